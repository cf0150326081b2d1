/*
 * Builds the three front-desk query dialogs on top of the query functions: filter inputs, a
 * read-only table and a shared row of export, print and exit buttons. A query runs inside
 * ui::storeGuard, fills a TextTableModel or BillQueryModel and updates the total labels; export
 * and print copy the view's rows into a GridReport. The bill dialog also keeps m_lines, the lines
 * of the current bill, which showLines refills whenever the current row changes and printDetails
 * prints. Each dialog queries once in its constructor, and each entry function runs its dialog
 * modally, showing a DbError as a message box.
 */
#include "service/service_queries_dialog.h"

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

#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "service/bill_prints.h"
#include "service/bill_prints_gui.h"
#include "service/bill_query_model.h"
#include "ui/date_edit.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/store_guard.h"
#include "ui/text_table_model.h"

namespace kw {

namespace {

const QString kErrorTitle = QStringLiteral("错误");

// Shared by the two dialogs with a date range.
QDateEdit* dateBox(const QDate& d, QWidget* parent) {
    auto* e = new ui::DateEdit(d, parent);
    e->setMinimumWidth(120);
    return e;
}

// 查询 … 导出Excel, 打印 (or a menu), 退出 in one row.
struct Toolbar {
    // query is not placed in row; each dialog puts it beside its filter inputs instead.
    QPushButton* query;
    QPushButton* exportButton;
    QPushButton* print;
    QPushButton* exit;
    QHBoxLayout* row;
};
// The buttons are parented to the dialog; the row layout starts without a parent and is taken over
// when the dialog adds it to its own layout.
Toolbar toolbar(QDialog* d, const QString& printCaption) {
    Toolbar t{new QPushButton(QStringLiteral("查询"), d), new QPushButton(QStringLiteral("导出Excel"), d),
              new QPushButton(printCaption, d), new QPushButton(QStringLiteral("退出"), d), new QHBoxLayout};
    t.query->setObjectName(QStringLiteral("queryButton"));
    t.exportButton->setObjectName(QStringLiteral("exportButton"));
    t.print->setObjectName(QStringLiteral("printButton"));
    t.exit->setObjectName(QStringLiteral("exitButton"));
    // The stretch pushes export, print and exit to the right edge.
    t.row->addStretch();
    for (QPushButton* b : {t.exportButton, t.print, t.exit}) {
        // With auto-default off, Enter in a line edit runs only the query wired to returnPressed
        // instead of also pressing a button the dialog treats as default.
        b->setAutoDefault(false);
        t.row->addWidget(b);
    }
    // Set separately because query is not in the loop's row, but it needs the same behaviour.
    t.query->setAutoDefault(false);
    // 退出 closes through reject, so exec returns Rejected.
    QObject::connect(t.exit, &QPushButton::clicked, d, &QDialog::reject);
    return t;
}

// Returns true after telling the operator when the model has no rows; the print functions stop on
// it.
bool emptyRefused(QWidget* parent, const QAbstractItemModel* model) {
    if (model->rowCount() > 0) return false;
    ui::info(parent, kEmptyReport);
    return true;
}

} // namespace

// ---- 在店宾客消费查询 ----------------------------------------------------------------------

GuestConsumptionDialog::GuestConsumptionDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("在店宾客消费查询"));
    setObjectName(QStringLiteral("guestConsumptionDialog"));
    m_table = new QLineEdit(this);
    m_table->setMaxLength(20);
    m_table->setObjectName(QStringLiteral("table"));
    // The columns come from guestConsumptionHeaders; the nine widths below follow the same order.
    m_model = new ui::TextTableModel(guestConsumptionHeaders(), this);
    m_view = ui::listView(m_model, this);
    m_view->setObjectName(QStringLiteral("lines"));
    ui::setColumnWidths(m_view, {80, 180, 80, 80, 70, 90, 90, 70, 80});
    m_amount = ui::totalLabel(this, QStringLiteral("amountTotal"));
    m_discount = ui::totalLabel(this, QStringLiteral("discountTotal"));

    Toolbar t = toolbar(this, QStringLiteral("打印"));
    connect(t.query, &QPushButton::clicked, this, &GuestConsumptionDialog::query);
    // Enter in the table box runs the query just like the button.
    connect(m_table, &QLineEdit::returnPressed, this, &GuestConsumptionDialog::query);
    connect(t.exportButton, &QPushButton::clicked, this, &GuestConsumptionDialog::exportList);
    connect(t.print, &QPushButton::clicked, this, &GuestConsumptionDialog::print);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("餐台编号："), this));
    filter->addWidget(m_table);
    filter->addWidget(t.query);
    filter->addStretch();
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("宾客消费清单"), this));
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("消费合计："), this));
    totals->addWidget(m_amount);
    totals->addSpacing(16);
    totals->addWidget(new QLabel(QStringLiteral("优惠合计："), this));
    totals->addWidget(m_discount);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addLayout(totals);
    layout->addWidget(m_view, 1);
    layout->addLayout(t.row);
    resize(900, 560);
    // The box starts empty, so the dialog opens with every table's lines.
    query();
}

