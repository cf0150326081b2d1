/*
 * Shows member bills in an upper table and the lines of the selected bill in a lower one, with a
 * bill count, a line count and a line total. query fills the bills from MemberBills, using the
 * optional date range and the number/name search, and then calls showLines. Selecting a bill
 * reloads its lines by bill number. Activating a bill row prints its lines. Either table can be
 * printed, or exported through a popup menu under the export button.
 */
#include "backoffice/member_consumption_dialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include "ui/button_row.h"
#include "ui/cell_table_view.h"
#include "backoffice/money_screens.h"
#include "backoffice/recharge.h"
#include "data/database.h"
#include "data/stores.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "ui/message.h"
#include "ui/store_guard.h"

namespace kw {

namespace {
// Sets the "role" property on the label so a style sheet can style it as an accent subtitle.
QLabel* titleLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", "accentSubtitle");
    return l;
}
} // namespace

MemberConsumptionDialog::MemberConsumptionDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("会员消费查询"));
    setObjectName(QStringLiteral("memberConsumptionDialog"));
    setModal(true);
    resize(1100, 680);

    m_useDates = new QCheckBox(this);
    m_fromLabel = new QLabel(QStringLiteral("消费日期：从"), this);
    m_toLabel = new QLabel(QStringLiteral("至"), this);
    m_from = new QDateEdit(QDate::currentDate(), this);
    m_to = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setMinimumWidth(120);
    }
    // The date edits and their labels are switched together. They start disabled to match the
    // unticked box.
    auto enableDates = [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_from, m_to, m_fromLabel, m_toLabel}) w->setEnabled(on);
    };
    enableDates(false);
    connect(m_useDates, &QCheckBox::toggled, this, enableDates);
    m_search = new QLineEdit(this);
    m_search->setMaximumWidth(160);

    auto* top = new QHBoxLayout;
    top->addWidget(m_useDates);
    top->addWidget(m_fromLabel);
    top->addWidget(m_from);
    top->addWidget(m_toLabel);
    top->addWidget(m_to);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("编号/姓名："), this));
    top->addWidget(m_search);
    QPushButton* find = ui::addButton(top, QStringLiteral("查询"), "queryButton", this);
    top->addStretch();
    m_export = ui::addButton(top, QStringLiteral("导出Excel"), "exportButton", this);
    QPushButton* print = ui::addButton(top, QStringLiteral("打印"), "printButton", this);
    QPushButton* exit = ui::addButton(top, QStringLiteral("退出"), "exitButton", this);

    m_bills = new CellTableView(MemberBillHeaders(), {1000, 1000, 1100, 1100, 1700, 900, 1000, 1000, 900, 900}, this);
    m_bills->cells()->setNumericColumns({6, 7});
    m_lines = new CellTableView(BillLineHeaders(), {1000, 1000, 1800, 1000, 1000, 1000, 1000, 1500}, this);
    m_lines->cells()->setNumericColumns({3, 4, 5, 6});
    m_billCount = new QLabel(this);
    m_lineCount = new QLabel(this);
    m_lineTotal = new QLabel(this);

    auto* upperHead = new QHBoxLayout;
    upperHead->addWidget(titleLabel(QStringLiteral("会员消费单"), this));
    upperHead->addStretch();
    upperHead->addWidget(m_billCount);
    auto* lowerHead = new QHBoxLayout;
    lowerHead->addWidget(titleLabel(QStringLiteral("账单信息"), this));
    lowerHead->addStretch();
    lowerHead->addWidget(m_lineCount);
    lowerHead->addSpacing(20);
    lowerHead->addWidget(m_lineTotal);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(upperHead);
    layout->addWidget(m_bills, 3);
    layout->addLayout(lowerHead);
    layout->addWidget(m_lines, 2);

    m_exportMenu = new QMenu(QStringLiteral("会员消费导出"), this);
    m_exportMenu->addAction(QStringLiteral("会员消费单据"), this, &MemberConsumptionDialog::exportBills);
    m_exportMenu->addAction(QStringLiteral("会员消费清单"), this, &MemberConsumptionDialog::exportLines);
    // mapToGlobal(0, height) is the button's bottom-left corner, so the menu opens just below it.
    connect(m_export, &QPushButton::clicked, this, [this] { m_exportMenu->popup(m_export->mapToGlobal(QPoint(0, m_export->height()))); });
    connect(find, &QPushButton::clicked, this, &MemberConsumptionDialog::query);
    // Pressing Enter in the search box runs the same query as the button.
    connect(m_search, &QLineEdit::returnPressed, this, &MemberConsumptionDialog::query);
    connect(print, &QPushButton::clicked, this, &MemberConsumptionDialog::printBills);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Any selection change in the bills reloads the lines, so the lower table always belongs to
    // the current bill.
    connect(m_bills->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MemberConsumptionDialog::showLines);
    connect(m_bills, &CellTableView::rowActivated, this, &MemberConsumptionDialog::printLines);
    // The first fill runs with the date box unticked, so its dates are passed but the flag sent is
    // false.
    query();
}

