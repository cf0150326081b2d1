#pragma once
#include <memory>
// "宾客结账" ("挂单结账" for a credit bill paid later): the bill's tables and lines, every
// figure, the member, write-off, voucher, payment kind and payment. Each input goes to
// Checkout at once and the figures are shown again from it; "结账" stores the bill and
// "打印小票" prints the receipt, "预览小票" shows it (and saves it as a PDF). Closing gives
// back the table locks taken for the screen.
#include <QDialog>
#include <QStringList>
#include "service/checkout.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kw {
namespace ui { class Grid; class NumericEdit; }
class TableLease;

class CheckoutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRepricedColumn = 22;   // "*" on lines priced with the member discount

    // lease: the bill's tables, held for this screen and given back when it closes (or as
    // soon as the bill is stored). A credit bill has none.
    CheckoutDialog(Checkout checkout, std::shared_ptr<TableLease> lease, QWidget* parent = nullptr);
    ~CheckoutDialog() override;

    const Checkout& checkout() const { return m_c; }
    // Something was stored, or another station took this bill's number: the board is stale.
    bool boardChanged() const { return m_boardChanged; }

    // What the keys and buttons run.
    void lookupMember(bool moveOn);   // the member number box (and password box when shown)
    void settle();                    // 结账
    void printReceipt();              // 打印小票
    void previewReceipt();            // 预览小票

    QTreeWidget* billTree() const { return m_tree; }
    ui::Grid* linesGrid() const { return m_lines; }
    QLabel* billNumberLabel() const { return m_billNumber; }
    QLabel* dueLabel() const { return m_due; }
    QLabel* receivedLabel() const { return m_received; }
    QLabel* changeLabel() const { return m_change; }
    QLabel* discountedLabel() const { return m_discounted; }
    QLabel* discountLabel() const { return m_discount; }
    QLabel* memberNameLabel() const { return m_memberName; }
    QLabel* ratioLabel() const { return m_ratio; }
    QLabel* balanceCaption() const { return m_balanceCaption; }
    QLabel* balanceLabel() const { return m_balance; }
    QLineEdit* memberBox() const { return m_memberBox; }
    QLineEdit* passwordBox() const { return m_password; }
    ui::NumericEdit* zeroingBox() const { return m_zeroing; }
    ui::NumericEdit* voucherBox() const { return m_voucher; }
    ui::NumericEdit* paymentBox() const { return m_payment; }
    QLineEdit* remarkBox() const { return m_remark; }
    QCheckBox* invoiceBox() const { return m_invoice; }
    QRadioButton* kindButton(PaymentKind kind) const;
    QPushButton* settleButton() const { return m_settle; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildHeading();
    QWidget* buildLines();
    QWidget* buildMember();
    QWidget* buildKinds();
    QWidget* buildFigures();
    QWidget* buildPayment();

    void becomeWalkIn();
    void afterMemberChange();
    void showPassword(bool on);
    void chooseKind(PaymentKind kind);
    void zeroingEdited(const QString& text);
    void voucherEdited(const QString& text);
    void showBillNumber();
    void showLines();
    void showFigures();
    void showMember();
    void syncInputs();
    void lockAfterSettle();
    void releaseLease();

    Checkout m_c;
    std::shared_ptr<TableLease> m_lease;
    bool m_boardChanged = false;
    bool m_closed = false;
    bool m_busy = false;            // a member lookup is running (its boxes move the focus)
    bool m_warned = false;

    QTreeWidget* m_tree = nullptr;
    ui::Grid* m_lines = nullptr;
    QLabel *m_billNumber = nullptr, *m_table = nullptr, *m_cashier = nullptr, *m_waiter = nullptr,
           *m_openedAt = nullptr, *m_area = nullptr;
    QLabel *m_room = nullptr, *m_shortfall = nullptr, *m_discounted = nullptr, *m_discount = nullptr,
           *m_due = nullptr, *m_received = nullptr, *m_goods = nullptr, *m_change = nullptr;
    QGroupBox* m_memberGroup = nullptr;
    QLineEdit* m_memberBox = nullptr;
    QLabel* m_passwordCaption = nullptr;
    QLineEdit* m_password = nullptr;
    QList<QLabel*> m_memberDetail;  // captions and values hidden for a credit bill
    QLabel *m_memberName = nullptr, *m_cardType = nullptr, *m_memberType = nullptr, *m_ratio = nullptr,
           *m_spent = nullptr, *m_balanceCaption = nullptr, *m_balance = nullptr;
    QGroupBox* m_kindGroup = nullptr;
    QButtonGroup* m_kinds = nullptr;
    ui::NumericEdit *m_zeroing = nullptr, *m_voucher = nullptr, *m_payment = nullptr;
    QLineEdit* m_remark = nullptr;
    QCheckBox* m_invoice = nullptr;
    QPushButton *m_settle = nullptr, *m_print = nullptr, *m_preview = nullptr, *m_cancel = nullptr;
};

} // namespace kw
