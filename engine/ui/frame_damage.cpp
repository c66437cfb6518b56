/*
 * Finds the box around all differing pixels by comparing whole rows from the top and bottom first,
 * then searching just the rows between for the outermost columns.
 */
#include "engine/ui/frame_damage.h"

#include <cstring>

namespace eng {

namespace {

// Strides are in bytes, so the offset is added to a byte pointer; widening y first keeps the
// product out of int range limits.
const uint32_t* row(const uint32_t* base, int stride, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(base) + static_cast<size_t>(y) * stride);
}

}  // namespace

PixelRect FrameDamage::changed_rect(const uint32_t* before, int before_stride, const uint32_t* after, int after_stride,
                                    int width, int height) {
    if (!before || !after || width <= 0 || height <= 0) return {};
    // Covers the visible pixels only, so differing padding at the end of a row does not count as
    // damage.
    const size_t row_bytes = static_cast<size_t>(width) * sizeof(uint32_t);
    auto same_row = [&](int y) {
        return std::memcmp(row(before, before_stride, y), row(after, after_stride, y), row_bytes) == 0;
    };
    int top = 0;
    while (top < height && same_row(top)) ++top;
    if (top == height) return {};
    // Row top is known to differ, so the upward scan can stop there without comparing it again.
    int bottom = height - 1;
    while (bottom > top && same_row(bottom)) --bottom;
    int left = width;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t* a = row(before, before_stride, y);
        const uint32_t* b = row(after, after_stride, y);
        // Only columns outside the box found so far are searched. If an earlier row set left to 3,
        // this row looks at columns 0 to 2.
        for (int x = 0; x < left; ++x) {
            if (a[x] != b[x]) {
                left = x;
                break;
            }
        }
        for (int x = width - 1; x > right; --x) {
            if (a[x] != b[x]) {
                right = x;
                break;
            }
        }
    }
    return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace eng
