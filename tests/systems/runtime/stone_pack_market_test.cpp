// Day markets from a pack: seeded selection, extras, failure texts, the frame-budgeted twin and
// materialising bought lite previews.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "engine/core/scheduler.h"
#include "stone_pack_loader_fixture.h"
#include "systems/runtime/stone_generator.h"

namespace {

using lm::StoneData;
using lm::StonePack;
using lm::StonePackCodec;
using lm::StonePackLoader;
using lm::StoneValueTuning;
using lm::loader_fixture::Bytes;
using lm::loader_fixture::LoaderTest;
using lm::loader_fixture::PackSpec;
namespace fx = lm::pack_fixture;
namespace lf = lm::loader_fixture;
namespace fs = std::filesystem;

// Builds small packs from nine known stones, asks the loader for day markets and compares the
// result with the source stones, with recomputed draws or with a second market. The synchronous
// call returns fully decoded stones and acts as the reference for the asynchronous one, which
// yields to the scheduler when its budget is spent. From a direct pack the asynchronous market
// returns lite previews, and materialising turns a preview into the full stone. Loader cache, last
// error and scheduler are shared state, so tests clear the cache when they swap packs and switch
// the loop off again after driving frames.
const eng::Json OLD_STREET = {{"id", "old_street"}};
constexpr int64_t RUN_SEED = 230521;
const std::string DEFAULT_PATH = StonePackLoader::DEFAULT_PACK_PATH;

// One progress call of the asynchronous market. The fraction is 0 for the opening message and i/n
// after the i-th of n stones.
struct Report {
    double fraction;
    std::string message;
};

// Everything scratching and valuation read, compared between two stones.
void expect_same_contents(const StoneData& got, const StoneData& want) {
    // Display name and purchase price are left out, because the market sets them per run and slot.
    // Callers that need them compare them separately.
    EXPECT_EQ(got.seed, want.seed);
    EXPECT_EQ(got.true_value, want.true_value);
    EXPECT_EQ(got.quality_bonus, want.quality_bonus);
    EXPECT_EQ(got.outline_radii, want.outline_radii);
    // A failed ASSERT leaves only this helper, which keeps the loop from indexing past the shorter
    // vector. The calling test carries on, already marked as failed.
    ASSERT_EQ(got.layers.size(), want.layers.size());
    for (size_t i = 0; i < got.layers.size(); ++i) EXPECT_EQ(got.layers[i].to_dict(), want.layers[i].to_dict());
    ASSERT_EQ(got.block_stats.size(), want.block_stats.size());
    for (size_t i = 0; i < got.block_stats.size(); ++i) {
        const auto& g = got.block_stats[i];
        const auto& w = want.block_stats[i];
        ASSERT_EQ(g.bo_count, w.bo_count) << i;
        // The three counts are compared as one sum, so this line says nothing about how a block's
        // total is split among them.
        ASSERT_EQ(g.nuo_count + g.dou_count + g.color_band_count, w.nuo_count + w.dou_count + w.color_band_count) << i;
        ASSERT_EQ(g.small_crack_refs, w.small_crack_refs) << i;
        ASSERT_EQ(g.revealed_value, w.revealed_value) << i;
    }
    EXPECT_EQ(got.scratchable_mask, want.scratchable_mask);
}

class PackMarket : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        stones = fx::make_stones(9);
        ids = fx::iota_ids(9, 100);
        // The direct pack numbers its stones from 100 while the chunked one uses the default ids
        // of the fixture. Stone ids therefore differ between the two packs and seeds do not, which
        // is why the tests identify stones by seed.
        direct = lf::direct_pack(lf::three_bucket_spec(ids), stones, ids);
        chunked = lf::chunked_pack(lf::three_bucket_spec(fx::iota_ids(9)), stones);
    }

    std::vector<StoneData> market(int64_t run_seed = RUN_SEED, const std::string& path = DEFAULT_PATH,
                                  int64_t day = 1, int64_t supplier = 0, const eng::Json& field = OLD_STREET) {
        return StonePackLoader::generate_day_stones_from_pack(day, run_seed, field, supplier, path, &tuning);
    }
    // The asynchronous market run to its end; with no loop running it never waits.
    std::vector<StoneData> async_market(int64_t run_seed = RUN_SEED, const std::string& path = DEFAULT_PATH) {
        eng::Task<std::vector<StoneData>> task = StonePackLoader::generate_day_stones_from_pack_async(
            1, run_seed, OLD_STREET, 0, path, &tuning, 8);
        EXPECT_TRUE(task.done());
        // The result lives inside the local task, so it is moved out before the task is destroyed
        // on return.
        return std::move(task.result());
    }
    const StoneData& source_stone(int64_t seed) const {
        // The search result is dereferenced without a check against end, so the seed must belong
        // to one of the nine fixture stones. Stones from packs built with other sets cannot be
        // looked up here.
        return *std::find_if(stones.begin(), stones.end(), [&](const StoneData& s) { return s.seed == seed; });
    }

    std::vector<StoneData> stones;
    std::vector<int64_t> ids;
    Bytes direct;
    Bytes chunked;
    StoneValueTuning tuning = StoneValueTuning::default_tuning();
};

// ---- Selection -------------------------------------------------------------------------------------

TEST_F(PackMarket, SameInputsGiveTheSameMarketAfterAFreshLoad) {
    put(DEFAULT_PATH, direct);
    const std::vector<StoneData> first = market();
    StonePackLoader::clear_cache();
    const std::vector<StoneData> again = market();
    ASSERT_EQ(first.size(), 5u);  // three slots and two extras
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].seed, first[i].seed);
        EXPECT_EQ(again[i].display_name, first[i].display_name);
        EXPECT_EQ(again[i].purchase_price, first[i].purchase_price);
    }
    // Every base slot draws from its own bucket.
    for (size_t slot = 0; slot < 3; ++slot) {
        // Bucket k of the fixture spec holds stones 3k to 3k+2, and market slots keep the
        // template's order. Slot 1, for example, can only offer stones 3, 4 or 5.
        const int64_t seed = first[slot].seed;
        EXPECT_TRUE(seed == stones[3 * slot].seed || seed == stones[3 * slot + 1].seed ||
                    seed == stones[3 * slot + 2].seed);
    }
}

