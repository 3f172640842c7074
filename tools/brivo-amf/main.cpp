// brivo-amf: AMF0/AMF3 bytes to the tagged JSON form and back (see README.md beside this file).

#include "amf/AmfJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

using namespace brivo::amf;

namespace {

/// Asked for (--help) it goes to standard output and succeeds; after a wrong call it is an error.
int usage(bool asked = false) {
    std::fputs("usage: brivo-amf decode --amf0|--amf3 [--compact] FILE\n"
               "       brivo-amf encode --amf0|--amf3 JSON_FILE OUT\n"
               "FILE and JSON_FILE may be - for standard input, OUT - for standard output.\n",
               asked ? stdout : stderr);
    // 2 marks a wrong call; main() returns 1 for input that can't be read or converted and for
    // output that can't be written.
    return asked ? 0 : 2;
}

// Reads the whole input into data. For a file, the comma expression sets the name before opening.
// A failure is reported here, so callers only have to return 1.
bool readInput(const QString& path, QByteArray& data) {
    QFile f;
    const bool ok = path == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly)
                                               : (f.setFileName(path), f.open(QIODevice::ReadOnly));
    if (!ok) {
        std::fprintf(stderr, "brivo-amf: cannot read %s: %s\n", qPrintable(path),
                     qPrintable(f.errorString()));
        return false;
    }
    data = f.readAll();
    return true;
}

bool writeOutput(const QString& path, const QByteArray& data) {
    if (path == QLatin1String("-")) {
        QFile out;
        return out.open(stdout, QIODevice::WriteOnly) && out.write(data) == data.size();
    }
    // QSaveFile writes to a temporary file and replaces OUT in commit(), so a failed write leaves
    // an existing OUT as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        std::fprintf(stderr, "brivo-amf: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(out.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Checked before the argument count, so that --help on its own is enough.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")))
        return usage(true);
    // The flag is taken out wherever it stands, which keeps the other positions fixed: decode
    // --amf3 --compact a.bin becomes decode, --amf3, a.bin.
    bool compact = args.removeAll(QStringLiteral("--compact")) > 0;
    // Guards the at() calls below; both commands need at least three arguments.
    if (args.size() < 3)
        return usage();
    const QString command = args.at(0);
    Encoding encoding;
    if (args.at(1) == QLatin1String("--amf0"))
        encoding = Encoding::Amf0;
    else if (args.at(1) == QLatin1String("--amf3"))
        encoding = Encoding::Amf3;
    else
        return usage();

    // Decoding takes exactly three arguments and encoding four; another count or an unknown
    // command falls through to usage() at the end.
    if (command == QLatin1String("decode") && args.size() == 3) {
        QByteArray data, json;
        if (!readInput(args.at(2), data))
            return 1;
        DecodeError err;
        if (!amfToJson(data, encoding, json, &err, !compact)) {
            std::fprintf(stderr, "brivo-amf: %s: byte %lld: %s\n", qPrintable(args.at(2)),
                         qlonglong(err.offset), qPrintable(err.reason));
            return 1;
        }
        // The JSON goes to standard output, as decode has no OUT argument.
        return writeOutput(QStringLiteral("-"), json) ? 0 : 1;
    }
    if (command == QLatin1String("encode") && args.size() == 4) {
        QByteArray json, data;
        if (!readInput(args.at(2), json))
            return 1;
        DecodeError err;
        if (!jsonToAmf(json, encoding, data, &err)) {
            std::fprintf(stderr, "brivo-amf: %s: byte %lld: %s\n", qPrintable(args.at(2)),
                         qlonglong(err.offset), qPrintable(err.reason));
            return 1;
        }
        return writeOutput(args.at(3), data) ? 0 : 1;
    }
    return usage();
}
