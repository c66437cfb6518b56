// Test fixture for the presentation services: a scene tree on its own scheduler, a hand-driven clock,
// a private user data folder with a real save service registered for the test, the system locale
// fixed to none, and a translation index written on the spot.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/platform/os.h"
#include "engine/ui/scene_tree.h"
#include "services/save_service.h"
#include "support/test_support.h"

namespace presentation_testing {

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() : clock(1000000), tree(scheduler) {
        _previous_user_dir = eng::FileSystem::user_data_dir();
        eng::FileSystem::set_user_data_dir_for_tests(user.path());
        eng::OS::set_locale_for_tests(std::string());
    }
    ~ServicesTest() override {
        _save_scope.reset();
        save.reset();
        eng::OS::set_locale_for_tests(std::nullopt);
        eng::FileSystem::set_user_data_dir_for_tests(_previous_user_dir);
    }

    // A save service over the private folder, found by name while the test runs.
    lm::SaveService& install_save_service() {
        _save_scope.reset();
        save = std::make_unique<lm::SaveService>();
        _save_scope = std::make_unique<eng::ServiceRegistry::Override>(eng::ServiceRegistry::main(),
                                                                       lm::SaveService::SERVICE_NAME, *save);
        return *save;
    }

    // One frame after advancing the clock by ms milliseconds.
    void frame(int64_t ms = 16) {
        clock.advance_msec(ms);
        tree.run_frame();
    }
    void frames_for(int64_t total_ms, int64_t step_ms = 16) {
        for (int64_t t = 0; t < total_ms; t += step_ms) frame(step_ms);
    }

    // An index file in the private folder: the header and the given rows.
    std::string write_index(const std::string& rows) {
        user.write("runtime_index.txt", "source,en,zh_TW,where\n" + rows);
        return user.file("runtime_index.txt");
    }

    testing_support::TempDir user;
    eng::ManualClock clock;
    eng::Scheduler scheduler;
    eng::SceneTree tree;
    std::unique_ptr<lm::SaveService> save;

private:
    std::string _previous_user_dir;
    std::unique_ptr<eng::ServiceRegistry::Override> _save_scope;
};

}  // namespace presentation_testing
