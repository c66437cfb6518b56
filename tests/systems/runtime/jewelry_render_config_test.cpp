/*
 * Exercises the cached jewelry render settings: defaults for an absent or malformed config, the
 * reading of values of other JSON kinds, profile inheritance, and the warnings logged on the way.
 * The fixture points the process-wide resource root at a temporary directory, so a test writes its
 * own config and reads it back through static getters. Because the getters answer from a cache, a
 * new file or root is only seen after reset_cache. The last test leaves the temporary directory
 * and holds the file in the source tree against the built-in defaults.
 */
#include "systems/runtime/jewelry_render_config.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/file_system.h"
#include "support/test_support.h"

namespace {

using eng::Json;
using lm::JewelryRenderConfig;

// Members are built before SetUp and destroyed after TearDown, so the temporary directory still
// exists for as long as the resource root points at it.
class JewelryRenderConfigTest : public ::testing::Test {
protected:
    // The old root is saved before it is replaced, because it is shared by the whole process. The
    // reset then drops whatever an earlier test cached; otherwise the first getter could answer
    // from that test's file.
    void SetUp() override {
        _previous_root = eng::FileSystem::resource_root();
        eng::FileSystem::set_resource_root(dir.path());
        JewelryRenderConfig::reset_cache();
    }
    void TearDown() override {
        // The cache is dropped after the root goes back, so nothing read from the temporary
        // directory reaches the next test.
        eng::FileSystem::set_resource_root(_previous_root);
        JewelryRenderConfig::reset_cache();
    }
    // Stores the text and drops the cache, so the next getter parses it. A test that wants the
    // stale cache calls dir.write directly instead.
    void write(const std::string& text) {
        dir.write(JewelryRenderConfig::CONFIG_PATH, text);
        JewelryRenderConfig::reset_cache();
    }

    testing_support::TempDir dir;
    // Lines pile up over a whole test, so a loop that expects an exact count per case has to call
    // clear() first.
    testing_support::LogCapture log;

private:
    std::string _previous_root;
};

TEST_F(JewelryRenderConfigTest, MissingFileWarnsOnceAndEveryValueTakesItsDefault) {
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::light_alpha(), 0.58);
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::light_glow(), 0.16);
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::base_strength(), 1.2);
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::base_tier_tint_mix(), 0.0);
    EXPECT_EQ(JewelryRenderConfig::base_texture_path(), "");
    EXPECT_TRUE(JewelryRenderConfig::required_texture_paths().empty());
    EXPECT_EQ(JewelryRenderConfig::outline_profile(false), Json::object());
    EXPECT_EQ(JewelryRenderConfig::outline_profile(true), Json::object());
    // Eight reads came before this line, yet only one warning is logged: the failed load is
    // remembered just like a successful one.
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 1);
    EXPECT_TRUE(log.contains("[JewelryRenderConfig] Missing config: " + dir.file(JewelryRenderConfig::CONFIG_PATH)));

    // The file is read at most once until a reset: writing it now changes nothing.
    dir.write(JewelryRenderConfig::CONFIG_PATH, R"({"light": {"alpha": 0.2}})");
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::light_alpha(), 0.58);
    JewelryRenderConfig::reset_cache();
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::light_alpha(), 0.2);
    // Still 1, the warning from the first load; the reload finds a valid object and adds none.
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 1);
}

TEST_F(JewelryRenderConfigTest, FileThatIsNotAnObjectWarnsAndGivesDefaults) {
    // A complete array, a cut-off object and a bare number end the same way: text that parses is
    // not enough, the top level has to be an object.
    for (const char* text : {"[1, 2, 3]", "{\"light\": ", "42"}) {
        log.clear();
        write(text);
        EXPECT_DOUBLE_EQ(JewelryRenderConfig::light_alpha(), 0.58) << text;
        EXPECT_DOUBLE_EQ(JewelryRenderConfig::base_strength(), 1.2) << text;
        EXPECT_TRUE(log.contains("[JewelryRenderConfig] Invalid JSON config: ")) << text;
        EXPECT_EQ(log.count(eng::LogLevel::WARNING), 1) << text;
    }
}

TEST_F(JewelryRenderConfigTest, ValuesAreUsedUnclampedAndSectionsOfTheWrongKindReadEmpty) {
    // 2.5 and -3 pass through, so no 0 to 1 range is imposed; the only limit is MAX_NUMBER, tested
    // further down. The array and the string standing in for sections act as empty objects.
    write(R"({"light": {"alpha": 2.5, "glow": -3}, "base": [1], "outline_profiles": "none"})");
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::light_alpha(), 2.5);
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::light_glow(), -3.0);
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::base_strength(), 1.2);
    EXPECT_EQ(JewelryRenderConfig::outline_profile(true), Json::object());
    // A section of the wrong kind is silent, whereas a single value of the wrong kind is reported.
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 0);
}

