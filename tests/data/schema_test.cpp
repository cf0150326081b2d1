/*
 * Checks the store's schema on each engine the fixture runs: the column order of tables read by
 * position, which tables exist, the defaults of rows given only a key, exact column values, the
 * rows a new store starts with, unique indexes, migration from older versions, and all-or-nothing
 * creation. Each migration test follows one pattern. It reads the index names of a fresh store,
 * drops the indexes a version added, rewinds kw_schema to that version, then migrates or reopens.
 * Last, it compares the index set with the fresh one. A rewound store, not an old file, stands in
 * for the earlier version.
 */
#include "support/store_fixture.h"

#include "data/database.h"
#include "data/money.h"
#include "data/password.h"
#include "data/schema.h"

namespace {

using kw::Database;
using kw::DbError;

// Tests branch on GetParam() against the SQLite and PostgreSQL engine values; db() is the main
// store and lockDb() the store that holds czs.
class SchemaTest : public kwtest::StoreTest {};

// The columns of a table without the trailing row-order key ID.
QStringList columnsOf(Database& db, const QString& table) {
    // Names come from the result's column list, not its rows, so an empty table still yields its
    // columns; they are lowered so comparisons do not depend on the case each engine reports.
    const kw::RowSet rs = db.query(QStringLiteral("SELECT * FROM ") + table);
    QStringList cols;
    for (const QString& c : rs.columns()) cols << c.toLower();
    // Only a last column named id is dropped, and only when another column exists: spb lists ID
    // before 简拼备选, so its ID stays and must appear in the expected list.
    if (cols.size() > 1 && cols.last() == u"id") cols.removeLast();
    return cols;
}

// Lowers expected lists the same way columnsOf lowers actual ones, so both sides of each
// comparison match in case.
QStringList lower(const QStringList& names) {
    QStringList out;
    for (const QString& n : names) out << n.toLower();
    return out;
}

// Shared start of xfb and zdxx. xfb follows it with 商品单价. zdxx puts 结账单号 before it and 销售单价 after
// it.
const QStringList kXfbHead = {
    QStringLiteral("餐台编号"), QStringLiteral("商品类别"), QStringLiteral("商品编号"), QStringLiteral("商品名称")};
// Shared middle of xfb and zdxx; xfb alone adds 备用 and 上菜状态 after it, so a change here moves both
// tables.
const QStringList kXfbMiddle = {
    QStringLiteral("成本单价"), QStringLiteral("消费数量"), QStringLiteral("打折比例"), QStringLiteral("消费金额"),
    QStringLiteral("优惠金额"), QStringLiteral("成本金额"), QStringLiteral("毛盈利"), QStringLiteral("净盈利"),
    QStringLiteral("商品状态"), QStringLiteral("是否提成"), QStringLiteral("操作员"), QStringLiteral("退单备注"),
    QStringLiteral("点菜ID"), QStringLiteral("退单数量"), QStringLiteral("是否计算"), QStringLiteral("仓库名称"),
    QStringLiteral("销售日期")};

// Tables whose rows screens read and write by position: the whole column list, in order.
TEST_P(SchemaTest, OrderBoundTablesHaveTheirColumnsInOrder) {
    struct Case { QString table; QStringList columns; };
    // Common prefix of the stock and movement line tables kcbxx, cgxx, dbxx and xhck; pdb spells
    // its own list out because it carries 库存均价 in the sixth place instead of 商品单价.
    const QStringList lineHead = {QStringLiteral("商品类型"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                                  QStringLiteral("商品简拼"), QStringLiteral("商品单位"), QStringLiteral("商品单价")};
    const Case cases[] = {
        {QStringLiteral("ctb"), {QStringLiteral("餐台编号"), QStringLiteral("餐台区域"), QStringLiteral("餐台状态"),
            QStringLiteral("计费方式"), QStringLiteral("座位数"), QStringLiteral("宾客人数"), QStringLiteral("预订押金"),
            QStringLiteral("消费金额"), QStringLiteral("开台时间"), QStringLiteral("占用时间"), QStringLiteral("服务员"),
            QStringLiteral("备注"), QStringLiteral("员工编号"), QStringLiteral("开台日期"), QStringLiteral("开台时刻"),
            QStringLiteral("操作锁定"), QStringLiteral("合并状态"), QStringLiteral("主台"), QStringLiteral("主台编号")}},
        {QStringLiteral("xfb"), kXfbHead + QStringList{QStringLiteral("商品单价")} + kXfbMiddle +
            QStringList{QStringLiteral("备用"), QStringLiteral("上菜状态")}},
        {QStringLiteral("zdxx"), QStringList{QStringLiteral("结账单号")} + kXfbHead +
            QStringList{QStringLiteral("销售单价")} + kXfbMiddle},
        {QStringLiteral("spb"), {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品简拼"),
            QStringLiteral("商品类别"), QStringLiteral("商品单位"), QStringLiteral("成本单价"), QStringLiteral("销售单价"),
            QStringLiteral("是否计算"), QStringLiteral("是否提成"), QStringLiteral("报警库存"), QStringLiteral("是否打折"),
            QStringLiteral("打折比例"), QStringLiteral("编号类型"),
            // added later, after the key, on new and upgraded stores alike
            QStringLiteral("ID"), QStringLiteral("简拼备选")}},
        {QStringLiteral("hyb"), {QStringLiteral("密码"), QStringLiteral("会员编号"), QStringLiteral("会员姓名"),
            QStringLiteral("会员性别"), QStringLiteral("会员生日"), QStringLiteral("联系电话"), QStringLiteral("启动失效日期"),
            QStringLiteral("登记日期"), QStringLiteral("失效日期"), QStringLiteral("卡类型"), QStringLiteral("会员类型"),
            QStringLiteral("当前积分"), QStringLiteral("累计消费金额"), QStringLiteral("存储卡余额"), QStringLiteral("当前状态"),
            QStringLiteral("是否使用密码")}},
        {QStringLiteral("ydxx"), {QStringLiteral("餐台区域"), QStringLiteral("预订餐台"), QStringLiteral("客人姓名"),
            QStringLiteral("预订日期"), QStringLiteral("预订时间"), QStringLiteral("预订押金"), QStringLiteral("联系电话"),
            QStringLiteral("状态"), QStringLiteral("备注"), QStringLiteral("预订ID")}},
        {QStringLiteral("srzc"), {QStringLiteral("项目编号"), QStringLiteral("项目名称"), QStringLiteral("项目金额"),
            QStringLiteral("记录时间"), QStringLiteral("负责人"), QStringLiteral("操作员"), QStringLiteral("项目类型"),
            QStringLiteral("项目说明"), QStringLiteral("负责人编号"), QStringLiteral("JB")}},
        {QStringLiteral("kcbxx"), lineHead + QStringList{QStringLiteral("库存数量"), QStringLiteral("仓库名称")}},
        {QStringLiteral("cgjl"), {QStringLiteral("供货商编号"), QStringLiteral("采购单号"), QStringLiteral("原始单号"),
            QStringLiteral("供货单位"), QStringLiteral("采购日期"), QStringLiteral("应付金额"), QStringLiteral("实付金额"),
            QStringLiteral("仓库名称"), QStringLiteral("经手员工"), QStringLiteral("操作员"), QStringLiteral("采购备注"),
            QStringLiteral("员工编号")}},
        {QStringLiteral("cgxx"), QStringList{QStringLiteral("采购单号")} + lineHead +
            QStringList{QStringLiteral("采购数量"), QStringLiteral("合计金额"), QStringLiteral("采购日期"),
                        QStringLiteral("仓库名称"), QStringLiteral("经手员工"), QStringLiteral("操作员"), QStringLiteral("供货单位")}},
        {QStringLiteral("dbxx"), QStringList{QStringLiteral("调拨单号")} + lineHead +
            QStringList{QStringLiteral("调拨数量"), QStringLiteral("合计金额"), QStringLiteral("调出仓库"),
                        QStringLiteral("调入仓库"), QStringLiteral("调拨日期"), QStringLiteral("经手员工"), QStringLiteral("操作员")}},
        {QStringLiteral("xhck"), QStringList{QStringLiteral("出库单号")} + lineHead +
            QStringList{QStringLiteral("出库数量"), QStringLiteral("合计金额"), QStringLiteral("仓库名称"),
                        QStringLiteral("出库日期"), QStringLiteral("经手员工"), QStringLiteral("操作员")}},
        {QStringLiteral("pdb"), QStringList{QStringLiteral("商品类型"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
            QStringLiteral("商品简拼"), QStringLiteral("商品单位"), QStringLiteral("库存均价"), QStringLiteral("库存数量"),
            QStringLiteral("盘点数量"), QStringLiteral("盈亏数量"), QStringLiteral("合计金额"), QStringLiteral("盘点仓库")}},
    };
    // Whole-list equality: an added, dropped, renamed or moved column fails, and the table name is
    // streamed so the failing case is known.
    for (const Case& c : cases)
        EXPECT_EQ(columnsOf(db(), c.table), lower(c.columns)) << c.table.toStdString();

    // zdb binds only some positions; the rest is addressed by name.
    const QStringList zdb = columnsOf(db(), QStringLiteral("zdb"));
    // Only these positions are pinned; the gaps (5, 7 to 11, 13, 14, 16, 17, 19) may hold any
    // column, and anything after 22 is free.
    const std::pair<int, const char*> fixed[] = {
        {0, "结账单号"}, {1, "餐台编号"}, {2, "会员编号"}, {3, "宾客姓名"}, {4, "消费日期"}, {6, "结算日期"},
        {12, "应收金额"}, {15, "实收金额"}, {18, "结账状态"}, {20, "服务员工"}, {21, "操作员"}, {22, "备注"}};
    for (const auto& [pos, name] : fixed) {
        // Asserting the size first keeps at() in range; a short zdb stops the test instead of
        // reading past the list.
        ASSERT_GT(zdb.size(), pos);
        EXPECT_EQ(zdb.at(pos), QString::fromUtf8(name)) << pos;
    }
    // These two columns must exist but may sit at any position, since nothing reads them by index.
    EXPECT_TRUE(zdb.contains(QStringLiteral("jb")) && zdb.contains(QStringLiteral("所属区域")));

    // czyh: number, name, password, state, then the 22 rights.
    const QStringList czyh = columnsOf(db(), QStringLiteral("czyh"));
    // 26 is the 4 leading columns plus 22 rights, and columnsOf has already removed a trailing id,
    // so an extra right column would change this count.
    ASSERT_EQ(czyh.size(), 26);
    EXPECT_EQ(czyh.mid(0, 4), (QStringList{QStringLiteral("操作员编号"), QStringLiteral("操作员姓名"),
                                           QStringLiteral("操作员密码"), QStringLiteral("操作员状态")}));
    // Checks only the first and the last right (positions 4 and 25); the ones between are held by
    // the count above.
    EXPECT_EQ(czyh.at(4), QStringLiteral("宾客开单"));
    EXPECT_EQ(czyh.at(25), QStringLiteral("餐台停用及恢复"));
}

TEST_P(SchemaTest, EveryTableOfTheStoreExists) {
    // kw_schema is the table holding the version number read by schema::version; all others are
    // the store's data tables.
    const char* const tables[] = {
        "czyh", "czydlxx", "jzqzsz", "mlsz", "jfsz", "jfdh", "ctb", "qyb", "xfb", "zdb", "zdxx", "btzt", "btxx",
        "tcb", "spb", "splb", "dwb", "tccf", "bhlx", "hyb", "hydj", "czb", "ygb", "zwb", "ygtc", "jflx", "ydxx",
        "jbb", "srzc", "srxm", "kcb", "kcbxx", "cklb", "ghs", "cgjl", "cgxx", "thd", "thxx", "dbb", "dbxx", "xhb",
        "xhck", "pdb", "kw_schema"};
    for (const char* t : tables) EXPECT_TRUE(db().hasTable(QString::fromLatin1(t))) << t;
    // czs lives in the lock store, not the main one; its column cid is not the trailing id
    // columnsOf strips, so all three names stay.
    EXPECT_TRUE(lockDb().hasTable(QStringLiteral("czs")));
    EXPECT_EQ(columnsOf(lockDb(), QStringLiteral("czs")),
              (QStringList{QStringLiteral("cid"), QStringLiteral("工作站"), QStringLiteral("锁定时间")}));
}

// A row inserted with only its key gets the values the screens rely on (never NULL).
TEST_P(SchemaTest, RowsInsertedWithOnlyAKeyGetTheirDefaults) {
    // The kind picks the reader: Text compares exact text, Number uses EXPECT_DOUBLE_EQ, Flag
    // compares the bool.
    enum Kind { Text, Number, Flag };
    struct Check { const char* column; Kind kind; QVariant expected; };
    struct Case { const char* table; const char* key; std::vector<Check> checks; };
    // Expected values that are a default-constructed QString mean empty text, never NULL, because
    // each column is first asserted non-NULL.
    const QString no = QStringLiteral("否");
    const QString star = QStringLiteral("*");
    const Case cases[] = {
        {"spb", "商品编号", {{"是否计算", Text, no}, {"是否提成", Text, no}, {"报警库存", Number, 0.0},
                             {"是否打折", Text, no}, {"打折比例", Number, 1.0}, {"成本单价", Number, 0.0}}},
        {"hyb", "会员编号", {{"启动失效日期", Text, no}, {"失效日期", Text, QString()}, {"是否使用密码", Text, no},
                             {"当前积分", Number, 0.0}, {"存储卡余额", Number, 0.0}}},
        {"jbb", "操作员姓名", {{"交班状态", Text, QStringLiteral("未交班")}}},
        {"srzc", "项目编号", {{"JB", Flag, false}}},
        {"zdb", "结账单号", {{"JB", Flag, false}, {"是否开发票", Text, no}, {"抹零金额", Number, 0.0}}},
        {"ctb", "餐台编号", {{"餐台状态", Text, QStringLiteral("可用")}, {"宾客人数", Number, 0.0},
                             {"预订押金", Number, 0.0}, {"消费金额", Number, 0.0}, {"开台时间", Text, QString()},
                             {"开台时刻", Text, QString()}, {"操作锁定", Flag, false}, {"合并状态", Flag, false},
                             {"主台", Flag, false}, {"主台编号", Text, QString()}}},
        {"xfb", "餐台编号", {{"退单数量", Number, 0.0}, {"上菜状态", Flag, false}, {"商品状态", Text, QString()}}},
        {"cgjl", "采购单号", {{"原始单号", Text, star}, {"采购备注", Text, star}}},
        {"thd", "退货单号", {{"原始单号", Text, star}, {"退货备注", Text, star}}},
        {"dbb", "调拨单号", {{"原始单号", Text, star}, {"调拨备注", Text, star}}},
        {"xhb", "出库单号", {{"原始单号", Text, star}, {"出货备注", Text, star}}},
    };
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        // Each table gets one row with only its key set to K1; for xfb that is 餐台编号 alone, with
        // 点菜ID left to its default.
        db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, QString::fromUtf8(c.key)), {QStringLiteral("K1")});
        const kw::RowSet rs = db().query(QStringLiteral("SELECT * FROM ") + table);
        ASSERT_EQ(rs.size(), 1) << c.table;
        const kw::Row r = rs.first();
        for (const Check& k : c.checks) {
            const QString col = QString::fromUtf8(k.column);
            SCOPED_TRACE(std::string(c.table) + "." + k.column);
            // The NULL check comes before the value check so a NULL that the Row readers might
            // turn into empty text, 0 or false still fails.
            ASSERT_FALSE(r.isNull(col));
            switch (k.kind) {
            case Text: EXPECT_EQ(r.text(col), k.expected.toString()); break;
            case Number: EXPECT_DOUBLE_EQ(r.number(col), k.expected.toDouble()); break;
            case Flag: EXPECT_EQ(r.flag(col), k.expected.toBool()); break;
            }
        }
    }
}

