/*
 * Builds the two scores by appending timed notes to one list: `add_line` turns written melodies
 * into notes, and `Builder` turns chord names and step patterns into arpeggios, pads, bass and
 * drum hits. Both place a bar at beat `bar * 4` and vary velocities with seeded random streams.
 * `add_line` seeds a new stream for each line, while a `Builder` draws from one stream throughout,
 * so adding or moving one of its calls changes the variation of the calls after it. Notes are
 * appended part by part, so the finished list is not in time order.
 */
#include "music_score.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

#include "engine/core/random_stream.h"

namespace lm_tools {

namespace {

// General MIDI programs (from 0) and drum keys.
constexpr int HARP = 46, STRINGS = 48, STRINGS_2 = 49, PAD_WARM = 89, ACOUSTIC_BASS = 32, FINGER_BASS = 33;
constexpr int DULCIMER = 15, FLUTE = 73, PAN_FLUTE = 75, SHAKUHACHI = 77, KOTO = 107;
// On the drum channel a key selects an instrument, so these and the next row go in as `key`, not
// as a channel's program.
constexpr int HI_BONGO = 60, LO_BONGO = 61, MUTE_HI_CONGA = 62, OPEN_HI_CONGA = 63, LO_CONGA = 64;
constexpr int TAMBOURINE = 54, SHAKER = 82, HI_WOOD_BLOCK = 76, LO_WOOD_BLOCK = 77;

// Turns a name into a MIDI key, or -1 when it can't be read. "F#5" gives 5 for F, 1 for the sharp,
// then (5 + 1) * 12 + 6 = 78.
int pitch_of(const std::string& name) {
    // Semitones above C, because octave numbers change at C: A4 is (4 + 1) * 12 + 9 = 69.
    static const std::array<int, 7> STEPS = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.empty()) return -1;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int pc = STEPS[static_cast<size_t>(letter - 'A')];
    size_t i = 1;
    while (i < name.size() && (name[i] == '#' || name[i] == 'b')) pc += name[i++] == '#' ? 1 : -1;
    // The octave is one digit and is required; whatever follows it is ignored.
    if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    const int octave = name[i] - '0';
    return (octave + 1) * 12 + pc;
}

// A chord by name ("D", "Bm", "F#m", "Asus"): its root pitch class and the intervals of its three tones.
struct Chord {
    // The defaults make a major triad, which `chord` keeps unless the name says otherwise.
    int root = 0;
    std::array<int, 3> tones{0, 4, 7};
    // The tone (0 root, 1 third, 2 fifth; 3 and up climb octaves) in the octave that holds C of `octave`.
    int key(int tone, int octave) const {
        // Tone 4 of D in octave 3 is the third, one octave up: (3 + 1 + 1) * 12 + 2 + 4 = 66.
        // `tone` must not be negative, so callers skip their -1 rests first.
        const int octaves = tone / 3;
        return (octave + 1 + octaves) * 12 + root + tones[static_cast<size_t>(tone % 3)];
    }
};

// Cuts the root off the name and adds an octave so that `pitch_of` can read it: "F#m" becomes
// "F#0", key 18, root 6.
Chord chord(const std::string& name) {
    Chord c;
    const int p = pitch_of(name.substr(0, name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1) + "0");
    // The second modulo keeps the root in 0 to 11 even for a negative key.
    c.root = ((p % 12) + 12) % 12;
    if (name.find("sus") != std::string::npos) {
        // The fourth replaces the third, so "Asus" is A, D, E and resolves when a plain "A"
        // follows.
        c.tones = {0, 5, 7};
    } else if (name.size() > 1 && name.back() == 'm') {
        c.tones = {0, 3, 7};
    }
    return c;
}

// Writes into a score it only refers to, so that score must outlive it.
class Builder {
public:
    Builder(MusicScore& score, uint64_t seed) : _score(score), _rng(seed) {}

