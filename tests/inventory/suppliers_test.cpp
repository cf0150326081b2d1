// Suppliers and supply information on both engines: the form's refusals (the number's
// uniqueness held by the store across workstations), the code following the name, the list
// search, and the supply summary and detail against a hand-computed fixture.
#include "support/store_fixture.h"

#include <barrier>
#include <thread>
#include "data/database.h"
#include "inventory/suppliers.h"
#include "inventory/supply_info.h"

using namespace kw;

namespace {

class SuppliersTest : public kwtest::StoreTest {
protected:
    // Only the number and the name are set; every other field keeps its default.
    static rec::Supplier supplier(const char* number, const char* name) {
        rec::Supplier s;
        s.supplierNo = QString::fromUtf8(number);
        s.companyName = QString::fromUtf8(name);
        return s;
    }
    // Keeps the order in which find returned the suppliers, which the search cases compare.
    QStringList numbers(const QList<rec::Supplier>& list) {
        QStringList out;
        for (const rec::Supplier& s : list) out << s.supplierNo;
        return out;
    }
};

TEST_P(SuppliersTest, FormRefusalsAndTheStoredRow) {
    Suppliers sup(db());
    // The padding around the number, name, contact and remark is trimmed when the row is stored,
    // as the checks further down show.
    rec::Supplier first = supplier(" G01 ", " 鲜达蔬菜 ");
    first.contact = QStringLiteral(" 王五 ");
    first.remark = QStringLiteral("每周二送货 ");
    // ASSERT, because the duplicate cases below rely on G01 being stored.
    ASSERT_FALSE(sup.add(first).refused());

    struct Case { bool modify; const char* number; const char* name; const char* message; };
    const Case cases[] = {
        {false, "", "某公司", "供货商编号不能为空！"},
        {false, "   ", "某公司", "供货商编号不能为空！"},
        {false, "G02", "  ", "公司名称不能为空！"},
        {false, "", "", "供货商编号不能为空！"},          // the number is checked first
        {false, "G01", "另一家", "此供货商编号已经存在！"},
        {false, " G01  ", "另一家", "此供货商编号已经存在！"},   // trimmed before the check
        {true, "G01", " ", "公司名称不能为空！"},
        {true, "G99", "不存在", "此供货商已经不存在！"},
    };
    for (const Case& c : cases) {
        rec::Supplier s = supplier(c.number, c.name);
        // A refusal carries its message; the cases include one where both number and name are
        // empty, to show which check comes first.
        const Refusal r = c.modify ? sup.modify(s) : sup.add(s);
        EXPECT_EQ(r.message(), QString::fromUtf8(c.message)) << (c.modify ? "modify " : "add ") << c.number << "/" << c.name;
    }

    // An empty search text returns every supplier.
    QList<rec::Supplier> all = sup.find({});
    ASSERT_EQ(all.size(), 1) << "no refused supplier was stored";
    EXPECT_EQ(all[0].supplierNo, QStringLiteral("G01"));
    EXPECT_EQ(all[0].companyName, QStringLiteral("鲜达蔬菜"));
    // The code is derived from the trimmed name.
    EXPECT_EQ(all[0].companyCode, QStringLiteral("XDSC"));
    EXPECT_EQ(all[0].contact, QStringLiteral("王五"));
    EXPECT_EQ(all[0].remark, QStringLiteral("每周二送货"));

    // A renamed supplier's stored code follows the name, whatever the code box held.
    rec::Supplier renamed = all[0];
    renamed.companyName = QStringLiteral("海鲜批发");
    // A stale code is set on purpose to show that modify ignores it.
    renamed.companyCode = QStringLiteral("XDSC");
    ASSERT_FALSE(sup.modify(renamed).refused());
    // modify writes the derived code back into the caller's record.
    EXPECT_EQ(renamed.companyCode, QStringLiteral("HXPF")) << "the caller sees what was stored";
    all = sup.find({});
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].companyName, QStringLiteral("海鲜批发"));
    EXPECT_EQ(all[0].companyCode, QStringLiteral("HXPF"));
    // Fields not edited, such as the contact, survive the modify.
    EXPECT_EQ(all[0].contact, QStringLiteral("王五"));

    sup.remove(QStringLiteral("G01"));
    EXPECT_TRUE(sup.find({}).isEmpty());
}

