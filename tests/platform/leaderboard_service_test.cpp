/*
 * Drives LeaderboardService through local scores, uploads and rank lists on a clock stepped by
 * hand. The fake host page does not answer by itself: it stores the options object of each call,
 * and a test later calls success or fail on it, or lets time run out. The environment is chosen
 * first, then the board is built on it, and frames let the started work move on. A SaveService in
 * a temporary user directory holds the uploaded bests that decide whether a score is sent.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/task.h"
#include "platform/leaderboard_service.h"
#include "platform_fixture.h"
#include "services/save_service.h"
#include "support/platform/fake_host_object.h"
#include "support/test_support.h"

namespace {

using eng::Json;
using lm::HostArgs;
using lm::HostValue;
using lm::LeaderboardService;
using lm::platform_testing::FakeHostObject;
using lm::platform_testing::FakePlatformEnvironment;

constexpr const char* BOARDS_ON = R"({"public_surface": {"leaderboard": true}})";

class LeaderboardTest : public lm::platform_testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The user directory is process-wide, so the old one is kept for TearDown. It is
        // redirected before the SaveService is built, so the service starts out with the temporary
        // folder.
        _previous_user_dir = eng::FileSystem::user_data_dir();
        eng::FileSystem::set_user_data_dir_for_tests(user.path());
        saves = eng::ServiceRegistry::main().add(lm::SaveService::SERVICE_NAME, std::make_unique<lm::SaveService>());
    }
    void TearDown() override {
        // The base TearDown clears the registry and frees the tree, so the board is dropped while
        // both still exist. The bare saves pointer must not be used after that, as the registry
        // owns the service.
        board.reset();
        PlatformTest::TearDown();
        eng::FileSystem::set_user_data_dir_for_tests(_previous_user_dir);
    }
    // The host's "tt" page object (a web build) that keeps the options of every call.
    void host_page(bool with_login) {
        // Assigning a new environment loses the tree pointer that the base SetUp stored, so it is
        // set again. A test calls this before make_board, which builds the board from env.
        env = FakePlatformEnvironment(FakePlatformEnvironment::Build{false, true, false, false});
        env.tree = tree.get();
        for (const char* op : {"setImRankData", "getImRankList"}) {
            tt->method(op, [this, op](const HostArgs& args) {
                // A call without arguments stores null, which answer() reports. The empty return
                // value is no answer to the request; that comes only through the stored callbacks.
                options[op] = args.empty() ? nullptr : args[0].object();
                return HostValue();
            });
        }
        if (with_login) {
            tt->method("login", [this](const HostArgs& args) {
                options["login"] = args[0].object();
                return HostValue();
            });
        }
        env.web.set("tt", tt);
    }
    void make_board(const char* profile) {
        use_profile(profile);
        board = std::make_unique<LeaderboardService>(env);
    }
    // Runs frames until the task answers, with the clock moving msec a frame.
    Json run(eng::Task<Json>& task, int64_t msec = 16, int max_frames = 600) {
        // The cap keeps a task that never ends from hanging the test. At the defaults, 600 frames
        // of 16 ms move the clock 9.6 s, well past the 4 s wait for an upload.
        for (int i = 0; i < max_frames && !task.done(); ++i) frame(msec);
        EXPECT_TRUE(task.done());
        return task.result();
    }
    void answer(const char* op, const char* callback, HostValue value = HostValue()) {
        // Looking up an operation that was not called inserts a null entry, and the check stops
        // before it is dereferenced. ASSERT leaves only this helper, so the calling test goes on.
        ASSERT_TRUE(options[op]) << op;
        options[op]->call(callback, {value});
    }

    testing_support::TempDir user;
    lm::SaveService* saves = nullptr;
    std::shared_ptr<FakeHostObject> tt = std::make_shared<FakeHostObject>();
    // Keyed by operation name. A newer call replaces the older entry, so answer() reaches the
    // latest one.
    std::map<std::string, std::shared_ptr<lm::HostObject>> options;
    std::unique_ptr<LeaderboardService> board;

private:
    std::string _previous_user_dir;
};

TEST_F(LeaderboardTest, WithTheSurfaceOffEverythingIsASkip) {
    make_board("");
    board->submit_score("old_street", 500);
    EXPECT_EQ(board->last_submit_result, LeaderboardService::skip_result("leaderboard_disabled", "排行榜暂未开放"));
    // With the switch off the score is not even kept locally.
    EXPECT_TRUE(board->top_scores("old_street").empty());
    eng::Task<Json> shown = board->show_field_rank("old_street");
    EXPECT_EQ(run(shown), LeaderboardService::skip_result("leaderboard_disabled", "排行榜暂未开放"));
}

TEST_F(LeaderboardTest, OnTheDesktopScoresStayLocalAndTheHostIsUnavailable) {
    make_board(BOARDS_ON);
    EXPECT_TRUE(board->is_enabled());
    EXPECT_FALSE(board->is_supported_platform());
    // The padded name and the bare one reach the same list, so names are trimmed. These ten scores
    // fill it with 10 to 100; 5 would be the eleventh and drops out, then 95 pushes out 10, which
    // leaves 100, 95, 90 and so on down to 20.
    for (int64_t s : {50, 10, 90, 30, 70, 20, 80, 40, 60, 100}) board->submit_score(" old_street ", s);
    board->submit_score("old_street", 5);  // the lowest eleventh falls out
    board->submit_score("old_street", 95);
    EXPECT_EQ(board->top_scores("old_street"), (std::vector<int64_t>{100, 95, 90, 80, 70, 60, 50, 40, 30, 20}));
    // The upload is tried after submit_score has returned, so its result shows only once frames
    // have run. Without a host the uploaded score stays 0, although the local list has a best of
    // 100.
    frame();
    frame();
    EXPECT_EQ(board->last_submit_result, LeaderboardService::skip_result("tt_unavailable", ""));
    EXPECT_EQ(saves->field_rank_submitted_score("old_street"), 0);

    // A score of 0 and a day of -3 leave the earlier result untouched, where a skip or a failure
    // of their own would have replaced it.
    const Json before = board->last_submit_result;
    board->submit_score("old_street", 0);
    board->submit_permanent_day(-3);
    EXPECT_EQ(board->last_submit_result, before);

    eng::Task<Json> shown = board->show_field_rank("old_street");
    EXPECT_EQ(run(shown), LeaderboardService::skip_result("tt_unavailable", ""));
    eng::Task<Json> missing = board->show_field_rank("no_such_field");
    EXPECT_EQ(run(missing), LeaderboardService::failure_result("rank_board_missing", "当前摊位没有配置排行榜"));
    // A field without a rank board cannot show a host list, but it still keeps its local scores.
    board->submit_score("no_such_field", 7);
    EXPECT_EQ(board->top_scores("no_such_field"), (std::vector<int64_t>{7}));
}

TEST_F(LeaderboardTest, OnlyAScoreAboveTheUploadedOneIsUploaded) {
    host_page(false);
    make_board(BOARDS_ON);
    board->submit_score("old_street", 120);
    frame();  // the upload starts at the end of the frame
    ASSERT_TRUE(options["setImRankData"]);
    EXPECT_EQ(board->last_submit_payload,
              (Json{{"dataType", 0}, {"value", "120"}, {"priority", 0}, {"zoneId", "RankA"}}));
    answer("setImRankData", "success");
    frame();
    EXPECT_EQ(board->last_submit_result["action"], "submit");
    EXPECT_EQ(saves->field_rank_submitted_score("old_street"), 120);

    // An equal score is not a new best. The refusal is written inside the call, so no frame is
    // needed before reading it.
    board->submit_score("old_street", 120);
    EXPECT_EQ(board->last_submit_result,
              LeaderboardService::skip_result("not_new_best", "排行榜成绩未超过历史提交分"));

    // Forgets the first upload's options, so the answer below finds an entry only if 121 really
    // led to a new host call.
    options.clear();
    board->submit_score("old_street", 121);
    frame();
    answer("setImRankData", "fail", HostValue(Json{{"errMsg", "busy"}}));
    frame();
    EXPECT_EQ(board->last_submit_result, LeaderboardService::failure_result("rank_submit_failed", "busy"));
    EXPECT_EQ(board->last_error, board->last_submit_result);
    // The saved score moves only on success. After the failure it is still 120, so a later score
    // is measured against 120 and not 121.
    EXPECT_EQ(saves->field_rank_submitted_score("old_street"), 120);

    // No answer in 4 s.
    board->submit_score("old_street", 122);
    // Ten frames of 500 ms make 5 s, past the 4 s limit, and nobody answers the call.
    for (int i = 0; i < 10; ++i) frame(500);
    EXPECT_EQ(board->last_submit_result, LeaderboardService::failure_result("rank_submit_timeout", "排行榜成绩提交超时"));
}

TEST_F(LeaderboardTest, ARankListLogsInFirstAndALoginThatNeverAnswersTimesOut) {
    host_page(true);
    make_board(BOARDS_ON);
    eng::Task<Json> silent = board->show_field_rank("old_street");
    // One long frame stops at 3.9 s with the login still waiting. The first 200 ms step of run()
    // then brings the clock to 4.1 s, past the limit.
    frame(3900);
    EXPECT_FALSE(silent.done());
    EXPECT_EQ(run(silent, 200), LeaderboardService::failure_result("tt_login_timeout", "抖音登录超时"));

    eng::Task<Json> shown = board->show_field_rank("RankP");
    auto login = std::make_shared<FakeHostObject>();
    login->prop("code", HostValue(Json("c1"))).prop("unrelated", HostValue(Json(1)));
    answer("login", "success", HostValue(login));
    // The request ends as soon as the list has been asked for, without waiting for the host's
    // reply. A failure that arrives later can therefore reach only last_error, as the fail answer
    // below shows.
    const Json result = run(shown);
    EXPECT_EQ(result["action"], "show");
    EXPECT_EQ(result["payload"]["suffix"], "天");
    EXPECT_EQ(result["payload"]["rankTitle"], "无限天数榜");
    EXPECT_EQ(board->last_error, Json::object());
    answer("getImRankList", "fail", HostValue(Json{{"err_msg", "closed"}}));
    EXPECT_EQ(board->last_error, LeaderboardService::failure_result("rank_show_failed", "closed"));
    // Only known login fields are copied, so the property named unrelated is left out.
    EXPECT_EQ(LeaderboardService::login_answer(HostValue(login)), (Json{{"code", "c1"}}));
}

TEST(LeaderboardBoards, FieldIdsFindTheirBoards) {
    // A board id is accepted in place of a field id, with surrounding spaces trimmed; this is how
    // the test above could ask for RankP directly.
    EXPECT_EQ(LeaderboardService::rank_board_id_for_field(" RankB "), "RankB");
    EXPECT_EQ(LeaderboardService::rank_board_id_for_field("permanent_stall"), "RankP");
    EXPECT_EQ(LeaderboardService::error_message(HostValue(Json("plain words"))), "plain words");
    EXPECT_EQ(LeaderboardService::error_message(HostValue()), "");
}

}  // namespace
