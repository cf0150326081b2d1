// 盘点商品添加 and 库存盘点 driven offscreen: counting with its refusals and colours, saving,
// editing, applying with its question, print and export; screenshots checked for missing glyphs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "data/database.h"
#include "data/settings.h"
#include "inventory/stocktaking_dialog.h"
#include "report_engine/grid_report_gui.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"

using namespace kw;

namespace {

// Each test starts from a store whose 冷库 holds three products; P3 already has an open count there,
// and the station works in 冷库.
class StocktakingGuiTest : public kwtest::StoreTest {
protected:
    // Prices are stored raw: 25000 shows in the grid as 2.5. The pdb row for P3 is a shortage of
    // one: stock 2, counted 1, difference −1, amount −80000 (one at 80000).
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        kwInitGuiResources();
        // The session's warehouse decides which warehouse CountDialog opens on.
        session().warehouseName = QStringLiteral("冷库");
        db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('冷库')"));
        db().exec(QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) VALUES "
                                 "('酒水', 'P1', '青岛啤酒', 'QDPJ', '瓶', 25000, 10, 250000)"));
        db().exec(QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) VALUES "
                                 "('酒水', 'P1', '青岛啤酒', 'QDPJ', '瓶', 25000, 10, '冷库'), "
                                 "('酒水', 'P2', '可口可乐', 'KKKL', '听', 30000, 5, '冷库'), "
                                 "('干货', 'P3', '木耳', 'ME', '斤', 80000, 2, '冷库')"));
        // P3 was counted before: 1 of 2.
        db().exec(QStringLiteral("INSERT INTO pdb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 库存均价, 库存数量, 盘点数量, 盈亏数量, 合计金额, 盘点仓库) "
                                 "VALUES ('干货', 'P3', '木耳', 'ME', '斤', 80000, 2, 1, -1, -80000, '冷库')"));
    }
    void TearDown() override {
        // SetUp changed the session's warehouse, so it is put back before the store goes.
        session().warehouseName = QStringLiteral("总仓库");
        kwtest::StoreTest::TearDown();
    }
    void shoot(QWidget* w, const char* name) {
        w->show();
        // Events are processed so the shown widget has laid out and painted before it is grabbed
        // and checked for glyphs the font cannot draw.
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(QString::fromUtf8(name) + QStringLiteral(".png")))) << name;
        EXPECT_EQ(kwtest::missingGlyphs(w), QStringList()) << name;
    }
    static QStringList row(const QAbstractItemModel* m, int r) {
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c) out << m->index(r, c).data().toString();
        return out;
    }
    // An invalid QVariant means the row has no foreground colour set.
    static QVariant colour(const QAbstractItemModel* m, int r) { return m->index(r, 0).data(Qt::ForegroundRole); }
    // Column 1 holds the product number; −1 when no row has it.
    static int rowOf(const QAbstractItemModel* m, const QString& product) {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString() == product) return r;
        return -1;
    }
    // Runs f while the script answers its message boxes; returns their texts.
    static QStringList boxes(std::vector<QMessageBox::StandardButton> answers, const std::function<void()>& f) {
        // The scripted answers are used in order, one per box; finished() fails the test if f
        // opened fewer boxes than answers were given.
        kwtest::ModalScript s;
        for (auto a : answers) s.box(a);
        f();
        EXPECT_TRUE(s.finished());
        QStringList out;
        for (const auto& b : s.boxes()) out << b.text;
        return out;
    }
    double number(const QString& sql) { return db().scalar(sql).toDouble(); }
};

