// Shades textures through materials and keeps each result until one of its inputs changes: the
// material's version, any texture uniform's picture, the shaded texture's picture or the set of registered
// shaders. A new material whose shader, uniforms and pictures match a kept result's shares its picture
// (views make a new material per binding). Row shaders run over a small worker pool (joined before shade returns, so callers stay on one
// thread), re-shade only the rectangle their inputs say changed, grown by the shader's sampling radius,
// and are evaluated at the drawn size when that is smaller than the texture. The canvas then scales the
// result like any texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/image.h"
#include "engine/ui/channel_plane_cache.h"
#include "engine/ui/material.h"
#include "engine/ui/pixel_rect.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/shader_row.h"
#include "engine/ui/texture.h"
#include "engine/ui/worker_pool.h"

namespace eng {

class MaterialEvaluator {
public:
    static constexpr int MAX_THREADS = 8;
    // Drawn sizes are rounded up to sixteenths of the texture, so a small change of size reuses a result.
    static constexpr int SIZE_STEPS = 16;
    // Results kept after their material is gone, for new materials over the same inputs: at most this
    // many and this many bytes of pictures (a shaded stone-view sprite is up to about 1 MB).
    static constexpr size_t MAX_UNOWNED = 24;
    static constexpr size_t MAX_UNOWNED_BYTES = 16u << 20;

    static MaterialEvaluator& shared();
    MaterialEvaluator();
    ~MaterialEvaluator();
    MaterialEvaluator(const MaterialEvaluator&) = delete;
    MaterialEvaluator& operator=(const MaterialEvaluator&) = delete;

    // Shading.
    // The texture shaded by the material at the texture's size, or the texture itself when there is no
    // material or its shader is not registered.
    Texture shade(const MaterialRef& material, const Texture& texture);
    // The same, for a texture drawn at `drawn_size` device pixels (the whole texture, whatever part of it
    // is shown): a row shader is evaluated at that size when it is smaller (see shading_size). Per-texel
    // shaders always run at the texture's size.
    Texture shade(const MaterialRef& material, const Texture& texture, Vec2f drawn_size);
    // The size a width × height texture drawn at drawn_size is shaded at: its own size when drawn as large
    // or larger, else both sides scaled by the larger drawn fraction rounded up to a sixteenth.
    static std::pair<int, int> shading_size(int width, int height, Vec2f drawn_size);

    // One evaluation without caching, at the source's size or at width × height: every pixel through the
    // material's shader. Null when the shader is not registered, cannot shade, or the source is empty.
    std::shared_ptr<Image> evaluate(const Material& material, const Texture& source);
    std::shared_ptr<Image> evaluate(const Material& material, const Texture& source, int width, int height);

    // Threads: the caller plus workers. 0 picks the default, min(hardware threads, MAX_THREADS).
    void set_thread_count(int threads);
    int thread_count() const { return _threads; }

    // Counters since the last clear: evaluations (whole or of a rectangle), those of a rectangle only, the
    // pixels they shaded, and new materials that found their picture made by another one.
    size_t evaluations() const { return _evaluations; }
    size_t region_evaluations() const { return _region_evaluations; }
    size_t reuses() const { return _reuses; }
    int64_t shaded_pixels() const { return _shaded_pixels; }
    size_t size() const { return _entries.size(); }
    // Bytes of the kept results' pictures.
    size_t result_bytes() const;
    // Drops every kept result and plane and zeroes the counters.
    void clear();
    ChannelPlaneCache& planes() { return _planes; }

private:
    struct Input {
        std::string name;
        int64_t id = 0;
        int64_t version = 0;
        bool operator==(const Input&) const = default;
    };
    // What a material shades with, apart from its identity: a new material over the same inputs finds
    // the picture an earlier one made.
    struct Content {
        std::string shader_id;
        std::vector<std::pair<std::string, UniformValue>> values;  // the uniforms that are not textures
        bool operator==(const Content&) const = default;
    };
    struct Entry {
        std::weak_ptr<Material> material;
        int64_t material_version = 0;
        int64_t registry_version = 0;
        int64_t source_version = 0;
        std::vector<Input> inputs;
        Content content;
        Texture result;
        uint64_t used = 0;
    };
    using Key = std::tuple<int64_t, int64_t, int, int>;  // material id, texture id, shaded size

    // A shader made ready for one evaluation: its row (or texel) function and declared radii.
    struct Prepared {
        RowFunction rows;
        PixelFunction texels;
        std::map<std::string, Vec2f> radii;
        explicit operator bool() const { return rows || texels; }
    };
    struct Change {
        std::string name;
        Texture texture;
        int64_t since = 0;
    };

    static std::vector<Input> _inputs_of(const Material& material);
    static Content _content_of(const Material& material);
    void _record(Entry& e, const Material& material, const Texture& source, std::vector<Input> inputs);
    Prepared _prepare(const ShaderRegistry::Entry& program, const Material& material, const Texture& source, int width,
                      int height);
    // The rectangle to shade again for these changes, or nothing when everything must be shaded.
    static std::optional<PixelRect> _region(const Prepared& prepared, const std::vector<Change>& changes, int width,
                                            int height);
    void _run(const Prepared& prepared, const Image& source, Image& out, const PixelRect& region);
    void _shade_rows(const RowFunction& fn, const Image& source, Image& out, const PixelRect& region);
    void _forget_other_sizes(const Key& key);
    void _sweep();

    std::map<Key, Entry> _entries;
    ChannelPlaneCache _planes;
    std::unique_ptr<WorkerPool> _pool;
    std::vector<ShaderRow> _rows;  // one per thread
    int _threads;
    uint64_t _clock = 0;
    size_t _evaluations = 0;
    size_t _region_evaluations = 0;
    size_t _reuses = 0;
    int64_t _shaded_pixels = 0;
};

}  // namespace eng
