// The four entry screens and their pickers driven offscreen: the refusals of "保存" and of
// "添加商品", a full save of each kind landing in the store with its stock move, the
// picker's one-row-per-visit rule, amounts after "删除商品", costs below one fen kept exact,
// the picker's keyboard and category use, the issue picker's refusals, the warehouse lock of
// transfers and issues, print texts; screenshots with their glyphs checked.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "ui/cell_table_model.h"
#include "data/database.h"
#include "data/settings.h"
#include "inventory/document_entry_dialog.h"
#include "inventory/document_lines_model.h"
#include "inventory/document_picker_dialog.h"
#include "report_engine/grid_report_gui.h"
#include "report_engine/print_preview_dialog.h"
#include "report_engine/report_layout.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "ui/numeric_edit.h"

using namespace kw;

namespace {

// Drives the document entry dialog and the product and issue pickers offscreen against a small
// seeded store. The store has two warehouses, one supplier, one employee and four products; three
// are stock-tracked, and kcb and kcbxx hold stock for two of them. Modal message boxes and the
// print preview are answered by kwtest::ModalScript, set up before the click that opens them.
// Saves are checked in the header tables cgjl, thd, dbb and xhb, and stock moves in kcbxx.
// session() warehouse and rights are shared state that tests change and TearDown or the test
// itself restores.
class DocumentEntryGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // When the base SetUp skipped or failed, no store is open, so the GUI setup and seeding
        // must not run.
        if (IsSkipped() || HasFatalFailure()) return;
        kwInitGuiResources();
        session().warehouseName = QStringLiteral("总仓库");
        session().operatorName = QStringLiteral("管理员");
        db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('冷库')"));
        db().exec(QStringLiteral("INSERT INTO splb (商品类别) VALUES ('酒水')"));
        db().exec(QStringLiteral("INSERT INTO ghs (供货商编号, 公司名称) VALUES ('G1', '供货商甲')"));
        db().exec(QStringLiteral("INSERT INTO ygb (员工编号, 员工姓名) VALUES ('001', '张三')"));
        // Costs are stored in units of 1/10000 yuan, so 50000 is 5 yuan. 米饭 is untracked and never
        // shows in the pickers. 可乐 is tracked but has no kcb row, so it is listed with stock 0.
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 成本单价, 是否计算) VALUES "
                                 "('1', '青岛啤酒', 'QDPJ', '酒水', '瓶', 50000, '是'), ('2', '可乐', 'KL', '酒水', '听', 25000, '是'), "
                                 "('3', '餐巾纸', 'CJZ', '消耗品', '包', 20000, '是'), ('4', '米饭', 'MF', '主食', '碗', 10000, '否')"));
        db().exec(QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) VALUES "
                                 "('酒水', '1', '青岛啤酒', 'QDPJ', '瓶', 50000, 30, 1500000), "
                                 "('消耗品', '3', '餐巾纸', 'CJZ', '包', 20000, 100, 2000000)"));
        // 餐巾纸 is in both warehouses, 100 in 总仓库 and 7 in 冷库; this is the only stock a transfer out
        // of 冷库 can pick.
        db().exec(QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) VALUES "
                                 "('酒水', '1', '青岛啤酒', 'QDPJ', '瓶', 50000, 30, '总仓库'), "
                                 "('消耗品', '3', '餐巾纸', 'CJZ', '包', 20000, 100, '总仓库'), "
                                 "('消耗品', '3', '餐巾纸', 'CJZ', '包', 20000, 7, '冷库')"));
    }
    // Tests may switch the session warehouse, so it is reset before the store closes.
    void TearDown() override {
        session().warehouseName = QStringLiteral("总仓库");
        kwtest::StoreTest::TearDown();
    }
    // The widget must be shown and events processed before grab(); the glyph check fails the test
    // if any text on screen lacks a glyph in its font.
    void shoot(QWidget* w, const QString& name) {
        w->show();
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(name + QStringLiteral(".png")))) << name.toStdString();
        EXPECT_EQ(kwtest::missingGlyphs(w), QStringList()) << name.toStdString();
    }
    // Reads one column's display text for every row, the form the picker and line models are
    // compared in.
    static QStringList cells(const QAbstractItemModel* m, int column) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
        return out;
    }
    // Builds a line for product 1 (beer), or for any other number, the napkins of product 3; price
    // is in yuan, so line("1", 5, 2) is 2 bottles at 5 yuan.
    static DocumentLine line(const char* no, double price, double qty) {
        const bool beer = std::string_view(no) == "1";
        return {beer ? QStringLiteral("酒水") : QStringLiteral("消耗品"), QString::fromUtf8(no), beer ? QStringLiteral("青岛啤酒") : QStringLiteral("餐巾纸"),
                beer ? QStringLiteral("QDPJ") : QStringLiteral("CJZ"), beer ? QStringLiteral("瓶") : QStringLiteral("包"), Money::fromDouble(price), qty};
    }
    // Reads stock per warehouse from kcbxx, not the kcb total, so transfers can be checked at
    // their destination.
    double stockIn(const char* no, const char* warehouse) {
        return db().scalar(QStringLiteral("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = ? AND 仓库名称 = ?"),
                           {QString::fromUtf8(no), QString::fromUtf8(warehouse)}).toDouble();
    }
    // Runs an action that shows exactly one message box, pressing OK; gives its text.
    static QString messageOf(const std::function<void()>& action) {
        // The script must be armed before the action, because the box opens inside the action's
        // click; finished() fails if no box appeared.
        kwtest::ModalScript s;
        s.box(QMessageBox::Ok);
        action();
        EXPECT_TRUE(s.finished());
        return s.boxes().empty() ? QString() : s.boxes()[0].text;
    }
};


