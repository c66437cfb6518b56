// The sound effects and the music, heard through the recording audio backend with a hand-driven clock,
// playing the game's shipped sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/platform/audio_server.h"
#include "engine/platform/null_audio_backend.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services_fixture.h"
#include "ui/services/audio_sfx_service.h"
#include "ui/services/music_service.h"

namespace {

using eng::AudioRecord;
using lm::AudioSfxService;
using lm::MusicService;
using Action = AudioRecord::Action;

// The server is a member of the base fixture, so it outlives both the services a test creates
// locally and the music service held by the derived fixture. They are given its address and must
// not outlast it.
class AudioTest : public presentation_testing::ServicesTest {
protected:
    AudioTest() : server(true) {}
    eng::NullAudioBackend& backend() { return *server.null_backend(); }
    // Lists the play requests in order since the records were last cleared. Tests clear them
    // between steps so that each count covers one step only.
    std::vector<AudioRecord> plays() const { return server.null_backend()->records_of(Action::PLAY); }
    eng::AudioServer server;
};

class SoundEffects : public AudioTest {
protected:
    // Each call builds a fresh service on the same server, which is how a test can imitate a
    // restart of the game.
    std::unique_ptr<AudioSfxService> make() { return std::make_unique<AudioSfxService>(&server, scheduler); }
};

TEST_F(SoundEffects, EveryShippedSoundLoadsInTheWarmUp) {
    auto sfx = make();
    // There are 20 events but 26 files, so an event can have more than one sound. The counts and
    // the first and last names change with the list of shipped sounds.
    EXPECT_EQ(sfx->configured_event_names().size(), 20u);
    EXPECT_EQ(sfx->configured_event_names().front(), "ui_click");
    EXPECT_EQ(sfx->configured_event_names().back(), "guide_click");
    std::vector<int64_t> done;
    std::set<std::string> labels;
    int64_t total = 0;
    eng::Task<> warmup = sfx->preload_all_sfx_async(8, [&](int64_t d, int64_t t, const std::string& label) {
        done.push_back(d);
        total = t;
        labels.insert(label);
    });
    // The clock stands still, so the budget is never spent: all in one go.
    EXPECT_TRUE(warmup.done());
    EXPECT_EQ(total, 26);
    // The callback runs once per file with a running count from 1 to 26, while the total stays the
    // same throughout.
    ASSERT_EQ(done.size(), 26u);
    EXPECT_EQ(done.front(), 1);
    EXPECT_EQ(done.back(), 26);
    EXPECT_EQ(labels, (std::set<std::string>{"预热音效"}));
    for (const std::string& path : AudioSfxService::all_files()) EXPECT_TRUE(sfx->is_file_loaded(path)) << path;
    EXPECT_TRUE(backend().records().empty());  // loading plays nothing
}

TEST_F(SoundEffects, AWarmUpWithoutBudgetWaitsAFrameAfterEveryFileAndMissingFilesStillCount) {
    // The resource root is shared by the whole process, so it is saved here and put back at the
    // end. The test uses only EXPECT checks in between, which carry on after a failure, so the
    // restoring lines are still reached.
    const std::string shipped_root = eng::FileSystem::resource_root();
    eng::FileSystem::set_resource_root(user.path());  // no sounds here
    auto sfx = make();
    scheduler.set_loop_running(true);
    int64_t done = 0;
    eng::Task<> warmup = sfx->preload_all_sfx_async(0, [&](int64_t d, int64_t, const std::string&) { done = d; });
    // The first file is handled inside the call itself and each later frame handles one more: 1 +
    // 10 gives 11, and 20 further frames would give 31 but stop at the 26 files there are.
    EXPECT_EQ(done, 1);
    for (int f = 0; f < 10; ++f) frame();
    EXPECT_EQ(done, 11);
    for (int f = 0; f < 20; ++f) frame();
    EXPECT_EQ(done, 26);
    EXPECT_TRUE(warmup.done());
    EXPECT_EQ(sfx->cached_file_count(), 26u);  // remembered as missing
    sfx->play_talk();
    sfx->play_scratch_started();
    EXPECT_TRUE(plays().empty());
    scheduler.set_loop_running(false);
    eng::FileSystem::set_resource_root(shipped_root);
}

TEST_F(SoundEffects, BurstSoundsAreThrottledFromTheirLastPlay) {
    auto sfx = make();
    sfx->play_ui_click();
    // Plays at 0 ms, dropped at 30, plays at 50. Had the dropped click restarted the wait, the
    // third would come only 20 ms after it and be dropped as well, leaving one play instead of
    // two.
    clock.advance_msec(30);
    sfx->play_ui_click();  // dropped, and the drop does not move the last play time
    clock.advance_msec(20);
    sfx->play_ui_click();  // 50 ms after the first
    EXPECT_EQ(plays().size(), 2u);
    for (const AudioRecord& r : plays()) {
        EXPECT_NE(r.path.find("UIclick_"), std::string::npos);
        EXPECT_DOUBLE_EQ(r.volume_db, -9.0);
        EXPECT_DOUBLE_EQ(r.pitch_scale, 1.0);
    }
    backend().clear_records();
    sfx->play_blueprint_move();
    // The second move at 90 ms is dropped and the third at 95 ms is heard, which places the limit
    // between them. Two moves and two clicks make the four records, so index 2 is the first click,
    // with its own volume.
    clock.advance_msec(90);
    sfx->play_blueprint_move();
    clock.advance_msec(5);
    sfx->play_blueprint_move();
    sfx->play_blueprint_click();  // not throttled
    sfx->play_blueprint_click();
    const auto moves = plays();
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0].path, "assets/audio/sfx/Blueprint_Move.ogg");
    EXPECT_DOUBLE_EQ(moves[0].volume_db, -10.0);
    EXPECT_EQ(moves[1].path, "assets/audio/sfx/Blueprint_Move.ogg");
    EXPECT_DOUBLE_EQ(moves[2].volume_db, -7.0);
}

