// Members and member types on both engines: the form's checks in order, what add and edit
// store, and that points and balance are never written from the form.
#include "support/store_fixture.h"
#include "member_support.h"
#include "ui/cell_table_model.h"
#include "data/password.h"
#include "data/records.h"
#include "data/tables.h"

using namespace kw;
using kwtest::yuan;

// Fixture over StoreTest that seeds two member types in hydj and a session with points enabled at
// one yuan per point; every test in this file starts from that state and reaches the store through
// db().
class MembersTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // A skipped engine or a failed base set-up leaves no store to write to, so the seeding
        // below must not run.
        if (IsSkipped() || HasFatalFailure()) return;
        // 金卡 has ratio 1 and 100 initial points, 银卡 has 0.95 and 50; form() picks 金卡, and the edit
        // test switches to 银卡 to show the differing initial points are not applied.
        db().exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率, 初始积分) VALUES ('金卡', 1, 100), ('银卡', 0.95, 50)"));
        session.operatorName = QStringLiteral("收银甲");
        session.pointsState = QStringLiteral("启用");
        // At one yuan per point a member checkout of 80 adds 80 points, which is how the edit test
        // gets from 100 to 180.
        session.yuanPerPoint = 1;
    }
    // Expects exactly one row for the number; on zero rows it records the failure and returns an
    // empty Row, so later field checks fail instead of reading past the end.
    Row member(const char* number) {
        const RowSet rs = db().query(QStringLiteral("SELECT * FROM hyb WHERE 会员编号 = ?"), {QString::fromUtf8(number)});
        EXPECT_EQ(rs.size(), 1);
        return rs.isEmpty() ? Row() : rs.first();
    }
    // Baseline form that passes every check: number and name filled, type 金卡, points 100, password
    // and expiry unticked; each case changes only what it is about.
    MemberForm form(const char* number, const char* name = "张三") {
        MemberForm f;
        f.number = QString::fromUtf8(number);
        f.name = QString::fromUtf8(name);
        f.memberType = QStringLiteral("金卡");
        f.points = 100;
        return f;
    }
    SessionState session;
};
// Runs every MembersTest case once per database engine.
KW_BOTH_ENGINES(MembersTest);

