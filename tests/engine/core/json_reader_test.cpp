/*
 * Pins how JsonReader turns text and files into Json values, and what its typed readers answer
 * when a key is absent, of another kind or out of range. The first tests parse a small literal
 * object and compare the answers with a fallback or a clamped number. The later ones feed deep
 * nesting, repeated keys and very wide objects, and hold dump_compact against the source text or
 * the library's own dump. The tests share no state: those that need files or log lines make their
 * own TempDir and LogCapture.
 */
#include "engine/core/json_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "support/test_support.h"

namespace {

using eng::Json;
using eng::JsonReader;

TEST(JsonReader, IntReaderTable) {
    // One value per kind of input. Reals are cut toward zero (7.9 gives 7, -7.9 gives -7) and then
    // held to the range. "u" is 2^64-1, which as a signed 64-bit number would be -1; the expected
    // 20 shows that it must count as large and stop at the upper bound.
    const Json obj = JsonReader::parse(R"({"i": 7, "f": 7.9, "neg": -7.9, "big": 1e30, "s": "5", "b": true,
        "n": null, "u": 18446744073709551615, "lo": -40})");
    struct Case {
        const char* key;
        int64_t want;
    };
    const Case cases[] = {{"i", 7},   {"f", 7},     {"neg", -7}, {"big", 20}, {"s", 3},
                          {"b", 3},   {"n", 3},     {"u", 20},   {"lo", -10}, {"absent", 3}};
    // The fallback is 3 and the range is -10 to 20. Strings, booleans, null and an absent key give
    // the fallback, even when the string spells a number as "5" does.
    for (const auto& c : cases) EXPECT_EQ(JsonReader::read_int(obj, c.key, 3, -10, 20), c.want) << c.key;
}

TEST(JsonReader, RealAndBoolReaders) {
    const Json obj = JsonReader::parse(R"({"r": 0.25, "i": 2, "s": "0.5", "b": false, "one": 1, "hi": 9.0})");
    EXPECT_DOUBLE_EQ(JsonReader::read_real(obj, "r", 0.5, 0, 1), 0.25);
    // A whole number is accepted as a real, then clamped: 2 becomes 1.0 in the range 0 to 1. The
    // fallback 0.5 would show that it had been refused.
    EXPECT_DOUBLE_EQ(JsonReader::read_real(obj, "i", 0.5, 0, 1), 1.0);
    EXPECT_DOUBLE_EQ(JsonReader::read_real(obj, "s", 0.5, 0, 1), 0.5);
    EXPECT_DOUBLE_EQ(JsonReader::read_real(obj, "b", 0.5, 0, 1), 0.5);
    EXPECT_DOUBLE_EQ(JsonReader::read_real(obj, "hi", 0.5, 0, 1), 1.0);
    EXPECT_FALSE(JsonReader::read_bool(obj, "b", true));
    // Asked twice with opposite fallbacks, so that the answer can be told from a conversion of 1
    // to true.
    EXPECT_TRUE(JsonReader::read_bool(obj, "one", true));   // numbers are not booleans
    EXPECT_FALSE(JsonReader::read_bool(obj, "one", false));
    EXPECT_EQ(JsonReader::read_string(obj, "r", "x"), "x");
}

TEST(JsonReader, ArraysDropNonNumbersAndFallBackWhenShort) {
    const Json obj = JsonReader::parse(R"({"a": [1, "x", 2.5, true, null, 4], "short": [1, "y"], "notlist": 3,
        "ints": [1.9, -2.9, 100]})");
    const std::vector<double> fb = {9, 9, 9};
    // Strings, booleans and null are left out and the rest close up in order. The fourth argument
    // is the least count of numbers that must remain: here three remain and three are asked for.
    EXPECT_EQ(JsonReader::read_real_array(obj, "a", fb, 3), (std::vector<double>{1, 2.5, 4}));
    // Only the 1 survives in "short", one less than the two required, so the whole fallback comes
    // back and not a partly filled list.
    EXPECT_EQ(JsonReader::read_real_array(obj, "short", fb, 2), fb);
    EXPECT_EQ(JsonReader::read_real_array(obj, "notlist", fb, 1), fb);
    EXPECT_EQ(JsonReader::read_real_array(obj, "absent", fb, 1), fb);
    // The last two arguments are a range applied to each element: 2.5 and 4 both become 2 and stay
    // in the list, since out-of-range numbers are clamped and not dropped.
    EXPECT_EQ(JsonReader::read_real_array(obj, "a", fb, 1, 0.0, 2.0), (std::vector<double>{1, 2, 2}));
    // Truncation and clamping together: 1.9 gives 1, -2.9 is cut to -2 and raised to -1, 100 is
    // lowered to 50.
    EXPECT_EQ(JsonReader::read_int_array(obj, "ints", {5}, 1, -1, 50), (std::vector<int64_t>{1, -1, 50}));
}

