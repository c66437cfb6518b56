// The wooden display shelf of the sell phase: one tile per piece on display in a three-column grid that
// scrolls vertically (always from the top after a rebuild), the tile the current customer wants marked
// in red, and the thumbnail size rule the tiles use.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/vec2f.h"

namespace eng {
class Control;
}

namespace lm {

class JewelryData;
struct RunState;

class SellShelf {
public:
    SellShelf() = delete;

    static constexpr float PC_TILE_WIDTH = 176.0f;
    static constexpr float TILE_HEIGHT = 164.0f;
    static constexpr double THUMB_MAX_LONG = 132.0;
    static constexpr double THUMB_MAX_SHORT = 100.0;
    static constexpr int COLUMNS = 3;
    static constexpr int PORTRAIT_HEIGHT = 670;
    static constexpr double PC_HEIGHT_RATIO = 0.58;
    static constexpr double PC_HEIGHT_MIN = 360.0;
    static constexpr double PC_HEIGHT_MAX = 480.0;
    static constexpr const char* FOOTER_TEXT = "—— z o z a ——";

    // The shelf's height for the layout: 0.58 of the viewport height clamped to 360..480 on the desktop
    // (the design height when the viewport has none), else the portrait height.
    static int shelf_height(bool pc_landscape, eng::Vec2f viewport);
    // Width and height of a piece's thumbnail within the long and short limits: a square for the
    // diagonal hairpin, else the product picture's aspect (1 without one), sides rounded.
    static eng::Vec2f thumb_size_for_jewelry(const JewelryData* jewelry, double max_long, double max_short);
    // A width-over-height aspect fitted to the limits: the long side along the longer axis, shrunk so the
    // other stays within the short limit.
    static eng::Vec2f thumb_size_for_aspect(double aspect, double max_long, double max_short);

    // The shelf at least `height` high.
    static std::unique_ptr<eng::Control> build_wood_shelf(const RunState& state, bool pc_landscape, int height);
    static std::unique_ptr<eng::Control> build_shelf_tile(const std::shared_ptr<const JewelryData>& jewelry, bool focused,
                                                          bool pc_landscape);
};

}  // namespace lm
