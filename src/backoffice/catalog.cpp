/*
 * Keeps the product catalog in the database behind m_db: products with their set-meal components,
 * categories, units, and each product's discount and commission rows. Forms send a ProductInput
 * plus a Component list. checkProduct rejects bad input, and then addProduct or modifyProduct
 * write inside one Transaction. Guards sit inside the statements themselves (ON CONFLICT DO
 * NOTHING, NOT EXISTS), and the affected-row count decides which Refusal comes back. For the list,
 * productQuery turns a filter into a Query once, and productCount and productPage then reuse that
 * Query for the count and for each page. The free functions work out set-meal prices, normalize
 * typed numbers, and fill the 简拼备选 text.
 */
#include "backoffice/catalog.h"

#include <QSet>
#include <cmath>
#include "text/pinyin.h"
#include "data/database.h"
#include "data/limits.h"
#include "data/short_codes.h"
#include "data/states.h"
#include "data/tables.h"

namespace kw {

namespace {
// Refusal texts shown to the user; they are only passed to Refusal::because, so their trailing
// spaces affect display only.
const QString kNumberEmpty = QStringLiteral("编号不能为空！  ");
const QString kNameEmpty = QStringLiteral("名称不能为空！  ");
const QString kCategoryEmpty = QStringLiteral("类别没有选择！  ");
const QString kUnitEmpty = QStringLiteral("单位没有选择！  ");
const QString kNoComponents = QStringLiteral("套餐没有添加成份！");
const QString kExists = QStringLiteral("此商品编号或名称已经存在！");
const QString kStillSetMeal = QStringLiteral("此商品为套餐！改变此类别请删除套餐成份");
const QString kNoProductToModify = QStringLiteral("无商品修改！  ");
const QString kNoProductToDelete = QStringLiteral("无商品删除！  ");
const QString kNoProduct = QStringLiteral("没有商品！  ");
const QString kStockNotZero = QStringLiteral("此商品库存不为零暂时不能删除！  ");
const QString kOnOpenBill = QStringLiteral("此商品正在消费中，暂时不能删除！");
const QString kIsComponent = QStringLiteral("此商品是套餐成份，暂时不能删除！");
const QString kSetMealInUse = QStringLiteral("此套餐正在消费中，不能修改套餐成份！");
const QString kBadComponentQty = QStringLiteral("套餐成份数量必须大于零！");
const QString kBadRatio = QStringLiteral("输入打折比例错误！  ");

// The two categories that never live in splb; the category functions below refuse to add, rename
// or delete them by this test.
bool builtInCategory(const QString& name) { return name == kSetMealCategory || name == kConsumableCategory; }
// Stored yes/no texts; insertComponents compares a component's stockTracked against yes() exactly.
QString yes() { return toText(YesNo::Yes); }
QString no() { return toText(YesNo::No); }

// One column of a table, read by name, in entry order.
QStringList column(Database& db, const QString& table, const QString& name) {
    QStringList out;
    // Table and column are formatted into the SQL, not bound, so only the literal names passed by
    // categories() and units() reach it.
    for (const Row r : db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(name, table))) out << r.text(name);
    return out;
}
} // namespace

// Blank form rows (no product number) add nothing. For example, components costing 3.00 × 2 and
// 1.50 × 1 give cost 7.50.
SetMealPrices setMealPrices(const QList<Component>& components) {
    SetMealPrices p;
    for (const Component& c : components) {
        if (c.productNo.isEmpty()) continue;
        p.cost += c.costPrice.times(c.quantity);
        p.sale += c.salePrice.times(c.quantity);
    }
    return p;
}

// At most 18 digits always fits a qint64, so toLongLong cannot overflow. "0012" becomes "12" with
// automatic numbering, while a 19-digit or mixed text such as "12a" stays as typed with manual
// numbering, and so does an empty text.
ProductNumber normalizedProductNumber(const QString& typed) {
    const QString t = typed.trimmed();
    bool digits = !t.isEmpty() && t.size() <= 18;
    for (QChar c : t) digits = digits && c >= u'0' && c <= u'9';
    if (digits) return {QString::number(t.toLongLong()), kAutomaticNumbering};
    return {t, kManualNumbering};
}

// ---- numbering --------------------------------------------------------------------------

