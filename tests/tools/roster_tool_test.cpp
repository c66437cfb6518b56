/*
 * Checks the character roster that the "roster" verb prints as JSON. The fixture runs the tool
 * once on the source tree and shares the exit code, messages and parsed roster among its tests,
 * while the tables at the top say which ids, quote buckets and placeholders to expect. The
 * separate error test builds small data roots of its own and goes from a missing file to a
 * malformed one to one without a usable character.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "support/test_support.h"

namespace {

using eng::Json;
using testing_support::run_tool;

// The part of each id before its first underscore is the faction, which the tests compare with the
// character's own "faction" entry.
const std::vector<std::string> CORE_IDS = {"collector_su_ling", "collector_mo_lan",  "collector_tang_fei",
                                           "collector_shen_qinghe", "customer_ji_sha", "customer_ye_cheng",
                                           "customer_liang_yue",    "customer_bai_zhi"};
// The quote buckets the bid card and the haggle card ask each faction for.
const std::map<std::string, std::vector<std::string>> QUOTE_BUCKETS = {
    {"collector", {"first_offer", "premium", "low", "stone_lover", "lucky_buyer", "chosen_one"}},
    {"customer", {"first_offer", "premium", "low"}}};
// Names allowed between braces in a faction's lines. A customer line with {stone_name} fails, as
// that name belongs to collectors only.
const std::map<std::string, std::set<std::string>> PLACEHOLDERS = {{"collector", {"price", "stone_name"}},
                                                                   {"customer", {"price", "jewelry_name"}}};

// Reads a member without inserting it; null when absent.
const Json& at(const Json& obj, const std::string& key) {
    // The result is a reference, so the null it may point to has to outlive the call. Because
    // anything but an object also gives this null, calls can be nested without checking each step.
    static const Json none;
    if (!obj.is_object()) return none;
    auto it = obj.find(key);
    return it == obj.end() ? none : *it;
}

// One line with something other than spaces and tabs is enough. Entries that are not strings are
// passed over, and a missing list, read as null, counts as having no line.
bool has_non_blank_line(const Json& list) {
    if (!list.is_array()) return false;
    for (const Json& line : list) {
        if (line.is_string() && line.get<std::string>().find_first_not_of(" \t") != std::string::npos) return true;
    }
    return false;
}

// The state is static because the suite's set-up runs once, before the first test, and gtest makes
// a new fixture object for each test. A change one test makes to the roster would be seen by the
// tests after it.
class RosterTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string err;
        // Nothing is asserted here; the exit code and messages are kept for the first test to
        // judge.
        exit_code = run_tool({"--data-root", testing_support::source_dir(), "roster"}, &output, &err);
        errors = err;
        roster = eng::JsonReader::parse(output);
    }
    // Returns a copy of the first character with this id, or an empty object for an unknown id,
    // which callers notice through empty() or a null from at().
    static Json character(const std::string& id) {
        for (const Json& c : roster["characters"]) {
            if (c.value("id", "") == id) return c;
        }
        return Json::object();
    }

    // Starts at -1 so that a run that never took place cannot look like a success.
    static inline int exit_code = -1;
    static inline std::string output;
    static inline std::string errors;
    static inline Json roster;
};

TEST_F(RosterTool, ShippedRosterLoadsWithoutComplaint) {
    EXPECT_EQ(exit_code, 0);
    // Only messages with this tag count as complaints about the roster; other text on the error
    // stream does not fail the test.
    EXPECT_EQ(errors.find("[CharacterDb]"), std::string::npos) << errors;
    ASSERT_TRUE(roster.is_object()) << output.substr(0, 200);
}

TEST_F(RosterTool, EveryCoreCharacterHasLinesForEveryQuoteTypeAndTier) {
    for (const std::string& id : CORE_IDS) {
        const Json c = character(id);
        ASSERT_FALSE(c.empty()) << id;
        const std::string faction = c.value("faction", "");
        // This also protects the lookup below: an empty faction, or "customer" under a collector's
        // id, stops the test here, before QUOTE_BUCKETS.at() is asked for it.
        ASSERT_EQ(id.rfind(faction + "_", 0), 0u) << id;
        EXPECT_FALSE(c.value("name", "").empty()) << id;
        for (const std::string& bucket : QUOTE_BUCKETS.at(faction)) {
            EXPECT_TRUE(has_non_blank_line(at(at(c, "catchphrases"), bucket))) << id << " " << bucket;
        }
        // The five tiers are stored under the keys L0 to L4.
        for (int tier = 0; tier <= 4; ++tier) {
            EXPECT_TRUE(has_non_blank_line(at(at(c, "affinity_lines"), "L" + std::to_string(tier)))) << id << " L" << tier;
        }
    }
}

TEST_F(RosterTool, EveryBinServesCharactersOfItsOwnAndEverySpecialRoleIsHeld) {
    for (const auto& [faction, buckets] : QUOTE_BUCKETS) {
        const Json& bins = roster["bins"][faction];
        ASSERT_GE(bins.size(), 2u) << faction;
        for (const Json& bin : bins) {
            bool own = false;
            // A bin may list characters whose own "bin" names another one, but at least one must
            // name this bin. The reference from at() points into the copy made by character(),
            // which lives only until the end of this statement, so it must not be kept.
            for (const Json& id : bin["characters"]) own = own || at(character(id.get<std::string>()), "bin") == bin["id"];
            EXPECT_TRUE(own) << faction << " " << bin["id"];
        }
    }
    for (const char* role : {"chosen_one_buyer", "lucky_buyer", "stone_lover"}) {
        EXPECT_FALSE(roster["roles"]["collector"][role].empty()) << role;
    }
}

TEST_F(RosterTool, EveryCharacterIsCompleteWithKnownPlaceholdersAndArtUnderAssets) {
    // Captures what stands between two braces: "{price}" gives "price". Empty braces match too and
    // give an empty name, which is in no allowed set and so fails.
    const std::regex placeholder(R"(\{([^{}]*)\})");
    ASSERT_FALSE(roster["characters"].empty());
    for (const Json& c : roster["characters"]) {
        const std::string id = c.value("id", "");
        const std::string faction = c.value("faction", "");
        // Stops at an unknown faction, since at() on the two tables below would throw for it.
        ASSERT_TRUE(QUOTE_BUCKETS.count(faction)) << id;
        EXPECT_FALSE(c.value("name", "").empty()) << id;
        EXPECT_TRUE(roster["personalities"].contains(c.value("personality", ""))) << id;
        EXPECT_TRUE(at(c, "roles").is_array()) << id;
        for (const std::string& bucket : QUOTE_BUCKETS.at(faction)) {
            EXPECT_TRUE(has_non_blank_line(at(at(c, "catchphrases"), bucket))) << id << " " << bucket;
        }
        // Goes through each bucket the character has, not just the required ones, so a wrong
        // placeholder in an extra bucket is found as well.
        for (const auto& [bucket, lines] : at(c, "catchphrases").items()) {
            for (const Json& line : lines) {
                // The text needs a variable of its own because the regex iterators point into it
                // for the whole loop.
                const std::string text = line.get<std::string>();
                for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator();
                     ++it) {
                    EXPECT_TRUE(PLACEHOLDERS.at(faction).count((*it)[1].str())) << id << ": " << text;
                }
            }
        }
        const Json& art = roster["art"][id];
        EXPECT_EQ(art.value("portrait", "").rfind("assets/ui/portraits/", 0), 0u) << id;
        ASSERT_FALSE(art["standing"].empty()) << id;
        for (const Json& path : art["standing"]) {
            EXPECT_EQ(path.get<std::string>().rfind("assets/ui/standing/", 0), 0u) << id;
        }
    }
}

TEST(RosterToolErrors, BrokenCharacterFilesFailTheJobWithTheirMessage) {
    testing_support::TempDir root;
    std::string out, err;
    // Creates the config folder without a character file, so the file alone is what the tool
    // misses.
    root.write("config/.keep", "");
    EXPECT_EQ(run_tool({"--data-root", root.path(), "roster"}, &out, &err), 1);
    EXPECT_NE(err.find("[CharacterDb] missing config: "), std::string::npos) << err;
    // Even a failed job must print a JSON object, so a reader of the output can still parse it.
    EXPECT_TRUE(eng::JsonReader::parse(out).is_object());

    root.write("config/character_db.json", "{\"bins\": [");
    EXPECT_EQ(run_tool({"--data-root", root.path(), "roster"}, &out, &err), 1);
    EXPECT_NE(err.find("[CharacterDb] malformed JSON"), std::string::npos) << err;

    // A file that parses but holds no character the roster can use says so, naming the file.
    root.write("config/character_db.json",
               R"({"bins": [], "characters": [{"id": "no_faction", "bin": "b"}, {"faction": "f", "bin": "b"}, 7]})");
    // The first entry lacks a faction, the second an id, and the third is a number instead of an
    // object, so none of them is taken.
    EXPECT_EQ(run_tool({"--data-root", root.path(), "roster"}, &out, &err), 1);
    EXPECT_NE(err.find("[CharacterDb] no usable character in " + root.file("config/character_db.json")),
              std::string::npos)
        << err;

    // The unusable file is still in place, yet the code is 2 and not 1: a surplus argument is
    // refused ahead of the data.
    EXPECT_EQ(run_tool({"--data-root", root.path(), "roster", "extra"}, &out, &err), 2);
}

}  // namespace
