#pragma once
// Stock movements of the front desk: a sale lowers, a guest return restores the stock of the
// station's warehouse and of the product as a whole. Set meals move their tracked components.
// Missing ledger rows are skipped, never created; stock may go negative.
#include <QString>

namespace kw {
class Database;

namespace stock {
// A tracked product (是否计算 "是") sold n times.
void sellProduct(Database& db, const QString& product, double n, const QString& warehouse);
// A set meal sold n times: each tracked component moves n × its quantity.
void sellSetMeal(Database& db, const QString& setMeal, double n, const QString& warehouse);
// A guest return of r: tracked lines restore r, set meals their tracked components.
void returnLine(Database& db, const QString& product, const QString& category, bool tracked,
                double r, const QString& warehouse);
} // namespace stock
} // namespace kw
