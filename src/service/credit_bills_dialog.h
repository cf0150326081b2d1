#pragma once
// "挂账查询": the credit bills still owed, their lines, settling one through the checkout
// screen in credit mode, the prints of "挂单管理" and the export "挂账账单".
#include <QDialog>
#include <QList>
#include "data/records.h"
#include "data/consumption_line.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;

namespace kw {
namespace ui { class TextTableModel; }

// Opened from the main window; true when a bill was settled.
bool creditBillsScreen(QWidget* parent);

class CreditBillsDialog : public QDialog {
    Q_OBJECT
public:
    explicit CreditBillsDialog(QWidget* parent = nullptr);

    void query();                  // "查询", also on opening
    void settleSelected();         // "挂单结账"
    void exportList();             // "导出"
    void printList();              // "打印账单"
    void printDetails();           // "打印明细"
    bool settledAny() const { return m_settledAny; }
    const QList<rec::Bill>& bills() const { return m_bills; }

private:
    void showLines();
    QString selectedBill() const;

    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_billView = nullptr;
    QTableView* m_lineView = nullptr;
    ui::TextTableModel* m_billModel = nullptr;
    ui::TextTableModel* m_lineModel = nullptr;
    QLabel* m_dueTotal = nullptr;
    QLabel* m_amountTotal = nullptr;
    QLabel* m_discountTotal = nullptr;
    QList<rec::Bill> m_bills;
    QList<ConsumptionLine> m_lines;
    bool m_settledAny = false;
};

} // namespace kw
