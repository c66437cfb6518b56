/*
 * Builds the text key that sorts a stone into a market bucket and rewrites such keys into coarser
 * ones. The mode is chosen first, then bucket_key_for_stone joins it with graded pieces for base,
 * seed water, colour, theme, cracks, price and value, separated by '|'. Merging replaces pieces by
 * wildcards level by level, while the key profiles parse a key back into KeyPieces and write it
 * again with fewer classes; two of them also grade the price and value of a StoneMetricRecord.
 * Pieces are recognised by prefix and the mode by its first position, so the spelling written here
 * must match what the readers test. The functions keep no state between calls.
 */
#include "systems/runtime/stone_pack_bucket_keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "systems/runtime/field_config.h"

namespace lm {

namespace {

// substr clamps its length, so a text shorter than the prefix compares unequal instead of
// throwing.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Merge levels: the kind of piece that becomes a wildcard at each level, and its wildcard.
struct MergeLevel {
    // Tested against the start of a piece, so "price" matches both "price2" and "price:low".
    std::string_view prefix;
    // Each wildcard starts with its own prefix, so merging an already merged key gives the same
    // key again.
    std::string_view wildcard;
};
// The order is the merge order: theme is given up first and the value class last. "base:" pieces
// match no level and so survive every merge.
constexpr std::array<MergeLevel, 7> MERGE_LEVELS = {{
    {"theme:", "theme:*"},
    {"crack:", "crack:*"},
    {"color", "color*"},
    {"seed:", "seed:*"},
    {"bt", "bt*"},
    {"price", "price*"},
    {"value", "value*"},
}};

// A staging key read back by kinds. Missing kinds keep the defaults; a kind met twice keeps the last.
struct KeyPieces {
    bool empty = true;  // the key had no pieces at all
    std::string mode = "normal";
    std::string base = "bt2";
    std::string seed = "c0";     // after "seed:"
    int64_t color = 0;           // after "color"
    std::string theme = "unknown";  // after "theme:"
    std::string crack = "none";  // after "crack:"
    // The price and value pieces are held both as text, for profiles that copy them unchanged, and
    // as numbers, for profiles that grade them again. The defaults of each pair must agree:
    // "price2" with 2, "value3" with 3.
    std::string price_piece = "price2";
    std::string value_piece = "value3";
    int64_t price = 2;
    int64_t value = 3;

