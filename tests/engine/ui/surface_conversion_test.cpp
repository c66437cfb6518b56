/*
 * Checks the conversion between engine images, which hold straight alpha, and cairo surfaces,
 * which hold premultiplied 32-bit pixels, and then the cache that keeps converted surfaces for
 * textures. The conversion tests read surface words with pixel_at and compare them with worked
 * values or with the one-pixel formulas. The cache tests read the counters conversions(),
 * updates() and size() to tell a hit from a whole conversion or a partial update. What a test
 * still holds matters there, both for surfaces and for textures.
 */
#include "engine/ui/surface_conversion.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "engine/ui/texture_surface_cache.h"

namespace {

using eng::Image;
using eng::PixelFormat;
using eng::SurfaceConversion;

// Flushing lets cairo finish pending drawing before its memory is read directly. The row is found
// in bytes, because the stride may include padding, and only then does x count whole 32-bit words.
// The surface must have a 32-bit format and x and y must lie inside it, as nothing here checks
// them.
uint32_t pixel_at(const eng::SurfaceRef& s, int x, int y) {
    cairo_surface_flush(s.get());
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    return reinterpret_cast<const uint32_t*>(data + y * stride)[x];
}

TEST(SurfaceConversion, PremultipliesAndRoundsToNearest) {
    struct Case {
        uint8_t r, g, b, a;
        uint32_t argb;
    };
    // The words read alpha, red, green, blue from the high byte down. Red 255 under alpha 128
    // becomes 128, or 0x80, and white under alpha 1 becomes 1 in each channel.
    const Case cases[] = {
        {255, 255, 255, 255, 0xffffffffu},
        {255, 0, 128, 128, 0x80800040u},  // 128 * 128 / 255 = 64.25
        {200, 100, 50, 0, 0x00000000u},   // colour under zero alpha is lost
        {255, 255, 255, 1, 0x01010101u},
        {10, 20, 30, 255, 0xff0a141eu},
    };
    for (const Case& c : cases) {
        // Without the cast a uint8_t would be printed as a character.
        EXPECT_EQ(SurfaceConversion::premultiply(c.r, c.g, c.b, c.a), c.argb) << int(c.a);
    }
}

// Whole pictures take the row paths (four pixels at a time, then the rest); every colour under every
// alpha must come out as the one-pixel formulas say, both ways. 255 wide leaves a tail on each row.
TEST(SurfaceConversion, WholePicturesMatchThePixelFormulasForEveryColourAndAlpha) {
    // Alpha follows the row and red the column, with green running the other way and blue mixed
    // from both. A row of 255 is 63 groups of four and a tail of three.
    Image image(255, 256, PixelFormat::RGBA8);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 255; ++x) {
            image.set_pixel(x, y, {uint8_t(x), uint8_t(255 - x), uint8_t((x * 7 + y) & 255), uint8_t(y)});
        }
    }
    // Red stops at 254 in the loop above, so the last pixel is set to opaque white to bring in
    // 255.
    image.set_pixel(254, 255, {255, 255, 255, 255});
    const eng::SurfaceRef surface = SurfaceConversion::to_surface(image);
    ASSERT_TRUE(surface);
    const Image back = SurfaceConversion::to_image(surface.get());
    ASSERT_EQ(back.width(), 255);
    int wrong = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 255; ++x) {
            const eng::Rgba8 p = image.get_pixel(x, y);
            const uint32_t argb = SurfaceConversion::premultiply(p.r, p.g, p.b, p.a);
            uint8_t straight[4];
            // The expected way back starts from the premultiplied word and not from the source
            // pixel, since low alpha loses detail: red 200 under alpha 1 is stored as 1 and
            // returns as 255.
            SurfaceConversion::unpremultiply(argb, straight);
            const eng::Rgba8 q = back.get_pixel(x, y);
            if (pixel_at(surface, x, y) != argb ||
                q != eng::Rgba8{straight[0], straight[1], straight[2], straight[3]}) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(SurfaceConversion, OpaqueAndHalfAlphaPixelsSurviveTheRoundTrip) {
    Image image(3, 1, PixelFormat::RGBA8);
    image.set_pixel(0, 0, {12, 200, 99, 255});
    // Blue 128 under alpha 128 is stored as 64, and 64 * 255 / 128 = 127.5 rounds back up to 128.
    image.set_pixel(1, 0, {255, 0, 128, 128});
    image.set_pixel(2, 0, {40, 50, 60, 0});
    const eng::SurfaceRef surface = SurfaceConversion::to_surface(image);
    ASSERT_TRUE(surface);
    const Image back = SurfaceConversion::to_image(surface.get());
    ASSERT_EQ(back.width(), 3);
    EXPECT_EQ(back.get_pixel(0, 0), (eng::Rgba8{12, 200, 99, 255}));
    EXPECT_EQ(back.get_pixel(1, 0), (eng::Rgba8{255, 0, 128, 128}));
    EXPECT_EQ(back.get_pixel(2, 0), (eng::Rgba8{0, 0, 0, 0}));
}

TEST(SurfaceConversion, GreyImagesBecomeOpaqueGrey) {
    // L8 has one byte per pixel, so the bytes are set directly; 77 is 0x4d and must appear in red,
    // green and blue alike.
    Image image(2, 1, PixelFormat::L8);
    image.data()[0] = 0;
    image.data()[1] = 77;
    const eng::SurfaceRef surface = SurfaceConversion::to_surface(image);
    ASSERT_TRUE(surface);
    EXPECT_EQ(pixel_at(surface, 0, 0), 0xff000000u);
    EXPECT_EQ(pixel_at(surface, 1, 0), 0xff4d4d4du);
}

TEST(SurfaceConversion, TintMultipliesStraightChannelsAndBrightensAboveOne) {
    Image image(1, 1, PixelFormat::RGBA8);
    image.set_pixel(0, 0, {100, 200, 40, 255});
    const eng::SurfaceRef half = SurfaceConversion::to_surface(image, eng::Color(0.5, 1.0, 2.0, 1.0));
    EXPECT_EQ(pixel_at(half, 0, 0), 0xff32c850u);  // 50, 200, 80
    // Tripling gives 300, 600 and 120: the first two stop at 255 and the third is 0x78.
    const eng::SurfaceRef bright = SurfaceConversion::to_surface(image, eng::Color(3.0, 3.0, 3.0, 1.0));
    EXPECT_EQ(pixel_at(bright, 0, 0), 0xffffff78u);  // capped at full intensity
}

TEST(SurfaceConversion, EmptyOrForeignInputGivesNothing) {
    EXPECT_FALSE(SurfaceConversion::to_surface(Image()));
    EXPECT_FALSE(SurfaceConversion::make_surface(0, 10));
    EXPECT_TRUE(SurfaceConversion::to_image(nullptr).empty());
    // An A8 surface has one byte per pixel and no colour, so reading it as 32-bit words would give
    // nonsense and run past its rows.
    eng::SurfaceRef a8 = SurfaceConversion::adopt(cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4));
    EXPECT_TRUE(SurfaceConversion::to_image(a8.get()).empty());
}

