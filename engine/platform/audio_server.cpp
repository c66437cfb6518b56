/*
 * Opens SDL_mixer for decoding and, where a real output exists, for playing, and turns sound files
 * into streams. The constructor picks the backend: the mixer one for a real driver, else one that
 * only records, with the mixer still open on a silent driver so files can be decoded. Sounds are
 * decoded whole into samples the stream owns, while music keeps its decoder and file bytes. The
 * server therefore tracks music sources weakly and releases the living ones before it closes the
 * mixer.
 */
#include "engine/platform/audio_server.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/platform/null_audio_backend.h"
#include "engine/platform/sdl_mixer_backend.h"

namespace eng {

namespace {

// In order of creation, so current() takes the last one and returns to an older server when the
// newest is destroyed.
std::vector<AudioServer*>& live_servers() {
    static std::vector<AudioServer*> servers;
    return servers;
}

// Asked before the new server joins the list, so it never finds itself.
bool mixer_taken() {
    for (AudioServer* s : live_servers()) {
        if (s->can_decode()) return true;
    }
    return false;
}

bool silent_driver(const std::string& driver) { return driver == "dummy" || driver == "disk"; }

// Counted in sample frames: at 48000 per second, for example, 1024 last about 21 ms and 128 under
// 3 ms.
constexpr int BUFFER_SAMPLES = 1024;
constexpr int SILENT_BUFFER_SAMPLES = 128;

// A file's bytes and an SDL reader over them. The mixer's failure paths do not all close a reader they
// were handed, so the caller closes it (or hands it to what keeps reading).
struct SoundFile {
    std::vector<uint8_t> bytes;
    // Reads straight from bytes without a copy, so bytes must outlive it. Moving the vector keeps
    // its buffer, so the pointer survives the moves out of here.
    SDL_RWops* reader = nullptr;
};

std::optional<SoundFile> open_sound_file(bool mixer_open, const std::string& full, std::string* error) {
    auto fail = [&](const char* reason) {
        if (error) *error = reason;
        return std::nullopt;
    };
    if (!mixer_open) return fail("no audio decoder");
    const int64_t length = FileSystem::file_length(full);
    if (length < 0) return fail("missing");
    if (length == 0) return fail("empty file");
    // Refused by length, before any of the file is loaded.
    if (static_cast<uint64_t>(length) > AudioServer::MAX_FILE_BYTES) return fail("file too large");
    SoundFile file;
    auto bytes = FileSystem::read_bytes(full, AudioServer::MAX_FILE_BYTES);
    if (!bytes || bytes->empty()) return fail("unreadable");
    file.bytes = std::move(*bytes);
    file.reader = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()));
    if (!file.reader) return fail("unreadable");
    return file;
}

}  // namespace

AudioServer::AudioServer(bool null_output) {
    if (mixer_taken()) {
        // SDL_mixer is one per process; a second server can only record.
        Log::warning("[AudioServer] Audio is already open; this server only records");
        _backend = std::make_shared<NullAudioBackend>();
        live_servers().push_back(this);
        return;
    }
    bool real = false;
    if (!null_output && _open_mixer(nullptr)) {
        // The default choice can itself be a silent driver, say through the environment; the mixer
        // then decodes but the server only records.
        real = !silent_driver(_driver);
    }
    // Reached with null output or when the default device failed.
    if (!_mixer_open) _open_mixer("dummy");
    // Mix_Init answers a bit mask, so one of the two formats is enough here.
    if (_mixer_open) _mix_init = (Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3) != 0);
    if (!_mixer_open) Log::warning("[AudioServer] No audio decoding available; sounds stay silent");
    if (real) {
        _backend = std::make_shared<SdlMixerBackend>();
    } else {
        _backend = std::make_shared<NullAudioBackend>();
    }
    live_servers().push_back(this);
}

AudioServer::~AudioServer() {
    auto& servers = live_servers();
    servers.erase(std::remove(servers.begin(), servers.end(), this), servers.end());
    _backend.reset();
    // Music held elsewhere can outlive the server, so its source is released while the mixer is
    // still open.
    for (const auto& weak : _music_sources) {
        if (auto source = weak.lock()) source->release();
    }
    _music_sources.clear();
    if (_mixer_open) {
        Mix_CloseAudio();
        if (_mix_init) Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioServer* AudioServer::current() {
    auto& servers = live_servers();
    return servers.empty() ? nullptr : servers.back();
}

bool AudioServer::_open_mixer(const char* driver) {
    // Override priority beats the environment's choice. The hint is reset right after the init
    // that reads it, so later starts choose freely.
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool init = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!init) return false;
    // No format changes allowed: SDL converts, so samples are always what AudioStream holds. The silent
    // driver only serves decoding; its thread sleeps a buffer at a time and two more while closing, so a
    // short buffer keeps quitting quick.
    const int buffer_samples = driver && silent_driver(driver) ? SILENT_BUFFER_SAMPLES : BUFFER_SAMPLES;
    if (Mix_OpenAudioDevice(AudioStream::SAMPLE_RATE, AUDIO_S16SYS, AudioStream::CHANNELS, buffer_samples, nullptr, 0) !=
        0) {
        // Undoes the init above; were audio left running, the next try with another driver would
        // not switch to it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    _driver = name ? name : "";
    _mixer_open = true;
    return true;
}

NullAudioBackend* AudioServer::null_backend() const { return dynamic_cast<NullAudioBackend*>(_backend.get()); }

std::string AudioServer::_resolve(const std::string& path) const {
    if (!path.empty() && path.front() == '/') return path;
    return FileSystem::resource_path(path);
}

AudioStreamRef AudioServer::load_stream(const std::string& path, std::string* error) {
    auto file = open_sound_file(_mixer_open, _resolve(path), error);
    if (!file) return nullptr;
    // The 0 leaves the reader open for the caller. The chunk is fully decoded, so the reader can
    // close at once, on success or failure.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file->reader, 0);
    SDL_RWclose(file->reader);
    if (!chunk) {
        if (error) *error = Mix_GetError();
        return nullptr;
    }
    // alen counts bytes: 4096 bytes make 2048 samples.
    std::vector<int16_t> samples(chunk->alen / sizeof(int16_t));
    if (!samples.empty()) std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(int16_t));
    Mix_FreeChunk(chunk);
    return std::make_shared<AudioStream>(path, std::move(samples));
}

MusicStreamRef AudioServer::load_music(const std::string& path, std::string* error) {
    auto file = open_sound_file(_mixer_open, _resolve(path), error);
    if (!file) return nullptr;
    // The decoder pulls from the reader while the music plays; the source keeps reader and bytes.
    Mix_Music* music = Mix_LoadMUS_RW(file->reader, 0);
    if (!music) {
        SDL_RWclose(file->reader);
        if (error) *error = Mix_GetError();
        return nullptr;
    }
    // Negative when the mixer cannot tell the length; passed on as it is.
    const double length = Mix_MusicDuration(music);
    auto source = std::make_shared<MusicStream::Source>(music, file->reader, std::move(file->bytes));
    // Dropping dead entries at each load keeps the list as long as the music still in use, not the
    // number of loads.
    std::erase_if(_music_sources, [](const auto& weak) { return weak.expired(); });
    // Must come before the move below, which empties source.
    _music_sources.push_back(source);
    return std::make_shared<MusicStream>(path, std::move(source), length);
}

}  // namespace eng
