/*
 * Checks an FLV writer against hand-written bytes and an FLV reader against files that the writer
 * produced or the test damaged. Helpers build tags, write them to memory and compare tag lists;
 * the round trip sends one shared list through both classes. Most offsets in the tests follow from
 * the same layout: a 9-byte header, a 4-byte zero, then for each tag 11 header bytes, the body and
 * a 4-byte size of header plus body. If that layout changes, the literal offsets here must change
 * too.
 */
#include "flv/FlvReader.h"
#include "flv/FlvWriter.h"

#include "TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace brivo::flv;
using brivo::test::fromHex;

namespace {

// Checks with EXPECT because ASSERT needs a function returning void. The byte array is declared
// before the buffer that points to it, so it outlives the buffer.
QByteArray writeFile(const QList<FlvTag>& tags, bool audio = true, bool video = true) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FlvWriter writer(&buffer);
    EXPECT_TRUE(writer.writeHeader(audio, video));
    for (const FlvTag& t : tags)
        EXPECT_TRUE(writer.writeTag(t)) << writer.errorString().toStdString();
    return bytes;
}

// Leaves the remaining fields at their defaults; the comparison helper relies on a stream id of 0
// only for tags that were read.
FlvTag tag(TagType type, quint32 ts, const QByteArray& data) {
    FlvTag t;
    t.type = type;
    t.timestamp = ts;
    t.data = data;
    return t;
}

// Lengths are passed explicitly because a QByteArray made from a bare literal stops at the first
// zero byte. The timestamps cover both sides of the 24-bit boundary: 0x00FFFFFF still fits the low
// three bytes, while 0xFFFFFFFF fills the extension byte as well.
const QList<FlvTag> kTags = {
    tag(TagType::ScriptData, 0, QByteArray("\x02\x00\x0aonMetaData", 13)),
    tag(TagType::Video, 0, QByteArray("\x12\x00\x00\x84", 4)),
    tag(TagType::Audio, 20, QByteArray("\xb6\x01\x02", 3)),
    tag(TagType::Video, 0x00FFFFFF, QByteArray(300, 'v')),
    tag(TagType::Audio, 0x01020304, QByteArray()), // extended timestamp byte in use
    tag(TagType::Video, 0xFFFFFFFF, QByteArray(5, 'x')),
};

// The size check comes first and leaves the helper, so the loop cannot index past the shorter
// list. Offsets are not compared because hand-built tags have no place in a file.
void expectSameTags(const QList<FlvTag>& got, const QList<FlvTag>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, want[i].type) << i;
        EXPECT_EQ(got[i].timestamp, want[i].timestamp) << i;
        EXPECT_EQ(got[i].streamId, 0u) << i;
        EXPECT_EQ(got[i].data, want[i].data) << i;
    }
}

} // namespace

TEST(FlvWriter, WritesExactBytes) {
    // The timestamp 0x0A0B0C0D is stored as its low 24 bits, 0b 0c 0d, followed by the top byte
    // 0a. The trailing size is 11 + 2 = 13, hence 0d, and the flag byte 04 means audio alone.
    const QByteArray bytes = writeFile({tag(TagType::Audio, 0x0A0B0C0D, "\xb6z")}, true, false);
    EXPECT_EQ(bytes, fromHex("46 4c 56 01 04 00 00 00 09  00 00 00 00"
                             "08 00 00 02  0b 0c 0d 0a  00 00 00  b6 7a  00 00 00 0d"));
}

TEST(FlvWriter, MetaDataIsAmf0EcmaArray) {
    // The expected keys stand in the order given, not sorted, and the count 4 includes the entry
    // with an invalid QVariant, which is written as the null marker 05. The double 2.5 becomes
    // 4004000000000000.
    const QByteArray body = FlvWriter::encodeMetaData(
        {{"duration", 2.5}, {"stereo", false}, {"encoder", QStringLiteral("b")}, {"none", QVariant()}});
    EXPECT_EQ(body, fromHex("02 00 0a 6f6e4d65746144617461  08 00 00 00 04"
                            "00 08 6475726174696f6e 00 4004000000000000"
                            "00 06 73746572656f 01 00"
                            "00 07 656e636f646572 02 00 01 62"
                            "00 04 6e6f6e65 05"
                            "00 00 09"));
}

