// Sprites of the scratch effects: each kind drawn from its sprite comes within the stated tolerance of the
// exact turned and scaled drawing (and a misplaced, wrong-sized or wrongly turned one does not), the same
// request reuses its picture, and the cache keeps to its slot and byte bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/numbers.h"
#include "engine/core/transform2d.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/surface_conversion.h"
#include "tests/ui/common/ink_difference.h"
#include "ui/common/effect_sprite_cache.h"
#include "ui/common/stone_view.h"

namespace {

using eng::Color;
using eng::Transform2D;
using eng::Vec2f;
using lm::EffectSpriteCache;
using lm::StoneView;
using stone_view_testing::ink_difference;
using stone_view_testing::InkDifference;

// The tolerance, in 1/255 per channel of the softened pixels (ink_difference.h) over the effect's box: a
// sprite differs from the exact drawing by at most 4 on average and 56 anywhere (half a turn step, a size
// step, one resampling more). Texts get 14 and 96: Cairo puts glyphs on whole pixels itself, so the exact
// text and the sprite's may stand a pixel apart.
struct Tolerance {
    double mean;
    int max;
};
constexpr Tolerance PICTURE_TOLERANCE{4.0, 56};
constexpr Tolerance TEXT_TOLERANCE{14.0, 96};

enum class What { PICTURE, BAR, DISC, TEXT };

struct Effect {
    const char* name;
    What what;
    const eng::Texture* source;  // pictures
    Vec2f size;                  // pictures and bars (width, length); discs: radius in x; texts: font size in x
    double angle;
    Color color;
};

const eng::Texture& first(const std::vector<eng::Texture>& pool) { return pool.front(); }

// The effect drawn as the view draws it without sprites, about `centre` under `device`.
void draw_exact(cairo_surface_t* surface, const Effect& e, const Transform2D& device, Vec2f centre, double alpha) {
    eng::CairoCanvas canvas(surface);
    canvas.push_transform(device);
    const Color c(e.color.r, e.color.g, e.color.b, alpha);
    switch (e.what) {
        case What::PICTURE:
            canvas.push_transform(Transform2D::translation(centre) * Transform2D::rotation(static_cast<float>(e.angle)));
            canvas.draw_texture_rect(*e.source, eng::Rect2f(e.size * -0.5f, e.size), c);
            break;
        case What::BAR: {
            const Vec2f half = Vec2f(0.0f, 0.5f * e.size.y).rotated(static_cast<float>(e.angle));
            canvas.draw_line(centre - half, centre + half, c, e.size.x, true);
            break;
        }
        case What::DISC:
            canvas.draw_circle(centre, e.size.x, c);
            break;
        case What::TEXT: {
            const float size = e.size.x;
            canvas.push_transform(Transform2D::translation(centre) * Transform2D::rotation(static_cast<float>(e.angle)));
            canvas.draw_string(eng::Font(), Vec2f(-1.175f * size, 0.43f * size), "涨", eng::HorizontalAlignment::CENTER,
                               2.35f * size, static_cast<int>(size), c);
            break;
        }
    }
    canvas.pop_all();
}

// The same from the cache; `placed` is where the sprite's centre landed once put on whole pixels.
bool draw_sprite(EffectSpriteCache& cache, cairo_surface_t* surface, const Effect& e, const Transform2D& device, Vec2f centre,
                 double alpha, Vec2f& placed) {
    const float s = device.x.x;
    const EffectSpriteCache::Sprite* sprite = nullptr;
    Vec2f shown;
    switch (e.what) {
        case What::PICTURE:
            shown = e.size * s;
            sprite = cache.picture(*e.source, e.color, shown, e.angle);
            break;
        case What::BAR:
            shown = e.size * s;
            sprite = cache.bar(shown.x, shown.y, e.angle, e.color);
            break;
        case What::DISC:
            shown = Vec2f(2.0f * e.size.x * s, 2.0f * e.size.x * s);
            sprite = cache.disc(e.size.x * s, e.color);
            break;
        case What::TEXT:
            sprite = cache.text(eng::Font(), "涨", static_cast<int>(std::lround(e.size.x * s)), 2.35f * e.size.x * s,
                                0.43f * e.size.x * s, e.color, e.angle);
            break;
    }
    if (!sprite) return false;
    const float scale = sprite->scale_for(shown);
    const Vec2f exact = device.xform(centre) + sprite->origin * scale;
    placed = device.affine_inverse().xform(device.xform(centre) +
                                           EffectSpriteCache::placement(*sprite, device, centre, scale).position - exact);
    eng::CairoCanvas canvas(surface);
    canvas.push_transform(device);
    EffectSpriteCache::draw(canvas, *sprite, device, centre, scale, alpha);
    canvas.pop_all();
    return true;
}

class EffectSpriteCacheTest : public ::testing::Test {
protected:
    // The sprite of `asked` at `centre` against the exact drawing of `exact` where the sprite landed, moved
    // by `off`: whole-pixel placement is how sprites are drawn, so it is left out here and bounded apart.
    InkDifference compare(const Effect& exact, const Effect& asked, const Transform2D& device, Vec2f centre,
                          Vec2f off = Vec2f(), double alpha = 0.8) {
        eng::SurfaceRef a = eng::SurfaceConversion::make_surface(320, 320);
        eng::SurfaceRef b = eng::SurfaceConversion::make_surface(320, 320);
        Vec2f placed;
        cache.begin_frame();
        EXPECT_TRUE(draw_sprite(cache, b.get(), asked, device, centre, alpha, placed));
        const Vec2f moved = device.basis_xform(placed - centre);
        EXPECT_LE(std::max(std::abs(moved.x), std::abs(moved.y)), 0.5f + 1e-3f);
        draw_exact(a.get(), exact, device, placed + off, alpha);
        return ink_difference(a.get(), b.get());
    }
    EffectSpriteCache cache;
};

TEST_F(EffectSpriteCacheTest, EachKindComesWithinTheToleranceOfTheExactDrawingAndAWrongSpriteDoesNot) {
    const Color dust(0.76, 0.68, 0.54, 1.0);
    const Color spark(1.0, 0.76, 0.15, 1.0);
    const Effect effects[] = {
        {"dust puff", What::PICTURE, &first(StoneView::dust_textures()), {84.0f, 84.0f}, 0.37, dust},
        {"debris fleck", What::PICTURE, &first(StoneView::debris_textures()), {43.0f, 43.0f}, 4.1, dust},
        {"small chunk", What::PICTURE, &first(StoneView::debris_textures()), {17.0f, 17.0f}, 2.2, dust},
        {"spark streak", What::PICTURE, &first(StoneView::spark_textures()), {6.0f, 47.0f}, 3.4, spark},
        {"spark point", What::PICTURE, &StoneView::spark_textures()[3], {10.5f, 10.5f}, 2.9, spark},
        {"trail", What::BAR, nullptr, {2.2f, 31.0f}, 0.9, spark},
        {"debris disc", What::DISC, nullptr, {4.3f, 0.0f}, 0.0, dust},
        {"rise text", What::TEXT, nullptr, {30.0f, 0.0f}, 0.21, Color(0.16, 1.0, 0.25, 1.0)},
    };
    const Vec2f centre(120.3f, 131.6f);
    for (const float scale : {1.0f, 1.5f}) {
        const Transform2D device = Transform2D::translation(Vec2f(7.0f, 3.0f)) * Transform2D::scaling(Vec2f(scale, scale));
        for (const Effect& e : effects) {
            SCOPED_TRACE(testing::Message() << e.name << " at scale " << scale);
            const Tolerance tolerance = e.what == What::TEXT ? TEXT_TOLERANCE : PICTURE_TOLERANCE;
            const InkDifference same = compare(e, e, device, centre);
            EXPECT_LE(same.mean, tolerance.mean);
            EXPECT_LE(same.max, tolerance.max);
            EXPECT_GT(same.box_pixels, 0);

            // Three pixels off, 30 % larger, or turned by a fifth of a right angle: outside the tolerance.
            Effect larger = e;
            larger.size = e.size * 1.3f;
            Effect turned = e;
            turned.angle = e.angle + 0.32;
            const std::vector<std::pair<const char*, InkDifference>> wrong = {
                {"moved", compare(e, e, device, centre, Vec2f(3.0f, 0.0f))},
                {"larger", compare(e, larger, device, centre)},
                {"turned", compare(e, turned, device, centre)},
            };
            for (const auto& [how, d] : wrong) {
                // Round things look the same turned.
                const bool round = e.what == What::DISC || std::string(e.name) == "spark point";
                if (round && std::string(how) == "turned") continue;
                EXPECT_TRUE(d.mean > tolerance.mean || d.max > tolerance.max) << how << ": mean " << d.mean << ", max " << d.max;
            }
        }
    }
}

TEST_F(EffectSpriteCacheTest, SizesAndTurnsGoInStepsAndTheSameRequestReusesItsPicture) {
    const struct {
        double px, step, expected;
    } sides[] = {{1.0, 1.06, 1.0}, {1.06, 1.06, 1.06}, {1.09, 1.06, 1.06}, {100.0, 1.15, std::pow(1.15, 33)}, {0.0, 1.06, 0.0}};
    for (const auto& c : sides) EXPECT_NEAR(EffectSpriteCache::quantized_side(c.px, c.step), c.expected, 1e-9) << c.px;
    const double step = eng::TAU / 32.0;
    const struct {
        double radians, expected;
    } angles[] = {{0.0, 0.0}, {0.4 * step, 0.0}, {0.6 * step, step}, {-0.6 * step, 31.0 * step}, {eng::TAU + 2.0 * step, 2.0 * step}};
    for (const auto& c : angles) EXPECT_NEAR(EffectSpriteCache::quantized_angle(c.radians, 32), c.expected, 1e-9) << c.radians;

    const eng::Texture& debris = first(StoneView::debris_textures());
    const Color tint(0.42, 0.32, 0.2, 1.0);
    const EffectSpriteCache::Sprite* made = cache.picture(debris, tint, Vec2f(40, 40), 1.0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(cache.renders(), 1u);
    // Any size of a square, a turn within the step and another alpha share it; another tint does not.
    EXPECT_EQ(cache.picture(debris, tint, Vec2f(71, 71), 1.0 + 0.4 * step), made);
    EXPECT_EQ(cache.picture(debris, Color(tint.r, tint.g, tint.b, 0.3), Vec2f(20, 20), 1.0), made);
    EXPECT_EQ(cache.renders(), 1u);
    EXPECT_NE(cache.picture(debris, Color(0.42, 0.35, 0.25, 1.0), Vec2f(40, 40), 1.0), made);
    EXPECT_EQ(cache.renders(), 2u);
    EXPECT_FLOAT_EQ(made->scale_for(Vec2f(48, 48)), 48.0f / 64.0f);  // made at the picture's own 64 pixels

    // A clear picture keeps its slot and shows nothing.
    const eng::Texture clear = eng::Texture::from_bytes(2, 2, eng::PixelFormat::RGBA8, std::vector<uint8_t>(16, 0));
    const EffectSpriteCache::Sprite* nothing = cache.picture(clear, tint, Vec2f(8, 8), 0.0);
    ASSERT_NE(nothing, nullptr);
    EXPECT_TRUE(nothing->blank);
    EXPECT_EQ(cache.picture(clear, tint, Vec2f(8, 8), 0.0), nothing);
    EXPECT_EQ(cache.renders(), 3u);
    // Nothing too large or degenerate is made.
    EXPECT_EQ(cache.bar(4.0f, 900.0f, 0.0, tint), nullptr);
    EXPECT_EQ(cache.bar(4.0f, 0.0f, 0.0, tint), nullptr);
    EXPECT_EQ(cache.disc(-1.0f, tint), nullptr);
}

TEST_F(EffectSpriteCacheTest, TheLeastRecentlyDrawnGoFirstWithinTheBoundsButNeverOneOfThisFrame) {
    const Color tint(1.0, 0.76, 0.15, 1.0);
    // Slots: thin bars, each of its own length and turn, one a frame.
    auto bar_in = [&](EffectSpriteCache& in, size_t i) {
        return in.bar(2.0f, static_cast<float>(std::pow(1.15, 2.0 + static_cast<double>(i % 30))),
                      static_cast<double>(i / 30) * eng::TAU / EffectSpriteCache::THIN_ANGLE_STEPS, tint);
    };
    auto bar_of = [&](size_t i) { return bar_in(cache, i); };
    const size_t many = EffectSpriteCache::SLOT_COUNT + 40;
    for (size_t i = 0; i < many; ++i) {
        cache.begin_frame();
        ASSERT_NE(bar_of(i), nullptr) << i;
        if (i % 100 == 0) bar_of(0);  // the first one is drawn now and then
    }
    EXPECT_EQ(cache.size(), EffectSpriteCache::SLOT_COUNT);
    const size_t renders = cache.renders();
    cache.begin_frame();
    bar_of(0);
    EXPECT_EQ(cache.renders(), renders);  // kept: drawn recently
    bar_of(1);
    EXPECT_EQ(cache.renders(), renders + 1);  // made again: it went first

    // Within one frame nothing drawn in it is pushed out: with every slot drawn, a new picture gets none.
    EffectSpriteCache full;
    auto full_bar = [&](size_t i) { return bar_in(full, i); };
    for (size_t i = 0; i < EffectSpriteCache::SLOT_COUNT; ++i) {
        if (i % EffectSpriteCache::RENDERS_PER_FRAME == 0) full.begin_frame();
        ASSERT_NE(full_bar(i), nullptr);
    }
    full.begin_frame();
    for (size_t i = 0; i < EffectSpriteCache::SLOT_COUNT; ++i) ASSERT_NE(full_bar(i), nullptr);
    EXPECT_EQ(full.renders(), EffectSpriteCache::SLOT_COUNT);
    EXPECT_EQ(full_bar(EffectSpriteCache::SLOT_COUNT), nullptr);

    // A frame makes at most its share of pictures; the next frame makes more.
    EffectSpriteCache fresh;
    auto disc_of = [&](size_t i) { return fresh.disc(3.0f, Color(static_cast<double>(i) / 255.0, 0.5, 0.5, 1.0)); };
    fresh.begin_frame();
    size_t made = 0;
    for (size_t i = 0; i < 2 * EffectSpriteCache::RENDERS_PER_FRAME; ++i) made += disc_of(i) ? 1 : 0;
    EXPECT_EQ(made, EffectSpriteCache::RENDERS_PER_FRAME);
    fresh.begin_frame();
    EXPECT_NE(disc_of(2 * EffectSpriteCache::RENDERS_PER_FRAME), nullptr);

    // Bytes: large turned squares in many tints.
    EffectSpriteCache big;
    const eng::Texture& dust = first(StoneView::dust_textures());
    size_t shown = 0;
    for (int i = 0; i < 200; ++i) {
        big.begin_frame();
        shown += big.picture(dust, Color(0.5 + 0.002 * i, 0.5, 0.5, 1.0), Vec2f(90, 90), 0.7) ? 1 : 0;
        EXPECT_LE(big.bytes(), EffectSpriteCache::BUDGET_BYTES);
    }
    EXPECT_EQ(shown, 200u);
    EXPECT_LT(big.size(), 200u);
}

}  // namespace
