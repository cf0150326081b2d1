/*
 * Shows one Checkout bill on screen and passes every typed input to the Checkout, which
 * recalculates; afterwards the dialog redraws the figures and brings the boxes back in line with
 * what the Checkout holds. Member lookup runs on Enter or when the focus leaves the member or
 * password box, through the event filter; m_busy stops a second lookup from starting when a
 * message box moves the focus. Settling runs precheck, then the confirmation, then a save loop
 * that tries again under a new bill number when the number was taken. After a save the table lease
 * is released at once and the inputs are locked, leaving print and preview; done() also releases
 * the lease. The two run functions build the Checkout, run the dialog modally and report whether
 * the board must be read again.
 */
#include "service/checkout_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>
#include "data/formats.h"
#include "service/command_outcome.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "service/checkout_screen.h"
#include "service/receipt_preview_dialog.h"
#include "service/receipt_printer.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/numeric_edit.h"
#include "ui/store_guard.h"

namespace kw {

namespace {
const QString kErrorTitle = QStringLiteral("错误");
// Shown in every member detail except the name while the guest is a walk-in.
const QString kNone = QStringLiteral("无");

// Grid columns shown: 餐台编号, 消费项目, 项目单价, 消费数量, 打折比例, 折后金额.
enum { CTable = 0, CName = 3, CPrice = 4, CQuantity = 6, CRatio = 7, CAmount = 8 };

// Renames three of the shared headers for this screen and appends one column with an empty title
// for the repriced mark that lineCells adds; both lists must keep the same length.
QStringList lineHeaders() {
    QStringList h = lines::consumptionHeaders();
    h[CName] = QStringLiteral("消费项目");
    h[CPrice] = QStringLiteral("项目单价");
    h[CAmount] = QStringLiteral("折后金额");
    h << QString();
    return h;
}

// The extra cell holds "*" when the line was priced with the member discount and is empty
// otherwise.
QStringList lineCells(const ConsumptionLine& l, bool repriced) {
    return lines::cells(l) << (repriced ? QStringLiteral("*") : QString());
}

// Both the main Return key and the keypad Enter count as Enter.
bool isEnter(QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Retry/Cancel; true for Retry.
bool retry(QWidget* parent, const QString& text) {
    // Retry is the default button, so pressing Enter in the message picks Retry.
    return ui::choose(parent, QMessageBox::Warning, text, ui::kInfoTitle, QMessageBox::Retry | QMessageBox::Cancel,
                      QMessageBox::Retry) == QMessageBox::Retry;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setProperty("role", "hint");
    return l;
}

// Looks come from the style sheet: the role for the common ones, the object name for the
// few that stand out (the bill number, the two big figures, the change).
QLabel* value(QWidget* parent, const char* name, const char* role = "accent") {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setProperty("role", role);
    return l;
}

// Right-aligned with a minimum width so that the figures in a column line up on their right edge.
QLabel* amount(QWidget* parent, const char* name) {
    QLabel* l = value(parent, name, "amount");
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    return l;
}

} // namespace

// Widgets are built first because the connections and the event filter below use the members the
// build methods create; the boxes are then filled from the Checkout, and the focus starts on the
// payment box.
CheckoutDialog::CheckoutDialog(Checkout checkout, std::shared_ptr<TableLease> lease, QWidget* parent)
    : QDialog(parent), m_c(std::move(checkout)), m_lease(std::move(lease)) {
    setObjectName(QStringLiteral("checkoutDialog"));
    setWindowTitle(m_c.credit ? QStringLiteral("挂单结账") : QStringLiteral("宾客结账"));
    setModal(true);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(buildHeading());
    left->addWidget(buildLines(), 1);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(8);
    lower->addWidget(buildMember(), 3);
    lower->addWidget(buildKinds(), 2);
    left->addLayout(lower);

    m_settle = new QPushButton(QStringLiteral("结账"), this);
    m_settle->setObjectName(QStringLiteral("settleButton"));
    m_settle->setAutoDefault(true);   // Enter on it settles
    m_print = new QPushButton(QStringLiteral("打印小票"), this);
    m_print->setAutoDefault(false);
    // Print and preview stay disabled until lockAfterSettle enables them after a successful save.
    m_print->setEnabled(false);
    // The same receipt on screen, to read or save as a PDF where no printer is installed.
    m_preview = new QPushButton(QStringLiteral("预览小票"), this);
    m_preview->setAutoDefault(false);
    m_preview->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setAutoDefault(false);
    // A click on 取消 must not take the focus: leaving a member box would look the member up first.
    m_cancel->setFocusPolicy(Qt::TabFocus);
    for (QPushButton* b : {m_print, m_preview, m_cancel}) b->setMinimumHeight(34);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_settle, 3);
    buttons->addWidget(m_print, 2);
    buttons->addWidget(m_preview, 2);
    buttons->addWidget(m_cancel, 2);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(buildFigures());
    right->addWidget(buildPayment(), 1);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(left, 1);
    auto* rightBox = new QWidget(this);
    rightBox->setLayout(right);
    right->setContentsMargins(0, 0, 0, 0);
    rightBox->setFixedWidth(360);
    layout->addWidget(rightBox);
    resize(1180, 720);

