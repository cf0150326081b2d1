/*
 * Table model of the products for one category or search text, loaded in pages of kWindow rows
 * through OrderEntry::productPage. fill resets the model and reads the first page. fetchMore asks
 * for the page after the last row's key and inserts it. updateStock patches the stock column,
 * finding rows by product number through the m_rowOf index. With nothing loaded, the model still
 * reports one blank row.
 */
#include "service/product_list_model.h"

#include "data/formats.h"

#include <iterator>
#include "data/database.h"

namespace kw {

namespace {
// The order must match the column enum. The static_assert checks only the count.
const char16_t* const kHeaders[] = {u"商品编号", u"商品名称", u"商品简拼", u"商品类别", u"商品单位", u"成本单价",
                                    u"销售单价", u"是否计算", u"是否提成", u"是否打折", u"打折比例", u"库存数量"};
static_assert(std::size(kHeaders) == ProductListModel::ColumnCount);
} // namespace

ProductListModel::ProductListModel(OrderEntry& entry, QObject* parent) : QAbstractTableModel(parent), m_entry(entry) {}

void ProductListModel::fill(const QString& category, const QString& text) {
    beginResetModel();
    m_category = category;
    m_text = text.trimmed();
    m_rows.clear();
    m_rows.squeeze();   // a long list read before gives its memory back
    m_rowOf.clear();
    m_rowOf.squeeze();
    m_more = false;
    try {
        append(m_entry.productPage(m_category, m_text, 0, kWindow));
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void ProductListModel::append(const ProductPage& page) {
    for (const ProductChoice& p : page.rows) {
        // If a product number appears twice, the index keeps the later row.
        m_rowOf.insert(p.number, int(m_rows.size()));
        m_rows << p;
    }
    // A page that claims more but brings no rows stops paging, so views do not keep requesting
    // pages without end.
    m_more = page.more && !page.rows.isEmpty();
}

const ProductChoice* ProductListModel::product(int row) const {
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

int ProductListModel::rowOf(const QString& number) const { return m_rowOf.value(number, -1); }

QString ProductListModel::cell(int row, int column) const {
    const ProductChoice* p = product(row);
    if (!p) return {};
    switch (column) {
    case Number: return p->number;
    case Name: return p->name;
    case Pinyin: return p->pinyin;
    case Category: return p->category;
    case Unit: return p->unit;
    case Cost: return p->cost.toString();
    case Price: return p->price.toString();
    case Tracked: return p->tracked;
    case Commission: return p->commission;
    case Discounted: return p->discounted;
    case Ratio: return QString::number(p->ratio, 'f', 2);
    case Stock: return formatQuantity(p->stock);
    default: return {};
    }
}

void ProductListModel::updateStock(const QList<StockLevel>& levels) {
    for (const StockLevel& l : levels) {
        const int row = rowOf(l.product);
        if (row < 0) continue;
        m_rows[row].stock = l.stock;
        const QModelIndex i = index(row, Stock);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }
}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The single row shown for an empty model has blank cells, because product() returns null for
    // it.
    return m_rows.isEmpty() ? 1 : int(m_rows.size());
}

int ProductListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant ProductListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf16(kHeaders[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ProductListModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_more; }

void ProductListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !m_more) return;
    ProductPage page;
    try {
        // m_rows is not empty here, because m_more becomes true only after a page that brought
        // rows.
        page = m_entry.productPage(m_category, m_text, m_rows.last().key, kWindow);
    } catch (const DbError& e) {
        // Only DbError stops paging and is reported. Any other exception propagates to the caller.
        m_more = false;
        emit loadFailed(e.message());
        return;
    }
    // An empty page ends paging without calling beginInsertRows, which would otherwise get a last
    // row smaller than its first.
    if (page.rows.isEmpty()) {
        m_more = false;
        return;
    }
    // With 100 rows loaded and a 50-row page, rows 100 to 149 are inserted.
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(page.rows.size()) - 1);
    append(page);
    endInsertRows();
}

} // namespace kw
