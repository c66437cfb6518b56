/*
 * Holds the shell shader to a slow reference that computes each pixel directly, and to stored
 * hashes of its output. The fixture builds one stone with its render cache and shades materials
 * through a MaterialEvaluator, while the tests vary the visual mask, the logic mask that gates it,
 * and the size. Other tests cover the shader's cached terms and the evaluator's partial reshading,
 * where the saved work must give the same bytes as a full pass. The term cache is static and
 * outlives an evaluator, so the fixture clears it before each test.
 */
#include "render/stone_shell_shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/hash.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/render_target.h"
#include "engine/ui/texture_sampler.h"
#include "render/scratch_mask_painter.h"
#include "render/stone_render_cache.h"
#include "render/stone_texture_factory.h"
#include "support/image_compare.h"
#include "systems/runtime/stone_generator.h"

namespace {

using eng::Color;
using eng::Image;
using eng::Material;
using eng::MaterialEvaluator;
using eng::Texture;
using eng::TextureSampler;
using eng::TextureWrap;
using eng::Vec2f;
using lm::StoneTextureFactory;

// Smooth step from 0 at a to 1 at b, flat at both ends. For example s(0.06, 0.42, 0.24) has t =
// 0.5 and gives 0.5. The edges must differ, since their distance is the divisor.
double s(double a, double b, double x) {
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
double mix(double p, double q, double t) { return p + (q - p) * t; }

// The shell pixel function written out step by step, one pixel at a time, for comparison.
Image reference_shell(const Material& m, int width, int height) {
    const TextureSampler shell(m.get_texture("shell_variant"));
    const TextureSampler silhouette(m.get_texture("logic_silhouette"));
    const TextureSampler mask(m.get_texture("scratch_mask"));
    const TextureSampler logic(m.get_texture("scratch_logic_mask"));
    const TextureSampler edge(m.get_texture("scratch_edge_tex"));
    const Color tint = m.get_color("outer_tint");
    const Vec2f texel = m.get_vec2("mask_texel");
    const Vec2f rim = m.get_vec2("rim_uv");
    // Alpha is read with CLIP, so taps that leave the picture do not wrap round to the opposite
    // side. The rim and shadow taps below rely on this near the borders.
    auto A = [&](Vec2f p) { return static_cast<double>(shell.sample_alpha(p, TextureWrap::CLIP)); };
    Image out(width, height, eng::PixelFormat::RGBA8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sampling is at pixel centres: at width 512 the first column is 0.5 / 512, not 0.
            const Vec2f p((x + 0.5f) / width, (y + 0.5f) / height);
            const Color sc = shell.sample(p);
            const double a = A(p);
            const double L = silhouette.sample_red(p, TextureWrap::CLIP);
            // The paint is averaged over a 3 by 3 block of mask texels, which softens the edge of
            // a stamp.
            double P = 0.0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) P += mask.sample_red(p + Vec2f(i * texel.x, j * texel.y));
            P /= 9.0;
            // The gate is averaged over 25 taps spaced 3 texels apart, so it looks up to 6 texels
            // away each way and sees a wider area than the paint does.
            double G = 0.0;
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i) G += logic.sample_red(p + Vec2f(i * 3 * texel.x, j * 3 * texel.y));
            G /= 25.0;
            // The lowest alpha among the pixel and eight taps at the rim distance. It falls as
            // soon as one tap leaves the shell, which marks pixels close to the contour.
            double E = a;
            for (Vec2f o : {Vec2f(rim.x, 0), Vec2f(-rim.x, 0), Vec2f(0, rim.y), Vec2f(0, -rim.y), Vec2f(rim.x, rim.y),
                            Vec2f(-rim.x, -rim.y), Vec2f(rim.x, -rim.y), Vec2f(-rim.x, rim.y)})
                E = std::min(E, A(p + o));
            // The shadow averages six taps, 60 degrees apart on a ring of radius 0.013. The ring's
            // centre is shifted to smaller x and y, so the shadow lands on the side of larger x
            // and y.
            double S = 0.0;
            for (int k = 0; k < 6; ++k) {
                const Vec2f q = p - Vec2f(0.022f, 0.036f) +
                                Vec2f(std::cos(k * 1.047197f), std::sin(k * 1.047197f)) * 0.013f;
                S += s(0.12, 0.62, A(q));
            }
            S /= 6.0;
            const double outer = s(0.06, 0.42, a);
            const double inner = s(0.28, 0.72, E);
            // The band is the strip that lies inside the outer contour but too near it to count as
            // interior. With outer 1 and inner 0.2 it is 0.8; deep inside both are 1 and it is 0.
            const double band = std::clamp(outer - inner, 0.0, 1.0);
            // Opening is a product, so paint, logic silhouette and interior must all agree; a zero
            // in one of them keeps the shell.
            double opened = s(0.20, 0.78, P) * s(0.48, 0.82, L) * inner;
            // A hard cut on the gate: one fully open tap of the 25 gives 0.04 and stays closed,
            // two give 0.08 and pass.
            if (G < 0.05) opened = 0.0;
            const double noise = edge.sample_red(p * 3.4f, TextureWrap::REPEAT);
            // Peaks at 1 where the shell is half open and is 0 where it is fully shut or fully
            // open, so the lip colour and its noise show only along the edge of an opening.
            const double e = std::clamp(opened * (1 - opened) * 4, 0.0, 1.0);
            const double rough = e * (0.65 + noise * 0.85);
            const double light = std::clamp((1 - p.y) * 0.68 + (1 - p.x) * 0.14, 0.0, 1.0);
            // The band overrides the opening. Where opened is 1 and band is 0 the shell vanishes,
            // but a full band keeps it whole.
            const double keep = std::max(1 - opened, band);
            const double shell_a = a * outer * keep;
            // The shadow fades out under the shell through 1 - outer and never exceeds a quarter
            // of full alpha.
            const double shadow_a = S * (1 - outer) * 0.25;
            // The shell is laid over the shadow: the shadow adds only to the share that the shell
            // leaves uncovered.
            const double final_a = shell_a + (1 - shell_a) * shadow_a;
            const double base[3] = {sc.r * tint.r, sc.g * tint.g, sc.b * tint.b};
            const double wash[3] = {0.68, 0.64, 0.56}, lip[3] = {0.72, 0.70, 0.62}, shade[3] = {0.10, 0.13, 0.09};
            eng::Rgba8 px;
            uint8_t* ch[3] = {&px.r, &px.g, &px.b};
            // Each channel is blended with its alpha weight and then divided by the final alpha,
            // because the output is not premultiplied. The floor of 0.0001 avoids dividing by zero
            // where both layers are absent.
            for (int c = 0; c < 3; ++c) {
                double col = mix(base[c], wash[c], 0.18);
                col = mix(col, lip[c], rough * 0.10);
                col = mix(col, col * (0.92 + light * 0.18), band * 0.55);
                *ch[c] = Color::to_byte((shell_a * col + (1 - shell_a) * shadow_a * shade[c]) / std::max(final_a, 0.0001));
            }
            px.a = Color::to_byte(final_a);
            out.set_pixel(x, y, px);
        }
    }
    return out;
}

