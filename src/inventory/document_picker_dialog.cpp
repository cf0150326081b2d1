/*
 * The two pickers of the document entry screens: one lists products or a warehouse's stock rows to
 * add to a purchase, return or transfer, the other lists one warehouse's consumables for an issue.
 * PickerBase owns the chosen lines, their count and amount, and a hidden panel that edits one
 * line's price and quantity; both subclasses share it. Each pick list is filled through
 * fillPickList: the DocumentPicker query is built once, and the model gets a fetch function that
 * reads the next window after the last row's key. Event filters route Enter along each dialog's
 * entry path instead of to a dialog button.
 */
#include "inventory/document_picker_dialog.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/cell_table_model.h"
#include "ui/screen_support.h"
#include "data/formats.h"
#include "data/settings.h"
#include "data/stores.h"
#include "inventory/document_lines_model.h"
#include "inventory/document_screens.h"
#include "ui/button_row.h"
#include "ui/grid.h"
#include "ui/numeric_edit.h"

namespace kw {

// Null until setProductsScreen is called; addNewProduct calls it only when set and reloads the
// list either way.
ProductsScreen g_productsScreen = nullptr;

void setProductsScreen(ProductsScreen screen) { g_productsScreen = screen; }

namespace {
// A read that returns exactly this many rows is taken as "more may follow". With 400 rows there
// are three reads: 200, 200, then an empty one that ends the list.
constexpr int kWindow = 200;   // rows read per screenful of a picker list

// Enter in a line edit must never reach a dialog button it was not meant for.
QPushButton* plainButton(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

// Both the main Return key and the keypad Enter count, and only on key press, so key releases pass
// through untouched.
bool isEnter(QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A picker row's cells: the shown columns, then its paging key and its exact price. Prices
// read as stored, small ones by the "0.##" rule; the line takes the exact price, never the text.
QStringList pickCells(const PickItem& i, bool withWarehouse) {
    // Layout: seven shown cells (type 0 … stock 6), the warehouse at 7 when asked for, then the
    // key and the raw price as the last two. Because the key is always second from last, fetch
    // finds it with or without the warehouse cell.
    QStringList cells{i.productType, i.productNo, i.productName, i.shortCode, i.unit, formatQuantity(i.price.toDouble()),
                      formatQuantity(i.stock)};
    if (withWarehouse) cells << i.warehouse;
    cells << QString::number(i.key) << QString::number(i.price.raw());
    return cells;
}

// The first five cells are taken by position and the price from the last cell as raw money, so a
// price the list shows rounded keeps every stored decimal on the line. The caller gives the
// quantity: 1 when adding a product, the typed amount when issuing.
DocumentLine lineOfCells(const QStringList& cells, double quantity) {
    return {cells.value(0), cells.value(1), cells.value(2), cells.value(3), cells.value(4),
            Money::fromRaw(cells.value(cells.size() - 1).toLongLong()), quantity};
}

// Fills a picker list with its first window; the view reads the next ones as it scrolls.
void fillPickList(QWidget* parent, CellTableModel* model, const PickFilter& filter, bool withWarehouse) {
    ui::storeGuard(parent, [&] {
        DocumentPicker picker(mainStore());
        // The query is built once and captured by value, so the column chosen by the search text
        // holds for every later window.
        const DocumentPicker::Query q = picker.query(filter);
        auto fetch = [q, withWarehouse](const QStringList& last) {
            // The previous window's last row gives its key; on the first read there is no row, so
            // paging starts after key 0.
            const qint64 after = last.size() >= 2 ? last.value(last.size() - 2).toLongLong() : 0;
            QList<QStringList> rows;
            // A fresh picker on each read, because this function is kept by the model and runs
            // long after the picker above is gone.
            for (const PickItem& i : DocumentPicker(mainStore()).page(q, after, kWindow)) rows << pickCells(i, withWarehouse);
            const bool more = rows.size() == kWindow;
            return std::make_pair(std::move(rows), more);
        };
        // The first window is read now; the model calls fetch later with its last row to read the
        // next one.
        auto [rows, more] = fetch({});
        model->setRows(std::move(rows), more, fetch);
    });
}

QTableView* pickView(QAbstractItemModel* model, QWidget* parent) {
    auto* v = new QTableView(parent);
    v->setModel(model);
    setUpListView(v);
    // The chosen list uses this view too, and its columns 0 and 3 are also category and pinyin
    // initials, so both grids hide the same two.
    v->setColumnHidden(0, true);   // category
    v->setColumnHidden(3, true);   // pinyin initials
    return v;
}
} // namespace

// ---- chosen list and panel ----------------------------------------------------------------

PickerBase::PickerBase(const QStringList& chosenHeaders, const QString& quantityCaption, QWidget* parent) : QDialog(parent) {
    m_chosen = new DocumentLinesModel(chosenHeaders, this);
    m_chosenView = pickView(m_chosen, this);
    m_chosenView->setObjectName(QStringLiteral("chosenView"));
    m_count = new QLabel(QStringLiteral("0"), this);
    m_total = ui::totalLabel(this);

    // Built hidden; openPanel shows it for one chosen line, hidePanel closes it.
    m_panel = new QGroupBox(this);
    m_panelNumber = new QLabel(m_panel);
    m_panelNumber->setMinimumWidth(90);
    m_panelName = new QLabel(m_panel);
    m_price = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QString(), m_panel);
    m_quantity = new ui::NumericEdit(ui::NumericEdit::Range::Quantity, QString(), m_panel);
    auto* ok = new QPushButton(QStringLiteral("确定"), m_panel);
    ok->setObjectName(QStringLiteral("confirmPanelButton"));
    auto* cancel = plainButton(QStringLiteral("取消"), m_panel);
    auto* row = new QHBoxLayout(m_panel);
    row->addWidget(new QLabel(QStringLiteral("商品编号："), m_panel));
    row->addWidget(m_panelNumber);
    row->addWidget(new QLabel(QStringLiteral("商品名称："), m_panel));
    row->addWidget(m_panelName, 1);
    row->addWidget(new QLabel(QStringLiteral("商品单价："), m_panel));
    row->addWidget(m_price);
    row->addWidget(new QLabel(quantityCaption, m_panel));
    row->addWidget(m_quantity);
    row->addWidget(ok);
    row->addWidget(cancel);
    m_panel->hide();

    connect(ok, &QPushButton::clicked, this, &PickerBase::confirmPanel);
    connect(cancel, &QPushButton::clicked, this, &PickerBase::hidePanel);
    // A single click on the chosen list closes the panel; a double click opens it on the selected
    // line.
    connect(m_chosenView, &QTableView::clicked, this, &PickerBase::hidePanel);
    connect(m_chosenView, &QTableView::doubleClicked, this, [this] { modifyChosen(); });
    // Return walks price → quantity → the panel's OK button, which then confirms on Enter.
    connect(m_price, &QLineEdit::returnPressed, m_quantity, qOverload<>(&QWidget::setFocus));
    connect(m_quantity, &QLineEdit::returnPressed, ok, qOverload<>(&QWidget::setFocus));
}

QList<DocumentLine> PickerBase::chosenLines() const { return m_chosen->lines(); }
Money PickerBase::chosenTotal() const { return m_chosen->total(); }

// -1 when nothing is selected or the selected row holds no line, so callers can pass it straight
// to hasLine, openPanel or remove.
int PickerBase::chosenRow() const {
    const int row = selectedRow(m_chosenView);
    return m_chosen->hasLine(row) ? row : -1;
}

void PickerBase::showTotals() {
    m_count->setText(QString::number(m_chosen->lineCount()));
    m_total->setText(m_chosen->total().toStringTrim());
}

// Rows without a line are ignored. m_panelRow records the row so confirming writes back to it even
// if the selection moves meanwhile.
void PickerBase::openPanel(int row) {
    if (!m_chosen->hasLine(row)) return;
    const DocumentLine& l = m_chosen->line(row);
    m_panelRow = row;
    m_panelNumber->setText(l.productNo);
    m_panelName->setText(l.productName);
    m_price->setText(exactAmountText(l.unitPrice));   // every decimal: confirming keeps the price
    m_quantity->setText(formatQuantity(l.quantity));
    m_panel->show();
    m_quantity->setFocus();
}

void PickerBase::modifyChosen() { openPanel(chosenRow()); }

void PickerBase::confirmPanel() {
    // The row is checked again: if it no longer holds a line, the panel only closes.
    if (!m_chosen->hasLine(m_panelRow)) return hidePanel();
    DocumentLine l = m_chosen->line(m_panelRow);
    l.unitPrice = m_price->money();
    l.quantity = m_quantity->number();
    m_chosen->replace(m_panelRow, l);
    showTotals();
    hidePanel();
}

// panelClosed runs only when the panel was actually open. In the product picker it focuses the
// search box, whose focus-in calls hidePanel again, which then stops here because the panel is
// already hidden.
void PickerBase::hidePanel() {
    const bool wasOpen = m_panel->isVisible();
    m_panel->hide();
    m_panelRow = -1;
    if (wasOpen) panelClosed();
}

void PickerBase::deleteChosen() {
    // The panel closes before removal, so m_panelRow can never point at a row that removal has
    // shifted.
    hidePanel();
    m_chosen->remove(chosenRow());
    showTotals();
}

// ---- 添加商品 -------------------------------------------------------------------------------

ProductPickerDialog::ProductPickerDialog(DocKind kind, const QString& warehouse, QWidget* parent)
    : PickerBase(kind == DocKind::Transfer
                     ? QStringList{QStringLiteral("商品类型"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品简拼"),
                                   QStringLiteral("商品单位"), QStringLiteral("商品单价"), QStringLiteral("商品数量"), QStringLiteral("合计金额")}
                     : QStringList{QStringLiteral("商品类别"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品简拼"),
                                   QStringLiteral("商品单位"), QStringLiteral("成本单价"), QStringLiteral("商品数量"), QStringLiteral("合计金额")},
                 docKind(kind).quantityColumn + QStringLiteral("："), parent),
      m_kind(kind), m_warehouse(warehouse) {
    setWindowTitle(QStringLiteral("添加商品"));
    setObjectName(QStringLiteral("productPickerDialog"));
    // Only transfers read stock rows, from the given warehouse; their tree also gets "套餐". The
    // others list stock-tracked products.
    const bool stockRows = kind == DocKind::Transfer;

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderLabel(QStringLiteral("商品分类"));
    m_tree->setFixedWidth(170);
    // The root's text is "全部商品", which the query reads as no category filter.
    auto* root = new QTreeWidgetItem(m_tree, QStringList{QString::fromUtf16(kAllProducts)});
    QStringList categories;
    ui::storeGuard(this, [&] { categories = DocumentPicker(mainStore()).categories(stockRows); });
    for (const QString& c : categories) new QTreeWidgetItem(root, QStringList{c});
    m_tree->expandAll();
    m_tree->setCurrentItem(root);

    m_search = new QLineEdit(this);
    m_search->setMaxLength(50);
    m_current = new QLineEdit(this);
    m_current->setReadOnly(true);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("编号/名称/简拼："), this));
    top->addWidget(m_search, 1);
    top->addWidget(new QLabel(QStringLiteral("当前商品："), this));
    top->addWidget(m_current, 1);

    QStringList headers = stockRows
        ? QStringList{QStringLiteral("商品类型"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品简拼"),
                      QStringLiteral("商品单位"), QStringLiteral("商品单价"), QStringLiteral("库存数量")}
        : QStringList{QStringLiteral("商品类别"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品简拼"),
                      QStringLiteral("商品单位"), QStringLiteral("成本单价"), QStringLiteral("当前库存")};
    m_products = new CellTableModel(headers, this);
    // Price and stock, the cells at 5 and 6.
    m_products->setNumericColumns({5, 6});
    m_productView = pickView(m_products, this);
    m_productView->setObjectName(QStringLiteral("productView"));
    auto* productBox = new QGroupBox(QStringLiteral("商品项目"), this);
    (new QVBoxLayout(productBox))->addWidget(m_productView);

    auto* chosenBox = new QGroupBox(QStringLiteral("商品清单"), this);
    auto* chosenLayout = new QVBoxLayout(chosenBox);
    chosenLayout->addWidget(m_chosenView);
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("合计项目个数："), this));
    totals->addWidget(m_count);
    totals->addSpacing(24);
    totals->addWidget(new QLabel(QStringLiteral("合计金额："), this));
    totals->addWidget(m_total);
    totals->addStretch();
    chosenLayout->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    // The "添加新商品" link exists only on purchases.
    if (kind == DocKind::Purchase) {
        m_newProduct = new QLabel(QStringLiteral("<a href=\"new\">添加新商品</a>"), this);
        m_newProduct->setObjectName(QStringLiteral("newProductLink"));
        connect(m_newProduct, &QLabel::linkActivated, this, [this] { addNewProduct(); });
        buttons->addWidget(m_newProduct);
    }
    buttons->addStretch();
    auto addButton = [&](const QString& caption, const char* name, auto slot) {
        connect(ui::addButton(buttons, caption, name, this), &QPushButton::clicked, this, slot);
    };
    addButton(QStringLiteral("添加"), "addButton", &ProductPickerDialog::addProduct);
    addButton(QStringLiteral("修改"), "modifyButton", &PickerBase::modifyChosen);
    addButton(QStringLiteral("删除"), "deleteButton", &PickerBase::deleteChosen);
    addButton(QStringLiteral("保存"), "saveButton", &QDialog::accept);
    addButton(QStringLiteral("取消"), "cancelButton", &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(productBox, 3);
    right->addWidget(chosenBox, 2);
    right->addWidget(m_panel);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(right, 1);
    resize(900, 620);

    // The click decides: the category is listed, and the search box no longer says otherwise.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this] {
        hidePanel();
        {
            // Cleared without signals, so the textChanged handler does not reset the tree to its
            // root and list a second time.
            const QSignalBlocker quiet(m_search);
            m_search->clear();
        }
        list();
    });
    // A search covers all products, and an emptied search lists them all again.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // The tree goes back to its root; with text the category is ignored anyway, and an emptied
        // box then lists every product.
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
        list();
    });
    connect(m_productView, &QTableView::clicked, this, [this](const QModelIndex& i) {
        hidePanel();
        // Column 2 is the product name; clicks on rows past the data rows leave the
        // current-product box alone.
        if (i.row() < m_products->dataRows()) m_current->setText(m_products->cell(i.row(), 2));
    });
    connect(m_productView, &QTableView::doubleClicked, this, [this] { addProduct(); });
    m_search->installEventFilter(this);
    m_productView->installEventFilter(this);
    m_chosenView->installEventFilter(this);
    list();
    showTotals();
}

