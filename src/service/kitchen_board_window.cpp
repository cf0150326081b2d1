/*
 * Runs the kitchen dispatch window. The timer, the refresh button and each serve action all call
 * refresh, which reloads the occupied tables through FillBoard, reselects the table in view,
 * reloads the waiting list and then the shown table's dishes. m_shown names the table whose dishes
 * are in m_dishes, and m_dishes follows the line grid row for row. Closing either hands back to
 * the table board or, after a question, asks for the program to end. Both paths stop the timer and
 * remove the tray icon.
 */
#include "service/kitchen_board_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/about_dialog.h"
#include "service/board.h"
#include "data/app_info.h"
#include "data/database.h"
#include "data/formats.h"
#include "data/settings.h"
#include "data/stores.h"
#include "service/kitchen_board.h"
#include "service/product_list_view.h"
#include "service/returns.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/store_guard.h"
#include "ui/text_table_model.h"
#include "ui/tray_icon.h"

namespace kw {

namespace {

// Unserved lines get this red; served ones get an empty QColor.
const QColor kNotServed(255, 0, 0);


void showError(QWidget* parent, const DbError& e) { ui::critical(parent, e.message(), QStringLiteral("错误")); }

} // namespace

KitchenBoardWindow::KitchenBoardWindow(Closing closing, QWidget* parent) : QMainWindow(parent), m_closing(closing) {
    setWindowTitle(QString::fromUtf16(kAppName) + QStringLiteral("<后厨传菜管理>"));
    setObjectName(QStringLiteral("kitchenBoard"));
    // The window is not deleted when closed, so closeEvent can emit its signals and the object
    // outlives the close.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_tableModel = new ui::TextTableModel(boardHeaders(), this);
    m_tables = ui::listView(m_tableModel, this);
    m_tables->setObjectName(QStringLiteral("tables"));
    QList<int> widths;
    // The widths are given in twips and divided by 15 for pixels, so 1500 becomes 100 and 4000
    // becomes 266.
    for (int twips : {1500, 1000, 2000, 1000, 1000, 1000, 1000, 2000, 1500, 1000, 4000}) widths << twips / 15;
    ui::setColumnWidths(m_tables, widths);
    // The line grid is reloaded only when the newly selected table differs from the one already
    // shown.
    connect(m_tables->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const QString t = selectedTable();
        if (!t.isEmpty() && t != m_shown) showTable(t);
    });

    m_lineModel = new ui::TextTableModel(kitchenLineHeaders(), this);
    // The kitchen sees number, name, price, quantity, ratio and return remark; the other line
    // columns stay hidden (their values kept), and the shares follow the window's width.
    m_lines = new ProductListView(this);
    m_lines->setModel(m_lineModel);
    m_lines->setAlternatingRowColors(false);
    m_lines->setObjectName(QStringLiteral("lines"));
    m_lines->setShares({{2, 9}, {3, 30}, {4, 10}, {6, 10}, {7, 10}, {16, 32}});

    m_waitingModel = new ui::TextTableModel(waitingHeaders(), this);
    m_waiting = ui::listView(m_waitingModel, this);
    m_waiting->setObjectName(QStringLiteral("waiting"));
    // This uses the same twips-to-pixels rule with integer division: 1000 / 15 gives 66.
    ui::setColumnWidths(m_waiting, {1000 / 15, 1200 / 15, 1700 / 15, 5000 / 15});

    m_tableCount = new QLabel(this);
    m_lineCaption = new QLabel(this);
    m_lineCaption->setObjectName(QStringLiteral("lineCaption"));
    m_waitingCount = new QLabel(this);
    m_waitingCount->setObjectName(QStringLiteral("waitingCount"));

