/*
 * Checks how FieldConfig reads field_config.json and answers for a single field record. Most
 * getters take a Json record, bring it to a canonical form by laying it over the configured field
 * with the same id, and fall back to the run-wide EconomyConfig values for what is still missing.
 * The tests therefore mix three sources: the built-in field, records parsed on the spot and files
 * written through the fixture. Other tests cover reward ranges, seeded clear rewards, the lobby's
 * preselected field and sign-in rewards. The last one loads the rule files of the source tree
 * itself.
 */
#include "systems/runtime/field_config.h"

#include "rule_files_fixture.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_file.h"

#include <set>

namespace {

using eng::Json;
using lm::FieldConfig;

using FieldConfigTest = RuleFilesTest;

// Shared by the list test and the lobby test, with values that need correcting: a padded board id,
// a rent list without numbers, a stone maximum below its minimum and a selected index past the
// end. Changing one of them changes what both tests expect.
const char* TWO_FIELDS = R"({"fields": [
    {"id": "old_street", "name": "老街口", "mult": 2, "cash_start": 3000, "rank_board_id": " RankA ",
     "economy": {"max_days": 6, "rent_by_day": [100, 200, 300], "daily_stone_min_count": 2}},
    {"id": "night_market", "name": "夜市", "locked": true, "unlock_field_id": "old_street",
     "economy": {"rent_by_day": ["x"], "daily_stone_min_count": 5, "daily_stone_max_count": 1}}
  ], "default_selected_index": 5})";

