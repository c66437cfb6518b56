// Creates the global services of the run controller before the first screen, in the start-up order
// (save files, wallets, event bus, run controller), registers each under its global name, then starts them once
// all are there, so a service that reaches another at start finds it.
#pragma once

#include "engine/core/service_registry.h"

namespace lm {

class LogicServices {
public:
    // Into the game's registry, where the services look each other up. False (and nothing
    // registered) when any of the names is taken already. Without save files (tools that must not touch
    // the player's saves) nothing is read from or written to the user data folder.
    static bool install(bool save_files = true);
    // Writes what must not be lost when the process ends now: the autosave still waiting for the end of
    // the frame, and every run save the background writer still holds. Call it once the last frame has
    // run. False when a run save could not be written since the last call (the log says which and why).
    static bool before_exit();
};

}  // namespace lm
