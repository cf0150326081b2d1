#include "service/order_entry.h"

#include <algorithm>
#include <optional>
#include "data/formats.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/short_codes.h"
#include "data/limits.h"
#include "data/table_lock.h"
#include "data/tables.h"
#include "service/stock_ledger.h"

namespace kw {




OrderEntry::OrderEntry(Database& db, const SessionState& session, QString table, QString waiter, std::shared_ptr<TableLease> lease)
    : m_db(db), m_session(session), m_table(std::move(table)), m_waiter(std::move(waiter)), m_lease(std::move(lease)) {}

QStringList OrderEntry::categories() {
    QStringList list{QStringLiteral("套餐")};
    for (const Row r : m_db.query(QStringLiteral("SELECT 商品类别 FROM splb ORDER BY ID"))) list << r.text(tbl::splb::category);
    return list;
}

namespace {

const QString kConsumable = QStringLiteral("消耗品");
const QString kYes = QStringLiteral("是");

// The list's columns with the station's warehouse row joined in. A tracked product without a
// row there is not offered, so the window's limit counts only rows that are shown.
const QString kProductSelect = QStringLiteral(
    "SELECT s.商品编号, s.商品名称, s.商品简拼, s.商品类别, s.商品单位, s.成本单价, s.销售单价, s.是否计算, s.是否提成, "
    "s.是否打折, s.打折比例, w.商品单价 AS 库存均价, w.库存数量, s.ID FROM spb s "
    "LEFT JOIN kcbxx w ON w.商品编号 = s.商品编号 AND w.仓库名称 = ? "
    "WHERE (w.ID IS NOT NULL OR s.是否计算 IS NULL OR s.是否计算 <> ?) AND ");

// When a prefix matches more products than this, reading the catalog in its order finds a
// window of them sooner than collecting and sorting every match.
constexpr int kDensePrefix = 2000;

// The first text after every text that starts with `prefix`, in code point order (SQLite's
// BINARY, PostgreSQL's C and C.UTF-8 collations): the last character raised by one.
QString prefixEnd(QString prefix) {
    const char16_t last = prefix.back().unicode();
    const char16_t next = char16_t(last + 1);
    if (QChar::isLowSurrogate(last) ? last < 0xDFFF : last != 0xFFFF && !QChar::isSurrogate(last) && !QChar::isSurrogate(next)) {
        prefix.back() = QChar(next);
        return prefix;
    }
    return prefix + QString::fromUcs4(U"\U0010FFFF", 1);
}

// The text as typed, in upper and in lower case: short codes are stored in upper case, but
// one typed by hand may not be.
QStringList caseVariants(const QString& text) {
    QStringList v{text};
    for (const QString& t : {text.toUpper(), text.toLower()})
        if (!v.contains(t)) v << t;
    return v;
}

ProductChoice productOf(const Row& r) {
    namespace c = tbl::spb;
    ProductChoice p;
    p.number = r.text(c::productNo);
    p.name = r.text(c::productName);
    p.pinyin = r.text(c::shortCode);
    p.category = r.text(c::category);
    p.unit = r.text(c::unit);
    p.price = Money::fromDb(r.value(c::salePrice));
    p.tracked = r.text(c::stockTracked);
    p.commission = r.text(c::earnsCommission);
    p.discounted = r.text(c::discounted);
    p.ratio = r.isNull(c::discountRatio) ? 1.0 : r.number(c::discountRatio);
    if (p.isTracked()) {
        // The warehouse's average price is the cost, also when less than one unit is left.
        p.cost = Money::fromDb(r.value(u"库存均价"));   // kcbxx.商品单价, named apart from spb's
        p.stock = r.number(tbl::kcbxx::stockQty);
    } else {
        p.cost = Money::fromDb(r.value(c::costPrice));
    }
    p.key = r.integer(c::id);
    return p;
}

} // namespace

QList<ProductChoice> OrderEntry::products(const QString& category, const QString& text) {
    QList<ProductChoice> all;
    qint64 after = 0;
    for (;;) {
        ProductPage page = productPage(category, text, after, 1000);
        all += page.rows;
        if (!page.more || page.rows.isEmpty()) return all;
        after = page.rows.last().key;
    }
}

ProductPage OrderEntry::productPage(const QString& category, const QString& text, qint64 after, int limit) {
    // PostgreSQL plans a prepared statement once for all values after a few runs, and for a
    // rare category or a short code that plan reads the whole catalog in key order. These
    // windows are planned for their values (SET LOCAL: for this transaction only).
    std::optional<Transaction> planned;
    if (m_db.isPostgres()) {
        planned.emplace(m_db);
        m_db.exec(QStringLiteral("SET LOCAL plan_cache_mode = force_custom_plan"));
    }
    ProductPage page = readPage(category, text, after, limit);
    if (planned) planned->commit();
    return page;
}

ProductPage OrderEntry::readPage(const QString& category, const QString& text, qint64 after, int limit) {
    const QVariantList head{m_session.warehouseName, kYes};
    auto read = [&](const QString& where, const QVariantList& params) {
        QList<ProductChoice> rows;
        for (const Row r : m_db.query(kProductSelect + where + QStringLiteral(" AND s.ID > ? ORDER BY s.ID LIMIT ?"),
                                      head + params + QVariantList{after, limit}))
            rows << productOf(r);
        return rows;
    };

    ProductPage page;
    const QString s = text.trimmed();
    if (!category.isEmpty() || s.isEmpty()) {
        page.rows = category.isEmpty() ? read(QStringLiteral("s.商品类别 <> ?"), {kConsumable})
                                       : read(QStringLiteral("s.商品类别 = ?"), {category});
        page.more = page.rows.size() == limit;
        return page;
    }

    // Number and short code: prefix ranges, each served by its column's index.
    const QStringList variants = caseVariants(s);
    QVariantList bounds;
    for (int column = 0; column < 2; ++column)
        for (const QString& v : variants) bounds << v << prefixEnd(v);
    auto prefixOf = [&](const QString& table) {
        QStringList ranges;
        for (const QString& column : {QStringLiteral("商品编号"), QStringLiteral("商品简拼")})
            for (qsizetype i = 0; i < variants.size(); ++i)
                ranges << QStringLiteral("(%1%2 >= ? AND %1%2 < ?)").arg(table, column);
        return QLatin1Char('(') + ranges.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    };
    const QString prefix = prefixOf({});
    const int matches = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM spb WHERE ") + prefix +
                                        QStringLiteral(" LIMIT %1) m").arg(kDensePrefix + 1),
                                    bounds).toInt();
    // Few matches: their keys from the indexes, the rows by key. Many: the catalog in key
    // order, which meets a window of them soon. (Written out, because a planner that sees
    // only parameters would scan the whole catalog for the first and sort for the second.)
    QList<ProductChoice> byPrefix;
    if (matches > kDensePrefix) {
        byPrefix = read(QStringLiteral("s.商品类别 <> ? AND ") + prefixOf(QStringLiteral("s.")), QVariantList{kConsumable} + bounds);
    } else if (matches > 0) {
        byPrefix = read(QStringLiteral("s.商品类别 <> ? AND s.ID IN (SELECT ID FROM spb WHERE ") + prefix + QLatin1Char(')'),
                          QVariantList{kConsumable} + bounds);
    }