// Some cases break two inputs at once so the refusal that comes first proves the order of the
// checks: "no number" also clears the name, yet the number message wins.
TEST_P(MembersTest, FormRefusalsInTheirOrder) {
    struct Case {
        const char* what;
        std::function<void(MemberForm&)> change;
        bool adding;
        const char* message;
        // The input the refusal points at; MemberField::None goes with an empty message, meaning
        // the form was accepted.
        MemberField field;
    };
    // "no name" also ticks a password left empty, so the name check comes before the password
    // checks; the five-character case has matching entries, so length is checked after the match
    // and reported on the confirmation field; " 8001 " is trimmed before the duplicate lookup.
    const Case cases[] = {
        {"no number", [](MemberForm& f) { f.number = QStringLiteral("  "); f.name.clear(); }, true, "会员编号不能为空！", MemberField::Number},
        {"no name", [](MemberForm& f) { f.name = QStringLiteral(" "); f.usesPassword = true; }, true, "会员姓名不能为空！", MemberField::Name},
        {"edit ignores the number", [](MemberForm& f) { f.number.clear(); f.name.clear(); }, false, "会员姓名不能为空！", MemberField::Name},
        {"password ticked, empty", [](MemberForm& f) { f.usesPassword = true; }, true, "请设置密码！", MemberField::Password},
        {"confirmation differs", [](MemberForm& f) { f.usesPassword = true; f.password = QStringLiteral("123456"); f.confirmation = QStringLiteral("123457"); },
         true, "两次输入的密码不一致！", MemberField::PasswordAgain},
        {"five characters", [](MemberForm& f) { f.usesPassword = true; f.password = f.confirmation = QStringLiteral("12345"); },
         true, "密码长度必须为6位，请重新输入！", MemberField::PasswordAgain},
        {"unticked password is not checked", [](MemberForm& f) { f.password = QStringLiteral("1"); }, true, "", MemberField::None},
        {"existing number, blanks around", [](MemberForm& f) { f.number = QStringLiteral(" 8001 "); }, true, "此会员编号已经存在！", MemberField::Number},
    };
    // Member 8001 must exist before the cases so the last case reaches the duplicate check.
    ASSERT_FALSE(AddMember(db(), form("8001")).refused());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh baseline with the free number 8002.
        MemberForm f = form("8002");
        c.change(f);
        // The edit case runs against 8002, which does not exist; getting the name refusal rather
        // than 此会员已经不存在！ shows the form checks come before the existence lookup.
        const MemberRefusal r = c.adding ? AddMember(db(), f) : EditMember(db(), f);
        EXPECT_EQ(r.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(r.field(), c.field);
        // A refusal must leave no 8002 row; the accepted unticked-password case does insert one,
        // so the delete below resets the table for the next case.
        if (r.refused()) { EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM hyb WHERE 会员编号 = '8002'")).isEmpty()); }
        db().exec(QStringLiteral("DELETE FROM hyb WHERE 会员编号 = '8002'"));
    }
    // The length check is also callable on its own: five characters gives the form's message, six
    // passes.
    EXPECT_EQ(PasswordLengthRefusal(QStringLiteral("12345")).message(), QStringLiteral("密码长度必须为6位，请重新输入！"));
    EXPECT_FALSE(PasswordLengthRefusal(QStringLiteral("123456")).refused());
}

// Both yes/no columns are written even when unticked; the password is a hash that checkout
// verifies; the number and name are stored trimmed.
TEST_P(MembersTest, AddStoresTrimmedValuesAndAHashedPassword) {
    // Blanks around number, name and phone must be gone from what is stored.
    MemberForm plain = form(" 8001 ", " 李四 ");
    plain.phone = QStringLiteral(" 13800000000 ");
    ASSERT_FALSE(AddMember(db(), plain).refused());
    Row r = member("8001");
    EXPECT_EQ(r.text(tbl::hyb::memberName), QStringLiteral("李四"));
    EXPECT_EQ(r.text(tbl::hyb::phone), QStringLiteral("13800000000"));
    // Unticked boxes are still written as 否, and with no password the column holds an empty string
    // rather than a hash.
    EXPECT_EQ(r.text(tbl::hyb::usesPassword), QStringLiteral("否"));
    EXPECT_EQ(r.text(tbl::hyb::expiryEnabled), QStringLiteral("否"));
    EXPECT_EQ(r.text(tbl::hyb::password), QString());
    // 100 is both the form's points and 金卡's initial points, so this check does not tell which of
    // the two was stored.
    EXPECT_EQ(r.integer(tbl::hyb::points), 100);

    MemberForm guarded = form("8002");
    guarded.usesPassword = true;
    guarded.password = guarded.confirmation = QStringLiteral("654321");
    guarded.expires = true;
    guarded.expiryDate = QStringLiteral("2030-01-31");
    ASSERT_FALSE(AddMember(db(), guarded).refused());
    r = member("8002");
    // The stored value must be recognised by password::isHash and must not be the six digits
    // typed.
    EXPECT_TRUE(password::isHash(r.text(tbl::hyb::password)));
    EXPECT_NE(r.text(tbl::hyb::password), QStringLiteral("654321"));
    EXPECT_EQ(r.text(tbl::hyb::usesPassword), QStringLiteral("是"));
    EXPECT_EQ(r.text(tbl::hyb::expiryDate), QStringLiteral("2030-01-31"));

    // Occupies A1 with a bill of 50 so a checkout exists to look members up through.
    kwtest::occupiedTable(stores, session, QStringLiteral("A1"), 50);
    Checkout c = Checkout::forTable(db(), session, QStringLiteral("A1"));
    // A member whose password is set is not found without one; the lookup stops at NeedPassword.
    EXPECT_EQ(c.lookupMember(db(), QStringLiteral("8002"))->kind, MemberLookup::NeedPassword);
    const QString wrong = QStringLiteral("123456"), right = QStringLiteral("654321");
    // A wrong password gives kMemberPasswordWrong and the right one finds the member, so checkout
    // verifies against the stored hash; 8001, without a password, is found directly.
    EXPECT_EQ(c.lookupMember(db(), QStringLiteral("8002"), &wrong).message(), kMemberPasswordWrong);
    EXPECT_EQ(c.lookupMember(db(), QStringLiteral("8002"), &right)->kind, MemberLookup::Found);
    EXPECT_EQ(c.lookupMember(db(), QStringLiteral("8001"))->kind, MemberLookup::Found);
}

// A checkout on another workstation adds points and spends the balance while the form is open;
// saving the form (with another type, whose initial points differ) keeps both.
TEST_P(MembersTest, EditNeverWritesPointsOrBalance) {
    kwtest::addMember(db(), QStringLiteral("8001"));
    // A recharge of 300 with no bonus and no points, so the balance is 300 before the other
    // workstation's checkout.
    ASSERT_FALSE(RechargeMember(db(), session.operatorName, {QStringLiteral("8001"), yuan(300), yuan(0), 0}).refused());
    MemberForm open = form("8001", "王五");
    open.cardType = kStoredValueCard;
    open.points = 100;   // as the form showed it

    // A second connection stands for another workstation; the checkout of an 80 bill at A1 goes
    // through it while the form values above are held.
    Stores other = openAgain();
    kwtest::occupiedTable(other, session, QStringLiteral("A1"), 80);
    ASSERT_EQ(kwtest::memberCheckout(other, session, QStringLiteral("A1"), QStringLiteral("8001")), QString());
    const qint64 pointsAfterCheckout = kwtest::pointsOf(db(), QStringLiteral("8001"));
    // 180 is 80 above the 100 the open form still shows, and 300 − 80 leaves the balance at 220.
    ASSERT_EQ(pointsAfterCheckout, 180);
    ASSERT_EQ(kwtest::balanceOf(db(), QStringLiteral("8001")), yuan(220));

    // The new type's initial points (50) and the form's points of 50 must both be ignored by the
    // edit.
    open.memberType = QStringLiteral("银卡");
    open.points = 50;
    open.state = QStringLiteral("停用");
    ASSERT_FALSE(EditMember(db(), open).refused());
    const Row r = member("8001");
    EXPECT_EQ(r.text(tbl::hyb::memberType), QStringLiteral("银卡"));
    EXPECT_EQ(r.text(tbl::hyb::memberState), QStringLiteral("停用"));
    EXPECT_EQ(r.text(tbl::hyb::memberName), QStringLiteral("王五"));
    // Points stay as the checkout left them, the balance stays 220 and totalSpent keeps the
    // checkout's 80; the edit writes none of them.
    EXPECT_EQ(r.integer(tbl::hyb::points), pointsAfterCheckout);
    EXPECT_EQ(kwtest::balanceOf(db(), QStringLiteral("8001")), yuan(220));
    EXPECT_EQ(Money::fromDb(r.value(tbl::hyb::totalSpent)), yuan(80));
}

// Edit: unticking expiry and password clears them; a ticked password left empty keeps the hash.
TEST_P(MembersTest, EditClearsOrKeepsExpiryAndPassword) {
    // A member with both a password and an expiry date; its stored hash is kept for comparison.
    MemberForm f = form("8001");
    f.usesPassword = true;
    f.password = f.confirmation = QStringLiteral("111111");
    f.expires = true;
    f.expiryDate = QStringLiteral("2030-01-31");
    ASSERT_FALSE(AddMember(db(), f).refused());
    const QString hash = member("8001").text(tbl::hyb::password);

    // Password still ticked but left empty with its confirmation: edit accepts it, whereas add
    // refuses the same form with 请设置密码！.
    f.password.clear();
    f.confirmation.clear();
    ASSERT_FALSE(EditMember(db(), f).refused());
    EXPECT_EQ(member("8001").text(tbl::hyb::password), hash);

    // Unticking both leaves their flags at 否 and empties the stored password and expiry date.
    f.usesPassword = false;
    f.expires = false;
    ASSERT_FALSE(EditMember(db(), f).refused());
    const Row r = member("8001");
    EXPECT_EQ(r.text(tbl::hyb::usesPassword), QStringLiteral("否"));
    EXPECT_EQ(r.text(tbl::hyb::password), QString());
    EXPECT_EQ(r.text(tbl::hyb::expiryEnabled), QStringLiteral("否"));
    EXPECT_EQ(r.text(tbl::hyb::expiryDate), QString());

    // With the row gone, a valid form is refused instead of being inserted again.
    db().exec(QStringLiteral("DELETE FROM hyb"));
    EXPECT_EQ(EditMember(db(), f).message(), QStringLiteral("此会员已经不存在！"));
}

// The list showed 0.00 when it was read; a recharge on another workstation came after. The store's
// balance decides.
TEST_P(MembersTest, DeleteGoesByTheStoredBalance) {
    kwtest::addMember(db(), QStringLiteral("8001"));
    kwtest::addMember(db(), QStringLiteral("8002"));
    // The list is read once here, before the recharge below; its cells are text, so the balance
    // shows as 0.00.
    const QList<QStringList> shown = MemberRows(db(), {});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0][McBalance], QStringLiteral("0.00"));

    Stores other = openAgain();
    // Money::fromRaw(100) with no bonus and no points: any non-zero amount is enough to make the
    // stored balance non-zero.
    ASSERT_FALSE(RechargeMember(*other.main, session.operatorName, {QStringLiteral("8001"), Money::fromRaw(100), {}, 0}).refused());
    // Refused although the list row still says 0.00; the second member, untouched, is deleted and
    // leaves one row.
    EXPECT_EQ(DeleteMember(db(), shown[0][McNumber]).message(), QStringLiteral("此存储卡余额不为0，禁止删除！"));
    EXPECT_FALSE(DeleteMember(db(), shown[1][McNumber]).refused());
    EXPECT_EQ(MemberRows(db(), {}).size(), 1);
    // An empty number stands for no selection.
    EXPECT_EQ(DeleteMember(db(), QString()).message(), QStringLiteral("请选择要删除的会员！"));
}

