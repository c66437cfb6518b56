/*
 * Turns named sound events into playback: a request looks its event up in one static table, picks
 * a file variant and plays it on the next player of a fixed ring, or on a separate looping player
 * for the machine sound. Streams are loaded on first use and kept by path, so the warm-up fills
 * the same cache that playback reads. Volumes add up in decibels: the master, the event's own and,
 * for coins, an offset per coin. Switching the sound off stops and empties the players but keeps
 * the loaded streams.
 */
#include "ui/services/audio_sfx_service.h"

#include <algorithm>
#include <set>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/numbers.h"
#include "engine/core/unusable_file_log.h"
#include "engine/platform/audio_server.h"
#include "services/save_service.h"

namespace lm {

// Built on the first call and not changed after it, so the pointers _spec hands out stay valid.
// File names are appended to SFX_DIR and may hold a subfolder.
const std::vector<AudioSfxService::EventSpec>& AudioSfxService::events() {
    static const std::vector<EventSpec> table = {
        {EVENT_UI_CLICK, {"UIclick_0.ogg", "UIclick_1.ogg", "UIclick_2.ogg", "UIclick_3.ogg", "UIclick_4.ogg"}, -9.0},
        {EVENT_TALK, {"Talk_0.ogg", "Talk_1.ogg", "Talk_2.ogg"}, -7.5},
        {EVENT_INCOME, {"Income.ogg"}, -5.5},
        {EVENT_COIN_TICK, {"reward/sfx_coin_tick.mp3"}, -4.5},
        {EVENT_PAY, {"Pay.ogg"}, -5.5},
        {EVENT_BLUEPRINT_OPEN, {"Blueprint_Open.ogg"}, DEFAULT_EVENT_VOLUME_DB},
        {EVENT_BLUEPRINT_CLICK, {"Blueprint_Click.ogg"}, DEFAULT_EVENT_VOLUME_DB},
        {EVENT_BLUEPRINT_CLOSE, {"Blueprint_Close.ogg"}, DEFAULT_EVENT_VOLUME_DB},
        {EVENT_BLUEPRINT_MOVE, {"Blueprint_Move.ogg"}, -10.0},
        {EVENT_MACHINE_START, {"Machine_Start.ogg"}, -6.5},
        {EVENT_MACHINE_START_LOOP, {"Machine_Start_LP.ogg"}, -6.5},
        {EVENT_MACHINE_WORKING_LOOP, {"Machine_Working_LP.ogg"}, 0.0},
        {EVENT_CUT_STONE, {"CutStone.ogg"}, -6.5},
        {EVENT_GET_STONE, {"GetStone.ogg"}, DEFAULT_EVENT_VOLUME_DB},
        {EVENT_CLICK_STONE, {"ClickStone.ogg"}, DEFAULT_EVENT_VOLUME_DB},
        {EVENT_SET_STONE, {"SetStone.ogg"}, DEFAULT_EVENT_VOLUME_DB},
        {EVENT_START_GAME, {"StartGame.ogg"}, DEFAULT_EVENT_VOLUME_DB},
        {EVENT_OPEN_STORE, {"OpenStore.ogg"}, -5.5},
        {EVENT_CLOSE_STORE, {"CloseStore.ogg"}, -5.5},
        {EVENT_GUIDE_CLICK, {"GuideClick.ogg"}, DEFAULT_EVENT_VOLUME_DB},
    };
    return table;
}

std::vector<std::string> AudioSfxService::all_files() {
    std::vector<std::string> out;
    // The set only filters; the vector keeps table order. A file named by two events would count
    // once, so the warm-up's total matches its work.
    std::set<std::string> seen;
    for (const EventSpec& spec : events()) {
        for (const std::string& file : spec.files) {
            const std::string path = std::string(SFX_DIR) + file;
            if (seen.insert(path).second) out.push_back(path);
        }
    }
    return out;
}

AudioSfxService::AudioSfxService(eng::AudioServer* server, eng::Scheduler& scheduler)
    : _server(server), _scheduler(scheduler),
      // Variant choice and the coin jitter need not repeat between runs.
      _rng(static_cast<uint64_t>(static_cast<uint64_t>(eng::Clock::ticks_usec()) * uint64_t{0x9E3779B97F4A7C15} ^
                                 static_cast<uint64_t>(eng::Clock::unix_time()))) {
    // Without a save service the member's default stands and sound is on.
    if (SaveService* saves = eng::find_service<SaveService>()) _enabled = saves->is_sound_enabled();
    for (auto& player : _pool) player = std::make_unique<eng::AudioPlayer>(server);
    _loop = std::make_unique<eng::AudioPlayer>(server);
}

AudioSfxService::~AudioSfxService() = default;

// Compares by content and gives nullptr for an unknown name. Callers that pass one of the table's
// own constants use the result unchecked, so such an event must stay in the table.
const AudioSfxService::EventSpec* AudioSfxService::_spec(const std::string& event) {
    for (const EventSpec& spec : events()) {
        if (event == spec.name) return &spec;
    }
    return nullptr;
}

std::vector<std::string> AudioSfxService::configured_event_names() const {
    std::vector<std::string> out;
    for (const EventSpec& spec : events()) out.emplace_back(spec.name);
    return out;
}

// Takes the full path, SFX_DIR included. False means either not tried yet or tried and failed.
bool AudioSfxService::is_file_loaded(const std::string& path) const {
    const auto it = _streams.find(path);
    return it != _streams.end() && it->second != nullptr;
}

void AudioSfxService::report_unusable_sound(const std::string& owner, const std::string& path, const std::string& why) {
    if (!eng::FileSystem::is_directory(eng::FileSystem::resource_path(AUDIO_DIR))) {
        eng::UnusableFileLog::report(owner, "sound folder", AUDIO_DIR, "folder not found; the game plays silent");
    } else {
        eng::UnusableFileLog::report(owner, "sound", path, why);
    }
}

// Failures are stored too, as nullptr, so each path is tried once in the life of the service and a
// missing file does not cost a disk access on every request.
eng::AudioStreamRef AudioSfxService::_load(const std::string& path) {
    if (const auto it = _streams.find(path); it != _streams.end()) return it->second;
    eng::AudioServer* server = _server ? _server : eng::AudioServer::current();
    std::string why;
    eng::AudioStreamRef stream = server ? server->load_stream(path, &why) : nullptr;
    // Without a decoder nothing loads; that is no fault of the file.
    if (!stream && server && server->can_decode()) report_unusable_sound("AudioSfxService", path, why);
    _streams.emplace(path, stream);
    return stream;
}

// Variants that failed to load are left out; an event with none left keeps an empty list and stays
// silent. The returned reference survives later insertions, since an unordered_map does not move
// its elements.
const std::vector<eng::AudioStreamRef>& AudioSfxService::_event_streams(const EventSpec& spec) {
    auto it = _event_cache.find(spec.name);
    if (it != _event_cache.end()) return it->second;
    std::vector<eng::AudioStreamRef> streams;
    for (const std::string& file : spec.files) {
        if (eng::AudioStreamRef s = _load(std::string(SFX_DIR) + file)) streams.push_back(std::move(s));
    }
    return _event_cache.emplace(spec.name, std::move(streams)).first->second;
}

eng::AudioStreamRef AudioSfxService::_pick(const EventSpec& spec) {
    const auto& streams = _event_streams(spec);
    if (streams.empty()) return nullptr;
    if (streams.size() == 1) return streams.front();
    // With five click variants the index runs from 0 to 4. The same variant may come twice in a
    // row.
    return streams[static_cast<size_t>(_rng.next_int(0, static_cast<int64_t>(streams.size()) - 1))];
}

void AudioSfxService::play_event(const std::string& event) {
    if (!_enabled) return;
    const EventSpec* spec = _spec(event);
    if (!spec) return;
    int64_t cooldown = 0;
    if (event == EVENT_UI_CLICK) cooldown = UI_CLICK_COOLDOWN_MSEC;
    if (event == EVENT_BLUEPRINT_MOVE) cooldown = BLUEPRINT_MOVE_COOLDOWN_MSEC;
    if (cooldown > 0) {
        // With the click cooldown of 45, requests at 1000, 1030 and 1050 play the first and the
        // third: 30 is too soon, and 50 is measured from 1000 because the dropped one left no
        // mark. The far negative start value lets the first request through.
        const int64_t now = eng::Clock::ticks_msec();
        const auto last = _last_play_msec.find(event);
        const int64_t previous = last == _last_play_msec.end() ? NEVER_PLAYED_MSEC : last->second;
        if (now - previous < cooldown) return;  // a dropped request leaves the last play time alone
        _last_play_msec[event] = now;
    }
    _one_shot(_pick(*spec), master_volume_db + spec->volume_db, 1.0);
}

void AudioSfxService::_one_shot(const eng::AudioStreamRef& stream, double volume_db, double pitch) {
    // Tested before the ring moves on, so a sound that failed to load does not cut off one that is
    // playing.
    if (!stream) return;
    eng::AudioPlayer& player = *_pool[static_cast<size_t>(_next_player)];
    _next_player = (_next_player + 1) % ONE_SHOT_POOL_SIZE;
    player.stop();
    player.set_stream(stream);
    player.set_volume_db(volume_db);
    player.set_pitch_scale(pitch);
    player.play();
}

// For the last of 10 coins progress is 9 / 9 = 1, giving a pitch of 1.00 with a jitter of -0.01 to
// 0.02. The attenuation is (10 - 4) * 0.18 = 1.08 dB; it starts with the fifth coin of a batch and
// reaches its cap of 2.6 at 19 coins.
void AudioSfxService::play_coin_tick(int64_t index, int64_t total) {
    const int64_t t = std::max<int64_t>(1, total);
    const double progress =
        t > 1 ? eng::clampf(static_cast<double>(index) / static_cast<double>(t - 1), 0.0, 1.0) : 0.0;
    const double attenuation = eng::clampf(static_cast<double>(std::max<int64_t>(0, t - 4)) * 0.18, 0.0, 2.6);
    const double offset = -2.0 - attenuation + _rng.next_real(-0.8, 0.5);
    const double pitch = eng::clampf(0.88 + 0.12 * progress + _rng.next_real(-0.01, 0.02), 0.86, 1.02);
    // Tested after the jitter is drawn, so the random stream moves on even while sound is off.
    if (!_enabled) return;
    const EventSpec* spec = _spec(EVENT_COIN_TICK);
    _one_shot(_pick(*spec), master_volume_db + spec->volume_db + offset, std::max(0.01, pitch));
}

void AudioSfxService::play_scratch_started() {
    if (!_enabled || !_loop) return;
    // May be called again and again while scratching goes on: a running loop is left alone instead
    // of starting over. The player is asked as well, because the name alone does not prove that it
    // still plays.
    if (_active_loop == EVENT_MACHINE_WORKING_LOOP && _loop->is_playing()) return;
    const EventSpec* spec = _spec(EVENT_MACHINE_WORKING_LOOP);
    const eng::AudioStreamRef stream = _pick(*spec);
    if (!stream) return;
    _loop->stop();
    // A looping copy: the cached stream itself stays a one-shot.
    _loop->set_stream(stream->with_looping(true));
    _loop->set_volume_db(master_volume_db + spec->volume_db);
    _loop->set_pitch_scale(1.0);
    _loop->play();
    _active_loop = EVENT_MACHINE_WORKING_LOOP;
}

// Works with the sound switched off too, and forgets the loop's name even if the player had
// already stopped.
void AudioSfxService::stop_scratch_loop() {
    if (_loop && _loop->is_playing()) _loop->stop();
    _active_loop.clear();
}

// Also takes the streams off the players; the cache still holds them, so the next request needs no
// loading.
void AudioSfxService::stop_all() {
    for (auto& player : _pool) {
        player->stop();
        player->set_stream(nullptr);
    }
    if (_loop) {
        _loop->stop();
        _loop->set_stream(nullptr);
    }
    _active_loop.clear();
}

// With persist false the change lasts only as long as this object. Switching on again does not
// resume the scratch loop; the next play_scratch_started does.
void AudioSfxService::set_sound_enabled(bool value, bool persist) {
    _enabled = value;
    if (persist) {
        if (SaveService* saves = eng::find_service<SaveService>()) saves->set_sound_enabled(value);
    }
    if (!value) stop_all();
}

// The coroutine uses the service after each wait, so the service must outlive the task. Progress
// is reported for files that fail as well, so done always reaches total.
eng::Task<> AudioSfxService::preload_all_sfx_async(int64_t frame_budget_msec, WarmupProgress progress) {
    const std::vector<std::string> paths = all_files();
    const int64_t total = static_cast<int64_t>(paths.size());
    int64_t done = 0;
    int64_t started = eng::Clock::ticks_usec();
    for (const std::string& path : paths) {
        _load(path);
        ++done;
        if (progress) progress(done, total, WARMUP_LABEL);
        // Whole milliseconds on the budget clock; a budget of 0 or less waits a frame after every file.
        if ((eng::Clock::ticks_usec() - started) / 1000 >= frame_budget_msec) {
            co_await _scheduler.next_frame();
            started = eng::Clock::ticks_usec();
        }
    }
}

}  // namespace lm
