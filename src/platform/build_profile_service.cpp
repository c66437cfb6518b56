/*
 * Turns a loosely written JSON profile into one fixed shape and answers questions from it. The
 * constructor and reload go through load_runtime_profile, which hands a parsed object to
 * normalize_profile or falls back to default_profile; load_profile_from_dictionary feeds a chosen
 * entry to the same normaliser. The result is held whole in _profile, and the getters read it
 * through small helpers that tolerate missing or wrongly typed values. Replacing _profile is the
 * only change of state, so copies fetched earlier do not follow it.
 */
#include "platform/build_profile_service.h"

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "platform/host_value.h"
#include "systems/runtime/rule_file.h"

namespace lm {

using eng::Json;

namespace {

// A build profile is a few kilobytes; anything far larger is not one.
constexpr uint64_t MAX_PROFILE_BYTES = 1u << 20;

std::string text_of(const Json& value) { return HostValue(value).text(); }
bool truth_of(const Json& value) { return HostValue(value).truthy(); }

// Returns null for a missing key and also when object is not an object at all, so lookups can be
// chained without checks. The pointer leads into object and is valid only while that value lives
// unchanged.
const Json* find(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A list gives the text form of each element, empty texts dropped; any other value gives a one-element
// list of its text form, or nothing when that text is empty.
Json text_list(const Json* value) {
    // Accepts a single value where a list is expected: "a" gives ["a"], and ["a", ""] also gives
    // ["a"].
    Json out = Json::array();
    if (!value) return out;
    if (value->is_array()) {
        for (const Json& element : *value) {
            std::string text = text_of(element);
            if (!text.empty()) out.push_back(std::move(text));
        }
        return out;
    }
    std::string text = text_of(*value);
    if (!text.empty()) out.push_back(std::move(text));
    return out;
}

std::vector<std::string> strings_of(const Json& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const Json& v : list) {
        if (v.is_string()) out.push_back(v.get<std::string>());
    }
    return out;
}

// The fallback stands in for a missing key only. A key that is present with an empty text gives
// that empty text, so a file can blank a field on purpose.
std::string text_or(const Json& object, const char* key, const std::string& fallback) {
    const Json* value = find(object, key);
    return value ? text_of(*value) : fallback;
}

bool bool_or(const Json& object, const char* key, bool fallback) {
    const Json* value = find(object, key);
    return value ? truth_of(*value) : fallback;
}

// Whole numbers are cut to integers and held to 1..MAX_COUNT; anything else keeps the default. A value
// that is not a whole number in range is logged, naming its key (`where` is the section).
constexpr int64_t MAX_COUNT = 1000000000;

// The fallback is returned without a word when the key is missing, but with a warning when the
// value cannot be converted.
int64_t count_or(const Json& object, const char* where, const char* key, int64_t fallback) {
    const Json* value = find(object, key);
    if (!value) return fallback;
    int64_t out = fallback;
    const std::string name = std::string(where) + "." + key;
    if (!eng::JsonReader::to_int(*value, out, 1, MAX_COUNT)) {
        eng::Log::warning(eng::Log::format("[BuildProfileService] %s: %s is not a number; %lld is used", name.c_str(),
                                           eng::JsonReader::dump_compact(*value).substr(0, 40).c_str(),
                                           static_cast<long long>(fallback)));
        return fallback;
    }
    // The conversion can succeed with a number other than the one written, which the comparison
    // catches. Such a value is logged, yet the converted number is used rather than the fallback.
    // A count written as 2.0 is logged too if it converts, because JSON holds it as a real number.
    double exact = 0.0;
    if (!value->is_number_integer() || !eng::JsonReader::to_real(*value, exact) || exact != static_cast<double>(out)) {
        eng::Log::warning(eng::Log::format("[BuildProfileService] %s: %s is not a whole number from 1 to %lld; %lld is used",
                                           name.c_str(), eng::JsonReader::dump_compact(*value).substr(0, 40).c_str(),
                                           static_cast<long long>(MAX_COUNT), static_cast<long long>(out)));
    }
    return out;
}

// The first `count` characters (code points, so a Chinese title never splits inside a character) and
// the rest.
std::pair<std::string, std::string> split_after(const std::string& text, size_t count) {
    // pos is a byte offset that moves on by one whole code point a turn. A text shorter than count
    // ends the loop early, giving the whole text and an empty rest.
    size_t pos = 0;
    for (size_t i = 0; i < count && pos < text.size(); ++i) eng::Utf8::next_code_point(text, pos);
    return {text.substr(0, pos), text.substr(pos)};
}

Json logo_rows_for(const Json* file_rows, const std::string& title) {
    // Two or more usable rows win, and those after the second are ignored. A single row is not
    // enough, so the title is split instead: "ABCDE" gives "AB" and "CDE", while "AB" gives "AB"
    // and an empty second row.
    Json rows = text_list(file_rows);
    if (rows.size() >= 2) {
        return Json::array({rows[0], rows[1]});
    }
    if (eng::Utf8::code_point_count(title) <= 2) return Json::array({title, ""});
    auto [head, rest] = split_after(title, 2);
    return Json::array({head, rest});
}

Json default_surfaces() {
    // Serves three callers: the built-in profile, the base that a file's flags are laid over, and
    // the last lookup for a surface the held profile does not name.
    return Json{{BuildProfileService::SURFACE_PC_META_SYSTEM, false},
                {BuildProfileService::SURFACE_LEADERBOARD, false},
                {BuildProfileService::SURFACE_SETTINGS_ENTRY, true},
                {BuildProfileService::SURFACE_ANNOUNCEMENTS, false}};
}

Json feed_revisit_of(const Json& file) {
    // default_profile calls this with an empty object, so the fallbacks written here are also the
    // built-in values and need changing in one place only.
    const Json& heart = eng::JsonReader::section(file, "heart_recovery");
    const char* where = "feed_revisit";
    const char* heart_where = "feed_revisit.heart_recovery";
    return Json{{"enabled", bool_or(file, "enabled", false)},
                {"scene", count_or(file, where, "scene", 1)},
                {"content_id", text_or(file, "content_id", "")},
                {"trigger_level_after_clear", count_or(file, where, "trigger_level_after_clear", 2)},
                {"return_after_leave_seconds", count_or(file, where, "return_after_leave_seconds", 3600)},
                {"heart_recovery",
                 Json{{"enabled", bool_or(heart, "enabled", false)},
                      {"scene", count_or(heart, heart_where, "scene", 2)},
                      {"content_id", text_or(heart, "content_id", "")}}}};
}

Json object_copy(const Json& file, const char* key) {
    // A value of the wrong type, such as a text or a list, gives an empty object, so callers can
    // rely on getting an object back.
    const Json* value = find(file, key);
    return value && value->is_object() ? *value : Json::object();
}

Json load_runtime_profile() {
    const std::string path = eng::FileSystem::resource_path(BuildProfileService::RUNTIME_PROFILE_PATH);
    // Having no file is a normal case and is not logged; a file that is there but unusable gives
    // the warning below.
    if (!eng::FileSystem::exists(path)) return BuildProfileService::default_profile();
    const auto text = eng::FileSystem::read_file(path, MAX_PROFILE_BYTES);
    // A failed read or an empty file becomes a discarded value, which is not an object, so it
    // takes the same branch as text that does not parse to an object.
    Json parsed = text && !text->empty() ? eng::JsonReader::parse(*text) : Json(Json::value_t::discarded);
    if (!parsed.is_object()) {
        eng::Log::warning(BuildProfileService::INVALID_PROFILE_WARNING);
        return BuildProfileService::default_profile();
    }
    return BuildProfileService::normalize_profile(parsed);
}

}  // namespace

BuildProfileService::BuildProfileService() : _profile(load_runtime_profile()) {}

Json BuildProfileService::default_profile() {
    return Json{{"platform_id", "pc_windows"},
                {"app_id", ""},
                {"package_name", DEFAULT_PACKAGE_NAME},
                {"title", DEFAULT_TITLE},
                {"logo_rows", Json::array({"澄澜", "翡阁"})},
                {"subtitle", DEFAULT_SUBTITLE},
                {"sdk", Json::object()},
                {"content_pack", Json::object()},
                {"ads", Json{{"interstitial", Json::array()}, {"rewarded", Json::array()}, {"banner", Json::array()}}},
                {"gravity", Json{{"enabled", false}, {"required_app_id", ""}, {"channel", "pc-windows"}}},
                {"feed_revisit", feed_revisit_of(Json::object())},
                {"public_surface", default_surfaces()}};
}

Json BuildProfileService::normalize_profile(const Json& file) {
    const std::string app_id = text_or(file, "app_id", "");
    // Trimmed first, so an id made only of blanks counts as empty and the app id can decide.
    std::string platform_id = RuleFile::trim(text_or(file, "platform_id", ""));
    if (platform_id.empty() && app_id.rfind("tt", 0) == 0) platform_id = "douyin";
    const std::string title = text_or(file, "title", DEFAULT_TITLE);

    const Json& ads = eng::JsonReader::section(file, "ads");
    const Json& gravity = eng::JsonReader::section(file, "gravity");
    Json surfaces = default_surfaces();
    const Json& file_surfaces = eng::JsonReader::section(file, "public_surface");
    // The file's flags are laid over the defaults: a surface it leaves out keeps its default, and
    // names beyond the four are kept as well. Keys are trimmed, so " leaderboard " switches
    // "leaderboard"; blank keys are dropped.
    for (auto it = file_surfaces.begin(); it != file_surfaces.end(); ++it) {
        const std::string key = RuleFile::trim(it.key());
        if (!key.empty()) surfaces[key] = truth_of(it.value());
    }

    // The keys match those of default_profile, so the getters work alike on either; a key added to
    // one belongs in the other too. Some fallbacks differ: a file without package_name gets an
    // empty one, not the built-in name.
    return Json{{"platform_id", platform_id},
                {"app_id", app_id},
                {"package_name", text_or(file, "package_name", "")},
                {"title", title},
                {"logo_rows", logo_rows_for(find(file, "logo_rows"), title)},
                {"subtitle", text_or(file, "subtitle", DEFAULT_SUBTITLE)},
                {"sdk", object_copy(file, "sdk")},
                {"content_pack", object_copy(file, "content_pack")},
                {"ads",
                 Json{{"interstitial", text_list(find(ads, "interstitial"))},
                      {"rewarded", text_list(find(ads, "rewarded"))},
                      {"banner", text_list(find(ads, "banner"))}}},
                {"gravity",
                 Json{{"enabled", bool_or(gravity, "enabled", false)},
                      {"required_app_id", text_or(gravity, "required_app_id", "")},
                      {"channel", text_or(gravity, "channel", "")}}},
                {"feed_revisit", feed_revisit_of(eng::JsonReader::section(file, "feed_revisit"))},
                {"public_surface", surfaces}};
}

const Json& BuildProfileService::_field(const char* key) const {
    // Static because a reference is returned: a missing key gives this lasting null value. A
    // reference into the profile, by contrast, holds only until _profile is replaced.
    static const Json none;
    const Json* value = find(_profile, key);
    return value ? *value : none;
}

std::string BuildProfileService::get_app_id() const { return text_of(_field("app_id")); }

std::string BuildProfileService::get_platform_id() const {
    std::string id = text_of(_field("platform_id"));
    if (!id.empty()) return id;
    return get_app_id().rfind("tt", 0) == 0 ? "douyin" : "";
}

std::string BuildProfileService::get_title() const {
    // The default title covers a missing key only; a title that is present but empty is returned
    // empty.
    return find(_profile, "title") ? text_of(_field("title")) : DEFAULT_TITLE;
}

std::string BuildProfileService::get_subtitle() const {
    return find(_profile, "subtitle") ? text_of(_field("subtitle")) : DEFAULT_SUBTITLE;
}

std::string BuildProfileService::get_package_name() const { return text_of(_field("package_name")); }

std::vector<std::string> BuildProfileService::get_rewarded_ad_unit_ids() const {
    // Both helpers accept a missing value, so without an entry for this kind the result is an
    // empty vector.
    return strings_of(text_list(find(_field("ads"), "rewarded")));
}

std::vector<std::string> BuildProfileService::get_interstitial_ad_unit_ids() const {
    return strings_of(text_list(find(_field("ads"), "interstitial")));
}

std::vector<std::string> BuildProfileService::get_banner_ad_unit_ids() const {
    return strings_of(text_list(find(_field("ads"), "banner")));
}

bool BuildProfileService::has_ad_config(const std::string& kind) const {
    const Json& ads = _field("ads");
    return ads.is_object() && ads.contains(kind);
}

bool BuildProfileService::is_gravity_enabled() const {
    const Json& gravity = _field("gravity");
    // A missing switch counts as off. With an empty required_app_id the switch alone decides; with
    // "x" the app id must be exactly "x".
    if (!bool_or(gravity, "enabled", false)) return false;
    const std::string required = text_or(gravity, "required_app_id", "");
    return required.empty() || required == get_app_id();
}

bool BuildProfileService::is_public_surface_enabled(const std::string& key) const {
    const std::string trimmed = RuleFile::trim(key);
    if (trimmed.empty()) return true;
    // The held profile is asked first, so its flag wins over the built-in one.
    if (const Json* flag = find(_field("public_surface"), trimmed.c_str())) return truth_of(*flag);
    // Kept in a named local because find returns a pointer into it; a temporary would be gone
    // before the flag is read.
    const Json defaults = default_surfaces();
    if (const Json* flag = find(defaults, trimmed.c_str())) return flag->get<bool>();
    return true;
}

Json BuildProfileService::get_sdk_config() const { return object_copy(_profile, "sdk"); }
Json BuildProfileService::get_content_pack_config() const { return object_copy(_profile, "content_pack"); }
Json BuildProfileService::get_gravity_config() const { return object_copy(_profile, "gravity"); }
Json BuildProfileService::get_feed_revisit_config() const { return object_copy(_profile, "feed_revisit"); }
Json BuildProfileService::get_public_surface_config() const { return object_copy(_profile, "public_surface"); }

// Also drops a profile taken by load_profile_from_dictionary, as the whole value is replaced by
// the file's or the built-in one.
void BuildProfileService::reload() { _profile = load_runtime_profile(); }

bool BuildProfileService::load_profile_from_dictionary(const Json& config, const std::string& app_id) {
    if (app_id.empty()) return false;
    const Json* entry = find(eng::JsonReader::section(config, "profiles"), app_id.c_str());
    if (!entry || !entry->is_object()) return false;
    // A copy, since config is const and the app id may have to be filled in.
    Json profile = *entry;
    // Must come before normalising, which can derive the platform from the app id: an entry under
    // "tt1" with neither id gets app id "tt1" and platform "douyin".
    if (text_or(profile, "app_id", "").empty()) profile["app_id"] = app_id;
    _profile = normalize_profile(profile);
    return true;
}

}  // namespace lm
