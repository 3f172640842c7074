// brivo-rtmp: a command-line RTMP peer on the brivo RTMP library (see README.md).
#include "CapturePublishTask.h"
#include "ClientTasks.h"
#include "DecodePlayTask.h"
#include "JsonAmf.h"
#include "PlayTask.h"
#include "PublishTask.h"
#include "ServeTask.h"
#include "media/CodecTraits.h"
#include "rtmp/Transport.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace brivo;
using namespace brivo::tools;

namespace {

// Printed for help and after usage errors alike. The options named here have to stay in step with
// the two sets in parseArguments below, and the exit codes with the constants in Task.h.
const char* const kUsage = R"(usage: brivo-rtmp COMMAND ARGUMENTS [OPTIONS]

commands:
  connect URL                       connect, print the connect result's info object as JSON
  call URL METHOD [JSON_ARGS]       call METHOD, print its result as JSON; JSON_ARGS is a JSON
                                    array of the arguments (any other JSON value is one argument),
                                    in the tagged form of brivo-amf (integers 5, doubles 5.0)
  publish URL NAME FILE.flv         publish the file's tags live under NAME, paced by their
                                    timestamps (--fast: as fast as possible)
  publish URL NAME --test-pattern --test-tone
                                    publish live capture through the client's devices and
                                    encoders for --seconds N (default 10); either option alone
                                    publishes one medium
  play URL NAME OUT.flv             play NAME and record it as FLV ("-" for stdout) until
                                    --seconds N (default 10) pass or the publisher leaves
  play URL NAME --decode            play NAME through the client's decoders and print, each
                                    second, what was decoded (frames, size, codec; samples,
                                    rate, codec; the test pattern's frame counter)
  serve                             run a relay server accepting every connect, publish and play

URL is the application address: rtmp://host[:port]/app[/instance], or rtmps:// for RTMP over TLS

client options:
  --amf0 | --amf3      object encoding asked for in connect (default amf0)
  --args JSON          connection arguments after the command object (a JSON array)
  --timeout S          give up connecting (and waiting for a call result) after S seconds (15)
  --ca FILE            rtmps://: check the server's certificate against this PEM file's
                       authorities only (default: the system's trust store)
  --fast               publish: do not pace by timestamps
  --seconds N          play, capture publish: stop after N seconds
  --camera N           capture publish: camera N of the list (the test pattern is the last)
  --microphone N       capture publish: microphone N of the list (the test tone is the last)
  --video-codec C      capture publish: flv1 (default) or h264
  --audio-codec C      capture publish: speex (default, 16 kHz) or nellymoser
  --rate KHZ           capture publish: the Nellymoser rate (8, 11, 16, 22, 44; default 16)
  --stats              play: print a "stats {...}" JSON line to stderr at the end
  --verbose            print every status report to stderr
serve options:
  --port P             port to listen on (default 1935; 0 picks a free one, printed at start)
  --host ADDRESS       address to listen on (default 127.0.0.1)
  --record DIR         record each published stream to DIR/NAME.flv
  --echo               answer every call with its arguments (for testing call)

exit codes: 0 ok, 1 connect failed or rejected, 2 call or stream refused, 3 usage,
            4 file error, 5 time-out
)";

// An empty problem means help was asked for: the text goes to stdout and the result is 0.
// Otherwise the problem and the text go to stderr and the result is 3. Returning the code lets
// main leave with a single return statement.
int usage(const QString& problem = {}) {
    if (!problem.isEmpty())
        printErr(QStringLiteral("error: %1").arg(problem));
    std::fputs(kUsage, problem.isEmpty() ? stdout : stderr);
    return problem.isEmpty() ? Exit::Ok : Exit::Usage;
}

// SIGINT/SIGTERM arrive through a socket pair so they are handled on the event loop.
int g_signalFds[2] = {-1, -1};

// A signal handler may only call async-signal-safe functions, which rules out Qt but allows
// write(). The byte's value carries nothing; its arrival makes the other end of the pair readable
// and so wakes the event loop.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &c, 1);
}

// The command line after sorting, before any meaning is given to it. Keys and flags keep their
// leading dashes, so lookups use "--seconds", not "seconds".
struct Arguments {
    QStringList positional;
    QHash<QString, QString> values;
    QSet<QString> flags;
};

// Sorts arguments by spelling alone, so options may stand before, between or after the positional
// ones. Whether an option suits the command is not checked here. On failure the error is set and
// out may be partly filled.
bool parseArguments(const QStringList& args, Arguments& out, QString* error) {
    static const QSet<QString> withValue{"--args",       "--timeout",     "--seconds",     "--port",
                                         "--ca",         "--host",        "--record",      "--camera",
                                         "--microphone", "--video-codec", "--audio-codec", "--rate"};
    static const QSet<QString> flags{"--decode", "--amf0",         "--amf3",     "--fast",
                                     "--stats",  "--verbose",      "--echo",     "--help",
                                     "-h",       "--test-pattern", "--test-tone"};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (withValue.contains(a)) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            // The next argument is taken as the value whatever it looks like: "--seconds --fast"
            // stores "--fast" under "--seconds", and the number check rejects it later. A repeated
            // option keeps its last value.
            out.values.insert(a, args[++i]);
        } else if (flags.contains(a)) {
            out.flags.insert(a);
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else {
            // Only a double dash marks an unknown option, so a lone "-" lands here and can serve
            // as the stdout name for play.
            out.positional.append(a);
        }
    }
    return true;
}

