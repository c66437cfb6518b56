/*
 * Hands out shared float planes keyed by texture id and channel, reusing, patching or rebuilding
 * them according to the texture's version. A call counter serves both as the recency stamp and as
 * the timer for sweeping out entries of dead textures. The byte total is adjusted whenever an
 * entry is added or erased, and trimming relies on it.
 */
#include "engine/ui/channel_plane_cache.h"

namespace eng {

ChannelPlaneCache::ChannelPlaneCache(size_t budget_bytes) : _budget(budget_bytes) {}

std::shared_ptr<const ChannelPlane> ChannelPlaneCache::plane(const Texture& texture, int channel) {
    static const auto ZERO = std::make_shared<const ChannelPlane>(0.0f);
    auto image = texture.image();
    if (!image || image->empty()) return ZERO;
    // Every 32nd request that has a picture sweeps.
    if ((++_clock & 31) == 0) _sweep();
    const Key key(texture.id(), channel);
    auto found = _entries.find(key);
    if (found != _entries.end()) {
        Entry& e = found->second;
        e.used = _clock;
        if (e.version == texture.version()) return e.plane;
        const auto changed = texture.changed_since(e.version);
        // A plane still held by an earlier evaluation's closure is never written under it.
        if (changed && e.plane.use_count() == 1) {
            e.plane->update(*image, *changed);
            e.version = texture.version();
            ++_updates;
            return e.plane;
        }
        // Reached when the changed area is unknown or the plane is still held elsewhere; holders
        // keep the old plane alive through their own pointers.
        _bytes -= e.plane->bytes();
        _entries.erase(found);
    }
    Entry e;
    e.life = texture.life();
    e.version = texture.version();
    e.plane = std::make_shared<ChannelPlane>(*image, channel);
    e.used = _clock;
    ++_builds;
    _bytes += e.plane->bytes();
    auto plane = e.plane;
    _entries.emplace(key, std::move(e));
    if (_bytes > _budget) _trim(key);
    return plane;
}

void ChannelPlaneCache::_sweep() {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.life.expired()) {
            _bytes -= it->second.plane->bytes();
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

void ChannelPlaneCache::_trim(const Key& keep) {
    _sweep();
    while (_bytes > _budget) {
        auto oldest = _entries.end();
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            // Erasing a plane held outside the cache would free no memory, so those are passed
            // over and the total may stay above the budget.
            if (it->first == keep || it->second.plane.use_count() > 1) continue;
            if (oldest == _entries.end() || it->second.used < oldest->second.used) oldest = it;
        }
        if (oldest == _entries.end()) return;
        _bytes -= oldest->second.plane->bytes();
        _entries.erase(oldest);
    }
}

void ChannelPlaneCache::clear() {
    _entries.clear();
    _bytes = 0;
    _clock = 0;
    _builds = 0;
    _updates = 0;
}

}  // namespace eng