void MemberConsumptionDialog::query() {
    // When the guard does not report done, the bills are cleared so that no stale rows remain.
    if (!ui::storeGuard(this, [&] {
        m_bills->setRows(MemberBills(mainStore(), {m_useDates->isChecked(), m_from->date(), m_to->date(), m_search->text()}));
    }).done()) {
        m_bills->setRows({});
    }
    m_billCount->setText(QStringLiteral("记录总数：%1").arg(m_bills->cells()->dataRows()));
    // The lines are refreshed after every query, because the bill selection may have changed or
    // gone.
    showLines();
}

void MemberConsumptionDialog::showLines() {
    const QStringList bill = m_bills->selectedCells();
    BillLines lines;
    // An empty table cell means no bill row is selected. Lines then keeps its defaults: no rows
    // and a default total.
    if (!bill.value(MbTable).isEmpty()) {
        ui::storeGuard(this, [&] {
            lines = MemberBillLines(mainStore(), bill.value(MbBillNo));
        });
    }
    // The line count is the number of rows returned, and the total comes from MemberBillLines, not
    // from summing the view.
    m_lines->setRows(lines.rows);
    m_lineCount->setText(QStringLiteral("项目个数：%1").arg(lines.rows.size()));
    m_lineTotal->setText(QStringLiteral("合计金额：%1").arg(lines.total.toString()));
}

void MemberConsumptionDialog::printBills() {
    // An empty first cell means the bill table has no data rows.
    if (m_bills->cells()->cell(0, 0).isEmpty()) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    GridReport r{.title = QStringLiteral("会员消费单"), .grandTotalSpec = QStringLiteral("应收金额^0.00|实收金额^0.00")};
    takeViewRows(r, *m_bills, {0, MbBillNo});
    PrintGridReport(this, r);
}

void MemberConsumptionDialog::printLines() {
    const QStringList bill = m_bills->selectedCells();
    // This checks column 1 of the first line row, so an empty lower table cannot be printed.
    if (m_lines->cells()->cell(0, 1).isEmpty()) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    // The subtitle takes the bill number, guest and date from the currently selected bill row.
    GridReport r{.title = QStringLiteral("账单信息"),
                 .subtitle = QStringLiteral("结账单号：") + bill.value(MbBillNo) + QStringLiteral("   宾客姓名：") + bill.value(MbGuest) +
                             QStringLiteral("   消费日期：") + bill.value(MbDate),
                 .grandTotalSpec = QStringLiteral("消费金额^0.00")};
    takeViewRows(r, *m_lines, {1});
    PrintGridReport(this, r);
}

void MemberConsumptionDialog::exportBills() {
    GridReport r{.title = QStringLiteral("会员消费单"), .sheetName = QStringLiteral("会员消费单据")};
    takeViewRows(r, *m_bills, {0, MbBillNo});
    ExportGridReport(this, r);
}

void MemberConsumptionDialog::exportLines() {
    const QStringList bill = m_bills->selectedCells();
    // The sheet name joins the selected bill's guest and bill number. With no selection, both
    // parts are empty.
    GridReport r{.title = QStringLiteral("账单信息"),
                 .sheetName = bill.value(MbGuest) + QStringLiteral("在") + bill.value(MbBillNo) + QStringLiteral("单据清单")};
    takeViewRows(r, *m_lines, {1});
    ExportGridReport(this, r);
}

void memberConsumptionScreen(QWidget* parent) {
    MemberConsumptionDialog d(parent);
    d.exec();
}

} // namespace kw
