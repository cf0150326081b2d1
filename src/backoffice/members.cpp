/*
 * Reads and writes the hyb member table and the hydj member-type table for the back-office
 * screens, returning list rows as text and problems as refusal messages. Both the full member list
 * and the windowed list come from memberRows, which looks up column positions by name once per
 * result. The add and delete functions first test the store, then let a failing insert or a
 * conditional WHERE settle races between workstations, and look at the store again when a write
 * fails or changes nothing. Member-type form values pass through typeValues before any insert or
 * update.
 */
#include "backoffice/members.h"

#include <array>
#include "data/clock.h"
#include "data/database.h"
#include "data/formats.h"
#include "data/limits.h"
#include "data/password.h"
#include "data/records.h"
#include "data/states.h"
#include "data/tables.h"

namespace kw {

namespace {

namespace h = tbl::hyb;

// Turns a table column-name view into a QString for header lists.
QString s(QStringView v) { return v.toString(); }

// "0.##" for a value strictly between 0 and 1 in absolute value, as stored otherwise.
QString numberText(double v) { return formatQuantity(v); }

// True when the query returns at least one row; callers select a constant 1 only to test whether a
// row exists.
bool exists(Database& db, const QString& sql, const QVariantList& params) { return !db.query(sql, params).isEmpty(); }

} // namespace

QStringList MemberListHeaders() {
    // This order is the list's column order; MemberCells, the twips table and the MemberColumn
    // positions follow it.
    return {s(h::password), s(h::memberNo), s(h::memberName), s(h::memberGender), s(h::birthday), s(h::phone),
            s(h::expiryEnabled), s(h::registerDate), s(h::expiryDate), s(h::cardType), s(h::memberType),
            s(h::points), s(h::totalSpent), s(h::balance), s(h::memberState), s(h::usesPassword)};
}

int MemberColumnTwips(int column) {
    // A width of 0 marks a hidden column (positions 0, 6, 8 and 15); any position outside the 16
    // also gives 0.
    static const int twips[] = {0, 900, 1000, 500, 1000, 1200, 0, 1000, 0, 700, 1000, 900, 1300, 1000, 1400, 0};
    return column >= 0 && column < int(std::size(twips)) ? twips[column] : 0;
}

QStringList MemberCells(const rec::Member& m) {
    // Yes/no fields and the state show as empty text when the record has no value.
    return {m.password, m.memberNo, m.memberName, m.memberGender, m.birthday, m.phone,
            m.expiryEnabled ? toText(*m.expiryEnabled) : QString(), m.registerDate, m.expiryDate, m.cardType,
            m.memberType, QString::number(m.points), m.totalSpent.toString(), m.balance.toString(),
            m.memberState ? toText(*m.memberState) : QString(), m.usesPassword ? toText(*m.usesPassword) : QString()};
}

namespace {

// Rows of the member list with their key; limit < 0: no limit (and no further window).
MemberPage memberRows(Database& db, const QString& search, qint64 afterKey, int limit) {
    const QString base = QStringLiteral("SELECT %1 FROM hyb").arg(rec::Member::selectColumns());
    const QString text = search.trimmed();
    RowSet rs;
    if (text.isEmpty()) {
        // Keyset paging: each window starts after the last key the caller saw, in ID order.
        QString sql = base + QStringLiteral(" WHERE ID > ? ORDER BY ID");
        QVariantList params{afterKey};
        // One row past the window tells whether another window follows.
        if (limit >= 0) { sql += QStringLiteral(" LIMIT ?"); params << limit + 1; }
        rs = db.query(sql, params);
    } else {
        // A search is an exact match on the number first; only when no number matches is the text
        // tried as an exact name.
        rs = db.query(base + QStringLiteral(" WHERE 会员编号 = ? ORDER BY ID"), {text});
        if (rs.isEmpty()) rs = db.query(base + QStringLiteral(" WHERE 会员姓名 = ? ORDER BY ID"), {text});
        // A search result is returned whole, whatever limit was given, and never reports more.
        limit = -1;
    }
    // The whole list can hold tens of thousands of members: each column's place in this result
    // is looked up by its name once, not once per row.
    const QStringList headers = MemberListHeaders();
    std::array<Column, 17> at{};
    // Position 16 is the ID, which becomes the row's key cell (kMemberKeyColumn).
    for (int c = 0; c < 17; ++c) at[std::size_t(c)] = rs.column(c < 16 ? QStringView(headers[c]) : tbl::hyb::id);
    MemberPage page;
    // Example with limit 200: the query asked for 201 rows. If 201 came back, 200 are kept and
    // more is true; if 150 came back, all are kept and more is false.
    const int n = limit >= 0 ? std::min(limit, rs.size()) : rs.size();
    page.more = limit >= 0 && rs.size() > limit;
    page.rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Row r = rs.at(i);
        QStringList cells;
        cells.reserve(17);
        for (int c = 0; c < 17; ++c) {
            const QVariant v = r.value(at[std::size_t(c)]);
            // Spent and balance go through Money so they read as money text; the other columns
            // keep the store's text.
            cells << (c == McSpent || c == McBalance ? Money::fromDb(v).toString() : v.toString());
        }
        page.rows << cells;
    }
    return page;
}

} // namespace

