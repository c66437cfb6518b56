// Renders a MusicScore through libfluidsynth with a General MIDI soundfont into a seamless stereo
// loop: one synthesiser thread, fixed settings, notes placed on exact sample positions. The sound
// after the loop's last bar (release tails, reverb) is rendered too and folded onto the start, so the
// end flows into the beginning exactly as it would in continuous playback.
#pragma once

#include <string>
#include <vector>

#include "music_score.h"

namespace lm_tools {

class FluidRenderer {
public:
    static constexpr const char* SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    static constexpr double TAIL_SECONDS = 6.0;

    // Interleaved stereo floats of exactly score.seconds() at 44.1 kHz, normalised to peak_db; empty
    // (with the reason) when the soundfont or the synthesiser fails.
    static std::vector<float> render_loop(const MusicScore& score, double peak_db, std::string* error,
                                          const std::string& soundfont = SOUNDFONT);
};

}  // namespace lm_tools
