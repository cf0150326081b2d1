// The main window with its table board, driven offscreen: fills and counts, commands and
// their messages, the conditional refresh, the mouse on the list, the memo file, the shell
// screens, and a screenshot.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include "ui/about_dialog.h"
#include "app/help_window.h"
#include <QTextBrowser>
#include "ui/tray_icon.h"
#include "app/board_widget.h"
#include <QComboBox>
#include "service/bill_moves_dialog.h"
#include "service/open_bill_dialog.h"
#include "ui/numeric_edit.h"
#include "service/order_entry_dialog.h"
#include "service/product_list_model.h"
#include "service/product_list_view.h"
#include "app/main_window.h"
#include "app/memo.h"
#include "app/memo_widget.h"
#include "app/nav_panel_widget.h"
#include "data/clock.h"
#include "data/ini_file.h"
#include "data/money.h"
#include "data/paths.h"
#include "data/settings.h"
#include "data/table_lock.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "ui/grid.h"

// Receives the addresses the program hands to the desktop, so no browser starts.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

namespace {

using kw::BoardWidget;
using kw::MainWindow;
using kwtest::ModalScript;

QString u(const char* text) { return QString::fromUtf8(text); }

class BoardGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        kwInitGuiResources();
        // The evening of the seeded bills: the board works out their occupied times at load.
        kw::setClock([] { return QDateTime(QDate(2026, 5, 2), QTime(19, 5, 0)); });
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        kw::session() = kw::SessionState();
        kw::session().operatorName = QStringLiteral("admin");
        for (const QString& r : kw::rightColumns()) kw::session().rights.insert(r, QStringLiteral("T"));
        for (const char* scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");

        db().exec(u("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0), ('包间', ?), ('雅座', 0)"),
                  {kw::Money::fromYuan(300).toDb()});
        const struct { const char* no; const char* area; const char* state; int seats; } tables[] = {
            {"A01", "大厅", "可用", 4}, {"A02", "大厅", "占用", 6}, {"A03", "大厅", "预订", 4}, {"A04", "大厅", "停用", 2},
            {"A05", "大厅", "可用", 8}, {"A06", "大厅", "占用", 4}, {"A07", "大厅", "维修", 4}, {"A08", "大厅", "可用", 4},
            {"A09", "大厅", "预订", 10}, {"A10", "大厅", "可用", 4}, {"A11", "大厅", "占用", 2}, {"A12", "大厅", "可用", 6},
            {"V01", "包间", "占用", 12}, {"V02", "包间", "可用", 10}, {"V03", "包间", "停用", 10},
            {"Y01", "雅座", "可用", 4},
        };
        for (const auto& t : tables)
            db().exec(u("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式, 座位数) VALUES (?, ?, ?, '房台免费', ?)"),
                      {u(t.no), u(t.area), u(t.state), t.seats});
        const struct { const char* no; int guests; qint64 amount; const char* opened; const char* waiter; } open[] = {
            {"A02", 3, 94, "2026-05-02 18:00:00", "小李"}, {"A06", 2, 56, "2026-05-02 18:40:00", "小王"},
            {"A11", 1, 0, "2026-05-02 19:05:00", "小李"}, {"V01", 10, 1288, "2026-05-02 17:30:00", "小张"},
        };
        for (const auto& o : open)
            db().exec(u("UPDATE ctb SET 宾客人数 = ?, 消费金额 = ?, 开台时间 = ?, 服务员 = ? WHERE 餐台编号 = ?"),
                      {o.guests, kw::Money::fromYuan(o.amount).toDb(), u(o.opened), u(o.waiter), u(o.no)});
        addLine("A02", "热菜", "1001", "清蒸鲈鱼", 48, 2, "", "1");
        addLine("A02", "酒水", "3002", "青岛啤酒", 8, 0.5, "赠单", "2");
        addLine("A02", "主食", "5001", "扬州炒饭", 2, -1, "退单", "3");
    }
    void addLine(const char* table, const char* category, const char* number, const char* name, qint64 price,
                 double qty, const char* state, const char* id) {
        const kw::Money amount = kw::Money::fromYuan(price).times(state == std::string("赠单") ? 0 : qty);
        db().exec(u("INSERT INTO xfb (餐台编号, 商品类别, 商品编号, 商品名称, 商品单价, 消费数量, 打折比例, 消费金额, 商品状态, 操作员, 点菜ID) "
                    "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, 'admin', ?)"),
                  {u(table), u(category), u(number), u(name), kw::Money::fromYuan(price).toDb(), qty, amount.toDb(), u(state), u(id)});
    }
    // The window as staff see it, with the first refresh check of its load already done.
    std::unique_ptr<MainWindow> openWindow() {
        auto w = std::make_unique<MainWindow>();
        QSignalSpy checked(w->board(), &BoardWidget::refreshChecked);
        w->resize(1280, 800);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        EXPECT_TRUE(checked.count() > 0 || checked.wait(5000));
        return w;
    }
    static QStringList countTexts(BoardWidget* b) {
        QStringList out;
        for (int i = 0; i < 5; ++i) out << b->countLabel(i)->text();
        return out;
    }
    static QPoint itemCentre(BoardWidget* b, const QString& number) {
        const int row = int(b->listedNumbers().indexOf(number));
        return b->tableView()->visualRect(b->tableView()->model()->index(row, 0)).center();
    }
    bool lockFree(const QString& table) {
        if (kw::TryLockTable(db(), lockDb(), table) == kw::LockTry::Busy) return false;
        kw::UnlockTable(db(), lockDb(), table);
        return true;
    }
    void TearDown() override {
        kw::setClock(nullptr);
        for (const char* scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        kwtest::StoreTest::TearDown();
    }
    UrlCatcher catcher;
};
INSTANTIATE_TEST_SUITE_P(Engines, BoardGuiTest, testing::Values(kwtest::EngineParam::SQLite), kwtest::engineName);

TEST_P(BoardGuiTest, FillsFirstAreaCountsAndReport) {
    auto w = openWindow();
    BoardWidget* b = w->board();
    ASSERT_EQ(b->areaTabs()->count(), 3);
    EXPECT_EQ(b->areaTabs()->tabText(b->areaTabs()->currentIndex()), u("大厅"));
    EXPECT_EQ(kw::session().currentArea, u("大厅"));
    EXPECT_EQ(b->areaCaption()->text(), u("◎大厅"));
    // A07 (state 维修) is counted but not listed.
    EXPECT_EQ(countTexts(b), (QStringList{u("12"), u("5"), u("3"), u("2"), u("1")}));
    EXPECT_EQ(b->listedNumbers().size(), 11);
    EXPECT_FALSE(b->listedNumbers().contains(u("A07")));

    b->setDisplayMode(BoardWidget::DisplayMode::Report);
    auto* report = qobject_cast<QTreeView*>(b->tableView());
    ASSERT_NE(report, nullptr);
    const QAbstractItemModel* m = report->model();
    ASSERT_EQ(m->columnCount(), 11);
    auto rowOf = [&](int r) {
        QStringList cells;
        for (int c = 0; c < 11; ++c) cells << m->index(r, c).data().toString();
        return cells;
    };
    EXPECT_EQ(rowOf(1), (QStringList{u("A02"), u("占用"), u("房台免费"), u("6"), u("3"), u("0.00"), u("94.00"),
                                     u("2026-05-02 18:00:00"), u("1小时5分"), u("小李"), QString()}));
    EXPECT_EQ(rowOf(0), (QStringList{u("A01"), u("可用"), u("房台免费"), u("4"), QString(), QString(), QString(),
                                     QString(), QString(), QString(), QString()}));

    // Header clicks sort by the column's text, reversing at each click; the next fill is in query order.
    QHeaderView* header = report->header();
    const QPoint stateHeader(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, stateHeader);
    QStringList states;
    for (int r = 0; r < m->rowCount(); ++r) states << m->index(r, 1).data().toString();
    QStringList sorted = states;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(states, sorted);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, stateHeader);
    states.clear();
    for (int r = 0; r < m->rowCount(); ++r) states << m->index(r, 1).data().toString();
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(states, sorted);
    b->reloadCurrentArea();
    EXPECT_EQ(b->listedNumbers().mid(0, 3), (QStringList{u("A01"), u("A02"), u("A03")}));

