/*
 * Paints scratches as white blots on a grey plane kept in memory and copies the changed rectangle
 * to the render target. Stamping, resetting and rebuilding from a logic mask only queue work and
 * request a render; the next draw applies it in a fixed order: clear or restore, then the
 * rebuild's stamps, then newer stamps. A stamp becomes a core disc with bristles around it, and a
 * row-by-row sweep paints the discs with soft edges. Finished rebuilds go into a cache shared by
 * all painters, keyed by the whole mask, so opening the same area again copies a plane.
 */
#include "render/scratch_mask_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <numbers>

#include "engine/core/file_system.h"
#include "engine/core/image.h"
#include "engine/core/numbers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/render_target.h"
#include "data/stone_data.h"
#include "render/visual_hash.h"
#include "systems/runtime/runtime_cache_release.h"
#include "systems/runtime/game_config.h"

namespace lm {

namespace {

constexpr int TARGET_WIDTH = static_cast<int>(GameConfig::RENDER_MASK_WIDTH);
constexpr int TARGET_HEIGHT = static_cast<int>(GameConfig::RENDER_MASK_HEIGHT);
constexpr int64_t LATTICE_STEP = 4;
// Discs below this radius in pixels are covered by sampling rows, larger ones by their tangent edge.
constexpr float SAMPLED_RADIUS = 3.0f;
// Sixteen sub-rows per pixel row are affordable because these discs span only a few rows.
constexpr int SUB_ROWS = 16;

// Lays `coverage` (0..1) of white over a grey level.
inline uint8_t over(uint8_t v, float coverage) {
    const int a = static_cast<int>(coverage * 255.0f + 0.5f);
    // Adds a share of what is missing to white, rounded. Half coverage over 100 gives a = 128 and
    // 100 + 78 = 178; full coverage gives exactly 255. The value never drops, so paint only
    // accumulates.
    return static_cast<uint8_t>(v + ((255 - v) * a + 127) / 255);
}

// Fills the columns [x0, x1) of a row with alpha laid over, at full coverage.
inline void fill_span(uint8_t* row, int x0, int x1, float alpha) {
    if (x1 <= x0) return;
    if (alpha >= 1.0f) {
        std::memset(row + x0, 255, static_cast<size_t>(x1 - x0));
    } else {
        for (int x = x0; x < x1; ++x) row[x] = over(row[x], alpha);
    }
}

// Half the chord a disc cuts at height dy from its centre; negative where it cuts none.
inline float half_chord(float r2, float dy) {
    // A radius of 5 at height 3 gives 25 - 9 = 16, a half chord of 4.
    const float q = r2 - dy * dy;
    return q > 0.0f ? std::sqrt(q) : -1.0f;
}

// One row of a disc of a few pixels: each edge pixel covered as the mean of SUB_ROWS rows of exact
// horizontal overlap.
void sampled_disc_row(uint8_t* row, int width, int y, const ScratchMaskPainter::Disc& d, float alpha) {
    const float r2 = d.radius * d.radius;
    float half_widths[SUB_ROWS];
    float w_max = -1.0f;
    for (int k = 0; k < SUB_ROWS; ++k) {
        // Each sub-row is measured at its middle, as a distance from the disc's centre.
        half_widths[k] = half_chord(r2, static_cast<float>(y) + (static_cast<float>(k) + 0.5f) / SUB_ROWS - d.y);
        w_max = std::max(w_max, half_widths[k]);
    }
    if (w_max <= 0.0f) return;
    // The widest chord bounds the columns, so every pixel that any sub-row touches is visited,
    // clipped to the row.
    const int x0 = std::max(0, static_cast<int>(std::floor(d.x - w_max)));
    const int x1 = std::min(width, static_cast<int>(std::ceil(d.x + w_max)));
    for (int x = x0; x < x1; ++x) {
        // A white pixel cannot get whiter, so its coverage is not worked out.
        if (row[x] == 255) continue;
        const float px0 = static_cast<float>(x);
        float covered = 0.0f;
        for (int k = 0; k < SUB_ROWS; ++k) {
            const float w = half_widths[k];
            // The overlap of the pixel's unit interval with the chord; sub-rows that miss the disc
            // hold -1 and add nothing.
            if (w > 0.0f) covered += std::max(0.0f, std::min(px0 + 1.0f, d.x + w) - std::max(px0, d.x - w));
        }
        if (covered > 0.0f) row[x] = over(row[x], std::min(1.0f, covered / SUB_ROWS) * alpha);
    }
}

// The share of a unit pixel on the inner side of a straight edge `inside` pixels from the pixel's centre
// (negative: outward), the edge's normal (nx, ny) of unit length.
inline float edge_coverage(float inside, float nx, float ny) {
    // By symmetry only the sizes of the normal's parts matter. With the larger one in a, which is
    // at least 0.707 for a unit normal, the division by a below is well behaved.
    float a = std::fabs(nx);
    float b = std::fabs(ny);
    if (a < b) std::swap(a, b);
    // Up to flat the edge crosses two opposite sides of the pixel and the share grows linearly.
    // Between flat and reach it cuts off a corner triangle, and from reach on it misses the pixel.
    const float flat = 0.5f * (a - b);
    const float reach = 0.5f * (a + b);
    const float u = std::fabs(inside);
    float share;
    if (u >= reach) {
        share = 0.5f;
    } else if (u <= flat) {
        // For an upright edge (1, 0) at 0.25 inside, the share is 0.25 and the coverage 0.75.
        share = u / a;
    } else {
        // t is how far the edge still is from the corner. With a 45-degree edge at 0.354 inside,
        // the triangle is 0.125 and the coverage 0.875. An axis-aligned edge has flat equal to
        // reach and does not get here, so b is not 0.
        const float t = reach - u;
        share = 0.5f - t * t / (2.0f * a * b);
    }
    return inside >= 0.0f ? 0.5f + share : 0.5f - share;
}

// One row of a larger disc: the columns it touches, those whose pixel lies wholly inside it, and its
// edge pixels covered as by the tangent edge of the circle nearest their centre.
struct DiscRow {
    // Points at the caller's disc, which must outlive the row being painted.
    const ScratchMaskPainter::Disc* disc = nullptr;
    float alpha = 1.0f;
    int x0 = 0, x1 = 0;        // touched
    int full0 = 0, full1 = 0;  // wholly inside
};

// Fills out for one pixel row and returns false when the disc misses the row or lies outside the
// plane's columns.
bool disc_row_span(int width, int y, const ScratchMaskPainter::Disc& d, float alpha, DiscRow& out) {
    const float r2 = d.radius * d.radius;
    const float top = static_cast<float>(y) - d.y;
    const float bottom = top + 1.0f;
    // The row's edge nearer the centre gives the widest chord, the farther one the narrowest.
    const float near_dy = top > 0.0f ? top : (bottom < 0.0f ? bottom : 0.0f);
    // A pixel is wholly inside only if its column fits the narrower chord, the one at the row edge
    // farther from the centre.
    const float far_dy = std::fabs(top) > std::fabs(bottom) ? top : bottom;
    const float w_near = half_chord(r2, near_dy);
    if (w_near <= 0.0f) return false;
    const float w_far = half_chord(r2, far_dy);
    out.disc = &d;
    out.alpha = alpha;
    out.x0 = std::max(0, static_cast<int>(std::floor(d.x - w_near)));
    out.x1 = std::min(width, static_cast<int>(std::ceil(d.x + w_near)));
    // With no whole pixels both ends sit at x1, so the first loop of disc_row_edges covers every
    // touched column and the second none.
    out.full0 = out.full1 = out.x1;
    if (w_far > 0.0f) {
        // Rounds inward: a centre at 10 with a half chord of 3.4 spans 6.6 to 13.4, so columns 7
        // to 12 are whole.
        out.full0 = std::max(out.x0, static_cast<int>(std::ceil(d.x - w_far)));
        out.full1 = std::min(out.x1, static_cast<int>(std::floor(d.x + w_far)));
        if (out.full1 <= out.full0) out.full0 = out.full1 = out.x1;
    }
    return out.x0 < out.x1;
}

void disc_row_edges(uint8_t* row, int y, const DiscRow& span) {
    const ScratchMaskPainter::Disc& d = *span.disc;
    const float cy = static_cast<float>(y) + 0.5f - d.y;
    auto edge_pixel = [&](int x) {
        if (row[x] == 255) return;
        const float cx = static_cast<float>(x) + 0.5f - d.x;
        const float distance = std::sqrt(cx * cx + cy * cy);
        // A pixel centred on the disc's centre has no edge direction, and the division below would
        // be by zero; it counts as covered.
        if (distance <= 0.0f) {
            row[x] = over(row[x], span.alpha);
            return;
        }
        // Treats the circle as its tangent at the point nearest the pixel's centre, which holds
        // well only for discs of some size; smaller ones go through sampled_disc_row.
        const float coverage = edge_coverage(d.radius - distance, cx / distance, cy / distance);
        if (coverage > 0.0f) row[x] = over(row[x], coverage * span.alpha);
    };
    for (int x = span.x0; x < span.full0; ++x) edge_pixel(x);
    for (int x = span.full1; x < span.x1; ++x) edge_pixel(x);
}

// One finished rebuild. The plane is shared and constant, so a painter can hold it until its next
// draw even if the entry is dropped meanwhile.
struct RepaintEntry {
    std::vector<uint8_t> mask;
    int64_t width = 0;
    int64_t height = 0;
    std::shared_ptr<const std::vector<uint8_t>> plane;
};

// Most recently used first.
std::list<RepaintEntry>& repaint_cache() {
    static std::list<RepaintEntry> entries;
    return entries;
}

std::shared_ptr<const std::vector<uint8_t>> cached_repaint(const std::vector<uint8_t>& mask, int64_t width,
                                                           int64_t height) {
    auto& entries = repaint_cache();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // The sizes are compared first, so the full mask is compared only for entries that could
        // match. No hash is used, so different masks cannot be confused.
        if (it->width == width && it->height == height && it->mask == mask) {
            // Moves the entry to the front without copying it; the iterator stays valid for the
            // return.
            entries.splice(entries.begin(), entries, it);
            return it->plane;
        }
    }
    return nullptr;
}

// A new day keeps the repaints of its stones' opened areas; a run restart releases them all.
[[maybe_unused]] const bool release_registered =
    RuntimeCacheRelease::add("scratch_mask_repaints", [](const RuntimeCacheRelease::Keep& keep) {
        // An entry stays only if a kept stone's opened mask equals its key. With an empty keep
        // list no stone matches, so every entry goes.
        std::erase_if(repaint_cache(), [&keep](const RepaintEntry& e) {
            return std::none_of(keep.begin(), keep.end(),
                                [&e](const StoneData* stone) { return stone && stone->opened_mask == e.mask; });
        });
    });

void remember_repaint(const std::vector<uint8_t>& mask, int64_t width, int64_t height, std::vector<uint8_t> plane) {
    auto& entries = repaint_cache();
    // The plane came in by value, so the painter can go on changing its own without touching the
    // cached one. The oldest entries are then dropped from the back.
    entries.push_front(RepaintEntry{mask, width, height, std::make_shared<const std::vector<uint8_t>>(std::move(plane))});
    while (entries.size() > ScratchMaskPainter::REPAINT_CACHE_SIZE) entries.pop_back();
}

}  // namespace

