/*
 * Tests how a stone seed becomes a colour profile and then colours: a weighted pick from a profile
 * table, optionally shifted by supplier level, followed by gradient ramps and flat tints drawn for
 * that profile. The generator keeps its loaded table in a static cache, so tests point it at a
 * temporary resource root and reset the cache before and after. The first group runs on the
 * built-in table; the second writes config files and checks how they replace, filter or fall back
 * to it. Pinned colours guard the exact draw order, while range checks guard the limits of each
 * profile.
 */
#include "systems/runtime/jade_gradient_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/file_system.h"
#include "engine/core/hash.h"
#include "support/test_support.h"
#include "systems/runtime/baked_stone_fixture.h"

namespace {

using lm::JadeColorProfile;
using lm::JadeGradientGenerator;
using testing_support::LogCapture;
using testing_support::TempDir;

// An absent id gives -1, which no expected weight can match, so a profile lost from the list fails
// the check instead of passing as weight 0.
double weight_of(const std::vector<JadeColorProfile>& list, const std::string& id) {
    for (const auto& p : list) {
        if (p.id == id) return p.weight;
    }
    return -1.0;
}

double total_weight(const std::vector<JadeColorProfile>& list) {
    double t = 0.0;
    for (const auto& p : list) t += p.weight;
    return t;
}

// Runs the generator against a resource root that holds the given config text (none when empty).
class JadeConfigScope {
public:
    explicit JadeConfigScope(const std::string& config_text) : _root(_dir.path()) {
        // With empty text not even the config directory is made, so the generator finds no file
        // and uses its built-in table.
        if (!config_text.empty()) {
            eng::FileSystem::make_dirs(_dir.file("config"));
            _dir.write("config/jade_color_profiles.json", config_text);
        }
        // The cache may still hold the table of an earlier test; dropping it makes the next call
        // load from this root.
        JadeGradientGenerator::reset_cache();
    }
    // The body runs before the members are destroyed, so this scope's table is dropped first and
    // cannot reach the next test.
    ~JadeConfigScope() { JadeGradientGenerator::reset_cache(); }

private:
    // Must stay declared above _root: members are built in declaration order and _root takes its
    // path from _dir. Destruction runs in reverse, so the root is released before the directory
    // goes.
    TempDir _dir;
    lm::testing_fixture::ResourceRootScope _root;
};

class JadeGradientGeneratorTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts with an empty cache
    // and no config file.
    JadeConfigScope _scope{""};
};

