/*
 * Checks the canvas by drawing onto small in-memory images and reading pixels back. The first
 * tests compute by hand which pixels a rect, line, clip or tinted texture must touch and look at
 * both sides of each edge. The last draws a whole sheet of shapes, text, textures and nested
 * groups and compares it with a stored image. Transforms and clips form a stack on the canvas, so
 * each push needs its pop before later drawing is back in plain canvas coordinates.
 */
#include "engine/ui/cairo_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/material.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/texture_sampler.h"
#include "support/image_compare.h"
#include "ui_render_helpers.h"

namespace {

using eng::Color;
using eng::Rect2f;
using eng::Texture;
using eng::Transform2D;
using eng::Vec2f;
using testing_support::ImageCompare;
using ui_testing::INK;
using ui_testing::PAPER;
using ui_testing::JADE;
using ui_testing::RED;
using ui_testing::PI;

// A 4x4 checker of white and jade with a transparent corner texel.
Texture checker() {
    // Bytes go in row by row from the top, four to a texel. The corner at x = 3, y = 0 has an odd
    // sum, so it is a jade texel with alpha 0.
    std::vector<uint8_t> px;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool white = (x + y) % 2 == 0;
            px.insert(px.end(), {uint8_t(white ? 255 : 92), uint8_t(white ? 255 : 183), uint8_t(white ? 255 : 116),
                                 uint8_t(x == 3 && y == 0 ? 0 : 255)});
        }
    }
    return Texture::from_bytes(4, 4, eng::PixelFormat::RGBA8, px);
}

eng::Rgba8 at(const eng::Image& img, int x, int y) { return img.get_pixel(x, y); }

TEST(CairoCanvas, FilledAndOutlinedRectsCoverTheExpectedPixels) {
    ui_testing::TestCanvas canvas(40, 20, Color(1, 1, 1, 1));
    canvas->draw_rect(Rect2f(2, 2, 6, 6), Color(0, 0, 0, 1));
    // The right edge of the rect is x = 20, yet the line is drawn in column 19: a hairline stays
    // inside the rect, and column 20 remains white.
    canvas->draw_rect(Rect2f(12, 2, 8, 8), Color(0, 0, 0, 1), false, -1);  // hairline on the edge pixels
    // A width of 2 centred on the edge at x = 26 covers 25 to 27, so columns 25 and 26 are black,
    // and 24 and 27 stay white.
    canvas->draw_rect(Rect2f(26, 4, 8, 8), Color(0, 0, 0, 1), false, 2);   // straddles the edges
    const eng::Image img = canvas.image();
    EXPECT_EQ(at(img, 2, 2).r, 0);
    EXPECT_EQ(at(img, 7, 7).r, 0);
    // The far side is exclusive: 2 + 6 = 8 is the first pixel not covered.
    EXPECT_EQ(at(img, 8, 8).r, 255);
    EXPECT_EQ(at(img, 12, 5).r, 0);
    EXPECT_EQ(at(img, 19, 5).r, 0);
    EXPECT_EQ(at(img, 13, 5).r, 255);
    EXPECT_EQ(at(img, 20, 5).r, 255);
    EXPECT_EQ(at(img, 25, 8).r, 0);
    EXPECT_EQ(at(img, 26, 8).r, 0);
    EXPECT_EQ(at(img, 27, 8).r, 255);
    EXPECT_EQ(at(img, 24, 8).r, 255);
}

TEST(CairoCanvas, AliasedLinesThinnerThanAPixelStillShowEveryLine) {
    // A grid of one-unit lines drawn at content scale 0.47: each line lands one device pixel wide,
    // wherever it falls between pixel centres.
    ui_testing::TestCanvas canvas(200, 40, Color(1, 1, 1, 1));
    // At this scale a line of width 1 is 0.47 device pixels wide and could fall between two pixel
    // centres, which would make it vanish without antialiasing.
    canvas->push_transform(Transform2D::scaling(Vec2f(0.47f, 0.47f)));
    constexpr int LINES = 20;
    constexpr float STEP = 19.27f;  // 9.06 device pixels
    for (int k = 0; k < LINES; ++k) {
        const float x = 5.0f + STEP * static_cast<float>(k);
        canvas->draw_line(Vec2f(x, 0), Vec2f(x, 80), Color(0, 0, 0, 1), 1.0f);
    }
    canvas->pop_transform();
    const eng::Image img = canvas.image();
    for (int k = 0; k < LINES; ++k) {
        const float device_x = (5.0f + STEP * static_cast<float>(k)) * 0.47f;
        int dark = 0;
        // Five columns around the expected place are searched. The neighbouring lines are about 9
        // pixels away, so they can't be counted by mistake. Only pure black counts, so a result of
        // 1 rules out a missing line, a doubled line and one smeared over two grey columns.
        for (int x = static_cast<int>(device_x) - 2; x <= static_cast<int>(device_x) + 2; ++x) dark += at(img, x, 20).r == 0 ? 1 : 0;
        EXPECT_EQ(dark, 1) << "line " << k;
    }
}