// Money keeps every ten-thousandth, quantities keep fractions, flags keep True.
TEST_P(SchemaTest, ColumnKindsKeepTheirValuesExactly) {
    // A raw amount fifteen digits long; comparing through Money::fromDb rather than as a double
    // makes any rounding by the column show up.
    const kw::Money big = kw::Money::fromRaw(123456789012345);
    db().exec(QStringLiteral("INSERT INTO xfb (餐台编号, 商品编号, 点菜ID, 消费数量, 打折比例, 消费金额, 上菜状态) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("1"), 1.5, 0.85, big.toDb(), true});
    // Second line with raw 1, so the SUM below must equal big.raw() + 1: the lowest unit survives
    // being added to the large value.
    db().exec(QStringLiteral("INSERT INTO xfb (餐台编号, 商品编号, 点菜ID, 消费金额) VALUES (?, ?, ?, ?)"),
              {QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("2"), kw::Money::fromRaw(1).toDb()});
    // The filter on 点菜ID picks the first line only, so the SUM row does not interfere with the
    // per-column checks.
    const kw::RowSet rs = db().query(QStringLiteral("SELECT * FROM xfb WHERE 点菜ID = ?"), {QStringLiteral("1")});
    ASSERT_EQ(rs.size(), 1);
    const kw::Row r = rs.first();
    EXPECT_DOUBLE_EQ(r.number(QStringLiteral("消费数量")), 1.5);
    EXPECT_DOUBLE_EQ(r.number(QStringLiteral("打折比例")), 0.85);
    EXPECT_EQ(kw::Money::fromDb(r.value(QStringLiteral("消费金额"))), big);
    EXPECT_TRUE(r.flag(QStringLiteral("上菜状态")));
    EXPECT_EQ(kw::Money::fromDb(db().scalar(QStringLiteral("SELECT SUM(消费金额) FROM xfb"))).raw(), big.raw() + 1);
}

TEST_P(SchemaTest, NewStoreHoldsAdminAndOneRowPerSetting) {
    const kw::RowSet ops = db().query(QStringLiteral("SELECT * FROM czyh"));
    ASSERT_EQ(ops.size(), 1);
    const kw::Row admin = ops.first();
    // Admin's columns are addressed by position (number, name, password, state), matching the
    // layout the order test pins for czyh.
    EXPECT_EQ(admin.text(ops.columns().at(0)), QStringLiteral("001"));
    EXPECT_EQ(admin.text(ops.columns().at(1)), QStringLiteral("admin"));
    // The stored password is a hash that verifies the empty password and rejects any other, here
    // x.
    EXPECT_TRUE(kw::password::verify(QString(), admin.text(ops.columns().at(2))));
    EXPECT_FALSE(kw::password::verify(QStringLiteral("x"), admin.text(ops.columns().at(2))));
    EXPECT_EQ(admin.text(ops.columns().at(3)), QStringLiteral("可用"));
    // Every column from position 4 on is a right, and a new store gives admin all of them.
    for (int pos = 4; pos < admin.columnCount(); ++pos)
        EXPECT_TRUE(admin.flag(ops.columns().at(pos))) << ops.columns().at(pos).toStdString();

    // Each case lists only the leading column values of the single expected row; columns past
    // row.size() are not checked.
    struct Case { const char* table; QVariantList row; };
    const Case cases[] = {
        {"jzqzsz", {QStringLiteral("停用"), QStringLiteral("T")}},
        {"mlsz", {QStringLiteral("停用"), qint64(0)}},
        {"jfsz", {QStringLiteral("停用"), qint64(0)}},
        {"bhlx", {QStringLiteral("*")}},
        {"kw_schema", {qint64(kw::schema::kCurrentVersion)}},
    };
    for (const Case& c : cases) {
        const kw::RowSet rs = db().query(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(c.table));
        ASSERT_EQ(rs.size(), 1) << c.table;
        ASSERT_GE(rs.columns().size(), c.row.size()) << c.table;
        for (int i = 0; i < c.row.size(); ++i) {
            // The variant type of the expected value picks the comparison: QString compares text,
            // anything else compares as a 64-bit integer.
            if (c.row.at(i).typeId() == QMetaType::QString)
                EXPECT_EQ(rs.first().text(rs.columns().at(i)), c.row.at(i).toString()) << c.table << i;
            else
                EXPECT_EQ(rs.first().value(rs.columns().at(i)).toLongLong(), c.row.at(i).toLongLong()) << c.table << i;
        }
    }
}

// Each case inserts first, expects duplicate to raise DbError, then expects allowed to succeed, so
// an index too wide or too narrow both fail.
TEST_P(SchemaTest, UniqueIndexesRefuseDuplicates) {
    struct Case { const char* table; const char* columns; QVariantList first, duplicate, allowed; };
    const QString w1 = QStringLiteral("一号库"), w2 = QStringLiteral("二号库");
    const Case cases[] = {
        // admin exists already.
        {"czyh", "操作员编号, 操作员姓名", {QStringLiteral("002"), QStringLiteral("张三")},
         {QStringLiteral("003"), QStringLiteral("admin")}, {QStringLiteral("004"), QStringLiteral("李四")}},
        {"ctb", "餐台编号", {QStringLiteral("A1")}, {QStringLiteral("A1")}, {QStringLiteral("A10")}},
        {"zdb", "结账单号", {QStringLiteral("JZ201206140001")}, {QStringLiteral("JZ201206140001")},
         {QStringLiteral("JZ201206140002")}},
        {"kcbxx", "商品编号, 仓库名称", {QStringLiteral("1"), w1}, {QStringLiteral("1"), w1}, {QStringLiteral("1"), w2}},
        {"jflx", "name", {QStringLiteral("计时")}, {QStringLiteral("计时")}, {QStringLiteral("计时2")}},
        {"xfb", "餐台编号, 点菜ID", {QStringLiteral("A1"), QStringLiteral("1")}, {QStringLiteral("A1"), QStringLiteral("1")},
         {QStringLiteral("A2"), QStringLiteral("1")}},
    };
    for (const Case& c : cases) {
        const QString cols = QString::fromUtf8(c.columns);
        // Placeholders come from the size of first: one or two, which covers every case listed.
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(QString::fromLatin1(c.table), cols,
                                     c.first.size() == 1 ? QStringLiteral("?") : QStringLiteral("?, ?"));
        SCOPED_TRACE(c.table);
        db().exec(sql, c.first);
        EXPECT_THROW(db().exec(sql, c.duplicate), DbError);
        EXPECT_NO_THROW(db().exec(sql, c.allowed));
    }
}

TEST_P(SchemaTest, MigrateLeavesACurrentStoreAndRefusesANewerOne) {
    // Migrating a current store must leave the version where it is and keep the row inserted just
    // before.
    EXPECT_TRUE(kw::schema::isInitialized(db()));
    db().exec(QStringLiteral("INSERT INTO ctb (餐台编号) VALUES (?)"), {QStringLiteral("A1")});
    kw::schema::migrate(db());
    EXPECT_EQ(kw::schema::version(db()), kw::schema::kCurrentVersion);
    // Opening the same store again migrates instead of creating: the data stays.
    {
        // Scoped so the second opening is closed before the version is rewritten below; opening
        // the same store runs migration on existing tables instead of recreating them.
        kw::Stores again = openAgain();
        EXPECT_EQ(again.main->query(QStringLiteral("SELECT * FROM ctb")).size(), 1);
        EXPECT_EQ(again.main->query(QStringLiteral("SELECT * FROM czyh")).size(), 1);
    }

    // Version 99 is newer than the program; migrate must throw a DbError whose message holds the
    // number and the upgrade text.
    db().exec(QStringLiteral("UPDATE kw_schema SET version = ?"), {99});
    try {
        kw::schema::migrate(db());
        FAIL() << "a store of version 99 was accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("99"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("请升级软件"))) << e.what();
    }
    // The version is still 99 afterwards, so the refusal writes nothing back.
    EXPECT_EQ(kw::schema::version(db()), 99);
}

QStringList indexNames(Database& db) {
    // Postgres lists indexes of the current schema. On SQLite, sql IS NOT NULL drops the automatic
    // indexes SQLite makes for constraints, keeping only created ones.
    const kw::RowSet rs = db.query(db.isPostgres()
        ? QStringLiteral("SELECT indexname AS name FROM pg_indexes WHERE schemaname = current_schema()")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    QStringList names;
    for (const kw::Row r : rs) names << r.text(u"name");
    // Sorted so equality with the fresh store does not depend on the order the catalog returns.
    names.sort();
    return names;
}

// The indexes version 2 added, as a store created at version 1 lacks them.
const QStringList kVersion2Indexes = {QStringLiteral("ix_spb_2"), QStringLiteral("ix_spb_3"), QStringLiteral("ix_spb_4"),
                                      QStringLiteral("ux_xfb_3"), QStringLiteral("ix_hyb_2")};

// Rewinds a fresh store to version 1 by dropping only the indexes version 2 added and rewriting
// the version; rows are untouched.
void makeVersion1(Database& db) {
    for (const QString& ix : kVersion2Indexes) db.exec(QStringLiteral("DROP INDEX ") + ix);
    db.exec(QStringLiteral("UPDATE kw_schema SET version = 1"));
}

// A store of version 1 opened by this program gets the indexes a new store has, and keeps its rows.
TEST_P(SchemaTest, Version1StoreMigratesToVersion2WithTheNewIndexes) {
    const QStringList fresh = indexNames(db());
    for (const QString& ix : kVersion2Indexes) EXPECT_TRUE(fresh.contains(ix)) << ix.toStdString();
    makeVersion1(db());
    // Two lines at one table with distinct 点菜ID values, so the unique index version 2 builds over
    // them can be created.
    db().exec(QStringLiteral("INSERT INTO xfb (餐台编号, 商品编号, 点菜ID) VALUES ('A1', '1', '1'), ('A1', '1', '2')"));
    db().exec(QStringLiteral("INSERT INTO hyb (会员编号, 失效日期) VALUES ('8001', '2030-01-01')"));
    ASSERT_EQ(kw::schema::version(db()), 1);
    for (const QString& ix : kVersion2Indexes) EXPECT_FALSE(indexNames(db()).contains(ix));

    {
        kw::Stores again = openAgain();
        EXPECT_EQ(kw::schema::version(*again.main), kw::schema::kCurrentVersion);
        EXPECT_EQ(indexNames(*again.main), fresh);
        EXPECT_EQ(again.main->scalar(QStringLiteral("SELECT COUNT(*) FROM xfb")).toInt(), 2);
        // Inserting (A1, 2) again, a pair already present, must now be refused, showing the
        // rebuilt unique index is in force.
        EXPECT_THROW(again.main->exec(QStringLiteral("INSERT INTO xfb (餐台编号, 点菜ID) VALUES ('A1', '2')")), DbError);
    }

    // Run once more over indexes that exist already: nothing fails, nothing changes.
    db().exec(QStringLiteral("UPDATE kw_schema SET version = 1"));
    EXPECT_NO_THROW(kw::schema::migrate(db()));
    EXPECT_EQ(kw::schema::version(db()), kw::schema::kCurrentVersion);
    EXPECT_EQ(indexNames(db()), fresh);
}

// Two lines of one table under one number cannot take the unique index: the step fails as a
// whole and leaves the store at version 1 as it was.
TEST_P(SchemaTest, MigrationRefusedByDuplicateLineNumbersChangesNothing) {
    makeVersion1(db());
    // Both lines share (A1, 1), which blocks the unique index version 2 adds.
    db().exec(QStringLiteral("INSERT INTO xfb (餐台编号, 商品编号, 点菜ID) VALUES ('A1', '1', '1'), ('A1', '2', '1')"));
    const QStringList before = indexNames(db());
    // The failed step must roll back entirely: version still 1, index set as before, both lines
    // kept.
    EXPECT_THROW(kw::schema::migrate(db()), DbError);
    EXPECT_EQ(kw::schema::version(db()), 1);
    EXPECT_EQ(indexNames(db()), before);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM xfb")).toInt(), 2);
}

// What version 3 added: the recharge handover flag and the guards of the money that is not a bill.
const QStringList kMoneyGuardIndexes = {QStringLiteral("ux_srzc_no"), QStringLiteral("ux_jbb_open"), QStringLiteral("ix_zdb_shift"),
                                      QStringLiteral("ix_srzc_shift"), QStringLiteral("ix_czb_shift")};

// The store as version 4 left it: before the money guards.
void makeVersion4(Database& db) {
    // Rewinds to version 4: drops the indexes version 3 added and the JB column of czb, then
    // rewrites the version.
    for (const QString& ix : kMoneyGuardIndexes) db.exec(QStringLiteral("DROP INDEX ") + ix);
    db.exec(QStringLiteral("ALTER TABLE czb DROP COLUMN JB"));
    db.exec(QStringLiteral("UPDATE kw_schema SET version = 4"));
}

// A version 4 store gets the money guards; its recharges count as handed over already.
TEST_P(SchemaTest, Version4StoreGetsTheMoneyGuards) {
    const QStringList fresh = indexNames(db());
    for (const QString& ix : kMoneyGuardIndexes) EXPECT_TRUE(fresh.contains(ix)) << ix.toStdString();
    makeVersion4(db());
    // This recharge exists before czb has a JB column; after migration it must read as handed over
    // (JB true), which the count below checks.
    db().exec(QStringLiteral("INSERT INTO czb (会员编号, 充值金额) VALUES ('8001', 100)"));
    // One open and two closed shifts of one operator: closed duplicates are allowed, so the guard
    // covers only open shifts.
    db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 交班状态) VALUES ('甲', '未交班'), ('甲', '已交班'), ('甲', '已交班')"));
    kw::schema::migrate(db());
    EXPECT_EQ(kw::schema::version(db()), kw::schema::kCurrentVersion);
    EXPECT_EQ(indexNames(db()), fresh);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM czb WHERE JB = ?"), {true}).toInt(), 1);
    db().exec(QStringLiteral("INSERT INTO srzc (项目编号) VALUES ('1')"));
    // 项目编号 of srzc is now unique.
    EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO srzc (项目编号) VALUES ('1')")), DbError);
    // A shift inserted with only the operator name defaults to 未交班 and collides with the
    // operator's open shift.
    EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名) VALUES ('甲')")), DbError);
}

// Two open shifts of one operator cannot take the guard: the step fails whole, version 4 stays.
TEST_P(SchemaTest, MigrationRefusedByTwoOpenShiftsChangesNothing) {
    makeVersion4(db());
    // Two rows with only the operator name both default to open, which the open-shift guard cannot
    // take.
    db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名) VALUES ('甲'), ('甲')"));
    const QStringList before = indexNames(db());
    EXPECT_THROW(kw::schema::migrate(db()), DbError);
    EXPECT_EQ(kw::schema::version(db()), 4);
    EXPECT_EQ(indexNames(db()), before);
    // A negative column index means JB is absent: the column added in the same step was rolled
    // back with the failed index.
    EXPECT_LT(db().query(QStringLiteral("SELECT * FROM czb")).columnIndex(QStringLiteral("JB")), 0);
}

