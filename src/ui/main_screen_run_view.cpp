// The run view of the main screen: its frame and heads-up row, the layout questions, the floating debug
// tools, the rebuild after every change of the run, the responsive layout and the one-time rules help.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/platform/os.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/surface_conversion.h"
#include "engine/ui/scene_tree.h"
#include "platform/platform_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "ui/main_screen.h"
#include "ui/run_intro_screen.h"
#include "ui/services/audio_sfx_service.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

// Mounts the run view's frame and refills its two areas when the run changes. _mount_run_layout
// keeps weak references to the chips, the areas and the toast line, and _connect_events lets the
// bus reach the handlers. _refresh updates the chips and queues _rebuild_now, which empties the
// areas, renders the phase and calls the parts' hooks in a fixed order. The bottom area is a child
// of the run column in landscape and a separate bar otherwise; _bottom_is_bar records which, and
// the layout methods depend on it. The rules help can be built and drawn behind the intro before
// it opens.
constexpr eng::Color TOAST_COLOR = color8(247, 220, 144);
constexpr float NARROW_VIEWPORT_WIDTH = 430.0f;

// The value label of a heads-up chip: the second line of the chip's column.
eng::Label* chip_value(eng::Control& chip) {
    // Relies on the shape make_hud_chip gives a chip: a column as its first child, with the
    // caption at 0 and the value at 1. If the second child is not a label the result is null, and
    // the figure is then skipped by the checks in _update_hud.
    eng::Node* column = chip.child(0);
    return column ? dynamic_cast<eng::Label*>(column->child(1)) : nullptr;
}

}  // namespace

// ---- Layout questions ----------------------------------------------------------------------------------

bool MainScreen::_is_headless_display() const {
    if (eng::OS::has_cmdline_arg(eng::OS::HEADLESS_ARG)) return true;
    std::string name = eng::OS::display_server_name();
    // The name is lowered so that any spelling of the two names below matches. The lambda takes
    // unsigned char because tolower is undefined for negative char values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == "headless" || name == "dummy" || eng::OS::is_headless();
}

bool MainScreen::_is_pc_landscape_viewport() const {
    // A headless display gets the portrait layout whatever its size, unless the option asks for
    // the layout to follow the viewport.
    if (_is_headless_display() && !_options.layout_follows_viewport) return false;
    const eng::Vec2f viewport = viewport_size();
    if (viewport.x < PC_LANDSCAPE_MIN_WIDTH) return false;
    // The width must be strictly greater, so a square viewport counts as portrait even when it is
    // wide enough.
    return viewport.x > viewport.y;
}

bool MainScreen::_is_debug_ui_enabled() const {
    if (!_options.debug_tools) return false;
    const auto* platform = eng::find_service<PlatformService>();
    // The option alone does not decide: the tools stay off on one platform. Without a platform
    // service the option is enough.
    return !platform || platform->platform_id() != PlatformService::DOUYIN;
}

float MainScreen::_run_top_margin() const {
    if (_is_pc_landscape_viewport()) return PC_LANDSCAPE_RUN_TOP_MARGIN;
    const auto* layout = eng::find_service<MiniGameLayoutService>();
    // Without the layout service its default margin is used, so the top row keeps its distance
    // from the edge in either case.
    const int64_t safe = layout ? layout->get_top_safe_margin() : MiniGameLayoutService::DEFAULT_TOP_SAFE_MARGIN;
    return static_cast<float>(safe) + RUN_TOP_SAFE_EXTRA;
}

std::string ScreenContext::_day_progress_text(int64_t day, const eng::Json& field) {
    // Days are shown from 1, so day 0 in a field of 12 days reads 1/12.
    const int64_t shown = std::max<int64_t>(1, day);
    if (PermanentModeConfig::is_permanent_field(field)) return eng::Log::format("%lld/无限", static_cast<long long>(shown));
    return eng::Log::format("%lld/%lld", static_cast<long long>(shown),
                            static_cast<long long>(FieldConfig::max_days(field)));
}

