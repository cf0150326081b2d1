/*
 * Manages dining tables, areas and billing modes in the m_main database. Each operation checks its
 * text input first and returns a Refusal carrying the message to show. Inserts use ON CONFLICT DO
 * NOTHING and read zero affected rows as a duplicate. Changes to one table first take a TableLease
 * on its number, then run an UPDATE or DELETE whose WHERE clause repeats the state test; when no
 * row is affected, the table's existence is checked again to choose the message. Renames of a
 * table or an area are copied into the rows that refer to them inside the same Transaction.
 */
#include "backoffice/house.h"

#include "data/database.h"
#include "data/limits.h"
#include "data/states.h"
#include "data/table_lock.h"
#include "data/table_states.h"

namespace kw {

namespace {
const QString kAreaNotChosen = QStringLiteral("餐台区域没有选择！");
const QString kNumberEmpty = QStringLiteral("餐台编号不能为空！  ");
const QString kModeNotChosen = QStringLiteral("计费方式没有选择！  ");
const QString kSeatsEmpty = QStringLiteral("容纳人数不能为空！  ");
const QString kNumberExists = QStringLiteral("此餐台编号已经存在！");
const QString kInUseNoModify = QStringLiteral("此餐台正在使用，禁止修改！  ");
const QString kInUseNoDelete = QStringLiteral("此餐台正在使用，不能删除！  ");
const QString kNoTableToModify = QStringLiteral("无餐台修改！  ");
const QString kNoTableToDelete = QStringLiteral("无餐台删除！  ");
const QString kCannotDisable = QStringLiteral("只有可用或预订的餐台才能停用！");
const QString kNotDisabled = QStringLiteral("此餐台没有停用！");
const QString kNoSuchTable = QStringLiteral("找不到此餐台！");

// An existence test only; it takes no lease and no lock.
bool tableExists(Database& db, const QString& number) {
    return !db.query(QStringLiteral("SELECT 1 FROM ctb WHERE 餐台编号 = ?"), {number}).isEmpty();
}

// A table number as typed: printed on tickets and receipts, so GBK, and never stored cut.
Refusal tableNumberRefusal(const QString& number) { return textRefusal(QStringLiteral("餐台编号"), number, kMaxCodeLength); }

// The states a table may be changed or deleted in: not occupied, not reserved.
QVariantList busyStates() { return {toText(TableState::Occupied), toText(TableState::Reserved)}; }
} // namespace

// Empty when nothing was skipped; with skipped = 3 the notice names 3 tables that already existed.
QString BatchResult::notice() const {
    return skipped > 0 ? QStringLiteral("本次添加的餐台已经有 %1 个已经存在!").arg(skipped) : QString();
}

QStringList billingHours() {
    QStringList out;
    // Produces 25 entries, "00:00:00" through "24:00:00", so a segment can end at 24.
    for (int h = 0; h <= 24; ++h) out << QStringLiteral("%1:00:00").arg(h, 2, 10, QLatin1Char('0'));
    return out;
}

QString segmentText(const rec::BillingSegment& s) {
    // Uses only the first two characters of start and end as the hour: a segment from "08:00:00"
    // to "12:00:00" reads "8-12点…元/小时", followed by the price as Money::toStringTrim gives it.
    return QStringLiteral("%1-%2点%3元/小时").arg(s.start.left(2).toInt()).arg(s.end.left(2).toInt()).arg(s.pricePerHour.toStringTrim());
}

// ---- tables -------------------------------------------------------------------------------

QList<rec::DiningTable> House::tables(const TableFilter& f) {
    QStringList where;
    QVariantList params;
    // A filter is skipped when it is empty or equal to its "all" choice, so a default filter
    // returns every table.
    if (!f.area.isEmpty() && f.area != kAllTables) { where << QStringLiteral("餐台区域 = ?"); params << f.area; }
    if (!f.state.isEmpty() && f.state != kAllStates) { where << QStringLiteral("餐台状态 = ?"); params << f.state; }
    if (!f.number.trimmed().isEmpty()) {
        where << m_main.containsLike(QStringLiteral("餐台编号"));
        params << Database::likePattern(f.number.trimmed());
    }
    QString sql = QStringLiteral("SELECT %1 FROM ctb").arg(rec::DiningTable::selectColumns());
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    QList<rec::DiningTable> out;
    // ORDER BY ID keeps tables in the order they were inserted.
    for (const Row r : m_main.query(sql + QStringLiteral(" ORDER BY ID"), params)) out << rec::DiningTable::fromRow(r);
    return out;
}

QStringList House::billingModeChoices() {
    QStringList out;
    for (const Row r : m_main.query(QStringLiteral("SELECT name FROM jflx ORDER BY ID"))) out << r.text(u"name");
    // The free-of-charge choice comes after all the modes stored in jflx.
    out << kFreeOfCharge;
    return out;
}

Refusal House::addTable(const TableInput& in) {
    const QString number = in.number.trimmed();
    // The order of the checks decides which message is shown; an empty area and an empty number
    // together report the area.
    if (in.area.isEmpty()) return Refusal::because(kAreaNotChosen);
    if (number.isEmpty()) return Refusal::because(kNumberEmpty);
    if (const Refusal r = tableNumberRefusal(number); r.refused()) return r;
    if (in.billingMode.isEmpty()) return Refusal::because(kModeNotChosen);
    if (in.seats.trimmed().isEmpty()) return Refusal::because(kSeatsEmpty);
    if (const Refusal r = countTextRefusal(QStringLiteral("容纳人数"), in.seats, kMaxGuests); r.refused()) return r;
    const int seats = in.seats.trimmed().toInt();
    // Zero rows inserted under the conflict clause is taken to mean the number already exists; no
    // separate SELECT is made.
    if (m_main.exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 计费方式, 座位数) VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                    {number, in.area, in.billingMode, seats}) == 0)
        return Refusal::because(kNumberExists);
    return {};
}

