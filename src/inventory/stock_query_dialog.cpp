/*
 * Runs the stock query dialog. The filter widgets build a StockFilter for read(), which loads the
 * first StockQuery window and the total count, then gives the model a loader that fetches each
 * later window after the last row's ID. Clicking a row fills the movements panel for that
 * product's name. The alarm button re-reads the last filter with alarm rows only. Printing and
 * exporting take their rows from the view. m_filter keeps the last filter that was read
 * successfully, and m_filterNote adds a word to the exported sheet's name.
 */
#include "inventory/stock_query_dialog.h"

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
#include <QVBoxLayout>

#include "ui/cell_table_model.h"
#include "ui/screen_support.h"
#include "data/formats.h"
#include "data/stores.h"
#include "inventory/inventory_screens.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"

namespace kw {

namespace {
// The grid's cells: kcb's eight columns, then the row's ID and its alarm mark (kept, not shown).
constexpr int kIdCell = 8, kAlarmCell = 9;

// The cell order must match kIdCell and kAlarmCell. The read loader continues from the ID text,
// and the model paints a row red when its alarm cell is "1" rather than empty.
QStringList stockCells(const StockLine& l) {
    return {l.productType, l.productNo, l.productName, l.shortCode, l.unit, formatQuantity(l.unitPrice.toDouble()),
            formatQuantity(l.stockQty), l.stockValue.toString(), QString::number(l.id), l.alarm ? QStringLiteral("1") : QString()};
}

QList<QStringList> stockRows(const QList<StockLine>& lines) {
    QList<QStringList> rows;
    rows.reserve(lines.size());
    for (const StockLine& l : lines) rows << stockCells(l);
    return rows;
}
} // namespace

// The stock rows under kcb's column names, a window at a time; alarm rows in red.
class StockTableModel : public CellTableModel {
public:
    explicit StockTableModel(QObject* parent)
        : CellTableModel({QStringLiteral("商品类型"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品简拼"),
                          QStringLiteral("商品单位"), QStringLiteral("商品单价"), QStringLiteral("库存数量"), QStringLiteral("库存金额")},
                         parent) {
        // Columns 5, 6 and 7 are unit price, stock quantity and stock value.
        setNumericColumns({5, 6, 7});
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only the foreground role is overridden, and it is red for alarm rows; every other role
        // comes from the base model.
        if (role == Qt::ForegroundRole)
            return index.isValid() && !cell(index.row(), kAlarmCell).isEmpty() ? QVariant(QColor(Qt::red)) : QVariant();
        return CellTableModel::data(index, role);
    }
};

namespace {
// The captions come in quantity/amount pairs for purchases, returns, transfers, issues and sales.
// showMovements fills the labels by position, so this order must match its values array.
const char16_t* const kPanelCaptions[] = {u"进货数量：", u"进货金额：", u"退货数量：", u"退货金额：", u"调拨数量：",
                                          u"调拨金额：", u"消耗出库：", u"消耗出库：", u"销售数量：", u"折后金额："};
}

StockQueryDialog::StockQueryDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("库存查询"));
    setObjectName(QStringLiteral("stockQueryDialog"));
    m_warehouse = new QComboBox(this);
    m_warehouse->setObjectName(QStringLiteral("warehouseBox"));
    m_category = new QComboBox(this);
    m_text = new QLineEdit(this);
    m_text->setMaxLength(50);
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    find->setObjectName(QStringLiteral("queryButton"));
    StockQuery q(mainStore());
    // Both lists are filled inside one guard, so a store error is shown here instead of escaping
    // the constructor.
    ui::storeGuard(this, [&] {
        m_warehouse->addItems(q.warehouseChoices());
        m_category->addItems(q.categoryChoices());
    });
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("仓库："), this));
    filters->addWidget(m_warehouse);
    filters->addWidget(new QLabel(QStringLiteral("类别："), this));
    filters->addWidget(m_category);
    filters->addWidget(new QLabel(QStringLiteral("编号/名称/简拼："), this));
    filters->addWidget(m_text, 1);
    filters->addWidget(find);

    m_model = new StockTableModel(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("stockView"));
    m_view->setModel(m_model);
    setUpListView(m_view);
    m_view->horizontalHeader()->setDefaultSectionSize(84);   // all eight columns in view
    m_view->setMinimumSize(680, 360);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("countLabel"));
    auto* note = new QLabel(QStringLiteral("显示红色为报警商品。"), this);
    note->setProperty("role", "warn");
    auto* footer = new QHBoxLayout;
    footer->addWidget(note);
    footer->addStretch();
    footer->addWidget(m_count);

    auto* panel = new QGroupBox(QStringLiteral("项目统计"), this);
    panel->setObjectName(QStringLiteral("movementsPanel"));
    auto* form = new QFormLayout(panel);
    m_panelName = new QLabel(panel);
    form->addRow(QStringLiteral("商品名称："), m_panelName);
    for (const char16_t* caption : kPanelCaptions) {
        auto* value = new QLabel(panel);
        value->setMinimumWidth(90);
        m_panelValues << value;
        form->addRow(QString::fromUtf16(caption), value);
    }
    auto* side = new QVBoxLayout;
    side->addWidget(panel);
    side->addStretch();
    auto addButton = [&](const QString& caption, const char* name, auto slot) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        side->addWidget(b);
    };
    addButton(QStringLiteral("报警商品"), "alarmButton", &StockQueryDialog::alarmOnly);
    addButton(QStringLiteral("导出Excel"), "exportButton", &StockQueryDialog::exportSheet);
    addButton(QStringLiteral("打印单据"), "printButton", &StockQueryDialog::print);
    addButton(QStringLiteral("退出管理"), "exitButton", &QDialog::accept);

    auto* main = new QVBoxLayout;
    main->addLayout(filters);
    main->addWidget(m_view, 1);
    main->addLayout(footer);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addLayout(side);
    resize(1000, 560);

    // Choosing a warehouse or category clears the typed text first. Only Enter or 查询 queries with
    // the text kept.
    connect(m_warehouse, &QComboBox::activated, this, &StockQueryDialog::filterChosen);
    connect(m_category, &QComboBox::activated, this, &StockQueryDialog::filterChosen);
    connect(m_text, &QLineEdit::returnPressed, this, &StockQueryDialog::query);
    connect(find, &QPushButton::clicked, this, &StockQueryDialog::query);
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& i) { showMovements(i.row()); });
    // The first read uses the first choice in each list, with no text.
    query();
}

