#include "support/store_fixture.h"

#include <algorithm>
#include <optional>
#include "data/database.h"
#include "data/record_fields.h"
#include "data/records.h"
#include "data/tables.h"
#include "data/consumption_line.h"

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

// The value column i of a table holds in row k, as the field's write() gives it.
template <class R>
QVariant sample(const Field<R>& f, int i, int k) {
    switch (f.kind) {
    case Kind::Key: break;
    case Kind::Text: return QStringLiteral("值%1-%2").arg(i).arg(k);
    case Kind::Money: return Money::fromRaw(1000003LL * (i + 1) + k).toDb();
    case Kind::Whole: return 100 * (i + 1) + k;
    case Kind::Number:
    case Kind::Ratio: return (i + 1) + (k + 1) / 8.0;   // exact in binary
    case Kind::Flag: return digit(i, k, 2) == 1;
    case Kind::State: return f.states.at(digit(i, k, int(f.states.size())));
    }
    return {};
}

QStringList lowered(const QStringList& names) {
    QStringList out;
    for (const QString& n : names) out << n.toLower();
    return out;
}

// Every field of rec holds the sample of its column for row k.
template <class R>
void expectSamples(const Table<R>& t, const R& rec, int k, const char* how) {
    for (int i = 0; i < int(t.fields().size()); ++i) {
        const Field<R>& f = t.fields()[std::size_t(i)];
        if (f.kind == Kind::Key) continue;
        const QVariant want = sample(f, i, k), got = f.write(rec);
        if (got != want)
            ADD_FAILURE() << f.column.toString().toStdString() << " (row " << k << ", " << how << "): read "
                          << got.toString().toStdString() << ", stored " << want.toString().toStdString();
    }
}

// Per row: stores the samples by hand and reads them through the table's fields (the mapping of
// each column), then writes that record through the table's insert and reads it back from
// "SELECT *" and "SELECT <select list>"; from the second row on, the previous row's record goes
// over it through the table's update.
template <class R>
void roundTrip(Database& db, const Table<R>& t) {
    const QString name = t.name().toString();
    SCOPED_TRACE(name.toStdString());
    const auto keyField = std::find_if(t.fields().begin(), t.fields().end(), [](const Field<R>& f) { return f.kind == Kind::Key; });
    const bool hasKey = keyField != t.fields().end();
    const QStringView keyColumn = hasKey ? keyField->column : t.fields().front().column;
    std::optional<R> previous;
    for (int k = 0; k < kRows; ++k) {
        db.exec(QStringLiteral("DELETE FROM ") + name);
        QStringList cols, marks;
        QVariantList values;
        for (int i = 0; i < int(t.fields().size()); ++i) {
            const Field<R>& f = t.fields()[std::size_t(i)];
            if (f.kind == Kind::Key) continue;
            cols << f.column.toString();
            marks << QStringLiteral("?");
            values << sample(f, i, k);
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(name, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))), values);
        const RowSet byHand = db.query(QStringLiteral("SELECT * FROM ") + name);
        ASSERT_EQ(byHand.size(), 1);
        const R stored = t.read(byHand.first());
        expectSamples(t, stored, k, "stored by hand");

        if (k == 0) {
            // The fields cover every column, and the select list names them all in table order.
            const RowSet listed = db.query(QStringLiteral("SELECT %1 FROM %2").arg(t.selectList(), name));
            EXPECT_EQ(lowered(listed.columns()).join(u',').toStdString(), lowered(byHand.columns()).join(u',').toStdString());
        }

        db.exec(QStringLiteral("DELETE FROM ") + name);
        t.insert(db, stored);
        for (const QString& select : {QStringLiteral("*"), t.selectList()}) {
            const RowSet rs = db.query(QStringLiteral("SELECT %1 FROM %2").arg(select, name));
            ASSERT_EQ(rs.size(), 1);
            R back = t.read(rs.first());
            expectSamples(t, back, k, select == u"*" ? "SELECT *" : "SELECT list");
            if (hasKey) {
                EXPECT_GT(keyField->write(back).toLongLong(), 0);
                EXPECT_EQ(keyField->write(back).toLongLong(), rs.first().integer(u"ID"));
                keyField->read(back, byHand.first());   // a new row, a new number
            }
            EXPECT_TRUE(back == stored);
        }

        if (previous) {
            R over = *previous;
            if (hasKey) {
                keyField->read(over, db.query(QStringLiteral("SELECT * FROM ") + name).first());
            } else {   // the row takes the key value it is updated by
                db.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(name, keyColumn.toString()), {t.fields().front().write(over)});
            }
            EXPECT_EQ(t.update(db, over, {keyColumn}), 1);
            const RowSet rs = db.query(QStringLiteral("SELECT * FROM ") + name);
            ASSERT_EQ(rs.size(), 1);
            expectSamples(t, t.read(rs.first()), k - 1, "updated");
        }
        previous = stored;
    }
}

template <class... R>
void roundTripAll(Database& db) { (roundTrip(db, R::table()), ...); }

TEST_P(Records, EveryTableWritesAndReadsEachColumnThroughItsFields) {
    Database& m = db();
    Transaction tx(m);   // nothing here is meant to stay
    roundTripAll<Operator, LoginRecord, RoundingSetting, ZeroingSetting, PointsSetting, PointsExchange, DiningTable, Area,
                 Bill, MergedMain, MergedMember, CommissionRecord, Product, Category, Unit, SetMealPart, NumberingSwitch,
                 Member, MemberType, Recharge, Employee, Position, CommissionSetting, BillingMode, Reservation, Shift,
                 IncomeExpense, IncomeExpenseItem, Stock, WarehouseStock, Warehouse, Supplier, Purchase, PurchaseLine,
                 GoodsReturn, GoodsReturnLine, Transfer, TransferLine, Issue, IssueLine, StocktakeLine>(m);
    roundTrip(m, lines::openTable());
    roundTrip(m, lines::settledTable());
    Transaction lockTx(lockDb());
    roundTrip(lockDb(), TableLockEntry::table());
}

// An update names its rows by key columns the table has: a misspelt one is refused before
// anything is written, and only the rows holding the record's key values change.
TEST_P(Records, UpdateChangesTheRowsOfItsKeysOnly) {
    Bill a, b;
    a.billNo = QStringLiteral("JZ1");
    b.billNo = QStringLiteral("JZ2");
    a.amount = b.amount = Money::fromRaw(100);
    insert(db(), a);
    insert(db(), b);
    a.amount = Money::fromRaw(250);
    a.billState = BillState::Settled;
    EXPECT_EQ(update(db(), a, {tbl::zdb::billNo}), 1);
    EXPECT_THROW(update(db(), a, {QStringView(u"结帐单号")}), DbError);
    const RowSet rs = db().query(QStringLiteral("SELECT ") + Bill::selectColumns() + QStringLiteral(" FROM zdb ORDER BY 结账单号"));
    ASSERT_EQ(rs.size(), 2);
    const Bill first = Bill::fromRow(rs.at(0)), second = Bill::fromRow(rs.at(1));
    EXPECT_EQ(first.amount, Money::fromRaw(250));
    EXPECT_EQ(first.billState, BillState::Settled);
    EXPECT_EQ(second.amount, Money::fromRaw(100));
    EXPECT_EQ(second.billState, std::nullopt);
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