TEST_F(SoundEffects, NineRequestsInARowReuseTheFirstPlayer) {
    auto sfx = make();
    // The clock stands still, so no sound has time to end. Eight requests take eight different
    // voices and the ninth has to go back to the first.
    for (int i = 0; i < 9; ++i) sfx->play_get_stone();
    const auto p = plays();
    ASSERT_EQ(p.size(), 9u);
    std::set<int> voices;
    for (int i = 0; i < 8; ++i) voices.insert(p[static_cast<size_t>(i)].voice);
    EXPECT_EQ(voices.size(), 8u);
    EXPECT_EQ(p[8].voice, p[0].voice);
    // The oldest request's sound is cut for the ninth.
    const auto stops = backend().records_of(Action::STOP);
    // Only the last stop is compared, because the test makes no claim about how many stops were
    // recorded before it.
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().voice, p[0].voice);
    EXPECT_DOUBLE_EQ(p[0].volume_db, -7.0);
}

TEST_F(SoundEffects, CoinTicksClimbInPitchAndLargeBatchesPlayQuieter) {
    auto sfx = make();
    // The pitch bounds climb by 0.12 from the first coin of a batch to the last, each with a
    // spread of 0.03. The volume bounds are worked out from the formula below: for eight coins
    // -4.5 - 2 - 0.72 = -7.22, and the jitter widens that to -8.02 up to -6.72.
    struct Case {
        int64_t index, total;
        double pitch_lo, pitch_hi, volume_lo, volume_hi;
    };
    // volume = -4.5 dB + (-2 - attenuation + jitter in [-0.8, 0.5])
    const Case cases[] = {
        {0, 1, 0.87, 0.90, -7.3, -6.0},        // a lone coin
        {7, 8, 0.99, 1.02, -8.02, -6.72},      // the last of eight: attenuation 0.72 dB
        {0, 20, 0.87, 0.90, -9.9, -8.6},       // twenty coins: attenuation clamped at 2.6 dB
        {19, 20, 0.99, 1.02, -9.9, -8.6},
        {5, 0, 0.87, 0.90, -7.3, -6.0},        // a total of 0 counts as one
    };
    for (const Case& c : cases) {
        backend().clear_records();
        // The jitter is random, so one play proves little. Two hundred draws are reduced to their
        // lowest and highest values, and those are held against the bounds.
        for (int i = 0; i < 200; ++i) sfx->play_coin_tick(c.index, c.total);
        const auto p = plays();
        ASSERT_EQ(p.size(), 200u);
        // The starting values lie outside any expected result, so the first record replaces all
        // four.
        double lo = 10, hi = -10, vlo = 10, vhi = -100;
        for (const AudioRecord& r : p) {
            EXPECT_EQ(r.path, "assets/audio/sfx/reward/sfx_coin_tick.mp3");
            lo = std::min(lo, r.pitch_scale);
            hi = std::max(hi, r.pitch_scale);
            vlo = std::min(vlo, r.volume_db);
            vhi = std::max(vhi, r.volume_db);
        }
        // A small allowance for rounding, since the bounds are decimal sums that a double cannot
        // hold exactly.
        const double e = 1e-9;
        EXPECT_GE(lo, c.pitch_lo - e) << c.index << "/" << c.total;
        EXPECT_LE(hi, c.pitch_hi + e) << c.index << "/" << c.total;
        EXPECT_GE(vlo, c.volume_lo - e) << c.index << "/" << c.total;
        EXPECT_LE(vhi, c.volume_hi + e) << c.index << "/" << c.total;
        // The jitter really moves: the draws spread over most of the range.
        EXPECT_GT(vhi - vlo, 1.0);
    }
}

