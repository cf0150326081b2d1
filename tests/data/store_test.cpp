// Store access on both engines: bound values, retry, transactions and the portable SQL forms.
#include "support/store_fixture.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace kw;

class StoreAccess : public kwtest::StoreTest {};
KW_BOTH_ENGINES(StoreAccess);

static void addOperator(Database& db, const QString& number, const QString& name) {
    db.exec(QStringLiteral("INSERT INTO czyh (操作员编号, 操作员姓名, 操作员密码, 操作员状态) VALUES (?, ?, '', '可用')"),
            {number, name});
}

TEST_P(StoreAccess, HostileTextIsStoredAndFoundVerbatim) {
    const QStringList names = {QStringLiteral("O'Brien"), QStringLiteral("张三'--"),
                               QStringLiteral("'; DROP TABLE czyh; --"), QStringLiteral("50%_off!")};
    for (int i = 0; i < names.size(); ++i) addOperator(db(), QString::number(100 + i), names[i]);
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        const RowSet eq = db().query(QStringLiteral("SELECT 操作员姓名 FROM czyh WHERE 操作员姓名 = ?"), {n});
        ASSERT_EQ(eq.size(), 1);
        EXPECT_EQ(eq.first().text(u"操作员姓名"), n);
        const RowSet like = db().query(QStringLiteral("SELECT 操作员姓名 FROM czyh WHERE ") + db().containsLike(QStringLiteral("操作员姓名")),
                                       {Database::likePattern(n)});
        ASSERT_EQ(like.size(), 1);
        EXPECT_EQ(like.first().text(u"操作员姓名"), n);
    }
    // Wildcards typed by the operator are plain characters; ASCII case does not matter.
    EXPECT_EQ(db().query(QStringLiteral("SELECT 1 FROM czyh WHERE ") + db().containsLike(QStringLiteral("操作员姓名")),
                         {Database::likePattern(QStringLiteral("%"))}).size(), 1);
    EXPECT_EQ(db().query(QStringLiteral("SELECT 1 FROM czyh WHERE ") + db().containsLike(QStringLiteral("操作员姓名")),
                         {Database::likePattern(QStringLiteral("o'b"))}).size(), 1);
    EXPECT_TRUE(db().hasTable(QStringLiteral("czyh")));
}

// A row is read by column name only: a position would read another column once the select
// list changes, so it does not compile.
template <class R> concept ReadsByPosition =
    requires(const R& r) { r.value(0); } || requires(const R& r) { r.text(1); } || requires(const R& r) { r[2]; };
static_assert(!ReadsByPosition<Row>);

TEST_P(StoreAccess, RowsByNameAndAffectedCounts) {
    addOperator(db(), QStringLiteral("7"), QStringLiteral("李四"));
    const RowSet rs = db().query(QStringLiteral("SELECT * FROM czyh WHERE 操作员编号 = ?"), {QStringLiteral("7")});
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.first().columns().value(1), QStringLiteral("操作员姓名"));   // table order
    EXPECT_EQ(rs.first().text(QStringLiteral("操作员姓名")), QStringLiteral("李四"));
    EXPECT_THROW(rs.first().value(QStringLiteral("没有的字段")), DbError);
    EXPECT_EQ(db().exec(QStringLiteral("UPDATE czyh SET 操作员状态 = '停用' WHERE 操作员编号 <> ?"), {QStringLiteral("none")}), 2);
    EXPECT_EQ(db().exec(QStringLiteral("DELETE FROM czyh WHERE 操作员编号 = ?"), {QStringLiteral("nobody")}), 0);
    // An empty text is stored as '' (screens compare with ''); only an empty QVariant is NULL.
    addOperator(db(), QStringLiteral("8"), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM czyh WHERE 操作员姓名 = ''")).toInt(), 1);
    db().exec(QStringLiteral("UPDATE czyh SET 操作员密码 = ? WHERE 操作员编号 = '8'"), {QVariant()});
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 操作员密码 FROM czyh WHERE 操作员编号 = '8'")).first().isNull(QStringLiteral("操作员密码")));
}

TEST_P(StoreAccess, OneFailureIsRetriedTheSecondReachesTheCaller) {
    db().injectFailures(1);
    EXPECT_NO_THROW(db().query(QStringLiteral("SELECT * FROM czyh")));
    db().injectFailures(2);
    EXPECT_THROW(db().query(QStringLiteral("SELECT * FROM czyh")), DbError);
    EXPECT_NO_THROW(db().query(QStringLiteral("SELECT * FROM czyh")));   // the connection works again
    EXPECT_THROW(db().query(QStringLiteral("SELECT * FROM no_such_table")), DbError);
}

