// Audio under SDL's dummy driver: files load through the mixer's decoders, the null backend records
// what the players would have played, and the SDL_mixer backend drives real channels.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "audio_fixtures.h"
#include "engine/core/clock.h"
#include "engine/platform/audio_player.h"
#include "engine/platform/audio_server.h"
#include "engine/platform/decibels.h"
#include "engine/platform/music_player.h"
#include "engine/platform/null_audio_backend.h"
#include "engine/platform/pcm_resampler.h"
#include "engine/platform/sdl_mixer_backend.h"
#include "support/test_support.h"

using namespace eng;
using platform_testing::wav_bytes;
using platform_testing::write_file;
using platform_testing::write_ogg;

namespace {

// Gives each test two known sounds: 11025 frames at 22050 Hz last 0.5 s, and the same number at
// 44100 Hz last 0.25 s.
class AudioFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so no test works on a
        // missing sound.
        ASSERT_TRUE(write_file(dir.file("half_second.wav"), wav_bytes(22050, 1, 11025, 1000)));
        ASSERT_TRUE(write_ogg(dir.file("quarter_second.ogg"), 44100, 1, 11025));
    }
    // Googletest builds a new fixture object for each test, so files written by one test are not
    // seen by the next.
    testing_support::TempDir dir;
};

}  // namespace

TEST_F(AudioFiles, DummyDriverGivesTheRecordingBackendThatStillDecodes) {
    AudioServer server;
    EXPECT_TRUE(server.is_null());
    // Playback is only recorded, yet the decoders work, so streams loaded here have real lengths
    // and samples.
    EXPECT_TRUE(server.can_decode());
    EXPECT_EQ(server.driver_name(), "dummy");
    ASSERT_NE(server.null_backend(), nullptr);
    EXPECT_EQ(AudioServer::current(), &server);
}

TEST_F(AudioFiles, WavAndOggDecodeToStereoAtTheMixerRate) {
    AudioServer server;
    AudioStreamRef wav = server.load_stream(dir.file("half_second.wav"));
    ASSERT_NE(wav, nullptr);
    EXPECT_NEAR(wav->length_seconds(), 0.5, 0.002);
    // Mono 1000 becomes the same level on both channels, away from the converter's edges.
    const size_t mid = static_cast<size_t>(wav->frame_count() / 2) * 2;
    // Samples are interleaved, so the middle frame times 2 is its left sample and the next one its
    // right. Halving before doubling keeps the index even.
    EXPECT_NEAR(wav->samples()[mid], 1000, 2);
    EXPECT_NEAR(wav->samples()[mid + 1], 1000, 2);

    AudioStreamRef ogg = server.load_stream(dir.file("quarter_second.ogg"));
    ASSERT_NE(ogg, nullptr);
    EXPECT_NEAR(ogg->length_seconds(), 0.25, 0.002);

    MusicStreamRef music = server.load_music(dir.file("quarter_second.ogg"));
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR(music->length_seconds(), 0.25, 0.01);
}

