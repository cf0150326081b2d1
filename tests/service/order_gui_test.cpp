// Service screens driven offscreen: opening a bill and ordering, its refusals, a return and
// the bill cancellation, read back from the stores.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <optional>
#include <QStringDecoder>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "service/board.h"
#include "app/commands.h"
#include "data/database.h"
#include "data/settings.h"
#include "data/table_lock.h"
#include "service/open_bill_dialog.h"
#include "service/order_entry_dialog.h"
#include "service/printer_port.h"
#include "service/product_list_model.h"
#include "service/product_list_view.h"
#include "service/return_dialog.h"
#include "service/service_screens.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "support/lease_support.h"
#include "ui/grid.h"
#include "ui/numeric_edit.h"
#include "ui/status_notice.h"

using namespace kw;

namespace {

using kwtest::ModalScript;
using kwtest::screenshotPath;

// Both calls are made so the window is the active one at once, even offscreen; the hasFocus and
// focusWidget checks in the tests only make sense for a window that holds the keyboard focus.
void activate(QWidget* w) {
    w->activateWindow();
    QApplication::setActiveWindow(w);
}

// Selects the product list's row of a product number; false when it is not listed.
bool selectProduct(OrderEntryDialog* d, const QString& number) {
    // rowOf gives a negative row for a number the list does not hold. Returning false lets callers
    // ASSERT on it instead of selecting some other row.
    const int row = d->productModel()->rowOf(number);
    if (row < 0) return false;
    d->productList()->selectRow(row);
    return true;
}

// A cell as the product list's view shows it.
QString shownCell(OrderEntryDialog* d, int row, int column) {
    // Reads through the model the view holds, with the default display role, so the check sees the
    // text the list presents and not what productModel() stores.
    return d->productList()->model()->index(row, column).data().toString();
}

// Types a search text and presses Enter, as the cashier does.
void search(OrderEntryDialog* d, const QString& text) {
    // Enter is sent as a real key event to the box, so the dialog reacts as it does to the
    // keyboard and no search method is called directly.
    d->searchBox()->setText(text);
    QTest::keyClick(d->searchBox(), Qt::Key_Return);
}

// Searches the tree at every depth for an exact name and gives the first match, or nullptr when
// none.
QTreeWidgetItem* categoryNode(OrderEntryDialog* d, const QString& name) {
    const QList<QTreeWidgetItem*> found = d->categoryTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// SetUp leaves each test a session with every right and kitchen printing off. The store holds one
// area, three tables, two employees, eight products and stock rows for the two tracked drinks. The
// helpers read the stores back.
class OrderGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // When the base setup skipped the test or failed fatally there is no usable store, so
        // nothing is seeded.
        if (IsSkipped() || HasFatalFailure()) return;
        // A font with CJK glyphs, so the Chinese texts are laid out and drawn in the saved
        // screenshots.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        SessionState& s = session();
        // The session is shared state reached through session(). Assigning a fresh one keeps one
        // test's settings, such as the kitchen printer, from reaching the next test.
        s = SessionState();
        s.operatorName = QStringLiteral("admin");
        s.warehouseName = QStringLiteral("总仓库");
        // Every right column is granted "T", so no screen here refuses for lack of a right.
        for (const QString& r : rightColumns()) s.rights.insert(r, QStringLiteral("T"));
        // Printing is off and nothing prints on exit. The ticket test turns printing on, and the
        // closing test sets both per case.
        s.kitchenPrinter.enabled = QStringLiteral("F");
        s.kitchenPrinter.printOnExit = QStringLiteral("0");

        db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', ?)"), {Money::fromYuan(100).toDb()});
        // A1 and A3 start occupied and A2 free. The open-bill tests use A2, and the cancel test
        // compares A1, which gets a line, with A3, which has none.
        db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 座位数) VALUES "
                                 "('A1', '大厅', '占用', 4), ('A2', '大厅', '可用', 6), ('A3', '大厅', '占用', 2)"));
        db().exec(QStringLiteral("INSERT INTO ygb (员工编号, 员工姓名) VALUES ('001', '小王'), ('002', '小李')"));
        db().exec(QStringLiteral("INSERT INTO splb (商品类别) VALUES ('热菜'), ('凉菜'), ('酒水'), ('主食')"));
        // A ratio below 1 marks the product as discountable: the ternary at the insert writes 是
        // into 是否打折 only then. Here that holds for 103 at 0.9 and 302 at 0.8.
        struct P { const char *no, *name, *pinyin, *cat, *unit; int cost, price; const char* tracked; double ratio; };
        // Only 301 and 302 are tracked ("是"). 501 belongs to 消耗品, a category with no splb row, and
        // the first test expects it never to be offered.
        const P products[] = {
            {"101", "宫保鸡丁", "gbjd", "热菜", "份", 12, 38, "否", 1},   {"102", "鱼香肉丝", "yxrs", "热菜", "份", 10, 28, "否", 1},
            {"103", "水煮鱼", "szy", "热菜", "份", 30, 68, "否", 0.9},    {"201", "凉拌黄瓜", "lbhg", "凉菜", "份", 3, 12, "否", 1},
            {"301", "青岛啤酒", "qdpj", "酒水", "瓶", 4, 10, "是", 1},    {"302", "可口可乐", "kkkl", "酒水", "听", 2, 6, "是", 0.8},
            {"401", "米饭", "mf", "主食", "碗", 1, 2, "否", 1},           {"501", "餐巾纸", "cjz", "消耗品", "包", 1, 2, "否", 1},
        };
        for (const P& p : products)
            db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 成本单价, 销售单价, 是否计算, "
                                     "是否提成, 是否打折, 打折比例) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '否', ?, ?)"),
                      {QString::fromUtf8(p.no), QString::fromUtf8(p.name), QString::fromUtf8(p.pinyin), QString::fromUtf8(p.cat),
                       QString::fromUtf8(p.unit), Money::fromYuan(p.cost).toDb(), Money::fromYuan(p.price).toDb(),
                       QString::fromUtf8(p.tracked), p.ratio < 1 ? QStringLiteral("是") : QStringLiteral("否"), p.ratio});
        // Stock exists only for the tracked drinks: 301 at 4 yuan with 24 in stock, 302 at 2 yuan
        // with 30.
        stockRow("301", 4, 24);
        stockRow("302", 2, 30);
    }
    // Writes both stock tables. kcb gets the amount price × quantity, for 301 4 × 24 = 96 yuan.
    // kcbxx gets a row for 总仓库, the session's warehouse.
    void stockRow(const char* no, int price, double qty) {
        db().exec(QStringLiteral("INSERT INTO kcb (商品编号, 商品单价, 库存数量, 库存金额) VALUES (?, ?, ?, ?)"),
                  {QString::fromUtf8(no), Money::fromYuan(price).toDb(), qty, Money::fromYuan(price).times(qty).toDb()});
        db().exec(QStringLiteral("INSERT INTO kcbxx (商品编号, 商品单价, 库存数量, 仓库名称) VALUES (?, ?, ?, '总仓库')"),
                  {QString::fromUtf8(no), Money::fromYuan(price).toDb(), qty});
    }
    // Reads kcbxx with no warehouse filter, which is enough because every kcbxx row seeded here is
    // for 总仓库.
    double stock(const char* no) {
        return db().scalar(QStringLiteral("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = ?"), {QString::fromUtf8(no)}).toDouble();
    }
    // A table's lock has two halves: the 操作锁定 flag in ctb of the main store and a czs row for the
    // table in the lock store. Each call also checks that they agree, and it reports locked when
    // either half is there, so a lock left half-taken still counts as held.
    bool locked(const QString& table) {
        const bool flag = db().query(QStringLiteral("SELECT 操作锁定 FROM ctb WHERE 餐台编号 = ?"), {table}).first().flag(QStringLiteral("操作锁定"));
        const bool row = !lockDb().query(QStringLiteral("SELECT 1 FROM czs WHERE cid = ?"), {table}).isEmpty();
        EXPECT_EQ(flag, row) << "the two halves of the lock disagree";
        return flag || row;
    }
    // Selects the whole row and picks the column by name, so one helper serves any ctb column.
    QString tableText(const QString& table, const char* column) {
        return db().query(QStringLiteral("SELECT * FROM ctb WHERE 餐台编号 = ?"), {table}).first().text(QString::fromUtf8(column));
    }
    // Chooses a listed product, types the quantity and confirms with the keys an operator uses.
    static void orderByKeys(OrderEntryDialog* d, const QString& number, const QString& quantity) {
        ASSERT_TRUE(selectProduct(d, number)) << number.toStdString();
        QTest::keyClick(d->productList(), Qt::Key_Return);
        ASSERT_TRUE(d->quantityPanel()->isVisible());
        EXPECT_EQ(d->quantityBox()->text(), QStringLiteral("1"));
        d->quantityBox()->setText(quantity);
        QTest::keyClick(d->quantityBox(), Qt::Key_Return);
        EXPECT_TRUE(d->confirmButton()->hasFocus());
        QTest::keyClick(d->confirmButton(), Qt::Key_Return);
        EXPECT_FALSE(d->quantityPanel()->isVisible());
        EXPECT_TRUE(d->searchBox()->hasFocus());
    }
};
KW_BOTH_ENGINES(OrderGuiTest);

