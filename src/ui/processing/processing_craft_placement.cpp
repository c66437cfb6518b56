// Placing moulds, the stone controller's mould signals, and the blueprint overlay's selection summary.
#include <optional>

#include "data/craft_shape_data.h"
#include "data/jewelry_data.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/item_config.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/processing/processing_craft.h"
#include "ui/processing/processing_value_column.h"
#include "ui/processing/processing_workspace.h"
#include "ui/services/audio_sfx_service.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

constexpr const char* MASTER_CRAFT_ITEM_ID = "master_craft";

// Logs what took longer than the threshold; a run that takes exactly the threshold stays silent.
// The start value must come from the same Clock::ticks_usec().
void report_slow(const char* what, int64_t started_usec) {
    const int64_t elapsed = eng::Clock::ticks_usec() - started_usec;
    if (elapsed > StoneData::CRAFT_PERF_THRESHOLD_USEC) {
        eng::Log::print(eng::Log::format("[CraftPerf] %s elapsed=%lldus", what, eng::lld(elapsed)));
    }
}

// Looked up again on every call and may be null, so callers test the result before they play a
// sound.
AudioSfxService* sfx() { return eng::find_service<AudioSfxService>(); }

}  // namespace

// ---- Unit price ------------------------------------------------------------------------------------------------

std::optional<int64_t> ProcessingCraft::unit_price(const CraftShapeData& shape, int64_t master_craft_level) {
    const auto blueprint = CraftBlueprintLibrary::get_blueprint(shape.blueprint_id);
    if (!blueprint) return std::nullopt;
    // Level 0 or below counts as a multiplier of 1.0 and never reaches ItemConfig.
    const double master = master_craft_level > 0 ? ItemConfig::master_craft_multiplier(master_craft_level) : 1.0;
    // Master craft is folded into the workmanship factor: a coefficient of 1.2 with a multiplier
    // of 1.5 goes in as 1.8, next to the region value and the crack penalty.
    return JewelryData::price_for(shape.region_value, blueprint->workmanship_coeff * master, shape.crack_penalty);
}

// The order of the tests decides the text. No mould or an unknown blueprint gives the placeholder,
// then invalid wins over pending, so a mould that is both reads as invalid. The number appears
// only for a valid mould whose value is settled.
ProcessingCraft::PriceLine ProcessingCraft::unit_price_line(const CraftShapeData* shape, int64_t master_craft_level) {
    const PriceLine none{ProcessingValueColumn::NONE_TEXT, PaperStyle::INK_SOFT};
    if (!shape) return none;
    const std::optional<int64_t> price = unit_price(*shape, master_craft_level);
    if (!price) return none;
    if (!shape->is_valid) return {"✗ 无效", PaperStyle::WARM_RED};
    if (shape->value_pending) return {"价值计算中…", PaperStyle::INK_SOFT};
    return {eng::Log::format("%lld", eng::lld(*price)), PaperStyle::JADE_DEEP};
}

// ---- Placing -----------------------------------------------------------------------------------------------------

void ProcessingCraft::_add_blueprint_shape(int64_t blueprint_id) {
    GameService* game = _context.game();
    if (!game) return;
    const std::shared_ptr<StoneData> stone = game->selected_stone;
    // A ratio of 0.99 is still refused. Without a selected stone the test is skipped and the
    // request goes on to the controller with no placement, where a null answer ends in the toast
    // below.
    if (stone && stone->opened_ratio < 1.0) {
        if (auto* bus = eng::find_service<EventBus>()) bus->publish_toast("先刮完整才能下模");
        _update_craft_live_status(false);
        return;
    }
    // The first mould takes the stone's simple spot; later ones the first free placement it finds, and the
    // simple spot again when none is free.
    std::optional<CraftPlacement> placement;
    if (stone && !stone->craft_shapes.empty()) placement = stone->auto_craft_position(blueprint_id);
    _commit_add_blueprint_shape(blueprint_id, placement);
}

