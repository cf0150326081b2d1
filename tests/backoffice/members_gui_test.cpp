// The member, recharge and handover screens driven offscreen end to end: a member added on its
// form, recharged, paying a bill with the card at checkout, then the cashier's shift handed
// over; screenshots of each screen go to the build tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include "app/commands.h"
#include "app/main_window.h"
#include "ui/cell_table_view.h"
#include "backoffice/income_expense_dialog.h"
#include "backoffice/member_consumption_dialog.h"
#include "backoffice/member_dialog.h"
#include "backoffice/member_type_dialog.h"
#include "backoffice/shift_handover_dialog.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/settings.h"
#include "report_engine/grid_report_gui.h"
#include "service/checkout_dialog.h"
#include "service/checkout_screen.h"
#include "service/order_entry.h"
#include "support/gui_support.h"
#include "support/lease_support.h"
#include "support/store_fixture.h"
#include "ui/numeric_edit.h"

using namespace kw;

namespace {

// Makes the widget the active window so focus and simulated keys land in it.
void activate(QWidget* w) {
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
}

// Types as the operator does (the old text selected and replaced); Chinese text, which the
// key simulation cannot type, goes in as an input method would put it.
void type(QLineEdit* box, const QString& text) {
    // Selecting all first makes the typed text replace the old one; an empty text sends no keys
    // and leaves the old text selected.
    box->setFocus();
    box->selectAll();
    bool ascii = true;
    // Any character at or above 128 sends the whole text through insert.
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii) QTest::keyClicks(box, text);
    else box->insert(text);
}

void shoot(QWidget* w, const char* name) {
    // Pending events are processed so layout and painting are current before the grab; every glyph
    // on the screen must have been drawn.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(kwtest::screenshotPath(QString::fromUtf8(name))));
    EXPECT_EQ(kwtest::missingGlyphs(w), QStringList());
}

class MembersGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Loads the GUI resources, including the style sheet read next.
        kwInitGuiResources();
        // A CJK font, so the missing-glyph check in shoot has the characters to draw.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        QFile qss(QStringLiteral(":/kw/style.qss"));
        // The style sheet is applied only when the resource opens; TearDown clears it for the next
        // test.
        if (qss.open(QIODevice::ReadOnly)) qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
        SessionState& s = session();
        // A fresh session for 收银甲 holding every right, with the front printer off so checkout
        // prints nothing.
        s = SessionState();
        s.operatorName = QStringLiteral("收银甲");
        for (const QString& r : rightColumns()) s.rights.insert(r, QStringLiteral("T"));
        s.frontPrinter.enabled = QStringLiteral("F");
        db().exec(QStringLiteral("INSERT INTO czyh (操作员编号, 操作员姓名) VALUES ('002', '收银甲')"));
        // The cashier's open shift, with 200 yuan before the shift.
        db().exec(QStringLiteral("INSERT INTO jbb (操作员姓名, 当班前余额, 当班日期, 当班时间) VALUES ('收银甲', ?, '2026-05-02', '08:00:00')"),
                  {Money::fromYuan(200).toDb()});
        // 银卡 has a 0.95 discount and 20 initial points; both show up later in the form and at
        // checkout.
        db().exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率, 初始积分) VALUES ('金卡', 1, 100), ('银卡', 0.95, 20)"));
        db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0)"));
        db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式, 开台时间, 开台日期, 开台时刻, 服务员, 宾客人数) "
                                 "VALUES ('A1', '大厅', '占用', '房台免费', '2026-05-02 18:30:00', '2026-05-02', '18:30:00', '小王', 4)"));
        // Two of product 101 at 38 yuan put 76.00 on table A1.
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品类别, 成本单价, 销售单价, 打折比例) VALUES ('101', '宫保鸡丁', '热菜', ?, ?, 1)"),
                  {Money::fromYuan(12).toDb(), Money::fromYuan(38).toDb()});
        OrderEntry e(db(), session(), QStringLiteral("A1"), QStringLiteral("小王"), kwtest::leaseOf(stores, {QStringLiteral("A1")}));
        for (const ProductChoice& p : e.products())
            if (p.number == u"101") { ASSERT_FALSE(e.add(p, 2).refused()); }
        e.finish();
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        kwtest::StoreTest::TearDown();
    }
};
// Instantiated for SQLite only.
INSTANTIATE_TEST_SUITE_P(Engines, MembersGuiTest, testing::Values(kwtest::EngineParam::SQLite), kwtest::engineName);

