// The three pixel functions of the jewelry thumbnail: the body clip that shows the baked jade only inside
// the product's mask, the base remap that colours the snapshot bake's slab, and the outline that draws
// the piece with a rim line, a soft halo and a drop shadow around its silhouette. Every radius and loop
// count is bounded and every colour clamped, whatever the configuration gives.
//
// Body clip (`mask_texture`, `source_uv_position`, `source_uv_size`): the shaded texture is the jade body,
// baked to the bordered product canvas's aspect and spanning it, like the mask. Out: the body with its
// alpha times the mask's, nothing outside the product's own rectangle (the border).
// Base remap (`gradient_texture`, `strength`, `tint_mix`, `base_tint`): the slab's grey is a density d;
// t = 0.5 + (d - 0.5) × strength. Without a gradient the colour is base_tint × (0.48 + 0.52 t), whitened
// toward 1 where t passes 0.85; with one it is the gradient at t mixed toward that by tint_mix.
// Outline (`product_texture`, `mask_texel`, the outline profile values, `outline_pixel_width`): with W the
// outline pixel width in texels and U = 0.28 W the line width (the thumbnail calibrates W so that U is
// about two screen pixels), the piece is drawn over a shadow of its silhouette shifted by
// (shadow_x, -shadow_y) × 3 W and blurred by U, inside a rim line of width U in outline_color × outline_alpha
// with a halo that fades over W at rate `glow` (strength outline_glow); an inner line of width
// 0.5 U × inner_outline_thickness runs just inside the edge at strength inner_outline_glow / 8.
// outline_width (the older width in UV) is superseded by outline_pixel_width and not read.
#pragma once

#include "engine/ui/shader_registry.h"

namespace lm {

class JewelryShaders {
public:
    static constexpr const char* MASK_CLIP_ID = "scripts/ui/common/jewelry_mask_clip";
    static constexpr const char* REMAP_BASE_ID = "scripts/ui/common/jewelry_remap_base";
    static constexpr const char* OUTLINE_ID = "scripts/ui/common/jewelry_unity_outline";

    // Bounds on what a material may ask for, in texels of the product texture.
    static constexpr float MAX_OUTLINE_PIXEL_WIDTH = 64.0f;
    static constexpr float MAX_SHADOW_OFFSET_TEXELS = 64.0f;

    static eng::ShaderProgram mask_clip_program();
    static eng::ShaderProgram remap_base_program();
    static eng::ShaderProgram outline_program();
    // Registers each of the three that is not registered yet.
    static void ensure_registered();
};

}  // namespace lm
