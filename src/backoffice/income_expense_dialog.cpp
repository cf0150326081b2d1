/*
 * Builds the income/expense list dialog, its entry form and the item-name window on top of the
 * functions in income_expense.h. The list filters by type, item and optional dates, then prints.
 * Its add buttons open the entry form, and the entry form can open the item-name window. Each
 * action that writes sets a local carriedOn flag inside the ui::storeGuard lambda, so views change
 * only when the call was neither refused nor failed. A newly added item name comes back to the
 * form through ItemNameDialog::lastAdded. After the form closes, the list reloads its own item
 * filter and re-queries.
 */
#include "backoffice/income_expense_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include "ui/button_row.h"
#include "ui/cell_table_view.h"
#include "backoffice/income_expense.h"
#include "backoffice/money_screens.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "ui/date_edit.h"
#include "ui/message.h"
#include "ui/numeric_edit.h"
#include "ui/store_guard.h"

namespace kw {

// ---- item names ----------------------------------------------------------------------------

ItemNameDialog::ItemNameDialog(const QString& type, QWidget* parent) : QDialog(parent), m_type(type) {
    setWindowTitle(QStringLiteral("添加项目名称"));
    setObjectName(QStringLiteral("itemNameDialog"));
    setModal(true);
    resize(360, 380);
    m_name = money_ui::textBox(this);
    m_view = new CellTableView({QStringLiteral("项目名称")}, {3000}, this);
    auto* top = new QHBoxLayout;
    // The label follows the type, while names are stored and listed under m_type.
    top->addWidget(new QLabel(type == kIncome ? QStringLiteral("收入名称：") : QStringLiteral("支出名称："), this));
    top->addWidget(m_name, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* add = ui::addButton(buttons, QStringLiteral("添加"), "addButton", this);
    QPushButton* del = ui::addButton(buttons, QStringLiteral("删除"), "deleteButton", this);
    QPushButton* exit = ui::addButton(buttons, QStringLiteral("退出"), "exitButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &ItemNameDialog::add);
    connect(del, &QPushButton::clicked, this, &ItemNameDialog::remove);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    // Fills the list once when the window opens. After that, add and remove edit the view locally
    // instead of reloading.
    reload();
}

// If the store fails, the guard leaves rows empty, so the view is emptied rather than left stale.
void ItemNameDialog::reload() {
    QList<QStringList> rows;
    ui::storeGuard(this, [&] {
        for (const QString& n : ItemNames(mainStore(), m_type)) rows << QStringList{n};
    });
    m_view->setRows(rows);
}

// On success, the trimmed name is appended and selected in the view without a reload. It is also
// kept as m_lastAdded so the entry form can preselect it.
void ItemNameDialog::add() {
    bool carriedOn = false;   // no refusal, no store failure
    ui::storeGuard(this, [&] {
        if (const Refusal r = AddItemName(mainStore(), m_name->text(), m_type); r.refused()) {
            ui::info(this, r.message());
            m_name->setFocus();
            return;
        }
        carriedOn = true;
    });
    // On a refusal or failure, the typed text stays in the box so it can be corrected.
    if (!carriedOn) return;
    // The name is trimmed to match what AddItemName stored.
    m_lastAdded = m_name->text().trimmed();
    m_view->cells()->appendRow({m_lastAdded});
    m_view->selectRow(m_view->cells()->dataRows() - 1);
    m_name->clear();
}

void ItemNameDialog::remove() {
    // The row index is captured before the confirmation question, so the same row is removed
    // afterwards.
    const int at = m_view->selectedRow();
    const QString name = m_view->selectedCells().value(0);
    // No selection and an empty cell both give an empty name, and get the same message
    // DeleteItemName uses for a blank name.
    if (name.isEmpty()) {
        ui::info(this, QStringLiteral("无项目名称！"));
        return;
    }
    if (!ui::ask(this, QStringLiteral("确定删除此项目名称？"))) return;
    bool carriedOn = false;   // no refusal, no store failure
    ui::storeGuard(this, [&] {
        if (const Refusal r = DeleteItemName(mainStore(), name); r.refused()) {
            ui::info(this, r.message());
            return;
        }
        carriedOn = true;
    });
    if (!carriedOn) return;
    // Clearing lastAdded stops the entry form from trying to select a name that no longer exists.
    if (m_lastAdded == name) m_lastAdded.clear();
    m_view->cells()->removeRow(at);
}

// ---- entry form ----------------------------------------------------------------------------

IncomeExpenseEntryDialog::IncomeExpenseEntryDialog(const QString& type, QWidget* parent) : QDialog(parent), m_type(type) {
    const bool income = type == kIncome;
    setWindowTitle(income ? QStringLiteral("添加收入") : QStringLiteral("添加支出"));
    setObjectName(QStringLiteral("incomeExpenseEntryDialog"));
    setModal(true);
    m_item = new QComboBox(this);
    m_item->setMinimumWidth(180);
    auto* names = new QToolButton(this);
    names->setText(QStringLiteral("…"));
    names->setToolTip(QStringLiteral("添加项目名称"));
    // Amount-range input that starts at "0.00". confirm reads it as Money, not as text.
    m_amount = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QStringLiteral("0.00"), this);
    m_inCharge = new QComboBox(this);
    // Display only: confirm takes the stored operator from session(), not from this box.
    auto* op = new QLineEdit(session().operatorName, this);
    op->setReadOnly(true);
    m_note = new QPlainTextEdit(this);
    // Tab moves focus out of the note instead of inserting a tab character.
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(70);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(10);
    g->addWidget(new QLabel(QStringLiteral("项目名称："), this), 0, 0);
    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(m_item, 1);
    itemRow->addWidget(names);
    g->addLayout(itemRow, 0, 1);
    g->addWidget(new QLabel(income ? QStringLiteral("收入金额：") : QStringLiteral("支出金额："), this), 1, 0);
    g->addWidget(m_amount, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("负责人："), this), 2, 0);
    g->addWidget(m_inCharge, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("操作员："), this), 3, 0);
    g->addWidget(op, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("项目说明："), this), 4, 0, Qt::AlignTop);
    g->addWidget(m_note, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_confirm = ui::addButton(buttons, QStringLiteral("确定"), "confirmButton", this);
    m_exit = ui::addButton(buttons, QStringLiteral("退出"), "exitButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->addLayout(g);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    ui::storeGuard(this, [&] {
        // The empty first entry, with empty data, leaves nobody chosen. Confirming without a
        // choice is then refused with "负责人不能为空！".
        m_inCharge->addItem(QString(), QString());
        // The employee name is shown, and the employee number is kept as item data for confirm to
        // send as inChargeNo.
        for (const auto& [number, name] : EmployeeChoices(mainStore())) m_inCharge->addItem(name, number);
    });
    // Selecting the empty text finds no item, because AddItemName refuses blank names. The box
    // therefore starts unselected, and confirm is refused until an item is chosen.
    reloadItems({});
    connect(names, &QToolButton::clicked, this, [this] {
        ItemNameDialog d(m_type, this);
        d.exec();
        // After the window closes, the last added name is preferred, otherwise the previous
        // choice. If that name was deleted, findText gives -1 and nothing is selected.
        reloadItems(d.lastAdded().isEmpty() ? m_item->currentText() : d.lastAdded());
    });
    // When editing ends, the text is rewritten in Money's own format, so the box shows what
    // confirm will use.
    connect(m_amount, &QLineEdit::editingFinished, this, [this] { m_amount->setText(m_amount->money().toString()); });
    connect(m_confirm, &QPushButton::clicked, this, &IncomeExpenseEntryDialog::confirm);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    m_item->setFocus();
}

