/*
 * Builds the SQL pieces, paged list models and screen texts of the four document kinds from one
 * fixed table of column names per kind. The list models select the columns of columnsOf plus ID
 * and format each row through documentCells or lineCells, and the export, text and line-header
 * helpers pick positions from that same order. Filters become a QueryPart whose date range and
 * non-empty equality tests are bound arguments, and documentTotals and lineTotals run one
 * aggregate query over that part. The choice lists put an "all" entry first, and filterValue turns
 * it back into an empty filter.
 */
#include "inventory/document_queries.h"

#include "data/database.h"
#include "data/formats.h"
#include "data/tables.h"
#include "inventory/stock_query.h"
#include "inventory/warehouses.h"
#include "report_engine/paged_query_model.h"

namespace kw {

namespace {

// Each kind's columns in stored order: the header columns the list shows and every line column.
struct KindColumns {
    // Header-table columns in the list's display order; a position here is the index that
    // documentCell, documentExportColumns and documentTextColumns use.
    QList<QStringView> header;
    // Every line-table column; for each kind index 0 is the document number and 2 the product
    // number, which lineTextColumns relies on, and indexes 1–8 form one document's line view.
    QList<QStringView> lines;
};

// The tables are function-local statics built on first call, so the returned reference stays valid
// for the program's life; Issue and any value the switch does not name fall through to the issue
// columns.
const KindColumns& columnsOf(DocKind kind) {
    static const KindColumns purchase{
        {tbl::cgjl::supplierNo, tbl::cgjl::purchaseNo, tbl::cgjl::originalNo, tbl::cgjl::supplier, tbl::cgjl::purchaseDate,
         tbl::cgjl::amountPayable, tbl::cgjl::amountPaid, tbl::cgjl::warehouse, tbl::cgjl::handledBy, tbl::cgjl::operatorName,
         tbl::cgjl::purchaseRemark},
        {tbl::cgxx::purchaseNo, tbl::cgxx::productType, tbl::cgxx::productNo, tbl::cgxx::productName, tbl::cgxx::shortCode,
         tbl::cgxx::unit, tbl::cgxx::unitPrice, tbl::cgxx::purchaseQty, tbl::cgxx::total, tbl::cgxx::purchaseDate,
         tbl::cgxx::warehouse, tbl::cgxx::handledBy, tbl::cgxx::operatorName, tbl::cgxx::supplier}};
    static const KindColumns goodsReturn{
        {tbl::thd::supplierNo, tbl::thd::goodsReturnNo, tbl::thd::originalNo, tbl::thd::supplier, tbl::thd::goodsReturnDate,
         tbl::thd::refundDue, tbl::thd::refunded, tbl::thd::warehouse, tbl::thd::handledBy, tbl::thd::operatorName,
         tbl::thd::goodsReturnRemark},
        {tbl::thxx::goodsReturnNo, tbl::thxx::productType, tbl::thxx::productNo, tbl::thxx::productName, tbl::thxx::shortCode,
         tbl::thxx::unit, tbl::thxx::unitPrice, tbl::thxx::goodsReturnQty, tbl::thxx::total, tbl::thxx::goodsReturnDate,
         tbl::thxx::warehouse, tbl::thxx::handledBy, tbl::thxx::operatorName, tbl::thxx::supplier}};
    static const KindColumns transfer{
        {tbl::dbb::transferNo, tbl::dbb::originalNo, tbl::dbb::transferDate, tbl::dbb::transferAmount, tbl::dbb::fromWarehouse,
         tbl::dbb::toWarehouse, tbl::dbb::handledBy, tbl::dbb::operatorName, tbl::dbb::transferRemark},
        {tbl::dbxx::transferNo, tbl::dbxx::productType, tbl::dbxx::productNo, tbl::dbxx::productName, tbl::dbxx::shortCode,
         tbl::dbxx::unit, tbl::dbxx::unitPrice, tbl::dbxx::transferQty, tbl::dbxx::total, tbl::dbxx::fromWarehouse,
         tbl::dbxx::toWarehouse, tbl::dbxx::transferDate, tbl::dbxx::handledBy, tbl::dbxx::operatorName}};
    static const KindColumns issue{
        {tbl::xhb::issueNo, tbl::xhb::originalNo, tbl::xhb::issueDate, tbl::xhb::issueAmount, tbl::xhb::warehouse,
         tbl::xhb::handledBy, tbl::xhb::operatorName, tbl::xhb::issueRemark},
        {tbl::xhck::issueNo, tbl::xhck::productType, tbl::xhck::productNo, tbl::xhck::productName, tbl::xhck::shortCode,
         tbl::xhck::unit, tbl::xhck::unitPrice, tbl::xhck::issueQty, tbl::xhck::total, tbl::xhck::warehouse,
         tbl::xhck::issueDate, tbl::xhck::handledBy, tbl::xhck::operatorName}};
    switch (kind) {
    case DocKind::Purchase: return purchase;
    case DocKind::Return: return goodsReturn;
    case DocKind::Transfer: return transfer;
    case DocKind::Issue: break;
    }
    return issue;
}

QStringList names(const QList<QStringView>& columns) {
    QStringList out;
    out.reserve(columns.size());
    for (QStringView c : columns) out << c.toString();
    return out;
}

// Amounts and quantities by the small-number rule; the rest as stored.
QString moneyCell(const Row& r, const QString& column) { return formatQuantity(Money::fromDb(r.value(column)).toDouble()); }

// Only the kind's amountColumn and paidColumn go through moneyCell; every other header cell is the
// stored text.
QStringList documentCells(DocKind kind, const Row& r) {
    const DocKindInfo& k = docKind(kind);
    QStringList out;
    for (QStringView c : columnsOf(kind).header) {
        const QString name = c.toString();
        out << (name == k.amountColumn || name == k.paidColumn ? moneyCell(r, name) : r.text(name));
    }
    return out;
}

// The quantity column is checked first and read as a plain number; unit price and line total are
// read as Money so they format like the header amounts; anything else stays text.
QString lineCell(DocKind kind, const Row& r, const QString& name) {
    if (name == docKind(kind).quantityColumn) return formatQuantity(r.number(name));
    if (name == u"商品单价" || name == u"合计金额") return moneyCell(r, name);
    return r.text(name);
}

QStringList lineCells(DocKind kind, const Row& r) {
    QStringList out;
    for (QStringView c : columnsOf(kind).lines) out << lineCell(kind, r, c.toString());
    return out;
}

// Example: columns [a, b] give "a, b, ID", so each selected row also carries its ID.
QString selectList(const QList<QStringView>& columns) { return names(columns).join(QStringLiteral(", ")) + QStringLiteral(", ID"); }

// The filters of a kind in the order its advanced query appends them; header and line tables
// name them alike.
QList<std::pair<QString, QString>> filterColumns(DocKind kind, const DocumentFilter& f) {
    const QString employee = QStringLiteral("经手员工"), operatorName = QStringLiteral("操作员");
    // Transfers use f.warehouse for the from-warehouse and f.toWarehouse for the to-warehouse;
    // issues narrow by f.number where the other kinds narrow by supplier.
    switch (kind) {
    case DocKind::Purchase:
    case DocKind::Return:
        return {{QStringLiteral("供货单位"), f.supplier}, {QStringLiteral("仓库名称"), f.warehouse}, {employee, f.employee},
                {operatorName, f.operatorName}};
    case DocKind::Transfer:
        return {{QStringLiteral("调出仓库"), f.warehouse}, {QStringLiteral("调入仓库"), f.toWarehouse}, {employee, f.employee},
                {operatorName, f.operatorName}};
    case DocKind::Issue: break;
    }
    return {{QStringLiteral("出库单号"), f.number}, {QStringLiteral("仓库名称"), f.warehouse}, {employee, f.employee},
            {operatorName, f.operatorName}};
}

// Example: a purchase filter with only warehouse set to "W1" adds " AND 仓库名称 = ?" with extraArgs
// ["W1"]; empty texts add nothing, so a filter of empty texts narrows only by the date range.
// Column names go into the SQL text, values only as bound arguments.
QueryPart condition(DocKind kind, const QString& table, const DocumentFilter& f) {
    QueryPart q{.table = table, .dateColumn = docKind(kind).dateColumn, .from = storedDate(f.from), .to = storedDate(f.to)};
    for (const auto& [column, value] : filterColumns(kind, f)) {
        if (value.isEmpty()) continue;
        q.extra += QStringLiteral(" AND %1 = ?").arg(column);
        q.extraArgs << value;
    }
    return q;
}

// from must be the FROM/WHERE tail whose placeholders match args. An aggregate without GROUP BY
// returns one row even over no rows, so first() has a row, and COALESCE turns the sums of an empty
// set into 0 instead of NULL.
LineTotals readLineTotals(Database& db, DocKind kind, const QString& from, const QVariantList& args) {
    const Row r = db.query(QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(%1), 0) AS q, COALESCE(SUM(合计金额), 0) AS a")
                               .arg(docKind(kind).quantityColumn) + from, args).first();
    return {r.integer(u"n"), r.number(u"q"), Money::fromDb(r.value(u"a"))};
}

// first, then column of every row of table in entry order.
QStringList nameList(Database& db, const QString& first, QStringView table, QStringView column) {
    // The table and column are spliced into the SQL text rather than bound; the first entry is the
    // caller's "all" text, followed by each row's value in ID order.
    QStringList out{first};
    for (const Row r : db.query(QStringLiteral("SELECT %2 FROM %1 ORDER BY ID").arg(table, column))) out << r.text(column);
    return out;
}

} // namespace

