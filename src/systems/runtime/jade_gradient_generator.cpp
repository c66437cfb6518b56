/*
 * Loads the profile table once, picks a profile by seed or id, and turns its ranges into ramps and
 * flat tints. Calls that need the table go through loaded_table, which fills it on first use and
 * keeps it until reset_cache. The chosen profile feeds the draw functions, which take hue,
 * saturation and brightness in that order from a stream salted for one purpose. Ramps come from
 * gradient, which places colour keys and blends between them; tints blend or multiply single
 * draws. Adding, removing or reordering draws within a stream changes the colours that existing
 * seeds give.
 */
#include "systems/runtime/jade_gradient_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/core/file_system.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"

namespace lm {

namespace {

using Range = JadeColorProfile::Range;
using Bias = JadeGradientGenerator::SupplierColorBias;

// Sets every range, so built-in profiles do not use the fallback ranges of the draws. The eight
// Range arguments share one type, so swapping two of them still compiles: base h, s, v, then
// accent h, s, v, then influence and dirty.
JadeColorProfile make_profile(const char* id, double weight, double multiplier, Range base_h, Range base_s,
                              Range base_v, Range accent_h, Range accent_s, Range accent_v, Range influence,
                              Range dirty) {
    JadeColorProfile p;
    p.id = id;
    p.weight = weight;
    p.value_multiplier = multiplier;
    p.base_h = base_h;
    p.base_s = base_s;
    p.base_v = base_v;
    p.accent_h = accent_h;
    p.accent_s = accent_s;
    p.accent_v = accent_v;
    p.base_influence = influence;
    p.dirty = dirty;
    return p;
}

// Once loaded is true, profiles holds at least one entry; the picks rely on that when they fall
// back to front().
struct Table {
    bool loaded = false;
    std::vector<JadeColorProfile> profiles;
    Bias bias;
};

// The single shared cache. It is built on the first call, and load_table and reset_cache change it
// in place, so references into it do not outlive a reset.
Table& table() {
    static Table t;
    return t;
}

// Salts of the seeded draws.
constexpr int64_t SALT_PICK = 11;
constexpr int64_t SALT_GENERATE = 1001;

// How near a ramp's outer keys must lie to 0 and 1 for gradient to leave out the extra end key.
constexpr double KEY_END_TOLERANCE = 0.00001;

// Level keys are whole decimal numbers ("3", "-1", "08"); anything else names no level.
bool parse_level_key(const std::string& key, int64_t& out) {
    if (key.empty() || key.size() > 19) return false;
    size_t i = (key[0] == '-' || key[0] == '+') ? 1 : 0;
    if (i == key.size()) return false;
    int64_t v = 0;
    for (; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return false;
        v = v * 10 + (key[i] - '0');
    }
    out = key[0] == '-' ? -v : v;
    return true;
}

// A missing key keeps the fallback ids, but a key that is present and not an array gives an empty
// list. A configuration can therefore empty a group on purpose with [].
std::vector<std::string> read_id_list(const eng::Json& bias, const char* key, const std::vector<std::string>& fallback) {
    auto it = bias.find(key);
    if (it == bias.end()) return fallback;
    std::vector<std::string> out;
    if (!it->is_array()) return out;
    for (const auto& v : *it) {
        std::string id = JadeColorProfile::id_text(v);
        if (!id.empty()) out.push_back(id);
    }
    return out;
}

Bias read_bias(const eng::Json& obj) {
    Bias bias;
    bias.rare_profile_ids = read_id_list(obj, "rare_profile_ids", JadeGradientGenerator::DEFAULT_SUPPLIER_COLOR_BIAS.rare_profile_ids);
    bias.mid_profile_ids = read_id_list(obj, "mid_profile_ids", JadeGradientGenerator::DEFAULT_SUPPLIER_COLOR_BIAS.mid_profile_ids);
    auto it = obj.find("levels");
    // Without a levels object has_levels stays false, so the supplier level has no effect even
    // though the id lists are filled in.
    if (it == obj.end() || !it->is_object()) return bias;
    bias.has_levels = true;
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        if (!entry.value().is_object()) continue;
        Bias::Level level;
        // An entry whose key is not a whole number is skipped, and the other levels still load.
        if (!parse_level_key(entry.key(), level.level)) continue;
        // A total that is left out stays 0.0, which scales that group's weights down to 0 at this
        // level; it does not mean "leave the group alone".
        auto rare = entry.value().find("rare_total");
        if (rare != entry.value().end()) eng::JsonReader::to_real(*rare, level.rare_total);
        auto mid = entry.value().find("mid_total");
        if (mid != entry.value().end()) eng::JsonReader::to_real(*mid, level.mid_total);
        bias.levels.push_back(level);
    }
    return bias;
}

void load_table() {
    Table& t = table();
    // Set before anything can fail, so a missing or broken file is tried once and not again on
    // each call; reset_cache makes the next call read it anew.
    t.loaded = true;
    // The defaults go in first, so every early return below leaves a complete table.
    t.profiles = JadeGradientGenerator::DEFAULT_COLOR_PROFILES;
    t.bias = JadeGradientGenerator::DEFAULT_SUPPLIER_COLOR_BIAS;

    const std::string path = eng::FileSystem::resource_path(JadeGradientGenerator::CONFIG_PATH);
    if (!eng::FileSystem::exists(path)) return;
    auto text = eng::FileSystem::read_file(path);
    // An unreadable file becomes a discarded value, which is not an object, and so shares the
    // warning for invalid JSON.
    eng::Json root = text ? eng::JsonReader::parse(*text) : eng::Json(eng::Json::value_t::discarded);
    if (!root.is_object()) {
        eng::Log::warning(eng::Log::format("[JadeGradientGenerator] Invalid JSON config: %s", path.c_str()));
        return;
    }
    std::vector<JadeColorProfile> valid;
    auto profiles = root.find("profiles");
    if (profiles != root.end() && profiles->is_array()) {
        for (const auto& entry : *profiles) {
            if (auto p = JadeColorProfile::from_json(entry)) valid.push_back(std::move(*p));
        }
    }
    if (valid.empty()) {
        eng::Log::warning(eng::Log::format("[JadeGradientGenerator] Empty color profile config: %s", path.c_str()));
        return;
    }
    // Configured profiles replace the built-in table as a whole; the two are not merged. The bias
    // is read only after this point, so a file without a valid profile keeps the built-in bias
    // too.
    t.profiles = std::move(valid);
    auto bias = root.find("supplier_color_bias");
    if (bias != root.end() && bias->is_object()) t.bias = read_bias(*bias);
}

const Table& loaded_table() {
    if (!table().loaded) load_table();
    return table();
}

// Walks the running sum of weights until it reaches the roll. The built-in weights add up to 99.1,
// so a draw of 0.5 rolls 49.55, passes qing (24) and bi_green (44) and stops at imperial_green
// (62). The result depends on list order as well as weights, and it refers into the list, which
// must not be empty.
const JadeColorProfile& weighted_pick(int64_t seed, const std::vector<JadeColorProfile>& list) {
    eng::RandomStream stream = JadeGradientGenerator::salted_stream(seed, SALT_PICK);
    double total = 0.0;
    for (const auto& p : list) total += p.weight;
    // Weights that add up to nothing, or to NaN, give the first entry instead of a meaningless
    // roll.
    if (!(total > 0.0)) return list.front();
    const double roll = stream.next_u01() * total;
    double running = 0.0;
    for (const auto& p : list) {
        running += p.weight;
        if (roll <= running) return p;
    }
    return list.back();
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Scales the group's weights so they add up to target; an empty or weightless group stays as it is.
template <typename InGroup>
void set_group_total(std::vector<JadeColorProfile>& list, InGroup in_group, double target) {
    double sum = 0.0;
    for (const auto& p : list) {
        if (in_group(p.id)) sum += std::max(0.0, p.weight);
    }
    if (!(sum > 0.0)) return;
    // One factor for the whole group keeps the ratios inside it. With sugar 8.8, gray_mixed 7 and
    // ink 4.8 the sum is 20.6; a target of 11.892 gives a factor of about 0.577 and sugar becomes
    // about 5.08.
    const double factor = target / sum;
    for (auto& p : list) {
        if (in_group(p.id)) p.weight = std::max(0.0, p.weight * factor);
    }
}

// ---- Colour draws -------------------------------------------------------------------------------

Range range_or(const std::optional<Range>& r, double lo, double hi) { return r ? *r : Range{lo, hi}; }

double draw(eng::RandomStream& s, const Range& r) { return s.next_real(r.min, r.max); }

// Profiles store hue in degrees while from_hsv takes a fraction of a turn: 120 degrees becomes
// 0.333.
eng::Color hsv_degrees(double hue_degrees, double s, double v) { return eng::Color::from_hsv(hue_degrees / 360.0, s, v); }

eng::Color draw_base_color(eng::RandomStream& s, const JadeColorProfile& p) {
    const double h = draw(s, range_or(p.base_h, 95.0, 155.0));
    const double sat = draw(s, range_or(p.base_s, 0.18, 0.48));
    const double v = draw(s, range_or(p.base_v, 0.46, 0.88));
    return hsv_degrees(h, sat, v);
}

eng::Color draw_accent_color(eng::RandomStream& s, const JadeColorProfile& p) {
    const double h = draw(s, range_or(p.accent_h, 95.0, 155.0));
    double sat = draw(s, range_or(p.accent_s, 0.18, 0.48));
    double v = draw(s, range_or(p.accent_v, 0.46, 0.88));
    // Pushes accents toward stronger colour. A drawn saturation of 0.58 becomes 0.788, and 0.86
    // would become 1.129 and is held at 0.95.
    sat = eng::clampf(sat * 1.22 + 0.08, 0.0, 0.95);
    v = eng::clampf(v * 1.08, 0.0, 1.0);
    return hsv_degrees(h, sat, v);
}

eng::Color draw_body_color(eng::RandomStream& s, const JadeColorProfile& p) {
    const Range hue = range_or(p.base_h, 95.0, 155.0);
    const Range sr = range_or(p.base_s, 0.1, 0.32);
    const Range vr = range_or(p.base_v, 0.5, 0.86);
    // Moves the base ranges toward more saturated, slightly darker colours and keeps each range
    // from collapsing. For bi_green, saturation 0.22 to 0.58 becomes 0.36 to 0.64, and brightness
    // 0.36 to 0.82 becomes 0.36 to 0.78, its lower end being held at 0.36.
    double min_s = std::max(sr.min + 0.14, 0.22);
    double max_s = std::max(sr.max + 0.06, min_s + 0.14);
    double min_v = eng::clampf(vr.min - 0.1, 0.36, 0.86);
    double max_v = eng::clampf(vr.max - 0.04, min_v + 0.12, 0.92);
    // These branches are tied to the id text. For white and qing the bounds are fixed numbers, so
    // a configured base_s or base_v does not change their body ramp; only base_h does.
    if (p.id == "white") {
        min_s = 0.26;
        max_s = 0.5;
        min_v = 0.6;
        max_v = 0.88;
    } else if (p.id == "ink") {
        min_s = std::max(min_s, 0.1);
        max_s = std::max(max_s, 0.26);
        min_v = std::max(min_v, 0.2);
        // The built-in ink brightness of 0.08 to 0.55 arrives here with an upper bound of 0.51,
        // and this raises it to 0.62.
        max_v = std::max(max_v, 0.62);
    } else if (p.id == "qing") {
        min_s = 0.22;
        max_s = 0.38;
        min_v = 0.36;
        max_v = 0.82;
    }
    const double h = draw(s, hue);
    // The cap of 0.72 takes effect once a configured base_s maximum exceeds 0.66, because 0.06 was
    // added above.
    const double sat = s.next_real(min_s, std::min(max_s, 0.72));
    const double v = s.next_real(min_v, max_v);
    return hsv_degrees(h, sat, v);
}

eng::Color draw_seed_water_color(eng::RandomStream& s, const JadeColorProfile& p, int64_t subtype) {
    const Range hue = range_or(p.base_h, 95.0, 155.0);
    const Range sr = range_or(p.base_s, 0.1, 0.32);
    const Range vr = range_or(p.base_v, 0.5, 0.86);
    // Only the middle of the base saturation range counts here, not its width: bi_green with 0.22
    // to 0.58 gives 0.40.
    const double f = eng::clampf((sr.min + sr.max) / 2.0, 0.02, 0.65);
    double min_s;
    double max_s;
    double min_v;
    double max_v;
    // Subtype 0 takes its brightness from the top of the base range, subtype 2 from the bottom,
    // and every other value from the middle and top. For bi_green subtype 0 gives saturation 0.194
    // to 0.34 and brightness 0.64 to 0.85, while subtype 2 gives brightness 0.34 to 0.58.
    if (subtype == 0) {
        min_s = eng::clampf(f * 0.36 + 0.05, 0.08, 0.22);
        max_s = eng::clampf(f * 0.56 + 0.12, 0.18, 0.34);
        min_v = eng::clampf(vr.max - 0.18, 0.62, 0.88);
        max_v = eng::clampf(vr.max + 0.03, min_v + 0.08, 0.96);
    } else if (subtype == 2) {
        min_s = eng::clampf(f * 0.28 + 0.04, 0.06, 0.18);
        max_s = eng::clampf(f * 0.44 + 0.09, 0.12, 0.26);
        min_v = eng::clampf(vr.min - 0.04, 0.34, 0.62);
        max_v = eng::clampf(vr.min + 0.22, min_v + 0.08, 0.76);
    } else {
        min_s = eng::clampf(f * 0.32 + 0.05, 0.07, 0.2);
        max_s = eng::clampf(f * 0.5 + 0.11, 0.15, 0.3);
        min_v = eng::clampf((vr.min + vr.max) / 2.0 - 0.03, 0.5, 0.78);
        max_v = eng::clampf(vr.max - 0.02, min_v + 0.08, 0.9);
    }
    // White's middle saturation is only 0.075, which gives 0.08 to 0.18 for subtype 0; the floors
    // lift that to 0.14 to 0.26 so that some hue remains visible.
    if (p.id == "white") {
        min_s = std::max(min_s, 0.14);
        max_s = std::max(max_s, 0.26);
    } else if (p.id == "ink") {
        min_s *= 0.72;
        max_s *= 0.78;
        max_v = std::min(max_v, 0.68);
    }
    // Must follow the id adjustments, since they can push an upper bound below its lower one. If
    // ink is configured with a brightness maximum of 0.9, subtype 0 has min_v 0.72 and a cap of
    // 0.68; this step sets max_v to 0.78.
    max_s = std::min(std::max(max_s, min_s + 0.05), 0.38);
    max_v = std::min(std::max(max_v, min_v + 0.06), 0.98);
    const double h = draw(s, hue);
    const double sat = s.next_real(min_s, max_s);
    const double v = s.next_real(min_v, max_v);
    return hsv_degrees(h, sat, v);
}

// ---- Gradients ----------------------------------------------------------------------------------

enum class ColorKind { BODY, SEED_WATER, ACCENT };

// A colour stop of a ramp; t runs from 0 at the left pixel to 1 at the right.
struct Key {
    double t = 0.0;
    eng::Color color;
};

eng::Color draw_kind(eng::RandomStream& s, const JadeColorProfile& p, ColorKind kind, int64_t subtype) {
    switch (kind) {
        case ColorKind::BODY: return draw_body_color(s, p);
        case ColorKind::SEED_WATER: return draw_seed_water_color(s, p, subtype);
        case ColorKind::ACCENT: return draw_accent_color(s, p);
    }
    return draw_body_color(s, p);
}

// Needs at least one key, sorted by t. Positions outside the keys take the nearest end colour.
eng::Color color_at(const std::vector<Key>& keys, double t) {
    if (t <= keys.front().t) return keys.front().color;
    if (t >= keys.back().t) return keys.back().color;
    size_t k = 1;
    while (k < keys.size() - 1 && keys[k].t < t) ++k;
    const Key& a = keys[k - 1];
    const Key& b = keys[k];
    // The floor on the divisor prevents a division by zero when two keys share a position. Between
    // keys at 0.2 and 0.6, t = 0.3 blends a quarter of the way.
    return a.color.lerp(b.color, (t - a.t) / std::max(0.0001, b.t - a.t));
}

eng::Image gradient(int64_t seed, int64_t salt, const JadeColorProfile& profile, ColorKind kind, int64_t max_keys,
                    int64_t subtype) {
    // One stream supplies the key count, then a position and a colour for each key, then any end
    // colours. A change to the draws of one key therefore shifts everything after it.
    eng::RandomStream s = JadeGradientGenerator::salted_stream(seed, salt);
    // The count is drawn from the full range and clamped afterwards, so a drawn 4 becomes 3 for
    // accents instead of being drawn again.
    const int64_t n = eng::clampi(s.next_int(JadeGradientGenerator::MIN_KEYS, JadeGradientGenerator::MAX_KEYS),
                                  JadeGradientGenerator::MIN_KEYS, max_keys);
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(n) + 2);
    for (int64_t i = 0; i < n; ++i) {
        Key key;
        // Each key falls in its own slot, which spreads the keys over the ramp. With four keys,
        // key 1 lands between 0.25 and 0.5.
        key.t = s.next_real(static_cast<double>(i) / n, static_cast<double>(i + 1) / n);
        key.color = draw_kind(s, profile, kind, subtype);
        keys.push_back(key);
    }
    // color_at searches in ascending order of t.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.t < b.t; });
    // The ends get newly drawn colours, not copies of the nearest key, so a ramp can hold up to n
    // + 2 keys. The start colour is drawn before the end colour.
    if (std::fabs(keys.front().t) > KEY_END_TOLERANCE) keys.insert(keys.begin(), Key{0.0, draw_kind(s, profile, kind, subtype)});
    if (std::fabs(keys.back().t - 1.0) > KEY_END_TOLERANCE) keys.push_back(Key{1.0, draw_kind(s, profile, kind, subtype)});

    const int64_t width = JadeGradientGenerator::WIDTH;
    eng::Image image(width, 1, eng::PixelFormat::RGBA8);
    for (int64_t x = 0; x < width; ++x) {
        // Dividing by width - 1 puts the last pixel exactly on t = 1; pixel 51 of 256 lies at 51 /
        // 255 = 0.2.
        const eng::Color c = color_at(keys, static_cast<double>(x) / static_cast<double>(width - 1));
        image.set_pixel(x, 0, eng::Rgba8{eng::Color::to_byte(c.r), eng::Color::to_byte(c.g), eng::Color::to_byte(c.b),
                                         eng::Color::to_byte(c.a)});
    }
    return image;
}

// Keyed by id text: a profile without its own entry, including configured ids, gets the greyish
// colour at the end.
eng::Color dirt_color(const std::string& id) {
    if (id == "sugar") return eng::Color(0.58, 0.42, 0.28);
    if (id == "ink") return eng::Color(0.16, 0.18, 0.18);
    if (id == "yellow") return eng::Color(0.62, 0.55, 0.36);
    if (id == "red") return eng::Color(0.58, 0.24, 0.18);
    return eng::Color(0.5, 0.52, 0.48);
}

// Every use passes its own base, so that a subtype, tier or stamp with the same index draws from a
// different stream in each use.
int64_t salt_of(int64_t base, int64_t index, int64_t step) { return eng::seed_mix(index, step, base); }

}  // namespace

