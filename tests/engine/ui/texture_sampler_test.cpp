/*
 * Samples tiny hand-made textures and checks the blended or wrapped channel values, then puts the
 * texture handle through building from bytes, swapping its picture, loading resources and tracking
 * changes. A TextureSampler is made over a Texture and reads its bytes as fractions from 0 to 1.
 * Copies of a handle share one identity, so a picture set through one is seen through the other
 * under a higher version. That version is also the key for asking which rectangle has changed
 * since.
 */
#include "engine/ui/texture_sampler.h"

#include <gtest/gtest.h>

namespace {

using eng::TextureSampler;
using eng::TextureWrap;
using eng::Vec2f;

// A 2x1 grey picture: black on the left texel, white on the right.
eng::Texture two_texels() { return eng::Texture::from_bytes(2, 1, eng::PixelFormat::L8, {0, 255}); }

TEST(TextureSampler, BilinearBlendsBetweenTexelCentres) {
    const TextureSampler s(two_texels());
    struct Case {
        float u;
        TextureWrap wrap;
        float red;
    };
    // With two columns, u maps to the column position u * 2 - 0.5, so u 0.5 gives 0.5, half way
    // between the centres. Under REPEAT u 0 gives -0.5, between column -1, which wraps to the
    // white column 1, and the black column 0.
    const Case cases[] = {
        {0.25f, TextureWrap::CLAMP, 0.0f},   // centre of the left texel
        {0.75f, TextureWrap::CLAMP, 1.0f},   // centre of the right texel
        {0.5f, TextureWrap::CLAMP, 0.5f},    // half way
        {0.0f, TextureWrap::CLAMP, 0.0f},    // the edge holds the edge texel
        {1.0f, TextureWrap::CLAMP, 1.0f},
        {-3.0f, TextureWrap::CLAMP, 0.0f},   // far outside
        {0.0f, TextureWrap::REPEAT, 0.5f},   // the left edge blends with the right texel across the seam
        {1.25f, TextureWrap::REPEAT, 0.0f},  // one whole repeat later
        {-0.25f, TextureWrap::REPEAT, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(s.sample_red(Vec2f(c.u, 0.5f), c.wrap), c.red, 1e-5) << c.u;
        EXPECT_NEAR(s.sample(Vec2f(c.u, 0.5f), c.wrap).g, c.red, 1e-5) << c.u;
    }
    EXPECT_FLOAT_EQ(s.sample(Vec2f(0.4f, 0.5f)).a, 1.0f);  // grey reads opaque
}

TEST(TextureSampler, ReadsStraightRgbaTexelsAndWrapsIndices) {
    const eng::Texture t = eng::Texture::from_bytes(2, 2, eng::PixelFormat::RGBA8,
                                                    {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 9, 9, 9, 0});
    const TextureSampler s(t);
    // Green reads a full 1.0 beside an alpha of about 0.5: colours are not multiplied by alpha.
    EXPECT_FLOAT_EQ(s.texel(1, 0).g, 1.0f);
    EXPECT_NEAR(s.texel(1, 0).a, 128.0 / 255.0, 1e-6);
    EXPECT_FLOAT_EQ(s.texel(-1, 0, TextureWrap::REPEAT).g, 1.0f);  // -1 wraps to column 1
    EXPECT_FLOAT_EQ(s.texel(-1, 0, TextureWrap::CLAMP).r, 1.0f);   // -1 clamps to column 0
    EXPECT_FLOAT_EQ(s.texel(0, 5, TextureWrap::CLAMP).b, 1.0f);    // row 5 clamps to row 1
    // u 0.75 is the centre of column 1 and v 0.5 lies between the rows, so alpha is the mean of
    // 128 and 0 over 255, about 0.251.
    EXPECT_NEAR(s.sample_alpha(Vec2f(0.75f, 0.5f)), (128.0 / 255.0 + 0.0) / 2.0, 1e-5);
}

TEST(TextureSampler, MissingPicturesSampleTransparentAndOddPositionsStayInside) {
    const TextureSampler none(eng::Texture{});
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.sample(Vec2f(0.5f, 0.5f)), eng::Color(0, 0, 0, 0));
    const TextureSampler s(two_texels());
    // A huge position must be clamped while still a float, since converting an out-of-range float
    // to an integer is undefined in C++.
    EXPECT_NEAR(s.sample_red(Vec2f(1e30f, 0.5f), TextureWrap::CLAMP), 1.0f, 1e-6);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so this also fails if NaN leaks into the result.
    EXPECT_GE(s.sample_red(Vec2f(nan, nan), TextureWrap::REPEAT), 0.0f);
}

TEST(Texture, BuffersOfTheWrongLengthMakeNoTexture) {
    // Two by two L8 texels need 4 bytes, so 3 are refused; a 0 by 0 picture is refused even though
    // its empty buffer fits.
    EXPECT_TRUE(eng::Texture::from_bytes(2, 2, eng::PixelFormat::L8, {1, 2, 3}).is_null());
    EXPECT_TRUE(eng::Texture::from_bytes(0, 0, eng::PixelFormat::RGBA8, {}).is_null());
    const eng::Texture ok = eng::Texture::from_bytes(2, 2, eng::PixelFormat::L8, {1, 2, 3, 4});
    ASSERT_FALSE(ok.is_null());
    EXPECT_EQ(ok.size(), Vec2f(2, 2));
}

TEST(Texture, ReplacingThePictureKeepsTheIdAndRaisesTheVersion) {
    eng::Texture a = two_texels();
    eng::Texture copy = a;
    const int64_t id = a.id();
    const int64_t version = a.version();
    a.set_image(std::make_shared<const eng::Image>(4, 3, eng::PixelFormat::RGBA8));
    EXPECT_EQ(copy.id(), id);
    EXPECT_EQ(copy.version(), version + 1);
    EXPECT_EQ(copy.size(), Vec2f(4, 3));
    EXPECT_NE(two_texels().id(), id);
}

TEST(Texture, LoadsPngResourcesAndMissesQuietly) {
    EXPECT_TRUE(eng::Texture::load("assets/no/such/picture.png").is_null());
    EXPECT_TRUE(eng::Texture::load("").is_null());
}

// Side by side or one after another, each path gets its own picture (or its reason) in its place.
TEST(Texture, LoadManyKeepsThePathsOrderWhateverTheThreads) {
    const std::vector<std::string> paths = {"assets/stone/variants/stone_00.png", "assets/no/such/picture.png",
                                            "assets/stone/variants/stone_01.png", "assets/stone/variants/stone_02.png"};
    for (int threads : {1, 3, 8}) {
        std::vector<std::string> why;
        const std::vector<eng::Texture> loaded = eng::Texture::load_many(paths, threads, &why);
        ASSERT_EQ(loaded.size(), paths.size()) << threads;
        ASSERT_EQ(why.size(), paths.size()) << threads;
        for (size_t i = 0; i < paths.size(); ++i) {
            // The single load is the reference, so the outcome for a path is compared, not
            // assumed.
            const eng::Texture one = eng::Texture::load(paths[i]);
            EXPECT_EQ(static_cast<bool>(loaded[i]), static_cast<bool>(one)) << paths[i];
            EXPECT_EQ(why[i].empty(), static_cast<bool>(one)) << paths[i];
            if (one) {
                EXPECT_EQ(loaded[i].resource_path(), paths[i]);
                EXPECT_EQ(loaded[i].image()->bytes(), one.image()->bytes()) << paths[i];
            }
        }
    }
    EXPECT_TRUE(eng::Texture::load_many({}, 4).empty());
}

}  // namespace

