/*
 * Builds the scratch and craft screen from the game's owned stones and holds weak references to
 * the widgets it touches between rebuilds. before_rebuild saves the selector's scroll offset while
 * the old strip can still be read, drop_view_references lets the old build go, and render puts up
 * the new one. Inside render the shell settles which stone is shown, assembles the panel around a
 * new stone view and binds that view to the screen's shared controller, after which the bottom
 * controls follow the game's phase. The generation counter ties these steps together: a phase
 * change in mid-build can start a nested rebuild, and the outer build must then stop. Centring
 * runs later as a deferred call, since it depends on the view's size.
 */
#include "ui/processing/processing_workspace.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scene_tree.h"
#include "render/jade_spawner.h"
#include "services/game_service.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/processing/processing_craft_side.h"
#include "ui/processing/processing_mode_switch.h"
#include "ui/processing/processing_scratch_side.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

namespace {

TradingDragScroll::Options selector_drag_options() {
    TradingDragScroll::Options options;
    options.axis = TradingDragScroll::Axis::HORIZONTAL;
    options.area_name = ProcessingWorkspace::SELECTOR_SCROLL_NAME;
    options.tap_suppress_msec = ProcessingWorkspace::SELECTOR_TAP_SUPPRESS_MSEC;
    // Together with the suppress time, this keeps the press that ends a scroll from selecting a
    // card; _on_stone_card_pressed asks the drag helper about it.
    options.suppress_taps_on_step = true;
    // A card's select button starts a drag as the rest of the card does.
    options.bind_buttons = true;
    return options;
}

}  // namespace

// The hooks look up the craft and scratch sides when called, not here: both pointers are null
// until their setters run, so each use tests them first. The hooks capture this and read _context,
// so the workspace must stay at one address for as long as its tools and connections live.
ProcessingWorkspace::ProcessingWorkspace(ScreenContext& context)
    : _context(context),
      _stone_tools(context.widgets(),
                   ProcessingStoneTools::Hooks{
                       [this] { return &_context.stone_ops(); },
                       [this] { return stone_view(); },
                       [this] { return _craft_side && _craft_side->selection_summary_active(); },
                       [this](double value) {
                           // The scratch side takes the new brush value first; the tutorial
                           // refresh is asked for even when no scratch side is set.
                           if (_scratch_side) _scratch_side->on_brush_slider_changed(value);
                           _context.refresh_tutorial_guide_deferred();
                       },
                       [this] { return _scratch_side && _scratch_side->brush_slider_syncing(); },
                       [this] { _context.refresh_tutorial_guide_deferred(); },
                   }),
      _selector_drag(selector_drag_options()) {
    StoneOperationController& ops = _context.stone_ops();
    _scratched_connection = ops.scratched.connect([this](std::shared_ptr<StoneData> stone) { _on_scratched(stone); });
    _scratch_ended_connection =
        ops.scratch_ended.connect([this](std::shared_ptr<StoneData> stone) { _on_scratch_ended(stone); });
}

ProcessingWorkspace::~ProcessingWorkspace() {
    // The controller is the screen's and outlives its parts.
    StoneOperationController& ops = _context.stone_ops();
    // Both handlers capture this, so a connection left behind would call into a destroyed
    // workspace at the next stroke.
    ops.scratched.disconnect(_scratched_connection);
    ops.scratch_ended.disconnect(_scratch_ended_connection);
}

StoneView* ProcessingWorkspace::stone_view() const { return eng::alive(_stone_view); }

double ProcessingWorkspace::stone_view_min_height(double viewport_height, bool desktop) {
    // A height of 0 or less would otherwise clamp to the minimum, so the design height stands in
    // for it.
    const double height = viewport_height > 0.0 ? viewport_height : static_cast<double>(MiniGameLayoutService::DESIGN_HEIGHT);
    // On desktop a viewport 720 high gives 720 * 0.62 = 446.4, 600 gives 372 and is raised to 430,
    // and 1080 gives 669.6 and is cut to 620. In portrait 1280 gives 1280 * 0.42 = 537.6, and 800
    // gives 336, raised to 360.
    if (desktop) return std::clamp(height * PC_STONE_MIN_HEIGHT_RATIO, PC_STONE_MIN_HEIGHT_MIN, STONE_MIN_HEIGHT_MAX);
    return std::clamp(height * STONE_MIN_HEIGHT_RATIO, STONE_MIN_HEIGHT_MIN, STONE_MIN_HEIGHT_MAX);
}

