// Members, routing, the lobby's signals, the desktop meta overlay slot, child clearing and the per-frame
// step of the main screen.
#include "ui/main_screen.h"
#include "ui/run_intro_screen.h"

#include <algorithm>
#include <chrono>

#include "engine/core/log.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/ui/scene_tree.h"
#include "services/build_profile_switches.h"
#include "services/game_service.h"
#include "services/sfx_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "ui/common/stone_view_day_assets.h"
#include "ui/game_script_probes.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/services/audio_sfx_service.h"
#include "ui/services/localization_service.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

// Lives for the process: a preparation already walking its list of hooks may still call it after the
// screen that registered it is gone.
StoneViewDayAssets& stone_day_assets() {
    // The function-local static is built on the first call and has the same address from then on.
    // That lets the destructor pass remove_day_asset_presentation the very pointer that _ready
    // registered.
    static StoneViewDayAssets assets;
    return assets;
}

}  // namespace

// Looked up again on each call and null while no game service is registered, so callers test the
// result.
GameService* MainScreen::_game_service() { return eng::find_service<GameService>(); }

std::string MainScreen::phase_name(Phase phase) {
    // SCRATCH and CRAFT share one text, so the chip does not change between them. There is no
    // default case: a value outside the enumerators leaves the switch and reaches the empty string
    // below.
    switch (phase) {
        case Phase::SELL: return "出售";
        case Phase::BUY: return "买石";
        case Phase::SCRATCH: return "加工";
        case Phase::CRAFT: return "加工";
        case Phase::ITEM_SHOP: return "道具";
        case Phase::RENT: return "缴租";
        case Phase::RESULT: return "结算";
    }
    return "";
}

MainScreen::MainScreen(MainScreenOptions options)
    : eng::Control("MainScreen"), _options(std::move(options)),
      _widgets([this] { return _is_pc_landscape_viewport(); }, [this] { _play_ui_click(); }) {
    // The parts are added here, before _ready mounts the first view, so they are in place for the
    // hooks of that first route.
    _add_parts();
}

MainScreen::~MainScreen() {
    // Goes through the reference kept by _ready and not through a fresh look-up, so the removal
    // reaches the service the pictures were registered with. If that service is already gone, or
    // _ready found none, there is nothing to remove.
    if (GameService* game = _day_assets_game.get()) game->remove_day_asset_presentation(&stone_day_assets());
}

// Takes ownership either way: an accepted part moves into _parts, a refused one is destroyed when
// this returns. The requests are checked in a first pass and stored in a second, so a refusal
// changes no slot. With requests A and B where B is taken, the loop returns at B while A's slot is
// still empty.
MainScreenPart* MainScreen::add_part(std::unique_ptr<MainScreenPart> part) {
    if (!part) return nullptr;
    const std::vector<PartRequest> requests = part->answers();
    for (PartRequest request : requests) {
        const size_t slot = static_cast<size_t>(request);
        if (slot >= _answerers.size() || _answerers[slot]) {
            eng::Log::error(eng::Log::format("[MainScreen] A second part answers request %zu: refused", slot));
            return nullptr;
        }
    }
    MainScreenPart* raw = part.get();
    for (PartRequest request : requests) _answerers[static_cast<size_t>(request)] = raw;
    // _parts owns the part; _answerers and the returned pointer only borrow it. The order of
    // adding is also the order in which _for_parts calls the hooks, and the order find_part
    // searches.
    _parts.push_back(std::move(part));
    return raw;
}

MainScreenPart* MainScreen::answerer(PartRequest request) const {
    // A request beyond the table gives nullptr, the same answer as one no part has claimed.
    const size_t slot = static_cast<size_t>(request);
    return slot < _answerers.size() ? _answerers[slot] : nullptr;
}