// The cases fix the order of checks: supplier, then employee, then lines. Transfers and issues
// have no supplier and word the employee refusal as 请选择.
TEST_P(DocumentEntryGuiTest, SaveRefusesEachMissingPieceInOrder) {
    struct Case {
        DocKind kind;
        bool supplier, employee, lines;
        const char* message;
    };
    const Case cases[] = {
        {DocKind::Purchase, false, true, true, "供货单位不能为空！"},
        {DocKind::Purchase, true, false, true, "经手员工不能为空！"},
        {DocKind::Purchase, true, true, false, "请添加采购的商品！"},
        {DocKind::Return, false, false, false, "供货单位不能为空！"},
        {DocKind::Return, true, false, true, "经手员工不能为空！"},
        {DocKind::Return, true, true, false, "请添加退货的商品！"},
        {DocKind::Transfer, false, false, true, "请选择经手员工！"},
        {DocKind::Transfer, false, true, false, "请添加出库的商品！"},
        {DocKind::Issue, false, false, true, "请选择经手员工！"},
        {DocKind::Issue, false, true, false, "请添加出库的商品！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        DocumentEntryDialog d(c.kind);
        d.show();
        // Index 0 picks the single seeded supplier 供货商甲 or employee 张三.
        if (c.supplier) d.supplier()->setCurrentIndex(0);
        if (c.employee) d.employee()->setCurrentIndex(0);
        // The destination is set to 冷库 so a transfer fails on the piece under test, not on its
        // destination.
        if (d.toWarehouse()) d.toWarehouse()->setCurrentText(QStringLiteral("冷库"));
        // Issues take product 3, a consumable; the other kinds take product 1.
        if (c.lines) d.addLines({line(c.kind == DocKind::Issue ? "3" : "1", 5, 2)});
        EXPECT_EQ(messageOf([&] { kwtest::click(&d, "saveButton"); }).toStdString(), c.message);
        EXPECT_TRUE(d.savedNumber().isEmpty());
    }
    // No refused save may leave a header row in any of the four document tables.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM cgjl")).toInt() + db().scalar(QStringLiteral("SELECT COUNT(*) FROM thd")).toInt() +
                  db().scalar(QStringLiteral("SELECT COUNT(*) FROM dbb")).toInt() + db().scalar(QStringLiteral("SELECT COUNT(*) FROM xhb")).toInt(),
              0);

    // A transfer needs a destination other than its source before anything is picked.
    DocumentEntryDialog t(DocKind::Transfer);
    t.show();
    // Adding products on a transfer checks the destination first: an empty one, then one equal to
    // the source 总仓库.
    EXPECT_EQ(messageOf([&] { kwtest::click(&t, "addProductsButton"); }), QStringLiteral("调入仓库不能为空！"));
    t.toWarehouse()->setCurrentText(QStringLiteral("总仓库"));
    EXPECT_EQ(messageOf([&] { kwtest::click(&t, "addProductsButton"); }), QStringLiteral("调入仓库不能与调出仓库相同！"));
}

