/*
 * Resolves a field record against the configured field list and answers the numbers that apply to
 * it. The per-field getters start from canonical_field(), which lays the given record over the
 * configured one with the same id; economy values are then read from its economy section, with
 * EconomyConfig as fallback. The reward getters share _reward_range(), and clear_reward_diamonds()
 * picks an amount inside that range from the score and run seed. The daily sign-in amounts come
 * from the root of the rule file and do not depend on a field.
 */
#include "systems/runtime/field_config.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;
using eng::JsonReader;

namespace {

RuleFile& rule_file() {
    static RuleFile file(FieldConfig::CONFIG_PATH, "FieldConfig");
    return file;
}

constexpr int64_t MAX_MONEY = 100000000;
constexpr int64_t MAX_SCORE_MARK = 1000000000;
constexpr int64_t MAX_LOGIN_REWARD = 1000000;

// Stands in when the rule file supplies no field objects. Its reward bounds are both 0, so it
// gives an empty reward label and pays 0 on clearing.
Json default_field() {
    Json economy = Json::object();
    economy["max_days"] = 6;
    economy["initial_cash"] = 3666;
    economy["rent_by_day"] = Json::array({310, 530, 970, 1430, 1710, 1870});
    economy["daily_stone_min_count"] = 3;
    economy["daily_stone_max_count"] = 4;
    economy["daily_shop_item_count"] = 4;

    Json f = Json::object();
    f["id"] = "old_street";
    f["name"] = "老街口";
    f["rank_board_id"] = "RankA";
    f["mult"] = 2;
    f["risk"] = 2;
    f["entry_diamonds"] = 0;
    f["cash_start"] = 3666;
    f["base_item_levels"] = Json::object({{"supplier_contract", 0}});
    f["economy"] = std::move(economy);
    f["reward"] = "";
    f["reward_min"] = 0;
    f["reward_max"] = 0;
    f["reward_score_floor"] = 200;
    f["reward_score_ceiling"] = 8000;
    f["locked"] = false;
    return f;
}

bool has_object(const Json& record, const char* key) {
    if (!record.is_object()) return false;
    auto it = record.find(key);
    return it != record.end() && it->is_object();
}

std::string erase_all(std::string text, const std::string& what) {
    // The search resumes at the same position because the remaining text has moved there. The
    // pattern must not be empty: an empty one is found again at once, and the loop would never
    // end.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

}  // namespace

const std::vector<Json> FieldConfig::DEFAULT_FIELDS = {default_field()};

// Drops this rule file only; the EconomyConfig values used as fallbacks have a reset of their own.
void FieldConfig::reset_cache() { rule_file().reset(); }

const Json& FieldConfig::_root() { return rule_file().root(); }

int64_t FieldConfig::_root_int(const std::string& key, int64_t fallback, int64_t lo, int64_t hi) {
    return JsonReader::read_int(_root(), key, fallback, lo, hi);
}

// The field list.
std::vector<Json> FieldConfig::fields() {
    std::vector<Json> out;
    auto it = _root().find("fields");
    if (it != _root().end() && it->is_array()) {
        for (const Json& entry : *it) {
            // Entries that are not objects are skipped, so field indexes count objects and not
            // array positions: in a list of a number, A and B, B has index 1.
            if (entry.is_object()) out.push_back(entry);
        }
    }
    // Guarantees at least one field, which default_selected_index() needs for count - 1 and
    // canonical_field() needs for front().
    if (out.empty()) out = DEFAULT_FIELDS;
    return out;
}

int64_t FieldConfig::default_selected_index() {
    const int64_t count = static_cast<int64_t>(fields().size());
    // The setting may point past the list; with three fields, 10 selects index 2.
    return eng::clampi(_root_int("default_selected_index", 0, 0, 100), 0, count - 1);
}

Json FieldConfig::field_by_id(const std::string& field_id) {
    // An empty id means no field. Without this exit it would match a record whose own id text is
    // empty.
    if (field_id.empty()) return Json::object();
    for (const Json& f : fields()) {
        if (RuleFile::value_text(f, "id") == field_id) return f;
    }
    return Json::object();
}

int64_t FieldConfig::field_index_by_id(const std::vector<Json>& candidates, const std::string& field_id) {
    if (field_id.empty()) return -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (RuleFile::value_text(candidates[i], "id") == field_id) return static_cast<int64_t>(i);
    }
    return -1;
}

