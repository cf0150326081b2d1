// 供货商管理 and 供货信息 driven offscreen: add, edit (the code following the name), delete with
// its question and refusals; the supply grids, the pop-up menu "供货信息" with its print and
// export entries acting on the row right-clicked; screenshots with their Chinese captions checked for missing glyphs.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "text/pinyin.h"
#include "ui/rows_model.h"
#include "ui/screen_support.h"
#include "data/clock.h"
#include "data/database.h"
#include "inventory/suppliers_dialog.h"
#include "inventory/supply_info_dialog.h"
#include "report_engine/grid_report_gui.h"
#include "report_engine/print_preview_dialog.h"
#include "report_engine/report_layout.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "ui/date_edit.h"

using namespace kw;

namespace {

class SuppliersGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        kwInitGuiResources();
        // Fixes the clock at 2026-03-05 10:00, so the date boxes open on the fixture's purchase
        // day and the default range takes in every row inserted below.
        setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
        // A single supplier S2 is stored, so the list opens with exactly that number, and S2 is
        // also the number the add step collides with.
        db().exec(QStringLiteral("INSERT INTO ghs (公司简拼, 供货商编号, 公司名称) VALUES ('DFLY', 'S2', '东方粮油')"));
        // Two purchase orders from S2 on the same day, so 大米 appears in two documents and its
        // detail grid gets two rows.
        db().exec(QStringLiteral("INSERT INTO cgjl (供货商编号, 采购单号, 供货单位, 采购日期) VALUES "
                                 "('S2', 'CG202603050001', '东方粮油', '2026-03-05'), ('S2', 'CG202603050002', '东方粮油', '2026-03-05')"));
        // Amounts are raw integers with four decimals: 大米 totals 2400000 + 3300000 = 5700000,
        // shown as 570.00, and 面粉 adds 80.00, giving the total 650.00.
        db().exec(QStringLiteral("INSERT INTO cgxx (采购单号, 商品编号, 商品名称, 商品单价, 采购数量, 合计金额, 采购日期, 供货单位) VALUES "
                                 "('CG202603050001', 'P3', '大米', 1200000, 2, 2400000, '2026-03-05', '东方粮油'), "
                                 "('CG202603050001', 'P4', '面粉', 800000, 1, 800000, '2026-03-05', '东方粮油'), "
                                 "('CG202603050002', 'P3', '大米', 1100000, 3, 3300000, '2026-03-05', '东方粮油')"));
    }
    void TearDown() override {
        // Clears the fixed clock so later tests read the real time again.
        setClock(nullptr);
        kwtest::StoreTest::TearDown();
    }
    void shoot(QWidget* w, const char* name) {
        // Showing the widget and processing events lets it lay out before the grab; both checks
        // are EXPECTs, so a failed save still reports missing glyphs.
        w->show();
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(QString::fromUtf8(name) + QStringLiteral(".png")))) << name;
        EXPECT_EQ(kwtest::missingGlyphs(w), QStringList()) << name;
    }
    // Reads the displayed text of one column in every row, a blank placeholder row included.
    static QStringList cells(const QAbstractItemModel* m, int column) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
        return out;
    }
    // A null number leaves the number box untouched, which is how the edit form is filled while
    // that box is disabled; the code box is checked before saving because it tracks the name as it
    // is typed.
    static void fillAndSave(QWidget* form, const QString& number, const QString& name) {
        if (!number.isNull()) kwtest::retype(kwtest::child<QLineEdit>(form, "numberBox"), number);
        kwtest::retype(kwtest::child<QLineEdit>(form, "nameBox"), name);
        EXPECT_EQ(kwtest::child<QLineEdit>(form, "codeBox")->text(), PinyinInitials(name)) << "公司简拼 follows the name as it is typed";
        kwtest::click(form, "saveButton");
    }
    // The suppliers listed (the blank row of an empty list not counted).
    static int listed(const QAbstractItemModel* m) {
        int n = 0;
        // Column 1 holds the supplier number, which is empty only on the placeholder row.
        for (int r = 0; r < m->rowCount(); ++r) n += !m->index(r, 1).data().toString().isEmpty();
        return n;
    }
    // Triggers the first entry whose text matches and returns; ADD_FAILURE is non-fatal, so a
    // missing entry is reported while the test goes on.
    static void triggerMenu(SupplyInfoDialog& d, const char* entry) {
        for (QAction* a : d.menu()->actions())
            if (a->text() == QString::fromUtf8(entry)) return a->trigger();
        ADD_FAILURE() << "no menu entry " << entry;
    }
};

