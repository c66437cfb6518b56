#include "engine/core/json_object_map.h"

#include <chrono>
#include <random>

namespace eng::json_object_map_detail {

uint64_t hash_seed() {
    static const uint64_t seed = [] {
        uint64_t drawn = 0;
        try {
            std::random_device device;
            drawn = (static_cast<uint64_t>(device()) << 32) ^ device();
        } catch (...) {
            // No entropy source: the clock alone still varies between processes.
        }
        const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return (drawn ^ now) | 1;
    }();
    return seed;
}

}  // namespace eng::json_object_map_detail
