// The background music: one looped track in the lobby and another during a run, following the game by
// itself (every run or phase change asks the run controller whether the player is in the lobby), each
// new track cut in and faded from -80 dB to its volume over 0.9 s, linear in decibels. The music
// setting of the meta save switches it on and off. Without a display it makes no player and never
// plays. Registered as "MusicService".
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/platform/music_player.h"
#include "engine/platform/music_stream.h"

namespace eng {
class AudioServer;
}

namespace lm {

class MusicService : public eng::Service, public eng::Object {
public:
    static constexpr const char* SERVICE_NAME = "MusicService";
    static constexpr double FADE_IN_SECONDS = 0.9;
    static constexpr double SILENT_VOLUME_DB = -80.0;
    static constexpr const char* TRACK_MAIN_MENU = "main_menu";
    static constexpr const char* TRACK_GAMEPLAY = "gameplay";
    static constexpr const char* MAIN_MENU_PATH = "assets/audio/bgm/main_menu_crossloop.ogg";
    static constexpr const char* GAMEPLAY_PATH = "assets/audio/bgm/gameplay_crossloop.ogg";

    // Reads the music setting; with a display, loads both tracks, makes the player at -80 dB, follows
    // the event bus and synchronises at the end of the frame (the lobby's track fades in).
    explicit MusicService(eng::AudioServer* server = nullptr, eng::Scheduler& scheduler = eng::Scheduler::main());
    ~MusicService() override;

    // Stores the setting when persist is true; on synchronises at once, off stops at once without a fade.
    void set_music_enabled(bool value, bool persist = true);
    bool is_music_enabled() const { return _enabled; }
    void play_main_menu();
    void play_gameplay();
    // Cancels the fade, stops and empties the player at -80 dB, forgets the active track.
    void stop_all();
    // The lobby's track while the run controller says the player is in the lobby, else the run's.
    void synchronize();
    // The exit step: stops and drops both tracks and the player.
    void detach();

    // Nothing in the game changes these.
    double master_volume_db = -12.0;
    double gameplay_volume_offset_db = -2.0;

    bool has_player() const { return _player != nullptr; }
    const std::string& active_track() const { return _active; }
    bool is_fading() const { return _fading; }
    double player_volume_db() const { return _player ? _player->volume_db() : SILENT_VOLUME_DB; }

private:
    void _play(const std::string& name, const eng::MusicStreamRef& track, double target_db);
    void _process(double delta);

    eng::Scheduler& _scheduler;
    bool _enabled = true;
    std::unique_ptr<eng::MusicPlayer> _player;
    eng::MusicStreamRef _main_menu;
    eng::MusicStreamRef _gameplay;
    std::string _active;
    bool _fading = false;
    double _fade_elapsed = 0.0;
    double _fade_target_db = 0.0;
    uint64_t _process_connection = 0;
};

}  // namespace lm
