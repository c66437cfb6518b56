// Pack reading, the process-wide cache and its failure memory, diagnostics and the pack path rules.
#include "systems/runtime/stone_pack_loader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <optional>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/scheduler.h"
#include "engine/core/unusable_file_log.h"
#include "systems/runtime/stone_pack_codec.h"

namespace lm {

namespace {

namespace fs = std::filesystem;

// What a file looked like when it failed to load: the same size and modification time mean the same
// bytes, so the failure is given again without reading.
struct FailedRead {
    // A negative size can only match another negative size, so a default-made record does not
    // stand for a readable file.
    int64_t size = -1;
    fs::file_time_type modified{};
    std::string error;
};

// All state of the loader lives here without a lock. The worker thread of _load_pack_async gets
// only a full path and hands back a PackRead, so the maps and the diagnostics are touched by the
// calling thread alone. Both maps are keyed by resource path, not by full path.
struct LoaderState {
    std::map<std::string, std::shared_ptr<StonePack>> pack_cache;
    std::map<std::string, FailedRead> failed_reads;
    std::string last_error;
    std::string last_loaded_pack_path;
    int64_t last_loaded_pack_format_version = 0;
    int64_t last_loaded_pack_resident_bytes = 0;
    uint64_t clears = 0;  // a read begun before a clear is not kept by the cache
};

// Built on the first call, so code that runs during static initialisation elsewhere can use the
// loader too.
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

// The order counts: _preferred_chain appends these as they stand and the first one that loads
// serves the market, while has_pack only asks whether one of them exists.
const char* const FALLBACK_PACK_PATHS[] = {
    StonePackLoader::V5_ECONOMY_PACK_PATH,
    StonePackLoader::V4_PACK_PATH,
    StonePackLoader::V3_PACK_PATH,
    StonePackLoader::LEGACY_PACK_PATH,
};

}  // namespace

// ---- Cache and diagnostics -------------------------------------------------------------------------

bool StonePackLoader::has_pack(const std::string& path) {
    // Existence is all that is checked, so a true answer does not promise that the pack will load.
    if (eng::FileSystem::resource_exists(path)) return true;
    if (path != DIRECT_PACK_PATH) return false;
    for (const char* fallback : FALLBACK_PACK_PATHS)
        if (eng::FileSystem::resource_exists(fallback)) return true;
    return false;
}

// Packs are held by shared_ptr, so a market that is still using one keeps it alive after the cache
// lets go of it.
void StonePackLoader::clear_cache() {
    state().pack_cache.clear();
    state().failed_reads.clear();
    // Marks reads under way as outdated. A lookup made at count 4 finds 5 when _keep_read runs, so
    // its pack goes to its caller but not back into the emptied cache.
    ++state().clears;
    state().last_error.clear();
    _reset_last_loaded_pack();
}

std::string StonePackLoader::last_error() { return state().last_error; }
std::string StonePackLoader::last_loaded_pack_path() { return state().last_loaded_pack_path; }
int64_t StonePackLoader::last_loaded_pack_format_version() { return state().last_loaded_pack_format_version; }
int64_t StonePackLoader::last_loaded_pack_resident_bytes() { return state().last_loaded_pack_resident_bytes; }

// An empty text stands for "no error", which is how _report_unusable_pack reads it.
void StonePackLoader::_set_last_error(std::string text) { state().last_error = std::move(text); }

// The path recorded is the pack's own, so after a fallback has served, it names the fallback and
// not the path that was asked for.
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

// The chunk cache sits in the shared pack object, so this empties it for everyone who holds that
// pack.
void StonePackLoader::_clear_decoded_chunk_cache(StonePack& pack) {
    if (!pack.chunk_cache.empty()) pack.chunk_cache.clear();
}

// ---- Path rules ------------------------------------------------------------------------------------

bool StonePackLoader::is_allowed_pack_path(const std::string& path) {
    static const std::string prefix = std::string(PACK_FOLDER) + "/";
    static const std::string suffix = ".lmpack";
    // At least one character must stand between folder and extension: prefix and suffix take 17 +
    // 7 = 24 characters, so "data/stone_packs/.lmpack" is refused. The check also keeps the size
    // subtraction for the suffix below from wrapping around.
    if (path.size() <= prefix.size() + suffix.size()) return false;
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    if (path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    // Every part below the folder must be a plain name, so one file has one path (and one cache entry).
    size_t start = prefix.size();
    // Walks the parts between slashes: "data/stone_packs/a//b.lmpack" gives "a", then an empty
    // part, and is refused there. After the last part start is size + 1, which ends the loop.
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

StonePackLoader::PackLookup StonePackLoader::_look_up_pack(const std::string& path) {
    // There are three outcomes: a cached pack, a failure with last_error set and a null pack, or
    // needs_read with the full path filled in. Callers need only test needs_read, since look.pack
    // is the right answer for the other two.
    LoaderState& s = state();
    PackLookup look;
    // Taken before any read starts, because _keep_read compares it with the count at the end of
    // the read.
    look.clears = s.clears;
    // A hit does not look at the disk, so a file replaced after loading is not noticed until
    // clear_cache. It leaves last_error as it was, so callers clear that beforehand.
    if (auto cached = s.pack_cache.find(path); cached != s.pack_cache.end()) {
        look.pack = cached->second;
        return look;
    }
    look.full_path = eng::FileSystem::resource_path(path);
    if (path.empty() || !eng::FileSystem::exists(look.full_path)) {
        // A missing file is not put into failed_reads, so one that appears later is found by the
        // next call. report_unusable_pack compares against this exact wording, so the two must
        // change together.
        s.last_error = eng::Log::format("pack missing: %s", path.c_str());
        return look;
    }
    const std::optional<FailedRead> identity = file_identity(look.full_path);
    if (auto failed = s.failed_reads.find(path); failed != s.failed_reads.end()) {
        // Without a current identity nothing can be compared, and the file is read again.
        if (identity && identity->size == failed->second.size && identity->modified == failed->second.modified) {
            s.last_error = failed->second.error;
            return look;
        }
        // The file has changed or cannot be identified, so the old verdict is dropped. If the new
        // read fails as well, _keep_read writes a fresh entry.
        s.failed_reads.erase(failed);
    }
    look.needs_read = true;
    return look;
}

// The error format is set before the stage it belongs to, so each early return carries the right
// message, and it goes back to null only on success. The stages run from cheap to costly: length,
// header, size limit, whole file, index.
StonePackLoader::PackRead StonePackLoader::_read_pack_file(const std::string& full_path) {
    PackRead out;
    // Only regular files are opened: a folder, device or pipe under a pack name is refused unread.
    const int64_t file_size = eng::FileSystem::file_length(full_path);
    out.error = "pack open failed: %s";
    if (file_size < 0) return out;
    const std::optional<std::vector<uint8_t>> head =
        eng::FileSystem::read_head(full_path, static_cast<size_t>(StonePackCodec::MAX_HEADER_SIZE));
    if (!head) return out;
    out.error = "pack header invalid: %s";
    // The header is held against the real file size first, so a file that fails here costs only
    // the read of its head.
    if (StonePackCodec::index_size_from_header(*head, file_size) <= 0) return out;

    out.error = "pack read failed: %s";
    // The limit itself is allowed: 256 << 20 is 268435456 bytes, and only a longer file is
    // refused.
    if (file_size > MAX_PACK_BYTES) return out;
    std::optional<std::vector<uint8_t>> bytes =
        eng::FileSystem::read_bytes(full_path, static_cast<uint64_t>(MAX_PACK_BYTES));
    // Fewer bytes than the length taken above means an incomplete read or a file that shrank in
    // between.
    if (!bytes || static_cast<int64_t>(bytes->size()) < file_size) return out;

    // Noted before the vector is moved into the parser, after which its size can no longer be
    // relied on.
    const auto bytes_read = static_cast<int64_t>(bytes->size());
    std::optional<StonePack> parsed = StonePackCodec::parse_pack_index(std::move(*bytes), file_size);
    out.error = "pack parse failed: %s";
    if (!parsed) return out;
    out.pack = std::make_shared<StonePack>(std::move(*parsed));
    out.pack->resident_bytes = bytes_read;
    out.error = nullptr;
    return out;
}

std::shared_ptr<StonePack> StonePackLoader::_keep_read(const std::string& path, const PackLookup& look, PackRead read) {
    LoaderState& s = state();
    // False when clear_cache ran between the lookup and this point. Both the cache and the failure
    // memory are then left alone.
    const bool current = look.clears == s.clears;
    // A load that finished meanwhile on this thread stays the one served.
    if (auto cached = s.pack_cache.find(path); current && cached != s.pack_cache.end()) return cached->second;
    if (read.pack) {
        // The parser sees only bytes and a size, so the resource path is written in here. The
        // diagnostics and the previews' pack path are taken from it.
        read.pack->path = path;
        if (current) s.pack_cache[path] = read.pack;
        return read.pack;
    }
    // read.error is a format with one %s, so "pack parse failed: %s" becomes the message for this
    // path.
    s.last_error = eng::Log::format(read.error, path.c_str());
    if (!current) return nullptr;
    // If the file can no longer be identified, nothing is remembered and the next call tries it
    // afresh.
    if (const std::optional<FailedRead> identity = file_identity(look.full_path)) {
        FailedRead remembered = *identity;
        remembered.error = s.last_error;
        s.failed_reads[path] = std::move(remembered);
    }
    return nullptr;
}

// Lookup, read and keeping are separate steps so that the asynchronous version can move only the
// middle one to another thread.
std::shared_ptr<StonePack> StonePackLoader::_load_pack(const std::string& path) {
    PackLookup look = _look_up_pack(path);
    if (!look.needs_read) return look.pack;
    return _keep_read(path, look, _read_pack_file(look.full_path));
}

// The path is taken by value because the coroutine still needs it after its waits, when a caller's
// temporary would be gone.
eng::Task<std::shared_ptr<StonePack>> StonePackLoader::_load_pack_async(std::string path, int64_t wait_usec) {
    PackLookup look = _look_up_pack(path);
    if (!look.needs_read) co_return look.pack;
    eng::Scheduler& scheduler = eng::Scheduler::main();
    // std::async copies the full path for the worker. The future it returns blocks in its
    // destructor until the read has ended, so the worker cannot be left running behind a dropped
    // coroutine.
    std::future<PackRead> reading = std::async(std::launch::async, &_read_pack_file, look.full_path);
    // Each frame waits for the read up to its share, so a quick read ends in the frame that starts it.
    const auto share = std::chrono::microseconds(std::max<int64_t>(0, wait_usec));
    // With no loop running there would be no next frame to resume in, so the loop is skipped and
    // get() below blocks until the read is done.
    while (scheduler.loop_running() && reading.wait_for(share) != std::future_status::ready)
        co_await scheduler.next_frame();
    co_return _keep_read(path, look, reading.get());
}

// For a path other than the default the chain is that path alone, so a pack asked for by name is
// not swapped for another.
std::vector<std::string> StonePackLoader::_preferred_chain(const std::string& path) {
    std::vector<std::string> chain{path};
    if (path == DIRECT_PACK_PATH) chain.insert(chain.end(), std::begin(FALLBACK_PACK_PATHS), std::end(FALLBACK_PACK_PATHS));
    return chain;
}

std::shared_ptr<StonePack> StonePackLoader::_served_from_chain(const std::shared_ptr<StonePack>& pack, size_t link,
                                                               std::string& first_error) {
    // Kept at the first link because the later links overwrite last_error with their own reasons.
    if (link == 0) first_error = state().last_error;
    if (!pack) return nullptr;
    // A fallback that serves counts as success. Left in place, the default pack's error would
    // later be taken by _report_unusable_pack for a fault of the pack that served.
    if (link > 0) state().last_error.clear();
    _record_loaded_pack(*pack);
    return pack;
}

namespace {

// One warning per pack file that cannot be used; a fallback that is simply not there is no fault.
void report_unusable_pack(const std::string& path, const std::string& error, bool missing_is_fault) {
    const std::string missing = "pack missing: " + path;
    if (error == missing && !missing_is_fault) return;
    // The path is passed to the log separately, so it is cut from the end of the reason: "pack
    // read failed: <path>" becomes "pack read failed".
    const std::string tail = ": " + path;
    std::string why = error;
    if (why.size() > tail.size() && why.compare(why.size() - tail.size(), tail.size(), tail) == 0)
        why.resize(why.size() - tail.size());
    eng::UnusableFileLog::report("StonePackLoader", "stone pack", path, why + "; the market is generated instead");
}

}  // namespace

void StonePackLoader::_report_unusable_pack(const StonePack& pack) {
    const std::string& error = state().last_error;
    // The prefix must match the message set in _select_market_stone_ids. An empty error also stays
    // silent, as when a selection ends with no stones but met no fault.
    if (error.empty() || error.rfind("missing context ", 0) == 0) return;
    report_unusable_pack(pack.path, error, true);
}

// Tries each link in turn and stops at the first pack that loads. Each failed link is passed on
// for logging before the next one is tried.
std::shared_ptr<StonePack> StonePackLoader::_load_preferred_pack(const std::string& path) {
    const std::vector<std::string> chain = _preferred_chain(path);
    std::string first_error;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (std::shared_ptr<StonePack> pack = _served_from_chain(_load_pack(chain[i]), i, first_error)) return pack;
        // Only the first link was asked for by name, so only its absence is worth a warning.
        report_unusable_pack(chain[i], state().last_error, i == 0);
    }
    // The default pack's own reason is the useful one; the fallbacks' are dropped.
    state().last_error = first_error;
    return nullptr;
}

// Walks the same chain as _load_preferred_pack with the same bookkeeping, so a change to one must
// be made in the other.
eng::Task<std::shared_ptr<StonePack>> StonePackLoader::_load_preferred_pack_async(std::string path,
                                                                                  int64_t wait_usec) {
    const std::vector<std::string> chain = _preferred_chain(path);
    std::string first_error;
    for (size_t i = 0; i < chain.size(); ++i) {
        std::shared_ptr<StonePack> loaded = co_await _load_pack_async(chain[i], wait_usec);
        if (std::shared_ptr<StonePack> pack = _served_from_chain(loaded, i, first_error)) co_return pack;
        report_unusable_pack(chain[i], state().last_error, i == 0);
    }
    state().last_error = first_error;
    co_return nullptr;
}

}  // namespace lm
