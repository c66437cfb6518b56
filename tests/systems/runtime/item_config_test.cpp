/*
 * Checks the item rules twice over: first the built-in tables with no config file present, then
 * the same getters after a test writes its own item_config.json through the fixture. Later calls
 * in a test see the file written last, so the order of write_config and the expectations matters.
 * Effect getters run through one table-driven helper, while prices, refunds and the item list are
 * checked directly. Out-of-range or wrongly typed values are expected to be clamped or replaced by
 * defaults without a warning; a file that does not parse logs one.
 */
#include "systems/runtime/item_config.h"

#include <functional>

#include "rule_files_fixture.h"

namespace {

using lm::ItemConfig;
using lm::RogueItemDef;
using lm::RogueItemState;

using ItemConfigTest = RuleFilesTest;

// Pairs a getter with its name, so that a failing row in a long table says which effect and level
// broke.
struct Effect {
    const char* name;
    std::function<double(int64_t)> at;
};

// #fn turns the getter's name into the label, and the cast to double lets getters that return
// counts share a table with those that return fractions.
#define EFFECT(fn) Effect{#fn, [](int64_t level) { return static_cast<double>(ItemConfig::fn(level)); }}

struct EffectCase {
    Effect effect;
    int64_t level;
    double want;
};

void expect_effects(const std::vector<EffectCase>& cases) {
    for (const auto& c : cases) EXPECT_NEAR(c.effect.at(c.level), c.want, 1e-12) << c.effect.name << " L" << c.level;
}

TEST_F(ItemConfigTest, NoFileListsTheEightBuiltInItems) {
    const auto defs = ItemConfig::rogue_item_defs();
    const std::vector<std::pair<std::string, int64_t>> want = {
        {"loupe", 360},  {"resin", 460},          {"master_craft", 420}, {"old_customer", 320},
        {"supplier_contract", 520}, {"collector_card", 440}, {"bargain", 340}, {"rent_coupon", 500}};
    // ASSERT stops the test on a size mismatch; the loop below would otherwise index past the end
    // of defs.
    ASSERT_EQ(defs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(defs[i].item_id, want[i].first);
        EXPECT_EQ(defs[i].base_price, want[i].second) << want[i].first;
        EXPECT_FALSE(defs[i].display_name.empty());
        EXPECT_FALSE(defs[i].description.empty());
    }
    EXPECT_EQ(defs[0].display_name, "鉴石灯");
    EXPECT_EQ(defs[7].description, "今日租金减免");

    // An id without a cap of its own, even an unknown one, gets the general limit of 3, the same
    // number max_level() returns.
    const std::pair<const char*, int64_t> caps[] = {{"resin", 1},           {"supplier_contract", 10},
                                                    {"loupe", 3},           {"unknown", 3},
                                                    {"permanent_craft_mult", 1000000}, {"permanent_customer_mult", 1000000}};
    for (const auto& [id, cap] : caps) EXPECT_EQ(ItemConfig::item_max_level(id), cap) << id;
    EXPECT_EQ(ItemConfig::item_min_field_index("bargain"), 0);
    EXPECT_EQ(ItemConfig::max_level(), 3);
    EXPECT_FALSE(ItemConfig::use_level_price());
    EXPECT_EQ(warnings(), 0);
}

TEST_F(ItemConfigTest, BuiltInEffectTables) {
    // Level 1 reads the first table entry, and levels past the end repeat the last one, so loupe
    // level 4 still gives 0.12. Level 0 or below means not owned and gives the neutral value: 1.0
    // for factors, 0 for bonuses and counts. Some tables hold leading zeros, so the effect starts
    // late, as with the lucky chance at level 6.
    expect_effects({
        {EFFECT(loupe_range_error), 1, 0.45},          {EFFECT(loupe_range_error), 2, 0.25},
        {EFFECT(loupe_range_error), 3, 0.12},          {EFFECT(loupe_range_error), 4, 0.12},
        {EFFECT(loupe_range_error), 0, 1.0},           {EFFECT(loupe_range_error), -2, 1.0},
        {EFFECT(bargain_discount), 9, 0.45},           {EFFECT(bargain_discount), 0, 0.0},
        {EFFECT(rent_coupon_discount), 3, 0.25},       {EFFECT(master_craft_multiplier), 2, 1.28},
        {EFFECT(master_craft_multiplier), 0, 1.0},     {EFFECT(old_customer_extra_visits), 3, 5},
        {EFFECT(old_customer_extra_visits), 7, 5},     {EFFECT(old_customer_extra_visits), 0, 0},
        {EFFECT(old_customer_offer_max_bonus), 8, 0.27}, {EFFECT(old_customer_lucky_chance), 5, 0.0},
        {EFFECT(old_customer_lucky_chance), 6, 0.12},  {EFFECT(resin_daily_uses), 1, 1},
        {EFFECT(resin_daily_uses), 0, 0},              {EFFECT(supplier_high_tier_multiplier), 1, 1.3},
        {EFFECT(supplier_high_tier_multiplier), 0, 1.0}, {EFFECT(supplier_low_tier_multiplier), 10, 0.1},
        {EFFECT(supplier_low_tier_multiplier), 1, 0.85}, {EFFECT(supplier_low_tier_multiplier), 0, 1.0},
        {EFFECT(supplier_seed_water_bonus), 10, 0.35}, {EFFECT(supplier_color_band_bonus), 2, 0.07},
        {EFFECT(supplier_crack_discount), 4, 0.16},    {EFFECT(supplier_featured_channel_discount), 5, 0.0},
        {EFFECT(supplier_featured_channel_discount), 6, 0.15}, {EFFECT(collector_chance_bonus), 2, 0.24},
        {EFFECT(collector_daily_free_calls), 3, 1},    {EFFECT(collector_daily_free_calls), 0, 0},
        {EFFECT(collector_bid_min_bonus), 3, 0.32},    {EFFECT(collector_bid_max_bonus), 1, 0.08},
        {EFFECT(collector_yield_multiplier), 5, 0.0},  {EFFECT(collector_yield_multiplier), 6, 0.2},
        {EFFECT(collector_yield_multiplier), 20, 0.65},
    });
    EXPECT_DOUBLE_EQ(ItemConfig::old_customer_lucky_offer_multiplier(), 2.0);
    EXPECT_DOUBLE_EQ(ItemConfig::resin_recovery(), 1.0);
}

TEST_F(ItemConfigTest, ConfiguredEffectsAreFilteredAndClamped) {
    // Each entry breaks a different rule: values above or below their range, strings among
    // numbers, a plain number or an empty list where a table is expected, and a number in place of
    // a whole effect object.
    write_config("item_config.json", R"({"effects": {
        "bargain": {"discount_by_level": [1.5]},
        "loupe": {"range_error_by_level": ["0.1", "0.2"]},
        "old_customer": {"extra_visits_by_level": [2.9, "x", 700, -3], "lucky_offer_multiplier": 0.2,
                         "offer_max_bonus_by_level": 0.5},
        "supplier_contract": {"low_tier_weight_discount_by_level": [0.99, -1], "high_tier_weight_multiplier_by_level": [-1]},
        "resin": {"daily_uses": 3.8, "crack_penalty_recovery": true},
        "collector_card": {"daily_free_calls": 500, "yield_multiplier_by_level": []},
        "master_craft": 5}})");
    // Entries that are not numbers are dropped before levels are counted, so [2.9, "x", 700, -3]
    // becomes 2, 100, 0 and level 2 reads the 700, cut to 100. The low-tier discount 0.99 is
    // capped at 0.95, which leaves 1 - 0.95 = 0.05.
    expect_effects({
        {EFFECT(bargain_discount), 1, 0.95},           {EFFECT(bargain_discount), 7, 0.95},
        {EFFECT(loupe_range_error), 1, 0.45},          // no number left: built-in table
        {EFFECT(old_customer_extra_visits), 1, 2},     {EFFECT(old_customer_extra_visits), 2, 100},
        {EFFECT(old_customer_extra_visits), 3, 0},     {EFFECT(old_customer_extra_visits), 9, 0},
        {EFFECT(old_customer_offer_max_bonus), 1, 0.06}, // a single number is no table
        {EFFECT(supplier_low_tier_multiplier), 1, 0.05}, {EFFECT(supplier_low_tier_multiplier), 2, 1.0},
        {EFFECT(supplier_high_tier_multiplier), 1, 1.0}, {EFFECT(resin_daily_uses), 1, 3},
        {EFFECT(resin_daily_uses), 0, 0},              {EFFECT(collector_daily_free_calls), 1, 100},
        {EFFECT(collector_yield_multiplier), 6, 0.2},  {EFFECT(master_craft_multiplier), 1, 1.18},
    });
    EXPECT_DOUBLE_EQ(ItemConfig::old_customer_lucky_offer_multiplier(), 1.0);
    EXPECT_DOUBLE_EQ(ItemConfig::resin_recovery(), 1.0);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(ItemConfigTest, LevelPriceGrowsInTwoStages) {
    // Each level up to 5 multiplies the unrounded price by 1.45, and the step to level 6 uses
    // 1.65: 100 * 1.45^4 = 442.05, then 442.05 * 1.65 = 729.38, rounded to 729. Levels below 1
    // cost the same as level 1.
    const std::pair<int64_t, int64_t> levels[] = {{1, 100}, {2, 145}, {3, 210}, {4, 305},
                                                  {5, 442}, {6, 729}, {0, 100}, {-7, 100}};
    for (const auto& [level, price] : levels) EXPECT_EQ(ItemConfig::price_for_level(100, level), price) << level;
    EXPECT_EQ(ItemConfig::price_for_level(-100, 3), 0);
    // 1.45^99999 is beyond the range of a double, and casting such a value to int64_t is
    // undefined, so the limit has to apply before the cast.
    EXPECT_EQ(ItemConfig::price_for_level(100, 100000), INT64_MAX);  // saturates instead of wrapping

    // A high-tier rate below the ordinary one does not slow the growth: all six steps double,
    // giving 100 * 2^6 = 6400.
    write_config("item_config.json", R"({"high_tier_growth_per_level": 0, "price_growth_per_level": 1})");
    EXPECT_EQ(ItemConfig::price_for_level(100, 7), 6400);
    // With the threshold at 1, both steps to level 3 use the high-tier rate: 100 * 2 * 2 = 400.
    write_config("item_config.json", R"({"high_tier_threshold": 1, "high_tier_growth_per_level": 1})");
    EXPECT_EQ(ItemConfig::price_for_level(100, 3), 400);
}

