/*
 * Paints small icons from fixed coordinates and wraps them in a control. draw_kind is the centre:
 * it maps the grid onto the requested size, picks one draw function by kind and undoes the mapping
 * afterwards. The draw functions keep no state and build their picture from the shared outlined
 * shapes, lines and dots. Within a picture the order of calls matters, because later shapes cover
 * earlier ones.
 */
#include "ui/visual/icon_svg.h"

#include <cmath>
#include <vector>

#include "engine/core/numbers.h"

namespace lm {

using eng::Canvas;
using eng::Color;
using eng::Rect2f;
using eng::Vec2f;

namespace {

// The coordinates in the draw functions are written for this value. Changing it alone would not
// refine the icons: at 48 they would fill only the top-left quarter of their square.
constexpr float GRID = 24.0f;

using Points = std::vector<Vec2f>;

void line(Canvas& c, Vec2f from, Vec2f to, float w, const Color& color = IconSvg::STROKE) {
    c.draw_line(from, to, color, w, true);
}

void dot(Canvas& c, Vec2f centre, float radius, const Color& color = IconSvg::STROKE) {
    c.draw_circle(centre, radius, color);
}

// Six teeth stand 60 degrees apart around the hub. d points outwards and t is d turned by a
// quarter, so each tooth runs from radius 6.5 to 10 and narrows from half-width 1.6 to 1.1. For i
// = 0 the corners are (18.5, 13.6), (22, 13.1), (22, 10.9) and (18.5, 10.4).
void draw_gear(Canvas& c) {
    const Vec2f centre(12, 12);
    IconSvg::outlined_circle(c, centre, 4, IconSvg::PAPER, 1.6f);
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 60.0f * eng::PI_F / 180.0f;
        const Vec2f d(std::cos(a), std::sin(a));
        const Vec2f t(-d.y, d.x);
        IconSvg::outlined_polygon(c, {centre + d * 6.5f + t * 1.6f, centre + d * 10.0f + t * 1.1f, centre + d * 10.0f - t * 1.1f,
                             centre + d * 6.5f - t * 1.6f},
                         IconSvg::SHELL, 1.4f);
    }
    dot(c, centre, 1.2f);
}

void draw_trophy(Canvas& c) {
    IconSvg::outlined_polygon(c, {{6, 4}, {18, 4}, {18, 10}, {15.5f, 15}, {8.5f, 15}, {6, 10}}, IconSvg::GOLD, 1.6f);
    // The two handles mirror each other about x = 12, so each x here is 24 minus its partner's:
    // 3.5 goes with 20.5. Change both together.
    IconSvg::outlined_polygon(c, {{2, 6}, {6, 6}, {6, 9}, {3.5f, 9.5f}, {2, 8}}, IconSvg::GOLD, 1.4f);
    IconSvg::outlined_polygon(c, {{22, 6}, {18, 6}, {18, 9}, {20.5f, 9.5f}, {22, 8}}, IconSvg::GOLD, 1.4f);
    IconSvg::outlined_rect(c, Rect2f(10, 15, 4, 3), IconSvg::WOOD, 1.4f);
    IconSvg::outlined_rect(c, Rect2f(7, 18, 10, 2), IconSvg::WOOD, 1.4f);
    line(c, {8, 6}, {8, 9}, 1.0f, IconSvg::HIGHLIGHT);
}

void draw_lock(Canvas& c) {
    IconSvg::outlined_rect(c, Rect2f(5, 10, 14, 11), IconSvg::GOLD, 1.6f);
    // With y growing downwards, the angles from pi to 2 pi are the upper half: from (8, 10) over
    // (12, 6) to (16, 10), with both ends on the top edge of the body.
    c.draw_arc(Vec2f(12, 10), 4, eng::PI_F, 2.0f * eng::PI_F, 19, IconSvg::STROKE, 2.0f, true);
    dot(c, {12, 15}, 1.4f);
    line(c, {12, 15}, {12, 18}, 1.4f);
}

void draw_home(Canvas& c) {
    IconSvg::outlined_polygon(c, {{3, 12}, {12, 4}, {21, 12}, {21, 21}, {3, 21}}, IconSvg::GOLD, 1.6f);
    IconSvg::outlined_rect(c, Rect2f(10, 14, 4, 7), IconSvg::WOOD, 1.4f);
    dot(c, {13.2f, 18}, 0.5f);
}

void draw_lens(Canvas& c) {
    IconSvg::outlined_circle(c, {10, 10}, 6, IconSvg::PAPER_COOL, 1.8f);
    // The handle starts about 5.7 from the centre, just within the rim of radius 6, so no gap
    // shows between them.
    line(c, {14, 14}, {21, 21}, 2.4f);
}

void draw_customer(Canvas& c) {
    IconSvg::outlined_circle(c, {12, 8}, 4, IconSvg::SKIN, 1.4f);
    IconSvg::outlined_polygon(c, {{5, 22}, {5, 18}, {8, 14}, {16, 14}, {19, 18}, {19, 22}}, IconSvg::BUTTON_BLUE, 1.4f);
}

void draw_sign(Canvas& c) {
    IconSvg::outlined_rect(c, Rect2f(4, 4, 16, 11), IconSvg::PAPER, 1.4f);
    line(c, {6, 8}, {18, 8}, 1.0f);
    line(c, {6, 11}, {14, 11}, 1.0f);
    IconSvg::outlined_rect(c, Rect2f(11, 15, 2, 6), IconSvg::WOOD, 1.4f);
}

void draw_resin(Canvas& c) {
    IconSvg::outlined_polygon(c, {{12, 4}, {18, 9}, {19, 16}, {14, 21}, {10, 21}, {5, 16}, {6, 9}}, IconSvg::RESIN_FILL, 1.4f);
    // Partly transparent, so the fill shows through the highlight; it has to come after the body
    // to be seen.
    dot(c, {9, 10}, 1.6f, Color(1, 1, 1, 0.6));
}

void draw_master(Canvas& c) {
    IconSvg::outlined_circle(c, {12, 9}, 4, IconSvg::PAPER_WARM, 1.4f);
    IconSvg::outlined_polygon(c, {{5, 22}, {5, 18}, {9, 15}, {15, 15}, {19, 18}, {19, 22}}, IconSvg::WARM_RED, 1.4f);
    line(c, {10, 11}, {14, 11}, 1.2f);
}

void draw_lamp(Canvas& c) {
    IconSvg::outlined_polygon(c, {{6, 14}, {9, 6}, {15, 6}, {18, 14}, {16, 16}, {8, 16}}, IconSvg::LAMP_SHADE, 1.4f);
    IconSvg::outlined_rect(c, Rect2f(10, 16, 4, 3), IconSvg::SHELL, 1.4f);
    line(c, {3, 14}, {5, 14}, 1.4f, IconSvg::GOLD);
    line(c, {19, 14}, {21, 14}, 1.4f, IconSvg::GOLD);
    line(c, {12, 2}, {12, 4}, 1.4f, IconSvg::GOLD);
}

void draw_bargain(Canvas& c) {
    IconSvg::outlined_polygon(c, {{3, 13}, {11, 4}, {19, 4}, {19, 12}, {11, 21}}, IconSvg::GOLD, 1.4f);
    dot(c, {15, 8}, 1.5f);
}

void draw_coupon(Canvas& c) {
    // The points at x = 19 and x = 5 pull the sides in by 2 at mid-height and form the notches.
    // That makes the shape concave, so the fill cannot be treated as a simple fan from one corner.
    IconSvg::outlined_polygon(c, {{3, 7}, {21, 7}, {21, 11}, {19, 12}, {21, 13}, {21, 17}, {3, 17}, {3, 13}, {5, 12}, {3, 11}},
                     IconSvg::PAPER_PINK, 1.4f);
    dot(c, {12, 12}, 1.4f);
}

// Ten points, 36 degrees apart, alternate between radius 9 for the tips and 4 for the inner
// corners. The start at -90 degrees puts the first tip straight up: i = 0 gives (12, 3), i = 1
// about (14.35, 8.76).
void draw_star(Canvas& c) {
    Points points;
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? 9.0f : 4.0f;
        const float a = (-90.0f + 36.0f * static_cast<float>(i)) * eng::PI_F / 180.0f;
        points.emplace_back(12.0f + r * std::cos(a), 12.0f + r * std::sin(a));
    }
    IconSvg::outlined_polygon(c, points, IconSvg::GOLD, 1.4f);
}

