/*
 * Checks the loading of a day's market, shop and warm-ups, both spread over frames and prepared at
 * once. The spread load is a coroutine: begin_new_run_loading() sets up the run,
 * prepare_day_assets_incremental() starts the work, and frames must then be run until the task is
 * done. Its course is followed through progress signals for the player, telemetry records for each
 * stage, and a journal of saves and sounds. Other tests cut the load short, by a newer run, a
 * dropped task or a removed service, to show that what is left neither blocks nor changes its
 * successor. A fake pack source supplies stones by price, or nothing, which sends the load to the
 * generator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "services/day_asset_presentation.h"
#include "services/game_service.h"
#include "services/service_fixture.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_generator_test_support.h"

namespace {

using lm::testing_generator::drive_to_end;
using lm::testing_services::FakePackSource;
using lm::testing_services::Journal;
using lm::testing_services::ServiceTest;

// Notes every trim with its stone seeds, and warms two items per step.
class RecordingPresentation : public lm::DayAssetPresentation {
public:
    void trim_caches_to_working_set(const std::vector<const lm::StoneData*>& stones) override {
        // Seeds are kept instead of the pointers, so the record stays valid after the market has
        // been replaced.
        std::vector<int64_t> seeds;
        for (const lm::StoneData* s : stones) seeds.push_back(s->seed);
        trims.push_back(seeds);
    }
    eng::Task<> preload_scratch_edge_tile_async(int64_t, WarmupProgress progress) override {
        // The callback may be empty, and calling an empty std::function throws, hence the test
        // before each call. This step finishes without waiting for a frame, while the one below
        // suspends once, so both kinds of renderer are covered.
        if (progress) progress(1, 1, "预热石壳贴图");
        co_return;
    }
    eng::Task<> preload_vfx_async(int64_t, WarmupProgress progress) override {
        co_await eng::Scheduler::main().next_frame();
        if (progress) progress(1, 2, "预热扬尘特效");
        if (progress) progress(2, 2, "预热火花特效");
    }
    std::vector<std::vector<int64_t>> trims;
};

class DayAssets : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Frame waits really suspend, so the load runs over frames as in the game.
        eng::Scheduler::main().set_loop_running(true);
        game->set_pack_market_source(&pack);
        game->day_assets_progress_changed.connect([this](double p, const std::string& text) {
            progress.emplace_back(p, text);
        });
    }
    std::vector<std::string> stages() const {
        std::vector<std::string> out;
        for (const eng::Json& r : game->day_asset_loading_telemetry) out.push_back(r.value("stage", ""));
        return out;
    }
    // Returns null when the stage was not reached. The pointer leads into the game's own list, so
    // it must not be kept across a new load, which clears or extends that list.
    const eng::Json* record(const std::string& stage) const {
        for (const eng::Json& r : game->day_asset_loading_telemetry) {
            if (r.value("stage", "") == stage) return &r;
        }
        return nullptr;
    }
    // Starts a run from the lobby and runs its first day's load to the end.
    void load_first_day(const eng::Json& field = eng::Json{{"id", "old_street"}}) {
        game->begin_new_run_loading(21, field);
        eng::Task<> task = game->prepare_day_assets_incremental(8);
        // Runs frames until the task ends; calling prepare alone would leave the load at its first
        // frame wait.
        drive_to_end(task);
        ASSERT_TRUE(task.done());
    }

    FakePackSource pack;
    std::vector<std::pair<double, std::string>> progress;
};

TEST_F(DayAssets, IncrementalLoadReportsEveryStageFromStartToReady) {
    pack.prices = {300, 500, 800};
    load_first_day();
    // The whole list is compared, so a stage that is skipped, repeated or out of order fails.
    // There is no loupe stage because this field gives no loupe.
    EXPECT_EQ(stages(), (std::vector<std::string>{"start", "visible_frame", "market_ready", "lazy_assets_ready",
                                                  "shop_ready", "ready"}));
    EXPECT_TRUE(game->day_assets_are_ready);
    EXPECT_FALSE(game->day_assets_loading);
    EXPECT_EQ(game->state.generated_stones.size(), 3u);
    EXPECT_FALSE(game->state.shop_items.empty());

    const eng::Json& start = game->day_asset_loading_telemetry.front();
    EXPECT_EQ(start["load_id"], game->_day_asset_load_id_for_tests());
    EXPECT_EQ(start["day"], 1);
    EXPECT_EQ(start["field_id"], "old_street");
    EXPECT_EQ(start["run_seed"], 21);
    EXPECT_EQ(start["frame_budget_msec"], 8);
    EXPECT_EQ((*record("visible_frame"))["frames"], 1);
    const eng::Json& market = *record("market_ready");
    EXPECT_EQ(market["source"], "lmpack");
    EXPECT_EQ(market["stones"], 3);
    EXPECT_EQ(market["pack_path"], "data/stone_packs/test.lmpack");
    EXPECT_EQ(market["pack_error"], "");
    EXPECT_EQ(market["pack_format"], 3);
    EXPECT_EQ((*record("ready"))["stones"], 3);
    // The four fixed keys lead every record.
    auto it = start.begin();
    EXPECT_EQ(it.key(), "load_id");
    EXPECT_EQ((++it).key(), "stage");
    EXPECT_EQ((++it).key(), "elapsed_msec");
    EXPECT_EQ((++it).key(), "delta_msec");

    ASSERT_GE(progress.size(), 2u);
    // Exact comparison of doubles is fine for these values, since they are fixed marks passed on
    // unchanged. Marks worked out from a fraction are compared with a tolerance in the later
    // tests.
    EXPECT_EQ(progress[0], std::make_pair(0.03, std::string("准备摊位")));  // the run start
    EXPECT_EQ(progress[1], std::make_pair(0.05, std::string("联系渠道商")));
    EXPECT_EQ(progress.back(), std::make_pair(1.0, std::string("摊位就绪")));
}

TEST_F(DayAssets, TelemetryLinesCarrySortedCompactJson) {
    pack.prices = {300};
    load_first_day();
    std::vector<std::string> lines;
    for (const auto& [level, line] : log.lines()) {
        // rfind with position 0 tests for a prefix without searching the rest of the line.
        if (line.rfind("[LumatraPC:LoadingTelemetry] ", 0) == 0) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), game->day_asset_loading_telemetry.size());
    const std::string& first = lines.front();
    const std::string body = first.substr(std::string("[LumatraPC:LoadingTelemetry] ").size());
    EXPECT_EQ(body.find(' '), std::string::npos);
    // The record in memory starts with load_id, but the logged text is sorted by key, so day and
    // delta_msec come first.
    EXPECT_EQ(body.rfind("{\"day\":1,\"delta_msec\":", 0), 0u) << body;
    EXPECT_LT(body.find("\"load_id\""), body.find("\"stage\""));
}

TEST_F(DayAssets, WithoutAPackTheGeneratorSuppliesTheMarket) {
    load_first_day();
    const eng::Json& market = *record("market_ready");
    EXPECT_EQ(market["source"], "generator");
    EXPECT_EQ(market["pack_path"], "");
    // Having no pack is not an error: the generator takes over silently. The next test has the
    // same fallback with an error text, which must be recorded.
    EXPECT_EQ(market["pack_error"], "");
    EXPECT_FALSE(game->state.generated_stones.empty());
    EXPECT_EQ(market["stones"], static_cast<int64_t>(game->state.generated_stones.size()));
}

TEST_F(DayAssets, APackErrorIsShownAndRecordedBeforeTheFallback) {
    pack.error = "pack missing: data/stone_packs/test.lmpack";
    load_first_day();
    EXPECT_EQ((*record("market_ready"))["pack_error"], pack.error);
    EXPECT_EQ((*record("market_ready"))["source"], "generator");
    bool fallback_shown = false;
    // Text and mark must match in the same report, so a message shown at some other point of the
    // load does not count.
    for (const auto& [p, text] : progress) fallback_shown = fallback_shown || (text == "临时挑选货源" && p == 0.06);
    EXPECT_TRUE(fallback_shown);
}

TEST_F(DayAssets, LoupePrechecksTakeOneFramePerStoneInTheirBand) {
    pack.prices = {100, 200, 300, 400, 500};
    // The loupe comes from the field's base levels, so no item has to be given. The run is started
    // with just the id, which means the level has to be looked up in this file.
    write_config("field_config.json", R"({"fields": [{"id": "lit", "name": "灯", "base_item_levels": {"loupe": 2}}]})");
    load_first_day(eng::Json{{"id", "lit"}});
    std::vector<std::pair<double, std::string>> checks;
    for (const auto& entry : progress) {
        if (entry.second.rfind("打灯预检", 0) == 0) checks.push_back(entry);
    }
    ASSERT_EQ(checks.size(), 5u);
    EXPECT_EQ(checks.front().second, "打灯预检 1/5");
    // The checks fill the band from 0.90 to 0.98 in equal steps: the first of five gives 0.90 +
    // 0.08 * 1/5 = 0.916, the last gives 0.98.
    EXPECT_NEAR(checks.front().first, 0.916, 1e-12);
    EXPECT_EQ(checks.back().second, "打灯预检 5/5");
    EXPECT_NEAR(checks.back().first, 0.98, 1e-12);
    const eng::Json* loupe = record("loupe_ready");
    ASSERT_NE(loupe, nullptr);
    EXPECT_EQ((*loupe)["loupe_level"], 2);
    // The frame counter runs on through the load, so the difference between two stages is what the
    // checks took: five frames for five stones.
    EXPECT_EQ((*loupe)["frames"].get<int64_t>() - (*record("shop_ready"))["frames"].get<int64_t>(), 5);
    for (const auto& stone : game->state.generated_stones) {
        EXPECT_TRUE(stone->appraised);
        EXPECT_FALSE(stone->loupe_checked);  // only the loupe action marks a stone lit
    }
}

TEST_F(DayAssets, WithoutALoupeProgressGoesFromTheShopToReady) {
    pack.prices = {100};
    load_first_day();
    EXPECT_EQ(record("loupe_ready"), nullptr);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress[progress.size() - 2], std::make_pair(0.88, std::string("摆上道具")));
    EXPECT_EQ(progress.back(), std::make_pair(1.0, std::string("摊位就绪")));
}

TEST_F(DayAssets, ANewerRunStopsTheOlderLoadAtItsNextStep) {
    pack.prices = {100, 200};
    game->begin_new_run_loading(1, eng::Json{{"id", "old_street"}});
    eng::Task<> old_load = game->prepare_day_assets_incremental(8);
    const int64_t old_id = game->_day_asset_load_id_for_tests();
    // One frame takes the old load past visible_frame and leaves it suspended with work still to
    // do, which is the state a newer run has to overtake.
    eng::Scheduler::main().run_frame(1.0 / 60.0);  // the old load is past its first frame
    EXPECT_EQ(stages(), (std::vector<std::string>{"start", "visible_frame"}));

    game->begin_new_run_loading(2, eng::Json{{"id", "old_street"}});
    EXPECT_TRUE(game->day_asset_loading_telemetry.empty());
    eng::Task<> new_load = game->prepare_day_assets_incremental(8);
    const int64_t new_id = game->_day_asset_load_id_for_tests();
    EXPECT_GT(new_id, old_id);
    // The new load is finished first, then the old task is resumed. It must notice that its id is
    // out of date and end without adding a record, a stone or a ready signal to the new run.
    drive_to_end(new_load);
    drive_to_end(old_load);
    EXPECT_TRUE(old_load.done());
    EXPECT_EQ(stages().front(), "start");
    EXPECT_EQ(stages().back(), "ready");
    for (const eng::Json& r : game->day_asset_loading_telemetry) EXPECT_EQ(r["load_id"], new_id);
    EXPECT_EQ(game->state.run_seed, 2);
    EXPECT_TRUE(game->day_assets_are_ready);
}

TEST_F(DayAssets, ReadyAssetsAnswerOneReportAndReturn) {
    game->start_new_run(1, eng::Json{{"id", "old_street"}});
    progress.clear();
    eng::Task<> task = game->prepare_day_assets_incremental(8);
    // start_new_run() has already prepared the day, so the task is done before any frame is run.
    // It still reports 1.0 once, so a waiting progress bar can finish.
    EXPECT_TRUE(task.done());
    EXPECT_EQ(progress, (std::vector<std::pair<double, std::string>>{{1.0, "摊位就绪"}}));
    EXPECT_TRUE(game->day_asset_loading_telemetry.empty());
}

TEST_F(DayAssets, ASecondCallerWaitsForTheRunningLoad) {
    pack.prices = {100};
    game->begin_new_run_loading(1, eng::Json{{"id", "old_street"}});
    eng::Task<> first = game->prepare_day_assets_incremental(8);
    eng::Task<> second = game->prepare_day_assets_incremental(8);
    EXPECT_FALSE(second.done());
    // Only the second task is driven, and it ends with the first load's result. The single start
    // record shows that it waited instead of loading the day again.
    drive_to_end(second);
    EXPECT_TRUE(game->day_assets_are_ready);
    const std::vector<std::string> seen = stages();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "start"), 1);
}

TEST_F(DayAssets, ADroppedLoadDoesNotLeaveTheNextCallerWaiting) {
    pack.prices = {100};
    game->begin_new_run_loading(1, eng::Json{{"id", "old_street"}});
    {
        // The braces destroy the task while it is suspended. The loading flag has to be cleared by
        // that destruction, since no later line of the coroutine will run; otherwise the next
        // caller would wait for a load that no longer exists.
        eng::Task<> dropped = game->prepare_day_assets_incremental(8);
        EXPECT_TRUE(game->day_assets_loading);
    }
    EXPECT_FALSE(game->day_assets_loading);
    eng::Task<> again = game->prepare_day_assets_incremental(8);
    drive_to_end(again);
    EXPECT_TRUE(game->day_assets_are_ready);
}

TEST_F(DayAssets, ALoadOutlivingItsServiceEndsWithoutTouchingIt) {
    pack.prices = {100};
    game->begin_new_run_loading(1, eng::Json{{"id", "old_street"}});
    eng::Task<> orphan = game->prepare_day_assets_incremental(8);
    eng::Scheduler::main().run_frame(1.0 / 60.0);  // waiting inside the pack market now
    eng::ServiceRegistry::main().remove(lm::GameService::SERVICE_NAME);
    // The service is destroyed by the removal, so the pointer would dangle. The task is then
    // resumed on purpose: it has to find out that its owner is gone before it uses any member.
    game = nullptr;
    drive_to_end(orphan);
    EXPECT_TRUE(orphan.done());
}

TEST_F(DayAssets, ARunFromTheLobbyIsSavedAsAShellThenWholeAndSoundsWhenReady) {
    pack.prices = {100};
    load_first_day();
    EXPECT_EQ(only("save:"), (Journal{"save:1:shell", "save:1:day"}));
    EXPECT_EQ(only("field:"), (Journal{"field:old_street", "field:old_street"}));
    EXPECT_EQ(only("sfx:start_game"), (Journal{"sfx:start_game"}));
    // The sound waits for the end: it comes after the whole snapshot's moment.
    const auto pos = [this](const std::string& e) { return std::find(journal.begin(), journal.end(), e) - journal.begin(); };
    EXPECT_LT(pos("save:1:shell"), pos("sfx:start_game"));
    EXPECT_LT(pos("sfx:start_game"), pos("save:1:day"));
}

TEST_F(DayAssets, WarmUpsReportInTheirBandsAndTrimsFollowTheWorkingSet) {
    RecordingPresentation renderer;
    game->add_day_asset_presentation(&renderer);
    pack.prices = {100, 200};
    load_first_day();
    // The game holds a plain pointer to the local renderer, so it must be taken out before the
    // test ends and the renderer is destroyed.
    game->remove_day_asset_presentation(&renderer);
    ASSERT_EQ(renderer.trims.size(), 1u);
    EXPECT_EQ(renderer.trims[0], (std::vector<int64_t>{1000, 1001}));
    std::vector<std::pair<double, std::string>> warm;
    for (const auto& e : progress) {
        if (e.second.rfind("预热", 0) == 0) warm.push_back(e);
    }
    // Each kind of warm-up has its own slice and divides it by its item count. The effects run
    // from 0.87 to 0.88, so item 1 of 2 stands at 0.87 + 0.01 * 1/2 = 0.875.
    const std::vector<std::pair<double, std::string>> expected = {
        {0.85, "预热音效"}, {0.86, "预热音效"}, {0.87, "预热石壳贴图"}, {0.875, "预热扬尘特效"}, {0.88, "预热火花特效"}};
    ASSERT_EQ(warm.size(), expected.size());
    for (size_t i = 0; i < warm.size(); ++i) {
        EXPECT_NEAR(warm[i].first, expected[i].first, 1e-12) << i;
        EXPECT_EQ(warm[i].second, expected[i].second) << i;
    }
}

TEST_F(DayAssets, ANewDayIsPreparedAtOnceWithMarketShopLoupeAndTrim) {
    RecordingPresentation renderer;
    game->add_day_asset_presentation(&renderer);
    pack.prices = {100, 200};
    game->start_new_run(3, eng::Json{{"id", "old_street"}});
    auto owned = std::make_shared<lm::StoneData>();
    owned->seed = 77;
    game->state.owned_stones.push_back(owned);
    give_item("loupe", 1);
    // Jumps straight to the last phase of the day, so that one continue_phase() starts day 2
    // without playing through day 1.
    game->_set_phase(lm::Phase::ITEM_SHOP);
    game->continue_phase();
    game->remove_day_asset_presentation(&renderer);
    EXPECT_EQ(game->state.day, 2);
    EXPECT_TRUE(game->day_asset_loading_telemetry.empty());  // no telemetry for a prepared-at-once day
    ASSERT_EQ(renderer.trims.size(), 2u);
    // The first trim belongs to day 1. The second must name the owned stone 77 after the two
    // market stones, or its cached images would be dropped while it is still in use.
    EXPECT_EQ(renderer.trims[1], (std::vector<int64_t>{1000, 1001, 77}));
    for (const auto& stone : game->state.generated_stones) EXPECT_TRUE(stone->appraised);
    std::vector<std::string> shop;
    for (const lm::RogueItemDef& d : game->state.shop_items) shop.push_back(d.item_id);
    std::vector<std::string> rolled;
    // Rolling again with the same field and items must give the same list in the same order, so
    // the shop depends on its inputs and not on how often it was rolled.
    for (const lm::RogueItemDef& d : lm::StoneGenerator::generate_shop_items(2, 3, game->state.field, game->state.rogue_items)) {
        rolled.push_back(d.item_id);
    }
    EXPECT_FALSE(shop.empty());
    EXPECT_EQ(shop, rolled);
}

}  // namespace
