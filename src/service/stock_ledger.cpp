#include "service/stock_ledger.h"

#include "data/database.h"
#include "data/states.h"
#include "data/tables.h"

namespace kw::stock {

namespace {
// Both ledgers move by one atomic statement each; the stock value follows the average price,
// rounded half to even on both engines: a double ROUND breaks a tie away from zero on SQLite
// and to even on PostgreSQL, so a tie (x.5 exactly) takes 2 × ROUND(x / 2), which has none.
void move(Database& db, const QString& product, double delta, const QString& warehouse) {
    db.exec(QStringLiteral("UPDATE kcb SET 库存数量 = 库存数量 + ?, 库存金额 = CAST(CASE "
                           "WHEN ABS(商品单价 * (库存数量 + ?) - ROUND(商品单价 * (库存数量 + ?))) = 0.5 "
                           "THEN 2 * ROUND(商品单价 * (库存数量 + ?) / 2) ELSE ROUND(商品单价 * (库存数量 + ?)) END AS BIGINT) "
                           "WHERE 商品编号 = ?"),
            {delta, delta, delta, delta, delta, product});
    db.exec(QStringLiteral("UPDATE kcbxx SET 库存数量 = 库存数量 + ? WHERE 商品编号 = ? AND 仓库名称 = ?"),
            {delta, product, warehouse});
}

void moveComponents(Database& db, const QString& setMeal, double times, const QString& warehouse) {
    const RowSet parts = db.query(QStringLiteral("SELECT 商品编号, 数量 FROM tccf WHERE 套餐编号 = ? AND 是否计算 = ? ORDER BY ID"),
                                  {setMeal, toText(YesNo::Yes)});
    for (const Row p : parts) move(db, p.text(tbl::tccf::productNo), times * p.number(tbl::tccf::componentQty), warehouse);
}
} // namespace

void sellProduct(Database& db, const QString& product, double n, const QString& warehouse) {
    move(db, product, -n, warehouse);
}

void sellSetMeal(Database& db, const QString& setMeal, double n, const QString& warehouse) {
    moveComponents(db, setMeal, -n, warehouse);
}

void returnLine(Database& db, const QString& product, const QString& category, bool tracked,
                double r, const QString& warehouse) {
    if (tracked) move(db, product, r, warehouse);
    else if (category == u"套餐") moveComponents(db, product, r, warehouse);
}

} // namespace kw::stock
