/*
 * Turns the main window's navigation, toolbar, category, table-menu and consumption-line commands
 * into a CommandOutcome. The outcome is either a refusal message, or a screen to open with the
 * selected table's billing facts and, where that screen changes a bill, a held table lease. Static
 * lists say what each entry opens and which right it needs; toolbar and navigation entries that
 * carry a TableCommand go on to CommandDispatcher::table, which checks the right, then the table's
 * stored state, then the lock. leaseBill reads a bill's tables again under the lease, so a merge
 * or split committed in between is caught. tableMenuEnabling gives the popup menu's enabled flags
 * by table state.
 */
#include "app/commands.h"

#include <QSet>
#include "service/board.h"
#include "data/database.h"
#include "data/records.h"
#include "data/settings.h"
#include "data/states.h"
#include "data/table_lock.h"
#include "data/tables.h"
#include "service/checkout.h"
#include "service/open_bill.h"
#include "service/returns.h"

namespace kw {

namespace {
// Right names passed to allowed(); the same strings also appear inline in navCommands, kMenuRights
// and line().
const QString kOpenRight = QStringLiteral("宾客开单");
const QString kCheckoutRight = QStringLiteral("宾客结账");
const QString kAddRight = QStringLiteral("增加消费");
const QString kMergeRight = QStringLiteral("账单合并");
const QString kChangeRight = QStringLiteral("宾客换台");
// Refusal texts shared by several commands in table().
const QString kNotOpened = QStringLiteral("此餐台尚未开单，请选择开单的餐台！");
const QString kDisabled = QStringLiteral("此餐台已经停用！");

// The columns of one ctb row that the commands use; exists stays false and state stays Unknown
// when no row is read, so callers test exists before state.
struct TableFacts {
    bool exists = false;
    TableState state = TableState::Unknown;
    QString billingMode, seats, waiter, area;
    bool merged = false, mainTable = false;
    QString mainNumber;
};

// An empty number or an unmatched row gives default facts without further work; otherwise the row
// is converted once and its fields copied.
TableFacts readTable(Database& db, const QString& table) {
    TableFacts f;
    if (table.isEmpty()) return f;
    const RowSet rs = db.query(QStringLiteral("SELECT ") + rec::DiningTable::selectColumns() + QStringLiteral(" FROM ctb WHERE 餐台编号 = ?"),
                               {table});
    if (rs.isEmpty()) return f;
    const rec::DiningTable t = rec::DiningTable::fromRow(rs.first());
    f.exists = true;
    f.state = t.tableState;
    f.billingMode = t.billingMode;
    f.seats = rs.first().isNull(tbl::ctb::seats) ? QString() : QString::number(t.seats);   // none entered: no number
    f.waiter = t.waiter;
    f.merged = t.merged;
    f.mainTable = t.mainTable;
    f.mainNumber = t.mainTableNo;
    f.area = t.tableArea;
    return f;
}

// Pairs a table-menu command with the right it needs. MenuDisable and MenuRestore share one right,
// and MenuReserve uses the open-bill right; commands not listed here get no right check in the
// loop in table().
struct RightOf { TableCommand cmd; const char16_t* right; };
const RightOf kMenuRights[] = {
    {TableCommand::MenuCheckout, u"宾客结账"},        {TableCommand::MenuAddConsumption, u"增加消费"},
    {TableCommand::MenuOpenBill, u"宾客开单"},        {TableCommand::MenuCancelBill, u"宾客退单"},
    {TableCommand::MenuSplitBill, u"账单拆分"},       {TableCommand::MenuDisable, u"餐台停用及恢复"},
    {TableCommand::MenuRestore, u"餐台停用及恢复"},   {TableCommand::MenuSeatReservation, u"预订管理"},
    {TableCommand::MenuReserve, u"宾客开单"},
};
} // namespace

// An entry's index is the key navCommand searches for, not its position: there is no 18, so from
// 19 on position and index differ. Entries with a TableCommand are handled by table(); the others
// need only their right, and an empty right needs none.
const QList<NavCommand>& navCommands() {
    using S = Screen;
    static const QList<NavCommand> list = {
        {0, QStringLiteral("宾客开单"), QStringLiteral("宾客选定餐台，即可开单"), kOpenRight, S::OpenBill, TableCommand::OpenBill},
        {1, QStringLiteral("宾客结账"), QStringLiteral("选择要结账的餐台，点击“宾客结账”。"), kCheckoutRight, S::Checkout, TableCommand::Checkout},
        {2, QStringLiteral("增加商品"), QStringLiteral("为宾客增加消费商品。"), kAddRight, S::OrderEntry, TableCommand::AddConsumption},
        {3, QStringLiteral("账单合并"), QStringLiteral("宾客合并账单。"), kMergeRight, S::BillMerge, TableCommand::MergeBills},
        {4, QStringLiteral("宾客换台"), QStringLiteral("宾客调换餐台。"), kChangeRight, S::ChangeTable, TableCommand::ChangeTable},
        {5, QStringLiteral("预订管理"), QStringLiteral("管理宾客预订；预订开台。"), QStringLiteral("预订管理"), S::Reservations, {}},
        {6, QStringLiteral("宾客消费查询"), QStringLiteral("查询在店宾客消费信息。"), QStringLiteral("宾客消费查询"), S::GuestConsumptionQuery, {}},
        {7, QStringLiteral("商品销售查询"), QStringLiteral("查询商品销售明细。"), QStringLiteral("商品销售查询"), S::SalesQuery, {}},
        {8, QStringLiteral("宾客退单查询"), QStringLiteral("查询被宾客退回的商品。"), QStringLiteral("宾客退单查询"), S::ReturnsQuery, {}},
        {9, QStringLiteral("挂账查询"), QStringLiteral("查询挂账账单及挂账结账。"), QStringLiteral("挂单查询"), S::CreditBills, {}},
        {10, QStringLiteral("账单查询"), QStringLiteral("查询账单状态及明细。"), QStringLiteral("账单查询"), S::BillQuery, {}},
        {11, QStringLiteral("营业统计"), QStringLiteral("营业统计报表。"), QStringLiteral("营业统计"), S::Statistics, {}},
        // Profit figures come from the same settled bills as the statistics: same right.
        {12, QStringLiteral("利润分析"), QStringLiteral("营业商品销售利润分析。"), QStringLiteral("营业统计"), S::ProfitAnalysis, {}},
        {13, QStringLiteral("基本商品管理"), QStringLiteral("添加管理基本菜品、酒水等商品。"), QStringLiteral("系统管理"), S::Products, {}},
        {14, QStringLiteral("房台管理"), QStringLiteral("添加管理餐台及餐台区域。"), QStringLiteral("系统管理"), S::TablesAreas, {}},
        {15, QStringLiteral("员工管理"), QStringLiteral("添加，编辑员工。"), QStringLiteral("系统管理"), S::Staff, {}},
        {16, QStringLiteral("快速入门"), QStringLiteral("使用帮助手册快速入门。"), QString(), S::Help, {}},
        {17, QStringLiteral("访问主页"), QStringLiteral("访问主页获取最新的信息。"), QString(), S::HomePage, {}},
        {19, QStringLiteral("关于本软件"), QStringLiteral("软件说明"), QString(), S::About, {}},
        {20, QStringLiteral("仓库管理"), QStringLiteral("添加、修改、删除仓库。"), QStringLiteral("物品管理"), S::Warehouses, {}},
        {21, QStringLiteral("供货商管理"), QStringLiteral("供货商添加、编辑、及供货信息查询。"), QStringLiteral("物品管理"), S::Suppliers, {}},
        {22, QStringLiteral("商品采购"), QStringLiteral("商品采购入库及采购单据查询管理。"), QStringLiteral("物品管理"), S::Purchases, {}},
        {23, QStringLiteral("商品退货"), QStringLiteral("商品退货管理"), QStringLiteral("物品管理"), S::PurchaseReturns, {}},
        {24, QStringLiteral("消耗品出库"), QStringLiteral("消耗品出库管理。"), QStringLiteral("物品管理"), S::ConsumptionIssues, {}},
        {25, QStringLiteral("库存调拨"), QStringLiteral("库存调拨管理。"), QStringLiteral("物品管理"), S::Transfers, {}},
        {26, QStringLiteral("库存查询"), QStringLiteral("库存查询 、报警。"), QStringLiteral("物品管理"), S::StockQuery, {}},
        {27, QStringLiteral("库存盘点"), QStringLiteral("库存盘点管理。"), QStringLiteral("物品管理"), S::Stocktaking, {}},
        {28, QStringLiteral("会员类型"), QStringLiteral("会员类型管理。"), QStringLiteral("会员管理"), S::MemberTypes, {}},
        {29, QStringLiteral("会员信息维护"), QStringLiteral("维护会员基本信息。"), QStringLiteral("会员管理"), S::Members, {}},
        {30, QStringLiteral("会员消费查询"), QStringLiteral("查询会员消费情况。"), QStringLiteral("会员管理"), S::MemberConsumption, {}},
        {31, QStringLiteral("系统设置"), QStringLiteral("设置管理系统基本功能。"), QStringLiteral("系统管理"), S::SystemSettings, {}},
        // Cash in and out of the drawer is back-office bookkeeping: the system-management right.
        {32, QStringLiteral("收入支出"), QStringLiteral("收入支出管理。"), QStringLiteral("系统管理"), S::IncomeExpense, {}},
        // Commission figures are staff earnings from settled bills: the statistics right.
        {33, QStringLiteral("员工提成查询"), QStringLiteral("员工业绩提成查询。"), QStringLiteral("营业统计"), S::CommissionQuery, {}},
        {34, QStringLiteral("管理员设置"), QStringLiteral("添加管理员、设置管理员权限。"), QStringLiteral("系统管理"), S::Operators, {}},
        // The kitchen's own window; kitchen staff need no cashier right to open it.
        {35, QStringLiteral("后厨传菜管理"), QStringLiteral("后厨上菜、传菜管理。"), QString(), S::KitchenBoard, {}},
    };
    return list;
}

// Linear search by index; an unknown index such as 18 gives null, which navigation() turns into an
// empty outcome.
const NavCommand* navCommand(int index) {
    for (const NavCommand& c : navCommands())
        if (c.index == index) return &c;
    return nullptr;
}

// Each category lists the navigation indexes shown under it. A category with a screen opens that
// screen directly after its right is checked. category() indexes this list by position.
const QList<NavCategory>& navCategories() {
    static const QList<NavCategory> list = {
        {QStringLiteral("营业管理"), {0, 1, 2, 3, 4, 5, 32, 35}, {}, Screen::None},
        {QStringLiteral("营业查询"), {6, 7, 8, 9, 10, 11, 12, 33}, {}, Screen::None},
        {QStringLiteral("基本设置"), {13, 14, 15, 31, 34}, {}, Screen::None},
        {QStringLiteral("物品管理"), {20, 21, 22, 23, 24, 25, 26, 27}, {}, Screen::None},
        {QStringLiteral("会员管理"), {28, 29, 30}, {}, Screen::None},
        {QStringLiteral("数据维护"), {}, QStringLiteral("数据维护"), Screen::DataMaintenance},
        {QStringLiteral("帮助信息"), {16, 17, 19}, {}, Screen::None},
        {QStringLiteral("退出系统"), {}, {}, Screen::Exit},
        {QStringLiteral("修改口令"), {}, {}, Screen::ChangePassword},
    };
    return list;
}

// A button runs a table command, or a navigation index given as the third field, or else its own
// screen, as 交班管理 does with index -1. toolbar() uses the button's position in this list.
const QList<ToolbarButton>& toolbarButtons() {
    static const QList<ToolbarButton> list = {
        {QStringLiteral("宾客开单"), TableCommand::OpenBill},
        {QStringLiteral("宾客结账"), TableCommand::Checkout},
        {QStringLiteral("增加消费"), TableCommand::AddConsumption},
        {QStringLiteral("账单合并"), TableCommand::MergeBills},
        {QStringLiteral("宾客换台"), TableCommand::ChangeTable},
        {QStringLiteral("预订管理"), {}, 5},
        {QStringLiteral("账单查询"), {}, 10},
        {QStringLiteral("库存查询"), {}, 26},
        {QStringLiteral("会员管理"), {}, 29},
        {QStringLiteral("系统设置"), {}, 31},
        {QStringLiteral("交班管理"), {}, -1, Screen::ShiftHandover},
    };
    return list;
}

// Fourteen entries, with empty strings as separators at positions 4, 8 and 11; the positions match
// the array returned by tableMenuEnabling.
QStringList tableMenuEntries() {
    return {QStringLiteral("宾客结账"), QStringLiteral("增加消费"), QStringLiteral("宾客开单"), QStringLiteral("宾客退单"), QString(),
            QStringLiteral("账单合并"), QStringLiteral("账单拆分"), QStringLiteral("宾客换台"), QString(),
            QStringLiteral("餐台停用"), QStringLiteral("停用恢复"), QString(),
            QStringLiteral("预订入座"), QStringLiteral("宾客预订")};
}

// Unset entries leave the menu item as it was. For example, an occupied state (icon 2) sets 0, 1,
// 3, 5, 6 and 7 to true and 2, 9, 10 and 12 to false, and leaves 4, 8, 11 and 13 unset.
std::array<std::optional<bool>, 14> tableMenuEnabling(const QString& state) {
    std::array<std::optional<bool>, 14> e{};
    const int s = stateIcon(state);
    // An icon of 0 leaves every entry unset.
    if (s == 0) return e;
    const bool free = s == 1, occupied = s == 2, reserved = s == 3, disabled = s == 4;
    e[0] = e[1] = e[3] = occupied;            // 宾客结账, 增加消费, 宾客退单
    e[2] = free || reserved;                  // 宾客开单
    e[5] = e[6] = e[7] = occupied;            // 账单合并, 账单拆分, 宾客换台
    e[9] = free || reserved;                  // 餐台停用
    e[10] = disabled;                         // 停用恢复
    e[12] = reserved;                         // 预订入座
    return e;                                 // 宾客预订 and separators stay as they were
}

// The refusal carries only the message: no screen and no lease, so whatever a caller had already
// put into its own outcome is dropped.
CommandOutcome CommandDispatcher::refuse(const QString& message) const {
    CommandOutcome o;
    o.message = message;
    return o;
}

// An empty right is always allowed, as for the help entries and the kitchen board.
bool CommandDispatcher::allowed(const QString& right) const {
    // Rights are loaded as "T"/"F" for all 22 columns; anything unloaded counts as refused.
    return right.isEmpty() || m_session.hasRight(right);
}

// Returns a refusal when the lease is refused; otherwise it stores the lease in open and returns
// nullopt, which lets callers write "if (auto busy = …) return *busy".
std::optional<CommandOutcome> CommandDispatcher::leaseOrRefuse(const QStringList& tables, CommandOutcome& open,
                                                               QString (*busyMessage)(const QString&)) {
    auto lease = TableLease::acquire(m_main, m_lock, tables, busyMessage);
    if (lease.refused()) return refuse(lease.message());
    open.lease = *lease;
    return std::nullopt;
}

// Names the busy member table of a merged bill.
static QString mergedBusy(const QString& table) {
    return QStringLiteral("合并账单包含的： ") + table + QStringLiteral(" 正在被操作！请稍后重试。");
}

std::optional<CommandOutcome> CommandDispatcher::leaseBill(const QString& table, QStringList (*tablesOf)(Database&, const QString&),
                                                           CommandOutcome& open, bool mergedMessage) {
    // The tables are read before their locks are held: a merge or split committed in between
    // changes them. Read again under the lease, and take it again for what the store now says.
    QStringList want = tablesOf(m_main, table);
    // At most three rounds. For example, if want is {A} and a merge has meanwhile made it {A, B},
    // the lease on A is released, want becomes {A, B}, and the next round locks both.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The merged-bill busy text is used only when asked for and when the bill spans more than
        // one table.
        if (auto busy = leaseOrRefuse(want, open, mergedMessage && want.size() > 1 ? mergedBusy : nullptr)) return busy;
        const QStringList now = tablesOf(m_main, table);
        // Comparing as sets ignores order and duplicates, so only a real change of tables causes a
        // retry.
        if (QSet<QString>(now.begin(), now.end()) == QSet<QString>(want.begin(), want.end())) return std::nullopt;
        // The stale lease is released before the next attempt, so its locks are not still held
        // while the new set is taken.
        open.lease->release();
        open.lease.reset();
        want = now;
    }
    // Three mismatching reads in a row give up with the table-busy message.
    return refuse(QString::fromUtf16(kTableBusyMessage));
}

