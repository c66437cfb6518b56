// Test fixture for the run services: built-in rules (an empty resource root), a clean service registry
// with the real event bus, wallets and run controller, a recording sound service and save store, and
// one journal of everything they announce, in order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/run_state.h"
#include "data/stone_data.h"
#include "engine/core/log.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "services/economy_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/pack_market_source.h"
#include "services/save_store.h"
#include "services/sfx_service.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/rule_files_fixture.h"
#include "systems/runtime/stone_value_config.h"

namespace lm::testing_services {

using Journal = std::vector<std::string>;

// Writes "sfx:<event>" for every sound asked for.
class RecordingSfx : public SfxService {
public:
    // The journal is held by reference, so it must outlive this object; the fixture ensures that
    // by declaring its journal before the recorders.
    explicit RecordingSfx(Journal& journal) : _journal(journal) {}
    void play_talk() override { _note("talk"); }
    void play_cut_stone() override { _note("cut_stone"); }
    void play_get_stone() override { _note("get_stone"); }
    void play_click_stone() override { _note("click_stone"); }
    void play_set_stone() override { _note("set_stone"); }
    void play_start_game() override { _note("start_game"); }
    void play_open_store() override { _note("open_store"); }
    void play_close_store() override { _note("close_store"); }
    void play_blueprint_click() override { _note("blueprint_click"); }
    void play_blueprint_close() override { _note("blueprint_close"); }
    void play_pay() override { _note("pay"); }
    void play_income() override { _note("income"); }
    // The entry does not follow the method name: a started scratch is journaled as
    // "sfx:machine_working_loop", and its end as "sfx:stop_loop".
    void play_scratch_started() override { _note("machine_working_loop"); }
    void stop_scratch_loop() override { _note("stop_loop"); }
    // The budget is ignored and the body awaits nothing, so once it runs, all progress calls come
    // in one go. With two sounds it journals "sfx:preload" once and reports (1, 2) and then (2,
    // 2).
    eng::Task<> preload_all_sfx_async(int64_t frame_budget_msec, WarmupProgress progress) override {
        (void)frame_budget_msec;
        _note("preload");
        for (int64_t done = 1; done <= warmup_sounds; ++done) {
            if (progress) progress(done, warmup_sounds, "预热音效");
        }
        co_return;
    }
    // Total passed to the preload progress callback; with 0 the preload is still journaled but
    // reports no progress.
    int64_t warmup_sounds = 2;

private:
    void _note(const std::string& what) { _journal.push_back("sfx:" + what); }
    Journal& _journal;
};

// Writes "save:<phase>:<shell|day>", "field:<id>", "diamonds:<n>" and "delete" for every write asked for.
class RecordingSaveStore : public SaveStore {
public:
    explicit RecordingSaveStore(Journal& journal) : _journal(journal) {}
    // Succeeds on each call and stores no run state: what stays is the selected stone, the last
    // bid and the journal entry. Phase 2 with the day state gives "save:2:day", without it
    // "save:2:shell".
    bool save_run_state(const RunState& state, int64_t phase, const StoneData* selected, int64_t last_bid_price,
                        double last_bid_multiplier, bool include_day_state) override {
        (void)state;
        (void)last_bid_multiplier;
        // Only the address is kept, without ownership, so compare it or read through it only while
        // the stone is alive.
        last_selected = selected;
        last_bid = last_bid_price;
        run_saved = true;
        _journal.push_back("save:" + std::to_string(phase) + (include_day_state ? ":day" : ":shell"));
        return true;
    }
    // Clears the saved flag alone; the last selected stone, last bid, claimed rewards and diamonds
    // keep their values.
    bool delete_save() override {
        run_saved = false;
        _journal.push_back("delete");
        return true;
    }
    bool has_save() override { return run_saved; }
    // Journals the request under its own entry and leaves run_saved as it is, so has_save()
    // answers as before.
    void delete_run_save_for_state(const RunState& state) override {
        (void)state;
        _journal.push_back("delete_for_state");
    }
    // A score of 0 is journaled as well but answers false; only a positive score answers true.
    bool record_field_clear_score(const std::string& field_id, int64_t score) override {
        _journal.push_back("clear_score:" + field_id + ":" + std::to_string(score));
        return score > 0;
    }
    bool sync_permanent_mode_unlock_from_normal_progress() override {
        _journal.push_back("sync_unlock");
        return false;
    }
    void mark_tutorial_completed() override {
        tutorial_completed = true;
        _journal.push_back("tutorial_completed");
    }
    bool is_tutorial_completed() override { return tutorial_completed; }
    void reset_tutorial_progress() override {
        tutorial_completed = false;
        _journal.push_back("tutorial_reset");
    }
    // An empty id counts as unclaimed. Lookups leave no journal entry, so tests see only the
    // claims that are written.
    bool has_claimed_one_time_reward(const std::string& reward_id) override {
        return !reward_id.empty() && claimed_rewards.count(reward_id) > 0;
    }
    // An empty id is dropped without an entry. Claiming the same id twice keeps one item in the
    // set but journals both calls.
    void mark_one_time_reward_claimed(const std::string& reward_id) override {
        if (reward_id.empty()) return;
        claimed_rewards.insert(reward_id);
        _journal.push_back("reward_claimed:" + reward_id);
    }
    void record_last_played_field_id(const std::string& field_id) override { _journal.push_back("field:" + field_id); }
    int64_t persisted_diamond_balance() override { return persisted_diamonds; }
    // The written balance is what persisted_diamond_balance() returns from then on, so a test can
    // restart a service against it.
    bool write_diamond_balance(int64_t balance) override {
        _journal.push_back("diamonds:" + std::to_string(balance));
        persisted_diamonds = balance;
        return true;
    }
    // Permanent gold is a fixed empty purse: earnings are dropped, the balance stays 0, and only a
    // spend of exactly 0 succeeds. None of these calls is journaled.
    int64_t permanent_gold_balance() override { return 0; }
    void earn_permanent_gold(int64_t amount) override { (void)amount; }
    bool spend_permanent_gold(int64_t amount) override { return amount == 0; }
    int64_t permanent_highest_day() override { return 0; }
    void record_permanent_progress(int64_t day, int64_t cash, int64_t highest_day) override {
        (void)day;
        (void)cash;
        (void)highest_day;
    }

