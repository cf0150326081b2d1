// The back-office set-up screens driven offscreen: a set meal made on the product form and
// sold at a table, batch tables, disabling a table from the board's menu, the commission
// query; a screenshot of every screen with its Chinese captions checked for missing glyphs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include "backoffice/catalog_dialog.h"
#include "backoffice/house_dialog.h"
#include "backoffice/product_table_model.h"
#include "ui/rows_model.h"
#include "ui/screen_support.h"
#include "backoffice/setup_screens.h"
#include "backoffice/staff_dialog.h"
#include "data/settings.h"
#include "data/table_lock.h"
#include "report_engine/grid_report_gui.h"
#include "report_engine/paged_query_model.h"
#include "service/order_entry.h"
#include "support/gui_support.h"
#include "support/lease_support.h"
#include "support/store_fixture.h"
#include "ui/grid.h"
#include "ui/numeric_edit.h"

using namespace kw;

namespace {

// Seeds two areas (包间 with a raw minimum charge), three tables with only A1 occupied, two
// categories, two units, one warehouse, two products and two employees.
class SetupGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // GUI resources are loaded before any screen is built.
        kwInitGuiResources();
        db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0), ('包间', 2000000)"));
        db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 座位数) VALUES ('A1', '大厅', '占用', 4), ('A2', '大厅', '可用', 4), "
                                 "('B9', '包间', '可用', 10)"));
        db().exec(QStringLiteral("INSERT INTO splb (商品类别) VALUES ('热菜'), ('酒水')"));
        db().exec(QStringLiteral("INSERT INTO dwb (商品单位) VALUES ('份'), ('瓶')"));
        db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('总仓库')"));
        // Prices are raw at 10000 to one yuan: 120000 is the 12.00 cost and 380000 the 38.00 price
        // used below.
        product("1", "宫保鸡丁", "GBJD", "热菜", 120000, 380000, "否");
        // The beer is the one tracked product, with 24 in stock in both kcb and kcbxx.
        product("2", "青岛啤酒", "QDPJ", "酒水", 40000, 100000, "是");
        db().exec(QStringLiteral("INSERT INTO kcb (商品编号, 商品名称, 库存数量) VALUES ('2', '青岛啤酒', 24)"));
        db().exec(QStringLiteral("INSERT INTO kcbxx (商品编号, 商品名称, 库存数量, 仓库名称) VALUES ('2', '青岛啤酒', 24, '总仓库')"));
        db().exec(QStringLiteral("INSERT INTO ygb (员工编号, 员工姓名, 简拼, 员工性别, 职务) VALUES ('001', '张三', 'ZS', '男', '服务员'), "
                                 "('002', '李四', 'LS', '女', '领班')"));
    }
    // Inserts a product with unit 份 and 编号类型 '*'; tracked is 是 or 否 for 是否计算.
    void product(const char* no, const char* name, const char* code, const char* cat, qint64 cost, qint64 price, const char* tracked) {
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 成本单价, 销售单价, 是否计算, 编号类型) "
                                 "VALUES (?, ?, ?, ?, '份', ?, ?, ?, '*')"),
                  {QString::fromUtf8(no), QString::fromUtf8(name), QString::fromUtf8(code), QString::fromUtf8(cat), cost, price,
                   QString::fromUtf8(tracked)});
    }
    // A screenshot in the build tree, and no caption without its glyphs.
    void shoot(QWidget* w, const char* name) {
        // Shown and processed before the grab, so layout and painting are done.
        w->show();
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(QString::fromUtf8(name) + QStringLiteral(".png")))) << name;
        // missingGlyphs must find no caption lacking glyphs in the shown font.
        EXPECT_EQ(kwtest::missingGlyphs(w), QStringList()) << name;
    }
    // Chinese arrives through the input method, as a commit string.
    static void typeChinese(QLineEdit* edit, const QString& text) {
        // The commit string reaches the edit as with real typing, so whatever the form derives
        // from the typed name, such as the short code, follows.
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(edit, &e);
    }
    // First column of the first row as a 64-bit integer.
    qint64 scalar(const char* sql) { return db().scalar(QString::fromUtf8(sql)).toLongLong(); }
};