// Adds the mould through the controller and makes it the selected one. With a selected stone in
// the craft phase the figures and the overlay are updated in place and the run is saved; every
// other outcome, a failed add included, ends in a full refresh without a save from here.
void ProcessingCraft::_commit_add_blueprint_shape(int64_t blueprint_id, const std::optional<CraftPlacement>& placement) {
    GameService* game = _context.game();
    if (!game) return;
    StoneOperationController& ops = _context.stone_ops();
    // The controller announces the new mould at once, so the shape handler has run when this answers.
    CraftShapeData* shape = placement ? ops.add_blueprint_shape(blueprint_id, *placement) : ops.add_blueprint_shape(blueprint_id);
    if (shape) {
        // The id is kept because the mould is looked up by it again further down, after the
        // tutorial step and the stone_changed listeners have run; the pointer is not used past the
        // tutorial step.
        const int64_t id = shape->instance_id;
        if (AudioSfxService* s = sfx()) s->play_blueprint_click();
        _context.selection().selected_shape_id = id;
        if (_context.tutorial_active()) _tutorial_place_blueprint(shape);
        if (const std::shared_ptr<StoneData> stone = game->selected_stone) {
            if (auto* bus = eng::find_service<EventBus>()) bus->publish_stone_changed(stone.get());
            if (game->phase == Phase::CRAFT) {
                CraftShapeData* placed = stone->find_craft_shape(id);
                // A value still pending is worked out here, before the live status and the overlay
                // are updated; otherwise the overlay would show the pending text instead of a
                // price.
                if (placed && placed->value_pending) placed->apply_evaluation(stone->evaluate_craft_shape(*placed));
                _update_craft_live_status(false);
                _sync_blueprint_overlay();
                game->autosave_run();
                return;
            }
        }
    } else {
        if (auto* bus = eng::find_service<EventBus>()) bus->publish_toast("没找到模具");
    }
    // Reached when the add failed, when no stone is selected, or outside the craft phase.
    _context.refresh();
}

// Copies the mould's own position, scale and rotation into the shared selection, writes the same
// values back through the game service, and then has the stone evaluated again. The mould does not
// move.
void ProcessingCraft::_tutorial_place_blueprint(CraftShapeData* shape) {
    if (!shape) return;
    GameService* game = _context.game();
    if (!game) return;
    ProcessingSelection& selection = _context.selection();
    selection.shape_position = shape->position_uv;
    selection.shape_scale = shape->scale;
    selection.shape_rotation = shape->rotation;
    game->update_craft_shape(shape->instance_id, selection.shape_position, selection.shape_scale,
                             selection.shape_rotation, true, false);
    _tutorial_finalize_blueprint();
}

void ProcessingCraft::_tutorial_finalize_blueprint() {
    GameService* game = _context.game();
    if (!game || !game->selected_stone) return;
    // The stone's evaluations are renewed before the controller syncs its moulds, so the sync
    // works from the new results.
    game->selected_stone->refresh_craft_shape_evaluations();
    _context.stone_ops().sync_craft_shapes();
}

// ---- The controller's mould signals ------------------------------------------------------------------------------

void ProcessingCraft::_on_shape_changed(int64_t instance_id, eng::Vec2f position, double scale, double rotation) {
    const int64_t started = eng::Clock::ticks_usec();
    ProcessingSelection& selection = _context.selection();
    // Every negative id is stored as -1, the value for no selection; 0 is a valid id. The
    // selection has to be written before the two updates below, because the overlay finds its
    // mould through it.
    selection.selected_shape_id = instance_id < 0 ? -1 : instance_id;
    selection.shape_position = position;
    selection.shape_scale = scale;
    selection.shape_rotation = rotation;
    if (AudioSfxService* s = sfx()) s->play_blueprint_move();
    _update_craft_live_status(false);
    _sync_blueprint_overlay();
    report_slow(eng::Log::format("_on_shape_changed id=%lld", eng::lld(instance_id)).c_str(), started);
}

// The save happens here and not in _on_shape_changed, so the change signals sent during a drag do
// not each write the run.
void ProcessingCraft::_on_shape_drag_finished() {
    // The view made its full evaluation of the dragged mould before it signalled.
    _update_craft_live_status(false);
    if (GameService* game = _context.game()) game->autosave_run();
}

