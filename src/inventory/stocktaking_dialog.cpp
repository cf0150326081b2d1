/*
 * Two stocktaking screens over the Stocktaking store. "库存盘点" lists the open counts and edits,
 * deletes or applies them one at a time. "盘点商品添加" picks stock rows of a warehouse into an unsaved
 * list that one save stores. Both lists read through PagedModel, which gets a loader once per
 * query and asks it for the rows after the last ID as the view scrolls. A CountEditPanel beside
 * each list edits the counted quantity of the row remembered when editing began. Edit, delete,
 * apply and save return when their storeGuard call does not complete, leaving the list as it was.
 */
#include "inventory/stocktaking_dialog.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "ui/screen_support.h"
#include "data/formats.h"
#include "data/settings.h"
#include "data/stores.h"
#include "inventory/stock_query.h"
#include "inventory/warehouses.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "ui/numeric_edit.h"

namespace kw {

namespace {
// Shown when an action finds no real row selected, which includes the blank row of an empty list.
const QString kNoneSelected = QStringLiteral("没有选择盘点商品！");

// Rows read a page at a time as the view scrolls: a warehouse may hold 100,000 products.
// An empty list shows one blank row, as the system's lists do.
template <class T>
class PagedModel : public QAbstractTableModel {
public:
    using Loader = std::function<QList<T>(qint64 afterId)>;
    // Columns 5 to lastFigure hold figures (right-aligned).
    PagedModel(QStringList headers, int lastFigure, QObject* parent)
        : QAbstractTableModel(parent), m_headers(std::move(headers)), m_lastFigure(lastFigure) {}

