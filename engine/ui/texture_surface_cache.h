// Keeps the premultiplied Cairo surfaces of textures (and of tinted copies) between frames, so a
// texture's picture is converted once per change rather than once per draw. Bounded by bytes, least
// recently used first out, after the pictures of textures no longer alive; entries follow the texture's id and version, and a new picture that says which
// rectangle changed is converted only there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <tuple>

#include "engine/core/color.h"
#include "engine/ui/surface_conversion.h"
#include "engine/ui/texture.h"

namespace eng {

class TextureSurfaceCache {
public:
    // A frame draws from a few MB of surfaces (a stone view's shell and field, the screen's art); the
    // rest of the budget keeps pictures of screens just left.
    static constexpr size_t DEFAULT_BUDGET_BYTES = 48u << 20;

    static TextureSurfaceCache& shared();

    explicit TextureSurfaceCache(size_t budget_bytes = DEFAULT_BUDGET_BYTES);

    // The texture's surface, its colour channels multiplied by the tint's red, green and blue (alpha is
    // left to the painter: it scales a premultiplied picture evenly). Null for a texture without a picture.
    SurfaceRef surface(const Texture& texture, const Color& tint = Color(1, 1, 1, 1));
    // Hands over a surface already holding the texture's current picture (a render target's own
    // drawing), so the next draw needs no conversion.
    void put(const Texture& texture, SurfaceRef surface);

    size_t size() const { return _order.size(); }
    size_t bytes() const { return _bytes; }
    void clear();
    // Whole conversions, and conversions of only the changed part of a picture, since the last clear.
    size_t conversions() const { return _conversions; }
    size_t updates() const { return _updates; }

private:
    using Key = std::tuple<int64_t, float, float, float>;
    struct Entry {
        Key key;
        int64_t version = 0;
        SurfaceRef surface;
        size_t bytes = 0;
        std::weak_ptr<const void> life;  // the texture's: once it expires the entry is never asked for
    };
    void _store(const Key& key, const Texture& texture, SurfaceRef surface);
    void _trim();

    size_t _budget;
    size_t _bytes = 0;
    size_t _conversions = 0;
    size_t _updates = 0;
    std::list<Entry> _order;  // most recently used first
    std::map<Key, std::list<Entry>::iterator> _index;
};

}  // namespace eng