int64_t ProcessingWorkspace::opening_stone_index(const GameService& game, int64_t selected_index) {
    const auto& owned = game.state.owned_stones;
    // Stones are matched by pointer identity, so an equal copy would not count as owned. The null
    // test on the next line matters because a null selection could match a null entry in the list.
    const auto found = std::find(owned.begin(), owned.end(), game.selected_stone);
    if (game.selected_stone && found != owned.end()) return static_cast<int64_t>(found - owned.begin());
    // With three stones owned, a stale index of 5 becomes 2 and -1 becomes 0, so the screen still
    // opens on a stone after the list has shrunk.
    return eng::clampi(selected_index, 0, static_cast<int64_t>(owned.size()) - 1);
}

std::vector<std::string> ProcessingWorkspace::owned_jade_paths(const GameService& game) {
    std::vector<std::string> jade;
    for (const auto& owned : game.state.owned_stones) {
        // Paths are appended as they come, so two stones sharing a picture put its path in the
        // list twice.
        for (std::string& path : JadeSpawner::texture_paths_for_stone(owned.get(), true)) jade.push_back(std::move(path));
    }
    return jade;
}

double ProcessingWorkspace::_stone_view_min_height() const {
    return stone_view_min_height(_context.viewport_size().y, _context.is_pc_landscape_viewport());
}

// ---- The frame's hooks -------------------------------------------------------------------------------------

void ProcessingWorkspace::before_rebuild(Phase phase) {
    if (phase == Phase::SCRATCH || phase == Phase::CRAFT) {
        // The offset is taken from the strip under the centre column and handed back by restore in
        // _build_owned_stone_selector; without it the strip would lose its scroll position
        // whenever it is rebuilt.
        _selector_drag.capture(_context.center());
    } else {
        _selector_drag.forget_offset(true);
    }
}

void ProcessingWorkspace::drop_view_references() {
    // A build still running compares this counter with the value it started from, so the bump
    // tells it that its widgets have been superseded.
    ++_rebuild_generation;
    // A centring asked for the old view went with it.
    _center_queued = false;
    _stone_view.reset();
    _mode_switch_row.reset();
    _blueprint_slot.reset();
    _value_column.forget();
    _stone_tools.forget();
}

void ProcessingWorkspace::reset_on_route() {
    drop_view_references();
    _selector_drag.reset();
}

// Unlike reset_on_route this leaves the view references alone and clears just the drag state.
void ProcessingWorkspace::reset_for_run_restart() {
    _selector_drag.reset();
}

void ProcessingWorkspace::on_scratch_status_changed() {
    update_scratch_live_status();
    refresh_scratch_bottom();
}

// Fits the existing widgets to a changed viewport without building them again. The new minimum
// height is set before the centring is queued, and the centring reads the view's size when it
// runs, not the size it has here.
void ProcessingWorkspace::apply_layout(Phase phase) {
    if (phase != Phase::SCRATCH && phase != Phase::CRAFT) return;
    if (StoneView* view = stone_view()) view->set_preferred_min_height(static_cast<float>(_stone_view_min_height()));
    _queue_stone_screen_center();
    _value_column.sync_overlay_size();
    _stone_tools.sync();
}

// ---- Renderers ---------------------------------------------------------------------------------------------

void ProcessingWorkspace::render(Phase phase) { _render_processing_phase(phase == Phase::CRAFT); }

