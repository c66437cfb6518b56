/*
 * Reproduces in fixed point the matrix and whole-pixel offset that Cairo hands pixman, and finds a
 * matrix that yields the same mapping when Cairo corrects it around a different centre. fixed_map
 * tries a plain offset first, then splits the translation and lets to_fixed round and correct the
 * rest. matching_matrix compares two such maps with their offsets folded in, and shifts the
 * translation until they agree exactly.
 */
#include "engine/ui/clip_stable_sampling.h"

#include <pixman.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// Cairo's limit for values it hands pixman (deltas must fit too).
constexpr double PIXMAN_LIMIT = static_cast<double>((pixman_fixed_1 >> 1) - pixman_fixed_e);
// Cairo's tolerance for a unit scale: one 24.8 fixed-point step.
constexpr double SCALING_EPSILON = 1.0 / 256.0;

// Round to nearest 16.16 fixed point the way Cairo does (adding a magic number, ties to even).
int32_t fixed_16_16(double d) {
    // At this magnitude a double's last bit is worth 1/65536, so the addition itself rounds and
    // the low 32 bits are the fixed value: 1.5 becomes 98304. The factor 1.5 leaves room for
    // negative values to borrow from.
    const double magic = static_cast<double>(1LL << (52 - 16)) * 1.5;
    const double shifted = d + magic;
    uint64_t bits = 0;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits & 0xffffffffu));
}

bool is_translation(const cairo_matrix_t& m) { return m.xx == 1.0 && m.yx == 0.0 && m.xy == 0.0 && m.yy == 1.0; }

bool has_unity_scale(const cairo_matrix_t& m) {
    const double det = m.xx * m.yy - m.yx * m.xy;
    // The determinant is squared so mirrored matrices pass too; the tests below accept
    // axis-aligned maps and quarter turns.
    if (std::fabs(det * det - 1.0) < SCALING_EPSILON) {
        if (std::fabs(m.xy) < SCALING_EPSILON && std::fabs(m.yx) < SCALING_EPSILON) return true;
        if (std::fabs(m.xx) < SCALING_EPSILON && std::fabs(m.yy) < SCALING_EPSILON) return true;
    }
    return false;
}

// A pure translation pixman applies as an offset with no matrix; answers whether m is one.
bool pixman_translation(const cairo_matrix_t& m, bool nearest, int& offset_x, int& offset_y) {
    if (!is_translation(m)) return false;
    if (m.x0 == 0.0 && m.y0 == 0.0) return true;
    double tx = m.x0 + offset_x;
    double ty = m.y0 + offset_y;
    if (nearest) {
        // Halves round down: 2.5 gives 2, while 2.6 gives 3.
        tx = std::ceil(tx - 0.5);
        ty = std::ceil(ty - 0.5);
    } else if (tx != std::floor(tx) || ty != std::floor(ty)) {
        // A fractional shift needs interpolation between texels, so it cannot be a plain offset.
        return false;
    }
    if (std::fabs(tx) > PIXMAN_LIMIT || std::fabs(ty) > PIXMAN_LIMIT) return false;
    offset_x = static_cast<int>(std::lround(tx));
    offset_y = static_cast<int>(std::lround(ty));
    return true;
}

// The fixed matrix of m, its translation corrected so pixman agrees with m at (xc, yc).
void to_fixed(const cairo_matrix_t& m, double xc, double yc, ClipStableSampling::FixedMap& out) {
    pixman_transform_t t;
    t.matrix[0][0] = fixed_16_16(m.xx);
    t.matrix[0][1] = fixed_16_16(m.xy);
    t.matrix[0][2] = fixed_16_16(m.x0);
    t.matrix[1][0] = fixed_16_16(m.yx);
    t.matrix[1][1] = fixed_16_16(m.yy);
    t.matrix[1][2] = fixed_16_16(m.y0);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    auto finish = [&] {
        out.xx = t.matrix[0][0];
        out.xy = t.matrix[0][1];
        out.x0 = t.matrix[0][2];
        out.yx = t.matrix[1][0];
        out.yy = t.matrix[1][1];
        out.y0 = t.matrix[1][2];
        out.valid = true;
    };
    // No centre correction is made here, so anchored is not set and the result does not depend on
    // (xc, yc).
    if (has_unity_scale(m)) return finish();
    if (std::fabs(m.xx) > PIXMAN_LIMIT || std::fabs(m.xy) > PIXMAN_LIMIT || std::fabs(m.x0) > PIXMAN_LIMIT ||
        std::fabs(m.yx) > PIXMAN_LIMIT || std::fabs(m.yy) > PIXMAN_LIMIT || std::fabs(m.y0) > PIXMAN_LIMIT) {
        return;
    }
    cairo_matrix_t inv = m;
    if (cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS) return finish();
    out.anchored = true;
    // Each round sends the centre through the fixed matrix and back through the exact inverse; the
    // distance it misses by, turned into picture units, is taken off the translation. It stops
    // early once that error rounds to zero steps.
    for (int iteration = 0; iteration < 5; ++iteration) {
        pixman_vector_t v;
        v.vector[0] = fixed_16_16(xc);
        v.vector[1] = fixed_16_16(yc);
        v.vector[2] = pixman_fixed_1;
        if (!pixman_transform_point_3d(&t, &v)) break;
        double x = pixman_fixed_to_double(v.vector[0]);
        double y = pixman_fixed_to_double(v.vector[1]);
        cairo_matrix_transform_point(&inv, &x, &y);
        x -= xc;
        y -= yc;
        cairo_matrix_transform_distance(&m, &x, &y);
        const int32_t dx = fixed_16_16(x);
        const int32_t dy = fixed_16_16(y);
        t.matrix[0][2] -= dx;
        t.matrix[1][2] -= dy;
        if (dx == 0 && dy == 0) break;
    }
    finish();
}

}  // namespace