    // Starts over with the first page. Throws DbError (the list is then empty).
    void load(Loader loader) {
        // The reset brackets the loader call so a view never sees the old rows with a new loader;
        // if the loader throws, the reset is still closed with the list empty before the error
        // goes on to the caller.
        beginResetModel();
        m_loader = std::move(loader);
        m_rows.clear();
        m_more = false;
        try {
            m_rows = m_loader(0);
            // A full page of 500 rows means more may follow, while 499 ends the list; a total that
            // is an exact multiple of 500 costs one further fetch that comes back empty.
            m_more = m_rows.size() == Stocktaking::kPage;
        } catch (...) {
            endResetModel();
            throw;
        }
        endResetModel();
    }
    void setRows(QList<T> rows) {
        // Rows set directly have no loader and m_more is false, so fetchMore never runs for them.
        beginResetModel();
        m_loader = {};
        m_rows = std::move(rows);
        m_more = false;
        endResetModel();
    }
    const QList<T>& rows() const { return m_rows; }
    // Null for any index outside the rows, including −1 and row 0 of the blank row an empty list
    // shows; callers treat null as nothing selected.
    const T* row(int i) const { return i >= 0 && i < m_rows.size() ? &m_rows.at(i) : nullptr; }
    void append(const T& r) {
        if (m_rows.isEmpty()) {   // the blank row becomes the first real one
            m_rows << r;
            // rowCount already reported one row for the blank line, so only a change is signalled,
            // not an insert.
            emit dataChanged(index(0, 0), index(0, columnCount() - 1));
            return;
        }
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
        m_rows << r;
        endInsertRows();
    }
    void replace(int i, const T& r) {
        m_rows[i] = r;
        emit dataChanged(index(i, 0), index(i, columnCount() - 1));
    }
    void removeAt(int i) {
        if (m_rows.size() == 1) {   // the only row is cleared
            m_rows.clear();
            // rowCount stays at 1 for the blank row, so the view is told of a changed row rather
            // than a removed one it would still count.
            emit dataChanged(index(0, 0), index(0, columnCount() - 1));
            return;
        }
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    std::function<void(const QString&)> onLoadFailed;

    // At least one row, so an empty list shows one blank row; a valid parent has no children,
    // which keeps the model flat.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : std::max(1, int(m_rows.size())); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_headers.size()); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) return m_headers.value(section);
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const T* r = index.isValid() ? row(index.row()) : nullptr;
        if (!r) return {};
        if (role == Qt::DisplayRole) return cell(*r, index.column());
        if (role == Qt::ForegroundRole) return colour(*r);
        // Only columns 5 to m_lastFigure align right; with 9, columns 5–9 do and the warehouse in
        // column 10 does not.
        if (role == Qt::TextAlignmentRole && index.column() >= 5 && index.column() <= m_lastFigure)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && m_more; }
    void fetchMore(const QModelIndex& parent) override {
        if (!canFetchMore(parent)) return;
        QList<T> page;
        try {
            // Paging is keyed on the last ID read, matching the loaders' "ID > ? ORDER BY ID", so
            // T needs an id field and the rows must stay in ID order.
            page = m_loader(m_rows.last().id);
        } catch (const DbError& e) {
            // A failed page ends fetching for this load, so the view does not retry it on every
            // scroll; the rows already read stay shown.
            m_more = false;
            if (onLoadFailed) onLoadFailed(e.message());
            return;
        }
        m_more = page.size() == Stocktaking::kPage;
        if (page.isEmpty()) return;
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
        m_rows += page;
        endInsertRows();
    }

protected:
    // The text of one cell and the foreground of a whole row; an empty QVariant from colour leaves
    // the view's own colour.
    virtual QString cell(const T& r, int column) const = 0;
    virtual QVariant colour(const T& r) const = 0;

private:
    QStringList m_headers;
    int m_lastFigure;
    QList<T> m_rows;
    Loader m_loader;
    // Whether the last page read was full; canFetchMore reads only this.
    bool m_more = false;
};

// Turns UTF-16 literals into header captions, in the order the cell switches number their columns.
QStringList headersOf(std::initializer_list<const char16_t*> names) {
    QStringList out;
    for (const char16_t* n : names) out << QString::fromUtf16(n);
    return out;
}
} // namespace

// pdb's columns 0–10 under their names; shortages red, surpluses blue.
class CountLinesModel : public PagedModel<rec::StocktakeLine> {
public:
    // With 9, price through amount (columns 5–9) align right and 盘点仓库 stays left.
    explicit CountLinesModel(QObject* parent)
        : PagedModel(headersOf({u"商品类型", u"商品编号", u"商品名称", u"商品简拼", u"商品单位", u"库存均价", u"库存数量",
                                u"盘点数量", u"盈亏数量", u"合计金额", u"盘点仓库"}), 9, parent) {}

protected:
    QString cell(const rec::StocktakeLine& l, int column) const override {
        switch (column) {
        case 0: return l.productType;
        case 1: return l.productNo;
        case 2: return l.productName;
        case 3: return l.shortCode;
        case 4: return l.unit;
        case 5: return formatQuantity(l.averagePrice.toDouble());
        case 6: return formatQuantity(l.stockQty);
        case 7: return formatQuantity(l.countedQty);
        case 8: return formatQuantity(l.differenceQty);
        case 9: return formatQuantity(l.total.toDouble());
        case 10: return l.countedWarehouse;
        default: return {};
        }
    }
    QVariant colour(const rec::StocktakeLine& l) const override {
        // Colour follows the sign of the difference: counted 8 against stock 10 gives −2 and red,
        // 12 gives +2 and blue, equal quantities give 0 and no colour.
        if (l.differenceQty < 0) return QColor(Qt::red);
        if (l.differenceQty > 0) return QColor(Qt::blue);
        return {};
    }
};

// kcbxx's columns 0–7 under their names; products the warehouse has counted already in red.
class CountableRowsModel : public PagedModel<CountableRow> {
public:
    // With 6, only price and stock quantity (columns 5 and 6) align right.
    explicit CountableRowsModel(QObject* parent)
        : PagedModel(headersOf({u"商品类型", u"商品编号", u"商品名称", u"商品简拼", u"商品单位", u"商品单价", u"库存数量",
                                u"仓库名称"}), 6, parent) {}

protected:
    QString cell(const CountableRow& r, int column) const override {
        switch (column) {
        case 0: return r.productType;
        case 1: return r.productNo;
        case 2: return r.productName;
        case 3: return r.shortCode;
        case 4: return r.unit;
        case 5: return formatQuantity(r.unitPrice.toDouble());
        case 6: return formatQuantity(r.stockQty);
        case 7: return r.warehouse;
        default: return {};
        }
    }
    // counted comes from stockPage's look-up of open counts in pdb when the page was read, so red
    // marks stored counts, not the unsaved lines of this dialog.
    QVariant colour(const CountableRow& r) const override { return r.counted ? QVariant(QColor(Qt::red)) : QVariant(); }
};

class CountEditPanel : public QGroupBox {
public:
    // Starts hidden; ok and cancel are public so each dialog connects ok to its own confirmEdit,
    // while cancel only hides the panel.
    explicit CountEditPanel(QWidget* parent) : QGroupBox(parent) {
        auto* form = new QFormLayout;
        m_number = new QLabel(this);
        m_name = new QLabel(this);
        m_stock = new QLabel(this);
        m_count = new ui::NumericEdit(ui::NumericEdit::Range::Quantity, QString(), this);
        m_count->setObjectName(QStringLiteral("countEdit"));
        form->addRow(QStringLiteral("商品编号："), m_number);
        form->addRow(QStringLiteral("商品名称："), m_name);
        form->addRow(QStringLiteral("库存数量："), m_stock);
        form->addRow(QStringLiteral("盘点数量："), m_count);
        setObjectName(QStringLiteral("editPanel"));
        ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName(QStringLiteral("confirmEditButton"));
        cancel = new QPushButton(QStringLiteral("取消"), this);
        cancel->setObjectName(QStringLiteral("cancelEditButton"));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttons);
        // Enter in the count box confirms as the ok button does.
        connect(m_count, &QLineEdit::returnPressed, ok, &QPushButton::click);
        connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
        hide();
    }
    void showLine(const rec::StocktakeLine& l) {
        m_number->setText(l.productNo);
        m_name->setText(l.productName);
        m_stock->setText(formatQuantity(l.stockQty));
        m_count->setText(formatQuantity(l.countedQty));
        show();
        // Focus with the text selected, so a typed number replaces the shown count rather than
        // being added to it.
        m_count->setFocus();
        m_count->selectAll();
    }
    ui::NumericEdit* countEdit() const { return m_count; }
    QPushButton* ok;
    QPushButton* cancel;

private:
    QLabel* m_number;
    QLabel* m_name;
    QLabel* m_stock;
    ui::NumericEdit* m_count;
};

