// Keeps a scaled picture's samples where a full redraw puts them when only part of it is drawn again.
// Cairo turns a picture's device-to-picture matrix into pixman's fixed point and, for a scaled one, fixes
// the rounding error at the centre of the area it composites, so a clip that moves that centre moves the
// samples by a fraction of a pixel. CairoCanvas asks here for a matrix that makes Cairo, compositing
// around the clipped centre, sample exactly as it does around the full one. The steps mirror Cairo's own
// conversion (the integer offset, then the fixed matrix corrected at the centre).
#pragma once

#include <cairo.h>

#include <cstdint>

namespace eng {

class ClipStableSampling {
public:
    // What pixman samples with: a fixed-point matrix and the whole-pixel offset added to the device
    // position before it applies.
    struct FixedMap {
        int32_t xx = 0, xy = 0, x0 = 0, yx = 0, yy = 0, y0 = 0;
        int offset_x = 0, offset_y = 0;
        bool anchored = false;  // the centre took part (a scaled map); otherwise it never does
        bool valid = false;
        // The translation of the map taken from device pixels, offset included.
        int64_t device_x0() const;
        int64_t device_y0() const;
    };

    // The map Cairo makes of a device-to-picture matrix for a composite centred on (cx, cy).
    static FixedMap fixed_map(const cairo_matrix_t& device_to_picture, bool nearest, double cx, double cy);

    // A matrix with the same scale as `device_to_picture` whose map around (cx, cy) samples like the
    // original's around (reference_cx, reference_cy). False when Cairo's steps cannot be matched (the
    // picture is then drawn as it is and comes out a shade off).
    static bool matching_matrix(const cairo_matrix_t& device_to_picture, bool nearest, double reference_cx,
                                double reference_cy, double cx, double cy, cairo_matrix_t& out);
};

}  // namespace eng