void StockQueryDialog::filterChosen() {
    m_text->clear();
    query();
}

void StockQueryDialog::query() {
    // Any new query drops the "报警" note, so the export name no longer says alarm rows.
    m_filterNote.clear();
    read({m_warehouse->currentText(), m_category->currentText(), m_text->text()});
}

// The first window and the count now, the rest as the grid is scrolled (or printed): a store of
// a hundred thousand products opens its stock at once. Every window continues after the last
// row's ID, so rows stored meanwhile never shift a page.
bool StockQueryDialog::read(const StockFilter& f) {
    StockPage first;
    int total = 0;
    // On a store error this returns false and leaves the model, m_filter and the count as they
    // were. COUNT runs only when more rows follow the window. For example, 150 matching rows fit
    // in one 200-row window, so the total is 150 with no second query.
    if (!ui::storeGuard(this, [&] {
            StockQuery q(mainStore());
            first = q.page(f, 0, StockQuery::kWindow);
            total = first.more ? q.count(f) : int(first.lines.size());
        }).done())
        return false;
    // The loader captures f by value. Scrolling therefore keeps using the filter of this read,
    // even after the alarm button or another query changes m_filter. Each window opens its own
    // StockQuery on the main store.
    m_model->setRows(stockRows(first.lines), first.more, [f](const QStringList& last) {
        const StockPage next = StockQuery(mainStore()).page(f, last.value(kIdCell).toLongLong(), StockQuery::kWindow);
        return std::make_pair(stockRows(next.lines), next.more);
    });
    m_filter = f;
    m_count->setText(QStringLiteral("商品总数：") + QString::number(total));
    return true;
}

// This builds on m_filter, the last filter read, not on what the widgets show now. The note is set
// only when the read succeeds.
void StockQueryDialog::alarmOnly() {
    // The rows shown, red ones only.
    StockFilter f = m_filter;
    f.alarmOnly = true;
    if (read(f)) m_filterNote = QStringLiteral("报警");
}

void StockQueryDialog::showMovements(int row) {
    // Clicks outside the data rows do nothing.
    if (row < 0 || row >= m_model->dataRows()) return;
    // Cell 2 is the product name. movements() sums by name, so products that share a name are
    // totalled together.
    const QString name = m_model->cell(row, 2);
    ProductMovements m;
    if (!ui::storeGuard(this, [&] { m = StockQuery(mainStore()).movements(name); }).done()) return;
    m_panelName->setText(name);
    const QString values[] = {formatQuantity(m.purchased), m.purchasedAmount.toString(),
                              formatQuantity(m.returned), m.returnedAmount.toString(),
                              formatQuantity(m.transferred), m.transferredAmount.toString(),
                              formatQuantity(m.issued), m.issuedAmount.toString(),
                              formatQuantity(m.sold), m.soldAmount.toString()};
    // The values are written in caption order, one label for each of the ten captions.
    for (int i = 0; i < m_panelValues.size(); ++i) m_panelValues.at(i)->setText(values[i]);
}

void StockQueryDialog::print() {
    // An empty grid is refused with a message and nothing is printed.
    if (m_model->dataRows() == 0) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    GridReport r{.title = QStringLiteral("库存清单"), .subtitle = QString(), .grandTotalSpec = QStringLiteral("库存金额^0.00")};
    takeViewRows(r, *m_view, {1, 3});
    PrintGridReport(this, r);
}

void StockQueryDialog::exportSheet() {
    GridReport r{.title = QStringLiteral("库存清单"),
                 .sheetName = m_warehouse->currentText() + m_filterNote + QStringLiteral("商品清单")};
    takeViewRows(r, *m_view, {1, 3});
    // The category column stays on screen only.
    if (!r.columns.isEmpty()) r.columns.removeFirst();
    if (!r.textColumns.isEmpty()) r.textColumns.removeFirst();
    for (QStringList& row : r.rows)
        if (!row.isEmpty()) row.removeFirst();
    // With no data rows, any rows taken from the view are dropped before the export.
    if (m_model->dataRows() == 0) r.rows.clear();
    ExportGridReport(this, r);
}

// The dialog is modal, so this returns only after the user leaves it.
void stockQueryScreen(QWidget* parent) {
    StockQueryDialog d(parent);
    d.exec();
}

} // namespace kw