void IncomeExpenseEntryDialog::reloadItems(const QString& select) {
    m_item->clear();
    ui::storeGuard(this, [&] {
        m_item->addItems(ItemNames(mainStore(), m_type));
    });
    m_item->setCurrentIndex(m_item->findText(select));
}

void IncomeExpenseEntryDialog::confirm() {
    IncomeExpenseEntry e;
    e.type = m_type;
    e.item = m_item->currentText();
    e.amount = m_amount->money();
    e.inCharge = m_inCharge->currentText();
    e.inChargeNo = m_inCharge->currentData().toString();
    e.note = m_note->toPlainText();
    bool carriedOn = false;   // no refusal, no store failure
    ui::storeGuard(this, [&] {
        const Result<QStringList> r = AddIncomeExpense(mainStore(), session().operatorName, e);
        if (r.refused()) {
            // A missing amount is recognised by its exact message. It is shown with ui::plain and
            // puts focus on the amount.
            if (r.message() == AmountMissingText(m_type)) {
                ui::plain(this, r.message());
                m_amount->setFocus();
            } else {
                // The person-in-charge refusal moves focus to that box. Every other refusal moves
                // focus to the item box.
                ui::info(this, r.message());
                (r.message() == QStringLiteral("负责人不能为空！") ? static_cast<QWidget*>(m_inCharge) : m_item)->setFocus();
            }
            return;
        }
        carriedOn = true;
    });
    if (!carriedOn) return;
    // added() lets the list dialog decide whether to re-query and select the new row.
    m_added = true;
    accept();
}