// Screen and table are set before the lease; on refusal the returned outcome is a fresh one, so
// they do not reach the caller.
CommandOutcome CommandDispatcher::checkoutWithMergeCheck(const QString& table) {
    CommandOutcome open;
    open.screen = Screen::Checkout;
    open.table = table;
    // A single table is locked too: checkout deletes the table's lines, and lines ordered
    // meanwhile on another station would be lost with them. A merged bill: every table of it,
    // all or none, so a member table busy elsewhere refuses the checkout instead of being
    // settled without its lock.
    if (auto busy = leaseBill(table, BillTables, open, true)) return *busy;
    return open;
}

// The table's row is read once. The lambdas below share open and f by reference, so every screen
// they open comes with the table, billing mode, seats and waiter filled in.
CommandOutcome CommandDispatcher::table(TableCommand cmd, const QString& selected, const BoardItem*) {
    const TableFacts f = readTable(m_main, selected);
    CommandOutcome open;
    open.table = selected;
    open.billingMode = f.billingMode;
    open.seats = f.seats;
    open.waiter = f.waiter;
    auto openBill = [&]() -> CommandOutcome {
        if (auto busy = leaseOrRefuse({selected}, open)) return *busy;
        open.screen = Screen::OpenBill;
        // The table's own area: with "全部餐台" selected the tab name is no area at all.
        open.areaMinimum = areaMinimum(m_main, f.area);
        return open;
    };
    auto orderEntry = [&]() -> CommandOutcome {
        if (auto busy = leaseOrRefuse({selected}, open)) return *busy;
        open.screen = Screen::OrderEntry;
        return open;
    };
    auto screenOnly = [&](Screen s) { open.screen = s; return open; };
    auto withLock = [&](Screen s) -> CommandOutcome {
        if (auto busy = leaseOrRefuse({selected}, open)) return *busy;
        open.screen = s;
        return open;
    };

    // Toolbar commands check the right first, then that the table exists, then its state; a state
    // none of the branches names returns an empty outcome.
    switch (cmd) {
    case TableCommand::OpenBill:
        if (!allowed(kOpenRight)) return refuse(kNoRightMessage);
        if (!f.exists) return refuse(QStringLiteral("请选择要开单的餐台。"));
        if (f.state == TableState::Free) return openBill();
        if (f.state == TableState::Occupied) return refuse(QStringLiteral("此餐台正在使用！"));
        // A reserved table goes to the reservation screen without a lease.
        if (f.state == TableState::Reserved) return screenOnly(Screen::ReservationSituation);
        if (f.state == TableState::Disabled) return refuse(kDisabled);
        return {};
    case TableCommand::Checkout:
        if (!allowed(kCheckoutRight)) return refuse(kNoRightMessage);
        if (!f.exists) return refuse(QStringLiteral("请选择要结账的餐台。"));
        if (f.state == TableState::Free) return refuse(QStringLiteral("请选择结账的餐台！"));
        // Reserved, disabled or unknown tables fall through to an empty outcome with no message.
        if (f.state == TableState::Occupied) return checkoutWithMergeCheck(selected);
        return {};
    case TableCommand::AddConsumption:
        if (!allowed(kAddRight)) return refuse(kNoRightMessage);
        if (!f.exists) return refuse(QStringLiteral("请选择消费的餐台。"));
        if (f.state == TableState::Free || f.state == TableState::Reserved) return refuse(kNotOpened);
        if (f.state == TableState::Disabled) return refuse(kDisabled);
        if (f.state == TableState::Occupied) return orderEntry();
        return {};
    case TableCommand::MergeBills:
    case TableCommand::MenuMergeBills:
        if (!allowed(kMergeRight)) return refuse(kNoRightMessage);
        if (!f.exists) return refuse(QStringLiteral("请选择要合并的餐台。"));
        if (f.state == TableState::Free || f.state == TableState::Reserved) return refuse(kNotOpened);
        if (f.state == TableState::Disabled) return refuse(kDisabled);
        if (f.state != TableState::Occupied) return {};
        // A member of a merged bill cannot start a merge; its main table can.
        if (f.merged && !f.mainTable) return refuse(QStringLiteral("此餐台已经合并到其它餐台。"));
        return withLock(Screen::BillMerge);
    case TableCommand::ChangeTable:
    case TableCommand::MenuChangeTable:
        if (!allowed(kChangeRight)) return refuse(kNoRightMessage);
        if (!f.exists) return refuse(QStringLiteral("请选择要更换的餐台。"));
        if (f.state == TableState::Free || f.state == TableState::Reserved) return refuse(kNotOpened);
        if (f.state == TableState::Disabled) return refuse(kDisabled);
        if (f.state != TableState::Occupied) return {};
        // Any merged table, main or member, is refused.
        if (f.merged) return refuse(QStringLiteral("并单的餐台禁止换台。"));
        return withLock(Screen::ChangeTable);
    // Double click checks the right that fits the state: free and reserved need the open-bill
    // right, occupied needs the add right; an unknown table does nothing.
    case TableCommand::DoubleClick:
        if (!f.exists) return {};
        if (f.state == TableState::Free) return allowed(kOpenRight) ? openBill() : refuse(kNoRightMessage);
        if (f.state == TableState::Reserved) return allowed(kOpenRight) ? screenOnly(Screen::ReservationSituation) : refuse(kNoRightMessage);
        if (f.state == TableState::Disabled) return refuse(kDisabled);
        if (f.state == TableState::Occupied) return allowed(kAddRight) ? orderEntry() : refuse(kNoRightMessage);
        return {};
    default:
        break;
    }

    // The rest of the table menu: enabled by state when it pops up, so only the right and the
    // lock are checked. Entries that are also toolbar commands share their checks above.
    for (const RightOf& r : kMenuRights) {
        // Only the first matching entry is checked; commands not in kMenuRights skip the right
        // check.
        if (r.cmd != cmd) continue;
        if (!allowed(QString::fromUtf16(r.right))) return refuse(kNoRightMessage);
        break;
    }
    // A missing table ends a menu command with an empty outcome, after its right has passed.
    if (!f.exists) return {};
    switch (cmd) {
    // The menu enabled this entry by state when it popped up, so the stored state is not tested
    // again.
    case TableCommand::MenuCheckout: return checkoutWithMergeCheck(selected);
    case TableCommand::MenuAddConsumption: return orderEntry();
    case TableCommand::MenuOpenBill: return openBill();
    case TableCommand::MenuCancelBill:
        // A member table leaving its merged bill changes the main table's records as well.
        if (auto busy = leaseBill(selected, CancelBillTables, open, false)) return *busy;
        open.screen = Screen::BillCancel;
        return open;
    // These screens open without a lease.
    case TableCommand::MenuSplitBill: return screenOnly(Screen::BillSplit);
    case TableCommand::MenuDisable: return screenOnly(Screen::TableDisable);
    case TableCommand::MenuRestore: return screenOnly(Screen::TableRestore);
    case TableCommand::MenuSeatReservation: return screenOnly(Screen::ReservationSeat);
    case TableCommand::MenuReserve: return screenOnly(Screen::Reserve);
    default: return {};
    }
}