    // The selected occupied table's consumption and facts.
    ASSERT_TRUE(b->selectTable(u("A02")));
    EXPECT_EQ(b->consumptionHeading()->text(), u("餐台 A02 消费的清单如下："));
    EXPECT_EQ(b->lineCountLabel()->text(), u("3"));
    EXPECT_EQ(b->totalLabel()->text(), u("94.00"));
    kw::ui::Grid* grid = b->consumptionGrid();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->cell(1, 3), u("青岛啤酒(赠)"));
    EXPECT_EQ(grid->cell(1, 6), u("0.5"));
    EXPECT_EQ(grid->cell(2, 3), u("扬州炒饭(退)"));
    EXPECT_EQ(grid->cell(0, 8), u("96.00"));
    EXPECT_EQ(grid->cell(0, 17), u("1"));   // hidden columns keep their values
    EXPECT_TRUE(grid->isColumnHidden(17));
    const QStringList facts{u("A02"), u("占用"), u("房台免费"), u("2026-05-02 18:00:00"), u("1小时5分"), u("94.00")};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b->factLabel(i)->text(), facts[i]) << i;

    // Another tab: counts of that area; the consumption area is cleared.
    b->areaTabs()->setCurrentIndex(1);
    EXPECT_EQ(kw::session().currentArea, u("包间"));
    EXPECT_EQ(countTexts(b), (QStringList{u("3"), u("1"), u("1"), u("0"), u("1")}));
    EXPECT_TRUE(b->consumptionHeading()->text().isEmpty());
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->rowCells(0), QStringList(QList<QString>(22)));

    // A state filter lists only that state and leaves the counts as they were.
    b->areaTabs()->setCurrentIndex(0);
    b->applyFilter(kw::BoardFilter::Occupied);
    EXPECT_EQ(b->listedNumbers(), (QStringList{u("A02"), u("A06"), u("A11")}));
    EXPECT_EQ(countTexts(b).at(0), u("12"));
}