    // The id of a button is its index in kPaymentKinds (set in buildKinds), so the id maps
    // straight back to its kind.
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) { chooseKind(kPaymentKinds[id]); });
    // textEdited fires only for typing, not for setText, so becomeWalkIn and lookupMember writing
    // into this box do not reset the kind; the refusal from setKind(Cash) is ignored.
    connect(m_memberBox, &QLineEdit::textEdited, this, [this] {
        // Another guest: back to cash and no pending password.
        if (m_c.kind() != PaymentKind::Cash) {
            (void)m_c.setKind(PaymentKind::Cash);
            syncInputs();
            showFigures();
        }
        if (!m_password->isHidden()) showPassword(false);
    });
    connect(m_zeroing, &QLineEdit::textEdited, this, &CheckoutDialog::zeroingEdited);
    connect(m_voucher, &QLineEdit::textEdited, this, &CheckoutDialog::voucherEdited);
    // Only the figures are redrawn here; syncInputs is not called, so the text being typed stays
    // exactly as entered.
    connect(m_payment, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_c.setPayment(t);
        showFigures();
    });
    // textChanged also follows text set by the code; settle copies remark and invoice again before
    // precheck in any case.
    connect(m_remark, &QLineEdit::textChanged, this, [this](const QString& t) { m_c.remark = t; });
    connect(m_invoice, &QCheckBox::toggled, this, [this](bool on) { m_c.invoice = on; });
    connect(m_settle, &QPushButton::clicked, this, &CheckoutDialog::settle);
    connect(m_print, &QPushButton::clicked, this, &CheckoutDialog::printReceipt);
    connect(m_preview, &QPushButton::clicked, this, &CheckoutDialog::previewReceipt);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The filter on these six boxes handles Enter, selecting the text on focus, and the member
    // lookup when the focus leaves a box.
    for (QLineEdit* e : {m_memberBox, m_password, static_cast<QLineEdit*>(m_zeroing), static_cast<QLineEdit*>(m_voucher),
                         static_cast<QLineEdit*>(m_payment), m_remark})
        e->installEventFilter(this);

    showBillNumber();
    m_table->setText(m_c.mainTable);
    m_cashier->setText(m_c.cashier);
    m_waiter->setText(m_c.waiter);
    m_openedAt->setText(m_c.openedAt.trimmed());
    m_area->setText(m_c.area);
    // A credit bill keeps its stored member: the member box, the stored-value, credit and free
    // kinds are disabled, and the member details are hidden.
    m_memberBox->setText(m_c.credit ? m_c.member().number : kWalkIn);
    if (m_c.credit) {
        m_memberBox->setEnabled(false);
        for (PaymentKind k : {PaymentKind::StoredValue, PaymentKind::Credit, PaymentKind::Free}) kindButton(k)->setEnabled(false);
        for (QLabel* l : m_memberDetail) l->hide();
    }
    showLines();
    showFigures();
    showMember();
    syncInputs();
    m_payment->setFocus();
}

// The lease ends with the dialog on every path: the tables never stay locked.
CheckoutDialog::~CheckoutDialog() = default;