// The cases run in order on one store. The purchase of 2 beers takes 总仓库 from 30 to 32, and the
// return brings it back to 30. The transfer of 2 to 冷库 gives 冷库 its first 2 beers. Issuing 2
// napkins leaves 98 of 100.
TEST_P(DocumentEntryGuiTest, EachKindPrintsAndSavesIntoTheStore) {
    struct Case {
        DocKind kind;
        const char* product;
        const char* question;
        const char* subtitleTail;   // after the number
        const char* headerTable;
        const char* warehouse;      // where the stock moved
        double stockAfter;          // the cases run one after another on one store
    };
    // The dialog dates documents with the real date, not the fixed clock, so the expected texts
    // use QDate::currentDate as well.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const Case cases[] = {
        {DocKind::Purchase, "1", "单据保存后不可修改，确定保存采购单据吗？\r\n(注：可以在采购管理中删除错误的单据)", "   供货商：供货商甲   采购日期：",
         "cgjl", "总仓库", 32},
        {DocKind::Return, "1", "单据保存后不可修改，确定保存退货单据吗？\r\n(注：可以在退货管理中删除错误的单据)", "   供货商：供货商甲   退货日期：",
         "thd", "总仓库", 30},   // the purchase before brought it to 32
        {DocKind::Transfer, "1", "单据保存后不可修改，确定保存调拨单据吗？\r\n(注：可以在调拨管理中删除错误的单据)", "   调出仓库：总仓库   调入仓库：冷库",
         "dbb", "冷库", 2},
        {DocKind::Issue, "3", "单据保存后不可修改，确定保存出库单据吗？\r\n(注：可以在消耗出库管理中删除错误的单据)", "   出货出库：总仓库   出库日期：",
         "xhb", "总仓库", 98},
    };
    for (const Case& c : cases) {
        const DocKindInfo& k = docKind(c.kind);
        SCOPED_TRACE(k.entryTitle.toStdString());
        DocumentEntryDialog d(c.kind);
        // No document of this kind exists yet today, so the serial starts at 0001.
        const QString expectedNo = k.prefix + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
        EXPECT_EQ(d.numberBox()->text(), expectedNo);
        if (d.supplier()) d.supplier()->setCurrentIndex(0);
        d.employee()->setCurrentIndex(0);
        if (d.toWarehouse()) d.toWarehouse()->setCurrentText(QStringLiteral("冷库"));
        d.addLines({line(c.product, 5, 2)});
        // Two units at 5 yuan make a payable of 10, shown without decimals.
        EXPECT_EQ(d.payable()->text(), QStringLiteral("10"));
        EXPECT_EQ(d.lineCount()->text(), QStringLiteral("1"));
        shoot(&d, QStringLiteral("document_entry_") + k.prefix);

        // Print: the kind's title, header line and total.
        ReportJob printed;
        kwtest::ModalScript preview;
        // The preview's job is copied and the dialog rejected, so the test reads what would print
        // without printing.
        preview.on<PrintPreviewDialog>([&](PrintPreviewDialog* p) {
            printed = p->job();
            p->done(QDialog::Rejected);
        });
        kwtest::click(&d, "printButton");
        EXPECT_TRUE(preview.finished());
        EXPECT_EQ(printed.title, k.printTitle);
        // The transfer subtitle ends with the destination warehouse and has no date. The issue
        // subtitle adds the employee after the date.
        QString subtitle = k.numberColumn + QStringLiteral("：") + expectedNo + QString::fromUtf8(c.subtitleTail);
        if (c.kind != DocKind::Transfer) subtitle += day;
        if (c.kind == DocKind::Issue) subtitle += QStringLiteral("   经手员工：张三");
        EXPECT_EQ(printed.subtitle, subtitle);
        EXPECT_EQ(printed.grandTotalSpec, QStringLiteral("合计金额^0.00"));
        ASSERT_EQ(printed.rows.size(), 1);

        kwtest::ModalScript ask;
        // Answers Yes to the confirm question; the save and the dialog's acceptance depend on it.
        ask.box(QMessageBox::Yes);
        kwtest::click(&d, "saveButton");
        ASSERT_EQ(ask.boxes().size(), 1u);
        EXPECT_EQ(ask.boxes()[0].text, QString::fromUtf8(c.question));
        EXPECT_EQ(ask.boxes()[0].icon, QMessageBox::Question);
        EXPECT_EQ(d.savedNumber(), expectedNo);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        const RowSet h = db().query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QString::fromUtf8(c.headerTable), k.numberColumn), {expectedNo});
        ASSERT_EQ(h.size(), 1);
        EXPECT_EQ(h.first().text(QStringLiteral("经手员工")), QStringLiteral("张三"));
        // A document entered here has no source document, and its original number is stored as *.
        EXPECT_EQ(h.first().text(QStringLiteral("原始单号")), QStringLiteral("*"));
        EXPECT_EQ(Money::fromDb(h.first().value(k.amountColumn)), Money::fromYuan(10));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(k.lineTable, k.numberColumn), {expectedNo}).toInt(), 1);
        EXPECT_EQ(stockIn(c.product, c.warehouse), c.stockAfter);

        // The next document of the day follows it; another date starts again at 0001.
        DocumentEntryDialog next(c.kind);
        // Once this save exists, the next number of the same day ends in 0002. A change of date
        // rebuilds the number with serial 0001 for that day.
        EXPECT_EQ(next.numberBox()->text().right(4), QStringLiteral("0002"));
        next.date()->setDate(QDate(2026, 1, 5));
        EXPECT_EQ(next.numberBox()->text(), k.prefix + QStringLiteral("202601050001"));
    }
}

