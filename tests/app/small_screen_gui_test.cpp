// The screens on the front desk's 1366×768 screen (the offscreen screen of the test main), with
// the demo restaurant and a day of its bills: each window's frame inside the screen, its button
// row shown, columns as wide as their header and rows where the width allows, the consumption
// grid in whole rows, the navigation entries, the "…" buttons and message-box titles whole.
// A screenshot of each, to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "app/board_widget.h"
#include "app/data_maintenance_dialog.h"
#include "app/main_window.h"
#include "app/nav_panel_widget.h"
#include "app/system_settings_dialog.h"
#include "backoffice/catalog_dialog.h"
#include "ui/cell_table_view.h"
#include "backoffice/member_dialog.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "demo/demo_data.h"
#include "reports/sales_query_screen.h"
#include "reports/statistics_screen.h"
#include "service/receipt.h"
#include "service/receipt_preview_dialog.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/screen_fit.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The window's frame, with the room a window manager's frame takes, inside the screen's
// available part.
void expectFitsScreen(QWidget* w) {
    const QRect available = w->screen()->availableGeometry();
    ASSERT_EQ(w->screen()->geometry().size(), QSize(1366, 768));
    // A maximised window's frame is the window manager's business; any other window leaves
    // room for one around its client area.
    const QSize framed = w->isMaximized() ? w->frameGeometry().size() : w->geometry().size().grownBy(kw::ui::kWindowFrame);
    EXPECT_LE(framed.width(), available.width()) << w->windowTitle().toStdString();
    EXPECT_LE(framed.height(), available.height()) << w->windowTitle().toStdString();
    EXPECT_TRUE(available.contains(w->frameGeometry())) << w->windowTitle().toStdString();
    // Nothing squeezed below its least size to get there.
    EXPECT_LE(w->minimumSizeHint().height(), w->height()) << w->windowTitle().toStdString();
    EXPECT_LE(w->minimumSizeHint().width(), w->width()) << w->windowTitle().toStdString();
}

// Each caption's button is shown whole inside its window.
void expectButtonsShown(QWidget* w, const QStringList& captions) {
    for (const QString& caption : captions) {
        QAbstractButton* found = nullptr;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text() == caption && b->isVisibleTo(w)) found = b;
        ASSERT_TRUE(found) << caption.toStdString();
        const QRect r(found->mapTo(w, QPoint(0, 0)), found->size());
        EXPECT_TRUE(w->rect().contains(r)) << caption.toStdString() << " at " << r.y() << " of " << w->height();
        EXPECT_EQ(found->visibleRegion().boundingRect(), found->rect()) << caption.toStdString();
        EXPECT_GE(found->width(), found->sizeHint().width()) << caption.toStdString();
    }
}

// The shown columns that are narrower than their header, or than their rows (`whole`: every
// column, else the listed ones), or that reach past the view's right edge.
QStringList cutColumns(QTableView* v, const QList<int>& whole = {}, bool allWhole = false) {
    QStringList cut;
    QHeaderView* h = v->horizontalHeader();
    int right = 0;
    for (int c = 0; c < v->model()->columnCount(); ++c) {
        if (v->isColumnHidden(c)) continue;
        const QString name = v->model()->headerData(c, Qt::Horizontal).toString();
        if (v->columnWidth(c) < h->sectionSizeHint(c)) cut << name + u(" (表头)");
        else if ((allWhole || whole.contains(c)) && v->columnWidth(c) < static_cast<const QAbstractItemView*>(v)->sizeHintForColumn(c)) cut << name;
        right += v->columnWidth(c);
    }
    if (right > v->viewport()->width()) cut << QStringLiteral("past the right edge by %1").arg(right - v->viewport()->width());
    return cut;
}

void shoot(QWidget* w, const QString& name) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(name)));
    EXPECT_TRUE(kwtest::missingGlyphs(w).isEmpty()) << kwtest::missingGlyphs(w).join(u(", ")).toStdString();
}

void showOnScreen(QWidget* w) {
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    QApplication::processEvents();
}

} // namespace

// The widths a list's columns get, by hand: room to spare shared out in proportion; too little
// room cuts back the widest to one cap, never below a header; too little for the headers scrolls.
TEST(ColumnFit, WidthsWithinTheRoom) {
    struct Case { const char* what; QList<int> needs, least; int available; QList<int> widths; };
    const Case cases[] = {
        {"exact", {100, 50, 50}, {40, 40, 40}, 200, {100, 50, 50}},
        {"spare in proportion, rest to the last", {100, 50, 50}, {40, 40, 40}, 401, {200, 100, 101}},
        {"hidden columns stay 0", {100, 0, 100}, {40, 0, 40}, 300, {150, 0, 150}},
        {"the widest capped, the short whole", {300, 60, 200, 80}, {50, 50, 50, 50}, 440, {150, 60, 150, 80}},
        {"one pixel each to capped columns", {300, 60, 200, 80}, {50, 50, 50, 50}, 441, {151, 60, 150, 80}},
        {"a cap never under a header", {300, 60, 200}, {50, 50, 190}, 350, {100, 60, 190}},
        {"headers alone too wide: headers", {300, 60, 200}, {120, 60, 150}, 300, {120, 60, 150}},
        {"need under its header counts as the header", {10, 30}, {40, 40}, 100, {50, 50}},
        {"nothing shown", {0, 0}, {0, 0}, 100, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kw::ui::fittedWidths(c.needs, c.least, c.available), c.widths);
    }
}

