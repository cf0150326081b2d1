#include "inventory/documents.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>
#include "data/database.h"
#include "data/limits.h"
#include "data/records.h"
#include "data/tables.h"

namespace kw {

const DocKindInfo& docKind(DocKind kind) {
    static const DocKindInfo kinds[] = {
        {DocKind::Purchase, QStringLiteral("CG"), QStringLiteral("cgjl"), QStringLiteral("cgxx"), QStringLiteral("采购单号"),
         QStringLiteral("采购日期"), QStringLiteral("采购数量"), QStringLiteral("应付金额"), QStringLiteral("实付金额"),
         QStringLiteral("采购备注"), QStringLiteral("采购"), QStringLiteral("商品采购"), QStringLiteral("商品采购管理"),
         QStringLiteral("采购单")},
        {DocKind::Return, QStringLiteral("TH"), QStringLiteral("thd"), QStringLiteral("thxx"), QStringLiteral("退货单号"),
         QStringLiteral("退货日期"), QStringLiteral("退货数量"), QStringLiteral("应退金额"), QStringLiteral("实退金额"),
         QStringLiteral("退货备注"), QStringLiteral("退货"), QStringLiteral("退货出库"), QStringLiteral("商品退货管理"),
         QStringLiteral("退货单")},
        {DocKind::Transfer, QStringLiteral("DB"), QStringLiteral("dbb"), QStringLiteral("dbxx"), QStringLiteral("调拨单号"),
         QStringLiteral("调拨日期"), QStringLiteral("调拨数量"), QStringLiteral("调拨金额"), {}, QStringLiteral("调拨备注"),
         QStringLiteral("调拨"), QStringLiteral("调拨添加"), QStringLiteral("调拨管理"), QStringLiteral("调拨单")},
        {DocKind::Issue, QStringLiteral("XH"), QStringLiteral("xhb"), QStringLiteral("xhck"), QStringLiteral("出库单号"),
         QStringLiteral("出库日期"), QStringLiteral("出库数量"), QStringLiteral("出库金额"), {}, QStringLiteral("出货备注"),
         QStringLiteral("出库"), QStringLiteral("出库添加"), QStringLiteral("消耗出库管理"), QStringLiteral("出库单")},
    };
    return kinds[static_cast<int>(kind)];
}

// The range holds only numbers of that date and of the right length, so the number index
// answers it on both engines and a stray hand-made number cannot stall the sequence.
QString nextDocumentNumber(Database& db, const QString& prefix, const QString& table, const QString& column, const QDate& date) {
    const QString stem = prefix + date.toString(QStringLiteral("yyyyMMdd"));
    const QString last = db.scalar(QStringLiteral("SELECT MAX(%2) FROM %1 WHERE %2 >= ? AND %2 <= ? AND LENGTH(%2) = ?").arg(table, column),
                                   {stem + QStringLiteral("0000"), stem + QStringLiteral("9999"), int(stem.size() + 4)}).toString();
    bool ok = false;
    const int sequence = last.size() == stem.size() + 4 ? last.right(4).toInt(&ok) : 0;
    return stem + QStringLiteral("%1").arg((ok ? sequence : 0) + 1, 4, 10, QLatin1Char('0'));
}

QString Documents::nextNumber(const QDate& date) const {
    const DocKindInfo& k = info();
    return nextDocumentNumber(m_db, k.prefix, k.headerTable, k.numberColumn, date);
}

namespace {

QString orStar(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("*") : s; }

// Column → value, in the table's column order.
using Cells = QList<std::pair<QStringView, QVariant>>;

int insert(Database& db, const QString& table, const Cells& cells, bool ignoreConflict = false) {
    QStringList columns, marks;
    QVariantList values;
    for (const auto& [column, value] : cells) {
        columns << column.toString();
        marks << QStringLiteral("?");
        values << value;
    }
    return db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                       .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                            ignoreConflict ? QStringLiteral(" ON CONFLICT DO NOTHING") : QString()),
                   values);
}