Result<BatchResult> House::addTables(const BatchInput& in) {
    if (in.area.isEmpty()) return Refusal::because(kAreaNotChosen);
    if (in.first.trimmed().isEmpty()) return Refusal::because(QStringLiteral("请输入餐台起始编号！  "));
    if (in.last.trimmed().isEmpty()) return Refusal::because(QStringLiteral("请输入餐台终止编号！  "));
    if (in.billingMode.isEmpty()) return Refusal::because(kModeNotChosen);
    if (in.seats.trimmed().isEmpty()) return Refusal::because(kSeatsEmpty);
    if (const Refusal r = countTextRefusal(QStringLiteral("容纳人数"), in.seats, kMaxGuests); r.refused()) return r;
    const int seats = in.seats.trimmed().toInt();
    // Both ends of the range must be counts no larger than kMaxTableRangeNumber.
    for (const QString& end : {in.first, in.last})
        if (const Refusal r = countTextRefusal(QStringLiteral("餐台范围"), end, kMaxTableRangeNumber); r.refused())
            return r;
    const qint64 first = in.first.trimmed().toLongLong(), last = in.last.trimmed().toLongLong();
    if (first > last) return Refusal::because(QStringLiteral("起始编号不能大于终止编号！  "));
    // Only the last number is length-checked. QString::number adds no leading zeros, so the
    // largest number in the range gives the longest table number.
    if (const Refusal r = tableNumberRefusal(in.prefix.trimmed() + QString::number(last)); r.refused()) return r;
    // The limit counts tables, not the difference: first 1 and last 1000 give 1000 tables and
    // pass, but 1 to 1001 is refused.
    if (last - first >= 1000) return Refusal::because(QStringLiteral("一次最多添加1000个餐台！"));
    const QString prefix = in.prefix.trimmed();
    BatchResult result;
    Transaction tx(m_main);
    // Each number is inserted on its own, and numbers that already exist are counted, not treated
    // as errors. With prefix "A", range 1–5 and A3 existing, the result is added 4, skipped 1, all
    // committed together.
    for (qint64 n = first; n <= last; ++n) {
        const int added = m_main.exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 计费方式, 座位数) VALUES (?, ?, ?, ?) "
                                                     "ON CONFLICT DO NOTHING"),
                                      {prefix + QString::number(n), in.area, in.billingMode, seats});
        (added ? result.added : result.skipped) += 1;
    }
    tx.commit();
    return result;
}

