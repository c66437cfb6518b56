/*
 * Runs the analytics service on a fake platform and checks what each event turns into on its way
 * out. An event is kept in the service's own recent list, reported to the platform, and in some
 * cases translated into differently named events for the Gravity object on the page. The fixture
 * starts the platform first and the analytics after it, then drives both by frames, because ad
 * callbacks arrive only when the fake host delivers them. Tests that look at ads clear both lists
 * first, so that startup events do not mix in.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "platform/analytics_service.h"
#include "platform/platform_service.h"
#include "platform_fixture.h"
#include "support/platform/fake_bridge_service.h"
#include "support/platform/fake_web_bridge.h"
#include "support/platform/scripted_ad.h"

namespace {

using eng::Json;
using lm::AnalyticsService;
using lm::PlatformService;
using lm::platform_testing::FakeAdHost;
using lm::platform_testing::FakeBridgeService;
using lm::platform_testing::FakeHostObject;
using lm::platform_testing::FakePlatformEnvironment;
using lm::platform_testing::ScriptedAd;
using Names = std::vector<std::string>;

// Names no platform: the "tt" app id is what makes this a Douyin profile. The app id and title
// also reappear in the parameters of tracked events.
constexpr const char* GRAVITY_PROFILE =
    R"({"app_id": "tt123", "title": "T", "gravity": {"enabled": true}, "ads": {"interstitial": "unit-i"}})";

class AnalyticsTest : public lm::platform_testing::PlatformTest {
protected:
    // A Douyin web build: the ad host as the SDK root, a Gravity object on the page, GM access off.
    void start_douyin(const std::string& profile) {
        // Assigning a new environment discards the old one's contents, so the tree and the page
        // objects are set after it and before the platform starts.
        env = FakePlatformEnvironment(FakePlatformEnvironment::Build{false, true, false, false});
        env.tree = tree.get();
        env.web.set("__lumatra_gravity", gravity);
        put_douyin_root(host);
        use_profile(profile);
        start_platform();
        platform->set_gm_access_override_for_tests(false);
        start_analytics();
    }
    void start_analytics() {
        // The registry owns the service; the fixture keeps only a plain pointer to it.
        analytics = eng::ServiceRegistry::main().add(AnalyticsService::SERVICE_NAME,
                                                     std::make_unique<AnalyticsService>());
        analytics->start();
        frame();  // the subscription comes at the end of the frame
    }
    Json finish(eng::Task<Json>& request) {
        // A round hands over the host's pending callbacks and then runs a frame for the waiting
        // task to go on. The limit of 20 turns a request that never completes into a failed check
        // instead of a hang.
        for (int i = 0; i < 20 && !request.done(); ++i) {
            host->deliver_all();
            frame();
        }
        EXPECT_TRUE(request.done());
        return request.result();
    }
    // Keeps the order and any repeats, so comparing the lists checks the sequence as well as the
    // names.
    static Names names(const Json& events) {
        Names out;
        for (const Json& e : events) out.push_back(e["event"].get<std::string>());
        return out;
    }

    std::shared_ptr<FakeAdHost> host = std::make_shared<FakeAdHost>();
    // The object needs a "track" method from the start; its call count shows whether an event
    // really reached the page.
    std::shared_ptr<FakeHostObject> gravity = [] {
        auto g = std::make_shared<FakeHostObject>();
        g->method("track");
        return g;
    }();
    AnalyticsService* analytics = nullptr;
};

TEST_F(AnalyticsTest, ACompletedRewardedAdOnTheHostGivesItsEventsAndTheHostAnalyticsOnes) {
    start_douyin(GRAVITY_PROFILE);
    // Startup has already reported events of its own, and the exact lists below would include
    // them.
    platform->clear_reported_events();
    analytics->clear_recent_events();

    eng::Task<Json> request = platform->show_rewarded_ad_by_name("ITEM_BUY");
    ASSERT_TRUE(finish(request)["ok"].get<bool>());

    EXPECT_EQ(names(analytics->get_recent_events()), (Names{"lm_ad_request", "lm_ad_shown", "lm_ad_result"}));
    const Json last = analytics->get_recent_events().back()["params"];
    EXPECT_EQ(last, (Json{{"placement", "ITEM_BUY"}, {"ad_type", "rewarded"}, {"success", true}, {"app_id", "tt123"},
                          {"profile_title", "T"}, {"platform", "douyin"}}));
    // Three events yield only two for the host's analytics, because the request of a rewarded ad
    // has no counterpart there.
    EXPECT_EQ(names(platform->get_reported_gravity_events()), (Names{"AdShow_custom", "Ad_complete"}));
    // The placement id is replaced by its display name; the host's analytics do not see "ITEM_BUY"
    // here.
    EXPECT_EQ(platform->get_reported_gravity_events()[1]["params"], (Json{{"Ad_Name", "免费商品广告"}}));
    // Delivered to the SDK root's analytics operation when it has one; here it has none.
    EXPECT_EQ(host->call_count("report_analytics"), 0);
}

TEST_F(AnalyticsTest, StartReportsTheAppStartAndRuntimeReadyWithItsAchievement) {
    // Has to be added before the start, because the two reports counted below are sent while the
    // services come up.
    host->method("report_analytics");
    start_douyin(GRAVITY_PROFILE);
    EXPECT_EQ(names(platform->get_reported_events()), (Names{"lm_app_start", "lm_runtime_ready"}));
    // The start event carries the platform alone, without the app id and title that tracked events
    // get.
    EXPECT_EQ(platform->get_reported_events()[0]["params"], (Json{{"platform", "douyin"}}));
    EXPECT_EQ(host->call_count("report_analytics"), 2);
    // lm_app_start has no counterpart in the host's analytics, so the single achievement belongs
    // to lm_runtime_ready.
    EXPECT_EQ(names(platform->get_reported_gravity_events()), (Names{"Achievement"}));
    EXPECT_EQ(gravity->call_count("track"), 1);
    EXPECT_TRUE(analytics->is_subscribed());
}

TEST_F(AnalyticsTest, FailedAdsAndInterstitialsMapAsTheirTablesSay) {
    start_douyin(GRAVITY_PROFILE);
    platform->clear_reported_events();
    analytics->clear_recent_events();

    // The script is queued before the ad is requested, so the next ad ends as cancelled by the
    // user.
    host->queue_script({ScriptedAd::Ending::CANCELED});
    eng::Task<Json> canceled = platform->show_rewarded_ad_by_name("REPAIR");
    finish(canceled);
    const Json result = analytics->get_recent_events().back();
    EXPECT_EQ(result["event"], "lm_ad_result");
    EXPECT_EQ(result["params"]["success"], false);
    EXPECT_EQ(result["params"]["reason"], "user_canceled");
    // The ad was shown but not completed, so the show event stays and "Ad_complete" is absent.
    EXPECT_EQ(names(platform->get_reported_gravity_events()), (Names{"AdShow_custom"}));

    platform->clear_reported_events();
    analytics->clear_recent_events();
    platform->show_interstitial_ad_by_name("HIGH_ACTIVITY_INTERSTITIAL");
    // Nothing is returned here to wait for, so a fixed number of rounds lets the interstitial
    // finish.
    for (int i = 0; i < 5; ++i) {
        host->deliver_all();
        frame();
    }
    // Unlike a rewarded ad, an interstitial records no lm_ad_shown; its request and result lead to
    // one host event.
    EXPECT_EQ(names(analytics->get_recent_events()), (Names{"lm_ad_request", "lm_ad_result"}));
    EXPECT_EQ(analytics->get_recent_events()[1]["params"]["success"], true);
    EXPECT_EQ(names(platform->get_reported_gravity_events()), (Names{"Ad_interstitial"}));
    EXPECT_EQ(platform->get_reported_gravity_events()[0]["params"]["Ad_Name"], "高活跃插屏广告");
}

TEST_F(AnalyticsTest, TrackCleansNamesStampsTheBuildAndKeepsTheLast300) {
    use_profile(R"({"app_id": "a1", "title": "Title"})");
    start_platform();
    start_analytics();
    analytics->clear_recent_events();
    platform->clear_reported_events();

    // The name is trimmed and put in lower case. The caller's "platform" loses to the build's own
    // value, while the unrelated "x" survives.
    analytics->track("  LM_Ad_Request ", Json{{"platform", "mine"}, {"x", 1}});
    // Nothing is left of this name after trimming, so the event is dropped and the list still
    // holds one entry.
    analytics->track("   ");
    ASSERT_EQ(analytics->get_recent_events().size(), 1u);
    EXPECT_EQ(analytics->get_recent_events()[0],
              (Json{{"event", "lm_ad_request"},
                    {"params", Json{{"platform", "pc_windows"}, {"x", 1}, {"app_id", "a1"}, {"profile_title", "Title"}}}}));
    // Gravity is off in this profile: nothing for the host's analytics.
    EXPECT_TRUE(platform->get_reported_gravity_events().empty());

    // Together with the event above this makes 301. The service's list drops only the oldest, so
    // e0 comes first. The platform's list starts at e100, which means it holds the last 200, e100
    // to e299.
    for (int i = 0; i < 300; ++i) analytics->track("e" + std::to_string(i));
    const Json kept = analytics->get_recent_events();
    EXPECT_EQ(kept.size(), AnalyticsService::MAX_EVENTS);
    EXPECT_EQ(kept.front()["event"], "e0");
    const Json reported = platform->get_reported_events();
    EXPECT_EQ(reported.size(), PlatformService::MAX_REPORTED_EVENTS);
    EXPECT_EQ(reported.front()["event"], "e100");
}

TEST_F(AnalyticsTest, HostAnalyticsOnATapTapMiniGameAreKeptButReachNoHost) {
    env = FakePlatformEnvironment(FakePlatformEnvironment::Build{false, true, false, false});
    env.tree = tree.get();
    env.web.set("__lumatra_gravity", gravity);
    auto bridge = std::make_unique<FakeBridgeService>();
    bridge->method("report_analytics");
    // Ownership moves to the registry, so the returned pointer is kept for counting calls. The
    // bridge is registered before the platform starts.
    FakeBridgeService* raw = eng::ServiceRegistry::main().add(PlatformService::TAPTAP_MINI_BRIDGE_NAME, std::move(bridge));
    use_profile(R"({"platform_id": "taptap_mini", "gravity": {"enabled": true}})");
    start_platform();
    ASSERT_EQ(platform->platform_id(), "taptap_mini");
    start_analytics();
    EXPECT_EQ(names(platform->get_reported_gravity_events()), (Names{"Achievement"}));
    // The page has a Gravity object and the profile enables it, yet on this platform the
    // achievement is only recorded, not sent.
    EXPECT_EQ(gravity->call_count("track"), 0);
    EXPECT_EQ(raw->call_count("report_analytics"), 2);  // app start and runtime ready
}

TEST(AnalyticsLabels, PlacementsHaveTheirHostNames) {
    // "UNKNOWN" and "REVIVE" have no label of their own and share the general one, so a new
    // placement without an entry still gets a readable name.
    const std::pair<const char*, const char*> rows[] = {
        {"ENTRY_FEE", "门票减免广告"},   {"ITEM_REFRESH", "刷新商店广告"}, {"CALL_COLLECTOR", "呼叫藏家广告"},
        {"CLEARANCE_SALE", "清仓出售广告"}, {"RENT_RESCUE", "租金救援广告"}, {"UNKNOWN", "澄澜翡阁广告"},
        {"REVIVE", "澄澜翡阁广告"},
    };
    for (const auto& [placement, label] : rows) EXPECT_EQ(AnalyticsService::placement_label(placement), label);
    EXPECT_TRUE(AnalyticsService::gravity_events_for("lm_ad_request", Json{{"ad_type", "rewarded"}}).empty());
    EXPECT_TRUE(AnalyticsService::gravity_events_for("lm_app_start", Json::object()).empty());
}

}  // namespace