// ---- list ----------------------------------------------------------------------------------

IncomeExpenseDialog::IncomeExpenseDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("收入支出管理"));
    setObjectName(QStringLiteral("incomeExpenseDialog"));
    setModal(true);
    resize(1100, 600);

    m_income = new QRadioButton(kIncome, this);
    m_expense = new QRadioButton(kExpense, this);
    auto* group = new QButtonGroup(this);
    group->addButton(m_income);
    group->addButton(m_expense);
    // This is checked before toggled is connected, so no handler runs here. The constructor calls
    // chooseType itself at the end.
    m_income->setChecked(true);
    m_item = new QComboBox(this);
    m_item->setMinimumWidth(150);
    // The date range keeps a long-running list short; unticked it lists every record.
    m_useDates = new QCheckBox(QStringLiteral("记录日期：从"), this);
    // The default range is the last 30 days up to today. Both date edits stay disabled until the
    // box is ticked.
    m_from = new ui::DateEdit(QDate::currentDate().addDays(-30), this);
    m_to = new ui::DateEdit(QDate::currentDate(), this);
    for (QDateEdit* d : {m_from, m_to}) {
        d->setMinimumWidth(120);
        d->setEnabled(false);
    }
    m_title = new QLabel(this);
    m_title->setProperty("role", "accentTitle");
    m_total = new QLabel(this);
    m_view = new CellTableView(IncomeExpenseHeaders(), {900, 1300, 1100, 2200, 1000, 1000, 900, 2000, 1000}, this);
    // Only the amount column is marked numeric.
    m_view->cells()->setNumericColumns({IeAmount});

    auto* top = new QHBoxLayout;
    top->addWidget(m_income);
    top->addWidget(m_expense);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("项目名称："), this));
    top->addWidget(m_item);
    top->addSpacing(16);
    top->addWidget(m_useDates);
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(m_to);
    QPushButton* find = ui::addButton(top, QStringLiteral("查询"), "queryButton", this);
    top->addStretch();
    auto* head = new QHBoxLayout;
    head->addWidget(m_title);
    head->addStretch();
    head->addWidget(m_total);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* addIncome = ui::addButton(buttons, QStringLiteral("添加收入"), "addIncomeButton", this);
    QPushButton* addExpense = ui::addButton(buttons, QStringLiteral("添加支出"), "addExpenseButton", this);
    QPushButton* del = ui::addButton(buttons, QStringLiteral("删除"), "deleteButton", this);
    QPushButton* print = ui::addButton(buttons, QStringLiteral("打印"), "printButton", this);
    QPushButton* exit = ui::addButton(buttons, QStringLiteral("退出"), "exitButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(head);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    // Only the income button is connected. Its toggled signal fires on both checking and
    // unchecking, so each switch of type calls chooseType once.
    connect(m_income, &QRadioButton::toggled, this, &IncomeExpenseDialog::chooseType);
    connect(m_useDates, &QCheckBox::toggled, m_from, &QWidget::setEnabled);
    connect(m_useDates, &QCheckBox::toggled, m_to, &QWidget::setEnabled);
    connect(find, &QPushButton::clicked, this, &IncomeExpenseDialog::query);
    connect(addIncome, &QPushButton::clicked, this, [this] { addEntry(kIncome); });
    connect(addExpense, &QPushButton::clicked, this, [this] { addEntry(kExpense); });
    connect(del, &QPushButton::clicked, this, &IncomeExpenseDialog::deleteEntry);
    connect(print, &QPushButton::clicked, this, &IncomeExpenseDialog::print);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    chooseType();
}

