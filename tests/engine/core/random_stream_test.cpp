/*
 * Pins the raw output of eng::RandomStream bit for bit, then checks the integer and real draws
 * built on top of it. The draw tests seed two streams alike and run them in step, so the 32-bit
 * output of one predicts what the other must return. This works only while a narrow draw consumes
 * exactly one output; one draw too many or too few shows up as a mismatch from then on.
 */
#include "engine/core/random_stream.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(RandomStream, MatchesThePcgReferenceOutputs) {
    // pcg32_srandom_r(&rng, 42, 54) from the reference demo.
    eng::RandomStream s;
    s.seed(42u, 54u);
    const uint32_t want[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (uint32_t w : want) EXPECT_EQ(s.next_r32(), w);
}

TEST(RandomStream, DefaultStreamIsPinnedForTwoSeeds) {
    eng::RandomStream a(uint64_t{12345});
    eng::RandomStream b(uint64_t{0});
    // A braced list is evaluated left to right, so element 0 is the first draw.
    const uint32_t a_first[] = {a.next_r32(), a.next_r32(), a.next_r32()};
    const uint32_t b_first[] = {b.next_r32(), b.next_r32(), b.next_r32()};
    // Pinned: any change to seeding or the output function breaks every replay.
    EXPECT_EQ(a_first[0], 1321476956u);
    EXPECT_EQ(a_first[1], 17539747u);
    EXPECT_EQ(a_first[2], 3348728241u);
    EXPECT_EQ(b_first[0], 881477183u);
    EXPECT_EQ(b_first[1], 1327520283u);
    EXPECT_EQ(b_first[2], 692503688u);
}

TEST(RandomStream, SameSeedSameSequenceAndSignedSeedsWrap) {
    eng::RandomStream a(int64_t{-1});
    eng::RandomStream b(uint64_t{0xFFFFFFFFFFFFFFFFull});
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.next_r32(), b.next_r32());
}

TEST(RandomStream, IntDrawSwapsReversedBoundsAndAdvancesOnSingleValue) {
    eng::RandomStream a(uint64_t{7});
    eng::RandomStream b(uint64_t{7});
    for (int i = 0; i < 200; ++i) EXPECT_EQ(a.next_int(10, 3), b.next_int(3, 10));

    eng::RandomStream c(uint64_t{9});
    eng::RandomStream d(uint64_t{9});
    EXPECT_EQ(c.next_int(5, 5), 5);
    d.next_r32();
    EXPECT_EQ(c.next_r32(), d.next_r32());  // the single-value draw consumed one output
}

TEST(RandomStream, IntDrawFormulaAndRange) {
    eng::RandomStream a(uint64_t{99});
    eng::RandomStream b(uint64_t{99});
    std::map<int64_t, int> seen;
    for (int i = 0; i < 5000; ++i) {
        int64_t v = a.next_int(-2, 3);
        uint64_t r = b.next_r32();
        // Maps r onto the six values by multiply and shift: r = 0x80000000 gives (2^31 * 6) >> 32
        // = 3, so v = 1. r is held in 64 bits because the product does not fit in 32.
        EXPECT_EQ(v, -2 + static_cast<int64_t>((r * 6u) >> 32));
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        seen[v]++;
    }
    EXPECT_EQ(seen.size(), 6u);
    eng::RandomStream w(uint64_t{5});
    for (int i = 0; i < 100; ++i) {
        int64_t v = w.next_int(0, int64_t{1} << 40);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, int64_t{1} << 40);
    }
    // The full range holds 2^64 values, a count that wraps to 0 in uint64_t, so the call must cope
    // with that width.
    int64_t full = w.next_int(INT64_MIN, INT64_MAX);
    (void)full;
}

TEST(RandomStream, RealDrawsStayInRange) {
    eng::RandomStream a(uint64_t{3});
    eng::RandomStream b(uint64_t{3});
    for (int i = 0; i < 1000; ++i) {
        double u = a.next_u01();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
        EXPECT_DOUBLE_EQ(u, b.next_r32() / 4294967296.0);
    }
    double v = a.next_real(2.0, 4.0);
    EXPECT_GE(v, 2.0);
    EXPECT_LT(v, 4.0);
}

}  // namespace
