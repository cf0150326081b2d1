// Start-up screens driven offscreen: login, initial cash, main window close, single instance.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/initial_cash_dialog.h"
#include "app/login.h"
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "data/money.h"
#include "data/settings.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "ui/numeric_edit.h"
#include "ui/single_instance.h"

namespace {

using kwtest::ModalScript;
using kwtest::screenshotPath;

// The click is queued rather than made directly, so it happens in the dialog's own event loop
// after the handler returns.
void typeAmountAndConfirm(kw::InitialCashDialog* d, const QString& amount) {
    d->amountBox()->setText(amount);
    QTimer::singleShot(0, d->confirmButton(), &QAbstractButton::click);
}

class LoginGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // The session is reset, so operator and shift state from an earlier test cannot leak into
        // this one.
        kw::session() = kw::SessionState();
        // A fixed application font keeps the saved screenshots independent of the machine's
        // default font.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    }
    // Counts the given operator's shifts that have not been handed over.
    int openShifts(const QString& name) {
        return db().query(QStringLiteral("SELECT * FROM jbb WHERE 操作员姓名 = ? AND 交班状态 = ?"),
                          {name, QStringLiteral("未交班")}).size();
    }
};

TEST_P(LoginGuiTest, FirstLoginAsksInitialCashThenStartsShift) {
    kw::LoginDialog login;
    login.show();
    ASSERT_TRUE(login.load());
    // admin is preselected in the name box.
    EXPECT_EQ(login.nameBox()->currentText(), QStringLiteral("admin"));
    EXPECT_TRUE(login.nameBox()->findText(QStringLiteral("admin")) >= 0);
    EXPECT_TRUE(login.grab().save(screenshotPath(QStringLiteral("login.png"))));

    QSignalSpy loggedIn(&login, &kw::LoginDialog::loggedIn);
    ModalScript script;
    // The handler runs when the cash dialog appears. It checks the default of 0.00, then enters
    // 150.50 and confirms.
    script.on<kw::InitialCashDialog>([](kw::InitialCashDialog* d) {
        EXPECT_EQ(d->amountBox()->text(), QStringLiteral("0.00"));
        EXPECT_TRUE(d->grab().save(screenshotPath(QStringLiteral("initial_cash.png"))));
        typeAmountAndConfirm(d, QStringLiteral("150.50"));
    });
    // login() returns only after the modal cash dialog has been confirmed.
    login.login();

    EXPECT_TRUE(script.finished());
    EXPECT_EQ(loggedIn.count(), 1);
    EXPECT_FALSE(login.isVisible());
    // The amount is saved to KW.ini under [curr] cr exactly as typed.
    EXPECT_EQ(kw::ReadSetting(QStringLiteral("curr"), QStringLiteral("cr")), QStringLiteral("150.50"));
    const kw::RowSet shift = db().query(QStringLiteral("SELECT 当班前余额 FROM jbb WHERE 操作员姓名 = ? AND 交班状态 = ?"),
                                        {QStringLiteral("admin"), QStringLiteral("未交班")});
    ASSERT_EQ(shift.size(), 1);
    // The raw value 1505000 stands for 150.50, so fromRaw counts in units of 0.0001.
    EXPECT_EQ(kw::Money::fromDb(shift.first().value(u"当班前余额")), kw::Money::fromRaw(1505000));
    EXPECT_EQ(kw::session().operatorName, QStringLiteral("admin"));
}

TEST_P(LoginGuiTest, OpenShiftLogsInWithoutCashDialog) {
    // An open shift already exists, so login must not ask for cash.
    kw::LoginService(db(), lockDb()).startShift(QStringLiteral("admin"));
    kw::LoginDialog login;
    login.show();
    ASSERT_TRUE(login.load());
    QSignalSpy loggedIn(&login, &kw::LoginDialog::loggedIn);

    // Any modal window or box here is a fault; the script records and closes it.
    ModalScript none;
    login.login();

    EXPECT_TRUE(none.unexpected().isEmpty()) << none.unexpected().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(none.boxes().empty());
    EXPECT_EQ(loggedIn.count(), 1);
    // Logging in to the open shift adds no second one.
    EXPECT_EQ(openShifts(QStringLiteral("admin")), 1);
}

