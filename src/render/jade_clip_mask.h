// Where jade may show: the inside of a shell silhouette shrunk by the rim margin, 0 outside and 1 inside,
// worked out at the silhouette's own size with the same nine-tap erosion as the shell's rim, so the jade
// lines up with the rim the shell keeps closed (reaching a fraction of a pixel under it). Shared by the jade sprite, slab and field clip
// pixel functions; kept per (silhouette picture, margin) while the picture lives: a few whole planes for
// the pictures drawn now, and every clip made packed into its spans, so a stone of a shell variant seen
// today gets its clip by unpacking instead of eroding the picture again.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/vec2f.h"
#include "engine/ui/texture.h"
#include "render/float_plane.h"

namespace lm {

class JadeClipMask {
public:
    static constexpr float MAX_MARGIN_UV = 0.04f;
    // Whole planes: 768 KB each for a 512x384 picture, 6 MB at most.
    static constexpr size_t MAX_CACHED = 8;
    // Packed clips (about 12 KB each): two margins, the field's and the sprites', for each of the 32 shell
    // variants, and 2 MB at most.
    static constexpr size_t MAX_PACKED = 64;
    static constexpr size_t MAX_PACKED_BYTES = 2u << 20;

    // The clip of the silhouette's alpha eroded by the margin (UV, held to 0..MAX_MARGIN_UV).
    static std::shared_ptr<const FloatPlane> for_silhouette(const eng::Texture& silhouette, eng::Vec2f margin_uv);

    static size_t cached_for_tests();
    static size_t packed_for_tests();
    // Bytes held by the whole planes and by the packed clips.
    static size_t cached_bytes();
    static size_t packed_bytes();
    static void clear_cache();
};

}  // namespace lm