// The dispatcher opens A2 and takes its lock. openBillScreen then runs the open-bill and
// order-entry dialogs, which the script drives, and the stores, the dialog's captured texts and
// the ticket file are checked afterwards.
TEST_P(OrderGuiTest, OpenBillThenOrderThreeItemsAndPrintTicket) {
    const QString ticketFile = home.filePath(QStringLiteral("ticket.txt"));
    session().kitchenPrinter.enabled = QStringLiteral("T");
    // The port is a file path, so the ticket is written to ticketFile and read back at the end.
    session().kitchenPrinter.port = ticketFile;
    session().kitchenPrinter.title = QStringLiteral("厨房");

    CommandDispatcher dispatch(db(), lockDb(), session());
    // The lock is already taken before any dialog appears, as the next check shows.
    const CommandOutcome o = dispatch.table(TableCommand::MenuOpenBill, QStringLiteral("A2"));
    ASSERT_EQ(o.screen, Screen::OpenBill);
    ASSERT_TRUE(locked(QStringLiteral("A2")));

    QList<QStringList> shownLines;
    QStringList shownStock;
    QString count, total;
    ModalScript script;
    script.on<OpenBillDialog>([](OpenBillDialog* d) {
        EXPECT_EQ(d->guestsBox()->text(), QStringLiteral("1"));
        EXPECT_TRUE(d->continueBox()->isChecked());
        EXPECT_EQ(d->waiterBox()->count(), 2);
        d->guestsBox()->setText(QStringLiteral("3"));
        d->waiterBox()->setCurrentIndex(d->waiterBox()->findText(QStringLiteral("小李")));
        // The waiter combo carries the employee number as item data: 小李 is 002, as seeded in ygb.
        EXPECT_EQ(d->waiterBox()->currentData().toString(), QStringLiteral("002"));
        d->remarkBox()->setPlainText(QStringLiteral("靠窗，有老人"));
        EXPECT_TRUE(d->grab().save(screenshotPath(QStringLiteral("open_bill.png"))));
        // The click is queued, not made here, so it runs from the dialog's own event loop after
        // this handler has returned.
        QTimer::singleShot(0, d->openButton(), &QAbstractButton::click);
    });
    script.on<OrderEntryDialog>([&](OrderEntryDialog* d) {
        activate(d);
        EXPECT_EQ(d->entry().table(), QStringLiteral("A2"));
        EXPECT_EQ(d->entry().waiter(), QStringLiteral("小李"));
        EXPECT_EQ(d->lineCountLabel()->text(), QStringLiteral("0"));
        // With printing enabled for this test, a checked box makes finishing send a ticket; the
        // one writer is looked up after the screen returns.
        d->printBox()->setChecked(true);
        // It opens on the first category, not on the whole catalog: no set meal here, so
        // the list shows its one blank row.
        ASSERT_NE(d->categoryTree()->currentItem(), nullptr);
        EXPECT_EQ(d->categoryTree()->currentItem()->text(0), QStringLiteral("套餐"));
        EXPECT_EQ(d->productModel()->productCount(), 0);
        // The product count is 0, yet the view shows one row: an empty category is shown as a
        // single blank row, so the two counts differ by one.
        EXPECT_EQ(d->productList()->model()->rowCount(), 1);
        EXPECT_TRUE(d->searchBox()->hasFocus());

        // A category from the tree, chosen with "添加".
        QTreeWidgetItem* hot = categoryNode(d, QStringLiteral("热菜"));
        ASSERT_NE(hot, nullptr);
        d->categoryTree()->setCurrentItem(hot);
        // setCurrentItem alone does not load the list; the signal is emitted as a mouse click on
        // the item would emit it, and 热菜 holds 101 to 103.
        emit d->categoryTree()->itemClicked(hot, 0);
        EXPECT_EQ(d->productModel()->productCount(), 3);
        ASSERT_TRUE(selectProduct(d, QStringLiteral("101")));
        EXPECT_EQ(d->currentProductBox()->text(), QStringLiteral("宫保鸡丁"));
        d->addButton()->click();
        EXPECT_EQ(d->panelName()->text(), QStringLiteral("宫保鸡丁"));
        // Prices are shown with two decimals: 38 yuan reads 38.00.
        EXPECT_EQ(d->priceBox()->text(), QStringLiteral("38.00"));
        d->quantityBox()->setText(QStringLiteral("2"));
        d->confirmButton()->click();

        // The search box by name, then by short code; Enter all the way.
        search(d, QStringLiteral("啤酒"));
        EXPECT_EQ(d->productModel()->productCount(), 1);
        EXPECT_EQ(shownCell(d, 0, ProductListModel::Stock), QStringLiteral("24"));
        orderByKeys(d, QStringLiteral("301"), QStringLiteral("3"));
        // 24 in stock less the 3 ordered is 21, the same figure stock("301") must read from kcbxx
        // after the dialogs close.
        EXPECT_EQ(shownCell(d, 0, ProductListModel::Stock), QStringLiteral("21"));   // the shown stock follows
        // The seeded short code is "mf", so the upper-case search still finds 米饭.
        search(d, QStringLiteral("MF"));   // short codes are found in either case
        orderByKeys(d, QStringLiteral("401"), QStringLiteral("4"));

        // Everything back in the list for the picture.
        search(d, QString());
        for (int r = 0; r < d->orderedGrid()->rowCount(); ++r) shownLines << d->orderedGrid()->rowCells(r);
        for (int r = 0; r < d->productModel()->productCount(); ++r)
            shownStock << shownCell(d, r, ProductListModel::Number) + u'=' + shownCell(d, r, ProductListModel::Stock);
        count = d->lineCountLabel()->text();
        total = d->totalLabel()->text();
        // 102 is only picked and its panel opened for the screenshot; it is never confirmed, so A2
        // ends with three lines and not four.
        selectProduct(d, QStringLiteral("102"));
        d->addButton()->click();
        EXPECT_TRUE(d->grab().save(screenshotPath(QStringLiteral("order_entry.png"))));
        QTimer::singleShot(0, d->finishButton(), &QAbstractButton::click);
    });
    // The function returns once both modal dialogs have closed, so every handler above has already
    // run; its result says whether the board needs refreshing.
    const bool refresh = openBillScreen(nullptr, o);

    // Find the ticket writer before its result can arrive: it is delivered by the event loop.
    const QList<PortWriter*> writers = qApp->findChildren<PortWriter*>();
    ASSERT_EQ(writers.size(), 1);
    QSignalSpy written(writers.first(), &PortWriter::finished);

    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(u'\n').toStdString();
    EXPECT_TRUE(refresh);
    EXPECT_EQ(tableText(QStringLiteral("A2"), "餐台状态"), QStringLiteral("占用"));
    EXPECT_EQ(tableText(QStringLiteral("A2"), "宾客人数"), QStringLiteral("3"));
    EXPECT_EQ(tableText(QStringLiteral("A2"), "服务员"), QStringLiteral("小李"));
    EXPECT_EQ(tableText(QStringLiteral("A2"), "备注"), QStringLiteral("靠窗，有老人"));
    EXPECT_FALSE(locked(QStringLiteral("A2")));

    const RowSet rows = db().query(QStringLiteral("SELECT 点菜ID, 商品编号, 消费数量, 消费金额 FROM xfb WHERE 餐台编号 = 'A2' ORDER BY ID"));
    ASSERT_EQ(rows.size(), 3);
    // Order IDs count from 1 per table in the order the lines were confirmed.
    const char* expected[][3] = {{"1", "101", "2"}, {"2", "301", "3"}, {"3", "401", "4"}};
    Money sum;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.at(i).text(u"点菜ID"), QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(rows.at(i).text(u"商品编号"), QString::fromUtf8(expected[i][1]));
        EXPECT_DOUBLE_EQ(rows.at(i).number(u"消费数量"), QString::fromUtf8(expected[i][2]).toDouble());
        sum += Money::fromDb(rows.at(i).value(u"消费金额"));
    }
    // 38 × 2 + 10 × 3 + 2 × 4 = 76 + 30 + 8 = 114 yuan; none of these products is discounted. The
    // table's total in ctb must match the lines' sum.
    EXPECT_EQ(sum, Money::fromYuan(38 * 2 + 10 * 3 + 2 * 4));
    EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 消费金额 FROM ctb WHERE 餐台编号 = 'A2'"))), sum);
    EXPECT_DOUBLE_EQ(stock("301"), 21);
    // 302 was never ordered, so its 30 are untouched.
    EXPECT_DOUBLE_EQ(stock("302"), 30);

    // What the dialog showed: the board's own cells for each stored line, each marked new.
    const ConsumptionView board = ShowTableConsumption(db(), QStringLiteral("A2"), QStringLiteral("占用"));
    ASSERT_EQ(shownLines.size(), board.rows.size());
    for (int i = 0; i < shownLines.size(); ++i) {
        // The dialog's grid has more columns than the board's rows. Its first 22 must equal the
        // board's cells for the same line, and the new-mark column holds "*" for each line entered
        // in this dialog.
        EXPECT_EQ(shownLines.at(i).mid(0, 22), board.rows.at(i)) << "line " << i;
        EXPECT_EQ(shownLines.at(i).value(OrderEntryDialog::kNewMarkColumn), QStringLiteral("*"));
    }
    EXPECT_EQ(count, QStringLiteral("3"));
    EXPECT_EQ(total, sum.toString());
    EXPECT_TRUE(shownStock.contains(QStringLiteral("301=21")));
    EXPECT_TRUE(shownStock.contains(QStringLiteral("101=0")));
    EXPECT_FALSE(shownStock.contains(QStringLiteral("501=0")));   // consumables are never offered
    // The checked print box is written to the settings as "1".
    EXPECT_EQ(ReadSetting(QStringLiteral("xddy"), QStringLiteral("xdtcp")), QStringLiteral("1"));

    ASSERT_TRUE(written.wait(10000));
    // The signal's first argument is the success flag, and the second a message shown when it
    // failed.
    EXPECT_TRUE(written.first().at(0).toBool()) << written.first().at(1).toString().toStdString();
    QFile f(ticketFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The ticket is written in GBK, so it is decoded before the texts are searched.
    QStringDecoder gbk("GBK");
    const QString ticket = gbk.decode(f.readAll());
    for (const char* part : {"消费餐台:A2", "服务员:小李", "宫保鸡丁", "青岛啤酒", "米饭"})
        EXPECT_TRUE(ticket.contains(QString::fromUtf8(part))) << part;
}

