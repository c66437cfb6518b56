/*
 * Does the bookkeeping of audio playback with no device behind it. Voices live in a map by id;
 * starting one stores its settings and an end time, and is_playing compares that time with Clock,
 * so a sound runs out without any callback or update. Starts, stops and volume changes go through
 * _record, which copies the voice's current state into the log. A voice's fields must therefore be
 * up to date before _record is called.
 */
#include "engine/platform/null_audio_backend.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/platform/pcm_resampler.h"

namespace eng {

int NullAudioBackend::open_voice(bool music) {
    const int id = _next_id++;
    _voices[id].music = music;
    return id;
}

void NullAudioBackend::close_voice(int voice) {
    // Stopping first leaves a STOP record for a voice that is still playing.
    stop(voice);
    _voices.erase(voice);
}

void NullAudioBackend::_record(AudioRecord::Action action, int id, const Voice& voice) {
    AudioRecord r;
    r.action = action;
    r.voice = id;
    r.music = voice.music;
    r.path = voice.path;
    r.volume_db = voice.volume_db;
    r.pitch_scale = voice.pitch_scale;
    r.looping = voice.looping;
    r.time_usec = Clock::ticks_usec();
    _records.push_back(std::move(r));
}

void NullAudioBackend::_start(int id, Voice& voice, const std::string& path, double volume_db, double pitch,
                              bool looping, double length_seconds, bool length_known) {
    voice.playing = true;
    voice.path = path;
    voice.volume_db = volume_db;
    voice.pitch_scale = pitch;
    voice.looping = looping;
    voice.end_usec = -1;
    // Pitch shortens the playing time: 3 s at pitch 2 ends 1,500,000 usec from now. Looping
    // streams and unknown lengths keep -1.
    if (!looping && length_known) {
        voice.end_usec = Clock::ticks_usec() + static_cast<int64_t>(std::llround(length_seconds / pitch * 1e6));
    }
    _record(AudioRecord::Action::PLAY, id, voice);
}

void NullAudioBackend::play_sound(int voice, const AudioStreamRef& stream, double volume_db, double pitch_scale) {
    auto it = _voices.find(voice);
    if (it == _voices.end() || it->second.music || !stream) return;
    stop(voice);
    _start(voice, it->second, stream->path(), volume_db, PcmResampler::clamp_pitch(pitch_scale), stream->is_looping(),
           stream->length_seconds(), true);
}

void NullAudioBackend::play_music(int voice, const MusicStreamRef& music, double volume_db) {
    auto it = _voices.find(voice);
    if (it == _voices.end() || !it->second.music || !music || !music->mix_music()) return;
    // One music output: whatever music plays is cut.
    for (auto& [id, v] : _voices) {
        // stop changes entries but erases none, so this loop and the iterator used below stay
        // valid.
        if (v.music) stop(id);
    }
    _start(voice, it->second, music->path(), volume_db, 1.0, music->is_looping(), music->length_seconds(),
           music->length_seconds() > 0.0);
}

void NullAudioBackend::stop(int voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    // is_playing must be asked before the flag is cleared. A sound that already ran out by the
    // clock gets no STOP record.
    if (is_playing(voice)) _record(AudioRecord::Action::STOP, voice, it->second);
    it->second.playing = false;
}

void NullAudioBackend::set_volume(int voice, double volume_db) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    it->second.volume_db = volume_db;
    if (is_playing(voice)) _record(AudioRecord::Action::VOLUME, voice, it->second);
}

bool NullAudioBackend::is_playing(int voice) const {
    auto it = _voices.find(voice);
    if (it == _voices.end() || !it->second.playing) return false;
    return it->second.end_usec < 0 || Clock::ticks_usec() < it->second.end_usec;
}

std::vector<AudioRecord> NullAudioBackend::records_of(AudioRecord::Action action) const {
    std::vector<AudioRecord> out;
    for (const AudioRecord& r : _records) {
        if (r.action == action) out.push_back(r);
    }
    return out;
}

}  // namespace eng
