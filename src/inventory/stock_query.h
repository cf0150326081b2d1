#pragma once
// "库存查询": the stock over all warehouses (kcb) or of one warehouse (kcbxx), with the alarm
// mark, and the movement totals of one product over every stored document and sale.
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"

namespace kw {
class Database;

inline constexpr const char16_t* kAllWarehouses = u"全部仓库";
inline constexpr const char16_t* kAnyCategory = u"所有类别";

struct StockFilter {
    QString warehouse = QString::fromUtf16(kAllWarehouses);   // or "总仓库" / a cklb name
    QString category = QString::fromUtf16(kAnyCategory);    // or a category
    QString text;                                              // number, name or pinyin initials
};

struct StockLine {
    QString productType, productNo, productName, shortCode, unit;
    Money unitPrice;
    double stockQty = 0;
    Money stockValue;      // kcb's 库存金额; for a warehouse, price × quantity
    bool alarm = false;    // tracked and below its 报警库存
};

struct ProductMovements {
    double purchased = 0, returned = 0, transferred = 0, issued = 0, sold = 0;
    Money purchasedAmount, returnedAmount, transferredAmount, issuedAmount, soldAmount;
};

class StockQuery {
public:
    explicit StockQuery(Database& db) : m_db(db) {}
    QStringList warehouseChoices();   // "全部仓库", "总仓库", the cklb names
    QStringList categoryChoices();    // "所有类别", "套餐", "消耗品", the splb names

    // The text matches the number, else the name, else the pinyin initials, exactly; rows in
    // entry order.
    QList<StockLine> lines(const StockFilter& filter);
    // Sums over every document line and sale line of that product name, no date limit.
    ProductMovements movements(const QString& productName);

private:
    Database& m_db;
};

} // namespace kw