// Six caption/value pairs, three per row: pair i goes to row i/3, with its caption in column
// (i%3)*2 and its value next to it; e.g. i = 4 lands in row 1, columns 2 and 3. Only the value
// columns stretch.
QWidget* CheckoutDialog::buildHeading() {
    auto* box = new QGroupBox(QStringLiteral("账单信息"), this);
    m_billNumber = value(box, "billNumber");
    m_table = value(box, "table", "accentLarge");
    m_area = value(box, "area");
    m_cashier = value(box, "cashier");
    m_waiter = value(box, "waiter");
    m_openedAt = value(box, "openedAt");
    auto* g = new QGridLayout(box);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    const struct { const char16_t* caption; QLabel* value; } cells[] = {
        {u"结账单号：", m_billNumber}, {u"结账餐台：", m_table}, {u"所属区域：", m_area},
        {u"收银员：", m_cashier},      {u"服务员：", m_waiter},   {u"开台时间：", m_openedAt},
    };
    for (int i = 0; i < 6; ++i) {
        g->addWidget(caption(QString::fromUtf16(cells[i].caption), box), i / 3, (i % 3) * 2);
        g->addWidget(cells[i].value, i / 3, (i % 3) * 2 + 1);
    }
    for (int c : {1, 3, 5}) g->setColumnStretch(c, 1);
    return box;
}

QWidget* CheckoutDialog::buildLines() {
    auto* box = new QGroupBox(QStringLiteral("消费清单"), this);
    m_tree = new QTreeWidget(box);
    // The tree is filled by showBillNumber: the bill number, the main table under it, and the
    // merged tables under the main table.
    m_tree->setHeaderLabel(QStringLiteral("账单餐台"));
    m_tree->setFixedWidth(150);
    // The focus never stops on the tree or the grid, so Tab moves only between the inputs.
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_lines = new ui::Grid(lineHeaders(), box);
    m_lines->setObjectName(QStringLiteral("checkoutLines"));
    // Relative widths 1200 : 2000 : 1100 : 1100 : 1100 : 1700.
    m_lines->setShares({{CTable, 15}, {CName, 24}, {CPrice, 13}, {CQuantity, 13}, {CRatio, 13}, {CAmount, 22}});
    for (int c : {CPrice, CQuantity, CRatio, CAmount}) m_lines->setAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_lines->setFocusPolicy(Qt::NoFocus);
    auto* h = new QHBoxLayout(box);
    h->addWidget(m_tree);
    h->addWidget(m_lines, 1);
    return box;
}

