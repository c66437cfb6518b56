/*
 * Turns two tables of character looks into a list of pictures, each with a path, a size and a
 * callback that paints it. CharacterArt::pictures() builds the list, and nothing is painted until
 * a callback runs with a canvas. The callback goes through portrait() or standing(), which map a
 * fixed design space onto the picture and call draw_figure(). That function paints back to front,
 * so the order of its calls decides what covers what. The part painters share no state beyond the
 * canvas and choose their shapes from the Look they are given.
 */
#include "character_art/character_art.h"

#include <cmath>

#include "engine/core/numbers.h"
#include "engine/core/transform2d.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Canvas;
using eng::Color;
using eng::Transform2D;
using eng::Vec2f;
using Points = std::vector<Vec2f>;

namespace {

// The figure is drawn in a 100 x 156 design space, feet on the ground line.
constexpr Vec2f DESIGN{100, 156};
// Widths are in design units, like the coordinates, so outlines grow with the picture: at a scale
// of 2 this line is 3.2 pixels wide.
constexpr float LINE = 1.6f;
constexpr Color SHADOW{0, 0, 0, 0.16};
constexpr Color SKIN = color8(244, 214, 182);
constexpr Color SKIN_SHADE = color8(226, 186, 150);
constexpr Color CHEEK{0.86, 0.42, 0.36, 0.35};

// front_hair() handles all of these, and back_hair() just the styles with hair behind the head. A
// new style needs a case in front_hair(), or it gets the bare half-ellipse with no fringe.
enum class Hair { BUN, LONG, SHORT, TAIL, CROP, BALD, CURLY, BOB, QUIFF, TWIN, SPIKY };
// Each value has a case in carried(), which has no default, so a value added here without a case
// there draws nothing.
enum class Carry {
    FAN, SCROLL, ABACUS, LOUPE, BASKET, UMBRELLA, TEAPOT, FLOWER, POUCH, CANE, STONE, BRIEFCASE, TORCH, CHISEL, PHONE,
    INGOT, BEADS, HANDBAG, GROCERIES, BUBBLE_TEA, THERMOS, SHOPPING, PINWHEEL, ROSES, BOOK, SELFIE, GIFT, ROUND_FAN
};

// Small extras that tell faces apart, combined as bits.
enum Feature : unsigned {
    // The values are separate bits, so SKULLCAP | MOUSTACHE is 16 + 2 = 18 and has() can test each
    // one alone.
    PLAIN = 0,
    GLASSES = 1u << 0,
    MOUSTACHE = 1u << 1,
    BEARD = 1u << 2,
    GOATEE = 1u << 3,
    SKULLCAP = 1u << 4,
    CAP = 1u << 5,
    EARRINGS = 1u << 6,
    PEARLS = 1u << 7,
    APRON = 1u << 8,
};

// robe() tests the alpha alone, so any trim colour with alpha 0 counts as none.
constexpr Color NO_TRIM{0, 0, 0, 0};
constexpr Color GREY_HAIR = color8(150, 148, 146);
constexpr Color WHITE_HAIR = color8(230, 228, 222);
constexpr Color SALT_HAIR = color8(112, 108, 106);
constexpr Color BLACK_HAIR = color8(34, 30, 32);
constexpr Color BROWN_HAIR = color8(64, 42, 30);
constexpr Color WOOD = color8(132, 92, 52);
constexpr Color STEEL = color8(196, 202, 208);
constexpr Color DARK_GREY = color8(52, 54, 60);
constexpr Color ROSE_RED = color8(196, 40, 52);
constexpr Color CAP_BLUE = color8(70, 120, 190);
constexpr Color CAP_BLUE_DEEP = color8(46, 88, 150);

// The id also becomes the file name of the pictures, so it must be unique across both tables, or
// two characters would share a path. It points at a string literal, which outlives any copy of the
// Look.
struct Look {
    // Used in paths without any escaping, so keep to characters that are valid in a file name.
    const char* id;
    Color robe;
    Color robe_shade;
    Color sash;
    Color hair;
    Hair style;
    Carry carry;
    unsigned features;
    Color trim;  // a band along the collar and hem; NO_TRIM for none
};

// One look per core character, in display order.
const Look CORE_LOOKS[] = {
    {"collector_su_ling", color8(70, 92, 128), color8(50, 68, 98), color8(212, 224, 236), color8(34, 30, 36), Hair::LONG, Carry::FAN, PLAIN, NO_TRIM},
    {"collector_mo_lan", color8(58, 58, 62), color8(40, 40, 44), color8(178, 58, 46), color8(26, 24, 26), Hair::BUN, Carry::LOUPE, PLAIN, NO_TRIM},
    {"collector_tang_fei", color8(150, 52, 48), color8(116, 38, 34), color8(227, 165, 44), color8(60, 34, 26), Hair::TAIL, Carry::ABACUS, PLAIN, NO_TRIM},
    {"collector_shen_qinghe", color8(96, 112, 84), color8(72, 86, 62), color8(239, 217, 164), color8(88, 88, 92), Hair::SHORT, Carry::SCROLL, PLAIN, NO_TRIM},
    {"customer_ji_sha", color8(226, 170, 178), color8(196, 136, 146), color8(255, 248, 224), color8(44, 30, 28), Hair::TAIL, Carry::FLOWER, PLAIN, NO_TRIM},
    {"customer_ye_cheng", color8(110, 160, 190), color8(80, 128, 160), color8(244, 231, 197), color8(48, 36, 30), Hair::SHORT, Carry::UMBRELLA, PLAIN, NO_TRIM},
    {"customer_liang_yue", color8(226, 196, 120), color8(196, 162, 88), color8(92, 183, 116), color8(40, 28, 24), Hair::BUN, Carry::TEAPOT, PLAIN, NO_TRIM},
    {"customer_bai_zhi", color8(236, 232, 218), color8(206, 200, 184), color8(95, 150, 130), color8(30, 28, 30), Hair::LONG, Carry::BASKET, PLAIN, NO_TRIM},
};

// The passers-by of the roster: collectors wear a trimmed robe, customers plain ones.
const Look PASSER_LOOKS[] = {
    {"collector_lao_zhou", color8(128, 96, 66), color8(100, 72, 48), color8(74, 110, 96), GREY_HAIR, Hair::CROP, Carry::POUCH, SKULLCAP | MOUSTACHE, color8(196, 160, 90)},
    {"collector_hu_sanye", color8(46, 54, 96), color8(32, 38, 72), color8(214, 180, 104), WHITE_HAIR, Hair::BALD, Carry::CANE, BEARD, PaperStyle::GOLD},
    {"collector_a_shi", color8(186, 110, 60), color8(150, 84, 44), color8(244, 231, 197), BROWN_HAIR, Hair::SPIKY, Carry::STONE, PLAIN, NO_TRIM},
    {"collector_du_xiansheng", color8(96, 110, 124), color8(72, 84, 98), color8(226, 200, 140), BLACK_HAIR, Hair::SHORT, Carry::BRIEFCASE, GLASSES, color8(214, 218, 226)},
    {"collector_lin_wan", color8(150, 120, 170), color8(120, 92, 140), color8(244, 231, 197), BLACK_HAIR, Hair::BOB, Carry::TORCH, EARRINGS, color8(226, 220, 236)},
    {"collector_yan_shifu", color8(92, 84, 76), color8(70, 64, 58), color8(180, 150, 100), SALT_HAIR, Hair::CROP, Carry::CHISEL, GLASSES | APRON, color8(176, 150, 110)},
    {"collector_gu_yan", color8(48, 86, 170), color8(34, 64, 134), color8(30, 30, 34), BLACK_HAIR, Hair::QUIFF, Carry::PHONE, PLAIN, PaperStyle::GOLD},
    {"collector_qian_laoban", color8(124, 40, 54), color8(96, 28, 40), PaperStyle::GOLD, BLACK_HAIR, Hair::BALD, Carry::INGOT, MOUSTACHE, PaperStyle::GOLD},
    {"collector_jin_laoye", color8(72, 44, 92), color8(54, 30, 72), color8(214, 180, 104), WHITE_HAIR, Hair::BUN, Carry::BEADS, BEARD, PaperStyle::GOLD},
    {"collector_hong_jie", color8(222, 96, 70), color8(190, 70, 50), color8(255, 230, 160), BROWN_HAIR, Hair::CURLY, Carry::HANDBAG, EARRINGS, PaperStyle::GOLD},
    {"customer_wang_ayi", color8(170, 84, 110), color8(140, 62, 88), color8(240, 201, 192), SALT_HAIR, Hair::CURLY, Carry::GROCERIES, PLAIN, NO_TRIM},
    {"customer_xiao_chen", color8(150, 190, 90), color8(118, 158, 64), color8(244, 231, 197), BLACK_HAIR, Hair::SHORT, Carry::BUBBLE_TEA, CAP, NO_TRIM},
    {"customer_zhao_shu", color8(160, 148, 110), color8(132, 120, 84), color8(90, 80, 64), SALT_HAIR, Hair::CROP, Carry::THERMOS, MOUSTACHE, NO_TRIM},
    {"customer_lu_man", color8(150, 200, 186), color8(116, 168, 154), color8(60, 60, 66), BLACK_HAIR, Hair::BOB, Carry::SHOPPING, GLASSES, NO_TRIM},
    {"customer_he_jie", color8(232, 190, 140), color8(204, 160, 110), color8(244, 231, 197), BROWN_HAIR, Hair::TAIL, Carry::PINWHEEL, PLAIN, NO_TRIM},
    {"customer_song_yu", color8(40, 52, 84), color8(28, 38, 64), color8(244, 231, 197), BROWN_HAIR, Hair::SHORT, Carry::ROSES, PLAIN, NO_TRIM},
    {"customer_fang_laoshi", color8(170, 186, 196), color8(140, 156, 168), color8(70, 90, 110), GREY_HAIR, Hair::SHORT, Carry::BOOK, GLASSES | GOATEE, NO_TRIM},
    {"customer_tian_tian", color8(230, 96, 150), color8(198, 70, 122), color8(255, 240, 200), BROWN_HAIR, Hair::TWIN, Carry::SELFIE, PLAIN, NO_TRIM},
    {"customer_qiao_laoban", color8(40, 90, 70), color8(28, 68, 52), PaperStyle::GOLD, BLACK_HAIR, Hair::SHORT, Carry::GIFT, PLAIN, NO_TRIM},
    {"customer_ning_furen", color8(30, 100, 100), color8(20, 76, 76), color8(214, 180, 104), BLACK_HAIR, Hair::BUN, Carry::ROUND_FAN, PEARLS | EARRINGS, NO_TRIM},
};

// Angles are in radians and y grows downwards, so PI to 2 PI runs from the left end over the top
// to the right end. The hair and hats rely on that direction when they append points.
Points ellipse(Vec2f centre, float rx, float ry, float from, float to, int steps) {
    return UiArt::ellipse(centre, rx, ry, from, to, steps);
}

void shape(Canvas& c, const Points& points, const Color& fill, float width = LINE) {
    IconSvg::outlined_polygon(c, points, fill, width);
}

void stroke(Canvas& c, const Points& points, float width = LINE, const Color& color = IconSvg::STROKE) {
    c.draw_polyline(points, color, width, true);
}

// A stroke with an ink edge: the ink drawn wider first, the colour on top.
void rod(Canvas& c, const Points& points, float width, const Color& color) {
    // The ink is 2 * 1.6 * 0.8 = 2.56 wider than the colour, which leaves an edge of 1.28 on each
    // side. A rod of width 2.6 therefore covers 5.16 in all.
    c.draw_polyline(points, IconSvg::STROKE, width + 2.0f * LINE * 0.8f, true);
    c.draw_polyline(points, color, width, true);
}

bool has(const Look& look, Feature feature) { return (look.features & feature) != 0; }

// Points of a circle of puffs along the top of the head, for curly hair.
Points curl_centres() {
    // The arc goes 0.05 PI past the half circle at both ends, so the outer puffs sit slightly
    // below the centre line, at about y = 39, and cover the temples.
    return ellipse(Vec2f(50, 37), 16, 14, 0.95f * eng::PI_F, 2.05f * eng::PI_F, 6);
}

// Painted before the robe and the face, which then cover the middle of these shapes and leave the
// sides showing. Styles not listed have nothing behind the head.
void back_hair(Canvas& c, const Look& look) {
    switch (look.style) {
        case Hair::LONG: shape(c, {{35, 34}, {65, 34}, {69, 76}, {60, 82}, {40, 82}, {31, 76}}, look.hair); break;
        case Hair::TAIL: shape(c, {{60, 30}, {72, 36}, {74, 66}, {68, 72}, {64, 44}}, look.hair); break;
        case Hair::BOB: shape(c, {{34, 34}, {66, 34}, {68, 57}, {62, 60}, {38, 60}, {32, 57}}, look.hair); break;
        case Hair::TWIN:
            for (float side : {-1.0f, 1.0f}) {
                // Mirrors an offset about the figure's centre line at x = 50: x(14) is 36 on the
                // left side and 64 on the right.
                const auto x = [side](float dx) { return 50 + side * dx; };
                shape(c, {{x(14), 36}, {x(22), 44}, {x(25), 66}, {x(19), 70}, {x(15), 50}}, look.hair);
                IconSvg::outlined_circle(c, Vec2f(x(16), 38), 3.2f, look.sash, 1.2f);
            }
            break;
        case Hair::CURLY:
            // These four puffs sit beside the cheeks. The ones over the crown come from
            // curl_centres() in front_hair().
            for (const Vec2f& p : {Vec2f(34, 46), Vec2f(66, 46), Vec2f(35, 52), Vec2f(65, 52)}) {
                IconSvg::outlined_circle(c, p, 5.0f, look.hair, 1.3f);
            }
            break;
        default: break;
    }
}

void front_hair(Canvas& c, const Look& look) {
    const Points cap = ellipse(Vec2f(50, 38), 16, 15, eng::PI_F, 2.0f * eng::PI_F, 18);
    // The cap ends at its right side, (66, 38), so the points a style appends must run from right
    // to left along the brow. In the other order the outline would cross itself.
    Points fringe = cap;
    switch (look.style) {
        case Hair::SHORT: fringe.insert(fringe.end(), {{66, 44}, {58, 33}, {46, 36}, {38, 33}, {34, 44}}); break;
        case Hair::BUN:
            // The knot reaches down to y = 26.5 and the cap starts at y = 23. Painting the knot
            // first lets the cap cover that overlap, so the knot appears to sit behind it.
            IconSvg::outlined_circle(c, Vec2f(50, 19), 7.5f, look.hair, LINE);
            fringe.insert(fringe.end(), {{66, 40}, {52, 31}, {34, 40}});
            break;
        case Hair::LONG: fringe.insert(fringe.end(), {{66, 46}, {62, 34}, {50, 30}, {38, 34}, {34, 46}}); break;
        case Hair::TAIL:
            // The tie takes the sash colour and sits over the root of the strand that back_hair()
            // started at (60, 30).
            IconSvg::outlined_circle(c, Vec2f(63, 27), 4.0f, look.sash, 1.2f);
            fringe.insert(fringe.end(), {{66, 42}, {54, 32}, {44, 36}, {34, 42}});
            break;
        case Hair::CROP:
            // Replaces the shared cap with a tighter one: the top is at y = 25 instead of 23 and
            // the sides are one unit further in.
            fringe = ellipse(Vec2f(50, 38), 15, 13, eng::PI_F, 2.0f * eng::PI_F, 18);
            fringe.insert(fringe.end(), {{65, 41}, {61, 33}, {39, 33}, {35, 41}});
            break;
        case Hair::BALD: {
            // Only a band of hair hugging each side of the head, and a shine on the crown.
            for (float side : {-1.0f, 1.0f}) {
                // Angle PI points to the left of the head and 0 to the right, so each band is
                // built around its own side.
                const float mid = side < 0 ? eng::PI_F : 0.0f;
                // The outer arc runs forwards and the inner one backwards, so joining them gives
                // one closed band. The radii 15.6 and 12.6 make it 3 units thick.
                Points band = ellipse(Vec2f(50, 41), 15.6f, 15.6f, mid - 0.22f * eng::PI_F, mid + 0.12f * eng::PI_F, 6);
                const Points inner = ellipse(Vec2f(50, 41), 12.6f, 12.6f, mid + 0.1f * eng::PI_F, mid - 0.2f * eng::PI_F, 6);
                band.insert(band.end(), inner.begin(), inner.end());
                shape(c, band, look.hair, 1.3f);
            }
            c.draw_circle(Vec2f(44, 31), 2.4f, Color(1, 1, 1, 0.55));
            // Leaves before the shared shape at the end, since fringe still holds the full cap and
            // would cover the bald crown.
            return;
        }
        case Hair::CURLY:
            for (const Vec2f& p : curl_centres()) IconSvg::outlined_circle(c, p, 6.0f, look.hair, 1.3f);
            // The fringe is filled after the puffs, so it hides their inner halves and leaves a
            // bumpy rim.
            fringe.insert(fringe.end(), {{66, 40}, {58, 34}, {50, 36}, {42, 34}, {34, 40}});
            break;
        case Hair::BOB: fringe.insert(fringe.end(), {{66, 48}, {65, 37}, {35, 37}, {34, 48}}); break;
        case Hair::QUIFF:
            // Swept up high over the brow.
            fringe = ellipse(Vec2f(50, 38), 16.5f, 20, eng::PI_F, 2.0f * eng::PI_F, 18);
            fringe.insert(fringe.end(), {{66.5f, 42}, {62, 31}, {50, 28}, {40, 33}, {33.5f, 42}});
            // This style fills its own fringe and returns, because the highlight has to lie on
            // top. The shared shape at the end would paint over it.
            shape(c, fringe, look.hair);
            stroke(c, ellipse(Vec2f(54, 32), 9, 8, 1.1f * eng::PI_F, 1.6f * eng::PI_F, 6), 1.0f, Color(1, 1, 1, 0.35));
            return;
        case Hair::TWIN: fringe.insert(fringe.end(), {{66, 44}, {60, 35}, {50, 38}, {40, 35}, {34, 44}}); break;
        case Hair::SPIKY:
            // A whole outline in place of the cap: it starts at the left brow, climbs over the
            // spikes to (68, 42) and comes back along the brow.
            fringe = {{34, 42}, {32, 31}, {37, 29}, {37, 21}, {44, 24}, {47, 16}, {52, 22}, {58, 17}, {60, 25},
                      {67, 25}, {65, 32}, {68, 42}, {61, 34}, {55, 37}, {50, 32}, {44, 36}, {40, 33}};
            break;
    }
    shape(c, fringe, look.hair);
}

// Runs after front_hair() so that the hat covers the hair. The two tests are independent, and a
// look with both bits would get the cap over the skullcap.
void hat(Canvas& c, const Look& look) {
    if (has(look, SKULLCAP)) {
        // A round melon cap with a red knot on top.
        Points cap = ellipse(Vec2f(50, 37), 16.5f, 14, eng::PI_F, 2.0f * eng::PI_F, 18);
        shape(c, cap, color8(40, 36, 42));
        shape(c, {{33.5f, 34}, {66.5f, 34}, {66.5f, 38}, {33.5f, 38}}, color8(60, 54, 60), 1.2f);
        stroke(c, {{50, 23}, {50, 34}}, 0.9f, color8(120, 110, 110));
        IconSvg::outlined_circle(c, Vec2f(50, 22.5f), 2.6f, PaperStyle::WARM_RED, 1.1f);
    }
    if (has(look, CAP)) {
        // A cap, peak to the front.
        shape(c, ellipse(Vec2f(50, 36), 16.5f, 14, eng::PI_F, 2.0f * eng::PI_F, 18), CAP_BLUE);
        // The peak is a full flat ellipse from x = 31 to x = 69, painted last so that it covers
        // the straight lower edge of the crown.
        shape(c, ellipse(Vec2f(50, 36.5f), 19, 3.4f, 0, 2.0f * eng::PI_F, 20), CAP_BLUE_DEEP, 1.3f);
        c.draw_circle(Vec2f(50, 22.6f), 1.6f, PaperStyle::WARM_RED);
    }
}

void face(Canvas& c, const Look& look) {
    c.draw_rect(eng::Rect2f(45, 50, 10, 12), SKIN_SHADE);
    // The head reaches down to y = 55 and is painted over the neck, which starts at y = 50, so no
    // gap shows between them.
    IconSvg::outlined_circle(c, Vec2f(50, 41), 14, SKIN, LINE);
    stroke(c, {{42.5f, 43}, {46.5f, 43}}, 1.6f);
    stroke(c, {{53.5f, 43}, {57.5f, 43}}, 1.6f);
    c.draw_circle(Vec2f(42, 48), 2.4f, CHEEK);
    c.draw_circle(Vec2f(58, 48), 2.4f, CHEEK);
    if (has(look, BEARD)) {
        // The upper edge dips to y = 54 in the middle, below the mouth at about y = 50, so the
        // mouth stays visible. The tip at y = 72 hangs over the collar because the robe is already
        // painted.
        shape(c, {{40.5f, 49}, {45, 53}, {50, 54}, {55, 53}, {59.5f, 49}, {58, 59}, {50, 72}, {42, 59}}, look.hair, 1.3f);
    }
    if (has(look, GOATEE)) shape(c, {{46.5f, 53}, {53.5f, 53}, {50, 60}}, look.hair, 1.2f);
    // With y growing downwards, 0.15 PI to 0.85 PI is the lower part of the ellipse, which curves
    // into a smile.
    stroke(c, ellipse(Vec2f(50, 48.5f), 3, 1.6f, 0.15f * eng::PI_F, 0.85f * eng::PI_F, 6), 1.2f);
    if (has(look, MOUSTACHE)) {
        shape(c, {{44.5f, 48}, {50, 45.6f}, {55.5f, 48}, {53, 48.6f}, {50, 47.4f}, {47, 48.6f}}, look.hair, 1.0f);
    }
    if (has(look, GLASSES)) {
        for (float x : {44.5f, 55.5f}) {
            c.draw_circle(Vec2f(x, 43), 4.2f, Color(1, 1, 1, 0.28));
            stroke(c, ellipse(Vec2f(x, 43), 4.2f, 4.2f, 0, 2.0f * eng::PI_F, 16), 1.1f);
        }
        // The bridge joins the inner rims exactly: 44.5 + 4.2 = 48.7 and 55.5 - 4.2 = 51.3. Moving
        // or resizing a lens means changing these ends too.
        stroke(c, {{48.7f, 42.4f}, {51.3f, 42.4f}}, 1.0f);
    }
    if (has(look, EARRINGS)) {
        // At y = 49.5 the head is about 11 units wide on each side of x = 50, so rings 13.6 units
        // out hang just beyond its edge.
        for (float x : {36.4f, 63.6f}) IconSvg::outlined_circle(c, Vec2f(x, 49.5f), 1.9f, PaperStyle::GOLD, 0.9f);
    }
}

void robe(Canvas& c, const Look& look) {
    // Sleeves behind, the robe, its shaded fold, the crossed collar and the sash.
    shape(c, {{32, 64}, {20, 104}, {30, 110}, {38, 80}}, look.robe_shade);
    shape(c, {{68, 64}, {80, 104}, {70, 110}, {62, 80}}, look.robe_shade);
    shape(c, {{36, 60}, {64, 60}, {74, 100}, {82, 148}, {18, 148}, {26, 100}}, look.robe);
    c.draw_colored_polygon({{52, 98}, {64, 98}, {72, 146}, {56, 146}}, Color(0, 0, 0, 0.12));
    // The bands come before the collar lines, so that a thin ink line runs down the middle of
    // each. The hem band ends on the robe's own lower corners, (18, 148) and (82, 148).
    if (look.trim.a > 0) {
        shape(c, {{19.0f, 141}, {81.0f, 141}, {82, 148}, {18, 148}}, look.trim, 1.2f);
        c.draw_polyline({{40, 60}, {56, 82}}, look.trim, 4.0f, true);
        c.draw_polyline({{60, 60}, {48, 76}}, look.trim, 4.0f, true);
    }
    stroke(c, {{40, 60}, {56, 82}});
    stroke(c, {{60, 60}, {48, 76}});
    shape(c, {{27, 94}, {73, 94}, {74, 102}, {26, 102}}, look.sash, 1.3f);
    if (has(look, APRON)) {
        // The apron starts at y = 98, halfway down the sash, so the upper half of the sash still
        // shows above it.
        shape(c, {{33, 98}, {67, 98}, {70, 140}, {30, 140}}, color8(204, 178, 136), 1.3f);
        shape(c, {{42, 114}, {58, 114}, {58, 124}, {42, 124}}, color8(186, 158, 116), 1.0f);
    }
    if (has(look, PEARLS)) {
        for (const Vec2f& p : ellipse(Vec2f(50, 58), 9, 6, 0.1f * eng::PI_F, 0.9f * eng::PI_F, 6)) {
            IconSvg::outlined_circle(c, p, 1.7f, color8(250, 246, 236), 0.8f);
        }
    }
    // Hands at the ends of the sleeves.
    IconSvg::outlined_circle(c, Vec2f(26, 108), 4.2f, SKIN, 1.3f);
    IconSvg::outlined_circle(c, Vec2f(74, 108), 4.2f, SKIN, 1.3f);
}

// The coordinates of each case decide which hand holds the thing: those near x = 26 belong to the
// left of the picture, those near x = 74 to the right. Cases paint back to front, so later shapes
// hide the ends of earlier ones.
void carried(Canvas& c, const Look& look) {
    const Color paper = PaperStyle::PAPER;
    switch (look.carry) {
        case Carry::FAN: {
            Points fan = ellipse(Vec2f(74, 108), 16, 16, -0.95f * eng::PI_F, -0.45f * eng::PI_F, 10);
            // Putting the hand's point before the arc turns the curve into a closed wedge that
            // opens up and to the left.
            fan.insert(fan.begin(), Vec2f(74, 108));
            shape(c, fan, paper, 1.3f);
            for (float a : {-0.85f, -0.7f, -0.55f}) {
                // The ribs use the arc's own radius of 16, so they end on its rim: for -0.55 PI
                // the end is about (71.5, 92.2).
                stroke(c, {{74, 108}, {74 + 16 * std::cos(a * eng::PI_F), 108 + 16 * std::sin(a * eng::PI_F)}}, 0.8f);
            }
            break;
        }
        case Carry::SCROLL:
            shape(c, {{66, 100}, {84, 100}, {84, 122}, {66, 122}}, paper, 1.3f);
            IconSvg::outlined_rect(c, eng::Rect2f(64, 97, 22, 4), PaperStyle::GOLD_DEEP, 1.1f);
            IconSvg::outlined_rect(c, eng::Rect2f(64, 121, 22, 4), PaperStyle::GOLD_DEEP, 1.1f);
            for (float y : {106.0f, 111.0f, 116.0f}) stroke(c, {{70, y}, {80, y}}, 0.8f);
            break;
        case Carry::ABACUS:
            IconSvg::outlined_rect(c, eng::Rect2f(62, 104, 24, 16), color8(150, 100, 50), 1.3f);
            for (float y : {109.0f, 115.0f}) {
                stroke(c, {{63, y}, {85, y}}, 0.7f);
                for (float x : {66.0f, 71.0f, 78.0f, 83.0f}) c.draw_circle(Vec2f(x, y), 1.6f, PaperStyle::GOLD);
            }
            break;
        case Carry::LOUPE:
            stroke(c, {{74, 108}, {80, 120}}, 3.0f, color8(120, 80, 40));
            IconSvg::outlined_circle(c, Vec2f(72, 102), 6.5f, PaperStyle::JADE_HIGHLIGHT, 1.6f);
            break;
        case Carry::BASKET:
            shape(c, {{14, 108}, {38, 108}, {35, 124}, {17, 124}}, color8(196, 168, 98), 1.3f);
            stroke(c, ellipse(Vec2f(26, 108), 10, 9, eng::PI_F, 2.0f * eng::PI_F, 10), 1.2f);
            c.draw_circle(Vec2f(22, 106), 3, PaperStyle::JADE);
            c.draw_circle(Vec2f(29, 105), 3, PaperStyle::JADE_DEEP);
            break;
        case Carry::UMBRELLA:
            stroke(c, {{74, 78}, {74, 132}}, 1.6f);
            // The canopy is painted after the shaft and hides its top end, which starts at y = 78,
            // just above the canopy's lower edge at y = 80.
            shape(c, {{56, 82}, {74, 66}, {92, 82}, {86, 80}, {80, 83}, {74, 80}, {68, 83}, {62, 80}}, PaperStyle::PAPER_WARM,
                  1.3f);
            break;
        case Carry::TEAPOT:
            IconSvg::outlined_circle(c, Vec2f(76, 114), 8, PaperStyle::JADE, 1.4f);
            shape(c, {{83, 111}, {91, 106}, {89, 110}, {84, 116}}, PaperStyle::JADE, 1.2f);
            IconSvg::outlined_rect(c, eng::Rect2f(73, 104, 6, 3), PaperStyle::JADE_DEEP, 1.0f);
            break;
        case Carry::FLOWER:
            stroke(c, {{74, 108}, {78, 88}}, 1.3f, PaperStyle::JADE_DEEP);
            for (int i = 0; i < 5; ++i) {
                // A step of 0.4 PI is 72 degrees, so five petals close the circle. Petal 1 lies at
                // about (79.1, 89.4).
                const float a = static_cast<float>(i) * 0.4f * eng::PI_F;
                c.draw_circle(Vec2f(78 + 3.6f * std::cos(a), 86 + 3.6f * std::sin(a)), 2.8f, PaperStyle::PAPER_PINK);
            }
            c.draw_circle(Vec2f(78, 86), 1.8f, PaperStyle::GOLD);
            break;
        case Carry::POUCH:
            shape(c, {{69, 112}, {79, 112}, {84, 123}, {79, 130}, {69, 130}, {64, 123}}, PaperStyle::WARM_RED, 1.3f);
            stroke(c, {{68, 114}, {80, 114}}, 1.2f, PaperStyle::GOLD_DEEP);
            IconSvg::outlined_circle(c, Vec2f(74, 122), 3.0f, PaperStyle::GOLD, 1.0f);
            break;
        case Carry::CANE:
            // The points bend round at the top to form the handle, then run down to y = 147, level
            // with the robe's hem.
            rod(c, {{31, 101}, {27, 99}, {24, 102}, {21, 147}}, 2.6f, WOOD);
            break;
        case Carry::STONE:
            shape(c, {{12, 104}, {20, 97}, {34, 99}, {39, 110}, {32, 120}, {17, 119}}, color8(150, 128, 100), 1.4f);
            c.draw_circle(Vec2f(20, 104), 1.1f, color8(110, 92, 70));
            c.draw_circle(Vec2f(33, 114), 1.2f, color8(110, 92, 70));
            IconSvg::outlined_circle(c, Vec2f(27, 108), 4.0f, PaperStyle::JADE, 1.1f);
            c.draw_circle(Vec2f(25.8f, 106.8f), 1.2f, PaperStyle::JADE_HIGHLIGHT);
            break;
        case Carry::BRIEFCASE:
            stroke(c, ellipse(Vec2f(74, 113), 4.5f, 4.5f, eng::PI_F, 2.0f * eng::PI_F, 8), 1.6f);
            IconSvg::outlined_rect(c, eng::Rect2f(63, 113, 22, 16), color8(104, 68, 42), 1.3f);
            IconSvg::outlined_rect(c, eng::Rect2f(72, 116, 4, 3), PaperStyle::GOLD, 0.8f);
            break;
        case Carry::TORCH:
            // The beam's narrow end is the tip of the rod at (81, 97). It is painted first, so the
            // torch and its lens cover that point.
            c.draw_colored_polygon({{81, 97}, {92, 76}, {99, 84}}, Color(1.0, 0.91, 0.62, 0.55));
            rod(c, {{73, 110}, {81, 97}}, 3.6f, DARK_GREY);
            IconSvg::outlined_circle(c, Vec2f(81.5f, 96.5f), 2.2f, PaperStyle::PAPER, 0.9f);
            break;
        case Carry::CHISEL:
            rod(c, {{74, 112}, {75, 100}}, 3.0f, WOOD);
            shape(c, {{73.8f, 100}, {76.6f, 100}, {77, 90}, {75, 89}}, STEEL, 1.0f);
            // This look uses both hands: the chisel is in the right one and the piece being worked
            // is in the left.
            IconSvg::outlined_circle(c, Vec2f(26, 103), 4.6f, PaperStyle::JADE, 1.2f);
            c.draw_circle(Vec2f(24.8f, 101.8f), 1.3f, PaperStyle::JADE_HIGHLIGHT);
            break;
        case Carry::PHONE:
            IconSvg::outlined_rect(c, eng::Rect2f(69, 92, 11, 18), DARK_GREY, 1.2f);
            c.draw_rect(eng::Rect2f(71, 94, 7, 13), PaperStyle::PAPER_BLUE);
            c.draw_circle(Vec2f(76, 95.5f), 0.9f, PaperStyle::GOLD);
            break;
        case Carry::INGOT:
            // The round hump spans y = 101 to 111. The boat shape painted next covers it from y =
            // 108 down, so only the top shows.
            IconSvg::outlined_circle(c, Vec2f(74, 106), 5, PaperStyle::GOLD, 1.2f);
            shape(c, {{60, 103}, {66, 108}, {82, 108}, {88, 103}, {84, 116}, {64, 116}}, PaperStyle::GOLD, 1.3f);
            stroke(c, {{67, 111}, {80, 111}}, 1.0f, color8(255, 240, 190));
            break;
        case Carry::BEADS:
            // The arc is a full turn that starts and ends at the top, (74, 110), so the loop
            // closes on itself just under the hand. The tassel starts at the bottom bead, y = 120
            // + 10 = 130.
            for (const Vec2f& p : ellipse(Vec2f(74, 120), 6.5f, 10, -0.5f * eng::PI_F, 1.5f * eng::PI_F, 13)) {
                IconSvg::outlined_circle(c, p, 1.9f, color8(150, 74, 44), 0.7f);
            }
            shape(c, {{72.5f, 130}, {75.5f, 130}, {77, 138}, {71, 138}}, PaperStyle::WARM_RED, 1.0f);
            break;
        case Carry::HANDBAG:
            stroke(c, ellipse(Vec2f(26, 109), 6, 8, eng::PI_F, 2.0f * eng::PI_F, 10), 1.8f);
            shape(c, {{15, 109}, {37, 109}, {39, 125}, {13, 125}}, color8(120, 36, 44), 1.3f);
            IconSvg::outlined_rect(c, eng::Rect2f(23.5f, 111, 5, 3.4f), PaperStyle::GOLD, 0.8f);
            break;
        case Carry::GROCERIES:
            // A cloth shopping bag with a leek, a cabbage and a tomato showing over its rim.
            rod(c, {{71, 124}, {81, 88}}, 2.8f, color8(120, 180, 90));
            shape(c, {{81, 88}, {85, 81}, {83, 90}}, color8(80, 150, 70), 1.0f);
            IconSvg::outlined_circle(c, Vec2f(79, 114), 6.5f, color8(178, 214, 146), 1.3f);
            IconSvg::outlined_circle(c, Vec2f(68.5f, 115), 4.2f, PaperStyle::WARM_RED, 1.2f);
            stroke(c, ellipse(Vec2f(74, 116), 6, 8, eng::PI_F, 2.0f * eng::PI_F, 8), 1.4f);
            shape(c, {{63, 116}, {86, 116}, {84, 133}, {65, 133}}, PaperStyle::PAPER_BLUE, 1.3f);
            for (float x : {69.0f, 74.5f, 80.0f}) stroke(c, {{x, 118}, {x, 131}}, 0.7f, Color(0, 0, 0, 0.25));
            break;
        case Carry::BUBBLE_TEA:
            rod(c, {{76, 97}, {80, 85}}, 1.6f, PaperStyle::PAPER_PINK);
            shape(c, {{68, 98}, {81, 98}, {79, 117}, {70, 117}}, color8(226, 196, 156), 1.3f);
            for (float x : {72.0f, 75.0f, 78.0f}) c.draw_circle(Vec2f(x, 114), 1.3f, color8(60, 40, 30));
            // The lid is painted last to cover the cup's rim at y = 98 and the foot of the straw
            // at y = 97.
            IconSvg::outlined_rect(c, eng::Rect2f(67, 96, 15, 3), PaperStyle::PAPER, 1.0f);
            break;
        case Carry::THERMOS:
            IconSvg::outlined_rect(c, eng::Rect2f(70, 97, 10, 24), color8(150, 162, 172), 1.3f);
            IconSvg::outlined_rect(c, eng::Rect2f(69, 93, 12, 5), DARK_GREY, 1.1f);
            stroke(c, {{72.5f, 101}, {72.5f, 117}}, 1.2f, Color(1, 1, 1, 0.6));
            break;
        case Carry::SHOPPING:
            // The pink bag stands behind: the front bag spans x = 64 to 81 and covers its left
            // part along with the overlap from x = 73.
            IconSvg::outlined_rect(c, eng::Rect2f(73, 108, 15, 18), PaperStyle::PAPER_PINK, 1.2f);
            stroke(c, ellipse(Vec2f(74, 113), 4, 4, eng::PI_F, 2.0f * eng::PI_F, 8), 1.4f);
            IconSvg::outlined_rect(c, eng::Rect2f(64, 113, 17, 19), PaperStyle::PAPER_WARM, 1.2f);
            IconSvg::outlined_circle(c, Vec2f(72.5f, 123), 3, PaperStyle::JADE, 0.9f);
            break;
        case Carry::PINWHEEL: {
            rod(c, {{74, 114}, {80, 84}}, 1.8f, WOOD);
            const Color blades[] = {PaperStyle::PAPER_PINK, PaperStyle::PAPER_BLUE, PaperStyle::GOLD, PaperStyle::JADE};
            const Vec2f hub(80, 82);
            for (int i = 0; i < 4; ++i) {
                // The blades are a quarter turn apart, and the extra 0.1 PI tilts the wheel by 18
                // degrees. Blade 0 has its tip at about (93.3, 86.3) and its shorter corner at
                // about (82.6, 90.1). The loop count must match the number of blade colours.
                const float a = (static_cast<float>(i) * 0.5f + 0.1f) * eng::PI_F;
                const Vec2f tip = hub + Vec2f(std::cos(a), std::sin(a)) * 14.0f;
                const Vec2f side = hub + Vec2f(std::cos(a + 0.3f * eng::PI_F), std::sin(a + 0.3f * eng::PI_F)) * 8.5f;
                shape(c, {hub, tip, side}, blades[i], 1.0f);
            }
            IconSvg::outlined_circle(c, hub, 1.6f, PaperStyle::WARM_RED, 0.8f);
            break;
        }
        case Carry::ROSES:
            // The wrapping comes first, so that the flowers overlap its upper edge.
            shape(c, {{66, 100}, {86, 96}, {76, 124}}, PaperStyle::PAPER, 1.3f);
            for (const Vec2f& p : {Vec2f(70, 97), Vec2f(77, 93), Vec2f(83, 97), Vec2f(76, 100)}) {
                IconSvg::outlined_circle(c, p, 3.6f, ROSE_RED, 1.0f);
                // Three quarters of a circle, left open to suggest a curled petal.
                stroke(c, ellipse(p, 1.5f, 1.5f, 0, 1.5f * eng::PI_F, 6), 0.7f, color8(120, 20, 30));
            }
            break;
        case Carry::BOOK:
            IconSvg::outlined_rect(c, eng::Rect2f(13, 100, 20, 26), color8(70, 90, 120), 1.3f);
            IconSvg::outlined_rect(c, eng::Rect2f(25, 103, 5, 13), PaperStyle::PAPER, 0.8f);
            for (float y : {104.0f, 110.0f, 116.0f, 122.0f}) stroke(c, {{13, y}, {16, y}}, 0.8f, PaperStyle::PAPER);
            break;
        case Carry::SELFIE:
            // The stick runs from the hand to (89, 74), the lower edge of the phone, which spans y
            // = 56 to 74.
            rod(c, {{74, 106}, {89, 74}}, 1.6f, STEEL);
            IconSvg::outlined_rect(c, eng::Rect2f(84, 56, 11, 18), DARK_GREY, 1.2f);
            c.draw_rect(eng::Rect2f(86, 58, 7, 13), PaperStyle::PAPER_PINK);
            c.draw_circle(Vec2f(89.5f, 64.5f), 1.6f, PaperStyle::WARM_RED);
            break;
        case Carry::GIFT:
            IconSvg::outlined_rect(c, eng::Rect2f(63, 104, 22, 18), PaperStyle::WARM_RED, 1.3f);
            // Both ribbons are centred on the box: 72.5 + 1.5 = 74 matches 63 + 11, and 111.5 +
            // 1.5 = 113 matches 104 + 9. They need new numbers when the box changes size.
            c.draw_rect(eng::Rect2f(72.5f, 104, 3, 18), PaperStyle::GOLD);
            c.draw_rect(eng::Rect2f(63, 111.5f, 22, 3), PaperStyle::GOLD);
            for (float dx : {-3.4f, 3.4f}) IconSvg::outlined_circle(c, Vec2f(74 + dx, 102), 3, PaperStyle::GOLD, 1.0f);
            break;
        case Carry::ROUND_FAN:
            rod(c, {{74, 112}, {74, 100}}, 2.0f, WOOD);
            // The disc reaches down to y = 101 and so covers the top end of the handle at y = 100.
            IconSvg::outlined_circle(c, Vec2f(74, 91), 10, PaperStyle::PAPER, 1.3f);
            stroke(c, {{67, 96}, {72, 90}, {79, 86}}, 0.9f, WOOD);
            for (const Vec2f& p : {Vec2f(72, 89), Vec2f(77, 87.5f), Vec2f(70, 93)}) c.draw_circle(p, 1.6f, PaperStyle::PAPER_PINK);
            break;
    }
}

// The keepsakes of the later stages: a jade pendant from the regular stage on, a gold hairpin and a
// warm halo at the treasured stage.
void keepsakes_behind(Canvas& c, int stage) {
    // The test is a threshold, as in keepsakes_front(). The halo has to be painted before the
    // figure, or its tint would lie over the face.
    if (stage >= 4) {
        c.draw_circle(Vec2f(50, 40), 30, Color(0.89, 0.65, 0.17, 0.28));
        c.draw_polyline(ellipse(Vec2f(50, 40), 30, 30, 0, 2.0f * eng::PI_F, 40), PaperStyle::GOLD_DEEP, 1.0f, true);
    }
}

void keepsakes_front(Canvas& c, int stage) {
    // A later stage keeps what an earlier one gave, so stage 4 has both the pendant and the
    // hairpin. The cord starts at y = 102, the lower edge of the sash.
    if (stage >= 2) {
        stroke(c, {{46, 102}, {50, 112}, {54, 102}}, 0.9f);
        IconSvg::outlined_circle(c, Vec2f(50, 116), 4.5f, PaperStyle::JADE, 1.2f);
        c.draw_circle(Vec2f(48.6f, 114.6f), 1.2f, PaperStyle::JADE_HIGHLIGHT);
    }
    if (stage >= 4) {
        stroke(c, {{36, 26}, {60, 20}}, 2.0f, PaperStyle::GOLD_DEEP);
        IconSvg::outlined_circle(c, Vec2f(61, 20), 2.8f, PaperStyle::GOLD, 1.0f);
    }
}

// The carried thing hangs at the hands, below a portrait's frame, where only its top would show cut off.
void draw_figure(Canvas& c, const Look& look, int stage, bool with_carried) {
    // The order matters throughout: the shadow lies under the robe, the face covers the back hair,
    // the front hair covers the forehead and the hat covers the hair. Keepsakes come last, so the
    // pendant and the hairpin stay on top.
    keepsakes_behind(c, stage);
    c.draw_colored_polygon(ellipse(Vec2f(50, 149), 36, 5, 0, 2.0f * eng::PI_F, 24), SHADOW);
    back_hair(c, look);
    robe(c, look);
    face(c, look);
    front_hair(c, look);
    hat(c, look);
    if (with_carried) carried(c, look);
    keepsakes_front(c, stage);
}

// The design space scaled to fit the picture and centred.
void standing(Canvas& c, const Vec2f& size, const Look& look, int stage) {
    // The smaller ratio wins, so the whole figure fits without distortion. For a 200 x 400 picture
    // the ratios are 2 and about 2.56, so the scale is 2, the drawing takes 200 x 312 and the
    // offset is (0, 44).
    const float scale = std::min(size.x / DESIGN.x, size.y / DESIGN.y);
    const Vec2f offset = (size - DESIGN * scale) / 2.0f;
    c.push_transform(Transform2D(Vec2f(scale, 0), Vec2f(0, scale), offset));
    draw_figure(c, look, stage, true);
    // Each push needs its pop, or whatever is drawn next on this canvas would inherit the figure's
    // scale and offset.
    c.pop_transform();
}

// Head and shoulders on a round paper ground.
void portrait(Canvas& c, const Vec2f& size, const Look& look) {
    const float side = std::min(size.x, size.y);
    // The radius stops 2 short of the edge to leave room for the outline, which is 2 wide.
    IconSvg::outlined_circle(c, size / 2.0f, side / 2.0f - 2.0f, PaperStyle::PAPER_COOL, 2.0f);
    constexpr float FRAME_TOP = 10.0f;
    constexpr float FRAME_SIDE = 64.0f;
    const float scale = side / FRAME_SIDE;
    // Shows a window of 64 x 64 design units from (18, 10), centred on x = 50 and ending at y =
    // 74. With a side of 128 the scale is 2 and the head's centre (50, 41) lands at (64, 62). The
    // offsets assume a square picture, which is what pictures() asks for.
    c.push_transform(Transform2D(Vec2f(scale, 0), Vec2f(0, scale), Vec2f(-18.0f * scale, -FRAME_TOP * scale)));
    draw_figure(c, look, 0, false);
    c.pop_transform();
}

}  // namespace

