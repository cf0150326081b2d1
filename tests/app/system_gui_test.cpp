// The system screens driven offscreen: operators and the own password, system settings,
// data maintenance. Screenshots of every page go to the build tree.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QPrinterInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "app/data_maintenance.h"
#include "app/data_maintenance_dialog.h"
#include "app/login_dialog.h"
#include "app/operators_dialog.h"
#include "app/system_settings_dialog.h"
#include "data/database.h"
#include "data/ini_file.h"
#include "data/settings.h"
#include "report_engine/background_query.h"
#include "support/gui_support.h"
#include "support/store_fixture.h"
#include "ui/grid.h"
#include "ui/numeric_edit.h"

namespace {

using kwtest::ModalScript;
using kwtest::screenshotPath;

// Each test gets a fresh store from StoreTest. It then gets a default SessionState with only the
// operator fields set, so printer and other session fields left by an earlier test do not carry
// over. A CJK application font is set so the missingGlyphs checks run against it.
class SystemGuiTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        kw::session() = kw::SessionState();
        kw::session().operatorName = QStringLiteral("admin");
        kw::session().operatorNumber = QStringLiteral("001");
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    }
    // Every page of a tabbed screen: a screenshot each, and no caption without its glyphs.
    void shootPages(QWidget* screen, QTabWidget* tabs, const QString& prefix) {
        // Each tab index in turn is made current before grab(), so every screenshot shows that
        // page. Files are named prefix_index, e.g. prefix "system_settings" and tab 2 give
        // system_settings_2.png. The tab's caption goes into the failure message, so a missing
        // glyph can be traced to its page.
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            EXPECT_TRUE(screen->grab().save(screenshotPath(QStringLiteral("%1_%2.png").arg(prefix).arg(i))));
            EXPECT_EQ(kwtest::missingGlyphs(screen), QStringList()) << tabs->tabText(i).toStdString();
        }
    }
};
// Only the SQLite parameter is listed, so every TEST_P below runs once, against a SQLite store.
INSTANTIATE_TEST_SUITE_P(Engines, SystemGuiTest, testing::Values(kwtest::EngineParam::SQLite), kwtest::engineName);

