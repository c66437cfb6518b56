/*
 * Forwards to one backend voice through a weak reference locked for each call, so a voice does not
 * keep the backend alive and its calls do nothing once that is gone.
 */
#include "engine/platform/audio_voice.h"

#include "engine/platform/audio_server.h"

namespace eng {

AudioVoice::AudioVoice(AudioServer* server, bool music) {
    if (!server) server = AudioServer::current();
    if (!server) return;
    _backend = server->backend_handle();
    _voice = server->backend().open_voice(music);
}

AudioVoice::~AudioVoice() {
    if (auto b = _backend.lock()) b->close_voice(_voice);
}

void AudioVoice::set_volume_db(double db) {
    // Stored even without a backend, so volume_db() still answers it.
    _volume_db = db;
    if (auto b = _backend.lock()) b->set_volume(_voice, db);
}

void AudioVoice::stop() {
    if (auto b = _backend.lock()) b->stop(_voice);
}

bool AudioVoice::is_playing() const {
    auto b = _backend.lock();
    return b && b->is_playing(_voice);
}

}  // namespace eng
