// "挂账查询" driven offscreen: the list with its total, a bill's lines, the guest search, the
// export of the list and the refusal to settle with nothing listed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>

#include "data/clock.h"
#include "data/database.h"
#include "report_engine/grid_report_gui.h"
#include "service/credit_bills_dialog.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"

using namespace kw;

namespace {
// Every literal in these tests holds Chinese text, so each one is decoded from UTF-8 explicitly
// before it meets a QString.
QString u(const char* s) { return QString::fromUtf8(s); }
} // namespace

// Fixture store: two unsettled credit bills dated today, JZ1 (member 0012, due 100) and JZ2 (no
// member, due 45). JZ1 has two lines: a dish of 2 at 38 costing 76, and a gifted cola priced 6
// with amount 0.
class CreditBillsGui : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // With the base setup skipped or failed there is no store to insert into, so the rows are
        // not written.
        if (IsSkipped() || HasFatalFailure()) return;
        // A CJK font makes the screenshot and the missing-glyph check below render the Chinese
        // labels.
        QApplication::setFont(QFont(u("Noto Sans CJK SC"), 10));
        // Both bills carry the clock's current date, and the test expects the dialog to list them
        // as soon as it is shown.
        const QString today = now().date().toString(u("yyyy-MM-dd"));
        db().exec(u("INSERT INTO zdb (结账单号, 餐台编号, 会员编号, 宾客姓名, 结算日期, 结账方式, 结账状态, 应收金额, 服务员工, 操作员) VALUES "
                    "('JZ1', 'A1', '0012', '王先生', ?, '挂账', '未结账单', ?, '小李', '收银甲'), "
                    "('JZ2', 'A2', '', '张三', ?, '挂账', '未结账单', ?, '小王', '收银甲')"),
                  {today, Money::fromYuan(100).toDb(), today, Money::fromYuan(45).toDb()});
        // The cola line's status 赠单 is what the lines grid is expected to show as 可乐(赠).
        db().exec(u("INSERT INTO zdxx (结账单号, 餐台编号, 商品编号, 商品名称, 销售单价, 消费数量, 打折比例, 消费金额, 优惠金额, 商品状态, 销售日期) VALUES "
                    "('JZ1', 'A1', '101', '宫保鸡丁', ?, 2, 1, ?, 0, '', ?), ('JZ1', 'A1', '301', '可乐', ?, 1, 1, 0, 0, '赠单', ?)"),
                  {Money::fromYuan(38).toDb(), Money::fromYuan(76).toDb(), today, Money::fromYuan(6).toDb(), today});
    }
};
// Each TEST_P of this fixture runs once for each engine parameter.
KW_BOTH_ENGINES(CreditBillsGui);

TEST_P(CreditBillsGui, ListLinesSearchAndExport) {
    CreditBillsDialog d;
    d.show();
    auto* bills = d.findChild<QTableView*>(u("bills"));
    auto* lines = d.findChild<QTableView*>(u("lines"));
    ASSERT_EQ(bills->model()->rowCount(), 2);
    // The total is the sum of the listed bills' due amounts: 100 + 45 = 145.00.
    EXPECT_EQ(d.findChild<QLabel*>(u("dueTotal"))->text(), u("145.00"));
    ASSERT_EQ(lines->model()->rowCount(), 2);   // the first bill is selected
    EXPECT_EQ(lines->model()->index(1, 1).data().toString(), u("可乐(赠)"));
    EXPECT_TRUE(d.grab().save(kwtest::screenshotPath(u("credit_bills.png"))));
    EXPECT_TRUE(kwtest::missingGlyphs(&d).isEmpty()) << kwtest::missingGlyphs(&d).join(u(", ")).toStdString();

    QTemporaryDir dir;
    const QString file = dir.filePath(u("credit.xls"));
    // The chooser returns the temporary file instead of asking, and is reset afterwards so later
    // code gets the normal chooser back.
    setExportPathChooser([&](const QString&) { return file; });
    kwtest::click(&d, "exportButton");
    setExportPathChooser(nullptr);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The export file is decoded as GB18030 before its HTML is searched.
    const QString html = QStringDecoder("GB18030").decode(f.readAll());
    EXPECT_TRUE(html.contains(u("<x:Name>挂账账单</x:Name>")));
    EXPECT_TRUE(html.contains(u(">0012</td>")));
    EXPECT_FALSE(html.contains(u("<td x:num>0012</td>")));   // a member number stays text

    // A guest-name search keeps only JZ2. JZ2 has no lines, so the lines grid empties.
    d.findChild<QLineEdit*>(u("search"))->setText(u("张三"));
    kwtest::click(&d, "queryButton");
    ASSERT_EQ(bills->model()->rowCount(), 1);
    EXPECT_EQ(lines->model()->rowCount(), 0);

    // With nothing matching, the total drops to 0.00, and settling is expected to refuse with a
    // message box.
    d.findChild<QLineEdit*>(u("search"))->setText(u("nobody"));
    kwtest::click(&d, "queryButton");
    EXPECT_EQ(d.findChild<QLabel*>(u("dueTotal"))->text(), u("0.00"));
    // The script answers the next message box with Ok and records its text for the checks below.
    kwtest::ModalScript script;
    script.box(QMessageBox::Ok);
    kwtest::click(&d, "settleButton");
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, u("无挂账账单。"));
}