TEST_F(JadeGradientGeneratorTest, BuiltInTableHasTheTenProfilesInOrder) {
    const auto list = JadeGradientGenerator::color_profiles();
    const char* ids[] = {"qing", "bi_green", "imperial_green", "white", "sugar", "gray_mixed", "ink", "yellow", "red", "lavender"};
    ASSERT_EQ(list.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(list[i].id, ids[i]);
    // The weights add up to 99.1, not 100, so a profile's share is its weight divided by 99.1 and
    // cannot be read as a percentage.
    EXPECT_NEAR(total_weight(list), 99.1, 1e-9);
    EXPECT_EQ(list, JadeGradientGenerator::DEFAULT_COLOR_PROFILES);
}

TEST_F(JadeGradientGeneratorTest, SaltedSeedIsFnvOfSeedColonSaltPlusOne) {
    // The hash is widened to 64 bits before 1 is added, so the largest 32-bit hash does not wrap
    // to 0. The result lies between 1 and 2^32 and is thus never zero.
    EXPECT_EQ(JadeGradientGenerator::salted_seed(77, 11), uint64_t(eng::Hash::fnv1a32("77:11")) + 1);
    EXPECT_EQ(JadeGradientGenerator::salted_seed(-5, 301), uint64_t(eng::Hash::fnv1a32("-5:301")) + 1);
    // The colon keeps the pairs apart: without it, seed 1 with salt 11 and seed 11 with salt 1
    // would both hash the text "111".
    EXPECT_NE(JadeGradientGenerator::salted_seed(1, 11), JadeGradientGenerator::salted_seed(11, 1));
}

TEST_F(JadeGradientGeneratorTest, ValueMultiplierFollowsIdOrFallbackSeed) {
    EXPECT_DOUBLE_EQ(JadeGradientGenerator::value_multiplier_for_profile("lavender"), 38.0);
    // An unknown id gets the neutral factor 1.0 here, although profile_for_id answers the first
    // profile for such an id, as checked below. An empty id is different again: it takes the
    // factor of the profile the seed picks.
    EXPECT_DOUBLE_EQ(JadeGradientGenerator::value_multiplier_for_profile("no_such_profile"), 1.0);
    for (int64_t seed : {3, 230521, -8}) {
        const std::string picked = JadeGradientGenerator::profile_id_for_seed(seed);
        EXPECT_DOUBLE_EQ(JadeGradientGenerator::value_multiplier_for_profile("", seed),
                         JadeGradientGenerator::profile_for_id(picked).value_multiplier);
    }
    EXPECT_EQ(JadeGradientGenerator::profile_for_id("nope").id, "qing");
    // A given id overrides the seed's own pick.
    EXPECT_EQ(JadeGradientGenerator::profile_id_for_seed(12345, "red"), "red");
}

TEST_F(JadeGradientGeneratorTest, PicksFromOneRecordListsAlwaysAnswerThatRecord) {
    JadeColorProfile only;
    only.id = "red";
    only.weight = 0.3;
    JadeColorProfile zero;
    zero.id = "ink";
    zero.weight = 0.0;
    // This record keeps its default id. The pick then answers "qing" and passes on no empty id.
    JadeColorProfile unnamed;
    unnamed.weight = 5.0;
    for (int64_t seed = -20; seed < 20; ++seed) {
        EXPECT_EQ(JadeGradientGenerator::profile_id_for_seed_in_profiles(seed, {only}), "red");
        // A total weight of 0 leaves nothing to draw against, yet the pick still has to return a
        // record.
        EXPECT_EQ(JadeGradientGenerator::profile_id_for_seed_in_profiles(seed, {zero}), "ink");
        EXPECT_EQ(JadeGradientGenerator::profile_id_for_seed_in_profiles(seed, {unnamed}), "qing");
    }
}

TEST_F(JadeGradientGeneratorTest, PickSharesFollowTheWeights) {
    std::map<std::string, int> counts;
    // The largest share is about 0.24. For random draws its standard error over 40000 picks would
    // be near 0.002, so the tolerance of 0.01 leaves ample room without hiding a wrong weight.
    const int n = 40000;
    for (int64_t seed = 0; seed < n; ++seed) ++counts[JadeGradientGenerator::profile_id_for_seed(seed)];
    for (const auto& p : JadeGradientGenerator::DEFAULT_COLOR_PROFILES) {
        const double want = p.weight / 99.1;
        // Indexing the map adds a zero count for a profile that was not picked, which then fails
        // the comparison with its share.
        EXPECT_NEAR(counts[p.id] / double(n), want, 0.01) << p.id;
    }
    // An empty list means the table itself.
    for (int64_t seed : {1, 2, 3, 99}) {
        EXPECT_EQ(JadeGradientGenerator::profile_id_for_seed_in_profiles(seed, {}),
                  JadeGradientGenerator::profile_id_for_seed(seed));
    }
}

TEST_F(JadeGradientGeneratorTest, SupplierShiftMatchesTheLevelTable) {
    struct Case {
        int64_t level;
        double rare, sugar, gray, ink, qing, bi, imperial, white;
    };
    // Each level gives three groups a fixed share of the total 99.1. Level 1 gives the rare ids
    // 2.4 percent, 2.3784 in all or 0.7928 for each of the three, the mid ids 12 percent and the
    // rest 85.6. Level 8 uses 15, 32 and 53 percent, and level 12 repeats level 8 because there is
    // no higher entry.
    const Case cases[] = {
        {1, 0.7928, 5.0801, 4.041, 2.771, 26.4404, 22.0337, 19.8303, 16.5252},
        {8, 4.955, 13.5469, 10.7759, 7.3892, 16.3708, 13.6423, 12.2781, 10.2318},
        {12, 4.955, 13.5469, 10.7759, 7.3892, 16.3708, 13.6423, 12.2781, 10.2318},
    };
    for (const auto& c : cases) {
        const auto list = JadeGradientGenerator::color_profiles_for_supplier_level(c.level);
        // The tolerance of 5e-5 matches the four decimals to which the expected weights are
        // rounded.
        for (const char* id : {"yellow", "red", "lavender"}) EXPECT_NEAR(weight_of(list, id), c.rare, 5e-5) << c.level;
        EXPECT_NEAR(weight_of(list, "sugar"), c.sugar, 5e-5) << c.level;
        EXPECT_NEAR(weight_of(list, "gray_mixed"), c.gray, 5e-5) << c.level;
        EXPECT_NEAR(weight_of(list, "ink"), c.ink, 5e-5) << c.level;
        EXPECT_NEAR(weight_of(list, "qing"), c.qing, 5e-5) << c.level;
        EXPECT_NEAR(weight_of(list, "bi_green"), c.bi, 5e-5) << c.level;
        EXPECT_NEAR(weight_of(list, "imperial_green"), c.imperial, 5e-5) << c.level;
        EXPECT_NEAR(weight_of(list, "white"), c.white, 5e-5) << c.level;
        // The shift moves weight between the groups but keeps the total, as long as each group has
        // a member.
        EXPECT_NEAR(total_weight(list), 99.1, 1e-9);
    }
    for (int64_t level : {0, -1, -100}) {
        EXPECT_EQ(JadeGradientGenerator::color_profiles_for_supplier_level(level), JadeGradientGenerator::DEFAULT_COLOR_PROFILES)
            << level;
    }
}

TEST_F(JadeGradientGeneratorTest, ShiftedAndUnshiftedPicksCanDisagreeForOneSeed) {
    const auto shifted = JadeGradientGenerator::color_profiles_for_supplier_level(8);
    int differ = 0;
    for (int64_t seed = 0; seed < 200; ++seed) {
        // Both calls use the same seed and differ in the weights alone. Code that shows a stone
        // and code that prices it therefore have to pick from the same list, or one seed yields
        // two different profiles.
        if (JadeGradientGenerator::profile_id_for_seed(seed) != JadeGradientGenerator::profile_id_for_seed_in_profiles(seed, shifted)) {
            ++differ;
        }
    }
    EXPECT_GT(differ, 0);
    EXPECT_LT(differ, 200);
}

// Pinned draws: these change only when the hash, the stream or a draw order changes, which would
// change every stone's colours in saved runs and packs.
TEST_F(JadeGradientGeneratorTest, PinnedPicksAndColoursForTwoSeeds) {
    using Px = std::vector<int>;
    // Holds the two picks and a sample from each drawing function. The colours come from the
    // unshifted pick, since no call below passes a profile id; the level 8 list affects the second
    // name only.
    struct Pin {
        int64_t seed;
        const char* unshifted;
        const char* level8;
        Px body0, body255, seed_water128, accent128, base_tint;
    };
    const Pin pins[] = {
        {230521, "imperial_green", "white", {64, 116, 84, 255}, {37, 97, 41, 255}, {125, 163, 139, 255}, {5, 92, 27, 255},
         {174, 179, 153, 255}},
        {-77, "white", "gray_mixed", {141, 201, 149, 255}, {115, 208, 110, 255}, {185, 215, 187, 255}, {6, 112, 51, 255},
         {189, 191, 166, 255}},
    };
    // Channels are widened to int so that a failure prints numbers instead of characters, and one
    // vector comparison covers the whole pixel.
    auto px = [](const eng::Image& img, int64_t x) {
        const eng::Rgba8 p = img.get_pixel(x, 0);
        return Px{p.r, p.g, p.b, p.a};
    };
    // Tints are floating-point colours; comparing them as bytes keeps the pins free of differences
    // in the last digits.
    auto bytes = [](const eng::Color& c) {
        return Px{eng::Color::to_byte(c.r), eng::Color::to_byte(c.g), eng::Color::to_byte(c.b), eng::Color::to_byte(c.a)};
    };
    const auto level8 = JadeGradientGenerator::color_profiles_for_supplier_level(8);
    for (const auto& pin : pins) {
        EXPECT_EQ(JadeGradientGenerator::profile_id_for_seed(pin.seed), pin.unshifted);
        EXPECT_EQ(JadeGradientGenerator::profile_id_for_seed_in_profiles(pin.seed, level8), pin.level8);
        const eng::Image body = JadeGradientGenerator::generate(pin.seed);
        EXPECT_EQ(px(body, 0), pin.body0) << pin.seed;
        EXPECT_EQ(px(body, 255), pin.body255) << pin.seed;
        EXPECT_EQ(px(JadeGradientGenerator::generate_seed_water(pin.seed, 1), 128), pin.seed_water128) << pin.seed;
        EXPECT_EQ(px(JadeGradientGenerator::generate_accent(pin.seed, 3), 128), pin.accent128) << pin.seed;
        EXPECT_EQ(bytes(JadeGradientGenerator::base_tint(pin.seed, 2, eng::Color(0.74, 0.74, 0.64))), pin.base_tint) << pin.seed;
    }
}

// Compares row 0 alone, which is enough for ramps one pixel high. Sizes are checked first so that
// b is not read outside its bounds.
bool same_pixels(const eng::Image& a, const eng::Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int64_t x = 0; x < a.width(); ++x) {
        const eng::Rgba8 p = a.get_pixel(x, 0);
        const eng::Rgba8 q = b.get_pixel(x, 0);
        if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) return false;
    }
    return true;
}

