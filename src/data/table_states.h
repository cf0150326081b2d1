#pragma once
// The table-state rule shared by the front desk and the house set-up: a freed table that an
// open reservation waits for becomes "预订", decided under the table's row lock.
#include <QString>

namespace kw {
class Database;

// 状态 of a reservation (ydxx) still waiting for its table, and of one seated.
inline const QString kOpenReservation = QStringLiteral("未开单");
inline const QString kSeatedReservation = QStringLiteral("已开单");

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

} // namespace kw