TEST_P(DocumentEntryGuiTest, PickerKeepsOneRowPerVisitAndTheEntryAddsEachVisit) {
    DocumentEntryDialog d(DocKind::Purchase);
    d.show();
    // look adds the listing, search and category checks on the first visit only. Each visit picks
    // the first row, beer at 5 yuan, sets the quantity and saves the picker.
    auto visit = [&](double quantity, bool look) {
        kwtest::ModalScript s;
        s.on<ProductPickerDialog>([&, quantity, look](ProductPickerDialog* p) {
            CellTableModel* m = p->productModel();
            if (look) {
                // Stock-tracked products only, with kcb's total stock (0 without a row).
                EXPECT_EQ(cells(m, 1), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
                EXPECT_EQ(cells(m, 6), (QStringList{QStringLiteral("30"), QStringLiteral("0"), QStringLiteral("100")}));
                EXPECT_FALSE(p->newProductLink()->isHidden());
                // The number, else the name, else the pinyin initials.
                p->search()->setText(QStringLiteral("kl"));
                EXPECT_EQ(cells(m, 2), QStringList{QStringLiteral("可乐")});
                p->search()->setText(QStringLiteral("啤酒"));
                EXPECT_EQ(cells(m, 2), QStringList{QStringLiteral("青岛啤酒")});
                p->search()->clear();
                // Selecting the item alone does not filter; the test emits itemClicked as a click
                // would. 全部商品 is clicked afterwards to restore the full list.
                for (QTreeWidgetItem* i : p->tree()->findItems(QStringLiteral("消耗品"), Qt::MatchRecursive)) {
                    p->tree()->setCurrentItem(i);
                    emit p->tree()->itemClicked(i, 0);
                }
                EXPECT_EQ(cells(m, 2), QStringList{QStringLiteral("餐巾纸")});
                for (QTreeWidgetItem* i : p->tree()->findItems(QStringLiteral("全部商品"), Qt::MatchRecursive)) {
                    p->tree()->setCurrentItem(i);
                    emit p->tree()->itemClicked(i, 0);
                }
            }
            // Adding a product opens the quantity panel. Clicking the same row and 添加 again only
            // selects the chosen line, so one line stays, worth 5 × quantity.
            kwtest::clickRow(p->productView(), 0);
            kwtest::click(p, "addButton");
            EXPECT_TRUE(p->panel()->isVisibleTo(p));
            kwtest::retype(p->panelQuantity(), QString::number(quantity));
            kwtest::click(p, "confirmPanelButton");
            kwtest::clickRow(p->productView(), 0);
            kwtest::click(p, "addButton");   // already chosen: selected, not added again
            EXPECT_EQ(p->chosenLines().size(), 1);
            EXPECT_EQ(p->chosenTotal(), Money::fromYuan(5).times(quantity));
            if (look) shoot(p, QStringLiteral("document_picker_CG"));
            kwtest::click(p, "saveButton");
        });
        kwtest::click(&d, "addProductsButton");
        EXPECT_TRUE(s.finished());
    };
    visit(3, true);
    visit(1, false);
    // Each visit hands over its own line, so two visits for the same beer give two lines of
    // product 1 and not one merged line.
    ASSERT_EQ(d.linesModel()->lineCount(), 2) << "a second visit adds a second line";
    EXPECT_EQ(cells(d.linesModel(), 1), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    // 5 × 3 + 5 × 1 = 20. paid follows payable while the operator has not typed over it.
    EXPECT_EQ(d.payable()->text(), QStringLiteral("20"));
    EXPECT_EQ(d.paid()->text(), QStringLiteral("20"));
    EXPECT_EQ(d.lineCount()->text(), QStringLiteral("2"));

    // The export: seven columns from the number on, the document number as its sheet.
    QTemporaryDir dir;
    QString suggested;
    const QString xls = dir.filePath(QStringLiteral("lines.xls"));
    // The chooser hook receives the suggested path and returns a temporary file. It is cleared
    // right after so later tests use the normal dialog.
    setExportPathChooser([&](const QString& path) { suggested = path; return xls; });
    kwtest::click(&d, "exportButton");
    setExportPathChooser(nullptr);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/") + d.numberBox()->text() + QStringLiteral(".xls"))) << suggested.toStdString();
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The .xls is HTML in GB18030; decoding it with another codec would garble the Chinese headers
    // the checks look for.
    const QString html = QStringDecoder("GB18030").decode(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("商品简拼")) && html.contains(QStringLiteral("采购数量")) && html.contains(QStringLiteral("青岛啤酒")));
    EXPECT_FALSE(html.contains(QStringLiteral("商品类型"))) << "the category column is not exported";

    // The operator pays something else; deleting a line makes paid follow payable again.
    kwtest::retype(d.paid(), QStringLiteral("18.5"));
    kwtest::clickRow(d.linesView(), 1);
    kwtest::click(&d, "deleteLineButton");
    EXPECT_EQ(d.payable()->text(), QStringLiteral("15"));
    EXPECT_EQ(d.paid()->text(), QStringLiteral("15"));
    EXPECT_EQ(d.lineCount()->text(), QStringLiteral("1"));

    // Editing a line rewrites its amount and both totals.
    kwtest::clickRow(d.linesView(), 0);
    kwtest::click(&d, "modifyLineButton");
    kwtest::retype(d.panelPrice(), QStringLiteral("4.5"));
    kwtest::retype(d.panelQuantity(), QStringLiteral("4"));
    kwtest::click(&d, "confirmPanelButton");
    EXPECT_EQ(cells(d.linesModel(), 7), QStringList{QStringLiteral("18")});
    EXPECT_EQ(d.payable()->text(), QStringLiteral("18"));

    // The only line is cleared, not removed: one blank row, nothing owed.
    kwtest::clickRow(d.linesView(), 0);
    kwtest::click(&d, "deleteLineButton");
    EXPECT_EQ(d.linesModel()->rowCount(), 1);
    EXPECT_EQ(d.linesModel()->lineCount(), 0);
    EXPECT_EQ(d.payable()->text(), QStringLiteral("0"));
    EXPECT_EQ(d.lineCount()->text(), QStringLiteral("0"));
    EXPECT_EQ(messageOf([&] { kwtest::click(&d, "printButton"); }), QStringLiteral("数据为空打印失败！"));
}

TEST_P(DocumentEntryGuiTest, ReturnAndTransferPickersListWhatTheyMay) {
    // Returns get no 添加新商品 link, so newProductLink() is null rather than hidden.
    ProductPickerDialog ret(DocKind::Return, QStringLiteral("总仓库"));
    EXPECT_EQ(ret.newProductLink(), nullptr) << "no 添加新商品 for returns";
    EXPECT_EQ(cells(ret.productModel(), 1), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // The number decides before the pinyin initials, in either case.
    db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 是否计算) VALUES "
                             "('QD1', '啤酒杯', 'PJB', '酒水', '个', '是')"));
    ret.search()->setText(QStringLiteral("qd"));
    EXPECT_EQ(cells(ret.productModel(), 1), QStringList{QStringLiteral("QD1")}) << "青岛啤酒's QDPJ loses to a number";
    ret.search()->setText(QStringLiteral("pj"));
    EXPECT_EQ(cells(ret.productModel(), 1), (QStringList{QStringLiteral("1"), QStringLiteral("QD1")}));

    // Transfers pick from the source warehouse's stock rows only.
    ProductPickerDialog t(DocKind::Transfer, QStringLiteral("冷库"));
    EXPECT_EQ(cells(t.productModel(), 1), QStringList{QStringLiteral("3")});
    EXPECT_EQ(cells(t.productModel(), 6), QStringList{QStringLiteral("7")});
    t.search()->setText(QStringLiteral("啤酒"));
    // A search with no hit leaves one empty row, not an empty model.
    EXPECT_EQ(cells(t.productModel(), 1), QStringList{QString()}) << "one empty row";
    t.search()->clear();
    t.show();
    kwtest::clickRow(t.productView(), 0);
    kwtest::click(&t, "addButton");
    // Adding without confirming the panel already counts one napkin at its 2-yuan cost.
    EXPECT_EQ(t.chosenTotal(), Money::fromYuan(2));
    shoot(&t, QStringLiteral("document_picker_DB"));

    // Without 系统管理 the picker refuses to open the product list.
    session().rights[QStringLiteral("系统管理")] = QStringLiteral("F");
    ProductPickerDialog p(DocKind::Purchase, QStringLiteral("总仓库"));
    EXPECT_EQ(messageOf([&] { p.addNewProduct(); }), QStringLiteral("您没有此操作权限！"));
    session().rights.remove(QStringLiteral("系统管理"));
}

