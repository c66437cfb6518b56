// The main screen's costs: a full redraw of the run view at 1280x720, a rebuild of the run view after
// run_changed (rebuild, the frame's deletions and layout, and the draw), a scratch stroke frame and a
// mould drag frame of the processing workspace, and the start of `lumatra
// --headless` to its first lobby frame (a real process: its start, its quit and the threads it makes).
// Saves go to a private folder, never to the player's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/ui/input_event.h"
#include "engine/ui/pango_text_measure.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/logic_services.h"
#include "services/save_service.h"
#include "systems/runtime/game_config.h"
#include "systems/runtime/stone_generator.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/main_screen.h"
#include "stroke_frames.h"

namespace {

using eng::Vec2f;

// A private user folder with the tutorial marked completed, removed at exit.
struct PrivateUserDir {
    std::string path;
    PrivateUserDir() {
        char templ[] = "/tmp/lumatra-bench-XXXXXX";
        path = mkdtemp(templ) ? templ : "/tmp";
        // The screen's folder and the started game's, each a returning player's without a saved run.
        for (const std::string& folder : {path + "/screen", path + "/game"}) {
            eng::FileSystem::make_dirs(folder);
            eng::FileSystem::atomic_write(folder + "/" + lm::SaveService::META_PATH,
                                          "{\"tutorial_completed\": true, \"tutorial_help_popup_seen\": true}\n");
        }
    }
    ~PrivateUserDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

PrivateUserDir& user_dir() {
    static PrivateUserDir dir;
    return dir;
}

// The run view of a run's first day, laid out at 1280x720 in the desktop layout.
struct RunView {
    std::unique_ptr<eng::SceneTree> tree;
    lm::MainScreen* screen = nullptr;

