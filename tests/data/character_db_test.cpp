/*
 * Exercises CharacterDb from file to answer: how a config and an optional pack become a roster,
 * how a number, role or seed picks a character, and which line or picture a record yields. A
 * typical fixture test writes JSON into a temporary resource root, calls reload() and compares
 * ids; the line and path tests hand a record straight to the function and need no roster.
 * CharacterDb is reached through static calls, so its state and the resource root outlive a test
 * and are reset around each one. Picture tests install a loader that counts calls instead of
 * decoding. The last test leaves the temporary root and walks the shipped config.
 */
#include "data/character_db.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "support/test_support.h"

namespace {

using eng::Json;
using lm::CharacterDb;
using testing_support::LogCapture;
using testing_support::TempDir;

// Each test gets its own resource root with the character files it writes.
class CharacterDbTest : public ::testing::Test {
protected:
    // The resource root is global, so the old value is kept for TearDown. It must point at the
    // temporary folder before anything loads, because the config path is resolved under it.
    void SetUp() override {
        _previous_root = eng::FileSystem::resource_root();
        eng::FileSystem::set_resource_root(_tmp.path());
        CharacterDb::reset_for_tests();
    }
    // The mirror of SetUp: the reset runs while the temporary root is still set, so one test's
    // roster does not carry over into the next.
    void TearDown() override {
        CharacterDb::reset_for_tests();
        eng::FileSystem::set_resource_root(_previous_root);
    }

    // Writing a file changes nothing in memory; reload() has to follow before the new text counts.
    void write_config(const std::string& text) { _tmp.write("config/character_db.json", text); }
    void write_pack(const std::string& text) { _tmp.write("config/character_db_affinity_pack.json", text); }
    // The content is no real picture. The art tests need a file that exists, and their loader
    // never opens it.
    void write_asset(const std::string& path) { _tmp.write(path, "png"); }

    // A character object with art, so the roster keeps it.
    static Json character(const std::string& id, const std::string& faction, const std::string& bin) {
        // The standing field alone counts as art while loading. The file it names is not written
        // here, so character "a" is kept although no a.png exists.
        return {{"id", id}, {"faction", faction}, {"bin", bin}, {"name", id}, {"standing", id + ".png"}};
    }
    // Writes and loads in one step. No pack is added, so the roster comes from these two values
    // alone.
    void write_roster(const Json& bins, const Json& characters) {
        write_config(Json{{"bins", bins}, {"characters", characters}}.dump());
        CharacterDb::reload();
    }

    // An absent id reads as empty text, so a lookup that returned an empty object shows up as a
    // mismatch. Meant for text ids; the record whose id is the number 42 is compared through its
    // field instead.
    static std::string id_of(const Json& record) { return record.value("id", ""); }

