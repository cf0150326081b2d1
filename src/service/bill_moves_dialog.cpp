/*
 * Qt dialogs for the four bill moves, and the functions that open them. Each constructor fills its
 * choices once from the matching query in bill_moves. save() checks the input, asks for
 * confirmation, calls the service, and shows either the Refusal or the DbError. Only on success
 * does it set its flag and accept(). The table lease comes in as a LeasePtr and is held by the
 * dialog while it is open, and each entry point returns the dialog's flag after exec().
 */
#include "service/bill_moves_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <memory>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "service/command_outcome.h"
#include "data/database.h"
#include "data/formats.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "service/bill_moves.h"
#include "data/consumption_line.h"
#include "service/returns.h"
#include "ui/message.h"
#include "ui/store_guard.h"

namespace kw {

namespace {

void showError(QWidget* parent, const DbError& e) { ui::critical(parent, e.message(), QStringLiteral("错误")); }


// Builds a label that shows a value rather than a caption, marked with the dynamic property
// role=accent.
QLabel* value(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", "accent");
    return l;
}

QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    // Only the confirm button is auto-default, so pressing Enter in the dialog triggers it and not
    // the cancel button.
    ok->setAutoDefault(true);
    cancel->setAutoDefault(false);
    return row;
}

QListWidget* tableList(QWidget* parent) {
    auto* l = new QListWidget(parent);
    // Extended selection lets several tables be moved in one click with Ctrl or Shift.
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setMinimumSize(140, 220);
    return l;
}

// Moves every selected item of `from` to the end of `to`, in list order.
void moveSelected(QListWidget* from, QListWidget* to) {
    // i advances only when no item was taken, because takeItem shifts the later items down. For
    // example, with A (selected), B and C (selected): A is taken at 0, B is then at 0 and skipped,
    // and C is taken at 1.
    for (int i = 0; i < from->count();) {
        // takeItem hands the item over: it is deleted here, a plain new one goes across.
        if (from->item(i)->isSelected()) to->addItem(std::unique_ptr<QListWidgetItem>(from->takeItem(i))->text());
        else ++i;
    }
}

// Returns the item texts in the list's display order, which is the order the tables are passed to
// the service.
QStringList texts(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

} // namespace

// ---- 账单合并 ----------------------------------------------------------------------------

MergeBillsDialog::MergeBillsDialog(const QString& mainTable, LeasePtr lease, QWidget* parent)
    : QDialog(parent), m_mainTable(mainTable), m_lease(std::move(lease)) {
    setWindowTitle(QStringLiteral("账单合并"));
    setObjectName(QStringLiteral("mergeBillsDialog"));
    m_candidates = tableList(this);
    m_candidates->setObjectName(QStringLiteral("candidates"));
    m_chosen = tableList(this);
    m_chosen->setObjectName(QStringLiteral("chosen"));
    // The candidates are read once, so an entry that goes stale while the dialog is open is caught
    // by MergeBills' own checks.
    m_candidates->addItems(MergeCandidates(mainStore(), mainTable));

    auto* toChosen = new QPushButton(QStringLiteral("→"), this);
    toChosen->setObjectName(QStringLiteral("add"));
    auto* toCandidates = new QPushButton(QStringLiteral("←"), this);
    toCandidates->setObjectName(QStringLiteral("remove"));
    connect(toChosen, &QPushButton::clicked, this, [this] { moveSelected(m_candidates, m_chosen); });
    connect(toCandidates, &QPushButton::clicked, this, [this] { moveSelected(m_chosen, m_candidates); });
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(toChosen);
    arrows->addWidget(toCandidates);
    arrows->addStretch();

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("供选餐台："), this), 0, 0);
    auto* chosenCaption = new QHBoxLayout;
    chosenCaption->addWidget(new QLabel(QStringLiteral("并后餐台："), this));
    chosenCaption->addWidget(value(mainTable, this));
    chosenCaption->addStretch();
    lists->addLayout(chosenCaption, 0, 2);
    lists->addWidget(m_candidates, 1, 0);
    lists->addLayout(arrows, 1, 1);
    lists->addWidget(m_chosen, 1, 2);

    auto* ok = new QPushButton(QStringLiteral("合并"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &MergeBillsDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttonRow(ok, cancel));
}