// Each case builds a fresh dialog with its own lease on A2. A refusal shows one message and leaves
// the dialog open and the lock held. Exit gives the lock back without opening the table. "0", ""
// and "000" all count as zero guests. findText("") finds nothing, so index -1 leaves no waiter
// chosen.
TEST_P(OrderGuiTest, OpenBillRefusesAndExitGivesTheLockBack) {
    struct Case { const char* guests; const char* waiter; const char* message; bool guestsFocused; };
    const Case cases[] = {
        {"0", "小王", "宾客人数不能为零！", true},
        {"", "小王", "宾客人数不能为零！", true},
        {"000", "小王", "宾客人数不能为零！", true},
        {"2", "", "服务员不能为空！", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        OpenBillDialog d(OpenBillContext{QStringLiteral("A2"), QStringLiteral("房台免费"), QStringLiteral("6"), Money::fromYuan(100), Money(), std::nullopt},
                         kwtest::leaseOf(stores, {QStringLiteral("A2")}));
        d.show();
        activate(&d);
        ModalScript script;   // after the test's own modal window is up: it is no step's window
        d.guestsBox()->setText(QString::fromUtf8(c.guests));
        d.waiterBox()->setCurrentIndex(d.waiterBox()->findText(QString::fromUtf8(c.waiter)));
        // One Ok is queued for the single message the refusal shows.
        script.box(QMessageBox::Ok);
        d.openButton()->click();
        ASSERT_EQ(script.boxes().size(), 1u);
        EXPECT_EQ(script.boxes().front().text, QString::fromUtf8(c.message));
        EXPECT_TRUE(d.isVisible());
        // The box the operator has to correct gets the focus back when the message closes.
        EXPECT_EQ(d.focusWidget(), c.guestsFocused ? static_cast<QWidget*>(d.guestsBox()) : d.waiterBox());
        EXPECT_TRUE(locked(QStringLiteral("A2")));
        d.exitButton()->click();
        EXPECT_FALSE(d.continueToOrder());
        EXPECT_FALSE(locked(QStringLiteral("A2")));
        // A2 was 可用 before the dialog, so exiting leaves it as it was: the refused attempts did
        // not open the table.
        EXPECT_EQ(tableText(QStringLiteral("A2"), "餐台状态"), QStringLiteral("可用"));
    }
}

// Five of 103 are added through OrderEntry directly, and two are then returned through the dialog.
// Three boxes come up in order: the returnable amount, the missing remark and the final question,
// answered Ok, Ok and Yes.
TEST_P(OrderGuiTest, ReturnTwoOfFiveThroughTheDialog) {
    const LeasePtr lease = kwtest::leaseOf(stores, {QStringLiteral("A1")});
    OrderEntry entry(db(), session(), QStringLiteral("A1"), QStringLiteral("小王"), lease);
    ProductChoice fish;
    // fish stays default-built if 103 is not among the products.
    for (const ProductChoice& p : entry.products()) if (p.number == u"103") fish = p;
    const ConsumptionLine line = *entry.add(fish, 5);
    const LineKey key{QStringLiteral("A1"), QStringLiteral("103"), line.orderId};

    ModalScript script;
    script.on<ReturnDialog>([&](ReturnDialog* d) {
        activate(d);
        EXPECT_EQ(d->productLabel()->text(), QStringLiteral("水煮鱼"));
        EXPECT_EQ(d->returnableLabel()->text(), QStringLiteral("5"));
        EXPECT_EQ(d->quantityBox()->text(), QStringLiteral("1"));
        d->quantityBox()->setFocus();
        d->quantityBox()->setText(QStringLiteral("6"));
        EXPECT_TRUE(d->grab().save(screenshotPath(QStringLiteral("return_dish.png"))));
        // Leaving the box with too many: told, reset to 0, kept there. The box's answer
        // comes from a nested script run inside this step.
        QTimer::singleShot(0, d, [d] {
            // Tab leaves the box, and leaving it with 6 against 5 returnable brings up the first
            // box.
            QTest::keyClick(d->quantityBox(), Qt::Key_Tab);
            EXPECT_EQ(d->quantityBox()->text(), QStringLiteral("0"));
            EXPECT_EQ(d->focusWidget(), d->quantityBox());
            // No remark yet: refused before any question.
            d->quantityBox()->setText(QStringLiteral("2"));
            d->confirmButton()->click();
            EXPECT_EQ(d->focusWidget(), d->remarkBox());
            d->remarkBox()->setPlainText(QStringLiteral("菜凉了"));
            d->confirmButton()->click();
        });
    });
    script.box(QMessageBox::Ok);     // 可退数量
    script.box(QMessageBox::Ok);     // 备注
    script.box(QMessageBox::Yes);    // the question
    EXPECT_TRUE(returnDishScreen(nullptr, key, lease));

    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(u'\n').toStdString();
    ASSERT_EQ(script.boxes().size(), 3u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("此消费商品可退数量为：5"));
    EXPECT_EQ(script.boxes()[1].text, QStringLiteral("请填写退单备注："));
    // The question puts its two lines apart with \r\n.
    EXPECT_EQ(script.boxes()[2].text, QStringLiteral("水煮鱼 确定退单吗？\r\n本次退单数量：2"));

    const QList<ConsumptionLine> lines = lines::ofTable(db(), QStringLiteral("A1"));
    ASSERT_EQ(lines.size(), 2);
    // The original line keeps its 5 and records 2 returned; the return is a new line of -2 with
    // the next order ID, 2.
    EXPECT_DOUBLE_EQ(lines[0].returned, 2);
    EXPECT_DOUBLE_EQ(lines[1].quantity, -2);
    EXPECT_EQ(lines[1].state, LineState::Returned);
    EXPECT_EQ(lines[1].returnRemark, QStringLiteral("菜凉了"));
    EXPECT_EQ(lines[1].orderId, QStringLiteral("2"));
    // With 103 at 68 yuan and ratio 0.9: 68 × 2 = 136, × 0.9 = 122.40, so the return line carries
    // -122.40.
    EXPECT_EQ(lines[1].amount, -fish.price.times(2).times(fish.ratio));
    // The table total is the sum of both lines, the negative return line lowering it.
    EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 消费金额 FROM ctb WHERE 餐台编号 = 'A1'"))),
              lines[0].amount + lines[1].amount);
}

