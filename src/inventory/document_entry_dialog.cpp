/*
 * Builds the entry screen for one stock document kind: a header grid whose fields depend on the
 * kind (supplier and paid only when the kind has a supplier, a second warehouse only for
 * transfers), a lines grid backed by DocumentLinesModel, a hidden panel for editing one line, and
 * a button row. Lines arrive from the kind's picker through addLines, modifyLine fills the panel,
 * confirmPanel writes it back and deleteLine removes a row. m_payableAmount keeps the exact total
 * while the read-only box shows it trimmed, and each line change also moves or resets the paid
 * amount. The number is drawn from the store for the chosen date and redrawn whenever the date
 * changes; save checks, asks, writes through Documents and closes with the saved number.
 */
#include "inventory/document_entry_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

#include "ui/screen_support.h"
#include "data/formats.h"
#include "data/settings.h"
#include "data/stores.h"
#include "inventory/document_lines_model.h"
#include "inventory/document_picker.h"
#include "inventory/document_queries.h"
#include "inventory/document_picker_dialog.h"
#include "inventory/document_screens.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "ui/button_row.h"
#include "ui/date_edit.h"
#include "ui/numeric_edit.h"

namespace kw {

namespace {
// A box the operator cannot type into, tagged with the "warn" role property so that style rules
// can select it; used for the number, the operator and the payable amount.
QLineEdit* redBox(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setProperty("role", "warn");
    return e;
}

// With autoDefault off, pressing Enter elsewhere in the dialog does not press this button.
QPushButton* plainButton(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

// Where the kind's management screen is, as the save question names it.
QString managerPlace(DocKind kind) {
    switch (kind) {
    case DocKind::Purchase: return QStringLiteral("采购管理");
    case DocKind::Return: return QStringLiteral("退货管理");
    case DocKind::Transfer: return QStringLiteral("调拨管理");
    case DocKind::Issue: return QStringLiteral("消耗出库管理");
    }
    // Reached only for a value outside the four kinds; the question then names no place.
    return {};
}

// The id held as item data of the chosen entry, or an empty string while nothing is chosen (index
// -1), which is how fillChoices leaves supplier and employee.
QString comboId(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }
} // namespace

// Caption of the first warehouse box, worded by kind: where goods go in for a purchase, where they
// leave from for the other three.
QString DocumentEntryDialog::warehouseCaption() const {
    switch (m_kind) {
    case DocKind::Purchase: return QStringLiteral("所入仓库：");
    case DocKind::Return: return QStringLiteral("所出仓库：");
    case DocKind::Transfer: return QStringLiteral("调出仓库：");
    case DocKind::Issue: return QStringLiteral("出货仓库：");
    }
    return {};
}

DocumentEntryDialog::DocumentEntryDialog(DocKind kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
    const DocKindInfo& k = docKind(kind);
    setWindowTitle(k.entryTitle);
    setObjectName(QStringLiteral("documentEntryDialog"));

    m_number = redBox(this);
    m_originalNo = new QLineEdit(this);
    m_originalNo->setMaxLength(50);
    m_date = new ui::DateEdit(QDate::currentDate(), this);
    m_warehouse = new QComboBox(this);
    m_employee = new QComboBox(this);
    m_operator = redBox(this);
    m_operator->setText(session().operatorName);
    m_payable = redBox(this);
    m_remark = new QLineEdit(this);
    m_remark->setMaxLength(100);
    m_count = new QLabel(QStringLiteral("0"), this);

    // The header in its order, three captions to a row.
    QList<std::pair<QString, QWidget*>> fields{{k.numberColumn + QStringLiteral("："), m_number},
                                               {QStringLiteral("原始单号："), m_originalNo}};
    if (k.hasSupplier()) {
        m_supplier = new QComboBox(this);
        fields.append({QStringLiteral("供货单位："), m_supplier});
    }
    fields.append({k.dateColumn + QStringLiteral("："), m_date});
    fields.append({warehouseCaption(), m_warehouse});
    if (kind == DocKind::Transfer) {
        m_toWarehouse = new QComboBox(this);
        fields.append({QStringLiteral("调入仓库："), m_toWarehouse});
    }
    fields.append({QStringLiteral("经手员工："), m_employee});
    fields.append({QStringLiteral("操作员："), m_operator});
    fields.append({k.amountColumn + QStringLiteral("："), m_payable});
    if (k.hasSupplier()) {
        m_paid = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QStringLiteral("0"), this);
        fields.append({k.paidColumn + QStringLiteral("："), m_paid});
    }
    fields.append({k.remarkColumn + QStringLiteral("："), m_remark});
    fields.append({QStringLiteral("项目个数："), m_count});
    auto* head = new QGridLayout;
    // Three fields to a row, each taking a label column and a widget column: field 4, for example,
    // lands in row 1 with its label in column 2 and its widget in column 3.
    for (int i = 0; i < fields.size(); ++i) {
        head->addWidget(new QLabel(fields[i].first, this), i / 3, (i % 3) * 2, Qt::AlignRight);
        head->addWidget(fields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    // Only the widget columns 1, 3 and 5 stretch, so the captions keep their natural width.
    for (int c = 1; c < 6; c += 2) head->setColumnStretch(c, 1);

    m_lines = new DocumentLinesModel(documentLineHeaders(kind), this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("linesView"));
    m_view->setModel(m_lines);
    setUpListView(m_view);
    // Column 0 holds the category; transfers and issues also hide column 3, the pinyin initials.
    m_view->setColumnHidden(0, true);
    if (kind == DocKind::Transfer || kind == DocKind::Issue) m_view->setColumnHidden(3, true);
    m_view->horizontalHeader()->setDefaultSectionSize(100);

    m_panel = new QGroupBox(this);
    m_panelNumber = new QLabel(m_panel);
    m_panelNumber->setMinimumWidth(90);
    m_panelName = new QLabel(m_panel);
    m_price = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QString(), m_panel);
    m_quantity = new ui::NumericEdit(ui::NumericEdit::Range::Quantity, QString(), m_panel);
    auto* ok = new QPushButton(QStringLiteral("确定"), m_panel);
    ok->setObjectName(QStringLiteral("confirmPanelButton"));
    auto* cancel = plainButton(QStringLiteral("取消"), m_panel);
    auto* panelRow = new QHBoxLayout(m_panel);
    panelRow->addWidget(new QLabel(QStringLiteral("商品编号："), m_panel));
    panelRow->addWidget(m_panelNumber);
    panelRow->addWidget(new QLabel(QStringLiteral("商品名称："), m_panel));
    panelRow->addWidget(m_panelName, 1);
    panelRow->addWidget(new QLabel(QStringLiteral("商品单价："), m_panel));
    panelRow->addWidget(m_price);
    panelRow->addWidget(new QLabel(k.quantityColumn + QStringLiteral("："), m_panel));
    panelRow->addWidget(m_quantity);
    panelRow->addWidget(ok);
    panelRow->addWidget(cancel);
    m_panel->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [&](const QString& caption, const char* name, auto slot) {
        connect(ui::addButton(buttons, caption, name, this), &QPushButton::clicked, this, slot);
    };
    addButton(QStringLiteral("添加商品"), "addProductsButton", &DocumentEntryDialog::addProducts);
    addButton(QStringLiteral("修改商品"), "modifyLineButton", &DocumentEntryDialog::modifyLine);
    addButton(QStringLiteral("删除商品"), "deleteLineButton", &DocumentEntryDialog::deleteLine);
    addButton(QStringLiteral("导出Excel"), "exportButton", &DocumentEntryDialog::exportSheet);
    addButton(QStringLiteral("打印单据"), "printButton", &DocumentEntryDialog::print);
    addButton(QStringLiteral("保存"), "saveButton", &DocumentEntryDialog::save);
    addButton(QStringLiteral("取消"), "cancelButton", &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_panel);
    layout->addLayout(buttons);
    resize(900, 560);

    // Choices are filled before the warehouse guards below are connected, so the initial selection
    // of the session's warehouse does not pass through guardWarehouse; fillChoices records the
    // starting warehouses itself.
    fillChoices();
    renumber();
    // Both amounts start at zero.
    setAmounts({}, {});

    connect(m_date, &QDateEdit::dateChanged, this, &DocumentEntryDialog::renumber);
    connect(ok, &QPushButton::clicked, this, &DocumentEntryDialog::confirmPanel);
    connect(cancel, &QPushButton::clicked, this, &DocumentEntryDialog::hidePanel);
    connect(m_view, &QTableView::clicked, this, &DocumentEntryDialog::hidePanel);
    connect(m_view, &QTableView::doubleClicked, this, &DocumentEntryDialog::modifyLine);
    // Enter in the price moves to the quantity, and Enter there moves to 确定; that button keeps
    // autoDefault, unlike plainButton, so a further Enter presses it.
    connect(m_price, &QLineEdit::returnPressed, m_quantity, qOverload<>(&QWidget::setFocus));
    connect(m_quantity, &QLineEdit::returnPressed, ok, qOverload<>(&QWidget::setFocus));
    // Transfers and issues take their lines from one warehouse's stock: once lines exist,
    // the warehouses they came from and go to stay as they are.
    if (kind == DocKind::Transfer || kind == DocKind::Issue) {
        connect(m_warehouse, &QComboBox::currentIndexChanged, this, [this] { guardWarehouse(m_warehouse, &m_fromChosen); });
        if (m_toWarehouse)
            connect(m_toWarehouse, &QComboBox::currentIndexChanged, this, [this] { guardWarehouse(m_toWarehouse, &m_toChosen); });
    }
}

// The warehouses come from the store and the first one starts on the session's warehouse; the
// receiving warehouse, supplier and employee start with nothing chosen, so the operator must pick
// them before the checks in addProducts and save let the document through.
void DocumentEntryDialog::fillChoices() {
    ui::storeGuard(this, [&] {
        DocumentPicker picker(mainStore());
        const QStringList warehouses = picker.warehouses();
        m_warehouse->addItems(warehouses);
        m_warehouse->setCurrentText(session().warehouseName);
        if (m_toWarehouse) {
            m_toWarehouse->addItems(warehouses);
            m_toWarehouse->setCurrentIndex(-1);
        }
        if (m_supplier) {
            for (const PickChoice& c : picker.suppliers()) m_supplier->addItem(c.text, c.id);
            m_supplier->setCurrentIndex(-1);
        }
        for (const PickChoice& c : picker.employees()) m_employee->addItem(c.text, c.id);
        m_employee->setCurrentIndex(-1);
    });
    // Recorded after filling: these are the values guardWarehouse falls back to once lines exist.
    m_fromChosen = m_warehouse->currentText();
    m_toChosen = m_toWarehouse ? m_toWarehouse->currentText() : QString();
}

// With no lines any choice is accepted and remembered; once lines exist the box is put back to the
// remembered text with its signals blocked, so the reset does not call this again. If the
// remembered text is empty (no receiving warehouse chosen yet), findText gives -1 and the box goes
// back to blank.
void DocumentEntryDialog::guardWarehouse(QComboBox* combo, QString* remembered) {
    if (m_lines->lineCount() == 0) {
        *remembered = combo->currentText();
        return;
    }
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(combo->findText(*remembered));
}

// The next number depends on the date, so it is asked for again on every date change.
void DocumentEntryDialog::renumber() {
    ui::storeGuard(this, [&] { m_number->setText(Documents(mainStore(), m_kind).nextNumber(m_date->date())); });
}

void DocumentEntryDialog::setAmounts(const Money& payable, const Money& paid) {
    m_payableAmount = payable;
    m_payable->setText(payable.toStringTrim());
    // The paid box exists only for kinds with a supplier; elsewhere only the payable figure is
    // kept.
    if (m_paid) m_paid->setText(paid.toStringTrim());
}

void DocumentEntryDialog::showCount() { m_count->setText(QString::number(m_lines->lineCount())); }

// Empty when the receiving warehouse is acceptable or the kind has none; otherwise the message to
// show.
QString DocumentEntryDialog::toWarehouseRefusal() const {
    if (!m_toWarehouse) return {};
    if (m_toWarehouse->currentText().isEmpty()) return QStringLiteral("调入仓库不能为空！");
    if (m_toWarehouse->currentText() == m_warehouse->currentText()) return QStringLiteral("调入仓库不能与调出仓库相同！");
    return {};
}

// A transfer must name a different receiving warehouse before any lines are picked. Issues use
// their own picker; the other kinds share ProductPickerDialog, given the kind and the first
// warehouse. A cancelled picker adds nothing.
void DocumentEntryDialog::addProducts() {
    hidePanel();
    if (const QString r = toWarehouseRefusal(); !r.isEmpty()) {
        ui::info(this, r);
        m_toWarehouse->setFocus();
        return;
    }
    if (m_kind == DocKind::Issue) {
        IssuePickerDialog d(m_warehouse->currentText(), this);
        if (d.exec() == QDialog::Accepted) addLines(d.chosenLines());
        return;
    }
    ProductPickerDialog d(m_kind, m_warehouse->currentText(), this);
    if (d.exec() == QDialog::Accepted) addLines(d.chosenLines());
}

// The new lines' total is added to both figures, so a gap the operator typed is kept: payable 100
// and paid 80, plus lines worth 30, give payable 130 and paid 110.
void DocumentEntryDialog::addLines(const QList<DocumentLine>& lines) {
    if (lines.isEmpty()) return;
    Money added;
    for (const DocumentLine& l : lines) added += l.amount();
    const Money payable = m_payableAmount + added;
    const Money paid = (m_paid ? m_paid->money() : Money()) + added;
    m_lines->append(lines);
    showCount();
    setAmounts(payable, paid);
}

// The blank row of an empty list has no line, so nothing opens. The row is remembered in
// m_panelRow for confirmPanel, and the focus goes to the quantity.
void DocumentEntryDialog::modifyLine() {
    const int row = selectedRow(m_view);
    if (!m_lines->hasLine(row)) return;
    const DocumentLine& l = m_lines->line(row);
    m_panelRow = row;
    m_panelNumber->setText(l.productNo);
    m_panelName->setText(l.productName);
    m_price->setText(exactAmountText(l.unitPrice));   // every decimal: confirming keeps the price
    m_quantity->setText(formatQuantity(l.quantity));
    m_panel->show();
    m_quantity->setFocus();
}

// Both figures are reset to the recomputed total, dropping any paid amount typed before: payable
// 130 and paid 110 become equal again after the edit. If the panel no longer points at a line,
// only the panel is hidden.
void DocumentEntryDialog::confirmPanel() {
    if (m_lines->hasLine(m_panelRow)) {
        DocumentLine l = m_lines->line(m_panelRow);
        l.unitPrice = m_price->money();
        l.quantity = m_quantity->number();
        m_lines->replace(m_panelRow, l);
        setAmounts(m_lines->total(), m_lines->total());
    }
    hidePanel();
}

void DocumentEntryDialog::hidePanel() {
    m_panel->hide();
    m_panelRow = -1;
}

// The removed line's amount is subtracted from the exact payable rather than recomputing the whole
// list.
void DocumentEntryDialog::deleteLine() {
    hidePanel();
    const int row = selectedRow(m_view);
    if (!m_lines->hasLine(row)) return;
    // What was paid follows what is owed again, whatever the operator typed before.
    const Money payable = m_payableAmount - m_lines->line(row).amount();
    m_lines->remove(row);
    showCount();
    setAmounts(payable, payable);
}

void DocumentEntryDialog::exportSheet() {
    GridReport r{.title = docKind(m_kind).printTitle, .sheetName = m_number->text()};
    QList<ModelColumn> columns;
    // Columns 1 through 7 (number to amount), each 1200 wide; the number and the pinyin initials
    // go out as text.
    for (int c = 1; c <= 7; ++c) columns << ModelColumn{c, 1200, CellAlignment::General, c == 1 || c == 3};
    takeModelRows(r, *m_lines, columns);
    // An empty list still shows one blank row in the model, so its rows are dropped and the sheet
    // carries the headers only.
    if (m_lines->lineCount() == 0) r.rows.clear();
    ExportGridReport(this, r);
}

// The subtitle names the number plus what matters for the kind: supplier and date, the two
// warehouses, or warehouse, date and employee. Rows come from the view, with columns 1 and 3 taken
// as text.
void DocumentEntryDialog::print() {
    if (m_lines->lineCount() == 0) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    const DocKindInfo& k = docKind(m_kind);
    const QString date = m_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    QString subtitle = k.numberColumn + QStringLiteral("：") + m_number->text();
    switch (m_kind) {
    case DocKind::Purchase:
    case DocKind::Return:
        subtitle += QStringLiteral("   供货商：") + m_supplier->currentText() + QStringLiteral("   ") + k.dateColumn + QStringLiteral("：") + date;
        break;
    case DocKind::Transfer:
        subtitle += QStringLiteral("   调出仓库：") + m_warehouse->currentText() + QStringLiteral("   调入仓库：") + m_toWarehouse->currentText();
        break;
    case DocKind::Issue:
        subtitle += QStringLiteral("   出货出库：") + m_warehouse->currentText() + QStringLiteral("   出库日期：") + date +
                    QStringLiteral("   经手员工：") + m_employee->currentText();
        break;
    }
    GridReport r{.title = k.printTitle, .subtitle = subtitle, .grandTotalSpec = QStringLiteral("合计金额^0.00")};
    takeViewRows(r, *m_view, {1, 3});
    PrintGridReport(this, r);
}

// Free text is trimmed; supplier, paid and receiving warehouse are filled only where the kind has
// those boxes, and are otherwise left as DocumentHeader sets them.
DocumentHeader DocumentEntryDialog::header() const {
    DocumentHeader h;
    if (m_supplier) {
        h.supplier = m_supplier->currentText();
        h.supplierNo = comboId(m_supplier);
    }
    h.originalNo = m_originalNo->text().trimmed();
    h.date = m_date->date();
    if (m_paid) h.paid = m_paid->money();
    h.warehouse = m_warehouse->currentText();
    if (m_toWarehouse) h.toWarehouse = m_toWarehouse->currentText();
    h.handledBy = m_employee->currentText();
    h.employeeNo = comboId(m_employee);
    h.operatorName = m_operator->text();
    h.remark = m_remark->text().trimmed();
    return h;
}

// Documents::check runs before the question; on a refusal the focus goes to the first of an empty
// supplier, an empty employee or an unacceptable receiving warehouse. Only when the store write
// reports done is the number kept, shown and the dialog accepted.
void DocumentEntryDialog::save() {
    hidePanel();
    const DocumentHeader h = header();
    const QList<DocumentLine>& lines = m_lines->lines();
    if (const Refusal r = Documents::check(m_kind, h, lines); r.refused()) {
        ui::info(this, r.message());
        if (m_supplier && h.supplier.trimmed().isEmpty()) m_supplier->setFocus();
        else if (h.handledBy.trimmed().isEmpty()) m_employee->setFocus();
        else if (m_toWarehouse && !toWarehouseRefusal().isEmpty()) m_toWarehouse->setFocus();
        return;
    }
    const QString noun = docKind(m_kind).noun;
    if (!ui::ask(this, QStringLiteral("单据保存后不可修改，确定保存") + noun + QStringLiteral("单据吗？\r\n(注：可以在") + managerPlace(m_kind) +
                           QStringLiteral("中删除错误的单据)")))
        return;
    // Starts as a Refusal because its real value is assigned inside the guarded lambda.
    Result<QString> saved = Refusal();
    if (!ui::storeGuard(this, [&] { return saved = Documents(mainStore(), m_kind).save(h, lines); }).done()) return;
    m_saved = *saved;
    m_number->setText(m_saved);
    accept();
}

// Returns the saved number, or an empty string when the dialog was cancelled; the manager screen
// requeries only on a non-empty result.
QString documentEntryScreen(QWidget* parent, DocKind kind) {
    DocumentEntryDialog d(kind, parent);
    d.exec();
    return d.savedNumber();
}

} // namespace kw