TEST_F(AudioFiles, BadFilesLoadAsNothingWithoutLogging) {
    // Begins with the real Ogg page marker, so a look at the first four bytes is not enough to
    // reject it.
    dir.write("noise.ogg", "OggS this is not a vorbis stream at all");
    dir.write("text.wav", "hello");
    dir.write("empty.ogg", "");
    testing_support::LogCapture log;
    // Created after the capture, so anything logged while the server starts would be caught as
    // well.
    AudioServer server;
    for (const char* name : {"missing.ogg", "noise.ogg", "text.wav", "empty.ogg"}) {
        std::string error;
        EXPECT_EQ(server.load_stream(dir.file(name), &error), nullptr) << name;
        // The reason goes to the caller instead of the log. Passing no error string is allowed, as
        // the next call shows.
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(server.load_music(dir.file(name)), nullptr) << name;
    }
    std::string error;
    server.load_stream(dir.file("missing.ogg"), &error);
    EXPECT_EQ(error, "missing");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AudioFiles, NullBackendRecordsVolumePitchAndPlaysForTheResampledLength) {
    // The recording backend makes no sound; whether a voice still plays follows from this clock,
    // so the test decides how much time has gone by.
    ManualClock clock;
    AudioServer server;
    NullAudioBackend& record = *server.null_backend();
    AudioStreamRef wav = server.load_stream(dir.file("half_second.wav"));
    ASSERT_NE(wav, nullptr);

    AudioPlayer player(&server);
    ASSERT_TRUE(player.has_output());
    player.set_stream(wav);
    player.set_volume_db(-7.5);
    player.set_pitch_scale(0.9);
    player.play();
    // Setting volume and pitch before play() records nothing of its own; the values arrive as part
    // of the PLAY record.
    ASSERT_EQ(record.records().size(), 1u);
    // Refers to an element of the backend's list, so it is read before later calls add records.
    const AudioRecord& play = record.records()[0];
    EXPECT_EQ(play.action, AudioRecord::Action::PLAY);
    EXPECT_FALSE(play.music);
    EXPECT_EQ(play.path, dir.file("half_second.wav"));
    EXPECT_DOUBLE_EQ(play.volume_db, -7.5);
    EXPECT_DOUBLE_EQ(play.pitch_scale, 0.9);
    EXPECT_FALSE(play.looping);

    // A lower pitch plays longer: 0.5 s / 0.9.
    const int64_t length_usec = static_cast<int64_t>(std::llround(wav->length_seconds() / 0.9 * 1e6));
    // The length is 0.5 / 0.9, about 0.556 s. The clock stops 1 ms before the end and then moves 2
    // ms, which puts it 1 ms past.
    clock.advance_usec(length_usec - 1000);
    EXPECT_TRUE(player.is_playing());
    player.set_volume_db(-20.0);
    clock.advance_usec(2000);
    EXPECT_FALSE(player.is_playing());
    player.stop();  // already over: nothing to record
    // PLAY and VOLUME: a volume change during playback is recorded, a stop after the end is not.
    ASSERT_EQ(record.records().size(), 2u);
    EXPECT_EQ(record.records()[1].action, AudioRecord::Action::VOLUME);
    EXPECT_DOUBLE_EQ(record.records()[1].volume_db, -20.0);
}

TEST_F(AudioFiles, LoopingCopyPlaysUntilStoppedAndLeavesTheOriginalUnlooped) {
    ManualClock clock;
    AudioServer server;
    NullAudioBackend& record = *server.null_backend();
    AudioStreamRef wav = server.load_stream(dir.file("half_second.wav"));
    ASSERT_NE(wav, nullptr);
    AudioStreamRef loop = wav->with_looping(true);
    EXPECT_FALSE(wav->is_looping());
    EXPECT_TRUE(loop->is_looping());
    // The same address: both streams share one set of samples, and only the looping flag differs.
    EXPECT_EQ(&loop->samples(), &wav->samples());

    AudioPlayer player(&server);
    player.set_stream(loop);
    player.play();
    // 60 s is about 120 times the sound's length, so only looping can keep it playing.
    clock.advance_msec(60000);
    EXPECT_TRUE(player.is_playing());
    player.stop();
    EXPECT_FALSE(player.is_playing());
    // Here stop() meets a voice that is still playing, so it is recorded.
    ASSERT_EQ(record.records().size(), 2u);
    EXPECT_TRUE(record.records()[0].looping);
    EXPECT_EQ(record.records()[1].action, AudioRecord::Action::STOP);
}

TEST_F(AudioFiles, SecondMusicPlayerCutsTheFirstAndFadesAreRecorded) {
    ManualClock clock;
    AudioServer server;
    NullAudioBackend& record = *server.null_backend();
    MusicStreamRef track = server.load_music(dir.file("quarter_second.ogg"));
    ASSERT_NE(track, nullptr);

    MusicPlayer menu(&server);
    MusicPlayer game(&server);
    // The track lasts a quarter of a second; without looping it would be over long before the 5 s
    // below.
    menu.set_stream(track->with_looping(true));
    menu.set_volume_db(-80.0);
    menu.play();
    // Sets -70, -60 and -50 dB, each of which gives one VOLUME record.
    for (int step = 1; step <= 3; ++step) menu.set_volume_db(-80.0 + step * 10.0);
    clock.advance_msec(5000);
    EXPECT_TRUE(menu.is_playing());

    game.set_stream(track->with_looping(true));
    // Music has a single output, so starting one player ends the other, although nobody calls
    // menu.stop().
    game.play();
    EXPECT_FALSE(menu.is_playing());
    EXPECT_TRUE(game.is_playing());

    const auto plays = record.records_of(AudioRecord::Action::PLAY);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_TRUE(plays[0].music);
    EXPECT_TRUE(plays[0].looping);
    EXPECT_DOUBLE_EQ(plays[0].volume_db, -80.0);
    const auto volumes = record.records_of(AudioRecord::Action::VOLUME);
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_DOUBLE_EQ(volumes.back().volume_db, -50.0);
    ASSERT_EQ(record.records_of(AudioRecord::Action::STOP).size(), 1u);
    // The recorded stop carries the voice of the first player, so it is the menu music that was
    // cut.
    EXPECT_EQ(record.records_of(AudioRecord::Action::STOP)[0].voice, plays[0].voice);
}

