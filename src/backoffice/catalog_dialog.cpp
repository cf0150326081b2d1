/*
 * Implements the back-office product catalog screens: a filtered product list plus modal dialogs
 * for editing one product, its set-meal components, its discount and its per-employee commission.
 * CatalogDialog owns the list model and opens each dialog with the shared Catalog. After a dialog
 * closes it refreshes only when that dialog reports a save or change. ProductFormDialog hands its
 * component list to SetMealDialog and takes the edited copy back only on save. Every store call
 * goes through ui::storeGuard, and the code goes on only when done() says the call completed.
 */
#include "backoffice/catalog_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include "text/pinyin.h"
#include "backoffice/product_table_model.h"
#include "ui/button_row.h"
#include "ui/rows_model.h"
#include "ui/screen_support.h"
#include "backoffice/staff.h"
#include "data/formats.h"
#include "data/limits.h"
#include "data/states.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "ui/grid.h"
#include "ui/numeric_edit.h"
#include "ui/screen_fit.h"

namespace kw {

namespace {
// Marks the label with the dynamic property role = accent instead of setting a font directly. Many
// read-only value fields in these dialogs are built with it.
QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", "accent");
    return l;
}

// The component columns as the grids show them: hidden 0, then number … stock flag (hidden).
QStringList componentHeaders() {
    // The leading empty header lines up with the empty first cell that componentRows puts in each
    // row.
    return {QString(), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品单位"), QStringLiteral("成本单价"),
            QStringLiteral("销售单价"), QStringLiteral("数量"), QStringLiteral("是否计算")};
}
// Builds one text row per component in the componentHeaders order. The first cell is always empty,
// the prices use Money::toString, the quantity goes through formatQuantity, and stockTracked is
// copied as is.
QList<QStringList> componentRows(const QList<Component>& parts) {
    QList<QStringList> rows;
    for (const Component& c : parts)
        rows << QStringList{QString(), c.productNo, c.productName, c.unit, c.costPrice.toString(), c.salePrice.toString(),
                            formatQuantity(c.quantity), c.stockTracked};
    return rows;
}
void setUpComponentGrid(ui::Grid* g) {
    // Width shares are set only for the visible columns 1 to 6. Column 0 and the stock-flag column
    // 7 get none.
    g->setShares({{1, 16}, {2, 30}, {3, 12}, {4, 14}, {5, 14}, {6, 14}});
    // Right-aligns cost price, sale price and quantity so the numbers line up.
    for (int c : {4, 5, 6}) g->setAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}
// An unset flag is shown as No, so the set-meal product list never has a blank cell in that
// column.
QString yesNoOf(const std::optional<YesNo>& v) { return v ? toText(*v) : toText(YesNo::No); }
} // namespace

// ---- 基本商品管理 ----------------------------------------------------------------------------

CatalogDialog::CatalogDialog(Database& db, QWidget* parent) : QDialog(parent), m_db(db), m_catalog(db) {
    setWindowTitle(QStringLiteral("基本商品管理"));
    setObjectName(QStringLiteral("catalogDialog"));
    resize(1000, 620);

    // The category filter. Index 0 is always kAllCategories (see fillCategories), and its current
    // text is passed to the model as the category part of the filter.
    m_category = new QComboBox(this);
    m_category->setMinimumWidth(140);
    m_search = new QLineEdit(this);
    m_search->setMaxLength(40);
    // Shows the product count that the model's fill returns, or after a delete the model's total.
    m_count = boldLabel(QStringLiteral("0"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("类别过滤："), this));
    top->addWidget(m_category);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("查找（编号/名称/简拼）："), this));
    top->addWidget(m_search, 1);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("统计商品个数："), this));
    top->addWidget(m_count);

    // The model reads products through m_catalog, which this dialog builds from the same Database
    // it passes to CommissionDialog.
    m_model = new ProductTableModel(m_catalog, this);
    m_view = new QTableView(this);
    setUpListView(m_view);
    m_view->setModel(m_model);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::keepColumnsFitted(m_view);

    auto* buttons = new QHBoxLayout;
    QPushButton* add = ui::addButton(buttons, QStringLiteral("添加"), "addButton", this);
    QPushButton* modify = ui::addButton(buttons, QStringLiteral("修改"), "modifyButton", this);
    QPushButton* remove = ui::addButton(buttons, QStringLiteral("删除"), "deleteButton", this);
    QPushButton* discount = ui::addButton(buttons, QStringLiteral("打折"), "discountButton", this);
    QPushButton* commission = ui::addButton(buttons, QStringLiteral("提成"), "commissionButton", this);
    QPushButton* categories = ui::addButton(buttons, QStringLiteral("类别"), "categoriesButton", this);
    QPushButton* units = ui::addButton(buttons, QStringLiteral("单位"), "unitsButton", this);
    QPushButton* print = ui::addButton(buttons, QStringLiteral("打印"), "printButton", this);
    QPushButton* exportButton = ui::addButton(buttons, QStringLiteral("导出Excel"), "exportButton", this);
    buttons->addStretch();
    QPushButton* exit = ui::addButton(buttons, QStringLiteral("退出"), "exitButton", this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    m_menu = new QMenu(QStringLiteral("商品管理"), this);
    connect(m_menu->addAction(QStringLiteral("添加商品")), &QAction::triggered, this, &CatalogDialog::addProduct);
    connect(m_menu->addAction(QStringLiteral("修改商品")), &QAction::triggered, this, &CatalogDialog::modifyProduct);
    connect(m_menu->addAction(QStringLiteral("删除商品")), &QAction::triggered, this, &CatalogDialog::deleteProduct);
    connect(m_menu->addAction(QStringLiteral("商品打折")), &QAction::triggered, this, &CatalogDialog::discount);
    // A right-click on a row selects that row first, so the menu actions, which all act on
    // selected(), work on the clicked product. A click on empty space leaves the current selection
    // as it is.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex i = m_view->indexAt(pos);
        if (i.isValid()) selectRow(i.row());
        m_menu->popup(m_view->viewport()->mapToGlobal(pos));
    });

    connect(add, &QPushButton::clicked, this, &CatalogDialog::addProduct);
    connect(modify, &QPushButton::clicked, this, &CatalogDialog::modifyProduct);
    connect(remove, &QPushButton::clicked, this, &CatalogDialog::deleteProduct);
    connect(discount, &QPushButton::clicked, this, &CatalogDialog::discount);
    connect(commission, &QPushButton::clicked, this, &CatalogDialog::commission);
    connect(categories, &QPushButton::clicked, this, &CatalogDialog::categories);
    connect(units, &QPushButton::clicked, this, &CatalogDialog::units);
    connect(print, &QPushButton::clicked, this, &CatalogDialog::print);
    connect(exportButton, &QPushButton::clicked, this, &CatalogDialog::exportSheet);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    // A double-click has already made the clicked row current, so modifyProduct picks it up
    // through selected().
    connect(m_view, &QTableView::doubleClicked, this, &CatalogDialog::modifyProduct);
    connect(m_model, &ProductTableModel::loadFailed, this, [this](const QString& m) { ui::critical(this, m, QStringLiteral("错误")); });

    // Fills the combo before connecting currentIndexChanged, so this first fill cannot trigger a
    // refill. refill runs once, explicitly, at the end.
    fillCategories();
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_search->text().isEmpty()) m_search->clear();   // clearing refills
        else refill();
    });
    // Each change to the search text reloads the model at once. There is no delay.
    connect(m_search, &QLineEdit::textChanged, this, &CatalogDialog::refill);
    refill();
}

