/*
 * Builds stones, packs them into bytes, parses the bytes again and checks what the codec decodes
 * from them. Packs come in two layouts: chunked, where neighbouring stones share a checksummed
 * chunk that is cached on the parsed pack, and direct, where a record has its own index entry and
 * checksum. The full round trips end in expect_decoded_like, which grants rounded fields about
 * half a storage step and works out the derived arrays again. Other tests damage a parsed pack in
 * place or hand a record straight to _stone_from_record, to pin down what is dropped and how blank
 * blocks are valued.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baked_stone_fixture.h"
#include "engine/core/numbers.h"
#include "stone_pack_fixture.h"
#include "support/test_support.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_pack_codec.h"
#include "systems/runtime/stone_variant_mask_library.h"

namespace {

using lm::ByteReader;
using lm::ByteWriter;
using lm::StoneBlockStats;
using lm::StoneData;
using lm::StoneLayerData;
using lm::StonePack;
using lm::StonePackCodec;
using lm::StoneRecord;
using lm::StoneValueTuning;
using Bytes = std::vector<uint8_t>;
namespace fx = lm::pack_fixture;

// One step of a fraction stored in 16 bits. Rounding to the nearest step is off by at most half of
// this, hence the UNIT_STEP / 2 tolerances below.
constexpr double UNIT_STEP = 1.0 / 65535.0;

// Takes the shorter way round the circle, because a rotation just under a full turn may come back
// as 0. For 0.01 and TAU - 0.01 the plain difference is TAU - 0.02, but the gap returned is 0.02.
double angle_gap(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), eng::TAU);
    return std::min(d, eng::TAU - d);
}

// A decoded stone against the stone it was written from: equal within each field's quantisation,
// with derived state rebuilt.
void expect_decoded_like(const StoneData& got, const StoneData& want, const StoneValueTuning& tuning) {
    EXPECT_EQ(got.seed, want.seed);
    EXPECT_EQ(got.color_profile_id, want.color_profile_id);
    EXPECT_EQ(got.display_name, want.display_name);
    EXPECT_EQ(got.purchase_price, want.purchase_price);
    // Half of a 0.01 step, as quality_bonus below gets half of a 0.001 step; the added 1e-9
    // absorbs floating-point noise.
    EXPECT_NEAR(got.true_value, want.true_value, 0.005 + 1e-9);
    EXPECT_NEAR(got.quality_bonus, want.quality_bonus, 0.0005 + 1e-9);
    EXPECT_EQ(got.bo_count, want.bo_count);
    EXPECT_EQ(got.big_crack_count, want.big_crack_count);
    EXPECT_EQ(got.variant_index, want.variant_index);
    EXPECT_EQ(got.base_tier, want.base_tier);
    EXPECT_EQ(got.base_variant, want.base_variant);
    // The offsets are floats, so the slack on top of the half step is 1e-6 rather than the 1e-9
    // used for doubles.
    EXPECT_NEAR(got.base_offset_uv.x, want.base_offset_uv.x, 0.00005 + 1e-6);
    EXPECT_NEAR(got.base_offset_uv.y, want.base_offset_uv.y, 0.00005 + 1e-6);
    EXPECT_EQ(got.market_badge_text, want.market_badge_text);
    EXPECT_EQ(got.market_badge_note, want.market_badge_note);
    // A failed ASSERT returns from this helper but not from the test that called it, so a caller's
    // loop goes on to its next stone. The size check has to come first because the loop indexes
    // both vectors.
    ASSERT_EQ(got.outline_radii.size(), want.outline_radii.size());
    for (size_t i = 0; i < want.outline_radii.size(); ++i)
        EXPECT_NEAR(got.outline_radii[i], want.outline_radii[i], 0.00005 + 1e-9);
    ASSERT_EQ(got.layers.size(), want.layers.size());
    for (size_t i = 0; i < want.layers.size(); ++i) {
        const StoneLayerData& g = got.layers[i];
        const StoneLayerData& w = want.layers[i];
        EXPECT_EQ(g.layout_type, w.layout_type);
        EXPECT_EQ(g.subtype, w.subtype);
        EXPECT_EQ(g.stamp_id, w.stamp_id);
        EXPECT_EQ(g.sprite_index, w.sprite_index);
        EXPECT_EQ(g.crack_size, w.crack_size);
        EXPECT_NEAR(g.position_uv.x, w.position_uv.x, UNIT_STEP / 2 + 1e-6);
        EXPECT_NEAR(g.position_uv.y, w.position_uv.y, UNIT_STEP / 2 + 1e-6);
        // The step of a rotation is a full turn divided by 65535, so half of that is allowed,
        // measured round the circle.
        EXPECT_LE(angle_gap(g.rotation, w.rotation), eng::TAU * UNIT_STEP / 2 + 1e-9);
        EXPECT_NEAR(g.scale, w.scale, 0.00005 + 1e-9);
        ASSERT_EQ(g.value_points.size(), w.value_points.size());
        for (size_t k = 0; k < w.value_points.size(); ++k) {
            EXPECT_NEAR(g.value_points[k].x, w.value_points[k].x, UNIT_STEP / 2 + 1e-6);
            EXPECT_NEAR(g.value_points[k].z, w.value_points[k].z, UNIT_STEP / 2 + 1e-6);
        }
    }
    // Derived arrays follow the layers.
    size_t jade = 0, cracks = 0;
    // Replays how the derived arrays are filled: a layer that is no crack takes the next jade
    // slot, a crack with two or more points takes the next crack slot, and a shorter crack takes
    // none. The slot numbers therefore differ from the layer index.
    for (const StoneLayerData& layer : got.layers) {
        if (!layer.is_crack()) {
            ASSERT_LT(jade, got.jade_centers.size());
            EXPECT_EQ(got.jade_centers[jade], layer.position_uv);
            // The expected radius uses the decoded scale, not the original one, so rounding of the
            // scale cannot upset it. A scale of 0.5 gives 0.06.
            EXPECT_DOUBLE_EQ(got.jade_radii[jade], 0.12 * layer.scale);
            ++jade;
        } else if (layer.value_points.size() >= 2) {
            ASSERT_LT(cracks, got.crack_starts.size());
            EXPECT_EQ(got.crack_starts[cracks].x, layer.value_points.front().x);
            EXPECT_EQ(got.crack_ends[cracks].y, layer.value_points.back().y);
            EXPECT_EQ(got.crack_sizes[cracks], static_cast<int64_t>(layer.crack_size));
            ++cracks;
        }
    }
    // The loop proves that each layer has its entry; these two prove that no entries are left
    // over.
    EXPECT_EQ(jade, got.jade_centers.size());
    EXPECT_EQ(cracks, got.crack_starts.size());
    // Block contents come back; values follow the tuning the stone was decoded with.
    ASSERT_EQ(got.block_stats.size(), want.block_stats.size());
    for (size_t i = 0; i < want.block_stats.size(); ++i) {
        const StoneBlockStats& g = got.block_stats[i];
        const StoneBlockStats& w = want.block_stats[i];
        ASSERT_EQ(g.bo_count, w.bo_count) << i;
        ASSERT_EQ(g.color_band_count, w.color_band_count) << i;
        ASSERT_EQ(g.small_crack_refs, w.small_crack_refs) << i;
        ASSERT_EQ(g.big_crack_refs, w.big_crack_refs) << i;
        // Blank blocks are left out here because their value depends on whether they lie inside
        // the silhouette, which the two BlankBlocks tests cover. nuo_count and dou_count enter
        // through the expected value.
        if (w.has_jade_or_crack()) {
            EXPECT_DOUBLE_EQ(g.revealed_value, tuning.block_value_for_counts(w.bo_count, w.nuo_count, w.dou_count,
                                                                             w.color_band_count, got.base_tier));
        }
    }
    // A decoded stone starts unscratched and is not marked as a prebaked one, whatever pack it
    // came from.
    EXPECT_EQ(got.opened_pixel_count, 0);
    EXPECT_TRUE(got.scratch_state_matches_grid());
    EXPECT_GT(got.total_scratchable_pixels, 0);
    EXPECT_EQ(got.prebaked_stone_id, -1);
    EXPECT_FALSE(got.prebaked_lite_preview);
}

// Reads the stone records of a chunked pack back, as the direct-pack builder does.
std::vector<StoneRecord> records_of(const StonePack& pack, const std::vector<int64_t>& ids) {
    std::vector<StoneRecord> out;
    // The result is keyed by stone id. An id that could not be decoded has no entry, so the list
    // gets shorter instead of holding a gap.
    for (auto& [id, record] : StonePackCodec::decode_selected_stone_records_from_pack(pack, ids))
        out.push_back(record);
    return out;
}

TEST(StonePackDecode, GeneratedStonesRoundTripThroughBothLayouts) {
    // Off the grid, positions sit 0.3 of a step away from a storable value, so the round trip
    // really has to round.
    const std::vector<StoneData> stones = fx::make_stones(50, /*on_grid=*/false);
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    auto chunked = StonePackCodec::parse_pack(fx::chunked_pack(stones));
    ASSERT_TRUE(chunked.has_value());
    // With the fixture's 16 stones per chunk, 50 stones split into 16, 16, 16 and 2.
    ASSERT_EQ(chunked->chunks.size(), 4u);
    for (int64_t id = 0; id < 50; ++id) {
        SCOPED_TRACE(id);
        const auto stone = StonePackCodec::decode_stone_from_chunk(*chunked, id, &tuning);
        ASSERT_NE(stone, nullptr);
        expect_decoded_like(*stone, stones[id], tuning);
    }
    // Fifty decodes leave one cache entry per chunk, not one per stone.
    EXPECT_EQ(chunked->chunk_cache.size(), 4u);
    // Ids run from 0 to 49, so 50 is the first one past the end and gives null.
    EXPECT_EQ(StonePackCodec::decode_stone_from_chunk(*chunked, 50, &tuning), nullptr);

    // The direct pack is derived from the chunked pack's records, under ids that are not consecutive.
    std::vector<StoneRecord> records = records_of(*chunked, fx::iota_ids(50));
    ASSERT_EQ(records.size(), 50u);
    // Ids become 1000, 1007 and so on up to 1000 + 7 * 49 = 1343, so a lookup that treated the id
    // as a position would fail.
    for (StoneRecord& r : records) r.stone_id = 1000 + 7 * r.stone_id;
    const fx::Tables t = fx::tables_for(fx::iota_ids(50, 0));
    auto direct = StonePackCodec::parse_pack(
        StonePackCodec::_build_direct_sections(t.keys, t.ids, t.contexts, t.templates, records).bytes);
    ASSERT_TRUE(direct.has_value());
    const auto metrics = StonePackCodec::decode_selected_stone_metric_records_from_pack(*direct, {1000, 1343});
    ASSERT_EQ(metrics.size(), 2u);
    EXPECT_EQ(metrics.at(1343).purchase_price, stones[49].purchase_price);
    for (int64_t n = 0; n < 50; ++n) {
        SCOPED_TRACE(n);
        // No tuning is passed, yet the stone is checked against the default one: null stands for
        // the defaults.
        const auto stone = StonePackCodec::decode_stone_from_chunk(*direct, 1000 + 7 * n, nullptr);
        ASSERT_NE(stone, nullptr);
        expect_decoded_like(*stone, stones[n], tuning);
        const lm::StoneLiteRecord* lite = direct->lite_for_stone(1000 + 7 * n);
        ASSERT_NE(lite, nullptr);
        // The lite record is compared with the decoded stone rather than the source stone. Both
        // have been through quantisation, so exact equality can be asked for.
        EXPECT_EQ(lite->purchase_price, stone->purchase_price);
        EXPECT_DOUBLE_EQ(lite->true_value, stone->true_value);
        EXPECT_EQ(lite->dou_count, stone->dou_count);
        EXPECT_EQ(lite->outline_radii, stone->outline_radii);
    }
    // Direct records are read one by one, so decoding them leaves the chunk cache untouched.
    EXPECT_TRUE(direct->chunk_cache.empty());
}

