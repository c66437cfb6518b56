// The sound effects as the player hears them: every named sound event with its files and volume,
// played on a pool of eight players in turn (a ninth request cuts the oldest), the two burst sounds
// throttled, the coin tick's rising pitch, one looping player for the scratch machine, and a warm-up
// that loads every file once under a frame budget. The sound setting of the meta save switches it on
// and off. It is the game's SfxService: registered under that name, so the run controller, the
// wallets and every screen reach it there.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random_stream.h"
#include "engine/core/scheduler.h"
#include "engine/platform/audio_player.h"
#include "services/sfx_service.h"

namespace eng {
class AudioServer;
}

namespace lm {

class AudioSfxService : public SfxService, public eng::Object {
public:
    static constexpr int ONE_SHOT_POOL_SIZE = 8;
    static constexpr int64_t UI_CLICK_COOLDOWN_MSEC = 45;
    static constexpr int64_t BLUEPRINT_MOVE_COOLDOWN_MSEC = 95;
    static constexpr int64_t NEVER_PLAYED_MSEC = -1000000000;
    static constexpr double DEFAULT_EVENT_VOLUME_DB = -7.0;
    static constexpr const char* SFX_DIR = "assets/audio/sfx/";
    static constexpr const char* AUDIO_DIR = "assets/audio";
    static constexpr const char* WARMUP_LABEL = "预热音效";

    // The one warning for a sound that does not load with a working decoder: the sound folder once when
    // it is missing, else the file and why (once per file).
    static void report_unusable_sound(const std::string& owner, const std::string& path, const std::string& why);

    // Sound events in table order.
    static constexpr const char* EVENT_UI_CLICK = "ui_click";
    static constexpr const char* EVENT_TALK = "talk";
    static constexpr const char* EVENT_INCOME = "income";
    static constexpr const char* EVENT_COIN_TICK = "coin_tick";
    static constexpr const char* EVENT_PAY = "pay";
    static constexpr const char* EVENT_BLUEPRINT_OPEN = "blueprint_open";
    static constexpr const char* EVENT_BLUEPRINT_CLICK = "blueprint_click";
    static constexpr const char* EVENT_BLUEPRINT_CLOSE = "blueprint_close";
    static constexpr const char* EVENT_BLUEPRINT_MOVE = "blueprint_move";
    static constexpr const char* EVENT_MACHINE_START = "machine_start";
    static constexpr const char* EVENT_MACHINE_START_LOOP = "machine_start_loop";
    static constexpr const char* EVENT_MACHINE_WORKING_LOOP = "machine_working_loop";
    static constexpr const char* EVENT_CUT_STONE = "cut_stone";
    static constexpr const char* EVENT_GET_STONE = "get_stone";
    static constexpr const char* EVENT_CLICK_STONE = "click_stone";
    static constexpr const char* EVENT_SET_STONE = "set_stone";
    static constexpr const char* EVENT_START_GAME = "start_game";
    static constexpr const char* EVENT_OPEN_STORE = "open_store";
    static constexpr const char* EVENT_CLOSE_STORE = "close_store";
    static constexpr const char* EVENT_GUIDE_CLICK = "guide_click";

    struct EventSpec {
        const char* name;
        std::vector<std::string> files;  // after SFX_DIR, in variant order
        double volume_db;
    };
    // The 20 events in table order.
    static const std::vector<EventSpec>& events();
    // The 26 files of the events (full paths inside the resource root), each once, in table order.
    static std::vector<std::string> all_files();

    // Reads the sound setting and makes the players on the server (nullptr: the current one). Frames
    // of the warm-up are waited for on the scheduler.
    explicit AudioSfxService(eng::AudioServer* server = nullptr, eng::Scheduler& scheduler = eng::Scheduler::main());
    ~AudioSfxService() override;

    // ---- Playing ---------------------------------------------------------------------------------
    void play_event(const std::string& event);
    void play_ui_click() { play_event(EVENT_UI_CLICK); }
    void play_talk() override { play_event(EVENT_TALK); }
    void play_income() override { play_event(EVENT_INCOME); }
    void play_pay() override { play_event(EVENT_PAY); }
    void play_blueprint_click() override { play_event(EVENT_BLUEPRINT_CLICK); }
    void play_blueprint_close() override { play_event(EVENT_BLUEPRINT_CLOSE); }
    void play_blueprint_move() { play_event(EVENT_BLUEPRINT_MOVE); }
    void play_cut_stone() override { play_event(EVENT_CUT_STONE); }
    void play_get_stone() override { play_event(EVENT_GET_STONE); }
    void play_click_stone() override { play_event(EVENT_CLICK_STONE); }
    void play_set_stone() override { play_event(EVENT_SET_STONE); }
    void play_start_game() override { play_event(EVENT_START_GAME); }
    void play_open_store() override { play_event(EVENT_OPEN_STORE); }
    void play_close_store() override { play_event(EVENT_CLOSE_STORE); }
    void play_guide_click() { play_event(EVENT_GUIDE_CLICK); }
    // Coin index of a batch of total: pitch climbs over the batch, large batches play quieter.
    void play_coin_tick(int64_t index = 0, int64_t total = 1);
    void play_scratch_started() override;
    void stop_scratch_loop() override;
    void stop_all();

    // ---- Setting ---------------------------------------------------------------------------------
    // Stores the setting when persist is true; switching off stops everything, switching on plays nothing.
    void set_sound_enabled(bool value, bool persist = true);
    bool is_sound_enabled() const { return _enabled; }
    // Added to every player volume.
    double master_volume_db = 0.0;

    std::vector<std::string> configured_event_names() const;
    eng::Task<> preload_all_sfx_async(int64_t frame_budget_msec = 8, WarmupProgress progress = {}) override;

    // ---- Looking in (tests, debug) -------------------------------------------------------------------
    const eng::AudioPlayer& pool_player(int index) const { return *_pool[static_cast<size_t>(index)]; }
    const eng::AudioPlayer& loop_player() const { return *_loop; }
    const std::string& active_loop_event() const { return _active_loop; }
    // Files loaded (true) or remembered as missing (false) so far.
    size_t cached_file_count() const { return _streams.size(); }
    bool is_file_loaded(const std::string& path) const;

private:
    static const EventSpec* _spec(const std::string& event);
    eng::AudioStreamRef _load(const std::string& path);
    const std::vector<eng::AudioStreamRef>& _event_streams(const EventSpec& spec);
    eng::AudioStreamRef _pick(const EventSpec& spec);
    void _one_shot(const eng::AudioStreamRef& stream, double volume_db, double pitch);

    eng::AudioServer* _server = nullptr;
    eng::Scheduler& _scheduler;
    bool _enabled = true;
    std::array<std::unique_ptr<eng::AudioPlayer>, ONE_SHOT_POOL_SIZE> _pool;
    int _next_player = 0;
    std::unique_ptr<eng::AudioPlayer> _loop;
    std::string _active_loop;
    std::unordered_map<std::string, int64_t> _last_play_msec;
    std::unordered_map<std::string, eng::AudioStreamRef> _streams;  // nullptr: remembered as missing
    std::unordered_map<std::string, std::vector<eng::AudioStreamRef>> _event_cache;
    eng::RandomStream _rng;
};

}  // namespace lm