QueryPart documentCondition(DocKind kind, const DocumentFilter& f) { return condition(kind, docKind(kind).headerTable, f); }
QueryPart lineCondition(DocKind kind, const DocumentFilter& f) { return condition(kind, docKind(kind).lineTable, f); }

DocumentTotals documentTotals(Database& db, DocKind kind, const QueryPart& q) {
    const DocKindInfo& k = docKind(kind);
    // Kinds without a paid column put a literal 0 in its place, so the query keeps one shape and
    // paid comes back as zero.
    const QString paid = k.paidColumn.isEmpty() ? QStringLiteral("0") : QStringLiteral("SUM(%1)").arg(k.paidColumn);
    const Row r = db.query(QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(%1), 0) AS a, COALESCE(%2, 0) AS p").arg(k.amountColumn, paid)
                               + q.sql(), q.args()).first();
    return {r.integer(u"n"), Money::fromDb(r.value(u"a")), Money::fromDb(r.value(u"p"))};
}

LineTotals lineTotals(Database& db, DocKind kind, const QueryPart& q) { return readLineTotals(db, kind, q.sql(), q.args()); }

QStringList documentHeaders(DocKind kind) { return names(columnsOf(kind).header); }
QStringList lineHeaders(DocKind kind) { return names(columnsOf(kind).lines); }
// Drops index 0, the document number that every line of one document shares, and keeps the eight
// product, price, quantity and total columns that documentLines reads.
QStringList documentLineHeaders(DocKind kind) { return lineHeaders(kind).mid(1, 8); }

