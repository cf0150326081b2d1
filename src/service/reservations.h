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
#include "data/table_states.h"
#include "service/open_bill.h"

namespace kw {
class Database;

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

// The tables an area offers to reserve: every table not out of service.
QStringList ReservableTables(Database& db, const QString& area);

// Seating a reservation: refused for a missing, occupied or disabled table; otherwise the
// open-bill inputs with the deposit, the reservation id and the table's own area minimum.
Result<OpenBillContext> SeatingContext(Database& db, const rec::Reservation& r);

} // namespace kw