// A version 5 store gets the indexes of one product's movement totals, as a new store has them.
TEST_P(SchemaTest, Version5StoreGetsTheProductMovementIndexes) {
    // These six index names must be in the fresh store; each is dropped before the version is
    // rewound to 5.
    const QStringList added = {QStringLiteral("ix_cgxx_name"), QStringLiteral("ix_thxx_name"), QStringLiteral("ix_dbxx_name"),
                               QStringLiteral("ix_xhck_name"), QStringLiteral("ix_zdxx_name"), QStringLiteral("ix_xfb_name")};
    const QStringList fresh = indexNames(db());
    for (const QString& ix : added) {
        EXPECT_TRUE(fresh.contains(ix)) << ix.toStdString();
        db().exec(QStringLiteral("DROP INDEX ") + ix);
    }
    db().exec(QStringLiteral("UPDATE kw_schema SET version = 5"));
    kw::schema::migrate(db());
    EXPECT_EQ(kw::schema::version(db()), kw::schema::kCurrentVersion);
    EXPECT_EQ(indexNames(db()), fresh);
}

// A version 6 store gets the date indexes of the transfer and issue lines, as a new store has them.
TEST_P(SchemaTest, Version6StoreGetsTheLineDateIndexes) {
    const QStringList fresh = indexNames(db());
    // The two date indexes must exist fresh; they are dropped before the version is rewound to 6.
    for (const char* ix : {"ix_dbxx_date", "ix_xhck_date"}) {
        EXPECT_TRUE(fresh.contains(QString::fromUtf8(ix))) << ix;
        db().exec(QStringLiteral("DROP INDEX ") + QString::fromUtf8(ix));
    }
    db().exec(QStringLiteral("UPDATE kw_schema SET version = 6"));
    kw::schema::migrate(db());
    EXPECT_EQ(kw::schema::version(db()), kw::schema::kCurrentVersion);
    EXPECT_EQ(indexNames(db()), fresh);
}

