// The two-segment switch "刮石" / "下模制作" over the bottom of the processing stone panel: a pill track
// with a jade thumb on the active half. The craft segment stays locked (greyed, yet pressable, showing
// why) until the stone is fully open; a processed stone shows two inactive "已制作" halves. The row it
// lives in is anchored to the panel's bottom edge, and the mould slot above it.
#pragma once

#include <functional>
#include <memory>

#include "engine/ui/button.h"
#include "engine/ui/control.h"

namespace lm {

class StoneData;

class ProcessingModeSwitch {
public:
    static constexpr float WIDTH = 344.0f;
    static constexpr float HEIGHT = 58.0f;
    static constexpr float PADDING = 5.0f;
    static constexpr float BOTTOM_MARGIN = 12.0f;
    static constexpr float MOLD_BAR_HEIGHT = 86.0f;
    static constexpr float SLOT_SIDE_MARGIN = 12.0f;
    static constexpr float SLOT_SWITCH_GAP = 6.0f;
    static constexpr int ROW_LAYER = 90;
    static constexpr int SLOT_LAYER = 70;
    static constexpr int SEGMENT_FONT_SIZE = 24;
    static constexpr const char* ROW_NAME = "ProcessingModeSwitchRow";
    static constexpr const char* CRAFT_SEGMENT_NAME = "TutorialTargetCraftToggle";

    // What the segments do; each runs after the click.
    struct Actions {
        std::function<void()> click;
        std::function<void()> to_scratch;
        std::function<void()> to_craft;
        std::function<void()> craft_locked;
    };

    // Cutting waits until the stone is fully open.
    static bool craft_locked(const StoneData& stone);

    // The row for the stone in the mode, anchored at once.
    static std::unique_ptr<eng::Control> build_row(const StoneData& stone, bool is_craft, const Actions& actions);
    // The row across its parent's width, 12 above the bottom and 58 high.
    static void anchor_row(eng::Control& row);
    // The mould slot across the parent less 12 a side, its bottom 76 above the parent's bottom, 86 high.
    static void anchor_slot(eng::Control& slot);

private:
    enum class SegmentLook { ACTIVE, LOCKED, AVAILABLE };
    static std::unique_ptr<eng::Button> _segment(const char* text, SegmentLook look, std::function<void()> action,
                                                 const Actions& actions);
};

}  // namespace lm