void draw_item_scroll(Canvas& c) {
    IconSvg::outlined_rect(c, Rect2f(3, 4, 18, 3), IconSvg::SCROLL_ROLLER, 1.2f);
    IconSvg::outlined_rect(c, Rect2f(3, 17, 18, 3), IconSvg::SCROLL_ROLLER, 1.2f);
    // The sheet meets the rollers exactly, at y = 7 and y = 17, and is drawn after them so that
    // its outline lies over the joints.
    IconSvg::outlined_rect(c, Rect2f(4, 7, 16, 10), IconSvg::PAPER, 1.4f);
    line(c, {6, 10}, {18, 10}, 0.8f);
    line(c, {6, 13}, {15, 13}, 0.8f);
    IconSvg::outlined_circle(c, {18, 14.5f}, 1.6f, IconSvg::JADE, 1.0f);
}

}  // namespace

// The points are taken by value because the first one is appended to close the outline. The fill
// runs before that, on the points without the duplicate, and before the stroke, which it would
// otherwise partly cover. Fewer than three points enclose nothing and draw nothing.
void IconSvg::outlined_polygon(Canvas& c, std::vector<Vec2f> points, const Color& fill, float w) {
    if (points.size() < 3) return;
    c.draw_colored_polygon(points, fill);
    points.push_back(points.front());
    c.draw_polyline(points, STROKE, w, true);
}

