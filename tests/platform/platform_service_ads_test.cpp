/*
 * Runs the rewarded and interstitial ads of PlatformService against a scripted host and compares
 * both the answers and the order of the signals in the journal. A rewarded request is a task:
 * deliver_all() releases the host's pending events and frame() lets the service act on them, until
 * the task answers. An interstitial answers inside the call and reports what happens later by
 * signal. Beside the answer, the tests check that a finished flow leaves no live ad, no mask and
 * no active flag.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "platform/platform_service.h"
#include "platform/rewarded_ad_preparing_mask.h"
#include "platform_fixture.h"
#include "support/platform/fake_bridge_service.h"
#include "support/platform/scripted_ad.h"

namespace {

using eng::Json;
using lm::PlatformService;
using lm::platform_testing::FakeAdHost;
using lm::platform_testing::FakeBridgeService;
using lm::platform_testing::FakePlatformEnvironment;
using lm::platform_testing::ScriptedAd;
using Journal = std::vector<std::string>;
using Ending = ScriptedAd::Ending;

// Builds the answer a test expects. The gm and reason keys are added only when given, and the
// comparison covers the whole object, so an unexpected reason or GM mark in the service's answer
// fails the test as well.
Json result(const char* placement, bool ok, bool mock, const char* reason = nullptr, bool gm = false) {
    Json r{{"ok", ok}, {"placement", placement}, {"mock", mock}};
    if (gm) r["gm"] = true;
    if (reason) r["reason"] = reason;
    return r;
}

class AdTest : public lm::platform_testing::PlatformTest {
protected:
    // A Douyin web build with the ad host as the SDK root and GM access off.
    PlatformService& start_douyin(const std::string& profile = "") {
        // The environment, the SDK root and the profile are all in place before start_platform(),
        // which builds the service from env and starts it. The new environment needs its tree
        // pointer set again.
        env = FakePlatformEnvironment(FakePlatformEnvironment::Build{false, true, false, false});
        env.tree = tree.get();
        put_douyin_root(host);
        use_profile(profile);
        PlatformService& service = start_platform();
        EXPECT_EQ(service.platform_id(), "douyin");
        EXPECT_FALSE(service.is_gm_access_enabled());
        return service;
    }
    // Frames with the host delivering its events between them, until the request answers.
    Json finish(eng::Task<Json>& request, int max_frames = 20) {
        for (int i = 0; i < max_frames && !request.done(); ++i) {
            // Events go out before the frame, so the service can react to them in the same round.
            // Twenty rounds move the clock only 320 ms, far from any ad time-out, so a request
            // that ends here was ended by the host's events.
            host->deliver_all();
            frame();
        }
        EXPECT_TRUE(request.done());
        return request.result();
    }
    bool mask_present() const { return tree->root()->find_child(PlatformService::REWARDED_AD_PREPARING_MASK_NAME); }

    std::shared_ptr<FakeAdHost> host = std::make_shared<FakeAdHost>();
};

TEST_F(AdTest, OnTheDesktopEveryAdIsAnImmediateGmMock) {
    PlatformService& service = start_platform();
    clock.advance_msec(1234);
    eng::Task<Json> rewarded = service.show_rewarded_ad_by_name("shop_refresh");
    // Done without a single frame, as a mock waits for no host.
    ASSERT_TRUE(rewarded.done());
    EXPECT_EQ(rewarded.result(), result("shop_refresh", true, true, nullptr, true));
    EXPECT_EQ(journal, (Journal{"requested:shop_refresh", "shown:shop_refresh", "completed:shop_refresh"}));
    EXPECT_EQ(service.last_rewarded_ad_msec(), eng::Clock::ticks_msec());
    EXPECT_FALSE(mask_present());

    journal.clear();
    // A blank placement name is reported as UNKNOWN, both in the answer and in the signals.
    EXPECT_EQ(service.show_interstitial_ad_by_name("  "), result("UNKNOWN", true, true, nullptr, true));
    EXPECT_EQ(journal, (Journal{"i_requested:UNKNOWN", "i_shown:UNKNOWN"}));
    EXPECT_EQ(service.last_interstitial_placement(), "UNKNOWN");
    EXPECT_EQ(service.mock_ad_count(), 1);
    EXPECT_EQ(service.mock_interstitial_count(), 1);

    // Without GM access a platform without host ads still mocks, without the mark.
    service.set_gm_access_override_for_tests(false);
    eng::Task<Json> plain = service.show_rewarded_ad(PlatformService::AdPlacement::RENT_RESCUE);
    EXPECT_EQ(plain.result(), result("RENT_RESCUE", true, true));
}

// One scripted course of a host ad, with the answer and the exact signal order it must lead to.
struct RewardedRow {
    const char* name;
    ScriptedAd::Script script;
    Json expected;
    Journal journal;
};

// Must stay above REWARDED_ROWS: both are initialized in the order they are written, and the rows
// copy this journal.
const Journal ENDED_JOURNAL{"requested:REVIVE", "shown:REVIVE", "completed:REVIVE", "result_ready"};

// An empty script plays to its end, and each other row changes one thing about it. Rows without a
// shown signal fail before the ad is on screen. When all events arrive inside load(), the
// completion is journaled first and shown comes last, after result_ready.
const RewardedRow REWARDED_ROWS[] = {
    {"played to its end", {}, result("REVIVE", true, false), ENDED_JOURNAL},
    {"closed early", {Ending::CANCELED}, result("REVIVE", false, false, "user_canceled"),
     {"requested:REVIVE", "shown:REVIVE", "failed:REVIVE:user_canceled", "result_ready"}},
    {"closed without info", {Ending::CLOSED_WITHOUT_INFO}, result("REVIVE", false, false, "user_canceled"),
     {"requested:REVIVE", "shown:REVIVE", "failed:REVIVE:user_canceled", "result_ready"}},
    {"close info as an object", {.close_info_as_object = true}, result("REVIVE", true, false), ENDED_JOURNAL},
    {"error while loading", {Ending::ERROR_ON_LOAD}, result("REVIVE", false, false, "ad_error"),
     {"requested:REVIVE", "failed:REVIVE:ad_error", "result_ready"}},
    {"loaded ad that cannot be shown", {.has_show = false}, result("REVIVE", false, false, "ad_unavailable"),
     {"requested:REVIVE", "failed:REVIVE:ad_unavailable", "result_ready"}},
    {"every event inside load", {.events_inside_load = true}, result("REVIVE", true, false),
     {"requested:REVIVE", "completed:REVIVE", "result_ready", "shown:REVIVE"}},
    {"an ad without load counts as loaded", {.has_load = false}, result("REVIVE", true, false), ENDED_JOURNAL},
};

TEST_F(AdTest, EveryRewardedOutcomeOfTheHostAdEndsTheFlowCleanly) {
    PlatformService& service = start_douyin();
    // All rows share one service and one host, so anything left over from one ending, such as a
    // set flow flag, would disturb the next row too.
    for (const RewardedRow& row : REWARDED_ROWS) {
        journal.clear();
        host->queue_script(row.script);
        eng::Task<Json> request = service.show_rewarded_ad_by_name("REVIVE");
        EXPECT_EQ(finish(request), row.expected) << row.name;
        EXPECT_EQ(journal, row.journal) << row.name;
        // back() is the ad made for this row. It must be destroyed after failures as well as after
        // a full play.
        EXPECT_TRUE(host->rewarded_ads().back()->destroyed()) << row.name;
        EXPECT_FALSE(service.is_rewarded_flow_active()) << row.name;
        EXPECT_FALSE(mask_present()) << row.name;
    }
}

TEST_F(AdTest, TheMaskCoversTheScreenWhileTheHostAdRuns) {
    PlatformService& service = start_douyin();
    eng::Task<Json> request = service.show_rewarded_ad_by_name("ITEM_BUY");
    frame();
    // A null result means either that no node has the name or that it has another type, so the
    // assertion covers both.
    auto* mask = dynamic_cast<lm::RewardedAdPreparingMask*>(
        tree->root()->find_child(PlatformService::REWARDED_AD_PREPARING_MASK_NAME));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(service.preparing_mask(), mask);
    EXPECT_EQ(mask->z_index(), 4096);
    EXPECT_EQ(mask->size(), tree->viewport_size());
    host->deliver_all();  // loaded: the host's own ad is on screen, and the mask stays
    frame();
    EXPECT_TRUE(mask_present());
    // finish() delivers the close that is still pending with the host, and only then does the mask
    // go.
    EXPECT_EQ(finish(request), result("ITEM_BUY", true, false));
    EXPECT_FALSE(mask_present());
}

TEST_F(AdTest, APackageWithoutAdObjectsShowsAndRemovesTheMaskInOneRequest) {
    env = FakePlatformEnvironment(FakePlatformEnvironment::Build{true, false, false, false});
    env.tree = tree.get();
    use_profile(R"({"platform_id": "taptap_apk"})");
    // The bridge is registered before the service starts, so it is there when the service first
    // looks for it.
    eng::ServiceRegistry::main().add(PlatformService::TAPTAP_APK_BRIDGE_NAME,
                                     std::make_unique<FakeBridgeService>(FakeAdHost::Options{false}));
    PlatformService& service = start_platform();
    ASSERT_EQ(service.platform_id(), "taptap_apk");
    Journal mask_events;
    // The mask comes and goes within one call, so looking for it afterwards would find nothing
    // either way. The tree's signals record both moments.
    tree->node_added.connect([&](eng::Node* n) {
        if (n->name() == PlatformService::REWARDED_AD_PREPARING_MASK_NAME) mask_events.push_back("added");
    });
    tree->node_removed.connect([&](eng::Node* n) {
        if (n->name() == PlatformService::REWARDED_AD_PREPARING_MASK_NAME) mask_events.push_back("removed");
    });
    eng::Task<Json> request = service.show_rewarded_ad_by_name("REPAIR");
    ASSERT_TRUE(request.done());
    EXPECT_EQ(request.result(), result("REPAIR", false, false, "ad_unavailable"));
    EXPECT_EQ(mask_events, (Journal{"added", "removed"}));
    EXPECT_FALSE(service.is_rewarded_flow_active());
}

TEST_F(AdTest, ASecondRequestDuringAFlowIsRefusedAndTheFirstGoesOn) {
    // An interstitial unit is configured so that the refusal below can only come from the running
    // rewarded flow and not from a missing unit.
    PlatformService& service = start_douyin(R"({"ads": {"interstitial": ["unit-i"]}})");
    eng::Task<Json> first = service.show_rewarded_ad_by_name("APPRAISAL");
    frame();
    // Moves the clock so that the two requests get different times. The refused request still
    // updates last_rewarded_ad_msec, which the comparison below proves.
    clock.advance_msec(500);
    const int64_t before = service.last_rewarded_ad_msec();
    eng::Task<Json> second = service.show_rewarded_ad_by_name("APPRAISAL");
    ASSERT_TRUE(second.done());
    EXPECT_EQ(second.result(), result("APPRAISAL", false, false, "ad_in_flight"));
    EXPECT_GT(service.last_rewarded_ad_msec(), before);
    EXPECT_EQ(service.show_interstitial_ad_by_name("HIGH_ACTIVITY"),
              result("HIGH_ACTIVITY", false, false, "rewarded_ad_active"));
    EXPECT_EQ(finish(first), result("APPRAISAL", true, false));
    // The refused request never reached the host, so only the first one's ad was made.
    EXPECT_EQ(host->rewarded_ads().size(), 1u);
}

TEST_F(AdTest, RewardedUnitsComeFromTheProfileOrThePlaceholder) {
    PlatformService& service = start_douyin();
    eng::Task<Json> placeholder = service.show_rewarded_ad_by_name("REVIVE");
    finish(placeholder);
    EXPECT_EQ(host->rewarded_ads().back()->unit_id(), "__test_ad_unit_id__");

    // The profile service is replaced while the platform service keeps running. The next request
    // already uses the new list, so the unit is looked up for each request, and the first entry is
    // taken.
    use_profile(R"({"ads": {"rewarded": ["unit-a", "unit-b"]}})");
    eng::Task<Json> listed = service.show_rewarded_ad_by_name("REVIVE");
    finish(listed);
    EXPECT_EQ(host->rewarded_ads().back()->unit_id(), "unit-a");
}

TEST_F(AdTest, InterstitialsAnswerAtOnceAndReportLaterErrorsBySignal) {
    PlatformService& service = start_douyin();
    // Unlike a rewarded ad, an interstitial does not fall back to the placeholder when the profile
    // names no unit: it fails before any host ad is made.
    EXPECT_EQ(service.show_interstitial_ad_by_name("DAILY_SETTLEMENT"),
              result("DAILY_SETTLEMENT", false, false, "ad_unit_missing"));
    EXPECT_TRUE(host->interstitial_ads().empty());

    // A single string is accepted in place of a list.
    use_profile(R"({"ads": {"interstitial": "unit-i"}})");
    journal.clear();
    host->queue_script({.ending = Ending::ERROR_ON_LOAD});
    // Here ok means only that the ad was handed to the host. The load error comes with
    // deliver_all() and can no longer change this answer, so it is told by i_failed.
    EXPECT_EQ(service.show_interstitial_ad_by_name("DAILY_SETTLEMENT"), result("DAILY_SETTLEMENT", true, false));
    host->deliver_all();
    EXPECT_EQ(journal, (Journal{"i_requested:DAILY_SETTLEMENT", "i_failed:DAILY_SETTLEMENT:ad_error"}));
    EXPECT_TRUE(host->interstitial_ads().back()->destroyed());

    journal.clear();
    EXPECT_TRUE(service.show_interstitial_ad_by_name("DAILY_SETTLEMENT")["ok"].get<bool>());
    host->deliver_all();  // loads and shows
    EXPECT_EQ(journal, (Journal{"i_requested:DAILY_SETTLEMENT", "i_shown:DAILY_SETTLEMENT"}));
    EXPECT_EQ(host->interstitial_ads().back()->unit_id(), "unit-i");
    EXPECT_FALSE(mask_present());
    EXPECT_FALSE(service.is_rewarded_flow_active());
    host->deliver_all();  // closes
    EXPECT_TRUE(host->interstitial_ads().back()->destroyed());

    // Without the profile service the placeholder unit serves.
    eng::ServiceRegistry::main().remove(lm::BuildProfileService::SERVICE_NAME);
    EXPECT_TRUE(service.show_interstitial_ad_by_name("X")["ok"].get<bool>());
    EXPECT_EQ(host->interstitial_ads().back()->unit_id(), "__test_ad_unit_id__");

    auto nothing = std::make_shared<FakeAdHost>(FakeAdHost::Options{true, true});
    // The old root is renamed to free its name for the new one, so the service's next lookup finds
    // the host without usable ads.
    tree->root()->find_child("tt")->set_name("tt_old");
    put_douyin_root(nothing);
    EXPECT_EQ(service.show_interstitial_ad_by_name("X"), result("X", false, false, "ad_unavailable"));
}

TEST_F(AdTest, AHostThatNeverAnswersTimesOutAndLeavesNothingBehind) {
    PlatformService& service = start_douyin();
    host->queue_script({.ending = Ending::NEVER_ANSWERS});
    eng::Task<Json> request = service.show_rewarded_ad_by_name("CALL_COLLECTOR");
    // Ten frames of one second leave the request waiting, and at most six more must end it, so the
    // limit for a silent host lies between 10 and 16 s.
    for (int i = 0; i < 10; ++i) frame(1000);
    EXPECT_FALSE(request.done());
    EXPECT_TRUE(mask_present());
    for (int i = 0; i < 6 && !request.done(); ++i) frame(1000);
    ASSERT_TRUE(request.done());
    EXPECT_EQ(request.result(), result("CALL_COLLECTOR", false, false, "ad_timeout"));
    EXPECT_TRUE(host->rewarded_ads().back()->destroyed());
    EXPECT_FALSE(mask_present());
    // With the listener gone, a close that the host sends after the time-out has nothing to call.
    EXPECT_EQ(host->rewarded_ads().back()->listener_count("on_close"), 0);

    // The next request runs normally.
    eng::Task<Json> next = service.show_rewarded_ad_by_name("CALL_COLLECTOR");
    EXPECT_EQ(finish(next), result("CALL_COLLECTOR", true, false));
}

TEST_F(AdTest, AShownAdIsGivenItsFullPlayingTimeBeforeTheTimeOut) {
    PlatformService& service = start_douyin();
    host->queue_script({});
    eng::Task<Json> request = service.show_rewarded_ad_by_name("REVIVE");
    host->deliver_all();  // loaded and shown; the close stays with the host
    frame();
    // Seventeen frames of 10 s make 170 s, far beyond what a silent host is given, and the shown
    // ad is still waited for. The two further frames reach 190 s, so the limit lies between the
    // two.
    for (int i = 0; i < 17; ++i) frame(10000);
    EXPECT_FALSE(request.done());
    for (int i = 0; i < 2 && !request.done(); ++i) frame(10000);
    EXPECT_EQ(request.result(), result("REVIVE", false, false, "ad_timeout"));
    host->deliver_all();  // the late close reaches no one
    EXPECT_FALSE(service.is_rewarded_flow_active());
}

TEST_F(AdTest, ShuttingDownDestroysLiveAdsAndAnswersTheWaitingRequest) {
    PlatformService& service = start_douyin(R"({"ads": {"interstitial": ["unit-i"]}})");
    // Set as the default and not queued, because it has to hold for both the interstitial and the
    // rewarded ad.
    host->default_script = {.ending = Ending::NEVER_ANSWERS};
    ASSERT_TRUE(service.show_interstitial_ad_by_name("HIGH_ACTIVITY")["ok"].get<bool>());
    eng::Task<Json> request = service.show_rewarded_ad_by_name("REVIVE");
    // The ads and the mask are gone when this call returns, while the waiting request is checked
    // only after one more frame. TearDown calls shut_down_ads() again, so it has to bear being
    // called twice.
    service.shut_down_ads();
    EXPECT_TRUE(host->rewarded_ads().back()->destroyed());
    EXPECT_TRUE(host->interstitial_ads().back()->destroyed());
    EXPECT_FALSE(mask_present());
    frame();
    ASSERT_TRUE(request.done());
    EXPECT_FALSE(request.result()["ok"].get<bool>());
}

}  // namespace