// Shared setup for the shader tests: generated stone 100, its render cache, and an evaluator that
// remembers earlier shading within one test.
class ShellShader : public ::testing::Test {
protected:
    void SetUp() override {
        StoneTextureFactory::clear_runtime_caches();
        lm::StoneShellShader::clear_cached_terms();
        stone = lm::StoneGenerator::generate_stone(100);
        cache.setup(stone);
        // A fatal failure here also keeps the test body from running, so the tests can use the
        // variant's image without checking it.
        ASSERT_TRUE(cache.shell_variant);
    }
    void TearDown() override { StoneTextureFactory::clear_runtime_caches(); }

    // Returns a copy of the pixels, so a result stays comparable after the evaluator shades again.
    Image shade(const eng::MaterialRef& m, int width = 512, int height = 384) {
        const Texture t = evaluator.shade(m, cache.shell_variant, Vec2f(static_cast<float>(width), static_cast<float>(height)));
        return *t.image();
    }
    // The stone with a few stamps opened on its logical mask, as a logic mask texture.
    Texture opened_logic_mask() {
        // The stamps change the fixture's own stone, so materials made after this call are built
        // from the scratched stone.
        for (Vec2f uv : {Vec2f(0.5f, 0.5f), Vec2f(0.56f, 0.52f), Vec2f(0.32f, 0.6f)}) stone.stamp_scratch_detailed(uv, 0.07);
        return StoneTextureFactory::create_logic_mask_texture(stone);
    }
    // A visual mask painted by the painter in a never-cleared target.
    Texture painted_mask(std::unique_ptr<eng::RenderTarget>& target) {
        // The caller owns the target through the reference and keeps it for as long as the
        // returned texture is in use.
        target = std::make_unique<eng::RenderTarget>("Mask", 512, 384);
        target->set_clear_mode(eng::RenderTarget::ClearMode::NEVER);
        auto* painter = target->make_child<lm::ScratchMaskPainter>();
        // Stamps are only queued here; they reach the mask in render_now, so the queue has to be
        // filled first. The first two lie close together, the others apart from them.
        for (Vec2f uv : {Vec2f(0.5f, 0.5f), Vec2f(0.58f, 0.54f), Vec2f(0.3f, 0.62f), Vec2f(0.1f, 0.2f)})
            painter->queue_stamp(uv, 0.06);
        target->render_now();
        return target->texture();
    }