    RunView() {
        eng::PangoTextMeasure::install();
        eng::FileSystem::set_user_data_dir_for_tests(user_dir().path + "/screen");
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
        eng::Scheduler::main().set_loop_running(true);
        lm::LogicServices::install();
        tree = std::make_unique<eng::SceneTree>(eng::Scheduler::main());
        tree->set_viewport_size(eng::Vec2f(1280, 720));
        eng::find_service<lm::GameService>()->start_new_run(7);
        lm::MainScreenOptions options;
        options.layout_follows_viewport = true;
        options.run_seed = 7;
        screen = tree->root()->add(std::make_unique<lm::MainScreen>(options));
        tree->run_frame();
        screen->_dismiss_intro();
        tree->run_frame();
    }
    ~RunView() {
        tree.reset();
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
    }
    std::vector<eng::CanvasItem*> items() const {
        std::vector<eng::CanvasItem*> found;
        std::vector<eng::Node*> stack{tree->root()};
        while (!stack.empty()) {
            eng::Node* n = stack.back();
            stack.pop_back();
            if (auto* item = dynamic_cast<eng::CanvasItem*>(n)) found.push_back(item);
            for (eng::Node* child : n->children()) stack.push_back(child);
        }
        return found;
    }
};

void BM_RunViewFullRedraw(benchmark::State& state) {
    RunView view;
    eng::ScreenRenderer renderer(*view.tree);
    renderer.render(true);
    const std::vector<eng::CanvasItem*> items = view.items();
    for (auto _ : state) {
        for (eng::CanvasItem* item : items) item->queue_redraw();
        renderer.render(true);
        benchmark::DoNotOptimize(renderer.surface());
    }
    state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_RunViewFullRedraw)->Unit(benchmark::kMillisecond);

void BM_RunViewRebuildOnRunChanged(benchmark::State& state) {
    RunView view;
    eng::ScreenRenderer renderer(*view.tree);
    renderer.render(true);
    auto* bus = eng::find_service<lm::EventBus>();
    auto* game = eng::find_service<lm::GameService>();
    for (auto _ : state) {
        bus->publish_run_changed();
        // The autosave the run change queued belongs to the run, not to the screen.
        state.PauseTiming();
        game->flush_pending_autosave();
        state.ResumeTiming();
        view.tree->run_frame();
        renderer.render();
        benchmark::DoNotOptimize(renderer.surface());
    }
}
BENCHMARK(BM_RunViewRebuildOnRunChanged)->Unit(benchmark::kMillisecond);

// One frame of a scratch stroke in the processing workspace at 1280x720: a pointer movement of 0.5 UV
// with the button held over the workspace's stone view, then the frame step (the view's stamps and
// mask, the live figures and heads-up row when the controller reports progress, every 150 ms) and the
// draw of the screen. The counters give the 95th percentile, the worst frame and the share of the window
// redrawn.
void BM_ProcessingScratchStrokeFrame(benchmark::State& state) {
    eng::ManualClock clock;
    RunView view;
    auto* game = eng::find_service<lm::GameService>();
    game->buy_stone(0, game->state.generated_stones[0].get());
    game->buy_stone(0, game->state.generated_stones[0].get());
    game->continue_phase();
    for (int i = 0; i < 3; ++i) {
        clock.advance_usec(16667);
        view.tree->run_frame();
    }
    eng::ScreenRenderer renderer(*view.tree);
    renderer.render(true);
    auto stone_view = [&] {
        return dynamic_cast<lm::StoneView*>(lm::ScreenContext::find_named(*view.screen, "TutorialTargetStoneView"));
    };
    auto at = [&](float u, float v) {
        lm::StoneView* sv = stone_view();
        return sv->get_global_transform().xform(sv->uv_to_local(Vec2f(u, v)));
    };
    if (!stone_view() || game->phase != lm::Phase::SCRATCH) {
        state.SkipWithError("no processing stone view");
        return;
    }
    // Collectors are answered already, so no bid card stops the strokes being timed.
    auto no_bids = [](lm::StoneData& stone) {
        for (size_t i = 0; i < lm::GameConfig::bid_checkpoints().size(); ++i) stone.mark_bid_checkpoint(static_cast<int64_t>(i));
    };
    for (const auto& owned : game->state.owned_stones) no_bids(*owned);
    // The loading screen warms the effect pictures and the floating texts' fonts before any stroke (with
    // this budget in one go).
    const eng::Task<> warm = lm::StoneView::preload_vfx_async(1000);
    int64_t seed = 500;
    StrokeFrames stroke(clock, *view.tree, renderer, at);
    stroke.press();
    for (auto _ : state) {
        if (stroke.frame()) {
            // Rows used up: the stroke ends and a fresh closed stone takes the selected one's place, with
            // the workspace built for it; not timed.
            state.PauseTiming();
            stroke.release();
            clock.advance_usec(16667);
            view.tree->run_frame();
            game->flush_pending_autosave();
            auto& owned = game->state.owned_stones;
            const auto slot = std::find(owned.begin(), owned.end(), game->selected_stone);
            if (slot != owned.end()) {
                *slot = std::make_shared<lm::StoneData>(lm::StoneGenerator::generate_stone(++seed));
                no_bids(**slot);
            }
            view.screen->refresh();
            for (int i = 0; i < 2; ++i) {
                clock.advance_usec(16667);
                view.tree->run_frame();
            }
            renderer.render();
            stroke.press();
            state.ResumeTiming();
        }
    }
    stroke.report(state, 1280.0 * 720.0);
}
BENCHMARK(BM_ProcessingScratchStrokeFrame)->Unit(benchmark::kMillisecond)->Iterations(400);

// One frame of a mould drag in the craft workspace at 1280x720: a pointer movement with the mould held
// by its body, then the frame step (the view's fit-only update at most every 16 ms, the live figures,
// the primary button and the selection summary) and the draw of the whole screen. Three moulds sit on
// the stone; the dragged one circles round the stone's centre. The counters give the 95th percentile
// and the worst frame.
void BM_ProcessingMouldDragFrame(benchmark::State& state) {
    eng::ManualClock clock;
    RunView view;
    auto* game = eng::find_service<lm::GameService>();
    game->buy_stone(0, game->state.generated_stones[0].get());
    game->continue_phase();
    game->selected_stone->force_open();
    game->selected_stone->repair_cracks();
    game->continue_phase();
    auto step = [&] {
        clock.advance_usec(16667);
        view.tree->run_frame();
    };
    for (int i = 0; i < 3; ++i) step();
    auto* stone_view =
        dynamic_cast<lm::StoneView*>(lm::ScreenContext::find_named(*view.screen, "TutorialTargetStoneView"));
    if (!stone_view || game->phase != lm::Phase::CRAFT) {
        state.SkipWithError("no craft stone view");
        return;
    }
    lm::StoneOperationController& ops = view.screen->stone_ops();
    ops.add_blueprint_shape(0, Vec2f(0.3f, 0.4f));
    ops.add_blueprint_shape(3, Vec2f(0.7f, 0.6f));
    lm::CraftShapeData* dragged = ops.add_blueprint_shape(2, Vec2f(0.5f, 0.5f));
    game->selected_stone->refresh_craft_shape_evaluations();
    step();
    if (!dragged) {
        state.SkipWithError("no mould to drag");
        return;
    }
    eng::ScreenRenderer renderer(*view.tree);
    renderer.render(true);
    auto at = [&](float u, float v) { return stone_view->get_global_transform().xform(stone_view->uv_to_local(Vec2f(u, v))); };
    std::vector<double> frame_ms;
    Vec2f pointer = at(0.5f, 0.5f);
    view.tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, pointer));
    step();
    int n = 0;
    for (auto _ : state) {
        const double a = 0.2 * static_cast<double>(++n);
        const Vec2f next = at(0.5f + 0.08f * static_cast<float>(std::cos(a)), 0.5f + 0.06f * static_cast<float>(std::sin(a)));
        const auto started = std::chrono::steady_clock::now();
        clock.advance_usec(8333);
        view.tree->push_input(eng::InputEvent::mouse_motion(next, next - pointer, eng::MOUSE_MASK_LEFT));
        view.tree->run_frame();
        renderer.render();
        benchmark::DoNotOptimize(renderer.surface());
        frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        pointer = next;
    }
    view.tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, pointer));
    step();
    // The frames moved the mould, not the camera.
    const lm::CraftShapeData* moved = ops.selected_shape();
    state.counters["moved"] = moved && moved->position_uv.distance_to(Vec2f(0.5f, 0.5f)) > 0.01f ? 1 : 0;
    std::sort(frame_ms.begin(), frame_ms.end());
    if (frame_ms.empty()) return;
    state.counters["p95_ms"] = frame_ms[std::min(frame_ms.size() - 1, frame_ms.size() * 95 / 100)];
    state.counters["max_ms"] = frame_ms.back();
}
BENCHMARK(BM_ProcessingMouldDragFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// The started game, its output on a pipe: `lumatra --headless` with the first-lobby script, stderr
// written into the pipe the caller reads. Answers the child's pid, or -1.
pid_t start_game(const std::string& script, int stderr_fd, bool traced) {
    const std::string user = user_dir().path + "/game";
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (dup2(stderr_fd, STDERR_FILENO) < 0) _exit(126);
    if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    execl(LUMATRA_GAME_PATH, LUMATRA_GAME_PATH, "--headless", "--script", script.c_str(), "--user-dir", user.c_str(),
          "--shots", user.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

constexpr const char* LOBBY_SHOWN = "first lobby frame shown";

std::string first_lobby_script() {
    const std::string script = user_dir().path + "/first_lobby.script";
    eng::FileSystem::atomic_write(script, std::string("wait_until name:PCMainMenuButtons 1000\nlog \"") + LOBBY_SHOWN +
                                              "\"\nquit\n");
    return script;
}

// The threads the game makes from its start to its exit: the game runs traced, and every clone of a
// thread stops it once.
int64_t threads_made_by_game(const std::string& script) {
    const int null_fd = open("/dev/null", O_WRONLY);
    const pid_t pid = start_game(script, null_fd, true);
    close(null_fd);
    if (pid < 0) return -1;
    int status = 0;
    // Stopped at its exec.
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL));
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    int64_t clones = 0;
    for (;;) {
        const pid_t tid = waitpid(-1, &status, __WALL);
        if (tid < 0) return -1;
        if (tid == pid && (WIFEXITED(status) || WIFSIGNALED(status))) break;
        if (!WIFSTOPPED(status)) continue;
        const int event = status >> 16;
        int deliver = WSTOPSIG(status);
        if (event == PTRACE_EVENT_CLONE) {
            ++clones;
            deliver = 0;
        } else if (deliver == SIGSTOP || deliver == SIGTRAP) {
            deliver = 0;  // a new thread's first stop, or the tracer's own traps
        }
        ptrace(PTRACE_CONT, tid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(deliver)));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? clones : -1;
}

// Wall time from starting the game process to its first lobby frame (the script's log line after the
// lobby's main menu shows), and the quit from there to the end of the process ("quit_ms"). The game's
// CPU time over the whole run, and the threads it makes (counted once, in a traced run, untimed).
void BM_HeadlessStartToFirstLobbyFrame(benchmark::State& state) {
    const std::string script = first_lobby_script();
    std::vector<double> quit_ms;
    double cpu_ms = 0.0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = start_game(script, out[1], false);
        close(out[1]);
        std::optional<std::chrono::steady_clock::time_point> shown;
        std::string text;
        char chunk[4096];
        for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) {
            text.append(chunk, static_cast<size_t>(n));
            if (!shown && text.find(LOBBY_SHOWN) != std::string::npos) shown = std::chrono::steady_clock::now();
        }
        close(out[0]);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const auto ended = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !shown) {
            state.SkipWithError("the game did not reach its lobby");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*shown - start).count());
        quit_ms.push_back(std::chrono::duration<double, std::milli>(ended - *shown).count());
        auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
        cpu_ms += ms(usage.ru_utime) + ms(usage.ru_stime);
    }
    if (quit_ms.empty()) return;
    std::sort(quit_ms.begin(), quit_ms.end());
    state.counters["quit_ms"] = quit_ms[quit_ms.size() / 2];
    state.counters["cpu_ms"] = cpu_ms / static_cast<double>(quit_ms.size());
    state.counters["threads_made"] = static_cast<double>(threads_made_by_game(script));
}
BENCHMARK(BM_HeadlessStartToFirstLobbyFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
