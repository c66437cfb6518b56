/*
 * Synthesises each effect by laying short layers (struck modes, noise, grains, bells, plucks,
 * motor tones) into one buffer at offsets in seconds. Each sound function starts its own
 * `EffectSynth` from its own number, so reordering the sounds leaves their random draws alone.
 * One-shots end in `finish`, which fades and then normalises; the two machine loops go through
 * `make_loop` instead, because a faded end would be heard as a dip at each repeat. `make_all` runs
 * them all and pairs each result with its path and loop flag.
 */
#include "sound_effects.h"

#include <array>
#include <cmath>

namespace lm_tools {

namespace {

using Mode = EffectSynth::Mode;
using Vowel = EffectSynth::Vowel;

// A string built at program start, so `make_all` must not be called from another file's static
// initialiser.
const std::string SFX = "assets/audio/sfx/";

// The fade comes before the normalising: if the loudest sample lay in the faded stretch, the other
// order would leave the result below the target peak.
Pcm finish(Pcm pcm, double fade_out = 0.01) {
    EffectSynth::fade(pcm, 0.0, fade_out);
    EffectSynth::normalize(pcm, SoundEffects::PEAK_DB);
    return pcm;
}

// One coin rung against another: bright inharmonic partials above 2 kHz, dying fast, on a tick.
void coin(EffectSynth& s, Pcm& out, double at, double f0, double gain, double ring = 1.0) {
    // The ratios to `f0` are not whole numbers, which makes the sound metallic rather than a sung
    // pitch. `ring` scales the times but not the frequencies, so a shorter coin keeps its colour.
    s.add_modes(out, at,
                {{f0, 1.0, 0.085 * ring},
                 {f0 * 1.47, 0.7, 0.065 * ring},
                 {f0 * 2.09, 0.45, 0.05 * ring},
                 {f0 * 2.76, 0.3, 0.035 * ring},
                 {f0 * 3.41, 0.18, 0.025 * ring}},
                gain, 0.4 * ring);
    // The tick follows `gain`, so quiet coins keep the same balance of strike and ring.
    s.add_noise(out, at, 0.004, 4000, 12000, EffectSynth::decay(0.0008), gain * 0.6);
}

// A knock on wood: a bar's few strong modes, short.
void wood(EffectSynth& s, Pcm& out, double at, double f0, double gain, double ring = 1.0) {
    // For an `f0` of 880 the modes lie near 458, 880, 2262 and 3705 Hz. Their times are a few
    // thousandths, against up to 0.085 for a coin, which is what makes this a knock and not a
    // ring.
    s.add_modes(out, at,
                {{f0 * 0.52, 0.35, 0.009 * ring},
                 {f0, 1.0, 0.0065 * ring},
                 {f0 * 2.57, 0.45, 0.0042 * ring},
                 {f0 * 4.21, 0.2, 0.0026 * ring}},
                gain, 0.06 * ring);
    s.add_noise(out, at, 0.004, 1500, 6000, EffectSynth::decay(0.0007), gain * 0.45);
}

// A paper sheet moving: band noise crinkling at random.
void rustle(EffectSynth& s, Pcm& out, double at, double length, double rate, const EffectSynth::Envelope& env,
            double gain) {
    s.add_rough_noise(out, at, length, 900, 7000, rate, 0.9, env, gain);
    // The count follows length and rate and is rounded down: 0.45 s at 60 gives 9.45, so 9 grains.
    const int crinkles = static_cast<int>(length * rate * 0.35);
    for (int i = 0; i < crinkles; ++i) {
        // `t` counts from the start of the rustle, not of the buffer, because `env` is read at the
        // same `t`; only the placement adds `at`.
        const double t = s.uniform(0.0, length);
        s.add_grain(out, at + t, s.uniform(0.002, 0.007), s.uniform(2200, 5200), gain * 0.8 * env(t));
    }
}

// `variant` indexes the table unchecked and must be 0 to 4. It also changes the seed and lengthens
// the ring, from 1.0 to 1.32, so the clicks differ in more than pitch.
Pcm ui_click(int variant) {
    static constexpr std::array<double, 5> PITCH = {880, 960, 1040, 800, 1120};
    EffectSynth s(0x5c11c0 + variant);
    Pcm out = EffectSynth::silence(0.05);
    wood(s, out, 0.0, PITCH[static_cast<size_t>(variant)], 1.0, 1.0 + 0.08 * variant);
    EffectSynth::lowpass(out, 7000);
    return finish(out, 0.008);
}

// `variant` must be 0 to 2. Syllables are laid end to end with random gaps, and each pitch glides
// between its two values; the question is the line whose last syllable climbs, from 205 to 262.
Pcm talk(int variant) {
    static const Vowel A{800, 1200, 2600}, E{500, 1800, 2500}, I{320, 2200, 2900}, O{500, 900, 2400}, U{350, 800, 2300};
    struct Syllable {
        double length, f0_from, f0_to;
        Vowel vowel;
    };
    static const std::array<std::vector<Syllable>, 3> LINES = {{
        {{0.10, 215, 225, A}, {0.085, 225, 210, O}, {0.13, 212, 185, E}},                   // a remark
        {{0.09, 200, 205, E}, {0.16, 205, 262, A}},                                        // a question
        {{0.07, 230, 236, I}, {0.07, 236, 228, A}, {0.08, 228, 232, U}, {0.12, 232, 200, O}},  // quick chatter
    }};
    EffectSynth s(0x7a1c0 + variant);
    Pcm out = EffectSynth::silence(0.05);
    double t = 0.01;
    for (const Syllable& syl : LINES[static_cast<size_t>(variant)]) {
        s.add_syllable(out, t, syl.length, syl.f0_from, syl.f0_to, syl.vowel, 0.5);
        // The gap is drawn after the last syllable too, so it counts towards the total length.
        t += syl.length + s.uniform(0.025, 0.045);
    }
    // The length is known only now, since it depends on the gaps. Variant 0 has 0.315 s of
    // syllables and three gaps of 0.025 to 0.045 s, so it ends up between 0.45 and 0.51 s.
    out.resize(EffectSynth::frames(t + 0.05), 0.0f);
    EffectSynth::lowpass(out, 6000);
    EffectSynth::highpass(out, 120);
    return finish(out, 0.02);
}

Pcm income() {
    EffectSynth s(0x1c0e);
    Pcm out = EffectSynth::silence(0.8);
    // The three arrays are read by the same index: five coins at uneven intervals, mostly rising
    // in pitch.
    const std::array<double, 5> at = {0.0, 0.055, 0.1, 0.16, 0.23};
    const std::array<double, 5> f0 = {2300, 2550, 2450, 2800, 3100};
    const std::array<double, 5> gain = {1.0, 0.8, 0.9, 0.75, 0.85};
    for (size_t i = 0; i < at.size(); ++i) coin(s, out, at[i], f0[i], gain[i]);
    // Enters just after the last coin, at 0.23 s, and closes the cascade.
    s.add_bell(out, 0.27, 4186, 0.45, 0.12);
    return finish(out, 0.05);
}

Pcm coin_tick() {
    EffectSynth s(0xc01a);
    Pcm out = EffectSynth::silence(0.15);
    // A `ring` of 0.55 cuts the longest mode time from 0.085 to about 0.047, which lets the tick
    // fit a 0.15 s buffer.
    coin(s, out, 0.0, 3350, 1.0, 0.55);
    return finish(out, 0.02);
}

Pcm pay() {
    EffectSynth s(0x9a7);
    Pcm out = EffectSynth::silence(0.55);
    // The three swell times add up to the rustle's length, 0.06 + 0.1 + 0.16 = 0.32. Keep them in
    // step when changing either, or the paper is cut off or falls silent early.
    rustle(s, out, 0.03, 0.32, 80, EffectSynth::swell(0.06, 0.1, 0.16), 0.22);
    coin(s, out, 0.0, 2900, 1.0);
    coin(s, out, 0.075, 2480, 0.8);
    return finish(out, 0.04);
}

Pcm blueprint_open() {
    EffectSynth s(0xb10e);
    Pcm out = EffectSynth::silence(0.6);
    rustle(s, out, 0.0, 0.45, 60, EffectSynth::swell(0.08, 0.17, 0.2), 0.55);
    // The sheet lies flat.
    s.add_noise(out, 0.41, 0.12, 60, 700, EffectSynth::decay(0.03), 0.5);
    // Starts together with the noise above, so the two are heard as one landing, just before the
    // rustle ends at 0.45 s.
    s.add_thud(out, 0.41, 160, 100, 0.02, 0.25);
    return finish(out, 0.03);
}

Pcm blueprint_click() {
    EffectSynth s(0xb1c1);
    Pcm out = EffectSynth::silence(0.1);
    s.add_grain(out, 0.0, 0.004, 3600, 1.0);
    s.add_noise(out, 0.0, 0.05, 900, 4500, EffectSynth::decay(0.011), 0.6);
    wood(s, out, 0.002, 650, 0.35);
    return finish(out, 0.015);
}

Pcm blueprint_close() {
    EffectSynth s(0xb1c5);
    Pcm out = EffectSynth::silence(0.42);
    rustle(s, out, 0.0, 0.26, 70, EffectSynth::swell(0.03, 0.08, 0.15), 0.5);
    // The landing overlaps the last 0.04 s of the rustle, so no gap opens between the folding and
    // the thud.
    s.add_thud(out, 0.22, 150, 90, 0.025, 0.6);
    s.add_noise(out, 0.22, 0.1, 40, 900, EffectSynth::decay(0.02), 0.6);
    return finish(out, 0.03);
}

Pcm blueprint_move() {
    EffectSynth s(0xb1e0);
    Pcm out = EffectSynth::silence(0.11);
    s.add_rough_noise(out, 0.0, 0.1, 1800, 5500, 40, 0.5, EffectSynth::swell(0.02, 0.03, 0.045), 0.6);
    return finish(out, 0.01);
}

// Shared by the start and its loop: the start climbs from 22 to this pitch and the loop holds it,
// so one can follow the other without a jump in pitch.
constexpr double MOTOR_HZ = 118.0;

Pcm machine_start() {
    EffectSynth s(0x3a5);
    Pcm out = EffectSynth::silence(1.35);
    // The switch.
    s.add_modes(out, 0.0, {{2100, 1.0, 0.004}, {3300, 0.5, 0.003}}, 0.5, 0.03);
    s.add_noise(out, 0.0, 0.01, 1000, 8000, EffectSynth::decay(0.002), 0.5);
    // Spinning up to speed, the hum and its whine rising together.
    const auto rising = [](double t) { return std::pow(std::min(1.0, t / 0.95), 0.7); };
    // `rising` reaches full level at 0.95 s and then holds; halfway there, at 0.475 s, it is
    // already at 0.62.
    s.add_motor(out, 0.02, 1.3, 22, MOTOR_HZ, 14, 1.1, rising, 0.32);
    // The whine keeps to 11 times the hum at both ends of the climb, 242 to 1298 Hz, so the two
    // move as one machine.
    s.add_motor(out, 0.02, 1.3, 22 * 11, MOTOR_HZ * 11, 2, 2.0, rising, 0.03);
    s.add_noise(out, 0.02, 1.3, 150, 2500, rising, 0.06);
    EffectSynth::lowpass(out, 6000);
    return finish(out, 0.08);
}

Pcm machine_start_loop() {
    EffectSynth s(0x3a51);
    // Extra sound beyond the 2 s, given to `make_loop` to join the end to the start.
    const double overlap = 0.25;
    Pcm out = EffectSynth::silence(2.0 + overlap);
    const auto steady = [](double t) { return 1.0 + 0.06 * std::sin(2 * 3.14159265358979 * 5.9 * t); };
    s.add_motor(out, 0.0, 2.0 + overlap, MOTOR_HZ, MOTOR_HZ, 14, 1.1, steady, 0.32);
    s.add_motor(out, 0.0, 2.0 + overlap, MOTOR_HZ * 11, MOTOR_HZ * 11, 2, 2.0, steady, 0.03);
    s.add_rough_noise(out, 0.0, 2.0 + overlap, 150, 2500, 30, 0.3, [](double) { return 1.0; }, 0.06);
    EffectSynth::lowpass(out, 6000);
    // Filtering comes first because a filter starts from rest and would mark the beginning of a
    // finished loop. Normalising comes last because the join can change the peak.
    EffectSynth::make_loop(out, overlap);
    EffectSynth::normalize(out, SoundEffects::PEAK_DB - 1.5);
    return out;
}

Pcm machine_working_loop() {
    EffectSynth s(0x3a52);
    const double overlap = 0.3;
    const double length = 2.5 + overlap;
    Pcm out = EffectSynth::silence(length);
    const auto one = [](double) { return 1.0; };
    // The motor, slowed a little by the load.
    const auto loaded = [](double t) { return 1.0 + 0.1 * std::sin(2 * 3.14159265358979 * 1.3 * t); };
    s.add_motor(out, 0.0, length, 108, 108, 12, 1.15, loaded, 0.14);
    // Dry granular scraping of the wheel on the rind.
    s.add_rough_noise(out, 0.0, length, 500, 4500, 55, 0.9, one, 0.7);
    // Wet slurry under it.
    s.add_rough_noise(out, 0.0, length, 150, 900, 12, 0.7, one, 0.35);
    // About 250 grains over 2.8 s, scattered evenly so that no part of the loop stands out when it
    // repeats.
    const int grains = static_cast<int>(length * 90);
    for (int i = 0; i < grains; ++i) {
        // Starts stop 0.02 s before the end, which leaves room for the longest grain, 0.006 s.
        s.add_grain(out, s.uniform(0.0, length - 0.02), s.uniform(0.002, 0.006), s.uniform(1500, 4500),
                    s.uniform(0.08, 0.3));
    }
    // Brings the buffer to exactly `length`, so the overlap below is taken from the intended end.
    out.resize(EffectSynth::frames(length));
    EffectSynth::lowpass(out, 7500);
    EffectSynth::make_loop(out, overlap);
    // It plays at full volume on the loop player: mastered a little lower than the one-shots.
    EffectSynth::normalize(out, SoundEffects::PEAK_DB - 2.0);
    return out;
}

Pcm cut_stone() {
    EffectSynth s(0xc57);
    Pcm out = EffectSynth::silence(0.95);
    // The crack: a sharp transient and the stone's ring.
    s.add_noise(out, 0.0, 0.03, 2000, 12000, EffectSynth::decay(0.004), 1.0);
    s.add_modes(out, 0.0, {{3100, 1.0, 0.01}, {4700, 0.6, 0.007}, {6900, 0.4, 0.005}}, 0.5, 0.06);
    // The low thud of the halves parting.
    s.add_thud(out, 0.012, 95, 48, 0.09, 0.9);
    // Low noise under the thud gives the break its weight; the bright crack above is over within
    // 0.03 s.
    s.add_noise(out, 0.01, 0.4, 30, 320, EffectSynth::decay(0.06), 0.7);
    // A short crumble of grit, thinning out.
    for (int i = 0; i < 30; ++i) {
        const double u = static_cast<double>(i) / 30.0;
        // The power crowds the grains towards the start: `i` = 15 gives `u` = 0.5 and a time near
        // 0.12 s, so half of them fall in the first third of the crumble.
        const double t = 0.02 + 0.34 * std::pow(u, 1.8) + s.uniform(0.0, 0.01);
        // The level sinks with `u` to about a third, and the random factor keeps the grains from
        // sounding like a regular fade.
        s.add_grain(out, t, s.uniform(0.004, 0.015), s.uniform(1200, 4500), 0.5 * (1.0 - 0.7 * u) * s.uniform(0.5, 1.0));
    }
    return finish(out, 0.05);
}

Pcm get_stone() {
    EffectSynth s(0x9e7);
    Pcm out = EffectSynth::silence(0.42);
    // A heavy stone set down on the wooden counter.
    s.add_thud(out, 0.0, 150, 70, 0.05, 1.0);
    s.add_modes(out, 0.0, {{190, 0.6, 0.06}, {310, 0.4, 0.04}, {520, 0.25, 0.03}}, 0.6, 0.3);
    s.add_noise(out, 0.0, 0.05, 300, 3000, EffectSynth::decay(0.01), 0.5);
    // Grit settling.
    for (double t : {0.07, 0.1, 0.145}) s.add_grain(out, t, s.uniform(0.003, 0.006), s.uniform(2500, 4000), 0.15);
    return finish(out, 0.04);
}

Pcm click_stone() {
    EffectSynth s(0xc1c5);
    Pcm out = EffectSynth::silence(0.13);
    // Two pebbles knocked together, and the small rebound.
    s.add_modes(out, 0.0, {{2600, 1.0, 0.012}, {4100, 0.7, 0.008}, {5900, 0.4, 0.006}, {1500, 0.4, 0.015}}, 0.8, 0.08);
    s.add_noise(out, 0.0, 0.01, 3000, 10000, EffectSynth::decay(0.002), 0.6);
    // The rebound comes 42 ms later, at less than half the gain and slightly higher, so it reads
    // as a lighter second contact.
    s.add_modes(out, 0.042, {{2750, 1.0, 0.009}, {4300, 0.6, 0.006}}, 0.35, 0.06);
    s.add_noise(out, 0.042, 0.008, 3000, 10000, EffectSynth::decay(0.0015), 0.25);
    return finish(out, 0.015);
}

Pcm set_stone() {
    EffectSynth s(0x5e7);
    Pcm out = EffectSynth::silence(1.05);
    // Resin pressed into the cracks, then a soft shimmer as it sets.
    s.add_rough_noise(out, 0.0, 0.26, 200, 1200, 25, 0.6, EffectSynth::swell(0.08, 0.05, 0.12), 0.35);
    // The three bells are 0.12 s apart and rise through a D major chord (D, F sharp, A). The first
    // enters before the pressing noise ends at 0.26 s.
    s.add_bell(out, 0.15, 1175, 0.8, 0.4);
    s.add_bell(out, 0.27, 1480, 0.75, 0.35);
    s.add_bell(out, 0.39, 1760, 0.65, 0.3);
    return finish(out, 0.06);
}

Pcm start_game() {
    EffectSynth s(0x57a7);
    Pcm out = EffectSynth::silence(1.55);
    // A low D, struck with the run's first note and left to ring beneath it.
    s.add_pluck(out, 0.0, 146.8, 1.3, 0.3, 0.4);
    // D, E, F sharp, A, D: the major pentatonic, as in the lobby music.
    const std::array<double, 5> notes = {587.3, 659.3, 740.0, 880.0, 1174.7};
    for (size_t i = 0; i < notes.size(); ++i) s.add_pluck(out, 0.09 * static_cast<double>(i), notes[i], 1.1, 0.6, 0.45);
    // One octave above the run's last note, which starts at 0.36 s.
    s.add_bell(out, 0.48, 2349.3, 0.95, 0.12);
    return finish(out, 0.08);
}

Pcm open_store() {
    EffectSynth s(0x0be5);
    Pcm out = EffectSynth::silence(1.15);
    // The shop bell, twice, and a glint of coins.
    s.add_bell(out, 0.0, 1760, 0.95, 0.55);
    s.add_bell(out, 0.12, 2349.3, 0.9, 0.45);
    // These coins are faint, 0.12 against 1.0 in `income`, and their pitches are drawn at random
    // within the range.
    for (double t : {0.05, 0.09, 0.16}) coin(s, out, t, s.uniform(3500, 4200), 0.12, 0.6);
    return finish(out, 0.06);
}

Pcm close_store() {
    EffectSynth s(0xc105);
    Pcm out = EffectSynth::silence(1.1);
    const std::array<double, 5> notes = {880.0, 740.0, 659.3, 587.3, 440.0};
    for (size_t i = 0; i < notes.size(); ++i) {
        // The last note waits until 0.34 s instead of 0.32, a slight hold before the low A that
        // ends the phrase.
        s.add_pluck(out, i < 4 ? 0.08 * static_cast<double>(i) : 0.34, notes[i], 0.8, 0.45, 0.45);
    }
    // The shutter comes down.
    s.add_thud(out, 0.45, 120, 70, 0.04, 0.6);
    s.add_modes(out, 0.45, {{240, 0.5, 0.05}, {390, 0.35, 0.035}}, 0.5, 0.25);
    s.add_noise(out, 0.45, 0.06, 200, 2000, EffectSynth::decay(0.02), 0.4);
    return finish(out, 0.06);
}

Pcm guide_click() {
    EffectSynth s(0x9c1c);
    Pcm out = EffectSynth::silence(0.5);
    wood(s, out, 0.0, 700, 0.8);
    s.add_bell(out, 0.01, 1318.5, 0.45, 0.35);
    return finish(out, 0.04);
}

}  // namespace

// The paths and flags steer what happens next: the extension selects the encoder, and the loop
// flag turns on the check of the loop point. Set the flag only for sounds that went through
// `make_loop`.
std::vector<SoundEffects::Effect> SoundEffects::make_all() {
    std::vector<Effect> out;
    // The bounds here and in the next line match the five pitches in `ui_click` and the three
    // lines in `talk`; a new variant needs its table entry first.
    for (int v = 0; v < 5; ++v) out.push_back({SFX + "UIclick_" + std::to_string(v) + ".ogg", false, ui_click(v)});
    for (int v = 0; v < 3; ++v) out.push_back({SFX + "Talk_" + std::to_string(v) + ".ogg", false, talk(v)});
    out.push_back({SFX + "Income.ogg", false, income()});
    out.push_back({SFX + "reward/sfx_coin_tick.mp3", false, coin_tick()});
    out.push_back({SFX + "Pay.ogg", false, pay()});
    out.push_back({SFX + "Blueprint_Open.ogg", false, blueprint_open()});
    out.push_back({SFX + "Blueprint_Click.ogg", false, blueprint_click()});
    out.push_back({SFX + "Blueprint_Close.ogg", false, blueprint_close()});
    out.push_back({SFX + "Blueprint_Move.ogg", false, blueprint_move()});
    out.push_back({SFX + "Machine_Start.ogg", false, machine_start()});
    out.push_back({SFX + "Machine_Start_LP.ogg", true, machine_start_loop()});
    out.push_back({SFX + "Machine_Working_LP.ogg", true, machine_working_loop()});
    out.push_back({SFX + "CutStone.ogg", false, cut_stone()});
    out.push_back({SFX + "GetStone.ogg", false, get_stone()});
    out.push_back({SFX + "ClickStone.ogg", false, click_stone()});
    out.push_back({SFX + "SetStone.ogg", false, set_stone()});
    out.push_back({SFX + "StartGame.ogg", false, start_game()});
    out.push_back({SFX + "OpenStore.ogg", false, open_store()});
    out.push_back({SFX + "CloseStore.ogg", false, close_store()});
    out.push_back({SFX + "GuideClick.ogg", false, guide_click()});
    return out;
}

}  // namespace lm_tools
