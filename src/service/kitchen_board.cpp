/*
 * Reads and writes the kitchen's view of the xfb consumption lines. It returns one table's
 * uncomputed lines, but only while that table's ctb row is in the occupied state. It lists the
 * unserved dishes across all tables, builds the confirmation text for a served mark, and writes
 * the 上菜状态 flag of one line addressed by table, product and order ID.
 */
#include "service/kitchen_board.h"

#include "data/database.h"
#include "data/formats.h"
#include "service/returns.h"
#include "data/tables.h"

namespace kw {

// Only indices 2 to 4 of the shared consumption headers are renamed, so that list must have at
// least five entries.
QStringList kitchenLineHeaders() {
    QStringList h = lines::consumptionHeaders();
    h[2] = QStringLiteral("菜品编号");
    h[3] = QStringLiteral("菜品名称");
    h[4] = QStringLiteral("菜品单价");
    return h;
}

QList<ConsumptionLine> KitchenDishes(Database& db, const QString& table) {
    QList<ConsumptionLine> out;
    // Joining ctb means a table that is not occupied returns no lines, even when xfb still holds
    // some for it.
    for (const Row r : db.query(QStringLiteral("SELECT xfb.* FROM xfb JOIN ctb ON ctb.餐台编号 = xfb.餐台编号 "
                                               "WHERE xfb.餐台编号 = ? AND xfb.是否计算 = ? AND ctb.餐台状态 = ? ORDER BY xfb.ID"),
                                {table, yesNoText(false), toText(TableState::Occupied)}))
        out << lines::fromRow(r);
    return out;
}

QList<WaitingDish> WaitingDishes(Database& db) {
    QList<WaitingDish> out;
    // 上菜状态 is bound as a boolean here, while 是否计算 is compared with the yes/no text.
    for (const Row r : db.query(QStringLiteral("SELECT 餐台编号, 商品编号, 商品名称, 消费数量 FROM xfb "
                                               "WHERE 上菜状态 = ? AND 是否计算 = ? ORDER BY ID"),
                                {false, yesNoText(false)}))
        out << WaitingDish{r.text(tbl::xfb::tableNo), r.text(tbl::xfb::productNo), r.text(tbl::xfb::productName),
                           r.number(tbl::xfb::quantity)};
    return out;
}

QStringList waitingHeaders() {
    return {QStringLiteral("消费餐台"), QStringLiteral("菜品编号"), QStringLiteral("菜品名称"), QStringLiteral("消费数量")};
}

Question ServeQuestion(const ConsumptionLine& l, bool serve) {
    const QString gap = QStringLiteral("\r\n\r\n");
    const QString first = serve ? QStringLiteral("是否给餐台") + l.table + QStringLiteral("上菜？")
                                : QStringLiteral("是否取消餐台") + l.table + QStringLiteral("的上菜？");
    // The last figure is the ordered quantity minus the returned one. For example, 3 ordered with
    // 1 returned shows 2, both when serving and when taking the mark back.
    return Question::ask(first + gap + QStringLiteral("菜品名称：") + l.shownName() + gap + QStringLiteral("点菜数量：") +
           formatQuantity(l.quantity) + gap + QStringLiteral("退菜数量：") + formatQuantity(l.returned) + gap +
           (serve ? QStringLiteral("应上数量：") : QStringLiteral("取消数量：")) + formatQuantity(l.quantity - l.returned));
}

Refusal SetServed(Database& db, const LineKey& key, bool served) {
    const int n = db.exec(QStringLiteral("UPDATE xfb SET 上菜状态 = ? WHERE 餐台编号 = ? AND 商品编号 = ? AND 点菜ID = ?"),
                          {served, key.table, key.product, key.orderId});
    // Only an update that touched exactly one row counts as success. Zero rows, or more than one,
    // yields the kLineGoneMessage refusal.
    return n == 1 ? Refusal() : Refusal::because(kLineGoneMessage);
}

} // namespace kw
