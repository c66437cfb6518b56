/*
 * Renders a score through FluidSynth into one interleaved stereo loop. Notes become timed on and
 * off events, the synthesiser runs from event to event into separate left and right buffers, and
 * the part that rings past the loop's end is mixed back over its start. The result is then scaled
 * to the wanted peak. An empty vector means failure, with the reason in error if the caller passed
 * one.
 */
#include "fluid_renderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "sound_encoder.h"

namespace lm_tools {

namespace {

struct Event {
    int64_t frame;
    bool on;
    int channel;
    int key;
    int velocity;
};

// Discards the library's messages; failures reach the caller through error instead.
void quiet_log(int, const char*, void*) {}

}  // namespace

std::vector<float> FluidRenderer::render_loop(const MusicScore& score, double peak_db, std::string* error,
                                              const std::string& soundfont) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::vector<float>{};
    };
    // Log handlers belong to the whole process, not to one synthesiser, so this silences
    // FluidSynth everywhere in the program.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, quiet_log, nullptr);

    // Declared before synth and so destroyed after it, as the synthesiser needs its settings for
    // as long as it lives.
    std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings(new_fluid_settings(), delete_fluid_settings);
    if (!settings) return fail("no fluidsynth settings");
    fluid_settings_setnum(settings.get(), "synth.sample-rate", SoundEncoder::SAMPLE_RATE);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
    // The library's own locking is off, so the synthesiser must stay on this one thread.
    fluid_settings_setint(settings.get(), "synth.threadsafe-api", 0);
    fluid_settings_setint(settings.get(), "synth.polyphony", 256);
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 0);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
    fluid_settings_setnum(settings.get(), "synth.reverb.room-size", 0.62);
    fluid_settings_setnum(settings.get(), "synth.reverb.damp", 0.45);
    fluid_settings_setnum(settings.get(), "synth.reverb.width", 0.9);
    fluid_settings_setnum(settings.get(), "synth.reverb.level", 0.55);
    fluid_settings_setnum(settings.get(), "synth.gain", 0.3);
    std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth(new_fluid_synth(settings.get()), delete_fluid_synth);
    if (!synth) return fail("no fluidsynth synthesiser");
    const int font = fluid_synth_sfload(synth.get(), soundfont.c_str(), 1);
    if (font == FLUID_FAILED) return fail("the soundfont does not load");

    for (const MusicScore::Channel& c : score.channels) {
        fluid_synth_bank_select(synth.get(), c.channel, static_cast<unsigned>(c.bank));
        fluid_synth_program_select(synth.get(), c.channel, font, c.bank, c.program);
        // Standard MIDI controllers: 7 volume, 10 pan, 91 reverb send, 93 chorus send.
        fluid_synth_cc(synth.get(), c.channel, 7, c.volume);
        fluid_synth_cc(synth.get(), c.channel, 10, c.pan);
        fluid_synth_cc(synth.get(), c.channel, 91, c.reverb);
        fluid_synth_cc(synth.get(), c.channel, 93, 0);
    }

    const double frames_per_beat = 60.0 / score.bpm * SoundEncoder::SAMPLE_RATE;
    // Bars are taken as four beats. Eight bars at 120 bpm are 32 beats, or 16 s.
    const int64_t loop_frames = std::llround(score.bars * 4 * frames_per_beat);
    const int64_t total = loop_frames + std::llround(TAIL_SECONDS * SoundEncoder::SAMPLE_RATE);
    std::vector<Event> events;
    for (const MusicScore::Note& n : score.notes) {
        const int64_t on = std::llround(n.beat * frames_per_beat);
        // Held one frame inside the buffer, so even a very long note gets its note-off before
        // rendering ends.
        const int64_t off = std::min<int64_t>(total - 1, std::llround((n.beat + n.length) * frames_per_beat));
        // Drops notes that start at or after the loop's end and notes that round to no frames. A
        // note that starts inside may still ring into the tail.
        if (on >= loop_frames || off <= on) continue;
        events.push_back({on, true, n.channel, n.key, n.velocity});
        events.push_back({off, false, n.channel, n.key, 0});
    }
    // In time order; at one instant note-offs first, so a repeated note starts fresh.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        // On a repeated key the off and the new on name the same channel and key, so in the other
        // order the off would release the note just started. Other ties keep the score's order.
        return !a.on && b.on;
    });

    std::vector<float> left(static_cast<size_t>(total), 0.0f);
    std::vector<float> right(static_cast<size_t>(total), 0.0f);
    int64_t done = 0;
    // Frames before done are already written. Events act on the synthesiser's current state, so
    // everything up to an event's frame must be rendered before it is sent.
    auto render_to = [&](int64_t frame) {
        while (done < frame) {
            const int n = static_cast<int>(std::min<int64_t>(frame - done, 4096));
            fluid_synth_write_float(synth.get(), n, left.data() + done, 0, 1, right.data() + done, 0, 1);
            done += n;
        }
    };
    for (const Event& e : events) {
        render_to(e.frame);
        if (e.on) {
            fluid_synth_noteon(synth.get(), e.channel, e.key, e.velocity);
        } else {
            fluid_synth_noteoff(synth.get(), e.channel, e.key);
        }
    }
    // Renders on after the last event, so that releases and reverb fill the tail.
    render_to(total);

    // The tail of the last bars sounds over the first ones.
    std::vector<float> out(static_cast<size_t>(loop_frames) * 2);
    for (int64_t i = 0; i < loop_frames; ++i) {
        float l = left[static_cast<size_t>(i)];
        float r = right[static_cast<size_t>(i)];
        // The tail may be shorter than the loop, hence the test. If it is longer, only its first
        // loop_frames frames are used.
        if (loop_frames + i < total) {
            l += left[static_cast<size_t>(loop_frames + i)];
            r += right[static_cast<size_t>(loop_frames + i)];
        }
        out[static_cast<size_t>(2 * i)] = l;
        out[static_cast<size_t>(2 * i + 1)] = r;
    }
    // Measured after the fold, since the added tail can raise the peak. One gain for both channels
    // keeps the stereo balance: -3 dB with a peak of 0.25 gives 0.708 / 0.25, about 2.83.
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::abs(s));
    if (peak <= 0.0f) return fail("the score renders silent");
    const float gain = static_cast<float>(std::pow(10.0, peak_db / 20.0) / peak);
    for (float& s : out) s *= gain;
    return out;
}

}  // namespace lm_tools
