#pragma once
// The kitchen dispatch board's data: the occupied tables, a table's dishes (lines that move
// no stock), every dish still waiting to be served, and marking a dish served or not.
#include <QList>
#include <QString>
#include <QStringList>
#include "data/refusal.h"
#include "data/consumption_line.h"

namespace kw {
class Database;
struct LineKey;

// The line grid's 22 headers: the xfb column names, with 菜品编号/菜品名称/菜品单价 for 2–4.
QStringList kitchenLineHeaders();
// A table's dishes in entry order (none for a table that is not occupied).
QList<ConsumptionLine> KitchenDishes(Database& db, const QString& table);

struct WaitingDish {
    QString table, product, name;
    double quantity = 0;
};
// Every dish of every table not served yet, in entry order.
QList<WaitingDish> WaitingDishes(Database& db);
QStringList waitingHeaders();   // 消费餐台, 菜品编号, 菜品名称, 消费数量

// The question before marking a line served (serve) or taking the mark back.
Question ServeQuestion(const ConsumptionLine& line, bool serve);
// Writes the mark on the line; refused when the line is gone (settled, moved or renumbered).
Refusal SetServed(Database& db, const LineKey& key, bool served);

} // namespace kw