TEST_F(FieldConfigTest, NoFileGivesTheOldStreetField) {
    const auto fields = FieldConfig::fields();
    ASSERT_EQ(fields.size(), 1u);
    const Json& f = fields[0];
    EXPECT_EQ(f, FieldConfig::DEFAULT_FIELDS[0]);
    EXPECT_EQ(f["id"], "old_street");
    EXPECT_EQ(f["name"], "老街口");
    // The field's own economy wins over the run-wide settings, which would answer 12 days.
    EXPECT_EQ(FieldConfig::max_days(f), 6);
    EXPECT_EQ(FieldConfig::initial_cash(f), 3666);
    const std::pair<int64_t, int64_t> rents[] = {{1, 310}, {2, 530}, {3, 970}, {4, 1430},
                                                 {5, 1710}, {6, 1870}, {9, 1870}, {0, 310}};
    for (const auto& [day, rent] : rents) EXPECT_EQ(FieldConfig::rent_for_day(f, day), rent) << day;
    EXPECT_EQ(FieldConfig::daily_stone_min_count(f), 3);
    EXPECT_EQ(FieldConfig::daily_stone_max_count(f), 4);
    EXPECT_EQ(FieldConfig::daily_shop_item_count(f), 4);
    EXPECT_EQ(FieldConfig::rank_board_id(f), "RankA");
    // The built-in field names no reward, so even a score above the ceiling of 8000 pays nothing
    // and the label is empty.
    EXPECT_EQ(FieldConfig::clear_reward_diamonds(f, 9000, 1), 0);
    EXPECT_EQ(FieldConfig::reward_label(f), "");
    EXPECT_EQ(FieldConfig::reward_score_floor(f), 200);
    EXPECT_EQ(FieldConfig::reward_score_ceiling(f), 8000);
    EXPECT_EQ(FieldConfig::base_item_levels(f), (std::vector<std::pair<std::string, int64_t>>{{"supplier_contract", 0}}));
    EXPECT_EQ(FieldConfig::base_item_level(f, "supplier_contract"), 0);
    EXPECT_EQ(FieldConfig::field_by_id("old_street"), f);
    // An id that is not found gives an empty record instead of the first field. canonical_field
    // treats unknown ids differently and does fall back to the first field.
    EXPECT_TRUE(FieldConfig::field_by_id("").empty());
    EXPECT_TRUE(FieldConfig::field_by_id("nowhere").empty());
    EXPECT_EQ(FieldConfig::default_selected_index(), 0);
    EXPECT_EQ(FieldConfig::daily_login_grid_days(), 7);
    EXPECT_EQ(FieldConfig::best_score_placeholder(), 4820);
    EXPECT_EQ(FieldConfig::daily_login_reward_for_streak(5), 0);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(FieldConfigTest, CanonicalFormOverlaysTheConfiguredRecord) {
    struct Case {
        const char* given;
        int64_t days, day1_rent, cash, mult;
        const char* id;
    };
    // Starting cash comes from the economy's initial_cash, then cash_start, then the run-wide
    // 3666; the text "9" is no number, so 777 is used. A record with the unknown id "elsewhere"
    // becomes the first configured field and loses its own multiplier and day count. An economy
    // that is no object is ignored, and 900 days are held at 365.
    const Case cases[] = {
        // No id: the record stays as it is and every value is run-wide.
        {R"({})", 12, 300, 3666, -1, ""},
        {R"({"name": "无名"})", 12, 300, 3666, -1, ""},
        {R"({"id": "old_street", "economy": {"max_days": 3}})", 3, 310, 3666, 2, "old_street"},
        // The configured economy keeps its own initial_cash, so cash_start does not reach it.
        {R"({"id": "old_street", "cash_start": 5000})", 6, 310, 3666, 2, "old_street"},
        {R"({"id": "old_street", "economy": {"initial_cash": 5000.7}})", 6, 310, 5000, 2, "old_street"},
        {R"({"id": "old_street", "economy": 7})", 6, 310, 3666, 2, "old_street"},
        {R"({"id": "old_street", "mult": 4})", 6, 310, 3666, 4, "old_street"},
        {R"({"id": "elsewhere", "mult": 5, "economy": {"max_days": 2}})", 6, 310, 3666, 2, "old_street"},
        {R"({"cash_start": 777})", 12, 300, 777, -1, ""},
        {R"({"cash_start": 777, "economy": {"initial_cash": "9"}})", 12, 300, 777, -1, ""},
        {R"({"economy": {"max_days": 900, "rent_by_day": [5]}})", 365, 5, 3666, -1, ""},
    };
    for (const auto& c : cases) {
        const Json given = Json::parse(c.given);
        const Json canonical = FieldConfig::canonical_field(given);
        // The getters receive the record as given, not the canonical one, so this also shows that
        // they do the overlay themselves.
        EXPECT_EQ(FieldConfig::max_days(given), c.days) << c.given;
        EXPECT_EQ(FieldConfig::rent_for_day(given, 1), c.day1_rent) << c.given;
        EXPECT_EQ(FieldConfig::initial_cash(given), c.cash) << c.given;
        // The -1 is the fallback passed to read_int and stands for a record without a multiplier,
        // which is expected when no id was given.
        EXPECT_EQ(eng::JsonReader::read_int(canonical, "mult", -1), c.mult) << c.given;
        EXPECT_EQ(lm::RuleFile::value_text(canonical, "id"), c.id) << c.given;
    }
}

TEST_F(FieldConfigTest, EconomyMergeKeepsConfiguredKeysTheRecordLacks) {
    // The economy is merged key by key: max_days is replaced, the new key extra is kept and the
    // six configured rents remain.
    const Json canonical = FieldConfig::canonical_field(Json::parse(R"({"id": "old_street",
        "economy": {"max_days": 3, "extra": 1}, "base_item_levels": {"loupe": 2}})"));
    const Json& economy = canonical["economy"];
    EXPECT_EQ(economy["max_days"], 3);
    EXPECT_EQ(economy["extra"], 1);
    EXPECT_EQ(economy["rent_by_day"].size(), 6u);
    // A whole base_item_levels object replaces the configured one.
    EXPECT_EQ(FieldConfig::base_item_levels(canonical), (std::vector<std::pair<std::string, int64_t>>{{"loupe", 2}}));
}

TEST_F(FieldConfigTest, PermanentFieldKeepsItsOwnRulesWhenNotConfigured) {
    const Json permanent = lm::PermanentModeConfig::permanent_field(4, 9000);
    // This record's id is not in the configured list either, but it must come back unchanged
    // instead of turning into the first field. Otherwise an endless run would take over the 6 days
    // and the rents of that field.
    EXPECT_EQ(FieldConfig::canonical_field(permanent), permanent);
    EXPECT_EQ(FieldConfig::max_days(permanent), 365);
    EXPECT_EQ(FieldConfig::daily_stone_min_count(permanent), 4);
    EXPECT_EQ(FieldConfig::daily_stone_max_count(permanent), 5);
    EXPECT_EQ(FieldConfig::rank_board_id(permanent), "RankP");
    EXPECT_EQ(FieldConfig::initial_cash(permanent), 9000);
    // Day 400 is past the carried table and gets the ceiling of 2000000000 instead of repeating
    // the table's last entry, as ordinary fields do. Days below 1 use the rent of day 1.
    EXPECT_EQ(FieldConfig::rent_for_day(permanent, 21), 92230);
    EXPECT_EQ(FieldConfig::rent_for_day(permanent, 400), 2000000000);  // past the carried table
    EXPECT_EQ(FieldConfig::rent_for_day(permanent, -2), 780);
    // A bare record marked permanent follows the endless rent as well.
    EXPECT_EQ(FieldConfig::rent_for_day(Json::parse(R"({"permanent_mode": true})"), 3), 1680);
}

TEST_F(FieldConfigTest, FieldListAndLookupsFromAFile) {
    write_config("field_config.json", TWO_FIELDS);
    const auto fields = FieldConfig::fields();
    ASSERT_EQ(fields.size(), 2u);
    // The file asks for index 5, which is lowered to the last of the two fields.
    EXPECT_EQ(FieldConfig::default_selected_index(), 1);
    EXPECT_EQ(FieldConfig::field_index_by_id(fields, "night_market"), 1);
    EXPECT_EQ(FieldConfig::field_index_by_id(fields, ""), -1);
    // Ids are compared as a whole, so "old" does not find "old_street".
    EXPECT_EQ(FieldConfig::field_index_by_id(fields, "old"), -1);
    EXPECT_EQ(FieldConfig::rank_board_id(fields[0]), "RankA");
    EXPECT_EQ(FieldConfig::rank_board_id(fields[1]), "");  // only the first position has a built-in board
    // This economy has no initial_cash, so cash_start applies. In the built-in field the economy
    // carries its own amount and cash_start has no effect.
    EXPECT_EQ(FieldConfig::initial_cash(fields[0]), 3000);
    EXPECT_EQ(FieldConfig::rent_for_day(fields[0], 9), 300);
    EXPECT_EQ(FieldConfig::daily_stone_min_count(fields[0]), 2);
    // The field sets a minimum of 2 and no maximum, so the maximum is the run-wide 4.
    EXPECT_EQ(FieldConfig::daily_stone_max_count(fields[0]), 4);
    // A rent list without numbers falls back to the run-wide table; max is raised to the min.
    EXPECT_EQ(FieldConfig::rent_by_day(fields[1]), (std::vector<int64_t>{300, 450, 650, 900, 1200, 1600, 2100, 2700,
                                                                         3400, 4300, 5400, 6800}));
    EXPECT_EQ(FieldConfig::daily_stone_max_count(fields[1]), 5);
    EXPECT_EQ(FieldConfig::max_days(fields[1]), 12);
    // Unknown ids become the first configured field.
    EXPECT_EQ(FieldConfig::canonical_field(Json::parse(R"({"id": "gone"})"))["id"], "old_street");
    // Handed-out records are copies.
    Json copy = FieldConfig::field_by_id("old_street");
    // Changes the local record and then looks the field up again, which would show 99 if the
    // lookup handed out shared data.
    copy["mult"] = 99;
    EXPECT_EQ(FieldConfig::field_by_id("old_street")["mult"], 2);
}

TEST_F(FieldConfigTest, UnusableFieldListsFallBackToTheBuiltInField) {
    // Covers a list that is an object, a list without any object in it, an empty list and a
    // missing key. In each case the caller still gets one field, so code that reads fields()[0]
    // has something to read.
    for (const char* text : {R"({"fields": {"id": "x"}})", R"({"fields": [1, "x", null]})", R"({"fields": []})",
                             R"({"other": 1})"}) {
        write_config("field_config.json", text);
        const auto fields = FieldConfig::fields();
        ASSERT_EQ(fields.size(), 1u) << text;
        EXPECT_EQ(fields[0]["id"], "old_street") << text;
    }
    // Entries that are not objects are dropped, and the later ones move up: "only" stands second
    // in the file but gets index 0.
    write_config("field_config.json", R"({"fields": [3, {"id": "only"}]})");
    ASSERT_EQ(FieldConfig::fields().size(), 1u);
    EXPECT_EQ(FieldConfig::fields()[0]["id"], "only");
    // A file whose root is an object counts as valid even if its field list is unusable.
    EXPECT_EQ(warnings(), 0);
}

TEST_F(FieldConfigTest, RootSettingsAreClamped) {
    // The grid is held between 1 and 31 days and the claim at 1000000 diamonds. 5e9 does not fit
    // into 32 bits, so it has to be limited before any narrowing. The text "9" is ignored, and
    // negative values rise to 0.
    write_config("field_config.json", R"({"daily_login_grid_days": 0, "daily_claim_diamonds": 5e9,
        "best_score_placeholder": "9", "daily_login_base_reward": -4, "default_selected_index": -3})");
    EXPECT_EQ(FieldConfig::daily_login_grid_days(), 1);
    EXPECT_EQ(FieldConfig::daily_claim_diamonds(), 1000000);
    EXPECT_EQ(FieldConfig::best_score_placeholder(), 4820);
    EXPECT_EQ(FieldConfig::daily_login_base_reward(), 0);
    EXPECT_EQ(FieldConfig::default_selected_index(), 0);
    write_config("field_config.json", R"({"daily_login_grid_days": 40})");
    EXPECT_EQ(FieldConfig::daily_login_grid_days(), 31);
}

