// Program entry: look and language, the program directory, one copy per directory, then the
// login screen; the main window appears after the first good login.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QSqlDatabase>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "data/app_info.h"
#include "data/paths.h"
#include "data/stores.h"
#include "demo/demo_data.h"
#include "ui/message.h"
#include "ui/single_instance.h"

namespace {
// The process-wide stores hold Qt SQL connections, which must be closed while QApplication
// (and with it the SQL driver plugins) still exists: declared right after the application,
// this runs before its destructor on every way out of main().
struct StoresRelease {
    ~StoresRelease() {
        kw::setCurrentStores({});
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

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    QApplication::setFont(font);
    QFile qss(QStringLiteral(":/kw/style.qss"));
    if (qss.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(qss.readAll()));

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
    // --history YEARS (1–10) also a busy house's settled bills of those years.
    const QStringList args = QApplication::arguments();
    const qsizetype historyAt = args.indexOf(QStringLiteral("--history"));
    if (args.contains(QStringLiteral("--demo")) || historyAt > 0) {
        try {
            kw::DemoScale scale;
            if (historyAt > 0) {
                bool ok = false;
                const int years = args.value(historyAt + 1).toInt(&ok);
                if (!ok || years < 1 || years > 10) throw kw::DbError(QStringLiteral("--history 需要 1 到 10 之间的年数"));
                scale = kw::HistoryScale(years);
            }
            kw::Stores stores = kw::OpenStores(kw::ReadStoreLocation());
            if (kw::CanFillDemoRestaurant(*stores.main)) kw::FillDemoRestaurant(*stores.main, scale);
            kw::setCurrentStores(stores);
        } catch (const kw::DbError& e) {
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
