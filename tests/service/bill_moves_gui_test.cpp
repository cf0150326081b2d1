// The bill-move screens driven offscreen: merging by the arrow buttons, splitting by double
// click, changing tables and moving a dish, with their questions answered; screenshots of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "data/database.h"
#include "data/settings.h"
#include "service/bill_moves.h"
#include "service/bill_moves_dialog.h"
#include "service/returns.h"
#include "support/gui_support.h"
#include "support/lease_support.h"
#include "support/store_fixture.h"

using namespace kw;

namespace {
// Reads a literal as UTF-8, so the Chinese SQL, button captions and object names in this file
// compare equal to the texts the dialogs hold.
QString u(const char* s) { return QString::fromUtf8(s); }

// Searches every descendant push button for an exact caption match and returns the first one
// found. When none matches, it records a non-fatal failure and returns null.
QPushButton* button(QWidget* w, const char* text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == u(text)) return b;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

// Shows the widget and processes pending events first, so that layout and painting are finished
// before the grab. It then saves the screenshot and fails if any glyph is missing, listing the
// missing ones in the failure message.
void shoot(QWidget& w, const char* name) {
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(kwtest::screenshotPath(u(name))));
    EXPECT_TRUE(kwtest::missingGlyphs(&w).isEmpty()) << kwtest::missingGlyphs(&w).join(u(", ")).toStdString();
}
} // namespace

// The four steps of the test run in order against this one seeded store: each step expects the
// tables and lines that the step before it left behind.
class BillMovesGui : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // Stops here if the base fixture skipped the test or failed fatally, so no inserts run
        // against a store that is not there.
        if (IsSkipped() || HasFatalFailure()) return;
        // Sets a CJK font for the whole application so the Chinese captions render and the
        // missing-glyph check in shoot passes.
        QApplication::setFont(QFont(u("Noto Sans CJK SC"), 10));
        // A1, A3 and A4 are occupied and A2 is free with an empty opening time. A3 and A4 become
        // A1's merge candidates, and A2 is the only free table when the table change runs later.
        db().exec(u("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 开台时间) VALUES ('A1', '大厅', '占用', '2026-05-02 18:00:00'), "
                    "('A2', '大厅', '可用', ''), ('A3', '大厅', '占用', '2026-05-02 18:10:00'), ('A4', '大厅', '占用', '2026-05-02 18:20:00')"));
        // The 301 line with order id 2 is the one the transfer step moves by its key (A1, 301, 2).
        db().exec(u("INSERT INTO xfb (餐台编号, 商品编号, 商品名称, 消费数量, 消费金额, 点菜ID, 是否计算, 退单数量, 商品状态) VALUES "
                    "('A1', '101', '宫保鸡丁', 1, 380000, '1', '否', 0, ''), ('A1', '301', '青岛啤酒', 2, 200000, '2', '是', 0, '')"));
    }
    int count(const char* sql) { return db().scalar(u(sql)).toInt(); }
};
KW_BOTH_ENGINES(BillMovesGui);

// One test runs all four dialogs in sequence, so an early failure leaves the later steps working
// on an unexpected state.
TEST_P(BillMovesGui, EachMoveFromItsScreen) {
    // Merge A3 and A4 into A1.
    {
        MergeBillsDialog d(u("A1"), kwtest::leaseOf(stores, {u("A1")}));
        auto* candidates = d.findChild<QListWidget*>(u("candidates"));
        // The two candidates are the occupied tables other than A1; free A2 is not listed.
        ASSERT_EQ(candidates->count(), 2);
        candidates->selectAll();
        button(&d, "→")->click();
        EXPECT_EQ(d.findChild<QListWidget*>(u("chosen"))->count(), 2);
        shoot(d, "bill_merge.png");
        // The script must exist before the click that opens the modal confirmation; it answers Yes
        // so that the merge goes ahead.
        kwtest::ModalScript script;
        script.box(QMessageBox::Yes);
        button(&d, "合并")->click();
        EXPECT_TRUE(d.merged());
        // One btxx row is written for each member table merged into A1.
        EXPECT_EQ(count("SELECT COUNT(*) FROM btxx WHERE 主台 = 'A1'"), 2);
    }
    // Split A4 off by double click; the main table's node stays.
    {
        // Takes no table: the dialog lists every merged bill found in the database.
        SplitBillsDialog d;
        auto* tree = d.findChild<QTreeWidget*>(u("bills"));
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        tree->setCurrentItem(tree->topLevelItem(0));
        button(&d, "→")->click();
        // Choosing the main table's own node and pressing the arrow adds nothing to the chosen
        // list.
        EXPECT_EQ(d.findChild<QListWidget*>(u("chosen"))->count(), 0);
        // The second child of A1's node; the double click below moves it to the chosen list.
        QTreeWidgetItem* a4 = tree->topLevelItem(0)->child(1);
        tree->setCurrentItem(a4);
        emit tree->itemDoubleClicked(a4, 0);
        shoot(d, "bill_split.png");
        kwtest::ModalScript script;
        script.box(QMessageBox::Yes);
        button(&d, "拆分")->click();
        EXPECT_TRUE(d.split());
        // The single row left is A3, which is still merged into A1.
        EXPECT_EQ(count("SELECT COUNT(*) FROM btxx"), 1);
    }
    // Move the beer to A4, then A4's guests to A2.
    {
        // The key is table, product number and order id, and it points at the beer line seeded in
        // SetUp. The name, quantity and amount strings are only shown by the dialog.
        TransferDishDialog d(LineKey{u("A1"), u("301"), u("2")}, u("青岛啤酒"), u("2"), u("20.00"),
                             kwtest::leaseOf(stores, {u("A1")}));
        auto* targets = d.findChild<QComboBox*>(u("targets"));
        EXPECT_EQ(targets->count(), 2);   // A3, A4
        targets->setCurrentText(u("A4"));
        shoot(d, "dish_transfer.png");
        kwtest::ModalScript script;
        script.box(QMessageBox::Yes);
        button(&d, "确定")->click();
        EXPECT_TRUE(d.moved());
        // The question carries the amount string given to the dialog, joined to the prompt by
        // "\r\n".
        ASSERT_EQ(script.boxes().size(), 1u);
        EXPECT_EQ(script.boxes()[0].text, u("确定转台吗？\r\n转单金额：20.00"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM xfb WHERE 餐台编号 = 'A4'"), 1);
    }
    {
        // A4 now holds the beer line moved in the previous step.
        ChangeTableDialog d(u("A4"), kwtest::leaseOf(stores, {u("A4")}));
        auto* free = d.findChild<QComboBox*>(u("freeTables"));
        // A2 is the only free table left.
        ASSERT_EQ(free->count(), 1);
        free->setCurrentIndex(0);
        shoot(d, "table_change.png");
        // No script is set up here: changing the table raises no question box.
        button(&d, "确定")->click();
        EXPECT_TRUE(d.changed());
        EXPECT_EQ(count("SELECT COUNT(*) FROM xfb WHERE 餐台编号 = 'A2'"), 1);
        // A2 takes A4's opening time rather than the empty time it had as a free table.
        EXPECT_EQ(db().scalar(u("SELECT 开台时间 FROM ctb WHERE 餐台编号 = 'A2'")).toString(), u("2026-05-02 18:20:00"));
    }
}
