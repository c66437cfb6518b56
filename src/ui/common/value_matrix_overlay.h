// A debug layer over a stone view that tints every scratch block of the stone by what it hides (big
// crack, small crack, or jade content relative to the richest block) and draws the block grid, exactly
// over the stone as the view shows it, opened or not. It redraws every frame, so it follows scratching,
// zoom and pan by itself. The main screen lays it over the processing view while its debug switch is on.
#pragma once

#include <memory>

#include "data/stone_data.h"
#include "engine/core/color.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"

namespace lm {

class ValueMatrixOverlay : public eng::Control {
public:
    static constexpr eng::Color BIG_CRACK_COLOR{1.0, 0.0, 0.0, 0.55};
    static constexpr eng::Color SMALL_CRACK_COLOR{1.0, 0.4, 0.2, 0.4};
    static constexpr eng::Color EMPTY_BLOCK_COLOR{0.5, 0.5, 0.5, 0.08};
    static constexpr eng::Color GRID_COLOR{0.0, 0.0, 0.0, 0.18};

    explicit ValueMatrixOverlay(std::string name = "ValueMatrixOverlay");
    const char* class_name() const override { return "ValueMatrixOverlay"; }

    std::shared_ptr<const StoneData> stone;
    // The view whose drawn stone rectangle the tint follows; any control, but only a stone view offers one.
    eng::WeakRef<eng::Control> stone_view;
    bool show_grid = true;

    void bind(eng::Control* view, std::shared_ptr<const StoneData> new_stone);
    void set_stone(std::shared_ptr<const StoneData> new_stone);

    // The colour of one block: cracks first, then its potential against the richest block's.
    static eng::Color block_color(const StoneBlockStats& block, int64_t max_potential);
    static int64_t block_potential(const StoneBlockStats& block);

protected:
    void _ready() override;
    void _process(double delta) override;
    void _draw(eng::Canvas& canvas) override;
};

}  // namespace lm
