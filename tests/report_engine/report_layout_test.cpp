// Grid reports laid out on pages: rows per page, the bands, column geometry, totals and
// placeholders.
#include <gtest/gtest.h>
#include <QDateTime>
#include <functional>
#include "report_engine/page_layout.h"
#include "report_engine/report_layout.h"

using namespace kw;

namespace {

// A fixed print time, so the stamp and every date placeholder expand to known text.
const QDateTime kPrintedAt(QDate(2026, 3, 5), QTime(8, 7, 9));

// A portrait page whose rows leave room for exactly R − 1 = 20 data rows with the default
// bands and a page-total band: fixed bands take 3054 twips, 21 rows of 280 fill 5880.
PageLayout twentyRowPage() {
    PageLayout l;
    l.orientation = 1;
    // 8934 twips in all. The 3054 includes the page-total band: without it, the same height fits
    // 22 rows.
    l.height = 3054 + 21 * 280;
    return l;
}

// Each row is a dish name and the amount 1; the page spec defaults to 金额, with no grand total.
ReportJob jobOf(int rows, const QString& pageSpec = QStringLiteral("金额"), const QString& grandSpec = QString()) {
    ReportJob job;
    job.columns = {{QStringLiteral("品名"), 2000, CellAlignment::LeftCenter, CellAlignment::General},
                   {QStringLiteral("金额"), 1000, CellAlignment::CenterCenter, CellAlignment::General}};
    for (int i = 0; i < rows; ++i) job.rows << QStringList{QStringLiteral("菜%1").arg(i + 1), QStringLiteral("1")};
    job.title = QStringLiteral("营业日报表");
    job.pageTotalSpec = pageSpec;
    job.grandTotalSpec = grandSpec;
    job.printedAt = kPrintedAt;
    // The stamp is built from the same time, giving 制单日期：2026-03-05 08:07:09.
    job.stamp = ReportStamp(kPrintedAt);
    return job;
}

const ReportText* findText(const ReportPage& page, const QString& text) {
    for (const ReportText& t : page.texts)
        if (t.text == text) return &t;
    return nullptr;
}

std::vector<int> rowCounts(const ReportPagination& p) {
    std::vector<int> counts;
    // Rows per page, page by page, for comparing with the expected lists.
    for (int i = 0; i < p.pageCount(); ++i) counts.push_back(p.rowCount(i));
    return counts;
}

} // namespace