int64_t ScreenContext::_field_win_rate_percent(const eng::Json& field) {
    // Only an empty field or one that is not an object gives 0; any other gives at least 1. A
    // missing or non-numeric mult counts as 1, 2.9 is cut to 2, and 0.4 is cut to 0 and then
    // raised to 1.
    if (!field.is_object() || field.empty()) return 0;
    const eng::Json* mult = field.contains("mult") ? &field["mult"] : nullptr;
    int64_t value = 1;
    if (mult && mult->is_number()) value = eng::trunc_to_int64(mult->get<double>());
    return std::max<int64_t>(1, value);
}

eng::Json MainScreen::_tutorial_help_field_context() const {
    GameService* game = _game_service();
    if (!game) return eng::Json::object();
    // The field of the run itself goes first, and the selected one serves while the run has none.
    // The last resort is an empty object, so callers always receive an object.
    if (game->state.field.is_object() && !game->state.field.empty()) return game->state.field;
    if (game->selected_field.is_object() && !game->selected_field.empty()) return game->selected_field;
    return eng::Json::object();
}

bool MainScreen::_current_run_is_permanent() const {
    return PermanentModeConfig::is_permanent_field(_tutorial_help_field_context());
}

// ---- The run view's frame ------------------------------------------------------------------------------

void MainScreen::_mount_run_layout() {
    // Added before the column, so it lies behind everything the run view adds later.
    add(LobbyHomeStyle::make_cutting_mat_background());

    auto root = std::make_unique<eng::VBoxContainer>("RunRoot");
    root->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    root->set_separation(RUN_DEFAULT_SEPARATION);
    // The containers take no mouse input themselves; only the controls inside them do.
    root->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::VBoxContainer* column = add(std::move(root));
    // The tree owns the nodes and the members hold weak references, so once routing frees the view
    // they read as null and the methods below return early.
    _run_root = eng::WeakRef<eng::VBoxContainer>(column);

    // Heads-up row: a full-width holder, the row filling it but the reserve at its right end.
    auto* safe_area = column->make_child<eng::Control>("RunHudSafeArea");
    safe_area->set_custom_minimum_size(eng::Vec2f(0.0f, HUD_ROW_HEIGHT));
    safe_area->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* row = safe_area->make_child<eng::HBoxContainer>("RunHudRow");
    row->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    row->set_offset(eng::SIDE_RIGHT, -HUD_CAPSULE_RESERVED_WIDTH);
    row->set_separation(6);
    row->set_custom_minimum_size(eng::Vec2f(0.0f, HUD_ROW_HEIGHT));
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    _hud_row = eng::WeakRef<eng::Control>(row);

    auto menu = PaperStyle::make_icon_button("≡", PaperStyle::Tone::PAPER, 44);
    menu->set_name("RunHudMenuButton");
    menu->set_custom_minimum_size(eng::Vec2f(44.0f, HUD_ROW_HEIGHT));
    menu->pressed.connect(*this, [this] { _toggle_pause_overlay(); });
    row->add(std::move(menu));

    const auto add_chip = [&](const std::string& caption, const std::string& value, int tone, bool stretch) {
        auto chip = PaperStyle::make_hud_chip(caption, value, tone);
        chip->set_h_size_flags(stretch ? eng::SIZE_EXPAND_FILL : eng::SIZE_FILL);
        eng::PanelContainer* placed = row->add(std::move(chip));
        return placed;
    };
    // The captions stay, while these first values stand only until _update_hud writes the run's
    // own.
    _day_chip_value = eng::WeakRef<eng::Label>(chip_value(*add_chip("日期", "1/12", PaperStyle::Tone::PAPER, true)));
    _cash_chip_value = eng::WeakRef<eng::Label>(chip_value(*add_chip("现金", "0", PaperStyle::Tone::PAPER_WARM, true)));
    _rent_chip_value = eng::WeakRef<eng::Label>(chip_value(*add_chip("租金", "0", PaperStyle::Tone::PAPER_PINK, true)));
    // This chip does not stretch: it keeps the width of its text, and the other three share what
    // is left of the row.
    eng::PanelContainer* phase_chip = add_chip("阶段", "", PaperStyle::Tone::PAPER_BLUE, false);
    phase_chip->set_name("RunHudPhaseChip");
    _phase_chip_value = eng::WeakRef<eng::Label>(chip_value(*phase_chip));

    auto help = PaperStyle::make_icon_button("?", PaperStyle::Tone::GOLD, 44);
    help->set_name("TutorialHelpButton");
    help->set_custom_minimum_size(eng::Vec2f(44.0f, HUD_ROW_HEIGHT));
    help->pressed.connect(*this, [this] { _open_tutorial_help_popup(true); });
    row->add(std::move(help));

    auto center = std::make_unique<eng::VBoxContainer>("RunCenter");
    center->set_separation(8);
    center->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    center->set_mouse_filter(eng::MouseFilter::IGNORE);
    _center = eng::WeakRef<eng::VBoxContainer>(column->add(std::move(center)));

    auto bottom = std::make_unique<eng::VBoxContainer>();
    bottom->set_separation(8);
    bottom->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Decided once here and remembered, because _sync_layout_kind compares the viewport with this
    // value to notice that the window has turned.
    _bottom_is_bar = !_is_pc_landscape_viewport();
    if (_bottom_is_bar) {
        bottom->set_name(RUN_BOTTOM_BAR_NAME);
        bottom->set_z_index(LAYER_BOTTOM_BAR);
        bottom->set_anchors_and_offsets_preset(eng::LayoutPreset::BOTTOM_WIDE);
    } else {
        bottom->set_name("RunBottom");
    }

    auto toast = std::make_unique<eng::Label>("RunToastLabel");
    toast->set_horizontal_alignment(eng::HorizontalAlignment::CENTER);
    toast->set_font_size(static_cast<int>(TOAST_FONT_SIZE));
    toast->set_font_color(TOAST_COLOR);
    toast->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
    toast->set_mouse_filter(eng::MouseFilter::IGNORE);

    // As a bar the area is a child of the screen and the toast line ends the column. In landscape
    // the area goes into the column first, so that the toast line stays below it.
    // _sync_layout_kind keeps the same order when it moves the area.
    if (_bottom_is_bar) {
        _toast_label = eng::WeakRef<eng::Label>(column->add(std::move(toast)));
        _bottom = eng::WeakRef<eng::VBoxContainer>(add(std::move(bottom)));
    } else {
        _bottom = eng::WeakRef<eng::VBoxContainer>(column->add(std::move(bottom)));
        _toast_label = eng::WeakRef<eng::Label>(column->add(std::move(toast)));
    }

    // The margins and the bottom height are set before the parts learn that the view is mounted.
    _apply_run_responsive_layout();
    _after_view_mounted(true);
}

