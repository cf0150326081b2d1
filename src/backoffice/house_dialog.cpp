/*
 * Builds the back-office Qt dialogs for dining tables, areas and billing modes; every read or
 * change of the store goes through one House and is wrapped in ui::storeGuard. TablesDialog lists
 * tables filtered by area, state and number, and opens TableFormDialog, BatchTablesDialog and
 * AreasDialog as modal children. When a child is accepted, or AreasDialog reports a change, it
 * sets m_changed and reloads its own list. Deletions first ask House for a refusal, then confirm
 * with the user, then delete. BillingModeDialog keeps its four segments A–D chained so each
 * segment starts where the previous one ends, and leaves validation of the saved texts to House.
 */
#include "backoffice/house_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include "ui/button_row.h"
#include "ui/rows_model.h"
#include "ui/screen_support.h"
#include "data/states.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "data/limits.h"
#include "ui/numeric_edit.h"

namespace kw {

namespace {
// Digits only: a number above the range, typed or pasted, is refused with "<label>过大！" and
// the text stays as it was (never cut); the logic refuses it again on saving.
QLineEdit* digitsEdit(QWidget* parent, qint64 max, const QString& label) {
    // The NumericEdit is returned as a plain QLineEdit*, so the forms read its text() like any
    // other box and pass it to House unparsed.
    auto* e = new ui::NumericEdit(parent);
    e->setWholeRange(max, label);
    return e;
}

// Enter in a box moves on to the next one, and from the last to the save button.
void chainEnter(const QList<QLineEdit*>& boxes, QPushButton* save) {
    // Each box's returnPressed moves focus to its successor, and the last box's successor is the
    // save button. For {m_number, m_seats}, Enter in the number box focuses seats, and Enter in
    // seats focuses save without clicking it. Combo boxes left out of the list are simply skipped.
    for (int i = 0; i < boxes.size(); ++i) {
        QLineEdit* box = boxes[i];
        QWidget* next = i + 1 < boxes.size() ? static_cast<QWidget*>(boxes[i + 1]) : save;
        QObject::connect(box, &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
    }
}

// Only cancel is wired here, to reject. The save button comes back through the out parameter so
// each caller can connect it to its own save slot.
QHBoxLayout* saveCancel(QDialog* d, QPushButton** save) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    *save = ui::addButton(row, QStringLiteral("保存"), "saveButton", d);
    QPushButton* cancel = ui::addButton(row, QStringLiteral("取消"), "cancelButton", d);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return row;
}

// Both lists are filled inside storeGuard, and both indexes are then set to -1 so a new form shows
// no preselected area or mode. A modify form then picks its values by text.
void fillChoices(QWidget* parent, House& house, QComboBox* area, QComboBox* mode) {
    ui::storeGuard(parent, [&] {
        area->addItems(house.areaNames());
        mode->addItems(house.billingModeChoices());
    });
    area->setCurrentIndex(-1);
    mode->setCurrentIndex(-1);
}
} // namespace

// ---- 房台管理 -------------------------------------------------------------------------------

TablesDialog::TablesDialog(Database& main, Database& lock, QWidget* parent) : QDialog(parent), m_house(main, lock) {
    setWindowTitle(QStringLiteral("房台管理"));
    setObjectName(QStringLiteral("tablesDialog"));
    resize(820, 560);

    m_area = new QComboBox(this);
    m_area->setMinimumWidth(120);
    m_number = new QLineEdit(this);
    m_number->setMaxLength(20);
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setProperty("role", "accent");
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("餐台过滤："), this));
    filters->addWidget(m_area);
    auto* group = new QButtonGroup(this);
    // The button ids 0–4 follow this array. Id 0 is kAllStates, whose text refill passes on and
    // the filter reads as every state.
    const QString states[] = {kAllStates, toText(TableState::Free), toText(TableState::Occupied), toText(TableState::Reserved),
                              toText(TableState::Disabled)};
    for (int i = 0; i < 5; ++i) {
        m_states[size_t(i)] = new QRadioButton(states[i], this);
        group->addButton(m_states[size_t(i)], i);
        filters->addWidget(m_states[size_t(i)]);
    }
    // Checking the first button up front ensures refill always finds a checked state text.
    m_states[0]->setChecked(true);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("餐台编号："), this));
    filters->addWidget(m_number);
    filters->addStretch();
    filters->addWidget(new QLabel(QStringLiteral("统计餐台个数："), this));
    filters->addWidget(m_count);

    m_model = new RowsModel({QStringLiteral("餐台编号"), QStringLiteral("餐台区域"), QStringLiteral("餐台状态"), QStringLiteral("计费方式"),
                             QStringLiteral("座位数")},
                            this);
    // Column 4 holds the seat count.
    m_model->setRightAligned({4});
    m_view = new QTableView(this);
    setUpListView(m_view);
    m_view->setModel(m_model);
    // The view emits customContextMenuRequested instead of showing a default menu; the handler
    // below pops up the table menu.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int c = 0; c < 4; ++c) m_view->setColumnWidth(c, 140);

    auto* buttons = new QHBoxLayout;
    QPushButton* add = ui::addButton(buttons, QStringLiteral("添加"), "addButton", this);
    QPushButton* batch = ui::addButton(buttons, QStringLiteral("批量添加"), "batchButton", this);
    QPushButton* modify = ui::addButton(buttons, QStringLiteral("修改"), "modifyButton", this);
    QPushButton* remove = ui::addButton(buttons, QStringLiteral("删除"), "deleteButton", this);
    QPushButton* areas = ui::addButton(buttons, QStringLiteral("区域管理"), "areasButton", this);
    QPushButton* print = ui::addButton(buttons, QStringLiteral("打印"), "printButton", this);
    QPushButton* exportButton = ui::addButton(buttons, QStringLiteral("导出Excel"), "exportButton", this);
    buttons->addStretch();
    QPushButton* exit = ui::addButton(buttons, QStringLiteral("退出"), "exitButton", this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    auto* menu = new QMenu(QStringLiteral("房台管理"), this);
    connect(menu->addAction(QStringLiteral("单台添加")), &QAction::triggered, this, &TablesDialog::addTable);
    connect(menu->addAction(QStringLiteral("批量添加")), &QAction::triggered, this, &TablesDialog::addTables);
    // The menu's modify entry passes false, so it skips the check against the list's 使用 state that
    // the button and double-click apply.
    connect(menu->addAction(QStringLiteral("修改餐台")), &QAction::triggered, this, [this] { modifyTable(false); });
    connect(menu->addAction(QStringLiteral("删除餐台")), &QAction::triggered, this, &TablesDialog::deleteTable);
    // A right click on a row selects it first, so the menu's modify and delete act on that row. A
    // click on empty space keeps the previous selection.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& pos) {
        const QModelIndex i = m_view->indexAt(pos);
        if (i.isValid()) m_view->selectRow(i.row());
        menu->popup(m_view->viewport()->mapToGlobal(pos));
    });
    connect(add, &QPushButton::clicked, this, &TablesDialog::addTable);
    connect(batch, &QPushButton::clicked, this, &TablesDialog::addTables);
    connect(modify, &QPushButton::clicked, this, [this] { modifyTable(true); });
    connect(m_view, &QTableView::doubleClicked, this, [this] { modifyTable(true); });
    connect(remove, &QPushButton::clicked, this, &TablesDialog::deleteTable);
    connect(areas, &QPushButton::clicked, this, &TablesDialog::manageAreas);
    connect(print, &QPushButton::clicked, this, &TablesDialog::print);
    connect(exportButton, &QPushButton::clicked, this, &TablesDialog::exportSheet);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    // The areas are filled before the combo's signal is connected, and refill is then called once
    // explicitly to show the first list.
    fillAreas();
    connect(m_area, &QComboBox::currentIndexChanged, this, &TablesDialog::refill);
    connect(group, &QButtonGroup::idClicked, this, &TablesDialog::refill);
    connect(m_number, &QLineEdit::textChanged, this, &TablesDialog::refill);
    refill();
}

