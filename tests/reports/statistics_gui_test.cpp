// The report screens driven offscreen over today's bills: 营业统计's options, totals and chart,
// a cancelled query keeping what was shown, 营业利润分析's lines of the selected bill,
// 商品销售查询's summary, product detail, the all-lines grid read only when shown and its top-10
// chart; print previews, each screen's report printed to a PDF (grid pages and the chart page),
// the empty-print message, an export read back, and a screenshot of each screen. With
// KW_HISTORY_YEARS set, the screens and charts also on years of a busy house's bills.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "demo/demo_data.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "report_engine/page_layout.h"
#include "report_engine/print_preview_dialog.h"
#include "report_engine/report_painter_view.h"
#include "reports/sales_query_screen.h"
#include "reports/statistics.h"
#include "reports/statistics_chart_widget.h"
#include "report_engine/paged_query_model.h"
#include "report_engine/background_query.h"
#include "reports/statistics_screen.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "support/tool_support.h"
#include "ui/text_table_model.h"

using namespace kw;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

void shoot(QWidget& w, const char* name) {
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(kwtest::screenshotPath(u(name))));
    EXPECT_TRUE(kwtest::missingGlyphs(&w).isEmpty()) << kwtest::missingGlyphs(&w).join(u(", ")).toStdString();
}

QString label(QWidget& w, const char* name) { return w.findChild<QLabel*>(u(name))->text(); }

// Runs `print` and returns the pages of the preview it opens (-1 when none opened).
template <class F> int previewPages(F&& print) {
    int pages = -1;
    kwtest::ModalScript preview;
    preview.on<PrintPreviewDialog>([&](PrintPreviewDialog* p) {
        pages = p->pageCount();
        QTimer::singleShot(0, p->findChild<QToolButton*>(u("Exit")), &QToolButton::click);
    });
    print();
    return preview.finished() ? pages : -1;
}

// The report printed to a PDF in the screenshot folder through the engine (default layout):
// the folded text of each page and the number of images on each.
struct PrintedPdf {
    QStringList pages;
    QList<int> images;
};
PrintedPdf printToPdf(const GridReport& report, const char* name) {
    PrintedPdf out;
    const Result<ReportDocument> doc = LayOutReport(PageLayout{}, report.job());
    if (doc.refused()) {
        ADD_FAILURE() << doc.message().toStdString();
        return out;
    }
    const QString pdf = kwtest::screenshotPath(u(name));
    QFile::remove(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    if (!printReport(printer, *doc)) {
        ADD_FAILURE() << "not printed";
        return out;
    }
    for (int p = 1; p <= doc->pages.size(); ++p) {
        const QString n = QString::number(p);
        out.pages << kwtest::foldedPdfText(kwtest::runTool(u("pdftotext"), {u("-f"), n, u("-l"), n, pdf, u("-")}));
        // "page num type …" lines after two header lines.
        const QStringList list = kwtest::runTool(u("pdfimages"), {u("-list"), u("-f"), n, u("-l"), n, pdf}).split(u'\n', Qt::SkipEmptyParts);
        out.images << int(std::max<qsizetype>(0, list.size() - 2));
    }
    return out;
}
QString folded(const char* s) { return kwtest::foldedPdfText(u(s)); }

// Runs `print` expecting the empty-report message.
template <class F> void expectEmptyRefusal(F&& print) {
    kwtest::ModalScript script;
    script.box(QMessageBox::Ok);
    print();
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, u("数据为空打印失败！"));
    EXPECT_EQ(script.boxes()[0].title, u("提示信息"));
}
} // namespace

