// One stone as a stone pack stores it, read back field by field: what the offline pack builders
// re-encode from a source pack and what the decoders turn into a full StoneData.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/stone_layer_data.h"
#include "engine/core/vec2f.h"

namespace lm {

class StoneRecord {
public:
    // One scratch block that holds jade or cracks.
    struct SparseBlock {
        int64_t block_index = 0;
        int64_t bo_count = 0;
        int64_t nuo_count = 0;
        int64_t dou_count = 0;
        int64_t color_band_count = 0;
        std::vector<int64_t> small_crack_refs;
        std::vector<int64_t> big_crack_refs;

        bool operator==(const SparseBlock&) const = default;
    };

    int64_t stone_id = 0;
    int64_t seed = 0;  // 0..4294967295 as read back
    std::string color_profile_id;
    std::string display_name = "原石";
    int64_t purchase_price = 0;
    double true_value = 0.0;
    double quality_bonus = 0.0;
    int64_t bo_count = 0;
    int64_t nuo_count = 0;
    int64_t dou_count = 0;
    int64_t color_band_count = 0;
    int64_t small_crack_count = 0;
    int64_t big_crack_count = 0;
    int64_t variant_index = 0;
    int64_t base_tier = 2;
    int64_t base_variant = 0;
    eng::Vec2f base_offset_uv{0.0f, 0.0f};
    std::string market_badge_text;
    std::string market_badge_note;
    std::vector<double> outline_radii;
    std::vector<StoneLayerData> layers;
    std::vector<SparseBlock> sparse_block_stats;
};

}  // namespace lm
