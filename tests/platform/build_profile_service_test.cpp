/*
 * Checks how the runtime build profile is read from a JSON file and brought into a fixed shape.
 * With no file, or one that holds no JSON object, the built-in desktop profile is used; an object
 * is instead normalised key by key. The service reads the file when it is constructed and again on
 * reload, so tests write the file first and then build a fresh service. Warnings are counted
 * through the fixture's log, because bad input is meant to be reported in some cases and accepted
 * silently in others.
 */
#include "platform/build_profile_service.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/file_system.h"
#include "support/test_support.h"
#include "systems/runtime/rule_files_fixture.h"

namespace {

using eng::Json;
using lm::BuildProfileService;

class BuildProfileTest : public RuleFilesTest {
protected:
    // Changes only the file. A service that already exists keeps its old values until reload() is
    // called.
    void write_profile(const std::string& text) { write_config("runtime_build_profile.json", text); }
};

// A missing file is a normal state, not an error, hence no warning. Its platform is "pc_windows",
// whereas a file holding an empty object gives an empty platform id.
TEST_F(BuildProfileTest, WithoutAFileTheDesktopProfileHoldsSilently) {
    BuildProfileService profile;
    EXPECT_EQ(profile.get_profile(), BuildProfileService::default_profile());
    EXPECT_EQ(profile.get_platform_id(), "pc_windows");
    EXPECT_EQ(profile.get_app_id(), "");
    EXPECT_EQ(profile.get_title(), "澄澜翡阁 Demo");
    EXPECT_EQ(profile.get_subtitle(), "第一关体验版");
    EXPECT_TRUE(profile.get_rewarded_ad_unit_ids().empty());
    EXPECT_TRUE(profile.get_interstitial_ad_unit_ids().empty());
    // True although the list of ad units is empty, so this answer does not mean that there is a
    // unit to show.
    EXPECT_TRUE(profile.has_ad_config("interstitial"));
    EXPECT_FALSE(profile.is_gravity_enabled());
    EXPECT_EQ(profile.get_gravity_config()["channel"], "pc-windows");
    EXPECT_FALSE(profile.is_public_surface_enabled("pc_meta_system"));
    EXPECT_FALSE(profile.is_public_surface_enabled("leaderboard"));
    EXPECT_TRUE(profile.is_public_surface_enabled("settings_entry"));
    EXPECT_FALSE(profile.is_public_surface_enabled("announcements"));
    EXPECT_EQ(warnings(), 0);
}

// Ties the shipped file to default_profile(): a change to either one has to be made in the other
// too.
TEST_F(BuildProfileTest, TheShippedFileDescribesTheBuiltInProfileKeyForKey) {
    use_root(testing_support::source_dir());
    // Without this check a missing file would pass unnoticed, because the service would then
    // return the same built-in profile.
    ASSERT_TRUE(eng::FileSystem::exists(eng::FileSystem::resource_path(BuildProfileService::RUNTIME_PROFILE_PATH)));
    BuildProfileService profile;
    EXPECT_EQ(profile.get_profile(), BuildProfileService::default_profile());
    EXPECT_EQ(warnings(), 0);
}

TEST_F(BuildProfileTest, AFileThatIsNoObjectWarnsOnceAndKeepsTheBuiltInProfile) {
    // An array, an empty file, an object that breaks off and a bare string: two are valid JSON and
    // two are not, and the four end the same way.
    for (const char* text : {"[1, 2]", "", "{\"title\": ", "\"pc_windows\""}) {
        // The log is shared by the rounds; clearing it makes the count of one line hold for each
        // text separately.
        log.clear();
        write_profile(text);
        BuildProfileService profile;
        EXPECT_EQ(profile.get_profile(), BuildProfileService::default_profile()) << text;
        ASSERT_EQ(log.lines().size(), 1u) << text;
        EXPECT_EQ(log.lines()[0].second, "[BuildProfileService] Invalid runtime build profile.");
    }
}

// A case lists only the values it is about; other keys of the resulting profile go unchecked.
struct NormalisationCase {
    const char* name;
    const char* file;
    std::vector<std::pair<const char*, Json>> expected;  // JSON pointer into the profile, value
};

// Titles are split by characters, not bytes: two go to the first row and the rest to the second. A
// list of ad units accepts a single text, turns the number 7 into "7" and drops empty entries.
// Surface values may be numbers, so 1 counts as true, and a blank surface name is discarded.
// Counts lose their fraction, so 90.8 becomes 90, while the text "3" is no number and gives way to
// that key's default of 2.
const NormalisationCase NORMALISATION_CASES[] = {
    {"empty object takes the normalisation defaults",
     "{}",
     {{"/platform_id", ""},
      {"/app_id", ""},
      {"/package_name", ""},
      {"/title", "澄澜翡阁 Demo"},
      {"/logo_rows", Json::array({"澄澜", "翡阁 Demo"})},
      {"/gravity", Json{{"enabled", false}, {"required_app_id", ""}, {"channel", ""}}},
      {"/ads", Json{{"interstitial", Json::array()}, {"rewarded", Json::array()}, {"banner", Json::array()}}},
      {"/public_surface",
       Json{{"pc_meta_system", false}, {"leaderboard", false}, {"settings_entry", true}, {"announcements", false}}},
      {"/feed_revisit/return_after_leave_seconds", 3600},
      {"/sdk", Json::object()}}},
    {"a host app id selects the Douyin platform", R"({"app_id": "tt20481234"})", {{"/platform_id", "douyin"}}},
    {"a profile platform beats the app id and is trimmed",
     R"({"app_id": "tt20481234", "platform_id": "  taptap_mini \t"})",
     {{"/platform_id", "taptap_mini"}}},
    {"a two-character title becomes one row", R"({"title": "翡阁"})", {{"/logo_rows", Json::array({"翡阁", ""})}}},
    {"one usable row is not enough, so the title is split",
     R"({"title": "翡翠大集", "logo_rows": ["", "上行"]})",
     {{"/logo_rows", Json::array({"翡翠", "大集"})}}},
    {"only the first two rows count",
     R"({"logo_rows": ["一行", "二行", "三行"]})",
     {{"/logo_rows", Json::array({"一行", "二行"})}}},
    {"text lists take single values and drop empty texts",
     R"({"ads": {"rewarded": "unit-r", "interstitial": [7, "", "unit-i"], "banner": ""}})",
     {{"/ads/rewarded", Json::array({"unit-r"})},
      {"/ads/interstitial", Json::array({"7", "unit-i"})},
      {"/ads/banner", Json::array()}}},
    {"ads that are no object give three empty lists",
     R"({"ads": ["unit"]})",
     {{"/ads", Json{{"interstitial", Json::array()}, {"rewarded", Json::array()}, {"banner", Json::array()}}}}},
    {"surface keys are trimmed and added to the built-in four",
     R"({"public_surface": {" leaderboard ": true, "daily_shop": false, "  ": true, "announcements": 1}})",
     {{"/public_surface",
       Json{{"pc_meta_system", false},
            {"leaderboard", true},
            {"settings_entry", true},
            {"announcements", true},
            {"daily_shop", false}}}}},
    {"feed revisit counts are whole and at least one",
     R"({"feed_revisit": {"scene": 0, "trigger_level_after_clear": -5, "return_after_leave_seconds": 90.8,
         "heart_recovery": {"scene": "3"}}})",
     {{"/feed_revisit/scene", 1},
      {"/feed_revisit/trigger_level_after_clear", 1},
      {"/feed_revisit/return_after_leave_seconds", 90},
      {"/feed_revisit/heart_recovery/scene", 2}}},
    {"values of the wrong type fall back per key",
     R"({"sdk": [1], "content_pack": {"version": "v2"}, "gravity": "on", "title": 12})",
     {{"/sdk", Json::object()},
      {"/content_pack", Json{{"version", "v2"}}},
      {"/gravity/enabled", false},
      {"/title", "12"},
      {"/logo_rows", Json::array({"12", ""})}}},
};

