// Readers and writers of the value shapes every dictionary form of the stone records shares: points as
// [x, y], value points as [x, y, z], number lists. Readers never fail: a malformed value gives the fallback
// and a malformed list element is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/core/vec2f.h"
#include "engine/core/vec3f.h"

namespace lm {

class DictValues {
public:
    // Writing.
    static eng::Json point(eng::Vec2f p) { return eng::Json::array({p.x, p.y}); }
    static eng::Json triple(eng::Vec3f p) { return eng::Json::array({p.x, p.y, p.z}); }
    static eng::Json points(const std::vector<eng::Vec2f>& list);
    static eng::Json triples(const std::vector<eng::Vec3f>& list);
    // An empty array (object) with room for `count` elements (keys); the save writes thousands of them.
    static eng::Json array_with_capacity(size_t count);
    static eng::Json object_with_capacity(size_t count);

    // Reading single values. A point comes only from a list whose first two (three) entries are numbers.
    static float to_float(double value);  // finite doubles beyond the float range saturate
    static bool point_from(const eng::Json& value, eng::Vec2f& out);
    static bool triple_from(const eng::Json& value, eng::Vec3f& out);

    // Reading keys of an object.
    static eng::Vec2f read_point(const eng::Json& obj, const std::string& key, eng::Vec2f fallback);
    static std::vector<eng::Vec2f> read_point_list(const eng::Json& obj, const std::string& key);
    static std::vector<eng::Vec3f> read_triple_list(const eng::Json& obj, const std::string& key);
    static std::vector<double> read_real_list(const eng::Json& obj, const std::string& key);
    static std::vector<int64_t> read_int_list(const eng::Json& obj, const std::string& key);
    // The array under `key`, or null when the key is absent or holds something else.
    static const eng::Json* find_array(const eng::Json& obj, const std::string& key);
};

}  // namespace lm