// The plane always has the target's size and starts black, meaning nothing is scratched.
ScratchMaskPainter::ScratchMaskPainter(std::string name)
    : eng::Node2D(std::move(name)), _plane(static_cast<size_t>(TARGET_WIDTH) * TARGET_HEIGHT, 0) {}

void ScratchMaskPainter::_enter_tree() {
    eng::Node2D::_enter_tree();
    // Loads the brush on the first entry that finds the file; while there is none, _paint_stamps
    // falls back to discs.
    if (USE_TEXTURE_BRUSH && !_brush_texture && eng::FileSystem::resource_exists(BRUSH_TEXTURE_PATH)) {
        _brush_texture = eng::Texture::load(BRUSH_TEXTURE_PATH);
    }
    _request_render();
}

void ScratchMaskPainter::queue_stamp(eng::Vec2f uv, double radius, double alpha) {
    // An alpha that is not finite becomes 0, and such a stamp is skipped when it is painted.
    const double a = std::isfinite(alpha) ? eng::clampf(alpha, 0.0, 1.0) : 0.0;
    _pending.push_back(Stamp{uv, radius, a});
    _request_render();
}

void ScratchMaskPainter::reset() {
    // Only marks the plane for clearing. Stamps queued earlier are dropped, and those queued after
    // this call are painted on the cleared plane.
    _clear = true;
    _pending.clear();
    _repaint_mask.clear();
    _repaint_stamps = 0;
    _restore.reset();
    _request_render();
}

