// Mounting the run intro (its card and loading are RunIntroScreen's) and the lobby's start, endless and
// continue handlers, which decide whether it shows.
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
    const eng::WeakRef<MainScreen> self(this);
    auto intro = std::make_unique<RunIntroScreen>(viewport_size().x, [self] {
        if (MainScreen* screen = self.get()) screen->_dismiss_intro();
    });
    _intro_screen = eng::WeakRef<RunIntroScreen>(add(std::move(intro)));
    _after_view_mounted(false);
}

void MainScreen::_dismiss_intro() {
    _intro_shown_this_run = true;
    _route();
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
    _run_view_show_frame = tree()->scheduler().frame_count() + 1;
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
