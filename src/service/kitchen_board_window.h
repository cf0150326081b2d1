#pragma once
// "后厨传菜管理": the kitchen's window beside the table board. It lists the occupied tables,
// the dishes of the selected one (red = not served yet) and every dish still waiting, marks
// dishes served, refreshes itself every minute and lives in its own tray icon.
#include <QList>
#include <QMainWindow>
#include "data/consumption_line.h"

class QLabel;
class QMenu;
class QTableView;
class QTimer;

namespace kw {
namespace ui { class TextTableModel; }

class ProductListView;

class KitchenBoardWindow : public QMainWindow {
    Q_OBJECT
public:
    // A kitchen workstation (kw --kitchen) works in this window only, so closing it ends the
    // program; opened from the table board, closing it goes back to the board.
    enum class Closing { EndsProgram, BackToBoard };
    explicit KitchenBoardWindow(Closing closing = Closing::EndsProgram, QWidget* parent = nullptr);
    ~KitchenBoardWindow() override;

    void refresh();                       // "立即刷新" and the timer
    void showTable(const QString& table); // the line grid of a table
    QString shownTable() const { return m_shown; }
    int waitingCount() const;

signals:
    // The operator confirmed closing: the program ends through the main window's close sequence.
    void quitRequested();
    // Closed in BackToBoard mode: the table board takes over again.
    void backToBoard();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void serve(bool served);
    void fillLines();
    QString selectedTable() const;

    QLabel* m_tableCount = nullptr;
    QLabel* m_lineCaption = nullptr;
    QLabel* m_waitingCount = nullptr;
    QTableView* m_tables = nullptr;
    ProductListView* m_lines = nullptr;
    QTableView* m_waiting = nullptr;
    ui::TextTableModel* m_tableModel = nullptr;
    ui::TextTableModel* m_lineModel = nullptr;
    ui::TextTableModel* m_waitingModel = nullptr;
    QMenu* m_trayMenu = nullptr;
    QTimer* m_timer = nullptr;
    QString m_shown;
    QList<ConsumptionLine> m_dishes;
    Closing m_closing;
    bool m_confirmedClose = false;
};

} // namespace kw