// The result holds 8 * 4 = 32 core pictures, one portrait and three standing figures for each
// look, and 20 * 2 = 40 for the passers-by, 72 in all.
std::vector<UiArt::Picture> CharacterArt::pictures() {
    std::vector<UiArt::Picture> out;
    const auto add_portrait = [&out](const Look& look) {
        // The callback captures its own copy of the look, so it stays valid after this function
        // returns.
        out.push_back({"assets/ui/portraits/" + std::string(look.id) + ".png", PORTRAIT_SIZE, PORTRAIT_SIZE,
                       [look](Canvas& c, const Vec2f& size) { portrait(c, size, look); }});
    };
    const auto add_standing = [&out](const Look& look, const std::string& path, int stage) {
        out.push_back({path, STANDING_WIDTH, STANDING_HEIGHT,
                       [look, stage](Canvas& c, const Vec2f& size) { standing(c, size, look, stage); }});
    };
    for (const Look& look : CORE_LOOKS) {
        const std::string id = look.id;
        add_portrait(look);
        // These stages match the thresholds in the keepsake functions: none, pendant, then pendant
        // with hairpin and halo. Stage 2 of collector_mo_lan goes to
        // assets/ui/standing/core8/l2/collector_mo_lan_l2.png.
        for (int stage : {0, 2, 4}) {
            add_standing(look,
                         "assets/ui/standing/core8/l" + std::to_string(stage) + "/" + id + "_l" +
                             std::to_string(stage) + ".png",
                         stage);
        }
    }
    // The passers-by have one standing figure each, at the first stage.
    for (const Look& look : PASSER_LOOKS) {
        add_portrait(look);
        add_standing(look, "assets/ui/standing/" + std::string(look.id) + ".png", 0);
    }
    return out;
}

}  // namespace lm
