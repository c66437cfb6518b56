#include "shell_art.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

#include "art_noise.h"
#include "art_raster.h"
#include "cairo_surface.h"
#include "data/stone_data.h"
#include "engine/core/hash.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "systems/runtime/stone_generator.h"

namespace art {

namespace {

using N = ArtNoise;
constexpr double TAU = 2.0 * std::numbers::pi;
constexpr int SUBSAMPLES = 4;  // per axis, for the outline's coverage near the contour

eng::Vec2f uv_at(double x, double y) {
    return eng::Vec2f(static_cast<float>(x / static_cast<double>(ShellArt::WIDTH)),
                      static_cast<float>(y / static_cast<double>(ShellArt::HEIGHT)));
}

// Share of the pixel inside the outline; pixels far from the contour are decided by their centre.
double outline_coverage(const lm::StoneData& outline, int64_t x, int64_t y) {
    const double centre = outline.boundary_margin(uv_at(static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5));
    if (centre > 0.02) return 1.0;
    if (centre < -0.02) return 0.0;
    int inside = 0;
    for (int j = 0; j < SUBSAMPLES; ++j) {
        for (int i = 0; i < SUBSAMPLES; ++i) {
            const double sx = static_cast<double>(x) + (static_cast<double>(i) + 0.5) / SUBSAMPLES;
            const double sy = static_cast<double>(y) + (static_cast<double>(j) + 0.5) / SUBSAMPLES;
            if (outline.boundary_margin(uv_at(sx, sy)) >= 0.0) ++inside;
        }
    }
    return static_cast<double>(inside) / (SUBSAMPLES * SUBSAMPLES);
}

// Pits: small dark dents with a soft rim, only well inside the outline.
void draw_pits(cairo_t* cr, eng::RandomStream& rng, const lm::StoneData& outline) {
    const int64_t pits = rng.next_int(45, 90);
    for (int64_t i = 0; i < pits; ++i) {
        const double x = rng.next_real(0.0, ShellArt::WIDTH);
        const double y = rng.next_real(0.0, ShellArt::HEIGHT);
        const double r = rng.next_real(0.8, 2.6);
        if (outline.boundary_margin(uv_at(x, y)) < 0.06) continue;
        cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.2, y - r * 0.2, 0.0, x, y, r * 1.6);
        cairo_pattern_add_color_stop_rgba(p, 0.0, 0, 0, 0, rng.next_real(0.6, 1.0));
        cairo_pattern_add_color_stop_rgba(p, 0.55, 0, 0, 0, 0.5);
        cairo_pattern_add_color_stop_rgba(p, 1.0, 0, 0, 0, 0.0);
        cairo_set_source(cr, p);
        cairo_arc(cr, x, y, r * 1.6, 0.0, TAU);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

// One or two pale weathering streaks: soft curved bands across the rind.
void draw_streaks(cairo_t* cr, eng::RandomStream& rng) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const int64_t streaks = rng.next_int(1, 2);
    for (int64_t s = 0; s < streaks; ++s) {
        const double a = rng.next_real(0.0, std::numbers::pi);
        const double cx = ShellArt::WIDTH * rng.next_real(0.35, 0.65);
        const double cy = ShellArt::HEIGHT * rng.next_real(0.35, 0.65);
        const double len = ShellArt::WIDTH * rng.next_real(0.35, 0.6);
        const double dx = std::cos(a) * len * 0.5;
        const double dy = std::sin(a) * len * 0.5;
        const double bow = rng.next_real(-0.25, 0.25) * len;
        const double width = rng.next_real(5.0, 11.0);
        const double passes[4][2] = {{1.0, 0.32}, {1.7, 0.18}, {2.6, 0.1}, {3.8, 0.05}};
        for (const auto& pass : passes) {
            cairo_set_line_width(cr, width * pass[0]);
            cairo_set_source_rgba(cr, 1, 1, 1, pass[1]);
            cairo_move_to(cr, cx - dx, cy - dy);
            cairo_curve_to(cr, cx - dx * 0.3 - std::sin(a) * bow, cy - dy * 0.3 + std::cos(a) * bow,
                           cx + dx * 0.3 - std::sin(a) * bow, cy + dy * 0.3 + std::cos(a) * bow, cx + dx, cy + dy);
            cairo_stroke(cr);
        }
    }
}

}  // namespace

std::string ShellArt::base_name(int64_t variant) {
    std::string n = std::to_string(eng::posmod(variant, VARIANT_COUNT));
    if (n.size() < 2) n = "0" + n;
    return "stone_" + n;
}

eng::Image ShellArt::variant_picture(int64_t variant) {
    lm::StoneData outline;
    outline.outline_radii = lm::StoneGenerator::outline_radii_for_variant(variant);
    const uint32_t seed = eng::Hash::fnv1a32(base_name(variant));
    eng::RandomStream rng(static_cast<uint64_t>(seed));

    CairoSurface pits(WIDTH, HEIGHT, CairoSurface::Kind::A8);
    draw_pits(pits.cr(), rng, outline);
    CairoSurface streaks(WIDTH, HEIGHT, CairoSurface::Kind::A8);
    draw_streaks(streaks.cr(), rng);

    // Light from the upper left, over a low dome that steepens toward the outline.
    const double lx = -0.5, ly = -0.62, lz = 0.6;
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);

