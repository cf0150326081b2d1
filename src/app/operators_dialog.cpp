/*
 * Builds the operator screens on top of OperatorService. A list dialog's add, edit and delete
 * commands open OperatorEditDialog or ask before removing, and a separate dialog changes the
 * logged-in operator's own password. Every store call runs inside ui::storeGuard, and a screen
 * goes on only when the guard reports the call done. Refusals come back as OperatorRefusal values:
 * the message is shown and the field decides where the focus goes. The list reloads after each
 * change that succeeded, and operatorsScreen and changePasswordScreen just run the matching dialog
 * modally.
 */
#include "app/operators_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include "app/operators.h"
#include "app/system_screens.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/store_guard.h"

namespace kw {

namespace {
const QString kErrorTitle = QStringLiteral("错误");

// Both password boxes get this setup: typed text is masked and capped at 64 characters. The number
// and name boxes get no cap, so their length is left to the service's checks.
QLineEdit* hiddenEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(64);
    return e;
}
} // namespace

// ---- the list --------------------------------------------------------------------------------

OperatorsDialog::OperatorsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("操作员设置"));
    setObjectName(QStringLiteral("operatorsDialog"));
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a text-only toolbar action and gives its button widget an object name, such as
    // "addButton", so each command can be found by that name.
    auto action = [bar](const QString& caption, const char* name) {
        QAction* a = bar->addAction(caption);
        bar->widgetForAction(a)->setObjectName(QString::fromLatin1(name));
        return a;
    };
    connect(action(QStringLiteral("添加"), "addButton"), &QAction::triggered, this, &OperatorsDialog::addOperator);
    connect(action(QStringLiteral("修改"), "editButton"), &QAction::triggered, this, &OperatorsDialog::editOperator);
    connect(action(QStringLiteral("删除"), "deleteButton"), &QAction::triggered, this, &OperatorsDialog::deleteOperator);
    connect(action(QStringLiteral("退出"), "exitButton"), &QAction::triggered, this, &QDialog::reject);

    m_grid = new ui::Grid({QStringLiteral("编号"), QStringLiteral("登陆名称"), QStringLiteral("当前状态")}, this);
    m_grid->setObjectName(QStringLiteral("operatorGrid"));
    m_grid->setShares({{0, 32}, {1, 32}, {2, 36}});
    // A double click on a row runs the edit command, with the same refusals for an empty row or
    // the default user.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { editOperator(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
    resize(480, 360);
    reload();
}

// Rows are gathered inside the guard and handed to the grid afterwards. If list() fails, rows
// stays empty and the grid is cleared.
void OperatorsDialog::reload() {
    QList<QStringList> rows;
    ui::storeGuard(this, [&] {
        for (const OperatorListRow& r : OperatorService(mainStore()).list()) rows << QStringList{r.number, r.name, r.state};
    });
    m_grid->setRows(rows);
}

void OperatorsDialog::addOperator() {
    OperatorEditDialog d(QString(), this);
    if (d.exec() == QDialog::Accepted) {
        reload();
        // Selects the last row, which is where the operator just added appears when the list comes
        // back in entry order.
        m_grid->selectRow(m_grid->rowCount() - 1);
    }
}

void OperatorsDialog::editOperator() {
    const int row = m_grid->selectedRow();
    // With nothing selected, or a row without a name, nothing happens. The name column, not the
    // number, decides the default-user check below.
    if (row < 0 || m_grid->cell(row, 1).isEmpty()) return;
    if (m_grid->cell(row, 1) == kDefaultOperator) {
        ui::info(this, QStringLiteral("系统默认用户禁止修改！"));
        return;
    }
    // The number column identifies the operator to the service. The dialog loads him in its
    // constructor, so loaded() is known before exec().
    OperatorEditDialog d(m_grid->cell(row, 0), this);
    // The operator may have been deleted since the list was read. In that case the list is
    // refreshed instead of opening an empty form.
    if (!d.loaded()) {
        ui::info(this, QStringLiteral("此操作员已经不存在！"));
        reload();
        return;
    }
    if (d.exec() == QDialog::Accepted) {
        reload();
        // After reloading, the same row index is selected again.
        m_grid->selectRow(row);
    }
}

void OperatorsDialog::deleteOperator() {
    const int row = m_grid->selectedRow();
    // With no selection, an empty name goes to deleteRefusal, so that function decides this case
    // too. Removal itself uses the number from column 0.
    const QString name = row < 0 ? QString() : m_grid->cell(row, 1);
    if (ui::refusalShown(this, OperatorService::deleteRefusal(name))) return;
    if (!ui::ask(this, QStringLiteral("删除后无法恢复，确定删除吗？"))) return;
    // The list is reloaded only when the removal completed.
    if (ui::storeGuard(this, [&] { OperatorService(mainStore()).remove(m_grid->cell(row, 0)); }).done()) reload();
}