Cells headerCells(DocKind kind, const DocumentHeader& h, const QString& number, Money amount) {
    const QString date = h.date.toString(Qt::ISODate);
    switch (kind) {
    case DocKind::Purchase:
    case DocKind::Return: {
        const bool p = kind == DocKind::Purchase;
        return {{u"供货商编号", h.supplierNo}, {p ? u"采购单号" : u"退货单号", number}, {u"原始单号", orStar(h.originalNo)},
                {u"供货单位", h.supplier}, {p ? u"采购日期" : u"退货日期", date}, {p ? u"应付金额" : u"应退金额", amount.toDb()},
                {p ? u"实付金额" : u"实退金额", h.paid.toDb()}, {u"仓库名称", h.warehouse}, {u"经手员工", h.handledBy},
                {u"操作员", h.operatorName}, {p ? u"采购备注" : u"退货备注", orStar(h.remark)}, {u"员工编号", h.employeeNo}};
    }
    case DocKind::Transfer:
        return {{u"调拨单号", number}, {u"原始单号", orStar(h.originalNo)}, {u"调拨日期", date}, {u"调拨金额", amount.toDb()},
                {u"调出仓库", h.warehouse}, {u"调入仓库", h.toWarehouse}, {u"经手员工", h.handledBy}, {u"操作员", h.operatorName},
                {u"调拨备注", orStar(h.remark)}};
    case DocKind::Issue:
        return {{u"出库单号", number}, {u"原始单号", orStar(h.originalNo)}, {u"出库日期", date}, {u"出库金额", amount.toDb()},
                {u"仓库名称", h.warehouse}, {u"经手员工", h.handledBy}, {u"操作员", h.operatorName}, {u"出货备注", orStar(h.remark)}};
    }
    return {};
}

// A line row: the number, the line's eight cells, then the header values each kind copies.
Cells lineCells(DocKind kind, const DocumentHeader& h, const QString& number, const DocumentLine& l) {
    const DocKindInfo& k = docKind(kind);
    const QString date = h.date.toString(Qt::ISODate);
    Cells c{{k.numberColumn, number}, {u"商品类型", l.productType}, {u"商品编号", l.productNo},
            {u"商品名称", l.productName}, {u"商品简拼", l.shortCode}, {u"商品单位", l.unit}, {u"商品单价", l.unitPrice.toDb()},
            {k.quantityColumn, l.quantity}, {u"合计金额", l.amount().toDb()}};
    switch (kind) {
    case DocKind::Purchase:
    case DocKind::Return:
        c << Cells{{k.dateColumn, date}, {u"仓库名称", h.warehouse},
                   {u"经手员工", h.handledBy}, {u"操作员", h.operatorName}, {u"供货单位", h.supplier}};
        break;
    case DocKind::Transfer:
        c << Cells{{u"调出仓库", h.warehouse}, {u"调入仓库", h.toWarehouse}, {u"调拨日期", date}, {u"经手员工", h.handledBy},
                   {u"操作员", h.operatorName}};
        break;
    case DocKind::Issue:
        c << Cells{{u"仓库名称", h.warehouse}, {u"出库日期", date}, {u"经手员工", h.handledBy}, {u"操作员", h.operatorName}};
        break;
    }
    return c;
}

// The kcb row moves by the line; takeStockRows made every row a document moves beforehand.
void moveProductStock(Database& db, const DocumentLine& l, double q, Money a) {
    db.exec(QStringLiteral("UPDATE kcb SET 库存数量 = 库存数量 + ?, 库存金额 = 库存金额 + ? WHERE 商品编号 = ?"), {q, a.toDb(), l.productNo});
}

// The same for a warehouse row; setPrice is written with the move.
void moveWarehouseStock(Database& db, const DocumentLine& l, double q, const QString& warehouse, const Money* setPrice) {
    if (setPrice)
        db.exec(QStringLiteral("UPDATE kcbxx SET 库存数量 = 库存数量 + ?, 商品单价 = ? WHERE 商品编号 = ? AND 仓库名称 = ?"),
                {q, setPrice->toDb(), l.productNo, warehouse});
    else
        db.exec(QStringLiteral("UPDATE kcbxx SET 库存数量 = 库存数量 + ? WHERE 商品编号 = ? AND 仓库名称 = ?"), {q, l.productNo, warehouse});
}

