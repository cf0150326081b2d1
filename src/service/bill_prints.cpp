/*
 * Builds the page-report jobs for stored bills. Each builder first refuses an empty list, then
 * makes a job through newJob with its title, subtitle and the page and grand total specs. It then
 * sets the columns and appends one row of text per bill or line, with the cells in the same order
 * as the columns. The overloads that take a Database read the bill with storedBill and its lines
 * with lines::ofBill, then hand both to the list-based builder, so the refusal and layout rules
 * live in one place.
 */
#include "service/bill_prints.h"

#include <QDate>
#include "data/clock.h"
#include "data/database.h"
#include "data/formats.h"
#include "data/records.h"
#include "data/tables.h"
#include "data/consumption_line.h"

namespace kw {

namespace {

using A = CellAlignment;

// Takes the header as a UTF-16 literal and passes the one alignment to both alignment fields of
// the ReportColumn, so a column's header and cells are never aligned differently.
ReportColumn column(const char16_t* header, int width, CellAlignment align = A::General) {
    return {QString::fromUtf16(header), width, align, align};
}

// printedAt is read from the clock once and the stamp is built from that same value, so the time
// printed and the stamp of the job always agree.
ReportJob newJob(const QString& title, const QString& subtitle, const QString& pageTotals, const QString& grandTotals) {
    ReportJob job;
    job.title = title;
    job.subtitle = subtitle;
    job.pageTotalSpec = pageTotals;
    job.grandTotalSpec = grandTotals;
    job.printedAt = now();
    job.stamp = ReportStamp(job.printedAt);
    return job;
}

// An unset optional gives an empty cell rather than a state text, e.g. a bill with no payment kind
// prints a blank 结账方式.
template <class E>
QString stateText(const std::optional<E>& v) { return v ? toText(*v) : QString(); }

// The screens test their grid's first cell: a list without a first bill or line prints nothing.
bool noBills(const QList<rec::Bill>& bills) { return bills.isEmpty() || bills.first().billNo.isEmpty(); }
bool noLines(const QList<ConsumptionLine>& lines) { return lines.isEmpty() || lines.first().product.isEmpty(); }

} // namespace

// Ten columns and ten cells per row. The totals spec names 应收金额, the sixth column, for both the
// page and the grand totals. Adding or moving a column means changing the row list in the same
// order.
Result<ReportJob> dyzd(const QList<rec::Bill>& bills) {
    if (noBills(bills)) return Refusal::because(kEmptyReport);
    ReportJob job = newJob(QStringLiteral("挂账账单"), {}, QStringLiteral("应收金额^0.00"), QStringLiteral("应收金额^0.00"));
    job.columns = {column(u"结账单号", 1500), column(u"消费餐台", 1000), column(u"会员编号", 1000), column(u"宾客姓名", 1100),
                   column(u"挂单日期", 1200), column(u"应收金额", 1100), column(u"结账方式", 1000), column(u"服务员", 1000),
                   column(u"收银员", 1000), column(u"挂单备注", 2000)};
    for (const rec::Bill& b : bills)
        job.rows << QStringList{b.billNo, b.tableNo, b.memberNo, b.guestName, b.settleDate, b.amountDue.toString(),
                                stateText(b.paymentKind), b.servedBy, b.operatorName, b.remark};
    return job;
}

// The subtitle joins the bill's number, table, date, guest and cashier, with three spaces between
// each label pair. The page total sums 消费金额 and the grand total sums 优惠金额.
Result<ReportJob> dymx(const rec::Bill& bill, const QList<ConsumptionLine>& lines) {
    if (noLines(lines)) return Refusal::because(kEmptyReport);
    ReportJob job = newJob(QStringLiteral("挂单明细"),
                           QStringLiteral("结账单号：") + bill.billNo + QStringLiteral("   消费餐台：") + bill.tableNo +
                               QStringLiteral("   挂单日期：") + bill.settleDate + QStringLiteral("   宾客姓名：") + bill.guestName +
                               QStringLiteral("   收银员：") + bill.operatorName,
                           QStringLiteral("消费金额^0.00"), QStringLiteral("优惠金额^0.00"));
    // The credit-bill screen shows every line column left-aligned; so does its print.
    job.columns = {column(u"商品编号", 1000, A::LeftCenter), column(u"商品名称", 2200, A::LeftCenter),
                   column(u"消费日期", 1200, A::LeftCenter), column(u"消费单价", 1000, A::LeftCenter),
                   column(u"消费数量", 1000, A::LeftCenter), column(u"打折比例", 1000, A::LeftCenter),
                   column(u"消费金额", 1100, A::LeftCenter), column(u"优惠金额", 1100, A::LeftCenter)};
    // Quantity and ratio go through formatQuantity and ratioText, so the print matches the
    // screen's text, and the name is shownName() rather than the raw product name.
    for (const ConsumptionLine& l : lines)
        job.rows << QStringList{l.product, l.shownName(), l.saleDate, l.price.toString(), formatQuantity(l.quantity),
                                ratioText(l.ratio), l.amount.toString(), l.discount.toString()};
    return job;
}

// storedBill returns an empty record for an unknown number, so the subtitle fields print empty.
// Only the line list decides whether the print is refused.
Result<ReportJob> dymx(Database& db, const QString& billNo) {
    return dymx(storedBill(db, billNo), lines::ofBill(db, billNo));
}

// Both dates use yyyy-MM-dd, and the same two-part totals spec serves the page and the grand
// totals.
Result<ReportJob> dyzd1(const QList<rec::Bill>& bills, const QDate& from, const QDate& to) {
    if (noBills(bills)) return Refusal::because(kEmptyReport);
    const QString format = QStringLiteral("yyyy-MM-dd");
    // 应收金额 is not among the 13 columns, so of the two totals only 实收金额 is summed.
    const QString totals = QStringLiteral("应收金额^0.00|实收金额^0.00");
    ReportJob job = newJob(QStringLiteral("结账账单"),
                           QStringLiteral("起始结账日期：") + from.toString(format) + QStringLiteral("  ") +
                               QStringLiteral("终止结账日期：") + to.toString(format),
                           totals, totals);
    job.columns = {column(u"结账单号", 1400), column(u"结账时间", 1800), column(u"房间费", 1000),
                   column(u"最低消费差额", 1300), column(u"消费金额", 1000), column(u"优惠金额", 1000),
                   column(u"代金券", 1000), column(u"实收金额", 1000), column(u"抹零金额", 1000),
                   column(u"结账方式", 1000), column(u"结账状态", 1000), column(u"收银员", 1000), column(u"备注", 1000)};
    // Settlement date and time are joined with one space into the single 结账时间 cell.
    for (const rec::Bill& b : bills)
        job.rows << QStringList{b.billNo, b.settleDate + QLatin1Char(' ') + b.settleTime, b.roomCharge.toString(),
                                b.minimumShortfall.toString(), b.amount.toString(), b.discountAmount.toString(),
                                b.voucher.toString(), b.amountReceived.toString(), b.zeroingAmount.toString(),
                                stateText(b.paymentKind), stateText(b.billState), b.operatorName, b.remark};
    return job;
}

// The grand total spec is empty, so only page totals of 消费金额 and 优惠金额 are asked for.
Result<ReportJob> dymx1(const rec::Bill& bill, const QList<ConsumptionLine>& lines) {
    if (noLines(lines)) return Refusal::because(kEmptyReport);
    ReportJob job = newJob(QStringLiteral("账单详细"),
                           QStringLiteral("结账单号：") + bill.billNo + QStringLiteral("  ") + QStringLiteral("收银员：") +
                               bill.operatorName + QStringLiteral("  ") + QStringLiteral("服务员：") + bill.servedBy,
                           QStringLiteral("消费金额^0.00|优惠金额^0.00"), {});
    job.columns = {column(u"商品编号", 1000), column(u"商品名称", 2200), column(u"销售单价", 1000), column(u"消费数量", 1000),
                   column(u"打折比例", 1000), column(u"消费金额", 1100), column(u"优惠金额", 1100), column(u"退单备注", 2000)};
    for (const ConsumptionLine& l : lines)
        job.rows << QStringList{l.product, l.shownName(), l.price.toString(), formatQuantity(l.quantity), ratioText(l.ratio),
                                l.amount.toString(), l.discount.toString(), l.returnRemark};
    return job;
}

// Same read as the dymx overload: the stored record and the stored lines of the number, handed to
// the list-based builder.
Result<ReportJob> dymx1(Database& db, const QString& billNo) {
    return dymx1(storedBill(db, billNo), lines::ofBill(db, billNo));
}

// The number is bound as a parameter, and only the first row is used. When no row matches, the
// result is a default-constructed Bill.
rec::Bill storedBill(Database& db, const QString& billNo) {
    const RowSet rs = db.query(QStringLiteral("SELECT ") + rec::Bill::selectColumns() + QStringLiteral(" FROM ") +
                                   tbl::zdb::name.toString() + QStringLiteral(" WHERE ") + tbl::zdb::billNo.toString() +
                                   QStringLiteral(" = ?"),
                               {billNo});
    return rs.isEmpty() ? rec::Bill() : rec::Bill::fromRow(rs.first());
}

} // namespace kw
