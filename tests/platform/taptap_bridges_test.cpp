/*
 * Checks how the two TapTap bridges turn requests into calls on host objects, found on the web
 * page for the mini bridge and among the native singletons for the APK bridge. Two tests register
 * fakes after the bridge is built, which pins down that objects are looked up at call time.
 * Wrapped page ads are followed in both directions: calls go down to the page object, and its
 * events come back as on_load, on_error and on_close until the wrapper's node is freed.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scheduler.h"
#include "engine/ui/node.h"
#include "platform/host_object_node.h"
#include "platform/script_ad_node.h"
#include "platform/taptap_apk_bridge.h"
#include "platform/taptap_mini_bridge.h"
#include "platform_fixture.h"
#include "support/platform/fake_host_object.h"

namespace {

using eng::Json;
using lm::HostArgs;
using lm::HostValue;
using lm::TapTapApkBridge;
using lm::TapTapMiniBridge;
using lm::platform_testing::FakeHostObject;
using lm::platform_testing::FakePlatformEnvironment;

// A host page object whose listeners come and go through on.../off... methods, as a script page's do.
class PageAd : public FakeHostObject {
public:
    // Gives the page onLoad and offLoad, and the same pair for Error and Close. The lambdas copy
    // key because they run after the loop variable is gone; load, show and destroy are registered
    // without a handler.
    PageAd() {
        for (const char* name : {"Load", "Error", "Close"}) {
            const std::string key = name;
            method("on" + key, [this, key](const HostArgs& args) {
                // A second subscription replaces the first, and a call without arguments changes
                // nothing.
                if (!args.empty()) listeners[key] = args[0];
                return HostValue();
            });
            method("off" + key, [this, key](const HostArgs&) {
                listeners.erase(key);
                return HostValue();
            });
        }
        method("load");
        method("show");
        method("destroy");
    }
    // The host fires an event through the listener it was handed, if it still holds one.
    void fire(const std::string& key, const HostArgs& args = {}) {
        // Reads kept, not listeners, so an event reaches nobody until keep_listeners has been
        // called.
        if (const auto it = kept.find(key); it != kept.end() && it->second.is_callback()) it->second.callback()(args);
    }
    // What the host keeps even after an unsubscribe (a careless host).
    void keep_listeners() { kept = listeners; }

    // Live subscriptions, added by on... and erased by off...; kept is a snapshot that off...
    // leaves alone.
    std::map<std::string, HostValue> listeners;
    std::map<std::string, HostValue> kept;
};

class BridgeTest : public lm::platform_testing::PlatformTest {
protected:
    void web_build() {
        env = FakePlatformEnvironment(FakePlatformEnvironment::Build{false, true, false, false});
        env.tree = tree.get();
    }
};

TEST_F(BridgeTest, TheMiniBridgeUsesTheFirstInterfaceAndReportsThroughTheFallback) {
    web_build();
    auto tap = std::make_shared<FakeHostObject>();
    auto taptap = std::make_shared<FakeHostObject>();
    taptap->method("reportEvent");
    env.web.set("TapTap", taptap);
    TapTapMiniBridge bridge(env);
    // Neither tap nor reportAnalytics exists yet, so the call ends at TapTap's reportEvent.
    bridge.report_analytics("lm_x", Json{{"a", 1}});
    EXPECT_EQ(taptap->call_count("reportEvent"), 1);
    EXPECT_EQ(taptap->last_args("reportEvent")[0].text(), "lm_x");

    // Once tap is there it is preferred, and TapTap's count stays at 1. The request goes by name
    // this time and reaches the same operation as the method above.
    env.web.set("tap", tap);
    tap->method("reportAnalytics");
    bridge.call("report_analytics", {HostValue("lm_y"), HostValue(Json::object())});
    EXPECT_EQ(tap->call_count("reportAnalytics"), 1);
    EXPECT_EQ(taptap->call_count("reportEvent"), 1);
    EXPECT_EQ(bridge.login().member("reason").text(), "tap_login_unavailable");
}

TEST_F(BridgeTest, OutsideAWebBuildTheMiniBridgeMakesNothing) {
    auto tap = std::make_shared<FakeHostObject>();
    tap->method("createRewardedVideoAd", [](const HostArgs&) { return HostValue(std::make_shared<PageAd>()); });
    tap->method("reportAnalytics");
    env.web.set("tap", tap);
    TapTapMiniBridge bridge(env);
    EXPECT_FALSE(bridge.is_available());
    EXPECT_EQ(bridge.create_rewarded_video_ad(Json::object()), nullptr);
    bridge.report_analytics("e", Json::object());
    // The fake tap offers both methods, so an empty call list shows that the bridge stopped before
    // it touched the page object.
    EXPECT_TRUE(tap->calls().empty());
}

TEST_F(BridgeTest, AWrappedPageAdForwardsItsEventsUntilItsNodeIsFreed) {
    web_build();
    auto page = std::make_shared<PageAd>();
    auto tap = std::make_shared<FakeHostObject>();
    tap->method("createRewardedVideoAd", [page](const HostArgs&) { return HostValue(page); });
    env.web.set("tap", tap);
    TapTapMiniBridge bridge(env);

    const std::shared_ptr<lm::HostObject> ad = bridge.create_rewarded_video_ad(Json{{"adUnitId", "u"}});
    ASSERT_NE(ad, nullptr);
    // The wrapper subscribes to Load, Error and Close when it is created, before anyone connects
    // to it.
    EXPECT_EQ(page->listeners.size(), 3u);
    std::vector<std::string> seen;
    ad->connect("on_load", [&](const HostArgs&) { seen.push_back("load"); });
    ad->connect("on_close", [&](const HostArgs& args) { seen.push_back("close:" + args.at(0).member("isEnded").text()); });
    ad->connect("on_error", [&](const HostArgs& args) { seen.push_back("error:" + args.at(0).text()); });
    // Taken after the wrapper has subscribed and before its node is freed, so the host can still
    // fire into the wrapper once off... has emptied listeners.
    page->keep_listeners();
    ad->call("load");
    EXPECT_EQ(page->call_count("load"), 1);
    page->fire("Load");
    page->fire("Error", {HostValue("oops"), HostValue("dropped")});
    page->fire("Close", {HostValue(Json{{"isEnded", true}})});
    EXPECT_EQ(seen, (std::vector<std::string>{"load", "error:oops", "close:true"}));

    // Freed: unsubscribed from the page, and a listener the host still holds is inert.
    eng::Node* node = eng::ObjectDB::get_as<eng::Node>(ad->tree_node_id());
    ASSERT_NE(node, nullptr);
    node->queue_free();
    frame();
    EXPECT_TRUE(page->listeners.empty());
    EXPECT_FALSE(ad->is_valid());
    page->fire("Load");
    EXPECT_EQ(seen.size(), 3u);
    // After the free the wrapper also stops forwarding calls, so the page sees no show.
    ad->call("show");
    EXPECT_EQ(page->call_count("show"), 0);
}

TEST_F(BridgeTest, TheInterstitialWrapperClosesWithoutArguments) {
    web_build();
    auto page = std::make_shared<PageAd>();
    auto tap = std::make_shared<FakeHostObject>();
    tap->method("createInterstitialAd", [page](const HostArgs&) { return HostValue(page); });
    env.web.set("tap", tap);
    TapTapMiniBridge bridge(env);
    const HostValue ad = bridge.call("create_interstitial_ad", {HostValue(Json{{"adUnitId", "i"}})});
    ASSERT_TRUE(ad.is_object());
    // Starting at 99 tells a handler that did not run apart from one that ran with zero arguments.
    size_t close_args = 99;
    ad.object()->connect("on_close", [&](const HostArgs& args) { close_args = args.size(); });
    page->keep_listeners();
    page->fire("Close", {HostValue("ignored")});
    EXPECT_EQ(close_args, 0u);
}

TEST_F(BridgeTest, TheApkBridgeTriesItsNamesInOrder) {
    env = FakePlatformEnvironment(FakePlatformEnvironment::Build{true, false, false, false});
    TapTapApkBridge bridge(env);
    EXPECT_FALSE(bridge.is_available());
    EXPECT_EQ(bridge.login().member("reason").text(), "taptap_apk_sdk_unavailable");

    auto sdk = std::make_shared<FakeHostObject>();
    auto ads = std::make_shared<FakeHostObject>();
    auto made = std::make_shared<FakeHostObject>();
    sdk->method("reportEvent");
    // The first name answers with a string, which is no object, so the bridge goes on to
    // createRewardedVideoAd and returns made.
    ads->method("create_rewarded_video_ad", [](const HostArgs&) { return HostValue(Json("not an object")); });
    ads->method("createRewardedVideoAd", [made](const HostArgs&) { return HostValue(made); });
    env.singletons.register_singleton("TapSDKBridge", sdk);
    env.singletons.register_singleton("TapAdBridge", ads);

    EXPECT_EQ(bridge.sdk_object(), sdk);
    EXPECT_EQ(bridge.create_rewarded_video_ad(Json::object()), made);
    EXPECT_EQ(bridge.create_interstitial_ad(Json::object()), nullptr);
    bridge.report_analytics("e", Json::object());
    EXPECT_EQ(sdk->call_count("reportEvent"), 1);
    // The reason differs from the earlier one because the SDK object is now found but has no login
    // method.
    EXPECT_EQ(bridge.login().member("reason").text(), "taptap_apk_login_unavailable");
    EXPECT_FALSE(bridge.has_method("vibrate_short"));
}

}  // namespace
