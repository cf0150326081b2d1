/*
 * Maps consumption lines between database rows and ConsumptionLine values. Rows come from two
 * tables: xfb, queried by 餐台编号, and zdxx, queried by 结账单号. Both go through one mapping that
 * differs only in the unit-price column, and only xfb rows carry the served flag. The file also
 * writes xfb rows, prices a line, numbers new orders, sums lines and copies a table's total into
 * ctb.
 */
#include "service/consumption_line.h"

#include "data/database.h"
#include "data/formats.h"

namespace kw {

// Gift and returned lines get a mark after the name so they stand out in the grid; a normal line
// shows its plain name.
QString ConsumptionLine::shownName() const {
    switch (state) {
    case LineState::Gift: return name + QStringLiteral("(赠)");
    case LineState::Returned: return name + QStringLiteral("(退)");
    case LineState::Normal: break;
    }
    return name;
}

// Example: price 10, qty 3, ratio 0.8 gives full 30, gross 24, amount 24 rounded to fen, discount
// 6; with cost 5, costAmount 15 and net 9. gross keeps the unrounded value.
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

namespace {
// priceColumn is needed because xfb names the unit price 商品单价 and zdxx names it 销售单价.
ConsumptionLine mapLine(const Row& r, const QString& priceColumn) {
    ConsumptionLine l;
    l.table = r.text(QStringLiteral("餐台编号"));
    l.category = r.text(QStringLiteral("商品类别"));
    l.product = r.text(QStringLiteral("商品编号"));
    l.name = r.text(QStringLiteral("商品名称"));
    l.price = Money::fromDb(r.value(priceColumn));
    l.cost = Money::fromDb(r.value(QStringLiteral("成本单价")));
    l.quantity = r.number(QStringLiteral("消费数量"));
    // A null ratio reads as 1.0, so the line counts as undiscounted.
    l.ratio = r.isNull(QStringLiteral("打折比例")) ? 1.0 : r.number(QStringLiteral("打折比例"));
    l.amount = Money::fromDb(r.value(QStringLiteral("消费金额")));
    l.discount = Money::fromDb(r.value(QStringLiteral("优惠金额")));
    l.costAmount = Money::fromDb(r.value(QStringLiteral("成本金额")));
    l.gross = Money::fromDb(r.value(QStringLiteral("毛盈利")));
    l.net = Money::fromDb(r.value(QStringLiteral("净盈利")));
    // An unknown state text reads as a normal line: it is billed, never silently given away.
    l.state = lineStateFromText(r.text(QStringLiteral("商品状态"))).value_or(LineState::Normal);
    // Only the exact yes text counts as true; empty or any other text reads as false.
    l.commission = r.text(QStringLiteral("是否提成")) == toText(YesNo::Yes);
    l.operatorName = r.text(QStringLiteral("操作员"));
    l.returnRemark = r.text(QStringLiteral("退单备注"));
    l.orderId = r.text(QStringLiteral("点菜ID"));
    l.returned = r.number(QStringLiteral("退单数量"));
    l.tracked = r.text(QStringLiteral("是否计算")) == toText(YesNo::Yes);
    l.warehouse = r.text(QStringLiteral("仓库名称"));
    l.saleDate = r.text(QStringLiteral("销售日期"));
    return l;
}
} // namespace

ConsumptionLine fromRow(const Row& r) {
    ConsumptionLine l = mapLine(r, QStringLiteral("商品单价"));
    // Only xfb rows carry 上菜状态, so fromBillRow leaves served at its default.
    l.served = r.flag(QStringLiteral("上菜状态"));
    return l;
}

ConsumptionLine fromBillRow(const Row& r) { return mapLine(r, QStringLiteral("销售单价")); }

// The 22 cells follow the order of consumptionHeaders, and insert writes its columns in the same
// order.
QStringList cells(const ConsumptionLine& l) {
    return {l.table, l.category, l.product, l.shownName(), l.price.toString(), l.cost.toStringTrim(),
            formatQuantity(l.quantity), ratioText(l.ratio), l.amount.toString(), l.discount.toString(),
            l.costAmount.toStringTrim(), l.gross.toStringTrim(), l.net.toStringTrim(), toText(l.state), yesNoText(l.commission),
            l.operatorName, l.returnRemark, l.orderId, formatQuantity(l.returned), yesNoText(l.tracked), l.warehouse, l.saleDate};
}

QList<ConsumptionLine> ofTable(Database& db, const QString& table) {
    QList<ConsumptionLine> out;
    // ORDER BY ID returns lines in the order they were inserted.
    for (const Row r : db.query(QStringLiteral("SELECT * FROM xfb WHERE 餐台编号 = ? ORDER BY ID"), {table})) out << fromRow(r);
    return out;
}

QList<ConsumptionLine> ofBill(Database& db, const QString& billNo) {
    QList<ConsumptionLine> out;
    for (const Row r : db.query(QStringLiteral("SELECT * FROM zdxx WHERE 结账单号 = ? ORDER BY ID"), {billNo})) out << fromBillRow(r);
    return out;
}

// The match uses table, product and order id together; if several rows match, the first returned
// is used.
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
             l.discount.toDb(), l.costAmount.toDb(), l.gross.toDb(), l.net.toDb(), toText(l.state), yesNoText(l.commission), l.operatorName,
             l.returnRemark, l.orderId, l.returned, yesNoText(l.tracked), l.warehouse, l.saleDate, l.served});
}

// The column goes through db.numericValue so that MAX compares numbers. Example: a maximum of 7
// gives "8", and a table with no lines gives "1".
QString nextOrderId(Database& db, const QString& table) {
    const QVariant max = db.scalar(QStringLiteral("SELECT MAX(") + db.numericValue(QStringLiteral("点菜ID")) +
                                   QStringLiteral(") FROM xfb WHERE 餐台编号 = ?"), {table});
    return QString::number(max.isNull() ? 1 : max.toLongLong() + 1);
}

// Every line is added whatever its state, and only amount and discount are summed.
LineSums sumOf(const QList<ConsumptionLine>& lines) {
    LineSums s;
    for (const ConsumptionLine& l : lines) {
        s.amount += l.amount;
        s.discount += l.discount;
    }
    return s;
}

// The total is summed again from xfb each time rather than adjusted, so the value in ctb follows
// the current lines; the same figure is returned.
Money refreshTableTotal(Database& db, const QString& table) {
    const Money total = Money::fromDb(db.scalar(QStringLiteral("SELECT SUM(消费金额) FROM xfb WHERE 餐台编号 = ?"), {table}));
    db.exec(QStringLiteral("UPDATE ctb SET 消费金额 = ? WHERE 餐台编号 = ?"), {total.toDb(), table});
    return total;
}

// The last two headers are empty, standing over the warehouse and sale-date cells.
QStringList consumptionHeaders() {
    return {QStringLiteral("餐台编号"), QStringLiteral("商品类别"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
            QStringLiteral("商品单价"), QStringLiteral("成本单价"), QStringLiteral("消费数量"), QStringLiteral("打折比例"),
            QStringLiteral("消费金额"), QStringLiteral("优惠金额"), QStringLiteral("成本金额"), QStringLiteral("毛盈利"),
            QStringLiteral("净盈利"), QStringLiteral("商品状态"), QStringLiteral("是否提成"), QStringLiteral("操作员"),
            QStringLiteral("退单备注"), QStringLiteral("点菜ID"), QStringLiteral("退单数量"), QStringLiteral("是否计算"),
            QString(), QString()};
}

} // namespace lines
} // namespace kw
