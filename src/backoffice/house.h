#pragma once
// The house: dining tables, areas and billing modes, and taking a table out of service and
// back. A change to one table runs under that table's lease and re-reads its state in the
// guarded statement itself, never from a list the screen showed earlier.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include "data/money.h"
#include "data/records.h"
#include "data/refusal.h"

namespace kw {
class Database;

inline const QString kAllTables = QStringLiteral("所有餐台");
inline const QString kAllStates = QStringLiteral("全部状态");
inline const QString kFreeOfCharge = QStringLiteral("房台免费");

struct TableFilter {
    QString area;     // "" or "所有餐台" = every area
    QString state;    // "" or "全部状态" = every state
    QString number;   // part of the table number
};

// The table forms' inputs as typed; seats is the text of "容纳人数：".
struct TableInput {
    QString area, number, billingMode, seats;
};

struct BatchInput {
    QString area, prefix, first, last, billingMode, seats;
};
struct BatchResult {
    int added = 0, skipped = 0;
    // "本次添加的餐台已经有 N 个已经存在!" when some numbers existed, else empty.
    QString notice() const;
};

// One segment of a billing mode as the form holds it; price is the text of its box.
struct SegmentInput {
    bool enabled = false;
    QString start, end, price;
};
struct BillingModeInput {
    QString name;
    std::array<SegmentInput, 4> segments;
};
// "00:00:00" … "24:00:00", the 25 hours a segment may start or end at.
QStringList billingHours();
// The settings list's text of a segment: "8-12点5元/小时".
QString segmentText(const rec::BillingSegment& s);

class House {
public:
    House(Database& main, Database& lock) : m_main(main), m_lock(lock) {}

    // ---- tables ----
    QList<rec::DiningTable> tables(const TableFilter& filter);
    QStringList billingModeChoices();   // every jflx name, then "房台免费"
    Refusal addTable(const TableInput& in);
    Result<BatchResult> addTables(const BatchInput& in);
    // Renames move the table's open lines, reservations and merge records along.
    Refusal modifyTable(const QString& oldNumber, const TableInput& in);
    Refusal deleteTable(const QString& number);
    // Occupied or reserved in the store: refused before the question is asked.
    Refusal deleteTableRefusal(const QString& number);
    Refusal disableTable(const QString& number);   // from 可用 or 预订 only
    Refusal restoreTable(const QString& number);   // from 停用 only; 预订 when a reservation waits

    // ---- areas ----
    QList<rec::Area> areas();
    QStringList areaNames();
    Refusal addArea(const QString& name, const QString& minimum);
    Refusal modifyArea(const QString& oldName, const QString& name, const QString& minimum);   // moves its tables
    Refusal deleteArea(const QString& name);
    // An area holding tables: refused before the question is asked.
    Refusal deleteAreaRefusal(const QString& name);

    // ---- billing modes ----
    QList<rec::BillingMode> billingModes();
    std::optional<rec::BillingMode> billingMode(const QString& name);
    Refusal addBillingMode(const BillingModeInput& in);
    Refusal modifyBillingMode(const BillingModeInput& in);

private:
    Refusal checkBillingMode(const BillingModeInput& in, QVariantList* values);
    Database& m_main;
    Database& m_lock;
};

} // namespace kw