    // The lower bound is 1 because a MIDI note-on with velocity 0 means note off.
    int vel(int base, int spread = 6) {
        return std::clamp(base + static_cast<int>(_rng.next_int(-spread, spread)), 1, 127);
    }
    // The amount is in beats, so its time depends on the tempo: 0.012 beats is about 9 ms at 76
    // beats a minute.
    double jitter(double beats) { return _rng.next_real(-beats, beats); }

    // Jitter can push a hit on the very first beat below zero, hence the floor at the loop's
    // start.
    void note(int channel, double beat, double length, int key, int velocity) {
        _score.notes.push_back({std::max(0.0, beat), length, channel, key, velocity});
    }

    // Eighth-note arpeggio over a chord: each step a chord tone (see Chord::key) or -1 for a rest.
    void arpeggio(int channel, int bar, const std::string& name, const std::vector<int>& steps, int octave,
                  int velocity, double step_beats = 0.5) {
        const Chord c = chord(name);
        for (size_t i = 0; i < steps.size(); ++i) {
            // The position comes from `i`, so a rest still takes up its step.
            if (steps[i] < 0) continue;
            const double beat = bar * 4 + static_cast<double>(i) * step_beats;
            // Each note lasts 1.6 steps, 0.8 beats at the default spacing, and so rings into the
            // next one. Odd steps are 8 softer, which marks the beat.
            note(channel, beat + jitter(0.012), step_beats * 1.6, c.key(steps[i], octave), vel(velocity - (i % 2 ? 8 : 0)));
        }
    }

    // Holds the three tones for 98% of the span, 3.92 of 4 beats, so a key shared with the next
    // bar's chord is released before it is struck again.
    void pad(int channel, int bar, const std::string& name, int octave, int velocity, double beats = 4.0) {
        const Chord c = chord(name);
        for (int tone = 0; tone < 3; ++tone) note(channel, bar * 4, beats * 0.98, c.key(tone, octave), vel(velocity, 3));
    }

    // Bass steps in eighths from the second octave: 0 root, 2 fifth, 3 the root an octave up, -1 rest.
    void bass(int channel, int bar, const std::string& name, const std::vector<int>& steps, int velocity,
              double hold = 0.9) {
        const Chord c = chord(name);
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i] < 0) continue;
            const int key = c.key(steps[i], 2);
            // The sounding length is `hold` * 0.9 beats: 0.81 by default, 1.8 for a `hold` of 2
            // and 3.6 for 4. There is no jitter here, which leaves the bass exactly on the grid
            // under the looser parts.
            note(channel, bar * 4 + static_cast<double>(i) * 0.5, 0.5 * hold * 1.8, key, vel(velocity - (i % 2 ? 10 : 0)));
        }
    }

    // A drum hit at each listed beat of the bar.
    void hits(int bar, int key, const std::vector<double>& beats, int velocity) {
        for (double b : beats) note(MusicScore::DRUM_CHANNEL, bar * 4 + b + jitter(0.008), 0.25, key, vel(velocity, 8));
    }

private:
    MusicScore& _score;
    eng::RandomStream _rng;
};

}  // namespace

// Reads tokens from left to right, moving `beat` on by each written duration. Nothing checks that
// a line fills its bar: a longer one runs on into the next.
void MusicScore::add_line(int channel, int bar, const std::string& line, int velocity, double legato) {
    std::istringstream in(line);
    std::string token;
    double beat = bar * 4.0;
    // The seed depends only on the bar, the channel and the text's length, so a line keeps its
    // variation whatever order the lines are added in. The lobby's first line has 20 characters at
    // bar 0 on channel 0, so its seed is 20.
    eng::RandomStream rng(static_cast<uint64_t>(bar * 131 + channel * 7 + static_cast<int>(line.size())));
    while (in >> token) {
        const size_t slash = token.rfind('/');
        // A token without a slash takes no time.
        if (slash == std::string::npos) continue;
        const double eighths = std::atof(token.c_str() + slash + 1);
        const double length = eighths * 0.5;
        const std::string what = token.substr(0, slash);
        std::vector<int> keys;
        if (what.size() > 2 && what.front() == '[' && what.back() == ']') {
            std::istringstream parts(what.substr(1, what.size() - 2));
            std::string part;
            while (std::getline(parts, part, ',')) keys.push_back(pitch_of(part));
        } else if (what != "r") {
            keys.push_back(pitch_of(what));
        }
        for (int key : keys) {
            // An unreadable pitch sounds nothing, but its duration still counts below, so the rest
            // of the line stays in place.
            if (key < 0) continue;
            const int v = std::clamp(velocity + static_cast<int>(rng.next_int(-5, 5)), 1, 127);
            // `legato` shortens only the sound, not the step: "A5/3" at 0.95 sounds for 1.425
            // beats and the next token starts after 1.5.
            notes.push_back({beat, length * legato, channel, key, v});
        }
        beat += length;
    }
}

