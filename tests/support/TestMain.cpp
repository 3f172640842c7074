#include <gtest/gtest.h>

#ifdef BRIVO_TEST_GUI
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Every test runs inside a Qt application so sockets, timers and queued signals work.
int main(int argc, char** argv) {
    // Test discovery runs the binaries outside ctest's environment; there is no display here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
