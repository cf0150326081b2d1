// System settings: the basic page's round trip through the tables and KW.ini, its refusals,
// the billing-mode list and delete guard, printers, and the data location (shared folder,
// PostgreSQL server with its password file and connection test).
#include "support/store_fixture.h"
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include "app/system_settings.h"
#include "data/database.h"
#include "data/ini_file.h"
#include "data/paths.h"
#include "data/settings.h"
#include "service/receipt.h"

using namespace kw;

class SystemSettings : public kwtest::StoreTest {
protected:
    // KW.ini is read as raw bytes from the program folder, giving an empty array when the file is
    // absent. Tests use this to check both the GBK encoding and that nothing was written.
    QByteArray iniBytes() {
        QFile f(programPath(QStringLiteral("KW.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
KW_BOTH_ENGINES(SystemSettings);

// With every option on, saving and loading give back an equal struct. Points and rounding go to
// jfsz and jzqzsz, where roundingTruncate false is stored as 取整方式 "F", and tray and vouchers go to
// KW.ini as "T".
TEST_P(SystemSettings, BasicPageRoundTripsThroughTablesAndIni) {
    BasicSettings s;
    s.pointsOn = true; s.yuanPerPoint = 10;
    s.zeroingOn = true; s.zeroingLimit = Money::fromYuan(5);
    s.roundingOn = true; s.roundingTruncate = false;
    s.tray = true; s.vouchers = true;
    ASSERT_FALSE(SaveBasicSettings(db(), s).refused());
    EXPECT_EQ(LoadBasicSettings(db()), s);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 积分状态 FROM jfsz")).toString(), QStringLiteral("启用"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 取整方式 FROM jzqzsz")).toString(), QStringLiteral("F"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Tray_tp"), QStringLiteral("tp")), QStringLiteral("T"));
    EXPECT_EQ(ReadSetting(QStringLiteral("djq"), QStringLiteral("dj")), QStringLiteral("T"));

    // Unticked: "停用" and 0, the method kept; emptied tables get their row back.
    db().exec(QStringLiteral("DELETE FROM jzqzsz"));
    // off keeps every option off. The loop then requires exactly one row in each of the three
    // tables, including jzqzsz, which was emptied before the save.
    BasicSettings off;
    off.roundingTruncate = false;
    off.yuanPerPoint = 7;   // ignored while points are off
    ASSERT_FALSE(SaveBasicSettings(db(), off).refused());
    for (const char* table : {"jfsz", "mlsz", "jzqzsz"})
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toInt(), 1) << table;
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 积分单位 FROM jfsz")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 抹零状态 FROM mlsz")).toString(), QStringLiteral("停用"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 取整状态 FROM jzqzsz")).toString(), QStringLiteral("停用"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 取整方式 FROM jzqzsz")).toString(), QStringLiteral("F"));
    EXPECT_EQ(ReadSetting(QStringLiteral("Tray_tp"), QStringLiteral("tp")), QStringLiteral("F"));
    // The save stored 0 while points were off, so the loaded struct holds 0, not the 7 that was
    // passed in.
    off.yuanPerPoint = 0;
    EXPECT_EQ(LoadBasicSettings(db()), off);
}

TEST_P(SystemSettings, BasicPageRefusalsWriteNothing) {
    struct Case { int yuanPerPoint; Money limit; QString message; };
    // Points below 1 (0 and -3) are refused, as are a negative limit and one of 100000000 yuan.
    const Case cases[] = {
        {0, Money(), QStringLiteral("消费积分金额最少为1元！")},
        {-3, Money(), QStringLiteral("消费积分金额最少为1元！")},
        {1, Money::fromYuan(-1), QStringLiteral("金额不能为负数！")},
        {1, Money::fromYuan(100000000), QStringLiteral("金额过大！")},
    };
    for (const Case& c : cases) {
        BasicSettings s;
        s.pointsOn = true; s.yuanPerPoint = c.yuanPerPoint;
        s.zeroingOn = true; s.zeroingLimit = c.limit;
        s.tray = true;
        EXPECT_EQ(SaveBasicSettings(db(), s).message(), c.message);
    }
    // After all four cases jfsz still reads 停用 and Tray_tp is still empty, so each refused save
    // wrote neither to the tables nor to KW.ini.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 积分状态 FROM jfsz")).toString(), QStringLiteral("停用"));
    EXPECT_TRUE(ReadSetting(QStringLiteral("Tray_tp"), QStringLiteral("tp")).isEmpty());
}

