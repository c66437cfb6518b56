#include "engine/core/json_reader.h"

#include <cmath>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"

namespace eng {

Json JsonReader::parse(const std::string& text) { return Json::parse(text, nullptr, false); }

std::string JsonReader::dump_compact(const Json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Json JsonReader::load_config_object(const std::string& path, const std::string& class_name, bool* ok) {
    if (ok) *ok = false;
    if (!FileSystem::exists(path)) return Json::object();
    auto text = FileSystem::read_file(path);
    Json parsed = text ? parse(*text) : Json(nlohmann::ordered_json::value_t::discarded);
    if (!parsed.is_object()) {
        Log::warning(Log::format("[%s] Invalid JSON config: %s", class_name.c_str(), path.c_str()));
        return Json::object();
    }
    if (ok) *ok = true;
    return parsed;
}

const Json& JsonReader::empty_object() {
    static const Json empty = Json::object();
    return empty;
}

const Json& JsonReader::section(const Json& root, const std::string& key) {
    if (!root.is_object()) return empty_object();
    auto it = root.find(key);
    if (it == root.end() || !it->is_object()) return empty_object();
    return *it;
}

bool JsonReader::to_real(const Json& v, double& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
}

bool JsonReader::to_int(const Json& v, int64_t& out, int64_t lo, int64_t hi) {
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        out = clampi(v.get<int64_t>(), lo, hi);
        return true;
    }
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        int64_t s = u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                    : static_cast<int64_t>(u);
        out = clampi(s, lo, hi);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::isnan(d)) return false;
        out = clampi(trunc_to_int64(d), lo, hi);
        return true;
    }
    return false;
}

int64_t JsonReader::read_int(const Json& obj, const std::string& key, int64_t fallback, int64_t lo, int64_t hi) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    int64_t out = fallback;
    return to_int(*it, out, lo, hi) ? out : fallback;
}

double JsonReader::read_real(const Json& obj, const std::string& key, double fallback, double lo, double hi) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    double out = fallback;
    return to_real(*it, out) ? clampf(out, lo, hi) : fallback;
}

bool JsonReader::read_bool(const Json& obj, const std::string& key, bool fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_boolean()) return fallback;
    return it->get<bool>();
}

std::string JsonReader::read_string(const Json& obj, const std::string& key, const std::string& fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

std::vector<double> JsonReader::read_real_array(const Json& obj, const std::string& key,
                                                const std::vector<double>& fallback, size_t min_count, double lo,
                                                double hi) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return fallback;
    std::vector<double> out;
    for (const Json& v : *it) {
        double d = 0.0;
        if (to_real(v, d)) out.push_back(clampf(d, lo, hi));
    }
    if (out.size() < min_count) return fallback;
    return out;
}

std::vector<int64_t> JsonReader::read_int_array(const Json& obj, const std::string& key,
                                                const std::vector<int64_t>& fallback, size_t min_count, int64_t lo,
                                                int64_t hi) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return fallback;
    std::vector<int64_t> out;
    for (const Json& v : *it) {
        int64_t n = 0;
        if (to_int(v, n, lo, hi)) out.push_back(n);
    }
    if (out.size() < min_count) return fallback;
    return out;
}

}  // namespace eng
