#include "data/records.h"

#include <initializer_list>
#include <iterator>
#include "data/database.h"
#include "data/tables.h"

namespace kw::rec {

namespace {

QString columnList(std::initializer_list<QStringView> columns) {
    QStringList out;
    for (QStringView c : columns) out << c.toString();
    return out.join(QStringLiteral(", "));
}

Money money(const Row& r, QStringView c) { return Money::fromDb(r.value(c)); }
int whole(const Row& r, QStringView c) { return int(r.integer(c)); }
// A ratio never written reads as full price, not as free.
double ratio(const Row& r, QStringView c) {
    const QVariant v = r.value(c);
    return v.isNull() ? 1.0 : v.toDouble();
}
std::optional<YesNo> yesNo(const Row& r, QStringView c) { return yesNoFromText(r.text(c)); }

} // namespace

// ---- operators and settings ----------------------------------------------------------

static_assert(std::size(tbl::czyh::rights) == Operator::kRightCount);

Operator Operator::fromRow(const Row& r) {
    namespace c = tbl::czyh;
    Operator o;
    o.operatorNo = r.text(c::operatorNo);
    o.loginName = r.text(c::loginName);
    o.operatorPassword = r.text(c::operatorPassword);
    o.operatorState = availabilityFromText(r.text(c::operatorState));
    for (int i = 0; i < kRightCount; ++i) o.rights[std::size_t(i)] = r.flag(c::rights[i]);
    o.id = r.integer(c::id);
    return o;
}
QString Operator::selectColumns() {
    static const QString list = [] {
        namespace c = tbl::czyh;
        QStringList cols{c::operatorNo.toString(), c::loginName.toString(), c::operatorPassword.toString(),
                         c::operatorState.toString()};
        for (QStringView right : c::rights) cols << right.toString();
        cols << c::id.toString();
        return cols.join(QStringLiteral(", "));
    }();
    return list;
}

LoginRecord LoginRecord::fromRow(const Row& r) {
    namespace c = tbl::czydlxx;
    return {r.text(c::operatorNo), r.text(c::loginName), r.text(c::loginTime), r.integer(c::id)};
}
QString LoginRecord::selectColumns() {
    namespace c = tbl::czydlxx;
    static const QString list = columnList({c::operatorNo, c::loginName, c::loginTime, c::id});
    return list;
}

RoundingSetting RoundingSetting::fromRow(const Row& r) {
    namespace c = tbl::jzqzsz;
    return {onOffFromText(r.text(c::roundingState)), flagFromText(r.text(c::roundingMode)), r.integer(c::id)};
}
QString RoundingSetting::selectColumns() {
    namespace c = tbl::jzqzsz;
    static const QString list = columnList({c::roundingState, c::roundingMode, c::id});
    return list;
}

ZeroingSetting ZeroingSetting::fromRow(const Row& r) {
    namespace c = tbl::mlsz;
    return {onOffFromText(r.text(c::zeroingState)), money(r, c::zeroingAmount), r.integer(c::id)};
}
QString ZeroingSetting::selectColumns() {
    namespace c = tbl::mlsz;
    static const QString list = columnList({c::zeroingState, c::zeroingAmount, c::id});
    return list;
}

PointsSetting PointsSetting::fromRow(const Row& r) {
    namespace c = tbl::jfsz;
    return {onOffFromText(r.text(c::pointsState)), whole(r, c::yuanPerPoint), r.integer(c::id)};
}
QString PointsSetting::selectColumns() {
    namespace c = tbl::jfsz;
    static const QString list = columnList({c::pointsState, c::yuanPerPoint, c::id});
    return list;
}

PointsExchange PointsExchange::fromRow(const Row& r) {
    namespace c = tbl::jfdh;
    return {r.text(c::productNo), r.text(c::productName), whole(r, c::pointsNeeded), r.integer(c::id)};
}
QString PointsExchange::selectColumns() {
    namespace c = tbl::jfdh;
    static const QString list = columnList({c::productNo, c::productName, c::pointsNeeded, c::id});
    return list;
}

// ---- service -------------------------------------------------------------------------

DiningTable DiningTable::fromRow(const Row& r) {
    namespace c = tbl::ctb;
    DiningTable t;
    t.tableNo = r.text(c::tableNo);
    t.tableArea = r.text(c::tableArea);
    t.tableState = tableStateFromText(r.text(c::tableState));
    t.billingMode = r.text(c::billingMode);
    t.seats = whole(r, c::seats);
    t.guests = whole(r, c::guests);
    t.deposit = money(r, c::deposit);
    t.amount = money(r, c::amount);
    t.openedAt = r.text(c::openedAt);
    t.occupiedFor = r.text(c::occupiedFor);
    t.waiter = r.text(c::waiter);
    t.remark = r.text(c::remark);
    t.employeeNo = r.text(c::employeeNo);
    t.openDate = r.text(c::openDate);
    t.openTime = r.text(c::openTime);
    t.locked = r.flag(c::locked);
    t.merged = r.flag(c::merged);
    t.mainTable = r.flag(c::mainTable);
    t.mainTableNo = r.text(c::mainTableNo);
    t.id = r.integer(c::id);
    return t;
}
QString DiningTable::selectColumns() {
    namespace c = tbl::ctb;
    static const QString list = columnList({
        c::tableNo, c::tableArea, c::tableState, c::billingMode, c::seats, c::guests, c::deposit, c::amount,
        c::openedAt, c::occupiedFor, c::waiter, c::remark, c::employeeNo, c::openDate, c::openTime, c::locked,
        c::merged, c::mainTable, c::mainTableNo, c::id});
    return list;
}

Area Area::fromRow(const Row& r) {
    namespace c = tbl::qyb;
    return {r.integer(c::id), r.text(c::areaName), money(r, c::minimumCharge)};
}
QString Area::selectColumns() {
    namespace c = tbl::qyb;
    static const QString list = columnList({c::id, c::areaName, c::minimumCharge});
    return list;
}

Bill Bill::fromRow(const Row& r) {
    namespace c = tbl::zdb;
    Bill b;
    b.billNo = r.text(c::billNo);
    b.tableNo = r.text(c::tableNo);
    b.memberNo = r.text(c::memberNo);
    b.guestName = r.text(c::guestName);
    b.consumptionDate = r.text(c::consumptionDate);
    b.consumptionTime = r.text(c::consumptionTime);
    b.settleDate = r.text(c::settleDate);
    b.settleTime = r.text(c::settleTime);
    b.roomCharge = money(r, c::roomCharge);
    b.minimumShortfall = money(r, c::minimumShortfall);
    b.amount = money(r, c::amount);
    b.discountAmount = money(r, c::discountAmount);
    b.amountDue = money(r, c::amountDue);
    b.voucher = money(r, c::voucher);
    b.zeroingAmount = money(r, c::zeroingAmount);
    b.amountReceived = money(r, c::amountReceived);
    b.paymentKind = paymentKindFromText(r.text(c::paymentKind));
    b.guests = whole(r, c::guests);
    b.billState = billStateFromText(r.text(c::billState));
    b.invoiced = yesNo(r, c::invoiced);
    b.servedBy = r.text(c::servedBy);
    b.operatorName = r.text(c::operatorName);
    b.remark = r.text(c::remark);
    b.employeeNo = r.text(c::employeeNo);
    b.commission = money(r, c::commission);
    b.costAmount = money(r, c::costAmount);
    b.grossProfit = money(r, c::grossProfit);
    b.netProfit = money(r, c::netProfit);
    b.billArea = r.text(c::billArea);
    b.handedOver = r.flag(c::handedOver);
    b.id = r.integer(c::id);
    return b;
}
QString Bill::selectColumns() {
    namespace c = tbl::zdb;
    static const QString list = columnList({
        c::billNo, c::tableNo, c::memberNo, c::guestName, c::consumptionDate, c::consumptionTime, c::settleDate,
        c::settleTime, c::roomCharge, c::minimumShortfall, c::amount, c::discountAmount, c::amountDue, c::voucher,
        c::zeroingAmount, c::amountReceived, c::paymentKind, c::guests, c::billState, c::invoiced, c::servedBy,
        c::operatorName, c::remark, c::employeeNo, c::commission, c::costAmount, c::grossProfit, c::netProfit,
        c::billArea, c::handedOver, c::id});
    return list;
}

MergedMain MergedMain::fromRow(const Row& r) {
    namespace c = tbl::btzt;
    return {r.text(c::mainTable), r.integer(c::id)};
}
QString MergedMain::selectColumns() {
    namespace c = tbl::btzt;
    static const QString list = columnList({c::mainTable, c::id});
    return list;
}

MergedMember MergedMember::fromRow(const Row& r) {
    namespace c = tbl::btxx;
    return {r.text(c::mainTable), r.text(c::subTable), r.integer(c::id)};
}
QString MergedMember::selectColumns() {
    namespace c = tbl::btxx;
    static const QString list = columnList({c::mainTable, c::subTable, c::id});
    return list;
}

CommissionRecord CommissionRecord::fromRow(const Row& r) {
    namespace c = tbl::tcb;
    CommissionRecord x;
    x.employeeNo = r.text(c::employeeNo);
    x.employeeName = r.text(c::employeeName);
    x.billNo = r.text(c::billNo);
    x.checkoutDate = r.text(c::checkoutDate);
    x.checkoutTime = r.text(c::checkoutTime);
    x.productNo = r.text(c::productNo);
    x.productName = r.text(c::productName);
    x.soldQty = r.number(c::soldQty);
    x.commission = money(r, c::commission);
    x.id = r.integer(c::id);
    return x;
}
QString CommissionRecord::selectColumns() {
    namespace c = tbl::tcb;
    static const QString list = columnList({c::employeeNo, c::employeeName, c::billNo, c::checkoutDate, c::checkoutTime,
                                            c::productNo, c::productName, c::soldQty, c::commission, c::id});
    return list;
}

// ---- catalog, members, staff ---------------------------------------------------------

Product Product::fromRow(const Row& r) {
    namespace c = tbl::spb;
    Product p;
    p.productNo = r.text(c::productNo);
    p.productName = r.text(c::productName);
    p.shortCode = r.text(c::shortCode);
    p.category = r.text(c::category);
    p.unit = r.text(c::unit);
    p.costPrice = money(r, c::costPrice);
    p.salePrice = money(r, c::salePrice);
    p.stockTracked = yesNo(r, c::stockTracked);
    p.earnsCommission = yesNo(r, c::earnsCommission);
    p.alarmStock = r.number(c::alarmStock);
    p.discounted = yesNo(r, c::discounted);
    p.discountRatio = ratio(r, c::discountRatio);
    p.numbering = r.text(c::numbering);
    p.id = r.integer(c::id);
    p.codeVariants = r.text(c::codeVariants);
    return p;
}
QString Product::selectColumns() {
    namespace c = tbl::spb;
    static const QString list = columnList({
        c::productNo, c::productName, c::shortCode, c::category, c::unit, c::costPrice, c::salePrice, c::stockTracked,
        c::earnsCommission, c::alarmStock, c::discounted, c::discountRatio, c::numbering, c::id, c::codeVariants});
    return list;
}

Category Category::fromRow(const Row& r) {
    namespace c = tbl::splb;
    return {r.integer(c::id), r.text(c::category)};
}
QString Category::selectColumns() {
    namespace c = tbl::splb;
    static const QString list = columnList({c::id, c::category});
    return list;
}

Unit Unit::fromRow(const Row& r) {
    namespace c = tbl::dwb;
    return {r.integer(c::id), r.text(c::unit)};
}
QString Unit::selectColumns() {
    namespace c = tbl::dwb;
    static const QString list = columnList({c::id, c::unit});
    return list;
}

SetMealPart SetMealPart::fromRow(const Row& r) {
    namespace c = tbl::tccf;
    SetMealPart p;
    p.setMealNo = r.text(c::setMealNo);
    p.productNo = r.text(c::productNo);
    p.productName = r.text(c::productName);
    p.unit = r.text(c::unit);
    p.costPrice = money(r, c::costPrice);
    p.salePrice = money(r, c::salePrice);
    p.componentQty = r.number(c::componentQty);
    p.stockTracked = yesNo(r, c::stockTracked);
    p.id = r.integer(c::id);
    return p;
}
QString SetMealPart::selectColumns() {
    namespace c = tbl::tccf;
    static const QString list = columnList({c::setMealNo, c::productNo, c::productName, c::unit, c::costPrice,
                                            c::salePrice, c::componentQty, c::stockTracked, c::id});
    return list;
}

NumberingSwitch NumberingSwitch::fromRow(const Row& r) {
    namespace c = tbl::bhlx;
    return {r.text(c::numbering), r.integer(c::id)};
}
QString NumberingSwitch::selectColumns() {
    namespace c = tbl::bhlx;
    static const QString list = columnList({c::numbering, c::id});
    return list;
}

Member Member::fromRow(const Row& r) {
    namespace c = tbl::hyb;
    Member m;
    m.password = r.text(c::password);
    m.memberNo = r.text(c::memberNo);
    m.memberName = r.text(c::memberName);
    m.memberGender = r.text(c::memberGender);
    m.birthday = r.text(c::birthday);
    m.phone = r.text(c::phone);
    m.expiryEnabled = yesNo(r, c::expiryEnabled);
    m.registerDate = r.text(c::registerDate);
    m.expiryDate = r.text(c::expiryDate);
    m.cardType = r.text(c::cardType);
    m.memberType = r.text(c::memberType);
    m.points = whole(r, c::points);
    m.totalSpent = money(r, c::totalSpent);
    m.balance = money(r, c::balance);
    m.memberState = availabilityFromText(r.text(c::memberState));
    m.usesPassword = yesNo(r, c::usesPassword);
    m.id = r.integer(c::id);
    return m;
}
QString Member::selectColumns() {
    namespace c = tbl::hyb;
    static const QString list = columnList({
        c::password, c::memberNo, c::memberName, c::memberGender, c::birthday, c::phone, c::expiryEnabled,
        c::registerDate, c::expiryDate, c::cardType, c::memberType, c::points, c::totalSpent, c::balance,
        c::memberState, c::usesPassword, c::id});
    return list;
}

MemberType MemberType::fromRow(const Row& r) {
    namespace c = tbl::hydj;
    return {r.text(c::memberType), ratio(r, c::discountRate), whole(r, c::initialPoints), r.integer(c::id)};
}
QString MemberType::selectColumns() {
    namespace c = tbl::hydj;
    static const QString list = columnList({c::memberType, c::discountRate, c::initialPoints, c::id});
    return list;
}

Recharge Recharge::fromRow(const Row& r) {
    namespace c = tbl::czb;
    Recharge x;
    x.memberNo = r.text(c::memberNo);
    x.memberName = r.text(c::memberName);
    x.rechargeAmount = money(r, c::rechargeAmount);
    x.bonusAmount = money(r, c::bonusAmount);
    x.bonusPoints = whole(r, c::bonusPoints);
    x.rechargeDate = r.text(c::rechargeDate);
    x.operatorName = r.text(c::operatorName);
    x.id = r.integer(c::id);
    x.handedOver = r.flag(c::handedOver);
    return x;
}
QString Recharge::selectColumns() {
    namespace c = tbl::czb;
    static const QString list = columnList({c::memberNo, c::memberName, c::rechargeAmount, c::bonusAmount,
                                            c::bonusPoints, c::rechargeDate, c::operatorName, c::id, c::handedOver});
    return list;
}

Employee Employee::fromRow(const Row& r) {
    namespace c = tbl::ygb;
    return {r.text(c::employeeNo), r.text(c::employeeName), r.text(c::initials), r.text(c::employeeGender),
            r.text(c::position), r.text(c::phone), r.text(c::remark), r.integer(c::id)};
}
QString Employee::selectColumns() {
    namespace c = tbl::ygb;
    static const QString list = columnList({c::employeeNo, c::employeeName, c::initials, c::employeeGender,
                                            c::position, c::phone, c::remark, c::id});
    return list;
}

Position Position::fromRow(const Row& r) {
    namespace c = tbl::zwb;
    return {r.text(c::positionName), r.integer(c::id)};
}
QString Position::selectColumns() {
    namespace c = tbl::zwb;
    static const QString list = columnList({c::positionName, c::id});
    return list;
}

CommissionSetting CommissionSetting::fromRow(const Row& r) {
    namespace c = tbl::ygtc;
    return {r.text(c::productNo), r.text(c::employeeNo), r.text(c::employeeName), money(r, c::commission),
            r.text(c::position), r.integer(c::id)};
}
QString CommissionSetting::selectColumns() {
    namespace c = tbl::ygtc;
    static const QString list = columnList({c::productNo, c::employeeNo, c::employeeName, c::commission, c::position, c::id});
    return list;
}

BillingMode BillingMode::fromRow(const Row& r) {
    namespace c = tbl::jflx;
    BillingMode m;
    m.modeName = r.text(c::modeName);
    for (std::size_t i = 0; i < m.segments.size(); ++i) {
        BillingSegment& s = m.segments[i];
        s.used = r.flag(c::segments[i]);
        s.start = r.text(c::starts[i]);
        s.end = r.text(c::ends[i]);
        s.pricePerHour = money(r, c::prices[i]);
    }
    m.id = r.integer(c::id);
    return m;
}
QString BillingMode::selectColumns() {
    namespace c = tbl::jflx;
    static const QString list = columnList({
        c::modeName, c::segmentA, c::segmentB, c::segmentC, c::segmentD, c::startA, c::startB, c::startC, c::startD,
        c::endA, c::endB, c::endC, c::endD, c::priceA, c::priceB, c::priceC, c::priceD, c::id});
    return list;
}

Reservation Reservation::fromRow(const Row& r) {
    namespace c = tbl::ydxx;
    Reservation x;
    x.tableArea = r.text(c::tableArea);
    x.reservedTable = r.text(c::reservedTable);
    x.customerName = r.text(c::customerName);
    x.reserveDate = r.text(c::reserveDate);
    x.reserveTime = r.text(c::reserveTime);
    x.deposit = money(r, c::deposit);
    x.phone = r.text(c::phone);
    x.reservationState = r.text(c::reservationState);
    x.remark = r.text(c::remark);
    x.reservationId = whole(r, c::reservationId);
    x.id = r.integer(c::id);
    return x;
}
QString Reservation::selectColumns() {
    namespace c = tbl::ydxx;
    static const QString list = columnList({c::tableArea, c::reservedTable, c::customerName, c::reserveDate,
                                            c::reserveTime, c::deposit, c::phone, c::reservationState, c::remark,
                                            c::reservationId, c::id});
    return list;
}

Shift Shift::fromRow(const Row& r) {
    namespace c = tbl::jbb;
    Shift s;
    s.loginName = r.text(c::loginName);
    s.openingCash = money(r, c::openingCash);
    s.shiftDate = r.text(c::shiftDate);
    s.shiftTime = r.text(c::shiftTime);
    s.handoverState = r.text(c::handoverState);
    s.handoverDate = r.text(c::handoverDate);
    s.handoverTime = r.text(c::handoverTime);
    s.turnover = money(r, c::turnover);
    s.extraIncome = money(r, c::extraIncome);
    s.extraExpense = money(r, c::extraExpense);
    s.keptBack = money(r, c::keptBack);
    s.handedIn = money(r, c::handedIn);
    s.id = r.integer(c::id);
    return s;
}
QString Shift::selectColumns() {
    namespace c = tbl::jbb;
    static const QString list = columnList({c::loginName, c::openingCash, c::shiftDate, c::shiftTime, c::handoverState,
                                            c::handoverDate, c::handoverTime, c::turnover, c::extraIncome,
                                            c::extraExpense, c::keptBack, c::handedIn, c::id});
    return list;
}

IncomeExpense IncomeExpense::fromRow(const Row& r) {
    namespace c = tbl::srzc;
    IncomeExpense x;
    x.itemNo = r.text(c::itemNo);
    x.itemName = r.text(c::itemName);
    x.itemAmount = money(r, c::itemAmount);
    x.recordedAt = r.text(c::recordedAt);
    x.inCharge = r.text(c::inCharge);
    x.operatorName = r.text(c::operatorName);
    x.itemType = r.text(c::itemType);
    x.itemNote = r.text(c::itemNote);
    x.inChargeNo = r.text(c::inChargeNo);
    x.handedOver = r.flag(c::handedOver);
    x.id = r.integer(c::id);
    return x;
}
QString IncomeExpense::selectColumns() {
    namespace c = tbl::srzc;
    static const QString list = columnList({c::itemNo, c::itemName, c::itemAmount, c::recordedAt, c::inCharge,
                                            c::operatorName, c::itemType, c::itemNote, c::inChargeNo, c::handedOver,
                                            c::id});
    return list;
}

IncomeExpenseItem IncomeExpenseItem::fromRow(const Row& r) {
    namespace c = tbl::srxm;
    return {r.text(c::itemName), r.text(c::itemType), r.integer(c::id)};
}
QString IncomeExpenseItem::selectColumns() {
    namespace c = tbl::srxm;
    static const QString list = columnList({c::itemName, c::itemType, c::id});
    return list;
}

// ---- inventory -----------------------------------------------------------------------

Stock Stock::fromRow(const Row& r) {
    namespace c = tbl::kcb;
    return {r.text(c::productType), r.text(c::productNo), r.text(c::productName), r.text(c::shortCode),
            r.text(c::unit), money(r, c::unitPrice), r.number(c::stockQty), money(r, c::stockValue), r.integer(c::id)};
}
QString Stock::selectColumns() {
    namespace c = tbl::kcb;
    static const QString list = columnList({c::productType, c::productNo, c::productName, c::shortCode, c::unit,
                                            c::unitPrice, c::stockQty, c::stockValue, c::id});
    return list;
}

WarehouseStock WarehouseStock::fromRow(const Row& r) {
    namespace c = tbl::kcbxx;
    return {r.text(c::productType), r.text(c::productNo), r.text(c::productName), r.text(c::shortCode),
            r.text(c::unit), money(r, c::unitPrice), r.number(c::stockQty), r.text(c::warehouse), r.integer(c::id)};
}
QString WarehouseStock::selectColumns() {
    namespace c = tbl::kcbxx;
    static const QString list = columnList({c::productType, c::productNo, c::productName, c::shortCode, c::unit,
                                            c::unitPrice, c::stockQty, c::warehouse, c::id});
    return list;
}

Warehouse Warehouse::fromRow(const Row& r) {
    namespace c = tbl::cklb;
    return {r.text(c::warehouse), r.integer(c::id)};
}
QString Warehouse::selectColumns() {
    namespace c = tbl::cklb;
    static const QString list = columnList({c::warehouse, c::id});
    return list;
}

Supplier Supplier::fromRow(const Row& r) {
    namespace c = tbl::ghs;
    return {r.text(c::companyCode), r.text(c::supplierNo), r.text(c::companyName), r.text(c::contact),
            r.text(c::landline), r.text(c::mobile), r.text(c::address), r.text(c::remark), r.integer(c::id)};
}
QString Supplier::selectColumns() {
    namespace c = tbl::ghs;
    static const QString list = columnList({c::companyCode, c::supplierNo, c::companyName, c::contact, c::landline,
                                            c::mobile, c::address, c::remark, c::id});
    return list;
}

Purchase Purchase::fromRow(const Row& r) {
    namespace c = tbl::cgjl;
    Purchase d;
    d.supplierNo = r.text(c::supplierNo);
    d.purchaseNo = r.text(c::purchaseNo);
    d.originalNo = r.text(c::originalNo);
    d.supplier = r.text(c::supplier);
    d.purchaseDate = r.text(c::purchaseDate);
    d.amountPayable = money(r, c::amountPayable);
    d.amountPaid = money(r, c::amountPaid);
    d.warehouse = r.text(c::warehouse);
    d.handledBy = r.text(c::handledBy);
    d.operatorName = r.text(c::operatorName);
    d.purchaseRemark = r.text(c::purchaseRemark);
    d.employeeNo = r.text(c::employeeNo);
    d.id = r.integer(c::id);
    return d;
}
QString Purchase::selectColumns() {
    namespace c = tbl::cgjl;
    static const QString list = columnList({c::supplierNo, c::purchaseNo, c::originalNo, c::supplier, c::purchaseDate,
                                            c::amountPayable, c::amountPaid, c::warehouse, c::handledBy,
                                            c::operatorName, c::purchaseRemark, c::employeeNo, c::id});
    return list;
}

PurchaseLine PurchaseLine::fromRow(const Row& r) {
    namespace c = tbl::cgxx;
    PurchaseLine l;
    l.purchaseNo = r.text(c::purchaseNo);
    l.productType = r.text(c::productType);
    l.productNo = r.text(c::productNo);
    l.productName = r.text(c::productName);
    l.shortCode = r.text(c::shortCode);
    l.unit = r.text(c::unit);
    l.unitPrice = money(r, c::unitPrice);
    l.purchaseQty = r.number(c::purchaseQty);
    l.total = money(r, c::total);
    l.purchaseDate = r.text(c::purchaseDate);
    l.warehouse = r.text(c::warehouse);
    l.handledBy = r.text(c::handledBy);
    l.operatorName = r.text(c::operatorName);
    l.supplier = r.text(c::supplier);
    l.id = r.integer(c::id);
    return l;
}
QString PurchaseLine::selectColumns() {
    namespace c = tbl::cgxx;
    static const QString list = columnList({c::purchaseNo, c::productType, c::productNo, c::productName, c::shortCode,
                                            c::unit, c::unitPrice, c::purchaseQty, c::total, c::purchaseDate,
                                            c::warehouse, c::handledBy, c::operatorName, c::supplier, c::id});
    return list;
}

GoodsReturn GoodsReturn::fromRow(const Row& r) {
    namespace c = tbl::thd;
    GoodsReturn d;
    d.supplierNo = r.text(c::supplierNo);
    d.goodsReturnNo = r.text(c::goodsReturnNo);
    d.originalNo = r.text(c::originalNo);
    d.supplier = r.text(c::supplier);
    d.goodsReturnDate = r.text(c::goodsReturnDate);
    d.refundDue = money(r, c::refundDue);
    d.refunded = money(r, c::refunded);
    d.warehouse = r.text(c::warehouse);
    d.handledBy = r.text(c::handledBy);
    d.operatorName = r.text(c::operatorName);
    d.goodsReturnRemark = r.text(c::goodsReturnRemark);
    d.employeeNo = r.text(c::employeeNo);
    d.id = r.integer(c::id);
    return d;
}
QString GoodsReturn::selectColumns() {
    namespace c = tbl::thd;
    static const QString list = columnList({c::supplierNo, c::goodsReturnNo, c::originalNo, c::supplier,
                                            c::goodsReturnDate, c::refundDue, c::refunded, c::warehouse, c::handledBy,
                                            c::operatorName, c::goodsReturnRemark, c::employeeNo, c::id});
    return list;
}

GoodsReturnLine GoodsReturnLine::fromRow(const Row& r) {
    namespace c = tbl::thxx;
    GoodsReturnLine l;
    l.goodsReturnNo = r.text(c::goodsReturnNo);
    l.productType = r.text(c::productType);
    l.productNo = r.text(c::productNo);
    l.productName = r.text(c::productName);
    l.shortCode = r.text(c::shortCode);
    l.unit = r.text(c::unit);
    l.unitPrice = money(r, c::unitPrice);
    l.goodsReturnQty = r.number(c::goodsReturnQty);
    l.total = money(r, c::total);
    l.goodsReturnDate = r.text(c::goodsReturnDate);
    l.warehouse = r.text(c::warehouse);
    l.handledBy = r.text(c::handledBy);
    l.operatorName = r.text(c::operatorName);
    l.supplier = r.text(c::supplier);
    l.id = r.integer(c::id);
    return l;
}
QString GoodsReturnLine::selectColumns() {
    namespace c = tbl::thxx;
    static const QString list = columnList({c::goodsReturnNo, c::productType, c::productNo, c::productName,
                                            c::shortCode, c::unit, c::unitPrice, c::goodsReturnQty, c::total,
                                            c::goodsReturnDate, c::warehouse, c::handledBy, c::operatorName,
                                            c::supplier, c::id});
    return list;
}

Transfer Transfer::fromRow(const Row& r) {
    namespace c = tbl::dbb;
    Transfer d;
    d.transferNo = r.text(c::transferNo);
    d.originalNo = r.text(c::originalNo);
    d.transferDate = r.text(c::transferDate);
    d.transferAmount = money(r, c::transferAmount);
    d.fromWarehouse = r.text(c::fromWarehouse);
    d.toWarehouse = r.text(c::toWarehouse);
    d.handledBy = r.text(c::handledBy);
    d.operatorName = r.text(c::operatorName);
    d.transferRemark = r.text(c::transferRemark);
    d.id = r.integer(c::id);
    return d;
}
QString Transfer::selectColumns() {
    namespace c = tbl::dbb;
    static const QString list = columnList({c::transferNo, c::originalNo, c::transferDate, c::transferAmount,
                                            c::fromWarehouse, c::toWarehouse, c::handledBy, c::operatorName,
                                            c::transferRemark, c::id});
    return list;
}

TransferLine TransferLine::fromRow(const Row& r) {
    namespace c = tbl::dbxx;
    TransferLine l;
    l.transferNo = r.text(c::transferNo);
    l.productType = r.text(c::productType);
    l.productNo = r.text(c::productNo);
    l.productName = r.text(c::productName);
    l.shortCode = r.text(c::shortCode);
    l.unit = r.text(c::unit);
    l.unitPrice = money(r, c::unitPrice);
    l.transferQty = r.number(c::transferQty);
    l.total = money(r, c::total);
    l.fromWarehouse = r.text(c::fromWarehouse);
    l.toWarehouse = r.text(c::toWarehouse);
    l.transferDate = r.text(c::transferDate);
    l.handledBy = r.text(c::handledBy);
    l.operatorName = r.text(c::operatorName);
    l.id = r.integer(c::id);
    return l;
}
QString TransferLine::selectColumns() {
    namespace c = tbl::dbxx;
    static const QString list = columnList({c::transferNo, c::productType, c::productNo, c::productName, c::shortCode,
                                            c::unit, c::unitPrice, c::transferQty, c::total, c::fromWarehouse,
                                            c::toWarehouse, c::transferDate, c::handledBy, c::operatorName, c::id});
    return list;
}

Issue Issue::fromRow(const Row& r) {
    namespace c = tbl::xhb;
    Issue d;
    d.issueNo = r.text(c::issueNo);
    d.originalNo = r.text(c::originalNo);
    d.issueDate = r.text(c::issueDate);
    d.issueAmount = money(r, c::issueAmount);
    d.warehouse = r.text(c::warehouse);
    d.handledBy = r.text(c::handledBy);
    d.operatorName = r.text(c::operatorName);
    d.issueRemark = r.text(c::issueRemark);
    d.id = r.integer(c::id);
    return d;
}
QString Issue::selectColumns() {
    namespace c = tbl::xhb;
    static const QString list = columnList({c::issueNo, c::originalNo, c::issueDate, c::issueAmount, c::warehouse,
                                            c::handledBy, c::operatorName, c::issueRemark, c::id});
    return list;
}

IssueLine IssueLine::fromRow(const Row& r) {
    namespace c = tbl::xhck;
    IssueLine l;
    l.issueNo = r.text(c::issueNo);
    l.productType = r.text(c::productType);
    l.productNo = r.text(c::productNo);
    l.productName = r.text(c::productName);
    l.shortCode = r.text(c::shortCode);
    l.unit = r.text(c::unit);
    l.unitPrice = money(r, c::unitPrice);
    l.issueQty = r.number(c::issueQty);
    l.total = money(r, c::total);
    l.warehouse = r.text(c::warehouse);
    l.issueDate = r.text(c::issueDate);
    l.handledBy = r.text(c::handledBy);
    l.operatorName = r.text(c::operatorName);
    l.id = r.integer(c::id);
    return l;
}
QString IssueLine::selectColumns() {
    namespace c = tbl::xhck;
    static const QString list = columnList({c::issueNo, c::productType, c::productNo, c::productName, c::shortCode,
                                            c::unit, c::unitPrice, c::issueQty, c::total, c::warehouse, c::issueDate,
                                            c::handledBy, c::operatorName, c::id});
    return list;
}

StocktakeLine StocktakeLine::fromRow(const Row& r) {
    namespace c = tbl::pdb;
    StocktakeLine l;
    l.productType = r.text(c::productType);
    l.productNo = r.text(c::productNo);
    l.productName = r.text(c::productName);
    l.shortCode = r.text(c::shortCode);
    l.unit = r.text(c::unit);
    l.averagePrice = money(r, c::averagePrice);
    l.stockQty = r.number(c::stockQty);
    l.countedQty = r.number(c::countedQty);
    l.differenceQty = r.number(c::differenceQty);
    l.total = money(r, c::total);
    l.countedWarehouse = r.text(c::countedWarehouse);
    l.id = r.integer(c::id);
    return l;
}
QString StocktakeLine::selectColumns() {
    namespace c = tbl::pdb;
    static const QString list = columnList({c::productType, c::productNo, c::productName, c::shortCode, c::unit,
                                            c::averagePrice, c::stockQty, c::countedQty, c::differenceQty, c::total,
                                            c::countedWarehouse, c::id});
    return list;
}

// ---- lock store ----------------------------------------------------------------------

TableLockEntry TableLockEntry::fromRow(const Row& r) {
    namespace c = tbl::czs;
    return {r.text(c::lockedTable), r.text(c::station), r.text(c::lockedAt)};
}
QString TableLockEntry::selectColumns() {
    namespace c = tbl::czs;
    static const QString list = columnList({c::lockedTable, c::station, c::lockedAt});
    return list;
}

} // namespace kw::rec