// ---- add / edit -----------------------------------------------------------------------------

OperatorEditDialog::OperatorEditDialog(const QString& number, QWidget* parent)
    : QDialog(parent), m_adding(number.isEmpty()) {
    // m_adding is true only for an empty number, and it picks both the title and whether the
    // constructor loads an existing operator.
    setWindowTitle(m_adding ? QStringLiteral("添加操作员") : QStringLiteral("修改操作员"));
    setObjectName(QStringLiteral("operatorEditDialog"));

    // Neither box cuts what is typed or pasted: the logic refuses what is too long.
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("numberEdit"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    m_password = hiddenEdit(this);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_confirm = hiddenEdit(this);
    m_confirm->setObjectName(QStringLiteral("confirmEdit"));
    m_state = new QComboBox(this);
    m_state->addItems({QStringLiteral("可用"), QStringLiteral("停用")});
    m_kitchen = new QCheckBox(QStringLiteral("后厨管理员"), this);
    m_kitchen->setObjectName(QStringLiteral("kitchenBox"));

    auto* info = new QGroupBox(QStringLiteral("操作员信息"), this);
    auto* form = new QFormLayout(info);
    form->addRow(QStringLiteral("编    号："), m_number);
    form->addRow(QStringLiteral("登陆名称："), m_name);
    form->addRow(QStringLiteral("口    令："), m_password);
    form->addRow(QStringLiteral("确认口令："), m_confirm);
    form->addRow(QStringLiteral("当前状态："), m_state);
    form->addRow(QString(), m_kitchen);

    m_rights = new QListWidget(this);
    m_rights->setObjectName(QStringLiteral("rightsList"));
    m_rights->setSelectionMode(QAbstractItemView::MultiSelection);
    m_rights->addItems(rightColumns());
    m_all = new QCheckBox(QStringLiteral("全选"), this);
    m_all->setObjectName(QStringLiteral("allBox"));
    auto* rights = new QGroupBox(QStringLiteral("操作员权限"), this);
    auto* rightsLayout = new QVBoxLayout(rights);
    rightsLayout->addWidget(m_rights, 1);
    rightsLayout->addWidget(m_all);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("exitButton"));
    save->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);

    auto* columns = new QHBoxLayout;
    columns->addWidget(info, 1);
    columns->addWidget(rights, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(save, &QPushButton::clicked, this, &OperatorEditDialog::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // "全选" is a command on the list, not a state of it: a click selects or clears all.
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) {
        if (on) m_rights->selectAll();
        else m_rights->clearSelection();
    });
    // What a kitchen manager may do is decided at the kitchen board; the box only locks the list.
    connect(m_kitchen, &QCheckBox::toggled, this, [this](bool on) {
        m_rights->setEnabled(!on);
        m_all->setEnabled(!on);
    });

    if (!m_adding) {
        std::optional<OperatorForm> f;
        // m_loaded becomes false when the guard did not finish or load() returned nothing; the
        // list dialog checks it before calling exec().
        m_loaded = ui::storeGuard(this, [&] { f = OperatorService(mainStore()).load(number); }).done() && f.has_value();
        if (f) {
            m_number->setText(f->number);
            m_name->setText(f->name);
            // Only "停用" selects the second entry; any other stored state shows as "可用".
            m_state->setCurrentIndex(f->state == u"停用" ? 1 : 0);
            bool all = true;
            // The loop indexes list rows 0 to kRightCount-1, so rightColumns() must supply at
            // least that many items, in the order of OperatorForm::rights.
            for (int i = 0; i < kRightCount; ++i) {
                m_rights->item(i)->setSelected(f->rights[size_t(i)]);
                // "全选" starts ticked only when every right is granted; a single missing right
                // leaves it clear.
                all = all && f->rights[size_t(i)];
            }
            m_all->setChecked(all);
        }
        // Editing changes neither the number nor the password (that is "修改口令").
        m_number->setEnabled(false);
        m_password->setEnabled(false);
        m_confirm->setEnabled(false);
        m_name->setFocus();
    } else {
        m_number->setFocus();
    }
}

