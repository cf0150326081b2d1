#pragma once
// Reservations: registering, changing and deleting them with the table states they imply
// (a free table becomes "预订" while an open reservation waits for it), and what seating one
// hands to the open-bill screen.
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"
#include "data/records.h"
#include "data/refusal.h"
#include "service/open_bill.h"

namespace kw {
class Database;

inline const QString kOpenReservation = QStringLiteral("未开单");
inline const QString kSeatedReservation = QStringLiteral("已开单");

// The management list: reservations in `state`; a search text is looked for in the area,
// else the table, else the guest name.
QList<rec::Reservation> Reservations(Database& db, const QString& state, const QString& search);
// The open reservations of one table.
QList<rec::Reservation> OpenReservationsOf(Database& db, const QString& table);
QStringList reservationHeaders();
QStringList reservationCells(const rec::Reservation& r);

struct ReservationInput {
    QString area, table, guest, date, time;
    Money deposit;
    QString phone, remark;
};
// The form's checks in order; then a new reservation with the next 预订ID (returned).
Result<qint64> AddReservation(Database& db, const ReservationInput& in);
// Changes reservation `reservationId`. An open reservation moved to another table frees the
// old one (when nothing else waits for it) and reserves the new one (when it is free).
Refusal UpdateReservation(Database& db, qint64 reservationId, const ReservationInput& in);
// Deletes it; a reserved table that nothing waits for any more becomes free.
Refusal DeleteReservation(Database& db, qint64 reservationId);

// The table-state rule, for every step that frees a table: call it in the freeing transaction
// right after the statement that set the table "可用"; a table an open reservation waits for
// becomes "预订". Returns the state the table ends in. The freeing statement holds the table's
// row, and reservations take that row before they change, so this statement sees every
// reservation committed before it and a later one finds the table free.
QString ApplyFreedTableState(Database& db, const QString& table);
// Holds the table's row until the transaction ends: taken before a table's state is decided
// from its reservations, and before the reservations that decide it change. False when the
// table does not exist.
bool LockTableRow(Database& db, const QString& table);

// The tables an area offers to reserve: every table not out of service.
QStringList ReservableTables(Database& db, const QString& area);

// Seating a reservation: refused for a missing, occupied or disabled table; otherwise the
// open-bill inputs with the deposit, the reservation id and the table's own area minimum.
Result<OpenBillContext> SeatingContext(Database& db, const rec::Reservation& r);

} // namespace kw
