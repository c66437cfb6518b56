/*
 * Pins the fixed lookups that turn affinity points and run results into tiers, bonuses, ending ids
 * and gallery ids. No file or fixture is involved, so the tests need no setup and can run in any
 * order. Character ids get a prefix and, for pictures, a tier suffix, and the codex and gallery
 * lists are checked for ids of the same form.
 */
#include "systems/runtime/pc_meta_config.h"

#include <gtest/gtest.h>

namespace {

using lm::PcMetaConfig;

TEST(PcMetaConfig, TiersFollowThePointThresholds) {
    // The pairs 2 and 3, 5 and 6, 11 and 12 sit on either side of a threshold; 40 and -5 show that
    // the ends hold.
    const std::pair<int64_t, int64_t> tiers[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2},
                                                 {11, 3}, {12, 4}, {40, 4}, {-5, 0}};
    for (const auto& [points, tier] : tiers) EXPECT_EQ(PcMetaConfig::affinity_tier(points), tier) << points;
    // Each deal with a core character raises the tier by one.
    for (int64_t deals = 0; deals <= 4; ++deals) {
        EXPECT_EQ(PcMetaConfig::affinity_tier(deals * PcMetaConfig::AFFINITY_POINTS_PER_DEAL), deals);
    }
    EXPECT_DOUBLE_EQ(PcMetaConfig::trade_bonus_for_points(9), 0.2);
    EXPECT_DOUBLE_EQ(PcMetaConfig::trade_bonus_for_points(1), 0.0);
    EXPECT_DOUBLE_EQ(PcMetaConfig::trade_bonus_for_points(99), 0.3);
    // The argument is a tier, not points, and is held to 0..4, so 7 reads as tier 4.
    EXPECT_EQ(PcMetaConfig::affinity_tier_name(7), "私藏");
    EXPECT_EQ(PcMetaConfig::affinity_tier_name(-1), "初见");
    EXPECT_EQ(PcMetaConfig::affinity_tier_name(2), "熟客");
}

TEST(PcMetaConfig, EndingAndArtIds) {
    EXPECT_EQ(PcMetaConfig::character_ending_id("customer_bai_zhi"), "ending_customer_bai_zhi");
    EXPECT_EQ(PcMetaConfig::character_ending_id(""), "");
    // The tier is held to 0..4 before it becomes the suffix. An empty character id gives an empty
    // string, not a bare prefix.
    EXPECT_EQ(PcMetaConfig::character_cg_id("collector_su_ling", 9), "cg_collector_su_ling_l4");
    EXPECT_EQ(PcMetaConfig::character_cg_id("collector_su_ling", -2), "cg_collector_su_ling_l0");
    EXPECT_EQ(PcMetaConfig::character_cg_id("", 2), "");
    struct Case {
        bool win;
        int64_t score;
        const char* ending;
        const char* cg;
    };
    // Scores are tested one below and exactly at 100000 and 250000, which belong to the higher
    // ending. A lost run ignores its score: 300000 still gives ending_bust and no picture.
    const Case cases[] = {
        {true, 99999, "ending_clear", "cg_milestone_clear"},  {true, 100000, "ending_king", "cg_milestone_king"},
        {true, 249999, "ending_king", "cg_milestone_king"},   {true, 250000, "ending_legend", "cg_milestone_legend"},
        {false, 300000, "ending_bust", ""},                   {true, -5, "ending_clear", "cg_milestone_clear"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PcMetaConfig::run_ending_id(c.win, c.score), c.ending) << c.score;
        EXPECT_EQ(PcMetaConfig::milestone_cg_id_for_run(c.win, c.score), c.cg) << c.score;
    }
}

TEST(PcMetaConfig, CodexAndGalleryLists) {
    const auto endings = PcMetaConfig::character_endings();
    ASSERT_EQ(endings.size(), 8u);
    EXPECT_EQ(endings[0].id, "ending_collector_su_ling");
    EXPECT_EQ(endings[0].character_id, "collector_su_ling");
    EXPECT_EQ(endings[7].type, "character");
    const auto runs = PcMetaConfig::run_endings();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].id, "ending_bust");
    EXPECT_EQ(runs[3].name, "一摊成名");
    EXPECT_EQ(runs[1].summary, "按期交租，带着余钱结束这一轮经营。");

    const auto groups = PcMetaConfig::cg_groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].id, "characters");
    // 24 is eight characters times three pictures, for tiers 0, 2 and 4, grouped by character.
    ASSERT_EQ(groups[0].items.size(), 24u);
    EXPECT_EQ(std::vector<std::string>(groups[0].items.begin(), groups[0].items.begin() + 3),
              (std::vector<std::string>{"cg_collector_su_ling_l0", "cg_collector_su_ling_l2", "cg_collector_su_ling_l4"}));
    EXPECT_EQ(groups[0].items.back(), "cg_customer_bai_zhi_l4");
    EXPECT_EQ(groups[1].items.size(), 3u);
    EXPECT_EQ(groups[2].items[2], "cg_milestone_legend");
    EXPECT_EQ(groups[2].name, "里程碑");
}

}  // namespace