// Editing and deleting admin are each refused with a box. Adding through the form then grows the
// grid from one row to two, and the store gains a second operator with the 系统管理 right.
TEST_P(SystemGuiTest, OperatorsAreAddedThroughTheFormAndAdminIsGuarded) {
    using kwtest::child;
    using kwtest::click;
    kw::OperatorsDialog list;
    list.show();
    auto* grid = child<kw::ui::Grid>(&list, "operatorGrid");
    // The test requires a fresh store to list only admin, in row 0, with the name in column 1.
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->cell(0, 1), QStringLiteral("admin"));

    // Row 0 (admin) is selected before both buttons, so both boxes concern the default user. One
    // Ok is queued per expected box, and finished() is asserted before boxes() is read.
    kwtest::clickRow(grid, 0);
    ModalScript guard;
    guard.box(QMessageBox::Ok).box(QMessageBox::Ok);
    click(&list, "editButton");
    click(&list, "deleteButton");
    ASSERT_TRUE(guard.finished());
    EXPECT_EQ(guard.boxes()[0].text, QStringLiteral("系统默认用户禁止修改！"));
    EXPECT_EQ(guard.boxes()[1].text, QStringLiteral("系统默认用户禁止删除！"));

    ModalScript add;
    // Number and name are filled, and the password is typed identically twice so the save is not
    // refused for a mismatch. allBox selects all 22 rights; the screenshot is taken before
    // saveButton is clicked.
    add.on<kw::OperatorEditDialog>([](kw::OperatorEditDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("添加操作员"));
        auto* rights = child<QListWidget>(d, "rightsList");
        EXPECT_EQ(rights->count(), 22);
        kwtest::retype(child<QLineEdit>(d, "numberEdit"), QStringLiteral("002"));
        kwtest::retype(child<QLineEdit>(d, "nameEdit"), QStringLiteral("张三"));
        kwtest::retype(child<QLineEdit>(d, "passwordEdit"), QStringLiteral("123"));
        kwtest::retype(child<QLineEdit>(d, "confirmEdit"), QStringLiteral("123"));
        click(d, "allBox");
        EXPECT_EQ(rights->selectedItems().size(), 22);
        click(d, "kitchenBox");
        EXPECT_FALSE(rights->isEnabled());
        // kitchenBox disables allBox as well as the rights list, so neither can change the 22
        // selected rights.
        EXPECT_FALSE(child<QCheckBox>(d, "allBox")->isEnabled());
        EXPECT_EQ(rights->selectedItems().size(), 22);   // the box changes no selection
        EXPECT_TRUE(d->grab().save(screenshotPath(QStringLiteral("operator_edit.png"))));
        EXPECT_EQ(kwtest::missingGlyphs(d), QStringList());
        click(d, "saveButton");
    });
    // This Ok is for the success box that follows the handler's save, and its text is checked
    // below.
    add.box(QMessageBox::Ok);
    click(&list, "addButton");
    ASSERT_TRUE(add.finished());
    EXPECT_EQ(add.boxes().at(0).text, QStringLiteral("操作员添加成功！"));
    ASSERT_EQ(grid->rowCount(), 2);
    // The new row reads number, name and status, in that order.
    EXPECT_EQ(grid->rowCells(1), (QStringList{QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("可用")}));
    EXPECT_TRUE(list.grab().save(screenshotPath(QStringLiteral("operators.png"))));
    // The count of 2 expects admin plus the new 002, whose selection of all 22 rights includes
    // 系统管理.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM czyh WHERE 系统管理 = ?"), {true}).toInt(), 2);

    // Editing shows the rights and leaves number and password alone.
    kw::OperatorEditDialog edit(QStringLiteral("002"));
    // Passing a number builds the dialog for an existing operator. The title and allBox reflect
    // the 22 rights saved above, without showing the dialog.
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("修改操作员"));
    EXPECT_TRUE(child<QCheckBox>(&edit, "allBox")->isChecked());
    EXPECT_FALSE(child<QLineEdit>(&edit, "numberEdit")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&edit, "passwordEdit")->isEnabled());
}

// A mismatch is refused and both new fields are emptied. A matching second try then passes a Yes
// confirmation and a notice. The old field stays empty throughout, so this test relies on an empty
// old password being accepted for admin.
TEST_P(SystemGuiTest, OwnPasswordMismatchEmptiesTheNewFields) {
    using kwtest::child;
    kw::ChangePasswordDialog d;
    d.show();
    EXPECT_TRUE(d.grab().save(screenshotPath(QStringLiteral("change_password.png"))));
    EXPECT_EQ(kwtest::missingGlyphs(&d), QStringList());
    auto* newEdit = child<QLineEdit>(&d, "newEdit");
    auto* confirmEdit = child<QLineEdit>(&d, "confirmEdit");
    kwtest::retype(child<QLineEdit>(&d, "oldEdit"), QString());
    kwtest::retype(newEdit, QStringLiteral("a"));
    kwtest::retype(confirmEdit, QStringLiteral("b"));
    ModalScript script;
    script.box(QMessageBox::Ok);
    kwtest::click(&d, "saveButton");
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("新密码两次输入不相同！"));
    EXPECT_TRUE(newEdit->text().isEmpty());
    EXPECT_TRUE(confirmEdit->text().isEmpty());

    // Tab moves focus to the confirm field as an operator would. keyClicks then types into the
    // emptied confirm field, so both fields hold "n".
    kwtest::retype(newEdit, QStringLiteral("n"));
    QTest::keyClick(newEdit, Qt::Key_Tab);
    QTest::keyClicks(confirmEdit, QStringLiteral("n"));
    ModalScript yes;
    // Two answers are queued: Yes for the confirmation question and Ok for the notice that the new
    // password is in effect.
    yes.box(QMessageBox::Yes).box(QMessageBox::Ok);
    QTest::keyClick(confirmEdit, Qt::Key_Return);   // 保存 is the default button
    ASSERT_TRUE(yes.finished());
    EXPECT_EQ(yes.boxes()[0].text, QStringLiteral("确定修改口令吗？"));
    EXPECT_EQ(yes.boxes()[1].text, QStringLiteral("新口令已经生效，请牢记新口令！"));
}

