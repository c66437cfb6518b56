// The main function of a program on this engine: reads the command line (LaunchOptions), prints the help
// or refuses a bad line (exit 2), applies the user folder, parses a --script before anything starts (a bad
// one exits 2), opens the app with a window or headless at --size, lets the program build its scene, then
// runs frames until quit, or plays the script, lets the program finish (before_exit) and answers the
// exit code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/app.h"
#include "engine/platform/launch_options.h"
#include "engine/ui/ui_script_probes.h"

namespace eng {

struct AppLauncher {
    // The program's name in messages and the help text.
    std::string program;
    // Window title and sizes for a normal start; --size and --headless override them.
    AppOptions app;
    // What scripts may ask the program: asked once before the app starts (for the words a script may
    // use) and once after build (for the readers the built scene registered). Empty: nothing to ask.
    std::function<UiScriptProbes()> probes;
    // Builds the scene once the app has started.
    std::function<void(App&, const LaunchOptions&)> build;
    // Runs once the frames have ended (quit, the window closed, or the script done), while the app and
    // its scene still exist.
    std::function<void(App&)> before_exit;

    int main(const std::vector<std::string>& args) const;
};

}  // namespace eng