TEST_F(FieldConfigTest, RewardRangeFromNumbersOrText) {
    struct Case {
        const char* record;
        int64_t lo, hi;
        const char* label;
        double average;
    };
    // reward_min and reward_max count only if both are numbers; otherwise the text is read. The
    // text is split at dashes, empty parts are skipped and the first two parts give the range:
    // "3-4-9" is 3 to 4, while "-5" has a single part and gives no reward. A part without digits
    // counts as 0, a maximum below the minimum is raised to it, and both ends stop at 100000000.
    const Case cases[] = {
        {R"({"reward": "20钻-50钻"})", 20, 50, "20-50", 35.0},
        {R"({"reward": "50-20"})", 50, 50, "50-50", 50.0},
        {R"({"reward": " 5 - 9 "})", 5, 9, "5-9", 7.0},
        {R"({"reward": "钻5--9钻"})", 5, 9, "5-9", 7.0},
        {R"({"reward": "-5"})", 0, 0, "", 0.0},
        {R"({"reward": "abc-12"})", 0, 12, "0-12", 6.0},
        {R"({"reward": "3-4-9"})", 3, 4, "3-4", 3.5},
        {R"({"reward": "1-999999999999"})", 1, 100000000, "1-100000000", 50000000.5},
        {R"({"reward": 7})", 0, 0, "", 0.0},
        {R"({})", 0, 0, "", 0.0},
        {R"({"reward_min": 10, "reward": "1-2"})", 1, 2, "1-2", 1.5},
        {R"({"reward_min": 10, "reward_max": 30, "reward": "1-2"})", 10, 30, "10-30", 20.0},
        {R"({"reward_min": 3.7, "reward_max": 1})", 3, 3, "3-3", 3.0},
        {R"({"reward_min": -5, "reward_max": 2e9})", 0, 100000000, "0-100000000", 50000000.0},
        {R"({"reward_min": "10", "reward_max": 20, "reward": "4-6"})", 4, 6, "4-6", 5.0},
    };
    for (const auto& c : cases) {
        const Json f = Json::parse(c.record);
        EXPECT_EQ(FieldConfig::reward_min(f), c.lo) << c.record;
        EXPECT_EQ(FieldConfig::reward_max(f), c.hi) << c.record;
        EXPECT_EQ(FieldConfig::reward_label(f), c.label) << c.record;
        EXPECT_DOUBLE_EQ(FieldConfig::reward_average(f), c.average) << c.record;
    }
}