TEST_F(SoundEffects, TheScratchLoopStartsOnceAndAgainAfterItStopped) {
    auto sfx = make();
    sfx->play_scratch_started();
    sfx->play_scratch_started();  // free while it plays
    auto p = plays();
    // Two starts give one play record: the second request is ignored while the loop is sounding,
    // rather than restarting it.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].path, "assets/audio/sfx/Machine_Working_LP.ogg");
    EXPECT_TRUE(p[0].looping);
    EXPECT_DOUBLE_EQ(p[0].volume_db, 0.0);
    EXPECT_EQ(sfx->active_loop_event(), "machine_working_loop");
    clock.advance_msec(10000);
    EXPECT_TRUE(sfx->loop_player().is_playing());  // a loop runs until stopped

    sfx->stop_scratch_loop();
    EXPECT_FALSE(sfx->loop_player().is_playing());
    EXPECT_EQ(sfx->active_loop_event(), "");
    sfx->play_scratch_started();
    EXPECT_EQ(plays().size(), 2u);
    // The cached stream itself stays a one-shot.
    sfx->play_event("machine_working_loop");
    // Played as an ordinary event, the same sound does not loop, so looping is a matter of the
    // scratch loop's own playback and does not leak into later uses.
    EXPECT_FALSE(plays().back().looping);
}

TEST_F(SoundEffects, WithSoundOffNothingStartsAndSwitchingOffSilencesEverything) {
    // The save service is installed before the sound service is made, so that the setting has
    // somewhere to be stored and the second service below can read it back.
    lm::SaveService& saves = install_save_service();
    auto sfx = make();
    sfx->play_scratch_started();
    sfx->play_open_store();
    ASSERT_TRUE(sfx->loop_player().is_playing());
    sfx->set_sound_enabled(false);
    EXPECT_FALSE(saves.is_sound_enabled());
    EXPECT_FALSE(sfx->loop_player().is_playing());
    // Both kinds of player are checked, since the test left a loop and a one-shot sounding before
    // the switch.
    for (int i = 0; i < AudioSfxService::ONE_SHOT_POOL_SIZE; ++i) EXPECT_FALSE(sfx->pool_player(i).is_playing());
    backend().clear_records();
    // Goes through every configured event, then the calls with their own path, the coin tick and
    // the scratch loop, so that no entry point gets round the switch.
    for (const std::string& event : sfx->configured_event_names()) sfx->play_event(event);
    sfx->play_coin_tick(3, 8);
    sfx->play_scratch_started();
    EXPECT_TRUE(plays().empty());

    // A new process reads the stored setting; switching on plays nothing by itself.
    auto restarted = make();
    EXPECT_FALSE(restarted->is_sound_enabled());
    // The second argument decides whether the setting is stored. With false the sound comes on for
    // this service only, and the save still says off.
    restarted->set_sound_enabled(true, false);
    EXPECT_TRUE(plays().empty());
    EXPECT_FALSE(saves.is_sound_enabled());  // not persisted
    restarted->play_talk();
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_NE(plays()[0].path.find("Talk_"), std::string::npos);
    EXPECT_DOUBLE_EQ(plays()[0].volume_db, -7.5);
}