// Quantities are compared in ten-thousandths, as they are entered: a stock of
// 0.3 + 0.3 − 0.6 is empty, not 5.6e-17 to divide a value by.
int signOf(double quantity) {
    const qint64 raw = Money::fromDouble(quantity).raw();
    return (raw > 0) - (raw < 0);
}

// A kcb row's cost once its quantity and value moved. Computed here, not in SQL, so the two
// engines round alike (half to even; a double ROUND breaks ties differently on each).
struct Cost { Money price, value; };

// value ÷ quantity to the nearest ten-thousandth, halves to even as Money rounds; in long
// double, so a quotient that is a true half stays one. The quantity is never zero here.
Money averageOf(Money value, double quantity) {
    const long double r = std::nearbyint((long double)value.raw() / quantity);
    if (!(r >= -0x1p63L && r < 0x1p63L)) throw DbError(QStringLiteral("金额超出范围"));
    return Money::fromRaw(qint64(r));
}

// After a save: at or below zero the line's price is the cost and the value follows it;
// otherwise value ÷ quantity. A value below zero over a positive quantity would make a
// negative cost: the line's price is taken as at zero.
Cost costAfterSave(double quantity, Money value, Money linePrice) {
    if (signOf(quantity) <= 0 || value < Money()) return {linePrice, linePrice.times(quantity)};
    return {averageOf(value, quantity), value};
}

// After a document was taken back: an empty stock is worth nothing and the line's price is
// the cost; value and quantity of one sign average, negative ones too; of opposite signs the
// division would give a negative cost, so the previous price stays and the value follows it.
Cost costAfterReversal(double quantity, Money value, Money previous, Money linePrice) {
    const int q = signOf(quantity);
    if (q == 0) return {linePrice, Money()};
    if ((q > 0 && value < Money()) || (q < 0 && value > Money())) return {previous, previous.times(quantity)};
    return {averageOf(value, quantity), value};
}

// The product's kcb row is read and written back by the transaction that has just moved it:
// its own update holds the row (PostgreSQL's row lock, SQLite's single writer) until the
// commit, so no other move can come in between.
template <typename Rule>
Money averageProduct(Database& db, const QString& product, Rule rule) {
    const RowSet r = db.query(QStringLiteral("SELECT 商品单价, 库存数量, 库存金额 FROM kcb WHERE 商品编号 = ?"), {product});
    if (r.isEmpty()) return {};   // takeStockRows made it; nothing to average otherwise
    namespace k = tbl::kcb;
    const Cost c = rule(r.first().number(k::stockQty), Money::fromDb(r.first().value(k::stockValue)), Money::fromDb(r.first().value(k::unitPrice)));
    db.exec(QStringLiteral("UPDATE kcb SET 商品单价 = ?, 库存金额 = ? WHERE 商品编号 = ?"), {c.price.toDb(), c.value.toDb(), product});
    return c.price;
}

// Gives the cost the product now has.
Money averageAfterSave(Database& db, const QString& product, Money p) {
    return averageProduct(db, product, [&](double q, Money value, Money) { return costAfterSave(q, value, p); });
}

void averageAfterReversal(Database& db, const QString& product, Money p) {
    averageProduct(db, product, [&](double q, Money value, Money previous) { return costAfterReversal(q, value, previous, p); });
}

// Every warehouse row of the product takes the product's price.
void syncPrices(Database& db, const QStringList& products) {
    for (const QString& p : products)
        db.exec(QStringLiteral("UPDATE kcbxx SET 商品单价 = (SELECT 商品单价 FROM kcb WHERE kcb.商品编号 = kcbxx.商品编号) "
                               "WHERE 商品编号 = ? AND EXISTS (SELECT 1 FROM kcb WHERE kcb.商品编号 = kcbxx.商品编号)"), {p});
}