// Both bounds are inclusive, and "nan" fails because its comparisons are false. The output is
// overwritten even on failure, so a caller's default survives only if this isn't called; callers
// therefore test for the option first.
bool toNumber(const QString& text, double min, double max, double& out) {
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && out >= min && out <= max;
}

} // namespace

// "a or b" from a codec table's names.
template <class Traits>
QString codecNames(std::span<const Traits> all) {
    QStringList names;
    for (const Traits& t : all)
        names << QLatin1String(t.name);
    return names.join(QLatin1String(" or "));
}

// Turns the capture options into Media, leaving the struct's defaults where an option is absent.
// On failure the struct may be half filled, so the caller must drop it and report the error.
bool parseCaptureMedia(const Arguments& a, CapturePublishTask::Media& media, QString* error) {
    // Reads one device option. An absent option is a success that leaves the optional empty, which
    // is how the code below tells "not given" from device 0.
    auto index = [&](const QString& option, std::optional<int>& out) {
        if (!a.values.contains(option))
            return true;
        double n;
        // Only whole numbers pass: "2" equals its int form, while "2.5" is cut to 2 and refused.
        // The comparison runs only after toNumber has filled n and bounded it, so the cast cannot
        // overflow.
        if (!toNumber(a.values[option], 0, 1000, n) || n != int(n)) {
            *error = option + QStringLiteral(" wants a device number");
            return false;
        }
        out = int(n);
        // One numbered device is enough to switch this on for both media.
        media.systemDevices = true;
        return true;
    };
    if (!index("--camera", media.camera) || !index("--microphone", media.microphone))
        return false;
    // The synthetic devices are the last of their lists: without system devices, index 0.
    if (a.flags.contains("--test-pattern") && !media.camera)
        media.camera = -1;
    // The test is for presence, not value, so an explicit --microphone 0 wins over --test-tone.
    // The stored -1 counts as present in the check below.
    if (a.flags.contains("--test-tone") && !media.microphone)
        media.microphone = -1;
    if (!media.camera && !media.microphone) {
        *error = QStringLiteral(
            "publish wants FILE.flv, or --test-pattern, --test-tone, --camera or --microphone");
        return false;
    }
    const QString video = a.values.value("--video-codec", QStringLiteral("flv1"));
    const media::VideoCodecTraits* videoCodec = media::VideoCodecTraits::named(video);
    // The name must equal the table's own spelling as well as being found, so the error can list
    // exactly the names that are accepted.
    if (!videoCodec || video != QLatin1String(videoCodec->name)) {
        *error = QStringLiteral("--video-codec wants %1").arg(codecNames(media::VideoCodecTraits::all()));
        return false;
    }
    media.videoCodec = videoCodec->codec;
    const QString audio = a.values.value("--audio-codec", QStringLiteral("speex"));
    const media::AudioCodecTraits* audioCodec = media::AudioCodecTraits::named(audio);
    if (!audioCodec || audio != QLatin1String(audioCodec->name)) {
        *error = QStringLiteral("--audio-codec wants %1").arg(codecNames(media::AudioCodecTraits::all()));
        return false;
    }
    media.audioCodec = audioCodec->codec;
    // Given in kHz and stored in Hz: 22 becomes 22000. The range check covers 5 to 48 only and
    // does not compare with the listed rates; it also applies when the codec is not Nellymoser.
    double khz = 16;
    if (a.values.contains("--rate") && !toNumber(a.values["--rate"], 5, 48, khz)) {
        *error = QStringLiteral("--rate wants kHz (8, 11, 16, 22 or 44)");
        return false;
    }
    media.nellymoserRate = int(khz * 1000);
    // Written straight into the struct, whose default of 10 stays when the option is missing. The
    // upper bound is one week.
    if (a.values.contains("--seconds") && !toNumber(a.values["--seconds"], 0.001, 86400 * 7, media.seconds)) {
        *error = QStringLiteral("--seconds wants a positive number");
        return false;
    }
    return true;
}