CatalogDialog::~CatalogDialog() = default;

// Rebuilds the category choices with kAllCategories at index 0 and selects it. If the store call
// fails, the combo keeps its old items.
void CatalogDialog::fillCategories() {
    QStringList choices;
    if (!ui::storeGuard(this, [&] { choices = m_catalog.categoryChoices(); }).done()) return;
    // The blocker stops clear, addItems and setCurrentIndex from each firing currentIndexChanged,
    // which would call refill several times. Callers run refill themselves afterwards.
    QSignalBlocker block(m_category);
    m_category->clear();
    m_category->addItem(kAllCategories);
    m_category->addItems(choices);
    m_category->setCurrentIndex(0);
}

// Reloads the model from the current category and search text. If the guarded fill does not
// complete, total stays 0 and the counter shows 0.
void CatalogDialog::refill() {
    const ProductFilter filter{m_category->currentText(), m_search->text()};
    int total = 0;
    ui::storeGuard(this, [&] { total = m_model->fill(filter); });
    m_count->setText(QString::number(total));
}

// Sets both the selection and the current index, so keyboard navigation and selectedRow agree on
// the row.
void CatalogDialog::selectRow(int row) {
    m_view->selectRow(row);
    m_view->setCurrentIndex(m_model->index(row, 0));
}

// Returns the model's product for the selected row, or null when nothing usable is selected; every
// caller checks for null. The pointer belongs to the model, so it stays valid only until the model
// reloads or changes.
const rec::Product* CatalogDialog::selected() const { return m_model->product(selectedRow(m_view)); }

// After a save the whole list is reloaded, because the new products' rows and order are not known
// here. ProductFormDialog can save several products before it closes.
void CatalogDialog::addProduct() {
    ProductFormDialog form(m_catalog, std::nullopt, this);
    form.exec();
    if (!form.saved()) return;
    refill();
}

void CatalogDialog::modifyProduct() {
    const rec::Product* p = selected();
    if (!p) {
        ui::info(this, QStringLiteral("无商品修改！  "));
        return;
    }
    // The row is read before the form opens, because only that row is refreshed afterwards.
    const int row = selectedRow(m_view);
    std::optional<rec::Product> fresh;
    // Reads the product again from the catalog by number instead of trusting the model's copy, so
    // the form shows the stored values. If the product no longer exists, the user gets the same
    // message as when nothing is selected.
    if (!ui::storeGuard(this, [&] { fresh = m_catalog.product(p->productNo); }).done()) return;
    if (!fresh) {
        ui::info(this, QStringLiteral("无商品修改！  "));
        return;
    }
    ProductFormDialog form(m_catalog, fresh, this);
    form.exec();
    // Only the edited row is refreshed, not the whole list, so the current filter and position
    // stay as they are.
    if (form.saved()) ui::storeGuard(this, [&] { m_model->refreshRow(row); }).done();
}

void CatalogDialog::deleteProduct() {
    const rec::Product* p = selected();
    if (!p) {
        ui::info(this, QStringLiteral("无商品删除！  "));
        return;
    }
    const int row = selectedRow(m_view);
    // The number is copied so that both store calls below use a plain value, not one read through
    // the model's pointer.
    const QString number = p->productNo;
    Refusal r;
    // What keeps it is said before the question; the delete tests it again.
    if (!ui::storeGuard(this, [&] { r = m_catalog.deleteRefusal(number); }).done() || ui::refusalShown(this, r)) return;
    // The prompt text adds the product name and a note that a delete cannot be undone. Declining
    // stops here with nothing changed.
    if (!ui::ask(this, QStringLiteral("确定删除商品：") + p->productName + QStringLiteral("？\r\n(注：删除后不可恢复)"))) return;
    if (!ui::storeGuard(this, [&] { r = m_catalog.deleteProduct(number); }).done() || ui::refusalShown(this, r)) return;
    // Removes the row locally instead of calling refill, then sets the counter from the model's
    // own total.
    m_model->removeProductRow(row);
    m_count->setText(QString::number(m_model->total()));
}

void CatalogDialog::discount() {
    const rec::Product* p = selected();
    if (!p) {
        ui::info(this, QStringLiteral("没有商品！  "));
        return;
    }
    // As in modifyProduct, the row is captured first so that after a save only that row is
    // refreshed.
    const int row = selectedRow(m_view);
    DiscountDialog d(m_catalog, *p, this);
    d.exec();
    if (d.saved()) ui::storeGuard(this, [&] { m_model->refreshRow(row); }).done();
}

void CatalogDialog::commission() {
    const rec::Product* p = selected();
    if (!p) {
        ui::info(this, QStringLiteral("没有商品！  "));
        return;
    }
    const int row = selectedRow(m_view);
    // CommissionDialog also gets the Database, because it reads positions and employees through
    // Staff.
    CommissionDialog d(m_db, m_catalog, *p, this);
    d.exec();
    if (d.saved()) ui::storeGuard(this, [&] { m_model->refreshRow(row); }).done();
}