TEST_P(SystemGuiTest, SettingsPagesSaveAndGuard) {
    // Billing mode 包厢 uses period A from '08' to '12' at 5 yuan, and table A01 is bound to it, so
    // the mode counts as in use. In the grid, cell (1,1) shows period A as "8-12点5元/小时", without
    // the leading zero of '08'.
    db().exec(QStringLiteral("INSERT INTO jflx (name, A, A_S, A_E, AM) VALUES ('包厢', ?, '08', '12', ?)"), {true, kw::Money::fromYuan(5).toDb()});
    db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 计费方式) VALUES ('A01', '包厢')"));
    kw::SystemSettingsDialog d;
    d.show();
    shootPages(&d, d.tabs(), QStringLiteral("system_settings"));
    // Two rows are expected: the built-in mode listed first, and 包厢 in row 1.
    ASSERT_EQ(d.modes()->rowCount(), 2);
    EXPECT_EQ(d.modes()->cell(1, 1), QStringLiteral("8-12点5元/小时"));

    // Row 1 is 包厢, which A01 references, so deleteMode must refuse.
    d.modes()->selectRow(1);
    ModalScript inUse;
    inUse.box(QMessageBox::Ok);
    d.deleteMode();
    ASSERT_TRUE(inUse.finished());
    EXPECT_EQ(inUse.boxes()[0].text, QStringLiteral("此计费方式正在使用，禁止删除！"));

    // The fields follow their boxes; points of 0 are refused on save.
    EXPECT_FALSE(d.pointsAmount->isEnabled());
    d.pointsBox->setChecked(true);
    EXPECT_TRUE(d.pointsAmount->isEnabled());
    d.pointsAmount->setText(QStringLiteral("0"));
    // trayBox is ticked before the refused save. The empty Tray_tp read afterwards then shows the
    // refusal wrote nothing, not even the unrelated tray flag.
    d.trayBox->setChecked(true);
    ModalScript refused;
    refused.box(QMessageBox::Ok);
    d.saveBasic();
    ASSERT_TRUE(refused.finished());
    EXPECT_EQ(refused.boxes()[0].text, QStringLiteral("消费积分金额最少为1元！"));
    EXPECT_TRUE(kw::ReadSetting(QStringLiteral("Tray_tp"), QStringLiteral("tp")).isEmpty());

    // With 20 the save goes through. jfsz gets 积分单位 20, and Tray_tp becomes "T" from the trayBox
    // ticked before the refusal.
    d.pointsAmount->setText(QStringLiteral("20"));
    ModalScript saved;
    saved.box(QMessageBox::Ok);
    d.saveBasic();
    ASSERT_TRUE(saved.finished());
    EXPECT_EQ(saved.boxes()[0].text, QStringLiteral("重新启动软件设置生效。"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 积分单位 FROM jfsz")).toInt(), 20);
    EXPECT_EQ(kw::ReadSetting(QStringLiteral("Tray_tp"), QStringLiteral("tp")), QStringLiteral("T"));

    // A disabled kitchen printer is saved without a port.
    d.kitchen.box->setChecked(false);
    // Unticking the box disables only the port. The loop requires both buttons in the frame to
    // stay enabled, naming any disabled one by its text.
    EXPECT_FALSE(d.kitchen.port->isEnabled());
    const QList<QPushButton*> frameButtons = d.kitchen.frame->findChildren<QPushButton*>();
    ASSERT_EQ(frameButtons.size(), 2);
    for (QPushButton* b : frameButtons) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    // With an empty port the save still succeeds, because a disabled printer needs no port. The
    // session's kitchen printer then carries "F".
    d.kitchen.port->setCurrentText(QString());
    ModalScript printer;
    printer.box(QMessageBox::Ok);
    d.savePrinter(true);
    ASSERT_TRUE(printer.finished());
    EXPECT_EQ(printer.boxes()[0].text, QStringLiteral("下单小票打印机设置成功。"));
    EXPECT_EQ(kw::session().kitchenPrinter.enabled, QStringLiteral("F"));
}

TEST_P(SystemGuiTest, PrinterTestsReportTheirOutcome) {
    kw::SystemSettingsDialog d;
    d.show();
    d.tabs()->setCurrentIndex(2);
    // runTest queues one Ok, presses the test button for the given side, and waits up to 60000 ms
    // while processing events. The wait sits in an inner void lambda because
    // QTRY_VERIFY_WITH_TIMEOUT may return without a value, which runTest's Box return type would
    // not allow.
    auto runTest = [&](bool kitchen) {
        auto script = std::make_unique<ModalScript>();
        script->box(QMessageBox::Ok);
        d.testPrinter(kitchen);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(script->finished(), 60000); }();
        // When no box appeared, an empty Box is returned, so the callers' text checks fail on an
        // empty string instead of indexing an empty list.
        return script->boxes().empty() ? ModalScript::Box{} : script->boxes().front();
    };

    // Off as saved, or never saved (KW.ini without the key): nothing goes to the port, even
    // with the frame's box ticked.
    const QString ticket = home.path() + QStringLiteral("/kitchen.txt");
    // The frame is ticked and the port is a file in the temporary home. Looping over "F" and a
    // null string shows that the saved flag in the session, not the checkbox, decides whether
    // anything is written.
    d.kitchen.box->setChecked(true);
    d.kitchen.port->setCurrentText(ticket);
    for (const QString& saved : {QStringLiteral("F"), QString()}) {
        kw::session().kitchenPrinter.enabled = saved;
        EXPECT_EQ(runTest(true).text, QStringLiteral("小票打印机未启用。")) << saved.toStdString();
        EXPECT_FALSE(QFile::exists(ticket));
    }
    // Reloading the station settings from KW.ini, which holds no printer key in this test, must
    // give the same refusal and still no file.
    kw::LoadStationSettings(kw::session());
    EXPECT_EQ(runTest(true).text, QStringLiteral("小票打印机未启用。"));
    EXPECT_FALSE(QFile::exists(ticket));

    // The kitchen port here is a file: the test ticket must arrive there, in GBK.
    kw::session().kitchenPrinter.enabled = QStringLiteral("T");
    // The title is set so the ticket can be checked for it. Both checks compare against ini::toGbk
    // output because the file must hold GBK bytes.
    d.kitchen.title->setText(QStringLiteral("后厨"));
    EXPECT_EQ(runTest(true).text, QStringLiteral("测试小票已送到小票机。"));
    QFile written(ticket);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.contains(kw::ini::toGbk(QStringLiteral("下单小票打印机设置成功"))));
    EXPECT_TRUE(bytes.contains(kw::ini::toGbk(QStringLiteral("后厨"))));

    // A port inside a folder that does not exist makes the write fail, and the port error is shown
    // instead of the success text.
    d.kitchen.port->setCurrentText(home.path() + QStringLiteral("/no/such/folder/ticket.txt"));
    EXPECT_EQ(runTest(true).text, QStringLiteral("设置不成功！请检查端口是否正确。"));

    // A front port naming no installed printer fails with a Warning box. Its title is checked as
    // well as its text.
    d.front.port->setCurrentText(QStringLiteral("没有这台打印机"));
    const ModalScript::Box none = runTest(false);
    EXPECT_EQ(none.text, QStringLiteral("输出到打印机错误！"));
    EXPECT_EQ(none.title, QStringLiteral("输出到打印机"));
    EXPECT_EQ(none.icon, QMessageBox::Warning);

    // Through the CUPS-PDF queue of the test command, when there is one: a job must arrive.
    const QString queue = qEnvironmentVariable("KW_TEST_CUPS_PRINTER");
    const QString out = qEnvironmentVariable("KW_TEST_CUPS_OUT");
    // This part runs only when both variables are set and the queue is installed; otherwise the
    // test returns early and passes.
    if (queue.isEmpty() || out.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(queue)) return;
    // start is set one second back, so a PDF whose modification time falls in the same second as
    // the click still counts.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    d.front.port->setCurrentText(queue);
    d.front.title->setText(QStringLiteral("测试小票"));
    EXPECT_EQ(runTest(false).text, QStringLiteral("测试小票已送到打印机。"));
    QString found;
    // The output folder is polled for up to 60000 ms. A PDF counts only if it was modified since
    // start and is non-empty, so older or zero-length files are ignored.
    const bool arrived = QTest::qWaitFor([&] {
        for (const QFileInfo& f : QDir(out).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            if (f.lastModified() >= start && f.size() > 0) found = f.absoluteFilePath();
        return !found.isEmpty();
    }, 60000);
    EXPECT_TRUE(arrived) << "no job arrived in " << out.toStdString();
}

