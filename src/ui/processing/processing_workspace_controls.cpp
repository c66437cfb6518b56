// The mode switch, the scratch mode's bottom controls and the live figures during a stroke.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/service_registry.h"
#include "engine/ui/box_container.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "ui/common/stone_view.h"
#include "ui/processing/processing_craft_side.h"
#include "ui/processing/processing_mode_switch.h"
#include "ui/processing/processing_scratch_side.h"
#include "ui/processing/processing_workspace.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

// ---- Live figures ----------------------------------------------------------------------------------------------

void ProcessingWorkspace::update_processing_value_panel(const CraftStatus* craft_status) {
    // The game is looked up on each call and may be null. With no game or no selected stone the
    // column is left as it last stood, since nothing below runs.
    GameService* game = _context.game();
    if (!game || !game->selected_stone) return;
    if (game->phase == Phase::CRAFT) {
        // A caller that already holds the craft status passes it in. Null makes this call ask the
        // service for the selected stone's status instead.
        const CraftStatus status = craft_status ? *craft_status : game->selected_stone_craft_status(false);
        _value_column.update(*game->selected_stone, Phase::CRAFT, status);
        return;
    }
    // Outside the craft phase the column gets a default status, and a craft_status passed in is
    // ignored.
    _value_column.update(*game->selected_stone, game->phase, CraftStatus());
}

void ProcessingWorkspace::update_scratch_live_status() {
    update_processing_value_panel();
    _context.update_hud();
}

// When a scratch side exists it takes the whole event, so the figures and the unlock check below
// are then not run from here. Without one, this method does that work itself on each report.
void ProcessingWorkspace::_on_scratched(const std::shared_ptr<StoneData>& stone) {
    if (!stone) return;
    if (_scratch_side) {
        _scratch_side->on_stone_scratched(stone);
        return;
    }
    update_scratch_live_status();
    _unlock_craft_when_fully_open();
}

// Follows the same hand-over as _on_scratched. The fallback also publishes the stone change, which
// waits for the end of the stroke and is not sent while scratching goes on.
void ProcessingWorkspace::_on_scratch_ended(const std::shared_ptr<StoneData>& stone) {
    if (!stone) return;
    if (_scratch_side) {
        _scratch_side->on_stone_scratch_ended(stone);
        return;
    }
    // The stone's cards show its new windows.
    if (auto* bus = eng::find_service<EventBus>()) bus->publish_stone_changed(stone.get());
    update_scratch_live_status();
    _unlock_craft_when_fully_open();
}

void ProcessingWorkspace::_unlock_craft_when_fully_open() {
    GameService* game = _context.game();
    // The stone came fully open: the switch row is replaced with the craft segment unlocked.
    if (game && game->phase == Phase::SCRATCH && game->selected_stone && _mode_switch_locked &&
        !ProcessingModeSwitch::craft_locked(*game->selected_stone)) {
        // The refresh rebuilds the switch row, and _build_mode_toggle then stores the new lock
        // state. For an unprocessed stone that clears _mode_switch_locked, so later strokes fail
        // the test above and don't rebuild the row again.
        refresh_scratch_bottom();
    }
}

// ---- Mode switch -----------------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> ProcessingWorkspace::_build_mode_toggle(const StoneData& stone, bool is_craft) {
    // The actions capture this, so the row must not be clicked after the workspace is gone.
    ProcessingModeSwitch::Actions actions;
    actions.click = [this] { _context.play_ui_click(); };
    actions.to_scratch = [this] { _switch_to_scratch_mode(); };
    actions.to_craft = [this] { _switch_to_craft_mode(); };
    actions.craft_locked = [this] { _context.open_craft_locked_reason(); };
    std::unique_ptr<eng::Control> row = ProcessingModeSwitch::build_row(stone, is_craft, actions);
    // The caller gets ownership of the row. The workspace keeps only a weak reference, which
    // doesn't hold the row alive.
    _mode_switch_row = eng::WeakRef<eng::Control>(row.get());
    // This records the lock as it was when the row was built, for _unlock_craft_when_fully_open to
    // compare with the stone's present state. A processed stone counts as locked whatever
    // craft_locked says.
    _mode_switch_locked = stone.processed || ProcessingModeSwitch::craft_locked(stone);
    return row;
}