TEST_P(SystemSettings, BillingModesListedAndDeleteGuarded) {
    db().exec(QStringLiteral("INSERT INTO jflx (name, A, A_S, A_E, AM, B, B_S, B_E, BM) VALUES (?, ?, '08', '12', ?, ?, '12', '24', ?)"),
              {QStringLiteral("包厢计费"), true, Money::fromYuan(5).toDb(), true, Money::fromYuan(8).toDb()});
    db().exec(QStringLiteral("INSERT INTO jflx (name) VALUES ('空闲')"));
    const QList<QStringList> rows = BillingModeRows(db());
    ASSERT_EQ(rows.size(), 3);
    // The built-in mode is listed first, filling all five columns with its own name. Each other
    // row gives its name and then four columns, with one "start-end点price元/小时" text per enabled
    // period.
    EXPECT_EQ(rows[0], QStringList(5, QStringLiteral("房台免费")));
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("包厢计费"), QStringLiteral("8-12点5元/小时"), QStringLiteral("12-24点8元/小时"), QString(), QString()}));
    EXPECT_EQ(rows[2], (QStringList{QStringLiteral("空闲"), QString(), QString(), QString(), QString()}));

    // The built-in mode is refused for editing and deleting. A mode bound to a table is refused
    // both by the check and by DeleteBillingMode itself. Unused 空闲 is deleted, which leaves two
    // rows.
    EXPECT_EQ(BillingModeEditRefusal(QStringLiteral("房台免费")).message(), QStringLiteral("系统计费方式禁止修改！"));
    EXPECT_EQ(DeleteBillingMode(db(), QStringLiteral("房台免费")).message(), QStringLiteral("系统计费方式禁止删除！"));
    db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 计费方式) VALUES ('A01', '包厢计费')"));
    EXPECT_EQ(BillingModeDeleteRefusal(db(), QStringLiteral("包厢计费")).message(), QStringLiteral("此计费方式正在使用，禁止删除！"));
    EXPECT_EQ(DeleteBillingMode(db(), QStringLiteral("包厢计费")).message(), QStringLiteral("此计费方式正在使用，禁止删除！"));
    EXPECT_FALSE(DeleteBillingMode(db(), QStringLiteral("空闲")).refused());
    EXPECT_EQ(BillingModeRows(db()).size(), 2);
}