void ScratchMaskPainter::redraw_from_logic_mask(const std::vector<uint8_t>& opened_mask, int64_t mask_width,
                                                int64_t mask_height) {
    if (opened_mask.empty() || mask_width <= 0 || mask_height <= 0) return;
    // Must come before the cache lookup, because reset also drops _restore. An unusable mask has
    // returned above and leaves the picture alone.
    reset();
    // On a hit no stamps are queued, and paint_pending copies the cached plane in place of
    // clearing.
    _restore = cached_repaint(opened_mask, mask_width, mask_height);
    if (_restore) return;
    // One and a half lattice steps as a fraction of the width: 6 mask pixels, so a mask 300 wide
    // gives 0.02. Neighbouring blots overlap and leave no gaps.
    const double radius = 1.5 / static_cast<double>(mask_width) * 4.0;
    const uint64_t size = opened_mask.size();
    // The lattice of every fourth pixel; a short mask is closed past its end.
    const int64_t columns = (mask_width + LATTICE_STEP - 1) / LATTICE_STEP;
    // Rounded up so that a partial step at the end still has a point: a height of 10 gives rows 0,
    // 4 and 8.
    const int64_t rows = (mask_height + LATTICE_STEP - 1) / LATTICE_STEP;
    std::vector<uint8_t> open(static_cast<size_t>(columns * rows), 0);
    for (int64_t j = 0; j < rows; ++j) {
        for (int64_t i = 0; i < columns; ++i) {
            const uint64_t index = static_cast<uint64_t>(j * LATTICE_STEP) * static_cast<uint64_t>(mask_width) +
                                   static_cast<uint64_t>(i * LATTICE_STEP);
            open[static_cast<size_t>(j * columns + i)] = index < size && opened_mask[index] != 0;
        }
    }
    // Cores alone suffice where every pixel a blot reaches lies whole inside an open neighbour's core:
    // the lattice is fine enough for that, and the stamp's 5 x 5 neighbourhood is open.
    const double step_x = static_cast<double>(LATTICE_STEP * TARGET_WIDTH) / static_cast<double>(mask_width);
    // The distance between lattice points in target pixels, which differs per axis when the mask
    // and the target have different shapes.
    const double step_y = static_cast<double>(LATTICE_STEP * TARGET_HEIGHT) / static_cast<double>(mask_height);
    const double radius_px = std::max(2.0, radius * TARGET_WIDTH);
    // The farthest a pixel's outer corner can lie from its nearest lattice point: half the
    // diagonal of a lattice cell plus half the diagonal of a pixel.
    const double farthest = 0.5 * std::hypot(step_x, step_y) + std::numbers::sqrt2 / 2.0;
    // The first test asks that a core, at the size really painted, reaches that far. The second
    // asks that the whole blot stays over the 5 x 5 neighbours: 1.02 is the largest bristle
    // distance, 0.62, plus the largest bristle radius, 0.40.
    const bool cores_cover = farthest <= painted_radius(0.72 * radius_px) &&
                             1.02 * radius_px + 1.0 + farthest <= 2.5 * std::min(step_x, step_y);
    auto deep = [&](int64_t i, int64_t j) {
        // Points within two steps of the lattice's border lack a full neighbourhood and keep their
        // bristles.
        if (!cores_cover || i < 2 || j < 2 || i + 2 >= columns || j + 2 >= rows) return false;
        for (int64_t b = j - 2; b <= j + 2; ++b)
            for (int64_t a = i - 2; a <= i + 2; ++a)
                if (!open[static_cast<size_t>(b * columns + a)]) return false;
        return true;
    };
    for (int64_t j = 0; j < rows; ++j) {
        for (int64_t i = 0; i < columns; ++i) {
            if (!open[static_cast<size_t>(j * columns + i)]) continue;
            const double x = static_cast<double>(i * LATTICE_STEP);
            const double y = static_cast<double>(j * LATTICE_STEP);
            // Aims at the centre of the mask pixel, hence the half.
            const eng::Vec2f uv(static_cast<float>((x + 0.5) / static_cast<double>(mask_width)),
                                static_cast<float>((y + 0.5) / static_cast<double>(mask_height)));
            _pending.push_back(Stamp{uv, radius, 1.0, deep(i, j)});
        }
    }
    // Kept as the cache key until paint_pending has painted these stamps.
    _repaint_mask = opened_mask;
    _repaint_width = mask_width;
    _repaint_height = mask_height;
    // reset emptied the queue, so this counts exactly the rebuild's stamps at its front; later
    // scratches are appended behind them. With no open lattice point it is 0 and nothing is
    // cached.
    _repaint_stamps = _pending.size();
}