bool Catalog::automaticNumbering() {
    // Only the first bhlx row counts; an empty table, or any value other than the manual marker,
    // means automatic.
    const RowSet rs = m_db.query(QStringLiteral("SELECT 编号类型 FROM bhlx ORDER BY ID"));
    return rs.isEmpty() || rs.first().text(tbl::bhlx::numbering) != kManualNumbering;
}

void Catalog::setAutomaticNumbering(bool automatic) {
    const QString v = automatic ? kAutomaticNumbering : kManualNumbering;
    // Updates every bhlx row and inserts one only when none was updated, so the table ends with at
    // least one row.
    Transaction tx(m_db);
    if (m_db.exec(QStringLiteral("UPDATE bhlx SET 编号类型 = ?"), {v}) == 0)
        m_db.exec(QStringLiteral("INSERT INTO bhlx (编号类型) VALUES (?)"), {v});
    tx.commit();
}

QString Catalog::nextAutomaticNumber() {
    // Only automatically numbered rows enter the maximum, so a manual number such as "B-12" never
    // affects it: a maximum of 41 gives "42", and no rows gives "1".
    const QVariant max = m_db.scalar(QStringLiteral("SELECT MAX(%1) FROM spb WHERE 编号类型 = ?")
                                         .arg(m_db.numericValue(QStringLiteral("商品编号"))),
                                     {kAutomaticNumbering});
    return QString::number(max.isNull() ? 1 : max.toLongLong() + 1);
}

// ---- list -------------------------------------------------------------------------------

Catalog::Query Catalog::productQuery(const ProductFilter& filter) {
    // With search text the category is ignored. The text is matched against columns in priority
    // order, and the first column with any hit becomes the condition.
    const QString text = filter.search.trimmed();
    if (!text.isEmpty()) {
        const QString pattern = Database::likePattern(text);
        // A text without cased letters (Chinese, digits) matches the same either way, and
        // the case-sensitive match is the cheaper one on PostgreSQL.
        const bool caseless = text.toUpper() == text.toLower();
        // PostgreSQL folds case several times faster with lower() than with ILIKE.
        auto anyCase = [&](const QString& column) -> std::pair<QString, QString> {
            // Each branch returns the condition and the parameter that goes with it; on PostgreSQL
            // the pattern is lower-cased to match lower(column).
            if (caseless) return {column + QStringLiteral(" LIKE ? ESCAPE '!'"), pattern};
            if (m_db.isPostgres()) return {QStringLiteral("lower(%1) LIKE ? ESCAPE '!'").arg(column), pattern.toLower()};
            return {m_db.containsLike(column), pattern};
        };
        // Short codes are stored upper-case: a plain match on the upper-cased text, by the
        // stored code or another reading of the name.
        const short_codes::Term other = short_codes::OnProduct(short_codes::How::Contains, text);
        const auto [name, nameParam] = anyCase(QStringLiteral("商品名称"));
        const auto [number, numberParam] = anyCase(QStringLiteral("商品编号"));
        // The order of this list is the priority: short codes, then name, then number.
        const QList<std::pair<QString, QVariantList>> columns{
            {QStringLiteral("(商品简拼 LIKE ? ESCAPE '!' OR %1)").arg(other.where), QVariantList{pattern.toUpper()} + other.params},
            {name, {nameParam}},
            {number, {numberParam}},
        };
        // One pass tells whether anything matches at all (a mistyped text, the usual case
        // of no match, then costs one scan instead of three).
        QStringList any;
        QVariantList anyParams;
        for (const auto& [where, p] : columns) {
            any << where;
            anyParams += p;
        }
        // "1 = 0" leaves the count at zero and every page empty, rather than falling back to the
        // whole table.
        if (m_db.query(QStringLiteral("SELECT 1 FROM spb WHERE %1 LIMIT 1").arg(any.join(QStringLiteral(" OR "))), anyParams).isEmpty())
            return {QStringLiteral("1 = 0"), {}};
        // The first column with any match decides, as the search always did.
        for (const auto& [where, p] : columns)
            if (!m_db.query(QStringLiteral("SELECT 1 FROM spb WHERE %1 LIMIT 1").arg(where), p).isEmpty())
                return {where, p};
        // Reached only when rows changed between the combined query and the per-column queries.
        return {QStringLiteral("1 = 0"), {}};
    }
    // Empty or "所有类别" leaves the Query empty, which means no WHERE clause and the whole spb table.
    if (!filter.category.isEmpty() && filter.category != kAllCategories)
        return {QStringLiteral("商品类别 = ?"), {filter.category}};
    return {};
}