namespace {

// An empty rectangle means nothing changed since that version, while no value means the history
// cannot tell.
TEST(Texture, RemembersWhereRecentPicturesChanged) {
    using eng::PixelRect;
    auto picture = [](int w, int h) { return std::make_shared<const eng::Image>(w, h, eng::PixelFormat::L8); };
    eng::Texture t = eng::Texture::create(picture(8, 8));
    const int64_t made = t.version();
    t.set_image(picture(8, 8), PixelRect::from_edges(1, 1, 3, 3));
    const int64_t first = t.version();
    t.set_image(picture(8, 8), PixelRect::from_edges(5, 6, 12, 7));  // cut to the picture
    const int64_t second = t.version();
    EXPECT_EQ(t.changed_since(second), PixelRect{});
    EXPECT_EQ(t.changed_since(first), PixelRect::from_edges(5, 6, 8, 7));
    // Both changes join into the smallest rectangle around them: 1,1 to 3,3 and 5,6 to 8,7 give
    // 1,1 to 8,7.
    EXPECT_EQ(t.changed_since(made), PixelRect::from_edges(1, 1, 8, 7));
    EXPECT_FALSE(t.changed_since(made - 1));   // before the first picture
    EXPECT_FALSE(t.changed_since(second + 1));  // a version it never had

    t.set_image(picture(8, 8));  // no rectangle: all of it
    EXPECT_EQ(t.changed_since(second), PixelRect::from_edges(0, 0, 8, 8));
    const int64_t third = t.version();
    // These 16 changes can still be followed back to third, but second lies 17 changes back and
    // has dropped out of the history.
    for (int i = 0; i < 16; ++i) t.set_image(picture(8, 8), PixelRect::from_edges(0, 0, 1, 1));
    EXPECT_FALSE(t.changed_since(second));  // too long ago
    EXPECT_EQ(t.changed_since(third), PixelRect::from_edges(0, 0, 1, 1));

    const int64_t before_resize = t.version();
    // A new size ends the history even with a rectangle given, as old coordinates no longer fit
    // the picture.
    t.set_image(picture(4, 4), PixelRect::from_edges(0, 0, 1, 1));
    EXPECT_FALSE(t.changed_since(before_resize));
    EXPECT_EQ(t.changed_since(t.version()), PixelRect{});
    EXPECT_FALSE(eng::Texture().changed_since(0));
}

}  // namespace
