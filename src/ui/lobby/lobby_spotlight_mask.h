// The lobby's dimmed layer under its onboarding guide: the tutorial's spotlight mask (presses pass only
// inside the hole; four dim bands around it and fading gold glow rings) under the lobby's own class.
#pragma once

#include "ui/overlays/tutorial_spotlight_mask.h"

namespace lm {

class LobbySpotlightMask : public TutorialSpotlightMask {
public:
    const char* class_name() const override { return "LobbySpotlightMask"; }
};

}  // namespace lm