void GuestConsumptionDialog::query() {
    ui::storeGuard(this, [&] {
        // The rows and both totals come from the same fetched list, so they agree with each other.
        const QList<ConsumptionLine> found = GuestConsumption(mainStore(), m_table->text());
        QList<QStringList> rows;
        for (const ConsumptionLine& l : found) rows << guestConsumptionCells(l);
        m_model->setRows(rows);
        const lines::LineSums sums = lines::sumOf(found);
        m_amount->setText(sums.amount.toString());
        m_discount->setText(sums.discount.toString());
    });
}

void GuestConsumptionDialog::exportList() {
    GridReport r{.title = QStringLiteral("宾客消费清单")};
    // Export goes ahead with an empty view as well; only print checks for rows.
    takeViewRows(r, *m_view);
    ExportGridReport(this, r);
}

void GuestConsumptionDialog::print() {
    if (emptyRefused(this, m_model)) return;
    GridReport r{.title = QStringLiteral("宾客消费清单"), .grandTotalSpec = QStringLiteral("消费金额^0.00|优惠金额^0.00")};
    takeViewRows(r, *m_view);
    PrintGridReport(this, r);
}

// ---- 宾客退单查询 --------------------------------------------------------------------------

ReturnsQueryDialog::ReturnsQueryDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("宾客退单查询"));
    setObjectName(QStringLiteral("returnsQueryDialog"));
    const QDate today = now().date();
    // addDays(1 - day) gives the first of the current month: on the 17th it adds -16.
    m_from = dateBox(today.addDays(1 - today.day()), this);
    m_to = dateBox(today, this);
    m_search = new QLineEdit(this);
    m_search->setMaxLength(30);
    m_search->setObjectName(QStringLiteral("search"));
    m_model = new ui::TextTableModel(returnLineHeaders(), this);
    m_view = ui::listView(m_model, this);
    m_view->setObjectName(QStringLiteral("lines"));
    // Twelve widths, in returnLineHeaders order.
    ui::setColumnWidths(m_view, {130, 70, 80, 150, 90, 70, 60, 60, 80, 70, 80, 150});

    Toolbar t = toolbar(this, QStringLiteral("打印"));
    connect(t.query, &QPushButton::clicked, this, &ReturnsQueryDialog::query);
    connect(m_search, &QLineEdit::returnPressed, this, &ReturnsQueryDialog::query);
    connect(t.exportButton, &QPushButton::clicked, this, &ReturnsQueryDialog::exportList);
    connect(t.print, &QPushButton::clicked, this, &ReturnsQueryDialog::print);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("从"), this));
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(m_to);
    filter->addSpacing(16);
    filter->addWidget(new QLabel(QStringLiteral("结账单号/商品编号："), this));
    filter->addWidget(m_search, 1);
    filter->addWidget(t.query);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(new QLabel(QStringLiteral("宾客退单详细"), this));
    layout->addWidget(m_view, 1);
    layout->addLayout(t.row);
    resize(1100, 560);
    query();
}

void ReturnsQueryDialog::query() {
    ui::storeGuard(this, [&] {
        QList<QStringList> rows;
        // The search text is passed untrimmed; ReturnLines trims it and decides whether it is a
        // product or a bill number.
        for (const SettledLine& l : ReturnLines(mainStore(), m_from->date(), m_to->date(), m_search->text()))
            rows << returnLineCells(l);
        m_model->setRows(rows);
    });
}

void ReturnsQueryDialog::exportList() {
    GridReport r{.title = QStringLiteral("宾客退单详细")};
    takeViewRows(r, *m_view, {0, 2});
    ExportGridReport(this, r);
}

void ReturnsQueryDialog::print() {
    if (emptyRefused(this, m_model)) return;
    GridReport r{.title = QStringLiteral("宾客退单详细"),
                 .subtitle = QStringLiteral("退单日期：从 ") + m_from->date().toString(QStringLiteral("yyyy-MM-dd")) +
                             QStringLiteral(" 至 ") + m_to->date().toString(QStringLiteral("yyyy-MM-dd")),
                 .grandTotalSpec = QStringLiteral("合计金额^0.00")};
    takeViewRows(r, *m_view, {0, 2});
    PrintGridReport(this, r);
}

// ---- 账单查询 ------------------------------------------------------------------------------