    lm::StoneData stone;
    lm::StoneRenderCache cache;
    MaterialEvaluator evaluator;
};

TEST_F(ShellShader, RowsFollowThePixelFunctionInEveryBindingAndSize) {
    std::unique_ptr<eng::RenderTarget> target;
    const Texture visual = painted_mask(target);
    const Texture logic = opened_logic_mask();
    const Texture open = StoneTextureFactory::open_scratch_mask();
    struct Case {
        const char* name;
        Texture mask, gate;
        int width, height;
    };
    const Case cases[] = {
        {"closed", Texture(), Texture(), 512, 384},
        {"live", visual, open, 512, 384},
        {"logic", logic, logic, 512, 384},
        {"live_thumbnail", visual, open, 160, 120},
        {"logic_thumbnail", logic, logic, 160, 120},
    };
    for (const Case& c : cases) {
        // Each case gets a new material with closed masks. Binding an empty texture changes
        // nothing, so on a reused material the empty masks of a case would leave the previous
        // case's masks in place.
        auto m = StoneTextureFactory::create_stone_material(stone, Texture(), cache.silhouette_mask);
        cache.material = m;
        cache.bind_scratch_mask(c.mask);
        cache.bind_logic_mask(c.gate);
        const Image rows = shade(m, c.width, c.height);
        ASSERT_EQ(rows.width(), c.width) << c.name;
        EXPECT_TRUE(testing_support::ImageCompare::matches(rows, reference_shell(*m, c.width, c.height),
                                                           std::string("shell_") + c.name, 2, 0))
            << c.name;
    }
}

// The shell of every binding, at the stone picture's size and a card's, hashed: work saved for speed
// leaves every byte as it was. The live cases' hashes follow the mask painter's row kernel.
TEST_F(ShellShader, ShadedBytesStayTheSameInEveryBinding) {
    std::unique_ptr<eng::RenderTarget> target;
    const Texture visual = painted_mask(target);
    const Texture logic = opened_logic_mask();
    const Texture open = StoneTextureFactory::open_scratch_mask();
    // An explicit black mask on the 256 by 192 logic grid. It must shade like the default closed
    // masks, which is why its two hashes repeat those of the first case.
    const Texture shut = Texture::from_bytes(256, 192, eng::PixelFormat::L8, std::vector<uint8_t>(256 * 192, 0));
    struct Case {
        const char* name;
        Texture mask, gate;
        uint32_t full, card;
    };
    const Case cases[] = {
        {"closed", Texture(), Texture(), 0xd1cd53adu, 0x7dc3b27bu},
        {"live", visual, open, 0x8ad7b867u, 0x7b712d8au},
        {"logic", logic, logic, 0x488862bfu, 0xb33fdc78u},
        {"live_gated", visual, logic, 0xb9f11e79u, 0x986d4754u},
        {"shut", shut, shut, 0xd1cd53adu, 0x7dc3b27bu},
    };
    for (const Case& c : cases) {
        auto m = StoneTextureFactory::create_stone_material(stone, Texture(), cache.silhouette_mask);
        cache.material = m;
        cache.bind_scratch_mask(c.mask);
        cache.bind_logic_mask(c.gate);
        // Both sizes go through the same evaluator and material, so the second shade also shows
        // that a change of size does not reuse pixels of the first.
        const uint32_t full = eng::Hash::crc32(shade(m, 512, 384).bytes());
        const uint32_t card = eng::Hash::crc32(shade(m, 160, 120).bytes());
        EXPECT_EQ(full, c.full) << c.name;
        EXPECT_EQ(card, c.card) << c.name;
    }
}

// Past the whole terms kept, a size drawn again unpacks its terms from their spans: the same bytes.
TEST_F(ShellShader, TermsUnpackedFromTheirSpansShadeTheSameBytes) {
    const Texture logic = opened_logic_mask();
    cache.bind_scratch_mask(logic);
    cache.bind_logic_mask(logic);
    const int widths[] = {160, 192, 224, 256, 288, 320};
    // The test means something only if there are more sizes than whole terms kept, so that some
    // must be evicted; raising the limit past the list stops the build.
    static_assert(std::size(widths) > lm::StoneShellShader::MAX_CACHED_TERMS);
    std::vector<Image> first;
    // Heights keep the 4 to 3 shape, for example 160 by 120 and 320 by 240, so each width is a
    // distinct size.
    for (int w : widths) first.push_back(shade(cache.material, w, w * 3 / 4));
    // Only the newest whole terms fit the limit, while the packed form remains for each of the six
    // sizes.
    EXPECT_EQ(lm::StoneShellShader::cached_terms_for_tests(), lm::StoneShellShader::MAX_CACHED_TERMS);
    EXPECT_EQ(lm::StoneShellShader::packed_terms_for_tests(), std::size(widths));
    // A second evaluator has no finished pictures to hand back, so it has to shade again from the
    // static terms.
    MaterialEvaluator again;
    for (size_t i = 0; i < std::size(widths); ++i) {
        const Texture t = again.shade(cache.material, cache.shell_variant, Vec2f(float(widths[i]), float(widths[i] * 3 / 4)));
        EXPECT_EQ(t.image()->bytes(), first[i].bytes()) << widths[i];
    }
}