TEST_P(BoardGuiTest, SearchFindsWholeNumberOrSays) {
    auto w = openWindow();
    BoardWidget* b = w->board();
    struct Case { const char* typed; const char* selected; const char* box; };
    const Case cases[] = {
        {"a06", "A06", nullptr},                              // case does not matter
        {"A0", "A06", "没有找到此餐台！请重新输入。"},          // a prefix is no match
        {"V01", "A06", "没有找到此餐台！请重新输入。"},         // another area's table is not listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ModalScript script;
        if (c.box) script.box(QMessageBox::Ok);
        QTest::keyClicks(b->searchBox(), u(c.typed));
        QTest::keyClick(b->searchBox(), Qt::Key_Return);
        if (c.box) {
            ASSERT_TRUE(script.finished());
            EXPECT_EQ(script.boxes().at(0).text, u(c.box));
            EXPECT_EQ(script.boxes().at(0).title, u("系统提示"));
            EXPECT_EQ(script.boxes().at(0).icon, QMessageBox::Question);
        }
        EXPECT_TRUE(b->searchBox()->text().isEmpty());
        EXPECT_EQ(b->selectedTable(), u(c.selected));
    }
    EXPECT_EQ(b->consumptionHeading()->text(), u("餐台 A06 消费的清单如下："));
}

