// The kitchen dispatch board driven offscreen: red lines until served, the serve question,
// dishes ordered meanwhile showing up on refresh, the kitchen's columns at the front desk's
// screen size, and closing through the program's own exit.
// Under a real tray host (the kitchen_tray_host test) the tray icon and its menu work too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTest>

#include "data/database.h"
#include "service/kitchen_board_window.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "ui/tray_icon.h"

using namespace kw;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

QPushButton* button(QWidget* w, const char* text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == u(text)) return b;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}
} // namespace

class KitchenBoardGui : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QApplication::setFont(QFont(u("Noto Sans CJK SC"), 10));
        db().exec(u("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 宾客人数) VALUES ('A1', '大厅', '占用', 4), ('A2', '大厅', '占用', 2)"));
        db().exec(u("INSERT INTO xfb (餐台编号, 商品编号, 商品名称, 消费数量, 退单数量, 点菜ID, 是否计算, 商品状态, 上菜状态) VALUES "
                    "('A1', '101', '宫保鸡丁', 1, 0, '1', '否', '', ?), ('A1', '301', '青岛啤酒', 2, 0, '2', '是', '', ?), "
                    "('A2', '103', '水煮鱼', 1, 0, '1', '否', '', ?)"),
                  {false, false, false});
    }
    QString text(const char* sql) { return db().scalar(u(sql)).toString(); }
};
KW_BOTH_ENGINES(KitchenBoardGui);

TEST_P(KitchenBoardGui, ServeRefreshAndClose) {
    KitchenBoardWindow w;
    w.show();
    auto* tables = w.findChild<QTableView*>(u("tables"));
    auto* lines = w.findChild<QTableView*>(u("lines"));
    ASSERT_EQ(tables->model()->rowCount(), 2);
    EXPECT_EQ(w.waitingCount(), 2);
    EXPECT_EQ(w.findChild<QLabel*>(u("waitingCount"))->text(), u("未完成的新菜品: 总记录 2"));

    tables->selectRow(0);
    EXPECT_EQ(w.shownTable(), u("A1"));
    ASSERT_EQ(lines->model()->rowCount(), 1);   // the beer goes past the kitchen
    EXPECT_EQ(lines->model()->index(0, 3).data().toString(), u("宫保鸡丁"));
    EXPECT_EQ(lines->model()->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

    lines->selectRow(0);
    kwtest::ModalScript script;
    script.box(QMessageBox::Yes);
    button(&w, "上菜")->click();
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_TRUE(script.boxes()[0].text.startsWith(u("是否给餐台A1上菜？")));
    EXPECT_FALSE(lines->model()->index(0, 3).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(w.waitingCount(), 1);
    EXPECT_TRUE(db().query(u("SELECT 上菜状态 FROM xfb WHERE 餐台编号 = 'A1' AND 点菜ID = '1'")).first().flag(u"上菜状态"));

    // Ordered on another workstation: the table on screen shows it at the next refresh.
    db().exec(u("INSERT INTO xfb (餐台编号, 商品编号, 商品名称, 消费数量, 退单数量, 点菜ID, 是否计算, 商品状态, 上菜状态) VALUES "
                "('A1', '102', '米饭', 2, 0, '3', '否', '', ?)"), {false});
    button(&w, "立即刷新")->click();
    EXPECT_EQ(w.shownTable(), u("A1"));
    EXPECT_EQ(lines->model()->rowCount(), 2);
    EXPECT_EQ(w.waitingCount(), 2);
    EXPECT_TRUE(w.grab().save(kwtest::screenshotPath(u("kitchen_board.png"))));
    EXPECT_TRUE(kwtest::missingGlyphs(&w).isEmpty()) << kwtest::missingGlyphs(&w).join(u(", ")).toStdString();

    // "退出管理": No keeps it open; Yes hands the exit to the program.
    QSignalSpy quit(&w, &KitchenBoardWindow::quitRequested);
    kwtest::ModalScript no;
    no.box(QMessageBox::No);
    button(&w, "退出管理")->click();
    EXPECT_TRUE(w.isVisible());
    kwtest::ModalScript yes;
    yes.box(QMessageBox::Yes);
    button(&w, "退出管理")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(quit.count(), 1);
    EXPECT_FALSE(ui::HasTrayIcon());
}

// At 1366×768 the line grid shows number, name, price, quantity, ratio and return remark, and
// the name has room for a long dish name; the shares follow the window's width.
TEST_P(KitchenBoardGui, LineGridShowsTheKitchensColumnsWithRoomForTheName) {
    const QString longName = u("干锅香辣土豆片鸡翅煲");
    db().exec(u("UPDATE xfb SET 商品名称 = ? WHERE 餐台编号 = 'A1' AND 点菜ID = '1'"), {longName});
    KitchenBoardWindow w;
    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* tables = w.findChild<QTableView*>(u("tables"));
    auto* lines = w.findChild<QTableView*>(u("lines"));
    tables->selectRow(0);
    QApplication::processEvents();
    ASSERT_EQ(w.shownTable(), u("A1"));

    QList<int> shown;
    for (int c = 0; c < lines->model()->columnCount(); ++c)
        if (!lines->isColumnHidden(c)) shown << c;
    EXPECT_EQ(shown, (QList<int>{2, 3, 4, 6, 7, 16}));
    EXPECT_EQ(lines->model()->index(0, 3).data().toString(), longName);
    const auto nameFits = [&] {
        // The cell's text margins: a few pixels on each side.
        return lines->columnWidth(3) >= lines->fontMetrics().horizontalAdvance(longName) + 8;
    };
    EXPECT_TRUE(nameFits()) << lines->columnWidth(3);
    const auto shareOfName = [&] { return 100.0 * lines->columnWidth(3) / lines->viewport()->width(); };
    EXPECT_NEAR(shareOfName(), 30.0, 1.0);
    EXPECT_TRUE(w.grab().save(kwtest::screenshotPath(u("kitchen_board_1366x768.png"))));

    // Narrower and wider: the name keeps its share of the width.
    w.showNormal();
    w.resize(900, 600);
    QApplication::processEvents();
    EXPECT_NEAR(shareOfName(), 30.0, 1.0);
    w.resize(1300, 700);
    QApplication::processEvents();
    EXPECT_NEAR(shareOfName(), 30.0, 1.0);
    int used = 0;
    for (int c : shown) used += lines->columnWidth(c);
    EXPECT_EQ(used, lines->viewport()->width());
}

// Run by the kitchen_tray_host test on a virtual display with a tray host; skipped elsewhere.
TEST_P(KitchenBoardGui, TrayIconUnderATrayHost) {
    if (qEnvironmentVariable("KW_TRAY_HOST") != u"1") GTEST_SKIP() << "needs a tray host (kitchen_tray_host)";
    // The tray host may still be starting on a busy machine: wait until it owns the tray.
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 30000)) << "no tray host after 30 s";
    KitchenBoardWindow w;
    w.show();
    ASSERT_TRUE(ui::HasTrayIcon());
    EXPECT_TRUE(ui::TrayTip().contains(u(" v")));
    auto* tray = qobject_cast<QSystemTrayIcon*>(ui::trayEvents());
    ASSERT_NE(tray, nullptr);
    QMenu* menu = tray->contextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) entries << a->text();
    EXPECT_EQ(entries, (QStringList{u("最小显示"), u("还原显示"), u("关于"), u("关闭系统(&X)")}));
    menu->actions().at(0)->trigger();
    EXPECT_FALSE(w.isVisible());
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(w.isVisible());
}
