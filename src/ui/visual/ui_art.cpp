/*
 * Draws the game's pictures with vector calls and turns them into PNG bytes. The path runs from
 * pictures(), which pairs each file path and size with a draw function, through render(), which
 * runs that function on a fresh surface, to encode(); writing the bytes to a file is left to the
 * caller. Draw functions either work in a 24-unit grid set up by GridFrame or pass the whole size
 * to IconSvg. Later calls paint over earlier ones, so their order is the layering.
 */
#include "ui/visual/ui_art.h"

#include <cmath>

#include "engine/core/json_reader.h"
#include "engine/core/numbers.h"
#include "engine/core/png_codec.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/surface_conversion.h"
#include "systems/runtime/item_config.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Canvas;
using eng::Color;
using eng::Rect2f;
using eng::Transform2D;
using eng::Vec2f;

namespace {

constexpr float GRID = 24.0f;
constexpr Color SHADOW{0, 0, 0, 0.18};
constexpr Color HOLE = color8(132, 86, 12);
constexpr Color CYAN_LIGHT = color8(190, 236, 244);
constexpr Color CYAN_DARK = color8(62, 160, 182);
constexpr Color BAMBOO = color8(196, 168, 98);

using Points = std::vector<Vec2f>;

// Draws in the 24-unit grid, centred in the square and scaled to its shorter side.
class GridFrame {
public:
    // A 96 by 48 canvas gets scale 2 and offset (24, 0): the grid fills the height and is centred
    // across the width.
    GridFrame(Canvas& canvas, const Vec2f& size) : _canvas(canvas) {
        const float scale = std::min(size.x, size.y) / GRID;
        const Vec2f offset = (size - Vec2f(GRID, GRID) * scale) / 2.0f;
        _canvas.push_transform(Transform2D(Vec2f(scale, 0), Vec2f(0, scale), offset));
    }
    // The pop is tied to scope, so the object must be a named local that lives until the drawing
    // is done. Copying is deleted because a copy would pop a second time.
    ~GridFrame() { _canvas.pop_transform(); }
    GridFrame(const GridFrame&) = delete;
    GridFrame& operator=(const GridFrame&) = delete;

private:
    Canvas& _canvas;
};

// Turns the grid about its centre: the design drawn upright comes out at the angle.
Transform2D turned(float degrees, float scale = 1.0f, Vec2f design_centre = {12, 12}) {
    // Read from right to left: design_centre moves to the origin, is scaled and turned there, then
    // moves to (12, 12). That point therefore lands mid-grid at whatever angle and scale.
    return Transform2D::translation(Vec2f(12, 12)) * Transform2D::rotation(degrees * eng::PI_F / 180.0f) *
           Transform2D::scaling(Vec2f(scale, scale)) * Transform2D::translation(-design_centre);
}

Points ellipse(Vec2f centre, float rx, float ry, float from, float to, int steps) {
    return UiArt::ellipse(centre, rx, ry, from, to, steps);
}

// Takes the points by value because it appends the first one again to close the line. The list
// must not be empty, as front() needs an element.
void outline(Canvas& c, Points points, float width, const Color& color = IconSvg::STROKE) {
    points.push_back(points.front());
    c.draw_polyline(points, color, width, true);
}

// One coin of the stack: the rim band in front, then the face.
void stacked_coin(Canvas& c, Vec2f face, float thickness, bool with_hole) {
    constexpr float RX = 8.5f;
    constexpr float RY = 3.2f;
    // The band is one closed path: along the face's lower edge from right to left, then back from
    // left to right, lower by the thickness. The second arc runs from pi to 0 for this; in the
    // same direction as the first, the polygon would cross itself.
    Points band = ellipse(face, RX, RY, 0, eng::PI_F, 16);
    const Points lower = ellipse(face + Vec2f(0, thickness), RX, RY, eng::PI_F, 0, 16);
    band.insert(band.end(), lower.begin(), lower.end());
    IconSvg::outlined_polygon(c, band, PaperStyle::GOLD_DEEP, 1.1f);
    IconSvg::outlined_polygon(c, ellipse(face, RX, RY, 0, 2.0f * eng::PI_F, 32), PaperStyle::GOLD, 1.1f);
    c.draw_polyline(ellipse(face, RX - 1.9f, RY - 0.9f, 0.15f * eng::PI_F, 0.85f * eng::PI_F, 10), PaperStyle::GOLD_DEEP, 0.6f, true);
    if (with_hole) {
        IconSvg::outlined_polygon(c, {face + Vec2f(-1.7f, 0), face + Vec2f(0, -0.9f), face + Vec2f(1.7f, 0), face + Vec2f(0, 0.9f)},
                                  HOLE, 0.7f);
    }
}

}  // namespace