void ProcessingWorkspace::_render_processing_phase(bool is_craft) {
    GameService* game = _context.game();
    eng::VBoxContainer* center = _context.center();
    eng::VBoxContainer* bottom = _context.bottom();
    if (!game || !center || !bottom) return;
    // Without stones there is no view to build, so the way out to selling is the sole control.
    // This return comes before the built phase is recorded, so an empty screen does not count as a
    // first build.
    if (game->state.owned_stones.empty()) {
        center->add(is_craft ? TradingWidgets::section_banner("没料可下刀", "直接开摊卖货")
                             : TradingWidgets::section_banner("今天没收料", "直接开摊把存货卖了"));
        auto button = _context.widgets().make_cta("进入卖货  →", PaperStyle::Tone::GOLD, [this] { _context.finish_processing(); });
        button->set_name("ProcessingNoStoneContinue");
        bottom->add(std::move(button));
        return;
    }
    // The first build of a phase fills its frame with the stone view: the cards' pictures follow later.
    _card_pictures_later = game->phase != _built_phase;
    // Stored after the comparison above: the first scratch build after buying finds BUY here and
    // defers the cards' pictures, while the next scratch rebuild finds SCRATCH and does not.
    _built_phase = game->phase;
    // The view and the rail's cards show the jade of every owned stone: its pictures load side by side.
    JadeSpawner::warm_textures(owned_jade_paths(*game));
    const std::shared_ptr<StoneData> stone = _build_processing_shell(is_craft);
    // Null also means that a nested rebuild has already filled the screen; going on would add a
    // second set of bottom controls.
    if (!stone) return;
    // Asks the game again instead of trusting is_craft, because the shell may have sent a craft
    // build back to scratching.
    if (game->phase == Phase::CRAFT) {
        _build_craft_bottom_controls(*stone);
    } else {
        _build_scratch_bottom_controls(*stone);
    }
}

// ---- The shell -------------------------------------------------------------------------------------------------

std::shared_ptr<StoneData> ProcessingWorkspace::_build_processing_shell(bool is_craft) {
    GameService* game = _context.game();
    eng::VBoxContainer* center = _context.center();
    if (!game || !center) return nullptr;
    // Taken before any call that can change the phase, so that a nested rebuild shows up as a
    // different number.
    const uint64_t generation = _rebuild_generation;
    ProcessingSelection& selection = _context.selection();
    // The corrected index is written back before the stone is selected, so the shared selection
    // and the game point to the same stone.
    selection.selected_stone_index = opening_stone_index(*game, selection.selected_stone_index);
    game->select_owned_stone(selection.selected_stone_index);
    // This shared pointer keeps the stone alive through the phase change below and on into the
    // caller's bottom controls.
    std::shared_ptr<StoneData> stone = game->selected_stone;
    if (!stone) return nullptr;

    // Craft mode needs a fully opened stone: a ratio of 0.99 goes back to scratching, 1.0 stays.
    if (is_craft && stone->opened_ratio < 1.0) {
        // Back to scratching: the phase change rebuilds the scratch form at once, which then stands.
        game->return_to_scratch_processing();
        // A changed generation means the nested rebuild has filled the centre column, and
        // continuing would stack a second workspace under it. With the number unchanged no rebuild
        // ran, and this build carries on in its scratch form.
        if (_rebuild_generation != generation) return nullptr;
        is_craft = false;
    }

    const bool desktop = _context.is_pc_landscape_viewport();
    // Added before the stone stack so that it lies above it; on desktop the side rail lists the
    // stones instead.
    if (!desktop) center->add(_build_owned_stone_selector());

    auto view = std::make_unique<StoneView>(STONE_VIEW_NAME);
    view->set_preferred_min_height(static_cast<float>(_stone_view_min_height()));
    view->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    view->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    _stone_view = eng::WeakRef<StoneView>(view.get());
    // Taken before ownership moves into the panel. The view's address does not change with the
    // move, so the binding below can still use it.
    StoneView* view_ptr = view.get();

    std::unique_ptr<eng::Control> slot;
    // The slot is for portrait and unprocessed stones; on desktop the moulds go into the side
    // rail. The craft side may also answer null, and the panel is then built without a slot.
    if (!desktop && !stone->processed && _craft_side) {
        slot = _craft_side->mold_slot(*stone, is_craft);
        if (slot) {
            ProcessingModeSwitch::anchor_slot(*slot);
            _blueprint_slot = eng::WeakRef<eng::Control>(slot.get());
        }
    }

    auto stack = std::make_unique<eng::VBoxContainer>("ProcessingStoneValueStack");
    stack->set_separation(0);
    stack->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    stack->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    stack->set_mouse_filter(eng::MouseFilter::IGNORE);
    stack->add(_stone_panel(std::move(view), *stone, _build_mode_toggle(*stone, is_craft), std::move(slot)));

    if (desktop) {
        center->add(_build_pc_workspace(std::move(stack), *stone, is_craft));
    } else {
        center->add(std::move(stack));
    }

    // Bound once in the tree: the controller pushes the stone, brush, mode, camera and moulds.
    StoneOperationController& ops = _context.stone_ops();
    if (is_craft) {
        ops.bind_craft_view(view_ptr, stone, selection.selected_shape_id);
        // The controller's mould id after binding is copied back, so that the selection and the
        // controller agree even if it did not keep the one passed in.
        selection.selected_shape_id = ops.selected_shape_id;
    } else {
        ops.bind_scratch_view(view_ptr, stone);
    }
    // These settings must follow the binding, which pushes a mode and moulds of its own: a
    // processed stone takes no mouse input, is for looking at only and has no mould selected.
    if (stone->processed) {
        view_ptr->set_mouse_filter(eng::MouseFilter::IGNORE);
        view_ptr->review_only = true;
        view_ptr->set_selected_shape(-1);
    }
    // Waits until the stack is in the centre column, because a centring asked for while the view
    // is outside the tree is dropped.
    _queue_stone_screen_center();
    _value_column.sync_overlay_size();
    if (_craft_side) _craft_side->sync_blueprint_overlay();
    _stone_tools.sync();
    return stone;
}

