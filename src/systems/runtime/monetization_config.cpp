/*
 * Answers questions about rewarded and interstitial placements from a single shared rule file. A
 * lookup walks from the root to the placement group, then to the placement id and, for rewards, on
 * to its "reward" object, and reads one value there with a fallback. The named getters are fixed
 * calls of the general ones, with their key, default and range filled in. Apart from the use
 * limits, reading a value does not check whether the placement is enabled, so callers ask that
 * separately.
 */
#include "systems/runtime/monetization_config.h"

#include <algorithm>

#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;
using eng::JsonReader;

namespace {
// Constructed on the first call, then used by all lookups and by reset_cache(), so a reset affects
// every getter at once.
RuleFile& rule_file() {
    static RuleFile file(MonetizationConfig::CONFIG_PATH, "MonetizationConfig");
    return file;
}
// Must match the placement's key under "interstitial_ads"; all the pacing getters at the end look
// it up by this name.
constexpr const char* HIGH_ACTIVITY = "high_activity";
}  // namespace

void MonetizationConfig::reset_cache() { rule_file().reset(); }

// Goes down two levels, with the group found first serving as the object searched for the id. The
// result is a reference, not a copy.
const Json& MonetizationConfig::_rewarded(const std::string& placement_id) {
    return JsonReader::section(JsonReader::section(rule_file().root(), "rewarded_ads"), placement_id);
}

const Json& MonetizationConfig::_interstitial(const std::string& placement_id) {
    return JsonReader::section(JsonReader::section(rule_file().root(), "interstitial_ads"), placement_id);
}

// Goes through _rewarded() alone, so interstitial placements have no reward lookup here.
const Json& MonetizationConfig::_reward(const std::string& placement_id) {
    return JsonReader::section(_rewarded(placement_id), "reward");
}

// The explicit sort keeps the result independent of the order in which the JSON object hands out
// its keys. Strings compare byte by byte, so capitals come before small letters.
std::vector<std::string> MonetizationConfig::_sorted_keys(const Json& section) {
    std::vector<std::string> out;
    for (auto it = section.begin(); it != section.end(); ++it) out.push_back(it.key());
    std::sort(out.begin(), out.end());
    return out;
}

