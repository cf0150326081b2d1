#pragma once
// One consumption line of an open table (a row of xfb) and its store access.
#include <QList>
#include <optional>
#include <QString>
#include <QStringList>
#include "data/money.h"
#include "data/states.h"

namespace kw {
class Database;
class Row;
namespace rec {
template <class R> class Table;
}

struct ConsumptionLine {
    QString table, category, product, name;
    Money price, cost;
    double quantity = 0, ratio = 1;
    Money amount, discount, costAmount, gross, net;
    LineState state = LineState::Normal;
    bool commission = false;  // 是否提成
    QString operatorName, returnRemark, orderId;
    double returned = 0;
    bool tracked = false;     // 是否计算: the line moved stock
    QString warehouse, saleDate;
    QString spare;            // 备用: kept as stored, never used
    bool served = false;
    qint64 id = 0;            // the row's ID (xfb or zdxx)

    QString shownName() const;   // with "(赠)" / "(退)"
    bool isGift() const { return state == LineState::Gift; }
    bool isReturn() const { return state == LineState::Returned; }
    // Fills the amounts from price, cost, quantity and ratio the way ordering prices a line.
    void priceFor(double qty, double discountRatio);
    bool operator==(const ConsumptionLine&) const = default;
};

// A line of a settled bill (a row of zdxx): the line under its bill number.
struct SettledLine {
    QString billNo;
    ConsumptionLine line;
    bool operator==(const SettledLine&) const = default;
};

namespace lines {
// The fields of xfb (open lines) and of zdxx (the same line under its bill, with 销售单价
// for the price and no 上菜状态); see data/record_fields.h.
const rec::Table<ConsumptionLine>& openTable();
const rec::Table<SettledLine>& settledTable();
// The xfb row of a line, read by column name.
ConsumptionLine fromRow(const Row& r);
// A settled line (zdxx), with and without its bill number.
SettledLine settledFromRow(const Row& r);
ConsumptionLine fromBillRow(const Row& r);
// The 22 cells of a line as the consumption grids show it (xfb positions 0-21, formatted),
// under these 22 headers: the xfb column names 0-19, then two blanks.
QStringList cells(const ConsumptionLine& l);
QStringList consumptionHeaders();
QList<ConsumptionLine> ofTable(Database& db, const QString& table);   // entry order
QList<ConsumptionLine> ofBill(Database& db, const QString& billNo);   // zdxx, entry order
std::optional<ConsumptionLine> find(Database& db, const QString& table, const QString& product, const QString& orderId);
void insert(Database& db, const ConsumptionLine& l);
// Next line number of a table: one past the highest so far ("1" for the first).
QString nextOrderId(Database& db, const QString& table);
// The amount and discount totals of some lines (the lists' "消费合计"/"优惠合计").
struct LineSums { Money amount, discount; };
LineSums sumOf(const QList<ConsumptionLine>& lines);
// Sum of the lines' amounts, written to ctb.消费金额; returns it.
Money refreshTableTotal(Database& db, const QString& table);
} // namespace lines
} // namespace kw
