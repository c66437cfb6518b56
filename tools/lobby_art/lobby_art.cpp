/*
 * Paints the lobby's wall, level board and title signs in code, with fixed seeds for the scattered
 * detail instead of a run-time random source. The table at the end pairs each output path with a
 * size and a painter, and a painter gets just a canvas and that size. Each painter works from back
 * to front, so the order of its calls decides what covers what. The painters share the palette,
 * the number sequence, the fibre strokes and the shadowed paper card, and keep no state between
 * pictures.
 */
#include "lobby_art/lobby_art.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/numbers.h"
#include "engine/ui/font.h"
#include "engine/ui/style_box.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Canvas;
using eng::Color;
using eng::Rect2f;
using eng::Vec2f;

namespace {

constexpr Color WALL = color8(30, 74, 52);
constexpr Color WALL_DARK = color8(20, 54, 38);
constexpr Color WALL_LIGHT = color8(44, 96, 68);
constexpr Color WOOD = color8(112, 72, 44);
constexpr Color WOOD_DARK = color8(78, 48, 28);
constexpr Color CARDBOARD = color8(186, 140, 88);
constexpr Color CARDBOARD_DARK = color8(150, 106, 62);
constexpr Color CLIP = color8(168, 172, 176);
constexpr Color CLIP_DARK = color8(96, 100, 106);
constexpr Color SEAL = color8(178, 58, 46);
// Translucent, so whatever lies under a card or the clipboard still shows through its shadow.
constexpr Color SHADOW{0, 0, 0, 0.22};

// A fixed sequence of numbers in [0, 1), the same on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : _state(seed) {}
    float next() {
        // A linear congruential step; it relies on unsigned arithmetic wrapping modulo 2^32, so
        // the state must stay a uint32_t.
        _state = _state * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat soonest in such a generator. The 24 bits left fit a
        // float exactly, so the largest result is 16777215 / 16777216 and never rounds up to 1.
        return static_cast<float>(_state >> 8) / 16777216.0f;
    }

private:
    uint32_t _state;
};

Color with_alpha(Color c, double a) {
    c.a = a;
    return c;
}

eng::Font title_font(const std::string& family) { return eng::Font::make({}, {family}, 700); }

// Paper fibres: short faint strokes scattered over the rectangle.
void fibres(Canvas& c, const Rect2f& area, int count, uint32_t seed, const Color& ink) {
    // A fresh generator for each call, so changing the count or seed of one surface leaves the
    // strokes of the others where they were.
    Noise n(seed);
    // Strokes start inside the area but can run up to 12 px in any direction, so without the clip
    // they would spill over its edge. The clip must be popped again before returning, or it would
    // still limit what the caller draws next.
    c.push_clip(area);
    for (int i = 0; i < count; ++i) {
        const Vec2f from(area.position.x + n.next() * area.size.x, area.position.y + n.next() * area.size.y);
        const float angle = n.next() * 2.0f * eng::PI_F;
        const float length = 3.0f + n.next() * 9.0f;
        c.draw_line(from, from + Vec2f(std::cos(angle), std::sin(angle)) * length, ink, 1.0f, true);
    }
    c.pop_clip();
}

void paper_card(Canvas& c, const Rect2f& rect, int tone, float radius) {
    eng::StyleBox shadow = eng::StyleBox::flat(SHADOW);
    shadow.set_corner_radius_all(radius);
    // Goes down before the paper, which then leaves it showing along the right and lower edges.
    c.draw_style_box(shadow, Rect2f(rect.position + Vec2f(4, 6), rect.size));
    eng::StyleBox paper = PaperStyle::paper_box(tone, 3, radius);
    c.draw_style_box(paper, rect);
}

// ---- The wall ------------------------------------------------------------------------------------------