// Three sections of eight bars, 24 * 4 * 60 / 76 = 75.8 s in all.
MusicScore MusicScore::lobby() {
    MusicScore s;
    s.name = "main_menu";
    s.bpm = 76;
    s.bars = 24;
    // The channel numbers used in the calls below refer to these rows, so a part moved to another
    // channel changes instrument, level and pan.
    s.channels = {
        {0, 0, KOTO, 104, 48, 52},    {1, 0, PAN_FLUTE, 92, 78, 64}, {2, 0, HARP, 84, 88, 58},
        {3, 0, PAD_WARM, 62, 64, 80}, {4, 0, ACOUSTIC_BASS, 82, 60, 30}, {5, 0, SHAKUHACHI, 88, 40, 70},
        {6, 0, STRINGS_2, 52, 72, 80}, {DRUM_CHANNEL, 128, 0, 70, 64, 40},
    };
    Builder b(s, 0x10bb1);
    // One chord for each bar, indexed by bar number, so the array must cover `bars`.
    const std::array<std::string, 24> chords = {"D",  "Bm", "G",   "A", "D",  "Bm", "G",  "A",
                                                "Bm", "G",  "D",   "A", "Bm", "G",  "Em", "A",
                                                "G",  "A",  "F#m", "Bm", "G", "Em", "Asus", "A"};
    // A: the koto's theme over the harp.
    const std::array<std::string, 8> theme = {
        "F#5/3 E5/1 D5/2 E5/2", "F#5/2 A5/2 B5/4", "A5/3 F#5/1 E5/2 D5/2", "E5/6 r/2",
        "F#5/3 E5/1 D5/2 A4/2", "B4/2 D5/2 F#5/2 E5/2", "D5/3 B4/1 A4/2 B4/2", "A4/6 r/2"};
    // B: the pan flute sings it higher and longer while the koto arpeggiates.
    const std::array<std::string, 8> song = {
        "B5/4 A5/2 F#5/2", "E5/4 D5/2 E5/2", "F#5/6 A5/2", "E5/8",
        "D6/4 B5/2 A5/2", "B5/3 A5/1 F#5/4", "E5/2 F#5/2 A5/2 B5/2", "A5/8"};
    // C: the koto in quicker steps, the shakuhachi answering each second bar.
    const std::array<std::string, 8> dance = {
        "D5/1 E5/1 D5/1 B4/1 D5/2 E5/2", "E5/1 F#5/1 E5/1 A4/1 E5/4", "F#5/2 A5/2 E5/2 F#5/2", "D5/2 B4/2 D5/2 F#5/2",
        "A5/3 B5/1 A5/2 F#5/2",          "E5/3 D5/1 B4/4",            "A4/2 B4/2 D5/2 E5/2",   "E5/4 r/4"};
    const std::array<std::string, 4> answers = {"r/4 A5/4", "r/4 F#5/4", "r/4 B5/2 A5/2", "r/4 F#5/4"};
    // Over D in octave 3 these steps climb through keys 50, 57, 62, 66, 69 and come back down.
    const std::vector<int> flowing = {0, 2, 3, 4, 5, 4, 3, 2};
    const std::vector<int> rippling = {3, 4, 5, 4, 6, 5, 4, 2};
    // One pass writes all three sections, at offsets 0, 8 and 16.
    for (int bar = 0; bar < 8; ++bar) {
        s.add_line(0, bar, theme[static_cast<size_t>(bar)], 84);
        s.add_line(1, bar + 8, song[static_cast<size_t>(bar)], 76, 0.97);
        s.add_line(0, bar + 16, dance[static_cast<size_t>(bar)], 82);
        if (bar % 2 == 1) s.add_line(5, bar + 16, answers[static_cast<size_t>(bar / 2)], 72, 0.97);
    }
    for (int bar = 0; bar < s.bars; ++bar) {
        const std::string& c = chords[static_cast<size_t>(bar)];
        if (bar < 8 || bar >= 16) b.arpeggio(2, bar, c, flowing, 3, bar < 8 ? 58 : 52);
        // The koto's channel has no melody in these bars, so it can take over the harp's role.
        if (bar >= 8 && bar < 16) b.arpeggio(0, bar, c, rippling, 3, 50);
        b.pad(3, bar, c, 3, bar < 8 ? 46 : 54);
        if (bar >= 8) b.pad(6, bar, c, 4, 38);
        if (bar < 8) {
            // A `hold` of 4 lets the single root last nearly the whole bar.
            b.bass(4, bar, c, {0, -1, -1, -1, -1, -1, -1, -1}, 62, 4.0);
        } else {
            b.bass(4, bar, c, {0, -1, -1, -1, 2, -1, -1, -1}, 68, 2.0);
        }
        b.hits(bar, SHAKER, {0.5, 1.5, 2.5, 3.5}, bar < 8 ? 30 : 40);
        if (bar >= 8) {
            b.hits(bar, LO_CONGA, {0.0}, 58);
            // The hit on the last half beat leads into the next bar's low conga.
            b.hits(bar, OPEN_HI_CONGA, {3.5}, 44);
        }
        if (bar >= 16) b.hits(bar, MUTE_HI_CONGA, {1.5, 2.0}, 38);
    }
    return s;
}

