/*
 * Checks the RTMP chunk codec on bytes in memory, with no socket involved. Messages go through
 * ChunkWriter and back through ChunkReader, and hand-made bytes go to the reader alone, so that an
 * error shared by both sides cannot hide. Most reads go through one helper that feeds pieces and
 * drains the reader after each, and the results are compared field by field. Both sides must use
 * the same chunk size at the same byte, either set directly or carried by a Set Chunk Size
 * message. The remaining tests cover refused input, configured limits and memory held for
 * unfinished messages.
 */
#include "rtmp/ChunkReader.h"
#include "rtmp/ChunkWriter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace brivo::rtmp;
using brivo::test::fromHex;

namespace {

// The three numbers after the type have the same C++ type, so swapping them still compiles: msg(8,
// 6, 1, 1000, p) is type 8 on chunk stream 6, message stream 1, at time 1000.
Message msg(quint8 type, quint32 csid, quint32 streamId, quint32 ts, QByteArray payload) {
    Message m;
    m.typeId = type;
    m.chunkStreamId = csid;
    m.streamId = streamId;
    m.timestamp = ts;
    m.payload = std::move(payload);
    return m;
}

// Steps by 7 modulo 256, so byte 37 is 259 - 256 = 3. Bytes 128 apart differ by 128, which makes
// swapped 128-byte chunks visible; the seed tells messages of equal length apart.
QByteArray pattern(int n, int seed = 0) {
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}

/// Reads every message of the bytes, fed in pieces of the given size.
QList<Message> readAll(const QByteArray& bytes, int piece = 1 << 30, ChunkReader* reader = nullptr,
                       ChunkReader::Result* last = nullptr) {
    // Used unless the caller passes a reader, which it does to set a chunk size or limits first or
    // to inspect the reader afterwards.
    ChunkReader local;
    ChunkReader& r = reader ? *reader : local;
    QList<Message> out;
    // Also the result reported for empty input, where the loop never runs.
    ChunkReader::Result res = ChunkReader::Result::NeedMore;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        // The last piece may be shorter than the rest; the default piece size covers these inputs
        // in one go.
        r.feed(QByteArrayView(bytes).sliced(at, qMin<qsizetype>(piece, bytes.size() - at)));
        Message m;
        // One piece can complete several messages, so the reader is drained before the next feed.
        while ((res = r.next(m)) == ChunkReader::Result::Message)
            out.append(m);
        // Messages completed before the error stay in the result.
        if (res == ChunkReader::Result::Error)
            break;
    }
    if (last)
        *last = res;
    return out;
}

void expectSame(const QList<Message>& got, const QList<Message>& want) {
    // Fatal, because the loop indexes both lists by the wanted size.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].typeId, want[i].typeId);
        EXPECT_EQ(got[i].streamId, want[i].streamId);
        EXPECT_EQ(got[i].timestamp, want[i].timestamp);
        EXPECT_EQ(got[i].chunkStreamId, want[i].chunkStreamId);
        EXPECT_EQ(got[i].payload, want[i].payload);
    }
}

} // namespace