// A set meal put together on the add form, found in the list, and sold at a table: the
// component that is stock-tracked leaves the warehouse.
TEST_P(SetupGuiTest, SetMealMadeOnTheFormIsSoldAtATable) {
    CatalogDialog catalog(db());
    shoot(&catalog, "catalog");
    // The two products seeded in SetUp.
    EXPECT_EQ(catalog.countLabel()->text(), QStringLiteral("2"));

    // ModalScript handles modal dialogs in the order registered: the product form, the component
    // dialog opened from it, then the form again once that dialog returns.
    kwtest::ModalScript script;
    script.on<ProductFormDialog>([&](ProductFormDialog* f) {
              // The next free number after 1 and 2 is 3; typing the name fills the short code
              // SRTC.
              EXPECT_EQ(f->numberEdit()->text(), QStringLiteral("3"));
              typeChinese(f->nameEdit(), QStringLiteral("双人套餐"));
              EXPECT_EQ(f->shortCodeEdit()->text(), QStringLiteral("SRTC"));
              // In category 套餐 stock and cost cannot be edited; cost comes from the components.
              f->categoryBox()->setCurrentText(QStringLiteral("套餐"));
              f->unitBox()->setCurrentText(QStringLiteral("份"));
              EXPECT_FALSE(f->stockBox()->isEnabled());
              EXPECT_FALSE(f->costEdit()->isEnabled());
              kwtest::click(f, "componentsButton");
          })
        .on<SetMealDialog>([&](SetMealDialog* d) {
            // Row 0 is added and its quantity set to 2, row 1 is added at 1; adding row 0 again
            // only selects it.
            kwtest::clickRow(d->productView(), 0);
            kwtest::click(d, "addButton");
            d->quantityBox()->setValue(2);
            kwtest::clickRow(d->productView(), 1);
            kwtest::click(d, "addButton");
            kwtest::clickRow(d->productView(), 0);
            kwtest::click(d, "addButton");   // already there: only selected, quantity kept
            EXPECT_EQ(d->components().size(), 2);
            EXPECT_EQ(d->quantityBox()->value(), 2);
            d->quantityBox()->setValue(0);   // back to 1 on the box, the stored quantity stays
            EXPECT_EQ(d->quantityBox()->value(), 1);
            EXPECT_EQ(d->components().first().quantity, 2);
            shoot(d, "set_meal_components");
            kwtest::click(d, "saveButton");
        })
        .on<ProductFormDialog>([&](ProductFormDialog* f) {
            // Back in the form once the component dialog's exec() has returned into it.
            EXPECT_EQ(f->costEdit()->text(), QStringLiteral("28.00"));    // 12 × 2 + 4
            EXPECT_EQ(f->saleEdit()->text(), QStringLiteral("86.00"));    // 38 × 2 + 10
            shoot(f, "product_form");
            // Saving keeps the form open for the next product: the number moves on to 4 and
            // savedNumbers lists the one saved; cancel then closes it.
            kwtest::click(f, "saveButton");
            EXPECT_EQ(f->savedNumbers(), QStringList{QStringLiteral("3")});
            EXPECT_EQ(f->numberEdit()->text(), QStringLiteral("4"));
            kwtest::click(f, "cancelButton");
        });
    kwtest::click(&catalog, "addButton");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(catalog.countLabel()->text(), QStringLiteral("3"));
    // tccf holds one row per component of set meal 3.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tccf WHERE 套餐编号 = '3'"), 2);

    // The short-code search ignores case: srt finds SRTC alone.
    catalog.searchBox()->setText(QStringLiteral("srt"));
    EXPECT_EQ(catalog.countLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(catalog.model()->product(0)->productName, QStringLiteral("双人套餐"));

    // Sold at A1 (occupied): the beer, a tracked component, leaves the warehouse.
    SessionState s;
    s.operatorName = QStringLiteral("admin");
    // Order lines at A1 are added under a lease on A1.
    LeasePtr lease = kwtest::leaseOf(stores, {QStringLiteral("A1")});
    OrderEntry entry(db(), s, QStringLiteral("A1"), QStringLiteral("张三"), lease);
    const QList<ProductChoice> meals = entry.products(QStringLiteral("套餐"));
    ASSERT_EQ(meals.size(), 1);
    // Selling one meal takes its one beer out of kcbxx (24 → 23); 宫保鸡丁, untracked, is not counted.
    auto line = entry.add(meals.first(), 1);
    ASSERT_FALSE(line.refused()) << line.message().toStdString();
    EXPECT_EQ(scalar("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = '2'"), 23);
    // Drops this test's reference to the lease before the catalog is used again.
    lease.reset();

    // Now on an open bill: neither the meal's components nor the product itself can go, and
    // that is said before any question.
    kwtest::ModalScript refusals;
    // One Ok box is prepared; the delete of the listed meal must show only the refusal, with no
    // question before it.
    refusals.box(QMessageBox::Ok);
    kwtest::clickRow(catalog.view(), 0);
    kwtest::click(&catalog, "deleteButton");
    ASSERT_EQ(refusals.boxes().size(), 1u);
    EXPECT_EQ(refusals.boxes()[0].text, QStringLiteral("此商品正在消费中，暂时不能删除！"));
}

TEST_P(SetupGuiTest, DiscountCommissionAndNameListScreens) {
    Catalog c(db());
    const rec::Product beer = *c.product(QStringLiteral("2"));
    DiscountDialog discount(c, beer);
    discount.enabledBox()->setChecked(true);
    discount.ratioEdit()->setText(QStringLiteral("0.8"));
    // setText does not emit textEdited, so it is emitted by hand; 0.8 of the beer's 10.00 shows as
    // ￥8.00.
    emit discount.ratioEdit()->textEdited(discount.ratioEdit()->text());
    EXPECT_EQ(discount.discountedLabel()->text(), QStringLiteral("￥8.00"));
    shoot(&discount, "discount");
    kwtest::click(&discount, "saveButton");
    EXPECT_EQ(c.product(QStringLiteral("2"))->discountRatio, 0.8);

    CommissionDialog commission(db(), c, beer);
    commission.show();
    // The first employee is added once; the second click adds nothing, and the grid's two rows are
    // a fixed row at 0 and that employee.
    kwtest::clickRow(commission.employeeView(), 0);
    kwtest::click(&commission, "addButton");
    kwtest::click(&commission, "addButton");   // once only
    EXPECT_EQ(commission.commissionGrid()->rowCount(), 2);
    // Modify then confirm sets the employee row to 1.5, shown in column 2 as ￥1.50.
    kwtest::click(&commission, "modifyButton");
    kwtest::retype(commission.amountEdit(), QStringLiteral("1.5"));
    kwtest::click(&commission, "confirmAmountButton");
    EXPECT_EQ(commission.commissionGrid()->cell(1, 2), QStringLiteral("￥1.50"));
    shoot(&commission, "commission");
    kwtest::ModalScript fixedRow;
    fixedRow.box(QMessageBox::Ok);
    // Row 0 is the fixed row, refused with a box rather than deleted.
    kwtest::clickRow(commission.commissionGrid(), 0);
    kwtest::click(&commission, "deleteButton");
    ASSERT_EQ(fixedRow.boxes().size(), 1u);
    EXPECT_EQ(fixedRow.boxes()[0].text, QStringLiteral("系统固定信息，禁止删除！  "));
    // Saving with the box ticked stores both grid rows in ygtc.
    commission.enabledBox()->setChecked(true);
    kwtest::click(&commission, "saveButton");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ygtc WHERE 商品编号 = '2'"), 2);

    CatalogDialog catalog(db());
    catalog.show();
    kwtest::ModalScript categories;
    // Four names although SetUp put two into splb; deleting the first is refused as a system
    // category.
    categories.on<NameListDialog>([&](NameListDialog* d) {
        auto* names = kwtest::child<QListWidget>(d, "nameList");
        EXPECT_EQ(names->count(), 4);   // 套餐, 消耗品, 热菜, 酒水
        shoot(d, "categories");
        kwtest::clickRow(names, 0);
        kwtest::click(d, "deleteButton");
        kwtest::click(d, "exitButton");
    });
    categories.box(QMessageBox::Ok);
    kwtest::click(&catalog, "categoriesButton");
    ASSERT_EQ(categories.boxes().size(), 1u);
    EXPECT_EQ(categories.boxes()[0].text, QStringLiteral("系统商品类别，禁止删除！  "));
}

// A delete that the store refuses says why at once, without asking first; one that may go
// asks. The states are the store's, not the list's: A2 is taken after the list was shown.
TEST_P(SetupGuiTest, DeletionsSayWhatKeepsANameBeforeAsking) {
    // 露台 is an unused area; 厨师 becomes employee 002's position, leaving 领班 held by nobody.
    db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('露台', 0)"));
    db().exec(QStringLiteral("INSERT INTO zwb (职务名称) VALUES ('厨师')"));
    db().exec(QStringLiteral("UPDATE ygb SET 职务 = '厨师' WHERE 员工编号 = '002'"));
    House house(db(), lockDb());
    AreasDialog areas(house);
    TablesDialog tables(db(), lockDb());
    CatalogDialog catalog(db());
    StaffDialog staff(db());
    db().exec(QStringLiteral("UPDATE ctb SET 餐台状态 = '占用' WHERE 餐台编号 = 'A2'"));

    // Row whose first column equals text; a missing row fails the test and falls back to row 0.
    auto rowOf = [](QTableView* v, const QString& text) {
        for (int r = 0; r < v->model()->rowCount(); ++r)
            if (v->model()->index(r, 0).data().toString() == text) return r;
        ADD_FAILURE() << "no row " << text.toStdString();
        return 0;
    };
    // Clicks the named button of a shown screen and answers the one box that comes with
    // `press`; a name list that opens gets `names` first. The box's texts.
    auto boxesOf = [](QWidget* screen, const char* button, QMessageBox::StandardButton press,
                      const std::function<void(NameListDialog*)>& names = {}) {
        screen->show();
        kwtest::ModalScript script;
        script.box(press);
        if (names) script.on<NameListDialog>(names);
        kwtest::click(screen, button);
        // finished() fails the test if the screen did not open every box and name list scripted.
        EXPECT_TRUE(script.finished());
        QStringList texts;
        for (const auto& b : script.boxes()) texts << b.text;
        return texts;
    };
    // The delete button of a name list (categories, positions) on one name, then the list closes.
    auto nameList = [&](QWidget* screen, const char* button, const QString& name) {
        return boxesOf(screen, button, QMessageBox::Ok, [name](NameListDialog* d) {
            auto* names = kwtest::child<QListWidget>(d, "nameList");
            // The name is found by exact text; clickRow gets the row the list widget reports for
            // that item.
            kwtest::clickRow(names, names->row(names->findItems(name, Qt::MatchExactly).value(0)));
            kwtest::click(d, "deleteButton");
            kwtest::click(d, "exitButton");
        });
    };
    // Suffix of every delete question; answering No keeps the row.
    const QString kept = QStringLiteral("(注：删除后不可恢复)");

    areas.show();
    kwtest::clickRow(areas.view(), rowOf(areas.view(), QStringLiteral("大厅")));
    // 大厅 has tables, so it is refused at once; 露台 is free, so the question comes and No is
    // pressed.
    EXPECT_EQ(boxesOf(&areas, "deleteAreaButton", QMessageBox::Ok), QStringList{QStringLiteral("  此区域名称正在使用，暂时不能删除！   ")});
    kwtest::clickRow(areas.view(), rowOf(areas.view(), QStringLiteral("露台")));
    EXPECT_EQ(boxesOf(&areas, "deleteAreaButton", QMessageBox::No), QStringList{QStringLiteral("确定删除区域名称： 露台？\r\n") + kept});

    tables.show();
    kwtest::clickRow(tables.view(), rowOf(tables.view(), QStringLiteral("A2")));   // listed 可用, taken since
    EXPECT_EQ(boxesOf(&tables, "deleteButton", QMessageBox::Ok), QStringList{QStringLiteral("此餐台正在使用，不能删除！  ")});
    kwtest::clickRow(tables.view(), rowOf(tables.view(), QStringLiteral("B9")));
    EXPECT_EQ(boxesOf(&tables, "deleteButton", QMessageBox::No), QStringList{QStringLiteral("确定删除餐台：B9 ？\r\n") + kept});

    catalog.show();
    kwtest::clickRow(catalog.view(), rowOf(catalog.view(), QStringLiteral("2")));   // 24 in stock
    EXPECT_EQ(boxesOf(&catalog, "deleteButton", QMessageBox::Ok), QStringList{QStringLiteral("此商品库存不为零暂时不能删除！  ")});
    // 热菜 is the category of 宫保鸡丁, and 厨师 is now 002's position.
    EXPECT_EQ(nameList(&catalog, "categoriesButton", QStringLiteral("热菜")),
              QStringList{QStringLiteral("  此类别名称正在使用，暂时不能删除！   ")});
    EXPECT_EQ(nameList(&staff, "positionsButton", QStringLiteral("厨师")),
              QStringList{QStringLiteral("  此职务名称正在使用，暂时不能删除！   ")});
    // 领班 is free yet refused, being a system position.
    EXPECT_EQ(nameList(&staff, "positionsButton", QStringLiteral("领班")), QStringList{QStringLiteral("系统职务名称，禁止删除！  ")});

    // Nothing was deleted: every answer was "否" or a refusal.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM qyb"), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ctb"), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM spb"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM splb"), 2);
}

TEST_P(SetupGuiTest, TablesBatchAddAndTheBoardsDisable) {
    TablesDialog tables(db(), lockDb());
    // The three tables seeded in SetUp.
    EXPECT_EQ(tables.countLabel()->text(), QStringLiteral("3"));
    shoot(&tables, "tables");

    kwtest::ModalScript batch;
    // B8 to B11 in 包间 is four numbers, of which B9 exists already.
    batch.on<BatchTablesDialog>([&](BatchTablesDialog* d) {
             d->areaBox()->setCurrentText(QStringLiteral("包间"));
             d->prefixEdit()->setText(QStringLiteral("B"));
             d->firstEdit()->setText(QStringLiteral("8"));
             d->lastEdit()->setText(QStringLiteral("11"));
             d->modeBox()->setCurrentText(QStringLiteral("房台免费"));
             d->seatsEdit()->setText(QStringLiteral("10"));
             shoot(d, "tables_batch");
             kwtest::click(d, "saveButton");
         })
        .box(QMessageBox::Ok);
    kwtest::click(&tables, "batchButton");
    ASSERT_EQ(batch.boxes().size(), 1u);
    // One box reports the one table that existed; the other three are added.
    EXPECT_EQ(batch.boxes()[0].text, QStringLiteral("本次添加的餐台已经有 1 个已经存在!"));
    // changed() tells the caller the table list was altered.
    EXPECT_TRUE(tables.changed());
    tables.areaFilter()->setCurrentText(QStringLiteral("包间"));
    // The 包间 filter now counts B8, B9, B10 and B11.
    EXPECT_EQ(tables.countLabel()->text(), QStringLiteral("4"));

    // The occupied table cannot be modified from the list.
    tables.areaFilter()->setCurrentText(QStringLiteral("所有餐台"));
    kwtest::ModalScript busy;
    busy.box(QMessageBox::Ok);
    // A1 is the only table SetUp marks 占用, and the modify of row 0 is refused as in use.
    kwtest::clickRow(tables.view(), 0);
    kwtest::click(&tables, "modifyButton");
    ASSERT_EQ(busy.boxes().size(), 1u);
    EXPECT_EQ(busy.boxes()[0].text, QStringLiteral("此餐台正在使用，禁止修改！  "));

    House house(db(), lockDb());
    TableFormDialog form(house, nullptr);
    shoot(&form, "table_form");
    AreasDialog areas(house);
    shoot(&areas, "areas");
    BillingModeDialog mode(house);
    // setCurrentIndex does not emit activated, so it is emitted by hand; ending A at index 8
    // enables B, starting at 08:00:00.
    mode.endBox(0)->setCurrentIndex(8);
    emit mode.endBox(0)->activated(8);
    EXPECT_TRUE(mode.priceEdit(1)->isEnabled());
    EXPECT_EQ(mode.startBox(1)->currentText(), QStringLiteral("08:00:00"));
    shoot(&mode, "billing_mode");

    // The board's "餐台停用": asked, then done under the table's lease.
    kwtest::ModalScript disable;
    disable.box(QMessageBox::Yes);
    // Yes is answered; disableTableScreen returns true and A2's state in ctb becomes 停用.
    EXPECT_TRUE(disableTableScreen(nullptr, QStringLiteral("A2")));
    ASSERT_EQ(disable.boxes().size(), 1u);
    EXPECT_EQ(disable.boxes()[0].text, QStringLiteral("A2 餐台将被停用，确定继续吗？"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = 'A2'")).toString(), QStringLiteral("停用"));
}

TEST_P(SetupGuiTest, StaffScreensAndCommissionQuery) {
    StaffDialog staff(db());
    // The two employees seeded in SetUp.
    EXPECT_EQ(staff.countLabel()->text(), QStringLiteral("2"));
    shoot(&staff, "staff");
    Staff s(db());
    EmployeeDialog form(s, nullptr);
    typeChinese(form.nameEdit(), QStringLiteral("王小亳"));
    // 亳 comes out as B, by the pinyin table rather than the boundary rule.
    EXPECT_EQ(form.initialsEdit()->text(), QStringLiteral("WXB"));
    shoot(&form, "employee_form");

    // 张三 has 30000 + 15000 raw and 李四 15000, i.e. 4.50 and 1.50, 6.00 in all.
    db().exec(QStringLiteral("INSERT INTO tcb (员工编号, 员工姓名, 结账单号, 结账日期, 结账时间, 商品名称, 销售数量, 提成金额) VALUES "
                             "('001', '张三', 'B1', '2026-03-01', '12:00:00', '青岛啤酒', 2, 30000), "
                             "('002', '李四', 'B2', '2026-03-02', '13:00:00', '青岛啤酒', 1, 15000), "
                             "('001', '张三', 'B3', '2026-03-03', '14:00:00', '青岛啤酒', 1, 15000)"));
    CommissionQueryDialog query(db());
    query.fromEdit()->setDate(QDate(2026, 3, 1));
    query.toEdit()->setDate(QDate(2026, 3, 3));
    // query() starts the work and waitForQuery blocks until it is done; the summary has one row
    // per employee, the first holding 4.50.
    query.query();
    query.waitForQuery();
    EXPECT_EQ(query.summaryModel()->count(), 2);
    EXPECT_EQ(query.summaryModel()->cell(0, 2), QStringLiteral("4.50"));
    EXPECT_EQ(query.detailModel()->rowCount(), 3);
    EXPECT_EQ(query.totalLabel()->text(), QStringLiteral("6.00"));
    shoot(&query, "commission_query");
}

// A long range: the query runs on the worker (the screen keeps what it showed until the
// totals are in), the total is the store's sum and the detail holds one window until scrolled.
TEST_P(SetupGuiTest, CommissionDetailIsReadAWindowAtATimeOffTheGuiThread) {
    QVariantList rows;
    QStringList marks;
    // i divisible by 3 goes to 002 李四 (150 rows), the rest to 001 张三 (300); dates run twenty rows
    // a day from 03-01 to 03-23.
    for (int i = 0; i < 450; ++i) {
        rows << (i % 3 ? QStringLiteral("001") : QStringLiteral("002")) << (i % 3 ? QStringLiteral("张三") : QStringLiteral("李四"))
             << QStringLiteral("B%1").arg(i) << QStringLiteral("2026-03-%1").arg(1 + i / 20, 2, 10, QLatin1Char('0'))
             << qint64(100 + i);   // 0.01 + i/10000 yuan
        marks << QStringLiteral("(?, ?, ?, ?, '12:00:00', '鱼', 1, ?)");
    }
    // One insert statement with every value bound.
    db().exec(QStringLiteral("INSERT INTO tcb (员工编号, 员工姓名, 结账单号, 结账日期, 结账时间, 商品名称, 销售数量, 提成金额) VALUES ") +
                  marks.join(QLatin1Char(',')), rows);
    CommissionQueryDialog query(db());
    query.fromEdit()->setDate(QDate(2026, 3, 1));
    query.toEdit()->setDate(QDate(2026, 3, 31));
    query.query();
    // Right after query() the worker is busy and the screen still shows its empty state: no detail
    // rows and 0.00.
    EXPECT_TRUE(query.busy());
    EXPECT_EQ(query.detailModel()->rowCount(), 0);
    EXPECT_EQ(query.totalLabel()->text(), QStringLiteral("0.00"));
    query.waitForQuery();
    EXPECT_FALSE(query.busy());
    // Σ (100 + i) for i < 450 = 146 025 ten-thousandths.
    EXPECT_EQ(query.totalLabel()->text(), QStringLiteral("14.60"));
    EXPECT_EQ(query.summaryModel()->count(), 2);
    // The summary starts with 002, though 001 has twice as many rows.
    EXPECT_EQ(query.summaryModel()->cell(0, 0), QStringLiteral("002"));
    PagedQueryModel* detail = query.detailModel();
    // Only one page of kPage rows is loaded, while allRows reads all 450, B449 last.
    EXPECT_EQ(detail->rowCount(), PagedQueryModel::kPage);
    EXPECT_TRUE(detail->canFetchMore({}));
    EXPECT_EQ(detail->allRows().size(), 450);
    EXPECT_EQ(detail->rowCells(449)[2], QStringLiteral("B449"));
    // The amount column is right-aligned.
    EXPECT_EQ(detail->data(detail->index(0, 6), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

// The segments of a billing mode follow each other through the day; only enabled ones are
// saved, each with its price.
TEST_P(SetupGuiTest, BillingModeSegmentsCoverTheDayInOrder) {
    House house(db(), lockDb());
    BillingModeDialog d(house);
    auto choose = [&](QComboBox* box, int hour) {
        box->setCurrentIndex(hour);
        emit box->activated(hour);
    };
    // Mask of price edits A to D, 1 where enabled; only A is enabled at first.
    auto enabled = [&] {
        QString out;
        for (int i = 0; i < 4; ++i) out += d.priceEdit(i)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    };
    EXPECT_EQ(enabled(), QStringLiteral("1000"));
    // A ends at 8 and B at 12, so C is enabled from 12:00:00 to 24:00:00.
    choose(d.endBox(0), 8);
    choose(d.endBox(1), 12);
    EXPECT_EQ(enabled(), QStringLiteral("1110"));
    EXPECT_EQ(d.startBox(2)->currentText(), QStringLiteral("12:00:00"));
    EXPECT_EQ(d.endBox(2)->currentText(), QStringLiteral("24:00:00"));
    choose(d.startBox(2), 14);   // the previous segment ends where this one starts
    EXPECT_EQ(d.endBox(1)->currentText(), QStringLiteral("14:00:00"));
    choose(d.endBox(1), 24);     // B to the end of the day: C and D go
    EXPECT_EQ(enabled(), QStringLiteral("1100"));
    // C's start box is emptied when C goes.
    EXPECT_TRUE(d.startBox(2)->currentText().isEmpty());
    choose(d.endBox(1), 6);      // not after B's start: B runs to the end of the day
    EXPECT_EQ(d.endBox(1)->currentText(), QStringLiteral("24:00:00"));

    d.nameEdit()->setText(QStringLiteral("包厢计时"));
    d.priceEdit(0)->setText(QStringLiteral("5"));
    kwtest::ModalScript script;
    // The first save is refused because B has no price; after 12.5 is typed into B the second save
    // succeeds.
    script.box(QMessageBox::Ok).box(QMessageBox::Ok);
    d.show();
    kwtest::click(&d, "saveButton");
    kwtest::retype(d.priceEdit(1), QStringLiteral("12.5"));
    kwtest::click(&d, "saveButton");
    ASSERT_EQ(script.boxes().size(), 2u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("B段：计费金额不能为空！"));
    EXPECT_EQ(script.boxes()[1].text, QStringLiteral("计费方式添加成功！"));
    const rec::BillingMode m = *house.billingMode(QStringLiteral("包厢计时"));
    // Each saved segment reads as hours and price per hour; C, not enabled, is not saved as used.
    EXPECT_EQ(segmentText(m.segments[0]), QStringLiteral("0-8点5元/小时"));
    EXPECT_EQ(segmentText(m.segments[1]), QStringLiteral("8-24点12.5元/小时"));
    EXPECT_FALSE(m.segments[2].used);
}

// A set meal with components keeps its category on the modify form.
TEST_P(SetupGuiTest, SetMealWithComponentsKeepsItsCategory) {
    Catalog c(db());
    ProductInput in;
    in.name = QStringLiteral("商务套餐");
    in.category = QStringLiteral("套餐");
    in.unit = QStringLiteral("份");
    // A set meal added through Catalog with one untracked component, 宫保鸡丁 at 12 cost and 38 price,
    // quantity 1.
    const QString meal = *c.addProduct(in, c.components(QString()) << Component{QStringLiteral("1"), QStringLiteral("宫保鸡丁"),
                                                                                 QStringLiteral("份"), Money::fromYuan(12), Money::fromYuan(38), 1,
                                                                                 QStringLiteral("否")});
    ProductFormDialog form(c, c.product(meal));
    EXPECT_EQ(form.components().size(), 1);
    EXPECT_FALSE(form.costEdit()->isEnabled());
    kwtest::ModalScript script;
    script.box(QMessageBox::Ok);
    // While components remain, leaving 套餐 is refused with a box and the category reverts.
    form.categoryBox()->setCurrentText(QStringLiteral("热菜"));
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("此商品为套餐！改变此类别请删除套餐成份"));
    EXPECT_EQ(form.categoryBox()->currentText(), QStringLiteral("套餐"));
    // With its component removed it may become a plain dish; its prices drop by the component.
    form.show();
    kwtest::clickRow(form.componentGrid(), 0);
    kwtest::click(&form, "removeComponentButton");
    form.categoryBox()->setCurrentText(QStringLiteral("热菜"));
    EXPECT_EQ(form.categoryBox()->currentText(), QStringLiteral("热菜"));
    // Without components the product is a plain dish, so stock becomes editable.
    EXPECT_TRUE(form.stockBox()->isEnabled());
}

// The product list reads 500 rows at a time; an export takes every product, also those the
// view has not scrolled to, with numbers kept as text.
TEST_P(SetupGuiTest, ExportTakesEveryProductNotOnlyTheShownWindow) {
    {
        // 1200 inserts in one transaction, numbers 00100 to 01299 padded to five digits.
        Transaction tx(db());
        for (int i = 0; i < 1200; ++i)
            db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品类别, 商品单位) VALUES (?, ?, '热菜', '份')"),
                      {QStringLiteral("%1").arg(i + 100, 5, 10, QLatin1Char('0')), QStringLiteral("菜%1").arg(i)});
        tx.commit();
    }
    CatalogDialog catalog(db());
    // The count label comes from the store while the model holds fewer rows, having read one
    // window.
    EXPECT_EQ(catalog.countLabel()->text(), QStringLiteral("1202"));
    EXPECT_LT(catalog.model()->rowCount(), 1202);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("products.xls"));
    // The path chooser is replaced so no file dialog opens, and reset to nullptr afterwards.
    setExportPathChooser([&](const QString&) { return path; });
    catalog.show();
    kwtest::click(&catalog, "exportButton");
    setExportPathChooser(nullptr);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The exported file is HTML in GB18030.
    const QString html = QStringDecoder("GB18030").decode(f.readAll());
    // One row per product plus one header row.
    EXPECT_EQ(html.count(QStringLiteral("<tr")), 1202 + 1);
    EXPECT_TRUE(html.contains(QStringLiteral(">01299</td>")));   // the last one, its zeros kept
    EXPECT_TRUE(html.contains(QStringLiteral("菜1199")));
}

// Runs every SetupGuiTest case once per database engine.
KW_BOTH_ENGINES(SetupGuiTest);

} // namespace
