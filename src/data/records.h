#pragma once
// One plain record per store table. Each declares its fields once, in table order, in
// table() (data/records.cpp, through data/record_fields.h); from that list come fromRow, which
// reads every column by name (the constants of data/tables.h), so it works on "SELECT *" and
// on "SELECT <selectColumns()>" alike; selectColumns(), the table's column list,
// comma-separated; and the insert and update statements with their bound values
// (rec::insert / rec::update of data/record_fields.h). The lines of xfb and zdxx are
// kw::ConsumptionLine (data/consumption_line.h).
//
// State columns read into the enums of data/states.h. A stored text that is none of the
// enum's texts reads as nullopt (TableState::Unknown for tables): compare with ==, e.g.
// `product.stockTracked == YesNo::Yes`, never test the optional for presence alone.
// Ratios read NULL as 1 (full price); other numbers and money read NULL as 0.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include "data/money.h"
#include "data/states.h"

namespace kw {
class Row;
}

namespace kw::rec {

template <class R> class Table;   // data/record_fields.h

// czyh
struct Operator {
    static constexpr int kRightCount = 22;
    QString operatorNo, loginName, operatorPassword;
    std::optional<Availability> operatorState;
    std::array<bool, kRightCount> rights{};   // in the order of tbl::czyh::rights
    qint64 id = 0;
    static const Table<Operator>& table();   // its fields, in table order
    static Operator fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Operator&) const = default;
};

// czydlxx
struct LoginRecord {
    QString operatorNo, loginName, loginTime;
    qint64 id = 0;
    static const Table<LoginRecord>& table();   // its fields, in table order
    static LoginRecord fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const LoginRecord&) const = default;
};

// jzqzsz; an empty row (all NULL) reads as nullopt in both fields.
struct RoundingSetting {
    std::optional<OnOff> roundingState;
    std::optional<Flag> roundingMode;    // T = truncate, F = nearest yuan
    qint64 id = 0;
    static const Table<RoundingSetting>& table();   // its fields, in table order
    static RoundingSetting fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const RoundingSetting&) const = default;
};

// mlsz
struct ZeroingSetting {
    std::optional<OnOff> zeroingState;
    Money zeroingAmount;
    qint64 id = 0;
    static const Table<ZeroingSetting>& table();   // its fields, in table order
    static ZeroingSetting fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const ZeroingSetting&) const = default;
};

// jfsz
struct PointsSetting {
    std::optional<OnOff> pointsState;
    int yuanPerPoint = 0;
    qint64 id = 0;
    static const Table<PointsSetting>& table();   // its fields, in table order
    static PointsSetting fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const PointsSetting&) const = default;
};

// jfdh
struct PointsExchange {
    QString productNo, productName;
    int pointsNeeded = 0;
    qint64 id = 0;
    static const Table<PointsExchange>& table();   // its fields, in table order
    static PointsExchange fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const PointsExchange&) const = default;
};

// ctb
struct DiningTable {
    QString tableNo, tableArea;
    TableState tableState = TableState::Unknown;
    QString billingMode;
    int seats = 0, guests = 0;
    Money deposit, amount;
    QString openedAt, occupiedFor, waiter, remark, employeeNo, openDate, openTime;
    bool locked = false, merged = false, mainTable = false;
    QString mainTableNo;
    qint64 id = 0;
    static const Table<DiningTable>& table();   // its fields, in table order
    static DiningTable fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const DiningTable&) const = default;
};

// qyb
struct Area {
    qint64 id = 0;
    QString areaName;
    Money minimumCharge;
    static const Table<Area>& table();   // its fields, in table order
    static Area fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Area&) const = default;
};

// zdb
struct Bill {
    QString billNo, tableNo, memberNo, guestName, consumptionDate, consumptionTime, settleDate, settleTime;
    Money roomCharge, minimumShortfall, amount, discountAmount, amountDue, voucher, zeroingAmount, amountReceived;
    std::optional<PaymentKind> paymentKind;
    int guests = 0;
    std::optional<BillState> billState;
    std::optional<YesNo> invoiced;
    QString servedBy, operatorName, remark, employeeNo;
    Money commission, costAmount, grossProfit, netProfit;
    QString billArea;
    bool handedOver = false;
    qint64 id = 0;
    static const Table<Bill>& table();   // its fields, in table order
    static Bill fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Bill&) const = default;
};

// btzt
struct MergedMain {
    QString mainTable;
    qint64 id = 0;
    static const Table<MergedMain>& table();   // its fields, in table order
    static MergedMain fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const MergedMain&) const = default;
};

// btxx
struct MergedMember {
    QString mainTable, subTable;
    qint64 id = 0;
    static const Table<MergedMember>& table();   // its fields, in table order
    static MergedMember fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const MergedMember&) const = default;
};

// tcb
struct CommissionRecord {
    QString employeeNo, employeeName, billNo, checkoutDate, checkoutTime, productNo, productName;
    double soldQty = 0;
    Money commission;
    qint64 id = 0;
    static const Table<CommissionRecord>& table();   // its fields, in table order
    static CommissionRecord fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const CommissionRecord&) const = default;
};

