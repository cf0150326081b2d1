/*
 * Asks for the opening cash when the operator has no open shift, and refuses to close until
 * confirm has finished: reject and closeEvent both only show a notice while m_done is false.
 * confirm validates the text, asks before accepting a zero amount, and writes it through
 * WriteOpeningCash. On a failed write the operator can retry, or cancel to close the dialog
 * rejected.
 */
#include "app/initial_cash_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include "app/login.h"
#include "data/limits.h"
#include "ui/message.h"
#include "ui/numeric_edit.h"

namespace kw {

InitialCashDialog::InitialCashDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("设定初始金额"));
    setObjectName(QStringLiteral("initialCashDialog"));
    setModal(true);

    auto* note = new QLabel(QStringLiteral("当前钱箱为空，必须设置初始金额！"), this);
    note->setObjectName(QStringLiteral("cashNote"));
    note->setProperty("role", "warn");

    m_amount = new ui::NumericEdit(QStringLiteral("0.00"), this);
    m_amount->setMinimumWidth(160);
    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("初始金额："), this));
    row->addWidget(m_amount, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(12);
    layout->addWidget(note);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // The fixed size constraint sizes the dialog to its contents and stops it being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_confirm, &QPushButton::clicked, this, &InitialCashDialog::confirm);
    m_amount->setFocus();
}

void InitialCashDialog::confirm() {
    const QString text = m_amount->text();
    // The box refuses amounts past its range as they are typed; this catches a text set otherwise.
    if (const Refusal refusal = amountTextRefusal(text); refusal.refused()) {
        ui::info(this, refusal.message());
        m_amount->setFocus();
        return;
    }
    // A zero amount is allowed but must be confirmed; declining returns focus to the box.
    if (m_amount->money().isZero() &&
        !ui::ask(this, QStringLiteral("确定初始金额为零吗？"), ui::kInfoTitle)) {
        m_amount->setFocus();
        return;
    }
    // Loops until the write succeeds or the operator picks anything other than Retry.
    for (;;) {
        const Refusal refusal = WriteOpeningCash(text);
        if (!refusal.refused()) break;
        // Not written: the shift must not start with what [curr] cr held before. Cancel gives up
        // this login; the operator is asked again at the next one.
        if (ui::choose(this, QMessageBox::Critical, refusal.message(), ui::kInfoTitle, QMessageBox::Retry | QMessageBox::Cancel,
                       QMessageBox::Retry) != QMessageBox::Retry) {
            // m_done is set before closing so that the closing path is no longer refused.
            m_done = true;
            QDialog::reject();
            return;
        }
    }
    m_done = true;
    accept();
}

void InitialCashDialog::refuseClose() {
    ui::info(this, QStringLiteral("请先设置初始金额！"), ui::kInfoTitle);
    m_amount->setFocus();
}

void InitialCashDialog::reject() {
    // Once confirm has finished, Esc closes normally; before that it only shows the notice.
    if (m_done) { QDialog::reject(); return; }
    refuseClose();
}

void InitialCashDialog::closeEvent(QCloseEvent* e) {
    if (!m_done) {
        e->ignore();
        refuseClose();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace kw
