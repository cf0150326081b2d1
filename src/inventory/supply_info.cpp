/*
 * Sums a tab's supplier lines per product over a date range, lists one product's lines, and feeds
 * both results to two Qt table models. tablesOf picks the line table, the header table and the
 * kind's column names. sourceOf turns a SupplyFilter into a shared FROM … WHERE with positional
 * parameters. summary and details each add their own SELECT and conditions to that shared part.
 * The models are reset whole by setLines and show one blank, data-less row when empty.
 * SupplyTexts::of gives the wording that both the models and the dialog show.
 */
#include "inventory/supply_info.h"

#include "data/database.h"
#include "data/formats.h"
#include "data/short_codes.h"
#include "data/tables.h"

namespace kw {

namespace {

// The line table of a tab and the header table that knows each document's supplier number.
struct SupplyTables {
    // tablesOf fills these fields by position, so its brace lists must keep this order: line
    // table, header table, then the document-number, date and quantity column names.
    QString lines, headers, documentNo, date, quantity;
};

// Any kind other than Purchases gets the return tables. These names are pasted into SQL with arg()
// and not bound as parameters, so they come only from these literals.
SupplyTables tablesOf(SupplyKind kind) {
    if (kind == SupplyKind::Purchases)
        return {QStringLiteral("cgxx"), QStringLiteral("cgjl"), QStringLiteral("采购单号"), QStringLiteral("采购日期"),
                QStringLiteral("采购数量")};
    return {QStringLiteral("thxx"), QStringLiteral("thd"), QStringLiteral("退货单号"), QStringLiteral("退货日期"),
            QStringLiteral("退货数量")};
}

// FROM … WHERE of the lines a filter selects, with their parameters. The lines carry the
// supplier's name only, which a renamed or re-used name makes ambiguous, so the supplier is
// matched by number through the document's header (unique on the document number). Dates
// are "yyyy-MM-dd" texts, so a text range is a date range.
struct LineSource {
    QString sql;
    QVariantList params;
};

// The supplier join is added only when a supplier number is given. Without one, lines are counted
// whether or not they have a header row.
LineSource sourceOf(const SupplyTables& t, const SupplyFilter& f) {
    LineSource s;
    s.sql = QStringLiteral(" FROM %1 l").arg(t.lines);
    if (!f.supplierNo.isEmpty()) s.sql += QStringLiteral(" JOIN %1 h ON h.%2 = l.%2").arg(t.headers, t.documentNo);
    s.sql += QStringLiteral(" WHERE l.%1 >= ? AND l.%1 <= ?").arg(t.date);
    // The two date parameters always come first. A caller that appends SQL after s.sql must append
    // its parameters after s.params in the same order, as summary and details do.
    s.params << f.from.toString(QStringLiteral("yyyy-MM-dd")) << f.to.toString(QStringLiteral("yyyy-MM-dd"));
    if (!f.supplierNo.isEmpty()) {
        s.sql += QStringLiteral(" AND h.供货商编号 = ?");
        s.params << f.supplierNo;
    }
    return s;
}

} // namespace

// In the query below, %1 is the quantity column and %2 the shared FROM … WHERE. %3 is an extra
// product condition, which must begin with " AND" because it follows that WHERE. %4 is the line
// table again, joined back on each group's lowest ID to take that line's product name.
QList<SupplySummaryLine> SupplyInfo::summary(const SupplyFilter& f) {
    const SupplyTables t = tablesOf(f.kind);
    const LineSource src = sourceOf(t, f);
    // One grouped pass; each product's first line gives its place and its name. The amounts
    // are integer ten-thousandths, summed exactly (PostgreSQL's numeric sum cast back).
    const QString sql = QStringLiteral(
        "SELECT g.商品编号, n.商品名称, g.qty, g.amount FROM ("
        "SELECT l.商品编号, MIN(l.ID) AS first_id, SUM(l.%1) AS qty, CAST(SUM(l.合计金额) AS BIGINT) AS amount%2%3 GROUP BY l.商品编号"
        ") g JOIN %4 n ON n.ID = g.first_id ORDER BY g.first_id");
    RowSet rows;
    if (f.productText.isEmpty()) {
        // With no product text, %3 is an empty string, so every product in the date range and
        // supplier is summed.
        rows = m_db.query(sql.arg(t.quantity, src.sql, QString(), t.lines), src.params);
    } else {
        // The short code, or another reading of the product's name.
        const short_codes::Term other = short_codes::OfProduct(short_codes::How::Equals, f.productText, QStringLiteral("l.商品编号"));
        // The three matches run in order: number, then name, then short code or the other reading.
        // The first one that returns a row wins, so a text that is one product's number and
        // another's name finds only the first. If all three find nothing, rows keeps the last,
        // empty result.
        const std::pair<QString, QVariantList> matches[] = {
            {QStringLiteral(" AND l.商品编号 = ?"), {f.productText}},
            {QStringLiteral(" AND l.商品名称 = ?"), {f.productText}},
            {QStringLiteral(" AND (l.商品简拼 = ? OR %1)").arg(other.where), QVariantList{f.productText} + other.params},
        };
        for (const auto& [match, args] : matches) {
            // src.params come before args, matching the order of the ? marks: dates, then the
            // optional supplier, then the match's own.
            rows = m_db.query(sql.arg(t.quantity, src.sql, match, t.lines), src.params + args);
            if (!rows.isEmpty()) break;
        }
    }
    // A year holds up to one row per product: each column is looked up by name once, not per row.
    const Column no = rows.column(tbl::cgxx::productNo), name = rows.column(tbl::cgxx::productName), qty = rows.column(u"qty"),
                 amount = rows.column(u"amount");
    QList<SupplySummaryLine> out;
    out.reserve(rows.size());
    // The quantity is read as a double. The amount comes from the BIGINT sum through
    // Money::fromDb, so the total is never rounded through floating point.
    for (const Row r : rows)
        out << SupplySummaryLine{r.text(no), r.text(name), r.value(qty).toDouble(), Money::fromDb(r.value(amount))};
    return out;
}

// This reuses sourceOf, so the dates and supplier match the summary's. f.productText is ignored
// here: the product is the productNo taken from a summary row, bound last after src.params.
QList<SupplyDetailLine> SupplyInfo::details(const SupplyFilter& f, const QString& productNo) {
    const SupplyTables t = tablesOf(f.kind);
    const LineSource src = sourceOf(t, f);
    const RowSet rows = m_db.query(
        QStringLiteral("SELECT l.%1 AS doc_no, l.供货单位, l.商品编号, l.商品名称, l.商品单价, l.%2 AS qty, l.合计金额%3"
                       " AND l.商品编号 = ? ORDER BY l.ID").arg(t.documentNo, t.quantity, src.sql),
        src.params + QVariantList{productNo});
    QList<SupplyDetailLine> out;
    out.reserve(rows.size());
    for (const Row r : rows)
        out << SupplyDetailLine{r.text(u"doc_no"), r.text(tbl::cgxx::supplier), r.text(tbl::cgxx::productNo),
                                r.text(tbl::cgxx::productName), Money::fromDb(r.value(tbl::cgxx::unitPrice)), r.number(u"qty"),
                                Money::fromDb(r.value(tbl::cgxx::total))};
    return out;
}

// The fields are filled by position: summaryCaption, detailCaption, quantityHeader,
// documentHeader, priceHeader. Any kind other than Purchases gets the return wording.
SupplyTexts SupplyTexts::of(SupplyKind kind) {
    if (kind == SupplyKind::Purchases)
        return {QStringLiteral("采购汇总"), QStringLiteral("采购商品详细"), QStringLiteral("采购数量"), QStringLiteral("采购单号"),
                QStringLiteral("采购单价")};
    return {QStringLiteral("退货汇总"), QStringLiteral("退货商品详细"), QStringLiteral("退货数量"), QStringLiteral("退货单号"),
            QStringLiteral("退货单价")};
}

// ---- models ---------------------------------------------------------------------------------

namespace {
// Columns from firstFigure onward are the figures and align right. Earlier columns get a null
// QVariant and keep the view's default. Summary passes 2, so quantity and amount align right;
// details passes 4, so unit price, quantity and amount do.
QVariant rightAligned(int column, int firstFigure) {
    return column >= firstFigure ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
}
} // namespace

// m_total is cleared before summing, so calling this again replaces the total instead of adding to
// it. total() therefore always matches the current lines.
void SupplySummaryModel::setLines(SupplyKind kind, QList<SupplySummaryLine> lines) {
    beginResetModel();
    m_kind = kind;
    m_lines = std::move(lines);
    m_total = {};
    for (const SupplySummaryLine& l : m_lines) m_total += l.amount;
    endResetModel();
}

// Never fewer than one row: an empty result shows one blank row, and data() returns nothing for it
// because its row is not below m_lines.size().
int SupplySummaryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max<int>(1, m_lines.size()); }
int SupplySummaryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant SupplySummaryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size()) return {};
    if (role == Qt::TextAlignmentRole) return rightAligned(index.column(), 2);
    if (role != Qt::DisplayRole) return {};
    const SupplySummaryLine& l = m_lines.at(index.row());
    switch (index.column()) {
    case 0: return l.productNo;
    case 1: return l.productName;
    case 2: return formatQuantity(l.quantity);
    case 3: return l.amount.toString();
    default: return {};
    }
}

