#pragma once
// 营业统计 and 营业利润分析 over the settled bills (zdb) of a range of settlement dates. The range
// is compared on the stored text date (its index serves it) and every total is one SUM in the
// store in exact money, so a month or three years of a busy house answer alike.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include "data/money.h"
#include "report_engine/query_part.h"

namespace kw {
class Database;
struct ConsumptionLine;
struct GridReport;
class PagedQueryModel;
namespace rec { struct Bill; }

// ---- 营业统计 ----
enum class StatsOption { All, Settled, Unsettled, Free };
inline constexpr StatsOption kStatsOptions[] = {StatsOption::All, StatsOption::Settled, StatsOption::Unsettled, StatsOption::Free};
// "全部账单", "已结账单", "未结账单", "免费账单": the caption, and for all but the first the 结账状态 matched.
QString toText(StatsOption o);

// Bills settled from..to (both ends included) in the option's state.
QueryPart statisticsCondition(const QDate& from, const QDate& to, StatsOption option);

struct StatisticsTotals {
    Money due, voucher, zeroing, received;
    Money credit;   // 应收金额 of the bills paid by 挂账
    Money free;     // 应收金额 of the bills paid by 免费
    qint64 count = 0;
    bool operator==(const StatisticsTotals&) const = default;
};
StatisticsTotals statisticsTotals(Database& db, const QueryPart& condition);

QStringList statisticsHeaders();              // the 17 columns of the screen
QStringList statisticsCells(const rec::Bill& b);
// The printed copy: these screen columns with these widths (twips).
inline constexpr int kStatisticsPrintColumns[] = {0, 1, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16};
inline constexpr int kStatisticsPrintWidths[] = {1400, 1000, 900, 1800, 1800, 1000, 900, 900, 900, 900, 1000, 1000, 1200};
inline constexpr char kStatisticsTotalSpec[] = "应收金额^0.00|实收金额^0.00";
QString statisticsTitle(StatsOption option);
// "起始结账日期：… 终止结账日期：…" with the dates as the pickers show them.
QString settlementSubtitle(const QString& fromShown, const QString& toShown);
// The printed report: the 13-column copy of every bill of the model, with its title and totals.
GridReport statisticsReport(PagedQueryModel& bills, StatsOption option, const QString& fromShown, const QString& toShown);
// The same read from the store (every bill of the condition, thousands at a time), for a worker
// thread; a DbError once `cancelled` turns true.
GridReport statisticsReport(Database& db, const QueryPart& condition, StatsOption option, const QString& fromShown,
                            const QString& toShown, const std::atomic<bool>& cancelled);

// ---- 营业利润分析 ----
// Only bills in state 已结账单: free and unpaid credit bills carry no sales profit.
QueryPart profitCondition(const QDate& from, const QDate& to);

struct ProfitTotals {
    Money cost, gross, net;
    qint64 count = 0;
    bool operator==(const ProfitTotals&) const = default;
};
ProfitTotals profitTotals(Database& db, const QueryPart& condition);

QStringList profitHeaders();
QStringList profitCells(const rec::Bill& b);
QStringList profitLineHeaders();
QStringList profitLineCells(const ConsumptionLine& l);
// The paged list models of the two screens.
PagedQueryModel* statisticsModel(QObject* parent);
PagedQueryModel* profitModel(QObject* parent);
inline constexpr char kProfitTotalSpec[] = "商品成本^0.00|销售毛利^0.00|销售净利^0.00";
// The printed report: every bill of the model under the screen's widths (twips).
GridReport profitReport(PagedQueryModel& bills, const QList<int>& widthsTwips, const QString& fromShown, const QString& toShown);

} // namespace kw