// spb
struct Product {
    QString productNo, productName, shortCode, category, unit;
    Money costPrice, salePrice;
    std::optional<YesNo> stockTracked, earnsCommission;
    double alarmStock = 0;
    std::optional<YesNo> discounted;
    double discountRatio = 1;
    QString numbering;
    qint64 id = 0;
    QString codeVariants;   // the name's other short codes for the searches (",YH,"), kept by the catalog
    static const Table<Product>& table();   // its fields, in table order
    static Product fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Product&) const = default;
};

// splb
struct Category {
    qint64 id = 0;
    QString category;
    static const Table<Category>& table();   // its fields, in table order
    static Category fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Category&) const = default;
};

// dwb
struct Unit {
    qint64 id = 0;
    QString unit;
    static const Table<Unit>& table();   // its fields, in table order
    static Unit fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Unit&) const = default;
};

// tccf
struct SetMealPart {
    QString setMealNo, productNo, productName, unit;
    Money costPrice, salePrice;
    double componentQty = 0;
    std::optional<YesNo> stockTracked;
    qint64 id = 0;
    static const Table<SetMealPart>& table();   // its fields, in table order
    static SetMealPart fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const SetMealPart&) const = default;
};

// bhlx
struct NumberingSwitch {
    QString numbering;   // "*" automatic, "手工" manual
    qint64 id = 0;
    static const Table<NumberingSwitch>& table();   // its fields, in table order
    static NumberingSwitch fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const NumberingSwitch&) const = default;
};

// hyb
struct Member {
    QString password, memberNo, memberName, memberGender, birthday, phone;
    std::optional<YesNo> expiryEnabled;
    QString registerDate, expiryDate, cardType, memberType;
    int points = 0;
    Money totalSpent, balance;
    std::optional<Availability> memberState;
    std::optional<YesNo> usesPassword;
    qint64 id = 0;
    static const Table<Member>& table();   // its fields, in table order
    static Member fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Member&) const = default;
};

// hydj
struct MemberType {
    QString memberType;
    double discountRate = 1;
    int initialPoints = 0;
    qint64 id = 0;
    static const Table<MemberType>& table();   // its fields, in table order
    static MemberType fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const MemberType&) const = default;
};

// czb
struct Recharge {
    QString memberNo, memberName;
    Money rechargeAmount, bonusAmount;
    int bonusPoints = 0;
    QString rechargeDate, operatorName;
    qint64 id = 0;
    bool handedOver = false;   // JB, after ID
    static const Table<Recharge>& table();   // its fields, in table order
    static Recharge fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Recharge&) const = default;
};

// ygb
struct Employee {
    QString employeeNo, employeeName, initials, employeeGender, position, phone, remark;
    qint64 id = 0;
    static const Table<Employee>& table();   // its fields, in table order
    static Employee fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Employee&) const = default;
};

// zwb
struct Position {
    QString positionName;
    qint64 id = 0;
    static const Table<Position>& table();   // its fields, in table order
    static Position fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Position&) const = default;
};

// ygtc
struct CommissionSetting {
    QString productNo, employeeNo, employeeName;
    Money commission;
    QString position;
    qint64 id = 0;
    static const Table<CommissionSetting>& table();   // its fields, in table order
    static CommissionSetting fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const CommissionSetting&) const = default;
};

// jflx: segments A–D in order.
struct BillingSegment {
    bool used = false;
    QString start, end;    // hours as entered
    Money pricePerHour;
    bool operator==(const BillingSegment&) const = default;
};
struct BillingMode {
    QString modeName;
    std::array<BillingSegment, 4> segments{};
    qint64 id = 0;
    static const Table<BillingMode>& table();   // its fields, in table order
    static BillingMode fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const BillingMode&) const = default;
};

// ydxx
struct Reservation {
    QString tableArea, reservedTable, customerName, reserveDate, reserveTime;
    Money deposit;
    QString phone, reservationState, remark;   // reservationState: "未开单" / "已开单"
    int reservationId = 0;
    qint64 id = 0;
    static const Table<Reservation>& table();   // its fields, in table order
    static Reservation fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Reservation&) const = default;
};

// jbb
struct Shift {
    QString loginName;
    Money openingCash;
    QString shiftDate, shiftTime, handoverState, handoverDate, handoverTime;   // handoverState: "未交班" / "已交班"
    Money turnover, extraIncome, extraExpense, keptBack, handedIn;
    qint64 id = 0;
    static const Table<Shift>& table();   // its fields, in table order
    static Shift fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Shift&) const = default;
};

// srzc
struct IncomeExpense {
    QString itemNo, itemName;
    Money itemAmount;
    QString recordedAt, inCharge, operatorName, itemType, itemNote, inChargeNo;   // itemType: "收入" / "支出"
    bool handedOver = false;
    qint64 id = 0;
    static const Table<IncomeExpense>& table();   // its fields, in table order
    static IncomeExpense fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const IncomeExpense&) const = default;
};