namespace {
// Shared list setup with a default column width of 78; the add dialog's stock list widens its own
// to 96.
QTableView* countListView(QAbstractItemModel* model, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setModel(model);
    setUpListView(view);
    view->horizontalHeader()->setDefaultSectionSize(78);
    return view;
}

// The counted quantity the panel holds, refused as any quantity box refuses it.
std::optional<double> typedCount(QWidget* parent, const ui::NumericEdit* edit) {
    bool ok = false;
    // Only whether the text reads as a number is checked here; range refusals come later from
    // recount or updateCount.
    const double q = edit->number(&ok);
    if (!ok) {
        ui::info(parent, QStringLiteral("数量只能输入数字！"));
        return std::nullopt;
    }
    return q;
}
} // namespace

// ---- 库存盘点 ------------------------------------------------------------------------------

StocktakingDialog::StocktakingDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("库存盘点"));
    setObjectName(QStringLiteral("stocktakingDialog"));
    m_text = new QLineEdit(this);
    m_text->setMaxLength(50);
    m_warehouse = new QComboBox(this);
    m_category = new QComboBox(this);
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    find->setObjectName(QStringLiteral("queryButton"));
    m_warehouse->setObjectName(QStringLiteral("warehouseBox"));
    // Choices are read once at opening; if the store fails they stay empty, and the first query
    // then filters on neither, since countQuery skips an empty warehouse or category.
    ui::storeGuard(this, [&] {
        Stocktaking s(mainStore());
        m_warehouse->addItems(s.warehouseChoices());
        m_category->addItems(s.categoryChoices());
    });
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("编号/名称/简拼："), this));
    filters->addWidget(m_text, 1);
    filters->addWidget(new QLabel(QStringLiteral("仓库名称："), this));
    filters->addWidget(m_warehouse);
    filters->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    filters->addWidget(m_category);
    filters->addWidget(find);

    m_model = new CountLinesModel(this);
    // A page that fails while scrolling is reported here; a failure on the first page surfaces
    // through storeGuard in query instead.
    m_model->onLoadFailed = [this](const QString& m) { ui::critical(this, m, QStringLiteral("错误")); };
    m_view = countListView(m_model, this);
    m_view->setObjectName(QStringLiteral("countView"));
    m_view->setMinimumSize(760, 360);

    auto* note = new QLabel(QStringLiteral("注：红色为盘亏商品，蓝色为盘盈商品。"), this);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("countLabel"));
    auto* footer = new QHBoxLayout;
    footer->addWidget(note);
    footer->addStretch();
    footer->addWidget(m_count);

    m_panel = new CountEditPanel(this);
    // Only ok is connected here; the panel's cancel hides it by itself.
    connect(m_panel->ok, &QPushButton::clicked, this, &StocktakingDialog::confirmEdit);

    auto* buttons = new QHBoxLayout;
    // Each button gets its object name and a clicked connection to one slot; the stretch inserted
    // at index 0 afterwards pushes them all right.
    auto addButton = [&](const QString& caption, const char* name, auto slot) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    addButton(QStringLiteral("添加"), "addButton", &StocktakingDialog::addCounts);
    addButton(QStringLiteral("编辑"), "editButton", &StocktakingDialog::editSelected);
    addButton(QStringLiteral("删除"), "deleteButton", &StocktakingDialog::deleteSelected);
    addButton(QStringLiteral("修正库存"), "applyButton", &StocktakingDialog::applySelected);
    addButton(QStringLiteral("导出Excel"), "exportButton", &StocktakingDialog::exportSheet);
    addButton(QStringLiteral("打印"), "printButton", &StocktakingDialog::print);
    addButton(QStringLiteral("退出"), "exitButton", &QDialog::accept);
    buttons->insertStretch(0);

    auto* body = new QHBoxLayout;
    body->addWidget(m_view, 1);
    body->addWidget(m_panel, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(body, 1);
    layout->addLayout(footer);
    layout->addLayout(buttons);
    resize(1040, 600);

    // activated fires only on the user's choice, not on addItems filling the boxes, so opening
    // runs the single query at the end.
    connect(m_warehouse, &QComboBox::activated, this, &StocktakingDialog::query);
    connect(m_category, &QComboBox::activated, this, &StocktakingDialog::query);
    connect(m_text, &QLineEdit::returnPressed, this, &StocktakingDialog::query);
    connect(find, &QPushButton::clicked, this, &StocktakingDialog::query);
    connect(m_view, &QTableView::doubleClicked, this, &StocktakingDialog::editSelected);
    query();
}


