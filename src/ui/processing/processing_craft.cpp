/*
 * Runs the craft side of the workspace: mould cards add shapes to the selected stone, and a bottom
 * bar repairs it, cuts it or ends processing. The craft status from the game service decides the
 * primary button's text, tone and disabled state, both when the bar is built and when it is
 * updated in place. A successful cut moves the shared selection to the stone the game has selected
 * next and queues the new pieces. The frame hook then works through that queue in small steps, so
 * that the pictures are ready before the sell screen needs them.
 */
#include "ui/processing/processing_craft.h"

#include <algorithm>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/ui/box_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/input_event.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/scroll_container.h"
#include "render/jewelry_shaders.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/item_config.h"
#include "ui/common/blueprint_icon_view.h"
#include "ui/common/jewelry_thumbnail_view.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/processing/processing_workspace.h"
#include "ui/trading/sell_shelf.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/screen_widgets.h"

namespace lm {

namespace {

using Tone = PaperStyle::Tone;

constexpr const char* RESIN_ITEM_ID = "resin";
constexpr int MOLD_GRID_GAP = 6;
constexpr float MOLD_SIDE_LIST_MIN_HEIGHT = 208.0f;

void set_gaps(eng::GridContainer& grid) {
    grid.set_h_separation(MOLD_GRID_GAP);
    grid.set_v_separation(MOLD_GRID_GAP);
}

}  // namespace

ProcessingCraft::ProcessingCraft(ScreenContext& context, ProcessingWorkspace& workspace)
    : _context(context), _workspace(workspace) {
    // The catalogue is read once while the screen is made, not in the first workspace rebuild that lists it.
    (void)CraftBlueprintLibrary::blueprint_count();
    // A shader registered later would void every shaded picture on screen, the stone view's included.
    JewelryShaders::ensure_registered();
    StoneOperationController& ops = _context.stone_ops();
    // These handlers capture this part, so the connection ids are kept for the destructor; a
    // signal sent after it would otherwise call into a destroyed object.
    _shape_changed_connection = ops.craft_shape_changed.connect(
        [this](int64_t id, eng::Vec2f position, double scale, double rotation, bool) {
            _on_shape_changed(id, position, scale, rotation);
        });
    _drag_finished_connection = ops.craft_shape_drag_finished.connect([this] { _on_shape_drag_finished(); });
    _shape_deleted_connection = ops.craft_shape_deleted.connect([this](int64_t) { _on_shape_deleted(); });
}

ProcessingCraft::~ProcessingCraft() {
    // The controller is the screen's and outlives its parts.
    StoneOperationController& ops = _context.stone_ops();
    ops.craft_shape_changed.disconnect(_shape_changed_connection);
    ops.craft_shape_drag_finished.disconnect(_drag_finished_connection);
    ops.craft_shape_deleted.disconnect(_shape_deleted_connection);
}

// ---- The primary button's rules ------------------------------------------------------------------------------

std::string ProcessingCraft::craft_primary_text(const CraftStatus& status) {
    if (status.shape_count > 0) {
        // Clamped before the narrowing to int, so a count above INT32_MAX shows as 2147483647
        // instead of wrapping.
        return eng::Log::format("切 %d 件", static_cast<int>(eng::clampi(status.shape_count, 0, INT32_MAX)));
    }
    return "收摊卖货";
}

// Jade marks a cut that can be made now. Without shapes the button stays paper although it can be
// pressed.
int ProcessingCraft::craft_primary_tone(const CraftStatus& status) {
    if (status.shape_count <= 0) return Tone::PAPER;
    return status.can_produce ? Tone::JADE : Tone::PAPER;
}

// Two shapes that cannot be produced disable the button; no shapes leave it enabled whatever
// can_produce says, because the press then ends processing instead of cutting.
bool ProcessingCraft::craft_primary_disabled(const CraftStatus& status) {
    return status.shape_count > 0 && !status.can_produce;
}

// ---- Craft bottom controls ------------------------------------------------------------------------------

void ProcessingCraft::build_craft_bottom_controls(const StoneData& stone) { _build_craft_bottom_controls(stone, true); }

// The flag goes straight to the game service's status query; the public entry passes true. Without
// a bottom container or a game nothing is added.
void ProcessingCraft::_build_craft_bottom_controls(const StoneData& stone, bool refresh_evaluations) {
    eng::VBoxContainer* bottom = _context.bottom();
    GameService* game = _context.game();
    if (!bottom || !game) return;
    // A processed stone gets the workspace's own controls in place of the repair and cut buttons,
    // and no craft status is asked for.
    if (stone.processed) {
        _workspace.add_processed_controls();
        return;
    }
    const CraftStatus status = game->selected_stone_craft_status(refresh_evaluations);
    std::vector<std::unique_ptr<eng::Control>> entries;
    entries.push_back(_make_processing_repair_button());
    entries.push_back(_make_craft_primary_button(status));
    bottom->add(ScreenWidgets::processing_action_row(std::move(entries)));
    _workspace.add_bottom_safe_area();
}

// The uses left are the day's allowance at the owned level minus those spent today: an allowance
// of 3 with 1 spent leaves 2. Without a game or at level 0 the count stays 0 and the button is
// made disabled.
std::unique_ptr<eng::Button> ProcessingCraft::_make_processing_repair_button() {
    GameService* game = _context.game();
    int64_t uses_left = 0;
    if (game) {
        const int64_t level = game->state.item_level(RESIN_ITEM_ID);
        if (level > 0) {
            // The floor of 0 keeps a spent count above the allowance from going negative.
            uses_left = std::max<int64_t>(0, ItemConfig::resin_daily_uses(level) - game->state.item_used_today(RESIN_ITEM_ID));
        }
    }
    std::unique_ptr<eng::Button> button;
    if (uses_left > 0) {
        // The game is looked up again at the press, not captured when the button is built.
        button = _context.widgets().make_cta("修复裂缝", Tone::JADE, [this] {
            if (GameService* now = _context.game()) now->use_resin_on_selected_stone();
        });
    } else {
        button = _context.widgets().make_cta("修复裂缝", Tone::PAPER, nullptr);
        button->set_disabled(true);
    }
    button->set_name(REPAIR_BUTTON_NAME);
    return button;
}

std::unique_ptr<eng::Button> ProcessingCraft::_make_craft_primary_button(const CraftStatus& status) {
    auto button = _context.widgets().make_tutorial_named_cta(craft_primary_text(status), craft_primary_tone(status),
                                                             [this] { _on_craft_primary_pressed(); }, PRIMARY_BUTTON_NAME);
    // The factory call above gets text and tone but no disabled state; this sets it, through the
    // same function the live update uses, so both paths follow the same rules.
    _apply_primary_state(*button, status);
    // The caller moves the button into the bottom row, which owns it from then on; the weak
    // reference lets the live update find out that a rebuild has freed it.
    _craft_primary_button = eng::WeakRef<eng::Button>(button.get());
    return button;
}

void ProcessingCraft::_apply_primary_state(eng::Button& button, const CraftStatus& status) const {
    button.set_text(craft_primary_text(status));
    button.set_disabled(craft_primary_disabled(status));
    ScreenWidgets::set_button_tone(button, craft_primary_tone(status));
}

// The choice rests on the shapes the stone has at the press, not on the button's label. No
// selected stone is treated like a stone without shapes and ends processing.
void ProcessingCraft::_on_craft_primary_pressed() {
    GameService* game = _context.game();
    if (!game) return;
    if (!game->selected_stone || game->selected_stone->craft_shapes.empty()) {
        _context.finish_processing();
        return;
    }
    _produce_current_stone();
}

// Brings the value panel, primary button, stone view and HUD up to date without rebuilding the
// workspace. Outside the craft phase it does nothing.
void ProcessingCraft::_update_craft_live_status(bool refresh_evaluations) {
    GameService* game = _context.game();
    if (!game || game->phase != Phase::CRAFT) return;
    const int64_t started = eng::Clock::ticks_usec();
    const CraftStatus status = game->selected_stone_craft_status(refresh_evaluations);
    _workspace.update_processing_value_panel(&status);
    // The button may be missing, for instance when a processed stone's controls fill the bar; the
    // rest is still updated.
    if (eng::Button* button = craft_primary_button()) _apply_primary_state(*button, status);
    if (StoneView* view = _workspace.stone_view()) view->request_redraw();
    _context.update_hud();
    // The time covers the status query as well as the widget updates, but the stone's redraw is
    // merely requested here, so its drawing is not counted.
    const int64_t elapsed = eng::Clock::ticks_usec() - started;
    if (elapsed > StoneData::CRAFT_PERF_THRESHOLD_USEC) {
        eng::Log::print(eng::Log::format("[CraftPerf] _update_craft_live_status(refresh=%s) elapsed=%lldus",
                                         refresh_evaluations ? "true" : "false", eng::lld(elapsed)));
    }
}

// ---- Mould bar and cards ------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> ProcessingCraft::mold_slot(const StoneData& stone, bool is_craft) {
    // Both modes build the same bar with the same cards, so the slot asks for the same space in
    // scratch and in craft.
    return _craft_mold_bar(stone, !is_craft);
}

