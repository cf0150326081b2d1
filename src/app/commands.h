#pragma once
// Command dispatch: which right guards each command, the table-state preconditions, the table
// lock taken on the way, and which screen opens. The main window only shows the outcome.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include "data/money.h"
#include "service/command_outcome.h"

namespace kw {
class Database;
struct SessionState;
struct BoardItem;

// Commands about the selected table (toolbar 0-4, the table menu, double-click).
enum class TableCommand {
    OpenBill, Checkout, AddConsumption, MergeBills, ChangeTable,                    // toolbar 0-4
    MenuCheckout, MenuAddConsumption, MenuOpenBill, MenuCancelBill, MenuMergeBills, MenuSplitBill,
    MenuChangeTable, MenuDisable, MenuRestore, MenuSeatReservation, MenuReserve,
    DoubleClick
};

// Commands on a consumption line (the line menu).
enum class LineCommand { ReturnDish, TransferDish, GiftDish, CancelGift };

struct NavCommand {
    int index;
    QString caption;
    QString description;
    QString right;         // empty: open to every operator
    Screen screen;
    std::optional<TableCommand> table;   // commands 0-4 act like their toolbar buttons
};
struct NavCategory {
    QString caption;
    QList<int> commands;   // indexes into navCommands()
    QString right;         // for categories that act on click
    Screen screen = Screen::None;
};
const QList<NavCommand>& navCommands();
const NavCommand* navCommand(int index);
const QList<NavCategory>& navCategories();

struct ToolbarButton { QString caption; std::optional<TableCommand> table; int nav = -1; Screen screen = Screen::None; };
const QList<ToolbarButton>& toolbarButtons();   // eleven buttons

// The table menu's entries in order (empty caption = separator).
QStringList tableMenuEntries();
// Enabling of each entry by the table's state: nullopt = left as it was.
std::array<std::optional<bool>, 14> tableMenuEnabling(const QString& state);

class CommandDispatcher {
public:
    CommandDispatcher(Database& main, Database& lock, const SessionState& session, QString currentArea = {})
        : m_main(main), m_lock(lock), m_session(session), m_area(std::move(currentArea)) {}
    // selected: the board's selected table (empty when none); listed: its board item, if any.
    CommandOutcome table(TableCommand cmd, const QString& selected, const BoardItem* listed = nullptr);
    CommandOutcome toolbar(int index, const QString& selected, const BoardItem* listed = nullptr);
    CommandOutcome navigation(int index, const QString& selected = {}, const BoardItem* listed = nullptr);
    CommandOutcome category(int index);
    CommandOutcome line(LineCommand cmd, const QString& table);

private:
    CommandOutcome refuse(const QString& message) const;
    bool allowed(const QString& right) const;
    std::optional<CommandOutcome> leaseOrRefuse(const QStringList& tables, CommandOutcome& open,
                                                QString (*busyMessage)(const QString&) = nullptr);
    std::optional<CommandOutcome> leaseBill(const QString& table, QStringList (*tablesOf)(Database&, const QString&),
                                            CommandOutcome& open, bool mergedMessage);
    CommandOutcome checkoutWithMergeCheck(const QString& table);
    Database& m_main;
    Database& m_lock;
    const SessionState& m_session;
    QString m_area;
};

} // namespace kw
