/*
 * Checks which platform id the service settles on from the build flags, the build profile and the
 * host root, and what follows from it for GM access, host ads and vibration. The id is fixed when
 * the service starts, so the tests first arrange env, profile, tree and registry and then call
 * start_platform(), once more after each change of host. Table-driven tests reset what one row
 * would otherwise leave for the next. One test looks at the real system environment instead of the
 * fake.
 */
#include "platform/platform_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/file_system.h"
#include "platform/platform_environment.h"
#include "platform_fixture.h"
#include "services/save_service.h"
#include "support/platform/fake_bridge_service.h"
#include "support/platform/fake_host_object.h"

namespace {

using lm::PlatformService;
using lm::platform_testing::FakeAdHost;
using lm::platform_testing::FakeBridgeService;
using lm::platform_testing::FakeHostObject;
using lm::platform_testing::FakePlatformEnvironment;
using lm::platform_testing::PlatformTest;

using Build = FakePlatformEnvironment::Build;
// The flags stand for android, web, windows and desktop, in that order. A plain desktop build
// reports pc_windows just as a windows build does, as the rows below show.
constexpr Build DESKTOP{false, false, false, true};
constexpr Build WINDOWS{false, false, true, false};
constexpr Build ANDROID{true, false, false, false};
constexpr Build WEB{false, true, false, false};
constexpr Build NEITHER{false, false, false, false};

struct DetectionRow {
    const char* name;
    Build build;
    const char* profile;  // the profile file ("" none: the built-in profile); nullptr: no profile service
    bool douyin_root;
    const char* platform_id;
    bool gm;
};

// A profile can only choose an id that fits the build. Desktop accepts taptap_pc but ignores
// douyin, even with a root present; android accepts taptap_apk but ignores taptap_mini. On the web
// taptap_mini wins over a tt root, while douyin needs the root and cannot be had by profile alone.
const DetectionRow DETECTION_ROWS[] = {
    {"desktop without a profile file", DESKTOP, "", false, "pc_windows", true},
    {"desktop marked taptap_pc", DESKTOP, R"({"platform_id": "taptap_pc"})", false, "taptap_pc", true},
    {"desktop marked douyin", DESKTOP, R"({"platform_id": "douyin"})", true, "pc_windows", true},
    {"windows with an empty profile", WINDOWS, "{}", false, "pc_windows", true},
    {"android marked taptap_mini", ANDROID, R"({"platform_id": "taptap_mini"})", false, "android", false},
    {"android marked taptap_apk", ANDROID, R"({"platform_id": "taptap_apk"})", false, "taptap_apk", false},
    {"web with the tt object and a desktop profile", WEB, "", true, "douyin", false},
    {"web without the tt object marked douyin", WEB, R"({"platform_id": "douyin"})", false, "web", true},
    {"web marked taptap_mini with the tt object", WEB, R"({"platform_id": "taptap_mini"})", true, "taptap_mini",
     false},
    {"neither android, web nor desktop", NEITHER, "{}", false, "editor", true},
    {"desktop without a build profile service", DESKTOP, nullptr, false, "pc_windows", true},
};

TEST_F(PlatformTest, DetectionFollowsTheBuildTheProfileAndTheHostRoot) {
    for (const DetectionRow& row : DETECTION_ROWS) {
        // Each row gets an empty registry and a new tree, otherwise a root or profile service from
        // an earlier row would decide this one. The services go before the tree is replaced, so
        // none outlives the tree it was started on.
        eng::ServiceRegistry::main().clear();
        tree = std::make_unique<eng::SceneTree>(eng::Scheduler::main());
        env.tree = tree.get();
        env.build = row.build;
        if (row.profile) {
            use_profile(row.profile);
        } else {
            // An earlier row's profile file would still be on disk, so it is removed for the row
            // that runs without a profile service.
            eng::FileSystem::remove_file(config_path("runtime_build_profile.json"));
        }
        if (row.douyin_root) put_douyin_root(std::make_shared<FakeAdHost>());
        PlatformService& service = start_platform();
        EXPECT_EQ(service.platform_id(), row.platform_id) << row.name;
        EXPECT_EQ(service.is_gm_access_enabled(), row.gm) << row.name;
        // Host ads follow the detected id, not the profile's wish: the android row marked
        // taptap_mini ends as android and so expects none.
        EXPECT_EQ(service.has_host_ads(), service.platform_id() == "douyin" || service.platform_id() == "taptap_mini" ||
                                              service.platform_id() == "taptap_apk")
            << row.name;
    }
}

TEST_F(PlatformTest, BeforeDetectionThePlatformIsTheEditor) {
    // Built directly rather than through start_platform(), so no detection has run and the id is
    // still the initial one.
    PlatformService service(env);
    EXPECT_EQ(service.platform_id(), "editor");
}

TEST_F(PlatformTest, TheLinuxDesktopEnvironmentHasNoHostAtAll) {
    // This is the real environment, so the expectations hold for a Linux desktop build only. The
    // bridge and the singleton registry exist there too, but they answer each of these lookups
    // with null or false.
    lm::PlatformEnvironment& system = lm::PlatformEnvironment::system();
    EXPECT_FALSE(system.is_web_build());
    EXPECT_FALSE(system.is_android_build());
    EXPECT_TRUE(system.is_desktop_build());
    for (const char* name : {"tt", "__lumatra_gravity", "__lumatra_vemu", "VemuSDK", "tap", "TapTap"}) {
        EXPECT_EQ(system.web_bridge().get_interface(name), nullptr) << name;
    }
    EXPECT_FALSE(system.native_singletons().has_singleton("Steam"));
    EXPECT_EQ(system.root_host_object("tt"), nullptr);
}

struct GmRow {
    const char* name;
    const char* channel_name;  // where the channel SDK bridge sits (nullptr: none)
    int channel_answer;        // -1 nothing, 0 false, 1 true
    int vemu_flag;             // -1 no VemuSDK, 0 false, 1 true
    bool gm;
};

const GmRow DOUYIN_GM_ROWS[] = {
    {"the bridge's false beats the property", "__lumatra_vemu", 0, 1, false},
    {"a bridge that answers nothing leaves it to the property", "__lumatra_vemu", -1, 1, true},
    {"the analytics object can serve as the bridge", "__lumatra_gravity", 1, 0, true},
    {"the older bridge name is tried last", "__mirewick_vemu", 1, -1, true},
    {"no bridge and the property on", nullptr, -1, 1, true},
    {"no bridge and no property", nullptr, -1, -1, false},
};

TEST_F(PlatformTest, GmAccessOnDouyinAsksTheChannelBridgeBeforeTheSdkProperty) {
    for (const GmRow& row : DOUYIN_GM_ROWS) {
        // A fresh environment drops the web objects of the row before, so a bridge or SDK set
        // there cannot answer here.
        env = FakePlatformEnvironment(WEB);
        env.tree = tree.get();
        // Unlike env, the tree lives on through all rows, so the root is added in the first one
        // only.
        if (!tree->root()->find_child("tt")) put_douyin_root(std::make_shared<FakeAdHost>());
        if (row.channel_name) {
            auto channel = std::make_shared<FakeHostObject>();
            const int answer = row.channel_answer;
            channel->method("isGmAccessEnabled", [answer](const lm::HostArgs&) {
                // An empty value is not the same as false. With the property on in both, the first
                // row answers false and ends without access, while the second answers nothing and
                // the property grants it.
                return answer < 0 ? lm::HostValue() : lm::HostValue(eng::Json(answer == 1));
            });
            env.web.set(row.channel_name, channel);
        }
        if (row.vemu_flag >= 0) {
            auto sdk = std::make_shared<FakeHostObject>();
            sdk->prop("__lumatraGmAccess", lm::HostValue(eng::Json(row.vemu_flag == 1)));
            env.web.set("VemuSDK", sdk);
        }
        PlatformService& service = start_platform();
        ASSERT_EQ(service.platform_id(), "douyin") << row.name;
        EXPECT_EQ(service.is_gm_access_enabled(), row.gm) << row.name;
    }
}

TEST_F(PlatformTest, TheTestOverrideDecidesUntilCleared) {
    PlatformService& service = start_platform();
    service.set_gm_access_override_for_tests(false);
    EXPECT_FALSE(service.is_gm_access_enabled());
    // Clearing goes back to the computed answer, which is true on the default desktop, rather than
    // keeping the last override.
    service.clear_gm_access_override_for_tests();
    EXPECT_TRUE(service.is_gm_access_enabled());
}

TEST_F(PlatformTest, VibrationReachesOnlyAHostThatOffersIt) {
    // Desktop: counted, no host.
    PlatformService& desktop = start_platform();
    desktop.vibrate_short();
    EXPECT_EQ(desktop.get_vibrate_short_request_count_for_tests(), 1);
    // The second argument keeps the change out of the save. While vibration is off a request is
    // dropped before it is counted, so the count stays 1.
    desktop.set_vibration_enabled(false, false);
    desktop.vibrate_short();
    EXPECT_EQ(desktop.get_vibrate_short_request_count_for_tests(), 1);

    // TapTap package: its bridge has no vibration, so nothing is called.
    env.build = ANDROID;
    use_profile(R"({"platform_id": "taptap_apk"})");
    // Registered before the service starts, under the name the real bridge uses, so an attempt to
    // vibrate through it would show up in calls().
    auto* apk = eng::ServiceRegistry::main().add("TapTapApkBridge", std::make_unique<FakeBridgeService>());
    PlatformService& package = start_platform();
    package.vibrate_short();
    EXPECT_EQ(package.get_vibrate_short_request_count_for_tests(), 1);
    EXPECT_TRUE(apk->calls().empty());

    // Douyin: the root's own spelling first, else the host page's "tt".
    env.build = WEB;
    auto root = std::make_shared<FakeAdHost>(FakeAdHost::Options{true, false, "vibrateShort"});
    put_douyin_root(root);
    auto page = std::make_shared<FakeHostObject>();
    page->method("vibrateShort");
    env.web.set("tt", page);
    use_profile("");
    PlatformService& douyin = start_platform();
    douyin.vibrate_short();
    EXPECT_EQ(root->call_count("vibrateShort"), 1);
    EXPECT_EQ(page->call_count("vibrateShort"), 0);
    root->remove_method("vibrateShort");
    // The same service instance now falls through to the page, so the root's method is looked up
    // on each request and not remembered from the first one.
    douyin.vibrate_short();
    EXPECT_EQ(page->call_count("vibrateShort"), 1);
}

TEST_F(PlatformTest, TheVibrationSwitchComesFromTheMetaSaveAndGoesBack) {
    testing_support::TempDir user;
    const std::string previous = eng::FileSystem::user_data_dir();
    // The user data directory is global to the process. It points to a temporary folder here so
    // the test's save stays apart, and must be put back for later tests.
    eng::FileSystem::set_user_data_dir_for_tests(user.path());
    {
        // The save service has to be registered before the platform starts, because the switch is
        // read from it there.
        auto* saves =
            eng::ServiceRegistry::main().add(lm::SaveService::SERVICE_NAME, std::make_unique<lm::SaveService>());
        ASSERT_TRUE(saves->set_vibration_enabled(false));
        PlatformService& service = start_platform();
        EXPECT_FALSE(service.is_vibration_enabled());
        service.set_vibration_enabled(true);
        EXPECT_TRUE(saves->is_vibration_enabled());
        // With false as second argument only the running service changes; the save keeps the true
        // written just before.
        service.set_vibration_enabled(false, false);
        EXPECT_TRUE(saves->is_vibration_enabled());
    }
    // Services are destroyed while the temporary directory is still set. That leaves platform
    // dangling, so it is nulled before the old directory returns.
    eng::ServiceRegistry::main().clear();
    platform = nullptr;
    eng::FileSystem::set_user_data_dir_for_tests(previous);
}

}  // namespace
