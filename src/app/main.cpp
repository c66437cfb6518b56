// The game's entry point: reads the command line, opens the window (or runs headless with --headless)
// and runs frames until the player closes the game.
#include <string>
#include <vector>

#include "engine/platform/app.h"
#include "engine/platform/os.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    eng::OS::set_cmdline_args(args);

    eng::AppOptions options;
    options.headless = eng::OS::has_cmdline_arg(eng::OS::HEADLESS_ARG);
    options.window_size = eng::Size2i{1280, 720};
    options.min_window_size = eng::Size2i{960, 540};
    eng::App app(options);
    if (!app.start()) return 1;
    return app.run();
}
