#pragma once
// The page reports of stored bills, as report jobs for the grid report engine: "打印账单" and
// "打印明细" of the credit-bill screen (dyzd, dymx) and of the bill query screen (dyzd1,
// dymx1). A screen hands over what it lists and shows the result with PrintBillReport
// (bill_prints_gui.h), e.g. `PrintBillReport(this, dyzd(m_bills));`.
//
// Each builder refuses an empty list with "数据为空打印失败！"; the job carries the stamp of the
// moment it was asked for (the clock of data/clock.h).
#include <QList>
#include <QString>
#include "data/refusal.h"
#include "report_engine/report_layout.h"

class QDate;

namespace kw {
class Database;
struct ConsumptionLine;
namespace rec { struct Bill; }

// Credit-bill screen, "打印账单": the listed credit bills, titled "挂账账单".
Result<ReportJob> dyzd(const QList<rec::Bill>& bills);
// Credit-bill screen, "打印明细": the lines of the selected bill, titled "挂单明细", with the
// bill's number, table, date, guest and cashier as the subtitle.
Result<ReportJob> dymx(const rec::Bill& bill, const QList<ConsumptionLine>& lines);
Result<ReportJob> dymx(Database& db, const QString& billNo);

// Bill query screen, "打印账单": the listed bills in 13 columns, titled "结账账单", with the
// screen's date range as the subtitle.
Result<ReportJob> dyzd1(const QList<rec::Bill>& bills, const QDate& from, const QDate& to);
// Bill query screen, "打印明细": the lines of the selected bill, titled "账单详细", with the
// bill's number, cashier and waiter as the subtitle.
Result<ReportJob> dymx1(const rec::Bill& bill, const QList<ConsumptionLine>& lines);
Result<ReportJob> dymx1(Database& db, const QString& billNo);

// The zdb record of a bill number; an empty record when there is none.
rec::Bill storedBill(Database& db, const QString& billNo);

} // namespace kw
