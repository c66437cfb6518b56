// Shades textures through materials at the texture's own resolution and keeps each result until one of
// its inputs changes: the material's version, any texture uniform's picture, the shaded texture's picture
// or the set of registered shaders. The canvas then scales the result like any texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/image.h"
#include "engine/ui/material.h"
#include "engine/ui/texture.h"

namespace eng {

class MaterialEvaluator {
public:
    static MaterialEvaluator& shared();

    // The texture shaded by the material, or the texture itself when there is no material or its shader
    // is not registered.
    Texture shade(const MaterialRef& material, const Texture& texture);

    // One evaluation without caching: every pixel of the source through the material's shader. Null when
    // the shader is not registered or the source is empty.
    static std::shared_ptr<Image> evaluate(const Material& material, const Texture& source);

    // Evaluations done since the last clear (for tests of the cache).
    size_t evaluations() const { return _evaluations; }
    size_t size() const { return _entries.size(); }
    void clear();

private:
    struct Entry {
        std::weak_ptr<Material> material;
        std::vector<std::pair<int64_t, int64_t>> signature;
        int64_t texture_version = 0;
        int64_t registry_version = 0;
        Texture result;
    };
    void _sweep();

    std::map<std::pair<int64_t, int64_t>, Entry> _entries;  // by (material id, texture id)
    size_t _evaluations = 0;
    size_t _stores_since_sweep = 0;
};

}  // namespace eng
