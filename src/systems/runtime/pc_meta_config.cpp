/*
 * Turns affinity points and run results into tiers, bonuses and the ids of endings and art, and
 * builds the lists that show them. Points become a tier index first, and that index selects the
 * name or trade bonus. Everything is computed from constants, so calls are independent of each
 * other and of order.
 */
#include "systems/runtime/pc_meta_config.h"

#include "engine/core/log.h"
#include "engine/core/numbers.h"

namespace lm {

namespace {
// The index of the last tier, 4 for five thresholds. It also bounds the lookup in TIER_NAMES, so
// the tier arrays have to keep the same length.
constexpr int64_t LAST_TIER = static_cast<int64_t>(PcMetaConfig::TIER_THRESHOLDS.size()) - 1;
// Final scores of a won run that earn the better endings.
constexpr int64_t KING_SCORE = 100000;
constexpr int64_t LEGEND_SCORE = 250000;
}

// Keeps the last threshold reached, which relies on TIER_THRESHOLDS being in ascending order. 7
// points pass 0, 3 and 6 and give tier 2; 40 points are held at 12 and give tier 4; negative
// points give tier 0.
int64_t PcMetaConfig::affinity_tier(int64_t points) {
    const int64_t p = eng::clampi(points, 0, MAX_AFFINITY_POINTS);
    int64_t tier = 0;
    for (int64_t i = 0; i <= LAST_TIER; ++i) {
        if (p >= TIER_THRESHOLDS[static_cast<size_t>(i)]) tier = i;
    }
    return tier;
}

// Takes a tier index, not points. Indexes outside the table are pulled to its ends, so 9 gives the
// name of tier 4.
std::string PcMetaConfig::affinity_tier_name(int64_t tier) {
    return std::string(TIER_NAMES[static_cast<size_t>(eng::clampi(tier, 0, LAST_TIER))]);
}

// Takes points, not a tier: 7 points are tier 2, a bonus of 0.12.
double PcMetaConfig::trade_bonus_for_points(int64_t points) {
    return TIER_TRADE_BONUS[static_cast<size_t>(affinity_tier(points))];
}

std::string PcMetaConfig::character_ending_id(const std::string& character_id) {
    return character_id.empty() ? std::string() : "ending_" + character_id;
}

// collector_mo_lan at tier 2 gives cg_collector_mo_lan_l2. The cast makes the argument match %lld
// on platforms where int64_t is a different type.
std::string PcMetaConfig::character_cg_id(const std::string& character_id, int64_t tier) {
    if (character_id.empty()) return "";
    return eng::Log::format("cg_%s_l%lld", character_id.c_str(),
                            static_cast<long long>(eng::clampi(tier, 0, LAST_TIER)));
}

// The higher score has to be tested first, or legend could never be reached. Both limits are
// inclusive: 100000 is king and 250000 is legend. A lost run ignores the score.
std::string PcMetaConfig::run_ending_id(bool win, int64_t score) {
    if (!win) return "ending_bust";
    if (score >= LEGEND_SCORE) return "ending_legend";
    if (score >= KING_SCORE) return "ending_king";
    return "ending_clear";
}

// Uses the same limits in the same order as run_ending_id(), so art and ending agree; a lost run
// has no art.
std::string PcMetaConfig::milestone_cg_id_for_run(bool win, int64_t score) {
    if (!win) return "";
    if (score >= LEGEND_SCORE) return "cg_milestone_legend";
    if (score >= KING_SCORE) return "cg_milestone_king";
    return "cg_milestone_clear";
}

std::vector<PcMetaConfig::CharacterEnding> PcMetaConfig::character_endings() {
    std::vector<CharacterEnding> out;
    for (std::string_view view : CORE_CHARACTER_IDS) {
        const std::string id(view);
        out.push_back({character_ending_id(id), id, "character"});
    }
    return out;
}

// The ids have to stay the four that run_ending_id() can return, or an earned ending would have no
// entry here.
std::vector<PcMetaConfig::RunEnding> PcMetaConfig::run_endings() {
    return {
        {"ending_bust", "黯然离场", "现金断档或主动收摊，石摊故事提前结束。"},
        {"ending_clear", "稳稳收摊", "按期交租，带着余钱结束这一轮经营。"},
        {"ending_king", "玉市红人", "高额结算让摊位名声传开。"},
        {"ending_legend", "一摊成名", "传说级战绩，藏家与顾客都记住了这一天。"},
    };
}

std::vector<PcMetaConfig::CgGroup> PcMetaConfig::cg_groups() {
    CgGroup characters{"characters", "角色单品", {}};
    for (std::string_view id : CORE_CHARACTER_IDS) {
        // Three pictures for each of the eight characters, 24 in all. character_cg_id() can also
        // form ids for tiers 1 and 3, but they are not listed.
        for (int64_t tier : {0, 2, 4}) characters.items.push_back(character_cg_id(std::string(id), tier));
    }
    return {
        characters,
        {"story", "剧情场景", {"cg_story_first_trade", "cg_story_private_collection", "cg_story_market_night"}},
        {"milestone", "里程碑", {"cg_milestone_clear", "cg_milestone_king", "cg_milestone_legend"}},
    };
}

}  // namespace lm
