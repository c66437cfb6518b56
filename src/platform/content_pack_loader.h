// Makes the game's content ready before the lobby opens. Where all content ships with the game (the
// desktop build, and any build without a manifest or a Douyin host interface) it plays a short
// scripted progress and announces the content ready. On the Douyin host it reads the content pack
// manifest, finds each required pack in the host-side cache or downloads it through the host, checks
// its size and SHA-1 through the host's file system, stores it under a versioned name, removes stale
// entries and mounts it over the packaged files. The loading screen makes one per attempt, as its
// child, and starts it; the loader ends every start with exactly one content_ready or failed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/ui/node.h"
#include "platform/host_value.h"

namespace lm {

class HostObject;
class PlatformEnvironment;

class ContentPackLoader : public eng::Node {
public:
    static constexpr const char* MANIFEST_PATH = "content-pack-manifest.json";
    static constexpr const char* CACHE_PREFIX = "lumatra-content";
    static constexpr const char* FAILURE_MESSAGE = "网络开小差了，轻点重试";
    // The cache key of an entry with neither "cacheKey" nor "name".
    static constexpr const char* DEFAULT_CACHE_KEY = "content-pack.bin";
    static constexpr double DOWNLOAD_TIMEOUT_SEC = 45.0;
    static constexpr double SAVE_TIMEOUT_SEC = 10.0;
    static constexpr double FILE_INFO_TIMEOUT_SEC = 8.0;
    static constexpr double LOCAL_STEP_SEC = 0.08;

    explicit ContentPackLoader(PlatformEnvironment& environment);
    const char* class_name() const override { return "ContentPackLoader"; }

    // Runs the whole preparation once, over later frames.
    void start();

    eng::Signal<double, const std::string&> progress_changed;
    eng::Signal<const std::string&> failed;
    eng::Signal<> content_ready;

    const std::string& get_last_failure_code() const { return _failure_code; }
    // "" without a code; else the code, a blank and the detail's JSON text.
    std::string get_last_failure_summary() const;

    // ---- The manifest's derived values ---------------------------------------------------------------
    static std::string download_url(const eng::Json& manifest, const eng::Json& entry);
    // The versioned cache entry under the host's user data path; "" without one.
    static std::string cache_entry_path(const std::string& user_data_path, const eng::Json& manifest,
                                        const eng::Json& entry);
    // What the mount is handed: "ttfile://" paths unchanged, others with a leading "/".
    static std::string pack_path_of(const std::string& host_path);
    // The detail text of a host answer's first argument.
    static std::string failure_detail_text(const HostValue& answer);

private:
    struct PendingDownload {
        eng::Json entry;
        std::string target, temp_path, detail;
        bool done = false, success = false;
        int64_t status_code = 0;
    };
    struct PendingSave {
        std::string target, saved_path, detail;
        bool done = false, success = false;
    };
    struct PendingInfo {
        std::string digest, detail;
        int64_t size = -1;
        bool done = false, success = false;
    };
    struct FileInfo {
        bool ok = false;
        int64_t size = -1;
        std::string sha1, reason, detail;
    };

    eng::Task<void> _run();
    eng::Task<void> _finish_locally();
    eng::Task<std::string> _ensure_cached_file(eng::Json entry);
    eng::Task<std::string> _download_to_cache(eng::Json entry, std::string target);
    eng::Task<std::string> _save_temp_to_target(std::string temp_path, std::string target);
    eng::Task<bool> _check_file(eng::Json entry, std::string path, bool record);
    eng::Task<FileInfo> _file_info(std::string path);
    eng::Task<void> _purge_stale(std::string spared_target);
    eng::Task<void> _delete_if_present(std::string path);
    bool _mount(const eng::Json& entry, const std::string& pack_path);
    // Frames until done or the time is up; false on time-out (or when no frames will come).
    eng::Task<bool> _wait(const bool& done, double timeout_sec);
    eng::Task<void> _sleep(double seconds);

    std::string _user_data_path() const;
    // The host interface's operation, else the file system manager's; nullptr when neither has it.
    std::shared_ptr<HostObject> _owner_of(const char* operation) const;
    void _make_callbacks();
    void _record_failure(const std::string& code, const eng::Json& detail);
    void _clear_failure();
    void _fail(const std::string& message);
    void _report(double progress, const std::string& text);

    PlatformEnvironment& _env;
    eng::Json _manifest = eng::Json::object();
    std::shared_ptr<HostObject> _tt;
    std::shared_ptr<HostObject> _fs;
    PendingDownload _download;
    PendingSave _save;
    PendingInfo _info;
    bool _callbacks_made = false;
    HostValue _download_ok, _download_fail, _save_ok, _save_fail, _info_ok, _info_fail;
    std::string _failure_message, _failure_code;
    eng::Json _failure_detail = eng::Json::object();
    bool _started = false;
    eng::Task<void> _task;
    std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace lm
