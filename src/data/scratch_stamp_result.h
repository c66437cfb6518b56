// What one brush stamp opened and revealed on a stone; the stone view drives its effects from it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/vec2f.h"

namespace lm {

class ScratchStampResult {
public:
    bool changed = false;       // the stamp opened at least one pixel
    int64_t opened_pixels = 0;  // pixels opened by this stamp
    // Centres of up to the sample limit of the opened pixels, kept as a ring over all of them.
    std::vector<eng::Vec2f> sample_uvs;
    // Mean centre of the opened pixels; the stamp point when none was opened.
    eng::Vec2f centroid_uv;
    // Blocks revealed by this stamp, in order of first touch (not those of an automatic full open).
    std::vector<int64_t> revealed_blocks;
    // First opened pixel centres (up to the sample limit) on blocks holding seed water or colour.
    std::vector<eng::Vec2f> positive_uvs;
    // One point per crack value point revealed by this stamp.
    std::vector<eng::Vec2f> crack_uvs;
};

}  // namespace lm
