// The back-office screens' shared pieces (screen_support.h).
#include "ui/screen_support.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/button_row.h"

namespace kw {

// Rows are fixed at 24 pixels with their numbers hidden, and the last column stretches over
// whatever width the others leave.
void setUpListView(QTableView* view) {
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setDefaultSectionSize(24);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
}

int selectedRow(const QTableView* view) {
    // A view with no selection model yet counts as having nothing selected; with single selection
    // the first selected row is the only one.
    const QModelIndexList rows = view->selectionModel() ? view->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Runs its own modal loop. result stays nullopt unless Save passes the check, so Cancel and
// closing the window both return nullopt.
std::optional<QString> askName(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                               const std::function<Refusal(const QString&)>& check) {
    QDialog d(parent);
    d.setWindowTitle(title);
    d.setObjectName(QStringLiteral("nameDialog"));
    auto* edit = new QLineEdit(initial, &d);
    edit->setMinimumWidth(220);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, &d));
    row->addWidget(edit);
    auto* save = new QPushButton(QStringLiteral("保存"), &d);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &d);
    save->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&d);
    layout->addLayout(row);
    layout->addLayout(buttons);
    std::optional<QString> result;
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    // The lambda captures the locals by reference; they outlive it because d.exec below runs until
    // the dialog closes.
    QObject::connect(save, &QPushButton::clicked, &d, [&] {
        const QString name = edit->text().trimmed();
        Refusal r;
        // When the guard's done() is false the dialog stays open with no result; a shown refusal
        // also keeps it open and puts the caret back in the box.
        if (!ui::storeGuard(&d, [&] { r = check(name); }).done()) return;
        if (ui::refusalShown(&d, r)) {
            edit->setFocus();
            return;
        }
        result = name;
        d.accept();
    });
    d.exec();
    return result;
}

// The list is filled at once by reload. Exit only accepts, so a caller learns whether anything was
// saved from changed(), not from the dialog's result.
NameListDialog::NameListDialog(NameListSpec spec, QWidget* parent) : QDialog(parent), m_spec(std::move(spec)) {
    setWindowTitle(m_spec.title);
    setObjectName(QStringLiteral("nameListDialog"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("nameList"));
    m_list->setMinimumSize(260, 300);
    auto* header = new QLabel(m_spec.header, this);
    header->setProperty("role", "strong");
    auto* buttons = new QVBoxLayout;
    QPushButton* add = ui::addButton(buttons, m_spec.addCaption, "addButton", this);
    QPushButton* modify = ui::addButton(buttons, m_spec.modifyCaption, "modifyButton", this);
    QPushButton* remove = ui::addButton(buttons, m_spec.deleteCaption, "deleteButton", this);
    QPushButton* exit = ui::addButton(buttons, QStringLiteral("退出"), "exitButton", this);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(header);
    left->addWidget(m_list);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &NameListDialog::addName);
    connect(modify, &QPushButton::clicked, this, &NameListDialog::modifyName);
    connect(remove, &QPushButton::clicked, this, &NameListDialog::deleteName);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    reload();
}

void NameListDialog::reload() {
    QStringList names;
    // If the guard's done() is false, the items already shown stay as they were instead of being
    // cleared.
    if (!ui::storeGuard(this, [&] { names = m_spec.list(); }).done()) return;
    m_list->clear();
    m_list->addItems(names);
}

QString NameListDialog::current() const {
    const QListWidgetItem* item = m_list->currentItem();
    // The current item can stay set after the selection is cleared, so only a selected current
    // item counts; otherwise the empty string means nothing is selected.
    return item && item->isSelected() ? item->text() : QString();
}

void NameListDialog::addName() {
    const auto name = askName(this, m_spec.addTitle, m_spec.label, {}, m_spec.add);
    if (!name) return;
    m_changed = true;
    reload();
    // After a save the list is reread and the new name is selected by exact match; if the reread
    // left the old items, the name may not be found and nothing is selected.
    const auto found = m_list->findItems(*name, Qt::MatchExactly);
    if (!found.isEmpty()) m_list->setCurrentItem(found.first());
}

void NameListDialog::modifyName() {
    const QString old = current();
    // beforeModify runs first, even with an empty name, so its refusal comes before the
    // nothing-selected message; unlike beforeDelete it is called outside the store guard.
    if (m_spec.beforeModify && ui::refusalShown(this, m_spec.beforeModify(old))) return;
    if (old.isEmpty()) {
        ui::info(this, m_spec.noneToModify);
        return;
    }
    // The check closes over old, so rename gets both the name being replaced and the trimmed new
    // text.
    const auto name = askName(this, m_spec.modifyTitle, m_spec.label, old,
                              [&](const QString& n) { return m_spec.rename(old, n); });
    if (!name) return;
    m_changed = true;
    reload();
    const auto found = m_list->findItems(*name, Qt::MatchExactly);
    if (!found.isEmpty()) m_list->setCurrentItem(found.first());
}

void NameListDialog::deleteName() {
    const QString name = current();
    // Built-in and in-use names are refused before the question (the delete tests again).
    Refusal before;
    // beforeDelete is also asked before the nothing-selected message, even with an empty name, but
    // inside the store guard.
    if (m_spec.beforeDelete && (!ui::storeGuard(this, [&] { before = m_spec.beforeDelete(name); }).done() || ui::refusalShown(this, before))) return;
    if (name.isEmpty()) {
        ui::info(this, m_spec.noneToDelete);
        return;
    }
    // arg places the name into askDelete's placeholder; declining the question leaves everything
    // as it was.
    if (!ui::ask(this, m_spec.askDelete.arg(name))) return;
    Refusal r;
    if (!ui::storeGuard(this, [&] { r = m_spec.remove(name); }).done() || ui::refusalShown(this, r)) return;
    // Only a delete that is done and not refused marks the dialog changed and rereads the list.
    m_changed = true;
    reload();
}

} // namespace kw

#include "moc_screen_support.cpp"
