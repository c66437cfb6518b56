/*
 * Manages the lifetime of a shared music decoder: looping copies hold the same Source, so
 * releasing it leaves each of them without music.
 */
#include "engine/platform/music_stream.h"

#include <SDL_mixer.h>

namespace eng {

MusicStream::Source::Source(Mix_Music* music, SDL_RWops* reader, std::vector<uint8_t> bytes)
    : _music(music), _reader(reader), _bytes(std::move(bytes)) {}

MusicStream::Source::~Source() { release(); }

// The decoder goes before the reader it pulls from, and the bytes go last. Nulling the pointers
// lets the destructor run again after an earlier release.
void MusicStream::Source::release() {
    if (_music) Mix_FreeMusic(_music);
    if (_reader) SDL_RWclose(_reader);
    _music = nullptr;
    _reader = nullptr;
    _bytes.clear();
    _bytes.shrink_to_fit();
}

MusicStream::MusicStream(std::string path, std::shared_ptr<Source> source, double length_seconds)
    : _path(std::move(path)), _source(std::move(source)), _length(length_seconds) {}

MusicStreamRef MusicStream::with_looping(bool looping) const {
    auto copy = std::make_shared<MusicStream>(_path, _source, _length);
    copy->_looping = looping;
    return copy;
}

}  // namespace eng
