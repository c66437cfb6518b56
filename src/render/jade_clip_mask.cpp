#include "render/jade_clip_mask.h"

#include <algorithm>
#include <cmath>

#include "engine/core/life_bound_cache.h"
#include "engine/ui/channel_plane.h"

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

std::shared_ptr<const FloatPlane> compute(const eng::Image& image, Vec2f margin) {
    const ChannelPlane alpha(image, ChannelPlane::ALPHA);
    const int w = static_cast<int>(image.width());
    const int h = static_cast<int>(image.height());
    auto out = std::make_shared<FloatPlane>(w, h);
    std::vector<float> u(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i) u[i] = (static_cast<float>(i) + 0.5f) / static_cast<float>(w);
    const Vec2f taps[9] = {Vec2f(0, 0),           Vec2f(margin.x, 0),         Vec2f(-margin.x, 0),
                           Vec2f(0, margin.y),    Vec2f(0, -margin.y),        Vec2f(margin.x, margin.y),
                           Vec2f(-margin.x, -margin.y), Vec2f(margin.x, -margin.y), Vec2f(-margin.x, margin.y)};
    std::vector<ChannelPlane::Columns> columns(9);
    std::vector<bool> own(9);
    for (int k = 0; k < 9; ++k) {
        own[k] = alpha.reads_at_own_scale(w, 1.0f, taps[k].x, TextureWrap::CLIP);
        if (!own[k]) ChannelPlane::columns(columns[k], w, u.data(), w, 1.0f, taps[k].x, TextureWrap::CLIP);
    }
    std::vector<float> tmp(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        float* e = out->row(y);
        alpha.sample_row(e, u.data(), 0, w, w, v, taps[0], Vec2f(1, 1), TextureWrap::CLIP, own[0] ? nullptr : &columns[0]);
        for (int k = 1; k < 9; ++k) {
            alpha.sample_row(tmp.data(), u.data(), 0, w, w, v, taps[k], Vec2f(1, 1), TextureWrap::CLIP,
                             own[k] ? nullptr : &columns[k]);
            for (int i = 0; i < w; ++i) e[i] = std::min(e[i], tmp[i]);
        }
        // Full where the shell's rim starts to open (its inner edge is smooth(0.28, 0.72, E)), so the jade
        // reaches just under the rim and no seam shows between them.
        for (int i = 0; i < w; ++i) e[i] = smooth(0.02f, 0.30f, e[i]);
    }
    return out;
}

}  // namespace

std::shared_ptr<const FloatPlane> JadeClipMask::for_silhouette(const eng::Texture& silhouette, Vec2f margin_uv) {
    const auto image = silhouette.image();
    if (!image || image->empty()) return nullptr;
    auto bound = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, MAX_MARGIN_UV) : 0.0f; };
    const Vec2f margin(bound(margin_uv.x), bound(margin_uv.y));
    return cache().get(ClipKey{silhouette.id(), silhouette.version(), margin}, {silhouette.life()},
                       [&] { return compute(*image, margin); });
}

size_t JadeClipMask::cached_for_tests() { return cache().size(); }

void JadeClipMask::clear_cache() { cache().clear(); }

}  // namespace lm
