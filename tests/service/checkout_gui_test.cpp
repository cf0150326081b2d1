// The checkout screen driven offscreen: a member's discount, cash settlement, refusals, a bill
// number taken meanwhile, the receipt as a PDF read back with poppler, its preview saved as a
// PDF, and screenshots.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include "app/commands.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/password.h"
#include "data/settings.h"
#include "data/table_lock.h"
#include "service/checkout.h"
#include "service/checkout_dialog.h"
#include "service/checkout_screen.h"
#include "service/order_entry.h"
#include "service/receipt.h"
#include "service/receipt_preview_dialog.h"
#include "service/receipt_printer.h"
#include "support/gui_support.h"
#include "support/tool_support.h"
#include "support/store_fixture.h"
#include "support/lease_support.h"
#include "ui/grid.h"
#include "ui/numeric_edit.h"

using namespace kw;

namespace {

// Shows the widget and makes it the active window so that key clicks and focus changes reach it
// under the offscreen platform.
void activate(QWidget* w) {
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
}

class CheckoutGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A CJK font so that the Chinese labels render in screenshots and in the preview's glyph
        // check.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        setClock([] { return QDateTime(QDate(2026, 5, 2), QTime(20, 0)); });
        SessionState& s = session();
        // The session is reset before it is filled in, so nothing carries over from an earlier
        // test.
        s = SessionState();
        s.operatorName = QStringLiteral("收银甲");
        s.warehouseName = QStringLiteral("总仓库");
        // Every right is granted, so no check below is refused for lack of rights.
        for (const QString& r : rightColumns()) s.rights.insert(r, QStringLiteral("T"));
        s.zeroingState = QStringLiteral("启用");
        // A 5-yuan limit: typing 8 as the write-off is refused with a message naming 5元.
        s.zeroingLimit = Money::fromYuan(5);
        s.voucherEnabled = QStringLiteral("T");
        // The front printer is off, which leaves the preview's print button disabled.
        s.frontPrinter.enabled = QStringLiteral("F");

        db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0)"));
        db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式, 开台时间, 开台日期, 开台时刻, 服务员, 员工编号, 宾客人数) "
                                 "VALUES ('A1', '大厅', '占用', '房台免费', '2026-05-02 18:30:00', '2026-05-02', '18:30:00', '小王', 'E1', 4)"));
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品类别, 成本单价, 销售单价, 是否提成, 打折比例) VALUES "
                                 "('101', '宫保鸡丁', '热菜', ?, ?, '否', 1), ('102', '鱼香肉丝', '热菜', ?, ?, '否', 1), "
                                 "('401', '米饭', '主食', ?, ?, '否', 1)"),
                  {Money::fromYuan(12).toDb(), Money::fromYuan(38).toDb(), Money::fromYuan(10).toDb(), Money::fromYuan(28).toDb(),
                   Money::fromYuan(1).toDb(), Money::fromYuan(2).toDb()});
        // Ratio 0.9 turns the 100.00 due into 90.00 once M1 is entered.
        db().exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率) VALUES ('金卡', 0.9)"));
        db().exec(QStringLiteral("INSERT INTO hyb (会员编号, 会员姓名, 会员类型, 卡类型, 存储卡余额, 累计消费金额, 是否使用密码, 当前状态) "
                                 "VALUES ('M1', '张先生', '金卡', '存储卡', ?, ?, '否', '可用')"),
                  {Money::fromYuan(500).toDb(), Money::fromYuan(1200).toDb()});
        // 38 + 2 × 28 + 3 × 2 = 100.00
        order("101", 1);
        order("102", 2);
        order("401", 3);
    }
    void TearDown() override {
        setClock(nullptr);
        kwtest::StoreTest::TearDown();
    }
    void order(const char* product, double qty) {
        // Same helper as the order entry elsewhere, with the waiter 小王; an ASSERT here returns
        // from the helper only.
        OrderEntry e(db(), session(), QStringLiteral("A1"), QStringLiteral("小王"), kwtest::leaseOf(stores, {QStringLiteral("A1")}));
        for (const ProductChoice& p : e.products())
            if (p.number == QString::fromUtf8(product)) {
                ASSERT_FALSE(e.add(p, qty).refused());
                e.finish();
                return;
            }
        ADD_FAILURE() << "no product " << product;
    }
    // A fresh Checkout is read from the store on each call, so each dialog starts from the current
    // orders.
    Checkout bill() { return Checkout::forTable(db(), session(), QStringLiteral("A1")); }
    QString tableState() { return db().scalar(QStringLiteral("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = 'A1'")).toString(); }
    // The lock can show either as the 操作锁定 flag on ctb or as a czs row in the lock database; it
    // counts as released only when both are clear.
    bool lockHeld() {
        return db().query(QStringLiteral("SELECT 操作锁定 FROM ctb WHERE 餐台编号 = 'A1'")).first().flag(QStringLiteral("操作锁定")) ||
               !lockDb().query(QStringLiteral("SELECT 1 FROM czs WHERE cid = 'A1'")).isEmpty();
    }
    // Types text into a box the way the cashier does: the old text selected and replaced.
    static void type(QLineEdit* box, const QString& text) {
        box->selectAll();
        // An empty text is entered as Backspace over the selection, which clears the box.
        if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Backspace);
        else QTest::keyClicks(box, text);
    }
};
// The GUI tests are instantiated for SQLite only.
INSTANTIATE_TEST_SUITE_P(Engines, CheckoutGuiTest, testing::Values(kwtest::EngineParam::SQLite), kwtest::engineName);

