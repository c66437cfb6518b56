// Continuing a saved run, the end-of-frame autosave, abandon and the full reset, with the real save files:
// each "restart" drops every service and builds them again over the same user data folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/phase.h"
#include "saved_run_fixture.h"
#include "services/stone_pack_market_source.h"
#include "systems/runtime/economy_config.h"

namespace lm::save_testing {
namespace {

using eng::Json;

// Fixture for a run that lives across restarts. The save file is the one thing carried from the
// old services to the new ones, so whatever a test wants to find after boot() has to be written
// before it. Anything read through game beforehand, such as a stone pointer, belongs to the old
// service.
class ContinueRun : public SavedRunTest {
protected:
    // A run on the default field, day 1 ready, with plenty of cash and its cheapest stone bought.
    void start_and_buy() {
        game->start_new_run(4242, field());
        game->state.cash = 1000000;
        ASSERT_FALSE(game->state.generated_stones.empty());
        const auto& market = game->state.generated_stones;
        // The index is worked out from the price because the market is generated, so no fixed
        // position is known to be the cheapest. min_element takes the first of equal prices.
        const auto cheapest = std::min_element(market.begin(), market.end(), [](const auto& a, const auto& b) {
            return a->purchase_price < b->purchase_price;
        });
        ASSERT_TRUE(game->buy_stone(cheapest - market.begin()));
        // Ends the frame so that the autosave requested by the purchase is done here. Otherwise it
        // would still be pending and would show up in a test's own write count.
        end_frame();
    }

    // Restarts and continues; the autosave of the continued run must write the very text it was read from.
    void expect_continue_round_trip(Phase expected) {
        SCOPED_TRACE(phase_title(expected));
        // Saves explicitly, because the tests change fields directly without announcing it and the
        // file on disk may be older than the live state.
        game->autosave_run();
        const std::string written = read(SaveService::SAVE_PATH);
        boot();
        ASSERT_TRUE(game->continue_saved_run());
        EXPECT_EQ(game->phase, expected);
        EXPECT_FALSE(game->in_lobby);
        EXPECT_TRUE(game->day_assets_are_ready);
        game->autosave_run();
        // Comparing the whole text covers every saved field at once: a value dropped, defaulted or
        // rounded while loading makes the second text differ from the first, without this helper
        // having to know the field.
        EXPECT_EQ(read(SaveService::SAVE_PATH), written);
    }

