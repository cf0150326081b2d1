/*
 * Builds and drives the board screen. Area tabs sit over a table list shown as large icons, small
 * icons or a report, next to a side page of counts and facts for the selected table, with a
 * consumption grid below under a splitter. Both list views share one QStandardItemModel, which
 * fill() refills from FillBoard, while m_items keeps the matching BoardItems for lookups by
 * number. Selection changes feed showConsumption; m_quiet keeps programmatic reselection from
 * reloading the grid, and m_headingTable records which table the grid shows. Three timers drive
 * background work: a 50 ms conditional check, a 10 ms forced refill and a minute tick for occupied
 * times.
 */
#include "app/board_widget.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>
#include "app/memo_widget.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "data/consumption_line.h"
#include "ui/grid.h"
#include "ui/icons.h"
#include "ui/message.h"
#include "ui/store_guard.h"

namespace kw {

namespace {
const QString kErrorTitle = QStringLiteral("错误");
// Role under which fill stores each table number on the row's first cell.
const int kNumberRole = Qt::UserRole + 1;

// The consumption grid's visible columns and their share of its width, in percent.
const QList<QPair<int, int>> kGridShares = {{2, 9}, {3, 20}, {4, 10}, {6, 10}, {7, 10}, {8, 10}, {16, 31}};

// A vertical splitter that tells when it has laid its parts out after a resize.
class ResizeAwareSplitter : public QSplitter {
public:
    explicit ResizeAwareSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent) {}
    std::function<void()> afterResize;
protected:
    // The base handler runs first, so sizes() already holds the new geometry when afterResize
    // reads it.
    void resizeEvent(QResizeEvent* e) override {
        QSplitter::resizeEvent(e);
        if (afterResize) afterResize();
    }
};

// Builds the multi-line tooltip from the item's display columns. value() gives an empty string for
// a missing index. Guest count, amount and opening time appear only for occupied tables (icon 2),
// and occupied time and waiter only when they are non-empty.
QString itemToolTip(const BoardItem& it) {
    const QStringList& c = it.columns;
    QString tip = QStringLiteral("餐台 %1（%2）").arg(it.number, it.state);
    tip += QStringLiteral("\n计费方式：") + c.value(2) + QStringLiteral("\n座位数：") + c.value(3);
    if (it.icon == 2) {
        tip += QStringLiteral("\n宾客人数：") + c.value(4) + QStringLiteral("\n消费金额：") + c.value(6) +
               QStringLiteral("\n进店时间：") + c.value(7);
        if (!c.value(8).isEmpty()) tip += QStringLiteral("\n占用时间：") + c.value(8);
        if (!c.value(9).isEmpty()) tip += QStringLiteral("\n服务员：") + c.value(9);
    }
    return tip;
}
} // namespace