void ScratchMaskPainter::clear_repaint_cache() { repaint_cache().clear(); }

// Lays out a blot as one core and a ring of bristles. The core must stay first, since
// discs_for_stamps tests the others against it.
std::vector<ScratchMaskPainter::Disc> ScratchMaskPainter::rough_stamp_discs(eng::Vec2f center_px, float radius_px) {
    std::vector<Disc> discs;
    discs.reserve(BRISTLE_COUNT + 1);
    const double r = radius_px;
    discs.push_back(Disc{center_px.x, center_px.y, static_cast<float>(0.72 * r)});
    // The seed comes only from position and radius, so the same stamp yields the same ragged
    // outline each time it is painted.
    const double seed = center_px.x * 12.9898 + center_px.y * 78.233 + r * 3.171;
    for (int i = 0; i < BRISTLE_COUNT; ++i) {
        const double j = VisualHash::fract_sin(seed + i * 19.19);
        // The bristles are spread evenly around the circle, each turned by up to 0.11 radians
        // either way.
        const double direction = static_cast<double>(i) / BRISTLE_COUNT * 2.0 * std::numbers::pi + (j - 0.5) * 0.22;
        // The same j that turns a bristle also pushes it out, from 0.26 to 0.62 of the radius.
        const double distance = r * (0.26 + 0.36 * j);
        const double bristle = r * (0.22 + 0.18 * VisualHash::fract_sin(seed + i * 7.77));
        discs.push_back(Disc{static_cast<float>(center_px.x + std::cos(direction) * distance),
                             static_cast<float>(center_px.y + std::sin(direction) * distance),
                             static_cast<float>(bristle)});
    }
    return discs;
}