    Json saved() const { return read_json(SaveService::SAVE_PATH); }
    // Overwrites the save behind the service's back, for tests that need contents the game itself
    // would not write. The change is seen only by a later boot() and continue.
    void put_saved(const Json& data) const { put(SaveService::SAVE_PATH, data.dump()); }
};

TEST_F(ContinueRun, EveryPhaseOfADayContinuesIntoTheSameSave) {
    // The shipped moulds, so the craft phase has one to place.
    dir.write("config/craft_blueprints.json",
              eng::FileSystem::read_file(testing_support::source_dir() + "/config/craft_blueprints.json").value_or(""));
    // The library keeps its catalogue between uses, so the file written above counts only after
    // the cache is dropped.
    CraftBlueprintLibrary::reset_cache();
    start_and_buy();
    expect_continue_round_trip(Phase::BUY);

    game->continue_phase();
    ASSERT_EQ(game->phase, Phase::SCRATCH);
    ASSERT_TRUE(game->selected_stone);
    // A partial scratch and a non-default bid give the round trip something to lose. With an
    // untouched stone and default bids, a loader that ignored these fields would pass as well.
    // 1.25 has an exact binary form, so the text cannot blur it.
    game->selected_stone->stamp_scratch_at({0.5f, 0.5f}, 0.1);
    game->last_bid_price = 777;
    game->last_bid_multiplier = 1.25;
    expect_continue_round_trip(Phase::SCRATCH);
    ASSERT_TRUE(game->selected_stone);
    // This compares pointers: the selection has to be the same object as the one in owned_stones.
    // A loaded copy would let work on the selected stone miss the list that is saved.
    EXPECT_EQ(game->selected_stone, game->state.owned_stones.front());
    EXPECT_EQ(game->last_bid_price, 777);
    EXPECT_DOUBLE_EQ(game->last_bid_multiplier, 1.25);

    game->last_bid_price = 0;
    // Production refuses a stone that is not fully opened, so the half-scratched stone is opened
    // outright instead of being scratched step by step.
    game->selected_stone->force_open();
    game->continue_phase();
    ASSERT_EQ(game->phase, Phase::CRAFT);
    ASSERT_NE(game->selected_stone->add_craft_shape(2), nullptr);
    expect_continue_round_trip(Phase::CRAFT);
    EXPECT_EQ(game->selected_stone->craft_shapes.size(), 1u);

    game->produce_selected_stone_shapes();
    game->continue_phase();
    ASSERT_EQ(game->phase, Phase::SELL);
    expect_continue_round_trip(Phase::SELL);

    game->continue_phase();
    ASSERT_EQ(game->phase, Phase::RENT);
    expect_continue_round_trip(Phase::RENT);

    // Paying moves the phase on by itself, so there is no continue_phase() between RENT and
    // ITEM_SHOP. The cash set in start_and_buy() makes sure the rent can be paid.
    ASSERT_TRUE(game->pay_rent());
    ASSERT_EQ(game->phase, Phase::ITEM_SHOP);
    expect_continue_round_trip(Phase::ITEM_SHOP);

    game->continue_phase();
    ASSERT_EQ(game->state.day, 2);
    expect_continue_round_trip(Phase::BUY);
}

// Covers no save at all and then a save that parses but holds day 0. Both have to be refused
// before any live state is touched, which is why the lobby flag and the run_changed count are
// checked after all three attempts.
TEST_F(ContinueRun, NothingToContinueChangesNothing) {
    EXPECT_FALSE(game->continue_saved_run());
    put(SaveService::SAVE_PATH, "{\"day\": 0}");
    EXPECT_FALSE(game->continue_saved_run());
    EXPECT_FALSE(game->continue_saved_run(true));
    EXPECT_TRUE(game->in_lobby);
    EXPECT_EQ(run_changes, 0);
}

TEST_F(ContinueRun, SavedPhaseOutsideTheDayContinuesInBuy) {
    start_and_buy();
    game->autosave_run();
    // One value above the day's phases, one below, and null, which stands for a save without the
    // key. Each must land in BUY instead of refusing the run or casting a bad number to Phase.
    for (const Json& phase : {Json(9), Json(-4), Json()}) {
        SCOPED_TRACE(phase.dump());
        Json data = saved();
        if (phase.is_null()) {
            data.erase("phase");
        } else {
            data["phase"] = phase;
        }
        put_saved(data);
        boot();
        ASSERT_TRUE(game->continue_saved_run());
        EXPECT_EQ(game->phase, Phase::BUY);
    }
}

TEST_F(ContinueRun, SelectionOutsideTheListsFallsBackToTheFirstOpenStoneWhileWorking) {
    start_and_buy();
    game->continue_phase();
    game->autosave_run();
    // Four kinds of bad reference: an index past the single owned stone, the market pool while the
    // run is in SCRATCH, a pool name that does not exist, and a plain string where an object is
    // expected. The phase needs a stone to work on, so each one ends at the first owned stone.
    for (const Json& ref : {Json{{"pool", "owned"}, {"index", 5}}, Json{{"pool", "generated"}, {"index", 0}},
                            Json{{"pool", "shelf"}, {"index", 0}}, Json("owned")}) {
        SCOPED_TRACE(ref.dump());
        Json data = saved();
        data["selected_stone_ref"] = ref;
        put_saved(data);
        boot();
        ASSERT_TRUE(game->continue_saved_run());
        EXPECT_EQ(game->phase, Phase::SCRATCH);
        EXPECT_EQ(game->selected_stone, game->state.owned_stones.front());
    }
}

TEST_F(ContinueRun, MarketSelectionOfALitePreviewComesBackMaterialised) {
    pack.prices = {300, 400};
    pack.lite = true;
    game->start_new_run(5, field());
    ASSERT_TRUE(game->state.generated_stones[1]->prebaked_lite_preview);
    // Saves through the service directly so that the second market stone can be named as the
    // selection without going through the game's own selecting, which might already turn the
    // preview into a full stone.
    ASSERT_TRUE(saves->save_run_state(game->state, phase_value(Phase::BUY), game->state.generated_stones[1].get(), 0,
                                      1.0, true));
    boot();
    ASSERT_TRUE(game->continue_saved_run());
    ASSERT_TRUE(game->selected_stone);
    EXPECT_EQ(game->selected_stone, game->state.generated_stones[1]);
    EXPECT_FALSE(game->selected_stone->prebaked_lite_preview);
    // Only the selected stone is loaded in full. Its neighbour stays a light preview, so
    // continuing does not pay for the whole market.
    EXPECT_TRUE(game->state.generated_stones[0]->prebaked_lite_preview);
}

// The pack path of a preview comes from the save, which anyone can edit: only a shipped pack is opened.
TEST_F(ContinueRun, PreviewNamingAFileOutsideThePacksIsNotOpened) {
    pack.prices = {300};
    pack.lite = true;
    game->start_new_run(5, field());
    // An absolute path, a path that starts in the pack folder but climbs out through "..", and a
    // file inside the folder with another extension. A plain prefix test would let the second and
    // third through.
    for (const char* path : {"/etc/passwd", "data/stone_packs/../../config/field_config.json", "data/stone_packs/x.txt"}) {
        SCOPED_TRACE(path);
        game->state.generated_stones[0]->prebaked_pack_path = path;
        ASSERT_TRUE(saves->save_run_state(game->state, phase_value(Phase::BUY), game->state.generated_stones[0].get(),
                                          0, 1.0, true));
        boot();
        // The real source replaces the fake one here, since the path rule under test lives behind
        // it. It has to be set in each round because boot() builds a new game service.
        game->set_pack_market_source(&StonePackMarketSource::shared());
        toasts.clear();
        ASSERT_TRUE(game->continue_saved_run());
        // A refused pack costs only the selection. The run itself continues, the stone stays a
        // preview, and the player is told once per attempt, which is why toasts is cleared in each
        // round.
        EXPECT_EQ(game->selected_stone, nullptr);
        EXPECT_TRUE(game->state.generated_stones[0]->prebaked_lite_preview);
        EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "货源数据异常，请重新进货"), 1);
    }
}