// Angles are in radians with y growing downwards, so 0 is right, pi/2 the bottom, and pi to 2 pi
// the upper half from left to right. Both ends are included: 16 steps give 17 points, and a full
// turn ends where it began, which closes a polyline. steps must be above 0, as it is the divisor.
std::vector<Vec2f> UiArt::ellipse(Vec2f centre, float rx, float ry, float from, float to, int steps) {
    Points out;
    for (int i = 0; i <= steps; ++i) {
        const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        out.emplace_back(centre.x + rx * std::cos(a), centre.y + ry * std::sin(a));
    }
    return out;
}

std::vector<Vec2f> UiArt::shifted(const std::vector<Vec2f>& points, Vec2f by) {
    Points out;
    for (const Vec2f& p : points) out.push_back(p + by);
    return out;
}

std::string UiArt::item_picture_path(const std::string& item_id) { return "assets/ui/items/" + item_id + ".png"; }

std::vector<UiArt::Picture> UiArt::pictures() {
    std::vector<Picture> out;
    out.push_back({"assets/ui/currency/coin.png", CURRENCY_SIZE, CURRENCY_SIZE, draw_coin});
    out.push_back({"assets/ui/currency/diamond.png", CURRENCY_SIZE, CURRENCY_SIZE, draw_diamond});
    out.push_back({"assets/ui/currency/coin_stack.png", CURRENCY_SIZE, CURRENCY_SIZE, draw_coin_stack});
    for (const eng::Json& item : ItemConfig::DEFAULT_ITEMS) {
        const std::string id = item.value("id", std::string());
        // An item without an id would get a path with no file name before .png, so it is left out.
        if (id.empty()) continue;
        // id is captured by value because the function runs after this loop's local is gone.
        out.push_back({item_picture_path(id), ITEM_SIZE, ITEM_SIZE,
                       [id](Canvas& c, const Vec2f& size) { draw_item(c, id, size); }});
    }
    out.push_back({"assets/ui/icons/brush_pen.png", TOOL_ICON_SIZE, TOOL_ICON_SIZE, draw_brush_pen});
    out.push_back({"assets/ui/icons/settings.png", TOOL_ICON_SIZE, TOOL_ICON_SIZE, draw_settings});
    out.push_back({"assets/ui/tutorial_guide_hand_pointer.png", GUIDE_HAND_SIZE, GUIDE_HAND_SIZE, draw_guide_hand});
    return out;
}

eng::Image UiArt::render(const Picture& picture) {
    eng::SurfaceRef surface = eng::SurfaceConversion::make_surface(picture.width, picture.height);
    // A surface that could not be made gives an empty image, which encode passes on.
    if (!surface) return eng::Image();
    {
        // The inner scope destroys the canvas before to_image reads the surface.
        eng::CairoCanvas canvas(surface.get());
        canvas.clear();
        if (picture.draw) picture.draw(canvas, Vec2f(static_cast<float>(picture.width), static_cast<float>(picture.height)));
        canvas.pop_all();
    }
    return eng::SurfaceConversion::to_image(surface.get());
}

std::vector<uint8_t> UiArt::encode(const Picture& picture) { return eng::PngCodec::encode(render(picture)); }

void UiArt::draw_coin(Canvas& c, const Vec2f& size) {
    GridFrame grid(c, size);
    const Vec2f centre(12, 11.6f);
    c.draw_circle(centre + Vec2f(0.5f, 0.9f), 10.2f, SHADOW);
    IconSvg::outlined_circle(c, centre, 10, PaperStyle::GOLD, 1.4f);
    c.draw_polyline(ellipse(centre, 7.4f, 7.4f, 0, 2.0f * eng::PI_F, 32), PaperStyle::GOLD_DEEP, 0.9f, true);
    // The square hole of a cash coin.
    IconSvg::outlined_rect(c, Rect2f(centre.x - 2.4f, centre.y - 2.4f, 4.8f, 4.8f), HOLE, 1.1f);
    // The arc from 1.1 to 1.42 pi lies at the upper left, opposite the side the shadow falls on.
    c.draw_polyline(ellipse(centre, 8.7f, 8.7f, 1.1f * eng::PI_F, 1.42f * eng::PI_F, 8), PaperStyle::CREAM, 1.1f, true);
}

