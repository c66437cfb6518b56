// The game's two music loops as note sequences for a General MIDI synthesiser: the lobby's calm
// loop (76 beats a minute, D major pentatonic: koto and harp, a pan flute and a shakuhachi answering,
// a warm pad, soft bass and a shaker) and the run's livelier one (104 beats a minute, A minor
// pentatonic: pan flute, koto and flute over a dulcimer ostinato, strings, a walking bass and hand
// drums). Each loop is a whole number of bars whose last bar leads back into the first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lm_tools {

class MusicScore {
public:
    static constexpr int DRUM_CHANNEL = 9;

    struct Channel {
        int channel = 0;
        int bank = 0;      // 128 for the drum kit
        int program = 0;   // General MIDI, from 0
        int volume = 100;  // controller 7
        int pan = 64;      // controller 10
        int reverb = 40;   // controller 91
    };
    struct Note {
        double beat = 0;    // start
        double length = 1;  // in beats
        int channel = 0;
        int key = 60;
        int velocity = 80;
    };

    std::string name;
    double bpm = 100;
    int bars = 0;  // of four beats
    std::vector<Channel> channels;
    std::vector<Note> notes;

    double seconds() const { return bars * 4 * 60.0 / bpm; }

    static MusicScore lobby();
    static MusicScore run();

    // A line of notes from bar `bar` (from 0): "F#5/3 E5/1 r/2 [D4,A4]/8", durations in eighths.
    // Unknown tokens are skipped.
    void add_line(int channel, int bar, const std::string& line, int velocity, double legato = 0.95);
};

}  // namespace lm_tools
