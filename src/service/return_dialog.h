#pragma once
#include <memory>
// "宾客退菜": returns part or all of one consumption line with a required remark.
#include <QDialog>
#include "service/returns.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kw {
namespace ui { class NumericEdit; }
class TableLease;

class ReturnDialog : public QDialog {
    Q_OBJECT
public:
    // The line as just read (FindLine) and already allowed by ReturnRefusal.
    // lease: the line's table, held by the caller for as long as the dialog is open.
    ReturnDialog(const LineKey& key, const ConsumptionLine& line, std::shared_ptr<TableLease> lease, QWidget* parent = nullptr);

    bool returned() const { return m_returned; }
    const ConsumptionLine& returnLine() const { return m_added; }   // the negative line stored

    QLabel* productLabel() const { return m_product; }
    ui::NumericEdit* quantityBox() const { return m_quantity; }
    QLabel* returnableLabel() const { return m_returnable; }
    QPlainTextEdit* remarkBox() const { return m_remark; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* exitButton() const { return m_exit; }

public slots:
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool checkQuantity();

    LineKey m_key;
    std::shared_ptr<TableLease> m_lease;
    ConsumptionLine m_line;
    ConsumptionLine m_added;
    bool m_returned = false;
    bool m_checking = false;
    QLabel* m_product = nullptr;
    ui::NumericEdit* m_quantity = nullptr;
    QLabel* m_returnable = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace kw