TEST(StonePackDecode, GeneratorStonesComeBackWithTheirBlocksAndValues) {
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    std::vector<StoneData> stones;
    // The last seed is above 2147483647, so it would not survive being stored as a signed 32-bit
    // number.
    for (int64_t seed : {230521LL, 17LL, 4000000000LL})
        stones.push_back(lm::StoneGenerator::generate_stone(seed, 0, &tuning));
    auto pack = StonePackCodec::parse_pack(fx::chunked_pack(stones));
    ASSERT_TRUE(pack.has_value());
    for (int64_t id = 0; id < 3; ++id) {
        SCOPED_TRACE(id);
        const auto stone = StonePackCodec::decode_stone_from_chunk(*pack, id, &tuning);
        ASSERT_NE(stone, nullptr);
        expect_decoded_like(*stone, stones[id], tuning);
        // The generator's block values are the decoder's: a block with contents is worth what it was.
        int64_t with_contents = 0;
        for (size_t i = 0; i < stone->block_stats.size(); ++i) {
            // Blocks without contents are skipped, and the count checked after the loop keeps the
            // test from passing on a stone that has none.
            if (!stones[id].block_stats[i].has_jade_or_crack()) continue;
            ++with_contents;
            // Unlike expect_decoded_like, which recomputes the value from the tuning, this
            // compares with the number the generator itself stored.
            EXPECT_NEAR(stone->block_stats[i].revealed_value, stones[id].block_stats[i].revealed_value, 1e-9) << i;
        }
        EXPECT_GT(with_contents, 0);
    }
}

