/*
 * Builds the 供货商管理 list and the add/modify form on top of Suppliers. Each database call is wrapped
 * in ui::storeGuard, and a call that does not complete returns early with the grid untouched. The
 * grid holds each supplier as eight strings in kHeaders order, and cellsOf and supplierOf convert
 * between that row and rec::Supplier. After a form is accepted, the list patches its model in
 * place rather than querying again, using the record the form hands back through saved() as
 * trimmed and stored. Export and print build a GridReport from the visible view.
 */
#include "inventory/suppliers_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/rows_model.h"
#include "ui/screen_support.h"
#include "data/stores.h"
#include "inventory/inventory_screens.h"
#include "inventory/suppliers.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "ui/grid.h"

namespace kw {

namespace {
// ghs columns 0–7 in order, as grid headers.
const QStringList kHeaders{QStringLiteral("公司简拼"), QStringLiteral("供货商编号"), QStringLiteral("公司名称"),
                           QStringLiteral("联系人"), QStringLiteral("固定电话"), QStringLiteral("手机号码"),
                           QStringLiteral("联系地址"), QStringLiteral("备注")};

QStringList cellsOf(const rec::Supplier& s) {
    return {s.companyCode, s.supplierNo, s.companyName, s.contact, s.landline, s.mobile, s.address, s.remark};
}

// value() yields an empty string for a missing index, so a short row gives empty fields instead of
// an out-of-range access.
rec::Supplier supplierOf(const QStringList& c) {
    return {c.value(0), c.value(1), c.value(2), c.value(3), c.value(4), c.value(5), c.value(6), c.value(7)};
}
} // namespace

// ---- form -----------------------------------------------------------------------------------

SupplierFormDialog::SupplierFormDialog(const rec::Supplier* editing, QWidget* parent)
    : QDialog(parent), m_editing(editing != nullptr) {
    setWindowTitle(m_editing ? QStringLiteral("供货商修改") : QStringLiteral("供货商添加"));
    setObjectName(QStringLiteral("supplierFormDialog"));
    // Box index follows cellsOf: 0 code, 1 number, 2 name, 3 contact, 4 landline, 5 mobile, 6
    // address. The fill loop and typed() both rely on this order, so a new box must keep it.
    for (const char* name : {"codeBox", "numberBox", "nameBox", "contactBox", "landlineBox", "mobileBox", "addressBox"}) {
        m_boxes << new QLineEdit(this);   // never cut: the logic refuses what is too long
        m_boxes.last()->setObjectName(QString::fromLatin1(name));
    }
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("remarkBox"));
    m_remark->setFixedHeight(72);
    QLineEdit* code = m_boxes.at(0);
    // Typing here would be pointless: the name's textChanged handler and Suppliers::add/modify
    // both overwrite it from the name.
    code->setReadOnly(true);
    code->setProperty("role", "warn");

    auto* form = new QFormLayout;
    // The form shows code after name, so row order here does not follow the box indexes.
    form->addRow(QStringLiteral("供货商编号："), m_boxes.at(1));
    form->addRow(QStringLiteral("公司名称："), m_boxes.at(2));
    form->addRow(QStringLiteral("公司简拼："), code);
    form->addRow(QStringLiteral("联系人："), m_boxes.at(3));
    form->addRow(QStringLiteral("固定电话："), m_boxes.at(4));
    form->addRow(QStringLiteral("手机号码："), m_boxes.at(5));
    form->addRow(QStringLiteral("联系地址："), m_boxes.at(6));
    form->addRow(QStringLiteral("备注："), m_remark);