// ---- Events ------------------------------------------------------------------------------------------------

void MainScreen::_connect_events() {
    // This can be called for every view mounted, and the flag keeps one event from running its
    // handler twice. Without a bus the flag stays false, so a later call tries again.
    if (_events_connected) return;
    auto* bus = eng::find_service<EventBus>();
    if (!bus) return;
    _events_connected = true;
    bus->phase_changed.connect(*this, [this](int64_t phase) { _on_phase_changed(phase); });
    bus->run_changed.connect(*this, [this] { _on_run_changed(); });
    bus->cash_changed.connect(*this, [this](int64_t cash) { _on_cash_changed(cash); });
    bus->toast_requested.connect(*this, [this](const std::string& text) { _show_toast(text); });
    bus->bid_offered.connect(*this, [this](int64_t price, StoneData*) { _on_collector_bid(price); });
    bus->run_finished.connect(*this, [this](int64_t score) { _on_run_finished(score); });
}

// ---- The rebuild -------------------------------------------------------------------------------------------

void MainScreen::_refresh() {
    // Outside the tree there is no scheduler to wait for, so the rebuild runs inside this call and
    // the view is current when it returns.
    if (!is_inside_tree()) {
        _rebuild_now();
        return;
    }
    // The chips follow at once; the areas are built once, at the end of the frame, however many changes
    // the frame brought (a phase step publishes its change, then the run's).
    _update_hud();
    if (_rebuild_queued) return;
    _rebuild_queued = true;
    // The callback compares this copy with the current generation. If it was queued at 4 and the
    // count has since moved to 5, it neither rebuilds nor touches _rebuild_queued, which by then
    // may belong to a newer request.
    const int64_t generation = _rebuild_generation;
    tree()->scheduler().call_deferred(*this, [this, generation] {
        if (generation != _rebuild_generation) return;
        // Cleared before the rebuild, so that a _refresh made during it, for example by
        // _sync_layout_kind, queues another one and is not lost.
        _rebuild_queued = false;
        _rebuild_now();
    });
}