TEST_F(JewelryRenderConfigTest, HighlightProfileInheritsEveryKeyItDoesNotSet) {
    // The highlight profile is laid over the normal one key by key. Its outline_color replaces the
    // whole array, while glow 6 and shadow_alpha 0.3 come from normal.
    write(R"({"outline_profiles": {
        "normal": {"outline_color": [1, 1, 1, 1], "glow": 6, "shadow_alpha": 0.3},
        "highlight": {"outline_color": [1, 0.8, 0.2, 1]}}})");
    const Json highlighted = JewelryRenderConfig::outline_profile(true);
    EXPECT_EQ(highlighted["outline_color"], Json::parse("[1, 0.8, 0.2, 1]"));
    EXPECT_EQ(highlighted["glow"], 6);
    EXPECT_EQ(highlighted["shadow_alpha"], 0.3);

    // Answers are copies: a caller's change does not reach the stored configuration.
    Json normal = JewelryRenderConfig::outline_profile(false);
    EXPECT_EQ(normal["outline_color"], Json::parse("[1, 1, 1, 1]"));
    normal["glow"] = 99;
    EXPECT_EQ(JewelryRenderConfig::outline_profile(false)["glow"], 6);

    // An absent, numeric or array highlight leaves the normal profile as it is. The opening text
    // leaves two braces open for the final "}}", giving for example {"outline_profiles":
    // {"normal": {"glow": 3}, "highlight": 7}}.
    for (const char* highlight : {"", R"(, "highlight": 7)", R"(, "highlight": [1])"}) {
        write(std::string(R"({"outline_profiles": {"normal": {"glow": 3})") + highlight + "}}");
        EXPECT_EQ(JewelryRenderConfig::outline_profile(true), JewelryRenderConfig::outline_profile(false)) << highlight;
        EXPECT_EQ(JewelryRenderConfig::outline_profile(true)["glow"], 3) << highlight;
    }
}

TEST_F(JewelryRenderConfigTest, ColourAndNumberRulesForProfileValues) {
    const Json profile = Json::parse(R"({
        "full": [0.1, 0.2, 0.3, 0.4, 9], "short": [0, 0, 0], "text": "red", "mixed": [0, "x", 0, 1],
        "spelled": "1.5", "spelled_prefix": " 2.25px", "not_a_number": "abc", "yes": true, "no": false,
        "nothing": null, "list": [1], "object": {}})");
    const eng::Color fallback(0.5, 0.5, 0.5, 0.5);
    const eng::Color white(1, 1, 1, 1);
    // Only the first four entries count; the fifth, 9, is ignored.
    EXPECT_EQ(JewelryRenderConfig::read_color(profile, "full", fallback), eng::Color(0.1, 0.2, 0.3, 0.4));
    // A key that is present but unusable gives white, not the caller's fallback, which is kept for
    // absent keys. One bad component, as in "mixed", spoils the whole colour.
    for (const char* key : {"short", "text", "mixed", "yes"}) {
        EXPECT_EQ(JewelryRenderConfig::read_color(profile, key, fallback), white) << key;
    }
    EXPECT_EQ(JewelryRenderConfig::read_color(profile, "absent", fallback), fallback);

    // Text is read up to its first non-numeric character after leading spaces, so " 2.25px" gives
    // 2.25 and "abc" gives 0. Null, lists, objects and absent keys take the fallback; -7 is a
    // value no conversion here yields, so the two outcomes cannot be confused.
    const struct {
        const char* key;
        double expected;
    } numbers[] = {{"spelled", 1.5}, {"spelled_prefix", 2.25}, {"not_a_number", 0.0}, {"yes", 1.0}, {"no", 0.0},
                   {"nothing", -7.0}, {"list", -7.0}, {"object", -7.0}, {"absent", -7.0}};
    for (const auto& c : numbers) {
        EXPECT_DOUBLE_EQ(JewelryRenderConfig::read_number(profile, c.key, -7.0), c.expected) << c.key;
    }
}