TEST_F(FieldConfigTest, ClearRewardIsSeededAndStaysInRange) {
    const Json f = Json::parse(R"({"reward_min": 10, "reward_max": 100, "reward_score_floor": 200,
        "reward_score_ceiling": 8000})");
    EXPECT_EQ(FieldConfig::clear_reward_diamonds(f, 8000, 77), FieldConfig::clear_reward_diamonds(f, 8000, 77));
    for (int64_t seed = 0; seed < 200; ++seed) {
        // At the ceiling the base is the full 100. The draw may fall up to 8 below it but may not
        // pass the maximum, so the range is 92 to 100.
        const int64_t top = FieldConfig::clear_reward_diamonds(f, 8000, seed);
        EXPECT_GE(top, 92);
        EXPECT_LE(top, 100);
        const int64_t bottom = FieldConfig::clear_reward_diamonds(f, -50, seed);  // below the floor: base 10
        EXPECT_GE(bottom, 10);
        EXPECT_LE(bottom, 11);
        // (4100 - 200) / (8000 - 200) = 0.5, so the base is 10 + 0.5 * 90 = 55. The draw moves it
        // by at most 4 either way.
        const int64_t middle = FieldConfig::clear_reward_diamonds(f, 4100, seed);  // base 55
        EXPECT_GE(middle, 51);
        EXPECT_LE(middle, 59);
    }
    // Without a score span the reward is one draw over the whole range.
    const Json flat = Json::parse(R"({"reward": "10-20", "reward_score_floor": 500, "reward_score_ceiling": 500})");
    std::set<int64_t> seen;
    for (int64_t seed = 0; seed < 100; ++seed) seen.insert(FieldConfig::clear_reward_diamonds(flat, 600, seed));
    // A std::set is sorted, so its first and last elements are the smallest and largest draws. A
    // hundred seeds must reach both 10 and 20, which shows that both ends belong to the range.
    EXPECT_EQ(*seen.begin(), 10);
    EXPECT_EQ(*seen.rbegin(), 20);
    EXPECT_EQ(FieldConfig::clear_reward_diamonds(Json::parse(R"({"reward": "50-20"})"), 0, 3), 50);
    // Pinned draws: the reward of a finished run must replay.
    std::vector<int64_t> pinned;
    // Seeds 1, 2, 3 and 230521 give 55, 55, 58 and 59 at the middle score. The last value, 18,
    // comes from the flat range with seed 9.
    for (int64_t seed : {1, 2, 3, 230521}) pinned.push_back(FieldConfig::clear_reward_diamonds(f, 4100, seed));
    pinned.push_back(FieldConfig::clear_reward_diamonds(flat, 600, 9));
    EXPECT_EQ(pinned, (std::vector<int64_t>{55, 55, 58, 59, 18}));
}

