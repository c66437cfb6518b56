// Creates the global services of the run controller before the first screen, in the start-up order
// (wallets, event bus, run controller), registers each under its global name, then starts them once
// all are there, so a service that reaches another at start finds it.
#pragma once

#include "engine/core/service_registry.h"

namespace lm {

class LogicServices {
public:
    // Into the game's registry, where the services look each other up. False (and nothing
    // registered) when any of the names is taken already.
    static bool install();
};

}  // namespace lm
