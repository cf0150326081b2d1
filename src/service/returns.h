#pragma once
// Corrections of an open bill: returning part of a line, gifts, cancelling a gift, and
// cancelling a bill that has no lines yet. Each change is one transaction under the lease of
// the line's table, and each write names the state it expects, so a second workstation or a
// second click finds the line changed and gets the refusal instead of a double change.
#include <QString>
#include <optional>
#include "data/refusal.h"
#include "service/consumption_line.h"

namespace kw {
class Database;
class TableLease;
struct SessionState;

struct LineKey { QString table, product, orderId; };

inline const QString kLineGoneMessage = QStringLiteral("此消费商品已不存在，请刷新后重试。");

// Opening the return screen: a refusal, or none when the line may be returned from.
Refusal ReturnRefusal(const ConsumptionLine& line);
double Returnable(const ConsumptionLine& line);
// Leaving the quantity box: a quantity above the returnable one gives this message.
Refusal ReturnQuantityRefusal(const ConsumptionLine& line, double quantity);
// The question asked before the return is stored.
QString ReturnQuestion(const ConsumptionLine& line, double quantity);
// The line's returned quantity grows, a negative return line is added, and the stock comes
// back to the station's warehouse.
Refusal ConfirmReturn(Database& db, const TableLease& lease, const SessionState& s, const LineKey& key, double quantity,
                      const QString& remark, ConsumptionLine* added = nullptr);

Refusal GiftRefusal(const ConsumptionLine& line);
QString GiftQuestion(const ConsumptionLine& line);
Refusal GiftLine(Database& db, const TableLease& lease, const LineKey& key);
QString CancelGiftQuestion(const ConsumptionLine& line);
Refusal CancelGift(Database& db, const TableLease& lease, const LineKey& key);

inline const QString kBillHasLinesMessage = QStringLiteral("账单已经消费，禁止此项操作！");
// "账单已经消费，禁止此项操作！" when the table has lines.
Refusal CancelBillRefusal(Database& db, const QString& table);
// Frees an occupied table without lines: "预订" when a pending reservation exists, else
// "可用" goes to freedState. Lines and state are checked by the freeing statement itself.
Refusal CancelBill(Database& db, const TableLease& lease, const QString& table, QString* freedState = nullptr);
// The state a freed table returns to.
QString FreedTableState(Database& db, const QString& table);

std::optional<ConsumptionLine> FindLine(Database& db, const LineKey& key);
} // namespace kw