namespace {

// The stamp's centre and radius in target pixels; the radius held to 2 px and to the target's diagonal.
void stamp_in_pixels(const ScratchMaskPainter::Stamp& s, eng::Vec2f& center, float& radius) {
    center = eng::Vec2f(s.uv.x * static_cast<float>(TARGET_WIDTH), s.uv.y * static_cast<float>(TARGET_HEIGHT));
    // Both axes use the target's width, so a blot is round in target pixels whatever the target's
    // shape. A radius that is not finite counts as 0 and is then raised to 2 pixels.
    const double scaled = std::isfinite(s.radius) ? s.radius * TARGET_WIDTH : 0.0;
    radius = static_cast<float>(eng::clampf(scaled, 2.0, 2.0 * (TARGET_WIDTH + TARGET_HEIGHT)));
}

}  // namespace

// Expands stamps into discs in stamp order and leaves out what cannot show: transparent stamps,
// positions that are not finite and bristles hidden by their core.
std::vector<ScratchMaskPainter::PaintDisc> ScratchMaskPainter::discs_for_stamps(const std::vector<Stamp>& stamps) {
    std::vector<PaintDisc> out;
    out.reserve(stamps.size() * (BRISTLE_COUNT + 1));
    for (const Stamp& s : stamps) {
        if (s.alpha <= 0.0 || !std::isfinite(s.uv.x) || !std::isfinite(s.uv.y)) continue;
        eng::Vec2f center;
        float r = 0.0f;
        stamp_in_pixels(s, center, r);
        // Set for rebuild stamps whose neighbours' cores cover every pixel their bristles could
        // touch.
        if (s.core_only) {
            out.push_back(PaintDisc{Disc{center.x, center.y, static_cast<float>(0.72 * r)}, static_cast<float>(s.alpha)});
            continue;
        }
        const std::vector<Disc> discs = rough_stamp_discs(center, r);
        for (const Disc& d : discs) {
            // An opaque bristle that lies wholly inside the opaque core adds nothing.
            const bool hidden = s.alpha >= 1.0 && &d != &discs.front() &&
                                std::hypot(d.x - center.x, d.y - center.y) + d.radius <= discs.front().radius - 1.0f;
            if (!hidden) out.push_back(PaintDisc{d, static_cast<float>(s.alpha)});
        }
    }
    return out;
}

