/*
 * Checks how EconomyConfig turns economy_config.json, plus the ad limits in
 * monetization_config.json, into the numbers the game runs on. A typical test writes a small JSON
 * text through the fixture's write_config, calls static getters and compares the answers, so the
 * parsed settings behind those getters are state shared by all calls. After write_config the next
 * getter sees the new text, while a plain change on disk stays unseen until reset_cache. The
 * tables cover built-in defaults, clamping, wrong types and malformed files. Later tests cover
 * what is derived from the settings: rent by day, seeded visit counts, window factor, bid
 * threshold and final score.
 */
#include "systems/runtime/economy_config.h"

#include <functional>
#include <set>

#include "rule_files_fixture.h"
#include "systems/runtime/game_config.h"

namespace {

using eng::Json;
using lm::EconomyConfig;

using EconomyConfigTest = RuleFilesTest;

// Couples a getter's name with a callable that reads it, so one table can hold getters of
// different return types and a failed row can still say which getter it was.
struct Getter {
    const char* name;
    std::function<double()> read;
};

// The lambda captures nothing and calls the getter when read() runs, not when the table is built,
// so a row sees the configuration written just before the read. The cast turns a bool into 0 or 1;
// integers stay exact in a double up to 2^53, far above the values used here.
#define GETTER(fn) Getter{#fn, [] { return static_cast<double>(EconomyConfig::fn()); }}

// Runs with no economy_config.json written. A changed built-in default fails here, and several
// later tests rely on the same numbers without writing them to a file, such as the 4 to 8 visit
// range.
TEST_F(EconomyConfigTest, NoFileAnswersEveryBuiltInDefault) {
    const std::pair<Getter, double> cases[] = {
        {GETTER(max_days), 12},
        {GETTER(initial_cash), 3666},
        {GETTER(default_run_seed), 230521},
        {GETTER(minimum_rent_due), 1},
        {GETTER(daily_stone_min_count), 3},
        {GETTER(daily_stone_max_count), 4},
        {GETTER(crack_max_count), 4},
        {GETTER(daily_shop_item_count), 4},
        {GETTER(customer_base_visits), 4},
        {GETTER(customer_base_visits_min), 4},
        {GETTER(customer_base_visits_max), 8},
        {GETTER(customer_auto_sell_base_slots), 0},
        {GETTER(customer_offer_min_multiplier), 0.85},
        {GETTER(customer_offer_max_multiplier), 1.15},
        {GETTER(collector_bid_chance), 0.28},
        {GETTER(collector_bid_min_multiplier), 0.85},
        {GETTER(collector_bid_max_multiplier), 1.2},
        {GETTER(collector_deception_quality_baseline), 1.0},
        {GETTER(collector_deception_quality_full), 6.0},
        {GETTER(collector_window_premium_enabled), 1},
        {GETTER(collector_window_premium_min_open_ratio), 0.12},
        {GETTER(collector_window_premium_peak_start_ratio), 0.2},
        {GETTER(collector_window_premium_peak_end_ratio), 0.5},
        {GETTER(collector_window_premium_max_open_ratio), 0.75},
        {GETTER(collector_natural_bid_min_purchase_multiplier), 0.7},
        {GETTER(collector_natural_bid_threshold_early), 0.7},
        {GETTER(collector_natural_bid_threshold_late), 0.7},
        {GETTER(collector_high_value_bid_chance_bonus_cap), 0.22},
        {GETTER(stone_lover_open_ratio_min), 0.3},
        {GETTER(stone_lover_value_ratio_max), 0.4},
        {GETTER(collector_lucky_buyer_chance), 0.01},
        {GETTER(collector_lucky_buyer_multiplier), 50.0},
        {GETTER(collector_chosen_one_multiplier), 10000.0},
        {GETTER(initial_diamonds), 0},
        {GETTER(score_uses_field_multiplier), 0},
        {GETTER(shop_refresh_seed_day_offset), 100},
    };
    // All rows share this one line, so the streamed name is what tells a failing row apart.
    for (const auto& [getter, want] : cases) EXPECT_DOUBLE_EQ(getter.read(), want) << getter.name;
    EXPECT_EQ(EconomyConfig::rent_invoice_split(), (std::vector<double>{0.66, 0.18}));
    // Compared with the class constant instead of a repeated literal list: this proves that the
    // default passes through unchanged, and does not pin its numbers.
    EXPECT_EQ(EconomyConfig::collector_bid_checkpoints(),
              std::vector<double>(EconomyConfig::DEFAULT_BID_CHECKPOINTS.begin(),
                                  EconomyConfig::DEFAULT_BID_CHECKPOINTS.end()));
    // A missing file is a normal state and stays silent; a file that is there but is no JSON
    // object does warn, as a later test shows.
    EXPECT_EQ(warnings(), 0);
}

TEST_F(EconomyConfigTest, RentOfADayClampsIntoTheTable) {
    // Days count from 1 and the built-in table has 12 entries. Day 2 reads the second entry, 450;
    // day 40 is held at the last one, 6800; days 0 and -9 are held at the first, 300.
    const std::pair<int64_t, int64_t> days[] = {{1, 300}, {2, 450}, {12, 6800}, {40, 6800}, {0, 300}, {-9, 300}};
    for (const auto& [day, rent] : days) EXPECT_EQ(EconomyConfig::rent_for_day(day), rent) << day;
}

// One row writes a whole file, reads one getter and expects one number. The getter need not belong
// to the key in the file, which is how the rows show one setting pushing another.
struct FileCase {
    const char* json;
    Getter getter;
    double want;
};

TEST_F(EconomyConfigTest, ValuesAreCutClampedOrIgnoredByType) {
    // Numbers lose their fraction and are then held in range: 7.9 gives 7, 500 gives 365. Strings,
    // bools and null in a number's place are ignored, so "10" leaves 12, and a number does not
    // count as a bool, so window_premium_enabled 0 stays on. An upper bound below its lower one is
    // raised to it: a minimum of 6 lifts the default maximum of 4 to 6. The window ratios are
    // raised in a chain, so a peak start of 0.8 also lifts the closing ratio from 0.75 to 0.8.
    const FileCase cases[] = {
        {R"({"run": {"max_days": 500}})", GETTER(max_days), 365},
        {R"({"run": {"max_days": 0}})", GETTER(max_days), 1},
        {R"({"run": {"max_days": 7.9}})", GETTER(max_days), 7},
        {R"({"run": {"max_days": -7.9}})", GETTER(max_days), 1},
        {R"({"run": {"max_days": "10"}})", GETTER(max_days), 12},
        {R"({"run": {"max_days": true}})", GETTER(max_days), 12},
        {R"({"run": {"max_days": null}})", GETTER(max_days), 12},
        {R"({"run": [1, 2]})", GETTER(max_days), 12},
        {R"({"run": {"initial_cash": -5}})", GETTER(initial_cash), 0},
        {R"({"run": {"default_seed": 1e12}})", GETTER(default_run_seed), 2147483647},
        {R"({"rent": {"minimum_due": 0}})", GETTER(minimum_rent_due), 1},
        {R"({"stones": {"daily_min_count": 3, "daily_max_count": 2}})", GETTER(daily_stone_max_count), 3},
        {R"({"stones": {"daily_min_count": 6}})", GETTER(daily_stone_max_count), 6},
        {R"({"stones": {"crack_max_count": 0}})", GETTER(crack_max_count), 1},
        {R"({"customer": {"base_visits_min": 6}})", GETTER(customer_base_visits), 6},
        {R"({"customer": {"base_visits_min": 6, "base_visits": 2}})", GETTER(customer_base_visits), 2},
        {R"({"customer": {"base_visits_min": 9, "base_visits_max": 5}})", GETTER(customer_base_visits_max), 9},
        {R"({"customer": {"offer_min_multiplier": 2, "offer_max_multiplier": 1}})",
         GETTER(customer_offer_max_multiplier), 2},
        {R"({"collector": {"bid_chance": 3}})", GETTER(collector_bid_chance), 1},
        {R"({"collector": {"bid_min_multiplier": 1.5}})", GETTER(collector_bid_max_multiplier), 1.5},
        {R"({"collector": {"deception_quality_full": 1.0}})", GETTER(collector_deception_quality_full), 1.001},
        {R"({"collector": {"window_premium_min_open_ratio": 0.3}})",
         GETTER(collector_window_premium_peak_start_ratio), 0.3},
        {R"({"collector": {"window_premium_peak_start_ratio": 0.6}})",
         GETTER(collector_window_premium_max_open_ratio), 0.75},
        {R"({"collector": {"window_premium_peak_start_ratio": 0.8}})",
         GETTER(collector_window_premium_max_open_ratio), 0.8},
        {R"({"collector": {"window_premium_enabled": 0}})", GETTER(collector_window_premium_enabled), 1},
        {R"({"collector": {"natural_bid_min_purchase_multiplier": 0.9}})",
         GETTER(collector_natural_bid_threshold_late), 0.9},
        {R"({"collector": {"natural_bid_min_purchase_multiplier": 0.9,
             "natural_bid_min_purchase_multiplier_early": 0.5}})",
         GETTER(collector_natural_bid_threshold_early), 0.5},
        {R"({"collector": {"lucky_buyer_multiplier": 0}})", GETTER(collector_lucky_buyer_multiplier), 1},
        {R"({"diamonds": {"initial_balance": 25.5}})", GETTER(initial_diamonds), 25},
        {R"({"score": {"use_field_multiplier": 1}})", GETTER(score_uses_field_multiplier), 0},
        {R"({"score": {"use_field_multiplier": true}})", GETTER(score_uses_field_multiplier), 1},
    };
    for (const auto& c : cases) {
        // Replaces the whole file, so keys from an earlier row fall back to their defaults and the
        // rows do not depend on their order.
        write_config("economy_config.json", c.json);
        EXPECT_DOUBLE_EQ(c.getter.read(), c.want) << c.getter.name << " from " << c.json;
    }
    // Values that are clamped or ignored are corrected without a log entry; the warning is kept
    // for a file whose root cannot be used.
    EXPECT_EQ(warnings(), 0);
}