TEST(StonePackDecode, ChunkWithABadChecksumLosesOnlyItsOwnStones) {
    // 33 stones make chunks holding ids 0 to 15, 16 to 31, and 32 alone.
    const std::vector<StoneData> stones = fx::make_stones(33);
    auto pack = StonePackCodec::parse_pack(fx::chunked_pack(stones));
    ASSERT_TRUE(pack.has_value());
    // Flips one bit of the expected checksum and leaves the data alone, so the same operation
    // later restores the chunk.
    pack->chunks[1].crc32 ^= 1u;
    // The ids sit on both sides of each chunk border, which catches an id assigned to the wrong
    // chunk.
    for (int64_t id : {0, 15, 16, 31, 32}) {
        const bool in_bad_chunk = id >= 16 && id < 32;
        EXPECT_EQ(StonePackCodec::decode_stone_from_chunk(*pack, id, nullptr) == nullptr, in_bad_chunk) << id;
    }
    EXPECT_FALSE(pack->chunk_cache.count(1));  // not remembered: the next call tries again

    // 3 and 32 are in intact chunks, 20 is in the damaged one and 99 does not exist, so two
    // results remain from each of the three calls.
    const std::vector<int64_t> ids = {3, 20, 32, 99};
    const auto stones_back = StonePackCodec::decode_selected_stones_from_pack(*pack, ids, nullptr);
    const auto records = StonePackCodec::decode_selected_stone_records_from_pack(*pack, ids);
    const auto metrics = StonePackCodec::decode_selected_stone_metric_records_from_pack(*pack, ids);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(stones_back.size(), 2u);
    EXPECT_EQ(metrics.size(), 2u);
    EXPECT_TRUE(stones_back.count(3) && stones_back.count(32));
    EXPECT_EQ(metrics.at(32).purchase_price, stones[32].purchase_price);

    pack->chunks[1].crc32 ^= 1u;  // repaired: the chunk now decodes
    EXPECT_NE(StonePackCodec::decode_stone_from_chunk(*pack, 20, nullptr), nullptr);
}

