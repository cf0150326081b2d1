#include "inventory/document_picker.h"
#include "inventory/suppliers.h"

#include <algorithm>

#include "data/database.h"
#include "data/short_codes.h"
#include "data/tables.h"

namespace kw {

namespace {
QString col(QStringView c) { return c.toString(); }

using S = PickFilter::Source;

// Product rows carry kcb's total stock; stock rows are kcbxx itself.
QString baseSql(PickFilter::Source source) {
    if (source == PickFilter::Source::Products)
        return QStringLiteral("SELECT p.ID AS k, p.商品类别 AS t, p.商品编号 AS n, p.商品名称 AS m, p.商品简拼 AS s, p.商品单位 AS u, "
                              "p.成本单价 AS price, COALESCE(k.库存数量, 0) AS qty, '' AS w "
                              "FROM spb p LEFT JOIN kcb k ON k.商品编号 = p.商品编号 WHERE p.是否计算 = ?");
    return QStringLiteral("SELECT p.ID AS k, p.商品类型 AS t, p.商品编号 AS n, p.商品名称 AS m, p.商品简拼 AS s, p.商品单位 AS u, "
                          "p.商品单价 AS price, p.库存数量 AS qty, p.仓库名称 AS w FROM kcbxx p WHERE p.仓库名称 = ?");
}
} // namespace

QList<PickChoice> DocumentPicker::suppliers() {
    QList<PickChoice> out;
    for (const SupplierChoice& s : Suppliers(m_db).choices()) out << PickChoice{s.companyName, s.supplierNo};
    return out;
}

QList<PickChoice> DocumentPicker::employees() {
    namespace c = tbl::ygb;
    QList<PickChoice> out;
    for (const Row r : m_db.query(QStringLiteral("SELECT %1, %2 FROM ygb ORDER BY ID").arg(col(c::employeeName), col(c::employeeNo))))
        out << PickChoice{r.text(c::employeeName), r.text(c::employeeNo)};
    return out;
}

QStringList DocumentPicker::warehouses() {
    QStringList out{QStringLiteral("总仓库")};
    for (const Row r : m_db.query(QStringLiteral("SELECT 仓库名称 FROM cklb ORDER BY ID"))) out << r.text(tbl::cklb::warehouse);
    return out;
}

QStringList DocumentPicker::categories(bool withSetMeals) {
    QStringList out;
    if (withSetMeals) out << QStringLiteral("套餐");
    out << QStringLiteral("消耗品");
    for (const Row r : m_db.query(QStringLiteral("SELECT 商品类别 FROM splb ORDER BY ID"))) out << r.text(tbl::splb::category);
    return out;
}

DocumentPicker::Query DocumentPicker::query(const PickFilter& f) {
    Query q{f.source, {}, {}};
    q.params << (f.source == S::Products ? QVariant(QStringLiteral("是")) : QVariant(f.warehouse));
    const QString typeColumn = f.source == S::Products ? QStringLiteral("p.商品类别") : QStringLiteral("p.商品类型");
    if (f.source == S::Consumables) {
        q.where += QStringLiteral(" AND p.商品类型 = ?");
        q.params << QStringLiteral("消耗品");
    } else if (!f.category.isEmpty() && f.category != QString::fromUtf16(kAllProducts)) {
        q.where += QStringLiteral(" AND ") + typeColumn + QStringLiteral(" = ?");
        q.params << f.category;
    }
    const QString text = f.text.trimmed();
    if (text.isEmpty()) return q;
    // The number, else the name, else the pinyin initials: the first column with a match
    // decides.
    const QString pattern = Database::likePattern(text);
    const bool caseless = text.toUpper() == text.toLower();
    // A text without cased letters (Chinese, digits) matches the same either way, and the
    // case-sensitive match is the cheaper one; PostgreSQL folds case faster with lower()
    // than with ILIKE.
    auto anyCase = [&](const QString& column) -> std::pair<QString, QString> {
        if (caseless) return {column + QStringLiteral(" LIKE ? ESCAPE '!'"), pattern};
        if (m_db.isPostgres()) return {QStringLiteral("lower(%1) LIKE ? ESCAPE '!'").arg(column), pattern.toLower()};
        return {m_db.containsLike(column), pattern};
    };
    // Pinyin initials are stored upper-case; another reading of the product's name matches as
    // its short code does (stock rows look it up by their product number).
    const short_codes::Term other = f.source == S::Products
                                        ? short_codes::OnProduct(short_codes::How::Contains, text, QStringLiteral("p."))
                                        : short_codes::OfProduct(short_codes::How::Contains, text, QStringLiteral("p.商品编号"));
    const auto [number, numberParam] = anyCase(QStringLiteral("p.商品编号"));
    const auto [name, nameParam] = anyCase(QStringLiteral("p.商品名称"));
    const std::pair<QString, QVariantList> columns[] = {
        {number, {numberParam}}, {name, {nameParam}},
        {QStringLiteral("(p.商品简拼 LIKE ? ESCAPE '!' OR %1)").arg(other.where), QVariantList{pattern.toUpper()} + other.params}};
    // One pass over the filtered table alone tells which is the first column with a match
    // (or that nothing matches): one scan at most, whatever the text.
    const QString table = f.source == S::Products ? QStringLiteral("spb p WHERE p.是否计算 = ?") : QStringLiteral("kcbxx p WHERE p.仓库名称 = ?");
    QStringList any, which;
    QVariantList params;
    for (int i = 0; i < 3; ++i) {
        which << QStringLiteral("WHEN %1 THEN %2").arg(columns[i].first).arg(i);
        any << columns[i].first;
    }
    for (const auto& c : columns) params += c.second;
    params += q.params;
    for (const auto& c : columns) params += c.second;
    const QVariant first = m_db.scalar(QStringLiteral("SELECT MIN(CASE %1 END) FROM %2%3 AND (%4)")
                                           .arg(which.join(u' '), table, q.where, any.join(QStringLiteral(" OR "))),
                                       params);
    if (first.isNull()) {
        q.where += QStringLiteral(" AND 1 = 0");
        return q;
    }
    const auto& chosen = columns[std::clamp(first.toInt(), 0, 2)];
    q.where += QStringLiteral(" AND ") + chosen.first;
    q.params += chosen.second;
    return q;
}

QList<PickItem> DocumentPicker::page(const Query& q, qint64 afterKey, int limit) {
    QVariantList params = q.params;
    params << afterKey << limit;
    QList<PickItem> out;
    for (const Row r : m_db.query(baseSql(q.source) + q.where + QStringLiteral(" AND p.ID > ? ORDER BY p.ID LIMIT ?"), params))
        out << PickItem{r.integer(u"k"), r.text(u"t"), r.text(u"n"), r.text(u"m"), r.text(u"s"), r.text(u"u"),
                        Money::fromDb(r.value(u"price")), r.number(u"qty"), r.text(u"w")};
    return out;
}

} // namespace kw
