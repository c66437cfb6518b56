/*
 * Takes the pack builder from hand-made buckets to finished pack bytes and reads those bytes back
 * through the codec. The early tests fix the arithmetic that decides which stones are kept and how
 * weights are shared, then come merging of thin buckets and resolving of template slots. After
 * that whole packs are built, either chunked from market samples or direct with a few
 * representatives per bucket, and the last test damages packs to see that the check refuses them.
 * Samples hold plain pointers to stones, so every test keeps its stones alive and in place until
 * the build has returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_pack_bucket_keys.h"
#include "systems/runtime/stone_pack_builder.h"
#include "systems/runtime/stone_pack_codec.h"
#include "systems/runtime/stone_value_config.h"
#include "support/test_support.h"
#include "systems/runtime/stone_pack_fixture.h"

namespace {

using lm::StoneData;
using lm::StoneMetricRecord;
using lm::StonePackBucketKeys;
using lm::StonePack;
using lm::StonePackBuilder;
using lm::StonePackCodec;

// Holds nothing but the id, which becomes the first part of context keys such as old_street|d1|s0.
const eng::Json OLD_STREET = {{"id", "old_street"}};

// A stone without material whose key is decided by its profile, base tier, price and value.
std::unique_ptr<StoneData> keyed_stone(int64_t seed, const std::string& profile, int64_t base_tier = 2,
                                       int64_t price = 1000, double value = 1000.0) {
    auto s = std::make_unique<StoneData>();
    s->seed = seed;
    s->color_profile_id = profile;
    s->base_tier = base_tier;
    s->purchase_price = price;
    s->true_value = value;
    return s;
}

StonePackBuilder::MarketSample sample_of(const std::vector<const StoneData*>& stones, int64_t day = 1,
                                         int64_t supplier = 0, bool contribute = true) {
    // The sample borrows the stones and does not own them. With contribute false they still shape
    // templates but do not become candidates for storage. The tuning is left at its default, and a
    // test that needs one sets it afterwards.
    StonePackBuilder::MarketSample m;
    m.field = OLD_STREET;
    m.day = day;
    m.supplier_level = supplier;
    m.stones = stones;
    m.contribute_candidates = contribute;
    return m;
}

std::vector<const StoneData*> ptrs(const std::vector<std::unique_ptr<StoneData>>& stones) {
    // The pointers lead to the heap objects behind the unique_ptrs, so they stay valid even if the
    // outer vector grows.
    std::vector<const StoneData*> out;
    for (const auto& s : stones) out.push_back(s.get());
    return out;
}

StonePackBuilder::Buckets buckets_of(const std::vector<std::pair<std::string, int32_t>>& sizes) {
    StonePackBuilder::Buckets b;
    // The counter runs on across buckets, so each candidate index occurs once: sizes 2 and 3 give
    // {0, 1} and {2, 3, 4}. The order list keeps the caller's order, which may differ from the
    // sorted order of the map.
    int32_t next = 0;
    for (const auto& [key, n] : sizes) {
        b.order.push_back(key);
        for (int32_t i = 0; i < n; ++i) b.candidates[key].push_back(next++);
    }
    return b;
}

// A chunked pack with the given buckets over fixture stones 0 .. n - 1, one context and one template
// whose single slot weighs every bucket 1.
std::optional<StonePack> source_pack(const std::vector<std::pair<std::string, std::vector<int64_t>>>& buckets,
                                     std::vector<StoneData>& stones) {
    // Becomes the highest id used plus one, the number of stones the pack needs.
    int64_t n = 0;
    std::vector<std::string> keys;
    std::map<std::string, std::vector<int64_t>> ids;
    StonePack::Slot slot;
    for (const auto& [key, list] : buckets) {
        keys.push_back(key);
        ids[key] = list;
        for (int64_t id : list) n = std::max(n, id + 1);
        // The bucket id is the position in the caller's list, so tests can name buckets by the
        // order they were given.
        slot.bucket_weights.push_back({static_cast<int64_t>(keys.size()) - 1, 1});
    }
    // Adds only the stones still missing. A caller that filled the vector beforehand keeps its own
    // prices and values, which the splitting test relies on.
    for (int64_t i = static_cast<int64_t>(stones.size()); i < n; ++i) stones.push_back(lm::pack_fixture::make_stone(i));
    // The addresses are taken only once the vector has stopped growing, since a later push_back
    // could move the stones and leave these pointers dangling.
    std::vector<const StoneData*> stone_ptrs;
    for (const auto& s : stones) stone_ptrs.push_back(&s);
    // The inner pair refers to template 0 with weight 1.
    StonePack::Context context{"old_street", 1, 0, {{0, 1}}};
    const auto write = StonePackCodec::_build_sections(keys, ids, {context}, {StonePack::Template{{slot}}}, stone_ptrs, 16);
    return StonePackCodec::parse_pack(write.bytes);
}

// ---- Worked examples ------------------------------------------------------------------------------------

TEST(StonePackSelection, StableHashWorkedExamples) {
    // The hash decides where the search for a free candidate starts, so a changed value would pick
    // other stones and alter the pack built from the same markets.
    EXPECT_EQ(StonePackBuilder::_stable_string_hash("abc"), 440920331);
    EXPECT_EQ(StonePackBuilder::_stable_string_hash(""), 2166136261LL);
    EXPECT_EQ(StonePackBuilder::_stable_string_hash("玉"), 210444708);  // one code point, not three bytes
    EXPECT_LT(StonePackBuilder::_stable_string_hash("normal|bt2|seed:c0"), 2147483648LL);
}

TEST(StonePackSelection, SpreadIndexPicksEvenPositions) {
    struct Case {
        int64_t count, n;
        std::vector<int64_t> positions;
    };
    // Index i of a count lands on i * (n - 1) / (count - 1), halves rounded up: the second of 3
    // over 10 is 9 / 2 = 4.5, so 5. A count of 1 or 0 takes the middle, n / 2. Asking for more
    // positions than there are repeats one, as in {0, 0}, so callers must deal with duplicates.
    const std::vector<Case> cases = {{4, 10, {0, 3, 6, 9}}, {3, 4, {0, 2, 3}}, {3, 10, {0, 5, 9}}, {1, 10, {5}},
                                     {1, 5, {2}},          {0, 4, {2}},       {2, 1, {0, 0}}};
    for (const Case& c : cases) {
        std::vector<int64_t> got;
        for (int64_t i = 0; i < static_cast<int64_t>(c.positions.size()); ++i)
            got.push_back(StonePackBuilder::_spread_index(i, c.count, c.n));
        EXPECT_EQ(got, c.positions) << c.count << " of " << c.n;
    }
}

TEST(StonePackSelection, QuotaExamples) {
    struct Case {
        std::string key;
        int64_t candidates, quota;
    };
    // The mode in the key sets the scale: with a single candidate early asks for 6 and the others
    // for 3, while among large buckets normal gets the most. The quota grows more slowly than the
    // bucket: from 20 to 100 candidates it goes from 5 to 12.
    const std::vector<Case> cases = {{"featured|bt2", 500, 8}, {"normal|bt2", 300, 24}, {"normal|bt2", 100, 12},
                                     {"normal|bt2", 20, 5},    {"normal|bt2", 1, 3},    {"early|bt2", 5000, 12},
                                     {"early|bt2", 1, 6},      {"featured|bt2", 1, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(StonePackBuilder::_desired_bucket_count(c.key, c.candidates, 10000, 3600), c.quota)
            << c.key << " " << c.candidates;
    // The caller caps the quota at the bucket's size.
    const auto sel = StonePackBuilder::_select_canonical_stones(buckets_of({{"normal|bt2", 1}}), 10000, 3600, 5000);
    EXPECT_EQ(sel.stones.size(), 1u);
}

TEST(StonePackSelection, WeightSplitsByLargestRemainder) {
    using Split = std::map<std::string, int64_t>;
    // The exact shares are 42.67 and 21.33. Rounding down leaves one unit over, which goes to the
    // larger remainder, so A gets 43 and the sum stays 64.
    EXPECT_EQ(StonePackBuilder::_split_template_weight_by_target_counts({{"A", 2}, {"B", 1}}, 64),
              (Split{{"A", 43}, {"B", 21}}));
    // Each gets 21 and one unit is left. With equal remainders it goes to the first key in text
    // order, which keeps the result repeatable.
    EXPECT_EQ(StonePackBuilder::_split_template_weight_by_target_counts({{"A", 1}, {"B", 1}, {"C", 1}}, 64),
              (Split{{"A", 22}, {"B", 21}, {"C", 21}}));
    // Every share rounds down to 0, so the two units go to A and B one at a time. Targets left
    // with 0 are absent from the result, which keeps zero weights out of the slots.
    EXPECT_EQ(StonePackBuilder::_split_template_weight_by_target_counts(
                  {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}}, 2),
              (Split{{"A", 1}, {"B", 1}}));
    EXPECT_EQ(StonePackBuilder::_split_template_weight_by_target_counts({{"A", 1}, {"B", 3}}, 3),
              (Split{{"A", 1}, {"B", 2}}));  // remainders 3 and 1: the larger takes the unit
    // No targets, no weight or no positive count gives an empty split, so nothing is ever divided
    // by a total of zero.
    EXPECT_TRUE(StonePackBuilder::_split_template_weight_by_target_counts({}, 64).empty());
    EXPECT_TRUE(StonePackBuilder::_split_template_weight_by_target_counts({{"A", 2}}, 0).empty());
    EXPECT_TRUE(StonePackBuilder::_split_template_weight_by_target_counts({{"A", 0}, {"B", -1}}, 5).empty());
}

// ---- Canonical selection ---------------------------------------------------------------------------------

TEST(StonePackSelection, TakenSpreadPositionsFallBackToTheNextUnselected) {
    // 10 candidates with a quota of 5 (1 in 1000 of 5000 wanted): 5, then 2, then the spread index 5
    // again, so the next unselected one from the key's hash (6), then 7 and 9.
    const auto sel = StonePackBuilder::_select_canonical_stones(buckets_of({{"normal|k", 10}}), 10000, 5000, 5);
    EXPECT_EQ(sel.stones, (std::vector<int32_t>{5, 2, 6, 7, 9}));
    // Stone ids are positions in the list of chosen stones, not candidate indices: id 0 stands for
    // candidate 5 and id 1 for candidate 2.
    EXPECT_EQ(sel.bucket_stone_ids.at("normal|k"), (std::vector<int64_t>{0, 1, 2, 3, 4}));

    const auto five = StonePackBuilder::_select_canonical_stones(buckets_of({{"normal|k", 5}}), 1000, 5000, 5);
    // The middle, 2, comes first, then spread index 1. Spread index 2 is already taken, so the
    // search gives 0, and 3 and 4 follow.
    EXPECT_EQ(five.stones, (std::vector<int32_t>{2, 1, 0, 3, 4}));
}

TEST(StonePackSelection, HardLimitCutsBucketsInKeyOrder) {
    // The limit of 2 is smaller than the number of buckets. Buckets are served one stone each in
    // text order, so normal|c gets none although it was listed first, and it is left out of the
    // keys altogether.
    const auto sel = StonePackBuilder::_select_canonical_stones(
        buckets_of({{"normal|c", 4}, {"normal|a", 4}, {"normal|b", 4}}), 12, 3600, 2);
    EXPECT_EQ(sel.bucket_keys, (std::vector<std::string>{"normal|a", "normal|b"}));
    EXPECT_EQ(sel.stones.size(), 2u);
    EXPECT_EQ(sel.min_bucket_stones, 1);
    // Counts the two kept buckets, each of which got one stone and could not reach its quota. The
    // dropped bucket is not included.
    EXPECT_EQ(sel.underfilled_bucket_count, 2);
}

TEST(StonePackSelection, FillSweepsBucketsUntilTargetOrExhausted) {
    // Quotas of 3 each leave room; the fill adds one per bucket and sweep until the target.
    const auto sel = StonePackBuilder::_select_canonical_stones(
        buckets_of({{"normal|a", 10}, {"normal|b", 4}}), 100000, 12, 5000);
    // After the quotas the buckets hold 3 + 3 = 6. One sweep makes it 4 + 4 and exhausts normal|b,
    // so normal|a supplies the last four alone and ends at 8.
    EXPECT_EQ(sel.stones.size(), 12u);
    EXPECT_EQ(sel.bucket_stone_ids.at("normal|b").size(), 4u);  // exhausted
    EXPECT_EQ(sel.bucket_stone_ids.at("normal|a").size(), 8u);
    // Quota and fill draw on the same candidates, so a stone picked twice would show up here as a
    // smaller set.
    const std::set<int32_t> distinct(sel.stones.begin(), sel.stones.end());
    EXPECT_EQ(distinct.size(), sel.stones.size());

    // The target of 50 cannot be met from 3 candidates. The fill has to stop once a sweep adds
    // nothing, or it would never end.
    const auto all = StonePackBuilder::_select_canonical_stones(buckets_of({{"normal|a", 3}}), 100000, 50, 5000);
    EXPECT_EQ(all.stones.size(), 3u);
}

// ---- Merging ---------------------------------------------------------------------------------------------

TEST(StonePackMerge, UnderfilledBucketClimbsLevelsAndAliasesCompose) {
    const std::string key = "normal|bt2|seed:c0|color0|theme:white|crack:none|price2|value3";
    const std::string level1 = "normal|bt2|seed:c0|color0|theme:*|crack:*|price2|value3";
    auto buckets = buckets_of({{key, 2}});
    // A tally holds the context key and, for each market shape, its slot modes, how many markets
    // had it and the bucket counts of each slot.
    std::vector<lm::StonePackCandidateScan::ContextTally> contexts = {
        {"old_street|d1|s0", {{"normal", 1, {{{key, 2}}}}}}};
    const auto merged = StonePackBuilder::_merge_underfilled_buckets(buckets, contexts, 3);
    // Two candidates never reach the minimum of 3 and there are no siblings to join, so the key
    // climbs all the levels 0 to 6, one per pass and with one alias each. The bucket is kept in
    // the end although it is still underfilled.
    EXPECT_EQ(merged.passes, 7);
    EXPECT_EQ(merged.alias_count, 7);
    ASSERT_EQ(buckets.order.size(), 1u);
    EXPECT_EQ(buckets.order[0], StonePackBucketKeys::_parent_bucket_key(key, 6));
    // The slot tally went straight to the final key.
    EXPECT_EQ(contexts[0].templates[0].slot_counts[0], (std::map<std::string, int64_t>{{buckets.order[0], 2}}));

    std::map<std::string, std::string> acc = {{key, StonePackBucketKeys::_parent_bucket_key(key, 0)}};
    // Composing leads the older alias on to the newest key and adds the new one beside it. Both
    // then point directly at the last key, so one lookup is enough and no chain has to be
    // followed.
    StonePackBuilder::_compose_bucket_aliases(acc, {{StonePackBucketKeys::_parent_bucket_key(key, 0), level1}});
    EXPECT_EQ(acc.at(key), level1);
    EXPECT_EQ(acc.at(StonePackBucketKeys::_parent_bucket_key(key, 0)), level1);
}

TEST(StonePackMerge, ThemeSiblingsMergeAtLevelZeroAndFullBucketsStay) {
    const std::string white = "normal|bt2|seed:c0|color0|theme:white|crack:none|price2|value3";
    const std::string green = "normal|bt2|seed:c0|color0|theme:green|crack:none|price2|value3";
    const std::string rare = "normal|bt2|seed:c0|color0|theme:rare|crack:none|price2|value3";
    const std::string full = "normal|bt3|seed:c0|color0|theme:white|crack:none|price2|value3";
    // Candidates are numbered in this order: white 0, full 1 to 3, green 4 and rare 5.
    auto buckets = buckets_of({{white, 1}, {full, 3}, {green, 1}, {rare, 1}});
    std::vector<lm::StonePackCandidateScan::ContextTally> contexts = {
        {"old_street|d1|s0", {{"normal,normal", 2, {{{white, 1}, {green, 1}}, {{full, 2}}}}}}};
    const auto merged = StonePackBuilder::_merge_underfilled_buckets(buckets, contexts, 3);
    // The three thin buckets differ only in theme, so level 0 already brings them to 3 candidates
    // and no further pass is needed. The full bucket keeps its exact key.
    EXPECT_EQ(merged.passes, 1);
    EXPECT_EQ(merged.alias_count, 3);
    const std::string star = StonePackBucketKeys::_parent_bucket_key(white, 0);
    // The merged bucket takes the place of its first member, so the order does not depend on how
    // many others joined.
    EXPECT_EQ(buckets.order, (std::vector<std::string>{star, full}));
    EXPECT_EQ(buckets.candidates.at(star), (std::vector<int32_t>{0, 4, 5}));
    // The white and green counts of the slot add up under the shared key, so the slot still stands
    // for two stones.
    EXPECT_EQ(contexts[0].templates[0].slot_counts[0], (std::map<std::string, int64_t>{{star, 2}}));
    EXPECT_EQ(contexts[0].templates[0].slot_counts[1], (std::map<std::string, int64_t>{{full, 2}}));
}

TEST(StonePackMerge, NothingToWildcardEndsMergingAtOnce) {
    // One key has its only kind already replaced and the other has no kinds at all, so their
    // parents equal themselves. Merging must see that and stop, since another pass would change
    // nothing.
    auto buckets = buckets_of({{"normal|theme:*", 1}, {"early", 2}});
    std::vector<lm::StonePackCandidateScan::ContextTally> contexts;
    const auto merged = StonePackBuilder::_merge_underfilled_buckets(buckets, contexts, 3);
    EXPECT_EQ(merged.passes, 0);
    EXPECT_EQ(buckets.order.size(), 2u);
}

TEST(StonePackTemplates, SlotsResolveToParentsOrDropTheTemplate) {
    const std::string chosen = "normal|bt2|seed:c0|color0|theme:*|crack:none|price2|value3";
    const std::map<std::string, int64_t> ids = {{chosen, 0}, {"normal|zzz", 1}};
    // The white key was not kept, but its level 0 parent is the chosen one, so its count 2 joins
    // the direct 3 to give weight 5. A key with an id of its own is used as it is.
    const auto slots = StonePackBuilder::_template_slots_from_counts(
        {{{"normal|bt2|seed:c0|color0|theme:white|crack:none|price2|value3", 2}, {chosen, 3}, {"normal|zzz", 1}}}, ids);
    ASSERT_TRUE(slots);
    ASSERT_EQ(slots->size(), 1u);
    EXPECT_EQ((*slots)[0].bucket_weights.size(), 2u);
    EXPECT_EQ((*slots)[0].bucket_weights[0].bucket_id, 0);
    EXPECT_EQ((*slots)[0].bucket_weights[0].weight, 5);
    EXPECT_EQ((*slots)[0].bucket_weights[1].bucket_id, 1);

    // The second slot finds no kept key at any level. The whole template goes, because leaving out
    // one slot would describe a market with fewer stones.
    EXPECT_FALSE(StonePackBuilder::_template_slots_from_counts({{{chosen, 1}}, {{"early|bt1|seed:c0", 4}}}, ids));
}

// ---- Chunked build -----------------------------------------------------------------------------------------

TEST(StonePackBuild, EmptyMarketListGivesTheFiftyBytePack) {
    const std::vector<StonePackBuilder::MarketSample> none;
    const auto result = StonePackBuilder::build_pack_bytes(none);
    // An empty chunked build still returns bytes that do not parse, while the direct build returns
    // none. Testing for empty bytes therefore recognises only the second case.
    EXPECT_EQ(result.bytes.size(), 50u);
    EXPECT_FALSE(StonePackCodec::parse_pack(result.bytes));
    EXPECT_EQ(result.metrics["canonical_stones"], 0);
    EXPECT_EQ(result.metrics["pack_bytes"], 50);
    EXPECT_TRUE(StonePackBuilder::build_direct_pack_bytes(none).bytes.empty());
    EXPECT_TRUE(StonePackBuilder::build_direct_pack_bytes(none).metrics.empty());
}

TEST(StonePackBuild, MarketShapesBecomeWeightedTemplatesPerContext) {
    std::vector<std::unique_ptr<StoneData>> stones;
    // Stones without material cannot be early and these carry no badge, so they all count as
    // normal.
    for (int i = 0; i < 6; ++i) stones.push_back(keyed_stone(100 + i, "qing"));
    auto featured = keyed_stone(200, "white");
    featured->market_badge_text = "渠道优选";
    auto other = keyed_stone(300, "ink");
    const auto p = ptrs(stones);
    // The first two markets share context and shape and become one template. The third and fourth
    // share a context but have two and three slots, so they stay apart.
    const std::vector<StonePackBuilder::MarketSample> markets = {
        sample_of({p[0], p[1], featured.get()}), sample_of({p[2], p[3], featured.get()}),
        sample_of({p[4], other.get()}, 2, 3),
        sample_of({other.get(), other.get(), other.get()}, 2, 3, false),  // shapes only
        sample_of({}),                                                  // adds nothing
    };
    const auto result = StonePackBuilder::build_pack_bytes(markets);
    ASSERT_TRUE(result.error.empty()) << result.error;
    const auto pack = StonePackCodec::parse_pack(result.bytes);
    ASSERT_TRUE(pack);
    // Candidates are counted by appearance: 3 + 3 + 2 = 8. The featured stone stands in two
    // markets and counts twice, while the last qing stone stands in none.
    EXPECT_EQ(result.metrics["candidate_stones"], 8);
    EXPECT_EQ(result.metrics["canonical_stones"], 8);
    ASSERT_EQ(pack->contexts.size(), 2u);
    const auto& day1 = pack->contexts.at("old_street|d1|s0");
    ASSERT_EQ(day1.size(), 1u);
    EXPECT_EQ(day1[0].weight, 2);  // two markets of the shape normal,normal,featured
    EXPECT_EQ(pack->templates[static_cast<size_t>(day1[0].template_id)].slots.size(), 3u);
    // The market that contributed no candidates still adds its own shape here, next to the one
    // with two slots.
    EXPECT_EQ(pack->contexts.at("old_street|d2|s3").size(), 2u);
    EXPECT_EQ(StonePackBuilder::check_pack_bytes(result.bytes), "");
}

TEST(StonePackBuild, ChunksCarryTheChosenStonesRecordsExactly) {
    std::vector<StoneData> stones;
    for (int i = 0; i < 37; ++i) stones.push_back(lm::pack_fixture::make_stone(i));
    std::vector<const StoneData*> p;
    for (const auto& s : stones) p.push_back(&s);
    const auto result = StonePackBuilder::build_pack_bytes({sample_of(p)});
    const auto pack = StonePackCodec::parse_pack(result.bytes);
    ASSERT_TRUE(pack);
    ASSERT_EQ(result.metrics["canonical_stones"], 37);
    // With 16 stones to a chunk, 37 make 16 + 16 + 5.
    EXPECT_EQ(pack->chunks.size(), 3u);

    // The stones in stone id order, found by seed, give the same chunk bytes through the stone writer.
    std::map<int64_t, const StoneData*> by_seed;
    for (const auto& s : stones) by_seed[s.seed] = &s;
    std::vector<const StoneData*> in_order;
    for (const auto& chunk : pack->chunks) {
        const auto records = StonePackCodec::_decode_chunk_records(*pack, chunk.index);
        ASSERT_TRUE(records);
        for (const auto& [id, record] : *records) in_order.push_back(by_seed.at(record.seed));
    }
    const auto expected = StonePackBuilder::build_chunk_payload(in_order, 16);
    const auto payload_offset = static_cast<size_t>(pack->chunks.front().offset);
    // The chunk data runs from the first chunk's offset to the end of the pack, so the whole tail
    // is compared and even a stray trailing byte would show.
    EXPECT_EQ(std::vector<uint8_t>(result.bytes.begin() + static_cast<long>(payload_offset), result.bytes.end()),
              expected.payload);

    StonePackBuilder::Options one;
    // A chunk size of 0 is treated as 1, which gives one chunk per stone instead of a division by
    // zero.
    one.chunk_stones = 0;
    const auto single = StonePackBuilder::build_pack_bytes({sample_of(p)}, one);
    EXPECT_EQ(single.metrics["chunk_count"], 37);
}

TEST(StonePackBuild, StoneTheFormatCannotHoldStopsTheBuild) {
    // 4294967296 is 2 to the power 32, one more than an unsigned 32-bit field can hold.
    auto wide = keyed_stone(4294967296LL, "qing");
    auto fine = keyed_stone(7, "qing");
    const auto result = StonePackBuilder::build_pack_bytes({sample_of({fine.get()}), sample_of({wide.get()})});
    // One unfit stone among the candidates makes the whole build fail with no bytes. The error
    // names its seed so that the stone can be found.
    EXPECT_TRUE(result.bytes.empty());
    EXPECT_NE(result.error.find("seed 4294967296"), std::string::npos) << result.error;

    auto crowded = keyed_stone(8, "qing");
    // 256 radii are one more than a single byte can count. This time the direct build has to
    // refuse.
    crowded->outline_radii.assign(256, 0.9);
    EXPECT_FALSE(StonePackBuilder::build_direct_pack_bytes({sample_of({crowded.get()})}).error.empty());
    // A stone that only shapes templates is never stored, so it cannot stop the build.
    EXPECT_TRUE(StonePackBuilder::build_pack_bytes({sample_of({fine.get()}), sample_of({wide.get()}, 1, 0, false)})
                    .error.empty());
}

TEST(StonePackBuild, TraceListsThePhasesInOrder) {
    testing_support::TempDir dir;
    std::vector<StoneData> stones;
    for (int i = 0; i < 40; ++i) stones.push_back(lm::pack_fixture::make_stone(i));
    std::vector<const StoneData*> p;
    for (const auto& s : stones) p.push_back(&s);
    StonePackBuilder::Options options;
    options.profile_log_path = dir.file("trace.txt");
    // One stone per chunk turns 40 stones into 40 chunks, enough to reach the trace line for the
    // 32nd.
    options.chunk_stones = 1;
    StonePackBuilder::build_pack_bytes({sample_of(p)}, options);
    const auto text = eng::FileSystem::read_file(options.profile_log_path);
    ASSERT_TRUE(text);
    std::vector<std::string> phases;
    for (size_t at = 0; at < text->size();) {
        const size_t end = text->find('\n', at);
        const std::string line = text->substr(at, end - at);
        EXPECT_EQ(line.front(), '[');
        EXPECT_NE(line.find("ms] "), std::string::npos);
        // Cuts off the time in brackets, which changes from run to run, and keeps only the text of
        // the phase.
        phases.push_back(line.substr(line.find("] ") + 2));
        // The last line may lack a newline. The position then jumps to the end of the text, so the
        // loop finishes.
        at = end == std::string::npos ? text->size() : end + 1;
    }
    ASSERT_GE(phases.size(), 8u);
    EXPECT_EQ(phases.front(), "start markets=1");
    EXPECT_EQ(phases[1].rfind("scan candidates=40 ", 0), 0u);
    const auto has_line = [&](const std::string& prefix) {
        // rfind with position 0 can match only at the start, so this tests for a prefix and leaves
        // the changing numbers after it alone.
        return std::any_of(phases.begin(), phases.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    // Chunk lines for the first chunk and every 32nd: 1 and 32 of 40.
    EXPECT_TRUE(has_line("chunk index=1/40 compressed="));
    EXPECT_TRUE(has_line("chunk index=32/40 compressed="));
    // Counting the lines shows that no other chunk is traced, which the two prefix checks above
    // cannot tell.
    EXPECT_EQ(std::count_if(phases.begin(), phases.end(),
                            [](const std::string& l) { return l.rfind("chunk index=", 0) == 0; }),
              2);
    EXPECT_TRUE(has_line("merge buckets="));
    EXPECT_TRUE(has_line("select stones=40 "));
    EXPECT_TRUE(has_line("templates contexts=1 templates=1"));
    EXPECT_EQ(phases.back().rfind("sections bytes=", 0), 0u);
}

TEST(StonePackBuild, SameGeneratedMarketsGiveIdenticalPacks) {
    const auto tuning = lm::StoneValueConfig::current_tuning();
    // Each call generates the markets anew, so the stones lie at other addresses the second time.
    // Equal bytes then mean that neither pointers nor chance iteration order reach the pack.
    const auto build = [&] {
        std::vector<std::vector<StoneData>> markets;
        for (int64_t day = 1; day <= 4; ++day)
            markets.push_back(lm::StoneGenerator::generate_day_stones(day, 4242 + day, tuning.get(), OLD_STREET, 1));
        std::vector<StonePackBuilder::MarketSample> samples;
        for (size_t d = 0; d < markets.size(); ++d) {
            std::vector<const StoneData*> p;
            for (const auto& s : markets[d]) p.push_back(&s);
            auto m = sample_of(p, static_cast<int64_t>(d) + 1, 1);
            // The sample only borrows the tuning. The owner outside the lambda keeps it alive
            // through both builds.
            m.tuning = tuning.get();
            samples.push_back(m);
        }
        StonePackBuilder::Options options;
        // The options go to the direct build only, so the chunked one is compared with its
        // defaults.
        options.bucket_key_mode = "singleton_v5_economy";
        return std::make_pair(StonePackBuilder::build_pack_bytes(samples).bytes,
                              StonePackBuilder::build_direct_pack_bytes(samples, options).bytes);
    };
    const auto first = build();
    const auto second = build();
    // Two failed builds would also compare equal, so the results must first be shown to hold
    // something.
    ASSERT_FALSE(first.first.empty());
    ASSERT_FALSE(first.second.empty());
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
    EXPECT_EQ(StonePackBuilder::check_pack_bytes(first.first), "");
    EXPECT_EQ(StonePackBuilder::check_pack_bytes(first.second), "");
}

// ---- Direct build ------------------------------------------------------------------------------------------

TEST(StonePackDirect, ExactKeepsTheMiddleStoneOfEachBucket) {
    std::vector<StoneData> stones;
    // One representative is wanted per bucket, taken at position n / 2: id 2 of five stones, id 6
    // of two and id 7 of one.
    const auto pack = source_pack({{"normal|a", {0, 1, 2, 3, 4}}, {"normal|b", {5, 6}}, {"early|c", {7}}}, stones);
    ASSERT_TRUE(pack);
    const auto result = StonePackBuilder::build_direct_pack_from_pack(*pack);
    const auto direct = StonePackCodec::parse_pack(result.bytes);
    ASSERT_TRUE(direct);
    ASSERT_EQ(direct->buckets.size(), 3u);
    // Target keys in text order: early|c, normal|a, normal|b.
    EXPECT_EQ(direct->buckets[0].stone_ids, (std::vector<int64_t>{7}));
    EXPECT_EQ(direct->buckets[1].stone_ids, (std::vector<int64_t>{2}));
    EXPECT_EQ(direct->buckets[2].stone_ids, (std::vector<int64_t>{6}));
    EXPECT_EQ(result.metrics["canonical_stones"], 3);
    EXPECT_EQ(result.metrics["representative_strategy"], "spread");
    // Counts the stones named by the source buckets, 5 + 2 + 1, not the three that are kept.
    EXPECT_EQ(result.metrics["source_bucket_stone_refs"], 8);
    const auto& slot = direct->templates[0].slots[0].bucket_weights;
    ASSERT_EQ(slot.size(), 3u);
    // In exact mode each source bucket has one target, so the weights are carried over without
    // being scaled.
    for (const auto& bw : slot) EXPECT_EQ(bw.weight, 1);
    EXPECT_EQ(direct->buckets[static_cast<size_t>(slot[1].bucket_id)].key, "normal|a");
    // Stones keep their source ids and their contents.
    const auto records = StonePackCodec::decode_selected_stone_records_from_pack(*direct, {2});
    ASSERT_EQ(records.count(2), 1u);
    EXPECT_EQ(records.at(2).seed, stones[2].seed);
    EXPECT_EQ(StonePackBuilder::check_pack_bytes(result.bytes), "");

    // A direct pack serves as a source again and gives the same pack.
    const auto again = StonePackBuilder::build_direct_pack_from_pack(*direct);
    EXPECT_EQ(again.bytes, result.bytes);
}

TEST(StonePackDirect, SpreadRepresentativesAndEmptySources) {
    std::vector<StoneData> stones;
    const auto pack = source_pack({{"normal|a", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}, stones);
    ASSERT_TRUE(pack);
    StonePackBuilder::Options options;
    options.representatives_per_bucket = 3;
    const auto direct = StonePackCodec::parse_pack(StonePackBuilder::build_direct_pack_from_pack(*pack, options).bytes);
    ASSERT_TRUE(direct);
    // Three of ten are taken at the even positions 0, 5 and 9, both ends included.
    EXPECT_EQ(direct->buckets[0].stone_ids, (std::vector<int64_t>{0, 5, 9}));

    // A pack without buckets gives no bytes, just as an empty market list does for the direct
    // build.
    EXPECT_TRUE(StonePackBuilder::build_direct_pack_from_pack(StonePack{}).bytes.empty());
}

TEST(StonePackDirect, SplittingProfileSpreadsOneBucketsWeightOverItsTargets) {
    std::vector<StoneData> stones;
    // The stones are made before source_pack is called, which adds only missing ones and so stores
    // the prices set here.
    for (int64_t i = 0; i < 3; ++i) stones.push_back(lm::pack_fixture::make_stone(i));
    stones[0].purchase_price = 1000;  // pabs:0
    stones[1].purchase_price = 1500;  // pabs:0
    stones[2].purchase_price = 9000;  // pabs:4
    // A value equal to the price holds every ratio at 1.0, so the stones are told apart by the
    // size of their price and value alone.
    for (auto& s : stones) s.true_value = static_cast<double>(s.purchase_price);
    const auto pack = source_pack({{"normal|bt2|seed:c0|color0|theme:white|crack:none|price2|value3", {0, 1, 2}}}, stones);
    ASSERT_TRUE(pack);
    StonePackBuilder::Options options;
    options.bucket_key_mode = "singleton_v5_economy";
    const auto result = StonePackBuilder::build_direct_pack_from_pack(*pack, options);
    const auto direct = StonePackCodec::parse_pack(result.bytes);
    ASSERT_TRUE(direct);
    // The slot weight of 1 cannot be divided between two targets as a whole number, so weights are
    // first multiplied by 64.
    EXPECT_EQ(result.metrics["split_weight_scale"], 64);
    EXPECT_EQ(result.metrics["representative_strategy"], "centroid");
    ASSERT_EQ(direct->buckets.size(), 2u);
    const auto& slot = direct->templates[0].slots[0].bucket_weights;
    ASSERT_EQ(slot.size(), 2u);
    EXPECT_EQ(slot[0].weight + slot[1].weight, 64);
    EXPECT_EQ(direct->buckets[static_cast<size_t>(slot[0].bucket_id)].stone_ids.size(), 1u);
    // Two of three stones went to this target: 64 * 2 / 3 = 42.67 rounds down to 42 and takes the
    // spare unit. The other target keeps 21, so together they weigh what the source bucket did
    // after scaling.
    EXPECT_EQ(slot[0].weight, 43);  // the bucket that received two of the three stones
    EXPECT_EQ(slot[1].weight, 21);
}

TEST(StonePackDirect, CentroidTiesGoToTheSmallerIdAndWeightsBreakNearTies) {
    std::map<int64_t, StoneMetricRecord> records;
    // All three records are alike, so nothing but the id can decide, and the order 9, 4, 6 in
    // which they are passed must not matter.
    for (int64_t id : {9, 4, 6}) records[id] = {id, 1000, 1000.0};
    EXPECT_EQ(StonePackBuilder::_select_centroid_representative_ids({9, 4, 6}, 1, records),
              (std::vector<int64_t>{4}));
    // A stone nearest the mean wins outright.
    records[6] = {6, 1000, 1000.0};
    records[9] = {9, 5000, 1000.0};
    records[4] = {4, 3000, 1000.0};
    EXPECT_EQ(StonePackBuilder::_select_centroid_representative_ids({9, 4, 6}, 1, records),
              (std::vector<int64_t>{4}));
    // Exact tie between two ids: the heavier one wins by its weight.
    std::map<int64_t, StoneMetricRecord> tie = {{3, {3, 1000, 1000.0}}, {8, {8, 1000, 1000.0}}};
    // Without weights the smaller id 3 would win. Stone 8 carries 2.0 and stone 3 has no entry,
    // which is enough to turn the tie.
    EXPECT_EQ(StonePackBuilder::_select_centroid_representative_ids({3, 8}, 1, tie, {{8, 2.0}}),
              (std::vector<int64_t>{8}));
    // No records: the middle id; more than one wanted: even spread.
    EXPECT_EQ(StonePackBuilder::_select_centroid_representative_ids({1, 2, 3}, 1, {}), (std::vector<int64_t>{2}));
    // The records play no part when more than one is wanted: positions 0, 2 and 3 of the four ids
    // are taken.
    EXPECT_EQ(StonePackBuilder::_select_centroid_representative_ids({1, 2, 3, 4}, 3, tie), (std::vector<int64_t>{1, 3, 4}));
    EXPECT_TRUE(StonePackBuilder::_select_centroid_representative_ids({}, 1, tie).empty());
}

TEST(StonePackDirect, SourceWeightsAreExpectedDrawsPerStone) {
    // The last argument of the call below runs parallel to these buckets and gives the target key
    // for each.
    const std::vector<StonePack::Bucket> buckets = {{"a", {1, 2}}, {"b", {3}}, {"c", {4}}};
    const std::vector<StonePack::Template> templates = {
        {{StonePack::Slot{{{0, 1}, {1, 1}}}}},
        {{StonePack::Slot{{{0, 2}, {2, 2}}}}},
    };
    // The weights 1 and 3 mean that the first template is drawn a quarter of the time and the
    // second three quarters.
    const std::map<std::string, std::vector<StonePack::TemplateRef>> contexts = {{"f|d1|s0", {{0, 1}, {1, 3}}}};
    const auto w = StonePackBuilder::_source_id_weights_for_direct_mode(buckets, contexts, templates, {"a", "b", ""});
    // Bucket a: 1/4 × 1/2 + 3/4 × 2/4 = 0.5, over two stones; bucket c has no target and gets nothing.
    EXPECT_DOUBLE_EQ(w.at(1), 0.25);
    EXPECT_DOUBLE_EQ(w.at(2), 0.25);
    // Bucket b stands only in the first template, so it gets 1/4 × 1/2 = 0.125, all of it for its
    // single stone.
    EXPECT_DOUBLE_EQ(w.at(3), 0.125);
    EXPECT_EQ(w.count(4), 0u);
}

// ---- Soundness check ---------------------------------------------------------------------------------------

TEST(StonePackCheck, RefusesPacksThatParseButAreWrong) {
    std::vector<StoneData> stones;
    stones.push_back(lm::pack_fixture::make_stone(0));
    stones.push_back(lm::pack_fixture::make_stone(1));
    std::vector<const StoneData*> p = {&stones[0], &stones[1]};
    const StonePack::Context context{"old_street", 1, 0, {{0, 1}}};
    // The section writer stores ids and templates as they are given, which lets these cases
    // produce packs that parse and yet contradict themselves. The keys are taken from the map, so
    // bucket 0 is the first in text order.
    const auto build = [&](const std::map<std::string, std::vector<int64_t>>& ids,
                           const std::vector<StonePack::Template>& templates) {
        std::vector<std::string> keys;
        for (const auto& [k, v] : ids) keys.push_back(k);
        return StonePackCodec::_build_sections(keys, ids, {context}, templates, p, 16).bytes;
    };
    const StonePack::Template good{{StonePack::Slot{{{0, 1}}}}};
    // The sound pack comes first and passes, so each refusal below is due to the one thing that
    // was changed.
    EXPECT_EQ(StonePackBuilder::check_pack_bytes(build({{"normal|a", {0, 1}}}, {good})), "");
    // Only stones 0 and 1 are stored, so the bucket refers to a stone the pack does not have.
    EXPECT_NE(StonePackBuilder::check_pack_bytes(build({{"normal|a", {0, 7}}}, {good})).find("stone 7"),
              std::string::npos);
    EXPECT_NE(StonePackBuilder::check_pack_bytes(build({{"normal|a", {}}}, {good})).find("holds no stone"),
              std::string::npos);
    EXPECT_NE(StonePackBuilder::check_pack_bytes(build({{"normal|a", {0}}}, {StonePack::Template{{StonePack::Slot{}}}}))
                  .find("names no bucket"),
              std::string::npos);
    // The pack has a single bucket, so 3 is not a valid bucket id for a slot.
    EXPECT_NE(StonePackBuilder::check_pack_bytes(build({{"normal|a", {0}}}, {StonePack::Template{{StonePack::Slot{{{3, 1}}}}}}))
                  .find("bucket 3"),
              std::string::npos);
    // Bytes that cannot be parsed get a message of their own, before any of the content is looked
    // at.
    EXPECT_EQ(StonePackBuilder::check_pack_bytes({1, 2, 3}), "the pack does not parse");

    // A direct pack whose lite record shows another stone than its record holds.
    std::vector<lm::StoneRecord> records = {lm::pack_fixture::record_of(stones[0], 0),
                                            lm::pack_fixture::record_of(stones[1], 1)};
    std::vector<uint8_t> direct =
        StonePackCodec::_build_direct_sections({"normal|a"}, {{"normal|a", {0, 1}}}, {context}, {good}, records).bytes;
    // Passes before the change, so the failure below comes from the one altered byte.
    EXPECT_EQ(StonePackBuilder::check_pack_bytes(direct), "");
    const StonePackCodec::Header h = StonePackCodec::read_header(direct, static_cast<int64_t>(direct.size()));
    // Flipping a single bit is certain to change the seed and leaves all lengths and offsets as
    // they were. The pack therefore still parses, and only comparing the lite record with the full
    // one can reveal the difference.
    direct[static_cast<size_t>(h.offsets[3]) + 4 + 4] ^= 0x02;  // the first lite record's seed
    EXPECT_EQ(StonePackBuilder::check_pack_bytes(direct), "the lite record 0 gives another seed than the record of stone 0");
}

}  // namespace
