/*
 * Checks a sprite that draws just the part of its picture holding visible texels. One test fixes
 * how that rectangle is found, the other renders the same pose with and without it and compares
 * the results.
 */
#include "render/jade_sprite.h"

#include <gtest/gtest.h>

#include "engine/ui/render_target.h"
#include "render/jade_spawner.h"
#include "support/image_compare.h"

namespace {

using eng::Rect2f;
using eng::Vec2f;

TEST(JadeSprite, ContentBoundsHoldEveryVisibleTexelWithAMargin) {
    eng::Image img(64, 32, eng::PixelFormat::RGBA8);
    EXPECT_EQ(lm::JadeSprite::content_bounds(img), Rect2f());
    // An alpha of 1 is enough to count as visible.
    img.set_pixel(10, 5, eng::Rgba8{255, 255, 255, 1});
    img.set_pixel(20, 30, eng::Rgba8{0, 0, 0, 200});
    // The texels span x 10 to 21 and y 5 to 31. Two texels of margin give 8 to 23, 15 wide, and 3
    // to 33, which is cut at the height of 32 and leaves 29.
    EXPECT_EQ(lm::JadeSprite::content_bounds(img), Rect2f(Vec2f(8, 3), Vec2f(15, 29)));  // held to the picture below
}

TEST(JadeSprite, DrawingTheContentLooksLikeDrawingTheWholePicture) {
    const eng::Texture picture = lm::JadeSpawner::texture_for_path(lm::JadeSpawner::SPRITE_PATHS_SE[3]);
    ASSERT_TRUE(picture);
    // Off-centre, rotated and scaled, so a content rectangle placed slightly wrong would show in
    // the pixels.
    auto draw = [&](bool content_only) {
        eng::RenderTarget target("T", 512, 384);
        target.set_transparent_background(true);
        eng::Sprite2D* s = content_only ? target.make_child<lm::JadeSprite>() : target.make_child<eng::Sprite2D>();
        if (content_only) static_cast<lm::JadeSprite*>(s)->set_content_rect(lm::JadeSprite::content_bounds(*picture.image()));
        s->set_texture(picture);
        s->set_position(Vec2f(250, 190));
        s->set_rotation(0.7f);
        s->set_uniform_scale(1.3f);
        target.render_now();
        return *target.texture().image();
    };
    // Compared as drawn over black: colours under an alpha of one or two levels round either way.
    auto over_black = [](const eng::Image& img) {
        eng::Image out(img.width(), img.height(), eng::PixelFormat::RGBA8);
        for (int64_t y = 0; y < img.height(); ++y) {
            for (int64_t x = 0; x < img.width(); ++x) {
                const eng::Rgba8 p = img.get_pixel(x, y);
                // Adding 127 rounds the division to the nearest level.
                auto pm = [&](uint8_t c) { return static_cast<uint8_t>((c * p.a + 127) / 255); };
                out.set_pixel(x, y, eng::Rgba8{pm(p.r), pm(p.g), pm(p.b), p.a});
            }
        }
        return out;
    };
    EXPECT_TRUE(testing_support::ImageCompare::matches(over_black(draw(true)), over_black(draw(false)),
                                                       "jade_sprite_content", 1, 0));
}

}  // namespace