int Catalog::productCount(const Query& q) {
    // An empty condition counts every row.
    const QString where = q.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + q.where;
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM spb") + where, q.params).toInt();
}

QList<rec::Product> Catalog::productPage(const Query& q, qint64 afterId, int limit) {
    // Keyset paging: pass the ID of the last row shown as afterId, and ID > ? with ORDER BY ID
    // gives the next page without OFFSET. With limit 50 and a last ID of 73, the next call passes
    // 73.
    QString sql = QStringLiteral("SELECT %1 FROM spb WHERE ID > ?").arg(rec::Product::selectColumns());
    QVariantList params{afterId};
    if (!q.where.isEmpty()) {
        // Parameters must follow placeholder order: afterId, then the filter's params, then limit.
        sql += QStringLiteral(" AND ") + q.where;
        params += q.params;
    }
    sql += QStringLiteral(" ORDER BY ID LIMIT ?");
    params << limit;
    QList<rec::Product> out;
    for (const Row r : m_db.query(sql, params)) out << rec::Product::fromRow(r);
    return out;
}

std::optional<rec::Product> Catalog::product(const QString& number) {
    // Exact match on the number; nullopt when no such product exists.
    const RowSet rs = m_db.query(QStringLiteral("SELECT %1 FROM spb WHERE 商品编号 = ?").arg(rec::Product::selectColumns()), {number});
    if (rs.isEmpty()) return std::nullopt;
    return rec::Product::fromRow(rs.first());
}

QList<Component> Catalog::components(const QString& setMealNo) {
    QList<Component> out;
    // Entry order matters, since modifyProduct compares this list element by element with the
    // form's list.
    for (const Row r : m_db.query(QStringLiteral("SELECT %1 FROM tccf WHERE 套餐编号 = ? ORDER BY ID").arg(rec::SetMealPart::selectColumns()),
                                  {setMealNo})) {
        const rec::SetMealPart p = rec::SetMealPart::fromRow(r);
        // A row with no stockTracked value becomes the "no" text, so it compares equal to a form
        // row holding the same text.
        out << Component{p.productNo, p.productName, p.unit, p.costPrice, p.salePrice, p.componentQty,
                         p.stockTracked ? toText(*p.stockTracked) : no()};
    }
    return out;
}

QList<rec::Product> Catalog::singleProducts(const QString& search) {
    // The two built-in categories are bound first, so any extra parameters must come after them.
    const QString base = QStringLiteral("SELECT %1 FROM spb WHERE 商品类别 <> ? AND 商品类别 <> ?").arg(rec::Product::selectColumns());
    const QVariantList kinds{kSetMealCategory, kConsumableCategory};
    auto read = [&](const QString& where, const QVariantList& extra) {
        QList<rec::Product> out;
        for (const Row r : m_db.query(base + where + QStringLiteral(" ORDER BY ID"), kinds + extra)) out << rec::Product::fromRow(r);
        return out;
    };
    const QString text = search.trimmed();
    if (text.isEmpty()) return read({}, {});
    const QVariantList pattern{Database::likePattern(text)};
    const short_codes::Term other = short_codes::OnProduct(short_codes::How::Contains, text);
    // The name column is not searched here. The number is tried only when neither the short code
    // nor another reading matched.
    QList<rec::Product> out =
        read(QStringLiteral(" AND (%1 OR %2)").arg(m_db.containsLike(QStringLiteral("商品简拼")), other.where), pattern + other.params);
    if (out.isEmpty()) out = read(QStringLiteral(" AND ") + m_db.containsLike(QStringLiteral("商品编号")), pattern);
    return out;
}

// ---- products ---------------------------------------------------------------------------

