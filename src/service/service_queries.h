#pragma once
// The front desk's three read-only queries: "在店宾客消费查询" over the open tables' lines,
// "宾客退单查询" over the return lines of settled bills and "账单查询" over settled bills. Dates
// are compared as ranges on the stored text dates, so their indexes serve every query.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include "data/money.h"
#include "data/records.h"
#include "data/states.h"
#include "data/consumption_line.h"

namespace kw {
class Database;

// ---- 在店宾客消费查询 ----
// Lines of the open tables (of one table when given), in entry order.
QList<ConsumptionLine> GuestConsumption(Database& db, const QString& table);
QStringList guestConsumptionHeaders();
QStringList guestConsumptionCells(const ConsumptionLine& l);

// ---- 宾客退单查询 ----
// Return lines of settled bills sold from..to; search: a product number with returns in the
// range, else a bill number.
QList<SettledLine> ReturnLines(Database& db, const QDate& from, const QDate& to, const QString& search);
QStringList returnLineHeaders();
QStringList returnLineCells(const SettledLine& l);

// ---- 账单查询 ----
enum class BillField { BillNo, Table, Member, Area, Cashier };
struct BillFilter {
    QDate from, to;                          // 结算日期, both ends included
    std::optional<PaymentKind> kind;         // none: 所有方式
    BillField field = BillField::BillNo;
    QString value;                           // empty: no condition
};
QList<rec::Bill> QueryBills(Database& db, const BillFilter& f);
// The statement QueryBills runs, with its arguments (for checking its plan).
struct Statement { QString sql; QVariantList args; };
Statement BillQueryStatement(const BillFilter& f);
// Its FROM and WHERE part alone, for pages and sums over the same bills.
Statement BillQueryCondition(const BillFilter& f);
struct BillTotals { Money due, voucher, zeroing, received; };
BillTotals TotalsOf(const QList<rec::Bill>& bills);
QStringList billQueryHeaders();
QStringList billQueryCells(const rec::Bill& b);
QStringList billLineHeaders();
QStringList billLineCells(const ConsumptionLine& l);
QStringList areaNames(Database& db);
QStringList cashierNames(Database& db);

} // namespace kw
