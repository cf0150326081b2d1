/*
 * Declares the income/expense list dialog, its entry form and the item-name window. The list opens
 * the entry form for a type, and the entry form opens the item-name window. Results pass back
 * through lastAdded() and added(). Every widget a caller may need is exposed by a getter, and the
 * actions are public methods.
 */
#pragma once
// 收入支出管理, its entry form ("添加收入" / "添加支出") and the item-name window "添加项目名称".
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kw {
class CellTableView;
namespace ui { class NumericEdit; }

class ItemNameDialog : public QDialog {
    Q_OBJECT
public:
    ItemNameDialog(const QString& type, QWidget* parent);
    // This is empty when nothing was added, or when the last added name was removed again in the
    // same window.
    QString lastAdded() const { return m_lastAdded; }
    QLineEdit* nameBox() const { return m_name; }
    CellTableView* view() const { return m_view; }
    void add();
    void remove();

private:
    void reload();
    // The type is fixed at construction. kIncome selects the income wording, and any other value
    // the expense wording.
    QString m_type, m_lastAdded;
    QLineEdit* m_name;
    CellTableView* m_view;
};

class IncomeExpenseEntryDialog : public QDialog {
    Q_OBJECT
public:
    IncomeExpenseEntryDialog(const QString& type, QWidget* parent);
    // True only after a confirm that was neither refused nor failed. The dialog closes with accept
    // at the same moment.
    bool added() const { return m_added; }
    QComboBox* itemBox() const { return m_item; }
    ui::NumericEdit* amountBox() const { return m_amount; }
    QComboBox* inChargeBox() const { return m_inCharge; }
    QPushButton* confirmButton() const { return m_confirm; }
    void confirm();

private:
    void reloadItems(const QString& select);
    QString m_type;
    QComboBox *m_item, *m_inCharge;
    ui::NumericEdit* m_amount;
    QPlainTextEdit* m_note;
    QPushButton *m_confirm, *m_exit;
    bool m_added = false;
};

class IncomeExpenseDialog : public QDialog {
    Q_OBJECT
public:
    explicit IncomeExpenseDialog(QWidget* parent = nullptr);
    CellTableView* view() const { return m_view; }
    QRadioButton* incomeOption() const { return m_income; }
    QRadioButton* expenseOption() const { return m_expense; }
    QComboBox* itemBox() const { return m_item; }
    QCheckBox* dateCheck() const { return m_useDates; }
    QLabel* totalLabel() const { return m_total; }
    // Returns kIncome while the income button is checked, and kExpense otherwise.
    QString type() const;

private:
    void chooseType();
    void query();
    void addEntry(const QString& type);
    void deleteEntry();
    void print();
    CellTableView* m_view;
    QRadioButton *m_income, *m_expense;
    QComboBox* m_item;
    QCheckBox* m_useDates;
    QDateEdit *m_from, *m_to;
    QLabel *m_title, *m_total;
};

} // namespace kw
