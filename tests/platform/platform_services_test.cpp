#include "platform/platform_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/service_registry.h"
#include "platform/build_profile_service.h"
#include "platform/platform_service.h"
#include "platform/steam_service.h"
#include "platform_fixture.h"
#include "services/ad_platform.h"
#include "services/build_profile_switches.h"

namespace {

using lm::platform_testing::PlatformTest;

TEST_F(PlatformTest, InstallingOnTheDesktopRegistersTheServicesInOrderWithOneSteamWarning) {
    use_root(testing_support::source_dir());
    log.clear();
    ASSERT_TRUE(lm::PlatformServices::install());
    const std::vector<std::string> names = eng::ServiceRegistry::main().names();
    EXPECT_EQ(names, (std::vector<std::string>{"BuildProfileService", "PlatformService", "SteamService"}));
    // Nothing about hosts but the storefront's one missing-object warning.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].first, eng::LogLevel::WARNING);
    EXPECT_EQ(log.lines()[0].second.rfind("[SteamService] ", 0), 0u);

    auto* platform_service = eng::find_service<lm::PlatformService>();
    ASSERT_NE(platform_service, nullptr);
    EXPECT_EQ(platform_service->platform_id(), "pc_windows");
    EXPECT_TRUE(platform_service->is_gm_access_enabled());
    // The run controller reaches both through its own seams.
    EXPECT_EQ(eng::find_service<lm::AdPlatform>(), platform_service);
    const lm::BuildProfileSwitches* switches = eng::find_service<lm::BuildProfileSwitches>();
    ASSERT_NE(switches, nullptr);
    EXPECT_FALSE(switches->is_public_surface_enabled(lm::BuildProfileSwitches::PC_META_SYSTEM));

    EXPECT_FALSE(lm::PlatformServices::install());
    EXPECT_EQ(eng::ServiceRegistry::main().names().size(), 3u);
    lm::PlatformServices::before_exit();
}

}  // namespace
