// The four document managers driven offscreen over documents saved today: the lists and their
// totals, the advanced query (no match keeps the grids; a supplier with a quote), the delete
// refusals and a delete that takes the stock back, print and export through the report
// engine; a screenshot of each manager and of the advanced query.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "inventory/document_manager_dialog.h"
#include "inventory/document_query_dialog.h"
#include "report_engine/grid_report_gui.h"
#include "report_engine/print_preview_dialog.h"
#include "report_engine/report_layout.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "ui/date_edit.h"

using namespace kw;

namespace {

// Wraps UTF-8 literals so every Chinese table name, caption and message in the tests goes through
// one conversion.
QString u(const char* s) { return QString::fromUtf8(s); }
// A fixed day: the clock is pinned to it and every document is saved with it, so the managers'
// date range and the saved documents agree.
const QDate kToday(2026, 12, 14);

// Shows the widget and lets pending events run so layout and painting finish before the grab, then
// requires that no text on it lacks a glyph in the chosen font.
void shoot(QWidget& w, const QString& name) {
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(kwtest::screenshotPath(name)));
    EXPECT_EQ(kwtest::missingGlyphs(&w), QStringList()) << name.toStdString();
}

// Runs `print`; gives the job of the preview it opened (an empty title when none opened).
template <class F> ReportJob previewJob(F&& print) {
    // Stays default-constructed, with an empty title, if no preview opens.
    ReportJob job;
    kwtest::ModalScript preview;
    preview.on<PrintPreviewDialog>([&](PrintPreviewDialog* p) {
        job = p->job();
        // The Exit click is queued with a zero timer so it runs inside the preview's own event
        // loop, after the job has been copied, and closes it.
        QTimer::singleShot(0, p->findChild<QToolButton*>(u("Exit")), &QToolButton::click);
    });
    print();
    EXPECT_TRUE(preview.finished());
    return job;
}

// Runs `act` answering each message box with the given buttons; gives their texts.
template <class F> QStringList boxes(std::initializer_list<QMessageBox::StandardButton> presses, F&& act) {
    // One scripted answer is queued per press, in order; finished() then checks that each queued
    // answer was used.
    kwtest::ModalScript script;
    for (auto press : presses) script.box(press);
    act();
    EXPECT_TRUE(script.finished());
    QStringList out;
    // Every message box must carry the same title; only the texts are returned for the caller to
    // compare.
    for (const auto& b : script.boxes()) {
        out << b.text;
        EXPECT_EQ(b.title, u("提示信息"));
    }
    return out;
}

