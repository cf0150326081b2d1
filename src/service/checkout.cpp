/*
 * Works out and saves one checkout. forTable gathers the lines of the main table and its merged
 * sub-tables, each table's area minimum and the time charges, and takes the next bill number;
 * forCreditBill loads a stored unsettled bill instead. setMember reprices lines and recalculate
 * derives due, shortfall and received. The write-off, voucher, kind and payment setters keep
 * received equal to due minus write-off minus voucher, rounded. settle then rechecks that sum and
 * the lease and writes everything in one transaction. m_settled stops a second save of the same
 * object.
 */
#include "service/checkout.h"

#include "service/open_bill.h"
#include "data/clock.h"
#include "data/record_fields.h"
#include "data/records.h"
#include "data/table_lock.h"
#include "data/tables.h"
#include "data/database.h"
#include "data/password.h"
#include "data/settings.h"
#include "service/reservations.h"
#include "service/returns.h"

namespace kw {

namespace {
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime at(const QDate& day, const QString& time) {
    return QDateTime(day, QTime::fromString(time, QStringLiteral("HH:mm:ss")));
}

// Whole minutes from s to e at an hourly rate, to the nearest ten-thousandth (halves to even,
// as a currency value rounds) rather than cut off.
Money periodCharge(Money hourly, const QDateTime& s, const QDateTime& e) {
    // Seconds are cut to whole minutes before the rate is applied: 90 minutes at 30.00 an hour
    // gives 45.00, and 59 seconds gives nothing.
    return hourly.timesFraction(s.secsTo(e) / 60, 60);
}
} // namespace

// Discount cards show points, and every other card type shows its stored balance.
QString Member::balanceCaption() const {
    return cardType == u"折扣卡" ? QStringLiteral("当前积分") : QStringLiteral("卡内余额");
}

QString Member::balanceText() const {
    return cardType == u"折扣卡" ? QString::number(points) : balance.toString();
}

// Segments are walked in order, and each ends at a time of today; time up to a segment's end is
// charged at that segment's rate. Example: segments ending 12:00 at 20.00 and 18:00 at 30.00, from
// 11:00 to 13:30, give 20.00 plus 45.00, so 65.00. Time past the last segment's end adds nothing.
// A mode missing from jflx is refused even for a zero span, since that check comes first.
Result<Money> TimeCharge(Database& db, const QDateTime& start, const QDateTime& end, const QString& mode) {
    const RowSet rs = db.query(QStringLiteral("SELECT ") + rec::BillingMode::selectColumns() +
                                   QStringLiteral(" FROM jflx WHERE name = ?"), {mode});
    if (rs.isEmpty()) return Refusal::because(QStringLiteral("此计费名称已经不存在！"));
    const rec::BillingMode billing = rec::BillingMode::fromRow(rs.first());
    if (end <= start) return Money();
    const QDate today = now().date();
    Money total;
    QDateTime s = start;
    for (const rec::BillingSegment& segment : billing.segments) {
        QString endText = segment.end.trimmed();
        Money rate = segment.pricePerHour;
        QDateTime periodEnd;
        if (endText.isEmpty()) {
            periodEnd = end;   // an open period runs to the end at no charge
            rate = Money();
        } else {
            // Forms of 24:00 become 23:59:59 so they stay on the same day. Short forms are
            // completed: "8" becomes 08:00:00 and "18:30" becomes 18:30:00.
            if (endText == u"24:00:00" || endText == u"24:00" || endText == u"24") endText = QStringLiteral("23:59:59");
            if (endText.size() <= 2) endText = endText.rightJustified(2, QLatin1Char('0')) + QStringLiteral(":00:00");
            else if (endText.size() == 5) endText += QStringLiteral(":00");
            periodEnd = at(today, endText);
        }
        // A segment that ended before the running start is skipped, so a stay beginning at 15:00
        // starts charging in the first segment ending after 15:00.
        if (periodEnd < s) continue;
        if (end > periodEnd) {
            total += periodCharge(rate, s, periodEnd);
            s = periodEnd;
            continue;
        }
        total += periodCharge(rate, s, end);
        break;
    }
    return total;
}

// The range from the prefix to prefix + ":" holds exactly the numbers that continue with digits,
// because ':' sorts right after '9'. Sorting by length first makes JZ…10000 beat JZ…9999.
QString NextBillNumber(Database& db, const QDate& day) {
    // Numbers of other days (credit bills paid today) never continue today's series. Past
    // the 9999th bill the serial grows a digit, so the longest number is the latest.
    const QString prefix = QStringLiteral("JZ") + day.toString(QStringLiteral("yyyyMMdd"));
    const RowSet rs = db.query(QStringLiteral("SELECT 结账单号 FROM zdb WHERE 结账单号 > ? AND 结账单号 < ? "
                                              "ORDER BY LENGTH(结账单号) DESC, 结账单号 DESC LIMIT 1"),
                               {prefix, QString(prefix + QStringLiteral(":"))});
    // An empty day starts at serial 0001.
    if (rs.isEmpty() || rs.first().text(tbl::zdb::billNo).isEmpty()) return prefix + QStringLiteral("0001");
    return BillNumberAfter(rs.first().text(tbl::zdb::billNo));
}

// The serial is padded to at least four digits: serial 0009 gives 0010, and 9999 gives 10000.
QString BillNumberAfter(const QString& taken) {
    // "JZ" + yyyymmdd + serial: the day stays, the serial counts on (four digits at least).
    const QString day = taken.mid(2, 8);
    const qint64 serial = taken.mid(10).toLongLong() + 1;
    return QStringLiteral("JZ") + day + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

// A merged table with a main number starts from that main table. Sub-tables from btxx follow in ID
// order and duplicates are dropped, so the main table is always first.
QStringList BillTables(Database& db, const QString& table) {
    const RowSet sel = db.query(QStringLiteral("SELECT 合并状态, 主台编号 FROM ctb WHERE 餐台编号 = ?"), {table});
    const bool merged = !sel.isEmpty() && sel.first().flag(tbl::ctb::merged) && !sel.first().text(tbl::ctb::mainTableNo).isEmpty();
    QStringList tables{merged ? sel.first().text(tbl::ctb::mainTableNo) : table};
    for (const Row r : db.query(QStringLiteral("SELECT 子台 FROM btxx WHERE 主台 = ? ORDER BY ID"), {tables.first()}))
        if (!tables.contains(r.text(tbl::btxx::subTable))) tables << r.text(tbl::btxx::subTable);
    return tables;
}

// Throws DbError for an unknown table. The area comes from the main table, while waiter, opening
// time and guests come from the table asked for.
Checkout Checkout::forTable(Database& db, const SessionState& s, const QString& table) {
    Checkout c(s);
    c.m_db = &db;
    c.cashier = s.operatorName;
    const QString selectTable = QStringLiteral("SELECT ") + rec::DiningTable::selectColumns() + QStringLiteral(" FROM ctb WHERE 餐台编号 = ?");
    const RowSet sel = db.query(selectTable, {table});
    if (sel.isEmpty()) throw DbError(QStringLiteral("找不到餐台：") + table);
    const rec::DiningTable t = rec::DiningTable::fromRow(sel.first());
    c.tables = BillTables(db, table);
    c.mainTable = c.tables.first();
    c.billNumber = NextBillNumber(db, now().date());

    const RowSet main = db.query(selectTable, {c.mainTable});
    c.area = main.isEmpty() ? t.tableArea : rec::DiningTable::fromRow(main.first()).tableArea;
    c.waiter = t.waiter;
    c.openedAt = t.openedAt;
    c.openDate = t.openDate;
    c.openTime = t.openTime;
    c.waiterNumber = t.employeeNo;
    c.guests = t.guests;

    const QDateTime nowAt = now();
    const QDate today = nowAt.date();
    // m_minimums gets exactly one entry per table, an empty Money when the table row is gone,
    // because recalculate pairs them by index.
    for (const QString& tab : c.tables) {
        for (const ConsumptionLine& l : lines::ofTable(db, tab)) {
            c.lines << l;
            c.repriced << false;
            c.goodsTotal += l.price.times(l.quantity);
        }
        const RowSet tr = db.query(selectTable, {tab});
        if (tr.isEmpty()) { c.m_minimums << Money(); continue; }
        const rec::DiningTable tt = rec::DiningTable::fromRow(tr.first());
        c.m_minimums << areaMinimum(db, tt.tableArea);
        const QString mode = tt.billingMode;
        const QDateTime opened = QDateTime::fromString(tt.openedAt, kDateTimeFormat);
        // Tables with no mode, 房台免费, an unparsable opening time, or less than two minutes open are
        // not charged.
        if (mode.isEmpty() || mode == u"房台免费" || !opened.isValid()) continue;
        const qint64 elapsed = opened.secsTo(nowAt);
        if (elapsed < 120) continue;
        QString warning;
        // A mode that no longer exists charges nothing; its refusal is the bill's warning.
        const auto period = [&](const QDateTime& from, const QDateTime& to) {
            const Result<Money> r = TimeCharge(db, from, to, mode);
            if (r.refused()) warning = r.message();
            return r.refused() ? Money() : *r;
        };
        // Each whole day is charged as a full day of today's segments. The rest runs from today's
        // opening time of day to now. When that time is later than now, the stay crossed midnight,
        // so it is split into opening time to 23:59:59 and 00:00:00 to now.
        const qint64 days = elapsed / 86400;
        Money charge;
        if (days > 0)
            charge += period(at(today, QStringLiteral("00:00:00")), at(today, QStringLiteral("23:59:59"))).timesWhole(days);
        const QDateTime t0 = at(today, tt.openTime);
        // A bill settled a whole number of days after opening is back at its opening time of
        // day: that is the same-day case, not another day.
        if (t0 <= nowAt) {
            charge += period(t0, nowAt);
        } else {   // opened before midnight
            charge += period(t0, at(today, QStringLiteral("23:59:59")));
            charge += period(at(today, QStringLiteral("00:00:00")), nowAt);
        }
        if (!warning.isEmpty() && !c.warnings.contains(warning)) c.warnings << warning;
        // The running room charge is rounded to whole yuan after each table is added.
        c.roomCharge = (c.roomCharge + charge).roundedToYuan(Money::Rounding::HalfEven);
    }
    c.m_member.number = kWalkIn;
    c.m_member.name = kWalkIn;
    c.recalculate();
    return c;
}

// The due, shortfall and room charge are taken as stored. recalculate returns early for credit
// bills, so only received is derived here, by rounding the stored due.
Checkout Checkout::forCreditBill(Database& db, const SessionState& s, const QString& billNumber) {
    Checkout c(s);
    c.m_db = &db;
    c.credit = true;
    c.cashier = s.operatorName;
    const RowSet rs = db.query(QStringLiteral("SELECT ") + rec::Bill::selectColumns() + QStringLiteral(" FROM zdb WHERE 结账单号 = ?"),
                               {billNumber});
    if (rs.isEmpty()) throw DbError(QStringLiteral("找不到账单：") + billNumber);
    const rec::Bill b = rec::Bill::fromRow(rs.first());
    c.billNumber = billNumber;
    c.mainTable = b.tableNo;
    c.tables << c.mainTable;
    c.area = b.billArea;
    c.waiter = b.servedBy;
    c.waiterNumber = b.employeeNo;
    c.openDate = b.consumptionDate;
    c.openTime = b.consumptionTime;
    c.openedAt = c.openDate + QLatin1Char(' ') + c.openTime;
    c.guests = b.guests;
    c.roomCharge = b.roomCharge;
    c.m_shortfall = b.minimumShortfall;
    c.m_due = b.amountDue;
    c.m_member.number = b.memberNo;
    c.m_member.name = b.guestName;
    for (const ConsumptionLine& l : lines::ofBill(db, billNumber)) {
        c.lines << l;
        c.repriced << false;
        c.goodsTotal += l.price.times(l.quantity);
    }
    c.setReceived(c.roundReceived(c.m_due));
    return c;
}

// An empty number or the walk-in number returns the default lookup without a query. Only members
// whose state is Available are found. A null pw with a password card returns NeedPassword, and a
// wrong or blank password is refused.
Result<MemberLookup> Checkout::lookupMember(Database& db, const QString& number, const QString* pw) const {
    MemberLookup out;
    const QString n = number.trimmed();
    if (n.isEmpty() || n == kWalkIn) return out;
    const RowSet rs = db.query(QStringLiteral("SELECT ") + rec::Member::selectColumns() +
                                   QStringLiteral(" FROM hyb WHERE 会员编号 = ? AND 当前状态 = ?"), {n, toText(Availability::Available)});
    if (rs.isEmpty()) return Refusal::because(kMemberNotFound);
    const rec::Member r = rec::Member::fromRow(rs.first());
    if (r.usesPassword != YesNo::No) {   // anything but 否 asks for the password
        if (!pw) { out.kind = MemberLookup::NeedPassword; return out; }
        const QString stored = r.password;
        if (!password::verify(*pw, stored) || pw->trimmed().isEmpty()) return Refusal::because(kMemberPasswordWrong);
        // An older card password in plain text is replaced by its hash on its first good use;
        // the guard keeps a change made meanwhile.
        if (!password::isHash(stored.trimmed()))
            db.exec(QStringLiteral("UPDATE hyb SET 密码 = ? WHERE 会员编号 = ? AND 密码 = ?"), {password::hash(*pw), n, stored});
    }
    out.kind = MemberLookup::Found;
    Member& m = out.member;
    m.number = r.memberNo;
    m.name = r.memberName;
    m.cardType = r.cardType;
    m.memberType = r.memberType;
    m.spent = r.totalSpent;
    m.balance = r.balance;
    m.points = r.points;
    // A member type missing from hydj discounts nothing: the ratio is 1.0.
    const QVariant ratio = db.scalar(QStringLiteral("SELECT 打折比率 FROM hydj WHERE 会员类型 = ?"), {m.memberType});
    m.ratio = ratio.isNull() ? 1.0 : ratio.toDouble();
    return out;
}

// Ignored on credit bills. Any change of guest empties write-off, voucher and payment and goes
// back to cash and Settled before the lines are repriced and the sums rebuilt.
void Checkout::setMember(const Member* m) {
    if (credit) return;
    if (m) m_member = *m;
    else { m_member = Member(); m_member.number = kWalkIn; m_member.name = kWalkIn; }
    m_zeroing = m_voucher = Money();
    m_paymentText.clear();
    m_payment = Money();
    // Another guest starts again from cash.
    m_kind = PaymentKind::Cash;
    m_state = BillState::Settled;
    reprice();
    recalculate();
}

// Once any line carries the repriced mark, only the marked lines take the new ratio, so switching
// members reprices the same lines. Otherwise only lines at ratio 1 are taken, and lines already
// discounted keep their own. Example: price 10.00, quantity 2 and ratio 0.9 give amount 18.00 and
// discount 2.00.
void Checkout::reprice() {
    const double r = hasMember() ? m_member.ratio : 1.0;
    bool anyMarked = false;
    for (bool b : repriced) anyMarked = anyMarked || b;
    for (int i = 0; i < lines.size(); ++i) {
        ConsumptionLine& l = lines[i];
        const bool take = anyMarked ? repriced[i] : qAbs(l.ratio - 1.0) < 1e-9;
        if (!take) continue;
        const Money full = l.price.times(l.quantity);
        l.ratio = r;
        l.gross = full.times(r);
        l.amount = l.gross.roundedToFen();
        l.discount = full.times(1 - r).roundedToFen();
        l.costAmount = l.cost.times(l.quantity);
        l.net = l.gross - l.costAmount;
        repriced[i] = true;
    }
}

Money Checkout::discounted() const {
    Money sum;
    for (const ConsumptionLine& l : lines) sum += l.amount;
    return sum;
}

Money Checkout::discount() const {
    Money sum;
    for (const ConsumptionLine& l : lines) sum += l.discount;
    return sum;
}

// Each table is held to its area minimum: minimum 300 against 220 of lines adds 80 to the
// shortfall and 300 to the due. The room charge is added once after all tables.
void Checkout::recalculate() {
    if (credit) return;
    m_due = Money();
    m_shortfall = Money();
    for (int t = 0; t < tables.size(); ++t) {
        Money cur;
        for (const ConsumptionLine& l : lines)
            if (l.table == tables[t]) cur += l.amount;
        const Money min = t < m_minimums.size() ? m_minimums[t] : Money();
        if (min - cur > Money()) { m_shortfall += min - cur; m_due += min; }
        else m_due += cur;
    }
    m_due += roomCharge;
    // On credit or free bills nothing is received, but the figure is kept for a change of mind.
    const Money r = roundReceived(m_due);
    if (!r.roundedToFen().isZero()) m_lastReceived = r;
    m_received = receivesNothing() ? Money() : r;
}

// Rounding applies only when the session has it 启用. Mode "T" truncates to the yuan, and anything
// else rounds halves to even.
Money Checkout::roundReceived(Money x) const {
    if (m_session.roundingState != u"启用") return x;
    return x.roundedToYuan(m_session.roundingMode == u"T" ? Money::Rounding::Truncate : Money::Rounding::HalfEven);
}

void Checkout::setReceived(Money m) {
    m_received = m;
    if (!m.roundedToFen().isZero()) m_lastReceived = m;
}

bool Checkout::zeroingAllowed() const {
    return m_session.zeroingState == toText(OnOff::On) && !receivesNothing();
}

bool Checkout::voucherAllowed() const {
    return m_session.voucherEnabled == toText(Flag::True) && !receivesNothing();
}

// An empty box or a lone "." counts as a valid zero. Negative amounts are marked invalid but still
// returned.
static Money parseBox(const QString& text, bool* ok) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u".") { *ok = true; return {}; }
    Money m = Money::parse(t, ok);
    if (*ok && m < Money()) *ok = false;
    return m;
}

