// Stateless drawing of a mould blueprint in blueprint-local coordinates (y up) onto a canvas (y down): a
// tinted silhouette of its overlay picture, else its collider circle, its collider paths or its bounds,
// filled and outlined, with a thinned set of its sample points as dots. Blueprint icons and the stone
// view's mould overlay both draw through it.
#pragma once

#include <cstdint>

#include "data/craft_blueprint_def.h"
#include "engine/core/color.h"
#include "engine/core/rect2f.h"
#include "engine/core/vec2f.h"
#include "engine/ui/canvas.h"
#include "engine/ui/texture.h"

namespace lm {

class BlueprintShapeDrawer {
public:
    static constexpr int64_t ICON_SAMPLE_LIMIT = 80;
    static constexpr int CIRCLE_POINTS = 64;

    // Draws the blueprint centred in rect and fitted so its bounds fill 80 % of it on the limiting axis.
    // Nothing for a rectangle of 1 px or less on either side.
    static void draw_icon(eng::Canvas& target, const CraftBlueprintDef* blueprint, const eng::Rect2f& rect,
                          const eng::Color& line_color, const eng::Color& fill_color);

    // Draws the blueprint in the target's current transform: a local point p lands at
    // (p.x × s, −p.y × s) + offset. The outline is drawn only when its alpha and the extra width are both
    // above 0. Nothing without a blueprint or for a scale of 0.001 or less.
    static void draw_local(eng::Canvas& target, const CraftBlueprintDef* blueprint, double pixel_scale,
                           eng::Vec2f offset, const eng::Color& fill_color, const eng::Color& line_color,
                           const eng::Color& sample_color, double line_width, int64_t sample_limit,
                           const eng::Color& outline_color = eng::Color(0, 0, 0, 0), double outline_width_extra = 0.0);

    // Whether draw_local draws the overlay picture's silhouette (the blueprint has an overlay picture).
    static bool uses_texture_silhouette(const CraftBlueprintDef* blueprint);

    // The blueprint's local bounds, or the unit square about the origin when they are degenerate.
    static eng::Rect2f safe_bounds(const CraftBlueprintDef& blueprint);
    // Indices of the sample points drawn under a limit: every ceil(n / limit)-th from 0; none for a limit
    // of 0 or less.
    static int64_t sample_step(int64_t point_count, int64_t sample_limit);

    // The overlay picture as a texture whose id stays the same for as long as the picture lives, so the
    // canvas converts it once.
    static eng::Texture overlay_texture(const CraftBlueprintDef& blueprint);

private:
    static void _draw_circle(eng::Canvas& target, const CraftBlueprintDef& blueprint, double s, eng::Vec2f offset,
                             const eng::Color& fill, const eng::Color& line, double line_width, bool outlined,
                             const eng::Color& outline, double outline_width);
    static void _draw_paths(eng::Canvas& target, const CraftBlueprintDef& blueprint, double s, eng::Vec2f offset,
                            const eng::Color& fill, const eng::Color& line, double line_width, bool outlined,
                            const eng::Color& outline, double outline_width);
    static void _draw_bounds(eng::Canvas& target, const CraftBlueprintDef& blueprint, double s, eng::Vec2f offset,
                             const eng::Color& fill, const eng::Color& line, double line_width, bool outlined,
                             const eng::Color& outline, double outline_width);
    // False when the silhouette is too small to draw (then no dots follow either).
    static bool _draw_silhouette(eng::Canvas& target, const CraftBlueprintDef& blueprint, double s, eng::Vec2f offset,
                                 const eng::Color& fill, const eng::Color& line, double line_width, bool outlined,
                                 const eng::Color& outline, double outline_width_extra);
    static void _draw_sample_dots(eng::Canvas& target, const CraftBlueprintDef& blueprint, double s, eng::Vec2f offset,
                                  const eng::Color& sample_color, int64_t sample_limit);
    // The draw rectangle of the safe bounds: top-left at the mapped (smallest x, largest y).
    static eng::Rect2f _bounds_draw_rect(const CraftBlueprintDef& blueprint, double s, eng::Vec2f offset);
};

}  // namespace lm
