/*
 * Mixes sound layers into a float buffer. The add_ methods turn a start and length in seconds into
 * frames, grow the buffer where it is too short and sum onto what is already there, so layers may
 * overlap. Filters are built afresh inside each call that uses them, so no ringing passes from one
 * layer to the next. Noise, random phases and jitter all draw from the one stream _rng, so call
 * order is part of the sound: adding or moving a call that draws changes the layers after it. The
 * static steps at the end work on a whole buffer in place.
 */
#include "effect_synth.h"

#include <algorithm>
#include <cmath>

#include "engine/core/numbers.h"

namespace lm_tools {

namespace {

// A second-order section (the usual cookbook forms), direct form I.
struct Biquad {
    // The defaults give y = x, so a section that is never set up passes its input through
    // unchanged.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs. They carry over between calls to run, so one section serves
    // one continuous signal, fed in order.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // Divides everything by a0, which lets run leave out a0 altogether.
    static Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
        Biquad q;
        q.b0 = b0 / a0;
        q.b1 = b1 / a0;
        q.b2 = b2 / a0;
        q.a1 = a1 / a0;
        q.a2 = a2 / a0;
        return q;
    }
    static Biquad lowpass(double hz, double q) {
        // The corner is held to 0.45 of the rate (19845 Hz), because the formula breaks down as hz
        // nears half the rate. A request for 21000 Hz gives the 19845 Hz filter.
        const double w = 2 * eng::PI * std::min(hz, EffectSynth::RATE * 0.45) / EffectSynth::RATE;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad highpass(double hz, double q) {
        const double w = 2 * eng::PI * std::min(hz, EffectSynth::RATE * 0.45) / EffectSynth::RATE;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad bandpass(double hz, double q) {
        const double w = 2 * eng::PI * std::min(hz, EffectSynth::RATE * 0.45) / EffectSynth::RATE;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        // This form has a gain of 1 at the centre whatever q is; a higher q only narrows the band.
        return make(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    }
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older slot takes its value before the newer one is overwritten; swapped, both would
        // hold the same sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A band as two sections: high-pass at low, low-pass at high (0 leaves that side open).
struct Band {
    // Two equal sections in series double the slope to 24 dB per octave. Each is 3 dB down at its
    // corner, so the pair is 6 dB down there.
    Band(double low, double high) {
        if (low > 0) {
            hp1 = Biquad::highpass(low, 0.7071);
            hp2 = Biquad::highpass(low, 0.7071);
            has_hp = true;
        }
        if (high > 0) {
            lp1 = Biquad::lowpass(high, 0.7071);
            lp2 = Biquad::lowpass(high, 0.7071);
            has_lp = true;
        }
    }
    double run(double x) {
        if (has_hp) x = hp2.run(hp1.run(x));
        if (has_lp) x = lp2.run(lp1.run(x));
        return x;
    }
    Biquad hp1, hp2, lp1, lp2;
    bool has_hp = false, has_lp = false;
};

}  // namespace

size_t EffectSynth::frames(double seconds) {
    // Negative times count as zero, which keeps the cast to size_t from wrapping to a huge number.
    // Rounding is to the nearest frame: 0.001 s is 44.1, so 44.
    return static_cast<size_t>(std::llround(std::max(0.0, seconds) * RATE));
}

EffectSynth::Envelope EffectSynth::decay(double tau) {
    return [tau](double t) { return t < 0 ? 0.0 : std::exp(-t / tau); };
}

EffectSynth::Envelope EffectSynth::swell(double attack, double hold, double release) {
    return [attack, hold, release](double t) {
        if (t < 0) return 0.0;
        // With an attack of 0 this branch is never reached, so the division by attack does no
        // harm.
        if (t < attack) return 0.5 - 0.5 * std::cos(eng::PI * t / attack);
        if (t < attack + hold) return 1.0;
        const double r = (t - attack - hold) / release;
        return r >= 1 ? 0.0 : 0.5 + 0.5 * std::cos(eng::PI * r);
    };
}

void EffectSynth::add_modes(Pcm& out, double at, const std::vector<Mode>& modes, double gain, double length) {
    const size_t start = frames(at);
    const size_t n = frames(length);
    _ensure(out, start + n);
    for (const Mode& m : modes) {
        // One draw per mode, so the number of modes decides where the stream stands for the next
        // layer.
        const double phase = uniform(0, 2 * eng::PI);
        const double w = 2 * eng::PI * m.freq / RATE;
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / RATE;
            out[start + i] += static_cast<float>(gain * m.amp * std::exp(-t / m.decay) * std::sin(phase + w * i));
        }
    }
    // A struck body starts from rest: a 1 ms ramp keeps the random phases from clicking.
    const size_t ramp = std::min(n, frames(0.001));
    for (size_t i = 0; i < ramp; ++i) out[start + i] *= static_cast<float>(static_cast<double>(i) / ramp);
}

void EffectSynth::add_pluck(Pcm& out, double at, double freq, double length, double brightness, double gain) {
    std::vector<Mode> modes;
    const double position = 0.18;  // near the bridge: bright, hollow
    // Partials stop below 9000 Hz or at 24, whichever comes first: a 440 Hz string gets 20 (8800
    // Hz), a 110 Hz one all 24. The test uses the unstretched frequency.
    for (int k = 1; k * freq < 9000.0 && k <= 24; ++k) {
        // The sine is the share of each harmonic that a pluck at this position excites. It nearly
        // vanishes where k * 0.18 is close to a whole number, as at k = 11 (1.98). More brightness
        // flattens the fall-off with k.
        const double amp = std::abs(std::sin(eng::PI * k * position)) / std::pow(k, 1.3 - 0.5 * brightness);
        // At 220 Hz and brightness 0 the first partial decays in 0.9 s and the second in 0.9 /
        // 1.45 = 0.62 s. Lower strings ring longer, but below 80 Hz the time grows no further.
        const double tau = (0.9 + 0.6 * brightness) / (1.0 + 0.45 * (k - 1)) * std::sqrt(220.0 / std::max(freq, 80.0));
        // A little stiffness stretches the upper partials.
        modes.push_back({freq * k * (1.0 + 0.0004 * k * k), amp, tau});
    }
    add_modes(out, at, modes, gain, length);
    // The pick's scrape.
    add_noise(out, at, 0.012, freq * 2, 9000, decay(0.003), gain * 0.15);
}

void EffectSynth::add_bell(Pcm& out, double at, double freq, double length, double gain) {
    const size_t start = frames(at);
    const size_t n = frames(length);
    _ensure(out, start + n);
    const double ratio = 1.41;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        // The modulation depth dies within a fraction of a second, so the strike is rich in
        // overtones and the rest settles towards a plain sine. The ratio of 1.41 puts those
        // overtones off the harmonic series. Nothing here draws from _rng, so a bell can be added
        // without changing other layers.
        const double index = 2.2 * std::exp(-t / 0.25);
        const double env = std::exp(-t / (length * 0.35)) * std::min(1.0, t / 0.002);
        const double mod = index * std::sin(2 * eng::PI * freq * ratio * t);
        out[start + i] += static_cast<float>(gain * env * std::sin(2 * eng::PI * freq * t + mod));
        // A quiet octave partial that outlives the strike.
        out[start + i] += static_cast<float>(gain * 0.25 * std::exp(-t / (length * 0.5)) * std::min(1.0, t / 0.004) *
                                             std::sin(2 * eng::PI * freq * 2.01 * t));
    }
}

void EffectSynth::add_noise(Pcm& out, double at, double length, double low_hz, double high_hz, const Envelope& env,
                            double gain) {
    const size_t start = frames(at);
    const size_t n = frames(length);
    _ensure(out, start + n);
    Band band(low_hz, high_hz);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        // The envelope gets time counted from this layer's start, not the buffer's. It is applied
        // after the filter, so the filter sees steady noise.
        out[start + i] += static_cast<float>(gain * env(t) * band.run(_noise()));
    }
}

void EffectSynth::add_rough_noise(Pcm& out, double at, double length, double low_hz, double high_hz, double rate,
                                  double depth, const Envelope& env, double gain) {
    const size_t start = frames(at);
    const size_t n = frames(length);
    _ensure(out, start + n);
    Band band(low_hz, high_hz);
    double level = 1.0;
    double target = 1.0;
    double until = 0.0;
    // One-pole smoothing with a 2 ms time constant: each frame closes about 1.1% of the gap to
    // target, so a jump in level doesn't click.
    const double smooth = 1.0 - std::exp(-1.0 / (0.002 * RATE));
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        // As until starts at 0, the first frame already picks a target. With depth 0.6 targets lie
        // between 0.4 and 1; with rate 20 each is held for 15 to 85 ms, 50 ms on average.
        if (t >= until) {
            target = 1.0 - depth * uniform(0.0, 1.0);
            until = t + uniform(0.3, 1.7) / rate;
        }
        level += (target - level) * smooth;
        out[start + i] += static_cast<float>(gain * env(t) * level * band.run(_noise()));
    }
}

