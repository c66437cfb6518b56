/*
 * Maps voice ids onto SDL_mixer channels and its single music output. A sound voice takes a
 * channel when opened and keeps it until closed; play_sound points a chunk at samples the voice
 * holds, and _release_chunk drops both in the order the mixer needs. Music voices compete for one
 * output, and _music_voice names the one that has it. Both play methods halt the earlier playback
 * before they replace its data.
 */
#include "engine/platform/sdl_mixer_backend.h"

#include <SDL_mixer.h>

#include <cmath>

#include "engine/platform/decibels.h"
#include "engine/platform/pcm_resampler.h"

namespace eng {

SdlMixerBackend::~SdlMixerBackend() {
    for (auto& [id, voice] : _voices) {
        // Channel -1 means all channels to SDL_mixer, so music voices are skipped here.
        if (voice.channel >= 0) Mix_HaltChannel(voice.channel);
        _release_chunk(voice);
    }
    if (_music_voice) Mix_HaltMusic();
    _music.reset();
}

int SdlMixerBackend::_free_channel() {
    for (size_t i = 0; i < _channel_used.size(); ++i) {
        // The lowest free slot wins: with channels 0, 1 and 2 taken, closing the voice on 1 gives
        // the next sound voice channel 1.
        if (!_channel_used[i]) {
            _channel_used[i] = true;
            return static_cast<int>(i);
        }
    }
    const int channel = static_cast<int>(_channel_used.size());
    _channel_used.push_back(true);
    // The call with -1 only returns the current count; the pool grows here and is never shrunk.
    if (Mix_AllocateChannels(-1) < channel + 1) Mix_AllocateChannels(channel + 1);
    return channel;
}

int SdlMixerBackend::open_voice(bool music) {
    const int id = _next_id++;
    Voice& v = _voices[id];
    v.music = music;
    if (!music) v.channel = _free_channel();
    return id;
}

void SdlMixerBackend::close_voice(int voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    stop(voice);
    // The slot is given back after stop, so a new voice cannot inherit a channel that is still
    // sounding.
    if (it->second.channel >= 0) _channel_used[static_cast<size_t>(it->second.channel)] = false;
    _voices.erase(it);
}

void SdlMixerBackend::_release_chunk(Voice& voice) {
    // Freeing a chunk halts the channels still playing it; our chunks never own their samples.
    if (voice.chunk) Mix_FreeChunk(voice.chunk);
    voice.chunk = nullptr;
    // Dropped after the chunk, which points into these samples.
    voice.pcm.reset();
}

void SdlMixerBackend::play_sound(int voice, const AudioStreamRef& stream, double volume_db, double pitch_scale) {
    auto it = _voices.find(voice);
    if (it == _voices.end() || it->second.music || !stream) return;
    Voice& v = it->second;
    Mix_HaltChannel(v.channel);
    _release_chunk(v);
    v.volume_db = volume_db;
    const double pitch = PcmResampler::clamp_pitch(pitch_scale);
    if (std::fabs(pitch - 1.0) < 1e-9) {
        v.pcm = stream->shared_samples();
    } else {
        v.pcm = std::make_shared<const std::vector<int16_t>>(
            PcmResampler::resample(stream->samples(), AudioStream::CHANNELS, pitch));
    }
    const size_t bytes = v.pcm->size() * sizeof(int16_t);
    // A chunk's length is a 32-bit byte count, so longer data cannot be passed; the voice stays
    // silent.
    if (bytes == 0 || bytes > UINT32_MAX) {
        v.pcm.reset();
        return;
    }
    // The mixer only reads the samples.
    auto* data = reinterpret_cast<Uint8*>(const_cast<int16_t*>(v.pcm->data()));
    v.chunk = Mix_QuickLoad_RAW(data, static_cast<Uint32>(bytes));
    if (!v.chunk) {
        v.pcm.reset();
        return;
    }
    Mix_Volume(v.channel, Decibels::to_mix_volume(volume_db));
    // The last argument counts repeats: -1 is endless, 0 plays once. Mix_PlayMusic below takes 1
    // for once.
    if (Mix_PlayChannel(v.channel, v.chunk, stream->is_looping() ? -1 : 0) < 0) _release_chunk(v);
}

void SdlMixerBackend::play_music(int voice, const MusicStreamRef& music, double volume_db) {
    auto it = _voices.find(voice);
    if (it == _voices.end() || !it->second.music || !music || !music->mix_music()) return;
    // Halted before _music is replaced, as that may drop the last reference to the music still
    // playing.
    Mix_HaltMusic();
    _music_voice = voice;
    _music = music;
    it->second.volume_db = volume_db;
    Mix_VolumeMusic(Decibels::to_mix_volume(volume_db));
    if (Mix_PlayMusic(music->mix_music(), music->is_looping() ? -1 : 1) < 0) {
        _music_voice = 0;
        _music.reset();
    }
}

void SdlMixerBackend::stop(int voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    if (it->second.music) {
        // A music voice that lost the output must not cut the one that has it now.
        if (_music_voice == voice) {
            Mix_HaltMusic();
            _music_voice = 0;
            _music.reset();
        }
        return;
    }
    Mix_HaltChannel(it->second.channel);
    _release_chunk(it->second);
}

void SdlMixerBackend::set_volume(int voice, double volume_db) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    it->second.volume_db = volume_db;
    if (it->second.music) {
        if (_music_voice == voice) Mix_VolumeMusic(Decibels::to_mix_volume(volume_db));
    } else {
        Mix_Volume(it->second.channel, Decibels::to_mix_volume(volume_db));
    }
}

bool SdlMixerBackend::is_playing(int voice) const {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return false;
    if (it->second.music) return _music_voice == voice && _music && _music->mix_music() && Mix_PlayingMusic() != 0;
    const Voice& v = it->second;
    // A finished chunk stays in the voice until the next play or stop, so the pointer alone proves
    // nothing; the mixer must report the channel busy with this very chunk.
    return v.chunk && Mix_Playing(v.channel) != 0 && Mix_GetChunk(v.channel) == v.chunk;
}

int SdlMixerBackend::channel_for_tests(int voice) const {
    auto it = _voices.find(voice);
    return it == _voices.end() ? -1 : it->second.channel;
}

size_t SdlMixerBackend::playing_bytes_for_tests(int voice) const {
    auto it = _voices.find(voice);
    return it == _voices.end() || !it->second.chunk ? 0 : it->second.chunk->alen;
}

}  // namespace eng
