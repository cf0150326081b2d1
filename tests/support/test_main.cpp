#include <gtest/gtest.h>
#include <QCoreApplication>

// GUI test executables need a QApplication; logic tests a QCoreApplication is enough, but one
// main serves both: QApplication is only created when the GUI library is linked in.
#ifdef KW_GUI_TESTS
#include <QApplication>
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef KW_GUI_TESTS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