QString ProductPickerDialog::category() const {
    const QTreeWidgetItem* item = m_tree->currentItem();
    // With no current item the list falls back to every product.
    return item ? item->text(0) : QString::fromUtf16(kAllProducts);
}

void ProductPickerDialog::list() {
    PickFilter f;
    f.source = m_kind == DocKind::Transfer ? PickFilter::Source::WarehouseStock : PickFilter::Source::Products;
    f.warehouse = m_warehouse;
    f.text = m_search->text();
    // The category applies only when the search box is blank, so a search always spans every
    // category.
    if (f.text.trimmed().isEmpty()) f.category = category();
    fillPickList(this, m_products, f, false);
}

void ProductPickerDialog::addProduct() {
    const int row = selectedRow(m_productView);
    if (row < 0 || row >= m_products->dataRows()) return;
    const QStringList cells = m_products->rowCells(row);
    // A product already chosen, found by its number, is selected rather than added twice; unlike
    // the issue picker, no message is shown.
    if (const int at = m_chosen->findProduct(cells.value(1)); at >= 0) {
        m_chosenView->selectRow(at);
        return;
    }
    // A new line starts at quantity 1, and the panel opens on it straight away to set price and
    // quantity.
    m_chosen->append({lineOfCells(cells, 1)});
    showTotals();
    const int added = m_chosen->lineCount() - 1;
    m_chosenView->selectRow(added);
    openPanel(added);
}

