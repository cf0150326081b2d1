/*
 * Turns member recharges into czb rows and card balance changes, lists and deletes them, and reads
 * members' bills and bill lines from zdb and zdxx. RechargeQuestion and RechargeDeleteQuestion
 * build the text the operator confirms before RechargeMember or DeleteRecharge runs. Each of those
 * two reads the rows, writes czb and changes hyb inside one Transaction, and only commit keeps the
 * changes. The list functions build display text from the record types' fromRow in ID order, so
 * the screens hold no database state of their own.
 */
#include "backoffice/recharge.h"

#include "backoffice/members.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/formats.h"
#include "data/limits.h"
#include "data/records.h"
#include "data/states.h"
#include "data/tables.h"

namespace kw {

namespace {
// Copies a column-name view into a QString so the headers can be returned as a QStringList.
QString s(QStringView v) { return v.toString(); }
// Line break for the message texts; the confirmation puts several in a row to space its lines
// apart.
const QString kCrlf = QStringLiteral("\r\n");
} // namespace

// Shows the trimmed member number, the same one RechargeMember looks up, and the amounts through
// toStringTrim, so the operator confirms the values that will be stored.
Question RechargeQuestion(const RechargeInput& in) {
    return Question::ask(QStringLiteral("     确定充值吗？(注：充值后不可修改,可以从会员充值查询中删除.)") + kCrlf + kCrlf + kCrlf +
           QStringLiteral(" 会员编号：") + in.memberNo.trimmed() + kCrlf + kCrlf +
           QStringLiteral(" 充值金额：") + in.amount.toStringTrim() + kCrlf + kCrlf +
           QStringLiteral(" 奖励金额：") + in.bonus.toStringTrim() + kCrlf + kCrlf +
           QStringLiteral(" 奖励积分：") + QString::number(in.bonusPoints));
}

QString RechargeDoneText(const RechargeOutcome& out) {
    return QStringLiteral("充值成功！") + kCrlf + QStringLiteral(" 当前存储卡余额：") + out.balance.toString() + kCrlf +
           QStringLiteral(" 当前积分：") + QString::number(out.points);
}

Result<RechargeOutcome> RechargeMember(Database& db, const QString& operatorName, const RechargeInput& in) {
    // A zero amount is refused before anything is read; a zero bonus is allowed.
    if (in.amount == Money()) return Refusal::because(QStringLiteral("请输入充值金额！"));
    // Both amounts go through amountRefusal, amount first, and the first refusal found is
    // returned.
    for (Money m : {in.amount, in.bonus})
        if (const Refusal r = amountRefusal(m); r.refused()) return r;
    if (in.bonusPoints < 0) return Refusal::because(QStringLiteral("积分不能为负数！"));
    const QString number = in.memberNo.trimmed();
    const QString available = toText(Availability::Available);

    // The member read, the czb insert and the balance update share this transaction; a return
    // before commit keeps none of them, as the comment in handOver states for the same
    // Transaction.
    Transaction tx(db);
    const RowSet rs = db.query(QStringLiteral("SELECT %1 FROM hyb WHERE 会员编号 = ?").arg(rec::Member::selectColumns()), {number});
    if (rs.isEmpty()) return Refusal::because(QStringLiteral("会员不存在或已经停用！"));
    const rec::Member m = rec::Member::fromRow(rs.first());
    // The member row is read to refuse early with a message and to take the name for the czb row;
    // the UPDATE below checks state and card type again on its own.
    if (m.memberState != Availability::Available) return Refusal::because(QStringLiteral("会员不存在或已经停用！"));
    if (m.cardType != kStoredValueCard) return Refusal::because(QStringLiteral("折扣卡不能充值！"));

    db.exec(QStringLiteral("INSERT INTO czb (会员编号, 会员姓名, 充值金额, 奖励金额, 奖励积分, 充值日期, 操作员) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {number, m.memberName, in.amount.toDb(), in.bonus.toDb(), in.bonusPoints, todayText(), operatorName});
    // The state is named again: a member stopped since the read above gets nothing.
    const Money added = in.amount + in.bonus;
    // The balance grows by amount plus bonus in one atomic SET, e.g. balance 30 with amount 100
    // and bonus 20 becomes 150. A count other than 1 means the member was stopped or changed card
    // type since the read, and this refusal also drops the czb row inserted above.
    if (db.exec(QStringLiteral("UPDATE hyb SET 存储卡余额 = 存储卡余额 + ?, 当前积分 = 当前积分 + ? "
                               "WHERE 会员编号 = ? AND 当前状态 = ? AND 卡类型 = ?"),
                {added.toDb(), in.bonusPoints, number, available, kStoredValueCard}) != 1)
        return Refusal::because(QStringLiteral("会员不存在或已经停用！"));
    // Read back after the update, inside the transaction, so the outcome is the stored balance
    // rather than the earlier read plus the amounts.
    const Row after = db.query(QStringLiteral("SELECT 存储卡余额, 当前积分 FROM hyb WHERE 会员编号 = ?"), {number}).first();
    RechargeOutcome out{Money::fromDb(after.value(tbl::hyb::balance)), after.integer(tbl::hyb::points)};
    tx.commit();
    return out;
}

// ---- recharge list -------------------------------------------------------------------------

QStringList RechargeHeaders() {
    namespace c = tbl::czb;
    // The headers are the czb column names themselves, in the order RechargeRows fills its first
    // seven cells.
    return {s(c::memberNo), s(c::memberName), s(c::rechargeAmount), s(c::bonusAmount), s(c::bonusPoints),
            s(c::rechargeDate), s(c::operatorName)};
}

QList<QStringList> RechargeRows(Database& db, const QString& search) {
    const QString base = QStringLiteral("SELECT %1 FROM czb").arg(rec::Recharge::selectColumns());
    const QString text = search.trimmed();
    RowSet rs;
    // Without search text every recharge is listed, in ID order.
    if (text.isEmpty()) {
        rs = db.query(base + QStringLiteral(" ORDER BY ID"));
    } else {
        // One LIKE pattern serves both searches. The name is tried only when no member number
        // contains the text, so a text matching both shows the number matches alone.
        const QVariantList p{Database::likePattern(text)};
        rs = db.query(base + QStringLiteral(" WHERE ") + db.containsLike(QStringLiteral("会员编号")) + QStringLiteral(" ORDER BY ID"), p);
        if (rs.isEmpty())
            rs = db.query(base + QStringLiteral(" WHERE ") + db.containsLike(QStringLiteral("会员姓名")) + QStringLiteral(" ORDER BY ID"), p);
    }
    QList<QStringList> rows;
    rows.reserve(rs.size());
    for (const Row r : rs) {
        const rec::Recharge x = rec::Recharge::fromRow(r);
        // The eighth cell is the row's ID, at kRechargeKeyColumn, which the screen passes to
        // RechargeDeleteQuestion and DeleteRecharge.
        rows << QStringList{x.memberNo, x.memberName, x.rechargeAmount.toString(), x.bonusAmount.toString(),
                            QString::number(x.bonusPoints), x.rechargeDate, x.operatorName, QString::number(x.id)};
    }
    return rows;
}

Result<Question> RechargeDeleteQuestion(Database& db, qint64 key) {
    const QString question = QStringLiteral("删除后无法恢复，确定删除此会员充值信息吗？");
    // The LEFT JOIN keeps the recharge row when its member no longer exists; the balance then
    // reads NULL.
    const RowSet rs = db.query(QStringLiteral("SELECT c.充值金额, c.奖励金额, h.存储卡余额 FROM czb c LEFT JOIN hyb h ON h.会员编号 = c.会员编号 "
                                              "WHERE c.ID = ?"), {key});
    if (rs.isEmpty()) return Refusal::because(QStringLiteral("此充值信息已经删除！"));
    const Row r = rs.first();
    if (r.isNull(tbl::hyb::balance)) return Question::ask(question);   // the member is gone: only the record goes
    // The balance as the deletion will leave it: e.g. balance 50 after a recharge of 100 with
    // bonus 20 gives −70, which adds the warning below.
    const Money after = Money::fromDb(r.value(tbl::hyb::balance)) - Money::fromDb(r.value(tbl::czb::rechargeAmount)) -
                        Money::fromDb(r.value(tbl::czb::bonusAmount));
    // Zero or above asks the plain question.
    if (after >= Money()) return Question::ask(question);
    // Spent since: the balance goes below zero, as a stored-value checkout may leave it; the
    // operator sees by how much before agreeing.
    return Question::ask(question + kCrlf + kCrlf + QStringLiteral("注意：删除后此会员存储卡余额将为 ") + after.toString() +
                         QStringLiteral(" 元（负数）。"));
}

Refusal DeleteRecharge(Database& db, qint64 key) {
    Transaction tx(db);
    // The amounts to take back come from the stored row, read inside the same transaction as the
    // delete.
    const RowSet rs = db.query(QStringLiteral("SELECT %1 FROM czb WHERE ID = ?").arg(rec::Recharge::selectColumns()), {key});
    if (rs.isEmpty()) return Refusal::because(QStringLiteral("此充值信息已经删除！"));
    const rec::Recharge x = rec::Recharge::fromRow(rs.first());
    // Exactly this row, once: a second workstation deleting it at the same moment finds 0 rows.
    if (db.exec(QStringLiteral("DELETE FROM czb WHERE ID = ?"), {key}) != 1)
        return Refusal::because(QStringLiteral("此充值信息已经删除！"));
    // A balance spent since goes below zero: a recharge typed 1000 for 100 must be correctable.
    db.exec(QStringLiteral("UPDATE hyb SET 存储卡余额 = 存储卡余额 - ?, 当前积分 = 当前积分 - ? WHERE 会员编号 = ?"),
            {(x.rechargeAmount + x.bonusAmount).toDb(), x.bonusPoints, x.memberNo});
    // The UPDATE's row count is not checked, and it ignores the member's state and card type, so a
    // recharge is deleted even when its member row no longer exists.
    tx.commit();
    return {};
}

// ---- member consumption query --------------------------------------------------------------

QStringList MemberBillHeaders() {
    // Ten headers for the ten cells MemberBills gives each bill, in the same order.
    return {QStringLiteral("会员编号"), QStringLiteral("宾客姓名"), QStringLiteral("消费日期"), QStringLiteral("结算日期"),
            QStringLiteral("结账单号"), QStringLiteral("餐台编号"), QStringLiteral("应收金额"), QStringLiteral("实收金额"),
            QStringLiteral("服务员"), QStringLiteral("结账状态")};
}

QStringList BillLineHeaders() {
    // Eight headers for the eight cells of each MemberBillLines row.
    return {QStringLiteral("商品类别"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("消费单价"),
            QStringLiteral("消费数量"), QStringLiteral("打折比例"), QStringLiteral("消费金额"), QStringLiteral("退单备注")};
}

QList<QStringList> MemberBills(Database& db, const MemberBillQuery& q) {
    // Every branch appends its own condition after this WHERE and ends with ID order.
    const QString base = QStringLiteral("SELECT %1 FROM zdb WHERE ").arg(rec::Bill::selectColumns());
    const QString order = QStringLiteral(" ORDER BY ID");
    const QString text = q.text.trimmed();
    RowSet rs;
    // Dates are "yyyy-mm-dd" text: the range is a plain comparison the index serves.
    const QVariant from = q.from.toString(QStringLiteral("yyyy-MM-dd")), to = q.to.toString(QStringLiteral("yyyy-MM-dd"));
    const QString range = QStringLiteral("消费日期 >= ? AND 消费日期 <= ?");
    // With dates and text, bills in the range whose member number contains the text are returned;
    // only when there are none is the guest name searched. Dates alone list the range without 普通宾客
    // bills.
    if (q.useDates && !text.isEmpty()) {
        const QVariantList p{from, to, Database::likePattern(text)};
        rs = db.query(base + range + QStringLiteral(" AND ") + db.containsLike(QStringLiteral("会员编号")) + order, p);
        if (rs.isEmpty()) rs = db.query(base + range + QStringLiteral(" AND ") + db.containsLike(QStringLiteral("宾客姓名")) + order, p);
    } else if (q.useDates) {
        rs = db.query(base + range + QStringLiteral(" AND 会员编号 <> ?") + order, {from, to, QStringLiteral("普通宾客")});
    } else if (!text.isEmpty()) {
        // Without dates the text must equal the member number or, when none match, the guest name;
        // containing it is not enough, unlike the dated search.
        rs = db.query(base + QStringLiteral("会员编号 = ?") + order, {text});
        if (rs.isEmpty()) rs = db.query(base + QStringLiteral("宾客姓名 = ?") + order, {text});
    } else {
        // Neither dates nor text: every bill except those of 普通宾客.
        rs = db.query(base + QStringLiteral("会员编号 <> ?") + order, {QStringLiteral("普通宾客")});
    }
    QList<QStringList> rows;
    rows.reserve(rs.size());
    for (const Row r : rs) {
        const rec::Bill b = rec::Bill::fromRow(r);
        // A bill without a state shows an empty last cell.
        rows << QStringList{b.memberNo, b.guestName, b.consumptionDate, b.settleDate, b.billNo, b.tableNo,
                            b.amountDue.toString(), b.amountReceived.toString(), b.servedBy,
                            b.billState ? toText(*b.billState) : QString()};
    }
    return rows;
}

BillLines MemberBillLines(Database& db, const QString& billNo) {
    BillLines out;
    namespace c = tbl::zdxx;
    for (const Row r : db.query(QStringLiteral("SELECT 商品类别, 商品编号, 商品名称, 销售单价, 消费数量, 打折比例, 消费金额, 退单备注 "
                                               "FROM zdxx WHERE 结账单号 = ? ORDER BY ID"), {billNo})) {
        // Each line's amount is shown and also added to the total, so total is the sum of the
        // listed 消费金额 cells.
        const Money amount = Money::fromDb(r.value(c::amount));
        // A NULL ratio is shown as the ratio 1.0.
        const QVariant ratio = r.value(c::discountRatio);
        out.rows << QStringList{r.text(c::category), r.text(c::productNo), r.text(c::productName),
                                Money::fromDb(r.value(c::salePrice)).toString(), formatQuantity(r.number(c::quantity)),
                                ratioText(ratio.isNull() ? 1.0 : ratio.toDouble()), amount.toString(),
                                r.text(c::returnRemark)};
        out.total += amount;
    }
    return out;
}

} // namespace kw
