/*
 * Keeps a guide overlay on screen that matches the tutorial step worked out from the current game
 * state. Facts gathered from the game, the stone tools and the screen go into TutorialSteps, which
 * answers with a step and the node name of its target. That name is looked up in the live tree,
 * and an overlay is mounted once the target has a usable size. From then on each frame moves the
 * hole, ring, hand and card after the target, while a timed check decides whether the step or
 * target has changed. The screen owns the overlay's nodes; this class holds weak references, so it
 * must cope with any of them being gone.
 */
#include "ui/overlays/tutorial_overlay.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/service_registry.h"
#include "engine/ui/box_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/texture_rect.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_thumbnail_view.h"
#include "ui/common/stone_view.h"
#include "ui/overlays/tutorial_guide_layout.h"
#include "ui/overlays/tutorial_guide_widgets.h"
#include "ui/overlays/tutorial_spotlight_mask.h"
#include "ui/processing/processing_complete_prompt.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Rect2f;
using eng::Vec2f;

namespace {

// Targets that the portrait layout puts in the bottom bar and the desktop one in the centre.
constexpr std::array<std::string_view, 5> BOTTOM_FIRST_TARGETS = {
    "TutorialTargetBuyContinue", "TutorialTargetProduce", "TutorialTargetSellContinue", "TutorialTargetRentPay",
    "TutorialTargetSellAccept"};
// Names looked up in the centre alone. A name in neither list, such as TutorialTargetLoupeClose,
// is searched for from the screen's root, which also covers popups.
constexpr std::array<std::string_view, 8> CENTRE_TARGETS = {
    "TutorialTargetBuyStone",  "TutorialTargetStoneView",   "TutorialTargetBrushTool", "TutorialTargetBrushSlider",
    "TutorialTargetLoupe",     "TutorialTargetCraftToggle", "TutorialTargetMold",      "TutorialTargetShopContinue"};

// What the player reads before pressing a target: the card stays off it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> READ_BEFORE_PRESSING = {{
    {"TutorialTargetRentPay", "RentInvoice"},
    {"TutorialTargetRentPay", "RentIncomeSticker"},
    {"TutorialTargetSellAccept", "SellHagglePriceSummary"},
}};

template <size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::string_view listed_name : names) {
        if (listed_name == name) return true;
    }
    return false;
}

}  // namespace

// ---- Life ------------------------------------------------------------------------------------------------

void TutorialOverlay::reset_on_route() {
    // Routing freed the overlay with the rest of the screen.
    _forget_overlay();
    _refresh_elapsed = 0.0;
}

// Follows the target every frame but re-evaluates the step only at intervals. At 60 frames a
// second the elapsed time reaches 0.083 on the fifth frame, passes 0.08 and triggers one check.
void TutorialOverlay::process(double delta) {
    if (!_tutorial_overlay_can_show()) {
        // Starting again from zero gives the guide a full interval before its next timed check
        // once it may show again.
        _refresh_elapsed = 0.0;
        if (overlay()) _clear_tutorial_overlay();
        return;
    }
    // Targets settle in the frame's layout (a fresh popup, a scrolled list): follow them at once.
    if (overlay()) _update_tutorial_guide_layout();
    _refresh_elapsed += delta;
    if (_refresh_elapsed < REFRESH_INTERVAL_SEC) return;
    _refresh_elapsed = 0.0;
    _refresh_tutorial_overlay_if_step_changed();
}

void TutorialOverlay::refresh_tutorial_guide(Phase phase) {
    (void)phase;
    _refresh_tutorial_overlay_if_step_changed();
}

void TutorialOverlay::apply_layout(Phase phase) {
    (void)phase;
    if (overlay()) _update_tutorial_guide_layout();
}

