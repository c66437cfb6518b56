/*
 * Checks how a day's shop offer is drawn from the item rules: which items may appear, how many, at
 * what price, and that the same day, seed, field and owned levels give the same list again. Tests
 * run on the built-in tables until one writes its own config files, which replace them for that
 * test. Offers are mostly compared as id lists in offer order, and results that depend on chance
 * are tried over a run of seeds, with owned levels passed in where caps or prices depend on them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_files_fixture.h"
#include "systems/runtime/stone_generator.h"

namespace {

using eng::Json;
using lm::RogueItemDef;
using lm::RogueItemState;
using lm::StoneGenerator;

// Keeps the offer order and any repeats, so two equal lists mean the same draws in the same order.
std::vector<std::string> ids(const std::vector<RogueItemDef>& offer) {
    std::vector<std::string> out;
    for (const auto& d : offer) out.push_back(d.item_id);
    return out;
}

RogueItemState owned(const std::string& id, int64_t level) {
    RogueItemState s;
    s.item_id = id;
    s.level = level;
    return s;
}

using ShopRoll = RuleFilesTest;  // built-in rule tables only

TEST_F(ShopRoll, SameArgumentsGiveTheSameOfferAndRefreshDaysGiveAnother) {
    const Json field = lm::FieldConfig::fields().front();
    const auto first = ids(StoneGenerator::generate_shop_items(3, 230521, field));
    EXPECT_EQ(first, ids(StoneGenerator::generate_shop_items(3, 230521, field)));
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 4u);
    // Two days can draw the same four items by chance, so more than half of the ten seeds must
    // differ, not all of them. Day 3 refreshed is asked for as day 104.
    int64_t differing = 0;
    for (int64_t seed = 0; seed < 10; ++seed) {
        const auto today = ids(StoneGenerator::generate_shop_items(3, seed, field));
        const auto refreshed = ids(StoneGenerator::generate_shop_items(3 + 101, seed, field));
        EXPECT_EQ(refreshed, ids(StoneGenerator::generate_shop_items(3 + 101, seed, field)));
        differing += today != refreshed;
    }
    EXPECT_GT(differing, 5);
    const std::vector<RogueItemDef> offer = StoneGenerator::generate_shop_items(3, 230521, field);
    const std::vector<RogueItemDef> configured = StoneGenerator::rogue_item_defs();
    // On a normal field an offered item carries the configured price and name unchanged; no day or
    // field factor is mixed in.
    for (const auto& d : offer) {
        bool found = false;
        for (const auto& c : configured) found = found || (c.item_id == d.item_id && c.base_price == d.base_price &&
                                                            c.display_name == d.display_name);
        EXPECT_TRUE(found) << d.item_id;
    }
}

TEST_F(ShopRoll, ItemsAtTheirLevelCapAreNeverOffered) {
    // Resin caps at level 1; every other built-in item caps at 3, supplier_contract at 10.
    const std::vector<RogueItemState> capped = {owned("resin", 1), owned("loupe", 3), owned("bargain", 2)};
    // Level 2 is one below the cap of 3, so bargain must still turn up. One offer may miss it by
    // chance, hence the flag kept over 40 seeds.
    bool saw_bargain = false;
    for (int64_t seed = 0; seed < 40; ++seed) {
        const auto offer = ids(StoneGenerator::generate_shop_items(1, seed, Json::object(), capped));
        for (const auto& id : offer) {
            EXPECT_NE(id, "resin");
            EXPECT_NE(id, "loupe");
            saw_bargain = saw_bargain || id == "bargain";
        }
        EXPECT_EQ(offer.size(), 4u);
    }
    EXPECT_TRUE(saw_bargain);

    // Level 100 is past even the cap of 10, so no candidate is left. The offer is then empty, not
    // padded with capped items.
    std::vector<RogueItemState> everything;
    for (const auto& d : StoneGenerator::rogue_item_defs()) everything.push_back(owned(d.item_id, 100));
    EXPECT_TRUE(StoneGenerator::generate_shop_items(1, 5, Json::object(), everything).empty());
}

TEST_F(ShopRoll, OwnedEntriesAsDictionariesReadLikeItemStates) {
    const std::vector<RogueItemState> states = {owned("resin", 1), owned("loupe", 2), owned("loupe", 3)};
    // The null and the string must be skipped without ending the search. Level 2.9 has to be cut
    // to 2 to match the first loupe state; rounding would give 3.
    const Json dicts = Json::array({nullptr,
                                    {{"item_id", "resin"}, {"level", 1}},
                                    "not an entry",
                                    {{"item_id", "loupe"}, {"level", 2.9}},
                                    {{"item_id", "loupe"}, {"level", 3}},
                                    {{"level", 3}}});
    for (const auto& id : {"resin", "loupe", "bargain"}) {
        EXPECT_EQ(StoneGenerator::_owned_item_level(id, states), StoneGenerator::_owned_item_level(id, dicts)) << id;
    }
    EXPECT_EQ(StoneGenerator::_owned_item_level("loupe", dicts), 2);  // the first match counts
    EXPECT_EQ(StoneGenerator::_owned_item_level("", dicts), 3);      // an entry without id reads as ""
    // Equal levels are not enough: both forms must also leave the draws themselves unchanged.
    for (int64_t seed = 0; seed < 10; ++seed) {
        EXPECT_EQ(ids(StoneGenerator::generate_shop_items(2, seed, Json::object(), states)),
                  ids(StoneGenerator::generate_shop_items(2, seed, Json::object(), dicts)));
    }
}

TEST_F(ShopRoll, FieldPositionLimitsItemsByTheirFirstField) {
    write_config("field_config.json",
                 R"({"fields": [{"id": "a", "economy": {"daily_shop_item_count": 3}},
                                {"id": "b", "economy": {"daily_shop_item_count": 3}}]})");
    write_config("item_config.json", R"({"items": [
        {"id": "early", "base_price": 100},
        {"id": "late", "base_price": 200, "min_field_index": 1},
        {"id": "later", "base_price": 300, "min_field_index": 1}]})");
    // Field a has index 0, so the two items with min_field_index 1 drop out and the offer is one
    // long although three are asked for. Field b has index 1, which meets the limit exactly.
    for (int64_t seed = 0; seed < 10; ++seed) {
        const auto on_a = ids(StoneGenerator::generate_shop_items(1, seed, lm::FieldConfig::field_by_id("a")));
        EXPECT_EQ(on_a, std::vector<std::string>{"early"});
        EXPECT_EQ(StoneGenerator::generate_shop_items(1, seed, lm::FieldConfig::field_by_id("b")).size(), 3u);
        // A field missing from the list leaves nothing out for the field.
        EXPECT_EQ(StoneGenerator::generate_shop_items(1, seed, Json{{"id", "elsewhere"}}).size(), 3u);
    }
}

TEST_F(ShopRoll, DailyCountOfZeroOffersNothing) {
    const Json field = {{"economy", {{"daily_shop_item_count", 0}}}};
    EXPECT_TRUE(StoneGenerator::generate_shop_items(1, 1, field).empty());
}

TEST_F(ShopRoll, PermanentFieldListsItsThreeItemsFirst) {
    const Json permanent = lm::PermanentModeConfig::permanent_field();
    // The same field with its permanent marks taken off, so that both calls share the economy
    // settings and the normal draw can be compared with the permanent one.
    Json normal = permanent;
    normal.erase("permanent_mode");
    normal["id"] = "";
    // Owning one of the three at level 2 shows that its price follows its own level while the
    // unowned first item stays at level 0.
    const std::vector<RogueItemState> levels = {owned("permanent_collector_mult", 2)};
    for (int64_t day : {1, 12}) {
        const auto offer = StoneGenerator::generate_shop_items(day, 77, permanent, levels);
        const auto drawn = StoneGenerator::generate_shop_items(day, 77, normal, levels);
        ASSERT_EQ(offer.size(), 4u);
        ASSERT_EQ(drawn.size(), 4u);
        EXPECT_EQ(offer[0].item_id, "permanent_customer_mult");
        EXPECT_EQ(offer[0].display_name, "顾客购买系数");
        EXPECT_EQ(offer[1].item_id, "permanent_collector_mult");
        EXPECT_EQ(offer[2].item_id, "permanent_craft_mult");
        EXPECT_EQ(offer[2].description, "无限模式升级道具，补齐长期租金压力。");
        EXPECT_EQ(offer[3].item_id, drawn[0].item_id);  // the first normal item drawn survives
        // Prices step up every five days: day 1 gives 0 / 5 = band 0, day 12 gives 11 / 5 = band
        // 2.
        const int64_t band = (day - 1) / 5;
        EXPECT_EQ(offer[0].base_price, lm::PermanentModeConfig::infinite_item_price(0, band));
        EXPECT_EQ(offer[1].base_price, lm::PermanentModeConfig::infinite_item_price(2, band));
    }
    // A fixed number for level 0 in band 0, so a change in the price function itself is noticed;
    // the loop above compares with that function and would follow it.
    EXPECT_EQ(StoneGenerator::generate_shop_items(1, 77, permanent)[0].base_price, 600);
}

}  // namespace
