// The drawing calls a control makes in its draw callback, and that the scene tree replays for every frame.
// This is the interface only: the concrete Cairo implementation lives in cairo_canvas.*, and DrawList
// records calls for replay and for tests. Coordinates are in the current transform (a control's draw
// starts in its own local space); widths of 0 or less mean a one-pixel hairline.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2f.h"
#include "engine/core/transform2d.h"
#include "engine/core/vec2f.h"
#include "engine/ui/font.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture.h"

namespace eng {

class Material;  // CPU pixel function with uniforms (material.h)
using MaterialRef = std::shared_ptr<Material>;

enum class HorizontalAlignment { LEFT, CENTER, RIGHT, FILL };
enum class VerticalAlignment { TOP, CENTER, BOTTOM, FILL };
enum class TextureFilter { LINEAR, NEAREST };

class Canvas {
public:
    virtual ~Canvas() = default;

    // Shapes.
    virtual void draw_rect(const Rect2f& rect, const Color& color, bool filled = true, float width = -1.0f) = 0;
    virtual void draw_circle(const Vec2f& center, float radius, const Color& color) = 0;
    // An open polyline of point_count vertices along the arc from start_angle to end_angle (radians,
    // clockwise on screen since y points down).
    virtual void draw_arc(const Vec2f& center, float radius, float start_angle, float end_angle, int point_count,
                          const Color& color, float width = -1.0f, bool antialiased = false) = 0;
    virtual void draw_line(const Vec2f& from, const Vec2f& to, const Color& color, float width = -1.0f,
                           bool antialiased = false) = 0;
    // Open polyline; repeat the first point at the end to close it.
    virtual void draw_polyline(const std::vector<Vec2f>& points, const Color& color, float width = -1.0f,
                               bool antialiased = false) = 0;
    virtual void draw_colored_polygon(const std::vector<Vec2f>& points, const Color& color) = 0;

    // A style box filling rect (shadow, fill and borders).
    virtual void draw_style_box(const StyleBox& style, const Rect2f& rect) = 0;

    // Textures stretched into rect, tinted by modulate; a material (null for plain drawing) shades the
    // texture at its own resolution first.
    virtual void draw_texture_rect(const Texture& texture, const Rect2f& rect, const Color& modulate,
                                   const MaterialRef& material = nullptr,
                                   TextureFilter filter = TextureFilter::LINEAR) = 0;
    virtual void draw_texture_rect_region(const Texture& texture, const Rect2f& rect, const Rect2f& src_rect,
                                          const Color& modulate, const MaterialRef& material = nullptr,
                                          TextureFilter filter = TextureFilter::LINEAR) = 0;

    // One line of text with its baseline starting at baseline_origin. With width > 0 the text is aligned
    // inside [x, x + width] (FILL acts as LEFT); otherwise it starts at x.
    virtual void draw_string(const Font& font, const Vec2f& baseline_origin, const std::string& text,
                             HorizontalAlignment alignment, float width, int font_size, const Color& color) = 0;

    // State. Transforms multiply onto the current one; a clip is a rectangle in current coordinates (so it
    // turns with a rotated control) and intersects the clip already in force.
    virtual void push_transform(const Transform2D& xform) = 0;
    virtual void pop_transform() = 0;
    virtual void push_clip(const Rect2f& rect) = 0;
    virtual void pop_clip() = 0;
};

}  // namespace eng