// Puts the check off until the scheduler runs deferred calls, for callers that are still changing
// the screen. Without a tree there is no scheduler, so the check runs at once.
void TutorialOverlay::refresh_tutorial_guide_deferred() {
    eng::Control& screen = _context.screen();
    if (!screen.is_inside_tree()) {
        _refresh_tutorial_overlay_if_step_changed();
        return;
    }
    // Several requests before the deferred call runs collapse into one check.
    if (_deferred_refresh_queued) return;
    _deferred_refresh_queued = true;
    screen.tree()->scheduler().call_deferred(screen, [this] {
        // Cleared before the check, so a request raised while it runs can queue another.
        _deferred_refresh_queued = false;
        _refresh_tutorial_overlay_if_step_changed();
    });
}

// ---- Step ------------------------------------------------------------------------------------------------

bool TutorialOverlay::_tutorial_overlay_can_show() const {
    // Both areas are tested for null here because the target lookup passes them on as search
    // roots.
    return _context.tutorial_active() && _context.run_intro_passed() && _context.center() && _context.bottom() &&
           !_context.is_run_dialog_open();
}

// The tutorial buys two stones, each from the front of the market: the answer is 0 while fewer
// than two are owned and the market has stock, otherwise -1.
int64_t TutorialOverlay::_tutorial_buy_target_index() const {
    const GameService* game = _context.game();
    if (!game || game->state.owned_stones.size() >= 2) return -1;
    return game->state.generated_stones.empty() ? -1 : 0;
}

// Takes a fresh snapshot of facts and hands it to the step rules. Without a game or an active
// tutorial the step is empty, which callers treat as "show nothing".
TutorialSteps::Step TutorialOverlay::_tutorial_step() const {
    GameService* game = _context.game();
    if (!game || !_context.tutorial_active()) return {};
    const RunState& run = game->state;
    const TutorialLoupeFlags loupe = _context.tutorial_loupe_flags();
    TutorialSteps::Facts facts;
    facts.phase = game->phase;
    facts.owned_stones = static_cast<int64_t>(run.owned_stones.size());
    facts.buy_target_index = _tutorial_buy_target_index();
    facts.loupe_used = loupe.used;
    facts.loupe_closed = loupe.closed;
    facts.loupe_card_open = loupe.card_open;
    facts.bid_pending = game->last_bid_price > 0;
    // With no stone selected these facts keep their defaults, so the seed stays -1 and the prompt
    // counts as closed.
    if (game->selected_stone) {
        facts.selected_stone_seed = game->selected_stone->seed;
        facts.selected_opened_ratio = game->selected_stone->opened_ratio;
        facts.selected_processed = game->selected_stone->processed;
        facts.complete_prompt_open =
            _find_control_by_name(&_context.screen(), ProcessingCompletePrompt::OVERLAY_NAME) != nullptr;
    }
    facts.brush_slider = _context.stone_ops().brush_slider_value();
    facts.brush_popover_open = _context.is_brush_popover_open();
    // The phase is tested first, so the craft status is worked out only in CRAFT.
    facts.can_produce = game->phase == Phase::CRAFT && game->selected_stone_craft_status(false).can_produce;
    facts.customer_offer = run.current_customer_offer > 0;
    return TutorialSteps::step(facts);
}

// ---- Targets ---------------------------------------------------------------------------------------------

eng::Control* TutorialOverlay::_find_control_by_name(eng::Node* root, std::string_view name) {
    // A node waiting to be freed is skipped with its whole subtree, so a rebuilt control is found
    // instead of the old one with the same name.
    if (name.empty() || !root || root->is_queued_for_deletion()) return nullptr;
    auto* control = dynamic_cast<eng::Control*>(root);
    // A hidden match does not end the search; a visible control of the same name further on can
    // still be returned.
    if (root->name() == name && control && control->is_visible_in_tree()) return control;
    // This comes after the name test, so a stone view can itself be the target although its
    // children are not searched.
    if (dynamic_cast<StoneView*>(root) || dynamic_cast<StoneThumbnailView*>(root)) return nullptr;
    for (eng::Node* child : root->children()) {
        if (eng::Control* found = _find_control_by_name(child, name)) return found;
    }
    return nullptr;
}

