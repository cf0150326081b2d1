// The warehouse list and the stock query driven offscreen: add, refusals, 设为默认 reaching
// KW.ini; red alarm rows, the alarm filter, the 项目统计 panel and the export; screenshots
// with their Chinese captions checked for missing glyphs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>

#include "ui/rows_model.h"
#include "data/database.h"
#include "data/settings.h"
#include "inventory/stock_query_dialog.h"
#include "inventory/warehouses_dialog.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"

using namespace kw;

namespace {

// Fixture over kwtest::StoreTest that adds the warehouse 干货库, two products with alarm levels 12
// and 5, their stock in kcb, one kcbxx row placing 青岛啤酒 in 干货库, and one cgxx purchase; every test
// below reads these rows back.
class InventoryGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // Returns early when the base fixture skipped this engine or failed, so no insert runs
        // against a store that was never opened.
        if (IsSkipped() || HasFatalFailure()) return;
        kwInitGuiResources();
        // The station's warehouse lives in a session shared by all tests; setting it here and
        // again in TearDown keeps a 设为默认 click from leaking into the next test.
        session().warehouseName = QStringLiteral("总仓库");
        db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('干货库')"));
        db().exec(QStringLiteral("INSERT INTO splb (商品类别) VALUES ('酒水')"));
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 是否计算, 报警库存) VALUES "
                                 "('1', '青岛啤酒', 'QDPJ', '酒水', '是', 12), ('2', '可口可乐', 'KKKL', '酒水', '是', 5)"));
        db().exec(QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) VALUES "
                                 "('酒水', '1', '青岛啤酒', 'QDPJ', '瓶', 40000, 10, 400000), ('酒水', '2', '可口可乐', 'KKKL', '听', 25000, 48, 1200000)"));
        // Only 青岛啤酒 has a kcbxx row, and it is in 干货库: that makes 干货库 refuse deletion and leaves
        // 总仓库 without rows in the one-warehouse query.
        db().exec(QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) VALUES "
                                 "('酒水', '1', '青岛啤酒', 'QDPJ', '瓶', 40000, 10, '干货库')"));
        // Amounts are stored scaled: this purchase of 24 for 960000 is what the panel shows as
        // 进货数量：24 and 进货金额：96.00.
        db().exec(QStringLiteral("INSERT INTO cgxx (商品名称, 采购数量, 合计金额) VALUES ('青岛啤酒', 24, 960000)"));
    }
    void TearDown() override {
        session().warehouseName = QStringLiteral("总仓库");
        kwtest::StoreTest::TearDown();
    }
    // Shows the widget and lets pending events paint it before grabbing it, then expects no
    // visible caption to lack a glyph; both checks are non-fatal, so the test goes on after a bad
    // screenshot.
    void shoot(QWidget* w, const char* name) {
        w->show();
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(QString::fromUtf8(name) + QStringLiteral(".png")))) << name;
        EXPECT_EQ(kwtest::missingGlyphs(w), QStringList()) << name;
    }
    // The "项目统计" panel of the stock query, line by line: the name, then caption and value.
    static QString panelText(QWidget* d) {
        // Assumes the panel's layout is a QFormLayout whose rows each hold a QLabel as their
        // field, and from row 1 on a QLabel caption as well.
        auto* form = qobject_cast<QFormLayout*>(kwtest::child<QGroupBox>(d, "movementsPanel")->layout());
        QStringList out;
        for (int r = 0; r < form->rowCount(); ++r) {
            const QString value = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::FieldRole)->widget())->text();
            // Row 0 contributes only its value, the product name; later rows join caption and
            // value, e.g. "进货数量：" + "24".
            out << (r == 0 ? value : qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget())->text() + value);
        }
        return out.join(u'\n');
    }
    // Walks rowCount(), so for a model that loads rows in windows it sees only the rows loaded so
    // far.
    static QStringList cells(const QAbstractItemModel* m, int column) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
        return out;
    }
};

