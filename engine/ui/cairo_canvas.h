// The real canvas: draws the Canvas calls onto a Cairo ARGB32 surface (premultiplied), with shapes,
// textures (tinted, shaded by materials), Pango text, style boxes, a transform stack and clipping.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "engine/ui/canvas.h"
#include "engine/ui/pixel_rect.h"
#include "engine/ui/surface_conversion.h"

namespace eng {

class TextLayout;

class CairoCanvas : public Canvas {
public:
    // Draws onto the surface, which must stay alive while the canvas does.
    explicit CairoCanvas(cairo_surface_t* surface);
    ~CairoCanvas() override;
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    // Shapes.
    void draw_rect(const Rect2f& rect, const Color& color, bool filled = true, float width = -1.0f) override;
    void draw_circle(const Vec2f& center, float radius, const Color& color) override;
    void draw_arc(const Vec2f& center, float radius, float start_angle, float end_angle, int point_count,
                  const Color& color, float width = -1.0f, bool antialiased = false) override;
    void draw_line(const Vec2f& from, const Vec2f& to, const Color& color, float width = -1.0f,
                   bool antialiased = false) override;
    void draw_polyline(const std::vector<Vec2f>& points, const Color& color, float width = -1.0f,
                       bool antialiased = false) override;
    void draw_colored_polygon(const std::vector<Vec2f>& points, const Color& color) override;
    void draw_style_box(const StyleBox& style, const Rect2f& rect) override;

    // Textures and text.
    void draw_texture_rect(const Texture& texture, const Rect2f& rect, const Color& modulate,
                           const MaterialRef& material = nullptr,
                           TextureFilter filter = TextureFilter::LINEAR) override;
    void draw_texture_rect_region(const Texture& texture, const Rect2f& rect, const Rect2f& src_rect,
                                  const Color& modulate, const MaterialRef& material = nullptr,
                                  TextureFilter filter = TextureFilter::LINEAR) override;
    void draw_string(const Font& font, const Vec2f& baseline_origin, const std::string& text,
                     HorizontalAlignment alignment, float width, int font_size, const Color& color) override;

    // State.
    void push_transform(const Transform2D& xform) override;
    void pop_transform() override;
    void push_clip(const Rect2f& rect) override;
    void pop_clip() override;
    // Closes every open push (the end of one item's drawing).
    void pop_all();
    int depth() const { return _depth; }

    // Fills the whole surface (ignoring transform and clip) with a colour, or clears it with none.
    void clear(const Color& color = Color(0, 0, 0, 0));

    // Redrawing part of a kept picture: until end_damage, drawing is clipped to the rectangle (device
    // pixels) and comes out inside it as a draw of the whole picture makes it, scaled pictures included.
    // Outside any push. unmatched_draws counts the draws that could not be matched (a picture under a
    // turned clip, a map Cairo cannot represent): the part then needs a whole redraw.
    void begin_damage(const PixelRect& rect);
    void end_damage();
    int64_t unmatched_draws() const { return _unmatched_draws; }

    cairo_t* context() const { return _cr; }

    // The laid-out text draw_string shows (drawn with its baseline at the origin's y).
    static std::shared_ptr<const TextLayout> string_layout(const Font& font, const std::string& text,
                                                                 HorizontalAlignment alignment, float width,
                                                                 int font_size);

private:
    // What Cairo holds for each push, kept the way Cairo computes it: the transform and its inverse (built
    // up step by step, as Cairo does) and the clip in device pixels, without the damage rectangle.
    struct State {
        cairo_matrix_t ctm;
        cairo_matrix_t inverse;
        PixelRect clip;
        bool clip_known = true;  // false under a turned clip
    };

    // Transforms and clips share one stack: a pop always closes the latest push.
    void _pop();
    void _push_state();
    // Whether a drawing within these local bounds (grown by `reach` local units) lies wholly outside the
    // damage rectangle, and so would change nothing.
    bool _outside_damage(const Rect2f& bounds, float reach) const;
    // The same for a drawing within the box of these points (the finite ones).
    bool _points_outside_damage(const std::vector<Vec2f>& points, float reach) const;
    // Draws a picture of a partial redraw with its samples where a whole draw puts them; false when it
    // cannot (nothing drawn then).
    bool _draw_matched_picture(cairo_pattern_t* pattern, const cairo_matrix_t& picture_matrix, const Rect2f& rect,
                               bool nearest, double alpha);
    void _stroke_polyline(const std::vector<Vec2f>& points, const Color& color, float width, bool antialiased,
                          bool closed);

    cairo_t* _cr = nullptr;
    int _depth = 0;
    std::vector<State> _states;
    PixelRect _damage;
    bool _damaged = false;
    int64_t _unmatched_draws = 0;
};

}  // namespace eng
