/*
 * Reads dining tables and their consumption lines from the store for the board, and writes
 * occupied-time texts back to it. FillBoard builds a filtered query over ctb and turns each row
 * into a BoardItem of eleven display columns. While doing so it tallies states into BoardCounts,
 * and BoardNeedsRefresh later compares fresh free and reserved counts against that tally.
 * ShowTableConsumption turns one table's xfb lines into rows of 22 cells and keeps a running
 * total. The two occupied-time writers keep the 占用时间 column current, one from the clock and one
 * from texts already on screen.
 */
#include "app/board.h"

#include "data/clock.h"
#include "data/database.h"

namespace kw {

// Maps a state text to the icon number that FillBoard also uses as its counting key: 1 for 可用
// through 4 for 停用, and 0 for any other text, including an empty one.
int stateIcon(const QString& state) {
    if (state == u"可用") return 1;
    if (state == u"占用") return 2;
    if (state == u"预订") return 3;
    if (state == u"停用") return 4;
    return 0;
}

// Eleven captions, one for each column FillBoard selects and in the same order, so column i of a
// BoardItem sits under caption i.
QStringList boardHeaders() {
    return {QStringLiteral("餐台编号"), QStringLiteral("餐台状态"), QStringLiteral("计费方式"), QStringLiteral("座位数"),
            QStringLiteral("宾客人数"), QStringLiteral("预订押金"), QStringLiteral("消费金额"), QStringLiteral("进店时间"),
            QStringLiteral("占用时间"), QStringLiteral("服务员"), QStringLiteral("备注")};
}

// Area names in qyb's ID order; the widget makes its tabs in this order, so the first row becomes
// the default area.
QStringList boardAreas(Database& db) {
    QStringList areas;
    for (const Row r : db.query(QStringLiteral("SELECT 区域名称 FROM qyb ORDER BY ID"))) areas << r.text(0);
    return areas;
}

// Gives the state text a filter selects; None falls through to an empty string.
static QString filterState(BoardFilter f) {
    switch (f) {
    case BoardFilter::Free: return QStringLiteral("可用");
    case BoardFilter::Occupied: return QStringLiteral("占用");
    case BoardFilter::Reserved: return QStringLiteral("预订");
    case BoardFilter::Disabled: return QStringLiteral("停用");
    case BoardFilter::None: break;
    }
    return {};
}

static QString plainNumber(const QVariant& v) {
    if (v.isNull()) return {};
    const double d = v.toDouble();
    return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 12);
}

// Area and state conditions are bound as parameters and joined with AND only when present. For
// example, kAllAreas with the Occupied filter yields "... FROM ctb WHERE 餐台状态 = ? ORDER BY ID"
// with one parameter. Rows always come in ID order, which is the order the widget returns to on
// every fill.
BoardFill FillBoard(Database& db, const QString& area, BoardFilter filter) {
    QString sql = QStringLiteral("SELECT 餐台编号, 餐台状态, 计费方式, 座位数, 宾客人数, 预订押金, 消费金额, 开台时间, 占用时间, 服务员, 备注 FROM ctb");
    QStringList where;
    QVariantList params;
    if (area != kAllAreas) { where << QStringLiteral("餐台区域 = ?"); params << area; }
    if (filter != BoardFilter::None) { where << QStringLiteral("餐台状态 = ?"); params << filterState(filter); }
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ID");

    BoardFill fill;
    const RowSet rs = db.query(sql, params);
    // The total counts every returned row, including rows whose state is none of the four known
    // texts, so it can exceed the sum of the four state counts.
    fill.counts.total = rs.size();
    fill.items.reserve(rs.size());
    for (const Row r : rs) {
        BoardItem item;
        item.number = r.text(0);
        item.state = r.text(1);
        item.icon = stateIcon(item.state);
        switch (item.icon) {
        case 1: ++fill.counts.free; break;
        case 2: ++fill.counts.occupied; break;
        case 3: ++fill.counts.reserved; break;
        case 4: ++fill.counts.disabled; break;
        default: continue;   // counted in the total, never listed
        }
        // The first four columns are filled for every listed table; the other seven only for an
        // occupied one, and are left empty otherwise. Every item therefore has exactly eleven
        // columns, matching boardHeaders.
        item.columns = {item.number, item.state, r.text(2), plainNumber(r.value(3))};
        if (item.icon == 2) {
            item.columns << plainNumber(r.value(4)) << Money::fromDb(r.value(5)).toString()
                         << Money::fromDb(r.value(6)).toString() << r.text(7) << r.text(8) << r.text(9) << r.text(10);
        } else {
            for (int i = 4; i < 11; ++i) item.columns << QString();
        }
        fill.items << item;
    }
    return fill;
}