void CatalogDialog::categories() {
    // The set-meal and consumable categories are built in, so the rename check below refuses them
    // with a message.
    auto builtIn = [](const QString& n) { return n == kSetMealCategory || n == kConsumableCategory; };
    // NameListSpec gathers, in order: the captions and prompts, the delete-confirmation template
    // with %1 for the name, the two messages for nothing selected, then the list, add, rename and
    // delete callbacks, and finally the rename-refusal and delete-refusal checks.
    NameListSpec spec{
        QStringLiteral("商品类别管理"), QStringLiteral("商品类别"),
        QStringLiteral("添加类别"), QStringLiteral("修改类别"), QStringLiteral("删除类别"),
        QStringLiteral("类别添加"), QStringLiteral("类别修改"), QStringLiteral("类别名称："),
        QStringLiteral("确定删除商品类别： %1？\r\n(注：删除后不可恢复)"),
        QStringLiteral("无商品类别修改！  "), QStringLiteral("无商品类别删除！  "),
        [this] { return m_catalog.categoryChoices(); },
        [this](const QString& n) { return m_catalog.addCategory(n); },
        [this](const QString& o, const QString& n) { return m_catalog.renameCategory(o, n); },
        [this](const QString& n) { return m_catalog.deleteCategory(n); },
        [builtIn](const QString& n) { return builtIn(n) ? Refusal::because(QStringLiteral("系统商品类别，禁止修改！  ")) : Refusal(); },
        [this](const QString& n) { return m_catalog.deleteCategoryRefusal(n); },
    };
    NameListDialog d(spec, this);
    d.exec();
    // Categories feed both the filter combo and the product rows, so after any change the combo is
    // rebuilt and the list reloaded. After fillCategories the filter is back on kAllCategories.
    if (!d.changed()) return;
    fillCategories();
    refill();
}

void CatalogDialog::units() {
    NameListSpec spec{
        QStringLiteral("商品计量单位管理"), QStringLiteral("商品单位"),
        QStringLiteral("添加单位"), QStringLiteral("修改单位"), QStringLiteral("删除单位"),
        QStringLiteral("单位添加"), QStringLiteral("单位修改"), QStringLiteral("单位名称："),
        QStringLiteral("确定删除计量单位： %1？\r\n(注：删除后不可恢复)"),
        QStringLiteral("无商品单位修改！  "), QStringLiteral("无商品单位删除！  "),
        [this] { return m_catalog.units(); },
        [this](const QString& n) { return m_catalog.addUnit(n); },
        [this](const QString& o, const QString& n) { return m_catalog.renameUnit(o, n); },
        [this](const QString& n) { return m_catalog.deleteUnit(n); },
        {}, {},
    };
    NameListDialog d(spec, this);
    // The product list is not reloaded after the unit dialog, whatever changed there.
    d.exec();
}

void CatalogDialog::print() {
    // Printing needs at least one listed product. The model's total is checked instead of the
    // view's row count.
    if (m_model->total() == 0) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    // The subtitle repeats the active category filter, so a filtered printout says which category
    // it covers.
    GridReport r{.title = QStringLiteral("基本商品信息"), .subtitle = QStringLiteral("商品类别：") + m_category->currentText()};
    // Takes the rows as the view currently shows them, with the current filter and order. It
    // passes the Number and ShortCode column ids of ProductTableModel to takeViewRows.
    if (!ui::storeGuard(this, [&] { takeViewRows(r, *m_view, {ProductTableModel::Number, ProductTableModel::ShortCode}); }).done()) return;
    PrintGridReport(this, r);
}

void CatalogDialog::exportSheet() {
    // The export names its sheet and has no subtitle, and unlike print it does not check for an
    // empty list first.
    GridReport r{.title = QStringLiteral("基本商品信息"), .sheetName = QStringLiteral("商品信息")};
    if (!ui::storeGuard(this, [&] { takeViewRows(r, *m_view, {ProductTableModel::Number, ProductTableModel::ShortCode}); }).done()) return;
    ExportGridReport(this, r);
}

// ---- 商品添加 / 修改商品信息 -------------------------------------------------------------------

