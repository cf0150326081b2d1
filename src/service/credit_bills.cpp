/*
 * Fetches the unsettled and credit bills of a settlement-date range from zdb and turns them and
 * their consumption lines into text rows for grids. CreditBills builds a WHERE clause from fixed
 * fragments with positional parameters and hands it to billsWhere, which adds the bill columns and
 * the ID order. DueTotal sums a result. Each header function lists its columns in the same order
 * as the matching cells function (ten for bills, eight for lines), so a header index always names
 * its cell.
 */
#include "service/credit_bills.h"

#include "data/database.h"
#include "data/formats.h"
#include "data/states.h"
#include "data/consumption_line.h"

namespace kw {

namespace {

// The where text must hold one ? per entry of args, in the same order. Rows come back sorted by
// ID, so the same filter always gives the same list order.
QList<rec::Bill> billsWhere(Database& db, const QString& where, const QVariantList& args) {
    QList<rec::Bill> out;
    for (const Row r : db.query(QStringLiteral("SELECT ") + rec::Bill::selectColumns() + QStringLiteral(" FROM zdb WHERE ") +
                                    where + QStringLiteral(" ORDER BY ID"),
                                args))
        out << rec::Bill::fromRow(r);
    return out;
}

} // namespace

QList<rec::Bill> CreditBills(Database& db, const QDate& from, const QDate& to, const QString& search) {
    // Zero-padded yyyy-MM-dd text sorts the same way as the dates it stands for, so BETWEEN on the
    // text column is a date range that includes both ends.
    const QString d1 = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString d2 = to.toString(QStringLiteral("yyyy-MM-dd"));
    const QString range = QStringLiteral("结算日期 BETWEEN ? AND ? AND ");
    const QString unsettled = toText(BillState::Unsettled);
    const QString credit = toText(PaymentKind::Credit);
    const QString s = search.trimmed();
    // An empty or whitespace-only search filters on 结账状态 alone, with no check of 结账方式.
    if (s.isEmpty()) return billsWhere(db, range + QStringLiteral("结账状态 = ?"), {d1, d2, unsettled});
    // The probe makes s count as a member number only when an unsettled bill in the range carries
    // it in 会员编号. The final query then matches credit bills on 会员编号 or on 宾客姓名.
    const bool member = !db.query(QStringLiteral("SELECT 1 FROM zdb WHERE ") + range + QStringLiteral("结账状态 = ? AND 会员编号 = ?"),
                                  {d1, d2, unsettled, s}).isEmpty();
    return billsWhere(db, range + (member ? QStringLiteral("结账方式 = ? AND 会员编号 = ?") : QStringLiteral("结账方式 = ? AND 宾客姓名 = ?")),
                      {d1, d2, credit, s});
}

// An empty list returns a default-constructed Money.
Money DueTotal(const QList<rec::Bill>& bills) {
    Money sum;
    for (const rec::Bill& b : bills) sum += b.amountDue;
    return sum;
}

QStringList creditBillHeaders() {
    return {QStringLiteral("结账单号"), QStringLiteral("消费餐台"), QStringLiteral("会员编号"), QStringLiteral("宾客姓名"),
            QStringLiteral("挂单日期"), QStringLiteral("应收金额"), QStringLiteral("结账方式"), QStringLiteral("服务员"),
            QStringLiteral("收银员"), QStringLiteral("挂单备注")};
}

QStringList creditBillCells(const rec::Bill& b) {
    return {b.billNo, b.tableNo, b.memberNo, b.guestName, b.settleDate, b.amountDue.toString(),
            b.paymentKind ? toText(*b.paymentKind) : QString(), b.servedBy, b.operatorName, b.remark};
}

QStringList creditLineHeaders() {
    return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("消费日期"), QStringLiteral("消费单价"),
            QStringLiteral("消费数量"), QStringLiteral("打折比例"), QStringLiteral("消费金额"), QStringLiteral("优惠金额")};
}

QStringList creditLineCells(const ConsumptionLine& l) {
    return {l.product, l.shownName(), l.saleDate, l.price.toString(), formatQuantity(l.quantity), ratioText(l.ratio),
            l.amount.toString(), l.discount.toString()};
}

} // namespace kw