void TablesDialog::fillAreas() {
    // The blocker stops clear and addItem from firing currentIndexChanged, which would otherwise
    // run refill several times against a half-filled combo. Callers refill themselves afterwards.
    QSignalBlocker block(m_area);
    m_area->clear();
    // kAllTables sits at index 0, so setCurrentIndex(0) below selects every area.
    m_area->addItem(kAllTables);
    ui::storeGuard(this, [&] { m_area->addItems(m_house.areaNames()); });
    m_area->setCurrentIndex(0);
}

void TablesDialog::refill() {
    QString state;
    // Exactly one radio button is checked, because they share an exclusive QButtonGroup.
    for (QRadioButton* b : m_states)
        if (b->isChecked()) state = b->text();
    QList<QStringList> rows;
    // Rows are built from the store's answer, not from the model, and the count label is taken
    // from the same rows so it always matches the list shown.
    ui::storeGuard(this, [&] {
        for (const rec::DiningTable& t : m_house.tables({m_area->currentText(), state, m_number->text()}))
            rows << QStringList{t.tableNo, t.tableArea, toText(t.tableState), t.billingMode, QString::number(t.seats)};
    });
    m_model->setRows(rows);
    m_count->setText(QString::number(rows.size()));
}

void TablesDialog::addTable() {
    // A null table puts the form in add mode.
    TableFormDialog d(m_house, nullptr, this);
    if (d.exec() != QDialog::Accepted) return;
    // m_changed is set only on an accepted child dialog; a cancelled form changes nothing here.
    m_changed = true;
    refill();
}