// A1 gets one line, so cancelling its bill is refused with an information box. A3 has no lines: No
// leaves it occupied, and Yes frees it.
TEST_P(OrderGuiTest, CancelBillOnlyWithoutLines) {
    const LeasePtr a1 = kwtest::leaseOf(stores, {QStringLiteral("A1")});
    OrderEntry entry(db(), session(), QStringLiteral("A1"), QStringLiteral("小王"), a1);
    // Adding the first offered product gives A1 a line, which is what makes its cancellation
    // refused.
    ASSERT_FALSE(entry.add(entry.products().first(), 1).refused());
    struct Case { const char* table; QMessageBox::StandardButton press; const char* message; QMessageBox::Icon icon; const char* state; };
    const Case cases[] = {
        {"A1", QMessageBox::Ok, "账单已经消费，禁止此项操作！", QMessageBox::Information, "占用"},
        {"A3", QMessageBox::No, "确定退单吗？", QMessageBox::Question, "占用"},
        {"A3", QMessageBox::Yes, "确定退单吗？", QMessageBox::Question, "可用"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.message);
        ModalScript script;
        script.box(c.press);
        const QString table = QString::fromUtf8(c.table);
        // A1 gets the lease the OrderEntry was made with, and the other tables a new one each.
        cancelBillScreen(nullptr, table, table == u"A1" ? a1 : kwtest::leaseOf(stores, {table}));
        ASSERT_EQ(script.boxes().size(), 1u);
        EXPECT_EQ(script.boxes().front().text, QString::fromUtf8(c.message));
        EXPECT_EQ(script.boxes().front().icon, c.icon);
        EXPECT_EQ(tableText(QString::fromUtf8(c.table), "餐台状态"), QString::fromUtf8(c.state));
    }
}

