// The lobby's cost per change: every press rebuilds the whole screen, so one arrow press is a rebuild,
// the frame's deletions and layout, and the draw of the new page. Measured for the desktop level select
// at 1280x720 and the portrait carousel at 720x1280. Saves go to a private folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/file_system.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/ui/pango_text_measure.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"
#include "services/logic_services.h"
#include "services/save_service.h"
#include "ui/lobby/lobby_screen.h"

namespace {

struct LobbyPage {
    std::string folder;
    std::unique_ptr<eng::SceneTree> tree;
    lm::LobbyScreen* lobby = nullptr;

    explicit LobbyPage(eng::Vec2f viewport) {
        char templ[] = "/tmp/lumatra-lobby-bench-XXXXXX";
        folder = mkdtemp(templ) ? templ : "/tmp";
        eng::FileSystem::atomic_write(folder + "/" + lm::SaveService::META_PATH, "{\"tutorial_completed\": true}\n");
        eng::PangoTextMeasure::install();
        eng::FileSystem::set_user_data_dir_for_tests(folder);
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
        eng::Scheduler::main().set_loop_running(true);
        lm::LogicServices::install();
        tree = std::make_unique<eng::SceneTree>(eng::Scheduler::main());
        tree->set_viewport_size(viewport);
        lm::LobbyScreenOptions options;
        options.layout_follows_viewport = true;
        lobby = tree->root()->add(std::make_unique<lm::LobbyScreen>(options));
        tree->run_frame();
    }
    ~LobbyPage() {
        tree.reset();
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
};

void BM_LobbyRebuildOnArrowPress(benchmark::State& state) {
    LobbyPage page(state.range(0) == 0 ? eng::Vec2f(1280, 720) : eng::Vec2f(720, 1280));
    eng::ScreenRenderer renderer(*page.tree);
    renderer.render(true);
    for (auto _ : state) {
        page.lobby->_on_next_field();
        page.tree->run_frame();
        renderer.render();
        benchmark::DoNotOptimize(renderer.surface());
    }
}
BENCHMARK(BM_LobbyRebuildOnArrowPress)->Arg(0)->Arg(1)->ArgNames({"portrait"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