// Collects the boxes into an OperatorForm. The state is the combo's current text, and each right
// is whether its list row is selected. When editing, the password boxes are disabled and empty.
OperatorForm OperatorEditDialog::form() const {
    OperatorForm f;
    f.number = m_number->text();
    f.name = m_name->text();
    f.password = m_password->text();
    f.confirm = m_confirm->text();
    f.state = m_state->currentText();
    for (int i = 0; i < kRightCount; ++i) f.rights[size_t(i)] = m_rights->item(i)->isSelected();
    return f;
}

void OperatorEditDialog::save() {
    OperatorRefusal r;
    if (!ui::storeGuard(this, [&] {
            OperatorService svc(mainStore());
            // The form is read inside the guard. A new operator goes to add(); an existing one
            // goes to edit(), which finds him by number.
            r = m_adding ? svc.add(form()) : svc.edit(form());
        }).done())
        return;
    if (r.refused()) {
        ui::info(this, r.message());
        // A refusal that names the number, name or password field moves the focus there; any other
        // field leaves the focus where it was.
        switch (r.field()) {
        case OperatorField::Number: m_number->setFocus(); break;
        case OperatorField::Name: m_name->setFocus(); break;
        case OperatorField::Password: m_password->setFocus(); break;
        default: break;
        }
        return;
    }
    ui::info(this, m_adding ? QStringLiteral("操作员添加成功！") : QStringLiteral("操作员修改成功！"));
    // accept() makes exec() return Accepted, which is what the list dialog waits for before it
    // reloads and reselects.
    accept();
}

// ---- own password ------------------------------------------------------------------------------

ChangePasswordDialog::ChangePasswordDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("修改口令"));
    setObjectName(QStringLiteral("changePasswordDialog"));
    auto* note = new QLabel(QStringLiteral("注意：只能修改当前操作员口令"), this);
    note->setProperty("role", "warn");
    m_old = hiddenEdit(this);
    m_old->setObjectName(QStringLiteral("oldEdit"));
    m_new = hiddenEdit(this);
    m_new->setObjectName(QStringLiteral("newEdit"));
    m_confirm = hiddenEdit(this);
    m_confirm->setObjectName(QStringLiteral("confirmEdit"));
    for (QLineEdit* e : {m_old, m_new, m_confirm}) {
        e->setMinimumWidth(200);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("请输入旧口令："), m_old);
    form->addRow(QStringLiteral("请输入新口令："), m_new);
    form->addRow(QStringLiteral("请确认新口令："), m_confirm);
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("exitButton"));
    save->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 12);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(save, &QPushButton::clicked, this, &ChangePasswordDialog::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    m_old->setFocus();
}

void ChangePasswordDialog::save() {
    // The number comes from the session, so only the logged-in operator's password can be changed
    // here.
    const QString number = session().operatorNumber;
    // Shared by both calls, this returns false when nothing was refused. A new-password refusal
    // clears the two new boxes; an old-password refusal clears all three; any other refusal closes
    // the dialog.
    auto handle = [this](const OperatorRefusal& r) {
        if (!r.refused()) return false;
        ui::info(this, r.message());
        if (r.field() == OperatorField::NewPassword) {
            m_new->clear();
            m_confirm->clear();
            m_new->setFocus();
        } else if (r.field() == OperatorField::OldPassword) {
            m_old->clear();
            m_new->clear();
            m_confirm->clear();
            m_old->setFocus();
        } else {
            reject();   // the operator is gone
        }
        return true;
    };
    OperatorRefusal r;
    // The check writes nothing, so the question below is asked only when the same input would
    // pass.
    if (!ui::storeGuard(this, [&] { r = OperatorService(mainStore()).checkOwnPassword(number, m_old->text(), m_new->text(), m_confirm->text()); }).done())
        return;
    if (handle(r)) return;
    if (!ui::ask(this, QStringLiteral("确定修改口令吗？"), ui::kInfoTitle, QMessageBox::Information)) return;
    // The change gets the same typed values and its refusals go through the same handler, because
    // the store can change while the question is open.
    if (!ui::storeGuard(this, [&] { r = OperatorService(mainStore()).changeOwnPassword(number, m_old->text(), m_new->text(), m_confirm->text()); }).done())
        return;
    if (handle(r)) return;
    ui::info(this, QStringLiteral("新口令已经生效，请牢记新口令！"));
    accept();
}

// Each screen builds its dialog on the stack, runs it modally and discards it when exec() returns.
void operatorsScreen(QWidget* parent) {
    OperatorsDialog d(parent);
    d.exec();
}

void changePasswordScreen(QWidget* parent) {
    ChangePasswordDialog d(parent);
    d.exec();
}

} // namespace kw