TEST_P(SuppliersGuiTest, AddEditAndDeleteASupplier) {
    using kwtest::child;
    using kwtest::click;
    SuppliersDialog d;
    d.show();
    auto* view = child<QTableView>(&d, "supplierView");
    const QAbstractItemModel* m = view->model();
    // Column 1 is the supplier number; before any change only the fixture's S2 is listed.
    EXPECT_EQ(cells(m, 1), QStringList{QStringLiteral("S2")});

    // A refused save keeps the form open; the second try is stored and appended to the list.
    kwtest::ModalScript add;
    QString shownCode;
    // The first fill reuses S2 and is refused; the box step answers that refusal with Ok, and the
    // second step then gets the same form, still open.
    add.on([](QWidget* w) { return w->windowTitle() == QStringLiteral("供货商添加"); },
           [&](QWidget* w) { fillAndSave(w, QStringLiteral("S2"), QStringLiteral("鲜达蔬菜")); })
        .box(QMessageBox::Ok)
        .on([](QWidget* w) { return w->windowTitle() == QStringLiteral("供货商添加"); }, [&](QWidget* w) {
            // Records the code box after the refusal: it still shows the code typed on the first
            // try, so the form kept its contents.
            shownCode = child<QLineEdit>(w, "codeBox")->text();
            // The padded " S1 " is stored trimmed, which is why the list then reads S1.
            kwtest::retype(child<QLineEdit>(w, "numberBox"), QStringLiteral(" S1 "));
            click(w, "saveButton");
        });
    // The refusal box is answered over the form, which then gets the next step.
    click(&d, "addButton");
    // Every scripted step was consumed, and only one message box appeared, the refusal.
    EXPECT_TRUE(add.finished());
    ASSERT_EQ(add.boxes().size(), 1u);
    EXPECT_EQ(add.boxes()[0].text, QStringLiteral("此供货商编号已经存在！"));
    EXPECT_EQ(shownCode, QStringLiteral("XDSC"));
    EXPECT_EQ(cells(m, 1), (QStringList{QStringLiteral("S2"), QStringLiteral("S1")}));
    // Column 0 is the company code derived from 鲜达蔬菜.
    EXPECT_EQ(m->index(1, 0).data().toString(), QStringLiteral("XDSC"));

    // Editing: the number is fixed; a new name brings a new code into the list and the store.
    kwtest::clickRow(view, 1);
    kwtest::ModalScript edit;
    bool numberEnabled = true;
    edit.on([](QWidget* w) { return w->windowTitle() == QStringLiteral("供货商修改"); }, [&](QWidget* w) {
        numberEnabled = child<QLineEdit>(w, "numberBox")->isEnabled();
        // A null number keeps the disabled number box as it is, and only the name is retyped.
        fillAndSave(w, QString(), QStringLiteral("海鲜批发"));
    });
    click(&d, "editButton");
    EXPECT_TRUE(edit.finished());
    EXPECT_FALSE(numberEnabled);
    EXPECT_EQ((QStringList{m->index(1, 0).data().toString(), m->index(1, 1).data().toString(), m->index(1, 2).data().toString()}),
              (QStringList{QStringLiteral("HXPF"), QStringLiteral("S1"), QStringLiteral("海鲜批发")}));
    // The new code reaches the store as well as the grid.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 公司简拼 FROM ghs WHERE 供货商编号 = 'S1'")).toString(), QStringLiteral("HXPF"));

    // Search by code; then the form's look.
    auto* search = child<QLineEdit>(&d, "searchBox");
    // Lower-case "hxp" finds HXPF, so the search by code ignores case; Return starts the search.
    kwtest::retype(search, QStringLiteral("hxp"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(cells(m, 1), QStringList{QStringLiteral("S1")});
    shoot(&d, "suppliers");
    {
        rec::Supplier s = {QStringLiteral("HXPF"), QStringLiteral("S1"), QStringLiteral("海鲜批发")};
        SupplierFormDialog form(&s);
        shoot(&form, "supplier_form");
    }

    // Delete asks first; No keeps it, Yes removes it; then nothing is left to edit or delete.
    kwtest::clickRow(view, 0);
    kwtest::ModalScript del;
    // The four answers are used in order: No to the first confirmation, Yes to the second, then Ok
    // to each of the two notices.
    del.box(QMessageBox::No).box(QMessageBox::Yes).box(QMessageBox::Ok).box(QMessageBox::Ok);
    click(&d, "deleteButton");
    // No left S1 in the grid.
    EXPECT_EQ(listed(m), 1);
    click(&d, "deleteButton");
    // After Yes the grid holds only the blank row, so nothing is counted.
    EXPECT_EQ(listed(m), 0);
    // Edit and delete on the empty list each raise one notice, boxes 2 and 3.
    click(&d, "editButton");
    click(&d, "deleteButton");
    ASSERT_EQ(del.boxes().size(), 4u);
    EXPECT_EQ(del.boxes()[0].text, QStringLiteral("删除后无法恢复，确定删除此供货商吗？"));
    EXPECT_EQ(del.boxes()[2].text, QStringLiteral("无供货商！"));
    EXPECT_EQ(del.boxes()[3].text, QStringLiteral("请选择要删除的供货商！"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ghs WHERE 供货商编号 = 'S1'")).toInt(), 0);
    // S2 was only hidden by the search filter; it is still stored.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ghs")).toInt(), 1);
}

TEST_P(SuppliersGuiTest, SupplyInformationGridsAndItsMenu) {
    SupplyInfoDialog d;
    // The from date defaults to the fixed clock's day.
    EXPECT_EQ(d.fromBox()->date(), QDate(2026, 3, 5));
    EXPECT_TRUE(qobject_cast<ui::DateEdit*>(d.fromBox()) && qobject_cast<ui::DateEdit*>(d.toBox())) << "the picker made for typing";
    // The supplier box lists an all-suppliers entry first, then company names.
    EXPECT_EQ(cells(d.supplierBox()->model(), 0), (QStringList{QStringLiteral("全部供货商"), QStringLiteral("东方粮油")}));
    EXPECT_EQ(cells(d.summaryModel(), 1), (QStringList{QStringLiteral("大米"), QStringLiteral("面粉")}));
    // Column 3 is the amount per product: 大米 240.00 + 330.00 = 570.00.
    EXPECT_EQ(cells(d.summaryModel(), 3), (QStringList{QStringLiteral("570.00"), QStringLiteral("80.00")}));
    EXPECT_EQ(d.totalLabel()->text(), QStringLiteral("650.00"));
    // The detail grid shows the first summary product, 大米, one row per document with its unit
    // price.
    EXPECT_EQ(cells(d.detailModel(), 4), (QStringList{QStringLiteral("120.00"), QStringLiteral("110.00")}));
    // Picking the company name in the box puts its number, S2, into the filter after query().
    d.supplierBox()->setCurrentIndex(1);
    d.query();
    EXPECT_EQ(d.filter().supplierNo, QStringLiteral("S2"));
    // The total is unchanged because every fixture line belongs to S2.
    EXPECT_EQ(d.totalLabel()->text(), QStringLiteral("650.00"));
    shoot(&d, "supply_info");

    QStringList entries;
    // Separators are recorded as "-", so the expected list pins where the separator sits.
    for (QAction* a : d.menu()->actions()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(d.menu()->title(), QStringLiteral("供货信息"));
    EXPECT_EQ(entries, (QStringList{"打印汇总", "打印详细", "-", "导出汇总", "导出详细"}));

    // Printing: the tab's caption as the title, the filter line, the amount total.
    kwtest::ModalScript print;
    ReportJob summaryJob, detailJob;
    // Each step captures the preview's job and then rejects it through a zero-delay timer, so the
    // dialog's own event loop has started before it is closed.
    print.on<PrintPreviewDialog>([&](PrintPreviewDialog* p) { summaryJob = p->job(); QTimer::singleShot(0, p, &QDialog::reject); })
        .on<PrintPreviewDialog>([&](PrintPreviewDialog* p) { detailJob = p->job(); QTimer::singleShot(0, p, &QDialog::reject); });
    triggerMenu(d, "打印汇总");
    triggerMenu(d, "打印详细");
    EXPECT_TRUE(print.finished());
    EXPECT_EQ(summaryJob.title, QStringLiteral("采购汇总"));
    // The subtitle carries the date range and the chosen supplier's name, from the filter set
    // above.
    EXPECT_EQ(summaryJob.subtitle, QStringLiteral("日期：从 2026-03-05 至 2026-03-05    供货商：东方粮油"));
    EXPECT_EQ(summaryJob.grandTotalSpec, QStringLiteral("合计金额^0.00"));
    EXPECT_EQ(summaryJob.rows.size(), 2);
    EXPECT_EQ(detailJob.title, QStringLiteral("采购商品详细"));
    // The detail subtitle names the product of the current summary row, 大米.
    EXPECT_EQ(detailJob.subtitle, QStringLiteral("日期：从 2026-03-05 至 2026-03-05    商品名称：大米"));
    EXPECT_EQ(detailJob.rows.size(), 2);

    // Exports: the caption is the sheet and file name.
    QTemporaryDir dir;
    QStringList suggested;
    int n = 0;
    // The chooser records the suggested path and returns a numbered file in the temporary dir:
    // 0.xls for the summary export and 1.xls for the detail export.
    setExportPathChooser([&](const QString& path) { suggested << path; return dir.filePath(QStringLiteral("%1.xls").arg(n++)); });
    triggerMenu(d, "导出汇总");
    triggerMenu(d, "导出详细");
    // Resets the chooser so later exports are not redirected into this directory.
    setExportPathChooser(nullptr);
    ASSERT_EQ(suggested.size(), 2);
    EXPECT_TRUE(suggested[0].endsWith(QStringLiteral("/采购汇总.xls"))) << suggested[0].toStdString();
    EXPECT_TRUE(suggested[1].endsWith(QStringLiteral("/采购商品详细.xls"))) << suggested[1].toStdString();
    QFile f(dir.filePath(QStringLiteral("1.xls")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The detail export is read back as GB18030 text.
    const QString html = QStringDecoder("GB18030").decode(f.readAll());
    // The second 大米 order is in the detail export, but 面粉 from the same day is not.
    EXPECT_TRUE(html.contains(QStringLiteral("CG202603050002")));
    EXPECT_FALSE(html.contains(QStringLiteral("面粉"))) << "the detail of the selected product only";

    // The returns tab: its wording, nothing found, printing refused.
    d.tabs()->setCurrentIndex(1);
    EXPECT_EQ(d.summaryModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("退货数量"));
    EXPECT_EQ(d.detailModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("退货单号"));
    EXPECT_EQ(d.totalLabel()->text(), QStringLiteral("0.00"));
    kwtest::ModalScript empty;
    // Both print entries on the empty grids must raise one box each, and each is answered Ok.
    empty.box(QMessageBox::Ok).box(QMessageBox::Ok);
    triggerMenu(d, "打印汇总");
    triggerMenu(d, "打印详细");
    ASSERT_EQ(empty.boxes().size(), 2u);
    EXPECT_EQ(empty.boxes()[0].text, QStringLiteral("数据为空打印失败！"));
    EXPECT_EQ(empty.boxes()[1].text, QStringLiteral("数据为空打印失败！"));
    shoot(&d, "supply_info_returns");
}

// A right click acts on the summary row under the pointer: the detail follows it before the
// menu prints or exports, also when another row was left-clicked before.
TEST_P(SuppliersGuiTest, RightClickOnASummaryRowShowsItsDetailForTheMenu) {
    SupplyInfoDialog d;
    d.show();
    // Waiting until the window is exposed gives visualRect real geometry, so the clicks land on
    // rows.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTableView* v = d.summaryView();
    ASSERT_EQ(cells(d.summaryModel(), 1), (QStringList{QStringLiteral("大米"), QStringLiteral("面粉")}));
    // Column 1's cell centre is used as the point inside a summary row.
    const auto rowCentre = [&](int row) { return v->visualRect(d.summaryModel()->index(row, 1)).center(); };
    const auto rightClick = [&](int row) {
        const QPoint at = rowCentre(row);
        QTest::mousePress(v->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(v->viewport(), Qt::RightButton, {}, at);
        // QTest's mouse press and release produce no context-menu event, so one is sent by hand at
        // the same point.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
        QApplication::sendEvent(v->viewport(), &menu);
        // The menu is hidden again so each step starts with it closed.
        d.menu()->hide();
    };
    struct Step { int leftClicked, rightClicked; const char* product; };
    // Covers a right click below, above and on the left-clicked row.
    for (const Step& s : {Step{0, 1, "面粉"}, Step{1, 0, "大米"}, Step{1, 1, "面粉"}}) {
        SCOPED_TRACE(s.product);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rowCentre(s.leftClicked));
        rightClick(s.rightClicked);
        // The right-clicked row becomes the selected row, whichever row was left-clicked.
        EXPECT_EQ(selectedRow(v), s.rightClicked);
        // Column 3 of the detail grid holds the product name, so its first row shows which product
        // the detail followed.
        EXPECT_EQ(cells(d.detailModel(), 3).value(0), QString::fromUtf8(s.product));

        kwtest::ModalScript print;
        ReportJob job;
        print.on<PrintPreviewDialog>([&](PrintPreviewDialog* p) { job = p->job(); QTimer::singleShot(0, p, &QDialog::reject); });
        triggerMenu(d, "打印详细");
        EXPECT_TRUE(print.finished());
        // The printed detail names the right-clicked product.
        EXPECT_TRUE(job.subtitle.endsWith(QStringLiteral("商品名称：") + QString::fromUtf8(s.product))) << job.subtitle.toStdString();
    }
}

} // namespace

// Each test of this fixture runs on both engines.
KW_BOTH_ENGINES(SuppliersGuiTest);
