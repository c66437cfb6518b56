// The pixel functions that colour a stone's inside, registered under their resource ids: the sprite
// remap (seed water and colour bands: grey tone through the stone's colour ramp, alpha from density),
// the base neutral slab, the crack ink, and the field clip that keeps the whole jade field inside the
// shell's rim. The sprite functions clip too: each maps its pixels to stone UV through the sprite's
// placement and reads the same clip as the field (see JadeClipMask).
//
// Texel meaning of the art they read (baked by tools/stone_art): sprites are grey tone t with alpha
// density a; bases are grey density d; crack sprites are ink (grey 0) and a light halo (grey 255).
#pragma once

#include <cstddef>

#include "engine/ui/shader_registry.h"
#include "engine/ui/texture.h"

namespace lm {

class JadeShaders {
public:
    static constexpr const char* REMAP_SHADER_ID = "scripts/systems/runtime/jade_sprite_remap";
    static constexpr const char* CRACK_SHADER_ID = "scripts/systems/runtime/jade_crack_ink";
    static constexpr const char* BASE_NEUTRAL_SHADER_ID = "scripts/systems/runtime/jade_base_neutral";
    static constexpr const char* FIELD_CLIP_SHADER_ID = "scripts/systems/runtime/jade_field_clip";

    // Kernel bound of the crack ink, in sprite texels, whatever a material says.
    static constexpr float MAX_INK_RADIUS_PX = 8.0f;
    // Widened crack ink kept per crack picture and radii: two float planes at the picture's size, about
    // 0.4 MB; 16 of them and 8 MB at most.
    static constexpr size_t MAX_CACHED_INK = 16;
    static constexpr size_t MAX_CACHED_INK_BYTES = 8u << 20;

    static eng::ShaderProgram remap_program();
    static eng::ShaderProgram base_neutral_program();
    static eng::ShaderProgram crack_ink_program();
    static eng::ShaderProgram field_clip_program();

    // Registers the four once per process (they ship with the game); a test that unregisters one later
    // sees the renderers' missing-shader paths.
    static void ensure_installed();

    // Makes the clips the field and the sprites read inside this shell picture, ahead of the first stone
    // drawn in it.
    static void warm_clips(const eng::Texture& shell_silhouette);

    static size_t cached_ink_for_tests();
};

}  // namespace lm
