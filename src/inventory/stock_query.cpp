#include "inventory/stock_query.h"

#include "data/database.h"
#include "inventory/warehouses.h"

namespace kw {

QStringList StockQuery::warehouseChoices() {
    return QStringList{QString::fromUtf16(kAllWarehouses)} + Warehouses(m_db).choices();
}

QStringList StockQuery::categoryChoices() {
    QStringList out{QString::fromUtf16(kAnyCategory), QStringLiteral("套餐"), QStringLiteral("消耗品")};
    for (const Row r : m_db.query(QStringLiteral("SELECT 商品类别 FROM splb ORDER BY ID"))) out << r.text(u"商品类别");
    return out;
}

QList<StockLine> StockQuery::lines(const StockFilter& f) {
    const bool all = f.warehouse == QString::fromUtf16(kAllWarehouses);
    const QString table = all ? QStringLiteral("kcb") : QStringLiteral("kcbxx");
    // The alarm needs the product's own settings; a product deleted since has none.
    const QString base = QStringLiteral(
        "SELECT k.商品类型, k.商品编号, k.商品名称, k.商品简拼, k.商品单位, k.商品单价, k.库存数量, %1 AS 库存金额, "
        "CASE WHEN p.是否计算 = '是' AND k.库存数量 < p.报警库存 THEN 1 ELSE 0 END AS 报警 "
        "FROM %2 k LEFT JOIN spb p ON p.商品编号 = k.商品编号 WHERE 1 = 1")
        .arg(all ? QStringLiteral("k.库存金额") : QStringLiteral("0"), table);
    QString where;
    QVariantList params;
    if (!all) { where += QStringLiteral(" AND k.仓库名称 = ?"); params << f.warehouse; }
    if (f.category != QString::fromUtf16(kAnyCategory)) { where += QStringLiteral(" AND k.商品类型 = ?"); params << f.category; }

    RowSet rows;
    const QString text = f.text;
    if (text.isEmpty()) {
        rows = m_db.query(base + where + QStringLiteral(" ORDER BY k.ID"), params);
    } else {
        for (const char16_t* column : {u"商品编号", u"商品名称", u"商品简拼"}) {
            rows = m_db.query(base + QStringLiteral(" AND k.%1 = ?").arg(QString::fromUtf16(column)) + where + QStringLiteral(" ORDER BY k.ID"),
                              QVariantList{text} + params);
            if (!rows.isEmpty()) break;
        }
    }
    QList<StockLine> out;
    out.reserve(rows.size());
    for (const Row r : rows) {
        StockLine l{r.text(u"商品类型"), r.text(u"商品编号"), r.text(u"商品名称"), r.text(u"商品简拼"), r.text(u"商品单位"),
                    Money::fromDb(r.value(u"商品单价")), r.number(u"库存数量"), {}, r.integer(u"报警") != 0};
        l.stockValue = all ? Money::fromDb(r.value(u"库存金额")) : l.unitPrice.times(l.stockQty);
        out << l;
    }
    return out;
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
