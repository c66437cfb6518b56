// Pack reading, the process-wide cache and its failure memory, diagnostics and the pack path rules.
#include "systems/runtime/stone_pack_loader.h"

#include <filesystem>
#include <map>
#include <optional>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/unusable_file_log.h"
#include "systems/runtime/stone_pack_codec.h"

namespace lm {

namespace {

namespace fs = std::filesystem;

// What a file looked like when it failed to load: the same size and modification time mean the same
// bytes, so the failure is given again without reading.
struct FailedRead {
    int64_t size = -1;
    fs::file_time_type modified{};
    std::string error;
};

struct LoaderState {
    std::map<std::string, std::shared_ptr<StonePack>> pack_cache;
    std::map<std::string, FailedRead> failed_reads;
    std::string last_error;
    std::string last_loaded_pack_path;
    int64_t last_loaded_pack_format_version = 0;
    int64_t last_loaded_pack_resident_bytes = 0;
};

LoaderState& state() {
    static LoaderState s;
    return s;
}

// Size and modification time of a file, or nothing when either cannot be read.
std::optional<FailedRead> file_identity(const std::string& full_path) {
    std::error_code ec;
    FailedRead id;
    id.modified = fs::last_write_time(full_path, ec);
    if (ec) return std::nullopt;
    id.size = eng::FileSystem::file_length(full_path);
    return id;
}

const char* const FALLBACK_PACK_PATHS[] = {
    StonePackLoader::V5_ECONOMY_PACK_PATH,
    StonePackLoader::V4_PACK_PATH,
    StonePackLoader::V3_PACK_PATH,
    StonePackLoader::LEGACY_PACK_PATH,
};

}  // namespace

// ---- Cache and diagnostics -------------------------------------------------------------------------

bool StonePackLoader::has_pack(const std::string& path) {
    if (eng::FileSystem::resource_exists(path)) return true;
    if (path != DIRECT_PACK_PATH) return false;
    for (const char* fallback : FALLBACK_PACK_PATHS)
        if (eng::FileSystem::resource_exists(fallback)) return true;
    return false;
}

void StonePackLoader::clear_cache() {
    state().pack_cache.clear();
    state().failed_reads.clear();
    state().last_error.clear();
    _reset_last_loaded_pack();
}

std::string StonePackLoader::last_error() { return state().last_error; }
std::string StonePackLoader::last_loaded_pack_path() { return state().last_loaded_pack_path; }
int64_t StonePackLoader::last_loaded_pack_format_version() { return state().last_loaded_pack_format_version; }
int64_t StonePackLoader::last_loaded_pack_resident_bytes() { return state().last_loaded_pack_resident_bytes; }

void StonePackLoader::_set_last_error(std::string text) { state().last_error = std::move(text); }

void StonePackLoader::_record_loaded_pack(const StonePack& pack) {
    state().last_loaded_pack_path = pack.path;
    state().last_loaded_pack_format_version = pack.format_version;
    state().last_loaded_pack_resident_bytes = pack.resident_bytes;
}

void StonePackLoader::_reset_last_loaded_pack() {
    state().last_loaded_pack_path.clear();
    state().last_loaded_pack_format_version = 0;
    state().last_loaded_pack_resident_bytes = 0;
}

void StonePackLoader::_clear_decoded_chunk_cache(StonePack& pack) {
    if (!pack.chunk_cache.empty()) pack.chunk_cache.clear();
}

// ---- Path rules ------------------------------------------------------------------------------------

bool StonePackLoader::is_allowed_pack_path(const std::string& path) {
    static const std::string prefix = std::string(PACK_FOLDER) + "/";
    static const std::string suffix = ".lmpack";
    if (path.size() <= prefix.size() + suffix.size()) return false;
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    if (path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    // Every part below the folder must be a plain name, so one file has one path (and one cache entry).
    size_t start = prefix.size();
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    // A link inside the folder must not lead out of it.
    return eng::FileSystem::is_inside(eng::FileSystem::resource_path(path), eng::FileSystem::resource_path(PACK_FOLDER));
}

// ---- Pack reading ----------------------------------------------------------------------------------

std::shared_ptr<StonePack> StonePackLoader::_load_pack(const std::string& path) {
    LoaderState& s = state();
    if (auto cached = s.pack_cache.find(path); cached != s.pack_cache.end()) return cached->second;

    const std::string full_path = eng::FileSystem::resource_path(path);
    if (path.empty() || !eng::FileSystem::exists(full_path)) {
        s.last_error = eng::Log::format("pack missing: %s", path.c_str());
        return nullptr;
    }

    const std::optional<FailedRead> identity = file_identity(full_path);
    if (auto failed = s.failed_reads.find(path); failed != s.failed_reads.end()) {
        if (identity && identity->size == failed->second.size && identity->modified == failed->second.modified) {
            s.last_error = failed->second.error;
            return nullptr;
        }
        s.failed_reads.erase(failed);
    }
    const auto fail = [&](const char* format) -> std::shared_ptr<StonePack> {
        s.last_error = eng::Log::format(format, path.c_str());
        if (identity) {
            FailedRead remembered = *identity;
            remembered.error = s.last_error;
            s.failed_reads[path] = std::move(remembered);
        }
        return nullptr;
    };

    // Only regular files are opened: a folder, device or pipe under a pack name is refused unread.
    const int64_t file_size = eng::FileSystem::file_length(full_path);
    if (file_size < 0) return fail("pack open failed: %s");
    const std::optional<std::vector<uint8_t>> head =
        eng::FileSystem::read_head(full_path, static_cast<size_t>(StonePackCodec::MAX_HEADER_SIZE));
    if (!head) return fail("pack open failed: %s");
    if (StonePackCodec::index_size_from_header(*head, file_size) <= 0) return fail("pack header invalid: %s");

    if (file_size > MAX_PACK_BYTES) return fail("pack read failed: %s");
    std::optional<std::vector<uint8_t>> bytes =
        eng::FileSystem::read_bytes(full_path, static_cast<uint64_t>(MAX_PACK_BYTES));
    if (!bytes || static_cast<int64_t>(bytes->size()) < file_size) return fail("pack read failed: %s");

    const auto bytes_read = static_cast<int64_t>(bytes->size());
    std::optional<StonePack> parsed = StonePackCodec::parse_pack_index(std::move(*bytes), file_size);
    if (!parsed) return fail("pack parse failed: %s");

    auto pack = std::make_shared<StonePack>(std::move(*parsed));
    pack->path = path;
    pack->resident_bytes = bytes_read;
    s.pack_cache[path] = pack;
    return pack;
}

namespace {

// One warning per pack file that cannot be used; a fallback that is simply not there is no fault.
void report_unusable_pack(const std::string& path, const std::string& error, bool missing_is_fault) {
    const std::string missing = "pack missing: " + path;
    if (error == missing && !missing_is_fault) return;
    const std::string tail = ": " + path;
    std::string why = error;
    if (why.size() > tail.size() && why.compare(why.size() - tail.size(), tail.size(), tail) == 0)
        why.resize(why.size() - tail.size());
    eng::UnusableFileLog::report("StonePackLoader", "stone pack", path, why + "; the market is generated instead");
}

}  // namespace

void StonePackLoader::_report_unusable_pack(const StonePack& pack) {
    const std::string& error = state().last_error;
    if (error.empty() || error.rfind("missing context ", 0) == 0) return;
    report_unusable_pack(pack.path, error, true);
}

std::shared_ptr<StonePack> StonePackLoader::_load_preferred_pack(const std::string& path) {
    if (std::shared_ptr<StonePack> pack = _load_pack(path)) {
        _record_loaded_pack(*pack);
        return pack;
    }
    report_unusable_pack(path, state().last_error, true);
    if (path != DIRECT_PACK_PATH) return nullptr;
    const std::string direct_error = state().last_error;
    for (const char* fallback : FALLBACK_PACK_PATHS) {
        if (std::shared_ptr<StonePack> pack = _load_pack(fallback)) {
            state().last_error.clear();
            _record_loaded_pack(*pack);
            return pack;
        }
        report_unusable_pack(fallback, state().last_error, false);
    }
    // The default pack's own reason is the useful one; the fallbacks' are dropped.
    state().last_error = direct_error;
    return nullptr;
}

}  // namespace lm