BoardWidget::BoardWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("boardWidget"));

    // --- area tabs over the table list -----------------------------------------------------
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("areaTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    // currentChanged reports -1 when the bar empties; that index is filtered out here.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) { if (i >= 0) selectArea(i); });

    // One eleven-column model backs both the icon list and the report view. Each view keeps its
    // own selection model, which is why setDisplayMode carries the selection across by number.
    m_model = new QStandardItemModel(0, int(boardHeaders().size()), this);
    m_model->setHorizontalHeaderLabels(boardHeaders());

    m_icons = new QListView(this);
    m_icons->setObjectName(QStringLiteral("tableIcons"));
    m_icons->setModel(m_model);
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setWrapping(true);
    m_icons->setFlow(QListView::LeftToRight);
    m_icons->setUniformItemSizes(true);
    m_icons->setSelectionMode(QAbstractItemView::SingleSelection);
    m_icons->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_report = new QTreeView(this);
    m_report->setObjectName(QStringLiteral("tableReport"));
    m_report->setModel(m_model);
    m_report->setRootIsDecorated(false);
    m_report->setItemsExpandable(false);
    m_report->setUniformRowHeights(true);
    m_report->setAlternatingRowColors(true);
    m_report->setSelectionMode(QAbstractItemView::SingleSelection);
    m_report->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_report->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_report->setIconSize(QSize(20, 20));
    // Sorting is left to sortByColumn on header clicks, so the next fill can return the rows to
    // query order.
    m_report->setSortingEnabled(false);
    m_report->header()->setSectionsClickable(true);
    m_report->header()->setSortIndicatorShown(false);
    m_report->header()->setDefaultSectionSize(86);
    m_report->header()->resizeSection(0, 100);
    m_report->header()->resizeSection(7, 160);   // a whole 开台 timestamp
    connect(m_report->header(), &QHeaderView::sectionClicked, this, &BoardWidget::sortByColumn);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_icons);
    m_stack->addWidget(m_report);

    // Both views share one event filter and one selection handler. The filter watches the viewport
    // for mouse presses and releases, and the view itself for focus.
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(m_icons), static_cast<QAbstractItemView*>(m_report)}) {
        v->viewport()->installEventFilter(this);
        v->installEventFilter(this);
        connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BoardWidget::selectionMoved);
        connect(v, &QAbstractItemView::doubleClicked, this, [this] {
            // Only when the last mouse-up hit the selected table.
            if (m_lastUpHitSelected && !selectedTable().isEmpty()) emit tableDoubleClicked(selectedTable());
        });
    }
    // The icon view is set up for large icons before any mode is picked from the menu.
    applyIconMode(DisplayMode::Large);

    auto* listColumn = new QVBoxLayout;
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addWidget(m_tabs);
    listColumn->addWidget(m_stack, 1);

    // --- right-hand pages --------------------------------------------------------------------
    m_side = new QTabWidget(this);
    m_side->setObjectName(QStringLiteral("sideTabs"));
    // Scrollable, so the page's height does not set a floor under the table list: the
    // consumption area can take the larger share of a 768-pixel screen.
    auto* statusScroll = new QScrollArea(m_side);
    statusScroll->setFrameShape(QFrame::NoFrame);
    statusScroll->setWidgetResizable(true);
    statusScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statusScroll->setWidget(buildStatusPage());
    m_side->addTab(statusScroll, QStringLiteral("餐台状态"));
    m_memo = new MemoWidget(m_side);
    m_side->addTab(m_memo, QStringLiteral("备忘录"));
    m_side->setFixedWidth(250);

    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(6);
    topLayout->addLayout(listColumn, 1);
    topLayout->addWidget(m_side);

    // --- search bar, consumption heading and grid -------------------------------------------
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("consumptionHeading"));
    m_lineCount = new QLabel(QStringLiteral("0"), this);
    m_total = new QLabel(QStringLiteral("0.00"), this);
    for (QLabel* l : {m_lineCount, m_total}) {
        l->setMinimumWidth(60);
        l->setProperty("role", "boardFigure");
    }
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("consumptionToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setFixedSize(24, 24);
    m_toggle->setIconSize(QSize(16, 16));
    connect(m_toggle, &QToolButton::clicked, this, &BoardWidget::toggleConsumptionArea);

    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(4, 0, 4, 0);
    headingRow->addWidget(m_toggle);
    headingRow->addWidget(m_heading);
    headingRow->addStretch();
    headingRow->addWidget(new QLabel(QStringLiteral("消费数量："), this));
    headingRow->addWidget(m_lineCount);
    headingRow->addSpacing(16);
    headingRow->addWidget(new QLabel(QStringLiteral("消费金额："), this));
    headingRow->addWidget(m_total);

    m_grid = new ui::Grid(lines::consumptionHeaders(), this);
    m_grid->setObjectName(QStringLiteral("consumptionGrid"));
    m_grid->setShares(kGridShares);
    for (int c : {4, 6, 7, 8}) m_grid->setAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // The menu is offered only for rows whose second cell is filled, so the empty placeholder row
    // from ShowTableConsumption opens nothing.
    connect(m_grid, &ui::Grid::rowMenuRequested, this, [this](int row, const QPoint& pos) {
        const QStringList cells = m_grid->rowCells(row);
        if (!cells.value(1).isEmpty()) emit lineMenuRequested(cells, pos);
    });

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(4);
    bottomLayout->addWidget(buildSearchBar());
    bottomLayout->addLayout(headingRow);
    bottomLayout->addWidget(m_grid, 1);

    auto* splitter = new ResizeAwareSplitter(this);
    // The toggle's choice holds when the window is resized, until the handle is dragged.
    splitter->afterResize = [this] { if (!m_shareDragged) applyConsumptionShare(); };
    m_splitter = splitter;
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(top);
    m_splitter->addWidget(bottom);
    // The 3:2 stretch only governs an unforced split; applyConsumptionShare sets explicit sizes on
    // each resize unless the handle has been dragged.
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    // Any drag of the handle stops automatic sharing until the toggle is clicked again, which
    // clears m_shareDragged.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_shareDragged = true; });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(m_splitter);

    // --- timers --------------------------------------------------------------------------------
    m_conditional = new QTimer(this);
    m_conditional->setSingleShot(true);
    m_conditional->setInterval(50);
    connect(m_conditional, &QTimer::timeout, this, &BoardWidget::conditionalRefresh);
    m_force = new QTimer(this);
    m_force->setSingleShot(true);
    m_force->setInterval(10);
    connect(m_force, &QTimer::timeout, this, &BoardWidget::refreshSteps);
    // Repeats every minute once load() starts it. It only writes to the store; the board shows the
    // new texts at its next refill.
    m_occupied = new QTimer(this);
    m_occupied->setInterval(60 * 1000);
    connect(m_occupied, &QTimer::timeout, this, &BoardWidget::updateOccupiedTimes);

    clearConsumption();
    // Set to true so that the toggle below flips it to false. The list then gets the larger share,
    // with the matching arrow and tooltip.
    m_gridLarge = true;
    toggleConsumptionArea();   // start with the list taking the larger share
}

