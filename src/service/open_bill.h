#pragma once
// Opening a bill: a free (or reserved) table becomes occupied with guests, waiter and remark.
#include <QList>
#include <QString>
#include <optional>
#include "data/money.h"
#include "data/refusal.h"

namespace kw {
class Database;
class TableLease;

struct OpenBillContext {
    QString table;
    QString billingMode;
    QString seats;
    Money areaMinimum;
    Money deposit;                        // carried over from a reservation
    std::optional<qint64> reservationId;  // set when seated from a reservation
};

// Minimum consumption of an area, 0 when the area is unknown.
Money areaMinimum(Database& db, const QString& area);

struct Employee { QString number; QString name; };
QList<Employee> waiters(Database& db);   // ygb in table order

struct OpenBillInput {
    QString guests;        // as typed: digits only
    QString waiterNumber;
    QString waiterName;
    QString remark;
};

// Refusal ("宾客人数不能为零！", "服务员不能为空！", "此餐台正在使用！" …), or none when the
// bill was opened. Only a free or reserved table is opened: the state is checked by the
// writing statement itself, so a table another workstation opened meanwhile is never
// overwritten. The table row and the reservation are written in one transaction.
Refusal OpenBill(Database& db, const TableLease& lease, const OpenBillContext& ctx, const OpenBillInput& in);
} // namespace kw
