// Where jade may show: the inside of a shell silhouette shrunk by the rim margin, 0 outside and 1 inside,
// worked out at the silhouette's own size with the same nine-tap erosion as the shell's rim, so the jade
// lines up with the rim the shell keeps closed (reaching a fraction of a pixel under it). Shared by the jade sprite, slab and field clip
// pixel functions; kept per (silhouette picture, margin) while the picture lives.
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
    static constexpr size_t MAX_CACHED = 8;

    // The clip of the silhouette's alpha eroded by the margin (UV, held to 0..MAX_MARGIN_UV).
    static std::shared_ptr<const FloatPlane> for_silhouette(const eng::Texture& silhouette, eng::Vec2f margin_uv);

    static size_t cached_for_tests();
    static void clear_cache();
};

}  // namespace lm