void EffectSynth::add_grain(Pcm& out, double at, double length, double centre_hz, double gain) {
    const size_t start = frames(at);
    // At least two frames, since the window below divides by n - 1. The window is zero on the
    // first and last frame, so a grain of two frames is silent.
    const size_t n = std::max<size_t>(2, frames(length));
    _ensure(out, start + n);
    Biquad a = Biquad::bandpass(centre_hz, 2.5);
    Biquad b = Biquad::bandpass(centre_hz, 2.5);
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * eng::PI * static_cast<double>(i) / static_cast<double>(n - 1));
        out[start + i] += static_cast<float>(gain * w * 4.0 * b.run(a.run(_noise())));
    }
}

void EffectSynth::add_syllable(Pcm& out, double at, double length, double f0_from, double f0_to, const Vowel& vowel,
                               double gain) {
    const size_t start = frames(at);
    const size_t n = frames(length);
    _ensure(out, start + n);
    const int harmonics = 40;
    // Indexed by harmonic number, so slot 0 stays unused.
    std::vector<double> phase(harmonics + 1, 0.0);
    // The three parts add up to length once it is 0.05 s or more: 0.2 s gives a 12 ms rise, 150 ms
    // hold and 38 ms fall.
    const Envelope env = swell(0.012, std::max(0.0, length - 0.05), 0.038);
    const double vibrato_rate = uniform(5.0, 6.5);
    auto formant = [&](double f) {
        auto peak = [](double f, double centre, double width) {
            const double x = (f - centre) / width;
            return 1.0 / (1.0 + x * x);
        };
        // Each peak falls to half at its width from the centre: with f1 at 700, a harmonic at 820
        // Hz gets 0.5 from the first term. The peaks stay put while the pitch glides, which keeps
        // the vowel recognisable.
        return peak(f, vowel.f1, 120.0) + 0.6 * peak(f, vowel.f2, 150.0) + 0.25 * peak(f, vowel.f3, 200.0);
    };
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double u = length > 0 ? t / length : 0;
        const double f0 = (f0_from + (f0_to - f0_from) * u) * (1.0 + 0.012 * std::sin(2 * eng::PI * vibrato_rate * t));
        double s = 0;
        for (int k = 1; k <= harmonics; ++k) {
            const double f = f0 * k;
            // Phase is summed frame by frame because the pitch moves; sin(2 pi f t) with a
            // changing f would bend the pitch wrongly. It advances before the cut-off test, so a
            // harmonic that drops back under 5500 Hz resumes in step.
            phase[static_cast<size_t>(k)] += 2 * eng::PI * f / RATE;
            if (f > 5500.0) continue;
            // A soft glottal pulse: the harmonics fall off faster than a buzz's.
            s += formant(f) / std::pow(k, 1.3) * std::sin(phase[static_cast<size_t>(k)]);
        }
        out[start + i] += static_cast<float>(gain * env(t) * s);
    }
    // Breath on the consonant at the start.
    add_noise(out, at, 0.03, 2500, 7000, decay(0.008), gain * 0.12);
}