void UiArt::draw_diamond(Canvas& c, const Vec2f& size) {
    GridFrame grid(c, size);
    const Points gem = {{4, 9}, {8.5f, 4}, {15.5f, 4}, {20, 9}, {12, 21}};
    c.draw_colored_polygon(shifted(gem, Vec2f(0.6f, 0.9f)), SHADOW);
    // The whole gem is filled first; the light and dark facets then cover parts of it, and the
    // rest keeps this colour. Edges and outline come last to cover the seams.
    c.draw_colored_polygon(gem, PaperStyle::DIAMOND_CYAN);
    c.draw_colored_polygon({{8.5f, 4}, {15.5f, 4}, {14, 9}, {10, 9}}, CYAN_LIGHT);
    c.draw_colored_polygon({{4, 9}, {10, 9}, {12, 21}}, CYAN_DARK);
    for (const auto& [a, b] : {std::pair<Vec2f, Vec2f>{{4, 9}, {20, 9}}, {{10, 9}, {12, 21}}, {{14, 9}, {12, 21}},
                               {{8.5f, 4}, {10, 9}}, {{15.5f, 4}, {14, 9}}}) {
        c.draw_line(a, b, IconSvg::STROKE, 0.9f, true);
    }
    outline(c, gem, 1.4f);
    c.draw_line(Vec2f(6.4f, 8.2f), Vec2f(8.2f, 6.0f), PaperStyle::CREAM, 0.9f, true);
}

void UiArt::draw_coin_stack(Canvas& c, const Vec2f& size) {
    GridFrame grid(c, size);
    constexpr float THICKNESS = 2.4f;
    c.draw_colored_polygon(ellipse(Vec2f(12.6f, 20.4f), 9.6f, 2.6f, 0, 2.0f * eng::PI_F, 24), SHADOW);
    // Drawn from the bottom up, so each coin covers part of the one beneath. Only the top face is
    // left open, so only it gets the hole.
    stacked_coin(c, Vec2f(11.6f, 17.0f), THICKNESS, false);
    stacked_coin(c, Vec2f(12.6f, 13.2f), THICKNESS, false);
    stacked_coin(c, Vec2f(12.0f, 9.4f), THICKNESS, true);
}

void UiArt::draw_item(Canvas& c, const std::string& item_id, const Vec2f& size) {
    IconSvg::draw_kind(c, IconSvg::kind_for_item(item_id), size);
    // The collector's card shares the ticket with the rent coupon; its gold star tells them apart.
    if (item_id == "collector_card") {
        // At a side of 100 the star is 44 square with its corner at (54, 46), so it ends at (98,
        // 90), in the lower right.
        const float side = std::min(size.x, size.y);
        c.push_transform(Transform2D::translation(Vec2f(side * 0.54f, side * 0.46f)));
        IconSvg::draw_kind(c, IconSvg::Kind::STAR, Vec2f(side * 0.44f, side * 0.44f));
        c.pop_transform();
    }
}

void UiArt::draw_settings(Canvas& c, const Vec2f& size) { IconSvg::draw_kind(c, IconSvg::Kind::GEAR, size); }

