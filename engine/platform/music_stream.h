// A piece of music decoded while it plays (SDL_mixer's music decoder over the file's bytes held in
// memory), with a loop flag. A looping copy shares the decoder of the stream it was made from. The
// audio server releases every decoder when it shuts down; a stream left over afterwards plays nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

typedef struct _Mix_Music Mix_Music;
struct SDL_RWops;

namespace eng {

class MusicStream;
using MusicStreamRef = std::shared_ptr<const MusicStream>;

class MusicStream {
public:
    // The decoder, the reader it pulls from and the bytes under it, freed together.
    class Source {
    public:
        Source(Mix_Music* music, SDL_RWops* reader, std::vector<uint8_t> bytes);
        ~Source();
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;
        Mix_Music* music() const { return _music; }
        void release();

    private:
        Mix_Music* _music = nullptr;
        SDL_RWops* _reader = nullptr;
        std::vector<uint8_t> _bytes;
    };

    // length_seconds 0 or less when the decoder cannot tell.
    MusicStream(std::string path, std::shared_ptr<Source> source, double length_seconds);

    const std::string& path() const { return _path; }
    double length_seconds() const { return _length; }
    Mix_Music* mix_music() const { return _source ? _source->music() : nullptr; }
    const std::shared_ptr<Source>& source() const { return _source; }

    bool is_looping() const { return _looping; }
    MusicStreamRef with_looping(bool looping) const;

private:
    std::string _path;
    std::shared_ptr<Source> _source;
    double _length = 0.0;
    bool _looping = false;
};

}  // namespace eng