void TablesDialog::addTables() {
    BatchTablesDialog d(m_house, this);
    if (d.exec() != QDialog::Accepted) return;
    m_changed = true;
    refill();
}

void TablesDialog::modifyTable(bool checkOccupied) {
    const int row = selectedRow(m_view);
    // cells.value(0) is used instead of cells[0], so an empty list gives an empty string rather
    // than an out-of-range access.
    const QStringList cells = m_model->rowCells(row);
    if (cells.value(0).isEmpty()) {
        ui::info(this, QStringLiteral("无餐台修改！  "));
        return;
    }
    // This check reads the state text in the list, which may be older than the store's.
    if (checkOccupied && cells.value(2) == toText(TableState::Occupied)) {
        ui::info(this, QStringLiteral("此餐台正在使用，禁止修改！  "));
        return;
    }
    // The form is seeded from the list's cells, not re-read from the store. An empty seats cell
    // becomes 0 through toInt.
    rec::DiningTable t;
    t.tableNo = cells[0];
    t.tableArea = cells[1];
    t.billingMode = cells[3];
    t.seats = cells[4].toInt();
    TableFormDialog d(m_house, &t, this);
    if (d.exec() != QDialog::Accepted) return;
    m_changed = true;
    refill();
}

void TablesDialog::deleteTable() {
    const QStringList cells = m_model->rowCells(selectedRow(m_view));
    if (cells.value(0).isEmpty()) {
        ui::info(this, QStringLiteral("无餐台删除！  "));
        return;
    }
    Refusal r;
    // The state the store holds decides, not the one the list showed.
    if (!ui::storeGuard(this, [&] { r = m_house.deleteTableRefusal(cells[0]); }).done() || ui::refusalShown(this, r)) return;
    if (!ui::ask(this, QStringLiteral("确定删除餐台：") + cells[0] + QStringLiteral(" ？\r\n(注：删除后不可恢复)"))) return;
    // deleteTable's own refusal is still shown, because the table's state can change while the
    // question is open.
    if (!ui::storeGuard(this, [&] { r = m_house.deleteTable(cells[0]); }).done() || ui::refusalShown(this, r)) return;
    m_changed = true;
    refill();
}

void TablesDialog::manageAreas() {
    AreasDialog d(m_house, this);
    d.exec();
    // Tables and the area filter are reloaded only when the areas dialog changed something, since
    // a rename also moves tables to the new name.
    if (!d.changed()) return;
    m_changed = true;
    fillAreas();
    refill();
}

void TablesDialog::print() {
    // Printing refuses an empty list, while export below has no such check.
    if (m_model->count() == 0) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    // The subtitle is the filter combo's text, so it reads 所有餐台 when every area is shown.
    GridReport r{.title = QStringLiteral("餐台信息"), .subtitle = QStringLiteral("餐台区域：") + m_area->currentText()};
    takeViewRows(r, *m_view, {0});
    PrintGridReport(this, r);
}

void TablesDialog::exportSheet() {
    GridReport r{.title = QStringLiteral("餐台信息")};
    takeViewRows(r, *m_view, {0});
    ExportGridReport(this, r);
}

// ---- 房台添加 / 餐台修改 ---------------------------------------------------------------------

