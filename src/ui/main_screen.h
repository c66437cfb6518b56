// The one full-screen control of the game after start-up: routes between the lobby, the run intro and
// the run view, owns the run view's frame (heads-up row, centre and bottom areas, toast line, bottom bar)
// and its overlay layers, rebuilds the run view once per frame after changes of the run, and runs the run
// actions the screens' buttons call. The phase screens, overlays and debug tools are its parts
// (MainScreenPart); they reach it through ScreenContext.
//
// Implementation files:
//   main_screen.cpp             members, parts and their requests, routing, lobby signals, meta overlay
//                               slot, clearing, per frame
//   main_screen_parts.cpp       the wiring: every part and the debug tools, created and added
//   main_screen_run_view.cpp    run layout, heads-up row, rebuild, responsive layout, help
//   main_screen_actions.cpp     event handlers, requests, toasts and run actions
//   main_screen_intro.cpp       mounting the run intro (RunIntroScreen), the run view built under its
//                               card, and the lobby's start handlers
//   main_screen_tutorial.cpp    the automatic tutorial start
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/phase.h"
#include "engine/core/json_reader.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/main_screen_part.h"
#include "ui/run_intro_screen.h"
#include "ui/screen_context.h"
#include "ui/visual/screen_widgets.h"

namespace lm {

class DebugToolsPart;
class GameScriptProbes;
class GameService;
class LobbyScreen;

struct MainScreenOptions {
    // The layout follows the viewport's size even without a display (a script plays the game, so its
    // shots show what a player sees at that size).
    bool layout_follows_viewport = false;
    // Seed of every run the lobby starts; none: wall-clock milliseconds.
    std::optional<int64_t> run_seed;
    // The floating debug tools (stone debug screen, tutorial restart, value matrix), asked for on the
    // command line; never on the Douyin host.
    bool debug_tools = false;
};

class MainScreen : public eng::Control, public ScreenContext {
public:
    // ---- Run view layout ------------------------------------------------------------------------
    static constexpr float HUD_ROW_HEIGHT = 56.0f;
    static constexpr float HUD_CAPSULE_RESERVED_WIDTH = 150.0f;
    static constexpr float RUN_SIDE_MARGIN_WIDE = 14.0f;
    static constexpr float RUN_SIDE_MARGIN_NARROW = 10.0f;
    static constexpr float RUN_BOTTOM_SAFE_MARGIN = 8.0f;
    static constexpr float RUN_TOP_SAFE_EXTRA = 2.0f;
    static constexpr int RUN_DEFAULT_SEPARATION = 14;
    static constexpr int RUN_PROCESSING_SEPARATION = 8;
    static constexpr float PC_LANDSCAPE_MIN_WIDTH = 1000.0f;
    static constexpr float PC_LANDSCAPE_RUN_TOP_MARGIN = 16.0f;
    static constexpr float TOAST_FONT_SIZE = 18.0f;
    // The intro's card over the run view while that is built (above every layer).
    static constexpr int INTRO_COVER_Z = LAYER_SALE_COINS + 1;


    // Node names others look up.
    static constexpr const char* FREEING_PREFIX = "__freeing_";
    static constexpr const char* RUN_BOTTOM_BAR_NAME = "RunBottomBar";
    static constexpr const char* PC_META_OVERLAY_PREFIX = "PCMetaOverlay_";
    static constexpr const char* PC_META_SURFACE = "pc_meta_system";

    // The heads-up phase chip's text ("" for a value outside the phases).
    static std::string phase_name(Phase phase);

    explicit MainScreen(MainScreenOptions options = {});
    ~MainScreen() override;
    const char* class_name() const override { return "MainScreen"; }

    // ---- Parts ----------------------------------------------------------------------------------
    // Adds a part that hears every hook and answers the requests it names. A part naming a request
    // that an earlier part answers is refused: nullptr, an error logged, the part dropped.
    MainScreenPart* add_part(std::unique_ptr<MainScreenPart> part);
    // Adds a phase screen and makes it the renderer of the given phases (replacing the previous one);
    // nullptr when refused.
    PhaseScreen* set_phase_screen(std::initializer_list<Phase> phases, std::unique_ptr<PhaseScreen> screen);
    PhaseScreen* phase_screen(Phase phase) const;
    // The part that answers the request, or nullptr.
    MainScreenPart* answerer(PartRequest request) const;
    // The first part of the type, or nullptr.
    template <class T>
    T* find_part() const {
        for (const std::unique_ptr<MainScreenPart>& part : _parts) {
            if (auto* found = dynamic_cast<T*>(part.get())) return found;
        }
        return nullptr;
    }

