/*
 * Checks how a tuning record takes its values from JSON and how the loader reads, reports and
 * caches them. The apply tests lay JSON over a default record with apply_dictionary and compare
 * the flat to_json dump; apart from the one that alters the shipped configuration, they need no
 * files. The load tests run load_tuning on temporary files and watch the captured log. The last
 * test goes through current_tuning, whose cache and resource root are process-wide, so it has to
 * put both back when it ends.
 */
#include "systems/runtime/stone_value_config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "support/test_support.h"

namespace {

using lm::StoneValueConfig;
using lm::StoneValueTuning;
using testing_support::LogCapture;
using testing_support::TempDir;

// Lays the text over a fresh default record, so one case cannot influence the next. Malformed text
// shows up as a discarded value, and it has to be caught here: apply_dictionary ignores such a
// value, so a typo in a case that expects the default would pass unnoticed. EXPECT is used because
// a failing ASSERT returns without a value, which does not compile in a function that returns one.
StoneValueTuning applied(const std::string& text) {
    eng::Json data = eng::JsonReader::parse(text);
    EXPECT_FALSE(data.is_discarded()) << text;
    StoneValueTuning t = StoneValueTuning::default_tuning();
    t.apply_dictionary(data);
    return t;
}

// Built once before main from untouched defaults and only read afterwards; it is the baseline for
// whole-record comparisons.
const eng::Json DEFAULT_DUMP = StoneValueTuning::default_tuning().to_json();

// One field of the record after applying a configuration text to the defaults.
struct FieldCase {
    const char* config;
    // Name in the flat dump, which can differ from the nested key: small_crack_penalty under
    // jewelry lands in jewelry_small_crack_penalty.
    const char* field;
    // Compared exactly, with no tolerance, so an in-range real has to come through the reader
    // unchanged.
    eng::Json want;
};

void expect_field(const FieldCase& c) {
    // EXPECT lets the rest of a table run after a failure, and the message names the configuration
    // and field because the table row itself is not visible in the output.
    EXPECT_EQ(applied(c.config).to_json()[c.field], c.want) << c.config << " -> " << c.field;
}

TEST(StoneValueConfigApply, FieldReadersTable) {
    // The extreme numbers guard the order of clamping and conversion. Casting 1e300 straight to an
    // integer is undefined in C++, so the range has to be dealt with first, giving 365. The
    // attempts value 18446744073709551615 fits only an unsigned 64-bit integer; read as signed it
    // would be -1 and clamp to 1 instead of 1000. For lists, the count is taken after non-numbers
    // are dropped: [1, "a", 2, 3, 4, 5] still has five numbers and is accepted, while [1, 2, true,
    // null, [3], 4] has three and leaves the current list alone.
    const FieldCase cases[] = {
        // Whole numbers: any number, cut toward zero, then clamped; strings and booleans are not numbers.
        {R"({"generation": {"seed_water_min_count": 2.9}})", "seed_water_min_count", 2},
        {R"({"generation": {"crack_max_count": 25}})", "crack_max_count", 20},
        {R"({"generation": {"seed_water_min_count": "3"}})", "seed_water_min_count", 2},
        {R"({"generation": {"seed_water_min_count": true}})", "seed_water_min_count", 2},
        {R"({"generation": {"early_market_guarantee_days": 1e300}})", "early_market_guarantee_days", 365},
        {R"({"generation": {"early_market_guarantee_days": -1e300}})", "early_market_guarantee_days", 0},
        {R"({"generation": {"early_market_candidate_attempts": 0}})", "early_market_candidate_attempts", 1},
        {R"({"generation": {"early_market_candidate_attempts": 18446744073709551615}})",
         "early_market_candidate_attempts", 1000},
        {R"({"pricing": {"purchase_price_floor": -5}})", "purchase_price_floor", 0},
        {R"({"pricing": {"purchase_price_floor": 1e12}})", "purchase_price_floor", 1000000},
        {R"({"pricing": {"purchase_price_floor": -0.9}})", "purchase_price_floor", 0},
        // Reals with a range.
        {R"({"generation": {"seed_water_presence_chance": 1.5}})", "seed_water_presence_chance", 1.0},
        {R"({"generation": {"seed_water_presence_chance": -0.5}})", "seed_water_presence_chance", 0.0},
        {R"({"generation": {"seed_water_presence_chance": 1}})", "seed_water_presence_chance", 1.0},
        {R"({"generation": {"seed_water_presence_chance": true}})", "seed_water_presence_chance", 0.35},
        {R"({"generation": {"seed_water_presence_chance": null}})", "seed_water_presence_chance", 0.35},
        {R"({"generation": {"high_price_extra_share": 9}})", "high_price_extra_share", 5.0},
        {R"({"raw_appraisal": {"range_unopened_error": 4}})", "raw_appraisal_range_unopened_error", 3.0},
        // Reals with only a lower bound.
        {R"({"risk": {"risk_avg_divisor": 0}})", "risk_avg_divisor", 0.001},
        {R"({"pricing": {"base_area_price": 1e9}})", "base_area_price", 1e9},
        {R"({"pricing": {"base_area_price": -1}})", "base_area_price", 0.0},
        {R"({"jewelry": {"coverage_seed_power": 0}})", "jewelry_coverage_seed_power", 0.1},
        {R"({"jewelry": {"perfect_premium_multiplier": 0.5}})", "jewelry_perfect_premium_multiplier", 1.0},
        {R"({"mask": {"sprite_base_scales": {"bo": 0}}})", "base_scale_bo", 0.001},
        {R"({"mask": {"sprite_base_scales": {"lie": 3.5}}})", "base_scale_lie", 3.5},
        // Flags read only JSON booleans.
        {R"({"generation": {"early_market_guarantee_enabled": 0}})", "early_market_guarantee_enabled", true},
        {R"({"generation": {"early_market_guarantee_enabled": "false"}})", "early_market_guarantee_enabled", true},
        {R"({"generation": {"early_market_guarantee_enabled": false}})", "early_market_guarantee_enabled", false},
        // Lists: numbers kept in order and unbounded, too few keeps the current list.
        {R"({"generation": {"base_tier_weights": [1, 2, 3, 4]}})", "base_tier_weights",
         eng::Json::array({15.0, 20.0, 25.0, 15.0, 25.0})},
        {R"({"generation": {"base_tier_weights": [1, "a", 2, 3, 4, 5]}})", "base_tier_weights",
         eng::Json::array({1.0, 2.0, 3.0, 4.0, 5.0})},
        {R"({"generation": {"base_tier_weights": [1, 2, 3, 4, 5, 6]}})", "base_tier_weights",
         eng::Json::array({1.0, 2.0, 3.0, 4.0, 5.0, 6.0})},
        {R"({"generation": {"base_tier_weights": [1, 2, true, null, [3], 4]}})", "base_tier_weights",
         eng::Json::array({15.0, 20.0, 25.0, 15.0, 25.0})},
        {R"({"generation": {"tier_dou_weights": [-5, 1e6, 0, 0.5, 2]}})", "tier_dou_weights",
         eng::Json::array({-5.0, 1e6, 0.0, 0.5, 2.0})},
        {R"({"generation": {"tier_dou_weights": "1,2,3,4,5"}})", "tier_dou_weights",
         eng::Json::array({0.0, 5.0, 10.0, 25.0, 60.0})},
        {R"({"block_value": {"color_band_base_values": []}})", "color_band_base_values",
         eng::Json::array({1.1, 1.8, 2.7, 3.8, 5.2})},
        {R"({"block_value": {"color_band_base_values": [2]}})", "color_band_base_values", eng::Json::array({2.0})},
        {R"({"block_value": {"color_band_base_values": {"0": 2}}})", "color_band_base_values",
         eng::Json::array({1.1, 1.8, 2.7, 3.8, 5.2})},
        // Keys that repeat across sections set their own section's field.
        {R"({"jewelry": {"small_crack_penalty": 0.5}})", "small_crack_penalty", 0.017},
        {R"({"jewelry": {"small_crack_penalty": 0.5}})", "jewelry_small_crack_penalty", 0.5},
        {R"({"risk": {"min_crack_penalty": 0.3}})", "jewelry_min_crack_penalty", 0.01},
        {R"({"raw_appraisal": {"seed_value_scale": 2}})", "raw_seed_value_scale", 2.0},
        {R"({"raw_appraisal": {"seed_value_scale": 2}})", "jewelry_seed_value_scale", 1.4},
        // A key outside its section, unknown keys and sections are ignored.
        {R"({"seed_water_min_count": 5, "extra": {"seed_water_min_count": 5}})", "seed_water_min_count", 2},
        {R"({"generation": {"bo_weight": 9}})", "seed_water_bo_weight", 5.0},
    };
    for (const auto& c : cases) expect_field(c);
}

TEST(StoneValueConfigApply, DependentMaximaFollowTheNewMinimum) {
    // A minimum has to be read before its maximum, because the value just applied becomes the
    // lower limit of the maximum. With crack_min_count 3, a maximum of 1.5 is cut to 1 and then
    // raised to 3, while 30 is held at the fixed cap of 20. This happens only when the maximum's
    // own key is present, which is why a lone seed_water_min_count of 6 leaves the maximum at 4.
    const FieldCase cases[] = {
        // A configured minimum above an unconfigured maximum leaves the pair reversed.
        {R"({"generation": {"seed_water_min_count": 6}})", "seed_water_min_count", 6},
        {R"({"generation": {"seed_water_min_count": 6}})", "seed_water_max_count", 4},
        {R"({"generation": {"seed_water_min_count": 6, "seed_water_max_count": 5}})", "seed_water_max_count", 6},
        {R"({"generation": {"color_band_min_count": 7, "color_band_max_count": 2}})", "color_band_max_count", 7},
        {R"({"generation": {"crack_min_count": 3, "crack_max_count": 1.5}})", "crack_max_count", 3},
        {R"({"generation": {"crack_min_count": 3, "crack_max_count": 30}})", "crack_max_count", 20},
        {R"({"generation": {"crack_max_count": 0}})", "crack_max_count", 1},
        {R"({"pricing": {"lower_bound": 2.0}})", "upper_bound", 1.5},
        {R"({"pricing": {"lower_bound": 2.0, "upper_bound": 1.0}})", "upper_bound", 2.0},
        {R"({"pricing": {"upper_bound": 0.5}})", "upper_bound", 0.8},
        {R"({"generation": {"high_price_min_multiplier": 3.0}})", "high_price_max_multiplier", 2.0},
        {R"({"generation": {"high_price_min_multiplier": 3.0, "high_price_max_multiplier": 2.5}})",
         "high_price_max_multiplier", 3.0},
        // The matrix scale defaults to the region scale just applied.
        {R"({"jewelry": {"region_value_scale": 0.6}})", "jewelry_matrix_value_scale", 0.6},
        {R"({"jewelry": {"region_value_scale": 0.6, "matrix_value_scale": 0.3}})", "jewelry_matrix_value_scale", 0.3},
        {R"({"jewelry": {"region_value_scale": 0.6, "matrix_value_scale": "0.3"}})", "jewelry_matrix_value_scale",
         0.6},
        {R"({"jewelry": {"matrix_value_scale": -1}})", "jewelry_matrix_value_scale", 0.0},
    };
    for (const auto& c : cases) expect_field(c);
}

TEST(StoneValueConfigApply, SectionsOfAnotherTypeKeepEveryField) {
    // The wrong types appear at three depths: a whole section, a single value inside a section,
    // and the nested sprite_base_scales object. None of them may throw or disturb a neighbouring
    // field.
    const char* configs[] = {
        R"({})",
        R"({"mask": 5})",
        R"({"mask": {"coverage_threshold": "x", "sprite_base_scales": [1, 2]}})",
        R"({"generation": [1, 2], "block_value": null, "raw_appraisal": "x", "matrix_value": 3,
            "pricing": true, "risk": [], "jewelry": 0, "processing_potential": {}})",
    };
    // Comparing the whole dump also catches a field that changed although the configuration never
    // mentioned it.
    for (const char* config : configs) EXPECT_EQ(applied(config).to_json(), DEFAULT_DUMP) << config;

    StoneValueTuning t = StoneValueTuning::default_tuning();
    // A root that is not an object is ignored as a whole. Both calls work on the same record, so a
    // change made by either one would show in the single comparison below.
    t.apply_dictionary(eng::Json::array({1, 2}));
    t.apply_dictionary(eng::JsonReader::parse("not json"));
    EXPECT_EQ(t.to_json(), DEFAULT_DUMP);
}

