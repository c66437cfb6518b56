/*
 * Lists the scratch particle images and paints each one from its name alone. entries() supplies
 * the output path and base name; picture() hashes that name to a seed and picks a painter by the
 * name's beginning or, for the two points, by the whole name. Dust and debris are drawn through
 * Cairo, while streaks and points are computed pixel by pixel. A name added to the list also has
 * to match a branch in picture(), or it yields a default-constructed image.
 */
#include "scratch_vfx_art.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

#include "art_noise.h"
#include "cairo_surface.h"
#include "engine/core/hash.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"

namespace art {

namespace {

using N = ArtNoise;
constexpr double TAU = 2.0 * std::numbers::pi;

// Alpha falls in a straight line from the centre to nothing at r, so overlapping discs show no
// rim: an alpha of 0.4 is 0.22 at 0.45 of the radius.
void soft_disc(cairo_t* cr, double x, double y, double r, double grey, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0.0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0.0, grey, grey, grey, alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.45, grey, grey, grey, alpha * 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1.0, grey, grey, grey, 0.0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r, 0.0, TAU);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so this only drops the one taken
    // at creation.
    cairo_pattern_destroy(p);
}

// A lumpy puff of soft discs, thinned into wisps by noise and faded to nothing at the picture's edge.
eng::Image dust(uint32_t seed) {
    const int64_t size = 128;
    eng::RandomStream rng(static_cast<uint64_t>(seed));
    CairoSurface s(size, size, CairoSurface::Kind::ARGB32);
    const int64_t lumps = rng.next_int(6, 10);
    for (int64_t i = 0; i < lumps; ++i) {
        const double a = rng.next_real(0.0, TAU);
        // The first lump sits at the centre to give the puff a middle. The others reach at most 24
        // + 34 = 58 from it, inside the 64 to the picture's edge.
        const double d = i == 0 ? 0.0 : rng.next_real(6.0, 24.0);
        soft_disc(s.cr(), 64.0 + std::cos(a) * d, 64.0 + std::sin(a) * d, rng.next_real(18.0, 34.0),
                  rng.next_real(0.82, 1.0), rng.next_real(0.25, 0.45));
    }
    eng::Image out = s.to_rgba();
    for (int64_t y = 0; y < size; ++y) {
        for (int64_t x = 0; x < size; ++x) {
            eng::Rgba8 p = out.get_pixel(x, y);
            // For noise from 0 to 1 this factor stays between 0.55 and 1, so the puff thins
            // without tearing open. An alpha of 200 at noise 0.5 and inside radius 48 becomes 155.
            const double wisp = 0.55 + 0.45 * N::fbm(x / 14.0, y / 14.0, seed ^ 0x41U, 3);
            const double edge = N::smoothstep(63.0, 48.0, std::hypot(x + 0.5 - 64.0, y + 0.5 - 64.0));
            p.a = static_cast<uint8_t>(std::lround(p.a * wisp * edge));
            out.set_pixel(x, y, p);
        }
    }
    return out;
}

// Three to seven angular grains, lit on their upper-left facets.
eng::Image debris(uint32_t seed) {
    const int64_t size = 64;
    eng::RandomStream rng(static_cast<uint64_t>(seed));
    CairoSurface s(size, size, CairoSurface::Kind::ARGB32);
    cairo_t* cr = s.cr();
    const int64_t grains = rng.next_int(3, 7);
    for (int64_t g = 0; g < grains; ++g) {
        const double a = rng.next_real(0.0, TAU);
        // The first grain is centred; the others reach at most 18 + 6.5 * 1.05, about 24.8, and so
        // stay inside the 32 to the edge.
        const double d = g == 0 ? 0.0 : rng.next_real(6.0, 18.0);
        const double cx = 32.0 + std::cos(a) * d;
        const double cy = 32.0 + std::sin(a) * d;
        const double r = g == 0 ? rng.next_real(6.0, 9.0) : rng.next_real(2.5, 6.5);
        const int64_t corners = rng.next_int(5, 8);
        const double turn = rng.next_real(0.0, TAU);
        cairo_new_path(cr);
        for (int64_t k = 0; k < corners; ++k) {
            // Corners keep even angular steps and vary only in radius, so the outline is jagged
            // but does not cross itself.
            const double t = turn + TAU * static_cast<double>(k) / static_cast<double>(corners);
            const double rr = r * rng.next_real(0.65, 1.05);
            if (k == 0) {
                cairo_move_to(cr, cx + std::cos(t) * rr, cy + std::sin(t) * rr);
            } else {
                cairo_line_to(cr, cx + std::cos(t) * rr, cy + std::sin(t) * rr);
            }
        }
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
        const double tone = rng.next_real(0.62, 0.9);
        // The light end is capped because a tone of 0.9 would give 1.02; the dark end needs no
        // limit, as the lowest tone leaves 0.37.
        cairo_pattern_add_color_stop_rgba(p, 0.0, std::min(1.0, tone + 0.12), std::min(1.0, tone + 0.12),
                                          std::min(1.0, tone + 0.12), 1.0);
        cairo_pattern_add_color_stop_rgba(p, 1.0, tone - 0.25, tone - 0.25, tone - 0.25, 1.0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    return s.to_rgba();
}

// A streak along the picture's height: a white-hot core line in a soft glow, brightest near its head.
eng::Image streak(uint32_t seed) {
    const int64_t w = 32;
    const int64_t h = 128;
    eng::RandomStream rng(static_cast<uint64_t>(seed));
    const double head = rng.next_real(0.22, 0.34);  // where the streak is brightest, from the top
    const double core_w = rng.next_real(1.4, 2.2);
    const double glow_w = rng.next_real(5.0, 7.0);
    eng::Image out(w, h, eng::PixelFormat::RGBA8);
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            const double t = (static_cast<double>(y) + 0.5) / static_cast<double>(h);
            // Both branches reach 1 at head, so they join without a step, and they are 0 before
            // 0.03 and after 0.97, which leaves four clear rows at either end.
            const double along = t < head ? N::smoothstep(0.03, head, t) : N::smoothstep(0.97, head, t);
            const double dx = std::fabs(static_cast<double>(x) + 0.5 - w * 0.5);
            // The floor of 0.35 lets the ends taper while keeping the divisor in the glow above
            // zero.
            const double width = 0.35 + 0.65 * along;
            const double core = N::smoothstep(core_w * width, core_w * width * 0.3, dx);
            // The second factor takes the glow to zero 15 pixels from the axis; the widest
            // Gaussian alone would still be near 0.09 at the outermost column and show a cut edge.
            const double glow = std::exp(-(dx * dx) / (2.0 * glow_w * glow_w * width * width)) *
                                N::smoothstep(w * 0.5 - 1.0, w * 0.5 - 5.0, dx);
            const double a = eng::clampf(along * (0.55 * glow + core), 0.0, 1.0);
            const double grey = eng::clampf(0.78 + 0.22 * core, 0.0, 1.0);
            const uint8_t g = static_cast<uint8_t>(std::lround(grey * 255.0));
            out.set_pixel(x, y, eng::Rgba8{g, g, g, static_cast<uint8_t>(std::lround(a * 255.0))});
        }
    }
    return out;
}

// A round glow with a hot core; the second point also has four faint rays.
eng::Image point(uint32_t seed, bool rays) {
    const int64_t size = 64;
    eng::RandomStream rng(static_cast<uint64_t>(seed));
    const double core_r = rng.next_real(3.0, 4.5);
    const double glow_r = rng.next_real(11.0, 14.0);
    // The ray pattern repeats every quarter turn, so this range covers every distinct orientation.
    // The value is drawn for both points but used only with rays.
    const double turn = rng.next_real(0.0, std::numbers::pi / 2.0);
    eng::Image out(size, size, eng::PixelFormat::RGBA8);
    for (int64_t y = 0; y < size; ++y) {
        for (int64_t x = 0; x < size; ++x) {
            const double dx = static_cast<double>(x) + 0.5 - 32.0;
            const double dy = static_cast<double>(y) + 0.5 - 32.0;
            const double d = std::hypot(dx, dy);
            const double core = N::smoothstep(core_r, core_r * 0.35, d);
            double glow = std::exp(-(d * d) / (2.0 * glow_r * glow_r * 0.25));
            if (rays) {
                const double a = std::atan2(dy, dx) - turn;
                // The cosine of twice the angle peaks in size four times a turn, and the high
                // power makes the peaks thin: 10 degrees off a ray leaves about 0.23.
                const double ray = std::pow(std::fabs(std::cos(2.0 * a)), 24.0) * N::smoothstep(30.0, 4.0, d);
                // Taking the larger value instead of adding keeps the rays from brightening the
                // centre.
                glow = std::max(glow, 0.6 * ray);
            }
            glow *= N::smoothstep(31.5, 24.0, d);
            const double a = eng::clampf(core + 0.7 * glow, 0.0, 1.0);
            const double grey = eng::clampf(0.8 + 0.2 * core, 0.0, 1.0);
            const uint8_t g = static_cast<uint8_t>(std::lround(grey * 255.0));
            out.set_pixel(x, y, eng::Rgba8{g, g, g, static_cast<uint8_t>(std::lround(a * 255.0))});
        }
    }
    return out;
}

}  // namespace