PhaseScreen* MainScreen::set_phase_screen(std::initializer_list<Phase> phases, std::unique_ptr<PhaseScreen> screen) {
    if (!screen) return nullptr;
    // The raw pointer is taken before the move, which empties screen. The phase table is written
    // only once add_part has accepted the screen, so a refused one leaves no pointer to a
    // destroyed object behind.
    PhaseScreen* raw = screen.get();
    if (!add_part(std::move(screen))) return nullptr;
    for (Phase phase : phases) {
        const int64_t v = phase_value(phase);
        // The table has 7 slots, so values 0 to 6 are stored and others are passed over. Replacing
        // an entry changes only who renders the phase: the earlier screen stays in _parts and
        // still hears the hooks.
        if (v >= 0 && v < static_cast<int64_t>(_phase_screens.size())) _phase_screens[static_cast<size_t>(v)] = raw;
    }
    return raw;
}

PhaseScreen* MainScreen::phase_screen(Phase phase) const {
    const int64_t v = phase_value(phase);
    if (v < 0 || v >= static_cast<int64_t>(_phase_screens.size())) return nullptr;
    return _phase_screens[static_cast<size_t>(v)];
}

eng::Vec2f MainScreen::viewport_size() const {
    // Outside a scene tree there is no viewport to ask, so the control's own size stands in.
    if (eng::SceneTree* t = tree()) return t->viewport_size();
    return size();
}

LobbyScreen* MainScreen::lobby() const { return eng::alive(_lobby); }
eng::Control* MainScreen::pc_meta_overlay() const { return eng::alive(_pc_meta_overlay); }
eng::Control* MainScreen::tutorial_help_popup() const { return eng::alive(_tutorial_help_popup); }

Phase MainScreen::_current_phase() const {
    GameService* game = _game_service();
    // Without a game service the phase reads as BUY, so callers need no null case of their own.
    return game ? game->phase : Phase::BUY;
}

