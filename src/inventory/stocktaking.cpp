#include "inventory/stocktaking.h"

#include <QHash>
#include <string_view>
#include "data/database.h"
#include "data/limits.h"
#include "data/short_codes.h"
#include "data/tables.h"
#include "inventory/stock_query.h"

namespace kw {

namespace {
namespace c = tbl::pdb;

const QString kAlreadyCounted = QStringLiteral("此商品已经盘点！");
const QString kGone = QStringLiteral("此盘点记录已经不存在！");

// Quantities are compared and subtracted in ten-thousandths, as amounts are: 10 − 9.9 is 0.1,
// not 0.0999999999999996, and a count equal to the stock is found equal.
Money asFixed(double quantity) { return Money::fromDouble(quantity); }
double difference(double counted, double stock) { return (asFixed(counted) - asFixed(stock)).toDouble(); }

QString pdbInsert() {
    static const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING")
        .arg(c::name, c::productType, c::productNo, c::productName, c::shortCode, c::unit, c::averagePrice, c::stockQty,
             c::countedQty, c::differenceQty)
        .arg(c::total, c::countedWarehouse);
    return sql;
}

} // namespace

QStringList Stocktaking::warehouseChoices() { return StockQuery(m_db).warehouseChoices(); }
QStringList Stocktaking::categoryChoices() { return StockQuery(m_db).categoryChoices(); }

Stocktaking::Query Stocktaking::countQuery(const CountFilter& f) {
    Query base;
    if (!f.warehouse.isEmpty() && f.warehouse != QString::fromUtf16(kAllWarehouses)) {
        base.where += QStringLiteral(" AND %1 = ?").arg(c::countedWarehouse);
        base.params << f.warehouse;
    }
    if (!f.category.isEmpty() && f.category != QString::fromUtf16(kAnyCategory)) {
        base.where += QStringLiteral(" AND %1 = ?").arg(c::productType);
        base.params << f.category;
    }
    if (f.text.isEmpty()) return base;
    // The number, else the name, else the pinyin initials: the first that finds a count.
    Query q;
    for (const QStringView column : {c::productNo, c::productName, c::shortCode}) {
        q = {QStringLiteral(" AND %1 = ?").arg(column) + base.where, QVariantList{f.text} + base.params};
        if (column == c::shortCode) {
            // or another reading of the product's name
            const short_codes::Term other = short_codes::OfProduct(short_codes::How::Equals, f.text, QStringLiteral("pdb.") + c::productNo.toString());
            q = {QStringLiteral(" AND (%1 = ? OR %2)").arg(column, other.where) + base.where,
                 QVariantList{f.text} + other.params + base.params};
        }
        if (!m_db.query(QStringLiteral("SELECT 1 FROM pdb WHERE 1 = 1%1 LIMIT 1").arg(q.where), q.params).isEmpty()) break;
    }
    return q;
}

int Stocktaking::countTotal(const Query& q) {
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM pdb WHERE 1 = 1") + q.where, q.params).toInt();
}

QList<rec::StocktakeLine> Stocktaking::countPage(const Query& q, qint64 afterId, int limit) {
    const RowSet rows = m_db.query(QStringLiteral("SELECT %1 FROM pdb WHERE ID > ?%2 ORDER BY ID LIMIT %3")
                                       .arg(rec::StocktakeLine::selectColumns(), q.where).arg(limit),
                                   QVariantList{afterId} + q.params);
    QList<rec::StocktakeLine> out;
    out.reserve(rows.size());
    for (const Row r : rows) out << rec::StocktakeLine::fromRow(r);
    return out;
}

Stocktaking::Query Stocktaking::stockQuery(const QString& warehouse, const QString& text) {
    Query q{QStringLiteral(" AND k.仓库名称 = ?"), {warehouse}};
    if (text.isEmpty()) return q;
    const QVariantList params{warehouse, Database::likePattern(text)};
    const short_codes::Term other = short_codes::OfProduct(short_codes::How::Contains, text, QStringLiteral("k.商品编号"));
    for (const char16_t* column : {u"k.商品编号", u"k.商品名称", u"k.商品简拼"}) {
        q = {QStringLiteral(" AND k.仓库名称 = ? AND ") + m_db.containsLike(QString::fromUtf16(column)), params};
        // the short code, or another reading of the product's name
        if (column == std::u16string_view(u"k.商品简拼"))
            q = {QStringLiteral(" AND k.仓库名称 = ? AND (%1 OR %2)").arg(m_db.containsLike(QString::fromUtf16(column)), other.where),
                 params + other.params};
        // In entry order, as the list reads: the (仓库名称, ID) index then serves it, and a text
        // found nowhere walks one warehouse, not the stock of all of them.
        if (!m_db.query(QStringLiteral("SELECT 1 FROM kcbxx k WHERE 1 = 1%1 ORDER BY k.ID LIMIT 1").arg(q.where), q.params).isEmpty())
            break;
    }
    return q;
}

QList<CountableRow> Stocktaking::stockPage(const Query& q, qint64 afterId, int limit) {
    const RowSet rows = m_db.query(
        QStringLiteral("SELECT k.商品类型, k.商品编号, k.商品名称, k.商品简拼, k.商品单位, k.商品单价, k.库存数量, k.仓库名称, k.ID "
                       "FROM kcbxx k WHERE k.ID > ?%1 ORDER BY k.ID LIMIT %2")
            .arg(q.where).arg(limit),
        QVariantList{afterId} + q.params);
    QList<CountableRow> out;
    out.reserve(rows.size());
    namespace c = tbl::kcbxx;
    for (const Row r : rows)
        out << CountableRow{r.text(c::productType), r.text(c::productNo), r.text(c::productName), r.text(c::shortCode),
                            r.text(c::unit), Money::fromDb(r.value(c::unitPrice)), r.number(c::stockQty), r.text(c::warehouse),
                            false, r.integer(c::id)};
    if (out.isEmpty()) return out;
    // The marks of the page in one look-up by the (盘点仓库, 商品编号) index; a join would make
    // PostgreSQL read the whole count list first. By product number: a name may have changed
    // since the count.
    QHash<QString, int> at;
    QStringList marks;
    QVariantList params{out.first().warehouse};
    for (int i = 0; i < out.size(); ++i) {
        at.insert(out.at(i).productNo, i);
        marks << QStringLiteral("?");
        params << out.at(i).productNo;
    }
    const RowSet counted = m_db.query(QStringLiteral("SELECT 商品编号 FROM pdb WHERE 盘点仓库 = ? AND 商品编号 IN (%1)")
                                          .arg(marks.join(QLatin1Char(','))), params);
    for (const Row r : counted)
        if (const auto it = at.constFind(r.text(c::productNo)); it != at.cend()) out[*it].counted = true;
    return out;
}

rec::StocktakeLine Stocktaking::countOf(const CountableRow& row) {
    rec::StocktakeLine l;
    l.productType = row.productType;
    l.productNo = row.productNo;
    l.productName = row.productName;
    l.shortCode = row.shortCode;
    l.unit = row.unit;
    l.averagePrice = row.unitPrice;
    l.stockQty = row.stockQty;
    l.countedQty = row.stockQty;
    l.countedWarehouse = row.warehouse;
    return l;
}

Refusal Stocktaking::recount(rec::StocktakeLine& line, double counted) {
    if (const Refusal why = quantityRefusal(counted); why.refused()) return why;
    line.countedQty = asFixed(counted).toDouble();
    line.differenceQty = difference(line.countedQty, line.stockQty);
    line.total = line.averagePrice.times(line.differenceQty);
    return {};
}

Refusal Stocktaking::save(const QList<rec::StocktakeLine>& lines, int* conflict) {
    if (lines.isEmpty()) return Refusal::because(QStringLiteral("请添加盘点商品！"));
    for (const rec::StocktakeLine& l : lines)
        if (const Refusal why = quantityRefusal(l.countedQty); why.refused()) return why;
    Transaction tx(m_db);
    for (int i = 0; i < lines.size(); ++i) {
        const rec::StocktakeLine& l = lines.at(i);
        // The unique (盘点仓库, 商品编号) index decides between two stations counting at once.
        if (m_db.exec(pdbInsert(), {l.productType, l.productNo, l.productName, l.shortCode, l.unit, l.averagePrice.toDb(),
                                    l.stockQty, l.countedQty, l.differenceQty, l.total.toDb(), l.countedWarehouse}) == 0) {
            if (conflict) *conflict = i;
            return Refusal::because(kAlreadyCounted);
        }
    }
    tx.commit();
    return {};
}

Refusal Stocktaking::updateCount(const QString& warehouse, const QString& productNo, double counted,
                                 rec::StocktakeLine* updated) {
    Transaction tx(m_db);
    const RowSet rows = m_db.query(QStringLiteral("SELECT %1 FROM pdb WHERE 盘点仓库 = ? AND 商品编号 = ?")
                                       .arg(rec::StocktakeLine::selectColumns()), {warehouse, productNo});
    if (rows.isEmpty()) return Refusal::because(kGone);
    rec::StocktakeLine line = rec::StocktakeLine::fromRow(rows.first());
    if (const Refusal r = recount(line, counted); r.refused()) return r;
    // Stock and price as counted are the record's own; only the count and what follows from it change.
    if (m_db.exec(QStringLiteral("UPDATE pdb SET 盘点数量 = ?, 盈亏数量 = ?, 合计金额 = ? WHERE 盘点仓库 = ? AND 商品编号 = ?"),
                  {line.countedQty, line.differenceQty, line.total.toDb(), warehouse, productNo}) == 0)
        return Refusal::because(kGone);
    tx.commit();
    if (updated) *updated = line;
    return {};
}

Refusal Stocktaking::remove(const QString& warehouse, const QString& productNo) {
    if (m_db.exec(QStringLiteral("DELETE FROM pdb WHERE 盘点仓库 = ? AND 商品编号 = ?"), {warehouse, productNo}) == 0)
        return Refusal::because(kGone);
    return {};
}

Result<ApplyOutcome> Stocktaking::apply(const QString& warehouse, const QString& productNo) {
    Transaction tx(m_db);
    const RowSet rows = m_db.query(QStringLiteral("SELECT 盘点数量, 盈亏数量, 合计金额 FROM pdb WHERE 盘点仓库 = ? AND 商品编号 = ?"),
                                   {warehouse, productNo});
    if (rows.isEmpty()) return Refusal::because(kGone);
    const double counted = rows.first().number(c::countedQty);
    const double differenceQty = rows.first().number(c::differenceQty);
    const Money amount = Money::fromDb(rows.first().value(c::total));
    // A count that found the stock as it stood has nothing to correct; the record stays.
    if (asFixed(differenceQty).isZero() && amount.isZero()) return ApplyOutcome::Unchanged;

    // Taking the record comes first: of two stations applying it, only the one whose delete
    // removed it moves stock. It must still be the record read above (编辑 rewrites it).
    if (m_db.exec(QStringLiteral("DELETE FROM pdb WHERE 盘点仓库 = ? AND 商品编号 = ? AND 盘点数量 = ? AND 盈亏数量 = ? AND 合计金额 = ?"),
                  {warehouse, productNo, counted, differenceQty, amount.toDb()}) == 0) {
        const bool exists = !m_db.query(QStringLiteral("SELECT 1 FROM pdb WHERE 盘点仓库 = ? AND 商品编号 = ?"),
                                        {warehouse, productNo}).isEmpty();
        return Refusal::because(exists ? QStringLiteral("此盘点记录已被修改，请重新查询！") : kGone);
    }

    // The surplus or shortage found at counting, with its value as recorded then, moves kcb and
    // the warehouse row alike: what was sold, bought or moved since the count stays as it is.
    // kcb before kcbxx, the order in which every stock move takes the two rows.
    m_db.exec(QStringLiteral("UPDATE kcb SET 库存数量 = 库存数量 + ?, 库存金额 = 库存金额 + ? WHERE 商品编号 = ?"),
              {differenceQty, amount.toDb(), productNo});
    m_db.exec(QStringLiteral("UPDATE kcbxx SET 库存数量 = 库存数量 + ? WHERE 商品编号 = ? AND 仓库名称 = ?"),
              {differenceQty, productNo, warehouse});
    tx.commit();
    return ApplyOutcome::Applied;
}

} // namespace kw