// ---- Constants ----------------------------------------------------------------------------------

const std::vector<JadeColorProfile> JadeGradientGenerator::DEFAULT_COLOR_PROFILES = {
    make_profile("qing", 24, 1, {122, 165}, {0.08, 0.32}, {0.42, 0.86}, {124, 158}, {0.58, 0.86}, {0.28, 0.7},
                 {0.16, 0.34}, {0.02, 0.12}),
    make_profile("bi_green", 20, 1.2, {112, 142}, {0.22, 0.58}, {0.36, 0.82}, {116, 144}, {0.66, 0.92},
                 {0.26, 0.68}, {0.18, 0.34}, {0.01, 0.1}),
    make_profile("imperial_green", 18, 1.5, {122, 150}, {0.28, 0.58}, {0.3, 0.7}, {124, 148}, {0.8, 0.98},
                 {0.2, 0.58}, {0.14, 0.3}, {0.01, 0.08}),
    make_profile("white", 15, 1.5, {105, 145}, {0.02, 0.13}, {0.78, 0.98}, {122, 148}, {0.72, 0.96}, {0.24, 0.64},
                 {0.1, 0.22}, {0, 0.06}),
    make_profile("sugar", 8.8, 1.7, {20, 48}, {0.22, 0.58}, {0.34, 0.78}, {18, 48}, {0.46, 0.8}, {0.44, 0.9},
                 {0.18, 0.36}, {0.06, 0.18}),
    make_profile("gray_mixed", 7, 1.8, {40, 220}, {0.01, 0.16}, {0.35, 0.75}, {75, 210}, {0.18, 0.42},
                 {0.48, 0.86}, {0.1, 0.24}, {0.06, 0.18}),
    make_profile("ink", 4.8, 1.9, {170, 230}, {0.02, 0.22}, {0.08, 0.55}, {160, 220}, {0.18, 0.44}, {0.34, 0.84},
                 {0.24, 0.44}, {0.04, 0.16}),
    make_profile("yellow", 0.5, 26, {42, 72}, {0.18, 0.52}, {0.58, 0.94}, {38, 75}, {0.42, 0.78}, {0.62, 1},
                 {0.14, 0.3}, {0.02, 0.12}),
    make_profile("red", 0.5, 36, {0, 18}, {0.22, 0.58}, {0.42, 0.86}, {0, 20}, {0.52, 0.88}, {0.46, 0.96},
                 {0.16, 0.34}, {0.04, 0.14}),
    make_profile("lavender", 0.5, 38, {255, 315}, {0.06, 0.3}, {0.62, 0.95}, {255, 315}, {0.24, 0.54},
                 {0.66, 1}, {0.1, 0.24}, {0, 0.08}),
};