void ProductPickerDialog::panelClosed() { m_search->setFocus(); }

void ProductPickerDialog::addNewProduct() {
    // Adding a product needs the "系统管理" right; anyone else only gets the message.
    if (!session().hasRight(QStringLiteral("系统管理"))) {
        ui::info(this, QStringLiteral("您没有此操作权限！"));
        return;
    }
    if (g_productsScreen) g_productsScreen(this);
    // The list reloads after the products screen returns, so a product added there shows up.
    list();
}

bool ProductPickerDialog::eventFilter(QObject* watched, QEvent* e) {
    // Going back to the search box closes any open panel.
    if (watched == m_search && e->type() == QEvent::FocusIn) hidePanel();
    if (isEnter(e)) {
        if (watched == m_search) {
            // Focus makes a row current without selecting it; Enter there must add that row.
            m_productView->setFocus();
            const QModelIndex current = m_productView->currentIndex();
            // With no current row yet, row 0 is selected, so the next Enter on the list adds the
            // first row.
            m_productView->selectRow(current.isValid() ? current.row() : 0);
            return true;
        }
        if (watched == m_productView) {
            addProduct();
            return true;
        }
        if (watched == m_chosenView) {
            modifyChosen();
            return true;
        }
    }
    // Every other event takes the dialog's usual handling.
    return PickerBase::eventFilter(watched, e);
}

