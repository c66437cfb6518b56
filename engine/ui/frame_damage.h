// Finds the part of a new frame that differs from the frame before: the window uploads only that
// rectangle of its streaming texture, and a render target publishes it with its new picture. Frames are
// 32-bit pixels with a row stride in bytes.
#pragma once

#include <cstdint>

#include "engine/ui/pixel_rect.h"

namespace eng {

class FrameDamage {
public:
    // The bounding box of the pixels that differ between two frames of the same size (empty when none).
    static PixelRect changed_rect(const uint32_t* before, int before_stride, const uint32_t* after, int after_stride,
                                  int width, int height);
};

}  // namespace eng