TEST(StoneValueConfigApply, UnreadValuesStayUnbounded) {
    // Values set by hand on a copy come back as they are when the file does not name them.
    StoneValueTuning t = StoneValueTuning::default_tuning();
    // These values lie outside what the readers would let through: 7.0 is above the chance limit
    // of 1.0, and the crack counts are both out of range and reversed. Clamping absent keys would
    // alter them.
    t.seed_water_presence_chance = 7.0;
    t.crack_min_count = 50;
    t.crack_max_count = -3;
    // The two scales are set apart on purpose; were they equal, the fallback to the region scale
    // could not be told from keeping the old matrix value.
    t.jewelry_region_value_scale = 0.9;
    t.jewelry_matrix_value_scale = 0.1;
    // Only the generation section is given, so the matrix scale's fallback to the region scale is
    // shown to run even when the jewelry section is absent.
    t.apply_dictionary(eng::JsonReader::parse(R"({"generation": {"crack_presence_chance": 0.5}})"));
    EXPECT_DOUBLE_EQ(t.seed_water_presence_chance, 7.0);
    EXPECT_EQ(t.crack_min_count, 50);
    EXPECT_EQ(t.crack_max_count, -3);
    EXPECT_DOUBLE_EQ(t.crack_presence_chance, 0.5);
    // Without its key the matrix scale takes the region scale, not its own previous value.
    EXPECT_DOUBLE_EQ(t.jewelry_matrix_value_scale, 0.9);
}