TEST_F(ItemConfigTest, PurchasePriceFollowsTheLevelSwitch) {
    const RogueItemDef loupe = RogueItemDef::create("loupe", "鉴石灯", "", 360);
    const RogueItemDef craft = RogueItemDef::create("permanent_craft_mult", "工艺倍率", "", 1500);
    RogueItemState owned;
    owned.item_id = "loupe";
    owned.level = 2;
    RogueItemState level1 = owned;
    level1.level = 1;
    EXPECT_EQ(ItemConfig::purchase_price(nullptr), 0);
    EXPECT_EQ(ItemConfig::purchase_price(&loupe), 360);
    // With level pricing off, which is the default, the owned level has no influence on the price.
    EXPECT_EQ(ItemConfig::purchase_price(&loupe, &owned), 360);
    EXPECT_EQ(ItemConfig::purchase_price(&craft, &owned), 1500);

    write_config("item_config.json", R"({"use_level_price": true})");
    EXPECT_EQ(ItemConfig::purchase_price(&loupe), 360);
    EXPECT_EQ(ItemConfig::purchase_price(&loupe, &level1), 360);
    // The price is taken at the level held in the state, not the one after it: level 2 gives 360 *
    // 1.45 = 522, and level 1 above gives the plain 360.
    EXPECT_EQ(ItemConfig::purchase_price(&loupe, &owned), 522);
    EXPECT_EQ(ItemConfig::purchase_price(&craft, &owned), 1500);
    const RogueItemDef negative = RogueItemDef::create("permanent_customer_mult", "", "", -5);
    EXPECT_EQ(ItemConfig::purchase_price(&negative), 0);

    // The switch has to be a JSON boolean; the number 1 leaves it off.
    write_config("item_config.json", R"({"use_level_price": 1})");
    EXPECT_EQ(ItemConfig::purchase_price(&loupe, &owned), 360);
}

