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
constexpr float LINE = 1.6f;
constexpr Color SHADOW{0, 0, 0, 0.16};
constexpr Color SKIN = color8(244, 214, 182);
constexpr Color SKIN_SHADE = color8(226, 186, 150);
constexpr Color CHEEK{0.86, 0.42, 0.36, 0.35};

enum class Hair { BUN, LONG, SHORT, TAIL };
enum class Carry { FAN, SCROLL, ABACUS, LOUPE, BASKET, UMBRELLA, TEAPOT, FLOWER };

struct Look {
    const char* id;
    Color robe;
    Color robe_shade;
    Color sash;
    Color hair;
    Hair style;
    Carry carry;
};

// One look per core character, in display order.
const Look LOOKS[] = {
    {"collector_su_ling", color8(70, 92, 128), color8(50, 68, 98), color8(212, 224, 236), color8(34, 30, 36), Hair::LONG, Carry::FAN},
    {"collector_mo_lan", color8(58, 58, 62), color8(40, 40, 44), color8(178, 58, 46), color8(26, 24, 26), Hair::BUN, Carry::LOUPE},
    {"collector_tang_fei", color8(150, 52, 48), color8(116, 38, 34), color8(227, 165, 44), color8(60, 34, 26), Hair::TAIL, Carry::ABACUS},
    {"collector_shen_qinghe", color8(96, 112, 84), color8(72, 86, 62), color8(239, 217, 164), color8(88, 88, 92), Hair::SHORT, Carry::SCROLL},
    {"customer_ji_sha", color8(226, 170, 178), color8(196, 136, 146), color8(255, 248, 224), color8(44, 30, 28), Hair::TAIL, Carry::FLOWER},
    {"customer_ye_cheng", color8(110, 160, 190), color8(80, 128, 160), color8(244, 231, 197), color8(48, 36, 30), Hair::SHORT, Carry::UMBRELLA},
    {"customer_liang_yue", color8(226, 196, 120), color8(196, 162, 88), color8(92, 183, 116), color8(40, 28, 24), Hair::BUN, Carry::TEAPOT},
    {"customer_bai_zhi", color8(236, 232, 218), color8(206, 200, 184), color8(95, 150, 130), color8(30, 28, 30), Hair::LONG, Carry::BASKET},
};

Points ellipse(Vec2f centre, float rx, float ry, float from, float to, int steps) {
    return UiArt::ellipse(centre, rx, ry, from, to, steps);
}

void shape(Canvas& c, const Points& points, const Color& fill, float width = LINE) {
    IconSvg::outlined_polygon(c, points, fill, width);
}

void stroke(Canvas& c, const Points& points, float width = LINE, const Color& color = IconSvg::STROKE) {
    c.draw_polyline(points, color, width, true);
}

void back_hair(Canvas& c, const Look& look) {
    if (look.style == Hair::LONG) shape(c, {{35, 34}, {65, 34}, {69, 76}, {60, 82}, {40, 82}, {31, 76}}, look.hair);
    if (look.style == Hair::TAIL) shape(c, {{60, 30}, {72, 36}, {74, 66}, {68, 72}, {64, 44}}, look.hair);
}

void front_hair(Canvas& c, const Look& look) {
    const Points cap = ellipse(Vec2f(50, 38), 16, 15, eng::PI_F, 2.0f * eng::PI_F, 18);
    Points fringe = cap;
    switch (look.style) {
        case Hair::SHORT: fringe.insert(fringe.end(), {{66, 44}, {58, 33}, {46, 36}, {38, 33}, {34, 44}}); break;
        case Hair::BUN:
            IconSvg::outlined_circle(c, Vec2f(50, 19), 7.5f, look.hair, LINE);
            fringe.insert(fringe.end(), {{66, 40}, {52, 31}, {34, 40}});
            break;
        case Hair::LONG: fringe.insert(fringe.end(), {{66, 46}, {62, 34}, {50, 30}, {38, 34}, {34, 46}}); break;
        case Hair::TAIL:
            IconSvg::outlined_circle(c, Vec2f(63, 27), 4.0f, look.sash, 1.2f);
            fringe.insert(fringe.end(), {{66, 42}, {54, 32}, {44, 36}, {34, 42}});
            break;
    }
    shape(c, fringe, look.hair);
}

void face(Canvas& c) {
    c.draw_rect(eng::Rect2f(45, 50, 10, 12), SKIN_SHADE);
    IconSvg::outlined_circle(c, Vec2f(50, 41), 14, SKIN, LINE);
    stroke(c, {{42.5f, 43}, {46.5f, 43}}, 1.6f);
    stroke(c, {{53.5f, 43}, {57.5f, 43}}, 1.6f);
    c.draw_circle(Vec2f(42, 48), 2.4f, CHEEK);
    c.draw_circle(Vec2f(58, 48), 2.4f, CHEEK);
    stroke(c, ellipse(Vec2f(50, 48.5f), 3, 1.6f, 0.15f * eng::PI_F, 0.85f * eng::PI_F, 6), 1.2f);
}

