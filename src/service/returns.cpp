/*
 * Carries out corrections on an open bill's lines and tables inside database transactions. Each
 * mutating function checks the table lease and reads the current row inside a Transaction. It
 * repeats the refusal checks the screens use, then writes with an UPDATE whose WHERE clause
 * restates those conditions, so a row changed meanwhile matches nothing. For returns and bill
 * cancellation, a zero count rolls back and reads the row again to choose the message. Returns add
 * a negative line and move stock back, gifts and gift cancellations rewrite the pricing columns in
 * place, and bill cancellation frees the table.
 */
#include "service/returns.h"

#include "data/clock.h"
#include "data/database.h"
#include "data/formats.h"
#include "data/limits.h"
#include "data/settings.h"
#include "data/table_lock.h"
#include "data/states.h"
#include "service/stock_ledger.h"
#include "service/bill_moves.h"
#include "service/reservations.h"
#include "data/tables.h"

namespace kw {

namespace {
// Quantities are doubles: a return of exactly the rest must pass the store's comparison.
constexpr double kQuantityTolerance = 1e-9;
} // namespace

// Looks the line up by table, product and order id. An empty optional means no such row, which the
// callers turn into kLineGoneMessage.
std::optional<ConsumptionLine> FindLine(Database& db, const LineKey& key) {
    return lines::find(db, key.table, key.product, key.orderId);
}

Refusal ReturnRefusal(const ConsumptionLine& line) {
    if (line.isReturn()) return Refusal::because(QStringLiteral("此消费商品已经退单！"));
    // Written as a negated comparison: a line with 2 ordered and 2 already returned has nothing
    // left and is refused before any quantity is asked.
    if (!(line.quantity > line.returned)) return Refusal::because(QStringLiteral("此消费商品数量已经退完！"));
    return {};
}

// Can be fractional and, from double subtraction, slightly off: 0.3 ordered with 0.1 returned
// gives 0.19999999999999998, not 0.2.
double Returnable(const ConsumptionLine& line) { return line.quantity - line.returned; }

Refusal ReturnQuantityRefusal(const ConsumptionLine& line, double quantity) {
    // With 0.3 ordered and 0.1 returned, a return of 0.2 exceeds 0.19999999999999998 by about
    // 3e-17, far below 1e-9, so returning exactly the rest is accepted.
    if (quantity > Returnable(line) + kQuantityTolerance)
        return Refusal::because(QStringLiteral("此消费商品可退数量为：") + formatQuantity(Returnable(line)));
    return {};
}

Question ReturnQuestion(const ConsumptionLine& line, double quantity) {
    // The name and the quantity are joined by a CR-LF, so the quantity appears on its own line in
    // the question.
    return Question::ask(line.name + QStringLiteral(" 确定退单吗？\r\n本次退单数量：") + formatQuantity(quantity));
}

namespace {
// Runs once per attempt of ConfirmReturn, so everything is read again on a retry. The input checks
// need no database; the line's own checks are repeated inside the transaction on a fresh read,
// since the screen's copy may be stale.
Refusal confirmReturn(Database& db, const TableLease& lease, const SessionState& s, const LineKey& key, double quantity,
                      const QString& remark, ConsumptionLine* added) {
    if (quantity == 0) return Refusal::because(QStringLiteral("退单数量不能为：0"));
    if (quantity < 0) return Refusal::because(QStringLiteral("退单数量不能为负数！"));
    if (const Refusal r = quantityRefusal(quantity); r.refused()) return r;
    if (remark.trimmed().isEmpty()) return Refusal::because(QStringLiteral("请填写退单备注："));
    // Checked after the input checks, so an input refusal is reported first whatever the lease's
    // state.
    if (const Refusal r = lease.require(key.table); r.refused()) return r;

    Transaction tx(db);
    const std::optional<ConsumptionLine> found = FindLine(db, key);
    if (!found) return Refusal::because(kLineGoneMessage);
    const ConsumptionLine& line = *found;
    if (const Refusal r = ReturnRefusal(line); r.refused()) return r;
    if (const Refusal r = ReturnQuantityRefusal(line, quantity); r.refused()) return r;

    // The guard is the statement itself: what was read above protects nothing on an engine
    // that lets another connection change the line meanwhile.
    const int n = db.exec(QStringLiteral("UPDATE xfb SET 退单数量 = 退单数量 + ? WHERE 餐台编号 = ? AND 商品编号 = ? AND 点菜ID = ? "
                                         "AND 商品状态 <> ? AND 消费数量 - 退单数量 >= ?"),
                          {quantity, key.table, key.product, key.orderId, toText(LineState::Returned), quantity - kQuantityTolerance});
    // The UPDATE compares the rest against quantity minus the same tolerance, mirroring
    // ReturnQuantityRefusal. A count other than 1 means the guard failed; the line is read again
    // after the rollback to say why: gone, no longer returnable, or the quantity now left, e.g. 1
    // when another station returned 2 of 3 meanwhile.
    if (n != 1) {
        tx.rollback();
        const std::optional<ConsumptionLine> now = FindLine(db, key);
        if (!now) return Refusal::because(kLineGoneMessage);
        if (const Refusal r = ReturnRefusal(*now); r.refused()) return r;
        return Refusal::because(QStringLiteral("此消费商品可退数量为：") + formatQuantity(Returnable(*now)));
    }
    ConsumptionLine ret = line;   // table, category, product, prices, commission, operator, tracked stay
    ret.state = LineState::Returned;
    // Signs carry the return. Price 20, 2 returned, ratio 0.8 and cost 12 give full -40, gross
    // -32, amount -32.00, discount -8, cost amount -24 and net -8, so the original and the return
    // line sum to what remains.
    ret.quantity = -quantity;
    const Money full = line.price.times(-quantity);
    ret.gross = full.times(line.ratio);
    // Only amount is rounded to the fen; net below uses the unrounded gross.
    ret.amount = ret.gross.roundedToFen();
    ret.discount = full.times(1 - line.ratio);
    ret.costAmount = line.cost.times(-quantity);
    ret.net = ret.gross - ret.costAmount;
    ret.returnRemark = remark.trimmed();
    // Reset because the copy would otherwise carry the original line's returned quantity.
    ret.returned = 0;
    ret.warehouse = s.warehouseName;
    ret.saleDate = todayText();
    ret.served = true;
    // A new order id gives the return line its own key on the same table, beside the original.
    ret.orderId = lines::nextOrderId(db, key.table);
    lines::insert(db, ret);
    // Stock goes back to the station's warehouse, the same one stored on the return line. It is
    // keyed by the original's product, category and tracked flag.
    stock::returnLine(db, line.product, line.category, line.tracked, quantity, s.warehouseName);
    // Refreshed inside the same transaction, so the committed table total includes the new line.
    lines::refreshTableTotal(db, key.table);
    tx.commit();
    // The caller's copy is written only after commit, so a refused attempt leaves it untouched.
    if (added) *added = ret;
    return {};
}
} // namespace

// The stock rows a return moves are shared with every other bill: a deadlock there is run again.
Refusal ConfirmReturn(Database& db, const TableLease& lease, const SessionState& s, const LineKey& key, double quantity,
                      const QString& remark, ConsumptionLine* added) {
    // The lambda captures by reference, so each attempt repeats the whole check-and-write sequence
    // with the same arguments; added is written only by an attempt that commits.
    return RetryOnConflict(db, [&] { return confirmReturn(db, lease, s, key, quantity, remark, added); });
}

// Any earlier return blocks a gift, even a partial one: a line with 1 of 3 returned cannot be
// gifted. The order of checks decides which message a return line gets.
Refusal GiftRefusal(const ConsumptionLine& line) {
    if (line.returned != 0) return Refusal::because(QStringLiteral("此消费商品执行过退单操作，不能赠送！"));
    if (line.isReturn()) return Refusal::because(QStringLiteral("此消费商品已经退单！"));
    return {};
}

Question GiftQuestion(const ConsumptionLine& line) {
    return Question::ask(QStringLiteral("是否赠送：") + line.name + QStringLiteral(" ？"));
}

namespace {
// Writes the line's pricing only while the line is still in the state the change starts from.
int writePricing(Database& db, const LineKey& key, const ConsumptionLine& l, const QString& guard, const QString& guardState) {
    // guard is appended to the SQL text and must contain exactly one placeholder, bound to
    // guardState after the key. The result is the affected row count: 1 when the row still
    // matched, 0 when it had changed.
    return db.exec(QStringLiteral("UPDATE xfb SET 打折比例 = ?, 消费金额 = ?, 优惠金额 = ?, 成本金额 = ?, 毛盈利 = ?, 净盈利 = ?, 商品状态 = ? "
                                  "WHERE 餐台编号 = ? AND 商品编号 = ? AND 点菜ID = ? AND ") + guard,
                   {l.ratio, l.amount.toDb(), l.discount.toDb(), l.costAmount.toDb(), l.gross.toDb(), l.net.toDb(), toText(l.state),
                    key.table, key.product, key.orderId, guardState});
}
} // namespace

// The in-memory checks and the write's guard (state Normal, nothing returned) express the same
// conditions, so a change made between the read and the write is caught by the write.
Refusal GiftLine(Database& db, const TableLease& lease, const LineKey& key) {
    if (const Refusal r = lease.require(key.table); r.refused()) return r;
    Transaction tx(db);
    const std::optional<ConsumptionLine> found = FindLine(db, key);
    if (!found) return Refusal::because(kLineGoneMessage);
    ConsumptionLine l = *found;
    if (const Refusal r = GiftRefusal(l); r.refused()) return r;
    if (l.isGift()) return Refusal::because(QStringLiteral("此消费商品已经赠送！"));
    l.state = LineState::Gift;
    l.ratio = 0;
    l.amount = Money();
    // Price 30, quantity 2 and cost 10 give amount 0, discount 60, cost amount 20 and net -20: the
    // whole price moves into the discount.
    l.discount = l.price.times(l.quantity);
    l.costAmount = l.cost.times(l.quantity);
    l.gross = Money();
    l.net = l.gross - l.costAmount;   // a gift keeps its cost: the loss shows in the net profit
    // A line gifted or returned from by another station since the read fails the guard and gets
    // the refresh message.
    if (writePricing(db, key, l, QStringLiteral("商品状态 = ? AND 退单数量 = 0"), toText(LineState::Normal)) != 1)
        return Refusal::because(QStringLiteral("此消费商品已被修改，请刷新后重试。"));
    lines::refreshTableTotal(db, key.table);
    tx.commit();
    return {};
}

Question CancelGiftQuestion(const ConsumptionLine& line) {
    return Question::ask(QStringLiteral("是否取消：") + line.name + QStringLiteral(" 的赠送？"));
}

Refusal CancelGift(Database& db, const TableLease& lease, const LineKey& key) {
    if (const Refusal r = lease.require(key.table); r.refused()) return r;
    Transaction tx(db);
    const std::optional<ConsumptionLine> found = FindLine(db, key);
    if (!found) return Refusal::because(kLineGoneMessage);
    ConsumptionLine l = *found;
    if (!l.isGift()) return Refusal::because(QStringLiteral("此消费商品不是赠送商品！"));
    // The product's current discount ratio comes from spb; a null result prices the line at 1.0,
    // the full price.
    const QVariant ratio = db.scalar(QStringLiteral("SELECT 打折比例 FROM spb WHERE 商品编号 = ?"), {key.product});
    l.state = LineState::Normal;
    // Priced again exactly as ordering prices it, so gross agrees with the amount.
    l.priceFor(l.quantity, ratio.isNull() ? 1.0 : ratio.toDouble());
    // The guard on state Gift makes a second cancel, from another station or a repeated click,
    // match no row and get the not-a-gift message.
    if (writePricing(db, key, l, QStringLiteral("商品状态 = ?"), toText(LineState::Gift)) != 1)
        return Refusal::because(QStringLiteral("此消费商品不是赠送商品！"));
    lines::refreshTableTotal(db, key.table);
    tx.commit();
    return {};
}

// The checks run in this order, so a table that has lines and is also a main table gets
// kBillHasLinesMessage.
Refusal CancelBillRefusal(Database& db, const QString& table) {
    if (!db.query(QStringLiteral("SELECT 1 FROM xfb WHERE 餐台编号 = ?"), {table}).isEmpty())
        return Refusal::because(kBillHasLinesMessage);
    // The bill of the tables merged into it would lose its main table.
    if (!db.query(QStringLiteral("SELECT 1 FROM btxx WHERE 主台 = ? AND 子台 <> ?"), {table, table}).isEmpty())
        return Refusal::because(kMainTableCancelMessage);
    return {};
}

QStringList CancelBillTables(Database& db, const QString& table) {
    QStringList tables{table};
    // Each main table recorded in btxx for this child is added once; contains keeps duplicates
    // out. For A merged into B, the list is A then B.
    for (const Row r : db.query(QStringLiteral("SELECT 主台 FROM btxx WHERE 子台 = ?"), {table}))
        if (!tables.contains(r.text(tbl::btxx::mainTable))) tables << r.text(tbl::btxx::mainTable);
    const RowSet own = db.query(QStringLiteral("SELECT 合并状态, 主台编号 FROM ctb WHERE 餐台编号 = ?"), {table});
    // ctb's own merge columns can name a main table too; it is added only when the merged flag is
    // set and the name is non-empty.
    if (!own.isEmpty() && own.first().flag(tbl::ctb::merged)) {
        const QString main = own.first().text(tbl::ctb::mainTableNo);
        if (!main.isEmpty() && !tables.contains(main)) tables << main;
    }
    return tables;
}

// Two lease checks: the table alone before the transaction, then, inside it, every table
// CancelBillTables names.
Refusal CancelBill(Database& db, const TableLease& lease, const QString& table, QString* freedState) {
    if (const Refusal r = lease.require(table); r.refused()) return r;
    Transaction tx(db);
    // Read under the lease: a merge or split of these tables waits for it.
    if (const Refusal r = lease.require(CancelBillTables(db, table)); r.refused()) return r;
    // One statement checks the lines and frees the table: an item ordered meanwhile keeps it.
    // A free table belongs to no merged bill: its merge columns go with the guests.
    const int n = db.exec(QStringLiteral("UPDATE ctb SET 餐台状态 = ?, 宾客人数 = 0, 预订押金 = 0, 消费金额 = 0, 开台时间 = '', 占用时间 = '', "
                                         "服务员 = '', 备注 = '', 员工编号 = '', 开台日期 = '', 开台时刻 = '', 合并状态 = ?, 主台 = ?, 主台编号 = '' "
                                         "WHERE 餐台编号 = ? AND 餐台状态 = ? AND NOT EXISTS (SELECT 1 FROM xfb WHERE xfb.餐台编号 = ?) "
                                         "AND NOT EXISTS (SELECT 1 FROM btxx WHERE btxx.主台 = ? AND btxx.子台 <> ?)"),
                          {toText(TableState::Free), false, false, table, toText(TableState::Occupied), table, table, table});
    // Zero rows means the table had lines, was a main table or was not occupied. After the
    // rollback, CancelBillRefusal reports the first two cases and anything else is reported as not
    // opened.
    if (n != 1) {
        tx.rollback();
        if (const Refusal r = CancelBillRefusal(db, table); r.refused()) return r;
        return Refusal::because(QStringLiteral("此餐台尚未开单，请选择开单的餐台！"));
    }
    // The freed state and leaving a merged bill are written in the same transaction as the freeing
    // update.
    const QString state = ApplyFreedTableState(db, table);
    LeaveMergedBill(db, table);
    tx.commit();
    // Filled only after commit.
    if (freedState) *freedState = state;
    return {};
}

} // namespace kw
