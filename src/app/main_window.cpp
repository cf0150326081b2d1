/*
 * Builds the main window around the table board and a navigation panel, and routes every command
 * to the database. Toolbar buttons, navigation commands and categories, the table menu and the
 * dish-line menu each gather the board's selection and pass it through dispatch, which builds a
 * CommandDispatcher over the current stores and turns a DbError into an error box. The
 * CommandOutcome that comes back is shown as a message and, when it opens a screen, run by the
 * opener that screenOpener picks for its Screen value. Screens that change bills are wrapped by
 * afterwards so the board refreshes. Closing asks first unless the shift was handed over or a
 * quiet exit was set, then saves occupied times, compacts the lock store and emits exitRequested.
 */
#include "app/main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include "ui/about_dialog.h"
#include "service/board.h"
#include "app/board_widget.h"
#include "app/help_window.h"
#include "app/nav_panel_widget.h"
#include "app/station_presence.h"
#include "app/system_screens.h"
#include "backoffice/setup_screens.h"
#include "backoffice/money_screens.h"
#include "data/app_info.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "inventory/document_screens.h"
#include "inventory/inventory_screens.h"
#include "inventory/stocktaking_dialog.h"
#include "reports/statistics_screens.h"
#include "service/bill_moves_dialog.h"
#include "service/checkout_screen.h"
#include "service/credit_bills_dialog.h"
#include "service/reservations_dialog.h"
#include "service/service_queries_dialog.h"
#include "service/kitchen_board_window.h"
#include "service/service_screens.h"
#include "ui/icons.h"
#include "ui/message.h"
#include "ui/status_notice.h"

namespace kw {

namespace {
const QString kErrorTitle = QStringLiteral("错误");

// The table menu's entries (tableMenuEntries() order; separators have no command) and the
// one screen each of them leads to.
struct MenuEntry { std::optional<TableCommand> cmd; Screen screen; };
// The index is the position in tableMenuEntries(); buildMenus, applyAvailability and popTableMenu
// use the same index into m_tableActions and m_tableStateEnabled, so a menu entry needs a row here
// at the same place.
const std::array<MenuEntry, 14> kTableMenu = {{
    {TableCommand::MenuCheckout, Screen::Checkout},
    {TableCommand::MenuAddConsumption, Screen::OrderEntry},
    {TableCommand::MenuOpenBill, Screen::OpenBill},
    {TableCommand::MenuCancelBill, Screen::BillCancel},
    {std::nullopt, Screen::None},
    {TableCommand::MenuMergeBills, Screen::BillMerge},
    {TableCommand::MenuSplitBill, Screen::BillSplit},
    {TableCommand::MenuChangeTable, Screen::ChangeTable},
    {std::nullopt, Screen::None},
    {TableCommand::MenuDisable, Screen::TableDisable},
    {TableCommand::MenuRestore, Screen::TableRestore},
    {std::nullopt, Screen::None},
    {TableCommand::MenuSeatReservation, Screen::ReservationSeat},
    {TableCommand::MenuReserve, Screen::Reserve},
}};

struct LineEntry { const char16_t* caption; LineCommand cmd; Screen screen; };
// Listed in menu order; buildMenus puts a separator before the third entry, and popLineMenu
// enables the two gift entries from the selected line's state.
const LineEntry kLineMenu[] = {
    {u"宾客退菜", LineCommand::ReturnDish, Screen::ReturnDish},
    {u"菜品转台", LineCommand::TransferDish, Screen::TransferDish},
    {u"菜品赠送", LineCommand::GiftDish, Screen::GiftDish},
    {u"取消赠送", LineCommand::CancelGift, Screen::CancelGift},
};

// Glyph and colour of each toolbar button's icon.
const struct { const char16_t* glyph; QRgb color; } kToolbarLook[] = {
    {u"开", 0x2e9d4a}, {u"结", 0xc0392b}, {u"加", 0xe67e22}, {u"并", 0x8e44ad}, {u"换", 0x16a085}, {u"订", 0xd4a017},
    {u"账", 0x2a6fbf}, {u"库", 0x8e5a2b}, {u"会", 0xb03a8c}, {u"设", 0x5d6d7e}, {u"班", 0x34495e},
};
} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    // 系统设置's 计费设置 page adds and edits billing modes with the form of 房台管理.
    setBillingModeForm([](QWidget* p, const QString& name) { return billingModeScreen(p, name); });
    // The stock documents' product picker adds products with the back office's screen.
    setProductsScreen(&productsScreen);
    setWindowTitle(QString::fromUtf16(kAppName) + QLatin1Char(' ') + QString::fromLatin1(kAppVersion));
    // The same geometry is computed again in showAtStart, which may also maximize.
    const QRect start = startGeometry(screen()->availableGeometry());
    resize(start.size());
    move(start.topLeft());