PagedQueryModel* documentListModel(DocKind kind, QObject* parent) {
    return new PagedQueryModel(documentHeaders(kind), selectList(columnsOf(kind).header),
                               [kind](const Row& r) { return documentCells(kind, r); }, parent);
}

PagedQueryModel* lineListModel(DocKind kind, QObject* parent) {
    return new PagedQueryModel(lineHeaders(kind), selectList(columnsOf(kind).lines),
                               [kind](const Row& r) { return lineCells(kind, r); }, parent);
}

DocumentLines documentLines(Database& db, DocKind kind, const QString& number) {
    const DocKindInfo& k = docKind(kind);
    // Must stay the same slice as documentLineHeaders so cells line up with the headers.
    const QList<QStringView> shown = columnsOf(kind).lines.mid(1, 8);
    // The WHERE tail is built once and reused for the totals, so rows and totals read exactly the
    // same lines.
    const QString from = QStringLiteral(" FROM %1 WHERE %2 = ?").arg(k.lineTable, k.numberColumn);
    DocumentLines out;
    for (const Row r : db.query(QStringLiteral("SELECT %1").arg(selectList(shown)) + from + QStringLiteral(" ORDER BY ID"), {number})) {
        QStringList cells;
        for (QStringView c : shown) cells << lineCell(kind, r, c.toString());
        out.rows << cells;
    }
    out.totals = readLineTotals(db, kind, from, {number});
    return out;
}

QString documentCell(DocKind kind, const QStringList& row, QStringView column) {
    // Yields an empty string both when the kind lacks the column and when the row is shorter than
    // the header, since QList::value returns a default for an out-of-range index.
    const qsizetype i = columnsOf(kind).header.indexOf(column);
    return i < 0 ? QString() : row.value(int(i));
}

QString documentNumber(DocKind kind, const QStringList& row) { return documentCell(kind, row, docKind(kind).numberColumn); }

