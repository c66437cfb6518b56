// The building blocks of the game's synthesised sound effects, mono at 44.1 kHz: struck bodies as
// decaying partials, plucked strings, bells, filtered noise with envelopes, short noise grains, sung
// syllables through vowel formants and motor hums. Every random choice comes from one seeded stream,
// so a sound is the same on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/random_stream.h"

namespace lm_tools {

using Pcm = std::vector<float>;

class EffectSynth {
public:
    static constexpr int RATE = 44100;
    // Amplitude over time (seconds since the sound began), usually 0..1.
    using Envelope = std::function<double(double t)>;

    struct Mode {
        double freq;   // Hz
        double amp;    // relative
        double decay;  // seconds to 1/e
    };
    struct Vowel {
        double f1, f2, f3;  // formant centres, Hz
    };

    explicit EffectSynth(uint64_t seed) : _rng(seed) {}

    static size_t frames(double seconds);
    static Pcm silence(double seconds) { return Pcm(frames(seconds), 0.0f); }

    // Envelopes.
    static Envelope decay(double tau);                            // instant attack
    static Envelope swell(double attack, double hold, double release);  // raised-cosine rise and fall

    // Additions into out (which grows to fit), starting at `at` seconds.
    void add_modes(Pcm& out, double at, const std::vector<Mode>& modes, double gain, double length);
    // A plucked string: harmonics with a pluck-position spectrum, higher ones dying faster.
    void add_pluck(Pcm& out, double at, double freq, double length, double brightness, double gain);
    // An inharmonic FM bell.
    void add_bell(Pcm& out, double at, double freq, double length, double gain);
    // Noise through a band (low..high Hz, 0 for open), shaped by an envelope.
    void add_noise(Pcm& out, double at, double length, double low_hz, double high_hz, const Envelope& env, double gain);
    // Noise whose level jumps at random `rate` times a second (scraping, crinkling).
    void add_rough_noise(Pcm& out, double at, double length, double low_hz, double high_hz, double rate,
                         double depth, const Envelope& env, double gain);
    // A Hann-windowed grain of band noise around centre_hz.
    void add_grain(Pcm& out, double at, double length, double centre_hz, double gain);
    // A voiced syllable: a glottal pulse with pitch gliding f0_from -> f0_to, through the vowel's formants.
    void add_syllable(Pcm& out, double at, double length, double f0_from, double f0_to, const Vowel& vowel,
                      double gain);
    // A motor: harmonics of a fundamental gliding f_from -> f_to, amplitude following env.
    void add_motor(Pcm& out, double at, double length, double f_from, double f_to, int harmonics, double tilt,
                   const Envelope& env, double gain);
    // A pitched thud: a sine gliding down with a fast decay.
    void add_thud(Pcm& out, double at, double f_from, double f_to, double tau, double gain);

    double uniform(double a, double b) { return _rng.next_real(a, b); }

    // Whole-sound steps.
    static void lowpass(Pcm& pcm, double hz);
    static void highpass(Pcm& pcm, double hz);
    static void normalize(Pcm& pcm, double peak_db);
    static void fade(Pcm& pcm, double in_seconds, double out_seconds);
    // Folds the last `overlap` seconds into the start with an equal-power crossfade, so the sound loops
    // without a seam; the result is `overlap` shorter.
    static void make_loop(Pcm& pcm, double overlap);
    static double peak(const Pcm& pcm);

private:
    double _noise() { return _rng.next_real(-1.0, 1.0); }
    static void _ensure(Pcm& out, size_t size) {
        if (out.size() < size) out.resize(size, 0.0f);
    }

    eng::RandomStream _rng;
};

}  // namespace lm_tools