namespace {
const char16_t* const kTabLabels[] = {u"结账单号：", u"餐台编号：", u"会员编号：", u"区域名称：", u"  收银员："};
const QString kAllKinds = QStringLiteral("所有方式");
const QString kAllAreasChoice = QStringLiteral("所有区域");
const QString kAllCashiers = QStringLiteral("所有收银员");
} // namespace

BillQueryDialog::BillQueryDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("账单查询"));
    setObjectName(QStringLiteral("billQueryDialog"));
    const QDate today = now().date();
    // Both ends start at today, so the first query shows today's settled bills.
    m_from = dateBox(today, this);
    m_to = dateBox(today, this);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kind"));
    // Index 0 is the all-kinds entry. filter() parses any later entry's text back into a
    // PaymentKind.
    m_kind->addItem(kAllKinds);
    for (PaymentKind k : kPaymentKinds) m_kind->addItem(toText(k));
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // The tab order must match BillField and kTabLabels: number, table, member, area, cashier.
    for (const char* t : {"按单号查询", "按餐台查询", "按宾客查询", "按区域查询", "按收银员查询"}) m_tabs->addTab(QString::fromUtf8(t));
    m_valueLabel = new QLabel(this);
    m_value = new QLineEdit(this);
    m_value->setMaxLength(30);
    m_value->setObjectName(QStringLiteral("value"));
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("choice"));
    m_choice->setMinimumWidth(140);

    m_billModel = new BillQueryModel(this);
    m_billView = ui::listView(m_billModel, this);
    m_billView->setObjectName(QStringLiteral("bills"));
    ui::setColumnWidths(m_billView, {130, 70, 80, 80, 140, 140, 70, 90, 80, 80, 80, 70, 80, 70, 70, 80, 70, 70, 70, 120});
    // A change of current bill refills the line list.
    connect(m_billView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &BillQueryDialog::showLines);
    m_lineModel = new ui::TextTableModel(billLineHeaders(), this);
    m_lineView = ui::listView(m_lineModel, this);
    m_lineView->setObjectName(QStringLiteral("lines"));
    ui::setColumnWidths(m_lineView, {80, 180, 80, 80, 70, 90, 90, 200});

    m_due = ui::totalLabel(this, QStringLiteral("dueTotal"));
    m_voucher = ui::totalLabel(this, QStringLiteral("voucherTotal"));
    m_zeroing = ui::totalLabel(this, QStringLiteral("zeroingTotal"));
    m_received = ui::totalLabel(this, QStringLiteral("receivedTotal"));

    Toolbar t = toolbar(this, QStringLiteral("打印账单"));
    // The menu opens only from the bill view's context menu; the print button calls printBills
    // directly.
    auto* menu = new QMenu(QStringLiteral("账单打印"), this);
    menu->addAction(QStringLiteral("打印账单"), this, &BillQueryDialog::printBills);
    menu->addAction(QStringLiteral("打印明细"), this, &BillQueryDialog::printDetails);
    connect(t.query, &QPushButton::clicked, this, &BillQueryDialog::query);
    connect(m_value, &QLineEdit::returnPressed, this, &BillQueryDialog::query);
    connect(t.exportButton, &QPushButton::clicked, this, &BillQueryDialog::exportList);
    connect(t.print, &QPushButton::clicked, this, &BillQueryDialog::printBills);
    connect(m_tabs, &QTabBar::currentChanged, this, &BillQueryDialog::setTab);
    m_billView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_billView, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& p) {
        const QModelIndex i = m_billView->indexAt(p);
        // A right-click on a row selects it first, so the menu works on that bill; on empty space
        // the current selection stays.
        if (i.isValid()) m_billView->selectRow(i.row());
        menu->popup(m_billView->viewport()->mapToGlobal(p));
    });

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("开始日期："), this));
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("结束日期："), this));
    dates->addWidget(m_to);
    dates->addSpacing(16);
    dates->addWidget(new QLabel(QStringLiteral("结账方式："), this));
    dates->addWidget(m_kind);
    dates->addStretch();
    auto* by = new QHBoxLayout;
    by->addWidget(m_valueLabel);
    by->addWidget(m_value, 1);
    by->addWidget(m_choice, 1);
    by->addWidget(t.query);
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("结账账单"), this));
    totals->addStretch();
    const std::pair<const char*, QLabel*> figures[] = {{"应收金额：", m_due}, {"代金券：", m_voucher}, {"抹零金额：", m_zeroing},
                                                       {"实收金额：", m_received}};
    // Each caption is placed before its total label, with spacing after each pair.
    for (const auto& [caption, label] : figures) {
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this));
        totals->addWidget(label);
        totals->addSpacing(12);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(m_tabs);
    layout->addLayout(by);
    layout->addLayout(totals);
    layout->addWidget(m_billView, 3);
    layout->addWidget(new QLabel(QStringLiteral("账单明细"), this));
    layout->addWidget(m_lineView, 2);
    layout->addLayout(t.row);
    resize(1180, 700);
    // Sets the label and the visible input before the first query.
    setTab(0);
    query();
}