    std::string theme_piece() const { return "theme:" + theme; }
};

// The first piece is taken as the mode whatever it says, and pieces of an unknown kind are
// skipped. With `base_prefix_too` false a "base:" piece is skipped as well, leaving the base at
// "bt2"; profiles that may meet an already coarsened base pass true.
KeyPieces read_pieces(std::string_view key, bool base_prefix_too) {
    KeyPieces k;
    const std::vector<std::string> pieces = StonePackBucketKeys::_split_key(key);
    if (pieces.empty()) return k;
    k.empty = false;
    k.mode = pieces.front();
    for (size_t i = 1; i < pieces.size(); ++i) {
        const std::string& p = pieces[i];
        if (starts_with(p, "bt") || (base_prefix_too && starts_with(p, "base:"))) {
            k.base = p;
        } else if (starts_with(p, "seed:")) {
            k.seed = p.substr(5);
        } else if (starts_with(p, "color")) {
            k.color = StonePackBucketKeys::_number_in_piece(p, 5);
        } else if (starts_with(p, "theme:")) {
            k.theme = p.substr(6);
        } else if (starts_with(p, "crack:")) {
            k.crack = p.substr(6);
        } else if (starts_with(p, "price")) {
            k.price_piece = p;
            k.price = StonePackBucketKeys::_number_in_piece(p, 5);
        } else if (starts_with(p, "value")) {
            k.value_piece = p;
            k.value = StonePackBucketKeys::_number_in_piece(p, 5);
        }
    }
    return k;
}

// Base tier of a base piece: a "bt" number, or the tier a coarse base class stands for.
int64_t base_tier_from_piece(const std::string& piece) {
    // The clamp keeps odd numbers within the five tiers: "bt9" reads as 4. A piece without digits,
    // such as "bt*", reads as 0.
    if (starts_with(piece, "bt")) return eng::clampi(StonePackBucketKeys::_number_in_piece(piece, 2), 0, 4);
    if (piece == "base:premium") return 0;
    if (piece == "base:low") return 1;
    if (piece == "base:good" || piece == "base:common" || piece == "base:mid") return 2;
    if (piece == "base:rough" || piece == "base:top") return 4;
    return 2;
}

// These two themes get their own base classes in the v5 and ultra profiles, so their stones split
// by tier at a different point from the rest.
bool valuable_theme(const std::string& theme) { return theme == "green" || theme == "rare"; }

// A key shows material when its seed piece names any seed water (a wildcard counts) or it has colour.
bool has_material(const KeyPieces& k) { return (k.seed != "c0" && k.seed != "none") || k.color > 0; }

// ---- Piece rewrites ----

std::string v4_base(const KeyPieces& k) {
    const int64_t tier = base_tier_from_piece(k.base);  // read with "bt" pieces only
    if (tier <= 1) return "base:low";
    if (tier == 2) return "base:mid";
    if (tier == 3) return "base:good";
    return "base:top";
}

// A single seed keeps its kind and larger counts keep just their size: "c1_bo" gives "seed:bo",
// "c2_bo" and "c2_mix" both give "seed:mix2", and "c3_dou" gives "seed:mix3p".
std::string v4_seed(const KeyPieces& k) {
    if (k.seed == "c0") return "seed:none";
    if (starts_with(k.seed, "c1_")) return "seed:" + k.seed.substr(3);
    if (starts_with(k.seed, "c2_")) return "seed:mix2";
    return "seed:mix3p";
}

// Two and three bands share a class. "color2p" reads back as 2, so grading a graded piece again
// leaves it unchanged.
std::string v4_color(const KeyPieces& k) {
    const int64_t c = eng::clampi(k.color, 0, 3);
    if (c == 0) return "color0";
    if (c == 1) return "color1";
    return "color2p";
}

// The first letter decides: "b1" and "b2" come from stones with big cracks, "s1" and "s2" from
// stones with small ones alone.
std::string v4_crack(const KeyPieces& k) {
    if (k.crack == "none") return "crack:none";
    if (starts_with(k.crack, "b")) return "crack:big";
    return "crack:small";
}

// Folds the six price classes of the staging key in pairs: 0-1, 2-3 and 4-5.
std::string v4_price(const KeyPieces& k) {
    const int64_t p = eng::clampi(k.price, 0, 5);
    if (p <= 1) return "price:low";
    if (p <= 3) return "price:mid";
    return "price:high";
}

// Folds the eight value classes in pairs: 0-1, 2-3, 4-5 and 6-7.
std::string v4_value(const KeyPieces& k) {
    const int64_t v = eng::clampi(k.value, 0, 7);
    if (v <= 1) return "value:bad";
    if (v <= 3) return "value:fair";
    if (v <= 5) return "value:good";
    return "value:high";
}

// Tiers 0 and 1 are premium whatever the theme. Above them the theme moves the border: tier 3 is
// "base:rough" for green or rare but still "base:common" for the others. base_tier_from_piece maps
// these names back to tiers that yield the same class under the same theme.
std::string v5_base(const KeyPieces& k) {
    const int64_t tier = base_tier_from_piece(k.base);
    if (tier <= 1) return "base:premium";
    if (valuable_theme(k.theme)) return tier <= 2 ? "base:good" : "base:rough";
    return tier <= 3 ? "base:common" : "base:rough";
}

// Searches for the kind inside the piece, so the count is ignored: "c1_bo" and "c4_nuo" are both
// "seed:high". A mixed stone is "seed:mix" even when it holds bo, because its staging piece no
// longer names the kinds.
std::string v5_seed(const KeyPieces& k) {
    if (k.seed == "c0" || k.seed == "none") return "seed:none";
    if (contains(k.seed, "bo") || contains(k.seed, "nuo")) return "seed:high";
    if (contains(k.seed, "dou")) return "seed:dou";
    return "seed:mix";
}

std::string v5_theme(const KeyPieces& k) {
    if (k.theme == "green" || k.theme == "rare" || k.theme == "white" || k.theme == "mid") return "theme:" + k.theme;
    return "theme:other";
}

std::string v5_crack(const KeyPieces& k) {
    if (k.crack == "none") return "crack:none";
    if (starts_with(k.crack, "b")) return "crack:big";
    return "crack:any";
}

// Unlike v5_base, the theme is tested first, so a green or rare stone of tier 0 is "base:valuable"
// and not "base:premium".
std::string ultra_base(const KeyPieces& k) {
    const int64_t tier = base_tier_from_piece(k.base);
    if (valuable_theme(k.theme)) return tier <= 2 ? "base:valuable" : "base:valuable_rough";
    return tier <= 1 ? "base:premium" : "base:common";
}

// Rich means seed water together with colour, or at least two colour bands alone. Seed water alone
// or a single band gives "material:some".
std::string ultra_material(const KeyPieces& k) {
    const bool seed = k.seed != "c0" && k.seed != "none";
    const int64_t colors = eng::clampi(k.color, 0, 3);
    if (!seed && colors == 0) return "material:none";
    if (seed && colors > 0) return "material:rich";
    if (!seed && colors >= 2) return "material:rich";
    return "material:some";
}

// ---- Record buckets ----

double record_ratio(const StoneMetricRecord& r) {
    // The floor of 1 avoids dividing by zero; a price of 0 makes the ratio equal to the true
    // value.
    return r.true_value / std::max(1.0, static_cast<double>(r.purchase_price));
}

// The class of the first limit a value reaches (up to it, or below it when `strictly_below`), else
// the last class.
struct Limit {
    double limit;
    const char* label;
};
std::string class_of(double value, std::initializer_list<Limit> limits, const char* above, bool strictly_below) {
    for (const Limit& l : limits)
        if (strictly_below ? value < l.limit : value <= l.limit) return l.label;
    return above;
}

std::string record_price_bucket(const StoneMetricRecord& r) {
    return class_of(static_cast<double>(r.purchase_price),
                    {{2000, "pabs:0"}, {3200, "pabs:1"}, {4800, "pabs:2"}, {7000, "pabs:3"}, {10000, "pabs:4"}},
                    "pabs:5", false);
}

std::string record_true_bucket(const StoneMetricRecord& r) {
    return class_of(r.true_value,
                    {{2000, "tabs:0"}, {4000, "tabs:1"}, {7000, "tabs:2"}, {11000, "tabs:3"}, {17000, "tabs:4"}},
                    "tabs:5", false);
}

std::string record_ratio_bucket(const StoneMetricRecord& r) {
    return class_of(record_ratio(r), {{0.5, "rabs:0"}, {0.8, "rabs:1"}, {1.05, "rabs:2"}, {1.45, "rabs:3"}, {2.0, "rabs:4"}},
                    "rabs:5", true);
}

// The price bands apply to stones with material worth at least half their price. A stone failing
// either test shares "earlyfit:0" with those priced above 5200.
std::string record_early_fit_bucket(const KeyPieces& k, const StoneMetricRecord& r) {
    if (!has_material(k) || record_ratio(r) < 0.5) return "earlyfit:0";
    if (r.purchase_price <= 2200) return "earlyfit:old";
    if (r.purchase_price <= 3800) return "earlyfit:mid";
    if (r.purchase_price <= 5200) return "earlyfit:high";
    return "earlyfit:0";
}

// Both limits also occur in record_price_bucket, so each class here is a union of two finer ones:
// low is pabs:0-1, mid pabs:2-3 and high pabs:4-5. ultra_true_bucket relates to record_true_bucket
// in the same way.
std::string ultra_price_bucket(const StoneMetricRecord& r) {
    return class_of(static_cast<double>(r.purchase_price), {{3200, "pu:low"}, {7000, "pu:mid"}}, "pu:high", false);
}

std::string ultra_true_bucket(const StoneMetricRecord& r) {
    return class_of(r.true_value, {{4000, "tu:low"}, {11000, "tu:mid"}}, "tu:high", false);
}

std::string ultra_ratio_bucket(const StoneMetricRecord& r) {
    return class_of(record_ratio(r), {{0.8, "ru:loss"}, {1.25, "ru:fair"}, {2.0, "ru:win"}}, "ru:high", true);
}

// The ratio is tested before the price, so a weak ratio hides the price band. At a price of 1650,
// a true value of 900 gives 0.545 and "eu:late_ratio", while 1000 gives 0.606 and "eu:old_d1".
std::string ultra_early_fit_bucket(const KeyPieces& k, const StoneMetricRecord& r) {
    if (!has_material(k)) return "eu:none";
    const double ratio = record_ratio(r);
    if (ratio < 0.45) return "eu:bad";
    if (ratio < 0.55) return "eu:late_ratio";
    if (r.purchase_price <= 1650) return "eu:old_d1";
    if (r.purchase_price <= 2200) return "eu:old_late";
    if (r.purchase_price <= 3700) return "eu:mid";
    if (r.purchase_price <= 5200) return "eu:high";
    return "eu:none";
}

// The part of the economy key that describes the look of the stone; the price and value pieces are
// left out because the caller appends finer ones from the record. A key without pieces comes back
// unchanged.
std::string singleton_visual_key(const std::string& key) {
    const KeyPieces k = read_pieces(key, true);
    if (k.empty) return key;
    return StonePackBucketKeys::_join_key({k.mode, v5_base(k), v5_seed(k), v4_color(k), v5_theme(k), v5_crack(k)});
}

}  // namespace

// ---- Keys of a stone -----------------------------------------------------------------------------------

double StonePackBucketKeys::_day_value(const std::vector<double>& values, int64_t day, double fallback) {
    if (values.empty()) return fallback;
    return values[static_cast<size_t>(eng::clampi(day - 1, 0, static_cast<int64_t>(values.size()) - 1))];
}

// A stone qualifies when the day lies in the guarantee period, it has some seed water or colour,
// its price fits a share of the starting cash, and its true value is a large enough part of that
// price. With the fallback share of 0.55 and a starting cash of 4000, the price may reach 2200. A
// null stone or tuning gives false.
bool StonePackBucketKeys::is_early_playable(const StoneData* stone, int64_t day, const StoneValueTuning* tuning,
                                            const eng::Json& field) {
    if (!stone || !tuning) return false;
    if (day < 1 || day > tuning->early_market_guarantee_days) return false;
    if (stone->bo_count + stone->nuo_count + stone->dou_count + stone->color_band_count <= 0) return false;
    const double cash_ratio = _day_value(tuning->early_market_max_purchase_cash_ratios, day, 0.55);
    if (static_cast<double>(stone->purchase_price) > static_cast<double>(FieldConfig::initial_cash(field)) * cash_ratio)
        return false;
    const double min_ratio = _day_value(tuning->early_market_min_raw_value_purchase_ratios, day, 0.5);
    return stone->true_value / std::max(1.0, static_cast<double>(stone->purchase_price)) >= min_ratio;
}

// A market badge outranks early playability, so a badged stone is featured even if it would pass
// the early test. A null stone ends up as "normal".
std::string StonePackBucketKeys::mode_for_stone(const StoneData* stone, int64_t day, const StoneValueTuning* tuning,
                                                const eng::Json& field) {
    if (stone && !stone->market_badge_text.empty()) return "featured";
    if (is_early_playable(stone, day, tuning, field)) return "early";
    return "normal";
}

// Names the kind when there is exactly one, whatever its count; two or more kinds become "mix".
std::string StonePackBucketKeys::_seed_structure_key(int64_t bo_count, int64_t nuo_count, int64_t dou_count) {
    const int kinds = (bo_count > 0) + (nuo_count > 0) + (dou_count > 0);
    if (kinds == 0) return "none";
    if (kinds >= 2) return "mix";
    if (bo_count > 0) return "bo";
    if (nuo_count > 0) return "nuo";
    return "dou";
}

// Joins the total, capped at 4, with the kind: three bo give "c3_bo", one bo and one nuo "c2_mix",
// six dou "c4_dou". A stone without seed water is plain "c0" with no suffix, the exact text the
// readers compare with.
std::string StonePackBucketKeys::_seed_bucket_key(int64_t bo_count, int64_t nuo_count, int64_t dou_count) {
    const int64_t total = bo_count + nuo_count + dou_count;
    if (total <= 0) return "c0";
    return eng::Log::format("c%lld_%s", static_cast<long long>(std::min<int64_t>(total, 4)),
                            _seed_structure_key(bo_count, nuo_count, dou_count).c_str());
}

int64_t StonePackBucketKeys::_color_count_bucket(int64_t color_band_count) {
    return color_band_count <= 0 ? 0 : std::min<int64_t>(color_band_count, 3);
}

std::string StonePackBucketKeys::_color_theme_key(const std::string& id) {
    if (id == "qing" || id == "bi_green" || id == "imperial_green") return "green";
    if (id == "white") return "white";
    if (id == "sugar" || id == "gray_mixed" || id == "ink") return "mid";
    if (id == "yellow" || id == "red" || id == "lavender") return "rare";
    if (id.empty()) return "unknown";
    return "other";
}

// Any big crack decides the class and the small ones are then not counted: five small and one big
// give "b1". Counts above 2 share the class of 2.
std::string StonePackBucketKeys::_crack_bucket_key(int64_t small_crack_count, int64_t big_crack_count) {
    if (small_crack_count + big_crack_count <= 0) return "none";
    if (big_crack_count > 0) return eng::Log::format("b%lld", static_cast<long long>(std::min<int64_t>(big_crack_count, 2)));
    return eng::Log::format("s%lld", static_cast<long long>(std::min<int64_t>(small_crack_count, 2)));
}

// The class is the index of the first limit above the ratio of price to starting cash; a ratio
// equal to a limit goes to the next class, so 0.16 gives 1. From 0.65 on it is 5.
int64_t StonePackBucketKeys::_price_ratio_bucket(double ratio) {
    static constexpr std::array<double, 5> LIMITS = {0.16, 0.24, 0.34, 0.48, 0.65};
    for (size_t i = 0; i < LIMITS.size(); ++i)
        if (ratio < LIMITS[i]) return static_cast<int64_t>(i);
    return 5;
}

int64_t StonePackBucketKeys::_value_ratio_bucket(double ratio) {
    static constexpr std::array<double, 7> LIMITS = {0.5, 0.8, 1.0, 1.25, 1.5, 2.0, 3.0};
    for (size_t i = 0; i < LIMITS.size(); ++i)
        if (ratio < LIMITS[i]) return static_cast<int64_t>(i);
    return 7;
}

std::string StonePackBucketKeys::bucket_key_for_stone(const StoneData& stone, const std::string& mode,
                                                      const eng::Json& field) {
    const double cash = static_cast<double>(std::max<int64_t>(1, FieldConfig::initial_cash(field)));
    const double price = static_cast<double>(stone.purchase_price);
    const std::vector<std::string> pieces = {
        mode,
        eng::Log::format("bt%lld", static_cast<long long>(eng::clampi(stone.base_tier, 0, 4))),
        "seed:" + _seed_bucket_key(stone.bo_count, stone.nuo_count, stone.dou_count),
        eng::Log::format("color%lld", static_cast<long long>(_color_count_bucket(stone.color_band_count))),
        "theme:" + _color_theme_key(stone.resolved_color_profile_id()),
        "crack:" + _crack_bucket_key(stone.small_crack_count, stone.big_crack_count),
        eng::Log::format("price%lld", static_cast<long long>(_price_ratio_bucket(price / cash))),
        eng::Log::format("value%lld",
                         static_cast<long long>(_value_ratio_bucket(stone.true_value / std::max(1.0, price)))),
    };
    std::string key;
    for (size_t i = 0; i < pieces.size(); ++i) key += (i ? "|" : "") + pieces[i];
    return key;
}

// ---- Pieces --------------------------------------------------------------------------------------------

std::vector<std::string> StonePackBucketKeys::_split_key(std::string_view key) {
    std::vector<std::string> out;
    while (true) {
        const size_t bar = key.find('|');
        const std::string_view piece = key.substr(0, bar);
        if (!piece.empty()) out.emplace_back(piece);
        if (bar == std::string_view::npos) break;
        key.remove_prefix(bar + 1);
    }
    return out;
}

std::string StonePackBucketKeys::_join_key(const std::vector<std::string>& pieces) {
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += '|';
        out += pieces[i];
    }
    return out;
}