// Sequences exercising every header format: the writer picks them, the reader must undo them,
// whatever the chunk size and however the bytes are split.
TEST(ChunkCodec, WriterAndReaderAgreeOnEveryHeaderForm) {
    // The order of a case's messages matters: each header is compressed against the previous
    // message on the same chunk stream.
    struct Case {
        const char* name;
        QList<Message> messages;
    };
    // The smallest timestamp that does not fit the 24-bit header field; such values are written as
    // FFFFFF with the real one in four extra bytes.
    const quint32 ext = 0x01000000;
    // The wrap case goes from 0xFFFFFFF0 to 0x10, a delta of 32 modulo 2^32. The wide ids sit at
    // the edges of their forms: 64 and 319 for two bytes, 320 and 65599 (64 + 65535) for three.
    const QList<Case> cases = {
        {"constant delta (fmt 2 then 3)",
         {msg(8, 6, 1, 1000, pattern(32)), msg(8, 6, 1, 1020, pattern(32, 1)),
          msg(8, 6, 1, 1040, pattern(32, 2)), msg(8, 6, 1, 1060, pattern(32, 3))}},
        {"length and type change (fmt 1)",
         {msg(9, 7, 1, 0, pattern(500)), msg(9, 7, 1, 33, pattern(20)), msg(18, 7, 1, 33, pattern(7))}},
        {"stream id change and time going back (fmt 0)",
         {msg(20, 3, 0, 50, pattern(10)), msg(20, 3, 1, 60, pattern(10)), msg(20, 3, 1, 10, pattern(10))}},
        {"extended absolute timestamp with continuations",
         {msg(9, 7, 1, ext, pattern(1000)), msg(9, 7, 1, ext + 40, pattern(1000, 5))}},
        {"extended delta repeated by fmt 3",
         {msg(8, 6, 1, 0, pattern(300)), msg(8, 6, 1, ext, pattern(300, 1)),
          msg(8, 6, 1, 2 * ext, pattern(300, 2)), msg(8, 6, 1, 3 * ext, pattern(300, 3))}},
        {"timestamp wrap", {msg(8, 6, 1, 0xFFFFFFF0u, pattern(10)), msg(8, 6, 1, 0x10, pattern(10))}},
        {"two- and three-byte chunk stream ids",
         {msg(20, 64, 0, 0, pattern(200)), msg(20, 319, 0, 0, pattern(200)), msg(20, 320, 0, 0, pattern(200)),
          msg(20, 65599, 0, 0, pattern(200))}},
        {"empty payload", {msg(20, 3, 0, 0, {}), msg(20, 3, 0, 5, pattern(3))}},
    };
    // Size 1 puts a header before every payload byte, 128 is the protocol's default, and 4096
    // exceeds the longest payload here, so nothing is continued.
    for (const quint32 chunkSize : {1u, 128u, 4096u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at chunk size " + std::to_string(chunkSize));
            ChunkWriter w;
            w.setChunkSize(chunkSize);
            QByteArray bytes;
            for (const Message& m : c.messages)
                w.write(m, bytes);
            // One byte at a time stops the reader at every possible point inside a header.
            for (const int piece : {1, 7, 1 << 30}) {
                ChunkReader r;
                // The bytes carry no Set Chunk Size message, so the reader has to be told.
                r.setChunkSize(chunkSize);
                expectSame(readAll(bytes, piece, &r), c.messages);
            }
        }
    }
}