// The count rows follow the order of showCounts' values (total, free, occupied, reserved,
// disabled), and m_counts must keep that order. Row 0 has no icon; rows 1 to 4 use the same state
// numbers as BoardItem::icon.
QWidget* BoardWidget::buildStatusPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("statusPage"));
    page->setAttribute(Qt::WA_StyledBackground);

    m_areaCaption = new QLabel(page);
    m_areaCaption->setObjectName(QStringLiteral("areaCaption"));

    auto* counts = new QGridLayout;
    counts->setHorizontalSpacing(6);
    counts->setVerticalSpacing(6);
    const QStringList countCaptions{QStringLiteral("餐台总数："), QStringLiteral("可用餐台："), QStringLiteral("占用餐台："),
                                    QStringLiteral("预订餐台："), QStringLiteral("停用餐台：")};
    for (int i = 0; i < countCaptions.size(); ++i) {
        auto* icon = new QLabel(page);
        if (i > 0) icon->setPixmap(ui::tableStateIcon(i).pixmap(18, 18));
        icon->setFixedWidth(20);
        auto* caption = new QLabel(countCaptions.at(i), page);
        caption->setProperty("role", QStringLiteral("caption"));
        auto* value = new QLabel(QStringLiteral("0"), page);
        value->setProperty("role", QStringLiteral("value"));
        value->setObjectName(QStringLiteral("count%1").arg(i));
        value->setProperty("count", true);
        // Total is dark grey. The reserved colour (state 3) is darkened with factor 125;
        // darker(100) leaves the others unchanged.
        const QColor c = i == 0 ? QColor(0x33, 0x33, 0x33) : ui::stateColor(i).darker(i == 3 ? 125 : 100);
        // The state's own colour, the one its icon is painted in; no style rule sets it.
        QPalette p = value->palette();
        p.setColor(QPalette::WindowText, c);
        value->setPalette(p);
        counts->addWidget(icon, i, 0);
        counts->addWidget(caption, i, 1);
        counts->addWidget(value, i, 2);
        m_counts << value;
    }
    counts->setColumnStretch(2, 1);

    auto* rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    rule->setObjectName(QStringLiteral("statusRule"));

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(4);
    facts->setVerticalSpacing(6);
    const QStringList factCaptions{QStringLiteral("当前餐台："), QStringLiteral("餐台状态："), QStringLiteral("计费方式："),
                                   QStringLiteral("开台时间："), QStringLiteral("占用时间："), QStringLiteral("消费金额：")};
    // Six labels, cleared together by clearConsumption and filled by showConsumption in this
    // caption order.
    for (int i = 0; i < factCaptions.size(); ++i) {
        auto* caption = new QLabel(factCaptions.at(i), page);
        caption->setProperty("role", QStringLiteral("caption"));
        auto* value = new QLabel(page);
        value->setProperty("role", QStringLiteral("value"));
        value->setObjectName(QStringLiteral("fact%1").arg(i));
        value->setWordWrap(true);
        facts->addWidget(caption, i, 0, Qt::AlignTop);
        facts->addWidget(value, i, 1);
        m_facts << value;
    }
    facts->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 6, 8, 6);
    layout->addWidget(m_areaCaption);
    layout->addLayout(counts);
    layout->addSpacing(4);
    layout->addWidget(rule);
    layout->addSpacing(4);
    layout->addLayout(facts);
    layout->addStretch();
    return page;
}

