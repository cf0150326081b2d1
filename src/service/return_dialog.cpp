/*
 * Lets the operator return part or all of one consumption line. The quantity is checked on its own
 * when focus moves from its box to another control, and again with the remark in confirm through
 * CheckReturnInput; after a yes/no question, ConfirmReturn stores the return under the caller's
 * table lease and fills m_added. m_checking is raised while a message box is up, so the focus it
 * takes does not start another check.
 */
#include "service/return_dialog.h"

#include "data/table_lock.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "data/formats.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/stores.h"
#include "service/return_input.h"
#include "ui/message.h"
#include "ui/store_guard.h"
#include "ui/numeric_edit.h"

namespace kw {

ReturnDialog::ReturnDialog(const LineKey& key, const ConsumptionLine& line, std::shared_ptr<TableLease> lease, QWidget* parent)
    : QDialog(parent), m_key(key), m_lease(std::move(lease)), m_line(line) {
    setWindowTitle(QStringLiteral("宾客退菜"));
    setObjectName(QStringLiteral("returnDialog"));
    setModal(true);

    // The stored name is the plain one: a gift shows without its "(赠)".
    m_product = new QLabel(line.name, this);
    m_product->setProperty("role", "accent");
    m_quantity = new ui::NumericEdit(ui::NumericEdit::Range::Quantity, QStringLiteral("1"), this);
    m_quantity->setMaximumWidth(120);
    // The returnable amount shown comes from Returnable(line) for the line as read when the dialog
    // was built.
    m_returnable = new QLabel(formatQuantity(Returnable(line)), this);
    m_returnable->setProperty("role", "figure");
    m_remark = new QPlainTextEdit(this);
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(80);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->addWidget(new QLabel(QStringLiteral("消费商品："), this), 0, 0);
    form->addWidget(m_product, 0, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("退单数量："), this), 1, 0);
    form->addWidget(m_quantity, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("可退数量："), this), 1, 2);
    form->addWidget(m_returnable, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("退单备注："), this), 2, 0, Qt::AlignTop);
    form->addWidget(m_remark, 2, 1, 1, 3);
    form->setColumnStretch(3, 1);

    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setAutoDefault(true);
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(12);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(400);

    connect(m_confirm, &QPushButton::clicked, this, &ReturnDialog::confirm);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    // The filter on the quantity box turns Enter into a move to the remark and runs the check on
    // focus-out.
    m_quantity->installEventFilter(this);
    m_quantity->setFocus();
}

bool ReturnDialog::checkQuantity() {
    const QString refusal = ReturnQuantityRefusal(m_line, m_quantity->number()).message();
    if (refusal.isEmpty()) return true;
    // The message box takes focus from the quantity box; m_checking stops that focus-out from
    // running this check again and showing a second message. A refused quantity is reset to 0.
    m_checking = true;
    m_quantity->setText(QStringLiteral("0"));
    ui::info(this, refusal);
    m_quantity->setFocus();
    m_checking = false;
    return false;
}

bool ReturnDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_quantity) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Consuming Enter here keeps the auto-default confirm button from firing before a
            // remark is written.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_remark->setFocus();
                return true;
            }
        }
        if (e->type() == QEvent::FocusOut && !m_checking) {
            // Only when the operator moves on inside this dialog, and not on the way out.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            // Popup and window-activation reasons are left out, so a message box or a switch to
            // another window does not start a check, and neither does a move to the exit button.
            const bool moving = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason;
            if (moving && QApplication::focusWidget() != m_exit) checkQuantity();
        }
    }
    // All events except the consumed Enter go on to the normal handling.
    return QDialog::eventFilter(watched, e);
}

void ReturnDialog::confirm() {
    const double r = m_quantity->number();
    const QString remark = m_remark->toPlainText();
    const ReturnInputRefusal c = CheckReturnInput(m_line, r, remark);
    if (c.refused()) {
        // Same guard as in checkQuantity: the message box must not start a focus-out check.
        m_checking = true;
        ui::info(this, c.message());
        m_checking = false;
        if (c.field() == ReturnField::Remark) m_remark->setFocus();
        else m_quantity->setFocus();
        return;
    }
    if (!ui::confirmed(this, ReturnQuestion(m_line, r))) return;
    QString refusal;
    try {
        // Without a lease the return is refused with the busy-table message and the store is not
        // touched.
        refusal = m_lease ? ConfirmReturn(mainStore(), *m_lease, session(), m_key, r, remark, &m_added).message()
                          : QString::fromUtf16(kTableBusyMessage);
    } catch (const DbError& e) {
        ui::critical(this, e.message(), QStringLiteral("错误"));
        return;
    }
    if (!refusal.isEmpty()) {
        ui::info(this, refusal);
        return;
    }
    m_returned = true;
    accept();
}

} // namespace kw