Refusal Catalog::checkProduct(const ProductInput& in, const QList<Component>& components) {
    // The checks run in a fixed order, and the first failure is returned.
    if (in.name.trimmed().isEmpty()) return Refusal::because(kNameEmpty);
    // Names go on tickets and receipts in GBK; nothing is stored cut.
    if (const Refusal r = textRefusal({{QStringLiteral("商品编号"), in.manualNumber ? in.number.trimmed() : QString(), kMaxProductNoLength},
                                       {QStringLiteral("商品名称"), in.name.trimmed(), kMaxNameLength},
                                       {QStringLiteral("商品简拼"), in.shortCode.trimmed(), kMaxNameLength}});
        r.refused())
        return r;
    if (in.category.isEmpty()) return Refusal::because(kCategoryEmpty);
    if (in.unit.isEmpty()) return Refusal::because(kUnitEmpty);
    const bool setMeal = in.category == kSetMealCategory;
    bool any = false;
    // Set when at least one row is not blank.
    for (const Component& c : components) any = any || !c.productNo.isEmpty();
    if (setMeal && !any) return Refusal::because(kNoComponents);
    // A product outside the set-meal category may not keep components; the user must clear them
    // before changing the category.
    if (!setMeal && any) return Refusal::because(kStillSetMeal);
    for (const Refusal& r : {amountRefusal(in.costPrice), amountRefusal(in.salePrice), quantityRefusal(in.alarmStock)})
        if (r.refused()) return r;
    for (const Component& c : components) {
        if (c.productNo.isEmpty()) continue;
        // !(q > 0) also rejects NaN as well as zero and negative quantities.
        if (!(c.quantity > 0)) return Refusal::because(kBadComponentQty);
        if (const Refusal r = quantityRefusal(c.quantity); r.refused()) return r;
    }
    return {};
}

// Blank rows are skipped. Only the exact yes() text is stored as yes, and any other value is
// stored as no.
void Catalog::insertComponents(const QString& setMealNo, const QList<Component>& components) {
    for (const Component& c : components) {
        if (c.productNo.isEmpty()) continue;
        m_db.exec(QStringLiteral("INSERT INTO tccf (套餐编号, 商品编号, 商品名称, 商品单位, 成本单价, 销售单价, 数量, 是否计算) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {setMealNo, c.productNo, c.productName, c.unit, c.costPrice.toDb(), c.salePrice.toDb(), c.quantity,
                   c.stockTracked == yes() ? yes() : no()});
    }
}

Result<QString> Catalog::addProduct(const ProductInput& in, const QList<Component>& components) {
    ProductNumber number;
    if (in.manualNumber) {
        // An empty manual number is refused before checkProduct, so it gets its own message.
        if (in.number.trimmed().isEmpty()) return Refusal::because(kNumberEmpty);
        number = normalizedProductNumber(in.number);
    }
    if (const Refusal r = checkProduct(in, components); r.refused()) return r;
    const QString name = in.name.trimmed();
    const bool setMeal = in.category == kSetMealCategory;
    // A set meal is never stock-tracked, whatever the form sent.
    const bool tracked = in.stockTracked && !setMeal;

    Transaction tx(m_db);
    // A duplicate name is refused up front. The loop below tells a name conflict apart from a
    // number conflict again.
    if (!m_db.query(QStringLiteral("SELECT 1 FROM spb WHERE 商品名称 = ?"), {name}).isEmpty())
        return Refusal::because(kExists);
    // The insert does nothing when the number or the name is taken (unique indexes), so a
    // number another workstation saved meanwhile is simply passed over in automatic mode.
    const QString code = in.shortCode.trimmed().toUpper();
    // candidate grows on every attempt even when nextAutomaticNumber still returns a taken value.
    // If 42 conflicts, the next try is max(43, 42) = 43.
    qint64 candidate = 0;
    for (int attempt = 0;; ++attempt) {
        if (!in.manualNumber) {
            candidate = std::max(candidate + 1, nextAutomaticNumber().toLongLong());
            number = {QString::number(candidate), kAutomaticNumbering};
        }
        // New products start with 是否提成 and 是否打折 set to no and 打折比例 set to 1; the alarm stock is 0
        // unless the product is tracked.
        const int n = m_db.exec(
            QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 成本单价, 销售单价, 是否计算, "
                           "是否提成, 报警库存, 是否打折, 打折比例, 编号类型, 简拼备选) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?) "
                           "ON CONFLICT DO NOTHING"),
            {number.number, name, code, in.category, in.unit, in.costPrice.toDb(), in.salePrice.toDb(),
             yesNoText(tracked), no(), tracked ? in.alarmStock : 0.0, no(), number.numbering, ShortCodeVariantsText(name, code)});
        if (n == 1) break;
        // A manual number has no retry. In automatic mode at most 101 inserts are tried, and a
        // name that now exists ends the loop at once.
        if (in.manualNumber || attempt >= 100 ||
            !m_db.query(QStringLiteral("SELECT 1 FROM spb WHERE 商品名称 = ?"), {name}).isEmpty())
            return Refusal::because(kExists);
    }
    // Components are keyed by the number actually stored, which in automatic mode is only known
    // here.
    if (setMeal) insertComponents(number.number, components);
    tx.commit();
    return number.number;
}

