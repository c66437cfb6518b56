// Plays music on the process's one music output: a music stream (looping or not) at the voice's
// volume, which may change while it plays (fades). A music player that starts cuts any other's music;
// is_playing() answers for this player's own.
#pragma once

#include "engine/platform/audio_voice.h"
#include "engine/platform/music_stream.h"

namespace eng {

class MusicPlayer : public AudioVoice {
public:
    explicit MusicPlayer(AudioServer* server = nullptr) : AudioVoice(server, true) {}

    const MusicStreamRef& stream() const { return _stream; }
    // Takes effect at the next play().
    void set_stream(MusicStreamRef stream) { _stream = std::move(stream); }

    void play();

private:
    MusicStreamRef _stream;
};

}  // namespace eng