// The filter menu refills the list by state, while the status page keeps its whole-area counts;
// 取消过滤 reloads the area unfiltered. Both search triggers go through search(), which empties the
// box afterwards.
QWidget* BoardWidget::buildSearchBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("searchBar"));
    m_searchBox = new QLineEdit(bar);
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setMaximumWidth(160);
    m_searchBox->setPlaceholderText(QStringLiteral("餐台编号"));
    m_searchButton = new QPushButton(QStringLiteral("查询"), bar);
    m_searchButton->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消过滤"), bar);
    cancel->setAutoDefault(false);

    auto* filterButton = new QToolButton(bar);
    filterButton->setText(QStringLiteral("过滤显示"));
    filterButton->setPopupMode(QToolButton::InstantPopup);
    auto* filterMenu = new QMenu(QStringLiteral("过滤显示"), filterButton);
    const struct { const char16_t* caption; BoardFilter filter; int icon; } filters[] = {
        {u"显示可用", BoardFilter::Free, 1}, {u"显示占用", BoardFilter::Occupied, 2},
        {u"显示预订", BoardFilter::Reserved, 3}, {u"显示停用", BoardFilter::Disabled, 4}};
    for (const auto& f : filters) {
        QAction* a = filterMenu->addAction(ui::tableStateIcon(f.icon), QString::fromUtf16(f.caption));
        // The filter value is copied into the lambda; a reference to f would outlive the local
        // array.
        const BoardFilter filter = f.filter;
        connect(a, &QAction::triggered, this, [this, filter] { applyFilter(filter); });
    }
    filterButton->setMenu(filterMenu);

    auto* modeButton = new QToolButton(bar);
    modeButton->setText(QStringLiteral("显示模式"));
    modeButton->setPopupMode(QToolButton::InstantPopup);
    auto* modeMenu = new QMenu(QStringLiteral("显示方式"), modeButton);
    const struct { const char16_t* caption; DisplayMode mode; } modes[] = {
        {u"大图标", DisplayMode::Large}, {u"小图标", DisplayMode::Small}, {u"列表显示", DisplayMode::Report}};
    for (const auto& m : modes) {
        QAction* a = modeMenu->addAction(QString::fromUtf16(m.caption));
        // The mode is copied for the same reason as the filter above.
        const DisplayMode mode = m.mode;
        connect(a, &QAction::triggered, this, [this, mode] { setDisplayMode(mode); });
    }
    modeButton->setMenu(modeMenu);

    connect(m_searchBox, &QLineEdit::returnPressed, this, [this] { search(m_searchBox->text()); });
    connect(m_searchButton, &QPushButton::clicked, this, [this] { search(m_searchBox->text()); });
    connect(cancel, &QPushButton::clicked, this, &BoardWidget::reloadCurrentArea);

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(new QLabel(QStringLiteral("餐台查询："), bar));
    layout->addWidget(m_searchBox);
    layout->addWidget(m_searchButton);
    layout->addSpacing(12);
    layout->addWidget(cancel);
    layout->addWidget(filterButton);
    layout->addWidget(modeButton);
    layout->addStretch();
    // The legend of the icon colours, so a new cashier reads the board at a glance.
    const char16_t* legend[] = {u"可用", u"占用", u"预订", u"停用"};
    // Icon numbers 1 to 4 pair with legend entries 0 to 3.
    for (int i = 1; i <= 4; ++i) {
        auto* icon = new QLabel(bar);
        icon->setPixmap(ui::tableStateIcon(i).pixmap(16, 16));
        layout->addWidget(icon);
        layout->addWidget(new QLabel(QString::fromUtf16(legend[i - 1]), bar));
        layout->addSpacing(6);
    }
    return bar;
}

// --- load, areas and fills ------------------------------------------------------------------

void BoardWidget::reloadAreas() {
    // Keeps the shown area when it still exists and otherwise falls back to the first tab. read
    // stays false when boardAreas does not return, and the board is then left as it was.
    QStringList areas;
    bool read = false;
    ui::storeGuard(this, [&] {
        if (hasCurrentStores()) areas = boardAreas(mainStore());
        read = true;
    });
    if (!read) return;
    const QString shown = currentArea();
    {
        // The blocker keeps removeTab and setCurrentIndex from calling selectArea on each change.
        const QSignalBlocker block(m_tabs);
        while (m_tabs->count() > 0) m_tabs->removeTab(0);
        for (const QString& a : areas) m_tabs->addTab(a);
        // indexOf gives -1 for an area that has gone, and max turns that into the first tab: with
        // areas {A, B} and B shown, index 1 is selected; if B is gone, index 0.
        m_tabs->setCurrentIndex(areas.isEmpty() ? -1 : std::max(0, int(areas.indexOf(shown))));
    }
    m_tabs->updateGeometry();
    // currentArea() was read into shown before this point, so it still held the old value there.
    // An empty list sets an empty area.
    session().currentArea = areas.value(std::max(0, int(areas.indexOf(shown))));
    m_areaCaption->setText(QStringLiteral("◎") + currentArea());
    clearConsumption();
    ui::storeGuard(this, [&] {
        fill(currentArea(), BoardFilter::None);
        showCounts(m_shown);
    });
}

