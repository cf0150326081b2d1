/*
 * Declares the three front-desk query dialogs and, for each, a free function that takes the parent
 * widget and returns a bool. Each dialog exposes query, export and print as public methods and
 * holds raw pointers to its widgets and table models, null until set. The bill dialog has the most
 * parts: date range, kind and choice combos, tabs and a value field, a private filter() returning
 * a BillFilter, and two views, one for bills and one for the consumption lines kept in m_lines.
 */
#pragma once
// The front desk's query screens: "在店宾客消费查询", "宾客退单查询" and "账单查询", each with
// 查询, 导出Excel, 打印 and 退出.
#include <QDialog>
#include <QList>
#include "data/records.h"
#include "data/consumption_line.h"
#include "service/service_queries.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabBar;
class QTableView;

namespace kw {
namespace ui { class TextTableModel; }
class BillQueryModel;

bool guestConsumptionScreen(QWidget* parent);
bool returnsQueryScreen(QWidget* parent);
bool billQueryScreen(QWidget* parent);

class GuestConsumptionDialog : public QDialog {
    Q_OBJECT
public:
    explicit GuestConsumptionDialog(QWidget* parent = nullptr);
    void query();
    void exportList();
    void print();
private:
    QLineEdit* m_table = nullptr;
    QTableView* m_view = nullptr;
    ui::TextTableModel* m_model = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_discount = nullptr;
};

class ReturnsQueryDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReturnsQueryDialog(QWidget* parent = nullptr);
    void query();
    void exportList();
    void print();
private:
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_view = nullptr;
    ui::TextTableModel* m_model = nullptr;
};

class BillQueryDialog : public QDialog {
    Q_OBJECT
public:
    explicit BillQueryDialog(QWidget* parent = nullptr);
    void query();
    void exportList();
    void printBills();
    void printDetails();
    void setTab(int tab);
    // Returns the pointer as stored, so it is null until the model is set; callers outside the
    // dialog reach the bill list through it.
    BillQueryModel* billModel() const { return m_billModel; }
private:
    // Private and without arguments, so it works from the dialog's own state; m_lines is the only
    // line data the class holds.
    void showLines();
    BillFilter filter() const;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_kind = nullptr;
    QTabBar* m_tabs = nullptr;
    QLabel* m_valueLabel = nullptr;
    QLineEdit* m_value = nullptr;
    QComboBox* m_choice = nullptr;
    QTableView* m_billView = nullptr;
    QTableView* m_lineView = nullptr;
    BillQueryModel* m_billModel = nullptr;
    ui::TextTableModel* m_lineModel = nullptr;
    QLabel* m_due = nullptr;
    QLabel* m_voucher = nullptr;
    QLabel* m_zeroing = nullptr;
    QLabel* m_received = nullptr;
    // Held by value, unlike the widgets and models, which are held through raw pointers.
    QList<ConsumptionLine> m_lines;
};

} // namespace kw
