// The game's entry point: reads the command line, opens the window (or runs headless with --headless),
// creates the global services (logic, presentation, platform), mounts the main screen and runs frames
// until the player closes the game, or plays a --script and exits with its result. On the way out a
// run in progress is saved and every service takes its exit step, the logic services last.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/weak_ref.h"
#include "engine/platform/app_launcher.h"
#include "engine/ui/scene_tree.h"
#include "platform/platform_services.h"
#include "services/logic_services.h"
#include "ui/game_script_probes.h"
#include "ui/main_screen.h"
#include "ui/services/presentation_services.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    lm::GameScriptProbes script_probes;
    eng::WeakRef<lm::MainScreen> screen;
    eng::AppLauncher launcher;
    launcher.program = "lumatra";
    launcher.app.window_size = eng::Size2i{1280, 720};
    launcher.app.min_window_size = eng::Size2i{960, 540};
    launcher.probes = [&script_probes] { return script_probes.probes(); };
    launcher.build = [&](eng::App& app, const eng::LaunchOptions& options) {
        lm::LogicServices::install();
        lm::PresentationServices::install(app);
        lm::PlatformServices::install();
        lm::MainScreenOptions screen_options;
        // A script's shots show the layout a window of its size would.
        screen_options.layout_follows_viewport = options.script.has_value();
        screen_options.debug_tools = options.debug_tools;
        if (options.seed) screen_options.run_seed = static_cast<int64_t>(*options.seed);
        auto main_screen = std::make_unique<lm::MainScreen>(screen_options);
        main_screen->register_script_probes(script_probes);
        screen = eng::WeakRef<lm::MainScreen>(app.tree().root()->add(std::move(main_screen)));
    };
    launcher.before_exit = [&screen](eng::App&) {
        if (lm::MainScreen* main_screen = screen.get()) main_screen->save_run_before_exit();
        lm::PlatformServices::before_exit();
        lm::PresentationServices::before_exit();
        lm::LogicServices::before_exit();
    };
    return launcher.main(args);
}
