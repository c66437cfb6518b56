// Progress across runs kept in the meta save: tutorial flags, one-time rewards, field scores, the last
// played field, the endless mode and the daily sign-in. The endless mode, its milestone rewards and the
// sign-in answer their switched-off values unless the build (or a test) turns them on.
#include <algorithm>
#include <limits>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "services/save_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;

namespace {

// Keeps long-term progress as keyed values in one cached JSON object, _meta, and writes it out
// through _save_meta. Setters change the cache first and save afterwards; values that belong
// together change before a single write, so a saved file does not hold half of them. Getters put a
// default or a floor on what is stored, so an absent or negative number still gives a usable
// answer. The endless mode's unlock is derived again from the clear scores whenever it is asked
// for, and that question may itself write. The sign-in works by comparing stored date text with
// today's and yesterday's keys.
constexpr const char* TUTORIAL_COMPLETED = "tutorial_completed";
// These texts are the key names inside the saved file. Changing one leaves values already stored
// under the old text unread.
constexpr const char* TUTORIAL_SEEN_STEPS = "tutorial_seen_steps";
constexpr const char* TUTORIAL_HELP_POPUP_SEEN = "tutorial_help_popup_seen";
// Holds an object of reward id to true. The sources below sit in a separate object under the same
// ids, so a claim may exist without a source.
constexpr const char* REWARDS_CLAIMED = "one_time_rewards_claimed";
constexpr const char* REWARD_SOURCES = "one_time_reward_claim_sources";
constexpr const char* FIELD_CLEAR_SCORES = "field_clear_scores";
// Clear scores serve as the proof that unlocks the endless mode; best scores do not.
constexpr const char* FIELD_BEST_SCORES = "field_best_scores";
constexpr const char* FIELD_RANK_SUBMITTED = "field_rank_submitted_scores";
constexpr const char* LAST_PLAYED_FIELD = "last_played_field_id";
constexpr const char* PERMANENT_UNLOCKED = "permanent_mode_unlocked";
constexpr const char* PERMANENT_PENDING = "permanent_onboarding_pending";
constexpr const char* PERMANENT_COMPLETED = "permanent_onboarding_completed";
constexpr const char* PERMANENT_GOLD = "permanent_gold";
constexpr const char* PERMANENT_CURRENT_DAY = "permanent_current_day";
constexpr const char* PERMANENT_HIGHEST_DAY = "permanent_highest_day";
constexpr const char* PERMANENT_PLAY_DATE = "last_permanent_play_date";
constexpr const char* PERMANENT_MILESTONES = "permanent_claimed_milestones";
constexpr const char* LOGIN_DATE = "daily_login_date";
// Read as a fallback when the newer streak key below is absent, yet written beside it on each
// sign-in, so both hold the same number afterwards.
constexpr const char* LOGIN_STREAK_OLD = "daily_login_streak";
constexpr const char* LOGIN_STREAK = "daily_login_streak_count";
constexpr const char* LOGIN_DAY_INDEX = "daily_login_day_index";

std::string trimmed(const std::string& text) { return RuleFile::trim(text); }

// A blank source removes the stored one.
void store_reward_source(Json& sources, const std::string& reward_id, const std::string& source) {
    const std::string clean = trimmed(source);
    if (clean.empty()) {
        sources.erase(reward_id);
    } else {
        sources[reward_id] = clean;
    }
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end of its year.
    y -= m <= 2 ? 1 : 0;
    // C++ division rounds toward zero, so negative years are shifted first to round down: y = -1
    // gives -400 / 400 = -1, and the year within the era becomes 399 rather than -1.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Months count from March = 0, and (153 * month + 2) / 5 gives the days before that month:
    // April is 1, 155 / 5 = 31; May is 2, 308 / 5 = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves day zero from 0000-03-01 to
    // 1970-01-01. For 1970-01-01 itself: era 4, day of era 135080, 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Reverses the steps above. For z = -1 it finds era 4, year of era 369, day of year 305 and month
// 9 counted from March, which is 1969-12-31.
void civil_from_days(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the previous year, so the year is put forward again
    // for them.
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

std::string date_key(int64_t y, int64_t m, int64_t d) {
    // The zero padding matters because stored dates are compared as whole strings: 2025-3-7 would
    // not equal 2025-03-07.
    return eng::Log::format("%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                            static_cast<long long>(d));
}

}  // namespace

// ---- Map helpers ------------------------------------------------------------------------------------

bool SaveService::_map_flag(const std::string& map_key, const std::string& id) {
    const Json& map = _meta_section(map_key);
    auto it = map.find(id);
    // A missing id and an id stored with a false value both read as not marked.
    return it != map.end() && _truthy(*it);
}

// Edits a local map and puts it back whole under its key, so the other ids in it are kept. The
// result is that of the save.
bool SaveService::_mark_in_map(const std::string& map_key, const std::string& id) {
    Json map = _meta_dict(map_key);
    map[id] = true;
    _meta[map_key] = std::move(map);
    return _save_meta();
}

int64_t SaveService::_map_true_count(const std::string& map_key) {
    int64_t count = 0;
    // Counts entries whose value is true, not keys, so an id stored as false adds nothing.
    for (const auto& entry : _meta_section(map_key)) count += _truthy(entry) ? 1 : 0;
    return count;
}

// ---- Tutorial flags ---------------------------------------------------------------------------------

bool SaveService::is_tutorial_completed() { return _meta_flag(TUTORIAL_COMPLETED); }
void SaveService::mark_tutorial_completed() { _set_meta_and_save(TUTORIAL_COMPLETED, true); }

// Clears the completed flag, the seen steps and the help popup together in the cache before one
// save. One-time rewards are left as they are.
void SaveService::reset_tutorial_progress() {
    _ensure_meta_loaded();
    _meta[TUTORIAL_COMPLETED] = false;
    _meta[TUTORIAL_SEEN_STEPS] = Json::object();
    _meta[TUTORIAL_HELP_POPUP_SEEN] = false;
    _save_meta();
}

void SaveService::mark_tutorial_step_seen(const std::string& step_id) {
    // A step already seen costs no write. The empty id needs its own test, since
    // tutorial_step_seen answers false for it and it would otherwise be stored.
    if (step_id.empty() || tutorial_step_seen(step_id)) return;
    _mark_in_map(TUTORIAL_SEEN_STEPS, step_id);
}

bool SaveService::tutorial_step_seen(const std::string& step_id) {
    return !step_id.empty() && _map_flag(TUTORIAL_SEEN_STEPS, step_id);
}

bool SaveService::has_seen_tutorial_help_popup() { return _meta_flag(TUTORIAL_HELP_POPUP_SEEN); }
void SaveService::mark_tutorial_help_popup_seen() { _set_meta_and_save(TUTORIAL_HELP_POPUP_SEEN, true); }

// ---- One-time rewards -------------------------------------------------------------------------------

bool SaveService::has_claimed_one_time_reward(const std::string& reward_id) {
    // Ids are trimmed on reading and on writing alike, so " a " and "a" name the same reward. A
    // blank id counts as unclaimed.
    const std::string id = trimmed(reward_id);
    return !id.empty() && _map_flag(REWARDS_CLAIMED, id);
}

// An empty result stands for a blank id as well as for a reward with no stored source, so it does
// not tell whether the reward was claimed.
std::string SaveService::one_time_reward_claim_source(const std::string& reward_id) {
    const std::string id = trimmed(reward_id);
    if (id.empty()) return "";
    return trimmed(_text(_meta_section(REWARD_SOURCES), id, ""));
}

// Leaves a source stored earlier for this reward in place; the variant with a source replaces it,
// or removes it when given a blank one.
void SaveService::mark_one_time_reward_claimed(const std::string& reward_id) {
    const std::string id = trimmed(reward_id);
    if (id.empty()) return;
    _mark_in_map(REWARDS_CLAIMED, id);
}

void SaveService::mark_one_time_reward_claimed_with_source(const std::string& reward_id, const std::string& source) {
    const std::string id = trimmed(reward_id);
    if (id.empty()) return;
    // Both maps are prepared first and put into the cache before one save, so the claim and its
    // source reach the file together.
    Json claimed = _meta_dict(REWARDS_CLAIMED);
    claimed[id] = true;
    Json sources = _meta_dict(REWARD_SOURCES);
    store_reward_source(sources, id, source);
    _meta[REWARDS_CLAIMED] = std::move(claimed);
    _meta[REWARD_SOURCES] = std::move(sources);
    _save_meta();
}

// ---- Field scores and the last played field ---------------------------------------------------------

int64_t SaveService::_field_score(const std::string& map_key, const std::string& field_id) {
    if (field_id.empty()) return 0;
    // Zero stands for no score, and a stored negative number reads as zero too.
    return std::max<int64_t>(0, _whole(_meta_section(map_key), field_id, 0));
}

bool SaveService::_record_field_score_if_higher(const std::string& map_key, const std::string& field_id,
                                                int64_t score) {
    // The score must be strictly higher, so repeating the same one returns false and writes
    // nothing. A result of true says that the cached record rose.
    if (field_id.empty() || score <= 0 || score <= _field_score(map_key, field_id)) return false;
    Json map = _meta_dict(map_key);
    map[field_id] = score;
    _meta[map_key] = std::move(map);
    _save_meta();
    return true;
}

int64_t SaveService::field_clear_score(const std::string& field_id) { return _field_score(FIELD_CLEAR_SCORES, field_id); }
int64_t SaveService::field_best_score(const std::string& field_id) { return _field_score(FIELD_BEST_SCORES, field_id); }
int64_t SaveService::field_rank_submitted_score(const std::string& field_id) {
    return _field_score(FIELD_RANK_SUBMITTED, field_id);
}

// A clear also counts toward the best score, and each map is judged separately. With clear 50 and
// best 80, a score of 60 raises the clear score alone, while 90 raises both.
bool SaveService::record_field_clear_score(const std::string& field_id, int64_t score) {
    if (field_id.empty() || score <= 0) return false;
    const bool clear_rose = score > _field_score(FIELD_CLEAR_SCORES, field_id);
    const bool best_rose = score > _field_score(FIELD_BEST_SCORES, field_id);
    if (!clear_rose && !best_rose) return false;
    // Both maps change in the cache before the one write.
    for (const auto& [key, rose] : {std::pair{FIELD_CLEAR_SCORES, clear_rose}, std::pair{FIELD_BEST_SCORES, best_rose}}) {
        // Skipping a map whose value did not rise keeps a higher stored score from being lowered
        // by this one.
        if (!rose) continue;
        Json map = _meta_dict(key);
        map[field_id] = score;
        _meta[key] = std::move(map);
    }
    _save_meta();
    return true;
}

// Leaves the clear score alone, so a high score without a clear does not unlock the endless mode.
bool SaveService::record_field_best_score(const std::string& field_id, int64_t score) {
    return _record_field_score_if_higher(FIELD_BEST_SCORES, field_id, score);
}

bool SaveService::record_field_rank_submitted_score(const std::string& field_id, int64_t score) {
    return _record_field_score_if_higher(FIELD_RANK_SUBMITTED, field_id, score);
}

std::string SaveService::last_played_field_id() {
    _ensure_meta_loaded();
    return _text(_meta, LAST_PLAYED_FIELD, "");
}

void SaveService::record_last_played_field_id(const std::string& field_id) {
    _ensure_meta_loaded();
    const Json configured = FieldConfig::field_by_id(field_id);
    // The id stored is the one from the configured field, not the argument. An id the
    // configuration does not know yields an empty text, and the remembered field is then forgotten
    // instead of kept.
    const std::string id = configured.empty() ? std::string() : RuleFile::value_text(configured, "id");
    if (id.empty()) {
        _meta.erase(LAST_PLAYED_FIELD);
    } else {
        _meta[LAST_PLAYED_FIELD] = id;
    }
    _save_meta();
}

// ---- Endless mode -----------------------------------------------------------------------------------

bool SaveService::_ensure_permanent_mode_defaults() {
    _ensure_meta_loaded();
    // Tells the caller whether the cache changed and does not save. Each caller decides on the
    // write, so this can run on every unlock query without touching the file.
    bool changed = false;
    const std::pair<const char*, int64_t> defaults[] = {{PERMANENT_GOLD, PermanentModeConfig::INITIAL_PERMANENT_GOLD},
                                                        {PERMANENT_CURRENT_DAY, 1},
                                                        {PERMANENT_HIGHEST_DAY, 0}};
    for (const auto& [key, value] : defaults) {
        // Tests that the key exists, not its value, so a balance spent down to 0 is not filled up
        // again.
        if (_meta.contains(key)) continue;
        _meta[key] = value;
        changed = true;
    }
    // Saves from before the starting gold was raised still hold the old amount on an untouched mode.
    if (_whole(_meta, PERMANENT_CURRENT_DAY, 1) == 1 && _whole(_meta, PERMANENT_HIGHEST_DAY, 0) == 0 &&
        _whole(_meta, PERMANENT_GOLD, 0) == PermanentModeConfig::LEGACY_INITIAL_PERMANENT_GOLD) {
        // Both day values must still be at their start. A mode on day 5 that happens to hold the
        // old amount keeps its gold.
        _meta[PERMANENT_GOLD] = PermanentModeConfig::INITIAL_PERMANENT_GOLD;
        changed = true;
    }
    return changed;
}

// Brings the unlock flag into line with the clear score of the unlock field and returns whether
// the mode is open. It may write, but a call that finds nothing to change does not.
bool SaveService::sync_permanent_mode_unlock_from_normal_progress() {
    _ensure_meta_loaded();
    const bool unlocked = _meta_flag(PERMANENT_UNLOCKED);
    const bool pending = _meta_flag(PERMANENT_PENDING);
    if (!_infinite_mode_on) {
        // With the mode switched off, the write happens once, when a flag is still set. Gold, days
        // and the completed onboarding stay stored.
        if (!unlocked && !pending) return false;
        _meta[PERMANENT_UNLOCKED] = false;
        _meta[PERMANENT_PENDING] = false;
        _save_meta();
        return false;
    }
    const bool proof = field_clear_score(PermanentModeConfig::UNLOCK_FIELD_ID) > 0;
    if (unlocked) {
        // An unlock without a clear score behind it is withdrawn, so code that sets the flag must
        // also supply that score.
        if (!proof) {
            _meta[PERMANENT_UNLOCKED] = false;
            _meta[PERMANENT_PENDING] = false;
            _save_meta();
            return false;
        }
        if (_ensure_permanent_mode_defaults()) _save_meta();
        return true;
    }
    if (!proof) return false;
    _meta[PERMANENT_UNLOCKED] = true;
    // Onboarding becomes due on a fresh unlock unless it was completed before, so losing and
    // regaining the unlock does not bring it back.
    _meta[PERMANENT_PENDING] = !_meta_flag(PERMANENT_COMPLETED);
    _ensure_permanent_mode_defaults();
    _save_meta();
    return true;
}

bool SaveService::permanent_mode_unlocked() {
    if (!_infinite_mode_on) return false;
    return sync_permanent_mode_unlock_from_normal_progress();
}

void SaveService::unlock_all_fields_for_gm() {
    _ensure_meta_loaded();
    Json best = _meta_dict(FIELD_BEST_SCORES);
    Json clear = _meta_dict(FIELD_CLEAR_SCORES);
    for (const Json& field : FieldConfig::fields()) {
        const std::string id = RuleFile::value_text(field, "id");
        if (id.empty()) continue;
        // One is the smallest score that counts as a clear, and higher scores are kept: 0 becomes
        // 1, 250 stays 250. The clear map needs this as well, because the next sync looks there
        // for proof of the unlock.
        best[id] = std::max<int64_t>(1, _whole(best, id, 0));
        clear[id] = std::max<int64_t>(1, _whole(clear, id, 0));
    }
    _meta[FIELD_BEST_SCORES] = std::move(best);
    _meta[FIELD_CLEAR_SCORES] = std::move(clear);
    _meta[PERMANENT_UNLOCKED] = _infinite_mode_on;
    // Onboarding is marked done along with the unlock, so nothing is left pending.
    _meta[PERMANENT_COMPLETED] = _infinite_mode_on;
    _meta[PERMANENT_PENDING] = false;
    if (_infinite_mode_on) _ensure_permanent_mode_defaults();
    _save_meta();
}

bool SaveService::permanent_onboarding_pending() {
    // The unlock check must run first: it may perform the unlock and set the pending flag that is
    // read last.
    return permanent_mode_unlocked() && !_meta_flag(PERMANENT_COMPLETED) && _meta_flag(PERMANENT_PENDING);
}

bool SaveService::is_permanent_onboarding_completed() { return _meta_flag(PERMANENT_COMPLETED); }

void SaveService::mark_permanent_onboarding_completed() {
    _ensure_meta_loaded();
    _meta[PERMANENT_COMPLETED] = true;
    _meta[PERMANENT_PENDING] = false;
    _save_meta();
}

int64_t SaveService::permanent_gold_balance() {
    // The stored balance is left alone while the mode is off; it is merely not shown.
    if (!_infinite_mode_on) return 0;
    return std::max<int64_t>(0, _meta_whole(PERMANENT_GOLD, PermanentModeConfig::INITIAL_PERMANENT_GOLD));
}

void SaveService::write_permanent_gold(int64_t amount) {
    if (!_infinite_mode_on) return;
    _set_meta_and_save(PERMANENT_GOLD, std::max<int64_t>(0, amount));
}

void SaveService::earn_permanent_gold(int64_t amount) {
    if (amount <= 0) return;
    // Uses sat_add because overflow of a plain signed addition would be undefined. With the mode
    // off, the write below it returns early and nothing changes.
    write_permanent_gold(eng::sat_add(permanent_gold_balance(), amount));
}

bool SaveService::spend_permanent_gold(int64_t amount) {
    if (!_infinite_mode_on || amount < 0) return false;
    const int64_t balance = permanent_gold_balance();
    // Spending the whole balance is allowed: with 100 stored, 100 succeeds and leaves 0, while 101
    // is refused and changes nothing. An amount of 0 succeeds too.
    if (amount > balance) return false;
    write_permanent_gold(balance - amount);
    return true;
}

int64_t SaveService::permanent_current_day() { return std::max<int64_t>(1, _meta_whole(PERMANENT_CURRENT_DAY, 1)); }
int64_t SaveService::permanent_highest_day() { return std::max<int64_t>(0, _meta_whole(PERMANENT_HIGHEST_DAY, 0)); }

void SaveService::record_permanent_progress(int64_t current_day, int64_t gold, int64_t reached_day) {
    if (!_infinite_mode_on) return;
    _ensure_meta_loaded();
    _meta[PERMANENT_CURRENT_DAY] = std::max<int64_t>(1, current_day);
    // A negative reached_day leaves the record untouched. Otherwise the record can rise but not
    // fall: with 12 stored, a reached day of 9 keeps 12. The current day may go back, as it does
    // when a run starts over.
    if (reached_day >= 0) _meta[PERMANENT_HIGHEST_DAY] = std::max(permanent_highest_day(), reached_day);
    _meta[PERMANENT_GOLD] = std::max<int64_t>(0, gold);
    _save_meta();
}

std::string SaveService::last_permanent_play_date() {
    _ensure_meta_loaded();
    return _text(_meta, PERMANENT_PLAY_DATE, "");
}

// With no date stored the text is empty and matches no date key, so the answer is false.
bool SaveService::has_played_permanent_today() { return last_permanent_play_date() == today_key(); }

void SaveService::mark_permanent_played_today() {
    if (!_infinite_mode_on) return;
    _set_meta_and_save(PERMANENT_PLAY_DATE, today_key());
}

Json SaveService::permanent_claimed_milestones() { return _meta_dict(PERMANENT_MILESTONES); }

bool SaveService::permanent_milestone_claimed(int64_t milestone_index) {
    // Milestones count from 1, and their numbers become text because JSON object keys are strings.
    return milestone_index > 0 && _map_flag(PERMANENT_MILESTONES, std::to_string(milestone_index));
}

std::vector<int64_t> SaveService::permanent_claimable_milestones() {
    std::vector<int64_t> out;
    if (!_milestone_rewards_on) return out;
    // Measured by the highest day, not the current one, so starting over does not take earned
    // milestones away.
    const int64_t reached = PermanentModeConfig::milestone_index_for_day(permanent_highest_day());
    const Json& claimed = _meta_section(PERMANENT_MILESTONES);
    for (int64_t index = 1; index <= reached; ++index) {
        // Gaps are listed as well: with three milestones reached and the second claimed, the
        // result is 1 and 3.
        if (!_flag(claimed, std::to_string(index), false)) out.push_back(index);
    }
    return out;
}

bool SaveService::has_claimable_permanent_reward() { return !permanent_claimable_milestones().empty(); }

// Returns the reward to hand out, or 0 for a refusal. The claim is marked before the amount is
// returned, so asking again for the same milestone gives 0. Milestones may be claimed in any order
// once reached.
int64_t SaveService::claim_permanent_milestone(int64_t milestone_index) {
    if (!_milestone_rewards_on || milestone_index <= 0 || permanent_milestone_claimed(milestone_index)) return 0;
    if (milestone_index > PermanentModeConfig::milestone_index_for_day(permanent_highest_day())) return 0;
    _mark_in_map(PERMANENT_MILESTONES, std::to_string(milestone_index));
    return PermanentModeConfig::diamond_reward(milestone_index);
}

// ---- Daily sign-in ----------------------------------------------------------------------------------

std::string SaveService::today_key() {
    const eng::WallDate today = eng::Clock::wall_date();
    return date_key(today.year, today.month, today.day);
}

std::string SaveService::yesterday_key() {
    // Calendar arithmetic on the local date, not 24 hours back, so a daylight-saving change cannot skip
    // or repeat a day.
    const eng::WallDate today = eng::Clock::wall_date();
    int64_t y = 0;
    int64_t m = 0;
    int64_t d = 0;
    // Going through a day number handles month and year ends: 2024-03-01 gives 2024-02-29, and
    // 2025-01-01 gives 2024-12-31.
    civil_from_days(days_from_civil(today.year, today.month, today.day) - 1, y, m, d);
    return date_key(y, m, d);
}

std::string SaveService::daily_login_date() {
    if (!_daily_login_on) return "";
    _ensure_meta_loaded();
    return _text(_meta, LOGIN_DATE, "");
}

int64_t SaveService::daily_login_streak_count() {
    if (!_daily_login_on) return 0;
    _ensure_meta_loaded();
    // The newer key wins whenever it exists, even when it holds 0; the old one serves saves that
    // lack it.
    const int64_t value = _meta.contains(LOGIN_STREAK) ? _whole(_meta, LOGIN_STREAK, 0) : _whole(_meta, LOGIN_STREAK_OLD, 0);
    return std::max<int64_t>(0, value);
}

int64_t SaveService::daily_login_day_index() {
    if (!_daily_login_on) return 0;
    _ensure_meta_loaded();
    // Without a stored position it is derived from the streak, counted from zero: a streak of 3
    // gives 2. No streak gives -1, which the floor below turns into 0.
    const int64_t value =
        _meta.contains(LOGIN_DAY_INDEX) ? _whole(_meta, LOGIN_DAY_INDEX, 0) : daily_login_streak_count() - 1;
    return std::max<int64_t>(0, value);
}

bool SaveService::has_claimed_daily_login_today() { return daily_login_date() == today_key(); }
bool SaveService::has_claimed_daily_login_yesterday() { return daily_login_date() == yesterday_key(); }

bool SaveService::has_broken_daily_login_streak() {
    if (daily_login_date().empty() || daily_login_streak_count() == 0) return false;
    // Any date other than today or yesterday breaks the streak, including a later one left behind
    // when the clock was set back.
    return !has_claimed_daily_login_today() && !has_claimed_daily_login_yesterday();
}

int64_t SaveService::next_daily_login_streak() {
    if (!_daily_login_on) return 0;
    // Once today is claimed the streak is returned unchanged; a claim from yesterday makes 4 into
    // 5, and anything else starts again at 1.
    if (has_claimed_daily_login_today()) return daily_login_streak_count();
    if (has_claimed_daily_login_yesterday()) return eng::sat_add(daily_login_streak_count(), 1);
    return 1;
}

int64_t SaveService::mark_daily_login_claimed() {
    if (!_daily_login_on) return 0;
    const int64_t streak = next_daily_login_streak();
    mark_daily_login_claimed_with_streak(streak, FieldConfig::daily_login_grid_days());
    return streak;
}

void SaveService::mark_daily_login_claimed_with_streak(int64_t streak_count, int64_t day_count) {
    if (!_daily_login_on) return;
    // The grid position moves on by one and wraps: position 6 of 7 days goes to 0. It does not
    // follow the streak, so a broken streak restarts at 1 while the position still advances. The
    // floor of 1 avoids a modulo by zero, and reading the position also loads the meta save before
    // the assignments below.
    const int64_t position = eng::posmod(eng::sat_add(daily_login_day_index(), 1), std::max<int64_t>(1, day_count));
    const int64_t streak = std::max<int64_t>(1, streak_count);
    _meta[LOGIN_DATE] = today_key();
    _meta[LOGIN_STREAK_OLD] = streak;
    _meta[LOGIN_STREAK] = streak;
    _meta[LOGIN_DAY_INDEX] = position;
    _save_meta();
}

// ---- Direct setters for tests -----------------------------------------------------------------------

void SaveService::set_tutorial_completed_for_tests(bool value) { _set_meta_and_save(TUTORIAL_COMPLETED, value); }
void SaveService::set_tutorial_help_popup_seen_for_tests(bool value) {
    _set_meta_and_save(TUTORIAL_HELP_POPUP_SEEN, value);
}

void SaveService::set_one_time_reward_claimed_for_tests(const std::string& reward_id, bool claimed_value) {
    const std::string id = trimmed(reward_id);
    if (id.empty()) return;
    Json claimed = _meta_dict(REWARDS_CLAIMED);
    Json sources = _meta_dict(REWARD_SOURCES);
    if (claimed_value) {
        claimed[id] = true;
    } else {
        claimed.erase(id);
    }
    // The source goes in both cases, so a reward marked claimed here starts without one.
    sources.erase(id);
    _meta[REWARDS_CLAIMED] = std::move(claimed);
    _meta[REWARD_SOURCES] = std::move(sources);
    _save_meta();
}

void SaveService::set_one_time_reward_claim_source_for_tests(const std::string& reward_id, const std::string& source) {
    const std::string id = trimmed(reward_id);
    if (id.empty()) return;
    Json sources = _meta_dict(REWARD_SOURCES);
    store_reward_source(sources, id, source);
    _set_meta_and_save(REWARD_SOURCES, std::move(sources));
}

// Sets the sign-in values directly, with floors of 0 but no wrap to the grid's length. The date
// parameter hides the date_key function inside this body.
void SaveService::set_daily_login_state_for_tests(const std::string& date_key, int64_t streak_count, int64_t day_index) {
    if (!_daily_login_on) return;
    _ensure_meta_loaded();
    _meta[LOGIN_DATE] = date_key;
    _meta[LOGIN_STREAK_OLD] = std::max<int64_t>(0, streak_count);
    _meta[LOGIN_STREAK] = std::max<int64_t>(0, streak_count);
    _meta[LOGIN_DAY_INDEX] = std::max<int64_t>(0, day_index);
    _save_meta();
}

void SaveService::set_permanent_mode_unlocked_for_tests(bool value) {
    _ensure_meta_loaded();
    if (!_infinite_mode_on) {
        _meta[PERMANENT_UNLOCKED] = false;
        _meta[PERMANENT_PENDING] = false;
        _save_meta();
        return;
    }
    _meta[PERMANENT_UNLOCKED] = value;
    Json clear = _meta_dict(FIELD_CLEAR_SCORES);
    if (value) {
        // The flag alone would not last, because the next sync withdraws an unlock without a clear
        // score. A higher score already stored is kept.
        clear[PermanentModeConfig::UNLOCK_FIELD_ID] =
            std::max<int64_t>(1, _whole(clear, PermanentModeConfig::UNLOCK_FIELD_ID, 0));
        _meta[FIELD_CLEAR_SCORES] = std::move(clear);
        _ensure_permanent_mode_defaults();
    } else {
        _meta[PERMANENT_PENDING] = false;
        // The clear score has to go as well, or the next sync would unlock the mode again from it.
        clear.erase(PermanentModeConfig::UNLOCK_FIELD_ID);
        _meta[FIELD_CLEAR_SCORES] = std::move(clear);
    }
    _save_meta();
}

void SaveService::set_permanent_onboarding_completed_for_tests(bool value) {
    _ensure_meta_loaded();
    _meta[PERMANENT_COMPLETED] = value;
    // Follows the sync's rule that onboarding is due when the mode is open and not completed.
    // Asking for the unlock may itself change and save the flags, so the pending value is assigned
    // after it.
    const bool pending = !value && permanent_mode_unlocked();
    _meta[PERMANENT_PENDING] = pending;
    _save_meta();
}

void SaveService::set_permanent_progress_for_tests(int64_t current_day, int64_t highest_day, int64_t gold) {
    _ensure_meta_loaded();
    _meta[PERMANENT_CURRENT_DAY] = std::max<int64_t>(1, current_day);
    // Unlike record_permanent_progress, this can lower the highest day, and it works with the mode
    // switched off.
    _meta[PERMANENT_HIGHEST_DAY] = std::max<int64_t>(0, highest_day);
    _meta[PERMANENT_GOLD] = std::max<int64_t>(0, gold);
    _save_meta();
}

void SaveService::set_last_permanent_play_date_for_tests(const std::string& date_key) {
    _set_meta_and_save(PERMANENT_PLAY_DATE, date_key);
}

}  // namespace lm