// Two workstations saving one new number at the same moment: the store's unique index lets one
// through and the other gets the form's own refusal, round after round.
TEST_P(SuppliersTest, OneNumberFromTwoWorkstationsIsStoredOnce) {
    for (int round = 0; round < 6; ++round) {
        // Each round uses a fresh number, so earlier rounds cannot cause the refusal.
        const QString number = QStringLiteral("R%1").arg(round);
        // The barrier releases both threads together, so both adds race on the same number.
        std::barrier start(2);
        QString answers[2];
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                // Each thread opens its own connection to the store, as a separate workstation
                // would.
                Stores s = openAgain();
                rec::Supplier sup;
                sup.supplierNo = number;
                sup.companyName = QStringLiteral("公司%1").arg(i);
                start.arrive_and_wait();
                try {
                    // An accepted add gives a null message.
                    answers[i] = Suppliers(*s.main).add(sup).message();
                } catch (const DbError& e) {
                    answers[i] = QStringLiteral("error: ") + e.message();
                }
            });
        // The answers are read only after both threads have finished.
        for (auto& t : threads) t.join();
        QStringList got{answers[0], answers[1]};
        // Sorting makes the comparison independent of which thread won; the null answer sorts
        // first.
        got.sort();
        EXPECT_EQ(got, (QStringList{QString(), QStringLiteral("此供货商编号已经存在！")})) << "round " << round;
        // Exactly one row holds the number after the race.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ghs WHERE 供货商编号 = ?"), {number}).toInt(), 1);
    }
}

TEST_P(SuppliersTest, SearchByNumberThenNameThenCode) {
    Suppliers sup(db());
    // C30's name contains A10 and D40's name contains %, to test the search order and wildcard
    // cases.
    for (auto [n, name] : {std::pair{"A10", "东方粮油"}, {"B20", "鲜达蔬菜"}, {"C30", "A10酒水行"}, {"D40", "100%调味"}}) {
        rec::Supplier s = supplier(n, name);
        ASSERT_FALSE(sup.add(s).refused());
    }
    struct Case { const char* text; QStringList found; };
    const Case cases[] = {
        {"", {"A10", "B20", "C30", "D40"}},
        {"A10", {"A10"}},               // a number that also occurs in a name: numbers first
        {"酒水", {"C30"}},               // by name
        {"dsc", {"B20"}},               // by code, either case
        {"0%", {"D40"}},                // a wildcard typed is a character
        {"无此", {}},
    };
    // If % acted as a wildcard, "0%" would match A10, B20, C30 and D40 through their numbers; only
    // D40 is expected.
    for (const Case& c : cases) EXPECT_EQ(numbers(sup.find(QString::fromUtf8(c.text))), c.found) << c.text;
    QStringList names;
    // choices() lists number and name pairs in number order.
    for (const SupplierChoice& c : sup.choices()) names << c.supplierNo + u':' + c.companyName;
    EXPECT_EQ(names, (QStringList{"A10:东方粮油", "B20:鲜达蔬菜", "C30:A10酒水行", "D40:100%调味"}));
}

// ---- supply information ---------------------------------------------------------------------

class SupplyInfoTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Supplier S1 was renamed after its first purchase: its old lines carry the old name.
        header("cgjl", "采购单号", "采购日期", "S1", "CG202603010001", "老鲜达", "2026-03-01");
        header("cgjl", "采购单号", "采购日期", "S2", "CG202603020001", "东方粮油", "2026-03-02");
        header("cgjl", "采购单号", "采购日期", "S1", "CG202603050001", "鲜达蔬菜", "2026-03-05");
        // The April order lies outside the March range, but a one-day filter on April 1 does find
        // it.
        header("cgjl", "采购单号", "采购日期", "S1", "CG202604010001", "鲜达蔬菜", "2026-04-01");
        //         document            supplier   product name       qty   price    date
        line("cgxx", "采购", "CG202603010001", "老鲜达", "P2", "土豆", 10, 15000, "2026-03-01");
        line("cgxx", "采购", "CG202603010001", "老鲜达", "P1", "青椒", 4, 62500, "2026-03-01");
        line("cgxx", "采购", "CG202603020001", "东方粮油", "P3", "大米", 2, 1200000, "2026-03-02");
        // A fractional quantity: 6.5 × 1.60 = 10.40.
        line("cgxx", "采购", "CG202603050001", "鲜达蔬菜", "P2", "土豆", 6.5, 16000, "2026-03-05");
        line("cgxx", "采购", "CG202604010001", "鲜达蔬菜", "P2", "土豆", 100, 10000, "2026-04-01");   // after the range
        header("thd", "退货单号", "退货日期", "S1", "TH202603060001", "鲜达蔬菜", "2026-03-06");
        // Two return lines with the same document and product at different prices, so the detail
        // grid has two rows that the summary adds up.
        line("thxx", "退货", "TH202603060001", "鲜达蔬菜", "P2", "土豆", 1.5, 16000, "2026-03-06");
        line("thxx", "退货", "TH202603060001", "鲜达蔬菜", "P2", "土豆", 1, 15000, "2026-03-06");
    }
    // Fills a document header table; the number and date column names differ between purchases and
    // returns.
    void header(const char* table, const char* noCol, const char* dateCol, const char* supplierNo, const char* no,
                const char* supplierName, const char* date) {
        db().exec(QStringLiteral("INSERT INTO %1 (供货商编号, %2, 供货单位, %3) VALUES (?, ?, ?, ?)")
                      .arg(QString::fromUtf8(table), QString::fromUtf8(noCol), QString::fromUtf8(dateCol)),
                  {QString::fromUtf8(supplierNo), QString::fromUtf8(no), QString::fromUtf8(supplierName), QString::fromUtf8(date)});
    }
    // The word builds the line table's column names, as in 采购单号 or 退货数量; every line gets the
    // initials TD, and its amount is the price times the quantity.
    void line(const char* table, const char* word, const char* no, const char* supplierName, const char* product,
              const char* name, double qty, qint64 priceRaw, const char* date) {
        const QString w = QString::fromUtf8(word);
        // Raw prices carry four decimals: 15000 is 1.50.
        const Money price = Money::fromRaw(priceRaw);
        db().exec(QStringLiteral("INSERT INTO %1 (%2单号, 商品编号, 商品名称, 商品简拼, 商品单价, %2数量, 合计金额, %2日期, 供货单位) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(QString::fromUtf8(table), w),
                  {QString::fromUtf8(no), QString::fromUtf8(product), QString::fromUtf8(name), QStringLiteral("TD"),
                   price.toDb(), qty, price.times(qty).toDb(), QString::fromUtf8(date), QString::fromUtf8(supplierName)});
    }
    // The whole of March for the given kind, with no supplier and no product text.
    static SupplyFilter march(SupplyKind kind = SupplyKind::Purchases) {
        return {kind, QDate(2026, 3, 1), QDate(2026, 3, 31), {}, {}};
    }
    static QStringList summaryText(const QList<SupplySummaryLine>& lines) {
        QStringList out;
        for (const SupplySummaryLine& l : lines)
            out << QStringLiteral("%1 %2 %3 %4").arg(l.productNo, l.productName).arg(l.quantity).arg(l.amount.toString());
        return out;
    }
    static QStringList detailText(const QList<SupplyDetailLine>& lines) {
        QStringList out;
        for (const SupplyDetailLine& l : lines)
            out << QStringLiteral("%1 %2 %3 %4 %5").arg(l.documentNo, l.supplier, l.productName, l.unitPrice.toString()).arg(l.quantity) +
                       u' ' + l.amount.toString();
        return out;
    }
};

