/*
 * Builds the queries and grid text for the product sales query over the bill lines (zdxx), limited
 * by 销售日期. salesCondition and productCondition return a QueryPart whose sql() supplies the FROM
 * and WHERE text and whose args() supply its bound values. salesSummary runs one grouped SELECT on
 * that part, and salesAmount adds up the amounts of its rows. Each header list has a matching
 * cells function with the same columns in the same order. The two model factories pair those with
 * a PagedQueryModel that reads every column.
 */
#include "reports/sales_query.h"

#include "data/database.h"
#include "data/formats.h"
#include "report_engine/paged_query_model.h"
#include "data/consumption_line.h"
#include "data/tables.h"

namespace kw {

namespace {

// Both ends go through storedDate, so they compare with 销售日期 in the form the column stores.
QueryPart lineRange(const QDate& from, const QDate& to) {
    return {.table = QStringLiteral("zdxx"), .dateColumn = QStringLiteral("销售日期"), .from = storedDate(from), .to = storedDate(to)};
}

} // namespace

QueryPart salesCondition(Database& db, const SalesFilter& f) {
    const QueryPart range = lineRange(f.from, f.to);
    const QString text = f.text.trimmed();
    if (text.isEmpty()) return range;
    // Probes with a one-row SELECT ID whether any line of the range has this 商品编号. For example,
    // text "1001" finds a line and filters by number, while text "可乐" finds none and filters by
    // 商品名称. A number with no lines in the range also falls through to a name filter.
    const QueryPart byNumber = range.with("商品编号", text);
    if (!db.query(QStringLiteral("SELECT ID") + byNumber.sql() + QStringLiteral(" LIMIT 1"), byNumber.args()).isEmpty()) return byNumber;
    return range.with("商品名称", text);
}

QueryPart productCondition(const QDate& from, const QDate& to, const QString& product) {
    return lineRange(from, to).with("商品编号", product);
}

QList<SalesSummaryRow> salesSummary(Database& db, const QueryPart& c) {
    // Grouped in the store; the first line of each product gives its name and its place.
    const QString sql = QStringLiteral("SELECT g.first_id, g.qty, g.amount, z.商品编号, z.商品名称 FROM "
                                       "(SELECT 商品编号, MIN(ID) AS first_id, SUM(消费数量) AS qty, SUM(消费金额) AS amount") +
                        c.sql() + QStringLiteral(" GROUP BY 商品编号) g JOIN zdxx z ON z.ID = g.first_id ORDER BY g.first_id");
    QList<SalesSummaryRow> out;
    for (const Row r : db.query(sql, c.args()))
        out << SalesSummaryRow{r.text(tbl::zdxx::productNo), r.text(tbl::zdxx::productName), r.number(u"qty"), Money::fromDb(r.value(u"amount"))};
    return out;
}

Money salesAmount(const QList<SalesSummaryRow>& rows) {
    Money sum;
    for (const SalesSummaryRow& r : rows) sum += r.amount;
    return sum;
}

QStringList salesSummaryHeaders() {
    return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("销售数量"), QStringLiteral("合计金额")};
}

QStringList salesSummaryCells(const SalesSummaryRow& r) {
    return {r.product, r.name, formatQuantity(r.quantity), r.amount.toString()};
}

QStringList productDetailHeaders() {
    return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("销售日期"), QStringLiteral("销售单价"),
            QStringLiteral("销售数量"), QStringLiteral("打折比例"), QStringLiteral("销售金额"), QStringLiteral("仓库名称")};
}

// Field order must stay aligned with productDetailHeaders, 8 columns each.
QStringList productDetailCells(const Row& row) {
    const ConsumptionLine l = lines::fromBillRow(row);
    return {l.product, l.shownName(), l.saleDate, l.price.toString(), formatQuantity(l.quantity), ratioText(l.ratio), l.amount.toString(),
            l.warehouse};
}

QStringList salesLineHeaders() {
    return {QStringLiteral("结账单号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("销售日期"),
            QStringLiteral("销售单价"), QStringLiteral("销售数量"), QStringLiteral("打折比例"), QStringLiteral("销售金额"),
            QStringLiteral("优惠金额"), QStringLiteral("净盈利"), QStringLiteral("操作员"), QStringLiteral("仓库名称")};
}

QStringList salesLineCells(const Row& row) {
    const ConsumptionLine l = lines::fromBillRow(row);
    // 结账单号 is read from the raw row; every other cell comes from the ConsumptionLine built from
    // that row.
    return {row.text(tbl::zdxx::billNo), l.product, l.shownName(), l.saleDate, l.price.toString(), formatQuantity(l.quantity), ratioText(l.ratio),
            l.amount.toString(), l.discount.toString(), l.net.toString(), l.operatorName, l.warehouse};
}

PagedQueryModel* productDetailModel(QObject* parent) {
    // Selects every column ("*"). The cells function turns each row read into one line of grid
    // text.
    return new PagedQueryModel(productDetailHeaders(), QStringLiteral("*"), productDetailCells, parent);
}

PagedQueryModel* salesLineModel(QObject* parent) {
    return new PagedQueryModel(salesLineHeaders(), QStringLiteral("*"), salesLineCells, parent);
}

QString salesSubtitle(const QString& fromShown, const QString& toShown) {
    return QStringLiteral("销售日期：从 ") + fromShown + QStringLiteral(" 至 ") + toShown;
}

} // namespace kw