// The fields are rare ids, mid ids, has_levels, then {level, rare share, mid share}. Level 6 gives
// 0.09 to the rare group and 0.27 to the mid group, leaving 0.64 for the rest. Levels above 10 use
// the entry for 10; those below 1 match none and keep the plain weights.
const JadeGradientGenerator::SupplierColorBias JadeGradientGenerator::DEFAULT_SUPPLIER_COLOR_BIAS = {
    {"yellow", "red", "lavender"},
    {"sugar", "gray_mixed", "ink"},
    true,
    {{1, 0.024, 0.12},
     {2, 0.03, 0.15},
     {3, 0.039, 0.18},
     {4, 0.048, 0.21},
     {5, 0.06, 0.24},
     {6, 0.09, 0.27},
     {7, 0.12, 0.3},
     {8, 0.15, 0.32},
     {9, 0.15, 0.32},
     {10, 0.15, 0.32}},
};

// ---- Table --------------------------------------------------------------------------------------

void JadeGradientGenerator::reset_cache() { table() = Table(); }

std::vector<JadeColorProfile> JadeGradientGenerator::color_profiles() { return loaded_table().profiles; }

JadeGradientGenerator::SupplierColorBias JadeGradientGenerator::supplier_color_bias() { return loaded_table().bias; }