// Sweeps the plane from top to bottom, holding only the discs that cross the current row, and
// returns the rectangle the discs span. A plane too small for the given size is left untouched and
// the result is empty.
eng::PixelRect ScratchMaskPainter::paint_discs(std::vector<uint8_t>& plane, int width, int height,
                                               const std::vector<PaintDisc>& discs) {
    if (width <= 0 || height <= 0 || plane.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return {};
    // Each disc's rows, clipped to the plane; discs are taken up in the order of their first row.
    struct Span {
        const PaintDisc* paint;
        int top;
        int bottom;  // one past the last row
    };
    std::vector<Span> spans;
    spans.reserve(discs.size());
    int reach_x0 = width, reach_x1 = 0, reach_y0 = height, reach_y1 = 0;
    for (const PaintDisc& p : discs) {
        const Disc& d = p.disc;
        // The negated comparisons also refuse a NaN radius or alpha, before any conversion to int.
        if (!(d.radius > 0.0f) || !(p.alpha > 0.0f) || !std::isfinite(d.x) || !std::isfinite(d.y)) continue;
        const int top = std::max(0, static_cast<int>(std::floor(d.y - d.radius)));
        const int bottom = std::min(height, static_cast<int>(std::ceil(d.y + d.radius)));
        const int left = std::max(0, static_cast<int>(std::floor(d.x - d.radius)));
        const int right = std::min(width, static_cast<int>(std::ceil(d.x + d.radius)));
        if (top >= bottom || left >= right) continue;
        spans.push_back(Span{&p, top, bottom});
        reach_x0 = std::min(reach_x0, left);
        reach_x1 = std::max(reach_x1, right);
        reach_y0 = std::min(reach_y0, top);
        reach_y1 = std::max(reach_y1, bottom);
    }
    if (spans.empty()) return {};
    // Stable, so discs that start on the same row keep the caller's order and the rounding of
    // partial coverage stays repeatable.
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.top < b.top; });

    // Points into spans, which must not grow or be sorted again from here on.
    std::vector<const Span*> active;
    std::vector<DiscRow> rows;
    size_t next = 0;
    for (int y = reach_y0; y < reach_y1; ++y) {
        while (next < spans.size() && spans[next].top <= y) active.push_back(&spans[next++]);
        // Drops the discs whose last row has passed.
        std::erase_if(active, [y](const Span* s) { return s->bottom <= y; });
        uint8_t* row = plane.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        // The pixels discs cover whole first: opaque ones end at white whatever comes after, and the
        // edges beneath them are then skipped.
        rows.clear();
        for (const Span* s : active) {
            DiscRow span;
            // A disc that only grazes the row gets no span and is not kept for the edge pass.
            if (s->paint->disc.radius >= SAMPLED_RADIUS && disc_row_span(width, y, s->paint->disc, s->paint->alpha, span)) {
                fill_span(row, span.full0, span.full1, span.alpha);
                rows.push_back(span);
            }
        }
        for (const DiscRow& span : rows) disc_row_edges(row, y, span);
        for (const Span* s : active) {
            if (s->paint->disc.radius < SAMPLED_RADIUS) sampled_disc_row(row, width, y, s->paint->disc, s->paint->alpha);
        }
    }
    // This bounds the discs' boxes, so it may include pixels that did not change.
    return eng::PixelRect::from_edges(reach_x0, reach_y0, reach_x1, reach_y1);
}