std::unique_ptr<eng::Control> ProcessingCraft::_craft_mold_bar(const StoneData& stone, bool reserve_only) {
    (void)stone;
    auto bar = std::make_unique<eng::GridContainer>(reserve_only ? MOLD_RESERVE_NAME : MOLD_BAR_NAME);
    bar->set_columns(MOLD_BAR_COLUMNS);
    set_gaps(*bar);
    bar->set_custom_minimum_size(eng::Vec2f(0, MOLD_BAR_HEIGHT));
    bar->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    if (reserve_only) {
        // Keeps the slot's space in scratch mode so the stone stays where it is; nothing shows or reacts.
        bar->set_modulate(eng::Color(1, 1, 1, 0));
        bar->set_mouse_filter(eng::MouseFilter::IGNORE);
    } else {
        bar->set_mouse_filter(eng::MouseFilter::PASS);
    }
    for (const auto& blueprint : CraftBlueprintLibrary::all_blueprints()) {
        if (blueprint) bar->add(_craft_mold_button(*blueprint, reserve_only));
    }
    return bar;
}

// The same cards as in the bar, put in a scroller of their own. They are live here in any case, as
// this list has no reserve form.
std::unique_ptr<eng::Control> ProcessingCraft::mold_side_list(const StoneData& stone) {
    (void)stone;
    auto scroll = std::make_unique<eng::ScrollContainer>("ProcessingMoldSideScroll");
    scroll->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    scroll->set_custom_minimum_size(eng::Vec2f(0, MOLD_SIDE_LIST_MIN_HEIGHT));
    scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    auto* grid = scroll->make_child<eng::GridContainer>("ProcessingMoldSideGrid");
    grid->set_columns(MOLD_SIDE_COLUMNS);
    set_gaps(*grid);
    grid->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    for (const auto& blueprint : CraftBlueprintLibrary::all_blueprints()) {
        if (blueprint) grid->add(_craft_mold_button(*blueprint, false));
    }
    return scroll;
}

