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

SaveService::~SaveService() { wait_for_writes(); }

std::string SaveService::run_save_file() { return FileSystem::user_path(SAVE_PATH); }
std::string SaveService::permanent_save_file() { return FileSystem::user_path(PERMANENT_SAVE_PATH); }
std::string SaveService::meta_save_file() { return FileSystem::user_path(META_PATH); }

std::string SaveService::snapshot_text(const Json& snapshot) { return JsonReader::dump_compact(snapshot); }

namespace {

// The object a save file holds, or a discarded value with the reason in `why`. `text` (optional)
// receives the bytes read.
Json read_usable_object(const std::string& file, SaveService::ContentCheck check, std::string& why,
                        std::optional<std::string>* text = nullptr) {
    const auto refuse = [&](std::string reason) {
        why = std::move(reason);
        return Json(Json::value_t::discarded);
    };
    if (FileSystem::is_directory(file)) return refuse("it is a folder, not a file");
    const int64_t length = FileSystem::file_length(file);
    if (length > static_cast<int64_t>(SaveService::MAX_SAVE_BYTES)) {
        return refuse(
            Log::format("it is larger than %llu bytes", static_cast<unsigned long long>(SaveService::MAX_SAVE_BYTES)));
    }
    std::optional<std::string> bytes = FileSystem::read_file(file, SaveService::MAX_SAVE_BYTES);
    if (!bytes) return refuse("it could not be read");
    std::string failure;
    Json parsed = JsonReader::parse(*bytes, JsonReader::KeyRule::UNIQUE, &failure);
    if (parsed.is_discarded()) return refuse(failure);
    if (!parsed.is_object()) return refuse("it does not hold an object");
    if (check) {
        if (std::string problem = check(parsed); !problem.empty()) return refuse(problem);
    }
    if (text) *text = std::move(bytes);
    return parsed;
}

}  // namespace

Json SaveService::_read_save_object(const std::string& path, ContentCheck check) {
    const std::string bak = path + ".bak";
    std::string why;
    if (!FileSystem::exists(path)) {
        // A write keeps the save in place until its rename and a delete removes the backup first, so a
        // backup alone is a restore that was cut short: finish it.
        if (!FileSystem::exists(bak)) return Json::object();
        std::optional<std::string> bak_text;
        Json backup = read_usable_object(bak, check, why, &bak_text);
        if (backup.is_discarded()) {
            Log::warning(Log::format("[SaveService] Save file %s is missing and its backup %s cannot be used: %s",
                                     path.c_str(), bak.c_str(), why.c_str()));
            return Json::object();
        }
        Log::warning(Log::format("[SaveService] Save file %s is missing; restored from %s", path.c_str(), bak.c_str()));
        FileSystem::atomic_write(path, *bak_text);
        return backup;
    }
    Json parsed = read_usable_object(path, check, why);
    if (!parsed.is_discarded()) return parsed;

    // Never overwrite or delete what cannot be read: it may be the player's only copy.
    const std::string aside = FileSystem::move_aside_corrupt(path);
    if (aside.empty()) {
        Log::warning(Log::format("[SaveService] Save file %s cannot be used (%s) and could not be moved aside",
                                 path.c_str(), why.c_str()));
    } else {
        Log::warning(Log::format("[SaveService] Save file %s cannot be used (%s); kept as %s", path.c_str(),
                                 why.c_str(), aside.c_str()));
    }
    std::optional<std::string> bak_text;
    std::string bak_why;
    if (!FileSystem::exists(bak)) return Json::object();
    Json backup = read_usable_object(bak, check, bak_why, &bak_text);
    if (backup.is_discarded()) {
        Log::warning(Log::format("[SaveService] Its backup %s cannot be used either (%s)", bak.c_str(), bak_why.c_str()));
        return Json::object();
    }
    Log::warning(Log::format("[SaveService] Restored %s from %s", path.c_str(), bak.c_str()));
    // Put the backup back in place, so later reads and the next .bak start from a good file. Only where
    // the broken file is out of the way: it is never written over.
    if (!aside.empty()) FileSystem::atomic_write(path, *bak_text);
    return backup;
}

namespace {

// The save's own failure line for what atomic_write reported: an open that failed keeps the line
// "Failed to open <save> for write"; any later step says what it was.
std::string save_failure_line(const std::string& path, const std::string& failure) {
    if (failure.rfind("Failed to open ", 0) == 0) {
        const size_t colon = failure.rfind(": ");
        const std::string reason = colon == std::string::npos ? failure : failure.substr(colon + 2);
        return Log::format("[SaveService] Failed to open %s for write: %s", path.c_str(), reason.c_str());
    }
    return Log::format("[SaveService] Failed to save %s: %s", path.c_str(), failure.c_str());
}

}  // namespace

bool SaveService::_write_save_file(const std::string& path, const std::string& text) {
    std::string failure;
    if (FileSystem::atomic_write(path, text, &failure)) return true;
    Log::error(save_failure_line(path, failure));
    return false;
}

bool SaveService::_delete_save_file(const std::string& path) {
    // The backup goes first: a backup outliving its save could bring a deleted run back, and a backup
    // alone must only ever mean a restore cut short. The first file that stays stops the delete, so a
    // failed one leaves the save as it was.
    for (const std::string& file : {path + ".bak", path, path + ".tmp"}) {
        if (!FileSystem::exists(file)) continue;
        std::string failure;
        if (FileSystem::remove_file(file, &failure) && !FileSystem::exists(file)) continue;
        Log::error(Log::format("[SaveService] Failed to delete %s: %s", file.c_str(), failure.c_str()));
        return false;
    }
    return true;
}

// ---- Background writes ------------------------------------------------------------------------------

void SaveService::_collect_write_outcomes() {
    for (const eng::BackgroundJsonWriter::Outcome& outcome : _writer.take_outcomes()) {
        if (outcome.written) {
            _latest_outcome = RunSaveOutcome::WRITTEN;
            continue;
        }
        Log::error(save_failure_line(outcome.path, outcome.failure));
        _latest_outcome = RunSaveOutcome::FAILED;
        _failed_since_flush = true;
    }
}

void SaveService::wait_for_writes() {
    _writer.flush();
    _collect_write_outcomes();
}

SaveStore::RunSaveOutcome SaveService::take_run_save_outcome() {
    _collect_write_outcomes();
    const RunSaveOutcome outcome = _latest_outcome;
    _latest_outcome = RunSaveOutcome::NONE;
    return outcome;
}

bool SaveService::flush_writes() {
    wait_for_writes();
    const bool all_written = !_failed_since_flush;
    _failed_since_flush = false;
    return all_written;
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
    return it == obj.end() ? fallback : _whole_value(*it, fallback);
}

int64_t SaveService::_whole_value(const Json& value, int64_t fallback) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    int64_t out = fallback;
    return JsonReader::to_int(value, out) ? out : fallback;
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
