/*
 * Pure geometry for the tutorial guide: each function works from its arguments and constants alone
 * and keeps no state. hole_rect grows a target by a rule looked up by name, and stone_focus_rect
 * narrows a stone view to the middle of its visible stone. card_position scores eight spots by how
 * much they cover, using the same intersection that trims the focus. Bounds given to std::clamp
 * are ordered with min or max where a small screen or stone could cross them, since crossed bounds
 * are undefined behaviour.
 */
#include "ui/overlays/tutorial_guide_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace lm {

using eng::Rect2f;
using eng::Vec2f;

namespace {

// Margins are added per side first; min_size then applies to the grown hole. The anchor is the
// share of any further growth that goes left and up: 0.5 keeps the hole centred, 0.18 sends 18%
// left and 82% right. It has no effect without a minimum.
struct HoleRule {
    std::string_view target;
    float left, top, right, bottom;
    Vec2f min_size;  // zero: no minimum
    Vec2f anchor;
};

constexpr std::array<HoleRule, 7> HOLE_RULES = {{
    {"TutorialTargetBuyStone", 18, 14, 6, 16, {150, 72}, {0.18f, 0.54f}},
    {"TutorialTargetBuyContinue", 16, 12, 16, 14, {}, {}},
    {"TutorialTargetLoupe", 10, 10, 10, 10, {132, 56}, {0.5f, 0.5f}},
    {"TutorialTargetStoneView", 10, 10, 10, 10, {}, {}},
    {"TutorialTargetBrushTool", 10, 10, 10, 10, {76, 76}, {0.5f, 0.5f}},
    {"TutorialTargetBrushSlider", 12, 8, 12, 8, {78, 176}, {0.5f, 0.5f}},
    {"TutorialTargetMold", 10, 10, 10, 2, {}, {}},
}};
// Used for a target name that is not in the table.
constexpr HoleRule DEFAULT_HOLE_RULE = {"", 12, 12, 12, 12, {}, {}};

float overlap_area(const Rect2f& a, const Rect2f& b) { return TutorialGuideLayout::intersection(a, b).area(); }

}  // namespace

Rect2f TutorialGuideLayout::intersection(const Rect2f& a, const Rect2f& b) {
    const Vec2f lo(std::max(a.position.x, b.position.x), std::max(a.position.y, b.position.y));
    const Vec2f hi(std::min(a.end().x, b.end().x), std::min(a.end().y, b.end().y));
    // Rectangles that only touch along an edge count as not meeting, so the area is 0 and no
    // negative size gets out.
    if (hi.x <= lo.x || hi.y <= lo.y) return Rect2f(a.position, Vec2f());
    return Rect2f(lo, hi - lo);
}

Rect2f TutorialGuideLayout::hole_rect(std::string_view target, const Rect2f& target_rect, Vec2f size) {
    HoleRule rule = DEFAULT_HOLE_RULE;
    for (const HoleRule& candidate : HOLE_RULES) {
        if (candidate.target == target) rule = candidate;
    }
    // For the loupe, a 100 × 30 target at (200, 300) grows to 120 × 50 at (190, 290). It is 12 and
    // 6 short of 132 × 56, so the hole becomes 132 × 56 at (184, 287).
    Rect2f hole(target_rect.position - Vec2f(rule.left, rule.top),
                target_rect.size + Vec2f(rule.left + rule.right, rule.top + rule.bottom));
    const float missing_w = std::max(0.0f, rule.min_size.x - hole.size.x);
    const float missing_h = std::max(0.0f, rule.min_size.y - hole.size.y);
    hole.size += Vec2f(missing_w, missing_h);
    hole.position -= Vec2f(missing_w * rule.anchor.x, missing_h * rule.anchor.y);
    // The position is settled first, because the size limits below depend on how much room remains
    // to its right and beneath it.
    hole.position.x = std::clamp(hole.position.x, 0.0f, size.x);
    hole.position.y = std::clamp(hole.position.y, 0.0f, size.y);
    hole.size.x = std::clamp(hole.size.x, 0.0f, std::max(0.0f, size.x - hole.position.x));
    hole.size.y = std::clamp(hole.size.y, 0.0f, std::max(0.0f, size.y - hole.position.y));
    return hole;
}

Rect2f TutorialGuideLayout::stone_focus_rect(const Rect2f& visible_stone, const Rect2f& target_rect) {
    const Rect2f visible = intersection(visible_stone, target_rect);
    if (visible.size.x <= 1.0f || visible.size.y <= 1.0f) return target_rect;
    // A visible stone of 400 × 300 gives 184 × 138, and the height is raised to 150. A stone
    // smaller than a minimum lowers both bounds to its own size: at 100 wide the focus is 100
    // wide.
    const float w = std::clamp(visible.size.x * STONE_FOCUS_RATIO, std::min(STONE_FOCUS_MIN_WIDTH, visible.size.x),
                               std::min(STONE_FOCUS_MAX_WIDTH, visible.size.x));
    const float h = std::clamp(visible.size.y * STONE_FOCUS_RATIO, std::min(STONE_FOCUS_MIN_HEIGHT, visible.size.y),
                               std::min(STONE_FOCUS_MAX_HEIGHT, visible.size.y));
    return intersection(Rect2f(visible.center() - Vec2f(w, h) * 0.5f, Vec2f(w, h)), target_rect);
}

