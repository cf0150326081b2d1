#pragma once
// Member recharge (czb) and the member consumption query. A recharge and the deletion of one
// change the member by atomic `SET x = x ± ?` in the same transaction as their czb row, so a
// stored-value checkout on another workstation at the same moment loses nothing.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"
#include "data/refusal.h"

namespace kw {
class Database;

// ---- recharge ------------------------------------------------------------------------------

struct RechargeInput {
    QString memberNo;
    Money amount, bonus;
    qint64 bonusPoints = 0;
};
struct RechargeOutcome {
    Money balance;
    qint64 points = 0;
};

// The whole-number boxes of the dialog: "" reads 0.
// The confirmation the operator answers before the recharge is stored.
Question RechargeQuestion(const RechargeInput& in);
// "充值成功！…" with the balance and points after the recharge.
QString RechargeDoneText(const RechargeOutcome& out);
// Refused: amount 0 ("请输入充值金额！"), a member that is missing or 停用
// ("会员不存在或已经停用！"), a discount card ("折扣卡不能充值！"). Otherwise one transaction:
// the czb row (name taken from the member), balance += amount + bonus, points += bonus points.
Result<RechargeOutcome> RechargeMember(Database& db, const QString& operatorName, const RechargeInput& in);

// ---- recharge list -------------------------------------------------------------------------

// The 7 czb column names: the list's headers.
QStringList RechargeHeaders();
// The recharge rows: the 7 columns as text (money "0.00"), then the row's key (hidden).
// Empty search: all; else 会员编号 containing it, or, when none, 会员姓名 containing it.
inline constexpr int kRechargeKeyColumn = 7;
QList<QStringList> RechargeRows(Database& db, const QString& search);
// The question the operator answers before DeleteRecharge: "删除后无法恢复，确定删除此会员充值信息吗？",
// followed by the balance that will result when it is below zero (the recharge was spent).
// Refused when the row is gone.
Result<Question> RechargeDeleteQuestion(Database& db, qint64 key);
// Deletes exactly the recharge with this key and takes its amounts back off its member, in one
// transaction; the balance may go below 0. Refused when the row is gone.
Refusal DeleteRecharge(Database& db, qint64 key);

// ---- member consumption query --------------------------------------------------------------

struct MemberBillQuery {
    bool useDates = false;
    QDate from, to;
    QString text;
};
QStringList MemberBillHeaders();     // 10
QStringList BillLineHeaders();       // 8
enum MemberBillColumn { MbMember = 0, MbGuest = 1, MbDate = 2, MbBillNo = 4, MbTable = 5 };
QList<QStringList> MemberBills(Database& db, const MemberBillQuery& q);
struct BillLines {
    QList<QStringList> rows;
    Money total;
};
BillLines MemberBillLines(Database& db, const QString& billNo);

} // namespace kw