// Unlike reloadAreas, this always starts at the first area and starts the timers. An empty area
// list clears the list and shows zero counts instead of filling.
void BoardWidget::load() {
    m_memo->load();
    QStringList areas;
    ui::storeGuard(this, [&] { if (hasCurrentStores()) areas = boardAreas(mainStore()); });
    {
        const QSignalBlocker block(m_tabs);
        while (m_tabs->count() > 0) m_tabs->removeTab(0);
        for (const QString& a : areas) m_tabs->addTab(a);
        m_tabs->setCurrentIndex(areas.isEmpty() ? -1 : 0);
    }
    // A tab bar filled while hidden does not tell the layout its new height by itself.
    m_tabs->updateGeometry();
    // The occupied times are brought up to date once before the first fill, so the board
    // does not open on the texts of the last session.
    updateOccupiedTimes();
    session().currentArea = areas.value(0);
    m_areaCaption->setText(QStringLiteral("◎") + currentArea());
    clearConsumption();
    if (!areas.isEmpty()) {
        ui::storeGuard(this, [&] {
            fill(currentArea(), BoardFilter::None);
            showCounts(m_shown);
        });
    } else {
        m_model->removeRows(0, m_model->rowCount());
        m_items.clear();
        showCounts({});
    }
    // The first conditional check runs 50 ms after loading; later ones come from
    // requestBoardRefresh.
    m_conditional->start();
    m_occupied->start();
}

QString BoardWidget::currentArea() const { return session().currentArea; }

void BoardWidget::selectArea(int tabIndex) {
    const QString caption = m_tabs->tabText(tabIndex);
    // Picking the area already shown does nothing, so clicking the current tab again keeps the
    // list and grid.
    if (tabIndex < 0 || caption == currentArea()) return;
    // When called directly, the tab is moved under a blocker so currentChanged does not re-enter.
    if (m_tabs->currentIndex() != tabIndex) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(tabIndex);
    }
    m_model->removeRows(0, m_model->rowCount());
    m_items.clear();
    clearConsumption();
    session().currentArea = caption;
    m_areaCaption->setText(QStringLiteral("◎") + caption);
    ui::storeGuard(this, [&] {
        fill(caption, BoardFilter::None);
        showCounts(m_shown);
    });
}

// Clears and refills the list; the counts of the fill are kept in m_shown only by the callers
// that show them (a state filter leaves the status page as it was).
void BoardWidget::fill(const QString& area, BoardFilter filter) {
    // The selection is read before the model is cleared. m_quiet silences selectionMoved while
    // rows are removed and added and while the old table is reselected, so the refill itself does
    // not reload the grid.
    const QString keep = selectedTable();
    m_quiet = true;
    m_model->removeRows(0, m_model->rowCount());
    m_items.clear();
    // Query order replaces any header sort, so the indicator and m_sortColumn are reset, and the
    // next header click sorts ascending.
    m_report->header()->setSortIndicatorShown(false);
    m_sortColumn = -1;
    const BoardFill f = FillBoard(mainStore(), area, filter);
    m_items = f.items;
    // A filtered fill leaves m_shown at the last whole-area counts, the figures BoardNeedsRefresh
    // compares against.
    if (filter == BoardFilter::None) m_shown = f.counts;
    for (const BoardItem& it : f.items) {
        QList<QStandardItem*> row;
        for (int c = 0; c < it.columns.size(); ++c) {
            auto* cell = new QStandardItem(it.columns.at(c));
            cell->setEditable(false);
            row << cell;
        }
        QStandardItem* first = row.first();
        first->setIcon(ui::tableStateIcon(it.icon));
        first->setData(it.number, kNumberRole);
        first->setToolTip(itemToolTip(it));
        m_model->appendRow(row);
    }
    // A table still listed after the refill stays selected.
    if (!keep.isEmpty()) selectQuietly(keep);
    m_quiet = false;
}

