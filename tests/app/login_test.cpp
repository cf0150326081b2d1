// Login and session start on both engines.
#include "support/store_fixture.h"
#include <QFile>
#include "app/login.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/paths.h"
#include "data/password.h"
#include "data/settings.h"

using namespace kw;

class Login : public kwtest::StoreTest {
protected:
    // Besides the store's own operators, adds 王五, who has a hashed password "secret", may open
    // bills but not settle them, and 赵六, who is disabled and has no password.
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // Seeding is skipped when the base setup skipped or failed, since the store may not be
        // open.
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(QStringLiteral("INSERT INTO czyh (操作员编号, 操作员姓名, 操作员密码, 操作员状态, 宾客开单, 宾客结账) VALUES (?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("002"), QStringLiteral("王五"), password::hash(QStringLiteral("secret")), QStringLiteral("可用"), true, false});
        db().exec(QStringLiteral("INSERT INTO czyh (操作员编号, 操作员姓名, 操作员密码, 操作员状态) VALUES (?, ?, ?, ?)"),
                  {QStringLiteral("003"), QStringLiteral("赵六"), QString(), QStringLiteral("停用")});
    }
    // The clock override is cleared before the base teardown, so later tests use the real time.
    void TearDown() override { setClock(nullptr); kwtest::StoreTest::TearDown(); }
    int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }
};
KW_BOTH_ENGINES(Login);

TEST_P(Login, PasswordOutcomesAndTheWrongPasswordCounter) {
    LoginService svc(db(), lockDb());
    // The disabled operator is listed too.
    EXPECT_EQ(svc.operatorNames(), (QStringList{QStringLiteral("admin"), QStringLiteral("王五"), QStringLiteral("赵六")}));
    EXPECT_EQ(svc.checkPassword(QStringLiteral("admin"), QString()).kind, LoginOutcome::Ok);
    // A password of only spaces is trimmed to empty and matches admin's empty password.
    EXPECT_EQ(svc.checkPassword(QStringLiteral("admin"), QStringLiteral("   ")).kind, LoginOutcome::Ok);   // trimmed
    EXPECT_EQ(svc.checkPassword(QStringLiteral("nobody"), QString()).kind, LoginOutcome::NoSuchOperator);
    const LoginOutcome off = svc.checkPassword(QStringLiteral("赵六"), QString());
    EXPECT_EQ(off.kind, LoginOutcome::Disabled);
    EXPECT_EQ(off.message, QStringLiteral("此操作员已经停用！"));
    // An unknown or disabled operator does not count as a wrong password.
    EXPECT_EQ(svc.wrongPasswords(), 0);

    // Four wrong, then right: logged in. The counter is never reset, so one more wrong ends it.
    for (int i = 0; i < 4; ++i) {
        const LoginOutcome o = svc.checkPassword(QStringLiteral("王五"), QStringLiteral("guess%1").arg(i));
        EXPECT_EQ(o.kind, LoginOutcome::WrongPassword);
        EXPECT_EQ(o.message, QStringLiteral("用户密码错误，请重新输入！"));
    }
    EXPECT_EQ(svc.checkPassword(QStringLiteral("王五"), QStringLiteral(" secret ")).kind, LoginOutcome::Ok);
    // The counter is shared by the service, so the fifth wrong try ends the program even for
    // another operator.
    const LoginOutcome fifth = svc.checkPassword(QStringLiteral("admin"), QStringLiteral("x"));
    EXPECT_EQ(fifth.kind, LoginOutcome::TooManyWrong);
    EXPECT_EQ(fifth.message, QStringLiteral("密码错误次数频繁，自动退出系统！"));
    EXPECT_EQ(fifth.title, QStringLiteral("警告"));
}

