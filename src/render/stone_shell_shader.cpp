/*
 * Shades a stone's shell on the CPU in two stages. The program's prepare step reads the material,
 * bounds its numbers, obtains the Terms for this picture, silhouette, rim and size, and returns a
 * row function that shares one Bound. That row function, shade_rows, turns the mask reads into how
 * far each pixel is opened and mixes shell colour, lip, bevel and shadow from the Terms. Terms go
 * through a small cache of whole planes backed by a larger one of packed planes, both
 * process-wide. A material change therefore reaches the pixels only through a new prepare.
 */
#include "render/stone_shell_shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/life_bound_cache.h"
#include "engine/ui/channel_plane.h"
#include "engine/ui/material.h"
#include "engine/ui/shader_inputs.h"
#include "engine/ui/shader_row.h"
#include "engine/ui/worker_pool.h"
#include "render/packed_float_plane.h"
#include "render/pixel_runs.h"

namespace lm {

namespace {

using eng::ChannelPlane;
using eng::TextureWrap;
using eng::Vec2f;

// In UV units. compute_terms reads alpha at minus this shift, so the shadow falls towards larger u
// and v, away from the light in shade_rows.
const Vec2f SHADOW_SHIFT(0.022f, 0.036f);
constexpr float SHADOW_RADIUS = 0.013f;
const eng::Color DEFAULT_TINT(0.55, 0.48, 0.38);
const Vec2f DEFAULT_RIM(0.024f, 0.031f);
// The largest picture that is checked for being one flat value (the 4x4 closed and open masks).
constexpr int64_t FLAT_CHECK_MAX_PIXELS = 64 * 64;

// Cubic ramp from 0 at a to 1 at b; a and b must differ. For example smooth(0.06, 0.42, 0.24) has
// t = 0.5 and gives 0.5. From b upwards the result is exactly 1.0f, which compute_terms relies on
// when it compares with 1.
inline float smooth(float a, float b, float x) {
    float t = (x - a) / (b - a);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}
inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// NaN and infinities become 0 rather than hi. std::clamp alone would pass a NaN through, into the
// radii and the cache key.
inline float bounded(float v, float hi) { return std::isfinite(v) ? std::clamp(v, 0.0f, hi) : 0.0f; }

// The terms of the shell that depend only on the picture, the logic silhouette and the rim, per pixel of
// one shaded size: body = A x outer, openable = inner x reveal gate, band, shadow alpha outside the contour.
struct Terms {
    int width = 0;
    int height = 0;
    std::vector<float> body;
    std::vector<float> openable;
    std::vector<float> band;
    std::vector<float> shadow;
    // Counts capacity rather than size, so it is the memory held and not just the part in use.
    size_t bytes() const { return (body.capacity() + openable.capacity() + band.capacity() + shadow.capacity()) * sizeof(float); }
};
using TermsRef = std::shared_ptr<const Terms>;

// The same terms packed into their spans, kept longer: the shell variants drawn today at today's sizes.
struct PackedTerms {
    PackedFloatPlane body;
    PackedFloatPlane openable;
    PackedFloatPlane band;
    PackedFloatPlane shadow;
    // All four planes must have the same width and height, since unpack takes the size from body
    // alone.
    explicit PackedTerms(const Terms& t)
        : body(t.body.data(), t.width, t.height),
          openable(t.openable.data(), t.width, t.height),
          band(t.band.data(), t.width, t.height),
          shadow(t.shadow.data(), t.width, t.height) {}
    size_t bytes() const { return body.bytes() + openable.bytes() + band.bytes() + shadow.bytes(); }
    TermsRef unpack() const {
        auto t = std::make_shared<Terms>();
        t->width = body.width();
        t->height = body.height();
        const size_t n = static_cast<size_t>(t->width) * static_cast<size_t>(t->height);
        // Each vector is resized before its plane is unpacked, because unpack writes through a raw
        // pointer and cannot grow it.
        for (auto [plane, values] : {std::pair{&body, &t->body}, std::pair{&openable, &t->openable},
                                     std::pair{&band, &t->band}, std::pair{&shadow, &t->shadow}}) {
            values->resize(n);
            plane->unpack(values->data());
        }
        return t;
    }
};

// The version stands beside the id, so terms made from one version of a texture are not found for
// another. The rim floats are compared exactly; they come from bounded, so a NaN, which never
// equals itself and would make every lookup miss, cannot get in.
struct TermsKey {
    int64_t picture_id = 0;
    int64_t picture_version = 0;
    int64_t silhouette_id = 0;
    int64_t silhouette_version = 0;
    int width = 0;
    int height = 0;
    float rim_x = 0.0f;
    float rim_y = 0.0f;
    bool operator==(const TermsKey&) const = default;
};

eng::LifeBoundCache<TermsKey, Terms>& terms_cache() {
    static eng::LifeBoundCache<TermsKey, Terms> c(StoneShellShader::MAX_CACHED_TERMS);
    return c;
}

eng::LifeBoundCache<TermsKey, PackedTerms>& packed_terms_cache() {
    // Limited by bytes as well as by count, because the size of an entry grows with the shaded
    // size and with how well its planes pack.
    static eng::LifeBoundCache<TermsKey, PackedTerms> c(StoneShellShader::MAX_PACKED_TERMS,
                                                        StoneShellShader::MAX_PACKED_TERMS_BYTES);
    return c;
}

// The shell's terms are worked out in this many bands of rows, on a few threads of their own.
constexpr int TERMS_BANDS = 16;
constexpr int TERMS_THREADS = 4;

eng::WorkerPool& terms_pool() {
    static eng::WorkerPool pool(TERMS_THREADS);
    return pool;
}

// One bilinear read offset, with its column table when the plane is not read at its own scale.
struct Tap {
    Vec2f offset;
    bool own = true;
    ChannelPlane::Columns columns;
};

// The column positions of a tap are the same for every row, so the table is built once here and
// reused down the whole picture. At the plane's own scale no table is needed and columns stays
// empty.
Tap make_tap(const ChannelPlane& plane, Vec2f offset, const std::vector<float>& u, int width, TextureWrap wrap) {
    Tap t;
    t.offset = offset;
    t.own = plane.reads_at_own_scale(width, 1.0f, offset.x, wrap);
    if (!t.own) ChannelPlane::columns(t.columns, plane.width(), u.data(), width, 1.0f, offset.x, wrap);
    return t;
}

// Pixels first .. last - 1 of the row only, into the same places of dst.
void read_span(const ChannelPlane& plane, const Tap& tap, TextureWrap wrap, float* dst, const std::vector<float>& u,
               int first, int last, int width, float v) {
    // dst and u are both moved on by first, but the column table was built for the full row, so
    // first is handed over again beside it.
    plane.sample_row(dst + first, u.data() + first, first, last - first, width, v, tap.offset, Vec2f(1, 1), wrap,
                     tap.own ? nullptr : &tap.columns, first);
}

void read_row(const ChannelPlane& plane, const Tap& tap, TextureWrap wrap, float* dst, const std::vector<float>& u,
              int width, float v) {
    read_span(plane, tap, wrap, dst, u, 0, width, width, v);
}

// Erosion takes the smallest of nine alpha reads at rim distance; the shadow averages six reads on
// a shifted ring. The taps are prepared once, then bands of rows are filled in parallel, each
// writing only its own rows of the result.
TermsRef compute_terms(const ChannelPlane& alpha, const ChannelPlane& silhouette, Vec2f rim, int width, int height) {
    auto t = std::make_shared<Terms>();
    t->width = width;
    t->height = height;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    t->body.resize(n);
    t->openable.resize(n);
    t->band.resize(n);
    t->shadow.resize(n);
    std::vector<float> u(static_cast<size_t>(width));
    // Pixel centres: a width of 4 gives 0.125, 0.375, 0.625 and 0.875.
    for (int i = 0; i < width; ++i) u[i] = (static_cast<float>(i) + 0.5f) / static_cast<float>(width);

    // The centre must stay at index 0: the row loop reads it first as the pixel's own alpha and
    // starts the erosion at index 1.
    const Vec2f erosion[9] = {Vec2f(0, 0),          Vec2f(rim.x, 0),       Vec2f(-rim.x, 0),
                              Vec2f(0, rim.y),      Vec2f(0, -rim.y),      Vec2f(rim.x, rim.y),
                              Vec2f(-rim.x, -rim.y), Vec2f(rim.x, -rim.y), Vec2f(-rim.x, rim.y)};
    std::vector<Tap> erosion_taps;
    for (const Vec2f& o : erosion) erosion_taps.push_back(make_tap(alpha, o, u, width, TextureWrap::CLIP));
    std::vector<Tap> shadow_taps;
    for (int k = 0; k < 6; ++k) {
        // Six steps of 1.047197 radians go once round the circle, so the reads lie evenly on the
        // ring.
        const float a = static_cast<float>(k) * 1.047197f;
        const Vec2f o(-SHADOW_SHIFT.x + SHADOW_RADIUS * std::cos(a), -SHADOW_SHIFT.y + SHADOW_RADIUS * std::sin(a));
        shadow_taps.push_back(make_tap(alpha, o, u, width, TextureWrap::CLIP));
    }
    const Tap silhouette_tap = make_tap(silhouette, Vec2f(), u, width, TextureWrap::CLIP);

    // The pixel's own alpha settles two of the reads: at or under 0.28 the eroded alpha is too and the
    // inner edge is 0, and where the outer edge is full the shadow is multiplied by 0. Rows are
    // independent: bands of them are worked out side by side.
    auto rows = [&](int first_row, int end_row) {
        // Scratch rows belong to one call of the lambda, so bands running at the same time share
        // nothing they write to.
        std::vector<float> a(static_cast<size_t>(width)), e(a.size()), tmp(a.size()), s(a.size()), l(a.size());
        std::vector<uint8_t> erode(a.size()), shade(a.size());
        for (int y = first_row; y < end_row; ++y) {
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            read_row(alpha, erosion_taps[0], TextureWrap::CLIP, a.data(), u, width, v);
            // Erosion starts from the pixel's own alpha. Pixels skipped below keep it, and being
            // at most 0.28 they still end with an inner edge of 0.
            std::copy(a.begin(), a.end(), e.begin());
            std::fill(s.begin(), s.end(), 0.0f);
            for (int i = 0; i < width; ++i) {
                erode[i] = a[i] > 0.28f;
                // An exact comparison is enough, since the ramp returns precisely 1 from an alpha
                // of 0.42 up.
                shade[i] = smooth(0.06f, 0.42f, a[i]) != 1.0f;
            }
            for_runs(erode, width, [&](int first, int last) {
                for (int k = 1; k < 9; ++k) {
                    read_span(alpha, erosion_taps[k], TextureWrap::CLIP, tmp.data(), u, first, last, width, v);
                    // tmp is filled only from first to last - 1 by the read above; outside that
                    // span it holds values of an earlier read.
                    for (int i = first; i < last; ++i) e[i] = std::min(e[i], tmp[i]);
                }
            });
            for_runs(shade, width, [&](int first, int last) {
                for (const Tap& tap : shadow_taps) {
                    read_span(alpha, tap, TextureWrap::CLIP, tmp.data(), u, first, last, width, v);
                    for (int i = first; i < last; ++i) s[i] += smooth(0.12f, 0.62f, tmp[i]);
                }
            });
            read_row(silhouette, silhouette_tap, TextureWrap::CLIP, l.data(), u, width, v);
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int i = 0; i < width; ++i) {
                // With a = 1 and an eroded alpha of 0.5, outer is 1 and inner 0.5, so band is 0.5
                // and shadow 0. Far outside the contour outer is 0 and the shadow can reach 0.25,
                // when all six ring reads are full.
                const float outer = smooth(0.06f, 0.42f, a[i]);
                const float inner = smooth(0.28f, 0.72f, e[i]);
                t->body[row + i] = a[i] * outer;
                t->openable[row + i] = inner * smooth(0.48f, 0.82f, l[i]);
                t->band[row + i] = clamp01(outer - inner);
                t->shadow[row + i] = s[i] / 6.0f * (1.0f - outer) * 0.25f;
            }
        }
    };
    // Never more bands than rows, so a picture of a few rows gets no empty bands.
    const int bands = std::min(height, TERMS_BANDS);
    terms_pool().run(bands, [&](int band, int) {
        // A band ends where the next begins, so no row is missed or done twice: 100 rows in 16
        // bands start at 0, 6, 12, 18. The product is taken in 64 bits before dividing.
        rows(static_cast<int>(static_cast<int64_t>(height) * band / bands),
             static_cast<int>(static_cast<int64_t>(height) * (band + 1) / bands));
    });
    return t;
}

TermsRef terms_for(const eng::Texture& picture, const eng::Texture& silhouette, const ChannelPlane& alpha,
                   const ChannelPlane& silhouette_plane, Vec2f rim, int width, int height) {
    const TermsKey key{picture.id(), picture.version(), silhouette.id(), silhouette.version(), width, height, rim.x, rim.y};
    // Terms of pictures that are gone are of no further use; an unset silhouette has no life to watch.
    std::vector<eng::LifeBoundCache<TermsKey, Terms>::Life> lives{picture.life()};
    if (silhouette.id() != 0) lives.push_back(silhouette.life());
    // The callbacks hold the planes by reference, so they must be run before this function
    // returns. The middle one packs fresh terms, the last one restores them.
    return eng::get_through_packed(
        terms_cache(), packed_terms_cache(), key, lives,
        [&] { return compute_terms(alpha, silhouette_plane, rim, width, height); },
        [](const Terms& made) { return std::make_shared<const PackedTerms>(made); },
        [](const PackedTerms& packed) { return packed.unpack(); });
}

// True when the texture is small and every texel's red is the same: the flat closed and open masks,
// which then cost no reads at all. An unset texture reads zero.
bool flat_red(const eng::Texture& texture, float& value) {
    const auto image = texture.image();
    if (!image || image->empty()) {
        value = 0.0f;
        return true;
    }
    // value is left untouched when the answer is false, so callers may use it only after true.
    // Larger pictures are turned down without scanning a texel.
    if (image->width() * image->height() > FLAT_CHECK_MAX_PIXELS) return false;
    const int64_t channels = image->channels();
    const uint8_t* p = image->data();
    const uint8_t first = p[0];
    const int64_t count = image->width() * image->height();
    // Steps by whole texels and looks at the first byte of each, so differences in the other
    // channels do not count.
    for (int64_t i = 1; i < count; ++i) {
        if (p[i * channels] != first) return false;
    }
    value = static_cast<float>(first) / 255.0f;
    return true;
}

// Which rows of a mask picture's red hold anything but 0, as running counts: a run of zero rows reads 0
// through any bilinear tap that stays within it.
struct ZeroRows {
    // Holds height + 1 entries. Three rows of which only the middle one is lit give 0, 0, 1, 1;
    // rows a to b are all zero when lit[b + 1] equals lit[a].
    std::vector<int> lit;  // lit[r] = rows before r holding a non-zero red
    int height = 0;

