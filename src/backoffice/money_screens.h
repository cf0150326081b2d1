#pragma once
// The screens of the money that is not a bill, as the main window opens them. Each shows its
// own refusals and store errors (never throws).
class QWidget;

namespace kw {
void membersScreen(QWidget* parent);            // 会员信息管理
void memberTypesScreen(QWidget* parent);        // 会员类型管理
void memberConsumptionScreen(QWidget* parent);  // 会员消费查询
void incomeExpenseScreen(QWidget* parent);      // 收入支出管理
// 交班管理; true when the shift was handed over: the operator must be logged out.
bool shiftHandoverScreen(QWidget* parent);
} // namespace kw