TEST_P(SupplyInfoTest, SummaryAndDetailEqualTheHandComputedFixture) {
    SupplyInfo info(db());
    // 土豆: 10 × 1.50 + 6.5 × 1.60 = 15.00 + 10.40; first seen before 青椒 and 大米.
    EXPECT_EQ(summaryText(info.summary(march())),
              (QStringList{"P2 土豆 16.5 25.40", "P1 青椒 4 25.00", "P3 大米 2 240.00"}));
    // The detail shows each line's own supplier name, so the old name 老鲜达 is kept.
    EXPECT_EQ(detailText(info.details(march(), QStringLiteral("P2"))),
              (QStringList{"CG202603010001 老鲜达 土豆 1.50 10 15.00", "CG202603050001 鲜达蔬菜 土豆 1.60 6.5 10.40"}));

    // Both ends of the range are inside it; a range of one day.
    SupplyFilter day = march();
    // Only the 2026-03-05 line falls on this day.
    day.from = day.to = QDate(2026, 3, 5);
    EXPECT_EQ(summaryText(info.summary(day)), (QStringList{"P2 土豆 6.5 10.40"}));
    day.from = day.to = QDate(2026, 4, 1);
    // April 1 is the last day of the range and is included: 100 × 1.00 = 100.00.
    EXPECT_EQ(summaryText(info.summary(day)), (QStringList{"P2 土豆 100 100.00"}));

    // By supplier number: S1's lines under its old and new name, none of S2's.
    SupplyFilter s1 = march();
    s1.supplierNo = QStringLiteral("S1");
    // Filtering by number finds S1's line stored under its old name.
    EXPECT_EQ(summaryText(info.summary(s1)), (QStringList{"P2 土豆 16.5 25.40", "P1 青椒 4 25.00"}));
    s1.supplierNo = QStringLiteral("S2");
    EXPECT_EQ(summaryText(info.summary(s1)), (QStringList{"P3 大米 2 240.00"}));
    // S2 has no P2 lines.
    EXPECT_TRUE(info.details(s1, QStringLiteral("P2")).isEmpty());

    // The product text: number, else name, else initials, exactly.
    for (const char* text : {"P1", "青椒"}) {
        SupplyFilter f = march();
        f.productText = QString::fromUtf8(text);
        EXPECT_EQ(summaryText(info.summary(f)), (QStringList{"P1 青椒 4 25.00"})) << text;
    }
    SupplyFilter code = march();
    code.productText = QStringLiteral("TD");
    // Every fixture line carries the initials TD, so all three products match.
    EXPECT_EQ(summaryText(info.summary(code)).size(), 3);
    code.productText = QStringLiteral("青");   // no partial matches
    EXPECT_TRUE(info.summary(code).isEmpty());

    // Returns tab.
    EXPECT_EQ(summaryText(info.summary(march(SupplyKind::Returns))), (QStringList{"P2 土豆 2.5 3.90"}));
    EXPECT_EQ(detailText(info.details(march(SupplyKind::Returns), QStringLiteral("P2"))),
              (QStringList{"TH202603060001 鲜达蔬菜 土豆 1.60 1.5 2.40", "TH202603060001 鲜达蔬菜 土豆 1.50 1 1.50"}));
}

// The grids as the screen shows them: the tab's wording, the total, one blank row for none.
TEST_P(SupplyInfoTest, GridsTotalsAndWording) {
    SupplySummaryModel summary;
    summary.setLines(SupplyKind::Purchases, SupplyInfo(db()).summary(march()));
    // The total is the sum of the amount column: 25.40 + 25.00 + 240.00 = 290.40.
    EXPECT_EQ(summary.total().toString(), QStringLiteral("290.40"));
    EXPECT_EQ(summary.index(0, 3).data().toString(), QStringLiteral("25.40"));
    // The column 2 header follows the kind passed to setLines.
    EXPECT_EQ(summary.headerData(2, Qt::Horizontal).toString(), QStringLiteral("采购数量"));
    summary.setLines(SupplyKind::Returns, SupplyInfo(db()).summary(march(SupplyKind::Returns)));
    EXPECT_EQ(summary.total().toString(), QStringLiteral("3.90"));
    EXPECT_EQ(summary.headerData(2, Qt::Horizontal).toString(), QStringLiteral("退货数量"));
    SupplyFilter none = march();
    // S9 matches no line, so the summary is empty.
    none.supplierNo = QStringLiteral("S9");
    summary.setLines(SupplyKind::Returns, SupplyInfo(db()).summary(none));
    // An empty result is shown as one blank row, and the total is 0.00.
    EXPECT_EQ(summary.rowCount(), 1);
    EXPECT_EQ(summary.index(0, 0).data().toString(), QString());
    EXPECT_EQ(summary.total().toString(), QStringLiteral("0.00"));

    SupplyDetailModel detail;
    detail.setLines(SupplyKind::Returns, SupplyInfo(db()).details(march(SupplyKind::Returns), QStringLiteral("P2")));
    QStringList headers;
    // The detail grid has seven columns, worded for returns.
    for (int c = 0; c < detail.columnCount(); ++c) headers << detail.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"退货单号", "供货商", "商品编号", "商品名称", "退货单价", "退货数量", "合计金额"}));
    // Row 1 is the second return line, priced at 1.50.
    EXPECT_EQ(detail.index(1, 4).data().toString(), QStringLiteral("1.50"));
}

} // namespace

// Both fixtures run on both engines.
KW_BOTH_ENGINES(SuppliersTest);
KW_BOTH_ENGINES(SupplyInfoTest);
