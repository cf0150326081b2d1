/*
 * Runs the 挂账查询 dialog. The date range and search box feed CreditBills, and the bills it returns
 * fill the upper grid and the due total. The current bill row drives showLines, which loads that
 * bill's consumption lines and their sums into the lower grid. m_bills and m_lines follow the two
 * grids row for row, and selectedBill and printDetails index m_bills by the view's current row.
 * Settling a bill opens the credit checkout screen and then queries again. creditBillsScreen
 * reports whether any settle succeeded during the dialog's life.
 */
#include "service/credit_bills_dialog.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "data/clock.h"
#include "data/database.h"
#include "data/stores.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "service/bill_prints.h"
#include "service/bill_prints_gui.h"
#include "service/checkout_screen.h"
#include "service/credit_bills.h"
#include "ui/date_edit.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/text_table_model.h"

namespace kw {


CreditBillsDialog::CreditBillsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("挂账查询"));
    setObjectName(QStringLiteral("creditBillsDialog"));
    const QDate today = now().date();
    // By default the range runs from one month back up to today.
    m_from = new ui::DateEdit(today.addMonths(-1), this);
    m_to = new ui::DateEdit(today, this);
    m_search = new QLineEdit(this);
    m_search->setMaxLength(50);
    m_search->setObjectName(QStringLiteral("search"));

    m_billModel = new ui::TextTableModel(creditBillHeaders(), this);
    m_billView = ui::listView(m_billModel, this);
    m_billView->setObjectName(QStringLiteral("bills"));
    // There are ten widths, one for each column of creditBillHeaders, in the same order.
    ui::setColumnWidths(m_billView, {130, 70, 80, 90, 90, 80, 70, 70, 70, 120});
    m_billView->horizontalHeader()->setStretchLastSection(true);
    // Changing the current bill row reloads the line grid, so the lower grid always belongs to the
    // highlighted bill.
    connect(m_billView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CreditBillsDialog::showLines);

    m_lineModel = new ui::TextTableModel(creditLineHeaders(), this);
    m_lineView = ui::listView(m_lineModel, this);
    m_lineView->setObjectName(QStringLiteral("lines"));
    ui::setColumnWidths(m_lineView, {80, 160, 90, 80, 70, 70, 80, 80});
    m_lineView->horizontalHeader()->setStretchLastSection(true);

    m_dueTotal = ui::totalLabel(this, QStringLiteral("dueTotal"));
    m_amountTotal = ui::totalLabel(this);
    m_discountTotal = ui::totalLabel(this);

    auto* queryButton = new QPushButton(QStringLiteral("查询"), this);
    auto* settleButton = new QPushButton(QStringLiteral("挂单结账"), this);
    auto* exportButton = new QPushButton(QStringLiteral("导出"), this);
    auto* printButton = new QPushButton(QStringLiteral("打印"), this);
    auto* exitButton = new QPushButton(QStringLiteral("退出"), this);
    queryButton->setObjectName(QStringLiteral("queryButton"));
    settleButton->setObjectName(QStringLiteral("settleButton"));
    exportButton->setObjectName(QStringLiteral("exportButton"));
    printButton->setObjectName(QStringLiteral("printButton"));
    exitButton->setObjectName(QStringLiteral("exitButton"));
    // The same menu serves the print button and the bill grid's right-click menu, so both offer
    // the same two prints.
    auto* printMenu = new QMenu(QStringLiteral("挂单管理"), this);
    printMenu->addAction(QStringLiteral("打印账单"), this, &CreditBillsDialog::printList);
    printMenu->addAction(QStringLiteral("打印明细"), this, &CreditBillsDialog::printDetails);
    printButton->setMenu(printMenu);
    connect(queryButton, &QPushButton::clicked, this, &CreditBillsDialog::query);
    connect(m_search, &QLineEdit::returnPressed, this, &CreditBillsDialog::query);
    connect(settleButton, &QPushButton::clicked, this, &CreditBillsDialog::settleSelected);
    connect(exportButton, &QPushButton::clicked, this, &CreditBillsDialog::exportList);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    m_billView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_billView, &QWidget::customContextMenuRequested, this,
            [this, printMenu](const QPoint& p) { printMenu->popup(m_billView->viewport()->mapToGlobal(p)); });

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("从"), this));
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(m_to);
    filter->addSpacing(16);
    filter->addWidget(new QLabel(QStringLiteral("宾客编号/姓名："), this));
    filter->addWidget(m_search, 1);
    filter->addWidget(queryButton);

    auto* billTotals = new QHBoxLayout;
    billTotals->addWidget(new QLabel(QStringLiteral("挂账账单"), this));
    billTotals->addStretch();
    billTotals->addWidget(new QLabel(QStringLiteral("应收合计："), this));
    billTotals->addWidget(m_dueTotal);

    auto* lineTotals = new QHBoxLayout;
    lineTotals->addWidget(new QLabel(QStringLiteral("挂单明细"), this));
    lineTotals->addStretch();
    lineTotals->addWidget(new QLabel(QStringLiteral("消费合计："), this));
    lineTotals->addWidget(m_amountTotal);
    lineTotals->addSpacing(16);
    lineTotals->addWidget(new QLabel(QStringLiteral("优惠合计："), this));
    lineTotals->addWidget(m_discountTotal);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {settleButton, exportButton, printButton, exitButton}) {
        // With autoDefault off, Enter in the search box does not also trigger settle, export,
        // print or exit.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addLayout(billTotals);
    layout->addWidget(m_billView, 3);
    layout->addLayout(lineTotals);
    layout->addWidget(m_lineView, 2);
    layout->addLayout(buttons);
    resize(1000, 640);
    // Fills both grids when the dialog opens. A database error here is reported inside query and
    // does not stop the dialog from opening.
    query();
}

