#pragma once
// Stocktaking: counted quantities per warehouse and product, kept in pdb until they are
// applied to the stock ("修正库存") or deleted. One open count per warehouse and product
// number, held by a unique index, so two stations cannot count one product twice.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include "data/records.h"
#include "data/refusal.h"

namespace kw {
class Database;

// The filters of "库存盘点": warehouse ("全部仓库" or one), category ("所有类别" or one), and a
// text matching the number, else the name, else the pinyin initials exactly.
struct CountFilter {
    QString warehouse;
    QString category;
    QString text;
};

// One stock row of a warehouse as the counting screen lists it; counted: the warehouse has an
// open count of this product number.
struct CountableRow {
    QString productType, productNo, productName, shortCode, unit;
    Money unitPrice;
    double stockQty = 0;
    QString warehouse;
    bool counted = false;
    qint64 id = 0;
};

enum class ApplyOutcome {
    Applied,     // the recorded difference moved the stock, the record gone
    Unchanged,   // the count found no difference: nothing done, the record stays
};

class Stocktaking {
public:
    static constexpr int kPage = 500;
    explicit Stocktaking(Database& db) : m_db(db) {}

    QStringList warehouseChoices();   // "全部仓库", "总仓库", the cklb names
    QStringList categoryChoices();    // "所有类别", "套餐", "消耗品", the splb names

    // A filter or search resolved once (the number → name → pinyin cascade) into the condition
    // every page of the list uses.
    struct Query { QString where; QVariantList params; };

    // "库存盘点": the open counts.
    Query countQuery(const CountFilter& filter);
    int countTotal(const Query& q);
    QList<rec::StocktakeLine> countPage(const Query& q, qint64 afterId, int limit = kPage);
    // "盘点商品添加": the warehouse's stock rows whose number, else name, else pinyin initials
    // contain the text (all rows for an empty text).
    Query stockQuery(const QString& warehouse, const QString& text);
    QList<CountableRow> stockPage(const Query& q, qint64 afterId, int limit = kPage);

    // A new count of a stock row: counted = the stock, no difference.
    static rec::StocktakeLine countOf(const CountableRow& row);
    // Sets the counted quantity; difference = counted − stock, amount = average price ×
    // difference, in ten-thousandths so no binary fraction creeps in. Refuses what a quantity
    // box refuses.
    static Refusal recount(rec::StocktakeLine& line, double counted);

    // Stores the counts in one transaction. A product the warehouse has counted already
    // ("此商品已经盘点！") stores none of them; *conflict is its index in lines.
    Refusal save(const QList<rec::StocktakeLine>& lines, int* conflict = nullptr);
    // "编辑": the counted quantity of an open count; *updated gets the stored record.
    Refusal updateCount(const QString& warehouse, const QString& productNo, double counted,
                        rec::StocktakeLine* updated = nullptr);
    Refusal remove(const QString& warehouse, const QString& productNo);
    // "修正库存", in one transaction: kcb moves by the recorded 盈亏数量 and 合计金额 and the
    // warehouse row by the same 盈亏数量, so what was sold, bought or moved since counting stays;
    // the record goes. A count without a difference changes nothing.
    Result<ApplyOutcome> apply(const QString& warehouse, const QString& productNo);

private:
    Database& m_db;
};

} // namespace kw