// Changing a decoded stone must affect neither a stone handed out earlier nor the cached chunk
// that later decodes read.
TEST(StonePackDecode, EveryDecodeHandsOutItsOwnStone) {
    auto pack = StonePackCodec::parse_pack(fx::chunked_pack(fx::make_stones(4)));
    ASSERT_TRUE(pack.has_value());
    auto first = StonePackCodec::decode_stone_from_chunk(*pack, 2, nullptr);
    auto second = StonePackCodec::decode_stone_from_chunk(*pack, 2, nullptr);
    ASSERT_TRUE(first && second);
    ASSERT_NE(first.get(), second.get());
    first->layers.clear();
    // Fixture stones draw bo_count from 0 to 2, so 99 could only show up in the third stone
    // through shared storage.
    first->block_stats[700].bo_count = 99;
    first->purchase_price = 1;
    const auto third = StonePackCodec::decode_stone_from_chunk(*pack, 2, nullptr);
    EXPECT_EQ(second->layers.size(), third->layers.size());
    EXPECT_FALSE(third->layers.empty());
    EXPECT_NE(third->block_stats[700].bo_count, 99);
    EXPECT_EQ(third->purchase_price, second->purchase_price);
    // The four stones share one chunk, so a single entry shows that the decodes worked from the
    // same cached data.
    EXPECT_EQ(pack->chunk_cache.size(), 1u);
}

