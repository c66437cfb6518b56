// The audio backend of runs without a sound device (CI, headless, SDL's dummy driver): nothing is heard,
// but every start, stop and volume change is recorded with its stream, volume, pitch and loop flag, and a
// voice counts as playing until its stream would have ended (by the engine clock).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/audio_backend.h"

namespace eng {

struct AudioRecord {
    enum class Action { PLAY, STOP, VOLUME };
    Action action = Action::PLAY;
    int voice = 0;
    bool music = false;
    std::string path;  // of the stream the voice plays
    double volume_db = 0.0;
    double pitch_scale = 1.0;
    bool looping = false;
    int64_t time_usec = 0;
};

class NullAudioBackend : public AudioBackend {
public:
    bool is_null() const override { return true; }

    int open_voice(bool music) override;
    void close_voice(int voice) override;
    void play_sound(int voice, const AudioStreamRef& stream, double volume_db, double pitch_scale) override;
    void play_music(int voice, const MusicStreamRef& music, double volume_db) override;
    void stop(int voice) override;
    void set_volume(int voice, double volume_db) override;
    bool is_playing(int voice) const override;

    // What would have been heard, oldest first.
    const std::vector<AudioRecord>& records() const { return _records; }
    std::vector<AudioRecord> records_of(AudioRecord::Action action) const;
    void clear_records() { _records.clear(); }

private:
    struct Voice {
        bool music = false;
        bool playing = false;
        int64_t end_usec = -1;  // -1: until stopped (looping, or a length nobody knows)
        std::string path;
        double volume_db = 0.0;
        double pitch_scale = 1.0;
        bool looping = false;
    };

    void _record(AudioRecord::Action action, int id, const Voice& voice);
    void _start(int id, Voice& voice, const std::string& path, double volume_db, double pitch, bool looping,
                double length_seconds, bool length_known);

    std::map<int, Voice> _voices;
    int _next_id = 1;
    std::vector<AudioRecord> _records;
};

}  // namespace eng
