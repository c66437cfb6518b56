/*
 * Sends runs through SaveService and real files in a temporary user folder, then checks what comes
 * back. Tests either save a full state from rich_state() and reload it with load_run_snapshot, or
 * put hand-built JSON on disk with put_run so that only the reading side is exercised. A selected
 * stone is passed as a pointer but stored as a pool and an index, so it has to be looked up again
 * in the state that was loaded. Queued saves finish on a writer thread, so flush_writes must come
 * between queueing and reading the file. Endless-mode runs have a file of their own, which is used
 * only while that mode is switched on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "data/phase.h"
#include "save_test_support.h"
#include "systems/runtime/permanent_mode_config.h"

namespace lm::save_testing {
namespace {

using eng::Json;

// The service is built with the fixture, before SetUp redirects the user data folder, so files
// should be touched through it only from the test bodies.
class RunSave : public SaveTest {
protected:
    // The stone a stored reference names in a rebuilt state, as a continue resolves it.
    static const StoneData* resolve(const RunState& state, const Json& ref) {
        // An empty object is how a save records no selection, so a missing index means null rather
        // than an error.
        if (!ref.is_object() || !ref.contains("index")) return nullptr;
        // Any pool other than "owned", including a missing one, is looked up among the generated
        // stones.
        const auto& list = ref.value("pool", "") == "owned" ? state.owned_stones : state.generated_stones;
        const int64_t index = ref["index"].get<int64_t>();
        // The index is checked while still signed, so -1 gives null instead of turning into a huge
        // size_t. The pointer returned belongs to the state and is valid only as long as that
        // state lives.
        return index >= 0 && index < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(index)].get() : nullptr;
    }
    // Writes a snapshot object as the run save.
    void put_run(const Json& data) const { put(SaveService::SAVE_PATH, data.dump()); }
    // The smallest snapshot the loading tests start from. A null field_record leaves the "field"
    // key out altogether, while any other value, even a plain string, is stored as given so that
    // wrong types can be tried.
    Json minimal(int64_t day, const Json& field_record) const {
        Json d = {{"version", 2}, {"day", day}, {"cash", 10}};
        if (!field_record.is_null()) d["field"] = field_record;
        return d;
    }

    SaveService saves;
};

// One phase with the selection and bid saved alongside it. The index is ignored when pool is
// empty.
struct PhaseCase {
    Phase phase;
    const char* pool;  // "" for no selection
    int64_t index;
    int64_t bid;
    double multiplier;
};

// Saves, loads in a new service, saves again from the loaded state and compares the two texts. Any
// written value that is lost or altered on the way in shows up as a difference, without a check
// for each key.
TEST_F(RunSave, EveryPhaseLoadsBackIntoTheSameSnapshotText) {
    // The indices must fit rich_state(), which has three generated and two owned stones: BUY takes
    // the last generated one and CRAFT the last owned one. Only SCRATCH carries a bid, so the
    // other rows cover the neutral 0 and 1.0.
    const PhaseCase cases[] = {
        {Phase::BUY, "generated", 2, 0, 1.0},     {Phase::SCRATCH, "owned", 0, 1500, 1.3},
        {Phase::CRAFT, "owned", 1, 0, 1.0},       {Phase::SELL, "", 0, 0, 1.0},
        {Phase::RENT, "owned", 0, 0, 1.0},        {Phase::ITEM_SHOP, "generated", 0, 0, 1.0},
        {Phase::RESULT, "", 0, 0, 1.0},
    };
    const auto state = rich_state();
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(phase_title(c.phase));
        const StoneData* selected = nullptr;
        if (std::string(c.pool) == "owned") selected = state->owned_stones[static_cast<size_t>(c.index)].get();
        if (std::string(c.pool) == "generated") selected = state->generated_stones[static_cast<size_t>(c.index)].get();
        ASSERT_TRUE(saves.save_run_state(*state, phase_value(c.phase), selected, c.bid, c.multiplier, true));
        const std::string first = read(SaveService::SAVE_PATH);

        // The service is a temporary that is gone after this statement, so the snapshot has to
        // keep its state alive by itself.
        SaveService::LoadedRunSnapshot loaded = fresh()->load_run_snapshot();
        ASSERT_FALSE(loaded.empty());
        EXPECT_EQ(loaded.phase, phase_value(c.phase));
        EXPECT_TRUE(loaded.has_day_state);
        EXPECT_EQ(loaded.version, SaveService::SAVE_VERSION);
        EXPECT_EQ(loaded.last_bid_price, c.bid);
        EXPECT_DOUBLE_EQ(loaded.last_bid_multiplier, c.multiplier);
        // The second save finds the selection by identity, so it needs the stone object inside the
        // loaded state. The original pointer is in neither of that state's lists and would be
        // stored as an empty reference.
        const StoneData* reloaded_selection = resolve(*loaded.state, loaded.selected_stone_ref);
        // Only presence is compared here; a wrong pool or index would change the
        // selected_stone_ref text and fail the comparison below.
        EXPECT_EQ(reloaded_selection != nullptr, selected != nullptr);

        ASSERT_TRUE(fresh()->save_run_state(*loaded.state, loaded.phase, reloaded_selection, loaded.last_bid_price,
                                            loaded.last_bid_multiplier, loaded.has_day_state));
        EXPECT_EQ(read(SaveService::SAVE_PATH), first);
    }
}

// A queued autosave makes its stone dictionaries on the writer's thread from copies taken when it was
// queued: the file is the text save_run_state writes for that moment, whatever the stones do after.
TEST_F(RunSave, QueuedSaveWritesTheStonesAsTheyWereWhenQueued) {
    const auto state = rich_state();
    StoneData& worked = *state->owned_stones[0];
    StoneData& opened = *state->owned_stones[1];
    // Craft shapes are held by pointer, so this one shows whether the queued copy reaches the
    // shapes themselves and not just the list.
    auto mould = std::make_unique<CraftShapeData>();
    mould->instance_id = 1;
    mould->blueprint_id = 2;
    mould->region_value = 640.0;
    opened.craft_shapes.push_back(std::move(mould));
    for (const bool day_state : {true, false}) {
        SCOPED_TRACE(day_state);
        // The immediate save supplies the expected text before anything changes; the queued save
        // below gets the same arguments and must produce the same text.
        ASSERT_TRUE(saves.save_run_state(*state, phase_value(Phase::SCRATCH), &worked, 1500, 1.3, day_state));
        const std::string written_at_once = read(SaveService::SAVE_PATH);
        EXPECT_EQ(written_at_once,
                  SaveService::snapshot_text(saves.run_snapshot(*state, phase_value(Phase::SCRATCH), &worked, 1500,
                                                                1.3, day_state)));

        saves.queue_run_save(*state, phase_value(Phase::SCRATCH), &worked, 1500, 1.3, day_state);
        const Json before = worked.to_run_dict();
        // Each pass uses another position and another name. Repeating the first pass's values
        // could leave the stone as it already was, and the closing check that it changed would
        // then fail.
        const float at = day_state ? 0.3f : 0.65f;
        // These changes come before the flush on purpose: the writer may not have started or may
        // be halfway through, and neither case may let them into the file.
        worked.stamp_scratch_at({at, 0.4f}, 0.1);
        worked.display_name = day_state ? "changed" : "changed again";
        opened.craft_shapes.front()->position_uv = {at, 0.7f};
        state->generated_stones[0]->appraised = !state->generated_stones[0]->appraised;
        ASSERT_TRUE(saves.flush_writes());
        EXPECT_EQ(read(SaveService::SAVE_PATH), written_at_once);
        // The copy must also give the same dictionary for stones in their changed state, including
        // the moved craft shape.
        for (const StoneData* stone : {&worked, &opened})
            EXPECT_EQ(stone->run_dict_copy().to_run_dict(), stone->to_run_dict());
        // Proves that the edits do reach the stone's dictionary; without that, an unchanged file
        // would say nothing about when the copies were taken.
        EXPECT_TRUE(worked.to_run_dict() != before);
    }
}

// Queued autosaves share the block stats of stones that have not changed since the last one; a stone
// whose block stats did change, or another stone in the same place, is written as it is now.
TEST_F(RunSave, QueuedSavesFollowBlockStatsThatChanged) {
    const auto state = rich_state();
    // Compares a queued save with a snapshot built directly from the current state. The ASSERT
    // leaves only this lambda, so after a failure the loop still goes on to the next case.
    const auto expect_written_as_now = [&] {
        saves.queue_run_save(*state, phase_value(Phase::SCRATCH), state->owned_stones[0].get(), 0, 1.0, true);
        ASSERT_TRUE(saves.flush_writes());
        EXPECT_EQ(read(SaveService::SAVE_PATH),
                  SaveService::snapshot_text(saves.run_snapshot(*state, phase_value(Phase::SCRATCH),
                                                                state->owned_stones[0].get(), 0, 1.0, true)));
    };
    struct Case {
        const char* name;
        std::function<void(RunState&)> change;
    };
    // The changes pile up on one state, so each case is compared with the save just before it. The
    // last one assigns a new stone into the existing object: the address stays the same while the
    // contents differ, so block stats matched by address alone would be out of date.
    const Case cases[] = {
        {"nothing", [](RunState&) {}},
        {"a block's value", [](RunState& s) { s.owned_stones[0]->block_stats.at(7).revealed_value += 5.0; }},
        {"a crack reference", [](RunState& s) { s.generated_stones[0]->block_stats.at(9).small_crack_refs.push_back(3001); }},
        {"another stone in the same place", [](RunState& s) { *s.owned_stones[1] = StoneGenerator::generate_stone(31, 0); }},
    };
    // The first save gives the later ones earlier block stats to share; without it the "nothing"
    // case would have nothing to reuse.
    expect_written_as_now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*state);
        expect_written_as_now();
    }
}

TEST_F(RunSave, RebuiltStateKeepsStonesShelfItemsAndCounters) {
    const auto state = rich_state();
    ASSERT_TRUE(saves.save_run_state(*state, phase_value(Phase::SCRATCH), state->owned_stones[0].get(), 0, 1.0, true));
    const auto loaded = saves.load_run_snapshot();
    ASSERT_FALSE(loaded.empty());
    const RunState& r = *loaded.state;
    EXPECT_EQ(r.day, 2);
    EXPECT_EQ(r.cash, 4321);
    EXPECT_EQ(r.run_seed, 777);
    EXPECT_EQ(r.field.value("id", ""), "old_street");
    ASSERT_EQ(r.generated_stones.size(), 3u);
    ASSERT_EQ(r.owned_stones.size(), 2u);
    EXPECT_TRUE(r.generated_stones[1]->prebaked_lite_preview);
    EXPECT_DOUBLE_EQ(r.owned_stones[0]->opened_ratio, state->owned_stones[0]->opened_ratio);
    // Keeps the ratio comparison above from passing on two zeros, as it would if the scratches had
    // opened nothing.
    EXPECT_GT(r.owned_stones[0]->opened_ratio, 0.0);
    EXPECT_EQ(r.owned_stones[0]->opened_mask, state->owned_stones[0]->opened_mask);
    EXPECT_DOUBLE_EQ(r.owned_stones[1]->opened_ratio, 1.0);
    ASSERT_EQ(r.display_jewelry.size(), 2u);
    EXPECT_EQ(r.display_jewelry[0]->sell_price, 1200);
    ASSERT_EQ(r.pending_jewelry.size(), 1u);
    // rich_state() adds the loupe twice and the bargain once, which gives levels 2 and 1.
    EXPECT_EQ(r.item_level("loupe"), 2);
    EXPECT_EQ(r.item_level("bargain"), 1);
    EXPECT_EQ(r.shop_items.size(), 3u);
    EXPECT_EQ(r.item_daily_uses.at("resin"), 2);
    EXPECT_EQ(r.current_customer_jewelry_index, 1);
    EXPECT_EQ(r.current_customer_character_id, "customer_ji_sha");
    EXPECT_EQ(r.pending_next_day_cash_bonus, 50);
    EXPECT_EQ(r.cash_earned_yesterday, 310);
    EXPECT_EQ(loaded.selected_stone_ref, (Json{{"pool", "owned"}, {"index", 0}}));
}

// With the day state flag off, the market, owned stones and shop are left out of the file as keys,
// not written as empty lists. The jewelry shelf belongs to the part that is kept and comes back
// with both pieces.
TEST_F(RunSave, RunShellRestoresWithoutMarketOwnedStonesOrShop) {
    const auto state = rich_state();
    ASSERT_TRUE(saves.save_run_state(*state, phase_value(Phase::BUY), nullptr, 0, 1.0, false));
    const Json written = read_json(SaveService::SAVE_PATH);
    EXPECT_FALSE(written.contains("generated_stones"));
    EXPECT_FALSE(written.contains("owned_stones"));
    EXPECT_FALSE(written.contains("shop_items"));

    const auto loaded = saves.load_run_snapshot();
    ASSERT_FALSE(loaded.empty());
    EXPECT_FALSE(loaded.has_day_state);
    EXPECT_TRUE(loaded.state->generated_stones.empty());
    EXPECT_TRUE(loaded.state->owned_stones.empty());
    EXPECT_TRUE(loaded.state->shop_items.empty());
    EXPECT_EQ(loaded.state->display_jewelry.size(), 2u);
}

TEST_F(RunSave, UsableSaveNeedsADayWithinAConfiguredField) {
    struct Case {
        const char* name;
        Json data;
        bool usable;
    };
    const Json old_street = field();
    // The day range includes both ends: 0 is refused, the field's last day is accepted and the day
    // after it is refused. A missing field falls back to the default one, whose limit then
    // applies, so day 3 passes and 99 does not. A field that is present but unknown or of the
    // wrong type is refused and gets no fallback.
    const Case cases[] = {
        {"day 0", minimal(0, old_street), false},
        {"no day", Json{{"field", old_street}}, false},
        {"unknown field", minimal(1, Json{{"id", "moon_market"}}), false},
        {"day past the field's last", minimal(FieldConfig::max_days(old_street) + 1, old_street), false},
        {"last day", minimal(FieldConfig::max_days(old_street), old_street), true},
        {"no field, day fits the default", minimal(3, Json()), true},
        {"no field, day past the default", minimal(99, Json()), false},
        {"field not an object", minimal(1, Json("old_street")), false},
        {"endless-mode field", minimal(1, PermanentModeConfig::permanent_field()), false},
        {"not an object", Json::array({1, 2}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is replaced without going through the service, so the same service must notice
        // new contents in every round.
        put_run(c.data);
        EXPECT_EQ(saves.has_save(), c.usable);
        EXPECT_EQ(saves.load_run_snapshot().empty(), !c.usable);
        // The day is read from the data only for usable cases, since the others may lack the key
        // or not be objects at all.
        EXPECT_EQ(saves.saved_day(), c.usable ? c.data["day"].get<int64_t>() : 0);
    }
}

TEST_F(RunSave, SnapshotWithoutFieldContinuesOnTheDefaultField) {
    put_run(minimal(2, Json()));
    EXPECT_EQ(saves.saved_field().value("id", ""), "old_street");
    const auto loaded = saves.load_run_snapshot();
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded.state->field.value("id", ""), "old_street");
    // The version reported is the one found in the file; a file without one reads as 1, as the
    // next test shows.
    EXPECT_EQ(loaded.version, 2);
}

TEST_F(RunSave, MissingKeysReadTheirDefaults) {
    // No version, phase, cash or day state flag is given. The stored customer_visits_remaining has
    // to arrive as customer_visits_today, so 4 is expected there.
    Json d = {{"day", 1}, {"field", field()}, {"customer_visits_remaining", 4}};
    put_run(d);
    const auto loaded = saves.load_run_snapshot();
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded.version, 1);
    EXPECT_EQ(loaded.phase, -1);
    EXPECT_FALSE(loaded.has_day_state);
    EXPECT_EQ(loaded.last_bid_multiplier, 1.0);
    EXPECT_EQ(loaded.state->customer_visits_today, 4);
    EXPECT_EQ(loaded.state->next_stone_display_order, 1);
    EXPECT_EQ(loaded.state->current_customer_jewelry_index, -1);
    EXPECT_EQ(loaded.state->run_seed, EconomyConfig::default_run_seed());
    // Base levels of the field are not granted again: owned items come from the save alone.
    EXPECT_TRUE(loaded.state->rogue_items.empty());
}

TEST_F(RunSave, SavedItemsAreRebuiltFromTheItemRules) {
    Json d = minimal(1, field());
    d["has_day_state"] = true;
    // Seven entries give four items. The loupe takes its name and price from the rules, not the
    // save; the endless customer item keeps its saved name while its price of -40 is raised to 0;
    // "mystery" has only an id, which doubles as its name; and the bare string "bargain" is looked
    // up in the rules. The empty id, the unknown bare string and the number are dropped.
    d["shop_items"] = Json::array({
        Json{{"item_id", "loupe"}, {"display_name", "旧名字"}, {"base_price", 1}},
        Json{{"item_id", PermanentModeConfig::INFINITE_CUSTOMER_ITEM_ID}, {"display_name", "无尽客"}, {"base_price", -40}},
        Json{{"item_id", "mystery"}},
        Json{{"item_id", ""}},
        "bargain",
        "not_configured",
        7,
    });
    // Owned items are read more strictly than shop items: an id missing from the rules is dropped
    // even as an object, and so is a bare string. Level 9 comes back as the loupe's maximum, and
    // the bargain without a level gets 1.
    d["rogue_items"] = Json::array({Json{{"item_id", "loupe"}, {"level", 9}}, Json{{"item_id", "bargain"}},
                                    Json{{"item_id", "not_configured"}, {"level", 2}}, "resin"});
    put_run(d);
    const auto loaded = saves.load_run_snapshot();
    ASSERT_FALSE(loaded.empty());
    const auto& shop = loaded.state->shop_items;
    ASSERT_EQ(shop.size(), 4u);
    EXPECT_EQ(shop[0].display_name, loupe().display_name);
    EXPECT_EQ(shop[0].base_price, loupe().base_price);
    EXPECT_EQ(shop[1].display_name, "无尽客");
    EXPECT_EQ(shop[1].base_price, 0);
    EXPECT_EQ(shop[2].item_id, "mystery");
    EXPECT_EQ(shop[2].display_name, "mystery");
    EXPECT_EQ(shop[3].item_id, "bargain");
    const auto& items = loaded.state->rogue_items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].level, ItemConfig::item_max_level("loupe"));
    EXPECT_EQ(items[1].item_id, "bargain");
    EXPECT_EQ(items[1].level, 1);
}

TEST_F(RunSave, MalformedEntriesAreSkippedOneByOne) {
    const auto state = rich_state();
    ASSERT_TRUE(saves.save_run_state(*state, phase_value(Phase::SELL), nullptr, 0, 1.0, true));
    // Starts from a complete, valid save so that each damaged entry sits next to good ones that
    // must survive it.
    Json d = read_json(SaveService::SAVE_PATH);
    d["owned_stones"].push_back("not a stone");
    // Put at the front, so a reader that stopped at the first bad entry would lose both real
    // pieces behind it.
    d["display_jewelry"].insert(d["display_jewelry"].begin(), Json(42));
    // The string and the null are skipped and 2.9 is cut down to 2, leaving 7 and 2 in their
    // original order.
    d["collector_entry_offer_stone_seeds"] = Json::array({"x", 7, 2.9, nullptr});
    d["item_daily_uses"] = Json::array({1});
    d["current_customer_jewelry_index"] = 17;  // past the shelf
    put_run(d);
    const auto loaded = saves.load_run_snapshot();
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded.state->owned_stones.size(), 2u);
    EXPECT_EQ(loaded.state->display_jewelry.size(), 2u);
    EXPECT_EQ(loaded.state->collector_entry_offer_stone_seeds, (std::vector<int64_t>{7, 2}));
    EXPECT_TRUE(loaded.state->item_daily_uses.empty());
    // Index 17 does not fit a shelf of two, so the customer is cleared as a whole: the index
    // becomes -1 and the saved offer of 999 goes back to 0 with it.
    EXPECT_EQ(loaded.state->current_customer_jewelry_index, -1);
    EXPECT_EQ(loaded.state->current_customer_offer, 0);
}

TEST_F(RunSave, SelectionIsReferencedByIdentityOwnedFirst) {
    const auto state = rich_state();
    // A valid stone that is in neither list cannot be referenced, so the save succeeds with an
    // empty selection.
    StoneData stranger = StoneGenerator::generate_stone(4, 0);
    ASSERT_TRUE(saves.save_run_state(*state, 2, &stranger, 0, 1.0, true));
    EXPECT_EQ(read_json(SaveService::SAVE_PATH)["selected_stone_ref"], Json::object());

    // The same object is now generated stone 3 and owned stone 1; the owned entry must win.
    state->generated_stones.push_back(state->owned_stones[1]);
    ASSERT_TRUE(saves.save_run_state(*state, 2, state->owned_stones[1].get(), 0, 1.0, true));
    EXPECT_EQ(read_json(SaveService::SAVE_PATH)["selected_stone_ref"], (Json{{"pool", "owned"}, {"index", 1}}));
}

TEST_F(RunSave, EndlessModeSaveIsNeverWrittenOrReadWhileSwitchedOff) {
    RunState endless;
    endless.reset(5, PermanentModeConfig::permanent_field());
    // Success is reported although nothing is written, so a caller cannot take true as proof that
    // a file exists. The write counter confirms that not even a temporary file was opened.
    EXPECT_TRUE(saves.save_run_state(endless, 1, nullptr, 0, 1.0, true));
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(exists(SaveService::PERMANENT_SAVE_PATH));
    // Placed on disk directly, so it shows that reading is blocked as well, even when a file is
    // there.
    put(SaveService::PERMANENT_SAVE_PATH, minimal(2, PermanentModeConfig::permanent_field()).dump());
    EXPECT_FALSE(saves.has_permanent_save());
    EXPECT_TRUE(saves.load_run_snapshot(true).empty());
}

TEST_F(RunSave, EndlessModeRunGoesToItsOwnFileWhenSwitchedOn) {
    saves.set_feature_switches_for_tests(true, false, false);
    RunState endless;
    endless.reset(5, PermanentModeConfig::permanent_field(3));
    endless.day = 3;
    ASSERT_TRUE(saves.save_run_state(endless, 1, nullptr, 0, 1.0, true));
    EXPECT_TRUE(exists(SaveService::PERMANENT_SAVE_PATH));
    EXPECT_FALSE(saves.has_save());
    EXPECT_TRUE(saves.has_permanent_save());
    // The argument true selects the endless-mode file instead of the ordinary run save.
    const auto loaded = saves.load_run_snapshot(true);
    ASSERT_FALSE(loaded.empty());
    EXPECT_TRUE(PermanentModeConfig::is_permanent_field(loaded.state->field));
    EXPECT_EQ(loaded.state->day, 3);
}

TEST_F(RunSave, DeletingTheEndlessSaveTakesAnEndlessRunSaveAlongOnly) {
    // The contents do not have to be a loadable save for the file to be deleted.
    put(SaveService::PERMANENT_SAVE_PATH, "{}");
    // An endless-mode field inside the ordinary run file makes that file count as endless too, so
    // deleting the endless save removes both. Below, a run save on an ordinary field survives the
    // same call.
    put_run(minimal(2, PermanentModeConfig::permanent_field()));
    saves.delete_permanent_save();
    EXPECT_FALSE(exists(SaveService::PERMANENT_SAVE_PATH));
    EXPECT_FALSE(exists(SaveService::SAVE_PATH));

    put_run(minimal(2, field()));
    saves.delete_permanent_save();
    EXPECT_TRUE(saves.has_save());
    RunState endless;
    endless.reset(1, PermanentModeConfig::permanent_field());
    // The state's field decides which file is deleted: an endless state leaves the ordinary save
    // alone, while a default RunState removes it.
    saves.delete_run_save_for_state(endless);
    EXPECT_TRUE(saves.has_save());
    saves.delete_run_save_for_state(RunState());
    EXPECT_FALSE(exists(SaveService::SAVE_PATH));
    saves.delete_all_run_saves();  // nothing left: does nothing
}

}  // namespace
}  // namespace lm::save_testing