TEST_F(BuildProfileTest, AFileObjectIsNormalisedKeyByKey) {
    for (const NormalisationCase& c : NORMALISATION_CASES) {
        log.clear();
        write_profile(c.file);
        BuildProfileService profile;
        const Json held = profile.get_profile();
        for (const auto& [pointer, value] : c.expected) {
            // A pointer that leads nowhere yields null, so a missing key shows up as a mismatch
            // with the case's name and does not throw.
            EXPECT_EQ(held.value(Json::json_pointer(pointer), Json()), value) << c.name << " at " << pointer;
        }
        // Only counts out of their range say so, one line each.
        const bool counts = std::string(c.name).rfind("feed revisit counts", 0) == 0;
        // The four are 0, -5, 90.8 and the text "3". The case is recognised by the beginning of
        // its name, so renaming it breaks this check. Wrong types elsewhere, such as a text for
        // "gravity", fall back without a warning.
        EXPECT_EQ(warnings(), counts ? 4 : 0) << c.name;
    }
}

TEST_F(BuildProfileTest, CountsOutOfRangeAreHeldOrDefaultedWithAWarningNamingTheKey) {
    struct Case {
        const char* value;
        int64_t taken;
        const char* said;
    };
    // Numbers outside the range go to the nearer end, and values that are not numbers take the
    // default 1. The third value is the largest unsigned 64-bit number: converted carelessly to a
    // signed one it would become -1 and end up as 1, not as 1000000000. A null in the last column
    // means that no warning is expected.
    const Case cases[] = {
        {"1e308", 1000000000, "feed_revisit.scene: 1e+308 is not a whole number from 1 to 1000000000; 1000000000 is used"},
        {"-9223372036854775808", 1, "feed_revisit.scene: -9223372036854775808 is not a whole number from 1"},
        {"18446744073709551615", 1000000000, "feed_revisit.scene: 18446744073709551615 is not a whole number"},
        {"\"12\"", 1, "feed_revisit.scene: \"12\" is not a number; 1 is used"},
        {"[3]", 1, "feed_revisit.scene: [3] is not a number; 1 is used"},
        {"{\"a\": 3}", 1, "feed_revisit.scene: {\"a\":3} is not a number; 1 is used"},
        {"true", 1, "feed_revisit.scene: true is not a number"},
        {"7", 7, nullptr},
    };
    for (const Case& c : cases) {
        log.clear();
        // The value is pasted in as text so that the parser meets exactly these digits, including
        // those beyond the signed 64-bit range.
        write_profile(std::string(R"({"feed_revisit": {"scene": )") + c.value + "}}");
        BuildProfileService profile;
        EXPECT_EQ(profile.get_profile()["feed_revisit"]["scene"], c.taken) << c.value;
        if (!c.said) {
            EXPECT_EQ(warnings(), 0) << c.value;
            continue;
        }
        // Stops here when the log is empty, since the next line reads its first entry.
        ASSERT_EQ(log.lines().size(), 1u) << c.value;
        // The expected text may be just a part of the message, so it is searched for and not
        // compared whole.
        EXPECT_NE(log.lines()[0].second.find(c.said), std::string::npos) << log.lines()[0].second;
    }
}

