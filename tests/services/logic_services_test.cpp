#include "services/logic_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/service_registry.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/stone_pack_market_source.h"

namespace {

class LogicServicesTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ServiceRegistry::main().clear(); }
    void TearDown() override { eng::ServiceRegistry::main().clear(); }
};

TEST_F(LogicServicesTest, InstallsEachServiceOnceAndStartsThem) {
    ASSERT_TRUE(lm::LogicServices::install());
    EXPECT_EQ(eng::ServiceRegistry::main().names(),
              (std::vector<std::string>{"EconomyService", "EventBus", "GameService"}));
    lm::GameService* game = eng::find_service<lm::GameService>();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->in_lobby);
    EXPECT_EQ(game->phase, lm::Phase::BUY);
    EXPECT_EQ(game->state.day, 1);
    EXPECT_EQ(game->pack_market_source(), &lm::StonePackMarketSource::shared());
    EXPECT_NE(eng::find_service<lm::EventBus>(), nullptr);
    EXPECT_NE(eng::find_service<lm::EconomyService>(), nullptr);
    EXPECT_FALSE(lm::LogicServices::install());  // single instances
    EXPECT_EQ(eng::ServiceRegistry::main().names().size(), 3u);
}

}  // namespace
