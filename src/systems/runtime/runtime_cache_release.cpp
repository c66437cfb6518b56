#include "systems/runtime/runtime_cache_release.h"

#include <utility>

namespace lm {

namespace {

struct Entry {
    std::string name;
    RuntimeCacheRelease::Release release;
};

// Built on first use: registrations run during static initialisation, in any order.
std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

}  // namespace

bool RuntimeCacheRelease::add(const std::string& name, Release release) {
    for (Entry& entry : entries()) {
        if (entry.name == name) {
            entry.release = std::move(release);
            return true;
        }
    }
    entries().push_back({name, std::move(release)});
    return true;
}

void RuntimeCacheRelease::release(const Keep& keep) {
    // A copy: a release may register again without invalidating the walk.
    const std::vector<Entry> list = entries();
    for (const Entry& entry : list) {
        if (entry.release) entry.release(keep);
    }
}

std::vector<std::string> RuntimeCacheRelease::registered_names() {
    std::vector<std::string> names;
    for (const Entry& entry : entries()) names.push_back(entry.name);
    return names;
}

}  // namespace lm
