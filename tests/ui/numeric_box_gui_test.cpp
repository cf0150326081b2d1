// Numeric boxes driven offscreen: typing or pasting past a box's range shows the message and
// leaves the text, and whatever the screen computed from it, as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/initial_cash_dialog.h"
#include "data/paths.h"
#include "data/settings.h"
#include "service/checkout.h"
#include "service/checkout_dialog.h"
#include "service/open_bill_dialog.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "support/lease_support.h"
#include "ui/numeric_edit.h"

using kw::ui::NumericEdit;
using kwtest::ModalScript;

namespace {

// Types into the box as the operator does, answering the messages it shows with OK.
std::vector<QString> typeInto(QLineEdit* box, const QString& keys, int expectedMessages) {
    // One OK answer is queued for each message expected. finished fails the check when fewer boxes
    // came up, and every box shown must carry the prompt title. The texts are returned in the
    // order the boxes appeared.
    ModalScript script;
    for (int i = 0; i < expectedMessages; ++i) script.box(QMessageBox::Ok);
    QTest::keyClicks(box, keys);
    EXPECT_TRUE(script.finished()) << keys.toStdString();
    std::vector<QString> texts;
    for (const auto& b : script.boxes()) {
        EXPECT_EQ(b.title, QStringLiteral("提示信息"));
        texts.push_back(b.text);
    }
    return texts;
}

// Each case starts from a text with the caret at its end, types the keys, and checks the text that
// remains plus the one message. Amount takes eight integer digits, so typing 123456789 is refused
// at the ninth and leaves 12345678. Quantity stops at five digits and Guests at four.
TEST(NumericEdit, EachRangeRefusesWhatGoesPastIt) {
    using R = NumericEdit::Range;
    struct Case { R range; const char* start; const char* keys; const char* shown; const char* message; };
    const Case cases[] = {
        {R::Amount, "", "99999999.99", "99999999.99", nullptr},
        {R::Amount, "99999999.99", "1", "99999999.99", "金额过大！"},   // the caret at the end: 99999999.991
        {R::Amount, "", "123456789", "12345678", "金额过大！"},
        {R::Quantity, "", "99999", "99999", nullptr},
        {R::Quantity, "", "123456", "12345", "数量过大！"},
        {R::Quantity, "", "1.5", "1.5", nullptr},
        {R::Guests, "", "12345", "1234", "宾客人数过大！"},
        {R::Guests, "", "1.5", "15", nullptr},                        // no point in a count, and no message for it
        {R::Guests, "", "00009999", "00009999", nullptr},            // leading zeros are no digits of the value
    };
    for (const Case& c : cases) {
        NumericEdit edit(c.range, QString::fromUtf8(c.start));
        // The caret goes to the end without selecting, so the keys are appended to the start text.
        edit.end(false);
        // The spy records each textEdited the box emitted, so the loop below can check that none
        // of them carried the refused text.
        QSignalSpy edited(&edit, &QLineEdit::textEdited);
        const std::vector<QString> messages = typeInto(&edit, QString::fromUtf8(c.keys), c.message ? 1 : 0);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown)) << c.keys;
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u) << c.keys;
            EXPECT_EQ(messages[0], QString::fromUtf8(c.message)) << c.keys;
            // The refused key reached no one: every textEdited carried a text the box still accepts.
            for (const QList<QVariant>& args : edited)
                EXPECT_TRUE(edit.refusalFor(args.at(0).toString()).isEmpty()) << args.at(0).toString().toStdString();
        }
    }
}

// Pasting over the selected text is refused as a whole, and the old value stays. Money is raw in
// ten-thousandths, so 12.50 is 125000.
TEST(NumericEdit, PastedAndProgramSetTexts) {
    NumericEdit edit(NumericEdit::Range::Amount, QStringLiteral("12.50"));
    edit.selectAll();
    QApplication::clipboard()->setText(QStringLiteral("12345678901234567890"));
    ModalScript script;
    script.box(QMessageBox::Ok);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("金额过大！"));
    EXPECT_EQ(edit.text(), QStringLiteral("12.50"));
    EXPECT_EQ(edit.money(), kw::Money::fromRaw(125000));

    // A text the program put there is not read as 0 unnoticed.
    edit.setText(QStringLiteral("12345678901234567890"));
    bool ok = true;
    EXPECT_TRUE(edit.money(&ok).isZero());
    EXPECT_FALSE(ok);
    edit.number(&ok);
    EXPECT_FALSE(ok);
}

// Each test starts from a fresh session with a cashier, plus one free table A1 in an area with no
// minimum charge.
class NumericBoxGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        kw::session() = kw::SessionState();
        kw::session().operatorName = QStringLiteral("收银甲");
        db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0)"));
        db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式, 宾客人数) VALUES ('A1', '大厅', '可用', '房台免费', 0)"));
    }
};
// Only the SQLite engine runs these dialogs.
INSTANTIATE_TEST_SUITE_P(Engines, NumericBoxGuiTest, testing::Values(kwtest::EngineParam::SQLite), kwtest::engineName);

