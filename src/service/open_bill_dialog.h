#pragma once
// "宾客开单": guests, waiter and remark for a free table, under the table's lease. The
// dialog gives the lease back when it closes, unless the operator goes straight on to order
// entry, which then holds it.
#include <QDialog>
#include <memory>
#include "service/open_bill.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kw {

class OpenBillDialog : public QDialog {
    Q_OBJECT
public:
    OpenBillDialog(const OpenBillContext& ctx, std::shared_ptr<TableLease> lease, QWidget* parent = nullptr);
    ~OpenBillDialog() override;

    const OpenBillContext& context() const { return m_ctx; }
    bool opened() const { return m_opened; }
    bool continueToOrder() const { return m_continue; }
    QString waiterName() const { return m_waiterName; }

    QComboBox* waiterBox() const { return m_waiter; }
    QLineEdit* guestsBox() const { return m_guests; }
    QPlainTextEdit* remarkBox() const { return m_remark; }
    QCheckBox* continueBox() const { return m_continueBox; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* exitButton() const { return m_exit; }

public slots:
    void openBill();
    void done(int result) override;

private:
    void releaseLease();

    OpenBillContext m_ctx;
    std::shared_ptr<TableLease> m_lease;
    QComboBox* m_waiter = nullptr;
    QLineEdit* m_guests = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QCheckBox* m_continueBox = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_exit = nullptr;
    QString m_waiterName;
    bool m_opened = false;
    bool m_continue = false;
};

} // namespace kw
