#pragma once
// Moving bills between dining tables: merging several tables' bills under a main table,
// splitting them again, moving a whole bill to a free table and moving one line to another
// occupied table. Each move is one transaction under the lease of every table it touches,
// and every write names the state it expects, so a move that lost a race changes nothing.
#include <QList>
#include <QString>
#include <QStringList>
#include "data/refusal.h"

namespace kw {
class Database;
class TableLease;
struct LineKey;
struct ConsumptionLine;

// 账单合并: the occupied, unmerged tables other than the main table, in table order.
QStringList MergeCandidates(Database& main, const QString& mainTable);
// Joins `tables` to the bill of `mainTable` (whose lease the caller holds). The lease takes
// the other tables too, all or none ("餐台" + table + "被锁定，请稍后重试。").
Refusal MergeBills(Database& main, TableLease& lease, const QString& mainTable, const QStringList& tables);

// 账单拆分: each main table with the tables merged into it, in table order.
struct MergedBill {
    QString mainTable;
    QStringList members;
};
QList<MergedBill> MergedBills(Database& main);
// Takes `tables` (members, never main tables) out of their merged bills; a main table left
// without members stops being one. Takes the lease of those tables and their main tables.
// The merge records are read again under the lease: a merge or split committed between the
// reading and the lease is seen, and the lease taken again for what the records now say.
Refusal SplitBills(Database& main, Database& lock, const QStringList& tables);
// Takes one table out of the merged bill it belongs to, in the caller's transaction: its
// merge record and merge columns go; a main table left without members stops being one.
// The caller holds the lease of the table and of its main table.
void LeaveMergedBill(Database& main, const QString& table);

// 宾客换台: the free tables, in table order.
QStringList FreeTables(Database& main);
// Moves the open bill of `from` (leased by the caller) with its lines to the free table `to`;
// `from` becomes free, or reserved when a reservation waits for it (its state in *freedState).
Refusal ChangeTable(Database& main, TableLease& lease, const QString& from, const QString& to,
                    QString* freedState = nullptr);

// 菜品转台: the other occupied tables, in table order.
QStringList TransferTargets(Database& main, const QString& from);
// Opening the screen on a line: a line with a return, or a return line, cannot move.
Refusal TransferRefusal(const ConsumptionLine& line);
// Moves the line to `to` as its next line there (a new 点菜ID, 是否计算 kept), renumbers the
// lines left on the source 1…n and brings both tables' totals up to date.
Refusal TransferDish(Database& main, TableLease& lease, const LineKey& line, const QString& to);

} // namespace kw