// Printing off with a new line gives a box naming the reason; nothing new gives neither ticket nor
// box. Printing on to a file in a directory that does not exist gives no box, but a status notice
// that starts with the failure text.
TEST_P(OrderGuiTest, ClosingOrderEntryTellsWhyNoTicketWasPrinted) {
    struct Case { const char* enabled; const char* port; bool order; const char* box; const char* status; };
    const Case cases[] = {
        {"F", "", true, "下单小票打印失败！(下单小票打印未开启)", nullptr},
        {"F", "", false, nullptr, nullptr},                              // nothing new: no ticket, no message
        {"T", "/nonexistent-kw-dir/ticket.txt", true, nullptr, "下单小票打印失败："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.enabled) + (c.order ? " ordered" : " nothing"));
        // xfb is emptied each round, so A1's total at the end reflects only this round: 12 yuan
        // for one 201, or zero.
        db().exec(QStringLiteral("DELETE FROM xfb"));
        session().kitchenPrinter.enabled = QString::fromUtf8(c.enabled);
        session().kitchenPrinter.port = QString::fromUtf8(c.port);
        session().kitchenPrinter.printOnExit = QStringLiteral("1");
        // The spy is made before the dialog, so a notice posted at any point of the round is
        // recorded.
        QSignalSpy notices(&ui::statusNotices(), &ui::StatusNotices::posted);
        std::optional<ModalScript> shown;   // made once the test's own modal window is up
        {
            OrderEntryDialog d(QStringLiteral("A1"), QStringLiteral("小王"), kwtest::leaseOf(stores, {QStringLiteral("A1")}));
            d.show();
            shown.emplace();
            if (c.box) shown->box(QMessageBox::Ok);
            EXPECT_TRUE(d.printBox()->isChecked());
            if (c.order) {
                search(&d, QStringLiteral("201"));
                ASSERT_TRUE(selectProduct(&d, QStringLiteral("201")));
                // chooseProduct and confirmItem take the place of the add button and the confirm
                // key.
                ASSERT_TRUE(d.chooseProduct());
                d.confirmItem();
            }
            d.finishButton()->click();
        }
        EXPECT_TRUE(shown->unexpected().isEmpty()) << shown->unexpected().join(u'\n').toStdString();
        ASSERT_EQ(shown->boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(shown->boxes().front().text, QString::fromUtf8(c.box));
        }
        if (c.status) {
            ASSERT_TRUE(notices.wait(10000));
            EXPECT_TRUE(notices.first().at(0).toString().startsWith(QString::fromUtf8(c.status)));
        }
        // In all three cases closing the dialog leaves A1 unlocked.
        EXPECT_FALSE(locked(QStringLiteral("A1")));
        EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 消费金额 FROM ctb WHERE 餐台编号 = 'A1'"))),
                  c.order ? Money::fromYuan(12) : Money());
    }
}

} // namespace