    TempDir _tmp;
    std::string _previous_root;
};

// The higher bin stands first in the file and nothing covers the space between 1.0 and 1.1. A pick
// at 0.9 lands in "low".
const Json TWO_COLLECTOR_BINS = {
    {"collector",
     Json::array({{{"id", "high"}, {"min", 1.1}, {"max", 1.3}}, {{"id", "low"}, {"min", 0.8}, {"max", 1.0}}})}};

// Bins are ranked by their limits, not by file order: the list runs from top to low, yet "low"
// acts as the first bin and "top" as the last.
TEST_F(CharacterDbTest, MultiplierPicksItsBinWithGapsGoingToTheFirstAndOverflowToTheLast) {
    const Json bins = {{"collector", Json::array({{{"id", "top"}, {"min", 1.3}, {"max", 1.6}},
                                                  {{"id", "high"}, {"min", 1.1}, {"max", 1.3}},
                                                  {{"id", "low"}, {"min", 0.8}, {"max", 1.0}}})}};
    write_roster(bins, Json::array({character("c_low", "collector", "low"), character("c_high", "collector", "high"),
                                    character("c_top", "collector", "top")}));
    struct Case {
        double multiplier;
        const char* want;
    };
    // 1.3 ends "high" and starts "top", and goes to "top": a lower limit belongs to its own bin.
    // 1.05 lies in no bin and gets the first one, as 0.1 does; 50.0 is past 1.6 and gets the last.
    const Case cases[] = {{0.1, "c_low"},  {0.8, "c_low"},  {0.99, "c_low"}, {1.0, "c_low"},  {1.05, "c_low"},
                          {1.1, "c_high"}, {1.29, "c_high"}, {1.3, "c_top"}, {1.6, "c_top"},  {50.0, "c_top"}};
    // With one character per bin the seed 7 cannot change the answer, so a mismatch points at the
    // choice of bin.
    for (const auto& c : cases) EXPECT_EQ(id_of(CharacterDb::pick_collector(c.multiplier, 7)), c.want) << c.multiplier;
    EXPECT_EQ(CharacterDb::bin_count("collector"), 3);
    EXPECT_EQ(CharacterDb::character_count("collector"), 3);
}

TEST_F(CharacterDbTest, SeedSelectsByNonNegativeRemainderAndRepeats) {
    write_roster(TWO_COLLECTOR_BINS,
                 Json::array({character("a", "collector", "low"), character("b", "collector", "low"),
                              character("c", "collector", "low"), character("h", "collector", "high")}));
    // Three characters share "low", so the index is the seed modulo 3, brought into 0..2. Seed -1
    // gives 2 ("c"), where the plain C++ remainder is -1 and the absolute value would give 1.
    // INT64_MIN cannot be negated in int64_t; its remainder -2 becomes 1 ("b").
    const std::map<int64_t, std::string> cases = {{0, "a"}, {1, "b"}, {2, "c"}, {3, "a"}, {-1, "c"}, {-3, "a"},
                                                  {INT64_MIN, "b"}};
    for (const auto& [seed, want] : cases) {
        EXPECT_EQ(id_of(CharacterDb::pick_collector(0.9, seed)), want) << seed;
        // Compares whole records, so a repeated seed has to return the same character with all its
        // fields.
        EXPECT_EQ(CharacterDb::pick_collector(0.9, seed), CharacterDb::pick_collector(0.9, seed));
    }
}

TEST_F(CharacterDbTest, EmptyBinServesTheClosestBinFirstFilledOnTies) {
    // Only b0 and b2 get characters of their own; b1, b3 and b4 must borrow.
    const Json bins = {{"customer", Json::array({{{"id", "b0"}, {"min", 0.0}, {"max", 1.0}},
                                                 {{"id", "b1"}, {"min", 1.0}, {"max", 2.0}},
                                                 {{"id", "b2"}, {"min", 2.0}, {"max", 3.0}},
                                                 {{"id", "b3"}, {"min", 3.0}, {"max", 4.0}},
                                                 {{"id", "b4"}, {"min", 4.0}, {"max", 5.0}}})}};
    // b2 receives its character before b0, so on the tie at b1 it comes first.
    write_roster(bins, Json::array({character("two", "customer", "b2"), character("zero", "customer", "b0"),
                                    character("zero_b", "customer", "b0")}));
    // At 1.5 the bin is b1, one step from both b0 and b2. Had b0 won the tie, seed 0 would answer
    // "zero".
    EXPECT_EQ(id_of(CharacterDb::pick_customer(1.5, 0)), "two");
    EXPECT_EQ(id_of(CharacterDb::pick_customer(1.5, 1)), "two");  // a filled bin holds only its filler
    EXPECT_EQ(id_of(CharacterDb::pick_customer(3.5, 5)), "two");
    // b4 is two steps from b2 and four from b0, so distance decides here and the fill order plays
    // no part.
    EXPECT_EQ(id_of(CharacterDb::pick_customer(4.5, 5)), "two");
    EXPECT_EQ(id_of(CharacterDb::pick_customer(0.5, 1)), "zero_b");
    // Borrowed entries count too: two in b0, one in b2 and one filler each in b1, b3 and b4 make
    // 6, from three characters.
    EXPECT_EQ(CharacterDb::character_count("customer"), 6);

    const Json snapshot = CharacterDb::roster_snapshot();
    // Index 1 is b1. The snapshot lists characters by id and shows the filler as if it belonged to
    // the bin.
    EXPECT_EQ(snapshot["bins"]["customer"][1]["characters"], Json::array({"two"}));
}

TEST_F(CharacterDbTest, FactionWithoutCharactersAnswersItsFallbackFromEveryPick) {
    // The customer bin exists but nobody is in it, and a bin is not filled across factions: the
    // only character is a collector.
    const Json bins = {{"customer", Json::array({{{"id", "k"}, {"min", 0.0}, {"max", 9.0}}})},
                       {"collector", Json::array({{{"id", "c"}, {"min", 0.0}, {"max", 9.0}}})}};
    Json with_roles = character("keeper", "collector", "c");
    with_roles["roles"] = Json::array({"stone_lover"});
    write_roster(bins, Json::array({with_roles}));

    const Json customer = CharacterDb::pick_customer(1.0, 3);
    EXPECT_EQ(id_of(customer), "_fallback_customer");
    EXPECT_EQ(customer["faction"], "customer");
    EXPECT_EQ(customer["name"], "顾客");
    // The keeper does have this role, but as a collector. Roles are looked up within one faction.
    EXPECT_EQ(id_of(CharacterDb::pick_by_role("customer", "stone_lover", 3)), "_fallback_customer");
    // The fallback is made up for the answer and is not part of the roster, so it does not raise
    // the count.
    EXPECT_EQ(CharacterDb::character_count("customer"), 0);

    // Collectors exist, but none has this role. The answer is the fallback, not some collector
    // without the role.
    const Json collector = CharacterDb::pick_by_role("collector", "lucky_buyer", 3);
    EXPECT_EQ(id_of(collector), "_fallback_collector");
    EXPECT_EQ(collector["name"], "藏家");
    EXPECT_EQ(id_of(CharacterDb::pick_by_role("collector", "stone_lover", 3)), "keeper");
}

TEST_F(CharacterDbTest, BinWithoutIdAndFactionWithoutBinsAnswerTheFallback) {
    // The first bin has limits but no id. It still claims 0.5: were it dropped, 0.5 would fall to
    // the remaining bin and answer "c1". Nor does it borrow from its neighbour.
    const Json bins = {{"collector", Json::array({{{"min", 0.0}, {"max", 1.0}}, {{"id", "c"}, {"min", 1.0}, {"max", 2.0}}})}};
    write_roster(bins, Json::array({character("c1", "collector", "c"), character("k1", "customer", "k")}));
    EXPECT_EQ(id_of(CharacterDb::pick_collector(0.5, 0)), "_fallback_collector");
    EXPECT_EQ(id_of(CharacterDb::pick_collector(1.5, 0)), "c1");
    EXPECT_EQ(id_of(CharacterDb::pick_customer(1.0, 0)), "_fallback_customer");
    // Lookup by id does not depend on bins, so a character whose faction has no bins can still be
    // found this way.
    EXPECT_EQ(id_of(CharacterDb::character_by_id("k1")), "k1");  // loaded, only unreachable by price
    EXPECT_EQ(CharacterDb::bin_count("customer"), 0);
}

TEST_F(CharacterDbTest, RolePicksFollowLoadOrderAcrossBins) {
    // "a" sits in the high bin and is loaded first. Going through the bins from the lowest up
    // would put "b" before it; load order keeps "a" at index 0.
    Json a = character("a", "collector", "high");
    // Roles are taken as trimmed text: the number 7 is found as "7", and " lucky_buyer " below
    // matches the plain name.
    a["roles"] = Json::array({"lucky_buyer", " ", 7});
    Json b = character("b", "collector", "low");
    b["roles"] = Json::array({" lucky_buyer "});
    Json c = character("c", "collector", "low");
    c["roles"] = "lucky_buyer";  // not a list: no roles
    write_roster(TWO_COLLECTOR_BINS, Json::array({a, b, c}));
    EXPECT_EQ(id_of(CharacterDb::pick_by_role("collector", "lucky_buyer", 0)), "a");
    EXPECT_EQ(id_of(CharacterDb::pick_by_role("collector", "lucky_buyer", 1)), "b");
    // The same wrap as for bins: two characters hold the role, so -1 becomes index 1.
    EXPECT_EQ(id_of(CharacterDb::pick_by_role("collector", "lucky_buyer", -1)), "b");
    EXPECT_EQ(id_of(CharacterDb::pick_by_role("collector", "7", 0)), "a");
    EXPECT_EQ(CharacterDb::roster_snapshot()["roles"]["collector"]["lucky_buyer"], Json::array({"a", "b"}));
}

TEST_F(CharacterDbTest, LoadingKeepsCharactersWithArtOrCoreIdsAndSkipsIncompleteOnes) {
    // Each record below differs from a loadable one in a single point, so a wrong result names the
    // rule that broke. This one has neither standing nor portrait.
    Json no_art = character("plain", "collector", "low");
    no_art.erase("standing");
    // This id is one of the fixed core ids, which are kept without art because their standing path
    // can be built from the id.
    Json core = character("collector_su_ling", "collector", "low");
    core.erase("standing");
    Json numeric = character("x", "collector", "low");
    numeric["id"] = 42;
    Json blank_id = character("y", "collector", "low");
    blank_id["id"] = "  ";
    Json no_bin = character("z", "collector", "low");
    no_bin.erase("bin");
    Json bool_faction = character("w", "collector", "low");
    bool_faction["faction"] = true;
    write_roster(TWO_COLLECTOR_BINS,
                 Json::array({no_art, core, numeric, blank_id, no_bin, bool_faction, "text", 5, Json::array()}));

    EXPECT_TRUE(CharacterDb::character_by_id("plain").empty());
    // The lookup trims its argument, so the padded id finds the record.
    EXPECT_EQ(id_of(CharacterDb::character_by_id(" collector_su_ling ")), "collector_su_ling");
    EXPECT_EQ(CharacterDb::character_by_id("42")["id"], 42);  // held unchanged, found by its text
    EXPECT_TRUE(CharacterDb::character_by_id("").empty());
    EXPECT_TRUE(CharacterDb::character_by_id("z").empty());
    EXPECT_TRUE(CharacterDb::character_by_id("w").empty());
    // "low" holds the core character and number 42; "high" is empty and borrows one of them, not
    // both. A blank id slipping through would make this 4.
    EXPECT_EQ(CharacterDb::character_count("collector"), 3);  // two in "low", one filling "high"
}

// The two views of the roster treat a repeated id differently: the id index keeps the last record
// written, while the bin list keeps both in load order.
TEST_F(CharacterDbTest, DuplicateIdResolvesToTheLaterRecordWhileBothStayListed) {
    Json first = character("dup", "collector", "low");
    first["name"] = "前";
    Json second = character("dup", "collector", "low");
    second["name"] = "后";
    write_roster(TWO_COLLECTOR_BINS, Json::array({first, second}));
    EXPECT_EQ(CharacterDb::character_by_id("dup")["name"], "后");
    EXPECT_EQ(CharacterDb::pick_collector(0.9, 0)["name"], "前");
    EXPECT_EQ(CharacterDb::pick_collector(0.9, 1)["name"], "后");
    // The snapshot's characters are keyed by id, so the pair shows as one entry.
    EXPECT_EQ(CharacterDb::roster_snapshot()["characters"].size(), 1u);
}

TEST_F(CharacterDbTest, NumericBinIdsMatchCharactersByText) {
    // Bin ids are numbers here. One character refers to its bin by number, the other by text, and
    // both must match. Had "two" failed to match, bin 2 would have borrowed "one" and the second
    // pick would show it.
    const Json bins = {{"customer", Json::array({{{"id", 1}, {"min", 0.0}, {"max", 1.0}},
                                                 {{"id", 2}, {"min", 1.0}, {"max", 2.0}}})}};
    Json one = character("one", "customer", "x");
    one["bin"] = 1;
    Json two = character("two", "customer", "2");
    write_roster(bins, Json::array({one, two}));
    EXPECT_EQ(id_of(CharacterDb::pick_customer(0.5, 0)), "one");
    EXPECT_EQ(id_of(CharacterDb::pick_customer(1.5, 0)), "two");
}

TEST_F(CharacterDbTest, WrongTypesAreSkippedEntryByEntry) {
    // The first bin survives with its unreadable min taken as 0.0, while 3 and null are dropped.
    // An object where a list is expected counts as no bins or no characters, and does not stop the
    // rest from loading.
    write_config(R"({"bins": {"collector": [{"id": "low", "min": "x", "max": 2.0}, 3, null],
                              "customer": {"id": "k"}},
                     "personalities": {"calm": {"label": "沉稳"}, "bad": "x"},
                     "characters": {"id": "not a list"}})");
    CharacterDb::reload();
    EXPECT_EQ(CharacterDb::bin_count("collector"), 1);
    EXPECT_EQ(CharacterDb::bin_count("customer"), 0);
    EXPECT_EQ(id_of(CharacterDb::pick_collector(1.0, 0)), "_fallback_collector");
    const Json snapshot = CharacterDb::roster_snapshot();
    EXPECT_EQ(snapshot["bins"]["collector"][0]["min"], 0.0);
    EXPECT_FALSE(snapshot["personalities"].contains("bad"));
}