    auto* saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("exitButton"));
    // Without this a focused button becomes the default, and Enter in a box would fire it.
    saveButton->setAutoDefault(false);
    exit->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, &SupplierFormDialog::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // Connected before the edit fill, so setting the name at index 2 recomputes the code and
    // overwrites the code cell just set from the record.
    connect(m_boxes.at(2), &QLineEdit::textChanged, this,
            [code](const QString& name) { code->setText(Suppliers::codeOf(name)); });
    if (editing) {
        const QStringList cells = cellsOf(*editing);
        // Cells 0–6 go to the line edits, and cell 7, the remark, goes to the plain text box
        // below.
        for (int i = 0; i < 7; ++i) m_boxes.at(i)->setText(cells.at(i));
        m_remark->setPlainText(editing->remark);
        // modify finds the row by number, so an edited number would update a different row or
        // none.
        m_boxes.at(1)->setEnabled(false);   // the number names the row
        m_saved = *editing;
    }
}

rec::Supplier SupplierFormDialog::typed() const {
    rec::Supplier s;
    s.companyCode = m_boxes.at(0)->text();
    s.supplierNo = m_boxes.at(1)->text();
    s.companyName = m_boxes.at(2)->text();
    s.contact = m_boxes.at(3)->text();
    s.landline = m_boxes.at(4)->text();
    s.mobile = m_boxes.at(5)->text();
    s.address = m_boxes.at(6)->text();
    s.remark = m_remark->toPlainText();
    return s;
}

void SupplierFormDialog::save() {
    rec::Supplier s = typed();
    Refusal r;
    // Suppliers holds only a reference, so a fresh one per call over mainStore() costs nothing. If
    // the guard reports failure, the form stays open with its text.
    if (!ui::storeGuard(this, [&] { r = m_editing ? Suppliers(mainStore()).modify(s) : Suppliers(mainStore()).add(s); }).done()) return;
    if (ui::refusalShown(this, r)) {
        // Focus is chosen by exact comparison with the message texts in Suppliers::add/modify.
        // Rewording them there silently stops the focus move.
        if (r.message() == QStringLiteral("供货商编号不能为空！")) m_boxes.at(1)->setFocus();
        if (r.message() == QStringLiteral("公司名称不能为空！")) m_boxes.at(2)->setFocus();
        return;
    }
    // add/modify trimmed s and rebuilt its code through the reference, so m_saved holds the stored
    // values, not the typed ones.
    m_saved = s;
    accept();
}

// ---- list -----------------------------------------------------------------------------------

SuppliersDialog::SuppliersDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("供货商管理"));
    setObjectName(QStringLiteral("suppliersDialog"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchBox"));
    m_search->setMaxLength(50);
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    find->setObjectName(QStringLiteral("queryButton"));
    find->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("编号/名称/简拼："), this));
    top->addWidget(m_search, 1);
    top->addWidget(find);

    m_model = new RowsModel(kHeaders, this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("supplierView"));
    m_view->setModel(m_model);
    setUpListView(m_view);
    m_view->setMinimumSize(820, 380);
    // Seven widths for eight columns: the remark column is sized by the stretch set next.
    ui::setColumnWidths(m_view, {70, 80, 150, 70, 100, 100, 130});
    m_view->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, const char* name, void (SuppliersDialog::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("添加"), "addButton", &SuppliersDialog::addSupplier);
    button(QStringLiteral("编辑"), "editButton", &SuppliersDialog::editSupplier);
    button(QStringLiteral("删除"), "deleteButton", &SuppliersDialog::deleteSupplier);
    button(QStringLiteral("供货信息"), "supplyInfoButton", &SuppliersDialog::supplyInfo);
    button(QStringLiteral("导出Excel"), "exportButton", &SuppliersDialog::exportSheet);
    button(QStringLiteral("打印"), "printButton", &SuppliersDialog::print);
    buttons->addStretch();
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("exitButton"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("供货商信息"), this));
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &SuppliersDialog::query);
    connect(m_search, &QLineEdit::returnPressed, this, &SuppliersDialog::query);
    connect(m_view, &QTableView::doubleClicked, this, &SuppliersDialog::editSupplier);
    // Runs with the empty search box, so the dialog opens listing every supplier.
    query();
}

