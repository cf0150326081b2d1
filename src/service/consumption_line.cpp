#include "service/consumption_line.h"

#include "data/database.h"

namespace kw {

QString ConsumptionLine::shownName() const {
    if (state.isEmpty()) return name;
    return name + (state == u"赠单" ? QStringLiteral("(赠)") : QStringLiteral("(退)"));
}

void ConsumptionLine::priceFor(double qty, double discountRatio) {
    quantity = qty;
    ratio = discountRatio;
    const Money full = price.times(qty);
    gross = full.times(discountRatio);
    amount = gross.roundedToFen();
    discount = full.times(1 - discountRatio);
    costAmount = cost.times(qty);
    net = gross - costAmount;
}

namespace lines {

ConsumptionLine fromRow(const Row& r) {
    ConsumptionLine l;
    l.table = r.text(0);
    l.category = r.text(1);
    l.product = r.text(2);
    l.name = r.text(3);
    l.price = Money::fromDb(r.value(4));
    l.cost = Money::fromDb(r.value(5));
    l.quantity = r.value(6).toDouble();
    l.ratio = r.value(7).isNull() ? 1.0 : r.value(7).toDouble();
    l.amount = Money::fromDb(r.value(8));
    l.discount = Money::fromDb(r.value(9));
    l.costAmount = Money::fromDb(r.value(10));
    l.gross = Money::fromDb(r.value(11));
    l.net = Money::fromDb(r.value(12));
    l.state = r.text(13);
    l.commission = r.text(14);
    l.operatorName = r.text(15);
    l.returnRemark = r.text(16);
    l.orderId = r.text(17);
    l.returned = r.value(18).toDouble();
    l.tracked = r.text(19);
    l.warehouse = r.text(20);
    l.saleDate = r.text(21);
    l.served = r.flag(QStringLiteral("上菜状态"));
    return l;
}

QList<ConsumptionLine> ofTable(Database& db, const QString& table) {
    QList<ConsumptionLine> out;
    for (const Row r : db.query(QStringLiteral("SELECT * FROM xfb WHERE 餐台编号 = ? ORDER BY ID"), {table})) out << fromRow(r);
    return out;
}

std::optional<ConsumptionLine> find(Database& db, const QString& table, const QString& product, const QString& orderId) {
    const RowSet rs = db.query(QStringLiteral("SELECT * FROM xfb WHERE 餐台编号 = ? AND 商品编号 = ? AND 点菜ID = ?"),
                               {table, product, orderId});
    if (rs.isEmpty()) return std::nullopt;
    return fromRow(rs.first());
}

void insert(Database& db, const ConsumptionLine& l) {
    db.exec(QStringLiteral("INSERT INTO xfb (餐台编号, 商品类别, 商品编号, 商品名称, 商品单价, 成本单价, 消费数量, 打折比例, 消费金额, "
                           "优惠金额, 成本金额, 毛盈利, 净盈利, 商品状态, 是否提成, 操作员, 退单备注, 点菜ID, 退单数量, 是否计算, "
                           "仓库名称, 销售日期, 上菜状态) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {l.table, l.category, l.product, l.name, l.price.toDb(), l.cost.toDb(), l.quantity, l.ratio, l.amount.toDb(),
             l.discount.toDb(), l.costAmount.toDb(), l.gross.toDb(), l.net.toDb(), l.state, l.commission, l.operatorName,
             l.returnRemark, l.orderId, l.returned, l.tracked, l.warehouse, l.saleDate, l.served});
}

QString nextOrderId(Database& db, const QString& table) {
    const QVariant max = db.scalar(QStringLiteral("SELECT MAX(") + db.numericValue(QStringLiteral("点菜ID")) +
                                   QStringLiteral(") FROM xfb WHERE 餐台编号 = ?"), {table});
    return QString::number(max.isNull() ? 1 : max.toLongLong() + 1);
}

Money refreshTableTotal(Database& db, const QString& table) {
    const Money total = Money::fromDb(db.scalar(QStringLiteral("SELECT SUM(消费金额) FROM xfb WHERE 餐台编号 = ?"), {table}));
    db.exec(QStringLiteral("UPDATE ctb SET 消费金额 = ? WHERE 餐台编号 = ?"), {total.toDb(), table});
    return total;
}

} // namespace lines
} // namespace kw
