#include "render/jade_clip_mask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/life_bound_cache.h"
#include "engine/ui/channel_plane.h"
#include "render/packed_float_plane.h"
#include "render/pixel_runs.h"

namespace lm {

namespace {

using eng::ChannelPlane;
using eng::TextureWrap;
using eng::Vec2f;

inline float smooth(float a, float b, float x) {
    float t = (x - a) / (b - a);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

struct ClipKey {
    int64_t id = 0;
    int64_t version = 0;
    Vec2f margin;
    bool operator==(const ClipKey&) const = default;
};

eng::LifeBoundCache<ClipKey, FloatPlane>& cache() {
    static eng::LifeBoundCache<ClipKey, FloatPlane> c(JadeClipMask::MAX_CACHED);
    return c;
}

// Alpha bytes from this one up read above 0.30 whatever their bilinear weights, so a pixel whose taps
// all read such texels is fully inside.
constexpr uint8_t SOLID_ALPHA = 80;

// How many texels of each box are below SOLID_ALPHA, from a summed table (a grey picture is opaque).
class ThinCounts {
public:
    ThinCounts(const eng::Image& image, int w, int h) : _w(w + 1), _sum(static_cast<size_t>(w + 1) * (h + 1), 0) {
        if (image.format() == eng::PixelFormat::L8) return;
        const uint8_t* data = image.data();
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = data + static_cast<size_t>(y) * w * 4 + 3;
            int run = 0;
            int* above = _sum.data() + static_cast<size_t>(y) * _w;
            int* row = above + _w;
            for (int x = 0; x < w; ++x) {
                run += s[static_cast<size_t>(x) * 4] < SOLID_ALPHA ? 1 : 0;
                row[x + 1] = above[x + 1] + run;
            }
        }
    }
    // For each x of 0 .. count - 1, the texels below SOLID_ALPHA in columns x0 + x - r .. x0 + x + r and
    // rows y0 .. y1, all inclusive and inside the picture.
    void in_boxes(int* out, int x0, int count, int r, int y0, int y1) const {
        const int* __restrict top = _sum.data() + static_cast<size_t>(y0) * _w + x0;
        const int* __restrict bottom = _sum.data() + static_cast<size_t>(y1 + 1) * _w + x0;
        for (int x = 0; x < count; ++x) out[x] = bottom[x + r + 1] - bottom[x - r] - top[x + r + 1] + top[x - r];
    }

private:
    int _w;
    std::vector<int> _sum;
};

// E = the smallest of nine bilinear alpha reads (the pixel and the margin around it), clip = smooth(0.02,
// 0.30, E). The centre read alone settles a pixel at or under 0.02 (clip 0), and a pixel whose reads all
// fall on solid texels well inside the picture is 1; only the pixels between read all nine.
std::shared_ptr<FloatPlane> compute(const eng::Image& image, Vec2f margin) {
    const ChannelPlane alpha(image, ChannelPlane::ALPHA);
    const int w = static_cast<int>(image.width());
    const int h = static_cast<int>(image.height());
    auto out = std::make_shared<FloatPlane>(w, h);
    std::vector<float> u(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i) u[i] = (static_cast<float>(i) + 0.5f) / static_cast<float>(w);
    const Vec2f taps[9] = {Vec2f(0, 0),           Vec2f(margin.x, 0),         Vec2f(-margin.x, 0),
                           Vec2f(0, margin.y),    Vec2f(0, -margin.y),        Vec2f(margin.x, margin.y),
                           Vec2f(-margin.x, -margin.y), Vec2f(margin.x, -margin.y), Vec2f(-margin.x, margin.y)};
    // The picture is read at its own width, so every tap shares one horizontal weight along a row.
    // Texels a tap may touch: up to the margin in texels, plus the bilinear neighbour and rounding.
    const int reach_x = static_cast<int>(std::ceil(margin.x * static_cast<float>(w))) + 2;
    const int reach_y = static_cast<int>(std::ceil(margin.y * static_cast<float>(h))) + 2;
    const ThinCounts thin(image, w, h);
    std::vector<uint8_t> unsettled(static_cast<size_t>(w));
    std::vector<float> tmp(static_cast<size_t>(w));
    std::vector<int> thin_boxes(static_cast<size_t>(w), 1);
    const int box_first = reach_x;
    const int box_count = std::max(0, w - 2 * reach_x);
    for (int y = 0; y < h; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        float* e = out->row(y);
        alpha.sample_row(e, u.data(), 0, w, w, v, taps[0], Vec2f(1, 1), TextureWrap::CLIP, nullptr);
        if (y - reach_y >= 0 && y + reach_y < h && box_count > 0) {
            thin.in_boxes(thin_boxes.data() + box_first, box_first, box_count, reach_x, y - reach_y, y + reach_y);
        } else {
            std::fill(thin_boxes.begin(), thin_boxes.end(), 1);
        }
        for (int i = 0; i < w; ++i) {
            const bool outside = !(e[i] > 0.02f);
            const bool solid = thin_boxes[i] == 0;
            unsettled[i] = !(outside || solid);
            e[i] = outside ? 0.0f : (solid ? 1.0f : e[i]);
        }
        for_runs(unsettled, w, [&](int first, int last) {
            const int n = last - first;
            for (int k = 1; k < 9; ++k) {
                alpha.sample_row(tmp.data() + first, u.data() + first, first, n, w, v, taps[k], Vec2f(1, 1),
                                 TextureWrap::CLIP, nullptr);
                for (int i = first; i < last; ++i) e[i] = std::min(e[i], tmp[i]);
            }
            // Full where the shell's rim starts to open (its inner edge is smooth(0.28, 0.72, E)), so the
            // jade reaches just under the rim and no seam shows between them.
            for (int i = first; i < last; ++i) e[i] = smooth(0.02f, 0.30f, e[i]);
        });
    }
    return out;
}

eng::LifeBoundCache<ClipKey, PackedFloatPlane>& packed_cache() {
    static eng::LifeBoundCache<ClipKey, PackedFloatPlane> c(JadeClipMask::MAX_PACKED, JadeClipMask::MAX_PACKED_BYTES);
    return c;
}

}  // namespace

std::shared_ptr<const FloatPlane> JadeClipMask::for_silhouette(const eng::Texture& silhouette, Vec2f margin_uv) {
    const auto image = silhouette.image();
    if (!image || image->empty()) return nullptr;
    auto bound = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, MAX_MARGIN_UV) : 0.0f; };
    const Vec2f margin(bound(margin_uv.x), bound(margin_uv.y));
    const ClipKey key{silhouette.id(), silhouette.version(), margin};
    return eng::get_through_packed(
        cache(), packed_cache(), key, {silhouette.life()}, [&] { return compute(*image, margin); },
        [](const FloatPlane& made) { return std::make_shared<const PackedFloatPlane>(made.row(0), made.width(), made.height()); },
        [](const PackedFloatPlane& packed) {
            auto plane = std::make_shared<FloatPlane>(packed.width(), packed.height());
            packed.unpack(plane->row(0));
            return std::shared_ptr<const FloatPlane>(std::move(plane));
        });
}

size_t JadeClipMask::cached_for_tests() { return cache().size(); }

size_t JadeClipMask::packed_for_tests() { return packed_cache().size(); }

size_t JadeClipMask::cached_bytes() { return cache().bytes(); }

size_t JadeClipMask::packed_bytes() { return packed_cache().bytes(); }

void JadeClipMask::clear_cache() {
    cache().clear();
    packed_cache().clear();
}

}  // namespace lm