    // Stays -1 until a balance is written or a test sets it, which tells "nothing written" from a
    // written 0.
    int64_t persisted_diamonds = -1;
    bool tutorial_completed = false;
    bool run_saved = false;
    std::set<std::string> claimed_rewards;
    const StoneData* last_selected = nullptr;
    int64_t last_bid = 0;

private:
    Journal& _journal;
};

// A plain market stone: no layers or blocks, so its raw full appraisal is its true value (at least 1).
inline StoneData plain_stone(int64_t seed, int64_t price, double true_value = 0.0, const std::string& name = "") {
    StoneData stone;
    stone.seed = seed;
    stone.purchase_price = price;
    stone.true_value = true_value;
    // Without a name the seed makes one, so stones with different seeds can be told apart: seed 7
    // gives "石7".
    stone.display_name = name.empty() ? "石" + std::to_string(seed) : name;
    return stone;
}

// A pack that yields one plain stone per price (lite previews when `lite`), with a fixed report.
class FakePackSource : public PackMarketSource {
public:
    // All arguments are ignored; the result depends on the public fields below alone, so the same
    // market comes back for each day, field and supplier level.
    std::vector<StoneData> generate_day_stones_from_pack(int64_t day, int64_t run_seed, const eng::Json& field,
                                                         int64_t supplier_level,
                                                         const StoneValueTuning& tuning) override {
        (void)day, (void)run_seed, (void)field, (void)supplier_level, (void)tuning;
        // Counts the synchronous path only, so a test can tell which of the two generate calls the
        // controller used.
        ++sync_calls;
        return _market();
    }
    // The field is taken by value and the tuning as a shared pointer, so both stay alive across
    // the suspension even if the caller's own copies are gone.
    eng::Task<std::vector<StoneData>> generate_day_stones_from_pack_async(
        int64_t day, int64_t run_seed, eng::Json field, int64_t supplier_level,
        std::shared_ptr<const StoneValueTuning> tuning, int64_t frame_budget_msec, ProgressCallback progress) override {
        (void)day, (void)run_seed, (void)field, (void)supplier_level, (void)tuning, (void)frame_budget_msec;
        // Suspends for one frame, so the caller has to drive the scheduler before the market
        // arrives. Prices changed during that wait still count, since the market is built
        // afterwards.
        co_await eng::Scheduler::main().next_frame();
        if (progress) progress(0.5, "挑选今日货源");
        co_return _market();
    }
    std::optional<StoneData> materialize_stone_if_needed(const StoneData& stone,
                                                        const StoneValueTuning& tuning) override {
        (void)tuning;
        // Simulates a stone that cannot be decoded, whatever its preview flag says.
        if (fail_materialize) return std::nullopt;
        // One more in true value tells the decoded stone from its preview.
        return plain_stone(stone.seed, stone.purchase_price, stone.true_value + 1.0, stone.display_name);
    }
    std::string last_error() const override { return error; }
    // Path, format and size all follow whether prices is empty, so an empty pack also reports that
    // nothing was loaded.
    std::string last_loaded_pack_path() const override { return prices.empty() ? "" : "data/stone_packs/test.lmpack"; }
    int64_t last_loaded_pack_format_version() const override { return prices.empty() ? 0 : 3; }
    int64_t last_loaded_pack_resident_bytes() const override { return prices.empty() ? 0 : 4096; }