TEST_P(SystemGuiTest, MaintenanceBacksUpWithItsButtonAndGuardsTheRest) {
    kw::DataMaintenanceDialog d;
    d.show();
    shootPages(&d, d.tabs(), QStringLiteral("data_maintenance"));
    const QStringList captions{QStringLiteral("备份"), QStringLiteral("恢复"), QStringLiteral("清理"), QStringLiteral("开始")};
    // The button caption follows the tab: 0 backup, 1 restore, 2 clean, 3 start.
    for (int i = 0; i < 4; ++i) {
        d.tabs()->setCurrentIndex(i);
        EXPECT_EQ(d.actionButton()->text(), captions[i]);
    }

    // "清空全部数据" and the other five exclude each other.
    d.clearBoxes[1]->click();
    // Box 0 excludes the others: clicking it after 1 and 2 unchecks both. Clicking 3 afterwards
    // unchecks 0 and leaves 3 checked.
    d.clearBoxes[2]->click();
    d.clearBoxes[0]->click();
    EXPECT_FALSE(d.clearBoxes[1]->isChecked() || d.clearBoxes[2]->isChecked());
    d.clearBoxes[3]->click();
    EXPECT_FALSE(d.clearBoxes[0]->isChecked());
    EXPECT_TRUE(d.clearBoxes[3]->isChecked());

    // The backup runs from tab 0's button. The file is expected at BackupFileIn for the default
    // backup folder, the same helpers the dialog's code is checked against.
    d.tabs()->setCurrentIndex(0);
    ModalScript backup;
    backup.box(QMessageBox::Ok);
    d.actionButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(backup.finished(), 30000);
    EXPECT_EQ(backup.boxes()[0].text, kw::kBackupDone);
    EXPECT_TRUE(QFile::exists(kw::BackupFileIn(kw::DefaultBackupFolder())));

    // A missing restore file says so and changes nothing.
    d.tabs()->setCurrentIndex(1);
    // chosenFile makes the restore read fileEdit's path instead of the default restore file. A
    // path that does not exist is refused before anything is replaced, so mustEnd stays false.
    d.chosenFile->setChecked(true);
    d.fileEdit->setText(home.path() + QStringLiteral("/none.dat"));
    ModalScript missing;
    missing.box(QMessageBox::Ok);
    d.actionButton()->click();
    ASSERT_TRUE(missing.finished());
    EXPECT_TRUE(missing.boxes()[0].text.startsWith(QStringLiteral("恢复文件不存在：")));
    EXPECT_FALSE(d.mustEnd());

    // Tab 3's button optimises the database. The expected message keeps its two leading spaces.
    d.tabs()->setCurrentIndex(3);
    ModalScript compact;
    compact.box(QMessageBox::Ok);
    d.actionButton()->click();
    ASSERT_TRUE(compact.finished());
    EXPECT_EQ(compact.boxes()[0].text, QStringLiteral("  数据库优化成功！"));
}