class ReportsGui : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QApplication::setFont(QFont(u("Noto Sans CJK SC"), 10));
        session().operatorName = u("admin");
        const QString today = now().date().toString(u("yyyy-MM-dd"));
        auto m = [](int y) { return Money::fromYuan(y).toDb(); };
        db().exec(u("INSERT INTO zdb (结账单号, 餐台编号, 消费日期, 消费时间, 结算日期, 结算时间, 结账方式, 结账状态, 应收金额, 代金券, 抹零金额, "
                    "实收金额, 成本金额, 毛盈利, 净盈利, 服务员工, 操作员) VALUES "
                    "('JZ1', 'A1', ?, '11:00:00', ?, '12:00:00', '现金', '已结账单', ?, ?, 0, ?, ?, ?, ?, '小李', 'admin'), "
                    "('JZ2', 'V1', ?, '11:30:00', ?, '13:00:00', '挂账', '未结账单', ?, 0, 0, 0, ?, ?, ?, '小王', 'admin'), "
                    "('JZ3', 'A2', ?, '12:00:00', ?, '13:30:00', '免费', '免费账单', ?, 0, 0, 0, 0, 0, 0, '小李', 'admin')"),
                  {today, today, m(152), m(10), m(142), m(60), m(92), m(80), today, today, m(300), m(100), m(200), m(180), today, today,
                   m(20)});
        db().exec(u("INSERT INTO zdxx (结账单号, 餐台编号, 商品编号, 商品名称, 销售单价, 成本单价, 消费数量, 打折比例, 消费金额, 成本金额, 毛盈利, 净盈利, "
                    "商品状态, 销售日期, 仓库名称) VALUES "
                    "('JZ1', 'A1', '101', '宫保鸡丁', ?, ?, 3, 1, ?, ?, ?, ?, '', ?, '总仓'), "
                    "('JZ1', 'A1', '101', '宫保鸡丁', ?, ?, -1, 1, ?, ?, ?, ?, '退单', ?, '总仓'), "
                    "('JZ1', 'A1', '102', '米饭', ?, 0, 0.5, 1, ?, 0, ?, ?, '', ?, '总仓')"),
                  {m(38), m(15), m(114), m(45), m(69), m(60), today, m(38), m(15), m(-38), m(-15), m(-23), m(-20), today, m(2), m(1), m(1),
                   m(1), today});
    }
};
KW_BOTH_ENGINES(ReportsGui);