TEST_F(PackMarket, MarketStonesGetRunNamesAndExtrasARaisedPrice) {
    put(DEFAULT_PATH, direct);
    const std::vector<StoneData> got = market(RUN_SEED, DEFAULT_PATH, 2, 0);
    ASSERT_EQ(got.size(), 5u);
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const StoneData& source = source_stone(got[i].seed);
        const auto slot = static_cast<int64_t>(i);
        // The name seed mixes stone, run, day and slot. For day 2 the run and day parts are 230521
        // * 17 + 2 * 997 = 3920851, and slot 4 adds 524. The slot term is what gives two copies of
        // one stone in a market different name seeds.
        const int64_t visual_seed = got[i].seed + RUN_SEED * 17 + 2 * 997 + slot * 131;
        EXPECT_EQ(got[i].display_name, lm::StoneGenerator::generate_display_name(visual_seed, slot));
        EXPECT_EQ(got[i].display_order, 0);
        int64_t price = source.purchase_price;
        // Extras follow the base stones and continue their slot numbers, so with three base slots
        // they are slots 3 and 4. Base stones keep the pack's price. An extra's price is
        // multiplied, rounded half away from zero and kept at 1 or more, and here it must end up
        // above the source price even after rounding.
        if (i >= 3) {
            const double m = lm::StoneGenerator::high_price_extra_multiplier(2, RUN_SEED, 0, slot, &tuning);
            price = std::max<int64_t>(1, eng::round_half_away(static_cast<double>(price) * m));
            EXPECT_GT(price, source.purchase_price);
        }
        EXPECT_EQ(got[i].purchase_price, price);
    }
}

TEST_F(PackMarket, ExtraCountFollowsTheBaseCount) {
    // With the default tuning the extras come to half the base count, rounded up: 1 slot gets 1
    // extra, 3 get 2, 4 get 2 and 5 get 3. The pairs hold the slots and the total market size.
    const std::vector<std::pair<size_t, size_t>> cases = {{1, 2}, {3, 5}, {4, 6}, {5, 8}};
    for (const auto& [slots, total] : cases) {
        SCOPED_TRACE(slots);
        PackSpec spec = lf::three_bucket_spec(ids);
        // Shrinks the template to its first slot or pads it with copies of that slot. Buckets and
        // contexts stay as they are, so only the number of slots changes between the cases.
        spec.templates[0].slots.resize(slots, spec.templates[0].slots[0]);
        put(DEFAULT_PATH, lf::direct_pack(spec, stones, ids));
        StonePackLoader::clear_cache();
        EXPECT_EQ(market().size(), total);
    }
    // The five-slot pack of the last case is still on disk. With a share of zero no extra is
    // added, not even a minimum of one, so just the five base stones remain.
    tuning.high_price_extra_share = 0.0;
    StonePackLoader::clear_cache();
    EXPECT_EQ(market().size(), 5u);
}

TEST_F(PackMarket, SlotBucketAndStoneAreDrawnWithOneSeed) {
    // Two equally weighted buckets of two stones: the first draw of one seed picks both the bucket and
    // the stone, so only the first stone of bucket 0 and the second of bucket 1 can come up.
    PackSpec spec;
    spec.buckets = {{"a", {0, 1}}, {"b", {2, 3}}};
    spec.templates = {lf::template_of({{{0, 1}, {1, 1}}})};
    spec.contexts = {{"old_street", 1, 0, {{0, 1}}}};
    put(DEFAULT_PATH, lf::chunked_pack(spec, fx::make_stones(4)));
    // Extras would add stones from further draws and blur the set of seeds, so they are switched
    // off and every market is a single base stone.
    tuning.high_price_extra_share = 0.0;
    std::set<int64_t> seen;
    // Forty run seeds give both outcomes room to appear. A separate draw for the stone would also
    // let stones 1 and 2 into the set, and the exact comparison below would fail.
    for (int64_t run_seed = 0; run_seed < 40; ++run_seed) {
        const std::vector<StoneData> got = market(run_seed);
        ASSERT_EQ(got.size(), 1u);
        seen.insert(got[0].seed);
    }
    // The comparison relies on make_stones giving the same stones for the same count, as the
    // packed set was a temporary that is gone by now.
    const std::vector<StoneData> four = fx::make_stones(4);
    EXPECT_EQ(seen, (std::set<int64_t>{four[0].seed, four[3].seed}));
}

TEST_F(PackMarket, WeightedDrawsCountWeightsBelowOneAsOne) {
    for (int64_t seed = 0; seed < 30; ++seed) {
        // Each expectation recomputes the draw with a fresh stream, because the pick uses the
        // first number of its seed. Weights 0 and -3 both count as 1, so the range is 0 to 1 and
        // each bucket owns one value. Weights 3 and 1 give the range 0 to 3, where 0, 1 and 2
        // choose template 2 and 3 chooses template 4.
        eng::RandomStream two(seed);
        const int64_t r2 = two.next_int(0, 1);
        EXPECT_EQ(StonePackLoader::_pick_weighted_bucket({{5, 0}, {7, -3}}, seed), r2 == 0 ? 5 : 7);
        eng::RandomStream four(seed);
        const int64_t r4 = four.next_int(0, 3);
        EXPECT_EQ(StonePackLoader::_pick_weighted_template({{2, 3}, {4, 1}}, seed), r4 < 3 ? 2 : 4);
    }
    // An empty list gives -1, which is no valid id. A market that meets a slot without buckets
    // ends with the invalid bucket id error.
    EXPECT_EQ(StonePackLoader::_pick_weighted_bucket({}, 1), -1);
    EXPECT_EQ(StonePackLoader::_pick_index(1, 99), 0);
    // Pins the factor that belongs to each argument, since changing one would reshuffle every
    // market of an existing run. For these arguments the sum is 2026496769.
    EXPECT_EQ(StonePackLoader::_seed_for_pick(1, 2, 3, 4), 1 + 2 * 7919 + 3 * 271 + 4 * 104729 + 2026061201);
}