eng::Control* TutorialOverlay::_find_tutorial_target_control(const std::string& name) const {
    if (listed(BOTTOM_FIRST_TARGETS, name)) {
        // A bottom bar match wins; the centre is the fallback for layouts that put the button
        // there.
        if (eng::Control* found = _find_control_by_name(_context.bottom(), name)) return found;
        return _find_control_by_name(_context.center(), name);
    }
    if (listed(CENTRE_TARGETS, name)) return _find_control_by_name(_context.center(), name);
    return _find_control_by_name(&_context.screen(), name);
}

bool TutorialOverlay::_target_ready(const eng::Control* target) {
    if (!target) return false;
    // Measures the size after scaling, leaving position out. A control 100 wide under a scale of
    // 0.005 comes to 0.5 and is not ready. The absolute values let mirrored controls pass.
    const Vec2f scale = target->get_global_transform().basis_xform(target->size());
    return std::abs(scale.x) > 1.0f && std::abs(scale.y) > 1.0f;
}

// ---- Overlay life ------------------------------------------------------------------------------------------

void TutorialOverlay::_mount_tutorial_overlay_if_needed() {
    if (!_tutorial_overlay_can_show()) return;
    // An overlay that is already up goes through the refresh, which keeps it or replaces it, so
    // two are never mounted together. The refresh clears before it calls back here, which ends the
    // mutual recursion.
    if (overlay()) {
        _refresh_tutorial_overlay_if_step_changed();
        return;
    }
    const TutorialSteps::Step step = _tutorial_step();
    if (step.empty()) return;
    eng::Control* target = _find_tutorial_target_control(step.target);
    if (!_target_ready(target)) return;
    // Reached only once the target is ready, so a step whose control cannot be pointed at yet is
    // not marked as seen.
    if (auto* saves = eng::find_service<SaveService>()) saves->mark_tutorial_step_seen(step.id);
    _tutorial_overlay_step_id = step.id;
    // Must be set before the layout below, which uses the name to choose the hole and the texts to
    // keep clear.
    _tutorial_target_name = step.target;
    // Building fills the weak references to mask, ring, hand and card; adding the layer hands its
    // ownership to the screen.
    eng::Control* mounted = _context.screen().add(_build_tutorial_overlay(step));
    _tutorial_overlay = eng::WeakRef<eng::Control>(mounted);
    _tutorial_guide_target = eng::WeakRef<eng::Control>(target);
    _update_tutorial_guide_layout();
}

// Brings the overlay in line with the current step: keep it and re-place it, remove it, or replace
// it. Every trigger, timed, deferred or direct, ends up here.
void TutorialOverlay::_refresh_tutorial_overlay_if_step_changed() {
    if (!_tutorial_overlay_can_show()) {
        _clear_tutorial_overlay();
        return;
    }
    // A target built in this frame (a fresh card, a rebuilt view) takes its place only in the frame's
    // layout: lay out now, so the hole is where a press lands.
    if (eng::SceneTree* tree = _context.screen().tree()) tree->layout_now();
    const TutorialSteps::Step step = _tutorial_step();
    if (step.empty()) {
        _clear_tutorial_overlay();
        return;
    }
    const bool same_step = overlay() && step.id == _tutorial_overlay_step_id;
    eng::Control* remembered = guide_target();
    // The usual case: same step and the target still usable, so no search of the tree is needed.
    if (same_step && remembered && remembered->is_visible_in_tree() && _target_ready(remembered)) {
        _update_tutorial_guide_layout();
        return;
    }
    eng::Control* found = _find_tutorial_target_control(step.target);
    // No usable target means no overlay at all; otherwise the mask would block the screen around a
    // hole that fits nothing. A later check mounts it again once the target is ready.
    if (!_target_ready(found)) {
        _clear_tutorial_overlay();
        return;
    }
    if (same_step && found == remembered) {
        _update_tutorial_guide_layout();
        return;
    }
    // A new step or a rebuilt target gets a new overlay, since the card's title and body are set
    // when it is built.
    _clear_tutorial_overlay();
    _mount_tutorial_overlay_if_needed();
}