// Hand-made byte fixtures, as another implementation would send them.
TEST(ChunkCodec, ReadsHandMadeFixtures) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<Message> want;
    };
    const QByteArray p300 = pattern(300);
    // 03 is fmt 0 on chunk stream 3 and C3 is fmt 3 on the same one. The length 00012C is 300,
    // sent as 128 + 128 + 44 bytes.
    const QByteArray fixture300 = fromHex("03 000000 00012C 14 00000000") + p300.left(128) + fromHex("C3") +
                                  p300.mid(128, 128) + fromHex("C3") + p300.mid(256);
    // fmt 0 ts 1000, fmt 2 delta 20, then fmt 3 twice repeating the delta.
    const QByteArray a = pattern(4);
    // The message stream id is the header's only little-endian field, so 01000000 means stream 1.
    // In 84 the top two bits give fmt 2 and the rest chunk stream 4.
    const QByteArray audio = fromHex("04 0003E8 000004 08 01000000") + a + fromHex("84 000014") + a +
                             fromHex("C4") + a + fromHex("C4") + a;
    // Extended timestamp on fmt 0 and repeated on the continuation chunk.
    const QByteArray extended = fromHex("07 FFFFFF 0000C8 09 01000000 01000000") + p300.left(128) +
                                fromHex("C7 01000000") + p300.mid(128, 72);
    // Same, from a writer that leaves the field out of continuations.
    const QByteArray extendedBare =
        fromHex("07 FFFFFF 0000C8 09 01000000 01000000") + p300.left(128) + fromHex("C7") + p300.mid(128, 72);
    // Set Chunk Size 200 takes effect for the very next chunk.
    const QByteArray resized = fromHex("02 000000 000004 01 00000000 000000C8") +
                               fromHex("03 000000 00012C 14 00000000") + p300.left(200) + fromHex("C3") +
                               p300.mid(200);
    // fmt 3 starting a new message right after fmt 0: the delta counts as 0.
    const QByteArray afterFmt0 = fromHex("04 000064 000002 08 01000000 AAAA C4 BBBB");
    // Two- and three-byte basic headers: csid 64 + 1 = 65 and 64 + 0x0102 = 322.
    const QByteArray wide =
        fromHex("00 01 000000 000001 14 00000000 11 01 0201 000000 000001 14 00000000 22");
    // Abort drops the half-read message on csid 3; the next one starts clean.
    const QByteArray aborted = fromHex("03 000000 000100 14 00000000") + p300.left(128) +
                               fromHex("02 000000 000004 02 00000000 00000003") +
                               fromHex("03 000000 000002 14 00000000 CDEF");

    // Both extended timestamp fixtures want the same message, so the reader has to tell the
    // writers apart by the bytes after C7: 01000000 in one, payload starting 80 87 8E 95 in the
    // other. Control messages such as Set Chunk Size and Abort are expected in the output too.
    const QList<Case> cases = {
        {"command split at 128", fixture300, {msg(20, 3, 0, 0, p300)}},
        {"fmt 2 and fmt 3 deltas",
         audio,
         {msg(8, 4, 1, 1000, a), msg(8, 4, 1, 1020, a), msg(8, 4, 1, 1040, a), msg(8, 4, 1, 1060, a)}},
        {"extended timestamp on continuation", extended, {msg(9, 7, 1, 0x01000000, p300.left(200))}},
        {"extended timestamp missing on continuation",
         extendedBare,
         {msg(9, 7, 1, 0x01000000, p300.left(200))}},
        {"chunk size change", resized, {msg(1, 2, 0, 0, fromHex("000000C8")), msg(20, 3, 0, 0, p300)}},
        {"fmt 3 after fmt 0",
         afterFmt0,
         {msg(8, 4, 1, 100, fromHex("AAAA")), msg(8, 4, 1, 100, fromHex("BBBB"))}},
        {"wide chunk stream ids",
         wide,
         {msg(20, 65, 0, 0, fromHex("11")), msg(20, 322, 0, 0, fromHex("22"))}},
        {"abort", aborted, {msg(2, 2, 0, 0, fromHex("00000003")), msg(20, 3, 0, 0, fromHex("CDEF"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkReader::Result last;
        expectSame(readAll(c.bytes, 1 << 30, nullptr, &last), c.want);
        // The bytes end on a message boundary, and the reader is simply waiting for more.
        EXPECT_EQ(last, ChunkReader::Result::NeedMore);
        expectSame(readAll(c.bytes, 1), c.want);
    }
}

TEST(ChunkCodec, WriterRepeatsExtendedTimestampOnContinuations) {
    ChunkWriter w;
    const QByteArray bytes = w.write(msg(9, 7, 1, 0x01020304, pattern(300)));
    // 300 bytes at the default chunk size make three chunks, and both continuations carry the full
    // timestamp after C7.
    const QByteArray want = fromHex("07 FFFFFF 00012C 09 01000000 01020304") + pattern(300).left(128) +
                            fromHex("C7 01020304") + pattern(300).mid(128, 128) + fromHex("C7 01020304") +
                            pattern(300).mid(256);
    // Compared as spaced hex so that a failure prints readable bytes.
    EXPECT_EQ(bytes.toHex(' '), want.toHex(' '));
}

TEST(ChunkCodec, SetChunkSizeSwitchesTheWriterAfterItself) {
    ChunkWriter w;
    QByteArray bytes;
    // The payload 00001000 is 4096. Writing the message is enough to change the writer's own size;
    // there is no setChunkSize call.
    w.write(msg(1, 2, 0, 0, fromHex("00001000")), bytes);
    EXPECT_EQ(w.chunkSize(), 4096u);
    w.write(msg(20, 3, 0, 0, pattern(3000)), bytes);
    // Starts at the default size and has to learn 4096 from the first message; otherwise it would
    // look for a header inside the 3000-byte payload.
    ChunkReader r;
    const QList<Message> got = readAll(bytes, 1 << 30, &r);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(r.chunkSize(), 4096u);
    EXPECT_EQ(got[1].payload, pattern(3000));
}

// Input that must make the reader fail (and stay failed) rather than buffer or crash.
TEST(ChunkCodec, RefusesBadOrOversizeInput) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The oversize cases end right after the header, so the refusal must come from the announced
    // length: 100001 is 1 MiB plus one byte, 400001 is 4 MiB plus one. The last case starts a fmt
    // 0 header with 128 of 256 bytes still owed.
    const QList<Case> cases = {
        {"chunk size 0", fromHex("02 000000 000004 01 00000000 00000000")},
        {"chunk size with bit 31", fromHex("02 000000 000004 01 00000000 80000000")},
        {"short set chunk size", fromHex("02 000000 000002 01 00000000 0001")},
        {"command above 1 MiB", fromHex("03 000000 100001 14 00000000")},
        {"shared object above 1 MiB", fromHex("03 000000 100001 13 00000000")},
        {"video above 4 MiB", fromHex("07 000000 400001 09 01000000")},
        {"oversize control message", fromHex("02 000000 001000 05 00000000")},
        {"new header inside a message", fromHex("03 000000 000100 14 00000000") + pattern(128) +
                                            fromHex("03 000000 000002 14 00000000 0000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkReader r;
        ChunkReader::Result last;
        readAll(c.bytes, 1 << 30, &r, &last);
        EXPECT_EQ(last, ChunkReader::Result::Error);
        EXPECT_FALSE(r.error().isEmpty());
        // A well-formed one-byte message, which would be read if the error did not stick.
        r.feed(fromHex("03 000000 000001 14 00000000 00"));
        Message m;
        EXPECT_EQ(r.next(m), ChunkReader::Result::Error);
    }
    // Exactly at the bounds is fine.
    ChunkReader r;
    // The largest chunk size with bit 31 clear.
    r.feed(fromHex("02 000000 000004 01 00000000 7FFFFFFF"));
    Message m;
    EXPECT_EQ(r.next(m), ChunkReader::Result::Message);
    // Exactly 4 MiB of video is accepted; only the header is fed, hence NeedMore.
    r.feed(fromHex("07 000000 400000 09 01000000"));
    EXPECT_EQ(r.next(m), ChunkReader::Result::NeedMore);
}

// librtmp writes its acknowledgements and user control messages on chunk stream 2 with a fmt 1
// header, then fmt 2 or 3 while size and type repeat, though it never sent a fmt 0 there.
TEST(ChunkCodec, ChunkStreamsMayStartWithoutAFullHeader) {
    // 42, C2 and 82 are fmt 1, 3 and 2 on chunk stream 2. A fmt 1 header carries a delta, length
    // and type but no message stream id.
    const QByteArray bytes = fromHex("42 000000 000004 03 0003D090")                 // ack 250000
                             + fromHex("C2 0007A120")                                // ack 500000, fmt 3
                             + fromHex("42 000000 00000A 04 0003 00000001 00000BB8") // buffer length
                             + fromHex("42 000000 000004 03 000B71B0")               // ack 750000
                             + fromHex("82 000010 000F4240");                        // fmt 2, delta 16
    ChunkReader::Result last;
    for (int piece : {1, 3, 1 << 30}) {
        SCOPED_TRACE(piece);
        const QList<Message> got = readAll(bytes, piece, nullptr, &last);
        EXPECT_NE(last, ChunkReader::Result::Error);
        // With no earlier message the time counts from 0, so zero deltas keep it at 0 and the
        // final delta of 16 gives 16.
        expectSame(got, {msg(3, 2, 0, 0, fromHex("0003D090")), msg(3, 2, 0, 0, fromHex("0007A120")),
                         msg(4, 2, 0, 0, fromHex("0003 00000001 00000BB8")),
                         msg(3, 2, 0, 0, fromHex("000B71B0")), msg(3, 2, 0, 16, fromHex("000F4240"))});
    }
    // Another stream's first fmt 1 header inherits a stream id of 0.
    const QList<Message> other = readAll(fromHex("45 000010 000002 14 ABCD"), 1 << 30, nullptr, &last);
    // 45 is fmt 1 on chunk stream 5; its delta 000010 gives time 16.
    expectSame(other, {msg(0x14, 5, 0, 16, fromHex("ABCD"))});
}

TEST(ChunkCodec, BoundsChunkStreamsAndPendingBytes) {
    ChunkLimits limits;
    limits.maxChunkStreams = 4;
    limits.maxPendingBytes = 1000;
    {
        ChunkReader r(limits);
        QByteArray bytes;
        // Seven chunk streams, each with one complete message. The fifth, id 7, is refused
        // although the first four have nothing pending: a finished message does not free its
        // place.
        for (int csid = 3; csid < 10; ++csid)
            bytes += QByteArray(1, char(csid)) + fromHex("000000 000001 14 00000000 00");
        ChunkReader::Result last;
        EXPECT_EQ(readAll(bytes, 1 << 30, &r, &last).size(), 4);
        EXPECT_EQ(last, ChunkReader::Result::Error);
    }
    {
        ChunkReader r(limits);
        // Chunk size 400, then three half-sent 600-byte messages: 1200 bytes pending.
        QByteArray bytes = fromHex("02 000000 000004 01 00000000 00000190");
        // Each message announces 0x258 = 600 bytes and delivers 400: two make 800, within the
        // limit of 1000, and the third passes it. Ids 2 to 5 are only four streams, so the stream
        // limit is not what trips.
        for (int csid = 3; csid < 6; ++csid)
            bytes += QByteArray(1, char(csid)) + fromHex("000000 000258 14 00000000") + pattern(400);
        ChunkReader::Result last;
        readAll(bytes, 1 << 30, &r, &last);
        EXPECT_EQ(last, ChunkReader::Result::Error);
        // Tells the pending bytes limit from other causes of an error.
        EXPECT_TRUE(r.error().contains(QStringLiteral("unfinished")));
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(BRIVO_TSAN)
#include <malloc.h>

// Many messages of the largest size begun and not finished: the reader holds what arrived of
// them, not what they announce. (The sanitizers' allocators do not report through mallinfo2.)
TEST(ChunkCodec, UnfinishedMessagesHoldWhatArrivedOnly) {
    ChunkReader r;
    QByteArray bytes;
    // Ids 3 to 62 all fit the one-byte basic header. Each of the 60 messages announces 4 MiB less
    // one byte, about 240 MiB together, while only 7680 payload bytes arrive.
    for (int csid = 3; csid < 63; ++csid)
        bytes += QByteArray(1, char(csid)) + fromHex("000000 3FFFFF 09 01000000") + pattern(128, csid);
    const auto allocated = [] {
        // glibc serves large blocks by mmap and counts them in hblkhd, apart from uordblks; a
        // reader reserving whole payloads could go unnoticed without both.
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    // Taken after the input is built, so its own memory is not counted.
    const size_t before = allocated();
    r.feed(bytes);
    Message m;
    EXPECT_EQ(r.next(m), ChunkReader::Result::NeedMore);
    EXPECT_LT(allocated() - before, size_t(4) << 20) << "60 unfinished messages of 128 bytes each";
}
#endif
