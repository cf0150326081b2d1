#pragma once
// "供货信息": what was bought from (or returned to) suppliers per product over a date range —
// one summary row per product in the order of its first line, and the lines of one product.
#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include "data/money.h"

namespace kw {
class Database;

enum class SupplyKind { Purchases, Returns };   // cgxx/cgjl, thxx/thd

struct SupplyFilter {
    SupplyKind kind = SupplyKind::Purchases;
    QDate from, to;          // inclusive
    QString supplierNo;      // empty: every supplier
    QString productText;     // empty, or a product's number, name or pinyin initials (exact)
};

struct SupplySummaryLine {
    QString productNo, productName;   // the name of the product's first line
    double quantity = 0;
    Money amount;
};

struct SupplyDetailLine {
    QString documentNo, supplier, productNo, productName;
    Money unitPrice;
    double quantity = 0;
    Money amount;
};

class SupplyInfo {
public:
    explicit SupplyInfo(Database& db) : m_db(db) {}
    // One grouped pass over the lines; the product text matches the number, else the name,
    // else the initials (the first that finds lines).
    QList<SupplySummaryLine> summary(const SupplyFilter& f);
    // The product's lines under the same dates and supplier, in entry order.
    QList<SupplyDetailLine> details(const SupplyFilter& f, const QString& productNo);

private:
    Database& m_db;
};

// The wording of one tab.
struct SupplyTexts {
    QString summaryCaption, detailCaption, quantityHeader, documentHeader, priceHeader;
    static SupplyTexts of(SupplyKind kind);
};

// The two grids. No rows: one blank row.
class SupplySummaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setLines(SupplyKind kind, QList<SupplySummaryLine> lines);
    const QList<SupplySummaryLine>& lines() const { return m_lines; }
    Money total() const { return m_total; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    SupplyKind m_kind = SupplyKind::Purchases;
    QList<SupplySummaryLine> m_lines;
    Money m_total;
};

class SupplyDetailModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setLines(SupplyKind kind, QList<SupplyDetailLine> lines);
    const QList<SupplyDetailLine>& lines() const { return m_lines; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    SupplyKind m_kind = SupplyKind::Purchases;
    QList<SupplyDetailLine> m_lines;
};

} // namespace kw
