/*
 * Implements the login steps against the main database: the operator list, the password check, the
 * login log, shift start, and the session load of settings, rights and member expiry.
 * WriteOpeningCash stores the opening cash in KW.ini, where startShift reads it back. LoginService
 * keeps the main and lock databases by reference and counts wrong passwords across calls.
 */
#include "app/login.h"

#include "backoffice/catalog.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/tables.h"
#include "data/states.h"
#include "data/records.h"
#include "data/limits.h"
#include "data/password.h"
#include "data/settings.h"
#include "data/table_lock.h"

namespace kw {

const QString kOpeningCashNotWritten = QStringLiteral("初始金额保存失败：无法写入配置文件KW.ini！");

Refusal WriteOpeningCash(const QString& text) {
    // Validation comes first, so an invalid amount is never written. A default Refusal means the
    // amount was written.
    if (const Refusal refusal = amountTextRefusal(text); refusal.refused()) return refusal;
    if (!WriteSetting(QStringLiteral("curr"), QStringLiteral("cr"), text)) return Refusal::because(kOpeningCashNotWritten);
    return {};
}

QStringList LoginService::operatorNames() {
    QStringList names;
    for (const Row r : m_main.query(QStringLiteral("SELECT 操作员姓名 FROM czyh ORDER BY 操作员编号")))
        names << r.text(tbl::czyh::loginName);
    return names;
}

LoginOutcome LoginService::checkPassword(const QString& name, const QString& password) {
    LoginOutcome out;
    const RowSet rs = m_main.query(QStringLiteral("SELECT ") + rec::Operator::selectColumns() + QStringLiteral(" FROM czyh WHERE 操作员姓名 = ?"),
                                   {name});
    // An unknown name returns the default outcome, NoSuchOperator, with no message and without
    // counting a wrong password.
    if (rs.isEmpty()) return out;
    const rec::Operator op = rec::Operator::fromRow(rs.first());
    // A suspended operator is refused before the password is checked, so attempts on it are not
    // counted.
    if (op.operatorState == Availability::Suspended) {
        out.kind = LoginOutcome::Disabled;
        out.message = QStringLiteral("此操作员已经停用！");
        out.title = QStringLiteral("系统提示");
        return out;
    }
    const QString stored = op.operatorPassword;
    // The row is found by the exact name, then compared trimmed with the stored login name.
    const bool nameOk = name.trimmed() == op.loginName.trimmed();
    if (!nameOk || !password::verify(password, stored)) {
        // m_wrong counts earlier failures for all names together. Failures one to four raise it to
        // 4 and answer WrongPassword; the fifth sees 4 > 3 and answers TooManyWrong without
        // incrementing.
        if (m_wrong > 3) {
            out.kind = LoginOutcome::TooManyWrong;
            out.message = QStringLiteral("密码错误次数频繁，自动退出系统！");
            out.title = QStringLiteral("警告");
            return out;
        }
        ++m_wrong;
        out.kind = LoginOutcome::WrongPassword;
        out.message = QStringLiteral("用户密码错误，请重新输入！");
        out.title = QStringLiteral("系统提示");
        return out;
    }
    // A password still kept as plain text from older data is replaced by its hash.
    if (!password::isHash(stored.trimmed()))
        m_main.exec(QStringLiteral("UPDATE czyh SET 操作员密码 = ? WHERE 操作员姓名 = ?"), {password::hash(password), op.loginName});
    out.kind = LoginOutcome::Ok;
    return out;
}

void LoginService::recordLogin(const QString& name) {
    const RowSet rs = m_main.query(QStringLiteral("SELECT 操作员编号, 操作员姓名 FROM czyh WHERE 操作员姓名 = ?"), {name});
    // An unknown operator throws rather than writing a log row with no number.
    if (rs.isEmpty()) throw DbError(QStringLiteral("找不到操作员：") + name);
    m_main.exec(QStringLiteral("INSERT INTO czydlxx (操作员编号, 操作员姓名, 登录时间) VALUES (?, ?, ?)"),
                {rs.first().text(tbl::czyh::operatorNo), rs.first().text(tbl::czyh::loginName), timestampText()});
    ClearStaleLocks(m_main, m_lock);
}

bool LoginService::hasOpenShift(const QString& name) {
    return !m_main.query(QStringLiteral("SELECT 1 FROM jbb WHERE 操作员姓名 = ? AND 交班状态 = ?"),
                         {name, QStringLiteral("未交班")}).isEmpty();
}

void LoginService::startShift(const QString& name) {
    // The cash is the leading number of [curr] cr, as stored by WriteOpeningCash.
    const Money cash = Money::parseLeading(ReadSetting(QStringLiteral("curr"), QStringLiteral("cr")));
    // At most one open shift per operator: the insert names that state and the partial unique
    // index ux_jbb_open stops a second workstation logging the same operator in meanwhile.
    const QString open = QStringLiteral("未交班");
    try {
        // The NOT EXISTS makes the insert a no-op when the operator already has an open shift, so
        // repeated calls add no second row.
        m_main.exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班前余额, 当班日期, 当班时间) SELECT ?, ?, ?, ? "
                                   "WHERE NOT EXISTS (SELECT 1 FROM jbb WHERE 操作员姓名 = ? AND 交班状态 = ?)"),
                    {name, cash.toDb(), todayText(), timeText(), name, open});
    } catch (const DbError&) {
        // A failed insert is swallowed only if an open shift for this name exists afterwards;
        // otherwise the DbError propagates.
        if (!hasOpenShift(name)) throw;   // the other workstation's shift is this operator's shift
    }
}

