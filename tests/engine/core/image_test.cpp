/*
 * Checks an image that stores its pixels row by row, with four bytes each for RGBA8 and one for
 * L8. Bad sizes yield an empty image, and pixel access or copying beyond the edges is cut off
 * without an error. Writing colour to a grey image, or converting to one, reduces it to a weighted
 * brightness and drops alpha.
 */
#include "engine/core/image.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using eng::Image;
using eng::PixelFormat;
using eng::Rgba8;

TEST(Image, SizesOutsideTheLimitsGiveAnEmptyImage) {
    EXPECT_TRUE(Image(0, 5, PixelFormat::RGBA8).empty());
    EXPECT_TRUE(Image(5, -1, PixelFormat::L8).empty());
    EXPECT_TRUE(Image(4097, 1, PixelFormat::L8).empty());
    // Multiplying these sides would overflow, so the limit has to be applied to each side first.
    EXPECT_TRUE(Image(INT64_MAX, INT64_MAX, PixelFormat::RGBA8).empty());
    Image ok(4096, 1, PixelFormat::RGBA8);
    EXPECT_EQ(ok.bytes().size(), 4096u * 4u);
    // Two by two in L8 needs 4 bytes; a buffer of 3 is refused.
    EXPECT_TRUE(Image::from_bytes(2, 2, PixelFormat::L8, std::vector<uint8_t>(3)).empty());
    EXPECT_FALSE(Image::from_bytes(2, 2, PixelFormat::L8, std::vector<uint8_t>(4)).empty());
}

TEST(Image, PixelsReadBackAndOutsideAccessIsHarmless) {
    Image rgba(3, 2, PixelFormat::RGBA8);
    rgba.set_pixel(2, 1, Rgba8{10, 20, 30, 40});
    EXPECT_EQ(rgba.get_pixel(2, 1), (Rgba8{10, 20, 30, 40}));
    // Pixel (2, 1) in a width of 3 is number 5, so its alpha is byte 23.
    EXPECT_EQ(rgba.bytes()[(1 * 3 + 2) * 4 + 3], 40);
    rgba.set_pixel(3, 0, Rgba8{1, 1, 1, 1});
    rgba.set_pixel(-1, 0, Rgba8{1, 1, 1, 1});
    EXPECT_EQ(rgba.get_pixel(-1, 0), (Rgba8{0, 0, 0, 0}));
    EXPECT_EQ(rgba.get_pixel(0, 2), (Rgba8{0, 0, 0, 0}));

    Image grey(2, 2, PixelFormat::L8);
    grey.set_pixel(0, 0, Rgba8{255, 0, 0, 255});
    grey.set_pixel(1, 0, Rgba8{77, 77, 77, 0});
    // Pure red weighs about 0.299, and 0.299 * 255 gives 76. Alpha is not stored and reads as 255.
    EXPECT_EQ(grey.get_pixel(0, 0), (Rgba8{76, 76, 76, 255}));
    EXPECT_EQ(grey.get_pixel(1, 0).r, 77);  // grey keeps its value
    grey.fill(Rgba8{9, 9, 9, 9});
    EXPECT_EQ(grey.bytes(), std::vector<uint8_t>(4, 9));
}

TEST(Image, CopyRegionClipsOnEverySide) {
    Image src(4, 4, PixelFormat::RGBA8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.set_pixel(x, y, Rgba8{uint8_t(x), uint8_t(y), 0, 255});

    struct Case {
        int64_t sx, sy, w, h, dx, dy;
        int64_t probe_x, probe_y;  // destination pixel to check
        bool written;
        uint8_t expect_x, expect_y;
    };
    // Clipping must shift both sides together. In the third row two source columns are lost, so
    // source column 0 lands on destination column 2. In the fourth, a destination of -3 puts
    // source pixel (3, 3) at (0, 0).
    const Case cases[] = {
        {0, 0, 4, 4, 0, 0, 3, 3, true, 3, 3},
        {1, 1, 2, 2, 2, 2, 3, 3, true, 2, 2},
        {-2, 0, 4, 1, 0, 0, 2, 0, true, 0, 0},      // source starts left of the image
        {0, 0, 4, 4, -3, -3, 0, 0, true, 3, 3},     // destination starts above-left
        {2, 2, 100, 100, 1, 1, 2, 2, true, 3, 3},   // too wide for both
        {0, 0, 4, 4, 5, 0, 0, 0, false, 0, 0},      // entirely outside
        {0, 0, -1, 4, 0, 0, 0, 0, false, 0, 0},
        {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX, 0, 0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        Image dst(4, 4, PixelFormat::RGBA8);
        // Alpha 0 marks untouched pixels, since each source pixel has alpha 255.
        dst.fill(Rgba8{200, 200, 200, 0});
        dst.copy_region(src, c.sx, c.sy, c.w, c.h, c.dx, c.dy);
        const Rgba8 got = dst.get_pixel(c.probe_x, c.probe_y);
        if (c.written) {
            EXPECT_EQ(got, (Rgba8{c.expect_x, c.expect_y, 0, 255})) << c.sx << "," << c.sy << " -> " << c.dx;
        } else {
            EXPECT_EQ(got, (Rgba8{200, 200, 200, 0})) << c.sx << "," << c.sy << " -> " << c.dx;
        }
    }
}

TEST(Image, ConversionBetweenFormats) {
    Image rgba(2, 1, PixelFormat::RGBA8);
    rgba.set_pixel(0, 0, Rgba8{0, 255, 0, 10});
    rgba.set_pixel(1, 0, Rgba8{128, 128, 128, 255});
    Image grey = rgba.converted(PixelFormat::L8);
    ASSERT_EQ(grey.format(), PixelFormat::L8);
    // Green weighs about 0.587, giving 149.7, rounded to 150; equal channels keep their value.
    EXPECT_EQ(grey.bytes(), (std::vector<uint8_t>{150, 128}));
    Image back = grey.converted(PixelFormat::RGBA8);
    // Going back restores neither the colour nor the alpha of 10.
    EXPECT_EQ(back.get_pixel(0, 0), (Rgba8{150, 150, 150, 255}));
    EXPECT_TRUE(Image().converted(PixelFormat::L8).empty());
}

}  // namespace
