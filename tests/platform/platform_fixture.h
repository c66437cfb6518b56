// Test fixture for the platform services: an empty resource root (no shipped profile), a clean service
// registry, a scene tree on the main scheduler with a hand-driven clock, a desktop build unless a test
// picks another, and a journal of every advertising signal in order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/ui/scene_tree.h"
#include "platform/build_profile_service.h"
#include "platform/host_object_node.h"
#include "platform/platform_service.h"
#include "support/platform/fake_ad_host.h"
#include "support/platform/fake_platform_environment.h"
#include "systems/runtime/rule_files_fixture.h"

namespace lm::platform_testing {

class PlatformTest : public RuleFilesTest {
protected:
    void SetUp() override {
        RuleFilesTest::SetUp();
        eng::Scheduler::main().reset_for_tests();
        eng::ServiceRegistry::main().clear();
        tree = std::make_unique<eng::SceneTree>(eng::Scheduler::main());
        env.tree = tree.get();
        // As in the game: frames run, so a host ad can answer later.
        eng::Scheduler::main().set_loop_running(true);
    }
    void TearDown() override {
        if (platform) platform->shut_down_ads();
        eng::ServiceRegistry::main().clear();
        platform = nullptr;
        tree.reset();
        eng::Scheduler::main().reset_for_tests();
        RuleFilesTest::TearDown();
    }

    // The build profile service, reading a profile file with these contents ("" for no file).
    void use_profile(const std::string& file_text) {
        if (file_text.empty()) {
            eng::FileSystem::remove_file(config_path("runtime_build_profile.json"));
        } else {
            write_config("runtime_build_profile.json", file_text);
        }
        eng::ServiceRegistry::main().remove(BuildProfileService::SERVICE_NAME);
        eng::ServiceRegistry::main().add(BuildProfileService::SERVICE_NAME, std::make_unique<BuildProfileService>());
    }
    // The Douyin SDK's root object under the tree's root.
    void put_douyin_root(std::shared_ptr<HostObject> host) {
        tree->root()->add(std::make_unique<HostObjectNode>(PlatformService::DOUYIN_ROOT_NAME, std::move(host)));
    }
    // A started platform service, registered under its name.
    PlatformService& start_platform() {
        eng::ServiceRegistry::main().remove(PlatformService::SERVICE_NAME);
        platform =
            eng::ServiceRegistry::main().add(PlatformService::SERVICE_NAME, std::make_unique<PlatformService>(env));
        platform->start();
        listen();
        return *platform;
    }
    // Every advertising signal as "<signal>:<placement>[:<reason>]".
    void listen() {
        platform->rewarded_ad_requested.connect([this](const std::string& p) { journal.push_back("requested:" + p); });
        platform->rewarded_ad_shown.connect([this](const std::string& p) { journal.push_back("shown:" + p); });
        platform->rewarded_ad_completed.connect([this](const std::string& p) { journal.push_back("completed:" + p); });
        platform->rewarded_ad_failed.connect(
            [this](const std::string& p, const std::string& r) { journal.push_back("failed:" + p + ":" + r); });
        platform->rewarded_ad_result_ready.connect([this](const eng::Json&) { journal.push_back("result_ready"); });
        platform->interstitial_ad_requested.connect(
            [this](const std::string& p) { journal.push_back("i_requested:" + p); });
        platform->interstitial_ad_shown.connect([this](const std::string& p) { journal.push_back("i_shown:" + p); });
        platform->interstitial_ad_failed.connect(
            [this](const std::string& p, const std::string& r) { journal.push_back("i_failed:" + p + ":" + r); });
    }
    // One frame of the game loop, after the clock moved on and the hosts delivered their events.
    void frame(int64_t msec = 16) {
        clock.advance_msec(msec);
        tree->run_frame();
    }

    eng::ManualClock clock{5000000};
    std::unique_ptr<eng::SceneTree> tree;
    FakePlatformEnvironment env;
    PlatformService* platform = nullptr;
    std::vector<std::string> journal;
};

}  // namespace lm::platform_testing
