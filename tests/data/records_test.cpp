#include "support/store_fixture.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>
#include "data/database.h"
#include "data/records.h"
#include "data/tables.h"

namespace {

using namespace kw;
using namespace kw::rec;

class Records : public kwtest::StoreTest {};

// Every table is written kRows times. Column i gets in row k a value no other column of the
// table gets; for kinds with few values (flags, states) it is the k-th digit of i + 1 in the
// kind's base, so any two columns of one such kind differ in at least one row (i + 1 < 32).
constexpr int kRows = 5;

int digit(int column, int row, int base) {
    int n = column + 1;
    for (int i = 0; i < row; ++i) n /= base;
    return n % base;
}

template <class E> const std::vector<E>& allValues();
template <> const std::vector<TableState>& allValues() {
    static const std::vector<TableState> v{TableState::Free, TableState::Occupied, TableState::Reserved, TableState::Disabled};
    return v;
}
template <> const std::vector<PaymentKind>& allValues() {
    static const std::vector<PaymentKind> v(std::begin(kPaymentKinds), std::end(kPaymentKinds));
    return v;
}
template <> const std::vector<BillState>& allValues() {
    static const std::vector<BillState> v{BillState::Settled, BillState::Unsettled, BillState::Free};
    return v;
}
template <> const std::vector<YesNo>& allValues() {
    static const std::vector<YesNo> v{YesNo::No, YesNo::Yes};
    return v;
}
template <> const std::vector<OnOff>& allValues() {
    static const std::vector<OnOff> v{OnOff::On, OnOff::Off};
    return v;
}
template <> const std::vector<Flag>& allValues() {
    static const std::vector<Flag> v{Flag::True, Flag::False};
    return v;
}
template <> const std::vector<Availability>& allValues() {
    static const std::vector<Availability> v{Availability::Available, Availability::Suspended};
    return v;
}

// How the test makes, stores and shows a value of each field type.
template <class T> struct Kind;
template <> struct Kind<QString> {
    static QString make(int c, int k) { return QStringLiteral("值%1-%2").arg(c).arg(k); }
    static QVariant stored(const QString& v) { return v; }
    static std::string show(const QString& v) { return v.toStdString(); }
};
template <> struct Kind<Money> {
    static Money make(int c, int k) { return Money::fromRaw(1000003LL * (c + 1) + k); }
    static QVariant stored(Money v) { return v.toDb(); }
    static std::string show(Money v) { return "raw " + std::to_string(v.raw()); }
};
template <> struct Kind<double> {
    static double make(int c, int k) { return (c + 1) + (k + 1) / 8.0; }   // exact in binary
    static QVariant stored(double v) { return v; }
    static std::string show(double v) { return std::to_string(v); }
};
template <> struct Kind<int> {
    static int make(int c, int k) { return 100 * (c + 1) + k; }
    static QVariant stored(int v) { return v; }
    static std::string show(int v) { return std::to_string(v); }
};
template <> struct Kind<bool> {
    static bool make(int c, int k) { return digit(c, k, 2) == 1; }
    static QVariant stored(bool v) { return v; }
    static std::string show(bool v) { return v ? "true" : "false"; }
};
template <class E> struct EnumKind {
    static E make(int c, int k) {
        const auto& all = allValues<E>();
        return all[std::size_t(digit(c, k, int(all.size())))];
    }
    static QVariant stored(E v) { return toText(v); }
    static std::string show(E v) { return "\"" + toText(v).toStdString() + "\""; }
};
template <> struct Kind<TableState> : EnumKind<TableState> {};
template <class E> struct Kind<std::optional<E>> {
    static std::optional<E> make(int c, int k) { return EnumKind<E>::make(c, k); }
    static QVariant stored(const std::optional<E>& v) { return EnumKind<E>::stored(*v); }
    static std::string show(const std::optional<E>& v) { return v ? EnumKind<E>::show(*v) : "nullopt"; }
};

// One column of a table and the record field that must hold it.
template <class R>
struct Field {
    QStringView column;
    std::function<QVariant(int c, int k)> stored;
    std::function<std::string(const R&, int c, int k)> mismatch;   // empty when the field holds the stored value
};

template <class R, class Get>
Field<R> field(QStringView column, Get get) {
    using T = std::remove_cvref_t<std::invoke_result_t<Get, const R&>>;
    return {column, [](int c, int k) { return Kind<T>::stored(Kind<T>::make(c, k)); },
            [get](const R& rec, int c, int k) -> std::string {
                const T expected = Kind<T>::make(c, k);
                const T actual = std::invoke(get, rec);
                return actual == expected ? std::string()
                                          : "read " + Kind<T>::show(actual) + ", stored " + Kind<T>::show(expected);
            }};
}
template <class R, class T>
Field<R> field(QStringView column, T R::*member) { return field<R>(column, [member](const R& r) { return r.*member; }); }

QStringList lowered(const QStringList& names) {
    QStringList out;
    for (const QString& n : names) out << n.toLower();
    return out;
}

// Writes the fields' values row by row and reads each row back through R::fromRow, from
// "SELECT *" and from "SELECT <R::selectColumns()>".
template <class R>
void roundTrip(Database& db, QStringView table, const std::vector<Field<R>>& fields) {
    SCOPED_TRACE(table.toString().toStdString());
    const QString name = table.toString();
    constexpr bool hasId = requires(R r) { r.id; };
    for (int k = 0; k < kRows; ++k) {
        db.exec(QStringLiteral("DELETE FROM ") + name);
        QStringList cols, marks;
        QVariantList values;
        for (int i = 0; i < int(fields.size()); ++i) {
            cols << fields[std::size_t(i)].column.toString();
            marks << QStringLiteral("?");
            values << fields[std::size_t(i)].stored(i, k);
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(name, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))), values);