void LoginService::loadHouseSettings(SessionState& s) {
    // Each settings table keeps one row; an emptied one gets its row back and the defaults
    // apply until it is set.
    auto firstRow = [this](QStringView table, const QString& columns) -> std::optional<Row> {
        const QString t = table.toString();
        const RowSet rs = m_main.query(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + t);
        if (rs.isEmpty()) {
            m_main.exec(QStringLiteral("INSERT INTO ") + t + QStringLiteral(" DEFAULT VALUES"));
            return std::nullopt;
        }
        return rs.first();
    };
    // Defaults come first; each state or mode is overwritten only where the row holds a value. The
    // zeroing limit and yuan per point are taken from the row as they are.
    const QString off = toText(OnOff::Off);
    s.roundingState = off; s.roundingMode = toText(Flag::True);
    s.zeroingState = off; s.zeroingLimit = Money();
    s.pointsState = off; s.yuanPerPoint = 0;
    if (auto r = firstRow(tbl::jzqzsz::name, rec::RoundingSetting::selectColumns())) {
        const rec::RoundingSetting v = rec::RoundingSetting::fromRow(*r);
        if (v.roundingState) s.roundingState = toText(*v.roundingState);
        if (v.roundingMode) s.roundingMode = toText(*v.roundingMode);
    }
    if (auto r = firstRow(tbl::mlsz::name, rec::ZeroingSetting::selectColumns())) {
        const rec::ZeroingSetting v = rec::ZeroingSetting::fromRow(*r);
        if (v.zeroingState) s.zeroingState = toText(*v.zeroingState);
        s.zeroingLimit = v.zeroingAmount;
    }
    if (auto r = firstRow(tbl::jfsz::name, rec::PointsSetting::selectColumns())) {
        const rec::PointsSetting v = rec::PointsSetting::fromRow(*r);
        if (v.pointsState) s.pointsState = toText(*v.pointsState);
        s.yuanPerPoint = v.yuanPerPoint;
    }
}

void LoginService::loadRights(const QString& name, SessionState& s) {
    s.rights.clear();
    const RowSet rs = m_main.query(QStringLiteral("SELECT * FROM czyh WHERE 操作员姓名 = ?"), {name});
    // Every right column gets an entry, "T" or "F". When no operator matches, all entries are "F".
    for (const QString& col : rightColumns())
        s.rights.insert(col, !rs.isEmpty() && rs.first().flag(col) ? QStringLiteral("T") : QStringLiteral("F"));
}

int LoginService::expireMembers() {
    // One statement: members whose expiry date lies before today. Dates are "yyyy-mm-dd" text.
    return m_main.exec(QStringLiteral("UPDATE hyb SET 当前状态 = ? WHERE 启动失效日期 = ? AND 失效日期 <> '' "
                                      "AND 失效日期 < ? AND 当前状态 <> ?"),
                       {toText(Availability::Suspended), toText(YesNo::Yes), todayText(), toText(Availability::Suspended)});
}

void LoginService::loadSession(const QString& name, SessionState& s) {
    const RowSet rs = m_main.query(QStringLiteral("SELECT 操作员编号, 操作员姓名 FROM czyh WHERE 操作员姓名 = ?"), {name});
    // Falls back to the given name and an empty number when no row matches.
    s.operatorName = rs.isEmpty() ? name : rs.first().text(tbl::czyh::loginName);
    s.operatorNumber = rs.isEmpty() ? QString() : rs.first().text(tbl::czyh::operatorNo);
    // After the name and number, the house settings, station settings, rights and member expiry
    // load in that order.
    loadHouseSettings(s);
    LoadStationSettings(s);
    loadRights(name, s);
    expireMembers();
    // Products an older version stored, or bulk inserts wrote, get their other short codes.
    FillShortCodeVariants(m_main);
}

} // namespace kw
