/*
 * Runs registered shaders over textures on the CPU and keeps the results in _entries, keyed by
 * material id, texture id and output size. shade looks there first: unchanged inputs return the
 * stored result, changed texture contents re-shade only the region they can reach if that is
 * known, and other changes shade the whole picture. A new key may take over the picture of another
 * entry with equal inputs. evaluate bypasses the stored results, but shares _prepare and _run with
 * shade. The entries, clock, counters and row buffers are used without a lock, so calls on one
 * evaluator must not overlap.
 */
#include "engine/ui/material_evaluator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <thread>

#include "engine/ui/shader_inputs.h"
#include "engine/ui/texture_sampler.h"

namespace eng {

namespace {

// Below this many pixels a job stays on the calling thread: waking the workers costs more.
constexpr int64_t PARALLEL_PIXELS = 2048;

// Clamps before the cast, because converting an out-of-range value to uint8_t is undefined. Adding
// 0.5 rounds to the nearest step: 0.25 gives 63.75, then 64.25, and is stored as 64.
inline uint8_t to_byte(double v) {
    if (!(v > 0.0)) return 0;  // also NaN
    if (v >= 1.0) return 255;
    return static_cast<uint8_t>(v * 255.0 + 0.5);
}

inline uint8_t to_byte(float v) {
    v = v > 0.0f ? v : 0.0f;  // also NaN
    v = v < 1.0f ? v : 1.0f;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

int default_threads() {
    const unsigned hw = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 when the count is unknown; that means one thread here.
    const int n = hw == 0 ? 1 : static_cast<int>(hw);
    return n > MaterialEvaluator::MAX_THREADS ? MaterialEvaluator::MAX_THREADS : n;
}

// The output columns (or rows) whose reads of an input `in` texels long, `radius` UV from the pixel, can
// touch the changed texels [c0, c1): a bilinear read touches the texels less than one away from its
// position, and a read that clamps at an edge touches the edge texel from anywhere beyond. One more pixel
// on each side absorbs float rounding in where the reads fall.
std::pair<int, int> grow_span(int c0, int c1, int in, double radius, int out) {
    // With in and out both 100, radius 0 and texel 10 changed (c0 10, c1 11), lo is 0.095 and hi
    // 0.115, which gives the columns [9, 12). A radius of 0.02 widens that to [7, 14). At an edge,
    // the huge values take in everything beyond it.
    const double lo = c0 <= 0 ? -1e30 : (c0 - 0.5) / in - radius;
    const double hi = c1 >= in ? 1e30 : (c1 + 0.5) / in + radius;
    // The 1e-4 pulls both ends slightly inwards, so that noise around a whole number doesn't add a
    // further pixel.
    const double a = std::floor(lo * out - 0.5 + 1e-4);
    const double b = std::ceil(hi * out - 0.5 - 1e-4) + 1.0;
    // Compared as double before the cast, since a value such as 1e30 doesn't fit an int.
    const int first = a < 0.0 ? 0 : (a > out ? out : static_cast<int>(a));
    const int end = b < 0.0 ? 0 : (b > out ? out : static_cast<int>(b));
    return {first, end};
}

}  // namespace

MaterialEvaluator& MaterialEvaluator::shared() {
    static MaterialEvaluator evaluator;
    return evaluator;
}

MaterialEvaluator::MaterialEvaluator() : _threads(default_threads()) {}

MaterialEvaluator::~MaterialEvaluator() = default;

void MaterialEvaluator::set_thread_count(int threads) {
    threads = threads <= 0 ? default_threads() : (threads > MAX_THREADS ? MAX_THREADS : threads);
    if (threads == _threads) return;
    _threads = threads;
    // The next parallel job in _shade_rows builds a pool with the new count.
    _pool.reset();
}

std::pair<int, int> MaterialEvaluator::shading_size(int width, int height, Vec2f drawn_size) {
    if (width <= 0 || height <= 0) return {width, height};
    const double fx = drawn_size.x / static_cast<double>(width);
    const double fy = drawn_size.y / static_cast<double>(height);
    // The larger ratio serves both axes, which keeps the proportions and leaves neither short of
    // its drawn size. fabs lets a mirrored size count like a plain one. With SIZE_STEPS at 16, a
    // 512x256 texture drawn at 160x40 has ratios 0.3125 and 0.15625, takes 5 steps and is shaded
    // at 160x80. Rounding up to steps also lets nearby drawn sizes share one stored result.
    const double f = std::max(std::fabs(fx), std::fabs(fy));
    if (!(f < 1.0)) return {width, height};  // also NaN
    // A hair under a step still counts as that step, so 160 of 512 stays 5/16.
    int steps = static_cast<int>(std::ceil(f * SIZE_STEPS - 1e-4));
    steps = steps < 1 ? 1 : steps;
    if (steps >= SIZE_STEPS) return {width, height};
    const int w = static_cast<int>(std::ceil(static_cast<double>(width) * steps / SIZE_STEPS));
    const int h = static_cast<int>(std::ceil(static_cast<double>(height) * steps / SIZE_STEPS));
    return {w < 1 ? 1 : w, h < 1 ? 1 : h};
}

std::vector<MaterialEvaluator::Input> MaterialEvaluator::_inputs_of(const Material& material) {
    std::vector<Input> out;
    // Comes out sorted by name, so shade can compare two lists index by index.
    for (const auto& [name, value] : material.uniforms()) {
        if (const Texture* t = std::get_if<Texture>(&value)) out.push_back(Input{name, t->id(), t->version()});
    }
    return out;
}

MaterialEvaluator::Content MaterialEvaluator::_content_of(const Material& material) {
    Content c;
    c.shader_id = material.shader_id();
    for (const auto& [name, value] : material.uniforms()) {
        // Textures are left out because Input tracks them by id and version; the shader id and
        // these plain values are what two different materials can have in common.
        if (!std::holds_alternative<Texture>(value)) c.values.emplace_back(name, value);
    }
    return c;
}

// Stamps the entry with the versions its picture was made from. It has to run after each refresh,
// even one that shaded nothing, or the next call would find the same changes again.
void MaterialEvaluator::_record(Entry& e, const Material& material, const Texture& source, std::vector<Input> inputs) {
    e.used = ++_clock;
    e.material_version = material.version();
    e.registry_version = ShaderRegistry::version();
    e.source_version = source.version();
    e.inputs = std::move(inputs);
    e.content = _content_of(material);
}

std::shared_ptr<Image> MaterialEvaluator::evaluate(const Material& material, const Texture& source) {
    return evaluate(material, source, source.width(), source.height());
}

std::shared_ptr<Image> MaterialEvaluator::evaluate(const Material& material, const Texture& source, int width,
                                                   int height) {
    const ShaderRegistry::Entry* program = ShaderRegistry::find(material.shader_id());
    // The local handle keeps the source pixels alive for the whole run.
    auto image = source.image();
    if (!program || !image || image->empty() || width < 1 || height < 1) return nullptr;
    // Per-texel shaders see texel indices of the source, so they only run at its size.
    if (!program->rows.prepare && (width != source.width() || height != source.height())) return nullptr;
    auto out = std::make_shared<Image>(width, height, PixelFormat::RGBA8);
    if (out->empty()) return nullptr;
    const Prepared prepared = _prepare(*program, material, source, width, height);
    if (!prepared) return nullptr;
    _run(prepared, *image, *out, PixelRect::of_size(width, height));
    return out;
}

MaterialEvaluator::Prepared MaterialEvaluator::_prepare(const ShaderRegistry::Entry& program, const Material& material,
                                                        const Texture& source, int width, int height) {
    Prepared p;
    if (program.rows.prepare) {
        ShaderInputs inputs(material, source, width, height, _planes);
        p.rows = program.rows.prepare(material, inputs);
        // Read after prepare, which is handed inputs and can record there how far the shader reads
        // from each texture.
        p.radii = inputs.radii();
    } else if (program.texels) {
        p.texels = program.texels(material);
        // A texel function reads the shaded texture only at its own texel; its uniforms could be read anywhere.
        p.radii.emplace(ShaderInputs::SOURCE, Vec2f());
    }
    return p;
}

// Answers which output pixels the changes can reach. nullopt means that can't be bounded and
// everything must be shaded, while an empty rectangle means no pixel is affected.
std::optional<PixelRect> MaterialEvaluator::_region(const Prepared& prepared, const std::vector<Change>& changes,
                                                    int width, int height) {
    PixelRect region;
    for (const Change& c : changes) {
        auto found = prepared.radii.find(c.name);
        // Without a recorded radius the input could be read anywhere. The same goes for a
        // negative, infinite or NaN radius, and for a texture that can't tell what changed since
        // that version.
        if (found == prepared.radii.end()) return std::nullopt;
        const Vec2f r = found->second;
        if (!(r.x >= 0.0f && r.y >= 0.0f && std::isfinite(r.x) && std::isfinite(r.y))) return std::nullopt;
        const auto changed = c.texture.changed_since(c.since);
        if (!changed) return std::nullopt;
        if (changed->empty()) continue;
        // The changed texels are mapped through UV, so an input may differ in size from the
        // output.
        const auto [x0, x1] = grow_span(changed->x, changed->right(), c.texture.width(), r.x, width);
        const auto [y0, y1] = grow_span(changed->y, changed->bottom(), c.texture.height(), r.y, height);
        region = region.united(PixelRect::from_edges(x0, y0, x1, y1));
    }
    return region;
}

void MaterialEvaluator::_run(const Prepared& prepared, const Image& source, Image& out, const PixelRect& region) {
    const int w = static_cast<int>(out.width());
    const int h = static_cast<int>(out.height());
    const PixelRect r = region.intersected(PixelRect::of_size(w, h));
    // An empty region leaves the counters untouched.
    if (r.empty()) return;
    if (prepared.rows) {
        _shade_rows(prepared.rows, source, out, r);
    } else {
        PixelInput in;
        in.texel_size = Vec2f(1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
        const int channels = source.format() == PixelFormat::L8 ? 1 : 4;
        for (int y = r.y; y < r.bottom(); ++y) {
            uint8_t* d = out.data() + (static_cast<size_t>(y) * w + r.x) * 4;
            for (int x = r.x; x < r.right(); ++x, d += 4) {
                // Samples at the pixel centre: x 0 of 4 gives 0.125.
                in.uv = Vec2f((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                              (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
                // Indexes the source with the output's width, so both must have the same size;
                // evaluate and shade see to that for texel shaders.
                const uint8_t* s = source.data() + (static_cast<size_t>(y) * w + x) * channels;
                constexpr float K = 1.0f / 255.0f;
                in.texel = channels == 1 ? Color(s[0] * K, s[0] * K, s[0] * K, 1.0f)
                                         : Color(s[0] * K, s[1] * K, s[2] * K, s[3] * K);
                in.x = x;
                in.y = y;
                const Color c = prepared.texels(in);
                d[0] = to_byte(c.r);
                d[1] = to_byte(c.g);
                d[2] = to_byte(c.b);
                d[3] = to_byte(c.a);
            }
        }
    }
    ++_evaluations;
    _shaded_pixels += r.area();
}

void MaterialEvaluator::_shade_rows(const RowFunction& fn, const Image& source, Image& out, const PixelRect& region) {
    const int w = static_cast<int>(out.width());
    const int h = static_cast<int>(out.height());
    const int rows = region.height;
    // Parts are whole rows, so a region one row high stays on the calling thread however wide it
    // is.
    const bool parallel = _threads > 1 && region.area() >= PARALLEL_PIXELS && rows > 1;
    if (parallel && !_pool) _pool = std::make_unique<WorkerPool>(_threads);
    const int workers = parallel ? _pool->thread_count() : 1;
    // Each worker has its own row buffer. The vector must grow before the run, as resizing during
    // it would move buffers that are in use.
    if (_rows.size() < static_cast<size_t>(workers)) _rows.resize(static_cast<size_t>(workers));
    // More parts than workers lets a thread that finishes early take another one.
    const int parts = parallel ? std::min(rows, workers * 4) : 1;
    uint8_t* data = out.data();
    auto part = [&](int index, int worker) {
        ShaderRow& row = _rows[static_cast<size_t>(worker)];
        row._prepare(w, h);
        // Neighbouring parts meet without gap or overlap: 10 rows in 4 parts split at 0, 2, 5, 7
        // and 10. The product is taken in 64 bits so it can't overflow an int. Since no two parts
        // write the same row, the output needs no lock.
        const int y0 = region.y + static_cast<int>(static_cast<int64_t>(rows) * index / parts);
        const int y1 = region.y + static_cast<int>(static_cast<int64_t>(rows) * (index + 1) / parts);
        const int n = region.width;
        for (int y = y0; y < y1; ++y) {
            row._begin(y, region.x, n, source);
            // Workers call the same function at the same time, so a row shader must not change
            // shared state without synchronising it.
            fn(row);
            const float* r = row.out(0);
            const float* g = row.out(1);
            const float* b = row.out(2);
            const float* a = row.out(3);
            uint8_t* d = data + (static_cast<size_t>(y) * w + region.x) * 4;
            for (int i = 0; i < n; ++i) {
                d[4 * i] = to_byte(r[i]);
                d[4 * i + 1] = to_byte(g[i]);
                d[4 * i + 2] = to_byte(b[i]);
                d[4 * i + 3] = to_byte(a[i]);
            }
        }
    };
    if (parallel) {
        _pool->run(parts, part);
    } else {
        part(0, 0);
    }
}

Texture MaterialEvaluator::shade(const MaterialRef& material, const Texture& texture) {
    // An infinite size makes shading_size choose the full size.
    return shade(material, texture, Vec2f(INFINITY, INFINITY));
}

// Falls back to the plain texture whenever shading isn't possible, so the caller has something to
// draw.
Texture MaterialEvaluator::shade(const MaterialRef& material, const Texture& texture, Vec2f drawn_size) {
    if (!material || texture.is_null() || !material->has_shader()) return texture;
    const ShaderRegistry::Entry* program = ShaderRegistry::find(material->shader_id());
    auto image = texture.image();
    if (!program || !image || image->empty()) return texture;
    // A row shader can run at a reduced size; a texel shader stays at the size of the texture.
    auto [w, h] = program->rows.prepare ? shading_size(texture.width(), texture.height(), drawn_size)
                                        : std::make_pair(texture.width(), texture.height());
    const Key key(material->id(), texture.id(), w, h);
    auto found = _entries.find(key);
    std::vector<Input> inputs = _inputs_of(*material);

    if (found != _entries.end()) {
        Entry& e = found->second;
        // Counts as a use even if nothing is shaded, so results in use are not the oldest when
        // entries are dropped.
        e.used = ++_clock;
        auto previous = e.result.image();
        // The old picture can only be patched if the shader, the plain uniforms and the set of
        // textures are as before. Otherwise any pixel may differ, and the whole picture is shaded
        // again.
        bool comparable = e.material_version == material->version() &&
                          e.registry_version == ShaderRegistry::version() && previous && previous->width() == w &&
                          previous->height() == h && inputs.size() == e.inputs.size();
        std::vector<Change> changes;
        if (comparable && e.source_version != texture.version()) {
            changes.push_back(Change{ShaderInputs::SOURCE, texture, e.source_version});
        }
        for (size_t i = 0; comparable && i < inputs.size(); ++i) {
            if (inputs[i].name != e.inputs[i].name || inputs[i].id != e.inputs[i].id) {
                comparable = false;
            } else if (inputs[i].version != e.inputs[i].version) {
                changes.push_back(Change{inputs[i].name, material->get_texture(inputs[i].name), e.inputs[i].version});
            }
        }
        if (comparable && changes.empty()) return e.result;  // nothing changed: no shading at all

        const Prepared prepared = _prepare(*program, *material, texture, w, h);
        if (!prepared) return texture;
        auto region = comparable ? _region(prepared, changes, w, h) : std::nullopt;
        if (region && *region == PixelRect::of_size(w, h)) region.reset();  // all of it: no copy to patch
        if (region) {
            // A change that reaches no output pixel shades nothing, but _record below still takes
            // in the new versions.
            if (!region->empty()) {
                // Patches a copy because the old picture may be shared with another entry through
                // the reuse below.
                auto next = std::make_shared<Image>(*previous);
                _run(prepared, *image, *next, *region);
                ++_region_evaluations;
                e.result.set_image(std::move(next), *region);
            }
        } else {
            auto out = std::make_shared<Image>(w, h, PixelFormat::RGBA8);
            if (out->empty()) return texture;
            _run(prepared, *image, *out, PixelRect::of_size(w, h));
            e.result.set_image(std::move(out));
        }
        _record(e, *material, texture, std::move(inputs));
        return e.result;
    }

    // A material seen for the first time: another one over the same inputs may have made its picture.
    std::shared_ptr<const Image> picture;
    const Content content = _content_of(*material);
    const int64_t registry = ShaderRegistry::version();
    // Compares everything but the material id: texture, size, versions, texture inputs and plain
    // values.
    for (const auto& [k, e] : _entries) {
        if (std::get<1>(k) == texture.id() && std::get<2>(k) == w && std::get<3>(k) == h &&
            e.registry_version == registry && e.source_version == texture.version() && e.inputs == inputs &&
            e.content == content && e.result.image()) {
            picture = e.result.image();
            break;
        }
    }
    if (picture) {
        ++_reuses;
    } else {
        const Prepared prepared = _prepare(*program, *material, texture, w, h);
        if (!prepared) return texture;
        auto out = std::make_shared<Image>(w, h, PixelFormat::RGBA8);
        if (out->empty()) return texture;
        _run(prepared, *image, *out, PixelRect::of_size(w, h));
        picture = std::move(out);
    }
    // Both run before the new entry goes in, so it can't be dropped itself. A reused picture
    // survives the loss of its old entry, because picture holds it.
    _sweep();
    _forget_other_sizes(key);
    Entry e;
    // Held weakly, as _sweep tests it with expired, so the cache doesn't keep a material alive.
    e.material = material;
    e.result = Texture::create(std::move(picture));  // its own handle: later changes of either stay apart
    _record(e, *material, texture, std::move(inputs));
    return _entries.emplace(key, std::move(e)).first->second.result;
}

void MaterialEvaluator::_forget_other_sizes(const Key& key) {
    // A material drawn at a new size keeps at most one other size of the same texture.
    const auto [material, texture, w, h] = key;
    // Keys sort by material, texture, width and height, so INT_MIN finds the first size of this
    // pair and the others follow directly.
    auto first = _entries.lower_bound(Key(material, texture, INT_MIN, INT_MIN));
    std::vector<std::map<Key, Entry>::iterator> same;
    for (auto it = first; it != _entries.end(); ++it) {
        if (std::get<0>(it->first) != material || std::get<1>(it->first) != texture) break;
        same.push_back(it);
    }
    // Leaves one, the most recently used: of sizes last used at 5 and 9, the first goes. Erasing
    // from a map keeps the other iterators valid.
    while (same.size() >= 2) {
        auto oldest = std::min_element(same.begin(), same.end(),
                                       [](const auto& a, const auto& b) { return a->second.used < b->second.used; });
        _entries.erase(*oldest);
        same.erase(oldest);
    }
}

namespace {

size_t picture_bytes(const Texture& t) {
    const auto image = t.image();
    return image ? image->bytes().size() : 0;
}

}  // namespace

void MaterialEvaluator::_sweep() {
    // Results of materials that are gone stay a while for new materials over the same inputs (a screen
    // rebuilt with new views); beyond MAX_UNOWNED of them or MAX_UNOWNED_BYTES the oldest go.
    std::vector<std::map<Key, Entry>::iterator> unowned;
    size_t bytes = 0;
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        // Material ids are not reused, so such an entry can't be found by its key any more, only
        // by the search for equal inputs in shade.
        if (!it->second.material.expired()) continue;
        unowned.push_back(it);
        bytes += picture_bytes(it->second.result);
    }
    if (unowned.size() <= MAX_UNOWNED && bytes <= MAX_UNOWNED_BYTES) return;
    std::sort(unowned.begin(), unowned.end(), [](const auto& a, const auto& b) { return a->second.used < b->second.used; });
    size_t left = unowned.size();
    for (auto it : unowned) {
        if (left <= MAX_UNOWNED && bytes <= MAX_UNOWNED_BYTES) break;
        // Subtracted before the erase, which destroys the entry being measured.
        bytes -= picture_bytes(it->second.result);
        _entries.erase(it);
        --left;
    }
}

size_t MaterialEvaluator::result_bytes() const {
    size_t bytes = 0;
    // A picture shared by several entries counts once for each.
    for (const auto& [key, e] : _entries) bytes += picture_bytes(e.result);
    return bytes;
}

void MaterialEvaluator::clear() {
    _entries.clear();
    _planes.clear();
    _evaluations = 0;
    _region_evaluations = 0;
    _reuses = 0;
    _shaded_pixels = 0;
    // The clock can restart because no entry with an older stamp is left. The worker pool, thread
    // count and row buffers stay.
    _clock = 0;
}

}  // namespace eng