TEST_F(PackMarket, NearestContextPrefersTheNearerDayBucket) {
    // A context's score is 100 times its day distance plus its level distance, and the lowest
    // score wins. For day bucket 3 and level 2, d1|s2 scores 200 + 0 and d4|s0 scores 100 + 2. The
    // entry of the other field would match exactly, but it is not considered.
    const std::map<std::string, std::vector<StonePack::TemplateRef>> contexts = {
        {"old_street|d1|s2", {{0, 1}}}, {"old_street|d4|s0", {{0, 1}}}, {"other|d3|s2", {{0, 1}}}};
    // Scores 200 and 102.
    EXPECT_EQ(StonePackLoader::_nearest_context_key(contexts, "old_street", 3, 2), "old_street|d4|s0");
    // Day bucket 1 fits exactly here, so the level distance of 7 is the whole score, against 300 +
    // 9 for the other context. A field without contexts gives an empty key.
    EXPECT_EQ(StonePackLoader::_nearest_context_key(contexts, "old_street", 1, 9), "old_street|d1|s2");
    EXPECT_EQ(StonePackLoader::_nearest_context_key(contexts, "nowhere", 1, 0), "");
    // The level is scored unclamped: 12 is nearer to 10 than to 3.
    const std::map<std::string, std::vector<StonePack::TemplateRef>> levels = {{"old_street|d1|s10", {}},
                                                                               {"old_street|d1|s3", {}}};
    EXPECT_EQ(StonePackLoader::_nearest_context_key(levels, "old_street", 1, 12), "old_street|d1|s10");
    // Nothing scores below the starting bound for a wild level.
    EXPECT_EQ(StonePackLoader::_nearest_context_key(levels, "old_street", 1, INT64_MIN), "");

    PackSpec spec = lf::three_bucket_spec(ids);
    spec.contexts = {{"old_street", 1, 2, {{0, 1}}}, {"old_street", 4, 0, {{0, 1}}}};
    put(DEFAULT_PATH, lf::direct_pack(spec, stones, ids));
    EXPECT_EQ(market(RUN_SEED, DEFAULT_PATH, 3, 2).size(), 5u);
}