TableFormDialog::TableFormDialog(House& house, const rec::DiningTable* table, QWidget* parent) : QDialog(parent), m_house(house) {
    // A non-null table means modify, and both the title and the later save path follow from it.
    setWindowTitle(table ? QStringLiteral("餐台修改") : QStringLiteral("房台添加"));
    setObjectName(QStringLiteral("tableFormDialog"));
    m_area = new QComboBox(this);
    m_number = new QLineEdit(this);
    m_mode = new QComboBox(this);
    // Seats are capped at kMaxGuests while typing, and House checks the limit again on save.
    m_seats = digitsEdit(this, kMaxGuests, QStringLiteral("容纳人数"));
    auto* form = new QGridLayout;
    const QString labels[] = {QStringLiteral("餐台区域："), QStringLiteral("餐台编号："), QStringLiteral("计费方式："), QStringLiteral("容纳人数：")};
    QWidget* fields[] = {m_area, m_number, m_mode, m_seats};
    for (int i = 0; i < 4; ++i) {
        form->addWidget(new QLabel(labels[i], this), i, 0);
        form->addWidget(fields[i], i, 1);
    }
    QPushButton* save = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(saveCancel(this, &save));
    // The choices must be filled before setCurrentText. On a non-editable combo, setCurrentText
    // only selects an existing item, so a table whose area or mode is no longer listed leaves that
    // combo at -1 and saves an empty text.
    fillChoices(this, house, m_area, m_mode);
    if (table) {
        // A non-empty m_oldNumber marks modify mode. It also keys the change, so the number box
        // itself can be edited to rename the table.
        m_oldNumber = table->tableNo;
        m_area->setCurrentText(table->tableArea);
        m_number->setText(table->tableNo);
        m_mode->setCurrentText(table->billingMode);
        m_seats->setText(QString::number(table->seats));
    }
    chainEnter({m_number, m_seats}, save);
    connect(save, &QPushButton::clicked, this, &TableFormDialog::save);
}

void TableFormDialog::save() {
    const TableInput in{m_area->currentText(), m_number->text(), m_mode->currentText(), m_seats->text()};
    Refusal r;
    // If the guarded call is not done, the form stays open and nothing is shown here.
    if (!ui::storeGuard(this, [&] { r = m_oldNumber.isEmpty() ? m_house.addTable(in) : m_house.modifyTable(m_oldNumber, in); }).done()) return;
    if (ui::refusalShown(this, r)) {
        // Focus is chosen by a substring of the refusal: 编号 goes to the number box, 容纳人数 goes to
        // seats, and any other refusal leaves focus where it was.
        if (r.message().contains(QStringLiteral("编号"))) m_number->setFocus();
        else if (r.message().contains(QStringLiteral("容纳人数"))) m_seats->setFocus();
        return;
    }
    accept();
}

// ---- 餐台添加 -------------------------------------------------------------------------------

BatchTablesDialog::BatchTablesDialog(House& house, QWidget* parent) : QDialog(parent), m_house(house) {
    setWindowTitle(QStringLiteral("餐台添加"));
    setObjectName(QStringLiteral("batchTablesDialog"));
    m_area = new QComboBox(this);
    m_prefix = new QLineEdit(this);
    // Both range boxes share one label, so an overflow in either shows the same 餐台范围过大！ message.
    m_first = digitsEdit(this, kMaxTableRangeNumber, QStringLiteral("餐台范围"));
    m_last = digitsEdit(this, kMaxTableRangeNumber, QStringLiteral("餐台范围"));
    m_mode = new QComboBox(this);
    m_seats = digitsEdit(this, kMaxGuests, QStringLiteral("容纳人数"));
    auto* range = new QHBoxLayout;
    range->addWidget(m_first);
    range->addWidget(new QLabel(QStringLiteral("至"), this));
    range->addWidget(m_last);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("餐台区域："), this), 0, 0);
    form->addWidget(m_area, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("餐台标识："), this), 1, 0);
    form->addWidget(m_prefix, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("餐台范围："), this), 2, 0);
    form->addLayout(range, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("计费方式："), this), 3, 0);
    form->addWidget(m_mode, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("容纳人数："), this), 4, 0);
    form->addWidget(m_seats, 4, 1);
    QPushButton* save = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(saveCancel(this, &save));
    fillChoices(this, house, m_area, m_mode);
    chainEnter({m_prefix, m_first, m_last, m_seats}, save);
    connect(save, &QPushButton::clicked, this, &BatchTablesDialog::save);
}