        const RowSet all = db.query(QStringLiteral("SELECT * FROM ") + name);
        const RowSet listed = db.query(QStringLiteral("SELECT %1 FROM %2").arg(R::selectColumns(), name));
        ASSERT_EQ(all.size(), 1);
        ASSERT_EQ(listed.size(), 1);
        if (k == 0) {
            // The fields cover every column, and selectColumns() lists them all in table order.
            QStringList tableCols = lowered(all.columns());
            EXPECT_EQ(lowered(listed.columns()).join(u',').toStdString(), tableCols.join(u',').toStdString());
            if (hasId) tableCols.removeAll(QStringLiteral("id"));
            QStringList fieldCols = lowered(cols);
            tableCols.sort();
            fieldCols.sort();
            EXPECT_EQ(fieldCols.join(u',').toStdString(), tableCols.join(u',').toStdString());
        }
        for (const RowSet* rs : {&all, &listed}) {
            const R rec = R::fromRow(rs->first());
            for (int i = 0; i < int(fields.size()); ++i) {
                const std::string m = fields[std::size_t(i)].mismatch(rec, i, k);
                if (!m.empty())
                    ADD_FAILURE() << fields[std::size_t(i)].column.toString().toStdString() << " (row " << k
                                  << (rs == &all ? ", SELECT *" : ", SELECT list") << "): " << m;
            }
            if constexpr (hasId) {
                EXPECT_GT(rec.id, 0);
                EXPECT_EQ(rec.id, rs->first().integer(QStringLiteral("ID")));
            }
        }
    }
}

