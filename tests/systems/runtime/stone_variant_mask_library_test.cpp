/*
 * Exercises the process-wide library that turns 32 silhouette images into scratch masks on a
 * 256x192 grid, with tallies for 64x48 blocks. The fixture points the resource root at a temporary
 * directory; a test writes its images there, then asks for records or applies them to a stone.
 * Writing has to come first, because the library remembers the probe for the full set, the
 * finished records and the failures. Records are shared between callers, whereas a stone gets its
 * own copy. The last test compares decoding ahead with loading on demand.
 */
#include "systems/runtime/stone_variant_mask_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <string>

#include "data/stone_data.h"
#include "engine/core/unusable_file_log.h"
#include "support/test_support.h"
#include "systems/runtime/baked_stone_fixture.h"

namespace {

using lm::StoneVariantMaskLibrary;
using lm::testing_fixture::Pixel;
using lm::testing_fixture::PixelFn;
using testing_support::TempDir;

// Lets the tests write coordinates as plain double literals; a NaN passes through the casts as
// NaN.
eng::Vec2f v2(double x, double y) { return eng::Vec2f(static_cast<float>(x), static_cast<float>(y)); }

// An ellipse-ish blob: white inside, transparent outside.
Pixel blob(int64_t x, int64_t y, int64_t w, int64_t h) {
    // Half a pixel is added so that the centre of the pixel is tested. The divisors are squared
    // half-axes: 0.4 of the width and about 0.346 of the height.
    const double dx = (x + 0.5) / w - 0.5;
    const double dy = (y + 0.5) / h - 0.5;
    return dx * dx / 0.16 + dy * dy / 0.12 <= 1.0 ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 0};
}

// Member order matters: _root is initialised from _dir, and because destruction runs in reverse,
// the root scope ends before the directory object goes away.
class StoneVariantMaskLibraryTest : public ::testing::Test {
protected:
    TempDir _dir;
    lm::testing_fixture::ResourceRootScope _root{_dir.path()};

    void write_variant(int64_t index, int64_t w, int64_t h, const PixelFn& fn) {
        lm::testing_fixture::write_png(_dir.path(), StoneVariantMaskLibrary::mask_path(index), w, h, fn);
    }
    // All 32 variants as small blobs (scaled up to the grid); variant `special` gets `fn` instead.
    void write_all(int64_t special = -1, int64_t w = 256, int64_t h = 192, const PixelFn& fn = nullptr) {
        for (int64_t i = 0; i < 32; ++i) {
            // A special index without a function still gets the ordinary blob.
            if (i == special && fn) {
                write_variant(i, w, h, fn);
            } else {
                // At 64x48, one source pixel covers exactly one 4x4 block of the grid, so the
                // blocks of these variants are either full or empty.
                write_variant(i, 64, 48, [](int64_t x, int64_t y) { return blob(x, y, 64, 48); });
            }
        }
    }
};

TEST_F(StoneVariantMaskLibraryTest, PathsAndSeedsNormalise) {
    // Paths and seeds treat negatives differently: mask_path(-4) is held at 0, while a seed wraps
    // around the 32 variants, so -5 becomes 27. A plain C++ remainder would leave -5 negative.
    EXPECT_EQ(StoneVariantMaskLibrary::mask_path(3), "assets/stone/variant_masks/stone_03_mask_256.png");
    EXPECT_EQ(StoneVariantMaskLibrary::mask_path(31), "assets/stone/variant_masks/stone_31_mask_256.png");
    EXPECT_EQ(StoneVariantMaskLibrary::mask_path(-4), "assets/stone/variant_masks/stone_00_mask_256.png");
    EXPECT_EQ(StoneVariantMaskLibrary::variant_index_for_seed(-1), 31);
    EXPECT_EQ(StoneVariantMaskLibrary::variant_index_for_seed(32), 0);
    EXPECT_EQ(StoneVariantMaskLibrary::variant_index_for_seed(-5), 27);
}