// If the query fails, the method returns early, so m_bills and both grids keep what they showed
// before. On success it rebuilds the grid and selects row 0. It then calls showLines directly,
// because selectRow sends no row-change signal when row 0 was already current, and because an
// empty result must still clear the line grid.
void CreditBillsDialog::query() {
    try {
        m_bills = CreditBills(mainStore(), m_from->date(), m_to->date(), m_search->text());
    } catch (const DbError& e) {
        ui::critical(this, e.message(), QStringLiteral("错误"));
        return;
    }
    QList<QStringList> rows;
    for (const rec::Bill& b : m_bills) rows << creditBillCells(b);
    m_billModel->setRows(rows);
    m_dueTotal->setText(DueTotal(m_bills).toString());
    if (!m_bills.isEmpty()) m_billView->selectRow(0);
    showLines();
}

QString CreditBillsDialog::selectedBill() const {
    const QModelIndex i = m_billView->currentIndex();
    // The row is checked against m_bills, so an index beyond the loaded bills gives an empty bill
    // number instead of reading out of range.
    return i.isValid() && i.row() < m_bills.size() ? m_bills.at(i.row()).billNo : QString();
}

void CreditBillsDialog::showLines() {
    // The lines are cleared first, so when no bill is selected or the load fails, the grid and
    // both sums show an empty list.
    m_lines.clear();
    const QString bill = selectedBill();
    if (!bill.isEmpty()) {
        try {
            m_lines = lines::ofBill(mainStore(), bill);
        } catch (const DbError& e) {
            ui::critical(this, e.message(), QStringLiteral("错误"));
        }
    }
    QList<QStringList> rows;
    for (const ConsumptionLine& l : m_lines) rows << creditLineCells(l);
    m_lineModel->setRows(rows);
    const lines::LineSums sums = lines::sumOf(m_lines);
    m_amountTotal->setText(sums.amount.toString());
    m_discountTotal->setText(sums.discount.toString());
}

void CreditBillsDialog::settleSelected() {
    const QString bill = selectedBill();
    if (bill.isEmpty()) {
        ui::info(this, QStringLiteral("无挂账账单。"));
        return;
    }
    // m_settledAny is only ever set to true. query runs whether or not the checkout succeeded, so
    // a settled bill drops out of the unsettled list.
    if (runCreditCheckoutScreen(this, bill)) m_settledAny = true;
    query();
}

void CreditBillsDialog::exportList() {
    GridReport r{.title = QStringLiteral("挂账账单"), .sheetName = QStringLiteral("挂账账单")};
    // The export reads its rows from the bill view, not from m_bills.
    takeViewRows(r, *m_billView, {0, 2});
    ExportGridReport(this, r);
}

// The print covers every bill currently held in m_bills.
void CreditBillsDialog::printList() { PrintBillReport(this, dyzd(m_bills)); }

void CreditBillsDialog::printDetails() {
    const QModelIndex i = m_billView->currentIndex();
    // With no valid current row, PrintBillReport gets a refusal carrying kEmptyReport, so the
    // empty case goes through its usual handling.
    if (!i.isValid() || i.row() >= m_bills.size()) {
        PrintBillReport(this, Result<ReportJob>(Refusal::because(kEmptyReport)));
        return;
    }
    // m_lines belongs to this same row, because showLines reloads it each time the current row
    // changes.
    PrintBillReport(this, dymx(m_bills.at(i.row()), m_lines));
}

// The try covers both building and running the dialog. Any DbError that escapes either is shown to
// the user and counts as nothing settled.
bool creditBillsScreen(QWidget* parent) {
    try {
        CreditBillsDialog d(parent);
        d.exec();
        return d.settledAny();
    } catch (const DbError& e) {
        ui::critical(parent, e.message(), QStringLiteral("错误"));
        return false;
    }
}

} // namespace kw
