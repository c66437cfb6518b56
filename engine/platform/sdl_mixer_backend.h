// The audio backend that makes sound: every sound voice owns one SDL_mixer channel, music voices share
// SDL_mixer's music output. A sound at a pitch other than 1 plays from a resampled copy the voice keeps
// while it plays. Needs an open mixer in the 16-bit stereo format of AudioStream.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/platform/audio_backend.h"

struct Mix_Chunk;

namespace eng {

class SdlMixerBackend : public AudioBackend {
public:
    SdlMixerBackend() = default;
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    bool is_null() const override { return false; }

    int open_voice(bool music) override;
    void close_voice(int voice) override;
    void play_sound(int voice, const AudioStreamRef& stream, double volume_db, double pitch_scale) override;
    void play_music(int voice, const MusicStreamRef& music, double volume_db) override;
    void stop(int voice) override;
    void set_volume(int voice, double volume_db) override;
    bool is_playing(int voice) const override;

    // The mixer channel of a sound voice and the bytes of what it plays (-1 and 0 when none).
    int channel_for_tests(int voice) const;
    size_t playing_bytes_for_tests(int voice) const;

private:
    struct Voice {
        bool music = false;
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
        std::shared_ptr<const std::vector<int16_t>> pcm;  // what the chunk points into
        double volume_db = 0.0;
    };

    void _release_chunk(Voice& voice);
    int _free_channel();

    std::map<int, Voice> _voices;
    std::vector<bool> _channel_used;
    int _next_id = 1;
    int _music_voice = 0;        // the voice that holds the music output (0: none)
    MusicStreamRef _music;       // kept alive while it plays
};

}  // namespace eng