TEST_F(ShellShader, GateAndPaintDecideTogetherWhereTheShellOpens) {
    const Texture open = StoneTextureFactory::open_scratch_mask();
    const Texture closed = StoneTextureFactory::default_scratch_mask();
    auto with = [&](const Texture& mask, const Texture& gate) {
        auto m = StoneTextureFactory::create_stone_material(stone, mask, cache.silhouette_mask);
        // The gate is set on the material directly, since the factory call takes only the paint
        // and the silhouette and starts with a closed gate.
        m->set_texture("scratch_logic_mask", gate);
        return shade(m);
    };
    const Image shut = with(closed, closed);
    // The default gate keeps the stone closed under an all-white paint, and a white gate under black paint.
    EXPECT_EQ(with(open, closed).bytes(), shut.bytes());
    EXPECT_EQ(with(closed, open).bytes(), shut.bytes());

    const Image opened = with(open, open);
    const Image& shell = *cache.shell_variant.image();
    int64_t interior = 0, interior_open = 0, rim = 0, rim_kept = 0;
    for (int y = 12; y < 372; ++y) {
        for (int x = 12; x < 500; ++x) {
            if (shell.get_pixel(x, y).a < 255) continue;
            // Near the contour within the rim, or far from it beyond the rim's nine taps.
            bool near_edge = false, deep = true;
            // The rim reaches 9 pixels on each axis. Transparency 4 pixels away puts a pixel well
            // inside that reach; full alpha at all taps 14 pixels away puts it beyond.
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (shell.get_pixel(x + 4 * dx, y + 4 * dy).a == 0) near_edge = true;
                    if (shell.get_pixel(x + 14 * dx, y + 14 * dy).a < 255) deep = false;
                }
            }
            // Pixels that are neither near nor deep are left out of both counts, because there the
            // opening is only partial.
            if (near_edge) {
                ++rim;
                rim_kept += opened.get_pixel(x, y) == shut.get_pixel(x, y);
            } else if (deep) {
                ++interior;
                interior_open += opened.get_pixel(x, y).a <= 2;
            }
        }
    }
    // Lower bounds on the samples, so that the ratios below cannot pass on empty or tiny counts.
    ASSERT_GT(interior, 50000);
    ASSERT_GT(rim, 1000);
    // Inside the rim the logic silhouette is the body (a contour pixel or two of rounding aside).
    EXPECT_GT(interior_open, interior * 995 / 1000);
    // The rim is held to exact equality: an open mask and gate may not change one of the counted
    // contour pixels.
    EXPECT_EQ(rim_kept, rim);
}

TEST_F(ShellShader, ScratchFrameReshadesOnlyAroundTheStampsAndMatchesAFullEvaluation) {
    auto target = std::make_unique<eng::RenderTarget>("Mask", 512, 384);
    target->set_clear_mode(eng::RenderTarget::ClearMode::NEVER);
    auto* painter = target->make_child<lm::ScratchMaskPainter>();
    // The empty mask is rendered once first, so the later stamps are a change to a known picture
    // and not its first content.
    target->render_now();
    cache.bind_scratch_mask(target->texture());
    cache.bind_logic_mask(StoneTextureFactory::open_scratch_mask());
    // This shade gives the evaluator a full result to patch. The counters are read after it, so
    // its 512 * 384 pixels do not enter the difference.
    shade(cache.material);
    const size_t regions = evaluator.region_evaluations();
    const int64_t pixels = evaluator.shaded_pixels();

    painter->queue_stamp(Vec2f(0.5f, 0.5f), 0.05);
    painter->queue_stamp(Vec2f(0.53f, 0.51f), 0.05);
    target->render_now();
    const Image after = shade(cache.material);
    // Two overlapping stamps rendered together must cost one region evaluation, not two.
    EXPECT_EQ(evaluator.region_evaluations(), regions + 1);
    const int64_t region_pixels = evaluator.shaded_pixels() - pixels;
    // The bound is 8000 pixels, against 196608 for the whole picture.
    EXPECT_LT(region_pixels, 100 * 80);

    // A new evaluator has no earlier result to patch, so it serves as the full evaluation to
    // compare with.
    MaterialEvaluator fresh;
    const Texture whole = fresh.shade(cache.material, cache.shell_variant);
    EXPECT_EQ(after.bytes(), whole.image()->bytes());
    // And the stamp did open the shell there.
    EXPECT_LT(after.get_pixel(256, 192).a, 10);
}

}  // namespace
