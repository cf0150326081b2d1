/*
 * Builds the supply-information dialog and drives its queries, grids, printing and export. Each
 * query reads the current tab, dates, supplier and product text into a SupplyFilter, fetches the
 * summary through SupplyInfo, fills the summary model and total label, then loads the details of
 * summary row 0. Clicking or right-clicking a summary row reloads the detail grid for that row
 * with a freshly read filter. Every store access runs inside ui::storeGuard, and a guard that is
 * not done returns early, leaving the previous grid contents in place. Printing and exporting take
 * the rows the views currently show.
 */
#include "inventory/supply_info_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/screen_support.h"
#include "data/clock.h"
#include "data/stores.h"
#include "inventory/inventory_screens.h"
#include "inventory/suppliers.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "ui/date_edit.h"
#include "ui/grid.h"

namespace kw {

namespace {
// This entry carries no supplier number as its data, so filter() passes an empty supplierNo and
// the query keeps every supplier.
const QString kAllSuppliers = QStringLiteral("全部供货商");
// printSummary and printDetails both pass this same spec as their grandTotalSpec.
const QString kTotalSpec = QStringLiteral("合计金额^0.00");

QDateEdit* dateBox(const QDate& d, QWidget* parent) {
    auto* e = new ui::DateEdit(d, parent);
    e->setMinimumWidth(120);
    return e;
}

// Setting the custom context-menu policy lets the constructor's customContextMenuRequested handler
// choose the row before the menu pops up.
QTableView* gridView(QAbstractItemModel* model, QWidget* parent) {
    auto* v = new QTableView(parent);
    v->setModel(model);
    setUpListView(v);
    v->horizontalHeader()->setStretchLastSection(true);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    return v;
}
} // namespace

SupplyInfoDialog::SupplyInfoDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("供货信息"));
    setObjectName(QStringLiteral("supplyInfoDialog"));
    m_tabs = new QTabBar(this);
    m_tabs->addTab(QStringLiteral("采购商品"));
    m_tabs->addTab(QStringLiteral("退货商品"));
    // Both dates start on today, so the query the constructor runs at its end covers only today's
    // lines; the range is inclusive at both ends.
    const QDate today = now().date();
    m_from = dateBox(today, this);
    m_to = dateBox(today, this);
    m_supplier = new QComboBox(this);
    m_supplier->setMinimumWidth(160);
    m_supplier->addItem(kAllSuppliers, QString());
    // The all-suppliers entry was added before this, so it stays at index 0 and is the default
    // whatever the store returns.
    ui::storeGuard(this, [&] {
        for (const SupplierChoice& c : Suppliers(mainStore()).choices()) m_supplier->addItem(c.companyName, c.supplierNo);
    });
    m_product = new QLineEdit(this);
    m_product->setMaxLength(50);
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    find->setAutoDefault(false);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("从"), this));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(m_to);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("供    货   商："), this));
    filters->addWidget(m_supplier);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("商品编号/名称/简拼："), this));
    filters->addWidget(m_product, 1);
    filters->addWidget(find);

    m_summary = new SupplySummaryModel(this);
    m_details = new SupplyDetailModel(this);
    m_summaryView = gridView(m_summary, this);
    m_detailView = gridView(m_details, this);
    m_summaryView->setMinimumSize(380, 360);
    m_detailView->setMinimumSize(640, 360);
    // Widths are given for every column but the last, which stretches: the summary has 4 columns
    // and 3 widths, the details have 7 columns and 6 widths.
    ui::setColumnWidths(m_summaryView, {80, 120, 80});
    ui::setColumnWidths(m_detailView, {130, 100, 70, 100, 70, 70});
    m_summaryCaption = new QLabel(this);
    m_detailCaption = new QLabel(this);
    // Shows 0.00 until query() replaces it with the model's total.
    m_total = new QLabel(QStringLiteral("0.00"), this);
    m_total->setObjectName(QStringLiteral("supplyTotal"));
    m_total->setProperty("role", "warn");

    auto* left = new QVBoxLayout;
    left->addWidget(m_summaryCaption);
    left->addWidget(m_summaryView, 1);
    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(new QLabel(QStringLiteral("合计金额："), this));
    totalRow->addWidget(m_total);
    left->addLayout(totalRow);
    auto* right = new QVBoxLayout;
    right->addWidget(m_detailCaption);
    right->addWidget(m_detailView, 1);
    auto* grids = new QHBoxLayout;
    grids->addLayout(left, 2);
    grids->addLayout(right, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Buttons are not auto-default, so Enter in the product box reaches only returnPressed and
    // query, not a dialog button.
    auto button = [&](const QString& caption, auto slot) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    // The buttons act on the summary only; the detail grid is printed or exported through the
    // pop-up menu.
    button(QStringLiteral("导出Excel"), &SupplyInfoDialog::exportSummary);
    button(QStringLiteral("打印"), &SupplyInfoDialog::printSummary);
    button(QStringLiteral("退出"), &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(filters);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    resize(1180, 600);

    m_menu = new QMenu(QStringLiteral("供货信息"), this);
    m_menu->addAction(QStringLiteral("打印汇总"), this, &SupplyInfoDialog::printSummary);
    m_menu->addAction(QStringLiteral("打印详细"), this, &SupplyInfoDialog::printDetails);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("导出汇总"), this, &SupplyInfoDialog::exportSummary);
    m_menu->addAction(QStringLiteral("导出详细"), this, &SupplyInfoDialog::exportDetails);
    // Both grids share one menu. Each action names its grid (汇总 or 详细) whichever grid was
    // right-clicked.
    for (QTableView* v : {m_summaryView, m_detailView})
        connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& p) {
            // The right click selected the row under the pointer: the menu acts on that row, so
            // a summary row brings its detail first.
            if (const int row = v->rowAt(p.y()); row >= 0) {
                v->selectRow(row);
                if (v == m_summaryView) showDetails(row);
            }
            // The menu also opens below the last row. Its actions then use whatever the grids
            // already hold.
            m_menu->popup(v->viewport()->mapToGlobal(p));
        });

    // Switching tab reruns the query, so the grids are refilled with the new kind's lines and
    // headers.
    connect(m_tabs, &QTabBar::currentChanged, this, &SupplyInfoDialog::query);
    connect(find, &QPushButton::clicked, this, &SupplyInfoDialog::query);
    connect(m_product, &QLineEdit::returnPressed, this, &SupplyInfoDialog::query);
    connect(m_summaryView, &QTableView::clicked, this, [this](const QModelIndex& i) { showDetails(i.row()); });
    // The first query runs before exec(), so the grids and captions are filled when the dialog
    // appears.
    query();
}

