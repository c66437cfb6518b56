// The game's entry point: reads the command line, opens the window (or runs headless with --headless)
// and runs frames until the player closes the game, or plays a --script and exits with its result.
#include <string>
#include <vector>

#include "engine/platform/app_launcher.h"
#include "ui/game_script_probes.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    // The main screen registers its readers here when it is built.
    lm::GameScriptProbes script_probes;
    eng::AppLauncher launcher;
    launcher.program = "lumatra";
    launcher.app.window_size = eng::Size2i{1280, 720};
    launcher.app.min_window_size = eng::Size2i{960, 540};
    launcher.probes = [&script_probes] { return script_probes.probes(); };
    return launcher.main(args);
}