void ProcessingWorkspace::_refresh_processing_mode_switch(const StoneData& stone, bool is_craft) {
    eng::VBoxContainer* center = _context.center();
    if (!center) return;
    // The name look-up passes over views and thumbnails, whose insides hold no switch.
    eng::Node* found = center->find_by_name(ProcessingModeSwitch::ROW_NAME, [](const eng::Node& n) {
        // A replaced row stays in the tree until its deletion is carried out, and it bears the
        // same name. Skipping queued nodes keeps a second refresh from finding the old row instead
        // of the live one.
        return n.is_queued_for_deletion() || dynamic_cast<const StoneView*>(&n) != nullptr;
    });
    auto* old_row = dynamic_cast<eng::Control*>(found);
    // A missing, hidden or detached row ends the refresh without a new one being built: this
    // method only replaces a switch that is already on show.
    if (!old_row || !old_row->is_visible() || !old_row->parent()) return;
    eng::Node* parent = old_row->parent();
    // The place is read before anything changes, so the new row takes the same position among its
    // siblings.
    const int index = old_row->index();
    // Hiding comes first because queue_free doesn't remove the row at once, and both rows would
    // otherwise show together.
    old_row->set_visible(false);
    old_row->queue_free();
    parent->add_child(_build_mode_toggle(stone, is_craft), index);
}

// Does nothing when the scratch phase is already on. Otherwise the service changes its state
// first, so the refresh builds from the new state.
void ProcessingWorkspace::_switch_to_scratch_mode() {
    GameService* game = _context.game();
    if (!game || game->phase == Phase::SCRATCH) return;
    game->return_to_scratch_processing();
    _context.refresh();
}

void ProcessingWorkspace::_switch_to_craft_mode() {
    GameService* game = _context.game();
    if (!game || game->phase == Phase::CRAFT) return;
    // The lock is tested again on the stone itself and not on the stored flag, which is only as
    // fresh as the last row. A missing stone gets the same toast, and the phase stays as it is.
    if (!game->selected_stone || ProcessingModeSwitch::craft_locked(*game->selected_stone)) {
        if (auto* bus = eng::find_service<EventBus>()) bus->publish_toast("先刮完整才能下模");
        return;
    }
    game->continue_phase();
    _context.refresh();
}

// ---- Bottom controls -------------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> ProcessingWorkspace::_exit_button() {
    auto button = _context.widgets().make_cta("收摊卖货", PaperStyle::Tone::PAPER, [this] { _context.finish_processing(); });
    button->set_name("ProcessingExitButton");
    return button;
}

std::unique_ptr<eng::Control> ProcessingWorkspace::_collector_button() {
    GameService* game = _context.game();
    // Without a game this is false, so the button falls into the disabled form below.
    const bool calls_left = game && game->collector_calls_left() > 0;
    std::unique_ptr<eng::Button> button;
    if (calls_left) {
        button = _context.widgets().make_cta("呼叫藏家", PaperStyle::Tone::JADE, [this] {
            // The game is looked up again at the click, so the action doesn't depend on the
            // pointer read while building.
            if (GameService* now = _context.game()) now->use_collector_card_on_selected_stone();
        });
    } else {
        button = _context.widgets().make_cta("呼叫藏家", PaperStyle::Tone::PAPER, nullptr);
        button->set_disabled(true);
    }
    button->set_name("ProcessingCollectorButton");
    return button;
}

