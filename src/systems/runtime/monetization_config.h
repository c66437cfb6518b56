// Reader of the advertising placement file config/monetization_config.json: which rewarded and
// interstitial placements are enabled, their platform names, use limits, reward numbers and the
// pacing of the high-activity interstitial. Without a file every placement is disabled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"

namespace lm {

class MonetizationConfig {
public:
    static inline const std::string CONFIG_PATH = "config/monetization_config.json";
    // The rewarded placement that repairs a broken daily sign-in streak.
    static inline const std::string DAILY_LOGIN_REPAIR_AD_ID = "daily_login_repair";

    // Placements.
    static std::vector<std::string> rewarded_ids();      // sorted ascending
    static std::vector<std::string> interstitial_ids();  // sorted ascending
    static bool rewarded_enabled(const std::string& placement_id);
    static bool interstitial_enabled(const std::string& placement_id);
    static std::string rewarded_placement_name(const std::string& placement_id);
    static std::string interstitial_placement_name(const std::string& placement_id);

    // Use limits of a rewarded placement (-1..100; 0 while disabled, the fallback when unset).
    static int64_t rewarded_daily_limit(const std::string& placement_id, int64_t fallback = -1);
    static int64_t rewarded_run_limit(const std::string& placement_id, int64_t fallback = -1);

    // Rewards (read whether or not the placement is enabled).
    static std::string reward_type(const std::string& placement_id);
    static int64_t reward_int(const std::string& placement_id, const std::string& key, int64_t fallback,
                              int64_t lo = 0, int64_t hi = 1000000);
    static double reward_float(const std::string& placement_id, const std::string& key, double fallback,
                               double lo = 0.0, double hi = 1000000.0);
    static int64_t shop_refresh_seed_day_offset();               // 100, 0..1000000
    static double repair_crack_penalty_recovery();               // 1.0, 0..1
    static double clearance_sell_multiplier();                   // 1.0, 0..100
    static double rent_rescue_next_day_initial_cash_ratio();     // 1.0, 0..100

    // Interstitial pacing.
    static int64_t interstitial_int(const std::string& placement_id, const std::string& key, int64_t fallback,
                                    int64_t lo = 0, int64_t hi = 1000000);
    static int64_t high_activity_new_player_run_shield();         // 3, 0..100
    static int64_t high_activity_min_completed_runs();            // 3, 0..1000
    static int64_t high_activity_min_session_starts();            // 4, 0..1000
    static int64_t high_activity_min_same_field_starts();         // 5, 0..1000
    static int64_t high_activity_min_same_field_clears();         // 2, 0..1000
    static int64_t high_activity_session_limit();                 // 5, 0..1000
    static int64_t high_activity_cooldown_seconds();              // 180, 0..86400
    static int64_t high_activity_rewarded_ad_cooldown_seconds();  // 120, 0..86400
    static int64_t high_activity_failure_grace_seconds();         // 120, 0..86400

    static void reset_cache();

private:
    static const eng::Json& _rewarded(const std::string& placement_id);
    static const eng::Json& _interstitial(const std::string& placement_id);
    static const eng::Json& _reward(const std::string& placement_id);
    static std::vector<std::string> _sorted_keys(const eng::Json& section);
    static std::string _upper(const std::string& id);
    static int64_t _limit(const std::string& placement_id, const std::string& key, int64_t fallback);
};

}  // namespace lm