Refusal House::modifyTable(const QString& oldNumber, const TableInput& in) {
    const QString number = in.number.trimmed();
    if (oldNumber.isEmpty() || !tableExists(m_main, oldNumber)) return Refusal::because(kNoTableToModify);
    if (number.isEmpty()) return Refusal::because(kNumberEmpty);
    if (const Refusal r = tableNumberRefusal(number); r.refused()) return r;
    if (in.seats.trimmed().isEmpty()) return Refusal::because(kSeatsEmpty);
    if (const Refusal r = countTextRefusal(QStringLiteral("容纳人数"), in.seats, kMaxGuests); r.refused()) return r;
    const int seats = in.seats.trimmed().toInt();
    // A rename to a number that is already taken is refused before the lease is taken.
    if (number != oldNumber && tableExists(m_main, number)) return Refusal::because(kNumberExists);

    // The lease is taken on the old number, since that is the row the UPDATE matches.
    auto lease = TableLease::acquire(m_main, m_lock, {oldNumber});
    if (lease.refused()) return lease.refusal();
    Transaction tx(m_main);
    // The renamed row no longer carries the lease's name: its flag is cleared here, and the
    // lease's release of the old name finds nothing more to do in ctb.
    const int n = m_main.exec(QStringLiteral("UPDATE ctb SET 餐台编号 = ?, 餐台区域 = ?, 计费方式 = ?, 座位数 = ?, 操作锁定 = ? "
                                             "WHERE 餐台编号 = ? AND 餐台状态 NOT IN (?, ?)"),
                              QVariantList{number, in.area, in.billingMode, seats, number != oldNumber ? false : true, oldNumber} + busyStates());
    // Zero rows means either the table is occupied or reserved, or it has vanished since the first
    // check; a second lookup picks the message.
    if (n == 0) return Refusal::because(tableExists(m_main, oldNumber) ? kInUseNoModify : kNoTableToModify);
    // A rename is written into every column listed below that holds table numbers, and tx.commit()
    // stores these changes together with the ctb row.
    if (number != oldNumber) {
        const QVariantList p{number, oldNumber};
        m_main.exec(QStringLiteral("UPDATE xfb SET 餐台编号 = ? WHERE 餐台编号 = ?"), p);
        m_main.exec(QStringLiteral("UPDATE ydxx SET 预订餐台 = ? WHERE 预订餐台 = ?"), p);
        m_main.exec(QStringLiteral("UPDATE btzt SET 主台 = ? WHERE 主台 = ?"), p);
        m_main.exec(QStringLiteral("UPDATE btxx SET 主台 = ? WHERE 主台 = ?"), p);
        m_main.exec(QStringLiteral("UPDATE btxx SET 子台 = ? WHERE 子台 = ?"), p);
        m_main.exec(QStringLiteral("UPDATE ctb SET 主台编号 = ? WHERE 主台编号 = ?"), p);
    }
    tx.commit();
    return {};
}

// A read-only pre-check for the caller. deleteTable repeats the busy test inside its DELETE, so
// the deletion does not depend on this result.
Refusal House::deleteTableRefusal(const QString& number) {
    if (number.isEmpty() || !tableExists(m_main, number)) return Refusal::because(kNoTableToDelete);
    if (!m_main.query(QStringLiteral("SELECT 1 FROM ctb WHERE 餐台编号 = ? AND 餐台状态 IN (?, ?)"), QVariantList{number} + busyStates()).isEmpty())
        return Refusal::because(kInUseNoDelete);
    return {};
}

Refusal House::deleteTable(const QString& number) {
    if (number.isEmpty() || !tableExists(m_main, number)) return Refusal::because(kNoTableToDelete);
    auto lease = TableLease::acquire(m_main, m_lock, {number});
    if (lease.refused()) return lease.refusal();
    // Putting the state test in the DELETE itself means a table that became busy after the checks
    // is not removed.
    const int n = m_main.exec(QStringLiteral("DELETE FROM ctb WHERE 餐台编号 = ? AND 餐台状态 NOT IN (?, ?)"), QVariantList{number} + busyStates());
    if (n == 0) return Refusal::because(tableExists(m_main, number) ? kInUseNoDelete : kNoTableToDelete);
    return {};
}

Refusal House::disableTable(const QString& number) {
    if (!tableExists(m_main, number)) return Refusal::because(kNoSuchTable);
    auto lease = TableLease::acquire(m_main, m_lock, {number});
    if (lease.refused()) return lease.refusal();
    // Only a Free or Reserved table moves to Disabled; any other state affects no row and returns
    // kCannotDisable.
    const int n = m_main.exec(QStringLiteral("UPDATE ctb SET 餐台状态 = ? WHERE 餐台编号 = ? AND 餐台状态 IN (?, ?)"),
                              {toText(TableState::Disabled), number, toText(TableState::Free), toText(TableState::Reserved)});
    return n ? Refusal() : Refusal::because(kCannotDisable);
}