TEST_F(EconomyConfigTest, ListsDropNonNumbersAndFallBackWhenTooShort) {
    // Neither by_day entry is a number, so the list ends up empty and the default table is used.
    // invoice_split has one number where two are needed and falls back as well. The checkpoints
    // lose "x", and the rest are held between 0 and 1 in file order: 1.5 becomes 1.0 and -1
    // becomes 0.0.
    write_config("economy_config.json", R"({"rent": {"by_day": ["300", true], "invoice_split": [0.5]},
        "collector": {"bid_checkpoints": [0.5, "x", 1.5, -1]}})");
    EXPECT_EQ(EconomyConfig::rent_by_day(),
              std::vector<int64_t>(EconomyConfig::DEFAULT_RENT_BY_DAY.begin(), EconomyConfig::DEFAULT_RENT_BY_DAY.end()));
    EXPECT_EQ(EconomyConfig::rent_invoice_split(), (std::vector<double>{0.66, 0.18}));
    EXPECT_EQ(EconomyConfig::collector_bid_checkpoints(), (std::vector<double>{0.5, 1.0, 0.0}));

    // One rent is enough for a table, and 500.9 is cut to 500. The split accepts three shares and
    // limits each on its own: 2, -1, 0.1 become 1.0, 0.0, 0.1, with no scaling to a common sum.
    write_config("economy_config.json", R"({"rent": {"by_day": [500.9], "invoice_split": [2, -1, 0.1]}})");
    EXPECT_EQ(EconomyConfig::rent_by_day(), (std::vector<int64_t>{500}));
    EXPECT_EQ(EconomyConfig::rent_for_day(1), 500);
    EXPECT_EQ(EconomyConfig::rent_for_day(30), 500);
    EXPECT_EQ(EconomyConfig::rent_invoice_split(), (std::vector<double>{1.0, 0.0, 0.1}));
}