// The whole list, starting after key 0 with no limit.
QList<QStringList> MemberRows(Database& db, const QString& search) { return memberRows(db, search, 0, -1).rows; }

MemberPage MemberRowsAfter(Database& db, const QString& search, qint64 afterKey, int limit) {
    return memberRows(db, search, afterKey, limit);
}

int MemberCount(Database& db, const QString& search) {
    const QString text = search.trimmed();
    // An empty search counts every member without reading the rows; a search runs the same lookup
    // as the list, so the count matches the rows shown.
    if (text.isEmpty()) return db.scalar(QStringLiteral("SELECT COUNT(*) FROM hyb")).toInt();
    return int(memberRows(db, text, 0, -1).rows.size());
}

std::optional<QStringList> MemberRow(Database& db, const QString& number) {
    const RowSet rs = db.query(QStringLiteral("SELECT %1 FROM hyb WHERE 会员编号 = ?").arg(rec::Member::selectColumns()),
                               {number.trimmed()});
    if (rs.isEmpty()) return std::nullopt;
    const rec::Member m = rec::Member::fromRow(rs.first());
    // The ID is appended as the 17th cell, the same layout as the windowed rows.
    return MemberCells(m) << QString::number(m.id);
}

// ---- member form ---------------------------------------------------------------------------

Refusal PasswordLengthRefusal(const QString& password) {
    // An empty password passes here; whether one is required is decided in CheckMemberForm.
    if (!password.isEmpty() && password.size() != 6) return Refusal::because(QStringLiteral("密码长度必须为6位，请重新输入！"));
    return {};
}

MemberRefusal CheckMemberForm(const MemberForm& f, bool adding, bool keepsPassword) {
    // The number is required only when adding; on edit it names the existing member.
    if (adding && f.number.trimmed().isEmpty()) return MemberRefusal::because(QStringLiteral("会员编号不能为空！"), MemberField::Number);
    if (f.name.trimmed().isEmpty()) return MemberRefusal::because(QStringLiteral("会员姓名不能为空！"), MemberField::Name);
    // The name goes on receipts and GBK exports; nothing is stored cut.
    if (const Refusal r = textRefusal(QStringLiteral("会员编号"), f.number.trimmed(), kMaxCodeLength); r.refused())
        return {r, MemberField::Number};
    if (const Refusal r = textRefusal(QStringLiteral("会员姓名"), f.name.trimmed(), kMaxCodeLength); r.refused())
        return {r, MemberField::Name};
    if (const Refusal r = textRefusal(QStringLiteral("联系电话"), f.phone.trimmed(), kMaxShortNameLength); r.refused()) return r;
    // Points must lie from 0 to kMaxPoints inclusive.
    if (f.points < 0 || f.points > kMaxPoints) return MemberRefusal::because(QStringLiteral("积分过大！"));
    if (f.usesPassword) {
        // The stored password is kept only when both boxes are empty for a member that has one;
        // typing in either box means a full new password is checked.
        const bool keep = keepsPassword && f.password.isEmpty() && f.confirmation.isEmpty();
        if (!keep) {
            if (f.password.isEmpty()) return MemberRefusal::because(QStringLiteral("请设置密码！"), MemberField::Password);
            if (f.password != f.confirmation) return MemberRefusal::because(QStringLiteral("两次输入的密码不一致！"), MemberField::PasswordAgain);
            if (const Refusal r = PasswordLengthRefusal(f.password); r.refused()) return {r, MemberField::PasswordAgain};
        }
    }
    return {};
}

