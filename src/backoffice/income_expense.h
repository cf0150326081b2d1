#pragma once
// Extra income and expenses (srzc) and their item names (srxm).
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include "data/money.h"
#include "data/refusal.h"

namespace kw {
class Database;

inline const QString kIncome = QStringLiteral("收入");
inline const QString kExpense = QStringLiteral("支出");

// srzc columns 0–8 in table order: the list's headers.
QStringList IncomeExpenseHeaders();
enum IncomeExpenseColumn { IeNo = 0, IeName = 1, IeAmount = 2, IeType = 6 };

struct IncomeExpenseQuery {
    QString type = kIncome;
    QString item;                          // empty: every item
    std::optional<QDate> from, to;         // on 记录时间, both ends included
};
struct IncomeExpenseList {
    QList<QStringList> rows;               // 9 columns as text, 记录时间 "yyyy-mm-dd hh:mm:ss"
    Money total;
};
IncomeExpenseList IncomeExpenseRows(Database& db, const IncomeExpenseQuery& q);

struct IncomeExpenseEntry {
    QString type = kIncome, item;
    Money amount;
    QString inCharge, inChargeNo, note;
};
// "请输入收入金额" / "请输入支出金额": the first four characters of the amount label.
QString AmountMissingText(const QString& type);
// The checks in order ("项目名称不能为空！", "负责人不能为空！", the amount), then the insert with
// the next 项目编号, taken inside the insert's transaction (a unique index backs it; a number
// another workstation took meanwhile is taken again). The stored row as the list shows it.
Result<QStringList> AddIncomeExpense(Database& db, const QString& operatorName, const IncomeExpenseEntry& e);
// Rows counted in a handover (JB) are refused: the handed-over cash must keep adding up.
Refusal DeleteIncomeExpense(Database& db, const QString& itemNo);

// srxm
QStringList ItemNames(Database& db, const QString& type);
Refusal AddItemName(Database& db, const QString& name, const QString& type);
Refusal DeleteItemName(Database& db, const QString& name);

// ygb columns 0 and 1 (number, name) for the person in charge, entry order.
QList<QPair<QString, QString>> EmployeeChoices(Database& db);

} // namespace kw