void MainScreen::_rebuild_now() {
    GameService* game = _game_service();
    // Without a run there is nothing to fill the areas with, and routing chooses the view instead.
    if (!game || game->in_lobby) {
        _route();
        return;
    }
    eng::VBoxContainer* center = eng::alive(_center);
    eng::VBoxContainer* bottom = eng::alive(_bottom);
    // The run view is not mounted, so there is nothing to rebuild.
    if (!center || !bottom) return;
    // Read once and passed to every step, so all hooks of one rebuild work with the same phase.
    const Phase phase = game->phase;

    // Scroll memories, the item detail, a bid card outside scratching, selections of other phases.
    _for_parts([phase](MainScreenPart& part) { part.before_rebuild(phase); });
    // Emptied only after before_rebuild, which still needs the old content for its scroll offsets.
    // The parts then drop their references before anything new is rendered.
    _clear_children(center);
    _clear_children(bottom);
    _for_parts([](MainScreenPart& part) { part.drop_view_references(); });

    // The toast line starts empty, but a toast that came in this frame (an operation's outcome, which
    // is published before its rebuild) stays readable.
    if (eng::Label* toast = eng::alive(_toast_label)) {
        const bool same_frame = is_inside_tree() && _toast_frame == tree()->scheduler().frame_count();
        toast->set_text(same_frame ? _toast_text : std::string());
    }

    _update_hud();
    // The layout is applied twice. This pass gives the renderer the margins and the bottom height
    // of the phase; the one after rendering takes in the size of the new content.
    _apply_run_responsive_layout();
    // A phase without a screen leaves both areas empty, and the remaining steps still run.
    if (PhaseScreen* renderer = phase_screen(phase)) renderer->render(phase);
    _for_parts([phase](MainScreenPart& part) { part.after_render(phase); });

    _apply_run_responsive_layout();
    // The bar's content has its final size only once the frame's layout ran.
    if (is_inside_tree() && !_bottom_bar_sync_queued) {
        // Rebuilds in the same frame share one late sync; the callback clears the flag so that the
        // next frame can queue its own.
        _bottom_bar_sync_queued = true;
        tree()->scheduler().call_deferred(*this, [this] {
            _bottom_bar_sync_queued = false;
            _sync_bottom_bar_layout();
        });
    }
    _for_parts([phase](MainScreenPart& part) { part.refresh_tutorial_guide(phase); });
    // The popup that opens by itself waits for the next frame: the view's build fills this one.
    if (is_inside_tree()) {
        _auto_help_frame = tree()->scheduler().frame_count() + 1;
    } else {
        // Outside the tree there is no next frame to wait for, so the popup gets its chance now.
        _maybe_auto_open_tutorial_help_popup();
    }
    _for_parts([phase](MainScreenPart& part) { part.after_rebuild(phase); });
}

// Called both from _refresh, so the figures change at once, and from the rebuild, which writes
// them again from the state at that moment. A chip that is gone is skipped.
void MainScreen::_update_hud() {
    GameService* game = _game_service();
    if (!game) return;
    const RunState& run = game->state;
    if (eng::Label* day = eng::alive(_day_chip_value)) day->set_text(_day_progress_text(run.day, run.field));
    if (eng::Label* cash = eng::alive(_cash_chip_value)) cash->set_text(std::to_string(run.cash));
    if (eng::Label* rent = eng::alive(_rent_chip_value)) rent->set_text(std::to_string(game->rent_due_after_discount()));
    if (eng::Label* phase = eng::alive(_phase_chip_value)) phase->set_text(phase_name(game->phase));
}

