/*
 * A modal dialog that shows a table's facts and collects the waiter, guest count and remark for
 * opening its bill. The Open button passes these to OpenBill under the lease it was given. On
 * success the dialog records that it opened, the waiter's name and the continue box, then accepts.
 * Both done() and the destructor release the lease, unless the continue box was ticked when the
 * bill opened; then the lease is kept for whoever takes it over.
 */
#include "service/open_bill_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "data/database.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "ui/message.h"
#include "ui/numeric_edit.h"

namespace kw {

namespace {
const QString kErrorTitle = QStringLiteral("错误");

// The value side of a fact pair: the "accent" role property and an 80-pixel minimum width, so
// short values do not shrink the column.
QLabel* valueLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", "accent");
    l->setMinimumWidth(80);
    return l;
}
} // namespace

OpenBillDialog::OpenBillDialog(const OpenBillContext& ctx, std::shared_ptr<TableLease> lease, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_lease(std::move(lease)) {
    setWindowTitle(QStringLiteral("宾客开单"));
    setObjectName(QStringLiteral("openBillDialog"));
    setModal(true);

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(10);
    facts->addWidget(new QLabel(QStringLiteral("开单餐台："), this), 0, 0);
    facts->addWidget(valueLabel(ctx.table, this), 0, 1);
    facts->addWidget(new QLabel(QStringLiteral("计费方式："), this), 0, 2);
    facts->addWidget(valueLabel(ctx.billingMode, this), 0, 3);
    facts->addWidget(new QLabel(QStringLiteral("座位数："), this), 1, 0);
    facts->addWidget(valueLabel(ctx.seats, this), 1, 1);
    facts->addWidget(new QLabel(QStringLiteral("最低消费："), this), 1, 2);
    facts->addWidget(valueLabel(ctx.areaMinimum.toString(), this), 1, 3);
    // Only the value columns stretch; the caption columns keep their natural width.
    facts->setColumnStretch(1, 1);
    facts->setColumnStretch(3, 1);

    m_waiter = new QComboBox(this);
    m_waiter->setMinimumWidth(180);
    // Whole guests only: digits, no sign and no point; more than the range is refused with a message.
    m_guests = new ui::NumericEdit(ui::NumericEdit::Range::Guests, QStringLiteral("1"), this);
    m_remark = new QPlainTextEdit(this);
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(72);
    m_continueBox = new QCheckBox(QStringLiteral("开单后立即增加消费商品"), this);
    m_continueBox->setChecked(true);

    auto* frame = new QGroupBox(QStringLiteral("填写宾客开单"), this);
    auto* form = new QGridLayout(frame);
    form->addWidget(new QLabel(QStringLiteral("服务员："), frame), 0, 0);
    form->addWidget(m_waiter, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("宾客人数："), frame), 1, 0);
    form->addWidget(m_guests, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("开单备注："), frame), 2, 0, Qt::AlignTop);
    form->addWidget(m_remark, 2, 1);
    form->addWidget(m_continueBox, 3, 1);

    m_open = new QPushButton(QStringLiteral("开单"), this);
    m_open->setDefault(true);
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_open);
    buttons->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(12);
    layout->addLayout(facts);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_open, &QPushButton::clicked, this, &OpenBillDialog::openBill);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    // The operator picks the waiter each time: no one is preselected.
    for (const Employee& e : waiters(mainStore())) m_waiter->addItem(e.name, e.number);
    // With no current item, currentText is empty and currentData converts to an empty string, so
    // OpenBill refuses with "服务员不能为空！" until a waiter is picked.
    m_waiter->setCurrentIndex(-1);
    m_guests->setFocus();
    m_guests->selectAll();
}

OpenBillDialog::~OpenBillDialog() { releaseLease(); }

void OpenBillDialog::openBill() {
    // The employee number comes from the item's data; the name comes from its shown text.
    const OpenBillInput in{m_guests->text(), m_waiter->currentData().toString(), m_waiter->currentText(),
                           m_remark->toPlainText()};
    QString refusal;
    try {
        // Without a lease, the busy message is given and the database is not touched.
        if (!m_lease) refusal = QString::fromUtf16(kTableBusyMessage);
        else refusal = OpenBill(mainStore(), *m_lease, m_ctx, in).message();
    } catch (const DbError& e) {
        // A database error keeps the dialog open with nothing recorded, so the operator can try
        // again.
        ui::critical(this, e.message(), kErrorTitle);
        return;
    }
    if (!refusal.isEmpty()) {
        ui::info(this, refusal);
        // Focus is chosen by the message text: only waiter refusals start with "服务员"; every other
        // refusal goes back to the guest box. Rewording OpenBill's messages changes where the
        // focus goes.
        if (refusal.startsWith(QStringLiteral("服务员"))) {
            m_waiter->setFocus();
        } else {
            m_guests->setFocus();
            m_guests->selectAll();
        }
        return;
    }
    m_opened = true;
    m_waiterName = in.waiterName;
    // This must be set before accept(): accept calls done(), whose releaseLease reads m_continue.
    // Set later, the lease would be released even though order entry is to follow.
    m_continue = m_continueBox->isChecked();
    accept();
}

void OpenBillDialog::done(int result) {
    // done() and the destructor both call this; the second call finds m_lease reset and does
    // nothing.
    releaseLease();
    QDialog::done(result);
}

void OpenBillDialog::releaseLease() {
    // Going on to order entry hands the lease over instead.
    if (m_continue || !m_lease) return;
    m_lease->release();
    m_lease.reset();
}

} // namespace kw
