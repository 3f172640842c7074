#include "AppSetup.h"

#include "BrivoApp.h"
#include "preloader/Config.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Per-call and per-message traces are for debugging; QT_LOGGING_RULES turns them back on.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("brivo.*.debug=false"));
    QGuiApplication::setApplicationName(QStringLiteral("brivo"));
    QGuiApplication::setOrganizationName(QStringLiteral("brivo"));

    // --config FILE, else config.xml in the config folder, else the built-in addresses.
    brivo::Config::getInstance()->loadFromArguments(QGuiApplication::arguments());
    // A CA file in it: rtmps and https trust its authorities only.
    brivo::Config::getInstance()->applyTlsTrust();

    brivo::app::setup(app);
    QQmlApplicationEngine engine;
    if (!brivo::app::loadMain(engine))
        return 1;
    brivo::BrivoApp::getInstance()->start();
    return QGuiApplication::exec();
}
