/*
 * Checks that one install call registers the four logic services, starts them with the game in the
 * lobby on day one, and refuses to run twice. The registry is shared by the whole process and
 * starting writes to the user folder, so the fixture empties the one and redirects the other
 * around each test.
 */
#include "services/logic_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/service_registry.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "services/stone_pack_market_source.h"
#include "support/test_support.h"

namespace {

class LogicServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ServiceRegistry::main().clear();
        // The current folder is remembered before it is replaced, so that TearDown can put it back
        // for later tests.
        _previous_user_dir = eng::FileSystem::user_data_dir();
        eng::FileSystem::set_user_data_dir_for_tests(user.path());
    }
    void TearDown() override {
        eng::ServiceRegistry::main().clear();
        eng::FileSystem::set_user_data_dir_for_tests(_previous_user_dir);
    }
    testing_support::TempDir user;  // the wallets write the first diamond balance

private:
    std::string _previous_user_dir;
};

TEST_F(LogicServicesTest, InstallsEachServiceOnceAndStartsThem) {
    ASSERT_TRUE(lm::LogicServices::install());
    // The names are compared as a list, so the order of registration is part of the check.
    EXPECT_EQ(eng::ServiceRegistry::main().names(),
              (std::vector<std::string>{"SaveService", "EconomyService", "EventBus", "GameService"}));
    lm::GameService* game = eng::find_service<lm::GameService>();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->in_lobby);
    EXPECT_EQ(game->phase, lm::Phase::BUY);
    EXPECT_EQ(game->state.day, 1);
    EXPECT_EQ(game->pack_market_source(), &lm::StonePackMarketSource::shared());
    EXPECT_NE(eng::find_service<lm::EventBus>(), nullptr);
    EXPECT_NE(eng::find_service<lm::EconomyService>(), nullptr);
    EXPECT_NE(eng::find_service<lm::SaveService>(), nullptr);
    // Starting the services is enough to create the meta file, without any play.
    EXPECT_TRUE(eng::FileSystem::exists(user.file(lm::SaveService::META_PATH)));
    EXPECT_FALSE(lm::LogicServices::install());  // single instances
    // The refused second call must not leave extra entries behind.
    EXPECT_EQ(eng::ServiceRegistry::main().names().size(), 4u);
}

}  // namespace
