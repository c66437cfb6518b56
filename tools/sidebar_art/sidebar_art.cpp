#include "sidebar_art/sidebar_art.h"

#include <algorithm>
#include <cmath>

#include "engine/core/numbers.h"
#include "engine/ui/font.h"
#include "engine/ui/style_box.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Canvas;
using eng::Color;
using eng::Rect2f;
using eng::Transform2D;
using eng::Vec2f;

namespace {

using Points = std::vector<Vec2f>;

constexpr float GRID = 24.0f;
constexpr Color SHADOW{0, 0, 0, 0.18};
constexpr Color RIBBON = color8(236, 196, 92);
constexpr Color SCREEN = color8(52, 58, 66);
constexpr Color FEED = color8(86, 94, 104);
constexpr Color FEED_LIGHT = color8(120, 128, 138);

Color with_alpha(Color c, double a) {
    c.a = a;
    return c;
}

// A rounded rectangle as a closed outline, corners of radius r in steps segments each.
Points rounded(const Rect2f& r, float radius, int steps = 6) {
    const float x0 = r.position.x, y0 = r.position.y, x1 = x0 + r.size.x, y1 = y0 + r.size.y;
    const Vec2f corners[4] = {{x1 - radius, y0 + radius}, {x1 - radius, y1 - radius}, {x0 + radius, y1 - radius},
                              {x0 + radius, y0 + radius}};
    Points out;
    for (int k = 0; k < 4; ++k) {
        const float from = (static_cast<float>(k) - 1.0f) * eng::PI_F / 2.0f;
        const Points arc = UiArt::ellipse(corners[k], radius, radius, from, from + eng::PI_F / 2.0f, steps);
        out.insert(out.end(), arc.begin(), arc.end());
    }
    return out;
}

Points shifted(const Points& points, Vec2f by) { return UiArt::shifted(points, by); }

// The icon grid: 24 units centred in the square and scaled to its shorter side.
void push_grid(Canvas& c, const Vec2f& size, float grid = GRID) {
    const float scale = std::min(size.x, size.y) / grid;
    const Vec2f offset = (size - Vec2f(grid, grid) * scale) / 2.0f;
    c.push_transform(Transform2D(Vec2f(scale, 0), Vec2f(0, scale), offset));
}

// One of UiArt's square drawings, side units across, its top left at origin.
void drawn_at(Canvas& c, void (*draw)(Canvas&, const Vec2f&), const Vec2f& origin, float side) {
    c.push_transform(Transform2D(Vec2f(1, 0), Vec2f(0, 1), origin));
    draw(c, Vec2f(side, side));
    c.pop_transform();
}

eng::Font numerals() { return eng::Font::make({}, {"DejaVu Serif"}, 700); }

}  // namespace

std::vector<UiArt::Picture> SidebarArt::pictures() {
    return {
        {LobbyScreen::DAILY_SIGN_ICON_PATH, SIGN_IN_ICON_SIZE, SIGN_IN_ICON_SIZE, draw_sign_in_icon},
        {LobbyScreen::SIDEBAR_REWARD_ICON_PATH, REWARD_ICON_SIZE, REWARD_ICON_SIZE, draw_reward_icon},
        {LobbyScreen::SIDEBAR_GUIDE_PATH, GUIDE_WIDTH, GUIDE_HEIGHT, draw_guide},
    };
}

