// A recorded sequence of canvas calls: what a canvas item drew at its last redraw. The scene tree replays
// it into the real canvas every frame, tinted by the item's modulate; tests read the commands directly.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/ui/canvas.h"

namespace eng {

// A Canvas that stores calls instead of drawing them, so drawing code written against Canvas& can
// fill it unchanged. Commands own their point lists and strings, and colours are kept untinted,
// because modulate is applied at replay.
class DrawList : public Canvas {
public:
    // The command structs are plain aggregates filled by position in the draw methods; a changed
    // field order has to be followed there. They are defined ahead of Command because std::variant
    // needs complete types.
    struct RectCmd { Rect2f rect; Color color; bool filled; float width; };
    struct CircleCmd { Vec2f center; float radius; Color color; };
    struct ArcCmd { Vec2f center; float radius; float start_angle; float end_angle; int point_count; Color color; float width; bool antialiased; };
    struct LineCmd { Vec2f from; Vec2f to; Color color; float width; bool antialiased; };
    struct PolylineCmd { std::vector<Vec2f> points; Color color; float width; bool antialiased; };
    struct PolygonCmd { std::vector<Vec2f> points; Color color; };
    struct StyleBoxCmd { StyleBox style; Rect2f rect; };
    // src_rect has a meaning only when has_region is true.
    struct TextureCmd { Texture texture; Rect2f rect; Rect2f src_rect; bool has_region; Color modulate; MaterialRef material; TextureFilter filter; };
    struct StringCmd { Font font; Vec2f baseline_origin; std::string text; HorizontalAlignment alignment; float width; int font_size; Color color; };
    struct PushTransformCmd { Transform2D xform; };
    // Carries no data: which push it closes is worked out from the commands before it, during
    // replay.
    struct PopTransformCmd {};
    struct PushClipCmd { Rect2f rect; };
    struct PopClipCmd {};
    using Command = std::variant<RectCmd, CircleCmd, ArcCmd, LineCmd, PolylineCmd, PolygonCmd, StyleBoxCmd, TextureCmd,
                                 StringCmd, PushTransformCmd, PopTransformCmd, PushClipCmd, PopClipCmd>;

    // Default arguments come from the static type of the call, so a call through Canvas& uses the
    // defaults declared in Canvas, not these. Keep both sets equal, or the same call would record
    // different values depending on the type it is made through.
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
    void draw_texture_rect(const Texture& texture, const Rect2f& rect, const Color& modulate,
                           const MaterialRef& material = nullptr,
                           TextureFilter filter = TextureFilter::LINEAR) override;
    void draw_texture_rect_region(const Texture& texture, const Rect2f& rect, const Rect2f& src_rect,
                                  const Color& modulate, const MaterialRef& material = nullptr,
                                  TextureFilter filter = TextureFilter::LINEAR) override;
    void draw_string(const Font& font, const Vec2f& baseline_origin, const std::string& text,
                     HorizontalAlignment alignment, float width, int font_size, const Color& color) override;
    void push_transform(const Transform2D& xform) override;
    void pop_transform() override;
    void push_clip(const Rect2f& rect) override;
    void pop_clip() override;

    // Call before recording a new picture, otherwise the new commands follow the old ones.
    // References into commands() are invalid afterwards.
    void clear();
    // Pushes and pops count too, so a list that draws nothing can still be non-empty.
    bool empty() const { return _commands.empty(); }
    // A view of the live vector, not a snapshot: later draw calls show up in it and may move its
    // elements.
    const std::vector<Command>& commands() const { return _commands; }

    // Plays the calls into target with every colour multiplied by modulate. Unbalanced pushes are closed
    // at the end so one item cannot leave a transform or clip behind.
    void replay(Canvas& target, const Color& modulate) const;

private:
    // In call order, which is also the order of replay, so later commands reach the target after
    // earlier ones.
    std::vector<Command> _commands;
};

}  // namespace eng