    auto* serveButton = new QPushButton(QStringLiteral("上菜"), this);
    auto* unserveButton = new QPushButton(QStringLiteral("取消上菜"), this);
    auto* refreshButton = new QPushButton(QStringLiteral("立即刷新"), this);
    auto* exitButton = new QPushButton(QStringLiteral("退出管理"), this);
    connect(serveButton, &QPushButton::clicked, this, [this] { serve(true); });
    connect(unserveButton, &QPushButton::clicked, this, [this] { serve(false); });
    connect(refreshButton, &QPushButton::clicked, this, &KitchenBoardWindow::refresh);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_tableCount);
    leftLayout->addWidget(m_tables);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_lineCaption);
    rightLayout->addWidget(m_lines, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(serveButton);
    buttons->addWidget(unserveButton);
    buttons->addStretch();
    buttons->addWidget(refreshButton);
    buttons->addWidget(exitButton);
    rightLayout->addLayout(buttons);
    rightLayout->addWidget(m_waitingCount);
    rightLayout->addWidget(m_waiting, 2);

    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    setCentralWidget(split);

    const SessionState& s = session();
    statusBar()->addWidget(new QLabel(QStringLiteral("当前操作员：") + s.operatorName, this));
    statusBar()->addWidget(new QLabel(QStringLiteral("本机仓库：") + s.warehouseName, this));
    statusBar()->addWidget(new QLabel(QStringLiteral("本机部门：") + s.departmentName, this));

    m_timer = new QTimer(this);
    m_timer->setInterval(60000);
    connect(m_timer, &QTimer::timeout, this, &KitchenBoardWindow::refresh);
    m_timer->start();

    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(QStringLiteral("最小显示"), this, &QWidget::hide);
    // Restoring also raises and activates the window, so it comes to the front after being hidden
    // to the tray.
    m_trayMenu->addAction(QStringLiteral("还原显示"), this, [this] { showNormal(); raise(); activateWindow(); });
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(QStringLiteral("关于"), this, [this] { AboutDialog(this).exec(); });
    // The window is shown first, so when it was hidden through 最小显示 the close question in
    // closeEvent has a visible window to appear over.
    m_trayMenu->addAction(QStringLiteral("关闭系统(&X)"), this, [this] { showNormal(); close(); });

    // The grids are filled before the tray icon is added. Errors from this first refresh are shown
    // as messages.
    refresh();
    ui::AddTrayIcon(this, QString::fromUtf16(kAppName) + QStringLiteral(" v") + QString::fromLatin1(kAppVersion), m_trayMenu);
    resize(1180, 720);
}

KitchenBoardWindow::~KitchenBoardWindow() {
    // The icon is removed only if it is still there, since closeEvent may already have removed it.
    if (ui::HasTrayIcon()) ui::RemoveTrayIcon();
}

QString KitchenBoardWindow::selectedTable() const {
    const QModelIndex i = m_tables->currentIndex();
    // The table number is read from the first cell of the selected row.
    return i.isValid() ? m_tableModel->row(i.row()).value(0) : QString();
}

int KitchenBoardWindow::waitingCount() const {
    const auto& rows = m_waitingModel->rows();
    // A single row whose first cell is empty is the placeholder refresh puts in when nothing
    // waits, so it counts as zero.
    return rows.size() == 1 && rows.first().value(0).isEmpty() ? 0 : int(rows.size());
}

