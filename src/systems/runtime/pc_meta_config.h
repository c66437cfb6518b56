// Fixed rules of the cross-run affinity progression: the eight core characters and the five tiers.
// Reads no file; the roster and the affinity screens share these constants.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lm {

class PcMetaConfig {
public:
    static constexpr int64_t AFFINITY_POINTS_PER_DEAL = 3;
    static constexpr int64_t MAX_AFFINITY_POINTS = 12;
    // Display order; only these characters gain affinity.
    static constexpr std::array<std::string_view, 8> CORE_CHARACTER_IDS = {
        "collector_su_ling", "collector_mo_lan",  "collector_tang_fei",  "collector_shen_qinghe",
        "customer_ji_sha",   "customer_ye_cheng", "customer_liang_yue", "customer_bai_zhi"};
    static constexpr std::array<std::string_view, 5> TIER_NAMES = {"初见", "眼熟", "熟客", "偏爱", "私藏"};
    static constexpr std::array<int64_t, 5> TIER_THRESHOLDS = {0, 3, 6, 9, 12};
    static constexpr std::array<double, 5> TIER_TRADE_BONUS = {0.0, 0.05, 0.12, 0.2, 0.3};
    static constexpr int64_t PC_PASSERBY_COUNT = 16;
};

}  // namespace lm