TEST_F(JadeGradientGeneratorTest, GradientsAreReproducibleAndDependOnSeedSaltAndProfile) {
    for (int64_t seed : {1, 230521, -9}) {
        const eng::Image body = JadeGradientGenerator::generate(seed);
        EXPECT_EQ(body.width(), 256);
        EXPECT_EQ(body.height(), 1);
        EXPECT_TRUE(same_pixels(body, JadeGradientGenerator::generate(seed)));
        // Naming the profile the seed would pick anyway gives the same ramp, so the pick itself
        // must not use up any of the colour draws.
        EXPECT_TRUE(same_pixels(body, JadeGradientGenerator::generate(seed, JadeGradientGenerator::profile_id_for_seed(seed))));
        EXPECT_FALSE(same_pixels(body, JadeGradientGenerator::generate(seed + 1)));
        EXPECT_TRUE(same_pixels(JadeGradientGenerator::generate_seed_water(seed, 0), JadeGradientGenerator::generate_seed_water(seed, 0)));
        // The seed stays the same here, so the difference comes from the second argument. The
        // accent check below does the same for its own kinds.
        EXPECT_FALSE(same_pixels(JadeGradientGenerator::generate_seed_water(seed, 0), JadeGradientGenerator::generate_seed_water(seed, 2)));
        EXPECT_FALSE(same_pixels(JadeGradientGenerator::generate_accent(seed, 1), JadeGradientGenerator::generate_accent(seed, 2)));
        EXPECT_FALSE(same_pixels(JadeGradientGenerator::generate(seed, "red"), JadeGradientGenerator::generate(seed, "white")));
    }
}

