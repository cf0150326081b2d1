/*
 * Defines three modal dialogs for member upkeep. MemberFormDialog gathers its widgets into a
 * MemberForm and passes it to AddMember or EditMember, according to whether it was given a row.
 * RechargeDialog collects whole-yuan amounts and points, asks for confirmation, then calls
 * RechargeMember. MemberManageDialog shows a members tab and a recharges tab, each with a search
 * box, a table and buttons. After an add, edit, delete or recharge it patches the affected row in
 * place instead of reloading the list. Store calls run inside ui::storeGuard, and a guard that is
 * not done is treated as a failed call.
 */
#include "backoffice/member_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "ui/button_row.h"
#include "ui/cell_table_view.h"
#include "backoffice/money_screens.h"
#include "data/limits.h"
#include "backoffice/recharge.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "ui/message.h"
#include "ui/store_guard.h"

namespace kw {

namespace {

// The birthday and expiry strings are both read and written in this format. A stored string in
// another format parses as invalid, and the picker then keeps today's date.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Each picker starts at today and opens a calendar popup.
QDateEdit* datePicker(QWidget* parent) {
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(kDateFormat);
    return d;
}

QLabel* caption(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

// Collects the widths for member list columns 0 through 15, in column order.
QList<int> memberTwips() {
    QList<int> t;
    for (int c = 0; c < 16; ++c) t << MemberColumnTwips(c);
    return t;
}

} // namespace

// ---- member form ---------------------------------------------------------------------------

MemberFormDialog::MemberFormDialog(QWidget* parent, const QStringList* row) : QDialog(parent), m_adding(row == nullptr) {
    // m_adding is true only when no row was passed. The rest of the constructor and save() branch
    // on it.
    setWindowTitle(m_adding ? QStringLiteral("添加会员") : QStringLiteral("编辑会员"));
    setObjectName(QStringLiteral("memberFormDialog"));
    setModal(true);

    m_number = money_ui::textBox(this);
    m_name = money_ui::textBox(this);
    m_phone = money_ui::textBox(this);
    // Points are digits only, capped at kMaxPoints.
    m_points = money_ui::digitsBox(QStringLiteral("0"), kMaxPoints, QStringLiteral("积分"), this);
    m_password = money_ui::textBox(this);
    m_confirmation = money_ui::textBox(this);
    // Both password boxes start disabled. Only checking m_usesPassword enables them.
    for (QLineEdit* p : {m_password, m_confirmation}) {
        p->setEchoMode(QLineEdit::Password);
        p->setEnabled(false);
    }
    m_gender = new QComboBox(this);
    m_gender->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_card = new QComboBox(this);
    m_card->addItems({kDiscountCard, kStoredValueCard});
    m_type = new QComboBox(this);
    m_state = new QComboBox(this);
    m_state->addItems({QStringLiteral("可用"), QStringLiteral("停用")});
    m_birthday = datePicker(this);
    m_expiry = datePicker(this);
    // The expiry picker is enabled only while m_expires is checked, through the toggled connection
    // below.
    m_expiry->setEnabled(false);
    m_expires = new QCheckBox(QStringLiteral("失效日期："), this);
    m_usesPassword = new QCheckBox(QStringLiteral("是否使用密码"), this);

    auto* box = new QGroupBox(QStringLiteral("会员信息"), this);
    auto* g = new QGridLayout(box);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(8);
    g->addWidget(caption(QStringLiteral("会员编号："), box), 0, 0);
    g->addWidget(m_number, 0, 1);
    g->addWidget(caption(QStringLiteral("会员姓名："), box), 0, 2);
    g->addWidget(m_name, 0, 3);
    g->addWidget(caption(QStringLiteral("会员性别："), box), 1, 0);
    g->addWidget(m_gender, 1, 1);
    g->addWidget(caption(QStringLiteral("会员生日："), box), 1, 2);
    g->addWidget(m_birthday, 1, 3);
    g->addWidget(caption(QStringLiteral("联系电话："), box), 2, 0);
    g->addWidget(m_phone, 2, 1);
    g->addWidget(caption(QStringLiteral("卡类型："), box), 2, 2);
    g->addWidget(m_card, 2, 3);
    g->addWidget(caption(QStringLiteral("会员类型："), box), 3, 0);
    g->addWidget(m_type, 3, 1);
    g->addWidget(caption(QStringLiteral("当前积分："), box), 3, 2);
    g->addWidget(m_points, 3, 3);
    g->addWidget(m_expires, 4, 0);
    g->addWidget(m_expiry, 4, 1);
    g->addWidget(caption(QStringLiteral("当前状态："), box), 4, 2);
    g->addWidget(m_state, 4, 3);
    g->addWidget(m_usesPassword, 5, 0, 1, 2);
    g->addWidget(caption(QStringLiteral("设置密码："), box), 6, 0);
    g->addWidget(m_password, 6, 1);
    g->addWidget(caption(QStringLiteral("确认密码："), box), 6, 2);
    g->addWidget(m_confirmation, 6, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = ui::addButton(buttons, QStringLiteral("保存"), "saveButton", this);
    m_cancel = ui::addButton(buttons, QStringLiteral("取消"), "cancelButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 12);
    layout->addWidget(box);
    layout->addLayout(buttons);

    // The type list is filled after the layout is built. In edit mode, a stored type missing from
    // it is appended further down.
    ui::storeGuard(this, [&] {
        m_type->addItems(MemberTypeNames(mainStore()));
    });

    connect(m_expires, &QCheckBox::toggled, m_expiry, &QWidget::setEnabled);
    // Unchecking also clears both boxes, so form() never carries a leftover password while
    // usesPassword is false.
    connect(m_usesPassword, &QCheckBox::toggled, this, [this](bool on) {
        m_password->setEnabled(on);
        m_confirmation->setEnabled(on);
        if (!on) { m_password->clear(); m_confirmation->clear(); }
    });
    connect(m_save, &QPushButton::clicked, this, &MemberFormDialog::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both filters act on focus-out: an empty points box becomes 0, and a password of refused
    // length is cleared.
    m_points->installEventFilter(this);
    m_password->installEventFilter(this);

    if (m_adding) {
        // A new member starts with the initial points of the type shown, as when it is chosen.
        auto copyPoints = [this](const QString& type) {
            // If InitialPoints has no value, the box is left as it is. A DbError is swallowed, so
            // a failed lookup also leaves the box unchanged rather than aborting the dialog.
            try {
                if (const std::optional<int> p = InitialPoints(mainStore(), type)) m_points->setText(QString::number(*p));
            } catch (const DbError&) {}
        };
        connect(m_type, &QComboBox::currentTextChanged, this, copyPoints);
        // This call is made by hand because the combo was filled before the connection, so no
        // currentTextChanged arrives for the type already shown.
        copyPoints(m_type->currentText());
        m_number->setFocus();
        return;
    }

    // Edit: number, card type and points are shown, never written from here.
    m_number->setText(row->value(McNumber));
    // In edit mode the number is the key that save() and the manager's reload use, so it cannot be
    // changed here.
    m_number->setEnabled(false);
    m_name->setText(row->value(McName));
    // Columns 3 to 8 are read by raw index. QStringList::value returns an empty string past the
    // end, so a short row leaves the defaults in place. An unparsable birthday keeps today's date.
    m_gender->setCurrentText(row->value(3));
    if (const QDate b = QDate::fromString(row->value(4), kDateFormat); b.isValid()) m_birthday->setDate(b);
    m_phone->setText(row->value(5));
    // Expiry is shown only when column 6 reads 是. Otherwise the checkbox stays off, and form()
    // sends an empty expiryDate.
    if (row->value(6) == u"是") {
        m_expires->setChecked(true);
        if (const QDate x = QDate::fromString(row->value(8), kDateFormat); x.isValid()) m_expiry->setDate(x);
    }
    m_card->setCurrentText(row->value(McCardType));
    m_card->setEnabled(false);
    // A stored type that is no longer in the list is appended. Without this, setCurrentText would
    // fail and saving would silently write the first listed type.
    if (m_type->findText(row->value(McMemberType)) < 0) m_type->addItem(row->value(McMemberType));
    m_type->setCurrentText(row->value(McMemberType));
    m_points->setText(row->value(McPoints));
    // Points are shown read-only, so editing a member cannot rewrite the balance of points.
    m_points->setReadOnly(true);
    m_state->setCurrentText(row->value(McState));
    if (row->value(McUsesPassword) == u"是") {
        // The stored password is a hash: both boxes start empty and, left empty, keep it.
        m_usesPassword->setChecked(true);
        m_password->setPlaceholderText(QStringLiteral("不修改请留空"));
    }
    m_name->setFocus();
}

// The value is trimmed, unlike form().number. The manager uses this trimmed value to fetch the
// saved row.
QString MemberFormDialog::number() const { return m_number->text().trimmed(); }

// Takes a snapshot of the widgets. Empty points turn into 0 through toInt, and expiryDate is empty
// whenever the expiry box is unchecked.
MemberForm MemberFormDialog::form() const {
    MemberForm f;
    f.number = m_number->text();
    f.name = m_name->text();
    f.gender = m_gender->currentText();
    f.birthday = m_birthday->date().toString(kDateFormat);
    f.phone = m_phone->text();
    f.expires = m_expires->isChecked();
    f.expiryDate = f.expires ? m_expiry->date().toString(kDateFormat) : QString();
    f.cardType = m_card->currentText();
    f.memberType = m_type->currentText();
    f.points = m_points->text().toInt();
    f.state = m_state->currentText();
    f.usesPassword = m_usesPassword->isChecked();
    f.password = m_password->text();
    f.confirmation = m_confirmation->text();
    return f;
}

// Does the password check only while the dialog is visible, so focus lost during hiding or closing
// raises no message.
bool MemberFormDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        if (watched == m_points && m_points->text().isEmpty()) m_points->setText(QStringLiteral("0"));
        if (watched == m_password && isVisible()) {
            // A refused length clears only the password box; the confirmation box keeps its text.
            if (const Refusal r = PasswordLengthRefusal(m_password->text()); r.refused()) {
                m_password->clear();
                ui::info(this, r.message());
            }
        }
    }
    // The event is always passed on, so the boxes keep their normal focus-out handling.
    return QDialog::eventFilter(watched, e);
}

// When the guard is not done, the dialog stays open with its input intact. On a refusal, the
// dialog shows the message and moves focus to the field the refusal names.
void MemberFormDialog::save() {
    MemberRefusal r;
    if (!ui::storeGuard(this, [&] {
        r = m_adding ? AddMember(mainStore(), form()) : EditMember(mainStore(), form());
    }).done())
        return;
    if (!r.refused()) { accept(); return; }
    // A password mismatch clears both boxes, so the user retypes both from scratch.
    if (r.field() == MemberField::PasswordAgain) { m_password->clear(); m_confirmation->clear(); }
    ui::info(this, r.message());
    switch (r.field()) {
    case MemberField::Number: m_number->setFocus(); break;
    case MemberField::Name: m_name->setFocus(); break;
    case MemberField::Password:
    case MemberField::PasswordAgain: m_password->setFocus(); break;
    case MemberField::None: break;
    }
}

// ---- recharge ------------------------------------------------------------------------------

RechargeDialog::RechargeDialog(const QString& number, const QString& name, const QString& balance, QWidget* parent)
    : QDialog(parent), m_number(number) {
    setWindowTitle(QStringLiteral("会员充值"));
    setObjectName(QStringLiteral("rechargeDialog"));
    setModal(true);
    auto readOnly = [this](const QString& text) {
        auto* box = new QLineEdit(text, this);
        box->setReadOnly(true);
        return box;
    };
    // Whole yuan inside the amount range; whole points.
    const qint64 maxYuan = kMaxAmount.raw() / Money::fromYuan(1).raw();
    m_amount = money_ui::digitsBox(QStringLiteral("0"), maxYuan, QStringLiteral("金额"), this);
    // The bonus shares the amount cap. Only the amount must be non-zero, in recharge().
    m_bonus = money_ui::digitsBox(QStringLiteral("0"), maxYuan, QStringLiteral("金额"), this);
    m_points = money_ui::digitsBox(QStringLiteral("0"), kMaxPoints, QStringLiteral("积分"), this);
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(10);
    const QList<QPair<QString, QLineEdit*>> rows = {
        {QStringLiteral("会员编号："), readOnly(number)}, {QStringLiteral("会员姓名："), readOnly(name)},
        {QStringLiteral("卡内余额："), readOnly(balance)}, {QStringLiteral("充值金额："), m_amount},
        {QStringLiteral("奖励金额："), m_bonus}, {QStringLiteral("奖励积分："), m_points}};
    for (int i = 0; i < rows.size(); ++i) {
        g->addWidget(caption(rows[i].first, this), i, 0);
        g->addWidget(rows[i].second, i, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_recharge = ui::addButton(buttons, QStringLiteral("充值"), "rechargeButton", this);
    m_cancel = ui::addButton(buttons, QStringLiteral("取消"), "cancelButton", this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(12);
    layout->addLayout(g);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    // Each of the three boxes refills an empty entry with 0 on focus-out, so toLongLong in
    // recharge() sees a number.
    for (QLineEdit* b : {m_amount, m_bonus, m_points}) b->installEventFilter(this);
    connect(m_recharge, &QPushButton::clicked, this, &RechargeDialog::recharge);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_amount->setFocus();
    m_amount->selectAll();
}

// qobject_cast skips any watched object that is not a line edit. Only the three money and points
// boxes are installed here.
bool RechargeDialog::eventFilter(QObject* watched, QEvent* e) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && e->type() == QEvent::FocusOut && box->text().isEmpty()) box->setText(QStringLiteral("0"));
    return QDialog::eventFilter(watched, e);
}

void RechargeDialog::recharge() {
    // toLongLong gives 0 for empty text, which the zero-amount check just below then catches.
    const RechargeInput in{m_number, Money::fromYuan(m_amount->text().toLongLong()),
                           Money::fromYuan(m_bonus->text().toLongLong()), m_points->text().toLongLong()};
    if (in.amount == Money()) {
        ui::info(this, QStringLiteral("请输入充值金额！"));
        m_amount->setFocus();
        return;
    }
    // Declining the confirmation returns with the dialog open and the input kept.
    if (!ui::confirmed(this, RechargeQuestion(in))) return;
    bool carriedOn = false;   // no refusal, no store failure
    ui::storeGuard(this, [&] {
        const Result<RechargeOutcome> r = RechargeMember(mainStore(), session().operatorName, in);
        if (r.refused()) {
            ui::info(this, r.message());
            return;
        }
        // m_done is what the manager reads after exec() to decide whether to refresh the member
        // row. It is set only when RechargeMember did not refuse.
        m_done = true;
        ui::info(this, RechargeDoneText(*r));
        carriedOn = true;
    });
    // On a refusal or a store failure the dialog stays open, so the amounts can be corrected and
    // sent again.
    if (!carriedOn) return;
    accept();
}

// ---- member management ---------------------------------------------------------------------

MemberManageDialog::MemberManageDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("会员信息管理"));
    setObjectName(QStringLiteral("memberManageDialog"));
    setModal(true);
    // The member and recharge lists are wide tables, so the dialog opens at a fixed larger size.
    resize(1100, 620);

    // The title text is reused as the report title for printing and export.
    auto titleLabel = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setProperty("role", "accentTitle");
        return l;
    };
    // One tab: title and search above the list, count and buttons below.
    using Buttons = QList<std::pair<QString, const char*>>;   // caption, object name
    // search and count are references, so building a page also sets the matching member pointers.
    // The buttons are appended to made in list order, and the connections below index into that
    // order.
    auto page = [&](const char* name, QLabel* title, QLineEdit*& search, CellTableView* view, QLabel*& count,
                    const Buttons& pageButtons, QList<QPushButton*>& made, std::function<void()> query) {
        auto* w = new QWidget(this);
        w->setObjectName(QString::fromLatin1(name));
        auto* top = new QHBoxLayout;
        top->addWidget(title);
        top->addStretch();
        top->addWidget(caption(QStringLiteral("编号/姓名："), w));
        search = new QLineEdit(w);
        search->setMaximumWidth(180);
        top->addWidget(search);
        QPushButton* find = ui::addButton(top, QStringLiteral("查询"), "queryButton", w);
        // The query button and Enter in the search box run the same query.
        connect(find, &QPushButton::clicked, this, query);
        connect(search, &QLineEdit::returnPressed, this, query);
        auto* bottom = new QHBoxLayout;
        count = new QLabel(w);
        bottom->addWidget(count);
        bottom->addStretch();
        for (const auto& [buttonCaption, buttonName] : pageButtons) made << ui::addButton(bottom, buttonCaption, buttonName, w);
        auto* v = new QVBoxLayout(w);
        v->addLayout(top);
        v->addWidget(view, 1);
        v->addLayout(bottom);
        return w;
    };