TEST_P(MembersGuiTest, AddRechargePayWithTheCardAndHandOver) {
    // 1. Add a stored-value member; the form first refuses a password that differs.
    MemberManageDialog members;
    activate(&members);
    QWidget* memberPage = kwtest::child(&members, "memberPage");
    QStringList seen;
    {
        // The handlers and message-box answers are queued in the order the modals are expected to
        // appear; finished() tells whether all of them were used.
        kwtest::ModalScript script;
        script.on<MemberFormDialog>([&](MemberFormDialog* f) {
            type(f->numberBox(), QStringLiteral("8001"));
            type(f->nameBox(), QStringLiteral("张先生"));
            f->cardTypeBox()->setCurrentText(QStringLiteral("存储卡"));
            f->memberTypeBox()->setCurrentText(QStringLiteral("银卡"));
            // Records the points the form fills in from the chosen member type: 20 for 银卡.
            seen << f->pointsBox()->text();
            f->passwordCheck()->setChecked(true);
            type(f->passwordBox(), QStringLiteral("123456"));
            type(f->confirmationBox(), QStringLiteral("123457"));
            shoot(f, "member_form.png");
            // Clicked from the event loop after the handler returns, so the dialog's own modal
            // loop handles the save.
            QTimer::singleShot(0, f->saveButton(), &QPushButton::click);
        });
        script.box(QMessageBox::Ok);
        // After the mismatch box the form comes back with both password boxes emptied; unchecking
        // the password lets the save go through.
        script.on<MemberFormDialog>([&](MemberFormDialog* f) {
            seen << f->passwordBox()->text() << f->confirmationBox()->text();
            f->passwordCheck()->setChecked(false);
            QTimer::singleShot(0, f->saveButton(), &QPushButton::click);
        });
        kwtest::click(memberPage, "addButton");
        ASSERT_TRUE(script.finished());
        ASSERT_EQ(script.boxes().size(), 1u);
        EXPECT_EQ(script.boxes()[0].text, QStringLiteral("两次输入的密码不一致！"));
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("20"), QString(), QString()}));
    CellTableView* list = members.memberView();
    ASSERT_EQ(list->cells()->dataRows(), 1);
    EXPECT_EQ(list->selectedCells().value(McNumber), QStringLiteral("8001"));
    EXPECT_EQ(members.memberCount()->text(), QStringLiteral("会员总数：1"));

    // 2. Recharge 150 with 15 bonus: the confirmation, then the new balance in the list.
    {
        kwtest::ModalScript script;
        script.on<RechargeDialog>([&](RechargeDialog* r) {
            type(r->amountBox(), QStringLiteral("150"));
            type(r->bonusBox(), QStringLiteral("15"));
            shoot(r, "recharge.png");
            QTimer::singleShot(0, r->rechargeButton(), &QPushButton::click);
        });
        // Yes confirms the recharge, Ok closes the success box.
        script.box(QMessageBox::Yes).box(QMessageBox::Ok);
        kwtest::click(memberPage, "rechargeButton");
        ASSERT_TRUE(script.finished());
        ASSERT_EQ(script.boxes().size(), 2u);
        EXPECT_TRUE(script.boxes()[0].text.contains(QStringLiteral(" 充值金额：150")));
        // 150 paid plus 15 bonus makes 165.00; the points stay at the type's 20.
        EXPECT_EQ(script.boxes()[1].text, QStringLiteral("充值成功！\r\n 当前存储卡余额：165.00\r\n 当前积分：20"));
    }
    EXPECT_EQ(list->selectedCells().value(McBalance), QStringLiteral("165.00"));
    // Tab 1 lists recharge records; tab 0 is restored for the screenshot.
    members.tabs()->setCurrentIndex(1);
    EXPECT_EQ(members.rechargeView()->cells()->dataRows(), 1);
    EXPECT_EQ(members.rechargeCount()->text(), QStringLiteral("记录总数：1"));
    members.tabs()->setCurrentIndex(0);
    shoot(&members, "members.png");

    // The export takes the twelve shown columns; the password columns never leave the store.
    {
        QTemporaryDir dir;
        QString suggested;
        const QString xls = dir.filePath(QStringLiteral("members.xls"));
        // The chooser records the suggested path and answers with a file in the temporary
        // directory; it is reset right after the export.
        setExportPathChooser([&](const QString& path) { suggested = path; return xls; });
        kwtest::click(memberPage, "exportButton");
        setExportPathChooser(nullptr);
        EXPECT_TRUE(suggested.endsWith(QStringLiteral("/会员信息.xls"))) << suggested.toStdString();
        QFile f(xls);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The exported file is read as GB18030 text holding an HTML table.
        const QString html = QStringDecoder("GB18030").decode(f.readAll());
        for (const char* shown : {"会员编号", "联系电话", "登记日期", "存储卡余额", "当前状态", ">8001</td>", "165.00"})
            EXPECT_TRUE(html.contains(QString::fromUtf8(shown))) << shown;
        for (const char* hidden : {"密码", "启动失效日期", ">失效日期"}) EXPECT_FALSE(html.contains(QString::fromUtf8(hidden))) << hidden;
    }

    // 3. Pay the table's 76.00, 72.20 after the 银卡 discount, with the card.
    CommandOutcome o;
    o.screen = Screen::Checkout;
    o.table = QStringLiteral("A1");
    o.lease = kwtest::leaseOf(stores, {QStringLiteral("A1")});
    {
        kwtest::ModalScript script;
        script.on<CheckoutDialog>([&](CheckoutDialog* d) {
            activate(d);
            type(d->memberBox(), QStringLiteral("8001"));
            QTest::keyClick(d->memberBox(), Qt::Key_Return);
            d->kindButton(PaymentKind::StoredValue)->click();
            QTimer::singleShot(0, d->settleButton(), &QPushButton::click);
        });
        // The checkout dialog comes back after the receipt question and is rejected to leave the
        // screen.
        script.box(QMessageBox::No);   // no receipt
        script.on<CheckoutDialog>([](CheckoutDialog* d) { QTimer::singleShot(0, d, &QDialog::reject); });
        runCheckoutScreen(nullptr, o);
        ASSERT_TRUE(script.finished());
    }
    // The list is queried again to show the balance after checkout.
    kwtest::click(memberPage, "queryButton");
    EXPECT_EQ(list->cells()->cell(0, McBalance), QStringLiteral("92.80"));
    members.close();

    // 4. Hand over: the card payment is not takings; the recharge cash shows on its own.
    ShiftHandoverDialog h;
    activate(&h);
    EXPECT_EQ(h.figure(QStringLiteral("存储卡："))->text(), QStringLiteral("72.20"));
    EXPECT_EQ(h.figure(QStringLiteral("当班营业额："))->text(), QStringLiteral("0.00"));
    EXPECT_EQ(h.figure(QStringLiteral("会员充值："))->text(), QStringLiteral("150.00"));
    EXPECT_EQ(h.figure(QStringLiteral("交接总额："))->text(), QStringLiteral("200.00"));
    {
        kwtest::ModalScript script;
        script.box(QMessageBox::Ok);
        // Typing 300 exceeds the 200.00 total, so the message box appears and the box is reset to
        // the total, leaving nothing handed in.
        type(h.keptBackBox(), QStringLiteral("300"));
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(script.boxes()[0].text, QStringLiteral("预留金额不能大于交接总额！"));
    }
    EXPECT_EQ(h.keptBackBox()->text(), QStringLiteral("200.00"));
    EXPECT_EQ(h.handedInLabel()->text(), QStringLiteral("0.00"));
    type(h.keptBackBox(), QStringLiteral("50"));
    // 200.00 − 50 kept back = 150.00 handed in.
    EXPECT_EQ(h.handedInLabel()->text(), QStringLiteral("150.00"));
    shoot(&h, "shift_handover.png");
    h.tabs()->setCurrentIndex(1);
    shoot(&h, "shift_cash.png");
    h.tabs()->setCurrentIndex(0);
    {
        kwtest::ModalScript script;
        script.box(QMessageBox::Yes);
        kwtest::click(&h, "handOverButton");
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(script.boxes()[0].text, QStringLiteral("确定交班吗？"));
    }
    EXPECT_TRUE(h.handedOver());
    // The kept-back amount is saved in the curr/cr setting; the shift row is marked handed over
    // with 150 handed in.
    EXPECT_EQ(ReadSetting(QStringLiteral("curr"), QStringLiteral("cr")), QStringLiteral("50.00"));
    const Row shift = db().query(QStringLiteral("SELECT * FROM jbb")).first();
    EXPECT_EQ(shift.text(QStringLiteral("交班状态")), QStringLiteral("已交班"));
    EXPECT_EQ(Money::fromDb(shift.value(QStringLiteral("上交金额"))), Money::fromYuan(150));
    // The one bill settled at checkout is flagged in zdb's JB column.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM zdb WHERE JB = ?"), {true}).toInt(), 1);
}

