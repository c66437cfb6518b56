/*
 * Runs the real installer of the platform services and checks what it registers, how the services
 * behave when no host is found, and how the storefront's language reaches the localization
 * service. install() fills the global registry once, the tests then look the services up by type
 * or name, and before_exit() closes each installation. A repeated installation needs a cleared
 * registry, which the language test provides for each case. Log lines are counted to show that a
 * missing storefront is reported just once.
 */
#include "platform/platform_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/service_registry.h"
#include "platform/analytics_service.h"
#include "platform/build_profile_service.h"
#include "platform/leaderboard_service.h"
#include "platform/platform_service.h"
#include "platform/steam_service.h"
#include "platform/taptap_apk_bridge.h"
#include "platform/taptap_mini_bridge.h"
#include "platform_fixture.h"
#include "services/ad_platform.h"
#include "services/build_profile_switches.h"
#include "support/platform/fake_bridge_service.h"
#include "support/platform/fake_steam.h"
#include "ui/services/localization_service.h"

namespace {

using lm::platform_testing::FakePlatformEnvironment;
using lm::platform_testing::FakeSteam;
using lm::platform_testing::PlatformTest;

TEST_F(PlatformTest, InstallingOnTheDesktopRegistersTheServicesInOrderWithOneSteamWarning) {
    // Pointing the root at the source tree makes the installer read the project's own files
    // instead of a profile written by the test.
    use_root(testing_support::source_dir());
    // Lines logged while the fixture was set up would spoil the exact count below.
    log.clear();
    ASSERT_TRUE(lm::PlatformServices::install());
    const std::vector<std::string> names = eng::ServiceRegistry::main().names();
    // Comparing whole vectors checks the order of registration as well as the set of names.
    EXPECT_EQ(names, (std::vector<std::string>{"BuildProfileService", "TapTapMiniBridge", "TapTapApkBridge",
                                               "PlatformService", "AnalyticsService", "SteamService",
                                               "LeaderboardService"}));
    // Nothing about hosts but the storefront's one missing-object warning.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].first, eng::LogLevel::WARNING);
    // rfind with position 0 can only match at the start, so this tests for a prefix.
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

    // A second call is refused and leaves the registry as it was, still with seven names.
    EXPECT_FALSE(lm::PlatformServices::install());
    EXPECT_EQ(eng::ServiceRegistry::main().names().size(), 7u);
    lm::PlatformServices::before_exit();
}

// The shipped build installs its own services, never a stand-in, and none of them finds a host: events
// stay local, the sidebar is a mock, the leaderboards skip and nothing reaches the screen.
TEST_F(PlatformTest, OnTheLinuxBuildTheServicesAreTheRealOnesAndReachNoHost) {
    use_root(testing_support::source_dir());
    ASSERT_TRUE(lm::PlatformServices::install());
    for (const char* name : {lm::TapTapMiniBridge::SERVICE_NAME, lm::TapTapApkBridge::SERVICE_NAME}) {
        // The cast also gives null for a name that is not registered, so the typed lookups below
        // are needed to prove that the real bridges are there.
        EXPECT_EQ(dynamic_cast<lm::platform_testing::FakeBridgeService*>(eng::ServiceRegistry::main().get(name)),
                  nullptr);
    }
    auto* mini = eng::find_service<lm::TapTapMiniBridge>();
    auto* apk = eng::find_service<lm::TapTapApkBridge>();
    auto* board = eng::find_service<lm::LeaderboardService>();
    auto* analytics = eng::find_service<lm::AnalyticsService>();
    auto* platform_service = eng::find_service<lm::PlatformService>();
    ASSERT_TRUE(mini && apk && board && analytics && platform_service);
    EXPECT_EQ(eng::find_service<lm::LeaderboardSubmissions>(), board);
    EXPECT_FALSE(mini->is_available());
    EXPECT_FALSE(apk->is_available());
    EXPECT_FALSE(board->is_supported_platform());
    EXPECT_EQ(platform_service->host_bridge(), nullptr);

    // Counted before the navigation, so a panel or overlay added by it or by the frame would show
    // up as an extra child.
    const size_t nodes_before = tree->root()->child_count();
    eng::Json navigation;
    platform_service->navigate_to_sidebar([&](const eng::Json& r) { navigation = r; });
    // The mock calls back inside navigate_to_sidebar(), so navigation is filled before the frame
    // runs.
    EXPECT_EQ(navigation["mock"], true);
    frame();
    EXPECT_EQ(tree->root()->child_count(), nodes_before);
    // The mock navigation above adds no event of its own to this count.
    EXPECT_EQ(platform_service->get_reported_events().size(), 2u);  // app start, runtime ready
    EXPECT_TRUE(platform_service->get_reported_gravity_events().empty());
    EXPECT_TRUE(analytics->is_subscribed());
    lm::PlatformServices::before_exit();
}

TEST_F(PlatformTest, TheStorefrontLanguageChoosesTheLocaleWhenNoPreferenceIsSaved) {
    use_root(testing_support::source_dir());
    // What the locale falls back to here without any storefront (the system locale, else zh_CN).
    const std::string fallback = lm::LocalizationService().get_locale();
    const struct {
        const char* preference;
        bool binding;
        const char* steam_language;
        std::string expected;
        std::string after_auto;  // once the player picks "auto" again
    } cases[] = {
        {"auto", true, "TChinese", "zh_TW", "zh_TW"},
        {"auto", true, "english", "en", "en"},
        {"auto", true, "schinese", "zh_CN", "zh_CN"},
        {"zh_TW", true, "english", "zh_TW", "en"},      // a saved preference wins
        {"auto", true, "french", fallback, fallback},   // a language the game has no locale for goes on
        {"auto", false, "english", fallback, fallback},
    };
    for (const auto& c : cases) {
        // install() refuses to run over an existing installation, so each case starts from an
        // empty registry.
        eng::ServiceRegistry::main().clear();
        auto* l10n = eng::ServiceRegistry::main().add(lm::LocalizationService::SERVICE_NAME,
                                                       std::make_unique<lm::LocalizationService>());
        // The preference is set before installing, so the storefront's language meets it already
        // in place. With zh_TW saved and english reported, the locale stays zh_TW until auto is
        // picked, and then becomes en.
        l10n->set_preference(c.preference);
        FakePlatformEnvironment desktop;
        desktop.tree = tree.get();
        auto steam = std::make_shared<FakeSteam>();
        steam->language = c.steam_language;
        // Must be registered before install(), since that is where the storefront service looks
        // for it.
        if (c.binding) desktop.singletons.register_singleton("Steam", steam);
        log.clear();
        ASSERT_TRUE(lm::PlatformServices::install(desktop));
        EXPECT_EQ(l10n->get_locale(), c.expected) << c.preference << " " << c.steam_language;
        // Going through zh_CN first makes the step to auto a real change, also in cases that began
        // with auto. The first case goes from zh_TW to zh_CN and back to zh_TW.
        l10n->set_preference("zh_CN");
        l10n->set_preference("auto");
        EXPECT_EQ(l10n->get_locale(), c.after_auto) << c.steam_language;
        if (!c.binding) {
            // The log was cleared right before install(), so this also shows that the two
            // preference changes do not repeat the warning.
            EXPECT_EQ(log.lines().size(), 1u) << "only the start warning";
        }
        lm::PlatformServices::before_exit();
    }
}

}  // namespace