class DocumentManagerGui : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // If the base fixture skipped or failed fatally there is no usable store, so seeding it
        // would only add failures.
        if (IsSkipped() || HasFatalFailure()) return;
        kwInitGuiResources();
        // A CJK font is set so the screenshots and the missing-glyph check see real characters.
        QApplication::setFont(QFont(u("Noto Sans CJK SC"), 10));
        setClock([] { return QDateTime(kToday, QTime(10, 0)); });
        db().exec(u("INSERT INTO cklb (仓库名称) VALUES ('冷库')"));
        // The doubled quote is SQL escaping: the stored name is O'Brien食品, used later to test a
        // name holding a quote.
        db().exec(u("INSERT INTO ghs (供货商编号, 公司名称) VALUES ('G1', '供货商甲'), ('G2', 'O''Brien食品')"));
        db().exec(u("INSERT INTO ygb (员工编号, 员工姓名) VALUES ('001', '张三'), ('002', '李四')"));
        db().exec(u("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 是否计算) VALUES "
                    "('1', '青岛啤酒', 'QDPJ', '酒水', '瓶', '是'), ('2', '餐巾纸', 'CJZ', '消耗品', '包', '是')"));
        // Five documents are saved: two purchases (the second by G2 and 李四), one return, one
        // transfer and one issue; the numbers of three are kept for later checks.
        first = save(DocKind::Purchase, {line("1", 5, 10), line("2", 2.5, 4)});
        quoted = save(DocKind::Purchase, {line("1", 7, 3)}, u("G2"), u("O'Brien食品"), u("李四"));
        save(DocKind::Return, {line("1", 5, 1)});
        save(DocKind::Transfer, {line("1", 5, 2)});
        issue = save(DocKind::Issue, {line("2", 2.5, 1)});
    }
    void TearDown() override {
        // The clock hook is cleared so later tests do not inherit the pinned date.
        setClock(nullptr);
        kwtest::StoreTest::TearDown();
    }
    static DocumentLine line(const char* no, double price, double qty) {
        // The string_view comparison compares contents, not pointers, so any "1" selects the beer
        // and anything else the napkins.
        const bool beer = no == std::string_view("1");
        return {beer ? u("酒水") : u("消耗品"), u(no), beer ? u("青岛啤酒") : u("餐巾纸"), beer ? u("QDPJ") : u("CJZ"),
                beer ? u("瓶") : u("包"), Money::fromDouble(price), qty};
    }
    QString save(DocKind kind, const QList<DocumentLine>& lines, const QString& supplierNo = u("G1"),
                 const QString& supplier = u("供货商甲"), const QString& employee = u("张三")) {
        // Every header shares the same date, actual amount of 50, warehouses, employee number and
        // user; only the supplier and employee name vary.
        const DocumentHeader h{supplierNo, supplier, {}, kToday, Money::fromYuan(50), u("冷库"), u("总仓库"), u("001"), employee,
                               u("admin"), {}};
        Result<QString> r = Documents(db(), kind).save(h, lines);
        EXPECT_FALSE(r.refused()) << r.message().toStdString();
        // A refused save records a failure and yields an empty number, so later lookups simply
        // find nothing.
        return r.refused() ? QString() : *r;
    }
    double stock(const char* product) {
        return db().scalar(u("SELECT 库存数量 FROM kcb WHERE 商品编号 = ?"), {u(product)}).toDouble();
    }
    // Reads the displayed text of column c in every row, top to bottom.
    static QStringList column(QTableView* v, int c) {
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r) out << v->model()->index(r, c).data().toString();
        return out;
    }
    QString first, quoted, issue;
};
KW_BOTH_ENGINES(DocumentManagerGui);

