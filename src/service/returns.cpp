#include "service/returns.h"

#include "app/board.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "inventory/stock_ledger.h"

namespace kw {

std::optional<ConsumptionLine> FindLine(Database& db, const LineKey& key) {
    return lines::find(db, key.table, key.product, key.orderId);
}

static std::optional<ConsumptionLine> requireLine(Database& db, const LineKey& key) {
    auto line = FindLine(db, key);
    if (!line) throw DbError(QStringLiteral("此消费商品已不存在，请刷新后重试。"));
    return line;
}

QString ReturnRefusal(const ConsumptionLine& line) {
    if (line.state == u"退单") return QStringLiteral("此消费商品已经退单！");
    if (!(line.quantity > line.returned)) return QStringLiteral("此消费商品数量已经退完！");
    return {};
}

double Returnable(const ConsumptionLine& line) { return line.quantity - line.returned; }

QString ReturnQuantityRefusal(const ConsumptionLine& line, double quantity) {
    if (quantity > Returnable(line) + 1e-9)
        return QStringLiteral("此消费商品可退数量为：") + formatQuantity(Returnable(line));
    return {};
}

QString ReturnQuestion(const ConsumptionLine& line, double quantity) {
    return line.name + QStringLiteral(" 确定退单吗？\r\n本次退单数量：") + formatQuantity(quantity);
}

QString ConfirmReturn(Database& db, const SessionState& s, const LineKey& key, double quantity, const QString& remark,
                      ConsumptionLine* added) {
    if (quantity == 0) return QStringLiteral("退单数量不能为：0");
    if (quantity < 0) return QStringLiteral("退单数量不能为负数！");
    if (remark.trimmed().isEmpty()) return QStringLiteral("请填写退单备注：");

    Transaction tx(db);
    // Re-read inside the transaction: another screen may have returned from it meanwhile.
    const ConsumptionLine line = *requireLine(db, key);
    if (const QString r = ReturnRefusal(line); !r.isEmpty()) return r;
    if (const QString r = ReturnQuantityRefusal(line, quantity); !r.isEmpty()) return r;

    db.exec(QStringLiteral("UPDATE xfb SET 退单数量 = 退单数量 + ? WHERE 餐台编号 = ? AND 商品编号 = ? AND 点菜ID = ?"),
            {quantity, key.table, key.product, key.orderId});
    ConsumptionLine ret = line;   // table, category, product, prices, commission, operator, tracked stay
    ret.state = QStringLiteral("退单");
    ret.price = line.price;
    ret.quantity = -quantity;
    const Money full = line.price.times(-quantity);
    ret.gross = full.times(line.ratio);
    ret.amount = ret.gross.roundedToFen();
    ret.discount = full.times(1 - line.ratio);
    ret.costAmount = line.cost.times(-quantity);
    ret.net = ret.gross - ret.costAmount;
    ret.returnRemark = remark.trimmed();
    ret.returned = 0;
    ret.warehouse = s.warehouseName;
    ret.saleDate = todayText();
    ret.served = true;
    ret.orderId = lines::nextOrderId(db, key.table);
    lines::insert(db, ret);
    stock::returnLine(db, line.product, line.category, line.tracked, quantity, s.warehouseName);
    lines::refreshTableTotal(db, key.table);
    tx.commit();
    if (added) *added = ret;
    return {};
}

QString GiftRefusal(const ConsumptionLine& line) {
    if (line.returned != 0) return QStringLiteral("此消费商品执行过退单操作，不能赠送！");
    if (line.state == u"退单") return QStringLiteral("此消费商品已经退单！");
    return {};
}

QString GiftQuestion(const ConsumptionLine& line) {
    return QStringLiteral("是否赠送：") + line.name + QStringLiteral(" ？");
}

static void writePricing(Database& db, const LineKey& key, const ConsumptionLine& l) {
    db.exec(QStringLiteral("UPDATE xfb SET 打折比例 = ?, 消费金额 = ?, 优惠金额 = ?, 成本金额 = ?, 毛盈利 = ?, 净盈利 = ?, 商品状态 = ? "
                           "WHERE 餐台编号 = ? AND 商品编号 = ? AND 点菜ID = ?"),
            {l.ratio, l.amount.toDb(), l.discount.toDb(), l.costAmount.toDb(), l.gross.toDb(), l.net.toDb(), l.state,
             key.table, key.product, key.orderId});
}

void GiftLine(Database& db, const LineKey& key) {
    Transaction tx(db);
    ConsumptionLine l = *requireLine(db, key);
    if (const QString r = GiftRefusal(l); !r.isEmpty()) throw DbError(r);
    l.state = QStringLiteral("赠单");
    l.ratio = 0;
    l.amount = Money();
    l.discount = l.price.times(l.quantity);
    l.costAmount = l.cost.times(l.quantity);
    l.gross = Money();
    l.net = l.gross - l.costAmount;   // a gift keeps its cost: the loss shows in the net profit
    writePricing(db, key, l);
    lines::refreshTableTotal(db, key.table);
    tx.commit();
}

QString CancelGiftQuestion(const ConsumptionLine& line) {
    return QStringLiteral("是否取消：") + line.name + QStringLiteral(" 的赠送？");
}

void CancelGift(Database& db, const LineKey& key) {
    Transaction tx(db);
    ConsumptionLine l = *requireLine(db, key);
    if (l.state != u"赠单") throw DbError(QStringLiteral("此消费商品不是赠送商品！"));
    const QVariant ratio = db.scalar(QStringLiteral("SELECT 打折比例 FROM spb WHERE 商品编号 = ?"), {key.product});
    l.state.clear();
    // Priced again exactly as ordering prices it, so gross agrees with the amount.
    l.priceFor(l.quantity, ratio.isNull() ? 1.0 : ratio.toDouble());
    writePricing(db, key, l);
    lines::refreshTableTotal(db, key.table);
    tx.commit();
}

QString CancelBillRefusal(Database& db, const QString& table) {
    if (!db.query(QStringLiteral("SELECT 1 FROM xfb WHERE 餐台编号 = ?"), {table}).isEmpty())
        return QStringLiteral("账单已经消费，禁止此项操作！");
    return {};
}

QString FreedTableState(Database& db, const QString& table) {
    const bool pending = !db.query(QStringLiteral("SELECT 1 FROM ydxx WHERE 预订餐台 = ? AND 状态 = ?"),
                                   {table, QStringLiteral("未开单")}).isEmpty();
    return pending ? QStringLiteral("预订") : QStringLiteral("可用");
}

QString CancelBill(Database& db, const QString& table) {
    Transaction tx(db);
    if (const QString r = CancelBillRefusal(db, table); !r.isEmpty()) throw DbError(r);
    const QString state = FreedTableState(db, table);
    db.exec(QStringLiteral("UPDATE ctb SET 餐台状态 = ?, 宾客人数 = 0, 预订押金 = 0, 消费金额 = 0, 开台时间 = '', 占用时间 = '', "
                           "服务员 = '', 备注 = '', 员工编号 = '', 开台日期 = '', 开台时刻 = '' WHERE 餐台编号 = ?"),
            {state, table});
    tx.commit();
    return state;
}

} // namespace kw