ProductFormDialog::ProductFormDialog(Catalog& catalog, const std::optional<rec::Product>& product, QWidget* parent)
    : QDialog(parent), m_catalog(catalog), m_product(product) {
    // An empty optional means a new product. Otherwise the form edits the given product, and its
    // number cannot be changed.
    const bool adding = !product;
    setWindowTitle(adding ? QStringLiteral("商品添加") : QStringLiteral("修改商品信息"));
    setObjectName(QStringLiteral("productFormDialog"));

    // No box cuts what is typed or pasted: the logic refuses what is too long.
    m_number = new QLineEdit(this);
    m_manual = new QCheckBox(QStringLiteral("手工编号"), this);
    // The manual-numbering switch only matters for a new product, so it is hidden when editing.
    m_manual->setVisible(adding);
    m_name = new QLineEdit(this);
    m_shortCode = new QLineEdit(this);
    m_category = new QComboBox(this);
    m_unit = new QComboBox(this);
    // The sale and cost fields take amounts and start at 0.00. The alarm field takes a quantity
    // and starts at 0.
    m_sale = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QStringLiteral("0.00"), this);
    m_cost = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QStringLiteral("0.00"), this);
    m_alarm = new ui::NumericEdit(ui::NumericEdit::Range::Quantity, QStringLiteral("0"), this);
    m_stock = new QCheckBox(QStringLiteral("此商品参与库存计算"), this);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("商品编号："), this), 0, 0);
    form->addWidget(m_number, 0, 1);
    form->addWidget(m_manual, 0, 2, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("商品名称："), this), 1, 0);
    form->addWidget(m_name, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("商品简拼："), this), 1, 2);
    form->addWidget(m_shortCode, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("商品类别："), this), 2, 0);
    form->addWidget(m_category, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("单位："), this), 2, 2);
    form->addWidget(m_unit, 2, 3);
    form->addWidget(new QLabel(QStringLiteral("销售单价："), this), 3, 0);
    form->addWidget(m_sale, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("成本单价："), this), 3, 2);
    form->addWidget(m_cost, 3, 3);
    form->addWidget(m_stock, 4, 0, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("报警库存："), this), 4, 2);
    form->addWidget(m_alarm, 4, 3);
    auto* note = new QLabel(QStringLiteral("注意：不参与库存计算的商品是不能入库的。"), this);
    note->setProperty("role", "caution");
    form->addWidget(note, 5, 0, 1, 4);

    auto* partsBox = new QGroupBox(QStringLiteral("套餐成本由其组成项目核算成本"), this);
    // The component grid belongs to the parts box and uses the same columns as the grid in
    // SetMealDialog.
    m_grid = new ui::Grid(componentHeaders(), partsBox);
    setUpComponentGrid(m_grid);
    m_grid->setMinimumHeight(150);
    m_parts = new QPushButton(QStringLiteral("套餐成份"), partsBox);
    m_parts->setObjectName(QStringLiteral("componentsButton"));
    m_removePart = new QPushButton(QStringLiteral("删除"), partsBox);
    m_removePart->setObjectName(QStringLiteral("removeComponentButton"));
    // With autoDefault off, Enter in a field does not press these buttons by accident. The save
    // and cancel buttons below are set the same way.
    for (QPushButton* b : {m_parts, m_removePart}) b->setAutoDefault(false);
    auto* partButtons = new QVBoxLayout;
    partButtons->addWidget(m_parts);
    partButtons->addWidget(m_removePart);
    partButtons->addStretch();
    auto* partsLayout = new QHBoxLayout(partsBox);
    partsLayout->addWidget(m_grid, 1);
    partsLayout->addLayout(partButtons);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(partsBox, 1);
    layout->addLayout(buttons);
    resize(640, 520);

    ui::storeGuard(this, [&] {
        m_category->addItems(m_catalog.categoryChoices());
        m_unit->addItems(m_catalog.units());
    });
    // With index -1 a new product starts with no category or unit chosen, instead of defaulting to
    // the first item. In edit mode setCurrentText then picks the stored values.
    m_category->setCurrentIndex(-1);
    m_unit->setCurrentIndex(-1);

    if (adding) {
        bool automatic = true;
        // Numbering defaults to automatic if the setting cannot be read. The manual box shows the
        // opposite of the setting, and the number field is typed into only in manual mode.
        ui::storeGuard(this, [&] { automatic = m_catalog.automaticNumbering(); });
        m_manual->setChecked(!automatic);
        m_number->setReadOnly(automatic);
        if (automatic) ui::storeGuard(this, [&] { m_number->setText(m_catalog.nextAutomaticNumber()); }).done();
    } else {
        m_number->setText(product->productNo);
        m_number->setReadOnly(true);
        m_name->setText(product->productName);
        m_shortCode->setText(product->shortCode);
        m_category->setCurrentText(product->category);
        m_unit->setCurrentText(product->unit);
        m_sale->setText(product->salePrice.toString());
        m_cost->setText(product->costPrice.toString());
        m_alarm->setText(formatQuantity(product->alarmStock));
        m_stock->setChecked(product->stockTracked == YesNo::Yes);
        // Components are loaded only for a set-meal product. For any other product m_components
        // stays empty, which keeps the cost field editable and the parts button disabled.
        if (product->category == kSetMealCategory) ui::storeGuard(this, [&] { m_components = m_catalog.components(product->productNo); }).done();
        m_shortCode->setText(product->shortCode);   // the name's change above recomputed it
    }
    // All signal connections are made below, after the fields are filled. That way the initial
    // setCurrentText calls do not run categoryChosen or the stock handler, which would clear the
    // stock flag or reset the alarm value.
    m_lastCategory = m_category->currentText();
    showComponents();
    updateEnabling();

    connect(m_manual, &QCheckBox::toggled, this, &ProductFormDialog::numberingChanged);
    // On leaving the number field, the typed text is normalized. The field is rewritten only when
    // the normalized result reports kAutomaticNumbering.
    connect(m_number, &QLineEdit::editingFinished, this, [this] {
        const ProductNumber n = normalizedProductNumber(m_number->text());
        if (n.numbering == kAutomaticNumbering) m_number->setText(n.number);
    });
    // Uses textEdited, which fires only for user input, not for setText. The short code follows
    // what the user types but can still be edited by hand afterwards.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { m_shortCode->setText(PinyinInitials(t.trimmed())); });
    connect(m_category, &QComboBox::currentIndexChanged, this, &ProductFormDialog::categoryChosen);
    // Untracked products cannot have an alarm level, so unchecking stock resets it to 0 before the
    // enabling is updated.
    connect(m_stock, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) m_alarm->setText(QStringLiteral("0"));
        updateEnabling();
    });
    for (ui::NumericEdit* e : {m_sale, m_cost})
        connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(e->money().toString()); });
    connect(m_parts, &QPushButton::clicked, this, &ProductFormDialog::openComponents);
    connect(m_removePart, &QPushButton::clicked, this, &ProductFormDialog::removeComponent);
    connect(save, &QPushButton::clicked, this, &ProductFormDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Writes the numbering choice to the catalog as soon as the box is toggled, not only on save.
// Manual mode clears the number for typing; automatic mode fetches the next automatic number.
void ProductFormDialog::numberingChanged() {
    const bool manual = m_manual->isChecked();
    ui::storeGuard(this, [&] { m_catalog.setAutomaticNumbering(!manual); });
    m_number->setReadOnly(!manual);
    if (manual) {
        m_number->clear();
        m_number->setFocus();
    } else {
        ui::storeGuard(this, [&] { m_number->setText(m_catalog.nextAutomaticNumber()); });
    }
}

void ProductFormDialog::categoryChosen() {
    const QString category = m_category->currentText();
    // A product that still has components must stay in the set-meal category. The combo is put
    // back with its signals blocked, so this handler does not run again for the reset.
    if (!m_components.isEmpty() && category != kSetMealCategory) {
        ui::info(this, QStringLiteral("此商品为套餐！改变此类别请删除套餐成份"));
        QSignalBlocker block(m_category);
        m_category->setCurrentText(kSetMealCategory);
    }
    // Set meals never take part in stock. Unchecking also fires the stock handler, which resets
    // the alarm to 0.
    if (m_category->currentText() == kSetMealCategory) m_stock->setChecked(false);
    m_lastCategory = m_category->currentText();
    updateEnabling();
}

// Derives every enabled state from two facts: whether the category is the set-meal one and whether
// there are components. For example, a set meal with no components has only the parts button on,
// while any product with components has the parts and remove buttons on and the cost field off.
void ProductFormDialog::updateEnabling() {
    const bool setMeal = m_category->currentText() == kSetMealCategory;
    const bool empty = m_components.isEmpty();
    m_stock->setEnabled(!setMeal);
    m_alarm->setEnabled(m_stock->isChecked() && !setMeal);
    m_parts->setEnabled(empty ? setMeal : true);
    m_removePart->setEnabled(!empty);
    // Cost can be typed only for a plain product with no components. Otherwise it is derived from
    // the components.
    m_cost->setEnabled(empty && !setMeal);
}

void ProductFormDialog::showComponents() {
    // Redraws the grid from m_components and selects the last row, so removeComponent has a row to
    // work on right away.
    m_grid->setRows(componentRows(m_components));
    if (!m_components.isEmpty()) m_grid->selectRow(int(m_components.size()) - 1);
}

// Replaces the component list and, when recomputePrices is set, overwrites both prices with the
// totals from setMealPrices. openComponents calls this with one argument, so it relies on the
// declared default for recomputePrices.
void ProductFormDialog::setComponents(const QList<Component>& components, bool recomputePrices) {
    m_components = components;
    if (recomputePrices) {
        const SetMealPrices p = setMealPrices(m_components);
        m_cost->setText(p.cost.toString());
        m_sale->setText(p.sale.toString());
    }
    showComponents();
    updateEnabling();
}

void ProductFormDialog::openComponents() {
    // The set-meal dialog works on its own copy of m_components, so Cancel leaves this form's list
    // unchanged.
    SetMealDialog d(m_catalog, m_components, m_product.has_value(), this);
    d.exec();
    if (d.saved()) setComponents(d.components());
}

void ProductFormDialog::removeComponent() {
    const int row = m_grid->selectedRow();
    // Does nothing when no grid row is selected or the index is out of range.
    if (row < 0 || row >= m_components.size()) return;
    const Component c = m_components.takeAt(row);
    // Takes the removed component's total off the current prices instead of recomputing them. For
    // example, a cost of 30.00 minus a component at 4.50 with quantity 2 leaves 21.00. The same is
    // done for the sale price.
    const Money cost = m_cost->money() - c.costPrice.times(c.quantity);
    const Money sale = m_sale->money() - c.salePrice.times(c.quantity);
    m_cost->setText(cost.toString());
    m_sale->setText(sale.toString());
    showComponents();
    updateEnabling();
}

// Gathers the form into a ProductInput and leaves all validation to the catalog. Refusals come
// back as messages, and the form stays open after them.
void ProductFormDialog::save() {
    ProductInput in;
    // Manual numbering applies only when adding. An existing product keeps its number.
    in.manualNumber = !m_product && m_manual->isChecked();
    in.number = m_number->text();
    in.name = m_name->text();
    in.shortCode = m_shortCode->text();
    in.category = m_category->currentText();
    in.unit = m_unit->currentText();
    in.costPrice = m_cost->money();
    in.salePrice = m_sale->money();
    in.stockTracked = m_stock->isChecked();
    // The alarm level is sent as typed. It is already 0 whenever stock tracking was switched off
    // here.
    in.alarmStock = m_alarm->number();

    if (m_product) {
        Refusal r;
        if (!ui::storeGuard(this, [&] { r = m_catalog.modifyProduct(m_product->productNo, in, m_components); }).done()) return;
        if (ui::refusalShown(this, r)) {
            // After a refusal, focus moves to the name only when the name is blank. Otherwise
            // focus stays where it was.
            if (in.name.trimmed().isEmpty()) m_name->setFocus();
            return;
        }
        // Records the saved product number before closing. An edit is a single save, so the dialog
        // accepts right away.
        m_savedNumbers << m_product->productNo;
        accept();
        return;
    }
    std::optional<Result<QString>> added;
    // When done() is true the lambda has assigned added, so the dereferences below have a value.
    if (!ui::storeGuard(this, [&] { added = m_catalog.addProduct(in, m_components); }).done()) return;
    if (added->refused()) {
        ui::info(this, added->message());
        // Sends focus to the number or name field according to how the refusal message begins.
        // Other refusals only show the message.
        if (added->message().startsWith(QStringLiteral("编号"))) m_number->setFocus();
        else if (added->message().startsWith(QStringLiteral("名称"))) m_name->setFocus();
        return;
    }
    // Each successful add appends its new number, so one session of this form can record several
    // products.
    m_savedNumbers << added->value();
    // Ready for the next product; the form stays open.
    if (m_manual->isChecked()) m_number->clear();
    else ui::storeGuard(this, [&] { m_number->setText(m_catalog.nextAutomaticNumber()); }).done();
    // Clears the components and per-product fields for the next entry. Category, unit and the
    // stock flag are kept, so similar products can be entered quickly.
    m_components.clear();
    showComponents();
    m_name->clear();
    m_shortCode->clear();
    m_sale->setText(QStringLiteral("0.00"));
    m_cost->setText(QStringLiteral("0.00"));
    m_alarm->setText(QStringLiteral("0"));
    updateEnabling();
    m_name->setFocus();
}

// ---- 套餐成分添加 / 修改 ---------------------------------------------------------------------

SetMealDialog::SetMealDialog(Catalog& catalog, const QList<Component>& components, bool modifying, QWidget* parent)
    : QDialog(parent), m_catalog(catalog), m_components(components) {
    setWindowTitle(modifying ? QStringLiteral("套餐成分修改") : QStringLiteral("套餐成分添加"));
    setObjectName(QStringLiteral("setMealDialog"));
    resize(940, 540);

    m_search = new QLineEdit(this);
    m_singleModel = new RowsModel({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品简拼"), QStringLiteral("商品单位"),
                                   QStringLiteral("成本单价"), QStringLiteral("销售单价"), QStringLiteral("是否计算")},
                                  this);
    m_singleModel->setRightAligned({4, 5});
    m_products = new QTableView(this);
    setUpListView(m_products);
    m_products->setModel(m_singleModel);
    // Seven columns to match the headers above: the name column is 120 wide and the others 60.
    for (int c = 0; c < 7; ++c) m_products->setColumnWidth(c, c == 1 ? 120 : 60);

    auto* left = new QVBoxLayout;
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("单品清单："), this));
    searchRow->addStretch();
    searchRow->addWidget(new QLabel(QStringLiteral("编号/简拼："), this));
    searchRow->addWidget(m_search);
    left->addLayout(searchRow);
    left->addWidget(m_products, 1);

    m_grid = new ui::Grid(componentHeaders(), this);
    setUpComponentGrid(m_grid);
    m_no = boldLabel({}, this);
    m_nameLabel = boldLabel({}, this);
    m_unitLabel = boldLabel({}, this);
    m_quantity = new QSpinBox(this);
    // The spin box allows 0 so the value-changed handler can catch it and snap the value back to
    // 1. A component can never be stored with quantity 0 from here.
    m_quantity->setRange(0, int(kMaxQuantity));
    m_quantity->setValue(1);
    auto* facts = new QGridLayout;
    facts->addWidget(new QLabel(QStringLiteral("编号："), this), 0, 0);
    facts->addWidget(m_no, 0, 1);
    facts->addWidget(new QLabel(QStringLiteral("名称："), this), 0, 2);
    facts->addWidget(m_nameLabel, 0, 3);
    facts->addWidget(new QLabel(QStringLiteral("单位："), this), 1, 0);
    facts->addWidget(m_unitLabel, 1, 1);
    facts->addWidget(new QLabel(QStringLiteral("数量："), this), 1, 2);
    facts->addWidget(m_quantity, 1, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("套餐包含成分："), this));
    right->addWidget(m_grid, 1);
    right->addLayout(facts);

    auto* buttons = new QHBoxLayout;
    QPushButton* add = ui::addButton(buttons, QStringLiteral("添加"), "addButton", this);
    QPushButton* remove = ui::addButton(buttons, QStringLiteral("删除"), "deleteButton", this);
    buttons->addStretch();
    QPushButton* save = ui::addButton(buttons, QStringLiteral("保存"), "saveButton", this);
    QPushButton* cancel = ui::addButton(buttons, QStringLiteral("取消"), "cancelButton", this);

    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &SetMealDialog::search);
    connect(m_products, &QTableView::doubleClicked, this, &SetMealDialog::addSelected);
    connect(add, &QPushButton::clicked, this, &SetMealDialog::addSelected);
    connect(remove, &QPushButton::clicked, this, &SetMealDialog::removeSelected);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row) { selectComponent(row); });
    connect(m_quantity, &QSpinBox::valueChanged, this, [this](int v) {
        const int row = m_grid->selectedRow();
        // A value of 0 is set back to 1 with signals blocked and the handler returns early. The
        // selected component's stored quantity does not change on that step.
        if (v <= 0) {
            QSignalBlocker block(m_quantity);
            m_quantity->setValue(1);
            return;
        }
        if (row < 0 || row >= m_components.size()) return;
        // Writes the new quantity into the selected component and redraws with that row still
        // selected, so the facts panel keeps showing it.
        m_components[row].quantity = v;
        showComponents(row);
    });
    connect(save, &QPushButton::clicked, this, [this] {
        // Only Save sets m_saved. Cancel and closing the window leave it false, and the caller
        // then ignores components().
        m_saved = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Loads the product list with the empty search, then selects the last existing component, or
    // none if the list is empty.
    search();
    showComponents(int(m_components.size()) - 1);
}

QTableWidget* SetMealDialog::componentList() const { return m_grid; }

// Reloads the selectable products for the current text. m_singles is kept in the same order as the
// model rows, so a view row index also indexes m_singles. If the store call fails, the previous
// m_singles is shown again.
void SetMealDialog::search() {
    ui::storeGuard(this, [&] { m_singles = m_catalog.singleProducts(m_search->text()); });
    QList<QStringList> rows;
    for (const rec::Product& p : m_singles)
        rows << QStringList{p.productNo, p.productName, p.shortCode, p.unit, p.costPrice.toStringTrim(), p.salePrice.toStringTrim(),
                            yesNoOf(p.stockTracked)};
    m_singleModel->setRows(rows);
}

// Redraws the grid, then selects the given row when it is in range. Any other value, including -1,
// clears the facts panel and sets the quantity back to 1.
void SetMealDialog::showComponents(int select) {
    m_grid->setRows(componentRows(m_components));
    if (select >= 0 && select < m_components.size()) selectComponent(select);
    else selectComponent(-1);
}

// Shows the chosen component's number, name, unit and quantity in the facts panel. An invalid row
// blanks the panel.
void SetMealDialog::selectComponent(int row) {
    const bool valid = row >= 0 && row < m_components.size();
    if (valid) m_grid->selectRow(row);
    m_no->setText(valid ? m_components[row].productNo : QString());
    m_nameLabel->setText(valid ? m_components[row].productName : QString());
    m_unitLabel->setText(valid ? m_components[row].unit : QString());
    // The blocker keeps this quantity display from reaching the valueChanged handler and writing
    // back into m_components.
    QSignalBlocker block(m_quantity);
    m_quantity->setValue(valid ? int(m_components[row].quantity) : 1);
}

void SetMealDialog::addSelected() {
    const int row = selectedRow(m_products);
    if (row < 0 || row >= m_singles.size()) return;
    const rec::Product& p = m_singles.at(row);
    // A product already in the set meal is not added twice; its existing row is selected instead.
    for (int i = 0; i < m_components.size(); ++i)
        if (m_components[i].productNo == p.productNo) {
            showComponents(i);
            return;
        }
    // A new component takes the product's current prices and unit, with quantity 1 and the stock
    // flag as yesNoOf shows it.
    m_components << Component{p.productNo, p.productName, p.unit, p.costPrice, p.salePrice, 1, yesNoOf(p.stockTracked)};
    showComponents(int(m_components.size()) - 1);
    m_grid->setFocus();
    m_grid->scrollToBottom();
}

void SetMealDialog::removeSelected() {
    const int row = m_grid->selectedRow();
    if (row < 0 || row >= m_components.size()) return;
    m_components.removeAt(row);
    // After a removal nothing is selected, so the facts panel is cleared.
    showComponents(-1);
}

// ---- 商品打折设置 ---------------------------------------------------------------------------

DiscountDialog::DiscountDialog(Catalog& catalog, const rec::Product& product, QWidget* parent)
    : QDialog(parent), m_catalog(catalog), m_product(product) {
    setWindowTitle(QStringLiteral("商品打折设置"));
    setObjectName(QStringLiteral("discountDialog"));
    m_enabled = new QCheckBox(QStringLiteral("此商品启用打折"), this);
    m_ratio = new QLineEdit(this);
    // Accepts up to three integer digits and up to four decimals, or an empty or partial entry.
    // Whether the value is above 1 is checked in ratioEdited.
    m_ratio->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,4})?")), m_ratio));
    m_after = boldLabel({}, this);
    const bool on = product.discounted == YesNo::Yes;
    m_enabled->setChecked(on);
    m_ratio->setEnabled(on);
    // The last accepted ratio, written with two decimals. It starts as the stored ratio when
    // discounting is on, for example 0.85 gives "0.85", and as "1.00" when it is off.
    m_lastValid = QString::number(on ? product.discountRatio : 1.0, 'f', 2);
    m_ratio->setText(m_lastValid);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("商品编号："), this), 0, 0);
    form->addWidget(boldLabel(product.productNo, this), 0, 1);
    form->addWidget(new QLabel(QStringLiteral("商品名称："), this), 1, 0);
    form->addWidget(boldLabel(product.productName, this), 1, 1);
    form->addWidget(new QLabel(QStringLiteral("打折前单价："), this), 2, 0);
    form->addWidget(boldLabel(QStringLiteral("￥") + product.salePrice.toString(), this), 2, 1);
    form->addWidget(m_enabled, 3, 0, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("打折比例："), this), 4, 0);
    form->addWidget(m_ratio, 4, 1);
    form->addWidget(new QLabel(QStringLiteral("打折后单价："), this), 5, 0);
    form->addWidget(m_after, 5, 1);
    auto* note = new QLabel(QStringLiteral("提示：1为不打折，0为免费，0.8为八折，0.85为八点五折\n注：启用单品打折后，会员将根据单品打折计算。"), this);
    note->setProperty("role", "caution");
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);

    // Runs once so the after-discount price is shown before any edit.
    ratioEdited();
    connect(m_ratio, &QLineEdit::textEdited, this, &DiscountDialog::ratioEdited);
    connect(m_ratio, &QLineEdit::editingFinished, this, [this] {
        // An empty field or a lone "." becomes 1, meaning no discount. The text is then rewritten
        // with two decimals, so "0.8" becomes "0.80".
        if (m_ratio->text().isEmpty() || m_ratio->text() == u".") m_ratio->setText(QStringLiteral("1"));
        m_ratio->setText(QString::number(m_ratio->text().toDouble(), 'f', 2));
        ratioEdited();
    });
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool checked) {
        m_ratio->setEnabled(checked);
        // Toggling sets the field back to the stored ratio when enabled, or 1.00 when disabled,
        // and drops any unsaved typing.
        m_ratio->setText(QString::number(checked ? m_product.discountRatio : 1.0, 'f', 2));
        ratioEdited();
    });
    connect(save, &QPushButton::clicked, this, &DiscountDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Ignores the partial entries "" and ".". For example "1.5" is above 1, so a message appears and
// the last valid text is put back. "0.85" is accepted, saved as the last valid value, and the
// label shows the sale price times 0.85.
void DiscountDialog::ratioEdited() {
    const QString t = m_ratio->text();
    if (t.isEmpty() || t == u".") return;
    const double r = t.toDouble();
    if (r > 1) {
        ui::info(this, QStringLiteral("输入打折比例错误！  "));
        m_ratio->setText(m_lastValid);
        return;
    }
    m_lastValid = QString::number(r, 'f', 2);
    m_after->setText(QStringLiteral("￥") + m_product.salePrice.times(r).toString());
}

void DiscountDialog::save() {
    const QString t = m_ratio->text();
    // Treats a blank field or a lone "." as 1.0 when saving, the same as no discount.
    const double ratio = t.isEmpty() || t == u"." ? 1.0 : t.toDouble();
    Refusal r;
    // The store gets the checkbox state and the ratio separately, so a disabled discount is still
    // saved together with its ratio.
    if (!ui::storeGuard(this, [&] { r = m_catalog.setDiscount(m_product.productNo, m_enabled->isChecked(), ratio); }).done() || ui::refusalShown(this, r))
        return;
    m_saved = true;
    accept();
}

// ---- 商品提成设置 ---------------------------------------------------------------------------

CommissionDialog::CommissionDialog(Database& db, Catalog& catalog, const rec::Product& product, QWidget* parent)
    : QDialog(parent), m_db(db), m_catalog(catalog), m_product(product) {
    setWindowTitle(QStringLiteral("商品提成设置"));
    setObjectName(QStringLiteral("commissionDialog"));
    resize(860, 520);

    m_enabled = new QCheckBox(QStringLiteral("启用商品提成"), this);
    // The checkbox starts from the product's stored commission flag.
    m_enabled->setChecked(product.earnsCommission == YesNo::Yes);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("商品编号："), this));
    head->addWidget(boldLabel(product.productNo, this));
    head->addSpacing(20);
    head->addWidget(new QLabel(QStringLiteral("商品名称："), this));
    head->addWidget(boldLabel(product.productName, this));
    head->addStretch();
    head->addWidget(m_enabled);

    m_filter = new QComboBox(this);
    m_employeeModel = new RowsModel({QStringLiteral("员工编号"), QStringLiteral("员工姓名"), QStringLiteral("员工性别")}, this);
    m_employees = new QTableView(this);
    setUpListView(m_employees);
    m_employees->setModel(m_employeeModel);
    auto* left = new QVBoxLayout;
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("员工筛选："), this));
    filterRow->addWidget(m_filter, 1);
    left->addLayout(filterRow);
    left->addWidget(m_employees, 1);

    m_grid = new ui::Grid({QStringLiteral("员工编号"), QStringLiteral("员工姓名"), QStringLiteral("提成金额"), QStringLiteral("职务")}, this);
    m_grid->setShares({{0, 25}, {1, 30}, {2, 25}, {3, 20}});
    m_grid->setAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    auto* listButtons = new QHBoxLayout;
    QPushButton* add = ui::addButton(listButtons, QStringLiteral("添加"), "addButton", this);
    QPushButton* edit = ui::addButton(listButtons, QStringLiteral("修改"), "modifyButton", this);
    QPushButton* remove = ui::addButton(listButtons, QStringLiteral("删除"), "deleteButton", this);
    listButtons->addStretch();

    m_panel = new QGroupBox(QStringLiteral("修改提成金额"), this);
    m_panelName = boldLabel({}, m_panel);
    m_amount = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QStringLiteral("0.00"), m_panel);
    auto* ok = new QPushButton(QStringLiteral("确定"), m_panel);
    ok->setObjectName(QStringLiteral("confirmAmountButton"));
    auto* hide = new QPushButton(QStringLiteral("取消"), m_panel);
    hide->setObjectName(QStringLiteral("hideAmountButton"));
    auto* panel = new QHBoxLayout(m_panel);
    panel->addWidget(new QLabel(QStringLiteral("员工姓名："), m_panel));
    panel->addWidget(m_panelName);
    panel->addWidget(new QLabel(QStringLiteral("提成金额："), m_panel));
    panel->addWidget(m_amount);
    panel->addWidget(ok);
    panel->addWidget(hide);
    m_panel->hide();

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("销售此商品员工提成如下"), this));
    right->addWidget(m_grid, 1);
    right->addLayout(listButtons);
    right->addWidget(m_panel);

    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 2);
    lists->addLayout(right, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* save = ui::addButton(buttons, QStringLiteral("保存"), "saveButton", this);
    QPushButton* cancel = ui::addButton(buttons, QStringLiteral("取消"), "cancelButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    ui::storeGuard(this, [&] {
        m_filter->addItem(QStringLiteral("所有员工"));
        m_filter->addItems(Staff(m_db).positions());
        // Loads positions for the filter and the product's current commission rows. If this fails,
        // the filter has no positions and m_rows stays empty.
        m_rows = m_catalog.commissionSet(product.productNo);
    });
    filterEmployees();
    showRows(0);

    connect(m_filter, &QComboBox::currentIndexChanged, this, &CommissionDialog::filterEmployees);
    connect(m_employees, &QTableView::doubleClicked, this, &CommissionDialog::addEmployee);
    connect(add, &QPushButton::clicked, this, &CommissionDialog::addEmployee);
    connect(edit, &QPushButton::clicked, this, &CommissionDialog::editAmount);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &CommissionDialog::editAmount);
    connect(remove, &QPushButton::clicked, this, &CommissionDialog::removeRow);
    connect(ok, &QPushButton::clicked, this, &CommissionDialog::confirmAmount);
    connect(hide, &QPushButton::clicked, m_panel, &QWidget::hide);
    connect(save, &QPushButton::clicked, this, &CommissionDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* CommissionDialog::amountEdit() const { return m_amount; }

void CommissionDialog::filterEmployees() {
    // Index 0, or no selection at all, means all employees. Any other entry is used as the
    // position to filter on.
    const QString position = m_filter->currentIndex() <= 0 ? kAllEmployees : m_filter->currentText();
    m_employeeRows.clear();
    ui::storeGuard(this, [&] {
        for (const rec::Employee& e : Staff(m_db).employees(position, {}))
            m_employeeRows << QStringList{e.employeeNo, e.employeeName, e.employeeGender, e.position};
    });
    m_employeeModel->setRows(m_employeeRows);
}

void CommissionDialog::showRows(int select) {
    QList<QStringList> rows;
    for (const rec::CommissionSetting& r : m_rows)
        rows << QStringList{r.employeeNo, r.employeeName, QStringLiteral("￥") + r.commission.toString(), r.position};
    m_grid->setRows(rows);
    if (select >= 0 && select < m_rows.size()) {
        m_grid->selectRow(select);
        // Scrolls the selected row into view, so a row just added at the bottom of a long list can
        // be seen.
        m_grid->scrollToItem(m_grid->item(select, 0));
    }
}

void CommissionDialog::addEmployee() {
    const int row = selectedRow(m_employees);
    if (row < 0 || row >= m_employeeRows.size()) return;
    const QStringList e = m_employeeRows.at(row);
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].employeeNo == e[0]) {
            showRows(i);
            return;
        }
    // A new row starts with a default-constructed Money amount and takes the position from index 3
    // of the employee row.
    m_rows << rec::CommissionSetting{m_product.productNo, e[0], e[1], Money(), e[3], 0};
    showRows(int(m_rows.size()) - 1);
}