void IconSvg::outlined_circle(Canvas& c, Vec2f centre, float radius, const Color& fill, float w) {
    c.draw_circle(centre, radius, fill);
    std::vector<Vec2f> ring;
    constexpr int SEGMENTS = 32;
    for (int i = 0; i <= SEGMENTS; ++i) {
        // The ring has 33 points for 32 segments. The remainder brings the last angle back to
        // exactly 0, so the end matches the start bit for bit, which a rounded 2 pi would not
        // ensure.
        const float a = 2.0f * eng::PI_F * static_cast<float>(i % SEGMENTS) / SEGMENTS;
        ring.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    c.draw_polyline(ring, STROKE, w, true);
}

void IconSvg::outlined_rect(Canvas& c, const Rect2f& rect, const Color& fill, float w) {
    c.draw_rect(rect, fill);
    c.draw_rect(rect, STROKE, false, w);
}

IconSvg::IconSvg(std::string name) : eng::Control(std::move(name)) { set_mouse_filter(eng::MouseFilter::IGNORE); }

// Setting the minimum size as well as the size matters: _enter_tree looks only at the minimum and
// would put the default size in place of one set alone. A size of 0 therefore ends up as the
// default too.
std::unique_ptr<IconSvg> IconSvg::make(int kind_id, int size) {
    auto icon = std::make_unique<IconSvg>();
    icon->set_kind(kind_id);
    const Vec2f side(static_cast<float>(size), static_cast<float>(size));
    icon->set_custom_minimum_size(side);
    icon->set_size(side);
    return icon;
}

void IconSvg::_enter_tree() {
    eng::Control::_enter_tree();
    // An icon made without a size takes the grid's own.
    if (custom_minimum_size() == Vec2f()) {
        set_custom_minimum_size(Vec2f(GRID, GRID));
        set_size(Vec2f(GRID, GRID));
    }
}

void IconSvg::_draw(Canvas& canvas) { draw_kind(canvas, _kind, size()); }

void IconSvg::draw_kind(Canvas& canvas, int kind, const Vec2f& size) {
    // The negated comparisons also turn away NaN, which a plain test for <= 0 would let through.
    // Returning before the push keeps the transform stack balanced.
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || kind < 0 || kind >= KIND_COUNT) return;
    // Example: a size of 48 by 30 gives a scale of 1.25, a grid 30 wide and an offset of (9, 0).
    const float scale = std::min(size.x, size.y) / GRID;
    const Vec2f offset = (size - Vec2f(GRID, GRID) * scale) / 2.0f;
    canvas.push_transform(eng::Transform2D(Vec2f(scale, 0), Vec2f(0, scale), offset));
    // The cases leave by break, never by return, so that pop_transform is reached. A kind added
    // after ITEM_SCROLL needs KIND_COUNT moved along with it, or the range check above rejects it.
    switch (kind) {
        case Kind::GEAR: draw_gear(canvas); break;
        case Kind::TROPHY: draw_trophy(canvas); break;
        case Kind::LOCK: draw_lock(canvas); break;
        case Kind::HOME: draw_home(canvas); break;
        case Kind::LENS: draw_lens(canvas); break;
        case Kind::CUSTOMER: draw_customer(canvas); break;
        case Kind::SIGN: draw_sign(canvas); break;
        case Kind::RESIN: draw_resin(canvas); break;
        case Kind::MASTER: draw_master(canvas); break;
        case Kind::LAMP: draw_lamp(canvas); break;
        case Kind::BARGAIN: draw_bargain(canvas); break;
        case Kind::COUPON: draw_coupon(canvas); break;
        case Kind::STAR: draw_star(canvas); break;
        case Kind::ITEM_SCROLL: draw_item_scroll(canvas); break;
        default: break;
    }
    canvas.pop_transform();
}

// Ids are compared exactly, case included. Two of them share the coupon picture, and an unknown or
// empty id gets the item scroll.
int IconSvg::kind_for_item(const std::string& item_id) {
    if (item_id == "loupe") return Kind::LAMP;
    if (item_id == "resin") return Kind::RESIN;
    if (item_id == "master_craft") return Kind::MASTER;
    if (item_id == "old_customer") return Kind::CUSTOMER;
    if (item_id == "supplier_contract") return Kind::SIGN;
    if (item_id == "collector_card") return Kind::COUPON;
    if (item_id == "bargain") return Kind::BARGAIN;
    if (item_id == "rent_coupon") return Kind::COUPON;
    return Kind::ITEM_SCROLL;
}

}  // namespace lm
