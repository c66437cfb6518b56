/*
 * Checks how a material's inputs decide when a texture is shaded again and what the result holds.
 * A material names its shader by id; the evaluator finds that shader in the registry, runs it for
 * each pixel of the texture and keeps the result until the shader's inputs change. The tests go
 * through the shared evaluator, which the fixture clears beforehand, so their evaluation counts
 * are absolute.
 */
#include "engine/ui/material.h"

#include <gtest/gtest.h>

#include "engine/ui/material_evaluator.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/texture_sampler.h"

namespace {

using eng::Color;
using eng::Material;
using eng::MaterialEvaluator;
using eng::ShaderRegistry;
using eng::Texture;

constexpr const char* TINT = "tests/tint_by_uniform";
constexpr const char* MASKED = "tests/masked_by_texture";

// Multiplies the texel by the colour uniform "tint".
void register_test_shaders() {
    // The outer function reads the uniform once and the inner one runs per pixel on the captured
    // copy, so a changed uniform takes effect only when the outer one runs again.
    ShaderRegistry::register_shader(TINT, [](const Material& m) {
        const Color tint = m.get_color("tint", Color(1, 1, 1, 1));
        return [tint](const eng::PixelInput& in) { return in.texel * tint; };
    });
    // Alpha from the red channel of the "mask" texture sampled at the same UV.
    ShaderRegistry::register_shader(MASKED, [](const Material& m) {
        eng::TextureSampler mask(m.get_texture("mask"));
        return [mask](const eng::PixelInput& in) {
            Color c = in.texel;
            // The mask scales the alpha: a red of 0 clears it and 255 leaves it as it was.
            c.a *= mask.sample_red(in.uv);
            return c;
        };
    });
}

Texture grey(uint8_t value) { return Texture::from_bytes(2, 2, eng::PixelFormat::L8, {value, value, value, value}); }

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_test_shaders();
        MaterialEvaluator::shared().clear();
    }
};

// The version is what tells a stale result from a current one, so a setter that raised it for an
// equal value would cause needless shading.
TEST_F(MaterialTest, VersionRisesOnlyWhenAnInputReallyChanges) {
    Material m(TINT);
    const int64_t v0 = m.version();
    m.set_float("strength", 0.5);
    const int64_t v1 = m.version();
    m.set_float("strength", 0.5);
    EXPECT_EQ(m.version(), v1);
    m.set_vec2("offset", eng::Vec2f(1, 2));
    m.set_shader_id(TINT);
    // Of the two calls before this only the vector is new; setting the shader id it already has
    // adds nothing.
    EXPECT_EQ(m.version(), v1 + 1);
    EXPECT_GT(v1, v0);
    m.set_texture("mask", Texture());  // a null texture unsets, and nothing was set
    EXPECT_EQ(m.version(), v1 + 1);
    EXPECT_DOUBLE_EQ(m.get_float("offset", 7.0), 7.0);  // wrong kind answers the fallback
    EXPECT_EQ(m.get_vec2("offset"), eng::Vec2f(1, 2));
}

TEST_F(MaterialTest, RegistryAnswersWhichShadersExist) {
    const auto ids = ShaderRegistry::shader_ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), TINT), ids.end());
    EXPECT_TRUE(Material(TINT).has_shader());
    EXPECT_FALSE(Material("shaders/never_registered").has_shader());
    EXPECT_FALSE(Material().has_shader());
    ShaderRegistry::register_shader("tests/short_lived", [](const Material&) {
        return [](const eng::PixelInput& in) { return in.texel; };
    });
    EXPECT_TRUE(ShaderRegistry::unregister_shader("tests/short_lived"));
    EXPECT_FALSE(ShaderRegistry::has_shader("tests/short_lived"));
    // A second removal finds nothing and answers false instead of failing.
    EXPECT_FALSE(ShaderRegistry::unregister_shader("tests/short_lived"));
}