void BillQueryDialog::setTab(int tab) {
    // Called directly from the constructor as well as from the tab bar's signal; the check skips
    // setting an index the bar already shows.
    if (m_tabs->currentIndex() != tab) m_tabs->setCurrentIndex(tab);
    m_valueLabel->setText(QString::fromUtf16(kTabLabels[tab]));
    m_value->clear();
    // Tabs 3 and 4, area and cashier, choose from the combo box; the others take typed text, which
    // is cleared on every switch.
    const bool choice = tab >= 3;
    m_value->setVisible(!choice);
    m_choice->setVisible(choice);
    if (!choice) return;
    // Refilled on every switch, so the names are read fresh each time.
    m_choice->clear();
    ui::storeGuard(this, [&] {
        if (tab == 3) {
            m_choice->addItem(kAllAreasChoice);
            m_choice->addItems(areaNames(mainStore()));
            m_choice->setCurrentIndex(0);
        } else {
            m_choice->addItem(kAllCashiers);
            m_choice->addItems(cashierNames(mainStore()));
            // The cashier tab starts on the logged-in operator when that name is in the list.
            m_choice->setCurrentText(session().operatorName);
        }
    });
}

BillFilter BillQueryDialog::filter() const {
    BillFilter f;
    f.from = m_from->date();
    f.to = m_to->date();
    if (m_kind->currentIndex() > 0) f.kind = paymentKindFromText(m_kind->currentText());
    const int tab = m_tabs->currentIndex();
    // The tab index is cast straight to BillField, so both must keep the same order.
    f.field = BillField(tab);
    if (tab < 3) f.value = m_value->text();
    else if (m_choice->currentIndex() > 0) f.value = m_choice->currentText();
    return f;
}

void BillQueryDialog::query() {
    ui::storeGuard(this, [&] {
        m_billModel->query(mainStore(), filter());
        const BillTotals& t = m_billModel->totals();
        m_due->setText(t.due.toString());
        m_voucher->setText(t.voucher.toString());
        m_zeroing->setText(t.zeroing.toString());
        m_received->setText(t.received.toString());
        // Row 0 is selected when there are bills, and showLines is also called directly. A current
        // row that did not change emits no currentRowChanged, and an empty result must clear the
        // old lines.
        if (m_billModel->rowCount() > 0) m_billView->selectRow(0);
        showLines();
    });
}

void BillQueryDialog::showLines() {
    const QModelIndex i = m_billView->currentIndex();
    m_lines.clear();
    // The row bound keeps an index left from an earlier result from reaching past the model.
    if (i.isValid() && i.row() < m_billModel->rowCount())
        ui::storeGuard(this, [&] { m_lines = lines::ofBill(mainStore(), m_billModel->bill(i.row()).billNo); });
    QList<QStringList> rows;
    for (const ConsumptionLine& l : m_lines) rows << billLineCells(l);
    m_lineModel->setRows(rows);
}

void BillQueryDialog::exportList() {
    GridReport r{.title = QStringLiteral("结账账单")};
    takeViewRows(r, *m_billView, {0, 2});
    ExportGridReport(this, r);
}

void BillQueryDialog::printBills() {
    // Prints every bill in the model, not just the selected one, and passes the date range along.
    ui::storeGuard(this, [&] { PrintBillReport(this, dyzd1(m_billModel->allBills(), m_from->date(), m_to->date())); });
}

void BillQueryDialog::printDetails() {
    const QModelIndex i = m_billView->currentIndex();
    // With no valid current bill, the print path receives the same empty-report refusal the other
    // prints show.
    if (!i.isValid() || i.row() >= m_billModel->rowCount()) {
        PrintBillReport(this, Result<ReportJob>(Refusal::because(kEmptyReport)));
        return;
    }
    // m_lines is the list showLines fetched for this same current row.
    PrintBillReport(this, dymx1(m_billModel->bill(i.row()), m_lines));
}

// ---- entry points ------------------------------------------------------------------------

template <class D> static bool runQuery(QWidget* parent) {
    // A DbError thrown while building the dialog, including its first query, or during exec, is
    // shown as a critical message titled 错误. The function returns false in every case.
    try {
        D d(parent);
        d.exec();
    } catch (const DbError& e) {
        ui::critical(parent, e.message(), kErrorTitle);
    }
    return false;
}

bool guestConsumptionScreen(QWidget* parent) { return runQuery<GuestConsumptionDialog>(parent); }
bool returnsQueryScreen(QWidget* parent) { return runQuery<ReturnsQueryDialog>(parent); }
bool billQueryScreen(QWidget* parent) { return runQuery<BillQueryDialog>(parent); }

} // namespace kw