// ---- Responsive layout ----------------------------------------------------------------------------------------

float MainScreen::_bottom_min_height_for_phase(Phase phase) const {
    const PhaseScreen* renderer = phase_screen(phase);
    // The height is 0 for a phase without a screen, which leaves the size of the area to its
    // content.
    return renderer ? renderer->bottom_min_height(phase, _is_pc_landscape_viewport(), viewport_size()) : 0.0f;
}

void MainScreen::_sync_layout_kind() {
    eng::VBoxContainer* column = eng::alive(_run_root);
    eng::VBoxContainer* bottom = eng::alive(_bottom);
    if (!column || !bottom) return;
    const bool want_bar = !_is_pc_landscape_viewport();
    // Each layout pass comes through here, so an unchanged kind has to return without moving
    // anything.
    if (want_bar == _bottom_is_bar) return;
    // The window turned between landscape and portrait: the bottom area moves between the run column
    // and its own bar, and the phase is built again for the new layout.
    _bottom_is_bar = want_bar;
    if (want_bar) {
        // Anchors and offsets are not set here: _sync_bottom_bar_layout does that later in the
        // layout pass that called this method.
        bottom->reparent(this);
        bottom->set_name(RUN_BOTTOM_BAR_NAME);
        bottom->set_z_index(LAYER_BOTTOM_BAR);
    } else {
        // Takes back the layer and the anchors that belong to the bar, since the column now places
        // the area.
        bottom->set_z_index(0);
        bottom->set_anchors_and_offsets_preset(eng::LayoutPreset::TOP_LEFT);
        eng::Label* toast = eng::alive(_toast_label);
        // Taking the toast line's index puts the area just before it, the order a landscape mount
        // gives.
        bottom->reparent(column, toast ? toast->index() : -1);
        bottom->set_name("RunBottom");
        // Gives back the room the column had kept free for the bar.
        column->set_offset(eng::SIDE_BOTTOM, -RUN_BOTTOM_SAFE_MARGIN);
    }
    _refresh();
}

void MainScreen::_apply_run_responsive_layout() {
    eng::VBoxContainer* column = eng::alive(_run_root);
    if (!column) return;
    // Goes first, because the top margin and the room at the bottom both differ between the two
    // kinds.
    _sync_layout_kind();
    const eng::Vec2f viewport = viewport_size();
    const Phase phase = _current_phase();
    // A width of 430 still takes the narrow margin and 431 the wide one. A viewport without a
    // width yet, at 0, also takes the wide one.
    const float margin =
        viewport.x > 0.0f && viewport.x <= NARROW_VIEWPORT_WIDTH ? RUN_SIDE_MARGIN_NARROW : RUN_SIDE_MARGIN_WIDE;
    column->set_offset(eng::SIDE_LEFT, margin);
    // Negative because the column is anchored to the full rectangle, so this offset counts inwards
    // from the right edge; the bottom offset works the same way.
    column->set_offset(eng::SIDE_RIGHT, -margin);
    column->set_offset(eng::SIDE_TOP, _run_top_margin());
    column->set_offset(eng::SIDE_BOTTOM, -RUN_BOTTOM_SAFE_MARGIN);
    const bool processing = phase == Phase::SCRATCH || phase == Phase::CRAFT;
    column->set_separation(processing ? RUN_PROCESSING_SEPARATION : RUN_DEFAULT_SEPARATION);
    if (eng::VBoxContainer* bottom = eng::alive(_bottom)) {
        // Set before the bar is synced, since the bar's height is read from its combined minimum
        // size, which includes this value.
        bottom->set_custom_minimum_size(eng::Vec2f(0.0f, _bottom_min_height_for_phase(phase)));
    }
    _sync_bottom_bar_layout();
    _for_parts([phase](MainScreenPart& part) { part.apply_layout(phase); });
}