// Picks the lobby entry by priority: the field of a locked save, then the last one played, then
// the configured default. An id that is not among the candidates falls through to the next choice.
int64_t FieldConfig::lobby_selected_index(const std::vector<Json>& candidates, bool save_locked,
                                          const Json& saved_field, const std::string& last_played_field_id) {
    if (save_locked) {
        const int64_t saved = field_index_by_id(candidates, RuleFile::value_text(saved_field, "id"));
        if (saved >= 0) return saved;
    }
    const int64_t last = field_index_by_id(candidates, last_played_field_id);
    if (last >= 0) return last;
    // An empty list counts as one entry, so this stays 0 there; the lobby guards that case.
    const int64_t count = std::max<int64_t>(1, static_cast<int64_t>(candidates.size()));
    // default_selected_index() is bounded by the configured list, but the candidates may be fewer,
    // so it is clamped again: 4 with three candidates becomes 2.
    return eng::clampi(default_selected_index(), 0, count - 1);
}

// Merges a possibly partial record with its configured counterpart, the given values winning.
// Applying it to its own result changes nothing while the rules stay the same, which is why
// getters can pass an already canonical record to one another.
Json FieldConfig::canonical_field(const Json& field) {
    const std::string id = RuleFile::value_text(field, "id");
    // A record without an id has no counterpart to merge with; getters then read its own values
    // and fall back to EconomyConfig.
    if (id.empty()) return field;
    Json configured = field_by_id(id);
    if (configured.empty()) {
        // Permanent-mode records are kept as given when the list does not hold their id. Another
        // unknown id is replaced by the first configured field, and none of the given values are
        // carried over.
        if (PermanentModeConfig::is_permanent_field(field)) return field;
        return fields().front();
    }
    Json result = configured;
    for (auto it = field.begin(); it != field.end(); ++it) result[it.key()] = it.value();

    // Both sections are taken from the separate inputs, not from result, where the loop above may
    // already have replaced the whole economy object.
    const Json& configured_economy = JsonReader::section(configured, "economy");
    const Json& given_economy = JsonReader::section(field, "economy");
    const bool has_economy = has_object(configured, "economy");
    if (has_economy || has_object(field, "economy")) {
        // Merged key by key so that a partial economy does not hide the configured rest:
        // configured max_days 6 and initial_cash 3666 with a given max_days of 9 end up as 9 and
        // 3666.
        Json merged = configured_economy;
        for (auto it = given_economy.begin(); it != given_economy.end(); ++it) merged[it.key()] = it.value();
        result["economy"] = std::move(merged);
    }
    return result;
}

std::string FieldConfig::rank_board_id(const Json& field) {
    const Json canonical = canonical_field(field);
    const std::string own = RuleFile::trim(RuleFile::value_text(canonical, "rank_board_id"));
    if (!own.empty()) return own;
    // Without a board id of its own, a field takes the one at its position in the configured list,
    // so reordering fields in the rule file moves such fields to other boards. Past the end of the
    // table the result is empty.
    const int64_t index = field_index_by_id(fields(), RuleFile::value_text(canonical, "id"));
    if (index >= 0 && index < static_cast<int64_t>(FIELD_RANK_BOARD_IDS.size())) {
        return FIELD_RANK_BOARD_IDS[static_cast<size_t>(index)];
    }
    return "";
}

// Per-field economy.
const Json& FieldConfig::_economy(const Json& canonical) { return JsonReader::section(canonical, "economy"); }

int64_t FieldConfig::max_days(const Json& field) {
    // Held in a local because _economy() returns a reference that may point into this record; one
    // taken from a temporary would dangle in later statements.
    const Json canonical = canonical_field(field);
    return JsonReader::read_int(_economy(canonical), "max_days", EconomyConfig::max_days(), 1, MAX_DAYS_LIMIT);
}

int64_t FieldConfig::initial_cash(const Json& field) {
    const Json canonical = canonical_field(field);
    // Three layers: the economy's initial_cash wins, then the record's cash_start, then
    // EconomyConfig. A cash_start of 5000 applies by itself, but with an initial_cash of 4000
    // beside it the run starts with 4000.
    const int64_t cash_start = JsonReader::read_int(canonical, "cash_start", EconomyConfig::initial_cash(), 0, MAX_MONEY);
    return JsonReader::read_int(_economy(canonical), "initial_cash", cash_start, 0, MAX_MONEY);
}

std::vector<int64_t> FieldConfig::rent_by_day(const Json& field) {
    const Json canonical = canonical_field(field);
    return JsonReader::read_int_array(_economy(canonical), "rent_by_day", EconomyConfig::rent_by_day(), 1, 0,
                                      MAX_MONEY);
}

int64_t FieldConfig::rent_for_day(const Json& field, int64_t day) {
    const int64_t minimum = EconomyConfig::minimum_rent_due();
    const Json canonical = canonical_field(field);
    // Permanent fields take their rent from PermanentModeConfig and not from a day table, so this
    // test must come before the table lookup. Days below 1 are raised to 1 first.
    if (PermanentModeConfig::is_permanent_field(canonical)) {
        return std::max(minimum, PermanentModeConfig::rent_for_day(std::max<int64_t>(1, day)));
    }
    const std::vector<int64_t> table = rent_by_day(canonical);
    const int64_t last = static_cast<int64_t>(table.size()) - 1;
    // Days past the table repeat its last entry: with the six default rents, day 8 costs 1870.
    // Table entries may be 0, and the minimum lifts those to at least 1.
    return std::max(minimum, table[static_cast<size_t>(eng::clampi(day - 1, 0, last))]);
}