// The returns tab was added second, so index 1 means returns and any other index means purchases.
SupplyFilter SupplyInfoDialog::filter() const {
    return {m_tabs->currentIndex() == 1 ? SupplyKind::Returns : SupplyKind::Purchases, m_from->date(), m_to->date(),
            m_supplier->currentData().toString(), m_product->text()};
}

void SupplyInfoDialog::setTexts() {
    const SupplyTexts t = SupplyTexts::of(filter().kind);
    m_summaryCaption->setText(t.summaryCaption);
    m_detailCaption->setText(t.detailCaption);
}

// setTexts runs before the fetch, so the captions follow the tab even when the store fails and the
// old grids stay. After a successful fetch, row 0 is selected and its details loaded. With no
// lines, showDetails(0) finds no row 0 and empties the detail grid.
void SupplyInfoDialog::query() {
    const SupplyFilter f = filter();
    setTexts();
    QList<SupplySummaryLine> lines;
    if (!ui::storeGuard(this, [&] { lines = SupplyInfo(mainStore()).summary(f); }).done()) return;
    m_summary->setLines(f.kind, std::move(lines));
    m_total->setText(m_summary->total().toString());
    if (!m_summary->lines().isEmpty()) m_summaryView->selectRow(0);
    showDetails(0);
}

// m_detailName is cleared first and set only after a successful fetch, so the details printout's
// product name belongs to a loaded row. A row outside the lines, such as -1 or the blank row of an
// empty summary, empties the detail grid.
void SupplyInfoDialog::showDetails(int row) {
    const SupplyFilter f = filter();
    m_detailName.clear();
    if (row < 0 || row >= m_summary->lines().size()) {
        m_details->setLines(f.kind, {});
        return;
    }
    const SupplySummaryLine& s = m_summary->lines().at(row);
    QList<SupplyDetailLine> lines;
    if (!ui::storeGuard(this, [&] { lines = SupplyInfo(mainStore()).details(f, s.productNo); }).done()) return;
    m_detailName = s.productName;
    m_details->setLines(f.kind, std::move(lines));
}

// Uses the same yyyy-MM-dd form the query binds, so the printed range reads exactly as the
// searched one.
QString SupplyInfoDialog::dateLine() const {
    return QStringLiteral("日期：从 ") + m_from->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
           m_to->date().toString(QStringLiteral("yyyy-MM-dd"));
}

// An empty summary is refused with a message instead of printing the blank row. The subtitle adds
// the supplier box's text, which is 全部供货商 when no supplier is chosen.
void SupplyInfoDialog::printSummary() {
    if (m_summary->lines().isEmpty()) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    GridReport r{.title = m_summaryCaption->text(),
                 .subtitle = dateLine() + QStringLiteral("    供货商：") + m_supplier->currentText(),
                 .grandTotalSpec = kTotalSpec};
    takeViewRows(r, *m_summaryView, {0});
    PrintGridReport(this, r);
}

void SupplyInfoDialog::printDetails() {
    if (m_details->lines().isEmpty()) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    GridReport r{.title = m_detailCaption->text(),
                 .subtitle = dateLine() + QStringLiteral("    商品名称：") + m_detailName,
                 .grandTotalSpec = kTotalSpec};
    takeViewRows(r, *m_detailView, {0, 2});
    PrintGridReport(this, r);
}

// Unlike printing, export goes ahead on an empty grid. Because the view always has at least the
// blank row, the rows taken from it are cleared, so nothing from the blank row is exported.
void SupplyInfoDialog::exportSummary() {
    GridReport r{.title = m_summaryCaption->text(), .sheetName = m_summaryCaption->text()};
    takeViewRows(r, *m_summaryView, {0});
    if (m_summary->lines().isEmpty()) r.rows.clear();
    ExportGridReport(this, r);
}

void SupplyInfoDialog::exportDetails() {
    GridReport r{.title = m_detailCaption->text(), .sheetName = m_detailCaption->text()};
    takeViewRows(r, *m_detailView, {0, 2});
    if (m_details->lines().isEmpty()) r.rows.clear();
    ExportGridReport(this, r);
}

// The dialog lives on the stack and is modal; it is destroyed when exec() returns.
void supplyInfoScreen(QWidget* parent) {
    SupplyInfoDialog d(parent);
    d.exec();
}

} // namespace kw