// The password caption and box start hidden and keep their space while hidden; they appear only
// when a looked-up card needs a password.
QWidget* CheckoutDialog::buildMember() {
    m_memberGroup = new QGroupBox(QStringLiteral("会员信息"), this);
    QGroupBox* box = m_memberGroup;
    m_memberBox = new QLineEdit(box);
    m_memberBox->setObjectName(QStringLiteral("memberBox"));
    m_memberBox->setMaximumWidth(150);
    m_passwordCaption = caption(QStringLiteral("密码："), box);
    m_password = new QLineEdit(box);
    m_password->setObjectName(QStringLiteral("memberPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaximumWidth(120);
    QSizePolicy keep = m_password->sizePolicy();
    keep.setRetainSizeWhenHidden(true);   // nothing moves when it shows
    m_password->setSizePolicy(keep);
    QSizePolicy keepCaption = m_passwordCaption->sizePolicy();
    keepCaption.setRetainSizeWhenHidden(true);
    m_passwordCaption->setSizePolicy(keepCaption);
    m_passwordCaption->hide();
    m_password->hide();

    m_memberName = value(box, "memberName");
    m_cardType = value(box, "cardType");
    m_memberType = value(box, "memberType");
    m_ratio = value(box, "memberRatio");
    m_spent = value(box, "memberSpent");
    m_balance = value(box, "memberBalance");
    // Kept as a member because showMember changes its text with the card type.
    m_balanceCaption = caption(QStringLiteral("卡内余额："), box);

    auto* g = new QGridLayout(box);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(6);
    g->addWidget(caption(QStringLiteral("会员编号："), box), 0, 0);
    g->addWidget(m_memberBox, 0, 1);
    g->addWidget(m_passwordCaption, 0, 2);
    g->addWidget(m_password, 0, 3);
    // The sixth pair has no caption text and uses m_balanceCaption instead; pairs go two per row
    // from row 1, e.g. i = 5 lands in row 3, columns 2 and 3.
    const struct { const char16_t* caption; QLabel* value; } cells[] = {
        {u"会员姓名：", m_memberName}, {u"卡类型：", m_cardType}, {u"会员类型：", m_memberType},
        {u"打折比例：", m_ratio},       {u"累计消费：", m_spent},  {nullptr, m_balance},
    };
    for (int i = 0; i < 6; ++i) {
        QLabel* cap = cells[i].caption ? caption(QString::fromUtf16(cells[i].caption), box) : m_balanceCaption;
        g->addWidget(cap, 1 + i / 2, (i % 2) * 2);
        g->addWidget(cells[i].value, 1 + i / 2, (i % 2) * 2 + 1);
        // All twelve labels are collected so that a credit bill can hide the whole detail block at
        // once.
        m_memberDetail << cap << cells[i].value;
    }
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return box;
}

// Button ids are indexes in kPaymentKinds, which kindButton and the idClicked handler rely on; two
// buttons per row. Cash starts checked, the same as the Checkout's initial kind.
QWidget* CheckoutDialog::buildKinds() {
    m_kindGroup = new QGroupBox(QStringLiteral("结账方式"), this);
    m_kinds = new QButtonGroup(this);
    auto* g = new QGridLayout(m_kindGroup);
    g->setVerticalSpacing(10);
    int i = 0;
    for (PaymentKind k : kPaymentKinds) {
        auto* r = new QRadioButton(toText(k), m_kindGroup);
        m_kinds->addButton(r, i);
        g->addWidget(r, i / 2, i % 2);
        ++i;
    }
    kindButton(PaymentKind::Cash)->setChecked(true);
    return m_kindGroup;
}

// Five rows of smaller figures, then the frame with the due and received amounts spanning both
// columns in the next row.
QWidget* CheckoutDialog::buildFigures() {
    auto* box = new QGroupBox(QStringLiteral("结账金额"), this);
    m_goods = amount(box, "goodsTotal");
    m_discounted = amount(box, "discounted");
    m_discount = amount(box, "discount");
    m_room = amount(box, "roomCharge");
    m_shortfall = amount(box, "shortfall");
    auto* g = new QGridLayout(box);
    g->setVerticalSpacing(3);
    const struct { const char16_t* caption; QLabel* value; } rows[] = {
        {u"商品消费：", m_goods}, {u"折后金额：", m_discounted}, {u"优惠金额：", m_discount},
        {u"房间费：", m_room},    {u"最低消费差额：", m_shortfall},
    };
    int r = 0;
    for (const auto& row : rows) {
        g->addWidget(caption(QString::fromUtf16(row.caption), box), r, 0);
        g->addWidget(row.value, r++, 1);
    }

    // The two figures the cashier reads out, large.
    auto* big = new QFrame(box);
    big->setObjectName(QStringLiteral("bigFigures"));
    m_due = amount(big, "due");
    m_received = amount(big, "received");
    auto* bg = new QGridLayout(big);
    bg->setContentsMargins(10, 4, 10, 4);
    auto bigCaption = [big](const QString& t) {
        auto* l = new QLabel(t, big);
        l->setProperty("role", "bigCaption");
        return l;
    };
    bg->addWidget(bigCaption(QStringLiteral("应收金额：")), 0, 0);
    bg->addWidget(m_due, 0, 1);
    bg->addWidget(bigCaption(QStringLiteral("实收金额：")), 1, 0);
    bg->addWidget(m_received, 1, 1);
    g->addWidget(big, r, 0, 1, 2);
    g->setColumnStretch(1, 1);
    return box;
}

// Write-off and voucher start at 0.00, while the payment starts empty, because an empty payment
// counts as nothing paid and shows a change of zero.
QWidget* CheckoutDialog::buildPayment() {
    auto* box = new QGroupBox(QStringLiteral("收款"), this);
    // Amounts past the boxes' range are refused as typed, before Checkout sees them.
    m_zeroing = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QStringLiteral("0.00"), box);
    m_zeroing->setObjectName(QStringLiteral("zeroingBox"));
    m_voucher = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QStringLiteral("0.00"), box);
    m_voucher->setObjectName(QStringLiteral("voucherBox"));
    m_payment = new ui::NumericEdit(ui::NumericEdit::Range::Amount, QString(), box);
    m_payment->setObjectName(QStringLiteral("paymentBox"));
    for (QLineEdit* e : {static_cast<QLineEdit*>(m_zeroing), static_cast<QLineEdit*>(m_voucher), static_cast<QLineEdit*>(m_payment)})
        e->setAlignment(Qt::AlignRight);
    m_change = amount(box, "change");
    m_remark = new QLineEdit(box);
    m_remark->setObjectName(QStringLiteral("remarkBox"));
    for (QLineEdit* e : {static_cast<QLineEdit*>(m_zeroing), static_cast<QLineEdit*>(m_voucher), m_remark}) e->setMinimumHeight(30);
    m_payment->setMinimumHeight(38);
    m_invoice = new QCheckBox(QStringLiteral("是否开发票"), box);
    auto* g = new QGridLayout(box);
    g->setVerticalSpacing(9);
    int r = 0;
    for (const auto& [text, w] : std::initializer_list<std::pair<const char16_t*, QWidget*>>{
             {u"抹零金额：", m_zeroing}, {u"代金券：", m_voucher}, {u"宾客付款：", m_payment}, {u"找零：", m_change},
             {u"备注说明：", m_remark}}) {
        g->addWidget(caption(QString::fromUtf16(text), box), r, 0);
        g->addWidget(w, r++, 1);
    }
    g->addWidget(m_invoice, r++, 1);
    g->setColumnStretch(1, 1);
    // The stretch below the last row keeps the rows packed at the top.
    g->setRowStretch(r, 1);
    return box;
}

