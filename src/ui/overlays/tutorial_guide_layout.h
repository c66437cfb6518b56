// Where the tutorial guide's pieces go, in the overlay's coordinates: the hole around the target, the
// focus over a stone view, the hand beside the anchor and the card placed by scoring candidate spots.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/rect2f.h"

namespace lm {

class TutorialGuideLayout {
public:
    static constexpr float CARD_WIDTH = 320.0f;
    static constexpr float CARD_MIN_WIDTH = 280.0f;
    static constexpr float CARD_MIN_HEIGHT = 96.0f;
    static constexpr float CARD_EDGE_MARGIN = 14.0f;
    static constexpr float CARD_TARGET_GAP = 18.0f;
    static constexpr float CARD_BOTTOM_RESERVED_HEIGHT = 86.0f;
    static constexpr float CARD_TOP_RESERVED_HEIGHT = 86.0f;
    static constexpr float STONE_FOCUS_RATIO = 0.46f;
    static constexpr float STONE_FOCUS_MIN_WIDTH = 170.0f;
    static constexpr float STONE_FOCUS_MIN_HEIGHT = 150.0f;
    static constexpr float STONE_FOCUS_MAX_WIDTH = 260.0f;
    static constexpr float STONE_FOCUS_MAX_HEIGHT = 230.0f;
    static constexpr float HAND_SIZE = 84.0f;
    // Relayout is skipped while nothing moved by more than this.
    static constexpr float RELAYOUT_TOLERANCE = 0.75f;
    static constexpr const char* STONE_VIEW_TARGET = "TutorialTargetStoneView";

    // The shared part of two rectangles (empty, at a's position, when they do not meet).
    static eng::Rect2f intersection(const eng::Rect2f& a, const eng::Rect2f& b);
    // The target grown by its margins, raised to its minimum size and kept inside size.
    static eng::Rect2f hole_rect(std::string_view target, const eng::Rect2f& target_rect, eng::Vec2f size);
    // The focus over the visible stone of a stone view, inside the target; the target itself when the
    // visible stone is 1 × 1 or less.
    static eng::Rect2f stone_focus_rect(const eng::Rect2f& visible_stone, const eng::Rect2f& target_rect);
    // Top-left of the hand beside the anchor, kept on screen.
    static eng::Vec2f hand_position(const eng::Rect2f& anchor, bool stone_view, eng::Vec2f size);
    static eng::Vec2f card_size(float card_min_height, eng::Vec2f size);
    // The best spot for the card: clear of the avoided rectangle and the hand, inside the safe area, and
    // off what the player reads before pressing the target (keep_clear).
    static eng::Vec2f card_position(const eng::Rect2f& avoid, const eng::Rect2f& hand, eng::Vec2f card_size,
                                    eng::Vec2f size, float top_safe_margin,
                                    const std::vector<eng::Rect2f>& keep_clear = {});
    // Every coordinate and size of a and b within the relayout tolerance.
    static bool same_place(const eng::Rect2f& a, const eng::Rect2f& b);
};

}  // namespace lm
