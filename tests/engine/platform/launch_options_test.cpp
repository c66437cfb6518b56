/*
 * Checks how command line text becomes launch options: the strict WxH size format, and the rule
 * that a frame log needs a script. Sizes are tried on parse_size directly and then through parse,
 * which reports failure by returning false and, for the cases checked here, by filling the error
 * text.
 */
#include "engine/platform/launch_options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::LaunchOptions;
using eng::Size2i;

TEST(LaunchOptions, SizeIsTwoWholeSidesFromOneToTheLimitAndNothingElse) {
    const struct {
        const char* text;
        bool ok;
        Size2i size;
    } cases[] = {
        {"1280x720", true, {1280, 720}},
        {"1x8192", true, {1, 8192}},
        {"0x10", false, {}},
        {"8193x10", false, {}},
        {"640", false, {}},
        {"x10", false, {}},
        {"10x", false, {}},
        {"10x10 ", false, {}},
        {" 10x10", false, {}},
        {"-5x10", false, {}},
        {"10x10x10", false, {}},
        {"99999999999x1", false, {}},
    };
    for (const auto& c : cases) {
        // 7x7 is a marker that no case uses as its size, so a failed parse that wrote even one
        // side would show.
        Size2i size{7, 7};
        EXPECT_EQ(LaunchOptions::parse_size(c.text, size), c.ok) << c.text;
        const Size2i expected = c.ok ? c.size : Size2i{7, 7};  // untouched on failure
        EXPECT_EQ(size, expected) << c.text;
    }
    LaunchOptions options;
    std::string error;
    EXPECT_TRUE(LaunchOptions::parse({"--size", "600x1067"}, options, error)) << error;
    EXPECT_EQ(options.size, (Size2i{600, 1067}));
    EXPECT_FALSE(LaunchOptions::parse({"--size", "600x"}, options, error));
    EXPECT_NE(error.find("--size takes WxH"), std::string::npos);
}

TEST(LaunchOptions, FrameLogNeedsAScriptAndAValue) {
    eng::LaunchOptions options;
    std::string error;
    ASSERT_TRUE(eng::LaunchOptions::parse({"--script", "a.script", "--frame-log", "f.log"}, options, error)) << error;
    EXPECT_EQ(options.frame_log.value_or(""), "f.log");
    // A fresh object, because the one above already holds a script and could satisfy the
    // requirement.
    eng::LaunchOptions alone;
    EXPECT_FALSE(eng::LaunchOptions::parse({"--frame-log", "f.log"}, alone, error));
    EXPECT_EQ(error, "--frame-log needs --script");
    eng::LaunchOptions bare;
    // The script is given here, so the failure comes from the missing value after --frame-log.
    EXPECT_FALSE(eng::LaunchOptions::parse({"--script", "a.script", "--frame-log"}, bare, error));
}

}  // namespace
