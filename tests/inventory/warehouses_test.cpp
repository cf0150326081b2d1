// The warehouse list: refusals of add, modify and delete; a rename reaches the stock rows, the
// counts and the station's KW.ini, or nothing at all, and leaves the documents' names alone.
#include "support/store_fixture.h"
#include "data/database.h"
#include "data/settings.h"
#include "inventory/warehouses.h"

using namespace kw;

namespace {

class WarehousesTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('冷库'), ('干货库')"));
        session().warehouseName = QStringLiteral("总仓库");
    }
    void TearDown() override {
        session().warehouseName = QStringLiteral("总仓库");
        kwtest::StoreTest::TearDown();
    }
    Warehouses warehouses() { return Warehouses(db()); }
    int count(const QString& table, const QString& column, const QString& value) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {value}).toInt();
    }
};

// (table, column) of every place a warehouse name is kept, and whether a rename reaches it:
// stock rows and open counts follow, documents are history and keep the name they were made with.
struct Named { const char* table; const char* column; bool follows; };
const Named kNamed[] = {
    {"kcbxx", "仓库名称", true}, {"pdb", "盘点仓库", true},
    {"cgjl", "仓库名称", false}, {"cgxx", "仓库名称", false}, {"thd", "仓库名称", false}, {"thxx", "仓库名称", false},
    {"dbb", "调出仓库", false}, {"dbb", "调入仓库", false}, {"dbxx", "调出仓库", false}, {"dbxx", "调入仓库", false},
    {"xhb", "仓库名称", false}, {"xhck", "仓库名称", false},
};

TEST_P(WarehousesTest, AddAndRenameRefusals) {
    struct Case { const char* oldName; const char* typed; const char* message; };   // oldName null: add
    const Case cases[] = {
        {nullptr, "", "仓库名称不能为空！"},
        {nullptr, "   ", "仓库名称不能为空！"},
        {nullptr, "总仓库", "系统仓库已经存在！"},
        {nullptr, " 冷库 ", "此仓库名称已经存在！"},
        {"冷库", "", "  仓库名称不能为空！   "},
        {"冷库", "冷库", "此仓库名称已经存在！   "},
        {"冷库", " 干货库", "此仓库名称已经存在！   "},
        {"冷库", "总仓库", "系统仓库已经存在！"},
        {"总仓库", "主仓", "系统仓库禁止修改！ "},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const Refusal r = c.oldName ? warehouses().rename(QString::fromUtf8(c.oldName), typed) : warehouses().add(typed);
        EXPECT_EQ(r.message(), QString::fromUtf8(c.message)) << (c.oldName ? c.oldName : "add") << " → " << c.typed;
    }
    EXPECT_EQ(warehouses().names(), (QStringList{QStringLiteral("冷库"), QStringLiteral("干货库")})) << "nothing changed";

    EXPECT_FALSE(warehouses().add(QStringLiteral(" 酒水库 ")).refused());
    EXPECT_FALSE(warehouses().rename(QStringLiteral("冷库"), QStringLiteral(" 冷藏库 ")).refused());
    EXPECT_EQ(warehouses().choices(), (QStringList{QStringLiteral("总仓库"), QStringLiteral("冷藏库"), QStringLiteral("干货库"),
                                                   QStringLiteral("酒水库")}));
}

