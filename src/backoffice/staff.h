#pragma once
// Staff: employees, positions and the commission query.
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"
#include "data/records.h"
#include "data/refusal.h"

class QObject;

namespace kw {
class Database;
class PagedQueryModel;
struct QueryPart;

inline const QString kAllEmployees = QStringLiteral("全部员工");
// The positions every store has; they are never stored in zwb.
QStringList builtInPositions();

struct EmployeeInput {
    QString number, name, initials, gender, position, phone, remark;
};

// One line of the commission summary and of the detail.
struct CommissionTotal {
    QString employeeNo, employeeName;
    Money total;
};
struct CommissionQuery {
    QString from, to;          // "yyyy-mm-dd", both included
    QString employeeNo;        // empty = everyone
};

class Staff {
public:
    explicit Staff(Database& db) : m_db(db) {}

    // With a search text: employees whose number contains it, else whose name does, else
    // whose short code does. Without: everyone ("全部员工") or one position.
    QList<rec::Employee> employees(const QString& position, const QString& search);
    // An employee serving a table (ctb.员工编号) can be neither edited nor deleted.
    bool employeeOnDuty(const QString& number);
    Refusal addEmployee(const EmployeeInput& in);
    // Refused while the employee serves a table (ctb.员工编号).
    Refusal editEmployee(const EmployeeInput& in);
    // Refused while on duty; the employee's per-product commission rows (ygtc) go too, so no
    // product keeps paying someone who left.
    Refusal deleteEmployee(const QString& number);

    QStringList positions();   // built-in first, then zwb in entry order
    Refusal addPosition(const QString& name);
    Refusal renamePosition(const QString& oldName, const QString& name);   // employees follow
    Refusal deletePosition(const QString& name);
    // Built in or held by an employee: refused before the question is asked.
    Refusal deletePositionRefusal(const QString& name);

    // One row per employee in order of first appearance (tcb entry order), in one pass of
    // the engine.
    QList<CommissionTotal> commissionSummary(const CommissionQuery& q);

private:
    Database& m_db;
};

// The commission rows of the query: the detail reads them a window at a time (a year of a busy
// house is over a hundred thousand rows) with commissionDetailModel.
QueryPart commissionRange(const CommissionQuery& q);
QStringList commissionDetailHeaders();
QStringList commissionDetailCells(const rec::CommissionRecord& r);
PagedQueryModel* commissionDetailModel(QObject* parent);

} // namespace kw
