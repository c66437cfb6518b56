// Keeps the float planes of the texture channels that row pixel functions read, from one evaluation to
// the next, and brings a plane up to date from the rectangle its texture says changed, so a mask painted
// in one corner costs one corner. Entries die with their texture; beyond a byte budget the least recently
// used planes go first. Used on the calling thread, before the rows are shaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "engine/ui/channel_plane.h"
#include "engine/ui/texture.h"

namespace eng {

class ChannelPlaneCache {
public:
    // A stone view reads about 3 MB of planes a frame (its masks and shell picture); the rest keeps the
    // planes of the pictures shaded lately.
    static constexpr size_t DEFAULT_BUDGET_BYTES = 32u << 20;

    explicit ChannelPlaneCache(size_t budget_bytes = DEFAULT_BUDGET_BYTES);

    // Channel 0..3 of the texture's current picture; a texture without a picture reads zero.
    std::shared_ptr<const ChannelPlane> plane(const Texture& texture, int channel);

    size_t size() const { return _entries.size(); }
    size_t bytes() const { return _bytes; }
    void clear();
    // Planes made from a whole picture, and planes brought up to date by a changed rectangle, since the
    // last clear.
    size_t builds() const { return _builds; }
    size_t updates() const { return _updates; }

private:
    struct Entry {
        std::weak_ptr<const void> life;
        int64_t version = 0;
        std::shared_ptr<ChannelPlane> plane;
        uint64_t used = 0;
    };
    using Key = std::pair<int64_t, int>;
    void _sweep();
    void _trim(const Key& keep);

    size_t _budget;
    size_t _bytes = 0;
    uint64_t _clock = 0;
    size_t _builds = 0;
    size_t _updates = 0;
    std::map<Key, Entry> _entries;  // by (texture id, channel)
};

}  // namespace eng
