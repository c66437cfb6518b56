/*
 * Drives RunState through resets, day changes, item upgrades and use counters, and compares its
 * public fields afterwards. Tests write those fields directly to set up a situation. The day
 * change has two steps: advance_day_or_finish settles the run or moves the day on, while
 * start_new_day prepares the day the record already holds. Expected values are literals or results
 * of the config classes for the same inputs.
 */
#include "data/run_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "systems/runtime/economy_config.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/rule_files_fixture.h"

namespace {

using lm::RunState;

class RunStateTest : public RuleFilesTest {
protected:
    // The seed doubles as the stone's identity in the assertions; the record's lists hold shared
    // pointers.
    static std::shared_ptr<lm::StoneData> stone(int64_t seed, bool processed = false, bool sold = false) {
        auto s = std::make_shared<lm::StoneData>();
        s->seed = seed;
        s->processed = processed;
        s->sold = sold;
        return s;
    }
    // Linear search that returns a copy. An unknown id yields a default-constructed definition
    // instead of a failure, so a mistyped id shows up later, in the caller's checks.
    static lm::RogueItemDef def(const std::string& id) {
        for (const lm::RogueItemDef& d : lm::ItemConfig::rogue_item_defs()) {
            if (d.item_id == id) return d;
        }
        return {};
    }
    // Keeps list order, so one comparison checks which stones survived and how they are arranged.
    static std::vector<int64_t> seeds(const RunState::StoneList& list) {
        std::vector<int64_t> out;
        for (const auto& s : list) out.push_back(s->seed);
        return out;
    }
};

TEST_F(RunStateTest, FreshRecordStartsOnConfiguredDefaults) {
    RunState s;
    EXPECT_EQ(s.day, 1);
    EXPECT_EQ(s.cash, 3666);
    EXPECT_EQ(s.rent_due, 300);
    EXPECT_EQ(s.run_seed, 230521);
    EXPECT_EQ(s.current_customer_jewelry_index, -1);
    EXPECT_EQ(s.next_stone_display_order, 1);
}

TEST_F(RunStateTest, ResetSeedZeroIsKeptAndNegativeMeansDefault) {
    struct Case {
        int64_t seed;
        int64_t expected;
    } cases[] = {{0, 0}, {-1, 230521}, {-77, 230521}, {42, 42}};
    for (const Case& c : cases) {
        RunState s;
        // Differs from every expected value, so a reset that left run_seed alone would fail all
        // cases.
        s.run_seed = 9;
        s.reset(c.seed);
        EXPECT_EQ(s.run_seed, c.expected) << c.seed;
    }
    RunState s;
    s.run_seed = 9;
    s.reset();
    EXPECT_EQ(s.run_seed, 230521);
}

TEST_F(RunStateTest, ResetStartsTheWholeRecordOver) {
    RunState s;
    // Non-default values go in first; otherwise the checks below would also pass on a reset that
    // does nothing.
    s.day = 5;
    s.cash = 1;
    s.is_finished = true;
    s.owned_stones.push_back(stone(1));
    s.generated_stones.push_back(stone(2));
    s.display_jewelry.push_back(std::make_shared<lm::JewelryData>());
    s.current_customer_offer = 50;
    s.item_daily_uses["resin"] = 1;
    s.ad_run_uses["shop_refresh"] = 2;
    s.collector_entry_offer_stone_seeds.push_back(3);
    s.tutorial_run = true;
    s.next_stone_display_order = 9;
    s.add_or_upgrade_item(def("loupe"));
    s.reset(7, eng::Json{{"id", "old_street"}});
    EXPECT_EQ(s.day, 1);
    EXPECT_EQ(s.field.value("id", ""), "old_street");
    EXPECT_EQ(s.cash, lm::FieldConfig::initial_cash(s.field));
    EXPECT_FALSE(s.is_finished);
    EXPECT_TRUE(s.owned_stones.empty());
    EXPECT_TRUE(s.generated_stones.empty());
    EXPECT_TRUE(s.display_jewelry.empty());
    EXPECT_EQ(s.current_customer_offer, 0);
    EXPECT_TRUE(s.item_daily_uses.empty());
    EXPECT_TRUE(s.ad_run_uses.empty());
    EXPECT_TRUE(s.collector_entry_offer_stone_seeds.empty());
    EXPECT_FALSE(s.tutorial_run);
    EXPECT_EQ(s.next_stone_display_order, 1);
    EXPECT_EQ(s.item_level("loupe"), 0);
}

TEST_F(RunStateTest, BaseItemLevelsAreClampedAndKeptInConfigurationOrder) {
    // One entry per case: bargain is within range, loupe asks for 5 and gets 3, resin at 0 creates
    // no entry and the unknown id is skipped. The file must be written before reset looks the
    // field up.
    write_config("field_config.json", R"({"fields": [{"id": "f", "name": "F",
        "base_item_levels": {"bargain": 2, "loupe": 5, "resin": 0, "no_such_item": 3}}]})");
    RunState s;
    s.reset(-1, eng::Json{{"id", "f"}});
    ASSERT_EQ(s.rogue_items.size(), 2u);
    EXPECT_EQ(s.rogue_items[0].item_id, "loupe");  // configuration order, not the map's
    EXPECT_EQ(s.rogue_items[0].level, 3);           // the loupe's maximum
    EXPECT_EQ(s.rogue_items[1].item_id, "bargain");
    EXPECT_EQ(s.rogue_items[1].level, 2);
    EXPECT_EQ(s.item_level("resin"), 0);
}

