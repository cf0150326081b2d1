// The management lists of the four document kinds over a small fixture: documents, lines of
// one document, all lines of the range and their totals; the range includes both ends; the
// advanced query's filters (a quote in a name included) as a table of filter → documents.
#include "support/store_fixture.h"
#include "data/database.h"
#include "inventory/document_queries.h"
#include "report_engine/paged_query_model.h"

using namespace kw;

namespace {

// Makes a QString from a UTF-8 literal, so the Chinese column names and values below reach the
// database as the same text the expectations compare against.
QString u(const char* s) { return QString::fromUtf8(s); }

// Every loop over kKinds runs its checks once per kind, and SetUp inserts all five fixture
// documents under each kind, so every header table holds the same five days.
const DocKind kKinds[] = {DocKind::Purchase, DocKind::Return, DocKind::Transfer, DocKind::Issue};

// One fixture document. insert turns it into a header row plus one line row per entry in lines,
// and addPlaces keeps only the places and supplier that each kind's columns have.
struct FixtureDoc {
    // Two-digit day, used both in the date text and inside the document number, where numbers()
    // reads it back.
    const char* day;          // of December 2026
    const char* supplier;
    const char* warehouse;    // the source of a transfer
    const char* toWarehouse;
    const char* employee;
    const char* operatorName;
    // Written only for kinds with a paid column; for the others documentTotals is expected to
    // report an empty paid Money.
    qint64 paidRaw;           // ten-thousandths; the amount is the lines' sum
    // Each line's total is price × quantity in Money, e.g. 33300 × 30 = raw 999000, which is
    // 99.90; a double quantity lets half units such as 0.5 be stored.
    std::vector<std::pair<qint64, double>> lines;   // price (raw), quantity
};

// Day 12 and 16 lie just outside the range 13..15 the tests ask for.
const FixtureDoc kDocs[] = {
    {"12", "供货商甲", "冷库", "干货库", "张三", "admin", 10000, {{10000, 1}}},
    {"13", "供货商甲", "冷库", "干货库", "张三", "admin", 1001000, {{1000, 0.5}, {33300, 30}}},   // 0.05 + 99.90
    {"14", "O'Brien食品", "总仓库", "冷库", "李四", "小王", 2000, {{1000, 2}, {1, 3}}},           // 0.20 + 0.0003
    {"15", "供货商甲", "干货库", "总仓库", "李四", "admin", 0, {{25000, 4}}},                    // 10.00
    {"16", "供货商甲", "冷库", "干货库", "张三", "admin", 10000, {{10000, 1}}},
};

// Runs on both engines and fills all four kinds' tables from kDocs, then reads them back only
// through the query functions under test.
class DocumentQueriesTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // If the base SetUp skipped the test or failed fatally, there is no usable store to insert
        // into.
        if (IsSkipped() || HasFatalFailure()) return;
        for (DocKind kind : kKinds)
            for (const FixtureDoc& d : kDocs) insert(kind, d);
    }

    // Prefix + 202612 + day + 0001, e.g. day 13 gives prefix + 202612130001; numbers() depends on
    // the day sitting just before the last four digits.
    static QString number(DocKind kind, const char* day) { return docKind(kind).prefix + u("202612") + u(day) + u("0001"); }

    // Rows as the entry screens store them, by column name.
    void insert(DocKind kind, const FixtureDoc& d) {
        const DocKindInfo& k = docKind(kind);
        const QString no = number(kind, d.day), date = u("2026-12-") + u(d.day);
        // Sum of the line totals, so each header amount equals its lines' sum exactly, which lets
        // the test compare document and line totals.
        Money amount;
        for (const auto& [price, qty] : d.lines) {
            const Money total = Money::fromRaw(price).times(qty);
            amount += total;
            // The number, quantity and date columns come from the kind's DocKindInfo; the other
            // names are the same in every line table.
            QStringList cols{k.numberColumn, u("商品类型"), u("商品编号"), u("商品名称"), u("商品简拼"), u("商品单位"), u("商品单价"),
                             k.quantityColumn, u("合计金额"), k.dateColumn, u("经手员工"), u("操作员")};
            // Product number and name are built from the raw price, so P1000 and 商品1000 show up in
            // the line expectations. The order must match cols one for one.
            QVariantList values{no, u("酒水"), u("P") + QString::number(price), u("商品") + QString::number(price), u("SP"), u("瓶"),
                                price, qty, total.toDb(), date, u(d.employee), u(d.operatorName)};
            // Appended after the fixed columns, so cols and values stay aligned.
            addPlaces(kind, d, cols, values);
            exec(k.lineTable, cols, values);
        }
        QStringList cols{k.numberColumn, k.dateColumn, k.amountColumn, u("经手员工"), u("操作员")};
        QVariantList values{no, date, amount.toDb(), u(d.employee), u(d.operatorName)};
        // Only kinds with a paid column also get the paid amount and a supplier number.
        if (!k.paidColumn.isEmpty()) { cols << k.paidColumn << u("供货商编号"); values << d.paidRaw << u("G1"); }
        addPlaces(kind, d, cols, values);
        exec(k.headerTable, cols, values);
    }
    // A transfer stores a source and a destination warehouse and never a supplier. The other kinds
    // store one warehouse, plus the supplier name when hasSupplier() is true, which is the value
    // the advanced query filters on.
    static void addPlaces(DocKind kind, const FixtureDoc& d, QStringList& cols, QVariantList& values) {
        if (kind == DocKind::Transfer) {
            cols << u("调出仓库") << u("调入仓库");
            values << u(d.warehouse) << u(d.toWarehouse);
            return;
        }
        cols << u("仓库名称");
        values << u(d.warehouse);
        if (docKind(kind).hasSupplier()) { cols << u("供货单位"); values << u(d.supplier); }
    }
    void exec(const QString& table, const QStringList& cols, const QVariantList& values) {
        // Builds the INSERT with one ? per column and binds the values, so a name such as
        // O'Brien食品 goes in as data and not as spliced SQL text.
        db().exec(u("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u(", ")), QStringList(cols.size(), u("?")).join(u(", "))), values);
    }

    // Both ends are included: days 13 through 15 match, while days 12 and 16 lie just outside.
    static DocumentFilter range() { return {.from = QDate(2026, 12, 13), .to = QDate(2026, 12, 15)}; }
    // The numbers of the documents a filter selects, as the list shows them.
    QStringList numbers(DocKind kind, const DocumentFilter& f) {
        // The model is created without a parent, so the unique_ptr owns it.
        std::unique_ptr<PagedQueryModel> m(documentListModel(kind, nullptr));
        m->query(db(), documentCondition(kind, f));
        QStringList out;
        // Keeps only the day from each listed number, e.g. …202612140001 → right(6) 140001 →
        // left(2) 14. The list's row order is kept as it is.
        for (const QStringList& row : m->allRows()) out << documentNumber(kind, row).right(6).left(2);   // the day
        return out;
    }
};
// Instantiates every TEST_P of this fixture once per engine.
KW_BOTH_ENGINES(DocumentQueriesTest);

TEST_P(DocumentQueriesTest, ListsLinesAndExactTotalsOfARangeIncludingBothEnds) {
    for (DocKind kind : kKinds) {
        SCOPED_TRACE(docKind(kind).prefix.toStdString());
        const DocumentFilter f = range();
        // Days 12 and 16 are missing, which proves both ends are inclusive and that nothing past
        // them leaks in.
        EXPECT_EQ(numbers(kind, f), (QStringList{u("13"), u("14"), u("15")}));

        // 0.05 + 99.90 + 0.20 + 0.0003 + 10.00: summed in ten-thousandths, never rounded on the way.
        const DocumentTotals t = documentTotals(db(), kind, documentCondition(kind, f));
        EXPECT_EQ(t.count, 3);
        // Raw 500 + 999000 + 2000 + 3 + 100000 = 1101503; the 3 (0.0003) only survives if nothing
        // is rounded while summing.
        EXPECT_EQ(t.amount, Money::fromRaw(500 + 999000 + 2000 + 3 + 100000));
        // Paid: 1001000 on day 13, 2000 on day 14 and 0 on day 15; kinds without a paid column
        // report an empty Money.
        EXPECT_EQ(t.paid, docKind(kind).paidColumn.isEmpty() ? Money() : Money::fromRaw(1001000 + 2000));

        const LineTotals lt = lineTotals(db(), kind, lineCondition(kind, f));
        // Two lines on day 13, two on day 14 and one on day 15; quantities 0.5 + 30 + 2 + 3 + 4 =
        // 39.5.
        EXPECT_EQ(lt.count, 5);
        EXPECT_DOUBLE_EQ(lt.quantity, 39.5);
        EXPECT_EQ(lt.amount, t.amount);

        // The document row: amounts by the small-number rule, the rest as stored.
        std::unique_ptr<PagedQueryModel> docs(documentListModel(kind, nullptr));
        docs->query(db(), documentCondition(kind, f));
        // The second row is day 14's document. Its row has one cell per document header.
        const QStringList second = docs->rowCells(1);
        EXPECT_EQ(second.size(), documentHeaders(kind).size());
        // The stored amount is raw 2003 (0.2003), and the list shows it as 0.2.
        EXPECT_EQ(documentCell(kind, second, docKind(kind).amountColumn), u("0.2"));
        EXPECT_EQ(documentCell(kind, second, docKind(kind).dateColumn), u("2026-12-14"));

        // One document's lines: columns 1–8 in entry order, with their totals.
        const DocumentLines lines = documentLines(db(), kind, number(kind, "13"));
        // Day 13's document has two lines, returned in the order they were inserted.
        ASSERT_EQ(lines.rows.size(), 2);
        // Price raw 1000 shows as 0.1, and 1000 × 0.5 = raw 500 shows as 0.05; the document number
        // is not among the eight cells.
        EXPECT_EQ(lines.rows[0], (QStringList{u("酒水"), u("P1000"), u("商品1000"), u("SP"), u("瓶"), u("0.1"), u("0.5"), u("0.05")}));
        EXPECT_EQ(lines.rows[1].mid(5), (QStringList{u("3.33"), u("30"), u("99.9")}));
        EXPECT_EQ(lines.totals, (LineTotals{2, 30.5, Money::fromRaw(500 + 999000)}));
        // An unknown number gives no rows and default-constructed totals rather than an error.
        EXPECT_EQ(documentLines(db(), kind, u("none")).totals, LineTotals{});

        // All lines of the range under every line column, numbers first.
        std::unique_ptr<PagedQueryModel> details(lineListModel(kind, nullptr));
        details->query(db(), lineCondition(kind, f));
        ASSERT_EQ(details->allRows().size(), 5);
        EXPECT_EQ(details->rowCells(0).size(), lineHeaders(kind).size());
        // Column 0 of the line list is the document number, and the fifth line belongs to day 15's
        // document.
        EXPECT_EQ(details->rowCells(4).value(0), number(kind, "15"));
    }
}

TEST_P(DocumentQueriesTest, AdvancedQueryFiltersAsBoundValues) {
    struct Case {
        DocKind kind;
        DocumentFilter filter;
        QStringList days;
        qint64 lines;
    };
    // Starts each filter from range() and then applies one setter, so every case is also limited
    // to days 13..15; that is why the day-16 number below matches nothing.
    auto with = [](auto set) { DocumentFilter f = range(); set(f); return f; };
    // Per row: kind, filter, expected days and expected line count. For example, Transfer with
    // warehouse 冷库 gives only day 13, because days 12 and 16 share that source but lie outside the
    // range.
    const Case cases[] = {
        {DocKind::Purchase, with([](DocumentFilter& f) { f.supplier = u("O'Brien食品"); }), {u("14")}, 2},
        {DocKind::Return, with([](DocumentFilter& f) { f.supplier = u("供货商甲"); f.warehouse = u("冷库"); }), {u("13")}, 2},
        {DocKind::Purchase, with([](DocumentFilter& f) { f.employee = u("李四"); f.operatorName = u("admin"); }), {u("15")}, 1},
        {DocKind::Return, with([](DocumentFilter& f) { f.supplier = u("O'Brien"); }), {}, 0},   // exact names only
        {DocKind::Transfer, with([](DocumentFilter& f) { f.warehouse = u("冷库"); }), {u("13")}, 2},
        {DocKind::Transfer, with([](DocumentFilter& f) { f.toWarehouse = u("冷库"); f.operatorName = u("小王"); }), {u("14")}, 2},
        {DocKind::Transfer, with([](DocumentFilter& f) { f.warehouse = u("总仓库"); f.toWarehouse = u("干货库"); }), {}, 0},
        {DocKind::Issue, with([](DocumentFilter& f) { f.number = u("XH202612150001"); }), {u("15")}, 1},
        {DocKind::Issue, with([](DocumentFilter& f) { f.warehouse = u("冷库"); f.employee = u("张三"); }), {u("13")}, 2},
        {DocKind::Issue, with([](DocumentFilter& f) { f.number = u("XH202612160001"); }), {}, 0},   // outside the range
        {DocKind::Issue, with([](DocumentFilter& f) { f.number = u("' OR '1'='1"); }), {}, 0},
        // The supplier is not an issue's filter.
        {DocKind::Issue, with([](DocumentFilter& f) { f.supplier = u("nobody"); }), {u("13"), u("14"), u("15")}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((docKind(c.kind).prefix + u(" ") + c.days.join(u(","))).toStdString());
        EXPECT_EQ(numbers(c.kind, c.filter), c.days);
        // The totals' document count must agree with the list, one document per expected day.
        EXPECT_EQ(documentTotals(db(), c.kind, documentCondition(c.kind, c.filter)).count, c.days.size());
        EXPECT_EQ(lineTotals(db(), c.kind, lineCondition(c.kind, c.filter)).count, c.lines);
    }
    // The choice lists' "all" entries narrow nothing.
    for (const char* all : {"全部供货商", "全部员工", "全部仓库", "全部单据"}) EXPECT_EQ(filterValue(u(all)), QString()) << all;
    EXPECT_EQ(filterValue(u("冷库")), u("冷库"));
}

// The range is read from the date index of every header and line table (the stored text
// compared as it is, never through a function of the column), filters and all.
TEST_P(DocumentQueriesTest, RangesReadTheDateIndex) {
    // EXPLAIN QUERY PLAN is SQLite syntax, so the plan is only read there.
    if (db().isPostgres()) GTEST_SKIP() << "the plan is checked on SQLite";
    DocumentFilter f = range();
    // Extra filters, so the index must still be chosen when the range is combined with them.
    f.employee = u("张三");
    f.operatorName = u("admin");
    for (DocKind kind : kKinds)
        for (const QueryPart& q : {documentCondition(kind, f), lineCondition(kind, f)}) {
            QStringList plan;
            // q.sql() is appended to SELECT COUNT(*), so it supplies the FROM and WHERE part; its
            // arguments are bound the same way a real query would bind them.
            for (const Row r : db().query(u("EXPLAIN QUERY PLAN SELECT COUNT(*)") + q.sql(), q.args())) plan << r.text(u("detail"));
            // Any plan detail mentioning INDEX passes; the table name and full plan are printed
            // when it fails.
            EXPECT_TRUE(plan.join(u(";")).contains(u("INDEX"))) << q.table.toStdString() << ": " << plan.join(u(";")).toStdString();
        }
}

} // namespace

// The printed header line of one document and the print and export specifications per kind.
TEST(DocumentTexts, PrintHeadersTotalsAndExportColumnsPerKind) {
    // Wraps each header name in brackets, so a subtitle shows which column's cell was placed
    // where.
    auto row = [](DocKind kind) {
        QStringList cells;
        for (const QString& h : documentHeaders(kind)) cells << u("[") + h + u("]");
        return cells;
    };
    // The subtitle takes cells by their header name. Transfer shows both warehouses and no
    // supplier; Issue shows its warehouse last.
    EXPECT_EQ(documentPrintSubtitle(DocKind::Purchase, row(DocKind::Purchase)),
              u("采购单号：[采购单号]   供货商：[供货单位]   采购日期：[采购日期]"));
    EXPECT_EQ(documentPrintSubtitle(DocKind::Return, row(DocKind::Return)),
              u("退货单号：[退货单号]   供货商：[供货单位]   退货日期：[退货日期]"));
    EXPECT_EQ(documentPrintSubtitle(DocKind::Transfer, row(DocKind::Transfer)),
              u("调拨单号：[调拨单号]   调出仓库：[调出仓库]   调入仓库：[调入仓库]   调拨日期：[调拨日期]"));
    EXPECT_EQ(documentPrintSubtitle(DocKind::Issue, row(DocKind::Issue)),
              u("出库单号：[出库单号]   出库日期：[出库日期]   出货仓库：[仓库名称]"));

    // Kinds with a paid column get two totals in the spec, and the others get one.
    EXPECT_EQ(documentTotalSpec(DocKind::Purchase), u("应付金额^0.00|实付金额^0.00"));
    EXPECT_EQ(documentTotalSpec(DocKind::Return), u("应退金额^0.00|实退金额^0.00"));
    EXPECT_EQ(documentTotalSpec(DocKind::Transfer), u("调拨金额^0.00"));
    EXPECT_EQ(documentTotalSpec(DocKind::Issue), u("出库金额^0.00"));

    // Export columns are index lists per kind; the document and line lists are checked separately.
    EXPECT_EQ(documentExportColumns(DocKind::Return), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(lineExportColumns(DocKind::Purchase), (QList<int>{2, 3, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(documentExportColumns(DocKind::Transfer).size(), 9);
    EXPECT_EQ(lineExportColumns(DocKind::Transfer).size(), 14);
    EXPECT_EQ(documentExportColumns(DocKind::Issue).size(), 8);
    EXPECT_EQ(lineExportColumns(DocKind::Issue).size(), 13);
    // The true flag selects the detail (line) names rather than the document names.
    EXPECT_EQ(sheetName(DocKind::Issue, true), u("出库详细"));
    EXPECT_EQ(viewName(DocKind::Transfer, true), u("调拨明细"));
}
