// Decoding and encoding a room-switch reply (500 client records) in both encodings, with
// librtmp's AMF0 decoder on the same bytes as the peer. Usage:
//   bench_amf [FIXTURE_DIR_OR_FILE] [--benchmark_...]
// The fixture is looked for there, then in $BRIVO_FIXTURES, the shared fixtures folder and the
// copy in bench/amf/fixtures.

#include "amf/Amf0.h"
#include "amf/Amf3.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>

#ifdef BRIVO_HAVE_LIBRTMP
#include <librtmp/amf.h>
#endif

#include <cstdio>
#include <map>
#include <set>
#include <string>

using namespace brivo::amf;

namespace {

const char* kFixture = "room-switch-500.amf0";

QByteArray g_amf0;
QByteArray g_amf3;
Value g_value;

QByteArray loadFixture(QString where) {
    QStringList candidates;
    if (!where.isEmpty())
        candidates << where;
    if (!qEnvironmentVariableIsEmpty("BRIVO_FIXTURES"))
        candidates << qEnvironmentVariable("BRIVO_FIXTURES");
    candidates << QStringLiteral(BRIVO_FIXTURES_DEFAULT) << QStringLiteral(BRIVO_REPO_FIXTURES);
    for (const QString& c : candidates) {
        const QString path = QFileInfo(c).isDir() ? c + QLatin1Char('/') + QLatin1String(kFixture) : c;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "fixture: %s\n", qPrintable(path));
            return f.readAll();
        }
    }
    return {};
}

void decodeAmf0Value(benchmark::State& state) {
    for (auto _ : state) {
        Value v;
        if (!decodeAmf0(g_amf0, v))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(state.iterations() * g_amf0.size());
}

void decodeAmf0Variant(benchmark::State& state) {
    for (auto _ : state) {
        Value v;
        decodeAmf0(g_amf0, v);
        QVariant tree = v.toVariant();
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(state.iterations() * g_amf0.size());
}

void decodeAmf0Direct(benchmark::State& state) {
    for (auto _ : state) {
        QVariant tree;
        if (!decodeAmf0ToVariant(g_amf0, tree))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(state.iterations() * g_amf0.size());
}

void encodeAmf0Value(benchmark::State& state) {
    for (auto _ : state) {
        QByteArray b = encodeAmf0(g_value);
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(state.iterations() * g_amf0.size());
}

void decodeAmf3Value(benchmark::State& state) {
    for (auto _ : state) {
        Value v;
        if (!decodeAmf3(g_amf3, v))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(state.iterations() * g_amf3.size());
}

void decodeAmf3Variant(benchmark::State& state) {
    for (auto _ : state) {
        Value v;
        decodeAmf3(g_amf3, v);
        QVariant tree = v.toVariant();
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(state.iterations() * g_amf3.size());
}

void encodeAmf3Value(benchmark::State& state) {
    for (auto _ : state) {
        QByteArray b = encodeAmf3(g_value);
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(state.iterations() * g_amf3.size());
}

#ifdef BRIVO_HAVE_LIBRTMP
void librtmpDecodeAmf0(benchmark::State& state) {
    for (auto _ : state) {
        AMFObject obj;
        const int used = AMF_Decode(&obj, g_amf0.constData(), int(g_amf0.size()), FALSE);
        if (used != g_amf0.size())
            state.SkipWithError("librtmp decode failed");
        benchmark::DoNotOptimize(obj);
        AMF_Reset(&obj);
    }
    state.SetBytesProcessed(state.iterations() * g_amf0.size());
}
#endif

/// Prints each figure in MB/s and as a ratio of librtmp's AMF0 decoding, measured in this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the mean stands for the benchmark.
        for (const Run& r : runs) {
            const auto it = r.counters.find("bytes_per_second");
            if (it == r.counters.end())
                continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean")
                m_rates[r.run_name.function_name] = it->second.value;
            else if (r.run_type == Run::RT_Iteration && !m_means.count(r.run_name.function_name))
                m_rates[r.run_name.function_name] = it->second.value;
            if (r.run_type == Run::RT_Aggregate)
                m_means.insert(r.run_name.function_name);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto peer = m_rates.find("librtmp/AMF_Decode/amf0");
        std::printf("\n%-32s %10s %10s\n", "benchmark", "MB/s", "x librtmp");
        for (const auto& [name, rate] : m_rates) {
            if (peer != m_rates.end())
                std::printf("%-32s %10.1f %10.2f\n", name.c_str(), rate / 1e6, rate / peer->second);
            else
                std::printf("%-32s %10.1f %10s\n", name.c_str(), rate / 1e6, "-");
        }
    }

private:
    std::map<std::string, double> m_rates;
    std::set<std::string> m_means;
};

} // namespace

int main(int argc, char** argv) {
    QString where;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::string(argv[i]).rfind("--", 0) != 0)
            where = QString::fromLocal8Bit(argv[i]);
        else
            args.push_back(argv[i]);
    }
    g_amf0 = loadFixture(where);
    if (g_amf0.isEmpty() || !decodeAmf0(g_amf0, g_value)) {
        std::fprintf(stderr, "cannot load or decode %s\n", kFixture);
        return 1;
    }
    g_amf3 = encodeAmf3(g_value);
    std::fprintf(stderr, "AMF0 %lld bytes, AMF3 form %lld bytes\n", qlonglong(g_amf0.size()),
                 qlonglong(g_amf3.size()));

    benchmark::RegisterBenchmark("amf0/decode/Value", decodeAmf0Value);
    benchmark::RegisterBenchmark("amf0/decode/Value+toVariant", decodeAmf0Variant);
    benchmark::RegisterBenchmark("amf0/decode/QVariant", decodeAmf0Direct);
    benchmark::RegisterBenchmark("amf0/encode", encodeAmf0Value);
    benchmark::RegisterBenchmark("amf3/decode/Value", decodeAmf3Value);
    benchmark::RegisterBenchmark("amf3/decode/Value+toVariant", decodeAmf3Variant);
    benchmark::RegisterBenchmark("amf3/encode", encodeAmf3Value);
#ifdef BRIVO_HAVE_LIBRTMP
    benchmark::RegisterBenchmark("librtmp/AMF_Decode/amf0", librtmpDecodeAmf0);
#endif
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