Refusal Catalog::modifyProduct(const QString& number, const ProductInput& in, const QList<Component>& components) {
    if (const Refusal r = checkProduct(in, components); r.refused()) return r;
    const QString name = in.name.trimmed();
    const bool setMeal = in.category == kSetMealCategory;
    const bool tracked = in.stockTracked && !setMeal;

    Transaction tx(m_db);
    // The name must be unique among the other products; the product's own number is excluded.
    if (!m_db.query(QStringLiteral("SELECT 1 FROM spb WHERE 商品名称 = ? AND 商品编号 <> ?"), {name, number}).isEmpty())
        return Refusal::because(kExists);
    // Returns give back the stock of the components the set meal had when it was sold, so
    // the components of a set meal on an open bill stay as they are.
    QList<Component> wanted;
    // Blank form rows are dropped so they do not make the lists differ.
    for (const Component& c : components)
        if (!c.productNo.isEmpty()) wanted << c;
    const QList<Component> stored = this->components(number);
    // tccf is touched only when the components differ, in content or order. Otherwise a set meal
    // on an open bill can still have its other fields edited.
    if (wanted != stored) {
        if (!m_db.query(QStringLiteral("SELECT 1 FROM xfb WHERE 商品编号 = ? LIMIT 1"), {number}).isEmpty())
            return Refusal::because(kSetMealInUse);
        // The open-bill test is repeated inside the DELETE. If fewer rows went than were read,
        // something changed meanwhile, and the function refuses before commit.
        const int removed = m_db.exec(QStringLiteral("DELETE FROM tccf WHERE 套餐编号 = ? AND NOT EXISTS "
                                                     "(SELECT 1 FROM xfb WHERE 商品编号 = ?)"),
                                      {number, number});
        if (removed != stored.size()) return Refusal::because(kSetMealInUse);
    }
    const QString code = in.shortCode.trimmed().toUpper();
    const int n = m_db.exec(QStringLiteral("UPDATE spb SET 商品名称 = ?, 商品简拼 = ?, 商品类别 = ?, 商品单位 = ?, 成本单价 = ?, "
                                           "销售单价 = ?, 是否计算 = ?, 报警库存 = ?, 简拼备选 = ? WHERE 商品编号 = ?"),
                            {name, code, in.category, in.unit, in.costPrice.toDb(), in.salePrice.toDb(),
                             yesNoText(tracked), tracked ? in.alarmStock : 0.0, ShortCodeVariantsText(name, code), number});
    // Zero updated rows means no product has this number.
    if (n == 0) return Refusal::because(kNoProductToModify);
    // The new components are inserted only after the product row has been found and updated.
    if (wanted != stored) insertComponents(number, wanted);
    tx.commit();
    return {};
}

Refusal Catalog::deleteRefusal(const QString& number) {
    if (m_db.query(QStringLiteral("SELECT 1 FROM spb WHERE 商品编号 = ?"), {number}).isEmpty())
        return Refusal::because(kNoProductToDelete);
    // Non-zero stock in either kcb or kcbxx blocks the delete.
    if (!m_db.query(QStringLiteral("SELECT 1 FROM kcb WHERE 商品编号 = ? AND 库存数量 <> 0 UNION ALL "
                                   "SELECT 1 FROM kcbxx WHERE 商品编号 = ? AND 库存数量 <> 0"),
                    {number, number}).isEmpty())
        return Refusal::because(kStockNotZero);
    if (!m_db.query(QStringLiteral("SELECT 1 FROM xfb WHERE 商品编号 = ? LIMIT 1"), {number}).isEmpty())
        return Refusal::because(kOnOpenBill);
    if (!m_db.query(QStringLiteral("SELECT 1 FROM tccf WHERE 商品编号 = ? LIMIT 1"), {number}).isEmpty())
        return Refusal::because(kIsComponent);
    return {};
}

