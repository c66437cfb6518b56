/*
 * Turns the stone's block statistics into tinted rectangles fitted to the area the bound view
 * reports. Once ready, the control asks for a redraw on every process step, and _draw reads the
 * shared stone afresh, so changes made to it in place appear without another bind or set_stone.
 * Drawing takes two passes over the blocks, because the highest potential must be known before any
 * block can be coloured against it; the grid goes on top.
 */
#include "ui/common/value_matrix_overlay.h"

#include <algorithm>

#include "engine/core/numbers.h"
#include "engine/ui/canvas.h"
#include "ui/common/stone_view.h"

namespace lm {

using eng::Rect2f;
using eng::Vec2f;

ValueMatrixOverlay::ValueMatrixOverlay(std::string name) : eng::Control(std::move(name)) {
    set_mouse_filter(eng::MouseFilter::IGNORE);
}

void ValueMatrixOverlay::bind(eng::Control* view, std::shared_ptr<const StoneData> new_stone) {
    // Held weakly, so the overlay does not keep the view alive.
    stone_view = eng::WeakRef<eng::Control>(view);
    stone = std::move(new_stone);
    queue_redraw();
}

void ValueMatrixOverlay::set_stone(std::shared_ptr<const StoneData> new_stone) {
    stone = std::move(new_stone);
    queue_redraw();
}

void ValueMatrixOverlay::_ready() { set_process(true); }

void ValueMatrixOverlay::_process(double delta) {
    (void)delta;
    queue_redraw();
}

int64_t ValueMatrixOverlay::block_potential(const StoneBlockStats& block) {
    return block.bo_count + block.nuo_count + block.dou_count + block.color_band_count;
}

eng::Color ValueMatrixOverlay::block_color(const StoneBlockStats& block, int64_t max_potential) {
    if (!block.big_crack_refs.empty()) return BIG_CRACK_COLOR;
    if (!block.small_crack_refs.empty()) return SMALL_CRACK_COLOR;
    const int64_t potential = block_potential(block);
    if (potential > 0) {
        // With 3 against a richest block of 6, t is 0.5, giving green 0.75 and alpha 0.475.
        const double t = eng::clampf(static_cast<double>(potential) / static_cast<double>(std::max<int64_t>(1, max_potential)), 0.0, 1.0);
        return eng::Color(0.1, 0.5 + 0.5 * t, 0.2, 0.3 + 0.35 * t);
    }
    return EMPTY_BLOCK_COLOR;
}

void ValueMatrixOverlay::_draw(eng::Canvas& canvas) {
    if (!stone || stone->block_stats.empty()) return;
    const int64_t w = StoneData::block_count_x();
    const int64_t h = StoneData::block_count_y();
    if (w <= 0 || h <= 0) return;

    Rect2f area(Vec2f(), size());
    // Without a live StoneView the overlay's own area stays in use. The view's rectangle is used
    // unconverted, so both controls must share an origin and scale.
    if (const auto* view = dynamic_cast<const StoneView*>(stone_view.get())) area = view->current_stone_rect_in_view();
    const float bw = area.size.x / static_cast<float>(w);
    const float bh = area.size.y / static_cast<float>(h);
    // Written as a negation so that NaN is turned away too.
    if (!(bw > 0.0f) || !(bh > 0.0f)) return;

    int64_t max_potential = 0;
    for (const StoneBlockStats& block : stone->block_stats) max_potential = std::max(max_potential, block_potential(block));
    if (max_potential <= 0) max_potential = 1;

    const std::vector<StoneBlockStats>& blocks = stone->block_stats;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Blocks are stored row by row: with w = 10, index 23 is column 3, row 2.
        const int64_t column = static_cast<int64_t>(i) % w;
        const int64_t row = static_cast<int64_t>(i) / w;
        const Vec2f origin = area.position + Vec2f(static_cast<float>(column) * bw, static_cast<float>(row) * bh);
        // The extra half pixel overlaps the neighbours and hides seams at fractional block sizes.
        canvas.draw_rect(Rect2f(origin, Vec2f(bw + 0.5f, bh + 0.5f)), block_color(blocks[i], max_potential), true);
    }
    if (!show_grid) return;
    for (int64_t k = 0; k <= w; ++k) {
        const float x = area.position.x + static_cast<float>(k) * bw;
        canvas.draw_line(Vec2f(x, area.position.y), Vec2f(x, area.position.y + area.size.y), GRID_COLOR, 1.0f);
    }
    for (int64_t k = 0; k <= h; ++k) {
        const float y = area.position.y + static_cast<float>(k) * bh;
        canvas.draw_line(Vec2f(area.position.x, y), Vec2f(area.position.x + area.size.x, y), GRID_COLOR, 1.0f);
    }
}

}  // namespace lm
