#include "ui/processing/processing_collector_bids.h"

#include "data/character_db.h"
#include "data/stone_data.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/core/transform2d.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/slider.h"
#include "engine/ui/surface_conversion.h"
#include "services/build_profile_switches.h"
#include "services/event_bus.h"
#include "services/save_service.h"
#include "systems/runtime/game_config.h"
#include "systems/runtime/tutorial_stones.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/processing/collector_bid_characters.h"
#include "ui/processing/processing_value_column.h"
#include "ui/processing/processing_workspace.h"
#include "ui/services/audio_sfx_service.h"

namespace lm {

namespace {

constexpr const char* META_SURFACE = "pc_meta_system";

// The dim and the card on the layer, shown or hidden; the layer itself keeps taking the presses.
void set_card_shown(eng::Control& layer, bool shown) {
    for (eng::Node* child : layer.children()) {
        if (auto* control = dynamic_cast<eng::Control*>(child)) control->set_visible(shown);
    }
}

}  // namespace

ProcessingCollectorBids::ProcessingCollectorBids(ScreenContext& context, ProcessingWorkspace& workspace)
    : _context(context), _workspace(workspace) {
    _brush_radius_connection =
        _context.stone_ops().brush_radius_changed.connect([this](double radius) { _on_brush_radius_from_view(radius); });
}

ProcessingCollectorBids::~ProcessingCollectorBids() {
    // The controller is the screen's and outlives its parts.
    _context.stone_ops().brush_radius_changed.disconnect(_brush_radius_connection);
}

std::vector<PartRequest> ProcessingCollectorBids::answers() const {
    return {PartRequest::CLOSE_BID_OVERLAY, PartRequest::IS_BID_OVERLAY_OPEN,
            PartRequest::TUTORIAL_FORCE_OPEN_SELECTED_STONE};
}

void ProcessingCollectorBids::reset_on_route() {
    // Routing freed every child of the screen, the card with them.
    _bid_overlay.reset();
    _bid_overlay_price = -1;
    _card_step = CardStep::NONE;
    _syncing_brush = false;
}

void ProcessingCollectorBids::process(double delta) {
    (void)delta;
    if (_card_step == CardStep::NONE || !eng::alive(_bid_overlay)) return;
    eng::SceneTree* tree = _context.screen().tree();
    if (tree && tree->scheduler().frame_count() < _card_step_frame) return;
    if (_card_step == CardStep::FILL) {
        _fill_pending_card();
    } else {
        _show_pending_card();
    }
}

void ProcessingCollectorBids::before_rebuild(Phase phase) {
    if (phase != Phase::SCRATCH) _close_bid_overlay();
}

void ProcessingCollectorBids::apply_layout(Phase phase) {
    (void)phase;
    eng::Control* overlay = bid_overlay();
    if (!overlay) return;
    if (auto* card = dynamic_cast<eng::Control*>(overlay->find_child(CollectorBidCard::CARD_NAME))) {
        CollectorBidCard::place_offer_card(*card, _context.is_pc_landscape_viewport(), _context.viewport_size());
    }
}

// ---- Scratch events --------------------------------------------------------------------------------------------

void ProcessingCollectorBids::_on_stone_scratched(const std::shared_ptr<StoneData>& stone) {
    if (!stone) return;
    if (auto* bus = eng::find_service<EventBus>()) bus->publish_stone_changed(stone.get());
    if (StoneView* view = _workspace.stone_view()) view->request_redraw();
    _workspace.update_scratch_live_status();
    if (_try_offer_collector_bid(stone.get(), true) > 0) return;
    GameService* game = _context.game();
    if (game && game->phase == Phase::SCRATCH && stone->opened_ratio >= 1.0) _workspace.refresh_scratch_bottom();
}

void ProcessingCollectorBids::_on_stone_scratch_ended(const std::shared_ptr<StoneData>& stone) {
    if (!stone) return;
    // The stroke's last stamps since its last progress report show on the stone's cards too.
    if (auto* bus = eng::find_service<EventBus>()) bus->publish_stone_changed(stone.get());
    if (_try_offer_collector_bid(stone.get(), false) > 0) return;
    _workspace.update_scratch_live_status();
    if (stone->opened_ratio >= 1.0) _workspace.refresh_scratch_bottom();
    if (GameService* game = _context.game()) game->autosave_run();
}

void ProcessingCollectorBids::on_brush_slider_changed(double value) {
    // The brush already followed the slider; the tutorial's brush step moves on at its mark.
    if (_syncing_brush) return;
    // The stepped slider may land a hair under its mark.
    constexpr double STEP_TOLERANCE = 1e-6;
    if (_context.tutorial_active() && value >= TUTORIAL_BRUSH_TARGET_SLIDER - STEP_TOLERANCE) _context.refresh();
}

void ProcessingCollectorBids::_on_brush_radius_from_view(double radius) {
    eng::Slider* slider = _workspace.stone_tools().brush_slider();
    if (!slider) return;
    _syncing_brush = true;
    slider->set_value(GameConfig::slider_from_brush_radius(radius));
    _syncing_brush = false;
}

// ---- Checkpoints and the forced tutorial bid -------------------------------------------------------------------

int64_t ProcessingCollectorBids::_try_offer_collector_bid(const StoneData* stone, bool interrupt_scratch) {
    GameService* game = _context.game();
    if (!game || !stone || game->phase != Phase::SCRATCH || game->selected_stone.get() != stone ||
        game->last_bid_price > 0) {
        return 0;
    }
    int64_t price = 0;
    if (_context.tutorial_active()) {
        if (!_tutorial_should_force_collector(stone)) return 0;
        // Marked before asking, so it is asked for once whatever the answer.
        if (auto* saves = eng::find_service<SaveService>()) saves->mark_tutorial_step_seen(TUTORIAL_FORCED_COLLECTOR_STEP);
        if (game->force_tutorial_collector_bid(TUTORIAL_COLLECTOR_BID)) price = game->last_bid_price;
    } else {
        price = _evaluate_reached_collector_checkpoints(stone);
    }
    if (price <= 0) return 0;
    _stop_scratch_for_collector_bid(interrupt_scratch);
    _workspace.update_scratch_live_status();
    _open_bid_overlay_in_coming_frames();
    return price;
}

int64_t ProcessingCollectorBids::_evaluate_reached_collector_checkpoints(const StoneData* stone) {
    GameService* game = _context.game();
    if (!game || !stone) return 0;
    const size_t checkpoints = GameConfig::bid_checkpoints().size();
    for (size_t asked = 0; asked < checkpoints && stone->next_bid_checkpoint_index() >= 0; ++asked) {
        const int64_t price = game->evaluate_collector_bid();
        if (price > 0) return price;
    }
    return 0;
}

bool ProcessingCollectorBids::_tutorial_should_force_collector(const StoneData* stone) const {
    GameService* game = _context.game();
    if (!game || !stone || stone->seed != TutorialStones::COLLECTOR_STONE_SEED) return false;
    if (game->phase != Phase::SCRATCH || game->last_bid_price > 0) return false;
    if (stone->opened_ratio < TUTORIAL_FORCED_BID_MIN_RATIO || stone->opened_ratio >= 1.0) return false;
    auto* saves = eng::find_service<SaveService>();
    return !saves || !saves->tutorial_step_seen(TUTORIAL_FORCED_COLLECTOR_STEP);
}

void ProcessingCollectorBids::_tutorial_force_open_selected_stone() {
    GameService* game = _context.game();
    if (!game || !game->selected_stone) return;
    const std::shared_ptr<StoneData> stone = game->selected_stone;
    StoneOperationController& ops = _context.stone_ops();
    // The view shows the stone opened by its own path; without the stone bound, the data alone opens.
    if (ops.stone == stone) {
        ops.force_open_stone();
    } else {
        stone->force_open();
    }
    if (auto* bus = eng::find_service<EventBus>()) {
        bus->publish_stone_changed(stone.get());
        bus->publish_run_changed();
    }
}

// ---- The bid card ----------------------------------------------------------------------------------------------

void ProcessingCollectorBids::_stop_scratch_for_collector_bid(bool cancel_pointer) {
    if (cancel_pointer) _context.stone_ops().cancel_active_scratch(false);
    if (auto* sfx = eng::find_service<AudioSfxService>()) sfx->stop_scratch_loop();
}

CollectorBidCard::Offer ProcessingCollectorBids::_offer_for(const StoneData& stone, int64_t price) const {
    GameService* game = _context.game();
    const double multiplier = game ? game->last_bid_multiplier : 1.0;
    const eng::Json character = CollectorBidCharacters::collector_character_for(&stone, multiplier);
    CollectorBidCard::Offer offer;
    offer.collector_name = CollectorBidCharacters::display_name(character);
    const int64_t tier = CollectorBidCharacters::affinity_tier_for(character, _is_pc_meta_system_visible(),
                                                                   eng::find_service<SaveService>());
    const CharacterDb::Art art = CharacterDb::standing_texture(character, tier);
    if (const auto* texture = static_cast<const eng::Texture*>(art.get())) offer.portrait = *texture;
    offer.line = CollectorBidCharacters::collector_description_for(&stone, price, multiplier);
    offer.price = price;
    offer.purchase_price = stone.purchase_price;
    offer.appraisal_text = ProcessingValueColumn::appraisal_text(stone.raw_appraisal_range());
    return offer;
}

void ProcessingCollectorBids::_fill_bid_overlay(eng::Control& layer, const StoneData& stone, int64_t price,
                                                bool desktop) {
    // One answer per card, however fast its stamps are pressed.
    auto answered = std::make_shared<bool>(false);
    CollectorBidCard::fill_bid_overlay(
        layer, _offer_for(stone, price), desktop, _context.viewport_size(),
        [this, answered] {
            if (*answered) return;
            *answered = true;
            _context.decline_collector_bid();
            _context.refresh_tutorial_guide_deferred();
        },
        [this, answered](eng::Control* stamp) {
            if (*answered) return;
            *answered = true;
            _context.accept_collector_bid(stamp);
            // A refused sale keeps the card open and answerable.
            if (bid_overlay()) *answered = false;
            _context.refresh_tutorial_guide_deferred();
        });
    _bid_overlay_price = price;
    _bid_overlay_desktop = desktop;
}

void ProcessingCollectorBids::_open_bid_overlay(const StoneData* stone) {
    GameService* game = _context.game();
    const int64_t price = game ? game->last_bid_price : 0;
    if (price <= 0 || !stone) {
        _close_bid_overlay();
        return;
    }
    _stop_scratch_for_collector_bid(true);
    const bool desktop = _context.is_pc_landscape_viewport();
    // Kept across rebuilds while it shows this price in this layout (a resize into the other layout
    // builds it again with that layout's portrait); one still being built goes on being built.
    if (bid_overlay() && _bid_overlay_price == price && _bid_overlay_desktop == desktop) return;
    _close_bid_overlay();

    std::unique_ptr<eng::Control> layer = CollectorBidCard::make_overlay_layer();
    _fill_bid_overlay(*layer, *stone, price, desktop);
    _bid_overlay = eng::WeakRef<eng::Control>(_context.screen().add(std::move(layer)));
    // The guide moves to the card's stamp in the next frame.
    _context.refresh_tutorial_guide_deferred();
}

uint64_t ProcessingCollectorBids::_next_frame_number() const {
    eng::SceneTree* tree = _context.screen().tree();
    if (!tree) return 0;
    const eng::Scheduler& scheduler = tree->scheduler();
    // Between frames the coming frame is the one this input belongs to.
    return scheduler.frame_count() + (scheduler.in_frame() ? 1 : 2);
}

void ProcessingCollectorBids::_open_bid_overlay_in_coming_frames() {
    GameService* game = _context.game();
    const int64_t price = game ? game->last_bid_price : 0;
    if (price <= 0 || !game->selected_stone) return;
    _close_bid_overlay();
    _bid_overlay = eng::WeakRef<eng::Control>(_context.screen().add(CollectorBidCard::make_overlay_layer()));
    _bid_overlay_price = price;
    _bid_overlay_desktop = _context.is_pc_landscape_viewport();
    _card_step = CardStep::FILL;
    _card_step_frame = _next_frame_number();
    // Outside a tree no frame comes: the card is made at once.
    if (_card_step_frame == 0) {
        _fill_pending_card();
        _show_pending_card();
    }
}

void ProcessingCollectorBids::_fill_pending_card() {
    eng::Control* layer = bid_overlay();
    GameService* game = _context.game();
    const std::shared_ptr<StoneData> stone = game ? game->selected_stone : nullptr;
    if (!layer || !stone || game->phase != Phase::SCRATCH || game->last_bid_price <= 0) {
        _close_bid_overlay();
        return;
    }
    _fill_bid_overlay(*layer, *stone, game->last_bid_price, _context.is_pc_landscape_viewport());
    _draw_card_offscreen(*layer);
    // Laid out in this frame, drawn from the next.
    set_card_shown(*layer, false);
    _card_step = CardStep::SHOW;
    _card_step_frame = _next_frame_number();
}

void ProcessingCollectorBids::_draw_card_offscreen(eng::Control& layer) {
    eng::SceneTree* tree = layer.tree();
    if (!tree) return;
    tree->layout_now();
    // Drawn once onto a single pixel, placed and scaled as on screen: the box pictures, glyphs and
    // laid-out texts it makes are the ones the frame that shows the card finds ready.
    eng::SurfaceRef pixel = eng::SurfaceConversion::make_surface(1, 1);
    if (!pixel) return;
    eng::CairoCanvas canvas(pixel.get());
    const float scale = tree->content_scale();
    canvas.push_transform(eng::Transform2D::scaling(eng::Vec2f(scale, scale)));
    canvas.push_transform(eng::Transform2D::translation(layer.global_position()));
    eng::SceneTree::draw_subtree(layer, canvas);
    canvas.pop_all();
}

void ProcessingCollectorBids::_show_pending_card() {
    eng::Control* layer = bid_overlay();
    _card_step = CardStep::NONE;
    if (!layer) return;
    set_card_shown(*layer, true);
    // The bar under the card shows the bid note (the card itself is kept as it is).
    _workspace.refresh_scratch_bottom();
    _context.refresh_tutorial_guide_deferred();
}

void ProcessingCollectorBids::_close_bid_overlay() {
    if (eng::Control* overlay = bid_overlay()) {
        overlay->set_visible(false);
        overlay->queue_free();
    }
    _bid_overlay.reset();
    _bid_overlay_price = -1;
    _card_step = CardStep::NONE;
}

std::string ProcessingCollectorBids::collector_display_name(const StoneData& stone) {
    GameService* game = _context.game();
    const double multiplier = game ? game->last_bid_multiplier : 1.0;
    return CollectorBidCharacters::display_name(CollectorBidCharacters::collector_character_for(&stone, multiplier));
}

bool ProcessingCollectorBids::_is_pc_meta_system_visible() const {
    const auto* profile = eng::find_service<BuildProfileSwitches>();
    return profile && profile->is_public_surface_enabled(META_SURFACE);
}

}  // namespace lm