// A tear-off calendar page on two rings, its red header and a jade tick on the day.
void SidebarArt::draw_sign_in_icon(Canvas& c, const Vec2f& size) {
    push_grid(c, size);
    const Points page = rounded(Rect2f(3, 5, 18, 16.5f), 2.2f);
    c.draw_colored_polygon(shifted(page, Vec2f(0.6f, 0.9f)), SHADOW);
    IconSvg::outlined_polygon(c, page, PaperStyle::PAPER, 1.4f);
    // The header band, clipped to the page's rounded top.
    Points header = rounded(Rect2f(3, 5, 18, 6), 2.2f);
    for (Vec2f& p : header) p.y = std::min(p.y, 10.2f);
    IconSvg::outlined_polygon(c, header, PaperStyle::WARM_RED, 1.4f);
    c.draw_line(Vec2f(5.0f, 6.6f), Vec2f(9.0f, 6.6f), with_alpha(PaperStyle::CREAM, 0.8), 0.8f, true);
    // The rings through the top edge.
    for (const float x : {8.0f, 16.0f}) {
        IconSvg::outlined_rect(c, Rect2f(x - 1.0f, 2.6f, 2.0f, 5.0f), PaperStyle::SHELL_LIGHT, 1.1f);
    }
    // Faint day squares, the tick over the middle one.
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            const Rect2f cell(5.2f + static_cast<float>(col) * 3.6f, 12.4f + static_cast<float>(row) * 3.8f, 2.4f, 2.4f);
            c.draw_rect(cell, with_alpha(PaperStyle::INK, 0.16));
        }
    }
    const Points tick = {{7.4f, 15.6f}, {10.8f, 18.8f}, {17.6f, 11.6f}};
    c.draw_polyline(shifted(tick, Vec2f(0.4f, 0.6f)), SHADOW, 3.4f, true);
    c.draw_polyline(tick, PaperStyle::INK, 3.4f, true);
    c.draw_polyline(tick, PaperStyle::JADE, 1.8f, true);
    c.pop_transform();
}

// A wrapped gift with a gold ribbon and bow, a diamond leaning on it.
void SidebarArt::draw_reward_icon(Canvas& c, const Vec2f& size) {
    push_grid(c, size);
    const Points box = rounded(Rect2f(3.6f, 11.0f, 15.6f, 10.0f), 1.2f);
    c.draw_colored_polygon(shifted(box, Vec2f(0.6f, 0.9f)), SHADOW);
    IconSvg::outlined_polygon(c, box, PaperStyle::WARM_RED, 1.3f);
    IconSvg::outlined_rect(c, Rect2f(2.6f, 8.2f, 17.6f, 3.6f), PaperStyle::WARM_RED, 1.3f);
    c.draw_line(Vec2f(4.2f, 9.4f), Vec2f(10.0f, 9.4f), with_alpha(PaperStyle::CREAM, 0.7), 0.8f, true);
    // Ribbon down the front and across the lid.
    IconSvg::outlined_rect(c, Rect2f(10.0f, 8.2f, 2.8f, 12.8f), RIBBON, 1.0f);
    // The bow: two loops and the knot.
    IconSvg::outlined_polygon(c, {{11.4f, 8.2f}, {7.0f, 4.2f}, {5.8f, 6.2f}, {7.4f, 8.2f}}, RIBBON, 1.1f);
    IconSvg::outlined_polygon(c, {{11.4f, 8.2f}, {15.8f, 4.2f}, {17.0f, 6.2f}, {15.4f, 8.2f}}, RIBBON, 1.1f);
    IconSvg::outlined_circle(c, Vec2f(11.4f, 8.0f), 1.3f, PaperStyle::GOLD, 1.0f);
    c.pop_transform();
    // The diamond over the lower right corner, a third of the picture.
    const float side = std::min(size.x, size.y);
    drawn_at(c, UiArt::draw_diamond, Vec2f(side * 0.56f, side * 0.50f), side * 0.46f);
}