void draw_wall(Canvas& c, const Vec2f& size) {
    c.draw_rect(Rect2f(Vec2f(), size), WALL);
    // Lacquered boards, each a little lighter or darker, with the seams inked.
    Noise n(7);
    const float board = 96;
    for (float x = 0; x < size.x; x += board) {
        const float shade = n.next();
        // The further shade lies from 0.5, the stronger the tint: 0.1 gives the dark colour at
        // alpha 0.28, 0.9 the light one at 0.28, and 0.5 no tint at all.
        c.draw_rect(Rect2f(x, 0, board, size.y), with_alpha(shade < 0.5f ? WALL_DARK : WALL_LIGHT, 0.35 * std::abs(shade - 0.5f) * 2.0));
        c.draw_line(Vec2f(x, 0), Vec2f(x, size.y), with_alpha(WALL_DARK, 0.9), 3.0f);
        // Grain: long wavy strokes along the board.
        for (int g = 0; g < 5; ++g) {
            // Keeps the stroke 10 px from both seams, so its 3 px sway never reaches them. Each
            // board takes six numbers, one shade and five strokes; taking more or fewer changes
            // every board after it.
            const float gx = x + 10 + n.next() * (board - 20);
            std::vector<Vec2f> line;
            // Adding g shifts the wave, so the five strokes of a board do not sway in step. The
            // last point can fall up to 40 px short of the bottom, where the rail is painted over
            // it later.
            for (float y = 0; y <= size.y; y += 40) line.emplace_back(gx + std::sin(y / 90.0f + g) * 3.0f, y);
            c.draw_polyline(line, with_alpha(WALL_DARK, 0.28), 1.2f, true);
        }
    }
    // A lattice window band high on the wall.
    const float band_top = size.y * 0.10f, band_height = size.y * 0.16f;
    c.draw_rect(Rect2f(0, band_top, size.x, band_height), with_alpha(WALL_DARK, 0.55));
    for (float x = 0; x < size.x; x += 48) {
        c.draw_line(Vec2f(x, band_top), Vec2f(x + 48, band_top + band_height), with_alpha(WALL_LIGHT, 0.35), 2.0f, true);
        c.draw_line(Vec2f(x + 48, band_top), Vec2f(x, band_top + band_height), with_alpha(WALL_LIGHT, 0.35), 2.0f, true);
    }
    // Painted after the lattice, so the bars cover the ends of its diagonals.
    for (float y : {band_top, band_top + band_height}) c.draw_rect(Rect2f(0, y - 6, size.x, 12), WOOD);
    // The counter's wooden rail along the bottom.
    const float rail = size.y * 0.86f;
    c.draw_rect(Rect2f(0, rail, size.x, size.y - rail), WOOD);
    c.draw_rect(Rect2f(0, rail, size.x, 14), WOOD_DARK);
    for (float x = 0; x < size.x; x += 240) c.draw_line(Vec2f(x, rail + 14), Vec2f(x, size.y), WOOD_DARK, 2.0f);
    fibres(c, Rect2f(0, rail + 14, size.x, size.y - rail - 14), 500, 11, with_alpha(WOOD_DARK, 0.35));
    // Soft dark toward the edges.
    for (int i = 0; i < 10; ++i) {
        const float inset = static_cast<float>(i) * 16.0f;
        // Comes last so that the rail is darkened along with the boards; the innermost outline is
        // inset by 144 px.
        c.draw_rect(Rect2f(inset, inset, size.x - 2 * inset, size.y - 2 * inset), with_alpha(WALL_DARK, 0.05), false, 16.0f);
    }
}

// ---- The clipboard ---------------------------------------------------------------------------------------

void draw_board(Canvas& c, const Vec2f& size) {
    // Leaves room at the top for the clip to stand above the board, and at the bottom exactly the
    // 6 px by which the shadow is shifted down.
    const Rect2f back(6, 18, size.x - 14, size.y - 24);
    eng::StyleBox shadow = eng::StyleBox::flat(SHADOW);
    shadow.set_corner_radius_all(22);
    c.draw_style_box(shadow, Rect2f(back.position + Vec2f(4, 6), back.size));
    eng::StyleBox board = eng::StyleBox::flat(CARDBOARD);
    board.border_color = PaperStyle::INK;
    board.set_border_width_all(3);
    board.set_corner_radius_all(22);
    c.draw_style_box(board, back);
    fibres(c, back, 260, 23, with_alpha(CARDBOARD_DARK, 0.55));
    // The sheet under the writable area (margins 48, 66, 38, 28), reaching down to the board's edge so a
    // full card's last row stays on paper.
    const float left = LobbyScreen::BOARD_MARGIN_LEFT - 14, top = LobbyScreen::BOARD_MARGIN_TOP - 10;
    // Ends 10 px above the board's lower edge, so a strip of cardboard stays visible below the
    // sheet.
    const float right = size.x - LobbyScreen::BOARD_MARGIN_RIGHT + 14, bottom = size.y - 16;
    const Rect2f sheet(left, top, right - left, bottom - top);
    paper_card(c, sheet, PaperStyle::Tone::PAPER, 6);
    fibres(c, sheet, 180, 29, with_alpha(PaperStyle::PAPER_WARM, 0.9));
    // The clip across the top.
    const float cx = size.x / 2.0f;
    eng::StyleBox plate = eng::StyleBox::flat(CLIP);
    plate.border_color = PaperStyle::INK;
    plate.set_border_width_all(3);
    plate.set_corner_radius_all(10);
    // Drawn after the sheet because it overlaps it: the plate reaches down to y 62, while the
    // sheet starts at 56 with the top margin of 66.
    c.draw_style_box(plate, Rect2f(cx - 92, 4, 184, 58));
    c.draw_rect(Rect2f(cx - 74, 16, 148, 8), CLIP_DARK);
    c.draw_circle(Vec2f(cx - 62, 44), 7, CLIP_DARK);
    c.draw_circle(Vec2f(cx + 62, 44), 7, CLIP_DARK);
    c.draw_line(Vec2f(cx - 80, 10), Vec2f(cx + 80, 10), with_alpha(PaperStyle::CREAM, 0.7), 2.0f, true);
}