TEST_F(FieldConfigTest, LobbySelectionPrefersTheLockedSaveThenTheLastField) {
    write_config("field_config.json", TWO_FIELDS);
    const auto candidates = FieldConfig::fields();
    const Json night = Json::parse(R"({"id": "night_market"})");
    const Json gone = Json::parse(R"({"id": "gone"})");
    struct Case {
        bool locked;
        // Points at the records declared above, which outlive the table, so no Json is copied into
        // the rows.
        const Json* saved;
        const char* last;
        int64_t want;
    };
    // A saved field counts only while it is locked in and still in the list. Next comes the last
    // used id, and after that the configured default, which is index 1 here. The fourth row
    // therefore expects 1 although no row value names night_market.
    const Case cases[] = {
        {true, &night, "old_street", 1}, {false, &night, "old_street", 0}, {true, &gone, "old_street", 0},
        {true, &gone, "", 1},            {false, &gone, "gone", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldConfig::lobby_selected_index(candidates, c.locked, *c.saved, c.last), c.want)
            << c.locked << " " << c.last;
    }
    const std::vector<Json> one = {candidates[0]};
    // The configured default of 1 does not fit a list with one candidate and is lowered to 0.
    EXPECT_EQ(FieldConfig::lobby_selected_index(one, true, gone, ""), 0);
    // An empty list also gives 0, which names no element there, so a caller has to check the list
    // before using the index.
    EXPECT_EQ(FieldConfig::lobby_selected_index({}, false, gone, ""), 0);
}

