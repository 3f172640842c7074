// The room-switch reply (500 and 5,000 client records) through the client's own path (records
// read straight from the AMF3 bytes) and through librtmp on the same bytes, interleaved: each round runs
// every case once, and each figure is the median over rounds of our time against the peer's in that same
// round, so a machine whose speed drifts moves both sides alike. Usage:
//   bench_amf [FIXTURE_DIR_OR_FILE] [--rounds N] [--min-ms MS] [--only TEXT]
// --only runs just the cases whose name contains TEXT (and their peer), for a profiler.
// The fixture is looked for there, then in $BRIVO_FIXTURES, the shared fixtures folder and the
// copy in bench/amf/fixtures. The 5,000-record reply repeats the fixture's records with new ids.

#include "RoomSwitchFixture.h"
#include "amf/Amf0.h"
#include "amf/Amf3.h"
#include "amf/AmfRecords.h"
#include "chat/client/models/ClientRecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#ifdef BRIVO_HAVE_LIBRTMP
#include <librtmp/amf.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace brivo::amf;

namespace {

struct Case {
    std::string name;
    std::function<void()> run;
    bool skip = false;
    double usPerRun = 0; // this round
    std::vector<double> times;
};

/// Calibrated once: enough repetitions for min-ms per sample.
int repetitionsFor(const std::function<void()>& f, double minMs) {
    int n = 1;
    for (;;) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i)
            f();
        if (t.nsecsElapsed() / 1e6 >= minMs || n >= (1 << 20))
            return n;
        n *= 2;
    }
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Sizes {
    int records;
    QByteArray amf0;
    QByteArray amf3;
    Value value;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString where;
    int rounds = 15;
    double minMs = 20;
    QString only;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = args[++i].toInt();
        else if (args[i] == QLatin1String("--min-ms") && i + 1 < args.size())
            minMs = args[++i].toDouble();
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else if (!args[i].startsWith(QLatin1String("--")))
            where = args[i];
    }
    const QByteArray fixture = brivo::bench::loadRoomSwitchFixture(where);
    Value base;
    if (fixture.isEmpty() || !decodeAmf0(fixture, base)) {
        std::fprintf(stderr, "cannot load or decode %s\n", brivo::bench::kRoomSwitchFixture);
        return 1;
    }

    std::vector<Sizes> sizes;
    for (int times : {1, 10}) {
        Sizes s;
        s.value = times == 1 ? base : brivo::bench::scaledRoomSwitch(base, times);
        s.records = int(s.value.member(QStringLiteral("clientsOnline")).size());
        s.amf0 = encodeAmf0(s.value);
        s.amf3 = encodeAmf3(s.value);
        sizes.push_back(std::move(s));
    }

    for (const Sizes& s : sizes) {
        std::printf("\n== %d records: AMF0 %lld bytes, AMF3 %lld bytes\n", s.records,
                    qlonglong(s.amf0.size()), qlonglong(s.amf3.size()));
        std::vector<Case> cases;
        auto add = [&cases, &only](const char* name, std::function<void()> run) {
            const bool skip = !only.isEmpty() && !QString::fromLatin1(name).contains(only);
            cases.push_back(Case{name, std::move(run), skip, 0, {}});
        };
        // The client's path: the reply arrives in AMF3, its client records read straight into the
        // model's flat records, the rest as the client's tree.
        add("client path: AMF3 -> records", [&s] {
            QVariant reply;
            decodeAmf3Reply(s.amf3, brivo::ClientRecord::kClientsOnline, brivo::ClientRecord::schema(),
                            reply);
        });
        // The path before: the whole reply as a Value tree, then a QVariant tree.
        add("AMF3 -> Value -> QVariant", [&s] {
            Value v;
            decodeAmf3(s.amf3, v);
            QVariant tree = v.toVariant();
            Q_UNUSED(tree);
        });
        add("AMF0 -> Value -> QVariant", [&s] {
            Value v;
            decodeAmf0(s.amf0, v);
            QVariant tree = v.toVariant();
            Q_UNUSED(tree);
        });
        add("AMF0 -> Value", [&s] {
            Value v;
            decodeAmf0(s.amf0, v);
        });
        add("AMF3 -> Value", [&s] {
            Value v;
            decodeAmf3(s.amf3, v);
        });
        add("encode Value -> AMF0", [&s] {
            QByteArray b = encodeAmf0(s.value);
            Q_UNUSED(b);
        });
        add("encode Value -> AMF3", [&s] {
            QByteArray b = encodeAmf3(s.value);
            Q_UNUSED(b);
        });
        const size_t ours = cases.size();
#ifdef BRIVO_HAVE_LIBRTMP
        AMFObject decoded;
        if (AMF_Decode(&decoded, s.amf0.constData(), int(s.amf0.size()), FALSE) != s.amf0.size()) {
            std::fprintf(stderr, "librtmp cannot decode the fixture\n");
            return 1;
        }
        std::vector<char> out(size_t(s.amf0.size()) * 2 + 1024);
        add("librtmp AMF_Decode", [&s] {
            AMFObject obj;
            AMF_Decode(&obj, s.amf0.constData(), int(s.amf0.size()), FALSE);
            AMF_Reset(&obj);
        });
        add("librtmp AMF_Encode", [&decoded, &out] {
            // The top level is one unnamed object property.
            char* end = AMFProp_Encode(&decoded.o_props[0], out.data(), out.data() + out.size());
            Q_UNUSED(end);
        });
#endif
        std::vector<int> reps;
        for (Case& c : cases)
            reps.push_back(c.skip ? 0 : repetitionsFor(c.run, minMs));
        for (int r = 0; r < rounds; ++r) {
            for (size_t i = 0; i < cases.size(); ++i) {
                if (cases[i].skip)
                    continue;
                QElapsedTimer t;
                t.start();
                for (int k = 0; k < reps[i]; ++k)
                    cases[i].run();
                cases[i].usPerRun = double(t.nsecsElapsed()) / 1e3 / reps[i];
                cases[i].times.push_back(cases[i].usPerRun);
            }
        }
        // Median of the per-round ratios: peer time / our time (1.0 = as fast as librtmp).
        auto ratio = [&](size_t a, size_t peer) {
            std::vector<double> q;
            for (int r = 0; r < rounds; ++r)
                q.push_back(cases[peer].times[size_t(r)] / cases[a].times[size_t(r)]);
            return median(q);
        };
        std::printf("%-44s %12s %12s %14s\n", "case", "median us", "MB/s (AMF0)", "x librtmp");
        for (size_t i = 0; i < cases.size(); ++i) {
            if (cases[i].skip)
                continue;
            const double us = median(cases[i].times);
            const double mbps = double(s.amf0.size()) / us;
            std::string vs = "-";
#ifdef BRIVO_HAVE_LIBRTMP
            const bool encode = cases[i].name.rfind("encode", 0) == 0;
            if (i < ours && !cases[encode ? ours + 1 : ours].skip) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.2f %s", ratio(i, encode ? ours + 1 : ours),
                              encode ? "(Encode)" : "(Decode)");
                vs = buf;
            }
#else
            Q_UNUSED(ours);
            Q_UNUSED(ratio);
#endif
            std::printf("%-44s %12.1f %12.1f %14s\n", cases[i].name.c_str(), us, mbps, vs.c_str());
        }
#ifdef BRIVO_HAVE_LIBRTMP
        AMF_Reset(&decoded);
#endif
    }
    std::printf("\nratios: medians over %d interleaved rounds of librtmp's time / ours in the same round; "
                "MB/s counts the AMF0 form's bytes for every case\n",
                rounds);
    return 0;
}
