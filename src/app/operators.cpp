/*
 * Keeps the operator accounts in the czyh table of the main database: listing, loading a form,
 * adding, editing and deleting them, and letting an operator change their own password. Each
 * change checks its input first. It returns an OperatorRefusal with a message and the form field
 * to focus, or an empty refusal on success. The guards of a write sit in its SQL (unique indexes,
 * conditions on the name or the stored hash). When a write throws or touches no row, the table is
 * read again to tell which guard held. Passwords are stored as password::hash output and checked
 * with password::verify.
 */
#include "app/operators.h"

#include "data/database.h"
#include "data/limits.h"
#include "data/password.h"
#include "data/tables.h"

namespace kw {

namespace c = tbl::czyh;

namespace {
const QString kExists = QStringLiteral("此操作员编号或名称已经存在！");
const QString kNameTaken = QStringLiteral("此登陆名称已经存在！");
const QString kOpenShift = QStringLiteral("此操作员尚未交班，禁止修改登陆名称！");
const QString kGone = QStringLiteral("此操作员已经不存在！");
const QString kOpenShiftState = QStringLiteral("未交班");

// Without a field, the refusal points at no input.
OperatorRefusal refuse(const QString& message, OperatorField field = OperatorField::None) {
    return OperatorRefusal::because(message, field);
}
// The login name is printed on every receipt ("收银员:"); neither text is ever stored cut.
OperatorRefusal textsRefusal(const QString& number, const QString& name) {
    // Both texts are checked against kMaxCodeLength through textRefusal. The first failure wins,
    // the number before the name.
    if (const Refusal r = textRefusal(QStringLiteral("编号"), number, kMaxCodeLength); r.refused()) return refuse(r.message(), OperatorField::Number);
    if (const Refusal r = textRefusal(QStringLiteral("登陆名称"), name, kMaxCodeLength); r.refused()) return refuse(r.message(), OperatorField::Name);
    return {};
}
} // namespace

QList<OperatorListRow> OperatorService::list() {
    QList<OperatorListRow> rows;
    for (const Row r : m_main.query(QStringLiteral("SELECT %1, %2, %3 FROM czyh ORDER BY ID").arg(c::operatorNo, c::loginName, c::operatorState)))
        rows.push_back({r.text(c::operatorNo), r.text(c::loginName), r.text(c::operatorState)});
    return rows;
}

std::optional<OperatorForm> OperatorService::load(const QString& number) {
    const RowSet rs = m_main.query(QStringLiteral("SELECT * FROM czyh WHERE 操作员编号 = ?"), {number.trimmed()});
    if (rs.isEmpty()) return std::nullopt;
    const Row r = rs.first();
    OperatorForm f;
    f.number = r.text(c::operatorNo);
    f.name = r.text(c::loginName);
    f.state = r.text(c::operatorState);
    // Rights are read by position: form.rights[i] pairs with c::rights[i], the same order that add
    // and edit write them in.
    for (int i = 0; i < kRightCount; ++i) f.rights[size_t(i)] = r.flag(c::rights[i]);
    return f;
}

bool OperatorService::nameTaken(const QString& name, const QString& exceptNumber) {
    // exceptNumber leaves out the operator's own row, so keeping one's current name is not a
    // clash.
    return !m_main.query(QStringLiteral("SELECT 1 FROM czyh WHERE 操作员姓名 = ? AND 操作员编号 <> ?"), {name, exceptNumber}).isEmpty();
}

OperatorRefusal OperatorService::add(const OperatorForm& form) {
    const QString number = form.number.trimmed(), name = form.name.trimmed();
    if (number.isEmpty()) return refuse(QStringLiteral("编号不能为空！"), OperatorField::Number);
    if (name.isEmpty()) return refuse(QStringLiteral("登陆名称不能为空！"), OperatorField::Name);
    if (const OperatorRefusal r = textsRefusal(number, name); r.refused()) return r;
    // The mismatch is checked before emptiness, so a blank password with a non-blank confirmation
    // reports the mismatch.
    if (form.password.trimmed() != form.confirm.trimmed()) return refuse(QStringLiteral("两次密码输入不相同！"), OperatorField::Password);
    if (form.password.trimmed().isEmpty()) return refuse(QStringLiteral("口令不能为空！"), OperatorField::Password);
    // The same lookup serves before the insert and again after a failed insert, to tell a
    // duplicate from other errors.
    auto exists = [&] {
        return !m_main.query(QStringLiteral("SELECT 1 FROM czyh WHERE 操作员编号 = ? OR 操作员姓名 = ?"), {number, name}).isEmpty();
    };
    if (exists()) return refuse(kExists, OperatorField::Number);

    QStringList cols{c::operatorNo.toString(), c::loginName.toString(), c::operatorPassword.toString(), c::operatorState.toString()};
    QVariantList values{number, name, password::hash(form.password), form.state};
    for (int i = 0; i < kRightCount; ++i) { cols << c::rights[i].toString(); values << form.rights[size_t(i)]; }
    // One placeholder per value: for example, 4 fixed columns plus kRightCount rights gives "?, "
    // that many times, with the trailing ", " chopped off.
    const QString marks = QStringLiteral("?, ").repeated(int(values.size())).chopped(2);
    try {
        m_main.exec(QStringLiteral("INSERT INTO czyh (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), marks), values);
    } catch (const DbError&) {
        // Another workstation added the same number or name since the check: the unique
        // indexes refused this row.
        if (exists()) return refuse(kExists, OperatorField::Number);
        // Any failure that is not a duplicate goes back to the caller unchanged.
        throw;
    }
    return {};
}

OperatorRefusal OperatorService::edit(const OperatorForm& form) {
    const QString number = form.number.trimmed(), name = form.name.trimmed();
    if (name.isEmpty()) return refuse(QStringLiteral("登陆名称不能为空！"), OperatorField::Name);
    // The number is passed empty because edit never changes it; only the name is checked.
    if (const OperatorRefusal r = textsRefusal({}, name); r.refused()) return r;
    const RowSet rs = m_main.query(QStringLiteral("SELECT 操作员姓名 FROM czyh WHERE 操作员编号 = ?"), {number});
    if (rs.isEmpty()) return refuse(kGone, OperatorField::Number);
    const QString oldName = rs.first().text(c::loginName);
    // The default operator is refused here; remove also guards it in its SQL.
    if (oldName == kDefaultOperator) return refuse(QStringLiteral("系统默认用户禁止修改！"));
    if (nameTaken(name, number)) return refuse(kNameTaken, OperatorField::Name);

    QStringList sets{QStringLiteral("操作员姓名 = ?"), QStringLiteral("操作员状态 = ?")};
    QVariantList values{name, form.state};
    for (int i = 0; i < kRightCount; ++i) { sets << c::rights[i].toString() + QStringLiteral(" = ?"); values << form.rights[size_t(i)]; }
    // The name may change only while no shift of it is open: shift records and bills carry
    // the name. The condition sits in the write itself, so a shift opened meanwhile counts.
    QString sql = QStringLiteral("UPDATE czyh SET %1 WHERE 操作员编号 = ? AND 操作员姓名 = ?").arg(sets.join(QStringLiteral(", ")));
    // The WHERE clause also requires the old name, so a rename made by another station after the
    // read makes the update touch no row.
    values << number << oldName;
    if (name != oldName) {
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM jbb WHERE jbb.操作员姓名 = ? AND jbb.交班状态 = ?)");
        values << oldName << kOpenShiftState;
    }
    int n = 0;
    try {
        n = m_main.exec(sql, values);
    } catch (const DbError&) {
        if (nameTaken(name, number)) return refuse(kNameTaken, OperatorField::Name);
        throw;
    }
    // The row count is the only sign of success. Exactly one row means every condition held.
    if (n == 1) return {};
    // Nothing changed, so the table is read again to find the reason: the row is gone, its name
    // changed elsewhere, or else an open shift in jbb blocked the rename.
    const RowSet now = m_main.query(QStringLiteral("SELECT 操作员姓名 FROM czyh WHERE 操作员编号 = ?"), {number});
    if (now.isEmpty()) return refuse(kGone, OperatorField::Number);
    if (now.first().text(c::loginName) != oldName) return refuse(QStringLiteral("此操作员已被其他站点修改，请重新打开后再修改！"));
    return refuse(kOpenShift, OperatorField::Name);
}

Refusal OperatorService::deleteRefusal(const QString& name) {
    // An empty name means nothing was selected in the list.
    if (name.isEmpty()) return Refusal::because(QStringLiteral("请选择要删除的操作员！"));
    if (name == kDefaultOperator) return Refusal::because(QStringLiteral("系统默认用户禁止删除！"));
    return {};
}

void OperatorService::remove(const QString& number) {
    // The default user stays even if a stale list offers it.
    m_main.exec(QStringLiteral("DELETE FROM czyh WHERE 操作员编号 = ? AND 操作员姓名 <> ?"), {number, kDefaultOperator});
}

OperatorRefusal OperatorService::checkOwnPassword(const QString& operatorNumber, const QString& oldPassword,
                                                  const QString& newPassword, const QString& confirm) {
    if (newPassword.trimmed() != confirm.trimmed()) return refuse(QStringLiteral("新密码两次输入不相同！"), OperatorField::NewPassword);
    if (newPassword.trimmed().isEmpty()) return refuse(QStringLiteral("新口令不能为空！"), OperatorField::NewPassword);
    const RowSet rs = m_main.query(QStringLiteral("SELECT 操作员密码 FROM czyh WHERE 操作员编号 = ?"), {operatorNumber});
    // Covers both a session with no operator number and an operator whose row has been deleted.
    if (operatorNumber.isEmpty() || rs.isEmpty()) return refuse(QStringLiteral("当前操作员已经不存在！"));
    if (!password::verify(oldPassword, rs.first().text(c::operatorPassword)))
        return refuse(QStringLiteral("输入的旧密码有误！"), OperatorField::OldPassword);
    return {};
}

OperatorRefusal OperatorService::changeOwnPassword(const QString& operatorNumber, const QString& oldPassword,
                                                   const QString& newPassword, const QString& confirm) {
    if (const OperatorRefusal r = checkOwnPassword(operatorNumber, oldPassword, newPassword, confirm); r.refused()) return r;
    // The stored hash is read again so that the update's condition uses exactly the value just
    // verified.
    const QString stored = m_main.scalar(QStringLiteral("SELECT 操作员密码 FROM czyh WHERE 操作员编号 = ?"), {operatorNumber}).toString();
    if (!password::verify(oldPassword, stored)) return refuse(QStringLiteral("输入的旧密码有误！"), OperatorField::OldPassword);
    // Written only over the hash that was checked: a change made meanwhile elsewhere wins.
    const int n = m_main.exec(QStringLiteral("UPDATE czyh SET 操作员密码 = ? WHERE 操作员编号 = ? AND 操作员密码 = ?"),
                              {password::hash(newPassword), operatorNumber, stored});
    // No row updated means the stored hash changed after it was read. The change made elsewhere
    // stays, and this one is refused as a wrong old password.
    if (n != 1) return refuse(QStringLiteral("输入的旧密码有误！"), OperatorField::OldPassword);
    return {};
}

} // namespace kw
