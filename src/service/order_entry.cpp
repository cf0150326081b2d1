#include "service/order_entry.h"

#include "data/formats.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/limits.h"
#include "data/table_lock.h"
#include "inventory/stock_ledger.h"

namespace kw {

QString formatStock(double q) { return formatQuantity(q); }



OrderEntry::OrderEntry(Database& db, const SessionState& session, QString table, QString waiter, std::shared_ptr<TableLease> lease)
    : m_db(db), m_session(session), m_table(std::move(table)), m_waiter(std::move(waiter)), m_lease(std::move(lease)) {}

QStringList OrderEntry::categories() {
    QStringList list{QStringLiteral("套餐")};
    for (const Row r : m_db.query(QStringLiteral("SELECT 商品类别 FROM splb ORDER BY ID"))) list << r.text(0);
    return list;
}

QList<ProductChoice> OrderEntry::products(const QString& category, const QString& text) {
    // One query with the warehouse row joined in: a tracked product without a row in this
    // station's warehouse is not offered.
    QString sql = QStringLiteral(
        "SELECT s.商品编号, s.商品名称, s.商品简拼, s.商品类别, s.商品单位, s.成本单价, s.销售单价, s.是否计算, s.是否提成, "
        "s.是否打折, s.打折比例, w.商品单价, w.库存数量, w.ID FROM spb s "
        "LEFT JOIN kcbxx w ON w.商品编号 = s.商品编号 AND w.仓库名称 = ? WHERE ");
    QVariantList params{m_session.warehouseName};
    const QString s = text.trimmed();
    if (!category.isEmpty()) {
        sql += QStringLiteral("s.商品类别 = ?");
        params << category;
    } else {
        sql += QStringLiteral("s.商品类别 <> ?");
        params << QStringLiteral("消耗品");
        if (!s.isEmpty()) {
            sql += QStringLiteral(" AND (") + m_db.containsLike(QStringLiteral("s.商品编号")) + QStringLiteral(" OR ") +
                   m_db.containsLike(QStringLiteral("s.商品名称")) + QStringLiteral(" OR ") +
                   m_db.containsLike(QStringLiteral("s.商品简拼")) + QStringLiteral(")");
            const QString pattern = Database::likePattern(s);
            params << pattern << pattern << pattern;
        }
    }
    sql += QStringLiteral(" ORDER BY s.ID");
    QList<ProductChoice> list;
    for (const Row r : m_db.query(sql, params)) {
        ProductChoice p;
        p.number = r.text(0);
        p.name = r.text(1);
        p.pinyin = r.text(2);
        p.category = r.text(3);
        p.unit = r.text(4);
        p.price = Money::fromDb(r.value(6));
        p.tracked = r.text(7);
        p.commission = r.text(8);
        p.discounted = r.text(9);
        p.ratio = r.value(10).isNull() ? 1.0 : r.value(10).toDouble();
        if (p.isTracked()) {
            if (r.value(13).isNull()) continue;
            // The warehouse's average price is the cost, also when less than one unit is left.
            p.cost = Money::fromDb(r.value(11));
            p.stock = r.value(12).toDouble();
        } else {
            p.cost = Money::fromDb(r.value(5));
        }
        list << p;
    }
    return list;
}

ItemCheck OrderEntry::check(const ProductChoice& p, double quantity) {
    ItemCheck c;
    if (quantity == 0) { c.refusal = QStringLiteral("消费数量不能为0！"); return c; }
    if (const QString r = quantityRefusal(quantity); !r.isEmpty()) { c.refusal = r; return c; }
    if (!p.isSetMeal()) {
        if (p.isTracked() && p.stock < quantity) c.questions << QStringLiteral("库存不足，是否继续添加？");
        return c;
    }
    const RowSet parts = m_db.query(
        QStringLiteral("SELECT t.商品编号, t.商品名称, t.数量, s.商品编号, w.库存数量, w.ID FROM tccf t "
                       "LEFT JOIN spb s ON s.商品编号 = t.商品编号 "
                       "LEFT JOIN kcbxx w ON w.商品编号 = t.商品编号 AND w.仓库名称 = ? "
                       "WHERE t.套餐编号 = ? AND t.是否计算 = ? ORDER BY t.ID"),
        {m_session.warehouseName, p.number, QStringLiteral("是")});
    for (const Row r : parts) {
        const QString component = r.text(1);
        if (r.value(3).isNull()) {
            c.refusal = QStringLiteral("商品表中不存在") + p.name + QStringLiteral("的套餐成分：") + component;
            return c;
        }
        if (r.value(5).isNull()) {
            c.refusal = m_session.warehouseName + QStringLiteral("不存在") + p.name + QStringLiteral("的套餐成分：") + component;
            return c;
        }
        if (quantity * r.value(2).toDouble() > r.value(4).toDouble())
            c.questions << p.name + QStringLiteral("的套餐成分：") + component + QStringLiteral("\r\n 库存不足，是否继续添加？");
    }
    return c;
}

Result<ConsumptionLine> OrderEntry::add(const ProductChoice& p, double quantity) {
    if (quantity == 0) return Refusal::because(QStringLiteral("消费数量不能为0！"));
    if (const QString r = quantityRefusal(quantity); !r.isEmpty()) return Refusal::because(r);
    if (const QString r = amountRefusal(p.price); !r.isEmpty()) return Refusal::because(r);
    if (!m_lease) return Refusal::because(QString::fromUtf16(kTableBusyMessage));
    if (Refusal r = m_lease->require(m_table)) return r;

    ConsumptionLine l;
    l.table = m_table;
    l.category = p.category;
    l.product = p.number;
    l.name = p.name;
    l.price = p.price;
    l.cost = p.cost;
    l.priceFor(quantity, p.ratio);
    l.commission = p.commission == toText(YesNo::Yes);
    l.operatorName = m_session.operatorName;
    l.tracked = p.isTracked();
    l.warehouse = m_session.warehouseName;
    l.saleDate = todayText();

    Transaction tx(m_db);
    // The table must still be open: a bill settled or cancelled meanwhile takes no new lines.
    if (m_db.exec(QStringLiteral("UPDATE ctb SET 消费金额 = 消费金额 WHERE 餐台编号 = ? AND 餐台状态 = ?"),
                  {m_table, QStringLiteral("占用")}) != 1)
        return Refusal::because(QStringLiteral("此餐台尚未开单，请选择开单的餐台！"));
    if (m_db.query(QStringLiteral("SELECT 1 FROM spb WHERE 商品编号 = ?"), {p.number}).isEmpty())
        return Refusal::because(QStringLiteral("商品表中不存在此商品：") + p.name);
    l.orderId = lines::nextOrderId(m_db, m_table);
    lines::insert(m_db, l);
    if (p.isSetMeal()) stock::sellSetMeal(m_db, p.number, quantity, m_session.warehouseName);
    else if (p.isTracked()) stock::sellProduct(m_db, p.number, quantity, m_session.warehouseName);
    tx.commit();
    m_added << l;
    return l;
}

QList<TicketItem> OrderEntry::ticketItems() const {
    QList<TicketItem> items;
    for (const ConsumptionLine& l : m_added) {
        const QString name = l.name.trimmed();
        bool merged = false;
        for (TicketItem& it : items)
            if (it.name.trimmed() == name) { it.quantity += l.quantity; merged = true; break; }
        if (!merged) items << TicketItem{l.name, l.quantity};
    }
    return items;
}

Money OrderEntry::finish() {
    // The lease goes back even when the total cannot be written.
    const std::shared_ptr<TableLease> lease = std::move(m_lease);
    const Money total = lines::refreshTableTotal(m_db, m_table);
    if (lease) lease->release();
    return total;
}

} // namespace kw
