/*
 * Warns about a path only when it is new to a process-wide set, so a repeat returns false even
 * with another owner or reason.
 */
#include "engine/core/unusable_file_log.h"

#include <mutex>
#include <unordered_set>

#include "engine/core/log.h"

namespace eng {

namespace {

struct Reported {
    std::mutex mutex;
    std::unordered_set<std::string> paths;
};

Reported& reported() {
    static Reported r;
    return r;
}

}  // namespace

bool UnusableFileLog::report(const std::string& owner, const std::string& what, const std::string& path,
                             const std::string& why) {
    Reported& r = reported();
    {
        // The insert under the lock picks one winner among racing threads; the lock is released
        // before logging.
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.paths.insert(path).second) return false;
    }
    Log::warning("[" + owner + "] Cannot use " + what + " " + path + ": " + why);
    return true;
}

void UnusableFileLog::reset_for_tests() {
    Reported& r = reported();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.paths.clear();
}

}  // namespace eng