void StocktakingDialog::query() {
    // Hidden first: the reset replaces the rows, so the remembered edit row would no longer name
    // the line the panel shows.
    m_panel->hide();
    const CountFilter f{m_warehouse->currentText(), m_category->currentText(), m_text->text().trimmed()};
    ui::storeGuard(this, [&] {
        Stocktaking s(mainStore());
        const Stocktaking::Query q = s.countQuery(f);
        // The loader holds the resolved Query by value, so later pages keep the filter resolved
        // here even after the boxes change; each page opens its own Stocktaking.
        m_model->load([q](qint64 afterId) { return Stocktaking(mainStore()).countPage(q, afterId); });
        // A first page under 500 rows is the whole list, so its size is the total and no COUNT(*)
        // runs; 120 rows gives 120, while a full 500 asks countTotal.
        m_total = m_model->rows().size() < Stocktaking::kPage ? int(m_model->rows().size()) : s.countTotal(q);
    });
    setCount();
}

void StocktakingDialog::setCount() {
    m_count->setText(QStringLiteral("盘点总数：") + QString::number(m_total));
}

void StocktakingDialog::addCounts() {
    CountDialog d(this);
    // Only an accepted add dialog reloads; by then its counts are already in pdb.
    if (d.exec() == QDialog::Accepted) query();
}