std::unique_ptr<eng::Control> ProcessingCraft::_craft_mold_button(const CraftBlueprintDef& blueprint, bool reserve_only) {
    auto card = std::make_unique<eng::PanelContainer>("ProcessingMoldCard");
    eng::StyleBox box = PaperStyle::paper_box(Tone::PAPER, 2, 8);
    box.set_content_margin_all(4);
    card->add_theme_stylebox_override("panel", eng::make_style_box(box));
    card->set_custom_minimum_size(eng::Vec2f(0, MOLD_BAR_HEIGHT));
    card->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    card->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    // The recommendation needs both a running tutorial and the matching blueprint id; outside the
    // tutorial that blueprint gets a plain card.
    const bool recommended = _context.tutorial_active() && blueprint.id == TUTORIAL_RECOMMENDED_BLUEPRINT_ID;
    if (reserve_only) {
        card->set_mouse_filter(eng::MouseFilter::IGNORE);
    } else {
        card->set_mouse_filter(eng::MouseFilter::STOP);
        // The raw pointer is used inside the card's own input signal, so the card exists whenever
        // the handler runs.
        eng::Control* self = card.get();
        const int64_t id = blueprint.id;
        card->gui_input.connect(*card, [this, self, id](const eng::InputEvent& event) { _on_mold_card_input(*self, event, id); });
        // Set on live cards only; a reserve card in scratch mode must not be found under the name
        // of the tutorial's target.
        if (recommended) card->set_name(TUTORIAL_MOLD_NAME);
    }
    auto* column = card->make_child<eng::VBoxContainer>();
    column->set_separation(2);
    // The column, icon and label ignore the mouse so that a press anywhere on them reaches the
    // card, where the handler is connected.
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* icon = column->make_child<BlueprintIconView>();
    icon->set_custom_minimum_size(eng::Vec2f(0, MOLD_ICON_MIN_HEIGHT));
    icon->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    icon->set_mouse_filter(eng::MouseFilter::IGNORE);
    icon->set_blueprint(CraftBlueprintLibrary::get_blueprint(blueprint.id));
    const std::string name = recommended ? eng::Log::format("%s·推荐", blueprint.display_name.c_str()) : blueprint.display_name;
    eng::Label* label = column->add(PaperLabel::make(name, MOLD_NAME_FONT_SIZE, PaperStyle::INK, PaperLabel::Layout::CENTRED));
    label->set_clip_text(true);
    label->set_mouse_filter(eng::MouseFilter::IGNORE);
    return card;
}