// When write-off is off, an empty or zero entry is accepted silently and any other amount is
// refused. A valid write-off clears the voucher and the payment, so the voucher has to be entered
// after it. A stored-value payment is set equal to the new received amount.
Refusal Checkout::setZeroing(const QString& text) {
    bool ok = false;
    const Money z = parseBox(text, &ok);
    if (!zeroingAllowed()) { m_zeroing = Money(); return z.isZero() ? Refusal() : Refusal::because(QStringLiteral("本机未启用抹零！")); }
    if (!ok) { m_zeroing = Money(); return Refusal::because(QStringLiteral("抹零金额只能输入数字！")); }
    if (z > m_session.zeroingLimit) {
        m_zeroing = Money();
        return Refusal::because(QStringLiteral("本机允许不大于") + m_session.zeroingLimit.toStringTrim() + QStringLiteral("元的抹零"));
    }
    m_zeroing = z;
    m_voucher = Money();
    m_paymentText.clear();
    m_payment = Money();
    setReceived(roundReceived(m_due - m_zeroing - m_voucher));
    if (m_kind == PaymentKind::StoredValue) { m_payment = m_received; m_paymentText = m_received.toString(); }
    return {};
}

// Unlike setZeroing this keeps the write-off. When voucher plus write-off exceed the due, received
// is set to zero directly, which leaves m_lastReceived as it was.
Refusal Checkout::setVoucher(const QString& text) {
    bool ok = false;
    const Money v = parseBox(text, &ok);
    if (!voucherAllowed()) { m_voucher = Money(); return v.isZero() ? Refusal() : Refusal::because(QStringLiteral("本机未启用代金券！")); }
    if (!ok) { m_voucher = Money(); return Refusal::because(QStringLiteral("代金券金额只能输入数字！")); }
    m_voucher = v;
    m_paymentText.clear();
    m_payment = Money();
    if (m_due >= m_voucher + m_zeroing) setReceived(roundReceived(m_due - m_zeroing - m_voucher));
    else m_received = Money();
    if (m_kind == PaymentKind::StoredValue) { m_payment = m_received; m_paymentText = m_received.toString(); }
    return {};
}

