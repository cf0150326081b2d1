#include "inventory/warehouses.h"

#include "data/database.h"
#include "data/limits.h"
#include "data/settings.h"
#include "data/tables.h"

namespace kw {

namespace {
const QString kMain = QString::fromUtf16(kMainWarehouse);
} // namespace

QStringList Warehouses::names() {
    QStringList out;
    for (const Row r : m_db.query(QStringLiteral("SELECT 仓库名称 FROM cklb ORDER BY ID"))) out << r.text(tbl::cklb::warehouse);
    return out;
}

QStringList Warehouses::choices() { return QStringList{kMain} + names(); }

Refusal Warehouses::add(const QString& typed) {
    const QString name = typed.trimmed();
    if (name.isEmpty()) return Refusal::because(QStringLiteral("仓库名称不能为空！"));
    if (const Refusal r = textRefusal(QStringLiteral("仓库名称"), name, kMaxNameLength); r.refused()) return r;
    if (name == kMain) return Refusal::because(QStringLiteral("系统仓库已经存在！"));
    // The unique index on the name settles two stations adding one name at once.
    if (m_db.exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES (?) ON CONFLICT DO NOTHING"), {name}) == 0)
        return Refusal::because(QStringLiteral("此仓库名称已经存在！"));
    return {};
}

Refusal Warehouses::rename(const QString& oldName, const QString& typed) {
    if (oldName == kMain) return Refusal::because(QStringLiteral("系统仓库禁止修改！ "));
    const QString name = typed.trimmed();
    if (name.isEmpty()) return Refusal::because(QStringLiteral("  仓库名称不能为空！   "));
    if (const Refusal r = textRefusal(QStringLiteral("仓库名称"), name, kMaxNameLength); r.refused()) return r;
    // "总仓库" is implied everywhere; a stored warehouse of that name would merge two stocks.
    if (name == kMain) return Refusal::because(QStringLiteral("系统仓库已经存在！"));
    const QString exists = QStringLiteral("此仓库名称已经存在！   ");
    Transaction tx(m_db);
    if (!m_db.query(QStringLiteral("SELECT 1 FROM cklb WHERE 仓库名称 = ?"), {name}).isEmpty()) return Refusal::because(exists);
    if (m_db.exec(QStringLiteral("UPDATE cklb SET 仓库名称 = ? WHERE 仓库名称 = ?"), {name, oldName}) == 0)
        return Refusal::because(QStringLiteral("此仓库已经不存在！"));
    // The stock rows and the open counts follow the new name; documents are history and keep
    // the name they were made with. Counts before stock rows, as 修正库存 takes them, and the
    // stock rows in key order, as documents lock them: an UPDATE alone would take them in
    // whatever order its plan reads them.
    m_db.exec(QStringLiteral("UPDATE pdb SET 盘点仓库 = ? WHERE 盘点仓库 = ?"), {name, oldName});
    if (m_db.isPostgres())
        m_db.query(QStringLiteral("SELECT ID FROM kcbxx WHERE 仓库名称 = ? ORDER BY 商品编号 FOR UPDATE"), {oldName});
    m_db.exec(QStringLiteral("UPDATE kcbxx SET 仓库名称 = ? WHERE 仓库名称 = ?"), {name, oldName});
    tx.commit();
    // KW.ini is not part of the store: it follows once the store has the new name.
    if (session().warehouseName == oldName) setStationWarehouse(name);
    return {};
}

namespace {
const QString kInUse = QStringLiteral("  此仓库正在使用，暂时不能删除！   ");
// Stock rows and open counts keep a warehouse: a count left behind would block a later
// warehouse of the same name from being counted (one open count per warehouse and product).
const QString kHeld = QStringLiteral("(EXISTS (SELECT 1 FROM kcbxx WHERE 仓库名称 = ?) OR EXISTS (SELECT 1 FROM pdb WHERE 盘点仓库 = ?))");
}

Refusal Warehouses::checkRemove(const QString& name, const QString& stationWarehouse) {
    if (name == stationWarehouse) return Refusal::because(QStringLiteral("默认仓库禁止删除！ "));
    if (name == kMain) return Refusal::because(QStringLiteral("系统仓库禁止删除！ "));
    if (m_db.scalar(QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(kHeld), {name, name}).toInt() == 1)
        return Refusal::because(kInUse);
    return {};
}

Refusal Warehouses::remove(const QString& name, const QString& stationWarehouse) {
    if (name == stationWarehouse) return Refusal::because(QStringLiteral("默认仓库禁止删除！ "));
    if (name == kMain) return Refusal::because(QStringLiteral("系统仓库禁止删除！ "));
    // One statement: a stock row or count written meanwhile by another station keeps the warehouse.
    if (m_db.exec(QStringLiteral("DELETE FROM cklb WHERE 仓库名称 = ? AND NOT %1").arg(kHeld), {name, name, name}) > 0)
        return {};
    if (m_db.scalar(QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(kHeld), {name, name}).toInt() == 1)
        return Refusal::because(kInUse);
    return Refusal::because(QStringLiteral("此仓库已经不存在！"));
}

void Warehouses::setStationWarehouse(const QString& name) {
    WriteSetting(QStringLiteral("long_ck"), QStringLiteral("ck"), name);
    session().warehouseName = name;
}

} // namespace kw