// A kind missing from kPaymentKinds gives an id equal to the list size; QButtonGroup::button
// returns null for an id that no button has.
QRadioButton* CheckoutDialog::kindButton(PaymentKind kind) const {
    const auto* at = std::find(std::begin(kPaymentKinds), std::end(kPaymentKinds), kind);
    return qobject_cast<QRadioButton*>(m_kinds->button(int(at - std::begin(kPaymentKinds))));
}

void CheckoutDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // m_warned makes the warnings appear only on the first show.
    if (m_warned || m_c.warnings.isEmpty()) return;
    m_warned = true;
    // After the screen is up, so the message stands in front of it.
    QTimer::singleShot(0, this, [this] { ui::info(this, m_c.warnings.join(QStringLiteral("\r\n"))); });
}

// Rebuilds the tree from scratch, since settle calls this again after it gets a new bill number.
void CheckoutDialog::showBillNumber() {
    m_billNumber->setText(m_c.billNumber);
    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, {m_c.billNumber});
    if (!m_c.tables.isEmpty()) {
        auto* main = new QTreeWidgetItem(root, {m_c.tables.first()});
        for (qsizetype i = 1; i < m_c.tables.size(); ++i) new QTreeWidgetItem(main, {m_c.tables.at(i)});
    }
    m_tree->expandAll();
}

void CheckoutDialog::showLines() {
    QList<QStringList> rows;
    // QList::value returns false past the end, so a line without a repriced entry is shown
    // unmarked.
    for (qsizetype i = 0; i < m_c.lines.size(); ++i) rows << lineCells(m_c.lines.at(i), m_c.repriced.value(i));
    m_lines->setRows(rows);
}

// Every figure is read from the Checkout; nothing is calculated here.
void CheckoutDialog::showFigures() {
    m_room->setText(m_c.roomCharge.toString());
    m_shortfall->setText(m_c.shortfall().toString());
    m_discounted->setText(m_c.discounted().toString());
    m_discount->setText(m_c.discount().toString());
    m_due->setText(m_c.due().toString());
    m_received->setText(m_c.received().toString());
    m_goods->setText(m_c.goodsTotal.toString());
    // Nothing paid yet is no change at all, not a negative one.
    m_change->setText(m_c.paymentEmpty() ? Money().toString() : m_c.change().toString());
}

// A walk-in shows the walk-in text as the name and kNone for the rest; a member's own name is
// shown when it is not empty.
void CheckoutDialog::showMember() {
    const Member& m = m_c.member();
    const bool known = m_c.hasMember();
    m_memberName->setText(m.name.isEmpty() ? kWalkIn : m.name);
    m_cardType->setText(known ? m.cardType : kNone);
    m_memberType->setText(known ? m.memberType : kNone);
    m_ratio->setText(known ? ratioText(m.ratio) : kNone);
    m_spent->setText(known ? m.spent.toString() : kNone);
    m_balanceCaption->setText((known ? m.balanceCaption() : QStringLiteral("卡内余额")) + QStringLiteral("："));
    m_balance->setText(known ? m.balanceText() : kNone);
}

