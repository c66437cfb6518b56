// What the sound and music players share: their voice on the audio server's backend, its volume in
// decibels (applied at once to what plays), stop and the playing state. A player made while no audio
// server exists, or outliving it, stays silent.
#pragma once

#include <memory>

namespace eng {

class AudioBackend;
class AudioServer;

class AudioVoice {
public:
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    double volume_db() const { return _volume_db; }
    void set_volume_db(double db);

    void stop();
    bool is_playing() const;
    // There is an audio server to play through.
    bool has_output() const { return !_backend.expired(); }

protected:
    // server nullptr: the current one.
    AudioVoice(AudioServer* server, bool music);
    std::shared_ptr<AudioBackend> _output() const { return _backend.lock(); }
    int _voice_id() const { return _voice; }

private:
    std::weak_ptr<AudioBackend> _backend;
    int _voice = 0;
    double _volume_db = 0.0;
};

}  // namespace eng
