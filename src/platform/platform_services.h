// Creates the global platform services in their start order (the build profile, then the TapTap host
// bridges, then the platform service, which reads the profile while it detects the platform, then
// analytics, the storefront and the leaderboards), registers each under its global name and starts it;
// and their exit step. Install after the run controller's services (the platform service reads the
// saved vibration setting) and once the scene tree exists. The translation service, when there is one,
// then takes the storefront's game language for the "auto" language preference.
#pragma once

namespace lm {

class PlatformEnvironment;

class PlatformServices {
public:
    // Into the game's registry. False (and nothing registered) when any of the names is taken already.
    static bool install();
    // The same in a given environment (tests).
    static bool install(PlatformEnvironment& environment);
    // Destroys every live host ad and removes the rewarded-ad preparing mask, so nothing of the hosts
    // outlives the scene tree. Call it once the last frame has run, before the tree goes.
    static void before_exit();
};

}  // namespace lm
