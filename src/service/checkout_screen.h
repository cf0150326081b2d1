#pragma once
// The checkout screen as the main window and the credit-bill screen open it. It shows its own
// refusals, questions and store errors (never throws) and returns true when the board must be
// refreshed (a bill was stored).
#include <QString>

class QWidget;

namespace kw {
struct CommandOutcome;

// "宾客结账" for o.table (or the merged bill it belongs to); o.lease ends with the screen.
bool runCheckoutScreen(QWidget* parent, const CommandOutcome& o);
// "挂单结账": a credit bill ("未结账单") paid later.
bool runCreditCheckoutScreen(QWidget* parent, const QString& billNumber);

} // namespace kw
