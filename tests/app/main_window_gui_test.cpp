// The main window on the front desk's screen, driven offscreen (a 1366×768 screen, set up by
// the test main): its size at first start, the consumption-area toggle, the in-program help and
// where closing the kitchen board leads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

#include "app/board_widget.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "data/settings.h"
#include "service/kitchen_board_window.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "ui/grid.h"

using kw::MainWindow;

// Receives the addresses the program hands to the desktop: the help must need none.
class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

TEST(MainWindowStart, NeverLargerThanTheScreen) {
    struct Case { QRect available; bool maximized; };
    const Case cases[] = {
        {QRect(0, 0, 1366, 768), true},      // the front desk's screen
        {QRect(0, 0, 1366, 728), true},      // the same with a task bar
        {QRect(0, 0, 1024, 768), true},
        {QRect(0, 0, 1920, 1040), false},    // room for the preferred size and its frame
        {QRect(1920, 0, 1280, 1024), true},  // a second screen as wide as the window itself
        {QRect(1366, 0, 1600, 900), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2+%3").arg(c.available.width()).arg(c.available.height()).arg(c.available.x()).toStdString());
        const QRect g = MainWindow::startGeometry(c.available);
        EXPECT_TRUE(c.available.contains(g));
        EXPECT_EQ(MainWindow::startsMaximized(c.available), c.maximized);
        if (!c.maximized) {
            EXPECT_EQ(g.size(), MainWindow::kPreferredSize);
            EXPECT_EQ(g.center(), c.available.center());
        }
    }
}

class MainWindowGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        kwInitGuiResources();
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        kw::session() = kw::SessionState();
        kw::session().operatorName = QStringLiteral("admin");
        for (const QString& r : kw::rightColumns()) kw::session().rights.insert(r, QStringLiteral("T"));
        for (const char* scheme : {"file", "http", "https", "qrc"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        db().exec(u("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0)"));
        for (int i = 1; i <= 24; ++i)
            db().exec(u("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式, 座位数) VALUES (?, '大厅', '可用', '房台免费', 4)"),
                      {QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'))});
    }
    void TearDown() override {
        for (const char* scheme : {"file", "http", "https", "qrc"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        kwtest::StoreTest::TearDown();
    }
    // The window as it opens after the first login.
    std::unique_ptr<MainWindow> startWindow() {
        auto w = std::make_unique<MainWindow>();
        w->showAtStart();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QApplication::processEvents();
        return w;
    }
    DesktopCatcher catcher;
};
INSTANTIATE_TEST_SUITE_P(Engines, MainWindowGuiTest, testing::Values(kwtest::EngineParam::SQLite), kwtest::engineName);

TEST_P(MainWindowGuiTest, FitsTheFrontDeskScreenAtStart) {
    auto w = startWindow();
    const QRect available = w->screen()->availableGeometry();
    ASSERT_EQ(w->screen()->geometry().size(), QSize(1366, 768));
    EXPECT_TRUE(w->isMaximized());
    EXPECT_TRUE(available.contains(w->frameGeometry()))
        << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    // The content has room at that size: nothing is squeezed below its least size.
    const QSize least = w->minimumSizeHint();
    EXPECT_LE(least.width(), w->width());
    EXPECT_LE(least.height(), w->height());
    EXPECT_GT(w->board()->tableView()->height(), 100);
    EXPECT_GT(w->board()->consumptionGrid()->height(), 100);
    EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(QStringLiteral("main_window_1366x768.png"))));
}

// The toggle moves the search bar and the consumption area up or down: either the grid or the
// table list has the larger share, and the arrow shows where the next click moves it.
TEST_P(MainWindowGuiTest, ToggleGivesTheLargerShareToTheListOrTheGrid) {
    auto w = startWindow();
    kw::BoardWidget* b = w->board();
    QToolButton* toggle = b->toggleButton();
    const auto listHeight = [&] { return b->tableView()->height(); };
    const auto gridHeight = [&] { return b->consumptionGrid()->height(); };
    const auto searchTop = [&] { return b->searchBox()->mapTo(b, QPoint(0, 0)).y(); };

    // At start the list has the larger share; the next click moves the area up.
    EXPECT_GT(listHeight(), gridHeight());
    EXPECT_EQ(toggle->arrowType(), Qt::UpArrow);
    const int searchAtStart = searchTop();

    QTest::mouseClick(toggle, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(b->consumptionEnlarged());
    EXPECT_GT(gridHeight(), listHeight());
    EXPECT_LT(searchTop(), searchAtStart);
    EXPECT_EQ(toggle->arrowType(), Qt::DownArrow);
    EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(QStringLiteral("main_window_grid_enlarged.png"))));

    // The choice holds when the window changes size.
    w->showNormal();
    w->resize(1100, 660);
    QApplication::processEvents();
    EXPECT_GT(gridHeight(), listHeight());

    QTest::mouseClick(toggle, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(b->consumptionEnlarged());
    EXPECT_GT(listHeight(), gridHeight());
    EXPECT_EQ(toggle->arrowType(), Qt::UpArrow);
}

TEST_P(MainWindowGuiTest, F1AndQuickStartOpenTheGuideInTheProgram) {
    auto w = startWindow();
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    ASSERT_EQ(w->helpWindow(), nullptr);

    QTest::keyClick(w.get(), Qt::Key_F1);
    kw::HelpWindow* help = w->helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(help));
    const QString text = help->browser()->toPlainText();
    for (const char* topic : {"登录系统", "餐台主界面", "宾客开单", "点菜（增加消费）", "宾客退菜", "菜品赠送", "取消赠送", "结账"})
        EXPECT_TRUE(text.contains(u(topic))) << topic;
    EXPECT_TRUE(help->windowTitle().contains(u("帮助")));
    EXPECT_TRUE(w->screen()->availableGeometry().contains(help->frameGeometry()));
    EXPECT_TRUE(help->grab().save(kwtest::screenshotPath(QStringLiteral("help.png"))));

    // The table of contents moves within the guide.
    help->browser()->setSource(QUrl(kw::HelpWindow::kSource + QStringLiteral("#returns")));
    EXPECT_GT(help->browser()->verticalScrollBar()->value(), 0);

    // "快速入门" shows the same window again; nothing went to a browser.
    help->close();
    w->runNavigation(16);
    EXPECT_EQ(w->helpWindow(), help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(catcher.urls.isEmpty()) << catcher.urls.value(0).toString().toStdString();
}

// Opened from the navigation panel the kitchen board is one more window: closing it brings the
// board back and ends nothing. On a kitchen workstation (kw --kitchen) closing it, after the
// question, ends the program.
TEST_P(MainWindowGuiTest, KitchenBoardClosesBackToTheBoardUnlessItIsTheKitchenStart) {
    auto w = startWindow();
    QSignalSpy exits(w.get(), &MainWindow::exitRequested);
    const auto exitButton = [](QWidget* k) {
        for (QPushButton* b : k->findChildren<QPushButton*>())
            if (b->text() == u("退出管理")) return b;
        return static_cast<QPushButton*>(nullptr);
    };

    w->runNavigation(35);
    QPointer<kw::KitchenBoardWindow> board = w->kitchenBoard();
    ASSERT_TRUE(board);
    ASSERT_TRUE(board->isVisible());
    {
        kwtest::ModalScript noQuestion;
        noQuestion.box(QMessageBox::No);   // answers the exit question, should it come
        exitButton(board)->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(noQuestion.boxes().empty()) << noQuestion.boxes().front().text.toStdString();
    }
    EXPECT_TRUE(!board || !board->isVisible());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(exits.count(), 0);

    // Opened again it works as before: a new window.
    w->runNavigation(35);
    ASSERT_TRUE(w->kitchenBoard());
    EXPECT_TRUE(w->kitchenBoard()->isVisible());
    w->kitchenBoard()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w->kitchenBoard());

    w->openKitchenBoard(true);
    ASSERT_TRUE(w->kitchenBoard());
    kwtest::ModalScript no;
    no.box(QMessageBox::No);
    exitButton(w->kitchenBoard())->click();
    ASSERT_EQ(no.boxes().size(), 1u);
    EXPECT_EQ(no.boxes()[0].text, u("确定退出本系统吗？"));
    EXPECT_TRUE(w->kitchenBoard()->isVisible());
    EXPECT_EQ(exits.count(), 0);
    kwtest::ModalScript yes;
    yes.box(QMessageBox::Yes);
    exitButton(w->kitchenBoard())->click();
    EXPECT_EQ(yes.boxes().size(), 1u);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_FALSE(w->isVisible());
}

} // namespace

#include "main_window_gui_test.moc"
