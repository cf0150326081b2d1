/*
 * Carries out the four bill moves on the main store: merging tables' bills under a main table,
 * splitting them again, moving a whole bill to a free table and moving one consumption line to
 * another occupied table. Each move first widens the caller's table lease through LeaseExtension,
 * which gives back the tables it added unless keep() is called after the commit. Then it opens a
 * Transaction and writes with UPDATEs whose WHERE clauses repeat the state they expect, checking
 * the changed-row count so that a lost race rolls back and returns a Refusal. Merge state lives in
 * three places: the merge columns of ctb, one btzt row per main table, and one btxx row per
 * main/member pair.
 */
#include "service/bill_moves.h"

#include "data/database.h"
#include "data/states.h"
#include "data/table_lock.h"
#include "data/tables.h"
#include "data/consumption_line.h"
#include "service/reservations.h"
#include "service/returns.h"

namespace kw {

namespace {

// The text form of the occupied state, built once and passed as a bound value to every query that
// filters on it.
const QString kOccupied = toText(TableState::Occupied);

// Only `where` is pasted into the SQL, while the values go through the ? placeholders in `args`.
// The result is the table numbers ordered by ID, or an empty list when nothing matches.
QStringList tablesWhere(Database& db, const QString& where, const QVariantList& args) {
    QStringList out;
    for (const Row r : db.query(QStringLiteral("SELECT 餐台编号 FROM ctb WHERE ") + where + QStringLiteral(" ORDER BY ID"), args))
        out << r.text(tbl::ctb::tableNo);
    return out;
}

// Tables taken into a lease for one move; given back again unless the move keeps them.
class LeaseExtension {
public:
    explicit LeaseExtension(TableLease& lease) : m_lease(lease) {}
    // Only the tables this object added are released. A table the lease already covered before the
    // move is never given back here.
    ~LeaseExtension() { if (!m_keep) for (const QString& t : m_added) m_lease.releaseOne(t); }
    // Refused with `busy` while another holds the table.
    Refusal take(const QString& table, const QString& busy) {
        // A table already covered is not recorded in m_added, so the destructor leaves it in the
        // lease.
        if (m_lease.covers(table)) return {};
        if (const Refusal r = m_lease.extend(table, busy); r.refused()) return r;
        m_added << table;
        return {};
    }
    // The callers call this only after tx.commit(), so every refusal or exception before that
    // point releases the added tables.
    void keep() { m_keep = true; }
private:
    TableLease& m_lease;
    QStringList m_added;
    bool m_keep = false;
};

// Rolls back and builds the refusal in one expression, so each failed conditional write can return
// in a single statement.
Refusal rollback(Transaction& tx, const QString& message) {
    tx.rollback();
    return Refusal::because(message);
}

} // namespace

// ---- merge -------------------------------------------------------------------------------

QStringList MergeCandidates(Database& main, const QString& mainTable) {
    // The `false` bound to 合并状态 excludes tables already in a merged bill, whether as a member or
    // as a main table.
    return tablesWhere(main, QStringLiteral("餐台状态 = ? AND 餐台编号 <> ? AND 合并状态 = ?"), {kOccupied, mainTable, false});
}

Refusal MergeBills(Database& db, TableLease& lease, const QString& mainTable, const QStringList& tables) {
    if (tables.isEmpty()) return Refusal::because(QStringLiteral("请添加要合并的餐台！"));
    if (tables.contains(mainTable)) return Refusal::because(QStringLiteral("主台不能合并到自己的账单中！"));
    // The caller must already hold the main table. If taking the third of three tables fails,
    // `more` releases the first two on return.
    if (const Refusal r = lease.require(mainTable); r.refused()) return r;
    // The added tables stay in the lease: they belong to the main table's bill from now on,
    // and the lease ends with the screen.
    LeaseExtension more(lease);
    for (const QString& t : tables)
        if (const Refusal r = more.take(t, QStringLiteral("餐台") + t + QStringLiteral("被锁定，请稍后重试。")); r.refused()) return r;

    // The main-table UPDATE accepts a table that is unmerged or already a main table, so a second
    // merge adds to an existing bill. A count other than 1 means the table was checked out or
    // merged under another table.
    Transaction tx(db);
    // The main table: still open, and not merged into another table meanwhile.
    if (db.exec(QStringLiteral("UPDATE ctb SET 合并状态 = ?, 主台 = ?, 主台编号 = ? "
                               "WHERE 餐台编号 = ? AND 餐台状态 = ? AND (合并状态 = ? OR 主台 = ?)"),
                {true, true, mainTable, mainTable, kOccupied, false, true}) != 1)
        return rollback(tx, QStringLiteral("此餐台已经合并到其它餐台或已经结账，请刷新后重试。"));
    // Each member must still be occupied and unmerged, and a main table has 合并状态 true, so it can
    // never join as a member.
    for (const QString& t : tables) {
        if (db.exec(QStringLiteral("UPDATE ctb SET 合并状态 = ?, 主台 = ?, 主台编号 = ? "
                                   "WHERE 餐台编号 = ? AND 餐台状态 = ? AND 合并状态 = ?"),
                    {true, false, mainTable, t, kOccupied, false}) != 1)
            return rollback(tx, QStringLiteral("餐台") + t + QStringLiteral("已经结账或已经合并到其它餐台，请刷新后重试。"));
        // If the table still has btzt or btxx records as a main table, its btzt row goes and its
        // btxx rows are moved to mainTable, so only one main table names them.
        db.exec(QStringLiteral("DELETE FROM btzt WHERE 主台 = ?"), {t});
        db.exec(QStringLiteral("UPDATE btxx SET 主台 = ? WHERE 主台 = ?"), {mainTable, t});
    }
    // The btzt row is inserted only when missing, so merging onto an existing main table keeps a
    // single row.
    if (db.query(QStringLiteral("SELECT 1 FROM btzt WHERE 主台 = ?"), {mainTable}).isEmpty())
        db.exec(QStringLiteral("INSERT INTO btzt (主台) VALUES (?)"), {mainTable});
    for (const QString& t : tables)
        db.exec(QStringLiteral("INSERT INTO btxx (主台, 子台) VALUES (?, ?)"), {mainTable, t});
    tx.commit();
    // Called after the commit so that the member tables stay in the lease with the main table.
    more.keep();
    return {};
}

// ---- split -------------------------------------------------------------------------------

QList<MergedBill> MergedBills(Database& db) {
    // Runs one btxx query per btzt row; a main table with no btxx rows comes back with an empty
    // member list.
    QList<MergedBill> bills;
    for (const Row r : db.query(QStringLiteral("SELECT 主台 FROM btzt ORDER BY ID"))) {
        MergedBill b;
        b.mainTable = r.text(tbl::btzt::mainTable);
        for (const Row m : db.query(QStringLiteral("SELECT 子台 FROM btxx WHERE 主台 = ? ORDER BY ID"), {b.mainTable}))
            b.members << m.text(tbl::btxx::subTable);
        bills << b;
    }
    return bills;
}

void LeaveMergedBill(Database& db, const QString& table) {
    // The main tables are read before the member's btxx rows are deleted, because afterwards
    // nothing links them.
    const RowSet mains = db.query(QStringLiteral("SELECT 主台 FROM btxx WHERE 子台 = ?"), {table});
    db.exec(QStringLiteral("DELETE FROM btxx WHERE 子台 = ?"), {table});
    db.exec(QStringLiteral("UPDATE ctb SET 合并状态 = ?, 主台 = ?, 主台编号 = '' WHERE 餐台编号 = ?"), {false, false, table});
    // The table itself is checked too. For example, with A holding members B and C, leaving B
    // keeps A as a main table because C remains; leaving C afterwards deletes A's btzt row and
    // clears A's merge columns.
    QStringList alone{table};
    for (const Row r : mains) alone << r.text(tbl::btxx::mainTable);
    for (const QString& m : alone) {
        if (!db.query(QStringLiteral("SELECT 1 FROM btxx WHERE 主台 = ?"), {m}).isEmpty()) continue;
        db.exec(QStringLiteral("DELETE FROM btzt WHERE 主台 = ?"), {m});
        db.exec(QStringLiteral("UPDATE ctb SET 合并状态 = ?, 主台 = ?, 主台编号 = '' WHERE 餐台编号 = ?"), {false, false, m});
    }
}

Refusal SplitBills(Database& db, Database& lock, const QStringList& tables) {
    if (tables.isEmpty()) return Refusal::because(QStringLiteral("请选择要要拆单的餐台。"));
    // The tables still merged, and their main tables, as the merge records now say.
    auto merged = [&] {
        QStringList members, mains;
        for (const QString& t : tables) {
            const RowSet rs = db.query(QStringLiteral("SELECT 主台 FROM btxx WHERE 子台 = ?"), {t});
            if (rs.isEmpty()) continue;   // no longer merged: nothing to split
            const QString m = rs.first().text(tbl::btxx::mainTable);
            if (!mains.contains(m)) mains << m;
            members << t;
        }
        return std::pair{members, mains};
    };
    auto [leased, mains] = merged();
    // A checkout of the merged bill running elsewhere holds these locks: the split waits for it.
    for (int attempt = 0; !leased.isEmpty(); ++attempt) {
        auto lease = TableLease::acquire(db, lock, mains + leased);
        if (lease.refused()) return lease.refusal();
        auto now = merged();
        // The lists are compared with their order, and the lease is always taken on the main
        // tables followed by the members.
        if (now.first != leased || now.second != mains) {
            // Merged or split elsewhere before the lease was held: lease what the records say now.
            (*lease)->release();
            // attempt counts from 0, so a third mismatch gives up: at most three leases are taken
            // before the busy message.
            if (attempt == 2) return Refusal::because(QString::fromUtf16(kTableBusyMessage));
            std::tie(leased, mains) = now;
            continue;
        }
        Transaction tx(db);
        // All members leave in one transaction, so a split of several tables either happens
        // entirely or not at all.
        for (const QString& t : leased) LeaveMergedBill(db, t);
        tx.commit();
        return {};
    }
    return Refusal::because(QStringLiteral("所选餐台已经不在合并账单中，请刷新后重试。"));
}

// ---- table change ------------------------------------------------------------------------

QStringList FreeTables(Database& db) {
    return tablesWhere(db, QStringLiteral("餐台状态 = ?"), {toText(TableState::Free)});
}

Refusal ChangeTable(Database& db, TableLease& lease, const QString& from, const QString& to, QString* freedState) {
    if (to.isEmpty()) return Refusal::because(QStringLiteral("请选择更换的餐台！"));
    // `to` is never kept, because keep() is not called here, so `more` releases it on every
    // return, including success.
    if (const Refusal r = lease.require(from); r.refused()) return r;
    LeaseExtension more(lease);
    if (const Refusal r = more.take(to, QStringLiteral("更换的餐台被锁定，请稍后重试。")); r.refused()) return r;

    Transaction tx(db);
    // The bill is copied only from an occupied, unmerged table, so a merged table's bill cannot be
    // moved this way.
    const RowSet src = db.query(QStringLiteral("SELECT 宾客人数, 预订押金, 消费金额, 开台时间, 占用时间, 服务员, 备注, 员工编号, 开台日期, 开台时刻 "
                                               "FROM ctb WHERE 餐台编号 = ? AND 餐台状态 = ? AND 合并状态 = ?"),
                                {from, kOccupied, false});
    if (src.isEmpty()) return rollback(tx, QStringLiteral("此餐台已经结账或已经合并，请刷新后重试。"));
    const Row s = src.first();
    // The destination only while it is still free: a bill opened there meanwhile wins.
    if (db.exec(QStringLiteral("UPDATE ctb SET 餐台状态 = ?, 宾客人数 = ?, 预订押金 = ?, 消费金额 = ?, 开台时间 = ?, 占用时间 = ?, "
                               "服务员 = ?, 备注 = ?, 员工编号 = ?, 开台日期 = ?, 开台时刻 = ? WHERE 餐台编号 = ? AND 餐台状态 = ?"),
                {kOccupied, s.value(tbl::ctb::guests), s.value(tbl::ctb::deposit), s.value(tbl::ctb::amount),
                 s.value(tbl::ctb::openedAt), s.value(tbl::ctb::occupiedFor), s.value(tbl::ctb::waiter), s.value(tbl::ctb::remark),
                 s.value(tbl::ctb::employeeNo), s.value(tbl::ctb::openDate), s.value(tbl::ctb::openTime), to,
                 toText(TableState::Free)}) != 1)
        return rollback(tx, QStringLiteral("更换的餐台已不是空闲状态，请重新选择。"));
    // The source's bill columns are cleared to zero or empty text only after the destination write
    // succeeded.
    db.exec(QStringLiteral("UPDATE ctb SET 餐台状态 = ?, 宾客人数 = 0, 预订押金 = 0, 消费金额 = 0, 开台时间 = '', 占用时间 = '', "
                           "服务员 = '', 备注 = '', 员工编号 = '', 开台日期 = '', 开台时刻 = '' WHERE 餐台编号 = ?"),
            {toText(TableState::Free), from});
    // The state is computed inside the transaction; according to the header it is free, or
    // reserved when a reservation waits for the table.
    const QString state = ApplyFreedTableState(db, from);
    // Every consumption line of the source follows the bill to the new table.
    db.exec(QStringLiteral("UPDATE xfb SET 餐台编号 = ? WHERE 餐台编号 = ?"), {to, from});
    tx.commit();
    // The caller's string is written only on success, and only when a pointer was given.
    if (freedState) *freedState = state;
    return {};
}

// ---- dish transfer -----------------------------------------------------------------------

QStringList TransferTargets(Database& db, const QString& from) {
    return tablesWhere(db, QStringLiteral("餐台状态 = ? AND 餐台编号 <> ?"), {kOccupied, from});
}

// The returned quantity is tested before the return-line check, so a line matching both gets the
// first message.
Refusal TransferRefusal(const ConsumptionLine& line) {
    if (line.returned != 0) return Refusal::because(QStringLiteral("此消费商品执行过退单操作，不能转台！"));
    if (line.isReturn()) return Refusal::because(QStringLiteral("此消费商品已经退单！"));
    return {};
}

namespace {

// Numbers a table's lines 1…n in entry order. Numbers that change go through a temporary
// value first, so the unique (table, number) index never sees two lines with one number.
void renumberLines(Database& db, const QString& table) {
    QList<std::pair<qint64, QString>> changes;
    qint64 n = 0;
    // For example, with 点菜ID values 1, 3 and 4 in ID order, the wanted numbers are 1, 2 and 3, so
    // only the last two rows are changed.
    for (const Row r : db.query(QStringLiteral("SELECT ID, 点菜ID FROM xfb WHERE 餐台编号 = ? ORDER BY ID"), {table})) {
        const QString want = QString::number(++n);
        // The stored number is compared as text, so a value that differs only in formatting is
        // rewritten too.
        if (r.text(tbl::xfb::orderId) != want) changes.append({r.integer(tbl::xfb::id), want});
    }
    // The first pass gives each changed row "~" followed by its ID, which no other row holds.
    // Without it, renumbering 3→2 and then 4→3 could hit a row that still has the old number.
    for (const auto& [id, want] : changes)
        db.exec(QStringLiteral("UPDATE xfb SET 点菜ID = ? WHERE ID = ?"), {QStringLiteral("~") + QString::number(id), id});
    for (const auto& [id, want] : changes)
        db.exec(QStringLiteral("UPDATE xfb SET 点菜ID = ? WHERE ID = ?"), {want, id});
}

} // namespace

Refusal TransferDish(Database& db, TableLease& lease, const LineKey& key, const QString& to) {
    if (to.isEmpty()) return Refusal::because(QStringLiteral("请选择转入餐台！"));
    const QString notOpen = QStringLiteral("转入餐台为非消费状态，本次转台失败");
    // An early check made before any lease is taken. The same state is checked again inside the
    // transaction.
    if (tableStateFromText(db.scalar(QStringLiteral("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = ?"), {to}).toString()) !=
        TableState::Occupied)
        return Refusal::because(notOpen);
    LeaseExtension both(lease);
    // The source table is taken before the destination; if the destination is refused, `both`
    // gives the source back. keep() is never called, so both leases end with this call.
    if (const Refusal r = both.take(key.table, QStringLiteral("餐台正在被操作！请稍后重试。")); r.refused()) return r;
    if (const Refusal r = both.take(to, QStringLiteral("转入餐台被锁定，请稍后重试。")); r.refused()) return r;

    Transaction tx(db);
    // The line is read again under the lease, because it may have been returned or moved since the
    // screen opened.
    const std::optional<ConsumptionLine> line = lines::find(db, key.table, key.product, key.orderId);
    if (!line) return rollback(tx, kLineGoneMessage);
    if (const Refusal r = TransferRefusal(*line); r.refused()) { tx.rollback(); return r; }
    // Both tables still open: a checkout that got in first leaves nothing to move to or from.
    if (db.query(QStringLiteral("SELECT 1 FROM ctb WHERE 餐台编号 = ? AND 餐台状态 = ?"), {to, kOccupied}).isEmpty())
        return rollback(tx, notOpen);
    // The destination's next number is taken inside the transaction, after the destination was
    // confirmed to be occupied.
    const QString number = lines::nextOrderId(db, to);
    // The WHERE clause repeats the TransferRefusal conditions, so a return recorded meanwhile
    // makes the count 0.
    if (db.exec(QStringLiteral("UPDATE xfb SET 餐台编号 = ?, 点菜ID = ? WHERE 餐台编号 = ? AND 商品编号 = ? AND 点菜ID = ? "
                               "AND 退单数量 = 0 AND 商品状态 <> ?"),
                {to, number, key.table, key.product, key.orderId, toText(LineState::Returned)}) != 1)
        return rollback(tx, kLineGoneMessage);
    // The source is renumbered only after the line has left it, closing the gap it left.
    renumberLines(db, key.table);
    lines::refreshTableTotal(db, key.table);
    lines::refreshTableTotal(db, to);
    tx.commit();
    return {};
}

} // namespace kw