// Works on a copy, so the cached table keeps its plain weights for the picks that take no supplier
// level.
std::vector<JadeColorProfile> JadeGradientGenerator::color_profiles_for_supplier_level(int64_t supplier_level) {
    const Table& t = loaded_table();
    std::vector<JadeColorProfile> list = t.profiles;
    if (!t.bias.has_levels) return list;
    const Bias::Level* target = nullptr;
    // Finds the highest level not above the requested one, whatever the file order. The strict
    // comparison keeps the first of two entries for the same level.
    for (const auto& level : t.bias.levels) {
        if (level.level > supplier_level) continue;
        if (target == nullptr || level.level > target->level) target = &level;
    }
    if (target == nullptr) return list;

    double total = 0.0;
    for (const auto& p : list) total += std::max(0.0, p.weight);
    if (!(total > 0.0)) return list;

    const std::vector<std::string>& rare_ids = t.bias.rare_profile_ids;
    const std::vector<std::string>& mid_ids = t.bias.mid_profile_ids;
    double rare_share = eng::clampf(target->rare_total, 0.0, 0.95);
    double mid_share = eng::clampf(target->mid_total, 0.0, 0.95);
    // Together the two groups get at most 0.95, which leaves a share for the other profiles.
    // Shares of 0.8 and 0.4 add up to 1.2 and shrink to about 0.633 and 0.317.
    if (rare_share + mid_share > 0.95) {
        const double scale = 0.95 / (rare_share + mid_share);
        rare_share *= scale;
        mid_share *= scale;
    }
    const double rare_target = total * rare_share;
    const double mid_target = total * mid_share;
    // At level 10 a total of 99.1 splits into 14.865 rare, 31.712 mid and 52.523 for the rest,
    // which lifts yellow from 0.5 to 4.955. A group that matches no profile does not pass its
    // share on, so the sum can drop; weighted_pick adds up the list itself and does not need the
    // old total.
    set_group_total(list, [&](const std::string& id) { return contains(rare_ids, id); }, rare_target);
    set_group_total(list, [&](const std::string& id) { return contains(mid_ids, id); }, mid_target);
    set_group_total(
        list, [&](const std::string& id) { return !contains(rare_ids, id) && !contains(mid_ids, id); },
        std::max(0.0, total - rare_target - mid_target));
    return list;
}