namespace {

// The parts of a window its widgets paint, in window coordinates.
class PaintRecorder : public QObject {
public:
    // The filter sits on the whole application because paint events go to each child widget, not
    // to the window. Returning false at the end lets every widget still paint.
    explicit PaintRecorder(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }
    const QRegion& painted() const { return m_painted; }
    bool paintedAny(const QWidget* w) const { return m_widgets.contains(w); }
    // The painted share of the window's area.
    double share() const {
        qint64 area = 0;
        for (const QRect& r : m_painted) area += qint64(r.width()) * r.height();
        return double(area) / (double(m_window->width()) * m_window->height());
    }

protected:
    // Only paint events of widgets inside the watched window count. Each region comes in the
    // widget's own coordinates and is shifted by the widget's offset in the window, so all regions
    // add up in window coordinates.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->window() == m_window) {
                // For example, a 10×10 update at (0,0) of a label placed at (100,50) in the window
                // adds the rectangle (100,50,10,10).
                m_painted += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(m_window, QPoint()));
                m_widgets.insert(w);
            }
        }
        return false;
    }

private:
    QWidget* m_window;
    QRegion m_painted;
    // Only which widgets painted at all, for paintedAny; where they painted is in m_painted.
    QSet<const QWidget*> m_widgets;
};

} // namespace