TEST_P(ReportsGui, Statistics) {
    StatisticsDialog d;
    d.show();
    d.waitForQuery();
    auto* bills = d.findChild<QTableView*>(u("bills"));
    ASSERT_EQ(bills->model()->rowCount(), 3);
    EXPECT_EQ(label(d, "dueTotal"), u("472.00"));
    EXPECT_EQ(label(d, "voucherTotal"), u("10.00"));
    EXPECT_EQ(label(d, "receivedTotal"), u("142.00"));
    EXPECT_EQ(label(d, "creditTotal"), u("300.00"));
    EXPECT_EQ(label(d, "freeTotal"), u("20.00"));
    // Today's takings by payment kind, each with its total, and the range's total.
    EXPECT_EQ(d.chartPanel()->barSetNames(), (QStringList{u("现金 152.00"), u("挂账 300.00"), u("免费 20.00")}));
    EXPECT_TRUE(d.chartPanel()->title().endsWith(u("合计：472.00")));
    shoot(d, "statistics.png");
    EXPECT_EQ(previewPages([&] { kwtest::click(&d, "printButton"); d.waitForQuery(); }), 2);   // the bills, then the chart
    // The bills are read for the print on a worker behind its 取消: given up, nothing opens.
    EXPECT_EQ(previewPages([&] {
                  kwtest::click(&d, "printButton");
                  EXPECT_TRUE(d.printWorker()->running());
                  d.printWorker()->cancel();
                  d.waitForQuery();
                  QCoreApplication::processEvents();   // what the worker would hand back arrives by the event loop
              }),
              -1);

    // Printed: the grid page with its title and totals, then the chart page under the same title.
    const PrintedPdf pdf = printToPdf(d.report(), "statistics.pdf");
    ASSERT_EQ(pdf.pages.size(), 2);
    for (const char* text : {"营业统计(全部账单)", "起始结账日期：", "免费账单", "总计", "应收金额[472.00]", "实收金额[142.00]"})
        EXPECT_TRUE(pdf.pages[0].contains(folded(text))) << text << "\n" << pdf.pages[0].toStdString();
    EXPECT_TRUE(pdf.pages[1].contains(folded("营业统计(全部账单)"))) << pdf.pages[1].toStdString();
    EXPECT_EQ(pdf.images, (QList<int>{0, 1}));

    // Three years: a bar a month.
    d.findChild<QDateEdit*>(u("from"))->setDate(now().date().addYears(-3));
    kwtest::click(&d, "queryButton");
    d.waitForQuery();
    EXPECT_EQ(d.chartPanel()->categories().size(), 37);
    EXPECT_EQ(d.chartPanel()->barSetNames(), (QStringList{u("现金 152.00"), u("挂账 300.00"), u("免费 20.00")}));
    shoot(d, "statistics_years.png");
    d.findChild<QDateEdit*>(u("from"))->setDate(now().date());

    d.findChild<QRadioButton*>(u("option2"))->click();   // 未结账单
    d.waitForQuery();
    ASSERT_EQ(bills->model()->rowCount(), 1);
    EXPECT_EQ(bills->model()->index(0, 0).data().toString(), u("JZ2"));
    EXPECT_EQ(label(d, "dueTotal"), u("300.00"));
    EXPECT_EQ(label(d, "freeTotal"), u("0.00"));
    EXPECT_EQ(d.chartPanel()->barSetNames(), QStringList{u("挂账 300.00")});
    EXPECT_EQ(d.report().title, u("营业统计(未结账单)"));

    // A query given up leaves the rows, totals and chart shown, the option of those rows
    // chosen again, and what prints with them.
    d.findChild<QDateEdit*>(u("from"))->setDate(now().date().addDays(1));
    d.findChild<QRadioButton*>(u("option0"))->click();
    EXPECT_TRUE(d.busy());
    d.findChild<QPushButton*>(u("cancelQuery"))->click();
    EXPECT_FALSE(d.busy());
    QApplication::processEvents();
    EXPECT_TRUE(d.findChild<QRadioButton*>(u("option2"))->isChecked());
    EXPECT_FALSE(d.findChild<QRadioButton*>(u("option0"))->isChecked());
    EXPECT_EQ(bills->model()->rowCount(), 1);
    EXPECT_EQ(label(d, "dueTotal"), u("300.00"));
    EXPECT_EQ(d.chartPanel()->barSetNames(), QStringList{u("挂账 300.00")});
    EXPECT_EQ(d.report().title, u("营业统计(未结账单)"));
    d.findChild<QDateEdit*>(u("from"))->setDate(now().date());
    d.findChild<QRadioButton*>(u("option2"))->click();
    d.waitForQuery();

    QTemporaryDir dir;
    const QString file = dir.filePath(u("statistics.xls"));
    setExportPathChooser([&](const QString&) { return file; });
    kwtest::click(&d, "exportButton");
    setExportPathChooser(nullptr);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QStringDecoder("GB18030").decode(f.readAll());
    EXPECT_TRUE(html.contains(u("<x:Name>营业统计</x:Name>")));
    EXPECT_TRUE(html.contains(u(">JZ2</td>")));
    EXPECT_TRUE(html.contains(u(">结账状态</td>")));

    d.findChild<QDateEdit*>(u("from"))->setDate(now().date().addDays(1));
    kwtest::click(&d, "queryButton");
    d.waitForQuery();
    EXPECT_EQ(bills->model()->rowCount(), 0);
    EXPECT_EQ(label(d, "dueTotal"), u("0.00"));
    EXPECT_TRUE(d.chartPanel()->barSetNames().isEmpty());
    expectEmptyRefusal([&] { kwtest::click(&d, "printButton"); });
}