TEST_P(Login, PlainTextPasswordIsAcceptedOnceAndRehashed) {
    // The password is stored as plain text with spaces around it.
    db().exec(QStringLiteral("UPDATE czyh SET 操作员密码 = ? WHERE 操作员姓名 = ?"), {QStringLiteral(" 8888 "), QStringLiteral("王五")});
    LoginService svc(db(), lockDb());
    // The typed password matches the trimmed stored text.
    EXPECT_EQ(svc.checkPassword(QStringLiteral("王五"), QStringLiteral("8888")).kind, LoginOutcome::Ok);
    const QString stored = db().scalar(QStringLiteral("SELECT 操作员密码 FROM czyh WHERE 操作员姓名 = ?"), {QStringLiteral("王五")}).toString();
    // After that success the stored value is a hash that no longer contains the plain password.
    EXPECT_TRUE(password::isHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("8888")));
    // Later tries are checked against the hash: the right password passes and a near miss is
    // refused.
    EXPECT_EQ(svc.checkPassword(QStringLiteral("王五"), QStringLiteral("8888")).kind, LoginOutcome::Ok);
    EXPECT_EQ(svc.checkPassword(QStringLiteral("王五"), QStringLiteral("8889")).kind, LoginOutcome::WrongPassword);
}

TEST_P(Login, SessionStartWritesLogShiftAndLoadsSettings) {
    // The clock is fixed one second before midnight, so the log time and the shift date are known
    // exactly.
    setClock([] { return QDateTime(QDate(2026, 5, 2), QTime(23, 59, 59)); });
    WriteSetting(QStringLiteral("curr"), QStringLiteral("cr"), QStringLiteral("300.5"));
    // mlsz is emptied to show that loading the session falls back to defaults and restores the
    // row.
    db().exec(QStringLiteral("DELETE FROM mlsz"));
    db().exec(QStringLiteral("UPDATE jzqzsz SET 取整状态 = '启用', 取整方式 = 'F'"));

    LoginService svc(db(), lockDb());
    ASSERT_EQ(svc.checkPassword(QStringLiteral("王五"), QStringLiteral("secret")).kind, LoginOutcome::Ok);
    svc.recordLogin(QStringLiteral("王五"));
    // The login row takes its operator number from the name and its time from the fixed clock.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM czydlxx WHERE 操作员编号 = '002' AND 登录时间 = '2026-05-02 23:59:59'")), 1);
    ASSERT_FALSE(svc.hasOpenShift(QStringLiteral("王五")));
    svc.startShift(QStringLiteral("王五"));
    const RowSet shift = db().query(QStringLiteral("SELECT * FROM jbb WHERE 操作员姓名 = ?"), {QStringLiteral("王五")});
    ASSERT_EQ(shift.size(), 1);
    // The saved 300.5 becomes the shift's opening balance, shown as 300.50.
    EXPECT_EQ(Money::fromDb(shift.first().value(QStringLiteral("当班前余额"))).toString(), QStringLiteral("300.50"));
    EXPECT_EQ(shift.first().text(QStringLiteral("交班状态")), QStringLiteral("未交班"));
    EXPECT_EQ(shift.first().text(QStringLiteral("当班日期")), QStringLiteral("2026-05-02"));

    SessionState s;
    svc.loadSession(QStringLiteral("王五"), s);
    EXPECT_EQ(s.operatorName, QStringLiteral("王五"));
    EXPECT_EQ(s.roundingState, QStringLiteral("启用"));
    EXPECT_EQ(s.roundingMode, QStringLiteral("F"));
    EXPECT_EQ(s.zeroingState, QStringLiteral("停用"));   // emptied table: defaults, and its row is back
    EXPECT_TRUE(s.zeroingLimit.isZero());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mlsz")), 1);
    // The session loads 22 rights, each set to T or F.
    EXPECT_EQ(s.rights.size(), 22);
    EXPECT_EQ(s.rights.value(QStringLiteral("宾客开单")), QStringLiteral("T"));
    EXPECT_EQ(s.rights.value(QStringLiteral("宾客结账")), QStringLiteral("F"));
    EXPECT_EQ(s.rights.value(QStringLiteral("数据维护")), QStringLiteral("F"));   // never set: F

    // The next login of the same operator finds the open shift and adds no row.
    LoginService again(db(), lockDb());
    EXPECT_TRUE(again.hasOpenShift(QStringLiteral("王五")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM jbb")), 1);
}

TEST_P(Login, OpeningCashIsWrittenOrTheShiftDoesNotStart) {
    const auto cr = [] { return ReadSetting(QStringLiteral("curr"), QStringLiteral("cr")); };
    const auto shifts = [&] { return count(QStringLiteral("SELECT COUNT(*) FROM jbb")); };
    ASSERT_TRUE(WriteSetting(QStringLiteral("curr"), QStringLiteral("cr"), QStringLiteral("500")));   // left by the last handover

    // A refused amount leaves [curr] cr as it was.
    EXPECT_EQ(WriteOpeningCash(QStringLiteral("12345678901234567890")).message(), QStringLiteral("金额过大！"));
    EXPECT_EQ(WriteOpeningCash(QStringLiteral("abc")).message(), QStringLiteral("金额只能输入数字！"));
    EXPECT_EQ(cr(), QStringLiteral("500"));

    // KW.ini cannot be written: the operator is told, and the 500 of before is not taken for the new amount.
    const QString notAFolder = home.path() + QStringLiteral("/not a folder");
    // A plain file is used as the program directory, so KW.ini cannot be created under it.
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    setProgramDir(notAFolder);
    EXPECT_EQ(WriteOpeningCash(QStringLiteral("88")).message(), kOpeningCashNotWritten);
    EXPECT_EQ(kOpeningCashNotWritten, QStringLiteral("初始金额保存失败：无法写入配置文件KW.ini！"));
    // The real program directory is restored, so cr is read from the KW.ini written earlier.
    setProgramDir(home.path());
    EXPECT_EQ(cr(), QStringLiteral("500"));

    // A cr too long for an amount (edited by hand) stops the shift instead of starting it with 0.
    ASSERT_TRUE(WriteSetting(QStringLiteral("curr"), QStringLiteral("cr"), QStringLiteral("12345678901234567890")));
    LoginService svc(db(), lockDb());
    // startShift must throw. The ADD_FAILURE is reached only when it returns normally.
    try {
        svc.startShift(QStringLiteral("王五"));
        ADD_FAILURE() << "the shift started";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("金额超出范围"));
    }
    // The failed start left no shift row.
    EXPECT_EQ(shifts(), 0);

    // An empty message means the amount was accepted and written.
    EXPECT_EQ(WriteOpeningCash(QStringLiteral("150.5")).message(), QString());
    EXPECT_EQ(cr(), QStringLiteral("150.5"));
    svc.startShift(QStringLiteral("王五"));
    EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 当班前余额 FROM jbb WHERE 操作员姓名 = ?"), {QStringLiteral("王五")})),
              Money::fromRaw(1505000));
}

