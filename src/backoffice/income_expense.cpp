/*
 * Reads and writes extra income and expense records in srzc, their item names in srxm, and the
 * employee list in ygb that supplies the person in charge. IncomeExpenseRows builds one
 * parameterised SELECT from the query's optional filters. It returns each row as text, together
 * with the sum of the amounts. AddIncomeExpense validates an entry, then takes the next 项目编号
 * inside a transaction and inserts. If another workstation already holds that number, it retries.
 * Deleting a record and adding an item name both treat a concurrent change by another workstation
 * as a normal outcome rather than an error.
 */
#include "backoffice/income_expense.h"

#include "data/clock.h"
#include "data/database.h"
#include "data/limits.h"
#include "data/records.h"
#include "data/tables.h"

namespace kw {

namespace {
// Turns a column-name view into a QString, for use in header lists.
QString s(QStringView v) { return v.toString(); }

// The cell order must match IncomeExpenseHeaders, because IeNo, IeName, IeAmount and IeType index
// into these lists.
QStringList cellsOf(const rec::IncomeExpense& x) {
    return {x.itemNo, x.itemName, x.itemAmount.toString(), x.recordedAt, x.inCharge, x.operatorName, x.itemType,
            x.itemNote, x.inChargeNo};
}
} // namespace

QStringList IncomeExpenseHeaders() {
    namespace c = tbl::srzc;
    return {s(c::itemNo), s(c::itemName), s(c::itemAmount), s(c::recordedAt), s(c::inCharge), s(c::operatorName),
            s(c::itemType), s(c::itemNote), s(c::inChargeNo)};
}

// The type filter is always applied. The item and date filters are added only when set, each with
// its own bound parameter in the same order.
IncomeExpenseList IncomeExpenseRows(Database& db, const IncomeExpenseQuery& q) {
    QString sql = QStringLiteral("SELECT %1 FROM srzc WHERE 项目类型 = ?").arg(rec::IncomeExpense::selectColumns());
    QVariantList params{q.type};
    // An empty item means every item name of the type.
    if (!q.item.isEmpty()) { sql += QStringLiteral(" AND 项目名称 = ?"); params << q.item; }
    // 记录时间 is "yyyy-mm-dd hh:mm:ss" text: a day range is a plain comparison.
    if (q.from) { sql += QStringLiteral(" AND 记录时间 >= ?"); params << q.from->toString(QStringLiteral("yyyy-MM-dd")); }
    // Using the day after 'to' as an exclusive bound keeps every time on the 'to' day. Any
    // "yyyy-MM-dd hh:mm:ss" text from that day sorts before the next day's bare "yyyy-MM-dd".
    if (q.to) { sql += QStringLiteral(" AND 记录时间 < ?"); params << q.to->addDays(1).toString(QStringLiteral("yyyy-MM-dd")); }
    IncomeExpenseList out;
    // ORDER BY ID lists records in entry order, so the newest matching record comes last.
    // IncomeExpenseDialog::addEntry relies on this when it selects the last row.
    for (const Row r : db.query(sql + QStringLiteral(" ORDER BY ID"), params)) {
        const rec::IncomeExpense x = rec::IncomeExpense::fromRow(r);
        out.rows << cellsOf(x);
        // The total sums exactly the rows returned, so it follows the same filters.
        out.total += x.itemAmount;
    }
    return out;
}

// For example, kIncome gives "请输入收入金额". Any other type gives the expense wording. The entry form
// compares refusal messages against this text to recognise a missing amount.
QString AmountMissingText(const QString& type) {
    return QStringLiteral("请输入") + (type == kIncome ? QStringLiteral("收入金额") : QStringLiteral("支出金额"));
}

Result<QStringList> AddIncomeExpense(Database& db, const QString& operatorName, const IncomeExpenseEntry& e) {
    const QString item = e.item.trimmed();
    if (item.isEmpty()) return Refusal::because(QStringLiteral("项目名称不能为空！"));
    if (e.inCharge.trimmed().isEmpty()) return Refusal::because(QStringLiteral("负责人不能为空！"));
    // A zero amount is refused as missing before amountRefusal checks the range.
    if (e.amount == Money()) return Refusal::because(AmountMissingText(e.type));
    if (const Refusal r = amountRefusal(e.amount); r.refused()) return r;

    rec::IncomeExpense x;
    x.itemName = item;
    x.itemAmount = e.amount;
    x.recordedAt = timestampText();
    x.inCharge = e.inCharge;
    x.operatorName = operatorName;
    // Any type other than kIncome is stored as kExpense.
    x.itemType = e.type == kIncome ? kIncome : kExpense;
    x.itemNote = e.note;
    x.inChargeNo = e.inChargeNo;
    // Two workstations must not read the same maximum. SQLite's write transaction already runs
    // alone; on PostgreSQL adders take turns on the table's lock (readers are not held up).
    // The unique index stays the backstop: a number taken anyway is refused with nothing
    // written, and the next one is tried.
    for (int attempt = 0;; ++attempt) {
        // Each attempt runs in a fresh transaction, so a failed insert leaves nothing behind
        // before the next number is read.
        Transaction tx(db);
        if (db.isPostgres()) db.exec(QStringLiteral("LOCK TABLE srzc IN SHARE ROW EXCLUSIVE MODE"));
        const QVariant max = db.scalar(QStringLiteral("SELECT MAX(%1) FROM srzc").arg(db.numericValue(QStringLiteral("项目编号"))));
        // An empty table gives a null MAX and so number "1". Otherwise the number is max + 1, for
        // example 41 becomes "42".
        x.itemNo = QString::number(max.isNull() ? 1 : max.toLongLong() + 1);
        try {
            // JB is written as false, so a new record is not yet part of a handover and
            // DeleteIncomeExpense can still remove it.
            db.exec(QStringLiteral("INSERT INTO srzc (项目编号, 项目名称, 项目金额, 记录时间, 负责人, 操作员, 项目类型, 项目说明, 负责人编号, JB) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {x.itemNo, x.itemName, x.itemAmount.toDb(), x.recordedAt, x.inCharge, x.operatorName, x.itemType,
                     x.itemNote, x.inChargeNo, false});
            tx.commit();
            return cellsOf(x);
        } catch (const DbError&) {
            tx.rollback();
            // This runs after the rollback, so it sees only committed rows. It tells a
            // number-collision error apart from any other database error.
            const bool taken = !db.query(QStringLiteral("SELECT 1 FROM srzc WHERE 项目编号 = ?"), {x.itemNo}).isEmpty();
            // Any error other than a taken number is rethrown at once. A taken number is retried,
            // up to five inserts in total (attempts 0 to 4), and then the error is rethrown.
            if (!taken || attempt >= 4) throw;
        }
    }
}

Refusal DeleteIncomeExpense(Database& db, const QString& itemNo) {
    // The JB = false condition deletes only records not yet handed over. Exactly one affected row
    // means the delete succeeded.
    if (db.exec(QStringLiteral("DELETE FROM srzc WHERE 项目编号 = ? AND JB = ?"), {itemNo, false}) == 1) return {};
    // If the row still exists after the guarded delete, it must have been handed over.
    if (!db.query(QStringLiteral("SELECT 1 FROM srzc WHERE 项目编号 = ?"), {itemNo}).isEmpty())
        return Refusal::because(QStringLiteral("此项目已经交班，不能删除！"));
    return {};   // deleted elsewhere meanwhile
}

QStringList ItemNames(Database& db, const QString& type) {
    QStringList names;
    for (const Row r : db.query(QStringLiteral("SELECT 项目名称 FROM srxm WHERE 项目类型 = ? ORDER BY ID"), {type}))
        names << r.text(tbl::srxm::itemName);
    return names;
}

Refusal AddItemName(Database& db, const QString& name, const QString& type) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return Refusal::because(QStringLiteral("项目名称不能为空！"));
    const Refusal taken = Refusal::because(QStringLiteral("此项目名称已经存在！"));
    // The lookup ignores 项目类型, so a name is unique across income and expense together.
    auto exists = [&] { return !db.query(QStringLiteral("SELECT 1 FROM srxm WHERE 项目名称 = ?"), {n}).isEmpty(); };
    if (exists()) return taken;
    try {
        db.exec(QStringLiteral("INSERT INTO srxm (项目名称, 项目类型) VALUES (?, ?)"), {n, type});
    } catch (const DbError&) {
        // If the insert failed because another workstation added the same name meanwhile, the
        // caller gets the same refusal as the earlier check. Any other error propagates.
        if (exists()) return taken;
        throw;
    }
    return {};
}

Refusal DeleteItemName(Database& db, const QString& name) {
    if (name.trimmed().isEmpty()) return Refusal::because(QStringLiteral("无项目名称！"));
    // Deleting a name that does not exist is not an error. The name is removed whatever its type.
    db.exec(QStringLiteral("DELETE FROM srxm WHERE 项目名称 = ?"), {name.trimmed()});
    return {};
}

// Returns (employee number, name) pairs in ID order, which the entry form shows as name with
// number as item data.
QList<QPair<QString, QString>> EmployeeChoices(Database& db) {
    QList<QPair<QString, QString>> out;
    for (const Row r : db.query(QStringLiteral("SELECT 员工编号, 员工姓名 FROM ygb ORDER BY ID")))
        out << qMakePair(r.text(tbl::ygb::employeeNo), r.text(tbl::ygb::employeeName));
    return out;
}

} // namespace kw