// ---- Picks --------------------------------------------------------------------------------------

JadeColorProfile JadeGradientGenerator::profile_for_id(const std::string& profile_id) {
    const Table& t = loaded_table();
    for (const auto& p : t.profiles) {
        if (p.id == profile_id) return p;
    }
    return t.profiles.front();
}

JadeColorProfile JadeGradientGenerator::profile_for_seed(int64_t seed, const std::string& profile_id) {
    // A given id wins and the seed is then ignored, also when the id is unknown and profile_for_id
    // falls back to the first profile.
    if (!profile_id.empty()) return profile_for_id(profile_id);
    return weighted_pick(seed, loaded_table().profiles);
}

// Takes a list such as the supplier-shifted one. The seed alone replays only the unshifted pick,
// so a caller that used a shifted list has to keep the resulting id to get the same profile later.
JadeColorProfile JadeGradientGenerator::profile_for_seed_in_profiles(int64_t seed,
                                                                     const std::vector<JadeColorProfile>& profiles) {
    if (profiles.empty()) return weighted_pick(seed, loaded_table().profiles);
    return weighted_pick(seed, profiles);
}

std::string JadeGradientGenerator::profile_id_for_seed(int64_t seed, const std::string& profile_id) {
    std::string id = profile_for_seed(seed, profile_id).id;
    return id.empty() ? "qing" : id;
}