struct Hsv {
    double h, s, v;
};

Hsv hsv_of(const eng::Rgba8& p) {
    const eng::Color c(p.r / 255.0, p.g / 255.0, p.b / 255.0);
    // Hue is scaled to degrees because the profile ranges are written in degrees; saturation and
    // value stay between 0 and 1.
    return {c.hue() * 360.0, c.saturation(), c.value()};
}

// The end pixels of a ramp are drawn key colours, so they show the drawing ranges directly.
void expect_end_colours_within(const eng::Image& ramp, JadeColorProfile::Range hue, JadeColorProfile::Range sat,
                               JadeColorProfile::Range val, const std::string& what) {
    // Pixels hold 8-bit channels, and saturation divides by the brightest one. At value 0.36 that
    // is about 92 steps, so rounding can move the saturation by nearly 0.01.
    const double tol = 0.012;
    for (int64_t x : {0, 255}) {
        const Hsv c = hsv_of(ramp.get_pixel(x, 0));
        EXPECT_GE(c.s, sat.min - tol) << what;
        EXPECT_LE(c.s, sat.max + tol) << what;
        EXPECT_GE(c.v, val.min - tol) << what;
        EXPECT_LE(c.v, val.max + tol) << what;
        // Near grey the channels almost coincide, and one step in a channel can swing the hue by
        // many degrees, so hue is checked only where the colour is strong enough to have one.
        if (c.s > 0.1) {
            EXPECT_GE(c.h, hue.min - 3.0) << what;
            EXPECT_LE(c.h, hue.max + 3.0) << what;
        }
    }
}