// Every leaf of the shipped file changed to a distinct in-range value must land on its own field:
// the file lists the keys in the record's order, so the dump must equal the changed leaves in order.
TEST(StoneValueConfigApply, EveryFieldReadsItsOwnKey) {
    const std::string shipped = testing_support::source_dir() + "/config/stone_value_config.json";
    auto text = eng::FileSystem::read_file(shipped);
    ASSERT_TRUE(text.has_value());
    eng::Json data = eng::JsonReader::parse(*text);
    ASSERT_TRUE(data.is_object());

    int serial = 0;
    std::vector<eng::Json> leaves;
    // A std::function is needed because the lambda calls itself through the captured name. It
    // edits the tree in place and collects the leaves depth first, which flattens the nested
    // sections into the same order as the dump.
    std::function<void(eng::Json&)> change = [&](eng::Json& node) {
        for (auto& [key, value] : node.items()) {
            (void)key;
            // Section objects are counted too, so the numbers have gaps, but no two entries share
            // one. That keeps reals with equal defaults apart after the change.
            ++serial;
            if (value.is_object()) {
                change(value);
                continue;
            }
            if (value.is_boolean()) {
                value = !value.get<bool>();
            } else if (value.is_number_integer()) {
                // Integers carry no serial offset; moving by one is enough to differ from the
                // default.
                value = value.get<int64_t>() - 1;
            } else if (value.is_number_float()) {
                // Halving keeps the value near its old size and the offset makes it individual:
                // 0.35 at serial 10 becomes 0.185.
                value = value.get<double>() * 0.5 + 0.001 * serial;
            } else if (value.is_array()) {
                eng::Json list = eng::Json::array();
                for (const auto& v : value) list.push_back(v.get<double>() * 0.5 + 0.001 * serial);
                // The extra element makes the list longer than the shipped one, so a reader that
                // cut it to the old length would fail.
                list.push_back(0.001 * serial);
                value = list;
            }
            // Stored after the edit, so this is the value the record is expected to hold.
            leaves.push_back(value);
        }
    };
    change(data);

    StoneValueTuning t = StoneValueTuning::default_tuning();
    t.apply_dictionary(data);
    const eng::Json dump = t.to_json();
    // Has to stop the test on a mismatch, because the loop below indexes leaves by the position in
    // the dump.
    ASSERT_EQ(leaves.size(), dump.size());
    size_t i = 0;
    for (auto it = dump.begin(); it != dump.end(); ++it, ++i) {
        // Exact equality also requires that no reader clamped the value, so the altered leaves
        // must respect the limits between minimum and maximum as well as their own ranges. A new
        // field needs its key at the matching place in the shipped file.
        EXPECT_EQ(*it, leaves[i]) << it.key();
        // Without this, a leaf whose altered value equalled the default would pass even if its key
        // were never read.
        EXPECT_NE(*it, DEFAULT_DUMP[it.key()]) << it.key();
    }
}