// Values follow the rows buildStatusPage created. Storing c in m_shown makes it the baseline for
// the next conditional check.
void BoardWidget::showCounts(const BoardCounts& c) {
    m_shown = c;
    const int values[] = {c.total, c.free, c.occupied, c.reserved, c.disabled};
    for (int i = 0; i < 5; ++i) m_counts.at(i)->setText(QString::number(values[i]));
}

void BoardWidget::applyFilter(BoardFilter filter) {
    ui::storeGuard(this, [&] { fill(currentArea(), filter); });
}

void BoardWidget::reloadCurrentArea() {
    ui::storeGuard(this, [&] {
        fill(currentArea(), BoardFilter::None);
        showCounts(m_shown);
    });
}

// After the refill the previously selected table is selected again and its grid reloaded. If that
// table is no longer listed, the grid is cleared; if nothing was selected, the grid is left as it
// is.
void BoardWidget::refreshSteps() {
    const QString keep = selectedTable();
    ui::storeGuard(this, [&] {
        fill(currentArea(), BoardFilter::None);
        showCounts(m_shown);
        // What a left mouse-up does: the grid follows the (re)selected table.
        if (!keep.isEmpty() && selectTable(keep)) return;
        if (!keep.isEmpty()) clearConsumption();
    });
    m_areaCaption->setText(QStringLiteral("◎") + currentArea());
}

// Both only start single-shot timers, so the caller returns before any store access and bursts of
// requests collapse into one run.
void BoardWidget::requestBoardRefresh() { m_conditional->start(); }
void BoardWidget::forceBoardRefresh() { m_force->start(); }

// Refills only when the store's free or reserved counts differ from m_shown; refreshChecked
// reports whether a refill happened. A store error logs a warning and emits nothing.
void BoardWidget::conditionalRefresh() {
    if (!hasCurrentStores()) return;
    bool refill = false;
    try {
        // Locks whose release met an unreachable store go back as soon as it answers again.
        RetryPendingReleases(mainStore(), lockStore());
        refill = BoardNeedsRefresh(mainStore(), currentArea(), m_shown);
    } catch (const DbError& e) {
        // The command that asked for the refresh meets the same store and reports it.
        qWarning("board refresh: %s", e.what());
        return;
    }
    if (refill) refreshSteps();
    emit refreshChecked(refill);
}

void BoardWidget::updateOccupiedTimes() {
    if (!hasCurrentStores()) return;
    try {
        UpdateOccupiedTimes(mainStore());
    } catch (const DbError& e) {
        qWarning("occupied times: %s", e.what());   // a minute later it is tried again
    }
}

// --- display modes, sorting, search -----------------------------------------------------------

void BoardWidget::applyIconMode(DisplayMode mode) {
    if (mode == DisplayMode::Large) {
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setIconSize(QSize(56, 56));
        m_icons->setGridSize(QSize(96, 92));
        m_icons->setSpacing(6);
        m_icons->setProperty("large", true);
    } else {
        m_icons->setViewMode(QListView::ListMode);
        // Switching to ListMode resets flow to top-to-bottom without wrapping; these lines restore
        // a wrapping left-to-right grid.
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(24, 24));
        m_icons->setGridSize(QSize(112, 36));
        m_icons->setSpacing(2);
        m_icons->setProperty("large", false);
    }
    // IconMode makes items movable, so Static is set again after the view mode in both branches.
    m_icons->setMovement(QListView::Static);
    // Re-reads the [large] rule.
    m_icons->style()->unpolish(m_icons);
    m_icons->style()->polish(m_icons);
}

// Report mode always switches and reselects, even when already shown. An icon mode equal to the
// current mode does nothing; any other icon mode also refills the area, which keeps the selection
// quietly.
void BoardWidget::setDisplayMode(DisplayMode mode) {
    const QString keep = selectedTable();
    if (mode == DisplayMode::Report) {
        m_mode = DisplayMode::Report;
        m_stack->setCurrentWidget(m_report);
        m_report->clearSelection();
        if (!keep.isEmpty()) selectQuietly(keep);
        return;
    }
    if (mode == m_mode) return;
    m_mode = mode;
    applyIconMode(mode);
    m_stack->setCurrentWidget(m_icons);
    m_icons->clearSelection();
    if (!keep.isEmpty()) selectQuietly(keep);
    reloadCurrentArea();
}

QAbstractItemView* BoardWidget::tableView() const {
    return m_mode == DisplayMode::Report ? static_cast<QAbstractItemView*>(m_report) : m_icons;
}

