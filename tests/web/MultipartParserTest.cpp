/*
 * Feeds the multipart form parser raw bytes, with no server involved. One well-formed body is read
 * into parts, a list of malformed or oversized bodies must be refused, and the boundary is taken
 * from various Content-Type values. Both functions return a result that tests false on refusal, so
 * it must be checked before its content is used.
 */
#include "server/web/MultipartParser.h"

#include <gtest/gtest.h>

using brivo::server::MultipartParser;

TEST(MultipartParser, ReadsFieldsAndFilesWithQuotedParameters) {
    // Text before the first delimiter and after the last belongs to no part. The file name holds
    // escaped quotes and a semicolon, neither of which may end it. The line starting with --xy
    // falls short of the delimiter --xyz and stays in the data, while the line break right before
    // a delimiter does not.
    const QByteArray body =
        "preamble\r\n--xyz\r\n"
        "Content-Disposition: form-data; name=\"token\"\r\n\r\nabc\r\n"
        "--xyz\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"a \\\"b\\\"; c.png\"\r\n"
        "Content-Type: image/png\r\n\r\n\x89PNG\r\n--xy not a delimiter\r\n"
        "--xyz--\r\nepilogue";
    const auto parts = MultipartParser::parse(body, "xyz");
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2);
    EXPECT_EQ(parts->at(0).name, "token");
    EXPECT_FALSE(parts->at(0).hasFileName);
    EXPECT_EQ(parts->at(0).data, "abc");
    EXPECT_EQ(parts->at(1).name, "file");
    EXPECT_TRUE(parts->at(1).hasFileName);
    EXPECT_EQ(parts->at(1).fileName, "a \"b\"; c.png");
    EXPECT_EQ(parts->at(1).contentType, "image/png");
    EXPECT_EQ(parts->at(1).data, "\x89PNG\r\n--xy not a delimiter");
}

TEST(MultipartParser, RefusesMalformedOrUnboundedBodies) {
    QByteArray many;
    // The <= makes kMaxParts + 1 parts, one too many in an otherwise valid body.
    for (int i = 0; i <= MultipartParser::kMaxParts; ++i)
        many += "--b\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nx\r\n";
    many += "--b--\r\n";
    // The name alone is as long as a whole part header may be, so the rest of the line takes it
    // over the limit.
    const QByteArray bigHeader = "--b\r\nContent-Disposition: form-data; name=\"" +
                                 QByteArray(MultipartParser::kMaxPartHeaderBytes, 'n') +
                                 "\"\r\n\r\nx\r\n--b--\r\n";
    const QByteArray cases[] = {
        "",
        "no delimiter at all",
        "--b\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nnever closed",
        "--b\r\nContent-Type: text/plain\r\n\r\nno disposition\r\n--b--",
        "--b\r\nContent-Disposition: attachment; name=\"f\"\r\n\r\nx\r\n--b--",
        "--b\r\nContent-Disposition: form-data; name=\"unterminated\r\n\r\nx\r\n--b--",
        "--b\r\nbroken header line\r\n\r\nx\r\n--b--",
        "--bX\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nx\r\n--b--",
        many,
        bigHeader,
    };
    for (const QByteArray& body : cases)
        EXPECT_FALSE(MultipartParser::parse(body, "b")) << body.left(60).toStdString();
    // An empty boundary would turn every "--" into a delimiter.
    EXPECT_FALSE(MultipartParser::parse("--\r\n", ""));
}

TEST(MultipartParser, TakesTheBoundaryOnlyFromAFormContentType) {
    struct Case {
        const char* header;
        const char* boundary; // nullptr: refused
    };
    // The type is matched without regard to case, and a quoted boundary may hold spaces and
    // semicolons. The last value is longer than the 70 characters MIME allows.
    const Case cases[] = {
        {"multipart/form-data; boundary=abc", "abc"},
        {"Multipart/Form-Data; charset=utf-8; boundary=\"a b;c\"", "a b;c"},
        {"multipart/form-data;boundary=----x", "----x"},
        {"multipart/mixed; boundary=abc", nullptr},
        {"multipart/form-data", nullptr},
        {"multipart/form-data; boundary=", nullptr},
        {"multipart/form-data; boundary=\"unterminated", nullptr},
        {"text/plain; boundary=abc", nullptr},
        {"multipart/form-data; "
         "boundary=0123456789012345678901234567890123456789012345678901234567890123456789X",
         nullptr},
    };
    for (const Case& c : cases) {
        const auto b = MultipartParser::boundary(c.header);
        if (c.boundary) {
            ASSERT_TRUE(b) << c.header;
            EXPECT_EQ(*b, QByteArray(c.boundary)) << c.header;
        } else {
            EXPECT_FALSE(b) << c.header;
        }
    }
}
