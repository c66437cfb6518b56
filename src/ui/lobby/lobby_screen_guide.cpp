// The endless-mode onboarding guide: the first time the endless mode is unlocked the lobby is dimmed but
// for a hole over the control to press next, with a gold ring, a pointing hand and a short card, until
// the first endless start completes the onboarding. Every rebuild throws the guide away and mounts it
// again at the end of the frame.
#include <algorithm>

#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "engine/ui/scene_tree.h"
#include "services/save_service.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/lobby/lobby_spotlight_mask.h"
#include "ui/overlays/tutorial_guide_layout.h"
#include "ui/overlays/tutorial_guide_widgets.h"
#include "ui/services/mini_game_layout_service.h"

namespace lm {

using eng::Rect2f;
using eng::Vec2f;

namespace {

// Pixels added on each side of the target control to make the hole, so the opening and its ring
// don't touch the control's edge.
constexpr float HOLE_PAD_X = 14;
constexpr float HOLE_PAD_Y = 12;
constexpr float CARD_MIN_WIDTH = 280;
constexpr float CARD_MIN_HEIGHT = 96;

// `node` is compared with node names in the live tree, so renaming a control without changing its
// entry here makes the search fail and no guide appears.
struct GuideTarget {
    const char* node;
    const char* title;
    const char* body;
};

// The name must equal what row_node_name makes of the row's second line: "INFINITE MODE" becomes
// "PCMenuRow_infinite_mode". Changing that line in the menu breaks this target.
constexpr GuideTarget MENU_TARGET{"PCMenuRow_infinite_mode", "无限模式入口",
                                  "从主页进入无限模式，普通关卡页不再用切换按钮。"};
constexpr GuideTarget START_TARGET{"LobbyStartButton", "开启无限", "点这里开始无限经营。无限模式现金会在局内继续滚动。"};
constexpr GuideTarget SEGMENT_TARGET{"LobbyModeSegmentPermanent", "切到无限模式",
                                     "点这里查看无限模式。信息板会显示无限模式现金、天数和里程碑奖励。"};

// Without a save service nothing counts as pending, so the guide stays off.
bool onboarding_pending() {
    auto* saves = eng::find_service<SaveService>();
    return saves && saves->permanent_onboarding_pending();
}

}  // namespace

// ---- Mounting ----------------------------------------------------------------------------------------------

void LobbyScreen::_queue_permanent_guide_mount(bool next_frame) {
    // One request at a time: the flag is set from here until the queued call starts, so several
    // rebuilds in one frame lead to a single mount. A detached lobby or a finished onboarding
    // queues nothing.
    if (_permanent_guide_mount_queued || !tree() || !onboarding_pending()) return;
    // Leaving before the flag is set matters: a flag raised with no task to clear it would block
    // every later request.
    if (next_frame && !tree()->scheduler().loop_running()) return;
    _permanent_guide_mount_queued = true;
    if (next_frame) {
        tree()->scheduler().spawn(_mount_permanent_guide_next_frame(eng::WeakRef<LobbyScreen>(this)));
        return;
    }
    tree()->scheduler().call_deferred(*this, [this] {
        // Cleared before mounting, because the mount may itself ask for another try on the next
        // frame and would otherwise be turned away.
        _permanent_guide_mount_queued = false;
        _mount_permanent_onboarding_guide_if_needed();
    });
}

// Takes a weak reference because the lobby can be destroyed while the task waits. Nothing of the
// lobby may be touched between the wait and the alive check. The retry goes back through the
// queue, which checks again that the onboarding is pending.
eng::Task<> LobbyScreen::_mount_permanent_guide_next_frame(eng::WeakRef<LobbyScreen> self) {
    co_await eng::Scheduler::main().next_frame();
    LobbyScreen* lobby = eng::alive(self);
    if (!lobby) co_return;
    lobby->_permanent_guide_mount_queued = false;
    lobby->_queue_permanent_guide_mount(false);
}

void LobbyScreen::_mount_permanent_onboarding_guide_if_needed() {
    if (!onboarding_pending()) {
        _permanent_guide_overlay.reset();
        return;
    }
    if (permanent_guide_overlay()) return;
    // The main menu points at its infinite-mode row. Pressing that row sets MODE_PERMANENT and
    // rebuilds the lobby, after which the start button is the target. In the other mode the guide
    // points at the segment that switches over.
    const GuideTarget& target = current_layout() == LobbyRules::Layout::PC_MAIN_MENU ? MENU_TARGET
                                : _lobby_mode == MODE_PERMANENT                      ? START_TARGET
                                                                                     : SEGMENT_TARGET;
    eng::Control* found = _find_lobby_control_by_name(this, target.node);
    if (!found) return;
    // Controls of this frame's rebuild are placed by the frame's layout, which runs after this.
    if (tree()) tree()->layout_now();
    const Rect2f rect = found->global_rect();
    // A target without a real size yet would give a hole made of padding alone, so the mount is
    // tried again on the next frame, for as long as the size stays this small.
    if (rect.size.x <= 1.0f || rect.size.y <= 1.0f) {
        _queue_permanent_guide_mount(true);
        return;
    }
    // The guide is a child of the lobby, so the target's global rectangle is shifted into lobby
    // coordinates: a control at x 150 in a lobby at x 50 gets x 100.
    const Vec2f origin = global_position();
    _permanent_guide_overlay = eng::WeakRef<eng::Control>(
        add(_build_permanent_onboarding_guide(target.title, target.body, Rect2f(rect.position - origin, rect.size))));
}

// Depth first, parent before children, and the first match wins. A hidden control with the right
// name is passed over, but its subtree is still searched.
eng::Control* LobbyScreen::_find_lobby_control_by_name(eng::Node* root, std::string_view name) {
    if (!root) return nullptr;
    auto* control = dynamic_cast<eng::Control*>(root);
    if (control && root->name() == name && control->is_visible_in_tree()) return control;
    for (eng::Node* child : root->children()) {
        if (eng::Control* match = _find_lobby_control_by_name(child, name)) return match;
    }
    return nullptr;
}

// ---- The guide layer -------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> LobbyScreen::_build_permanent_onboarding_guide(const std::string& title,
                                                                             const std::string& body,
                                                                             const Rect2f& target_rect) {
    // A lobby not laid out yet has no usable size; the viewport's then stands in, so the clamping
    // below has real bounds.
    const Vec2f area = size().x > 1.0f && size().y > 1.0f ? size() : (tree() ? tree()->viewport_size() : Vec2f());
    auto layer = std::make_unique<eng::Control>(PERMANENT_GUIDE_NAME);
    layer->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    layer->set_z_index(LAYER_PERMANENT_GUIDE);
    layer->set_mouse_filter(eng::MouseFilter::IGNORE);

    const Rect2f hole = _permanent_guide_hole_rect(target_rect, area);
    auto* mask = layer->add(std::make_unique<LobbySpotlightMask>());
    mask->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    mask->set_hole_rect(hole);

    eng::Control* ring = layer->add(TutorialGuideWidgets::make_ring(false));
    ring->set_position(hole.position);
    ring->set_size(hole.size);

    const Vec2f hand_at = _permanent_guide_hand_position(hole, TutorialGuideWidgets::HAND_SIZE, area);
    layer->add(TutorialGuideWidgets::make_hand())->set_position(hand_at);

    eng::Control* card = layer->add(TutorialGuideWidgets::make_card(
        title, body, 2, CARD_MIN_WIDTH - TutorialGuideWidgets::CARD_SIDE_PADDING * 2.0f));
    // The width has to be set before the minimum size is read, since the height of wrapped text
    // depends on it.
    TutorialGuideWidgets::set_card_width(*card, PERMANENT_GUIDE_CARD_WIDTH);
    const Vec2f card_min = card->combined_minimum_size();
    const auto* layout = eng::find_service<MiniGameLayoutService>();
    const float top_safe = static_cast<float>(layout ? layout->get_top_safe_margin()
                                                     : MiniGameLayoutService::DEFAULT_TOP_SAFE_MARGIN);
    card->set_position(_permanent_guide_card_position(hand_at, card_min, area, top_safe));
    card->set_size(Vec2f(std::max(PERMANENT_GUIDE_CARD_WIDTH, card_min.x), card_min.y));
    return layer;
}

