#pragma once
// Order entry: the product list of the station's warehouse, the checks before an item is
// added, and the item itself (its line and its stock movement in one transaction).
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include "data/money.h"
#include "data/refusal.h"
#include "service/consumption_line.h"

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
    bool isSetMeal() const { return category == u"套餐"; }
    bool isTracked() const { return tracked == u"是"; }
};

// What the screen must do before adding: show a refusal, or ask each question (Yes/No) in turn.
struct ItemCheck {
    QString refusal;
    QStringList questions;
};

struct TicketItem { QString name; double quantity = 0; };

class OrderEntry {
public:
    // Every item is stored under the table's lease, which finish() gives back.
    OrderEntry(Database& db, const SessionState& session, QString table, QString waiter, std::shared_ptr<TableLease> lease);

    const QString& table() const { return m_table; }
    const QString& waiter() const { return m_waiter; }
    QStringList categories();                      // "套餐" first, then splb in table order
    // Empty category and text: every product but consumables. A category: that category.
    // A text: number, name or short code contains it (consumables excluded).
    QList<ProductChoice> products(const QString& category = {}, const QString& text = {});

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
    Database& m_db;
    const SessionState& m_session;
    QString m_table, m_waiter;
    std::shared_ptr<TableLease> m_lease;
    QList<ConsumptionLine> m_added;
};

QString formatStock(double q);   // "0.##" between -1 and 1, else as stored
} // namespace kw
