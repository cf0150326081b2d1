/*
 * A modal dialog for adding items to an occupied table. The category tree and the search box
 * refill a ProductListModel that reads through the dialog's OrderEntry. Choosing a product opens a
 * quantity panel. Confirming runs OrderEntry::check (a refusal, or questions asked one by one) and
 * then add. The stored line is then appended to the right-hand grid, and only the product rows
 * whose stock moved are refreshed. Closing runs once, guarded by m_closed: the kitchen ticket is
 * printed when asked for, then finish() rewrites the table total. The destructor calls finish()
 * itself when the dialog was never closed.
 */
#include "service/order_entry_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "data/formats.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "service/kitchen_ticket.h"
#include "service/printer_port.h"
#include "service/product_list_model.h"
#include "service/product_list_view.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/numeric_edit.h"
#include "ui/status_notice.h"

namespace kw {

namespace {
const QString kErrorTitle = QStringLiteral("错误");
const QString kAllProducts = QStringLiteral("全部商品");


// Both the main Return key and the keypad Enter count.
bool isEnter(QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QLabel* figure(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setProperty("role", "figureLarge");
    l->setMinimumWidth(70);
    return l;
}
} // namespace

// One extra trailing cell: "*" for lines added in this dialog, empty for lines the table already
// had. It fills the unnamed column added to the headers.
QStringList orderedLineCells(const ConsumptionLine& l, bool added) {
    // The board's formatting, so the lines read the same here and there.
    return lines::cells(l) << (added ? QStringLiteral("*") : QString());
}

OrderEntryDialog::OrderEntryDialog(const QString& table, const QString& waiter, std::shared_ptr<TableLease> lease, QWidget* parent)
    : QDialog(parent), m_entry(mainStore(), session(), table, waiter, std::move(lease)) {
    setWindowTitle(QStringLiteral("增加消费商品"));
    setObjectName(QStringLiteral("orderEntryDialog"));
    setModal(true);

    // Heading: which table, which waiter.
    auto* tableValue = new QLabel(table, this);
    auto* waiterValue = new QLabel(waiter, this);
    for (QLabel* l : {tableValue, waiterValue}) l->setProperty("role", "accentLarge");
    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel(QStringLiteral("消费餐台："), this));
    heading->addWidget(tableValue);
    heading->addSpacing(32);
    heading->addWidget(new QLabel(QStringLiteral("服务员："), this));
    heading->addWidget(waiterValue);
    heading->addStretch();

    // Left: categories.
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderLabel(QStringLiteral("商品分类"));
    m_tree->setMinimumWidth(150);
    m_tree->setMaximumWidth(190);

    // Middle: search, products, current product, quantity panel.
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("回车查询"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("编号/名称/简拼："), this));
    searchRow->addWidget(m_search, 1);

    m_model = new ProductListModel(m_entry, this);
    m_products = new ProductListView(this);
    m_products->setModel(m_model);
    using P = ProductListModel;
    m_products->setShares({{P::Number, 13}, {P::Name, 23}, {P::Pinyin, 13}, {P::Unit, 12}, {P::Price, 13}, {P::Ratio, 13},
                           {P::Stock, 13}});
    m_products->setMinimumWidth(430);