std::string JadeGradientGenerator::profile_id_for_seed_in_profiles(int64_t seed,
                                                                   const std::vector<JadeColorProfile>& profiles) {
    std::string id = profile_for_seed_in_profiles(seed, profiles).id;
    // Table profiles have a non-empty id, but a caller's own list may hold one without; that case
    // is reported as qing.
    return id.empty() ? "qing" : id;
}

double JadeGradientGenerator::value_multiplier_for_profile(const std::string& profile_id, int64_t fallback_seed) {
    const JadeColorProfile p = profile_id.empty() ? profile_for_seed(fallback_seed) : profile_for_id(profile_id);
    return std::max(0.0, p.value_multiplier);
}

// ---- Colour ramps -------------------------------------------------------------------------------

eng::Image JadeGradientGenerator::generate(int64_t seed, const std::string& profile_id) {
    // The trailing 0 is a subtype, which body colours ignore.
    return gradient(seed, SALT_GENERATE, profile_for_seed(seed, profile_id), ColorKind::BODY, MAX_KEYS, 0);
}

eng::Image JadeGradientGenerator::generate_seed_water(int64_t seed, int64_t subtype, const std::string& profile_id) {
    return gradient(seed, salt_of(1501, subtype, 53), profile_for_seed(seed, profile_id), ColorKind::SEED_WATER,
                    MAX_KEYS, subtype);
}

