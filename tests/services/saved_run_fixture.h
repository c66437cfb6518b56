// Test fixture for the run controller over the real save files: built-in rules, a private user data
// folder, and every service built again by boot() as a new process would, so only the files remain.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scheduler.h"
#include "save_test_support.h"
#include "service_fixture.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/stone_value_config.h"

namespace lm::save_testing {

using testing_services::FakePackSource;

class SavedRunTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        StoneValueConfig::reset_cache();
        boot();
    }
    void TearDown() override {
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
        StoneValueConfig::reset_cache();
        CraftBlueprintLibrary::reset_cache();
        SaveTest::TearDown();
    }

    // A new process: every service built again; only the files remain.
    void boot() {
        eng::ServiceRegistry& registry = eng::ServiceRegistry::main();
        registry.clear();
        eng::Scheduler::main().reset_for_tests();
        saves = registry.add(SaveStore::SERVICE_NAME, std::make_unique<SaveService>());
        registry.add_external(SfxService::SERVICE_NAME, sfx);
        economy = registry.add(EconomyService::SERVICE_NAME, std::make_unique<EconomyService>());
        bus = registry.add(EventBus::SERVICE_NAME, std::make_unique<EventBus>());
        game = registry.add(GameService::SERVICE_NAME, std::make_unique<GameService>());
        economy->start();
        game->start();
        game->set_pack_market_source(&pack);
        bus->toast_requested.connect([this](const std::string& t) { toasts.push_back(t); });
        bus->run_changed.connect([this] { ++run_changes; });
    }
    // One frame, with the autosave it may write finished on the disk before the test looks.
    void end_frame() {
        eng::Scheduler::main().run_frame(1.0 / 60.0);
        settled_save_service();
    }

    testing_services::Journal journal;
    testing_services::RecordingSfx sfx{journal};
    FakePackSource pack;
    SaveService* saves = nullptr;
    EconomyService* economy = nullptr;
    EventBus* bus = nullptr;
    GameService* game = nullptr;
    std::vector<std::string> toasts;
    int run_changes = 0;
};

}  // namespace lm::save_testing