// A version 9 store gets the indexes of one warehouse's alarm rows, as a new store has them;
// on SQLite the alarm count of a warehouse then reads those two indexes and no table.
TEST_P(SchemaTest, Version9StoreGetsTheStockAlarmIndexes) {
    const QStringList fresh = indexNames(db());
    for (const char* ix : {"ix_kcbxx_alarm", "ix_spb_alarm"}) {
        EXPECT_TRUE(fresh.contains(QString::fromUtf8(ix))) << ix;
        db().exec(QStringLiteral("DROP INDEX ") + QString::fromUtf8(ix));
    }
    db().exec(QStringLiteral("UPDATE kw_schema SET version = 9"));
    kw::schema::migrate(db());
    EXPECT_EQ(kw::schema::version(db()), kw::schema::kCurrentVersion);
    EXPECT_EQ(indexNames(db()), fresh);
    // The plan check runs only on SQLite, where EXPLAIN QUERY PLAN returns rows whose detail
    // column names the index each step uses.
    if (GetParam() == kwtest::EngineParam::SQLite) {
        QStringList plan;
        for (const kw::Row r : db().query(QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM kcbxx k LEFT JOIN spb p ON p.商品编号 = k.商品编号 "
                                                         "WHERE 1 = 1 AND k.仓库名称 = ? AND p.是否计算 = '是' AND k.库存数量 < p.报警库存"),
                                          {QStringLiteral("冷库")}))
            plan << r.text(QStringLiteral("detail"));
        const QString text = plan.join(QLatin1Char(';'));
        // COVERING INDEX means SQLite answers that side of the join from the index alone, without
        // reading the table.
        EXPECT_TRUE(text.contains(QStringLiteral("COVERING INDEX ix_kcbxx_alarm"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("COVERING INDEX ix_spb_alarm"))) << text.toStdString();
    }
}

