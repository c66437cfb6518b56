/*
 * Checks what a stone keeps when it is copied, moved or reassigned. A helper builds a partly
 * scratched stone that holds both lasting data and scratching progress; the copy tests then show
 * that progress is reset, the rest is carried over, and later changes to the copy do not reach the
 * source. Further tests cover mould addresses, stone identities, the optional value tuning and the
 * choice of colour profile. The last test ships small mask images in a temporary folder to show
 * that the copy's shape then comes from the seed. Two suite names share one fixture class through
 * aliases.
 */
#include <gtest/gtest.h>

#include "data/stone_data.h"
#include "data/stone_test_support.h"
#include "systems/runtime/baked_stone_fixture.h"
#include "systems/runtime/stone_variant_mask_library.h"

namespace {

using lm::StoneData;
using lm::StoneLayerData;

using StoneCopy = stone_testing::StoneTest;
using StoneRecord = stone_testing::StoneTest;

// The fields set here differ from a new stone's, so a field the copy forgets can't pass by
// matching its default.
StoneData half_scratched_stone() {
    StoneData s = stone_testing::make_round_stone(0.9, 0.5);
    s.display_name = "青玉原石";
    s.true_value = 850.0;
    s.bo_count = 2;
    s.appraised = true;
    s.appraisal_min_value = 700;
    s.loupe_level_used = 2;
    s.display_order = 3;
    s.base_offset_uv = {0.1f, -0.05f};
    s.prebaked_stone_id = 77;
    s.jade_centers = {{0.4f, 0.4f}};
    s.layers.push_back(stone_testing::crack_layer(StoneLayerData::CrackSize::BIG, {{0.5f, 0.5f, 0.01f}}));
    // Block index is row times 64 plus column: (0.5, 0.5) lies in row 24, column 32, so block
    // 1568. Reference 0 is point 0 of layer 0, the crack just added. It is set before the strokes
    // so that they can reveal it.
    s.block_stats[24 * 64 + 32].big_crack_refs = {0};
    auto shape = std::make_unique<lm::CraftShapeData>();
    shape->instance_id = 1;
    shape->region_value = 12.5;
    s.craft_shapes.push_back(std::move(shape));
    s.next_craft_shape_id = 2;
    // The default is 0.962, so finding 0.99 in the copy proves that the stone's own tuning was
    // copied and not filled in afresh.
    s._value_tuning().auto_open_ratio = 0.99;
    for (double u = 0.2; u < 0.6; u += 0.02) s.stamp_scratch_detailed({static_cast<float>(u), 0.5f}, 0.05);
    // Records a bid index on the source, which the copy must come without.
    s.mark_bid_checkpoint(0);
    return s;
}

TEST_F(StoneCopy, CopyOfHalfScratchedStoneIsClosedButEqualOtherwise) {
    StoneData source = half_scratched_stone();
    // These guards keep the zero checks below meaningful: if the source had no progress, an
    // untouched copy would pass them too.
    ASSERT_GT(source.opened_ratio, 0.0);
    ASSERT_GT(source.revealed_big_cracks, 0);
    StoneData copy = source.duplicate_runtime();
    EXPECT_EQ(copy.opened_ratio, 0.0);
    EXPECT_EQ(copy.opened_pixel_count, 0);
    EXPECT_EQ(copy.fully_opened_block_count, 0);
    EXPECT_EQ(copy.total_revealed_value, 0.0);
    EXPECT_TRUE(copy.revealed_big_crack_refs.empty());
    EXPECT_EQ(copy.revealed_big_cracks, 0);
    EXPECT_TRUE(copy.scratch_points.empty());
    EXPECT_TRUE(copy.evaluated_bid_indices.empty());
    EXPECT_EQ(copy.display_order, 0);
    EXPECT_TRUE(stone_testing::scratch_invariants_hold(copy));
    // The copy is closed but not empty: its scratchable area has the same size as the source's,
    // ready to be scratched from the start.
    EXPECT_EQ(copy.total_scratchable_pixels, source.total_scratchable_pixels);

    EXPECT_EQ(copy.display_name, "青玉原石");
    EXPECT_EQ(copy.true_value, 850.0);
    EXPECT_EQ(copy.bo_count, 2);
    EXPECT_TRUE(copy.appraised);
    EXPECT_EQ(copy.appraisal_min_value, 700);
    EXPECT_EQ(copy.loupe_level_used, 2);
    EXPECT_EQ(copy.base_offset_uv, source.base_offset_uv);
    EXPECT_EQ(copy.prebaked_stone_id, 77);
    EXPECT_EQ(copy.next_craft_shape_id, 2);
    EXPECT_EQ(copy.jade_centers, source.jade_centers);
    EXPECT_EQ(copy.outline_radii, source.outline_radii);
    ASSERT_EQ(copy.layers.size(), 1u);
    EXPECT_EQ(copy.layers[0].value_points, source.layers[0].value_points);
    ASSERT_EQ(copy.block_stats.size(), source.block_stats.size());
    EXPECT_EQ(copy.block_stats[24 * 64 + 32].big_crack_refs, (std::vector<int64_t>{0}));
    ASSERT_EQ(copy.craft_shapes.size(), 1u);
    EXPECT_EQ(copy.craft_shapes[0]->region_value, 12.5);
    EXPECT_EQ(copy._value_tuning().auto_open_ratio, 0.99);
}

TEST_F(StoneCopy, ChangingTheCopyLeavesTheSourceAlone) {
    StoneData source = half_scratched_stone();
    StoneData copy = source.duplicate_runtime();
    // One change for each kind of nested storage: layer points, block lists, moulds behind
    // pointers, tuning and outline. Any of them still shared would show in the source afterwards.
    copy.layers[0].value_points[0].x = 0.9f;
    copy.block_stats[24 * 64 + 32].big_crack_refs.push_back(5);
    copy.craft_shapes[0]->position_uv = {0.1f, 0.1f};
    copy._value_tuning().base_tier_weights[0] = 99.0;
    copy.outline_radii[0] = 0.1;
    copy.force_open();
    EXPECT_EQ(source.layers[0].value_points[0].x, 0.5f);
    EXPECT_EQ(source.block_stats[24 * 64 + 32].big_crack_refs.size(), 1u);
    EXPECT_EQ(source.craft_shapes[0]->position_uv, (eng::Vec2f{0.5f, 0.5f}));
    EXPECT_EQ(source._value_tuning().base_tier_weights[0], 15.0);
    EXPECT_EQ(source.outline_radii[0], 0.9);
    EXPECT_LT(source.opened_ratio, 1.0);
    EXPECT_NE(copy.craft_shapes[0].get(), source.craft_shapes[0].get());
}

TEST_F(StoneCopy, CopyWithoutTuningGetsTheDefaults) {
    StoneData source;
    source.value_tuning.reset();
    // The cast picks the const overload, which answers with the default and must leave the
    // optional empty; the non-const call further down stores it.
    EXPECT_EQ(static_cast<const StoneData&>(source)._value_tuning().auto_open_ratio, 0.962);
    EXPECT_FALSE(source.value_tuning.has_value()) << "a read through a const stone stores nothing";
    StoneData copy = source.duplicate_runtime();
    ASSERT_TRUE(copy.value_tuning.has_value());
    EXPECT_EQ(copy.value_tuning->auto_open_ratio, 0.962);
    source._value_tuning();
    EXPECT_TRUE(source.value_tuning.has_value()) << "the first reader fills an empty tuning";
}

TEST_F(StoneRecord, MouldsKeepTheirIdentityWhileTheListGrowsAndTheStoneMoves) {
    StoneData stone;
    stone.craft_shapes.push_back(std::make_unique<lm::CraftShapeData>());
    // The list holds owning pointers, so growing it or moving the stone moves the pointers and not
    // the moulds. Code that keeps a mould pointer relies on this.
    const lm::CraftShapeData* first = stone.craft_shapes[0].get();
    for (int i = 0; i < 50; ++i) stone.craft_shapes.push_back(std::make_unique<lm::CraftShapeData>());
    std::vector<StoneData> owner;
    owner.push_back(std::move(stone));
    owner.emplace_back();
    EXPECT_EQ(owner[0].craft_shapes[0].get(), first);
}

TEST_F(StoneRecord, EveryStoneObjectHasItsOwnIdentityEvenAtAReusedPlace) {
    std::vector<StoneData> owner(2);
    EXPECT_NE(owner[0].identity(), owner[1].identity());
    const uint64_t before = owner[0].identity();
    // Assignment changes the identity although the address stays, so an address can't serve to
    // recognise a stone.
    owner[0] = StoneData();  // a different stone at the same address
    EXPECT_NE(owner[0].identity(), before);
    StoneData moved = std::move(owner[1]);
    // After a move the two objects differ in identity as well, so nothing remembered under one of
    // them can match the other.
    EXPECT_NE(moved.identity(), owner[1].identity());
    EXPECT_NE(moved.duplicate_runtime().identity(), moved.identity());
}

TEST_F(StoneRecord, StoredColourProfileWinsOverTheSeed) {
    StoneData s;
    s.seed = 4242;
    s.color_profile_id = "lavender";
    EXPECT_EQ(s.resolved_color_profile_id(), "lavender");
    s.color_profile_id.clear();
    EXPECT_FALSE(s.resolved_color_profile_id().empty());
    // Both coordinates are shifted by 32768 so that negative ones give no negative parts; the
    // first is then multiplied by 65536 and the second added. For (0, 0) that is 2147516416, more
    // than 32 bits signed can hold, hence the LL suffix.
    EXPECT_EQ(StoneData::_sample_bucket_key(0, 0), 32768LL * 65536 + 32768);
    EXPECT_EQ(StoneData::_sample_bucket_key(-32768, -32768), 0);
    EXPECT_EQ(StoneData::_local_array({0.25f, 0.5f}), (std::vector<double>{0.25, 0.5}));
}

// With the baked silhouettes shipped, the copy takes its variant's shape, keyed by the seed.
TEST(StoneCopyWithSilhouettes, CopyTakesTheSeedsVariant) {
    // The folder is declared before the scope that uses its path, so it is removed only after the
    // resource root has been restored.
    testing_support::TempDir dir;
    lm::testing_fixture::ResourceRootScope root(dir.path());
    for (int64_t i = 0; i < 32; ++i)
        lm::testing_fixture::write_png(dir.path(), lm::StoneVariantMaskLibrary::mask_path(i), 8, 6,
                                       [i](int64_t x, int64_t) {
                                           // Mask i is lit in its leftmost 1 + i % 7 of 8 columns,
                                           // so the pixel count of a stone hints at the mask used.
                                           const uint8_t on = x < 1 + i % 7 ? 255 : 0;
                                           return lm::testing_fixture::Pixel{on, on, on, 255};
                                       });
    StoneData source;
    source.seed = -5;
    source.outline_radii.assign(192, 0.9);
    StoneData copy = source.duplicate_runtime();
    // The seed -5 wraps to 32 - 5 = 27, so negative seeds still give an index from 0 to 31.
    EXPECT_EQ(copy.variant_index, 27);
    // 27 % 7 is 6, so 7 mask columns are lit. Each covers 256 / 8 = 32 grid columns over 192 rows:
    // 7 * 32 * 192 = 43008 pixels, taken from the mask and not from the round outline.
    EXPECT_EQ(copy.total_scratchable_pixels, (1 + 27 % 7) * 32 * 192);
    EXPECT_TRUE(stone_testing::scratch_invariants_hold(copy));
    copy.stamp_scratch_detailed({0.05f, 0.5f}, 0.05);
    EXPECT_TRUE(stone_testing::scratch_invariants_hold(copy));
}

}  // namespace
