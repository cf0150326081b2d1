// Operators and rights on both engines: the form's refusals, unique login names on add and
// edit (also between two workstations), renaming with an open shift, the own password by number.
#include "support/store_fixture.h"
#include "app/login.h"
#include "app/operators.h"
#include "data/database.h"
#include "data/password.h"
#include "data/settings.h"
#include <atomic>
#include <thread>

using namespace kw;

// Fixture for the operator tests; db() is the fixture's main connection, which already holds the
// default operator 001, admin, before any test adds rows.
class Operators : public kwtest::StoreTest {
protected:
    // Fills only number, name, password and confirmation; state and rights keep OperatorForm's
    // defaults, and the matching "pw" pair lets a two-argument call pass the password checks so a
    // case can target one refusal.
    static OperatorForm form(const QString& number, const QString& name, const QString& pw = QStringLiteral("pw"),
                             const QString& confirm = QStringLiteral("pw")) {
        OperatorForm f;
        f.number = number; f.name = name; f.password = pw; f.confirm = confirm;
        return f;
    }
    // Reads the stored password column directly, so tests can see the hash itself rather than what
    // load() returns.
    QString storedPassword(const QString& number) {
        return db().scalar(QStringLiteral("SELECT 操作员密码 FROM czyh WHERE 操作员编号 = ?"), {number}).toString();
    }
};
KW_BOTH_ENGINES(Operators);