MemberRefusal AddMember(Database& db, const MemberForm& f) {
    // The form checks run before any store access.
    if (const MemberRefusal r = CheckMemberForm(f, true); r.refused()) return r;
    const QString number = f.number.trimmed();
    const MemberRefusal taken = MemberRefusal::because(QStringLiteral("此会员编号已经存在！"), MemberField::Number);
    // The number is tested first so the usual duplicate gets its message without a failed insert.
    if (exists(db, QStringLiteral("SELECT 1 FROM hyb WHERE 会员编号 = ?"), {number})) return taken;
    try {
        // 累计消费金额 and 存储卡余额 are written as literal 0; the form's points are written only here, at
        // creation.
        db.exec(QStringLiteral("INSERT INTO hyb (密码, 会员编号, 会员姓名, 会员性别, 会员生日, 联系电话, 启动失效日期, 登记日期, "
                               "失效日期, 卡类型, 会员类型, 当前积分, 累计消费金额, 存储卡余额, 当前状态, 是否使用密码) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?)"),
                {f.usesPassword ? password::hash(f.password) : QString(), number, f.name.trimmed(), f.gender, f.birthday,
                 f.phone.trimmed(), yesNoText(f.expires), todayText(), f.expires ? f.expiryDate : QString(), f.cardType,
                 f.memberType, f.points, f.state, yesNoText(f.usesPassword)});
    } catch (const DbError&) {
        // The unique index: another workstation added this number between the test and the insert.
        if (exists(db, QStringLiteral("SELECT 1 FROM hyb WHERE 会员编号 = ?"), {number})) return taken;
        // Any other failure goes on to the caller.
        throw;
    }
    return {};
}

MemberRefusal EditMember(Database& db, const MemberForm& f) {
    const QString number = f.number.trimmed();
    // The stored password state decides whether empty password boxes may keep the old password.
    if (const MemberRefusal r = CheckMemberForm(f, false, MemberUsesPassword(db, number)); r.refused()) return r;
    QString sql = QStringLiteral("UPDATE hyb SET 会员姓名 = ?, 会员性别 = ?, 会员生日 = ?, 联系电话 = ?, 启动失效日期 = ?, "
                                 "登记日期 = ?, 失效日期 = ?, 会员类型 = ?, 当前状态 = ?, 是否使用密码 = ?");
    QVariantList params{f.name.trimmed(), f.gender, f.birthday, f.phone.trimmed(), yesNoText(f.expires), todayText(),
                        f.expires ? f.expiryDate : QString(), f.memberType, f.state, yesNoText(f.usesPassword)};
    // The password column is cleared when the member no longer uses one, set to a new hash when
    // one was typed, and otherwise left out of the SET, so the stored hash stays.
    if (!f.usesPassword) {
        sql += QStringLiteral(", 密码 = ?");
        params << QString();
    } else if (!f.password.isEmpty()) {
        sql += QStringLiteral(", 密码 = ?");
        params << password::hash(f.password);
    }
    params << number;
    // exec reports the rows changed; none means no member has this number any more.
    if (db.exec(sql + QStringLiteral(" WHERE 会员编号 = ?"), params) == 0)
        return MemberRefusal::because(QStringLiteral("此会员已经不存在！"), MemberField::None);
    return {};
}