void BatchTablesDialog::save() {
    // All values go to House as typed text; House parses the range and seats and refuses bad ones.
    const BatchInput in{m_area->currentText(), m_prefix->text(), m_first->text(), m_last->text(), m_mode->currentText(), m_seats->text()};
    // The result is filled inside the guard and dereferenced only after done() returned true.
    std::optional<Result<BatchResult>> r;
    if (!ui::storeGuard(this, [&] { r = m_house.addTables(in); }).done()) return;
    if (r->refused()) {
        ui::info(this, r->message());
        // The refusal's wording routes focus: 起始 goes to the first number, 终止 to the last, and
        // 容纳人数 to seats.
        if (r->message().contains(QStringLiteral("起始"))) m_first->setFocus();
        else if (r->message().contains(QStringLiteral("终止"))) m_last->setFocus();
        else if (r->message().contains(QStringLiteral("容纳人数"))) m_seats->setFocus();
        return;
    }
    // The notice is non-empty only when some numbers already existed. For example, adding 1 to 5
    // with tables 2 and 3 present gives 3 added, 2 skipped and one notice, and the dialog still
    // closes.
    if (const QString notice = r->value().notice(); !notice.isEmpty()) ui::info(this, notice);
    accept();
}

// ---- 餐台区域管理 ---------------------------------------------------------------------------

AreasDialog::AreasDialog(House& house, QWidget* parent) : QDialog(parent), m_house(house) {
    setWindowTitle(QStringLiteral("餐台区域管理"));
    setObjectName(QStringLiteral("areasDialog"));
    resize(460, 380);
    m_model = new RowsModel({QStringLiteral("区域名称"), QStringLiteral("最低消费")}, this);
    m_model->setRightAligned({1});
    m_view = new QTableView(this);
    setUpListView(m_view);
    m_view->setModel(m_model);
    m_view->setColumnWidth(0, 200);
    auto* buttons = new QVBoxLayout;
    QPushButton* add = ui::addButton(buttons, QStringLiteral("添加区域"), "addAreaButton", this);
    QPushButton* modify = ui::addButton(buttons, QStringLiteral("修改区域"), "modifyAreaButton", this);
    QPushButton* remove = ui::addButton(buttons, QStringLiteral("删除区域"), "deleteAreaButton", this);
    QPushButton* exit = ui::addButton(buttons, QStringLiteral("退出"), "exitButton", this);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &AreasDialog::addArea);
    connect(modify, &QPushButton::clicked, this, &AreasDialog::modifyArea);
    connect(remove, &QPushButton::clicked, this, &AreasDialog::deleteArea);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    refill();
}

void AreasDialog::refill() {
    QList<QStringList> rows;
    // m_areas caches the list, and modify and delete index it by view row. The model rows are
    // built from the same list in the same order, so row i in the view is m_areas[i].
    ui::storeGuard(this, [&] { m_areas = m_house.areas(); });
    for (const rec::Area& a : m_areas) rows << QStringList{a.areaName, a.minimumCharge.toString()};
    m_model->setRows(rows);
}

// The local dialog and the lambda's by-reference captures stay valid because exec runs inside this
// function. Returns true only when a save succeeded and accepted the editor.
bool AreasDialog::editArea(const QString& title, const rec::Area* old) {
    QDialog d(this);
    d.setWindowTitle(title);
    d.setObjectName(QStringLiteral("areaFormDialog"));
    auto* name = new QLineEdit(old ? old->areaName : QString(), &d);
    // A new area starts with a minimum of 0.
    auto* minimum = new ui::NumericEdit(ui::NumericEdit::Range::Amount, old ? old->minimumCharge.toString() : QStringLiteral("0"), &d);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("区域名称："), &d), 0, 0);
    form->addWidget(name, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("最低消费："), &d), 1, 0);
    form->addWidget(minimum, 1, 1);
    QPushButton* save = nullptr;
    auto* layout = new QVBoxLayout(&d);
    layout->addLayout(form);
    layout->addLayout(saveCancel(&d, &save));
    connect(save, &QPushButton::clicked, &d, [&] {
        Refusal r;
        if (!ui::storeGuard(&d, [&] {
                // With an old area, the change is keyed by its former name, so a rename moves its
                // tables along.
                r = old ? m_house.modifyArea(old->areaName, name->text(), minimum->text()) : m_house.addArea(name->text(), minimum->text());
            }).done())
            return;
        if (ui::refusalShown(&d, r)) {
            // Every area refusal puts focus back on the name box.
            name->setFocus();
            return;
        }
        d.accept();
    });
    return d.exec() == QDialog::Accepted;
}

void AreasDialog::addArea() {
    if (!editArea(QStringLiteral("区域添加"), nullptr)) return;
    m_changed = true;
    refill();
}