TEST_P(StocktakingGuiTest, CountSaveAndApplyWithItsQuestion) {
    using kwtest::child;
    using kwtest::click;
    using kwtest::clickRow;
    const QColor red(Qt::red), blue(Qt::blue);
    {
        CountDialog d;
        d.show();
        EXPECT_EQ(child<QComboBox>(&d, "warehouseBox")->currentText(), QStringLiteral("冷库")) << "the station's warehouse";
        auto* stockView = child<QTableView>(&d, "stockView");
        auto* countView = child<QTableView>(&d, "countView");
        const QAbstractItemModel* stock = stockView->model();
        // The counting list shows every kcbxx row of 冷库; P3 is the third.
        ASSERT_EQ(stock->rowCount(), 3);
        EXPECT_EQ(row(stock, 0), (QStringList{QStringLiteral("酒水"), QStringLiteral("P1"), QStringLiteral("青岛啤酒"), QStringLiteral("QDPJ"),
                                              QStringLiteral("瓶"), QStringLiteral("2.5"), QStringLiteral("10"), QStringLiteral("冷库")}));
        // Red here marks a product that already has an open count.
        EXPECT_EQ(colour(stock, 2).value<QColor>(), red) << "P3 has an open count";
        EXPECT_FALSE(colour(stock, 0).isValid());

        // Three refusals in order: saving with nothing added, adding with no row selected, and
        // adding P3, which is counted already.
        EXPECT_EQ(boxes({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok}, [&] {
                      click(&d, "saveButton");
                      stockView->clearSelection();
                      click(&d, "addButton");
                      clickRow(stockView, 2);
                      click(&d, "addButton");
                  }),
                  (QStringList{QStringLiteral("请添加盘点商品！"), QStringLiteral("没有商品项目！"), QStringLiteral("此商品已经盘点！")}));

        clickRow(stockView, 0);
        click(&d, "addButton");
        clickRow(stockView, 1);
        click(&d, "addButton");
        EXPECT_EQ(child<QLabel>(&d, "countLabel")->text(), QStringLiteral("盘点总数：2"));
        clickRow(stockView, 0);
        // Adding P1 a second time to the same list is refused.
        EXPECT_EQ(boxes({QMessageBox::Ok}, [&] { click(&d, "addButton"); }), QStringList{QStringLiteral("此商品项目已经添加！")});

        const QAbstractItemModel* counts = countView->model();
        // A freshly added line takes the stock as its count, so its difference is 0 and it gets no
        // colour.
        EXPECT_FALSE(colour(counts, 0).isValid()) << "counted = stock until edited";
        auto* countEdit = child<QLineEdit>(&d, "countEdit");
        clickRow(countView, 0);
        click(&d, "modifyButton");
        kwtest::retype(countEdit, QStringLiteral("8"));
        click(&d, "confirmEditButton");
        clickRow(countView, 1);
        click(&d, "modifyButton");
        kwtest::retype(countEdit, QStringLiteral("6"));
        click(&d, "confirmEditButton");
        // P1 counted 8 of 10 at 2.5: difference −2, amount −5; a shortage shows red.
        EXPECT_EQ(row(counts, 0).mid(5), (QStringList{QStringLiteral("2.5"), QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("-2"),
                                                       QStringLiteral("-5"), QStringLiteral("冷库")}));
        EXPECT_EQ(colour(counts, 0).value<QColor>(), red);
        // P2 counted 6 of 5 at 3: difference 1, amount 3; a surplus shows blue.
        EXPECT_EQ(row(counts, 1).mid(7, 3), (QStringList{QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("3")}));
        EXPECT_EQ(colour(counts, 1).value<QColor>(), blue);
        shoot(&d, "stocktaking_count");

        click(&d, "saveButton");
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // The two new counts join P3's earlier one.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM pdb")), 3);

    StocktakingDialog s;
    s.show();
    auto* view = child<QTableView>(&s, "countView");
    auto* countLabel = child<QLabel>(&s, "countLabel");
    const QAbstractItemModel* m = view->model();
    ASSERT_EQ(m->rowCount(), 3);
    // The stocktaking list shows the counts of all warehouses, so all three appear.
    EXPECT_EQ(countLabel->text(), QStringLiteral("盘点总数：3"));
    const int p1 = rowOf(m, QStringLiteral("P1")), p2 = rowOf(m, QStringLiteral("P2"));
    EXPECT_EQ(colour(m, p1).value<QColor>(), red);
    EXPECT_EQ(colour(m, p2).value<QColor>(), blue);
    shoot(&s, "stocktaking");

    view->clearSelection();
    // Deleting and applying each need a selected row; both refusals share one text.
    EXPECT_EQ(boxes({QMessageBox::Ok, QMessageBox::Ok}, [&] { click(&s, "deleteButton"); click(&s, "applyButton"); }),
              (QStringList{QStringLiteral("没有选择盘点商品！"), QStringLiteral("没有选择盘点商品！")}));

    // 修正库存 asks first; No changes nothing, Yes sets the stock to the count.
    clickRow(view, p1);
    // Answering No leaves the warehouse row at 10.
    EXPECT_EQ(boxes({QMessageBox::No}, [&] { click(&s, "applyButton"); }), QStringList{QStringLiteral("此功能将修改库存,确定执行吗？")});
    EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = 'P1'")), 10);
    EXPECT_EQ(boxes({QMessageBox::Yes}, [&] { click(&s, "applyButton"); }), QStringList{QStringLiteral("此功能将修改库存,确定执行吗？")});
    // Yes moves stock by the recorded −2: 冷库 and kcb both go to 8 and kcb's value drops by 50000
    // to 200000; the applied record leaves the list.
    EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = 'P1'")), 8);
    EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcb WHERE 商品编号 = 'P1'")), 8);
    EXPECT_EQ(number(QStringLiteral("SELECT 库存金额 FROM kcb WHERE 商品编号 = 'P1'")), 200000);
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(rowOf(m, QStringLiteral("P1")), -1);
    EXPECT_EQ(countLabel->text(), QStringLiteral("盘点总数：2"));

    // 编辑 rewrites the stored count and recolours the row.
    const int p2now = rowOf(m, QStringLiteral("P2"));
    auto* panel = child<QWidget>(&s, "editPanel");
    clickRow(view, p2now);
    click(&s, "editButton");
    ASSERT_TRUE(panel->isVisible());
    shoot(&s, "stocktaking_edit");
    kwtest::retype(child<QLineEdit>(&s, "countEdit"), QStringLiteral("4"));
    click(&s, "confirmEditButton");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(colour(m, p2now).value<QColor>(), red);
    // Counting 4 of 5 turns P2 into a shortage of 1, so its row turns red.
    EXPECT_EQ(number(QStringLiteral("SELECT 盈亏数量 FROM pdb WHERE 商品编号 = 'P2'")), -1);

    QTemporaryDir dir;
    QString suggested;
    const QString xls = dir.filePath(QStringLiteral("counts.xls"));
    // The chooser is replaced so the export writes into the temporary directory and the suggested
    // path can be checked; it is reset right after.
    setExportPathChooser([&](const QString& path) { suggested = path; return xls; });
    click(&s, "exportButton");
    setExportPathChooser(nullptr);
    // The suggested file name carries the list's current warehouse filter.
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/全部仓库商品盘点清单.xls"))) << suggested.toStdString();
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The export is HTML in GB18030; it holds the product name and the 盘点仓库 header but not the
    // 商品类型 column.
    const QString html = QStringDecoder("GB18030").decode(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("可口可乐")));
    EXPECT_TRUE(html.contains(QStringLiteral("盘点仓库")));
    EXPECT_FALSE(html.contains(QStringLiteral("商品类型"))) << "columns 1–10 only";

    // 删除 asks, then the record is gone; an empty list prints nothing.
    clickRow(view, rowOf(m, QStringLiteral("P3")));
    // Only P2's count is left after the delete.
    EXPECT_EQ(boxes({QMessageBox::Yes}, [&] { click(&s, "deleteButton"); }), QStringList{QStringLiteral("删除后无法恢复，确定删除此盘点记录吗？")});
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM pdb")), 1);
    EXPECT_EQ(countLabel->text(), QStringLiteral("盘点总数：1"));
    child<QComboBox>(&s, "warehouseBox")->setCurrentText(QStringLiteral("总仓库"));
    click(&s, "queryButton");
    // No counts belong to 总仓库, so the list is empty and printing is refused.
    EXPECT_EQ(countLabel->text(), QStringLiteral("盘点总数：0"));
    EXPECT_EQ(boxes({QMessageBox::Ok}, [&] { click(&s, "printButton"); }), QStringList{QStringLiteral("数据为空打印失败！")});
    click(&s, "exitButton");
    // Exit closes the dialog.
    EXPECT_FALSE(s.isVisible());
}

} // namespace

KW_BOTH_ENGINES(StocktakingGuiTest);
