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
    bool alarmOnly = false;                                    // "报警商品": the alarm rows only
};

struct StockLine {
    qint64 id = 0;         // the row's ID: the list's order and where the next page starts
    QString productType, productNo, productName, shortCode, unit;
    Money unitPrice;
    double stockQty = 0;
    Money stockValue;      // kcb's 库存金额; for a warehouse, price × quantity
    bool alarm = false;    // tracked and below its 报警库存
};

struct StockPage {
    QList<StockLine> lines;
    bool more = false;     // rows follow the last one
};

struct ProductMovements {
    double purchased = 0, returned = 0, transferred = 0, issued = 0, sold = 0;
    Money purchasedAmount, returnedAmount, transferredAmount, issuedAmount, soldAmount;
};

class StockQuery {
public:
    static constexpr int kWindow = 200;   // rows the screen reads at a time
    explicit StockQuery(Database& db) : m_db(db) {}
    QStringList warehouseChoices();   // "全部仓库", "总仓库", the cklb names
    QStringList categoryChoices();    // "所有类别", "套餐", "消耗品", the splb names

    // The text matches the number, else the name, else the pinyin initials, exactly (the first
    // column with a match among the filter's rows, so every page reads the same column); rows in
    // entry order (ID). A page holds the rows after the one with ID afterId, at most limit of
    // them (every one when limit < 0).
    StockPage page(const StockFilter& filter, qint64 afterId, int limit);
    QList<StockLine> lines(const StockFilter& filter) { return page(filter, 0, -1).lines; }
    int count(const StockFilter& filter);
    // Sums over every document line and sale line of that product name, no date limit.
    ProductMovements movements(const QString& productName);

private:
    struct Selection;
    Selection select(const StockFilter& filter);
    Database& m_db;
};

} // namespace kw