    // Name: contains, which no index serves. The names are scanned in their own index
    // (names and keys only: a fraction of the catalog's pages), the window then read by key.
    // Letters match in either case as SQLite's LIKE folds them, ASCII only. PostgreSQL's
    // ILIKE lower-cases every name it is given, which over a whole catalog costs more than
    // the scan itself: only names holding the text's first letter, in either case, get that
    // far, and the C collation makes it fold ASCII only, as SQLite does.
    QString nameMatch = QStringLiteral("商品名称 LIKE ? ESCAPE '!'");
    QVariantList nameParams{Database::likePattern(s)};
    const auto letter = std::find_if(s.begin(), s.end(), [](QChar c) { return c.toUpper() != c.toLower(); });
    if (m_db.isPostgres() && letter != s.end()) {
        nameMatch = QStringLiteral("CASE WHEN 商品名称 LIKE ? OR 商品名称 LIKE ? "
                                   "THEN 商品名称 ILIKE ? COLLATE \"C\" ESCAPE '!' ELSE FALSE END");
        nameParams = {Database::likePattern(QString(letter->toUpper())), Database::likePattern(QString(letter->toLower())),
                      Database::likePattern(s)};
    }
    // Another reading of the name (行 read háng) counts as a short code starting with the
    // text; the partial index of names with other readings serves it.
    const short_codes::Term other = short_codes::OnProduct(short_codes::How::Prefix, s);
    const QList<ProductChoice> byName =
        read(QStringLiteral("s.商品类别 <> ? AND s.ID IN (SELECT ID FROM spb WHERE %1 UNION SELECT ID FROM spb WHERE %2)")
                 .arg(nameMatch, other.where),
             QVariantList{kConsumable} + nameParams + other.params);