TEST_F(PackMarket, NearestContextTieGoesToTheContextFirstInThePacksTable) {
    // Day bucket 2 lies 100 from both day buckets 1 and 3: the context the table lists first serves,
    // whichever sorts first by key. Each names its own template, so the choice shows in the market.
    const StonePack::Context day1{"old_street", 1, 0, {{0, 1}}};
    const StonePack::Context day3{"old_street", 3, 0, {{1, 1}}};
    struct Case {
        const char* name;
        std::vector<StonePack::Context> table;
        int64_t template_id;
        size_t market_size;
    };
    const Case cases[] = {
        {"day bucket 1 listed first", {day1, day3}, 0, 5},
        {"day bucket 3 listed first", {day3, day1}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackSpec spec = lf::three_bucket_spec(ids);
        spec.templates.push_back(lf::template_of({{{2, 1}}}));  // one slot: one stone and its extra
        spec.contexts = c.table;
        const std::optional<StonePack> pack = StonePackCodec::parse_pack(lf::direct_pack(spec, stones, ids));
        ASSERT_TRUE(pack);
        // The returned pointer refers to templates held by the pack, so the pack has to stay alive
        // while it is read.
        const auto* templates = StonePackLoader::_context_templates(*pack, "old_street", 2, 0);
        ASSERT_NE(templates, nullptr);
        EXPECT_EQ(templates->front().template_id, c.template_id);
        // Both cases write to the same path, and their packs differ only in the order of the
        // context table. Clearing the cache makes the market read this case's file whatever the
        // loader remembers of the last one.
        StonePackLoader::clear_cache();
        put(DEFAULT_PATH, lf::direct_pack(spec, stones, ids));
        EXPECT_EQ(market(RUN_SEED, DEFAULT_PATH, 2, 0).size(), c.market_size);
    }
}

TEST_F(PackMarket, BrokenTablesEmptyTheMarketWithTheirReason) {
    struct Case {
        const char* name;
        std::function<void(PackSpec&)> change;
        std::string error;
    };
    // All cases ask for day 1 at supplier level 12. The contexts at level 10 are reached as the
    // nearest ones, which lets the request get as far as the template check, and the
    // missing-context text reports the level as requested. One bad slot empties the whole market
    // even when the slots before it were fine. A template without slots gives an empty market too,
    // but with no error, so an empty result does not imply a reason.
    const std::vector<Case> cases = {
        {"no context of the field", [](PackSpec& s) { s.contexts = {{"other", 1, 0, {{0, 1}}}}; },
         "missing context old_street day_bucket=1 supplier=12"},
        {"template out of range", [](PackSpec& s) { s.contexts = {{"old_street", 4, 10, {{5, 1}}}}; },
         "invalid template id"},
        {"no template in the context", [](PackSpec& s) { s.contexts = {{"old_street", 1, 10, {}}}; },
         "invalid template id"},
        {"bucket out of range", [](PackSpec& s) { s.templates[0].slots[1].bucket_weights = {{9, 1}}; },
         "invalid bucket id"},
        {"slot without buckets", [](PackSpec& s) { s.templates[0].slots[2].bucket_weights.clear(); },
         "invalid bucket id"},
        {"empty bucket", [](PackSpec& s) { s.buckets[1].second.clear(); }, "empty bucket normal|bt2|b1"},
        {"stone not in the pack", [](PackSpec& s) { s.buckets[0].second = {999}; }, "failed to decode stone 999"},
        {"template without slots", [](PackSpec& s) { s.templates[0].slots.clear(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackSpec spec = lf::three_bucket_spec(ids);
        c.change(spec);
        StonePackLoader::clear_cache();
        put(DEFAULT_PATH, lf::direct_pack(spec, stones, ids));
        EXPECT_TRUE(market(RUN_SEED, DEFAULT_PATH, 1, 12).empty());
        EXPECT_EQ(StonePackLoader::last_error(), c.error);
    }
}

TEST_F(PackMarket, ExtraWithoutTemplatesAtTheRaisedLevelIsSkipped) {
    PackSpec spec = lf::three_bucket_spec(ids);
    // The context still exists, only its template list is empty. For base slots the same state is
    // an error that empties the market, but an extra is just dropped and the three base stones are
    // kept without an error.
    spec.contexts[1].templates.clear();  // supplier level 1, where the extras are drawn
    put(DEFAULT_PATH, lf::direct_pack(spec, stones, ids));
    EXPECT_EQ(market().size(), 3u);
    EXPECT_EQ(StonePackLoader::last_error(), "");
}

TEST_F(PackMarket, ExtraFromASingleStoneBucketMayRepeatAMarketStone) {
    PackSpec spec;
    spec.buckets = {{"solo", {0}}, {"other", {1}}};
    // Template 0 fills the two base slots from both buckets. Template 1, used by the extra at
    // level 1, knows only the one-stone bucket, so the extra has to repeat the stone of slot 0.
    // Two base stones and one extra make three.
    spec.templates = {lf::template_of({{{0, 1}}, {{1, 1}}}), lf::template_of({{{0, 1}}})};
    spec.contexts = {{"old_street", 1, 0, {{0, 1}}}, {"old_street", 1, 1, {{1, 1}}}};
    const std::vector<StoneData> two = fx::make_stones(2);
    put(DEFAULT_PATH, lf::chunked_pack(spec, two));
    std::vector<StoneData> got = market();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].seed, got[0].seed);
    EXPECT_NE(got[2].display_name, got[0].display_name);
    EXPECT_GT(got[2].purchase_price, got[0].purchase_price);
    got[0].purchase_price = 1;  // two separate stones
    EXPECT_NE(got[2].purchase_price, 1);
}

TEST_F(PackMarket, ChunkedPackKeepsNoDecodedChunksAfterAMarket) {
    put(DEFAULT_PATH, chunked);
    EXPECT_EQ(market().size(), 5u);
    // The load returns the pack the market just used, so its chunk cache shows what the market
    // left behind. Decoded chunks must not stay in memory with the cached pack.
    EXPECT_TRUE(StonePackLoader::_load_pack(DEFAULT_PATH)->chunk_cache.empty());
    // Chunked and direct packs of the same stones and tables offer the same market.
    const std::vector<StoneData> from_chunked = market();
    StonePackLoader::clear_cache();
    put(DEFAULT_PATH, direct);
    const std::vector<StoneData> from_direct = market();
    ASSERT_EQ(from_direct.size(), from_chunked.size());
    for (size_t i = 0; i < from_direct.size(); ++i) expect_same_contents(from_direct[i], from_chunked[i]);
}

// ---- The frame-budgeted market ---------------------------------------------------------------------

class PackMarketAsync : public PackMarket {
protected:
    // Starts the market on a running loop and counts the frames until it is done.
    int64_t frames_to_finish(int64_t budget_msec, int64_t msec_per_stone, std::vector<Report>* reports = nullptr,
                             const std::string& path = DEFAULT_PATH) {
        // Read beforehand: a read of the file on the worker takes frames of its own.
        StonePackLoader::_load_pack(path);
        eng::ManualClock clock;
        eng::Scheduler& scheduler = eng::Scheduler::main();
        // While the loop counts as running, the market suspends at its waits and needs run_frame
        // to go on. It is switched off again below so that later calls finish at once.
        scheduler.set_loop_running(true);
        std::vector<Report> seen;
        eng::Task<std::vector<StoneData>> task = StonePackLoader::generate_day_stones_from_pack_async(
            1, RUN_SEED, OLD_STREET, 0, path, &tuning, budget_msec, [&](double fraction, const std::string& message) {
                seen.push_back({fraction, message});
                if (fraction > 0.0) clock.advance_msec(msec_per_stone);
            });
        EXPECT_EQ(seen.size(), 1u);  // nothing loaded before the first frame
        // Starting a market clears the served path at once. On a second run within one test the
        // path of the first run would otherwise still be there.
        EXPECT_EQ(StonePackLoader::last_loaded_pack_path(), "");
        int64_t frames = 0;
        // The frame limit turns a market that never finishes into a wrong frame count instead of
        // an endless loop.
        while (!task.done() && frames < 100) {
            scheduler.run_frame(1.0 / 60.0);
            ++frames;
        }
        scheduler.set_loop_running(false);
        result = std::move(task.result());
        if (reports) *reports = seen;
        return frames;
    }
    std::vector<StoneData> result;
};

TEST_F(PackMarketAsync, ZeroBudgetWaitsBeforeLoadingAndAfterEveryStone) {
    put(DEFAULT_PATH, direct);
    // One frame passes before loading and one after each of the five stones, the last one
    // included. A negative budget counts the same way as zero.
    EXPECT_EQ(frames_to_finish(0, 0), 1 + 5);
    EXPECT_EQ(result.size(), 5u);
    EXPECT_EQ(frames_to_finish(-4, 0), 1 + 5);
}

TEST_F(PackMarketAsync, BudgetWaitsOnlyOnceItIsSpent) {
    PackSpec spec = lf::three_bucket_spec(ids);
    spec.templates[0].slots.push_back(spec.templates[0].slots[0]);  // four slots: six stones
    put(DEFAULT_PATH, lf::direct_pack(spec, stones, ids));
    std::vector<Report> reports;
    // The manual clock stands still at 0 ms a stone, so the 8 ms budget is never spent and only
    // the wait before loading remains. At 3 ms a stone the time reaches 9 ms after the third
    // stone, the count starts anew after that wait, and the sixth stone brings it to 9 ms again.
    EXPECT_EQ(frames_to_finish(8, 0, &reports), 1);
    // Seven reports are the opening one plus one for each of the six stones, so the third stone
    // reports 3/6.
    ASSERT_EQ(reports.size(), 7u);
    EXPECT_EQ(reports[0].message, "联系渠道商");
    EXPECT_EQ(reports[0].fraction, 0.0);
    for (size_t i = 1; i <= 6; ++i) {
        EXPECT_DOUBLE_EQ(reports[i].fraction, static_cast<double>(i) / 6.0);
        EXPECT_EQ(reports[i].message, "挑选今日货源 " + std::to_string(i) + "/6");
    }
    // 3 ms a stone: the budget is spent after the third and the sixth stone.
    EXPECT_EQ(frames_to_finish(8, 3), 1 + 2);
    EXPECT_EQ(result.size(), 6u);
}

TEST_F(PackMarketAsync, PackOutlivesACacheResetDuringAWait) {
    put(DEFAULT_PATH, chunked);
    StonePackLoader::_load_pack(DEFAULT_PATH);  // cached: the waits below are the market's own
    eng::Scheduler& scheduler = eng::Scheduler::main();
    scheduler.set_loop_running(true);
    eng::Task<std::vector<StoneData>> task =
        StonePackLoader::generate_day_stones_from_pack_async(1, RUN_SEED, OLD_STREET, 0, DEFAULT_PATH, &tuning, 0);
    scheduler.run_frame(0.016);
    scheduler.run_frame(0.016);
    // The market is suspended part way when both the cache entry and the file disappear. It can
    // only deliver all five stones if the task itself keeps the pack alive, because there is
    // nothing left to load it from.
    StonePackLoader::clear_cache();
    remove(DEFAULT_PATH);
    while (!task.done()) scheduler.run_frame(0.016);
    scheduler.set_loop_running(false);
    EXPECT_EQ(task.result().size(), 5u);
}

// On a running loop the pack file is read and indexed on a worker while frames go on; the market,
// the pack that serves, the error and the remembered failure are those of the synchronous market.
TEST_F(PackMarketAsync, PackReadOffTheFrameEndsAsTheSynchronousRead) {
    // The first four bytes look like the start of a pack, but six bytes are far too few for a
    // header, so this file fails on reading and not as missing.
    const Bytes broken = {'L', 'M', 'P', 'K', 0, 1};
    struct Case {
        const char* name;
        std::map<std::string, Bytes> files;
    };
    const Case cases[] = {
        {"direct pack", {{DEFAULT_PATH, direct}}},
        {"chunked pack", {{DEFAULT_PATH, chunked}}},
        {"broken default, fallback serves", {{DEFAULT_PATH, broken}, {StonePackLoader::V5_ECONOMY_PACK_PATH, chunked}}},
        {"broken default, no fallback", {{DEFAULT_PATH, broken}}},
        {"no pack at all", {}},
    };
    eng::Scheduler& scheduler = eng::Scheduler::main();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the previous case are removed first. A leftover fallback would otherwise serve
        // a case that expects none.
        for (const char* old : {DEFAULT_PATH.c_str(), StonePackLoader::V5_ECONOMY_PACK_PATH}) remove(old);
        for (const auto& [path, bytes] : c.files) put(path, bytes);
        StonePackLoader::clear_cache();
        const std::vector<StoneData> want = async_market();  // no loop: the read is waited for at once
        // Error and served path are copied right away, since every further market overwrites them.
        const std::string want_error = StonePackLoader::last_error();
        const std::string want_served = StonePackLoader::last_loaded_pack_path();

        for (int round = 0; round < 2; ++round) {  // a fresh read, then the cache or the remembered failure
            SCOPED_TRACE(round);
            if (round == 0) StonePackLoader::clear_cache();
            scheduler.set_loop_running(true);
            eng::Task<std::vector<StoneData>> task = StonePackLoader::generate_day_stones_from_pack_async(
                1, RUN_SEED, OLD_STREET, 0, DEFAULT_PATH, &tuning, 4);
            int64_t frames = 0;
            // The read runs on a real worker thread, so the number of frames it takes is not
            // fixed. The limit is far higher than in the other tests and serves only to end a run
            // that hangs.
            while (!task.done() && frames < 100000) {
                scheduler.run_frame(1.0 / 60.0);
                ++frames;
            }
            scheduler.set_loop_running(false);
            ASSERT_TRUE(task.done());
            const std::vector<StoneData>& got = task.result();
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].seed, want[i].seed);
                EXPECT_EQ(got[i].display_name, want[i].display_name);
                EXPECT_EQ(got[i].purchase_price, want[i].purchase_price);
                // The flag has to match as well: with or without a running loop, a direct pack
                // gives previews and a chunked pack gives full stones.
                EXPECT_EQ(got[i].prebaked_lite_preview, want[i].prebaked_lite_preview);
            }
            EXPECT_EQ(StonePackLoader::last_error(), want_error);
            EXPECT_EQ(StonePackLoader::last_loaded_pack_path(), want_served);
        }
    }
    // The last case left no file at either path, so a plain load gives a null pack and names the
    // default path as missing.
    EXPECT_EQ(StonePackLoader::_load_pack(DEFAULT_PATH), nullptr);
    EXPECT_EQ(StonePackLoader::last_error(), "pack missing: " + DEFAULT_PATH);
}

