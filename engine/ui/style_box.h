// The flat panel look of controls: fill, per-side borders, per-corner radii, a drop shadow and the content
// margins that containers and buttons read. Painted by the canvas (cairo_canvas.*); plain data here.
#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/core/rect2f.h"
#include "engine/core/vec2f.h"

namespace eng {

enum Side { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };
enum Corner { CORNER_TOP_LEFT = 0, CORNER_TOP_RIGHT = 1, CORNER_BOTTOM_RIGHT = 2, CORNER_BOTTOM_LEFT = 3 };

struct StyleBox {
    Color bg_color{0.6, 0.6, 0.6, 1.0};
    bool draw_center = true;
    float border_width[4] = {0, 0, 0, 0};   // by Side
    Color border_color{0.8, 0.8, 0.8, 1.0};
    float corner_radius[4] = {0, 0, 0, 0};  // by Corner; radii beyond half the side are shrunk by the painter
    int corner_detail = 8;                  // arc segments per corner for polygonal painters
    float content_margin[4] = {-1, -1, -1, -1};  // by Side; below 0 means "the border width"
    Color shadow_color{0.0, 0.0, 0.0, 0.6};
    float shadow_size = 0.0f;  // blur spread in pixels; 0 draws no shadow
    Vec2f shadow_offset;
    bool anti_aliased = true;

    // A box that paints nothing and has no margins (flat buttons, transparent panels).
    static StyleBox empty();
    static StyleBox flat(const Color& fill);

    void set_border_width_all(float w);
    void set_corner_radius_all(float r);
    void set_content_margin_all(float m);
    void set_content_margins(float left, float top, float right, float bottom);

    bool draws_anything() const;
    // The margin on one side between the box edge and its content.
    float margin(Side side) const;
    // Left + right and top + bottom margins: the least size the box needs around nothing.
    Vec2f minimum_size() const;
    // Top-left content offset.
    Vec2f offset() const { return {margin(SIDE_LEFT), margin(SIDE_TOP)}; }
    Rect2f content_rect(const Rect2f& outer) const;
};

using StyleBoxRef = std::shared_ptr<const StyleBox>;

inline StyleBoxRef make_style_box(const StyleBox& box) { return std::make_shared<const StyleBox>(box); }

}  // namespace eng
