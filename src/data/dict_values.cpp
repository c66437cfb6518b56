/*
 * Converts between JSON values and the typed points, triples and number lists of the records.
 * Writers build each list through the capacity helpers. Keyed readers first go through find_array,
 * then hand the entries to point_from or triple_from, which check that the leading entries are
 * numbers before converting them to float. Number lists are left to JsonReader.
 */
#include "data/dict_values.h"

#include <limits>

#include "engine/core/numbers.h"

namespace lm {

namespace {

// The size test comes first so that the indexing below stays in range. Entries after the first
// `count` are ignored, so [1, 2, 9] still passes as a point.
bool leading_numbers(const eng::Json& list, size_t count) {
    if (!list.is_array() || list.size() < count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!list[i].is_number()) return false;
    return true;
}

float component(const eng::Json& v) {
    double d = 0.0;
    eng::JsonReader::to_real(v, d);
    return DictValues::to_float(d);
}

}  // namespace

eng::Json DictValues::array_with_capacity(size_t count) {
    eng::Json list = eng::Json::array();
    // Reserving changes the capacity only: the list stays empty and is filled with push_back.
    list.get_ref<eng::Json::array_t&>().reserve(count);
    return list;
}

eng::Json DictValues::object_with_capacity(size_t count) {
    eng::Json dict = eng::Json::object();
    dict.get_ref<eng::Json::object_t&>().reserve(count);
    return dict;
}

eng::Json DictValues::points(const std::vector<eng::Vec2f>& list) {
    eng::Json out = array_with_capacity(list.size());
    for (const auto& p : list) out.push_back(point(p));
    return out;
}

eng::Json DictValues::triples(const std::vector<eng::Vec3f>& list) {
    eng::Json out = array_with_capacity(list.size());
    for (const auto& p : list) out.push_back(triple(p));
    return out;
}

float DictValues::to_float(double value) {
    // A double outside the float range has no float value; casting it would be undefined.
    constexpr double LIMIT = std::numeric_limits<float>::max();
    // Clamping happens while the value is still a double, so 1e300 becomes about 3.4e38 before the
    // cast.
    return static_cast<float>(eng::clampf(value, -LIMIT, LIMIT));
}

bool DictValues::point_from(const eng::Json& value, eng::Vec2f& out) {
    if (!leading_numbers(value, 2)) return false;
    // Written only after the check, so a failed call leaves `out` as the caller set it.
    out = {component(value[0]), component(value[1])};
    return true;
}

bool DictValues::triple_from(const eng::Json& value, eng::Vec3f& out) {
    if (!leading_numbers(value, 3)) return false;
    out = {component(value[0]), component(value[1]), component(value[2])};
    return true;
}

const eng::Json* DictValues::find_array(const eng::Json& obj, const std::string& key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return nullptr;
    // Points into `obj`, so it must not outlive that object or a change to it.
    return &*it;
}

eng::Vec2f DictValues::read_point(const eng::Json& obj, const std::string& key, eng::Vec2f fallback) {
    const eng::Json* list = find_array(obj, key);
    eng::Vec2f out = fallback;
    if (list && point_from(*list, out)) return out;
    return fallback;
}

std::vector<eng::Vec2f> DictValues::read_point_list(const eng::Json& obj, const std::string& key) {
    std::vector<eng::Vec2f> out;
    const eng::Json* list = find_array(obj, key);
    if (!list) return out;
    out.reserve(list->size());
    for (const auto& entry : *list) {
        eng::Vec2f p;
        // Skipped entries leave no gap: [[1, 2], ["a", 3], [4, 5]] gives two points, and later
        // indices shift down.
        if (point_from(entry, p)) out.push_back(p);
    }
    return out;
}

std::vector<eng::Vec3f> DictValues::read_triple_list(const eng::Json& obj, const std::string& key) {
    std::vector<eng::Vec3f> out;
    const eng::Json* list = find_array(obj, key);
    if (!list) return out;
    out.reserve(list->size());
    for (const auto& entry : *list) {
        eng::Vec3f p;
        if (triple_from(entry, p)) out.push_back(p);
    }
    return out;
}

std::vector<double> DictValues::read_real_list(const eng::Json& obj, const std::string& key) {
    return eng::JsonReader::read_real_array(obj, key, {}, 0);
}

std::vector<int64_t> DictValues::read_int_list(const eng::Json& obj, const std::string& key) {
    return eng::JsonReader::read_int_array(obj, key, {}, 0);
}

}  // namespace lm