void MainScreen::_sync_bottom_bar_layout() {
    eng::VBoxContainer* bar = eng::alive(_bottom);
    eng::VBoxContainer* column = eng::alive(_run_root);
    // In landscape the column places the area itself, so there is nothing to anchor and no room to
    // reserve.
    if (!bar || !column || !_bottom_is_bar) return;
    const float h = bar->combined_minimum_size().y;
    bar->set_anchor(eng::SIDE_LEFT, 0.0f);
    bar->set_anchor(eng::SIDE_RIGHT, 1.0f);
    bar->set_anchor(eng::SIDE_TOP, 1.0f);
    bar->set_anchor(eng::SIDE_BOTTOM, 1.0f);
    // The bar copies the column's side offsets, so those must be set before this runs for the two
    // to line up.
    bar->set_offset(eng::SIDE_LEFT, column->offset(eng::SIDE_LEFT));
    bar->set_offset(eng::SIDE_RIGHT, column->offset(eng::SIDE_RIGHT));
    // The bar hangs from the bottom edge and its height grows upwards. With a height of 120 and a
    // safe margin of 10, its top lies at -130 and its bottom at -10.
    bar->set_offset(eng::SIDE_TOP, -(h + RUN_BOTTOM_SAFE_MARGIN));
    bar->set_offset(eng::SIDE_BOTTOM, -RUN_BOTTOM_SAFE_MARGIN);
    // The column ends above the bar with one separation between them. With the figures above and a
    // separation of 8, the reserve is 128 and the column ends at -138. An empty bar reserves
    // nothing, so no gap is left for it.
    const float reserve = h > 0.0f ? h + static_cast<float>(RUN_DEFAULT_SEPARATION) : 0.0f;
    column->set_offset(eng::SIDE_BOTTOM, -(RUN_BOTTOM_SAFE_MARGIN + reserve));
}

// ---- Rules help popup ---------------------------------------------------------------------------------------------

void MainScreen::_open_tutorial_help_popup(bool play_sound) {
    // One popup at a time: while one is alive, a second press does nothing, not even a sound.
    if (eng::alive(_tutorial_help_popup) || !_help_popup_factory) return;
    if (play_sound) {
        if (auto* sfx = eng::find_service<AudioSfxService>()) sfx->play_guide_click();
    }
    // The one built behind the intro is already laid out.
    if (eng::Control* ahead = eng::alive(_help_popup_ahead)) {
        // The popup passes from the prepared reference to the open one, so from here on it counts
        // as open and is no longer prepared behind the intro.
        _help_popup_ahead.reset();
        ahead->set_visible(true);
        _tutorial_help_popup = eng::WeakRef<eng::Control>(ahead);
        return;
    }
    std::unique_ptr<eng::Control> popup = _make_tutorial_help_popup();
    if (!popup) return;
    _tutorial_help_popup = eng::WeakRef<eng::Control>(add(std::move(popup)));
}

std::unique_ptr<eng::Control> MainScreen::_make_tutorial_help_popup() const {
    // The factory is called without a test, so callers check it first: _open_tutorial_help_popup
    // does so directly and the preparation through _tutorial_help_due_by_itself.
    std::unique_ptr<eng::Control> popup = _help_popup_factory(_tutorial_help_field_context());
    if (!popup) return nullptr;
    popup->set_name("TutorialHelpPopup");
    popup->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // The popup puts itself on its layer and frees itself when closed; the weak reference then reads as
    // closed.
    if (popup->z_index() == 0) popup->set_z_index(LAYER_HELP_POPUP);
    return popup;
}

// Dropped at once, so a popup that was just closed does not block the next opening while its node
// still exists.
void MainScreen::_on_tutorial_help_closed() { _tutorial_help_popup.reset(); }

