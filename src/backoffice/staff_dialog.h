#pragma once
// The staff screens: "员工管理" with the employee form and "职务管理", and "员工提成查询".
#include <QDialog>
#include "backoffice/staff.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;

namespace kw {
class BackgroundQuery;
class PagedQueryModel;
class RowsModel;

class StaffDialog : public QDialog {
    Q_OBJECT
public:
    explicit StaffDialog(Database& db, QWidget* parent = nullptr);
    QTableView* view() const { return m_view; }
    RowsModel* model() const { return m_model; }
    QComboBox* positionBox() const { return m_position; }
    QLineEdit* searchBox() const { return m_search; }
    QLabel* countLabel() const { return m_count; }
    void query();
    void addEmployee();
    void editEmployee();
    void deleteEmployee();
    void positions();

private:
    void fillPositions();
    Staff m_staff;
    RowsModel* m_model;
    QTableView* m_view;
    QComboBox* m_position;
    QLineEdit* m_search;
    QLabel* m_count;
};

// "添加员工" (no employee) or "编辑员工".
class EmployeeDialog : public QDialog {
    Q_OBJECT
public:
    EmployeeDialog(Staff& staff, const rec::Employee* employee, QWidget* parent = nullptr);
    QLineEdit* numberEdit() const { return m_number; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* initialsEdit() const { return m_initials; }
    QComboBox* genderBox() const { return m_gender; }
    QComboBox* positionBox() const { return m_position; }
    void save();

private:
    Staff& m_staff;
    bool m_editing;
    QLineEdit *m_number, *m_name, *m_initials, *m_phone;
    QComboBox *m_gender, *m_position;
    QPlainTextEdit* m_remark;
};

// "员工提成查询": summary and detail tabs, print and export. The query runs on a worker thread
// with "正在查询…"/"取消"; the detail is then read a window at a time as it scrolls.
class CommissionQueryDialog : public QDialog {
    Q_OBJECT
public:
    explicit CommissionQueryDialog(Database& db, QWidget* parent = nullptr);
    QComboBox* employeeBox() const { return m_employee; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QTabWidget* tabs() const { return m_tabs; }
    RowsModel* summaryModel() const { return m_summary; }
    PagedQueryModel* detailModel() const { return m_detail; }
    QLabel* totalLabel() const { return m_total; }
    void query();
    bool busy() const;
    void waitForQuery();   // tests: until the query has ended and its rows are shown
    void print();
    void exportSheet();

private:
    QTableView* currentView() const;
    QString titleText() const;
    Database& m_db;
    Staff m_staff;
    BackgroundQuery* m_worker;
    QComboBox* m_employee;
    QDateEdit *m_from, *m_to;
    QTabWidget* m_tabs;
    RowsModel* m_summary;
    PagedQueryModel* m_detail;
    QTableView *m_summaryView, *m_detailView;
    QLabel *m_title, *m_total;
};

} // namespace kw