QString viewName(DocKind kind, bool details) { return docKind(kind).noun + (details ? QStringLiteral("明细") : QStringLiteral("单据")); }
QString sheetName(DocKind kind, bool details) { return docKind(kind).noun + (details ? QStringLiteral("详细") : QStringLiteral("单据")); }

QString documentTotalSpec(DocKind kind) {
    const DocKindInfo& k = docKind(kind);
    QString spec = k.amountColumn + QStringLiteral("^0.00");
    if (!k.paidColumn.isEmpty()) spec += u'|' + k.paidColumn + QStringLiteral("^0.00");
    return spec;
}

// Example for a transfer: "<number column>：N   调出仓库：A   调入仓库：B   <date column>：D"; issues put the
// date before the warehouse instead.
QString documentPrintSubtitle(DocKind kind, const QStringList& row) {
    const DocKindInfo& k = docKind(kind);
    auto cell = [&](const char16_t* column) { return documentCell(kind, row, column); };
    const QString head = k.numberColumn + u'：' + documentNumber(kind, row);
    const QString date = QStringLiteral("   ") + k.dateColumn + u'：' + documentCell(kind, row, k.dateColumn);
    switch (kind) {
    case DocKind::Purchase:
    case DocKind::Return: return head + QStringLiteral("   供货商：") + cell(u"供货单位") + date;
    case DocKind::Transfer:
        return head + QStringLiteral("   调出仓库：") + cell(u"调出仓库") + QStringLiteral("   调入仓库：") + cell(u"调入仓库") + date;
    case DocKind::Issue: break;
    }
    return head + date + QStringLiteral("   出货仓库：") + cell(u"仓库名称");
}

// Purchases and returns leave out the supplier number, and in the details the number,
// category, pinyin and supplier; transfers and issues export every column.
QList<int> documentExportColumns(DocKind kind) {
    QList<int> out;
    const int n = int(columnsOf(kind).header.size());
    for (int c = docKind(kind).hasSupplier() ? 1 : 0; c < n; ++c) out << c;
    return out;
}

QList<int> lineExportColumns(DocKind kind) {
    // These fixed positions assume the 14-column line order that columnsOf gives purchases and
    // returns; reordering those columns means changing this list too.
    if (docKind(kind).hasSupplier()) return {2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
    QList<int> out;
    for (int c = 0; c < columnsOf(kind).lines.size(); ++c) out << c;
    return out;
}

// Positions are found by name, so 供货商编号 adds a column only for kinds whose header has it.
QList<int> documentTextColumns(DocKind kind) {
    QList<int> out;
    const QList<QStringView>& h = columnsOf(kind).header;
    for (int c = 0; c < h.size(); ++c)
        if (h[c] == docKind(kind).numberColumn || h[c] == u"原始单号" || h[c] == u"供货商编号") out << c;
    return out;
}

// Holds for every kind because each line list has the document number at 0 and the product number
// at 2.
QList<int> lineTextColumns(DocKind) { return {0, 2}; }   // document and product numbers

// Each list starts with its "all" entry, which filterValue maps back to an empty filter.
QStringList supplierChoices(Database& db) {
    return nameList(db, QString::fromUtf16(kAllSuppliersChoice), tbl::ghs::name, tbl::ghs::companyName);
}
QStringList employeeChoices(Database& db) {
    return nameList(db, QString::fromUtf16(kAllEmployeesChoice), tbl::ygb::name, tbl::ygb::employeeName);
}
QStringList operatorChoices(Database& db) {
    // Operators reuse the employees' "all" text, so one entry clears either filter.
    return nameList(db, QString::fromUtf16(kAllEmployeesChoice), tbl::czyh::name, tbl::czyh::loginName);
}
// The "all warehouses" entry comes first, ahead of the names Warehouses::choices returns.
QStringList warehouseFilterChoices(Database& db) { return QStringList{QString::fromUtf16(kAllWarehouses)} + Warehouses(db).choices(); }

// Any text other than the four "all" entries passes through unchanged; an empty choice comes back
// empty and narrows nothing either.
QString filterValue(const QString& choice) {
    for (const char16_t* all : {kAllSuppliersChoice, kAllEmployeesChoice, kAllDocumentsChoice, kAllWarehouses})
        if (choice == QStringView(all)) return {};
    return choice;
}

} // namespace kw