TEST_F(StoneVariantMaskLibraryTest, BlockGeometryOfTheScratchGrid) {
    EXPECT_EQ(StoneVariantMaskLibrary::block_count_x(), 64);
    EXPECT_EQ(StoneVariantMaskLibrary::block_count_y(), 48);
    EXPECT_EQ(StoneVariantMaskLibrary::block_count(), 3072);
    const auto& centers = StoneVariantMaskLibrary::block_centers();
    ASSERT_EQ(centers.size(), 3072u);
    // Half a block in normalised units: 0.5 / 64 across and 0.5 / 48 down.
    EXPECT_FLOAT_EQ(centers[0].x, 0.0078125f);
    EXPECT_FLOAT_EQ(centers[0].y, 0.5f / 48.0f);
    EXPECT_FLOAT_EQ(centers[1].x - centers[0].x, 0.015625f);
    // Index 64 is the first block of the second row, as blocks are numbered row by row.
    EXPECT_FLOAT_EQ(centers[64].y - centers[0].y, 1.0f / 48.0f);
    // The same address on a second call shows that the list is handed out by reference and not
    // rebuilt.
    EXPECT_EQ(&centers, &StoneVariantMaskLibrary::block_centers());
    // Column 5 / 4 = 1 and row 9 / 4 = 2, hence 2 * 64 + 1 = 129. Pixels off the grid are clamped
    // first: (-3, 999) becomes (0, 191), which lies in row 47.
    EXPECT_EQ(StoneVariantMaskLibrary::block_index_for_pixel(5, 9), 2 * 64 + 1);
    EXPECT_EQ(StoneVariantMaskLibrary::block_index_for_pixel(-3, 999), 47 * 64);
    EXPECT_EQ(StoneVariantMaskLibrary::block_index_for_pixel(255, 191), 3071);
}

TEST_F(StoneVariantMaskLibraryTest, WithoutTheFullSetThereIsNoDataAndTheOutlineApplies) {
    write_all();
    // One absent image out of 32 disables the whole set, so even variant 0, whose file is present,
    // yields no record.
    std::remove(_dir.file(StoneVariantMaskLibrary::mask_path(17)).c_str());
    EXPECT_FALSE(StoneVariantMaskLibrary::has_baked_assets());
    EXPECT_EQ(StoneVariantMaskLibrary::data_for_variant(0), nullptr);
    EXPECT_FALSE(StoneVariantMaskLibrary::is_inside_variant_mask(0, v2(0.5, 0.5)));
    lm::StoneData stone;
    // Seed and variant_index disagree on purpose: a successful apply would overwrite the 9 with 5,
    // so an unchanged 9 proves that a refused apply leaves the stone alone.
    stone.seed = 5;
    stone.variant_index = 9;
    EXPECT_FALSE(StoneVariantMaskLibrary::apply_to_stone(stone));
    EXPECT_EQ(stone.variant_index, 9);
    EXPECT_TRUE(stone.scratchable_mask.empty());
    StoneVariantMaskLibrary::preload_all();
    // The probe is not repeated once the file is back.
    write_all();
    // The negative answer was settled by the first query and holds for the requests after it as
    // well.
    EXPECT_FALSE(StoneVariantMaskLibrary::has_baked_assets());
    EXPECT_EQ(StoneVariantMaskLibrary::data_for_variant(17), nullptr);
}

TEST_F(StoneVariantMaskLibraryTest, RecordCountsMatchTheMask) {
    write_all();
    ASSERT_TRUE(StoneVariantMaskLibrary::has_baked_assets());
    // Indices wrap like seeds: -33 + 64 = 31.
    const auto rec = StoneVariantMaskLibrary::data_for_variant(-33);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->variant_index, 31);
    EXPECT_EQ(rec, StoneVariantMaskLibrary::data_for_variant(31));  // cached, shared
    ASSERT_EQ(rec->scratchable_mask.size(), 256u * 192u);
    ASSERT_EQ(rec->inside_blocks.size(), 3072u);
    ASSERT_EQ(rec->block_total_counts.size(), 3072u);
    int64_t set = 0;
    for (uint8_t b : rec->scratchable_mask) {
        EXPECT_TRUE(b == 0 || b == 255);
        set += b == 255;
    }
    // The total, the sum over the blocks and the mask itself must describe the same pixels; code
    // that updates one of them has to keep the others in step.
    EXPECT_EQ(rec->total_scratchable_pixels, set);
    EXPECT_EQ(std::accumulate(rec->block_total_counts.begin(), rec->block_total_counts.end(), int64_t(0)), set);
    for (size_t i = 0; i < 3072; ++i) {
        // A block counts as inside as soon as one of its pixels can be scratched, with 4 * 4 = 16
        // as the most it can hold.
        EXPECT_EQ(rec->inside_blocks[i] == 1, rec->block_total_counts[i] > 0);
        EXPECT_LE(rec->block_total_counts[i], 16);
    }
    // The ellipse covers about pi * 0.4 * 0.346 = 0.435 of the grid, roughly 21,400 of 49,152
    // pixels, so these bounds reject both a mostly lost mask and a completely filled one.
    EXPECT_GT(set, 20000);
    EXPECT_LT(set, 49152);
    EXPECT_TRUE(StoneVariantMaskLibrary::is_inside_variant_mask(31, v2(0.5, 0.5)));
    EXPECT_FALSE(StoneVariantMaskLibrary::is_inside_variant_mask(31, v2(0.02, 0.02)));
}