TEST_P(SystemGuiTest, RestoreAndClearingEndTheProgram) {
    db().exec(QStringLiteral("INSERT INTO srxm (项目名称, 项目类型) VALUES ('房租', '支出')"));
    // The backup is taken while the 房租 row exists, and the row is deleted afterwards. A count of 1
    // after reopening therefore proves the restore brought the backup back.
    ASSERT_TRUE(kw::BackupStore(db().config(), kw::DefaultBackupFolder(), QDateTime::currentDateTime()).ok);
    db().exec(QStringLiteral("DELETE FROM srxm"));
    stores = {};   // as in the program, only the current stores hold the store open
    {
        // The dialog lives in a block, so it is destroyed before the stores are reopened below.
        kw::DataMaintenanceDialog d;
        d.show();
        d.tabs()->setCurrentIndex(1);
        ModalScript restore;
        // Yes confirms restoring from the default restore file, whose native path appears in the
        // question, and Ok closes the success box.
        restore.box(QMessageBox::Yes).box(QMessageBox::Ok);
        d.actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(restore.finished(), 60000);
        ASSERT_EQ(restore.boxes().size(), 2u);
        EXPECT_EQ(restore.boxes()[0].text, QStringLiteral("确定从 ") + QDir::toNativeSeparators(kw::DefaultRestoreFile()) + QStringLiteral(" 中恢复数据吗？"));
        EXPECT_EQ(restore.boxes()[1].text, QStringLiteral("数据恢复成功，请重新登陆！"));
        EXPECT_TRUE(d.mustEnd());
        EXPECT_FALSE(kw::hasCurrentStores());   // this program let go of the replaced store
    }
    // The restored file is reopened from dataDir and made current again, so db() reads the
    // restored data.
    stores = kw::OpenSqliteStores(dataDir, false);
    kw::setCurrentStores(stores);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM srxm")).toInt(), 1);

    kw::DataMaintenanceDialog d;
    d.show();
    // Cleaning with no box ticked is refused with a prompt to choose.
    d.tabs()->setCurrentIndex(2);
    ModalScript nothing;
    nothing.box(QMessageBox::Ok);
    d.actionButton()->click();
    ASSERT_TRUE(nothing.finished());
    EXPECT_EQ(nothing.boxes()[0].text, QStringLiteral("请选择要清理的数据。"));

    // Yes confirms the clean and Ok closes the notice. Afterwards the finance table srxm is empty
    // and the dialog asks the program to end.
    d.clearBoxes[5]->click();   // 清空财务数据
    ModalScript clear;
    clear.box(QMessageBox::Yes).box(QMessageBox::Ok);
    d.actionButton()->click();
    ASSERT_TRUE(clear.finished());
    EXPECT_EQ(clear.boxes()[0].text, QStringLiteral("确定清理数据吗？（建议先备份数据）"));
    EXPECT_EQ(clear.boxes()[1].text, QStringLiteral("数据清理成功，请重新登陆！"));
    EXPECT_TRUE(d.mustEnd());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM srxm")).toInt(), 0);
}