    explicit ZeroRows(const eng::Texture& texture) {
        const auto image = texture.image();
        // Leaves height at 0, for which zero_around answers false.
        if (!image || image->empty()) return;
        height = static_cast<int>(image->height());
        const int64_t w = image->width();
        const int64_t channels = image->channels();
        lit.assign(static_cast<size_t>(height) + 1, 0);
        for (int y = 0; y < height; ++y) {
            const uint8_t* p = image->data() + static_cast<size_t>(y) * static_cast<size_t>(w * channels);
            bool any = false;
            for (int64_t x = 0; x < w && !any; ++x) any = p[x * channels] != 0;
            lit[static_cast<size_t>(y) + 1] = lit[static_cast<size_t>(y)] + (any ? 1 : 0);
        }
    }
    // True when every texel row that a clamped bilinear read at v - reach .. v + reach can touch is zero.
    bool zero_around(float v, float reach) const {
        // False only means that the rows are not known to be closed; the caller then does the full
        // reads.
        if (height == 0) return false;
        // Gives the upper of the two texel rows a bilinear read blends: with 10 rows, uv 0.5 gives
        // floor(4.5) = 4. The limits are tested as floats, so a value outside the picture is never
        // cast.
        auto index = [this](float uv) {
            const float p = std::floor(uv * static_cast<float>(height) - 0.5f);
            return p < 0.0f ? 0 : (p >= static_cast<float>(height - 1) ? height - 1 : static_cast<int>(p));
        };
        // One row more above and two below cover the second blended row and leave a row to spare
        // for rounding. With 100 rows, v = 0.5 and reach = 0.02 the check spans rows 46 to 53.
        const int first = std::max(0, index(v - reach) - 1);
        const int last = std::min(height - 1, index(v + reach) + 2);
        return lit[static_cast<size_t>(last) + 1] == lit[static_cast<size_t>(first)];
    }
};

// Everything the row function needs, resolved once in prepare and only read afterwards. The colour
// channels are set only when colour_from_source is false, and mask and logic only when their flat
// flag is false; shade_rows tests those flags before it touches them.
struct Bound {
    float tint[3] = {0.55f, 0.48f, 0.38f};
    Vec2f mask_texel;
    TermsRef terms;
    bool colour_from_source = true;
    eng::TextureChannel colour[3];
    eng::TextureChannel mask;
    eng::TextureChannel logic;
    eng::TextureChannel edge;
    bool mask_flat = false;
    float mask_value = 0.0f;
    bool logic_flat = false;
    float logic_value = 0.0f;
    // The gate's rows of the logic mask: a row of the picture whose gate reads only closed rows stays shut.
    std::shared_ptr<const ZeroRows> logic_rows;
};

// WASH is blended in by a fixed 18 percent, RIM_LIGHT by the roughness of the lip, and
// SHADOW_COLOUR lies beneath the shell.
const float WASH[3] = {0.68f, 0.64f, 0.56f};
const float RIM_LIGHT[3] = {0.72f, 0.70f, 0.62f};
const float SHADOW_COLOUR[3] = {0.10f, 0.13f, 0.09f};

// Works in three passes over the row: how far each pixel is opened, then the noise for the lips,
// then the composite. The first two skip their texture reads when the outcome cannot depend on
// them.
void shade_rows(const Bound& b, eng::ShaderRow& row) {
    const int n = row.count();
    const Terms& t = *b.terms;
    // The terms cover the whole picture while a row may start anywhere in it: at width 512, y = 2
    // and x0 = 10 the offset is 1034. This holds only while the terms were made for the size being
    // shaded.
    const size_t base = static_cast<size_t>(row.y()) * static_cast<size_t>(t.width) + static_cast<size_t>(row.x0());
    const float* body = t.body.data() + base;
    const float* openable = t.openable.data() + base;
    const float* band = t.band.data() + base;
    const float* shadow = t.shadow.data() + base;

    // Buffers 0 to 4 are taken here and 5 to 7 by the colour reads below. They must stay apart,
    // because opened and noise are still needed when the colours are used.
    float* opened = row.buffer(0);
    float* tmp = row.buffer(1);
    float* paint = row.buffer(2);
    float* gate = row.buffer(3);
    float* noise = row.buffer(4);

    bool any_open = false;
    for (int i = 0; i < n; ++i) any_open |= openable[i] > 0.0f;
    // Every gate read there is 0, so nothing in the row opens whatever the paint says.
    if (any_open && b.logic_rows && b.logic_rows->zero_around(row.v(), 6.0f * b.mask_texel.y)) any_open = false;
    if (any_open) {
        if (b.mask_flat) {
            for (int i = 0; i < n; ++i) paint[i] = b.mask_value;
        } else {
            // The first of the nine reads goes straight into paint, which saves clearing it; the
            // loop therefore leaves out (-1, -1).
            row.sample(b.mask, paint, Vec2f(-b.mask_texel.x, -b.mask_texel.y));
            for (int j = -1; j <= 1; ++j) {
                for (int k = -1; k <= 1; ++k) {
                    if (j == -1 && k == -1) continue;
                    row.sample(b.mask, tmp, Vec2f(k * b.mask_texel.x, j * b.mask_texel.y));
                    for (int i = 0; i < n; ++i) paint[i] += tmp[i];
                }
            }
            for (int i = 0; i < n; ++i) paint[i] *= 1.0f / 9.0f;
        }
        if (b.logic_flat) {
            for (int i = 0; i < n; ++i) gate[i] = b.logic_value;
        } else {
            for (int i = 0; i < n; ++i) gate[i] = 0.0f;
            // Five reads each way, 3 texels apart, reach 6 texels. The same 6 stands in the
            // zero_around call above and in the radius declared for scratch_logic_mask, so the
            // three must change together.
            for (int j = -2; j <= 2; ++j) {
                for (int k = -2; k <= 2; ++k) {
                    row.sample(b.logic, tmp, Vec2f(k * 3.0f * b.mask_texel.x, j * 3.0f * b.mask_texel.y));
                    for (int i = 0; i < n; ++i) gate[i] += tmp[i];
                }
            }
            for (int i = 0; i < n; ++i) gate[i] *= 1.0f / 25.0f;
        }
        for (int i = 0; i < n; ++i) {
            // The gate only decides between shut and open, it does not scale the opening. One
            // fully lit read of the 25 gives 0.04 and stays shut, two give 0.08 and let the paint
            // through.
            const float o = smooth(0.20f, 0.78f, paint[i]) * openable[i];
            opened[i] = gate[i] < 0.05f ? 0.0f : o;
        }
    } else {
        for (int i = 0; i < n; ++i) opened[i] = 0.0f;
    }

    bool any_edge = false;
    // The noise is multiplied by o * (1 - o), which is 0 for fully closed and fully opened pixels,
    // so a row without partly opened ones can use zeros.
    for (int i = 0; i < n; ++i) any_edge |= opened[i] > 0.0f && opened[i] < 1.0f;
    if (any_edge) {
        row.sample(b.edge, noise, Vec2f(), Vec2f(3.4f, 3.4f));
    } else {
        for (int i = 0; i < n; ++i) noise[i] = 0.0f;
    }

    const float* colour[3];
    if (b.colour_from_source) {
        for (int c = 0; c < 3; ++c) colour[c] = row.texel(c);
    } else {
        for (int c = 0; c < 3; ++c) {
            float* dst = row.buffer(5 + c);
            row.sample(b.colour[c], dst);
            colour[c] = dst;
        }
    }
    const float* u = row.u();
    // Depends only on the row, so it is worked out once; the part that varies with u is added per
    // pixel.
    const float light_v = (1.0f - row.v()) * 0.68f;
    float* out[4] = {row.out(0), row.out(1), row.out(2), row.out(3)};
    for (int i = 0; i < n; ++i) {
        const float o = opened[i];
        // Peaks at 1 where the shell is half opened, so the lip follows the border of a window.
        // With noise at 1, rough then is 0.15.
        const float edge = clamp01(o * (1.0f - o) * 4.0f);
        const float rough = edge * (0.65f + noise[i] * 0.85f) * 0.10f;
        const float light = clamp01(light_v + (1.0f - u[i]) * 0.14f);
        // On a full band the factor is about 1.04 in the upper-left corner, where light is near
        // 0.82, and about 0.96 in the lower right, where it is near 0.
        const float bevel = 1.0f + band[i] * 0.55f * (light * 0.18f - 0.08f);
        // The band is what keeps the rim shut: with o = 1 and band = 0.3, 0.3 of the shell still
        // stays.
        const float keep = std::max(1.0f - o, band[i]);
        const float shell_a = body[i] * keep;
        const float shadow_a = shadow[i];
        const float final_a = shell_a + (1.0f - shell_a) * shadow_a;
        // The sum below is weighted by alpha, and dividing by final_a turns it back into straight
        // colour. The floor keeps a fully transparent pixel from dividing by 0; its sum is 0, so
        // it comes out black with alpha 0.
        const float inv = 1.0f / std::max(final_a, 0.0001f);
        for (int c = 0; c < 3; ++c) {
            float col = colour[c][i] * b.tint[c];
            col += (WASH[c] - col) * 0.18f;
            col += (RIM_LIGHT[c] - col) * rough;
            col *= bevel;
            out[c][i] = (shell_a * col + (1.0f - shell_a) * shadow_a * SHADOW_COLOUR[c]) * inv;
        }
        out[3][i] = final_a;
    }
}

}  // namespace

