/*
 * Pins the numbers of the permanent mode: rent, bands, milestones, rewards, item prices and the
 * field record built from them. A day leads to its rent and its five-day band, and the band leads
 * to the rent and yield multipliers. The field record carries the rent table inside its economy
 * section. Inputs below the first valid day, level or band are held to the lowest one, and
 * INT64_MAX is used to show that huge inputs stop at the cap instead of overflowing.
 */
#include "systems/runtime/permanent_mode_config.h"

#include <gtest/gtest.h>

namespace {

using eng::Json;
using lm::PermanentModeConfig;

TEST(PermanentModeConfig, RentFollowsTheTableThenGrowsToTheCap) {
    // Days below 1 read as day 1. Past day 20 the rent is 85400 × 1.08^(day − 20), rounded to ten:
    // day 21 is 92232, so 92230. Day 151 would pass 2000000000 and is held there.
    const std::pair<int64_t, int64_t> days[] = {
        {1, 780},        {0, 780},           {-3, 780},          {3, 1680},          {20, 85400},
        {21, 92230},     {22, 99610},        {23, 107580},       {30, 184370},       {50, 859350},
        {100, 40304940}, {150, 1890366810},  {151, 2000000000},  {INT64_MAX, 2000000000}};
    for (const auto& [day, rent] : days) EXPECT_EQ(PermanentModeConfig::rent_for_day(day), rent) << day;
    // A table has at least one day, even when 0 are asked for.
    EXPECT_EQ(PermanentModeConfig::rent_table(0), (std::vector<int64_t>{780}));
    const auto table = PermanentModeConfig::rent_table(365);
    ASSERT_EQ(table.size(), 365u);
    // Index 20 is day 21, since the table starts at day 1.
    EXPECT_EQ(table[20], 92230);
    EXPECT_EQ(table.back(), 2000000000);
}

TEST(PermanentModeConfig, BandsAndMilestones) {
    // The band is (day − 1) / 5 in whole numbers, so day 5 is still band 0 and day 6 starts band
    // 1.
    const std::pair<int64_t, int64_t> bands[] = {{1, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {-4, 0}};
    for (const auto& [day, band] : bands) EXPECT_EQ(PermanentModeConfig::rent_band_for_day(day), band) << day;
    // The multiplier is the rent of the band's middle day over day 3's rent of 1680. Band 4 covers
    // days 21 to 25, so day 23 counts: 107580 / 1680 = 64.0357.
    const std::pair<int64_t, double> mults[] = {{0, 1.0},       {-2, 1.0},       {1, 4.523809524},
                                                {2, 14.880952381}, {3, 37.142857143}, {4, 64.035714286}};
    for (const auto& [band, m] : mults) EXPECT_NEAR(PermanentModeConfig::rent_band_multiplier(band), m, 1e-8) << band;
    EXPECT_NEAR(PermanentModeConfig::rent_band_multiplier(INT64_MAX), 2000000000.0 / 1680.0, 1e-6);
    // Day 7 lies in band 1, whose multiplier is scaled by 0.92.
    EXPECT_NEAR(PermanentModeConfig::target_yield_multiplier_for_day(7), 0.92 * 4.523809524, 1e-8);
    EXPECT_NEAR(PermanentModeConfig::target_yield_multiplier_for_band(-1), 0.92, 1e-12);
    EXPECT_EQ(PermanentModeConfig::target_item_level_for_day(12), 2);

    struct Case {
        int64_t day, index, next, until;
    };
    // Milestones fall on every fifth day. On day 5 itself the index is already 1 and the next one
    // is day 10, five days away. Days below 0 count as day 0, so -8 still has 5 days to go, not
    // 13.
    const Case milestones[] = {{4, 0, 5, 1}, {5, 1, 10, 5}, {0, 0, 5, 5}, {-8, 0, 5, 5}, {14, 2, 15, 1}};
    for (const auto& c : milestones) {
        EXPECT_EQ(PermanentModeConfig::milestone_index_for_day(c.day), c.index) << c.day;
        EXPECT_EQ(PermanentModeConfig::next_milestone_day(c.day), c.next) << c.day;
        EXPECT_EQ(PermanentModeConfig::days_until_next_reward(c.day), c.until) << c.day;
    }
}

TEST(PermanentModeConfig, DiamondsAndSignInGold) {
    // Milestones 0 and 1 both give 20, then each adds 15 up to 110 at milestone 7. Milestone 8
    // would give 125 and is held to 120.
    const int64_t diamonds[] = {20, 20, 35, 50, 65, 80, 95, 110, 120, 120};
    for (int64_t m = 0; m <= 9; ++m) EXPECT_EQ(PermanentModeConfig::diamond_reward(m), diamonds[m]) << m;
    EXPECT_EQ(PermanentModeConfig::diamond_reward(-5), 20);
    EXPECT_EQ(PermanentModeConfig::diamond_reward(INT64_MAX), 120);

    const int64_t gold[] = {3600, 3600, 4680, 5760, 6660, 7560, 8280, 9000, 9000};
    for (int64_t s = 0; s <= 8; ++s) EXPECT_EQ(PermanentModeConfig::sign_gold(s), gold[s]) << s;
    // A second argument of 300 or 40 leaves the gold as the first argument alone sets it, held at
    // both ends.
    EXPECT_EQ(PermanentModeConfig::sign_gold(12, 300), 9000);
    EXPECT_EQ(PermanentModeConfig::sign_gold(-3, 40), 3600);
}

TEST(PermanentModeConfig, PermanentItems) {
    // Level 0 and below give the neutral 1.0. The tolerance matches the six decimals written here.
    const std::pair<int64_t, double> effect[] = {{0, 1.0}, {-1, 1.0}, {1, 2.063679}, {2, 3.654793},
                                                 {3, 5.669440}, {4, 7.363473}};
    for (const auto& [level, m] : effect) {
        EXPECT_NEAR(PermanentModeConfig::infinite_item_effect_multiplier(level), m, 1e-6) << level;
    }
    struct Price {
        int64_t level, band, want;
    };
    // A negative level or band counts as 0, so {-4, -9} costs the same 600 as {0, 0}.
    const Price prices[] = {{0, 0, 600}, {0, 1, 720}, {3, 5, 2550}, {-4, -9, 600}};
    for (const auto& p : prices) EXPECT_EQ(PermanentModeConfig::infinite_item_price(p.level, p.band), p.want);
    EXPECT_EQ(PermanentModeConfig::infinite_item_display_name("permanent_customer_mult"), "顾客购买系数");
    EXPECT_EQ(PermanentModeConfig::infinite_item_display_name("permanent_collector_mult"), "收藏家购买系数");
    EXPECT_EQ(PermanentModeConfig::infinite_item_display_name("permanent_craft_mult"), "工艺倍率");
    // An unknown id is returned unchanged as its own name.
    EXPECT_EQ(PermanentModeConfig::infinite_item_display_name("loupe"), "loupe");
    // Halves round away from zero, so -15 gives -20, not -10.
    EXPECT_EQ(PermanentModeConfig::round10i(15.0), 20);
    EXPECT_EQ(PermanentModeConfig::round10i(-15.0), -20);
    EXPECT_EQ(PermanentModeConfig::round5i(12.5), 15);
    EXPECT_EQ(PermanentModeConfig::round5i(12.4), 10);
}

TEST(PermanentModeConfig, FieldRecordAndItsTest) {
    // The arguments are start day and cash; 0 becomes day 1 and -5 becomes 0.
    const Json field = PermanentModeConfig::permanent_field(0, -5);
    std::vector<std::string> keys;
    for (auto it = field.begin(); it != field.end(); ++it) keys.push_back(it.key());
    // Key order is part of the check, so Json has to keep insertion order; this list is not
    // alphabetical.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "rank_board_id", "mode", "permanent_mode", "mult", "name", "risk",
                                              "entry_diamonds", "cash_start", "base_item_levels", "economy", "reward",
                                              "reward_min", "reward_max", "locked"}));
    EXPECT_EQ(field["id"], "permanent_stall");
    EXPECT_EQ(field["rank_board_id"], "RankP");
    EXPECT_EQ(field["name"], "无限模式");
    EXPECT_EQ(field["cash_start"], 0);
    EXPECT_EQ(field["economy"]["initial_cash"], 0);
    EXPECT_EQ(field["economy"]["permanent_start_day"], 1);
    EXPECT_EQ(field["economy"]["rent_by_day"].size(), 365u);
    EXPECT_EQ(field["economy"]["max_days"], 365);
    const Json standard = PermanentModeConfig::permanent_field();
    EXPECT_EQ(standard["cash_start"], 6666);
    EXPECT_EQ(PermanentModeConfig::permanent_field(12, 100)["economy"]["permanent_start_day"], 12);

    // Either the id or a permanent_mode of true is enough. The number 1, a mode text alone, or an
    // array holding the id is not.
    EXPECT_TRUE(PermanentModeConfig::is_permanent_field(field));
    EXPECT_TRUE(PermanentModeConfig::is_permanent_field(Json::parse(R"({"id": "permanent_stall"})")));
    EXPECT_TRUE(PermanentModeConfig::is_permanent_field(Json::parse(R"({"id": "x", "permanent_mode": true})")));
    EXPECT_FALSE(PermanentModeConfig::is_permanent_field(Json::parse(R"({"id": "x", "permanent_mode": 1})")));
    EXPECT_FALSE(PermanentModeConfig::is_permanent_field(Json::parse(R"({"mode": "permanent"})")));
    EXPECT_FALSE(PermanentModeConfig::is_permanent_field(Json::parse(R"(["permanent_stall"])")));
}

}  // namespace