    buildToolbar();
    new StationHeartbeat(this);   // other workstations see this one running (restore, clearing)

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    m_navButton = new QToolButton(central);
    m_navButton->setObjectName(QStringLiteral("navButton"));
    m_navButton->setText(QStringLiteral("功\n能\n导\n航"));
    m_navButton->setIcon(ui::glyphIcon(QStringLiteral("≡"), QColor(0x8b, 0x1a, 0x1a)));
    m_navButton->setIconSize(QSize(26, 26));
    m_navButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_navButton->setCheckable(true);
    m_navButton->setToolTip(QStringLiteral("打开功能导航"));
    m_navButton->setFixedWidth(44);
    m_navButton->setMinimumHeight(150);
    auto* strip = new QVBoxLayout;
    strip->setContentsMargins(4, 4, 0, 4);
    strip->addWidget(m_navButton);
    strip->addStretch();

    m_board = new BoardWidget(central);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(strip);
    layout->addWidget(m_board, 1);
    setCentralWidget(central);

    // The panel is a child of the central widget but stays outside its layout; placed at (50, 4),
    // it lies over the board just right of the 44-pixel button strip.
    m_nav = new NavPanelWidget(central);
    m_nav->move(50, 4);
    m_nav->setToggleButton(m_navButton);
    connect(m_navButton, &QToolButton::clicked, m_nav, &NavPanelWidget::toggle);
    // Keeps the button's checked state in step with the panel, so hiding the panel any other way
    // (a list press, a command run) also unchecks the button.
    connect(m_nav, &NavPanelWidget::visibilityChanged, m_navButton, &QToolButton::setChecked);
    connect(m_nav, &NavPanelWidget::commandTriggered, this, &MainWindow::runNavigation);
    connect(m_nav, &NavPanelWidget::categoryTriggered, this, &MainWindow::runCategory);
    connect(m_board, &BoardWidget::listPressed, m_nav, &QWidget::hide);

    buildMenus();
    connect(m_board, &BoardWidget::tableMenuRequested, this,
            [this](const QString&, const QString& state, const QPoint& pos) { popTableMenu(state, pos); });
    connect(m_board, &BoardWidget::lineMenuRequested, this, &MainWindow::popLineMenu);
    connect(m_board, &BoardWidget::tableDoubleClicked, this, [this] {
        runTableCommand(TableCommand::DoubleClick);
        m_board->tableView()->setFocus();
    });
    // Must follow buildMenus and the panel's creation, because it sets tooltips on m_tableActions
    // and m_lineActions and enables entries of m_nav.
    applyAvailability();

    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &MainWindow::openHelp);

    m_operator = new QLabel(this);
    m_warehouse = new QLabel(this);
    m_department = new QLabel(QStringLiteral("本机部门："), this);
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("clockLabel"));
    statusBar()->addWidget(m_operator, 1);
    statusBar()->addWidget(m_warehouse, 1);
    statusBar()->addWidget(m_department, 1);
    // Notices from work that finished after its screen closed (a kitchen ticket that failed).
    auto* notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("noticeLabel"));
    // Each posted notice restarts this single-shot timer, so the label clears 60 seconds after the
    // latest notice, not the first.
    auto* noticeTimer = new QTimer(this);
    noticeTimer->setSingleShot(true);
    noticeTimer->setInterval(60000);
    connect(noticeTimer, &QTimer::timeout, notice, &QLabel::clear);
    connect(&ui::statusNotices(), &ui::StatusNotices::posted, this, [notice, noticeTimer](const QString& text) {
        notice->setText(text);
        noticeTimer->start();
    });
    statusBar()->addPermanentWidget(notice);
    statusBar()->addPermanentWidget(m_clock);

    refreshStatus();
    m_clockTimer = new QTimer(this);
    // A tick well under a second keeps the shown seconds in step; the direct updateClock call
    // fills the label before the first tick.
    m_clockTimer->setInterval(300);
    connect(m_clockTimer, &QTimer::timeout, this, &MainWindow::updateClock);
    m_clockTimer->start();
    updateClock();

    // The board loads last, after its menu and double-click signals are connected.
    m_board->load();
}

