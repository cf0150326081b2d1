#include "service/reservations.h"

#include "data/database.h"
#include "data/states.h"
#include "data/tables.h"
#include "service/returns.h"

namespace kw {

namespace {

QList<rec::Reservation> reservationsWhere(Database& db, const QString& where, const QVariantList& args) {
    QList<rec::Reservation> out;
    for (const Row r : db.query(QStringLiteral("SELECT ") + rec::Reservation::selectColumns() + QStringLiteral(" FROM ydxx WHERE ") +
                                    where + QStringLiteral(" ORDER BY ID"),
                                args))
        out << rec::Reservation::fromRow(r);
    return out;
}

Refusal inputRefusal(const ReservationInput& in) {
    if (in.guest.trimmed().isEmpty()) return Refusal::because(QStringLiteral("请输入客人姓名！"));
    if (in.area.trimmed().isEmpty()) return Refusal::because(QStringLiteral("请选择餐台区域！"));
    if (in.table.trimmed().isEmpty()) return Refusal::because(QStringLiteral("请选择预订餐台！"));
    if (in.deposit < Money() || in.deposit > Money::fromYuan(99999999)) return Refusal::because(QStringLiteral("预订押金不正确！"));
    return {};
}

// A table reserved for nobody any more goes back to free; only from "预订". Decided under the
// table's row lock, so a freeing or a reservation committed meanwhile is seen.
void releaseIfUnwanted(Database& db, const QString& table) {
    LockTableRow(db, table);
    db.exec(QStringLiteral("UPDATE ctb SET 餐台状态 = ? WHERE 餐台编号 = ? AND 餐台状态 = ? "
                           "AND NOT EXISTS (SELECT 1 FROM ydxx WHERE 预订餐台 = ? AND 状态 = ?)"),
            {toText(TableState::Free), table, toText(TableState::Reserved), table, kOpenReservation});
}

// Held to the commit even when the table is not free: a freeing running meanwhile then waits,
// and sees the reservation once it may decide the table's state.
void reserveIfFree(Database& db, const QString& table) {
    LockTableRow(db, table);
    db.exec(QStringLiteral("UPDATE ctb SET 餐台状态 = ? WHERE 餐台编号 = ? AND 餐台状态 = ?"),
            {toText(TableState::Reserved), table, toText(TableState::Free)});
}

} // namespace

QList<rec::Reservation> Reservations(Database& db, const QString& state, const QString& search) {
    const QString s = search.trimmed();
    if (s.isEmpty()) return reservationsWhere(db, QStringLiteral("状态 = ?"), {state});
    for (const QString& column : {QStringLiteral("餐台区域"), QStringLiteral("预订餐台"), QStringLiteral("客人姓名")}) {
        QList<rec::Reservation> found =
            reservationsWhere(db, QStringLiteral("状态 = ? AND ") + db.containsLike(column), {state, Database::likePattern(s)});
        if (!found.isEmpty()) return found;
    }
    return {};
}

QList<rec::Reservation> OpenReservationsOf(Database& db, const QString& table) {
    return reservationsWhere(db, QStringLiteral("预订餐台 = ? AND 状态 = ?"), {table, kOpenReservation});
}

QStringList reservationHeaders() {
    return {QStringLiteral("餐台区域"), QStringLiteral("预订餐台"), QStringLiteral("客人姓名"), QStringLiteral("预订日期"),
            QStringLiteral("预订时间"), QStringLiteral("预订押金"), QStringLiteral("联系电话"), QStringLiteral("状态"),
            QStringLiteral("备注"), QStringLiteral("预订ID")};
}

QStringList reservationCells(const rec::Reservation& r) {
    return {r.tableArea, r.reservedTable, r.customerName, r.reserveDate, r.reserveTime, r.deposit.toString(), r.phone,
            r.reservationState, r.remark, QString::number(r.reservationId)};
}

namespace {

// Locks the rows of these tables, in number order, before any reservation row is touched:
// seating and freeing a table take the table before its reservations, and every step here does
// the same, so two of them never wait for each other. False when a table does not exist.
bool lockTables(Database& db, QStringList tables) {
    tables.removeDuplicates();
    tables.sort();
    bool all = true;
    for (const QString& t : tables)
        if (!LockTableRow(db, t)) all = false;
    return all;
}

const QString kNoSuchTable = QStringLiteral("此餐台已经不存在");
const QString kReservationGone = QStringLiteral("此预订信息已经不存在，请刷新后重试。");

Result<qint64> addReservation(Database& db, const ReservationInput& in) {
    // The number is taken inside the insert's transaction; the unique index turns a number
    // taken meanwhile by another workstation into a retry with the next one.
    for (int attempt = 0;; ++attempt) {
        Transaction tx(db);
        if (!lockTables(db, {in.table})) return Refusal::because(kNoSuchTable);
        const qint64 id = db.scalar(QStringLiteral("SELECT MAX(预订ID) FROM ydxx")).toLongLong() + 1;
        try {
            db.exec(QStringLiteral("INSERT INTO ydxx (餐台区域, 预订餐台, 客人姓名, 预订日期, 预订时间, 预订押金, 联系电话, 状态, 备注, 预订ID) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {in.area, in.table, in.guest.trimmed(), in.date, in.time, in.deposit.toDb(), in.phone, kOpenReservation, in.remark, id});
        } catch (const DbError& e) {
            tx.rollback();
            if (!e.isConflict() && attempt < 5 && !db.query(QStringLiteral("SELECT 1 FROM ydxx WHERE 预订ID = ?"), {id}).isEmpty())
                continue;
            throw;
        }
        reserveIfFree(db, in.table);
        tx.commit();
        return id;
    }
}

Refusal updateReservation(Database& db, qint64 reservationId, const ReservationInput& in) {
    for (;;) {
        Transaction tx(db);
        const RowSet old = db.query(QStringLiteral("SELECT 预订餐台, 状态 FROM ydxx WHERE 预订ID = ?"), {reservationId});
        if (old.isEmpty()) return Refusal::because(kReservationGone);
        const QString oldTable = old.first().text(tbl::ydxx::reservedTable);
        const bool open = old.first().text(tbl::ydxx::reservationState) == kOpenReservation;
        if (!lockTables(db, {oldTable, in.table})) {
            if (db.query(QStringLiteral("SELECT 1 FROM ctb WHERE 餐台编号 = ?"), {in.table}).isEmpty())
                return Refusal::because(kNoSuchTable);
        }
        // Moved meanwhile by another workstation (which held the old table): read it again.
        if (db.exec(QStringLiteral("UPDATE ydxx SET 餐台区域 = ?, 预订餐台 = ?, 客人姓名 = ?, 预订日期 = ?, 预订时间 = ?, 预订押金 = ?, "
                                   "联系电话 = ?, 备注 = ? WHERE 预订ID = ? AND 预订餐台 = ?"),
                    {in.area, in.table, in.guest.trimmed(), in.date, in.time, in.deposit.toDb(), in.phone, in.remark, reservationId,
                     oldTable}) != 1)
            continue;
        // A reservation already seated holds no table: its record changes, no table state does.
        if (open && oldTable != in.table) {
            releaseIfUnwanted(db, oldTable);
            reserveIfFree(db, in.table);
        } else if (open) {
            reserveIfFree(db, in.table);
        }
        tx.commit();
        return {};
    }
}

Refusal deleteReservation(Database& db, qint64 reservationId) {
    for (;;) {
        Transaction tx(db);
        const RowSet old = db.query(QStringLiteral("SELECT 预订餐台 FROM ydxx WHERE 预订ID = ?"), {reservationId});
        if (old.isEmpty()) return Refusal::because(kReservationGone);
        const QString table = old.first().text(tbl::ydxx::reservedTable);
        lockTables(db, {table});
        // Moved meanwhile by another workstation (which held the old table): read it again.
        if (db.exec(QStringLiteral("DELETE FROM ydxx WHERE 预订ID = ? AND 预订餐台 = ?"), {reservationId, table}) != 1) continue;
        releaseIfUnwanted(db, table);
        tx.commit();
        return {};
    }
}

} // namespace

Result<qint64> AddReservation(Database& db, const ReservationInput& in) {
    if (const Refusal r = inputRefusal(in); r.refused()) return r;
    return RetryOnConflict(db, [&] { return addReservation(db, in); });
}

Refusal UpdateReservation(Database& db, qint64 reservationId, const ReservationInput& in) {
    if (const Refusal r = inputRefusal(in); r.refused()) return r;
    return RetryOnConflict(db, [&] { return updateReservation(db, reservationId, in); });
}

Refusal DeleteReservation(Database& db, qint64 reservationId) {
    return RetryOnConflict(db, [&] { return deleteReservation(db, reservationId); });
}

QStringList ReservableTables(Database& db, const QString& area) {
    QStringList out;
    for (const Row r : db.query(QStringLiteral("SELECT 餐台编号 FROM ctb WHERE 餐台区域 = ? AND 餐台状态 <> ? ORDER BY ID"),
                                {area, toText(TableState::Disabled)}))
        out << r.text(tbl::ctb::tableNo);
    return out;
}

Result<OpenBillContext> SeatingContext(Database& db, const rec::Reservation& r) {
    const RowSet rs = db.query(QStringLiteral("SELECT 餐台状态, 计费方式, 座位数, 餐台区域 FROM ctb WHERE 餐台编号 = ?"), {r.reservedTable});
    if (rs.isEmpty()) return Refusal::because(QStringLiteral("此餐台已经不存在"));
    const Row t = rs.first();
    const TableState state = tableStateFromText(t.text(tbl::ctb::tableState));
    if (state == TableState::Occupied) return Refusal::because(QStringLiteral("此餐台正在消费，请稍候。"));
    if (state == TableState::Disabled) return Refusal::because(QStringLiteral("此餐台已经停用。"));
    // The table's own area: the board's current tab may be another area or all of them.
    return OpenBillContext{r.reservedTable, t.text(tbl::ctb::billingMode), t.text(tbl::ctb::seats), areaMinimum(db, t.text(tbl::ctb::tableArea)), r.deposit,
                           qint64(r.reservationId)};
}

} // namespace kw