TEST_P(LoginGuiTest, WrongPasswordsAreRefusedAndTheFifthEndsTheProgram) {
    kw::LoginDialog login;
    login.show();
    ASSERT_TRUE(login.load());
    QSignalSpy loggedIn(&login, &kw::LoginDialog::loggedIn);
    QSignalSpy exitRequested(&login, &kw::LoginDialog::exitRequested);

    struct Case { QString text, title; QMessageBox::Icon icon; int exits; };
    const Case wrong{QStringLiteral("用户密码错误，请重新输入！"), QStringLiteral("系统提示"), QMessageBox::NoIcon, 0};
    const Case fifth{QStringLiteral("密码错误次数频繁，自动退出系统！"), QStringLiteral("警告"), QMessageBox::Critical, 1};
    // The first four wrong tries get a plain box. The fifth gets a critical box and a request to
    // exit.
    const std::vector<Case> attempts{wrong, wrong, wrong, wrong, fifth};

    for (size_t i = 0; i < attempts.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ModalScript script;
        // Each message box is answered with Ok.
        script.box(QMessageBox::Ok);
        login.passwordBox()->setText(QStringLiteral("nope"));
        login.login();
        ASSERT_TRUE(script.finished());
        const auto& box = script.boxes().at(0);
        EXPECT_EQ(box.text, attempts[i].text);
        EXPECT_EQ(box.title, attempts[i].title);
        EXPECT_EQ(box.icon, attempts[i].icon);
        EXPECT_EQ(box.buttonCount, 1);
        // exitRequested is emitted only on the fifth try.
        EXPECT_EQ(exitRequested.count(), attempts[i].exits);
        if (attempts[i].exits == 0) {
            // After a refused try that does not end the program, the password box is cleared for
            // the next entry.
            EXPECT_TRUE(login.passwordBox()->text().isEmpty());
        }
    }
    EXPECT_EQ(loggedIn.count(), 0);
    // No try started a shift.
    EXPECT_EQ(openShifts(QStringLiteral("admin")), 0);
}

TEST_P(LoginGuiTest, UnopenableStoreOffersDataFolderAndRetries) {
    kw::setCurrentStores({});
    // A shared folder's store is switched to a rollback journal, which SQLite allows only
    // while no other connection holds it in WAL mode: the fixture's own must go first.
    stores = {};
    // These settings point the store at a folder that does not exist, so load() must fail.
    kw::WriteSetting(QStringLiteral("dt"), QStringLiteral("yxfs"), QStringLiteral("F"));
    kw::WriteSetting(QStringLiteral("dt"), QStringLiteral("Path"), home.path() + QStringLiteral("/missing"));
    kw::LoginDialog login;
    login.show();

    ModalScript failing;
    failing.box(QMessageBox::Ok);
    // The failing load shows a critical box that names the path, disables login and shows the
    // data-folder button.
    EXPECT_FALSE(login.load());
    ASSERT_TRUE(failing.finished());
    EXPECT_EQ(failing.boxes().at(0).icon, QMessageBox::Critical);
    EXPECT_TRUE(failing.boxes().at(0).text.contains(QStringLiteral("missing")));
    EXPECT_FALSE(login.loginButton()->isEnabled());
    EXPECT_FALSE(login.dataDirButton()->isHidden());

    ModalScript choose;
    // The file dialog is pointed at the fixture's data folder and accepted on the next turn of the
    // event loop.
    choose.on<QFileDialog>([this](QFileDialog* f) {
        f->setDirectory(dataDir);
        QTimer::singleShot(0, f, &QDialog::accept);
    });
    login.dataDirButton()->click();

    EXPECT_TRUE(choose.finished());
    // The chosen folder is saved in native separators. The store then loads: login is enabled
    // again and the button is hidden.
    EXPECT_EQ(kw::ReadSetting(QStringLiteral("dt"), QStringLiteral("Path")), QDir::toNativeSeparators(dataDir));
    EXPECT_TRUE(login.loginButton()->isEnabled());
    EXPECT_TRUE(login.dataDirButton()->isHidden());
    EXPECT_GE(login.nameBox()->findText(QStringLiteral("admin")), 0);
    EXPECT_EQ(kw::session().dataDir, dataDir);
}