// Characters that are not digits are skipped rather than ending the number, so "color2p" gives 2
// and a piece without digits gives 0.
int64_t StonePackBucketKeys::_number_in_piece(std::string_view piece, size_t prefix_length) {
    int64_t value = 0;
    for (size_t i = prefix_length; i < piece.size(); ++i) {
        // isdigit is undefined for negative values, hence the cast to unsigned char.
        if (!std::isdigit(static_cast<unsigned char>(piece[i]))) continue;
        // Checked before multiplying, with room for a last digit of 9, so a long run of digits
        // saturates instead of overflowing.
        if (value > (INT64_MAX - 9) / 10) return INT64_MAX;
        value = value * 10 + (piece[i] - '0');
    }
    return value;
}

// Levels add up: level 1 replaces both theme and crack, turning
// "normal|bt2|theme:white|crack:s1|price2" into "normal|bt2|theme:*|crack:*|price2". Level -1
// replaces nothing, and levels beyond the table act like its last one.
std::string StonePackBucketKeys::_parent_bucket_key(const std::string& bucket_key, int64_t merge_level) {
    std::vector<std::string> pieces = _split_key(bucket_key);
    const int64_t top = eng::clampi(merge_level, -1, static_cast<int64_t>(MERGE_LEVELS.size()) - 1);
    // Starts after the mode, so merging does not join buckets of different modes.
    for (size_t i = 1; i < pieces.size(); ++i) {
        for (int64_t level = 0; level <= top; ++level) {
            if (starts_with(pieces[i], MERGE_LEVELS[static_cast<size_t>(level)].prefix)) {
                pieces[i] = std::string(MERGE_LEVELS[static_cast<size_t>(level)].wildcard);
                break;
            }
        }
    }
    return _join_key(pieces);
}