void BoardWidget::sortByColumn(int column) {
    if (column < 0 || column >= m_model->columnCount()) return;
    // A click on the sorted column toggles between ascending and descending; any other column
    // starts ascending.
    m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    // Sorted once, as text; the next fill lists the tables in query order again.
    m_model->setSortRole(Qt::DisplayRole);
    // DisplayRole compares texts, so table "10" sorts before "9". m_items keeps query order, but
    // lookups there go by number.
    m_model->sort(column, m_sortOrder);
    m_report->header()->setSortIndicatorShown(true);
    m_report->header()->setSortIndicator(column, m_sortOrder);
}

// Numbers in current model order, which follows any header sort.
QStringList BoardWidget::listedNumbers() const {
    QStringList out;
    for (int r = 0; r < m_model->rowCount(); ++r) out << m_model->item(r, 0)->text();
    return out;
}

// Matches whole numbers only, ignoring case and surrounding spaces, and only among the tables now
// listed, so a state filter hides the others. An empty entry always reports not found.
void BoardWidget::search(const QString& text) {
    const QString wanted = text.trimmed();
    QString found;
    for (int r = 0; r < m_model->rowCount() && found.isEmpty(); ++r) {
        const QString number = m_model->item(r, 0)->text();
        if (!wanted.isEmpty() && number.compare(wanted, Qt::CaseInsensitive) == 0) found = number;
    }
    if (found.isEmpty()) {
        ui::choose(this, QMessageBox::Question, QStringLiteral("没有找到此餐台！请重新输入。"), QStringLiteral("系统提示"),
                   QMessageBox::Ok, QMessageBox::Ok);
        m_searchBox->clear();
        return;
    }
    selectTable(found);
    tableView()->setFocus();
    m_searchBox->clear();
}

// --- selection and consumption ----------------------------------------------------------------

const BoardItem* BoardWidget::item(const QString& number) const {
    for (const BoardItem& it : m_items)
        if (it.number == number) return &it;
    return nullptr;
}

// Reads the first selected index in the visible view. In report mode the whole row is selected, so
// column 0 of its row is looked up explicitly.
QString BoardWidget::selectedTable() const {
    const QModelIndexList rows = tableView()->selectionModel()->selectedIndexes();
    if (rows.isEmpty()) return {};
    const QStandardItem* first = m_model->item(rows.first().row(), 0);
    return first ? first->text() : QString();
}

const BoardItem* BoardWidget::selectedItem() const { return item(selectedTable()); }

// The report view selects whole rows; the icon view uses only column 0, so only the index is
// selected there. m_quiet is saved and restored rather than cleared, since fill calls this while
// already quiet.
bool BoardWidget::selectQuietly(const QString& number) {
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->item(r, 0)->text() != number) continue;
        const bool wasQuiet = m_quiet;
        m_quiet = true;
        QAbstractItemView* v = tableView();
        const QModelIndex idx = m_model->index(r, 0);
        const auto flags = QItemSelectionModel::ClearAndSelect |
                           (v == m_report ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate);
        v->selectionModel()->setCurrentIndex(idx, flags);
        v->scrollTo(idx);
        m_quiet = wasQuiet;
        return true;
    }
    return false;
}

bool BoardWidget::selectTable(const QString& number) {
    if (!selectQuietly(number)) return false;
    showConsumption(number);
    return true;
}

// Ignores programmatic changes, and reselection of the table whose lines the grid already shows.
void BoardWidget::selectionMoved() {
    if (m_quiet) return;
    const QString selected = selectedTable();
    if (!selected.isEmpty() && selected != m_headingTable) showConsumption(selected);
}

// m_headingTable is emptied so that the next selection of any table reloads the grid.
void BoardWidget::clearConsumption() {
    m_headingTable.clear();
    m_heading->clear();
    m_lineCount->setText(QStringLiteral("0"));
    m_total->setText(QStringLiteral("0.00"));
    for (QLabel* l : m_facts) l->clear();
    m_grid->resetEmpty();
}

// Tables missing from m_items are ignored. The state passed is the one listed at the last fill, so
// a table occupied since then shows no lines until the board refills.
void BoardWidget::showConsumption(const QString& table) {
    const BoardItem* it = item(table);
    if (!it) return;
    const BoardItem shown = *it;
    ui::storeGuard(this, [&] {
        const ConsumptionView v = ShowTableConsumption(mainStore(), table, shown.state);
        m_grid->setRows(v.rows);
        m_heading->setText(v.heading);
        m_headingTable = table;
        m_lineCount->setText(QString::number(v.lineCount));
        m_total->setText(v.total.toString());
        // 当前餐台, 餐台状态, 计费方式, 开台时间, 占用时间, 消费金额: list columns 0, 1, 2, 7, 8, 6.
        const int columns[] = {0, 1, 2, 7, 8, 6};
        for (int i = 0; i < 6; ++i) m_facts.at(i)->setText(shown.columns.value(columns[i]));
    });
}