// A message box with a short text is still wide enough for its title (it was "提…").
TEST(MessageBoxTitle, ShortTextKeepsTheTitleWhole) {
    QApplication::setFont(QFont(u("Noto Sans CJK SC"), 10));
    for (const char* text : {"已保存", "请输入充值金额！"}) {
        int width = 0;
        kwtest::ModalScript script(kwtest::ModalScript::Boxes::Shown);
        script.on<QMessageBox>([&](QMessageBox* b) {
            width = b->width();
            EXPECT_TRUE(b->grab().save(kwtest::screenshotPath(u("message_box_%1.png").arg(QString::fromUtf8(text).size()))));
            QTimer::singleShot(0, b, &QDialog::accept);
        });
        kw::ui::info(nullptr, u(text));
        ASSERT_TRUE(script.finished());
        EXPECT_GE(width, kw::ui::titleBarWidth(kw::ui::kInfoTitle)) << text;
    }
}

class SmallScreenGui : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        kwInitGuiResources();
        QApplication::setFont(QFont(u("Noto Sans CJK SC"), 10));
        kw::session() = kw::SessionState();
        kw::session().operatorName = u("admin");
        for (const QString& r : kw::rightColumns()) kw::session().rights.insert(r, u("T"));
        kw::DemoScale scale;
        scale.openBills = 6;
        scale.linesPerBill = 8;
        scale.settledBills = 400;
        scale.historyDays = 3;
        kw::FillDemoRestaurant(db(), scale);
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, SmallScreenGui, testing::Values(kwtest::EngineParam::SQLite), kwtest::engineName);

TEST_P(SmallScreenGui, Statistics) {
    kw::StatisticsDialog d;
    d.findChild<QDateEdit*>(u("from"))->setDate(kw::now().date().addDays(-7));
    d.query();
    d.waitForQuery();
    showOnScreen(&d);
    expectFitsScreen(&d);
    expectButtonsShown(&d, {u("查询"), u("导出Excel"), u("打印"), u("退出")});
    auto* bills = d.findChild<QTableView*>(u("bills"));
    ASSERT_GT(bills->model()->rowCount(), 10);
    // 结账单号, 开单时间, 结算时间 and the amounts whole; the rest never under their header.
    EXPECT_EQ(cutColumns(bills, {0, 4, 5, 6, 7, 8, 9, 10, 11, 12}), QStringList());
    shoot(&d, u("small_statistics.png"));
}

TEST_P(SmallScreenGui, SalesQuery) {
    kw::SalesQueryDialog d;
    d.findChild<QDateEdit*>(u("from"))->setDate(kw::now().date().addDays(-7));
    d.query();
    d.waitForQuery();
    showOnScreen(&d);
    expectFitsScreen(&d);
    expectButtonsShown(&d, {u("查询"), u("导出Excel"), u("打印"), u("退出")});
    auto* summary = d.findChild<QTableView*>(u("summary"));
    auto* detail = d.findChild<QTableView*>(u("productDetail"));
    ASSERT_GT(summary->model()->rowCount(), 5);
    ASSERT_GT(detail->model()->rowCount(), 0);
    EXPECT_EQ(cutColumns(summary, {}, true), QStringList());
    EXPECT_EQ(cutColumns(detail, {0, 2, 3, 4, 5, 6}), QStringList());
    shoot(&d, u("small_sales_query.png"));
    d.findChild<QRadioButton*>(u("linesOption"))->click();
    QApplication::processEvents();
    auto* lines = d.findChild<QTableView*>(u("allLines"));
    ASSERT_GT(lines->model()->rowCount(), 5);
    EXPECT_EQ(cutColumns(lines, {0, 1, 3, 4, 5, 6, 7, 8, 9}), QStringList());
    shoot(&d, u("small_sales_query_lines.png"));
}

TEST_P(SmallScreenGui, Members) {
    kw::MemberManageDialog d;
    showOnScreen(&d);
    expectFitsScreen(&d);
    expectButtonsShown(&d, {u("添加"), u("编辑"), u("删除"), u("充值"), u("导出Excel"), u("打印"), u("退出")});
    kw::CellTableView* v = d.memberView();
    ASSERT_GT(v->cells()->dataRows(), 5);
    // The window has the room for every column whole.
    EXPECT_EQ(cutColumns(v, {}, true), QStringList());
    shoot(&d, u("small_members.png"));
}