    m_members = new CellTableView(MemberListHeaders(), memberTwips(), this);
    m_members->cells()->setNumericColumns({McPoints, McSpent, McBalance});
    // The seven recharge columns get fixed widths. Columns 2 to 4 are numeric.
    m_recharges = new CellTableView(RechargeHeaders(), {1000, 1000, 1100, 1100, 1000, 1200, 1000}, this);
    m_recharges->cells()->setNumericColumns({2, 3, 4});
    m_memberTitle = titleLabel(QStringLiteral("会员信息"));
    m_rechargeTitle = titleLabel(QStringLiteral("会员充值清单"));

    QList<QPushButton*> mb, rb;
    QWidget* members = page("memberPage", m_memberTitle, m_memberSearch, m_members, m_memberCount,
                            {{QStringLiteral("添加"), "addButton"}, {QStringLiteral("编辑"), "editButton"},
                             {QStringLiteral("删除"), "deleteButton"}, {QStringLiteral("充值"), "rechargeButton"},
                             {QStringLiteral("导出Excel"), "exportButton"}, {QStringLiteral("打印"), "printButton"},
                             {QStringLiteral("退出"), "exitButton"}},
                            mb, [this] { queryMembers(); });
    QWidget* recharges = page("rechargePage", m_rechargeTitle, m_rechargeSearch, m_recharges, m_rechargeCount,
                              {{QStringLiteral("删除"), "deleteButton"}, {QStringLiteral("导出Excel"), "exportButton"},
                               {QStringLiteral("打印"), "printButton"}, {QStringLiteral("退出"), "exitButton"}},
                              rb, [this] { queryRecharges(); });
    // The mb and rb indexes follow the caption lists above, so reordering one list means
    // reordering these connections too.
    connect(mb[0], &QPushButton::clicked, this, &MemberManageDialog::addMember);
    connect(mb[1], &QPushButton::clicked, this, &MemberManageDialog::editMember);
    connect(mb[2], &QPushButton::clicked, this, &MemberManageDialog::deleteMember);
    connect(mb[3], &QPushButton::clicked, this, &MemberManageDialog::rechargeMember);
    connect(mb[4], &QPushButton::clicked, this, &MemberManageDialog::exportMembers);
    connect(mb[5], &QPushButton::clicked, this, &MemberManageDialog::printMembers);
    connect(mb[6], &QPushButton::clicked, this, &QDialog::reject);
    connect(rb[0], &QPushButton::clicked, this, &MemberManageDialog::deleteRecharge);
    connect(rb[1], &QPushButton::clicked, this, &MemberManageDialog::exportRecharges);
    connect(rb[2], &QPushButton::clicked, this, &MemberManageDialog::printRecharges);
    connect(rb[3], &QPushButton::clicked, this, &QDialog::reject);
    // Activating a member row opens the same edit form as the edit button.
    connect(m_members, &CellTableView::rowActivated, this, &MemberManageDialog::editMember);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(members, QStringLiteral("会员信息维护"));
    m_tabs->addTab(recharges, QStringLiteral("会员充值查询"));
    // Switching tabs re-queries the tab that is now shown, so a recharge made on the members tab
    // appears in the recharge list. The connection comes after both addTab calls, so adding tabs
    // triggers no query.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) { i == 0 ? queryMembers() : queryRecharges(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // Only the members tab is loaded here. The recharge tab first loads when it is shown.
    queryMembers();
}

// The member count uses m_memberTotal because the windowed list may hold only part of the matches.
// The recharge count is the number of rows actually held.
void MemberManageDialog::updateCounts() {
    m_memberCount->setText(QStringLiteral("会员总数：%1").arg(m_memberTotal));
    m_rechargeCount->setText(QStringLiteral("记录总数：%1").arg(m_recharges->cells()->dataRows()));
}

void MemberManageDialog::queryMembers() {
    // The first window now, the rest as the list is scrolled: a house with tens of thousands
    // of members sees its list at once.
    static constexpr int kWindow = 200;
    const QString search = m_memberSearch->text();
    if (!ui::storeGuard(this, [&] {
        const MemberPage first = MemberRowsAfter(mainStore(), search, 0, kWindow);
        // A second count query runs only when the first window is full. With 150 matches, the
        // total is 150 with no extra query. With 5,000 matches, 200 rows load and MemberCount
        // gives 5,000.
        m_memberTotal = first.more ? MemberCount(mainStore(), search) : int(first.rows.size());
        // Each later window starts after the key column of the last loaded row. The search text is
        // captured by value, so editing the box does not change what later scrolling loads.
        m_members->setRows(first.rows, first.more, [search](const QStringList& last) {
            const MemberPage next = MemberRowsAfter(mainStore(), search, last.value(kMemberKeyColumn).toLongLong(), kWindow);
            return std::make_pair(next.rows, next.more);
        });
    }).done()) {
        // A failed query leaves an empty list and a zero total, not rows from an earlier search.
        m_memberTotal = 0;
        m_members->setRows({});
    }
    updateCounts();
}

void MemberManageDialog::queryRecharges() {
    if (!ui::storeGuard(this, [&] {
        // The recharge list is loaded whole, without windows.
        m_recharges->setRows(RechargeRows(mainStore(), m_rechargeSearch->text()));
    }).done()) {
        m_recharges->setRows({});
    }
    updateCounts();
}

// After a successful save, the new row is fetched by number, appended, selected, and counted. If
// it is not found, the list and the total stay unchanged.
void MemberManageDialog::addMember() {
    MemberFormDialog d(this);
    if (d.exec() != QDialog::Accepted) return;
    ui::storeGuard(this, [&] {
        if (const std::optional<QStringList> row = MemberRow(mainStore(), d.number())) {
            m_members->selectRow(m_members->cells()->appendStored(*row, kMemberKeyColumn));
            ++m_memberTotal;
        }
    });
    updateCounts();
}

// The row index is captured before the form opens, and the fresh row replaces that index in place.
// The total does not change.
void MemberManageDialog::editMember() {
    const int at = m_members->selectedRow();
    const QStringList row = m_members->selectedCells();
    // An empty number means there is no selection, or the list is empty.
    if (row.value(McNumber).isEmpty()) {
        ui::info(this, QStringLiteral("无会员！"));
        return;
    }
    MemberFormDialog d(this, &row);
    if (d.exec() != QDialog::Accepted) return;
    ui::storeGuard(this, [&] {
        if (const std::optional<QStringList> fresh = MemberRow(mainStore(), d.number())) m_members->cells()->replaceRow(at, *fresh);
    });
}

// The row is removed and the total lowered only when carriedOn is set, meaning both the check and
// the delete went through inside the guard.
void MemberManageDialog::deleteMember() {
    const int at = m_members->selectedRow();
    const QStringList row = m_members->selectedCells();
    if (row.value(McNumber).isEmpty()) {
        ui::info(this, QStringLiteral("请选择要删除的会员！"));
        return;
    }
    bool carriedOn = false;   // no refusal, no store failure
    ui::storeGuard(this, [&] {
        // The balance the store holds decides, not the one the list showed.
        if (const Refusal r = MemberDeleteRefusal(mainStore(), row.value(McNumber)); r.refused()) {
            ui::info(this, r.message());
            // The shown row is refreshed to what the store holds, so the list matches the balance
            // that caused the refusal.
            if (const std::optional<QStringList> fresh = MemberRow(mainStore(), row.value(McNumber)))
                m_members->cells()->replaceRow(at, *fresh);
            return;
        }
        // Declining leaves carriedOn false, so the row stays in the list.
        if (!ui::ask(this, QStringLiteral("删除后无法恢复，确定删除此会员吗？"))) return;
        if (const Refusal r = DeleteMember(mainStore(), row.value(McNumber)); r.refused()) {
            ui::info(this, r.message());
            if (const std::optional<QStringList> fresh = MemberRow(mainStore(), row.value(McNumber)))
                m_members->cells()->replaceRow(at, *fresh);
            return;
        }
        carriedOn = true;
    });
    if (!carriedOn) return;
    m_members->cells()->removeRow(at);
    // The total is held at zero or above, even if it was already out of step with the list.
    m_memberTotal = std::max(0, m_memberTotal - 1);
    updateCounts();
}

void MemberManageDialog::rechargeMember() {
    const int at = m_members->selectedRow();
    const QStringList row = m_members->selectedCells();
    if (row.value(McNumber).isEmpty()) {
        ui::info(this, QStringLiteral("无会员！"));
        return;
    }
    // The card type is taken from the shown row, so discount cards are turned away before any
    // dialog opens.
    if (row.value(McCardType) == kDiscountCard) {
        ui::info(this, QStringLiteral("折扣卡不能充值！"));
        return;
    }
    RechargeDialog d(row.value(McNumber), row.value(McName), row.value(McBalance), this);
    d.exec();
    // The row is refreshed only when the recharge went through, so the balance column shows the
    // new amount.
    if (!d.recharged()) return;
    ui::storeGuard(this, [&] {
        if (const std::optional<QStringList> fresh = MemberRow(mainStore(), row.value(McNumber))) m_members->cells()->replaceRow(at, *fresh);
    });
}

void MemberManageDialog::printMembers() {
    // An empty list, or one whose first row has no number, cannot be printed.
    if (m_members->cells()->cell(0, McNumber).isEmpty()) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    // Grand totals come from the two columns named in the spec.
    GridReport r{.title = m_memberTitle->text(), .grandTotalSpec = QStringLiteral("累计消费金额^0.00|存储卡余额^0.00")};
    takeViewRows(r, *m_members, {McNumber, 5});
    PrintGridReport(this, r);
}

void MemberManageDialog::exportMembers() {
    // The shown columns are the twelve the export takes: 1–5, 7, 9–14.
    GridReport r{.title = m_memberTitle->text(), .sheetName = QStringLiteral("会员信息")};
    takeViewRows(r, *m_members, {McNumber, 5});
    ExportGridReport(this, r);
}

void MemberManageDialog::deleteRecharge() {
    const int at = m_recharges->selectedRow();
    const QStringList row = m_recharges->selectedCells();
    // An empty column 1 means there is no selection, or the list is empty.
    if (row.value(1).isEmpty()) {
        ui::info(this, QStringLiteral("请选择要删除的充值信息！"));
        return;
    }
    const qint64 key = row.value(kRechargeKeyColumn).toLongLong();
    bool carriedOn = false;   // no refusal, no store failure
    ui::storeGuard(this, [&] {
        // A refusal at either step reloads the whole recharge list, because the shown rows may no
        // longer match the store.
        const Result<Question> question = RechargeDeleteQuestion(mainStore(), key);
        if (question.refused()) {
            ui::info(this, question.message());
            queryRecharges();
            return;
        }
        // Declining leaves carriedOn false, so the row stays in the list.
        if (!ui::confirmed(this, *question)) return;
        if (const Refusal r = DeleteRecharge(mainStore(), key); r.refused()) {
            ui::info(this, r.message());
            queryRecharges();
            return;
        }
        carriedOn = true;
    });
    if (!carriedOn) return;
    // Only after a successful delete is the row removed locally, without reloading the list.
    m_recharges->cells()->removeRow(at);
    updateCounts();
}

void MemberManageDialog::printRecharges() {
    // An empty list, or one whose first row has an empty column 1, cannot be printed.
    if (m_recharges->cells()->cell(0, 1).isEmpty()) {
        ui::info(this, QStringLiteral("数据为空打印失败！"));
        return;
    }
    // The grand total comes from the one amount column named in the spec.
    GridReport r{.title = m_rechargeTitle->text(), .grandTotalSpec = QStringLiteral("充值金额^0.00")};
    takeViewRows(r, *m_recharges, {0});
    PrintGridReport(this, r);
}

void MemberManageDialog::exportRecharges() {
    GridReport r{.title = m_rechargeTitle->text(), .sheetName = QStringLiteral("会员充值信息")};
    takeViewRows(r, *m_recharges, {0});
    ExportGridReport(this, r);
}

// Opens the manager modally and returns once it is closed.
void membersScreen(QWidget* parent) {
    MemberManageDialog d(parent);
    d.exec();
}

} // namespace kw