// 数据维护 → 数据恢复 on a single workstation, with the connections the running program holds:
// the login screen's stores and a report screen's worker. The restore lets go of all of them.
TEST_P(SystemGuiTest, RestoreThroughTheScreenClosesThisProgramsConnections) {
    db().exec(QStringLiteral("INSERT INTO srxm (项目名称, 项目类型) VALUES ('房租', '支出')"));
    ASSERT_TRUE(kw::BackupStore(db().config(), kw::DefaultBackupFolder(), QDateTime::currentDateTime()).ok);
    db().exec(QStringLiteral("DELETE FROM srxm"));
    // The config is copied before the stores are dropped, so openConnections can still count
    // connections to the same store afterwards.
    const kw::StoreConfig config = db().config();
    stores = {};
    kw::setCurrentStores({});

    kw::LoginDialog login;
    // load() opens the login screen's stores. The worker's error callback expects an empty error,
    // so a failed query fails the test.
    ASSERT_TRUE(login.load());
    kw::BackgroundQuery worker;
    worker.start(kw::mainStore(), [](kw::Database& w, const std::atomic<bool>&) { w.query(QStringLiteral("SELECT COUNT(*) FROM zdb")); },
                 [](const QString& error) { EXPECT_EQ(error, QString()); });
    worker.wait();
    {
        // A report screen that went before: its worker waits, connection open, for the next.
        kw::BackgroundQuery gone;
        gone.start(kw::mainStore(), [](kw::Database& w, const std::atomic<bool>&) { w.query(QStringLiteral("SELECT COUNT(*) FROM zdb")); },
                   [](const QString&) {});
        gone.wait();
    }
    // At least three connections are expected: the login screen's and one left by each worker,
    // including the one whose object has gone out of scope.
    ASSERT_GE(kw::Database::openConnections(config), 3);

    kw::DataMaintenanceDialog d;
    d.show();
    d.tabs()->setCurrentIndex(1);
    ModalScript restore;
    restore.box(QMessageBox::Yes).box(QMessageBox::Ok);
    d.actionButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(restore.finished(), 60000);
    ASSERT_EQ(restore.boxes().size(), 2u);
    EXPECT_EQ(restore.boxes()[1].text, kw::kRestoreDone);
    EXPECT_TRUE(d.mustEnd());
    // After the restore no connection to the store remains. The restore has let go of the login
    // screen's stores and both workers' connections.
    EXPECT_EQ(kw::Database::openConnections(config), 0);

    stores = kw::OpenSqliteStores(dataDir, false);
    kw::setCurrentStores(stores);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM srxm")).toInt(), 1);
}