TEST(StoneValueConfigLoad, MissingOrEmptyObjectGivesDefaultsSilently) {
    TempDir dir;
    dir.write("empty_object.json", "{}");
    // Captures both loads, since neither an absent file nor an empty object counts as a problem
    // worth a warning.
    LogCapture log;
    EXPECT_EQ(StoneValueConfig::load_tuning(dir.file("none.json")).to_json(), DEFAULT_DUMP);
    EXPECT_EQ(StoneValueConfig::load_tuning(dir.file("empty_object.json")).to_json(), DEFAULT_DUMP);
    EXPECT_TRUE(log.lines().empty());
}

TEST(StoneValueConfigLoad, MalformedFileWarnsOnceAndGivesDefaults) {
    // Some of these are valid JSON with the wrong root, such as the array, the string and 7; the
    // others are empty, cut short, not UTF-8, or carry a second value after the first. All get the
    // same warning.
    const char* texts[] = {"[1, 2]", "", "{\"generation\": {", "\"text\"", "7", "\xff\xfe{}", "{} {}"};
    for (const char* text : texts) {
        // A new directory and a new capture for each text make the expected count of one line
        // apply to a single load.
        TempDir dir;
        dir.write("stone_value_config.json", text);
        const std::string path = dir.file("stone_value_config.json");
        LogCapture log;
        EXPECT_EQ(StoneValueConfig::load_tuning(path).to_json(), DEFAULT_DUMP) << text;
        // Stops here on a wrong count, because the checks below read the first line.
        ASSERT_EQ(log.lines().size(), 1u) << text;
        EXPECT_EQ(log.lines()[0].first, eng::LogLevel::WARNING);
        EXPECT_NE(log.lines()[0].second.find("[StoneValueConfig] Invalid JSON config: " + path), std::string::npos)
            << log.lines()[0].second;
    }
}