void TutorialOverlay::_clear_tutorial_overlay() {
    // The layer is freed later, but the references go at once, so overlay() is already null and a
    // replacement can be mounted in the same frame.
    if (eng::Control* layer = overlay()) layer->queue_free();
    _forget_overlay();
}

void TutorialOverlay::_forget_overlay() {
    _tutorial_overlay.reset();
    _tutorial_overlay_step_id.clear();
    _tutorial_target_name.clear();
    _tutorial_guide_target.reset();
    _tutorial_spotlight_mask.reset();
    _tutorial_guide_ring.reset();
    _tutorial_guide_icon.reset();
    _tutorial_guide_card.reset();
    _tutorial_last_hole_rect = _tutorial_last_icon_rect = _tutorial_last_card_rect = Rect2f();
    // Forces the next layout to be applied. A new overlay's controls have not been placed yet,
    // even when the computed rectangles equal those of the previous overlay.
    _has_last_rects = false;
}

// Builds the layer detached from the tree. Children are added from back to front: mask, ring,
// hand, card, so the dimming never covers the guide pieces.
std::unique_ptr<eng::Control> TutorialOverlay::_build_tutorial_overlay(const TutorialSteps::Step& step) {
    auto layer = std::make_unique<eng::Control>(OVERLAY_NAME);
    layer->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    layer->set_z_index(ScreenContext::LAYER_TUTORIAL);
    // The layer spans the whole screen, so it has to ignore the mouse or it would take presses
    // meant for the control in the hole. Blocking is left to the mask.
    layer->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto* mask = layer->add(std::make_unique<TutorialSpotlightMask>());
    mask->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    _tutorial_spotlight_mask = eng::WeakRef<TutorialSpotlightMask>(mask);

    _tutorial_guide_ring = eng::WeakRef<eng::Control>(layer->add(TutorialGuideWidgets::make_ring(true)));
    _tutorial_guide_icon = eng::WeakRef<eng::Control>(layer->add(TutorialGuideWidgets::make_hand()));
    // The body's minimum width is the card's minimum width less the padding on both sides, 18
    // each, so 36 in all.
    _tutorial_guide_card = eng::WeakRef<eng::Control>(layer->add(TutorialGuideWidgets::make_card(
        step.title, step.body, 8,
        TutorialGuideLayout::CARD_MIN_WIDTH - TutorialGuideWidgets::CARD_SIDE_PADDING * 2.0f)));
    return layer;
}

// ---- Layout ------------------------------------------------------------------------------------------------

Rect2f TutorialOverlay::_rect_in_overlay(const eng::Control& control, const Rect2f& local) const {
    const eng::Control* layer = overlay();
    // Goes from the control's space to global and then into the overlay's own space. Without an
    // overlay the identity stands in and the result is in global coordinates.
    const eng::Transform2D to_overlay =
        (layer ? layer->get_global_transform().affine_inverse() : eng::Transform2D()) * control.get_global_transform();
    const Vec2f corners[4] = {local.position, Vec2f(local.end().x, local.position.y), local.end(),
                              Vec2f(local.position.x, local.end().y)};
    // Boxes all four transformed corners, because rotation can turn the rectangle: 10 by 20 after
    // a quarter turn becomes 20 by 10. The box starts at a real corner so that the origin is not
    // drawn in.
    Rect2f box(to_overlay.xform(corners[0]), Vec2f());
    for (const Vec2f& corner : corners) box = box.expand(to_overlay.xform(corner));
    return box;
}