void robe(Canvas& c, const Look& look) {
    // Sleeves behind, the robe, its shaded fold, the crossed collar and the sash.
    shape(c, {{32, 64}, {20, 104}, {30, 110}, {38, 80}}, look.robe_shade);
    shape(c, {{68, 64}, {80, 104}, {70, 110}, {62, 80}}, look.robe_shade);
    shape(c, {{36, 60}, {64, 60}, {74, 100}, {82, 148}, {18, 148}, {26, 100}}, look.robe);
    c.draw_colored_polygon({{52, 98}, {64, 98}, {72, 146}, {56, 146}}, Color(0, 0, 0, 0.12));
    stroke(c, {{40, 60}, {56, 82}});
    stroke(c, {{60, 60}, {48, 76}});
    shape(c, {{27, 94}, {73, 94}, {74, 102}, {26, 102}}, look.sash, 1.3f);
    // Hands at the ends of the sleeves.
    IconSvg::outlined_circle(c, Vec2f(26, 108), 4.2f, SKIN, 1.3f);
    IconSvg::outlined_circle(c, Vec2f(74, 108), 4.2f, SKIN, 1.3f);
}

void carried(Canvas& c, const Look& look) {
    const Color paper = PaperStyle::PAPER;
    switch (look.carry) {
        case Carry::FAN: {
            Points fan = ellipse(Vec2f(74, 108), 16, 16, -0.95f * eng::PI_F, -0.45f * eng::PI_F, 10);
            fan.insert(fan.begin(), Vec2f(74, 108));
            shape(c, fan, paper, 1.3f);
            for (float a : {-0.85f, -0.7f, -0.55f}) {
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
                const float a = static_cast<float>(i) * 0.4f * eng::PI_F;
                c.draw_circle(Vec2f(78 + 3.6f * std::cos(a), 86 + 3.6f * std::sin(a)), 2.8f, PaperStyle::PAPER_PINK);
            }
            c.draw_circle(Vec2f(78, 86), 1.8f, PaperStyle::GOLD);
            break;
    }
}

// The keepsakes of the later stages: a jade pendant from the regular stage on, a gold hairpin and a
// warm halo at the treasured stage.
void keepsakes_behind(Canvas& c, int stage) {
    if (stage >= 4) {
        c.draw_circle(Vec2f(50, 40), 30, Color(0.89, 0.65, 0.17, 0.28));
        c.draw_polyline(ellipse(Vec2f(50, 40), 30, 30, 0, 2.0f * eng::PI_F, 40), PaperStyle::GOLD_DEEP, 1.0f, true);
    }
}

void keepsakes_front(Canvas& c, int stage) {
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

void draw_figure(Canvas& c, const Look& look, int stage) {
    keepsakes_behind(c, stage);
    c.draw_colored_polygon(ellipse(Vec2f(50, 149), 36, 5, 0, 2.0f * eng::PI_F, 24), SHADOW);
    back_hair(c, look);
    robe(c, look);
    face(c);
    front_hair(c, look);
    carried(c, look);
    keepsakes_front(c, stage);
}

// The design space scaled to fit the picture and centred.
void standing(Canvas& c, const Vec2f& size, const Look& look, int stage) {
    const float scale = std::min(size.x / DESIGN.x, size.y / DESIGN.y);
    const Vec2f offset = (size - DESIGN * scale) / 2.0f;
    c.push_transform(Transform2D(Vec2f(scale, 0), Vec2f(0, scale), offset));
    draw_figure(c, look, stage);
    c.pop_transform();
}

// Head and shoulders on a round paper ground.
void portrait(Canvas& c, const Vec2f& size, const Look& look) {
    const float side = std::min(size.x, size.y);
    IconSvg::outlined_circle(c, size / 2.0f, side / 2.0f - 2.0f, PaperStyle::PAPER_COOL, 2.0f);
    constexpr float FRAME_TOP = 10.0f;
    constexpr float FRAME_SIDE = 64.0f;
    const float scale = side / FRAME_SIDE;
    c.push_transform(Transform2D(Vec2f(scale, 0), Vec2f(0, scale), Vec2f(-18.0f * scale, -FRAME_TOP * scale)));
    draw_figure(c, look, 0);
    c.pop_transform();
}

}  // namespace

std::vector<UiArt::Picture> CharacterArt::pictures() {
    std::vector<UiArt::Picture> out;
    for (const Look& look : LOOKS) {
        const std::string id = look.id;
        out.push_back({"assets/ui/portraits/" + id + ".png", PORTRAIT_SIZE, PORTRAIT_SIZE,
                       [look](Canvas& c, const Vec2f& size) { portrait(c, size, look); }});
        for (int stage : {0, 2, 4}) {
            const std::string path =
                "assets/ui/standing/core8/l" + std::to_string(stage) + "/" + id + "_l" + std::to_string(stage) + ".png";
            out.push_back({path, STANDING_WIDTH, STANDING_HEIGHT,
                           [look, stage](Canvas& c, const Vec2f& size) { standing(c, size, look, stage); }});
        }
    }
    return out;
}

}  // namespace lm
