/*
 * Builds the advanced-query form for the manager's document kind, reads the filter back from it,
 * and hands that filter to the manager. The constructor asks the manager for its kind, loads the
 * pick lists from the main store, and creates only the widgets that kind uses. Widgets the kind
 * does not use stay null. filter() turns them into empty fields. query() sends the filter to the
 * manager's applyFilter and closes the dialog only when documents were shown.
 */
#include "inventory/document_query_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/screen_support.h"
#include "data/clock.h"
#include "data/stores.h"
#include "inventory/document_manager_dialog.h"
#include "inventory/stock_query.h"
#include "ui/date_edit.h"

namespace kw {

namespace {

// Every widget here gets an object name, so each field can be found by name.
QDateEdit* dateBox(const QDate& d, QWidget* parent, const char* name) {
    auto* e = new ui::DateEdit(d, parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A pick list the operator may also type into; left empty it reads "all" again.
QComboBox* pickList(QWidget* parent, const QStringList& choices, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // Typed text is used as the filter as it stands and is never added to the list of choices.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(choices);
    c->lineEdit()->setMaxLength(50);
    // The first choice is captured as the "all" entry when the list is built. If the list is
    // empty, it is an empty text.
    QObject::connect(c->lineEdit(), &QLineEdit::editingFinished, c, [c, all = choices.value(0)] {
        if (c->currentText().trimmed().isEmpty()) c->setEditText(all);
    });
    return c;
}

// A plain combo is not editable, so only the listed choices can be picked.
QComboBox* combo(QWidget* parent, const QStringList& choices, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(choices);
    return c;
}

} // namespace

DocumentQueryDialog::DocumentQueryDialog(DocumentManagerDialog* manager) : QDialog(manager), m_manager(manager) {
    setWindowTitle(QStringLiteral("高级查询"));
    setObjectName(QStringLiteral("documentQueryDialog"));
    const DocKind kind = manager->kind();
    // Both dates start at today, so an untouched range covers only today's documents.
    const QDate today = now().date();
    m_from = dateBox(today, this, "from");
    m_to = dateBox(today, this, "to");
    QStringList suppliers, warehouses, employees, operators;
    ui::storeGuard(this, [&] {
        Database& db = mainStore();
        // Suppliers are loaded only for kinds with a supplier. For the others the list stays empty
        // and is never used.
        if (docKind(kind).hasSupplier()) suppliers = supplierChoices(db);
        warehouses = warehouseFilterChoices(db);
        employees = employeeChoices(db);
        operators = operatorChoices(db);
    });
    // Each list still empty after loading gets a single "all" entry, so every combo has a first
    // choice to read.
    if (warehouses.isEmpty()) warehouses << QString::fromUtf16(kAllWarehouses);
    if (employees.isEmpty()) employees << QString::fromUtf16(kAllEmployeesChoice);
    if (operators.isEmpty()) operators << QString::fromUtf16(kAllEmployeesChoice);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("从"), this));
    dates->addWidget(m_from, 1);
    dates->addWidget(new QLabel(QStringLiteral("至"), this));
    dates->addWidget(m_to, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("日期范围："), dates);
    m_employee = pickList(this, employees, "employee");
    // The employee list can be typed into, but the operator can only be picked.
    m_operator = combo(this, operators, "operator");
    // This switch decides which members exist; the rest stay nullptr. For example, a transfer
    // leaves m_supplier and m_number null.
    switch (kind) {
    case DocKind::Purchase:
    case DocKind::Return:
        m_supplier = pickList(this, suppliers.isEmpty() ? QStringList{QString::fromUtf16(kAllSuppliersChoice)} : suppliers, "supplier");
        m_warehouse = combo(this, warehouses, "warehouse");
        form->addRow(QStringLiteral("供货单位："), m_supplier);
        form->addRow(QStringLiteral("所入仓库："), m_warehouse);   // returns too: one screen serves both
        form->addRow(QStringLiteral("经手员工："), m_employee);
        break;
    case DocKind::Transfer:
        m_warehouse = combo(this, warehouses, "warehouse");
        m_toWarehouse = combo(this, warehouses, "toWarehouse");
        form->addRow(QStringLiteral("调出仓库："), m_warehouse);
        form->addRow(QStringLiteral("调入仓库："), m_toWarehouse);
        form->addRow(QStringLiteral("经手员工："), m_employee);
        break;
    case DocKind::Issue:
        m_number = new QLineEdit(QString::fromUtf16(kAllDocumentsChoice), this);
        m_number->setObjectName(QStringLiteral("number"));
        m_number->setMaxLength(50);
        // Restores the "all" text when the field is left blank, as pickList does for its combos.
        connect(m_number, &QLineEdit::editingFinished, this, [this] {
            if (m_number->text().trimmed().isEmpty()) m_number->setText(QString::fromUtf16(kAllDocumentsChoice));
        });
        m_warehouse = combo(this, warehouses, "warehouse");
        form->addRow(QStringLiteral("出库单号："), m_number);
        form->addRow(QStringLiteral("经手员工："), m_employee);
        form->addRow(QStringLiteral("出货仓库："), m_warehouse);
        break;
    }
    form->addRow(QStringLiteral("操作员："), m_operator);

    auto* find = new QPushButton(QStringLiteral("查询"), this);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    find->setDefault(true);
    // With auto-default off, focusing "退出" does not take the default role, so Enter still runs the
    // query.
    exit->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, &DocumentQueryDialog::query);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(find);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

DocumentFilter DocumentQueryDialog::filter() const {
    DocumentFilter f{.from = m_from->date(), .to = m_to->date()};
    // A combo the kind never created gives an empty text, so filter() reads it as an empty field.
    auto value = [](const QComboBox* c) { return c ? filterValue(c->currentText().trimmed()) : QString(); };
    f.supplier = value(m_supplier);
    f.warehouse = value(m_warehouse);
    f.toWarehouse = value(m_toWarehouse);
    f.employee = value(m_employee);
    f.operatorName = value(m_operator);
    // The number field exists only for issues; for other kinds f.number stays empty.
    if (m_number) f.number = filterValue(m_number->text().trimmed());
    return f;
}

void DocumentQueryDialog::query() {
    // NoMatch shows a notice and keeps the dialog open with its values, so the operator can widen
    // the filter. Failed leaves it open without a further notice.
    switch (m_manager->applyFilter(filter())) {
    case DocumentManagerDialog::FilterOutcome::Shown: accept(); break;
    case DocumentManagerDialog::FilterOutcome::NoMatch: ui::info(this, QStringLiteral("没有符合条件的单据！")); break;
    case DocumentManagerDialog::FilterOutcome::Failed: break;   // the store's message was shown
    }
}

} // namespace kw