// ---- Key profiles --------------------------------------------------------------------------------------

bool StonePackBucketKeys::_direct_mode_splits_source_records(const std::string& mode) {
    return mode == "singleton_v5_economy" || mode == "singleton_v5_ultra";
}

// The record-based profiles and unknown names return the key unchanged, since no record is
// available here to grade.
std::string StonePackBucketKeys::_bucket_key_for_direct_mode(const std::string& bucket_key, const std::string& mode) {
    if (mode == "perceived_v4") return _perceived_v4_bucket_key(bucket_key);
    if (mode == "singleton_v5") return _singleton_v5_bucket_key(bucket_key);
    return bucket_key;
}

std::string StonePackBucketKeys::_bucket_key_for_direct_record_mode(const std::string& bucket_key,
                                                                    const std::string& mode,
                                                                    const StoneMetricRecord& record) {
    if (mode == "singleton_v5_economy") return _singleton_v5_economy_bucket_key(bucket_key, record);
    if (mode == "singleton_v5_ultra") return _singleton_v5_ultra_bucket_key(bucket_key, record);
    return _bucket_key_for_direct_mode(bucket_key, mode);
}

// Early keys pass through untouched. Normal keys keep their exact price and value classes, while
// other modes get the folded ones. The input must still carry a "bt" base, as "base:" pieces are
// not read here.
std::string StonePackBucketKeys::_perceived_v4_bucket_key(const std::string& bucket_key) {
    const KeyPieces k = read_pieces(bucket_key, false);
    if (k.empty || k.mode == "early") return bucket_key;
    std::vector<std::string> out = {k.mode, v4_base(k), v4_seed(k), v4_color(k), k.theme_piece(), v4_crack(k)};
    if (k.mode == "normal") {
        out.push_back(k.price_piece);
        out.push_back(k.value_piece);
    } else {
        out.push_back(v4_price(k));
        out.push_back(v4_value(k));
    }
    return _join_key(out);
}

