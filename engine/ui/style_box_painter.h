// Paints a StyleBox onto a Cairo context: drop shadow, fill and per-side borders with per-corner radii
// (up to full pills), with edges snapped to whole device pixels so one-pixel borders stay crisp.
// Unrotated boxes are drawn once per look and size into a cached picture and then copied, because
// screens repeat the same panels and buttons many times a frame.
#pragma once

#include <cstddef>

#include "engine/core/rect2f.h"
#include "engine/ui/style_box.h"

typedef struct _cairo cairo_t;

namespace eng {

class StyleBoxPainter {
public:
    static void paint(cairo_t* cr, const StyleBox& style, const Rect2f& rect);
    // Whether a box of this size painted upright at this uniform scale (device pixels per unit) is
    // copied from a cached picture onto whole pixels, and so comes out the same under any whole-pixel clip.
    static bool copies_picture(const StyleBox& style, const Vec2f& size, double scale);

    // Corner radii (by Corner) shrunk so that the two radii along any side fit in that side, the way a
    // radius of 999 turns a box into a pill.
    static void fitted_radii(const StyleBox& style, const Vec2f& size, float out[4]);

    // A rounded rectangle path with elliptical corners: rx and ry are by Corner.
    static void rounded_rect_path(cairo_t* cr, const Rect2f& rect, const float rx[4], const float ry[4]);

    // The cached pictures (for tests and memory checks).
    static size_t cached_pictures();
    static size_t cache_misses();
    static void clear_cache();
};

}  // namespace eng