Refusal House::restoreTable(const QString& number) {
    if (!tableExists(m_main, number)) return Refusal::because(kNoSuchTable);
    auto lease = TableLease::acquire(m_main, m_lock, {number});
    if (lease.refused()) return lease.refusal();
    Transaction tx(m_main);
    // Only a Disabled table is restored. ApplyFreedTableState then runs for that number before the
    // commit.
    const int n = m_main.exec(QStringLiteral("UPDATE ctb SET 餐台状态 = ? WHERE 餐台编号 = ? AND 餐台状态 = ?"),
                              {toText(TableState::Free), number, toText(TableState::Disabled)});
    if (!n) return Refusal::because(kNotDisabled);
    ApplyFreedTableState(m_main, number);
    tx.commit();
    return {};
}

// ---- areas --------------------------------------------------------------------------------

QList<rec::Area> House::areas() {
    QList<rec::Area> out;
    for (const Row r : m_main.query(QStringLiteral("SELECT %1 FROM qyb ORDER BY ID").arg(rec::Area::selectColumns()))) out << rec::Area::fromRow(r);
    return out;
}

QStringList House::areaNames() {
    QStringList out;
    // Names come in the same ID order as areas().
    for (const rec::Area& a : areas()) out << a.areaName;
    return out;
}

namespace {
Result<Money> minimumOf(const QString& text) {
    if (const Refusal why = amountTextRefusal(text); why.refused()) return why;
    bool ok = false;
    // Blank text or a lone "." counts as 0; other text is trimmed first, so " 12.5 " parses as
    // "12.5".
    const Money m = Money::parse(text.trimmed().isEmpty() || text.trimmed() == u"." ? QStringLiteral("0") : text.trimmed(), &ok);
    return m;
}
} // namespace

