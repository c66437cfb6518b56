// Finds the part of a new frame that differs from the frame shown before, so the window uploads only
// that rectangle of its streaming texture. Frames are 32-bit pixels with a row stride in bytes.
#pragma once

#include <cstdint>

namespace eng {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

class FrameDamage {
public:
    // The bounding box of the pixels that differ between two frames of the same size (empty when none).
    static PixelRect changed_rect(const uint32_t* before, int before_stride, const uint32_t* after, int after_stride,
                                  int width, int height);
};

}  // namespace eng