// ---- The title sign ----------------------------------------------------------------------------------------

void draw_sign(Canvas& c, const Vec2f& size, const std::string& title, const std::string& family, int font_size) {
    // Two cords up to a nail, the paper plaque hanging from them.
    const Vec2f nail(size.x / 2.0f, 12);
    // The cords end at y 58, 8 px below the plaque's top edge, so the plaque must be drawn after
    // them to hide their ends.
    c.draw_line(nail, Vec2f(120, 58), PaperStyle::INK, 3.0f, true);
    c.draw_line(nail, Vec2f(size.x - 120, 58), PaperStyle::INK, 3.0f, true);
    c.draw_circle(nail, 8, WOOD_DARK);
    const Rect2f plaque(28, 50, size.x - 56, size.y - 66);
    paper_card(c, plaque, PaperStyle::Tone::PAPER, 18);
    fibres(c, plaque, 220, 37, with_alpha(PaperStyle::PAPER_WARM, 0.95));
    // A second, thinner inked frame inside the edge.
    eng::StyleBox inner = eng::StyleBox::empty();
    inner.border_color = with_alpha(PaperStyle::INK, 0.55);
    inner.set_border_width_all(2);
    inner.set_corner_radius_all(12);
    // Only the border may be drawn; a filled centre would cover the fibres beneath.
    inner.draw_center = false;
    c.draw_style_box(inner, Rect2f(plaque.position + Vec2f(12, 12), plaque.size - Vec2f(24, 24)));
    // Tape at the two upper corners.
    for (const float x : {plaque.position.x + 10.0f, plaque.position.x + plaque.size.x - 70.0f}) {
        c.draw_colored_polygon({{x, plaque.position.y - 8}, {x + 60, plaque.position.y - 14}, {x + 64, plaque.position.y + 12},
                                {x + 4, plaque.position.y + 18}},
                               with_alpha(PaperStyle::PAPER_WARM, 0.85));
    }
    const eng::Font font = title_font(family);
    const float baseline = plaque.position.y + plaque.size.y * 0.68f;
    // The offset copy goes first, so the inked title lies on top of its own shadow.
    c.draw_string(font, Vec2f(plaque.position.x + 3, baseline + 3), title, eng::HorizontalAlignment::CENTER,
                  plaque.size.x, font_size, with_alpha(PaperStyle::JADE_SHADOW, 0.55));
    c.draw_string(font, Vec2f(plaque.position.x, baseline), title, eng::HorizontalAlignment::CENTER, plaque.size.x,
                  font_size, PaperStyle::INK);
    // The seal at the lower right.
    const Rect2f seal(plaque.position.x + plaque.size.x - 86, plaque.position.y + plaque.size.y - 78, 54, 54);
    eng::StyleBox stamp = eng::StyleBox::flat(SEAL);
    stamp.set_corner_radius_all(6);
    c.draw_style_box(stamp, seal);
    // Names its own font instead of using family, because the English sign's DejaVu Serif has no
    // Han characters.
    c.draw_string(title_font("Noto Serif CJK SC"), Vec2f(seal.position.x, seal.position.y + 39), "翡",
                  eng::HorizontalAlignment::CENTER, seal.size.x, 32, PaperStyle::CREAM);
}

}  // namespace

// The titles are painted into the pictures, so another language needs its own row here. The
// lambdas supply the title, font family and font size, which the painter signature has no room
// for.
std::vector<UiArt::Picture> LobbyArt::pictures() {
    return {
        {LobbyScreen::WALL_BACKGROUND_PATH, WALL_WIDTH, WALL_HEIGHT, draw_wall},
        {LobbyScreen::LEVEL_BOARD_PATH, BOARD_WIDTH, BOARD_HEIGHT, draw_board},
        {LobbyScreen::title_sign_path("zh_CN"), SIGN_WIDTH, SIGN_HEIGHT,
         [](Canvas& c, const Vec2f& s) { draw_sign(c, s, "澄澜翡阁", "Noto Serif CJK SC", 118); }},
        {LobbyScreen::title_sign_path("zh_TW"), SIGN_WIDTH, SIGN_HEIGHT,
         [](Canvas& c, const Vec2f& s) { draw_sign(c, s, "澄瀾翡閣", "Noto Serif CJK TC", 118); }},
        {LobbyScreen::title_sign_path("en"), SIGN_WIDTH, SIGN_HEIGHT,
         [](Canvas& c, const Vec2f& s) { draw_sign(c, s, "LUMATRA", "DejaVu Serif", 104); }},
    };
}

}  // namespace lm