TEST_P(SystemSettings, PrintersSaveIntoIniAndSession) {
    SessionState s;
    PrinterSettings front;
    front.enabled = QStringLiteral("T");
    // An enabled printer without a port is refused, with a message naming the side. Neither
    // refusal writes KW.ini.
    EXPECT_EQ(SavePrinter(false, front, s).message(), QStringLiteral("请设置前台小票打印机端口。"));
    PrinterSettings kitchen;
    kitchen.enabled = QStringLiteral("T");
    EXPECT_EQ(SavePrinter(true, kitchen, s).message(), QStringLiteral("请设置后厨小票打印机端口。"));
    EXPECT_TRUE(iniBytes().isEmpty());

    // A disabled printer may be saved without a name.
    kitchen.enabled = QStringLiteral("F");
    kitchen.title = QStringLiteral("后厨单");
    EXPECT_FALSE(SavePrinter(true, kitchen, s).refused());
    EXPECT_EQ(s.kitchenPrinter.enabled, QStringLiteral("F"));
    EXPECT_EQ(s.kitchenPrinter.title, QStringLiteral("后厨单"));

    front.port = QStringLiteral("kw-receipt");
    front.width = QStringLiteral("76");
    front.title = QStringLiteral("欢迎光临");
    front.footer1 = QStringLiteral("谢谢惠顾");
    front.feedLines = QStringLiteral("3");
    EXPECT_FALSE(SavePrinter(false, front, s).refused());
    EXPECT_EQ(ReadPrinterSettings(false).port, QStringLiteral("kw-receipt"));
    EXPECT_EQ(s.frontPrinter.title, QStringLiteral("欢迎光临"));
    // Stored in GBK, as the other programs reading KW.ini expect.
    EXPECT_TRUE(iniBytes().contains(ini::toGbk(QStringLiteral("qtbt=欢迎光临"))));

    // 64 of these characters at two GBK bytes each make 128 bytes, one over the 127-byte limit.
    // The save is refused and the stored title stays as before.
    front.title = QString(64, QChar(0x6B22));   // 128 GBK bytes
    EXPECT_EQ(SavePrinter(false, front, s).message(), QStringLiteral("设置内容过长（最多127个字节），请缩短后再保存！"));
    EXPECT_EQ(ReadPrinterSettings(false).title, QStringLiteral("欢迎光临"));
}