// One line's stock effect. forward: the document is being saved; otherwise it is taken back.
// from/to: the warehouses of a transfer; `from` is the warehouse of the other kinds. Gives
// whether the product's warehouse prices must be synchronised once all lines moved.
bool moveLine(Database& db, DocKind kind, bool forward, const DocumentLine& l, Money a, const QString& from, const QString& to) {
    const double q = l.quantity;
    if (kind == DocKind::Transfer) {
        // kcb stays as it is.
        const double out = forward ? -q : q;
        moveWarehouseStock(db, l, out, from, nullptr);
        moveWarehouseStock(db, l, -out, to, nullptr);
        return false;
    }
    const bool stockIn = (kind == DocKind::Purchase) == forward;
    const double sq = stockIn ? q : -q;
    moveProductStock(db, l, sq, stockIn ? a : -a);
    if (!forward) {
        averageAfterReversal(db, l.productNo, l.unitPrice);
        moveWarehouseStock(db, l, sq, from, nullptr);
        return true;
    }
    const Money cost = averageAfterSave(db, l.productNo, l.unitPrice);
    if (kind == DocKind::Issue) {
        moveWarehouseStock(db, l, sq, from, nullptr);
        return true;
    }
    // Purchases and returns: the warehouse and the product's cost take the new average.
    moveWarehouseStock(db, l, sq, from, &cost);
    db.exec(QStringLiteral("UPDATE spb SET 成本单价 = ? WHERE 商品编号 = ?"), {cost.toDb(), l.productNo});
    return false;
}

// A document whose products are all different moves them set-wise, a few statements for the
// whole document whatever its length (a round trip each on a server): the rows a line needs
// are made first with nothing in them, then every row moves by its line at once. The result
// is the line-by-line one, as each row is touched by one line only.
class SetMove {
public:
    SetMove(Database& db, const QList<DocumentLine>& lines, bool stockIn) : m_db(db) {
        const QString row = QStringLiteral("(CAST(? AS TEXT), CAST(? AS DOUBLE PRECISION), CAST(? AS BIGINT), CAST(? AS BIGINT), "
                                           "CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS TEXT))");
        QStringList rows;
        for (const DocumentLine& l : lines) {
            rows << row;
            const Money a = l.amount();
            m_params << l.productNo << (stockIn ? l.quantity : -l.quantity) << (stockIn ? a : -a).toDb() << l.unitPrice.toDb()
                     << l.productType << l.productName << l.shortCode << l.unit;
        }
        m_with = QStringLiteral("WITH v(no, q, a, p, t, n, sp, u) AS (VALUES %1) ").arg(rows.join(QStringLiteral(", ")));
    }
    void run(const QString& sql, const QVariantList& more = {}) { m_db.exec(m_with + sql, m_params + more); }