// Checks the whole command line and builds one task before anything runs; each mistake returns
// through usage() with no connection opened. Then it wires signals and the task's end to the event
// loop and queues the start.
int main(int argc, char** argv) {
    // A relay needs no GUI event-loop integration; Qt's own dispatcher costs less per wake-up.
    if (argc > 1 && std::strcmp(argv[1], "serve") == 0 && !qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // Has to follow the environment change above, since the event dispatcher is chosen when the
    // application object is constructed. That change looks only at the first argument, so "--port
    // 1936 serve" still serves, but with the default dispatcher.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brivo-rtmp"));

    Arguments a;
    QString error;
    if (!parseArguments(app.arguments().mid(1), a, &error))
        return usage(error);
    // Help wins over a missing command: the empty string passed to usage() then gives stdout and
    // exit code 0.
    if (a.flags.contains("--help") || a.flags.contains("-h") || a.positional.isEmpty())
        return usage(a.positional.isEmpty() && !a.flags.contains("--help") && !a.flags.contains("-h")
                         ? QStringLiteral("no command")
                         : QString());
    // Removing the command here means the counts below cover only its own arguments: "play URL
    // NAME OUT.flv" leaves three.
    const QString command = a.positional.takeFirst();
    const QStringList& pos = a.positional;

    ClientTask::Options client;
    // --amf3 wins if both encodings are given.
    client.encoding = a.flags.contains("--amf3") ? amf::Encoding::Amf3 : amf::Encoding::Amf0;
    client.verbose = a.flags.contains("--verbose");
    // The library's info lines are noise on a command line; warnings stay. QT_LOGGING_RULES wins.
    if (!client.verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("brivo.*.info=false\nbrivo.*.debug=false"));
    if (a.values.contains("--timeout")) {
        double s;
        if (!toNumber(a.values["--timeout"], 0, 86400, s))
            return usage(QStringLiteral("--timeout wants seconds"));
        // Seconds to milliseconds: 1.5 gives 1500. Zero is allowed and means no time-out, and the
        // largest value, 86400000, still fits an int.
        client.timeoutMs = int(s * 1000);
    }
    // The argument types pick the JSON overload from JsonAmf.h here, not the command-line parser
    // above.
    if (a.values.contains("--args") && !parseArguments(a.values["--args"], client.connectArgs, &error))
        return usage(QStringLiteral("--args: %1").arg(error));
    if (a.values.contains("--ca")) {
        const QList<QSslCertificate> authorities = rtmp::Transport::loadCaFile(a.values["--ca"], &error);
        if (authorities.isEmpty())
            return usage(QStringLiteral("--ca: %1").arg(error));
        // Replaces the default for the whole process, so it has to be set before a task opens its
        // connection.
        QSslConfiguration::setDefaultConfiguration(rtmp::Transport::clientConfiguration(authorities));
    }
    if (!pos.isEmpty())
        client.url = pos.first();

    // The unique_ptr owns the task; the three raw pointers only remember its concrete type,
    // because stopping early is not part of the Task interface. At most one of them is set, and
    // the signal handling below chooses by it.
    std::unique_ptr<Task> task;
    ServeTask* serve = nullptr;
    PlayTask* play = nullptr;
    DecodePlayTask* decodePlay = nullptr;
    if (command == QLatin1String("connect")) {
        if (pos.size() != 1)
            return usage(QStringLiteral("connect wants URL"));
        task = std::make_unique<ConnectTask>(client);
    } else if (command == QLatin1String("call")) {
        if (pos.size() < 2 || pos.size() > 3)
            return usage(QStringLiteral("call wants URL METHOD [JSON_ARGS]"));
        amf::ValueList args;
        if (pos.size() == 3 && !parseArguments(pos[2], args, &error))
            return usage(QStringLiteral("JSON_ARGS: %1").arg(error));
        task = std::make_unique<CallTask>(client, pos[1], args);
    } else if (command == QLatin1String("publish") && pos.size() == 2) {
        // Two positional arguments, URL and NAME, select live capture. A third one, the file,
        // leads to the next branch, which also reports every other count.
        CapturePublishTask::Media media;
        if (!parseCaptureMedia(a, media, &error))
            return usage(error);
        task = std::make_unique<CapturePublishTask>(client, pos[1], media);
    } else if (command == QLatin1String("publish")) {
        if (pos.size() != 3)
            return usage(QStringLiteral("publish wants URL NAME FILE.flv"));
        task = std::make_unique<PublishTask>(client, pos[1], pos[2], a.flags.contains("--fast"));
    } else if (command == QLatin1String("play") && a.flags.contains("--decode")) {
        // This branch must stay ahead of the plain play one, which would demand OUT.flv and refuse
        // the two arguments of --decode.
        if (pos.size() != 2)
            return usage(QStringLiteral("play --decode wants URL NAME"));
        double seconds = 10;
        if (a.values.contains("--seconds") && !toNumber(a.values["--seconds"], 0.001, 86400 * 7, seconds))
            return usage(QStringLiteral("--seconds wants a positive number"));
        auto p = std::make_unique<DecodePlayTask>(client, pos[1], seconds);
        decodePlay = p.get();
        task = std::move(p);
    } else if (command == QLatin1String("play")) {
        if (pos.size() != 3)
            return usage(QStringLiteral("play wants URL NAME OUT.flv"));
        double seconds = 10;
        if (a.values.contains("--seconds") && !toNumber(a.values["--seconds"], 0.001, 86400 * 7, seconds))
            return usage(QStringLiteral("--seconds wants a positive number"));
        auto p = std::make_unique<PlayTask>(client, pos[1], pos[2], seconds, a.flags.contains("--stats"));
        // Taken before the move below, which leaves p empty.
        play = p.get();
        task = std::move(p);
    } else if (command == QLatin1String("serve")) {
        if (!pos.isEmpty())
            return usage(QStringLiteral("serve takes options only"));
        // A double only because toNumber works in doubles; the range check makes the later cast to
        // quint16 fit. Port 0 is let through to ask for a free one.
        double port = 1935;
        if (a.values.contains("--port") && !toNumber(a.values["--port"], 0, 65535, port))
            return usage(QStringLiteral("--port wants 0..65535"));
        auto s =
            std::make_unique<ServeTask>(a.values.value("--host", QStringLiteral("127.0.0.1")), quint16(port),
                                        a.values.value("--record"), a.flags.contains("--echo"));
        serve = s.get();
        task = std::move(s);
    } else {
        return usage(QStringLiteral("unknown command %1").arg(command));
    }
    // Comes after the branches so that a wrong command or argument count is reported first. The
    // relay is exempt, as it has no URL.
    if (command != QLatin1String("serve") && !rtmp::RtmpUrl::parse(client.url).valid)
        return usage(QStringLiteral("not an rtmp:// address (nor rtmps://): %1").arg(client.url));

    std::unique_ptr<QSocketNotifier> signalNotifier;
    // End 0 is written by the signal handler and end 1 is watched by the loop. The handlers are
    // installed only if the pair exists; otherwise the signals keep the disposition they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) == 0) {
        signalNotifier = std::make_unique<QSocketNotifier>(g_signalFds[1], QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, task.get(), [&] {
            // Takes one byte per wake-up. Left unread, it would keep the socket readable and the
            // notifier firing.
            char c;
            [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], &c, 1);
            // The relay and both play tasks are asked to stop and end through their own path, so
            // play keeps what it recorded. Other tasks leave the loop at once with 130, the
            // shell's convention of 128 plus SIGINT's number 2, used here for SIGTERM too.
            if (serve)
                serve->stop();
            else if (play)
                play->interrupt();
            else if (decodePlay)
                decodePlay->interrupt();
            else
                QCoreApplication::exit(130);
        });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    // Writing to a pipe or socket whose reader has gone then fails with an error instead of
    // killing the process, which matters when play writes to stdout.
    std::signal(SIGPIPE, SIG_IGN);

    QObject::connect(task.get(), &Task::finished, &app, [](int code) { QCoreApplication::exit(code); });
    // Queued so that start() runs inside the event loop. A task that fails at once would otherwise
    // call exit() before exec(), where it has no effect, and the program would wait forever.
    QMetaObject::invokeMethod(task.get(), &Task::start, Qt::QueuedConnection);
    return app.exec();
}
