#pragma once

#include <QString>
#include <QStringList>

namespace brivo::bot {

/// One run's command line.
struct BotOptions {
    enum class Scenario { Chat, Churn, Reconnect, Media };

    Scenario scenario = Scenario::Chat;
    QString url;    ///< rtmp://HOST:PORT/brivo or rtmps://...
    QString caFile; ///< rtmps: the authorities to trust ("" : the system's store)
    QString webUrl; ///< the web server's base; from the host of `url` when empty
    int sessions = 10;
    double rate = 1.0; ///< messages per second, all sessions together
    int seconds = 20;
    int rooms = 1;
    int cuts = 0;  ///< reconnect: connections cut in all
    int holds = 0; ///< reconnect: times a connection's data is held back
    int holdMs = 2000;
    int publishers = 1;  ///< media: sessions publishing the test pattern and tone (the first ones)
    int players = 2;     ///< media: sessions only playing them
    int maxGapMs = 1000; ///< media: the longest stretch of a publisher's pictures a player may miss
    double toggleMicEverySeconds = 0; ///< media: each publisher switches its microphone this often (0: never)
    bool lateJoin = false;            ///< media: players start at random times in the run's first half
    double loginRate = 200;           ///< sessions started per second
    QString accountPrefix;            ///< member accounts PREFIX<i> in place of guests
    QString password;
    QString namePrefix; ///< guest nicknames; random when empty
    QString runTag;     ///< shared by the processes of one run; random when empty
    QString jsonFile;
    qint64 serverPid = 0; ///< 0: the process listening on the url's port, if found
    int progressSeconds = 10;

    static QString scenarioName(Scenario s);
    /// Parses `args` (the subcommand first). On --help fills *help and returns true with
    /// nothing else set; on a bad line returns false with *error set.
    static bool parse(const QStringList& args, BotOptions* out, QString* help, QString* error);
    /// The overview that `brivo-bot --help` prints.
    static QString usage();
};

} // namespace brivo::bot