std::unique_ptr<eng::Control> ProcessingWorkspace::_build_pc_workspace(std::unique_ptr<eng::Control> stone_stack,
                                                                       const StoneData& stone, bool is_craft) {
    auto row = std::make_unique<eng::HBoxContainer>("ProcessingPCWorkspace");
    row->set_separation(12);
    row->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    row->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The stack expands while the rail shrinks to its own width at the end, so in a row 1200 wide
    // the stone gets 1200 - 196 - 12 = 992.
    stone_stack->set_stretch_ratio(1.0f);
    row->add(std::move(stone_stack));
    row->add(_build_side_rail(stone, is_craft));
    return row;
}

std::unique_ptr<eng::Control> ProcessingWorkspace::_build_side_rail(const StoneData& stone, bool is_craft) {
    auto rail = std::make_unique<eng::PanelContainer>("ProcessingPCSideRail");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_COOL, 2, 10);
    box.set_content_margin_all(10);
    rail->add_theme_stylebox_override("panel", eng::make_style_box(box));
    rail->set_custom_minimum_size(eng::Vec2f(PC_SIDE_RAIL_WIDTH, 0));
    rail->set_h_size_flags(eng::SIZE_SHRINK_END);
    rail->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    auto* column = rail->make_child<eng::VBoxContainer>();
    column->set_separation(8);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto heading = [column](const char* text) {
        column->add(PaperLabel::make(text, 16, PaperStyle::INK, PaperLabel::Layout::CENTRED));
    };
    heading("手头石料");
    column->add(_build_owned_stone_side_selector());
    if (is_craft && !stone.processed && _craft_side) {
        // The heading is added inside this test, so a null list leaves no title standing over
        // nothing.
        if (std::unique_ptr<eng::Control> molds = _craft_side->mold_side_list(stone)) {
            heading("模具");
            column->add(std::move(molds));
        }
    }
    return rail;
}

std::unique_ptr<eng::Control> ProcessingWorkspace::_build_owned_stone_side_selector() {
    auto scroll = std::make_unique<eng::ScrollContainer>("OwnedStoneSelectorSideScroll");
    scroll->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    auto* list = scroll->make_child<eng::VBoxContainer>("OwnedStoneSelectorColumn");
    list->set_separation(6);
    list->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    GameService* game = _context.game();
    if (!game) return scroll;
    const auto& owned = game->state.owned_stones;
    for (size_t i = 0; i < owned.size(); ++i) {
        // Null entries get no card but still count in the index, which has to match the position
        // in owned_stones: with entry 1 null, the next card keeps index 2.
        if (!owned[i]) continue;
        auto row = std::make_unique<eng::CenterContainer>();
        row->set_mouse_filter(eng::MouseFilter::IGNORE);
        const int64_t index = static_cast<int64_t>(i);
        row->add(_owned_stone_card(owned[i], index, _owned_stone_label(*owned[i], index)));
        list->add(std::move(row));
    }
    return scroll;
}