// A market dropped while its pack is being read leaves nothing half done: the next read serves.
TEST_F(PackMarketAsync, MarketDroppedDuringTheReadLeavesTheCacheSound) {
    put(DEFAULT_PATH, direct);
    eng::Scheduler& scheduler = eng::Scheduler::main();
    scheduler.set_loop_running(true);
    {
        eng::Task<std::vector<StoneData>> task =
            StonePackLoader::generate_day_stones_from_pack_async(1, RUN_SEED, OLD_STREET, 0, DEFAULT_PATH, &tuning, 4);
        // One frame takes the market past its opening wait and into loading. Leaving the block
        // then destroys the suspended task.
        scheduler.run_frame(1.0 / 60.0);
    }
    // This frame runs after the task is gone. Whatever the worker still delivers must not resume
    // the destroyed market.
    scheduler.run_frame(1.0 / 60.0);
    scheduler.set_loop_running(false);
    EXPECT_EQ(async_market().size(), 5u);
    EXPECT_EQ(market().size(), 5u);
}

TEST_F(PackMarketAsync, DirectPackGivesPreviewsOfTheSynchronousMarket) {
    put(DEFAULT_PATH, direct);
    const std::vector<StoneData> full = market();
    const std::vector<StoneData> previews = async_market();
    ASSERT_EQ(previews.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        SCOPED_TRACE(i);
        const StoneData& p = previews[i];
        EXPECT_TRUE(p.prebaked_lite_preview);
        EXPECT_EQ(p.prebaked_pack_path, DEFAULT_PATH);
        // The stone's position is found by its seed and used as an index into ids. The preview
        // must carry the pack's own id, 100 to 108 here, since materialising looks the stone up by
        // it.
        EXPECT_EQ(p.prebaked_stone_id, ids[std::find_if(stones.begin(), stones.end(),
                                                        [&](const StoneData& s) { return s.seed == p.seed; }) -
                                           stones.begin()]);
        // A preview has no layers, yet everything below that the market shows must already agree
        // with the full stone. For the block statistics only the number of entries is compared.
        EXPECT_TRUE(p.layers.empty());
        EXPECT_EQ(p.seed, full[i].seed);
        EXPECT_EQ(p.display_name, full[i].display_name);
        EXPECT_EQ(p.purchase_price, full[i].purchase_price);
        EXPECT_EQ(p.true_value, full[i].true_value);
        EXPECT_EQ(p.bo_count + p.nuo_count + p.dou_count, full[i].bo_count + full[i].nuo_count + full[i].dou_count);
        EXPECT_EQ(p.big_crack_count, full[i].big_crack_count);
        EXPECT_EQ(p.market_badge_text, full[i].market_badge_text);
        EXPECT_EQ(p.outline_radii, full[i].outline_radii);
        EXPECT_EQ(p.block_stats.size(), full[i].block_stats.size());
    }
}