eng::Image JadeGradientGenerator::generate_accent(int64_t seed, int64_t accent_id, const std::string& profile_id) {
    return gradient(seed, salt_of(2001, accent_id, 37), profile_for_seed(seed, profile_id), ColorKind::ACCENT, 3, 0);
}

// ---- Flat tints ---------------------------------------------------------------------------------

eng::Color JadeGradientGenerator::base_tint(int64_t seed, int64_t base_tier, const eng::Color& neutral_tint,
                                            const std::string& profile_id) {
    const JadeColorProfile p = profile_for_seed(seed, profile_id);
    // The profile pick has a stream of its own, so naming the profile that the seed would pick
    // anyway gives the same tint.
    eng::RandomStream s = salted_stream(seed, salt_of(301, base_tier, 17));
    const eng::Color c = draw_base_color(s, p);
    // The neutral tint stays dominant: the fallback influence of 0.14 to 0.3 shrinks to about 0.08
    // to 0.17. The fallback dirt range becomes 0.05 to 0.15.
    const double influence = draw(s, range_or(p.base_influence, 0.14, 0.3)) * 0.58;
    const double dirt = draw(s, range_or(p.dirty, 0.02, 0.12)) + 0.03;
    eng::Color tint = neutral_tint.lerp(c, eng::clampf(influence, 0.0, 1.0));
    // Dirt goes over the already coloured tint, so it also mutes the profile colour.
    tint = tint.lerp(dirt_color(p.id), eng::clampf(dirt, 0.0, 1.0));
    // The result is opaque whatever alpha neutral_tint carries.
    tint.a = 1.0;
    return tint.clamped();
}