TEST_F(AudioFiles, PlayersWithoutAServerOrOutlivingItStaySilent) {
    // No server exists yet, so the player finds none; play() then has to do nothing.
    AudioPlayer orphan;
    EXPECT_FALSE(orphan.has_output());
    orphan.play();
    EXPECT_FALSE(orphan.is_playing());

    // Held by pointer so that it can be destroyed while the player and both streams live on.
    auto server = std::make_unique<AudioServer>();
    AudioStreamRef wav = server->load_stream(dir.file("half_second.wav"));
    MusicStreamRef track = server->load_music(dir.file("quarter_second.ogg"));
    AudioPlayer player;  // finds the current server
    EXPECT_TRUE(player.has_output());
    player.set_stream(wav);
    server.reset();
    // The player still holds its stream and had an output a moment ago; it must notice that the
    // server has gone.
    player.play();
    EXPECT_FALSE(player.is_playing());
    // The decoder went with the server; the stream remains a harmless husk.
    EXPECT_EQ(track->mix_music(), nullptr);
}

TEST_F(AudioFiles, MixerBackendPlaysResampledCopiesAtTheDecibelVolume) {
    AudioServer server;  // opens the mixer on the dummy driver
    AudioStreamRef wav = server.load_stream(dir.file("half_second.wav"));
    MusicStreamRef track = server.load_music(dir.file("quarter_second.ogg"));
    ASSERT_NE(wav, nullptr);
    ASSERT_NE(track, nullptr);
    // Uses the mixer device that the server opened. Declared after the server, it is destroyed
    // before it.
    SdlMixerBackend mixer;
    const int a = mixer.open_voice(false);
    const int b = mixer.open_voice(false);
    // Sound voices have separate channels, so two sounds can overlap.
    EXPECT_NE(mixer.channel_for_tests(a), mixer.channel_for_tests(b));

    // Looping keeps the voice from ending while the checks below run.
    mixer.play_sound(a, wav->with_looping(true), -6.0, 2.0);
    EXPECT_TRUE(mixer.is_playing(a));
    // A volume of -1 makes Mix_Volume report the current value without changing it.
    EXPECT_EQ(Mix_Volume(mixer.channel_for_tests(a), -1), Decibels::to_mix_volume(-6.0));
    // A frame takes 4 bytes, two channels of 16 bits. Pitch 2.0 leaves about half the frames, so
    // the channel plays a resampled copy and not the stream's own samples.
    EXPECT_EQ(mixer.playing_bytes_for_tests(a),
              static_cast<size_t>(PcmResampler::resampled_frames(wav->frame_count(), 2.0)) * 4);
    mixer.set_volume(a, -12.0);
    EXPECT_EQ(Mix_Volume(mixer.channel_for_tests(a), -1), Decibels::to_mix_volume(-12.0));
    mixer.stop(a);
    EXPECT_FALSE(mixer.is_playing(a));

    // A short sound ends by itself.
    mixer.play_sound(b, wav, 0.0, 8.0);
    // The mixer runs in real time, so the test really waits, for up to 200 x 10 ms, and goes on as
    // soon as the sound is over.
    for (int i = 0; i < 200 && mixer.is_playing(b); ++i) SDL_Delay(10);
    EXPECT_FALSE(mixer.is_playing(b));

    const int m1 = mixer.open_voice(true);
    const int m2 = mixer.open_voice(true);
    mixer.play_music(m1, track->with_looping(true), -12.0);
    EXPECT_TRUE(mixer.is_playing(m1));
    EXPECT_EQ(Mix_VolumeMusic(-1), Decibels::to_mix_volume(-12.0));
    // SDL_mixer plays one piece of music at a time, so the first voice loses its playback here.
    mixer.play_music(m2, track->with_looping(true), -14.0);
    EXPECT_FALSE(mixer.is_playing(m1));
    EXPECT_TRUE(mixer.is_playing(m2));
    // Closing a voice that is still playing also stops its music; the looping track would not end
    // by itself.
    mixer.close_voice(m2);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}