TEST_P(WarehousesTest, RenameCarriesTheNameIntoStockCountsAndTheStationNotDocuments) {
    for (const auto& [table, column, follows] : kNamed)
        db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('冷库'), ('干货库')").arg(QString::fromUtf8(table), QString::fromUtf8(column)));
    Warehouses::setStationWarehouse(QStringLiteral("冷库"));

    // A failure at any statement of the rename leaves every row, KW.ini and the session as they were.
    const int statements = db().isPostgres() ? 5 : 4;   // look-up, list, counts, (lock,) stock rows
    for (int after = 0; after < statements; ++after) {
        db().injectFailures(1, after);
        EXPECT_THROW((void)warehouses().rename(QStringLiteral("冷库"), QStringLiteral("冷藏库")), DbError) << "statement " << after;
        db().injectFailures(0);
        for (const auto& [table, column, follows] : kNamed)
            EXPECT_EQ(count(QString::fromUtf8(table), QString::fromUtf8(column), QStringLiteral("冷库")), 1) << table << " after fault " << after;
        EXPECT_EQ(count(QStringLiteral("cklb"), QStringLiteral("仓库名称"), QStringLiteral("冷库")), 1);
        EXPECT_EQ(ReadSetting(QStringLiteral("long_ck"), QStringLiteral("ck")), QStringLiteral("冷库"));
    }

    ASSERT_FALSE(warehouses().rename(QStringLiteral("冷库"), QStringLiteral("冷藏库")).refused());
    for (const auto& [table, column, follows] : kNamed) {
        const QString t = QString::fromUtf8(table), c = QString::fromUtf8(column);
        EXPECT_EQ(count(t, c, QStringLiteral("冷库")), follows ? 0 : 1) << table << "." << column;
        EXPECT_EQ(count(t, c, QStringLiteral("冷藏库")), follows ? 1 : 0) << table << "." << column;
        EXPECT_EQ(count(t, c, QStringLiteral("干货库")), 1) << table << "." << column << " other warehouses stay";
    }
    EXPECT_EQ(ReadSetting(QStringLiteral("long_ck"), QStringLiteral("ck")), QStringLiteral("冷藏库"));
    EXPECT_EQ(session().warehouseName, QStringLiteral("冷藏库"));

    // Another station's warehouse renamed: this station's KW.ini is left alone.
    ASSERT_FALSE(warehouses().rename(QStringLiteral("干货库"), QStringLiteral("干货仓")).refused());
    EXPECT_EQ(ReadSetting(QStringLiteral("long_ck"), QStringLiteral("ck")), QStringLiteral("冷藏库"));
}

TEST_P(WarehousesTest, DeleteRefusesTheStationsTheMainAndAWarehouseWithStockRows) {
    db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('酒水库')"));
    // A stock row keeps its warehouse even when its quantity is 0.
    db().exec(QStringLiteral("INSERT INTO kcbxx (商品编号, 库存数量, 仓库名称) VALUES ('P1', 0, '干货库')"));
    // An open count keeps its warehouse too, though its stock rows are gone.
    db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('盘点库')"));
    db().exec(QStringLiteral("INSERT INTO pdb (商品编号, 盘点数量, 盘点仓库) VALUES ('P1', 3, '盘点库')"));
    struct Case { const char* name; const char* message; };
    const Case cases[] = {
        {"冷库", "默认仓库禁止删除！ "},      // the station's, though it holds nothing
        {"总仓库", "系统仓库禁止删除！ "},
        {"干货库", "  此仓库正在使用，暂时不能删除！   "},
        {"盘点库", "  此仓库正在使用，暂时不能删除！   "},
        {"酒水库", ""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(warehouses().checkRemove(name, QStringLiteral("冷库")).message(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(warehouses().remove(name, QStringLiteral("冷库")).message(), QString::fromUtf8(c.message)) << c.name;
    }
    EXPECT_EQ(warehouses().names(), (QStringList{QStringLiteral("冷库"), QStringLiteral("干货库"), QStringLiteral("盘点库")}));
    // The main warehouse is the station's too: its own message comes first.
    EXPECT_EQ(warehouses().checkRemove(QStringLiteral("总仓库"), QStringLiteral("总仓库")).message(), QStringLiteral("默认仓库禁止删除！ "));
}

TEST_P(WarehousesTest, TwoStationsAddingOneNameStoreItOnce) {
    Stores other = openAgain();
    EXPECT_FALSE(Warehouses(*other.main).add(QStringLiteral("酒水库")).refused());
    EXPECT_EQ(warehouses().add(QStringLiteral("酒水库")).message(), QStringLiteral("此仓库名称已经存在！"));
    EXPECT_EQ(count(QStringLiteral("cklb"), QStringLiteral("仓库名称"), QStringLiteral("酒水库")), 1);
}

} // namespace

KW_BOTH_ENGINES(WarehousesTest);
