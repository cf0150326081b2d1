/*
 * Maps consumption lines to and from the open-table store xfb and the settled-bill store zdxx,
 * prices a line, and derives table totals and grid text. Both tables are built once, on first use,
 * from one shared list of column bindings; only the price column differs. zdxx puts the bill
 * number first and has no spare or served field. Readers take a Row from Database::query and turn
 * it into a line through these tables. Writers go straight to SQL, and refreshTableTotal keeps
 * ctb.消费金额 in step with xfb.
 */
#include "data/consumption_line.h"

#include "data/database.h"
#include "data/formats.h"
#include "data/record_fields.h"
#include "data/tables.h"

namespace kw {

QString ConsumptionLine::shownName() const {
    switch (state) {
    case LineState::Gift: return name + QStringLiteral("(赠)");
    case LineState::Returned: return name + QStringLiteral("(退)");
    case LineState::Normal: break;
    }
    return name;
}

// Only amount is rounded; gross and net keep full precision. Example: price 10, cost 4, qty 3,
// ratio 0.8. Then full is 30, gross is 24, amount is 24 rounded to fen, discount is 30 × 0.2 = 6,
// costAmount is 12 and net is 24 − 12 = 12.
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
// An unknown state text reads as a normal line: it is billed, never silently given away.
LineState lineStateOrNormal(const QString& text) { return lineStateFromText(text).value_or(LineState::Normal); }

// The columns xfb and zdxx share, in table order from 餐台编号 to 销售日期 (the names are the
// same in both tables but the price's).
std::vector<rec::Field<ConsumptionLine>> sharedFields(QStringView priceColumn) {
    namespace c = tbl::xfb;
    using L = ConsumptionLine;
    using namespace rec;
    // The state column uses lineStateOrNormal, so an unknown state text never fails the read.
    return {text(c::tableNo, &L::table), text(c::category, &L::category), text(c::productNo, &L::product),
            text(c::productName, &L::name), money(priceColumn, &L::price), money(c::costPrice, &L::cost),
            number(c::quantity, &L::quantity), ratio(c::discountRatio, &L::ratio), money(c::amount, &L::amount),
            money(c::discountAmount, &L::discount), money(c::costAmount, &L::costAmount), money(c::grossProfit, &L::gross),
            money(c::netProfit, &L::net), state(c::lineState, &L::state, lineStateOrNormal),
            yesNo(c::earnsCommission, &L::commission), text(c::operatorName, &L::operatorName),
            text(c::returnRemark, &L::returnRemark), text(c::orderId, &L::orderId), number(c::returnedQty, &L::returned),
            yesNo(c::stockTracked, &L::tracked), text(c::warehouse, &L::warehouse), text(c::saleDate, &L::saleDate)};
}
} // namespace

// The static is built on the first call only, and every later call returns the same table.
const rec::Table<ConsumptionLine>& openTable() {
    static const rec::Table<ConsumptionLine> t = [] {
        namespace c = tbl::xfb;
        using L = ConsumptionLine;
        // xfb adds three fields after the shared ones: spare, served, and the ID key last.
        std::vector<rec::Field<L>> f = sharedFields(c::unitPrice);
        f.push_back(rec::text(c::spare, &L::spare));
        f.push_back(rec::flag(c::served, &L::served));
        f.push_back(rec::key(c::id, &L::id));
        return rec::Table<L>(c::name, std::move(f));
    }();
    return t;
}

const rec::Table<SettledLine>& settledTable() {
    static const rec::Table<SettledLine> t = [] {
        namespace c = tbl::zdxx;
        // Each shared binding is wrapped with within so that it reads and writes
        // SettledLine::line, not a separate ConsumptionLine.
        std::vector<rec::Field<SettledLine>> f{rec::text(c::billNo, &SettledLine::billNo)};
        for (rec::Field<SettledLine>& g : rec::within(&SettledLine::line, sharedFields(c::salePrice))) f.push_back(std::move(g));
        // within wraps a list that holds only the key, so front() is that one wrapped field.
        f.push_back(rec::within(&SettledLine::line, {rec::key(c::id, &ConsumptionLine::id)}).front());
        return rec::Table<SettledLine>(c::name, std::move(f));
    }();
    return t;
}

ConsumptionLine fromRow(const Row& r) { return openTable().read(r); }

