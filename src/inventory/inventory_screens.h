#pragma once
// The inventory screens as the main window opens them. Each shows its own refusals and store
// errors (never throws).
class QWidget;

namespace kw {
void warehousesScreen(QWidget* parent);   // "仓库管理"; may change the station's warehouse
void stockQueryScreen(QWidget* parent);   // "库存查询"
void suppliersScreen(QWidget* parent);    // "供货商管理"
void supplyInfoScreen(QWidget* parent);   // "供货信息"
} // namespace kw