// The typed text is kept even when it does not parse, while the amount falls back to zero.
void Checkout::setPayment(const QString& text) {
    bool ok = false;
    m_paymentText = text;
    m_payment = parseBox(text, &ok);
    if (!ok) m_payment = Money();
}

// Example: due 105.40, write-off 0.40 and voucher 5.00 give 100.00 before rounding. Nothing is
// received when the deductions exceed the due.
Money Checkout::receivedFromInputs() const {
    if (receivesNothing()) return {};
    if (m_due >= m_voucher + m_zeroing) return roundReceived(m_due - m_zeroing - m_voucher);
    return {};
}

// Credit bills refuse stored value, credit and free. Stored value for a card that is not a
// stored-value card falls back to cash and still refuses. A kind that receives nothing empties
// every box and sets the state to Unsettled for credit and Free otherwise.
Refusal Checkout::setKind(PaymentKind kind) {
    using K = PaymentKind;
    if (credit && (kind == K::StoredValue || kind == K::Credit || kind == K::Free))
        return Refusal::because(QStringLiteral("挂单结账不能使用此结账方式！"));
    if (kind == K::StoredValue && !m_member.isStoredValue()) {
        m_kind = K::Cash;
        m_state = BillState::Settled;
        setReceived(receivedFromInputs());
        return Refusal::because(QStringLiteral("非存储卡，禁止用存储卡结账！"));
    }
    m_kind = kind;
    if (receivesNothing()) {
        m_zeroing = m_voucher = m_payment = m_received = Money();
        m_paymentText.clear();
        m_state = kind == K::Credit ? BillState::Unsettled : BillState::Free;
        return {};
    }
    m_state = BillState::Settled;
    // From the boxes as they now stand (挂账/免费 emptied write-off and voucher), so the bill
    // always adds up: received = due − write-off − voucher, rounded.
    setReceived(receivedFromInputs());
    if (kind == K::StoredValue) { m_payment = m_received; m_paymentText = m_received.toString(); }
    return {};
}

