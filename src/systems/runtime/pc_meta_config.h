// Fixed rules of the affinity meta progression across runs: the eight core characters, affinity
// tiers with their names and trade bonus, ending and CG art ids, run endings and gallery groups.
// Reads no file and holds no state; the roster, save service, run controller and affinity screens ask it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lm {

class PcMetaConfig {
public:
    static constexpr int64_t AFFINITY_POINTS_PER_DEAL = 3;
    static constexpr int64_t MAX_AFFINITY_POINTS = 12;
    static constexpr int64_t PC_PASSERBY_COUNT = 16;

    // Display order; only these characters gain affinity.
    static constexpr std::array<std::string_view, 8> CORE_CHARACTER_IDS = {
        "collector_su_ling", "collector_mo_lan",  "collector_tang_fei",  "collector_shen_qinghe",
        "customer_ji_sha",   "customer_ye_cheng", "customer_liang_yue", "customer_bai_zhi"};
    static constexpr std::array<std::string_view, 5> TIER_NAMES = {"初见", "眼熟", "熟客", "偏爱", "私藏"};
    static constexpr std::array<int64_t, 5> TIER_THRESHOLDS = {0, 3, 6, 9, 12};
    static constexpr std::array<double, 5> TIER_TRADE_BONUS = {0.0, 0.05, 0.12, 0.2, 0.3};

    struct CharacterEnding {
        std::string id;
        std::string character_id;
        std::string type = "character";
    };
    struct RunEnding {
        std::string id;
        std::string name;
        std::string summary;
    };
    struct CgGroup {
        std::string id;
        std::string name;
        std::vector<std::string> items;
    };

    // Tiers.
    static int64_t affinity_tier(int64_t points);
    static std::string affinity_tier_name(int64_t tier);
    static double trade_bonus_for_points(int64_t points);

    // Ids of unlockable endings and art.
    static std::string character_ending_id(const std::string& character_id);
    static std::string character_cg_id(const std::string& character_id, int64_t tier);
    static std::string run_ending_id(bool win, int64_t score);
    static std::string milestone_cg_id_for_run(bool win, int64_t score);

    // Codex and gallery lists.
    static std::vector<CharacterEnding> character_endings();
    static std::vector<RunEnding> run_endings();
    static std::vector<CgGroup> cg_groups();
};

}  // namespace lm