TEST_F(JadeGradientGeneratorTest, RampColoursStayInTheirProfileRanges) {
    // The profile is named in each call, so the seeds vary the draw within one set of ranges. For
    // the accent, the lower bounds follow from a saturation of 0.52 and a value of 0.46: 0.52 *
    // 1.22 + 0.08 = 0.7144 and 0.46 * 1.08 = 0.4968.
    for (int64_t seed = 0; seed < 40; ++seed) {
        expect_end_colours_within(JadeGradientGenerator::generate(seed, "qing"), {122, 165}, {0.22, 0.38}, {0.36, 0.82}, "qing body");
        expect_end_colours_within(JadeGradientGenerator::generate(seed, "white"), {105, 145}, {0.26, 0.5}, {0.6, 0.88}, "white body");
        // The same profile gets a different saturation and value range for each seed-water kind,
        // getting darker from 0 to 2, while the hue range stays that of the profile.
        expect_end_colours_within(JadeGradientGenerator::generate_seed_water(seed, 0, "qing"), {122, 165}, {0.122, 0.232},
                                  {0.68, 0.89}, "qing BO");
        expect_end_colours_within(JadeGradientGenerator::generate_seed_water(seed, 1, "qing"), {122, 165}, {0.114, 0.21},
                                  {0.61, 0.84}, "qing NUO");
        expect_end_colours_within(JadeGradientGenerator::generate_seed_water(seed, 2, "qing"), {122, 165}, {0.096, 0.178},
                                  {0.38, 0.64}, "qing DOU");
        // Accent: s' = clamp(s * 1.22 + 0.08, 0, 0.95), v' = v * 1.08 over red's accent ranges.
        expect_end_colours_within(JadeGradientGenerator::generate_accent(seed, 3, "red"), {0, 20}, {0.7144, 0.95},
                                  {0.4968, 1.0}, "red accent");
    }
}

TEST_F(JadeGradientGeneratorTest, FlatTints) {
    const eng::Color neutral(0.74, 0.74, 0.64);
    for (int64_t seed : {5, 230521, -3}) {
        for (int64_t tier = 0; tier < 5; ++tier) {
            // Exact equality: the preview has to show the very colour used as the base tint, for
            // each of the tiers 0 to 4.
            EXPECT_EQ(JadeGradientGenerator::preview_base_color(seed, tier, neutral), JadeGradientGenerator::base_tint(seed, tier, neutral));
        }
        // With each channel between 0.94 and 1, multiplying by this tint darkens a colour by at
        // most 6 percent.
        const eng::Color band = JadeGradientGenerator::color_band_tint(seed, 4);
        for (double ch : {band.r, band.g, band.b}) {
            EXPECT_GE(ch, 0.94);
            EXPECT_LE(ch, 1.0);
        }
        EXPECT_EQ(band.a, 1.0);
        // Seed-water tints stay near their neutral colours.
        const eng::Color bo = JadeGradientGenerator::seed_water_tint(seed, 0);
        EXPECT_GT(std::min({bo.r, bo.g, bo.b}), 0.9);
        // Kind 2 is clearly darker than the nearly white kind 0, so the kinds stay distinguishable
        // by tint alone.
        const eng::Color dou = JadeGradientGenerator::seed_water_tint(seed, 2);
        EXPECT_LT(dou.r, 0.8);
        EXPECT_EQ(JadeGradientGenerator::seed_water_tint(seed, 1), JadeGradientGenerator::seed_water_tint(seed, 1));
        // Preview colours are the drawn colour times the tint, so never brighter than the tint.
        const eng::Color sw = JadeGradientGenerator::preview_seed_water_color(seed, 1);
        const eng::Color sw_tint = JadeGradientGenerator::seed_water_tint(seed, 1);
        EXPECT_LE(sw.g, sw_tint.g);
        const eng::Color cb = JadeGradientGenerator::preview_color_band_color(seed, 4);
        EXPECT_LE(cb.r, band.r);
    }
}

// ---- Configuration file -------------------------------------------------------------------------