TEST_F(BuildProfileTest, SurfaceQueriesTrimTheirKeyAndOpenUnknownSurfaces) {
    write_profile(R"({"public_surface": {" leaderboard ": true, "daily_shop": false}})");
    BuildProfileService profile;
    // "pc_meta_system" is off through the built-in values although the file does not name it. A
    // surface that is named nowhere counts as open, and so does a blank key, so hiding a surface
    // takes an explicit false.
    const std::pair<const char*, bool> rows[] = {
        {"leaderboard", true}, {"  leaderboard", true}, {"daily_shop", false}, {"pc_meta_system", false},
        {"settings_entry", true}, {"never_named", true}, {"   ", true},
    };
    for (const auto& [key, on] : rows) EXPECT_EQ(profile.is_public_surface_enabled(key), on) << "'" << key << "'";
}

TEST_F(BuildProfileTest, GravityNeedsItsRequiredAppIdToMatch) {
    write_profile(R"({"app_id": "tt1", "gravity": {"enabled": true, "required_app_id": "tt2"}})");
    // A temporary service is built for each check, so it reads the file written just before.
    EXPECT_FALSE(BuildProfileService().is_gravity_enabled());
    write_profile(R"({"app_id": "tt1", "gravity": {"enabled": true, "required_app_id": ""}})");
    // An empty required id sets no condition, so the enabled flag alone decides.
    EXPECT_TRUE(BuildProfileService().is_gravity_enabled());
}

TEST_F(BuildProfileTest, ReloadReadsTheFileAgainAndDictionaryProfilesFillTheirAppId) {
    BuildProfileService profile;
    write_profile(R"({"platform_id": "taptap_pc"})");
    // The file has changed, but the service still answers from what it read when it was built.
    EXPECT_EQ(profile.get_platform_id(), "pc_windows");
    profile.reload();
    EXPECT_EQ(profile.get_platform_id(), "taptap_pc");

    const Json config = {{"profiles", {{"tt77", {{"title", "抖音版"}}}, {"broken", 5}}}};
    // Neither an empty id nor an entry that is a number can be loaded. Both calls return false and
    // leave the current profile as it was, which the platform check after them confirms.
    EXPECT_FALSE(profile.load_profile_from_dictionary(config, ""));
    EXPECT_FALSE(profile.load_profile_from_dictionary(config, "broken"));
    EXPECT_EQ(profile.get_platform_id(), "taptap_pc");
    ASSERT_TRUE(profile.load_profile_from_dictionary(config, "tt77"));
    // The entry holds only a title, so its key becomes the app id. That id then selects the Douyin
    // platform, and "taptap_pc" from the earlier profile is not carried over.
    EXPECT_EQ(profile.get_app_id(), "tt77");
    EXPECT_EQ(profile.get_platform_id(), "douyin");
    EXPECT_EQ(profile.get_title(), "抖音版");
}

}  // namespace
