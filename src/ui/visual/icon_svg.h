// A control that draws one of the game's flat, ink-outlined icons in code: filled shapes with a dark
// outline on a 24 by 24 grid, scaled uniformly and centred in the control. Menu entries, locks, the loupe
// card, the stone tools and item cards place them; the interface art is baked from the same drawing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/ui/canvas.h"
#include "engine/ui/control.h"
#include "ui/visual/paper_style.h"

namespace lm {

class IconSvg : public eng::Control {
public:
    struct Kind {
        enum : int { GEAR, TROPHY, LOCK, HOME, LENS, CUSTOMER, SIGN, RESIN, MASTER, LAMP, BARGAIN, COUPON, STAR, ITEM_SCROLL };
    };
    static constexpr int KIND_COUNT = Kind::ITEM_SCROLL + 1;

    // The icon kit's own colours.
    static constexpr eng::Color STROKE = color8(27, 27, 27);
    static constexpr eng::Color PAPER = color8(244, 231, 197);
    static constexpr eng::Color PAPER_WARM = color8(239, 217, 164);
    static constexpr eng::Color PAPER_COOL = color8(212, 224, 236);
    static constexpr eng::Color PAPER_PINK = color8(240, 201, 192);
    static constexpr eng::Color GOLD = color8(227, 165, 44);
    static constexpr eng::Color JADE = color8(92, 183, 116);
    static constexpr eng::Color SHELL = color8(170, 164, 153);
    static constexpr eng::Color SKIN = color8(239, 217, 164);
    static constexpr eng::Color WARM_RED = color8(200, 68, 46);
    static constexpr eng::Color WOOD = color8(138, 107, 58);
    static constexpr eng::Color BUTTON_BLUE = color8(111, 163, 196);
    static constexpr eng::Color HIGHLIGHT = color8(255, 248, 224);
    static constexpr eng::Color RESIN_FILL = color8(200, 184, 120);
    static constexpr eng::Color LAMP_SHADE = color8(255, 231, 158);
    static constexpr eng::Color SCROLL_ROLLER = color8(110, 80, 38);

    explicit IconSvg(std::string name = {});
    const char* class_name() const override { return "IconSvg"; }

    // A new icon of the kind, size by size, that lets the pointer through.
    static std::unique_ptr<IconSvg> make(int kind_id, int size = 24);

    int kind() const { return _kind; }
    // Takes effect at the next redraw (callers that switch kinds replace the icon).
    void set_kind(int kind) { _kind = kind; }
    // Kept for callers that name a colour; the drawing uses the kit's own colours, and a tint goes
    // through the control's modulate.
    const eng::Color& icon_color() const { return _icon_color; }
    void set_icon_color(const eng::Color& color) { _icon_color = color; }

    // Draws the kind into the rectangle (0, 0) .. size of the canvas's current space: the grid centred and
    // scaled to the shorter side. Nothing for an empty size or an unknown kind.
    static void draw_kind(eng::Canvas& canvas, int kind, const eng::Vec2f& size);

    // The kind an item card shows for an item id without a picture of its own.
    static int kind_for_item(const std::string& item_id);

    // The kit's primitives, in grid units: the shape filled, then outlined in STROKE (smoothed).
    static constexpr float DEFAULT_OUTLINE = 1.5f;
    static void outlined_polygon(eng::Canvas& canvas, std::vector<eng::Vec2f> points, const eng::Color& fill,
                                 float width = DEFAULT_OUTLINE);
    static void outlined_circle(eng::Canvas& canvas, eng::Vec2f centre, float radius, const eng::Color& fill,
                                float width = DEFAULT_OUTLINE);
    static void outlined_rect(eng::Canvas& canvas, const eng::Rect2f& rect, const eng::Color& fill,
                              float width = DEFAULT_OUTLINE);

protected:
    void _enter_tree() override;
    void _draw(eng::Canvas& canvas) override;

private:
    int _kind = Kind::GEAR;
    eng::Color _icon_color = STROKE;
};

}  // namespace lm
