/*
 * Turns configuration JSON into one profile or into nothing. An entry without a usable id or a
 * positive weight is rejected whole, while a bad range is merely left absent, so the colour draws
 * fall back for that channel.
 */
#include "systems/runtime/jade_color_profile.h"

#include <algorithm>

namespace lm {

namespace {

std::optional<JadeColorProfile::Range> read_range(const eng::Json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_array() || it->size() < 2) return std::nullopt;
    double lo = 0.0;
    double hi = 0.0;
    // Both ends must convert; a half-read pair is dropped instead of being joined with the 0.0
    // default.
    if (!eng::JsonReader::to_real((*it)[0], lo) || !eng::JsonReader::to_real((*it)[1], hi)) return std::nullopt;
    return JadeColorProfile::Range{lo, hi};
}

}  // namespace

std::string JadeColorProfile::id_text(const eng::Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return eng::JsonReader::dump_compact(v);
    return "";
}

std::optional<JadeColorProfile> JadeColorProfile::from_json(const eng::Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    JadeColorProfile p;
    auto id_it = entry.find("id");
    if (id_it != entry.end()) p.id = id_text(*id_it);
    if (p.id.empty()) return std::nullopt;
    auto w_it = entry.find("weight");
    if (w_it != entry.end()) eng::JsonReader::to_real(*w_it, p.weight);
    // A missing weight is still 0.0 here and is rejected. The negated test also rejects NaN, which
    // would spoil the running sums of the weighted pick.
    if (!(p.weight > 0.0)) return std::nullopt;
    auto m_it = entry.find("value_multiplier");
    double multiplier = 1.0;
    if (m_it != entry.end()) eng::JsonReader::to_real(*m_it, multiplier);
    p.value_multiplier = std::max(0.0, multiplier);
    p.base_h = read_range(entry, "base_h");
    p.base_s = read_range(entry, "base_s");
    p.base_v = read_range(entry, "base_v");
    p.accent_h = read_range(entry, "accent_h");
    p.accent_s = read_range(entry, "accent_s");
    p.accent_v = read_range(entry, "accent_v");
    p.base_influence = read_range(entry, "base_influence");
    p.dirty = read_range(entry, "dirty");
    return p;
}

}  // namespace lm
