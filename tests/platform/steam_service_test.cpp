/*
 * Drives the Steam service against a scripted Steam object and checks which requests succeed, what
 * error text remains and how often initialisation is attempted. Constructing the service already
 * tries to initialise it, so a test prepares and registers its fake first. A request made after a
 * failed initialisation tries again, and a later success clears the error. The last test walks one
 * service through successive changes of the same fake, so its steps depend on their order.
 */
#include "platform/steam_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/native_singletons.h"
#include "support/platform/fake_steam.h"
#include "support/test_support.h"

namespace {

using eng::Json;
using lm::NativeSingletons;
using lm::SteamService;
using lm::platform_testing::FakeSteam;

const std::string STORE = "https://store.steampowered.com/app/1/";

// rfind with position 0 matches at the very start of a line, so this counts warnings that carry
// the service's prefix and passes over others.
int steam_warnings(const testing_support::LogCapture& log) {
    int count = 0;
    for (const auto& [level, line] : log.lines()) {
        count += level == eng::LogLevel::WARNING && line.rfind("[SteamService] ", 0) == 0 ? 1 : 0;
    }
    return count;
}

TEST(SteamService, WithoutTheBindingTheStartWarnsOnceAndEveryRequestFails) {
    testing_support::LogCapture log;
    NativeSingletons none;
    SteamService steam(none);
    EXPECT_FALSE(steam.is_initialized());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(steam_warnings(log), 1);
    EXPECT_FALSE(steam.open_web_page_in_overlay(STORE));
    EXPECT_EQ(steam.get_current_game_language(), "");
    // One warning from the constructor and one from each of the two failed requests make three.
    EXPECT_EQ(steam_warnings(log), 3);
    EXPECT_NE(steam.get_last_error().find("no Steam object"), std::string::npos);
}

struct InitRow {
    const char* name;
    // Applied to the fake before it is registered, since the SteamService constructor is what runs
    // into the fault.
    std::function<void(FakeSteam&)> arrange;
    const char* error;
};

TEST(SteamService, EachFailedInitialisationStepSetsItsErrorAndALaterRequestRetries) {
    const InitRow rows[] = {
        {"an invalid object", [](FakeSteam& api) { api.set_valid(false); },
         "The Steamworks binding answered an invalid Steam object"},
        {"no steamInitEx", [](FakeSteam& api) { api.remove_method("steamInitEx"); },
         "Steam API does not expose steamInitEx"},
        {"an answer that is no dictionary", [](FakeSteam& api) { api.queue_init_answer(Json::array({0})); },
         "Steam API initialization returned an unexpected response"},
        {"a failure status", [](FakeSteam& api) { api.queue_init_status(2, "No Steam client"); },
         "Steam API initialization failed (status=2): No Steam client"},
        {"no status and no detail", [](FakeSteam& api) { api.queue_init_answer(Json::object()); },
         "Steam API initialization failed (status=-1): unknown error"},
    };
    for (const InitRow& row : rows) {
        testing_support::LogCapture log;
        NativeSingletons singletons;
        auto api = std::make_shared<FakeSteam>();
        row.arrange(*api);
        singletons.register_singleton("Steam", api);
        SteamService steam(singletons);
        EXPECT_FALSE(steam.is_initialized()) << row.name;
        EXPECT_EQ(steam.get_last_error(), row.error) << row.name;
        EXPECT_TRUE(log.contains(std::string("[SteamService] ") + row.error)) << row.name;

        // The Steam client has come up: the next press initialises and opens the page.
        singletons.register_singleton("Steam", std::make_shared<FakeSteam>());
        EXPECT_TRUE(steam.open_web_page_in_overlay(STORE)) << row.name;
        EXPECT_TRUE(steam.is_initialized()) << row.name;
        EXPECT_EQ(steam.get_last_error(), "") << row.name;
    }
}

TEST(SteamService, APageNeedsAWebSchemeAnEnabledOverlayAndTheOverlayOperations) {
    testing_support::LogCapture log;
    NativeSingletons singletons;
    auto api = std::make_shared<FakeSteam>();
    api->queue_init_status(1, "starting");
    singletons.register_singleton("Steam", api);
    SteamService steam(singletons);
    ASSERT_EQ(api->call_count("steamInitEx"), 1);
    EXPECT_FALSE(api->last_args("steamInitEx").empty());
    EXPECT_EQ(api->last_args("steamInitEx")[0].data(), SteamService::DEMO_STEAM_APP_ID);

    EXPECT_FALSE(steam.open_web_page_in_overlay("store.steampowered.com/app/1"));
    EXPECT_EQ(steam.get_last_error(), "Steam Overlay URL must include an HTTP or HTTPS protocol");
    // The address is turned down before initialisation is retried, so the count is still 1.
    EXPECT_EQ(api->call_count("steamInitEx"), 1);

    api->overlay_enabled = false;
    EXPECT_FALSE(steam.open_web_page_in_overlay("http://example.org/"));
    EXPECT_EQ(steam.get_last_error(), "Steam Overlay is disabled or unavailable");
    EXPECT_TRUE(steam.is_initialized());
    // Status 1 left the service uninitialised, so this request made the second steamInitEx call. A
    // disabled overlay fails the request but not the initialisation.
    EXPECT_EQ(api->call_count("steamInitEx"), 2);

    api->overlay_enabled = true;
    EXPECT_TRUE(steam.open_web_page_in_overlay(STORE));
    EXPECT_EQ(steam.get_last_error(), "");
    EXPECT_EQ(api->opened_pages(), (std::vector<std::string>{STORE}));
    EXPECT_EQ(steam.get_current_game_language(), "schinese");

    api->remove_method("activateGameOverlayToWebPage");
    EXPECT_FALSE(steam.open_web_page_in_overlay(STORE));
    EXPECT_EQ(steam.get_last_error(), "Steam API does not expose ActivateGameOverlayToWebPage");
    // The page method is still missing here, yet the error names isOverlayEnabled, which shows
    // that the overlay check comes first.
    api->remove_method("isOverlayEnabled");
    EXPECT_FALSE(steam.open_web_page_in_overlay(STORE));
    EXPECT_EQ(steam.get_last_error(), "Steam API does not expose isOverlayEnabled");
    api->remove_method("getCurrentGameLanguage");
    EXPECT_EQ(steam.get_current_game_language(), "");
    EXPECT_EQ(steam.get_last_error(), "Steam API does not expose GetCurrentGameLanguage");
    // Both overlay methods are gone by now, so the error below shows that the object's validity is
    // checked ahead of them. The count of 2 shows that no new initialisation is tried.
    api->set_valid(false);
    EXPECT_FALSE(steam.open_web_page_in_overlay(STORE));
    EXPECT_EQ(steam.get_last_error(), "Steam API singleton became unavailable");
    EXPECT_EQ(api->call_count("steamInitEx"), 2);
}

}  // namespace
