#pragma once
// The main window: title, the toolbar of eleven commands, the navigation panel button, the
// table board with its status and memo pages, and the status bar with operator, warehouse,
// department and the clock. Every command goes through CommandDispatcher; the window shows
// the refusal or opens the screen the outcome names.
#include <QDate>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <array>
#include <functional>
#include "app/commands.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace kw {
class BoardWidget;
class HelpWindow;
class NavPanelWidget;
class KitchenBoardWindow;

inline const QString kNotYetAvailable = QStringLiteral("此功能将在后续版本提供");

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    BoardWidget* board() const { return m_board; }
    NavPanelWidget* navPanel() const { return m_nav; }
    QToolButton* navButton() const { return m_navButton; }
    QToolBar* commandBar() const { return m_toolbar; }
    QAction* toolbarAction(int index) const { return m_toolbarActions.value(index); }
    QMenu* tableMenu() const { return m_tableMenu; }
    QMenu* lineMenu() const { return m_lineMenu; }
    QAction* tableMenuAction(int entry) const { return m_tableActions.at(size_t(entry)); }

    // Re-reads the session into the status bar (after every login).
    void refreshStatus();
    void updateClock();

    QLabel* operatorLabel() const { return m_operator; }
    QLabel* clockLabel() const { return m_clock; }

    // "yyyy年MM月dd日 星期X" as the clock shows it.
    static QString dateText(const QDate& date);
    static QString weekdayText(const QDate& date);

    // Commands from the four places that offer them.
    void runToolbar(int index);
    void runNavigation(int navIndex);
    void runCategory(int category);
    void runTableCommand(TableCommand cmd);
    void runLineCommand(LineCommand cmd);
    // Shows the refusal, or opens the screen the outcome names.
    void handleOutcome(const CommandOutcome& outcome);

    // The one place that knows which screens exist: later screens add their case here.
    // Empty for a screen that is still to come.
    using Opener = std::function<void(const CommandOutcome&)>;
    Opener screenOpener(Screen screen);
    Opener afterwards(std::function<bool(const CommandOutcome&)> screen);
    bool hasScreen(Screen screen) { return bool(screenOpener(screen)); }
    void openScreen(const CommandOutcome& outcome);

    // Pops up the table menu with its entries enabled by the table's state.
    void popTableMenu(const QString& state, const QPoint& globalPos);
    void popLineMenu(const QStringList& cells, const QPoint& globalPos);

    // After the handover: hides this window and its panel and asks for the login screen.
    void logOut();

    void showAbout();
    // "后厨传菜管理" (one window per program; raised when already open). Opened for a kitchen
    // workstation (kw --kitchen), closing it ends the program through this window's own close
    // sequence; opened from the board, closing it brings the board back.
    void openKitchenBoard(bool kitchenWorkstation = false);
    KitchenBoardWindow* kitchenBoard() const;
    // F1 and "快速入门": the bundled guide in a window of the program (no browser needed).
    void openHelp();
    HelpWindow* helpWindow() const;   // null until first opened
    void openHomePage();

    // First start: the preferred size where the screen has room for it and its frame,
    // otherwise the available area, maximized (a 1366×768 screen). Never larger than the screen.
    static constexpr QSize kPreferredSize{1280, 800};
    static QRect startGeometry(const QRect& available);
    static bool startsMaximized(const QRect& available);
    void showAtStart();

public slots:
    // For the screens that change tables: refresh the board when free/reserved counts
    // moved, or unconditionally.
    void requestBoardRefresh();
    void forceBoardRefresh();

signals:
    // The close was confirmed; the stores are still open.
    void closing();
    // The window is closed and the lock store compacted: the program should end.
    void exitRequested();
    // The operator handed over the shift: the login screen takes over.
    void loggedOut();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildToolbar();
    void buildMenus();
    void applyAvailability();
    CommandOutcome dispatch(const std::function<CommandOutcome(CommandDispatcher&)>& run);

    BoardWidget* m_board = nullptr;
    NavPanelWidget* m_nav = nullptr;
    QToolButton* m_navButton = nullptr;
    QToolBar* m_toolbar = nullptr;
    QList<QAction*> m_toolbarActions;
    QMenu* m_tableMenu = nullptr;
    std::array<QAction*, 14> m_tableActions{};
    std::array<bool, 14> m_tableStateEnabled{};
    QMenu* m_lineMenu = nullptr;
    QList<QAction*> m_lineActions;
    QLabel* m_operator = nullptr;
    QLabel* m_warehouse = nullptr;
    QLabel* m_department = nullptr;
    QLabel* m_clock = nullptr;
    QTimer* m_clockTimer = nullptr;
    QPointer<HelpWindow> m_help;
    QPointer<KitchenBoardWindow> m_kitchen;
    QDate m_shownDate;
    QString m_datePart;
    bool m_closing = false;
    bool m_quietExit = false;   // asked or decided elsewhere (the kitchen board, data maintenance): no question
};

} // namespace kw
