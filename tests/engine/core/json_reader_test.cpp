#include "engine/core/json_reader.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

using eng::Json;
using eng::JsonReader;

TEST(JsonReader, IntReaderTable) {
    const Json obj = JsonReader::parse(R"({"i": 7, "f": 7.9, "neg": -7.9, "big": 1e30, "s": "5", "b": true,
        "n": null, "u": 18446744073709551615, "lo": -40})");
    struct Case {
        const char* key;
        int64_t want;
    };
    const Case cases[] = {{"i", 7},   {"f", 7},     {"neg", -7}, {"big", 20}, {"s", 3},
                          {"b", 3},   {"n", 3},     {"u", 20},   {"lo", -10}, {"absent", 3}};
    for (const auto& c : cases) EXPECT_EQ(JsonReader::read_int(obj, c.key, 3, -10, 20), c.want) << c.key;
}

TEST(JsonReader, RealAndBoolReaders) {
    const Json obj = JsonReader::parse(R"({"r": 0.25, "i": 2, "s": "0.5", "b": false, "one": 1, "hi": 9.0})");
    EXPECT_DOUBLE_EQ(JsonReader::read_real(obj, "r", 0.5, 0, 1), 0.25);
    EXPECT_DOUBLE_EQ(JsonReader::read_real(obj, "i", 0.5, 0, 1), 1.0);
    EXPECT_DOUBLE_EQ(JsonReader::read_real(obj, "s", 0.5, 0, 1), 0.5);
    EXPECT_DOUBLE_EQ(JsonReader::read_real(obj, "b", 0.5, 0, 1), 0.5);
    EXPECT_DOUBLE_EQ(JsonReader::read_real(obj, "hi", 0.5, 0, 1), 1.0);
    EXPECT_FALSE(JsonReader::read_bool(obj, "b", true));
    EXPECT_TRUE(JsonReader::read_bool(obj, "one", true));   // numbers are not booleans
    EXPECT_FALSE(JsonReader::read_bool(obj, "one", false));
    EXPECT_EQ(JsonReader::read_string(obj, "r", "x"), "x");
}

TEST(JsonReader, ArraysDropNonNumbersAndFallBackWhenShort) {
    const Json obj = JsonReader::parse(R"({"a": [1, "x", 2.5, true, null, 4], "short": [1, "y"], "notlist": 3,
        "ints": [1.9, -2.9, 100]})");
    const std::vector<double> fb = {9, 9, 9};
    EXPECT_EQ(JsonReader::read_real_array(obj, "a", fb, 3), (std::vector<double>{1, 2.5, 4}));
    EXPECT_EQ(JsonReader::read_real_array(obj, "short", fb, 2), fb);
    EXPECT_EQ(JsonReader::read_real_array(obj, "notlist", fb, 1), fb);
    EXPECT_EQ(JsonReader::read_real_array(obj, "absent", fb, 1), fb);
    EXPECT_EQ(JsonReader::read_real_array(obj, "a", fb, 1, 0.0, 2.0), (std::vector<double>{1, 2, 2}));
    EXPECT_EQ(JsonReader::read_int_array(obj, "ints", {5}, 1, -1, 50), (std::vector<int64_t>{1, -1, 50}));
}

TEST(JsonReader, SectionsOfWrongTypeAreEmpty) {
    const Json root = JsonReader::parse(R"({"a": {"k": 1}, "b": [1], "c": 3})");
    EXPECT_EQ(JsonReader::read_int(JsonReader::section(root, "a"), "k", 0), 1);
    EXPECT_TRUE(JsonReader::section(root, "b").empty());
    EXPECT_TRUE(JsonReader::section(root, "c").is_object());
    EXPECT_TRUE(JsonReader::section(root, "zzz").is_object());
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

    const char* bad[] = {"{not json", "[1, 2]", "", "42"};
    for (const char* text : bad) {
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
    Json good = JsonReader::load_config_object(tmp.file("good.json"), "EconomyConfig", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(good["economy"]["x"], 1);
}

}  // namespace
