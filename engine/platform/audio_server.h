// Opens audio for the process: the SDL_mixer device in 16-bit stereo at 44.1 kHz, and the backend that
// plays through it. Without a usable device (no sound card, SDL's dummy or disk driver, or a headless
// run that asks for it) the mixer is opened on the dummy driver only to decode files, and the null
// backend records what would have played. Loads sounds (decoded whole) and music (decoded while it
// plays) in WAV, OGG and MP3. One server is open at a time; players find the latest through current().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/audio_backend.h"
#include "engine/platform/audio_stream.h"
#include "engine/platform/music_stream.h"

namespace eng {

class NullAudioBackend;

class AudioServer {
public:
    // Files above this size are not read.
    static constexpr uint64_t MAX_FILE_BYTES = 64ull << 20;

    // null_output: record only, even when a sound device exists (headless runs).
    explicit AudioServer(bool null_output = false);
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    // The most recently opened server that still exists (nullptr when none).
    static AudioServer* current();

    bool is_null() const { return _backend->is_null(); }
    // The mixer is open, so files can be decoded.
    bool can_decode() const { return _mixer_open; }
    // SDL's audio driver in use ("pulseaudio", "alsa", "dummy"; "" without one).
    const std::string& driver_name() const { return _driver; }

    // Loading. A path that is not absolute is taken inside the resource root. nullptr when the file is
    // missing, too large or not a sound the decoders know; error (when given) says which.
    AudioStreamRef load_stream(const std::string& path, std::string* error = nullptr);
    MusicStreamRef load_music(const std::string& path, std::string* error = nullptr);

    AudioBackend& backend() { return *_backend; }
    std::weak_ptr<AudioBackend> backend_handle() const { return _backend; }
    // The recording backend, or nullptr when sound is real.
    NullAudioBackend* null_backend() const;

private:
    bool _open_mixer(const char* driver);
    std::string _resolve(const std::string& path) const;

    std::shared_ptr<AudioBackend> _backend;
    bool _mixer_open = false;
    bool _mix_init = false;
    std::string _driver;
    // Music decoders handed out, released before the mixer closes.
    std::vector<std::weak_ptr<MusicStream::Source>> _music_sources;
};

}  // namespace eng
