#include "shell_art.h"

#include <cairo.h>

#include <cmath>
#include <numbers>
#include <vector>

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

// The five kinds of rind the variants cycle through, told apart in grey (the tint colours them).
enum class Rind { YELLOW_SAND, BLACK_SAND, SALT_SKIN, MOSS, PYTHON_BAND };

struct RindLook {
    double ground;        // mean lightness of the skin
    double grain_cell;    // sand grain spacing in pixels
    double grain_height;  // relief of one grain
    double grain_albedo;  // how much the grains differ in lightness
    double relief;        // the large, weathered relief
    double blotch;        // soft blotches 20..60 px across
};

RindLook look_of(Rind rind) {
    switch (rind) {
        case Rind::YELLOW_SAND: return {0.6, 2.1, 0.9, 0.16, 5.0, 0.16};
        case Rind::BLACK_SAND: return {0.47, 2.8, 1.3, 0.26, 6.5, 0.12};
        case Rind::SALT_SKIN: return {0.76, 1.7, 0.45, 0.08, 3.5, 0.1};
        case Rind::MOSS: return {0.62, 2.2, 0.8, 0.15, 5.0, 0.14};
        case Rind::PYTHON_BAND: return {0.55, 2.3, 0.9, 0.18, 5.5, 0.14};
    }
    return {0.6, 2.1, 0.9, 0.16, 5.0, 0.16};
}

// Pits: small dents, each a dimple in the height field and a darker floor, only well inside the outline.
struct Pit {
    double x, y, r, depth;
};

std::vector<Pit> make_pits(eng::RandomStream& rng, const lm::StoneData& outline) {
    std::vector<Pit> pits;
    const int64_t count = rng.next_int(40, 80);
    for (int64_t i = 0; i < count; ++i) {
        const double x = rng.next_real(0.0, ShellArt::WIDTH);
        const double y = rng.next_real(0.0, ShellArt::HEIGHT);
        // Mostly small, a few larger.
        const double r = rng.next_u01() < 0.15 ? rng.next_real(3.0, 5.5) : rng.next_real(1.2, 2.8);
        const double depth = rng.next_real(0.6, 1.0);
        if (outline.boundary_margin(uv_at(x, y)) < 0.05) continue;
        pits.push_back({x, y, r, depth});
    }
    return pits;
}

