#pragma once
// Entry points of the report screens, for the main window (no widget headers pulled in).
class QWidget;

namespace kw {
bool statisticsScreen(QWidget* parent);      // 营业统计
bool profitAnalysisScreen(QWidget* parent);  // 营业利润分析
bool salesQueryScreen(QWidget* parent);      // 商品销售查询
} // namespace kw