// Only the quantity header depends on the kind. It follows the m_kind that setLines sets inside
// its model reset.
QVariant SupplySummaryModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    switch (section) {
    case 0: return QStringLiteral("商品编号");
    case 1: return QStringLiteral("商品名称");
    case 2: return SupplyTexts::of(m_kind).quantityHeader;
    case 3: return QStringLiteral("合计金额");
    default: return {};
    }
}

// Unlike the summary, this model keeps no total.
void SupplyDetailModel::setLines(SupplyKind kind, QList<SupplyDetailLine> lines) {
    beginResetModel();
    m_kind = kind;
    m_lines = std::move(lines);
    endResetModel();
}

// As in the summary model, an empty list still shows one blank row.
int SupplyDetailModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max<int>(1, m_lines.size()); }
int SupplyDetailModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QVariant SupplyDetailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size()) return {};
    if (role == Qt::TextAlignmentRole) return rightAligned(index.column(), 4);
    if (role != Qt::DisplayRole) return {};
    const SupplyDetailLine& l = m_lines.at(index.row());
    switch (index.column()) {
    case 0: return l.documentNo;
    case 1: return l.supplier;
    case 2: return l.productNo;
    case 3: return l.productName;
    case 4: return l.unitPrice.toString();
    case 5: return formatQuantity(l.quantity);
    case 6: return l.amount.toString();
    default: return {};
    }
}

// The header texts of columns 0, 4 and 5 follow m_kind; the rest are fixed.
QVariant SupplyDetailModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    const SupplyTexts t = SupplyTexts::of(m_kind);
    switch (section) {
    case 0: return t.documentHeader;
    case 1: return QStringLiteral("供货商");
    case 2: return QStringLiteral("商品编号");
    case 3: return QStringLiteral("商品名称");
    case 4: return t.priceHeader;
    case 5: return t.quantityHeader;
    case 6: return QStringLiteral("合计金额");
    default: return {};
    }
}

} // namespace kw
