#include <gtest/gtest.h>
#include <QCoreApplication>
#include "support/store_fixture.h"

// GUI test executables need a QApplication; logic tests a QCoreApplication is enough, but one
// main serves both: QApplication is only created when the GUI library is linked in.
#ifdef KW_GUI_TESTS
#include <QApplication>
#include "ui/app_look.h"
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // ctest lists the cases at test time, where there may be no display: listing needs no Qt.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (!qEnvironmentVariableIsSet("KW_SCREENSHOT_DIR")) qputenv("KW_SCREENSHOT_DIR", KW_DEFAULT_SCREENSHOT_DIR);
#ifdef KW_GUI_TESTS
    // The screen tests run on the smallest screen the front desk uses.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KW_TEST_SCREEN_CONFIG);
    QApplication app(argc, argv);
    // The program's own look (font, style sheet), so a case run alone draws what it draws
    // within the suite, and what the cashier sees.
    Q_INIT_RESOURCE(kw);
    kw::ui::applyAppLook(app);
#else
    QCoreApplication app(argc, argv);
#endif
    const int rc = RUN_ALL_TESTS();
    kwtest::dropPgDatabase();   // while the SQL drivers are still loaded
    return rc;
}