TEST_F(ContinueRun, RunShellBeginsTheSavedDayAgainAndTheLoaderRebuildsTheSameMarket) {
    // With the loop marked as running, frame waits suspend, so the day's load stays unfinished and
    // the first autosave catches the run before it has a market.
    eng::Scheduler::main().set_loop_running(true);
    pack.prices = {300, 500, 800};
    game->begin_new_run_loading(31, field());
    end_frame();  // the autosave writes the run shell
    ASSERT_FALSE(saved()["has_day_state"].get<bool>());
    // Kept for comparison: continuing a shell begins the day again, and that must arrive at the
    // same rent and visits, not add to them or roll new ones.
    const int64_t rent = game->state.rent_due;
    const int64_t visits = game->state.customer_visits_today;

    boot();
    eng::Scheduler::main().set_loop_running(true);
    game->set_pack_market_source(&pack);
    // Cleared so that a start sound found below can come only from the continued run. The sound
    // has to wait until the load is finished.
    journal.clear();
    ASSERT_TRUE(game->continue_saved_run());
    EXPECT_EQ(game->phase, Phase::BUY);
    EXPECT_FALSE(game->day_assets_are_ready);
    EXPECT_TRUE(game->state.generated_stones.empty());
    EXPECT_EQ(game->state.rent_due, rent);
    EXPECT_EQ(game->state.customer_visits_today, visits);
    EXPECT_TRUE(std::find(journal.begin(), journal.end(), "sfx:start_game") == journal.end());

    eng::Task<> load = game->prepare_day_assets_incremental(8);
    // The frame limit turns a load that never finishes into a failed assertion instead of a
    // hanging test.
    for (int frames = 0; !load.done() && frames < 10000; ++frames) end_frame();
    ASSERT_TRUE(game->day_assets_are_ready);
    ASSERT_EQ(game->state.generated_stones.size(), 3u);
    EXPECT_EQ(game->state.generated_stones[2]->purchase_price, 800);
    EXPECT_TRUE(std::find(journal.begin(), journal.end(), "sfx:start_game") != journal.end());
}