// createMain is all or nothing: a failure at its last statement leaves no table behind.
TEST_P(SchemaTest, FailedCreationLeavesNothingBehind) {
    std::unique_ptr<Database> fresh;
    if (GetParam() == kwtest::EngineParam::PostgreSQL) {
        // Releases the fixture's stores and the current ones before the Postgres reset, then opens
        // a new connection on the emptied database.
        stores = {};
        kw::setCurrentStores({});
        kwtest::resetPostgres(kwtest::pgConnection());
        kw::StoreConfig c; c.engine = kw::Engine::PostgreSQL; c.pgConnection = kwtest::pgConnection();
        fresh = std::make_unique<Database>(c, false);
    } else {
        // On SQLite a new file under the fixture's home directory gives an empty store without
        // touching the fixture's own.
        kw::StoreConfig c; c.sqlitePath = home.path() + QStringLiteral("/fresh.dat");
        fresh = std::make_unique<Database>(c, true);
    }
    // The version table is created last; an existing one makes that statement fail.
    fresh->exec(QStringLiteral("CREATE TABLE kw_schema (version INTEGER)"));
    EXPECT_THROW(kw::schema::createMain(*fresh), DbError);
    // Neither the first table of the store nor a late one remains, so every statement before the
    // failing one was undone.
    EXPECT_FALSE(fresh->hasTable(QStringLiteral("czyh")));
    EXPECT_FALSE(fresh->hasTable(QStringLiteral("pdb")));

    // With the blocker dropped, creation on the same database succeeds, showing the failed attempt
    // left nothing in its way.
    fresh->exec(QStringLiteral("DROP TABLE kw_schema"));
    kw::schema::createMain(*fresh);
    EXPECT_EQ(kw::schema::version(*fresh), kw::schema::kCurrentVersion);
}

// Registers the suite for both engines; each test above runs once per engine, read back through
// GetParam().
KW_BOTH_ENGINES(SchemaTest);

} // namespace