int64_t FieldConfig::daily_stone_min_count(const Json& field) {
    const Json canonical = canonical_field(field);
    return JsonReader::read_int(_economy(canonical), "daily_stone_min_count", EconomyConfig::daily_stone_min_count(),
                                0, 100);
}

int64_t FieldConfig::daily_stone_max_count(const Json& field) {
    const Json canonical = canonical_field(field);
    const int64_t own = JsonReader::read_int(_economy(canonical), "daily_stone_max_count",
                                             EconomyConfig::daily_stone_max_count(), 0, 100);
    // A field may raise only its minimum; with 7 there and an inherited maximum of 4, the result
    // is 7.
    return std::max(own, daily_stone_min_count(canonical));
}

int64_t FieldConfig::daily_shop_item_count(const Json& field) {
    const Json canonical = canonical_field(field);
    return JsonReader::read_int(_economy(canonical), "daily_shop_item_count", EconomyConfig::daily_shop_item_count(),
                                0, 100);
}

std::vector<std::pair<std::string, int64_t>> FieldConfig::base_item_levels(const Json& field) {
    const Json canonical = canonical_field(field);
    const Json& levels = JsonReader::section(canonical, "base_item_levels");
    std::vector<std::pair<std::string, int64_t>> out;
    for (auto it = levels.begin(); it != levels.end(); ++it) {
        int64_t level = 0;
        // A level that cannot be read drops the item from the list instead of entering it at level
        // 0.
        if (JsonReader::to_int(it.value(), level, 0, 100)) out.emplace_back(it.key(), level);
    }
    return out;
}

int64_t FieldConfig::base_item_level(const Json& field, const std::string& item_id) {
    for (const auto& [id, level] : base_item_levels(field)) {
        if (id == item_id) return level;
    }
    // An item that is not listed reads the same as one listed at level 0; use base_item_levels()
    // to tell them apart.
    return 0;
}

// Clear reward.
int64_t FieldConfig::_reward_piece(const std::string& piece) {
    // Leading digits only: "20" and "20 颗" read 20, a piece that starts otherwise reads 0.
    int64_t value = 0;
    for (char c : RuleFile::trim(piece)) {
        if (c < '0' || c > '9') break;
        // Capping after each digit keeps the product small enough for int64_t however long the
        // text is, so a number of eleven digits reads as 100000000.
        value = std::min<int64_t>(MAX_MONEY, value * 10 + (c - '0'));
    }
    return value;
}

