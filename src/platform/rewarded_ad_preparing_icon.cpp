#include "platform/rewarded_ad_preparing_icon.h"

#include <algorithm>
#include <vector>

#include "engine/ui/canvas.h"

namespace lm {

namespace {

const eng::Color SCREEN_RED(0.76, 0.2, 0.16, 1.0);
const eng::Color FRAME_GOLD(0.83, 0.64, 0.26, 1.0);
const eng::Color PLAY_LIGHT(0.99, 0.95, 0.88, 1.0);
const eng::Color INK(0.17, 0.14, 0.13, 1.0);

}  // namespace

RewardedAdPreparingIcon::RewardedAdPreparingIcon() : eng::Control("RewardedAdPreparingIcon") {
    set_mouse_filter(eng::MouseFilter::IGNORE);
}

void RewardedAdPreparingIcon::_draw(eng::Canvas& canvas) {
    const eng::Vec2f area = size();
    const float scale = std::min(area.x, area.y) / DESIGN_SIZE;
    if (scale <= 0.0f) return;
    // Centred in the control, drawn in the 64 x 64 design square.
    const eng::Vec2f origin((area.x - DESIGN_SIZE * scale) * 0.5f, (area.y - DESIGN_SIZE * scale) * 0.5f);
    auto at = [&](float x, float y) { return eng::Vec2f(origin.x + x * scale, origin.y + y * scale); };
    auto box = [&](float x, float y, float w, float h) {
        return eng::Rect2f(at(x, y), eng::Vec2f(w * scale, h * scale));
    };

    // Stand: a short neck and the line it rests on.
    canvas.draw_rect(box(28, 46, 8, 7), FRAME_GOLD);
    canvas.draw_line(at(16, 55), at(48, 55), FRAME_GOLD, 4.0f * scale, true);
    // Screen in its frame, with a thin ink outline so it reads on a light card.
    canvas.draw_rect(box(5, 12, 50, 36), FRAME_GOLD);
    canvas.draw_rect(box(9, 16, 42, 28), SCREEN_RED);
    canvas.draw_rect(box(5, 12, 50, 36), INK, false, 1.5f * scale);
    // Play triangle.
    canvas.draw_colored_polygon({at(25, 22), at(25, 38), at(38, 30)}, PLAY_LIGHT);
    // Sparkle at the upper right corner: a dot with a small cross.
    const eng::Vec2f spark = at(55, 11);
    canvas.draw_line(at(55, 3), at(55, 19), FRAME_GOLD, 2.2f * scale, true);
    canvas.draw_line(at(47, 11), at(63, 11), FRAME_GOLD, 2.2f * scale, true);
    canvas.draw_circle(spark, 3.2f * scale, FRAME_GOLD);
}

}  // namespace lm