TEST_P(InventoryGuiTest, WarehouseListAddsRefusesAndSetsTheStationsWarehouse) {
    using kwtest::click;
    WarehousesDialog d;
    d.show();
    auto* station = kwtest::child<QLabel>(&d, "stationLabel");
    auto* view = kwtest::child<QTableView>(&d, "warehouseView");
    EXPECT_EQ(station->text(), QStringLiteral("本机仓库：总仓库"));
    // 总仓库 is listed ahead of the fixture's 干货库, and the label names the session warehouse set in
    // SetUp.
    EXPECT_EQ(cells(view->model(), 0), (QStringList{QStringLiteral("总仓库"), QStringLiteral("干货库")}));

    // Answers the next modal titled 仓库添加 by typing a name padded with spaces and pressing 保存;
    // finished() confirms the handler actually ran.
    kwtest::ModalScript add;
    add.on([](QWidget* w) { return w->windowTitle() == QStringLiteral("仓库添加"); }, [](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>();
        edit->setText(QStringLiteral(" 冷库 "));
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("保存")) QTest::mouseClick(b, Qt::LeftButton);
    });
    click(&d, "addButton");
    EXPECT_TRUE(add.finished());
    // The new name is stored trimmed and appended at the end of the list.
    EXPECT_EQ(cells(view->model(), 0).last(), QStringLiteral("冷库"));

    // The main warehouse cannot be modified or deleted; a warehouse with stock rows cannot go.
    kwtest::ModalScript refusals;
    // Three OK answers are queued, one for each refusal box below, and each box is recorded with
    // its exact text, spaces included.
    refusals.box(QMessageBox::Ok).box(QMessageBox::Ok).box(QMessageBox::Ok);
    // Row 0 is 总仓库: modifying it is refused as a system warehouse, while deleting it reports the
    // station-default refusal, which is checked before the system one.
    kwtest::clickRow(view, 0);
    click(&d, "modifyButton");
    click(&d, "deleteButton");
    // Row 1 is 干货库, refused because of its kcbxx row.
    kwtest::clickRow(view, 1);
    click(&d, "deleteButton");
    ASSERT_EQ(refusals.boxes().size(), 3u);
    EXPECT_EQ(refusals.boxes()[0].text, QStringLiteral("系统仓库禁止修改！ "));
    EXPECT_EQ(refusals.boxes()[1].text, QStringLiteral("默认仓库禁止删除！ "));   // 总仓库 is this station's
    EXPECT_EQ(refusals.boxes()[2].text, QStringLiteral("  此仓库正在使用，暂时不能删除！   "));

    // Row 2 is the 冷库 just added; 设为默认 must update the label, the long_ck/ck key in KW.ini and the
    // session warehouse together.
    kwtest::clickRow(view, 2);
    click(&d, "defaultButton");
    EXPECT_EQ(station->text(), QStringLiteral("本机仓库：冷库"));
    EXPECT_EQ(ReadSetting(QStringLiteral("long_ck"), QStringLiteral("ck")), QStringLiteral("冷库"));
    EXPECT_EQ(session().warehouseName, QStringLiteral("冷库"));
    shoot(&d, "warehouses");

    // Deleting asks first; 总仓库, no longer the station's, is still the system's.
    kwtest::ModalScript deletion;
    deletion.box(QMessageBox::Ok);
    kwtest::clickRow(view, 0);
    click(&d, "deleteButton");
    ASSERT_EQ(deletion.boxes().size(), 1u);
    EXPECT_EQ(deletion.boxes()[0].text, QStringLiteral("系统仓库禁止删除！ "));
    // Exiting only has to hide the dialog.
    click(&d, "exitButton");
    EXPECT_FALSE(d.isVisible());
}