void KitchenBoardWindow::refresh() {
    try {
        const BoardFill fill = FillBoard(mainStore(), kAllAreas, BoardFilter::Occupied);
        // The current selection wins. When setRows has dropped the selection, the table still
        // shown is kept instead.
        const QString keep = selectedTable().isEmpty() ? m_shown : selectedTable();
        QList<QStringList> rows;
        int keepRow = -1;
        for (const BoardItem& item : fill.items) {
            if (item.number == keep) keepRow = int(rows.size());
            rows << item.columns;
        }
        m_tableModel->setRows(rows);
        m_tableCount->setText(QStringLiteral("开单的餐台: 总数量 ") + QString::number(rows.size()));
        if (keepRow >= 0) {
            // Signals are blocked so reselecting the row does not trigger the row-change handler.
            // Which table to reload is decided further down.
            const QSignalBlocker quiet(m_tables->selectionModel());
            m_tables->selectRow(keepRow);
        }

        QList<QStringList> waiting;
        for (const WaitingDish& d : WaitingDishes(mainStore()))
            waiting << QStringList{d.table, d.product, d.name, formatQuantity(d.quantity)};
        const int count = int(waiting.size());
        // The count is taken before the blank four-cell placeholder row is added, so the label
        // reads 0 while the grid still shows one empty row.
        if (waiting.isEmpty()) waiting << QStringList(4);
        m_waitingModel->setRows(waiting);
        m_waitingCount->setText(QStringLiteral("未完成的新菜品: 总记录 ") + QString::number(count));

        // The table on screen keeps its grid fresh: new dishes ordered meanwhile show up.
        if (!m_shown.isEmpty() || keepRow >= 0) showTable(keepRow >= 0 ? keep : m_shown);
        else fillLines();
    } catch (const DbError& e) {
        showError(this, e);
    }
}

void KitchenBoardWindow::showTable(const QString& table) {
    m_shown = table;
    try {
        // On error the grid is emptied, but m_shown still names the table, so the next refresh
        // tries it again.
        m_dishes = KitchenDishes(mainStore(), table);
    } catch (const DbError& e) {
        m_dishes.clear();
        showError(this, e);
    }
    fillLines();
}

void KitchenBoardWindow::fillLines() {
    m_lineCaption->setText(QStringLiteral("餐台 ") + m_shown +
                           QStringLiteral(" 消费的菜品清单如下：(注：黑色为已经交给顾客的菜品。)"));
    QList<QStringList> rows;
    QList<QColor> colors;
    for (const ConsumptionLine& l : m_dishes) {
        QStringList cells = lines::cells(l);
        // Column 4, headed 菜品单价, is overwritten with the price text.
        cells[4] = l.price.toString();
        rows << cells;
        colors << (l.served ? QColor() : kNotServed);
    }
    // With no dishes, one blank row as wide as the headers is shown, with no colours.
    if (rows.isEmpty()) rows << QStringList(kitchenLineHeaders().size());
    m_lineModel->setRows(rows, colors);
}

void KitchenBoardWindow::serve(bool served) {
    const QModelIndex i = m_lines->currentIndex();
    // This guard also covers the blank placeholder row: row 0 is not less than an m_dishes size of
    // 0, so nothing happens.
    if (!i.isValid() || i.row() >= m_dishes.size()) return;
    const ConsumptionLine& line = m_dishes.at(i.row());
    if (!ui::confirmed(this, ServeQuestion(line, served))) return;
    try {
        // A refusal means no single line matched the key any more. The window then reloads so the
        // grid drops or renumbers the line.
        if (const Refusal r = SetServed(mainStore(), LineKey{line.table, line.product, line.orderId}, served); r.refused()) {
            ui::info(this, r.message());
            refresh();
            return;
        }
    } catch (const DbError& e) {
        showError(this, e);
        return;
    }
    // The local copy and the row colour are updated at once, before refresh reads the database
    // again.
    m_dishes[i.row()].served = served;
    m_lineModel->setRowColor(i.row(), served ? QColor() : kNotServed);
    refresh();
}

void KitchenBoardWindow::closeEvent(QCloseEvent* e) {
    // Going back to the board asks no question.
    if (m_closing == Closing::BackToBoard) {
        m_timer->stop();
        ui::RemoveTrayIcon();
        e->accept();
        emit backToBoard();
        return;
    }
    // m_confirmedClose skips a second question when a close arrives again after the operator has
    // already confirmed once.
    if (!m_confirmedClose && !ui::ask(this, QStringLiteral("确定退出本系统吗？"), ui::kInfoTitle, QMessageBox::Information)) {
        e->ignore();
        return;
    }
    m_confirmedClose = true;
    m_timer->stop();
    ui::RemoveTrayIcon();
    e->accept();
    emit quitRequested();
}

} // namespace kw