SettledLine settledFromRow(const Row& r) { return settledTable().read(r); }
// Reads the whole settled row, then keeps only the line; the bill number is dropped.
ConsumptionLine fromBillRow(const Row& r) { return settledTable().read(r).line; }

QStringList cells(const ConsumptionLine& l) {
    // The name goes through shownName, so gift and returned lines show their suffix here only, not
    // in the stored name.
    return {l.table, l.category, l.product, l.shownName(), l.price.toString(), l.cost.toStringTrim(),
            formatQuantity(l.quantity), ratioText(l.ratio), l.amount.toString(), l.discount.toString(),
            l.costAmount.toStringTrim(), l.gross.toStringTrim(), l.net.toStringTrim(), toText(l.state), yesNoText(l.commission),
            l.operatorName, l.returnRemark, l.orderId, formatQuantity(l.returned), yesNoText(l.tracked), l.warehouse, l.saleDate};
}

QList<ConsumptionLine> ofTable(Database& db, const QString& table) {
    QList<ConsumptionLine> out;
    // Ordering by ID returns the lines in the order they were entered.
    for (const Row r : db.query(QStringLiteral("SELECT * FROM xfb WHERE 餐台编号 = ? ORDER BY ID"), {table})) out << fromRow(r);
    return out;
}

QList<ConsumptionLine> ofBill(Database& db, const QString& billNo) {
    QList<ConsumptionLine> out;
    for (const Row r : db.query(QStringLiteral("SELECT * FROM zdxx WHERE 结账单号 = ? ORDER BY ID"), {billNo})) out << fromBillRow(r);
    return out;
}

std::optional<ConsumptionLine> find(Database& db, const QString& table, const QString& product, const QString& orderId) {
    const RowSet rs = db.query(QStringLiteral("SELECT * FROM xfb WHERE 餐台编号 = ? AND 商品编号 = ? AND 点菜ID = ?"),
                               {table, product, orderId});
    if (rs.isEmpty()) return std::nullopt;
    // Only the first matching row is taken, even if several lines share table, product and order
    // ID.
    return fromRow(rs.first());
}

void insert(Database& db, const ConsumptionLine& l) { openTable().insert(db, l); }

QString nextOrderId(Database& db, const QString& table) {
    // numericValue turns IDs that are not purely digits (or are longer than 18 digits) into NULL,
    // so MAX skips them. For IDs "1", "2", "x" it gives 2, and the result is "3".
    const QVariant max = db.scalar(QStringLiteral("SELECT MAX(") + db.numericValue(QStringLiteral("点菜ID")) +
                                   QStringLiteral(") FROM xfb WHERE 餐台编号 = ?"), {table});
    // MAX over no usable rows is NULL, which makes a table's first line "1".
    return QString::number(max.isNull() ? 1 : max.toLongLong() + 1);
}

LineSums sumOf(const QList<ConsumptionLine>& lines) {
    LineSums s;
    for (const ConsumptionLine& l : lines) {
        s.amount += l.amount;
        s.discount += l.discount;
    }
    return s;
}

Money refreshTableTotal(Database& db, const QString& table) {
    // The sum is taken from the stored amounts, not from lines held in memory, so call this after
    // the inserts or updates have run.
    const Money total = Money::fromDb(db.scalar(QStringLiteral("SELECT SUM(消费金额) FROM xfb WHERE 餐台编号 = ?"), {table}));
    db.exec(QStringLiteral("UPDATE ctb SET 消费金额 = ? WHERE 餐台编号 = ?"), {total.toDb(), table});
    return total;
}

QStringList consumptionHeaders() {
    namespace c = tbl::xfb;
    QStringList h;
    for (QStringView column : {c::tableNo, c::category, c::productNo, c::productName, c::unitPrice, c::costPrice, c::quantity,
                               c::discountRatio, c::amount, c::discountAmount, c::costAmount, c::grossProfit, c::netProfit,
                               c::lineState, c::earnsCommission, c::operatorName, c::returnRemark, c::orderId, c::returnedQty,
                               c::stockTracked})
        h << column.toString();
    // The 20 xfb column names plus these two blanks give 22 headers, one per cell. Warehouse and
    // sale date therefore appear under blank headers.
    return h << QString() << QString();
}

} // namespace lines
} // namespace kw
