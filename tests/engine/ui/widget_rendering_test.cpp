// Real controls drawn through the Cairo canvas with the Pango measurer: labels, buttons and a texture
// rect shaded by a material.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/material.h"
#include "engine/ui/panel.h"
#include "engine/ui/pango_text_measure.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/texture_sampler.h"
#include "support/image_compare.h"
#include "ui_render_helpers.h"

namespace {

using eng::Color;
using eng::Label;
using eng::Rect2f;
using eng::SceneTree;
using eng::StyleBox;
using eng::Texture;
using eng::Vec2f;
using testing_support::ImageCompare;
using ui_testing::INK;
using ui_testing::PAPER;
using ui_testing::BLUE;
using ui_testing::MAT;

// The text measurer is process-wide state, so each test installs the Pango one and clears it
// afterwards. Without the reset, a later test in the same binary would measure text with whatever
// this one left behind.
class WidgetRendering : public ::testing::Test {
protected:
    void SetUp() override { eng::PangoTextMeasure::install(); }
    void TearDown() override { eng::TextMeasure::set_current(nullptr); }
};

eng::StyleBoxRef box(const Color& fill, float border, float radius, float bottom, float shadow) {
    StyleBox b = StyleBox::flat(fill);
    b.border_color = INK;
    b.set_border_width_all(border);
    // Must follow set_border_width_all, which would otherwise overwrite it. With border 3 and
    // bottom 5 the box gets a thicker lower edge.
    b.border_width[eng::SIDE_BOTTOM] = bottom;
    b.set_corner_radius_all(radius);
    b.shadow_color = Color(0, 0, 0, 0.25);
    b.shadow_size = shadow;
    b.shadow_offset = Vec2f(0, 3);
    b.content_margin[eng::SIDE_LEFT] = b.content_margin[eng::SIDE_RIGHT] = 20;
    b.content_margin[eng::SIDE_TOP] = b.content_margin[eng::SIDE_BOTTOM] = 11;
    return eng::make_style_box(b);
}

// A stone-like silhouette (an ellipse) with a soft edge, as a one-channel mask.
Texture silhouette(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Samples at the pixel centre and maps it to -1..1. For w = 128, x = 0 gives u = 0.5 /
            // 128 * 2 - 1 = -0.992, and x = 127 gives +0.992, so the shape is symmetric.
            const double u = (x + 0.5) / w * 2.0 - 1.0;
            const double v = (y + 0.5) / h * 2.0 - 1.0;
            // d is 1 at the centre and 0 on the outline. The factor 1.2 flattens the shape: it
            // reaches u = ±1 sideways, but only about v = ±0.91 up and down.
            const double d = 1.0 - std::sqrt(u * u + v * v * 1.2);
            // Coverage ramps from 0 to 255 while d goes from 0 to 0.05. For example, d = 0.025
            // gives 127.5, which the cast truncates to 127.
            px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(d <= 0 ? 0 : (d >= 0.05 ? 255 : d / 0.05 * 255));
        }
    }
    return Texture::from_bytes(w, h, eng::PixelFormat::L8, px);
}

// Diagonal bands of jade greens: the picture the clip material shades.
Texture jade_field(int w, int h) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer division makes the bands 12 pixels wide along x + y: sums 0 to 11 give the
            // dark green, 12 to 23 the light one, 24 to 35 the dark one again.
            const bool band = ((x + y) / 12) % 2 == 0;
            px.insert(px.end(), {uint8_t(band ? 92 : 200), uint8_t(band ? 183 : 235), uint8_t(band ? 116 : 189), 255});
        }
    }
    return Texture::from_bytes(w, h, eng::PixelFormat::RGBA8, px);
}

// Shows the texture only inside the silhouette contracted by inner_clip_uv, tinted by a colour.
void register_clip_shader() {
    // The outer function reads the material's parameters once and returns the function that shades
    // one pixel. That inner function captures by value, so it holds no reference to the material
    // or to these locals.
    eng::ShaderRegistry::register_shader("tests/field_clip", [](const eng::Material& m) {
        eng::TextureSampler shape(m.get_texture("shell_silhouette"));
        const Vec2f inset = m.get_vec2("inner_clip_uv");
        const Color tint = m.get_color("tint", Color(1, 1, 1, 1));
        return [shape, inset, tint](const eng::PixelInput& in) {
            float inside = shape.sample_red(in.uv);
            // Shifting the lookup by the inset in four directions and keeping the smallest
            // coverage shrinks the shape. A pixel stays opaque only where it and all four
            // neighbours at that distance lie inside the mask.
            const Vec2f probes[] = {Vec2f(inset.x, 0), Vec2f(-inset.x, 0), Vec2f(0, inset.y), Vec2f(0, -inset.y)};
            for (const Vec2f& d : probes) {
                const Vec2f p = in.uv + d;
                const bool out = p.x < 0 || p.y < 0 || p.x > 1 || p.y > 1;  // outside the picture: outside the stone
                // At uv.x = 0.05 with an inset of 9/128 = 0.07, the left probe lands at -0.02 and
                // forces the result to 0, whatever the mask holds there.
                inside = std::fmin(inside, out ? 0.0f : shape.sample_red(p));
            }
            Color c = in.texel * tint;
            // Only alpha is scaled, so the soft edge fades into what lies behind the picture and
            // does not darken the colour.
            c.a *= inside;
            return c;
        };
    });
}

