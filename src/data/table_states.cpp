#include "data/table_states.h"

#include "data/database.h"
#include "data/states.h"

namespace kw {

bool LockTableRow(Database& db, const QString& table) {
    // SQLite runs one writing transaction at a time: there the select only says whether it exists.
    return !db.query(QStringLiteral("SELECT 1 FROM ctb WHERE 餐台编号 = ?") + db.forUpdate(), {table}).isEmpty();
}

QString ApplyFreedTableState(Database& db, const QString& table) {
    const int n = db.exec(QStringLiteral("UPDATE ctb SET 餐台状态 = ? WHERE 餐台编号 = ? AND 餐台状态 = ? "
                                         "AND EXISTS (SELECT 1 FROM ydxx WHERE 预订餐台 = ? AND 状态 = ?)"),
                          {toText(TableState::Reserved), table, toText(TableState::Free), table, kOpenReservation});
    return toText(n ? TableState::Reserved : TableState::Free);
}

} // namespace kw