TEST_F(EconomyConfigTest, FileThatIsNotAnObjectWarnsOnceAndKeepsDefaults) {
    // Two texts are valid JSON with the wrong root type, an array and a number; the other two, a
    // cut-off object and an empty text, do not parse. All four must lead to the same message and
    // the same defaults.
    for (const char* text : {"[1, 2, 3]", "{\"run\": ", "42", ""}) {
        write_config("economy_config.json", text);
        // Empties the log for each text, otherwise the count of 1 below would include warnings
        // from earlier rounds.
        log.clear();
        EXPECT_EQ(EconomyConfig::max_days(), 12) << text;
        EXPECT_EQ(EconomyConfig::initial_cash(), 3666) << text;
        EXPECT_EQ(EconomyConfig::rent_for_day(5), 1200) << text;
        // Three getters have run by now, so a count of 1 means the failed load is remembered and
        // not tried again on each read. ASSERT is needed because the next statement indexes the
        // first log entry.
        ASSERT_EQ(warnings(), 1) << text;
        EXPECT_EQ(log.lines()[0].second,
                  "[EconomyConfig] Invalid JSON config: " + config_path("economy_config.json"));
    }
}

TEST_F(EconomyConfigTest, CacheHoldsUntilReset) {
    write_config("economy_config.json", R"({"run": {"max_days": 5}})");
    EXPECT_EQ(EconomyConfig::max_days(), 5);
    // Writes straight to the directory, past write_config, so the file changes while the loaded
    // settings stay in place. The getter therefore still answers 5 until reset_cache.
    dir.write("config/economy_config.json", R"({"run": {"max_days": 9}})");
    EXPECT_EQ(EconomyConfig::max_days(), 5);
    EconomyConfig::reset_cache();
    EXPECT_EQ(EconomyConfig::max_days(), 9);
}

