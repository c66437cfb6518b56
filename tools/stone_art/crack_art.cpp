#include "crack_art.h"

#include <cairo.h>

#include <charconv>
#include <cmath>
#include <numbers>

#include "cairo_surface.h"
#include "engine/core/hash.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"

namespace art {

namespace {

constexpr double PI = std::numbers::pi;

// Grid coordinates are stored with two decimals; the sprite is drawn from the stored values.
double stored(double v) { return std::round(v * 100.0) / 100.0; }

std::string number(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, stored(v), std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

// 1 at a stroke's tip falling to 0 a fifth of the way in: where the ink fades out.
double tip_fade(double t) {
    const double k = eng::clampf(1.0 - t / 0.2, 0.0, 1.0);
    return k * k;
}

}  // namespace

std::string CrackArt::base_name(int64_t index) {
    std::string n = std::to_string(index);
    if (n.size() < 2) n = "0" + n;
    return "Lie_" + n;
}

CrackArt::Stroke CrackArt::walk(double x, double y, double angle, double length, double step, double bend,
                                double jag, double radius, uint64_t salt) {
    eng::RandomStream rng(static_cast<uint64_t>(_seed) * 31 + salt);
    Stroke s;
    s.radius = radius;
    const int64_t n = std::max<int64_t>(2, static_cast<int64_t>(std::lround(length / step)));
    const double dx = std::cos(angle);
    const double dy = std::sin(angle);
    const double bend_phase = rng.next_real(0.0, PI);
    const double bend_freq = rng.next_real(0.7, 1.5);
    double drift = 0.0;
    for (int64_t i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        // A slow bend, a wandering drift and a small jag per point: a crack never runs straight.
        drift = eng::clampf(drift + rng.next_real(-1.0, 1.0) * jag * 0.6, -2.0 * jag, 2.0 * jag);
        const double off = (i == 0) ? 0.0 : bend * std::sin(PI * t * bend_freq + bend_phase) - bend * std::sin(bend_phase) +
                                                 drift + rng.next_real(-jag, jag);
        const double px = x + dx * length * t - dy * off;
        const double py = y + dy * length * t + dx * off;
        s.points.push_back({stored(eng::clampf(px, 6.0, 250.0)), stored(eng::clampf(py, 6.0, 250.0))});
    }
    return s;
}

CrackArt::CrackArt(int64_t index) {
    _seed = eng::Hash::fnv1a32(base_name(index));
    eng::RandomStream rng(static_cast<uint64_t>(_seed));
    const double g = static_cast<double>(GRID_SIZE);
    const double angle = rng.next_real(0.0, PI);
    const double length = rng.next_real(0.62, 0.82) * g;
    const double cx = g * 0.5 + rng.next_real(-12.0, 12.0);
    const double cy = g * 0.5 + rng.next_real(-12.0, 12.0);
    Stroke main = walk(cx - std::cos(angle) * length * 0.5, cy - std::sin(angle) * length * 0.5, angle, length,
                       7.0, rng.next_real(6.0, 16.0), 1.6, MAIN_RADIUS, 1);
    main.tapers_both_ends = true;
    _strokes.push_back(main);

    auto point_on_main = [&](double t) {
        const auto& pts = _strokes.front().points;
        const size_t i = static_cast<size_t>(eng::clampi(std::lround(t * static_cast<double>(pts.size() - 1)), 0,
                                                          static_cast<int64_t>(pts.size()) - 1));
        return pts[i];
    };
    // A fork splits off the far half of the main stroke on some cracks.
    if (rng.next_u01() < 0.5) {
        const Point p = point_on_main(rng.next_real(0.5, 0.75));
        const double side = rng.next_u01() < 0.5 ? -1.0 : 1.0;
        const double a = angle + side * rng.next_real(0.35, 0.6);
        _strokes.push_back(walk(p.x, p.y, a, length * rng.next_real(0.25, 0.4), 6.0, rng.next_real(3.0, 7.0), 1.3,
                                FORK_RADIUS, 2));
    }
    // Short branches leave the main stroke at a steep angle.
    const int64_t branches = rng.next_int(2, 4);
    for (int64_t b = 0; b < branches; ++b) {
        const Point p = point_on_main(rng.next_real(0.15, 0.85));
        const double side = rng.next_u01() < 0.5 ? -1.0 : 1.0;
        const double a = angle + side * rng.next_real(0.6, 1.2);
        _strokes.push_back(walk(p.x, p.y, a, rng.next_real(12.0, 40.0), 5.0, rng.next_real(1.0, 3.0), 1.1,
                                BRANCH_RADIUS, 10 + static_cast<uint64_t>(b)));
    }
}

std::string CrackArt::polyline_json() const {
    std::string out = "{\n  \"grid_size\": " + std::to_string(GRID_SIZE) + ",\n  \"polylines\": [\n";
    for (size_t i = 0; i < _strokes.size(); ++i) {
        const Stroke& s = _strokes[i];
        out += "    {\"points\": [";
        for (size_t j = 0; j < s.points.size(); ++j) {
            if (j > 0) out += ", ";
            out += "[" + number(s.points[j].x) + ", " + number(s.points[j].y) + "]";
        }
        out += "], \"radius\": " + number(s.radius) + "}";
        out += i + 1 < _strokes.size() ? ",\n" : "\n";
    }
    out += "  ]\n}\n";
    return out;
}

eng::Image CrackArt::sprite() const {
    CairoSurface surface(SPRITE_SIZE, SPRITE_SIZE, CairoSurface::Kind::ARGB32);
    cairo_t* cr = surface.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    // The halo: each segment shifted a little toward its upper-left side, white, at one alpha for the
    // whole crack (drawn as a group, so overlaps do not add up).
    cairo_push_group(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    for (const Stroke& s : _strokes) {
        const double width = std::max(MIN_CORE_WIDTH, s.radius * CORE_WIDTH_PER_RADIUS) + 2.2;
        cairo_set_line_width(cr, width);
        for (size_t j = 0; j + 1 < s.points.size(); ++j) {
            const Point& a = s.points[j];
            const Point& b = s.points[j + 1];
            const double len = std::max(1e-6, std::hypot(b.x - a.x, b.y - a.y));
            double nx = -(b.y - a.y) / len;
            double ny = (b.x - a.x) / len;
            if (nx + ny > 0.0) {
                nx = -nx;
                ny = -ny;
            }
            cairo_move_to(cr, a.x + nx * HALO_SHIFT, a.y + ny * HALO_SHIFT);
            cairo_line_to(cr, b.x + nx * HALO_SHIFT, b.y + ny * HALO_SHIFT);
            cairo_stroke(cr);
        }
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, HALO_ALPHA);

    // The ink: a hairline, opaque, thinning toward the stroke's tip (both ends of the main stroke). Its
    // grey fades it in and out along the crack (the ink material inks 1 - grey), and the side strokes
    // stay fainter than the main one. The main stroke jitters by a quarter texel between its
    // points so it reads as a fracture, not a drawn line.
    cairo_push_group(cr);
    eng::RandomStream rng(static_cast<uint64_t>(_seed) * 7 + 3);
    for (size_t si = 0; si < _strokes.size(); ++si) {
        const Stroke& s = _strokes[si];
        const double n = static_cast<double>(s.points.size() - 1);
        const double phase = rng.next_real(0.0, 2.0 * PI);
        const double faint = si == 0 ? 0.0 : (s.radius >= FORK_RADIUS ? 0.04 : 0.08);
        for (size_t j = 0; j + 1 < s.points.size(); ++j) {
            const double t = (static_cast<double>(j) + 0.5) / n;
            double taper = s.tapers_both_ends ? std::min(1.0, 0.45 + 2.75 * std::min(t, 1.0 - t)) : 1.0 - 0.6 * t;
            taper = eng::clampf(taper, 0.0, 1.0);
            const double tips = s.tapers_both_ends ? 1.0 - tip_fade(std::min(t, 1.0 - t)) : 1.0 - tip_fade(1.0 - t);
            // Kept dark enough that ink over the halo still reads as ink where the line only half
            // covers a texel.
            const double grey = eng::clampf(faint + 0.03 * (1.0 + std::sin(phase + 9.0 * t)) + 0.07 * (1.0 - tips), 0.0, MAX_INK_GREY);
            cairo_set_source_rgb(cr, grey, grey, grey);
            cairo_set_line_width(cr, std::max(MIN_CORE_WIDTH, s.radius * CORE_WIDTH_PER_RADIUS * taper));
            const Point& p = s.points[j];
            const Point& q = s.points[j + 1];
            cairo_move_to(cr, p.x, p.y);
            if (si == 0) {
                const double len = std::max(1e-6, std::hypot(q.x - p.x, q.y - p.y));
                const double nx = -(q.y - p.y) / len, ny = (q.x - p.x) / len;
                for (int k = 1; k < 3; ++k) {
                    const double f = static_cast<double>(k) / 3.0;
                    const double off = rng.next_real(-0.25, 0.25);
                    cairo_line_to(cr, p.x + (q.x - p.x) * f + nx * off, p.y + (q.y - p.y) * f + ny * off);
                }
            }
            cairo_line_to(cr, q.x, q.y);
            cairo_stroke(cr);
        }
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    return surface.to_rgba();
}

}  // namespace art