Vec2f TutorialGuideLayout::hand_position(const Rect2f& anchor, bool stone_view, Vec2f size) {
    // The hand sits near the anchor's top right corner. Being 84 tall, it dips 14 into an ordinary
    // anchor and 40 into a stone view.
    Vec2f at = anchor.position + (stone_view ? Vec2f(anchor.size.x - 42.0f, -44.0f) : Vec2f(anchor.size.x - 36.0f, -70.0f));
    // 94 leaves 10 between the 84-wide hand and the right edge, matching the 10 on the left.
    at.x = std::clamp(at.x, 10.0f, std::max(10.0f, size.x - 94.0f));
    at.y = std::clamp(at.y, 122.0f, std::max(122.0f, size.y - 94.0f));
    return at;
}

// The width follows the screen between 280 and 320: a 320-wide screen leaves 292 after both
// margins, while a 300-wide one would leave 272 and gets 280.
Vec2f TutorialGuideLayout::card_size(float card_min_height, Vec2f size) {
    return Vec2f(std::min(CARD_WIDTH, std::max(CARD_MIN_WIDTH, size.x - 2.0f * CARD_EDGE_MARGIN)),
                 std::max(CARD_MIN_HEIGHT, card_min_height));
}

Vec2f TutorialGuideLayout::card_position(const Rect2f& avoid, const Rect2f& hand, Vec2f card, Vec2f size,
                                         float top_safe_margin, const std::vector<Rect2f>& keep_clear) {
    const float top = std::max(CARD_TOP_RESERVED_HEIGHT, top_safe_margin + 8.0f);
    const float bottom = std::max(top, size.y - CARD_EDGE_MARGIN - CARD_BOTTOM_RESERVED_HEIGHT);
    const float left = CARD_EDGE_MARGIN;
    const float right = left + std::max(0.0f, size.x - 2.0f * CARD_EDGE_MARGIN);
    const Vec2f c = avoid.center();
    const float gap = CARD_TARGET_GAP;
    // Above, below, left and right of the avoided rectangle, then the four corners of the safe
    // area. On equal scores the earlier one wins, because only a lower score replaces the best.
    const std::array<Vec2f, 8> candidates = {{
        {c.x - card.x / 2, avoid.position.y - card.y - gap},
        {c.x - card.x / 2, avoid.end().y + gap},
        {avoid.position.x - card.x - gap, c.y - card.y / 2},
        {avoid.end().x + gap, c.y - card.y / 2},
        {left, top},
        {right - card.x, top},
        {left, bottom - card.y},
        {right - card.x, bottom - card.y},
    }};
    // Grown by 9, which is less than the gap of 18, so a card at its unshifted spot beside the
    // target pays nothing for overlap.
    const Rect2f avoid_grown = avoid.grow(9.0f);
    const Rect2f hand_grown = hand.grow(6.0f);
    Vec2f best;
    float best_score = std::numeric_limits<float>::infinity();
    for (const Vec2f& candidate : candidates) {
        const Vec2f at(std::clamp(candidate.x, left, std::max(left, right - card.x)),
                       std::clamp(candidate.y, top, std::max(top, bottom - card.y)));
        const Rect2f rect(at, card);
        float read_overlap = 0.0f;
        for (const Rect2f& read : keep_clear) read_overlap += overlap_area(rect, read);
        // Overlaps count by area, so a 10 × 10 overlap with the avoided rectangle costs 100000, as
        // much as being shifted 2000 to fit the safe area. The distance to the target's centre has
        // weight 1 and mostly decides between spots that are otherwise clear.
        const float score = 1000.0f * overlap_area(rect, avoid_grown) + 100.0f * overlap_area(rect, hand_grown) +
                            500.0f * read_overlap +
                            50.0f * (at - candidate).length() + (rect.center() - c).length();
        if (score < best_score) {
            best_score = score;
            best = at;
        }
    }
    return best;
}

// The four values are compared one by one, so a move of 0.7 both right and down still counts as
// the same place.
bool TutorialGuideLayout::same_place(const Rect2f& a, const Rect2f& b) {
    return std::abs(a.position.x - b.position.x) <= RELAYOUT_TOLERANCE &&
           std::abs(a.position.y - b.position.y) <= RELAYOUT_TOLERANCE &&
           std::abs(a.size.x - b.size.x) <= RELAYOUT_TOLERANCE && std::abs(a.size.y - b.size.y) <= RELAYOUT_TOLERANCE;
}

}  // namespace lm
