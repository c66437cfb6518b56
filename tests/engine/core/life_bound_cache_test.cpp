#include "engine/core/life_bound_cache.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Cache = eng::LifeBoundCache<int, int>;

TEST(LifeBoundCache, MakesOnceKeepsTheRecentlyUsedAndDropsWhatOutlivedItsPicture) {
    Cache cache(2);
    auto picture = std::make_shared<int>(0);
    int made = 0;
    auto make = [&made](int v) {
        return [&made, v] {
            ++made;
            return std::make_shared<const int>(v);
        };
    };
    EXPECT_EQ(*cache.get(1, {picture}, make(10)), 10);
    EXPECT_EQ(*cache.get(1, {picture}, make(99)), 10);  // kept: not made again
    EXPECT_EQ(made, 1);

    // Past the bound the least recently used goes; asking counts as use.
    cache.get(2, {picture}, make(20));
    cache.get(1, {picture}, make(99));
    cache.get(3, {picture}, make(30));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(*cache.get(1, {picture}, make(11)), 10);
    EXPECT_EQ(*cache.get(2, {picture}, make(21)), 21);  // was dropped, made anew

    // An entry whose picture is gone is dropped at the next store, though the bound has room.
    Cache lives(8);
    auto kept = std::make_shared<int>(0);
    {
        auto gone = std::make_shared<int>(0);
        lives.get(1, {kept, gone}, make(1));
        lives.get(2, {kept}, make(2));
    }
    lives.get(3, {kept}, make(3));
    EXPECT_EQ(lives.size(), 2u);
    const int before = made;
    lives.get(2, {kept}, make(0));
    EXPECT_EQ(made, before);
    lives.clear();
    EXPECT_EQ(lives.size(), 0u);
}

// Values that tell their size are also held to a byte budget, oldest out first, the newest kept even
// when it alone is over; pictures that go give their bytes back.
TEST(LifeBoundCache, ByteBudgetDropsTheOldestButNeverTheNewest) {
    struct Block {
        size_t n = 0;
        size_t bytes() const { return n; }
    };
    eng::LifeBoundCache<int, Block> cache(10, 100);
    auto picture = std::make_shared<int>(0);
    auto block = [](size_t n) { return [n] { return std::make_shared<const Block>(Block{n}); }; };
    cache.get(1, {picture}, block(40));
    cache.get(2, {picture}, block(40));
    EXPECT_EQ(cache.bytes(), 80u);
    cache.get(3, {picture}, block(40));  // 120: the oldest goes
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.bytes(), 80u);
    EXPECT_EQ(cache.get(1, {picture}, block(7))->n, 7u);  // was dropped, made anew
    EXPECT_EQ(cache.bytes(), 87u);
    cache.get(4, {picture}, block(500));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.bytes(), 500u);
    {
        auto gone = std::make_shared<int>(0);
        cache.get(5, {gone}, block(10));
    }
    cache.get(6, {picture}, block(10));
    EXPECT_EQ(cache.bytes(), 10u);
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