// Credit bills only need the payment to cover the received amount. Cash, card and cheque need a
// payment entered that covers it. Stored value asks when the balance is below the payment, and
// credit asks when the guest is not a member.
Result<Question> Checkout::precheck() const {
    const QString shortPaid = QStringLiteral("宾客付款不足，禁止结账。");
    if (credit) {
        if (m_received > m_payment) return Refusal::because(shortPaid);
        return Question();
    }
    if (m_kind == PaymentKind::Cash || m_kind == PaymentKind::Card || m_kind == PaymentKind::Cheque) {
        if (paymentEmpty()) return Refusal::because(QStringLiteral("请输入宾客付款。"));
        if (m_received > m_payment) return Refusal::because(shortPaid);
    } else if (m_kind == PaymentKind::StoredValue) {
        if (m_member.balance < m_payment) return Question::ask(QStringLiteral("此会员存储卡余额不足，是否继续结账？"));
    } else if (m_kind == PaymentKind::Credit) {
        if (!hasMember()) return Question::ask(QStringLiteral("此宾客不是本店会员，是否继续挂账？"));
    }
    return Question();
}

// Catches any path that left received out of step with the boxes: it must equal the amount
// recomputed from due, write-off and voucher, and none of the three may be negative.
Refusal Checkout::addsUp() const {
    const Money expected = receivedFromInputs();
    if (m_received != expected || m_received < Money() || m_zeroing < Money() || m_voucher < Money())
        return Refusal::because(QStringLiteral("账单金额不一致（实收金额应为 %1），请重新输入后结账。").arg(expected.toString()));
    return {};
}