TEST(JadeGradientGeneratorConfig, ValidProfilesReplaceTheTableAndBadEntriesAreDropped) {
    LogCapture log;
    // Only "a" and 42 survive: the others have an empty id, a weight of 0, a weight that is a
    // string, or are no object. In "a" the negative multiplier becomes 0, the third hue number is
    // ignored, and a range with a single number counts as absent. The numeric id 42 is read as
    // text.
    JadeConfigScope scope(R"({"profiles": [
        {"id": "a", "weight": 3, "value_multiplier": -2, "base_h": [10, 20, 30], "base_s": [0.1]},
        {"id": "", "weight": 5},
        {"id": "b", "weight": 0},
        {"id": "c", "weight": "7"},
        "nope",
        {"id": 42, "weight": 1.5}
    ]})");
    const auto list = JadeGradientGenerator::color_profiles();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "a");
    EXPECT_DOUBLE_EQ(list[0].value_multiplier, 0.0);
    ASSERT_TRUE(list[0].base_h.has_value());
    EXPECT_EQ(*list[0].base_h, (JadeColorProfile::Range{10, 20}));
    EXPECT_FALSE(list[0].base_s.has_value());
    EXPECT_DOUBLE_EQ(list[1].value_multiplier, 1.0);
    EXPECT_EQ(list[1].id, "42");
    // The fallback for an unknown id is the first profile of the loaded table, not the built-in
    // "qing".
    EXPECT_EQ(JadeGradientGenerator::profile_for_id("zzz").id, "a");
    // Dropped entries go unreported as long as at least one valid profile remains.
    EXPECT_EQ(log.lines().size(), 0u);
    // Fallback ranges stand in for the missing ones; the draws still answer.
    EXPECT_EQ(JadeGradientGenerator::generate(9, "42").width(), 256);
    // The default bias still applies to the new table: neither id is rare or mid, so only the rest
    // group is set, to 1 - 0.06 - 0.24 of the total at level 5.
    EXPECT_NEAR(total_weight(JadeGradientGenerator::color_profiles_for_supplier_level(5)), 4.5 * 0.7, 1e-9);
}

TEST(JadeGradientGeneratorConfig, BrokenFilesWarnAndKeepTheBuiltIns) {
    struct Case {
        const char* text;
        const char* warning;
    };
    const Case cases[] = {
        {"[1, 2]", "[JadeGradientGenerator] Invalid JSON config: "},
        {"{not json", "[JadeGradientGenerator] Invalid JSON config: "},
        {R"({"profiles": [{"id": "x"}], "supplier_color_bias": {}})", "[JadeGradientGenerator] Empty color profile config: "},
        {R"({"profiles": 5})", "[JadeGradientGenerator] Empty color profile config: "},
        {R"({})", "[JadeGradientGenerator] Empty color profile config: "},
    };
    for (const auto& c : cases) {
        LogCapture log;
        JadeConfigScope scope(c.text);
        EXPECT_EQ(JadeGradientGenerator::color_profiles(), JadeGradientGenerator::DEFAULT_COLOR_PROFILES) << c.text;
        // A file without a usable profile is rejected as a whole: the first "profiles" case also
        // carries an empty bias, and the default bias still applies.
        EXPECT_EQ(JadeGradientGenerator::supplier_color_bias(), JadeGradientGenerator::DEFAULT_SUPPLIER_COLOR_BIAS) << c.text;
        // Two getters have run by now, so a single line shows that the failed load is cached as
        // well.
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_EQ(log.lines()[0].first, eng::LogLevel::WARNING);
        EXPECT_NE(log.lines()[0].second.find(c.warning), std::string::npos) << log.lines()[0].second;
        EXPECT_NE(log.lines()[0].second.find("config/jade_color_profiles.json"), std::string::npos);
    }
}

// The five weights add up to 38.6. Under the default id lists red and lavender are rare, sugar and
// ink are mid, and qing alone forms the rest.
std::string table_with_bias(const std::string& bias) {
    std::string profiles = R"([
        {"id": "qing", "weight": 24}, {"id": "sugar", "weight": 8.8}, {"id": "ink", "weight": 4.8},
        {"id": "red", "weight": 0.5}, {"id": "lavender", "weight": 0.5}])";
    return R"({"profiles": )" + profiles + R"(, "supplier_color_bias": )" + bias + "}";
}