// ---- Music -------------------------------------------------------------------------------------

class Music : public AudioTest {
protected:
    void SetUp() override {
        // Music plays only with a display; the dummy video driver of the tests counts as none.
        eng::OS::set_headless_for_tests(false);
        // The overrides put the fixture's own bus and game in place of the registered services, so
        // a test can steer the music by setting a field on the game and publishing on the bus.
        bus_scope = std::make_unique<eng::ServiceRegistry::Override>(eng::ServiceRegistry::main(),
                                                                     lm::EventBus::SERVICE_NAME, bus);
        game_scope = std::make_unique<eng::ServiceRegistry::Override>(eng::ServiceRegistry::main(),
                                                                      lm::GameService::SERVICE_NAME, game);
    }
    void TearDown() override {
        // The music service goes first, while the bus and the game it follows are still
        // registered; then the overrides are lifted in the reverse of the order they were made.
        // The empty value ends the forced display setting.
        music.reset();
        game_scope.reset();
        bus_scope.reset();
        eng::OS::set_headless_for_tests(std::nullopt);
    }
    // Not part of the set-up, because some tests must first install a save or change the display
    // setting, which the service takes into account when it is made.
    void start() { music = std::make_unique<MusicService>(&server, scheduler); }
    std::vector<AudioRecord> music_records(Action action) const {
        std::vector<AudioRecord> out;
        for (const AudioRecord& r : server.null_backend()->records_of(action)) {
            if (r.music) out.push_back(r);
        }
        return out;
    }
    // Plays a fade to its end in 16 ms frames, checking every step lies on the straight line in dB.
    void expect_fade_to(double target_db) {
        // Call this right after a fade has begun at -80 dB, before any other frame. It also clears
        // the records, so later checks see only what came after the fade started.
        backend().clear_records();
        double elapsed = 0;
        // 70 frames of 16 ms are 1.12 s, past the 0.9 s of the fade, so the last ones check that
        // the volume rests at the target. Towards -12 dB the first frame expects -80 + 68 * 0.016
        // / 0.9, about -78.8, and halfway would be -46.
        for (int f = 0; f < 70; ++f) {
            frame(16);
            elapsed += 0.016;
            const double expected = -80.0 + (target_db + 80.0) * std::min(1.0, elapsed / 0.9);
            ASSERT_NEAR(music->player_volume_db(), expected, 1e-6) << "frame " << f;
        }
        EXPECT_FALSE(music->is_fading());
        EXPECT_DOUBLE_EQ(music->player_volume_db(), target_db);
    }

    lm::EventBus bus;
    lm::GameService game;
    std::unique_ptr<eng::ServiceRegistry::Override> bus_scope, game_scope;
    std::unique_ptr<MusicService> music;
};

TEST_F(Music, TheTrackFollowsTheLobbyAndTheRunWithItsFadeIn) {
    start();
    EXPECT_TRUE(music->has_player());
    EXPECT_TRUE(music_records(Action::PLAY).empty());
    frame(0);  // the first synchronisation runs at the end of the start frame
    auto p = music_records(Action::PLAY);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].path, "assets/audio/bgm/main_menu_crossloop.ogg");
    EXPECT_TRUE(p[0].looping);
    EXPECT_DOUBLE_EQ(p[0].volume_db, -80.0);
    expect_fade_to(-12.0);

    // Changes inside the lobby leave the track alone.
    bus.publish_run_changed();
    bus.publish_phase_changed(1);
    EXPECT_TRUE(music_records(Action::PLAY).empty());

    // A run starts: the lobby's track is cut at once and the run's fades in.
    game.in_lobby = false;
    bus.publish_run_changed();
    // No frame is run between the publish and this check: the change of track happens within the
    // signal itself.
    p = music_records(Action::PLAY);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].path, "assets/audio/bgm/gameplay_crossloop.ogg");
    EXPECT_EQ(music->active_track(), "gameplay");
    EXPECT_DOUBLE_EQ(p[0].volume_db, -80.0);
    // The single stop is the lobby's track being cut. The two tracks do not overlap, and the old
    // one is not faded out.
    ASSERT_EQ(music_records(Action::STOP).size(), 1u);
    expect_fade_to(-14.0);
    backend().clear_records();
    // The phases of a day: no second fade-in, no change of volume.
    for (int phase = 0; phase < 6; ++phase) bus.publish_phase_changed(phase);
    frames_for(200);
    EXPECT_TRUE(music_records(Action::PLAY).empty());
    // Any change of volume would leave a record, so an empty list shows that the level stayed put
    // over these frames, not merely that it ended where it began.
    EXPECT_TRUE(music_records(Action::VOLUME).empty());

    // Back to the lobby.
    game.in_lobby = true;
    // A phase signal is enough to bring the lobby's track back. The track is chosen from the
    // game's lobby flag, not from the phase number that is sent.
    bus.publish_phase_changed(0);
    p = music_records(Action::PLAY);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].path, "assets/audio/bgm/main_menu_crossloop.ogg");
    expect_fade_to(-12.0);
}