TEST_F(RunStateTest, ItemsUpgradeUpToTheirMaximumWithoutASecondEntry) {
    RunState s;
    s.add_or_upgrade_item(def("resin"));  // max level 1
    // The item is already full, so this call neither appends an entry nor raises the level.
    s.add_or_upgrade_item(def("resin"));
    ASSERT_EQ(s.rogue_items.size(), 1u);
    EXPECT_EQ(s.item_level("resin"), 1);
    s.add_or_upgrade_item(def("loupe"));
    s.add_or_upgrade_item(def("loupe"));
    EXPECT_EQ(s.item_level("loupe"), 2);
    EXPECT_EQ(s.find_item("loupe")->effect_label(), "鉴石灯 Lv.2");
    EXPECT_EQ(s.find_item("bargain"), nullptr);

    // The level is clamped to between 1 and the item's maximum, so 9 becomes 3 and -4 becomes 1.
    lm::RogueItemState capped = lm::RogueItemState::from_def_with_level(def("loupe"), 9);
    EXPECT_EQ(capped.level, 3);
    EXPECT_FALSE(capped.upgrade());
    EXPECT_EQ(lm::RogueItemState::from_def_with_level(def("loupe"), -4).level, 1);
    EXPECT_EQ(capped.price(), lm::ItemConfig::price_for_level(capped.base_price, 3));
}

TEST_F(RunStateTest, NewDayCarriesOverOpenStonesInOrderAndMovesPendingPiecesToTheShelf) {
    RunState s;
    // Stone 2 is processed and stone 4 sold, so both drop out and 1, 3, 5 remain.
    s.owned_stones = {stone(1), stone(2, true), stone(3), stone(4, false, true), stone(5)};
    s.display_jewelry.push_back(std::make_shared<lm::JewelryData>());
    auto pending = std::make_shared<lm::JewelryData>();
    s.pending_jewelry.push_back(pending);
    // start_new_day takes the rent from the day already stored here: 650 for day 3, against 300 on
    // day 1.
    s.day = 3;
    s.cash = 100;
    s.item_daily_uses["resin"] = 1;
    s.ad_daily_uses["stone_buy"] = 1;
    s.ad_run_uses["stone_buy"] = 1;
    s.shop_purchased_indices = {0};
    s.collector_entry_offer_stone_seeds = {1};
    s.cash_earned_today = 40;
    s.current_customer_offer = 9;
    s.start_new_day();
    EXPECT_EQ(seeds(s.owned_stones), (std::vector<int64_t>{1, 3, 5}));
    ASSERT_EQ(s.display_jewelry.size(), 2u);
    // Shared pointers compare by address, so this proves that the same piece was moved behind the
    // existing one, not copied.
    EXPECT_EQ(s.display_jewelry[1], pending);
    EXPECT_TRUE(s.pending_jewelry.empty());
    EXPECT_EQ(s.cash, 100);  // no bonus pending
    EXPECT_EQ(s.rent_due, 650);
    EXPECT_TRUE(s.item_daily_uses.empty());
    EXPECT_TRUE(s.ad_daily_uses.empty());
    EXPECT_EQ(s.rewarded_ad_used_this_run("stone_buy"), 1);
    EXPECT_TRUE(s.shop_purchased_indices.empty());
    EXPECT_TRUE(s.collector_entry_offer_stone_seeds.empty());
    EXPECT_EQ(s.cash_earned_today, 0);
    EXPECT_EQ(s.current_customer_offer, 0);

    // Paid once: 100 + 250 gives 350, and the zeroed field keeps a further day from paying again.
    s.pending_next_day_cash_bonus = 250;
    s.start_new_day();
    EXPECT_EQ(s.cash, 350);
    EXPECT_EQ(s.pending_next_day_cash_bonus, 0);
}