// Only the free and reserved counts are compared, so a change that moves tables only between
// occupied and disabled leaves the board as shown. The two state texts are bound first, for the
// two placeholders in the SELECT, and the area last, for the WHERE placeholder; that order must
// match.
bool BoardNeedsRefresh(Database& db, const QString& area, const BoardCounts& shown) {
    QString sql = QStringLiteral("SELECT SUM(CASE WHEN 餐台状态 = ? THEN 1 ELSE 0 END), SUM(CASE WHEN 餐台状态 = ? THEN 1 ELSE 0 END) FROM ctb");
    QVariantList params{QStringLiteral("可用"), QStringLiteral("预订")};
    if (area != kAllAreas) { sql += QStringLiteral(" WHERE 餐台区域 = ?"); params << area; }
    const RowSet rs = db.query(sql, params);
    const int freeNow = rs.first().value(0).toInt();
    const int reservedNow = rs.first().value(1).toInt();
    return freeNow != shown.free || reservedNow != shown.reserved;
}

// 22 captions, the last two empty, one for each cell ShowTableConsumption builds per line.
QStringList consumptionHeaders() {
    return {QStringLiteral("餐台编号"), QStringLiteral("商品类别"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
            QStringLiteral("商品单价"), QStringLiteral("成本单价"), QStringLiteral("消费数量"), QStringLiteral("打折比例"),
            QStringLiteral("消费金额"), QStringLiteral("优惠金额"), QStringLiteral("成本金额"), QStringLiteral("毛盈利"),
            QStringLiteral("净盈利"), QStringLiteral("商品状态"), QStringLiteral("是否提成"), QStringLiteral("操作员"),
            QStringLiteral("退单备注"), QStringLiteral("点菜ID"), QStringLiteral("退单数量"), QStringLiteral("是否计算"),
            QString(), QString()};
}

// Fractions strictly between -1 and 1 (zero excluded) are rounded to two decimals and lose
// trailing zeros: 0.50 gives "0.5", 0.333 gives "0.33", and 0.001 gives "0.00", then "0.", then
// "0". Other values use up to 15 significant digits, so 3.0 gives "3".
QString formatQuantity(double q) {
    if (q != 0 && q > -1 && q < 1) {
        QString s = QString::number(q, 'f', 2);
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        return s;
    }
    return QString::number(q, 'g', 15);
}

static QString ratioText(const QVariant& v) { return QString::number(v.toDouble(), 'f', 2); }

// Lines are read only when the listed state is 占用. For any other state the view keeps its heading,
// a zero count and total, and one row of 22 empty cells, so the grid always has a row to show.
ConsumptionView ShowTableConsumption(Database& db, const QString& table, const QString& listedState) {
    ConsumptionView view;
    view.heading = QStringLiteral("餐台 ") + table + QStringLiteral(" 消费的清单如下：");
    if (listedState == u"占用") {
        // ID is the trailing auto-numbered key: entry order.
        const RowSet rs = db.query(QStringLiteral("SELECT * FROM xfb WHERE 餐台编号 = ? ORDER BY ID"), {table});
        for (const Row r : rs) {
            QStringList cells;
            // SELECT * columns are taken by position: each cell index is the xfb column index, and
            // the 22 positions line up with consumptionHeaders.
            for (int c = 0; c < 22; ++c) {
                const QVariant v = r.value(c);
                switch (c) {
                case 3: {
                    const QString mark = r.text(13);
                    // Column 13 marks the line: an empty mark leaves the name as it is, 赠单 appends
                    // (赠), and any other mark appends (退).
                    cells << r.text(3) + (mark.isEmpty() ? QString() : mark == u"赠单" ? QStringLiteral("(赠)") : QStringLiteral("(退)"));
                    break;
                }
                case 4: case 5: case 8: case 9: case 10: case 11: case 12:
                    // Columns 4, 8 and 9 use toString; the other money columns in this group use
                    // toStringTrim.
                    cells << (c == 4 || c == 8 || c == 9 ? Money::fromDb(v).toString() : Money::fromDb(v).toStringTrim());
                    break;
                case 6: cells << formatQuantity(v.toDouble()); break;
                case 7: cells << ratioText(v); break;
                case 18: cells << formatQuantity(v.toDouble()); break;
                default: cells << v.toString();
                }
            }
            // The total sums column 8 of every line; no mark is checked, so lines marked 赠 or 退
            // are included as stored.
            view.total += Money::fromDb(r.value(8));
            view.rows << cells;
        }
        view.lineCount = rs.size();
    }
    // QList<QString>(22) holds 22 empty strings: the placeholder row.
    if (view.rows.isEmpty()) view.rows << QStringList(QList<QString>(22));
    return view;
}

// Negative spans show as 0, and leftover seconds are dropped: 3725 seconds gives 1小时2分 (3725 /
// 3600 = 1, and 125 / 60 = 2).
QString occupiedText(qint64 seconds) {
    if (seconds < 0) seconds = 0;
    return QStringLiteral("%1小时%2分").arg(seconds / 3600).arg((seconds % 3600) / 60);
}

// Returns the sum of the row counts that exec reports. Opening times that do not parse as
// yyyy-MM-dd HH:mm:ss are skipped and keep their old text.
int UpdateOccupiedTimes(Database& db) {
    const QDateTime t = now();
    const RowSet rs = db.query(QStringLiteral("SELECT 餐台编号, 开台时间 FROM ctb WHERE 餐台状态 = ? AND 开台时间 <> ''"),
                               {QStringLiteral("占用")});
    int written = 0;
    // One transaction for all tables: one commit (one disk sync on SQLite) a minute, not one per
    // table. A table freed since the read is left alone by the state condition.
    Transaction tx(db);
    for (const Row r : rs) {
        const QDateTime opened = QDateTime::fromString(r.text(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!opened.isValid()) continue;
        written += db.exec(QStringLiteral("UPDATE ctb SET 占用时间 = ? WHERE 餐台编号 = ? AND 餐台状态 = ?"),
                           {occupiedText(opened.secsTo(t)), r.text(0), QStringLiteral("占用")});
    }
    tx.commit();
    return written;
}

// Writes back the occupied-time texts already held in the items, taken from column 8. Items that
// are not 占用, or have fewer than nine columns, are skipped. Unlike UpdateOccupiedTimes, the UPDATE
// has no state condition, so a table freed in the store since the fill still gets the text.
void StoreOccupiedTimes(Database& db, const QList<BoardItem>& items) {
    Transaction tx(db);
    for (const BoardItem& it : items) {
        if (it.state != u"占用" || it.columns.size() < 9) continue;
        db.exec(QStringLiteral("UPDATE ctb SET 占用时间 = ? WHERE 餐台编号 = ?"), {it.columns.at(8), it.number});
    }
    tx.commit();
}

// Reads the named area's 最低消费 from qyb as Money.
Money areaMinimum(Database& db, const QString& area) {
    return Money::fromDb(db.scalar(QStringLiteral("SELECT 最低消费 FROM qyb WHERE 区域名称 = ?"), {area}));
}

} // namespace kw
