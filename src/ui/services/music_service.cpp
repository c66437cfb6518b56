/*
 * Keeps one player on the track that matches the game's state. Bus events and the deferred first
 * call go through synchronize, which picks a track by in_lobby; _play then restarts the player
 * silent and arms a fade that _process advances on each scheduler tick. The active track's name,
 * checked together with the player's state, stops repeated events from restarting the music.
 */
#include "ui/services/music_service.h"

#include <algorithm>

#include "engine/platform/audio_server.h"
#include "engine/platform/os.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "ui/services/audio_sfx_service.h"

namespace lm {

MusicService::MusicService(eng::AudioServer* server, eng::Scheduler& scheduler) : _scheduler(scheduler) {
    if (SaveService* saves = eng::find_service<SaveService>()) _enabled = saves->is_music_enabled();
    // A display-less run never plays: no tracks, no player, nothing followed.
    if (eng::OS::display_server_name() == eng::OS::HEADLESS_DISPLAY) return;
    if (!server) server = eng::AudioServer::current();
    if (server) {
        // A track that does not load stays silent, with a warning; the other still plays.
        std::string why;
        _main_menu = server->load_music(MAIN_MENU_PATH, &why);
        // The warning is limited to servers that can decode; with one that cannot, a missing track
        // is expected and stays unreported.
        if (!_main_menu && server->can_decode()) AudioSfxService::report_unusable_sound("MusicService", MAIN_MENU_PATH, why);
        _gameplay = server->load_music(GAMEPLAY_PATH, &why);
        if (!_gameplay && server->can_decode()) AudioSfxService::report_unusable_sound("MusicService", GAMEPLAY_PATH, why);
    }
    _player = std::make_unique<eng::MusicPlayer>(server);
    _player->set_volume_db(SILENT_VOLUME_DB);
    if (EventBus* bus = eng::find_service<EventBus>()) {
        bus->run_changed.connect(*this, [this] { synchronize(); });
        bus->phase_changed.connect(*this, [this](int64_t) { synchronize(); });
    }
    _process_connection = scheduler.process_callbacks().connect(*this, [this](double delta) { _process(delta); });
    scheduler.call_deferred(*this, [this] { synchronize(); });
}

MusicService::~MusicService() { detach(); }

void MusicService::synchronize() {
    GameService* game = eng::find_service<GameService>();
    // Without a run controller nothing changes; the next run or phase event tries again.
    if (!game) return;
    if (game->in_lobby) {
        play_main_menu();
    } else {
        play_gameplay();
    }
}

void MusicService::play_main_menu() { _play(TRACK_MAIN_MENU, _main_menu, master_volume_db); }

void MusicService::play_gameplay() { _play(TRACK_GAMEPLAY, _gameplay, master_volume_db + gameplay_volume_offset_db); }

void MusicService::_play(const std::string& name, const eng::MusicStreamRef& track, double target_db) {
    if (!_enabled || !_player || !track) return;
    // The many run and phase changes of a day leave a playing track alone.
    if (_active == name && _player->is_playing()) return;
    // Reached for a new track, or for the same one if its player has stopped. The volume drops to
    // silence before play, so the track is not heard at the previous level.
    _fading = false;
    _player->stop();
    _player->set_stream(track->with_looping(true));
    _player->set_volume_db(SILENT_VOLUME_DB);
    _player->play();
    _active = name;
    _fade_target_db = target_db;
    _fade_elapsed = 0.0;
    _fading = true;
}

void MusicService::_process(double delta) {
    if (!_fading || !_player) return;
    // A negative delta counts as zero, so the fade never runs backwards.
    _fade_elapsed += std::max(0.0, delta);
    const double t = std::min(1.0, _fade_elapsed / FADE_IN_SECONDS);
    // For the lobby's -12 dB, 0.45 s gives t = 0.5 and -80 + 68 * 0.5 = -46 dB. Capping t at 1
    // makes a long frame land exactly on the target.
    _player->set_volume_db(SILENT_VOLUME_DB + (_fade_target_db - SILENT_VOLUME_DB) * t);
    if (t >= 1.0) _fading = false;
}

void MusicService::stop_all() {
    _fading = false;
    if (_player) {
        _player->stop();
        _player->set_stream(nullptr);
        _player->set_volume_db(SILENT_VOLUME_DB);
    }
    // With the name cleared, the next _play starts its track afresh.
    _active.clear();
}

void MusicService::set_music_enabled(bool value, bool persist) {
    // Set before synchronize, because _play returns early while the flag is false.
    _enabled = value;
    if (persist) {
        if (SaveService* saves = eng::find_service<SaveService>()) saves->set_music_enabled(value);
    }
    if (value) {
        synchronize();
    } else {
        stop_all();
    }
}

void MusicService::detach() {
    if (_process_connection) _scheduler.process_callbacks().disconnect(_process_connection);
    // Zeroing the id lets the destructor call detach again after an explicit call. Bus events
    // arriving later still reach _play, which returns because the player is gone.
    _process_connection = 0;
    stop_all();
    _player.reset();
    _main_menu.reset();
    _gameplay.reset();
}

}  // namespace lm