TEST_F(Music, TheSettingStopsAtOnceAndStartsWithAFade) {
    lm::SaveService& saves = install_save_service();
    start();
    frame(0);
    // 300 ms is a third of the 0.9 s fade, so the switch-off below interrupts a fade that is
    // really under way.
    frames_for(300);  // mid-fade
    ASSERT_TRUE(music->is_fading());
    music->set_music_enabled(false);
    EXPECT_FALSE(saves.is_music_enabled());
    EXPECT_FALSE(music->is_fading());
    EXPECT_EQ(music->active_track(), "");
    EXPECT_DOUBLE_EQ(music->player_volume_db(), -80.0);
    backend().clear_records();
    game.in_lobby = false;
    bus.publish_run_changed();
    // Longer than a whole fade, so an old fade that was still running, or a track started by the
    // change to a run, would have left a record by now.
    frames_for(1000);
    EXPECT_TRUE(music_records(Action::PLAY).empty());
    EXPECT_TRUE(music_records(Action::VOLUME).empty());

    // Switched on in a run: the run's track fades in from silence.
    music->set_music_enabled(true);
    const auto p = music_records(Action::PLAY);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].path, "assets/audio/bgm/gameplay_crossloop.ogg");
    EXPECT_TRUE(saves.is_music_enabled());
    expect_fade_to(-14.0);
}

TEST_F(Music, MusicOffInTheSaveKeepsStartSilent) {
    lm::SaveService& saves = install_save_service();
    // Stored before the service exists, so the silence that follows comes from the saved setting
    // being read at the start and not from a later switch.
    ASSERT_TRUE(saves.set_music_enabled(false));
    start();
    EXPECT_FALSE(music->is_music_enabled());
    frame(0);
    bus.publish_run_changed();
    game.in_lobby = false;
    bus.publish_phase_changed(2);
    frames_for(500);
    EXPECT_TRUE(music_records(Action::PLAY).empty());
    // Switching on starts the track at once, without waiting for a frame or a signal. The false
    // keeps the choice out of the save, which is checked last.
    music->set_music_enabled(true, false);
    ASSERT_EQ(music_records(Action::PLAY).size(), 1u);
    EXPECT_FALSE(saves.is_music_enabled());
}

TEST_F(Music, ADisplayLessRunHasNoPlayerAndFollowsNothing) {
    // Replaces the display setting made in the set-up and has to come before the start, as the
    // service decides there whether to create a player.
    eng::OS::set_headless_for_tests(true);
    start();
    EXPECT_FALSE(music->has_player());
    // Without a player the service does not connect to the bus at all, so game events cannot reach
    // it. The bus belongs to this fixture, which is why zero listeners can be expected.
    EXPECT_EQ(bus.run_changed.connection_count(), 0u);
    EXPECT_EQ(bus.phase_changed.connection_count(), 0u);
    frame(0);
    music->play_main_menu();
    music->set_music_enabled(true);
    // Looks at all the records, not just the plays: a direct request for the menu track and
    // switching the music on must leave the backend untouched.
    EXPECT_TRUE(backend().records().empty());
    // The setting can still be changed and stored.
    lm::SaveService& saves = install_save_service();
    music->set_music_enabled(false);
    EXPECT_FALSE(saves.is_music_enabled());
}

}  // namespace