// The host's home on a phone with its sidebar slid open, the hand pressing the game's tile; an arrow
// leads to the note with the reward.
void SidebarArt::draw_guide(Canvas& c, const Vec2f& size) {
    const float s = size.x / static_cast<float>(GUIDE_WIDTH);
    c.push_transform(Transform2D(Vec2f(s, 0), Vec2f(0, s), Vec2f()));
    // The paper the drawing is on.
    const Points sheet = rounded(Rect2f(6, 6, 900, 420), 22);
    c.draw_colored_polygon(shifted(sheet, Vec2f(4, 6)), SHADOW);
    IconSvg::outlined_polygon(c, sheet, PaperStyle::PAPER, 3.0f);

    // The phone.
    const Rect2f phone(64, 26, 232, 380);
    c.draw_colored_polygon(shifted(rounded(phone, 30), Vec2f(6, 8)), SHADOW);
    IconSvg::outlined_polygon(c, rounded(phone, 30), PaperStyle::INK, 3.0f);
    const Rect2f screen(78, 54, 204, 324);
    c.draw_colored_polygon(rounded(screen, 10), SCREEN);
    c.draw_rect(Rect2f(150, 36, 60, 8), FEED);
    // The home feed behind the sidebar.
    for (int i = 0; i < 3; ++i) {
        const float y = 68.0f + static_cast<float>(i) * 100.0f;
        c.draw_colored_polygon(rounded(Rect2f(90, y, 110, 86), 8), FEED);
        c.draw_rect(Rect2f(98, y + 62, 70, 8), FEED_LIGHT);
    }
    // The sidebar, out from the right edge, with three mini-game tiles; ours in jade.
    const Rect2f bar(206, 54, 76, 324);
    c.draw_colored_polygon(rounded(bar, 10), PaperStyle::PAPER_COOL);
    c.draw_line(Vec2f(206, 64), Vec2f(206, 368), PaperStyle::INK, 2.5f, true);
    const float tile_tops[3] = {78, 170, 262};
    for (int i = 0; i < 3; ++i) {
        const Rect2f tile(220, tile_tops[i], 48, 48);
        const bool ours = i == 1;
        IconSvg::outlined_polygon(c, rounded(tile, 10), ours ? PaperStyle::JADE : PaperStyle::SHELL_LIGHT, 2.5f);
        c.draw_rect(Rect2f(220, tile_tops[i] + 56, 48, 7), with_alpha(PaperStyle::INK, ours ? 0.7 : 0.3));
        if (ours) {
            // A small jade stone on the tile, and a ring that says "this one".
            c.draw_circle(Vec2f(244, tile_tops[i] + 24), 12, PaperStyle::JADE_HIGHLIGHT);
            c.draw_circle(Vec2f(240, tile_tops[i] + 20), 4, PaperStyle::CREAM);
            c.draw_arc(Vec2f(244, tile_tops[i] + 30), 44, 0, 2.0f * eng::PI_F, 40, PaperStyle::GOLD, 4.0f, true);
        }
    }
    // The fingertip on the tile's lower right.
    drawn_at(c, UiArt::draw_guide_hand, Vec2f(226, 136), 96);

    // The brushed arrow to the reward.
    const Points arrow = {{330, 214}, {392, 200}, {456, 206}, {512, 218}};
    c.draw_polyline(shifted(arrow, Vec2f(2, 4)), SHADOW, 12, true);
    c.draw_polyline(arrow, PaperStyle::INK, 12, true);
    IconSvg::outlined_polygon(c, {{500, 190}, {548, 224}, {494, 246}}, PaperStyle::INK, 2.0f);

    // The reward note: a warm paper slip with tape, the diamond and its amount.
    const Rect2f note(572, 70, 292, 292);
    c.push_transform(Transform2D::translation(note.position + note.size / 2.0f) * Transform2D::rotation(-0.04f) *
                     Transform2D::translation(-(note.position + note.size / 2.0f)));
    eng::StyleBox shadow = eng::StyleBox::flat(SHADOW);
    shadow.set_corner_radius_all(16);
    c.draw_style_box(shadow, Rect2f(note.position + Vec2f(5, 8), note.size));
    c.draw_style_box(PaperStyle::paper_box(PaperStyle::Tone::PAPER_WARM, 3, 16), note);
    c.draw_colored_polygon({{684, 54}, {756, 50}, {758, 80}, {686, 84}}, PaperStyle::TAPE);
    drawn_at(c, UiArt::draw_diamond, Vec2f(638, 96), 160);
    const std::string amount = "+" + std::to_string(LobbyScreen::SIDEBAR_REWARD_DIAMONDS);
    c.draw_string(numerals(), Vec2f(note.position.x + 3, 330 + 3), amount, eng::HorizontalAlignment::CENTER,
                  note.size.x, 64, with_alpha(PaperStyle::JADE_SHADOW, 0.45));
    c.draw_string(numerals(), Vec2f(note.position.x, 330), amount, eng::HorizontalAlignment::CENTER, note.size.x, 64,
                  PaperStyle::JADE_DEEP);
    c.pop_transform();
    c.pop_transform();
}

}  // namespace lm
