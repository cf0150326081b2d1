#pragma once
// Order entry: the product list of the station's warehouse, the checks before an item is
// added, and the item itself (its line and its stock movement in one transaction).
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"
#include "service/consumption_line.h"

namespace kw {
class Database;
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
    OrderEntry(Database& db, const SessionState& session, QString table, QString waiter);

    const QString& table() const { return m_table; }
    const QString& waiter() const { return m_waiter; }
    QStringList categories();                      // "套餐" first, then splb in table order
    // Empty category and text: every product but consumables. A category: that category.
    // A text: number, name or short code contains it (consumables excluded).
    QList<ProductChoice> products(const QString& category = {}, const QString& text = {});

    ItemCheck check(const ProductChoice& p, double quantity);
    // Stores the line and moves the stock; returns the stored line.
    ConsumptionLine add(const ProductChoice& p, double quantity);

    const QList<ConsumptionLine>& added() const { return m_added; }
    // The kitchen ticket's list: names of the lines added here, equal names merged.
    QList<TicketItem> ticketItems() const;
    // Leaving the screen: the table's total is rewritten and its lock released.
    Money finish(Database& lockDb);

private:
    Database& m_db;
    const SessionState& m_session;
    QString m_table, m_waiter;
    QList<ConsumptionLine> m_added;
};

QString formatStock(double q);   // "0.##" between -1 and 1, else as stored
} // namespace kw