TEST_P(BoardGuiTest, ToolbarCommandsShowTheDispatchOutcome) {
    auto w = openWindow();
    BoardWidget* b = w->board();
    const QString soon = kw::kNotYetAvailable;
    struct Case { int button; const char* right; const char* rightValue; const char* table; QString message; bool lockTried; };
    const Case cases[] = {
        {0, "宾客开单", "F", "A01", kw::kNoRightMessage, false},
        {0, "宾客开单", "T", "A02", u("此餐台正在使用！"), false},
        {0, "宾客开单", "T", "A04", u("此餐台已经停用！"), false},
        {0, "宾客开单", "T", "", u("请选择要开单的餐台。"), false},
        {1, "宾客结账", "T", "A01", u("请选择结账的餐台！"), false},
        {2, "增加消费", "T", "A01", u("此餐台尚未开单，请选择开单的餐台！"), false},
        {2, "增加消费", "T", "A03", u("此餐台尚未开单，请选择开单的餐台！"), false},
        {2, "增加消费", "F", "A02", kw::kNoRightMessage, false},
        {3, "账单合并", "T", "A09", u("此餐台尚未开单，请选择开单的餐台！"), false},
        {4, "宾客换台", "T", "A04", u("此餐台已经停用！"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " " + c.table + " " + c.rightValue);
        kw::session().rights.insert(u(c.right), u(c.rightValue));
        if (*c.table) ASSERT_TRUE(b->selectTable(u(c.table)));
        else b->tableView()->clearSelection();
        ModalScript script;
        script.box(QMessageBox::Ok);
        w->toolbarAction(c.button)->trigger();
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(script.boxes().at(0).text, c.message);
        EXPECT_EQ(script.boxes().at(0).title, u("提示信息"));
        if (c.lockTried) {
            EXPECT_TRUE(lockFree(u(c.table)));
        }
        kw::session().rights.insert(u(c.right), QStringLiteral("T"));
    }

    // The merge screen holds the main table's lock while it is open and gives it back on close.
    {
        ASSERT_TRUE(b->selectTable(u("A02")));
        bool lockedWhileOpen = false;
        ModalScript script;
        script.on<kw::MergeBillsDialog>([&](kw::MergeBillsDialog* d) {
            lockedWhileOpen = !lockFree(u("A02"));
            QTimer::singleShot(0, d, &QDialog::reject);
        });
        w->toolbarAction(3)->trigger();
        ASSERT_TRUE(script.finished());
        EXPECT_TRUE(lockedWhileOpen);
        EXPECT_TRUE(lockFree(u("A02")));
    }

    // Buttons and entries whose screens are still to come are shown disabled and say so.
    // Every toolbar button has its screen now (库存查询 (7) the last), and so have 商品采购 (22)
    // to 库存调拨 (25).
    EXPECT_TRUE(w->toolbarAction(7)->isEnabled());
    EXPECT_FALSE(w->toolbarAction(7)->toolTip().contains(soon));
    EXPECT_TRUE(w->toolbarAction(6)->isEnabled());
    EXPECT_FALSE(w->toolbarAction(6)->toolTip().contains(soon));
    EXPECT_TRUE(w->toolbarAction(8)->isEnabled());    // 会员管理
    EXPECT_TRUE(w->toolbarAction(10)->isEnabled());   // 交班管理
    EXPECT_TRUE(w->toolbarAction(9)->isEnabled());    // 系统设置
    for (int command = 22; command <= 25; ++command) EXPECT_TRUE(w->navPanel()->commandButton(command)->isEnabled()) << command;
    EXPECT_TRUE(w->navPanel()->commandButton(13)->isEnabled());
    EXPECT_TRUE(w->navPanel()->commandButton(19)->isEnabled());
    EXPECT_TRUE(w->navPanel()->commandButton(0)->isEnabled());
}

TEST_P(BoardGuiTest, MouseOnTheList) {
    auto w = openWindow();
    BoardWidget* b = w->board();
    QWidget* vp = b->tableView()->viewport();

    QTest::mouseClick(vp, Qt::LeftButton, {}, itemCentre(b, u("A01")));
    EXPECT_EQ(b->selectedTable(), u("A01"));
    EXPECT_EQ(b->consumptionHeading()->text(), u("餐台 A01 消费的清单如下："));
    EXPECT_EQ(b->factLabel(1)->text(), u("可用"));

    // Right click on a table that is not the selected one: no menu, selection unchanged.
    QTest::mouseClick(vp, Qt::RightButton, {}, itemCentre(b, u("A02")));
    QCoreApplication::processEvents();   // a menu would pop up from the events the click posted
    EXPECT_FALSE(w->tableMenu()->isVisible());
    EXPECT_EQ(b->selectedTable(), u("A01"));

    // On the selected table the menu pops up.
    QTest::mouseClick(vp, Qt::RightButton, {}, itemCentre(b, u("A01")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->tableMenu()->isVisible(); }, 5000));
    w->tableMenu()->hide();

    // Double-click on a table out of service: the state read from the store answers.
    ModalScript script;
    script.box(QMessageBox::Ok);
    // A real double click: press, release, then the double-click event.
    QTest::mouseClick(vp, Qt::LeftButton, {}, itemCentre(b, u("A04")));
    QTest::mouseDClick(vp, Qt::LeftButton, {}, itemCentre(b, u("A04")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.finished(); }, 5000));
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes().at(0).text, u("此餐台已经停用！"));
    EXPECT_TRUE(lockFree(u("A04")));
}