Refusal House::addArea(const QString& typed, const QString& minimum) {
    const QString name = typed.trimmed();
    if (name.isEmpty()) return Refusal::because(QStringLiteral("  区域名称不能为空！   "));
    if (const Refusal r = textRefusal(QStringLiteral("区域名称"), name, kMaxShortNameLength); r.refused()) return r;
    const auto m = minimumOf(minimum);
    if (m.refused()) return m.refusal();
    // Like tables, a duplicate area name shows up as zero rows inserted.
    if (m_main.exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES (?, ?) ON CONFLICT DO NOTHING"), {name, m->toDb()}) == 0)
        return Refusal::because(QStringLiteral("此餐台区域已经存在！"));
    return {};
}

Refusal House::modifyArea(const QString& oldName, const QString& typed, const QString& minimum) {
    if (oldName.isEmpty()) return Refusal::because(QStringLiteral("无餐台区域修改！  "));
    const QString name = typed.trimmed();
    if (name.isEmpty()) return Refusal::because(QStringLiteral("区域名称不能为空！   "));
    if (const Refusal r = textRefusal(QStringLiteral("区域名称"), name, kMaxShortNameLength); r.refused()) return r;
    const auto m = minimumOf(minimum);
    if (m.refused()) return m.refusal();
    Transaction tx(m_main);
    // The clash check runs only when the name actually changes, so editing just the minimum of an
    // area is never refused as a duplicate.
    if (name != oldName && !m_main.query(QStringLiteral("SELECT 1 FROM qyb WHERE 区域名称 = ?"), {name}).isEmpty())
        return Refusal::because(QStringLiteral("此餐台区域已经存在！"));
    if (m_main.exec(QStringLiteral("UPDATE qyb SET 区域名称 = ?, 最低消费 = ? WHERE 区域名称 = ?"), {name, m->toDb(), oldName}) == 0)
        return Refusal::because(QStringLiteral("无餐台区域修改！  "));
    // Tables in the area take the new name in the same transaction.
    if (name != oldName) m_main.exec(QStringLiteral("UPDATE ctb SET 餐台区域 = ? WHERE 餐台区域 = ?"), {name, oldName});
    tx.commit();
    return {};
}

Refusal House::deleteAreaRefusal(const QString& name) {
    // An empty name is not refused here; deleteArea reports it.
    if (!name.isEmpty() && !m_main.query(QStringLiteral("SELECT 1 FROM ctb WHERE 餐台区域 = ? LIMIT 1"), {name}).isEmpty())
        return Refusal::because(QStringLiteral("  此区域名称正在使用，暂时不能删除！   "));
    return {};
}

Refusal House::deleteArea(const QString& name) {
    if (name.isEmpty()) return Refusal::because(QStringLiteral("无餐台区域删除！  "));
    // A single DELETE guarded by NOT EXISTS, so a table assigned to the area after any earlier
    // check still blocks the deletion. On zero rows, a second query chooses between "in use" and
    // "nothing to delete".
    if (m_main.exec(QStringLiteral("DELETE FROM qyb WHERE 区域名称 = ? AND NOT EXISTS (SELECT 1 FROM ctb WHERE 餐台区域 = ?)"), {name, name}) > 0)
        return {};
    if (!m_main.query(QStringLiteral("SELECT 1 FROM ctb WHERE 餐台区域 = ? LIMIT 1"), {name}).isEmpty())
        return Refusal::because(QStringLiteral("  此区域名称正在使用，暂时不能删除！   "));
    return Refusal::because(QStringLiteral("无餐台区域删除！  "));
}

// ---- billing modes ----------------------------------------------------------------------------

QList<rec::BillingMode> House::billingModes() {
    QList<rec::BillingMode> out;
    for (const Row r : m_main.query(QStringLiteral("SELECT %1 FROM jflx ORDER BY ID").arg(rec::BillingMode::selectColumns())))
        out << rec::BillingMode::fromRow(r);
    return out;
}

std::optional<rec::BillingMode> House::billingMode(const QString& name) {
    const RowSet rs = m_main.query(QStringLiteral("SELECT %1 FROM jflx WHERE name = ?").arg(rec::BillingMode::selectColumns()), {name});
    // std::nullopt when no mode has that name.
    if (rs.isEmpty()) return std::nullopt;
    return rec::BillingMode::fromRow(rs.first());
}

// The values of A, B, C, D, then the starts, the ends and the prices (the table's order).
Refusal House::checkBillingMode(const BillingModeInput& in, QVariantList* values) {
    if (in.name.trimmed().isEmpty()) return Refusal::because(QStringLiteral("计费名称不能为空！"));
    if (const Refusal r = textRefusal(QStringLiteral("计费名称"), in.name.trimmed(), kMaxShortNameLength); r.refused())
        return r;
    static const char16_t* const kLabels[] = {u"A段：", u"B段：", u"C段：", u"D段："};
    QVariantList used, starts, ends, prices;
    // The price is required only for enabled segments. A disabled segment contributes false, empty
    // start and end, and a default Money's database value.
    for (int i = 0; i < 4; ++i) {
        const SegmentInput& s = in.segments[size_t(i)];
        const QString price = s.price.trimmed();
        if (s.enabled && (price.isEmpty() || price == u"."))
            return Refusal::because(QString::fromUtf16(kLabels[i]) + QStringLiteral("计费金额不能为空！"));
        Money m;
        if (s.enabled) {
            if (const Refusal why = amountTextRefusal(price); why.refused()) return why;
            bool ok = false;
            m = Money::parse(price, &ok);
        }
        used << s.enabled;
        starts << (s.enabled ? s.start : QString());
        ends << (s.enabled ? s.end : QString());
        prices << m.toDb();
    }
    *values = used + starts + ends + prices;
    return {};
}

Refusal House::addBillingMode(const BillingModeInput& in) {
    QVariantList values;
    if (const Refusal r = checkBillingMode(in, &values); r.refused()) return r;
    const int n = m_main.exec(QStringLiteral("INSERT INTO jflx (name, A, B, C, D, A_S, B_S, C_S, D_S, A_E, B_E, C_E, D_E, AM, BM, CM, DM) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                              QVariantList{in.name.trimmed()} + values);
    return n ? Refusal() : Refusal::because(QStringLiteral("此计费名称已经存在！"));
}

Refusal House::modifyBillingMode(const BillingModeInput& in) {
    QVariantList values;
    if (const Refusal r = checkBillingMode(in, &values); r.refused()) return r;
    const int n = m_main.exec(QStringLiteral("UPDATE jflx SET A = ?, B = ?, C = ?, D = ?, A_S = ?, B_S = ?, C_S = ?, D_S = ?, "
                                             "A_E = ?, B_E = ?, C_E = ?, D_E = ?, AM = ?, BM = ?, CM = ?, DM = ? WHERE name = ?"),
                              values + QVariantList{in.name.trimmed()});
    // The name is only the key and is never changed here; zero rows means no mode has that name.
    return n ? Refusal() : Refusal::because(QStringLiteral("计费方式不存在！"));
}

} // namespace kw
