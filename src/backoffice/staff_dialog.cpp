/*
 * Holds three back-office dialogs built on Staff. StaffDialog lists employees filtered by position
 * or by a search text. It opens EmployeeDialog to add or edit, deletes after an on-duty check, and
 * hands position upkeep to a NameListDialog wired to Staff's position methods. EmployeeDialog
 * gathers an EmployeeInput, lets Staff accept or refuse it, and moves focus to the field a refusal
 * names. CommissionQueryDialog computes per-employee totals on a BackgroundQuery worker; when they
 * arrive, it points the paged detail model at the same range and then prints or exports whichever
 * tab is showing.
 */
#include "backoffice/staff_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include "text/pinyin.h"
#include "ui/button_row.h"
#include "ui/rows_model.h"
#include "ui/screen_support.h"
#include "data/clock.h"
#include "data/formats.h"
#include "report_engine/background_query.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "ui/date_edit.h"
#include "report_engine/query_busy_widget.h"
#include "report_engine/query_part.h"
#include "report_engine/paged_query_model.h"

namespace kw {

namespace {
QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", "accent");
    return l;
}
// This is also the order in which query() fills rows and editEmployee reads the cells back, so all
// three must change together.
const QStringList kEmployeeHeaders = {QStringLiteral("员工编号"), QStringLiteral("员工姓名"), QStringLiteral("简拼"), QStringLiteral("员工性别"),
                                      QStringLiteral("职务"), QStringLiteral("联系电话"), QStringLiteral("备注")};
} // namespace

// ---- 员工管理 -------------------------------------------------------------------------------