    // Builders of overlays whose classes live elsewhere: the rules help popup and the desktop meta
    // overlay for a screen id. None set: the matching button or request opens nothing (and the
    // automatic help popup is not marked as seen). Set by the wiring.
    using HelpPopupFactory = std::function<std::unique_ptr<eng::Control>(const eng::Json& field_context)>;
    using MetaOverlayFactory = std::function<std::unique_ptr<eng::Control>(const std::string& screen_id)>;
    void set_tutorial_help_popup_factory(HelpPopupFactory factory) { _help_popup_factory = std::move(factory); }
    void set_pc_meta_overlay_factory(MetaOverlayFactory factory) { _pc_meta_factory = std::move(factory); }
    // The debug tools part, when the options asked for it.
    DebugToolsPart* debug_tools() const { return _debug_tools; }

    // ---- Scripts and the way out ------------------------------------------------------------------
    // Registers the phase, screen and state readers for UI scripts.
    void register_script_probes(GameScriptProbes& probes);
    // Only the phase and state readers, which ask the game service and need no screen (the game
    // registers them before the main screen exists).
    static void register_run_probes(GameScriptProbes& probes);
    // "lobby", "intro", "run" or "result" (the run view in its result phase); nullopt before the
    // first view.
    std::optional<std::string> shown_screen() const;
    // Writes a run in progress now (the autosave still waiting for the end of the frame, else a fresh
    // one); called when the window closes.
    void save_run_before_exit();

    // ---- ScreenContext ----------------------------------------------------------------------------
    eng::Control& screen() override { return *this; }
    eng::VBoxContainer* center() override { return _center.get(); }
    eng::VBoxContainer* bottom() override { return _bottom.get(); }
    void clear_children(eng::Node* node) override { _clear_children(node); }
    bool is_pc_landscape_viewport() const override { return _is_pc_landscape_viewport(); }
    bool is_headless_display() const override { return _is_headless_display(); }
    bool is_pc_meta_system_visible() const override { return _is_pc_meta_system_visible(); }
    eng::Vec2f viewport_size() const override;
    std::optional<eng::Vec2f> cash_chip_position() const override;
    eng::Control& sale_coin_target() override;
    const ScreenWidgets& widgets() const override { return _widgets; }
    GameService* game() const override { return _game_service(); }
    ProcessingSelection& selection() override { return _selection; }
    StoneOperationController& stone_ops() override { return _stone_ops; }
    bool tutorial_active() const override { return _tutorial_active(); }
    bool run_intro_passed() const override;
    bool value_matrix_visible() const override { return _value_matrix_on; }
    void set_value_matrix_visible(bool visible) override;
    void toggle_pause_overlay() override { _toggle_pause_overlay(); }
    void open_rent_abandon_confirm() override;
    void open_craft_locked_reason() override;
    void open_pc_meta_screen(const std::string& screen_id) override { _open_pc_meta_screen(screen_id); }
    void open_loupe_card(int64_t market_index) override;
    void sale_paid(eng::Vec2f origin, int64_t amount) override;
    bool is_finish_processing_confirm_open() const override;
    bool is_bid_overlay_open() const override;
    TutorialLoupeFlags tutorial_loupe_flags() const override;
    bool is_brush_popover_open() const override;
    bool is_run_dialog_open() const override;
    void refresh_tutorial_guide_deferred() override;
    void refresh() override { _refresh(); }
    void route() override { _route(); }
    void restart_tutorial() override { _restart_tutorial_from_debug(); }
    void update_hud() override { _update_hud(); }
    void advance_phase() override { _advance_phase(); }
    void finish_processing() override { _finish_processing(); }
    void restart_run() override { _restart_run(); }
    void return_to_lobby() override { _return_to_lobby(); }
    void select_stone(int64_t index) override { _select_stone(index); }
    void refresh_shop_by_cash() override { _refresh_shop_by_cash(); }
    void decline_collector_bid() override { _decline_collector_bid(); }
    void accept_collector_bid(eng::Control* source) override { _accept_collector_bid_from_overlay(source); }
    void accept_customer_offer(eng::Control* source) override;
    void play_ui_click() override { _play_ui_click(); }
    void show_toast(const std::string& text) override { _show_toast(text); }
    const std::string& toast_text() const override;
    // Put off the sell view's rebuild until the end of the frame (a sale from the accept stamp).
    void set_defer_next_sell_refresh(bool defer) override { _defer_next_sell_refresh = defer; }