TEST_P(CheckoutGuiTest, MemberDiscountThenCashSettlement) {
    // The outcome asks for the checkout screen on A1 and hands over a lease on it.
    CommandOutcome o;
    o.screen = Screen::Checkout;
    o.table = QStringLiteral("A1");
    o.lease = kwtest::leaseOf(stores, {QStringLiteral("A1")});

    QString billNumber;
    QStringList seen;   // 应收金额 before and after the member, 找零, the grid's first ratio
    // Each step answers the next modal window in turn, and finished() confirms that all of them
    // were used.
    kwtest::ModalScript script;
    script.on<CheckoutDialog>([&](CheckoutDialog* d) {
        activate(d);
        billNumber = d->billNumberLabel()->text();
        // The due amount is read before the member is entered: 100.00.
        seen << d->dueLabel()->text();
        type(d->memberBox(), QStringLiteral("M1"));
        QTest::keyClick(d->memberBox(), Qt::Key_Return);
        seen << d->dueLabel()->text() << d->receivedLabel()->text() << d->memberNameLabel()->text() << d->ratioLabel()->text()
             << d->linesGrid()->cell(0, 7);
        // 100 paid against 90.00 due gives 10.00 change, read before Enter.
        type(d->paymentBox(), QStringLiteral("100"));
        seen << d->changeLabel()->text();
        QTest::keyClick(d->paymentBox(), Qt::Key_Return);
        seen << (d->settleButton()->hasFocus() ? QStringLiteral("focus on 结账") : QStringLiteral("focus elsewhere"));
        // Posted on a zero timer so the settlement, which opens its own message box, runs after
        // this handler returns.
        QTimer::singleShot(0, d, [d] { QTest::keyClick(d->settleButton(), Qt::Key_Return); });
    });
    script.box(QMessageBox::No);   // the report and its receipt question
    script.on<CheckoutDialog>([&](CheckoutDialog* d) {
        seen << (d->settleButton()->isEnabled() ? QStringLiteral("结账 on") : QStringLiteral("结账 off"))
             << (d->printButton()->isEnabled() ? QStringLiteral("打印 on") : QStringLiteral("打印 off"));
        // The reopened dialog is closed through a posted reject.
        QTimer::singleShot(0, d, &QDialog::reject);
    });
    EXPECT_TRUE(runCheckoutScreen(nullptr, o));
    ASSERT_TRUE(script.finished());

    // JZ, the clock's date and 0001: the first bill number of the day.
    EXPECT_EQ(billNumber, QStringLiteral("JZ202605020001"));
    // Due goes from 100.00 to 90.00 after the member; received 90.00, ratio 0.90 in both label and
    // grid, 10.00 change; after settling, settle is disabled and print enabled.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("100.00"), QStringLiteral("90.00"), QStringLiteral("90.00"), QStringLiteral("张先生"),
                                 QStringLiteral("0.90"), QStringLiteral("0.90"), QStringLiteral("10.00"), QStringLiteral("focus on 结账"),
                                 QStringLiteral("结账 off"), QStringLiteral("打印 on")}));
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_TRUE(script.boxes()[0].text.startsWith(QStringLiteral("账单已经成功结账！"))) << script.boxes()[0].text.toStdString();
    EXPECT_TRUE(script.boxes()[0].text.contains(QStringLiteral("实收金额：90.00")));

    const RowSet bills = db().query(QStringLiteral("SELECT * FROM zdb"));
    ASSERT_EQ(bills.size(), 1);
    const Row b = bills.first();
    EXPECT_EQ(b.text(QStringLiteral("结账单号")), billNumber);
    EXPECT_EQ(b.text(QStringLiteral("会员编号")), QStringLiteral("M1"));
    EXPECT_EQ(b.text(QStringLiteral("结账方式")), QStringLiteral("现金"));
    EXPECT_EQ(Money::fromDb(b.value(QStringLiteral("实收金额"))), Money::fromYuan(90));
    // One zdxx line for each of the three orders.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdxx WHERE 结账单号 = ?"), {billNumber}).toInt(), 3);
    // Settling frees the table and releases its lock.
    EXPECT_EQ(tableState(), QStringLiteral("可用"));
    EXPECT_FALSE(lockHeld());
}