TEST_P(SmallScreenGui, Catalog) {
    kw::CatalogDialog d(db());
    showOnScreen(&d);
    expectFitsScreen(&d);
    expectButtonsShown(&d, {u("添加"), u("导出Excel"), u("退出")});
    ASSERT_GT(d.view()->model()->rowCount(), 10);
    EXPECT_EQ(cutColumns(d.view(), {}, true), QStringList());
    shoot(&d, u("small_catalog.png"));
}

// The consumption grid shows whole rows in both shares of the toggle; the navigation panel's
// entries and descriptions are whole.
TEST_P(SmallScreenGui, BoardAndNavigation) {
    kw::MainWindow w;
    w.showAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    expectFitsScreen(&w);
    kw::BoardWidget* b = w.board();
    const QString table = db().scalar(u("SELECT MIN(餐台编号) FROM ctb WHERE 餐台状态 = '占用'")).toString();
    ASSERT_TRUE(b->selectTable(table));
    b->showConsumption(table);
    QApplication::processEvents();
    kw::ui::Grid* grid = b->consumptionGrid();
    ASSERT_GE(grid->rowCount(), 8);
    const int row = grid->verticalHeader()->defaultSectionSize();
    for (int toggle = 0; toggle < 2; ++toggle) {
        SCOPED_TRACE(toggle ? "grid enlarged" : "list enlarged");
        EXPECT_EQ(grid->viewport()->height() % row, 0) << grid->viewport()->height() << " / " << row;
        EXPECT_GE(grid->viewport()->height() / row, 5);
        EXPECT_EQ(cutColumns(grid), QStringList());
        shoot(&w, toggle ? u("small_board_grid_enlarged.png") : u("small_board.png"));
        QTest::mouseClick(b->toggleButton(), Qt::LeftButton);
        QApplication::processEvents();
    }

    kw::NavPanelWidget* nav = w.navPanel();
    nav->popUp();
    for (int category = 0; category < kw::navCategories().size(); ++category) {
        if (kw::navCategories().at(category).commands.isEmpty()) continue;
        nav->showCategoryPage(category);
        QApplication::processEvents();
        for (auto* c : nav->findChildren<kw::NavCommandButton*>()) {
            if (!c->isVisibleTo(nav)) continue;
            EXPECT_TRUE(c->descriptionShownWhole()) << c->text().toStdString();
            const QRect r(c->mapTo(nav, QPoint(0, 0)), c->size());
            EXPECT_TRUE(nav->rect().contains(r)) << c->text().toStdString();
            EXPECT_GE(c->height(), c->sizeHint().height()) << c->text().toStdString();
        }
        if (category == 0) shoot(&w, u("small_navigation.png"));
    }
}

TEST_P(SmallScreenGui, ReceiptPreview) {
    kw::ReceiptDoc doc{u("欢迎光临"), {}};
    for (int i = 1; i <= 60; ++i) doc.lines << u("宫保鸡丁          1    38.00");
    kw::ReceiptPreviewDialog d(doc, u("58"), u("结账小票"));
    showOnScreen(&d);
    expectFitsScreen(&d);
    expectButtonsShown(&d, {u("打印"), u("保存PDF"), u("关闭")});
    shoot(&d, u("small_receipt_preview.png"));
}

// The "…" buttons of 系统设置 (its 修改数据库路径 page and the network path box) and 数据维护.
TEST_P(SmallScreenGui, BrowseButtonsShowTheirDots) {
    auto check = [](QWidget* page, const QString& shot) {
        int found = 0;
        for (QPushButton* b : page->findChildren<QPushButton*>()) {
            if (b->text() != u("…") || !b->isVisibleTo(page->window())) continue;
            ++found;
            EXPECT_GE(b->width(), b->sizeHint().width());
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8);
        }
        EXPECT_GT(found, 0) << shot.toStdString();
        shoot(page->window(), shot);
    };
    kw::SystemSettingsDialog settings;
    showOnScreen(&settings);
    expectFitsScreen(&settings);
    QWidget* location = settings.findChild<QWidget*>(u("DATA"));
    ASSERT_TRUE(location);
    settings.tabs()->setCurrentWidget(location);
    check(location, u("small_system_settings_location.png"));

    kw::NetworkPathDialog network(u("/srv/kw"));
    showOnScreen(&network);
    check(&network, u("small_network_path.png"));

    kw::DataMaintenanceDialog maintenance;
    showOnScreen(&maintenance);
    expectFitsScreen(&maintenance);
    auto* tabs = maintenance.findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    for (int i = 0; i < 2; ++i) {   // 数据备份, 数据恢复
        tabs->setCurrentIndex(i);
        check(tabs->currentWidget(), u("small_data_maintenance_%1.png").arg(i));
    }
}