TEST_P(Records, EveryMapperReadsItsTableByName) {
    Database& m = db();
    Transaction tx(m);   // nothing here is meant to stay

    {
        namespace c = tbl::czyh;
        std::vector<Field<Operator>> f{field(c::operatorNo, &Operator::operatorNo), field(c::loginName, &Operator::loginName),
                                       field(c::operatorPassword, &Operator::operatorPassword),
                                       field(c::operatorState, &Operator::operatorState)};
        for (std::size_t i = 0; i < std::size(c::rights); ++i)
            f.push_back(field<Operator>(c::rights[i], [i](const Operator& o) { return o.rights[i]; }));
        roundTrip(m, c::name, f);
    }
    {
        namespace c = tbl::czydlxx;
        roundTrip<LoginRecord>(m, c::name, {field(c::operatorNo, &LoginRecord::operatorNo),
                                            field(c::loginName, &LoginRecord::loginName),
                                            field(c::loginTime, &LoginRecord::loginTime)});
    }
    roundTrip<RoundingSetting>(m, tbl::jzqzsz::name, {field(tbl::jzqzsz::roundingState, &RoundingSetting::roundingState),
                                                      field(tbl::jzqzsz::roundingMode, &RoundingSetting::roundingMode)});
    roundTrip<ZeroingSetting>(m, tbl::mlsz::name, {field(tbl::mlsz::zeroingState, &ZeroingSetting::zeroingState),
                                                   field(tbl::mlsz::zeroingAmount, &ZeroingSetting::zeroingAmount)});
    roundTrip<PointsSetting>(m, tbl::jfsz::name, {field(tbl::jfsz::pointsState, &PointsSetting::pointsState),
                                                  field(tbl::jfsz::yuanPerPoint, &PointsSetting::yuanPerPoint)});
    {
        namespace c = tbl::jfdh;
        using R = PointsExchange;
        roundTrip<R>(m, c::name, {field(c::productNo, &R::productNo), field(c::productName, &R::productName),
                                  field(c::pointsNeeded, &R::pointsNeeded)});
    }
    {
        namespace c = tbl::ctb;
        using R = DiningTable;
        roundTrip<R>(m, c::name, {
            field(c::tableNo, &R::tableNo), field(c::tableArea, &R::tableArea), field(c::tableState, &R::tableState),
            field(c::billingMode, &R::billingMode), field(c::seats, &R::seats), field(c::guests, &R::guests),
            field(c::deposit, &R::deposit), field(c::amount, &R::amount), field(c::openedAt, &R::openedAt),
            field(c::occupiedFor, &R::occupiedFor), field(c::waiter, &R::waiter), field(c::remark, &R::remark),
            field(c::employeeNo, &R::employeeNo), field(c::openDate, &R::openDate), field(c::openTime, &R::openTime),
            field(c::locked, &R::locked), field(c::merged, &R::merged), field(c::mainTable, &R::mainTable),
            field(c::mainTableNo, &R::mainTableNo)});
    }
    roundTrip<Area>(m, tbl::qyb::name, {field(tbl::qyb::areaName, &Area::areaName),
                                        field(tbl::qyb::minimumCharge, &Area::minimumCharge)});
    {
        namespace c = tbl::zdb;
        using R = Bill;
        roundTrip<R>(m, c::name, {
            field(c::billNo, &R::billNo), field(c::tableNo, &R::tableNo), field(c::memberNo, &R::memberNo),
            field(c::guestName, &R::guestName), field(c::consumptionDate, &R::consumptionDate),
            field(c::consumptionTime, &R::consumptionTime), field(c::settleDate, &R::settleDate),
            field(c::settleTime, &R::settleTime), field(c::roomCharge, &R::roomCharge),
            field(c::minimumShortfall, &R::minimumShortfall), field(c::amount, &R::amount),
            field(c::discountAmount, &R::discountAmount), field(c::amountDue, &R::amountDue),
            field(c::voucher, &R::voucher), field(c::zeroingAmount, &R::zeroingAmount),
            field(c::amountReceived, &R::amountReceived), field(c::paymentKind, &R::paymentKind),
            field(c::guests, &R::guests), field(c::billState, &R::billState), field(c::invoiced, &R::invoiced),
            field(c::servedBy, &R::servedBy), field(c::operatorName, &R::operatorName), field(c::remark, &R::remark),
            field(c::employeeNo, &R::employeeNo), field(c::commission, &R::commission),
            field(c::costAmount, &R::costAmount), field(c::grossProfit, &R::grossProfit),
            field(c::netProfit, &R::netProfit), field(c::billArea, &R::billArea), field(c::handedOver, &R::handedOver)});
    }
    roundTrip<MergedMain>(m, tbl::btzt::name, {field(tbl::btzt::mainTable, &MergedMain::mainTable)});
    roundTrip<MergedMember>(m, tbl::btxx::name, {field(tbl::btxx::mainTable, &MergedMember::mainTable),
                                                 field(tbl::btxx::subTable, &MergedMember::subTable)});
    {
        namespace c = tbl::tcb;
        using R = CommissionRecord;
        roundTrip<R>(m, c::name, {
            field(c::employeeNo, &R::employeeNo), field(c::employeeName, &R::employeeName), field(c::billNo, &R::billNo),
            field(c::checkoutDate, &R::checkoutDate), field(c::checkoutTime, &R::checkoutTime),
            field(c::productNo, &R::productNo), field(c::productName, &R::productName), field(c::soldQty, &R::soldQty),
            field(c::commission, &R::commission)});
    }
    {
        namespace c = tbl::spb;
        using R = Product;
        roundTrip<R>(m, c::name, {
            field(c::productNo, &R::productNo), field(c::productName, &R::productName), field(c::shortCode, &R::shortCode),
            field(c::category, &R::category), field(c::unit, &R::unit), field(c::costPrice, &R::costPrice),
            field(c::salePrice, &R::salePrice), field(c::stockTracked, &R::stockTracked),
            field(c::earnsCommission, &R::earnsCommission), field(c::alarmStock, &R::alarmStock),
            field(c::discounted, &R::discounted), field(c::discountRatio, &R::discountRatio),
            field(c::numbering, &R::numbering), field(c::codeVariants, &R::codeVariants)});
    }
    roundTrip<Category>(m, tbl::splb::name, {field(tbl::splb::category, &Category::category)});
    roundTrip<Unit>(m, tbl::dwb::name, {field(tbl::dwb::unit, &Unit::unit)});
    {
        namespace c = tbl::tccf;
        using R = SetMealPart;
        roundTrip<R>(m, c::name, {
            field(c::setMealNo, &R::setMealNo), field(c::productNo, &R::productNo), field(c::productName, &R::productName),
            field(c::unit, &R::unit), field(c::costPrice, &R::costPrice), field(c::salePrice, &R::salePrice),
            field(c::componentQty, &R::componentQty), field(c::stockTracked, &R::stockTracked)});
    }
    roundTrip<NumberingSwitch>(m, tbl::bhlx::name, {field(tbl::bhlx::numbering, &NumberingSwitch::numbering)});
    {
        namespace c = tbl::hyb;
        using R = Member;
        roundTrip<R>(m, c::name, {
            field(c::password, &R::password), field(c::memberNo, &R::memberNo), field(c::memberName, &R::memberName),
            field(c::memberGender, &R::memberGender), field(c::birthday, &R::birthday), field(c::phone, &R::phone),
            field(c::expiryEnabled, &R::expiryEnabled), field(c::registerDate, &R::registerDate),
            field(c::expiryDate, &R::expiryDate), field(c::cardType, &R::cardType), field(c::memberType, &R::memberType),
            field(c::points, &R::points), field(c::totalSpent, &R::totalSpent), field(c::balance, &R::balance),
            field(c::memberState, &R::memberState), field(c::usesPassword, &R::usesPassword)});
    }
    roundTrip<MemberType>(m, tbl::hydj::name, {field(tbl::hydj::memberType, &MemberType::memberType),
                                               field(tbl::hydj::discountRate, &MemberType::discountRate),
                                               field(tbl::hydj::initialPoints, &MemberType::initialPoints)});
    {
        namespace c = tbl::czb;
        using R = Recharge;
        roundTrip<R>(m, c::name, {
            field(c::memberNo, &R::memberNo), field(c::memberName, &R::memberName),
            field(c::rechargeAmount, &R::rechargeAmount), field(c::bonusAmount, &R::bonusAmount),
            field(c::bonusPoints, &R::bonusPoints), field(c::rechargeDate, &R::rechargeDate),
            field(c::operatorName, &R::operatorName), field(c::handedOver, &R::handedOver)});
    }
    {
        namespace c = tbl::ygb;
        using R = Employee;
        roundTrip<R>(m, c::name, {
            field(c::employeeNo, &R::employeeNo), field(c::employeeName, &R::employeeName), field(c::initials, &R::initials),
            field(c::employeeGender, &R::employeeGender), field(c::position, &R::position), field(c::phone, &R::phone),
            field(c::remark, &R::remark)});
    }
    roundTrip<Position>(m, tbl::zwb::name, {field(tbl::zwb::positionName, &Position::positionName)});
    {
        namespace c = tbl::ygtc;
        using R = CommissionSetting;
        roundTrip<R>(m, c::name, {
            field(c::productNo, &R::productNo), field(c::employeeNo, &R::employeeNo),
            field(c::employeeName, &R::employeeName), field(c::commission, &R::commission),
            field(c::position, &R::position)});
    }
    {
        namespace c = tbl::jflx;
        using R = BillingMode;
        std::vector<Field<R>> f{field(c::modeName, &R::modeName)};
        for (std::size_t i = 0; i < 4; ++i) {
            f.push_back(field<R>(c::segments[i], [i](const R& r) { return r.segments[i].used; }));
            f.push_back(field<R>(c::starts[i], [i](const R& r) { return r.segments[i].start; }));
            f.push_back(field<R>(c::ends[i], [i](const R& r) { return r.segments[i].end; }));
            f.push_back(field<R>(c::prices[i], [i](const R& r) { return r.segments[i].pricePerHour; }));
        }
        roundTrip(m, c::name, f);
    }
    {
        namespace c = tbl::ydxx;
        using R = Reservation;
        roundTrip<R>(m, c::name, {
            field(c::tableArea, &R::tableArea), field(c::reservedTable, &R::reservedTable),
            field(c::customerName, &R::customerName), field(c::reserveDate, &R::reserveDate),
            field(c::reserveTime, &R::reserveTime), field(c::deposit, &R::deposit), field(c::phone, &R::phone),
            field(c::reservationState, &R::reservationState), field(c::remark, &R::remark),
            field(c::reservationId, &R::reservationId)});
    }
    {
        namespace c = tbl::jbb;
        using R = Shift;
        roundTrip<R>(m, c::name, {
            field(c::loginName, &R::loginName), field(c::openingCash, &R::openingCash), field(c::shiftDate, &R::shiftDate),
            field(c::shiftTime, &R::shiftTime), field(c::handoverState, &R::handoverState),
            field(c::handoverDate, &R::handoverDate), field(c::handoverTime, &R::handoverTime),
            field(c::turnover, &R::turnover), field(c::extraIncome, &R::extraIncome),
            field(c::extraExpense, &R::extraExpense), field(c::keptBack, &R::keptBack), field(c::handedIn, &R::handedIn)});
    }
    {
        namespace c = tbl::srzc;
        using R = IncomeExpense;
        roundTrip<R>(m, c::name, {
            field(c::itemNo, &R::itemNo), field(c::itemName, &R::itemName), field(c::itemAmount, &R::itemAmount),
            field(c::recordedAt, &R::recordedAt), field(c::inCharge, &R::inCharge),
            field(c::operatorName, &R::operatorName), field(c::itemType, &R::itemType), field(c::itemNote, &R::itemNote),
            field(c::inChargeNo, &R::inChargeNo), field(c::handedOver, &R::handedOver)});
    }
    roundTrip<IncomeExpenseItem>(m, tbl::srxm::name, {field(tbl::srxm::itemName, &IncomeExpenseItem::itemName),
                                                      field(tbl::srxm::itemType, &IncomeExpenseItem::itemType)});
    {
        namespace c = tbl::kcb;
        using R = Stock;
        roundTrip<R>(m, c::name, {
            field(c::productType, &R::productType), field(c::productNo, &R::productNo),
            field(c::productName, &R::productName), field(c::shortCode, &R::shortCode), field(c::unit, &R::unit),
            field(c::unitPrice, &R::unitPrice), field(c::stockQty, &R::stockQty), field(c::stockValue, &R::stockValue)});
    }
    {
        namespace c = tbl::kcbxx;
        using R = WarehouseStock;
        roundTrip<R>(m, c::name, {
            field(c::productType, &R::productType), field(c::productNo, &R::productNo),
            field(c::productName, &R::productName), field(c::shortCode, &R::shortCode), field(c::unit, &R::unit),
            field(c::unitPrice, &R::unitPrice), field(c::stockQty, &R::stockQty), field(c::warehouse, &R::warehouse)});
    }
    roundTrip<Warehouse>(m, tbl::cklb::name, {field(tbl::cklb::warehouse, &Warehouse::warehouse)});
    {
        namespace c = tbl::ghs;
        using R = Supplier;
        roundTrip<R>(m, c::name, {
            field(c::companyCode, &R::companyCode), field(c::supplierNo, &R::supplierNo),
            field(c::companyName, &R::companyName), field(c::contact, &R::contact), field(c::landline, &R::landline),
            field(c::mobile, &R::mobile), field(c::address, &R::address), field(c::remark, &R::remark)});
    }
    {
        namespace c = tbl::cgjl;
        using R = Purchase;
        roundTrip<R>(m, c::name, {
            field(c::supplierNo, &R::supplierNo), field(c::purchaseNo, &R::purchaseNo), field(c::originalNo, &R::originalNo),
            field(c::supplier, &R::supplier), field(c::purchaseDate, &R::purchaseDate),
            field(c::amountPayable, &R::amountPayable), field(c::amountPaid, &R::amountPaid),
            field(c::warehouse, &R::warehouse), field(c::handledBy, &R::handledBy),
            field(c::operatorName, &R::operatorName), field(c::purchaseRemark, &R::purchaseRemark),
            field(c::employeeNo, &R::employeeNo)});
    }
    {
        namespace c = tbl::cgxx;
        using R = PurchaseLine;
        roundTrip<R>(m, c::name, {
            field(c::purchaseNo, &R::purchaseNo), field(c::productType, &R::productType),
            field(c::productNo, &R::productNo), field(c::productName, &R::productName),
            field(c::shortCode, &R::shortCode), field(c::unit, &R::unit), field(c::unitPrice, &R::unitPrice),
            field(c::purchaseQty, &R::purchaseQty), field(c::total, &R::total), field(c::purchaseDate, &R::purchaseDate),
            field(c::warehouse, &R::warehouse), field(c::handledBy, &R::handledBy),
            field(c::operatorName, &R::operatorName), field(c::supplier, &R::supplier)});
    }
    {
        namespace c = tbl::thd;
        using R = GoodsReturn;
        roundTrip<R>(m, c::name, {
            field(c::supplierNo, &R::supplierNo), field(c::goodsReturnNo, &R::goodsReturnNo),
            field(c::originalNo, &R::originalNo), field(c::supplier, &R::supplier),
            field(c::goodsReturnDate, &R::goodsReturnDate), field(c::refundDue, &R::refundDue),
            field(c::refunded, &R::refunded), field(c::warehouse, &R::warehouse), field(c::handledBy, &R::handledBy),
            field(c::operatorName, &R::operatorName), field(c::goodsReturnRemark, &R::goodsReturnRemark),
            field(c::employeeNo, &R::employeeNo)});
    }
    {
        namespace c = tbl::thxx;
        using R = GoodsReturnLine;
        roundTrip<R>(m, c::name, {
            field(c::goodsReturnNo, &R::goodsReturnNo), field(c::productType, &R::productType),
            field(c::productNo, &R::productNo), field(c::productName, &R::productName),
            field(c::shortCode, &R::shortCode), field(c::unit, &R::unit), field(c::unitPrice, &R::unitPrice),
            field(c::goodsReturnQty, &R::goodsReturnQty), field(c::total, &R::total),
            field(c::goodsReturnDate, &R::goodsReturnDate), field(c::warehouse, &R::warehouse),
            field(c::handledBy, &R::handledBy), field(c::operatorName, &R::operatorName),
            field(c::supplier, &R::supplier)});
    }
    {
        namespace c = tbl::dbb;
        using R = Transfer;
        roundTrip<R>(m, c::name, {
            field(c::transferNo, &R::transferNo), field(c::originalNo, &R::originalNo),
            field(c::transferDate, &R::transferDate), field(c::transferAmount, &R::transferAmount),
            field(c::fromWarehouse, &R::fromWarehouse), field(c::toWarehouse, &R::toWarehouse),
            field(c::handledBy, &R::handledBy), field(c::operatorName, &R::operatorName),
            field(c::transferRemark, &R::transferRemark)});
    }
    {
        namespace c = tbl::dbxx;
        using R = TransferLine;
        roundTrip<R>(m, c::name, {
            field(c::transferNo, &R::transferNo), field(c::productType, &R::productType),
            field(c::productNo, &R::productNo), field(c::productName, &R::productName),
            field(c::shortCode, &R::shortCode), field(c::unit, &R::unit), field(c::unitPrice, &R::unitPrice),
            field(c::transferQty, &R::transferQty), field(c::total, &R::total),
            field(c::fromWarehouse, &R::fromWarehouse), field(c::toWarehouse, &R::toWarehouse),
            field(c::transferDate, &R::transferDate), field(c::handledBy, &R::handledBy),
            field(c::operatorName, &R::operatorName)});
    }
    {
        namespace c = tbl::xhb;
        using R = Issue;
        roundTrip<R>(m, c::name, {
            field(c::issueNo, &R::issueNo), field(c::originalNo, &R::originalNo), field(c::issueDate, &R::issueDate),
            field(c::issueAmount, &R::issueAmount), field(c::warehouse, &R::warehouse),
            field(c::handledBy, &R::handledBy), field(c::operatorName, &R::operatorName),
            field(c::issueRemark, &R::issueRemark)});
    }
    {
        namespace c = tbl::xhck;
        using R = IssueLine;
        roundTrip<R>(m, c::name, {
            field(c::issueNo, &R::issueNo), field(c::productType, &R::productType), field(c::productNo, &R::productNo),
            field(c::productName, &R::productName), field(c::shortCode, &R::shortCode), field(c::unit, &R::unit),
            field(c::unitPrice, &R::unitPrice), field(c::issueQty, &R::issueQty), field(c::total, &R::total),
            field(c::warehouse, &R::warehouse), field(c::issueDate, &R::issueDate),
            field(c::handledBy, &R::handledBy), field(c::operatorName, &R::operatorName)});
    }
    {
        namespace c = tbl::pdb;
        using R = StocktakeLine;
        roundTrip<R>(m, c::name, {
            field(c::productType, &R::productType), field(c::productNo, &R::productNo),
            field(c::productName, &R::productName), field(c::shortCode, &R::shortCode), field(c::unit, &R::unit),
            field(c::averagePrice, &R::averagePrice), field(c::stockQty, &R::stockQty),
            field(c::countedQty, &R::countedQty), field(c::differenceQty, &R::differenceQty),
            field(c::total, &R::total), field(c::countedWarehouse, &R::countedWarehouse)});
    }
    {
        namespace c = tbl::czs;
        using R = TableLockEntry;
        Transaction lockTx(lockDb());
        roundTrip<R>(lockDb(), c::name, {field(c::lockedTable, &R::lockedTable), field(c::station, &R::station),
                                         field(c::lockedAt, &R::lockedAt)});
    }
}