TEST_P(ReportsGui, ProfitAnalysis) {
    ProfitAnalysisDialog d;
    d.show();
    d.waitForQuery();
    auto* bills = d.findChild<QTableView*>(u("bills"));
    auto* lines = d.findChild<QTableView*>(u("lines"));
    ASSERT_EQ(bills->model()->rowCount(), 1);   // neither the unpaid credit bill nor the free one
    EXPECT_EQ(label(d, "costTotal"), u("60.00"));
    EXPECT_EQ(label(d, "grossTotal"), u("92.00"));
    EXPECT_EQ(label(d, "netTotal"), u("80.00"));
    ASSERT_EQ(lines->model()->rowCount(), 3);   // the first bill is selected
    EXPECT_EQ(lines->model()->index(1, 1).data().toString(), u("宫保鸡丁(退)"));
    EXPECT_EQ(lines->model()->index(2, 4).data().toString(), u("0.5"));
    shoot(d, "profit_analysis.png");
    EXPECT_EQ(previewPages([&] { kwtest::click(&d, "printButton"); }), 1);
}

TEST_P(ReportsGui, SalesQuery) {
    SalesQueryDialog d;
    d.waitForQuery();
    auto* summary = d.findChild<QTableView*>(u("summary"));
    auto* detail = d.findChild<QTableView*>(u("productDetail"));
    ASSERT_EQ(summary->model()->rowCount(), 2);
    EXPECT_EQ(summary->model()->index(0, 2).data().toString(), u("2"));       // 3 sold, 1 returned
    EXPECT_EQ(summary->model()->index(0, 3).data().toString(), u("76.00"));
    EXPECT_EQ(detail->model()->rowCount(), 2);                                // the lines of 101
    EXPECT_EQ(d.lineModel()->rowCount(), 0);                                  // not read until shown
    summary->selectRow(1);
    ASSERT_EQ(detail->model()->rowCount(), 1);
    EXPECT_EQ(detail->model()->index(0, 1).data().toString(), u("米饭"));
    EXPECT_EQ(d.chartPanel()->barSetNames(), QStringList{u("合计金额")});
    EXPECT_EQ(d.chartPanel()->categories(), (QStringList{u("米饭"), u("宫保鸡丁")}));   // drawn upwards: the largest on top
    shoot(d, "sales_query.png");
    EXPECT_EQ(previewPages([&] { d.printProductDetail(); }), 1);   // no chart with one product's lines
    EXPECT_EQ(previewPages([&] { d.print(); }), 2);

    PrintedPdf pdf = printToPdf(d.report(), "sales_summary.pdf");
    ASSERT_EQ(pdf.pages.size(), 2);
    for (const char* text : {"销售汇总", "销售日期：从", "宫保鸡丁", "总计", "合计金额[77.00]"})
        EXPECT_TRUE(pdf.pages[0].contains(folded(text))) << text << "\n" << pdf.pages[0].toStdString();
    EXPECT_EQ(pdf.images, (QList<int>{0, 1}));

    d.findChild<QRadioButton*>(u("linesOption"))->click();
    EXPECT_EQ(d.findChild<QLabel*>(u("title"))->text(), u("销售明细"));
    ASSERT_EQ(d.lineModel()->rowCount(), 3);
    EXPECT_EQ(d.lineModel()->index(1, 2).data().toString(), u("宫保鸡丁(退)"));
    shoot(d, "sales_query_lines.png");
    EXPECT_EQ(previewPages([&] { d.print(); }), 2);
    pdf = printToPdf(d.report(), "sales_lines.pdf");
    ASSERT_EQ(pdf.pages.size(), 2);
    for (const char* text : {"销售明细", "总仓", "宫保鸡丁(退)", "总计", "销售金额[77.00]"})
        EXPECT_TRUE(pdf.pages[0].contains(folded(text))) << text << "\n" << pdf.pages[0].toStdString();

    d.findChild<QLineEdit*>(u("text"))->setText(u("米饭"));   // no such number: a name
    d.query();
    d.waitForQuery();
    EXPECT_EQ(d.lineModel()->rowCount(), 1);
    d.findChild<QRadioButton*>(u("summaryOption"))->click();
    ASSERT_EQ(summary->model()->rowCount(), 1);
    EXPECT_EQ(summary->model()->index(0, 0).data().toString(), u("102"));

    d.findChild<QLineEdit*>(u("text"))->setText(u("无此商品"));
    d.query();
    d.waitForQuery();
    EXPECT_EQ(detail->model()->rowCount(), 0);
    EXPECT_TRUE(d.chartPanel()->barSetNames().isEmpty());
    expectEmptyRefusal([&] { d.print(); });
}

