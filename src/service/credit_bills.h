#pragma once
// "挂账查询": the credit bills still owed ("未结账单") of a settlement-date range, or of one guest
// (a member number, else a guest name), with the lines and totals the screen shows.
#include <QDate>
#include <QList>
#include <QString>
#include "data/money.h"
#include "data/records.h"

namespace kw {
class Database;
struct ConsumptionLine;

// Bills with 结算日期 from..to (the text dates compared as a range, so the index serves it).
// search empty: every unsettled bill; a member number with an unsettled bill: that member's
// credit bills; anything else: the credit bills of that guest name.
QList<rec::Bill> CreditBills(Database& db, const QDate& from, const QDate& to, const QString& search);
Money DueTotal(const QList<rec::Bill>& bills);

// The list's ten columns and one bill's row.
QStringList creditBillHeaders();
QStringList creditBillCells(const rec::Bill& b);
// The line grid's eight columns and one line's row.
QStringList creditLineHeaders();
QStringList creditLineCells(const ConsumptionLine& l);

} // namespace kw