    m_current = new QLineEdit(this);
    m_current->setReadOnly(true);
    m_current->setFocusPolicy(Qt::NoFocus);
    m_add = new QPushButton(QStringLiteral("添加"), this);
    m_add->setAutoDefault(false);
    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(new QLabel(QStringLiteral("当前商品："), this));
    currentRow->addWidget(m_current, 1);
    currentRow->addWidget(m_add);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("quantityPanel"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panelNumber = new QLabel(m_panel);
    m_panelName = new QLabel(m_panel);
    m_panelName->setProperty("role", "strong");
    m_price = new ui::NumericEdit(m_panel);
    m_quantity = new ui::NumericEdit(ui::NumericEdit::Range::Quantity, QStringLiteral("1"), m_panel);
    m_price->setMaximumWidth(110);
    m_quantity->setMaximumWidth(110);
    m_confirm = new QPushButton(QStringLiteral("确定"), m_panel);
    m_confirm->setAutoDefault(true);   // Enter on it confirms
    m_cancel = new QPushButton(QStringLiteral("取消"), m_panel);
    m_cancel->setAutoDefault(false);
    auto* panel = new QGridLayout(m_panel);
    panel->setContentsMargins(10, 8, 10, 8);
    panel->addWidget(new QLabel(QStringLiteral("商品编号："), m_panel), 0, 0);
    panel->addWidget(m_panelNumber, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("商品名称："), m_panel), 0, 2);
    panel->addWidget(m_panelName, 0, 3, 1, 2);
    panel->addWidget(new QLabel(QStringLiteral("销售单价："), m_panel), 1, 0);
    panel->addWidget(m_price, 1, 1);
    panel->addWidget(new QLabel(QStringLiteral("消费数量："), m_panel), 1, 2);
    panel->addWidget(m_quantity, 1, 3);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(m_confirm);
    panelButtons->addWidget(m_cancel);
    panel->addLayout(panelButtons, 1, 4);
    panel->setColumnStretch(4, 1);
    QSizePolicy keep = m_panel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);   // the lists do not jump when it shows
    m_panel->setSizePolicy(keep);
    m_panel->hide();

    auto* productBox = new QGroupBox(QStringLiteral("供选商品项目"), this);
    auto* middle = new QVBoxLayout(productBox);
    middle->addLayout(searchRow);
    middle->addWidget(m_products, 1);
    middle->addLayout(currentRow);
    middle->addWidget(m_panel);

    // Right: the table's lines and their totals.
    QStringList lineHeaders = lines::consumptionHeaders();
    // The unnamed last column holds the "*" marker from orderedLineCells.
    lineHeaders << QString();
    m_lines = new ui::Grid(lineHeaders, this);
    m_lines->setShares({{2, 16}, {3, 24}, {4, 15}, {6, 15}, {7, 15}, {8, 15}});
    m_lines->setMinimumWidth(400);
    m_count = figure(this);
    m_totalLabel = figure(this);
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("合计项目个数："), this));
    totals->addWidget(m_count);
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("合计金额："), this));
    totals->addWidget(m_totalLabel);
    auto* linesBox = new QGroupBox(QStringLiteral("已点商品项目"), this);
    auto* right = new QVBoxLayout(linesBox);
    right->addWidget(m_lines, 1);
    right->addLayout(totals);

    auto* body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(productBox, 5);
    body->addWidget(linesBox, 4);

    m_print = new QCheckBox(QStringLiteral("退出后新菜品打印下单小票"), this);
    // The box is set before the toggled handler is connected, so this initial state writes no
    // setting.
    m_print->setChecked(session().kitchenPrinter.printOnExit == u"1");
    m_finish = new QPushButton(QStringLiteral("完成"), this);
    m_finish->setAutoDefault(false);
    m_finish->setMinimumWidth(96);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_print);
    bottom->addStretch();
    bottom->addWidget(m_finish);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addLayout(heading);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);
    resize(1240, 700);

    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) {
        // Only the root has no parent: clicking it lists every product but consumables, and a
        // child lists its own category. Either way the search text is not used.
        fillProducts(it->parent() ? it->text(0) : QString(), {});
    });
    connect(m_products, &QAbstractItemView::doubleClicked, this, [this] { chooseProduct(); });
    connect(m_products->selectionModel(), &QItemSelectionModel::selectionChanged, this, &OrderEntryDialog::showCurrentProduct);
    connect(m_model, &ProductListModel::loadFailed, this, [this](const QString& message) {
        ui::critical(this, message, kErrorTitle);
    });
    connect(m_add, &QPushButton::clicked, this, [this] { chooseProduct(); });
    connect(m_confirm, &QPushButton::clicked, this, &OrderEntryDialog::confirmItem);
    connect(m_cancel, &QPushButton::clicked, this, &OrderEntryDialog::hidePanel);
    connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_print, &QCheckBox::toggled, this, [](bool on) {
        const QString flag = on ? QStringLiteral("1") : QStringLiteral("0");
        // The choice is written to setting xdtcp under xddy and mirrored in the session, so the
        // next dialog opens with the same state.
        WriteSetting(QStringLiteral("xddy"), QStringLiteral("xdtcp"), flag);
        session().kitchenPrinter.printOnExit = flag;
    });
    // Mouse presses reach the lists' viewports rather than the views, so those get filtered too;
    // key presses reach the widgets themselves.
    for (QObject* o : {static_cast<QObject*>(m_search), static_cast<QObject*>(m_price), static_cast<QObject*>(m_quantity),
                       static_cast<QObject*>(m_products), static_cast<QObject*>(m_lines),
                       static_cast<QObject*>(m_products->viewport()), static_cast<QObject*>(m_lines->viewport())})
        o->installEventFilter(this);

    buildTree();
    QList<QStringList> rows;
    // The table's existing lines count towards the totals before anything is added.
    for (const ConsumptionLine& l : lines::ofTable(mainStore(), table)) {
        rows << orderedLineCells(l, false);
        m_total += l.amount;
    }
    m_lineCount = int(rows.size());
    // A table with no lines shows one blank 23-cell row. m_lineCount stays 0, and appendLine
    // overwrites this row with the first line.
    if (rows.isEmpty()) rows << QStringList(QList<QString>(23));
    m_lines->setRows(rows);
    showTotals();
    // Not the whole catalog: it may hold a hundred thousand products.
    QTreeWidgetItem* first = m_tree->topLevelItem(0)->child(0);
    m_tree->setCurrentItem(first);
    fillProducts(first->text(0), {});
    m_search->setFocus();
}