TEST_F(EconomyConfigTest, CustomerVisitsAreSeededByRunAndDay) {
    // The same day and seed must give the same count on repeated calls, so a draw may not depend
    // on how many draws came before it.
    EXPECT_EQ(EconomyConfig::customer_base_visits_for_day(1, 230521), EconomyConfig::customer_base_visits_for_day(1, 230521));
    std::set<int64_t> seen;
    for (int64_t day = 1; day <= 40; ++day) {
        const int64_t visits = EconomyConfig::customer_base_visits_for_day(day, 230521);
        EXPECT_GE(visits, 4);
        EXPECT_LE(visits, 8);
        seen.insert(visits);
    }
    // Five counts are possible, 4 to 8. Seeing at least three over 40 days with one run seed shows
    // that the day takes part in the seed.
    EXPECT_GE(seen.size(), 3u);
    // Pinned draws: a change of the seed rule or the stream breaks the replay of saved runs.
    std::vector<int64_t> pinned;
    // The first loop gives 4, 6, 4, 8 for days 6 to 9 of run 230521; the second gives 8, 5, 6, 4
    // for days 1 to 4 of run 1. The pushes must keep this order to match the expected list.
    for (int64_t day = 6; day <= 9; ++day) pinned.push_back(EconomyConfig::customer_base_visits_for_day(day, 230521));
    for (int64_t day = 1; day <= 4; ++day) pinned.push_back(EconomyConfig::customer_base_visits_for_day(day, 1));
    EXPECT_EQ(pinned, (std::vector<int64_t>{4, 6, 4, 8, 8, 5, 6, 4}));

    // Equal bounds leave one possible result, whatever the day and seed.
    write_config("economy_config.json", R"({"customer": {"base_visits_min": 6, "base_visits_max": 6}})");
    for (int64_t day = 1; day <= 5; ++day) EXPECT_EQ(EconomyConfig::customer_base_visits_for_day(day, day * 13), 6);
    // The maximum of 3 is raised to the minimum of 7, so the draw runs over 7 to 7 and not over a
    // reversed range.
    write_config("economy_config.json", R"({"customer": {"base_visits_min": 7, "base_visits_max": 3}})");
    EXPECT_EQ(EconomyConfig::customer_base_visits_for_day(2, 99), 7);
}

TEST_F(EconomyConfigTest, HighValueWindowRisesHoldsAndFalls) {
    // With the default window the factor rises from 0.12 to 0.2, stays at 1 up to 0.5 and falls to
    // 0 at 0.75. For 0.16 it is (0.16 - 0.12) / (0.2 - 0.12) = 0.5, and for 0.625 it is (0.75 -
    // 0.625) / (0.75 - 0.5) = 0.5.
    const std::pair<double, double> defaults[] = {{0.05, 0},  {0.12, 0},   {0.16, 0.5}, {0.2, 1},
                                                  {0.35, 1},  {0.5, 1},    {0.625, 0.5}, {0.75, 0},
                                                  {0.76, 0}, {1.0, 0}};
    for (const auto& [ratio, want] : defaults) EXPECT_NEAR(EconomyConfig::window_factor_for_tests(ratio), want, 1e-9) << ratio;

    // A window with no rising or falling edge is flat from its first to its last ratio.
    write_config("economy_config.json", R"({"collector": {"window_premium_min_open_ratio": 0.3,
        "window_premium_peak_start_ratio": 0.3, "window_premium_peak_end_ratio": 0.6,
        "window_premium_max_open_ratio": 0.6}})");
    // The rising edge has zero width here, so its formula would divide by zero. Both ends have to
    // count as the plateau, unlike the default window, whose first and last ratios give 0.
    EXPECT_DOUBLE_EQ(EconomyConfig::window_factor_for_tests(0.3), 1.0);
    EXPECT_DOUBLE_EQ(EconomyConfig::window_factor_for_tests(0.6), 1.0);
    EXPECT_DOUBLE_EQ(EconomyConfig::window_factor_for_tests(0.61), 0.0);
}