TEST_F(CharacterDbTest, MissingOrMalformedConfigLeavesAnEmptyRosterAndSkipsThePack) {
    Json core = character("customer_ji_sha", "customer", "k");
    // The pack is well formed and would add a character, so an empty roster below proves that it
    // is not applied without the main config.
    write_pack(Json{{"characters", Json::array({core})}}.dump());
    {
        LogCapture log;
        CharacterDb::reload();
        EXPECT_TRUE(log.contains("[CharacterDb] missing config: " +
                                 eng::FileSystem::resource_path("config/character_db.json")));
        // The capture lives in its own block so that it ends before the loop below starts another
        // one.
        EXPECT_EQ(log.count(eng::LogLevel::ERROR), 1);
    }
    EXPECT_TRUE(CharacterDb::character_by_id("customer_ji_sha").empty());
    EXPECT_TRUE(CharacterDb::pc_core_characters().empty());
    EXPECT_EQ(id_of(CharacterDb::pick_customer(1.0, 0)), "_fallback_customer");
    EXPECT_EQ(CharacterDb::bin_count("customer"), 0);

    // The first two texts do not parse; the last two are valid JSON but not objects. All four are
    // reported alike.
    for (const char* text : {"", "{\"bins\": ", "[1, 2]", "\"text\""}) {
        write_config(text);
        LogCapture log;
        CharacterDb::reload();
        EXPECT_TRUE(log.contains("[CharacterDb] malformed JSON")) << text;
        EXPECT_EQ(CharacterDb::character_count("customer"), 0) << text;
        EXPECT_EQ(id_of(CharacterDb::pick_collector(1.0, 0)), "_fallback_collector");
        // Two queries follow the reload. A failed load still counts as loaded, so they answer from
        // the empty roster without reading the file again, and the log keeps its single line.
        EXPECT_EQ(log.lines().size(), 1u) << "loaded once, not on every call";
    }
}