TEST_F(PackMarketAsync, ChunkedPackGivesTheFullStonesOfTheSynchronousMarket) {
    put(DEFAULT_PATH, chunked);
    const std::vector<StoneData> full = market();
    const std::vector<StoneData> got = async_market();
    ASSERT_EQ(got.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_FALSE(got[i].prebaked_lite_preview);
        EXPECT_EQ(got[i].display_name, full[i].display_name);
        EXPECT_EQ(got[i].purchase_price, full[i].purchase_price);
        expect_same_contents(got[i], full[i]);
    }
    EXPECT_TRUE(StonePackLoader::_load_pack(DEFAULT_PATH)->chunk_cache.empty());
}

TEST_F(PackMarketAsync, MissingLiteRecordsEmptyTheMarket) {
    PackSpec partly = lf::three_bucket_spec(ids);
    // Slot 2 draws only from this bucket, and 999 is its only stone, so the gap is certain to be
    // hit whatever the seed. If none of the drawn ids has a lite record, as in the second spec,
    // the text is a general one without an id.
    partly.buckets[2].second = {999};
    PackSpec none = lf::three_bucket_spec(ids);
    for (auto& bucket : none.buckets) bucket.second = {997, 998, 999};
    const std::vector<std::pair<PackSpec, std::string>> cases = {{partly, "missing lite record 999"},
                                                                 {none, "failed to read lite market records"}};
    for (const auto& [spec, error] : cases) {
        StonePackLoader::clear_cache();
        put(DEFAULT_PATH, lf::direct_pack(spec, stones, ids));
        EXPECT_TRUE(async_market().empty());
        EXPECT_EQ(StonePackLoader::last_error(), error);
    }
}

// Every single-bit flip in the identity, name, price, value and counts of a lite record: the market built
// from lite records never shows a stone other than the one a purchase decodes; it is refused instead.
TEST_F(PackMarketAsync, LiteRecordThatDisagreesWithItsRecordIsRefused) {
    PackSpec spec;
    // One bucket with one stone, used at levels 0 and 1, makes the base stone and its extra both
    // depend on the first lite record. No flip can then be missed because another stone was drawn.
    spec.buckets = {{"solo", {ids[0]}}};
    spec.templates = {lf::template_of({{{0, 1}}})};
    spec.contexts = {{"old_street", 1, 0, {{0, 1}}}, {"old_street", 1, 1, {{0, 1}}}};
    const Bytes sound = lf::direct_pack(spec, stones, ids);
    put(DEFAULT_PATH, sound);
    // The unchanged pack must give its two stones without an error first. Otherwise an empty
    // market in the loop would prove nothing about the flipped bit.
    ASSERT_EQ(async_market().size(), 2u);
    ASSERT_EQ(StonePackLoader::last_error(), "");

    const StonePackCodec::Header h = StonePackCodec::read_header(sound, static_cast<int64_t>(sound.size()));
    const size_t first = static_cast<size_t>(h.offsets[3]) + 4;  // the first lite record
    // The name's length is a 16-bit little-endian number at byte 8 of the record, and the name
    // starts at byte 10. After the name, 8 and then 9 more bytes are covered, so the scan ends
    // just past the last count.
    const size_t name_length = sound[first + 8] | (static_cast<size_t>(sound[first + 9]) << 8);
    const size_t end = first + 10 + name_length + 8 + 9;  // to the last count
    int refused = 0, unreadable = 0;
    for (size_t at = first; at < end; ++at) {
        if (at == first + 8 || at == first + 9) continue;  // the name's length moves everything after it
        for (int bit = 0; bit < 8; ++bit) {
            // Every round starts from a new copy of the intact bytes, so exactly one bit differs
            // from the valid pack.
            Bytes flipped = sound;
            flipped[at] ^= static_cast<uint8_t>(1 << bit);
            StonePackLoader::clear_cache();
            put(DEFAULT_PATH, flipped);
            const std::vector<StoneData> got = async_market();
            const std::string error = StonePackLoader::last_error();
            ASSERT_TRUE(got.empty()) << "byte " << at - first << " bit " << bit;
            // The refusal has to name the stone and begin with the index of the record. rfind with
            // position 0 matches only at the start of the text.
            if (error.find("(stone " + std::to_string(ids[0]) + ") gives another ") != std::string::npos) {
                EXPECT_EQ(error.rfind("lite record 0 ", 0), 0u) << error;
                ++refused;
            } else {
                // A flipped stone id no longer names the bucket's stone, the only one of this market.
                EXPECT_EQ(error, "failed to read lite market records") << "byte " << at - first;
                ++unreadable;
            }
        }
    }
    // The stone id takes four bytes, and 4 * 8 = 32 flips make the record impossible to find.
    // Besides the name, the scan covers 8 + 8 + 9 = 25 bytes or 200 flips, which leaves 168 to be
    // refused, so the lower bound holds for a name of any length.
    EXPECT_EQ(unreadable, 32);
    EXPECT_GT(refused, 150);
}