TEST_P(DocumentEntryGuiTest, IssuePickerRefusals) {
    IssuePickerDialog p(QStringLiteral("总仓库"));
    p.show();
    // Only consumables in the given warehouse are listed, so beer, a 酒水, is absent even though 总仓库
    // holds it.
    EXPECT_EQ(cells(p.stockModel(), 1), QStringList{QStringLiteral("3")}) << "the warehouse's consumables only";
    EXPECT_EQ(p.currentName()->text(), QStringLiteral("餐巾纸"));
    EXPECT_EQ(p.issueQuantity()->text(), QStringLiteral("1"));

    // A search with no hit shows 无商品 and refuses to add. A quantity of 0 is refused with its own
    // message.
    p.search()->setText(QStringLiteral("没有的"));
    EXPECT_EQ(p.currentName()->text(), QStringLiteral("无商品"));
    EXPECT_EQ(messageOf([&] { kwtest::click(&p, "addStockButton"); }), QStringLiteral("没有商品项目！"));
    p.search()->clear();
    p.issueQuantity()->setText(QStringLiteral("0"));
    EXPECT_EQ(messageOf([&] { kwtest::click(&p, "addStockButton"); }), QStringLiteral("出库数量不能为零！"));
    p.issueQuantity()->setText(QStringLiteral("3"));
    // A successful add resets the quantity to 1. A second add of the same product is refused, so
    // the total stays 3 × 2 = 6.
    kwtest::click(&p, "addStockButton");
    EXPECT_EQ(p.issueQuantity()->text(), QStringLiteral("1"));
    EXPECT_EQ(messageOf([&] { kwtest::click(&p, "addStockButton"); }), QStringLiteral("此商品项目已经添加！"));
    ASSERT_EQ(p.chosenLines().size(), 1);
    EXPECT_EQ(p.chosenLines()[0].quantity, 3);
    EXPECT_EQ(p.chosenTotal(), Money::fromYuan(6));
    shoot(&p, QStringLiteral("document_picker_XH"));
}