std::unique_ptr<eng::Control> ProcessingWorkspace::_build_owned_stone_selector() {
    auto scroll = std::make_unique<eng::ScrollContainer>(SELECTOR_SCROLL_NAME);
    scroll->set_custom_minimum_size(eng::Vec2f(0, SELECTOR_MIN_HEIGHT));
    scroll->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::AUTO);
    scroll->set_vertical_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    scroll->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    eng::ScrollContainer* area = scroll.get();
    auto* row = scroll->make_child<eng::HBoxContainer>("OwnedStoneSelectorRow");
    row->set_separation(6);
    GameService* game = _context.game();
    if (game) {
        const auto& owned = game->state.owned_stones;
        for (size_t i = 0; i < owned.size(); ++i) {
            if (!owned[i]) continue;
            const int64_t index = static_cast<int64_t>(i);
            row->add(_owned_stone_card(owned[i], index, _owned_stone_label(*owned[i], index)));
        }
    }
    // The strip, its row and every card in it, each bound once.
    _selector_drag.bind(area, area);
    // Restored last, once the row holds its cards, since an empty strip would have no length to
    // scroll over.
    _selector_drag.restore(area);
    return scroll;
}

std::string ProcessingWorkspace::_owned_stone_label(const StoneData& stone, int64_t index) const {
    // A stone with display_order 7 shows 7 wherever it stands in the list; with display_order 0 at
    // index 0 it shows 1.
    const int64_t number = stone.display_order > 0 ? stone.display_order : index + 1;
    // Held to the int range before the cast, because the %d below takes an int and a larger 64-bit
    // number would be cut to a wrong one.
    const int shown = static_cast<int>(eng::clampi(number, 0, INT32_MAX));
    // One template each, so the translation matches the whole text, check mark included.
    return stone.processed ? eng::Log::format("✓ 石 %d", shown) : eng::Log::format("石 %d", shown);
}

bool ProcessingWorkspace::owned_stone_selector_should_ignore_tap() const { return _selector_drag.should_ignore_tap(); }

void ProcessingWorkspace::_on_stone_card_pressed(int64_t index) {
    // The select buttons take part in the strip's drag, so a press may be the end of a scroll and
    // must not change the stone.
    if (owned_stone_selector_should_ignore_tap()) return;
    _context.select_stone(index);
}

// ---- Centring ----------------------------------------------------------------------------------------------

void ProcessingWorkspace::_queue_stone_screen_center() {
    StoneView* view = stone_view();
    // Requests made before the deferred call runs collapse into one, as when a build and
    // apply_layout both ask. Outside the tree there is no scheduler to queue on.
    if (!view || !view->is_inside_tree() || _center_queued) return;
    _center_queued = true;
    view->tree()->scheduler().call_deferred(*view, [this] {
        // Cleared before centring, so a request made from then on can queue a fresh call; left
        // set, it would block later ones until the next rebuild.
        _center_queued = false;
        _center_stone_in_view();
    });
}

void ProcessingWorkspace::_center_stone_in_view() {
    GameService* game = _context.game();
    StoneView* view = stone_view();
    // Checked again because the call is deferred, and the phase may have moved on since it was
    // queued.
    if (!game || !view || (game->phase != Phase::SCRATCH && game->phase != Phase::CRAFT)) return;
    // A view that has left its default camera keeps its position; centring it would undo that
    // change.
    if (!view->uses_default_view_camera()) return;
    const eng::Rect2f stone_rect = view->current_stone_rect_in_view();
    const eng::Vec2f size = view->size();
    // A side of 1 or less means there is no usable layout or stone outline yet, and a pan worked
    // out from it would be meaningless.
    if (size.x <= 1.0f || size.y <= 1.0f || stone_rect.size.x <= 1.0f || stone_rect.size.y <= 1.0f) return;
    const ViewCameraState state = view->view_camera_state();
    // A camera state without a pan counts as a pan of zero.
    const eng::Vec2f pan = state.pan.value_or(eng::Vec2f());
    const bool desktop = _context.is_pc_landscape_viewport();
    const double ratio = desktop ? PC_STONE_CENTER_Y_RATIO : STONE_CENTER_Y_RATIO;
    // In the view's own space: its top is 0.
    const float target = static_cast<float>(size.y * ratio);
    // In a portrait view 600 high the target is 600 * 0.57 = 342. A stone whose top is at 200 and
    // whose height is 240 has its centre at 320, so the vertical pan grows by 22. With the centre
    // already on the target the difference is 0, and repeating the call does not move the stone
    // vertically.
    const float stone_centre = stone_rect.position.y + stone_rect.size.y * 0.5f;
    // Desktop uses a fixed horizontal pan, while portrait keeps the one the camera has.
    const float pan_x = desktop ? PC_STONE_DEFAULT_PAN_X : pan.x;
    view->offset_default_view_pan(eng::Vec2f(pan_x, pan.y + target - stone_centre));
}

}  // namespace lm