QStringList BoardWidget::selectedLine() const {
    return m_grid->rowCells(m_grid->selectedRow());
}

// Clearing m_shareDragged makes later resizes follow the chosen share again.
void BoardWidget::toggleConsumptionArea() {
    m_gridLarge = !m_gridLarge;
    m_shareDragged = false;
    applyConsumptionShare();
    // The arrow points the way the next click moves the consumption area.
    m_toggle->setArrowType(m_gridLarge ? Qt::DownArrow : Qt::UpArrow);
    m_toggle->setToolTip(m_gridLarge ? QStringLiteral("缩小消费清单") : QStringLiteral("放大消费清单"));
}

// Example: a total of 600 gives a 390-pixel grid when it is large (65%). When the list is large
// the grid first gets 252 (42%); with a side page hint of 400 the top takes max(348, 400) = 400,
// and the grid becomes max(200, its minimum height).
void BoardWidget::applyConsumptionShare() {
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total <= 0) return;   // not laid out yet: the first resize applies it
    int grid = total * (m_gridLarge ? 65 : 42) / 100;
    if (!m_gridLarge) {
        // With the list large the status page shows whole where the window has room for it.
        const int top = std::max(total - grid, m_side->sizeHint().height());
        grid = std::max(total - top, m_splitter->widget(1)->minimumSizeHint().height());
    }
    m_splitter->setSizes({total - grid, grid});
    // Whole rows: the rest of a row goes to the list instead of showing the next row half cut
    // (or, where the grid is at its least, the grid takes the whole row).
    const int row = m_grid->verticalHeader()->defaultSectionSize();
    const int cut = row > 0 && m_grid->isVisible() ? m_grid->viewport()->height() % row : 0;
    if (cut == 0) return;
    // Example: row 24 and a viewport of 230 give cut 14. The grid shrinks by 14 pixels, unless
    // that takes it below its minimum; in that case it grows by 10 to the next whole row.
    grid += grid - cut < m_splitter->widget(1)->minimumSizeHint().height() ? row - cut : -cut;
    m_splitter->setSizes({total - grid, grid});
}

// --- mouse on the list -----------------------------------------------------------------------

void BoardWidget::listMouseUp(QAbstractItemView* view, Qt::MouseButton button, const QPoint& globalPos) {
    const QString selected = selectedTable();
    const QModelIndex hit = view->indexAt(m_pressPos);
    const QModelIndexList sel = view->selectionModel()->selectedIndexes();
    m_lastUpHitSelected = hit.isValid() && !sel.isEmpty() && sel.first().row() == hit.row();
    if (m_model->rowCount() == 0 || selected.isEmpty()) return;
    // The grid follows the selection here too, covering a table that was selected quietly and
    // whose lines were never loaded.
    if (selected != m_headingTable) showConsumption(selected);
    if (button == Qt::RightButton && m_lastUpHitSelected) {
        const BoardItem* it = item(selected);
        const QString state = it ? it->state : QString();
        // After the view has finished with the release: the menu runs its own event loop.
        QTimer::singleShot(0, this, [this, selected, state, globalPos] { emit tableMenuRequested(selected, state, globalPos); });
    }
}

// Focus entering a view requests a conditional refresh, so returning to the board checks the
// store. Press and release on a viewport are handled before the view sees them; m_pressPos is kept
// in viewport coordinates, as listMouseUp's indexAt needs.
bool BoardWidget::eventFilter(QObject* watched, QEvent* e) {
    QAbstractItemView* view = nullptr;
    if (watched == m_icons->viewport() || watched == m_icons) view = m_icons;
    else if (watched == m_report->viewport() || watched == m_report) view = m_report;
    if (!view) return QWidget::eventFilter(watched, e);

    if (e->type() == QEvent::FocusIn && watched == view) requestBoardRefresh();
    if (watched == view->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            m_pressPos = me->position().toPoint();
            emit listPressed();
            // The right button never moves the selection: its menu is for the selected table
            // only, so a right click on another table opens nothing.
            if (me->button() == Qt::RightButton) return true;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            listMouseUp(view, me->button(), me->globalPosition().toPoint());
            // The right-button release is consumed as well, after listMouseUp has run.
            if (me->button() == Qt::RightButton) return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace kw