// Search is exact, not partial: the number is tried first and the name only when no number equals
// the text; 800 matches neither.
TEST_P(MembersTest, SearchByExactNumberThenExactName) {
    kwtest::addMember(db(), QStringLiteral("8001"));   // 会员8001
    // This member's number equals the name given to member 8001, so one search text hits both
    // columns.
    kwtest::addMember(db(), QStringLiteral("会员8001"));
    kwtest::addMember(db(), QStringLiteral("8003"));
    struct Case { const char* search; QStringList numbers; };
    const Case cases[] = {
        {"", {QStringLiteral("8001"), QStringLiteral("会员8001"), QStringLiteral("8003")}},
        {"会员8001", {QStringLiteral("会员8001")}},   // a number match wins over the name match
        {"会员8003", {QStringLiteral("8003")}},
        {"800", {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        // Collects the numbers of the returned rows in list order; an empty search lists all three
        // in entry order.
        for (const QStringList& row : MemberRows(db(), QString::fromUtf8(c.search))) got << row[McNumber];
        EXPECT_EQ(got, c.numbers) << c.search;
    }
}

// The list a window at a time: every member once, in entry order, also when one is added
// while windows are still unread.
TEST_P(MembersTest, ListWindows) {
    // Five members, read below in windows of two rows.
    for (const char* n : {"8001", "8002", "8003", "8004", "8005"}) kwtest::addMember(db(), QString::fromUtf8(n));
    // Arguments are search, key to continue after and window size; key 0 starts at the beginning,
    // and more says rows remain.
    const MemberPage first = MemberRowsAfter(db(), {}, 0, 2);
    ASSERT_EQ(first.rows.size(), 2);
    EXPECT_TRUE(first.more);
    EXPECT_EQ(MemberCount(db(), {}), 5);
    EXPECT_EQ(MemberCount(db(), QStringLiteral("会员8003")), 1);
    // The search for 8004 gives one row, which fits in a window of two, so more is false.
    EXPECT_FALSE(MemberRowsAfter(db(), QStringLiteral("8004"), 0, 2).more);

    // The model holds the first window and calls fetch when more rows are wanted; reads counts
    // those calls.
    CellTableModel model(MemberListHeaders());
    int reads = 0;
    const auto fetch = [&](const QStringList& last) {
        ++reads;
        // The key to continue after is the last held row's kMemberKeyColumn cell;
        // QStringList::value on a missing column gives an empty string, which converts to 0.
        const MemberPage p = MemberRowsAfter(db(), {}, last.value(kMemberKeyColumn).toLongLong(), 2);
        return std::make_pair(p.rows, p.more);
    };
    model.setRows(first.rows, first.more, fetch);
    EXPECT_EQ(model.rowCount(), 2);
    ASSERT_TRUE(model.canFetchMore({}));
    // One fetch brings rows three and four, leaving 8005 unread.
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 4);
    kwtest::addMember(db(), QStringLiteral("8006"));
    // 8006 is stored while 8005 is still unread; appendStored returns 5, and the checks below
    // require each member once in entry order, no further windows, and exactly two fetch calls in
    // all.
    EXPECT_EQ(model.appendStored(*MemberRow(db(), QStringLiteral("8006")), kMemberKeyColumn), 5);
    QStringList numbers;
    for (const QStringList& row : model.rows()) numbers << row[McNumber];
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("8001"), QStringLiteral("8002"), QStringLiteral("8003"), QStringLiteral("8004"),
                                    QStringLiteral("8005"), QStringLiteral("8006")}));
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(reads, 2);
}

