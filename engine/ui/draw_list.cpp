/*
 * Records canvas calls as values in one ordered vector and plays them back later on another
 * canvas. Each draw, push or pop method appends one command holding its arguments and does nothing
 * else, so no balance is checked while recording. replay() walks the vector in call order, tints
 * the colours and keeps its own stack of open pushes to decide which pops to forward. It leaves
 * the recording as it was, so a list can be replayed many times; new calls are added at the end
 * until clear() empties it.
 */
#include "engine/ui/draw_list.h"

#include <type_traits>

namespace eng {

void DrawList::draw_rect(const Rect2f& rect, const Color& color, bool filled, float width) {
    _commands.emplace_back(RectCmd{rect, color, filled, width});
}

void DrawList::draw_circle(const Vec2f& center, float radius, const Color& color) {
    _commands.emplace_back(CircleCmd{center, radius, color});
}

void DrawList::draw_arc(const Vec2f& center, float radius, float start_angle, float end_angle, int point_count,
                        const Color& color, float width, bool antialiased) {
    // The braces fill the command by position, so this order has to match the field order of
    // ArcCmd. Exchanging two floats, such as the angles, would still compile and record a
    // different arc.
    _commands.emplace_back(ArcCmd{center, radius, start_angle, end_angle, point_count, color, width, antialiased});
}

void DrawList::draw_line(const Vec2f& from, const Vec2f& to, const Color& color, float width, bool antialiased) {
    _commands.emplace_back(LineCmd{from, to, color, width, antialiased});
}

void DrawList::draw_polyline(const std::vector<Vec2f>& points, const Color& color, float width, bool antialiased) {
    // The points are copied into the command, so the caller may change or free its vector before
    // the replay.
    _commands.emplace_back(PolylineCmd{points, color, width, antialiased});
}

void DrawList::draw_colored_polygon(const std::vector<Vec2f>& points, const Color& color) {
    _commands.emplace_back(PolygonCmd{points, color});
}

void DrawList::draw_style_box(const StyleBox& style, const Rect2f& rect) {
    _commands.emplace_back(StyleBoxCmd{style, rect});
}

void DrawList::draw_texture_rect(const Texture& texture, const Rect2f& rect, const Color& modulate,
                                 const MaterialRef& material, TextureFilter filter) {
    // Both texture methods share one command type. With has_region false the replay takes the call
    // without a source rectangle, and the Rect2f() here is just a filler that it does not read.
    _commands.emplace_back(TextureCmd{texture, rect, Rect2f(), false, modulate, material, filter});
}

void DrawList::draw_texture_rect_region(const Texture& texture, const Rect2f& rect, const Rect2f& src_rect,
                                        const Color& modulate, const MaterialRef& material, TextureFilter filter) {
    // The flag, not the value of src_rect, marks a region, so an empty source rectangle is still
    // replayed as a region call.
    _commands.emplace_back(TextureCmd{texture, rect, src_rect, true, modulate, material, filter});
}

void DrawList::draw_string(const Font& font, const Vec2f& baseline_origin, const std::string& text,
                           HorizontalAlignment alignment, float width, int font_size, const Color& color) {
    _commands.emplace_back(StringCmd{font, baseline_origin, text, alignment, width, font_size, color});
}

void DrawList::push_transform(const Transform2D& xform) { _commands.emplace_back(PushTransformCmd{xform}); }
// Recorded even when no transform is open; replay() decides whether the pop reaches the target.
void DrawList::pop_transform() { _commands.emplace_back(PopTransformCmd{}); }
void DrawList::push_clip(const Rect2f& rect) { _commands.emplace_back(PushClipCmd{rect}); }
void DrawList::pop_clip() { _commands.emplace_back(PopClipCmd{}); }

void DrawList::clear() { _commands.clear(); }

// The target must not be this list itself, because its draw calls would append to _commands while
// the loop walks it.
void DrawList::replay(Canvas& target, const Color& modulate) const {
    // A white modulate skips the multiplication, so colours pass through exactly as recorded and
    // style boxes need no copy.
    const bool plain = modulate == Color(1, 1, 1, 1);
    auto tint = [&](const Color& c) { return plain ? c : c * modulate; };
    // Open pushes in order, so they close last-in first-out whatever the item left unbalanced.
    std::vector<bool> open;
    for (const Command& command : _commands) {
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                // The chain has no final else: a type added to Command without a branch here would
                // still compile, and its commands would replay as nothing.
                if constexpr (std::is_same_v<T, RectCmd>) {
                    target.draw_rect(c.rect, tint(c.color), c.filled, c.width);
                } else if constexpr (std::is_same_v<T, CircleCmd>) {
                    target.draw_circle(c.center, c.radius, tint(c.color));
                } else if constexpr (std::is_same_v<T, ArcCmd>) {
                    target.draw_arc(c.center, c.radius, c.start_angle, c.end_angle, c.point_count, tint(c.color),
                                    c.width, c.antialiased);
                } else if constexpr (std::is_same_v<T, LineCmd>) {
                    target.draw_line(c.from, c.to, tint(c.color), c.width, c.antialiased);
                } else if constexpr (std::is_same_v<T, PolylineCmd>) {
                    target.draw_polyline(c.points, tint(c.color), c.width, c.antialiased);
                } else if constexpr (std::is_same_v<T, PolygonCmd>) {
                    target.draw_colored_polygon(c.points, tint(c.color));
                } else if constexpr (std::is_same_v<T, StyleBoxCmd>) {
                    if (plain) {
                        target.draw_style_box(c.style, c.rect);
                    } else {
                        // The recorded command is const and has to keep its own colours for the
                        // next replay, so the tint goes into a copy.
                        StyleBox s = c.style;
                        s.bg_color = tint(s.bg_color);
                        s.border_color = tint(s.border_color);
                        s.shadow_color = tint(s.shadow_color);
                        target.draw_style_box(s, c.rect);
                    }
                } else if constexpr (std::is_same_v<T, TextureCmd>) {
                    if (c.has_region) {
                        target.draw_texture_rect_region(c.texture, c.rect, c.src_rect, tint(c.modulate), c.material,
                                                        c.filter);
                    } else {
                        target.draw_texture_rect(c.texture, c.rect, tint(c.modulate), c.material, c.filter);
                    }
                } else if constexpr (std::is_same_v<T, StringCmd>) {
                    target.draw_string(c.font, c.baseline_origin, c.text, c.alignment, c.width, c.font_size,
                                       tint(c.color));
                } else if constexpr (std::is_same_v<T, PushTransformCmd>) {
                    target.push_transform(c.xform);
                    // In this stack true stands for a transform and false for a clip.
                    open.push_back(true);
                } else if constexpr (std::is_same_v<T, PushClipCmd>) {
                    target.push_clip(c.rect);
                    open.push_back(false);
                } else if constexpr (std::is_same_v<T, PopTransformCmd>) {
                    // A pop is forwarded only when the innermost open push is of its own kind;
                    // otherwise it would undo something the caller set on the target or close the
                    // wrong push. For push_transform, push_clip, pop_transform, pop_clip the stack
                    // becomes [true, false], the transform pop is skipped, the clip pop leaves
                    // [true], and the loop after the commands closes the transform.
                    if (!open.empty() && open.back()) {
                        target.pop_transform();
                        open.pop_back();
                    }
                } else if constexpr (std::is_same_v<T, PopClipCmd>) {
                    if (!open.empty() && !open.back()) {
                        target.pop_clip();
                        open.pop_back();
                    }
                }
            },
            command);
    }
    while (!open.empty()) {
        if (open.back()) {
            target.pop_transform();
        } else {
            target.pop_clip();
        }
        open.pop_back();
    }
}

}  // namespace eng
