/*
 * Reads an area's minimum charge and the waiter list, and opens a bill on a table. OpenBill first
 * checks the typed guest count, the waiter and the table's lease, and touches the database only
 * once they pass. It then works in one transaction: the table row becomes occupied only if it is
 * still free or reserved, leftover merge records for the table are cleared, and a reservation it
 * came from is marked. When the table row is not updated, the transaction is rolled back and the
 * table's state is read again to choose the message.
 */
#include "service/open_bill.h"

#include "data/clock.h"
#include "data/database.h"
#include "data/table_lock.h"
#include "data/tables.h"

namespace kw {

Money areaMinimum(Database& db, const QString& area) {
    return Money::fromDb(db.scalar(QStringLiteral("SELECT 最低消费 FROM qyb WHERE 区域名称 = ?"), {area}));
}

QList<Employee> waiters(Database& db) {
    QList<Employee> list;
    for (const Row r : db.query(QStringLiteral("SELECT 员工编号, 员工姓名 FROM ygb ORDER BY ID")))
        list << Employee{r.text(tbl::ygb::employeeNo), r.text(tbl::ygb::employeeName)};
    return list;
}

Refusal OpenBill(Database& db, const TableLease& lease, const OpenBillContext& ctx, const OpenBillInput& in) {
    // The box takes digits only; "007" is 7 guests.
    QString digits = in.guests.trimmed();
    // The text is trimmed first, so only inner characters are checked: a sign, a point or an inner
    // space refuses.
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return Refusal::because(QStringLiteral("宾客人数只能输入数字！"));
    while (digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    // "000" loses every zero and ends here, refused as zero guests.
    if (digits.isEmpty()) return Refusal::because(QStringLiteral("宾客人数不能为零！"));
    // Four digits at most after the leading zeros go, so toInt stays within 9999: "012345" becomes
    // "12345" and is refused.
    if (digits.size() > 4) return Refusal::because(QStringLiteral("宾客人数过大！"));
    const int guests = digits.toInt();
    if (in.waiterName.trimmed().isEmpty()) return Refusal::because(QStringLiteral("服务员不能为空！"));
    if (const Refusal r = lease.require(ctx.table); r.refused()) return r;

    const QDateTime t = now();
    Transaction tx(db);
    // A new bill belongs to no merged bill: merge columns and records an earlier bill may have
    // left on a free table go, so these guests are never settled on that bill.
    const int n = db.exec(QStringLiteral("UPDATE ctb SET 餐台状态 = ?, 宾客人数 = ?, 预订押金 = ?, 服务员 = ?, 备注 = ?, 员工编号 = ?, "
                           "开台时间 = ?, 开台日期 = ?, 开台时刻 = ?, 占用时间 = '', 合并状态 = ?, 主台 = ?, 主台编号 = '' "
                           "WHERE 餐台编号 = ? AND 餐台状态 IN (?, ?)"),
            {QStringLiteral("占用"), guests, ctx.deposit.toDb(), in.waiterName, in.remark, in.waiterNumber,
             t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), t.toString(QStringLiteral("yyyy-MM-dd")),
             t.toString(QStringLiteral("HH:mm:ss")), false, false, ctx.table, QStringLiteral("可用"), QStringLiteral("预订")});
    // No row matched: the table is missing or not in 可用 or 预订. A missing row reads as null, 停用
    // gets its own message, and any other state reads as in use.
    if (n != 1) {
        tx.rollback();
        const QVariant state = db.scalar(QStringLiteral("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = ?"), {ctx.table});
        if (state.isNull()) return Refusal::because(QStringLiteral("找不到餐台：") + ctx.table);
        if (state.toString() == u"停用") return Refusal::because(QStringLiteral("此餐台已经停用！"));
        return Refusal::because(QStringLiteral("此餐台正在使用！"));
    }
    db.exec(QStringLiteral("DELETE FROM btxx WHERE 子台 = ?"), {ctx.table});
    // A btzt row for this table as master goes only when no btxx row still names it as master.
    db.exec(QStringLiteral("DELETE FROM btzt WHERE 主台 = ? AND NOT EXISTS (SELECT 1 FROM btxx WHERE btxx.主台 = ?)"), {ctx.table, ctx.table});
    if (ctx.reservationId)
        db.exec(QStringLiteral("UPDATE ydxx SET 状态 = ? WHERE 预订ID = ?"), {QStringLiteral("已开单"), *ctx.reservationId});
    tx.commit();
    return {};
}

} // namespace kw
