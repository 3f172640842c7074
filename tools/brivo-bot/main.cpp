/*
 * Runs one bot scenario from the command line and turns its report into output and an exit code.
 * Options are parsed first, then the TLS trust is set, and only then is the scenario built and
 * started, so its connections see that trust. Progress lines go to stderr and the final report to
 * stdout. The process exits with 0 for a good report, 1 for a bad one and 2 for unusable options.
 */
#include "BotOptions.h"
#include "BotScenario.h"

#include "rtmp/Transport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>
#include <cstdio>

using namespace brivo::bot;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brivo-bot"));
    QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        out << BotOptions::usage();
        // A bare call prints the same text as --help but counts as a usage error.
        return args.isEmpty() ? 2 : 0;
    }
    BotOptions options;
    QString help;
    QString error;
    if (!BotOptions::parse(args, &options, &help, &error)) {
        err << "brivo-bot: " << error << "\n" << BotOptions::usage();
        return 2;
    }
    if (!help.isEmpty()) {
        out << help;
        return 0;
    }
    if (!options.caFile.isEmpty()) {
        const QList<QSslCertificate> authorities = brivo::rtmp::Transport::loadCaFile(options.caFile, &error);
        if (authorities.isEmpty()) {
            err << "brivo-bot: --ca: " << error << "\n";
            return 2;
        }
        // Every connection of the process, rtmps and https alike.
        QSslConfiguration::setDefaultConfiguration(brivo::rtmp::Transport::clientConfiguration(authorities));
    }
    BotScenario scenario(options);
    int status = 0;
    QObject::connect(&scenario, &BotScenario::finished, &app, [&](const BotReport& report) {
        out << report.toText();
        out.flush();
        // A failed JSON write is only reported on stderr; the exit code still follows the report
        // alone.
        if (!options.jsonFile.isEmpty()) {
            QFile f(options.jsonFile);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(QJsonDocument(report.toJson()).toJson());
            else
                err << "brivo-bot: cannot write " << options.jsonFile << "\n";
        }
        // Stored before quit(), because main returns this variable and ignores the result of
        // exec().
        status = report.ok() ? 0 : 1;
        QCoreApplication::quit();
    });
    scenario.setProgressSink([&err](const QString& line) {
        err << line << "\n";
        err.flush();
    });
    scenario.start();
    app.exec();
    return status;
}
