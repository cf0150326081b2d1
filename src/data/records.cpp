/*
 * Declares, for each stored record, the list of its columns and how each one is read and written,
 * and derives each record's fromRow and selectColumns from that list. Each table() builds its
 * Table once, on first call, in a function-local static and returns a reference to it, so every
 * later call reuses the same select list and INSERT text. The order of a list fixes the order of
 * the select list and of the INSERT columns and values; the key field is left out of every INSERT
 * and SET. Reading goes by column name, so list order does not matter when rows are read.
 */
#include "data/records.h"

#include <iterator>
#include "data/database.h"
#include "data/record_fields.h"
#include "data/tables.h"

namespace kw::rec {

// fromRow and selectColumns of a record, both from its table().
#define KW_RECORD_MAPPERS(R)                                                   \
    R R::fromRow(const Row& r) { return table().read(r); }                     \
    QString R::selectColumns() { return table().selectList(); }

// ---- operators and settings ----------------------------------------------------------

static_assert(std::size(tbl::czyh::rights) == Operator::kRightCount);

// Built by a lambda rather than a braced list because the rights flags come from a loop; the
// static_assert above keeps the number of right columns equal to Operator::kRightCount.
const Table<Operator>& Operator::table() {
    // The static is initialized once even when first reached from several threads, as C++
    // guarantees for local statics.
    static const Table<Operator> t = [] {
        namespace c = tbl::czyh;
        using R = Operator;
        // operatorState is read through availabilityFromText, so the column stores the texts of
        // that enum.
        std::vector<Field<R>> f{text(c::operatorNo, &R::operatorNo), text(c::loginName, &R::loginName),
                                text(c::operatorPassword, &R::operatorPassword),
                                state(c::operatorState, &R::operatorState, availabilityFromText)};
        // One boolean column per right: with three right columns this adds three flag fields, the
        // lambdas returning rights[0], rights[1] and rights[2]. Each lambda captures i by value,
        // so it keeps its own index after the loop, and flag is given the record type because a
        // lambda has no member pointer to deduce it from.
        for (std::size_t i = 0; i < std::size(c::rights); ++i)
            f.push_back(flag<R>(c::rights[i], [i](auto& o) -> auto& { return o.rights[i]; }));
        // The auto-numbered id comes last in the select list; being a key it is left out of the
        // INSERT whatever its place.
        f.push_back(key(c::id, &R::id));
        return Table<R>(c::name, std::move(f));
    }();
    return t;
}

// Here the namespace alias and R sit outside the static; only the Table itself is built once.
const Table<LoginRecord>& LoginRecord::table() {
    namespace c = tbl::czydlxx;
    using R = LoginRecord;
    // loginTime is kept as text, not converted to a date, so it is written and read back exactly
    // as given.
    static const Table<R> t{c::name, {text(c::operatorNo, &R::operatorNo), text(c::loginName, &R::loginName),
                                      text(c::loginTime, &R::loginTime), key(c::id, &R::id)}};
    return t;
}

const Table<RoundingSetting>& RoundingSetting::table() {
    namespace c = tbl::jzqzsz;
    using R = RoundingSetting;
    // Both columns are state texts; roundingMode is read through flagFromText, roundingState
    // through onOffFromText.
    static const Table<R> t{c::name, {state(c::roundingState, &R::roundingState, onOffFromText),
                                      state(c::roundingMode, &R::roundingMode, flagFromText), key(c::id, &R::id)}};
    return t;
}

const Table<ZeroingSetting>& ZeroingSetting::table() {
    namespace c = tbl::mlsz;
    using R = ZeroingSetting;
    // zeroingAmount is stored as an integer of ten-thousandths, so 0.50 yuan is the integer 5000;
    // a NULL reads as zero.
    static const Table<R> t{c::name, {state(c::zeroingState, &R::zeroingState, onOffFromText),
                                      money(c::zeroingAmount, &R::zeroingAmount), key(c::id, &R::id)}};
    return t;
}

const Table<PointsSetting>& PointsSetting::table() {
    namespace c = tbl::jfsz;
    using R = PointsSetting;
    // yuanPerPoint is read as an integer column and narrowed to int by whole().
    static const Table<R> t{c::name, {state(c::pointsState, &R::pointsState, onOffFromText),
                                      whole(c::yuanPerPoint, &R::yuanPerPoint), key(c::id, &R::id)}};
    return t;
}

const Table<PointsExchange>& PointsExchange::table() {
    namespace c = tbl::jfdh;
    using R = PointsExchange;
    // pointsNeeded is a whole number per exchange item; the product is named by its number and
    // name, both text.
    static const Table<R> t{c::name, {text(c::productNo, &R::productNo), text(c::productName, &R::productName),
                                      whole(c::pointsNeeded, &R::pointsNeeded), key(c::id, &R::id)}};
    return t;
}

// ---- service -------------------------------------------------------------------------

const Table<DiningTable>& DiningTable::table() {
    namespace c = tbl::ctb;
    using R = DiningTable;
    // seats and guests are whole numbers, deposit and amount Money, locked, merged and mainTable
    // booleans; openedAt, openDate, openTime and occupiedFor are stored as text.
    static const Table<R> t{c::name, {
        text(c::tableNo, &R::tableNo), text(c::tableArea, &R::tableArea),
        state(c::tableState, &R::tableState, tableStateFromText), text(c::billingMode, &R::billingMode),
        whole(c::seats, &R::seats), whole(c::guests, &R::guests), money(c::deposit, &R::deposit),
        money(c::amount, &R::amount), text(c::openedAt, &R::openedAt), text(c::occupiedFor, &R::occupiedFor),
        text(c::waiter, &R::waiter), text(c::remark, &R::remark), text(c::employeeNo, &R::employeeNo),
        text(c::openDate, &R::openDate), text(c::openTime, &R::openTime), flag(c::locked, &R::locked),
        flag(c::merged, &R::merged), flag(c::mainTable, &R::mainTable), text(c::mainTableNo, &R::mainTableNo),
        key(c::id, &R::id)}};
    return t;
}

// Here the key comes first; that only moves id to the front of the select list, since the INSERT
// skips it in any position.
const Table<Area>& Area::table() {
    namespace c = tbl::qyb;
    using R = Area;
    static const Table<R> t{c::name, {key(c::id, &R::id), text(c::areaName, &R::areaName),
                                      money(c::minimumCharge, &R::minimumCharge)}};
    return t;
}

const Table<Bill>& Bill::table() {
    namespace c = tbl::zdb;
    using R = Bill;
    // Each stage of the total has its own Money column, read and written independently of the
    // others; paymentKind, billState and invoiced are state texts, handedOver a boolean.
    static const Table<R> t{c::name, {
        text(c::billNo, &R::billNo), text(c::tableNo, &R::tableNo), text(c::memberNo, &R::memberNo),
        text(c::guestName, &R::guestName), text(c::consumptionDate, &R::consumptionDate),
        text(c::consumptionTime, &R::consumptionTime), text(c::settleDate, &R::settleDate),
        text(c::settleTime, &R::settleTime), money(c::roomCharge, &R::roomCharge),
        money(c::minimumShortfall, &R::minimumShortfall), money(c::amount, &R::amount),
        money(c::discountAmount, &R::discountAmount), money(c::amountDue, &R::amountDue), money(c::voucher, &R::voucher),
        money(c::zeroingAmount, &R::zeroingAmount), money(c::amountReceived, &R::amountReceived),
        state(c::paymentKind, &R::paymentKind, paymentKindFromText), whole(c::guests, &R::guests),
        state(c::billState, &R::billState, billStateFromText), state(c::invoiced, &R::invoiced, yesNoFromText),
        text(c::servedBy, &R::servedBy), text(c::operatorName, &R::operatorName), text(c::remark, &R::remark),
        text(c::employeeNo, &R::employeeNo), money(c::commission, &R::commission), money(c::costAmount, &R::costAmount),
        money(c::grossProfit, &R::grossProfit), money(c::netProfit, &R::netProfit), text(c::billArea, &R::billArea),
        flag(c::handedOver, &R::handedOver), key(c::id, &R::id)}};
    return t;
}

// The merge of tables is kept in two lists: this one holds a main table per row, MergedMember
// pairs a main table with a sub-table.
const Table<MergedMain>& MergedMain::table() {
    namespace c = tbl::btzt;
    using R = MergedMain;
    static const Table<R> t{c::name, {text(c::mainTable, &R::mainTable), key(c::id, &R::id)}};
    return t;
}

const Table<MergedMember>& MergedMember::table() {
    namespace c = tbl::btxx;
    using R = MergedMember;
    static const Table<R> t{c::name, {text(c::mainTable, &R::mainTable), text(c::subTable, &R::subTable), key(c::id, &R::id)}};
    return t;
}

// soldQty is a fractional number, commission Money, the checkout date and time text.
const Table<CommissionRecord>& CommissionRecord::table() {
    namespace c = tbl::tcb;
    using R = CommissionRecord;
    static const Table<R> t{c::name, {
        text(c::employeeNo, &R::employeeNo), text(c::employeeName, &R::employeeName), text(c::billNo, &R::billNo),
        text(c::checkoutDate, &R::checkoutDate), text(c::checkoutTime, &R::checkoutTime),
        text(c::productNo, &R::productNo), text(c::productName, &R::productName), number(c::soldQty, &R::soldQty),
        money(c::commission, &R::commission), key(c::id, &R::id)}};
    return t;
}

// ---- catalog, members, staff ---------------------------------------------------------

const Table<Product>& Product::table() {
    namespace c = tbl::spb;
    using R = Product;
    // Unlike most lists, id is not last: codeVariants follows it and ends the select list.
    // discountRatio is a ratio, so a NULL reads as 1, full price, not as free; stockTracked,
    // earnsCommission and discounted are yes/no states, not bools.
    static const Table<R> t{c::name, {
        text(c::productNo, &R::productNo), text(c::productName, &R::productName), text(c::shortCode, &R::shortCode),
        text(c::category, &R::category), text(c::unit, &R::unit), money(c::costPrice, &R::costPrice),
        money(c::salePrice, &R::salePrice), state(c::stockTracked, &R::stockTracked, yesNoFromText),
        state(c::earnsCommission, &R::earnsCommission, yesNoFromText), number(c::alarmStock, &R::alarmStock),
        state(c::discounted, &R::discounted, yesNoFromText), ratio(c::discountRatio, &R::discountRatio),
        text(c::numbering, &R::numbering), key(c::id, &R::id),
        text(c::codeVariants, &R::codeVariants)}};
    return t;
}

const Table<Category>& Category::table() {
    namespace c = tbl::splb;
    using R = Category;
    // Category and Unit put the key first, followed by their single text column.
    static const Table<R> t{c::name, {key(c::id, &R::id), text(c::category, &R::category)}};
    return t;
}

const Table<Unit>& Unit::table() {
    namespace c = tbl::dwb;
    using R = Unit;
    static const Table<R> t{c::name, {key(c::id, &R::id), text(c::unit, &R::unit)}};
    return t;
}

const Table<SetMealPart>& SetMealPart::table() {
    namespace c = tbl::tccf;
    using R = SetMealPart;
    // componentQty is a fractional quantity; each part row carries its own cost and sale price
    // columns.
    static const Table<R> t{c::name, {
        text(c::setMealNo, &R::setMealNo), text(c::productNo, &R::productNo), text(c::productName, &R::productName),
        text(c::unit, &R::unit), money(c::costPrice, &R::costPrice), money(c::salePrice, &R::salePrice),
        number(c::componentQty, &R::componentQty), state(c::stockTracked, &R::stockTracked, yesNoFromText),
        key(c::id, &R::id)}};
    return t;
}

const Table<NumberingSwitch>& NumberingSwitch::table() {
    namespace c = tbl::bhlx;
    using R = NumberingSwitch;
    // numbering is the only stored column besides id.
    static const Table<R> t{c::name, {text(c::numbering, &R::numbering), key(c::id, &R::id)}};
    return t;
}

const Table<Member>& Member::table() {
    namespace c = tbl::hyb;
    using R = Member;
    // The member's password column comes first and is plain text to this list; usesPassword is a
    // separate yes/no state. points is narrowed to int; totalSpent and balance are Money.
    static const Table<R> t{c::name, {
        text(c::password, &R::password), text(c::memberNo, &R::memberNo), text(c::memberName, &R::memberName),
        text(c::memberGender, &R::memberGender), text(c::birthday, &R::birthday), text(c::phone, &R::phone),
        state(c::expiryEnabled, &R::expiryEnabled, yesNoFromText), text(c::registerDate, &R::registerDate),
        text(c::expiryDate, &R::expiryDate), text(c::cardType, &R::cardType), text(c::memberType, &R::memberType),
        whole(c::points, &R::points), money(c::totalSpent, &R::totalSpent), money(c::balance, &R::balance),
        state(c::memberState, &R::memberState, availabilityFromText),
        state(c::usesPassword, &R::usesPassword, yesNoFromText), key(c::id, &R::id)}};
    return t;
}

const Table<MemberType>& MemberType::table() {
    namespace c = tbl::hydj;
    using R = MemberType;
    // A NULL discountRate reads as 1, so a member type without one pays full price.
    static const Table<R> t{c::name, {text(c::memberType, &R::memberType), ratio(c::discountRate, &R::discountRate),
                                      whole(c::initialPoints, &R::initialPoints), key(c::id, &R::id)}};
    return t;
}

const Table<Recharge>& Recharge::table() {
    namespace c = tbl::czb;
    using R = Recharge;
    // handedOver follows the key here; as a non-key column it is still written by insert, and by
    // update unless named as a key column.
    static const Table<R> t{c::name, {
        text(c::memberNo, &R::memberNo), text(c::memberName, &R::memberName),
        money(c::rechargeAmount, &R::rechargeAmount), money(c::bonusAmount, &R::bonusAmount),
        whole(c::bonusPoints, &R::bonusPoints), text(c::rechargeDate, &R::rechargeDate),
        text(c::operatorName, &R::operatorName), key(c::id, &R::id), flag(c::handedOver, &R::handedOver)}};
    return t;
}

const Table<Employee>& Employee::table() {
    namespace c = tbl::ygb;
    using R = Employee;
    // Every column but id is text.
    static const Table<R> t{c::name, {
        text(c::employeeNo, &R::employeeNo), text(c::employeeName, &R::employeeName), text(c::initials, &R::initials),
        text(c::employeeGender, &R::employeeGender), text(c::position, &R::position), text(c::phone, &R::phone),
        text(c::remark, &R::remark), key(c::id, &R::id)}};
    return t;
}

const Table<Position>& Position::table() {
    namespace c = tbl::zwb;
    using R = Position;
    static const Table<R> t{c::name, {text(c::positionName, &R::positionName), key(c::id, &R::id)}};
    return t;
}

const Table<CommissionSetting>& CommissionSetting::table() {
    namespace c = tbl::ygtc;
    using R = CommissionSetting;
    // commission is the only Money column; the rest but id is text.
    static const Table<R> t{c::name, {
        text(c::productNo, &R::productNo), text(c::employeeNo, &R::employeeNo), text(c::employeeName, &R::employeeName),
        money(c::commission, &R::commission), text(c::position, &R::position), key(c::id, &R::id)}};
    return t;
}

// Built by a lambda because sixteen of its fields come from loops over the four time segments of a
// mode.
const Table<BillingMode>& BillingMode::table() {
    static const Table<BillingMode> t = [] {
        namespace c = tbl::jflx;
        using R = BillingMode;
        // Table order: the four used flags, then the four starts, ends and prices.
        std::vector<Field<R>> f{text(c::modeName, &R::modeName)};
        // Each loop adds one column per segment, segments 0 to 3, so the select list groups
        // columns by kind, not by segment; each lambda captures its own i by value.
        for (std::size_t i = 0; i < 4; ++i)
            f.push_back(flag<R>(c::segments[i], [i](auto& m) -> auto& { return m.segments[i].used; }));
        // Segment starts and ends are read and written as text.
        for (std::size_t i = 0; i < 4; ++i)
            f.push_back(text<R>(c::starts[i], [i](auto& m) -> auto& { return m.segments[i].start; }));
        for (std::size_t i = 0; i < 4; ++i)
            f.push_back(text<R>(c::ends[i], [i](auto& m) -> auto& { return m.segments[i].end; }));
        // pricePerHour is Money, so a NULL price reads as zero.
        for (std::size_t i = 0; i < 4; ++i)
            f.push_back(money<R>(c::prices[i], [i](auto& m) -> auto& { return m.segments[i].pricePerHour; }));
        f.push_back(key(c::id, &R::id));
        return Table<R>(c::name, std::move(f));
    }();
    return t;
}

const Table<Reservation>& Reservation::table() {
    namespace c = tbl::ydxx;
    using R = Reservation;
    // reservationState is plain text, not a state field, so any text is read back unchanged;
    // reservationId is a whole number kept apart from the auto-numbered id.
    static const Table<R> t{c::name, {
        text(c::tableArea, &R::tableArea), text(c::reservedTable, &R::reservedTable),
        text(c::customerName, &R::customerName), text(c::reserveDate, &R::reserveDate),
        text(c::reserveTime, &R::reserveTime), money(c::deposit, &R::deposit), text(c::phone, &R::phone),
        text(c::reservationState, &R::reservationState), text(c::remark, &R::remark),
        whole(c::reservationId, &R::reservationId), key(c::id, &R::id)}};
    return t;
}

const Table<Shift>& Shift::table() {
    namespace c = tbl::jbb;
    using R = Shift;
    // handoverState is plain text; openingCash and the five amounts after handoverTime are Money
    // columns.
    static const Table<R> t{c::name, {
        text(c::loginName, &R::loginName), money(c::openingCash, &R::openingCash), text(c::shiftDate, &R::shiftDate),
        text(c::shiftTime, &R::shiftTime), text(c::handoverState, &R::handoverState),
        text(c::handoverDate, &R::handoverDate), text(c::handoverTime, &R::handoverTime),
        money(c::turnover, &R::turnover), money(c::extraIncome, &R::extraIncome),
        money(c::extraExpense, &R::extraExpense), money(c::keptBack, &R::keptBack), money(c::handedIn, &R::handedIn),
        key(c::id, &R::id)}};
    return t;
}

const Table<IncomeExpense>& IncomeExpense::table() {
    namespace c = tbl::srzc;
    using R = IncomeExpense;
    // itemType is text here, not a state; itemAmount is the only Money column and handedOver the
    // only boolean.
    static const Table<R> t{c::name, {
        text(c::itemNo, &R::itemNo), text(c::itemName, &R::itemName), money(c::itemAmount, &R::itemAmount),
        text(c::recordedAt, &R::recordedAt), text(c::inCharge, &R::inCharge), text(c::operatorName, &R::operatorName),
        text(c::itemType, &R::itemType), text(c::itemNote, &R::itemNote), text(c::inChargeNo, &R::inChargeNo),
        flag(c::handedOver, &R::handedOver), key(c::id, &R::id)}};
    return t;
}

const Table<IncomeExpenseItem>& IncomeExpenseItem::table() {
    namespace c = tbl::srxm;
    using R = IncomeExpenseItem;
    static const Table<R> t{c::name, {text(c::itemName, &R::itemName), text(c::itemType, &R::itemType), key(c::id, &R::id)}};
    return t;
}

// ---- inventory -----------------------------------------------------------------------

const Table<Stock>& Stock::table() {
    namespace c = tbl::kcb;
    using R = Stock;
    // stockQty is fractional; unitPrice and stockValue are separate Money columns, each read and
    // written as stored.
    static const Table<R> t{c::name, {
        text(c::productType, &R::productType), text(c::productNo, &R::productNo), text(c::productName, &R::productName),
        text(c::shortCode, &R::shortCode), text(c::unit, &R::unit), money(c::unitPrice, &R::unitPrice),
        number(c::stockQty, &R::stockQty), money(c::stockValue, &R::stockValue), key(c::id, &R::id)}};
    return t;
}

const Table<WarehouseStock>& WarehouseStock::table() {
    namespace c = tbl::kcbxx;
    using R = WarehouseStock;
    // Stock's columns up to stockQty, then warehouse in place of stockValue.
    static const Table<R> t{c::name, {
        text(c::productType, &R::productType), text(c::productNo, &R::productNo), text(c::productName, &R::productName),
        text(c::shortCode, &R::shortCode), text(c::unit, &R::unit), money(c::unitPrice, &R::unitPrice),
        number(c::stockQty, &R::stockQty), text(c::warehouse, &R::warehouse), key(c::id, &R::id)}};
    return t;
}

const Table<Warehouse>& Warehouse::table() {
    namespace c = tbl::cklb;
    using R = Warehouse;
    static const Table<R> t{c::name, {text(c::warehouse, &R::warehouse), key(c::id, &R::id)}};
    return t;
}

const Table<Supplier>& Supplier::table() {
    namespace c = tbl::ghs;
    using R = Supplier;
    // Every column but id is text, phone numbers and codes included.
    static const Table<R> t{c::name, {
        text(c::companyCode, &R::companyCode), text(c::supplierNo, &R::supplierNo), text(c::companyName, &R::companyName),
        text(c::contact, &R::contact), text(c::landline, &R::landline), text(c::mobile, &R::mobile),
        text(c::address, &R::address), text(c::remark, &R::remark), key(c::id, &R::id)}};
    return t;
}

const Table<Purchase>& Purchase::table() {
    namespace c = tbl::cgjl;
    using R = Purchase;
    // amountPayable and amountPaid are the Money columns; the rest but id is text.
    static const Table<R> t{c::name, {
        text(c::supplierNo, &R::supplierNo), text(c::purchaseNo, &R::purchaseNo), text(c::originalNo, &R::originalNo),
        text(c::supplier, &R::supplier), text(c::purchaseDate, &R::purchaseDate),
        money(c::amountPayable, &R::amountPayable), money(c::amountPaid, &R::amountPaid),
        text(c::warehouse, &R::warehouse), text(c::handledBy, &R::handledBy), text(c::operatorName, &R::operatorName),
        text(c::purchaseRemark, &R::purchaseRemark), text(c::employeeNo, &R::employeeNo), key(c::id, &R::id)}};
    return t;
}

const Table<PurchaseLine>& PurchaseLine::table() {
    namespace c = tbl::cgxx;
    using R = PurchaseLine;
    // Each line carries its own product details, with unitPrice and total as Money and purchaseQty
    // as a fractional number.
    static const Table<R> t{c::name, {
        text(c::purchaseNo, &R::purchaseNo), text(c::productType, &R::productType), text(c::productNo, &R::productNo),
        text(c::productName, &R::productName), text(c::shortCode, &R::shortCode), text(c::unit, &R::unit),
        money(c::unitPrice, &R::unitPrice), number(c::purchaseQty, &R::purchaseQty), money(c::total, &R::total),
        text(c::purchaseDate, &R::purchaseDate), text(c::warehouse, &R::warehouse), text(c::handledBy, &R::handledBy),
        text(c::operatorName, &R::operatorName), text(c::supplier, &R::supplier), key(c::id, &R::id)}};
    return t;
}

const Table<GoodsReturn>& GoodsReturn::table() {
    namespace c = tbl::thd;
    using R = GoodsReturn;
    // The same shape as Purchase, with refundDue and refunded as the Money columns.
    static const Table<R> t{c::name, {
        text(c::supplierNo, &R::supplierNo), text(c::goodsReturnNo, &R::goodsReturnNo),
        text(c::originalNo, &R::originalNo), text(c::supplier, &R::supplier),
        text(c::goodsReturnDate, &R::goodsReturnDate), money(c::refundDue, &R::refundDue),
        money(c::refunded, &R::refunded), text(c::warehouse, &R::warehouse), text(c::handledBy, &R::handledBy),
        text(c::operatorName, &R::operatorName), text(c::goodsReturnRemark, &R::goodsReturnRemark),
        text(c::employeeNo, &R::employeeNo), key(c::id, &R::id)}};
    return t;
}

const Table<GoodsReturnLine>& GoodsReturnLine::table() {
    namespace c = tbl::thxx;
    using R = GoodsReturnLine;
    // goodsReturnQty is fractional; unitPrice and total are Money.
    static const Table<R> t{c::name, {
        text(c::goodsReturnNo, &R::goodsReturnNo), text(c::productType, &R::productType),
        text(c::productNo, &R::productNo), text(c::productName, &R::productName), text(c::shortCode, &R::shortCode),
        text(c::unit, &R::unit), money(c::unitPrice, &R::unitPrice), number(c::goodsReturnQty, &R::goodsReturnQty),
        money(c::total, &R::total), text(c::goodsReturnDate, &R::goodsReturnDate), text(c::warehouse, &R::warehouse),
        text(c::handledBy, &R::handledBy), text(c::operatorName, &R::operatorName), text(c::supplier, &R::supplier),
        key(c::id, &R::id)}};
    return t;
}

const Table<Transfer>& Transfer::table() {
    namespace c = tbl::dbb;
    using R = Transfer;
    // transferAmount is Money; fromWarehouse and toWarehouse name both ends as text.
    static const Table<R> t{c::name, {
        text(c::transferNo, &R::transferNo), text(c::originalNo, &R::originalNo), text(c::transferDate, &R::transferDate),
        money(c::transferAmount, &R::transferAmount), text(c::fromWarehouse, &R::fromWarehouse),
        text(c::toWarehouse, &R::toWarehouse), text(c::handledBy, &R::handledBy),
        text(c::operatorName, &R::operatorName), text(c::transferRemark, &R::transferRemark), key(c::id, &R::id)}};
    return t;
}

const Table<TransferLine>& TransferLine::table() {
    namespace c = tbl::dbxx;
    using R = TransferLine;
    // Each line repeats both warehouses and the date of its transfer as text.
    static const Table<R> t{c::name, {
        text(c::transferNo, &R::transferNo), text(c::productType, &R::productType), text(c::productNo, &R::productNo),
        text(c::productName, &R::productName), text(c::shortCode, &R::shortCode), text(c::unit, &R::unit),
        money(c::unitPrice, &R::unitPrice), number(c::transferQty, &R::transferQty), money(c::total, &R::total),
        text(c::fromWarehouse, &R::fromWarehouse), text(c::toWarehouse, &R::toWarehouse),
        text(c::transferDate, &R::transferDate), text(c::handledBy, &R::handledBy),
        text(c::operatorName, &R::operatorName), key(c::id, &R::id)}};
    return t;
}

const Table<Issue>& Issue::table() {
    namespace c = tbl::xhb;
    using R = Issue;
    // issueAmount is the Money column; one warehouse only, unlike a transfer.
    static const Table<R> t{c::name, {
        text(c::issueNo, &R::issueNo), text(c::originalNo, &R::originalNo), text(c::issueDate, &R::issueDate),
        money(c::issueAmount, &R::issueAmount), text(c::warehouse, &R::warehouse), text(c::handledBy, &R::handledBy),
        text(c::operatorName, &R::operatorName), text(c::issueRemark, &R::issueRemark), key(c::id, &R::id)}};
    return t;
}

const Table<IssueLine>& IssueLine::table() {
    namespace c = tbl::xhck;
    using R = IssueLine;
    // issueQty is fractional; unitPrice and total are Money.
    static const Table<R> t{c::name, {
        text(c::issueNo, &R::issueNo), text(c::productType, &R::productType), text(c::productNo, &R::productNo),
        text(c::productName, &R::productName), text(c::shortCode, &R::shortCode), text(c::unit, &R::unit),
        money(c::unitPrice, &R::unitPrice), number(c::issueQty, &R::issueQty), money(c::total, &R::total),
        text(c::warehouse, &R::warehouse), text(c::issueDate, &R::issueDate), text(c::handledBy, &R::handledBy),
        text(c::operatorName, &R::operatorName), key(c::id, &R::id)}};
    return t;
}

const Table<StocktakeLine>& StocktakeLine::table() {
    namespace c = tbl::pdb;
    using R = StocktakeLine;
    // Three fractional quantities, stockQty, countedQty and differenceQty, sit beside averagePrice
    // and total as Money.
    static const Table<R> t{c::name, {
        text(c::productType, &R::productType), text(c::productNo, &R::productNo), text(c::productName, &R::productName),
        text(c::shortCode, &R::shortCode), text(c::unit, &R::unit), money(c::averagePrice, &R::averagePrice),
        number(c::stockQty, &R::stockQty), number(c::countedQty, &R::countedQty),
        number(c::differenceQty, &R::differenceQty), money(c::total, &R::total),
        text(c::countedWarehouse, &R::countedWarehouse), key(c::id, &R::id)}};
    return t;
}

// ---- lock store ----------------------------------------------------------------------

const Table<TableLockEntry>& TableLockEntry::table() {
    namespace c = tbl::czs;
    using R = TableLockEntry;
    // No key field: every column, the lock time included, is written by insert, the select list
    // has no id, and an update must name its WHERE columns among these three.
    static const Table<R> t{c::name, {text(c::lockedTable, &R::lockedTable), text(c::station, &R::station),
                                      text(c::lockedAt, &R::lockedAt)}};
    return t;
}

// Each expansion defines fromRow and selectColumns of one record from its table() above; fromRow
// fills a fresh record field by field, looking each column up by name, so extra or reordered
// columns in the row do no harm.
KW_RECORD_MAPPERS(Operator)
KW_RECORD_MAPPERS(LoginRecord)
KW_RECORD_MAPPERS(RoundingSetting)
KW_RECORD_MAPPERS(ZeroingSetting)
KW_RECORD_MAPPERS(PointsSetting)
KW_RECORD_MAPPERS(PointsExchange)
KW_RECORD_MAPPERS(DiningTable)
KW_RECORD_MAPPERS(Area)
KW_RECORD_MAPPERS(Bill)
KW_RECORD_MAPPERS(MergedMain)
KW_RECORD_MAPPERS(MergedMember)
KW_RECORD_MAPPERS(CommissionRecord)
KW_RECORD_MAPPERS(Product)
KW_RECORD_MAPPERS(Category)
KW_RECORD_MAPPERS(Unit)
KW_RECORD_MAPPERS(SetMealPart)
KW_RECORD_MAPPERS(NumberingSwitch)
KW_RECORD_MAPPERS(Member)
KW_RECORD_MAPPERS(MemberType)
KW_RECORD_MAPPERS(Recharge)
KW_RECORD_MAPPERS(Employee)
KW_RECORD_MAPPERS(Position)
KW_RECORD_MAPPERS(CommissionSetting)
KW_RECORD_MAPPERS(BillingMode)
KW_RECORD_MAPPERS(Reservation)
KW_RECORD_MAPPERS(Shift)
KW_RECORD_MAPPERS(IncomeExpense)
KW_RECORD_MAPPERS(IncomeExpenseItem)
KW_RECORD_MAPPERS(Stock)
KW_RECORD_MAPPERS(WarehouseStock)
KW_RECORD_MAPPERS(Warehouse)
KW_RECORD_MAPPERS(Supplier)
KW_RECORD_MAPPERS(Purchase)
KW_RECORD_MAPPERS(PurchaseLine)
KW_RECORD_MAPPERS(GoodsReturn)
KW_RECORD_MAPPERS(GoodsReturnLine)
KW_RECORD_MAPPERS(Transfer)
KW_RECORD_MAPPERS(TransferLine)
KW_RECORD_MAPPERS(Issue)
KW_RECORD_MAPPERS(IssueLine)
KW_RECORD_MAPPERS(StocktakeLine)
KW_RECORD_MAPPERS(TableLockEntry)

#undef KW_RECORD_MAPPERS

} // namespace kw::rec
