// Floods of like log lines become one line with a count; peer text is cut before it is logged.
#include "rtmp/LogThrottle.h"

#include <gtest/gtest.h>

using brivo::rtmp::loggable;
using brivo::rtmp::LogThrottle;

TEST(LogThrottle, TheFirstOfAKindIsWrittenAtOnceTheRestOnceWithTheirCount) {
    QStringList written;
    LogThrottle throttle(
        [&](const QString& line, int count) { written << QStringLiteral("%1 x%2").arg(line).arg(count); });
    for (int i = 0; i < 1000; ++i)
        throttle.note("refused", QStringLiteral("refused %1").arg(i));
    throttle.note("other", "other");
    EXPECT_EQ(written, QStringList({"refused 0 x1", "other x1"}));
    throttle.flush(); // the interval ends
    EXPECT_EQ(written.size(), 3);
    EXPECT_EQ(written.last(), "refused 999 x999"); // the latest line stands for them all
    throttle.note("refused", "again");
    EXPECT_EQ(written.last(), "again x1");
}

TEST(LogThrottle, PeerTextIsCutWithTheLengthItHad) {
    EXPECT_EQ(loggable("brivo"), "brivo");
    EXPECT_EQ(loggable(QString(80, 'a')), QString(80, 'a'));
    EXPECT_EQ(loggable(QString(1 << 20, 'a')), QString(80, 'a') + "... (1048576 characters)");
    EXPECT_EQ(loggable("abcdef", 3), "abc... (6 characters)");
}
