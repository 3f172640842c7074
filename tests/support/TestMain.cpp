#include <QTemporaryDir>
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
    // ctest runs many test processes at once: each keeps its own preference stores and settings
    // (the data and configuration folders), never the user's nor another process's.
    QTemporaryDir home;
    if (home.isValid()) {
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    }
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
