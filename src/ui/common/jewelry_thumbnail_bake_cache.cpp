/*
 * Keeps baked jewelry thumbnails for reuse, under a text key built from the content that shaped
 * them. A caller builds the key, looks it up, and on a miss bakes a render target, counts the bake
 * and stores it. The targets are owned by a cache node under the scene root, while one
 * process-wide state holds weak references to them and the order of use. Storing trims the least
 * recently used, and leaving the tree or an explicit release empties the cache.
 */
#include "ui/common/jewelry_thumbnail_bake_cache.h"

#include <algorithm>
#include <cinttypes>
#include <memory>

#include "data/jewelry_data.h"
#include "engine/core/hash.h"
#include "engine/core/json_reader.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/scene_tree.h"

namespace lm {

namespace {

// A real key field: the value × 100000 rounded halves away from zero (saturating, so a value read from a
// tampered save cannot overflow).
long long fixed(double value) { return static_cast<long long>(eng::round_half_away(value * 100000.0)); }

// Stable for the process: the same content always dumps to the same text.
long long content_hash(const eng::Json& value) {
    return static_cast<long long>(eng::Hash::fnv1a32(eng::JsonReader::dump_compact(value)));
}

// Hashes the snapshots in order as one text. The newline after each keeps their borders in the
// hash: without it, 1 followed by 23 would equal 12 followed by 3.
long long snapshots_hash(const std::vector<eng::Json>& snapshots) {
    uint32_t h = eng::Hash::FNV_OFFSET;
    for (const eng::Json& snapshot : snapshots) {
        const std::string text = eng::JsonReader::dump_compact(snapshot) + "\n";
        for (char c : text) {
            // The cast to uint8_t keeps bytes from 0x80 up from being sign-extended into the upper
            // bits of the hash.
            h ^= static_cast<uint8_t>(c);
            h *= eng::Hash::FNV_PRIME;
        }
    }
    return static_cast<long long>(h);
}

}  // namespace

JewelryThumbnailBakeCache::JewelryThumbnailBakeCache() : eng::Node(NODE_NAME) {}

// Made on first use and shared by all the static methods, so the cache works before any node
// exists.
JewelryThumbnailBakeCache::State& JewelryThumbnailBakeCache::_state() {
    static State state;
    return state;
}

// Pieces with equal keys share a picture, so anything that changes the baked look belongs in here.
// Reals are compared to five decimals: 0.123456 and 0.123461 both become 12346. Null gives an
// empty key, which find, count_bake and store all turn away.
std::string JewelryThumbnailBakeCache::key_for(const JewelryData* jewelry) {
    if (!jewelry) return {};
    const JewelryData& j = *jewelry;
    return eng::Log::format(
        "v%lld|bp=%lld|seed=%lld|tier=%lld|variant=%lld|offset=%lld,%lld|shape=%lld|pos=%lld,%lld|scale=%lld|rot=%lld|"
        "stone=%lld|snap=%lld",
        static_cast<long long>(BAKE_CACHE_VERSION), static_cast<long long>(j.blueprint_id),
        static_cast<long long>(j.source_seed), static_cast<long long>(j.source_base_tier),
        static_cast<long long>(j.source_base_variant), fixed(j.source_base_offset_uv.x),
        fixed(j.source_base_offset_uv.y), static_cast<long long>(j.shape_instance_id), fixed(j.shape_position.x),
        fixed(j.shape_position.y), fixed(j.shape_scale), fixed(j.shape_rotation), content_hash(j.source_stone_dict),
        snapshots_hash(j.layer_snapshots));
}

// Moves the key to the back, or adds it there, so each key appears once and the front is the least
// recently used.
void JewelryThumbnailBakeCache::_touch(const std::string& key) {
    State& s = _state();
    s.order.erase(std::remove(s.order.begin(), s.order.end(), key), s.order.end());
    s.order.push_back(key);
}

eng::Texture JewelryThumbnailBakeCache::find(const std::string& key) {
    if (key.empty()) return {};
    State& s = _state();
    auto it = s.entries.find(key);
    if (it == s.entries.end()) return {};
    eng::RenderTarget* target = it->second.get();
    // The references are weak, so a target may be gone or about to go. Its key leaves both the map
    // and the order, and the caller sees a plain miss.
    if (!target || target->is_queued_for_deletion()) {
        s.entries.erase(it);
        s.order.erase(std::remove(s.order.begin(), s.order.end(), key), s.order.end());
        return {};
    }
    _touch(key);
    return target->texture();
}

// Counts outlive eviction and the node's leaving the tree, so a piece baked again after being
// trimmed shows 2.
void JewelryThumbnailBakeCache::count_bake(const std::string& key) {
    if (!key.empty()) ++_state().bake_counts[key];
}

// Takes over the target by moving it under the cache node. The early refusals leave it with its
// present owner, so the caller has to check the result.
bool JewelryThumbnailBakeCache::store(const std::string& key, eng::RenderTarget* target, eng::SceneTree* tree) {
    if (key.empty() || !target || !tree || !tree->root() || target->texture().is_null()) return false;
    State& s = _state();
    JewelryThumbnailBakeCache* cache_root = s.root.get();
    // The node may have gone with an earlier tree, so it is made anew when missing or detached.
    // The tree owns it, and the state only refers to it.
    if (!cache_root || !cache_root->is_inside_tree()) {
        cache_root = tree->root()->add(std::make_unique<JewelryThumbnailBakeCache>());
        if (!cache_root) return false;
        s.root = eng::WeakRef<JewelryThumbnailBakeCache>(cache_root);
    }
    if (!target->reparent(cache_root)) return false;
    auto old = s.entries.find(key);
    if (old != s.entries.end()) {
        eng::RenderTarget* previous = old->second.get();
        // Storing the same target again under its key must not free it.
        if (previous && previous != target) previous->queue_free();
    }
    s.entries[key] = eng::WeakRef<eng::RenderTarget>(target);
    // Touched before trimming, so the new entry is the last candidate for removal.
    _touch(key);
    _trim();
    return true;
}

void JewelryThumbnailBakeCache::_trim() {
    State& s = _state();
    while (s.order.size() > MAX_BAKED_BODY_CACHE_ENTRIES) {
        const std::string oldest = s.order.front();
        s.order.erase(s.order.begin());
        auto it = s.entries.find(oldest);
        // A key without an entry needs nothing freed; dropping it from the order is enough.
        if (it == s.entries.end()) continue;
        // Freed at the end of the frame; views that show it keep their own reference to its picture.
        if (eng::RenderTarget* target = it->second.get()) target->queue_free();
        s.entries.erase(it);
    }
}

void JewelryThumbnailBakeCache::release() {
    State& s = _state();
    if (JewelryThumbnailBakeCache* cache_root = s.root.get()) {
        if (eng::Node* parent = cache_root->parent()) {
            // Leaving the tree empties the map; the node and every cached target go now.
            std::unique_ptr<eng::Node> detached = parent->remove_child(cache_root);
            detached.reset();
        }
    }
    // Cleared here as well, for the case where the node was already gone or had no parent. The
    // bake counts are reset only here.
    s.entries.clear();
    s.order.clear();
    s.root.reset();
    s.bake_counts.clear();
}

JewelryThumbnailBakeCache* JewelryThumbnailBakeCache::root() { return _state().root.get(); }

// Counts entries, including those whose target has died but has not yet been dropped.
size_t JewelryThumbnailBakeCache::size() { return _state().entries.size(); }

int64_t JewelryThumbnailBakeCache::bake_count(const std::string& key) {
    const State& s = _state();
    // Looked up with find, so asking about an unknown key does not add it.
    auto it = s.bake_counts.find(key);
    return it == s.bake_counts.end() ? 0 : it->second;
}

// Least recently used first.
std::vector<std::string> JewelryThumbnailBakeCache::keys() { return _state().order; }

void JewelryThumbnailBakeCache::_exit_tree() {
    State& s = _state();
    // Only the current cache node may clear the state; an older one leaving late would otherwise
    // wipe its successor's entries.
    if (s.root.get() != this) return;
    s.entries.clear();
    s.order.clear();
    s.root.reset();
}

}  // namespace lm