TEST_P(CheckoutGuiTest, UnknownMemberAndPasswordCard) {
    // M2 holds a 钻石卡 at ratio 0.8, a password and 37 points, but no stored-value card.
    db().exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率) VALUES ('钻石卡', 0.8)"));
    db().exec(QStringLiteral("INSERT INTO hyb (会员编号, 会员姓名, 会员类型, 卡类型, 当前积分, 是否使用密码, 密码, 当前状态) "
                             "VALUES ('M2', '李女士', '钻石卡', '折扣卡', 37, '是', ?, '可用')"),
              {password::hash(QStringLiteral("123456"))});
    CheckoutDialog d(bill(), kwtest::leaseOf(stores, {QStringLiteral("A1")}));
    activate(&d);
    kwtest::ModalScript script;
    // The three boxes are answered in order: Ok for the unknown member, Cancel on the first wrong
    // password, Retry on the second.
    script.box(QMessageBox::Ok).box(QMessageBox::Cancel).box(QMessageBox::Retry);
    auto enter = [&](QLineEdit* box, const char* text) {
        type(box, QString::fromUtf8(text));
        QTest::keyClick(box, Qt::Key_Return);
    };

    enter(d.memberBox(), "X9");          // no such member: walk-in guest
    EXPECT_EQ(d.memberBox()->text(), kWalkIn);
    enter(d.memberBox(), "M2");          // the card asks for its password first
    EXPECT_FALSE(d.passwordBox()->isHidden());
    // The discount waits for the password: the due amount stays 100.00.
    EXPECT_EQ(d.dueLabel()->text(), QStringLiteral("100.00"));
    enter(d.passwordBox(), "000");       // wrong, Cancel: walk-in guest
    EXPECT_EQ(d.memberBox()->text(), kWalkIn);
    EXPECT_TRUE(d.passwordBox()->isHidden());
    enter(d.memberBox(), "M2");
    enter(d.passwordBox(), "000");       // wrong, Retry: the password again
    EXPECT_EQ(d.passwordBox()->text(), QString());
    EXPECT_FALSE(d.passwordBox()->isHidden());
    enter(d.passwordBox(), "123456");
    ASSERT_TRUE(script.finished());

    const QStringList texts = {script.boxes()[0].text, script.boxes()[1].text, script.boxes()[2].text};
    EXPECT_EQ(texts, (QStringList{QStringLiteral("会员不存在或已经停用！"), QStringLiteral("会员密码不正确，请重新输入！"),
                                  QStringLiteral("会员密码不正确，请重新输入！")}));
    EXPECT_TRUE(d.passwordBox()->isHidden());
    EXPECT_EQ(d.memberNameLabel()->text(), QStringLiteral("李女士"));
    // This card shows points where a stored-value card would show its balance.
    EXPECT_EQ(d.balanceCaption()->text(), QStringLiteral("当前积分："));
    EXPECT_EQ(d.balanceLabel()->text(), QStringLiteral("37"));
    // 100 × 0.8 = 80.00 once the password is accepted.
    EXPECT_EQ(d.dueLabel()->text(), QStringLiteral("80.00"));

    // Leaving the box looks the number up as Enter does.
    activate(&d);   // offscreen, a closed message box leaves no window active
    d.memberBox()->setFocus();
    type(d.memberBox(), QStringLiteral("M1"));
    // Moving focus away from the member box runs the same lookup as Enter, and switches the bill
    // to M1 at 90.00.
    d.paymentBox()->setFocus();
    EXPECT_EQ(d.memberNameLabel()->text(), QStringLiteral("张先生"));
    EXPECT_EQ(d.dueLabel()->text(), QStringLiteral("90.00"));
    d.reject();
}