// Confirming an item repaints what it changed — the lines grid's new row, the totals, the
// product's stock cell and the closed quantity panel — not the whole 1240×700 window.
// Hiding the focused panel once passed the focus through the lines grid, and a row added to
// the grid repainted all of it: 32 % of the window. What changed is about a tenth.
TEST_P(OrderGuiTest, ConfirmingAnItemRepaintsOnlyWhatChanged) {
    // With the program's style sheet, as the cashier sees the screen.
    kwInitGuiResources();
    QFile qss(QStringLiteral(":/kw/style.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    // The guard clears the application style sheet when the test ends, even through an ASSERT, so
    // later tests run unstyled.
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    OrderEntryDialog d(QStringLiteral("A1"), QStringLiteral("小王"), kwtest::leaseOf(stores, {QStringLiteral("A1")}));
    d.show();
    activate(&d);
    // The node is passed on unchecked; 酒水 is one of the seeded categories.
    emit d.categoryTree()->itemClicked(categoryNode(&d, QStringLiteral("酒水")), 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(selectProduct(&d, QStringLiteral("301")));
        ASSERT_TRUE(d.chooseProduct());
        // Delivers the repaints caused by choosing the product before the recorder exists, so only
        // those of the confirmation are counted.
        QApplication::processEvents();
        PaintRecorder paints(&d);
        d.confirmItem();
        QApplication::processEvents();
        EXPECT_EQ(d.lineCountLabel()->text(), QString::number(round + 1));
        EXPECT_TRUE(paints.paintedAny(d.orderedGrid()->viewport()));
        EXPECT_TRUE(paints.paintedAny(d.totalLabel()));
        EXPECT_TRUE(paints.paintedAny(d.productList()->viewport()));   // the stock cell
        EXPECT_FALSE(paints.paintedAny(d.categoryTree()->viewport()));
        EXPECT_FALSE(paints.paintedAny(d.finishButton()));
        // On failure, the size of the painted area's bounding box shows how much was repainted.
        EXPECT_LT(paints.share(), 0.15) << paints.painted().boundingRect().width() << "×" << paints.painted().boundingRect().height();
    }
    d.finishButton()->click();
}