TEST(JadeGradientGeneratorConfig, ConfiguredBiasReplacesTheDefaultWhole) {
    {
        // No levels: no level bias at all.
        JadeConfigScope scope(table_with_bias(R"({"rare_profile_ids": ["red"]})"));
        const auto base = JadeGradientGenerator::color_profiles();
        for (int64_t level : {1, 8, 100}) EXPECT_EQ(JadeGradientGenerator::color_profiles_for_supplier_level(level), base);
    }
    {
        // Shares above 0.95 together are scaled to 0.475 each; missing id lists read as the defaults.
        JadeConfigScope scope(table_with_bias(R"({"levels": {"3": {"rare_total": 0.6, "mid_total": 0.6}}})"));
        const auto list = JadeGradientGenerator::color_profiles_for_supplier_level(4);
        const double total = 38.6;
        // The two shares of 0.6 add up to 1.2 and are scaled by 0.95 / 1.2 to 0.475 each. That
        // leaves 5 percent for the rest, 38.6 * 0.05 = 1.93, so qing cannot vanish from the draw.
        EXPECT_NEAR(weight_of(list, "red") + weight_of(list, "lavender"), total * 0.475, 1e-9);
        EXPECT_NEAR(weight_of(list, "sugar") + weight_of(list, "ink"), total * 0.475, 1e-9);
        EXPECT_NEAR(weight_of(list, "qing"), total * 0.05, 1e-9);
        // Within a group the members keep their proportions, since all of them are scaled by the
        // same factor.
        EXPECT_NEAR(weight_of(list, "sugar") / weight_of(list, "ink"), 8.8 / 4.8, 1e-9);
        // Level 2 lies below the smallest configured level, 3, so no entry applies and the table
        // stays unshifted.
        EXPECT_EQ(JadeGradientGenerator::color_profiles_for_supplier_level(2), JadeGradientGenerator::color_profiles());
    }
    {
        // The largest level not above the request wins; equal numbers take the first; non-objects are ignored.
        JadeConfigScope scope(table_with_bias(R"({"rare_profile_ids": "x", "mid_profile_ids": ["ink", ""],
            "levels": {"2": {"mid_total": 0.5}, "02": {"mid_total": 0.1}, "5": 7, "x": {"mid_total": 0.9}}})"));
        // Level 9 could use "5", but its value is no object, so the search falls back to 2. Of "2"
        // and "02" the one written first wins, which gives the mid share 0.5.
        const auto list = JadeGradientGenerator::color_profiles_for_supplier_level(9);
        EXPECT_NEAR(weight_of(list, "ink"), 38.6 * 0.5, 1e-9);
        // A rare list that is present but not an array gives an empty group instead of the default
        // ids, so red belongs to the rest. That group weighs 38.6 - 4.8 = 33.8 and is scaled to
        // 19.3, which takes red from 0.5 to about 0.286.
        EXPECT_NEAR(weight_of(list, "red"), 0.5 * 19.3 / 33.8, 1e-9);  // rest group: everything but ink
    }
}

TEST(JadeGradientGeneratorConfig, AGroupWithoutMembersIsLeftAloneAndTheTotalMoves) {
    JadeConfigScope scope(R"({"profiles": [{"id": "qing", "weight": 10}, {"id": "sugar", "weight": 10}]})");
    // Default bias at level 8: rare 0.15 has no member, mid 0.32, rest 0.53 of 20.
    const auto list = JadeGradientGenerator::color_profiles_for_supplier_level(8);
    EXPECT_NEAR(weight_of(list, "sugar"), 6.4, 1e-9);
    EXPECT_NEAR(weight_of(list, "qing"), 10.6, 1e-9);
    // The rare share, 0.15 * 20 = 3, is not handed to the other groups, so the total drops from 20
    // to 17. A pick therefore has to add up the list it is given and not rely on the table's
    // total.
    EXPECT_NEAR(total_weight(list), 17.0, 1e-9);
}

TEST(JadeGradientGeneratorConfig, ResetCacheReadsAChangedFile) {
    TempDir dir;
    lm::testing_fixture::ResourceRootScope root(dir.path());
    JadeGradientGenerator::reset_cache();
    EXPECT_EQ(JadeGradientGenerator::color_profiles().size(), 10u);
    eng::FileSystem::make_dirs(dir.file("config"));
    dir.write("config/jade_color_profiles.json", R"({"profiles": [{"id": "only", "weight": 1}]})");
    // The file now exists, but the table loaded without it is still cached; a changed config takes
    // effect after reset_cache and not before.
    EXPECT_EQ(JadeGradientGenerator::color_profiles().size(), 10u);
    JadeGradientGenerator::reset_cache();
    EXPECT_EQ(JadeGradientGenerator::profile_id_for_seed(77), "only");
    // Drops the one-profile table, which would otherwise outlive this test's directory in the
    // static cache.
    JadeGradientGenerator::reset_cache();
}

}  // namespace
