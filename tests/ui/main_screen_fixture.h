// Test fixture for the main screen: the real logic services over a private user folder, a scene tree on
// the main scheduler with frames running and a hand-driven clock, and helpers to mount the screen, run
// frames and walk a run into its view.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/platform/os.h"
#include "engine/ui/button.h"
#include "engine/ui/scene_tree.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/logic_services.h"
#include "services/save_service.h"
#include "support/test_support.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/main_screen.h"

namespace main_screen_testing {

// Counts what the frame tells a part.
class RecordingPart : public lm::MainScreenPart {
public:
    std::vector<lm::PartRequest> answers() const override {
        return {lm::PartRequest::CLOSE_BID_OVERLAY};
    }
    void reset_on_route() override { ++routes; }
    void on_phase_changed() override { ++phase_changes; }
    void before_rebuild(lm::Phase) override { ++rebuilds; }
    void close_bid_overlay() override { ++bid_closes; }
    int routes = 0;
    int phase_changes = 0;
    int rebuilds = 0;
    int bid_closes = 0;
};

class MainScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
        _previous_user_dir = eng::FileSystem::user_data_dir();
        eng::FileSystem::set_user_data_dir_for_tests(user.path());
        eng::Scheduler::main().set_loop_running(true);
        // A display-less run, as in CI, whatever the machine has.
        eng::OS::set_headless_for_tests(true);
        tree = std::make_unique<eng::SceneTree>(eng::Scheduler::main());
        tree->set_viewport_size(eng::Vec2f(1280.0f, 720.0f));
        ASSERT_TRUE(lm::LogicServices::install());
    }
    void TearDown() override {
        screen = nullptr;
        tree.reset();
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
        eng::OS::set_headless_for_tests(std::nullopt);
        eng::FileSystem::set_user_data_dir_for_tests(_previous_user_dir);
    }

    lm::GameService& game() { return *eng::find_service<lm::GameService>(); }
    lm::SaveService& saves() { return *eng::find_service<lm::SaveService>(); }
    lm::EventBus& bus() { return *eng::find_service<lm::EventBus>(); }

    // Mounts the screen (its start routes at once) and runs one frame. Landscape follows the viewport.
    lm::MainScreen& mount(lm::MainScreenOptions options = landscape()) {
        if (!options.run_seed) options.run_seed = 4242;
        auto made = std::make_unique<lm::MainScreen>(options);
        if (before_mount) before_mount(*made);
        screen = tree->root()->add(std::move(made));
        frame();
        return *screen;
    }
    static lm::MainScreenOptions landscape() {
        lm::MainScreenOptions o;
        o.layout_follows_viewport = true;
        return o;
    }
    static lm::MainScreenOptions with_debug_tools() {
        lm::MainScreenOptions o = landscape();
        o.debug_tools = true;
        return o;
    }
    void frame(int64_t ms = 16) {
        clock.advance_msec(ms);
        tree->run_frame();
    }
    void frames_for(int64_t total_ms, int64_t step_ms = 16) {
        for (int64_t t = 0; t < total_ms; t += step_ms) frame(step_ms);
    }
    // Frames until the screen shows `name` (at most limit_ms of game time).
    bool frames_until_screen(const std::string& name, int64_t limit_ms = 3000) {
        for (int64_t t = 0; t < limit_ms; t += 16) {
            if (screen->shown_screen() == name) return true;
            frame();
        }
        return screen->shown_screen() == name;
    }
    void complete_tutorial() { saves().set_tutorial_completed_for_tests(true); }
    // A returning player starts a run from the lobby and waits for its run view.
    void start_run_into_view() {
        complete_tutorial();
        if (!screen) mount();
        ASSERT_EQ(screen->shown_screen(), "lobby");
        screen->lobby()->start_button()->pressed.emit();
        frame();
        ASSERT_TRUE(frames_until_screen("run"));
    }
    // Nodes under the screen whose names begin with the prefix (hidden or not).
    std::vector<eng::Node*> named_with_prefix(const std::string& prefix) const {
        std::vector<eng::Node*> found;
        std::function<void(eng::Node&)> walk = [&](eng::Node& n) {
            if (n.name().rfind(prefix, 0) == 0) found.push_back(&n);
            for (eng::Node* c : n.children()) walk(*c);
        };
        walk(*screen);
        return found;
    }
    // The first live, visible button under the screen showing the text.
    eng::Button* button_with_text(const std::string& text) const {
        std::function<eng::Button*(eng::Node&)> walk = [&](eng::Node& n) -> eng::Button* {
            for (eng::Node* c : n.children()) {
                if (c->is_queued_for_deletion()) continue;
                auto* b = dynamic_cast<eng::Button*>(c);
                if (b && b->text() == text && b->is_visible_in_tree()) return b;
                if (eng::Button* found = walk(*c)) return found;
            }
            return nullptr;
        };
        return walk(*screen);
    }

    testing_support::TempDir user;
    eng::ManualClock clock;
    std::unique_ptr<eng::SceneTree> tree;
    lm::MainScreen* screen = nullptr;
    std::function<void(lm::MainScreen&)> before_mount;

private:
    std::string _previous_user_dir;
};

}  // namespace main_screen_testing