QString IncomeExpenseDialog::type() const { return m_income->isChecked() ? kIncome : kExpense; }

// Rebuilds the item filter for the current type and re-queries, so the list never keeps names or
// rows of the other type.
void IncomeExpenseDialog::chooseType() {
    m_title->setText(type() + QStringLiteral("信息"));
    m_item->clear();
    // Index 0 is this empty entry. It is selected after the rebuild and gives an empty q.item,
    // which lists every item.
    m_item->addItem(QString());   // every item
    ui::storeGuard(this, [&] {
        m_item->addItems(ItemNames(mainStore(), type()));
    });
    query();
}

// Dates are applied only while the box is ticked. Otherwise both ends stay unset and every date
// matches.
void IncomeExpenseDialog::query() {
    IncomeExpenseQuery q;
    q.type = type();
    q.item = m_item->currentText();
    if (m_useDates->isChecked()) { q.from = m_from->date(); q.to = m_to->date(); }
    IncomeExpenseList l;
    // On a store failure, l keeps its defaults: no rows and a default Money total.
    ui::storeGuard(this, [&] {
        l = IncomeExpenseRows(mainStore(), q);
    });
    m_view->setRows(l.rows);
    m_total->setText(QStringLiteral("合计金额：") + l.total.toString());
}

// The form is opened for the requested type, whichever type the list is currently showing.
void IncomeExpenseDialog::addEntry(const QString& entryType) {
    IncomeExpenseEntryDialog d(entryType, this);
    d.exec();
    // Item names may have changed in the form; the list and its total are read again.
    const QString item = m_item->currentText();
    // Only the filter of the type being shown is rebuilt, because names of the other type never
    // appear in it.
    if (entryType == type()) {
        m_item->clear();
        m_item->addItem(QString());
        try { m_item->addItems(ItemNames(mainStore(), type())); } catch (const DbError&) {}
        // If the previous item no longer exists, std::max(0, -1) falls back to the empty
        // every-item entry. A store error is swallowed and leaves only that entry.
        m_item->setCurrentIndex(std::max(0, m_item->findText(item)));
    }
    // The list is re-queried only for an added record of the shown type. The last row is selected,
    // because ORDER BY ID puts the newest matching record there.
    if (d.added() && entryType == type()) {
        query();
        m_view->selectRow(m_view->cells()->dataRows() - 1);
    }
}

void IncomeExpenseDialog::deleteEntry() {
    // The row index and cells are read before the confirmation question is asked.
    const int at = m_view->selectedRow();
    const QStringList row = m_view->selectedCells();
    // An empty number cell covers both no selection and an empty table.
    if (row.value(IeNo).isEmpty()) {
        ui::info(this, QStringLiteral("表中无数据删除！"));
        return;
    }
    // The question names the row's own type. For example, an income row gives "确定删除此收入项目吗？".
    if (!ui::ask(this, QStringLiteral("确定删除此") + row.value(IeType) + QStringLiteral("项目吗？\r\n(注：删除后不可恢复)"))) return;
    bool carriedOn = false;   // no refusal, no store failure
    ui::storeGuard(this, [&] {
        if (const Refusal r = DeleteIncomeExpense(mainStore(), row.value(IeNo)); r.refused()) {
            ui::info(this, r.message());
            return;
        }
        carriedOn = true;
    });
    if (!carriedOn) return;
    m_view->cells()->removeRow(at);
    // Re-querying recomputes the total and picks up any deletions made at other workstations.
    query();
}

void IncomeExpenseDialog::print() {
    // An empty number in the first row means the table has no data rows.
    if (m_view->cells()->cell(0, IeNo).isEmpty()) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    GridReport r{.title = m_title->text(), .grandTotalSpec = QStringLiteral("项目金额^0.00")};
    takeViewRows(r, *m_view, {IeNo});
    PrintGridReport(this, r);
}

// Runs the list modally and returns only when it is closed.
void incomeExpenseScreen(QWidget* parent) {
    IncomeExpenseDialog d(parent);
    d.exec();
}

} // namespace kw