// Adds the blueprint's shape unless the press follows the last accepted one too closely. The time
// mark lives in the shared selection, not in the card, so it holds across different cards and
// across a rebuild that replaces them.
void ProcessingCraft::_on_mold_card_input(eng::Control& card, const eng::InputEvent& event, int64_t blueprint_id) {
    if (!event.is_primary_press()) return;
    ProcessingSelection& selection = _context.selection();
    const int64_t now = eng::Clock::ticks_msec();
    // Accepted before the time test, so a press that comes too soon is used up here as well.
    card.accept_event();
    // A refused press leaves the mark alone, so the wait runs from the last accepted press and
    // repeated tapping does not extend it. A gap of exactly the limit is let through.
    if (now - selection.last_mold_tap_msec < MOLD_TAP_DEBOUNCE_MSEC) return;
    selection.last_mold_tap_msec = now;
    _add_blueprint_shape(blueprint_id);
}

// ---- Production ----------------------------------------------------------------------------------------------

void ProcessingCraft::_produce_current_stone() {
    GameService* game = _context.game();
    if (!game) return;
    // Asked again at the press, since the button shows the state of its last update. A refusal
    // explains itself in a toast, with a stock text if the status gives no reason, and then
    // corrects the button.
    const CraftStatus status = game->selected_stone_craft_status(false);
    if (!status.can_produce) {
        if (auto* bus = eng::find_service<EventBus>()) bus->publish_toast(status.reason.empty() ? "还不能制作" : status.reason);
        _update_craft_live_status(false);
        return;
    }
    const RunState::JewelryList pieces = game->produce_selected_stone_shapes();
    ProcessingSelection& selection = _context.selection();
    // If nothing was produced, the selection and the picture queue stay as they were; the refresh
    // at the end runs either way.
    if (!pieces.empty()) {
        _prepare_pieces_ahead(pieces);
        selection.selected_shape_id = -1;
        const auto& owned = game->state.owned_stones;
        // The floor keeps the clamp range valid for an empty list, where last would otherwise be
        // -1. With 3 stones last is 2, so a leftover index of 4 becomes 2.
        const int64_t last = std::max<int64_t>(0, static_cast<int64_t>(owned.size()) - 1);
        // Read after production, which may have changed the selected stone. It is found in the
        // list by pointer, and the old index is merely clamped when there is no such stone.
        const std::shared_ptr<StoneData> next = game->selected_stone;
        const auto found = next ? std::find(owned.begin(), owned.end(), next) : owned.end();
        if (found != owned.end()) {
            selection.selected_stone_index = static_cast<int64_t>(found - owned.begin());
        } else {
            selection.selected_stone_index = eng::clampi(selection.selected_stone_index, 0, last);
        }
        // A next stone that is not fully open has to be scratched before it can be cut. The phase
        // is tested again because production may already have moved it on.
        if (next && next->opened_ratio < 1.0 && game->phase == Phase::CRAFT) game->return_to_scratch_processing();
    }
    // The rebuild ends by testing for the processing-complete prompt.
    _context.refresh();
}