    // kcb: missing rows from the lines, then quantity and value, then the average (≤ 0) of
    // each row as this transaction left it, all rows written back in one statement.
    void product() {
        run(QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) "
                           "SELECT t, no, n, sp, u, p, 0, 0 FROM v WHERE NOT EXISTS (SELECT 1 FROM kcb WHERE kcb.商品编号 = v.no) "
                           "ON CONFLICT DO NOTHING"));
        run(QStringLiteral("UPDATE kcb SET 库存数量 = kcb.库存数量 + v.q, 库存金额 = kcb.库存金额 + v.a FROM v WHERE kcb.商品编号 = v.no"));
        const RowSet rows = m_db.query(m_with + QStringLiteral("SELECT kcb.商品编号, kcb.库存数量, kcb.库存金额, v.p FROM kcb, v "
                                                               "WHERE kcb.商品编号 = v.no ORDER BY kcb.商品编号"), m_params);
        if (rows.isEmpty()) return;
        QStringList costs;
        QVariantList params;
        for (const Row r : rows) {
            const Cost c = costAfterSave(r.number(tbl::kcb::stockQty), Money::fromDb(r.value(tbl::kcb::stockValue)), Money::fromDb(r.value(u"p")));
            costs << QStringLiteral("(CAST(? AS TEXT), CAST(? AS BIGINT), CAST(? AS BIGINT))");
            params << r.text(tbl::kcb::productNo) << c.price.toDb() << c.value.toDb();
        }
        m_db.exec(QStringLiteral("WITH c(no, p, a) AS (VALUES %1) UPDATE kcb SET 商品单价 = c.p, 库存金额 = c.a FROM c "
                                 "WHERE kcb.商品编号 = c.no").arg(costs.join(QStringLiteral(", "))), params);
    }
    // A warehouse's rows: missing ones start empty at the line's price (or the product's,
    // which the move then writes anyway), then the quantity moves by sign × the line's.
    void warehouse(const QString& name, int sign, bool takeProductPrice) {
        run(QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) "
                           "SELECT t, no, n, sp, u, p, 0, ? FROM v WHERE NOT EXISTS "
                           "(SELECT 1 FROM kcbxx WHERE kcbxx.商品编号 = v.no AND kcbxx.仓库名称 = ?) ON CONFLICT DO NOTHING"),
            {name, name});
        if (takeProductPrice)
            run(QStringLiteral("UPDATE kcbxx SET 库存数量 = kcbxx.库存数量 + ? * v.q, 商品单价 = kcb.商品单价 FROM v, kcb "
                               "WHERE kcbxx.商品编号 = v.no AND kcbxx.仓库名称 = ? AND kcb.商品编号 = v.no"),
                {sign, name});
        else
            run(QStringLiteral("UPDATE kcbxx SET 库存数量 = kcbxx.库存数量 + ? * v.q FROM v WHERE kcbxx.商品编号 = v.no AND kcbxx.仓库名称 = ?"),
                {sign, name});
    }
    // Missing rows of the products (kcb when `product`) and of theirs in the warehouses,
    // empty at the line's price, made in lock order: the unique indexes make a station wait
    // for another's new row as for a locked one.
    void makeRows(bool product, const QStringList& warehouses) {
        if (product)
            run(QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) "
                               "SELECT t, no, n, sp, u, p, 0, 0 FROM v WHERE NOT EXISTS (SELECT 1 FROM kcb WHERE kcb.商品编号 = v.no) "
                               "ORDER BY no ON CONFLICT DO NOTHING"));
        run(QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) "
                           "SELECT t, no, n, sp, u, p, 0, w.name FROM v CROSS JOIN (%1) w WHERE NOT EXISTS "
                           "(SELECT 1 FROM kcbxx WHERE kcbxx.商品编号 = v.no AND kcbxx.仓库名称 = w.name) "
                           "ORDER BY no, w.name ON CONFLICT DO NOTHING").arg(namesTable(warehouses.size())),
            QVariantList(warehouses.begin(), warehouses.end()));
    }
    // Locks every row the moves will write, table by table in key order (PostgreSQL locks the
    // rows of a sorted FOR UPDATE in that order; a set-wise UPDATE would lock them in whatever
    // order its plan reads them).
    void lockRows(bool product, const QStringList& warehouses, bool cost) {
        auto lock = [&](const QString& sql, const QVariantList& more = {}) { m_db.query(m_with + sql, m_params + more); };
        if (product) lock(QStringLiteral("SELECT ID FROM kcb WHERE 商品编号 IN (SELECT no FROM v) ORDER BY 商品编号 FOR UPDATE"));
        lock(QStringLiteral("SELECT ID FROM kcbxx WHERE 商品编号 IN (SELECT no FROM v) AND 仓库名称 IN (SELECT name FROM (%1) w) "
                            "ORDER BY 商品编号, 仓库名称 FOR UPDATE").arg(namesTable(warehouses.size())),
             QVariantList(warehouses.begin(), warehouses.end()));
        if (cost) lock(QStringLiteral("SELECT ID FROM spb WHERE 商品编号 IN (SELECT no FROM v) ORDER BY 商品编号 FOR UPDATE"));
    }
    void productCost() {
        run(QStringLiteral("UPDATE spb SET 成本单价 = kcb.商品单价 FROM v, kcb WHERE spb.商品编号 = v.no AND kcb.商品编号 = v.no"));
    }
    void syncPrices() {
        run(QStringLiteral("UPDATE kcbxx SET 商品单价 = kcb.商品单价 FROM v, kcb WHERE kcbxx.商品编号 = v.no AND kcb.商品编号 = v.no"));
    }