Refusal Catalog::deleteProduct(const QString& number) {
    // An empty number is refused before any query runs.
    if (number.isEmpty()) return Refusal::because(kNoProductToDelete);
    Transaction tx(m_db);
    if (const Refusal r = deleteRefusal(number); r.refused()) return r;
    // The same tests once more in the delete itself: what another workstation did since the
    // reads above is seen here.
    const int n = m_db.exec(QStringLiteral(
        "DELETE FROM spb WHERE 商品编号 = ? "
        "AND NOT EXISTS (SELECT 1 FROM kcb WHERE 商品编号 = ? AND 库存数量 <> 0) "
        "AND NOT EXISTS (SELECT 1 FROM kcbxx WHERE 商品编号 = ? AND 库存数量 <> 0) "
        "AND NOT EXISTS (SELECT 1 FROM xfb WHERE 商品编号 = ?) "
        "AND NOT EXISTS (SELECT 1 FROM tccf WHERE 商品编号 = ?)"),
        {number, number, number, number, number});
    // When the guarded delete removes nothing, the checks run again to name the reason; if none
    // applies, the product has already gone.
    if (n == 0) {
        const Refusal r = deleteRefusal(number);
        return r.refused() ? r : Refusal::because(kNoProductToDelete);
    }
    // Dependent rows go only after the product row: its stock rows, its own set-meal components,
    // and its commission rows.
    m_db.exec(QStringLiteral("DELETE FROM kcb WHERE 商品编号 = ?"), {number});
    m_db.exec(QStringLiteral("DELETE FROM kcbxx WHERE 商品编号 = ?"), {number});
    m_db.exec(QStringLiteral("DELETE FROM tccf WHERE 套餐编号 = ?"), {number});
    m_db.exec(QStringLiteral("DELETE FROM ygtc WHERE 商品编号 = ?"), {number});
    tx.commit();
    return {};
}

// ---- categories and units -----------------------------------------------------------------

QStringList Catalog::categories() { return column(m_db, QStringLiteral("splb"), QStringLiteral("商品类别")); }

// The two built-in categories always come first, ahead of the stored ones.
QStringList Catalog::categoryChoices() { return QStringList{kSetMealCategory, kConsumableCategory} + categories(); }

Refusal Catalog::addCategory(const QString& typed) {
    const QString name = typed.trimmed();
    if (name.isEmpty()) return Refusal::because(QStringLiteral("  类别名称不能为空！   "));
    if (const Refusal r = textRefusal(QStringLiteral("类别名称"), name, kMaxNameLength); r.refused()) return r;
    const QString exists = QStringLiteral("此商品类别已经存在！");
    // Built-in names are refused as existing even though splb never holds them.
    if (builtInCategory(name)) return Refusal::because(exists);
    // Zero inserted rows is read as a duplicate.
    if (m_db.exec(QStringLiteral("INSERT INTO splb (商品类别) VALUES (?) ON CONFLICT DO NOTHING"), {name}) == 0)
        return Refusal::because(exists);
    return {};
}

Refusal Catalog::renameCategory(const QString& oldName, const QString& typed) {
    // The built-in test comes before the empty test, so it decides first.
    if (builtInCategory(oldName)) return Refusal::because(QStringLiteral("系统商品类别，禁止修改！  "));
    if (oldName.isEmpty()) return Refusal::because(QStringLiteral("无商品类别修改！  "));
    const QString name = typed.trimmed();
    if (name.isEmpty()) return Refusal::because(QStringLiteral("  类别名称不能为空！   "));
    if (const Refusal r = textRefusal(QStringLiteral("类别名称"), name, kMaxNameLength); r.refused()) return r;
    // Renaming to the same name succeeds without a write; otherwise the duplicate query below
    // would find the category itself.
    if (name == oldName) return {};
    const QString exists = QStringLiteral("此类别名称已经存在！   ");
    if (builtInCategory(name)) return Refusal::because(exists);
    Transaction tx(m_db);
    // The duplicate test and both updates share one transaction.
    if (!m_db.query(QStringLiteral("SELECT 1 FROM splb WHERE 商品类别 = ?"), {name}).isEmpty()) return Refusal::because(exists);
    if (m_db.exec(QStringLiteral("UPDATE splb SET 商品类别 = ? WHERE 商品类别 = ?"), {name, oldName}) == 0)
        return Refusal::because(QStringLiteral("无商品类别修改！  "));
    // Its affected count is not checked, so a category with no products renames fine.
    m_db.exec(QStringLiteral("UPDATE spb SET 商品类别 = ? WHERE 商品类别 = ?"), {name, oldName});
    tx.commit();
    return {};
}

