// A grid report printed for real: three pages to a PDF, read back with pdftotext, and one page
// painted on an image to see that a long text stays inside its cell.
#include <gtest/gtest.h>
#include "support/tool_support.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include "report_engine/page_layout.h"
#include "report_engine/report_layout.h"
#include "report_engine/report_painter_view.h"

using namespace kw;

namespace {

// Reads the folder from KW_SCREENSHOT_DIR and creates it along with any missing parents. The PDF
// and PNG written below stay on disk there, so a person can open them after the run.
QString outputDir() {
    const QString dir = qEnvironmentVariable("KW_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Sixty-one rows at 30 a page split into 30, 30 and 1, which gives three pages. Each full page
// totals 30 × 12.34 = 370.20, the last page totals 12.34, and the grand total is 61 × 12.34 =
// 752.74 with a quantity of 61.
TEST(ReportPrintGui, ThreePagesToPdf) {
    PageLayout layout;                        // landscape A4: 30 data rows a page
    layout.pageTop.text = QStringLiteral("&UserData");
    layout.pageBottom.text = QStringLiteral("第&page页/共&PageCount页");
    const QDateTime at(QDate(2026, 3, 5), QTime(21, 30, 0));
    ReportJob job;
    job.columns = {{QStringLiteral("序号"), 800}, {QStringLiteral("品名"), 3000}, {QStringLiteral("数量"), 1000},
                   {QStringLiteral("金额"), 1500, CellAlignment::CenterCenter, CellAlignment::RightCenter}};
    for (int i = 1; i <= 61; ++i)
        job.rows << QStringList{QString::number(i), QStringLiteral("菜品%1号").arg(i), QStringLiteral("1"), QStringLiteral("12.34")};
    job.title = QStringLiteral("营业日报表");
    job.subtitle = QStringLiteral("营业日期：2026-03-05");
    job.pageTotalSpec = QStringLiteral("金额^0.00");
    job.grandTotalSpec = QStringLiteral("金额^0.00|数量");
    job.printedAt = at;
    job.stamp = ReportStamp(at);
    const Result<ReportDocument> doc = LayOutReport(layout, job);
    ASSERT_FALSE(doc.refused()) << doc.message().toStdString();
    // The page count is checked on the laid-out document before anything is printed, so a failure
    // here points at the layout and not at the printer.
    ASSERT_EQ(doc->pages.size(), 3);

    const QString pdf = outputDir() + QStringLiteral("/report-three-pages.pdf");
    // Removing an old PDF first stops a file left by an earlier run from passing the pdfinfo
    // checks if printing writes nothing.
    QFile::remove(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    std::vector<std::pair<int, int>> progress;
    // The callback records one (done, all) pair per page, and the expected list asks for exactly
    // one call per page, in page order.
    ASSERT_TRUE(printReport(printer, *doc, 1, 0, -1, [&](int done, int all) { progress.push_back({done, all}); }));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

    const QString info = kwtest::runTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // pdfinfo reports sizes in points, while the layout works in twips, 20 to a point. That gives
    // 16840 / 20 = 842 across and 11907 / 20 = 595.35 down, each allowed 1 point of rounding.
    EXPECT_NEAR(size.captured(1).toDouble(), 16840 / 20.0, 1.0);   // landscape: the long side across
    EXPECT_NEAR(size.captured(2).toDouble(), 11907 / 20.0, 1.0);

    // The absent list catches rows that leak onto a neighbouring page, and a grand total (总计) that
    // shows up before the last page.
    struct Expect { QStringList present; QStringList absent; };
    const Expect pages[] = {
        {{QStringLiteral("营业日报表"), QStringLiteral("营业日期：2026-03-05"), QStringLiteral("制单日期：2026-03-05 21:30:00"),
          QStringLiteral("序号"), QStringLiteral("菜品1号"), QStringLiteral("菜品30号"), QStringLiteral("本页合计"),
          QStringLiteral("金额[370.20]"), QStringLiteral("第1页/共3页")},
         {QStringLiteral("菜品31号"), QStringLiteral("总计")}},
        {{QStringLiteral("营业日报表"), QStringLiteral("菜品31号"), QStringLiteral("菜品60号"), QStringLiteral("本页合计"),
          QStringLiteral("金额[370.20]"), QStringLiteral("第2页/共3页")},
         {QStringLiteral("菜品30号"), QStringLiteral("菜品61号"), QStringLiteral("总计")}},
        {{QStringLiteral("营业日报表"), QStringLiteral("菜品61号"), QStringLiteral("本页合计"), QStringLiteral("金额[12.34]"),
          QStringLiteral("总计"), QStringLiteral("金额[752.74] 数量[61]"), QStringLiteral("第3页/共3页")},
         {QStringLiteral("菜品60号")}},
    };
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const QString n = QString::number(p + 1);
        // Passing "-f n -l n" limits pdftotext to the one page, and "-" sends the text to standard
        // output. The extracted text and each expected string go through the same folding, so they
        // are compared in the same form.
        const QString text = kwtest::foldedPdfText(kwtest::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")}));
        for (const QString& s : pages[p].present) EXPECT_TRUE(text.contains(kwtest::foldedPdfText(s))) << s.toStdString() << "\n" << text.toStdString();
        for (const QString& s : pages[p].absent) EXPECT_FALSE(text.contains(kwtest::foldedPdfText(s))) << s.toStdString() << "\n" << text.toStdString();
    }
}

TEST(ReportPrintGui, ALongTextStaysInsideItsCell) {
    PageLayout layout;
    // With automatic widths off, the given 1000-twip widths stand, so the long name cannot widen
    // its own column.
    layout.allAmount.autoColWidth = false;    // columns of 1000 twips, about 0.7 inch
    ReportJob job;
    job.columns = {{QStringLiteral("品名"), 1000}, {QStringLiteral("备注"), 1000}};
    // The second cell is empty, so any dark pixel found inside it can only come from the first
    // cell's text.
    job.rows = {{QStringLiteral("特别长的菜品名称一直写到很远很远的地方"), QString()}};
    const Result<ReportDocument> doc = LayOutReport(layout, job);
    ASSERT_FALSE(doc.refused());

    constexpr double dpi = 150;
    // Twips become pixels as value × dpi / 1440, since there are 1440 twips to an inch.
    QImage image(int(doc->pageWidth * dpi / 1440), int(doc->pageLength * dpi / 1440), QImage::Format_RGB32);
    // 150 / 0.0254 ≈ 5906 dots per metre, so the image reports the same 150 dpi that the pixel
    // arithmetic here uses.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    {
        // The painter lives inside a block so that it finishes painting before the image is saved.
        QPainter painter(&image);
        paintReportPage(painter, *doc, 0);
    }
    image.save(outputDir() + QStringLiteral("/report-clipped-cell.png"));

    // The data row's two cells, 3 pixels inside their borders.
    const int rowTop = 567 + 2 * 170 + 850 + 280;
    auto darkPixels = [&](int leftTwips, int rightTwips) {
        // Worked example for the first cell: left 567 becomes 59, plus 3 gives 62; top 2037
        // becomes 212, plus 3 gives 215; width 1000 becomes 104, minus 6 gives 98; height 280
        // becomes 29, minus 6 gives 23. The 3-pixel inset keeps the cell's border lines out of the
        // count.
        const QRect r(int(leftTwips * dpi / 1440) + 3, int(rowTop * dpi / 1440) + 3,
                      int((rightTwips - leftTwips) * dpi / 1440) - 6, int(280 * dpi / 1440) - 6);
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(darkPixels(567, 1567), 20);     // the name's beginning is there
    // A count of zero means the text was clipped at its own cell's right edge instead of drawing
    // over the neighbouring cell.
    EXPECT_EQ(darkPixels(1567, 2567), 0);     // and none of it runs into the next cell
}