// ---- 消耗品出库 ------------------------------------------------------------------------------

IssuePickerDialog::IssuePickerDialog(const QString& warehouse, QWidget* parent)
    : PickerBase({QStringLiteral("商品类型"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品简拼"),
                  QStringLiteral("商品单位"), QStringLiteral("商品单价"), QStringLiteral("出库数量"), QStringLiteral("合计金额")},
                 QStringLiteral("出库数量："), parent),
      m_warehouse(warehouse) {
    setWindowTitle(QStringLiteral("消耗品出库"));
    setObjectName(QStringLiteral("issuePickerDialog"));
    m_search = new QLineEdit(this);
    m_search->setMaxLength(50);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("编号/名称/简拼："), this));
    top->addWidget(m_search, 1);

    m_stock = new CellTableModel({QStringLiteral("商品类型"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品简拼"),
                                  QStringLiteral("商品单位"), QStringLiteral("商品单价"), QStringLiteral("库存数量"), QStringLiteral("仓库名称")},
                                 this);
    m_stock->setNumericColumns({5, 6});
    m_stockView = pickView(m_stock, this);
    m_stockView->setObjectName(QStringLiteral("stockView"));
    auto* stockBox = new QGroupBox(QStringLiteral("消耗品清单"), this);
    (new QVBoxLayout(stockBox))->addWidget(m_stockView);

    m_currentName = new QLabel(QStringLiteral("无商品"), this);
    // Starts at 1 and goes back to 1 after each successful add.
    m_issueQuantity = new ui::NumericEdit(ui::NumericEdit::Range::Quantity, QStringLiteral("1"), this);
    m_add = new QPushButton(QStringLiteral("添加"), this);   // Enter on it adds
    m_add->setObjectName(QStringLiteral("addStockButton"));
    auto* adding = new QHBoxLayout;
    adding->addWidget(new QLabel(QStringLiteral("出库商品："), this));
    adding->addWidget(m_currentName, 1);
    adding->addWidget(new QLabel(QStringLiteral("出库数量："), this));
    adding->addWidget(m_issueQuantity);
    adding->addWidget(m_add);

    auto* chosenBox = new QGroupBox(QStringLiteral("出库清单"), this);
    auto* chosenLayout = new QVBoxLayout(chosenBox);
    chosenLayout->addWidget(m_chosenView);
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("项目个数："), this));
    totals->addWidget(m_count);
    totals->addSpacing(24);
    totals->addWidget(new QLabel(QStringLiteral("出库金额："), this));
    totals->addWidget(m_total);
    totals->addStretch();
    chosenLayout->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [&](const QString& caption, const char* name, auto slot) {
        connect(ui::addButton(buttons, caption, name, this), &QPushButton::clicked, this, slot);
    };
    addButton(QStringLiteral("保存"), "saveButton", &QDialog::accept);
    addButton(QStringLiteral("修改"), "modifyButton", &PickerBase::modifyChosen);
    addButton(QStringLiteral("删除"), "deleteButton", &PickerBase::deleteChosen);
    addButton(QStringLiteral("取消"), "cancelButton", &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(stockBox, 3);
    layout->addLayout(adding);
    layout->addWidget(chosenBox, 2);
    layout->addWidget(m_panel);
    layout->addLayout(buttons);
    resize(820, 620);

    connect(m_add, &QPushButton::clicked, this, &IssuePickerDialog::addStock);
    connect(m_search, &QLineEdit::textChanged, this, [this] { list(); });
    connect(m_stockView, &QTableView::clicked, this, &PickerBase::hidePanel);
    m_search->installEventFilter(this);
    m_stockView->installEventFilter(this);
    m_issueQuantity->installEventFilter(this);
    m_chosenView->installEventFilter(this);
    list();
    showTotals();
}

