// The stone shell pixel function: the rough skin drawn over the jade, opened where the scratch masks say,
// with a 9 px rim that never opens, a rough lip along each window, an upper-left bevel on the rim and a
// soft shadow outside the contour. Everything that depends only on the shell picture, its silhouette and
// the rim (eroded alpha, rim band, shadow, gate) is worked out once per picture and size and kept, so a
// scratch frame re-shades only its dirty rectangle with the paint and gate reads.
#pragma once

#include <cstddef>

#include "engine/ui/shader_registry.h"

namespace lm {

class StoneShellShader {
public:
    static constexpr const char* SHADER_ID = "scripts/systems/runtime/stone_shell";
    // Kernel bounds, whatever a material says, so the declared radii hold.
    static constexpr float MAX_MASK_TEXEL = 2.0f / 512.0f;
    static constexpr float MAX_RIM_UV = 0.04f;
    // Picture-only terms kept whole for this many (picture, silhouette, rim, size) combinations: 3 MB
    // each at the stone picture's 512x384, 6 MB at most.
    static constexpr size_t MAX_CACHED_TERMS = 2;
    // And packed for more, so a stone of a variant already drawn at a size unpacks them: a card's are
    // tens of kilobytes; 64 combinations and 8 MB at most.
    static constexpr size_t MAX_PACKED_TERMS = 64;
    static constexpr size_t MAX_PACKED_TERMS_BYTES = 8u << 20;

    static eng::ShaderProgram program();
    // Registers the program under SHADER_ID unless it is registered (the shell shader is part of the game,
    // never a missing resource).
    static void ensure_registered();

    static size_t cached_terms_for_tests();
    static size_t packed_terms_for_tests();
    // Bytes held by the whole and the packed terms.
    static size_t cached_terms_bytes();
    static size_t packed_terms_bytes();
    static void clear_cached_terms();
};

}  // namespace lm