// An index out of range gives an empty outcome. A button with no table command and no navigation
// index opens its screen with no right check.
CommandOutcome CommandDispatcher::toolbar(int index, const QString& selected, const BoardItem* listed) {
    const QList<ToolbarButton>& buttons = toolbarButtons();
    if (index < 0 || index >= buttons.size()) return {};
    const ToolbarButton& b = buttons.at(index);
    if (b.table) return table(*b.table, selected, listed);
    if (b.nav >= 0) return navigation(b.nav, selected, listed);
    CommandOutcome o;
    o.screen = b.screen;
    return o;
}

// Entries carrying a table command are checked in table(); all other entries need only their
// right, and an unknown index gives an empty outcome.
CommandOutcome CommandDispatcher::navigation(int index, const QString& selected, const BoardItem* listed) {
    const NavCommand* c = navCommand(index);
    if (!c) return {};
    if (c->table) return table(*c->table, selected, listed);
    if (!allowed(c->right)) return refuse(kNoRightMessage);
    CommandOutcome o;
    o.screen = c->screen;
    return o;
}

// An empty right opens the category's screen without a check; categories whose screen is None
// return an outcome with that screen.
CommandOutcome CommandDispatcher::category(int index) {
    const QList<NavCategory>& cats = navCategories();
    if (index < 0 || index >= cats.size()) return {};
    const NavCategory& c = cats.at(index);
    if (!allowed(c.right)) return refuse(kNoRightMessage);
    CommandOutcome o;
    o.screen = c.screen;
    return o;
}

// CancelGift needs the same right as GiftDish; a command not in the list gives an empty outcome.
CommandOutcome CommandDispatcher::line(LineCommand cmd, const QString& table) {
    static const struct { LineCommand cmd; const char16_t* right; Screen screen; } lines[] = {
        {LineCommand::ReturnDish, u"宾客退菜", Screen::ReturnDish},
        {LineCommand::TransferDish, u"菜品转台", Screen::TransferDish},
        {LineCommand::GiftDish, u"宾客赠菜", Screen::GiftDish},
        {LineCommand::CancelGift, u"宾客赠菜", Screen::CancelGift},
    };
    for (const auto& l : lines) {
        if (l.cmd != cmd) continue;
        if (!allowed(QString::fromUtf16(l.right))) return refuse(kNoRightMessage);
        CommandOutcome o;
        o.table = table;
        // A line changes its table's bill: the table's lease keeps it from a checkout or
        // another return running elsewhere.
        if (auto busy = leaseOrRefuse({table}, o)) return *busy;
        o.screen = l.screen;
        return o;
    }
    return {};
}

} // namespace kw
