#pragma once
// What the document entry screens pick from: the header's choice lists (suppliers, employees,
// warehouses) and the rows a picker offers — stock-tracked products with their total stock
// (purchases, returns) or one warehouse's stock rows (transfers, consumables for issues).
// Picker lists are read a window at a time in entry order, so 100,000 products cost one
// short query per screenful.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include "data/money.h"

namespace kw {
class Database;

inline constexpr const char16_t* kAllProducts = u"全部商品";

struct PickChoice {
    QString text, id;   // shown name and its number
};

// One row a picker offers.
struct PickItem {
    qint64 key = 0;           // entry order, the paging key
    QString productType, productNo, productName, shortCode, unit;
    Money price;              // spb.成本单价, or the stock row's 商品单价
    double stock = 0;         // kcb.库存数量 (0 without a row), or the stock row's 库存数量
    QString warehouse;        // stock rows only
};

struct PickFilter {
    enum class Source {
        Products,         // spb rows with 是否计算 = '是', stock from kcb
        WarehouseStock,   // kcbxx rows of the warehouse
        Consumables,      // kcbxx rows of the warehouse in the category "消耗品"
    };
    Source source = Source::Products;
    QString warehouse;
    QString category;         // empty or "全部商品": any
    QString text;             // matches the number, else the name, else the pinyin initials
};

class DocumentPicker {
public:
    explicit DocumentPicker(Database& db) : m_db(db) {}

    QList<PickChoice> suppliers();    // ghs in table order
    QList<PickChoice> employees();    // ygb in table order
    QStringList warehouses();         // "总仓库", then the cklb names
    // The picker's category tree under its root "全部商品": "消耗品" (and "套餐" first for
    // stock rows), then the splb names in table order.
    QStringList categories(bool withSetMeals);

    // The filter as a condition: the search text takes the first column that has a match.
    struct Query {
        PickFilter::Source source;
        QString where;
        QVariantList params;
    };
    Query query(const PickFilter& filter);
    // Rows after the key, at most limit of them.
    QList<PickItem> page(const Query& q, qint64 afterKey, int limit);

private:
    Database& m_db;
};

} // namespace kw
