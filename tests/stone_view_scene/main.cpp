// The stone view test scene under the UI script driver: the same launcher and runner as the game, with
// one bound stone view. Built only for the tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/app_launcher.h"
#include "tests/stone_view_scene/stone_view_script_scene.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    std::unique_ptr<stone_view_scene::StoneViewScriptScene> scene;
    eng::AppLauncher launcher;
    launcher.program = "stone_view_script_scene";
    launcher.app.title = "Stone view scene";
    launcher.app.audio = false;
    launcher.probes = [&scene] {
        return scene ? scene->probes() : stone_view_scene::StoneViewScriptScene::words();
    };
    launcher.build = [&scene](eng::App& app, const eng::LaunchOptions& options) {
        scene = std::make_unique<stone_view_scene::StoneViewScriptScene>(app.tree(), options.seed.value_or(100));
    };
    return launcher.main(args);
}
