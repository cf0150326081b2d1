#pragma once
// Corrections of an open bill: returning part of a line, gifts, cancelling a gift, and
// cancelling a bill that has no lines yet. Each change is one transaction.
#include <QString>
#include <optional>
#include "service/consumption_line.h"

namespace kw {
class Database;
struct SessionState;

struct LineKey { QString table, product, orderId; };

// Opening the return screen: refusal text, or empty with the line.
QString ReturnRefusal(const ConsumptionLine& line);
double Returnable(const ConsumptionLine& line);
// Leaving the quantity box: a quantity above the returnable one gives this message.
QString ReturnQuantityRefusal(const ConsumptionLine& line, double quantity);
// The question asked before the return is stored.
QString ReturnQuestion(const ConsumptionLine& line, double quantity);
// Refusal text, or empty when stored: the line's returned quantity grows, a negative return
// line is added, and the stock comes back to the station's warehouse.
QString ConfirmReturn(Database& db, const SessionState& s, const LineKey& key, double quantity, const QString& remark,
                      ConsumptionLine* added = nullptr);

QString GiftRefusal(const ConsumptionLine& line);
QString GiftQuestion(const ConsumptionLine& line);
void GiftLine(Database& db, const LineKey& key);
QString CancelGiftQuestion(const ConsumptionLine& line);
void CancelGift(Database& db, const LineKey& key);

// "账单已经消费，禁止此项操作！" when the table has lines, else empty.
QString CancelBillRefusal(Database& db, const QString& table);
// Frees the table: "预订" when a pending reservation exists, else "可用".
QString CancelBill(Database& db, const QString& table);
// The state a freed table returns to.
QString FreedTableState(Database& db, const QString& table);

std::optional<ConsumptionLine> FindLine(Database& db, const LineKey& key);
} // namespace kw