// Member balances, stock and bill numbers are shared with every other checkout: a deadlock
// there is run again.
Result<Checkout::SaveResult> Checkout::settle(Database& db, const TableLease* lease) {
    // Each attempt runs settleOnce whole, so the lease, sum and line checks are made again against
    // the current store.
    return RetryOnConflict(db, [&] { return settleOnce(db, lease); });
}

// Order: the already-settled check, the sum check and the lease on every table come before the
// transaction opens. A credit bill only turns its stored row from Unsettled to Settled; a count
// other than one means another station got there first.
Result<Checkout::SaveResult> Checkout::settleOnce(Database& db, const TableLease* lease) {
    if (m_settled) return Refusal::because(QStringLiteral("此账单已经结账。"));
    if (const Refusal r = addsUp(); r.refused()) return r;
    if (!credit) {
        if (!lease) return Refusal::because(QString::fromUtf16(kTableBusyMessage));
        if (const Refusal r = lease->require(tables); r.refused()) return r;
    }
    const QDateTime t = now();
    const QString today = t.toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = t.toString(QStringLiteral("HH:mm:ss"));
    Transaction tx(db);
    if (credit) {
        // The money comes in now, to this cashier: the bill joins this cashier's next handover
        // (JB back to False), also when the original cashier's handover counted it as credit.
        const int n = db.exec(QStringLiteral("UPDATE zdb SET 代金券 = ?, 抹零金额 = ?, 实收金额 = ?, 结算日期 = ?, 结算时间 = ?, 结账方式 = ?, "
                                             "结账状态 = ?, 操作员 = ?, 是否开发票 = ?, JB = ? WHERE 结账单号 = ? AND 结账状态 = ?"),
                              {m_voucher.toDb(), m_zeroing.toDb(), m_received.toDb(), today, time, toText(m_kind), toText(BillState::Settled),
                               cashier, yesNoText(invoice), false, billNumber, toText(BillState::Unsettled)});
        if (n != 1) return Refusal::because(QStringLiteral("此挂账账单已经结账或不存在：") + billNumber);
        tx.commit();
        m_settled = true;
        return SaveResult::Saved;
    }

    // The lines billed are the lines shown: anything changed since the screen loaded them
    // (which the lease should make impossible) refuses the bill instead of losing a line.
    for (const QString& tab : tables) {
        qint64 count = 0;
        Money sum;
        for (const ConsumptionLine& l : lines)
            if (l.table == tab) { ++count; sum += l.amount; }
        // The store's line count and amount sum per table are compared with the lines loaded on
        // screen.
        const Row now = db.query(QStringLiteral("SELECT COUNT(*) AS n, SUM(消费金额) AS total FROM xfb WHERE 餐台编号 = ?"), {tab}).first();
        // Re-priced member lines differ in amount from the stored ones: compare counts, and
        // amounts only when nothing was re-priced.
        bool anyRepriced = false;
        for (bool b : repriced) anyRepriced = anyRepriced || b;
        if (now.integer(u"n") != count || (!anyRepriced && Money::fromDb(now.value(u"total")) != sum))
            return Refusal::because(QStringLiteral("餐台 ") + tab + QStringLiteral(" 的消费已被修改，请重新结账。"));
    }

    // The unique index on the bill number is the guard between workstations settling at the
    // same moment: the bill row goes in first, and a refused insert means the number is taken.
    Money cost, gross, net, commissionTotal;
    for (const ConsumptionLine& l : lines) { cost += l.costAmount; gross += l.gross; net += l.net; }
    // If the insert fails and the number is absent, the error is something else and is thrown
    // again. Otherwise billNumber moves to the next serial and NumberTaken is returned, so a new
    // attempt uses the new number.
    try {
        db.exec(QStringLiteral("INSERT INTO zdb (结账单号, 结算日期) VALUES (?, ?)"), {billNumber, today});
    } catch (const DbError&) {
        tx.rollback();
        if (db.query(QStringLiteral("SELECT 1 FROM zdb WHERE 结账单号 = ?"), {billNumber}).isEmpty()) throw;
        billNumber = BillNumberAfter(billNumber);
        return SaveResult::NumberTaken;
    }

    // Only commission lines with a positive rate pay. The employee number DB0000 stands for the
    // bill's waiter. Amount is rate times quantity: 2.00 for 3 units gives 6.00.
    for (const ConsumptionLine& l : lines) {
        if (!l.commission) continue;
        const RowSet rates = db.query(QStringLiteral("SELECT ") + rec::CommissionSetting::selectColumns() +
                                          QStringLiteral(" FROM ygtc WHERE 商品编号 = ? ORDER BY ID"), {l.product});
        for (const Row r : rates) {
            const rec::CommissionSetting c = rec::CommissionSetting::fromRow(r);
            const Money rate = c.commission;
            if (!(rate > Money())) continue;
            const bool onDuty = c.employeeNo == u"DB0000";
            const Money amount = rate.times(l.quantity);
            commissionTotal += amount;
            rec::insert(db, rec::CommissionRecord{onDuty ? waiterNumber : c.employeeNo, onDuty ? waiter : c.employeeName,
                                                  billNumber, today, time, l.product, l.shownName(), l.quantity, amount, 0});
        }
    }

    // The bill row taken above gets the whole bill.
    rec::Bill bill;
    bill.billNo = billNumber;
    bill.tableNo = mainTable;
    bill.memberNo = m_member.number;
    bill.guestName = m_member.name;
    bill.consumptionDate = openDate;
    bill.consumptionTime = openTime;
    bill.settleDate = today;
    bill.settleTime = time;
    bill.roomCharge = roomCharge;
    bill.minimumShortfall = m_shortfall;
    bill.amount = discounted();
    bill.discountAmount = discount();
    bill.amountDue = m_due;
    bill.voucher = m_voucher;
    bill.zeroingAmount = m_zeroing;
    bill.amountReceived = m_received;
    bill.paymentKind = m_kind;
    bill.guests = guests;
    bill.billState = m_state;
    bill.invoiced = yesNoOf(invoice);
    bill.servedBy = waiter;
    bill.operatorName = cashier;
    bill.remark = remark;
    bill.employeeNo = waiterNumber;
    bill.commission = commissionTotal;
    bill.costAmount = cost;
    bill.grossProfit = gross;
    bill.netProfit = net;
    bill.billArea = area;
    bill.handedOver = false;
    // Fills the row inserted above, found by its bill number.
    rec::update(db, bill, {tbl::zdb::billNo});

    const rec::Table<SettledLine>& settled = lines::settledTable();
    for (const ConsumptionLine& l : lines) settled.insert(db, SettledLine{billNumber, l});

    // The card balance drops only for stored-value payments. Points use integer division: 95.00
    // received at 10 yuan per point gives 9. A rate below 1 gives no points, which also avoids
    // dividing by zero.
    if (hasMember()) {
        const Money fromCard = m_kind == PaymentKind::StoredValue ? m_received : Money();
        qint64 points = 0;
        if (m_session.pointsState == u"启用" && m_session.yuanPerPoint >= 1)
            points = m_received.raw() / (Money::kScale * m_session.yuanPerPoint);
        db.exec(QStringLiteral("UPDATE hyb SET 累计消费金额 = 累计消费金额 + ?, 存储卡余额 = 存储卡余额 - ?, 当前积分 = 当前积分 + ? WHERE 会员编号 = ?"),
                {m_received.toDb(), fromCard.toDb(), points, m_member.number});
    }

    // Each table's lines are deleted and the table is freed only while it is still 占用. Otherwise
    // the whole bill is rolled back and refused.
    for (const QString& tab : tables) {
        db.exec(QStringLiteral("DELETE FROM xfb WHERE 餐台编号 = ?"), {tab});
        // The lock flag stays: it belongs to the lease, which gives it back itself.
        const int freed = db.exec(QStringLiteral("UPDATE ctb SET 餐台状态 = ?, 宾客人数 = 0, 预订押金 = 0, 消费金额 = 0, 开台时间 = '', 占用时间 = '', "
                                                 "服务员 = '', 备注 = '', 员工编号 = '', 开台日期 = '', 开台时刻 = '', 合并状态 = ?, 主台 = ?, "
                                                 "主台编号 = '' WHERE 餐台编号 = ? AND 餐台状态 = ?"),
                                  {toText(TableState::Free), false, false, tab, QStringLiteral("占用")});
        if (freed != 1) {
            tx.rollback();
            return Refusal::because(QStringLiteral("餐台 ") + tab + QStringLiteral(" 已不是占用状态，请刷新后重试。"));
        }
        ApplyFreedTableState(db, tab);
    }
    // The merge records are removed by main table, in the same transaction as the freed tables.
    db.exec(QStringLiteral("DELETE FROM btzt WHERE 主台 = ?"), {mainTable});
    db.exec(QStringLiteral("DELETE FROM btxx WHERE 主台 = ?"), {mainTable});
    tx.commit();
    m_settled = true;
    return SaveResult::Saved;
}

// Lines are joined with CRLF and end in the question whether to print the receipt.
QString Checkout::report() const {
    return QStringLiteral("账单已经成功结账！\r\n结账方式：") + toText(m_kind) +
           QStringLiteral("\r\n应收金额：") + m_due.toString() + QStringLiteral("   实收金额：") + m_received.toString() +
           QStringLiteral("\r\n抹零金额：") + m_zeroing.toString() + QStringLiteral("   代金券：") + m_voucher.toString() +
           QStringLiteral("\r\n宾客支付：") + m_payment.toString() + QStringLiteral("  找零：") + change().toString() +
           QStringLiteral("\r\n是否立即打印结账小票？");
}

} // namespace kw
