/*
 * Checks the jade shaders by comparing evaluated pixels with values worked out here, then checks
 * how jade is cut to the stone's outline. The remap and neutral base tests rely on formulas, the
 * crack test compares two crack sizes on one sprite, and the field tests look for spills past the
 * rim and holes inside it. The last test holds the cached clip mask against a plain nine-read
 * reference and accepts no difference. The fixture installs the shaders before its tests evaluate
 * a material.
 */
#include "render/jade_shaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/stone_data.h"
#include "engine/ui/channel_plane.h"
#include "engine/ui/material.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/node2d.h"
#include "engine/ui/render_target.h"
#include "render/jade_clip_mask.h"
#include "render/jade_spawner.h"
#include "render/stone_picture.h"
#include "render/stone_texture_factory.h"
#include "systems/runtime/stone_generator.h"

namespace {

using eng::Color;
using eng::Image;
using eng::Material;
using eng::Texture;
using eng::Vec2f;
using lm::JadeShaders;
using lm::JadeSpawner;

class JadeShading : public ::testing::Test {
protected:
    void SetUp() override { JadeShaders::ensure_installed(); }
    Image evaluate(const Material& m, const Texture& t) { return *evaluator.evaluate(m, t); }
    eng::MaterialEvaluator evaluator;
};

// Packs the pixels row by row as four bytes each, so px needs w * h entries, with pixel (x, y) at
// y * w + x.
Texture picture(int w, int h, const std::vector<eng::Rgba8>& px) {
    std::vector<uint8_t> bytes;
    for (const auto& p : px) bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    return Texture::from_bytes(w, h, eng::PixelFormat::RGBA8, std::move(bytes));
}

// Smooth step behind the expected values: 0 up to a, 1 from b on, eased between, with 0.5 at the
// midpoint. a and b must differ because of the division.
double s(double a, double b, double x) {
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

TEST_F(JadeShading, RemapTakesToneThroughTheRampAndDensityIntoAlpha) {
    // Tone t in grey, density a in alpha; a grey ramp so the colour is the lightness alone.
    const Texture sprite = picture(4, 1, {{153, 153, 153, 10}, {153, 153, 153, 200}, {230, 230, 230, 255}, {51, 51, 51, 128}});
    std::vector<uint8_t> ramp(256 * 4);
    // Entry i holds grey i, so the ramp lookup returns the lightness it is given and the formulas
    // below can be checked directly.
    for (int i = 0; i < 256; ++i) ramp[i * 4] = ramp[i * 4 + 1] = ramp[i * 4 + 2] = static_cast<uint8_t>(i), ramp[i * 4 + 3] = 255;
    Material m(JadeShaders::REMAP_SHADER_ID);
    m.set_texture("gradient_lut", Texture::from_bytes(256, 1, eng::PixelFormat::RGBA8, ramp));
    m.set_color("tint_modulate", Color(1.0, 0.5, 1.0));
    m.set_float("max_alpha", 0.9);
    m.set_float("edge_threshold", 0.055);
    m.set_float("density_power", 0.82);
    m.set_float("saturation_mix", 1.0);
    m.set_float("jade_light", 0.2);
    m.set_float("tone_scale", 1.1);
    const Image out = evaluate(m, sprite);
    EXPECT_EQ(out.get_pixel(0, 0).a, 0);  // below the edge threshold
    for (int x : {1, 2, 3}) {
        const eng::Rgba8 in = sprite.image()->get_pixel(x, 0);
        const double t = in.r / 255.0, a = in.a / 255.0;
        // For x = 1, a is 200/255 = 0.784. The edge ramp has already reached 1 at 0.175, so alpha
        // is 0.9 * 0.784^0.82 = 0.737, about 188 of 255.
        const double alpha = 0.9 * std::pow(a, 0.82) * s(0.055, 0.175, a);
        // With t = 153/255 = 0.6 this is 0.66 * 0.86 = 0.568, so red is near 145 and green, halved
        // by the tint, near 72.
        const double v = t * 1.1 * (0.5 + 0.6 * t);
        // Sheen begins above tone 0.82, so of the three pixels checked just the 230 one (t =
        // 0.902) gets it, about 0.087. It mixes towards white after the tint, which is why green
        // uses v * 0.5 in both places.
        const double sheen = 0.2 * s(0.82, 1.0, t);
        SCOPED_TRACE(x);
        EXPECT_NEAR(out.get_pixel(x, 0).a, alpha * 255, 1.0);
        EXPECT_NEAR(out.get_pixel(x, 0).r, std::min(1.0, v + (1 - v) * sheen) * 255, 1.0);
        EXPECT_NEAR(out.get_pixel(x, 0).g, std::min(1.0, v * 0.5 + (1 - v * 0.5) * sheen) * 255, 1.0);
    }
    // A light base thins the deep tones; a dark slab lightens the layer.
    m.set_float("light_base_visibility", 1.28);
    const Image thin = evaluate(m, sprite);
    EXPECT_LT(thin.get_pixel(3, 0).a, out.get_pixel(3, 0).a);
    // Set to 0.0 so that the thinning does not carry over into the comparison for
    // material_visibility.
    m.set_float("light_base_visibility", 0.0);
    m.set_float("material_visibility", 1.2);
    EXPECT_GT(evaluate(m, sprite).get_pixel(1, 0).r, out.get_pixel(1, 0).r);
}

TEST_F(JadeShading, BaseNeutralTintsDensityAndWhitensTheBrightestFlecks) {
    const Texture base = picture(3, 1, {{0, 0, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}});
    Material m(JadeShaders::BASE_NEUTRAL_SHADER_ID);
    m.set_color("tier_tint", Color(0.8, 0.6, 0.4));
    m.set_float("max_alpha", 1.0);
    m.set_float("low_density_floor", 0.48);
    const Image out = evaluate(m, base);
    EXPECT_NEAR(out.get_pixel(0, 0).r, 0.8 * 0.48 * 255, 1.0);
    // Density 128/255 fills half of the 0.52 above the floor, so 0.6 * 0.741 * 255 is about 113.
    // The black pixel before it has just the floor: 0.8 * 0.48 * 255, about 98.
    EXPECT_NEAR(out.get_pixel(1, 0).g, 0.6 * (0.48 + 0.52 * 128 / 255.0) * 255, 1.0);
    // Full density moves the tint 35 percent of the way to white: 0.4 + 0.6 * 0.35 = 0.61, about
    // 156.
    EXPECT_NEAR(out.get_pixel(2, 0).b, (0.4 + 0.6 * 0.35) * 255, 1.0);
    EXPECT_EQ(out.get_pixel(2, 0).a, 255);
}

TEST_F(JadeShading, CrackInkDrawsADarkCoreWithALightHaloAndBigCracksReachFurther) {
    const Texture sprite = JadeSpawner::texture_for_path(JadeSpawner::SPRITE_PATHS_LIE[0]);
    ASSERT_TRUE(sprite);
    lm::StoneLayerData small_layer, big_layer;
    small_layer.crack_size = lm::StoneLayerData::CrackSize::SMALL;
    big_layer.crack_size = lm::StoneLayerData::CrackSize::BIG;
    const Image small = evaluate(*JadeSpawner::crack_material_for_layer(small_layer, sprite), sprite);
    const Image big = evaluate(*JadeSpawner::crack_material_for_layer(big_layer, sprite), sprite);
    const Image& in = *sprite.image();
    int64_t small_cover = 0, big_cover = 0, inked = 0, dark = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            small_cover += small.get_pixel(x, y).a > 8;
            big_cover += big.get_pixel(x, y).a > 8;
            const eng::Rgba8 p = in.get_pixel(x, y);
            if (p.a > 200 && p.r < 20) {  // the middle of the ink line
                ++inked;
                const eng::Rgba8 o = big.get_pixel(x, y);
                dark += o.r < 40 && o.a > 150;
            }
            // Staying 5 pixels off the border keeps the 9 by 9 search inside the 256 by 256
            // sprite. A clear pixel with no ink within 4 pixels must stay clear, which bounds how
            // far the halo may spread.
            if (p.a == 0 && x > 4 && y > 4 && x < 251 && y < 251) {
                bool near = false;
                for (int dy = -4; dy <= 4 && !near; ++dy)
                    for (int dx = -4; dx <= 4 && !near; ++dx) near = in.get_pixel(x + dx, y + dy).a > 0;
                if (!near) {
                    EXPECT_EQ(big.get_pixel(x, y).a, 0) << x << "," << y;
                }
            }
        }
    }
    // Without this, a sprite with no inked pixels would pass the next check as 0 == 0.
    ASSERT_GT(inked, 50);
    EXPECT_EQ(dark, inked);
    EXPECT_GT(big_cover, small_cover + small_cover / 4);
}

