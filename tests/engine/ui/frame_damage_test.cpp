// Only the changed rectangle of a frame is uploaded.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/frame_damage.h"

using eng::FrameDamage;
using eng::PixelRect;

TEST(FrameDamage, BoundsEveryChangedPixelAndNothingElse) {
    const int w = 16, h = 10;
    std::vector<uint32_t> before(w * h, 0xff000000u);
    std::vector<uint32_t> after = before;
    EXPECT_TRUE(FrameDamage::changed_rect(before.data(), w * 4, after.data(), w * 4, w, h).empty());

    // An index is row * w + column, so the changed pixels are (5, 3), (2, 7) and (11, 5). Columns
    // 2 to 11 and rows 3 to 7 give 10 x 5 at 2, 3.
    after[3 * w + 5] = 1;
    after[7 * w + 2] = 2;
    after[5 * w + 11] = 3;
    EXPECT_EQ(FrameDamage::changed_rect(before.data(), w * 4, after.data(), w * 4, w, h), (PixelRect{2, 3, 10, 5}));

    // Corners, and a source with padded rows.
    std::vector<uint32_t> padded(20 * h, 0xff000000u);
    // Rows are 20 pixels long here but only 16 are compared; strides are passed in bytes, 80
    // against 64.
    padded[0] = 9;
    padded[(h - 1) * 20 + (w - 1)] = 9;
    EXPECT_EQ(FrameDamage::changed_rect(before.data(), w * 4, padded.data(), 20 * 4, w, h), (PixelRect{0, 0, w, h}));
    EXPECT_TRUE(FrameDamage::changed_rect(nullptr, 0, after.data(), w * 4, w, h).empty());
}
