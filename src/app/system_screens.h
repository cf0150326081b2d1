#pragma once
// The system screens as the main window opens them: operators, own password, system
// settings and data maintenance. Each shows its own refusals and store errors (never throws).
#include <QString>

class QWidget;

namespace kw {

void operatorsScreen(QWidget* parent);         // "操作员设置"
void changePasswordScreen(QWidget* parent);    // "修改口令"
void systemSettingsScreen(QWidget* parent);    // "系统设置"
// "数据维护". True when the data were cleared or restored: the program must end now
// (the operator logs in again), without asking.
bool dataMaintenanceScreen(QWidget* parent);

// The billing-mode form of the tables and billing modes screens, when it is built: it adds
// a mode (modeName empty) or edits the named one, and returns true when it saved. Until one
// is registered, "增加" and "修改" of the "计费设置" page say the form is not available.
using BillingModeForm = bool (*)(QWidget* parent, const QString& modeName);
void setBillingModeForm(BillingModeForm form);

} // namespace kw