    std::vector<int64_t> prices;  // empty: the pack yields nothing
    bool lite = false;
    bool fail_materialize = false;
    // Returned as it stands by last_error(); neither generate call sets or clears it, so a test
    // that wants a message assigns one.
    std::string error;
    int sync_calls = 0;

private:
    // Seeds count up from 1000 in price order and each true value is 500. Prices {400, 900} give
    // "石1000" at 400 and "石1001" at 900.
    std::vector<StoneData> _market() const {
        std::vector<StoneData> out;
        for (size_t i = 0; i < prices.size(); ++i) {
            out.push_back(plain_stone(static_cast<int64_t>(1000 + i), prices[i], 500.0));
            out.back().prebaked_lite_preview = lite;
        }
        return out;
    }
};

// Each test gets fresh services that share one journal. The controller and economy are the real
// ones, while sound and saving end in the recorders, so a test acts through `game` and compares
// journal entries. Derived fixtures call this SetUp first and this TearDown last.
class ServiceTest : public RuleFilesTest {
protected:
    void SetUp() override {
        RuleFilesTest::SetUp();
        // The stone value cache and the scheduler are shared by the whole process, so values or
        // tasks from an earlier test would otherwise reach this one.
        StoneValueConfig::reset_cache();
        eng::Scheduler::main().reset_for_tests();
        eng::ServiceRegistry& registry = eng::ServiceRegistry::main();
        registry.clear();
        // The two recorders are members of the fixture, so the registry only refers to them;
        // TearDown empties it before they are destroyed.
        registry.add_external(SfxService::SERVICE_NAME, sfx);
        registry.add_external(SaveStore::SERVICE_NAME, saves);
        // The registry takes ownership and hands back a plain pointer, which is valid until the
        // registry is cleared.
        economy = registry.add(EconomyService::SERVICE_NAME, std::make_unique<EconomyService>());
        bus = registry.add(EventBus::SERVICE_NAME, std::make_unique<EventBus>());
        game = registry.add(GameService::SERVICE_NAME, std::make_unique<GameService>());
        // Starting waits until all five services are registered, so either start can look up any
        // of them.
        economy->start();
        game->start();
        listen();
        // Drops what the starts and the recorders wrote during setup, so a test's journal begins
        // empty.
        journal.clear();
    }
    void TearDown() override {
        // Goes first: the bus still holds callbacks that write to this fixture's journal, and the
        // owned services must go while the journal and recorders exist.
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
        StoneValueConfig::reset_cache();
        RuleFilesTest::TearDown();
    }

    // Every event-bus signal goes into the journal as "<signal>[:<argument>]".
    void listen() {
        bus->run_changed.connect([this] { journal.push_back("run_changed"); });
        bus->phase_changed.connect([this](int64_t p) { journal.push_back("phase_changed:" + std::to_string(p)); });
        bus->cash_changed.connect([this](int64_t c) { journal.push_back("cash_changed:" + std::to_string(c)); });
        bus->diamonds_changed.connect([this](int64_t d) { journal.push_back("diamonds_changed:" + std::to_string(d)); });
        bus->permanent_gold_changed.connect(
            [this](int64_t g) { journal.push_back("permanent_gold_changed:" + std::to_string(g)); });
        // A null stone is journaled as "stone_changed:-1", so clearing the selection stays
        // visible.
        bus->stone_changed.connect(
            [this](StoneData* s) { journal.push_back("stone_changed:" + std::to_string(s ? s->seed : -1)); });
        bus->toast_requested.connect([this](const std::string& t) { journal.push_back("toast:" + t); });
        // Only the price is journaled; the stone that comes with the offer is left out.
        bus->bid_offered.connect(
            [this](int64_t p, StoneData*) { journal.push_back("bid_offered:" + std::to_string(p)); });
        bus->run_finished.connect([this](int64_t s) { journal.push_back("run_finished:" + std::to_string(s)); });
    }

    // The market replaced by these stones.
    template <class... Stones>
    void set_market(Stones&&... stones) {
        // Writes to the state directly, so no signal or journal entry results. Earlier market
        // stones are released, so raw pointers to them must not be used afterwards. The new ones
        // keep the argument order; a named stone is copied, a temporary moved.
        game->state.generated_stones.clear();
        (game->state.generated_stones.push_back(std::make_shared<StoneData>(std::forward<Stones>(stones))), ...);
    }
    // Unlike set_market this appends, so repeated calls add to the stones already owned.
    template <class... Stones>
    void own(Stones&&... stones) {
        (game->state.owned_stones.push_back(std::make_shared<StoneData>(std::forward<Stones>(stones))), ...);
    }
    // An id without a definition adds nothing, so a misspelt id shows only as a missing effect.
    // Giving the same item twice adds two entries.
    void give_item(const std::string& item_id, int64_t level) {
        for (const RogueItemDef& def : ItemConfig::rogue_item_defs()) {
            if (def.item_id == item_id) game->state.rogue_items.push_back(RogueItemState::from_def_with_level(def, level));
        }
    }
    // Journal entries that start with `prefix`, in order.
    Journal only(const std::string& prefix) const {
        Journal out;
        for (const std::string& e : journal) {
            // Searching backwards from position 0 can match only at the start of the entry.
            // "diamonds:" finds the balance writes alone, while "diamonds" also finds
            // "diamonds_changed:" entries.
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        }
        return out;
    }

    // Must stay declared before the recorders: members are built in this order and destroyed in
    // reverse, and both recorders keep a reference to it.
    Journal journal;
    RecordingSfx sfx{journal};
    RecordingSaveStore saves{journal};
    EconomyService* economy = nullptr;
    EventBus* bus = nullptr;
    GameService* game = nullptr;
};

}  // namespace lm::testing_services