eng::Color JadeGradientGenerator::seed_water_tint(int64_t seed, int64_t subtype, const std::string& profile_id) {
    const JadeColorProfile p = profile_for_seed(seed, profile_id);
    eng::RandomStream s = salted_stream(seed, salt_of(501, subtype, 23));
    eng::Color neutral;
    double strength;
    if (subtype == 0) {
        neutral.r = s.next_real(0.96, 1.0);
        neutral.g = s.next_real(0.98, 1.0);
        neutral.b = s.next_real(0.97, 1.0);
        strength = 0.06;
    } else if (subtype == 2) {
        // Green and blue are drawn around one lightness so the result stays close to grey. With l
        // = 0.7, green lies in 0.72 to 0.78 and blue in 0.68 to 0.74, so red is not the strongest
        // channel.
        const double l = s.next_real(0.62, 0.78);
        neutral.r = l;
        neutral.g = s.next_real(l + 0.02, std::min(l + 0.08, 0.86));
        neutral.b = s.next_real(std::max(l - 0.02, 0.55), l + 0.04);
        strength = 0.1;
    } else {
        const double l = s.next_real(0.8, 0.94);
        neutral.r = s.next_real(std::max(l - 0.03, 0.74), l + 0.02);
        neutral.g = s.next_real(l, std::min(l + 0.04, 1.0));
        neutral.b = s.next_real(std::max(l - 0.04, 0.74), l + 0.02);
        strength = 0.12;
    }
    neutral.a = 1.0;
    // A separate stream keeps the family colour independent of the branch above, which takes three
    // draws for subtypes 0 and 2 and four for the others.
    eng::RandomStream family_stream = salted_stream(seed, salt_of(551, subtype, 31));
    const eng::Color family_color = draw_seed_water_color(family_stream, p, subtype);
    // Keeps the hue, weakens the saturation (0.3 becomes 0.158) and sets full brightness, so the
    // family colour tints the neutral without adding the darkness of the drawn colour.
    const eng::Color family =
        eng::Color::from_hsv(family_color.hue(), eng::clampf(family_color.saturation() * 0.46 + 0.02, 0.02, 0.18), 1.0);
    return neutral.lerp(family, strength).clamped();
}

// Needs no profile. Each channel is at least 0.94, so multiplying by this tint darkens a colour by
// no more than 6 percent.
eng::Color JadeGradientGenerator::color_band_tint(int64_t seed, int64_t stamp_id) {
    eng::RandomStream s = salted_stream(seed, salt_of(701, stamp_id, 29));
    eng::Color c;
    c.r = s.next_real(0.94, 1.0);
    c.g = s.next_real(0.94, 1.0);
    c.b = s.next_real(0.94, 1.0);
    c.a = 1.0;
    return c;
}

eng::Color JadeGradientGenerator::preview_base_color(int64_t seed, int64_t base_tier, const eng::Color& neutral_tint,
                                                     const std::string& profile_id) {
    return base_tint(seed, base_tier, neutral_tint, profile_id);
}

eng::Color JadeGradientGenerator::preview_seed_water_color(int64_t seed, int64_t subtype,
                                                           const std::string& profile_id) {
    const JadeColorProfile p = profile_for_seed(seed, profile_id);
    eng::RandomStream s = salted_stream(seed, salt_of(901, subtype, 31));
    const eng::Color c = draw_seed_water_color(s, p, subtype);
    // Multiplies a single drawn colour by the flat tint for the same subtype. Passing profile_id
    // on keeps both factors in the same profile. The drawn colour has its own salt, so it is not a
    // pixel taken from the generate_seed_water ramp.
    return (c * seed_water_tint(seed, subtype, profile_id)).clamped();
}

eng::Color JadeGradientGenerator::preview_color_band_color(int64_t seed, int64_t stamp_id,
                                                           const std::string& profile_id) {
    const JadeColorProfile p = profile_for_seed(seed, profile_id);
    eng::RandomStream s = salted_stream(seed, salt_of(1001, stamp_id, 43));
    const eng::Color c = draw_accent_color(s, p);
    // The profile affects only the drawn accent colour; the band tint depends on the seed and
    // stamp_id alone.
    return (c * color_band_tint(seed, stamp_id)).clamped();
}

// ---- Salted streams -----------------------------------------------------------------------------

uint64_t JadeGradientGenerator::salted_seed(int64_t seed, int64_t salt) {
    // The colon keeps pairs apart that would otherwise run together: seed 1 with salt 12 gives
    // "1:12", seed 11 with salt 2 gives "11:2".
    const std::string text = std::to_string(seed) + ":" + std::to_string(salt);
    // Widening to 64 bits before adding 1 keeps the largest hash from wrapping to 0, so the stream
    // seed lies between 1 and 4294967296.
    return static_cast<uint64_t>(eng::Hash::fnv1a32(text)) + 1u;
}

eng::RandomStream JadeGradientGenerator::salted_stream(int64_t seed, int64_t salt) {
    return eng::RandomStream(salted_seed(seed, salt));
}

}  // namespace lm