void StocktakingDialog::editSelected() {
    // Unlike the add dialog, nothing is shown when no real row is selected, so a double-click on
    // the blank row does nothing.
    const rec::StocktakeLine* l = m_model->row(selectedRow(m_view));
    if (!l) return;
    m_editRow = selectedRow(m_view);
    m_panel->showLine(*l);
}

void StocktakingDialog::confirmEdit() {
    const rec::StocktakeLine* l = m_model->row(m_editRow);
    if (!l) return;
    const std::optional<double> counted = typedCount(this, m_panel->countEdit());
    if (!counted) return;
    rec::StocktakeLine updated;
    Refusal r;
    if (!ui::storeGuard(this, [&] { r = Stocktaking(mainStore()).updateCount(l->countedWarehouse, l->productNo, *counted, &updated); }).done())
        return;
    if (ui::refusalShown(this, r)) return;
    // The replaced row keeps its old ID, the key fetchMore pages after when it is the last row
    // read.
    updated.id = l->id;
    // Replaced in place; the count total does not change.
    m_model->replace(m_editRow, updated);
    m_panel->hide();
}

void StocktakingDialog::deleteSelected() {
    const int row = selectedRow(m_view);
    const rec::StocktakeLine* l = m_model->row(row);
    if (!l) {
        ui::info(this, kNoneSelected);
        return;
    }
    if (!ui::ask(this, QStringLiteral("删除后无法恢复，确定删除此盘点记录吗？"))) return;
    Refusal r;
    if (!ui::storeGuard(this, [&] { r = Stocktaking(mainStore()).remove(l->countedWarehouse, l->productNo); }).done()) return;
    // Gone either way: deleted here or by another station.
    ui::refusalShown(this, r);
    m_model->removeAt(row);
    // The total is kept here rather than counted again; each row removed lowers it by one.
    --m_total;
    setCount();
    m_panel->hide();
}

void StocktakingDialog::applySelected() {
    const int row = selectedRow(m_view);
    const rec::StocktakeLine* l = m_model->row(row);
    if (!l) {
        ui::info(this, kNoneSelected);
        return;
    }
    if (!ui::ask(this, QStringLiteral("此功能将修改库存,确定执行吗？"))) return;
    std::optional<Result<ApplyOutcome>> outcome;
    if (!ui::storeGuard(this, [&] { outcome = Stocktaking(mainStore()).apply(l->countedWarehouse, l->productNo); }).done()) return;
    // A refusal means the record is gone or was rewritten since the list was read, so the message
    // is shown and the list reloaded.
    if (outcome->refused()) {
        ui::info(this, outcome->message());
        query();   // show the counts as the store holds them now
        return;
    }
    if (outcome->value() == ApplyOutcome::Unchanged) return;   // no difference to apply
    // Applied: apply deleted the record from pdb, so its row leaves the list and the total drops
    // by one.
    m_model->removeAt(row);
    --m_total;
    setCount();
    m_panel->hide();
}

void StocktakingDialog::exportSheet() {
    GridReport r{.title = QStringLiteral("盘点清单"), .sheetName = m_warehouse->currentText() + QStringLiteral("商品盘点清单")};
    takeViewRows(r, *m_view, {1, 3});
    // Columns 1–10: the category stays on screen only.
    if (!r.columns.isEmpty()) r.columns.removeFirst();
    if (!r.textColumns.isEmpty()) r.textColumns.removeFirst();
    for (QStringList& cells : r.rows)
        if (!cells.isEmpty()) cells.removeFirst();
    // An empty list still shows one blank view row; clearing the rows keeps it out of the sheet.
    if (m_model->rows().isEmpty()) r.rows.clear();
    ExportGridReport(this, r);
}

void StocktakingDialog::print() {
    // Printing refuses an empty list outright, while export still writes a sheet without rows.
    if (m_model->rows().isEmpty()) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    GridReport r{.title = QStringLiteral("盘点清单")};
    takeViewRows(r, *m_view, {1, 3});
    PrintGridReport(this, r);
}

