// Stone fixtures shared by the stone record, scratch, valuation and potential tests: a stone world
// without baked silhouettes, synthetic stones, and a checker of the scratch state's invariants.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "data/stone_data.h"
#include "support/test_support.h"
#include "systems/runtime/baked_stone_fixture.h"

namespace stone_testing {

// Points the resource root at an empty folder for the test's life, so every stone takes its scratch
// state from its polar outline whatever baked data the tree ships.
class NoBakedStoneAssets {
public:
    NoBakedStoneAssets() : _scope(_dir.path()) {}

private:
    testing_support::TempDir _dir;
    lm::testing_fixture::ResourceRootScope _scope;
};

// Test base that every stone test uses.
class StoneTest : public ::testing::Test {
protected:
    NoBakedStoneAssets no_baked_assets;
};

inline constexpr int64_t GRID_W = 256;
inline constexpr int64_t GRID_H = 192;
inline constexpr int64_t BLOCKS = 64 * 48;

inline eng::Vec2f pixel_centre(int64_t x, int64_t y) {
    return {static_cast<float>((x + 0.5) / 256.0), static_cast<float>((y + 0.5) / 192.0)};
}

inline eng::Vec2f block_centre(int64_t block) {
    return {static_cast<float>(((block % 64) * 4 + 2) / 256.0), static_cast<float>(((block / 64) * 4 + 2) / 192.0)};
}

// An elliptic stone (every outline radius equal) whose blocks each hold an empty record worth
// `block_value` inside the stone and 0 outside; colour profile fixed so no seed pick applies.
inline lm::StoneData make_round_stone(double radius = 0.9, double block_value = 1.0, int64_t price = 1000) {
    lm::StoneData stone;
    stone.seed = 12345;
    stone.color_profile_id = "qing";
    stone.purchase_price = price;
    stone.outline_radii.assign(192, radius);
    stone.initialize_scratch_runtime();
    stone.block_stats.resize(BLOCKS);
    for (int64_t b = 0; b < BLOCKS; ++b)
        stone.block_stats[b].revealed_value = stone.block_total_counts[b] > 0 ? block_value : 0.0;
    return stone;
}

// Leaves only the given pixels scratchable, keeping the counts consistent.
inline void restrict_scratchable(lm::StoneData& stone, const std::vector<std::pair<int64_t, int64_t>>& pixels) {
    std::fill(stone.scratchable_mask.begin(), stone.scratchable_mask.end(), 0);
    std::fill(stone.block_total_counts.begin(), stone.block_total_counts.end(), 0);
    stone.total_scratchable_pixels = 0;
    for (auto [x, y] : pixels) {
        stone.scratchable_mask[y * GRID_W + x] = 255;
        ++stone.block_total_counts[lm::StoneData::block_index_for_pixel(x, y)];
        ++stone.total_scratchable_pixels;
    }
}

// A crack layer with the given value points (index order = point index of its reference ids).
inline lm::StoneLayerData crack_layer(lm::StoneLayerData::CrackSize size, std::vector<eng::Vec3f> points) {
    lm::StoneLayerData layer;
    layer.layout_type = lm::StoneLayerData::LayoutType::CRACK;
    layer.crack_size = size;
    layer.value_points = std::move(points);
    return layer;
}

inline bool unique_list(const std::vector<int64_t>& list) {
    std::vector<int64_t> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// Every invariant the scratch operations promise, checked against the masks themselves.
inline ::testing::AssertionResult scratch_invariants_hold(const lm::StoneData& s) {
    if (!s.scratch_state_matches_grid()) return ::testing::AssertionFailure() << "arrays do not match the grid";
    std::vector<int64_t> opened(BLOCKS, 0), total(BLOCKS, 0);
    int64_t opened_all = 0, total_all = 0;
    for (int64_t y = 0; y < GRID_H; ++y) {
        for (int64_t x = 0; x < GRID_W; ++x) {
            const int64_t i = y * GRID_W + x;
            const int64_t b = lm::StoneData::block_index_for_pixel(x, y);
            if (s.opened_mask[i] != 0 && s.scratchable_mask[i] == 0)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " opened outside the stone";
            if (s.scratchable_mask[i] != 0) ++total[b], ++total_all;
            if (s.opened_mask[i] != 0) ++opened[b], ++opened_all;
        }
    }
    if (opened_all != s.opened_pixel_count)
        return ::testing::AssertionFailure() << "opened pixels " << opened_all << " vs " << s.opened_pixel_count;
    if (total_all != s.total_scratchable_pixels)
        return ::testing::AssertionFailure() << "scratchable pixels " << total_all << " vs " << s.total_scratchable_pixels;
    int64_t revealed_blocks = 0;
    double revealed_sum = 0.0;
    for (int64_t b = 0; b < BLOCKS; ++b) {
        if (opened[b] != s.block_opened_counts[b] || total[b] != s.block_total_counts[b])
            return ::testing::AssertionFailure() << "block " << b << " counts differ from the masks";
        const bool full = total[b] > 0 && opened[b] == total[b];
        const uint8_t state = s.block_state[b];
        if ((state == 2) != full) return ::testing::AssertionFailure() << "block " << b << " state " << int(state);
        if (state == 1 && !(opened[b] > 0 && opened[b] < total[b]))
            return ::testing::AssertionFailure() << "block " << b << " partly opened without pixels";
        if (state == 0 && opened[b] != 0) return ::testing::AssertionFailure() << "block " << b << " opened but closed";
        if (state == 2) {
            ++revealed_blocks;
            if (b < static_cast<int64_t>(s.block_stats.size())) revealed_sum += s.block_stats[b].revealed_value;
        }
    }
    if (revealed_blocks != s.fully_opened_block_count)
        return ::testing::AssertionFailure() << "revealed blocks " << revealed_blocks << " vs "
                                             << s.fully_opened_block_count;
    if (std::fabs(revealed_sum - s.total_revealed_value) > 1e-9 * std::max(1.0, revealed_sum) ||
        s.revealed_value != s.total_revealed_value)
        return ::testing::AssertionFailure() << "revealed value " << s.total_revealed_value << " vs " << revealed_sum;
    if (!unique_list(s.revealed_small_crack_refs) || !unique_list(s.revealed_big_crack_refs))
        return ::testing::AssertionFailure() << "a crack reference is listed twice";
    if (s.revealed_small_cracks != static_cast<int64_t>(s.revealed_small_crack_refs.size()) ||
        s.revealed_big_cracks != static_cast<int64_t>(s.revealed_big_crack_refs.size()))
        return ::testing::AssertionFailure() << "crack counts differ from their lists";
    // A stone without scratchable pixels reads 0, or 1.0 once forced open.
    const bool ratio_ok = total_all > 0 ? s.opened_ratio == static_cast<double>(opened_all) / total_all
                                        : (s.opened_ratio == 0.0 || s.opened_ratio == 1.0);
    if (!ratio_ok)
        return ::testing::AssertionFailure() << "opened ratio " << s.opened_ratio << " for " << opened_all << "/" << total_all;
    return ::testing::AssertionSuccess();
}

}  // namespace stone_testing