// A restore that fails (another program holds the file) leaves the session on its own store,
// although KW.ini names another one by now (changed in 系统设置, effective at the next start).
TEST_P(SystemGuiTest, AFailedRestoreKeepsTheSessionOnItsStore) {
    db().exec(QStringLiteral("INSERT INTO srxm (项目名称, 项目类型) VALUES ('房租', '支出')"));
    ASSERT_TRUE(kw::BackupStore(db().config(), kw::DefaultBackupFolder(), QDateTime::currentDateTime()).ok);
    // inUse is the absolute path of the current store file, checked at the end to show the session
    // still uses it.
    const QString inUse = QFileInfo(db().config().sqlitePath).absoluteFilePath();
    const QString other = home.path() + QStringLiteral("/other");
    // A store is created under other, and KW.ini is then pointed at it (yxfs F, Path other).
    // Anything that reopened from KW.ini would therefore land on other instead of inUse.
    kw::OpenSqliteStores(other, true);
    ASSERT_TRUE(kw::WriteSetting(QStringLiteral("dt"), QStringLiteral("yxfs"), QStringLiteral("F")));
    ASSERT_TRUE(kw::WriteSetting(QStringLiteral("dt"), QStringLiteral("Path"), other));
    stores = {};

    {
        // A separate connection named other-program opens the same file and runs a query, so the
        // file is held while the restore is attempted.
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
        holder.setDatabaseName(inUse);
        ASSERT_TRUE(holder.open());
        QSqlQuery(holder).exec(QStringLiteral("SELECT COUNT(*) FROM srxm"));

        kw::DataMaintenanceDialog d;
        d.show();
        d.tabs()->setCurrentIndex(1);
        ModalScript restore;
        restore.box(QMessageBox::Yes).box(QMessageBox::Ok);
        d.actionButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(restore.finished(), 60000);
        ASSERT_EQ(restore.boxes().size(), 2u);
        // The restore must fail: the notice starts with kRestoreFailed, the failure reason follows
        // and is printed on mismatch, and mustEnd stays false.
        EXPECT_TRUE(restore.boxes()[1].text.startsWith(kw::kRestoreFailed)) << restore.boxes()[1].text.toStdString();
        EXPECT_FALSE(d.mustEnd());
        holder.close();
    }
    // removeDatabase is called only after holder has left its block, since Qt expects no live
    // QSqlDatabase handle for a connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    // The session still has stores, pointed at inUse, with the 房租 row counted once, so the failed
    // restore left the original store in use.
    ASSERT_TRUE(kw::hasCurrentStores());
    EXPECT_EQ(QFileInfo(kw::mainStore().config().sqlitePath).absoluteFilePath(), inUse);
    EXPECT_EQ(kw::mainStore().scalar(QStringLiteral("SELECT COUNT(*) FROM srxm")).toInt(), 1);
}

} // namespace