void CommissionDialog::editAmount() {
    // Opens the inline amount panel for the selected grid row, filled with its current amount and
    // selected so that typing replaces it.
    const int row = m_grid->selectedRow();
    if (row < 0 || row >= m_rows.size()) return;
    m_panelName->setText(m_rows[row].employeeName);
    m_amount->setText(m_rows[row].commission.toString());
    m_panel->show();
    m_amount->setFocus();
    m_amount->selectAll();
}

void CommissionDialog::confirmAmount() {
    // Reads the grid selection again when confirming, so the amount goes to whichever row is
    // selected now.
    const int row = m_grid->selectedRow();
    if (row >= 0 && row < m_rows.size()) {
        m_rows[row].commission = m_amount->money();
        showRows(row);
    }
    m_panel->hide();
}

void CommissionDialog::removeRow() {
    // Hides the amount panel first, so it cannot stay open for a row that is about to be removed.
    m_panel->hide();
    const int row = m_grid->selectedRow();
    if (row < 0 || row >= m_rows.size()) return;
    // The row for kDutyEmployeeNo is fixed and can never be removed here.
    if (m_rows[row].employeeNo == kDutyEmployeeNo) {
        ui::info(this, QStringLiteral("系统固定信息，禁止删除！  "));
        return;
    }
    m_rows.removeAt(row);
    // Selects the row now in the removed one's place, or the new last row. For example, removing
    // row 2 of 3 selects row 1, and removing the only row passes -1, so nothing is selected.
    showRows(std::min(row, int(m_rows.size()) - 1));
}

void CommissionDialog::save() {
    const bool enabled = m_enabled->isChecked();
    // Turning commission off needs a confirmation. Turning it on saves without asking.
    if (!enabled && !ui::ask(this, QStringLiteral("此商品取消提成吗？"))) return;
    Refusal r;
    // The rows are saved together with the flag whether it is on or off, so a disabled product
    // keeps its list.
    if (!ui::storeGuard(this, [&] { r = m_catalog.saveCommissions(m_product.productNo, enabled, m_rows); }).done() || ui::refusalShown(this, r)) return;
    m_saved = true;
    accept();
}

} // namespace kw