// Changes only the letters a to z and does not consult the locale; digits, underscores and the
// bytes of non-English characters pass through as they are.
std::string MonetizationConfig::_upper(const std::string& id) {
    std::string out = id;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Lists every configured id, disabled ones included. Filter with rewarded_enabled() where only
// active placements are wanted.
std::vector<std::string> MonetizationConfig::rewarded_ids() {
    return _sorted_keys(JsonReader::section(rule_file().root(), "rewarded_ads"));
}

std::vector<std::string> MonetizationConfig::interstitial_ids() {
    return _sorted_keys(JsonReader::section(rule_file().root(), "interstitial_ads"));
}

// Placements are opt-in: without an "enabled" entry the answer is false.
bool MonetizationConfig::rewarded_enabled(const std::string& placement_id) {
    return JsonReader::read_bool(_rewarded(placement_id), "enabled", false);
}

bool MonetizationConfig::interstitial_enabled(const std::string& placement_id) {
    return JsonReader::read_bool(_interstitial(placement_id), "enabled", false);
}

// Without a "placement" entry the name is derived from the id, so stone_repair gives STONE_REPAIR.
// Renaming an id in the file therefore also changes its name unless "placement" is set.
std::string MonetizationConfig::rewarded_placement_name(const std::string& placement_id) {
    return JsonReader::read_string(_rewarded(placement_id), "placement", _upper(placement_id));
}

std::string MonetizationConfig::interstitial_placement_name(const std::string& placement_id) {
    return JsonReader::read_string(_interstitial(placement_id), "placement", _upper(placement_id));
}

int64_t MonetizationConfig::_limit(const std::string& placement_id, const std::string& key, int64_t fallback) {
    // Tested before the limit is read, so a disabled placement gives 0 even if the file sets a
    // limit or the caller passes -1 as the fallback.
    if (!rewarded_enabled(placement_id)) return 0;
    // An unset limit is the caller's own value and stays unclamped.
    return JsonReader::read_int(_rewarded(placement_id), key, fallback, -1, 100);
}

int64_t MonetizationConfig::rewarded_daily_limit(const std::string& placement_id, int64_t fallback) {
    return _limit(placement_id, "daily_limit", fallback);
}

int64_t MonetizationConfig::rewarded_run_limit(const std::string& placement_id, int64_t fallback) {
    return _limit(placement_id, "run_limit", fallback);
}

// An empty result means that no type is set.
std::string MonetizationConfig::reward_type(const std::string& placement_id) {
    return JsonReader::read_string(_reward(placement_id), "type", "");
}

// The default range in the declaration starts at 0, so a caller that expects negative values has
// to pass its own lo.
int64_t MonetizationConfig::reward_int(const std::string& placement_id, const std::string& key, int64_t fallback,
                                       int64_t lo, int64_t hi) {
    return JsonReader::read_int(_reward(placement_id), key, fallback, lo, hi);
}

double MonetizationConfig::reward_float(const std::string& placement_id, const std::string& key, double fallback,
                                        double lo, double hi) {
    return JsonReader::read_real(_reward(placement_id), key, fallback, lo, hi);
}

// The placement id and key in this getter and the next three are literals that have to match the
// file. A misspelt one raises no error here; it just yields the default.
int64_t MonetizationConfig::shop_refresh_seed_day_offset() {
    return reward_int("shop_refresh", "seed_day_offset", 100, 0, 1000000);
}

// The default equals the upper bound, so the file can lower this value but not raise it above 1.
double MonetizationConfig::repair_crack_penalty_recovery() {
    return reward_float("stone_repair", "crack_penalty_recovery", 1.0, 0.0, 1.0);
}

double MonetizationConfig::clearance_sell_multiplier() {
    return reward_float("clearance_sale", "sell_multiplier", 1.0, 0.0, 100.0);
}

double MonetizationConfig::rent_rescue_next_day_initial_cash_ratio() {
    return reward_float("rent_rescue", "next_day_initial_cash_ratio", 1.0, 0.0, 100.0);
}

// Does not look at "enabled": a disabled interstitial still reports its configured numbers.
int64_t MonetizationConfig::interstitial_int(const std::string& placement_id, const std::string& key,
                                             int64_t fallback, int64_t lo, int64_t hi) {
    return JsonReader::read_int(_interstitial(placement_id), key, fallback, lo, hi);
}

// This getter and those below differ only in key, default and range. They report thresholds and
// keep no counts; comparing them with the player's actual runs, starts and times is up to the
// caller.
int64_t MonetizationConfig::high_activity_new_player_run_shield() {
    return interstitial_int(HIGH_ACTIVITY, "new_player_run_shield", 3, 0, 100);
}
int64_t MonetizationConfig::high_activity_min_completed_runs() {
    return interstitial_int(HIGH_ACTIVITY, "min_completed_runs", 3, 0, 1000);
}
int64_t MonetizationConfig::high_activity_min_session_starts() {
    return interstitial_int(HIGH_ACTIVITY, "min_session_starts", 4, 0, 1000);
}
int64_t MonetizationConfig::high_activity_min_same_field_starts() {
    return interstitial_int(HIGH_ACTIVITY, "min_same_field_starts", 5, 0, 1000);
}
int64_t MonetizationConfig::high_activity_min_same_field_clears() {
    return interstitial_int(HIGH_ACTIVITY, "min_same_field_clears", 2, 0, 1000);
}
int64_t MonetizationConfig::high_activity_session_limit() {
    return interstitial_int(HIGH_ACTIVITY, "session_limit", 5, 0, 1000);
}
// The three time getters are in seconds, and their upper bound of 86400 is one full day. The
// default of 180 is three minutes.
int64_t MonetizationConfig::high_activity_cooldown_seconds() {
    return interstitial_int(HIGH_ACTIVITY, "cooldown_seconds", 180, 0, 86400);
}
int64_t MonetizationConfig::high_activity_rewarded_ad_cooldown_seconds() {
    return interstitial_int(HIGH_ACTIVITY, "rewarded_ad_cooldown_seconds", 120, 0, 86400);
}
int64_t MonetizationConfig::high_activity_failure_grace_seconds() {
    return interstitial_int(HIGH_ACTIVITY, "failure_grace_seconds", 120, 0, 86400);
}

}  // namespace lm