// The table menu's 宾客换台 and 账单合并 refuse a merged table before any screen opens, as
// their toolbar buttons do.
TEST_P(BoardGuiTest, TableMenuChecksMergedTablesBeforeAnyScreen) {
    // A06 is merged into A02's bill.
    db().exec(u("UPDATE ctb SET 合并状态 = ?, 主台 = ?, 主台编号 = 'A02' WHERE 餐台编号 = 'A02'"), {true, true});
    db().exec(u("UPDATE ctb SET 合并状态 = ?, 主台 = ?, 主台编号 = 'A02' WHERE 餐台编号 = 'A06'"), {true, false});
    db().exec(u("INSERT INTO btzt (主台) VALUES ('A02')"));
    db().exec(u("INSERT INTO btxx (主台, 子台) VALUES ('A02', 'A06')"));
    auto w = openWindow();
    BoardWidget* b = w->board();
    QWidget* vp = b->tableView()->viewport();
    const struct { const char* table; int entry; const char* caption; const char* message; } cases[] = {
        {"A02", 7, "宾客换台", "并单的餐台禁止换台。"},
        {"A06", 7, "宾客换台", "并单的餐台禁止换台。"},
        {"A06", 5, "账单合并", "此餐台已经合并到其它餐台。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.caption);
        QTest::mouseClick(vp, Qt::LeftButton, {}, itemCentre(b, u(c.table)));
        ASSERT_EQ(b->selectedTable(), u(c.table));
        QTest::mouseClick(vp, Qt::RightButton, {}, itemCentre(b, u(c.table)));
        QMenu* menu = w->tableMenu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        QAction* entry = w->tableMenuAction(c.entry);
        ASSERT_EQ(entry->text(), u(c.caption));
        ASSERT_TRUE(entry->isEnabled());
        // The message comes and no screen opens; one opening instead is recorded and closed.
        ModalScript script;
        script.box(QMessageBox::Ok);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.finished(); }, 5000));
        ASSERT_EQ(script.boxes().size(), 1u);
        EXPECT_EQ(script.boxes()[0].text, u(c.message));
        EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(u',').toStdString();
        EXPECT_TRUE(lockFree(u(c.table)));
        EXPECT_TRUE(lockFree(u("A02")));
    }
}

TEST_P(BoardGuiTest, ConditionalRefreshOnlyWhenFreeOrReservedCountsMove) {
    auto w = openWindow();
    BoardWidget* b = w->board();
    ASSERT_TRUE(b->selectTable(u("A03")));
    QSignalSpy checked(b, &BoardWidget::refreshChecked);
    kw::Stores other = openAgain();

    // Another station disables an occupied table: free and reserved counts stay, no refill.
    other.main->exec(u("UPDATE ctb SET 餐台状态 = '停用' WHERE 餐台编号 = 'A06'"));
    checked.clear();
    w->requestBoardRefresh();
    ASSERT_TRUE(checked.wait(5000));
    EXPECT_FALSE(checked.last().at(0).toBool());
    EXPECT_EQ(b->item(u("A06"))->state, u("占用"));

    // It opens a free table: refilled, counts shown anew, the selection kept.
    other.main->exec(u("UPDATE ctb SET 餐台状态 = '占用' WHERE 餐台编号 = 'A01'"));
    checked.clear();
    w->requestBoardRefresh();
    ASSERT_TRUE(checked.wait(5000));
    EXPECT_TRUE(checked.last().at(0).toBool());
    EXPECT_EQ(b->item(u("A06"))->state, u("停用"));
    EXPECT_EQ(b->item(u("A01"))->state, u("占用"));
    EXPECT_EQ(countTexts(b), (QStringList{u("12"), u("4"), u("3"), u("2"), u("2")}));
    EXPECT_EQ(b->selectedTable(), u("A03"));
}

// Areas added or renamed in 房台管理 show as tabs without a restart; the area shown stays.
TEST_P(BoardGuiTest, AreaTabsFollowTheAreas) {
    auto w = openWindow();
    BoardWidget* b = w->board();
    b->areaTabs()->setCurrentIndex(1);
    const QString shown = kw::session().currentArea;
    db().exec(u("INSERT INTO qyb (区域名称, 最低消费) VALUES ('露台', 0)"));
    b->reloadAreas();
    ASSERT_EQ(b->areaTabs()->count(), 4);
    EXPECT_EQ(b->areaTabs()->tabText(3), u("露台"));
    EXPECT_EQ(kw::session().currentArea, shown);
    EXPECT_EQ(b->areaTabs()->tabText(b->areaTabs()->currentIndex()), shown);
    db().exec(u("UPDATE qyb SET 区域名称 = '花园' WHERE 区域名称 = ?"), {shown});
    b->reloadAreas();
    EXPECT_EQ(b->areaTabs()->currentIndex(), 0);   // the area shown is gone: the first one
    EXPECT_EQ(kw::session().currentArea, b->areaTabs()->tabText(0));
}

