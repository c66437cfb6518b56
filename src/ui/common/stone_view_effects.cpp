// StoneView: the feedback of brush stamps that open skin. A stamp throws dust bursts (a puff, six debris
// flecks and seven sparks fanning downward, all drawn from one record) and chunks falling under gravity,
// and pops a green "涨" over jade content and a red "跌" over an uncovered crack. Records are small, capped
// and aged when the overlay draws them; every variation comes from the visual hash of place and time.
// Where the overlay lands on the device unturned, every picture, disc, trail and text is a blit of a
// sprite from the view's EffectSpriteCache; otherwise (and for what the cache cannot make this frame) it is
// drawn turned and scaled as it stands.
#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/numbers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scene_tree.h"
#include "ui/common/stone_operation_overlay.h"
#include "ui/common/stone_view.h"
#include "ui/services/localization_service.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Canvas;
using eng::Color;
using eng::Rect2f;
using eng::Vec2f;

namespace {

// Radians per degree: 15 * DEG is about 0.262.
constexpr double DEG = eng::PI / 180.0;

// The alpha of the two text colours is the opacity a float text starts with; it then falls
// linearly with age.
const Color RISE_COLOR(0.16, 1.0, 0.25, 1.0);
const Color FALL_COLOR(1.0, 0.12, 0.1, 1.0);
// The alpha of the four particle tints is never shown: the drawing code replaces it through
// with_alpha with a value made from fade and, except for chunks, intensity.
const Color DUST_TINT(0.76, 0.68, 0.54, 1.0);
const Color DEBRIS_TINT(0.42, 0.32, 0.2, 1.0);
const Color SPARK_TINT(1.0, 0.76, 0.15, 1.0);
const Color CHUNK_TINT(0.42, 0.35, 0.25, 1.0);

// Eased step from 0 at e0 to 1 at e1, flat outside. The edges must differ, or the division has no
// meaning. They may be given in falling order: with e0 = 0.86 and e1 = 0.02 the result is 1 up to
// x = 0.02 and 0 from x = 0.86, which is how sparks fade out.
double smoothstep(double e0, double e1, double x) {
    const double t = eng::clampf((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Share of the full throw distance reached at age x. It starts at 0.18, so particles are already
// off the contact point in their first frame, and is clamped to 1 from about x = 0.5; after that
// the gravity terms alone go on moving them.
double launch(double x) { return eng::clampf(0.18 + 1.35 * x + 0.24 * std::pow(x, 0.72), 0.0, 1.0); }

Color with_alpha(const Color& c, double a) { return Color(c.r, c.g, c.b, a); }

// Canvas y grows downward, so an angle of PI / 2 points down the screen.
Vec2f polar(double radius, double radians) {
    return Vec2f(static_cast<float>(radius * std::cos(radians)), static_cast<float>(radius * std::sin(radians)));
}

// Maps stone uv to view pixels without clamping: uv (0.5, 0.25) in a rect at (10, 20) of size
// (200, 400) gives (110, 120).
Vec2f view_point(const Rect2f& r, Vec2f uv) { return Vec2f(r.position.x + uv.x * r.size.x, r.position.y + uv.y * r.size.y); }

// pool[floor(x) mod size]; null for an empty pool.
const eng::Texture* pick(const std::vector<eng::Texture>& pool, double x) {
    // The result points into the pool's own storage, so it must not be kept across a change of the
    // pool. The positive modulus makes negative seeds valid too: with 4 pictures, x = -1.5 floors
    // to -2 and picks index 2.
    if (pool.empty()) return nullptr;
    const int64_t i = eng::posmod(eng::to_int64_saturating(std::floor(x)), static_cast<int64_t>(pool.size()));
    return &pool[static_cast<size_t>(i)];
}

// Relies on new records being appended at the back: what goes is the front of the list, the
// oldest. With 5 records and a cap of 3 the first two are erased.
template <class Record>
void keep_newest(std::vector<Record>& list, int64_t cap) {
    if (static_cast<int64_t>(list.size()) > cap) list.erase(list.begin(), list.end() - cap);
}

// Age in lifetimes; a record from the future counts as new.
double age_of(int64_t now, int64_t born, int64_t lifetime) {
    // The division is done in doubles to keep the fraction: 150 ms of a 600 ms lifetime is 0.25.
    // The lifetime must be positive.
    return std::max(0.0, static_cast<double>(now - born) / static_cast<double>(lifetime));
}

}  // namespace

// ------------------------------------------------------------------------------------------------ Records

void StoneView::add_scratch_feedback(const ScratchStampResult& result, Vec2f fallback_uv, double reveal_delta) {
    const int64_t now = eng::Clock::ticks_msec();
    // Stamps inside the cooldown throw nothing and are not made up for later. The time is stored
    // only when a stamp passes, so steady scratching still produces bursts at the cooldown's pace.
    if (now - _last_particle_msec < SCRATCH_PARTICLE_COOLDOWN_MSEC) return;
    _last_particle_msec = now;
    const int64_t opened = std::max<int64_t>(1, result.opened_pixels);
    std::vector<Vec2f> samples = result.sample_uvs;
    // There is always at least one sample from here on. A centroid that is not finite means no
    // usable centre, and the stamp's own point is used instead.
    if (samples.empty()) samples.push_back(std::isfinite(result.centroid_uv.x) ? result.centroid_uv : fallback_uv);
    const int64_t sample_count = static_cast<int64_t>(samples.size());
    // Pixels divided by pixels per burst, rounded up, then held to the burst cap and the number of
    // samples. With 100 pixels per burst, 250 opened pixels would ask for 3 bursts, but only 2 are
    // made if there are 2 samples. The upper bound never falls below 1 because samples is not
    // empty.
    const int64_t bursts = eng::clampi((opened + SCRATCH_FEEDBACK_PIXELS_PER_BURST - 1) / SCRATCH_FEEDBACK_PIXELS_PER_BURST, 1,
                                       std::min(SCRATCH_FEEDBACK_MAX_BURSTS, sample_count));
    // Strength from the stone's progress, the opened area and the brush. A reveal of 0.002, 400
    // pixels and a radius of 0.05 give 0.19 + 0.44 + 0.06 = 0.69. The lower bound of 0.24 keeps
    // even a tiny stamp visible.
    const double intensity =
        eng::clampf(reveal_delta * 95.0 + std::sqrt(static_cast<double>(opened)) * 0.022 + brush_radius * 1.2, 0.24, 1.0);
    const double brush_px = brush_radius * current_stone_rect_in_view().size.x;
    // As intensity is at least 0.24, this gives 2 chunks per burst at low strength and 3 from
    // about 0.625 upward, where intensity * 2.4 rounds to 2.
    const int64_t chunks = eng::clampi(1 + eng::round_half_away(intensity * 2.4), 1, 3);
    for (int64_t i = 0; i < bursts; ++i) {
        // Spreads the bursts evenly over the samples, first and last included: 3 bursts over 9
        // samples take indices 0, 4 and 8. A single burst takes the first sample and avoids
        // dividing by zero.
        const int64_t index =
            bursts == 1 ? 0
                        : eng::round_half_away(static_cast<double>(i * (sample_count - 1)) / static_cast<double>(bursts - 1));
        const Vec2f uv = samples[static_cast<size_t>(eng::clampi(index, 0, sample_count - 1))];
        // Place, clock and burst number all enter the seed, so two bursts at the same point in the
        // same millisecond still differ. The clock is folded to 0..996 to keep the sum small.
        const double seed = uv.x * 91.7 + uv.y * 173.3 + static_cast<double>(eng::posmod(now, 997)) + static_cast<double>(i) * 19.19;
        const double angle = hash01(seed) * eng::TAU;
        _emit_dust_burst(uv, brush_px, intensity, seed);
        _emit_debris_burst(uv, brush_px, intensity, angle, seed);
        _emit_spark_burst(uv, brush_px, intensity, seed);
        _emit_chunk_burst(uv, intensity, angle, seed, chunks);
    }
}

// Stores only what cannot be worked out later. The pixel size is left out because drawing derives
// it from the view's current brush radius and stone rect, so live bursts follow zoom and brush
// changes.
void StoneView::_emit_dust_burst(Vec2f uv, double brush_px, double intensity, double seed) {
    (void)brush_px;
    ScratchDustBurst burst;
    burst.uv = uv;
    burst.msec = eng::Clock::ticks_msec();
    burst.intensity = intensity;
    burst.seed = seed;
    // The same formula and seed as the angle the caller hands to the chunks, so the debris ring
    // and the chunks of one burst share a base direction.
    burst.angle = hash01(seed) * eng::TAU;
    burst.scale = eng::lerp(0.85, 1.2, hash01(seed + 7.71));
    _scratch_dust_bursts.push_back(burst);
    keep_newest(_scratch_dust_bursts, SCRATCH_DUST_BURST_MAX_ALIVE);
}

// Each chunk gets its own seed, and the factors on s draw separate variations from it. Directions
// stay within 0.425 radians (about 24 degrees) of the base angle, so the chunks of one burst fly
// off as a loose group.
void StoneView::_emit_chunk_burst(Vec2f uv, double intensity, double base_angle, double seed, int64_t chunk_count) {
    const int64_t now = eng::Clock::ticks_msec();
    for (int64_t k = 0; k < chunk_count; ++k) {
        const double s = seed + 41.7 * static_cast<double>(k + 1);
        const double direction = base_angle + (hash01(s * 0.71) - 0.5) * 0.85;
        // Pixels per second: 70 to 165, scaled by 0.718 at the least intensity of 0.24 and by 1.25
        // at full intensity.
        const double speed = eng::lerp(70.0, 165.0, hash01(s * 1.31)) * (0.55 + intensity * 0.7);
        ScratchChunkBurst chunk;
        chunk.uv = uv;
        chunk.msec = now;
        chunk.velocity_px = polar(speed, direction);
        // Radians per second, from -6 to 6, so chunks turn either way.
        chunk.spin = (hash01(s * 2.17) - 0.5) * 12.0;
        chunk.size_scale = eng::lerp(0.85, 1.6, hash01(s * 3.07)) * (0.6 + intensity * 0.55);
        chunk.seed = s;
        _scratch_chunk_bursts.push_back(chunk);
    }
    keep_newest(_scratch_chunk_bursts, SCRATCH_CHUNK_BURST_MAX_ALIVE);
}

// Debris and sparks belong to the dust burst record and are drawn from it.
void StoneView::_emit_debris_burst(Vec2f, double, double, double, double) {}
void StoneView::_emit_spark_burst(Vec2f, double, double, double) {}

// Makes at most one rise text and one fall text per stamp. Each kind has its own cooldown, so a
// recent rise does not hold back a fall.
void StoneView::add_scratch_rise_fall_feedback(const ScratchStampResult& result) {
    if (!stone) return;
    const int64_t now = eng::Clock::ticks_msec();
    bool made_rise = false;
    // Sets made_rise only when a text was really added; the fall text below uses that to decide
    // whether it has to make room.
    auto rise_at = [&](Vec2f uv) {
        if (now - _last_rise_text_msec < SCRATCH_FLOAT_TEXT_COOLDOWN_MSEC) return;
        _last_rise_text_msec = now;
        add_scratch_float_text(RISE_TEXT, uv, RISE_COLOR, now, 0);
        made_rise = true;
    };
    if (!result.positive_uvs.empty()) rise_at(result.positive_uvs.front());
    // Without a positive point from the stamp itself, the first revealed block with positive
    // content gives the place. If the cooldown refused the first attempt this path runs as well,
    // and the same cooldown refuses it again.
    if (!made_rise) {
        for (int64_t block : result.revealed_blocks) {
            if (!_block_has_positive_reveal(block)) continue;
            rise_at(_block_center_uv(block));
            break;
        }
    }
    if (!result.crack_uvs.empty() && now - _last_fall_text_msec >= SCRATCH_FLOAT_TEXT_COOLDOWN_MSEC) {
        _last_fall_text_msec = now;
        // A stack index of 1 lifts this text above the rise text born in the same stamp, so the
        // two do not start at the same height.
        add_scratch_float_text(FALL_TEXT, result.crack_uvs.front(), FALL_COLOR, now, made_rise ? 1 : 0);
    }
}

// An index outside the stone's block list, or no stone at all, counts as nothing positive instead
// of reading past the list.
bool StoneView::_block_has_positive_reveal(int64_t block_index) const {
    if (!stone || block_index < 0 || block_index >= static_cast<int64_t>(stone->block_stats.size())) return false;
    const StoneBlockStats& b = stone->block_stats[static_cast<size_t>(block_index)];
    return b.bo_count > 0 || b.nuo_count > 0 || b.dou_count > 0 || b.color_band_count > 0;
}

// Blocks are numbered row by row. On a grid 8 wide, block 10 is column 2 of row 1, and its centre
// lies at u = 2.5 / 8 = 0.3125. Counts are held to at least 1 against division by zero, and rows
// past the end are clamped to the last one.
Vec2f StoneView::_block_center_uv(int64_t block_index) const {
    if (!stone) return Vec2f(0.5f, 0.5f);
    const int64_t w = std::max<int64_t>(1, StoneData::block_count_x());
    const int64_t h = std::max<int64_t>(1, StoneData::block_count_y());
    const int64_t bx = eng::clampi(eng::posmod(block_index, w), 0, w - 1);
    const int64_t by = eng::clampi(block_index / w, 0, h - 1);
    return Vec2f(static_cast<float>((static_cast<double>(bx) + 0.5) / static_cast<double>(w)),
                 static_cast<float>((static_cast<double>(by) + 0.5) / static_cast<double>(h)));
}

void StoneView::add_scratch_float_text(const std::string& text, Vec2f uv, const Color& color, int64_t now,
                                       int64_t stack_index) {
    // The number of live texts is part of the seed, so a rise and a fall added at one point in one
    // millisecond get different jitter, tilt and size.
    const double seed = uv.x * 119.3 + uv.y * 271.1 + static_cast<double>(eng::posmod(now, 1543)) +
                        static_cast<double>(_scratch_float_texts.size()) * 31.7;
    ScratchFloatText record;
    record.text = text;
    // Clamped so that the text's anchor lies on the stone's rect even for a point slightly
    // outside.
    record.uv = Vec2f(static_cast<float>(eng::clampf(uv.x, 0.0, 1.0)), static_cast<float>(eng::clampf(uv.y, 0.0, 1.0)));
    record.msec = now;
    record.color = color;
    record.jitter = Vec2f(static_cast<float>(eng::lerp(-0.018, 0.018, hash01(seed + 5.3))),
                          static_cast<float>(eng::lerp(-0.018, 0.018, hash01(seed + 9.7))));
    record.rotation = eng::lerp(-15.0, 15.0, hash01(seed + 13.1)) * DEG;
    record.scale = eng::lerp(0.8, 1.2, hash01(seed + 17.9));
    record.stack = stack_index;
    _scratch_float_texts.push_back(std::move(record));
    keep_newest(_scratch_float_texts, SCRATCH_FLOAT_TEXT_MAX_ALIVE);
    request_overlay_redraw();
}

// ------------------------------------------------------------------------------------------------ Drawing

void StoneView::_draw_scratch_dust(Canvas& target, const Rect2f& rect) {
    // One clock reading serves both the removal and the drawing. Every age handed on is therefore
    // below 1, which the fade needs: std::pow(1 - age, 1.28) would be NaN for an older record.
    const int64_t now = eng::Clock::ticks_msec();
    std::erase_if(_scratch_dust_bursts,
                  [now](const ScratchDustBurst& b) { return age_of(now, b.msec, SCRATCH_DUST_LIFETIME_MSEC) >= 1.0; });
    for (const ScratchDustBurst& burst : _scratch_dust_bursts) {
        _draw_scratch_dust_burst(target, rect, burst, age_of(now, burst.msec, SCRATCH_DUST_LIFETIME_MSEC));
    }
    std::erase_if(_scratch_chunk_bursts,
                  [now](const ScratchChunkBurst& c) { return age_of(now, c.msec, SCRATCH_CHUNK_LIFETIME_MSEC) >= 1.0; });
    // Chunks are drawn after the dust bursts and so lie over them.
    for (const ScratchChunkBurst& chunk : _scratch_chunk_bursts) {
        _draw_scratch_chunk(target, rect, chunk, age_of(now, chunk.msec, SCRATCH_CHUNK_LIFETIME_MSEC));
    }
}

void StoneView::_draw_scratch_float_texts(Canvas& target, const Rect2f& rect) {
    const int64_t now = eng::Clock::ticks_msec();
    std::erase_if(_scratch_float_texts, [now](const ScratchFloatText& t) {
        return age_of(now, t.msec, SCRATCH_FLOAT_TEXT_LIFETIME_MSEC) >= 1.0;
    });
    for (const ScratchFloatText& text : _scratch_float_texts) {
        _draw_scratch_float_text(target, rect, text, age_of(now, text.msec, SCRATCH_FLOAT_TEXT_LIFETIME_MSEC));
    }
}

// Draws a whole burst from its stored seed and its age. Nothing is simulated from frame to frame,
// so skipped frames do no harm and the same age gives the same picture.
void StoneView::_draw_scratch_dust_burst(Canvas& target, const Rect2f& rect, const ScratchDustBurst& burst, double age) {
    const Vec2f p = view_point(rect, burst.uv);
    const double intensity = burst.intensity;
    const double s = burst.seed;
    const double a = burst.angle;
    // Opacity falls slightly faster than linearly, while the puff's drift is quick at first: at
    // age 0.25 outward is already about 0.49.
    const double fade = std::pow(1.0 - age, 1.28);
    const double outward = std::pow(age, 0.52);
    const double launched = launch(age);
    const double b = brush_radius * rect.size.x * burst.scale;
    // The sparks' unit of distance. The floor of 32 pixels keeps them readable with a small brush
    // or a stone zoomed far out.
    const double travel = std::max(32.0, brush_radius * rect.size.x * 0.95);

    // The puff.
    if (const eng::Texture* picture = pick(dust_textures(), s)) {
        // The puff swells as it fades. With b = 40 and full intensity its side grows from about 97
        // to 161 pixels.
        const double side = b * eng::lerp(2.05, 3.1, intensity) * eng::lerp(0.78, 1.3, age);
        const double d = a + hash01(s + 29.71) * eng::TAU;
        // A slight drift in a direction of its own, plus a sink that grows with the square of age
        // and so looks like settling.
        const Vec2f drift = polar(b * 0.16 * outward, d) + Vec2f(0.0f, static_cast<float>(b * 0.18 * age * age));
        _draw_texture_particle(target, *picture, p + drift, Vec2f(static_cast<float>(side), static_cast<float>(side)), a * 0.18,
                               with_alpha(DUST_TINT, 0.76 * fade * intensity));
    }

    // Debris flecks, each with a small disc that shows also without pictures.
    const Color debris = with_alpha(DEBRIS_TINT, 0.96 * fade * intensity);
    for (int64_t i = 0; i < SCRATCH_DEBRIS_PARTICLES; ++i) {
        const double fi = static_cast<double>(i);
        // One number per fleck steers its jitter, its fall and its size together: flecks with a
        // large g are bigger and drop faster.
        const double g = hash01(s + 11.37 * fi);
        // Even slots around the circle with jitter. Six flecks stand 60 degrees apart and move at
        // most about 24 degrees each, so neighbours cannot swap places or leave a large gap.
        const double angle = a + fi * eng::TAU / static_cast<double>(SCRATCH_DEBRIS_PARTICLES) + eng::lerp(-0.42, 0.42, g);
        const double spread = b * eng::lerp(0.46, 1.35, hash01(s + 5.91 * fi));
        const Vec2f drift = polar(spread * launched * intensity, angle) +
                            Vec2f(0.0f, static_cast<float>(b * eng::lerp(0.95, 1.75, g) * age * age));
        const double side = b * eng::lerp(1.05, 2.34, g) * eng::lerp(1.0, 0.64, age);
        // Adding fi steps through the pool, so neighbouring flecks use different pictures when
        // there is more than one.
        if (const eng::Texture* picture = pick(debris_textures(), s + fi)) {
            _draw_texture_particle(target, *picture, p + drift, Vec2f(static_cast<float>(side), static_cast<float>(side)),
                                   angle + g * eng::TAU, debris);
        }
        _draw_effect_disc(target, p + drift, static_cast<float>(std::max(1.6, side * 0.1)), debris);
    }

    // Sparks fanning downward; the last one is a point, the others streaks with a trail.
    const double spark_fade = smoothstep(0.86, 0.02, age);
    // Sparks are gone from age 0.86 on, and they are the last part of the burst, so the loop can
    // be skipped.
    if (spark_fade <= 0.0) return;
    const Color spark = with_alpha(SPARK_TINT, spark_fade * intensity);
    // The trail's tail is where the spark was 0.18 lifetimes earlier. Until that age it stays at
    // the starting position, so the trail grows out of the contact point.
    const double trail_age = std::max(0.0, age - 0.18);
    const double trail_launch = launch(trail_age);
    for (int64_t i = 0; i < SCRATCH_SPARK_PARTICLES; ++i) {
        const double fi = static_cast<double>(i);
        const double g = hash01(s + 17.13 * fi);
        // Spreads the sparks over -1..1: with seven, spark 0 gives -1, spark 3 gives 0 and spark 6
        // gives 1. The division needs at least two sparks.
        const double fan = fi / static_cast<double>(SCRATCH_SPARK_PARTICLES - 1) * 2.0 - 1.0;
        // Centred on straight down, with up to 0.88 radians of fan and 0.22 of jitter. The sum of
        // 1.1 radians (about 63 degrees) stays below a right angle, so no spark starts upward.
        const double angle = eng::PI / 2.0 + fan * 0.88 + eng::lerp(-0.22, 0.22, g);
        const Vec2f dir = polar(1.0, angle);
        const double radial = travel * eng::lerp(0.75, 1.8, g) * eng::lerp(0.88, 1.18, intensity);
        const double gravity = travel * eng::lerp(2.2, 4.2, g);
        const Vec2f drift = dir * static_cast<float>(radial * launched) +
                            Vec2f(0.0f, static_cast<float>(travel * 0.12 * launched + gravity * age * age));
        const double length = travel * eng::lerp(0.78, 1.55, g) * (1.0 - 0.28 * age);
        const double width = std::max(6.0, travel * eng::lerp(0.045, 0.082, g));
        const bool point = i == SCRATCH_SPARK_PARTICLES - 1;
        // Streaks are long along y; the point is a square, so its turn matters little.
        const Vec2f draw_size = point ? Vec2f(static_cast<float>(1.75 * width), static_cast<float>(1.75 * width))
                                      : Vec2f(static_cast<float>(width), static_cast<float>(length));
        if (const eng::Texture* picture = pick(spark_textures(), s + 3.0 * fi)) {
            // The quarter turn lays the picture's y axis along the flight, with its top edge
            // leading.
            _draw_texture_particle(target, *picture, p + drift, draw_size, angle + eng::PI / 2.0, spark);
        }
        if (point) continue;
        // The same path formula as drift, evaluated at trail_age. Change both together, or the
        // trail leaves the spark's path.
        const Vec2f trail_drift = dir * static_cast<float>(radial * trail_launch) +
                                  Vec2f(0.0f, static_cast<float>(travel * 0.12 * trail_launch + gravity * trail_age * trail_age));
        // The line overlaps the streak at its head and reaches a little behind the tail point,
        // which hides the joints.
        _draw_effect_line(target, p + trail_drift - dir * static_cast<float>(length * 0.12),
                          p + drift + dir * static_cast<float>(length * 0.18), static_cast<float>(std::max(2.2, width * 0.3)), spark);
    }
}

void StoneView::_draw_scratch_chunk(Canvas& target, const Rect2f& rect, const ScratchChunkBurst& chunk, double age) {
    // Unlike debris flecks, a chunk has no disc to stand in for it, so without pictures it is not
    // drawn.
    const eng::Texture* picture = pick(debris_textures(), chunk.seed);
    if (!picture) return;
    // Age turned back into seconds, because velocity, spin and gravity are per second.
    const double t = age * static_cast<double>(SCRATCH_CHUNK_LIFETIME_MSEC) / 1000.0;
    // Plain projectile motion from the contact point. Velocity and gravity are in view pixels and
    // do not grow with the stone's zoom; the start point and the side do.
    const Vec2f position = view_point(rect, chunk.uv) + chunk.velocity_px * static_cast<float>(t) +
                           Vec2f(0.0f, static_cast<float>(0.5 * SCRATCH_CHUNK_GRAVITY_PX * t * t));
    // Full opacity until 65% of the lifetime, then an eased fade: at age 0.825 half of it is left.
    const double fade = eng::clampf(1.0 - smoothstep(0.65, 1.0, age), 0.0, 1.0);
    // The square of the chunk's side, scaled once more by its size factor.
    const double side = brush_radius * rect.size.x * 0.42 * chunk.size_scale * chunk.size_scale;
    _draw_texture_particle(target, *picture, position, Vec2f(static_cast<float>(side), static_cast<float>(side)), chunk.spin * t,
                           with_alpha(CHUNK_TINT, 0.95 * fade));
}

void StoneView::_draw_scratch_float_text(Canvas& target, const Rect2f& rect, const ScratchFloatText& text, double age) {
    const double lift = smoothstep(0.0, 1.0, age);
    // Jitter is a fraction of the stone's size, and the rest moves the text up. On a stone 400
    // pixels high it starts 24 pixels above its point, or 47.2 with stack 1, and rises another 66
    // over its life.
    const Vec2f point = view_point(rect, text.uv) + Vec2f(text.jitter.x * rect.size.x, text.jitter.y * rect.size.y) -
                        Vec2f(0.0f, static_cast<float>(rect.size.y * (0.06 + 0.058 * static_cast<double>(text.stack)) +
                                                       rect.size.y * 0.165 * lift));
    // Grows with the stone but stays within the font limits: 400 pixels and a scale of 1.2 give
    // 27.84, rounded to 28.
    const int font_size = static_cast<int>(eng::clampi(eng::round_half_away(rect.size.y * 0.058 * text.scale), FLOAT_TEXT_MIN_FONT_SIZE, FLOAT_TEXT_MAX_FONT_SIZE));
    const float box = static_cast<float>(font_size) * 2.35f;
    // draw_string places text by its baseline, so this offset below the centre makes the glyphs
    // look vertically centred on the point.
    const float baseline = static_cast<float>(font_size) * 0.43f;
    const std::optional<eng::Font> display = PaperStyle::font_display();
    const eng::Font font = display ? *display : get_theme_font();
    // Translated at draw time, so the record itself holds the untranslated text; an empty one
    // falls back to the rise text.
    const std::string shown = LocalizationService::translate(text.text.empty() ? RISE_TEXT : text.text);
    const double alpha = text.color.a * (1.0 - age);
    if (alpha <= 0.0) return;
    if (_effect_device_scale > 0.0f) {
        const float s = _effect_device_scale;
        // The sprite is asked for in full opacity and the fade is applied when it is drawn, so the
        // request's colour stays the same through the text's whole life.
        const Color opaque = with_alpha(text.color, 1.0);
        const int device_size = static_cast<int>(std::lround(static_cast<float>(font_size) * s));
        if (const EffectSpriteCache::Sprite* sprite =
                _effect_sprites.text(font, shown, device_size, box * s, baseline * s, opaque, text.rotation)) {
            // Drawn at scale 1, since the sprite was requested at the final device size; pictures,
            // discs and bars use scale_for instead.
            EffectSpriteCache::draw(target, *sprite, _effect_device, point, 1.0f, alpha);
            return;
        }
    }
    // Turning happens about the text's centre: the origin moves to the point first, and the string
    // is laid out from half a box to its left.
    target.push_transform(eng::Transform2D::translation(point) * eng::Transform2D::rotation(static_cast<float>(text.rotation)));
    target.draw_string(font, Vec2f(-box * 0.5f, baseline), shown, eng::HorizontalAlignment::CENTER, box, font_size,
                       with_alpha(text.color, alpha));
    target.pop_transform();
}

void StoneView::_draw_texture_particle(Canvas& target, const eng::Texture& texture, Vec2f center, Vec2f draw_size, double angle,
                                       const Color& modulate) {
    // Particles half a pixel thin or less would hardly show and are dropped before a sprite is
    // asked for.
    if (!texture || draw_size.x <= 0.5f || draw_size.y <= 0.5f) return;
    if (_effect_device_scale > 0.0f) {
        const Vec2f device_size = draw_size * _effect_device_scale;
        // Sizes go to the cache in device pixels, while the centre stays in view units and is
        // mapped by _effect_device.
        if (const EffectSpriteCache::Sprite* sprite = _effect_sprites.picture(texture, modulate, device_size, angle)) {
            EffectSpriteCache::draw(target, *sprite, _effect_device, center, sprite->scale_for(device_size), modulate.a);
            return;
        }
    }
    // The rectangle reaches half its size to each side of the origin, so the particle turns about
    // its own centre.
    target.push_transform(eng::Transform2D::translation(center) * eng::Transform2D::rotation(static_cast<float>(angle)));
    target.draw_texture_rect(texture, Rect2f(draw_size * -0.5f, draw_size), modulate);
    target.pop_transform();
}

void StoneView::_draw_effect_disc(Canvas& target, Vec2f center, float radius, const Color& color) {
    if (_effect_device_scale > 0.0f) {
        const float r = radius * _effect_device_scale;
        if (const EffectSpriteCache::Sprite* sprite = _effect_sprites.disc(r, color)) {
            // The sprite may have another size than the one asked for, and scale_for makes up the
            // difference; it takes the full width, hence twice the radius.
            EffectSpriteCache::draw(target, *sprite, _effect_device, center, sprite->scale_for(Vec2f(2.0f * r, 2.0f * r)), color.a);
            return;
        }
    }
    target.draw_circle(center, radius, color);
}

void StoneView::_draw_effect_line(Canvas& target, Vec2f from, Vec2f to, float width, const Color& color) {
    if (_effect_device_scale > 0.0f) {
        const Vec2f d = (to - from) * _effect_device_scale;
        const float length = d.length();
        // A line of no length has no direction to turn the bar to. Written as a negation, the test
        // also rejects NaN.
        if (!(length > 0.0f)) return;
        const Vec2f size(width * _effect_device_scale, length);
        // The bar's length stands along y before it is turned.
        const double angle = std::atan2(static_cast<double>(d.y), static_cast<double>(d.x)) - eng::PI / 2.0;
        // For a line straight down atan2 gives PI / 2, so the angle is 0 and the upright bar is
        // used unturned. It is then centred on the middle of the line.
        if (const EffectSpriteCache::Sprite* sprite = _effect_sprites.bar(size.x, size.y, angle, color)) {
            EffectSpriteCache::draw(target, *sprite, _effect_device, (from + to) * 0.5f, sprite->scale_for(size), color.a);
            return;
        }
    }
    target.draw_line(from, to, color, width, true);
}

// Must run before the overlay draws its effects: it decides for the whole frame whether the
// helpers above use sprites, and sets the transform they use.
void StoneView::_begin_effects_frame() {
    _effect_sprites.begin_frame();
    // Zero means drawing directly. It is set before the early return so that a scale from an
    // earlier frame cannot linger.
    _effect_device_scale = 0.0f;
    if (_effects_drawn_exactly || !_overlay_layer) return;
    const float content = tree() ? tree()->content_scale() : 1.0f;
    _effect_device = eng::Transform2D::scaling(Vec2f(content, content)) * _overlay_layer->get_global_transform();
    const eng::Transform2D& d = _effect_device;
    // Accepts only a transform without turn, skew or mirroring and with equal scale on both axes,
    // such as x = (2, 0), y = (0, 2). The two scales may differ by a millionth, which absorbs
    // rounding from multiplying the transforms.
    if (d.x.y == 0.0f && d.y.x == 0.0f && d.x.x > 0.0f && std::abs(d.y.y - d.x.x) <= 1e-6f * d.x.x) {
        _effect_device_scale = d.x.x;
    }
}

}  // namespace lm
