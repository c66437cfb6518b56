// What the main screen hands the collaborators that fill its run view (the phase screens, the
// workspace, the dialogs and overlays): the layers they build into, the layout questions, the shared
// widget builders, the processing selection, the requests answered by one other part, and the run
// actions that change the run and rebuild. A collaborator includes this and the part header, never
// the main screen's own header, and reaches other collaborators only through this.
//
// Game service or context action:
// - Ask `game()` directly for figures (what is due, what is allowed, the run's state) and for an
//   operation whose outcome the event bus announces (a purchase, a sale, a scratch): the bus's
//   run_changed rebuilds the view, once per frame.
// - Use a context action where the screen must do more than the operation: a phase step (advance_phase,
//   finish_processing, which may ask for a confirmation first), a bid answer (the card closes, coins fly),
//   a restart or the way back to the lobby (routing and cache release), the stone choice (selection
//   kept across rebuilds), or after an operation that leaves the run view (forfeit_run, then route).
// - Use a request (toggle_pause_overlay, open_…) to open what another collaborator owns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/phase.h"
#include "engine/core/json_reader.h"
#include "engine/core/vec2f.h"

namespace eng {
class Control;
class Node;
class VBoxContainer;
}  // namespace eng

namespace lm {

class GameService;
class ScreenWidgets;
class StoneOperationController;

// The mould placement and stone choice of the processing workspace, kept across rebuilds. Every
// phase change puts the four placement members back; a run restart also the stone index.
struct ProcessingSelection {
    int64_t selected_stone_index = 0;
    eng::Vec2f shape_position{0.5f, 0.5f};
    double shape_scale = 0.33;
    double shape_rotation = 0.0;
    int64_t selected_shape_id = -1;
    int64_t last_mold_tap_msec = -300;

    void reset_placement() {
        shape_position = eng::Vec2f(0.5f, 0.5f);
        shape_scale = 0.33;
        shape_rotation = 0.0;
        selected_shape_id = -1;
    }
};

// What the tutorial guide needs of the loupe: the tutorial's stone was inspected (used), its card was
// closed after that (closed), and a loupe card is open now.
struct TutorialLoupeFlags {
    bool used = false;
    bool closed = false;
    bool card_open = false;
};

class ScreenContext {
public:
    virtual ~ScreenContext() = default;

    // ---- Layers (z of the screen's direct children) -------------------------------------------------
    static constexpr int LAYER_VIEW = 0;
    static constexpr int LAYER_BOTTOM_BAR = 50;
    static constexpr int LAYER_DEBUG_BUTTONS = 100;
    static constexpr int LAYER_ITEM_DETAIL = 155;
    static constexpr int LAYER_PROCESSING_COMPLETE = 158;
    static constexpr int LAYER_CONFIRMATIONS = 159;
    static constexpr int LAYER_LOUPE_CARD = 159;
    static constexpr int LAYER_PAUSE = 160;
    static constexpr int LAYER_BID_CARD = 170;
    static constexpr int LAYER_HELP_POPUP = 190;
    static constexpr int LAYER_DEBUG_SCREEN = 200;
    static constexpr int LAYER_TUTORIAL = 240;
    static constexpr int LAYER_PC_META = 2600;
    static constexpr int LAYER_PC_META_POPUP = 2700;
    static constexpr int LAYER_SALE_COINS = 3500;

    // The main screen itself: overlays are its direct children, ordered by their z layer.
    virtual eng::Control& screen() = 0;
    // The run view's centre and bottom areas (nullptr without a run view). Renderers fill them; the
    // rebuild empties them first.
    virtual eng::VBoxContainer* center() = 0;
    virtual eng::VBoxContainer* bottom() = 0;
    // Empties a container for a rebuild: every child renamed "__freeing_…", hidden and freed at the
    // end of the frame, so look-ups by name find only the new children.
    virtual void clear_children(eng::Node* node) = 0;
    // The first node named `name` below root, depth first, passing over everything being freed.
    static eng::Node* find_named(const eng::Node& root, std::string_view name);
    // "%d/无限" on the endless-mode field, else "%d/%d" with the field's days; the day at least 1.
    static std::string _day_progress_text(int64_t day, const eng::Json& field);
    // The field's "mult" as a whole number, at least 1; 0 for an empty record.
    static int64_t _field_win_rate_percent(const eng::Json& field);