OrderEntryDialog::~OrderEntryDialog() {
    // Torn down without closing (the parent went away): the table must not stay locked.
    if (!m_closed) {
        m_closed = true;
        try {
            m_entry.finish();
        } catch (const DbError& e) {
            // A destructor cannot show a dialog or let the exception escape, so the error is only
            // logged.
            qWarning().noquote() << e.message();
        }
    }
}

void OrderEntryDialog::buildTree() {
    auto* root = new QTreeWidgetItem(m_tree, {kAllProducts});
    for (const QString& c : m_entry.categories()) new QTreeWidgetItem(root, {c});
    root->setExpanded(true);
    m_tree->setCurrentItem(root);
}

void OrderEntryDialog::fillProducts(const QString& category, const QString& text) {
    // Once the panel is hidden, confirmItem does nothing, so a product chosen from the previous
    // list cannot be confirmed.
    hidePanel();
    try {
        m_model->fill(category, text);
    } catch (const DbError& e) {
        ui::critical(this, e.message(), kErrorTitle);
    }
    // This also runs after a database error, with whatever rows the model holds.
    if (m_model->productCount() > 0) m_products->selectRow(0);
    m_products->scrollToTop();
    showCurrentProduct();
}

void OrderEntryDialog::showCurrentProduct() {
    // With no selected product, product() gives null and the box is cleared.
    const ProductChoice* p = m_model->product(m_products->selectedRow());
    m_current->setText(p ? p->name : QString());
}

bool OrderEntryDialog::chooseProduct() {
    const ProductChoice* p = m_model->product(m_products->selectedRow());
    if (!p || p->name.isEmpty()) return false;
    // A copy is kept, so a refill or stock update of the list does not change the product being
    // added.
    m_chosen = *p;
    m_panelNumber->setText(m_chosen.number);
    m_panelName->setText(m_chosen.name);
    m_price->setText(m_chosen.price.toString());
    m_quantity->setText(QStringLiteral("1"));
    m_panel->show();
    m_quantity->setFocus();
    return true;
}

void OrderEntryDialog::hidePanel() { m_panel->hide(); }

void OrderEntryDialog::confirmItem() {
    // Enter on the focused Confirm button after the panel closed does nothing.
    if (!m_panel->isVisible()) return;
    // The line is priced from the product list; the price box only shows the price.
    const double n = m_quantity->number();
    ConsumptionLine line;
    try {
        const ItemCheck c = m_entry.check(m_chosen, n);
        if (c.refused()) {
            ui::info(this, c.message());
            m_quantity->setFocus();
            return;
        }
        // The questions are asked in order; the first No returns before add, and nothing is
        // stored.
        for (const Question& q : *c) {
            if (!ui::ask(this, q.text())) {
                m_quantity->setFocus();
                return;
            }
        }
        // add checks the quantity, price, lease and occupied table again in its own transaction. A
        // refusal keeps the panel open on the quantity.
        Result<ConsumptionLine> added = m_entry.add(m_chosen, n);
        if (added.refused()) {
            ui::info(this, added.message());
            m_quantity->setFocus();
            return;
        }
        line = *added;
    } catch (const DbError& e) {
        ui::critical(this, e.message(), kErrorTitle);
        return;
    }
    // The line is already stored, so it is shown even if the stock refresh below fails.
    appendLine(line);
    // Only the rows whose stock the item moved are read again.
    try {
        m_model->updateStock(m_entry.movedStock(m_chosen));
    } catch (const DbError& e) {
        ui::critical(this, e.message(), kErrorTitle);
    }
    // Focus first: hiding the focused panel would hand the focus to the lines grid on its way,
    // and the grid repaints whole on focus in and out.
    m_search->setFocus();
    hidePanel();
}

