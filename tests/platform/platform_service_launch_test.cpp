/*
 * Checks how the platform service announces app launches, opens the host's sidebar, and ties a
 * later show event back to the navigation that caused it. The fixture plays the host: navigate()
 * makes the service call navigate_to_scene, the fake answers with a task kept in tasks, and
 * host_show() emits the on_show event that can end the wait. Signals and callbacks are recorded in
 * shown, returned and results, which the tests compare with whole expected objects or counts. The
 * last test needs no service instance and feeds host values of several shapes straight into
 * LaunchInfo.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/launch_info.h"
#include "platform/platform_service.h"
#include "platform_fixture.h"
#include "support/platform/fake_host_object.h"

namespace {

using eng::Json;
using lm::HostValue;
using lm::LaunchInfo;
using lm::PlatformService;
using lm::platform_testing::FakeHostObject;
using lm::platform_testing::FakePlatformEnvironment;

// A host task: is_done turns true when the test finishes it, with the result object it hands out.
std::shared_ptr<FakeHostObject> make_task() {
    auto task = std::make_shared<FakeHostObject>();
    task->prop("is_done", HostValue(Json(false)));
    return task;
}

// Sets is_done last, so code that sees it turn true finds is_success and the result getter already
// in place. Only the getter of the chosen outcome is added. The getter's lambda holds the result
// by shared pointer, which keeps it alive after this function returns.
void finish_task(FakeHostObject& task, bool success, const char* err_msg) {
    auto result = std::make_shared<FakeHostObject>();
    result->prop("err_msg", HostValue(Json(err_msg)));
    task.prop("is_success", HostValue(Json(success)));
    task.method(success ? "get_result_success" : "get_result_fail",
                [result](const lm::HostArgs&) { return HostValue(result); });
    task.prop("is_done", HostValue(Json(true)));
}

class LaunchTest : public lm::platform_testing::PlatformTest {
protected:
    // A Douyin web build whose SDK root shows, navigates and hands out the tasks it is given.
    void start_douyin() {
        env = FakePlatformEnvironment(FakePlatformEnvironment::Build{false, true, false, false});
        // Replacing env as a whole also replaces its tree pointer, so it is set again before the
        // service starts.
        env.tree = tree.get();
        tt->event("on_show");
        tt->method("navigate_to_scene", [this](const lm::HostArgs&) {
            tasks.push_back(make_task());
            return HostValue(tasks.back());
        });
        // The root has to be in the tree before start_platform(), because a web build without it
        // is not detected as douyin. listen_launch() comes last since it connects through
        // platform.
        put_douyin_root(tt);
        start_platform();
        ASSERT_EQ(platform->platform_id(), "douyin");
        listen_launch();
    }
    void listen_launch() {
        platform->app_shown.connect([this](const Json& info) { shown.push_back(info); });
        platform->sidebar_returned.connect([this](const Json& info) { returned.push_back(info); });
    }
    void navigate() {
        platform->navigate_to_sidebar([this](const Json& r) { results.push_back(r); });
    }
    void host_show(const Json& data) { tt->emit("on_show", {HostValue(data)}); }

    std::shared_ptr<FakeHostObject> tt = std::make_shared<FakeHostObject>();
    // One task for each navigate_to_scene call, in order, so tasks[0] belongs to ticket 1.
    std::vector<std::shared_ptr<FakeHostObject>> tasks;
    std::vector<Json> shown, returned, results;
};

// The listeners connect after the service has started and still hear the start-up show, because it
// is held back until the frame ends. The second frame proves that it is not repeated.
TEST_F(LaunchTest, TheStartUpShowIsAnnouncedOnceAtTheEndOfTheFrame) {
    start_platform();
    listen_launch();
    EXPECT_TRUE(shown.empty());
    frame();
    frame();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], LaunchInfo::startup_info());
    // Comparing with startup_info() alone would still pass if that function gained or lost a key,
    // so the count is pinned too.
    EXPECT_EQ(shown[0].size(), 5u);
}

TEST_F(LaunchTest, OffDouyinNavigationIsAMockWithGrowingTicketsAndNoReturn) {
    start_platform();
    listen_launch();
    for (int i = 1; i <= 3; ++i) navigate();
    // The mock answers inside the call: three results are there before a frame has run. The first
    // has count 1 and ticket 1, the third has 3 and 3.
    ASSERT_EQ(results.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i], (Json{{"success", true}, {"scene", "sidebar"}, {"mock", true},
                                    {"navigation_count", i + 1}, {"sidebar_return_ticket", i + 1}}));
    }
    frame();
    EXPECT_TRUE(returned.empty());
    EXPECT_FALSE(platform->is_sidebar_return_pending());
}

struct ShowRow {
    const char* name;
    Json show;
    bool returns;
};

TEST_F(LaunchTest, ThePendingWatchEndsAtTheFirstShowAndAnnouncesOnlySidebarLaunches) {
    // Blanks are ignored around a code but not around the word: " 1001 " counts as a return, "
    // sidebar " does not.
    const ShowRow rows[] = {
        {"02 prefix", Json{{"scene", "021036"}}, true},
        {"blanks around a code", Json{{"scene", " 1001 "}}, true},
        {"sub scene code", Json{{"subScene", "1042"}}, true},
        {"the word with blanks", Json{{"scene", " sidebar "}}, false},
        {"the flag", Json{{"fromSidebar", true}}, true},
        {"another scene", Json{{"scene", "1011"}}, false},
    };
    start_douyin();
    // All rows share one service, so tickets keep growing: the third row navigates with ticket 3
    // and tasks.size() is then 3. No task is finished here, which shows that a return does not
    // wait for the host's task.
    for (const ShowRow& row : rows) {
        returned.clear();
        navigate();
        ASSERT_TRUE(platform->is_sidebar_return_pending()) << row.name;
        host_show(row.show);
        EXPECT_FALSE(platform->is_sidebar_return_pending()) << row.name;
        ASSERT_EQ(returned.size(), row.returns ? 1u : 0u) << row.name;
        if (row.returns) {
            EXPECT_EQ(returned[0]["sidebar_return_ticket"], tasks.size()) << row.name;
            EXPECT_EQ(returned[0]["initiated_by_navigation"], true);
            EXPECT_EQ(returned[0]["sidebar_return_source"], "navigate_to_sidebar");
            EXPECT_TRUE(PlatformService::is_sidebar_return_info(returned[0]));
        }
        // A later sidebar show without a navigation announces nothing.
        host_show(Json{{"scene", "1036"}});
        // After the row with scene 1011 the count stays 0 although 1036 follows, because the first
        // show had already used up the watch.
        EXPECT_EQ(returned.size(), row.returns ? 1u : 0u) << row.name;
    }
    // Six rows with two host shows each give 12, so shows that are no return are announced as
    // well. No frame runs here, so a start-up show held for the frame's end is not among them.
    EXPECT_EQ(shown.size(), 2 * std::size(rows));
}

TEST_F(LaunchTest, AFailedNavigationEndsItsWatchButNotALaterOnes) {
    start_douyin();
    navigate();  // ticket 1
    navigate();  // ticket 2, still open
    finish_task(*tasks[0], false, "no sidebar");
    frame();
    // Finished tasks are noticed in the frame, and tasks[1] still has is_done false, so just one
    // callback has run.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], (Json{{"success", false}, {"scene", "sidebar"}, {"sidebar_return_ticket", 1},
                                {"err_msg", "no sidebar"}}));
    EXPECT_TRUE(platform->is_sidebar_return_pending());

    finish_task(*tasks[1], false, "");
    frame();
    EXPECT_FALSE(platform->is_sidebar_return_pending());
    host_show(Json{{"scene", "1036"}});
    EXPECT_TRUE(returned.empty());

    // A navigation whose return came before the host's task finished keeps the return.
    navigate();
    host_show(Json{{"scene", "1036"}});
    finish_task(*tasks[2], true, "ok");
    frame();
    // The return was announced at the show, and the late success neither repeats nor withdraws it.
    // results already holds the two failures, hence back().
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(results.back()["success"], true);
}

TEST_F(LaunchTest, DouyinWithoutNavigationAnswersUnavailable) {
    env = FakePlatformEnvironment(FakePlatformEnvironment::Build{false, true, false, false});
    env.tree = tree.get();
    put_douyin_root(tt);
    start_platform();
    navigate();
    ASSERT_EQ(results.size(), 1u);
    // The root here offers no navigate_to_scene. The answer comes at once and carries no ticket,
    // since no watch was opened.
    EXPECT_EQ(results[0], (Json{{"success", false}, {"scene", "sidebar"}, {"reason", "tt_unavailable"}}));
    EXPECT_FALSE(platform->is_sidebar_return_pending());
}

TEST(LaunchInfoRead, HostDataOfEveryShapeNormalises) {
    auto object = std::make_shared<FakeHostObject>();
    object->prop("subScene", HostValue(Json("1036"))).prop("fromSidebar", HostValue(Json(true)));
    const Json from_object = LaunchInfo::from_host(HostValue(object));
    EXPECT_EQ(from_object["sub_scene"], "1036");
    EXPECT_EQ(from_object["from_sidebar"], false);  // objects give their flags by snake names only

    const Json text = LaunchInfo::from_host(HostValue(Json("plain")));
    EXPECT_EQ(text["scene"], "plain");
    EXPECT_EQ(text["launch_from"], "");
    EXPECT_EQ(text["query"], Json::object());
    EXPECT_EQ(LaunchInfo::from_host(HostValue())["scene"], "");

    const Json dict = LaunchInfo::from_host(HostValue(Json{{"scene", 1036}, {"launchFrom", "home"},
                                                           {"query", Json{{"a", 1}}}, {"extra", "x"},
                                                           {"sidebarReturnTicket", 4}}));
    // The numeric scene becomes text, while the ticket stays a number. An extra that is not an
    // object is replaced by an empty one.
    EXPECT_EQ(dict["scene"], "1036");
    EXPECT_EQ(dict["launch_from"], "home");
    EXPECT_EQ(dict["query"], (Json{{"a", 1}}));
    EXPECT_EQ(dict["extra"], Json::object());
    EXPECT_EQ(dict["sidebar_return_ticket"], 4);

    EXPECT_FALSE(PlatformService::is_sidebar_return_info(Json{{"scene", "sidebar"}}));
    EXPECT_TRUE(PlatformService::is_sidebar_return_info(Json{{"scene", "sidebar"}, {"initiated_by_navigation", true}}));
}

}  // namespace
