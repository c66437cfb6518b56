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

}  // namespace
