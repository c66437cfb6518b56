#include "engine/core/recency_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RecencyMap, PastTheBoundTheLeastRecentlyUsedGoesAndAFindCountsAsUse) {
    eng::RecencyMap<int> map;
    map.store("a", 1, 2);
    map.store("b", 2, 2);
    ASSERT_NE(map.find("a"), nullptr);  // "b" is now the oldest
    map.store("c", 3, 2);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.find("b"), nullptr);
    ASSERT_NE(map.find("a"), nullptr);
    EXPECT_EQ(*map.find("a"), 1);

    // Storing a key again replaces its value and makes it the newest.
    map.store("c", 30, 2);
    map.store("d", 4, 2);
    EXPECT_EQ(map.find("a"), nullptr);
    ASSERT_NE(map.find("c"), nullptr);
    EXPECT_EQ(*map.find("c"), 30);

    // A smaller bound trims at the next store; clear empties.
    map.store("e", 5, 1);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_NE(map.find("e"), nullptr);
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.find("e"), nullptr);
}

// A cost bound drops the oldest until the rest fits, but never the value just stored.
TEST(RecencyMap, PastTheCostBoundTheOldestGoButNeverTheNewest) {
    eng::RecencyMap<int> map;
    auto cost = [](int v) { return static_cast<size_t>(v); };
    map.store("a", 40, 10, 100, cost);
    map.store("b", 40, 10, 100, cost);
    ASSERT_NE(map.find("a"), nullptr);  // a is now newer than b
    map.store("c", 40, 10, 100, cost);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.find("b"), nullptr);
    map.store("d", 500, 10, 100, cost);
    EXPECT_EQ(map.size(), 1u);
    ASSERT_NE(map.find("d"), nullptr);
}

}  // namespace