int64_t ClipStableSampling::FixedMap::device_x0() const {
    // Folds the offset back into the translation, so maps split differently can be compared. With
    // xx = 131072 (2.0), offset_x = 3 and the other terms 0 the result is 393216, which is 6.0.
    // The products are 64-bit because they can exceed 32 bits.
    return static_cast<int64_t>(x0) + static_cast<int64_t>(xx) * offset_x + static_cast<int64_t>(xy) * offset_y;
}

int64_t ClipStableSampling::FixedMap::device_y0() const {
    return static_cast<int64_t>(y0) + static_cast<int64_t>(yx) * offset_x + static_cast<int64_t>(yy) * offset_y;
}

ClipStableSampling::FixedMap ClipStableSampling::fixed_map(const cairo_matrix_t& device_to_picture, bool nearest,
                                                           double cx, double cy) {
    FixedMap out;
    int ix = 0, iy = 0;
    if (pixman_translation(device_to_picture, nearest, ix, iy)) {
        out.xx = out.yy = pixman_fixed_1;
        out.offset_x = ix;
        out.offset_y = iy;
        out.valid = true;
        return out;
    }
    cairo_matrix_t m = device_to_picture;
    cairo_matrix_translate(&m, ix, iy);
    if (m.x0 != 0.0 || m.y0 != 0.0) {
        // Cairo splits the translation between the offset and the matrix, keeping both small.
        double tx = m.x0, ty = m.y0;
        double norm = std::fmax(std::fabs(tx), std::fabs(ty));
        for (int i = -1; i < 2; i += 2) {
            for (int j = -1; j < 2; j += 2) {
                // Each sign pair solves for a shift that leaves a matrix translation of the
                // shift's own magnitude. For scale 2 on both axes, x0 = -300 and y0 = 0, the best
                // shift is 100: the matrix keeps -100 instead of -300. Near-singular pairs are
                // skipped, and the raw translation remains the fallback.
                double den = (m.xx + i) * (m.yy + j) - m.xy * m.yx;
                if (std::fabs(den) < DBL_EPSILON) continue;
                double x = m.y0 * m.xy - m.x0 * (m.yy + j);
                double y = m.x0 * m.yx - m.y0 * (m.xx + i);
                den = 1 / den;
                x *= den;
                y *= den;
                const double new_norm = std::fmax(std::fabs(x), std::fabs(y));
                if (norm > new_norm) {
                    norm = new_norm;
                    tx = x;
                    ty = y;
                }
            }
        }
        // The offset must be whole pixels. The matrix is shifted by (tx, ty) and the offset holds
        // the opposite, so together they still describe the same mapping.
        tx = std::floor(tx);
        ty = std::floor(ty);
        ix = static_cast<int>(-tx);
        iy = static_cast<int>(-ty);
        cairo_matrix_translate(&m, tx, ty);
    } else {
        ix = iy = 0;
    }
    out.offset_x = ix;
    out.offset_y = iy;
    to_fixed(m, cx, cy, out);
    return out;
}

// Answers true only when out maps exactly like the reference. After false, out may hold a partly
// adjusted matrix and must not be used.
bool ClipStableSampling::matching_matrix(const cairo_matrix_t& device_to_picture, bool nearest, double reference_cx,
                                         double reference_cy, double cx, double cy, cairo_matrix_t& out) {
    const FixedMap want = fixed_map(device_to_picture, nearest, reference_cx, reference_cy);
    if (!want.valid) return false;
    out = device_to_picture;
    // Without anchoring, or with equal centres, the unchanged matrix already gives the same fixed
    // map.
    if (!want.anchored || (reference_cx == cx && reference_cy == cy)) return true;
    // Repeated because a changed translation can alter both the offset split and the correction in
    // the next fixed_map.
    for (int attempt = 0; attempt < 6; ++attempt) {
        const FixedMap got = fixed_map(out, nearest, cx, cy);
        // Only the translation is adjusted below, so a difference in the linear part can never be
        // closed.
        if (!got.valid || got.xx != want.xx || got.xy != want.xy || got.yx != want.yx || got.yy != want.yy) return false;
        const int64_t ex = want.device_x0() - got.device_x0();
        const int64_t ey = want.device_y0() - got.device_y0();
        if (ex == 0 && ey == 0) return true;
        // The value Cairo fixes at the centre, in fixed steps: moved onto a whole step, `e` steps on.
        const double px = cx - got.offset_x, py = cy - got.offset_y;
        const double ux = (out.xx * px + out.xy * py + out.x0) * pixman_fixed_1;
        const double uy = (out.yx * px + out.yy * py + out.y0) * pixman_fixed_1;
        // Starting from a whole step keeps the value away from a rounding tie: ux = 100.3 with ex
        // = 2 moves by 1.7 steps and lands on 102.
        out.x0 += (std::round(ux) + static_cast<double>(ex) - ux) / pixman_fixed_1;
        out.y0 += (std::round(uy) + static_cast<double>(ey) - uy) / pixman_fixed_1;
    }
    return false;
}

}  // namespace eng
