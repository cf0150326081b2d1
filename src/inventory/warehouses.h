#pragma once
// The warehouse list (cklb) and the station's own warehouse. "总仓库" is never stored: every
// choice list offers it first and it is the station's warehouse when KW.ini names none.
#include <QString>
#include <QStringList>
#include "data/refusal.h"

namespace kw {
class Database;

inline constexpr const char16_t* kMainWarehouse = u"总仓库";

class Warehouses {
public:
    explicit Warehouses(Database& db) : m_db(db) {}

    // cklb names in entry order, and the same after "总仓库".
    QStringList names();
    QStringList choices();

    // Checks and stores in the order the screen states them; the name is trimmed.
    Refusal add(const QString& typed);
    // Renaming carries the new name into the stock rows, the stocktaking list and, when it is
    // this station's warehouse, KW.ini, the store's part in one transaction, so stock and
    // counts never name a warehouse the list no longer holds. Documents keep the name they
    // were made with.
    Refusal rename(const QString& oldName, const QString& typed);
    // The refusals of "删除仓库" before its question; stationWarehouse is this station's own.
    Refusal checkRemove(const QString& name, const QString& stationWarehouse);
    // The same checks, then the delete, guarded by the stock rows in the same statement.
    Refusal remove(const QString& name, const QString& stationWarehouse);

    // KW.ini [long_ck] ck and the session; any name, "总仓库" included.
    static void setStationWarehouse(const QString& name);

private:
    Database& m_db;
};

} // namespace kw