void MainWindow::buildToolbar() {
    m_toolbar = new QToolBar(QStringLiteral("常用功能"), this);
    m_toolbar->setObjectName(QStringLiteral("commandBar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(36, 36));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    const QList<ToolbarButton>& buttons = toolbarButtons();
    for (int i = 0; i < buttons.size(); ++i) {
        // kToolbarLook has 11 looks; i % 11 starts again from the first when there are more
        // buttons.
        const auto& look = kToolbarLook[i % 11];
        QAction* a = m_toolbar->addAction(ui::glyphIcon(QString::fromUtf16(look.glyph), QColor(look.color)), buttons.at(i).caption);
        a->setObjectName(QStringLiteral("toolbar%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { runToolbar(i); });
        m_toolbarActions << a;
        // Separators follow the 5th and 10th buttons (i == 4 and i == 9), splitting the bar into
        // groups.
        if (i == 4 || i == 9) m_toolbar->addSeparator();
    }
    addToolBar(Qt::TopToolBarArea, m_toolbar);
}

void MainWindow::buildMenus() {
    m_tableMenu = new QMenu(QStringLiteral("营业管理"), this);
    m_tableMenu->setToolTipsVisible(true);
    const QStringList entries = tableMenuEntries();
    // Reads at most 14 entries, the size of kTableMenu. Each position starts as enabled in
    // m_tableStateEnabled, including separators; an empty entry gets a separator and no action.
    for (int i = 0; i < int(entries.size()) && i < 14; ++i) {
        m_tableStateEnabled[size_t(i)] = true;
        if (entries.at(i).isEmpty()) {
            m_tableMenu->addSeparator();
            continue;
        }
        QAction* a = m_tableMenu->addAction(entries.at(i));
        m_tableActions[size_t(i)] = a;
        // An entry with text but no command in kTableMenu gets an action that triggers nothing.
        if (const auto cmd = kTableMenu[size_t(i)].cmd)
            connect(a, &QAction::triggered, this, [this, c = *cmd] { runTableCommand(c); });
    }

    m_lineMenu = new QMenu(QStringLiteral("宾客增加消费"), this);
    m_lineMenu->setToolTipsVisible(true);
    for (int i = 0; i < 4; ++i) {
        // The separator sits between the return and transfer entries and the two gift entries.
        if (i == 2) m_lineMenu->addSeparator();
        QAction* a = m_lineMenu->addAction(QString::fromUtf16(kLineMenu[i].caption));
        connect(a, &QAction::triggered, this, [this, c = kLineMenu[i].cmd] { runLineCommand(c); });
        m_lineActions << a;
    }
}

// Entries whose only effect would be a screen this build does not have are shown disabled.
// The table commands of the toolbar and the navigation stay live: their refusals are real.
void MainWindow::applyAvailability() {
    const QList<ToolbarButton>& buttons = toolbarButtons();
    for (int i = 0; i < buttons.size(); ++i) {
        const ToolbarButton& b = buttons.at(i);
        bool available = true;
        // Table buttons stay enabled; any other button is checked against its navigation command's
        // screen when b.nav >= 0 (e.g. nav 3 uses navCommand(3)->screen), otherwise against
        // b.screen.
        if (!b.table) {
            const NavCommand* c = b.nav >= 0 ? navCommand(b.nav) : nullptr;
            available = hasScreen(c ? c->screen : b.screen);
        }
        m_toolbarActions.at(i)->setEnabled(available);
        m_toolbarActions.at(i)->setToolTip(available ? b.caption : b.caption + QStringLiteral("：") + kNotYetAvailable);
    }
    for (const NavCommand& c : navCommands()) {
        const bool available = c.table || hasScreen(c.screen);
        m_nav->setCommandEnabled(c.index, available, available ? QString() : kNotYetAvailable);
    }
    const QList<NavCategory>& cats = navCategories();
    for (int i = 0; i < cats.size(); ++i) {
        const bool available = cats.at(i).screen == Screen::None || hasScreen(cats.at(i).screen);
        m_nav->setCategoryEnabled(i, available, available ? QString() : kNotYetAvailable);
    }
    // Only tooltips are set here; each table menu entry's enabled state is decided whenever the
    // menu pops up.
    for (size_t i = 0; i < kTableMenu.size(); ++i)
        if (QAction* a = m_tableActions[i]) a->setToolTip(hasScreen(kTableMenu[i].screen) ? QString() : kNotYetAvailable);
    for (int i = 0; i < 4; ++i) m_lineActions.at(i)->setToolTip(hasScreen(kLineMenu[i].screen) ? QString() : kNotYetAvailable);
}

// --- commands ------------------------------------------------------------------------------------

CommandOutcome MainWindow::dispatch(const std::function<CommandOutcome(CommandDispatcher&)>& run) {
    // Without current stores no dispatcher is built and a default outcome comes back; each call
    // builds a fresh dispatcher for the area currently shown.
    if (!hasCurrentStores()) return {};
    try {
        CommandDispatcher d(mainStore(), lockStore(), session(), m_board->currentArea());
        return run(d);
    } catch (const DbError& e) {
        ui::critical(this, e.message(), kErrorTitle);
        return {};
    }
}

void MainWindow::runToolbar(int index) {
    requestBoardRefresh();
    const QList<ToolbarButton>& buttons = toolbarButtons();
    // The index is bounds-checked only for reading the table flag; an out-of-range index still
    // goes to the dispatcher.
    const bool onTable = index >= 0 && index < buttons.size() && buttons.at(index).table;
    if (onTable) m_board->areaTabs()->setFocus();
    // Selection is read before dispatch, so the command works on what was selected when the button
    // was pressed.
    const QString selected = m_board->selectedTable();
    const BoardItem* listed = m_board->selectedItem();
    handleOutcome(dispatch([&](CommandDispatcher& d) { return d.toolbar(index, selected, listed); }));
    if (onTable) m_board->tableView()->setFocus();
}

void MainWindow::runNavigation(int navIndex) {
    m_nav->hide();
    const NavCommand* c = navCommand(navIndex);
    // Only table commands ask for a board refresh first; other navigation commands leave the board
    // as it is.
    if (c && c->table) requestBoardRefresh();
    const QString selected = m_board->selectedTable();
    const BoardItem* listed = m_board->selectedItem();
    handleOutcome(dispatch([&](CommandDispatcher& d) { return d.navigation(navIndex, selected, listed); }));
}

void MainWindow::runCategory(int category) {
    const QList<NavCategory>& cats = navCategories();
    if (category < 0 || category >= cats.size()) return;
    if (!cats.at(category).commands.isEmpty()) {   // a category with a page only shows it
        m_nav->showCategoryPage(category);
        return;
    }
    m_nav->hide();
    handleOutcome(dispatch([&](CommandDispatcher& d) { return d.category(category); }));
}

void MainWindow::runTableCommand(TableCommand cmd) {
    const QString selected = m_board->selectedTable();
    const BoardItem* listed = m_board->selectedItem();
    handleOutcome(dispatch([&](CommandDispatcher& d) { return d.table(cmd, selected, listed); }));
}

void MainWindow::runLineCommand(LineCommand cmd) {
    const QString table = m_board->selectedTable();
    handleOutcome(dispatch([&](CommandDispatcher& d) { return d.line(cmd, table); }));
}

void MainWindow::handleOutcome(const CommandOutcome& o) {
    // The message appears before any screen opens; an empty message shows nothing.
    if (!o.message.isEmpty()) ui::info(this, o.message, o.title);
    if (o.opens()) openScreen(o);   // a lease not taken by a screen ends with the outcome
}

MainWindow::Opener MainWindow::screenOpener(Screen screen) {
    // Any Screen not listed falls to the default empty Opener, which openScreen treats as not
    // available. Each opener captures only this and receives the outcome when it runs.
    switch (screen) {
    case Screen::About: return [this](const CommandOutcome&) { showAbout(); };
    case Screen::Help: return [this](const CommandOutcome&) { openHelp(); };
    case Screen::HomePage: return [this](const CommandOutcome&) { openHomePage(); };
    case Screen::Exit: return [this](const CommandOutcome&) { close(); };
    case Screen::Operators: return [this](const CommandOutcome&) { operatorsScreen(this); };
    case Screen::ChangePassword: return [this](const CommandOutcome&) { changePasswordScreen(this); };
    case Screen::SystemSettings: return [this](const CommandOutcome&) { systemSettingsScreen(this); };
    case Screen::DataMaintenance:
        return [this](const CommandOutcome&) {
            // After clearing or a restore the operator logs in again: the program ends without asking.
            if (dataMaintenanceScreen(this)) { m_quietExit = true; close(); }
        };
    // Screens that change a bill: the board refills afterwards, also when only amounts changed.
    case Screen::OpenBill: return afterwards([this](const CommandOutcome& o) { return openBillScreen(this, o); });
    case Screen::OrderEntry: return afterwards([this](const CommandOutcome& o) { return orderEntryScreen(this, o); });
    case Screen::Checkout: return afterwards([this](const CommandOutcome& o) { return runCheckoutScreen(this, o); });
    case Screen::BillCancel: return afterwards([this](const CommandOutcome& o) { return cancelBillScreen(this, o.table, o.lease); });
    case Screen::ReturnDish:
        // Dish-line screens take the line from the board's current selection when they open, not
        // from the outcome.
        return afterwards([this](const CommandOutcome& o) { return returnDishScreen(this, lineKeyOf(m_board->selectedLine()), o.lease); });
    case Screen::GiftDish:
        return afterwards([this](const CommandOutcome& o) { return giftDishScreen(this, lineKeyOf(m_board->selectedLine()), o.lease); });
    case Screen::CancelGift:
        return afterwards([this](const CommandOutcome& o) { return cancelGiftScreen(this, lineKeyOf(m_board->selectedLine()), o.lease); });
    case Screen::KitchenBoard: return [this](const CommandOutcome&) { openKitchenBoard(); };
    case Screen::CreditBills: return afterwards([this](const CommandOutcome&) { return creditBillsScreen(this); });
    case Screen::GuestConsumptionQuery: return [this](const CommandOutcome&) { guestConsumptionScreen(this); };
    case Screen::ReturnsQuery: return [this](const CommandOutcome&) { returnsQueryScreen(this); };
    case Screen::BillQuery: return [this](const CommandOutcome&) { billQueryScreen(this); };
    case Screen::Statistics: return [this](const CommandOutcome&) { statisticsScreen(this); };
    case Screen::ProfitAnalysis: return [this](const CommandOutcome&) { profitAnalysisScreen(this); };
    case Screen::SalesQuery: return [this](const CommandOutcome&) { salesQueryScreen(this); };
    // Reservations and Reserve open the same list screen; ReservationSituation and ReservationSeat
    // share the situation screen, which also receives the outcome.
    case Screen::Reservations:
    case Screen::Reserve: return afterwards([this](const CommandOutcome&) { return reservationsScreen(this); });
    case Screen::ReservationSituation:
    case Screen::ReservationSeat: return afterwards([this](const CommandOutcome& o) { return reservationSituationScreen(this, o); });
    case Screen::BillMerge: return afterwards([this](const CommandOutcome& o) { return mergeBillsScreen(this, o); });
    case Screen::BillSplit: return afterwards([this](const CommandOutcome&) { return splitBillsScreen(this); });
    case Screen::ChangeTable: return afterwards([this](const CommandOutcome& o) { return changeTableScreen(this, o); });
    case Screen::TransferDish:
        return afterwards([this](const CommandOutcome& o) { return transferDishScreen(this, lineKeyOf(m_board->selectedLine()), o.lease); });
    case Screen::Products: return [this](const CommandOutcome&) { productsScreen(this); };
    case Screen::TablesAreas:
        return [this](const CommandOutcome&) {
            tablesScreen(this);
            m_board->reloadAreas();   // areas may have been added, renamed or deleted
        };
    case Screen::Staff: return [this](const CommandOutcome&) { staffScreen(this); };
    case Screen::CommissionQuery: return [this](const CommandOutcome&) { commissionQueryScreen(this); };
    case Screen::TableDisable: return afterwards([this](const CommandOutcome& o) { return disableTableScreen(this, o.table); });
    case Screen::TableRestore: return afterwards([this](const CommandOutcome& o) { return restoreTableScreen(this, o.table); });
    case Screen::Members: return [this](const CommandOutcome&) { membersScreen(this); };
    case Screen::MemberTypes: return [this](const CommandOutcome&) { memberTypesScreen(this); };
    case Screen::MemberConsumption: return [this](const CommandOutcome&) { memberConsumptionScreen(this); };
    case Screen::IncomeExpense: return [this](const CommandOutcome&) { incomeExpenseScreen(this); };
    // Logs out only when the handover screen reports success; otherwise the window stays as it
    // was.
    case Screen::ShiftHandover: return [this](const CommandOutcome&) { if (shiftHandoverScreen(this)) logOut(); };
    case Screen::Warehouses:
        return [this](const CommandOutcome&) {
            warehousesScreen(this);
            refreshStatus();   // 设为默认 or a rename may have changed the station's warehouse
        };
    case Screen::StockQuery: return [this](const CommandOutcome&) { stockQueryScreen(this); };
    case Screen::Purchases: return [this](const CommandOutcome&) { documentManagerScreen(this, DocKind::Purchase); };
    case Screen::PurchaseReturns: return [this](const CommandOutcome&) { documentManagerScreen(this, DocKind::Return); };
    case Screen::Transfers: return [this](const CommandOutcome&) { documentManagerScreen(this, DocKind::Transfer); };
    case Screen::ConsumptionIssues: return [this](const CommandOutcome&) { documentManagerScreen(this, DocKind::Issue); };
    case Screen::Stocktaking: return [this](const CommandOutcome&) { stocktakingScreen(this); };
    case Screen::Suppliers: return [this](const CommandOutcome&) { suppliersScreen(this); };
    default: return {};
    }
}

void MainWindow::logOut() {
    // The shift is handed over: the window may close without asking, and the next operator
    // logs in on the login screen.
    session().shiftHandedOver = true;
    m_nav->hide();
    // The window is hidden, not closed, so closeEvent's questions and saving steps do not run.
    hide();
    emit loggedOut();
}

MainWindow::Opener MainWindow::afterwards(std::function<bool(const CommandOutcome&)> screen) {
    // A screen that reports a change forces the board to refill; one that reports none only asks
    // for a refresh, so the board is refreshed in some way after every wrapped screen.
    return [this, screen = std::move(screen)](const CommandOutcome& o) {
        if (screen(o)) forceBoardRefresh();
        else requestBoardRefresh();
    };
}

void MainWindow::openScreen(const CommandOutcome& o) {
    if (Opener open = screenOpener(o.screen)) {
        open(o);
        return;
    }
    if (o.lease) o.lease->release();   // nothing will work on the table: its lock goes back at once
    ui::info(this, kNotYetAvailable);
}

void MainWindow::popTableMenu(const QString& state, const QPoint& globalPos) {
    const auto enabling = tableMenuEnabling(state);
    for (size_t i = 0; i < enabling.size(); ++i) {
        // An unknown state leaves each entry as it was.
        if (enabling[i]) m_tableStateEnabled[i] = *enabling[i];
        // An entry is enabled only when the table state allows it and its screen exists; e.g. a
        // state that allows 加单 still leaves it disabled when hasScreen(Screen::OrderEntry) is
        // false.
        if (QAction* a = m_tableActions[i]) a->setEnabled(m_tableStateEnabled[i] && hasScreen(kTableMenu[i].screen));
    }
    m_tableMenu->popup(globalPos);
}

void MainWindow::popLineMenu(const QStringList& cells, const QPoint& globalPos) {
    // QStringList::value returns an empty string past the end, so a line with fewer than 14 cells
    // counts as not a gift: 菜品赠送 is then enabled and 取消赠送 disabled.
    const bool gift = cells.value(13) == u"赠单";
    for (int i = 0; i < 4; ++i) {
        bool on = hasScreen(kLineMenu[i].screen);
        if (kLineMenu[i].cmd == LineCommand::GiftDish) on = on && !gift;
        if (kLineMenu[i].cmd == LineCommand::CancelGift) on = on && gift;
        m_lineActions.at(i)->setEnabled(on);
    }
    m_lineMenu->popup(globalPos);
}

void MainWindow::requestBoardRefresh() { m_board->requestBoardRefresh(); }
void MainWindow::forceBoardRefresh() { m_board->forceBoardRefresh(); }

// --- about, help, home page ------------------------------------------------------------------------

void MainWindow::showAbout() {
    AboutDialog about(this);
    about.exec();
}

// Null until help is first opened.
HelpWindow* MainWindow::helpWindow() const { return m_help.data(); }

void MainWindow::openHelp() {
    // One guide per window, kept when closed: it opens again where the reader left it.
    if (!m_help) m_help = new HelpWindow(this);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void MainWindow::openHomePage() {
    QDesktopServices::openUrl(QUrl::fromUserInput(AboutDialog::webAddress()));
}

// --- size at start ---------------------------------------------------------------------------------------

namespace {
// Room the window manager's frame takes around the window (title bar and borders).
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;
} // namespace

bool MainWindow::startsMaximized(const QRect& available) {
    // True when the preferred size plus the frame exceeds the area in either direction; e.g. a
    // preferred height of 700 on a 720-high area needs 740, so the window starts maximized.
    return kPreferredSize.width() + kFrameWidth > available.width() ||
           kPreferredSize.height() + kFrameHeight > available.height();
}

QRect MainWindow::startGeometry(const QRect& available) {
    // The size shrinks to the area minus the frame in each dimension and never drops below 1×1;
    // e.g. a 1000×700 area allows at most 984×660, centred with about 8 pixels left and right and
    // 20 above and below.
    const QSize size = kPreferredSize.boundedTo(QSize(available.width() - kFrameWidth, available.height() - kFrameHeight));
    QRect r(QPoint(0, 0), size.expandedTo(QSize(1, 1)));
    r.moveCenter(available.center());
    // When the window is larger than the area, centring would push its top-left above or left of
    // it; the clamp keeps the title bar on screen.
    r.moveTopLeft(QPoint(std::max(r.left(), available.left()), std::max(r.top(), available.top())));
    return r;
}

void MainWindow::showAtStart() {
    const QRect available = screen()->availableGeometry();
    const QRect start = startGeometry(available);
    resize(start.size());
    // The normal geometry is set before showMaximized, so restoring from maximized returns to the
    // centred size.
    move(start.topLeft());
    if (startsMaximized(available)) showMaximized();
    else show();
}

// --- status bar ----------------------------------------------------------------------------------------

void MainWindow::refreshStatus() {
    const SessionState& s = session();
    // Reads the session again each time, so calling it after login or after the warehouses screen
    // updates the labels.
    m_operator->setText(QStringLiteral("当前操作员：") + s.operatorName);
    m_warehouse->setText(QStringLiteral("本机仓库：") + s.warehouseName);
    // The department is read at login but kept nowhere on screen: the label stays empty.
}

QString MainWindow::weekdayText(const QDate& date) {
    static const char16_t* const names[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                            u"星期五", u"星期六", u"星期日"};
    const int d = date.dayOfWeek();   // 1 = Monday … 7 = Sunday
    // QDate::dayOfWeek gives 0 for an invalid date, which yields an empty weekday.
    return d >= 1 && d <= 7 ? QString::fromUtf16(names[d - 1]) : QString();
}

QString MainWindow::dateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy年MM月dd日")) + QLatin1Char(' ') + weekdayText(date);
}

void MainWindow::updateClock() {
    const QDateTime t = now();
    // The date part is rebuilt only when the date differs from the one last shown; most ticks only
    // format the time.
    if (t.date() != m_shownDate) {
        m_shownDate = t.date();
        m_datePart = dateText(m_shownDate);
    }
    m_clock->setText(m_datePart + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss")));
}

void MainWindow::openKitchenBoard(bool kitchenWorkstation) {
    if (!m_kitchen) {
        using Closing = KitchenBoardWindow::Closing;
        // The closing mode is fixed when the board is first created; later calls reuse that window
        // whatever kitchenWorkstation they pass.
        m_kitchen = new KitchenBoardWindow(kitchenWorkstation ? Closing::EndsProgram : Closing::BackToBoard);
        m_kitchen->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_kitchen, &KitchenBoardWindow::quitRequested, this, [this] {
            m_quietExit = true;
            // Because of the quiet flag, closeEvent does not ask first; if close() still reports
            // the window was not closed, the flag is cleared so a later close asks again.
            if (!close()) m_quietExit = false;
        });
        connect(m_kitchen, &KitchenBoardWindow::backToBoard, this, [this] {
            // Clears only the minimized bit, keeping a maximized state, before bringing the main
            // window forward.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
            raise();
            activateWindow();
        });
        // The lambda checks its captured pointer before hiding the kitchen board when the main
        // window starts closing.
        connect(this, &MainWindow::closing, m_kitchen, [k = m_kitchen] { if (k) k->hide(); });
    }
    m_kitchen->showNormal();
    m_kitchen->raise();
    m_kitchen->activateWindow();
}

KitchenBoardWindow* MainWindow::kitchenBoard() const { return m_kitchen; }

void MainWindow::closeEvent(QCloseEvent* e) {
    // Once a close has gone through, later close events are accepted at once, without asking or
    // saving again.
    if (m_closing) { e->accept(); return; }
    // The question is skipped after a shift handover (logOut) and after a quiet exit (data
    // maintenance, kitchen board quit).
    if (!session().shiftHandedOver && !m_quietExit &&
        !ui::ask(this, QStringLiteral("确定退出本系统吗？"), ui::kInfoTitle, QMessageBox::Information)) {
        e->ignore();
        return;
    }
    // Set before the saving steps, so a close arriving meanwhile takes the early path.
    m_closing = true;
    m_nav->hide();
    try {
        // The occupied times as the board shows them, before the lock store is compacted.
        if (hasCurrentStores()) StoreOccupiedTimes(mainStore(), m_board->items());
    } catch (const DbError&) {
        // A table removed meanwhile (data clearing) has no row to write: nothing to save.
    }
    // Sent between saving occupied times and compacting, so listeners such as the kitchen board
    // hide before the lock store is compacted.
    emit closing();
    try {
        if (hasCurrentStores()) CompactLockDatabase(lockStore());
    } catch (const DbError&) {
        // Compacting the lock store is housekeeping; the program ends regardless.
    }
    // The clock timer stops before the event is accepted, and exitRequested is emitted last.
    m_clockTimer->stop();
    e->accept();
    emit exitRequested();
}

} // namespace kw