// ---- Pictures made ahead of the sell screen ----------------------------------------------------------------

namespace {

// Null without a centre container, outside a tree or in a tree without a root; callers can
// therefore dereference the root without a test of their own.
eng::SceneTree* tree_of(ScreenContext& context) {
    eng::VBoxContainer* center = context.center();
    eng::SceneTree* tree = center ? center->tree() : nullptr;
    return tree && tree->root() ? tree : nullptr;
}

}  // namespace

void ProcessingCraft::_prepare_pieces_ahead(const RunState::JewelryList& pieces) {
    eng::SceneTree* tree = tree_of(_context);
    if (!tree) return;
    // Appended, so a second cut made before the queue is empty keeps the first cut's pieces.
    // Clearing both flags makes decoding run again over the whole queue and restarts the front
    // piece at its bake. Outside a tree nothing is queued.
    _prepare_pieces.insert(_prepare_pieces.end(), pieces.begin(), pieces.end());
    _prepare_decoded = false;
    // A cut in frame 100 sets the start to frame 103, which leaves 101 and 102 free.
    _prepare_baked = false;
    // The cut's own rebuild and the prompt that follows it take the next two frames.
    _prepare_frame = tree->scheduler().frame_count() + 3;
}

// Abandons whatever is still waiting; with the queue empty the frame hook returns at once.
void ProcessingCraft::_drop_prepared_pieces() {
    _prepare_pieces.clear();
    _prepare_frame = 0;
    _prepare_decoded = false;
    _prepare_baked = false;
}

// Does one step per frame: first all queued pictures are decoded, then each piece takes a bake
// frame and a shade frame. Two pieces due from frame 103 decode in 103, bake and shade the first
// in 104 and 105, and the second in 106 and 107.
void ProcessingCraft::process(double delta) {
    (void)delta;
    if (_prepare_pieces.empty()) return;
    eng::SceneTree* tree = tree_of(_context);
    if (!tree) return;
    const uint64_t frame = tree->scheduler().frame_count();
    if (frame < _prepare_frame) return;
    // Moved on before any work, so another call within the same frame does nothing.
    _prepare_frame = frame + 1;
    if (!_prepare_decoded) {
        _prepare_decoded = true;
        JewelryThumbnailView::decode_product_pictures(_prepare_pieces);
        return;
    }
    // A copy of the shared pointer, not a reference: the entry is erased below before the piece is
    // shaded, and a reference into the list would no longer be valid.
    const std::shared_ptr<JewelryData> piece = _prepare_pieces.front();
    if (!_prepare_baked) {
        _prepare_baked = true;
        JewelryThumbnailView::prebake(piece, *tree->root());
        return;
    }
    // Cleared so that the next piece in the queue starts with its own bake.
    _prepare_baked = false;
    _prepare_pieces.erase(_prepare_pieces.begin());
    // At the shelf tile's size, so the stall's first frame finds the piece's layers shaded.
    JewelryThumbnailView::preshade(piece, *tree->root(),
                                   SellShelf::thumb_size_for_jewelry(piece.get(), SellShelf::THUMB_MAX_LONG, SellShelf::THUMB_MAX_SHORT));
}

}  // namespace lm
