// One release call for every class-wide picture and mask cache of the game. Each cache registers its
// own release once (a static registration beside the cache), so the caller that frees memory names no
// cache: a run restart and the way back to the lobby release everything, a new day keeps only what the
// day's stones draw with.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace lm {

class StoneData;

class RuntimeCacheRelease {
public:
    RuntimeCacheRelease() = delete;

    // The stones whose pictures stay (empty: release everything, forgetting missing files too).
    using Keep = std::vector<const StoneData*>;
    using Release = std::function<void(const Keep& keep)>;

    // Registers a cache under a name (a second registration under the same name replaces the first).
    // Returns true, so it can initialise a static beside the cache.
    static bool add(const std::string& name, Release release);
    // Calls every registered release, in the order they were added.
    static void release(const Keep& keep = {});
    static std::vector<std::string> registered_names();
};

}  // namespace lm