TEST_F(JewelryRenderConfigTest, NumbersOutOfRangeOrOfAnotherKindAreHeldWithOneWarningPerKey) {
    struct Case {
        const char* value;
        double taken;
        const char* said;  // nullptr: no warning
    };
    // The limit itself is allowed, so -1000000 passes without a warning. The text "1e300" is both
    // converted and held to the limit, yet yields one line, not two. Messages print numbers to six
    // significant digits, hence -9.22337e+18.
    const Case cases[] = {
        {"1e308", JewelryRenderConfig::MAX_NUMBER, "alpha: 1e+308 is out of range; 1e+06 is used"},
        {"-9223372036854775808", -JewelryRenderConfig::MAX_NUMBER, "alpha: -9.22337e+18 is out of range; -1e+06 is used"},
        {"\"0.4\"", 0.4, "alpha: the text \"0.4\" stands for a number; 0.4 is used"},
        {"\"1e300\"", JewelryRenderConfig::MAX_NUMBER, "alpha: the text \"1e300\" stands for a number; 1e+06 is used"},
        {"[0.4]", 0.58, "alpha: not a number; 0.58 is used"},
        {"{}", 0.58, "alpha: not a number; 0.58 is used"},
        {"null", 0.58, "alpha: not a number; 0.58 is used"},
        {"true", 1.0, "alpha: a boolean stands for a number; 1 is used"},
        {"-1000000", -1000000.0, nullptr},
    };
    for (const Case& c : cases) {
        log.clear();
        // write resets the cache, after which the same key warns afresh, so each case can expect
        // its own line.
        write(std::string(R"({"light": {"alpha": )") + c.value + "}}");
        EXPECT_DOUBLE_EQ(JewelryRenderConfig::light_alpha(), c.taken) << c.value;
        EXPECT_DOUBLE_EQ(JewelryRenderConfig::light_alpha(), c.taken) << c.value;  // asked again: no second line
        if (!c.said) {
            EXPECT_EQ(log.count(eng::LogLevel::WARNING), 0) << c.value;
            continue;
        }
        // ASSERT ends the test here on a wrong count, so the failure message below cannot index an
        // empty list of lines.
        ASSERT_EQ(log.count(eng::LogLevel::WARNING), 1) << c.value;
        EXPECT_TRUE(log.contains("[JewelryRenderConfig] " + std::string(c.said))) << log.lines()[0].second;
    }
}

TEST_F(JewelryRenderConfigTest, RequiredTexturePathsNameOnlyTheSetOnes) {
    // An empty string counts as not set. When both are set, texture comes before gradient_texture,
    // and the comparison depends on that order.
    write(R"({"base": {"texture": "", "gradient_texture": "assets/jewelry/gradient.png"}})");
    EXPECT_EQ(JewelryRenderConfig::required_texture_paths(), std::vector<std::string>{"assets/jewelry/gradient.png"});
    write(R"({"base": {"texture": "assets/a.png", "gradient_texture": "assets/b.png"}})");
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // between the braces.
    EXPECT_EQ(JewelryRenderConfig::required_texture_paths(), (std::vector<std::string>{"assets/a.png", "assets/b.png"}));
}

TEST_F(JewelryRenderConfigTest, ShippedFileHoldsTheBuiltInDefaults) {
    // TearDown still restores the right root, since the saved one was taken in SetUp.
    eng::FileSystem::set_resource_root(testing_support::source_dir());
    JewelryRenderConfig::reset_cache();
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::light_alpha(), 0.58);
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::light_glow(), 0.16);
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::base_strength(), 1.2);
    EXPECT_DOUBLE_EQ(JewelryRenderConfig::base_tier_tint_mix(), 0.0);
    EXPECT_TRUE(JewelryRenderConfig::required_texture_paths().empty());
    for (bool highlighted : {false, true}) {
        const Json profile = JewelryRenderConfig::outline_profile(highlighted);
        // The keys come from the class, so a key added there must also be in the file. The default
        // takes no highlight flag, so both profiles have to resolve to the same values.
        for (const std::string& key : JewelryRenderConfig::profile_number_keys()) {
            ASSERT_TRUE(profile.contains(key)) << key;
            EXPECT_DOUBLE_EQ(JewelryRenderConfig::read_number(profile, key, -1.0),
                             JewelryRenderConfig::profile_number_default(key))
                << key;
        }
        for (const std::string& key : JewelryRenderConfig::profile_color_keys()) {
            // A colour key absent from the file reads as this grey and so differs from any default
            // that is not the same grey.
            EXPECT_EQ(JewelryRenderConfig::read_color(profile, key, eng::Color(0.5, 0.5, 0.5, 0.5)),
                      JewelryRenderConfig::profile_color_default(key))
                << key;
        }
    }
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 0);
}

}  // namespace