int64_t MainScreen::next_run_seed() const {
    // A seed from the options is returned unchanged on each call, so every start that takes it
    // gets the same number.
    if (_options.run_seed) return *_options.run_seed;
    // Wall-clock milliseconds: markets differ between launches.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// ---- Life of the screen -----------------------------------------------------------------------------

void MainScreen::_ready() {
    // A second _ready must not run the rest: it would register the stone pictures again and route
    // away the view on screen.
    if (_started) return;
    _started = true;
    set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    set_theme(PaperStyle::create_default_theme());
    set_process(true);
    // The day's market, shop and warm-ups now include the stone pictures.
    if (GameService* game = _game_service()) {
        game->add_day_asset_presentation(&stone_day_assets());
        _day_assets_game = eng::WeakRef<GameService>(game);
    }
    _maybe_start_first_tutorial_run();
    _route_now();
}

// Frame numbers drive the delayed steps, and 0 means none is asked for. Say the held view is shown
// in frame 100 with the automatic help asked for frame 100: the help moves to 101, is built hidden
// there, and becomes visible in 102. Help already built behind the intro skips the last wait and
// can show in 101. The parts run last, so they see the visibility set in this frame.
void MainScreen::_process(double delta) {
    const uint64_t frame = tree()->scheduler().frame_count();
    if (eng::alive(_intro_screen)) _prepare_behind_intro();
    if (_run_view_show_frame != 0 && frame >= _run_view_show_frame) {
        _show_held_run_view();
        // The help that opens by itself waits for the frame after the view's first draw.
        if (_auto_help_frame != 0 && _auto_help_frame <= frame) _auto_help_frame = frame + 1;
    }
    if (_auto_help_show_frame != 0 && frame >= _auto_help_show_frame) {
        _auto_help_show_frame = 0;
        if (eng::Control* popup = eng::alive(_tutorial_help_popup)) popup->set_visible(true);
    }
    if (_auto_help_frame != 0 && frame >= _auto_help_frame) {
        _auto_help_frame = 0;
        // Both states are read before the call, because afterwards a popup just built could not be
        // told from one that was already there. Only a newly built one is hidden for a frame;
        // hiding an open one would make it blink.
        const bool was_open = eng::alive(_tutorial_help_popup) != nullptr;
        const bool built_ahead = eng::alive(_help_popup_ahead) != nullptr;
        _maybe_auto_open_tutorial_help_popup();
        // Built and laid out this frame, drawn from the next: the two halves of its cost fall apart.
        if (eng::Control* popup = was_open || built_ahead ? nullptr : eng::alive(_tutorial_help_popup)) {
            popup->set_visible(false);
            _auto_help_show_frame = frame + 1;
        }
    }
    _for_parts([delta](MainScreenPart& part) { part.process(delta); });
}

void MainScreen::_resized() {
    _for_parts([](MainScreenPart& part) { part.on_resized(); });
    _apply_run_responsive_layout();
}

void MainScreen::_after_view_mounted(bool run_view) {
    _for_parts([run_view](MainScreenPart& part) { part.after_view_mounted(run_view); });
}

// ---- Routing ----------------------------------------------------------------------------------------

void MainScreen::_route() {
    // Only a mounted lobby needs the delay, and only a screen inside the tree has a scheduler to
    // delay with. In the other cases the view has changed by the time this returns.
    if (!eng::alive(_lobby) || !is_inside_tree()) {
        _route_now();
        return;
    }
    // The lobby may still have requests of its own queued for the end of this frame (a reset of the
    // local progress sends one): route after them, once.
    if (_route_deferred) return;
    _route_deferred = true;
    eng::Scheduler& scheduler = tree()->scheduler();
    // Deferred twice on purpose: the inner call is queued only when the outer one runs, so it also
    // comes behind requests that were added to the queue in the meantime.
    scheduler.call_deferred(*this, [this, &scheduler] {
        scheduler.call_deferred(*this, [this] {
            _route_deferred = false;
            _route_now();
        });
    });
}

// The order matters: pending work is cancelled, old nodes are retired, members are reset, and only
// then is the game's state read to choose a view. The tutorial start sits before that read, so a
// run it starts already decides which view this pass mounts.
void MainScreen::_route_now() {
    _route_deferred = false;
    // A rebuild still waiting belongs to the view thrown away.
    _rebuild_queued = false;
    _auto_help_frame = 0;
    _auto_help_show_frame = 0;
    ++_rebuild_generation;
    // The intro's card and the help built behind it outlive the route only into the run view.
    eng::Control* ahead = eng::alive(_help_popup_ahead);
    // Taken as a plain pointer now, because _reset_members_on_route clears _intro_screen further
    // down. Outside the tree the card is not kept, since showing the held view later needs the
    // scheduler's frame count.
    RunIntroScreen* intro = is_inside_tree() ? eng::alive(_intro_screen) : nullptr;
    // A run view held under an intro's card goes with the rest.
    _run_view_held.clear();
    _intro_cover.reset();
    _run_view_show_frame = 0;
    // Either entry may be null. A null entry matches no child, so it keeps nothing.
    _clear_children(this, {ahead, intro});
    _reset_members_on_route();
    _maybe_start_first_tutorial_run();

    GameService* game = _game_service();
    // The same condition as the last branch below: a game, not in the lobby, its intro already
    // shown. The clearing above spared the help and the card before this was known, so the loop
    // retires them when the route leads elsewhere.
    const bool run_view = game && !game->in_lobby && _intro_shown_this_run;
    for (eng::Node* kept : std::initializer_list<eng::Node*>{ahead, intro}) {
        if (kept && !run_view) _retire(*kept);
    }
    // The retired nodes are only waiting to be freed, so the pointers are dropped to keep the code
    // below from using them.
    if (!run_view) ahead = intro = nullptr;
    if (!ahead) _help_popup_ahead.reset();
    if (!game || game->in_lobby) {
        // Reaching the lobby ends the run's claim to have shown its intro, so the next run passes
        // through the intro branch first.
        _intro_shown_this_run = false;
        _mount_lobby();
    } else if (!_intro_shown_this_run) {
        _mount_intro_screen();
    } else {
        _mount_run_layout();
        // The help was a child before the new layout was added, so it is moved to the end to come
        // after that layout in the order.
        if (ahead) move_child(ahead, -1);
        if (intro) {
            _hold_run_view_under_intro(*intro);
            _run_view_show_frame = tree()->scheduler().frame_count() + 1;
        }
        _connect_events();
        _refresh();
    }
}

// The old nodes are queued for freeing and still exist for now, so references left in place could
// still lead to labels and areas of the discarded view. The parts reset last, when the screen's
// own references are already empty.
void MainScreen::_reset_members_on_route() {
    _run_root.reset();
    _hud_row.reset();
    _day_chip_value.reset();
    _cash_chip_value.reset();
    _rent_chip_value.reset();
    _phase_chip_value.reset();
    _center.reset();
    _bottom.reset();
    _toast_label.reset();
    _bottom_is_bar = false;
    // With the text gone, a toast from the old view is not shown again by a rebuild of the new
    // one.
    _toast_text.clear();
    _toast_frame = 0;
    _lobby.reset();
    _tutorial_help_popup.reset();
    _defer_next_sell_refresh = false;
    _intro_screen.reset();
    _for_parts([](MainScreenPart& part) { part.reset_on_route(); });
}

void MainScreen::_mount_lobby() {
    LobbyScreenOptions lobby_options;
    lobby_options.layout_follows_viewport = _options.layout_follows_viewport;
    auto lobby = std::make_unique<LobbyScreen>(lobby_options);
    lobby->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // The signals are connected before the lobby is added, so a request it sends while being
    // mounted is already heard.
    lobby->start_run_requested.connect(*this, [this](const eng::Json& field) { _on_lobby_start_requested(field); });
    lobby->permanent_run_requested.connect(*this, [this] { _on_lobby_permanent_requested(); });
    lobby->continue_run_requested.connect(*this, [this] { _on_lobby_continue_requested(); });
    lobby->local_progress_reset_requested.connect(*this, [this] { _on_lobby_local_progress_reset_requested(); });
    lobby->pc_meta_screen_requested.connect(*this, [this](const std::string& id) { _open_pc_meta_screen(id); });
    LobbyScreen* mounted = add(std::move(lobby));
    _lobby = eng::WeakRef<LobbyScreen>(mounted);
    // The note waits for the first lobby mounted after it was set and is cleared once shown, so
    // later lobbies do not repeat it.
    if (!_pending_lobby_note.empty()) {
        mounted->show_status(_pending_lobby_note);
        _pending_lobby_note.clear();
    }
}

void MainScreen::_clear_children(eng::Node* node, std::initializer_list<const eng::Node*> keep) {
    if (!node) return;
    for (eng::Node* child : node->children()) {
        // _retire only queues the freeing, so the child list does not lose entries while this loop
        // walks it.
        if (std::find(keep.begin(), keep.end(), child) == keep.end()) _retire(*child);
    }
}

// The node stays in the tree until the queued freeing runs, hence the new name and the hiding. A
// child called RunBottomBar becomes __freeing_RunBottomBar, which leaves the plain name to its
// successor.
void MainScreen::_retire(eng::Node& node) {
    // Renamed first, so a look-up by name in this frame finds only what replaces it.
    node.set_name(FREEING_PREFIX + node.name());
    if (auto* item = dynamic_cast<eng::CanvasItem*>(&node)) item->hide();
    node.queue_free();
}

// Searches depth first and tests a child before its descendants, so with duplicate names the first
// in that order wins. The root's own name is not tested. A child queued for deletion is skipped
// with its whole subtree, even if the nodes below it are not marked themselves.
eng::Node* ScreenContext::find_named(const eng::Node& root, std::string_view name) {
    for (eng::Node* child : root.children()) {
        if (child->is_queued_for_deletion()) continue;
        if (child->name() == name) return child;
        if (eng::Node* found = find_named(*child, name)) return found;
    }
    return nullptr;
}

// ---- Desktop meta overlay -----------------------------------------------------------------------------

bool MainScreen::_is_pc_meta_system_visible() const {
    // Without the switches service the surface counts as disabled.
    const auto* profile = eng::find_service<BuildProfileSwitches>();
    return profile && profile->is_public_surface_enabled(PC_META_SURFACE);
}

void MainScreen::_open_pc_meta_screen(const std::string& screen_id) {
    // These tests come before the closing, so a request that cannot be served leaves an open
    // overlay as it is. Past this line the old overlay goes first, and a factory that returns
    // nothing leaves none open.
    if (!_is_pc_meta_system_visible() || !_pc_meta_factory) return;
    _close_pc_meta_overlay();
    std::unique_ptr<eng::Control> overlay = _pc_meta_factory(screen_id);
    if (!overlay) return;
    overlay->set_name(PC_META_OVERLAY_PREFIX + screen_id);
    overlay->set_z_index(LAYER_PC_META);
    _pc_meta_overlay = eng::WeakRef<eng::Control>(add(std::move(overlay)));
}

void MainScreen::_close_pc_meta_overlay() {
    if (eng::Control* overlay = eng::alive(_pc_meta_overlay)) overlay->queue_free();
    // The node lives on until its queued freeing, but the slot is empty at once and can take the
    // next overlay in the same call.
    _pc_meta_overlay.reset();
}

// ---- Scripts and the way out --------------------------------------------------------------------------

std::optional<std::string> MainScreen::shown_screen() const {
    if (eng::alive(_lobby)) return std::string("lobby");
    // Tested before the run root, because the run view may already be mounted and hidden under the
    // intro's card. Scripts then read "intro" until the card is gone.
    if (eng::alive(_intro_screen)) return std::string("intro");
    if (eng::alive(_run_root)) return std::string(_current_phase() == Phase::RESULT ? "result" : "run");
    return std::nullopt;
}

void MainScreen::register_script_probes(GameScriptProbes& probes) {
    // The probes may be read after this screen is gone. The weak reference then gives null and the
    // reader answers nullopt.
    const eng::WeakRef<MainScreen> self(this);
    probes.set_screen_reader([self]() -> std::optional<std::string> {
        MainScreen* screen = self.get();
        return screen ? screen->shown_screen() : std::nullopt;
    });
    register_run_probes(probes);
}

void MainScreen::register_run_probes(GameScriptProbes& probes) {
    // Neither reader captures anything; each looks the service up when it is asked, so a run that
    // starts or ends after registration is seen without registering again.
    probes.set_phase_reader([]() -> std::optional<std::string> {
        GameService* game = _game_service();
        if (!game || game->in_lobby) return std::nullopt;
        switch (game->phase) {
            case Phase::SELL: return std::string("sell");
            case Phase::BUY: return std::string("buy");
            case Phase::SCRATCH: return std::string("scratch");
            case Phase::CRAFT: return std::string("craft");
            case Phase::ITEM_SHOP: return std::string("item_shop");
            case Phase::RENT: return std::string("rent");
            case Phase::RESULT: return std::string("result");
        }
        return std::nullopt;
    });
    probes.set_state_reader([](const std::string& key) -> std::optional<int64_t> {
        // Answered before the run is tested, so this key also works in the lobby. The keys below
        // need a run: in the lobby they give nullopt, which a script can tell from a real value of
        // 0. An unknown key gives nullopt too.
        if (key == "untranslated_texts") {
            LocalizationService* texts = LocalizationService::find();
            if (!texts) return std::nullopt;
            return static_cast<int64_t>(texts->untranslated_texts().size());
        }
        GameService* game = _game_service();
        if (!game || game->in_lobby) return std::nullopt;
        const RunState& run = game->state;
        if (key == "day") return run.day;
        if (key == "max_days") return game->run_days();
        if (key == "cash") return run.cash;
        if (key == "rent_due") return game->rent_due_after_discount();
        if (key == "owned_stones") return game->held_stone_count();
        if (key == "shelf_pieces") return static_cast<int64_t>(run.display_jewelry.size());
        if (key == "score") return run.final_score;
        return std::nullopt;
    });
}

void MainScreen::save_run_before_exit() {
    GameService* game = _game_service();
    if (!game) return;
    if (game->autosave_pending()) {
        game->flush_pending_autosave();
    } else {
        game->autosave_run();
    }
}

}  // namespace lm