    ArtRaster raster(WIDTH, HEIGHT);
    for (int64_t y = 0; y < HEIGHT; ++y) {
        for (int64_t x = 0; x < WIDTH; ++x) {
            const double fx = static_cast<double>(x) + 0.5;
            const double fy = static_cast<double>(y) + 0.5;
            const eng::Vec2f uv = uv_at(fx, fy);
            const double nx = (uv.x - 0.5) / 0.46;
            const double ny = (uv.y - 0.5) / 0.34;
            const double r = std::sqrt(nx * nx + ny * ny);
            const double margin = outline.boundary_margin(uv);
            const double edge_r = std::max(0.05, r + margin);  // the outline's radius in this direction
            const double q = eng::clampf(r / edge_r, 0.0, 1.2);
            const double slope = 1.7 * q * q * q;
            double gx = r > 1e-9 ? nx / r * slope : 0.0;
            double gy = r > 1e-9 ? ny / r * slope : 0.0;
            const double gl = std::sqrt(gx * gx + gy * gy + 1.0);
            const double lambert = (gx * lx + gy * ly + lz) / (gl * ll);
            const double shade = eng::clampf(0.88 + 0.5 * (lambert - lz / ll), 0.55, 1.06);

            const double blotch = N::fbm(fx / 38.0, fy / 38.0, seed ^ 0x21U, 3) - 0.5;
            const double mottle = N::fbm(fx / 110.0, fy / 110.0, seed ^ 0x22U, 2) - 0.5;
            const double sand = N::value(fx / 1.3, fy / 1.3, seed ^ 0x23U) - 0.5;
            const double grit = N::unit2(x, y, seed ^ 0x24U) - 0.5;
            double grey = 0.8 * shade + 0.3 * blotch + 0.12 * mottle + 0.13 * sand + 0.06 * grit;
            const double pale = streaks.coverage(x, y) * (0.4 + 0.6 * N::fbm(fx / 24.0, fy / 24.0, seed ^ 0x25U, 2));
            grey = eng::lerp(grey, 1.0, 0.5 * pale);
            grey *= 1.0 - 0.5 * pits.coverage(x, y);
            raster.lum(x, y) = eng::clampf(grey, 0.0, 1.0);
            raster.alpha(x, y) = outline_coverage(outline, x, y);
        }
    }
    return raster.to_rgba();
}

eng::Image ShellArt::edge_tile() {
    const uint32_t seed = eng::Hash::fnv1a32("scratch_edge_tile");
    ArtRaster raster(EDGE_TILE_SIZE, EDGE_TILE_SIZE);
    const double cell = 16.0;
    const int64_t period = EDGE_TILE_SIZE / static_cast<int64_t>(cell);
    for (int64_t y = 0; y < EDGE_TILE_SIZE; ++y) {
        for (int64_t x = 0; x < EDGE_TILE_SIZE; ++x) {
            const double fx = static_cast<double>(x) + 0.5;
            const double fy = static_cast<double>(y) + 0.5;
            // Ragged crumbs: a contrasty fractal, with a fine grit of its own period on top.
            const double ragged = N::fbm(fx / cell, fy / cell, seed, 4, period);
            const double grit = N::value(fx / 2.0, fy / 2.0, seed ^ 0x31U, EDGE_TILE_SIZE / 2);
            raster.lum(x, y) = 0.8 * N::smoothstep(0.28, 0.72, ragged) + 0.2 * grit;
        }
    }
    return raster.to_grey();
}

}  // namespace art