TEST(JsonReader, SectionsOfWrongTypeAreEmpty) {
    const Json root = JsonReader::parse(R"({"a": {"k": 1}, "b": [1], "c": 3})");
    EXPECT_EQ(JsonReader::read_int(JsonReader::section(root, "a"), "k", 0), 1);
    EXPECT_TRUE(JsonReader::section(root, "b").empty());
    EXPECT_TRUE(JsonReader::section(root, "c").is_object());
    EXPECT_TRUE(JsonReader::section(root, "zzz").is_object());
    // The root itself may be something other than an object; the caller still gets an object it
    // can pass on to the readers.
    EXPECT_TRUE(JsonReader::section(Json(5), "a").is_object());
}

TEST(JsonReader, ConfigFileMissingIsSilentAndMalformedWarnsOnce) {
    testing_support::TempDir tmp;
    testing_support::LogCapture log;
    bool ok = true;
    Json missing = JsonReader::load_config_object(tmp.file("none.json"), "EconomyConfig", &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(missing.is_object() && missing.empty());
    EXPECT_TRUE(log.lines().empty());

    // The first and third texts are not JSON at all; the other two parse well but have no object
    // at the top. All four must end in the same warning.
    const char* bad[] = {"{not json", "[1, 2]", "", "42"};
    for (const char* text : bad) {
        // Without clearing, the count of one line below would include the warnings of earlier
        // texts.
        log.clear();
        tmp.write("bad.json", text);
        Json j = JsonReader::load_config_object(tmp.file("bad.json"), "EconomyConfig", &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(j.is_object() && j.empty());
        ASSERT_EQ(log.lines().size(), 1u) << text;
        EXPECT_EQ(log.lines()[0].first, eng::LogLevel::WARNING);
        EXPECT_EQ(log.lines()[0].second, "[EconomyConfig] Invalid JSON config: " + tmp.file("bad.json"));
    }
    tmp.write("good.json", R"({"economy": {"x": 1}})");
    // Here ok goes in as false from the failures above, so the loader must write it on success as
    // well.
    Json good = JsonReader::load_config_object(tmp.file("good.json"), "EconomyConfig", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(good["economy"]["x"], 1);
}

// ---- Hostile documents -----------------------------------------------------------------------------

std::string nested(const std::string& open, const std::string& close, size_t depth, const std::string& inner = "1") {
    // Wraps inner in depth copies of open and close: nested("[", "]", 2) gives "[[1]]". An empty
    // close leaves the text unterminated. It loops and does not recurse, so the depth is not
    // bounded by the stack.
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (size_t i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(JsonReader, DocumentsNestedBeyondTheLimitAreRefusedWhateverTheirShape) {
    const size_t limit = JsonReader::MAX_DEPTH;
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // The limit counts containers, so exactly MAX_DEPTH of them pass and one more fails, for
    // arrays and objects alike. The unterminated text is wrong in two ways; the depth must be what
    // gets reported.
    const Case cases[] = {
        {"arrays at the limit", nested("[", "]", limit), true},
        {"objects at the limit", nested("{\"a\":", "}", limit), true},
        {"arrays one past", nested("[", "]", limit + 1), false},
        {"objects one past", nested("{\"a\":", "}", limit + 1), false},
        // What crashed the save reader: one value of an ordinary object nested 100 000 deep.
        {"deep member of a save", "{\"day\": 2, \"x\": " + nested("[", "]", 100000) + "}", false},
        {"deep and unterminated", nested("{\"k\":", "", 50000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string failure;
        const Json parsed = JsonReader::parse(c.text, JsonReader::KeyRule::LAST_WINS, &failure);
        EXPECT_EQ(!parsed.is_discarded(), c.accepted) << failure;
        // Picks out the two very deep texts by their length, about 200 000 and 250 000 characters.
        // The texts one past the limit are far shorter and are checked for refusal alone.
        if (!c.accepted && c.text.size() > 100000) {
            EXPECT_NE(failure.find("deeper than 256"), std::string::npos) << failure;
        }
        if (c.accepted) {
            // The accepted texts contain no spaces, so writing them back compactly must give the
            // same characters.
            EXPECT_EQ(JsonReader::dump_compact(parsed), c.text);
        }
    }
    // Every configuration reader takes its usual path for such a file.
    testing_support::TempDir tmp;
    testing_support::LogCapture log;
    tmp.write("deep.json", "{\"economy\": " + nested("[", "]", 100000) + "}");
    bool ok = true;
    EXPECT_TRUE(JsonReader::load_config_object(tmp.file("deep.json"), "EconomyConfig", &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.contains("[EconomyConfig] Invalid JSON config: " + tmp.file("deep.json")));
}

TEST(JsonReader, RepeatedKeyReplacesTheValueInPlaceOrRefusesTheDocument) {
    const std::string text = R"({"cash": 10, "day": 2, "cash": -1})";
    const Json last_wins = JsonReader::parse(text);
    // The key keeps the place of its first appearance and takes the value of its last, so "cash"
    // still stands before "day".
    EXPECT_EQ(JsonReader::dump_compact(last_wins), R"({"cash":-1,"day":2})");
    std::string failure;
    EXPECT_TRUE(JsonReader::parse(text, JsonReader::KeyRule::UNIQUE, &failure).is_discarded());
    EXPECT_NE(failure.find("\"cash\" appears twice"), std::string::npos) << failure;
    // Only keys of one object count; the same key in two objects is no repeat.
    EXPECT_FALSE(JsonReader::parse(R"({"a": {"k": 1}, "b": {"k": 2}})", JsonReader::KeyRule::UNIQUE).is_discarded());
    // A repeat far into a wide object is still found.
    std::string wide = "{";
    // Writes k0 to k4999 with a trailing comma, so that the lines below can append one last
    // member: k4999 is a repeat, k5000 is new.
    for (int i = 0; i < 5000; ++i) wide += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    EXPECT_FALSE(JsonReader::parse(wide + "\"k4999\": 0}", JsonReader::KeyRule::LAST_WINS).is_discarded());
    EXPECT_TRUE(JsonReader::parse(wide + "\"k4999\": 0}", JsonReader::KeyRule::UNIQUE).is_discarded());
    EXPECT_FALSE(JsonReader::parse(wide + "\"k5000\": 0}", JsonReader::KeyRule::UNIQUE).is_discarded());
}

TEST(JsonReader, WideObjectParsesWritesAndAnswersEveryLookupInLinearTime) {
    constexpr int KEYS = 300000;
    std::string text = "{";
    // Built without spaces, because dump_compact is later compared with this very text.
    for (int i = 0; i < KEYS; ++i) text += (i ? ",\"field_" : "\"field_") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    // The clock starts after the text is built, so the limit covers parsing, lookups, copying,
    // erasing and writing.
    const auto start = std::chrono::steady_clock::now();
    const Json parsed = JsonReader::parse(text, JsonReader::KeyRule::UNIQUE);
    ASSERT_TRUE(parsed.is_object());
    ASSERT_EQ(parsed.size(), static_cast<size_t>(KEYS));
    // Must be 64 bits wide: the multiples of 7 from 0 to 299999 add up to 6428678571, more than 32
    // bits hold.
    int64_t sum = 0;
    for (int i = 0; i < KEYS; i += 7) sum += JsonReader::read_int(parsed, "field_" + std::to_string(i), -1);
    // Changing the copy must leave the parsed object alone, which the comparison with the full
    // text below confirms.
    Json copy = parsed;
    copy["added"] = 1;
    copy.erase("field_0");
    EXPECT_EQ(JsonReader::dump_compact(parsed), text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, testing_support::time_limit(std::chrono::milliseconds(1000)));
    int64_t want = 0;
    for (int i = 0; i < KEYS; i += 7) want += i;
    EXPECT_EQ(sum, want);
    EXPECT_EQ(copy.begin().key(), "field_1");  // file order survives copies and erasing
    EXPECT_EQ(JsonReader::read_int(copy, "added", 0), 1);
    EXPECT_FALSE(copy.contains("field_0"));
    EXPECT_EQ(JsonReader::read_int(copy, "field_299999", 0), 299999);
}

TEST(JsonReader, CompactTextIsTheLibrarysTextForEveryKindOfValue) {
    const Json doc = {
        {"plain", "abc"},
        {"quotes", "say \"hi\" \\ and\ttab\nnew"},
        {"control", std::string("\x01\x1f\x7f", 3)},
        {"chinese", "原石 顶级满绿"},
        {"broken utf8", std::string("ok\xff\xc3(\xe2\x82", 7)},
        {"reals", {0.1, 1.0, -0.0, 1e300, 5e-324, 123456789.125, -2.5e-7}},
        {"not finite", {std::nan(""), std::numeric_limits<double>::infinity()}},
        {"ints", {std::numeric_limits<int64_t>::min(), 0, std::numeric_limits<int64_t>::max()}},
        {"unsigned", std::numeric_limits<uint64_t>::max()},
        {"empties", {Json::object(), Json::array(), Json::array({Json::object()})}},
        {"flags", {true, false, nullptr}},
        {"nested", {{"b", {{"c", {1, {{"d", "e"}}}}}}}},
    };
    EXPECT_EQ(JsonReader::dump_compact(doc), doc.dump(-1, ' ', false, Json::error_handler_t::replace));
    for (const Json& scalar : {Json(3), Json("x"), Json(2.5), Json(), Json::array(), Json::object()})
        EXPECT_EQ(JsonReader::dump_compact(scalar), scalar.dump());

    // A value built in memory may nest far deeper than any parse allows; writing it never recurses.
    Json deep = 1;
    // Moves the value so far into a new one-element array. Copying it would repeat all the inner
    // levels at every step and make the loop quadratic.
    for (int i = 0; i < 100000; ++i) deep = Json::array({std::move(deep)});
    EXPECT_EQ(JsonReader::dump_compact(deep), nested("[", "]", 100000));
}

}  // namespace
