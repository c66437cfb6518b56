/*
 * Turns a tier and a variant into one square grey picture. The base name is hashed to a seed, and
 * that seed feeds both the random stream that places the vector marks and the noise that shapes
 * the ground, so renaming a tier changes its pictures. The marks are drawn in full first, because
 * the pixel loop then reads their coverage and blends it into the tone. Repeatable marks depend on
 * the random draws keeping their number and order.
 */
#include "jade_base_art.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

#include "art_noise.h"
#include "art_raster.h"
#include "cairo_surface.h"
#include "engine/core/hash.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"

namespace art {

namespace {

using N = ArtNoise;
constexpr double TAU = 2.0 * std::numbers::pi;

// Small fibre tufts: a few short curved white strokes sharing a direction.
void draw_fibres(cairo_t* cr, eng::RandomStream& rng, double size) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const int64_t tufts = 160;
    for (int64_t t = 0; t < tufts; ++t) {
        const double x = rng.next_real(0.0, size);
        const double y = rng.next_real(0.0, size);
        const double dir = rng.next_real(0.0, TAU);
        const int64_t fibres = rng.next_int(2, 6);
        const double bright = rng.next_real(0.35, 0.9);
        for (int64_t f = 0; f < fibres; ++f) {
            const double a = dir + rng.next_real(-0.45, 0.45);
            const double len = rng.next_real(5.0, 18.0);
            const double ox = x + rng.next_real(-5.0, 5.0);
            const double oy = y + rng.next_real(-5.0, 5.0);
            const double curl = rng.next_real(-0.5, 0.5);
            cairo_set_line_width(cr, rng.next_real(0.7, 1.6));
            cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, bright * rng.next_real(0.6, 1.0));
            cairo_move_to(cr, ox, oy);
            // The first handle lies on the fibre's own direction, while the second and the tip
            // turn by curl and 1.5 times curl, so the stroke leaves straight and bends
            // progressively. The tip ends len away from the start.
            cairo_curve_to(cr, ox + std::cos(a) * len * 0.35, oy + std::sin(a) * len * 0.35,
                           ox + std::cos(a + curl) * len * 0.7, oy + std::sin(a + curl) * len * 0.7,
                           ox + std::cos(a + curl * 1.5) * len, oy + std::sin(a + curl * 1.5) * len);
            cairo_stroke(cr);
        }
    }
}

// Bright grains: small discs, a few of them with a soft glow around.
void draw_grains(cairo_t* cr, eng::RandomStream& rng, double size) {
    const int64_t grains = 900;
    for (int64_t g = 0; g < grains; ++g) {
        const double x = rng.next_real(0.0, size);
        const double y = rng.next_real(0.0, size);
        const double r = rng.next_real(0.6, 1.8);
        const double bright = rng.next_real(0.4, 1.0);
        // The chance is drawn for every grain whether or not it glows, and the glow itself draws
        // no numbers, so changing 0.12 leaves the position and size of every grain as they were.
        if (rng.next_u01() < 0.12) {
            cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0.0, x, y, r * 4.0);
            cairo_pattern_add_color_stop_rgba(glow, 0.0, 1, 1, 1, 0.45 * bright);
            cairo_pattern_add_color_stop_rgba(glow, 1.0, 1, 1, 1, 0.0);
            cairo_set_source(cr, glow);
            cairo_arc(cr, x, y, r * 4.0, 0.0, TAU);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
        }
        cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, bright);
        cairo_arc(cr, x, y, r, 0.0, TAU);
        cairo_fill(cr);
    }
}

}  // namespace

const char* JadeBaseArt::tier_name(int64_t tier) {
    static const char* names[] = {"ice", "fog", "cotton", "uniform", "crystal"};
    // Clamping keeps the index inside the array: -1 gives "ice" and 7 gives "crystal".
    return names[eng::clampi(tier, 0, TIER_COUNT - 1)];
}

std::string JadeBaseArt::base_name(int64_t tier, int64_t variant) {
    // One digit after the fixed 0 keeps the suffix two characters wide; a variant of 12 becomes 9
    // and so shares the name, and the seed, of variant 9.
    return std::string("jade_base_") + tier_name(tier) + "_0" + std::to_string(eng::clampi(variant, 0, 9));
}

