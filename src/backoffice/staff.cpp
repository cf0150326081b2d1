/*
 * Implements staff records over Database: employees in ygb, positions in zwb alongside three
 * built-in ones, and commission sums from tcb. Employee edits and deletes, and position deletes,
 * each run one guarded statement. When that statement touches no row, a second lookup picks the
 * refusal message, so the on-duty or in-use test and the write happen together. Changes spanning
 * several tables run in a Transaction that commits only after every statement has run. An empty
 * Refusal means success.
 */
#include "backoffice/staff.h"

#include "data/database.h"
#include "data/limits.h"
#include "data/formats.h"
#include "report_engine/query_part.h"
#include "report_engine/paged_query_model.h"
#include "data/tables.h"

namespace kw {

namespace {
const QString kOnDutyEdit = QStringLiteral("正在当班服务员，禁止编辑！");
const QString kOnDutyDelete = QStringLiteral("正在当班服务员，禁止删除！");
const QString kNameEmpty = QStringLiteral("员工姓名不能为空！");

// An employee counts as on duty while any ctb row carries the number.
bool onDuty(Database& db, const QString& number) {
    return !db.query(QStringLiteral("SELECT 1 FROM ctb WHERE 员工编号 = ? LIMIT 1"), {number}).isEmpty();
}
// SQL fragment with one placeholder, so callers bind the number once more after their own
// parameters, as in {…, number, number}.
QString notOnDuty() { return QStringLiteral("NOT EXISTS (SELECT 1 FROM ctb WHERE 员工编号 = ?)"); }
} // namespace

QStringList builtInPositions() {
    return {QStringLiteral("服务员"), QStringLiteral("领班"), QStringLiteral("大堂经理")};
}

QList<rec::Employee> Staff::employees(const QString& position, const QString& search) {
    const QString base = QStringLiteral("SELECT %1 FROM ygb").arg(rec::Employee::selectColumns());
    auto read = [&](const QString& where, const QVariantList& params) {
        QList<rec::Employee> out;
        for (const Row r : m_db.query(base + where + QStringLiteral(" ORDER BY ID"), params)) out << rec::Employee::fromRow(r);
        return out;
    };
    const QString text = search.trimmed();
    // Without a position filter, the columns are tried in order and the first one with any match
    // gives the whole result. A text that matches some numbers therefore never also lists name
    // matches.
    if (!text.isEmpty()) {
        const QVariantList pattern{Database::likePattern(text)};
        QList<rec::Employee> out;
        for (const char16_t* col : {u"员工编号", u"员工姓名", u"简拼"}) {
            out = read(QStringLiteral(" WHERE ") + m_db.containsLike(QString::fromUtf16(col)), pattern);
            if (!out.isEmpty()) break;
        }
        return out;
    }
    // An empty position or kAllEmployees lists everyone; any other text must equal 职务 exactly.
    if (position.isEmpty() || position == kAllEmployees) return read({}, {});
    return read(QStringLiteral(" WHERE 职务 = ?"), {position});
}

bool Staff::employeeOnDuty(const QString& number) { return onDuty(m_db, number); }

namespace {
// The employee's texts: the name is printed (commission lists, exports in GBK); none is cut.
Refusal employeeTextRefusal(const EmployeeInput& in) {
    // Number, name and initials are checked trimmed and the phone as typed, each against its own
    // limit; the remark is not part of the check.
    return textRefusal({{QStringLiteral("员工编号"), in.number.trimmed(), kMaxCodeLength},
                        {QStringLiteral("员工姓名"), in.name.trimmed(), kMaxCodeLength},
                        {QStringLiteral("简拼"), in.initials.trimmed(), kMaxCodeLength},
                        {QStringLiteral("联系电话"), in.phone, kMaxShortNameLength}});
}
} // namespace

Refusal Staff::addEmployee(const EmployeeInput& in) {
    // The checks run in order (empty number, empty name, then text lengths), and the first one
    // that fails is returned.
    const QString number = in.number.trimmed();
    if (number.isEmpty()) return Refusal::because(QStringLiteral("员工编号不能为空！"));
    if (in.name.trimmed().isEmpty()) return Refusal::because(kNameEmpty);
    if (const Refusal r = employeeTextRefusal(in); r.refused()) return r;
    // ON CONFLICT DO NOTHING turns a duplicate number into zero rows written, which becomes the
    // 此员工编号已经存在 refusal. Phone and remark are stored as typed.
    const int n = m_db.exec(QStringLiteral("INSERT INTO ygb (员工编号, 员工姓名, 简拼, 员工性别, 职务, 联系电话, 备注) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                            {number, in.name.trimmed(), in.initials.trimmed(), in.gender, in.position, in.phone, in.remark});
    return n ? Refusal() : Refusal::because(QStringLiteral("此员工编号已经存在！"));
}

Refusal Staff::editEmployee(const EmployeeInput& in) {
    const QString number = in.number.trimmed();
    if (number.isEmpty()) return Refusal::because(QStringLiteral("请选择员工！"));
    if (in.name.trimmed().isEmpty()) return Refusal::because(kNameEmpty);
    if (const Refusal r = employeeTextRefusal(in); r.refused()) return r;
    // The NOT EXISTS guard makes the on-duty test part of the update itself; number is bound
    // twice, once for WHERE and once for notOnDuty().
    const int n = m_db.exec(QStringLiteral("UPDATE ygb SET 员工姓名 = ?, 简拼 = ?, 员工性别 = ?, 职务 = ?, 联系电话 = ?, 备注 = ? "
                                           "WHERE 员工编号 = ? AND ") + notOnDuty(),
                            {in.name.trimmed(), in.initials.trimmed(), in.gender, in.position, in.phone, in.remark, number, number});
    if (n) return {};
    // Zero rows means either the employee is on duty or the number does not exist; onDuty is asked
    // again only to choose between the two messages.
    return Refusal::because(onDuty(m_db, number) ? kOnDutyEdit : QStringLiteral("请选择员工！"));
}

Refusal Staff::deleteEmployee(const QString& number) {
    if (number.isEmpty()) return Refusal::because(QStringLiteral("请选择要删除的员工！"));
    // The ygb delete and the removal of the employee's ygtc rows commit together; a refusal
    // returns before commit is reached.
    Transaction tx(m_db);
    const int n = m_db.exec(QStringLiteral("DELETE FROM ygb WHERE 员工编号 = ? AND ") + notOnDuty(), {number, number});
    if (n == 0) return Refusal::because(onDuty(m_db, number) ? kOnDutyDelete : QStringLiteral("请选择要删除的员工！"));
    m_db.exec(QStringLiteral("DELETE FROM ygtc WHERE 员工编号 = ?"), {number});
    tx.commit();
    return {};
}

QStringList Staff::positions() {
    QStringList out = builtInPositions();
    for (const Row r : m_db.query(QStringLiteral("SELECT 职务名称 FROM zwb ORDER BY ID"))) out << r.text(tbl::zwb::positionName);
    return out;
}

// A built-in name is refused before the insert because built-ins are never stored in zwb. The
// conflict clause catches a duplicate of a stored name.
Refusal Staff::addPosition(const QString& typed) {
    const QString name = typed.trimmed();
    if (name.isEmpty()) return Refusal::because(QStringLiteral("职务名称不能为空！"));
    if (const Refusal r = textRefusal(QStringLiteral("职务名称"), name, kMaxNameLength); r.refused()) return r;
    if (builtInPositions().contains(name)) return Refusal::because(QStringLiteral("系统职务已经存在！"));
    if (m_db.exec(QStringLiteral("INSERT INTO zwb (职务名称) VALUES (?) ON CONFLICT DO NOTHING"), {name}) == 0)
        return Refusal::because(QStringLiteral("此职务名称已经存在！"));
    return {};
}

Refusal Staff::renamePosition(const QString& oldName, const QString& typed) {
    // The built-in test on oldName comes before the empty test. Renaming a position to its own
    // name succeeds without writing anything.
    if (builtInPositions().contains(oldName)) return Refusal::because(QStringLiteral("系统职务名称，禁止修改！  "));
    if (oldName.isEmpty()) return Refusal::because(QStringLiteral("无职务名称修改！  "));
    const QString name = typed.trimmed();
    if (name.isEmpty()) return Refusal::because(QStringLiteral("  职务名称不能为空！   "));
    if (const Refusal r = textRefusal(QStringLiteral("职务名称"), name, kMaxNameLength); r.refused()) return r;
    if (builtInPositions().contains(name)) return Refusal::because(QStringLiteral("系统职务已经存在！"));
    if (name == oldName) return {};
    // Inside the transaction, an existing target name is refused first. Then zwb is renamed, and
    // the new name is carried into 职务 in ygb and ygtc so employees and commission rows follow.
    Transaction tx(m_db);
    if (!m_db.query(QStringLiteral("SELECT 1 FROM zwb WHERE 职务名称 = ?"), {name}).isEmpty())
        return Refusal::because(QStringLiteral("此职务名称已经存在！   "));
    if (m_db.exec(QStringLiteral("UPDATE zwb SET 职务名称 = ? WHERE 职务名称 = ?"), {name, oldName}) == 0)
        return Refusal::because(QStringLiteral("无职务名称修改！  "));
    m_db.exec(QStringLiteral("UPDATE ygb SET 职务 = ? WHERE 职务 = ?"), {name, oldName});
    m_db.exec(QStringLiteral("UPDATE ygtc SET 职务 = ? WHERE 职务 = ?"), {name, oldName});
    tx.commit();
    return {};
}

Refusal Staff::deletePositionRefusal(const QString& name) {
    // Used before the delete question is asked; unlike deletePosition, it lets an empty name
    // through.
    if (builtInPositions().contains(name)) return Refusal::because(QStringLiteral("系统职务名称，禁止删除！  "));
    if (!name.isEmpty() && !m_db.query(QStringLiteral("SELECT 1 FROM ygb WHERE 职务 = ? LIMIT 1"), {name}).isEmpty())
        return Refusal::because(QStringLiteral("  此职务名称正在使用，暂时不能删除！   "));
    return {};
}

Refusal Staff::deletePosition(const QString& name) {
    if (builtInPositions().contains(name)) return Refusal::because(QStringLiteral("系统职务名称，禁止删除！  "));
    if (name.isEmpty()) return Refusal::because(QStringLiteral("无职务名称删除！  "));
    // The delete and the in-use test are one statement. On zero rows, a lookup in ygb separates a
    // position still held from one that is not found.
    if (m_db.exec(QStringLiteral("DELETE FROM zwb WHERE 职务名称 = ? AND NOT EXISTS (SELECT 1 FROM ygb WHERE 职务 = ?)"), {name, name}) > 0)
        return {};
    if (!m_db.query(QStringLiteral("SELECT 1 FROM ygb WHERE 职务 = ? LIMIT 1"), {name}).isEmpty())
        return Refusal::because(QStringLiteral("  此职务名称正在使用，暂时不能删除！   "));
    return Refusal::because(QStringLiteral("无职务名称删除！  "));
}

QueryPart commissionRange(const CommissionQuery& q) {
    // The range covers tcb by 结账日期 from q.from to q.to, narrowed to one 员工编号 when given. The
    // summary and the detail model both read through it.
    const QueryPart range{.table = QStringLiteral("tcb"), .dateColumn = QStringLiteral("结账日期"), .from = q.from, .to = q.to};
    return q.employeeNo.isEmpty() ? range : range.with("员工编号", q.employeeNo);
}

QList<CommissionTotal> Staff::commissionSummary(const CommissionQuery& q) {
    // c.sql() follows the select list directly, so it supplies the FROM and the range conditions.
    // Per employee, the inner query sums 提成金额 and keeps the lowest ID, and ordering by that ID
    // gives first appearance. For example, rows ID 5 (A, 10.00), 7 (B, 3.00) and 9 (A, 4.50) give
    // A 14.50, then B 3.00.
    const QueryPart c = commissionRange(q);
    // The name is the one of the employee's first record, as the merge kept the earlier row.
    const RowSet rs = m_db.query(QStringLiteral("SELECT g.员工编号, t.员工姓名, g.合计金额 FROM "
                                                "(SELECT 员工编号, SUM(提成金额) AS 合计金额, MIN(ID) AS 首行") +
                                     c.sql() + QStringLiteral(" GROUP BY 员工编号) g JOIN tcb t ON t.ID = g.首行 ORDER BY g.首行"),
                                 c.args());
    QList<CommissionTotal> out;
    out.reserve(rs.size());
    // The sum is read by its alias 合计金额 through Money::fromDb.
    for (const Row r : rs) out << CommissionTotal{r.text(tbl::tcb::employeeNo), r.text(tbl::tcb::employeeName), Money::fromDb(r.value(u"合计金额"))};
    return out;
}

QStringList commissionDetailHeaders() {
    return {QStringLiteral("员工编号"), QStringLiteral("员工姓名"), QStringLiteral("结账单号"), QStringLiteral("提成时间"),
            QStringLiteral("提成商品"), QStringLiteral("销售数量"), QStringLiteral("提成金额")};
}

// Date and time are joined with one space into the 提成时间 cell; the cells follow
// commissionDetailHeaders' order.
QStringList commissionDetailCells(const rec::CommissionRecord& r) {
    return {r.employeeNo, r.employeeName, r.billNo, r.checkoutDate + QLatin1Char(' ') + r.checkoutTime, r.productName,
            formatQuantity(r.soldQty), r.commission.toString()};
}

PagedQueryModel* commissionDetailModel(QObject* parent) {
    // The model selects rec::CommissionRecord's columns and maps each row it reads through
    // commissionDetailCells.
    return new PagedQueryModel(commissionDetailHeaders(), rec::CommissionRecord::selectColumns(),
                               [](const Row& r) { return commissionDetailCells(rec::CommissionRecord::fromRow(r)); }, parent);
}

} // namespace kw