TEST_P(DocumentEntryGuiTest, TransfersAndIssuesLockTheirWarehousesOnceLinesExist) {
    DocumentEntryDialog t(DocKind::Transfer);
    // Once a line exists, changes to the source or destination are reverted. This includes setting
    // the source to 冷库, which would also equal the destination.
    t.toWarehouse()->setCurrentText(QStringLiteral("冷库"));
    t.addLines({line("1", 5, 1)});
    t.warehouse()->setCurrentText(QStringLiteral("冷库"));
    t.toWarehouse()->setCurrentText(QStringLiteral("总仓库"));
    EXPECT_EQ(t.warehouse()->currentText(), QStringLiteral("总仓库"));
    EXPECT_EQ(t.toWarehouse()->currentText(), QStringLiteral("冷库"));

    DocumentEntryDialog i(DocKind::Issue);
    i.addLines({line("3", 2, 1)});
    i.warehouse()->setCurrentText(QStringLiteral("冷库"));
    EXPECT_EQ(i.warehouse()->currentText(), QStringLiteral("总仓库"));
    // Without lines the choice is free again.
    i.show();
    // Deleting the only line clears it and frees the warehouse choice again.
    kwtest::clickRow(i.linesView(), 0);
    kwtest::click(&i, "deleteLineButton");
    i.warehouse()->setCurrentText(QStringLiteral("冷库"));
    EXPECT_EQ(i.warehouse()->currentText(), QStringLiteral("冷库"));

    // Purchases and returns keep no lock.
    DocumentEntryDialog p(DocKind::Purchase);
    p.addLines({line("1", 5, 1)});
    p.warehouse()->setCurrentText(QStringLiteral("冷库"));
    EXPECT_EQ(p.warehouse()->currentText(), QStringLiteral("冷库"));
}