// Builds one scene, lays it out with a single frame and compares the drawing with one stored
// image. Moving or restyling any control here therefore calls for a new golden image.
TEST_F(WidgetRendering, GoldenLabelsButtonsAndMaterial) {
    register_clip_shader();
    SceneTree tree;
    tree.set_viewport_size(Vec2f(520, 300));
    auto* background = tree.root()->make_child<eng::Panel>();
    background->add_theme_stylebox_override("panel", eng::make_style_box(StyleBox::flat(MAT)));
    background->set_size(Vec2f(520, 300));

    auto* card = tree.root()->make_child<eng::Panel>();
    card->add_theme_stylebox_override("panel", box(PAPER, 3, 7, 3, 3));
    card->set_position(Vec2f(12, 12));
    card->set_size(Vec2f(250, 276));

    auto* title = card->make_child<Label>("", "翡翠原石 · Jade");
    title->set_font_size(24);
    title->set_font_color(INK);
    title->set_position(Vec2f(14, 10));

    auto* wrapped = card->make_child<Label>("", "刮开外皮看看里面的翡翠，scratch the rough skin to see the jade inside ✓");
    wrapped->set_font_size(16);
    wrapped->set_font_color(INK);
    wrapped->set_autowrap_mode(Label::AutowrapMode::WORD_SMART);
    wrapped->set_position(Vec2f(14, 48));
    // The card is 250 wide, so x = 14 and a width of 222 leave 14 free on the right as well. The
    // height of 10 is less than one line of this text, while the wrapped text needs several.
    wrapped->set_size(Vec2f(222, 10));

    auto* cut = card->make_child<Label>("", "A very long caption that overruns → 很长");
    cut->set_font_size(16);
    cut->set_font_color(Color(0.6, 0.18, 0.12));
    cut->set_clip_text(true);
    // The caption is wider than 222, so this label exercises the shortened form with an ellipsis
    // where the one above exercises wrapping.
    cut->set_text_overrun_behavior(Label::OverrunBehavior::TRIM_ELLIPSIS);
    cut->set_position(Vec2f(14, 140));
    cut->set_size(Vec2f(222, 24));

    auto* centred = card->make_child<Label>("", "居中 −35 …");
    centred->set_font_size(18);
    centred->set_font_color(INK);
    centred->set_horizontal_alignment(eng::HorizontalAlignment::CENTER);
    centred->set_position(Vec2f(14, 170));
    centred->set_size(Vec2f(222, 26));

    // The buttons get no position or size of their own; the container places them side by side, 10
    // apart.
    auto* row = card->make_child<eng::HBoxContainer>();
    row->set_position(Vec2f(14, 214));
    row->set_separation(10);
    auto* buy = row->make_child<eng::Button>("", "出 价");
    // A radius of 999 is far beyond half the button's height, which asks for fully rounded ends
    // whatever size the text gives the button.
    buy->add_theme_stylebox_override("normal", box(BLUE, 3, 999, 5, 4));
    buy->add_theme_color_override("font_color", INK);
    buy->set_font_size(20);
    auto* off = row->make_child<eng::Button>("", "认输");
    off->add_theme_stylebox_override("normal", box(BLUE, 3, 999, 5, 4));
    // The disabled look is a separate style box, grey and without a shadow, so the image shows
    // whether the button picks it over the blue "normal" one once it is disabled.
    off->add_theme_stylebox_override("disabled", box(Color(0.8, 0.8, 0.78), 3, 999, 5, 0));
    off->add_theme_color_override("font_disabled_color", Color(INK.r, INK.g, INK.b, 0.72));
    off->set_font_size(20);
    off->set_disabled(true);

    // The jade field clipped to a stone silhouette, shaded at the texture's 128x96 and stretched.
    auto* field = tree.root()->make_child<eng::TextureRect>();
    field->set_texture(jade_field(128, 96));
    field->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
    field->set_position(Vec2f(280, 20));
    // 224 / 128 and 168 / 96 are both 1.75, so the picture is stretched without distortion. The
    // smaller copy below keeps the proportions too, at 0.9375.
    field->set_size(Vec2f(224, 168));
    auto material = std::make_shared<eng::Material>("tests/field_clip");
    material->set_texture("shell_silhouette", silhouette(128, 96));
    // The inset is given in texture coordinates, so nine texels are divided by the width for x and
    // by the height for y. One common value would shrink the two axes by different numbers of
    // texels.
    material->set_vec2("inner_clip_uv", Vec2f(9.0f / 128, 9.0f / 96));
    material->set_color("tint", Color(1.0, 0.95, 0.85));
    field->set_material(material);

    auto* plain = tree.root()->make_child<eng::TextureRect>();  // the same picture without a material
    plain->set_texture(jade_field(128, 96));
    plain->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
    plain->set_position(Vec2f(330, 200));
    plain->set_size(Vec2f(120, 90));

    // The frame comes before the line count and the drawing, since both depend on the layout.
    tree.run_frame();
    EXPECT_GE(wrapped->line_count(), 3);
    eng::ScreenRenderer screen(tree);
    screen.render();
    EXPECT_TRUE(ImageCompare::matches_golden(screen.image(), "widgets_labels_buttons_material"));
    // The registry outlives the test. The checks above are EXPECTs, which do not return early, so
    // this cleanup also runs when the image differs.
    eng::ShaderRegistry::unregister_shader("tests/field_clip");
}

}  // namespace