void UiArt::draw_brush_pen(Canvas& c, const Vec2f& size) {
    GridFrame grid(c, size);
    // Drawn upright, tip down, then leaned so the tip points to the lower left.
    c.push_transform(turned(45.0f, 1.0f, Vec2f(12, 12.2f)));
    c.draw_polyline(ellipse(Vec2f(12, 1.9f), 1.2f, 1.2f, 0, 2.0f * eng::PI_F, 16), IconSvg::STROKE, 0.8f, true);
    IconSvg::outlined_rect(c, Rect2f(10.6f, 3.0f, 2.8f, 11.2f), BAMBOO, 1.2f);
    c.draw_line(Vec2f(11.3f, 3.8f), Vec2f(11.3f, 13.4f), PaperStyle::CREAM, 0.6f, true);
    c.draw_line(Vec2f(10.6f, 6.6f), Vec2f(13.4f, 6.6f), IconSvg::STROKE, 0.8f, true);
    c.draw_line(Vec2f(10.6f, 10.4f), Vec2f(13.4f, 10.4f), IconSvg::STROKE, 0.8f, true);
    IconSvg::outlined_rect(c, Rect2f(10.1f, 14.2f, 3.8f, 2.2f), PaperStyle::GOLD, 1.1f);
    IconSvg::outlined_polygon(c, {{10.2f, 16.4f}, {13.8f, 16.4f}, {14.3f, 18.6f}, {13.2f, 21.2f}, {12, 23.2f},
                                  {10.8f, 21.2f}, {9.7f, 18.6f}},
                              PaperStyle::INK, 1.1f);
    c.draw_line(Vec2f(11.2f, 17.2f), Vec2f(11.0f, 19.8f), Color(1, 1, 1, 0.55), 0.6f, true);
    // Removes the lean first; the grid's own transform beneath it is popped when grid goes out of
    // scope.
    c.pop_transform();
}

void UiArt::draw_guide_hand(Canvas& c, const Vec2f& size) {
    GridFrame grid(c, size);
    // Drawn pointing up, then turned so the fingertip points to the lower left, where the target is.
    c.push_transform(turned(225.0f, 0.88f, Vec2f(12.9f, 12.85f)));
    // The hand is one outline, so the order of points matters: over the fingertip, down to the
    // three knuckles from left to right, round the wrist and thumb, and back to the finger's base
    // at (8.4, 10.6), straight below the start at (8.4, 3.4).
    Points hand = ellipse(Vec2f(10.1f, 3.4f), 1.7f, 1.7f, eng::PI_F, 2.0f * eng::PI_F, 10);
    hand.emplace_back(11.8f, 10.6f);
    for (const Points& knuckle : {ellipse(Vec2f(13.6f, 11.0f), 1.8f, 1.8f, eng::PI_F, 2.0f * eng::PI_F, 8),
                                  ellipse(Vec2f(17.0f, 11.6f), 1.6f, 1.6f, eng::PI_F, 2.0f * eng::PI_F, 8),
                                  ellipse(Vec2f(19.9f, 12.9f), 1.3f, 1.3f, eng::PI_F, 2.0f * eng::PI_F, 8)}) {
        hand.insert(hand.end(), knuckle.begin(), knuckle.end());
    }
    for (const Vec2f& p : Points{{21.0f, 16.5f}, {19.6f, 19.6f}, {17.5f, 21.0f}, {12.0f, 21.0f}, {9.8f, 19.8f},
                                 {7.6f, 17.8f}, {5.2f, 15.2f}, {4.6f, 13.6f}, {5.6f, 12.7f}, {7.0f, 13.2f},
                                 {8.4f, 14.6f}, {8.4f, 10.6f}}) {
        hand.push_back(p);
    }
    // The turn applies to the shadow's offset too: (-0.5, -0.8) comes out near (-0.2, 0.8) in the
    // grid, below the hand.
    c.draw_colored_polygon(shifted(hand, Vec2f(-0.5f, -0.8f)), SHADOW);
    IconSvg::outlined_polygon(c, hand, IconSvg::SKIN, 1.3f);
    c.draw_line(Vec2f(15.4f, 11.3f), Vec2f(15.2f, 14.2f), IconSvg::STROKE, 0.9f, true);
    c.draw_line(Vec2f(18.6f, 11.9f), Vec2f(18.3f, 14.6f), IconSvg::STROKE, 0.9f, true);
    c.draw_line(Vec2f(8.4f, 14.6f), Vec2f(9.6f, 16.6f), IconSvg::STROKE, 0.8f, true);
    c.draw_line(Vec2f(9.4f, 3.0f), Vec2f(9.4f, 6.4f), PaperStyle::CREAM, 0.7f, true);
    // The cuff comes last so that it covers the open end of the wrist.
    IconSvg::outlined_polygon(c, {{11.4f, 20.4f}, {19.0f, 19.4f}, {19.8f, 22.8f}, {12.2f, 23.8f}}, IconSvg::BUTTON_BLUE,
                              1.2f);
    c.pop_transform();
}

}  // namespace lm