// A picture that says where it changed is converted there only, into the cached surface, unless a painter
// still holds that surface; either way the surface matches a whole conversion.
TEST(TextureSurfaceCache, ConvertsOnlyTheChangedRectangleOfANewPicture) {
    // Two pictures made with the same shade are equal in every byte, so a pixel set afterwards is
    // their sole difference. Alpha runs from 100 to 105, which brings premultiplying into play.
    auto picture = [](uint8_t shade) {
        auto img = std::make_shared<Image>(6, 4, PixelFormat::RGBA8);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) img->set_pixel(x, y, eng::Rgba8{uint8_t(x * 40), uint8_t(y * 60), shade, uint8_t(100 + x)});
        }
        return img;
    };
    auto same_as_whole = [](const eng::SurfaceRef& s, const Image& img) {
        const eng::SurfaceRef whole = SurfaceConversion::to_surface(img, eng::Color(1, 0.5, 1));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                if (pixel_at(s, x, y) != pixel_at(whole, x, y)) return false;
            }
        }
        return true;
    };
    eng::TextureSurfaceCache cache;
    eng::Texture t = eng::Texture::create(picture(10));
    const eng::Color tint(1, 0.5, 1);
    // The returned surface is not kept, so the cache alone holds it and may write the next change
    // into it. Keeping it here would force a new surface, as `held` does further down.
    EXPECT_NE(cache.surface(t, tint), nullptr);
    auto next = picture(10);
    next->set_pixel(3, 2, eng::Rgba8{250, 250, 250, 250});
    // Right and bottom edges are exclusive, so 3, 2 to 4, 3 is just the one pixel changed above.
    t.set_image(next, eng::PixelRect::from_edges(3, 2, 4, 3));
    eng::SurfaceRef held = cache.surface(t, tint);
    EXPECT_EQ(cache.conversions(), 1u);
    EXPECT_EQ(cache.updates(), 1u);
    EXPECT_TRUE(same_as_whole(held, *next));

    auto third = picture(90);
    t.set_image(third, eng::PixelRect::from_edges(0, 0, 6, 4));
    const eng::SurfaceRef fresh = cache.surface(t, tint);  // `held` is still in use: a new surface
    EXPECT_NE(fresh, held);
    EXPECT_EQ(cache.conversions(), 2u);
    EXPECT_TRUE(same_as_whole(fresh, *third));
    // The surface a painter still holds keeps its old pixels, so a picture change cannot show up
    // in the middle of its drawing.
    EXPECT_TRUE(same_as_whole(held, *next));
}

// Over budget, the pictures of textures no handle keeps go first, however recently drawn; then the
// least recently used.
TEST(TextureSurfaceCache, PicturesOfGoneTexturesAreDroppedBeforeLiveOnes) {
    const auto texture = [] { return eng::Texture::create(std::make_shared<Image>(8, 8, PixelFormat::RGBA8)); };
    eng::TextureSurfaceCache cache(3 * 8 * 8 * 4);  // three pictures
    const eng::Texture oldest = texture();
    const eng::Texture older = texture();
    ASSERT_TRUE(cache.surface(oldest));
    ASSERT_TRUE(cache.surface(older));
    {
        // This texture is drawn last but its handle ends with the block. Going by recency alone,
        // the cache would drop `oldest` to make room for `next`.
        const eng::Texture gone = texture();
        ASSERT_TRUE(cache.surface(gone));
    }
    const eng::Texture next = texture();
    ASSERT_TRUE(cache.surface(next));
    EXPECT_EQ(cache.size(), 3u);
    const size_t made = cache.conversions();
    // These hits also set the order of use: `oldest` is touched first and becomes the next one to
    // go when `another` needs room.
    cache.surface(oldest);
    cache.surface(older);
    cache.surface(next);
    EXPECT_EQ(cache.conversions(), made);  // all three still cached

    const eng::Texture another = texture();
    ASSERT_TRUE(cache.surface(another));
    EXPECT_EQ(cache.size(), 3u);
    cache.surface(older);
    cache.surface(next);
    cache.surface(another);
    EXPECT_EQ(cache.conversions(), made + 1);  // the least recently used live one, `oldest`, went
}

}  // namespace