TEST_F(MaterialTest, ShadingRunsAtTextureResolutionAndIsCachedUntilAnInputChanges) {
    auto m = std::make_shared<Material>(TINT);
    m->set_color("tint", Color(0.5, 1, 1, 1));
    const Texture base = grey(200);
    MaterialEvaluator& ev = MaterialEvaluator::shared();

    const Texture first = ev.shade(m, base);
    // Shading goes into a texture of its own and leaves the source untouched.
    ASSERT_NE(first, base);
    EXPECT_EQ(first.size(), base.size());
    // Red is 200 * 0.5 = 100, while the other channels are multiplied by 1.
    EXPECT_EQ(first.image()->get_pixel(1, 1), (eng::Rgba8{100, 200, 200, 255}));
    EXPECT_EQ(ev.shade(m, base), first);
    EXPECT_EQ(ev.evaluations(), 1u);

    // A uniform change re-evaluates into the same texture handle with a new version.
    const int64_t version = first.version();
    m->set_color("tint", Color(1, 0, 1, 1));
    const Texture second = ev.shade(m, base);
    EXPECT_EQ(second, first);
    EXPECT_GT(second.version(), version);
    EXPECT_EQ(second.image()->get_pixel(0, 0), (eng::Rgba8{200, 0, 200, 255}));
    EXPECT_EQ(ev.evaluations(), 2u);

    // So does a new picture in the shaded texture.
    Texture moving = base;
    // A Texture copy refers to the same texture, so a picture set through this copy also appears
    // in the const base.
    moving.set_image(grey(10).image());
    EXPECT_EQ(ev.shade(m, base).image()->get_pixel(0, 0), (eng::Rgba8{10, 0, 10, 255}));
    EXPECT_EQ(ev.evaluations(), 3u);
}

TEST_F(MaterialTest, TextureUniformsReEvaluateWhenTheirPictureChanges) {
    auto m = std::make_shared<Material>(MASKED);
    Texture mask = grey(0);
    m->set_texture("mask", mask);
    const Texture base = grey(255);
    MaterialEvaluator& ev = MaterialEvaluator::shared();
    EXPECT_EQ(ev.shade(m, base).image()->get_pixel(0, 0).a, 0);
    // No setter of the material is called here, so the evaluator has to notice the texture's own
    // change.
    mask.set_image(grey(255).image());  // a render target's output changing in place
    EXPECT_EQ(ev.shade(m, base).image()->get_pixel(0, 0).a, 255);
    EXPECT_EQ(ev.evaluations(), 2u);
}

TEST_F(MaterialTest, MissingShaderDrawsTheTexturePlainly) {
    const Texture base = grey(50);
    auto m = std::make_shared<Material>("shaders/missing_field_clip");
    // The base handle itself comes back, so a missing shader costs neither a copy nor an
    // evaluation.
    EXPECT_EQ(MaterialEvaluator::shared().shade(m, base), base);
    EXPECT_EQ(MaterialEvaluator::shared().shade(nullptr, base), base);
    EXPECT_EQ(MaterialEvaluator::shared().evaluations(), 0u);
    // A shader registered later is picked up by the same material.
    ShaderRegistry::register_shader("shaders/missing_field_clip", [](const Material&) {
        return [](const eng::PixelInput&) { return Color(1, 0, 0, 1); };
    });
    // The earlier failure was not remembered: the lookup happens again on each shade.
    EXPECT_EQ(MaterialEvaluator::shared().shade(m, base).image()->get_pixel(0, 0), (eng::Rgba8{255, 0, 0, 255}));
    ShaderRegistry::unregister_shader("shaders/missing_field_clip");
    // Once the shader is gone, the red picture made with it must not be served either.
    EXPECT_EQ(MaterialEvaluator::shared().shade(m, base), base);
}

TEST_F(MaterialTest, ShaderOutputIsClampedAndNanIsZero) {
    ShaderRegistry::register_shader("tests/wild", [](const Material&) {
        return [](const eng::PixelInput& in) {
            // At two pixels wide, column 0 gives red 2.0, clamped to 255, and column 1 gives -1.0,
            // clamped to 0. Blue is the pixel centre: 0.25 * 255 rounds to 64 and 0.75 * 255 to
            // 191.
            return Color(in.x == 0 ? 2.0 : -1.0, std::numeric_limits<double>::quiet_NaN(), in.uv.x, 1.0);
        };
    });
    auto m = std::make_shared<Material>("tests/wild");
    const Texture out = MaterialEvaluator::shared().shade(m, grey(1));
    EXPECT_EQ(out.image()->get_pixel(0, 0), (eng::Rgba8{255, 0, 64, 255}));  // uv.x of column 0 is 0.25
    EXPECT_EQ(out.image()->get_pixel(1, 0), (eng::Rgba8{0, 0, 191, 255}));
    ShaderRegistry::unregister_shader("tests/wild");
}

}  // namespace