void SuppliersDialog::query() {
    QList<rec::Supplier> found;
    // On a failed call the model keeps its previous rows.
    if (!ui::storeGuard(this, [&] { found = Suppliers(mainStore()).find(m_search->text()); }).done()) return;
    QList<QStringList> rows;
    rows.reserve(found.size());
    for (const rec::Supplier& s : found) rows << cellsOf(s);
    m_model->setRows(std::move(rows));
    // Preselecting row 0 lets 编辑 and 删除 act on the first supplier without a click.
    if (m_model->count() > 0) m_view->selectRow(0);
}

int SuppliersDialog::currentRow() const {
    const int row = selectedRow(m_view);
    // Rejects indexes outside the model and rows whose number cell (column 1) is empty, since edit
    // and delete both need the number.
    return row >= 0 && row < m_model->count() && !m_model->cell(row, 1).isEmpty() ? row : -1;
}

void SuppliersDialog::addSupplier() {
    SupplierFormDialog form(nullptr, this);
    if (form.exec() != QDialog::Accepted) return;
    // The new supplier is appended at the bottom without a requery, even if it does not match the
    // current search text, until the next 查询.
    QList<QStringList> rows = m_model->rows();
    rows << cellsOf(form.saved());
    m_model->setRows(std::move(rows));
    m_view->selectRow(m_model->count() - 1);
}

void SuppliersDialog::editSupplier() {
    const int row = currentRow();
    if (row < 0) {
        ui::info(this, QStringLiteral("无供货商！"));
        return;
    }
    // The form is filled from grid cells, not re-read, so changes made elsewhere since the last
    // query are not shown. Saving then writes every field over them.
    const rec::Supplier s = supplierOf(m_model->rowCells(row));
    SupplierFormDialog form(&s, this);
    if (form.exec() != QDialog::Accepted) return;
    QList<QStringList> rows = m_model->rows();
    rows[row] = cellsOf(form.saved());
    m_model->setRows(std::move(rows));
    m_view->selectRow(row);
}

void SuppliersDialog::deleteSupplier() {
    const int row = currentRow();
    if (row < 0) {
        ui::info(this, QStringLiteral("请选择要删除的供货商！"));
        return;
    }
    if (!ui::ask(this, QStringLiteral("删除后无法恢复，确定删除此供货商吗？"))) return;
    const QString number = m_model->cell(row, 1);
    if (!ui::storeGuard(this, [&] { Suppliers(mainStore()).remove(number); }).done()) return;
    QList<QStringList> rows = m_model->rows();
    rows.removeAt(row);
    m_model->setRows(std::move(rows));
    // The selection clamps to the new end: deleting row 4 of 5 selects row 3, while deleting row 1
    // selects the row that moved up into 1.
    if (m_model->count() > 0) m_view->selectRow(std::min(row, m_model->count() - 1));
}

void SuppliersDialog::supplyInfo() { supplyInfoScreen(this); }

void SuppliersDialog::exportSheet() {
    GridReport r{.title = QStringLiteral("供货商信息"), .sheetName = QStringLiteral("供货商信息")};
    takeViewRows(r, *m_view, {1, 4, 5});
    // The code column stays on screen only.
    if (!r.columns.isEmpty()) r.columns.removeFirst();
    if (!r.textColumns.isEmpty()) r.textColumns.removeFirst();
    for (QStringList& cells : r.rows)
        if (!cells.isEmpty()) cells.removeFirst();
    // With no suppliers the export still runs, with headers only, whereas print refuses below.
    if (m_model->count() == 0) r.rows.clear();
    ExportGridReport(this, r);
}

void SuppliersDialog::print() {
    // Unlike export, print keeps the code column and refuses an empty list with a message.
    if (m_model->count() == 0) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    GridReport r{.title = QStringLiteral("供货商信息")};
    takeViewRows(r, *m_view, {1, 4, 5});
    PrintGridReport(this, r);
}

void suppliersScreen(QWidget* parent) {
    SuppliersDialog d(parent);
    d.exec();
}

} // namespace kw