// Computes hole, hand and card in that order, as the card has to avoid the other two, then applies
// them together. It leaves everything as it was if a piece is gone or the target has no area.
void TutorialOverlay::_update_tutorial_guide_layout() {
    eng::Control* layer = overlay();
    eng::Control* target = guide_target();
    TutorialSpotlightMask* mask = spotlight_mask();
    eng::Control* ring = guide_ring();
    eng::Control* hand = guide_hand();
    eng::Control* card = guide_card();
    if (!layer || !target || !mask || !ring || !hand || !card) return;
    Vec2f size = layer->size();
    // An overlay mounted in this frame may not have been given its size yet; the viewport stands
    // in for it.
    if (size.x <= 1.0f || size.y <= 1.0f) size = _context.viewport_size();
    const Rect2f target_rect = _rect_in_overlay(*target, Rect2f(Vec2f(), target->size()));
    if (!target_rect.has_area()) return;

    const Rect2f hole = TutorialGuideLayout::hole_rect(_tutorial_target_name, target_rect, size);
    // The hand points at anchor, and the card stays clear of avoid. For ordinary targets these are
    // the control's rectangle and the hole.
    Rect2f anchor = target_rect;
    Rect2f avoid = hole;
    const auto* stone_view = dynamic_cast<const StoneView*>(target);
    const bool on_stone = stone_view && _tutorial_target_name == TutorialGuideLayout::STONE_VIEW_TARGET;
    // A stone view is larger than the stone in it, so the hand aims at the part of the stone
    // inside the view and the card avoids that part instead of the whole hole.
    if (on_stone) {
        const Rect2f visible = TutorialGuideLayout::intersection(
            _rect_in_overlay(*target, stone_view->current_stone_rect_in_view()), target_rect);
        anchor = TutorialGuideLayout::stone_focus_rect(visible, target_rect);
        // When 1 px or less of the stone shows in either direction, the focus rectangle is avoided
        // instead.
        avoid = visible.size.x > 1.0f && visible.size.y > 1.0f ? visible : anchor;
    }
    const Vec2f hand_at = TutorialGuideLayout::hand_position(anchor, on_stone, size);
    const Rect2f hand_rect(hand_at, Vec2f(TutorialGuideLayout::HAND_SIZE, TutorialGuideLayout::HAND_SIZE));

    // The wrapped body's height follows the card's width.
    const float card_width = TutorialGuideLayout::card_size(0.0f, size).x;
    // The width has to be set before the minimum height is read below, or the height would belong
    // to the old line breaks.
    TutorialGuideWidgets::set_card_width(*card, card_width);
    const Vec2f card_size = TutorialGuideLayout::card_size(card->combined_minimum_size().y, size);
    const auto* layout = eng::find_service<MiniGameLayoutService>();
    const float top_safe = static_cast<float>(layout ? layout->get_top_safe_margin()
                                                     : MiniGameLayoutService::DEFAULT_TOP_SAFE_MARGIN);
    // Texts that are not on screen are not found and add nothing, so paying rent yields zero, one
    // or two rectangles here.
    std::vector<Rect2f> keep_clear;
    for (const auto& [target_name, read_name] : READ_BEFORE_PRESSING) {
        if (target_name != _tutorial_target_name) continue;
        if (const eng::Control* read = _find_control_by_name(&_context.screen(), read_name)) {
            keep_clear.push_back(_rect_in_overlay(*read, Rect2f(Vec2f(), read->size())));
        }
    }
    const Vec2f card_at = TutorialGuideLayout::card_position(avoid, hand_rect, card_size, size, top_safe, keep_clear);
    const Rect2f card_rect(card_at, card_size);

    // This runs every frame, so nothing is touched while all three rectangles stay in place.
    // Comparing with the last applied values, not the last computed ones, keeps slow drift from
    // going unnoticed.
    if (_has_last_rects && TutorialGuideLayout::same_place(hole, _tutorial_last_hole_rect) &&
        TutorialGuideLayout::same_place(hand_rect, _tutorial_last_icon_rect) &&
        TutorialGuideLayout::same_place(card_rect, _tutorial_last_card_rect)) {
        return;
    }
    _has_last_rects = true;
    _tutorial_last_hole_rect = hole;
    _tutorial_last_icon_rect = hand_rect;
    _tutorial_last_card_rect = card_rect;
    ++_applied_layouts;
    mask->set_hole_rect(hole);
    ring->set_position(hole.position);
    ring->set_size(hole.size);
    hand->set_position(hand_rect.position);
    hand->set_size(hand_rect.size);
    card->set_position(card_rect.position);
    card->set_size(card_rect.size);
}

}  // namespace lm
