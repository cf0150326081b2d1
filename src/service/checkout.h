#pragma once
// Checkout: the figures of a bill (lines, room charge, minimum consumption, member discount,
// rounding, write-off, voucher, payment), their recalculation on every input, and the
// settlement that stores the bill in one transaction.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"
#include "data/refusal.h"
#include "data/states.h"
#include "data/consumption_line.h"

namespace kw {
class Database;
class TableLease;
struct SessionState;

inline const QString kWalkIn = QStringLiteral("普通宾客");

struct Member {
    QString number, name, cardType, memberType;
    double ratio = 1;
    Money spent, balance;
    qint64 points = 0;
    bool isStoredValue() const { return cardType == u"存储卡"; }
    // "当前积分" for a discount card, "卡内余额" otherwise; value shown after it.
    QString balanceCaption() const;
    QString balanceText() const;
};

// A member number looked up at checkout; refused with one of these two texts.
struct MemberLookup {
    enum Kind { WalkIn, Found, NeedPassword } kind = WalkIn;
    Member member;
};
inline const QString kMemberNotFound = QStringLiteral("会员不存在或已经停用！");
inline const QString kMemberPasswordWrong = QStringLiteral("会员密码不正确，请重新输入！");

// The room charge of one period for a billing mode; refused with "此计费名称已经不存在！" when
// the mode is gone (the bill then charges nothing for it and shows the text as a warning).
Result<Money> TimeCharge(Database& db, const QDateTime& start, const QDateTime& end, const QString& mode);
// Next bill number of the day: "JZ" + yyyymmdd + serial from 0001.
QString NextBillNumber(Database& db, const QDate& day);
QString BillNumberAfter(const QString& taken);   // the number following a taken one
// The tables of the bill `table` belongs to, main table first: the table alone, or the main
// table of its merged bill and every table merged into it. Read again under their lease.
QStringList BillTables(Database& db, const QString& table);

class Checkout {
public:
    // A bill of the board: the selected table, or the whole merged bill it belongs to.
    static Checkout forTable(Database& db, const SessionState& s, const QString& table);
    // A credit bill ("未结账单") paid later.
    static Checkout forCreditBill(Database& db, const SessionState& s, const QString& billNumber);

    // Identity and facts.
    QString billNumber, mainTable, area, waiter, waiterNumber, cashier, openedAt, openDate, openTime;
    QStringList tables;          // the bill's tables, main first
    int guests = 0;
    bool credit = false;
    QStringList warnings;        // e.g. a billing mode that no longer exists
    QList<ConsumptionLine> lines;
    QList<bool> repriced;        // lines priced with the member discount
    Money roomCharge, goodsTotal;

    // Member: lookup by number (and password when the card needs one).
    Result<MemberLookup> lookupMember(Database& db, const QString& number, const QString* password = nullptr) const;
    void setMember(const Member* m);           // nullptr = walk-in guest; re-prices and recalculates
    const Member& member() const { return m_member; }
    bool hasMember() const { return m_member.number != kWalkIn; }

    // Inputs; each returns its refusal (the input is then reset) or none.
    Refusal setZeroing(const QString& text);
    Refusal setVoucher(const QString& text);
    void setPayment(const QString& text);
    Refusal setKind(PaymentKind kind);
    QString remark;
    bool invoice = false;

    // Figures.
    Money discounted() const;                   // Σ line amounts
    Money discount() const;                     // Σ line discounts
    Money shortfall() const { return m_shortfall; }
    Money due() const { return m_due; }
    Money received() const { return m_received; }
    Money zeroing() const { return m_zeroing; }
    Money voucher() const { return m_voucher; }
    Money payment() const { return m_payment; }
    bool paymentEmpty() const { return m_paymentText.trimmed().isEmpty(); }
    Money change() const { return paymentEmpty() ? Money() : m_payment - m_received; }
    PaymentKind kind() const { return m_kind; }
    BillState billState() const { return m_state; }
    // 挂账 and 免费: nothing is received now.
    bool receivesNothing() const { return m_kind == PaymentKind::Credit || m_kind == PaymentKind::Free; }
    bool zeroingAllowed() const;
    bool voucherAllowed() const;

    // Before settling: a refusal, or the question the screen must ask (No = stop), if any.
    Result<Question> precheck() const;

    enum class SaveResult { Saved, NumberTaken };
    // Stores the bill under the lease of its tables (a credit bill needs none: pass nullptr);
    // NumberTaken leaves nothing written and puts the next free number in billNumber (the
    // screen asks before trying again). Refused, with nothing written, when the figures do
    // not add up, the lines changed since loading, or a table is no longer occupied.
    Result<SaveResult> settle(Database& db, const TableLease* lease);
    // Refusal when received ≠ due − write-off − voucher (rounded), or a figure is negative.
    Refusal addsUp() const;
    QString report() const;                     // the text of the question after settling
    bool settled() const { return m_settled; }

private:
    Result<SaveResult> settleOnce(Database& db, const TableLease* lease);
    Checkout(const SessionState& s) : m_session(s) {}
    void reprice();
    void recalculate();
    Money roundReceived(Money x) const;
    Money receivedFromInputs() const;
    void setReceived(Money m);
    Database* m_db = nullptr;
    const SessionState& m_session;
    Member m_member;
    QList<Money> m_minimums;                    // per table of the bill
    Money m_shortfall, m_due, m_received, m_lastReceived, m_zeroing, m_voucher, m_payment;
    QString m_paymentText;
    PaymentKind m_kind = PaymentKind::Cash;
    BillState m_state = BillState::Settled;
    bool m_settled = false;
};

} // namespace kw
