// The game's sound effects, each made from EffectSynth parts so it sounds like what it names: wooden
// taps for clicks, murmured syllables for talk, metal coins, paper for the blueprints, the grinding
// machine and its loops, stones set down, knocked and cracked open, plucked and belled flourishes.
// Each comes with its file under assets/audio/sfx/ and a seed of its own.
#pragma once

#include <string>
#include <vector>

#include "effect_synth.h"

namespace lm_tools {

class SoundEffects {
public:
    // Effects peak here before encoding (the encoders add a little), well under -3 dBFS.
    static constexpr double PEAK_DB = -4.5;

    struct Effect {
        std::string path;  // inside the resource root
        bool loop = false;
        Pcm samples;       // mono
    };

    // Every effect the sound service names, in its table order.
    static std::vector<Effect> make_all();
};

}  // namespace lm_tools