void AreasDialog::modifyArea() {
    const int row = selectedRow(m_view);
    // The row is checked against the cached list, so no selection (a negative row) or a stale row
    // is reported as nothing to modify.
    if (row < 0 || row >= m_areas.size()) {
        ui::info(this, QStringLiteral("无餐台区域修改！  "));
        return;
    }
    const rec::Area old = m_areas.at(row);
    if (!editArea(QStringLiteral("区域修改"), &old)) return;
    m_changed = true;
    refill();
}

void AreasDialog::deleteArea() {
    const int row = selectedRow(m_view);
    if (row < 0 || row >= m_areas.size()) {
        ui::info(this, QStringLiteral("无餐台区域删除！  "));
        return;
    }
    const QString name = m_areas.at(row).areaName;
    Refusal r;
    // The same three steps as table deletion: refusal first, then the question, then the delete
    // with its own refusal shown.
    if (!ui::storeGuard(this, [&] { r = m_house.deleteAreaRefusal(name); }).done() || ui::refusalShown(this, r)) return;
    if (!ui::ask(this, QStringLiteral("确定删除区域名称： ") + name + QStringLiteral("？\r\n(注：删除后不可恢复)"))) return;
    if (!ui::storeGuard(this, [&] { r = m_house.deleteArea(name); }).done() || ui::refusalShown(this, r)) return;
    m_changed = true;
    refill();
}

// ---- 添加计费方式 ---------------------------------------------------------------------------