TEST_P(StoreAccess, TransactionsWriteAllOrNothing) {
    const auto count = [&] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM czyh")).toInt(); };
    const int before = count();
    {
        Transaction tx(db());
        addOperator(db(), QStringLiteral("201"), QStringLiteral("甲"));
        addOperator(db(), QStringLiteral("202"), QStringLiteral("乙"));
    }   // no commit: rolled back
    EXPECT_EQ(count(), before);

    // A failing statement inside a transaction is not retried and undoes the earlier ones.
    try {
        Transaction tx(db());
        addOperator(db(), QStringLiteral("203"), QStringLiteral("丙"));
        addOperator(db(), QStringLiteral("203"), QStringLiteral("丙"));   // duplicate: unique index
        tx.commit();
        FAIL() << "duplicate operator was accepted";
    } catch (const DbError&) {
    }
    EXPECT_EQ(count(), before);

    // An inner transaction that rolls back makes the outer commit fail as a whole.
    {
        Transaction outer(db());
        addOperator(db(), QStringLiteral("204"), QStringLiteral("丁"));
        { Transaction inner(db()); addOperator(db(), QStringLiteral("205"), QStringLiteral("戊")); }
        EXPECT_THROW(outer.commit(), DbError);
    }
    EXPECT_EQ(count(), before);

    {
        Transaction tx(db());
        addOperator(db(), QStringLiteral("206"), QStringLiteral("己"));
        tx.commit();
    }
    EXPECT_EQ(count(), before + 1);
}

TEST_P(StoreAccess, MaximumPlusOneOverNumericCodes) {
    const QString next = QStringLiteral("SELECT MAX(") + db().numericValue(QStringLiteral("操作员编号")) + QStringLiteral(") FROM czyh");
    db().exec(QStringLiteral("DELETE FROM czyh"));
    EXPECT_TRUE(db().scalar(next).isNull());
    const QStringList codes = {QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("abc"),
                               QStringLiteral("手工1"), QStringLiteral("2x"), QStringLiteral(""), QStringLiteral("007")};
    for (int i = 0; i < codes.size(); ++i) addOperator(db(), codes[i], QStringLiteral("op%1").arg(i));
    EXPECT_EQ(db().scalar(next).toLongLong(), 10);   // "10" > "9" numerically, texts ignored
}

TEST_P(StoreAccess, DateRangesCompareAsText) {
    const QStringList dates = {QStringLiteral("2026-01-31"), QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28"),
                               QStringLiteral("2026-03-01")};
    for (int i = 0; i < dates.size(); ++i)
        db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班日期, 交班状态) VALUES (?, ?, '已交班')"), {QStringLiteral("x"), dates[i]});
    const RowSet feb = db().query(QStringLiteral("SELECT 当班日期 FROM jbb WHERE 当班日期 >= ? AND 当班日期 <= ? ORDER BY 当班日期"),
                                  {QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28")});
    ASSERT_EQ(feb.size(), 2);
    EXPECT_EQ(feb.at(0).text(u"当班日期"), QStringLiteral("2026-02-01"));
    EXPECT_EQ(feb.at(1).text(u"当班日期"), QStringLiteral("2026-02-28"));
}

TEST_P(StoreAccess, MoneyIsExactThroughAtomicAdds) {
    db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域) VALUES ('A1', '大厅')"));
    for (int i = 0; i < 1000; ++i)
        db().exec(QStringLiteral("UPDATE ctb SET 消费金额 = 消费金额 + ? WHERE 餐台编号 = 'A1'"), {Money::parse(QStringLiteral("0.1"), nullptr).toDb()});
    EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 消费金额 FROM ctb WHERE 餐台编号 = 'A1'"))), Money::fromYuan(100));
}

TEST_P(StoreAccess, ALostConnectionIsReopenedWritesAreNeverRunTwice) {
    addOperator(db(), QStringLiteral("1"), QStringLiteral("甲"));
    if (GetParam() == kwtest::EngineParam::PostgreSQL) {
        // The server drops this connection, as a restart or a network outage does.
        Stores admin = openAgain();
        admin.main->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                        "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
        // A write on the dead connection goes to the caller: it is not repeated blindly.
        EXPECT_THROW(db().exec(QStringLiteral("UPDATE czyh SET 操作员状态 = ? WHERE 操作员编号 = '1'"), {QStringLiteral("停用")}), DbError);
        // The next statement finds a working connection again.
        EXPECT_EQ(db().exec(QStringLiteral("UPDATE czyh SET 操作员状态 = ? WHERE 操作员编号 = '1'"), {QStringLiteral("停用")}), 1);
        admin.main->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                        "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
        // A read is simply read again on a new connection.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT 操作员状态 FROM czyh WHERE 操作员编号 = '1'")).toString(), QStringLiteral("停用"));
    } else {
        // A store in a shared folder runs with a rollback journal, a local one with WAL. The
        // page cache keeps its default size: a larger one made wide report reads slower.
        EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower(), QStringLiteral("wal"));
        EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), -2000);
        const QString shared = home.path() + QStringLiteral("/shared");
        Stores s = OpenSqliteStores(shared, true, true);
        EXPECT_EQ(s.main->scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower(), QStringLiteral("delete"));
        EXPECT_EQ(s.lock->scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower(), QStringLiteral("delete"));
    }
}