TEST(FlvWriter, RefusesBadUse) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FlvWriter writer(&buffer);
    // The refusals share one writer, so the test also shows that a refused call leaves it usable
    // for the next step.
    EXPECT_FALSE(writer.writeTag(TagType::Audio, 0, "x")) << "tag before header";
    ASSERT_TRUE(writer.writeHeader(true, true));
    EXPECT_FALSE(writer.writeHeader(true, true)) << "second header";
    // The size field has 24 bits: 0x1000000 is one byte too many and 0xFFFFFF is the largest body
    // that fits. Only the accepted tag is counted.
    EXPECT_FALSE(writer.writeTag(TagType::Video, 0, QByteArray(0x1000000, 'x'))) << "over 24 bits";
    EXPECT_TRUE(writer.writeTag(TagType::Video, 0, QByteArray(0xFFFFFF, 'x')));
    EXPECT_EQ(writer.tagsWritten(), 1);

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    FlvWriter closed(&readOnly);
    EXPECT_FALSE(closed.writeHeader(true, true));
    EXPECT_FALSE(closed.errorString().isEmpty());
}

TEST(FlvReader, RoundTripWholeAndByteByByte) {
    const QByteArray bytes = writeFile(kTags);

    FlvReader::File file;
    QString error;
    ASSERT_TRUE(FlvReader::readAll(bytes, file, &error)) << error.toStdString();
    EXPECT_TRUE(file.header.hasAudio);
    EXPECT_TRUE(file.header.hasVideo);
    expectSameTags(file.tags, kTags);
    // The offset points at the first byte of the tag header: file header, first size field, then
    // the 13-byte script tag with its own header and size give 41.
    EXPECT_EQ(file.tags[1].offset, 9 + 4 + 11 + 13 + 4);

    FlvReader reader;
    QList<FlvTag> got;
    for (char c : bytes) {
        // The view covers only the loop variable, which changes on the next pass, so tags come out
        // right only if the reader keeps the bytes itself.
        reader.append(QByteArrayView(&c, 1));
        FlvTag t;
        FlvReader::Result r;
        // Drains the reader after each byte. Between tags and after the last byte it has to answer
        // NeedMore, not Error.
        while ((r = reader.next(t)) == FlvReader::Result::Tag)
            got.append(t);
        ASSERT_EQ(r, FlvReader::Result::NeedMore) << reader.errorString().toStdString();
    }
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(reader.position(), bytes.size());
    expectSameTags(got, kTags);

    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    // Reuses the filled result on purpose: if old tags were kept, the list would hold 12 instead
    // of 6.
    ASSERT_TRUE(FlvReader::readAll(&device, file, &error)) << error.toStdString();
    expectSameTags(file.tags, kTags);
}

TEST(FlvReader, HeaderFlagsAndDataOffset) {
    // Video only, data offset 12: three extra header bytes are skipped.
    const QByteArray bytes = fromHex("46 4c 56 01 01 00 00 00 0c aa bb cc 00 00 00 00"
                                     "12 00 00 01 00 00 05 00 00 00 00 7b 00 00 00 0c");
    FlvReader::File file;
    QString error;
    ASSERT_TRUE(FlvReader::readAll(bytes, file, &error)) << error.toStdString();
    EXPECT_FALSE(file.header.hasAudio);
    EXPECT_TRUE(file.header.hasVideo);
    EXPECT_EQ(file.header.dataOffset, 12u);
    ASSERT_EQ(file.tags.size(), 1);
    EXPECT_EQ(file.tags[0].type, TagType::ScriptData);
    EXPECT_EQ(file.tags[0].timestamp, 5u);
    EXPECT_EQ(file.tags[0].data, "{");
}

TEST(FlvReader, AcceptsMissingFinalPreviousTagSize) {
    QByteArray bytes = writeFile({tag(TagType::Audio, 1, "a")});
    // Removes just the last size field, so the input ends exactly after the body. A partly present
    // field is rejected in the bad-input cases.
    bytes.chop(4);
    FlvReader::File file;
    EXPECT_TRUE(FlvReader::readAll(bytes, file));
    EXPECT_EQ(file.tags.size(), 1);
}

