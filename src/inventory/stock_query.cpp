#include "inventory/stock_query.h"

#include "data/database.h"
#include "data/short_codes.h"
#include "inventory/warehouses.h"
#include "data/tables.h"

namespace kw {

QStringList StockQuery::warehouseChoices() {
    return QStringList{QString::fromUtf16(kAllWarehouses)} + Warehouses(m_db).choices();
}

QStringList StockQuery::categoryChoices() {
    QStringList out{QString::fromUtf16(kAnyCategory), QStringLiteral("套餐"), QStringLiteral("消耗品")};
    for (const Row r : m_db.query(QStringLiteral("SELECT 商品类别 FROM splb ORDER BY ID"))) out << r.text(tbl::splb::category);
    return out;
}

// The filter as a table and a condition on its rows k (and their product p, for the alarm).
struct StockQuery::Selection {
    bool all = true;          // kcb, else one warehouse's kcbxx rows
    bool none = false;        // the text matches no column
    QString table, where;
    QVariantList args;
};

namespace {
const QString kAlarm = QStringLiteral("p.是否计算 = '是' AND k.库存数量 < p.报警库存");
}

StockQuery::Selection StockQuery::select(const StockFilter& f) {
    Selection s;
    s.all = f.warehouse == QString::fromUtf16(kAllWarehouses);
    s.table = s.all ? QStringLiteral("kcb") : QStringLiteral("kcbxx");
    if (!s.all) { s.where += QStringLiteral(" AND k.仓库名称 = ?"); s.args << f.warehouse; }
    if (f.category != QString::fromUtf16(kAnyCategory)) { s.where += QStringLiteral(" AND k.商品类型 = ?"); s.args << f.category; }
    if (!f.text.isEmpty()) {
        s.none = true;
        // The short code, or another reading of the product's name.
        const short_codes::Term other = short_codes::OfProduct(short_codes::How::Equals, f.text, QStringLiteral("k.商品编号"));
        const std::pair<QString, QVariantList> matches[] = {
            {QStringLiteral(" AND k.商品编号 = ?"), {f.text}},
            {QStringLiteral(" AND k.商品名称 = ?"), {f.text}},
            {QStringLiteral(" AND (k.商品简拼 = ? OR %1)").arg(other.where), QVariantList{f.text} + other.params},
        };
        for (const auto& [match, args] : matches) {
            if (m_db.query(QStringLiteral("SELECT 1 FROM %1 k WHERE 1 = 1%2%3 LIMIT 1").arg(s.table, match, s.where),
                           args + s.args).isEmpty())
                continue;
            s.none = false;
            s.where = match + s.where;
            s.args = args + s.args;
            break;
        }
    }
    if (f.alarmOnly) s.where += QStringLiteral(" AND ") + kAlarm;
    return s;
}

StockPage StockQuery::page(const StockFilter& f, qint64 afterId, int limit) {
    const Selection s = select(f);
    StockPage out;
    if (s.none) return out;
    // The alarm needs the product's own settings; a product deleted since has none.
    const QString sql = QStringLiteral(
        "SELECT k.ID, k.商品类型, k.商品编号, k.商品名称, k.商品简拼, k.商品单位, k.商品单价, k.库存数量, %1 AS 库存金额, "
        "CASE WHEN %2 THEN 1 ELSE 0 END AS 报警 "
        "FROM %3 k LEFT JOIN spb p ON p.商品编号 = k.商品编号 WHERE k.ID > ?%4 ORDER BY k.ID%5")
        .arg(s.all ? QStringLiteral("k.库存金额") : QStringLiteral("0"), kAlarm, s.table, s.where,
             limit < 0 ? QString() : QStringLiteral(" LIMIT %1").arg(limit + 1));
    const RowSet rows = m_db.query(sql, QVariantList{afterId} + s.args);
    out.lines.reserve(rows.size());
    for (const Row r : rows) {
        if (limit >= 0 && out.lines.size() == limit) {
            out.more = true;
            break;
        }
        namespace c = tbl::kcb;   // kcbxx names its columns alike
        StockLine l{r.integer(c::id), r.text(c::productType), r.text(c::productNo), r.text(c::productName), r.text(c::shortCode),
                    r.text(c::unit), Money::fromDb(r.value(c::unitPrice)), r.number(c::stockQty), {}, r.integer(u"报警") != 0};
        l.stockValue = s.all ? Money::fromDb(r.value(c::stockValue)) : l.unitPrice.times(l.stockQty);
        out.lines << l;
    }
    return out;
}

int StockQuery::count(const StockFilter& f) {
    const Selection s = select(f);
    if (s.none) return 0;
    // Only the alarm needs the products.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 k%2 WHERE 1 = 1%3")
                            .arg(s.table, f.alarmOnly ? QStringLiteral(" LEFT JOIN spb p ON p.商品编号 = k.商品编号") : QString(), s.where);
    if (!f.alarmOnly || !m_db.isPostgres() || m_db.inTransaction()) return m_db.scalar(sql, s.args).toInt();
    // PostgreSQL costs a (parallel) hash join of all the warehouse's rows with all products
    // below merging the two indexes that already hold both in product-number order, which ran
    // 3-4 times faster on 100,000 products: this count is told so, for its own transaction.
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("SET LOCAL enable_hashjoin TO off"));
    m_db.exec(QStringLiteral("SET LOCAL max_parallel_workers_per_gather TO 0"));
    const int n = m_db.scalar(sql, s.args).toInt();
    tx.commit();
    return n;
}

ProductMovements StockQuery::movements(const QString& name) {
    ProductMovements m;
    auto sum = [&](const QString& table, const QString& qty, const QString& amount, double& q, Money& a) {
        const Row r = m_db.query(QStringLiteral("SELECT COALESCE(SUM(%2), 0) AS q, COALESCE(SUM(%3), 0) AS a FROM %1 WHERE 商品名称 = ?")
                                     .arg(table, qty, amount), {name}).first();
        q += r.number(u"q");
        a += Money::fromDb(r.value(u"a"));
    };
    sum(QStringLiteral("cgxx"), QStringLiteral("采购数量"), QStringLiteral("合计金额"), m.purchased, m.purchasedAmount);
    sum(QStringLiteral("thxx"), QStringLiteral("退货数量"), QStringLiteral("合计金额"), m.returned, m.returnedAmount);
    sum(QStringLiteral("dbxx"), QStringLiteral("调拨数量"), QStringLiteral("合计金额"), m.transferred, m.transferredAmount);
    sum(QStringLiteral("xhck"), QStringLiteral("出库数量"), QStringLiteral("合计金额"), m.issued, m.issuedAmount);
    // Settled bills and the lines of tables still open.
    sum(QStringLiteral("zdxx"), QStringLiteral("消费数量"), QStringLiteral("消费金额"), m.sold, m.soldAmount);
    sum(QStringLiteral("xfb"), QStringLiteral("消费数量"), QStringLiteral("消费金额"), m.sold, m.soldAmount);
    return m;
}

} // namespace kw
