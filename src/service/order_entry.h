#pragma once
// Order entry: the product list of the station's warehouse, the checks before an item is
// added, and the item itself (its line and its stock movement in one transaction).
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include "data/money.h"
#include "data/refusal.h"
#include "data/consumption_line.h"

namespace kw {
class Database;
class TableLease;
struct SessionState;

struct ProductChoice {
    QString number, name, pinyin, category, unit;
    Money cost, price;
    QString tracked, commission, discounted;   // 是/否 texts
    double ratio = 1;
    double stock = 0;                          // the station's warehouse; 0 when untracked
    qint64 key = 0;                            // spb.ID: the list's order, where a window ends
    bool isSetMeal() const { return category == u"套餐"; }
    bool isTracked() const { return tracked == u"是"; }
};

// What the screen must do before adding: show a refusal, or ask each question (Yes/No) in turn.
using ItemCheck = Result<QList<Question>>;

struct TicketItem { QString name; double quantity = 0; };

// One window of the product list: rows in catalog order, and whether more follow.
struct ProductPage {
    QList<ProductChoice> rows;
    bool more = false;
};

// The station's stock of one product, read fresh.
struct StockLevel { QString product; double stock = 0; };

class OrderEntry {
public:
    // Every item is stored under the table's lease, which finish() gives back.
    OrderEntry(Database& db, const SessionState& session, QString table, QString waiter, std::shared_ptr<TableLease> lease);

    const QString& table() const { return m_table; }
    const QString& waiter() const { return m_waiter; }
    QStringList categories();                      // "套餐" first, then splb in table order
    // Empty category and text: every product but consumables. A category: that category.
    // A text (trimmed): the number or the short code starts with it, or the name contains it
    // (consumables excluded); % and _ are plain characters. Letters match in either case.
    // A tracked product without a row in the station's warehouse is never offered.
    QList<ProductChoice> products(const QString& category = {}, const QString& text = {});
    // The same list one window at a time: at most `limit` rows after the row whose key is
    // `after` (0: from the start). Number and short code are searched through their indexes;
    // names are scanned in the index that holds only names and keys.
    ProductPage productPage(const QString& category, const QString& text, qint64 after, int limit);

    // The station's stock of a product now; 0 without a warehouse row.
    double stockOf(const QString& product);
    // After an item of p: fresh stock of what it moved, p itself when tracked, a set meal's
    // tracked components otherwise, so that the list refreshes only those rows.
    QList<StockLevel> movedStock(const ProductChoice& p);

    ItemCheck check(const ProductChoice& p, double quantity);
    // Stores the line and moves the stock; returns the stored line. Refused for a quantity
    // out of range, a product no longer in the catalog, or a table that is no longer occupied
    // (checked by the store in the same transaction).
    Result<ConsumptionLine> add(const ProductChoice& p, double quantity);

    const QList<ConsumptionLine>& added() const { return m_added; }
    // The kitchen ticket's list: names of the lines added here, equal names merged.
    QList<TicketItem> ticketItems() const;
    // Leaving the screen: the table's total is rewritten and the lease given back.
    Money finish();

private:
    Result<ConsumptionLine> addOnce(const ProductChoice& p, double quantity);
    ProductPage readPage(const QString& category, const QString& text, qint64 after, int limit);
    Database& m_db;
    const SessionState& m_session;
    QString m_table, m_waiter;
    std::shared_ptr<TableLease> m_lease;
    QList<ConsumptionLine> m_added;
};

} // namespace kw