TEST_P(Login, MembersExpireTheDayAfterTheirDate) {
    const auto addMember = [&](const char* no, const char* useExpiry, const char* date) {
        db().exec(QStringLiteral("INSERT INTO hyb (会员编号, 会员姓名, 启动失效日期, 失效日期, 当前状态) VALUES (?, '会员', ?, ?, '可用')"),
                  {QString::fromUtf8(no), QString::fromUtf8(useExpiry), QString::fromUtf8(date)});
    };
    // M1 expires on the clock's first day, M2 does not use expiry, M3 has no date and M4 expired
    // the day before.
    addMember("M1", "是", "2026-05-02");
    addMember("M2", "否", "2026-04-01");
    addMember("M3", "是", "");
    addMember("M4", "是", "2026-05-01");
    const auto state = [&](const char* no) {
        return db().scalar(QStringLiteral("SELECT 当前状态 FROM hyb WHERE 会员编号 = ?"), {QString::fromUtf8(no)}).toString();
    };
    LoginService svc(db(), lockDb());
    setClock([] { return QDateTime(QDate(2026, 5, 2), QTime(8, 0)); });
    // On M1's own date, only M4 expires, so the count returned is 1.
    EXPECT_EQ(svc.expireMembers(), 1);
    EXPECT_EQ(state("M1"), QStringLiteral("可用"));
    EXPECT_EQ(state("M4"), QStringLiteral("停用"));
    // One day later M1 expires too. M2 and M3 stay available whatever the date.
    setClock([] { return QDateTime(QDate(2026, 5, 3), QTime(0, 0)); });
    svc.expireMembers();
    EXPECT_EQ(state("M1"), QStringLiteral("停用"));
    EXPECT_EQ(state("M2"), QStringLiteral("可用"));
    EXPECT_EQ(state("M3"), QStringLiteral("可用"));
}
