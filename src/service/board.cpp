/*
 * Reads the table board from ctb and keeps ctb's occupied-time text current. FillBoard selects
 * tables by area and optional state, then counts them per state icon. It builds eleven display
 * columns per listed table, with only occupied tables getting their guest, money, time and waiter
 * cells. BoardNeedsRefresh compares the area's free and reserved counts in the store with the
 * counts shown. UpdateOccupiedTimes and StoreOccupiedTimes each write 占用时间 in one transaction, and
 * only for tables still occupied.
 */
#include "service/board.h"

#include "data/clock.h"
#include "data/database.h"
#include "data/states.h"
#include "data/tables.h"
#include "data/consumption_line.h"

namespace kw {

// The icon also drives the counting in FillBoard, so a new state needs both an icon and a case
// there.
int stateIcon(const QString& state) {
    if (state == u"可用") return 1;
    if (state == u"占用") return 2;
    if (state == u"预订") return 3;
    if (state == u"停用") return 4;
    return 0;
}

QStringList boardHeaders() {
    return {QStringLiteral("餐台编号"), QStringLiteral("餐台状态"), QStringLiteral("计费方式"), QStringLiteral("座位数"),
            QStringLiteral("宾客人数"), QStringLiteral("预订押金"), QStringLiteral("消费金额"), QStringLiteral("进店时间"),
            QStringLiteral("占用时间"), QStringLiteral("服务员"), QStringLiteral("备注")};
}

QStringList boardAreas(Database& db) {
    QStringList areas;
    for (const Row r : db.query(QStringLiteral("SELECT 区域名称 FROM qyb ORDER BY ID"))) areas << r.text(tbl::qyb::areaName);
    return areas;
}

// None yields empty text, but FillBoard only asks for a state when the filter is not None.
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

// Whole numbers print without decimals, and others with up to 12 significant digits: 4.0 gives
// "4", 4.5 gives "4.5", and NULL gives an empty cell.
static QString plainNumber(const QVariant& v) {
    if (v.isNull()) return {};
    const double d = v.toDouble();
    return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 12);
}

// Area and state are bound parameters joined with AND. kAllAreas drops the area condition, and the
// order is always ID.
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
    // The total is the row count, so tables in unknown states count here but in none of the four
    // state counts.
    fill.counts.total = rs.size();
    fill.items.reserve(rs.size());
    for (const Row r : rs) {
        BoardItem item;
        using namespace tbl;
        item.number = r.text(ctb::tableNo);
        item.state = r.text(ctb::tableState);
        item.icon = stateIcon(item.state);
        switch (item.icon) {
        case 1: ++fill.counts.free; break;
        case 2: ++fill.counts.occupied; break;
        case 3: ++fill.counts.reserved; break;
        case 4: ++fill.counts.disabled; break;
        default: continue;   // counted in the total, never listed
        }
        // Every listed item starts with number, state, billing mode and seats. Non-occupied tables
        // get seven empty cells, so each item has eleven columns.
        item.columns = {item.number, item.state, r.text(ctb::billingMode), plainNumber(r.value(ctb::seats))};
        if (item.icon == 2) {
            item.columns << plainNumber(r.value(ctb::guests)) << Money::fromDb(r.value(ctb::deposit)).toString()
                         << Money::fromDb(r.value(ctb::amount)).toString() << r.text(ctb::openedAt) << r.text(ctb::occupiedFor)
                         << r.text(ctb::waiter) << r.text(ctb::remark);
        } else {
            for (int i = 4; i < 11; ++i) item.columns << QString();
        }
        fill.items << item;
    }
    return fill;
}

// Only the free and reserved counts are compared: a table moving only between occupied and
// disabled does not change the result.
bool BoardNeedsRefresh(Database& db, const QString& area, const BoardCounts& shown) {
    QString sql = QStringLiteral("SELECT SUM(CASE WHEN 餐台状态 = ? THEN 1 ELSE 0 END) AS free_now, "
                                 "SUM(CASE WHEN 餐台状态 = ? THEN 1 ELSE 0 END) AS reserved_now FROM ctb");
    QVariantList params{QStringLiteral("可用"), QStringLiteral("预订")};
    if (area != kAllAreas) { sql += QStringLiteral(" WHERE 餐台区域 = ?"); params << area; }
    const RowSet rs = db.query(sql, params);
    const int freeNow = int(rs.first().integer(QStringLiteral("free_now")));
    const int reservedNow = int(rs.first().integer(QStringLiteral("reserved_now")));
    return freeNow != shown.free || reservedNow != shown.reserved;
}




// Lines are read only when the board listed the table as 占用. With no lines the view gets one row
// of 22 empty strings, so the grid keeps its shape.
ConsumptionView ShowTableConsumption(Database& db, const QString& table, const QString& listedState) {
    ConsumptionView view;
    view.heading = QStringLiteral("餐台 ") + table + QStringLiteral(" 消费的清单如下：");
    if (listedState == u"占用") {
        const QList<ConsumptionLine> lines = lines::ofTable(db, table);
        for (const ConsumptionLine& l : lines) {
            view.total += l.amount;
            view.rows << lines::cells(l);
        }
        view.lineCount = int(lines.size());
    }
    if (view.rows.isEmpty()) view.rows << QStringList(QList<QString>(22));
    return view;
}

// Negative spans count as zero, and minutes are cut off, not rounded: 59 seconds gives "0小时0分".
QString occupiedText(qint64 seconds) {
    if (seconds < 0) seconds = 0;
    return QStringLiteral("%1小时%2分").arg(seconds / 3600).arg((seconds % 3600) / 60);
}

// Tables whose 开台时间 does not parse as yyyy-MM-dd HH:mm:ss are skipped. written counts only the
// rows each UPDATE really changed.
int UpdateOccupiedTimes(Database& db) {
    const QDateTime t = now();
    const RowSet rs = db.query(QStringLiteral("SELECT 餐台编号, 开台时间 FROM ctb WHERE 餐台状态 = ? AND 开台时间 <> ''"),
                               {QStringLiteral("占用")});
    int written = 0;
    // One transaction for all tables: one commit (one disk sync on SQLite) a minute, not one per
    // table. A table freed since the read is left alone by the state condition.
    Transaction tx(db);
    for (const Row r : rs) {
        const QDateTime opened = QDateTime::fromString(r.text(tbl::ctb::openedAt), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!opened.isValid()) continue;
        written += db.exec(QStringLiteral("UPDATE ctb SET 占用时间 = ? WHERE 餐台编号 = ? AND 餐台状态 = ?"),
                           {occupiedText(opened.secsTo(t)), r.text(tbl::ctb::tableNo), toText(TableState::Occupied)});
    }
    tx.commit();
    return written;
}

// Column 8 is the 占用时间 cell of a board item. Items that are not occupied, or that have fewer than
// nine columns, are skipped.
void StoreOccupiedTimes(Database& db, const QList<BoardItem>& items) {
    Transaction tx(db);
    for (const BoardItem& it : items) {
        if (it.state != toText(TableState::Occupied) || it.columns.size() < 9) continue;
        // Shown a while ago: another station may have freed the table since.
        db.exec(QStringLiteral("UPDATE ctb SET 占用时间 = ? WHERE 餐台编号 = ? AND 餐台状态 = ?"),
                {it.columns.at(8), it.number, toText(TableState::Occupied)});
    }
    tx.commit();
}


} // namespace kw