TEST_F(StoneVariantMaskLibraryTest, SourcePixelsArePickedByPixelCentres) {
    // Variant 1 at 256x192 maps pixel for pixel; variant 2 at 512x384 reads source pixel (2x+1, 2y+1).
    write_all(1, 256, 192, [](int64_t x, int64_t y) { return (x + y) % 3 == 0 ? Pixel{255, 0, 0, 255} : Pixel{}; });
    write_variant(2, 512, 384, [](int64_t x, int64_t y) {
        // Only pixels with odd coordinates are painted, so sampling at 2x instead of 2x + 1 would
        // find nothing. Grid column 5 has its centre at 5.5 * 2 = 11, and 11 / 2 = 5 is divisible
        // by 5, so it is set.
        return (x % 2 == 1 && y % 2 == 1 && (x / 2) % 5 == 0) ? Pixel{0, 0, 255, 255} : Pixel{};
    });
    const auto one = StoneVariantMaskLibrary::data_for_variant(1);
    const auto two = StoneVariantMaskLibrary::data_for_variant(2);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Every seventh row is enough: 7 leaves remainder 1 on division by 3, so the sampled rows run
    // through all three phases of the diagonal pattern.
    for (int64_t y = 0; y < 192; y += 7) {
        for (int64_t x = 0; x < 256; ++x) {
            EXPECT_EQ(one->scratchable_mask[size_t(y * 256 + x)], (x + y) % 3 == 0 ? 255 : 0);
            EXPECT_EQ(two->scratchable_mask[size_t(y * 256 + x)], x % 5 == 0 ? 255 : 0);
        }
    }
}

TEST_F(StoneVariantMaskLibraryTest, CoverageThresholdIsMaxChannelTimesAlpha) {
    struct Case {
        Pixel p;
        bool scratchable;
    };
    // The strongest colour channel is scaled by alpha / 255 and has to reach 128. The last case,
    // at 127.8, shows that the product is not rounded up before the comparison.
    const Case cases[] = {
        {{255, 255, 255, 128}, true},
        {{255, 255, 255, 127}, false},
        {{128, 0, 0, 255}, true},
        {{0, 127, 0, 255}, false},
        {{0, 0, 200, 164}, true},   // 200 * 164 / 255 = 128.6
        {{0, 0, 200, 163}, false},  // 127.8
    };
    write_all();
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The image is one uniform colour, so its size does not matter and the whole grid lands on
        // one side of the threshold: 49,152 pixels or none.
        write_variant(int64_t(i), 8, 8, [&](int64_t, int64_t) { return cases[i].p; });
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto rec = StoneVariantMaskLibrary::data_for_variant(int64_t(i));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->total_scratchable_pixels, cases[i].scratchable ? 49152 : 0) << i;
    }
}

TEST_F(StoneVariantMaskLibraryTest, InsideTestReadsTheNearestGridPixel) {
    // Only grid pixel (255, 191) and the pixels of column 0 in row 96 are scratchable.
    write_all(4, 256, 192, [](int64_t x, int64_t y) {
        return (x == 255 && y == 191) || (x == 0 && y == 96) ? Pixel{255, 255, 255, 255} : Pixel{};
    });
    // A coordinate of exactly 1.0 would fall one past the last column, so it is clamped to pixel
    // (255, 191).
    EXPECT_TRUE(StoneVariantMaskLibrary::is_inside_variant_mask(4, v2(1.0, 1.0)));
    // Index 36 wraps to 4, and coordinates far beyond the edge are clamped to the same corner.
    EXPECT_TRUE(StoneVariantMaskLibrary::is_inside_variant_mask(4 + 32, v2(7.0, 3.0)));
    // A negative x is held at column 0, and y = 0.5 reads row 96, the one painted there.
    EXPECT_TRUE(StoneVariantMaskLibrary::is_inside_variant_mask(4, v2(-0.2, 0.5)));
    EXPECT_FALSE(StoneVariantMaskLibrary::is_inside_variant_mask(4, v2(0.5, 0.5)));
    // NaN needs handling of its own, because converting it to an integer is undefined and ordinary
    // comparisons with it are false.
    EXPECT_TRUE(StoneVariantMaskLibrary::is_inside_variant_mask(4, v2(std::nan(""), 0.5)));  // NaN reads column 0
}

