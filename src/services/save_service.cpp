// File reading and writing shared by the run, permanent and meta saves, and the value conversions of
// their readers.
#include "services/save_service.h"

#include "engine/core/file_system.h"
#include "engine/core/log.h"

namespace lm {

using eng::FileSystem;
using eng::Json;
using eng::JsonReader;
using eng::Log;

SaveService::SaveService() = default;

std::string SaveService::run_save_file() { return FileSystem::user_path(SAVE_PATH); }
std::string SaveService::permanent_save_file() { return FileSystem::user_path(PERMANENT_SAVE_PATH); }
std::string SaveService::meta_save_file() { return FileSystem::user_path(META_PATH); }

std::string SaveService::snapshot_text(const Json& snapshot) { return JsonReader::dump_compact(snapshot); }

namespace {

// The object a save file's bytes hold; a discarded value when they hold anything else.
Json parse_object(const std::optional<std::string>& text) {
    if (!text) return Json(Json::value_t::discarded);
    Json parsed = JsonReader::parse(*text);
    return parsed.is_object() ? parsed : Json(Json::value_t::discarded);
}

}  // namespace

Json SaveService::_read_save_object(const std::string& path) {
    if (!FileSystem::exists(path)) return Json::object();
    Json parsed = parse_object(FileSystem::read_file(path, MAX_SAVE_BYTES));
    if (!parsed.is_discarded()) return parsed;

    // Never overwrite or delete what cannot be read: it may be the player's only copy.
    const std::string aside = FileSystem::move_aside_corrupt(path);
    if (aside.empty()) {
        Log::warning(Log::format("[SaveService] Save file %s does not parse and could not be moved aside", path.c_str()));
    } else {
        Log::warning(Log::format("[SaveService] Save file %s does not parse; kept as %s", path.c_str(), aside.c_str()));
    }
    const std::string bak = path + ".bak";
    const std::optional<std::string> bak_text = FileSystem::read_file(bak, MAX_SAVE_BYTES);
    Json backup = parse_object(bak_text);
    if (backup.is_discarded()) return Json::object();
    Log::warning(Log::format("[SaveService] Restored %s from %s", path.c_str(), bak.c_str()));
    // Put the backup back in place, so later reads and the next .bak start from a good file. Only where
    // the broken file is out of the way: it is never written over.
    if (!aside.empty()) FileSystem::atomic_write(path, *bak_text);
    return backup;
}

bool SaveService::_write_save_file(const std::string& path, const std::string& text) {
    if (FileSystem::atomic_write(path, text)) return true;
    Log::error(Log::format("[SaveService] Failed to open %s for write", path.c_str()));
    return false;
}

void SaveService::_delete_save_file(const std::string& path) {
    // The backup goes too: a backup outliving its save could bring a deleted run back.
    for (const std::string& file : {path, path + ".bak", path + ".tmp"}) {
        if (FileSystem::exists(file)) FileSystem::remove_file(file);
    }
}

bool SaveService::_truthy(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<int64_t>() != 0;
    if (value.is_number_float()) return value.get<double>() != 0.0;
    if (value.is_string()) return !value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object()) return !value.empty();
    return false;
}

bool SaveService::_flag(const Json& obj, const std::string& key, bool fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    return it == obj.end() ? fallback : _truthy(*it);
}

int64_t SaveService::_whole(const Json& obj, const std::string& key, int64_t fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    int64_t out = fallback;
    return JsonReader::to_int(*it, out) ? out : fallback;
}

std::string SaveService::_text(const Json& obj, const std::string& key, const std::string& fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number() || it->is_boolean()) return it->dump();
    return fallback;
}

}  // namespace lm
