// Program entry: look and language, the program directory, one copy per directory, then the
// login screen; the main window appears after the first good login.
#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QSqlDatabase>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "data/app_info.h"
#include "data/paths.h"
#include "data/stores.h"
#include "demo/demo_data.h"
#include "ui/app_look.h"
#include "ui/message.h"
#include "ui/single_instance.h"

namespace {
// The process-wide stores hold Qt SQL connections, which must be closed while QApplication
// (and with it the SQL driver plugins) still exists: declared right after the application,
// this runs before its destructor on every way out of main().
struct StoresRelease {
    ~StoresRelease() {
        kw::releaseAllConnections();   // the stores and every other holder: report workers waiting for a screen too
        const QStringList left = QSqlDatabase::connectionNames();
        if (!left.isEmpty()) qWarning().noquote() << "connections still open at exit:" << left.join(QLatin1Char(' '));
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    StoresRelease releaseStoresFirst;
    Q_INIT_RESOURCE(kw);   // the resources live in a static library
    QApplication::setApplicationName(QStringLiteral("kw"));
    QApplication::setApplicationVersion(QString::fromLatin1(kw::kAppVersion));
    QApplication::setOrganizationName(QStringLiteral("kw"));

    kw::ui::applyAppLook(app);
    QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);

    kw::setProgramDir(kw::resolveProgramDir(QApplication::arguments()));

    kw::ui::SingleInstance instance(kw::programDir());
    if (!instance.claim()) return 0;
    QObject::connect(&instance, &kw::ui::SingleInstance::activateRequested,
                     &kw::ui::SingleInstance::activateTopWindow);

    // exit() rather than quit(): quit() would first send close events to every window, and
    // the main window would ask its question a second time.
    auto endProgram = [] { QCoreApplication::exit(0); };

    kw::LoginDialog login;
    kw::MainWindow* mainWindow = nullptr;
    QObject::connect(&login, &kw::LoginDialog::exitRequested, endProgram);
    QObject::connect(&login, &kw::LoginDialog::loggedIn, [&] {
        if (!mainWindow) {
            mainWindow = new kw::MainWindow;
            mainWindow->setAttribute(Qt::WA_DeleteOnClose, false);
            QObject::connect(mainWindow, &kw::MainWindow::exitRequested, endProgram);
            QObject::connect(mainWindow, &kw::MainWindow::loggedOut, &login, &kw::LoginDialog::showForLogin);
            mainWindow->refreshStatus();
            mainWindow->showAtStart();
            // --kitchen: a workstation in the kitchen works in the dispatch board; the table
            // board stays minimised behind it.
            if (QApplication::arguments().contains(QStringLiteral("--kitchen"))) {
                mainWindow->showMinimized();
                mainWindow->openKitchenBoard(true);
            }
            return;
        }
        mainWindow->refreshStatus();
        mainWindow->show();
    });

    // --demo: a new, empty store gets the demo restaurant before the first login; with
    // --history YEARS (1–10) also a busy house's settled bills of those years. Both speak on
    // stderr: --history is run from a terminal, and refused it must say why and fail.
    const kw::DemoRequest demo = kw::ParseDemoRequest(QApplication::arguments());
    if (demo.wanted) {
        QTextStream err(stderr);
        if (!demo.error.isEmpty()) {
            err << "kw: " << demo.error << Qt::endl;
            return 2;
        }
        try {
            kw::Stores stores = kw::OpenStores(kw::ReadStoreLocation());
            kw::setCurrentStores(stores);
            if (!kw::CanFillDemoRestaurant(*stores.main)) {
                err << "kw: " << kw::kStoreInUseForDemo << QStringLiteral("（已有餐台或商品；演示数据只能生成在新的空数据库中）") << Qt::endl;
                if (demo.history) return 1;
            } else {
                QElapsedTimer clock;
                clock.start();
                err << QStringLiteral("正在生成演示数据…") << Qt::endl;
                int shown = -5;
                kw::FillDemoRestaurant(*stores.main, demo.scale, [&](qint64 done, qint64 total) {
                    const int percent = int(done * 100 / qMax<qint64>(1, total));
                    if (percent / 5 == shown / 5 && done < total) return;   // a line every 5 %
                    shown = percent;
                    err << QStringLiteral("历史账单 %1 / %2（%3%）").arg(done).arg(total).arg(percent) << Qt::endl;
                });
                err << QStringLiteral("演示数据已生成，用时 %1 秒").arg(clock.elapsed() / 1000.0, 0, 'f', 1) << Qt::endl;
            }
        } catch (const kw::DbError& e) {
            err << "kw: " << e.message() << Qt::endl;
            if (demo.history) return 1;
            kw::ui::critical(nullptr, e.message(), QStringLiteral("系统提示"));
        }
    }

    login.show();
    login.load();
    // For the start-and-quit check of the tests: leave the normal way after a delay.
    if (const int ms = qEnvironmentVariableIntValue("KW_TEST_QUIT_AFTER_MS"); ms > 0)
        QTimer::singleShot(ms, &app, endProgram);
    const int rc = app.exec();
    delete mainWindow;
    return rc;
}