// A silhouette whose left half is the stone: the field and every sprite are cut at the same line, a
// margin left of it, whatever the sprite's turn.
TEST_F(JadeShading, SpritesAndFieldAreClippedAtTheSameRimWhateverTheirTurn) {
    // Columns 0 to 299 and rows 21 to 363 are opaque, so the stone runs up to the left edge of the
    // picture.
    std::vector<eng::Rgba8> half(512 * 384);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x) half[y * 512 + x] = (x < 300 && y > 20 && y < 364) ? eng::Rgba8{200, 200, 200, 255} : eng::Rgba8{0, 0, 0, 0};
    const Texture silhouette = picture(512, 384, half);
    lm::StoneData stone;
    stone.seed = 77;
    stone.base_tier = 2;
    for (double turn : {0.0, 0.9, 2.4}) {
        lm::StoneLayerData band;
        band.layout_type = lm::StoneLayerData::LayoutType::COLOR_BAND;
        band.position_uv = Vec2f(0.55f, 0.5f);
        band.rotation = turn;
        band.scale = 2.0;
        band.sprite_index = 3;
        stone.layers = {band};
        eng::RenderTarget field("Field", 512, 384);
        field.set_transparent_background(true);
        auto* content = field.make_child<eng::Node2D>();
        JadeSpawner::populate(&stone, content, Vec2f(512, 384), silhouette, true);
        ASSERT_EQ(content->child_count(), 2);
        field.render_now();
        // with_slab holds the first picture, so img can still be read after the field is rendered
        // again without the slab.
        const auto with_slab = field.texture().image();
        const Image& img = *with_slab;
        Material clip(JadeShaders::FIELD_CLIP_SHADER_ID);
        clip.set_texture("shell_silhouette", silhouette);
        clip.set_vec2("inner_clip_uv", Vec2f(9.0f / 512, 9.0f / 384));
        const Image clipped = evaluate(clip, field.texture());
        // Without the slab the band alone shows how each sprite was cut.
        JadeSpawner::clear(content);
        JadeSpawner::populate(&stone, content, Vec2f(512, 384), silhouette, true);
        // Child 0 is the slab and child 1 the band, so taking out the first leaves the band.
        content->remove_child(content->child(0));
        field.render_now();
        const auto band_picture = field.texture().image();
        const Image& band_only = *band_picture;
        int64_t band_inside = 0;
        for (int y = 0; y < 384; ++y) {
            for (int x = 0; x < 512; ++x) {
                const bool out = x >= 300 || y <= 20 || y >= 364;
                // deep starts about 15 pixels inside the rim, past the 9 pixel margin and the soft
                // ramp. In the strip between out and deep the field's alpha may take in-between
                // values, so img is not checked there.
                const bool deep = x > 16 && x < 285 && y > 36 && y < 348;
                if (out) {
                    ASSERT_EQ(img.get_pixel(x, y).a, 0) << "turn " << turn << " at " << x << "," << y;
                    ASSERT_EQ(band_only.get_pixel(x, y).a, 0) << "turn " << turn << " at " << x << "," << y;
                }
                if (deep) {
                    ASSERT_EQ(img.get_pixel(x, y).a, 255) << "turn " << turn << " at " << x << "," << y;
                    band_inside += band_only.get_pixel(x, y).a > 30;
                }
                // The stone's last column is 299, so at 291 the read 9 pixels to the right lands
                // on 300, which is clear, and the smallest read is 0.
                if (x >= 291) {
                    ASSERT_EQ(clipped.get_pixel(x, y).a, 0);
                }
            }
        }
        // Guards against a band that was cut away entirely, which would pass the outside checks.
        EXPECT_GT(band_inside, 1000) << "turn " << turn;
    }
}

