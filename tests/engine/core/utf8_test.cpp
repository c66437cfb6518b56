#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/utf8.h"

namespace {

using eng::Utf8;

TEST(Utf8, IllFormedSequencesBecomeReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"old_street", "old_street"},
        {"渠道优选", "渠道优选"},
        {"\xF0\x9F\x92\x8E gem", "\xF0\x9F\x92\x8E gem"},
        {"a\x80z", "a" + R + "z"},                 // stray continuation byte
        {"\xC0\xAF", R + R},                      // overlong form of '/'
        {"\xED\xA0\x80", R + R + R},              // UTF-16 surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},      // above U+10FFFF
        {"\xE7\x8E", R},                          // character cut at the end
        {"\xE7\x8E" "A", R + "A"},                // one replacement for the cut-off part
        {"\xFF\xFE", R + R},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8::sanitize(c.in), c.out) << c.in;
        EXPECT_TRUE(Utf8::is_valid(Utf8::sanitize(c.in)));
        EXPECT_EQ(Utf8::is_valid(c.in), c.in == c.out);
    }
}

TEST(Utf8, TruncateNeverSplitsACharacter) {
    const std::string jade = "玉玉";  // two three-byte characters
    EXPECT_EQ(Utf8::truncate(jade, 6), jade);
    EXPECT_EQ(Utf8::truncate(jade, 5), "玉");
    EXPECT_EQ(Utf8::truncate(jade, 4), "玉");
    EXPECT_EQ(Utf8::truncate(jade, 3), "玉");
    EXPECT_EQ(Utf8::truncate(jade, 2), "");
    EXPECT_EQ(Utf8::truncate("abc", 2), "ab");
    // A run of continuation bytes is no character: the cut stays where it was asked for.
    EXPECT_EQ(Utf8::truncate(std::string(8, '\x80'), 5).size(), 5u);
}

TEST(Utf8, CodePointsStepOverIllFormedPartsWhole) {
    const std::string text = "a玉\xF0\x9F\x92\x8E\xE7\x8E" "A\x80";
    std::vector<char32_t> got;
    for (size_t pos = 0; pos < text.size();) got.push_back(Utf8::next_code_point(text, pos));
    EXPECT_EQ(got, (std::vector<char32_t>{U'a', U'玉', 0x1F48E, 0xFFFD, U'A', 0xFFFD}));
    size_t end = text.size();
    EXPECT_EQ(Utf8::next_code_point(text, end), 0u);
    EXPECT_EQ(end, text.size());
}

TEST(Utf8, CountsAndHanFindingReadTheTextAsNextCodePointDoes) {
    EXPECT_EQ(Utf8::code_point_count(""), 0u);
    EXPECT_EQ(Utf8::code_point_count("a玉\xF0\x9F\x92\x8E\xE7\x8E" "A\x80"), 6u);
    EXPECT_TRUE(Utf8::contains_han("Day 3 · 第"));
    EXPECT_TRUE(Utf8::contains_han("\xE3\x90\x80"));  // U+3400, the first one
    EXPECT_FALSE(Utf8::contains_han("\xE3\x8F\xBF"));  // U+33FF
    EXPECT_FALSE(Utf8::contains_han("，。！ Jade"));       // CJK punctuation is no Han character
    EXPECT_FALSE(Utf8::contains_han("\xE7\x8E"));        // a cut-off 玉
}

TEST(Utf8, PerByteStepReplacesEachBadByteAndStillDecodesGoodText) {
    // A cut-off character, an overlong slash and a stray continuation byte: one U+FFFD per byte.
    const std::string text = "a\xE7\x8E" "A\xC0\xAF玉\x80";
    std::vector<char32_t> got;
    std::vector<size_t> starts;
    for (size_t pos = 0; pos < text.size();) {
        starts.push_back(pos);
        got.push_back(Utf8::next_code_point(text, pos, Utf8::IllFormedStep::PER_BYTE));
    }
    EXPECT_EQ(got, (std::vector<char32_t>{U'a', 0xFFFD, 0xFFFD, U'A', 0xFFFD, 0xFFFD, U'玉', 0xFFFD}));
    EXPECT_EQ(starts, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 9}));
}

}  // namespace