// Four sections of eight bars, 32 * 4 * 60 / 104 = 73.8 s in all.
MusicScore MusicScore::run() {
    MusicScore s;
    s.name = "gameplay";
    s.bpm = 104;
    s.bars = 32;
    s.channels = {
        {0, 0, KOTO, 100, 44, 45},       {1, 0, PAN_FLUTE, 96, 80, 55},      {2, 0, DULCIMER, 74, 92, 45},
        {3, 0, STRINGS, 56, 64, 75},     {4, 0, FINGER_BASS, 92, 62, 25},    {5, 0, FLUTE, 84, 70, 65},
        {DRUM_CHANNEL, 128, 0, 84, 64, 35},
    };
    Builder b(s, 0x2b2b2);
    const std::array<std::string, 32> chords = {"Am", "G",  "F",  "G",  "Am", "Em", "F",  "Em",
                                                "F",  "G",  "Am", "Am", "F",  "G",  "Em", "Am",
                                                "Dm", "Em", "F",  "G",  "Dm", "Em", "F",  "G",
                                                "Am", "G",  "F",  "G",  "Am", "G",  "F",  "Em"};
    const std::array<std::string, 8> call = {
        "A5/2 C6/2 A5/1 G5/1 E5/2", "D5/2 E5/2 G5/4", "A5/2 G5/1 E5/1 D5/2 C5/2", "D5/6 r/2",
        "E5/1 G5/1 A5/2 C6/2 D6/2", "E6/3 D6/1 C6/2 A5/2", "G5/2 A5/1 G5/1 E5/2 D5/2", "E5/6 r/2"};
    const std::array<std::string, 8> reply = {
        "C5/1 D5/1 E5/1 G5/1 A5/2 G5/2", "D5/1 E5/1 G5/1 A5/1 G5/4", "E5/2 A5/1 C6/1 A5/2 G5/2", "A5/4 E5/4",
        "C6/1 A5/1 G5/1 A5/1 C6/2 D6/2", "E6/2 D6/2 C6/2 A5/2",      "G5/3 E5/1 D5/2 E5/2",      "A5/6 r/2"};
    const std::array<std::string, 8> rise = {"D5/8", "E5/4 G5/4", "A5/8", "G5/4 D5/4",
                                             "D5/4 A5/4", "G5/4 E5/4", "C6/6 A5/2", "D6/8"};
    // Each fill rests for half the bar, then plays a short pickup into the next one.
    const std::array<std::string, 4> fills = {"r/4 E5/1 G5/1 A5/2", "r/4 D5/1 E5/1 G5/2", "r/4 G5/1 A5/1 C6/2",
                                              "r/4 A5/1 C6/1 D6/2"};
    const std::array<std::string, 8> home = {
        "A5/2 C6/2 D6/2 E6/2", "D6/3 C6/1 A5/2 G5/2", "A5/2 G5/1 A5/1 C6/4", "D6/2 C6/2 A5/2 G5/2",
        "E5/2 G5/2 A5/4",      "G5/2 E5/2 D5/4",      "C5/2 D5/2 E5/2 G5/2", "E5/4 r/4"};
    for (int bar = 0; bar < 8; ++bar) {
        const size_t i = static_cast<size_t>(bar);
        s.add_line(1, bar, call[i], 86, 0.9);
        s.add_line(0, bar + 8, reply[i], 84);
        s.add_line(5, bar + 16, rise[i], 72, 0.97);
        if (bar % 2 == 1) s.add_line(0, bar + 16, fills[i / 2], 78);
        s.add_line(1, bar + 24, home[i], 88, 0.9);
        // The koto doubles the last verse an octave down, softly.
        std::string low = home[i];
        // This rewrites every 5 and 6 in the text, durations included, so the lines in `home` must
        // keep to other durations. "D6/3" becomes "D5/3"; the `else` keeps a character from
        // dropping twice.
        for (char& c : low) {
            if (c == '5') c = '4';
            else if (c == '6') c = '5';
        }
        s.add_line(0, bar + 24, low, 58);
    }
    const std::vector<int> ostinato = {0, 2, 3, 2, 4, 2, 3, 2};
    for (int bar = 0; bar < s.bars; ++bar) {
        const std::string& c = chords[static_cast<size_t>(bar)];
        // 0 to 3, one value for each eight-bar verse; it sets how dense and loud the backing is.
        const int section = bar / 8;
        b.arpeggio(2, bar, c, ostinato, 4, section == 2 ? 66 : (section == 1 ? 52 : 58));
        b.pad(3, bar, c, 3, section == 0 ? 36 : 48);
        if (section == 0) {
            b.bass(4, bar, c, {0, -1, -1, -1, 2, -1, -1, -1}, 74, 2.0);
        } else {
            // Root on steps 0, 1 and 4, fifth on 3 and 7, upper root on 6.
            b.bass(4, bar, c, {0, 0, -1, 2, 0, -1, 3, 2}, 78);
        }
        // Hand drums: shaker in sixteenths, the bongos' figure, congas from the second verse.
        for (int k = 0; k < 16; ++k) b.hits(bar, SHAKER, {k * 0.25}, k % 2 == 0 ? 40 : 26);
        b.hits(bar, HI_BONGO, {0.0, 1.5, 2.0, 3.5}, 66);
        b.hits(bar, LO_BONGO, {0.75, 2.75}, 58);
        if (section >= 1) {
            b.hits(bar, LO_CONGA, {0.0, 2.0}, 72);
            b.hits(bar, OPEN_HI_CONGA, {1.5, 3.5}, 52);
        }
        if (section == 2) b.hits(bar, TAMBOURINE, {1.0, 3.0}, 46);
        // Only bars 25, 27, 29 and 31 get the wood blocks, the last of them leading back to the
        // loop's start.
        if (section == 3 && bar % 2 == 1) {
            b.hits(bar, HI_WOOD_BLOCK, {3.5}, 56);
            b.hits(bar, LO_WOOD_BLOCK, {3.75}, 50);
        }
    }
    return s;
}

}  // namespace lm_tools