private:
    // A one-column table `name` of n bound texts.
    static QString namesTable(qsizetype n) {
        return QStringList(n, QStringLiteral("SELECT CAST(? AS TEXT) AS name")).join(QStringLiteral(" UNION ALL "));
    }
    Database& m_db;
    QString m_with;
    QVariantList m_params;
};

bool productsDiffer(const QList<DocumentLine>& lines) {
    QSet<QString> seen;
    for (const DocumentLine& l : lines) {
        if (seen.contains(l.productNo)) return false;
        seen.insert(l.productNo);
    }
    return true;
}

// The lines in the order every save and delete moves stock — by product number, a product's
// own lines keeping their order, as each averages on the one before — so two stations moving
// the same products wait for each other instead of each holding what the other needs next.
template <typename T, typename Key>
QList<T> inStockOrder(QList<T> items, Key productNo) {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return productNo(a) < productNo(b); });
    return items;
}
QList<DocumentLine> inStockOrder(const QList<DocumentLine>& lines) {
    return inStockOrder(lines, [](const DocumentLine& l) { return l.productNo; });
}

// Before any stock moves: every row the document's lines move exists and, on PostgreSQL, is
// locked, kcb by product, then kcbxx by product and warehouse, then spb (the cost) — the same
// order for every document, whatever its lines' order. SQLite has one writer at a time.
void takeStockRows(Database& db, DocKind kind, const QList<DocumentLine>& lines, const QString& from, const QString& to) {
    QList<DocumentLine> products;   // each product's first line, whose price a new row starts at
    QSet<QString> seen;
    for (const DocumentLine& l : lines)
        if (!seen.contains(l.productNo)) {
            seen.insert(l.productNo);
            products << l;
        }
    if (products.isEmpty()) return;
    const bool transfer = kind == DocKind::Transfer;
    const QStringList warehouses = transfer ? QStringList{from, to} : QStringList{from};
    SetMove rows(db, products, true);
    rows.makeRows(!transfer, warehouses);
    if (db.isPostgres()) rows.lockRows(!transfer, warehouses, kind == DocKind::Purchase || kind == DocKind::Return);
}

// The line rows, many to a statement.
void insertLines(Database& db, DocKind kind, const DocumentHeader& h, const QString& number, const QList<DocumentLine>& lines) {
    constexpr int kPerStatement = 100;
    for (qsizetype start = 0; start < lines.size(); start += kPerStatement) {
        QStringList columns, rows;
        QVariantList values;
        for (qsizetype i = start; i < std::min(lines.size(), start + kPerStatement); ++i) {
            QStringList marks;
            for (const auto& [column, value] : lineCells(kind, h, number, lines.at(i))) {
                if (i == start) columns << column.toString();
                marks << QStringLiteral("?");
                values << value;
            }
            rows << QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                    .arg(docKind(kind).lineTable, columns.join(QStringLiteral(", ")), rows.join(QStringLiteral(", "))),
                values);
    }
}

Refusal because(const QString& message) { return Refusal::because(message); }

