#pragma once
// What a command hands to the screen it opens: the screen, its table and inputs, and the
// lease of the tables it changes. The dispatcher (app/commands.h) fills it; the service
// screens take it over.
#include <QString>
#include <memory>
#include "data/money.h"

namespace kw {
class TableLease;

inline const QString kNoRightMessage = QStringLiteral("您没有此操作权限！");

enum class Screen {
    None, OpenBill, OrderEntry, Checkout, BillMerge, ChangeTable, BillCancel, BillSplit, TableDisable,
    TableRestore, ReservationSituation, ReservationSeat, Reserve, Reservations, BillQuery, StockQuery,
    Members, SystemSettings, ShiftHandover, GuestConsumptionQuery, SalesQuery, ReturnsQuery, CreditBills,
    Statistics, ProfitAnalysis, Products, TablesAreas, Staff, Help, HomePage, About, Warehouses, Suppliers,
    Purchases, PurchaseReturns, ConsumptionIssues, Transfers, Stocktaking, MemberTypes, MemberConsumption,
    IncomeExpense, CommissionQuery, Operators, DataMaintenance, ChangePassword, Exit,
    ReturnDish, TransferDish, GiftDish, CancelGift, KitchenBoard
};

struct CommandOutcome {
    QString message;                       // a refusal or notice; the screen shows it and opens nothing
    QString title = QStringLiteral("提示信息");
    Screen screen = Screen::None;
    QString table;                         // the table the screen works on
    // The lease of the tables the screen changes, taken here; it ends (and the locks go back)
    // when the last holder — the screen — lets go of it.
    std::shared_ptr<TableLease> lease;
    QString billingMode, seats, waiter;    // inputs of open bill / order entry
    Money areaMinimum;
    bool opens() const { return screen != Screen::None; }
};

} // namespace kw
