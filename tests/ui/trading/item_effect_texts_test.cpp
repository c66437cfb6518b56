/*
 * Pins the effect wording of items per level, the percent rounding behind it, and which levels a
 * ladder displays. The text and level tests call static functions and compare exact strings, so a
 * changed item value or punctuation mark fails here. The drawn ladder is checked by building its
 * node tree, walking it by node name and counting rows, gaps and current badges. Tests that depend
 * on item configuration use the rule-files fixture; the rounding and window tests need none.
 */
#include "ui/trading/item_effect_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/control.h"
#include "tests/systems/runtime/rule_files_fixture.h"
#include "ui/screen_context.h"
#include "ui/trading/item_detail_overlay.h"

namespace {

using lm::ItemEffectTexts;

class ItemEffects : public RuleFilesTest {};

// The built-in item configuration, level by level from level 1.
TEST_F(ItemEffects, LaddersOfTheBuiltInItemsReadTheirConfiguredValues) {
    const std::string loupe1 = "粗看透光、结构和裂相";
    const std::string loupe2 = "补充种水、色带和裂相判断";
    const std::string loupe3 = "精看结构数量、色带、裂相和估值范围";
    const struct {
        const char* id;
        // Row i holds the text for level i + 1, so the number of rows also states the item's
        // expected maximum level.
        std::vector<std::string> rows;
    } cases[] = {
        {"loupe", {loupe1 + "；估值误差约 45%", loupe2 + "；估值误差约 25%", loupe3 + "；估值误差约 12%"}},
        {"resin", {"每天 1 次，修补整块原石裂缝"}},
        {"master_craft", {"首饰工费倍率 x1.18", "首饰工费倍率 x1.28", "首饰工费倍率 x1.36"}},
        {"old_customer", {"每日额外客流 +2 人", "每日额外客流 +3 人", "每日额外客流 +5 人"}},
        {"collector_card",
         {"免费呼叫 1 次；出现 +12%，底价 +10%，上限 +8%", "免费呼叫 1 次；出现 +24%，底价 +20%，上限 +16%",
          "免费呼叫 1 次；出现 +36%，底价 +32%，上限 +25%"}},
        {"bargain", {"买原石折扣 12%", "买原石折扣 20%", "买原石折扣 27%"}},
        {"rent_coupon", {"每日租金打折 10%", "每日租金打折 18%", "每日租金打折 25%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Fatal on purpose: with a different maximum the row-by-row comparison below would no
        // longer line up with the configured levels.
        ASSERT_EQ(lm::ItemConfig::item_max_level(c.id), static_cast<int64_t>(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(ItemEffectTexts::effect_for_level(c.id, static_cast<int64_t>(i) + 1), c.rows[i]) << i + 1;
        }
    }
    // Ten supplier levels: the multipliers with two decimals, the three percents whole.
    ASSERT_EQ(lm::ItemConfig::item_max_level("supplier_contract"), 10);
    const char* high[] = {"1.30", "1.55", "1.80", "2.05", "2.30", "2.55", "2.80", "3.00", "3.20", "3.40"};
    const char* low[] = {"0.85", "0.75", "0.68", "0.60", "0.50", "0.40", "0.30", "0.20", "0.14", "0.10"};
    // The seed percentages serve twice, for the gain after 种水 and for the reduction after 裂; band
    // supplies the 色带 figure alone.
    const int seed[] = {4, 8, 12, 16, 20, 24, 27, 30, 33, 35};
    const int band[] = {4, 7, 11, 14, 17, 20, 23, 25, 28, 30};
    for (int l = 1; l <= 10; ++l) {
        // Levels count from 1 and the arrays from 0. Level 7 reads index 6: x2.80, x0.30, 27%,
        // 23%, and 27% again.
        const int i = l - 1;
        const std::string want = std::string("高档 x") + high[i] + " / 低档 x" + low[i] + "；种水 +" +
                                 std::to_string(seed[i]) + "%，色带 +" + std::to_string(band[i]) + "%，裂 -" +
                                 std::to_string(seed[i]) + "%";
        EXPECT_EQ(ItemEffectTexts::effect_for_level("supplier_contract", l), want) << l;
    }
    // The same check as the loop's first pass, written out whole so that a mistake in assembling
    // the expected string can't hide a wrong format.
    EXPECT_EQ(ItemEffectTexts::effect_for_level("supplier_contract", 1), "高档 x1.30 / 低档 x0.85；种水 +4%，色带 +4%，裂 -4%");
    // Above a table's length the last value repeats; an id without a line of its own names its level.
    EXPECT_EQ(ItemEffectTexts::effect_for_level("loupe", 5), loupe3 + "；估值误差约 12%");
    EXPECT_EQ(ItemEffectTexts::effect_for_level("mystery_box", 4), "4 级生效");
}

TEST(ItemEffectPercent, RoundsHalvesAwayFromZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.45, "45%"}, {0.125, "13%"}, {0.07, "7%"}, {0.0, "0%"}, {-0.125, "-13%"}, {1.0, "100%"}};
    for (const auto& c : cases) EXPECT_EQ(ItemEffectTexts::percent_text(c.value), c.text) << c.value;
}

TEST(ItemEffectLadder, LevelsAreAllShownUpToTheCapThenAWindowAroundTheCurrentOne) {
    // Expectations are written in terms of the cap, so most of them keep their meaning when the
    // row limit changes.
    const int64_t cap = ItemEffectTexts::LADDER_MAX_ROWS;
    EXPECT_EQ(ItemEffectTexts::ladder_levels(0, 3), (std::vector<int64_t>{1, 2, 3}));
    // A maximum equal to the cap still fits whole; windowing starts one level later.
    EXPECT_EQ(ItemEffectTexts::ladder_levels(3, cap).size(), static_cast<size_t>(cap));
    const struct {
        int64_t current;
        int64_t maximum;
        int64_t first;
    } cases[] = {
        {0, 1000000000, 1},                        // not owned: from the start
        {500000000, 1000000000, 500000000 - cap / 3},  // the current row near the top third
        {1000000000, 1000000000, 1000000000 - cap + 1},  // at the maximum: the last rows
        {20, 13, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        const std::vector<int64_t> levels = ItemEffectTexts::ladder_levels(c.current, c.maximum);
        // Checked before front() and back(), which are undefined on an empty vector.
        ASSERT_EQ(levels.size(), static_cast<size_t>(cap));
        EXPECT_EQ(levels.front(), c.first);
        EXPECT_EQ(levels.back(), c.first + cap - 1);
    }
}

// Rows of a built ladder by name prefix, and the gap rows standing for the levels left out.
struct LadderRows {
    std::vector<std::string> rows;
    int gaps = 0;
    int current_badges = 0;
};

// Walks depth first from the ladder itself and copies the names out, so the result stays usable
// after the nodes are gone.
LadderRows rows_of(const eng::Node& ladder) {
    LadderRows out;
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<void(const eng::Node&)> walk = [&](const eng::Node& n) {
        const std::string& name = n.name();
        // rfind with position 0 can match at the start only, which makes it a prefix test without
        // searching the rest of the name.
        if (name.rfind(lm::ItemDetailOverlay::LADDER_ROW_PREFIX, 0) == 0) out.rows.push_back(name);
        if (name == "ItemEffectGap") ++out.gaps;
        if (name == "ItemEffectCurrent") ++out.current_badges;
        for (const eng::Node* c : n.children()) walk(*c);
    };
    walk(ladder);
    return out;
}

TEST_F(ItemEffects, AConfiguredHugeMaximumDrawsABoundedLadder) {
    // The fixture's item file is replaced by one whose maximum is a thousand million, so a ladder
    // with one row per level would be unworkable.
    write_config("item_config.json", R"({"max_level": 1000000000,
        "items": [{"id": "bargain", "display_name": "砍价术", "description": "d", "base_price": 340,
                   "max_level": 1000000000}]})");
    const int64_t maximum = lm::ItemConfig::item_max_level("bargain");
    EXPECT_GE(maximum, 1);
    // Two maxima are tried: the one the configuration reports, of which the test asks just that it
    // is at least 1, and the raw number passed straight in. The bound therefore has to hold in the
    // ladder builder too. The int64_t braces give both list elements one type, which the deduced
    // list requires.
    for (int64_t shown_max : {maximum, int64_t{1000000000}}) {
        SCOPED_TRACE(shown_max);
        const LadderRows ladder = rows_of(*lm::ItemDetailOverlay::build_item_effect_ladder("bargain", 40, shown_max));
        EXPECT_LE(ladder.rows.size(), static_cast<size_t>(ItemEffectTexts::LADDER_MAX_ROWS));
        EXPECT_EQ(ladder.current_badges, 1);
        // Level 40 of a huge maximum has levels left out on both sides of its window, hence one
        // gap row before and one after.
        EXPECT_EQ(ladder.gaps, shown_max > ItemEffectTexts::LADDER_MAX_ROWS ? 2 : 0);
    }
    // A short ladder lists every level and, not owned, marks none current.
    const LadderRows resin = rows_of(*lm::ItemDetailOverlay::build_item_effect_ladder("resin", 0, 1));
    EXPECT_EQ(resin.rows, (std::vector<std::string>{"ItemEffectRow_1"}));
    EXPECT_EQ(resin.current_badges, 0);
    EXPECT_EQ(resin.gaps, 0);
}

}  // namespace
