#include "jade_sprite_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "art_noise.h"
#include "art_raster.h"
#include "engine/core/hash.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"

namespace art {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

using N = ArtNoise;

// Smooth maximum of two signed distances (a soft union of two shapes).
double smooth_max(double a, double b, double k) {
    const double h = eng::clampf(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
    return eng::lerp(a, b, h) + k * h * (1.0 - h);
}

// Fades everything out over the last few texels of the square, so no shape is cut by its edge.
double border_fade(double u, double v) {
    return N::smoothstep(0.0, 0.05, std::min({u, 1.0 - u, v, 1.0 - v}));
}

// Interior modulation of the alpha, kept off the faint edge so the visible edge sits where the
// envelope (and so the mask) puts it.
double modulated(double envelope, double interior) {
    return envelope * eng::lerp(1.0, interior, N::smoothstep(0.1, 0.6, envelope));
}

}  // namespace

const char* JadeSpriteArt::family_name(Family family) {
    switch (family) {
        case Family::BO_LI: return "BoLi";
        case Family::NUO: return "Nuo";
        case Family::DOU: return "Dou";
        case Family::SE: return "Se";
    }
    return "";
}

std::string JadeSpriteArt::base_name(Family family, int64_t index) {
    std::string n = std::to_string(index);
    if (n.size() < 2) n = "0" + n;
    return std::string(family_name(family)) + "_" + n;
}

JadeSpriteArt::JadeSpriteArt(Family family, int64_t index) : _family(family), _index(index) {
    _seed = eng::Hash::fnv1a32(base_name(family, index));
    if (family == Family::SE) {
        make_band(_seed);
    } else {
        make_blob(_seed);
    }
}

// ---- Shapes -------------------------------------------------------------------------------------

void JadeSpriteArt::make_blob(uint32_t seed) {
    eng::RandomStream rng(static_cast<uint64_t>(seed));
    double r_lo = 0.27, r_hi = 0.33, wobble = 0.06, second_chance = 0.25;
    _feather = 0.022;
    if (_family == Family::NUO) {
        r_lo = 0.26, r_hi = 0.32, wobble = 0.09, second_chance = 0.5;
        _feather = 0.075;
    } else if (_family == Family::DOU) {
        r_lo = 0.25, r_hi = 0.31, wobble = 0.11, second_chance = 0.5;
        _feather = 0.03;
    }
    auto harmonics = [&](Lobe& lobe, double scale) {
        for (int k = 0; k < 4; ++k) {
            lobe.amp[k] = rng.next_real(-1.0, 1.0) * scale / std::pow(static_cast<double>(k + 1), 0.8);
            lobe.phase[k] = rng.next_real(0.0, TAU);
        }
    };
    Lobe main;
    main.cx = 0.5 + rng.next_real(-0.035, 0.035);
    main.cy = 0.5 + rng.next_real(-0.035, 0.035);
    main.radius = rng.next_real(r_lo, r_hi);
    harmonics(main, wobble);
    _lobes.push_back(main);
    if (rng.next_u01() < second_chance) {
        const double angle = rng.next_real(0.0, TAU);
        const double distance = main.radius * rng.next_real(0.55, 0.8);
        Lobe extra;
        extra.radius = main.radius * rng.next_real(0.45, 0.65);
        extra.cx = main.cx + std::cos(angle) * distance;
        extra.cy = main.cy + std::sin(angle) * distance;
        harmonics(extra, wobble * 0.7);
        _lobes.push_back(extra);
    }
    _highlight_angle = rng.next_real(-0.5, 0.5) - 2.25;  // up and to the left of the centre
    // Pull the shape in until every lobe, wobble and feather included, clears the square's edge.
    for (int pass = 0; pass < 60; ++pass) {
        bool fits = true;
        for (const Lobe& l : _lobes) {
            double reach = 1.0;
            for (double a : l.amp) reach += std::fabs(a);
            const double extent = l.radius * reach + _feather + 0.02;
            if (l.cx - extent < 0.05 || l.cx + extent > 0.95 || l.cy - extent < 0.05 || l.cy + extent > 0.95) fits = false;
        }
        if (fits) break;
        for (Lobe& l : _lobes) {
            l.radius *= 0.97;
            l.cx = 0.5 + (l.cx - 0.5) * 0.97;
            l.cy = 0.5 + (l.cy - 0.5) * 0.97;
        }
    }
}

void JadeSpriteArt::make_band(uint32_t seed) {
    eng::RandomStream rng(static_cast<uint64_t>(seed));
    const double flow = rng.next_real(0.0, std::numbers::pi);
    _flow_cos = std::cos(flow);
    _flow_sin = std::sin(flow);
    _half_length = rng.next_real(0.36, 0.44);
    Streak main;
    main.half_width = rng.next_real(0.075, 0.115);
    main.wave_amp = rng.next_real(0.025, 0.07);
    main.wave_freq = rng.next_real(0.6, 1.3);
    main.wave_phase = rng.next_real(0.0, TAU);
    main.bend = rng.next_real(-0.35, 0.35);
    main.width_phase = rng.next_real(0.0, TAU);
    main.offset = rng.next_real(-0.03, 0.03);
    _streaks.push_back(main);
    // One or two thinner veins running beside the main streak, bending with it.
    const int64_t veins = rng.next_int(1, 2);
    for (int64_t i = 0; i < veins; ++i) {
        Streak vein = main;
        const double side = (i == 0) == (rng.next_u01() < 0.5) ? 1.0 : -1.0;
        vein.half_width = main.half_width * rng.next_real(0.3, 0.5);
        vein.offset = main.offset + side * main.half_width * rng.next_real(1.25, 1.9);
        vein.peak = rng.next_real(0.55, 0.8);
        vein.wave_amp = main.wave_amp * rng.next_real(0.7, 1.2);
        vein.wave_phase = main.wave_phase + rng.next_real(-0.5, 0.5);
        vein.width_phase = rng.next_real(0.0, TAU);
        _streaks.push_back(vein);
    }
}

double JadeSpriteArt::lobe_distance(const Lobe& lobe, double u, double v) const {
    const double dx = u - lobe.cx;
    const double dy = v - lobe.cy;
    const double rho = std::hypot(dx, dy);
    const double theta = std::atan2(dy, dx);
    double r = 1.0;
    for (int k = 0; k < 4; ++k) r += lobe.amp[k] * std::cos(static_cast<double>(k + 2) * theta + lobe.phase[k]);
    return lobe.radius * r - rho;
}

JadeSpriteArt::Fields JadeSpriteArt::fields(double u, double v) const {
    Fields f;
    const double fade = border_fade(u, v);
    if (_family != Family::SE) {
        double d = lobe_distance(_lobes[0], u, v);
        for (size_t i = 1; i < _lobes.size(); ++i) d = smooth_max(d, lobe_distance(_lobes[i], u, v), 0.05);
        if (_family == Family::DOU) {
            // A lumpy, granular rim: clumps a few texels across, coarse enough for the mask to follow.
            d += (N::value(u * 256.0 / 7.0, v * 256.0 / 7.0, _seed ^ 0x1234567U) - 0.5) * 0.018;
        }
        f.envelope = N::smoothstep(-0.5 * _feather, 0.5 * _feather, d) * fade;
        f.inner = eng::clampf(d / (_lobes[0].radius * 0.9), 0.0, 1.0);
        return f;
    }
    const double px = u - 0.5;
    const double py = v - 0.5;
    const double s = px * _flow_cos + py * _flow_sin;
    const double t = -px * _flow_sin + py * _flow_cos;
    const double taper = N::smoothstep(_half_length, _half_length - 0.16, std::fabs(s));
    double dens = 0.0;
    double core = 0.0;
    for (size_t i = 0; i < _streaks.size(); ++i) {
        const Streak& k = _streaks[i];
        const double centre = k.offset + k.wave_amp * std::sin(k.wave_freq * TAU * s + k.wave_phase) + k.bend * s * s;
        const double width = k.half_width * (0.8 + 0.2 * std::sin(3.1 * TAU * s + k.width_phase)) * (0.3 + 0.7 * taper);
        const double q = std::fabs(t - centre) / std::max(1e-6, width);
        const double here = k.peak * std::pow(1.0 - N::smoothstep(0.0, 1.0, q), 0.85) * std::sqrt(taper);
        dens = std::max(dens, here);
        core = std::max(core, eng::clampf(1.0 - q, 0.0, 1.0) * k.peak);
        if (i == 0) f.flow_t = t - centre;
    }
    f.flow_s = s;
    f.envelope = dens * fade;
    f.inner = dens;
    f.core = core;
    return f;
}

double JadeSpriteArt::envelope(double u, double v) const { return fields(u, v).envelope; }

// ---- Texels -------------------------------------------------------------------------------------

void JadeSpriteArt::sprite_texel(double u, double v, double& tone, double& alpha) const {
    const Fields f = fields(u, v);
    const double x = u * static_cast<double>(SPRITE_SIZE);
    const double y = v * static_cast<double>(SPRITE_SIZE);
    const Lobe& body = _lobes.empty() ? Lobe() : _lobes[0];
    switch (_family) {
        case Family::BO_LI: {
            // Nearly clear and even: thin over the slab, a glow that gathers toward the middle and the
            // lower right (where light entering from the upper left comes out), one crisp hot highlight.
            const double glow = N::smoothstep(0.0, 0.9, f.inner);
            const double far = std::exp(-(std::pow(u - body.cx - body.radius * 0.18, 2) + std::pow(v - body.cy - body.radius * 0.2, 2)) /
                                        (2.0 * std::pow(body.radius * 0.5, 2)));
            tone = 0.64 + 0.1 * glow + 0.07 * far + 0.012 * (N::fbm(x / 46.0, y / 46.0, _seed ^ 0x51U, 2) - 0.5);
            const double hx = body.cx + std::cos(_highlight_angle) * body.radius * 0.45;
            const double hy = body.cy + std::sin(_highlight_angle) * body.radius * 0.45;
            // The spot is stretched along the rim (across the radius through it), with a sharp edge.
            const double ca = std::cos(_highlight_angle);
            const double sa = std::sin(_highlight_angle);
            const double lx = (u - hx) * ca + (v - hy) * sa;
            const double ly = -(u - hx) * sa + (v - hy) * ca;
            const double ra = body.radius * 0.14;
            const double rb = body.radius * 0.34;
            const double e = (lx * lx) / (ra * ra) + (ly * ly) / (rb * rb);
            const double spot = N::smoothstep(1.0, 0.7, e);
            const double gx = hx + ca * body.radius * 0.2 + sa * body.radius * 0.32;
            const double gy = hy + sa * body.radius * 0.2 - ca * body.radius * 0.32;
            const double glint = N::smoothstep(body.radius * 0.06, body.radius * 0.035, std::hypot(u - gx, v - gy));
            // Light that crossed the stone lights a thin crescent inside the far, lower-right edge.
            const double dx = u - body.cx, dy = v - body.cy;
            const double toward = (0.6 * dx + 0.8 * dy) / std::max(1e-6, std::hypot(dx, dy));
            const double crescent = N::smoothstep(0.02, 0.08, f.inner) * N::smoothstep(0.26, 0.12, f.inner) *
                                    N::smoothstep(0.55, 0.9, toward);
            const double shine = std::max({spot, 0.9 * glint, 0.95 * crescent});
            // Glass bends the light at its boundary: a thin, crisp, deeper line just inside the edge.
            const double lip = N::smoothstep(0.03, 0.06, f.inner) * N::smoothstep(0.12, 0.08, f.inner);
            tone = eng::lerp(tone, 0.5, 0.7 * lip);
            tone = eng::lerp(tone, 1.0, shine);
            // Thin in the body so the slab shows through; the highlight sits on the surface.
            alpha = modulated(f.envelope, 0.52 + 0.12 * glow + 0.48 * shine);
            break;
        }
        case Family::NUO: {
            // Milky and soft: a broad glow from inside, a faint haze in large patches, a very fine even
            // texture and a diffuse sheen that never turns into a spot.
            const double haze = N::fbm(x / 56.0, y / 56.0, _seed ^ 0x52U, 3);
            const double fine = N::value(x / 1.7, y / 1.7, _seed ^ 0x53U);
            const double hx = body.cx + std::cos(_highlight_angle) * body.radius * 0.3;
            const double hy = body.cy + std::sin(_highlight_angle) * body.radius * 0.3;
            const double sigma = body.radius * 0.55;
            const double dd = ((u - hx) * (u - hx) + (v - hy) * (v - hy)) / (2.0 * sigma * sigma);
            const double diffuse = std::exp(-dd);
            tone = 0.6 + 0.08 * N::smoothstep(0.0, 0.8, f.inner) + 0.04 * (haze - 0.5) + 0.008 * (fine - 0.5) + 0.07 * diffuse;
            alpha = modulated(f.envelope, 0.9 + 0.05 * N::smoothstep(0.3, 0.7, haze) + 0.05 * f.inner);
            break;
        }
        case Family::DOU: {
            // Sugary and opaque: crystals three to four texels across, each with its own tone and a dark
            // seam, gathered in clumps of lighter and darker grains; no lustre.
            const ArtNoise::Cell c = N::cells(x / 3.8, y / 3.8, _seed ^ 0x54U, 0.95);
            const ArtNoise::Cell clump = N::cells(x / 13.0, y / 13.0, _seed ^ 0x57U, 0.9);
            const double cv = N::unit(c.id);
            const double seam = N::smoothstep(0.0, 0.35, c.f2 - c.f1);
            const double mottle = N::fbm(x / 34.0, y / 34.0, _seed ^ 0x55U, 3);
            tone = (0.26 + 0.5 * cv + 0.55 * (N::unit(clump.id) - 0.5) + 0.12 * (mottle - 0.5)) * (0.62 + 0.38 * seam);
            tone = std::min(tone * 0.92, 0.74);
            alpha = modulated(f.envelope, 0.9 + 0.1 * (0.5 * cv + 0.5 * seam));
            break;
        }
        case Family::SE: {
            // A feathered cloud of colour along the flow: dense and light on the streak's core, thinning
            // and deepening toward its edges so the water shows through, broken by wisps and fine veins
            // that run with the flow.
            const double along = f.flow_s * static_cast<double>(SPRITE_SIZE);
            const double across = f.flow_t * static_cast<double>(SPRITE_SIZE);
            const double veins = N::fbm(along / 30.0, across / 2.4, _seed ^ 0x56U, 3);
            const double wisps = N::fbm(along / 60.0, across / 9.0, _seed ^ 0x58U, 3);
            const double core = N::smoothstep(0.0, 0.9, f.core);
            tone = 0.46 + 0.3 * core + 0.16 * (veins - 0.5);
            alpha = modulated(f.envelope, 0.26 + 0.48 * core * (0.5 + 0.5 * N::smoothstep(0.3, 0.7, wisps)) + 0.16 * veins);
            break;
        }
    }
    tone = eng::clampf(tone, 0.0, 1.0);
    alpha = eng::clampf(alpha, 0.0, 1.0);
}

eng::Image JadeSpriteArt::mask() const {
    eng::Image image(MASK_SIZE, MASK_SIZE, eng::PixelFormat::RGBA8);
    const double last = static_cast<double>(MASK_SIZE - 1);
    for (int64_t j = 0; j < MASK_SIZE; ++j) {
        for (int64_t i = 0; i < MASK_SIZE; ++i) {
            const double e = envelope(static_cast<double>(i) / last, static_cast<double>(j) / last);
            image.set_pixel(i, j, eng::Rgba8{255, 255, 255, ArtRaster::to_byte(e)});
        }
    }
    return image;
}

eng::Image JadeSpriteArt::sprite() const {
    ArtRaster raster(SPRITE_SIZE, SPRITE_SIZE);
    const double size = static_cast<double>(SPRITE_SIZE);
    for (int64_t y = 0; y < SPRITE_SIZE; ++y) {
        for (int64_t x = 0; x < SPRITE_SIZE; ++x) {
            double tone = 0.0;
            double alpha = 0.0;
            sprite_texel((static_cast<double>(x) + 0.5) / size, (static_cast<double>(y) + 0.5) / size, tone, alpha);
            raster.lum(x, y) = tone;
            raster.alpha(x, y) = alpha;
        }
    }
    return raster.to_rgba();
}

}  // namespace art