void OrderEntryDialog::appendLine(const ConsumptionLine& line) {
    const QStringList cells = orderedLineCells(line, true);
    int row = m_lines->rowCount();
    // The list's blank row stands for "no lines yet": the first line takes it.
    if (row == 1 && m_lines->cell(0, 0).isEmpty()) row = 0;
    else m_lines->insertRow(row);
    for (int c = 0; c < m_lines->columnCount(); ++c) m_lines->setItem(row, c, new QTableWidgetItem(cells.value(c)));
    m_lines->selectRow(row);
    m_lines->scrollToItem(m_lines->item(row, 3));
    ++m_lineCount;
    m_total += line.amount;
    showTotals();
}

void OrderEntryDialog::showTotals() {
    m_count->setText(QString::number(m_lineCount));
    m_totalLabel->setText(m_total.toString());
}

bool OrderEntryDialog::eventFilter(QObject* watched, QEvent* e) {
    // A click in either list closes the quantity panel without adding.
    if (e->type() == QEvent::MouseButtonPress &&
        (watched == m_products->viewport() || watched == m_lines->viewport()))
        hidePanel();
    if (isEnter(e)) {
        if (watched == m_search) {
            // A search covers every category: the tree shows that.
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
            fillProducts({}, m_search->text());
            // Consuming Enter here keeps the dialog from also pressing its default button.
            return true;
        }
        // Enter moves from price to quantity to Confirm; because Confirm is auto-default, Enter on
        // it confirms.
        if (watched == m_price) { m_quantity->setFocus(); return true; }
        if (watched == m_quantity) { m_confirm->setFocus(); return true; }
        if (watched == m_products) { chooseProduct(); return true; }
        if (watched == m_lines) { m_search->setFocus(); return true; }
    }
    return QDialog::eventFilter(watched, e);
}

void OrderEntryDialog::done(int result) {
    // accept() from the Finish button and reject() from Escape both end here. The flag makes
    // printing and finish() run once and tells the destructor they already ran.
    if (!m_closed) {
        m_closed = true;
        printTicket();
        closeTable();
    }
    QDialog::done(result);
}

void OrderEntryDialog::printTicket() {
    // Only lines added in this dialog are printed; nothing is printed when the box is unchecked or
    // nothing was added.
    if (!m_print->isChecked() || m_entry.added().isEmpty()) return;
    const SessionState& s = session();
    if (!s.kitchenPrinter.isEnabled()) {
        ui::info(this, QStringLiteral("下单小票打印失败！(下单小票打印未开启)"));
        return;
    }
    const QByteArray ticket = BuildKitchenTicket(m_entry.ticketItems(), m_entry.table(), m_entry.waiter(),
                                                 s.kitchenPrinter, s.frontPrinter, now());
    // Empty bytes mean no ticket to send, and nothing is written.
    if (ticket.isEmpty()) return;
    // The write outlives this dialog; a failure reaches the main window's status bar.
    auto* writer = new PortWriter(qApp);
    connect(writer, &PortWriter::finished, writer, [writer](bool ok, const QString& message) {
        if (!ok) ui::postStatus(message);
        writer->deleteLater();
    });
    writer->start(ticket, s.kitchenPrinter.port);
}

void OrderEntryDialog::closeTable() {
    try {
        // A failure is shown, but the dialog still closes.
        m_entry.finish();
    } catch (const DbError& e) {
        ui::critical(this, e.message(), kErrorTitle);
    }
}

} // namespace kw