// Years of a busy house (KW_HISTORY_YEARS, e.g. 3; skipped when unset: filling takes minutes):
// the charts over a month, a quarter and the whole history, by option, each looked at as a
// screenshot; their totals are the screen's.
class ReportsOnHistory : public kwtest::StoreTest {
protected:
    void SetUp() override {
        years = qEnvironmentVariableIntValue("KW_HISTORY_YEARS");
        if (years <= 0) GTEST_SKIP() << "KW_HISTORY_YEARS is not set";
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        session().operatorName = u("admin");
        FillDemoRestaurant(db(), HistoryScale(years));
    }
    int years = 0;
};
KW_BOTH_ENGINES(ReportsOnHistory);

TEST_P(ReportsOnHistory, ChartsFollowTheRangeAndOptions) {
    const QDate today = now().date();
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
    struct Case { const char* shot; QDate from, to; int option; int buckets; };
    const Case cases[] = {
        {"history_statistics_month.png", monthStart, monthStart.addMonths(1).addDays(-1), 0, monthStart.daysInMonth()},
        // Weeks from the Monday of the first day.
        {"history_statistics_quarter_settled.png", today.addDays(-90), today, 1,
         int(today.addDays(-90 + 1 - today.addDays(-90).dayOfWeek()).daysTo(today) / 7) + 1},
        {"history_statistics_years.png", today.addYears(-years), today, 0, years * 12 + 1},
        {"history_statistics_years_unsettled.png", today.addYears(-years), today, 2, years * 12 + 1},
    };
    const QString engine = GetParam() == kwtest::EngineParam::SQLite ? u("sqlite_") : u("pg_");
    StatisticsDialog d;
    d.waitForQuery();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        d.findChild<QDateEdit*>(u("from"))->setDate(c.from);
        d.findChild<QDateEdit*>(u("to"))->setDate(c.to);
        d.findChild<QRadioButton*>(QStringLiteral("option%1").arg(c.option))->click();
        d.waitForQuery();
        const QString due = label(d, "dueTotal");
        EXPECT_TRUE(d.chartPanel()->title().endsWith(u("合计：") + due)) << due.toStdString();
        EXPECT_NE(due, u("0.00"));
        EXPECT_EQ(d.chartPanel()->categories().size(), c.buckets);
        shoot(d, (engine + u(c.shot)).toUtf8().constData());
    }
    QFile printed(kwtest::screenshotPath(engine + u("history_statistics_chart_print.png")));
    ASSERT_TRUE(printed.open(QIODevice::WriteOnly));
    printed.write(d.chartPanel()->printImage());
    printed.close();

    SalesQueryDialog s;
    s.waitForQuery();
    s.findChild<QDateEdit*>(u("from"))->setDate(today.addYears(-1));
    s.query();
    s.waitForQuery();
    EXPECT_EQ(s.chartPanel()->barSetNames(), QStringList{u("合计金额")});
    EXPECT_EQ(s.chartPanel()->categories().size(), 10);
    shoot(s, (engine + u("history_sales_year.png")).toUtf8().constData());
    QFile top(kwtest::screenshotPath(engine + u("history_sales_chart_print.png")));
    ASSERT_TRUE(top.open(QIODevice::WriteOnly));
    top.write(s.chartPanel()->printImage());
}
