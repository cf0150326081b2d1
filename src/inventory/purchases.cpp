#include "inventory/purchases.h"

#include "data/database.h"
#include "data/limits.h"

namespace kw {

namespace {
QString orStar(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("*") : s; }

// The kcb row moves by the line, inserted from the line when the product has none yet. The
// unique index on the product number settles two stations creating the first row together.
void moveProductStock(Database& db, const DocumentLine& l, double q, Money a) {
    const QVariantList move{q, a.toDb(), l.productNo};
    const QString update = QStringLiteral("UPDATE kcb SET 库存数量 = 库存数量 + ?, 库存金额 = 库存金额 + ? WHERE 商品编号 = ?");
    if (db.exec(update, move) > 0) return;
    if (db.exec(QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                {l.productType, l.productNo, l.productName, l.shortCode, l.unit, l.unitPrice.toDb(), q, a.toDb()}) > 0)
        return;
    db.exec(update, move);
}

// The same for the warehouse row; a given price is set with the move.
void moveWarehouseStock(Database& db, const DocumentLine& l, double q, const QString& warehouse, const Money* price) {
    const QString update = price
        ? QStringLiteral("UPDATE kcbxx SET 库存数量 = 库存数量 + ?, 商品单价 = ? WHERE 商品编号 = ? AND 仓库名称 = ?")
        : QStringLiteral("UPDATE kcbxx SET 库存数量 = 库存数量 + ? WHERE 商品编号 = ? AND 仓库名称 = ?");
    const QVariantList move = price ? QVariantList{q, price->toDb(), l.productNo, warehouse} : QVariantList{q, l.productNo, warehouse};
    if (db.exec(update, move) > 0) return;
    if (db.exec(QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                {l.productType, l.productNo, l.productName, l.shortCode, l.unit, (price ? *price : Money()).toDb(), q, warehouse}) > 0)
        return;
    db.exec(update, move);
}

// After stock came in: at or below zero the line's price is the cost, else value ÷ quantity.
void averageAfterIn(Database& db, const QString& product, Money p) {
    db.exec(QStringLiteral("UPDATE kcb SET 商品单价 = CASE WHEN 库存数量 <= 0 THEN ? ELSE CAST(ROUND(库存金额 / 库存数量) AS BIGINT) END, "
                           "库存金额 = CASE WHEN 库存数量 <= 0 THEN CAST(ROUND(库存数量 * ?) AS BIGINT) ELSE 库存金额 END "
                           "WHERE 商品编号 = ?"),
            {p.toDb(), p.toDb(), product});
}

// After a document was taken back: a positive quantity averages; otherwise the previous price
// stays (dividing a value by a quantity of the other sign would give an absurd cost) and the
// value follows it.
void averageAfterReversal(Database& db, const QString& product) {
    db.exec(QStringLiteral("UPDATE kcb SET 商品单价 = CASE WHEN 库存数量 > 0 THEN CAST(ROUND(库存金额 / 库存数量) AS BIGINT) ELSE 商品单价 END, "
                           "库存金额 = CASE WHEN 库存数量 > 0 THEN 库存金额 ELSE CAST(ROUND(库存数量 * 商品单价) AS BIGINT) END "
                           "WHERE 商品编号 = ?"),
            {product});
}

Money productPrice(Database& db, const QString& product) {
    return Money::fromDb(db.scalar(QStringLiteral("SELECT 商品单价 FROM kcb WHERE 商品编号 = ?"), {product}));
}
} // namespace

Refusal Purchases::check(const PurchaseHeader& h, const QList<DocumentLine>& lines) {
    if (h.supplier.trimmed().isEmpty()) return Refusal::because(QStringLiteral("供货单位不能为空！"));
    if (h.handledBy.trimmed().isEmpty()) return Refusal::because(QStringLiteral("经手员工不能为空！"));
    if (lines.isEmpty()) return Refusal::because(QStringLiteral("请添加采购的商品！"));
    for (const DocumentLine& l : lines) {
        if (l.productNo.isEmpty()) return Refusal::because(QStringLiteral("请添加采购的商品！"));
        // A purchase of nothing or of a negative amount would move stock the wrong way.
        if (!(l.quantity > 0)) return Refusal::because(QStringLiteral("采购数量必须大于零！"));
        if (const QString q = quantityRefusal(l.quantity); !q.isEmpty()) return Refusal::because(q);
        if (const QString a = amountRefusal(l.unitPrice); !a.isEmpty()) return Refusal::because(a);
    }
    if (const QString a = amountRefusal(h.paid); !a.isEmpty()) return Refusal::because(a);
    return {};
}

Result<QString> Purchases::save(const PurchaseHeader& h, const QList<DocumentLine>& lines) {
    if (Refusal r = check(h, lines)) return r;
    Money payable;
    for (const DocumentLine& l : lines) payable += l.amount();
    const QString date = h.date.toString(Qt::ISODate);

    Transaction tx(m_db);
    // The header goes first: the unique number index turns a number another station took
    // meanwhile into "nothing inserted", and the next number is tried.
    QString number;
    for (int attempt = 0;; ++attempt) {
        number = nextDocumentNumber(m_db, QStringLiteral("CG"), QStringLiteral("cgjl"), QStringLiteral("采购单号"), h.date);
        if (number.size() != 14) return Refusal::because(QStringLiteral("本日采购单据已满！"));
        if (m_db.exec(QStringLiteral("INSERT INTO cgjl (供货商编号, 采购单号, 原始单号, 供货单位, 采购日期, 应付金额, 实付金额, 仓库名称, "
                                     "经手员工, 操作员, 采购备注, 员工编号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                      {h.supplierNo, number, orStar(h.originalNo), h.supplier, date, payable.toDb(), h.paid.toDb(), h.warehouse,
                       h.handledBy, h.operatorName, orStar(h.remark), h.employeeNo}) > 0)
            break;
        if (attempt >= 20) throw DbError(QStringLiteral("无法分配采购单号，请重试。"));
    }
    for (const DocumentLine& l : lines) {
        m_db.exec(QStringLiteral("INSERT INTO cgxx (采购单号, 商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 采购数量, 合计金额, "
                                 "采购日期, 仓库名称, 经手员工, 操作员, 供货单位) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {number, l.productType, l.productNo, l.productName, l.shortCode, l.unit, l.unitPrice.toDb(), l.quantity,
                   l.amount().toDb(), date, h.warehouse, h.handledBy, h.operatorName, h.supplier});
        moveProductStock(m_db, l, l.quantity, l.amount());
        averageAfterIn(m_db, l.productNo, l.unitPrice);
        const Money cost = productPrice(m_db, l.productNo);
        moveWarehouseStock(m_db, l, l.quantity, h.warehouse, &cost);
        m_db.exec(QStringLiteral("UPDATE spb SET 成本单价 = ? WHERE 商品编号 = ?"), {cost.toDb(), l.productNo});
    }
    tx.commit();
    return number;
}

Refusal Purchases::remove(const QString& number) {
    Transaction tx(m_db);
    const RowSet header = m_db.query(QStringLiteral("SELECT 仓库名称 FROM cgjl WHERE 采购单号 = ?"), {number});
    // Only the transaction whose delete removed the header reverses the stock: a second
    // station deleting the same document finds nothing to delete.
    if (header.isEmpty() || m_db.exec(QStringLiteral("DELETE FROM cgjl WHERE 采购单号 = ?"), {number}) == 0)
        return Refusal::because(QStringLiteral("此单据已经删除！"));
    const QString warehouse = header.first().text(u"仓库名称");
    const RowSet rows = m_db.query(QStringLiteral("SELECT 商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 采购数量, 合计金额 "
                                                  "FROM cgxx WHERE 采购单号 = ? ORDER BY ID"), {number});
    m_db.exec(QStringLiteral("DELETE FROM cgxx WHERE 采购单号 = ?"), {number});
    QStringList products;
    for (const Row r : rows) {
        const DocumentLine l{r.text(u"商品类型"), r.text(u"商品编号"), r.text(u"商品名称"), r.text(u"商品简拼"), r.text(u"商品单位"),
                             Money::fromDb(r.value(u"商品单价")), r.number(u"采购数量")};
        moveProductStock(m_db, l, -l.quantity, -Money::fromDb(r.value(u"合计金额")));
        averageAfterReversal(m_db, l.productNo);
        moveWarehouseStock(m_db, l, -l.quantity, warehouse, nullptr);
        if (!products.contains(l.productNo)) products << l.productNo;
    }
    for (const QString& p : products)
        m_db.exec(QStringLiteral("UPDATE kcbxx SET 商品单价 = (SELECT 商品单价 FROM kcb WHERE kcb.商品编号 = kcbxx.商品编号) "
                                 "WHERE 商品编号 = ? AND EXISTS (SELECT 1 FROM kcb WHERE kcb.商品编号 = kcbxx.商品编号)"), {p});
    tx.commit();
    return {};
}

} // namespace kw