Refusal MemberDeleteRefusal(Database& db, const QString& number) {
    // A read-only test for the screen before it asks; DeleteMember decides again.
    if (exists(db, QStringLiteral("SELECT 1 FROM hyb WHERE 会员编号 = ? AND 存储卡余额 <> 0"), {number.trimmed()}))
        return Refusal::because(QStringLiteral("此存储卡余额不为0，禁止删除！"));
    return {};
}

Refusal DeleteMember(Database& db, const QString& number) {
    const QString n = number.trimmed();
    if (n.isEmpty()) return Refusal::because(QStringLiteral("请选择要删除的会员！"));
    // The balance the store holds decides, not the one the list showed: a recharge or a
    // stored-value checkout may have changed it since.
    if (db.exec(QStringLiteral("DELETE FROM hyb WHERE 会员编号 = ? AND 存储卡余额 = 0"), {n}) > 0) return {};
    // Nothing was deleted: if the member still exists, its balance was not 0; if not, it is
    // already gone.
    if (exists(db, QStringLiteral("SELECT 1 FROM hyb WHERE 会员编号 = ?"), {n}))
        return Refusal::because(QStringLiteral("此存储卡余额不为0，禁止删除！"));
    return {};   // deleted meanwhile elsewhere: gone either way
}

bool MemberUsesPassword(Database& db, const QString& number) {
    const RowSet rs = db.query(QStringLiteral("SELECT 是否使用密码, 密码 FROM hyb WHERE 会员编号 = ?"), {number.trimmed()});
    // A password counts only when the flag is not No and a stored hash exists; an unknown number
    // gives false.
    return !rs.isEmpty() && rs.first().text(h::usesPassword) != toText(YesNo::No) && !rs.first().text(h::password).isEmpty();
}

// ---- member types --------------------------------------------------------------------------

QStringList MemberTypeHeaders() {
    return {s(tbl::hydj::memberType), s(tbl::hydj::discountRate), s(tbl::hydj::initialPoints)};
}

QList<QStringList> MemberTypeRows(Database& db) {
    QList<QStringList> rows;
    for (const Row r : db.query(QStringLiteral("SELECT %1 FROM hydj ORDER BY ID").arg(rec::MemberType::selectColumns()))) {
        const rec::MemberType t = rec::MemberType::fromRow(r);
        // The ratio goes through numberText; the initial points are written as a whole number.
        rows << QStringList{t.memberType, numberText(t.discountRate), QString::number(t.initialPoints)};
    }
    return rows;
}

QStringList MemberTypeNames(Database& db) {
    QStringList names;
    for (const Row r : db.query(QStringLiteral("SELECT 会员类型 FROM hydj ORDER BY ID"))) names << r.text(tbl::hydj::memberType);
    return names;
}

std::optional<int> InitialPoints(Database& db, const QString& type) {
    const RowSet rs = db.query(QStringLiteral("SELECT 初始积分 FROM hydj WHERE 会员类型 = ?"), {type});
    if (rs.isEmpty()) return std::nullopt;
    // nullopt for an unknown type, so callers can tell it apart from 0 points.
    return int(rs.first().integer(tbl::hydj::initialPoints));
}

Refusal RatioInputRefusal(const QString& text) {
    // "" and "." pass so that a ratio such as ".8" can be typed from its first character.
    if (text.isEmpty() || text == u".") return {};
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Text that does not parse, such as "1.2.3", or that lies outside 0 to 1, such as "1.5", is
    // refused.
    if (!ok || v > 1 || v < 0) return Refusal::because(QStringLiteral("输入打折比率错误！  "));
    return {};
}

