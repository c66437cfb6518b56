// The dialog test scene under the UI script driver: the same launcher, services and runner as the game,
// with the scene's button strip. Built only for the tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/app_launcher.h"
#include "platform/platform_services.h"
#include "services/logic_services.h"
#include "tests/dialog_scene/dialog_script_scene.h"
#include "ui/game_script_probes.h"
#include "ui/services/presentation_services.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    // The scene stays null until the launcher calls build. It and words are declared before the
    // launcher because the launcher's callbacks hold references to them, and locals are destroyed
    // in reverse order.
    std::unique_ptr<dialog_scene::DialogScriptScene> scene;
    lm::GameScriptProbes words;
    eng::AppLauncher launcher;
    launcher.program = "dialog_script_scene";
    launcher.app.title = "Dialog scene";
    launcher.app.window_size = eng::Size2i{1280, 720};
    // Asked again on each call, so the answer switches from words to the scene's own probes once
    // build has run, and back after the scene is reset.
    launcher.probes = [&scene, &words] { return scene ? scene->probes() : words.probes(); };
    launcher.build = [&scene](eng::App& app, const eng::LaunchOptions& options) {
        lm::LogicServices::install();
        lm::PresentationServices::install(app);
        lm::PlatformServices::install();
        scene = std::make_unique<dialog_scene::DialogScriptScene>(app.tree(), static_cast<int64_t>(options.seed.value_or(1)));
    };
    // The scene saves and is destroyed while the services are still up. The services then end in
    // the reverse of their install order: platform, presentation, logic.
    launcher.before_exit = [&scene](eng::App&) {
        if (scene) scene->save_before_exit();
        scene.reset();
        lm::PlatformServices::before_exit();
        lm::PresentationServices::before_exit();
        lm::LogicServices::before_exit();
    };
    return launcher.main(args);
}
