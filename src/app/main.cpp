// The game's entry point: reads the command line, opens the window (or runs headless with --headless),
// creates the global services (logic, presentation, platform), opens on the loading screen, which
// prepares the content and then hands the window to the main screen, and runs frames
// until the player closes the game, or plays a --script and exits with its result. On the way out a
// run in progress is saved and every service takes its exit step, the logic services last.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/weak_ref.h"
#include "engine/platform/app_launcher.h"
#include "engine/ui/scene_tree.h"
#include "platform/lumatra_loading_screen.h"
#include "platform/platform_environment.h"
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
        eng::Node* root = app.tree().root();
        // The main screen builds hidden behind the loading screen and shows a frame later.
        auto open_main_scene = [&screen, screen_options, root](std::string*) {
            auto made = std::make_unique<lm::MainScreen>(screen_options);
            made->set_visible(false);
            screen = eng::WeakRef<lm::MainScreen>(root->add(std::move(made)));
            return screen.get() != nullptr;
        };
        auto loading = std::make_unique<lm::LumatraLoadingScreen>(lm::PlatformEnvironment::system(), open_main_scene);
        loading->set_main_scene_shower([&screen] {
            if (lm::MainScreen* main_screen = screen.get()) main_screen->set_visible(true);
        });
        const eng::WeakRef<lm::LumatraLoadingScreen> loading_ref(root->add(std::move(loading)));
        // The script runner takes its readers now: "loading" while the loading screen shows, then the
        // main screen's word.
        script_probes.set_screen_reader([loading_ref, &screen]() -> std::optional<std::string> {
            if (loading_ref.get()) return std::string("loading");
            if (lm::MainScreen* main_screen = screen.get()) return main_screen->shown_screen();
            return std::nullopt;
        });
        lm::MainScreen::register_run_probes(script_probes);
    };
    launcher.before_exit = [&screen](eng::App&) {
        if (lm::MainScreen* main_screen = screen.get()) main_screen->save_run_before_exit();
        lm::PlatformServices::before_exit();
        lm::PresentationServices::before_exit();
        lm::LogicServices::before_exit();
    };
    return launcher.main(args);
}
