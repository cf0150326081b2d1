/*
 * Lets the operator list, add, edit and delete member types through two modal dialogs that call
 * the member-type functions of members.h against mainStore(). MemberTypeDialog shows the types in
 * a CellTableView. Its add and modify buttons open a MemberTypeFormDialog, and the list is
 * reloaded from the store only when that form is accepted. The form checks the discount ratio as
 * it is typed, tidies the ratio and points when their boxes lose focus, and saves through
 * AddMemberType or EditMemberType inside ui::storeGuard. Deletion tests whether the type is in use
 * before asking, then deletes it and drops the row from the grid without reloading.
 */
#include "backoffice/member_type_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include "ui/button_row.h"
#include "ui/cell_table_view.h"
#include "backoffice/members.h"
#include "backoffice/money_screens.h"
#include "data/limits.h"
#include "data/database.h"
#include "data/stores.h"
#include "ui/message.h"
#include "ui/store_guard.h"

namespace kw {

MemberTypeFormDialog::MemberTypeFormDialog(QWidget* parent, const QStringList* row) : QDialog(parent), m_adding(row == nullptr) {
    setWindowTitle(m_adding ? QStringLiteral("会员类型添加") : QStringLiteral("会员类型修改"));
    setObjectName(QStringLiteral("memberTypeFormDialog"));
    setModal(true);
    m_type = money_ui::textBox(this);
    // The modify row holds the type, ratio and points in columns 0, 1 and 2, the order
    // MemberTypeRows writes them; add mode starts from ratio 1 and 100 points.
    m_ratio = new QLineEdit(m_adding ? QStringLiteral("1") : row->value(1), this);
    // Digits and one point; the value itself (0…1) is checked on every edit.
    m_ratio->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}\\.?[0-9]{0,4}")), m_ratio));
    m_points = money_ui::digitsBox(m_adding ? QStringLiteral("100") : row->value(2), kMaxPoints, QStringLiteral("初始积分"), this);
    if (!m_adding) {
        m_type->setText(row->value(0));
        // The type is the key the update matches on, so it cannot be changed here.
        m_type->setEnabled(false);
    }
    // Seeds the last accepted ratio text so the first refused keystroke has something to fall back
    // to.
    m_previousRatio = m_ratio->text();

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("会员类型："), this), 0, 0);
    g->addWidget(m_type, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("打折比率："), this), 1, 0);
    g->addWidget(m_ratio, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("初始积分："), this), 2, 0);
    g->addWidget(m_points, 2, 1);
    auto* note = new QLabel(QStringLiteral("注：1为不打折，0.8为八折。"), this);
    note->setProperty("role", "remark");
    g->addWidget(note, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = ui::addButton(buttons, QStringLiteral("保存"), "saveButton", this);
    m_exit = ui::addButton(buttons, QStringLiteral("退出"), "exitButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->addLayout(g);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    // textEdited fires only for the user's typing, not for setText, so restoring the previous text
    // here does not re-enter this handler. Example: with "0.8" accepted, typing "5" in front gives
    // "50.8", which the validator lets through but RatioInputRefusal refuses, so "0.8" comes back.
    connect(m_ratio, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const Refusal r = RatioInputRefusal(text); r.refused()) {
            m_ratio->setText(m_previousRatio);
            ui::info(this, r.message());
            return;
        }
        m_previousRatio = text;
    });
    // Both boxes are watched for focus-out in eventFilter.
    m_ratio->installEventFilter(this);
    m_points->installEventFilter(this);
    connect(m_save, &QPushButton::clicked, this, &MemberTypeFormDialog::save);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    (m_adding ? m_type : m_ratio)->setFocus();
}

bool MemberTypeFormDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        // Example: "" or "0" becomes "1" through NormalizedRatio.
        if (watched == m_ratio) m_ratio->setText(NormalizedRatio(m_ratio->text()));
        // An emptied points box reads "0" instead of staying blank.
        if (watched == m_points && m_points->text().isEmpty()) m_points->setText(QStringLiteral("0"));
    }
    // Every event is passed on, so the filter only adjusts text and never swallows the focus-out.
    return QDialog::eventFilter(watched, e);
}

