// Typed readers over parsed JSON shared by every configuration reader and dictionary form.
// The configuration pattern: an absent key or a value of the wrong type gives the fallback,
// numbers are clamped (whole numbers cut toward zero first), arrays drop non-numbers and fall
// back whole when too few remain. Booleans are not numbers and numbers are not booleans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_object_map.h"

namespace eng {

// Objects keep their members in file (insertion) order and are looked up through a hash index.
using Json = nlohmann::basic_json<JsonObjectMap>;

class JsonReader {
public:
    // Deeper documents than this are refused: far beyond any file or save the game writes, and low
    // enough that every recursive walk of a parsed value (copies, comparisons) stays shallow.
    static constexpr size_t MAX_DEPTH = 256;
    // What a repeated key in one object does: the last one wins (configuration files), or the whole
    // document is refused (saves, where a repeat can only come from editing).
    enum class KeyRule { LAST_WINS, UNIQUE };

    // Parses text without throwing and without recursing; text that does not parse, nests deeper than
    // MAX_DEPTH or (with KeyRule::UNIQUE) repeats a key answers a discarded value, with the reason in
    // `failure` when given.
    static Json parse(const std::string& text, KeyRule keys = KeyRule::LAST_WINS, std::string* failure = nullptr);
    // Compact JSON text, the same bytes nlohmann's dump(-1) gives (ill-formed UTF-8 replaced), written
    // without recursion at any depth.
    static std::string dump_compact(const Json& value);

    // Loads a configuration file that must hold an object. A missing file answers an empty
    // object silently; a file that does not parse to an object logs
    // "[<class_name>] Invalid JSON config: <path>" and answers an empty object.
    // `ok` (optional) tells whether an object was read.
    static Json load_config_object(const std::string& path, const std::string& class_name, bool* ok = nullptr);

    // The value under `key` if it is an object, else an empty object.
    static const Json& section(const Json& root, const std::string& key);
    static const Json& empty_object();

    static bool is_number(const Json& v) { return v.is_number(); }  // never true for booleans

    // Bounded readers (configuration).
    static int64_t read_int(const Json& obj, const std::string& key, int64_t fallback,
                            int64_t lo = std::numeric_limits<int64_t>::min(),
                            int64_t hi = std::numeric_limits<int64_t>::max());
    static double read_real(const Json& obj, const std::string& key, double fallback,
                            double lo = -std::numeric_limits<double>::infinity(),
                            double hi = std::numeric_limits<double>::infinity());
    static bool read_bool(const Json& obj, const std::string& key, bool fallback);
    static std::string read_string(const Json& obj, const std::string& key, const std::string& fallback);
    // Numeric entries in order (clamped into lo..hi); fewer than min_count numbers gives the fallback.
    static std::vector<double> read_real_array(const Json& obj, const std::string& key,
                                               const std::vector<double>& fallback, size_t min_count,
                                               double lo = -std::numeric_limits<double>::infinity(),
                                               double hi = std::numeric_limits<double>::infinity());
    static std::vector<int64_t> read_int_array(const Json& obj, const std::string& key,
                                               const std::vector<int64_t>& fallback, size_t min_count,
                                               int64_t lo = std::numeric_limits<int64_t>::min(),
                                               int64_t hi = std::numeric_limits<int64_t>::max());

    // Single-value conversions used by the readers above (value-level, no key).
    static bool to_int(const Json& v, int64_t& out, int64_t lo = std::numeric_limits<int64_t>::min(),
                       int64_t hi = std::numeric_limits<int64_t>::max());
    static bool to_real(const Json& v, double& out);
};

}  // namespace eng
