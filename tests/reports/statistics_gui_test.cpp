// The report screens driven offscreen over today's bills: 营业统计's options and totals,
// 营业利润分析's lines of the selected bill, 商品销售查询's summary, product detail and the
// all-lines grid read only when shown; print previews, the empty-print message, an export
// read back, and a screenshot of each screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "reports/grid_report_gui.h"
#include "reports/print_preview_dialog.h"
#include "reports/sales_query_screen.h"
#include "reports/statistics.h"
#include "reports/statistics_model.h"
#include "reports/statistics_screen.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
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
    preview.start();
    print();
    return preview.finished() ? pages : -1;
}

// Runs `print` expecting the empty-report message.
template <class F> void expectEmptyRefusal(F&& print) {
    kwtest::ModalScript script;
    script.box(QMessageBox::Ok).start();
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
    auto* bills = d.findChild<QTableView*>(u("bills"));
    ASSERT_EQ(bills->model()->rowCount(), 3);
    EXPECT_EQ(label(d, "dueTotal"), u("472.00"));
    EXPECT_EQ(label(d, "voucherTotal"), u("10.00"));
    EXPECT_EQ(label(d, "receivedTotal"), u("142.00"));
    EXPECT_EQ(label(d, "creditTotal"), u("300.00"));
    EXPECT_EQ(label(d, "freeTotal"), u("20.00"));
    shoot(d, "statistics.png");
    EXPECT_EQ(previewPages([&] { d.print(); }), 1);

    d.findChild<QRadioButton*>(u("option2"))->click();   // 未结账单
    ASSERT_EQ(bills->model()->rowCount(), 1);
    EXPECT_EQ(bills->model()->index(0, 0).data().toString(), u("JZ2"));
    EXPECT_EQ(label(d, "dueTotal"), u("300.00"));
    EXPECT_EQ(label(d, "freeTotal"), u("0.00"));

    QTemporaryDir dir;
    const QString file = dir.filePath(u("statistics.xls"));
    setExportPathChooser([&](const QString&) { return file; });
    d.exportList();
    setExportPathChooser(nullptr);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QStringDecoder("GB18030").decode(f.readAll());
    EXPECT_TRUE(html.contains(u("<x:Name>营业统计</x:Name>")));
    EXPECT_TRUE(html.contains(u(">JZ2</td>")));
    EXPECT_TRUE(html.contains(u(">结账状态</td>")));

    d.findChild<QDateEdit*>(u("from"))->setDate(now().date().addDays(1));
    d.query();
    EXPECT_EQ(bills->model()->rowCount(), 0);
    EXPECT_EQ(label(d, "dueTotal"), u("0.00"));
    expectEmptyRefusal([&] { d.print(); });
}

TEST_P(ReportsGui, ProfitAnalysis) {
    ProfitAnalysisDialog d;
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
    EXPECT_EQ(previewPages([&] { d.print(); }), 1);
}

TEST_P(ReportsGui, SalesQuery) {
    SalesQueryDialog d;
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
    shoot(d, "sales_query.png");
    EXPECT_EQ(previewPages([&] { d.printProductDetail(); }), 1);

    d.findChild<QRadioButton*>(u("linesOption"))->click();
    EXPECT_EQ(d.findChild<QLabel*>(u("title"))->text(), u("销售明细"));
    ASSERT_EQ(d.lineModel()->rowCount(), 3);
    EXPECT_EQ(d.lineModel()->index(1, 2).data().toString(), u("宫保鸡丁(退)"));
    shoot(d, "sales_query_lines.png");
    EXPECT_EQ(previewPages([&] { d.print(); }), 1);

    d.findChild<QLineEdit*>(u("text"))->setText(u("米饭"));   // no such number: a name
    d.query();
    EXPECT_EQ(d.lineModel()->rowCount(), 1);
    d.findChild<QRadioButton*>(u("summaryOption"))->click();
    ASSERT_EQ(summary->model()->rowCount(), 1);
    EXPECT_EQ(summary->model()->index(0, 0).data().toString(), u("102"));

    d.findChild<QLineEdit*>(u("text"))->setText(u("无此商品"));
    d.query();
    EXPECT_EQ(detail->model()->rowCount(), 0);
    expectEmptyRefusal([&] { d.print(); });
}