// Paints one stamp with the brush picture stretched over the blot's square, and widens reach by
// the part of it on the target.
void ScratchMaskPainter::_stamp_texture(const Stamp& stamp, eng::PixelRect& reach) {
    const auto brush = _brush_texture.image();
    if (!brush || brush->empty() || stamp.alpha <= 0.0) return;
    eng::Vec2f center;
    float r = 0.0f;
    stamp_in_pixels(stamp, center, r);
    const eng::PixelRect box =
        eng::PixelRect::from_edges(static_cast<int>(std::floor(center.x - r)), static_cast<int>(std::floor(center.y - r)),
                                   static_cast<int>(std::ceil(center.x + r)), static_cast<int>(std::ceil(center.y + r)))
            .intersected(eng::PixelRect::of_size(TARGET_WIDTH, TARGET_HEIGHT));
    const double bw = static_cast<double>(brush->width());
    const double bh = static_cast<double>(brush->height());
    // The brush's own white times its alpha, sampled at each pixel centre of the stamp's square.
    for (int y = box.y; y < box.bottom(); ++y) {
        // Position within the square from 0 to 1, taken at the pixel's centre; a centre 0.5 pixels
        // from the top of a square of side 20 gives 0.025.
        const double v = (y + 0.5 - (center.y - r)) / (2.0 * r);
        for (int x = box.x; x < box.right(); ++x) {
            const double u = (x + 0.5 - (center.x - r)) / (2.0 * r);
            // Pixels at the rounded border can have centres outside the square. Keeping u and v
            // below 1 also keeps the texel index inside the brush.
            if (u < 0.0 || u >= 1.0 || v < 0.0 || v >= 1.0) continue;
            const eng::Rgba8 p = brush->get_pixel(static_cast<int64_t>(u * bw), static_cast<int64_t>(v * bh));
            const float coverage = static_cast<float>(p.r / 255.0 * p.a / 255.0 * stamp.alpha);
            uint8_t& dst = _plane[static_cast<size_t>(y) * TARGET_WIDTH + static_cast<size_t>(x)];
            dst = over(dst, coverage);
        }
    }
    // The box was clipped to the target above, so reach never leaves it.
    reach = reach.united(box);
}

// Gives the radius of the circle with the same area as a regular polygon inscribed in the asked
// radius, so discs cover as much as such polygons would.
double ScratchMaskPainter::painted_radius(double radius) {
    constexpr int MIN_SIDES = 8;
    constexpr int MAX_SIDES = 48;
    if (!(radius > 0.0)) return 0.0;
    const double r = std::max(0.5, radius);
    // Enough sides that the polygon strays at most a quarter pixel from the circle, within the
    // limits. A radius of 10 needs 14.02, so 15 sides, and the result is about 9.85.
    const int sides = static_cast<int>(eng::clampi(
        static_cast<int64_t>(std::ceil(std::numbers::pi / std::acos(std::max(-1.0, 1.0 - 0.25 / r)))), MIN_SIDES, MAX_SIDES));
    return radius * std::sqrt(sides * std::sin(2.0 * std::numbers::pi / sides) / (2.0 * std::numbers::pi));
}

eng::PixelRect ScratchMaskPainter::_paint_stamps(const std::vector<Stamp>& stamps) {
    if (USE_TEXTURE_BRUSH && _brush_texture) {
        eng::PixelRect reach;
        for (const Stamp& s : stamps) _stamp_texture(s, reach);
        return reach;
    }
    std::vector<PaintDisc> discs = discs_for_stamps(stamps);
    // Shrinks every disc to the size the core test in redraw_from_logic_mask also assumes; the two
    // must use the same function.
    for (PaintDisc& p : discs) p.disc.radius = static_cast<float>(painted_radius(p.disc.radius));
    return paint_discs(_plane, TARGET_WIDTH, TARGET_HEIGHT, discs);
}

