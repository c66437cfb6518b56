/*
 * Checks the picture comparison that other tests rely on, from the pixel count up to the files a
 * failure leaves behind. The compare call counts pixels beyond a tolerance and paints them red in
 * a diff picture. The matches call turns that into a test result with an allowed number of
 * differing pixels, and writes the actual and diff pictures when it fails. Small filled pictures
 * with a few edited pixels keep the expected numbers easy to work out.
 */
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/png_codec.h"

namespace {

using eng::Image;
using eng::PixelFormat;
using testing_support::ImageCompare;

Image filled(int w, int h, eng::Rgba8 c) {
    Image img(w, h, PixelFormat::RGBA8);
    img.fill(c);
    return img;
}

TEST(ImageCompare, CountsPixelsBeyondTheTolerance) {
    Image a = filled(4, 4, {100, 100, 100, 255});
    Image b = a;
    b.set_pixel(0, 0, {102, 100, 100, 255});  // within 2
    b.set_pixel(1, 0, {100, 100, 97, 255});   // 3 off
    b.set_pixel(2, 0, {100, 100, 100, 250});  // alpha counts too
    // The edits are 2, 3 and 5 off. With a tolerance of 2 the first passes and two pixels count,
    // and the largest difference is alpha's 255 - 250 = 5. The limit is inclusive, so a tolerance
    // of 5 below finds none.
    const auto diff = ImageCompare::compare(a, b, 2);
    EXPECT_TRUE(diff.same_size);
    EXPECT_EQ(diff.differing_pixels, 2);
    EXPECT_EQ(diff.max_delta, 5);
    EXPECT_EQ(diff.diff.get_pixel(1, 0), (eng::Rgba8{255, 0, 0, 255}));
    EXPECT_NE(diff.diff.get_pixel(3, 3), (eng::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(ImageCompare::compare(a, b, 5).differing_pixels, 0);
}

TEST(ImageCompare, GreyAndColourPicturesCompareByContent) {
    Image grey(2, 2, PixelFormat::L8);
    grey.fill({80, 80, 80, 255});
    EXPECT_EQ(ImageCompare::compare(grey, filled(2, 2, {80, 80, 80, 255}), 0).differing_pixels, 0);
}

TEST(ImageCompare, FailureWritesActualAndDiffPicturesAndSaysWhere) {
    const Image expected = filled(3, 3, {0, 0, 0, 255});
    Image actual = expected;
    actual.set_pixel(1, 1, {255, 255, 255, 255});
    const std::string name = "image_compare_self_test";
    const std::string base = ImageCompare::failure_dir() + "/" + name;
    // Files from an earlier run are removed first, so reading them back shows that this failure
    // wrote them.
    std::filesystem::remove(base + ".actual.png");
    std::filesystem::remove(base + ".diff.png");

    const ::testing::AssertionResult result = ImageCompare::matches(actual, expected, name, 2, 0);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("1 pixels differ"), std::string::npos) << result.message();
    EXPECT_NE(std::string(result.message()).find(base + ".diff.png"), std::string::npos);
    const Image written = eng::PngCodec::read_file(base + ".actual.png", PixelFormat::RGBA8);
    EXPECT_EQ(written.get_pixel(1, 1), (eng::Rgba8{255, 255, 255, 255}));
    const Image diff = eng::PngCodec::read_file(base + ".diff.png", PixelFormat::RGBA8);
    EXPECT_EQ(diff.get_pixel(1, 1), (eng::Rgba8{255, 0, 0, 255}));

    EXPECT_TRUE(ImageCompare::matches(actual, expected, name, 2, 1));  // one differing pixel allowed
}

TEST(ImageCompare, SizeMismatchAndEmptyPicturesFail) {
    // A tolerance of 255 and 1000 allowed pixels would let any content through, so the size alone
    // must cause the failure.
    EXPECT_FALSE(ImageCompare::matches(filled(2, 2, {}), filled(2, 3, {}), "image_compare_size", 255, 1000));
    EXPECT_FALSE(ImageCompare::matches(Image(), filled(2, 3, {}), "image_compare_empty"));
    if (!std::getenv("LUMATRA_UPDATE_GOLDEN")) {
        EXPECT_FALSE(ImageCompare::matches_golden(filled(2, 2, {}), "no_such_golden_picture"));
    }
}

}  // namespace