TEST(FlvReader, RejectsBadInput) {
    const QByteArray good = writeFile({tag(TagType::Audio, 1, "abc"), tag(TagType::Video, 2, "defg")});
    const qsizetype firstTag = 13;
    // Position 27 holds the size field after the first tag, which is the second such field in the
    // file. Its correct value is 11 + 3 = 14.
    const qsizetype secondPrevSize = firstTag + 11 + 3;
    // Overwrites as many bytes as the patch is long, so later offsets stay valid. Patches
    // containing zero bytes go through fromHex, since a plain literal would be cut short.
    auto patched = [&](qsizetype at, const QByteArray& with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray input;
        const char* message;
    };
    // Each case expects a fragment of the message, which proves that the intended check fired and
    // not an earlier one. For instance, 0x28 is audio type 8 with bit 0x20 set, and the body cut
    // keeps one of three body bytes.
    const Case cases[] = {
        {"empty", QByteArray(), "empty input"},
        {"signature", patched(0, "FLX"), "signature"},
        {"version", patched(3, "\x02"), "version 2"},
        {"offset too small", patched(5, fromHex("00 00 00 08")), "data offset 8"},
        {"offset too large", patched(5, fromHex("7f 00 00 00")), "data offset"},
        {"first previous size", patched(9, fromHex("00 00 00 01")), "previous tag size is 1, expected 0"},
        {"wrong previous size", patched(secondPrevSize, fromHex("00 00 00 0f")), "expected 14"},
        {"unknown type", patched(firstTag, "\x07"), "unknown tag type 7"},
        {"encrypted", patched(firstTag, "\x28"), "encrypted"},
        {"cut in header", good.left(7), "file header"},
        {"cut in tag header", good.left(firstTag + 5), "tag header"},
        {"cut in body", good.left(firstTag + 12), "tag body"},
        {"cut in previous size", good.left(secondPrevSize + 2), "2 bytes left over"},
    };
    for (const Case& c : cases) {
        FlvReader::File file;
        QString error;
        EXPECT_FALSE(FlvReader::readAll(c.input, file, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.name << ": " << error.toStdString();
    }
}

TEST(FlvReader, ChecksDeclaredSizeBeforeBuffering) {
    FlvReader::Options options;
    options.maxTagDataSize = 1000;
    FlvReader reader(options);
    // Header and a tag header declaring 0x100000 bytes; no body follows yet.
    reader.append(fromHex("46 4c 56 01 05 00 00 00 09 00 00 00 00  09 10 00 00 00 00 00 00 00 00 00"));
    FlvTag t;
    // The error must come from the declared 1048576 bytes alone, since waiting for the body would
    // give NeedMore.
    EXPECT_EQ(reader.next(t), FlvReader::Result::Error);
    EXPECT_TRUE(reader.errorString().contains("exceeds the limit 1000"))
        << reader.errorString().toStdString();
    // A failed reader stays failed and buffers nothing more.
    reader.append(QByteArray(4096, 'x'));
    EXPECT_EQ(reader.next(t), FlvReader::Result::Error);
    EXPECT_FALSE(reader.finish());
}

TEST(FlvReader, LenientPreviousSizesWhenAsked) {
    QByteArray bytes = writeFile({tag(TagType::Audio, 1, "a"), tag(TagType::Audio, 2, "b")});
    // The first tag takes 11 + 1 = 12 bytes, so its size field starts at 25. Strict reading fails
    // on the replaced value, while the lenient option still finds both tags.
    bytes.replace(13 + 12, 4, fromHex("de ad be ef"));
    FlvReader::File file;
    EXPECT_FALSE(FlvReader::readAll(bytes, file));
    FlvReader::Options options;
    options.checkPreviousTagSizes = false;
    ASSERT_TRUE(FlvReader::readAll(bytes, file, nullptr, options));
    EXPECT_EQ(file.tags.size(), 2);
}