TEST_P(LoginGuiTest, CashDialogCannotBeLeftWithoutAnAmount) {
    kw::InitialCashDialog dialog;
    using B = QMessageBox;
    ModalScript script;
    // The answers go in order: Ok to close, Ok to Escape, No to the first zero amount and Yes to
    // the second.
    script.box(B::Ok).box(B::Ok).box(B::No).box(B::Yes);
    script.on<kw::InitialCashDialog>([](kw::InitialCashDialog* d) {
        d->close();
        QTest::keyClick(d, Qt::Key_Escape);
        // An amount of zero asks for confirmation.
        typeAmountAndConfirm(d, QStringLiteral("0"));   // No keeps the screen open
        EXPECT_TRUE(d->isVisible());
        typeAmountAndConfirm(d, QStringLiteral("0"));
    });
    const int result = dialog.exec();

    EXPECT_TRUE(script.finished());
    // The dialog ends Accepted only after zero was confirmed with Yes.
    EXPECT_EQ(result, QDialog::Accepted);
    const QStringList expected{QStringLiteral("请先设置初始金额！"), QStringLiteral("请先设置初始金额！"),
                               QStringLiteral("确定初始金额为零吗？"), QStringLiteral("确定初始金额为零吗？")};
    ASSERT_EQ(script.boxes().size(), size_t(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(script.boxes()[i].text, expected[i]);
        EXPECT_EQ(script.boxes()[i].title, QStringLiteral("提示信息"));
    }
    // The confirmed zero is saved as "0".
    EXPECT_EQ(kw::ReadSetting(QStringLiteral("curr"), QStringLiteral("cr")), QStringLiteral("0"));
}

TEST_P(LoginGuiTest, MainWindowCloseAsksUnlessShiftWasHandedOver) {
    kw::MainWindow window;
    QSignalSpy exitRequested(&window, &kw::MainWindow::exitRequested);
    window.show();

    ModalScript no;
    no.box(QMessageBox::No);
    // close() returns false when the question is answered No, and the window stays open.
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(no.finished());
    EXPECT_EQ(no.boxes().at(0).text, QStringLiteral("确定退出本系统吗？"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(exitRequested.count(), 0);

    ModalScript yes;
    yes.box(QMessageBox::Yes);
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(yes.finished());
    EXPECT_EQ(exitRequested.count(), 1);

    // After a handover the window closes without the question.
    kw::session().shiftHandedOver = true;
    // A new window is created after the flag is set, so its close sees the handed-over session.
    kw::MainWindow handedOver;
    handedOver.show();
    QSignalSpy exit2(&handedOver, &kw::MainWindow::exitRequested);
    EXPECT_TRUE(handedOver.close());
    EXPECT_EQ(exit2.count(), 1);
}

TEST_P(LoginGuiTest, EmptyStoreOffersDemoDataOnce) {
    auto rows = [this](const char* table) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toLongLong();
    };
    kw::LoginDialog login;
    login.show();
    ASSERT_TRUE(login.load());
    // An empty store offers demo data.
    ASSERT_FALSE(login.demoButton()->isHidden());

    ModalScript no;
    no.box(QMessageBox::No);
    login.demoButton()->click();
    ASSERT_TRUE(no.finished());
    EXPECT_EQ(no.boxes().at(0).text,
              QStringLiteral("将在当前数据库中生成一家演示餐厅的数据（区域、餐台、菜品、员工、会员），是否继续？"));
    EXPECT_EQ(no.boxes().at(0).buttonCount, 2);
    EXPECT_EQ(rows("ctb"), 0);
    // Answering No writes nothing and keeps the offer.
    EXPECT_FALSE(login.demoButton()->isHidden());

    ModalScript yes;
    yes.box(QMessageBox::Yes);
    login.demoButton()->click();
    ASSERT_TRUE(yes.finished());
    // Answering Yes fills at least ctb and spb, hides the button and shows the note.
    EXPECT_GT(rows("ctb"), 0);
    EXPECT_GT(rows("spb"), 0);
    EXPECT_TRUE(login.demoButton()->isHidden());
    EXPECT_FALSE(login.demoNote()->isHidden());
    EXPECT_EQ(login.demoNote()->text(), QStringLiteral("演示数据已生成。"));

    // A store with tables and products does not offer it.
    kw::LoginDialog next;
    next.show();
    ASSERT_TRUE(next.load());
    EXPECT_TRUE(next.demoButton()->isHidden());
}

// This suite is created for SQLite only.
INSTANTIATE_TEST_SUITE_P(Engines, LoginGuiTest, testing::Values(kwtest::EngineParam::SQLite), kwtest::engineName);

TEST(MainWindowClock, DateAndWeekday) {
    struct Case { QDate date; const char16_t* text; };
    // The cases cover both ends of a week and a leap day. Months and days are zero-padded.
    const Case cases[] = {
        {QDate(2024, 1, 7), u"2024年01月07日 星期日"},
        {QDate(2024, 1, 8), u"2024年01月08日 星期一"},
        {QDate(2024, 1, 13), u"2024年01月13日 星期六"},
        {QDate(2024, 2, 29), u"2024年02月29日 星期四"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kw::MainWindow::dateText(c.date), QString::fromUtf16(c.text)) << c.date.toString().toStdString();
}

TEST(NumericEdit, AcceptsDigitsAndOneDecimalPoint) {
    struct Case { const char* typed; const char* shown; };
    // Letters and minus signs are dropped, a second decimal point is ignored and full-width digits
    // are refused.
    const Case cases[] = {{"12.50", "12.50"}, {"1a2-3", "123"}, {"1.2.3", "1.23"}, {"１２", ""}};
    for (const Case& c : cases) {
        kw::ui::NumericEdit edit;
        for (const QChar ch : QString::fromUtf8(c.typed)) {   // as typed, full-width keys included
            // The key code is 0 and only the text is given, so the edit must judge each character
            // by its text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&edit, &press);
        }
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

TEST(SingleInstance, OneCopyPerProgramDirectory) {
    QTemporaryDir a, b;
    kw::ui::SingleInstance first(a.path());
    // The first claim in a directory succeeds.
    ASSERT_TRUE(first.claim());
    QSignalSpy activated(&first, &kw::ui::SingleInstance::activateRequested);

    kw::ui::SingleInstance second(a.path());
    // A second claim in the same directory fails and asks the first to come forward.
    EXPECT_FALSE(second.claim());
    // qWaitFor keeps processing events for up to 10 seconds, so a signal delivered later through
    // the event loop can still arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return activated.count() == 1; }, 10000));

    kw::ui::SingleInstance otherHome(b.path());
    // Another program directory is independent and can be claimed.
    EXPECT_TRUE(otherHome.claim());
}

} // namespace