TEST_P(Operators, AddRefusalsAndTheStoredRow) {
    OperatorService svc(db());
    struct Case { OperatorForm f; QString message; OperatorField field; };
    // A blank number or name (" " or "  ") counts as empty. A blank password with an empty
    // confirmation is reported as empty, not as a mismatch. Number 001 and name admin both collide
    // with the seeded row, and either collision is reported on the Number field.
    const Case cases[] = {
        {form(QStringLiteral(" "), QStringLiteral("张三")), QStringLiteral("编号不能为空！"), OperatorField::Number},
        {form(QStringLiteral("002"), QStringLiteral("  ")), QStringLiteral("登陆名称不能为空！"), OperatorField::Name},
        {form(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("两次密码输入不相同！"), OperatorField::Password},
        {form(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral(" "), QString()), QStringLiteral("口令不能为空！"), OperatorField::Password},
        {form(QStringLiteral("001"), QStringLiteral("张三")), QStringLiteral("此操作员编号或名称已经存在！"), OperatorField::Number},
        {form(QStringLiteral("009"), QStringLiteral("admin")), QStringLiteral("此操作员编号或名称已经存在！"), OperatorField::Number},
    };
    for (const Case& c : cases) {
        const OperatorRefusal r = svc.add(c.f);
        EXPECT_EQ(r.message(), c.message) << c.f.number.toStdString() << "/" << c.f.name.toStdString();
        EXPECT_EQ(r.field(), c.field) << c.message.toStdString();
    }
    // None of the six refusals wrote a row; only the seeded admin remains.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM czyh")).toInt(), 1);

    // Padding is trimmed before saving and comparing: " 8888 " matches the confirmation "8888",
    // and the row is stored and loaded as 002 and 张三.
    OperatorForm ok = form(QStringLiteral(" 002 "), QStringLiteral(" 张三 "), QStringLiteral(" 8888 "), QStringLiteral("8888"));
    ok.state = QStringLiteral("停用");
    ok.rights[0] = true;     // 宾客开单
    ok.rights[17] = true;    // 系统管理
    EXPECT_TRUE(svc.add(ok).message().isEmpty());
    const QString stored = storedPassword(QStringLiteral("002"));
    // The password is stored as a hash that password::verify checks, never as the typed text.
    EXPECT_TRUE(password::isHash(stored)) << stored.toStdString();
    EXPECT_TRUE(password::verify(QStringLiteral("8888"), stored));
    const auto loaded = svc.load(QStringLiteral("002"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, QStringLiteral("张三"));
    EXPECT_EQ(loaded->state, QStringLiteral("停用"));
    EXPECT_EQ(loaded->rights, ok.rights);
    // load() hands back no password, so an edit form built from it carries none.
    EXPECT_TRUE(loaded->password.isEmpty());
    // The new operator is listed after admin.
    ASSERT_EQ(svc.list().size(), 2);
    EXPECT_EQ(svc.list().back().name, QStringLiteral("张三"));
}

TEST_P(Operators, TwoWorkstationsAddingOneNameGetOneRefusal) {
    // Two workstations, each on a thread with connections of its own, add the same login
    // name at once (under different numbers): exactly one gets it, the other the refusal.
    const bool pg = GetParam() == kwtest::EngineParam::PostgreSQL;
    const QString conn = pg ? kwtest::pgConnection() : QString();
    // Four rounds give the race several chances to interleave. Each round uses a fresh name and
    // numbers "1", round, station; round 2 gives 120 and 121, so only the name collides.
    for (int round = 0; round < 4; ++round) {
        const QString name = QStringLiteral("李四%1").arg(round);
        // Each thread opens its own stores before counting itself ready, then spins until both are
        // ready. Connection setup stays outside the race and the two adds start together.
        std::atomic<int> ready{0};
        // Each station writes only its own slot; the slots are read after both joins.
        QString outcome[2];
        auto station = [&](int i) {
            // On SQLite both stations open the same dataDir files; on PostgreSQL, the test
            // connection.
            Stores s = pg ? OpenPostgresStores(conn) : OpenSqliteStores(dataDir, false);
            OperatorService svc(*s.main);
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            outcome[i] = svc.add(form(QStringLiteral("1%1%2").arg(round).arg(i), name)).message();
        };
        std::thread a(station, 0), b(station, 1);
        a.join();
        b.join();
        // Exactly one empty message means one add succeeded and the other was refused.
        EXPECT_EQ(int(outcome[0].isEmpty()) + int(outcome[1].isEmpty()), 1) << outcome[0].toStdString() << " | " << outcome[1].toStdString();
        EXPECT_TRUE(outcome[0] == QStringLiteral("此操作员编号或名称已经存在！") || outcome[1] == QStringLiteral("此操作员编号或名称已经存在！"));
        // Counted through the fixture's own connection, so the row both stations raced for is seen
        // as committed.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM czyh WHERE 操作员姓名 = ?"), {name}).toInt(), 1);
    }
    // The index itself refuses a second row, whatever a screen checked before.
    EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO czyh (操作员编号, 操作员姓名) VALUES ('004', '李四0')")), DbError);
}

TEST_P(Operators, EditKeepsNamesUniqueAndThePassword) {
    OperatorService svc(db());
    ASSERT_TRUE(svc.add(form(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("s1"), QStringLiteral("s1"))).message().isEmpty());
    ASSERT_TRUE(svc.add(form(QStringLiteral("003"), QStringLiteral("李四"))).message().isEmpty());
    // Kept to show below that the edit leaves the stored hash as it was.
    const QString before = storedPassword(QStringLiteral("002"));

    struct Case { OperatorForm f; QString message; };
    // Renaming 002 to another operator's name, including admin, is refused. An unknown number is
    // refused as gone. The default user 001 is refused whatever name is given.
    const Case cases[] = {
        {form(QStringLiteral("002"), QStringLiteral("李四")), QStringLiteral("此登陆名称已经存在！")},
        {form(QStringLiteral("002"), QStringLiteral("admin")), QStringLiteral("此登陆名称已经存在！")},
        {form(QStringLiteral("002"), QString()), QStringLiteral("登陆名称不能为空！")},
        {form(QStringLiteral("099"), QStringLiteral("王五")), QStringLiteral("此操作员已经不存在！")},
        {form(QStringLiteral("001"), QStringLiteral("root")), QStringLiteral("系统默认用户禁止修改！")},
    };
    for (const Case& c : cases) EXPECT_EQ(svc.edit(c.f).message(), c.message) << c.f.name.toStdString();

    // The mismatched "ignored"/"x" pair would be refused by add; edit accepts it, so it runs no
    // password checks.
    OperatorForm renamed = form(QStringLiteral("002"), QStringLiteral("张三丰"), QStringLiteral("ignored"), QStringLiteral("x"));
    renamed.rights.fill(true);
    EXPECT_TRUE(svc.edit(renamed).message().isEmpty());
    EXPECT_EQ(storedPassword(QStringLiteral("002")), before);   // edit never touches the password
    EXPECT_EQ(svc.load(QStringLiteral("002"))->name, QStringLiteral("张三丰"));
    EXPECT_EQ(svc.load(QStringLiteral("002"))->rights, renamed.rights);
}

TEST_P(Operators, RenamingWithAnOpenShiftIsRefusedButRightsStillChange) {
    OperatorService svc(db());
    ASSERT_TRUE(svc.add(form(QStringLiteral("002"), QStringLiteral("张三"))).message().isEmpty());
    // The shift row is keyed by operator name and leaves 交班状态 unset; the test treats that as a
    // shift not yet handed over.
    db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班日期, 当班时间) VALUES (?, '2026-01-01', '08:00:00')"), {QStringLiteral("张三")});

    EXPECT_EQ(svc.edit(form(QStringLiteral("002"), QStringLiteral("张老三"))).message(), QStringLiteral("此操作员尚未交班，禁止修改登陆名称！"));
    EXPECT_EQ(svc.load(QStringLiteral("002"))->name, QStringLiteral("张三"));

    // Keeping the current name passes the shift check, so rights can change while the shift is
    // open.
    OperatorForm sameName = form(QStringLiteral("002"), QStringLiteral("张三"));
    sameName.rights[2] = true;
    EXPECT_TRUE(svc.edit(sameName).message().isEmpty());
    EXPECT_TRUE(svc.load(QStringLiteral("002"))->rights[2]);

    // Once every shift is marked 已交班, the same rename goes through.
    db().exec(QStringLiteral("UPDATE jbb SET 交班状态 = '已交班'"));
    EXPECT_TRUE(svc.edit(form(QStringLiteral("002"), QStringLiteral("张老三"))).message().isEmpty());
}

TEST_P(Operators, DeleteGuardsTheDefaultUser) {
    OperatorService svc(db());
    // deleteRefusal is static and works on the name alone: an empty name asks for a selection, and
    // admin is refused.
    EXPECT_EQ(OperatorService::deleteRefusal(QString()).message(), QStringLiteral("请选择要删除的操作员！"));
    EXPECT_EQ(OperatorService::deleteRefusal(QStringLiteral("admin")).message(), QStringLiteral("系统默认用户禁止删除！"));
    ASSERT_TRUE(svc.add(form(QStringLiteral("002"), QStringLiteral("张三"))).message().isEmpty());
    // remove() takes a number. Passing 001 is ignored, as the list check below shows.
    svc.remove(QStringLiteral("002"));
    svc.remove(QStringLiteral("001"));   // a stale list offering admin deletes nothing
    ASSERT_EQ(svc.list().size(), 1);
    EXPECT_EQ(svc.list().front().name, QStringLiteral("admin"));
}

TEST_P(Operators, OwnPasswordIsChangedByNumber) {
    OperatorService svc(db());
    ASSERT_TRUE(svc.add(form(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("old"), QStringLiteral("old"))).message().isEmpty());
    // The field value tells the screen which input to focus. An unknown number has none.
    struct Case { QString number, oldPw, newPw, confirm, message; OperatorField field; };
    const Case cases[] = {
        {QStringLiteral("002"), QStringLiteral("old"), QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("新密码两次输入不相同！"), OperatorField::NewPassword},
        {QStringLiteral("002"), QStringLiteral("old"), QStringLiteral(" "), QString(), QStringLiteral("新口令不能为空！"), OperatorField::NewPassword},
        {QStringLiteral("002"), QStringLiteral("bad"), QStringLiteral("new"), QStringLiteral("new"), QStringLiteral("输入的旧密码有误！"), OperatorField::OldPassword},
        {QStringLiteral("077"), QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new"), QStringLiteral("当前操作员已经不存在！"), OperatorField::None},
    };
    for (const Case& c : cases) {
        const OperatorRefusal r = svc.changeOwnPassword(c.number, c.oldPw, c.newPw, c.confirm);
        EXPECT_EQ(r.message(), c.message);
        EXPECT_EQ(r.field(), c.field) << c.message.toStdString();
    }
    // The number decides, not the name: a rename in between changes nothing.
    db().exec(QStringLiteral("UPDATE czyh SET 操作员姓名 = '张老三' WHERE 操作员编号 = '002'"));
    // The old password " old " and new " new " are trimmed before checking. The lookup is by
    // number 002 after the rename.
    EXPECT_TRUE(svc.changeOwnPassword(QStringLiteral("002"), QStringLiteral(" old "), QStringLiteral(" new "), QStringLiteral("new")).message().isEmpty());
    EXPECT_TRUE(password::verify(QStringLiteral("new"), storedPassword(QStringLiteral("002"))));
    EXPECT_TRUE(password::verify(QString(), storedPassword(QStringLiteral("001"))));   // admin untouched
    // admin may change his own password too.
    EXPECT_TRUE(svc.changeOwnPassword(QStringLiteral("001"), QString(), QStringLiteral("root"), QStringLiteral("root")).message().isEmpty());
    EXPECT_TRUE(password::verify(QStringLiteral("root"), storedPassword(QStringLiteral("001"))));
}

TEST_P(Operators, RightsTakeEffectAtTheNextLogin) {
    OperatorService svc(db());
    OperatorForm f = form(QStringLiteral("002"), QStringLiteral("张三"));
    f.rights[20] = true;   // 数据维护
    ASSERT_TRUE(svc.add(f).message().isEmpty());
    // loadRights looks the operator up by login name and fills the given SessionState. Per the
    // comments, index 20 is 数据维护 and index 17 is 系统管理.
    LoginService login(db(), lockDb());
    SessionState s;
    login.loadRights(QStringLiteral("张三"), s);
    EXPECT_TRUE(s.hasRight(QStringLiteral("数据维护")));
    EXPECT_FALSE(s.hasRight(QStringLiteral("系统管理")));

    f.rights[20] = false;
    f.rights[17] = true;
    ASSERT_TRUE(svc.edit(f).message().isEmpty());
    EXPECT_TRUE(s.hasRight(QStringLiteral("数据维护")));   // the running session keeps what it read
    // Reading the rights again picks up the edit: 数据维护 is gone and 系统管理 is present.
    login.loadRights(QStringLiteral("张三"), s);
    EXPECT_FALSE(s.hasRight(QStringLiteral("数据维护")));
    EXPECT_TRUE(s.hasRight(QStringLiteral("系统管理")));
}