    // ---- Frame and routing ------------------------------------------------------------------------
    // The game service the screen shows and drives, or nullptr.
    static GameService* _game_service();
    // Throws the current view away and mounts the right one. While the lobby is shown it runs at the
    // end of the frame, after the lobby's own deferred requests (several requests route once).
    void _route();
    void _route_now();
    void _mount_lobby();
    // Hides and frees every child of node but those kept.
    void _clear_children(eng::Node* node, std::initializer_list<const eng::Node*> keep = {});
    static void _retire(eng::Node& node);
    bool _is_pc_meta_system_visible() const;
    void _open_pc_meta_screen(const std::string& screen_id);
    void _close_pc_meta_overlay();

    // ---- Run layout, heads-up row and rebuild -----------------------------------------------------
    void _mount_run_layout();
    bool _is_pc_landscape_viewport() const;
    bool _is_headless_display() const;
    // The options asked for the debug tools and the host is not Douyin.
    bool _is_debug_ui_enabled() const;
    float _run_top_margin() const;
    void _connect_events();
    // Asks for the run view's rebuild: the heads-up row at once, the areas once at the end of the frame
    // (at once outside a scene tree).
    void _refresh();
    void _rebuild_now();
    void _update_hud();
    void _apply_run_responsive_layout();
    // Moves the bottom area between the column (landscape) and the bar (portrait) when the layout kind
    // changed, and rebuilds at the end of the frame.
    void _sync_layout_kind();
    float _bottom_min_height_for_phase(Phase phase) const;
    void _sync_bottom_bar_layout();
    eng::Json _tutorial_help_field_context() const;
    bool _current_run_is_permanent() const;
    void _open_tutorial_help_popup(bool play_sound = true);
    // Named and placed on its layer; nullptr when the factory makes none.
    std::unique_ptr<eng::Control> _make_tutorial_help_popup() const;
    void _on_tutorial_help_closed();
    void _maybe_auto_open_tutorial_help_popup();
    // The help would open by itself once the run view is up (the intro aside).
    bool _tutorial_help_due_by_itself() const;
    // While the intro waits on a ready day: builds the help that will open by itself, hidden, and on
    // the next frame draws it once out of sight, so the run view's first frames only show it. True
    // when it did one of the two this frame.
    bool _prepare_tutorial_help_behind_intro();
    // Draws the control's children once into a scratch picture the size of the screen (box pictures,
    // text layouts and image conversions are made and kept by their caches).
    void _draw_ahead(eng::Control& control) const;
    void _restart_tutorial_from_debug();
    void _toggle_value_matrix() { set_value_matrix_visible(!_value_matrix_on); }
    bool _value_matrix_visible() const { return _value_matrix_on; }

    // ---- Events, toasts and run actions -----------------------------------------------------------
    void _on_phase_changed(int64_t phase);
    void _on_run_changed();
    void _on_cash_changed(int64_t cash);
    void _show_toast(const std::string& text);
    void _on_collector_bid(int64_t price);
    void _on_run_finished(int64_t score);
    void _play_ui_click();
    void _advance_phase();
    void _refresh_shop_by_cash();
    void _finish_processing();
    void _decline_collector_bid();
    void _accept_collector_bid_from_overlay(eng::Control* source);
    void _restart_run();
    void _return_to_lobby();
    void _release_run_texture_caches();
    void _trim_run_texture_caches_to_the_day();
    void _select_stone(int64_t index);
    void _toggle_pause_overlay();
    void _close_bid_overlay();

    // ---- Run intro --------------------------------------------------------------------------------
    void _mount_intro_screen();
    // Shows the run view held behind the card when there is one, else routes to it.
    void _dismiss_intro();
    // One step a frame while the intro waits on a ready day: the help (see above), then the run view
    // of a field run mounted and built under the card, then drawn once out of sight.
    void _prepare_behind_intro();
    // Hides the run view just mounted and puts the intro's card over everything.
    void _hold_run_view_under_intro(RunIntroScreen& intro);
    // Shows the held run view and frees the card.
    void _show_held_run_view();
    void _on_lobby_start_requested(const eng::Json& field);
    void _on_lobby_permanent_requested();
    void _on_lobby_continue_requested();
    bool intro_shown_this_run() const { return _intro_shown_this_run; }
    bool intro_loading_active() const;

    // ---- Tutorial start ---------------------------------------------------------------------------
    void _maybe_start_first_tutorial_run();
    void _start_tutorial_run(bool reset_progress, bool persist_run = false);
    void _ensure_tutorial_first_day_guardrails();
    void _on_lobby_local_progress_reset_requested();
    bool _tutorial_active() const;

