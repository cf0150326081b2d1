/*
 * Computes an operator's open-shift figures from the unmarked zdb, srzc and czb rows, closes the
 * shift with them, and lists past shifts from jbb. ComputeShift gathers the totals and the keys of
 * the rows it counted. The screen keeps that ShiftFigures and passes it back to HandOver, which
 * recomputes over only those keys and marks exactly them through markHandedOver. JB is the shared
 * flag: false while a row waits for a handover, true after, and the figure queries here read only
 * rows still false for the operator.
 */
#include "backoffice/shift_handover.h"

#include <QSet>
#include "data/clock.h"
#include "data/database.h"
#include "data/records.h"
#include "data/states.h"
#include "data/tables.h"

namespace kw {

namespace {

// The two values of jbb 交班状态: a shift is found open by the first and closed by writing the second.
const QString kOpen = QStringLiteral("未交班");
const QString kClosed = QStringLiteral("已交班");

const QString kChangedMeanwhile = QStringLiteral("交班期间账单有变动，请重新打开交班管理后再交班。");

// Marks the rows with these keys handed over, a bounded number of parameters at a time; each
// only while it is still this operator's and unmarked, as it was counted. False when a row was
// not: marked by another handover meanwhile, or a credit bill paid meanwhile at another
// workstation, which made it that cashier's (操作员) to hand over.
bool markHandedOver(Database& db, QStringView table, const QString& operatorName, const QList<qint64>& keys) {
    constexpr qsizetype kChunk = 500;
    // Keys go 500 at a time to bound the parameter count: 1200 keys make statements of 500, 500
    // and 200. Empty keys run nothing and return true.
    for (qsizetype i = 0; i < keys.size(); i += kChunk) {
        const qsizetype n = std::min(kChunk, keys.size() - i);
        QStringList marks;
        // The first three parameters fill SET JB, WHERE JB and 操作员; the keys follow in the order
        // of the ? marks.
        QVariantList params{true, false, operatorName};
        for (qsizetype k = 0; k < n; ++k) { marks << QStringLiteral("?"); params << keys[i + k]; }
        const int changed = db.exec(QStringLiteral("UPDATE %1 SET JB = ? WHERE JB = ? AND 操作员 = ? AND ID IN (%2)")
                                        .arg(table.toString(), marks.join(QLatin1Char(','))), params);
        // Fewer rows changed than keys sent means one no longer matched, and the caller refuses.
        if (changed != n) return false;
    }
    return true;
}

} // namespace

QString ShiftFigures::periodText(const QString& nowText) const {
    // With an open shift the text is the shift's date and time, then 至 and nowText as passed in.
    if (!open) return QStringLiteral("时间");
    return shiftDate + QLatin1Char(' ') + shiftTime + QStringLiteral(" 至 ") + nowText;
}

ShiftFigures ComputeShift(Database& db, const QString& operatorName, const ShiftFigures* within) {
    // With `within`, only the rows it counted count (those still unmarked).
    QSet<qint64> bills, items, recharges;
    // Sets of the keys the shown figures counted, so each row can be tested for membership.
    if (within) {
        bills = QSet<qint64>(within->billKeys.begin(), within->billKeys.end());
        items = QSet<qint64>(within->itemKeys.begin(), within->itemKeys.end());
        recharges = QSet<qint64>(within->rechargeKeys.begin(), within->rechargeKeys.end());
    }
    ShiftFigures f;
    f.operatorName = operatorName;
    // The first open shift by ID gives the period and opening cash; without one, open stays false
    // and the totals are still counted.
    const RowSet shift = db.query(QStringLiteral("SELECT %1 FROM jbb WHERE 操作员姓名 = ? AND 交班状态 = ? ORDER BY ID")
                                      .arg(rec::Shift::selectColumns()), {operatorName, kOpen});
    if (!shift.isEmpty()) {
        const rec::Shift s = rec::Shift::fromRow(shift.first());
        f.open = true;
        f.shiftKey = s.id;
        f.shiftDate = s.shiftDate;
        f.shiftTime = s.shiftTime;
        f.openingCash = s.openingCash;
    }

    namespace z = tbl::zdb;
    for (const Row r : db.query(QStringLiteral("SELECT ID, 结账方式, 应收金额, 实收金额, 抹零金额, 代金券 FROM zdb "
                                               "WHERE 操作员 = ? AND JB = ?"), {operatorName, false})) {
        const std::optional<PaymentKind> kind = paymentKindFromText(r.text(z::paymentKind));
        const Money due = Money::fromDb(r.value(z::amountDue));
        // Rows outside `within` are skipped before anything is added, so a bill settled after the
        // screen opened stays unmarked for the next shift.
        if (within && !bills.contains(r.integer(z::id))) continue;
        f.billKeys << r.integer(z::id);
        // Takings add what was received on every counted bill except stored-value ones; due,
        // zeroing and voucher add every counted bill.
        if (kind != PaymentKind::StoredValue) f.takings += Money::fromDb(r.value(z::amountReceived));
        f.due += due;
        f.zeroing += Money::fromDb(r.value(z::zeroingAmount));
        f.voucher += Money::fromDb(r.value(z::voucher));
        // A payment kind whose text is not recognised still counts in the totals above, but in no
        // per-kind amount.
        if (!kind) continue;
        switch (*kind) {
        case PaymentKind::Cash: f.cash += due; break;
        case PaymentKind::Card: f.card += due; break;
        case PaymentKind::Cheque: f.cheque += due; break;
        case PaymentKind::StoredValue: f.storedValue += due; break;
        case PaymentKind::Credit: f.credit += due; break;
        case PaymentKind::Free: f.free += due; break;
        }
    }

    namespace i = tbl::srzc;
    const QString income = QStringLiteral("收入"), expense = QStringLiteral("支出");
    for (const Row r : db.query(QStringLiteral("SELECT ID, 项目类型, 项目金额 FROM srzc WHERE 操作员 = ? AND JB = ?"),
                                {operatorName, false})) {
        const QString type = r.text(i::itemType);
        // Rows of any other type are neither counted nor kept in itemKeys, so a handover never
        // marks them.
        if (type != income && type != expense) continue;
        if (within && !items.contains(r.integer(i::id))) continue;
        f.itemKeys << r.integer(i::id);
        (type == income ? f.income : f.expense) += Money::fromDb(r.value(i::itemAmount));
    }

    for (const Row r : db.query(QStringLiteral("SELECT ID, 充值金额 FROM czb WHERE 操作员 = ? AND JB = ?"), {operatorName, false})) {
        if (within && !recharges.contains(r.integer(tbl::czb::id))) continue;
        f.rechargeKeys << r.integer(tbl::czb::id);
        // Only the recharge amount is counted; the bonus is left out.
        f.rechargeCash += Money::fromDb(r.value(tbl::czb::rechargeAmount));
    }
    return f;
}

Refusal KeptBackRefusal(Money keptBack, Money handoverTotal) {
    // A negative amount kept is refused with the same message: with a total of 1020, any amount
    // from 0 to 1020 passes, while 1100 or −5 is refused.
    if (keptBack > handoverTotal || keptBack < Money()) return Refusal::because(QStringLiteral("预留金额不能大于交接总额！"));
    return {};
}

namespace {
Result<ShiftFigures> handOver(Database& db, const QString& operatorName, Money keptBack, const ShiftFigures* shown) {
    Transaction tx(db);
    // The oldest open row by ID is the shift closed, the same row ComputeShift picks.
    const RowSet open = db.query(QStringLiteral("SELECT ID FROM jbb WHERE 操作员姓名 = ? AND 交班状态 = ? ORDER BY ID"),
                                 {operatorName, kOpen});
    const Refusal noShift = Refusal::because(QStringLiteral("当前操作员没有未交班的记录！"));
    if (open.isEmpty()) return noShift;
    const qint64 key = open.first().integer(tbl::jbb::id);
    // Claim the shift first: a second workstation handing over the same shift waits here and
    // then finds it closed.
    if (db.exec(QStringLiteral("UPDATE jbb SET 交班状态 = ?, 交班日期 = ?, 交班时间 = ? WHERE ID = ? AND 交班状态 = ?"),
                {kClosed, todayText(), timeText(), key, kOpen}) != 1)
        return noShift;

    // Computed after the claim, inside the transaction: ComputeShift then finds no open shift, so
    // the shift fields are filled from the row read next.
    ShiftFigures f = ComputeShift(db, operatorName, shown);
    // ComputeShift no longer sees the shift as open; its opening cash is read here.
    const rec::Shift s = rec::Shift::fromRow(
        db.query(QStringLiteral("SELECT %1 FROM jbb WHERE ID = ?").arg(rec::Shift::selectColumns()), {key}).first());
    f.open = true;
    f.shiftKey = key;
    f.shiftDate = s.shiftDate;
    f.shiftTime = s.shiftTime;
    f.openingCash = s.openingCash;
    // Checked against the recomputed total, not the one the screen showed; a refusal here returns
    // before commit, and the claim is undone.
    if (const Refusal r = KeptBackRefusal(keptBack, f.handoverTotal()); r.refused()) return r;

    // 上交金额 is the total less the amount kept: opening 200, takings 800, income 50 and expense 30
    // give 1020, and keeping 200 stores 820.
    db.exec(QStringLiteral("UPDATE jbb SET 当班营业额 = ?, 额外收入 = ?, 额外支出 = ?, 预留金额 = ?, 上交金额 = ? WHERE ID = ?"),
            {f.takings.toDb(), f.income.toDb(), f.expense.toDb(), keptBack.toDb(), (f.handoverTotal() - keptBack).toDb(), key});
    // Marking stops at the first table whose rows no longer all match; the `||` skips the
    // remaining tables.
    if (!markHandedOver(db, tbl::zdb::name, operatorName, f.billKeys) ||
        !markHandedOver(db, tbl::srzc::name, operatorName, f.itemKeys) ||
        !markHandedOver(db, tbl::czb::name, operatorName, f.rechargeKeys))
        return Refusal::because(kChangedMeanwhile);   // the transaction's end undoes the shift's closing
    tx.commit();
    return f;
}
} // namespace

Result<ShiftFigures> HandOver(Database& db, const QString& operatorName, Money keptBack, const ShiftFigures* shown) {
    // handOver opens and commits its own Transaction, so RetryOnConflict can run it again as a
    // whole.
    return RetryOnConflict(db, [&] { return handOver(db, operatorName, keptBack, shown); });
}

// ---- past shifts ---------------------------------------------------------------------------

QStringList ShiftHeaders() {
    // Ten headers for the ten cells of each ShiftRows row.
    return {QStringLiteral("操作员"), QStringLiteral("当班时间"), QStringLiteral("交班时间"), QStringLiteral("交班状态"),
            QStringLiteral("当班前余额"), QStringLiteral("当班营业额"), QStringLiteral("额外支出"), QStringLiteral("额外收入"),
            QStringLiteral("预留金额"), QStringLiteral("上交金额")};
}

QStringList OperatorNames(Database& db) {
    QStringList names;
    // Names come from 操作员姓名 of czyh in ID order; the filter in ShiftRows compares a chosen name
    // with jbb 操作员姓名.
    for (const Row r : db.query(QStringLiteral("SELECT 操作员姓名 FROM czyh ORDER BY ID"))) names << r.text(tbl::czyh::loginName);
    return names;
}

QList<QStringList> ShiftRows(Database& db, const QString& operatorName, std::optional<QDate> handoverDate) {
    QStringList where;
    QVariantList params;
    // Each given filter adds a condition and its parameter together, keeping ? marks and
    // parameters in the same order.
    if (!operatorName.isEmpty() && operatorName != kAllOperators) {
        where << QStringLiteral("操作员姓名 = ?");
        params << operatorName;
    }
    if (handoverDate) {
        where << QStringLiteral("交班日期 = ?");
        params << handoverDate->toString(QStringLiteral("yyyy-MM-dd"));
    }
    QString sql = QStringLiteral("SELECT %1 FROM jbb").arg(rec::Shift::selectColumns());
    // Without filters every shift is listed.
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    QList<QStringList> rows;
    for (const Row r : db.query(sql + QStringLiteral(" ORDER BY ID"), params)) {
        const rec::Shift s = rec::Shift::fromRow(r);
        // A shift not yet handed over has no handover date and shows an empty cell rather than a
        // lone space.
        const QString handedAt = s.handoverDate.isEmpty() ? QString() : s.handoverDate + QLatin1Char(' ') + s.handoverTime;
        rows << QStringList{s.loginName, s.shiftDate + QLatin1Char(' ') + s.shiftTime, handedAt, s.handoverState,
                            s.openingCash.toString(), s.turnover.toString(), s.extraExpense.toString(),
                            s.extraIncome.toString(), s.keptBack.toString(), s.handedIn.toString()};
    }
    return rows;
}

} // namespace kw
