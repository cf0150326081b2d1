/*
 * Declares the member consumption dialog. It holds two table views, bills above and the lines of
 * the chosen bill below, plus a date range whose pickers sit beside a checkbox, a search box,
 * count and total labels, and an export menu. Accessors hand out each widget pointer.
 */
#pragma once
// 会员消费查询: members' settled bills above, the lines of the chosen bill below.
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kw {
class CellTableView;

class MemberConsumptionDialog : public QDialog {
    Q_OBJECT
public:
    explicit MemberConsumptionDialog(QWidget* parent = nullptr);
    CellTableView* bills() const { return m_bills; }
    CellTableView* lines() const { return m_lines; }
    QCheckBox* dateCheck() const { return m_useDates; }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    QLineEdit* searchBox() const { return m_search; }
    QLabel* billCount() const { return m_billCount; }
    QLabel* lineCount() const { return m_lineCount; }
    QLabel* lineTotal() const { return m_lineTotal; }
    QMenu* exportMenu() const { return m_exportMenu; }

    // These are the dialog's actions; the accessors above expose the same widgets they read and
    // fill.
    void query();
    void showLines();
    void printBills();
    void printLines();
    void exportBills();
    void exportLines();

private:
    CellTableView *m_bills, *m_lines;
    QCheckBox* m_useDates;
    QDateEdit *m_from, *m_to;
    QLabel *m_fromLabel, *m_toLabel;
    QLineEdit* m_search;
    QLabel *m_billCount, *m_lineCount, *m_lineTotal;
    QPushButton* m_export;
    QMenu* m_exportMenu;
};

} // namespace kw