// Money, not text, is compared, so a typed "5" stays as it is while the Checkout holds 5.00, and a
// refused or reset figure replaces the text.
void CheckoutDialog::syncInputs() {
    // A box keeps what the cashier typed while it still means the figure Checkout holds.
    for (const auto& [box, figure] : {std::pair<ui::NumericEdit*, Money>{m_zeroing, m_c.zeroing()}, {m_voucher, m_c.voucher()}})
        if (box->money() != figure) box->setText(figure.toString());
    // The payment box is emptied when the Checkout holds no payment; otherwise it is rewritten
    // when empty or different, e.g. when a stored-value card sets the payment itself.
    if (m_c.paymentEmpty()) {
        if (!m_payment->text().trimmed().isEmpty()) m_payment->clear();
    } else if (m_payment->text().trimmed().isEmpty() || m_payment->money() != m_c.payment()) {
        m_payment->setText(m_c.payment().toString());
    }

    // After settlement every input stays disabled whatever the kind.
    const bool open = !m_c.settled();
    const bool paying = !m_c.receivesNothing();
    m_zeroing->setEnabled(open && m_c.zeroingAllowed());
    m_voucher->setEnabled(open && m_c.voucherAllowed());
    m_payment->setEnabled(open && paying);
    // A stored-value card pays exactly the amount received.
    m_payment->setReadOnly(m_c.kind() == PaymentKind::StoredValue);
    // Re-checks the button of the kind the Checkout holds, e.g. after a refused kind or a member
    // change that went back to cash.
    if (QRadioButton* r = kindButton(m_c.kind()); r && !r->isChecked()) r->setChecked(true);
}

void CheckoutDialog::lookupMember(bool moveOn) {
    // m_busy blocks re-entry from focus moves caused by message boxes during a lookup; credit and
    // settled bills keep their member.
    if (m_busy || m_closed || m_c.credit || m_c.settled()) return;
    m_busy = true;
    const QString number = m_memberBox->text().trimmed();
    const bool withPassword = !m_password->isHidden();
    // The same number with no password pending means nothing to look up; moveOn (Enter) still goes
    // on to the payment box.
    if (!withPassword && number == m_c.member().number) {
        m_busy = false;
        if (moveOn) m_payment->setFocus();
        return;
    }
    // An empty box or the walk-in text needs no store access.
    if (number.isEmpty() || number == kWalkIn) {
        becomeWalkIn();
        m_busy = false;
        if (moveOn) m_payment->setFocus();
        return;
    }
    Result<MemberLookup> found = MemberLookup();
    const QString pw = m_password->text();
    // When the store step does not complete, the box keeps what was typed and the member stays
    // unchanged.
    if (!ui::storeGuard(this, [&] { found = m_c.lookupMember(mainStore(), number, withPassword ? &pw : nullptr); }).done()) {
        m_busy = false;
        return;
    }
    // m_busy is still set here, so the focus moves caused by setFocus and the message box start no
    // second lookup; Retry clears the password and waits, Cancel falls back to walk-in.
    if (found.message() == kMemberPasswordWrong) {
        m_password->setFocus();
        if (retry(this, found.message())) {
            m_password->clear();
            m_password->setFocus();
            m_busy = false;
            return;
        }
        becomeWalkIn();
    } else if (found.refused()) {
        ui::info(this, found.message());
        becomeWalkIn();
    } else {
        switch (found->kind) {
        case MemberLookup::WalkIn:
            becomeWalkIn();
            break;
        case MemberLookup::Found:
            showPassword(false);
            m_memberBox->setText(found->member.number);
            m_c.setMember(&found->member);
            afterMemberChange();
            break;
        // Returns without honouring moveOn, so the cashier types the password and presses Enter
        // again in that box.
        case MemberLookup::NeedPassword:
            showPassword(true);
            m_password->setFocus();
            m_busy = false;
            return;
        }
    }
    m_busy = false;
    if (moveOn) m_payment->setFocus();
}