// Featured stones give up price and value entirely and use the coarser v5 seed classes. Other
// modes except early keep the v4 seed classes and the exact price and value pieces.
std::string StonePackBucketKeys::_singleton_v5_bucket_key(const std::string& bucket_key) {
    const KeyPieces k = read_pieces(bucket_key, true);
    if (k.empty || k.mode == "early") return bucket_key;
    if (k.mode == "featured") {
        return _join_key({k.mode, v5_base(k), v5_seed(k), v4_color(k), v5_theme(k), v5_crack(k), "price:*",
                          "value:featured"});
    }
    return _join_key({k.mode, v5_base(k), v4_seed(k), v4_color(k), v5_theme(k), v5_crack(k), k.price_piece,
                      k.value_piece});
}

// Early keys are rewritten too, unlike in the profiles without a record. For the key shown at
// bucket_key_for_stone, with price 3000 and true value 3300, the appended pieces are
// "pabs:1|tabs:1|rabs:3|earlyfit:mid".
std::string StonePackBucketKeys::_singleton_v5_economy_bucket_key(const std::string& bucket_key,
                                                                  const StoneMetricRecord& record) {
    const KeyPieces k = read_pieces(bucket_key, true);
    return _join_key({singleton_visual_key(bucket_key), record_price_bucket(record), record_true_bucket(record),
                      record_ratio_bucket(record), record_early_fit_bucket(k, record)});
}

// The same stone gives
// "normal|base:common|material:some|theme:white|crack:none|pu:low|ru:fair|eu:mid". A key without
// pieces is built from the KeyPieces defaults.
std::string StonePackBucketKeys::_singleton_v5_ultra_bucket_key(const std::string& bucket_key,
                                                                const StoneMetricRecord& record) {
    const KeyPieces k = read_pieces(bucket_key, true);
    std::vector<std::string> out = {k.mode, ultra_base(k), ultra_material(k), v5_theme(k), v5_crack(k)};
    // Featured stones are graded by true value in place of price, though their early-fit piece can
    // still depend on the price.
    out.push_back(k.mode == "featured" ? ultra_true_bucket(record) : ultra_price_bucket(record));
    out.push_back(ultra_ratio_bucket(record));
    out.push_back(ultra_early_fit_bucket(k, record));
    return _join_key(out);
}

}  // namespace lm
