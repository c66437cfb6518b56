/*
 * Fills a view's shell fields from the texture factory and swaps masks on the material made there,
 * so setup has to run before a bind has any effect.
 */
#include "render/stone_render_cache.h"

#include "render/stone_texture_factory.h"

namespace lm {

void StoneRenderCache::setup(const StoneData& stone) {
    shell_variant = StoneTextureFactory::variant_for_stone(&stone);
    silhouette_mask = StoneTextureFactory::create_logic_silhouette_texture(stone);
    material = StoneTextureFactory::create_stone_material(stone, eng::Texture(), silhouette_mask);
}

void StoneRenderCache::bind_scratch_mask(const eng::Texture& mask_texture) {
    // An unset texture keeps the earlier mask; it does not remove it.
    if (material && mask_texture) material->set_texture("scratch_mask", mask_texture);
}

void StoneRenderCache::bind_logic_mask(const eng::Texture& mask_texture) {
    if (material && mask_texture) material->set_texture("scratch_logic_mask", mask_texture);
}

}  // namespace lm
