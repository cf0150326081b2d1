#pragma once
// The service screens as the main window opens them from its command outcomes. Each shows
// its own refusals, questions and store errors (never throws) and returns true when the
// board must be refreshed.
#include <QString>
#include <QStringList>
#include "service/open_bill.h"
#include "service/returns.h"

class QWidget;

namespace kw {
struct CommandOutcome;

// "宾客开单" for o.table (lock held by the caller), then "增加消费商品" when the operator
// goes straight on. Every path gives the lock back.
bool openBillScreen(QWidget* parent, const CommandOutcome& o);
bool openBillScreen(QWidget* parent, const OpenBillContext& ctx);   // seating a reservation
// "增加消费商品" for o.table with o.waiter (lock held by the caller; released on close).
bool orderEntryScreen(QWidget* parent, const CommandOutcome& o);
bool orderEntryScreen(QWidget* parent, const QString& table, const QString& waiter);
// The line commands, on the board's selected consumption line.
bool returnDishScreen(QWidget* parent, const LineKey& key);
bool giftDishScreen(QWidget* parent, const LineKey& key);
bool cancelGiftScreen(QWidget* parent, const LineKey& key);
// "宾客退单" on a table without lines.
bool cancelBillScreen(QWidget* parent, const QString& table);

// The key of a consumption line from the board grid's cells (table, product, line number).
inline LineKey lineKeyOf(const QStringList& cells) { return {cells.value(0), cells.value(2), cells.value(17)}; }

} // namespace kw
