#pragma once
// The table board's data: fills by area and state, counts, the consumption lines of a table,
// the refresh check and the occupied-time texts. The screen only shows what these return.
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"

namespace kw {
class Database;

inline const QString kAllAreas = QStringLiteral("全部餐台");

// Icon index of a state: 1 可用, 2 占用, 3 预订, 4 停用, 0 for anything else (not listed).
int stateIcon(const QString& state);

struct BoardItem {
    QString number;
    QString state;
    int icon = 0;
    QStringList columns;   // the eleven report-view columns: 餐台编号 … 备注
};

struct BoardCounts {
    int total = 0, free = 0, occupied = 0, reserved = 0, disabled = 0;
    bool operator==(const BoardCounts&) const = default;
};

struct BoardFill {
    BoardCounts counts;
    QList<BoardItem> items;   // query order; tables in unknown states are counted, not listed
};

enum class BoardFilter { None, Free, Occupied, Reserved, Disabled };

QStringList boardHeaders();                        // the eleven report-view headers
QStringList boardAreas(Database& db);              // qyb in table order
// Tables of an area ("全部餐台" = every area), optionally of one state, in table order.
BoardFill FillBoard(Database& db, const QString& area, BoardFilter filter = BoardFilter::None);
// The conditional refresh: true when the free or reserved count of the area differs from the shown one.
bool BoardNeedsRefresh(Database& db, const QString& area, const BoardCounts& shown);

struct ConsumptionView {
    QString heading;                // "餐台 A1 消费的清单如下："
    QList<QStringList> rows;        // 22 cells each (xfb positions 0-21, formatted); one blank row when empty
    int lineCount = 0;
    Money total;
};
// Lines of the table in entry order; none when the table is not occupied.
ConsumptionView ShowTableConsumption(Database& db, const QString& table, const QString& listedState);

// "2小时5分" for 7500 seconds.
QString occupiedText(qint64 seconds);
// The occupied-time timer: recomputes ctb.占用时间 of every occupied table. Returns rows written.
int UpdateOccupiedTimes(Database& db);
// On closing the main window: writes the shown occupied-time text of each occupied table.
void StoreOccupiedTimes(Database& db, const QList<BoardItem>& items);

} // namespace kw
