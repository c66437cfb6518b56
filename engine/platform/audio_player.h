// Plays one sound at a time: a stream at the voice's volume in decibels and a pitch scale (the sound
// players of the effects pool and the scratch loop). Starting it again cuts what it played.
#pragma once

#include "engine/platform/audio_stream.h"
#include "engine/platform/audio_voice.h"

namespace eng {

class AudioPlayer : public AudioVoice {
public:
    explicit AudioPlayer(AudioServer* server = nullptr) : AudioVoice(server, false) {}

    const AudioStreamRef& stream() const { return _stream; }
    // Takes effect at the next play().
    void set_stream(AudioStreamRef stream) { _stream = std::move(stream); }
    double pitch_scale() const { return _pitch_scale; }
    // Takes effect at the next play().
    void set_pitch_scale(double scale) { _pitch_scale = scale; }

    void play();

private:
    AudioStreamRef _stream;
    double _pitch_scale = 1.0;
};

}  // namespace eng
