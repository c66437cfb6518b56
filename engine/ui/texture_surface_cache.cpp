#include "engine/ui/texture_surface_cache.h"

#include <cairo.h>

#include <iterator>

namespace eng {

namespace {

size_t surface_bytes(cairo_surface_t* s) {
    return static_cast<size_t>(cairo_image_surface_get_stride(s)) *
           static_cast<size_t>(cairo_image_surface_get_height(s));
}

}  // namespace

TextureSurfaceCache& TextureSurfaceCache::shared() {
    static TextureSurfaceCache cache;
    return cache;
}

TextureSurfaceCache::TextureSurfaceCache(size_t budget_bytes) : _budget(budget_bytes) {}

SurfaceRef TextureSurfaceCache::surface(const Texture& texture, const Color& tint) {
    auto image = texture.image();
    if (!image || image->empty()) return nullptr;
    const Key key{texture.id(), static_cast<float>(tint.r), static_cast<float>(tint.g), static_cast<float>(tint.b)};
    auto found = _index.find(key);
    if (found != _index.end()) {
        auto it = found->second;
        if (it->version == texture.version()) {
            _order.splice(_order.begin(), _order, it);
            return it->surface;
        }
        // A picture that says which part of it changed is converted there only, in place when no painter
        // still holds the surface.
        const auto changed = texture.changed_since(it->version);
        if (changed && it->surface.use_count() == 1 &&
            SurfaceConversion::update_surface(it->surface.get(), *image, Color(tint.r, tint.g, tint.b, 1.0),
                                              *changed)) {
            it->version = texture.version();
            ++_updates;
            _order.splice(_order.begin(), _order, it);
            return it->surface;
        }
        _bytes -= it->bytes;
        _order.erase(it);
        _index.erase(found);
    }
    // A surface converted where the picture was decoded serves an untinted draw; nothing else needs it.
    SurfaceRef made = texture.take_converted_surface();
    const bool plain = key == Key{texture.id(), 1.0f, 1.0f, 1.0f};
    if (!made || !plain) {
        made = SurfaceConversion::to_surface(*image, Color(tint.r, tint.g, tint.b, 1.0));
        if (!made) return nullptr;
        ++_conversions;
    }
    _store(key, texture, made);
    return made;
}

void TextureSurfaceCache::put(const Texture& texture, SurfaceRef surface) {
    if (!surface || texture.is_null()) return;
    const Key key{texture.id(), 1.0f, 1.0f, 1.0f};
    auto found = _index.find(key);
    if (found != _index.end()) {
        _bytes -= found->second->bytes;
        _order.erase(found->second);
        _index.erase(found);
    }
    _store(key, texture, std::move(surface));
}

void TextureSurfaceCache::_store(const Key& key, const Texture& texture, SurfaceRef surface) {
    Entry e;
    e.key = key;
    e.version = texture.version();
    e.bytes = surface_bytes(surface.get());
    e.surface = std::move(surface);
    e.life = texture.life();
    _bytes += e.bytes;
    _order.push_front(std::move(e));
    _index[key] = _order.begin();
    _trim();
}

void TextureSurfaceCache::_trim() {
    if (_bytes <= _budget) return;
    // Pictures of textures that are gone go first, oldest first: nothing can draw them again.
    for (auto it = std::prev(_order.end()); _bytes > _budget && it != _order.begin();) {
        auto at = it--;
        if (!at->life.expired()) continue;
        _bytes -= at->bytes;
        _index.erase(at->key);
        _order.erase(at);
    }
    // The newest entry always stays, even when it alone is over the budget.
    while (_bytes > _budget && _order.size() > 1) {
        Entry& last = _order.back();
        _bytes -= last.bytes;
        _index.erase(last.key);
        _order.pop_back();
    }
}

void TextureSurfaceCache::clear() {
    _order.clear();
    _index.clear();
    _bytes = 0;
    _conversions = 0;
    _updates = 0;
}

}  // namespace eng