// Harmonics have no upper cut-off here, so harmonics times the higher of f_from and f_to has to
// stay under 22050 Hz, or the top ones fold back as false lower tones.
void EffectSynth::add_motor(Pcm& out, double at, double length, double f_from, double f_to, int harmonics, double tilt,
                            const Envelope& env, double gain) {
    const size_t start = frames(at);
    const size_t n = frames(length);
    _ensure(out, start + n);
    std::vector<double> phase(static_cast<size_t>(harmonics) + 1, 0.0);
    std::vector<double> amp(static_cast<size_t>(harmonics) + 1, 0.0);
    for (int k = 1; k <= harmonics; ++k) {
        // Scattered start phases keep the harmonics from all peaking together.
        phase[static_cast<size_t>(k)] = uniform(0, 2 * eng::PI);
        // Odd harmonics carry a motor's buzz; even ones are softer.
        amp[static_cast<size_t>(k)] = (k % 2 == 1 ? 1.0 : 0.55) / std::pow(k, tilt);
    }
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double u = length > 0 ? t / length : 0;
        const double f = f_from + (f_to - f_from) * u;
        double s = 0;
        for (int k = 1; k <= harmonics; ++k) {
            phase[static_cast<size_t>(k)] += 2 * eng::PI * f * k / RATE;
            s += amp[static_cast<size_t>(k)] * std::sin(phase[static_cast<size_t>(k)]);
        }
        out[start + i] += static_cast<float>(gain * env(t) * s);
    }
}