void CheckoutDialog::becomeWalkIn() {
    m_memberBox->setText(kWalkIn);
    showPassword(false);
    m_c.setMember(nullptr);
    afterMemberChange();
}

// setMember re-prices the lines, so the grid is redrawn along with the figures and member details.
void CheckoutDialog::afterMemberChange() {
    // The member resets the write-off, voucher, payment and kind; the boxes follow.
    m_zeroing->setText(m_c.zeroing().toString());
    m_voucher->setText(m_c.voucher().toString());
    m_payment->clear();
    showLines();
    showFigures();
    showMember();
    syncInputs();
}

// Hiding the box also clears it, so a password typed for an earlier number is never sent with a
// later one.
void CheckoutDialog::showPassword(bool on) {
    if (!on) m_password->clear();
    m_passwordCaption->setVisible(on);
    m_password->setVisible(on);
}

void CheckoutDialog::chooseKind(PaymentKind kind) {
    if (m_c.settled()) return;
    // On a refusal the Checkout has already reset the kind; syncInputs runs first so the boxes
    // follow the kind it kept.
    const Refusal refusal = m_c.setKind(kind);
    syncInputs();
    showFigures();
    if (ui::refusalShown(this, refusal)) {
        if (QRadioButton* r = kindButton(m_c.kind())) r->setChecked(true);
    }
    // When nothing is received the payment box is disabled, so the focus goes to the remark.
    if (m_c.receivesNothing()) m_remark->setFocus();
    else m_payment->setFocus();
}

void CheckoutDialog::zeroingEdited(const QString& text) {
    // On a refusal the box shows the value the Checkout kept, selected so the next keystroke
    // replaces it.
    if (ui::refusalShown(this, m_c.setZeroing(text))) {
        m_zeroing->setText(m_c.zeroing().toString());
        m_zeroing->selectAll();
    }
    syncInputs();
    showFigures();
}

void CheckoutDialog::voucherEdited(const QString& text) {
    if (ui::refusalShown(this, m_c.setVoucher(text))) {
        m_voucher->setText(m_c.voucher().toString());
        m_voucher->selectAll();
    }
    syncInputs();
    showFigures();
}

// The remark and invoice are copied again so precheck and settle see the boxes' current state.
void CheckoutDialog::settle() {
    if (m_c.settled() || m_closed) return;
    m_c.remark = m_remark->text();
    m_c.invoice = m_invoice->isChecked();
    const Result<Question> p = m_c.precheck();
    // A refusal sends the cashier back to the payment box; a declined question stops without
    // saving.
    if (ui::refusalShown(this, p.refusal())) {
        m_payment->setFocus();
        return;
    }
    if (!ui::confirmed(this, *p)) {
        if (m_payment->isEnabled()) m_payment->setFocus();
        return;
    }
    // Each pass saves under the current bill number; on NumberTaken nothing was written and settle
    // has already put the next free number in billNumber.
    for (;;) {
        // Kept to name the number that failed, since billNumber changes before the message is
        // shown.
        const QString tried = m_c.billNumber;
        Result<Checkout::SaveResult> r = Checkout::SaveResult::Saved;
        const ui::StoreStep step = ui::storeGuard(this, [&] { return r = m_c.settle(mainStore(), m_lease.get()); });
        if (step.unknown()) {
            // It may be stored: nothing more is done here; the board shows the store's state.
            m_boardChanged = true;
            reject();
            return;
        }
        // A store step that did not complete leaves the dialog open with the bill unsaved.
        if (!step.done()) return;
        if (*r == Checkout::SaveResult::Saved) break;
        // Another station has just settled a bill under this number.
        m_boardChanged = true;
        const bool again = retry(this, QStringLiteral("结账单号：") + tried + QStringLiteral("保存失败！\r\n(注：选择“重试”生成新单号)"));
        // Redrawn before the answer is checked, so the screen shows the new number even when the
        // cashier cancels.
        showBillNumber();
        if (!again) return;
        ui::info(this, QStringLiteral("已生成新结账单号：\r\n   ") + m_c.billNumber);
    }
    m_boardChanged = true;
    // Settling freed the tables; their locks go now, not at closing, when another station
    // may already want one of them again.
    releaseLease();
    lockAfterSettle();
    // The report question asks whether to print; yes prints the receipt at once.
    if (ui::ask(this, m_c.report())) printReceipt();
}

