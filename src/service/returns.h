#pragma once
// Corrections of an open bill: returning part of a line, gifts, cancelling a gift, and
// cancelling a bill that has no lines yet. Each change is one transaction under the lease of
// the line's table, and each write names the state it expects, so a second workstation or a
// second click finds the line changed and gets the refusal instead of a double change.
#include <QString>
#include <QStringList>
#include <optional>
#include "data/refusal.h"
#include "data/consumption_line.h"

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
Question ReturnQuestion(const ConsumptionLine& line, double quantity);
// The line's returned quantity grows, a negative return line is added, and the stock comes
// back to the station's warehouse.
Refusal ConfirmReturn(Database& db, const TableLease& lease, const SessionState& s, const LineKey& key, double quantity,
                      const QString& remark, ConsumptionLine* added = nullptr);

Refusal GiftRefusal(const ConsumptionLine& line);
Question GiftQuestion(const ConsumptionLine& line);
Refusal GiftLine(Database& db, const TableLease& lease, const LineKey& key);
Question CancelGiftQuestion(const ConsumptionLine& line);
Refusal CancelGift(Database& db, const TableLease& lease, const LineKey& key);

inline const QString kBillHasLinesMessage = QStringLiteral("账单已经消费，禁止此项操作！");
inline const QString kMainTableCancelMessage = QStringLiteral("此餐台是合并账单的主台，请先拆分账单。");
// "账单已经消费，禁止此项操作！" when the table has lines; a main table with tables merged
// into it is refused too, as their bill would lose its main table.
Refusal CancelBillRefusal(Database& db, const QString& table);
// The tables a cancellation changes, for its lease: the table, and the main table of a
// merged bill it belongs to (its merge records change).
QStringList CancelBillTables(Database& db, const QString& table);
// Frees an occupied table without lines: "预订" when a pending reservation exists, else
// "可用" goes to freedState. Lines and state are checked by the freeing statement itself.
// A table merged into another bill leaves it; a main table left alone stops being one.
Refusal CancelBill(Database& db, const TableLease& lease, const QString& table, QString* freedState = nullptr);

std::optional<ConsumptionLine> FindLine(Database& db, const LineKey& key);
} // namespace kw