void ProcessingCraft::_on_shape_deleted() {
    const int64_t started = eng::Clock::ticks_usec();
    // The controller already holds the selection that follows the deletion. It is copied first, so
    // that the listeners and the refresh below do not meet the deleted mould's id.
    _context.selection().selected_shape_id = _context.stone_ops().selected_shape_id;
    if (AudioSfxService* s = sfx()) s->play_blueprint_close();
    GameService* game = _context.game();
    if (game && game->selected_stone) {
        if (auto* bus = eng::find_service<EventBus>()) bus->publish_stone_changed(game->selected_stone.get());
        if (game->phase == Phase::CRAFT) {
            // The view reported the new selection just before, which updated the live figures.
            report_slow("_on_shape_deleted(craft)", started);
            game->autosave_run();
            return;
        }
    }
    // Outside the craft phase, or without a stone, the whole screen is refreshed instead, and
    // nothing is saved here.
    _context.refresh();
    report_slow("_on_shape_deleted(refresh)", started);
}

// ---- Blueprint overlay --------------------------------------------------------------------------------------------

CraftShapeData* ProcessingCraft::_selected_craft_shape() const {
    GameService* game = _context.game();
    const int64_t id = _context.selection().selected_shape_id;
    if (!game || !game->selected_stone || id < 0) return nullptr;
    return game->selected_stone->find_craft_shape(id);
}

// Leaves the overlay in one of three states: hidden without an unprocessed stone in the scratch or
// craft phase, shown with placeholders when no mould counts as selected, or shown with the mould's
// name and price. In each case the summary flag is set before the overlay is sized and the stone
// tools sync, since selection_summary_active() answers from it.
void ProcessingCraft::_sync_blueprint_overlay() {
    ProcessingValueColumn& column = _workspace.value_column();
    eng::PanelContainer* overlay = column.overlay();
    if (!overlay) return;
    const int64_t started = eng::Clock::ticks_usec();
    GameService* game = _context.game();
    const bool processing = game && (game->phase == Phase::SCRATCH || game->phase == Phase::CRAFT);
    // A true processing implies a game, so the tests after it and the code below can use the
    // pointer without checking it again.
    if (!processing || !game->selected_stone || game->selected_stone->processed) {
        overlay->set_visible(false);
        _blueprint_selection_summary_active = false;
        column.sync_overlay_size();
        _workspace.stone_tools().sync();
        return;
    }
    overlay->set_visible(true);
    _workspace.update_processing_value_panel();
    const CraftShapeData* shape = _selected_craft_shape();
    // A mould may still be selected while scratching; the summary then keeps its placeholders,
    // because only the craft phase shows it.
    const bool selected = shape && game->phase == Phase::CRAFT;
    _blueprint_selection_summary_active = selected;
    column.sync_overlay_size();
    eng::Label* title = column.summary_title_label();
    if (!selected) {
        if (title) title->set_text(ProcessingValueColumn::NONE_TEXT);
        if (eng::Label* price = column.summary_price_label()) {
            price->set_text(ProcessingValueColumn::NONE_TEXT);
            price->set_font_color(PaperStyle::INK_SOFT);
        }
        _workspace.stone_tools().sync();
        return;
    }
    _workspace.stone_tools().sync();
    if (title) {
        const auto blueprint = CraftBlueprintLibrary::get_blueprint(shape->blueprint_id);
        // An unknown blueprint gets this title, and its price falls back to the placeholder, since
        // unit_price has no answer for it.
        title->set_text(blueprint ? blueprint->display_name : "未知模具");
    }
    _update_blueprint_overlay_price();
    report_slow("_sync_blueprint_overlay", started);
}

// Reads the master craft level afresh each time, so a changed level shows at the next overlay
// sync. Without a game the level is 0, which leaves the price without a bonus.
void ProcessingCraft::_update_blueprint_overlay_price() {
    eng::Label* price = _workspace.value_column().summary_price_label();
    if (!price) return;
    GameService* game = _context.game();
    const int64_t level = game ? game->state.item_level(MASTER_CRAFT_ITEM_ID) : 0;
    const PriceLine line = unit_price_line(_selected_craft_shape(), level);
    price->set_text(line.text);
    price->set_font_color(line.color);
}

}  // namespace lm