void MergeBillsDialog::save() {
    const QStringList tables = texts(m_chosen);
    // The same check MergeBills makes, done here first so an empty choice never asks for
    // confirmation.
    if (tables.isEmpty()) { ui::info(this, QStringLiteral("请添加要合并的餐台！")); return; }
    if (!ui::ask(this, QStringLiteral("确定合并账单吗？"))) return;
    try {
        // refusalShown returns true after showing a refusal; the dialog then stays open with the
        // lists unchanged.
        if (ui::refusalShown(this, MergeBills(mainStore(), *m_lease, m_mainTable, tables))) return;
    } catch (const DbError& e) {
        showError(this, e);
        return;
    }
    // Set only after the service succeeded, so merged() is false after a refusal, an error or a
    // cancel.
    m_merged = true;
    accept();
}

// ---- 账单拆分 ----------------------------------------------------------------------------

SplitBillsDialog::SplitBillsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("账单拆分"));
    setObjectName(QStringLiteral("splitBillsDialog"));
    m_bills = new QTreeWidget(this);
    m_bills->setObjectName(QStringLiteral("bills"));
    m_bills->setHeaderHidden(true);
    m_bills->setMinimumSize(160, 220);
    // Each main table is a top-level item with its members as children, expanded so the members
    // can be picked directly.
    for (const MergedBill& b : MergedBills(mainStore())) {
        auto* main = new QTreeWidgetItem(m_bills, {b.mainTable});
        for (const QString& m : b.members) new QTreeWidgetItem(main, {m});
        main->setExpanded(true);
    }
    m_chosen = tableList(this);
    m_chosen->setObjectName(QStringLiteral("chosen"));

    auto* arrow = new QPushButton(QStringLiteral("→"), this);
    arrow->setObjectName(QStringLiteral("add"));
    connect(arrow, &QPushButton::clicked, this, &SplitBillsDialog::takeSelected);
    connect(m_bills, &QTreeWidget::itemDoubleClicked, this, &SplitBillsDialog::takeSelected);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("供拆分餐台："), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("拆分餐台："), this), 0, 2);
    lists->addWidget(m_bills, 1, 0);
    lists->addWidget(arrow, 1, 1);
    lists->addWidget(m_chosen, 1, 2);

    auto* ok = new QPushButton(QStringLiteral("拆分"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &SplitBillsDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttonRow(ok, cancel));
}

void SplitBillsDialog::takeSelected() {
    QTreeWidgetItem* item = m_bills->currentItem();
    // Only members can be chosen. The item is deleted after its text is copied, and nothing moves
    // it back, so undoing a choice means cancelling.
    if (!item || !item->parent()) return;   // a main table stays where it is
    m_chosen->addItem(item->text(0));
    delete item;
}

void SplitBillsDialog::save() {
    const QStringList tables = texts(m_chosen);
    if (tables.isEmpty()) { ui::info(this, QStringLiteral("请选择要要拆单的餐台。")); return; }
    if (!ui::ask(this, QStringLiteral("确定拆分账单吗？"))) return;
    try {
        if (ui::refusalShown(this, SplitBills(mainStore(), lockStore(), tables))) return;
    } catch (const DbError& e) {
        showError(this, e);
        return;
    }
    m_split = true;
    accept();
}

// ---- 宾客换台 ----------------------------------------------------------------------------

ChangeTableDialog::ChangeTableDialog(const QString& table, LeasePtr lease, QWidget* parent)
    : QDialog(parent), m_table(table), m_lease(std::move(lease)) {
    setWindowTitle(QStringLiteral("宾客换台"));
    setObjectName(QStringLiteral("changeTableDialog"));
    m_free = new QComboBox(this);
    m_free->setObjectName(QStringLiteral("freeTables"));
    m_free->addItems(FreeTables(mainStore()));
    // Nothing is preselected, so an untouched combo gives empty text, which ChangeTable refuses
    // with its own message.
    m_free->setCurrentIndex(-1);
    m_free->setMinimumWidth(160);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("当前餐台："), this), 0, 0);
    form->addWidget(value(table, this), 0, 1);
    form->addWidget(new QLabel(QStringLiteral("可换餐台："), this), 1, 0);
    form->addWidget(m_free, 1, 1);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("退出"), this);
    connect(ok, &QPushButton::clicked, this, &ChangeTableDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(ok, cancel));
}