TEST_P(BoardGuiTest, MemoFileRoundTrip) {
    ASSERT_FALSE(QFile::exists(kw::memoPath()));
    {
        kw::MemoWidget memo;
        memo.load();
        EXPECT_TRUE(memo.editor()->toPlainText().isEmpty());
        memo.editor()->setPlainText(u("  订餐：王先生 18:30\n\n\n包间V01 需要儿童椅  "));
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(memo.editor(), &out);
    }
    QFile f(kw::memoPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kw::ini::toGbk(u("订餐：王先生 18:30\r\n\r\n\r\n包间V01 需要儿童椅\r\n")));
    f.close();

    kw::MemoWidget memo;
    memo.load();   // blank lines collapse at load
    EXPECT_EQ(memo.editor()->toPlainText(), u("订餐：王先生 18:30\n包间V01 需要儿童椅\n"));
    kw::setClock([] { return QDateTime(QDate(2026, 5, 2), QTime(21, 7, 3)); });
    memo.addDate();
    kw::setClock(nullptr);
    EXPECT_EQ(memo.editor()->toPlainText(), u("订餐：王先生 18:30\n包间V01 需要儿童椅\n------2026-05-02 21:07:03------\n"));

    struct Case { QMessageBox::StandardButton answer; bool emptied; };
    for (const Case c : {Case{QMessageBox::No, false}, Case{QMessageBox::Yes, true}}) {
        ModalScript script;
        script.box(c.answer);
        memo.clearButton()->click();
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(script.boxes().at(0).text, u("您确定清空备忘录吗？"));
        EXPECT_EQ(memo.editor()->toPlainText().isEmpty(), c.emptied);
    }
}

TEST_P(BoardGuiTest, AboutHelpAndHomePage) {
    kw::WriteSetting(QStringLiteral("dt"), QStringLiteral("zy"), QStringLiteral("https://kw.example.org/"));
    auto w = openWindow();

    ModalScript script;
    script.on<kw::AboutDialog>([](kw::AboutDialog* d) {
        EXPECT_EQ(d->webLabel()->text(), QStringLiteral("https://kw.example.org/"));
        EXPECT_EQ(d->mailLabel()->text(), QStringLiteral("service@example.com"));
        EXPECT_TRUE(d->grab().save(kwtest::screenshotPath(QStringLiteral("about.png"))));
        QTimer::singleShot(0, d, [d] { QTest::mouseClick(d->mailLabel(), Qt::LeftButton); });
    });
    w->runNavigation(19);   // 关于本软件
    ASSERT_TRUE(script.finished());

    w->runNavigation(16);   // 快速入门: the guide opens inside the program, not in a browser
    w->runNavigation(17);   // 访问主页
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls.at(0), QUrl(QStringLiteral("mailto:service@example.com")));
    EXPECT_EQ(catcher.urls.at(1), QUrl(QStringLiteral("https://kw.example.org/")));
    ASSERT_NE(w->helpWindow(), nullptr);
    EXPECT_TRUE(w->helpWindow()->isVisible());
    EXPECT_TRUE(w->helpWindow()->browser()->toPlainText().contains(u("宾客开单")));
}

TEST_P(BoardGuiTest, ClockShowsTheNewDayAfterMidnight) {
    auto w = openWindow();
    kw::setClock([] { return QDateTime(QDate(2026, 5, 2), QTime(23, 59, 59)); });
    w->updateClock();
    EXPECT_TRUE(w->clockLabel()->text().startsWith(u("2026年05月02日 星期六")));
    kw::setClock([] { return QDateTime(QDate(2026, 5, 3), QTime(0, 0, 0)); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->clockLabel()->text() == u("2026年05月03日 星期日 00:00:00"); }, 5000));
    kw::setClock(nullptr);
}

TEST_P(BoardGuiTest, Screenshot) {
    auto w = openWindow();
    BoardWidget* b = w->board();
    ASSERT_TRUE(b->selectTable(u("A02")));
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(QStringLiteral("board.png"))));

    w->navPanel()->popUp();
    w->navPanel()->showCategoryPage(3);
    EXPECT_EQ(w->navPanel()->pageHeader(), u("物品管理"));
    EXPECT_EQ(w->navPanel()->shownCommands(), (QList<int>{20, 21, 22, 23, 24, 25, 26, 27}));
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(QStringLiteral("board_nav.png"))));
    // Every Chinese caption on the screen (toolbar, board, status page, grid headers and the
    // open navigation panel) is drawn from glyphs of its font, not as empty boxes.
    EXPECT_EQ(kwtest::missingGlyphs(w.get()), QStringList());
    w->navPanel()->hide();

    b->setDisplayMode(BoardWidget::DisplayMode::Report);
    b->toggleConsumptionArea();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(QStringLiteral("board_report.png"))));
}

} // namespace

