#include <QGuiApplication>
#include <gtest/gtest.h>

// Screen tests need a QGuiApplication; this main is taken instead of the shared one, which is
// built once for every test and so always makes a QCoreApplication.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests happens without the test environment, on machines without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