TEST_F(CharacterDbTest, AffinityPackAddsCharactersAndAMalformedPackIsWarnedAndIgnored) {
    const Json bins = {{"customer", Json::array({{{"id", "k"}, {"min", 0.0}, {"max", 9.0}}})}};
    write_config(Json{{"bins", bins},
                      {"personalities", {{"calm", {{"label", "沉稳"}}}}},
                      {"characters", Json::array({character("base", "customer", "k")})}}
                     .dump());
    // A core character without art, placed in a bin that the main config defines and using a
    // personality that only the pack brings. It works only if both files are merged before
    // characters are sorted into bins and labels are looked up.
    Json core = {{"id", "customer_bai_zhi"}, {"faction", "customer"}, {"bin", "k"}, {"personality", " shy "}};
    write_pack(Json{{"_personalities_to_add", {{"shy", {{"label", "腼腆"}}}}}, {"characters", Json::array({core})}}
                   .dump());
    CharacterDb::reload();
    EXPECT_EQ(CharacterDb::character_count("customer"), 2);
    EXPECT_EQ(CharacterDb::personality_label(CharacterDb::character_by_id("customer_bai_zhi")), "腼腆");
    ASSERT_EQ(CharacterDb::pc_core_characters().size(), 1u);

    // Breaks the pack while the main config stays good. The reload starts afresh: "base" remains,
    // and the character added by the earlier pack is gone.
    write_pack("{oops");
    LogCapture log;
    CharacterDb::reload();
    EXPECT_TRUE(log.contains("[CharacterDb] malformed affinity pack"));
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 1);
    EXPECT_EQ(CharacterDb::character_count("customer"), 1);
    EXPECT_TRUE(CharacterDb::pc_core_characters().empty());
}