// A NUL inside a text would reach the server cut short (PostgreSQL: a bare syntax error): it is
// refused with the system's message before any statement runs, reads and writes alike.
TEST_P(StoreAccess, ATextWithANulCharacterIsRefusedAndNothingStored) {
    const QString nul = QStringLiteral("王") + QChar(u'\0') + QStringLiteral("五");
    const QString message = QString::fromUtf16(kNulCharacterMessage);
    const auto refusal = [&](const std::function<void()>& f) {
        try { f(); } catch (const DbError& e) { return e.message(); }
        return QStringLiteral("not refused");
    };
    EXPECT_EQ(refusal([&] { addOperator(db(), QStringLiteral("9"), nul); }), message);
    EXPECT_EQ(refusal([&] { db().query(QStringLiteral("SELECT 1 FROM czyh WHERE 操作员姓名 = ?"), {nul}); }), message);
    {
        Transaction tx(db());
        addOperator(db(), QStringLiteral("10"), QStringLiteral("赵六"));
        EXPECT_EQ(refusal([&] { addOperator(db(), QStringLiteral("11"), nul); }), message);
    }   // the operation ends without its commit: nothing of it stays
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM czyh WHERE 操作员编号 IN ('9', '10', '11')")).toInt(), 0);
    // The connection goes on working; the same name without the NUL is stored as typed.
    addOperator(db(), QStringLiteral("9"), QStringLiteral("王五"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 操作员姓名 FROM czyh WHERE 操作员编号 = '9'")).toString(), QStringLiteral("王五"));
}

// A business operation PostgreSQL aborted as a deadlock victim is run once more from its start;
// any other failure goes to the caller at once.
TEST_P(StoreAccess, ADeadlockVictimIsRunOnceMoreOtherFailuresAreNot) {
    int attempts = 0;
    EXPECT_THROW(RetryOnConflict(db(), [&] {
                     ++attempts;
                     Transaction tx(db());
                     db().exec(QStringLiteral("INSERT INTO no_such_table VALUES (?)"), {1});
                     tx.commit();
                 }),
                 DbError);
    EXPECT_EQ(attempts, 1);
    if (GetParam() != kwtest::EngineParam::PostgreSQL) return;   // SQLite runs one writer at a time

    addOperator(db(), QStringLiteral("1"), QStringLiteral("甲"));
    addOperator(db(), QStringLiteral("2"), QStringLiteral("乙"));
    const QString update = QStringLiteral("UPDATE czyh SET 操作员状态 = ? WHERE 操作员编号 = ?");
    std::atomic<int> stage{0};
    const auto waitFor = [&](int s) { while (stage.load() < s) std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    QString otherError;
    const qint64 firstPid = db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    // Joined on every path: a failure of the side under test must not leave it running.
    std::jthread other([&] {
        Stores o = openAgain();
        waitFor(1);
        try {
            Transaction tx(*o.main);
            o.main->exec(update, {QStringLiteral("乙方"), QStringLiteral("2")});
            stage = 2;
            waitFor(3);
            // This side waits second, once the other is seen waiting for the lock this side
            // holds (a fixed pause loses the race on a loaded machine), so the first waiter's
            // deadlock check finds the cycle and aborts the operation under test.
            const QString waiting = QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = ? AND NOT granted");
            QDeadlineTimer limit(30000);
            while (o.main->scalar(waiting, {firstPid}).toInt() == 0 && !limit.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            o.main->exec(update, {QStringLiteral("乙方"), QStringLiteral("1")});
            tx.commit();
        } catch (const DbError& e) {
            otherError = e.message();
        }
        stage = 4;
    });
    QString firstFailure;
    RetryOnConflict(db(), [&] {
        ++attempts;
        // The run after the abort starts once the other side has committed: taking row 1 before
        // the other's waiting update wakes would make a second deadlock of its own.
        if (attempts == 3) waitFor(4);
        Transaction tx(db());
        db().exec(update, {QStringLiteral("甲方"), QStringLiteral("1")});
        if (attempts == 2) {
            stage = 1;
            waitFor(2);
            stage = 3;
        }
        try {
            db().exec(update, {QStringLiteral("甲方"), QStringLiteral("2")});
        } catch (const DbError& e) {
            firstFailure = e.sqlState();
            throw;
        }
        tx.commit();
    });
    other.join();
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_EQ(attempts, 3);   // the failing insert above, the deadlock victim, the run that went through
    EXPECT_EQ(firstFailure, QStringLiteral("40P01"));
    EXPECT_EQ(db().query(QStringLiteral("SELECT 1 FROM czyh WHERE 操作员状态 = '甲方'")).size(), 2);
}

TEST(PostgresConnect, AServerThatNeverAnswersGivesUpInsteadOfHanging) {
    // A listener that accepts and then stays silent: without a connect timeout, opening
    // would wait for ever (the test's own time limit would end it as a failure).
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    StoreConfig c;
    c.engine = Engine::PostgreSQL;
    // No connect_timeout in the configuration: the store's own default applies.
    c.pgConnection = QStringLiteral("host=127.0.0.1 port=%1 dbname=x user=x").arg(silent.serverPort());
    EXPECT_THROW(Database(c, false), DbError);
}