    // Both in catalog order: merge, once each, up to the window's size.
    qsizetype i = 0, j = 0;
    while (page.rows.size() < limit && (i < byPrefix.size() || j < byName.size())) {
        const bool takePrefix = j == byName.size() || (i < byPrefix.size() && byPrefix[i].key <= byName[j].key);
        const ProductChoice& p = takePrefix ? byPrefix[i] : byName[j];
        if (takePrefix && j < byName.size() && byName[j].key == p.key) ++j;
        page.rows << p;
        if (takePrefix) ++i;
        else ++j;
    }
    page.more = i < byPrefix.size() || j < byName.size() || byPrefix.size() == limit || byName.size() == limit;
    return page;
}

double OrderEntry::stockOf(const QString& product) {
    return m_db.scalar(QStringLiteral("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = ? AND 仓库名称 = ?"),
                       {product, m_session.warehouseName}).toDouble();
}

QList<StockLevel> OrderEntry::movedStock(const ProductChoice& p) {
    QList<StockLevel> moved;
    if (p.isSetMeal()) {
        // The components stock::sellSetMeal moves; one without a warehouse row moved nothing.
        for (const Row r : m_db.query(QStringLiteral("SELECT t.商品编号, w.库存数量 FROM tccf t "
                                                     "JOIN kcbxx w ON w.商品编号 = t.商品编号 AND w.仓库名称 = ? "
                                                     "WHERE t.套餐编号 = ? AND t.是否计算 = ? ORDER BY t.ID"),
                                      {m_session.warehouseName, p.number, kYes}))
            moved << StockLevel{r.text(tbl::tccf::productNo), r.number(tbl::kcbxx::stockQty)};
    } else if (p.isTracked()) {
        moved << StockLevel{p.number, stockOf(p.number)};
    }
    return moved;
}

ItemCheck OrderEntry::check(const ProductChoice& p, double quantity) {
    QList<Question> questions;
    if (quantity == 0) return Refusal::because(QStringLiteral("消费数量不能为0！"));
    if (const Refusal r = quantityRefusal(quantity); r.refused()) return r;
    if (!p.isSetMeal()) {
        if (p.isTracked() && p.stock < quantity) questions << Question::ask(QStringLiteral("库存不足，是否继续添加？"));
        return questions;
    }
    const RowSet parts = m_db.query(
        QStringLiteral("SELECT t.商品名称, t.数量, s.商品编号 AS 目录编号, w.库存数量, w.ID AS 库存行 FROM tccf t "
                       "LEFT JOIN spb s ON s.商品编号 = t.商品编号 "
                       "LEFT JOIN kcbxx w ON w.商品编号 = t.商品编号 AND w.仓库名称 = ? "
                       "WHERE t.套餐编号 = ? AND t.是否计算 = ? ORDER BY t.ID"),
        {m_session.warehouseName, p.number, kYes});
    for (const Row r : parts) {
        const QString component = r.text(tbl::tccf::productName);
        if (r.isNull(QStringLiteral("目录编号")))
            return Refusal::because(QStringLiteral("商品表中不存在") + p.name + QStringLiteral("的套餐成分：") + component);
        if (r.isNull(QStringLiteral("库存行")))
            return Refusal::because(m_session.warehouseName + QStringLiteral("不存在") + p.name + QStringLiteral("的套餐成分：") + component);
        if (quantity * r.number(tbl::tccf::componentQty) > r.number(tbl::kcbxx::stockQty))
            questions << Question::ask(p.name + QStringLiteral("的套餐成分：") + component + QStringLiteral("\r\n 库存不足，是否继续添加？"));
    }
    return questions;
}

// The stock rows an item moves are shared with every other bill: a deadlock there is run again.
Result<ConsumptionLine> OrderEntry::add(const ProductChoice& p, double quantity) {
    return RetryOnConflict(m_db, [&] { return addOnce(p, quantity); });
}

Result<ConsumptionLine> OrderEntry::addOnce(const ProductChoice& p, double quantity) {
    if (quantity == 0) return Refusal::because(QStringLiteral("消费数量不能为0！"));
    if (const Refusal r = quantityRefusal(quantity); r.refused()) return r;
    if (const Refusal r = amountRefusal(p.price); r.refused()) return r;
    if (!m_lease) return Refusal::because(QString::fromUtf16(kTableBusyMessage));
    if (const Refusal r = m_lease->require(m_table); r.refused()) return r;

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
