// What the audio server plays through: voices (one per player) that play a sound at a volume in decibels
// and a pitch, or music at a volume. Music voices share the one music output, so starting one cuts
// another. The SDL_mixer backend makes sound; the null backend only records.
#pragma once

#include "engine/platform/audio_stream.h"
#include "engine/platform/music_stream.h"

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Records instead of playing.
    virtual bool is_null() const = 0;

    // Voices. Ids are never 0 or negative.
    virtual int open_voice(bool music) = 0;
    virtual void close_voice(int voice) = 0;

    // Starts from the beginning, cutting what the voice played; the stream's loop flag decides looping.
    virtual void play_sound(int voice, const AudioStreamRef& stream, double volume_db, double pitch_scale) = 0;
    virtual void play_music(int voice, const MusicStreamRef& music, double volume_db) = 0;
    virtual void stop(int voice) = 0;
    // Applies at once to what plays.
    virtual void set_volume(int voice, double volume_db) = 0;
    virtual bool is_playing(int voice) const = 0;
};

}  // namespace eng