// 交班管理 from the main window's toolbar: after the handover the window hides and the login
// screen is asked for.
TEST_P(MembersGuiTest, HandoverFromTheToolbarLogsOut) {
    MainWindow w;
    w.resize(1280, 800);
    w.show();
    QSignalSpy loggedOut(&w, &MainWindow::loggedOut);
    kwtest::ModalScript script;
    // Confirming the handover dialog's button is answered Yes by the box queued next.
    script.on<ShiftHandoverDialog>([](ShiftHandoverDialog* h) { kwtest::click(h, "handOverButton"); });
    script.box(QMessageBox::Yes);
    // Toolbar action 10 opens the handover screen.
    w.toolbarAction(10)->trigger();
    ASSERT_TRUE(script.finished());
    // One logout request, the window hidden and the session marked as handed over.
    EXPECT_EQ(loggedOut.count(), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(session().shiftHandedOver);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 交班状态 FROM jbb")).toString(), QStringLiteral("已交班"));
}

// The other screens open over the store, show what it holds and look tidy.
TEST_P(MembersGuiTest, OtherScreensScreenshots) {
    // An employee for the in-charge box and an income item name for the item box.
    db().exec(QStringLiteral("INSERT INTO ygb (员工编号, 员工姓名) VALUES ('E1', '小王')"));
    db().exec(QStringLiteral("INSERT INTO srxm (项目名称, 项目类型) VALUES ('押金', '收入')"));
    {
        MemberTypeDialog d;
        activate(&d);
        // The two seeded member types; row 1, column 1 is 银卡's 0.95 discount.
        EXPECT_EQ(d.view()->cells()->dataRows(), 2);
        EXPECT_EQ(d.view()->cells()->cell(1, 1), QStringLiteral("0.95"));
        shoot(&d, "member_types.png");
    }
    {
        IncomeExpenseDialog d;
        activate(&d);
        kwtest::ModalScript script;
        script.on<IncomeExpenseEntryDialog>([&](IncomeExpenseEntryDialog* e) {
            e->itemBox()->setCurrentText(QStringLiteral("押金"));
            e->inChargeBox()->setCurrentText(QStringLiteral("小王"));
            type(e->amountBox(), QStringLiteral("88"));
            shoot(e, "income_entry.png");
            QTimer::singleShot(0, e->confirmButton(), &QPushButton::click);
        });
        kwtest::click(&d, "addIncomeButton");
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(d.view()->cells()->dataRows(), 1);
        // The one added income of 88 makes up the whole total.
        EXPECT_EQ(d.totalLabel()->text(), QStringLiteral("合计金额：88.00"));
        shoot(&d, "income_expense.png");
    }
    {
        MemberConsumptionDialog d;
        activate(&d);
        shoot(&d, "member_consumption.png");
    }
}

} // namespace