TEST_F(ItemConfigTest, DuplicateRefundIsAShareOfTheBasePrice) {
    EXPECT_EQ(ItemConfig::duplicate_refund_amount(360), 180);
    EXPECT_EQ(ItemConfig::duplicate_refund_amount(5), 3);  // 2.5 rounds away from zero
    EXPECT_EQ(ItemConfig::duplicate_refund_amount(-40), 0);
    // The multiplier is capped at 100, so a price of 10 refunds 1000 and not 10000.
    write_config("item_config.json", R"({"duplicate_refund_multiplier": 1000})");
    EXPECT_EQ(ItemConfig::duplicate_refund_amount(10), 1000);
}

TEST_F(ItemConfigTest, ConfiguredItemListReplacesTheBuiltIns) {
    // The 7 is skipped because it is no object, while the entry without an id is kept with an
    // empty one. Loupe's price and level cap are cut to their limits and 2.5 is truncated to 2.
    // Resin's cap is a string, so it falls back to the file's max_level of 4, as does bargain,
    // which is not listed.
    write_config("item_config.json", R"({"max_level": 4, "items": [
        7, {"id": "loupe", "display_name": "灯", "base_price": 2e9, "max_level": 500, "min_field_index": 2.5},
        {"id": "resin", "description": 5, "max_level": "2"},
        {"display_name": "无号"}]})");
    const auto defs = ItemConfig::rogue_item_defs();
    ASSERT_EQ(defs.size(), 3u);
    EXPECT_EQ(defs[0].base_price, 100000000);
    EXPECT_EQ(defs[1].base_price, 0);
    EXPECT_EQ(defs[1].description, "5");
    EXPECT_EQ(defs[2].item_id, "");
    EXPECT_EQ(ItemConfig::item_max_level("loupe"), 100);
    EXPECT_EQ(ItemConfig::item_max_level("resin"), 4);
    EXPECT_EQ(ItemConfig::item_max_level("bargain"), 4);
    EXPECT_EQ(ItemConfig::item_min_field_index("loupe"), 2);
    EXPECT_EQ(ItemConfig::item_min_field_index("bargain"), 0);

    // A list that yields no usable entry counts as no list, so the shop is not left empty.
    for (const char* text : {R"({"items": [3]})", R"({"items": {"id": "x"}})", R"({"items": []})"}) {
        write_config("item_config.json", text);
        EXPECT_EQ(ItemConfig::rogue_item_defs().size(), 8u) << text;
    }
}

TEST_F(ItemConfigTest, MalformedFileWarnsOnceAndKeepsDefaults) {
    write_config("item_config.json", "not json");
    EXPECT_EQ(ItemConfig::rogue_item_defs().size(), 8u);
    EXPECT_DOUBLE_EQ(ItemConfig::bargain_discount(1), 0.12);
    EXPECT_EQ(ItemConfig::max_level(), 3);
    // Three getters ran against the broken file, yet one warning is logged, so the failed load
    // must be remembered and not retried on each call.
    ASSERT_EQ(warnings(), 1);
    EXPECT_EQ(log.lines()[0].second, "[ItemConfig] Invalid JSON config: " + config_path("item_config.json"));
}

}  // namespace