#include "board_gui_test.moc"

// Offscreen there is no tray host: the icon is refused, nothing breaks, the tip is kept cut.
TEST(TrayIcon, WithoutATrayHostTheWindowStaysAWindow) {
    QWidget w;
    EXPECT_FALSE(kw::ui::AddTrayIcon(&w, QString(200, QChar(u'厨'))));
    EXPECT_FALSE(kw::ui::HasTrayIcon());
    EXPECT_EQ(kw::ui::TrayTip().size(), 127);
    kw::ui::RemoveTrayIcon();
    EXPECT_TRUE(kw::ui::TrayTip().isEmpty());
}

// A cashier's round trip from the board: open a free table, order three items, leave order
// entry; the board shows the table occupied with its total, and xfb holds the lines.
TEST_P(BoardGuiTest, OpenAFreeTableAndOrderThreeItemsFromTheBoard) {
    db().exec(u("INSERT INTO ygb (员工编号, 员工姓名) VALUES ('001', '小王')"));
    db().exec(u("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 成本单价, 销售单价) VALUES "
                "('901', '米饭', 'MF', '主食', '碗', ?, ?), ('902', '清蒸鲈鱼', 'QZLY', '海鲜', '条', ?, ?), "
                "('903', '酸梅汤', 'SMT', '饮料', '杯', ?, ?)"),
              {kw::Money::fromYuan(1).toDb(), kw::Money::fromYuan(2).toDb(), kw::Money::fromYuan(30).toDb(),
               kw::Money::fromYuan(88).toDb(), kw::Money::fromYuan(3).toDb(), kw::Money::fromYuan(8).toDb()});
    auto w = openWindow();
    BoardWidget* b = w->board();
    ASSERT_TRUE(b->selectTable(u("A01")));

    kwtest::ModalScript script;
    script.on<kw::OpenBillDialog>([](kw::OpenBillDialog* d) {
        d->guestsBox()->setText(u("2"));
        d->waiterBox()->setCurrentIndex(d->waiterBox()->findText(u("小王")));
        QTimer::singleShot(0, d->openButton(), &QAbstractButton::click);
    });
    script.on<kw::OrderEntryDialog>([](kw::OrderEntryDialog* d) {
        const struct { const char* no; const char* qty; } items[] = {{"901", "3"}, {"902", "1"}, {"903", "2"}};
        for (const auto& it : items) {
            // By number from the search box: the list opens on one category only.
            d->searchBox()->setText(u(it.no));
            QTest::keyClick(d->searchBox(), Qt::Key_Return);
            const int row = d->productModel()->rowOf(u(it.no));
            ASSERT_GE(row, 0) << it.no;
            d->productList()->selectRow(row);
            d->addButton()->click();
            d->quantityBox()->setText(u(it.qty));
            d->confirmButton()->click();
        }
        QTimer::singleShot(0, d->finishButton(), &QAbstractButton::click);
    });
    w->toolbarAction(0)->trigger();

    EXPECT_TRUE(script.finished());

    // 3 × 2 + 88 + 2 × 8. The board may already show A01 occupied from the refresh after the
    // bill was opened: wait for the one after order entry, which brings the amount.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const kw::BoardItem* i = b->item(u("A01"));
        return i && i->state == u("占用") && i->columns.value(6) == u("110.00");
    }, 5000));
    const kw::BoardItem* a01 = b->item(u("A01"));
    ASSERT_NE(a01, nullptr);
    EXPECT_EQ(a01->columns.value(6), u("110.00"));
    EXPECT_EQ(db().scalar(u("SELECT COUNT(*) FROM xfb WHERE 餐台编号 = 'A01'")).toInt(), 3);
    EXPECT_EQ(kw::Money::fromDb(db().scalar(u("SELECT SUM(消费金额) FROM xfb WHERE 餐台编号 = 'A01'"))), kw::Money::fromYuan(110));
    EXPECT_TRUE(lockFree(u("A01")));
}