void ProcessingWorkspace::_add_exit_row() {
    eng::VBoxContainer* bottom = _context.bottom();
    if (!bottom) return;
    // The vector is filled with push_back because a unique_ptr can't be copied out of an
    // initializer list.
    std::vector<std::unique_ptr<eng::Control>> entries;
    entries.push_back(_exit_button());
    bottom->add(ScreenWidgets::processing_action_row(std::move(entries)));
}

void ProcessingWorkspace::_add_bottom_safe_area() {
    eng::VBoxContainer* bottom = _context.bottom();
    // The spacer is left out on a PC landscape viewport.
    if (!bottom || _context.is_pc_landscape_viewport()) return;
    auto* area = bottom->make_child<eng::Control>("ProcessingValuePanel");
    // Only the height is reserved; the width comes from the expand flag. The control stays empty
    // and ignores the mouse.
    area->set_custom_minimum_size(eng::Vec2f(0, ProcessingValueColumn::SAFE_AREA_HEIGHT));
    area->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    area->set_mouse_filter(eng::MouseFilter::IGNORE);
}

// Picks one of three layouts: processed stone, pending bid, or plain scratching. Each adds an
// action row and then the safe area, in that order. The container isn't cleared here, so the
// caller must do that first.
void ProcessingWorkspace::_build_scratch_bottom_controls(const StoneData& stone) {
    eng::VBoxContainer* bottom = _context.bottom();
    GameService* game = _context.game();
    if (!bottom || !game) return;
    // A bid card is closed before any layout is chosen. A processed stone with a last bid of 500
    // therefore loses its card and gets the processed note, because that branch is tested first.
    if (stone.processed || game->last_bid_price <= 0) {
        if (_scratch_side) _scratch_side->close_bid_card();
    }
    if (stone.processed) {
        bottom->add(TradingWidgets::note_card("这块料已经切好了 · 首饰摆进展柜里了"))->set_name("ProcessingProcessedHint");
        _add_exit_row();
        _add_bottom_safe_area();
        return;
    }
    // A price above zero means a bid is waiting. This layout offers no collector button, so a
    // second call can't be started from this row meanwhile.
    if (game->last_bid_price > 0) {
        const std::shared_ptr<StoneData> selected = game->selected_stone;
        if (_scratch_side && selected) _scratch_side->open_bid_card(selected);
        // Without a scratch side the note uses the general word for a collector in place of a
        // name.
        const std::string bidder = _scratch_side ? _scratch_side->collector_display_name(stone) : std::string("藏家");
        bottom->add(TradingWidgets::note_card(eng::Log::format("%s正在出价 · 看上面单子拿主意", bidder.c_str())))
            ->set_name("ProcessingBidPendingNote");
        _add_exit_row();
        _add_bottom_safe_area();
        return;
    }
    std::vector<std::unique_ptr<eng::Control>> entries;
    entries.push_back(_collector_button());
    entries.push_back(_exit_button());
    bottom->add(ScreenWidgets::processing_action_row(std::move(entries)));
    _add_bottom_safe_area();
}

// A craft side builds the whole bottom itself. The exit row and safe area below are only the
// fallback without one.
void ProcessingWorkspace::_build_craft_bottom_controls(const StoneData& stone) {
    if (_craft_side) {
        _craft_side->build_craft_bottom_controls(stone);
        return;
    }
    _add_exit_row();
    _add_bottom_safe_area();
}

void ProcessingWorkspace::refresh_scratch_bottom() {
    GameService* game = _context.game();
    eng::VBoxContainer* bottom = _context.bottom();
    if (!game || game->phase != Phase::SCRATCH || !bottom) return;
    // The copied pointer keeps the stone alive while the rebuild below works with references to
    // it.
    const std::shared_ptr<StoneData> stone = game->selected_stone;
    if (!stone) return;
    // The phase test above has settled that this is scratch mode, hence false for is_craft.
    _refresh_processing_mode_switch(*stone, false);
    // The old controls must go before the build, which only adds; otherwise each refresh would
    // stack another set.
    _context.clear_children(bottom);
    _build_scratch_bottom_controls(*stone);
}

}  // namespace lm