TEST_P(DocumentManagerGui, EachManagerListsItsDocumentsLinesAndDetails) {
    struct Case {
        DocKind kind;
        const char* title;
        int documents;
        const char* documentFigures;
        const char* lineFigures;      // of the first document
        const char* detailFigures;
    };
    // Worked totals: the first purchase is 5×10 + 2.5×4 = 60 over quantity 14, the second 7×3 =
    // 21, so purchases total 81 and actual 50 + 50 = 100; details cover 3 lines, quantity 17.
    const Case cases[] = {
        {DocKind::Purchase, "商品采购管理", 2, "单据合计：2 金额：81 实际：100", "项目个数：2 合计数量：14 合计金额：60",
         "项目个数：3 合计数量：17 合计金额：81"},
        {DocKind::Return, "商品退货管理", 1, "单据合计：1 金额：5 实际：50", "项目个数：1 合计数量：1 合计金额：5",
         "项目个数：1 合计数量：1 合计金额：5"},
        {DocKind::Transfer, "调拨管理", 1, "单据合计：1 金额：10", "项目个数：1 合计数量：2 合计金额：10",
         "项目个数：1 合计数量：2 合计金额：10"},
        {DocKind::Issue, "消耗出库管理", 1, "单据合计：1 金额：2.5", "项目个数：1 合计数量：1 合计金额：2.5",
         "项目个数：1 合计数量：1 合计金额：2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DocumentManagerDialog d(c.kind);
        EXPECT_EQ(d.windowTitle(), u(c.title));
        EXPECT_TRUE(qobject_cast<ui::DateEdit*>(d.fromBox()) && qobject_cast<ui::DateEdit*>(d.toBox()));
        EXPECT_EQ(d.documentView()->model()->rowCount(), c.documents);
        EXPECT_EQ(d.documentFigures(), u(c.documentFigures));
        EXPECT_EQ(d.lineFigures(), u(c.lineFigures));
        // Only the first purchase has two lines; every other kind's first document has one.
        EXPECT_EQ(d.lineView()->model()->rowCount(), c.kind == DocKind::Purchase ? 2 : 1);
        // 单据信息 hides the category only; the pinyin initials are shown and have room.
        QStringList hidden;
        for (int col = 0; col < d.lineView()->model()->columnCount(); ++col)
            if (d.lineView()->isColumnHidden(col)) hidden << d.lineView()->model()->headerData(col, Qt::Horizontal).toString();
        // Exactly one column may be hidden, and the message lists them if more are.
        EXPECT_EQ(hidden.size(), 1) << hidden.join(u(", ")).toStdString();
        EXPECT_EQ(d.lineView()->model()->headerData(3, Qt::Horizontal).toString(), u("商品简拼"));
        EXPECT_FALSE(d.lineView()->isColumnHidden(3));
        EXPECT_GT(d.lineView()->columnWidth(3), 40);
        shoot(d, u("document_manager_%1.png").arg(docKind(c.kind).prefix));

        // Switching to details hides the document grid and shows every line of the kind in range.
        d.setDetailsView(true);
        EXPECT_EQ(d.detailFigures(), u(c.detailFigures));
        EXPECT_TRUE(d.detailView()->isVisible());
        EXPECT_FALSE(d.documentView()->isVisible());
        if (c.kind == DocKind::Purchase) shoot(d, u("document_manager_CG_details.png"));
    }
}

TEST_P(DocumentManagerGui, AdvancedQueryNarrowsOrSaysNothingMatches) {
    DocumentManagerDialog d(DocKind::Purchase);
    const QString before = d.documentFigures();
    DocumentQueryDialog q(&d);
    ASSERT_TRUE(q.supplierBox());
    EXPECT_EQ(q.supplierBox()->itemText(0), u("全部供货商"));
    EXPECT_EQ(q.warehouseBox()->currentText(), u("全部仓库"));
    EXPECT_EQ(q.operatorBox()->currentText(), u("全部员工"));
    shoot(q, u("document_query_CG.png"));

    // No match: the message, the dialog stays, the grids keep their rows, the count reads 0.
    q.employeeBox()->setEditText(u("李四"));
    q.warehouseBox()->setCurrentText(u("总仓库"));
    EXPECT_EQ(boxes({QMessageBox::Ok}, [&] { q.query(); }), QStringList{u("没有符合条件的单据！")});
    EXPECT_NE(q.result(), QDialog::Accepted);
    EXPECT_EQ(d.documentView()->model()->rowCount(), 2);
    // Only the count drops to 0; the amount and actual parts of the figures keep their earlier
    // values.
    EXPECT_EQ(d.documentFigures(), QString(before).replace(u("单据合计：2"), u("单据合计：0")));

    // A supplier whose name holds a quote.
    q.warehouseBox()->setCurrentText(u("全部仓库"));
    q.supplierBox()->setEditText(u("O'Brien食品"));
    q.query();
    EXPECT_EQ(q.result(), QDialog::Accepted);
    EXPECT_EQ(column(d.documentView(), 1), QStringList{quoted});
    // Only the quoted purchase remains: amount 7×3 = 21, actual 50 from its header.
    EXPECT_EQ(d.documentFigures(), u("单据合计：1 金额：21 实际：50"));
    EXPECT_EQ(d.lineFigures(), u("项目个数：1 合计数量：3 合计金额：21"));
    d.setDetailsView(true);   // a change of view queries the manager's own range again
    // Both purchases again: 3 lines, quantity 14 + 3 = 17, amount 60 + 21 = 81.
    EXPECT_EQ(d.detailFigures(), u("项目个数：3 合计数量：17 合计金额：81"));

    // Each kind's own filters.
    DocumentManagerDialog transfers(DocKind::Transfer);
    DocumentQueryDialog tq(&transfers);
    // A transfer has no supplier, so its query dialog offers no supplier box but a target
    // warehouse one.
    EXPECT_FALSE(tq.supplierBox());
    ASSERT_TRUE(tq.toWarehouseBox());
    tq.toWarehouseBox()->setCurrentText(u("总仓库"));
    shoot(tq, u("document_query_DB.png"));
    tq.query();
    EXPECT_EQ(tq.result(), QDialog::Accepted);
    DocumentManagerDialog issues(DocKind::Issue);
    DocumentQueryDialog iq(&issues);
    ASSERT_TRUE(iq.numberBox());
    EXPECT_EQ(iq.numberBox()->text(), u("全部单据"));
    // Appending a digit gives a number no saved issue has.
    iq.numberBox()->setText(issue + u("9"));
    EXPECT_EQ(boxes({QMessageBox::Ok}, [&] { iq.query(); }), QStringList{u("没有符合条件的单据！")});
    iq.numberBox()->setText(issue);
    iq.query();
    EXPECT_EQ(iq.result(), QDialog::Accepted);
    shoot(iq, u("document_query_XH.png"));
}

TEST_P(DocumentManagerGui, DeleteRefusesThenTakesTheStockBack) {
    DocumentManagerDialog d(DocKind::Purchase);
    d.show();
    d.setDetailsView(true);
    // In the details view a single line cannot be deleted; the refusal asks for a whole document.
    EXPECT_EQ(boxes({QMessageBox::Ok}, [&] { kwtest::click(&d, "deleteButton"); }), QStringList{u("必须整单删除，请选择采购单据！")});
    d.setDetailsView(false);
    d.fromBox()->setDate(kToday.addDays(1));
    d.toBox()->setDate(kToday.addDays(1));
    kwtest::click(&d, "queryButton");
    // A range of tomorrow holds no documents, so every figure reads 0.
    EXPECT_EQ(d.documentFigures(), u("单据合计：0 金额：0 实际：0"));
    EXPECT_EQ(boxes({QMessageBox::Ok}, [&] { kwtest::click(&d, "deleteButton"); }), QStringList{u("请选择要删除的采购单据！")});
    // Printing an empty list is refused with a message rather than an empty preview.
    EXPECT_EQ(boxes({QMessageBox::Ok}, [&] { kwtest::click(&d, "printButton"); }), QStringList{u("数据为空打印失败！")});

    d.fromBox()->setDate(kToday);
    d.toBox()->setDate(kToday);
    kwtest::click(&d, "queryButton");
    const double beer = stock("1");
    // Row 1 is the second purchase, as its figures of 3 and 21 confirm.
    kwtest::clickRow(d.documentView(), 1);
    EXPECT_EQ(d.lineFigures(), u("项目个数：1 合计数量：3 合计金额：21"));
    // "No" keeps the document.
    const QString question = u("删除后无法恢复，确定删除此采购单据吗？\r\n(注：删除此采购单据将调整库存)");
    EXPECT_EQ(boxes({QMessageBox::No}, [&] { kwtest::click(&d, "deleteButton"); }), QStringList{question});
    EXPECT_EQ(d.documentView()->model()->rowCount(), 2);
    EXPECT_EQ(boxes({QMessageBox::Yes}, [&] { kwtest::click(&d, "deleteButton"); }), QStringList{question});
    EXPECT_EQ(column(d.documentView(), 1), QStringList{first});
    EXPECT_EQ(d.documentFigures(), u("单据合计：1 金额：60 实际：50"));
    // Deleting the purchase removes its 3 bottles from stock, and its rows in cgxx are gone.
    EXPECT_DOUBLE_EQ(stock("1"), beer - 3);
    EXPECT_EQ(db().scalar(u("SELECT COUNT(*) FROM cgxx WHERE 采购单号 = ?"), {quoted}).toInt(), 0);

    // An issue given back: the consumable returns to the product's stock.
    DocumentManagerDialog issues(DocKind::Issue);
    issues.show();
    const double napkins = stock("2");
    // No row is clicked: the test expects the only issue to be the one deleted.
    EXPECT_EQ(boxes({QMessageBox::Yes}, [&] { kwtest::click(&issues, "deleteButton"); }),
              QStringList{u("删除后无法恢复，确定删除此出库单据吗？\r\n(注：删除此出库单据将调整库存)")});
    // The issued quantity of 1 returns to the napkins' stock.
    EXPECT_DOUBLE_EQ(stock("2"), napkins + 1);
    EXPECT_EQ(issues.documentView()->model()->rowCount(), 0);
    EXPECT_EQ(issues.lineFigures(), u("项目个数：0 合计数量：0 合计金额：0"));
}

TEST_P(DocumentManagerGui, PrintsAndExportsThroughTheReportEngine) {
    DocumentManagerDialog d(DocKind::Purchase);
    d.show();
    // The print button on the list view opens a preview of all purchases in range.
    ReportJob job = previewJob([&] { kwtest::click(&d, "printButton"); });
    EXPECT_EQ(job.title, u("采购单据"));
    EXPECT_EQ(job.grandTotalSpec, u("应付金额^0.00|实付金额^0.00"));
    ASSERT_EQ(job.rows.size(), 2);
    EXPECT_EQ(job.columns.size(), 10);   // the supplier number stays on screen only
    EXPECT_TRUE(job.rows[0].contains(first));

    job = previewJob([&] { kwtest::clickRow(d.documentView(), 0, true); });   // a double click prints the document
    EXPECT_EQ(job.title, u("单据信息"));
    EXPECT_EQ(job.subtitle, u("采购单号：%1   供货商：供货商甲   采购日期：2026-12-14").arg(first));
    EXPECT_EQ(job.grandTotalSpec, u("合计金额^0.00"));
    // The two rows are the first purchase's two lines.
    EXPECT_EQ(job.rows.size(), 2);

    QTemporaryDir dir;
    // The chooser hook returns a fixed path so no file dialog opens; it is cleared right after the
    // export so later exports are unaffected.
    auto exported = [&](const char* name) -> QString {
        const QString file = dir.filePath(u(name));
        setExportPathChooser([&](const QString&) { return file; });
        kwtest::click(&d, "exportButton");
        setExportPathChooser(nullptr);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        // The exported sheet is decoded as GB18030 before its Chinese cells are searched.
        return QStringDecoder("GB18030").decode(f.readAll());
    };
    QString sheet = exported("documents.xls");
    EXPECT_TRUE(sheet.contains(u("<x:Name>采购单据</x:Name>")));
    EXPECT_TRUE(sheet.contains(u(">%1</td>").arg(quoted)));
    EXPECT_TRUE(sheet.contains(u(">采购备注</td>")));
    // The supplier number column is left out of the exported sheet, as it is of the printout.
    EXPECT_FALSE(sheet.contains(u(">供货商编号</td>")));

    d.setDetailsView(true);
    sheet = exported("details.xls");
    EXPECT_TRUE(sheet.contains(u("<x:Name>采购详细</x:Name>")));
    EXPECT_TRUE(sheet.contains(u(">餐巾纸</td>")));
    // The details sheet has no document number column.
    EXPECT_FALSE(sheet.contains(u(">采购单号</td>")));
    job = previewJob([&] { kwtest::click(&d, "printButton"); });
    EXPECT_EQ(job.title, u("采购明细"));
    EXPECT_EQ(job.grandTotalSpec, u("合计金额^0.00"));
    // All three purchase lines from both documents are printed.
    EXPECT_EQ(job.rows.size(), 3);
}

} // namespace