void EffectSynth::add_thud(Pcm& out, double at, double f_from, double f_to, double tau, double gain) {
    // After seven time constants the level is exp(-7), about 0.0009 or -61 dB, so the cut at the
    // end isn't heard.
    const double length = tau * 7;
    const size_t start = frames(at);
    const size_t n = frames(length);
    _ensure(out, start + n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        // The pitch settles faster than the level: from 160 to 60 Hz with tau 0.1, it is at about
        // 97 Hz after 60 ms.
        const double f = f_to + (f_from - f_to) * std::exp(-t / (tau * 0.6));
        phase += 2 * eng::PI * f / RATE;
        out[start + i] += static_cast<float>(gain * std::exp(-t / tau) * std::min(1.0, t / 0.0015) * std::sin(phase));
    }
}

void EffectSynth::lowpass(Pcm& pcm, double hz) {
    Biquad q = Biquad::lowpass(hz, 0.7071);
    for (float& s : pcm) s = static_cast<float>(q.run(s));
}

void EffectSynth::highpass(Pcm& pcm, double hz) {
    Biquad q = Biquad::highpass(hz, 0.7071);
    for (float& s : pcm) s = static_cast<float>(q.run(s));
}

double EffectSynth::peak(const Pcm& pcm) {
    double p = 0;
    for (float s : pcm) p = std::max(p, static_cast<double>(std::abs(s)));
    return p;
}

void EffectSynth::normalize(Pcm& pcm, double peak_db) {
    const double p = peak(pcm);
    // A silent or empty buffer is left as it is, which also avoids dividing by zero.
    if (p <= 0) return;
    // For -6 dB and a peak of 0.25 the gain is 0.501 / 0.25, about 2.
    const double g = std::pow(10.0, peak_db / 20.0) / p;
    for (float& s : pcm) s = static_cast<float>(s * g);
}

void EffectSynth::fade(Pcm& pcm, double in_seconds, double out_seconds) {
    // Fades longer than the sound are cut to its length, and the two may overlap, in which case
    // both gains apply. Fading after make_loop would bring the ends to zero and reopen the seam.
    const size_t in = std::min(pcm.size(), frames(in_seconds));
    const size_t out = std::min(pcm.size(), frames(out_seconds));
    for (size_t i = 0; i < in; ++i) pcm[i] *= static_cast<float>(static_cast<double>(i) / in);
    for (size_t i = 0; i < out; ++i) pcm[pcm.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / out);
}

void EffectSynth::make_loop(Pcm& pcm, double overlap) {
    const size_t x = frames(overlap);
    // The sound must be longer than two overlaps, so that the tail being read and the start being
    // written never meet; otherwise it stays unchanged. For 2 s and an overlap of 0.5 s, x is
    // 22050 and 66150 of 88200 frames remain.
    if (x == 0 || pcm.size() <= 2 * x) return;
    const size_t length = pcm.size() - x;
    for (size_t i = 0; i < x; ++i) {
        const double u = (static_cast<double>(i) + 0.5) / static_cast<double>(x);
        // The loop's end runs on into pcm[length + i], which fades out as the start fades in.
        pcm[i] = static_cast<float>(pcm[i] * std::sin(0.5 * eng::PI * u) + pcm[length + i] * std::cos(0.5 * eng::PI * u));
    }
    pcm.resize(length);
}

}  // namespace lm_tools
