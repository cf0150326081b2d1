#pragma once
// The table board on screen: area tabs over the list of the area's tables (large icons,
// small icons or a report), the status and memo pages on the right, and below them the
// search bar and the consumption grid of the selected table. What is listed, counted and
// shown comes from app/board.h; this widget only lays it out and keeps the selection.
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include "service/board.h"

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QStandardItemModel;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;

namespace kw {
class MemoWidget;
namespace ui { class Grid; }

class BoardWidget : public QWidget {
    Q_OBJECT
public:
    enum class DisplayMode { Large, Small, Report };

    explicit BoardWidget(QWidget* parent = nullptr);

    // Window load: one tab per area, the first selected and listed; the memo read; the
    // refresh and occupied-time timers started.
    void load();
    // Re-reads the area tabs (after areas were added, renamed or deleted), keeping the area
    // shown when it still exists, and refills the board. The memo pad is left as it is.
    void reloadAreas();

    QString currentArea() const;
    const QList<BoardItem>& items() const { return m_items; }   // as last filled, query order
    const BoardItem* item(const QString& number) const;
    BoardCounts shownCounts() const { return m_shown; }         // what the status page shows
    QStringList listedNumbers() const;                          // in the list's current order

    QString selectedTable() const;
    const BoardItem* selectedItem() const;
    // Selects a listed table, scrolls it into view and shows its consumption. False when
    // the table is not listed.
    bool selectTable(const QString& number);

    void selectArea(int tabIndex);          // what clicking an area tab does
    void applyFilter(BoardFilter filter);   // "过滤显示"
    void setDisplayMode(DisplayMode mode);  // "显示模式"
    DisplayMode displayMode() const { return m_mode; }
    void search(const QString& text);       // "餐台查询"
    void sortByColumn(int column);          // report header click: text order, reversed at each click
    void showConsumption(const QString& table);
    void toggleConsumptionArea();
    bool consumptionEnlarged() const { return m_gridLarge; }

    QTabBar* areaTabs() const { return m_tabs; }
    QAbstractItemView* tableView() const;   // the view now shown
    QTabWidget* sideTabs() const { return m_side; }
    QLabel* areaCaption() const { return m_areaCaption; }
    QLabel* countLabel(int i) const { return m_counts.value(i); }   // 0 total, 1 free … 4 disabled
    QLabel* factLabel(int i) const { return m_facts.value(i); }     // 当前餐台 … 消费金额
    QLabel* consumptionHeading() const { return m_heading; }
    QLabel* lineCountLabel() const { return m_lineCount; }
    QLabel* totalLabel() const { return m_total; }
    ui::Grid* consumptionGrid() const { return m_grid; }
    QStringList selectedLine() const;       // the 22 cells of the selected consumption line
    QLineEdit* searchBox() const { return m_searchBox; }
    QPushButton* searchButton() const { return m_searchButton; }
    QToolButton* toggleButton() const { return m_toggle; }
    MemoWidget* memo() const { return m_memo; }

public slots:
    void requestBoardRefresh();    // conditional refresh (50 ms): only when free/reserved counts moved
    void forceBoardRefresh();      // unconditional refresh (10 ms)
    void reloadCurrentArea();      // "取消过滤"
    void refreshSteps();           // refill the area, keep the selected table
    void updateOccupiedTimes();    // the 60 s timer's job

signals:
    void listPressed();
    // Right click on the selected table.
    void tableMenuRequested(const QString& table, const QString& state, const QPoint& globalPos);
    void tableDoubleClicked(const QString& table);
    // Right click on a consumption line whose 商品类别 is not empty.
    void lineMenuRequested(const QStringList& cells, const QPoint& globalPos);
    // The conditional refresh ran; refilled tells whether it refreshed the list.
    void refreshChecked(bool refilled);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildStatusPage();
    QWidget* buildSearchBar();
    void fill(const QString& area, BoardFilter filter);
    void showCounts(const BoardCounts& counts);
    void clearConsumption();
    void applyConsumptionShare();
    void conditionalRefresh();
    void selectionMoved();
    bool selectQuietly(const QString& number);
    void listMouseUp(QAbstractItemView* view, Qt::MouseButton button, const QPoint& globalPos);
    void applyIconMode(DisplayMode mode);

    QTabBar* m_tabs = nullptr;
    QStandardItemModel* m_model = nullptr;
    QListView* m_icons = nullptr;
    QTreeView* m_report = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTabWidget* m_side = nullptr;
    QLabel* m_areaCaption = nullptr;
    QList<QLabel*> m_counts;
    QList<QLabel*> m_facts;
    MemoWidget* m_memo = nullptr;
    QLineEdit* m_searchBox = nullptr;
    QPushButton* m_searchButton = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_lineCount = nullptr;
    QLabel* m_total = nullptr;
    QToolButton* m_toggle = nullptr;
    ui::Grid* m_grid = nullptr;
    QSplitter* m_splitter = nullptr;
    QTimer* m_conditional = nullptr;
    QTimer* m_force = nullptr;
    QTimer* m_occupied = nullptr;

    QList<BoardItem> m_items;
    BoardCounts m_shown;
    QString m_headingTable;
    DisplayMode m_mode = DisplayMode::Large;
    QPoint m_pressPos;
    bool m_lastUpHitSelected = false;
    bool m_quiet = false;
    bool m_gridLarge = false;
    bool m_shareDragged = false;   // the handle was dragged since the last toggle
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};

} // namespace kw