// The frame budget is checked between loading, selecting and fetching the lite records too: with every
// reading of the clock costing more than the budget, each of those steps and each stone gets a frame.
TEST_F(PackMarketAsync, SpentBudgetWaitsBetweenLoadingSelectingAndFetching) {
    struct Case {
        const char* name;
        Bytes pack;
        int64_t frames;
    };
    // The leading 1 is the wait before loading. A direct pack then waits after three steps and
    // five stones, 9 frames in all. A chunked pack has no lite records to fetch and needs one
    // frame less.
    const Case cases[] = {
        {"direct: load, select, fetch, five stones", direct, 1 + 3 + 5},
        {"chunked: load, select, five stones", chunked, 1 + 2 + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StonePackLoader::clear_cache();
        put(DEFAULT_PATH, c.pack);
        StonePackLoader::_load_pack(DEFAULT_PATH);  // cached, so the frames count only the steps
        int64_t now = 1000000;
        // Each reading moves the time on by 5000 microseconds, so any two readings are at least 5
        // ms apart and the 4 ms budget is spent at every check. The source refers to a local
        // variable and has to be reset before that goes out of scope.
        eng::Clock::set_usec_source_for_tests([&now] { return now += 5000; });
        eng::Scheduler& scheduler = eng::Scheduler::main();
        scheduler.set_loop_running(true);
        eng::Task<std::vector<StoneData>> task =
            StonePackLoader::generate_day_stones_from_pack_async(1, RUN_SEED, OLD_STREET, 0, DEFAULT_PATH, &tuning, 4);
        int64_t frames = 0;
        while (!task.done() && frames < 100) {
            scheduler.run_frame(1.0 / 60.0);
            ++frames;
        }
        scheduler.set_loop_running(false);
        eng::Clock::set_usec_source_for_tests(nullptr);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(task.result().size(), 5u);
    }
}

// ---- Materialising ---------------------------------------------------------------------------------

TEST_F(PackMarketAsync, BoughtPreviewBecomesTheStoneThePackEncodes) {
    put(DEFAULT_PATH, direct);
    const std::vector<StoneData> full = market();
    std::vector<StoneData> previews = async_market();
    ASSERT_EQ(previews.size(), 5u);
    // A high-price extra appraised and loupe-checked on the market.
    auto preview = std::make_shared<StoneData>(std::move(previews[4]));
    // These fields are set on the market after the preview was made, and the pack knows nothing of
    // them. Materialising must carry them over to the decoded stone, or a purchase would lose what
    // the player had already found out.
    preview->appraised = true;
    preview->appraisal_min_value = 700;
    preview->appraisal_max_value = 1900;
    preview->loupe_checked = true;
    preview->loupe_level_used = 2;
    preview->repair_bonus = true;
    preview->display_order = 3;

    // A marker that no loader step would write. It has to survive, since a successful
    // materialising leaves the last error as it was.
    StonePackLoader::_set_last_error("earlier");
    const std::shared_ptr<StoneData> bought = StonePackLoader::materialize_stone_if_needed(preview, &tuning);
    ASSERT_TRUE(bought);
    EXPECT_NE(bought, preview);
    expect_same_contents(*bought, full[4]);
    // Checks the stone a second time against a decode straight from the pack by id, independent of
    // both markets.
    expect_same_contents(*bought,
                         *StonePackCodec::decode_stone_from_chunk(*StonePackLoader::_load_pack(DEFAULT_PATH),
                                                                  preview->prebaked_stone_id, &tuning));
    // The pack's own record holds neither this name nor the raised price of an extra, so both have
    // to come from the preview.
    EXPECT_EQ(bought->display_name, full[4].display_name);
    EXPECT_EQ(bought->purchase_price, full[4].purchase_price);
    EXPECT_TRUE(bought->appraised);
    EXPECT_EQ(bought->appraisal_min_value, 700);
    EXPECT_EQ(bought->appraisal_max_value, 1900);
    EXPECT_TRUE(bought->loupe_checked);
    EXPECT_EQ(bought->loupe_level_used, 2);
    EXPECT_TRUE(bought->repair_bonus);
    EXPECT_EQ(bought->display_order, 3);
    EXPECT_FALSE(bought->prebaked_lite_preview);
    EXPECT_EQ(bought->prebaked_stone_id, preview->prebaked_stone_id);
    EXPECT_EQ(bought->prebaked_pack_path, DEFAULT_PATH);
    EXPECT_TRUE(preview->prebaked_lite_preview);  // the caller swaps it
    EXPECT_EQ(StonePackLoader::last_error(), "earlier");
    EXPECT_EQ(StonePackLoader::last_loaded_pack_path(), DEFAULT_PATH);
}

TEST_F(PackMarketAsync, StoneThatIsNoPreviewIsReturnedAsItIs) {
    EXPECT_TRUE(market().empty());  // leaves a reason behind
    auto stone = std::make_shared<StoneData>(fx::make_stone(3));
    // The very same pointer comes back, with no copy and no pack access, and the earlier error
    // stays in place. A null stone gives null.
    EXPECT_EQ(StonePackLoader::materialize_stone_if_needed(stone, &tuning), stone);
    EXPECT_EQ(StonePackLoader::last_error(), "pack missing: " + DEFAULT_PATH);
    EXPECT_EQ(StonePackLoader::materialize_stone_if_needed(nullptr, &tuning), nullptr);
}

TEST_F(PackMarketAsync, PreviewIsDecodedFromThePackItNames) {
    // Only the V5 file exists, so the request for the default path is served by the fallback. The
    // preview records the path that served and not the one that was asked for.
    put(StonePackLoader::V5_ECONOMY_PACK_PATH, direct);
    std::vector<StoneData> previews = async_market();
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews[0].prebaked_pack_path, StonePackLoader::V5_ECONOMY_PACK_PATH);
    // The default pack appears with other stones under the same ids; the preview keeps to its own pack.
    std::vector<StoneData> others;
    for (int64_t n = 20; n < 29; ++n) others.push_back(fx::make_stone(n));
    // Every id now exists in both packs but stands for different stones. Decoding from the default
    // pack would find a stone under the id, just not the one that was shown and paid for.
    put(DEFAULT_PATH, lf::direct_pack(lf::three_bucket_spec(ids), others, ids));
    const auto bought = StonePackLoader::materialize_stone_if_needed(std::make_shared<StoneData>(std::move(previews[0])),
                                                                    &tuning);
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->prebaked_pack_path, StonePackLoader::V5_ECONOMY_PACK_PATH);

    // Without a path of its own the preview is read from the path it is given.
    auto pathless = std::make_shared<StoneData>(
        StonePackCodec::preview_stone_from_lite_record(*StonePackLoader::_load_pack(DEFAULT_PATH)->lite_for_stone(104),
                                                       "", &tuning));
    const auto from_argument =
        StonePackLoader::materialize_stone_if_needed(pathless, &tuning, StonePackLoader::DEFAULT_PACK_PATH);
    ASSERT_TRUE(from_argument);
    // Ids start at 100, so id 104 is the fifth stone of the default pack, others[4].
    EXPECT_EQ(from_argument->seed, others[4].seed);
    EXPECT_EQ(from_argument->prebaked_pack_path, DEFAULT_PATH);
}