TEST_F(CharacterDbTest, CoreCharactersComeInTheirFixedOrderSkippingAbsentOnes) {
    Json characters = Json::array();
    // The file order is close to the reverse of the expected one, and all get the collector
    // faction, so neither can produce the result. Without standing art the non-core
    // "customer_nobody" is not loaded.
    for (const char* id : {"customer_bai_zhi", "collector_mo_lan", "collector_su_ling", "customer_nobody"}) {
        Json c = character(id, "collector", "low");
        c.erase("standing");
        characters.push_back(c);
    }
    write_roster(TWO_COLLECTOR_BINS, characters);
    std::vector<std::string> ids;
    for (const Json& c : CharacterDb::pc_core_characters()) ids.push_back(id_of(c));
    EXPECT_EQ(ids, (std::vector<std::string>{"collector_su_ling", "collector_mo_lan", "customer_bai_zhi"}));
}

TEST_F(CharacterDbTest, PersonalityLabelNeedsAKnownTrimmedId) {
    // No characters are needed: the label comes from the record passed in and the loaded
    // personality table. An entry without a label, such as "calm2", answers like an unknown id.
    write_config(R"({"personalities": {"calm": {"label": "沉稳", "note": "rides along"}, "calm2": {"x": 1}}})");
    CharacterDb::reload();
    EXPECT_EQ(CharacterDb::personality_label({{"personality", " calm "}}), "沉稳");
    EXPECT_EQ(CharacterDb::personality_label({{"personality", "calm2"}}), "");
    EXPECT_EQ(CharacterDb::personality_label({{"personality", "nope"}}), "");
    EXPECT_EQ(CharacterDb::personality_label({{"name", "x"}}), "");
    EXPECT_EQ(CharacterDb::personality_label(Json::object()), "");
}

// Handed directly to the line functions, never loaded. Blank entries sit between good ones, so an
// index taken before they are dropped would hit a blank: "first_offer" has two usable lines, not
// three.
const Json QUOTED = {{"id", "q"},
                     {"catchphrases",
                      {{"first_offer", Json::array({"{price} 收{stone_name}", "  ", "再加 {price}，{price} 整"})},
                       {"premium", Json::array({" ", ""})},
                       {"low", "not a list"},
                       {"chosen_one", Json::array({"{jewelry_name}我要了：{price}"})}}},
                     {"affinity_lines",
                      {{"L0", Json::array({"初次见面", " "})}, {"L4", Json::array({"老朋友", "  ", "私藏给你看"})},
                       {"L2", "not a list"}}}};