TEST_P(CheckoutGuiTest, PaymentKindsLockAndRestoreTheBoxes) {
    CheckoutDialog d(bill(), kwtest::leaseOf(stores, {QStringLiteral("A1")}));
    activate(&d);
    // The payment is typed as 100 before each choice wherever the box is open.
    struct Case { const char* kind; const char* message; const char* checked; const char* received; bool boxesOpen; const char* payment; };
    // Credit and free close the boxes, clear the payment and show 0.00 received. Stored-value card
    // is refused for a walk-in guest, who stays on cash with the typed 100 kept.
    const Case cases[] = {
        {"挂账", "", "挂账", "0.00", false, ""},
        {"现金", "", "现金", "100.00", true, ""},
        {"存储卡", "非存储卡，禁止用存储卡结账！", "现金", "100.00", true, "100"},   // a walk-in guest has no card
        {"免费", "", "免费", "0.00", false, ""},
        {"刷卡", "", "刷卡", "100.00", true, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        // 100 is typed only when the box is open, since after credit or free it is disabled.
        if (d.paymentBox()->isEnabled()) type(d.paymentBox(), QStringLiteral("100"));
        kwtest::ModalScript script;
        if (*k.message) script.box(QMessageBox::Ok);
        // The button is found by the kind parsed from its text; the optional is dereferenced, so
        // the text must name a kind.
        d.kindButton(*paymentKindFromText(QString::fromUtf8(k.kind)))->click();
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(script.boxes().empty() ? QString() : script.boxes()[0].text, QString::fromUtf8(k.message));
        EXPECT_TRUE(d.kindButton(*paymentKindFromText(QString::fromUtf8(k.checked)))->isChecked());
        EXPECT_EQ(toText(d.checkout().kind()), QString::fromUtf8(k.checked));
        EXPECT_EQ(d.receivedLabel()->text(), QString::fromUtf8(k.received));
        EXPECT_EQ(d.paymentBox()->text(), QString::fromUtf8(k.payment));
        EXPECT_EQ(d.checkout().paymentEmpty(), d.paymentBox()->text().isEmpty());   // the box shows what will be stored
        EXPECT_EQ(d.paymentBox()->isEnabled(), k.boxesOpen);
        EXPECT_EQ(d.zeroingBox()->isEnabled(), k.boxesOpen);
        EXPECT_EQ(d.voucherBox()->isEnabled(), k.boxesOpen);
    }
    d.reject();
}

// Each case uses a fresh dialog: no payment, 50 against 100 due, and an 8-yuan write-off over the
// 5-yuan limit. The write-off is refused on typing, without settling, and the box is reset to
// 0.00.
TEST_P(CheckoutGuiTest, RefusalsComeFromTheLogicAndStoreNothing) {
    struct Case { const char* box; const char* typed; bool settle; const char* message; const char* boxAfter; };
    const Case cases[] = {
        {"paymentBox", "", true, "请输入宾客付款。", ""},
        {"paymentBox", "50", true, "宾客付款不足，禁止结账。", "50"},
        {"zeroingBox", "8", false, "本机允许不大于5元的抹零", "0.00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        CheckoutDialog d(bill(), kwtest::leaseOf(stores, {QStringLiteral("A1")}));
        activate(&d);
        // The box is found by its object name, so the dialog's boxes must carry these names.
        auto* box = d.findChild<QLineEdit*>(QString::fromLatin1(k.box));
        ASSERT_NE(box, nullptr);
        kwtest::ModalScript script;
        script.box(QMessageBox::Ok);
        type(box, QString::fromUtf8(k.typed));
        if (k.settle) d.settleButton()->click();
        ASSERT_TRUE(script.finished());
        ASSERT_EQ(script.boxes().size(), 1u);
        EXPECT_EQ(script.boxes()[0].text, QString::fromUtf8(k.message));
        EXPECT_EQ(box->text(), QString::fromUtf8(k.boxAfter));
        EXPECT_EQ(d.receivedLabel()->text(), QStringLiteral("100.00"));
        EXPECT_TRUE(d.settleButton()->isEnabled());
        d.reject();
    }
    // None of the refusals stored a bill or freed the table.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdb")).toInt(), 0);
    EXPECT_EQ(tableState(), QStringLiteral("占用"));
}

TEST_P(CheckoutGuiTest, TakenBillNumberRetriesWithTheNext) {
    CheckoutDialog d(bill(), kwtest::leaseOf(stores, {QStringLiteral("A1")}));
    activate(&d);
    ASSERT_EQ(d.billNumberLabel()->text(), QStringLiteral("JZ202605020001"));
    // Another station settles under the same number while this screen is open.
    db().exec(QStringLiteral("INSERT INTO zdb (结账单号, 结算日期) VALUES ('JZ202605020001', '2026-05-02')"));
    type(d.paymentBox(), QStringLiteral("100"));
    kwtest::ModalScript script;
    // Retry takes the next number, Ok acknowledges the new number, and No declines the printed
    // receipt.
    script.box(QMessageBox::Retry).box(QMessageBox::Ok).box(QMessageBox::No);
    d.settleButton()->click();
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(script.boxes().size(), 3u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("结账单号：JZ202605020001保存失败！\r\n(注：选择“重试”生成新单号)"));
    // The save-failure box offers two buttons.
    EXPECT_EQ(script.boxes()[0].buttonCount, 2);
    EXPECT_EQ(script.boxes()[1].text, QStringLiteral("已生成新结账单号：\r\n   JZ202605020002"));
    EXPECT_TRUE(script.boxes()[2].text.startsWith(QStringLiteral("账单已经成功结账！")));
    EXPECT_EQ(d.billNumberLabel()->text(), QStringLiteral("JZ202605020002"));
    EXPECT_EQ(d.billTree()->topLevelItem(0)->text(0), QStringLiteral("JZ202605020002"));
    // The bill is stored under 0002 with 100.00 received, and the dialog's label and bill tree
    // show the new number.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 实收金额 FROM zdb WHERE 结账单号 = 'JZ202605020002'")), Money::fromYuan(100).toDb());
    EXPECT_TRUE(d.boardChanged());
    d.reject();
}

TEST_P(CheckoutGuiTest, CreditBillPaidLater) {
    Checkout credit = bill();
    ASSERT_FALSE(credit.setKind(PaymentKind::Credit).refused());
    // The bill is first settled on credit through the logic alone; the screen then reopens it by
    // number.
    ASSERT_EQ(*credit.settle(db(), kwtest::leaseOf(stores, credit.tables).get()), Checkout::SaveResult::Saved);

    kwtest::ModalScript script;
    QStringList seen;
    script.on<CheckoutDialog>([&](CheckoutDialog* d) {
        activate(d);
        seen << d->windowTitle() << d->receivedLabel()->text();
        // For a credit bill paid later only cash is enabled; the member box is disabled and the
        // member details hidden.
        for (const char* k : {"现金", "存储卡", "挂账", "免费"})
            seen << QString::fromUtf8(k) + (d->kindButton(*paymentKindFromText(QString::fromUtf8(k)))->isEnabled() ? u'+' : u'-');
        seen << (d->memberBox()->isEnabled() ? QStringLiteral("member box on") : QStringLiteral("member box off"))
             << (d->memberNameLabel()->isHidden() ? QStringLiteral("details hidden") : QStringLiteral("details shown"));
        type(d->paymentBox(), QStringLiteral("100"));
        QTimer::singleShot(0, d->settleButton(), &QAbstractButton::click);
    });
    script.box(QMessageBox::No);
    // The dialog shown after settling is closed by a posted reject.
    script.on<CheckoutDialog>([](CheckoutDialog* d) { QTimer::singleShot(0, d, &QDialog::reject); });
    EXPECT_TRUE(runCreditCheckoutScreen(nullptr, credit.billNumber));
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("挂单结账"), QStringLiteral("100.00"), QStringLiteral("现金+"), QStringLiteral("存储卡-"),
                                 QStringLiteral("挂账-"), QStringLiteral("免费-"), QStringLiteral("member box off"),
                                 QStringLiteral("details hidden")}));
    const Row b = db().query(QStringLiteral("SELECT * FROM zdb")).first();
    // Paying later moves the bill to 已结账单 with 100.00 received.
    EXPECT_EQ(b.text(QStringLiteral("结账状态")), QStringLiteral("已结账单"));
    EXPECT_EQ(Money::fromDb(b.value(QStringLiteral("实收金额"))), Money::fromYuan(100));
}