TEST_F(JadeShading, FieldClipMatchesTheShellsRimOnRealStones) {
    const lm::StoneData stone = lm::StoneGenerator::generate_stone(7);
    const Texture shell = lm::StoneTextureFactory::variant_for_stone(&stone);
    const auto clip = lm::JadeClipMask::for_silhouette(shell, Vec2f(9.0f / 512, 9.0f / 384));
    ASSERT_TRUE(clip);
    // Compares the handles: the same silhouette and margin give back the same cached clip.
    EXPECT_EQ(lm::JadeClipMask::for_silhouette(shell, Vec2f(9.0f / 512, 9.0f / 384)), clip);
    // Fully opened, the jade shows exactly where the shell's rim lets it: shell over jade leaves no hole.
    lm::StoneData open = lm::StoneGenerator::generate_stone(7);
    open.force_open();
    const Image picture = lm::StonePicture::render(open, lm::StonePicture::logic_binding(open));
    const Image& body = *shell.image();
    int64_t holes = 0, body_pixels = 0;
    for (int y = 0; y < 384; ++y) {
        for (int x = 0; x < 512; ++x) {
            // Partly clear rim pixels are passed over, so a hole counts just where the shell
            // picture is fully opaque. The limit of 250 below leaves a few steps for rounding.
            if (body.get_pixel(x, y).a < 255) continue;
            ++body_pixels;
            holes += picture.get_pixel(x, y).a < 250;
        }
    }
    EXPECT_GT(body_pixels, 50000);
    EXPECT_EQ(holes, 0);
}