TEST_F(CharacterDbTest, CatchphraseFillsPlaceholdersAndFallsBackToFirstOffer) {
    const Json names = {{"stone_name", "冰种料"}, {"unused", "x"}};
    // The arguments after the key are the price, the seed and the names. A price of 0 is written
    // out as "0" and not treated as absent; names without a placeholder in the line are ignored.
    EXPECT_EQ(CharacterDb::pick_catchphrase(QUOTED, "first_offer", 0, 0, names), "0 收冰种料");
    // Seed 1 picks the third entry, since the blank second one is not counted. Each occurrence of
    // {price} is replaced, not just the first.
    EXPECT_EQ(CharacterDb::pick_catchphrase(QUOTED, "first_offer", 1200, 1, names), "再加 1200，1200 整");
    EXPECT_EQ(CharacterDb::pick_catchphrase(QUOTED, "first_offer", 5, -1, names), "再加 5，5 整");
    EXPECT_EQ(CharacterDb::pick_catchphrase(QUOTED, "premium", 9, 0, names), "9 收冰种料");  // only blanks
    // Without a value for it, {stone_name} stays in the text as written.
    EXPECT_EQ(CharacterDb::pick_catchphrase(QUOTED, "low", 9, 0), "9 收{stone_name}");         // not a list
    EXPECT_EQ(CharacterDb::pick_catchphrase(QUOTED, "unknown", 9, 0), "9 收{stone_name}");
    EXPECT_EQ(CharacterDb::pick_catchphrase(QUOTED, "chosen_one", 77, 3, {{"jewelry_name", "平安扣"}}),
              "平安扣我要了：77");
    // A name given as a number is filled in as its text.
    EXPECT_EQ(CharacterDb::pick_catchphrase(QUOTED, "chosen_one", 1, 0, {{"jewelry_name", 12}}), "12我要了：1");
}

TEST_F(CharacterDbTest, CatchphraseIsEmptyWithoutLines) {
    Json no_first = QUOTED;
    no_first["catchphrases"].erase("first_offer");
    // "premium" holds only blanks and the list it would fall back to is gone, so the chain ends in
    // empty text. A record of the wrong shape, or null, ends the same way.
    EXPECT_EQ(CharacterDb::pick_catchphrase(no_first, "premium", 1, 0), "");
    EXPECT_EQ(CharacterDb::pick_catchphrase(no_first, "first_offer", 1, 0), "");
    EXPECT_EQ(CharacterDb::pick_catchphrase({{"id", "x"}, {"catchphrases", Json::array({"a"})}}, "first_offer", 1, 0),
              "");
    EXPECT_EQ(CharacterDb::pick_catchphrase(Json::object(), "first_offer", 1, 0), "");
    EXPECT_EQ(CharacterDb::pick_catchphrase(Json(), "first_offer", 1, 0), "");
}

TEST_F(CharacterDbTest, AffinityLineClampsTheTierAndDropsBlanks) {
    // Tier 9 is clamped to 4 and -2 below to 0. The seed then wraps over the non-blank lines: L4
    // has two, so 1 and -1 both give the second.
    EXPECT_EQ(CharacterDb::affinity_line(QUOTED, 9), "老朋友");
    EXPECT_EQ(CharacterDb::affinity_line(QUOTED, 4, 1), "私藏给你看");
    EXPECT_EQ(CharacterDb::affinity_line(QUOTED, 4, -1), "私藏给你看");
    EXPECT_EQ(CharacterDb::affinity_line(QUOTED, -2, 5), "初次见面");
    // L2 is not a list and L1 is absent. Unlike catchphrases, a tier without lines does not borrow
    // from another one.
    EXPECT_EQ(CharacterDb::affinity_line(QUOTED, 2), "");
    EXPECT_EQ(CharacterDb::affinity_line(QUOTED, 1), "");
    EXPECT_EQ(CharacterDb::affinity_line({{"id", "x"}, {"affinity_lines", "L0"}}, 0), "");
    EXPECT_EQ(CharacterDb::affinity_line(Json::object(), 0), "");
}

TEST_F(CharacterDbTest, LinesAreTranslatedByTheirSourceBeforeFilling) {
    std::vector<std::string> asked;
    // The translator writes to a local of this test through a reference, so it must not be called
    // after the body ends.
    CharacterDb::set_translator([&asked](const std::string& source) {
        asked.push_back(source);
        return source == "{price} 收{stone_name}" ? "take it for {price}" : source == "老朋友" ? "old friend" : source;
    });
    EXPECT_EQ(CharacterDb::pick_catchphrase(QUOTED, "first_offer", 30, 0, {{"stone_name", "料"}}), "take it for 30");
    EXPECT_EQ(CharacterDb::affinity_line(QUOTED, 4), "old friend");
    // The translator sees the chosen line with its placeholders still in it, and is asked once per
    // pick. Filling first would send a different text for each price, which no fixed translation
    // could match.
    EXPECT_EQ(asked, (std::vector<std::string>{"{price} 收{stone_name}", "老朋友"}));
}

