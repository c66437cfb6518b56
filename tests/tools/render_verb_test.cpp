/*
 * Draws stones with the "render stone" verb into PNG files and checks both the JSON summary and
 * the decoded pixels. One seed is drawn closed, partly scratched and fully open; the pictures must
 * differ while covering nearly the same area, and a repeated call must give the same pixels. Wrong
 * arguments exit with 2, a target that cannot be written with 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/core/png_codec.h"
#include "support/test_support.h"

namespace {

using testing_support::run_tool;
using testing_support::TempDir;

// The comparison counts as 0 or 1, so the sum is the number of fully opaque pixels;
// half-transparent ones at the edge are left out.
int64_t opaque_pixels(const eng::Image& img) {
    int64_t n = 0;
    for (int64_t y = 0; y < img.height(); ++y)
        for (int64_t x = 0; x < img.width(); ++x) n += img.get_pixel(x, y).a == 255;
    return n;
}

TEST(RenderVerb, DrawsTheStoneClosedScratchedAndOpenOnATransparentPicture) {
    TempDir dir;
    // The closed and the open stone must report exactly 0 and 1. A scratch of 0.3 may open a
    // little more than asked, up to 0.35, but not less.
    const struct {
        const char* scratch;
        const char* binding;
        double min_ratio, max_ratio;
    } cases[] = {{"0", "closed", 0.0, 0.0}, {"0.3", "live", 0.3, 0.35}, {"1.0", "logic", 1.0, 1.0}};
    std::vector<eng::Image> pictures;
    for (const auto& c : cases) {
        const std::string path = dir.file(std::string("stone_") + c.binding + ".png");
        std::string out, err;
        ASSERT_EQ(run_tool({"render", "stone", "--seed", "100", "--scratch", c.scratch, "--size", "256x192", "--out", path},
                           &out, &err),
                  0)
            << err;
        const eng::Json summary = eng::JsonReader::parse(out);
        ASSERT_TRUE(summary.is_object()) << out;
        EXPECT_EQ(summary["binding"], c.binding);
        // The variant goes with the seed, so it must stay the same at each scratch value.
        EXPECT_EQ(summary["variant"], 4);
        EXPECT_GE(summary["opened_ratio"].get<double>(), c.min_ratio);
        EXPECT_LE(summary["opened_ratio"].get<double>(), c.max_ratio);
        const eng::Image img = eng::PngCodec::read_file(path, eng::PixelFormat::RGBA8);
        ASSERT_EQ(img.width(), 256);
        ASSERT_EQ(img.height(), 192);
        // The corner lies outside the stone and shows that the background stays transparent.
        EXPECT_EQ(img.get_pixel(0, 0).a, 0);
        pictures.push_back(img);
    }
    // Scratching changes the inside of the stone, not its outline.
    EXPECT_NE(pictures[0].bytes(), pictures[1].bytes());
    EXPECT_NE(pictures[1].bytes(), pictures[2].bytes());
    // The areas may differ by a fiftieth, or 2 percent, of the closed stone: with 20000 opaque
    // pixels, by up to 400.
    EXPECT_NEAR(opaque_pixels(pictures[0]), opaque_pixels(pictures[2]), opaque_pixels(pictures[0]) / 50);
    // The same seed draws the same picture.
    std::string out;
    const std::string again = dir.file("again.png");
    ASSERT_EQ(run_tool({"render", "stone", "--seed", "100", "--scratch", "0.3", "--size", "256x192", "--out", again}, &out), 0);
    // Index 1 is the picture scratched to 0.3 in the loop. Decoded pixels are compared, not the
    // bytes of the PNG files.
    EXPECT_EQ(eng::PngCodec::read_file(again, eng::PixelFormat::RGBA8).bytes(), pictures[1].bytes());
}

TEST(RenderVerb, BadArgumentsExitWithTwo) {
    TempDir dir;
    const std::string png = dir.file("x.png");
    // "nan" needs its own case because each ordered comparison with it is false, so a test for
    // "below 0 or above 1" would let it through. The sizes cover a zero side, a missing height and
    // a side that is too long.
    const std::vector<std::vector<std::string>> bad = {
        {"render"},
        {"render", "jewel", "--seed", "1", "--out", png},
        {"render", "stone", "--out", png},
        {"render", "stone", "--seed", "x", "--out", png},
        {"render", "stone", "--seed", "1"},
        {"render", "stone", "--seed", "1", "--scratch", "1.5", "--out", png},
        {"render", "stone", "--seed", "1", "--scratch", "nan", "--out", png},
        {"render", "stone", "--seed", "1", "--size", "0x10", "--out", png},
        {"render", "stone", "--seed", "1", "--size", "640", "--out", png},
        {"render", "stone", "--seed", "1", "--size", "5000x10", "--out", png},
        {"render", "stone", "--seed", "1", "--out", png, "--colour", "red"},
    };
    for (const auto& args : bad) {
        std::string out, err;
        EXPECT_EQ(run_tool(args, &out, &err), 2) << args.back();
        EXPECT_TRUE(out.empty());
    }
    // The arguments of this last call are well-formed, so the failure comes from the writing and
    // gives 1 instead of 2.
    std::string out, err;
    // A folder cannot be written as a picture.
    EXPECT_EQ(run_tool({"render", "stone", "--seed", "1", "--out", dir.path()}, &out, &err), 1);
}

}  // namespace