// ---- 盘点商品添加 --------------------------------------------------------------------------

CountDialog::CountDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("盘点商品添加"));
    setObjectName(QStringLiteral("countDialog"));
    m_warehouse = new QComboBox(this);
    m_warehouse->setObjectName(QStringLiteral("warehouseBox"));
    ui::storeGuard(this, [&] { m_warehouse->addItems(Warehouses(mainStore()).choices()); });
    // Preselects the session's warehouse when the choices hold it; otherwise the first choice
    // stays.
    const int own = m_warehouse->findText(session().warehouseName);
    if (own >= 0) m_warehouse->setCurrentIndex(own);
    m_search = new QLineEdit(this);
    m_search->setMaxLength(50);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("仓库名称："), this));
    filters->addWidget(m_warehouse);
    filters->addWidget(new QLabel(QStringLiteral("编号/名称/简拼："), this));
    filters->addWidget(m_search, 1);

    m_stock = new CountableRowsModel(this);
    m_stock->onLoadFailed = [this](const QString& m) { ui::critical(this, m, QStringLiteral("错误")); };
    m_stockView = countListView(m_stock, this);
    m_stockView->setObjectName(QStringLiteral("stockView"));
    m_stockView->horizontalHeader()->setDefaultSectionSize(96);
    auto* add = new QPushButton(QStringLiteral("添加"), this);
    add->setObjectName(QStringLiteral("addButton"));
    auto* stockNote = new QLabel(QStringLiteral("注：显示红色为已经盘点"), this);
    stockNote->setProperty("role", "warn");
    auto* stockBox = new QGroupBox(QStringLiteral("商品清单"), this);
    auto* stockFooter = new QHBoxLayout;
    stockFooter->addWidget(stockNote);
    stockFooter->addStretch();
    stockFooter->addWidget(add);
    auto* stockLayout = new QVBoxLayout(stockBox);
    stockLayout->addWidget(m_stockView);
    stockLayout->addLayout(stockFooter);

    m_counts = new CountLinesModel(this);
    m_countView = countListView(m_counts, this);
    m_countView->setObjectName(QStringLiteral("countView"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("countLabel"));
    auto* countBox = new QGroupBox(QStringLiteral("盘点清单"), this);
    auto* countFooter = new QHBoxLayout;
    countFooter->addStretch();
    countFooter->addWidget(m_count);
    auto* countLayout = new QVBoxLayout(countBox);
    countLayout->addWidget(m_countView);
    countLayout->addLayout(countFooter);

    m_panel = new CountEditPanel(this);
    connect(m_panel->ok, &QPushButton::clicked, this, &CountDialog::confirmEdit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [&](const QString& caption, const char* name, auto slot) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    addButton(QStringLiteral("保存"), "saveButton", &CountDialog::save);
    addButton(QStringLiteral("修改"), "modifyButton", &CountDialog::editSelected);
    addButton(QStringLiteral("删除"), "deleteButton", &CountDialog::deleteSelected);
    addButton(QStringLiteral("取消"), "cancelButton", &QDialog::reject);

    auto* lists = new QVBoxLayout;
    lists->addWidget(stockBox, 1);
    lists->addWidget(countBox, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(lists, 1);
    body->addWidget(m_panel, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(1040, 680);

    // Connected only after the box is filled and preset, so those changes do not list; the call at
    // the end of the constructor lists once.
    connect(m_warehouse, &QComboBox::currentIndexChanged, this, &CountDialog::list);
    // Every change lists again, once typing pauses: a search reads a whole warehouse when
    // nothing matches.
    auto* typing = new QTimer(this);
    typing->setSingleShot(true);
    typing->setInterval(200);
    connect(typing, &QTimer::timeout, this, &CountDialog::list);
    // Each keystroke restarts the single-shot timer, so typing "abc" quickly lists once, 200 ms
    // after the last key.
    connect(m_search, &QLineEdit::textChanged, typing, qOverload<>(&QTimer::start));
    connect(m_stockView, &QTableView::activated, this, &CountDialog::addSelected);   // Enter in the list
    connect(add, &QPushButton::clicked, this, &CountDialog::addSelected);
    connect(m_countView, &QTableView::doubleClicked, this, &CountDialog::editSelected);
    list();
    setCount();
}


// Only the stock list reloads; the unsaved counts keep their lines across warehouse changes, so
// they may hold lines of several warehouses.
void CountDialog::list() {
    const QString warehouse = m_warehouse->currentText();
    const QString text = m_search->text().trimmed();
    ui::storeGuard(this, [&] {
        const Stocktaking::Query q = Stocktaking(mainStore()).stockQuery(warehouse, text);
        m_stock->load([q](qint64 afterId) { return Stocktaking(mainStore()).stockPage(q, afterId); });
    });
}

void CountDialog::setCount() {
    // Counts the unsaved lines themselves, not the blank row rowCount adds to an empty list.
    m_count->setText(QStringLiteral("盘点总数：") + QString::number(m_counts->rows().size()));
}

void CountDialog::addSelected() {
    const CountableRow* r = m_stock->row(selectedRow(m_stockView));
    // A red row is refused first, with the same words save gives when the store finds the count
    // already there.
    if (r && r->counted) {
        ui::info(this, QStringLiteral("此商品已经盘点！"));
        return;
    }
    if (!r) {
        ui::info(this, QStringLiteral("没有商品项目！"));
        return;
    }
    // One count per warehouse and product number.
    const QList<rec::StocktakeLine>& lines = m_counts->rows();
    for (int i = 0; i < lines.size(); ++i) {
        // Both fields are matched because lines of another warehouse may remain from before the
        // warehouse box changed.
        if (lines.at(i).productNo == r->productNo && lines.at(i).countedWarehouse == r->warehouse) {
            ui::info(this, QStringLiteral("此商品项目已经添加！"));
            m_countView->selectRow(i);
            return;
        }
    }
    // The new line starts with counted equal to stock, so it shows no difference and no colour
    // until edited.
    m_counts->append(Stocktaking::countOf(*r));
    setCount();
    // Focus returns to the stock list so the next product can be picked from the keyboard.
    m_stockView->setFocus();
}

void CountDialog::editSelected() {
    const int row = selectedRow(m_countView);
    const rec::StocktakeLine* l = m_counts->row(row);
    if (!l) {
        ui::info(this, kNoneSelected);
        return;
    }
    m_editRow = row;
    m_panel->showLine(*l);
}

void CountDialog::confirmEdit() {
    const rec::StocktakeLine* l = m_counts->row(m_editRow);
    if (!l) return;
    const std::optional<double> counted = typedCount(this, m_panel->countEdit());
    if (!counted) return;
    // Edits a copy and replaces the row only if recount accepts the quantity; nothing reaches the
    // store until save.
    rec::StocktakeLine line = *l;
    if (ui::refusalShown(this, Stocktaking::recount(line, *counted))) return;
    m_counts->replace(m_editRow, line);
    m_panel->hide();
}

void CountDialog::deleteSelected() {
    const int row = selectedRow(m_countView);
    if (!m_counts->row(row)) {
        ui::info(this, kNoneSelected);
        return;
    }
    // Unsaved lines only leave this list; pdb is not touched.
    m_counts->removeAt(row);
    m_panel->hide();
    setCount();
}

void CountDialog::save() {
    int conflict = -1;
    Refusal r;
    // save stores all lines or none; an empty list is refused with conflict left at −1, so no row
    // is selected below.
    if (!ui::storeGuard(this, [&] { r = Stocktaking(mainStore()).save(m_counts->rows(), &conflict); }).done()) return;
    if (ui::refusalShown(this, r)) {
        // conflict indexes rows(), the order the count list shows, so the line that clashed is the
        // one selected.
        if (conflict >= 0) m_countView->selectRow(conflict);
        list();   // the other station's count shows red now
        return;
    }
    // Accepting is what makes the 库存盘点 screen reload.
    accept();
}

void stocktakingScreen(QWidget* parent) {
    // Runs modally; the screen returns only once the dialog closes.
    StocktakingDialog d(parent);
    d.exec();
}

} // namespace kw
