#pragma once
// "设定初始金额": asked when the operator has no open shift. It cannot be left without an
// amount; 确定 writes the amount to KW.ini [curr] cr, where the shift start reads it, and
// closes accepted. When KW.ini cannot be written the operator may retry or cancel: the
// screen then closes rejected and no shift may start.
#include <QDialog>

class QPushButton;

namespace kw {
namespace ui { class NumericEdit; }

class InitialCashDialog : public QDialog {
    Q_OBJECT
public:
    explicit InitialCashDialog(QWidget* parent = nullptr);

    ui::NumericEdit* amountBox() const { return m_amount; }
    QPushButton* confirmButton() const { return m_confirm; }

public slots:
    void confirm();
    void reject() override;      // Esc: refused until an amount is set

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void refuseClose();
    ui::NumericEdit* m_amount = nullptr;
    QPushButton* m_confirm = nullptr;
    bool m_done = false;
};

} // namespace kw
