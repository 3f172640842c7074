/*
 * Turns the bot's command line, a scenario word followed by options, into a BotOptions value.
 * parse() picks the scenario, asks flagsOf() for the options that scenario knows, has
 * QCommandLineParser read them, then checks the numbers and the combinations. It writes *out only
 * after the last check, so a caller never sees half-filled options. When help is asked for,
 * parse() returns true with *help set and leaves *out alone, so callers have to look at *help
 * first.
 */
#include "BotOptions.h"

#include <QCommandLineParser>
#include <QUrl>

namespace brivo::bot {

namespace {

struct Flag {
    QString name;
    QString value; ///< empty: a switch
    QString help;
};

// Options the scenario accepts, in the order the help lists them. The parser rejects a name that
// is absent here as unknown, so an option read in parse() has to be added here too.
QList<Flag> flagsOf(BotOptions::Scenario s) {
    QList<Flag> f{
        {"url", "URL", "The chat server, rtmp://HOST:PORT/brivo or rtmps://HOST:PORT/brivo."},
        {"ca", "FILE", "Check an rtmps server's certificate against this PEM file's authorities only."},
        {"seconds", "S", "How long the scenario runs."},
        {"rate", "MSGS_PER_S", "Room messages per second, all sessions together."},
        {"rooms", "K", "Spread the sessions over the first K rooms in list order."},
        {"json", "FILE", "Also write the report as JSON."},
        {"web", "URL",
         "The web server base (default http://HOST:8080/server, https://HOST:8443/server for rtmps)."},
        {"login-rate", "PER_S", "Sessions started per second (default 200)."},
        {"accounts", "PREFIX", "Log in as member accounts PREFIX0, PREFIX1, ... (see --password)."},
        {"password", "PASSWORD", "The accounts' password."},
        {"names", "PREFIX", "Guest nicknames PREFIX-0, PREFIX-1, ... (default random)."},
        {"tag", "TAG", "Mark of this run's messages; give the same to every process of a run."},
        {"server-pid", "PID", "The server process to measure (default: the one on the url's port)."},
        {"progress", "S", "Seconds between progress lines (default 10)."},
    };
    if (s == BotOptions::Scenario::Media) {
        f.append({"publishers", "P", "Sessions publishing \"Test pattern\" and \"Test tone\" (default 1)."});
        f.append({"players", "N", "Sessions that only play them (default 2)."});
        f.append({"max-gap-ms", "MS",
                  "Longest stretch of a publisher's pictures a player may miss (default 1000)."});
        f.append({"toggle-mic-every", "S",
                  "Each publisher switches its microphone every S seconds (hands-free and push-to-talk)."});
        // --cuts is defined here and again for Reconnect; a scenario is only one of the two, so
        // the name is added once.
        f.append({"cuts", "K", "Publishers' connections cut by a fault proxy, in all."});
        f.append({"late-join", "", "Players start at random times in the first half of the run."});
    } else {
        // Index 1 puts --sessions right after --url. Media has no such option, as parse() adds up
        // its publishers and players instead.
        f.insert(1, {"sessions", "N", "Simulated users in this process."});
    }
    if (s == BotOptions::Scenario::Reconnect) {
        f.append({"cuts", "K", "Connections cut by the fault proxy, in all."});
        f.append({"holds", "N", "Times a connection's data is held back."});
        f.append({"hold-ms", "MS", "How long data is held back (default 2000)."});
    }
    return f;
}

QString describe(BotOptions::Scenario s) {
    switch (s) {
    case BotOptions::Scenario::Chat:
        return QStringLiteral("N sessions in their rooms send numbered messages at the given rate; every "
                              "received message is checked for loss, duplication, order and delay.");
    case BotOptions::Scenario::Churn:
        return QStringLiteral("Sessions log in and out and switch rooms while messages flow; at the end "
                              "every session is back in its room with the right member list.");
    case BotOptions::Scenario::Reconnect:
        return QStringLiteral("The sessions connect through a fault proxy that cuts connections (and "
                              "holds data back); they must reconnect, log in again silently, return to "
                              "their room and lose nothing.");
    case BotOptions::Scenario::Media:
        return QStringLiteral("P sessions publish the test pattern and the test tone, the others play them "
                              "through the client's own streams; every picture's frame counter and "
                              "capture time are read, and the tone is listened for.");
    }
    // Reached only for a value outside the enum. With no default label above, a compiler can warn
    // about a scenario that has no text.
    return {};
}

} // namespace

// Gives back the word parse() accepts for the scenario. The two lists are separate and have to be
// changed together.
QString BotOptions::scenarioName(Scenario s) {
    switch (s) {
    case Scenario::Chat:
        return QStringLiteral("chat");
    case Scenario::Churn:
        return QStringLiteral("churn");
    case Scenario::Reconnect:
        return QStringLiteral("reconnect");
    case Scenario::Media:
        return QStringLiteral("media");
    }
    return {};
}

// The general help, written by hand: a change in flagsOf() doesn't reach it.
QString BotOptions::usage() {
    return QStringLiteral(
        "Usage: brivo-bot SCENARIO [options]\n"
        "Many headless clients against a chat server.\n\n"
        "  chat       --url rtmp://HOST:PORT/brivo --sessions N --rate MSGS_PER_S --seconds S [--rooms K] "
        "[--json FILE]\n"
        "  churn      --url ... --sessions N --seconds S\n"
        "  reconnect  --url ... --sessions N --cuts K [--seconds S]\n"
        "  media      --url ... --publishers P --players N --seconds S [--toggle-mic-every S] [--cuts K] "
        "[--late-join]\n\n"
        "brivo-bot SCENARIO --help lists every option. The exit status is 1 when a message was lost or "
        "duplicated, a session did not end in its room or a member list was wrong, or (media) a player "
        "did not see every publisher's pictures advance or did not hear the tone.\n");
}

bool BotOptions::parse(const QStringList& args, BotOptions* out, QString* help, QString* error) {
    // value(0) gives an empty string for an empty list, where at(0) would be out of range; that
    // case ends in the error below.
    const QString name = args.value(0);
    Scenario s;
    if (name == QLatin1String("chat"))
        s = Scenario::Chat;
    else if (name == QLatin1String("churn"))
        s = Scenario::Churn;
    else if (name == QLatin1String("reconnect"))
        s = Scenario::Reconnect;
    else if (name == QLatin1String("media"))
        s = Scenario::Media;
    else {
        *error = name.isEmpty() ? QStringLiteral("no scenario given")
                                : QStringLiteral("unknown scenario \"%1\"").arg(name);
        return false;
    }
    QCommandLineParser p;
    p.setApplicationDescription(describe(s));
    p.addHelpOption();
    const QList<Flag> flags = flagsOf(s);
    // An option with a value name expects a value after it; one without, such as --late-join, is a
    // plain switch.
    for (const Flag& f : flags)
        p.addOption(f.value.isEmpty() ? QCommandLineOption(f.name, f.help)
                                      : QCommandLineOption(f.name, f.help, f.value));
    QStringList line = args;
    // The parser takes the first entry as the program name, so the scenario word doesn't count as
    // a positional argument.
    line[0] = QStringLiteral("brivo-bot ") + name;
    // QCommandLineParser::parse() reports errors instead of ending the process as process() would,
    // so the caller decides what to print.
    if (!p.parse(line)) {
        *error = p.errorText();
        return false;
    }
    // Comes before the remaining checks, so chat --help works without --url.
    if (p.isSet(QStringLiteral("help"))) {
        *help = p.helpText();
        return true;
    }
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first());
        return false;
    }
    BotOptions o;
    o.scenario = s;
    bool allOk = true;
    // Reads one numeric option; an absent one keeps the value it has in a new BotOptions.
    // --seconds 0 with a minimum of 1 sets the error and clears allOk, but reading goes on, so
    // after several bad numbers the last message stays. The result has the type of current, so an
    // int loses its fraction: --sessions 2.7 gives 2.
    auto number = [&](const char* key, auto current, auto min) {
        const QString k = QLatin1String(key);
        if (!p.isSet(k))
            return current;
        bool ok = false;
        const double v = p.value(k).toDouble(&ok);
        if (!ok || v < double(min)) {
            *error = QStringLiteral("--%1 needs a number of at least %2").arg(k).arg(min);
            allOk = false;
            return current;
        }
        return decltype(current)(v);
    };
    o.url = p.value(QStringLiteral("url"));
    o.webUrl = p.value(QStringLiteral("web"));
    if (s != Scenario::Media)
        o.sessions = number("sessions", o.sessions, 1);
    o.seconds = number("seconds", o.seconds, 1);
    o.rate = number("rate", o.rate, 0);
    o.rooms = number("rooms", o.rooms, 1);
    o.loginRate = number("login-rate", o.loginRate, 1);
    o.serverPid = number("server-pid", o.serverPid, 1);
    o.progressSeconds = number("progress", o.progressSeconds, 1);
    // Options are queried only in the scenarios that define them, since QCommandLineParser warns
    // about names it doesn't know.
    if (s == Scenario::Reconnect) {
        o.cuts = number("cuts", o.cuts, 0);
        o.holds = number("holds", o.holds, 0);
        o.holdMs = number("hold-ms", o.holdMs, 1);
        // Without --seconds the run grows with the cuts per session: 100 cuts on 10 sessions give
        // 100 * 3 / 10 * 2 = 60 seconds. The integer division comes before the doubling. 10 cuts
        // on 10 sessions give 6, which is raised to 20.
        if (!p.isSet(QStringLiteral("seconds")))
            o.seconds = std::max(20, o.cuts * 3 / std::max(1, o.sessions) * 2);
    }
    if (s == Scenario::Media) {
        o.publishers = number("publishers", o.publishers, 1);
        o.players = number("players", o.players, 0);
        o.maxGapMs = number("max-gap-ms", o.maxGapMs, 1);
        o.toggleMicEverySeconds = number("toggle-mic-every", o.toggleMicEverySeconds, 0);
        o.cuts = number("cuts", o.cuts, 0);
        o.lateJoin = p.isSet(QStringLiteral("late-join"));
        o.sessions = o.publishers + o.players;
    }
    if (!allOk)
        return false;
    o.accountPrefix = p.value(QStringLiteral("accounts"));
    o.password = p.value(QStringLiteral("password"));
    o.namePrefix = p.value(QStringLiteral("names"));
    o.runTag = p.value(QStringLiteral("tag"));
    o.jsonFile = p.value(QStringLiteral("json"));
    o.caFile = p.value(QStringLiteral("ca"));
    const QUrl url(o.url);
    if (o.url.isEmpty() ||
        (url.scheme() != QLatin1String("rtmp") && url.scheme() != QLatin1String("rtmps")) ||
        url.host().isEmpty()) {
        *error = QStringLiteral("--url must be rtmp://HOST:PORT/brivo or rtmps://HOST:PORT/brivo");
        return false;
    }
    if (!o.accountPrefix.isEmpty() && o.password.isEmpty()) {
        *error = QStringLiteral("--accounts needs --password");
        return false;
    }
    *out = o;
    return true;
}

} // namespace brivo::bot