TEST(PrinterTests, SamplesFollowTheFrame) {
    // At width 58 the sample uses rules of 32 characters. It lists the cashier and the given time,
    // and ends with footer2, blank lines and a closing ".".
    PrinterSettings p;
    p.width = QStringLiteral("58");
    p.title = QStringLiteral("测试");
    p.footer2 = QStringLiteral("脚注二");
    p.feedLines = QStringLiteral("2");
    const ReceiptDoc d = FrontTestReceipt(p, QStringLiteral("张三"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(d.title, QStringLiteral("测试"));
    const QStringList expected{QStringLiteral("前台小票打印机设置成功"), QString(32, QLatin1Char('=')),
                               QStringLiteral("项目/单价      数量   金额"), QString(32, QLatin1Char('-')),
                               QStringLiteral("******消费商品"), QString(32, QLatin1Char('=')), QStringLiteral("收银员:张三"),
                               QStringLiteral("结账时间:2026-03-04 05:06:07"), QStringLiteral("脚注二"), QString(), QString(), QString(),
                               QStringLiteral(".")};
    EXPECT_EQ(d.lines, expected);

    // At width 76 the kitchen ticket uses a 42-character rule and puts 24 spaces between 项目 and
    // 数量. It ends with footer2 and four CRLFs, all as GBK bytes.
    p.width = QStringLiteral("76");
    const QByteArray t = KitchenTestTicket(p);
    EXPECT_TRUE(t.contains(ini::toGbk(QStringLiteral("下单小票打印机设置成功"))));
    EXPECT_TRUE(t.contains(QByteArray(42, '=')));
    EXPECT_TRUE(t.contains(ini::toGbk(QStringLiteral("项目")) + QByteArray(24, ' ') + ini::toGbk(QStringLiteral("数量"))));
    EXPECT_TRUE(t.endsWith(ini::toGbk(QStringLiteral("脚注二")) + "\r\n\r\n\r\n\r\n"));
}

TEST_P(SystemSettings, SharedFolderChoiceIsCheckedAndKeptWhole) {
    StoreChoice c;
    c.kind = StoreChoice::SharedFolder;
    // A folder without a store file is refused. The share gets a kwcy.dat and is then passed with
    // spaces on both sides, which are trimmed before saving, as the Path check shows.
    c.path = home.path() + QStringLiteral("/nowhere");
    EXPECT_EQ(SaveStoreChoice(c).message(), QStringLiteral("路径错误！无法访问数据库。"));
    const QString share = home.path() + QStringLiteral("/共享数据");
    QDir().mkpath(share);
    QFile(share + QStringLiteral("/kwcy.dat")).open(QIODevice::WriteOnly);
    c.path = QStringLiteral(" ") + share + QStringLiteral(" ");
    EXPECT_FALSE(SaveStoreChoice(c).refused());
    EXPECT_EQ(LoadStoreChoice().kind, StoreChoice::SharedFolder);
    EXPECT_EQ(LoadStoreChoice().path, share);
    EXPECT_TRUE(iniBytes().contains(ini::toGbk(QStringLiteral("Path=") + share)));
    EXPECT_EQ(ReadStoreLocation().dataDir, share);

    // A path longer than KW.ini keeps is refused, never cut.
    const QString deep = home.path() + QLatin1Char('/') + QString(130 - home.path().size(), QLatin1Char('d'));
    QDir().mkpath(deep);
    QFile(deep + QStringLiteral("/kwcy.dat")).open(QIODevice::WriteOnly);
    c.path = deep;
    EXPECT_EQ(SaveStoreChoice(c).message(), QStringLiteral("数据库路径过长（最多127个字节），无法保存！"));
    EXPECT_EQ(LoadStoreChoice().path, share);

    // Choosing Local switches the read-back location to LocalDir.
    c.kind = StoreChoice::Local;
    EXPECT_FALSE(SaveStoreChoice(c).refused());
    EXPECT_EQ(ReadStoreLocation().kind, StoreLocation::LocalDir);
}

TEST_P(SystemSettings, ServerChoiceKeepsThePasswordOutOfTheIni) {
    StoreChoice c;
    c.kind = StoreChoice::Server;
    c.host = QStringLiteral("db.example");
    c.port = QStringLiteral("6543");
    c.dbname = QStringLiteral("kwcy");
    c.user = QStringLiteral("cashier");
    c.password = QStringLiteral("p:w\\secret");
    // The password goes to PgPasswordFile, never to KW.ini. pglj holds only host, port, dbname and
    // user, and the file must grant nothing to group or others.
    ASSERT_FALSE(SaveStoreChoice(c).refused());
    EXPECT_FALSE(iniBytes().contains("secret"));
    EXPECT_EQ(ReadSetting(QStringLiteral("dt"), QStringLiteral("pglj")), QStringLiteral("host=db.example port=6543 dbname=kwcy user=cashier"));
    QFile pass(PgPasswordFile());
    ASSERT_TRUE(pass.exists());
    EXPECT_EQ(pass.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther
                                    | QFileDevice::ExeGroup | QFileDevice::ExeOther), QFileDevice::Permissions());
    ASSERT_TRUE(pass.open(QIODevice::ReadOnly));
    // In the password file ":" and "\" inside a field are escaped with a backslash, so the
    // password p:w\secret is written as p\:w\\secret.
    EXPECT_EQ(pass.readAll(), QByteArray("db.example:6543:kwcy:cashier:p\\:w\\\\secret\n"));
    pass.close();
    EXPECT_EQ(ReadStoreLocation().pgConnection, ReadSetting(QStringLiteral("dt"), QStringLiteral("pglj")) + QStringLiteral(" passfile=") + PgPasswordFile());

    // A second save replaces its own entry and keeps another server's.
    StoreChoice other = c;
    other.host = QStringLiteral("backup.example");
    ASSERT_FALSE(SaveStoreChoice(other).refused());
    c.password = QStringLiteral("new");
    ASSERT_FALSE(SaveStoreChoice(c).refused());
    ASSERT_TRUE(pass.open(QIODevice::ReadOnly));
    EXPECT_EQ(pass.readAll(), QByteArray("backup.example:6543:kwcy:cashier:p\\:w\\\\secret\ndb.example:6543:kwcy:cashier:new\n"));

    struct Case { QString host, port, dbname, message; };
    // An empty host, port 0, a non-numeric port and a 120-character host that pushes pglj past 127
    // bytes are each refused. The saved host stays unchanged.
    const Case cases[] = {
        {QString(), QStringLiteral("5432"), QStringLiteral("k"), QStringLiteral("请填写服务器、数据库和用户名！")},
        {QStringLiteral("h"), QStringLiteral("0"), QStringLiteral("k"), QStringLiteral("端口号错误！")},
        {QStringLiteral("h"), QStringLiteral("x"), QStringLiteral("k"), QStringLiteral("端口号错误！")},
        {QString(120, QLatin1Char('h')), QStringLiteral("5432"), QStringLiteral("k"), QStringLiteral("数据库连接设置过长（最多127个字节），无法保存！")},
    };
    for (const Case& k : cases) {
        StoreChoice bad = c;
        bad.host = k.host; bad.port = k.port; bad.dbname = k.dbname;
        EXPECT_EQ(SaveStoreChoice(bad).message(), k.message);
    }
    EXPECT_EQ(LoadStoreChoice().host, QStringLiteral("db.example"));
}

// "测试连接" against the test server: the right password, a wrong one, a port that never
// answers (fails within the connect timeout instead of hanging).
TEST(PgConnectionTest, ConnectsChecksVersionAndFailsFast) {
    const QString conn = kwtest::pgConnection();
    // The test is skipped when no test server connection is configured. Otherwise the program
    // folder moves to a temporary one and the stores are created on the reset server before the
    // test starts.
    if (conn.isEmpty()) GTEST_SKIP() << "no PostgreSQL server (KW_TEST_PG unset)";
    QTemporaryDir home;
    setProgramDir(home.path());
    kwtest::resetPostgres(conn);
    { Stores s = OpenPostgresStores(conn); }

    StoreChoice c;
    c.kind = StoreChoice::Server;
    // The connection string is split on spaces into key=value pairs. section(…, 1) keeps
    // everything after the first "=".
    for (const QString& part : conn.split(QLatin1Char(' '))) {
        const QString key = part.section(QLatin1Char('='), 0, 0), value = part.section(QLatin1Char('='), 1);
        if (key == u"host") c.host = value;
        if (key == u"port") c.port = value;
        if (key == u"dbname") c.dbname = value;
        if (key == u"user") c.user = value;
    }
    // The password the test server's own password file holds.
    QFile pgpass(qEnvironmentVariable("PGPASSFILE"));
    ASSERT_TRUE(pgpass.open(QIODevice::ReadOnly));
    // The password is taken from the fifth colon-separated field onward, so any later colons stay
    // part of it.
    c.password = QString::fromUtf8(pgpass.readAll()).trimmed().section(QLatin1Char(':'), 4);
    ASSERT_FALSE(c.password.isEmpty());
    // No fallback to the environment's password file: only what the screen was given counts.
    const QByteArray savedPassFile = qgetenv("PGPASSFILE");
    // PGPASSFILE is unset for the connection tests and restored at the end, so a success can only
    // come from the password given in the choice.
    qunsetenv("PGPASSFILE");

    const Result<QString> good = TestPgConnection(c);
    EXPECT_FALSE(good.refused()) << good.message().toStdString();
    EXPECT_EQ(good.refused() ? QString() : *good, QStringLiteral("连接成功。"));

    StoreChoice wrong = c;
    wrong.password = QStringLiteral("not-the-password");
    const Result<QString> bad = TestPgConnection(wrong);
    EXPECT_TRUE(bad.refused());
    EXPECT_TRUE(bad.message().startsWith(QStringLiteral("连接失败："))) << bad.message().toStdString();

    // A listening port that never answers the handshake.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    StoreChoice hung = c;
    hung.port = QString::number(silent.serverPort());
    // It gives up by itself (the connect timeout), with the reason.
    const Result<QString> timeout = TestPgConnection(hung);
    EXPECT_TRUE(timeout.refused());
    EXPECT_TRUE(timeout.message().startsWith(QStringLiteral("连接失败："))) << timeout.message().toStdString();
    qputenv("PGPASSFILE", savedPassFile);
}