TEST_F(RunStateTest, CustomerVisitsAreTheSeededBasePlusOldCustomerExtras) {
    RunState s;
    s.reset(12345);
    s.start_new_day();
    const int64_t base = lm::EconomyConfig::customer_base_visits_for_day(1, 12345);
    EXPECT_EQ(s.customer_visits_remaining, base);
    EXPECT_EQ(s.customer_visits_today, base);
    s.add_or_upgrade_item(def("old_customer"));
    s.add_or_upgrade_item(def("old_customer"));
    // Day and seed are unchanged, so the base is the same and the two item levels account for the
    // whole difference of 3.
    s.start_new_day();
    EXPECT_EQ(s.customer_visits_remaining, base + 3);
}

TEST_F(RunStateTest, CountersReadZeroUntilMarked) {
    RunState s;
    EXPECT_EQ(s.item_used_today("resin"), 0);
    s.mark_item_used("resin");
    s.mark_item_used("resin");
    EXPECT_EQ(s.item_used_today("resin"), 2);
    EXPECT_EQ(s.rewarded_ad_used_today("shop_refresh"), 0);
    s.mark_rewarded_ad_used("shop_refresh");
    EXPECT_EQ(s.rewarded_ad_used_today("shop_refresh"), 1);
    EXPECT_EQ(s.rewarded_ad_used_this_run("shop_refresh"), 1);
}

TEST_F(RunStateTest, EntryOfferMemoryCountsStonesBySeed) {
    RunState s;
    // A null stone counts as not seen, and marking it stores nothing.
    EXPECT_FALSE(s.collector_entry_offer_seen(nullptr));
    s.mark_collector_entry_offer_seen(nullptr);
    EXPECT_TRUE(s.collector_entry_offer_stone_seeds.empty());
    auto a = stone(77);
    // Another object with the same seed: the memory stores seeds, not addresses, so marking one
    // stone covers its twin.
    auto twin = stone(77);
    s.mark_collector_entry_offer_seen(a.get());
    s.mark_collector_entry_offer_seen(a.get());
    EXPECT_EQ(s.collector_entry_offer_stone_seeds, (std::vector<int64_t>{77}));
    EXPECT_TRUE(s.collector_entry_offer_seen(twin.get()));
}

TEST_F(RunStateTest, AdvanceOnTheLastDaySettlesAndKeepsTheDay) {
    RunState s;
    s.reset(-1, eng::Json{{"id", "old_street"}});
    s.day = lm::FieldConfig::max_days(s.field);
    s.cash = 4321;
    s.advance_day_or_finish();
    EXPECT_TRUE(s.is_finished);
    EXPECT_EQ(s.final_score, lm::EconomyConfig::final_score(4321, s.field));
    EXPECT_EQ(s.day, lm::FieldConfig::max_days(s.field));

    // A default record starts on day 1, so the same call moves it on and raises the rent from 300
    // to 450.
    RunState t;
    t.advance_day_or_finish();
    EXPECT_FALSE(t.is_finished);
    EXPECT_EQ(t.day, 2);
    EXPECT_EQ(t.rent_due, 450);
}

TEST_F(RunStateTest, ClosingADayKeepsItsEarningsForTheNextDayNeverBelowZero) {
    const struct {
        int64_t earned, yesterday;
    } cases[] = {{0, 0}, {740, 740}, {-30, 0}};
    for (const auto& c : cases) {
        RunState s;
        EXPECT_EQ(s.cash_earned_yesterday, 0);
        s.cash_earned_today = c.earned;
        // Today's earnings must be saved before the new day sets them to 0. The saved value has a
        // floor of 0: 740 stays 740, -30 becomes 0.
        s.advance_day_or_finish();
        EXPECT_EQ(s.cash_earned_yesterday, c.yesterday) << c.earned;
        EXPECT_EQ(s.cash_earned_today, 0);
        s.reset();
        EXPECT_EQ(s.cash_earned_yesterday, 0);
    }
}

}  // namespace