Refusal Catalog::deleteCategoryRefusal(const QString& name) {
    if (builtInCategory(name)) return Refusal::because(QStringLiteral("系统商品类别，禁止删除！  "));
    // An empty name gets no refusal here; deleteCategory refuses it separately.
    if (!name.isEmpty() && !m_db.query(QStringLiteral("SELECT 1 FROM spb WHERE 商品类别 = ? LIMIT 1"), {name}).isEmpty())
        return Refusal::because(QStringLiteral("  此类别名称正在使用，暂时不能删除！   "));
    return {};
}

Refusal Catalog::deleteCategory(const QString& name) {
    if (builtInCategory(name)) return Refusal::because(QStringLiteral("系统商品类别，禁止删除！  "));
    if (name.isEmpty()) return Refusal::because(QStringLiteral("无商品类别删除！  "));
    // A category is deleted only when no product uses it. On zero rows, the queries below tell "in
    // use" from "absent".
    const int n = m_db.exec(QStringLiteral("DELETE FROM splb WHERE 商品类别 = ? AND NOT EXISTS (SELECT 1 FROM spb WHERE 商品类别 = ?)"),
                            {name, name});
    if (n > 0) return {};
    if (!m_db.query(QStringLiteral("SELECT 1 FROM spb WHERE 商品类别 = ? LIMIT 1"), {name}).isEmpty())
        return Refusal::because(QStringLiteral("  此类别名称正在使用，暂时不能删除！   "));
    return Refusal::because(QStringLiteral("无商品类别删除！  "));
}

QStringList Catalog::units() { return column(m_db, QStringLiteral("dwb"), QStringLiteral("商品单位")); }

Refusal Catalog::addUnit(const QString& typed) {
    const QString name = typed.trimmed();
    if (name.isEmpty()) return Refusal::because(QStringLiteral("  单位名称不能为空！   "));
    if (const Refusal r = textRefusal(QStringLiteral("单位名称"), name, kMaxNameLength); r.refused()) return r;
    if (m_db.exec(QStringLiteral("INSERT INTO dwb (商品单位) VALUES (?) ON CONFLICT DO NOTHING"), {name}) == 0)
        return Refusal::because(QStringLiteral("此商品单位已经存在！"));
    return {};
}

Refusal Catalog::renameUnit(const QString& oldName, const QString& typed) {
    if (oldName.isEmpty()) return Refusal::because(QStringLiteral("无商品单位修改！  "));
    const QString name = typed.trimmed();
    if (name.isEmpty()) return Refusal::because(QStringLiteral("单位名称不能为空！ "));
    if (const Refusal r = textRefusal(QStringLiteral("单位名称"), name, kMaxNameLength); r.refused()) return r;
    // As in renameCategory, an unchanged name succeeds at once. Only dwb is updated, so products
    // keep the old unit text.
    if (name == oldName) return {};
    Transaction tx(m_db);
    if (!m_db.query(QStringLiteral("SELECT 1 FROM dwb WHERE 商品单位 = ?"), {name}).isEmpty())
        return Refusal::because(QStringLiteral("此单位名称已经存在！   "));
    if (m_db.exec(QStringLiteral("UPDATE dwb SET 商品单位 = ? WHERE 商品单位 = ?"), {name, oldName}) == 0)
        return Refusal::because(QStringLiteral("无商品单位修改！  "));
    tx.commit();
    return {};
}

Refusal Catalog::deleteUnit(const QString& name) {
    // No usage test: a unit still used by products is removed from dwb all the same.
    if (name.isEmpty() || m_db.exec(QStringLiteral("DELETE FROM dwb WHERE 商品单位 = ?"), {name}) == 0)
        return Refusal::because(QStringLiteral("无商品单位删除！  "));
    return {};
}

// ---- discount and commission -----------------------------------------------------------------

