#include "inventory/documents.h"

#include "data/database.h"
#include "inventory/purchases.h"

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

QString nextDocumentNumber(Database& db, const QString& prefix, const QString& table, const QString& column, const QDate& date) {
    const QString stem = prefix + date.toString(QStringLiteral("yyyyMMdd"));
    const QString last = db.scalar(QStringLiteral("SELECT MAX(%2) FROM %1 WHERE %2 LIKE ?").arg(table, column), {stem + u'%'}).toString();
    const int sequence = last.size() == stem.size() + 4 ? last.right(4).toInt() : 0;
    return stem + QStringLiteral("%1").arg(sequence + 1, 4, 10, QLatin1Char('0'));
}

QString Documents::nextNumber(const QDate& date) const {
    const DocKindInfo& k = info();
    return nextDocumentNumber(m_db, k.prefix, k.headerTable, k.numberColumn, date);
}

// Interim: purchases only, through the purchase logic; the other kinds follow.
namespace {
PurchaseHeader asPurchase(const DocumentHeader& h) {
    return {h.supplierNo, h.supplier, h.originalNo, h.date, h.paid, h.warehouse, h.employeeNo, h.handledBy, h.operatorName, h.remark};
}
Refusal notYet() { return Refusal::because(QStringLiteral("此单据类型尚未支持！")); }
} // namespace

Refusal Documents::check(DocKind kind, const DocumentHeader& h, const QList<DocumentLine>& lines) {
    if (kind != DocKind::Purchase) return notYet();
    return Purchases::check(asPurchase(h), lines);
}

Result<QString> Documents::save(const DocumentHeader& h, const QList<DocumentLine>& lines) {
    if (m_kind != DocKind::Purchase) return notYet();
    return Purchases(m_db).save(asPurchase(h), lines);
}

Refusal Documents::remove(const QString& number) {
    if (m_kind != DocKind::Purchase) return notYet();
    return Purchases(m_db).remove(number);
}

} // namespace kw
