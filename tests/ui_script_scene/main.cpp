// The engine scene under the UI script driver: the same launcher and runner as the game, with a scene of
// plain engine controls, so the driver is tested without any game screen. Built only for the tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/app_launcher.h"
#include "tests/ui_script_scene/engine_script_scene.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    std::unique_ptr<script_scene::EngineScriptScene> scene;
    eng::AppLauncher launcher;
    launcher.program = "ui_script_scene";
    launcher.app.title = "Engine script scene";
    launcher.app.audio = false;
    launcher.probes = [&scene] {
        // Before the scene exists only the words count.
        return scene ? scene->probes() : script_scene::EngineScriptScene::words();
    };
    launcher.build = [&scene](eng::App& app, const eng::LaunchOptions&) {
        scene = std::make_unique<script_scene::EngineScriptScene>(app.tree());
    };
    return launcher.main(args);
}
