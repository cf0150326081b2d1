#pragma once
// The set-up screens of the back office as the main window opens them. Each shows its own
// refusals and store errors (never throws). The bool ones return true when the board must
// be refreshed (tables or areas changed).
#include <QString>

class QWidget;

namespace kw {

void productsScreen(QWidget* parent);
bool tablesScreen(QWidget* parent);
void staffScreen(QWidget* parent);
void commissionQueryScreen(QWidget* parent);
// The board's "餐台停用" / "停用恢复" on a table: asks, then changes it under its lease.
bool disableTableScreen(QWidget* parent, const QString& table);
bool restoreTableScreen(QWidget* parent, const QString& table);
// "添加计费方式" (empty name) or the same form for an existing mode; true when saved.
bool billingModeScreen(QWidget* parent, const QString& existing = {});

} // namespace kw