    // ---- Looking in (tests, parts) -----------------------------------------------------------------
    eng::VBoxContainer* run_root() const { return _run_root.get(); }
    eng::Control* hud_row() const { return _hud_row.get(); }
    eng::Label* day_chip_value() const { return _day_chip_value.get(); }
    eng::Label* cash_chip_value() const { return _cash_chip_value.get(); }
    eng::Label* rent_chip_value() const { return _rent_chip_value.get(); }
    eng::Label* phase_chip_value() const { return _phase_chip_value.get(); }
    eng::Label* toast_label() const { return _toast_label.get(); }
    RunIntroScreen* intro_screen() const { return _intro_screen.get(); }
    LobbyScreen* lobby() const;
    eng::Control* pc_meta_overlay() const;
    eng::Control* tutorial_help_popup() const;
    // Seed the lobby's next start takes.
    int64_t next_run_seed() const;

protected:
    void _ready() override;
    void _process(double delta) override;
    void _resized() override;

private:
    template <class F>
    void _for_parts(F&& f) {
        for (const std::unique_ptr<MainScreenPart>& part : _parts) f(*part);
    }
    // Creates and adds every part, factory and the debug tools (main_screen_parts.cpp).
    void _add_parts();
    void _reset_members_on_route();
    Phase _current_phase() const;
    void _after_view_mounted(bool run_view);

    MainScreenOptions _options;
    ScreenWidgets _widgets;
    ProcessingSelection _selection;
    StoneOperationController _stone_ops;
    std::vector<std::unique_ptr<MainScreenPart>> _parts;
    std::array<PhaseScreen*, 7> _phase_screens{};
    std::array<MainScreenPart*, PART_REQUEST_COUNT> _answerers{};
    DebugToolsPart* _debug_tools = nullptr;

    // Run view frame (reset on route).
    eng::WeakRef<eng::VBoxContainer> _run_root;
    eng::WeakRef<eng::Control> _hud_row;
    eng::WeakRef<eng::Label> _day_chip_value;
    eng::WeakRef<eng::Label> _cash_chip_value;
    eng::WeakRef<eng::Label> _rent_chip_value;
    eng::WeakRef<eng::Label> _phase_chip_value;
    eng::WeakRef<eng::VBoxContainer> _center;
    eng::WeakRef<eng::VBoxContainer> _bottom;
    eng::WeakRef<eng::Label> _toast_label;
    bool _bottom_is_bar = false;
    // The last toast and the scheduler frame it came in: a rebuild in that frame shows it again.
    std::string _toast_text;
    uint64_t _toast_frame = 0;
    bool _toast_pending_reshow = false;

    // The view shown (reset on route).
    eng::WeakRef<LobbyScreen> _lobby;
    bool _route_deferred = false;
    std::string _pending_lobby_note;

    // The help popup (reset on route).
    eng::WeakRef<eng::Control> _tutorial_help_popup;
    // The help built behind the intro; kept by the route into the run view, whose automatic opening
    // shows it. Asked for and drawn once per intro.
    eng::WeakRef<eng::Control> _help_popup_ahead;
    bool _help_popup_ahead_asked = false;
    bool _help_popup_ahead_drawn = false;
    bool _value_matrix_on = false;  // lasts for the screen's life
    HelpPopupFactory _help_popup_factory;
    MetaOverlayFactory _pc_meta_factory;

    // Desktop meta overlay (not reset on route; tested before use).
    eng::WeakRef<eng::Control> _pc_meta_overlay;

    // Sell refresh after a sale from the accept stamp (reset on route).
    bool _defer_next_sell_refresh = false;
    bool _bottom_bar_sync_queued = false;
    // Frame whose start opens the rules help popup by itself when it is due (0: none asked).
    uint64_t _auto_help_frame = 0;
    uint64_t _auto_help_show_frame = 0;  // the frame the auto-opened popup is first drawn
    // One rebuild per frame: queued by _refresh, dropped by routing.
    bool _rebuild_queued = false;
    int64_t _rebuild_generation = 0;

    // Run intro.
    bool _intro_shown_this_run = false;
    eng::WeakRef<RunIntroScreen> _intro_screen;
    // The run view is built under the intro's card, hidden: while the intro waits (then drawn once
    // out of sight and shown when it closes), or else when it closes (shown on the next frame). Either
    // way its build and its first draw fall in different frames.
    eng::WeakRef<RunIntroScreen> _intro_cover;
    std::vector<eng::WeakRef<eng::CanvasItem>> _run_view_held;
    uint64_t _run_view_show_frame = 0;
    bool _run_view_drawn_ahead = false;

    // Tutorial start.
    bool _starting_tutorial_run = false;
    bool _save_next_auto_tutorial_run = false;

    // Screen life. The stone presentation's share of each day's preparation is registered while the
    // screen lives (the game service it was given to).
    eng::WeakRef<GameService> _day_assets_game;
    bool _events_connected = false;
    bool _started = false;
};

}  // namespace lm