// Costs below one fen are listed, chosen, edited and handed on as stored: 2.4625 × 200 is
// 492.50, not 2.46 / 492.00; lists show small values by the "0.##" rule and the rest as stored.
TEST_P(DocumentEntryGuiTest, PickerAndEntryKeepCostsBelowOneFen) {
    // Product 5 costs 24625 raw (2.4625) and product 6 costs 897857 raw (89.7857); both show with
    // all four places. Product 7 costs 3333 raw and shows as 0.33 under the 0.## rule. Beer's
    // 50000 shows as 5.
    db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 成本单价, 是否计算) VALUES "
                             "('5', '可口可乐', 'KKKL', '酒水', '瓶', 24625, '是'), ('6', '五粮液', 'WLY', '酒水', '瓶', 897857, '是'), "
                             "('7', '牙签', 'YQ', '消耗品', '包', 3333, '是')"));
    ProductPickerDialog p(DocKind::Return, QStringLiteral("总仓库"));
    const QStringList numbers = cells(p.productModel(), 1);
    const QStringList costs = cells(p.productModel(), 5);
    struct Shown { const char* number; const char* cost; };
    for (const Shown& c : {Shown{"5", "2.4625"}, Shown{"6", "89.7857"}, Shown{"7", "0.33"}, Shown{"1", "5"}})
        EXPECT_EQ(costs.value(numbers.indexOf(QString::fromUtf8(c.number))), QString::fromUtf8(c.cost)) << c.number;

    p.show();
    kwtest::clickRow(p.productView(), int(numbers.indexOf(QStringLiteral("5"))));
    kwtest::click(&p, "addButton");
    ASSERT_TRUE(p.panel()->isVisibleTo(&p));
    // 200 units at 24625 raw make 4925000 raw, shown as 492.5 in column 7.
    kwtest::retype(p.panelQuantity(), QStringLiteral("200"));
    kwtest::click(&p, "confirmPanelButton");
    ASSERT_EQ(p.chosenLines().size(), 1);
    EXPECT_EQ(p.chosenLines()[0].unitPrice, Money::fromRaw(24625));
    EXPECT_EQ(p.chosenTotal(), Money::fromRaw(4925000));
    EXPECT_EQ(p.chosenView()->model()->index(0, 5).data().toString(), QStringLiteral("2.4625"));
    EXPECT_EQ(p.chosenView()->model()->index(0, 7).data().toString(), QStringLiteral("492.5"));
    // Opened again and confirmed with the price untouched: the price stays exact. A 0.3333
    // cost shows as 0.33 in the list, and is still 0.3333 after the panel.
    kwtest::clickRow(p.chosenView(), 0);
    kwtest::click(&p, "modifyButton");
    kwtest::click(&p, "confirmPanelButton");
    EXPECT_EQ(p.chosenLines()[0].unitPrice, Money::fromRaw(24625));
    // Adding the 0.33 product and confirming without typing keeps the raw 3333, not 3300.
    kwtest::clickRow(p.productView(), int(numbers.indexOf(QStringLiteral("7"))));
    kwtest::click(&p, "addButton");
    kwtest::click(&p, "confirmPanelButton");
    ASSERT_EQ(p.chosenLines().size(), 2);
    EXPECT_EQ(p.chosenLines()[1].unitPrice, Money::fromRaw(3333));

    // The entry screen's own panel: a new quantity keeps the exact price; a typed price counts.
    DocumentEntryDialog d(DocKind::Return);
    d.addLines(p.chosenLines());
    d.show();
    kwtest::clickRow(d.linesView(), 0);
    kwtest::click(&d, "modifyLineButton");
    // The new quantity keeps the exact price: 100 × 2.4625 = 246.25, raw 2462500. A typed 2.5
    // replaces it with raw 25000.
    kwtest::retype(d.panelQuantity(), QStringLiteral("100"));
    kwtest::click(&d, "confirmPanelButton");
    EXPECT_EQ(d.linesModel()->line(0).unitPrice, Money::fromRaw(24625));
    EXPECT_EQ(d.linesModel()->line(0).amount(), Money::fromRaw(2462500));
    kwtest::clickRow(d.linesView(), 0);
    kwtest::click(&d, "modifyLineButton");
    kwtest::retype(d.panelPrice(), QStringLiteral("2.5"));
    kwtest::click(&d, "confirmPanelButton");
    EXPECT_EQ(d.linesModel()->line(0).unitPrice, Money::fromRaw(25000));
}

