/*
 * Checks how a jewelry piece gets its price and display name and how it survives being saved and
 * loaded. Names depend on the colour profiles, which are cached globally, so tests run inside a
 * ProfileScope that swaps the resource root and resets that cache. The save tests pass one sample
 * piece through to_dict, text and from_dict, first intact and then with damaged fields.
 */
#include "data/jewelry_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "support/test_support.h"
#include "systems/runtime/baked_stone_fixture.h"
#include "systems/runtime/game_config.h"
#include "systems/runtime/jade_gradient_generator.h"

namespace {

using eng::Json;
using lm::JewelryData;

std::string text_of(const Json& value) { return eng::JsonReader::dump_compact(value); }

bool contains(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Runs with the colour profiles of the given config text (the built-in table when empty).
class ProfileScope {
public:
    // The cache is reset only after the file is written and the root points at it, so that
    // profiles loaded earlier cannot answer for this config.
    explicit ProfileScope(const std::string& config_text) : _root(_dir.path()) {
        if (!config_text.empty()) {
            eng::FileSystem::make_dirs(_dir.file("config"));
            _dir.write("config/jade_color_profiles.json", config_text);
        }
        lm::JadeGradientGenerator::reset_cache();
    }
    ~ProfileScope() { lm::JadeGradientGenerator::reset_cache(); }

private:
    // Must stay declared before _root, which is built from its path. Members are destroyed in
    // reverse, so the root is restored before the folder goes away.
    testing_support::TempDir _dir;
    lm::testing_fixture::ResourceRootScope _root;
};

// Gives each test the built-in profiles. The aliases below let the price, name and save tests
// share this fixture under separate suite names.
class JewelryTest : public ::testing::Test {
protected:
    ProfileScope profiles{""};
};

using JewelryPrice = JewelryTest;
using JewelryName = JewelryTest;
using JewelrySaveDict = JewelryTest;

// The three factors are multiplied, rounded and raised to at least 1: 1000 * 1.56 * 0.75 = 1170,
// and 100 * 1.5 * 0.01 = 1.5 becomes 2. The last product exceeds the double range and must end at
// INT64_MAX, since converting infinity to an integer is undefined.
TEST_F(JewelryPrice, ProductIsRoundedHalvesAwayAndNeverBelowOne) {
    struct Case {
        double region, workmanship, crack;
        int64_t price;
    };
    const Case cases[] = {{1000.0, 1.3 * 1.2, 0.75, 1170}, {0.4, 1.0, 1.0, 1}, {2.5, 1.0, 1.0, 3},
                          {0.0, 1.5, 1.0, 1},              {100.0, 1.5, 0.01, 2}, {-50.0, 1.0, 1.0, 1},
                          {1e300, 1e10, 1.0, INT64_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(JewelryData::price_for(c.region, c.workmanship, c.crack), c.price) << c.region << " " << c.crack;
}

// Position, scale and rotation enter the seed in steps of 1/10000. Moving x by 0.0001 turns 4321
// into 4322, which has weight 13. The whole sum for this placement is 20744211.
TEST_F(JewelryName, SamePlacementGivesTheSameNameAndASmallShiftMovesTheSeedBy13) {
    const eng::Vec2f at{0.4321f, 0.5678f};
    const int64_t seed = JewelryData::_display_name_seed(777, 2, 3, at, 0.83, 0.5);
    EXPECT_EQ(JewelryData::_display_name_seed(777, 2, 3, {at.x + 0.0001f, at.y}, 0.83, 0.5) - seed, 13);
    EXPECT_EQ(JewelryData::_display_name_seed(777, 2, 3, at, 0.83, 0.5), seed);
    EXPECT_EQ(seed, 777 * 37 + 2 * 1009 + 3 * 9173 + 4321 * 13 + 5678 * 17 + 8300 * 19 + 5000 * 23 + 20260526);
    const std::string name = JewelryData::generate_display_name(777, 2, 3, at, 0.83, 0.5, "qing");
    EXPECT_EQ(JewelryData::generate_display_name(777, 2, 3, at, 0.83, 0.5, "qing"), name);

    // finish word + colour word + type name
    const std::string type_name = lm::GameConfig::jewelry_name(2);
    // Sizes are unsigned, so the subtraction below would wrap if the name were shorter than its
    // type name.
    ASSERT_GT(name.size(), type_name.size());
    EXPECT_EQ(name.substr(name.size() - type_name.size()), type_name);
    bool composed = false;
    // rfind at position 0 tests for a prefix. With the finish word cut from the front and the type
    // name from the end, the rest must be a word of the qing list.
    for (const auto& finish : JewelryData::NAME_FINISH)
        if (name.rfind(finish, 0) == 0)
            composed = contains(JewelryData::NAME_PROFILE_QING,
                                name.substr(finish.size(), name.size() - finish.size() - type_name.size()));
    EXPECT_TRUE(composed) << name;
}

// Type 99 must end in the name of type 5, and the huge numbers must not break the choice of words.
TEST_F(JewelryName, ExtremeSeedsAndPlacementsStillGiveAName) {
    for (int64_t seed : {INT64_MAX, INT64_MIN, int64_t{-1}}) {
        const std::string name = JewelryData::generate_display_name(seed, 99, INT64_MAX, {3e38f, -3e38f}, 1e300,
                                                                    -1e300, "ink");
        EXPECT_EQ(name.substr(name.size() - lm::GameConfig::jewelry_name(5).size()), lm::GameConfig::jewelry_name(5));
    }
}

TEST_F(JewelryName, ColourWordsFollowTheProfile) {
    std::vector<std::string> imperial;
    for (int64_t shape = 0; shape < 40; ++shape) {
        const std::string name =
            JewelryData::generate_display_name(5, 0, shape, {0.5f, 0.5f}, 1.0, 0.0, "imperial_green");
        bool found = false;
        for (const auto& word : JewelryData::NAME_PROFILE_IMPERIAL_GREEN) found = found || name.find(word) != std::string::npos;
        EXPECT_TRUE(found) << name;
    }
    // Addresses are compared because the function returns a reference to one of the word lists.
    // Without a profile id, the profile is derived from the seed.
    EXPECT_EQ(&JewelryData::color_terms_for_seed(5, "imperial_green"), &JewelryData::NAME_PROFILE_IMPERIAL_GREEN);
    EXPECT_EQ(&JewelryData::color_terms_for_seed(5, "gray_mixed"), &JewelryData::NAME_PROFILE_GRAY_MIXED);
    const auto& seeded = JewelryData::color_terms_for_seed(123456);
    EXPECT_EQ(&seeded, &JewelryData::color_terms_for_seed(123456, lm::JadeGradientGenerator::profile_id_for_seed(123456)));
}

// Being in the config is not enough to get a word list: moss has none and takes the water words.
// This is a plain TEST because it opens its own scope with other profiles.
TEST(JewelryNameConfigured, AProfileOutsideTheTenUsesTheWaterWords) {
    ProfileScope scope(R"({"profiles": [{"id": "moss", "weight": 1}, {"id": "ink", "weight": 1}]})");
    EXPECT_EQ(&JewelryData::color_terms_for_seed(9, "moss"), &JewelryData::NAME_WATER);
    EXPECT_EQ(&JewelryData::color_terms_for_seed(9, "ink"), &JewelryData::NAME_PROFILE_INK);
}

// The seed does not fit in 32 bits, the name is not ASCII, and tier 0 and day 4 differ from the
// defaults 2 and 1, so a lost or narrowed value shows up.
JewelryData sample_piece() {
    JewelryData j;
    j.jewelry_type = 3;
    j.jewelry_name = "起光阳绿水滴";
    j.source_seed = -4242424242;
    j.source_color_profile_id = "bi_green";
    j.source_base_tier = 0;
    j.source_base_variant = 1;
    j.source_base_offset_uv = {0.05f, -0.11f};
    j.blueprint_id = 3;
    j.shape_instance_id = 7;
    j.shape_position = {0.41f, 0.63f};
    j.shape_scale = 0.77;
    j.shape_rotation = -1.2345;
    j.region_value = 812.3456789;
    j.workmanship_multiplier = 2.4;
    j.crack_penalty = 0.67;
    j.perfect_multiplier = 1.0;
    j.sell_price = 1306;
    j.processed_day = 4;
    j.small_crack_points = 1;
    j.layer_snapshots = {Json::object({{"layout_type", 0}, {"shape_local_position", Json::array({0.1, -0.2})}}),
                         Json::object({{"layout_type", 2}, {"value_points", Json::array()}})};
    j.source_stone_dict = Json::object({{"seed", -4242424242}, {"color_profile_id", "bi_green"}, {"layers", Json::array()}});
    return j;
}

// Equal text alone would not reveal a field that to_dict leaves out, since it would be absent both
// times. The key count and the member comparisons cover that.
TEST_F(JewelrySaveDict, WrittenTextReadsBackToTheSameText) {
    const JewelryData source = sample_piece();
    const Json d = source.to_dict();
    EXPECT_EQ(d.size(), 22u);
    const std::string text = text_of(d);
    const JewelryData back = JewelryData::from_dict(eng::JsonReader::parse(text));
    EXPECT_EQ(text_of(back.to_dict()), text);
    EXPECT_EQ(back.shape_position, source.shape_position);
    EXPECT_EQ(back.source_base_offset_uv, source.source_base_offset_uv);
    EXPECT_EQ(back.region_value, source.region_value);
    EXPECT_EQ(back.jewelry_name, source.jewelry_name);
    EXPECT_EQ(back.layer_snapshots, source.layer_snapshots);
}

// The piece's own key comes first, then the one in the stone dictionary; with neither, the id is
// empty.
TEST_F(JewelrySaveDict, MissingProfileIdIsTakenFromTheStoneDictionary) {
    Json d = sample_piece().to_dict();
    d.erase("source_color_profile_id");
    d["source_stone_dict"]["color_profile_id"] = "ink";
    EXPECT_EQ(JewelryData::from_dict(d).source_color_profile_id, "ink");
    d["source_stone_dict"].erase("color_profile_id");
    EXPECT_EQ(JewelryData::from_dict(d).source_color_profile_id, "");
}

TEST_F(JewelrySaveDict, DamagedEntriesLoadWithDefaultsAndAPriceOfAtLeastOne) {
    struct Case {
        const char* name;
        Json data;
        int64_t price;
    };
    Json wrong_types = sample_piece().to_dict();
    for (auto& item : wrong_types.items()) item.value() = "x";
    Json low_price = sample_piece().to_dict();
    low_price["sell_price"] = -30;
    Json zero_price = sample_piece().to_dict();
    zero_price["sell_price"] = 0.7;
    Json odd_lists = sample_piece().to_dict();
    // Only the object among the five elements is kept as a snapshot. The price of 1306 survives,
    // because damage in one field does not reset the others.
    odd_lists["layer_snapshots"] = Json::array({1, "x", Json::object({{"a", 1}}), nullptr, Json::array()});
    odd_lists["source_stone_dict"] = Json::array({1});
    odd_lists["shape_position"] = Json::array({0.2});
    const Case cases[] = {{"not_an_object", Json::array({1}), 1},
                          {"empty", Json::object(), 1},
                          {"wrong_types", wrong_types, 1},
                          {"negative_price", low_price, 1},
                          {"fractional_price", zero_price, 1},
                          {"odd_lists", odd_lists, 1306}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JewelryData j = JewelryData::from_dict(eng::JsonReader::parse(text_of(c.data)));
        EXPECT_EQ(j.sell_price, c.price);
        EXPECT_TRUE(j.source_stone_dict.is_object());
        for (const auto& snapshot : j.layer_snapshots) EXPECT_TRUE(snapshot.is_object());
        const std::string text = text_of(j.to_dict());
        // Loading repairs the data once; a second pass through text must change nothing more.
        EXPECT_EQ(text_of(JewelryData::from_dict(eng::JsonReader::parse(text)).to_dict()), text);
    }
    const JewelryData defaults = JewelryData::from_dict(wrong_types);
    EXPECT_EQ(defaults.source_base_tier, 2);
    EXPECT_EQ(defaults.processed_day, 1);
    EXPECT_EQ(defaults.shape_position, (eng::Vec2f{0.5f, 0.5f}));
    EXPECT_EQ(defaults.crack_penalty, 1.0);
    const JewelryData odd = JewelryData::from_dict(odd_lists);
    EXPECT_EQ(odd.layer_snapshots.size(), 1u);
    EXPECT_TRUE(odd.source_stone_dict.empty());
    EXPECT_EQ(odd.shape_position, (eng::Vec2f{0.5f, 0.5f}));
    // The piece still has its own profile id, so losing the stone dictionary does not affect it.
    EXPECT_EQ(odd.source_color_profile_id, "bi_green");
}

}  // namespace
