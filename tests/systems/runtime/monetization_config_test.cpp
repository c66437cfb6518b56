/*
 * Checks how ad placement records in a JSON file become enabled flags, limits, placement names,
 * reward values and pacing numbers. The getters are static, so a test changes their answers only
 * by changing the file or the root through the RuleFilesTest fixture. A placement has to be
 * enabled before its limits count: a disabled one answers 0, and an enabled one answers the file's
 * limit or else the caller's default. Values of the wrong kind fall back quietly, and only a file
 * whose top level is unusable is reported.
 */
#include "systems/runtime/monetization_config.h"

#include <functional>

#include "rule_files_fixture.h"

namespace {

using lm::MonetizationConfig;

using MonetizationConfigTest = RuleFilesTest;

// Ties a getter to the value it returns when no file sets it, so one loop can check them all.
struct Pacing {
    const char* name;
    std::function<int64_t()> read;
    int64_t fallback;
};

// #fn turns the getter's name into text for failure messages, and the lambda wraps the static call
// so that it can sit in a table.
#define PACING(fn, d) Pacing{#fn, [] { return MonetizationConfig::fn(); }, d}

const Pacing PACING_GETTERS[] = {
    PACING(high_activity_new_player_run_shield, 3),       PACING(high_activity_min_completed_runs, 3),
    PACING(high_activity_min_session_starts, 4),          PACING(high_activity_min_same_field_starts, 5),
    PACING(high_activity_min_same_field_clears, 2),       PACING(high_activity_session_limit, 5),
    PACING(high_activity_cooldown_seconds, 180),          PACING(high_activity_rewarded_ad_cooldown_seconds, 120),
    PACING(high_activity_failure_grace_seconds, 120),
};

TEST_F(MonetizationConfigTest, NoFileDisablesEveryPlacement) {
    // With no record a placement counts as disabled, and its limits are 0 even though the caller
    // passes 1 and 2 as defaults.
    for (const char* id : {"shop_refresh", "rent_rescue", "stone_buy", "daily_login_repair"}) {
        EXPECT_FALSE(MonetizationConfig::rewarded_enabled(id)) << id;
        EXPECT_EQ(MonetizationConfig::rewarded_daily_limit(id, 1), 0) << id;
        EXPECT_EQ(MonetizationConfig::rewarded_run_limit(id, 2), 0) << id;
    }
    // Without a name in the file, the id in upper case is used.
    EXPECT_EQ(MonetizationConfig::rewarded_placement_name("shop_refresh"), "SHOP_REFRESH");
    EXPECT_EQ(MonetizationConfig::interstitial_placement_name("daily_settlement"), "DAILY_SETTLEMENT");
    EXPECT_FALSE(MonetizationConfig::interstitial_enabled("high_activity"));
    EXPECT_TRUE(MonetizationConfig::rewarded_ids().empty());
    EXPECT_TRUE(MonetizationConfig::interstitial_ids().empty());
    EXPECT_EQ(MonetizationConfig::shop_refresh_seed_day_offset(), 100);
    EXPECT_DOUBLE_EQ(MonetizationConfig::repair_crack_penalty_recovery(), 1.0);
    EXPECT_DOUBLE_EQ(MonetizationConfig::clearance_sell_multiplier(), 1.0);
    EXPECT_DOUBLE_EQ(MonetizationConfig::rent_rescue_next_day_initial_cash_ratio(), 1.0);
    EXPECT_EQ(MonetizationConfig::reward_type("shop_refresh"), "");
    for (const auto& p : PACING_GETTERS) EXPECT_EQ(p.read(), p.fallback) << p.name;
    // Having no file at all is a normal state and logs nothing, unlike a malformed file.
    EXPECT_EQ(warnings(), 0);
}

TEST_F(MonetizationConfigTest, RecordsAreReadByType) {
    // Each record carries a different kind of odd value; the checks below follow them one by one.
    write_config("monetization_config.json", R"({"rewarded_ads": {
        "stone_buy": {"enabled": true}, "call_collector": {"enabled": 1, "daily_limit": 4},
        "shop_item_buy": {"enabled": true, "daily_limit": 500, "run_limit": "3", "placement": 12},
        "shop_refresh": {"enabled": true, "daily_limit": -9, "run_limit": 2.7, "placement": "REFRESH_A",
                         "reward": {"seed_day_offset": 2e7, "type": "refresh"}},
        "stone_repair": {"enabled": false, "reward": {"crack_penalty_recovery": 0.4}},
        "clearance_sale": {"reward": {"sell_multiplier": "2"}},
        "rent_rescue": {"reward": [1]},
        "entry_fee_waiver": 5},
      "interstitial_ads": {"high_activity": {"enabled": true, "cooldown_seconds": 1e9, "session_limit": -4,
                                             "min_session_starts": 7.9, "failure_grace_seconds": false},
                           "daily_settlement": []}})");
    EXPECT_EQ(MonetizationConfig::rewarded_daily_limit("stone_buy", 7), 7);  // unset: the caller's value
    EXPECT_EQ(MonetizationConfig::rewarded_daily_limit("stone_buy"), -1);
    // Only a JSON true enables a placement, so 1 does not, and the daily limit of 4 is then
    // answered as 0.
    EXPECT_FALSE(MonetizationConfig::rewarded_enabled("call_collector"));
    EXPECT_EQ(MonetizationConfig::rewarded_daily_limit("call_collector", 1), 0);
    // 500 is held to the upper bound of 100. The run limit below is the text "3", which is not
    // taken as a number, so the caller's 1 stands.
    EXPECT_EQ(MonetizationConfig::rewarded_daily_limit("shop_item_buy", 1), 100);
    EXPECT_EQ(MonetizationConfig::rewarded_run_limit("shop_item_buy", 1), 1);
    // A placement that is not text is ignored in favour of the upper-case id.
    EXPECT_EQ(MonetizationConfig::rewarded_placement_name("shop_item_buy"), "SHOP_ITEM_BUY");
    // -9 is raised to -1, the lower bound and also the answer when neither file nor caller gives a
    // limit.
    EXPECT_EQ(MonetizationConfig::rewarded_daily_limit("shop_refresh", 1), -1);
    // Fractions are cut, not rounded: 2.7 gives 2.
    EXPECT_EQ(MonetizationConfig::rewarded_run_limit("shop_refresh", 1), 2);
    EXPECT_EQ(MonetizationConfig::rewarded_placement_name("shop_refresh"), "REFRESH_A");
    // 2e7 is held to 1000000.
    EXPECT_EQ(MonetizationConfig::shop_refresh_seed_day_offset(), 1000000);
    EXPECT_EQ(MonetizationConfig::reward_type("shop_refresh"), "refresh");
    EXPECT_DOUBLE_EQ(MonetizationConfig::repair_crack_penalty_recovery(), 0.4);  // read while disabled
    // The multiplier is the text "2", so the neutral 1.0 applies; the rent_rescue reward is an
    // array and counts as having no fields.
    EXPECT_DOUBLE_EQ(MonetizationConfig::clearance_sell_multiplier(), 1.0);
    EXPECT_DOUBLE_EQ(MonetizationConfig::rent_rescue_next_day_initial_cash_ratio(), 1.0);
    EXPECT_FALSE(MonetizationConfig::rewarded_enabled("entry_fee_waiver"));
    EXPECT_EQ(MonetizationConfig::rewarded_placement_name("entry_fee_waiver"), "ENTRY_FEE_WAIVER");
    // Ids come back sorted by name, not in file order, and include disabled records and ones that
    // are not objects, such as entry_fee_waiver.
    EXPECT_EQ(MonetizationConfig::rewarded_ids(),
              (std::vector<std::string>{"call_collector", "clearance_sale", "entry_fee_waiver", "rent_rescue",
                                        "shop_item_buy", "shop_refresh", "stone_buy", "stone_repair"}));
    EXPECT_EQ(MonetizationConfig::interstitial_ids(), (std::vector<std::string>{"daily_settlement", "high_activity"}));

    EXPECT_TRUE(MonetizationConfig::interstitial_enabled("high_activity"));
    EXPECT_FALSE(MonetizationConfig::interstitial_enabled("daily_settlement"));
    // Each pacing getter has its own bounds: 1e9 seconds drop to 86400 and a session limit of -4
    // rises to 0. The boolean grace period is not a number, so 120 applies.
    EXPECT_EQ(MonetizationConfig::high_activity_cooldown_seconds(), 86400);
    EXPECT_EQ(MonetizationConfig::high_activity_session_limit(), 0);
    EXPECT_EQ(MonetizationConfig::high_activity_min_session_starts(), 7);
    EXPECT_EQ(MonetizationConfig::high_activity_failure_grace_seconds(), 120);
    // The general getters use the caller's bounds instead: the same 1e9 held to 0..10 gives 10.
    EXPECT_EQ(MonetizationConfig::interstitial_int("high_activity", "cooldown_seconds", 5, 0, 10), 10);
    EXPECT_EQ(MonetizationConfig::reward_int("shop_refresh", "absent", 42), 42);
    // The arguments after the key are default, minimum and maximum. The stored 0.4 is raised to
    // 0.5, and the default 0 plays no part.
    EXPECT_DOUBLE_EQ(MonetizationConfig::reward_float("stone_repair", "crack_penalty_recovery", 0, 0.5, 1), 0.5);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(MonetizationConfigTest, AdStandInFixtureEnablesEveryPlacement) {
    use_root(testing_support::fixture_path("ads_enabled"));
    const auto ids = MonetizationConfig::rewarded_ids();
    // The size is checked because the loop below would pass on an empty list.
    EXPECT_EQ(ids.size(), 10u);
    for (const auto& id : ids) EXPECT_TRUE(MonetizationConfig::rewarded_enabled(id)) << id;
    EXPECT_EQ(MonetizationConfig::rewarded_placement_name("stone_appraisal"), "APPRAISE_STONE");
    // An unset limit would give the caller's 0, so -1 has to come from the fixture's record.
    EXPECT_EQ(MonetizationConfig::rewarded_daily_limit("stone_appraisal", 0), -1);
    EXPECT_EQ(MonetizationConfig::rewarded_run_limit("rent_rescue", 9), 2);
    EXPECT_DOUBLE_EQ(MonetizationConfig::repair_crack_penalty_recovery(), 0.8);
    EXPECT_EQ(MonetizationConfig::high_activity_session_limit(), 3);
    EXPECT_TRUE(MonetizationConfig::interstitial_enabled("daily_settlement"));
    EXPECT_EQ(warnings(), 0);
}

TEST_F(MonetizationConfigTest, MalformedFileWarnsOnceAndDisablesEverything) {
    // Valid JSON, but with an array at the top level where an object is needed.
    write_config("monetization_config.json", R"(["rewarded_ads"])");
    EXPECT_FALSE(MonetizationConfig::rewarded_enabled("shop_refresh"));
    EXPECT_EQ(MonetizationConfig::high_activity_cooldown_seconds(), 180);
    // Two getters ran and one line was logged, so the failed load is not repeated. ASSERT also
    // protects the index on the next line.
    ASSERT_EQ(warnings(), 1);
    EXPECT_EQ(log.lines()[0].second,
              "[MonetizationConfig] Invalid JSON config: " + config_path("monetization_config.json"));
}

}  // namespace