// A line whose product is not in the product list (deleted meanwhile, or never there) would
// make stock rows for nothing: the first such line, in document order, refuses the document.
Refusal unknownProduct(Database& db, const QList<DocumentLine>& lines) {
    QSet<QString> distinct;
    for (const DocumentLine& l : lines) distinct.insert(l.productNo);
    const QStringList numbers(distinct.begin(), distinct.end());
    QSet<QString> known;
    constexpr int kPerStatement = 500;
    for (qsizetype start = 0; start < numbers.size(); start += kPerStatement) {
        const QStringList part = numbers.mid(start, kPerStatement);
        const RowSet rows = db.query(QStringLiteral("SELECT 商品编号 FROM spb WHERE 商品编号 IN (%1)")
                                         .arg(QStringList(part.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                                     QVariantList(part.begin(), part.end()));
        for (const Row r : rows) known.insert(r.text(tbl::spb::productNo));
    }
    for (const DocumentLine& l : lines)
        if (!known.contains(l.productNo))
            return because(QStringLiteral("商品表中不存在此商品：") + (l.productName.isEmpty() ? l.productNo : l.productName));
    return {};
}

} // namespace

Refusal Documents::check(DocKind kind, const DocumentHeader& h, const QList<DocumentLine>& lines) {
    const DocKindInfo& k = docKind(kind);
    if (k.hasSupplier()) {
        if (h.supplier.trimmed().isEmpty()) return because(QStringLiteral("供货单位不能为空！"));
        if (h.handledBy.trimmed().isEmpty()) return because(QStringLiteral("经手员工不能为空！"));
    } else if (h.handledBy.trimmed().isEmpty()) {
        return because(QStringLiteral("请选择经手员工！"));
    }
    // Transfers and issues both ask for "出库的商品".
    const QString noLines = k.hasSupplier() ? QStringLiteral("请添加%1的商品！").arg(k.noun) : QStringLiteral("请添加出库的商品！");
    if (lines.isEmpty()) return because(noLines);
    if (kind == DocKind::Transfer) {
        if (h.toWarehouse.trimmed().isEmpty()) return because(QStringLiteral("调入仓库不能为空！"));
        if (h.toWarehouse == h.warehouse) return because(QStringLiteral("调入仓库不能与调出仓库相同！"));
    }
    for (const DocumentLine& l : lines) {
        if (l.productNo.isEmpty()) return because(noLines);
        // Nothing or a negative quantity would move stock the wrong way.
        if (!(l.quantity > 0)) return because(QStringLiteral("%1数量必须大于零！").arg(k.noun));
        if (const Refusal q = quantityRefusal(l.quantity); q.refused()) return q;
        if (const Refusal a = amountRefusal(l.unitPrice); a.refused()) return a;
        // Each line below the limit keeps the document's sum far from overflowing.
        if (const Refusal a = amountRefusal(l.amount()); a.refused()) return a;
    }
    if (k.hasSupplier())
        if (const Refusal a = amountRefusal(h.paid); a.refused()) return a;
    return {};
}

Result<QString> Documents::save(const DocumentHeader& h, const QList<DocumentLine>& lines) {
    if (const Refusal r = check(m_kind, h, lines); r.refused()) return r;
    const DocKindInfo& k = info();
    Money total;
    for (const DocumentLine& l : lines) total += l.amount();

    Transaction tx(m_db);
    if (const Refusal r = unknownProduct(m_db, lines); r.refused()) return r;
    // The header goes first: the unique number index turns a number another station took
    // meanwhile into "nothing inserted", and the next number is tried.
    QString number;
    for (int attempt = 0;; ++attempt) {
        number = nextNumber(h.date);
        if (number.size() != k.prefix.size() + 12) return because(QStringLiteral("本日%1单据已满！").arg(k.noun));
        if (insert(m_db, k.headerTable, headerCells(m_kind, h, number, total), true) > 0) break;
        if (attempt >= 20) throw DbError(QStringLiteral("无法分配%1单号，请重试。").arg(k.noun));
    }
    insertLines(m_db, m_kind, h, number, lines);
    const QList<DocumentLine> moves = inStockOrder(lines);
    takeStockRows(m_db, m_kind, moves, h.warehouse, h.toWarehouse);
    if (productsDiffer(moves)) {
        SetMove move(m_db, moves, m_kind == DocKind::Purchase || m_kind == DocKind::Transfer);
        switch (m_kind) {
        case DocKind::Purchase:
        case DocKind::Return:
            move.product();
            move.warehouse(h.warehouse, 1, true);
            move.productCost();
            break;
        case DocKind::Issue:
            move.product();
            move.warehouse(h.warehouse, 1, false);
            move.syncPrices();
            break;
        case DocKind::Transfer:
            move.warehouse(h.warehouse, -1, false);
            move.warehouse(h.toWarehouse, 1, false);
            break;
        }
    } else {
        // A product on several lines: each line averages in turn, in the order of its lines.
        QStringList sync;
        for (const DocumentLine& l : moves)
            if (moveLine(m_db, m_kind, true, l, l.amount(), h.warehouse, h.toWarehouse) && !sync.contains(l.productNo)) sync << l.productNo;
        syncPrices(m_db, sync);
    }
    tx.commit();
    return number;
}

namespace {

// A document as stored: the warehouses it moved stock from and to (to: transfers only), and its
// lines with the amount each moved.
struct StoredDocument {
    QString from, to;
    QList<std::pair<DocumentLine, Money>> lines;
};

// The warehouses of a header and the quantity of a line, by kind; the rest is common.
QString fromWarehouse(const rec::Transfer& h) { return h.fromWarehouse; }
template <class H> QString fromWarehouse(const H& h) { return h.warehouse; }
QString toWarehouse(const rec::Transfer& h) { return h.toWarehouse; }
template <class H> QString toWarehouse(const H&) { return {}; }
double quantityOf(const rec::PurchaseLine& l) { return l.purchaseQty; }
double quantityOf(const rec::GoodsReturnLine& l) { return l.goodsReturnQty; }
double quantityOf(const rec::TransferLine& l) { return l.transferQty; }
double quantityOf(const rec::IssueLine& l) { return l.issueQty; }

template <class Header, class Line>
std::optional<StoredDocument> storedDocument(Database& db, const DocKindInfo& k, const QString& number) {
    const RowSet header = db.query(QStringLiteral("SELECT %3 FROM %1 WHERE %2 = ?").arg(k.headerTable, k.numberColumn, Header::selectColumns()),
                                   {number});
    if (header.isEmpty()) return std::nullopt;
    const Header h = Header::fromRow(header.first());
    StoredDocument d{fromWarehouse(h), toWarehouse(h), {}};
    for (const Row r : db.query(QStringLiteral("SELECT %3 FROM %1 WHERE %2 = ? ORDER BY ID").arg(k.lineTable, k.numberColumn, Line::selectColumns()),
                                {number})) {
        const Line l = Line::fromRow(r);
        d.lines.append({{l.productType, l.productNo, l.productName, l.shortCode, l.unit, l.unitPrice, quantityOf(l)}, l.total});
    }
    return d;
}

} // namespace

Refusal Documents::remove(const QString& number) {
    const DocKindInfo& k = info();
    if (number.isEmpty()) return because(QStringLiteral("请选择要删除的%1单据！").arg(k.noun));
    Transaction tx(m_db);
    std::optional<StoredDocument> doc;
    switch (m_kind) {
    case DocKind::Purchase: doc = storedDocument<rec::Purchase, rec::PurchaseLine>(m_db, k, number); break;
    case DocKind::Return: doc = storedDocument<rec::GoodsReturn, rec::GoodsReturnLine>(m_db, k, number); break;
    case DocKind::Transfer: doc = storedDocument<rec::Transfer, rec::TransferLine>(m_db, k, number); break;
    case DocKind::Issue: doc = storedDocument<rec::Issue, rec::IssueLine>(m_db, k, number); break;
    }
    // Only the transaction whose delete removed the header reverses the stock: a second
    // station deleting the same document finds nothing to delete.
    if (!doc || m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(k.headerTable, k.numberColumn), {number}) == 0)
        return because(QStringLiteral("此单据已经删除！"));
    const QString from = doc->from, to = doc->to;
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(k.lineTable, k.numberColumn), {number});
    // The stored amount is what the save moved, whatever the rounding of price × quantity.
    QList<std::pair<DocumentLine, Money>> stored = doc->lines;
    stored = inStockOrder(stored, [](const std::pair<DocumentLine, Money>& s) { return s.first.productNo; });
    QList<DocumentLine> moves;
    for (const auto& [l, amount] : stored) moves << l;
    takeStockRows(m_db, m_kind, moves, from, to);
    QStringList sync;
    for (const auto& [l, amount] : stored)
        if (moveLine(m_db, m_kind, false, l, amount, from, to) && !sync.contains(l.productNo)) sync << l.productNo;
    syncPrices(m_db, sync);
    tx.commit();
    return {};
}

} // namespace kw
