// The query screens driven offscreen: 账单查询's tabs (text box or choice list), a bill's lines,
// the totals; 宾客退单查询 and 在店宾客消费查询 filled from the store; screenshots of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "service/service_queries_dialog.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"

using namespace kw;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

// Shows the widget and runs pending events so it is laid out before the grab, then saves the
// screenshot and fails the case if any Chinese caption has no glyph in its font. missingGlyphs
// runs a second time only to build the failure message, because GoogleTest evaluates the streamed
// text only when the expectation fails.
void shoot(QWidget& w, const char* name) {
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(kwtest::screenshotPath(u(name))));
    EXPECT_TRUE(kwtest::missingGlyphs(&w).isEmpty()) << kwtest::missingGlyphs(&w).join(u(", ")).toStdString();
}
} // namespace

class QueriesGui : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Every caption is then drawn, and checked for glyphs, in this CJK font.
        QApplication::setFont(QFont(u("Noto Sans CJK SC"), 10));
        // Tab 4 of the bill query presets its choice list to this operator name.
        session().operatorName = u("admin");
        // The bills are dated today, and the dialog lists both of them as soon as it opens, as the
        // first assertions show.
        const QString today = now().date().toString(u("yyyy-MM-dd"));
        db().exec(u("INSERT INTO qyb (区域名称) VALUES ('大厅'), ('包间')"));
        // Received totals 99 + 300 = 399.00 and zeroing totals 1 + 0 = 1.00, the two labels
        // checked below.
        db().exec(u("INSERT INTO zdb (结账单号, 餐台编号, 结算日期, 结算时间, 结账方式, 结账状态, 所属区域, 操作员, 应收金额, 实收金额, 抹零金额) VALUES "
                    "('JZ1', 'A1', ?, '12:00:00', '现金', '已结账单', '大厅', '收银甲', ?, ?, ?), "
                    "('JZ2', 'V1', ?, '13:00:00', '刷卡', '已结账单', '包间', '收银乙', ?, ?, 0)"),
                  {today, Money::fromYuan(100).toDb(), Money::fromYuan(99).toDb(), Money::fromYuan(1).toDb(), today,
                   Money::fromYuan(300).toDb(), Money::fromYuan(300).toDb()});
        // JZ1 has a sale of 3 × 38 = 114 and a return of -1 worth -38 marked 退单. These are the two
        // lines shown for the bill, and the returns query finds only the second.
        db().exec(u("INSERT INTO zdxx (结账单号, 餐台编号, 商品编号, 商品名称, 销售单价, 消费数量, 打折比例, 消费金额, 商品状态, 销售日期, 退单备注) VALUES "
                    "('JZ1', 'A1', '101', '宫保鸡丁', ?, 3, 1, ?, '', ?, ''), ('JZ1', 'A1', '101', '宫保鸡丁', ?, -1, 1, ?, '退单', ?, '太辣')"),
                  {Money::fromYuan(38).toDb(), Money::fromYuan(114).toDb(), today, Money::fromYuan(38).toDb(), Money::fromYuan(-38).toDb(), today});
        // The only open line, at table A3: 2 × 2 = 4, the consumption screen's 4.00 total.
        db().exec(u("INSERT INTO xfb (餐台编号, 商品编号, 商品名称, 商品单价, 消费数量, 消费金额, 点菜ID) VALUES ('A3', '102', '米饭', ?, 2, ?, '1')"),
                  {Money::fromYuan(2).toDb(), Money::fromYuan(4).toDb()});
    }
};
// Runs every case once on SQLite and once on PostgreSQL.
KW_BOTH_ENGINES(QueriesGui);

TEST_P(QueriesGui, EachQueryScreen) {
    {
        BillQueryDialog d;
        d.show();
        auto* bills = d.findChild<QTableView*>(u("bills"));
        auto* lines = d.findChild<QTableView*>(u("lines"));
        ASSERT_EQ(bills->model()->rowCount(), 2);
        EXPECT_EQ(lines->model()->rowCount(), 2);
        EXPECT_EQ(d.findChild<QLabel*>(u("receivedTotal"))->text(), u("399.00"));
        EXPECT_EQ(d.findChild<QLabel*>(u("zeroingTotal"))->text(), u("1.00"));
        auto* choice = d.findChild<QComboBox*>(u("choice"));
        d.setTab(4);   // 按收银员查询: preset to the operator
        EXPECT_EQ(choice->currentText(), u("admin"));
        d.setTab(3);   // 按区域查询: "所有区域" lists every area
        EXPECT_EQ(choice->currentText(), u("所有区域"));
        kwtest::click(&d, "queryButton");
        EXPECT_EQ(bills->model()->rowCount(), 2);
        choice->setCurrentText(u("包间"));
        kwtest::click(&d, "queryButton");
        ASSERT_EQ(bills->model()->rowCount(), 1);
        EXPECT_EQ(bills->model()->index(0, 0).data().toString(), u("JZ2"));
        // JZ2 has no rows in zdxx, so after the area filter the lines table is empty.
        EXPECT_EQ(lines->model()->rowCount(), 0);
        shoot(d, "bill_query.png");
    }
    {
        ReturnsQueryDialog d;
        auto* lines = d.findChild<QTableView*>(u("lines"));
        ASSERT_EQ(lines->model()->rowCount(), 1);
        // The returned line's product name carries the "(退)" mark in column 3.
        EXPECT_EQ(lines->model()->index(0, 3).data().toString(), u("宫保鸡丁(退)"));
        shoot(d, "returns_query.png");
    }
    {
        GuestConsumptionDialog d;
        EXPECT_EQ(d.findChild<QTableView*>(u("lines"))->model()->rowCount(), 1);
        EXPECT_EQ(d.findChild<QLabel*>(u("amountTotal"))->text(), u("4.00"));
        shoot(d, "guest_consumption.png");
    }
}