QString NormalizedRatio(const QString& text) {
    const double v = text.toDouble();
    // Text that does not parse also gives 0 and so reads "1", no discount.
    if (text.trimmed().isEmpty() || v == 0) return QStringLiteral("1");
    return numberText(v);
}

namespace {
// The form's three boxes as stored: the ratio checked and normalized, points whole.
Refusal typeValues(const MemberTypeForm& f, QVariantList& out) {
    const QString ratio = NormalizedRatio(f.ratio.trimmed());
    // The normalized ratio is checked again, since the form's text may not have gone through the
    // typing check.
    if (RatioInputRefusal(ratio).refused()) return Refusal::because(QStringLiteral("输入打折比率错误！  "));
    if (const Refusal r = textRefusal(QStringLiteral("会员类型"), f.type.trimmed(), kMaxShortNameLength); r.refused())
        return r;
    const QString p = f.points.trimmed();
    // An empty points box is allowed and stores 0, since toLongLong of empty text gives 0.
    if (const Refusal r = p.isEmpty() ? Refusal() : countTextRefusal(QStringLiteral("初始积分"), p, kMaxPoints); r.refused())
        return r;
    const qint64 points = p.toLongLong();
    // The order matches the placeholders of both the INSERT and the UPDATE.
    out = {f.type.trimmed(), ratio.toDouble(), points};
    return {};
}
} // namespace

Refusal AddMemberType(Database& db, const MemberTypeForm& f) {
    const QString type = f.type.trimmed();
    // Empty and duplicate types are refused before the other values are checked.
    if (type.isEmpty()) return Refusal::because(QStringLiteral("会员类型不能为空！"));
    const Refusal taken = Refusal::because(QStringLiteral("此会员类型已经存在！"));
    if (exists(db, QStringLiteral("SELECT 1 FROM hydj WHERE 会员类型 = ?"), {type})) return taken;
    QVariantList v;
    if (const Refusal r = typeValues(f, v); r.refused()) return r;
    try {
        db.exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率, 初始积分) VALUES (?, ?, ?)"), v);
    } catch (const DbError&) {
        // A failed insert with the type now present means another workstation added it; any other
        // error goes on.
        if (exists(db, QStringLiteral("SELECT 1 FROM hydj WHERE 会员类型 = ?"), {type})) return taken;
        throw;
    }
    return {};
}

Refusal EditMemberType(Database& db, const MemberTypeForm& f) {
    QVariantList v;
    if (const Refusal r = typeValues(f, v); r.refused()) return r;
    v << f.type.trimmed();   // the type is the key: the form cannot rename it
    db.exec(QStringLiteral("UPDATE hydj SET 会员类型 = ?, 打折比率 = ?, 初始积分 = ? WHERE 会员类型 = ?"), v);
    return {};
}

bool MemberTypeInUse(Database& db, const QString& type) {
    // Used before the operator is asked, so they hear about the use first; DeleteMemberType tests
    // it again.
    return exists(db, QStringLiteral("SELECT 1 FROM hyb WHERE 会员类型 = ?"), {type});
}

Refusal DeleteMemberType(Database& db, const QString& type) {
    if (type.isEmpty()) return Refusal::because(QStringLiteral("无会员类型删除！  "));
    // The delete and the use test are one statement, so a member given this type after the
    // screen's test still blocks the delete.
    const int n = db.exec(QStringLiteral("DELETE FROM hydj WHERE 会员类型 = ? AND NOT EXISTS (SELECT 1 FROM hyb WHERE 会员类型 = ?)"),
                          {type, type});
    // Nothing deleted and no member using the type means it was already gone, which counts as
    // success.
    if (n == 0 && exists(db, QStringLiteral("SELECT 1 FROM hyb WHERE 会员类型 = ?"), {type}))
        return Refusal::because(QStringLiteral("  此会员类型正在使用，暂时不能删除！   "));
    return {};
}

} // namespace kw