TEST_F(CharacterDbTest, StandingPathFollowsTheRecordOrTheCoreStageFolders) {
    const Json core = {{"id", "collector_su_ling"}};
    // Indexed by tier + 1, so the range -1..5 fills seven entries. Tiers below 2 use l0, 2 and 3
    // use l2, and 4 upward use l4.
    const char* stages[] = {"l0", "l0", "l0", "l2", "l2", "l4", "l4"};
    for (int64_t tier = -1; tier <= 5; ++tier) {
        const std::string stage = stages[tier + 1];
        EXPECT_EQ(CharacterDb::standing_path(core, tier),
                  "assets/ui/standing/core8/" + stage + "/collector_su_ling_" + stage + ".png")
            << tier;
    }
    // A standing field in the record wins over the stage folders, even for a core id at tier 4. It
    // is trimmed and placed under the standing folder, unless it already starts with assets/, as
    // in the next case.
    EXPECT_EQ(CharacterDb::standing_path({{"id", "collector_su_ling"}, {"standing", " su.png "}}, 4),
              "assets/ui/standing/su.png");
    EXPECT_EQ(CharacterDb::standing_path({{"id", "x"}, {"standing", "assets/ui/other/x.png"}}, 0),
              "assets/ui/other/x.png");
    EXPECT_EQ(CharacterDb::standing_path({{"id", "x"}}, 0), "");
    EXPECT_EQ(CharacterDb::standing_path(Json::object(), 0), "");
}

// Hands out a distinct handle per path and counts the loads.
struct CountingLoader {
    // Counted before the result is decided, so failed attempts show up as well.
    std::map<std::string, int> loads;
    // Read on each call, so a test can flip it after the loader has been installed.
    bool succeed = true;
    // The returned function refers back to this object, which must therefore outlive every load
    // made through it.
    CharacterDb::ArtLoader loader() {
        return [this](const std::string& path) -> CharacterDb::Art {
            ++loads[path];
            return succeed ? std::make_shared<std::string>(path) : nullptr;
        };
    }
};

// Valid only for handles made by CountingLoader, because the cast relies on a std::string behind
// the pointer. A null handle becomes empty text.
std::string art_path(const CharacterDb::Art& art) {
    return art ? *std::static_pointer_cast<const std::string>(art) : "";
}

TEST_F(CharacterDbTest, ArtIsLoadedOnceAndMissingFilesAreWarnedOnceEvenAfterReload) {
    write_asset("assets/ui/portraits/p.png");
    write_asset("assets/ui/standing/core8/l2/collector_mo_lan_l2.png");
    CountingLoader counter;
    CharacterDb::set_art_loader(counter.loader());
    const Json record = {{"id", "collector_mo_lan"}, {"portrait", "p.png"}};
    const Json lost = {{"id", "lost"}, {"portrait", "gone.png"}, {"standing", "gone.png"}};

    LogCapture log;
    // Tiers 3 and 2 share the l2 picture, so the second call must come from the cache.
    EXPECT_EQ(art_path(CharacterDb::standing_texture(record, 3)), "assets/ui/standing/core8/l2/collector_mo_lan_l2.png");
    EXPECT_EQ(art_path(CharacterDb::standing_texture(record, 2)), "assets/ui/standing/core8/l2/collector_mo_lan_l2.png");
    // Stage 4 art is missing: its warning, then the portrait.
    EXPECT_EQ(art_path(CharacterDb::standing_texture(record, 4)), "assets/ui/portraits/p.png");
    EXPECT_EQ(art_path(CharacterDb::standing_texture(record, 4)), "assets/ui/portraits/p.png");
    EXPECT_EQ(CharacterDb::standing_texture(lost), nullptr);
    // No config exists in this root, so the reload itself logs an error. The check below counts
    // warnings alone and is not disturbed by it.
    CharacterDb::reload();
    EXPECT_EQ(CharacterDb::standing_texture(lost), nullptr);
    EXPECT_EQ(CharacterDb::portrait_texture(lost), nullptr);

    EXPECT_EQ(counter.loads["assets/ui/standing/core8/l2/collector_mo_lan_l2.png"], 1);
    EXPECT_EQ(counter.loads["assets/ui/portraits/p.png"], 1);
    // One each for the l4 figure, the lost standing and the lost portrait. Repeated requests add
    // none, nor does the reload, so the record of warned paths survives it.
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 3);
    EXPECT_TRUE(log.contains("[CharacterDb] standing missing: assets/ui/standing/core8/l4/collector_mo_lan_l4.png"));
    EXPECT_TRUE(log.contains("[CharacterDb] standing missing: assets/ui/standing/gone.png"));
    EXPECT_TRUE(log.contains("[CharacterDb] portrait missing: assets/ui/portraits/gone.png"));
}