TEST_P(InventoryGuiTest, StockQueryMarksAlarmsFiltersThemAndShowsAProductsMovements) {
    using kwtest::click;
    StockQueryDialog d;
    d.show();
    auto* view = kwtest::child<QTableView>(&d, "stockView");
    auto* count = kwtest::child<QLabel>(&d, "countLabel");
    const QAbstractItemModel* m = view->model();
    // Both fixture products are listed, and the count label agrees with the model.
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(count->text(), QStringLiteral("商品总数：2"));
    // Column 7 of 青岛啤酒 shows its stored 400000 on the same scale as the panel's amounts.
    EXPECT_EQ(m->index(0, 7).data().toString(), QStringLiteral("40.00"));
    EXPECT_EQ(m->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red)) << "10 below its alarm of 12";
    // 可口可乐, at 48 against an alarm of 5, has no foreground colour at all rather than some colour
    // other than red.
    EXPECT_FALSE(m->index(1, 0).data(Qt::ForegroundRole).isValid());

    // Selecting a product fills the panel from that product's purchases; only the opening lines
    // are compared.
    kwtest::clickRow(view, 0);
    EXPECT_TRUE(panelText(&d).startsWith(QStringLiteral("青岛啤酒\n进货数量：24\n进货金额：96.00\n"))) << panelText(&d).toStdString();
    shoot(&d, "stock_query");

    // The alarm filter keeps only product 1, and the count label follows the filtered rows, not
    // the earlier total.
    click(&d, "alarmButton");
    EXPECT_EQ(cells(m, 1), QStringList{QStringLiteral("1")});
    EXPECT_EQ(count->text(), QStringLiteral("商品总数：1"));

    QTemporaryDir dir;
    QString suggested;
    const QString xls = dir.filePath(QStringLiteral("stock.xls"));
    // The chooser records the suggested path and returns a file in the temporary directory instead
    // of opening a dialog; it is reset at once so later exports use the real dialog again.
    setExportPathChooser([&](const QString& path) { suggested = path; return xls; });
    click(&d, "exportButton");
    setExportPathChooser(nullptr);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/全部仓库报警商品清单.xls"))) << suggested.toStdString();
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The exported .xls is HTML text encoded in GB18030, so it is decoded before searching for
    // names.
    const QString html = QStringDecoder("GB18030").decode(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("青岛啤酒")));
    EXPECT_FALSE(html.contains(QStringLiteral("可口可乐"))) << "only the alarm rows";
    EXPECT_FALSE(html.contains(QStringLiteral("商品类型"))) << "the category column stays on screen";

    // One warehouse: its rows only, valued at price × its quantity; nothing there prints nothing.
    kwtest::child<QComboBox>(&d, "warehouseBox")->setCurrentText(QStringLiteral("总仓库"));
    // 总仓库 has no kcbxx rows: the view keeps a single blank row, the count reads 0, and printing is
    // refused with a box.
    click(&d, "queryButton");
    EXPECT_EQ(m->rowCount(), 1) << "one empty row";
    EXPECT_EQ(m->index(0, 1).data().toString(), QString());
    EXPECT_EQ(count->text(), QStringLiteral("商品总数：0"));
    kwtest::ModalScript empty;
    empty.box(QMessageBox::Ok);
    click(&d, "printButton");
    ASSERT_EQ(empty.boxes().size(), 1u);
    EXPECT_EQ(empty.boxes()[0].text, QStringLiteral("数据为空打印失败！"));
}

TEST_P(InventoryGuiTest, StockQueryShowsAWindowCountsAllAndPrintsAll) {
    // 300 more products after the fixture's two, every tenth below its alarm.
    {
        // The 600 inserts run in one transaction, committed once at the end.
        Transaction tx(db());
        for (int i = 0; i < 300; ++i) {
            // Numbers are zero-padded to three digits: i = 7 gives N007.
            const QString no = QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'));
            db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 是否计算, 报警库存) VALUES (?, ?, ?, '酒水', '是', ?)"),
                      {no, no, no, i % 10 == 0 ? 100 : 0});
            db().exec(QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) "
                                     "VALUES ('酒水', ?, ?, ?, '瓶', 10000, 5, 50000)"), {no, no, no});
        }
        tx.commit();
    }
    StockQueryDialog d;
    d.show();
    auto* view = kwtest::child<QTableView>(&d, "stockView");
    auto* count = kwtest::child<QLabel>(&d, "countLabel");
    QAbstractItemModel* m = view->model();
    // The view loads only the first kWindow rows, while the label counts all 302 in the store.
    EXPECT_EQ(m->rowCount(), StockQuery::kWindow) << "the first window only";
    EXPECT_EQ(count->text(), QStringLiteral("商品总数：302")) << "counted by the store";

    // Printing takes every row, in entry order.
    GridReport r;
    // takeViewRows fetches every row, not just the loaded window; {1, 3} names the logical columns
    // exported as text.
    takeViewRows(r, *view, {1, 3});
    ASSERT_EQ(r.rows.size(), 302);
    // Rows keep entry order: product 1, product 2, then N000 onward.
    EXPECT_EQ(r.rows[1].value(1), QStringLiteral("2"));
    EXPECT_EQ(r.rows[2].value(1), QStringLiteral("N000"));
    EXPECT_EQ(r.rows.last().value(1), QStringLiteral("N299"));

    // The alarm filter over all rows, not just the window read: 青岛啤酒 and N000, N010 … N290.
    kwtest::click(&d, "alarmButton");
    EXPECT_EQ(count->text(), QStringLiteral("商品总数：31"));
    // Row 0 is 青岛啤酒 and row 1 the first generated alarm product, still painted red after
    // filtering.
    EXPECT_EQ(m->index(1, 1).data().toString(), QStringLiteral("N000"));
    EXPECT_EQ(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The panel still resolves the selected row to its product once the filter is on.
    kwtest::clickRow(view, 0);
    EXPECT_TRUE(panelText(&d).startsWith(QStringLiteral("青岛啤酒\n进货数量：24\n"))) << panelText(&d).toStdString();
}

} // namespace

// Instantiates this fixture's TEST_P cases; without an instantiation gtest runs none of them.
KW_BOTH_ENGINES(InventoryGuiTest);