void ChangeTableDialog::save() {
    try {
        // There is no confirmation or empty check here; the empty case is left to ChangeTable, and
        // the freed state is not requested.
        if (ui::refusalShown(this, ChangeTable(mainStore(), *m_lease, m_table, m_free->currentText()))) return;
    } catch (const DbError& e) {
        showError(this, e);
        return;
    }
    m_changed = true;
    accept();
}

// ---- 菜品转台 ----------------------------------------------------------------------------

TransferDishDialog::TransferDishDialog(const LineKey& key, const QString& name, const QString& quantity,
                                       const QString& amount, LeasePtr lease, QWidget* parent)
    : QDialog(parent), m_table(key.table), m_product(key.product), m_orderId(key.orderId), m_amount(amount),
      m_lease(std::move(lease)) {
    setWindowTitle(QStringLiteral("菜品转台"));
    setObjectName(QStringLiteral("transferDishDialog"));
    m_targets = new QComboBox(this);
    m_targets->setObjectName(QStringLiteral("targets"));
    // The source table is left out of the choices.
    m_targets->addItems(TransferTargets(mainStore(), key.table));
    m_targets->setCurrentIndex(-1);
    m_targets->setMinimumWidth(160);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("当前餐台："), this), 0, 0);
    form->addWidget(value(key.table, this), 0, 1);
    form->addWidget(new QLabel(QStringLiteral("菜品名称："), this), 1, 0);
    form->addWidget(value(name, this), 1, 1);
    form->addWidget(new QLabel(QStringLiteral("菜品数量："), this), 2, 0);
    form->addWidget(value(quantity, this), 2, 1);
    form->addWidget(new QLabel(QStringLiteral("转入餐台："), this), 3, 0);
    form->addWidget(m_targets, 3, 1);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("退出"), this);
    connect(ok, &QPushButton::clicked, this, &TransferDishDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(ok, cancel));
}

void TransferDishDialog::save() {
    const QString to = m_targets->currentText();
    if (to.isEmpty()) { ui::info(this, QStringLiteral("请选择转入餐台！")); return; }
    // The amount passed in is shown only in this question, after a line break.
    if (!ui::ask(this, QStringLiteral("确定转台吗？\r\n转单金额：") + m_amount)) return;
    try {
        // The key is rebuilt from the stored fields, so TransferDish reads the line again instead
        // of trusting what the dialog was opened with.
        if (ui::refusalShown(this, TransferDish(mainStore(), *m_lease, LineKey{m_table, m_product, m_orderId}, to))) return;
    } catch (const DbError& e) {
        showError(this, e);
        return;
    }
    m_moved = true;
    accept();
}

// ---- entry points ------------------------------------------------------------------------

bool mergeBillsScreen(QWidget* parent, const CommandOutcome& o) {
    // A DbError thrown while the dialog builds its lists is caught here; the function then returns
    // true, as it does after a successful merge.
    try {
        MergeBillsDialog d(o.table, o.lease, parent);
        d.exec();
        return d.merged();
    } catch (const DbError& e) {
        showError(parent, e);
        return true;
    }
}

bool splitBillsScreen(QWidget* parent) {
    try {
        SplitBillsDialog d(parent);
        d.exec();
        return d.split();
    } catch (const DbError& e) {
        showError(parent, e);
        return true;
    }
}

bool changeTableScreen(QWidget* parent, const CommandOutcome& o) {
    try {
        ChangeTableDialog d(o.table, o.lease, parent);
        d.exec();
        return d.changed();
    } catch (const DbError& e) {
        showError(parent, e);
        return true;
    }
}

bool transferDishScreen(QWidget* parent, const LineKey& key, const LeasePtr& lease) {
    try {
        // The line is looked up before the dialog opens. A vanished line shows a notice and
        // returns true, while a refused line returns false without opening the dialog.
        const std::optional<ConsumptionLine> line = FindLine(mainStore(), key);
        if (!line) { ui::info(parent, kLineGoneMessage); return true; }
        if (ui::refusalShown(parent, TransferRefusal(*line))) return false;
        TransferDishDialog d(key, line->shownName(), formatQuantity(line->quantity), line->amount.toString(), lease, parent);
        d.exec();
        return d.moved();
    } catch (const DbError& e) {
        showError(parent, e);
        return true;
    }
}

} // namespace kw
