#pragma once
// Shift handover (jbb): the figures of the operator's open shift, the handover that records
// them and marks exactly the counted bills, income/expense and recharge rows in one
// transaction, and the list of past shifts.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include "data/money.h"
#include "data/refusal.h"

namespace kw {
class Database;

struct ShiftFigures {
    bool open = false;              // the operator has a shift row "未交班"
    qint64 shiftKey = 0;            // its jbb ID
    QString operatorName, shiftDate, shiftTime;
    Money openingCash;
    // 收银信息: by payment kind the amount due; takings = received, stored-value card excepted.
    Money due, zeroing, voucher, cash, card, cheque, storedValue, credit, free, takings;
    // Cash paid in by recharges during the shift: it lies in the drawer but is not takings.
    Money rechargeCash;
    Money income, expense;
    // The rows counted, marked at handover and never again.
    QList<qint64> billKeys, itemKeys, rechargeKeys;

    // 当班前余额 + takings + income − expense.
    Money handoverTotal() const { return openingCash + takings + income - expense; }
    // "当班日期 当班时间 至 now" as the two summary tabs show it ("时间" without a shift).
    QString periodText(const QString& nowText) const;
};

// The figures as the store holds them now; rows of other operators never count. With
// `within`, only the unmarked rows that `within` counted.
ShiftFigures ComputeShift(Database& db, const QString& operatorName, const ShiftFigures* within = nullptr);

// "预留金额不能大于交接总额！" when the cash kept exceeds the handover total (or is negative).
Refusal KeptBackRefusal(Money keptBack, Money handoverTotal);

// Hands the shift over in one transaction: the jbb row closed (guarded on "未交班"), the
// figures recomputed from the store over the rows the screen showed (`shown`; all unmarked
// rows when null), exactly those rows marked. A bill settled on another workstation after the
// screen opened stays for the next shift, never lost. Refused without an open shift
// ("当前操作员没有未交班的记录！") and when the cash kept exceeds the recomputed total.
// Does not touch KW.ini: the caller writes [curr] cr afterwards.
Result<ShiftFigures> HandOver(Database& db, const QString& operatorName, Money keptBack,
                              const ShiftFigures* shown = nullptr);

// ---- past shifts ---------------------------------------------------------------------------

inline const QString kAllOperators = QStringLiteral("所有操作员");
QStringList ShiftHeaders();
QStringList OperatorNames(Database& db);   // czyh in entry order
// operatorName kAllOperators (or empty) = everyone; date nullopt = any handover date.
QList<QStringList> ShiftRows(Database& db, const QString& operatorName, std::optional<QDate> handoverDate);

} // namespace kw