eng::ShaderProgram StoneShellShader::program() {
    eng::ShaderProgram p;
    p.prepare = [](const eng::Material& m, eng::ShaderInputs& in) -> eng::RowFunction {
        // Shared with the returned row function, which keeps the terms and channels alive after
        // prepare has ended.
        auto b = std::make_shared<Bound>();
        const eng::Color tint = m.get_color("outer_tint", DEFAULT_TINT);
        b->tint[0] = static_cast<float>(tint.r);
        b->tint[1] = static_cast<float>(tint.g);
        b->tint[2] = static_cast<float>(tint.b);
        const Vec2f texel = m.get_vec2("mask_texel", Vec2f(1.0f / 512.0f, 1.0f / 384.0f));
        b->mask_texel = Vec2f(bounded(texel.x, MAX_MASK_TEXEL), bounded(texel.y, MAX_MASK_TEXEL));
        const Vec2f r = m.get_vec2("rim_uv", DEFAULT_RIM);
        const Vec2f rim(bounded(r.x, MAX_RIM_UV), bounded(r.y, MAX_RIM_UV));

        eng::Texture picture = m.get_texture("shell_variant");
        // Decided before the fallback on the next line fills picture in. When the shell picture is
        // the source itself, its texels are taken directly instead of being sampled.
        b->colour_from_source = !picture || picture == in.source();
        if (!picture) picture = in.source();
        if (!b->colour_from_source) {
            for (int c = 0; c < 3; ++c) b->colour[c] = in.channel_of(picture, c);
        }
        const eng::Texture silhouette = m.get_texture("logic_silhouette");
        const eng::TextureChannel alpha = in.channel_of(picture, ChannelPlane::ALPHA, TextureWrap::CLIP);
        const eng::TextureChannel silhouette_red = in.channel("logic_silhouette", ChannelPlane::RED, TextureWrap::CLIP);
        // Made for the full shaded size, not for the part being redrawn, so one entry serves every
        // rectangle of the picture.
        b->terms = terms_for(picture, silhouette, *alpha.plane, *silhouette_red.plane, rim, in.width(), in.height());

        const eng::Texture mask = m.get_texture("scratch_mask");
        const eng::Texture logic = m.get_texture("scratch_logic_mask");
        b->mask_flat = flat_red(mask, b->mask_value);
        b->logic_flat = flat_red(logic, b->logic_value);
        if (!b->mask_flat) b->mask = in.channel("scratch_mask", ChannelPlane::RED);
        if (!b->logic_flat) {
            b->logic = in.channel("scratch_logic_mask", ChannelPlane::RED);
            b->logic_rows = std::make_shared<const ZeroRows>(logic);
        }
        // Repeats because shade_rows samples this tile at a scale of 3.4, well past its far edge.
        b->edge = in.channel("scratch_edge_tex", ChannelPlane::RED, TextureWrap::REPEAT);

        // The farthest alpha read per axis, by erosion or shadow. The shadow needs 0.035 and
        // 0.049, so with the default rim of 0.024 and 0.031 it sets both.
        const Vec2f reach(std::max(rim.x, SHADOW_SHIFT.x + SHADOW_RADIUS), std::max(rim.y, SHADOW_SHIFT.y + SHADOW_RADIUS));
        in.declare_radius(eng::ShaderInputs::SOURCE, reach);
        in.declare_radius("shell_variant", reach);
        in.declare_radius("logic_silhouette", Vec2f());
        in.declare_radius("scratch_mask", b->mask_texel);
        in.declare_radius("scratch_logic_mask", b->mask_texel * 6.0f);
        return [b](eng::ShaderRow& row) { shade_rows(*b, row); };
    };
    return p;
}

void StoneShellShader::ensure_registered() {
    if (!eng::ShaderRegistry::has_shader(SHADER_ID)) eng::ShaderRegistry::register_shader(SHADER_ID, program());
}

size_t StoneShellShader::cached_terms_for_tests() { return terms_cache().size(); }

size_t StoneShellShader::packed_terms_for_tests() { return packed_terms_cache().size(); }

size_t StoneShellShader::cached_terms_bytes() { return terms_cache().bytes(); }

size_t StoneShellShader::packed_terms_bytes() { return packed_terms_cache().bytes(); }

// Both caches are emptied together; entries left packed could still be unpacked into the first
// one.
void StoneShellShader::clear_cached_terms() {
    terms_cache().clear();
    packed_terms_cache().clear();
}

}  // namespace lm