TEST(StonePackDecode, TuningSetsBlockValuesButNotPricesOrValue) {
    StoneValueTuning rich = StoneValueTuning::default_tuning();
    // One change reaches blocks with contents and the other the blank base value. The first decode
    // below fills the cache without this tuning, so values kept in the cache would show up as a
    // mismatch in the second.
    rich.zhong_shui_bo_coeff *= 3.0;
    rich.matrix_blank_base_value += 5.0;
    auto pack = StonePackCodec::parse_pack(fx::chunked_pack(fx::make_stones(3)));
    ASSERT_TRUE(pack.has_value());
    const auto plain = StonePackCodec::decode_stone_from_chunk(*pack, 1, nullptr);
    const auto tuned = StonePackCodec::decode_stone_from_chunk(*pack, 1, &rich);  // same chunk, from the cache
    ASSERT_TRUE(plain && tuned);
    EXPECT_EQ(plain->purchase_price, tuned->purchase_price);
    EXPECT_EQ(plain->true_value, tuned->true_value);
    EXPECT_EQ(tuned->value_tuning->zhong_shui_bo_coeff, rich.zhong_shui_bo_coeff);
    int64_t differing = 0;
    for (size_t i = 0; i < plain->block_stats.size(); ++i) {
        const StoneBlockStats& b = tuned->block_stats[i];
        if (plain->block_stats[i].revealed_value != b.revealed_value) ++differing;
        if (b.has_jade_or_crack()) {
            EXPECT_DOUBLE_EQ(b.revealed_value, rich.block_value_for_counts(b.bo_count, b.nuo_count, b.dou_count,
                                                                           b.color_band_count, tuned->base_tier));
        }
    }
    // Without this the test would also pass if the tuning were ignored for blank blocks and no
    // block had contents.
    EXPECT_GT(differing, 0);
}

TEST(StonePackDecode, BlankBlocksFollowTheOutlineWithoutBakedSilhouettes) {
    StoneRecord r = fx::record_of(fx::make_stone(6), 0);
    // An entry holds the block index, the bo, nuo, dou and colour band counts, then the small and
    // big crack refs. The grid is 64 columns by 48 rows, so 64 * 24 + 32 is row 24, column 32,
    // near the centre, and 3071 is the last valid index.
    r.sparse_block_stats = {{0, 2, 0, 0, 0, {}, {}},           // a corner block, outside the outline
                            {64 * 24 + 32, 1, 1, 0, 1, {7}, {}},
                            {3072, 1, 0, 0, 0, {}, {}},        // beyond the grid: passed over
                            {65535, 1, 0, 0, 0, {}, {}}};
    const StoneData stone = StonePackCodec::_stone_from_record(r, nullptr);
    ASSERT_EQ(stone.block_stats.size(), 3072u);
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    // What a blank block inside the outline is worth; one outside is worth 0.
    const double empty_value = tuning.block_value_for_counts(0, 0, 0, 0, stone.base_tier);
    int64_t inside = 0;
    for (int64_t i = 0; i < 3072; ++i) {
        if (i == 0 || i == 64 * 24 + 32) continue;
        // A block counts as inside when it has at least one pixel to scratch.
        const bool is_inside = stone.block_total_counts[i] > 0;
        inside += is_inside;
        EXPECT_DOUBLE_EQ(stone.block_stats[i].revealed_value, is_inside ? empty_value : 0.0) << i;
        EXPECT_FALSE(stone.block_stats[i].has_jade_or_crack()) << i;
    }
    // Guards against an outline that leaves nearly the whole grid outside, where the loop would
    // compare little but zeros.
    EXPECT_GT(inside, 500);
    EXPECT_EQ(stone.block_stats[0].bo_count, 2);  // applied where the record puts it
    EXPECT_EQ(stone.block_stats[1].bo_count, 0);  // and nowhere else
    EXPECT_EQ(stone.block_stats[64 * 24 + 32].small_crack_refs, (std::vector<int64_t>{7}));
    EXPECT_DOUBLE_EQ(stone.block_stats[64 * 24 + 32].revealed_value,
                     tuning.block_value_for_counts(1, 1, 0, 1, stone.base_tier));
}