TEST_F(StoneVariantMaskLibraryTest, ApplyGivesTheStoneAFreshScratchStateOfItsSeedsVariant) {
    write_all(27, 256, 192, [](int64_t x, int64_t) { return x < 128 ? Pixel{255, 255, 255, 255} : Pixel{}; });
    lm::StoneData stone;
    // The seed decides the variant; the stale index 3 set next has to be replaced by 27.
    stone.seed = -5;  // variant 27
    stone.variant_index = 3;
    // Leftovers of an earlier scratching session, so that the checks below can tell a real reset
    // from fields that were empty anyway.
    stone.opened_ratio = 0.4;
    stone.revealed_value = 9.0;
    stone.total_revealed_value = 9.0;
    stone.revealed_big_crack_refs = {2001};
    stone.revealed_big_cracks = 1;
    stone.scratch_points.push_back(eng::Vec3f(0.1f, 0.2f, 0.03f));
    stone.layers.emplace_back();
    ASSERT_TRUE(StoneVariantMaskLibrary::apply_to_stone(stone));
    EXPECT_EQ(stone.variant_index, 27);
    EXPECT_EQ(stone.total_scratchable_pixels, 128 * 192);
    EXPECT_EQ(stone.scratchable_mask, StoneVariantMaskLibrary::data_for_variant(27)->scratchable_mask);
    // The working buffers are sized to the full grid and the full block count, and filled with
    // zeros whatever the silhouette looks like.
    EXPECT_EQ(stone.opened_mask, std::vector<uint8_t>(49152, 0));
    EXPECT_EQ(stone.block_state, std::vector<uint8_t>(3072, 0));
    EXPECT_EQ(stone.block_opened_counts, std::vector<int64_t>(3072, 0));
    // Block 0 lies wholly in the painted left half, while block 63 covers columns 252 to 255 at
    // the right edge.
    EXPECT_EQ(stone.block_total_counts[0], 16);
    EXPECT_EQ(stone.block_total_counts[63], 0);
    EXPECT_EQ(stone.opened_ratio, 0.0);
    EXPECT_EQ(stone.total_revealed_value, 0.0);
    EXPECT_TRUE(stone.revealed_big_crack_refs.empty());
    EXPECT_EQ(stone.revealed_big_cracks, 0);
    // Layers and scratch points are not the scratch state's business.
    EXPECT_EQ(stone.scratch_points.size(), 1u);
    EXPECT_EQ(stone.layers.size(), 1u);
    // The stone's copy is its own: scratching it leaves the shared record alone.
    stone.scratchable_mask[0] = 0;
    EXPECT_EQ(StoneVariantMaskLibrary::data_for_variant(27)->scratchable_mask[0], 255);
}

TEST_F(StoneVariantMaskLibraryTest, TransparentSilhouetteLeavesNothingToScratch) {
    // Opaque white colour with zero alpha: the product is 0, so nothing reaches the threshold.
    write_all(6, 16, 16, [](int64_t, int64_t) { return Pixel{255, 255, 255, 0}; });
    lm::StoneData stone;
    stone.seed = 6;
    // A decoded image without any scratchable pixel still counts as success; false is kept for
    // variants that have no record. Callers therefore have to expect a total of 0, for instance
    // when dividing by it.
    ASSERT_TRUE(StoneVariantMaskLibrary::apply_to_stone(stone));
    EXPECT_EQ(stone.total_scratchable_pixels, 0);
    const auto rec = StoneVariantMaskLibrary::data_for_variant(6);
    EXPECT_EQ(std::accumulate(rec->inside_blocks.begin(), rec->inside_blocks.end(), 0), 0);
}

