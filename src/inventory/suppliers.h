#pragma once
// The supplier list (ghs): search, add, modify, delete. 公司简拼 is always the pinyin initials
// of the stored name, built here, so a renamed supplier's code follows its name.
#include <QList>
#include <QString>
#include "data/records.h"
#include "data/refusal.h"

namespace kw {
class Database;

// A supplier pick list entry: the name shown, the number carried.
struct SupplierChoice {
    QString supplierNo, companyName;
};

class Suppliers {
public:
    explicit Suppliers(Database& db) : m_db(db) {}

    // Empty text: every supplier. Otherwise the suppliers whose number, else name, else code
    // contains the text (the first of the three that finds any); table order.
    QList<rec::Supplier> find(const QString& text);
    QList<SupplierChoice> choices();

    // The boxes' values are trimmed and the code rebuilt from the name. On success `s` holds
    // what was stored.
    Refusal add(rec::Supplier& s);
    // The number picks the row and is never changed.
    Refusal modify(rec::Supplier& s);
    // Documents that name the supplier keep its number and name.
    void remove(const QString& supplierNo);

    static QString codeOf(const QString& companyName);

private:
    Database& m_db;
};

} // namespace kw
