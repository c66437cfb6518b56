// Mounting the run intro (its card and loading are RunIntroScreen's), the run view built and held under
// its card, and the lobby's start, endless and continue handlers, which decide whether it shows.
#include "engine/core/json_reader.h"
#include "engine/core/scheduler.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/scene_tree.h"
#include "services/game_service.h"
#include "ui/main_screen.h"
#include "ui/run_intro_screen.h"

namespace lm {

void MainScreen::_mount_intro_screen() {
    _help_popup_ahead_asked = false;
    _help_popup_ahead_drawn = false;
    _run_view_drawn_ahead = false;
    const eng::WeakRef<MainScreen> self(this);
    auto intro = std::make_unique<RunIntroScreen>(viewport_size().x, [self] {
        if (MainScreen* screen = self.get()) screen->_dismiss_intro();
    });
    _intro_screen = eng::WeakRef<RunIntroScreen>(add(std::move(intro)));
    _after_view_mounted(false);
}

void MainScreen::_dismiss_intro() {
    _intro_shown_this_run = true;
    RunIntroScreen* intro = eng::alive(_intro_screen);
    if (intro && eng::alive(_intro_cover) == intro && eng::alive(_run_root) && is_inside_tree()) {
        // The run view waited behind the card, built and drawn once: it shows on the next frame.
        _intro_screen.reset();
        _run_view_show_frame = tree()->scheduler().frame_count() + 1;
        _auto_help_frame = _run_view_show_frame;
        return;
    }
    _route();
}

void MainScreen::_prepare_behind_intro() {
    GameService* game = _game_service();
    RunIntroScreen* intro = eng::alive(_intro_screen);
    // The day's load has the intro's frames to itself until it is done; then one step a frame.
    if (!game || !intro || !game->day_assets_are_ready || game->in_lobby || !is_inside_tree()) return;
    if (_prepare_tutorial_help_behind_intro()) return;
    // The tutorial's guide follows the intro's end: its run view is built after it.
    if (game->tutorial_run_active) return;
    if (!eng::alive(_run_root)) {
        _mount_run_layout();
        _hold_run_view_under_intro(*intro);
        _connect_events();
        _refresh();
        return;
    }
    if (_run_view_drawn_ahead || eng::alive(_intro_cover) != intro) return;
    _run_view_drawn_ahead = true;
    for (const eng::WeakRef<eng::CanvasItem>& held : _run_view_held) {
        if (auto* control = dynamic_cast<eng::Control*>(eng::alive(held))) _draw_ahead(*control);
    }
}

void MainScreen::_hold_run_view_under_intro(RunIntroScreen& intro) {
    _run_view_held.clear();
    for (eng::Node* child : children()) {
        auto* item = dynamic_cast<eng::CanvasItem*>(child);
        if (!item || child == &intro || !item->is_visible() || child->is_queued_for_deletion()) continue;
        item->hide();
        _run_view_held.emplace_back(item);
    }
    intro.set_z_index(INTRO_COVER_Z);
    move_child(&intro, -1);
    _intro_cover = eng::WeakRef<RunIntroScreen>(&intro);
}

void MainScreen::_show_held_run_view() {
    _run_view_show_frame = 0;
    for (const eng::WeakRef<eng::CanvasItem>& held : _run_view_held) {
        if (eng::CanvasItem* item = eng::alive(held)) item->show();
    }
    _run_view_held.clear();
    if (RunIntroScreen* cover = eng::alive(_intro_cover)) _retire(*cover);
    _intro_cover.reset();
}

bool MainScreen::intro_loading_active() const {
    const RunIntroScreen* intro = _intro_screen.get();
    return intro && intro->loading_active();
}

// ---- The lobby's run requests ---------------------------------------------------------------------------------------

void MainScreen::_on_lobby_start_requested(const eng::Json& field) {
    GameService* game = _game_service();
    if (!game) return;
    _intro_shown_this_run = false;
    game->begin_new_run_loading(next_run_seed(), field);
    _route();
}

void MainScreen::_on_lobby_permanent_requested() {
    GameService* game = _game_service();
    if (!game) return;
    _intro_shown_this_run = false;
    game->begin_permanent_mode_loading(next_run_seed());
    _route();
}

void MainScreen::_on_lobby_continue_requested() {
    GameService* game = _game_service();
    if (!game) return;
    _intro_shown_this_run = false;
    if (!game->continue_saved_run()) {
        _pending_lobby_note = "存档无法读取";
        _route();
        return;
    }
    _intro_shown_this_run = game->day_assets_are_ready;
    _route();
}

}  // namespace lm