TEST_F(CharacterDbTest, FailedLoadsAreNotCachedAndNoLoaderMeansNoArt) {
    write_asset("assets/ui/portraits/p.png");
    write_asset("assets/ui/standing/s.png");
    const Json record = {{"id", "x"}, {"portrait", "p.png"}, {"standing", "s.png"}};
    LogCapture log;
    // No loader has been set yet. The files exist, so this is not reported as missing.
    EXPECT_EQ(CharacterDb::standing_texture(record), nullptr);
    CountingLoader counter;
    counter.succeed = false;
    CharacterDb::set_art_loader(counter.loader());
    EXPECT_EQ(CharacterDb::standing_texture(record), nullptr);
    counter.succeed = true;
    EXPECT_EQ(art_path(CharacterDb::standing_texture(record)), "assets/ui/standing/s.png");
    // The failed attempt and the successful one. A cached failure would have kept the picture away
    // for good.
    EXPECT_EQ(counter.loads["assets/ui/standing/s.png"], 2);
    EXPECT_EQ(CharacterDb::portrait_texture({{"id", "x"}, {"portrait", "  "}}), nullptr);
    EXPECT_EQ(CharacterDb::standing_texture(Json::object()), nullptr);
    // Warnings are for files that are not there; a load that fails and a blank field both pass
    // silently.
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 0);
}

TEST_F(CharacterDbTest, ArtPathsLeavingTheAssetsFolderAreRefusedAsMissing) {
    // Real files outside assets/, which a careless join would reach.
    _tmp.write("secret.png", "x");
    write_asset("assets/ui/portraits/ok.png");
    CountingLoader counter;
    CharacterDb::set_art_loader(counter.loader());
    LogCapture log;
    // Joined to the standing folder, the first climbs three levels to the root. The last starts
    // with assets/, so it would be used as it stands and then step out again.
    const char* bad_standing[] = {"../../../secret.png", "/secret.png", "assets/../secret.png"};
    for (const char* standing : bad_standing) {
        const Json record = {{"id", "x"}, {"portrait", "ok.png"}, {"standing", standing}};
        EXPECT_EQ(art_path(CharacterDb::standing_texture(record)), "assets/ui/portraits/ok.png") << standing;
    }
    EXPECT_EQ(CharacterDb::portrait_texture({{"id", "y"}, {"portrait", "../../secret.png"}}), nullptr);
    EXPECT_EQ(counter.loads.size(), 1u);  // only the good portrait was ever loaded
    // One for each of the three standings and one for the portrait. A refused path is reported
    // like a missing file and the portrait is used in its place.
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 4);
    EXPECT_TRUE(log.contains("[CharacterDb] portrait missing: assets/ui/portraits/../../secret.png"));
}

// The shipped roster against the shipped pictures: every record finds its own portrait and standing figure
// at every stage, so no screen falls back to a question mark.
TEST(ShippedCharacterArt, EveryRosterRecordFindsItsOwnPictures) {
    // This test does not use the fixture, so it saves, switches and restores the root itself.
    const std::string previous_root = eng::FileSystem::resource_root();
    eng::FileSystem::set_resource_root(testing_support::source_dir());
    CharacterDb::reset_for_tests();
    CountingLoader counter;
    CharacterDb::set_art_loader(counter.loader());
    // The config is also read directly, so an entry that the roster drops while loading shows up
    // as a failed lookup instead of going unnoticed. Only the main file is walked, not the pack.
    const auto text = eng::FileSystem::read_file(eng::FileSystem::resource_path(std::string(CharacterDb::CONFIG_PATH)));
    ASSERT_TRUE(text.has_value());
    const Json config = eng::JsonReader::parse(*text);
    ASSERT_TRUE(config.contains("characters"));
    LogCapture log;
    int checked = 0;
    for (const Json& entry : config["characters"]) {
        const std::string id = entry.value("id", "");
        const Json record = CharacterDb::character_by_id(id);
        ASSERT_FALSE(record.empty()) << id;
        // The path must be exactly the base folder plus the record's own field, so a record
        // without a portrait fails. The loader does not decode, so this proves that the file is
        // there, not that it is a good picture.
        EXPECT_EQ(art_path(CharacterDb::portrait_texture(record)),
                  std::string(CharacterDb::PORTRAIT_BASE_PATH) + record.value("portrait", ""))
            << id;
        // One tier for each stage folder. A missing figure would be replaced by the portrait,
        // whose path differs from standing_path(), so the comparison catches the substitution.
        for (int64_t tier : {0, 2, 4}) {
            EXPECT_EQ(art_path(CharacterDb::standing_texture(record, tier)), CharacterDb::standing_path(record, tier))
                << id << " tier " << tier;
        }
        ++checked;
    }
    // Without a lower bound, an empty character list would pass with nothing checked.
    EXPECT_GE(checked, 20);
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 0);
    CharacterDb::reset_for_tests();
    eng::FileSystem::set_resource_root(previous_root);
}

}  // namespace
