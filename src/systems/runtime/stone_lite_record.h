// The uncompressed market summary of one stone in a direct pack: enough to show and appraise a stone
// on the day market before its full record is decompressed on purchase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lm {

class StoneLiteRecord {
public:
    int64_t lite_index = 0;  // position in the lite section
    int64_t stone_id = 0;
    int64_t seed = 0;
    std::string display_name = "原石";
    int64_t purchase_price = 0;
    double true_value = 0.0;
    int64_t bo_count = 0;
    int64_t nuo_count = 0;
    int64_t dou_count = 0;
    int64_t color_band_count = 0;
    int64_t small_crack_count = 0;
    int64_t big_crack_count = 0;
    int64_t variant_index = 0;
    int64_t base_tier = 2;
    int64_t base_variant = 0;
    std::string color_profile_id;
    std::string market_badge_text;
    std::string market_badge_note;
    std::vector<double> outline_radii;
};

}  // namespace lm