// What the mappers rely on beyond the values: a state text that is none of the enum's reads as
// "none of them", and ratios and amounts never written read as full price and zero.
TEST_P(Records, UnknownStatesAndUnwrittenValuesReadAsNothingElse) {
    db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台状态) VALUES (?, ?)"), {QStringLiteral("A1"), QStringLiteral("维修")});
    const DiningTable t = DiningTable::fromRow(db().query(QStringLiteral("SELECT * FROM ctb")).first());
    EXPECT_EQ(t.tableState, TableState::Unknown);

    db().exec(QStringLiteral("INSERT INTO zdb (结账单号, 结账方式, 结账状态, 是否开发票) VALUES (?, ?, ?, ?)"),
              {QStringLiteral("JZ1"), QStringLiteral("现金 "), QStringLiteral("已结"), QStringLiteral("Y")});
    const Bill b = Bill::fromRow(db().query(QStringLiteral("SELECT * FROM zdb")).first());
    EXPECT_EQ(b.paymentKind, std::nullopt);
    EXPECT_EQ(b.billState, std::nullopt);
    EXPECT_EQ(b.invoiced, std::nullopt);
    EXPECT_NE(b.invoiced, YesNo::No);   // so "anything but 否" tests still see it as not 否

    db().exec(QStringLiteral("INSERT INTO spb (商品编号, 打折比例, 是否计算) VALUES (?, NULL, NULL)"), {QStringLiteral("1")});
    db().exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率) VALUES (?, NULL)"), {QStringLiteral("金卡")});
    const Product p = Product::fromRow(db().query(QStringLiteral("SELECT * FROM spb")).first());
    EXPECT_EQ(p.discountRatio, 1.0);
    EXPECT_EQ(p.stockTracked, std::nullopt);
    EXPECT_TRUE(p.costPrice.isZero());
    EXPECT_EQ(MemberType::fromRow(db().query(QStringLiteral("SELECT * FROM hydj")).first()).discountRate, 1.0);

    // The settings rows a new store starts with.
    const RoundingSetting r = RoundingSetting::fromRow(db().query(QStringLiteral("SELECT * FROM jzqzsz")).first());
    EXPECT_EQ(r.roundingState, OnOff::Off);
    EXPECT_EQ(r.roundingMode, Flag::True);
    const Operator admin = Operator::fromRow(db().query(QStringLiteral("SELECT * FROM czyh")).first());
    EXPECT_EQ(admin.loginName.toStdString(), "admin");
    EXPECT_EQ(admin.operatorState, Availability::Available);
    for (bool right : admin.rights) EXPECT_TRUE(right);
}

// Row lookups by a column constant behave like those by QString: ASCII names ignore case,
// a missing column is a store error.
TEST_P(Records, RowLookupByConstantIgnoresAsciiCase) {
    const RowSet rs = db().query(QStringLiteral("SELECT 7 AS Abc, NULL AS 空值, 2.5 AS Num"));
    const Row r = rs.first();
    EXPECT_EQ(r.integer(QStringView(u"aBC")), 7);
    EXPECT_EQ(r.text(QStringView(u"ABC")).toStdString(), "7");
    EXPECT_EQ(r.number(QStringView(u"num")), 2.5);
    EXPECT_TRUE(r.flag(QStringView(u"abc")));
    EXPECT_TRUE(r.isNull(QStringView(u"空值")));
    EXPECT_FALSE(r.isNull(QStringView(u"abc")));
    EXPECT_FALSE(r.flag(QStringView(u"空值")));
    EXPECT_THROW(r.value(QStringView(u"缺少")), DbError);
}

KW_BOTH_ENGINES(Records);

} // namespace