    // ---- Layout questions ----------------------------------------------------------------------
    virtual bool is_pc_landscape_viewport() const = 0;
    virtual bool is_headless_display() const = 0;
    // The build shows the desktop meta system (affinity, endings and CG galleries).
    virtual bool is_pc_meta_system_visible() const = 0;
    // Logical size of the screen.
    virtual eng::Vec2f viewport_size() const = 0;
    // Centre of the heads-up cash chip in screen coordinates (where sale coins fly); none without a
    // run view.
    virtual std::optional<eng::Vec2f> cash_chip_position() const = 0;
    // What sale coins land on and pulse: the cash chip's figure, else the heads-up row, else the screen.
    virtual eng::Control& sale_coin_target() = 0;
    virtual const ScreenWidgets& widgets() const = 0;

    // ---- Shared state --------------------------------------------------------------------------
    // The game service the screen shows and drives, or nullptr.
    virtual GameService* game() const = 0;
    virtual ProcessingSelection& selection() = 0;
    // The screen's one stone operation controller, for its whole life: views are bound to it on every
    // rebuild; a collaborator connects to its signals once, when it is wired.
    virtual StoneOperationController& stone_ops() = 0;
    // The tutorial day is being played (the run's first day, not yet completed).
    virtual bool tutorial_active() const = 0;
    // The run intro of this run was passed and is gone.
    virtual bool run_intro_passed() const = 0;
    // The debug value matrix over the processing stone (lasts for the screen's life). Setting it
    // rebuilds.
    virtual bool value_matrix_visible() const = 0;
    virtual void set_value_matrix_visible(bool visible) = 0;

    // ---- Requests (each answered by the one part wired for it; nothing without one) -----------------
    virtual void toggle_pause_overlay() = 0;
    virtual void open_rent_abandon_confirm() = 0;
    virtual void open_craft_locked_reason() = 0;
    // The desktop meta overlay for a screen id ("endings", "cg"); nothing while the meta system is off.
    virtual void open_pc_meta_screen(const std::string& screen_id) = 0;
    // The loupe card of the market stone at index.
    virtual void open_loupe_card(int64_t market_index) = 0;
    // Coins fly from origin (screen coordinates) to the cash chip for a sale of amount.
    virtual void sale_paid(eng::Vec2f origin, int64_t amount) = 0;
    // The finish-processing confirmation is up (the processing-complete prompt waits for it).
    virtual bool is_finish_processing_confirm_open() const = 0;
    // The collector bid card is up.
    virtual bool is_bid_overlay_open() const = 0;
    virtual TutorialLoupeFlags tutorial_loupe_flags() const = 0;
    virtual bool is_brush_popover_open() const = 0;
    // The pause dialog or a run confirmation is open (the tutorial guide steps aside for it).
    virtual bool is_run_dialog_open() const = 0;
    // After a tutorial-relevant action that does not rebuild: the guide looks again at the frame's end.
    virtual void refresh_tutorial_guide_deferred() = 0;

    // ---- Run actions ---------------------------------------------------------------------------
    // Rebuilds the run view from the run (or routes when the player is in the lobby).
    virtual void refresh() = 0;
    // Throws the current view away and mounts the right one (after an operation that left the run).
    virtual void route() = 0;
    virtual void update_hud() = 0;
    virtual void advance_phase() = 0;
    virtual void finish_processing() = 0;
    virtual void restart_run() = 0;
    virtual void return_to_lobby() = 0;
    // Drops the saved run and starts the tutorial again from its first step.
    virtual void restart_tutorial() = 0;
    // Steps after the selector's own checks: choose the owned stone at index and rebuild.
    virtual void select_stone(int64_t index) = 0;
    virtual void refresh_shop_by_cash() = 0;
    virtual void decline_collector_bid() = 0;
    // source: the pressed control the coins fly from (may be null).
    virtual void accept_collector_bid(eng::Control* source) = 0;
    // The customer accept stamp's press (source: the stamp): sells the offer once, however fast the stamp
    // is pressed, and flies the coins from it; a refused sale makes the stamp usable again.
    virtual void accept_customer_offer(eng::Control* source) = 0;
    // Put off the sell view's next rebuild until the end of the frame (a sale from the accept stamp).
    virtual void set_defer_next_sell_refresh(bool defer) = 0;
    virtual void play_ui_click() = 0;
    // The toast line: shows text (dropped without a run view); reads what it shows.
    virtual void show_toast(const std::string& text) = 0;
    virtual const std::string& toast_text() const = 0;
};

}  // namespace lm
