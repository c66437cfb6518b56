// Reader of the field rule file config/field_config.json: the market places a run is played on,
// their canonical records, per-field economy numbers (falling back to the economy rules), lobby
// selection, leaderboard boards, clear rewards and the daily sign-in settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/json_reader.h"

namespace lm {

class FieldConfig {
public:
    static inline const std::string CONFIG_PATH = "config/field_config.json";
    // The one built-in field, "old_street" ("老街口", 6 days).
    static const std::vector<eng::Json> DEFAULT_FIELDS;
    // Leaderboard boards by position in the configured field list.
    static inline const std::array<std::string, 1> FIELD_RANK_BOARD_IDS = {"RankA"};

    // The field list.
    static std::vector<eng::Json> fields();  // deep copies in file order, never empty
    static int64_t default_selected_index();
    static eng::Json field_by_id(const std::string& field_id);  // empty object when not configured
    static int64_t field_index_by_id(const std::vector<eng::Json>& candidates, const std::string& field_id);
    static int64_t lobby_selected_index(const std::vector<eng::Json>& candidates, bool save_locked,
                                        const eng::Json& saved_field, const std::string& last_played_field_id);
    static eng::Json canonical_field(const eng::Json& field);
    static std::string rank_board_id(const eng::Json& field);

    // Per-field economy (each brings the field into canonical form first).
    // Most days a run can have; a field's own count is held to 1..MAX_DAYS_LIMIT.
    static constexpr int64_t MAX_DAYS_LIMIT = 365;
    static int64_t max_days(const eng::Json& field);
    static int64_t initial_cash(const eng::Json& field);
    static std::vector<int64_t> rent_by_day(const eng::Json& field);
    static int64_t rent_for_day(const eng::Json& field, int64_t day);
    static int64_t daily_stone_min_count(const eng::Json& field);
    static int64_t daily_stone_max_count(const eng::Json& field);
    static int64_t daily_shop_item_count(const eng::Json& field);
    // Item id -> level (0..100) in the record's order.
    static std::vector<std::pair<std::string, int64_t>> base_item_levels(const eng::Json& field);
    static int64_t base_item_level(const eng::Json& field, const std::string& item_id);

    // Clear reward in diamonds.
    static int64_t reward_min(const eng::Json& field);
    static int64_t reward_max(const eng::Json& field);
    static double reward_average(const eng::Json& field);
    static std::string reward_label(const eng::Json& field);
    static int64_t reward_score_floor(const eng::Json& field);
    static int64_t reward_score_ceiling(const eng::Json& field);
    static int64_t clear_reward_diamonds(const eng::Json& field, int64_t final_score, int64_t run_seed);

    // Root settings and the daily sign-in.
    static int64_t daily_claim_diamonds();     // 0, 0..1000000
    static int64_t daily_login_base_reward();  // 0, 0..1000000
    static int64_t daily_login_step_reward();  // 0, 0..1000000
    static int64_t daily_login_max_reward();   // 0, 0..1000000
    static int64_t daily_login_grid_days();    // 7, 1..31
    static int64_t best_score_placeholder();   // 4820, 0..100000000
    static int64_t daily_login_reward_for_streak(int64_t streak_day);

    static void reset_cache();

private:
    static const eng::Json& _root();
    static int64_t _root_int(const std::string& key, int64_t fallback, int64_t lo, int64_t hi);
    static const eng::Json& _economy(const eng::Json& canonical);
    static std::pair<int64_t, int64_t> _reward_range(const eng::Json& canonical);
    static int64_t _reward_piece(const std::string& piece);
};

}  // namespace lm