StaffDialog::StaffDialog(Database& db, QWidget* parent) : QDialog(parent), m_staff(db) {
    // The position combo and the search box drive query(), and the count label shows how many rows
    // came back.
    setWindowTitle(QStringLiteral("员工管理"));
    setObjectName(QStringLiteral("staffDialog"));
    resize(860, 540);
    m_position = new QComboBox(this);
    m_position->setMinimumWidth(120);
    m_search = new QLineEdit(this);
    m_search->setMaxLength(30);
    m_count = boldLabel(QStringLiteral("0"), this);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("员工信息"), this);
    title->setProperty("role", "title");
    top->addWidget(title);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("员工职务："), this));
    top->addWidget(m_position);
    top->addWidget(new QLabel(QStringLiteral("编号/名称/简拼："), this));
    top->addWidget(m_search, 1);
    QPushButton* find = ui::addButton(top, QStringLiteral("查询"), "queryButton", this);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("员工人数："), this));
    top->addWidget(m_count);

    m_model = new RowsModel(kEmployeeHeaders, this);
    m_view = new QTableView(this);
    setUpListView(m_view);
    m_view->setModel(m_model);
    auto* buttons = new QHBoxLayout;
    QPushButton* add = ui::addButton(buttons, QStringLiteral("添加"), "addButton", this);
    QPushButton* edit = ui::addButton(buttons, QStringLiteral("编辑"), "editButton", this);
    QPushButton* remove = ui::addButton(buttons, QStringLiteral("删除"), "deleteButton", this);
    QPushButton* positions = ui::addButton(buttons, QStringLiteral("员工职务"), "positionsButton", this);
    QPushButton* print = ui::addButton(buttons, QStringLiteral("打印"), "printButton", this);
    QPushButton* exportButton = ui::addButton(buttons, QStringLiteral("导出Excel"), "exportButton", this);
    buttons->addStretch();
    QPushButton* exit = ui::addButton(buttons, QStringLiteral("退出"), "exitButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &StaffDialog::query);
    connect(m_search, &QLineEdit::returnPressed, this, &StaffDialog::query);
    connect(add, &QPushButton::clicked, this, &StaffDialog::addEmployee);
    connect(edit, &QPushButton::clicked, this, &StaffDialog::editEmployee);
    connect(m_view, &QTableView::doubleClicked, this, &StaffDialog::editEmployee);
    connect(remove, &QPushButton::clicked, this, &StaffDialog::deleteEmployee);
    connect(positions, &QPushButton::clicked, this, &StaffDialog::positions);
    // Printing refuses an empty list. The subtitle names the selected position even when a search
    // text made Staff ignore it.
    connect(print, &QPushButton::clicked, this, [this] {
        if (m_model->count() == 0) {
            ui::info(this, QStringLiteral("数据为空打印失败！"));
            return;
        }
        GridReport r{.title = QStringLiteral("员工信息"), .subtitle = QStringLiteral("员工职务：") + m_position->currentText()};
        takeViewRows(r, *m_view, {0, 5});
        PrintGridReport(this, r);
    });
    // Unlike printing, export has no empty-list check.
    connect(exportButton, &QPushButton::clicked, this, [this] {
        GridReport r{.title = QStringLiteral("员工信息")};
        takeViewRows(r, *m_view, {0, 5});
        ExportGridReport(this, r);
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    // Positions are filled before currentIndexChanged is connected, so filling fires no query; the
    // constructor queries once itself.
    fillPositions();
    connect(m_position, &QComboBox::currentIndexChanged, this, &StaffDialog::query);
    query();
}

void StaffDialog::fillPositions() {
    // The blocker keeps clear() and addItem from firing query() midway. If the previous position
    // no longer exists after a rename or delete, setCurrentText finds no match and 全部员工, the first
    // item, stays selected.
    QSignalBlocker block(m_position);
    const QString was = m_position->currentText();
    m_position->clear();
    m_position->addItem(kAllEmployees);
    ui::storeGuard(this, [&] { m_position->addItems(m_staff.positions()); });
    m_position->setCurrentText(was.isEmpty() ? kAllEmployees : was);
}

void StaffDialog::query() {
    QList<QStringList> rows;
    // If the store call does not complete, rows stays empty, so the list and count drop to zero
    // instead of showing older rows.
    ui::storeGuard(this, [&] {
        for (const rec::Employee& e : m_staff.employees(m_position->currentText(), m_search->text()))
            rows << QStringList{e.employeeNo, e.employeeName, e.initials, e.employeeGender, e.position, e.phone, e.remark};
    });
    m_model->setRows(rows);
    m_count->setText(QString::number(rows.size()));
}

void StaffDialog::addEmployee() {
    // nullptr puts EmployeeDialog in add mode; the list reloads only when the employee was saved.
    EmployeeDialog d(m_staff, nullptr, this);
    if (d.exec() == QDialog::Accepted) query();
}

void StaffDialog::editEmployee() {
    const QStringList cells = m_model->rowCells(selectedRow(m_view));
    // cells.value(0) is empty both for an empty cell list and for a blank number, and either case
    // ends in the 请选择员工 prompt.
    if (cells.value(0).isEmpty()) {
        ui::info(this, QStringLiteral("请选择员工！"));
        return;
    }
    bool busy = false;
    // This check only avoids opening the editor for someone on duty; Staff::editEmployee still
    // refuses at save if the employee went on duty in the meantime.
    ui::storeGuard(this, [&] { busy = m_staff.employeeOnDuty(cells[0]); });
    if (busy) {
        ui::info(this, QStringLiteral("正在当班服务员，禁止编辑！"));
        return;
    }
    // The editor is seeded from the visible cells in kEmployeeHeaders order, not reread from the
    // store.
    const rec::Employee e{cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], 0};
    EmployeeDialog d(m_staff, &e, this);
    if (d.exec() == QDialog::Accepted) query();
}

void StaffDialog::deleteEmployee() {
    const QStringList cells = m_model->rowCells(selectedRow(m_view));
    if (cells.value(0).isEmpty()) {
        ui::info(this, QStringLiteral("请选择要删除的员工！"));
        return;
    }
    bool busy = false;
    // The order is selection, on-duty check, confirmation, then the guarded delete. A store
    // failure or a shown refusal skips the reload.
    ui::storeGuard(this, [&] { busy = m_staff.employeeOnDuty(cells[0]); });
    if (busy) {
        ui::info(this, QStringLiteral("正在当班服务员，禁止删除！"));
        return;
    }
    if (!ui::ask(this, QStringLiteral("删除后无法恢复，确定删除此员工吗？"))) return;
    Refusal r;
    if (!ui::storeGuard(this, [&] { r = m_staff.deleteEmployee(cells[0]); }).done() || ui::refusalShown(this, r)) return;
    query();
}

void StaffDialog::positions() {
    auto builtIn = [](const QString& n) { return builtInPositions().contains(n); };
    // The rename pre-check refuses built-in names with the same message renamePosition uses. The
    // delete pre-check is deletePositionRefusal, which also catches a position still held by an
    // employee.
    NameListSpec spec{
        QStringLiteral("职务管理"), QStringLiteral("职务名称"),
        QStringLiteral("添加职务"), QStringLiteral("修改职务"), QStringLiteral("删除职务"),
        QStringLiteral("职务添加"), QStringLiteral("职务修改"), QStringLiteral("职务名称："),
        QStringLiteral("确定删除职务名称： %1？\r\n(注：删除后不可恢复)"),
        QStringLiteral("无职务名称修改！  "), QStringLiteral("无职务名称删除！  "),
        [this] { return m_staff.positions(); },
        [this](const QString& n) { return m_staff.addPosition(n); },
        [this](const QString& o, const QString& n) { return m_staff.renamePosition(o, n); },
        [this](const QString& n) { return m_staff.deletePosition(n); },
        [builtIn](const QString& n) { return builtIn(n) ? Refusal::because(QStringLiteral("系统职务名称，禁止修改！  ")) : Refusal(); },
        [this](const QString& n) { return m_staff.deletePositionRefusal(n); },
    };
    NameListDialog d(spec, this);
    d.exec();
    // Positions and the list reload only when the name list dialog reports a change.
    if (!d.changed()) return;
    fillPositions();
    query();
}

// ---- 添加员工 / 编辑员工 ---------------------------------------------------------------------

EmployeeDialog::EmployeeDialog(Staff& staff, const rec::Employee* employee, QWidget* parent)
    : QDialog(parent), m_staff(staff), m_editing(employee != nullptr) {
    // The mode follows whether an employee was passed in.
    setWindowTitle(m_editing ? QStringLiteral("编辑员工") : QStringLiteral("添加员工"));
    setObjectName(QStringLiteral("employeeDialog"));
    // No box cuts what is typed or pasted: the logic refuses what is too long.
    m_number = new QLineEdit(this);
    m_name = new QLineEdit(this);
    m_initials = new QLineEdit(this);
    // 简拼 is never typed: the box is read-only and is filled from the name.
    m_initials->setReadOnly(true);
    m_gender = new QComboBox(this);
    m_gender->addItems({QStringLiteral("女"), QStringLiteral("男")});
    m_position = new QComboBox(this);
    // The position list holds the built-in and stored positions, without 全部员工.
    ui::storeGuard(this, [&] { m_position->addItems(m_staff.positions()); });
    m_phone = new QLineEdit(this);
    m_remark = new QPlainTextEdit(this);
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(70);

    auto* frame = new QGroupBox(QStringLiteral("员工信息"), this);
    auto* form = new QGridLayout(frame);
    const QString labels[] = {QStringLiteral("员工编号："), QStringLiteral("员工姓名："), QStringLiteral("员工性别："), QStringLiteral("简拼："),
                              QStringLiteral("员工职务："), QStringLiteral("联系电话："), QStringLiteral("备注：")};
    QWidget* fields[] = {m_number, m_name, m_gender, m_initials, m_position, m_phone, m_remark};
    // Labels and fields pair by index; row 6, the remark, aligns its caption to the top of the
    // taller box.
    for (int i = 0; i < 7; ++i) {
        form->addWidget(new QLabel(labels[i], frame), i, 0, i == 6 ? Qt::AlignTop : Qt::Alignment());
        form->addWidget(fields[i], i, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* save = ui::addButton(buttons, QStringLiteral("保存"), "saveButton", this);
    QPushButton* cancel = ui::addButton(buttons, QStringLiteral("取消"), "cancelButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    if (employee) {
        m_number->setText(employee->employeeNo);
        // In edit mode the number is locked, since Staff::editEmployee finds the employee by it.
        m_number->setEnabled(false);
        m_name->setText(employee->employeeName);
        m_initials->setText(employee->initials);
        m_gender->setCurrentText(employee->employeeGender);
        m_position->setCurrentText(employee->position);
        m_phone->setText(employee->phone);
        m_remark->setPlainText(employee->remark);
    }
    // Connected after the fields are filled, so an edited employee keeps its stored 简拼 until the
    // name changes; each change then recomputes it from the trimmed name.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& t) { m_initials->setText(PinyinInitials(t.trimmed())); });
    connect(save, &QPushButton::clicked, this, &EmployeeDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void EmployeeDialog::save() {
    // Raw texts go to Staff, which does the trimming and the length checks.
    const EmployeeInput in{m_number->text(), m_name->text(), m_initials->text(), m_gender->currentText(), m_position->currentText(),
                           m_phone->text(), m_remark->toPlainText()};
    Refusal r;
    // A store failure or a refusal keeps the dialog open; only success accepts.
    if (!ui::storeGuard(this, [&] { r = m_editing ? m_staff.editEmployee(in) : m_staff.addEmployee(in); }).done()) return;
    if (ui::refusalShown(this, r)) {
        // Focus moves by matching the refusal text: a message naming 姓名 goes to the name box, one
        // naming 编号 to the number box, and others leave focus where it is.
        if (r.message().contains(QStringLiteral("姓名"))) m_name->setFocus();
        else if (r.message().contains(QStringLiteral("编号"))) m_number->setFocus();
        return;
    }
    accept();
}

// ---- 员工提成查询 ---------------------------------------------------------------------------

CommissionQueryDialog::CommissionQueryDialog(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_staff(db), m_worker(new BackgroundQuery(this)) {
    setWindowTitle(QStringLiteral("员工提成查询"));
    setObjectName(QStringLiteral("commissionQueryDialog"));
    resize(900, 580);
    m_employee = new QComboBox(this);
    m_employee->setMinimumWidth(140);
    // The first entry has empty text and empty data, which becomes an empty employeeNo that
    // commissionRange treats as every employee.
    m_employee->addItem(QString(), QString());
    ui::storeGuard(this, [&] {
        // Each entry shows the name and carries the number as item data, which query() reads back
        // through currentData().
        for (const rec::Employee& e : m_staff.employees(kAllEmployees, {})) m_employee->addItem(e.employeeName, e.employeeNo);
    });
    // Both dates start at todayText() when it parses as yyyy-MM-dd, otherwise at the system date,
    // so the first query covers a single day.
    const QDate today = QDate::fromString(todayText(), QStringLiteral("yyyy-MM-dd"));
    m_from = new ui::DateEdit(today.isValid() ? today : QDate::currentDate(), this);
    m_to = new ui::DateEdit(m_from->date(), this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("员工编号/姓名："), this));
    top->addWidget(m_employee);
    top->addWidget(new QLabel(QStringLiteral("注：编号/姓名为空查询全部员工"), this));
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("提成日期： 从"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(m_to);
    top->addStretch();

    m_title = new QLabel(QStringLiteral("提成汇总"), this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setProperty("role", "bigTitle");
    m_summary = new RowsModel({QStringLiteral("员工编号"), QStringLiteral("员工姓名"), QStringLiteral("合计金额")}, this);
    // Summary column 2 and detail columns 5 and 6 (quantity and commission) are right-aligned.
    m_summary->setRightAligned({2});
    m_detail = commissionDetailModel(this);
    m_detail->setRightAligned({5, 6});
    m_summaryView = new QTableView(this);
    m_detailView = new QTableView(this);
    for (auto [view, model] : {std::pair<QTableView*, QAbstractItemModel*>{m_summaryView, m_summary}, {m_detailView, m_detail}}) {
        setUpListView(view);
        view->setModel(model);
    }
    m_summaryView->setColumnWidth(0, 160);
    m_summaryView->setColumnWidth(1, 200);
    // Detail columns 0 to 4 get 110 pixels each, except column 3, the 提成时间 date and time, which
    // gets 160.
    for (int c : {0, 1, 2, 3, 4}) m_detailView->setColumnWidth(c, c == 3 ? 160 : 110);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(m_summaryView, QStringLiteral("显示汇总"));
    m_tabs->addTab(m_detailView, QStringLiteral("显示明细"));
    m_total = boldLabel(QStringLiteral("0.00"), this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("提成合计："), this));
    bottom->addWidget(m_total);
    bottom->addStretch();
    bottom->addWidget(new QueryBusyWidget(m_worker, this));
    QPushButton* find = ui::addButton(bottom, QStringLiteral("查询"), "queryButton", this);
    QPushButton* exportButton = ui::addButton(bottom, QStringLiteral("导出Excel"), "exportButton", this);
    QPushButton* print = ui::addButton(bottom, QStringLiteral("打印"), "printButton", this);
    QPushButton* exit = ui::addButton(bottom, QStringLiteral("退出"), "exitButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_title);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);

    // The title above the tabs follows the tab shown, and print and export reuse it.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { m_title->setText(titleText()); });
    connect(find, &QPushButton::clicked, this, &CommissionQueryDialog::query);
    connect(exportButton, &QPushButton::clicked, this, &CommissionQueryDialog::exportSheet);
    connect(print, &QPushButton::clicked, this, &CommissionQueryDialog::print);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
}

QString CommissionQueryDialog::titleText() const {
    return m_tabs->currentIndex() == 0 ? QStringLiteral("提成汇总") : QStringLiteral("提成明细");
}

QTableView* CommissionQueryDialog::currentView() const { return m_tabs->currentIndex() == 0 ? m_summaryView : m_detailView; }

void CommissionQueryDialog::query() {
    // q is captured by value into both closures. totals is shared through a shared_ptr because the
    // worker fills it and the completion callback reads it.
    const CommissionQuery q{m_from->date().toString(QStringLiteral("yyyy-MM-dd")), m_to->date().toString(QStringLiteral("yyyy-MM-dd")),
                            m_employee->currentData().toString()};
    // The totals sum the whole range in the store, off the GUI thread; the detail's first
    // window follows the date index and is read once they are in, so both change together and
    // a cancelled query leaves what was shown.
    auto totals = std::make_shared<QList<CommissionTotal>>();
    // The worker sums through a Staff built on the Database it is handed, not through m_staff.
    m_worker->start(m_db, [q, totals](Database& db, const std::atomic<bool>&) { *totals = Staff(db).commissionSummary(q); },
                    [this, q, totals](const QString& error) {
                        QList<QStringList> summary;
                        Money total;
                        // ok needs both a clean worker run and a completed detail query. Otherwise
                        // the detail is cleared and the summary and total empty together. When ok,
                        // the total adds up each employee's sum, so 14.50 and 3.00 show 17.50.
                        const bool ok = error.isEmpty() && ui::storeGuard(this, [&] { m_detail->query(m_db, commissionRange(q)); }).done();
                        if (!error.isEmpty()) ui::critical(this, error, QStringLiteral("错误"));
                        if (ok) {
                            for (const CommissionTotal& t : *totals) {
                                summary << QStringList{t.employeeNo, t.employeeName, t.total.toString()};
                                total += t.total;
                            }
                        } else {
                            m_detail->clear();
                        }
                        m_summary->setRows(summary);
                        m_total->setText(total.toString());
                    });
}

// Reports whether the worker is still running a query.
bool CommissionQueryDialog::busy() const { return m_worker->running(); }

void CommissionQueryDialog::waitForQuery() { m_worker->wait(); }

void CommissionQueryDialog::print() {
    // The empty check counts the rows of the tab shown, and the grand-total spec names that tab's
    // money column: 合计金额 on the summary, 提成金额 on the detail.
    const bool isSummary = m_tabs->currentIndex() == 0;
    if ((isSummary ? m_summary->count() : m_detail->rowCount()) == 0) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    GridReport r{.title = titleText(),
                 .subtitle = QStringLiteral("提成日期：从 ") + m_from->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
                             m_to->date().toString(QStringLiteral("yyyy-MM-dd")),
                 .grandTotalSpec = isSummary ? QStringLiteral("合计金额^0.00") : QStringLiteral("提成金额^0.00")};
    takeViewRows(r, *currentView(), {0, 2});
    PrintGridReport(this, r);
}

void CommissionQueryDialog::exportSheet() {
    // Export has no empty check; the sheet is named after the current tab's title.
    GridReport r{.title = titleText(), .sheetName = titleText()};
    takeViewRows(r, *currentView(), {0, 2});
    ExportGridReport(this, r);
}

} // namespace kw
