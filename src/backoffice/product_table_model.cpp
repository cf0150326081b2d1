/*
 * Table model over a product catalog that loads products kWindow rows at a time. fill runs the
 * filter's query and loads the first window. The view then calls fetchMore, which continues after
 * the ID of the last loaded row for as long as the previous window came back full. m_total holds
 * the full count when more windows exist, and single rows are refreshed or removed in place with
 * the count kept in step. headerData's list is indexed by the same column numbers that cellText
 * switches on.
 */
#include "backoffice/product_table_model.h"

#include "data/database.h"
#include "data/formats.h"
#include "data/tables.h"

namespace kw {

ProductTableModel::ProductTableModel(Catalog& catalog, QObject* parent) : QAbstractTableModel(parent), m_catalog(catalog) {}

int ProductTableModel::fill(const ProductFilter& filter) {
    beginResetModel();
    m_rows.clear();
    m_more = false;
    m_total = 0;
    try {
        m_query = m_catalog.productQuery(filter);
        m_rows = m_catalog.productPage(m_query, 0, kWindow);
        // A full window means more may follow, so the count query runs; otherwise the loaded rows
        // are the total.
        m_more = m_rows.size() == kWindow;
        m_total = m_more ? m_catalog.productCount(m_query) : int(m_rows.size());
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
    return m_total;
}

void ProductTableModel::refreshRow(int row) {
    if (!product(row)) return;
    // The product is read again by its number; if the catalog no longer has it, its row is
    // removed.
    if (auto p = m_catalog.product(m_rows.at(row).productNo)) {
        m_rows[row] = *p;
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    } else {
        removeProductRow(row);
    }
}

void ProductTableModel::removeProductRow(int row) {
    if (!product(row)) return;
    // rowCount never drops below 1, so removing the last row is reported as a reset instead of a
    // removal that the row count would contradict.
    if (m_rows.size() == 1) {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    } else {
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
    // Kept from going below 0.
    m_total = std::max(0, m_total - 1);
}

QString ProductTableModel::cellText(const rec::Product& p, int column) {
    auto yn = [](const std::optional<YesNo>& v) { return v ? toText(*v) : QString(); };
    switch (column) {
    case Number: return p.productNo;
    case Name: return p.productName;
    case ShortCode: return p.shortCode;
    case Category: return p.category;
    case Unit: return p.unit;
    case Cost: return p.costPrice.toString();
    case Price: return p.salePrice.toString();
    case Tracked: return yn(p.stockTracked);
    case Commission: return yn(p.earnsCommission);
    case Alarm: return formatQuantity(p.alarmStock);
    case Discounted: return yn(p.discounted);
    case Ratio: return ratioText(p.discountRatio);
    default: return {};
    }
}

int ProductTableModel::rowCount(const QModelIndex& parent) const {
    // Always at least one row, so an empty result shows one blank line; data gives empty text for
    // it.
    return parent.isValid() ? 0 : std::max(1, int(m_rows.size()));
}

int ProductTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ProductTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const rec::Product* p = product(index.row());
    if (role == Qt::DisplayRole) return p ? cellText(*p, index.column()) : QString();
    if (role == Qt::TextAlignmentRole) {
        const bool number = index.column() == Cost || index.column() == Price || index.column() == Alarm || index.column() == Ratio;
        // Cost, price, alarm stock and ratio are right-aligned as numbers.
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant ProductTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    namespace c = tbl::spb;
    static const QStringView kHeaders[] = {c::productNo, c::productName, c::shortCode, c::category, c::unit, c::costPrice,
                                           c::salePrice, c::stockTracked, c::earnsCommission, c::alarmStock, c::discounted,
                                           c::discountRatio};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return kHeaders[section].toString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ProductTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_more; }

void ProductTableModel::fetchMore(const QModelIndex& parent) {
    // fetchMore continues from the last loaded row, so an empty model never fetches.
    if (parent.isValid() || !m_more || m_rows.isEmpty()) return;
    QList<rec::Product> page;
    try {
        page = m_catalog.productPage(m_query, m_rows.last().id, kWindow);
    } catch (const DbError& e) {
        // A store error stops further fetching and is reported through loadFailed instead of being
        // thrown into the view.
        m_more = false;
        emit loadFailed(e.message());
        return;
    }
    // A short window marks the end.
    m_more = page.size() == kWindow;
    if (page.isEmpty()) return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(page.size()) - 1);
    m_rows += page;
    endInsertRows();
}

} // namespace kw