bool MainScreen::_tutorial_help_due_by_itself() const {
    GameService* game = _game_service();
    if (!game || game->in_lobby) return false;
    // The tutorial and its result do not get the popup by itself; the help button can still open
    // it.
    if (game->tutorial_run_active || game->tutorial_result_active) return false;
    // Without a popup to show, the player has not seen it: it stays due, but nothing opens.
    if (!_help_popup_factory) return false;
    auto* saves = eng::find_service<SaveService>();
    // Without a save service the popup is not due, since nothing could record that it was shown.
    return saves && !saves->has_seen_tutorial_help_popup();
}

void MainScreen::_maybe_auto_open_tutorial_help_popup() {
    // Both are needed: the intro was dismissed in this run and its card is gone, so the popup does
    // not open over it.
    if (!_intro_shown_this_run || eng::alive(_intro_screen)) return;
    if (eng::alive(_tutorial_help_popup) || !_tutorial_help_due_by_itself()) return;
    // Marked before opening, so a later rebuild finds the popup no longer due, even after the
    // player has closed it.
    if (auto* saves = eng::find_service<SaveService>()) saves->mark_tutorial_help_popup_seen();
    _open_tutorial_help_popup(false);
}

bool MainScreen::_prepare_tutorial_help_behind_intro() {
    // True tells _prepare_behind_intro that this frame's step is spent. The first call builds the
    // popup hidden, the second draws it, and from the third on false lets the run view have its
    // turn.
    if (eng::Control* ahead = eng::alive(_help_popup_ahead)) {
        if (_help_popup_ahead_drawn) return false;
        _help_popup_ahead_drawn = true;
        _draw_ahead(*ahead);
        return true;
    }
    if (_help_popup_ahead_asked || eng::alive(_tutorial_help_popup) || !_tutorial_help_due_by_itself()) return false;
    // Set before the factory is called, so a factory that returns nothing is asked once for each
    // intro and not in every frame. Mounting the next intro clears it.
    _help_popup_ahead_asked = true;
    std::unique_ptr<eng::Control> popup = _make_tutorial_help_popup();
    if (!popup) return false;
    // Hidden before it enters the tree, so it does not appear over the intro card; opening it
    // later makes it visible.
    popup->set_visible(false);
    _help_popup_ahead = eng::WeakRef<eng::Control>(add(std::move(popup)));
    return true;
}

void MainScreen::_draw_ahead(eng::Control& control) const {
    eng::SceneTree* t = tree();
    if (!t) return;
    // A content scale of 0 or less counts as 1, which keeps the size below usable.
    const double scale = t->content_scale() > 0.0f ? t->content_scale() : 1.0;
    const eng::Vec2f viewport = viewport_size();
    // Rounded up so that a partial pixel at the edge is still covered: 375 at a scale of 1.5 is
    // 562.5 and gives 563.
    const int width = static_cast<int>(std::ceil(viewport.x * scale));
    const int height = static_cast<int>(std::ceil(viewport.y * scale));
    if (width <= 0 || height <= 0) return;
    // The picture goes to a surface of its own that is dropped when the method returns, so nothing
    // of it reaches the screen.
    eng::SurfaceRef scratch = eng::SurfaceConversion::make_surface(width, height);
    if (!scratch) return;
    eng::CairoCanvas canvas(scratch.get());
    if (scale != 1.0) {
        // The controls draw in unscaled coordinates, so the canvas takes the scale that the
        // surface was sized with.
        canvas.push_transform(eng::Transform2D::scaling(eng::Vec2f(static_cast<float>(scale), static_cast<float>(scale))));
    }
    // The control passed in is itself hidden while it waits behind the intro, so its own
    // visibility is not asked; its children are tested and drawn one by one.
    for (eng::Node* child : control.children()) {
        const auto* item = dynamic_cast<const eng::CanvasItem*>(child);
        if (item && item->is_visible() && !child->is_queued_for_deletion()) eng::SceneTree::draw_subtree(*child, canvas);
    }
    // Matches the push above, under the same condition.
    if (scale != 1.0) canvas.pop_transform();
}

}  // namespace lm