// srxm
struct IncomeExpenseItem {
    QString itemName, itemType;
    qint64 id = 0;
    static const Table<IncomeExpenseItem>& table();   // its fields, in table order
    static IncomeExpenseItem fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const IncomeExpenseItem&) const = default;
};

// kcb
struct Stock {
    QString productType, productNo, productName, shortCode, unit;
    Money unitPrice;
    double stockQty = 0;
    Money stockValue;
    qint64 id = 0;
    static const Table<Stock>& table();   // its fields, in table order
    static Stock fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Stock&) const = default;
};

// kcbxx
struct WarehouseStock {
    QString productType, productNo, productName, shortCode, unit;
    Money unitPrice;
    double stockQty = 0;
    QString warehouse;
    qint64 id = 0;
    static const Table<WarehouseStock>& table();   // its fields, in table order
    static WarehouseStock fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const WarehouseStock&) const = default;
};

// cklb
struct Warehouse {
    QString warehouse;
    qint64 id = 0;
    static const Table<Warehouse>& table();   // its fields, in table order
    static Warehouse fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Warehouse&) const = default;
};

// ghs
struct Supplier {
    QString companyCode, supplierNo, companyName, contact, landline, mobile, address, remark;
    qint64 id = 0;
    static const Table<Supplier>& table();   // its fields, in table order
    static Supplier fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Supplier&) const = default;
};

// cgjl
struct Purchase {
    QString supplierNo, purchaseNo, originalNo, supplier, purchaseDate;
    Money amountPayable, amountPaid;
    QString warehouse, handledBy, operatorName, purchaseRemark, employeeNo;
    qint64 id = 0;
    static const Table<Purchase>& table();   // its fields, in table order
    static Purchase fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Purchase&) const = default;
};

// cgxx
struct PurchaseLine {
    QString purchaseNo, productType, productNo, productName, shortCode, unit;
    Money unitPrice;
    double purchaseQty = 0;
    Money total;
    QString purchaseDate, warehouse, handledBy, operatorName, supplier;
    qint64 id = 0;
    static const Table<PurchaseLine>& table();   // its fields, in table order
    static PurchaseLine fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const PurchaseLine&) const = default;
};

// thd
struct GoodsReturn {
    QString supplierNo, goodsReturnNo, originalNo, supplier, goodsReturnDate;
    Money refundDue, refunded;
    QString warehouse, handledBy, operatorName, goodsReturnRemark, employeeNo;
    qint64 id = 0;
    static const Table<GoodsReturn>& table();   // its fields, in table order
    static GoodsReturn fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const GoodsReturn&) const = default;
};

// thxx
struct GoodsReturnLine {
    QString goodsReturnNo, productType, productNo, productName, shortCode, unit;
    Money unitPrice;
    double goodsReturnQty = 0;
    Money total;
    QString goodsReturnDate, warehouse, handledBy, operatorName, supplier;
    qint64 id = 0;
    static const Table<GoodsReturnLine>& table();   // its fields, in table order
    static GoodsReturnLine fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const GoodsReturnLine&) const = default;
};

// dbb
struct Transfer {
    QString transferNo, originalNo, transferDate;
    Money transferAmount;
    QString fromWarehouse, toWarehouse, handledBy, operatorName, transferRemark;
    qint64 id = 0;
    static const Table<Transfer>& table();   // its fields, in table order
    static Transfer fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Transfer&) const = default;
};

// dbxx
struct TransferLine {
    QString transferNo, productType, productNo, productName, shortCode, unit;
    Money unitPrice;
    double transferQty = 0;
    Money total;
    QString fromWarehouse, toWarehouse, transferDate, handledBy, operatorName;
    qint64 id = 0;
    static const Table<TransferLine>& table();   // its fields, in table order
    static TransferLine fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const TransferLine&) const = default;
};

// xhb
struct Issue {
    QString issueNo, originalNo, issueDate;
    Money issueAmount;
    QString warehouse, handledBy, operatorName, issueRemark;
    qint64 id = 0;
    static const Table<Issue>& table();   // its fields, in table order
    static Issue fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const Issue&) const = default;
};

// xhck
struct IssueLine {
    QString issueNo, productType, productNo, productName, shortCode, unit;
    Money unitPrice;
    double issueQty = 0;
    Money total;
    QString warehouse, issueDate, handledBy, operatorName;
    qint64 id = 0;
    static const Table<IssueLine>& table();   // its fields, in table order
    static IssueLine fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const IssueLine&) const = default;
};

// pdb
struct StocktakeLine {
    QString productType, productNo, productName, shortCode, unit;
    Money averagePrice;
    double stockQty = 0, countedQty = 0, differenceQty = 0;
    Money total;
    QString countedWarehouse;
    qint64 id = 0;
    static const Table<StocktakeLine>& table();   // its fields, in table order
    static StocktakeLine fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const StocktakeLine&) const = default;
};

// czs (lock store; no ID column)
struct TableLockEntry {
    QString lockedTable, station, lockedAt;
    static const Table<TableLockEntry>& table();   // its fields, in table order
    static TableLockEntry fromRow(const Row& r);
    static QString selectColumns();
    bool operator==(const TableLockEntry&) const = default;
};

} // namespace kw::rec