eng::Image JadeBaseArt::picture(int64_t tier, int64_t variant) {
    const uint32_t seed = eng::Hash::fnv1a32(base_name(tier, variant));
    eng::RandomStream rng(static_cast<uint64_t>(seed));
    const double size = static_cast<double>(SIZE);
    CairoSurface marks(SIZE, SIZE, CairoSurface::Kind::A8);
    if (tier == 2) draw_fibres(marks.cr(), rng, size);
    if (tier == 4) draw_grains(marks.cr(), rng, size);

    ArtRaster raster(SIZE, SIZE);
    for (int64_t y = 0; y < SIZE; ++y) {
        for (int64_t x = 0; x < SIZE; ++x) {
            const double fx = static_cast<double>(x) + 0.5;
            const double fy = static_cast<double>(y) + 0.5;
            double d = 0.0;
            switch (tier) {
                case 0: {  // ice: smooth and luminous, a wide soft glow and barely any texture
                    const double slow = N::fbm(fx / 190.0, fy / 190.0, seed, 2);
                    const double glow = std::exp(-(std::pow(fx / size - 0.5, 2) + std::pow(fy / size - 0.45, 2)) / 0.09);
                    d = 0.76 + 0.1 * (slow - 0.5) + 0.1 * glow + 0.01 * (N::value(fx / 2.0, fy / 2.0, seed ^ 7U) - 0.5);
                    break;
                }
                case 1: {  // fog: large soft clouds over a darker ground
                    const double cloud = N::fbm(fx / 160.0, fy / 160.0, seed, 5);
                    // Cloud noise up to 0.25 leaves the 0.54 ground bare and from 0.75 gives 0.88,
                    // before the fine grain is added.
                    d = 0.54 + 0.34 * N::smoothstep(0.25, 0.75, cloud) + 0.015 * (N::value(fx / 3.0, fy / 3.0, seed ^ 7U) - 0.5);
                    break;
                }
                case 2: {  // cotton: a mid ground with small white fibrous flecks
                    // Fluffy white flecks a few texels to a few tens across, with fibres drawn through them.
                    const double ground = N::fbm(fx / 70.0, fy / 70.0, seed, 3);
                    const double fluff = N::smoothstep(0.6, 0.85, N::fbm(fx / 14.0, fy / 14.0, seed ^ 9U, 3));
                    d = 0.58 + 0.1 * (ground - 0.5);
                    d = eng::lerp(d, 0.92, fluff * 0.6);
                    // Fibres go over the fluff: a 0.58 ground under full fluff becomes 0.784, and
                    // full fibre coverage then lifts it to about 0.935.
                    d = eng::lerp(d, 1.0, marks.coverage(x, y) * 0.7);
                    break;
                }
                case 3: {  // uniform: flat and quiet
                    const double ground = N::fbm(fx / 120.0, fy / 120.0, seed, 3);
                    d = 0.72 + 0.05 * (ground - 0.5) + 0.01 * (N::value(fx / 2.0, fy / 2.0, seed ^ 7U) - 0.5);
                    break;
                }
                default: {  // crystal: small grains of their own tone, sparkling bright points
                    const ArtNoise::Cell c = N::cells(fx / 5.0, fy / 5.0, seed ^ 11U, 0.9);
                    const double ground = N::fbm(fx / 90.0, fy / 90.0, seed, 3);
                    // The gap between the two nearest cell distances shrinks to zero at a grain's
                    // border, so the reversed edges darken the seams by up to 0.05.
                    d = 0.58 + 0.12 * (ground - 0.5) + 0.14 * (N::unit(c.id) - 0.5) - 0.05 * N::smoothstep(0.25, 0.0, c.f2 - c.f1);
                    d = eng::lerp(d, 1.0, marks.coverage(x, y));
                    break;
                }
            }
            // Depth: the slab glows toward its middle and falls off toward the stone's rim.
            const double rr = std::pow(fx / size - 0.5, 2) + std::pow(fy / size - 0.5, 2);
            // Adds 0.066 at the centre, nothing about 0.22 of the width out, and takes off about
            // 0.054 in the corners. The sum is not limited here, so a fully covered crystal grain
            // at the centre is stored as 1.066.
            d += 0.12 * (std::exp(-rr / 0.06) - 0.45);
            raster.lum(x, y) = d;
        }
    }
    return raster.to_grey();
}

}  // namespace art