TEST_F(ContinueRun, GameClosedInRentRightAfterSellContinuesInSell) {
    start_and_buy();
    game->finish_processing();
    ASSERT_EQ(game->phase, Phase::SELL);
    end_frame();
    // The move to RENT requests no autosave, so the file still holds the state written at SELL.
    // Closing the game here takes the player one step back, with nothing from the RENT phase to
    // restore.
    game->continue_phase();  // to RENT, with no run_changed
    ASSERT_EQ(game->phase, Phase::RENT);
    end_frame();
    boot();
    ASSERT_TRUE(game->continue_saved_run());
    EXPECT_EQ(game->phase, Phase::SELL);
}

TEST_F(ContinueRun, BurstOfChangesInOneFrameIsWrittenOnceWithTheFinalState) {
    start_and_buy();
    const int before = writes;
    for (int64_t cash : {11, 22, 33}) {
        // Three changes, 11, 22 and 33, only mark the run as pending. The state is read when the
        // frame ends, so one write holds 33, and the second end_frame() shows that the mark was
        // cleared.
        game->state.cash = cash;
        bus->publish_run_changed();
    }
    EXPECT_EQ(writes, before);
    EXPECT_TRUE(game->autosave_pending());
    end_frame();
    EXPECT_EQ(writes, before + 1);
    EXPECT_EQ(saved()["cash"], 33);
    end_frame();
    EXPECT_EQ(writes, before + 1);
}

TEST_F(ContinueRun, PendingAutosaveIsWrittenBeforeExitAndOnlyOnce) {
    start_and_buy();
    game->state.cash = 5150;
    bus->publish_run_changed();
    const int before = writes;
    // Stands in for closing the game before the frame ends. The flush must also clear the pending
    // mark, or the next frame end would write the same state a second time.
    game->flush_pending_autosave();
    EXPECT_EQ(writes, before + 1);
    EXPECT_FALSE(game->autosave_pending());
    end_frame();
    EXPECT_EQ(writes, before + 1);
    boot();
    ASSERT_TRUE(game->continue_saved_run());
    EXPECT_EQ(game->state.cash, 5150);
}

TEST_F(ContinueRun, AutosaveWritesNothingOutsideASavedRun) {
    struct Case {
        const char* name;
        void (*arrange)(GameService&);
    };
    // Each case spoils one condition of an otherwise savable run, so a dropped check fails under
    // its own name. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    const Case cases[] = {
        {"lobby", [](GameService& g) { g.in_lobby = true; }},
        {"result", [](GameService& g) { g.phase = Phase::RESULT; }},
        {"finished", [](GameService& g) { g.state.is_finished = true; }},
        {"tutorial run", [](GameService& g) { g.state.tutorial_run = true; }},
        {"tutorial active", [](GameService& g) { g.tutorial_run_active = true; }},
        {"tutorial result", [](GameService& g) { g.tutorial_result_active = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        game->start_new_run(8, field());
        c.arrange(*game);
        const int before = writes;
        // Both ways to a write are tried, the direct call and the request carried out at the end
        // of the frame, because each has to respect the same conditions.
        game->autosave_run();
        bus->publish_run_changed();
        end_frame();
        EXPECT_EQ(writes, before);
    }
}

TEST_F(ContinueRun, FailedAutosaveTellsThePlayerOnceAndKeepsThePreviousSave) {
    start_and_buy();
    const std::string before = read(SaveService::SAVE_PATH);
    fail_step = "write";
    // Three failing frames with cash 100, 101 and 102 give one message, not three. The live run
    // keeps going meanwhile, so the first write that succeeds stores 102 and nothing is lost but
    // the failed attempts.
    for (int i = 0; i < 3; ++i) {
        game->state.cash = 100 + i;
        bus->publish_run_changed();
        end_frame();
    }
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "存档失败，本次进度未能保存"), 1);
    EXPECT_EQ(read(SaveService::SAVE_PATH), before);
    fail_step.clear();
    bus->publish_run_changed();
    end_frame();
    EXPECT_EQ(saved()["cash"], 102);
}