TEST(ReportPagination, RowsPerPageAndPages) {
    struct Case {
        const char* name;
        int orientation;
        int rows;
        bool pageTotals;
        bool grandTotal;
        int grandHeight;
        std::vector<int> expected;     // rows of each page
    };
    // With rowsPerPage 21, each page holds 20 rows and one row of slack. A 280 grand total fits
    // that slack on page 2; a 560 one does not and takes row 40 to page 3; one as tall as all 21
    // rows fills page 3 with no rows.
    const Case cases[] = {
        {"40 rows fill two pages", 1, 40, true, false, 280, {20, 20}},
        {"41 rows need a third", 1, 41, true, false, 280, {20, 20, 1}},
        {"landscape reads the length from Width", 2, 41, true, false, 280, {20, 20, 1}},
        {"without page totals one row more fits", 1, 41, false, false, 280, {21, 20}},
        {"no rows still print one page", 1, 0, true, true, 280, {0}},
        {"a grand total fits the slack of a full page", 1, 40, true, true, 280, {20, 20}},
        {"a taller grand total takes the last row along", 1, 40, true, true, 560, {20, 19, 1}},
        {"a grand total that shares a page with no row stands alone", 1, 40, true, true, 21 * 280, {20, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageLayout l = twentyRowPage();
        // Landscape swaps width and height, so the page length now comes from the width and the
        // counts stay the same.
        if (c.orientation == 2) { l.orientation = 2; std::swap(l.width, l.height); }
        l.allAmount.height = c.grandHeight;
        // The two booleans ask for page totals and a grand total; grandHeight is the grand-total
        // band's height.
        const Result<ReportPagination> p = PaginateReport(l, c.rows, c.pageTotals, c.grandTotal);
        ASSERT_FALSE(p.refused()) << p.message().toStdString();
        EXPECT_EQ(p->rowsPerPage, c.pageTotals ? 21 : 22);
        EXPECT_EQ(rowCounts(*p), c.expected);
        int next = 0;
        // Pages must follow one another with no gap or overlap, and together cover every row.
        for (int i = 0; i < p->pageCount(); ++i) { EXPECT_EQ(p->firstRow(i), next); next += p->rowCount(i); }
        EXPECT_EQ(next, c.rows);
    }
}

TEST(ReportPagination, PagesWithoutRoomForARowAreRefused) {
    const QString noRow = QStringLiteral("页面放不下一行数据，请在页面设置中减小页边距、栏目高度或行高！");
    struct Case { const char* name; std::function<void(PageLayout&)> change; bool grandTotal; QString message; };
    // 3054 + 559 leaves 559 twips, under two rows of 280, so R is 1. Margins of 9000 each exceed
    // the page on their own.
    const Case cases[] = {
        {"data-row height 0", [](PageLayout& l) { l.pageGrid.height = 0; }, false,
         QStringLiteral("数据行的行高必须大于0，请在页面设置中修改！")},
        {"room for one row only (R = 1)", [](PageLayout& l) { l.height = 3054 + 559; }, false, noRow},
        {"bands taller than the page", [](PageLayout& l) { l.pageHeadline.height = 20000; }, false, noRow},
        {"margins past the page", [](PageLayout& l) { l.top = l.bottom = 9000; }, false, noRow},
        {"a grand-total band taller than the room", [](PageLayout& l) { l.allAmount.height = 21 * 280 + 1; }, true,
         QStringLiteral("页面放不下总计行，请在页面设置中减小页边距、栏目高度或行高！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageLayout l = twentyRowPage();
        c.change(l);
        const Result<ReportPagination> p = PaginateReport(l, 40, true, c.grandTotal);
        ASSERT_TRUE(p.refused());
        EXPECT_EQ(p.message(), c.message);
        // LayOutReport must refuse with the same message as PaginateReport.
        const Result<ReportDocument> doc = LayOutReport(l, jobOf(40, QStringLiteral("金额"), c.grandTotal ? QStringLiteral("金额") : QString()));
        EXPECT_EQ(doc.message(), c.message);
    }
    // Two rows of room (R = 2) is the least that prints.
    PageLayout l = twentyRowPage();
    // 560 twips is exactly two rows: R = 2 gives one data row a page, so 3 rows take 3 pages.
    l.height = 3054 + 560;
    const Result<ReportPagination> p = PaginateReport(l, 3, true, false);
    ASSERT_FALSE(p.refused());
    EXPECT_EQ(rowCounts(*p), (std::vector<int>{1, 1, 1}));
}

TEST(ReportLayout, BandsStandWhereTheyBelongOnEveryPage) {
    PageLayout l = twentyRowPage();
    // &UserData expands to the job's stamp, and &page and &PageCount to the page number and the
    // page count.
    l.pageTop.text = QStringLiteral("&UserData");
    l.pageBottom.text = QStringLiteral("第&page页/共&PageCount页");
    // 41 rows: the grand total joins the third page's one row; 40 rows and a taller grand
    // total: the last row moves to a third page with it.
    for (auto [rows, grandHeight] : {std::pair{41, 280}, std::pair{40, 560}}) {
        SCOPED_TRACE(grandHeight);
        l.allAmount.height = grandHeight;
        ReportJob job = jobOf(rows, QStringLiteral("金额"), QStringLiteral("金额"));
        job.subtitle = QStringLiteral("第&Page页的副标题");
        const Result<ReportDocument> doc = LayOutReport(l, job);
        ASSERT_FALSE(doc.refused()) << doc.message().toStdString();
        const int pages = int(doc->pages.size());
        EXPECT_EQ(pages, 3);
        EXPECT_EQ(doc->pages[2].rowCount, 1);
        // The page-bottom band sits on the bottom margin: page height, minus the bottom margin,
        // minus the band's own height.
        const int bottomBandTop = l.height - l.bottom - l.pageBottom.height;
        for (int p = 0; p < pages; ++p) {
            SCOPED_TRACE(p);
            const ReportPage& page = doc->pages[p];
            const ReportText* top = findText(page, QStringLiteral("制单日期：2026-03-05 08:07:09"));
            ASSERT_NE(top, nullptr);
            // Margins are 567: the top band spans the 11907 width less both margins, 10773, and is
            // 170 high.
            EXPECT_EQ(top->rect, QRect(567, 567, 11907 - 2 * 567, 170));
            EXPECT_EQ(top->alignment, Qt::AlignRight | Qt::AlignVCenter);
            const ReportText* title = findText(page, QStringLiteral("营业日报表"));
            ASSERT_NE(title, nullptr);
            // Bands stack from the top margin: top band 170, title 850, subtitle 170, header row
            // 280, then the rows. The header therefore starts at 1757 and the first row at 2037.
            EXPECT_EQ(title->rect.y(), 567 + 170);
            EXPECT_EQ(title->font, ReportFont::Title);
            EXPECT_EQ(title->alignment, Qt::AlignHCenter | Qt::AlignVCenter);
            // &Page in the subtitle is expanded on each page, just as in the bottom band.
            const ReportText* subtitle = findText(page, QStringLiteral("第%1页的副标题").arg(p + 1));
            ASSERT_NE(subtitle, nullptr);
            EXPECT_EQ(subtitle->rect, QRect(567, 567 + 170 + 850, 11907 - 2 * 567, 170));
            const ReportText* header = findText(page, QStringLiteral("品名"));
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->clip.y(), 567 + 2 * 170 + 850);
            EXPECT_EQ(header->clip.height(), 280);
            const ReportText* firstRow = findText(page, QStringLiteral("菜%1").arg(page.firstRow + 1));
            if (page.rowCount > 0) {
                ASSERT_NE(firstRow, nullptr);
                EXPECT_EQ(firstRow->clip.y(), 567 + 2 * 170 + 850 + 280);
            }
            const ReportText* pageTotal = findText(page, QStringLiteral("本页合计"));
            ASSERT_NE(pageTotal, nullptr);
            // The page-total band follows right after the page's last row, wherever the rows end.
            EXPECT_EQ(pageTotal->clip.y(), 567 + 2 * 170 + 850 + 280 + page.rowCount * 280);
            const ReportText* grand = findText(page, QStringLiteral("总计"));
            // The grand total appears on the last page only, one row below the page total.
            EXPECT_EQ(grand != nullptr, p == pages - 1);
            if (grand) { EXPECT_EQ(grand->clip.y(), pageTotal->clip.y() + 280); }
            const ReportText* bottom = findText(page, QStringLiteral("第%1页/共%2页").arg(p + 1).arg(pages));
            ASSERT_NE(bottom, nullptr);
            EXPECT_EQ(bottom->rect.y(), bottomBandTop);
            EXPECT_EQ(bottom->alignment, Qt::AlignHCenter | Qt::AlignVCenter);
            // Nothing runs into the page-bottom band, the grand total included.
            for (const ReportBox& b : page.boxes) EXPECT_LE(b.rect.y() + b.rect.height(), bottomBandTop);
        }
    }
}

TEST(ReportLayout, ColumnsScaleOrCentreAndSkipWidthZero) {
    ReportJob job = jobOf(1);
    job.columns = {{QStringLiteral("品名"), 1000}, {QStringLiteral("数量"), 2000}, {QStringLiteral("成本"), 0},
                   {QStringLiteral("金额"), 1000}};
    job.rows = {{QStringLiteral("鱼"), QStringLiteral("2"), QStringLiteral("隐藏"), QStringLiteral("9.5")}};
    auto headerBoxes = [](const ReportDocument& d) {
        std::vector<std::pair<int, int>> spans;
        for (const ReportBox& b : d.pages[0].boxes)
            if (b.rect.y() == 567 + 2 * 170 + 850) spans.push_back({b.rect.x(), b.rect.x() + b.rect.width()});
        return spans;
    };

    // Widths 1000, 2000 and 1000 total 4000 once the width-0 column is dropped. Scaled by 10773 /
    // 4000, they become 2693, 5387 and 2693, ending exactly on the right margin at 11340.
    PageLayout l;
    l.orientation = 1;      // 11907 wide: 10773 between the margins, k = 10773 / 4000
    Result<ReportDocument> doc = LayOutReport(l, job);
    ASSERT_FALSE(doc.refused());
    EXPECT_EQ(headerBoxes(*doc), (std::vector<std::pair<int, int>>{{567, 3260}, {3260, 8647}, {8647, 11340}}));
    // A width-0 column is left out, header and cells alike.
    EXPECT_EQ(findText(doc->pages[0], QStringLiteral("成本")), nullptr);
    EXPECT_EQ(findText(doc->pages[0], QStringLiteral("隐藏")), nullptr);

    l.allAmount.autoColWidth = false;
    doc = LayOutReport(l, job);
    // Without auto width, the columns keep their own widths, starting at the left margin.
    EXPECT_EQ(headerBoxes(*doc), (std::vector<std::pair<int, int>>{{567, 1567}, {1567, 3567}, {3567, 4567}}));

    // Centred in the page as printed: landscape is 16840 wide, 15706 between the margins.
    l.allAmount.autoGridCenter = true;
    l.orientation = 2;
    doc = LayOutReport(l, job);
    // (15706 − 4000) / 2 = 5853, so the grid starts at 6420.
    const int x0 = 567 + (15706 - 4000) / 2;
    EXPECT_EQ(headerBoxes(*doc), (std::vector<std::pair<int, int>>{{x0, x0 + 1000}, {x0 + 1000, x0 + 3000}, {x0 + 3000, x0 + 4000}}));
    const ReportText* band = findText(doc->pages[0], QStringLiteral("本页合计"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->clip.x(), x0);
    EXPECT_EQ(band->clip.width(), 4000);
    // The totals text is inset 120 on each side of the band, which spans only the grid.
    EXPECT_EQ(band->rect, QRect(x0 + 120, band->clip.y(), 4000 - 240, 280));
}

TEST(ReportLayout, CellsAlignByTheirCode) {
    struct Case { const char* text; CellAlignment code; Qt::Alignment expected; };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // General alignment picks by content: numbers and amounts go right, valid dates and times are
    // centred, and an impossible date such as 2026-02-30 or any other text goes left. The other
    // codes set both directions directly.
    const Case cases[] = {
        {"123", CellAlignment::General, right},
        {"-2147483648", CellAlignment::General, right},
        {"2026-03-05", CellAlignment::General, centre},
        {"2026/3/5 12:30", CellAlignment::General, centre},
        {"2026年03月05日", CellAlignment::General, centre},
        {"12:30:00", CellAlignment::General, centre},
        {"2026-02-30", CellAlignment::General, left},
        {"￥12.50", CellAlignment::General, right},
        {"12.50", CellAlignment::General, right},
        {"宫保鸡丁", CellAlignment::General, left},
        {"宫保鸡丁", CellAlignment::RightBottom, Qt::AlignRight | Qt::AlignBottom},
        {"123", CellAlignment::LeftTop, Qt::AlignLeft | Qt::AlignTop},
        {"123", CellAlignment::CenterBottom, Qt::AlignHCenter | Qt::AlignBottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReportJob job = jobOf(0, QString());
        job.columns = {{QStringLiteral("列"), 1500, CellAlignment::General, c.code}};
        job.rows = {{QString::fromUtf8(c.text)}};
        const Result<ReportDocument> doc = LayOutReport(PageLayout(), job);
        ASSERT_FALSE(doc.refused());
        const ReportText* t = findText(doc->pages[0], QString::fromUtf8(c.text));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->alignment, c.expected);
        // The text keeps 60 twips from the cell's sides and is clipped to the cell.
        EXPECT_EQ(t->rect, t->clip.adjusted(60, 0, -60, 0));
        // PageLayout() prints landscape, 16840 − 2 × 567 = 15706 wide, and the single 1500 column
        // is stretched to all of it.
        EXPECT_EQ(t->clip.width(), 15706);
    }
}

TEST(ReportTotals, TotalsTextNamesEveryMatchingColumn) {
    ReportJob job = jobOf(0);
    job.columns = {{QStringLiteral("品名"), 1000}, {QStringLiteral("金额"), 1000}, {QStringLiteral("成本"), 0},
                   {QStringLiteral("数量"), 800}, {QStringLiteral("金额"), 1000}};
    // The two 金额 columns sum to 1,234.5 and 0.1 + 0.2 − 0.05 = 0.25, since empty, dash and missing
    // cells add nothing. 成本 is 10 + 0.0001 with abc adding nothing, and 数量 is 2 + 3 because 1.5kg
    // is not a number.
    job.rows = {
        {QStringLiteral("鱼"), QStringLiteral("1,234.5"), QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("0.1")},
        {QStringLiteral("虾"), QString(), QStringLiteral("abc"), QStringLiteral("3"), QStringLiteral("0.2")},
        {QStringLiteral("蟹"), QStringLiteral("—"), QStringLiteral("0.0001"), QStringLiteral("1.5kg"), QStringLiteral("-0.05")},
        {QStringLiteral("蛋")},     // a short row: the missing cells are empty
    };
    // An item naming no column adds nothing; a width-0 column is totalled all the same; two
    // columns of one header are both written; empty items are skipped.
    job.pageTotalSpec = QStringLiteral("金额^#,##0.00|无此列^0.00|成本||数量");
    job.grandTotalSpec = QStringLiteral("成本^0.0000");
    const Result<ReportDocument> doc = LayOutReport(PageLayout(), job);
    ASSERT_FALSE(doc.refused()) << doc.message().toStdString();
    ASSERT_EQ(doc->pages.size(), 1);
    const ReportPage& page = doc->pages[0];
    // Each total is written as header[value] plus a space; without a format, the value prints as
    // summed.
    EXPECT_EQ(page.pageTotalText, QStringLiteral("金额[1,234.50] 金额[0.25] 成本[10.0001] 数量[5] "));
    EXPECT_EQ(page.grandTotalText, QStringLiteral("成本[10.0001] "));
    const ReportText* totals = findText(page, page.pageTotalText);
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ(totals->alignment, Qt::AlignRight | Qt::AlignVCenter);

    // A spec that names nothing still prints its band, with no totals text.
    job.pageTotalSpec = QStringLiteral("无此列");
    const Result<ReportDocument> none = LayOutReport(PageLayout(), job);
    ASSERT_FALSE(none.refused());
    EXPECT_EQ(none->pages[0].pageTotalText, QString());
    EXPECT_NE(findText(none->pages[0], QStringLiteral("本页合计")), nullptr);
}

TEST(ReportTotals, PageSumsRestartAndTheGrandTotalIsExact) {
    // 0.1 is not a binary fraction: 41 of them summed as doubles are not 4.1.
    ReportJob job = jobOf(41, QStringLiteral("金额"), QStringLiteral("金额|品名"));
    // Amounts are summed exactly as decimals, so 40 × 0.1 + 0.0001 gives 4.0001; the page sums
    // restart on each page.
    for (QStringList& row : job.rows) row[1] = QStringLiteral("0.1");
    job.rows[40][1] = QStringLiteral("0.0001");
    const Result<ReportDocument> doc = LayOutReport(twentyRowPage(), job);
    ASSERT_FALSE(doc.refused());
    ASSERT_EQ(doc->pages.size(), 3);
    // With no format, the page sum 2.0 prints as 2.
    EXPECT_EQ(doc->pages[0].pageTotalText, QStringLiteral("金额[2] "));
    EXPECT_EQ(doc->pages[1].pageTotalText, QStringLiteral("金额[2] "));
    EXPECT_EQ(doc->pages[2].pageTotalText, QStringLiteral("金额[0.0001] "));
    // The grand total is filled on the last page only.
    EXPECT_EQ(doc->pages[0].grandTotalText, QString());
    // Names are not numbers: their column totals 0.
    EXPECT_EQ(doc->pages[2].grandTotalText, QStringLiteral("金额[4.0001] 品名[0] "));
}

TEST(ReportTotals, ASumBeyondTheAmountRangeIsRefused) {
    ReportJob job = jobOf(0, QString(), QStringLiteral("金额"));
    // 10000 rows of 99999999999 sum to about 1e15, beyond the amount range, so the layout is
    // refused.
    for (int i = 0; i < 10000; ++i) job.rows << QStringList{QStringLiteral("x"), QStringLiteral("99999999999")};
    const Result<ReportDocument> doc = LayOutReport(PageLayout(), job);
    ASSERT_TRUE(doc.refused());
    EXPECT_EQ(doc.message(), QStringLiteral("金额超出范围"));
}

TEST(ReportTotals, FormatTotal) {
    struct Case { const char* amount; const char* format; const char* expected; };
    // An empty format prints the amount as it is. Rounding goes half away from zero (0.125 → 0.13,
    // −0.125 → −0.13, 2.5 → 3), and a result that rounds to zero drops its sign. The minus goes
    // before literal text such as ￥. A ";" separates the positive, negative and zero sections, and
    // the negative section prints without its own minus. A % multiplies by 100, and quoted text is
    // copied.
    const Case cases[] = {
        {"1234.5", "", "1234.5"},
        {"100", "", "100"},
        {"-0.5", "", "-0.5"},
        {"0.1234", "", "0.1234"},
        {"0", "", "0"},
        {"1234.5", "0.00", "1234.50"},
        {"1234567.5", "#,##0.00", "1,234,567.50"},
        {"1234.5", "￥#,##0.00", "￥1,234.50"},
        {"-5", "￥0.00", "-￥5.00"},
        {"12345", "#,##0", "12,345"},
        {"0.125", "0.00", "0.13"},
        {"-0.125", "0.00", "-0.13"},
        {"2.5", "0", "3"},
        {"-0.004", "0.00", "0.00"},
        {"0.5", "0.##", "0.5"},
        {"3", "0.##", "3"},
        {"0.5", "#.##", ".5"},
        {"7", "000", "007"},
        {"1.5", "0.000000", "1.500000"},
        {"-3", "0.00;(0.00)", "(3.00)"},
        {"0", "0.00;(0.00);\"无\"", "无"},
        {"0.256", "0%", "26%"},
        {"8", "0\"元\"", "8元"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + c.format);
        bool ok = false;
        // Money::parse must succeed for every amount, so a failure here points at the parse and
        // not at the format.
        const Money m = Money::parse(QString::fromUtf8(c.amount), &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(FormatTotal(m, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected));
    }
}

TEST(ReportPlaceholders, ExpandInOrderAndIgnoreCase) {
    // The print time, the text for &UserData, page count 12 and page 7.
    PlaceholderValues v{kPrintedAt, QStringLiteral("制单日期：2026-03-04 10:00:00"), 12, 7};
    struct Case { const char* text; int page; const char* expected; };
    // Names match ignoring case, longest first, so &PageCountPage reads as &PageCount followed by
    // Page. A page of 0 uses the 7 held in the values. &yyyy, &mm and &dd give unpadded numbers
    // while &Date pads, and an & followed by no name stays as written.
    const Case cases[] = {
        {"第&page页/共&PageCount页", 3, "第3页/共12页"},
        {"&PAGECOUNT|&pagecount|&Page", 0, "12|12|7"},
        {"&PageCountPage &Pages", 2, "12Page 2s"},
        {"&yyyy-&mm-&dd", 1, "2026-3-5"},
        {"&YYYY/&MM/&DD", 1, "2026/3/5"},
        {"&Date", 1, "2026年03月05日"},
        {"&time", 1, "08:07:09"},
        {"&now", 1, "2026年03月05日 08:07:09"},
        {"&UserData", 1, "制单日期：2026-03-04 10:00:00"},
        {"鱼 & 虾", 1, "鱼 & 虾"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExpandPlaceholders(QString::fromUtf8(c.text), c.page, v), QString::fromUtf8(c.expected));
    }
    // ReportStamp puts 制单日期： before the time, written as yyyy-MM-dd HH:mm:ss.
    EXPECT_EQ(ReportStamp(kPrintedAt), QStringLiteral("制单日期：2026-03-05 08:07:09"));
}
