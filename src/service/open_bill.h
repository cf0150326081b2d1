#pragma once
// Opening a bill: a free (or reserved) table becomes occupied with guests, waiter and remark.
#include <QList>
#include <QString>
#include <optional>
#include "data/money.h"

namespace kw {
class Database;

struct OpenBillContext {
    QString table;
    QString billingMode;
    QString seats;
    Money areaMinimum;
    Money deposit;                        // carried over from a reservation
    std::optional<qint64> reservationId;  // set when seated from a reservation
};

struct Employee { QString number; QString name; };
QList<Employee> waiters(Database& db);   // ygb in table order

struct OpenBillInput {
    QString guests;        // as typed: digits only
    QString waiterNumber;
    QString waiterName;
    QString remark;
};

// Refusal text ("宾客人数不能为零！", "服务员不能为空！"), or empty when the bill was opened.
// The table row and the reservation are written in one transaction.
QString OpenBill(Database& db, const OpenBillContext& ctx, const OpenBillInput& in);
} // namespace kw