void MemberTypeFormDialog::save() {
    // The ratio is normalized here too, so what is saved does not depend on a focus-out having run
    // first.
    const MemberTypeForm f{m_type->text(), NormalizedRatio(m_ratio->text()), m_points->text()};
    bool carriedOn = false;   // no refusal, no store failure
    // carriedOn is set only at the end of the lambda, so a refusal, or anything else that stops
    // the lambda inside storeGuard, leaves the dialog open.
    ui::storeGuard(this, [&] {
        const Refusal r = m_adding ? AddMemberType(mainStore(), f) : EditMemberType(mainStore(), f);
        if (r.refused()) {
            ui::info(this, r.message());
            m_type->setFocus();
            return;
        }
        carriedOn = true;
    });
    if (!carriedOn) return;
    accept();
}

MemberTypeDialog::MemberTypeDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("会员类型管理"));
    setObjectName(QStringLiteral("memberTypeDialog"));
    setModal(true);
    resize(460, 420);
    // Three columns in MemberTypeHeaders order; columns 1 and 2, the ratio and the initial points,
    // are marked numeric.
    m_view = new CellTableView(MemberTypeHeaders(), {1300, 1100, 1500}, this);
    m_view->cells()->setNumericColumns({1, 2});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* add = ui::addButton(buttons, QStringLiteral("添加类型"), "addTypeButton", this);
    QPushButton* modify = ui::addButton(buttons, QStringLiteral("修改类型"), "modifyTypeButton", this);
    QPushButton* remove = ui::addButton(buttons, QStringLiteral("删除类型"), "deleteTypeButton", this);
    QPushButton* exit = ui::addButton(buttons, QStringLiteral("退出"), "exitButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &MemberTypeDialog::addType);
    connect(modify, &QPushButton::clicked, this, &MemberTypeDialog::modifyType);
    connect(remove, &QPushButton::clicked, this, &MemberTypeDialog::deleteType);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Filled once on opening; later fills happen only after an accepted form.
    reload();
}

void MemberTypeDialog::reload() {
    ui::storeGuard(this, [&] {
        // If MemberTypeRows does not return, setRows is not reached and the grid keeps the rows it
        // had.
        m_view->setRows(MemberTypeRows(mainStore()));
    });
}

void MemberTypeDialog::addType() {
    MemberTypeFormDialog d(this);
    if (d.exec() == QDialog::Accepted) reload();
}

void MemberTypeDialog::modifyType() {
    const QStringList row = m_view->selectedCells();
    // An empty type cell means no type is selected, so no form opens.
    if (row.value(0).isEmpty()) return;
    // The position is kept so the same type can be selected again after the reload: an edit keeps
    // the type and its ID, and the list is ordered by ID.
    const int at = m_view->selectedRow();
    MemberTypeFormDialog d(this, &row);
    if (d.exec() != QDialog::Accepted) return;
    reload();
    m_view->selectRow(at);
}

void MemberTypeDialog::deleteType() {
    const int at = m_view->selectedRow();
    const QStringList row = m_view->selectedCells();
    // A selection without ratio text is treated as having no type to delete.
    if (row.value(1).isEmpty()) {
        ui::info(this, QStringLiteral("无会员类型删除！  "));
        return;
    }
    bool carriedOn = false;   // no refusal, no store failure
    ui::storeGuard(this, [&] {
        // The in-use test comes before the question, as the operator expects; the delete
        // names it again.
        if (MemberTypeInUse(mainStore(), row.value(0))) {
            ui::info(this, QStringLiteral("  此会员类型正在使用，暂时不能删除！   "));
            return;
        }
        if (!ui::ask(this, QStringLiteral("确定删除此会员类型吗？ \r\n(注：删除后不可恢复)"))) return;
        // DeleteMemberType tests use again within its delete statement, so a member given this
        // type after the question still blocks the delete.
        if (const Refusal r = DeleteMemberType(mainStore(), row.value(0)); r.refused()) {
            ui::info(this, r.message());
            return;
        }
        carriedOn = true;
    });
    if (!carriedOn) return;
    // Only the selected row leaves the grid; no reload from the store follows.
    m_view->cells()->removeRow(at);
}

// Runs the management dialog modally and returns once it closes.
void memberTypesScreen(QWidget* parent) {
    MemberTypeDialog d(parent);
    d.exec();
}

} // namespace kw
