#include "server/QuickReturns.h"

#include <gtest/gtest.h>

using brivo::server::QuickReturns;

// A return is the same user into the same room within the window, told once.
TEST(QuickReturns, OnlyTheSameRoomWithinTheWindowOnce) {
    constexpr qint64 t0 = 1'000'000;
    const struct {
        const char* name;
        qint64 roomBack;
        qint64 after;
        bool isReturn;
    } cases[] = {
        {"at once", 5, 0, true},
        {"at the window's end", 5, QuickReturns::WINDOW_MS, true},
        {"just after it", 5, QuickReturns::WINDOW_MS + 1, false},
        {"into another room", 6, 1000, false},
    };
    for (const auto& c : cases) {
        QuickReturns returns;
        returns.left(42, 5, t0);
        EXPECT_EQ(returns.takeReturn(42, c.roomBack, t0 + c.after), c.isReturn) << c.name;
        EXPECT_FALSE(returns.takeReturn(42, 5, t0 + c.after)) << c.name << ": a second entry is an arrival";
    }
    QuickReturns returns;
    returns.left(42, 5, t0);
    EXPECT_FALSE(returns.takeReturn(43, 5, t0)) << "another user";
    returns.left(44, 0, t0);
    EXPECT_FALSE(returns.takeReturn(44, 0, t0)) << "out of every room: nothing to return to";
}

// Users who never come back are dropped once their window passed: the list stays bounded.
TEST(QuickReturns, ThoseWhoNeverCameBackAreForgotten) {
    QuickReturns returns;
    for (int id = 1; id <= QuickReturns::PRUNE_ABOVE + 1; ++id)
        returns.left(id, 5, 0);
    returns.left(9999, 5, QuickReturns::WINDOW_MS + 1);
    EXPECT_EQ(returns.size(), 1);
    EXPECT_TRUE(returns.takeReturn(9999, 5, QuickReturns::WINDOW_MS + 2));
}
