#include "engine/ui/style_box_painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>

#include "engine/core/numbers.h"
#include "engine/ui/pixel_rect.h"
#include "engine/ui/surface_conversion.h"

namespace eng {

namespace {


float non_negative(float v) { return v > 0.0f ? v : 0.0f; }

void corner_arc(cairo_t* cr, double cx, double cy, double rx, double ry, double a0, double a1) {
    if (rx <= 0.0 || ry <= 0.0) {
        cairo_line_to(cr, cx, cy);
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0.0, 0.0, 1.0, a0, a1);
    cairo_restore(cr);
}

}  // namespace

void StyleBoxPainter::fitted_radii(const StyleBox& style, const Vec2f& size, float out[4]) {
    float r[4];
    for (int i = 0; i < 4; ++i) r[i] = non_negative(style.corner_radius[i]);
    const float w = non_negative(size.x);
    const float h = non_negative(size.y);
    // Each side limits the pair of corners on it; a corner takes the tightest of its two sides.
    auto limit = [](float a, float b, float side) {
        const float sum = a + b;
        return sum > side && sum > 0.0f ? side / sum : 1.0f;
    };
    const float top = limit(r[CORNER_TOP_LEFT], r[CORNER_TOP_RIGHT], w);
    const float bottom = limit(r[CORNER_BOTTOM_LEFT], r[CORNER_BOTTOM_RIGHT], w);
    const float left = limit(r[CORNER_TOP_LEFT], r[CORNER_BOTTOM_LEFT], h);
    const float right = limit(r[CORNER_TOP_RIGHT], r[CORNER_BOTTOM_RIGHT], h);
    out[CORNER_TOP_LEFT] = r[CORNER_TOP_LEFT] * std::fmin(top, left);
    out[CORNER_TOP_RIGHT] = r[CORNER_TOP_RIGHT] * std::fmin(top, right);
    out[CORNER_BOTTOM_RIGHT] = r[CORNER_BOTTOM_RIGHT] * std::fmin(bottom, right);
    out[CORNER_BOTTOM_LEFT] = r[CORNER_BOTTOM_LEFT] * std::fmin(bottom, left);
}

void StyleBoxPainter::rounded_rect_path(cairo_t* cr, const Rect2f& rect, const float rx[4], const float ry[4]) {
    const double x0 = rect.position.x, y0 = rect.position.y;
    const double x1 = x0 + rect.size.x, y1 = y0 + rect.size.y;
    cairo_new_sub_path(cr);
    corner_arc(cr, x0 + rx[CORNER_TOP_LEFT], y0 + ry[CORNER_TOP_LEFT], rx[CORNER_TOP_LEFT], ry[CORNER_TOP_LEFT],
               2.0 * HALF_PI, 3.0 * HALF_PI);
    corner_arc(cr, x1 - rx[CORNER_TOP_RIGHT], y0 + ry[CORNER_TOP_RIGHT], rx[CORNER_TOP_RIGHT],
               ry[CORNER_TOP_RIGHT], 3.0 * HALF_PI, 4.0 * HALF_PI);
    corner_arc(cr, x1 - rx[CORNER_BOTTOM_RIGHT], y1 - ry[CORNER_BOTTOM_RIGHT], rx[CORNER_BOTTOM_RIGHT],
               ry[CORNER_BOTTOM_RIGHT], 0.0, HALF_PI);
    corner_arc(cr, x0 + rx[CORNER_BOTTOM_LEFT], y1 - ry[CORNER_BOTTOM_LEFT], rx[CORNER_BOTTOM_LEFT],
               ry[CORNER_BOTTOM_LEFT], HALF_PI, 2.0 * HALF_PI);
    cairo_close_path(cr);
}

namespace {

// The whole pixels that a fill of the rounded rectangle covers completely: inside its bounds by the
// largest radius and one pixel more. Empty when none are.
PixelRect fully_covered(const Rect2f& rect, const float rx[4], const float ry[4]) {
    float inset = 0.0f;
    for (int i = 0; i < 4; ++i) inset = std::fmax(inset, std::fmax(rx[i], ry[i]));
    inset += 1.0f;
    const double x0 = std::ceil(rect.position.x + inset), y0 = std::ceil(rect.position.y + inset);
    const double x1 = std::floor(rect.position.x + rect.size.x - inset);
    const double y1 = std::floor(rect.position.y + rect.size.y - inset);
    if (!(x1 > x0 && y1 > y0) || !std::isfinite(x0 + y0 + x1 + y1)) return PixelRect();
    return PixelRect::from_edges(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                                 static_cast<int>(y1));
}

// Where a box's shapes lie: its outline, the inner edge of its border and the pixels its fill covers
// opaquely (with `pixel_space` only: there, user space is device pixels).
struct BoxShapes {
    float radius[4];
    float bl = 0.0f, bt = 0.0f, br = 0.0f, bb = 0.0f;
    bool has_border = false;
    Rect2f inner;
    float irx[4], iry[4];
    bool inner_empty = true;
    PixelRect hidden;  // no shadow shows through these pixels
};

BoxShapes box_shapes(const StyleBox& style, const Rect2f& rect, bool pixel_space) {
    BoxShapes b;
    StyleBoxPainter::fitted_radii(style, rect.size, b.radius);
    const float* radius = b.radius;
    b.bl = non_negative(style.border_width[SIDE_LEFT]);
    b.bt = non_negative(style.border_width[SIDE_TOP]);
    b.br = non_negative(style.border_width[SIDE_RIGHT]);
    b.bb = non_negative(style.border_width[SIDE_BOTTOM]);
    b.has_border = style.border_color.a > 0.0 && (b.bl > 0.0f || b.bt > 0.0f || b.br > 0.0f || b.bb > 0.0f);
    b.inner = Rect2f(rect.position.x + b.bl, rect.position.y + b.bt, non_negative(rect.size.x - b.bl - b.br),
                     non_negative(rect.size.y - b.bt - b.bb));
    b.irx[CORNER_TOP_LEFT] = non_negative(radius[CORNER_TOP_LEFT] - b.bl);
    b.iry[CORNER_TOP_LEFT] = non_negative(radius[CORNER_TOP_LEFT] - b.bt);
    b.irx[CORNER_TOP_RIGHT] = non_negative(radius[CORNER_TOP_RIGHT] - b.br);
    b.iry[CORNER_TOP_RIGHT] = non_negative(radius[CORNER_TOP_RIGHT] - b.bt);
    b.irx[CORNER_BOTTOM_RIGHT] = non_negative(radius[CORNER_BOTTOM_RIGHT] - b.br);
    b.iry[CORNER_BOTTOM_RIGHT] = non_negative(radius[CORNER_BOTTOM_RIGHT] - b.bb);
    b.irx[CORNER_BOTTOM_LEFT] = non_negative(radius[CORNER_BOTTOM_LEFT] - b.bl);
    b.iry[CORNER_BOTTOM_LEFT] = non_negative(radius[CORNER_BOTTOM_LEFT] - b.bb);
    b.inner_empty = b.inner.size.x <= 0.0f || b.inner.size.y <= 0.0f;
    if (pixel_space && style.draw_center && style.bg_color.a >= 1.0) {
        if (!b.has_border || style.border_color.a >= 1.0) {
            b.hidden = fully_covered(rect, radius, radius);
        } else if (!b.inner_empty) {
            b.hidden = fully_covered(b.inner, b.irx, b.iry);
        }
    }
    return b;
}

// The shadow's nested shapes, outermost first: shape k is the offset box grown by k pixels.
int shadow_steps(const StyleBox& style) {
    return style.shadow_color.a > 0.0 ? static_cast<int>(std::ceil(style.shadow_size)) : 0;
}

void shadow_shape(const Rect2f& base, const float radius[4], int k, Rect2f& grown, float rr[4]) {
    grown = base.grow(static_cast<float>(k));
    for (int i = 0; i < 4; ++i) rr[i] = radius[i] > 0.0f ? radius[i] + static_cast<float>(k) : 0.0f;
}

// Draws the box straight onto the context in its current user space. With `pixel_space`, the shadow
// leaves out the pixels an opaque fill paints over entirely afterwards: the hole lies on whole pixels,
// so every other pixel comes out exactly as without it.
void paint_direct(cairo_t* cr, const StyleBox& style, const Rect2f& rect, bool pixel_space = false) {
    if (rect.size.x <= 0.0f || rect.size.y <= 0.0f) return;

    const BoxShapes shapes = box_shapes(style, rect, pixel_space);
    const float* radius = shapes.radius;
    const bool has_border = shapes.has_border;
    const Rect2f& inner = shapes.inner;
    const float* irx = shapes.irx;
    const float* iry = shapes.iry;
    const bool inner_empty = shapes.inner_empty;
    const PixelRect& hidden = shapes.hidden;

    cairo_save(cr);
    cairo_set_antialias(cr, style.anti_aliased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);

    // Shadow: the box shape moved by the offset in full shadow colour, fading linearly to nothing over
    // shadow_size pixels outward. Drawn as nested shapes one pixel apart whose alphas compound to the ramp.
    const int steps = shadow_steps(style);
    if (steps > 0) {
        const Color& c = style.shadow_color;
        const Rect2f base(rect.position + style.shadow_offset, rect.size);
        double below = 0.0;  // alpha already laid down by the outer shapes
        for (int k = steps; k >= 0; --k) {
            // Target alpha of ring k (k pixels outside the base): the ramp's value at the ring's middle.
            const double t = k == 0 ? 1.0 : 1.0 - (k - 0.5) / style.shadow_size;
            const double target = c.a * (t > 0.0 ? t : 0.0);
            if (target <= below) continue;
            const double a = (target - below) / (1.0 - below);
            Rect2f grown;
            float rr[4];
            shadow_shape(base, radius, k, grown, rr);
            StyleBoxPainter::rounded_rect_path(cr, grown, rr, rr);
            // Only where the ring covers whole pixels itself (the offset may move it off the fill), and
            // wound against the outline, so a hole under either fill rule.
            const PixelRect hole = hidden.intersected(fully_covered(grown, rr, rr));
            if (!hole.empty()) {
                cairo_move_to(cr, hole.x, hole.y);
                cairo_line_to(cr, hole.x, hole.bottom());
                cairo_line_to(cr, hole.right(), hole.bottom());
                cairo_line_to(cr, hole.right(), hole.y);
                cairo_close_path(cr);
            }
            cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
            cairo_fill(cr);
            below = target;
        }
    }

    if (style.draw_center && style.bg_color.a > 0.0) {
        const Color& c = style.bg_color;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        if (!has_border || style.border_color.a >= 1.0) {
            // An opaque border covers the fill's edge, so fill the whole shape: no seam at the inner edge.
            StyleBoxPainter::rounded_rect_path(cr, rect, radius, radius);
            cairo_fill(cr);
        } else if (!inner_empty) {
            StyleBoxPainter::rounded_rect_path(cr, inner, irx, iry);
            cairo_fill(cr);
        }
    }

    if (has_border) {
        const Color& c = style.border_color;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        StyleBoxPainter::rounded_rect_path(cr, rect, radius, radius);
        if (!inner_empty) StyleBoxPainter::rounded_rect_path(cr, inner, irx, iry);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Cached pictures of boxes, by look and whole-pixel size in device space.
constexpr size_t CACHE_BUDGET_BYTES = 48u << 20;
constexpr int64_t MAX_CACHED_PIXELS = 1024 * 1024;

struct CacheEntry {
    std::string key;
    SurfaceRef picture;
    int left = 0;  // where the box's own rectangle sits inside the picture
    int top = 0;
    size_t bytes = 0;
};

struct Cache {
    std::list<CacheEntry> order;  // most recently used first
    std::unordered_map<std::string, std::list<CacheEntry>::iterator> index;
    size_t bytes = 0;
    size_t misses = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::string cache_key(const StyleBox& s, int w, int h) {
    std::string key;
    auto put = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
    const double colours[] = {s.bg_color.r,     s.bg_color.g,     s.bg_color.b,     s.bg_color.a,
                              s.border_color.r, s.border_color.g, s.border_color.b, s.border_color.a,
                              s.shadow_color.r, s.shadow_color.g, s.shadow_color.b, s.shadow_color.a};
    put(colours, sizeof(colours));
    put(s.border_width, sizeof(s.border_width));
    put(s.corner_radius, sizeof(s.corner_radius));
    const float shadow[] = {s.shadow_size, s.shadow_offset.x, s.shadow_offset.y};
    put(shadow, sizeof(shadow));
    const int flags[] = {s.draw_center ? 1 : 0, s.anti_aliased ? 1 : 0, w, h};
    put(flags, sizeof(flags));
    return key;
}

// The box scaled into device pixels (the context's uniform scale).
StyleBox scaled(const StyleBox& style, float k) {
    if (k == 1.0f) return style;
    StyleBox out = style;
    for (int i = 0; i < 4; ++i) {
        out.border_width[i] *= k;
        out.corner_radius[i] *= k;
    }
    out.shadow_size *= k;
    out.shadow_offset = style.shadow_offset * k;
    return out;
}

// The picture of a w x h box: it spans the box and its shadow.
struct PictureExtent {
    int left = 0;  // where the box's own rectangle sits inside the picture
    int top = 0;
    int width = 0;
    int height = 0;
    bool fits() const { return static_cast<int64_t>(width) * height <= MAX_CACHED_PIXELS; }
};

PictureExtent picture_extent(const StyleBox& style, int w, int h) {
    float x0 = 0.0f, y0 = 0.0f, x1 = static_cast<float>(w), y1 = static_cast<float>(h);
    if (style.shadow_size > 0.0f && style.shadow_color.a > 0.0) {
        const float grow = std::ceil(style.shadow_size) + 1.0f;
        x0 = std::fmin(x0, style.shadow_offset.x - grow);
        y0 = std::fmin(y0, style.shadow_offset.y - grow);
        x1 = std::fmax(x1, static_cast<float>(w) + style.shadow_offset.x + grow);
        y1 = std::fmax(y1, static_cast<float>(h) + style.shadow_offset.y + grow);
    }
    PictureExtent e;
    e.left = static_cast<int>(std::ceil(-x0));
    e.top = static_cast<int>(std::ceil(-y0));
    e.width = e.left + static_cast<int>(std::ceil(x1));
    e.height = e.top + static_cast<int>(std::ceil(y1));
    return e;
}

// Columns [begin, end) of a picture (or rows, `vertical`) that all hold the same pixels: away from every
// corner and every end of the box's shapes, where only the straight sides cross them.
struct Band {
    int begin = 0;
    int end = 0;
    int repeats() const { return end - begin; }
};

Band repeating_band(const StyleBox& style, const Rect2f& rect, bool vertical) {
    const BoxShapes b = box_shapes(style, rect, true);
    // The two corners at the start of the axis and the two at its end.
    const int c0a = CORNER_TOP_LEFT;
    const int c0b = vertical ? CORNER_TOP_RIGHT : CORNER_BOTTOM_LEFT;
    const int c1a = vertical ? CORNER_BOTTOM_LEFT : CORNER_TOP_RIGHT;
    const int c1b = CORNER_BOTTOM_RIGHT;
    double lo = -INFINITY, hi = INFINITY;
    auto shape = [&](const Rect2f& r, const float* radii) {
        const double s0 = vertical ? r.position.y : r.position.x;
        const double s1 = s0 + (vertical ? r.size.y : r.size.x);
        lo = std::fmax(lo, s0 + std::fmax(radii[c0a], radii[c0b]));
        hi = std::fmin(hi, s1 - std::fmax(radii[c1a], radii[c1b]));
    };
    auto hole = [&](const PixelRect& r) {
        if (r.empty()) return;
        lo = std::fmax(lo, vertical ? r.y : r.x);
        hi = std::fmin(hi, vertical ? r.bottom() : r.right());
    };
    shape(rect, b.radius);
    if (b.has_border && !b.inner_empty) shape(b.inner, vertical ? b.iry : b.irx);
    hole(b.hidden);
    const int steps = shadow_steps(style);
    if (steps > 0) {
        const Rect2f base(rect.position + style.shadow_offset, rect.size);
        for (int k = steps; k >= 0; --k) {
            Rect2f grown;
            float rr[4];
            shadow_shape(base, b.radius, k, grown, rr);
            shape(grown, rr);
            hole(b.hidden.intersected(fully_covered(grown, rr, rr)));
        }
    }
    Band band;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return band;
    band.begin = static_cast<int>(std::ceil(lo)) + 1;
    band.end = static_cast<int>(std::floor(hi)) - 1;
    if (band.end < band.begin) band.end = band.begin;
    return band;
}

// Paints a w x h box into `picture` (its extent, box at left/top) from a picture of the box with its
// repeating middle columns and rows taken out, copying the one kept in their place: a big panel costs
// about what its corners cost. Fitted radii depend on the size, so a side is shortened only where they
// come out the same.
void paint_stretched(cairo_surface_t* picture, const StyleBox& style, int w, int h, int left, int top) {
    const Rect2f rect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(w), static_cast<float>(h));
    Band bx = repeating_band(style, rect, false);
    Band by = repeating_band(style, rect, true);
    constexpr int WORTH = 8;  // fewer repeats are painted as they are
    if (bx.repeats() < WORTH) bx = Band{};
    if (by.repeats() < WORTH) by = Band{};
    float full[4];
    StyleBoxPainter::fitted_radii(style, rect.size, full);
    auto same_radii = [&](const Band& x, const Band& y) {
        float r[4];
        StyleBoxPainter::fitted_radii(style, Vec2f(static_cast<float>(w - std::max(0, x.repeats() - 1)),
                                                   static_cast<float>(h - std::max(0, y.repeats() - 1))), r);
        return std::memcmp(r, full, sizeof(r)) == 0;
    };
    if (!same_radii(bx, by)) {
        if (same_radii(bx, Band{})) {
            by = Band{};
        } else if (same_radii(Band{}, by)) {
            bx = Band{};
        } else {
            bx = by = Band{};
        }
    }
    const int cut_x = std::max(0, bx.repeats() - 1);
    const int cut_y = std::max(0, by.repeats() - 1);
    const int pw = cairo_image_surface_get_width(picture);
    const int ph = cairo_image_surface_get_height(picture);
    if (cut_x == 0 && cut_y == 0) {
        cairo_t* cr = cairo_create(picture);
        paint_direct(cr, style, rect, true);
        cairo_destroy(cr);
        cairo_surface_flush(picture);
        return;
    }
    SurfaceRef small = SurfaceConversion::make_surface(pw - cut_x, ph - cut_y);
    if (!small) return;
    cairo_t* cr = cairo_create(small.get());
    paint_direct(cr, style, Rect2f(rect.position, Vec2f(static_cast<float>(w - cut_x), static_cast<float>(h - cut_y))),
                 true);
    cairo_destroy(cr);
    cairo_surface_flush(small.get());
    cairo_surface_flush(picture);
    const unsigned char* from = cairo_image_surface_get_data(small.get());
    const int from_stride = cairo_image_surface_get_stride(small.get());
    unsigned char* to = cairo_image_surface_get_data(picture);
    const int to_stride = cairo_image_surface_get_stride(picture);
    // A column or row of the big picture in the small one.
    auto source = [](int v, const Band& band, int cut) {
        return v < band.begin ? v : (v < band.end ? band.begin : v - cut);
    };
    const size_t head = static_cast<size_t>(cut_x > 0 ? bx.begin : pw) * 4;
    for (int y = 0; y < ph; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(y) * to_stride);
        if (y > 0 && source(y, by, cut_y) == source(y - 1, by, cut_y)) {
            std::memcpy(row, to + static_cast<size_t>(y - 1) * to_stride, static_cast<size_t>(pw) * 4);
            continue;
        }
        const uint32_t* src =
            reinterpret_cast<const uint32_t*>(from + static_cast<size_t>(source(y, by, cut_y)) * from_stride);
        std::memcpy(row, src, head);
        if (cut_x > 0) {
            std::fill(row + bx.begin, row + bx.end, src[bx.begin]);
            std::memcpy(row + bx.end, src + bx.begin + 1, static_cast<size_t>(pw - bx.end) * 4);
        }
    }
    cairo_surface_mark_dirty(picture);
}

const CacheEntry* cached_picture(const StyleBox& style, int w, int h) {
    Cache& c = cache();
    std::string key = cache_key(style, w, h);
    auto found = c.index.find(key);
    if (found != c.index.end()) {
        c.order.splice(c.order.begin(), c.order, found->second);
        return &*found->second;
    }
    const PictureExtent extent = picture_extent(style, w, h);
    const int left = extent.left;
    const int top = extent.top;
    const int pw = extent.width;
    const int ph = extent.height;
    if (!extent.fits()) return nullptr;
    SurfaceRef picture = SurfaceConversion::make_surface(pw, ph);
    if (!picture) return nullptr;
    paint_stretched(picture.get(), style, w, h, left, top);
    ++c.misses;

    CacheEntry e;
    e.key = key;
    e.picture = std::move(picture);
    e.left = left;
    e.top = top;
    e.bytes = static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4;
    c.bytes += e.bytes;
    c.order.push_front(std::move(e));
    c.index.emplace(std::move(key), c.order.begin());
    while (c.bytes > CACHE_BUDGET_BYTES && c.order.size() > 1) {
        c.bytes -= c.order.back().bytes;
        c.index.erase(c.order.back().key);
        c.order.pop_back();
    }
    return &c.order.front();
}

}  // namespace

void StyleBoxPainter::paint(cairo_t* cr, const StyleBox& style, const Rect2f& rect) {
    if (!style.draws_anything()) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const bool upright = m.xy == 0.0 && m.yx == 0.0 && m.xx > 0.0 && m.yy > 0.0 && std::fabs(m.xx - m.yy) < 1e-9;
    if (!upright) {
        paint_direct(cr, style, rect);  // turned or mirrored: drawn as it lies, edges antialiased
        return;
    }
    // Upright: work in device pixels, with every edge on a whole pixel.
    const double x0 = std::round(m.xx * rect.position.x + m.x0);
    const double y0 = std::round(m.yy * rect.position.y + m.y0);
    const double x1 = std::round(m.xx * (rect.position.x + rect.size.x) + m.x0);
    const double y1 = std::round(m.yy * (rect.position.y + rect.size.y) + m.y0);
    if (!(x1 > x0) || !(y1 > y0) || !std::isfinite(x0 + y0 + x1 + y1)) return;
    const StyleBox device = scaled(style, static_cast<float>(m.xx));
    const int w = static_cast<int>(x1 - x0);
    const int h = static_cast<int>(y1 - y0);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (const CacheEntry* e = cached_picture(device, w, h)) {
        const double px = x0 - e->left;
        const double py = y0 - e->top;
        cairo_set_source_surface(cr, e->picture.get(), px, py);
        cairo_rectangle(cr, px, py, cairo_image_surface_get_width(e->picture.get()),
                        cairo_image_surface_get_height(e->picture.get()));
        cairo_fill(cr);
    } else {
        paint_direct(cr, device,
                     Rect2f(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w), static_cast<float>(h)),
                     true);
    }
    cairo_restore(cr);
}

bool StyleBoxPainter::copies_picture(const StyleBox& style, const Vec2f& size, double scale) {
    if (!(scale > 0.0) || !std::isfinite(size.x * scale) || !std::isfinite(size.y * scale)) return false;
    // One pixel more each way than any rounding of the box's edges can give.
    const int w = static_cast<int>(std::ceil(std::fabs(size.x) * scale)) + 1;
    const int h = static_cast<int>(std::ceil(std::fabs(size.y) * scale)) + 1;
    return picture_extent(scaled(style, static_cast<float>(scale)), w, h).fits();
}

size_t StyleBoxPainter::cached_pictures() { return cache().order.size(); }
size_t StyleBoxPainter::cache_misses() { return cache().misses; }

void StyleBoxPainter::clear_cache() {
    Cache& c = cache();
    c.order.clear();
    c.index.clear();
    c.bytes = 0;
    c.misses = 0;
}

}  // namespace eng