TEST_P(MembersTest, MemberTypes) {
    // typed is the ratio as entered, refusal the expected message (empty when accepted), left what
    // NormalizedRatio should make of it, or nullptr for refused input.
    struct Ratio { const char* typed; const char* refusal; const char* left; };
    // Ratios in (0, 1] stay as typed; empty, 0 and a lone dot become 1; above 1 or below 0 is
    // refused, with trailing blanks in the message.
    const Ratio ratios[] = {{"0.8", "", "0.8"}, {"1.01", "输入打折比率错误！  ", nullptr}, {"", "", "1"},
                            {"0", "", "1"}, {".", "", "1"}, {"0.75", "", "0.75"}, {"-0.1", "输入打折比率错误！  ", nullptr}};
    for (const Ratio& r : ratios) {
        EXPECT_EQ(RatioInputRefusal(QString::fromUtf8(r.typed)).message(), QString::fromUtf8(r.refusal)) << r.typed;
        if (r.left) { EXPECT_EQ(NormalizedRatio(QString::fromUtf8(r.typed)), QString::fromUtf8(r.left)) << r.typed; }
    }

    // The name is trimmed before both checks: a blank name is empty, and "金卡 " hits the existing
    // 金卡.
    EXPECT_EQ(AddMemberType(db(), {QStringLiteral(" "), QStringLiteral("1"), QStringLiteral("0")}).message(), QStringLiteral("会员类型不能为空！"));
    EXPECT_EQ(AddMemberType(db(), {QStringLiteral("金卡 "), QStringLiteral("1"), QStringLiteral("0")}).message(), QStringLiteral("此会员类型已经存在！"));
    // 铜卡 with ratio 0 and empty initial points is accepted; the listing below shows them as 1 and
    // 0.
    ASSERT_FALSE(AddMemberType(db(), {QStringLiteral("铜卡"), QStringLiteral("0"), QStringLiteral("")}).refused());
    ASSERT_FALSE(EditMemberType(db(), {QStringLiteral("银卡"), QStringLiteral("0.5"), QStringLiteral("20")}).refused());
    const QList<QStringList> rows = MemberTypeRows(db());
    ASSERT_EQ(rows.size(), 3);
    // 银卡 keeps the values it was edited to; the rows are expected in the order 金卡, 银卡, 铜卡.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("银卡"), QStringLiteral("0.5"), QStringLiteral("20")}));
    EXPECT_EQ(rows[2], (QStringList{QStringLiteral("铜卡"), QStringLiteral("1"), QStringLiteral("0")}));

    kwtest::addMember(db(), QStringLiteral("8001"));   // of type 金卡
    // A type held by a member cannot go; the unused 铜卡 can, leaving two names.
    EXPECT_EQ(DeleteMemberType(db(), QStringLiteral("金卡")).message(), QStringLiteral("  此会员类型正在使用，暂时不能删除！   "));
    EXPECT_FALSE(DeleteMemberType(db(), QStringLiteral("铜卡")).refused());
    EXPECT_EQ(MemberTypeNames(db()), (QStringList{QStringLiteral("金卡"), QStringLiteral("银卡")}));
}
