// The home screen the main screen routes to between runs: shows the game's name and the field a run
// starts on, and asks the main screen, through its signals, to start a run, continue the saved one, start
// the endless mode, open a desktop meta screen, or start over after a reset of the local progress. This
// is its plain form: one paper card with the start dock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/json_reader.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/texture.h"

namespace lm {

class LobbyScreen : public eng::Control {
public:
    static constexpr const char* START_BUTTON_NAME = "LobbyStartButton";
    static constexpr const char* CONTINUE_BUTTON_NAME = "LobbyContinueButton";

    LobbyScreen();
    const char* class_name() const override { return "LobbyScreen"; }

    // A start on the shown field: a copy of its record with "entry_paid_diamonds" 0 and "entry_waived"
    // false.
    eng::Signal<const eng::Json&> start_run_requested;
    eng::Signal<> permanent_run_requested;
    eng::Signal<> continue_run_requested;
    // Sent at the end of the frame after the local progress was reset with no run saved and the
    // tutorial not completed.
    eng::Signal<> local_progress_reset_requested;
    // "codex", "endings" or "cg".
    eng::Signal<const std::string&> pc_meta_screen_requested;

    // One message at a time on the card's status line.
    void show_status(const std::string& text);
    const std::string& status_text() const;

    // The record a start sends: the configured default field with the two entry keys.
    static eng::Json start_request_field();

    eng::Button* start_button() const { return _start_button.get(); }

    // ---- Pictures, loaded once per process and kept (the loading screen warms them) ----------------
    static constexpr const char* WALL_BACKGROUND_PATH = "assets/ui/lobby_scene/lobby_wall_background.png";
    static constexpr const char* LEVEL_BOARD_PATH = "assets/ui/lobby_scene/level_info_board_container.png";
    static constexpr const char* SIDEBAR_REWARD_ICON_PATH = "assets/ui/sidebar/sidebar_reward_icon.png";
    static constexpr const char* SIDEBAR_GUIDE_PATH = "assets/ui/sidebar/sidebar_guide.png";
    static constexpr const char* DAILY_SIGN_ICON_PATH = "assets/ui/sidebar/sign_in_daily.png";
    // Each getter loads its picture on first use; a missing file answers an empty picture for the
    // rest of the process.
    static eng::Texture lobby_wall_background_texture();
    // The sign of the current language: "zh_CN", "zh_TW" or "en".
    static eng::Texture lobby_title_sign_texture();
    static eng::Texture lobby_level_board_texture();
    static eng::Texture sidebar_reward_icon_texture();
    static eng::Texture sidebar_guide_texture();
    static eng::Texture daily_sign_icon_texture();
    static std::string title_sign_locale_key(const std::string& locale);
    static std::string title_sign_path(const std::string& locale_key);
    using WarmupProgress = std::function<void(int64_t done, int64_t total, const std::string& label)>;
    // Loads the pictures above step by step (five, six with the daily sign-in on), reporting each; once
    // the frame budget is spent it waits a frame after every step but the last.
    static eng::Task<void> preload_lobby_assets_async(int64_t frame_budget_msec = 8, WarmupProgress progress = {});
    static void reset_asset_caches_for_tests();
    eng::Button* continue_button() const { return _continue_button.get(); }

protected:
    void _ready() override;

private:
    void _build();
    void _on_start_pressed();
    void _on_continue_pressed();

    eng::WeakRef<eng::Button> _start_button;
    eng::WeakRef<eng::Button> _continue_button;
    eng::WeakRef<eng::Label> _status;
    bool _built = false;
};

}  // namespace lm