// Brings the plane up to date with the queued work. Clearing comes first, as the stamps still in
// the queue belong on the fresh plane.
void ScratchMaskPainter::paint_pending() {
    eng::PixelRect reach;
    if (_clear) {
        _clear = false;
        if (_restore) {
            // Copies the cached plane, since later scratches will change this one.
            _plane = *_restore;
        } else {
            std::fill(_plane.begin(), _plane.end(), 0);
        }
        _restore.reset();
        // A clear or restore can change any pixel, so the whole target has to be redrawn.
        reach = eng::PixelRect::of_size(TARGET_WIDTH, TARGET_HEIGHT);
    }
    if (_repaint_stamps > 0) {
        // The repaint first, kept for the next binding of the same opened area.
        const size_t count = std::min(_repaint_stamps, _pending.size());
        const std::vector<Stamp> repaint(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(count));
        _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(count));
        reach = reach.united(_paint_stamps(repaint));
        // Has to happen before the remaining stamps are painted, or the cache would return their
        // scratches as part of the opened area.
        remember_repaint(_repaint_mask, _repaint_width, _repaint_height, _plane);
        _repaint_mask.clear();
        _repaint_stamps = 0;
    }
    if (!_pending.empty()) {
        reach = reach.united(_paint_stamps(_pending));
        _pending.clear();
    }
    // Adds to what is still waiting to be drawn, so calling this outside a draw loses no region.
    _unblitted = _unblitted.united(reach);
}

void ScratchMaskPainter::_draw(eng::Canvas& canvas) {
    paint_pending();
    if (_unblitted.empty()) return;
    // The painted rectangle as an opaque picture of its own, laid on the target pixel for pixel wherever
    // the painter sits; the target finds what really changed.
    const eng::PixelRect r = _unblitted;
    _unblitted = eng::PixelRect();
    // Every byte starts at 255 and only the three colour bytes are overwritten, so the alpha stays
    // opaque and the piece replaces what lies beneath it, including areas reset to black.
    std::vector<uint8_t> px(static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4, 255);
    for (int y = 0; y < r.height; ++y) {
        const uint8_t* src = _plane.data() + static_cast<size_t>(r.y + y) * TARGET_WIDTH + static_cast<size_t>(r.x);
        uint8_t* dst = px.data() + static_cast<size_t>(y) * static_cast<size_t>(r.width) * 4;
        for (int x = 0; x < r.width; ++x) dst[x * 4] = dst[x * 4 + 1] = dst[x * 4 + 2] = src[x];
    }
    const eng::Texture piece = eng::Texture::from_bytes(r.width, r.height, eng::PixelFormat::RGBA8, std::move(px));
    // Cancels the painter's own transform, so r is read in target pixels; nearest filtering then
    // carries each value over unblended.
    canvas.push_transform(get_global_transform().affine_inverse());
    canvas.draw_texture_rect(piece,
                             eng::Rect2f(eng::Vec2f(static_cast<float>(r.x), static_cast<float>(r.y)),
                                         eng::Vec2f(static_cast<float>(r.width), static_cast<float>(r.height))),
                             eng::Color(1, 1, 1, 1), nullptr, eng::TextureFilter::NEAREST);
    canvas.pop_transform();
}

void ScratchMaskPainter::_request_render() {
    queue_redraw();
    // Redrawing the node is not enough when it sits in a render target, so the target is asked for
    // an update too.
    if (eng::RenderTarget* target = _viewport()) target->request_update();
}

eng::RenderTarget* ScratchMaskPainter::_viewport() const {
    for (eng::Node* p = parent(); p; p = p->parent()) {
        // The target test comes before the canvas test, so a node that is both is still found. A
        // node that starts its own canvas ends the search, and the result is then null.
        if (auto* target = dynamic_cast<eng::RenderTarget*>(p)) return target;
        if (p->starts_own_canvas()) return nullptr;
    }
    return nullptr;
}

}  // namespace lm