TEST_F(EconomyConfigTest, NaturalBidThresholdRunsFromEarlyToLate) {
    EXPECT_DOUBLE_EQ(EconomyConfig::collector_natural_bid_threshold_for_open_ratio(0.5), 0.7);
    // Halfway through the opening the threshold is 0.5 + (1.0 - 0.5) * 0.5 = 0.75. Ratios outside
    // 0 to 1 are held at the ends, so -1 gives the early value and 3 the late one.
    write_config("economy_config.json", R"({"collector": {"natural_bid_min_purchase_multiplier_early": 0.5,
        "natural_bid_min_purchase_multiplier_late": 1.0}})");
    EXPECT_DOUBLE_EQ(EconomyConfig::collector_natural_bid_threshold_for_open_ratio(0.5), 0.75);
    EXPECT_DOUBLE_EQ(EconomyConfig::collector_natural_bid_threshold_for_open_ratio(-1), 0.5);
    EXPECT_DOUBLE_EQ(EconomyConfig::collector_natural_bid_threshold_for_open_ratio(3), 1.0);
}

TEST_F(EconomyConfigTest, FinalScoreUsesTheFieldMultiplierOnlyWhenSwitchedOn) {
    // While the switch is off the multiplier is ignored and the cash is returned as it is, even
    // when negative. Once it is on, a negative result ends at 0.
    const Json mult2 = Json::parse(R"({"id": "x", "mult": 2})");
    EXPECT_EQ(EconomyConfig::final_score(5000, mult2), 5000);
    EXPECT_EQ(EconomyConfig::final_score(-20, mult2), -20);

    write_config("economy_config.json", R"({"score": {"use_field_multiplier": true}})");
    struct Case {
        const char* field;
        int64_t cash, want;
    };
    // A missing multiplier, one given as text or a field that is no object counts as 1. The
    // product is rounded, not cut: 3 * 1.25 = 3.75 gives 4.
    const Case cases[] = {
        {R"({"mult": 2})", 5000, 10000},    {R"({"mult": "2"})", 5000, 5000}, {R"({"id": "a"})", 5000, 5000},
        {R"({})", 5000, 5000},              {R"({"mult": -3})", 5000, 0},     {R"({"mult": 1.25})", 3, 4},
        {R"({"mult": 2})", -100, 0},        {R"([2])", 70, 70},
    };
    for (const auto& c : cases) EXPECT_EQ(EconomyConfig::final_score(c.cash, Json::parse(c.field)), c.want) << c.field;
    // The switch is still on here, but without a field there is no multiplier to apply.
    EXPECT_EQ(EconomyConfig::final_score(5000), 5000);
}

TEST_F(EconomyConfigTest, AdLimitsAreZeroWithoutPlacementsAndNeverNegative) {
    const Getter limits[] = {GETTER(daily_item_buy_ad_limit), GETTER(daily_refresh_ad_limit),
                             GETTER(daily_appraisal_ad_limit), GETTER(daily_repair_ad_limit),
                             GETTER(revive_ad_limit_per_run)};
    for (const auto& g : limits) EXPECT_EQ(g.read(), 0) << g.name;

    // Placements without a daily_limit show the built-in limit of an enabled one: 1 for
    // shop_item_buy, 0 for stone_appraisal and 2 per run for rent_rescue, which feeds the revive
    // limit. The -1 of stone_repair is raised to 0.
    write_config("monetization_config.json", R"({"rewarded_ads": {
        "shop_item_buy": {"enabled": true}, "shop_refresh": {"enabled": true, "daily_limit": 3},
        "stone_appraisal": {"enabled": true}, "stone_repair": {"enabled": true, "daily_limit": -1},
        "rent_rescue": {"enabled": true}}})");
    const std::pair<Getter, double> enabled[] = {
        {GETTER(daily_item_buy_ad_limit), 1}, {GETTER(daily_refresh_ad_limit), 3},
        {GETTER(daily_appraisal_ad_limit), 0}, {GETTER(daily_repair_ad_limit), 0},
        {GETTER(revive_ad_limit_per_run), 2}};
    for (const auto& [g, want] : enabled) EXPECT_EQ(g.read(), want) << g.name;
}

TEST_F(EconomyConfigTest, GameConstantsForwardTheEconomyValues) {
    // GameConfig has to answer from the same settings: day 7 is past the two-entry table and gets
    // 20, and the checkpoints keep their falling order from the file.
    write_config("economy_config.json", R"({"run": {"max_days": 9, "initial_cash": 1200},
        "rent": {"by_day": [10, 20]}, "collector": {"bid_checkpoints": [0.5, 0.2]}})");
    EXPECT_EQ(lm::GameConfig::max_days(), 9);
    EXPECT_EQ(lm::GameConfig::initial_cash(), 1200);
    EXPECT_EQ(lm::GameConfig::rent_for_day(7), 20);
    EXPECT_EQ(lm::GameConfig::bid_checkpoints(), (std::vector<double>{0.5, 0.2}));
}

}  // namespace