const std::vector<ScratchVfxArt::Entry>& ScratchVfxArt::entries() {
    // Built on the first call and kept until the program ends, so callers can hold the returned
    // reference.
    static const std::vector<Entry> list = [] {
        std::vector<Entry> out;
        auto add = [&](const std::string& folder, const std::string& name) {
            out.push_back({"assets/vfx/scratch/" + folder + "/" + name + ".png", name});
        };
        for (const char* n : {"dust_puff_soft_03", "dust_puff_soft_04", "dust_puff_soft_05"}) add("dust", n);
        for (const char* n : {"debris_dirt_cluster_00", "debris_dirt_cluster_01", "debris_dirt_cluster_02"}) add("debris", n);
        for (const char* n : {"spark_streak_00", "spark_streak_01", "spark_streak_02", "spark_point_00", "spark_point_01"})
            add("sparks", n);
        return out;
    }();
    return list;
}

eng::Image ScratchVfxArt::picture(const std::string& base_name) {
    const uint32_t seed = eng::Hash::fnv1a32(base_name);
    // rfind with position 0 tests for a prefix, so any number may follow it, and each full name
    // hashes to its own seed value.
    if (base_name.rfind("dust_puff_soft_", 0) == 0) return dust(seed);
    if (base_name.rfind("debris_dirt_cluster_", 0) == 0) return debris(seed);
    if (base_name.rfind("spark_streak_", 0) == 0) return streak(seed);
    if (base_name == "spark_point_00") return point(seed, false);
    if (base_name == "spark_point_01") return point(seed, true);
    return eng::Image();
}

}  // namespace art
