#include "app/login.h"

#include "data/clock.h"
#include "data/database.h"
#include "data/limits.h"
#include "data/password.h"
#include "data/settings.h"
#include "data/table_lock.h"

namespace kw {

const QString kOpeningCashNotWritten = QStringLiteral("初始金额保存失败：无法写入配置文件KW.ini！");

QString WriteOpeningCash(const QString& text) {
    if (QString refusal = amountTextRefusal(text); !refusal.isEmpty()) return refusal;
    if (!WriteSetting(QStringLiteral("curr"), QStringLiteral("cr"), text)) return kOpeningCashNotWritten;
    return {};
}

QStringList LoginService::operatorNames() {
    QStringList names;
    for (const Row r : m_main.query(QStringLiteral("SELECT 操作员姓名 FROM czyh ORDER BY 操作员编号")))
        names << r.text(0);
    return names;
}

LoginOutcome LoginService::checkPassword(const QString& name, const QString& password) {
    LoginOutcome out;
    const RowSet rs = m_main.query(QStringLiteral("SELECT * FROM czyh WHERE 操作员姓名 = ?"), {name});
    if (rs.isEmpty()) return out;
    const Row op = rs.first();
    if (op.text(3).trimmed() == u"停用") {
        out.kind = LoginOutcome::Disabled;
        out.message = QStringLiteral("此操作员已经停用！");
        out.title = QStringLiteral("系统提示");
        return out;
    }
    const QString stored = op.text(2);
    const bool nameOk = name.trimmed() == op.text(1).trimmed();
    if (!nameOk || !password::verify(password, stored)) {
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
        m_main.exec(QStringLiteral("UPDATE czyh SET 操作员密码 = ? WHERE 操作员姓名 = ?"), {password::hash(password), op.text(1)});
    out.kind = LoginOutcome::Ok;
    return out;
}

void LoginService::recordLogin(const QString& name) {
    const RowSet rs = m_main.query(QStringLiteral("SELECT 操作员编号, 操作员姓名 FROM czyh WHERE 操作员姓名 = ?"), {name});
    if (rs.isEmpty()) throw DbError(QStringLiteral("找不到操作员：") + name);
    m_main.exec(QStringLiteral("INSERT INTO czydlxx (操作员编号, 操作员姓名, 登录时间) VALUES (?, ?, ?)"),
                {rs.first().text(0), rs.first().text(1), timestampText()});
    ClearStaleLocks(m_main, m_lock);
}

bool LoginService::hasOpenShift(const QString& name) {
    return !m_main.query(QStringLiteral("SELECT 1 FROM jbb WHERE 操作员姓名 = ? AND 交班状态 = ?"),
                         {name, QStringLiteral("未交班")}).isEmpty();
}

void LoginService::startShift(const QString& name) {
    const Money cash = Money::parseLeading(ReadSetting(QStringLiteral("curr"), QStringLiteral("cr")));
    m_main.exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班前余额, 当班日期, 当班时间) VALUES (?, ?, ?, ?)"),
                {name, cash.toDb(), todayText(), timeText()});
}

void LoginService::loadHouseSettings(SessionState& s) {
    struct Setting { const char16_t* table; const char16_t* c0; const char16_t* c1; };
    auto firstRow = [this](const QString& table) -> std::optional<QVariantList> {
        const RowSet rs = m_main.query(QStringLiteral("SELECT * FROM ") + table);
        if (rs.isEmpty()) {
            // An emptied settings table gets its row back; the defaults apply until it is set.
            m_main.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES"));
            return std::nullopt;
        }
        return QVariantList{rs.first().value(0), rs.first().value(1)};
    };
    auto textOr = [](const QVariant& v, const QString& def) { return v.isNull() || v.toString().isEmpty() ? def : v.toString(); };

    if (auto r = firstRow(QStringLiteral("jzqzsz"))) {
        s.roundingState = textOr(r->at(0), QStringLiteral("停用"));
        s.roundingMode = textOr(r->at(1), QStringLiteral("T"));
    } else { s.roundingState = QStringLiteral("停用"); s.roundingMode = QStringLiteral("T"); }
    if (auto r = firstRow(QStringLiteral("mlsz"))) {
        s.zeroingState = textOr(r->at(0), QStringLiteral("停用"));
        s.zeroingLimit = Money::fromDb(r->at(1));
    } else { s.zeroingState = QStringLiteral("停用"); s.zeroingLimit = Money(); }
    if (auto r = firstRow(QStringLiteral("jfsz"))) {
        s.pointsState = textOr(r->at(0), QStringLiteral("停用"));
        s.yuanPerPoint = r->at(1).toInt();
    } else { s.pointsState = QStringLiteral("停用"); s.yuanPerPoint = 0; }
}

void LoginService::loadRights(const QString& name, SessionState& s) {
    s.rights.clear();
    const RowSet rs = m_main.query(QStringLiteral("SELECT * FROM czyh WHERE 操作员姓名 = ?"), {name});
    for (const QString& col : rightColumns())
        s.rights.insert(col, !rs.isEmpty() && rs.first().flag(col) ? QStringLiteral("T") : QStringLiteral("F"));
}

int LoginService::expireMembers() {
    // One statement: members whose expiry date lies before today. Dates are "yyyy-mm-dd" text.
    return m_main.exec(QStringLiteral("UPDATE hyb SET 当前状态 = ? WHERE 启动失效日期 = ? AND 失效日期 <> '' "
                                      "AND 失效日期 < ? AND 当前状态 <> ?"),
                       {QStringLiteral("停用"), QStringLiteral("是"), todayText(), QStringLiteral("停用")});
}

void LoginService::loadSession(const QString& name, SessionState& s) {
    const RowSet rs = m_main.query(QStringLiteral("SELECT 操作员编号, 操作员姓名 FROM czyh WHERE 操作员姓名 = ?"), {name});
    s.operatorName = rs.isEmpty() ? name : rs.first().text(1);
    s.operatorNumber = rs.isEmpty() ? QString() : rs.first().text(0);
    loadHouseSettings(s);
    LoadStationSettings(s);
    loadRights(name, s);
    expireMembers();
}

} // namespace kw