// Typing a search, Enter, Enter adds the product found; a category click lists the category
// even with text in the search box, and empties the box.
TEST_P(DocumentEntryGuiTest, PickerSearchEnterEnterAddsAndACategoryClickWins) {
    ProductPickerDialog p(DocKind::Purchase, QStringLiteral("总仓库"));
    p.show();
    p.activateWindow();
    // Key presses go to the focused widget, so the picker must be the active window before
    // keyClicks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    p.search()->setFocus();
    QTest::keyClicks(p.search(), QStringLiteral("kl"));
    ASSERT_EQ(cells(p.productModel(), 2), QStringList{QStringLiteral("可乐")});
    // The first Enter moves focus from the search box to the list. The second Enter adds the
    // current row, here 可乐, and opens the panel, which hidePanel closes.
    QTest::keyClick(p.search(), Qt::Key_Return);
    EXPECT_TRUE(p.productView()->hasFocus());
    QTest::keyClick(p.productView(), Qt::Key_Return);
    ASSERT_EQ(p.chosenLines().size(), 1);
    EXPECT_EQ(p.chosenLines()[0].productName, QStringLiteral("可乐"));
    p.hidePanel();

    p.search()->setText(QStringLiteral("qdpj"));
    ASSERT_EQ(cells(p.productModel(), 2), QStringList{QStringLiteral("青岛啤酒")});
    QTreeWidgetItem* consumables = p.tree()->findItems(QStringLiteral("消耗品"), Qt::MatchRecursive).value(0);
    ASSERT_TRUE(consumables);
    // A real mouse click on the category filters to 消耗品 even though qdpj is still typed, and it
    // empties the search box.
    QTest::mouseClick(p.tree()->viewport(), Qt::LeftButton, {}, p.tree()->visualItemRect(consumables).center());
    EXPECT_EQ(cells(p.productModel(), 2), QStringList{QStringLiteral("餐巾纸")});
    EXPECT_TRUE(p.search()->text().isEmpty());
    EXPECT_EQ(p.tree()->currentItem(), consumables);
}

} // namespace

// Each TEST_P of this fixture runs once per engine, as the demo tests do.
KW_BOTH_ENGINES(DocumentEntryGuiTest);
