/*
 * Builds the conditions, totals, grid text and printable reports for 营业统计 and 营业利润分析 over bills
 * (zdb), limited by 结算日期. statisticsCondition and profitCondition build a QueryPart.
 * statisticsTotals and profitTotals each run one aggregate SELECT on it. The header and cell pairs
 * feed statisticsModel and profitModel, which turn each row into a rec::Bill. statisticsReport and
 * profitReport copy a model's rows into a GridReport with page and grand totals.
 */
#include "reports/statistics.h"

#include <memory>

#include "data/database.h"
#include "data/formats.h"
#include "data/records.h"
#include "data/states.h"
#include "report_engine/grid_report.h"
#include "report_engine/paged_query_model.h"
#include "data/consumption_line.h"

namespace kw {

QString toText(StatsOption o) {
    // Each named option has a case. Any other value falls through to an empty text.
    switch (o) {
    case StatsOption::All: return QStringLiteral("全部账单");
    case StatsOption::Settled: return toText(BillState::Settled);
    case StatsOption::Unsettled: return toText(BillState::Unsettled);
    case StatsOption::Free: return toText(BillState::Free);
    }
    return {};
}

namespace {

QueryPart billRange(const QDate& from, const QDate& to) {
    return {.table = QStringLiteral("zdb"), .dateColumn = QStringLiteral("结算日期"), .from = storedDate(from), .to = storedDate(to)};
}

// Joins a stored date and time with one space, as one cell.
QString stamp(const QString& date, const QString& time) { return date + QLatin1Char(' ') + time; }

} // namespace

QueryPart statisticsCondition(const QDate& from, const QDate& to, StatsOption option) {
    const QueryPart q = billRange(from, to);
    // All adds no state filter. Every other option filters 结账状态 by the same text its BillState
    // gives.
    return option == StatsOption::All ? q : q.with("结账状态", toText(option));
}

StatisticsTotals statisticsTotals(Database& db, const QueryPart& c) {
    // The two CASE placeholders come before the condition's in the SQL text, so their values must
    // lead the argument list in this order: credit, then free.
    QVariantList args{toText(PaymentKind::Credit), toText(PaymentKind::Free)};
    args += c.args();
    // An aggregate without GROUP BY yields exactly one row, so first() always has one. credit and
    // free sum 应收金额 only over bills paid that way.
    const Row r = db.query(QStringLiteral("SELECT COUNT(*) AS n, SUM(应收金额) AS due, SUM(代金券) AS voucher, SUM(抹零金额) AS zeroing, "
                                          "SUM(实收金额) AS received, SUM(CASE WHEN 结账方式 = ? THEN 应收金额 ELSE 0 END) AS credit, "
                                          "SUM(CASE WHEN 结账方式 = ? THEN 应收金额 ELSE 0 END) AS free") + c.sql(), args).first();
    StatisticsTotals t;
    t.count = r.integer(u"n");
    t.due = Money::fromDb(r.value(u"due"));
    t.voucher = Money::fromDb(r.value(u"voucher"));
    t.zeroing = Money::fromDb(r.value(u"zeroing"));
    t.received = Money::fromDb(r.value(u"received"));
    t.credit = Money::fromDb(r.value(u"credit"));
    t.free = Money::fromDb(r.value(u"free"));
    return t;
}

QStringList statisticsHeaders() {
    return {QStringLiteral("结账单号"), QStringLiteral("餐台编号"), QStringLiteral("宾客姓名"), QStringLiteral("宾客人数"),
            QStringLiteral("开单时间"), QStringLiteral("结算时间"), QStringLiteral("房间费"), QStringLiteral("消费差额"),
            QStringLiteral("商品消费"), QStringLiteral("应收金额"), QStringLiteral("代金券"), QStringLiteral("抹零金额"),
            QStringLiteral("实收金额"), QStringLiteral("结账方式"), QStringLiteral("服务员"), QStringLiteral("操作员"),
            QStringLiteral("结账状态")};
}

QStringList statisticsCells(const rec::Bill& b) {
    // Cells follow statisticsHeaders, 17 each. An unset payment kind or bill state gives an empty
    // cell.
    return {b.billNo, b.tableNo, b.guestName, QString::number(b.guests), stamp(b.consumptionDate, b.consumptionTime),
            stamp(b.settleDate, b.settleTime), b.roomCharge.toString(), b.minimumShortfall.toString(), b.amount.toString(),
            b.amountDue.toString(), b.voucher.toString(), b.zeroingAmount.toString(), b.amountReceived.toString(),
            b.paymentKind ? toText(*b.paymentKind) : QString(), b.servedBy, b.operatorName,
            b.billState ? toText(*b.billState) : QString()};
}

QString statisticsTitle(StatsOption option) { return QStringLiteral("营业统计(") + toText(option) + QLatin1Char(')'); }

QString settlementSubtitle(const QString& fromShown, const QString& toShown) {
    return QStringLiteral("起始结账日期：") + fromShown + QStringLiteral("  终止结账日期：") + toShown;
}

GridReport statisticsReport(PagedQueryModel& bills, StatsOption option, const QString& fromShown, const QString& toShown) {
    GridReport r{.title = statisticsTitle(option), .subtitle = settlementSubtitle(fromShown, toShown),
                 .pageTotalSpec = QString::fromUtf8(kStatisticsTotalSpec), .grandTotalSpec = QString::fromUtf8(kStatisticsTotalSpec),
                 .sheetName = QStringLiteral("营业统计")};
    QList<ModelColumn> columns;
    // Takes the printed columns and widths from two parallel arrays indexed alike, so they must
    // have the same length. Only the first two columns print as text.
    for (size_t i = 0; i < std::size(kStatisticsPrintColumns); ++i)
        columns << ModelColumn{.column = kStatisticsPrintColumns[i], .widthTwips = kStatisticsPrintWidths[i], .text = i < 2};
    takeModelRows(r, bills, columns);
    return r;
}

GridReport statisticsReport(Database& db, const QueryPart& c, StatsOption option, const QString& fromShown,
                            const QString& toShown, const std::atomic<bool>& cancelled) {
    // The model has no parent and is freed on return. readAll loads every page, stopping if
    // cancelled, before the rows are copied.
    const std::unique_ptr<PagedQueryModel> bills(statisticsModel(nullptr));
    bills->query(db, c);
    bills->readAll(cancelled);
    return statisticsReport(*bills, option, fromShown, toShown);
}

QueryPart profitCondition(const QDate& from, const QDate& to) {
    // Profit counts settled bills only.
    return billRange(from, to).with("结账状态", toText(BillState::Settled));
}

ProfitTotals profitTotals(Database& db, const QueryPart& c) {
    const Row r = db.query(QStringLiteral("SELECT COUNT(*) AS n, SUM(成本金额) AS cost, SUM(毛盈利) AS gross, SUM(净盈利) AS net") + c.sql(),
                           c.args()).first();
    // Values are given in the order cost, gross, net, then bill count.
    return {Money::fromDb(r.value(u"cost")), Money::fromDb(r.value(u"gross")), Money::fromDb(r.value(u"net")), r.integer(u"n")};
}

QStringList profitHeaders() {
    return {QStringLiteral("结账单号"), QStringLiteral("开单时间"), QStringLiteral("结算时间"), QStringLiteral("商品成本"),
            QStringLiteral("销售毛利"), QStringLiteral("销售净利"), QStringLiteral("服务员"), QStringLiteral("操作员")};
}

QStringList profitCells(const rec::Bill& b) {
    return {b.billNo, stamp(b.consumptionDate, b.consumptionTime), stamp(b.settleDate, b.settleTime), b.costAmount.toString(),
            b.grossProfit.toString(), b.netProfit.toString(), b.servedBy, b.operatorName};
}

GridReport profitReport(PagedQueryModel& bills, const QList<int>& widthsTwips, const QString& fromShown, const QString& toShown) {
    GridReport r{.title = QStringLiteral("营业利润分析"), .subtitle = settlementSubtitle(fromShown, toShown),
                 .pageTotalSpec = QString::fromUtf8(kProfitTotalSpec), .grandTotalSpec = QString::fromUtf8(kProfitTotalSpec),
                 .sheetName = QStringLiteral("营业利润分析")};
    QList<ModelColumn> columns;
    // Columns without a given width get 1200 twips. For example, 5 widths for 8 columns leaves
    // columns 5 to 7 at 1200. Only column 0, 结账单号, is text.
    for (int c = 0; c < bills.columnCount(); ++c) columns << ModelColumn{.column = c, .widthTwips = widthsTwips.value(c, 1200), .text = c == 0};
    takeModelRows(r, bills, columns);
    return r;
}

QStringList profitLineHeaders() {
    return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("销售单价"), QStringLiteral("成本单价"),
            QStringLiteral("消费数量"), QStringLiteral("打折比例"), QStringLiteral("合计成本"), QStringLiteral("合计毛利"),
            QStringLiteral("合计净利")};
}

// Cells follow profitLineHeaders, 9 each.
QStringList profitLineCells(const ConsumptionLine& l) {
    return {l.product, l.shownName(), l.price.toString(), l.cost.toString(), formatQuantity(l.quantity), ratioText(l.ratio),
            l.costAmount.toString(), l.gross.toString(), l.net.toString()};
}

PagedQueryModel* statisticsModel(QObject* parent) {
    // Reads the columns rec::Bill lists and builds each grid row from the Bill parsed out of it.
    return new PagedQueryModel(statisticsHeaders(), rec::Bill::selectColumns(),
                               [](const Row& r) { return statisticsCells(rec::Bill::fromRow(r)); }, parent);
}

PagedQueryModel* profitModel(QObject* parent) {
    return new PagedQueryModel(profitHeaders(), rec::Bill::selectColumns(),
                               [](const Row& r) { return profitCells(rec::Bill::fromRow(r)); }, parent);
}

} // namespace kw
