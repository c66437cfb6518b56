// The meta save: its in-memory cache, the settings other services read by name, the diamond balance and
// the reset that keeps only the settings. Every change writes the whole file before it returns.
#include "services/save_service.h"

#include "engine/core/log.h"

namespace lm {

using eng::Json;

namespace {
constexpr const char* SETTINGS = "settings";
}  // namespace

// Loads on first use. Anything that touches _meta directly has to pass through here first, or the
// later load would discard its change.
void SaveService::_ensure_meta_loaded() {
    if (_meta_loaded) return;
    // Set first, so a failed read is not tried again in this process.
    _meta_loaded = true;
    _meta = _read_save_object(meta_save_file());
}

bool SaveService::_save_meta() {
    // On failure the cache keeps the change; the next successful write stores it.
    return _write_save_file(meta_save_file(), snapshot_text(_meta));
}

const Json& SaveService::_meta_section(const std::string& key) {
    _ensure_meta_loaded();
    return eng::JsonReader::section(_meta, key);
}

// Callers change the copy and assign it back to _meta. A stored value of the wrong type comes back
// as an empty object, so the next such write replaces it.
Json SaveService::_meta_dict(const std::string& key) {
    _ensure_meta_loaded();
    auto it = _meta.find(key);
    if (it == _meta.end() || !it->is_object()) return Json::object();
    return *it;
}

bool SaveService::_meta_flag(const std::string& key, bool fallback) {
    _ensure_meta_loaded();
    return _flag(_meta, key, fallback);
}

int64_t SaveService::_meta_whole(const std::string& key, int64_t fallback) {
    _ensure_meta_loaded();
    return _whole(_meta, key, fallback);
}

void SaveService::_set_meta_and_save(const std::string& key, Json value) {
    _ensure_meta_loaded();
    _meta[key] = std::move(value);
    _save_meta();
}

// ---- Settings ---------------------------------------------------------------------------------------

bool SaveService::_setting_flag(const std::string& key, bool fallback) { return _flag(_meta_section(SETTINGS), key, fallback); }

// Changes one key in a copy of the settings, so the others are kept. After a false answer the new
// value still holds in memory.
bool SaveService::_write_setting_bool(const std::string& key, bool value) {
    Json settings = _meta_dict(SETTINGS);
    settings[key] = value;
    _meta[SETTINGS] = std::move(settings);
    return _save_meta();
}

bool SaveService::is_music_enabled() { return _setting_flag("music_enabled", true); }
bool SaveService::set_music_enabled(bool value) { return _write_setting_bool("music_enabled", value); }
bool SaveService::is_sound_enabled() { return _setting_flag("sound_enabled", true); }
bool SaveService::set_sound_enabled(bool value) { return _write_setting_bool("sound_enabled", value); }
bool SaveService::is_vibration_enabled() { return _setting_flag("vibration_enabled", true); }
bool SaveService::set_vibration_enabled(bool value) { return _write_setting_bool("vibration_enabled", value); }
// The one switch here that is off until the player sets it; the three above default to on.
bool SaveService::is_borderless_window_enabled() { return _setting_flag("borderless_window_enabled", false); }
bool SaveService::set_borderless_window_enabled(bool value) {
    return _write_setting_bool("borderless_window_enabled", value);
}

std::string SaveService::get_language_preference() { return _text(_meta_section(SETTINGS), "language", "auto"); }

// The text is stored as given, with no check against known languages.
bool SaveService::set_language_preference(const std::string& value) {
    Json settings = _meta_dict(SETTINGS);
    settings["language"] = value;
    _meta[SETTINGS] = std::move(settings);
    return _save_meta();
}

// ---- Diamond balance and reset ----------------------------------------------------------------------

int64_t SaveService::persisted_diamond_balance() {
    _ensure_meta_loaded();
    // Tells "never stored" apart from a balance of zero. A stored negative number reads as 0, so
    // -1 can only mean that the key is absent.
    if (!_meta.contains("diamond_balance")) return -1;
    return std::max<int64_t>(0, _whole(_meta, "diamond_balance", 0));
}

bool SaveService::write_diamond_balance(int64_t amount) {
    _ensure_meta_loaded();
    _meta["diamond_balance"] = std::max<int64_t>(0, amount);
    return _save_meta();
}

bool SaveService::reset_local_progress_preserving_settings() {
    // The settings must be copied out before the cache is emptied, and this call also makes sure
    // that they were loaded from the file.
    Json settings = _meta_dict(SETTINGS);
    _meta = Json::object();
    // With no settings the key is left out altogether. The diamond balance is gone too, so
    // persisted_diamond_balance answers -1 afterwards. _meta_loaded stays true, so the old file is
    // not read back in even when the write fails.
    if (!settings.empty()) _meta[SETTINGS] = std::move(settings);
    return _save_meta();
}

// Changes only this instance's switches in memory; nothing is saved, and the build's constants
// stay as they are.
void SaveService::set_feature_switches_for_tests(bool infinite_mode, bool daily_login, bool milestone_rewards) {
    _infinite_mode_on = infinite_mode;
    _daily_login_on = daily_login;
    _milestone_rewards_on = milestone_rewards;
}

}  // namespace lm
