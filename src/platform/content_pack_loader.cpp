/*
 * Runs one coroutine that picks between packaged content and packs fetched through the host, and
 * ends in a content_ready or failed signal. For a required pack the path is cache check, download
 * to a temporary file, check, purge, save, second check, mount. Host requests answer through
 * callbacks that fill the shared slots _download, _save and _info, which _wait polls frame by
 * frame, so requests of one kind must run one after another. Failures are recorded where they
 * occur and announced by _run. The loader can be destroyed while a coroutine is suspended, so each
 * step that touches members after a wait tests a weak pointer to _life first.
 */
#include "platform/content_pack_loader.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/resource_pack_mounts.h"
#include "engine/core/scheduler.h"
#include "platform/host_object.h"
#include "platform/host_options.h"
#include "platform/platform_environment.h"

namespace lm {

using eng::Json;
using eng::Log;

namespace {

constexpr const char* TT = "tt";

std::string compact(const Json& value) { return eng::JsonReader::dump_compact(value); }

// A member of another type counts as missing: a manifest with "version": 3 yields "" here, which
// cache_entry_path then turns into "local".
std::string text_of(const Json& object, const char* key, const std::string& fallback = "") {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

int64_t whole_of(const Json& object, const char* key, int64_t fallback = 0) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_number_integer()) return it->get<int64_t>();
    // JSON may carry a whole number as a float, so 1024.7 gives 1024. The test d == d rejects NaN
    // and the bounds keep the value inside int64_t, because casting a double outside that range is
    // undefined.
    if (it->is_number_float()) {
        const double d = it->get<double>();
        return d == d && d > -9e18 && d < 9e18 ? static_cast<int64_t>(d) : fallback;
    }
    return fallback;
}

// Only a real JSON boolean overrides the fallback. An entry with "required": 0 therefore still
// counts as required when the fallback is true.
bool bool_of(const Json& object, const char* key, bool fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string replace_all(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

std::string strip_trailing_slash(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

std::string manifest_version(const Json& manifest) { return text_of(manifest, "version"); }

std::string entry_name(const Json& entry) { return text_of(entry, "name"); }

// A host value read as whole number, text or the first of several members.
HostValue first_member(const HostValue& value, std::initializer_list<const char*> names) {
    // The order of names is the priority, and only nil members are passed over: with {"filePath",
    // "tempFilePath"} the second is read only when the first is nil.
    for (const char* name : names) {
        HostValue member = value.member(name);
        if (!member.is_nil()) return member;
    }
    return HostValue();
}

int64_t host_whole(const HostValue& value, int64_t fallback) {
    if (!value.is_data()) return fallback;
    const Json& data = value.data();
    if (data.is_number_integer()) return data.get<int64_t>();
    if (data.is_number_float()) return static_cast<int64_t>(data.get<double>());
    return fallback;
}

HostValue first_argument(const HostArgs& args) { return args.empty() ? HostValue() : args.front(); }

// readdirSync's answer as names.
std::vector<std::string> names_of(const HostValue& answer) {
    std::vector<std::string> names;
    // The listing can arrive in two shapes: as plain JSON data, or as a host object that is read
    // through "length" and the members "0", "1" and so on.
    if (answer.is_data() && answer.data().is_array()) {
        for (const Json& item : answer.data()) names.push_back(HostValue(item).text());
        return names;
    }
    if (answer.is_object()) {
        const int64_t length = host_whole(answer.member("length"), 0);
        // The cap bounds the loop whatever length the host object reports, and a missing length
        // gives 0 and so no names. Nil items are left out rather than turned into empty names.
        for (int64_t i = 0; i < std::min<int64_t>(length, 100000); ++i) {
            const HostValue item = answer.member(std::to_string(i));
            if (!item.is_nil()) names.push_back(item.text());
        }
    }
    return names;
}

}  // namespace

// The environment is kept by reference, so it must outlive the loader.
ContentPackLoader::ContentPackLoader(PlatformEnvironment& environment)
    : eng::Node("ContentPackLoader"), _env(environment) {}

// ---- Derived values ----------------------------------------------------------------------------------

std::string ContentPackLoader::download_url(const Json& manifest, const Json& entry) {
    // An entry's own "url" wins and is used unchanged. Otherwise the slashes at the joint are
    // trimmed to exactly one: baseUrl "packs/" and name "/a.bin" give "packs/a.bin".
    const std::string url = text_of(entry, "url");
    if (!url.empty()) return url;
    std::string name = entry_name(entry);
    while (!name.empty() && name.front() == '/') name.erase(name.begin());
    return strip_trailing_slash(text_of(manifest, "baseUrl")) + "/" + name;
}

std::string ContentPackLoader::cache_entry_path(const std::string& user_data_path, const Json& manifest,
                                                const Json& entry) {
    const std::string base = strip_trailing_slash(user_data_path);
    // Without a user data path there is nowhere to cache, and _ensure_cached_file turns this ""
    // into CP-CACHE-PATH-EMPTY.
    if (base.empty()) return "";
    std::string version = manifest_version(manifest);
    if (version.empty()) version = "local";
    std::string key = text_of(entry, "cacheKey", entry_name(entry));
    // text_of falls back to the name only when "cacheKey" is missing or not a string, so a
    // "cacheKey" that is present but empty also ends up with the default key.
    if (key.empty()) key = DEFAULT_CACHE_KEY;
    // Slashes are flattened so that the entry is one file name directly under the base, where
    // _purge_stale can find it by prefix. Base "/u/", version "1/2" and key "a/b.bin" give
    // "/u/lumatra-content-1-2-a-b.bin".
    version = replace_all(version, '/', '-');
    key = replace_all(replace_all(key, '/', '-'), '\\', '-');
    return base + "/" + CACHE_PREFIX + "-" + version + "-" + key;
}

std::string ContentPackLoader::pack_path_of(const std::string& host_path) {
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the rest of the path.
    if (host_path.rfind("ttfile://", 0) == 0 || host_path.rfind('/', 0) == 0) return host_path;
    return "/" + host_path;
}

std::string ContentPackLoader::failure_detail_text(const HostValue& answer) {
    if (answer.is_nil()) return "";
    // A host object is reduced to the few members that help diagnosis, each as text and only when
    // present. Plain JSON objects and arrays are dumped whole further down, and everything else
    // uses its own text.
    if (answer.is_object()) {
        Json detail = Json::object();
        for (const char* key : {"errMsg", "errno", "statusCode", "filePath", "tempFilePath"}) {
            const HostValue value = answer.member(key);
            if (!value.is_nil()) detail[key] = value.text();
        }
        return compact(detail);
    }
    if (answer.is_data() && (answer.data().is_object() || answer.data().is_array())) return compact(answer.data());
    return answer.text();
}

std::string ContentPackLoader::get_last_failure_summary() const {
    if (_failure_code.empty()) return "";
    return _failure_code + " " + compact(_failure_detail);
}

// ---- Failures and progress ------------------------------------------------------------------------------

void ContentPackLoader::_report(double progress, const std::string& text) { progress_changed.emit(progress, text); }

// Called at the start of a run and again for each pack, so a code recorded for one pack is not
// taken for the next one's.
void ContentPackLoader::_clear_failure() {
    _failure_message.clear();
    _failure_code.clear();
    _failure_detail = Json::object();
}

// Stores and logs the failure but emits nothing. The helpers can thus record a problem and return,
// or even carry on as after a failed cache save, while _run decides whether to call _fail.
void ContentPackLoader::_record_failure(const std::string& code, const Json& detail) {
    _failure_message = FAILURE_MESSAGE;
    _failure_code = code;
    _failure_detail = detail;
    Log::print(Log::format("[ContentPack] failure code=%s detail=%s", code.c_str(), compact(detail).c_str()));
}

void ContentPackLoader::_fail(const std::string& message) {
    Log::warning(Log::format("[ContentPack] %s code=%s detail=%s", message.c_str(), _failure_code.c_str(),
                             compact(_failure_detail).c_str()));
    failed.emit(message);
}

// ---- Host helpers ---------------------------------------------------------------------------------------

std::string ContentPackLoader::_user_data_path() const {
    if (!_tt) return "";
    const HostValue env = _tt->get("env");
    return strip_trailing_slash(env.member("USER_DATA_PATH").is_nil() ? "" : env.member("USER_DATA_PATH").text());
}

// The choice is made per operation, with the main interface ahead of the file system manager, so
// saving and file info may be served by different objects.
std::shared_ptr<HostObject> ContentPackLoader::_owner_of(const char* operation) const {
    if (_tt && _tt->has(operation)) return _tt;
    if (_fs && _fs->has(operation)) return _fs;
    return nullptr;
}

void ContentPackLoader::_make_callbacks() {
    if (_callbacks_made) return;
    _callbacks_made = true;
    // The host may hold a callback longer than the loader exists. The wrapper tests this weak
    // pointer before the body runs, so a late answer does not write into a destroyed object.
    const std::weak_ptr<char> life = _life;
    auto callback = [life](std::function<void(const HostArgs&)> body) {
        return HostValue(HostCallback([life, body](const HostArgs& args) {
            if (!life.expired()) body(args);
            return HostValue();
        }));
    };
    _download_ok = callback([this](const HostArgs& args) {
        _download.done = true;
        const HostValue answer = first_argument(args);
        // An empty answer leaves status 0, which _download_to_cache reports as CP-DOWNLOAD-FAIL
        // rather than CP-DOWNLOAD-STATUS.
        if (answer.is_nil()) {
            _download.success = false;
            _download.status_code = 0;
            return;
        }
        const HostValue status = answer.member("statusCode");
        // The host's success callback also covers HTTP errors, so the status is tested here. A
        // missing status counts as 200, 404 fails and keeps its code for the report, and 0 passes
        // on to the path test below.
        _download.status_code = status.is_nil() ? 200 : host_whole(status, 200);
        if (_download.status_code > 0 && (_download.status_code < 200 || _download.status_code > 299)) {
            _download.success = false;
            _download.detail = failure_detail_text(answer);
            return;
        }
        // The request names no destination, so the answer must say where the file landed. Without
        // a usable path the download counts as failed.
        const HostValue path = first_member(answer, {"filePath", "tempFilePath"});
        if (path.is_nil() || path.text().empty()) {
            _download.success = false;
            _download.detail = failure_detail_text(answer);
            return;
        }
        _download.temp_path = path.text();
        _download.success = true;
    });
    _download_fail = callback([this](const HostArgs& args) {
        _download.done = true;
        _download.success = false;
        _download.status_code = 0;
        _download.detail = failure_detail_text(first_argument(args));
    });
    _save_ok = callback([this](const HostArgs& args) {
        _save.done = true;
        _save.success = true;
        const HostValue saved = first_member(first_argument(args), {"savedFilePath", "filePath"});
        // The host may report a storage path of its own, and that one is used from here on. If it
        // reports none, the file is taken to be at the requested target.
        _save.saved_path = saved.is_nil() || saved.text().empty() ? _save.target : saved.text();
    });
    _save_fail = callback([this](const HostArgs& args) {
        _save.done = true;
        _save.success = false;
        _save.saved_path.clear();
        _save.detail = failure_detail_text(first_argument(args));
    });
    _info_ok = callback([this](const HostArgs& args) {
        _info.done = true;
        _info.success = true;
        // The size -1 means unknown. It can never equal a positive expected size, so an answer
        // without a size fails _check_file whenever the manifest gives one.
        _info.size = -1;
        _info.digest.clear();
        const HostValue answer = first_argument(args);
        if (answer.is_object()) {
            _info.size = host_whole(answer.member("size"), -1);
            const HostValue digest = first_member(answer, {"digest", "sha1"});
            _info.digest = digest.is_nil() ? "" : digest.text();
        }
    });
    _info_fail = callback([this](const HostArgs& args) {
        _info.done = true;
        _info.success = false;
        _info.size = -1;
        _info.digest.clear();
        _info.detail = failure_detail_text(first_argument(args));
    });
}

// The flag is a reference into one of the loader's slots, so it may be read only while the loader
// lives. That is why life is tested before done, both in the loop and in the result. A callback
// that already ran inside the host call is seen at once, without waiting a frame.
eng::Task<bool> ContentPackLoader::_wait(const bool& done, double timeout_sec) {
    const std::weak_ptr<char> life = _life;
    eng::Scheduler& scheduler = eng::Scheduler::main();
    const int64_t started = eng::Clock::ticks_msec();
    while (!life.expired() && !done) {
        // Frames come only while the loop runs; without this test the coroutine would wait for a
        // frame that does not arrive.
        if (!scheduler.loop_running()) co_return false;
        if (static_cast<double>(eng::Clock::ticks_msec() - started) >= timeout_sec * 1000.0) co_return false;
        co_await scheduler.next_frame();
    }
    co_return !life.expired() && done;
}

// Touches no member, so it may outlast the loader; the caller tests life afterwards. A value of
// 0.08 waits at least 80 ms, rounded up to the next frame.
eng::Task<void> ContentPackLoader::_sleep(double seconds) {
    eng::Scheduler& scheduler = eng::Scheduler::main();
    const int64_t until = eng::Clock::ticks_msec() + static_cast<int64_t>(seconds * 1000.0);
    while (scheduler.loop_running() && eng::Clock::ticks_msec() < until) co_await scheduler.next_frame();
}

// ---- The preparation ------------------------------------------------------------------------------------

void ContentPackLoader::start() {
    if (_started) return;
    _started = true;
    _task = _run();
}

eng::Task<void> ContentPackLoader::_run() {
    // Copied to a local before the first suspension, because after a wait this object may be gone
    // and _life itself could no longer be read.
    const std::weak_ptr<char> life = _life;
    _report(0.02, "摆好摊位");
    _clear_failure();

    _manifest = Json::object();
    const std::string manifest_file = eng::FileSystem::resource_path(MANIFEST_PATH);
    if (eng::FileSystem::exists(manifest_file)) {
        const std::optional<std::string> text = eng::FileSystem::read_file(manifest_file, 16ull << 20);
        // An unreadable file becomes a null Json, which fails the object test just as malformed
        // text does. _manifest then stays empty and the local path is taken.
        const Json parsed = text ? eng::JsonReader::parse(*text) : Json();
        if (parsed.is_object()) {
            _manifest = parsed;
        } else {
            Log::warning("[ContentPack] Invalid content manifest.");
        }
    }
    // A missing, invalid or empty manifest all arrive here and are treated alike: the game goes on
    // with its packaged content.
    if (_manifest.empty()) {
        Log::print("[ContentPack] no manifest; using local content");
        co_await _finish_locally();
        co_return;
    }
    _tt = _env.is_web_build() ? _env.web_bridge().get_interface(TT) : nullptr;
    if (_tt && !_tt->is_valid()) _tt = nullptr;
    if (!_tt) {
        Log::print("[ContentPack] tt interface unavailable; using local content");
        co_await _finish_locally();
        co_return;
    }
    const Json version_detail{{"manifest_version", manifest_version(_manifest)}};
    // From here on the manifest and the host are both present, so a missing capability ends in
    // failed instead of falling back to packaged content.
    if (!_tt->has("getFileSystemManager")) {
        _record_failure("CP-FS-FN-MISSING", version_detail);
        _fail(_failure_message);
        co_return;
    }
    const HostValue fs = _tt->call("getFileSystemManager");
    if (!fs.is_object()) {
        _record_failure("CP-FS-NULL", version_detail);
        _fail(_failure_message);
        co_return;
    }
    _fs = fs.object();
    // Must come before the first request, since the option objects are given these callback
    // values.
    _make_callbacks();

    std::vector<Json> required;
    const auto files = _manifest.find("files");
    if (files != _manifest.end() && files->is_array()) {
        for (const Json& entry : *files) {
            // Entries are required unless they say otherwise; optional ones are neither downloaded
            // nor mounted here.
            if (entry.is_object() && bool_of(entry, "required", true)) required.push_back(entry);
        }
    }
    if (required.empty()) {
        Log::print("[ContentPack] no required files; using local content");
        co_await _finish_locally();
        co_return;
    }
    Log::print(Log::format("[ContentPack] manifest version=%s base=%s required_files=%d",
                           manifest_version(_manifest).c_str(), text_of(_manifest, "baseUrl").c_str(),
                           static_cast<int>(required.size())));
    const double n = static_cast<double>(required.size());
    for (size_t i = 0; i < required.size(); ++i) {
        // Downloads share the range 0.08 to 0.82 evenly. With two packs the reports are 0.08 and
        // 0.45 for the first, then 0.45 and 0.82 for the second.
        _report(0.08 + 0.74 * static_cast<double>(i) / n, "搬运原石");
        // Packs are handled strictly one after another, in manifest order, because the pending
        // slots hold a single request of each kind.
        const std::string pack_path = co_await _ensure_cached_file(required[i]);
        if (life.expired()) co_return;
        if (pack_path.empty()) {
            _fail(_failure_message.empty() ? std::string(FAILURE_MESSAGE) : _failure_message);
            co_return;
        }
        _report(0.08 + 0.74 * static_cast<double>(i + 1) / n, "清点料子");
        if (!_mount(required[i], pack_path)) {
            _fail(_failure_message);
            co_return;
        }
    }
    _report(0.96, "马上开始");
    Log::print(Log::format("[ContentPack] mounted version=%s files=%d", manifest_version(_manifest).c_str(),
                           static_cast<int>(required.size())));
    // Emitted last, so no member is read after the listeners have run.
    content_ready.emit();
}

// Shows each of three steps for at least 80 ms, so about a quarter of a second passes before
// content_ready. It needs neither host nor manifest.
eng::Task<void> ContentPackLoader::_finish_locally() {
    const std::weak_ptr<char> life = _life;
    const std::pair<double, const char*> steps[] = {{0.2, "摆好摊位"}, {0.46, "擦亮原石"}, {0.72, "马上开始"}};
    for (const auto& [progress, text] : steps) {
        _report(progress, text);
        co_await _sleep(LOCAL_STEP_SEC);
        if (life.expired()) co_return;
    }
    _report(0.96, "马上开始");
    Log::print("[ContentPack] local content ready");
    content_ready.emit();
}

// The host binding's answer is ignored; only ResourcePackMounts::mount sets the result. On false
// the failure is already recorded, and _run announces it.
bool ContentPackLoader::_mount(const Json& entry, const std::string& pack_path) {
    // The host binding is told first; the packaged-file namespace decides.
    if (const std::shared_ptr<HostObject> binding = _env.root_host_object(TT);
        binding && binding->has_method("mount_host_package")) {
        binding->call("mount_host_package", {HostValue(pack_path.c_str())});
    }
    std::string failure;
    if (eng::ResourcePackMounts::mount(pack_path, &failure)) return true;
    Log::error(Log::format("[ContentPack] Failed to load resource pack: %s", pack_path.c_str()));
    _record_failure("CP-MOUNT-FAIL", Json{{"name", entry_name(entry)}, {"path", pack_path},
                                          {"version", manifest_version(_manifest)}});
    return false;
}

// The entry is taken by value, as in the other coroutines here, because a reference parameter
// could dangle once the coroutine has been suspended.
eng::Task<std::string> ContentPackLoader::_ensure_cached_file(Json entry) {
    const std::weak_ptr<char> life = _life;
    _clear_failure();
    const std::string target = cache_entry_path(_user_data_path(), _manifest, entry);
    if (target.empty()) {
        _record_failure("CP-CACHE-PATH-EMPTY", Json{{"name", entry_name(entry)}, {"version", manifest_version(_manifest)}});
        co_return "";
    }
    Log::print(Log::format("[ContentPack] ensure name=%s target=%s url=%s size=%lld sha1=%s", entry_name(entry).c_str(),
                           target.c_str(), download_url(_manifest, entry).c_str(),
                           static_cast<long long>(whole_of(entry, "size")), text_of(entry, "sha1").c_str()));
    // A miss in the cache is normal, so this check records no failure; the later ones pass true.
    const bool hit = co_await _check_file(entry, target, false);
    if (life.expired()) co_return "";
    if (hit) {
        Log::print(Log::format("[ContentPack] cache hit %s", entry_name(entry).c_str()));
        co_return pack_path_of(target);
    }
    const std::string downloaded = co_await _download_to_cache(entry, target);
    if (life.expired() || downloaded.empty()) co_return "";
    // The file is checked again where it finally lies, since saving may have moved or copied it.
    // This also covers copyFileSync, whose result is not examined.
    const bool valid = co_await _check_file(entry, downloaded, true);
    if (life.expired()) co_return "";
    if (!valid) {
        co_await _delete_if_present(downloaded);
        // _check_file has normally recorded a more exact code, such as CP-SIZE-MISMATCH, and that
        // one is kept.
        if (_failure_code.empty()) {
            _record_failure("CP-CACHE-VALIDATE-FAIL", Json{{"name", entry_name(entry)}, {"path", downloaded}});
        }
        co_return "";
    }
    co_return pack_path_of(downloaded);
}

eng::Task<std::string> ContentPackLoader::_download_to_cache(Json entry, std::string target) {
    const std::weak_ptr<char> life = _life;
    const std::string name = entry_name(entry);
    const std::string url = download_url(_manifest, entry);
    if (!_tt->has("downloadFile")) {
        _record_failure("CP-DOWNLOAD-FN-MISSING", Json{{"name", name}});
        co_return "";
    }
    // The slot is reset before the call, because the host might answer inside it and a later reset
    // would erase that answer. The values follow the declaration order of PendingDownload.
    _download = PendingDownload{entry, target, "", "", false, false, 0};
    Log::print(Log::format("[ContentPack] download start name=%s url=%s cache_target=%s mode=temp", name.c_str(),
                           url.c_str(), target.c_str()));
    auto options = std::make_shared<HostOptions>(Json{{"url", url}});
    options->set("success", _download_ok).set("fail", _download_fail);
    _tt->call("downloadFile", {HostValue(options)});
    const bool answered = co_await _wait(_download.done, DOWNLOAD_TIMEOUT_SEC);
    if (life.expired()) co_return "";
    if (!answered) {
        _record_failure("CP-DOWNLOAD-TIMEOUT",
                        Json{{"name", name}, {"url", url}, {"target", target}, {"timeout_sec", 45}});
        co_return "";
    }
    if (!_download.success) {
        const Json detail{{"name", name}, {"url", url}, {"cache_target", target},
                          {"status_code", _download.status_code}, {"detail", _download.detail}};
        _record_failure(_download.status_code > 0 ? "CP-DOWNLOAD-STATUS" : "CP-DOWNLOAD-FAIL", detail);
        co_return "";
    }
    const std::string temp_path = _download.temp_path;
    const int64_t status = _download.status_code;
    // The temporary file is checked before the purge, so a bad download does not cost the entries
    // already cached.
    const bool valid = co_await _check_file(entry, temp_path, true);
    if (life.expired()) co_return "";
    if (!valid) {
        co_await _delete_if_present(temp_path);
        co_return "";
    }
    co_await _purge_stale(target);
    if (life.expired()) co_return "";
    const std::string saved = co_await _save_temp_to_target(temp_path, target);
    if (life.expired()) co_return "";
    // A failed save is recorded but does not end the preparation: the temporary file has passed
    // its check and can be mounted directly for this session.
    if (saved.empty()) {
        Log::print(Log::format("[ContentPack] cache save skipped; using temp path name=%s temp_path=%s", name.c_str(),
                               temp_path.c_str()));
        co_return temp_path;
    }
    Log::print(Log::format("[ContentPack] download complete name=%s temp_path=%s cache_path=%s status=%lld",
                           name.c_str(), temp_path.c_str(), saved.c_str(), static_cast<long long>(status)));
    co_return saved;
}

eng::Task<std::string> ContentPackLoader::_save_temp_to_target(std::string temp_path, std::string target) {
    const std::weak_ptr<char> life = _life;
    const Json paths{{"temp_path", temp_path}, {"target", target}};
    if (temp_path.empty() || target.empty()) {
        _record_failure("CP-CACHE-SAVE-PATH-EMPTY", paths);
        co_return "";
    }
    // Whatever lies at the target has already failed the cache check, so it is removed before the
    // new file is written.
    co_await _delete_if_present(target);
    if (life.expired()) co_return "";
    const std::shared_ptr<HostObject> saver = _owner_of("saveFile");
    if (!saver) {
        // Without saveFile the synchronous copy is the fallback. It has no callback, so the target
        // is returned at once and _ensure_cached_file verifies it.
        if (!_fs || !_fs->has("copyFileSync")) {
            _record_failure("CP-CACHE-SAVE-FN-MISSING", paths);
            co_return "";
        }
        Log::print(Log::format("[ContentPack] cache copy start temp=%s target=%s", temp_path.c_str(), target.c_str()));
        _fs->call("copyFileSync", {HostValue(temp_path.c_str()), HostValue(target.c_str())});
        co_return target;
    }
    _save = PendingSave{target, "", "", false, false};
    Log::print(Log::format("[ContentPack] cache save start temp=%s target=%s", temp_path.c_str(), target.c_str()));
    auto options = std::make_shared<HostOptions>(Json{{"tempFilePath", temp_path}, {"filePath", target}});
    options->set("success", _save_ok).set("fail", _save_fail);
    saver->call("saveFile", {HostValue(options)});
    const bool answered = co_await _wait(_save.done, SAVE_TIMEOUT_SEC);
    if (life.expired()) co_return "";
    if (!answered) {
        _record_failure("CP-CACHE-SAVE-TIMEOUT", Json{{"temp_path", temp_path}, {"target", target}, {"timeout_sec", 10}});
        co_return "";
    }
    if (!_save.success) {
        _record_failure("CP-CACHE-SAVE-FAIL",
                        Json{{"temp_path", temp_path}, {"target", target}, {"detail", _save.detail}});
        co_return "";
    }
    co_return _save.saved_path;
}

// Passes when the file info could be read and each value the manifest gives matches. A size that
// is missing, zero or negative is not compared, nor is an empty "sha1"; record decides only
// whether a mismatch is stored as a failure.
eng::Task<bool> ContentPackLoader::_check_file(Json entry, std::string path, bool record) {
    const std::weak_ptr<char> life = _life;
    const FileInfo info = co_await _file_info(path);
    if (life.expired()) co_return false;
    const std::string name = entry_name(entry);
    if (!info.ok) {
        if (record) {
            _record_failure("CP-FILE-INFO-FAIL",
                            Json{{"name", name}, {"path", path}, {"reason", info.reason}, {"detail", info.detail}});
        }
        co_return false;
    }
    const int64_t expected_size = whole_of(entry, "size");
    if (expected_size > 0 && expected_size != info.size) {
        if (record) {
            _record_failure("CP-SIZE-MISMATCH",
                            Json{{"name", name}, {"path", path}, {"expected", expected_size}, {"actual", info.size}});
        }
        co_return false;
    }
    // Both digests are lowered, here and in _file_info, so "AB12" in the manifest matches "ab12"
    // from the host.
    const std::string expected_sha1 = lower(text_of(entry, "sha1"));
    if (expected_sha1.empty()) co_return true;
    if (info.sha1 != expected_sha1) {
        if (record) {
            _record_failure("CP-HASH-MISMATCH",
                            Json{{"name", name}, {"path", path}, {"expected", expected_sha1}, {"actual", info.sha1}});
        }
        co_return false;
    }
    co_return true;
}

eng::Task<ContentPackLoader::FileInfo> ContentPackLoader::_file_info(std::string path) {
    const std::weak_ptr<char> life = _life;
    const std::shared_ptr<HostObject> owner = _owner_of("getFileInfo");
    // Without getFileInfo no file can pass _check_file, and _delete_if_present deletes nothing.
    if (!owner) co_return FileInfo{false, -1, "", "api_missing", ""};
    _info = PendingInfo{};
    auto options = std::make_shared<HostOptions>(Json{{"filePath", path}, {"digestAlgorithm", "sha1"}});
    options->set("success", _info_ok).set("fail", _info_fail);
    owner->call("getFileInfo", {HostValue(options)});
    const bool answered = co_await _wait(_info.done, FILE_INFO_TIMEOUT_SEC);
    // Life is tested first because _info belongs to the loader. Destruction also yields "timeout"
    // here, but callers test life before they use the result.
    if (life.expired() || !answered) co_return FileInfo{false, -1, "", "timeout", ""};
    co_return FileInfo{_info.success, _info.size, lower(_info.digest), _info.success ? "" : "callback_fail", _info.detail};
}

eng::Task<void> ContentPackLoader::_purge_stale(std::string spared_target) {
    const std::weak_ptr<char> life = _life;
    const std::string base = _user_data_path();
    if (base.empty() || !_fs || !_fs->has("readdirSync")) co_return;
    const std::string trimmed = strip_trailing_slash(spared_target);
    // Keeps the part after the last slash, since the listing holds bare names. With no slash,
    // find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole text.
    const std::string spared = trimmed.substr(trimmed.find_last_of('/') + 1);
    const std::string prefix = std::string(CACHE_PREFIX) + "-";
    // The names are collected into a vector that lives as long as the loop, so deleting files and
    // suspending in between do not disturb the iteration.
    for (const std::string& name : names_of(_fs->call("readdirSync", {HostValue(base.c_str())}))) {
        // Files without the loader's prefix belong to others in the same directory and are left
        // alone.
        if (name.rfind(prefix, 0) != 0 || name == spared) continue;
        const std::string path = base + "/" + name;
        Log::print(Log::format("[ContentPack] purge stale cache %s", path.c_str()));
        co_await _delete_if_present(path);
        if (life.expired()) co_return;
    }
}

eng::Task<void> ContentPackLoader::_delete_if_present(std::string path) {
    const std::weak_ptr<char> life = _life;
    if (path.empty()) co_return;
    // This lookup reuses the _info slot, so it must not overlap another file check. Any failed
    // lookup, a timeout included, skips the deletion.
    const FileInfo info = co_await _file_info(path);
    if (life.expired()) co_return;
    if (!info.ok) {
        Log::print(Log::format("[ContentPack] skip delete missing path=%s reason=%s", path.c_str(), info.reason.c_str()));
        co_return;
    }
    if (_fs && _fs->has("unlinkSync")) _fs->call("unlinkSync", {HostValue(path.c_str())});
}

}  // namespace lm