BillingModeDialog::BillingModeDialog(House& house, const QString& existing, QWidget* parent)
    : QDialog(parent), m_house(house), m_modifying(!existing.isEmpty()) {
    setWindowTitle(QStringLiteral("添加计费方式"));
    setObjectName(QStringLiteral("billingModeDialog"));
    m_name = new QLineEdit(existing, this);
    // In modify mode the name is read-only, because it identifies which billing mode
    // modifyBillingMode changes.
    m_name->setReadOnly(m_modifying);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("方式名称："), this), 0, 0);
    form->addWidget(m_name, 0, 1, 1, 4);
    const QStringList hours = billingHours();
    static const char16_t* const kLabels[] = {u"A段：", u"B段：", u"C段：", u"D段："};
    for (int i = 0; i < 4; ++i) {
        m_start[size_t(i)] = new QComboBox(this);
        m_end[size_t(i)] = new QComboBox(this);
        m_start[size_t(i)]->addItems(hours);
        m_end[size_t(i)]->addItems(hours);
        // Each segment's price uses the Amount range of NumericEdit and starts empty.
        m_price[size_t(i)] = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QString(), this);
        form->addWidget(new QLabel(QString::fromUtf16(kLabels[i]), this), i + 1, 0);
        form->addWidget(m_start[size_t(i)], i + 1, 1);
        form->addWidget(new QLabel(QStringLiteral("至"), this), i + 1, 2);
        form->addWidget(m_end[size_t(i)], i + 1, 3);
        form->addWidget(m_price[size_t(i)], i + 1, 4);
        form->addWidget(new QLabel(QStringLiteral("元"), this), i + 1, 5);
        form->addWidget(new QLabel(QStringLiteral("每小时"), this), i + 1, 6);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* save = ui::addButton(buttons, QStringLiteral("保存"), "saveButton", this);
    QPushButton* exit = ui::addButton(buttons, QStringLiteral("退出"), "exitButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // A covers the whole day until an end before 24:00:00 opens the next segment.
    m_start[0]->setCurrentText(QStringLiteral("00:00:00"));
    // Segment A always starts at 00:00:00, so its start box stays disabled.
    m_start[0]->setEnabled(false);
    m_end[0]->setCurrentText(QStringLiteral("24:00:00"));
    // B, C and D start disabled and cleared; choosing an end for A before 24:00:00 opens B.
    for (int i = 1; i < 4; ++i) setSegmentEnabled(i, false);
    m_end[3]->setEnabled(false);
    if (m_modifying) {
        std::optional<rec::BillingMode> mode;
        // Stored segments are loaded in order until the first unused one, which keeps the enabled
        // segments contiguous from A.
        ui::storeGuard(this, [&] { mode = m_house.billingMode(existing); });
        if (mode)
            for (int i = 0; i < 4; ++i) {
                const rec::BillingSegment& s = mode->segments[size_t(i)];
                if (!s.used) break;
                setSegmentEnabled(i, true);
                m_start[size_t(i)]->setCurrentText(s.start);
                m_end[size_t(i)]->setCurrentText(s.end);
                m_price[size_t(i)]->setText(s.pricePerHour.toStringTrim());
            }
        m_start[0]->setEnabled(false);
    }
    for (int i = 0; i < 4; ++i) {
        // activated fires only on a user's choice, not on setCurrentIndex, so the index changes
        // made inside endChosen and startChosen do not trigger these handlers again.
        connect(m_end[size_t(i)], &QComboBox::activated, this, [this, i] { endChosen(i); });
        connect(m_start[size_t(i)], &QComboBox::activated, this, [this, i] { startChosen(i); });
    }
    connect(save, &QPushButton::clicked, this, &BillingModeDialog::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

// A's start is never editable because it is fixed at 00:00:00, and D's end is never editable
// because it is fixed at 24:00:00. Turning a segment off clears all three boxes, so save sends
// empty texts for it.
void BillingModeDialog::setSegmentEnabled(int i, bool on) {
    m_start[size_t(i)]->setEnabled(on && i > 0);
    m_end[size_t(i)]->setEnabled(on && i < 3);
    m_price[size_t(i)]->setEnabled(on);
    if (!on) {
        m_start[size_t(i)]->setCurrentIndex(-1);
        m_end[size_t(i)]->setCurrentIndex(-1);
        m_price[size_t(i)]->clear();
    }
}

void BillingModeDialog::endChosen(int i) {
    // Index k in billingHours is hour k, with index 24 being 24:00:00, so indexes compare as
    // hours.
    const int start = m_start[size_t(i)]->currentIndex(), end = m_end[size_t(i)]->currentIndex();
    // For example, A from 0 with end 12 chosen opens B from 12 to 24 and turns C and D off.
    if (end > start && end < 24 && i < 3) {
        setSegmentEnabled(i + 1, true);
        m_start[size_t(i + 1)]->setCurrentIndex(end);
        m_end[size_t(i + 1)]->setCurrentIndex(24);
        for (int k = i + 2; k < 4; ++k) setSegmentEnabled(k, false);
        return;
    }
    // An end not after its start, an end at 24:00:00, or any end in D snaps back to 24:00:00 and
    // turns every later segment off. For example, B from 12 with end 8 chosen becomes 12 to 24,
    // and C and D close.
    m_end[size_t(i)]->setCurrentIndex(24);
    for (int k = i + 1; k < 4; ++k) setSegmentEnabled(k, false);
}

// A's start is fixed, so only B to D respond. The previous segment's end is set to this start,
// which keeps the segments contiguous.
void BillingModeDialog::startChosen(int i) {
    if (i == 0) return;
    const int start = m_start[size_t(i)]->currentIndex();
    // A start before the previous segment's own start would make it empty: kept after it.
    if (start <= m_start[size_t(i - 1)]->currentIndex()) m_start[size_t(i)]->setCurrentIndex(m_start[size_t(i - 1)]->currentIndex() + 1);
    m_end[size_t(i - 1)]->setCurrentIndex(m_start[size_t(i)]->currentIndex());
}

void BillingModeDialog::save() {
    BillingModeInput in;
    in.name = m_name->text();
    for (int i = 0; i < 4; ++i)
        in.segments[size_t(i)] = {m_price[size_t(i)]->isEnabled(), m_start[size_t(i)]->currentText(), m_end[size_t(i)]->currentText(),
                                  m_price[size_t(i)]->text()};
    Refusal r;
    if (!ui::storeGuard(this, [&] { r = m_modifying ? m_house.modifyBillingMode(in) : m_house.addBillingMode(in); }).done()) return;
    if (ui::refusalShown(this, r)) {
        // An empty name takes focus. A refusal starting with a segment's letter, such as B, then
        // moves focus to that segment's price.
        if (in.name.trimmed().isEmpty()) m_name->setFocus();
        for (int i = 0; i < 4; ++i)
            if (r.message().startsWith(QString(QChar(u'A' + i)))) m_price[size_t(i)]->setFocus();
        return;
    }
    ui::info(this, m_modifying ? QStringLiteral("计费方式修改成功！") : QStringLiteral("计费方式添加成功！"));
    // m_saved is set only after a successful add or modify, just before the dialog is accepted.
    m_saved = true;
    accept();
}

} // namespace kw