TEST_F(StoneVariantMaskLibraryTest, UndecodableSilhouetteIsRememberedAsFailed) {
    write_all();
    lm::testing_fixture::write_text(_dir.path(), StoneVariantMaskLibrary::mask_path(8), "\x89PNG broken");
    // The probe is satisfied because the file exists; that it cannot be decoded only shows when
    // the record is requested.
    ASSERT_TRUE(StoneVariantMaskLibrary::has_baked_assets());
    EXPECT_EQ(StoneVariantMaskLibrary::data_for_variant(8), nullptr);
    lm::StoneData stone;
    // Seed 72 wraps to variant 8, so applying meets the same failure as the direct request.
    stone.seed = 8 + 64;
    EXPECT_FALSE(StoneVariantMaskLibrary::apply_to_stone(stone));
    // A good file in its place is not decoded again: the failure stands for the process.
    write_variant(8, 256, 192, [](int64_t x, int64_t y) { return blob(x, y, 256, 192); });
    EXPECT_EQ(StoneVariantMaskLibrary::data_for_variant(8), nullptr);
    // Other variants are unaffected.
    EXPECT_NE(StoneVariantMaskLibrary::data_for_variant(9), nullptr);
}

TEST_F(StoneVariantMaskLibraryTest, PreloadBuildsEveryRecord) {
    write_all();
    StoneVariantMaskLibrary::preload_all();
    // Records live on after their files are gone.
    for (int64_t i = 0; i < 32; ++i) std::remove(_dir.file(StoneVariantMaskLibrary::mask_path(i)).c_str());
    // With the files deleted, these records can only come from memory, which proves that the
    // preload did the decoding.
    for (int64_t i = 0; i < 32; ++i) EXPECT_NE(StoneVariantMaskLibrary::data_for_variant(i), nullptr) << i;
}

// Decoded ahead on a worker, the records and the failures are those a first load of each gives, and
// they are kept before the files are gone.
TEST_F(StoneVariantMaskLibraryTest, DecodingAheadKeepsWhatFirstLoadsWould) {
    write_all(3, 256, 192, [](int64_t x, int64_t y) { return blob(x, y, 256, 192); });
    lm::testing_fixture::write_text(_dir.path(), StoneVariantMaskLibrary::mask_path(8), "\x89PNG broken");
    // Holding the records here keeps them alive across the reset, so both ways of loading can be
    // compared.
    std::vector<StoneVariantMaskLibrary::Record> first;
    for (int64_t i = 0; i < 32; ++i) first.push_back(StoneVariantMaskLibrary::data_for_variant(i));
    // Without this reset the records and the failure of variant 8 would still be known, and the
    // worker would have nothing to decode.
    StoneVariantMaskLibrary::reset_for_tests();
    // The first pass already ran into the broken file, so the log's state is cleared too before
    // its message is expected again.
    eng::UnusableFileLog::reset_for_tests();

    // Starts after the first pass, so a message about variant 8 can only stem from decoding ahead.
    testing_support::LogCapture log;
    StoneVariantMaskLibrary::start_decoding_ahead();
    // True means the results have been taken over, and only then may the files be deleted.
    ASSERT_TRUE(StoneVariantMaskLibrary::keep_decoded_ahead(10000000));
    EXPECT_TRUE(log.contains(StoneVariantMaskLibrary::mask_path(8)));
    for (int64_t i = 0; i < 32; ++i) std::remove(_dir.file(StoneVariantMaskLibrary::mask_path(i)).c_str());
    for (int64_t i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        const StoneVariantMaskLibrary::Record ahead = StoneVariantMaskLibrary::data_for_variant(i);
        // Both ways must agree on which variants fail; stopping on a mismatch also protects the
        // dereferences below.
        ASSERT_EQ(ahead == nullptr, first[static_cast<size_t>(i)] == nullptr);
        if (!ahead) continue;
        EXPECT_EQ(ahead->scratchable_mask, first[static_cast<size_t>(i)]->scratchable_mask);
        EXPECT_EQ(ahead->block_total_counts, first[static_cast<size_t>(i)]->block_total_counts);
        EXPECT_EQ(ahead->total_scratchable_pixels, first[static_cast<size_t>(i)]->total_scratchable_pixels);
    }
    // Confirms that variant 8 really failed in the first pass, so the comparison above did include
    // a failure.
    EXPECT_EQ(first[8], nullptr);
    // Nothing is left to decode: a second start has no work and nothing waits.
    StoneVariantMaskLibrary::start_decoding_ahead();
    EXPECT_TRUE(StoneVariantMaskLibrary::keep_decoded_ahead());
}

}  // namespace