TEST(StonePackDecode, BlankBlocksFollowTheBakedSilhouetteWhenPresent) {
    testing_support::TempDir root;
    for (int64_t v = 0; v < lm::StoneVariantMaskLibrary::VARIANT_COUNT; ++v) {
        // Variant v opens the columns 4v..4v+3 and every row: one column of blocks.
        lm::testing_fixture::write_png(root.path(), lm::StoneVariantMaskLibrary::mask_path(v), 256, 192,
                                       [v](int64_t x, int64_t) {
                                           // Masks are 256 by 192 pixels for 64 by 48 blocks, so x
                                           // / 4 is the block column. Variant 5 is lit where x / 4
                                           // is 13, that is for x from 52 to 55.
                                           const uint8_t on = (x / 4 == v + 8) ? 255 : 0;
                                           return lm::testing_fixture::Pixel{on, on, on, 255};
                                       });
    }
    lm::testing_fixture::ResourceRootScope scope(root.path());
    // Checked after the root is switched, since otherwise the outline would shape the stone and
    // the loop below would test the wrong rule.
    ASSERT_TRUE(lm::StoneVariantMaskLibrary::has_baked_assets());
    StoneRecord r = fx::record_of(fx::make_stone(3), 0);
    r.seed = 37;  // variant 5: block column 13
    // Set to a different variant on purpose: the 5 expected below is 37 % 32, so it has to come
    // from the seed and not from this field.
    r.variant_index = 0;
    r.sparse_block_stats = {{64 * 2 + 13, 1, 0, 0, 0, {}, {}}};
    const StoneData stone = StonePackCodec::_stone_from_record(r, nullptr);
    EXPECT_EQ(stone.variant_index, 5);
    const double empty_value = StoneValueTuning::default_tuning().block_value_for_counts(0, 0, 0, 0, stone.base_tier);
    for (int64_t i = 0; i < 3072; ++i) {
        if (i == 64 * 2 + 13) continue;
        // i % 64 is the block column, so blank blocks are worth something in column 13 and nothing
        // elsewhere.
        EXPECT_DOUBLE_EQ(stone.block_stats[i].revealed_value, i % 64 == 13 ? empty_value : 0.0) << i;
    }
}

TEST(StonePackDecode, DirectMembersDropWhatFailsAndRefuseUnparsableRecords) {
    const std::vector<StoneData> stones = fx::make_stones(4);
    auto pack = StonePackCodec::parse_pack(fx::direct_pack(stones));  // ids 10, 13, 16, 19
    ASSERT_TRUE(pack.has_value());
    // 14 falls between two existing ids and is left out. The chunked pack below gives nothing at
    // all, although ids 0 and 1 exist in it.
    EXPECT_EQ(StonePackCodec::decode_selected_lite_records_from_direct_pack(*pack, {13, 14, 19}).size(), 2u);
    auto chunked = StonePackCodec::parse_pack(fx::chunked_pack(stones));
    EXPECT_TRUE(StonePackCodec::decode_selected_lite_records_from_direct_pack(*chunked, {0, 1}).empty());

    // A record whose body fails its checksum is skipped.
    pack->record_index[1].crc32 ^= 0x80000000u;
    const std::vector<int64_t> ids = {10, 13, 16};
    EXPECT_EQ(StonePackCodec::decode_selected_stone_records_from_pack(*pack, ids).size(), 2u);
    EXPECT_EQ(StonePackCodec::decode_selected_stone_metric_records_from_pack(*pack, ids).size(), 2u);
    EXPECT_EQ(StonePackCodec::decode_selected_stones_from_pack(*pack, ids, nullptr).size(), 2u);
    EXPECT_EQ(StonePackCodec::decode_stone_from_chunk(*pack, 13, nullptr), nullptr);

    // A record that verifies but does not parse: records and metrics give nothing, stones drop it.
    ByteWriter w;
    StonePackCodec::_write_stone_record(w, stones[2], 16);
    const Bytes cut(w.data.begin(), w.data.end() - 2);
    StonePack::RecordIndexEntry& e = pack->record_index[2];
    // The shortened body goes at the end of the pack so that other records keep their offsets. The
    // offset must be read before the insert, while size() still marks where the new bytes will
    // start.
    e.offset = static_cast<int64_t>(pack->bytes.size());
    e.compressed_size = static_cast<int64_t>(cut.size());
    e.raw_size = e.compressed_size;
    // The checksum covers the shortened bytes, so verification succeeds and the failure comes from
    // parsing. The two sizes are equal because the body is appended uncompressed.
    e.crc32 = StonePackCodec::_crc32(cut);
    pack->bytes.insert(pack->bytes.end(), cut.begin(), cut.end());
    // Id 10 is still intact, but one unparsable record empties the whole result here.
    EXPECT_TRUE(StonePackCodec::decode_selected_stone_records_from_pack(*pack, ids).empty());
    EXPECT_TRUE(StonePackCodec::decode_selected_stone_metric_records_from_pack(*pack, ids).empty());
    const auto decoded = StonePackCodec::decode_selected_stones_from_pack(*pack, ids, nullptr);
    // 13 still fails its checksum and 16 does not parse, so only 10 is left.
    EXPECT_EQ(decoded.size(), 1u);
    EXPECT_TRUE(decoded.count(10));
}

}  // namespace