// The clip read tap by tap at every pixel: the smallest of nine bilinear alpha reads, then the smooth ramp.
std::vector<float> clip_read_everywhere(const Image& image, Vec2f m) {
    const eng::ChannelPlane alpha(image, eng::ChannelPlane::ALPHA);
    const int w = int(image.width()), h = int(image.height());
    std::vector<float> u(static_cast<size_t>(w)), tap(static_cast<size_t>(w)), out(static_cast<size_t>(w) * h);
    for (int i = 0; i < w; ++i) u[size_t(i)] = (float(i) + 0.5f) / float(w);
    const Vec2f taps[9] = {Vec2f(0, 0),   Vec2f(m.x, 0),     Vec2f(-m.x, 0),   Vec2f(0, m.y),   Vec2f(0, -m.y),
                           Vec2f(m.x, m.y), Vec2f(-m.x, -m.y), Vec2f(m.x, -m.y), Vec2f(-m.x, m.y)};
    for (int y = 0; y < h; ++y) {
        float* e = out.data() + size_t(y) * w;
        const float v = (float(y) + 0.5f) / float(h);
        alpha.sample_row(e, u.data(), 0, w, w, v, taps[0], Vec2f(1, 1), eng::TextureWrap::CLIP, nullptr);
        // Tap 0 was written straight into the output row, so the minimum starts from a real
        // reading and the loop begins at 1. Taking the smallest read pulls the shape in by the
        // margin.
        for (int k = 1; k < 9; ++k) {
            alpha.sample_row(tap.data(), u.data(), 0, w, w, v, taps[k], Vec2f(1, 1), eng::TextureWrap::CLIP, nullptr);
            for (int i = 0; i < w; ++i) e[i] = std::min(e[i], tap[size_t(i)]);
        }
        for (int i = 0; i < w; ++i) {
            // Readings up to 0.02 give 0 and from 0.30 on give 1; 0.16 lies midway and gives 0.5.
            // Keep the float arithmetic as it is, since the test compares with != and a difference
            // in the last bit would fail it.
            const float t = std::clamp((e[i] - 0.02f) / (0.30f - 0.02f), 0.0f, 1.0f);
            e[i] = t * t * (3.0f - 2.0f * t);
        }
    }
    return out;
}

// The clip settles the plainly outside and plainly inside pixels without reading all nine taps, and
// comes back unpacked from its spans; every value stays the one the nine reads give, on every shell
// variant at the field's and the sprites' margins, and on a solid picture whose shape runs off every edge.
TEST(JadeClipMaskTest, EveryPixelIsTheNineTapReading) {
    std::vector<Texture> pictures;
    for (int64_t i = 0; i < lm::StoneTextureFactory::VARIANT_COUNT; ++i) {
        pictures.push_back(lm::StoneTextureFactory::variant_texture(i));
        ASSERT_TRUE(pictures.back()) << i;
    }
    std::vector<eng::Rgba8> edge_to_edge(size_t(64 * 40), eng::Rgba8{90, 90, 90, 255});
    // Row 20 alone climbs from alpha 0 to 252 in steps of 4, which puts partial readings in the
    // middle of an otherwise solid picture.
    for (int x = 0; x < 64; ++x) edge_to_edge[size_t(20 * 64 + x)].a = uint8_t(x * 4);
    pictures.push_back(picture(64, 40, edge_to_edge));
    // On a 512 by 384 picture the first two margins are whole steps of 9 and 7 pixels, while the
    // third is about 15.9 by 1.8, so its taps fall between pixel centres.
    for (const Vec2f margin : {Vec2f(9.0f / 512, 9.0f / 384), Vec2f(7.0f / 512, 7.0f / 384), Vec2f(0.031f, 0.0047f)}) {
        // An empty cache for each margin makes the first pass build the masks and lets the counts
        // at the end cover this margin alone.
        lm::JadeClipMask::clear_cache();
        std::vector<std::vector<float>> expected;
        for (const Texture& p : pictures) expected.push_back(clip_read_everywhere(*p.image(), margin));
        // Made, then (past the whole planes kept) unpacked from the packed spans.
        for (const char* pass : {"made", "unpacked"}) {
            for (size_t p = 0; p < pictures.size(); ++p) {
                const auto clip = lm::JadeClipMask::for_silhouette(pictures[p], margin);
                ASSERT_TRUE(clip);
                int64_t different = 0;
                for (int y = 0; y < clip->height(); ++y) {
                    for (int x = 0; x < clip->width(); ++x) {
                        different += clip->at(x, y) != expected[p][size_t(y) * clip->width() + x];
                    }
                }
                EXPECT_EQ(different, 0) << pass << " picture " << p << " margin " << margin.x;
            }
        }
        // Each picture has a packed copy, while the whole planes stop at MAX_CACHED. The second
        // pass needs more pictures than that to meet a mask it has to unpack.
        EXPECT_EQ(lm::JadeClipMask::packed_for_tests(), pictures.size());
        EXPECT_EQ(lm::JadeClipMask::cached_for_tests(), lm::JadeClipMask::MAX_CACHED);
    }
    lm::JadeClipMask::clear_cache();
}

}  // namespace
