// The scratchable shape of one of the 32 stone variants on the 256x192 scratch grid, with its
// per-block pixel totals; built once from the variant's silhouette image and shared read-only.
#pragma once

#include <cstdint>
#include <vector>

namespace lm {

class VariantSilhouette {
public:
    int64_t variant_index = 0;               // 0..31
    std::vector<uint8_t> scratchable_mask;   // 256 x 192, row-major: 255 scratchable, 0 not
    std::vector<uint8_t> inside_blocks;      // one per block: 1 when the block has a scratchable pixel
    std::vector<int64_t> block_total_counts; // scratchable pixels per block, 0..16
    int64_t total_scratchable_pixels = 0;
};

}  // namespace lm
