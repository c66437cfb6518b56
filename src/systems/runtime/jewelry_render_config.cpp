/*
 * Serves the look settings for jewelry thumbnails from one JSON file that is loaded on first use
 * and kept in a single shared State. The texture, base, light and outline getters go through
 * _section() to _root(), so a missing or unusable file acts as an empty object and the built-in
 * defaults apply. Numbers pass through read_number(), which converts, bounds and reports them,
 * using the same State to remember which keys it has already warned about. reset_cache() clears
 * both the data and that memory.
 */
#include "systems/runtime/jewelry_render_config.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/core/log.h"
#include "systems/runtime/rule_file.h"

namespace lm {

namespace {

// The file holds a few dozen numbers; anything far larger is not one.
constexpr uint64_t MAX_CONFIG_BYTES = 1ull << 20;

}  // namespace

// Built on the first call and shared by _root(), reset_cache() and read_number(). Callers get a
// reference, so what one of them changes is seen by the others.
JewelryRenderConfig::State& JewelryRenderConfig::_state() {
    static State state;
    return state;
}

// The reference returned points into the shared State. reset_cache() empties the object behind it,
// so fetch it again after a reset instead of keeping it.
const eng::Json& JewelryRenderConfig::_root() {
    State& state = _state();
    if (state.loaded) return state.data;
    // Set before the file is touched, so a failed load counts as loaded too. Otherwise each getter
    // call would go back to disk and log the same warning again.
    state.loaded = true;
    state.data = eng::Json::object();
    const std::string path = eng::FileSystem::resource_path(CONFIG_PATH);
    if (!eng::FileSystem::exists(path)) {
        eng::Log::warning(eng::Log::format("[JewelryRenderConfig] Missing config: %s", path.c_str()));
        return state.data;
    }
    const auto text = eng::FileSystem::read_file(path, MAX_CONFIG_BYTES);
    // A failed read is turned into a discarded value, which is not an object, so it lands in the
    // same warning branch as text that does not parse. An array or a bare number at the top level
    // is refused there as well, because every lookup goes by key.
    eng::Json parsed = text ? eng::JsonReader::parse(*text) : eng::Json(eng::Json::value_t::discarded);
    if (!parsed.is_object()) {
        eng::Log::warning(eng::Log::format("[JewelryRenderConfig] Invalid JSON config: %s", path.c_str()));
        return state.data;
    }
    // The cache is replaced only after the check, so state.data is an object on each path out of
    // here.
    state.data = std::move(parsed);
    return state.data;
}

const eng::Json& JewelryRenderConfig::_section(const char* name) { return eng::JsonReader::section(_root(), name); }

std::string JewelryRenderConfig::_path_value(const char* section, const char* key) {
    return RuleFile::value_text(_section(section), key);
}

// Reads nothing itself; the next _root() call does. Clearing warned_keys lets a value that is
// still wrong after an edit be reported again.
void JewelryRenderConfig::reset_cache() {
    State& state = _state();
    state.loaded = false;
    state.data = eng::Json::object();
    state.warned_keys.clear();
}

std::string JewelryRenderConfig::base_texture_path() { return _path_value("base", "texture"); }
std::string JewelryRenderConfig::base_gradient_texture_path() { return _path_value("base", "gradient_texture"); }
// The last argument covers an absent key and values that cannot be converted, but not text. With
// strength missing or null the result is 1.2, while the text "abc" gives 0.
double JewelryRenderConfig::base_strength() { return read_number(_section("base"), "strength", 1.2); }
double JewelryRenderConfig::base_tier_tint_mix() { return read_number(_section("base"), "tier_tint_mix", 0.0); }
double JewelryRenderConfig::light_alpha() { return read_number(_section("light"), "alpha", 0.58); }
double JewelryRenderConfig::light_glow() { return read_number(_section("light"), "glow", 0.16); }

// Merges one level deep. With normal {glow: 10, shadow_x: 0.1} and highlight {glow: 14}, the
// highlighted result is {glow: 14, shadow_x: 0.1}.
eng::Json JewelryRenderConfig::outline_profile(bool highlighted) {
    const eng::Json& profiles = _section("outline_profiles");
    const eng::Json& normal = eng::JsonReader::section(profiles, "normal");
    // A copy, because normal refers to the cached data and the writes below would otherwise change
    // the normal profile for later calls.
    eng::Json merged = normal;
    if (!highlighted) return merged;
    auto it = profiles.find("highlight");
    // A highlight entry that is not an object sets nothing over the normal profile.
    if (it == profiles.end() || !it->is_object()) return merged;
    // Values are replaced whole, so a colour array is not mixed channel by channel. A null in the
    // highlight entry also overwrites the normal value, and read_number() then takes its fallback,
    // not the normal number.
    for (auto entry = it->begin(); entry != it->end(); ++entry) merged[entry.key()] = entry.value();
    return merged;
}

std::vector<std::string> JewelryRenderConfig::required_texture_paths() {
    std::vector<std::string> paths;
    // The loop variable is a copy by value because elements of an initializer list are const; only
    // a copy can be moved into the result.
    for (std::string path : {base_texture_path(), base_gradient_texture_path()}) {
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

const std::vector<std::string>& JewelryRenderConfig::profile_color_keys() {
    static const std::vector<std::string> keys = {"outline_color", "shadow_color"};
    return keys;
}

// Each name here has its own branch in profile_number_default(). A key added to this list alone
// would silently default to 0.
const std::vector<std::string>& JewelryRenderConfig::profile_number_keys() {
    static const std::vector<std::string> keys = {
        "outline_alpha", "outline_glow", "outline_width",           "outline_pixel_width", "shadow_alpha",
        "shadow_x",      "shadow_y",     "inner_outline_thickness", "inner_outline_glow",  "glow"};
    return keys;
}

double JewelryRenderConfig::profile_number_default(const std::string& key) {
    using D = ProfileDefaults;
    if (key == "outline_alpha") return D::OUTLINE_ALPHA;
    if (key == "outline_glow") return D::OUTLINE_GLOW;
    if (key == "outline_width") return D::OUTLINE_WIDTH;
    if (key == "outline_pixel_width") return D::OUTLINE_PIXEL_WIDTH;
    if (key == "shadow_alpha") return D::SHADOW_ALPHA;
    if (key == "shadow_x") return D::SHADOW_X;
    if (key == "shadow_y") return D::SHADOW_Y;
    if (key == "inner_outline_thickness") return D::INNER_OUTLINE_THICKNESS;
    if (key == "inner_outline_glow") return D::INNER_OUTLINE_GLOW;
    if (key == "glow") return D::GLOW;
    return 0.0;
}

// Only shadow_color is tested by name; outline_color gets white through the same final return as
// an unknown key.
eng::Color JewelryRenderConfig::profile_color_default(const std::string& key) {
    if (key == "shadow_color") return eng::Color(0.0, 0.0, 0.0, 1.0);
    return eng::Color(1.0, 1.0, 1.0, 1.0);
}

// The fallback is used only when there is no object or no such key. A present but malformed colour
// gives white instead: shadow_color as [0.2, 0.4] reads as opaque white even if the caller passed
// black.
eng::Color JewelryRenderConfig::read_color(const eng::Json& object, const std::string& key,
                                           const eng::Color& fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    const eng::Color white(1.0, 1.0, 1.0, 1.0);
    if (!it->is_array() || it->size() < 4) return white;
    double channels[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
        // One unreadable channel rejects the whole colour, so a half-read mix is never returned.
        // Elements after the fourth are ignored, and channel values are not bounded here.
        if (!eng::JsonReader::to_real((*it)[i], channels[i])) return white;
    }
    return eng::Color(channels[0], channels[1], channels[2], channels[3]);
}

// Converts without logging and without applying MAX_NUMBER; read_number() adds both. The fallback
// can only be returned for values that are neither boolean nor text.
double JewelryRenderConfig::number_value(const eng::Json& value, double fallback) {
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string()) {
        // The leading number the text spells, 0 when it spells none; read the same in every locale.
        const std::string& text = value.get_ref<const std::string&>();
        const char* begin = text.c_str();
        const char* end = begin + text.size();
        while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')) ++begin;
        // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
        // first. " +2.5px" becomes "2.5px" and yields 2.5, since parsing stops at the first
        // character that does not fit.
        if (begin < end && *begin == '+') ++begin;
        double parsed = 0.0;
        const auto result = std::from_chars(begin, end, parsed);
        // from_chars also accepts "inf" and "nan", which the finite test turns into 0. Text too
        // large for a double, such as "1e999", fails with an error code and gives 0 as well.
        if (result.ec != std::errc() || !std::isfinite(parsed)) return 0.0;
        return parsed;
    }
    double number = 0.0;
    return eng::JsonReader::to_real(value, number) ? number : fallback;
}

double JewelryRenderConfig::read_number(const eng::Json& object, const std::string& key, double fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    const eng::Json& value = *it;
    double number = number_value(value, fallback);
    // Stays empty for a plain number in range. The branches below only describe what was odd about
    // the value; the number itself is already settled.
    std::string problem;
    if (value.is_string()) {
        problem = "the text " + eng::JsonReader::dump_compact(value).substr(0, 40) + " stands for a number";
    } else if (value.is_boolean()) {
        problem = "a boolean stands for a number";
    } else if (double plain = 0.0; !eng::JsonReader::to_real(value, plain)) {
        problem = value.is_number() ? "not a finite number" : "not a number";
    }
    // Applies to a fallback as well as to a value from the file. 5e6 becomes 1e6 and -5e6 becomes
    // -1e6, with copysign keeping the sign. The message is formatted before the number is changed,
    // so it shows the original value.
    if (std::fabs(number) > MAX_NUMBER) {
        if (problem.empty()) problem = eng::Log::format("%g is out of range", number);
        number = std::copysign(MAX_NUMBER, number);
    }
    // The key is inserted only when there is a problem, so good reads do not use up its one
    // warning. The set holds bare key names: "glow" of the light section and "glow" of an outline
    // profile share one entry.
    if (!problem.empty() && _state().warned_keys.insert(key).second) {
        eng::Log::warning(
            eng::Log::format("[JewelryRenderConfig] %s: %s; %g is used", key.c_str(), problem.c_str(), number));
    }
    return number;
}

}  // namespace lm
