/*
 * Checks the EconomyConfig rules that judge a single stone: bid chance, low value, chosen one, bid
 * price and whether a natural bid is shown. The tests build StoneData records by hand, pass them
 * by pointer and compare the answers, mostly under the default settings. Where a test rewrites
 * economy_config.json halfway, the stones stay the same and the rule changes, because the settings
 * are looked up at the call. Each of these rules is also called with a null stone, which has a
 * defined answer.
 */
#include "data/stone_data.h"
#include "rule_files_fixture.h"
#include "systems/runtime/economy_config.h"

namespace {

using lm::EconomyConfig;
using lm::StoneData;

using EconomyStoneRulesTest = RuleFilesTest;

// A stone whose opened share, revealed value and fully opened block count are set directly.
StoneData opened_stone(double ratio, double revealed, int64_t blocks, int64_t price = 1000) {
    StoneData s;
    s.purchase_price = price;
    s.opened_ratio = ratio;
    // Both revealed totals get the same amount, so the cases do not depend on which of the two a
    // rule reads.
    s.total_revealed_value = revealed;
    s.revealed_value = revealed;
    s.fully_opened_block_count = blocks;
    return s;
}

TEST_F(EconomyStoneRulesTest, HighValueBonusRaisesTheBidChanceInsideTheWindow) {
    struct Case {
        double ratio, revealed;
        int64_t blocks;
        double item_bonus, bonus, chance;
    };
    // Quality is the average value per opened block, placed between the baseline 1 and the full
    // mark 6: 35 / 10 = 3.5 gives (3.5 - 1) / 5 = 0.5. Times the cap of 0.22 and a window factor
    // of 1 that is a bonus of 0.11, and with the base of 0.28 a chance of 0.39. A negative item
    // bonus counts as 0, zero opened blocks give no bonus instead of a division by zero, and the
    // sum stops at 1.
    const Case cases[] = {
        {0.3, 35, 10, 0.0, 0.11, 0.39},   // average 3.5: quality 0.5 at full window
        {0.3, 35, 10, 0.12, 0.11, 0.51},  {0.3, 35, 10, -1.0, 0.11, 0.39},
        {0.1, 35, 10, 0.0, 0.0, 0.28},    // below the window
        {0.16, 35, 10, 0.0, 0.055, 0.335}, // halfway up the rising edge
        {0.3, 1000, 10, 0.0, 0.22, 0.5},  // quality capped at 1
        {0.3, 5, 10, 0.0, 0.0, 0.28},     // average below the baseline
        {0.3, 35, 0, 0.0, 0.0, 0.28},     {0.3, 0, 10, 0.0, 0.0, 0.28},
        {0.3, 1000, 10, 5.0, 0.22, 1.0},
    };
    for (const auto& c : cases) {
        const StoneData s = opened_stone(c.ratio, c.revealed, c.blocks);
        EXPECT_NEAR(EconomyConfig::collector_high_value_bid_chance_bonus(&s), c.bonus, 1e-12) << c.ratio << " " << c.revealed;
        EXPECT_NEAR(EconomyConfig::collector_bid_chance_for_stone(&s, c.item_bonus), c.chance, 1e-12)
            << c.ratio << " " << c.revealed << " " << c.item_bonus;
    }
    EXPECT_DOUBLE_EQ(EconomyConfig::collector_high_value_bid_chance_bonus(nullptr), 0.0);
    // Without a stone the high value bonus is 0, but the base chance and the item bonus still add
    // up: 0.28 + 0.1.
    EXPECT_DOUBLE_EQ(EconomyConfig::collector_bid_chance_for_stone(nullptr, 0.1), 0.38);
}

TEST_F(EconomyStoneRulesTest, LowValueStoneNeedsAnOpenedStoneWorthLittle) {
    // Nothing revealed: the material value is the unopened share of the price.
    const StoneData mostly_open = opened_stone(0.9, 0.0, 0);
    const StoneData half_open = opened_stone(0.5, 0.0, 0);
    const StoneData barely_open = opened_stone(0.25, 0.0, 0);
    // A purchase price of 0 gives nothing to measure the remaining value against, so the answer is
    // false however far the stone is opened.
    const StoneData free_stone = opened_stone(0.9, 0.0, 0, 0);
    // Confirms the premise of the cases below: (1 - 0.9) * 1000 = 100. The tolerance is needed
    // because 0.9 has no exact binary form.
    ASSERT_NEAR(mostly_open.material_current_value(), 100.0, 1e-9);
    EXPECT_TRUE(EconomyConfig::is_low_value_stone(&mostly_open));
    EXPECT_FALSE(EconomyConfig::is_low_value_stone(&half_open));    // 500 is not below 400
    EXPECT_FALSE(EconomyConfig::is_low_value_stone(&barely_open));  // not opened enough to judge
    EXPECT_FALSE(EconomyConfig::is_low_value_stone(&free_stone));
    EXPECT_FALSE(EconomyConfig::is_low_value_stone(nullptr));
    // Raises the limit to 0.6 * 1000 = 600, so the same half-open stone, worth 500, now counts as
    // low in value.
    write_config("economy_config.json", R"({"collector": {"stone_lover_value_ratio_max": 0.6}})");
    EXPECT_TRUE(EconomyConfig::is_low_value_stone(&half_open));
}

TEST_F(EconomyStoneRulesTest, ChosenOneStoneIsBareWorstTierWithManyCracks) {
    auto make = [](int64_t tier, int64_t nuo, int64_t bands, int64_t small, int64_t big) {
        StoneData s;
        s.base_tier = tier;
        s.nuo_count = nuo;
        s.color_band_count = bands;
        s.small_crack_count = small;
        s.big_crack_count = big;
        return s;
    };
    struct Case {
        int64_t tier, nuo, bands, small, big;
        bool want;
    };
    // Small and big cracks count together and must reach crack_max_count, 4 by default: 2 + 2 and
    // 4 + 0 pass, 2 + 1 does not. Any other tier, a nuo or a colour band rules the stone out, even
    // with eight cracks.
    const Case cases[] = {{4, 0, 0, 2, 2, true},  {4, 0, 0, 4, 0, true},  {4, 0, 0, 2, 1, false},
                          {3, 0, 0, 4, 4, false}, {4, 1, 0, 4, 0, false}, {4, 0, 1, 4, 0, false}};
    for (const auto& c : cases) {
        const StoneData s = make(c.tier, c.nuo, c.bands, c.small, c.big);
        EXPECT_EQ(EconomyConfig::is_chosen_one_stone(&s), c.want) << c.tier << c.nuo << c.bands << c.small << c.big;
    }
    EXPECT_FALSE(EconomyConfig::is_chosen_one_stone(nullptr));
    // The crack limit follows the setting, so after lowering it to 1 a single big crack is enough.
    write_config("economy_config.json", R"({"stones": {"crack_max_count": 1}})");
    const StoneData one_crack = make(4, 0, 0, 0, 1);
    EXPECT_TRUE(EconomyConfig::is_chosen_one_stone(&one_crack));
}

TEST_F(EconomyStoneRulesTest, BidPriceScalesTheRawAppraisalWithTheCardYield) {
    // A closed stone is appraised at its purchase price.
    const StoneData stone = opened_stone(0.0, 0.0, 0, 1000);
    // The expected prices below are multiples of this appraisal, so the test stops here if it is
    // not 1000.
    ASSERT_DOUBLE_EQ(stone.raw_current_appraisal_value(), 1000.0);
    struct Case {
        double mult;
        int64_t level;
        bool maximum;
        int64_t want;
    };
    // At a multiplier of 1.0, levels 0 and 5 leave the price at 1000, level 6 gives 1200 and level
    // 8 gives 1650. The maximum flag makes no difference at level 6. A multiplier of zero or less
    // still yields a price of 1.
    const Case cases[] = {{1.0, 6, false, 1200}, {1.0, 6, true, 1200}, {1.0, 5, false, 1000}, {1.0, 0, false, 1000},
                          {1.0, 8, false, 1650}, {0.85, 0, false, 850}, {-1.0, 6, false, 1},  {0.0, 0, false, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(EconomyConfig::collector_bid_price(&stone, c.mult, c.level, c.maximum), c.want)
            << c.mult << " L" << c.level;
    }
    const StoneData cheap = opened_stone(0.0, 0.0, 0, 3);
    EXPECT_EQ(EconomyConfig::collector_bid_price(&cheap, 0.5), 2);  // 1.5 rounds away from zero
    // A null stone gives 0, which a real stone cannot get here because its price is held at 1 or
    // more.
    EXPECT_EQ(EconomyConfig::collector_bid_price(nullptr, 1.0, 6), 0);
}

TEST_F(EconomyStoneRulesTest, NaturalBidIsShownFromThePurchaseThreshold) {
    // The default threshold is 0.7 at every open ratio, so the limit is 0.7 * 1000 = 700, and a
    // bid of exactly 700 passes.
    const StoneData half = opened_stone(0.5, 0.0, 0, 1000);
    EXPECT_TRUE(EconomyConfig::collector_should_show_natural_bid(&half, 700));
    EXPECT_FALSE(EconomyConfig::collector_should_show_natural_bid(&half, 699));
    EXPECT_FALSE(EconomyConfig::collector_should_show_natural_bid(&half, 0));
    EXPECT_FALSE(EconomyConfig::collector_should_show_natural_bid(nullptr, 5000));
    // With a price of 0 the limit is 0 too, yet a bid still has to be positive: 1 is shown.
    const StoneData free_stone = opened_stone(0.5, 0.0, 0, 0);
    EXPECT_TRUE(EconomyConfig::collector_should_show_natural_bid(&free_stone, 1));

    write_config("economy_config.json", R"({"collector": {"natural_bid_min_purchase_multiplier_early": 0.5,
        "natural_bid_min_purchase_multiplier_late": 1.0}})");
    // The closed stone uses the early multiplier, 0.5 * 1000 = 500, and the fully opened one the
    // late multiplier, 1.0 * 1000 = 1000.
    const StoneData closed = opened_stone(0.0, 0.0, 0, 1000);
    const StoneData open = opened_stone(1.0, 0.0, 0, 1000);
    EXPECT_TRUE(EconomyConfig::collector_should_show_natural_bid(&closed, 500));
    EXPECT_FALSE(EconomyConfig::collector_should_show_natural_bid(&closed, 499));
    EXPECT_FALSE(EconomyConfig::collector_should_show_natural_bid(&open, 999));
    EXPECT_TRUE(EconomyConfig::collector_should_show_natural_bid(&open, 1000));
    // Replaces the file, so the early and late values above are gone and both take the general 0.
    // Any positive bid is now enough.
    write_config("economy_config.json", R"({"collector": {"natural_bid_min_purchase_multiplier": 0}})");
    EXPECT_TRUE(EconomyConfig::collector_should_show_natural_bid(&half, 1));
}

}  // namespace