// One or two pale weathering streaks: soft curved bands across the rind.
void draw_streaks(cairo_t* cr, eng::RandomStream& rng) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const int64_t streaks = rng.next_int(1, 2);
    for (int64_t s = 0; s < streaks; ++s) {
        const double a = rng.next_real(0.0, std::numbers::pi);
        const double cx = ShellArt::WIDTH * rng.next_real(0.35, 0.65);
        const double cy = ShellArt::HEIGHT * rng.next_real(0.35, 0.65);
        const double len = ShellArt::WIDTH * rng.next_real(0.3, 0.55);
        const double dx = std::cos(a) * len * 0.5;
        const double dy = std::sin(a) * len * 0.5;
        const double bow = rng.next_real(-0.25, 0.25) * len;
        const double width = rng.next_real(3.0, 8.0);
        const double passes[4][2] = {{1.0, 0.3}, {1.7, 0.16}, {2.6, 0.08}, {3.8, 0.04}};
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

// A python band: a wavy belt around the stone, two or three grains' worth of a finer, lighter skin.
struct Band {
    double angle = 0.0;   // the belt's direction
    double offset = 0.0;  // across it, in pixels from the centre
    double half_width = 20.0;
    double wave = 0.0;
    double phase = 0.0;
};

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
    const Rind rind = static_cast<Rind>(eng::posmod(variant, 5));
    RindLook look = look_of(rind);
    // No two variants of a kind alike: the ground and the grain wander a little.
    look.ground += rng.next_real(-0.04, 0.04);
    look.grain_cell *= rng.next_real(0.9, 1.12);

    const std::vector<Pit> pits = make_pits(rng, outline);
    CairoSurface streaks(WIDTH, HEIGHT, CairoSurface::Kind::A8);
    draw_streaks(streaks.cr(), rng);
    std::vector<Band> bands;
    if (rind == Rind::PYTHON_BAND) {
        const int64_t count = rng.next_int(1, 2);
        const double angle = rng.next_real(-0.6, 0.6) + (rng.next_u01() < 0.5 ? 0.0 : std::numbers::pi * 0.5);
        for (int64_t i = 0; i < count; ++i) {
            Band b;
            b.angle = angle + rng.next_real(-0.15, 0.15);
            b.offset = rng.next_real(-70.0, 70.0) + static_cast<double>(i) * rng.next_real(60.0, 90.0);
            b.half_width = rng.next_real(12.0, 26.0);
            b.wave = rng.next_real(6.0, 16.0);
            b.phase = rng.next_real(0.0, TAU);
            bands.push_back(b);
        }
    }

    // The height field, in pixels of relief: a dome that steepens toward the outline, the weathered
    // relief, the sand grains and the pits; and the skin's own lightness.
    ArtRaster height(WIDTH, HEIGHT);
    ArtRaster albedo(WIDTH, HEIGHT);
    std::vector<double> margins(static_cast<size_t>(WIDTH * HEIGHT));
    for (int64_t y = 0; y < HEIGHT; ++y) {
        for (int64_t x = 0; x < WIDTH; ++x) {
            const double fx = static_cast<double>(x) + 0.5;
            const double fy = static_cast<double>(y) + 0.5;
            const eng::Vec2f uv = uv_at(fx, fy);
            const double margin = outline.boundary_margin(uv);
            margins[static_cast<size_t>(y * WIDTH + x)] = margin;
            const double nx = (uv.x - 0.5) / 0.46;
            const double ny = (uv.y - 0.5) / 0.34;
            const double r = std::sqrt(nx * nx + ny * ny);
            const double edge_r = std::max(0.05, r + margin);
            const double q = eng::clampf(r / edge_r, 0.0, 1.15);
            // The dome: flat on top, rounding off over the last fifth toward the contour.
            const double dome = 60.0 * (1.0 - std::pow(q, 4.0));
            // Worn edges: near the contour the grains are rubbed down.
            const double worn = N::smoothstep(0.0, 0.07, margin);
            double band = 0.0;
            for (const Band& b : bands) {
                const double ca = std::cos(b.angle), sa = std::sin(b.angle);
                const double along = (fx - WIDTH * 0.5) * ca + (fy - HEIGHT * 0.5) * sa;
                const double across = -(fx - WIDTH * 0.5) * sa + (fy - HEIGHT * 0.5) * ca;
                const double centre = b.offset + b.wave * std::sin(along / 70.0 + b.phase);
                const double wobble = 0.75 + 0.5 * N::fbm(fx / 30.0, fy / 30.0, seed ^ 0x41U, 2);
                band = std::max(band, N::smoothstep(b.half_width * wobble, b.half_width * wobble * 0.55, std::fabs(across - centre)));
            }
            const double relief = N::fbm(fx / 44.0, fy / 44.0, seed ^ 0x21U, 4) - 0.5;
            const ArtNoise::Cell grain = N::cells(fx / look.grain_cell, fy / look.grain_cell, seed ^ 0x23U, 0.95);
            const double grain_r = 0.35 + 0.3 * N::unit(grain.id);
            const double bump = N::smoothstep(grain_r + 0.15, 0.0, grain.f1);
            const double grain_gain = (1.0 - 0.6 * band) * (0.35 + 0.65 * worn);
            double h = dome + look.relief * relief * 2.0 + look.grain_height * grain_gain * bump * (0.6 + 0.8 * N::unit(grain.id ^ 7U));
            double light = look.ground + look.grain_albedo * grain_gain * (N::unit(grain.id >> 3) - 0.5);
            for (const Pit& p : pits) {
                const double d = std::hypot(fx - p.x, fy - p.y);
                if (d >= p.r * 1.4) continue;
                h -= p.depth * p.r * 0.9 * N::smoothstep(p.r * 1.4, 0.0, d);
                light -= 0.16 * p.depth * N::smoothstep(p.r, p.r * 0.2, d);
            }
            const double blotch = N::fbm(fx / 36.0, fy / 36.0, seed ^ 0x22U, 3) - 0.5;
            const double mottle = N::fbm(fx / 120.0, fy / 120.0, seed ^ 0x24U, 2) - 0.5;
            light += look.blotch * blotch * 1.6 + 0.1 * mottle;
            if (rind == Rind::MOSS) {
                // Dark soft moss patches, fuzzy at their edge.
                const double moss = N::fbm(fx / 52.0, fy / 52.0, seed ^ 0x26U, 4);
                const double fuzz = N::value(fx / 2.5, fy / 2.5, seed ^ 0x27U) - 0.5;
                light -= 0.2 * N::smoothstep(0.5, 0.66, moss + 0.08 * fuzz);
            } else if (rind == Rind::SALT_SKIN) {
                // Chalky plates of a crust, a little lighter, with a fine dark rim where they flake.
                // The crust is patchy: flakes show only where it is thick.
                const double wx = fx + 9.0 * (N::fbm(fx / 40.0, fy / 40.0, seed ^ 0x2aU, 2) - 0.5);
                const double wy = fy + 9.0 * (N::fbm(fx / 40.0, fy / 40.0, seed ^ 0x2bU, 2) - 0.5);
                const ArtNoise::Cell plate = N::cells(wx / 34.0, wy / 34.0, seed ^ 0x28U, 0.95);
                const double crust = N::smoothstep(0.45, 0.7, N::fbm(fx / 80.0, fy / 80.0, seed ^ 0x2cU, 3));
                const double gap = N::smoothstep(0.07, 0.0, plate.f2 - plate.f1) * crust;
                light += 0.05 * (N::unit(plate.id) - 0.5) * crust - 0.06 * gap;
                h -= 0.8 * gap;
            } else if (rind == Rind::BLACK_SAND) {
                // Bright mineral specks among the dark grains.
                if (N::unit2(x, y, seed ^ 0x29U) < 0.012) light += 0.3;
            }
            light = eng::lerp(light, light + 0.12, band);
            const double pale = streaks.coverage(x, y) * (0.4 + 0.6 * N::fbm(fx / 24.0, fy / 24.0, seed ^ 0x25U, 2));
            light = eng::lerp(light, 0.95, 0.4 * pale);
            // The worn edge is a little paler and smoother.
            light += 0.05 * (1.0 - worn);
            height.lum(x, y) = h;
            albedo.lum(x, y) = light;
        }
    }

    // Lit from the upper left: each grain gets a bright upper-left side and a shadowed lower right.
    const double lx = -0.55, ly = -0.65, lz = 0.52;
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const double flat = lz / ll;
    ArtRaster raster(WIDTH, HEIGHT);
    for (int64_t y = 0; y < HEIGHT; ++y) {
        for (int64_t x = 0; x < WIDTH; ++x) {
            const int64_t x0 = std::max<int64_t>(0, x - 1), x1 = std::min<int64_t>(WIDTH - 1, x + 1);
            const int64_t y0 = std::max<int64_t>(0, y - 1), y1 = std::min<int64_t>(HEIGHT - 1, y + 1);
            const double gx = (height.lum(x1, y) - height.lum(x0, y)) / static_cast<double>(x1 - x0);
            const double gy = (height.lum(x, y1) - height.lum(x, y0)) / static_cast<double>(y1 - y0);
            const double gl = std::sqrt(gx * gx + gy * gy + 1.0);
            const double lambert = (-gx * lx - gy * ly + lz) / (gl * ll);
            const double shade = eng::clampf(0.9 + 0.75 * (lambert - flat), 0.35, 1.3);
            raster.lum(x, y) = eng::clampf(albedo.lum(x, y) * shade, 0.08, 0.97);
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