TEST_F(ContinueRun, AbandonDeletesTheSaveAndLeavesTheLiveRun) {
    start_and_buy();
    game->enter_lobby();
    // Going to the lobby must not remove the save by itself; the assertion after this frame makes
    // sure the deletion below is the work of abandon_saved_run().
    end_frame();
    ASSERT_TRUE(saves->has_save());
    const int before = run_changes;
    game->abandon_saved_run();
    EXPECT_FALSE(exists(SaveService::SAVE_PATH));
    EXPECT_FALSE(exists(std::string(SaveService::SAVE_PATH) + ".bak"));
    EXPECT_EQ(run_changes, before);
    EXPECT_TRUE(game->in_lobby);
    EXPECT_FALSE(game->continue_saved_run());
}

TEST_F(ContinueRun, FullResetKeepsOnlySettingsAndStartsOverInTheLobby) {
    saves->set_music_enabled(false);
    start_and_buy();
    saves->record_field_clear_score("old_street", 900);
    // The balance is set both in the live service and on disk, so a reset that restores just one
    // of them is caught.
    economy->diamond_balance = 77;
    saves->write_diamond_balance(77);
    std::vector<int64_t> diamonds;
    // Connected after the setup so that the list holds only what the reset announces: exactly one
    // signal, with the starting balance.
    bus->diamonds_changed.connect([&diamonds](int64_t d) { diamonds.push_back(d); });

    EXPECT_TRUE(game->delete_local_save_and_reset_tutorial());
    EXPECT_FALSE(exists(SaveService::SAVE_PATH));
    EXPECT_EQ(economy->diamond_balance, EconomyConfig::initial_diamonds());
    EXPECT_EQ(diamonds, (std::vector<int64_t>{EconomyConfig::initial_diamonds()}));
    EXPECT_TRUE(game->in_lobby);
    EXPECT_TRUE(game->selected_field.empty());
    EXPECT_EQ(game->state.day, 1);
    EXPECT_TRUE(game->state.owned_stones.empty());
    // An autosave still pending from before the reset must not bring the deleted file back when
    // the frame ends.
    end_frame();
    EXPECT_FALSE(exists(SaveService::SAVE_PATH));

    const auto restarted = fresh();
    EXPECT_FALSE(restarted->is_music_enabled());
    EXPECT_EQ(restarted->field_clear_score("old_street"), 0);
    EXPECT_EQ(restarted->persisted_diamond_balance(), EconomyConfig::initial_diamonds());
}

// A run save that cannot be removed (its backup is a folder with a file in it, which also stops a
// process that may write anywhere) fails the whole reset: the run, its save and the progress stay.
TEST_F(ContinueRun, FullResetThatCannotRemoveTheRunSaveChangesNothing) {
    start_and_buy();
    saves->record_field_clear_score("old_street", 900);
    const std::string backup = std::string(SaveService::SAVE_PATH) + ".bak";
    // A file of that name would stop the folder from being created in its place, so a backup left
    // by earlier saves is removed first.
    if (exists(backup)) {
        ASSERT_TRUE(eng::FileSystem::remove_file(path(backup)));
    }
    put(backup + "/keep", "x");
    const std::string save_before = read(SaveService::SAVE_PATH);
    const int64_t cash = game->state.cash;
    const int changes = run_changes;

    EXPECT_FALSE(game->delete_local_save_and_reset_tutorial());
    EXPECT_EQ(read(SaveService::SAVE_PATH), save_before);
    EXPECT_EQ(game->state.cash, cash);
    EXPECT_FALSE(game->in_lobby);
    EXPECT_EQ(run_changes, changes);
    // Read by a new service from disk, so this shows that the stored progress survived, not just
    // the copy in memory.
    EXPECT_EQ(fresh()->field_clear_score("old_street"), 900);
}

}  // namespace
}  // namespace lm::save_testing