void CheckoutDialog::printReceipt() {
    // When printing fails, the focus goes back to the payment box only while that box is enabled.
    if (!kw::printReceipt(this, m_c) && m_payment->isEnabled()) m_payment->setFocus();
}

void CheckoutDialog::previewReceipt() { kw::previewReceipt(this, m_c); }

// Disables every input, including the kind buttons and the settle button, so a saved bill cannot
// be changed or settled twice.
void CheckoutDialog::lockAfterSettle() {
    for (QWidget* w : std::initializer_list<QWidget*>{m_settle, m_memberBox, m_password, m_zeroing, m_voucher, m_payment,
                                                       m_remark, m_kindGroup, m_invoice})
        w->setEnabled(false);
    m_print->setEnabled(true);
    m_preview->setEnabled(true);
    m_print->setFocus();
}

bool CheckoutDialog::eventFilter(QObject* watched, QEvent* e) {
    // Selecting all is deferred to the event loop so it runs after the focus change has finished.
    if (e->type() == QEvent::FocusIn && watched != m_zeroing && watched != m_voucher && watched != m_payment) {
        // NumericEdit selects itself; the plain boxes do the same.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    if (e->type() == QEvent::FocusOut && !m_closed) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        // A message box or menu taking the focus is no decision of the cashier's.
        const bool moved = why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason;
        if (moved && !m_busy) {
            QWidget* next = QApplication::focusWidget();
            // Leaving the member box looks up only when no password is pending; leaving the
            // password box for the member box does not, so the cashier can correct the number
            // first.
            if (watched == m_memberBox && m_password->isHidden()) lookupMember(false);
            else if (watched == m_password && !m_password->isHidden() && next != m_memberBox) lookupMember(false);
            else if ((watched == m_zeroing || watched == m_voucher) && static_cast<QLineEdit*>(watched)->text().trimmed().isEmpty())
                static_cast<QLineEdit*>(watched)->setText(Money().toString());
        }
    }
    // Each branch returns true so that the Enter key never reaches the dialog's default settle
    // button.
    if (isEnter(e)) {
        if (watched == m_memberBox || watched == m_password) { lookupMember(true); return true; }
        // Enter shows the figure the Checkout kept for that box, then moves to the payment box.
        if (watched == m_zeroing || watched == m_voucher) {
            auto* box = static_cast<QLineEdit*>(watched);
            box->setText((watched == m_zeroing ? m_c.zeroing() : m_c.voucher()).toString());
            m_payment->setFocus();
            return true;
        }
        if (watched == m_payment || watched == m_remark) {
            // The settle button is auto-default, so the next Enter settles.
            if (m_settle->isEnabled()) m_settle->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void CheckoutDialog::done(int result) {
    // m_closed stops lookups and focus handling while the dialog closes, and makes sure the
    // release runs only once.
    if (!m_closed) {
        m_closed = true;
        releaseLease();
    }
    QDialog::done(result);
}

void CheckoutDialog::releaseLease() {
    if (m_lease) m_lease->release();   // a lock that cannot be given back now is retried later
    // Dropping the pointer makes a later call do nothing.
    m_lease.reset();
}

// Checkout has no public constructor, so std::optional lets it be built inside the try; a DbError
// is shown and no dialog opens. The return value says whether the board must be read again.
bool runCheckoutScreen(QWidget* parent, const CommandOutcome& o) {
    std::optional<Checkout> c;
    try {
        c.emplace(Checkout::forTable(mainStore(), session(), o.table));
    } catch (const DbError& e) {
        ui::critical(parent, e.message(), kErrorTitle);
        return false;
    }
    CheckoutDialog d(std::move(*c), o.lease, parent);
    d.exec();
    return d.boardChanged();
}

bool runCreditCheckoutScreen(QWidget* parent, const QString& billNumber) {
    std::optional<Checkout> c;
    try {
        c.emplace(Checkout::forCreditBill(mainStore(), session(), billNumber));
    } catch (const DbError& e) {
        ui::critical(parent, e.message(), kErrorTitle);
        return false;
    }
    // A credit bill is settled without a table lease.
    CheckoutDialog d(std::move(*c), nullptr, parent);
    d.exec();
    return d.boardChanged();
}

} // namespace kw