TEST(StoneValueConfigLoad, FileOverridesTheDefaults) {
    TempDir dir;
    dir.write("tuning.json", R"({"risk": {"auto_open_ratio": 0.5}, "mask": {"sprite_base_scales": {"se": 0.8}}})");
    const StoneValueTuning t = StoneValueConfig::load_tuning(dir.file("tuning.json"));
    EXPECT_DOUBLE_EQ(t.auto_open_ratio, 0.5);
    EXPECT_DOUBLE_EQ(t.base_scale_se, 0.8);
    // Overriding one entry of sprite_base_scales merges into the defaults and leaves its siblings
    // as they were.
    EXPECT_DOUBLE_EQ(t.base_scale_bo, 0.9);
}

TEST(StoneValueConfigLoad, SharedRecordIsCachedUntilReset) {
    TempDir root;
    eng::FileSystem::make_dirs(root.file("config"));
    root.write("config/stone_value_config.json", R"({"risk": {"auto_open_ratio": 0.7}})");
    // The resource root is shared by the whole process, so it is saved here and restored at the
    // end.
    const std::string previous_root = eng::FileSystem::resource_root();
    eng::FileSystem::set_resource_root(root.path());
    // Drops a record that earlier code in this process may have cached from another root;
    // otherwise the first read could return that one.
    StoneValueConfig::reset_cache();

    auto first = StoneValueConfig::current_tuning();
    auto second = StoneValueConfig::current_tuning();
    EXPECT_EQ(first.get(), second.get());
    EXPECT_DOUBLE_EQ(first->auto_open_ratio, 0.7);

    // A changed file takes effect only after a reset; the earlier record stays valid.
    root.write("config/stone_value_config.json", R"({"risk": {"auto_open_ratio": 0.8}})");
    EXPECT_DOUBLE_EQ(StoneValueConfig::current_tuning()->auto_open_ratio, 0.7);
    StoneValueConfig::reset_cache();
    auto third = StoneValueConfig::current_tuning();
    // Holding first keeps the old record alive, so the new one cannot reuse its address and the
    // pointer comparison is meaningful.
    EXPECT_NE(third.get(), first.get());
    EXPECT_DOUBLE_EQ(third->auto_open_ratio, 0.8);
    EXPECT_DOUBLE_EQ(first->auto_open_ratio, 0.7);

    // Keeps the temporary 0.8 out of later tests: the next reader loads afresh from the restored
    // root.
    StoneValueConfig::reset_cache();
    eng::FileSystem::set_resource_root(previous_root);
}

}  // namespace