TEST_F(PackMarketAsync, PreviewThatCannotBeTrustedIsRefused) {
    put(DEFAULT_PATH, direct);
    // This copy is a valid pack, so the cases that point to it can only be refused for their path
    // and not for their contents.
    put("elsewhere/copy.lmpack", direct);
    std::vector<StoneData> previews = async_market();
    ASSERT_FALSE(previews.empty());
    struct Case {
        const char* name;
        std::function<void(StoneData&)> change;
        std::string error;
    };
    // An unknown id gives null without any text, so callers cannot rely on an error being set. The
    // wrong seed stands for a pack that changed under the preview: the id still decodes, but to
    // another stone. A path in the pack folder with no file is reported as missing and no fallback
    // is tried, while the other paths are refused as paths.
    const std::vector<Case> cases = {
        {"id not in the pack", [](StoneData& p) { p.prebaked_stone_id = 4242; }, ""},
        {"another stone under the id", [](StoneData& p) { p.seed += 1; },
         "pack stone " + std::to_string(previews[0].prebaked_stone_id) + " does not match its preview"},
        {"pack missing", [](StoneData& p) { p.prebaked_pack_path = "data/stone_packs/gone.lmpack"; },
         "pack missing: data/stone_packs/gone.lmpack"},
        {"path out of the pack folder", [](StoneData& p) { p.prebaked_pack_path = "data/stone_packs/../elsewhere/copy.lmpack"; },
         "pack path refused: data/stone_packs/../elsewhere/copy.lmpack"},
        {"absolute path", [&](StoneData& p) { p.prebaked_pack_path = full("elsewhere/copy.lmpack"); },
         "pack path refused: " + full("elsewhere/copy.lmpack")},
        {"not a pack file", [](StoneData& p) { p.prebaked_pack_path = "config/stone_value_config.json"; },
         "pack path refused: config/stone_value_config.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes its own copy, so the changes do not add up. The error is emptied below
        // because the first case expects it to stay empty.
        auto preview = std::make_shared<StoneData>(previews[0].duplicate_runtime());
        c.change(*preview);
        StonePackLoader::_set_last_error("");
        EXPECT_EQ(StonePackLoader::materialize_stone_if_needed(preview, &tuning), nullptr);
        EXPECT_EQ(StonePackLoader::last_error(), c.error);
    }
}

}  // namespace

namespace {

// The shipped default pack: the frame-budgeted market's previews materialise into the very stones the
// synchronous market decodes, on several days and supplier levels.
TEST(ShippedPack, PreviewsMaterialiseIntoTheStonesOfTheSynchronousMarket) {
    if (!eng::FileSystem::resource_exists(StonePackLoader::DEFAULT_PACK_PATH))
        GTEST_SKIP() << "no shipped pack";
    // This test uses no fixture, so it clears the cache and resets the scheduler itself. It clears
    // the cache again at the end to leave no loaded pack behind for later tests.
    StonePackLoader::clear_cache();
    eng::Scheduler::main().reset_for_tests();
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    for (const auto& [day, supplier] : std::vector<std::pair<int64_t, int64_t>>{{1, 0}, {3, 2}, {6, 10}}) {
        SCOPED_TRACE(day * 100 + supplier);
        const std::vector<StoneData> full =
            StonePackLoader::generate_day_stones_from_pack(day, RUN_SEED, OLD_STREET, supplier, DEFAULT_PATH, &tuning);
        ASSERT_FALSE(full.empty()) << StonePackLoader::last_error();
        eng::Task<std::vector<StoneData>> task = StonePackLoader::generate_day_stones_from_pack_async(
            day, RUN_SEED, OLD_STREET, supplier, DEFAULT_PATH, &tuning, 0);
        // With no loop running the waits do not suspend, so the task is finished as soon as the
        // call returns, even with a budget of 0.
        ASSERT_TRUE(task.done());
        std::vector<StoneData>& previews = task.result();
        ASSERT_EQ(previews.size(), full.size());
        for (size_t i = 0; i < full.size(); ++i) {
            ASSERT_TRUE(previews[i].prebaked_lite_preview);
            // Price and value are compared before the preview is moved into the shared pointer
            // below, since its fields cannot be relied on afterwards.
            EXPECT_EQ(previews[i].purchase_price, full[i].purchase_price);
            EXPECT_EQ(previews[i].true_value, full[i].true_value);
            const auto bought = StonePackLoader::materialize_stone_if_needed(
                std::make_shared<StoneData>(std::move(previews[i])), &tuning);
            ASSERT_TRUE(bought) << StonePackLoader::last_error();
            EXPECT_EQ(bought->display_name, full[i].display_name);
            EXPECT_EQ(bought->purchase_price, full[i].purchase_price);
            expect_same_contents(*bought, full[i]);
        }
    }
    StonePackLoader::clear_cache();
}

}  // namespace