TEST_P(CheckoutGuiTest, ReceiptPdfHasTheRollWidthAndTheBill) {
    struct Case { const char* width; double mm; };
    // Rolls 58 and 80 mm wide, each rendered to its own PDF.
    const Case cases[] = {{"58", 58}, {"80", 80}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        Checkout c = bill();
        // 120 paid against 100 due gives the 找零 of 20.00 looked for in the text.
        c.setPayment(QStringLiteral("120"));
        PrinterSettings front;
        front.width = QString::fromUtf8(k.width);
        front.title = QStringLiteral("欢迎光临");
        front.footer1 = QStringLiteral("谢谢惠顾");
        const ReceiptDoc doc = BuildReceipt(c, front, now(), QStringLiteral("www.example.com"));
        const QString pdf = home.filePath(QStringLiteral("receipt-%1.pdf").arg(QString::fromUtf8(k.width)));
        // An empty string from the renderer means the PDF was written.
        ASSERT_EQ(renderReceiptPdf(doc, front.width, pdf), QString());

        // The text layer names some ideographs by their Kangxi radical twins (same glyph);
        // compatibility normalisation reads them back as the characters printed.
        const QString text = kwtest::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC);
        for (const QString& expected : {c.billNumber, QStringLiteral("欢迎光临"), QStringLiteral("宫保鸡丁"),
                                        QStringLiteral("实收金额:100.00"), QStringLiteral("找零:20.00"), QStringLiteral("谢谢惠顾"),
                                        QStringLiteral("网站:www.example.com")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

        // One page exactly as wide as the roll (1 mm = 72 / 25.4 pt); text beyond the page is
        // not extracted, so the last lines above show it is tall enough.
        const QString info = kwtest::runTool(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x [0-9.]+ pts")).match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        // 58 mm is about 164.4 pt and 80 mm about 226.8 pt, each checked within 0.5 pt.
        EXPECT_NEAR(size.captured(1).toDouble(), k.mm * 72 / 25.4, 0.5);
    }
}

TEST_P(CheckoutGuiTest, ReceiptPreviewShowsAndSavesTheReceipt) {
    session().frontPrinter.title = QStringLiteral("欢迎光临");
    CheckoutDialog d(bill(), kwtest::leaseOf(stores, {QStringLiteral("A1")}));
    activate(&d);
    EXPECT_FALSE(d.previewButton()->isEnabled());   // a receipt is for a settled bill
    type(d.paymentBox(), QStringLiteral("120"));
    kwtest::ModalScript settling;
    settling.box(QMessageBox::No);   // no printed receipt
    // Settles directly, without the button; the preview is enabled only afterwards.
    d.settle();
    ASSERT_TRUE(settling.finished());
    ASSERT_TRUE(d.previewButton()->isEnabled());

    const QString pdf = kwtest::screenshotPath(QStringLiteral("receipt-preview.pdf"));
    QFile::remove(pdf);   // the file dialog would ask before overwriting
    QStringList seen;
    kwtest::ModalScript preview;
    preview.on<ReceiptPreviewDialog>([&](ReceiptPreviewDialog* p) {
        // missingGlyphs adds to seen only what it finds, and the expected list has nothing between
        // the title and the print state.
        seen << p->windowTitle() << kwtest::missingGlyphs(p);
        // Receipt printing is off in this fixture: the preview offers the PDF only.
        seen << (p->printButton()->isEnabled() ? QStringLiteral("打印 on") : QStringLiteral("打印 off"));
        // The rendered paper is taller than it is wide, as a receipt roll is.
        EXPECT_GT(p->paper()->pixmap().height(), p->paper()->pixmap().width());
        EXPECT_TRUE(p->grab().save(kwtest::screenshotPath(QStringLiteral("receipt-preview.png"))));
        // Save is posted so that the file dialog it opens is handled by the next step.
        QTimer::singleShot(0, p->saveButton(), &QAbstractButton::click);
    });
    preview.on<QFileDialog>([&](QFileDialog* f) {
        seen << f->windowTitle();
        // The chosen file is the path removed above, so the saved PDF can be read back.
        f->selectFile(pdf);
        QTimer::singleShot(0, f, &QDialog::accept);
    });
    // After the save, the preview comes back and is closed.
    preview.on<ReceiptPreviewDialog>([](ReceiptPreviewDialog* p) { QTimer::singleShot(0, p, &QDialog::reject); });
    QTimer::singleShot(0, d.previewButton(), &QAbstractButton::click);
    // The preview runs from a posted click, so the test waits up to 60 s for every step to be
    // used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.finished(); }, 60000));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("小票预览"), QStringLiteral("打印 off"), QStringLiteral("保存PDF")}));

    // foldedPdfText normalises the extracted text before the substring checks.
    const QString text = kwtest::foldedPdfText(kwtest::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    for (const QString& expected : {QStringLiteral("结账单号:") + d.checkout().billNumber, QStringLiteral("欢迎光临"),
                                    QStringLiteral("宫保鸡丁"), QStringLiteral("找零:20.00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    d.reject();
}

TEST_P(CheckoutGuiTest, Screenshot) {
    ASSERT_FALSE(qApp->styleSheet().isEmpty()) << "the program's style sheet, as the test main sets it";
    {
        CheckoutDialog d(bill(), kwtest::leaseOf(stores, {QStringLiteral("A1")}));
        activate(&d);
        // Entering M1 brings the due amount to 90.00, so the 100 typed next leaves 10.00 change in
        // the screenshot.
        type(d.memberBox(), QStringLiteral("M1"));
        QTest::keyClick(d.memberBox(), Qt::Key_Return);
        type(d.paymentBox(), QStringLiteral("100"));
        d.remarkBox()->setText(QStringLiteral("靠窗"));
        // Enter on the payment box readies settlement without settling.
        QTest::keyClick(d.paymentBox(), Qt::Key_Return);   // ready to settle
        QApplication::processEvents();
        const QString file = kwtest::screenshotPath(QStringLiteral("checkout.png"));
        // The grab is saved as checkout.png at the shared screenshot path.
        ASSERT_TRUE(d.grab().save(file));
        EXPECT_EQ(d.changeLabel()->text(), QStringLiteral("10.00"));
        d.reject();
    }
}

} // namespace