Refusal Catalog::setDiscount(const QString& number, bool discounted, double ratio) {
    // An undiscounted product always stores ratio 1. Otherwise the ratio must be within 0..1 (0.85
    // is accepted, 1.2 and NaN are refused).
    if (!discounted) ratio = 1;
    if (!(ratio >= 0 && ratio <= 1)) return Refusal::because(kBadRatio);
    // Zero updated rows means the number is unknown.
    if (m_db.exec(QStringLiteral("UPDATE spb SET 是否打折 = ?, 打折比例 = ? WHERE 商品编号 = ?"),
                  {yesNoText(discounted), ratio, number}) == 0)
        return Refusal::because(kNoProduct);
    return {};
}

QList<rec::CommissionSetting> Catalog::commissionSet(const QString& number) {
    QList<rec::CommissionSetting> out;
    for (const Row r : m_db.query(QStringLiteral("SELECT %1 FROM ygtc WHERE 商品编号 = ? ORDER BY ID").arg(rec::CommissionSetting::selectColumns()),
                                  {number}))
        out << rec::CommissionSetting::fromRow(r);
    // A product with no rows gets a default row for the duty employee with a zero commission; that
    // row is not stored here.
    if (out.isEmpty()) out << rec::CommissionSetting{number, kDutyEmployeeNo, kDutyEmployeeName, Money(), kDutyPosition, 0};
    return out;
}

// rows is taken by value because the duty row may be prepended to it.
Refusal Catalog::saveCommissions(const QString& number, bool enabled, QList<rec::CommissionSetting> rows) {
    if (number.isEmpty()) return Refusal::because(kNoProduct);
    // Checked first: a refused amount leaves the stored set as it was.
    for (const rec::CommissionSetting& r : rows)
        if (const Refusal why = amountRefusal(r.commission); why.refused()) return why;
    bool hasDuty = false;
    for (const rec::CommissionSetting& r : rows) hasDuty = hasDuty || r.employeeNo == kDutyEmployeeNo;
    // The duty row is added first when it is missing, so it is inserted ahead of the others.
    if (!hasDuty) rows.prepend({number, kDutyEmployeeNo, kDutyEmployeeName, Money(), kDutyPosition, 0});

    Transaction tx(m_db);
    // This update also checks that the product exists, before anything is deleted.
    if (m_db.exec(QStringLiteral("UPDATE spb SET 是否提成 = ? WHERE 商品编号 = ?"), {yesNoText(enabled), number}) == 0)
        return Refusal::because(kNoProduct);
    // All rows are deleted and then rebuilt. When disabled, the product is left with none.
    m_db.exec(QStringLiteral("DELETE FROM ygtc WHERE 商品编号 = ?"), {number});
    if (enabled) {
        QSet<QString> seen;
        for (const rec::CommissionSetting& r : rows) {
            // Blank or repeated employee numbers are skipped, and the first occurrence wins: rows
            // DB0000, E1, E1 insert two rows.
            if (r.employeeNo.isEmpty() || seen.contains(r.employeeNo)) continue;
            seen.insert(r.employeeNo);
            m_db.exec(QStringLiteral("INSERT INTO ygtc (商品编号, 员工编号, 员工姓名, 提成金额, 职务) VALUES (?, ?, ?, ?, ?)"),
                      {number, r.employeeNo, r.employeeName, r.commission.toDb(), r.position});
        }
    }
    tx.commit();
    return {};
}

QString ShortCodeVariantsText(const QString& name, const QString& shortCode) {
    QStringList variants = PinyinVariants(name.trimmed());
    // removeAll matches exactly. Callers pass the short code upper-cased as stored, so only that
    // exact code is dropped.
    variants.removeAll(shortCode);
    return short_codes::StoredText(variants);
}

int FillShortCodeVariants(Database& db) {
    namespace c = tbl::spb;
    Transaction tx(db);
    // Only rows whose variants are NULL are read, so rows already filled are never recomputed
    // here.
    const RowSet rows = db.query(QStringLiteral("SELECT ID, %1, %2 FROM spb WHERE %3 IS NULL").arg(c::productName, c::shortCode, c::codeVariants));
    const QString update = QStringLiteral("UPDATE spb SET %1 = ? WHERE ID = ?").arg(c::codeVariants);
    for (const Row r : rows)
        db.exec(update, {ShortCodeVariantsText(r.text(c::productName), r.text(c::shortCode)), r.integer(c::id)});
    tx.commit();
    // The count is of rows read, all of which were updated within the one transaction.
    return int(rows.size());
}

} // namespace kw