// A1 has no lines, so all of an eight-digit payment shows as change. A ninth digit is refused, and
// the payment, the change and the received figure stay as they were.
TEST_P(NumericBoxGuiTest, CheckoutPaymentPastTheRangeChangesNoFigure) {
    kw::CheckoutDialog d(kw::Checkout::forTable(db(), kw::session(), QStringLiteral("A1")), {});
    d.show();
    NumericEdit* pay = d.paymentBox();
    EXPECT_TRUE(typeInto(pay, QStringLiteral("50123456"), 0).empty());
    EXPECT_EQ(d.changeLabel()->text(), QStringLiteral("50123456.00"));

    const std::vector<QString> messages = typeInto(pay, QStringLiteral("7"), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("金额过大！"));
    EXPECT_EQ(pay->text(), QStringLiteral("50123456"));
    EXPECT_EQ(d.checkout().payment(), kw::Money::fromYuan(50123456));
    EXPECT_EQ(d.changeLabel()->text(), QStringLiteral("50123456.00"));
    EXPECT_EQ(d.receivedLabel()->text(), QStringLiteral("0.00"));
}

// The refused fifth digit leaves 1234. The table stays available because no bill was opened.
TEST_P(NumericBoxGuiTest, GuestsPastTheRangeAreRefusedBeforeTheBillOpens) {
    kw::OpenBillContext ctx;
    ctx.table = QStringLiteral("A1");
    kw::OpenBillDialog d(ctx, kwtest::leaseOf(stores, {ctx.table}));
    d.show();
    d.guestsBox()->selectAll();
    const std::vector<QString> messages = typeInto(d.guestsBox(), QStringLiteral("12345"), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("宾客人数过大！"));
    EXPECT_EQ(d.guestsBox()->text(), QStringLiteral("1234"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = 'A1'")).toString(), QStringLiteral("可用"));
}

// A setting of 500 is written first. Neither the refused typing nor the refused paste changes it;
// only 确定 writes the 12345678 the box holds.
TEST_P(NumericBoxGuiTest, OpeningCashPastTheRangeIsNeitherWrittenNorZero) {
    ASSERT_TRUE(kw::WriteSetting(QStringLiteral("curr"), QStringLiteral("cr"), QStringLiteral("500")));
    kw::InitialCashDialog d;
    d.show();
    d.amountBox()->selectAll();
    std::vector<QString> messages = typeInto(d.amountBox(), QStringLiteral("123456789"), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("金额过大！"));
    EXPECT_EQ(d.amountBox()->text(), QStringLiteral("12345678"));

    // A pasted 20-digit amount is refused the same way.
    QApplication::clipboard()->setText(QStringLiteral("12345678901234567890"));
    d.amountBox()->selectAll();
    ModalScript paste;
    paste.box(QMessageBox::Ok);
    QTest::keyClick(d.amountBox(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(paste.finished());
    EXPECT_EQ(paste.boxes().at(0).text, QStringLiteral("金额过大！"));
    EXPECT_EQ(d.amountBox()->text(), QStringLiteral("12345678"));
    EXPECT_EQ(kw::ReadSetting(QStringLiteral("curr"), QStringLiteral("cr")), QStringLiteral("500"));

    // 确定 writes what the box holds, with no question about a zero amount.
    ModalScript none;
    d.confirmButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(none.boxes().empty());
    EXPECT_EQ(kw::ReadSetting(QStringLiteral("curr"), QStringLiteral("cr")), QStringLiteral("12345678"));
}

// When the dialog shows, its confirm button is clicked. The first failure is answered with Retry
// and the second with Cancel, which rejects the dialog. The program folder is restored before the
// checks, so a failing check cannot leave later tests pointed at the file.
TEST_P(NumericBoxGuiTest, OpeningCashNotWrittenIsToldAndCancelStartsNoShift) {
    // The program folder is a file: KW.ini cannot be written.
    const QString notAFolder = home.path() + QStringLiteral("/not a folder");
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    kw::setProgramDir(notAFolder);
    kw::InitialCashDialog d;
    d.amountBox()->setText(QStringLiteral("300"));
    ModalScript script;
    script.on<kw::InitialCashDialog>([](kw::InitialCashDialog* w) { QTimer::singleShot(0, w->confirmButton(), &QAbstractButton::click); })
          .box(QMessageBox::Retry)
          .box(QMessageBox::Cancel);
    const int result = d.exec();
    kw::setProgramDir(home.path());

    EXPECT_TRUE(script.finished());
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(script.boxes().size(), 2u);
    for (const auto& b : script.boxes()) {
        EXPECT_EQ(b.text, QStringLiteral("初始金额保存失败：无法写入配置文件KW.ini！"));
        EXPECT_EQ(b.icon, QMessageBox::Critical);
        EXPECT_EQ(b.buttonCount, 2);
    }
}

} // namespace