// ---- Geometry --------------------------------------------------------------------------------------------

Rect2f LobbyScreen::_permanent_guide_hole_rect(const Rect2f& target_rect, const Vec2f& lobby_size) {
    // A 200 x 50 target at (100, 312) grows to 228 x 74 at (86, 300). The part outside the lobby
    // is then cut off.
    const Rect2f grown(target_rect.position - Vec2f(HOLE_PAD_X, HOLE_PAD_Y),
                       target_rect.size + Vec2f(HOLE_PAD_X * 2.0f, HOLE_PAD_Y * 2.0f));
    return TutorialGuideLayout::intersection(grown, Rect2f(Vec2f(), lobby_size));
}

Vec2f LobbyScreen::_permanent_guide_hand_position(const Rect2f& hole, float hand_size, const Vec2f& lobby_size) {
    // The hand sits over the hole's upper right corner: for a 228 x 74 hole at (86, 300) it goes
    // to (278, 230). The std::max in each upper bound keeps it from falling below the lower one
    // when the lobby is smaller than the hand.
    const float x = hole.position.x + hole.size.x - 36.0f;
    const float y = hole.position.y - 70.0f;
    return Vec2f(eng::clampf(x, 10.0f, std::max(10.0f, lobby_size.x - hand_size - 10.0f)),
                 eng::clampf(y, 122.0f, std::max(122.0f, lobby_size.y - hand_size - 10.0f)));
}

Vec2f LobbyScreen::_permanent_guide_card_position(const Vec2f& hand_position, const Vec2f& card_min_size,
                                                  const Vec2f& lobby_size, float top_safe_margin) {
    const Vec2f card(std::min(PERMANENT_GUIDE_CARD_WIDTH, std::max(CARD_MIN_WIDTH, lobby_size.x - 28.0f)),
                     std::max(CARD_MIN_HEIGHT, card_min_size.y));
    // The card's right edge lands 58 to the right of the hand's left edge and its bottom 10 above
    // the hand. With the hand at y 230 and a 96 high card, the top is 124; with the hand at y 150
    // it is 44, which under a safe margin of 40 is less than 48, so the card moves below.
    Vec2f at = hand_position + Vec2f(58.0f - card.x, -card.y - 10.0f);
    // No room above the hand under the safe margin: the card goes below it.
    if (at.y < top_safe_margin + 8.0f) at.y = hand_position.y + TutorialGuideWidgets::HAND_SIZE + 36.0f;
    return Vec2f(eng::clampf(at.x, 14.0f, std::max(14.0f, lobby_size.x - card.x - 14.0f)),
                 eng::clampf(at.y, 86.0f, std::max(86.0f, lobby_size.y - card.y - 14.0f)));
}

}  // namespace lm
