#pragma once
// The service screens as the main window opens them from its command outcomes. Each shows
// its own refusals, questions and store errors (never throws) and returns true when the
// board must be refreshed.
#include <QString>
#include <QStringList>
#include <memory>
#include "service/open_bill.h"
#include "service/returns.h"

class QWidget;

namespace kw {
struct CommandOutcome;
class TableLease;
using LeasePtr = std::shared_ptr<TableLease>;

// "宾客开单" for o.table under o.lease, then "增加消费商品" when the operator goes straight
// on (the lease goes along). The lease ends with the last screen on every path.
bool openBillScreen(QWidget* parent, const CommandOutcome& o);
// Seating a reservation: without a lease, the table's lease is taken here.
bool openBillScreen(QWidget* parent, const OpenBillContext& ctx, LeasePtr lease = nullptr);
// "增加消费商品" for o.table with o.waiter under o.lease.
bool orderEntryScreen(QWidget* parent, const CommandOutcome& o);
bool orderEntryScreen(QWidget* parent, const QString& table, const QString& waiter, LeasePtr lease);
// The line commands, on the board's selected consumption line, under the lease of its table.
bool returnDishScreen(QWidget* parent, const LineKey& key, const LeasePtr& lease);
bool giftDishScreen(QWidget* parent, const LineKey& key, const LeasePtr& lease);
bool cancelGiftScreen(QWidget* parent, const LineKey& key, const LeasePtr& lease);
// "宾客退单" on a table without lines.
bool cancelBillScreen(QWidget* parent, const QString& table, const LeasePtr& lease);

// The key of a consumption line from the board grid's cells (table, product, line number).
inline LineKey lineKeyOf(const QStringList& cells) { return {cells.value(0), cells.value(2), cells.value(17)}; }

} // namespace kw