TEST(CairoCanvas, TransformsAndClipsNestAndUnwind) {
    ui_testing::TestCanvas canvas(20, 20, Color(1, 1, 1, 1));
    canvas->push_transform(Transform2D::translation(Vec2f(10, 0)));
    // The clip is given in the coordinates of the current transform, so it covers x from 10 to 15
    // and y from 0 to 5 on the image.
    canvas->push_clip(Rect2f(0, 0, 5, 5));
    canvas->draw_rect(Rect2f(-10, -10, 40, 40), Color(0, 0, 0, 1));
    // A transform and a clip each count as one level.
    EXPECT_EQ(canvas->depth(), 2);
    canvas->pop_clip();
    canvas->pop_transform();
    canvas->pop_transform();  // one pop too many is ignored
    // This corner lies outside the clip and left of the translation, so it turns black at (0, 19)
    // only if both are really gone.
    canvas->draw_rect(Rect2f(0, 18, 2, 2), Color(0, 0, 0, 1));
    const eng::Image img = canvas.image();
    EXPECT_EQ(at(img, 10, 0).r, 0);
    EXPECT_EQ(at(img, 14, 4).r, 0);
    EXPECT_EQ(at(img, 15, 4).r, 255);
    EXPECT_EQ(at(img, 9, 0).r, 255);
    EXPECT_EQ(at(img, 0, 19).r, 0);

    canvas->push_transform(Transform2D::scaling(Vec2f(0, 0)));  // collapsed: draws nothing, no error state
    canvas->draw_rect(Rect2f(0, 0, 20, 20), Color(1, 0, 0, 1));
    canvas->pop_all();
    // Cairo keeps an error state once it is given a matrix that can't be inverted, and then
    // ignores all further drawing. This pixel shows that the collapsed scale never reached that
    // state.
    canvas->draw_rect(Rect2f(19, 0, 1, 1), Color(0, 0, 0, 1));
    const eng::Image after = canvas.image();
    EXPECT_EQ(at(after, 5, 10), (eng::Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(at(after, 19, 0).r, 0);
}

TEST(CairoCanvas, TextureModulateTintsAndFadesStraightColours) {
    const Texture white = Texture::from_bytes(1, 1, eng::PixelFormat::RGBA8, {255, 255, 255, 255});
    // The canvas starts fully transparent, so each pixel read back is the tinted texture alone,
    // with nothing mixed in from behind.
    ui_testing::TestCanvas canvas(4, 1, Color(0, 0, 0, 0));
    canvas->draw_texture_rect(white, Rect2f(0, 0, 1, 1), Color(1, 0.5, 0, 1));
    canvas->draw_texture_rect(white, Rect2f(1, 0, 1, 1), Color(1, 1, 1, 0.5));
    canvas->draw_texture_rect(white, Rect2f(2, 0, 1, 1), Color(0, 0, 1, 0.5));
    canvas->draw_texture_rect(Texture(), Rect2f(3, 0, 1, 1), Color(1, 1, 1, 1));  // null: nothing
    const eng::Image img = canvas.image();
    EXPECT_EQ(at(img, 0, 0), (eng::Rgba8{255, 128, 0, 255}));
    EXPECT_EQ(at(img, 1, 0), (eng::Rgba8{255, 255, 255, 128}));
    // The image holds straight colours: half-transparent blue reads (0, 0, 255, 128), where
    // premultiplied data would read (0, 0, 128, 128). 0.5 * 255 = 127.5 rounds up to 128.
    EXPECT_EQ(at(img, 2, 0), (eng::Rgba8{0, 0, 255, 128}));
    EXPECT_EQ(at(img, 3, 0).a, 0);
}

// Every shape call, textures stretched and by region with tints, a rotated group and a clipped group.
TEST(CairoCanvas, GoldenShapesTexturesRotationAndClip) {
    ui_testing::TestCanvas canvas(480, 260, PAPER);
    eng::CairoCanvas& c = *canvas;

    c.draw_rect(Rect2f(10, 10, 60, 40), JADE);
    c.draw_rect(Rect2f(80, 10, 60, 40), INK, false, 3);
    c.draw_rect(Rect2f(150, 10, 60, 40), INK, false, -1);
    c.draw_circle(Vec2f(245, 30), 20, Color(RED.r, RED.g, RED.b, 0.8));
    c.draw_arc(Vec2f(300, 30), 20, 0, 2 * PI, 33, INK, 2.4f, true);
    // With y pointing down, angles from PI to 2 * PI have a negative sine, so this is the upper
    // half of the circle.
    c.draw_arc(Vec2f(350, 36), 20, PI, 2 * PI, 18, RED, 3, true);
    c.draw_line(Vec2f(390, 10), Vec2f(470, 50), INK, 2, true);
    c.draw_line(Vec2f(390, 50), Vec2f(470, 50), INK, -1);

    // Closed star outline over a filled star.
    std::vector<Vec2f> star;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting at the top, with the radius switching between 34
        // at the tips and 14 at the notches. For i = 0 the point is (50, 71).
        const float a = -PI / 2 + i * PI / 5;
        const float r = i % 2 == 0 ? 34.0f : 14.0f;
        star.emplace_back(50 + r * std::cos(a), 105 + r * std::sin(a));
    }
    c.draw_colored_polygon(star, Color(0.89, 0.65, 0.17));
    // A polyline doesn't join its ends by itself, so the first point is repeated. The filled
    // polygon above closes on its own.
    star.push_back(star.front());
    c.draw_polyline(star, INK, 2, true);
    c.draw_polyline({Vec2f(100, 80), Vec2f(130, 130), Vec2f(160, 80), Vec2f(190, 130)}, RED, 4, true);

    const Texture tex = checker();
    // Without smoothing, each of the 4x4 texels becomes a 15x15 block with hard edges; the next
    // call uses the default filter for comparison.
    c.draw_texture_rect(tex, Rect2f(210, 75, 60, 60), Color(1, 1, 1, 1), nullptr, eng::TextureFilter::NEAREST);
    c.draw_texture_rect(tex, Rect2f(280, 75, 60, 60), Color(1, 1, 1, 1));
    // Only the middle 2x2 texels are taken, each stretched to 30x30, so the transparent corner
    // must not show.
    c.draw_texture_rect_region(tex, Rect2f(350, 75, 60, 60), Rect2f(1, 1, 2, 2), Color(1, 0.6, 0.6, 1), nullptr,
                               eng::TextureFilter::NEAREST);
    c.draw_texture_rect(tex, Rect2f(420, 75, 50, 60), Color(1, 1, 1, 0.4), nullptr, eng::TextureFilter::NEAREST);

    // A stamp turned -10 degrees about its centre.
    c.push_transform(Transform2D::translation(Vec2f(90, 200)) * Transform2D::rotation(-10 * PI / 180));
    c.draw_rect(Rect2f(-60, -20, 120, 40), Color(RED.r, RED.g, RED.b, 0.15));
    c.draw_rect(Rect2f(-60, -20, 120, 40), RED, false, 3);
    c.draw_string(eng::Font(), Vec2f(-60, 7), "出 价 ✓", eng::HorizontalAlignment::CENTER, 120, 20, RED);
    c.pop_transform();

    // Children clipped to a 140x70 frame; the circle and text run past it.
    c.draw_rect(Rect2f(190, 160, 140, 70), INK, false, 1);
    c.push_clip(Rect2f(190, 160, 140, 70));
    // The centre is the lower right corner of the clip, so only the upper left quarter of the
    // circle remains.
    c.draw_circle(Vec2f(330, 230), 45, JADE);
    c.draw_string(eng::Font(), Vec2f(200, 190), "裁剪 clipped text runs off", eng::HorizontalAlignment::LEFT, -1, 22,
                  INK);
    // Left in place, this clip would also cut the rotated group that follows.
    c.pop_clip();

    // A rotated clip: the clip turns with the transform.
    c.push_transform(Transform2D::translation(Vec2f(410, 195)) * Transform2D::rotation(PI / 6));
    c.push_clip(Rect2f(-30, -30, 60, 60));
    // The two rects reach 20 units past the clip on each side and meet at y = 0, so what shows is
    // a turned 60x60 square, half in each colour.
    c.draw_rect(Rect2f(-50, -50, 100, 50), JADE);
    c.draw_rect(Rect2f(-50, 0, 100, 50), Color(0.44, 0.64, 0.77));
    c.pop_clip();
    c.pop_transform();

    EXPECT_TRUE(ImageCompare::matches_golden(canvas.image(), "canvas_shapes"));
}

}  // namespace