TEST_F(FieldConfigTest, BaseItemLevelsKeepNumbersClamped) {
    // 2.9 is cut to 2, 500 is held at 100 and -1 is raised to 0; the text and the bool are
    // dropped. The result keeps the order of the file, in which loupe comes before bargain, so the
    // pairs are not sorted by name.
    const Json f = Json::parse(R"({"base_item_levels": {"loupe": 2.9, "resin": "1", "bargain": 500, "rent_coupon": -1,
        "old_customer": true}})");
    EXPECT_EQ(FieldConfig::base_item_levels(f),
              (std::vector<std::pair<std::string, int64_t>>{{"loupe", 2}, {"bargain", 100}, {"rent_coupon", 0}}));
    // A dropped entry answers the same level, 0, as an item that was never listed.
    EXPECT_EQ(FieldConfig::base_item_level(f, "resin"), 0);
    EXPECT_TRUE(FieldConfig::base_item_levels(Json::parse(R"({"base_item_levels": [1]})")).empty());
}

TEST_F(FieldConfigTest, SignInRewardGrowsByStepUpToTheCap) {
    write_config("field_config.json", R"({"daily_login_base_reward": 10, "daily_login_step_reward": 5,
        "daily_login_max_reward": 30})");
    // The reward is base + (day - 1) * step up to the cap: day 3 gives 10 + 2 * 5 = 20 and day 5
    // reaches 30. Days below 1 count as day 1. With the two extreme days the plain formula would
    // overflow int64_t, so the day has to be limited before the arithmetic.
    const std::pair<int64_t, int64_t> streaks[] = {{1, 10}, {0, 10}, {-4, 10}, {3, 20}, {5, 30}, {9, 30},
                                                   {INT64_MAX, 30}, {INT64_MIN, 10}};
    for (const auto& [day, want] : streaks) EXPECT_EQ(FieldConfig::daily_login_reward_for_streak(day), want) << day;
    write_config("field_config.json", R"({"daily_login_base_reward": 40, "daily_login_step_reward": 5,
        "daily_login_max_reward": 30})");
    EXPECT_EQ(FieldConfig::daily_login_reward_for_streak(6), 40);  // the cap never sits below the base
}

TEST_F(FieldConfigTest, MalformedFileWarnsOnceAndKeepsTheBuiltInField) {
    write_config("field_config.json", R"({"fields": [)");
    EXPECT_EQ(FieldConfig::fields().size(), 1u);
    EXPECT_EQ(FieldConfig::max_days(FieldConfig::fields()[0]), 6);
    // FieldConfig was read several times since the file was written, so a count of 1 shows that
    // the failed load is kept. The ASSERT also protects the access to the first log line.
    ASSERT_EQ(warnings(), 1);
    EXPECT_EQ(log.lines()[0].second, "[FieldConfig] Invalid JSON config: " + config_path("field_config.json"));
}

TEST_F(FieldConfigTest, ShippedRuleFilesLoadWithoutWarnings) {
    // Moves the root from the test's own directory to the source tree, so the reads below use the
    // real rule files.
    use_root(testing_support::source_dir());
    ASSERT_GE(FieldConfig::fields().size(), 1u);
    // The first field in the shipped file must equal the built-in one, so an edit to either has to
    // be made in both.
    EXPECT_EQ(FieldConfig::fields()[0], FieldConfig::DEFAULT_FIELDS[0]);
    EXPECT_EQ(FieldConfig::max_days(FieldConfig::fields()[0]), 6);
    // The results are not used. The calls make these other configs load their files too, so that
    // the warning count below covers them.
    lm::EconomyConfig::max_days();
    lm::ItemConfig::max_level();
    lm::MonetizationConfig::rewarded_ids();
    EXPECT_EQ(warnings(), 0);
    EXPECT_FALSE(lm::MonetizationConfig::rewarded_enabled("shop_refresh"));  // the desktop build shows no ads
}

}  // namespace