std::pair<int64_t, int64_t> FieldConfig::_reward_range(const Json& canonical) {
    auto min_it = canonical.is_object() ? canonical.find("reward_min") : canonical.end();
    auto max_it = canonical.is_object() ? canonical.find("reward_max") : canonical.end();
    // The numeric pair is used only when both ends are numbers; with just one of them, the reward
    // text decides instead.
    if (canonical.is_object() && min_it != canonical.end() && max_it != canonical.end() && min_it->is_number() &&
        max_it->is_number()) {
        int64_t lo = 0;
        int64_t hi = 0;
        JsonReader::to_int(*min_it, lo, 0, MAX_MONEY);
        JsonReader::to_int(*max_it, hi, 0, MAX_MONEY);
        return {lo, std::max(lo, hi)};
    }
    const bool has_text = canonical.is_object() && canonical.contains("reward");
    std::string text = has_text ? RuleFile::value_text(canonical, "reward") : "0-0";
    text = RuleFile::trim(erase_all(text, "钻"));  // l10n:skip (a unit in the rule text, never shown)
    std::vector<std::string> pieces;
    size_t start = 0;
    // The test includes the end of the text, so a trailing dash gets one last pass that yields an
    // empty piece.
    while (start <= text.size()) {
        size_t dash = text.find('-', start);
        std::string piece = text.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        // Empty pieces are dropped, so a doubled or leading dash does no harm: "20--50" still
        // gives 20 and 50. Pieces after the second are ignored.
        if (!piece.empty()) pieces.push_back(piece);
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    // A single number is not a range: "20" gives no reward rather than a fixed 20.
    if (pieces.size() < 2) return {0, 0};
    const int64_t lo = _reward_piece(pieces[0]);
    // The upper end is raised to the lower one instead of swapping them, so "50-20" becomes 50 to
    // 50.
    return {lo, std::max(lo, _reward_piece(pieces[1]))};
}

int64_t FieldConfig::reward_min(const Json& field) { return _reward_range(canonical_field(field)).first; }
int64_t FieldConfig::reward_max(const Json& field) { return _reward_range(canonical_field(field)).second; }

double FieldConfig::reward_average(const Json& field) {
    const auto [lo, hi] = _reward_range(canonical_field(field));
    return (static_cast<double>(lo) + static_cast<double>(hi)) / 2.0;
}

std::string FieldConfig::reward_label(const Json& field) {
    const auto [lo, hi] = _reward_range(canonical_field(field));
    // No reward gives an empty label instead of "0-0".
    if (lo <= 0 && hi <= 0) return "";
    return eng::Log::format("%lld-%lld", static_cast<long long>(lo), static_cast<long long>(hi));
}

int64_t FieldConfig::reward_score_floor(const Json& field) {
    return JsonReader::read_int(canonical_field(field), "reward_score_floor", 0, 0, MAX_SCORE_MARK);
}

int64_t FieldConfig::reward_score_ceiling(const Json& field) {
    return JsonReader::read_int(canonical_field(field), "reward_score_ceiling", 0, 0, MAX_SCORE_MARK);
}

int64_t FieldConfig::clear_reward_diamonds(const Json& field, int64_t final_score, int64_t run_seed) {
    const Json canonical = canonical_field(field);
    const auto [lo, hi] = _reward_range(canonical);
    // An empty or single-value range needs no draw and pays its lower end.
    if (hi <= lo) return lo;
    const int64_t floor = reward_score_floor(canonical);
    const int64_t ceiling = reward_score_ceiling(canonical);
    // The seed depends on the run, the score and the range alone, so computing the reward again
    // for the same result gives the same amount. Changing a factor here changes what existing
    // results pay.
    int64_t seed = eng::wrap_add(run_seed, eng::wrap_mul(final_score, 31));
    seed = eng::wrap_add(seed, eng::wrap_mul(lo, 409));
    seed = eng::wrap_add(seed, eng::wrap_mul(hi, 997));
    eng::RandomStream stream(seed);
    // Without a score span there is nothing to scale by, and dividing by it would fail, so the
    // draw uses the whole range regardless of score.
    if (ceiling <= floor) return stream.next_int(lo, hi);
    const double t = eng::clampf((static_cast<double>(final_score) - static_cast<double>(floor)) /
                                     (static_cast<double>(ceiling) - static_cast<double>(floor)),
                                 0.0, 1.0);
    // The score's place between floor and ceiling sets the centre of the draw. With marks 200 and
    // 8000, a score of 4100 gives t = 0.5; a range of 20 to 50 then centres on 35, and the draw
    // runs between 32.2 and 37.8.
    const double base = static_cast<double>(lo) + static_cast<double>(hi - lo) * t;
    const double drawn = stream.next_real(base * 0.92, base * 1.08);
    // The 8 percent spread can leave the range at its ends: a centre of 50 reaches up to 54 and
    // one of 20 down to 18.4, so the rounded result is clamped back.
    return eng::clampi(eng::round_half_away(drawn), lo, hi);
}

// Root settings and the daily sign-in.
int64_t FieldConfig::daily_claim_diamonds() { return _root_int("daily_claim_diamonds", 0, 0, MAX_LOGIN_REWARD); }
int64_t FieldConfig::daily_login_base_reward() {
    return _root_int("daily_login_base_reward", 0, 0, MAX_LOGIN_REWARD);
}
int64_t FieldConfig::daily_login_step_reward() {
    return _root_int("daily_login_step_reward", 0, 0, MAX_LOGIN_REWARD);
}
int64_t FieldConfig::daily_login_max_reward() { return _root_int("daily_login_max_reward", 0, 0, MAX_LOGIN_REWARD); }
int64_t FieldConfig::daily_login_grid_days() { return _root_int("daily_login_grid_days", 7, 1, 31); }
int64_t FieldConfig::best_score_placeholder() { return _root_int("best_score_placeholder", 4820, 0, MAX_MONEY); }

// Day 1 pays the base and each further day adds one step up to the cap. With base 10, step 5 and
// maximum 30, day 3 pays 20 and day 5 onward pays 30.
int64_t FieldConfig::daily_login_reward_for_streak(int64_t streak_day) {
    const int64_t base = daily_login_base_reward();
    const int64_t step = daily_login_step_reward();
    // A maximum below the base, including the default 0, makes the reward a flat base and keeps
    // the clamp bounds in order.
    const int64_t cap = std::max(base, daily_login_max_reward());
    // A streak of 0 or a negative one counts as the first day.
    const int64_t extra_days = streak_day > 1 ? streak_day - 1 : 0;
    // The step is at most 1000000, so only a long streak can overflow; it is at the cap by then.
    if (step > 0 && extra_days > (cap - base) / step) return cap;
    return eng::clampi(base + step * extra_days, base, cap);
}

}  // namespace lm
