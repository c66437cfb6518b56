/*
 * Composes a stone in two passes: the jade is drawn into a fixed-size target of its own, then a
 * second target of the requested size stretches that picture and the shell over each other. A
 * fresh StoneRenderCache supplies the shell picture and material, so the masks are bound on a
 * material made for this one call. They must be bound before the second pass is drawn.
 */
#include "render/stone_picture.h"

#include <memory>

#include "data/stone_data.h"
#include "engine/core/numbers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/material.h"
#include "engine/ui/node2d.h"
#include "engine/ui/render_target.h"
#include "render/jade_shaders.h"
#include "render/jade_spawner.h"
#include "render/stone_render_cache.h"
#include "render/stone_texture_factory.h"

namespace lm {

namespace {

constexpr int FIELD_WIDTH = static_cast<int>(StoneTextureFactory::PICTURE_WIDTH);
constexpr int FIELD_HEIGHT = static_cast<int>(StoneTextureFactory::PICTURE_HEIGHT);

std::unique_ptr<eng::RenderTarget> jade_field(const StoneData& stone, const eng::Texture& shell) {
    auto field = eng::RenderTarget::make_on_demand("JadeField", FIELD_WIDTH, FIELD_HEIGHT, true);
    auto* content = field->make_child<eng::Node2D>("JadeContent");
    JadeSpawner::populate(&stone, content, eng::Vec2f(FIELD_WIDTH, FIELD_HEIGHT), shell, true);
    field->render_now();
    return field;
}

}  // namespace

StonePicture::Masks StonePicture::live_binding(const eng::Texture& visual_mask) {
    return Masks{visual_mask, StoneTextureFactory::open_scratch_mask()};
}

StonePicture::Masks StonePicture::logic_binding(const StoneData& stone) {
    const eng::Texture logic = StoneTextureFactory::create_logic_mask_texture(stone);
    return Masks{logic, logic};
}

eng::Image StonePicture::render(const StoneData& stone, const Masks& masks, int64_t width, int64_t height) {
    // Clamped while still 64-bit, so a huge request cannot wrap in the cast, and 0 or a negative
    // side becomes 1. Each side is clamped alone, so an oversized request can change the
    // proportions.
    const int w = static_cast<int>(eng::clampi(width, 1, eng::RenderTarget::MAX_SIDE));
    const int h = static_cast<int>(eng::clampi(height, 1, eng::RenderTarget::MAX_SIDE));
    StoneRenderCache cache;
    cache.setup(stone);
    // An unset mask is skipped by the bind, which leaves the material as setup made it.
    cache.bind_scratch_mask(masks.scratch_mask);
    cache.bind_logic_mask(masks.logic_mask);
    const std::unique_ptr<eng::RenderTarget> field = jade_field(stone, cache.shell_variant);

    JadeShaders::ensure_installed();
    auto clip = std::make_shared<eng::Material>(JadeShaders::FIELD_CLIP_SHADER_ID);
    if (cache.shell_variant) {
        clip->set_texture("shell_silhouette", cache.shell_variant);
        // The rim is a pixel width, so each axis divides by its own side: 8 px would be 8/512
        // across but 8/384 down.
        clip->set_vec2("inner_clip_uv",
                       eng::Vec2f(static_cast<float>(StoneTextureFactory::INNER_SHELL_RIM_WIDTH_PX / FIELD_WIDTH),
                                  static_cast<float>(StoneTextureFactory::INNER_SHELL_RIM_WIDTH_PX / FIELD_HEIGHT)));
    }
    eng::RenderTarget out("Stone", w, h);
    out.set_transparent_background(true);
    auto* layers = out.make_child<eng::Node2D>("StoneLayers");
    const eng::Texture field_picture = field->texture();
    // Captures locals by reference, which holds only because render_now runs below, before they go
    // out of scope. The shell is drawn second to lie over the jade.
    layers->set_draw_callback([&](eng::Canvas& canvas) {
        const eng::Rect2f rect(eng::Vec2f(), eng::Vec2f(static_cast<float>(w), static_cast<float>(h)));
        canvas.draw_texture_rect(field_picture, rect, eng::Color(1, 1, 1, 1), clip);
        if (cache.shell_variant) canvas.draw_texture_rect(cache.shell_variant, rect, eng::Color(1, 1, 1, 1), cache.material);
    });
    out.render_now();
    return *out.texture().image();
}

}  // namespace lm