void IssuePickerDialog::list() {
    PickFilter f;
    // Consumables of this warehouse only; there is no category tree, so no category is set.
    f.source = PickFilter::Source::Consumables;
    f.warehouse = m_warehouse;
    f.text = m_search->text();
    fillPickList(this, m_stock, f, true);
    // A fresh model has no selection signal source yet: follow the current row from here.
    connect(m_stockView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &IssuePickerDialog::showCurrent,
            Qt::UniqueConnection);
    // Selecting the first row gives the Enter path a current row to add from.
    if (m_stock->dataRows() > 0) m_stockView->selectRow(0);
    // Called directly as well, because when the current row does not change (or the list is empty)
    // no signal fires to refresh the name.
    showCurrent();
}

void IssuePickerDialog::showCurrent() {
    // Adding and the shown name follow the current index, not the selection.
    const int row = m_stockView->currentIndex().row();
    m_currentName->setText(row >= 0 && row < m_stock->dataRows() ? m_stock->cell(row, 2) : QStringLiteral("无商品"));
}

void IssuePickerDialog::addStock() {
    const int row = m_stockView->currentIndex().row();
    if (row < 0 || row >= m_stock->dataRows()) {
        ui::info(this, QStringLiteral("没有商品项目！"));
        return;
    }
    const double quantity = m_issueQuantity->number();
    // A zero quantity is refused with a message and nothing is added.
    if (quantity == 0) {
        ui::info(this, QStringLiteral("出库数量不能为零！"));
        return;
    }
    const QStringList cells = m_stock->rowCells(row);
    // A product already on the list is reported and selected rather than added again.
    if (const int at = m_chosen->findProduct(cells.value(1)); at >= 0) {
        ui::info(this, QStringLiteral("此商品项目已经添加！"));
        m_chosenView->selectRow(at);
        return;
    }
    m_chosen->append({lineOfCells(cells, quantity)});
    showTotals();
    // After an add the quantity resets and focus goes back to the stock list, ready for the next
    // Enter → quantity → add round.
    m_issueQuantity->setText(QStringLiteral("1"));
    m_stockView->setFocus();
}

bool IssuePickerDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_search && e->type() == QEvent::FocusIn) hidePanel();
    if (isEnter(e)) {
        // Enter steps search box → stock list → quantity box → add button; on the chosen list it
        // opens the panel.
        if (watched == m_search) {
            m_stockView->setFocus();
            return true;
        }
        if (watched == m_stockView) {
            m_issueQuantity->setFocus();
            return true;
        }
        if (watched == m_issueQuantity) {
            m_add->setFocus();
            return true;
        }
        if (watched == m_chosenView) {
            modifyChosen();
            return true;
        }
    }
    return PickerBase::eventFilter(watched, e);
}

} // namespace kw
