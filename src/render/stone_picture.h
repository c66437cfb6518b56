// Draws one stone off screen the way the stone view composes it: the jade interior built in a 512x384
// field, shown through the field clip, under the shell material with the given mask binding, all
// stretched over a width x height picture with a transparent background. For the render verb, the
// benchmarks and the renderer tests.
#pragma once

#include <cstdint>

#include "engine/core/image.h"
#include "engine/ui/texture.h"

namespace lm {

class StoneData;

class StonePicture {
public:
    // The binding: the live one (a painted visual mask with the open gate), the logic one (the stone's
    // opened mask as both) or none (both unset: the closed stone as the factory makes it).
    struct Masks {
        eng::Texture scratch_mask;
        eng::Texture logic_mask;
    };
    static Masks live_binding(const eng::Texture& visual_mask);
    static Masks logic_binding(const StoneData& stone);

    static eng::Image render(const StoneData& stone, const Masks& masks, int64_t width = 512, int64_t height = 384);
};

}  // namespace lm
