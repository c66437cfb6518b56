// Helpers for the generator tests: a field-by-field stone comparison, a driven main loop that runs a
// task frame by frame, and a clock that advances on every read so frame budgets are spent predictably.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "engine/core/task.h"

namespace lm::testing_generator {

inline void expect_same_blocks(const StoneBlockStats& a, const StoneBlockStats& b, size_t index) {
    EXPECT_EQ(a.bo_count, b.bo_count) << "block " << index;
    EXPECT_EQ(a.nuo_count, b.nuo_count) << "block " << index;
    EXPECT_EQ(a.dou_count, b.dou_count) << "block " << index;
    EXPECT_EQ(a.color_band_count, b.color_band_count) << "block " << index;
    EXPECT_EQ(a.small_crack_refs, b.small_crack_refs) << "block " << index;
    EXPECT_EQ(a.big_crack_refs, b.big_crack_refs) << "block " << index;
    EXPECT_EQ(a.revealed_value, b.revealed_value) << "block " << index;
}

// Every field generation sets, compared exactly; the tuning copies too unless the stones were made
// from deliberately different tunings.
inline void expect_same_stone(const StoneData& a, const StoneData& b, bool compare_tuning = true) {
    SCOPED_TRACE("stone seed " + std::to_string(a.seed));
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.display_name, b.display_name);
    EXPECT_EQ(a.color_profile_id, b.color_profile_id);
    EXPECT_EQ(a.variant_index, b.variant_index);
    EXPECT_EQ(a.outline_radii, b.outline_radii);
    EXPECT_EQ(a.base_tier, b.base_tier);
    EXPECT_EQ(a.base_variant, b.base_variant);
    EXPECT_EQ(a.base_offset_uv.x, b.base_offset_uv.x);
    EXPECT_EQ(a.base_offset_uv.y, b.base_offset_uv.y);
    EXPECT_EQ(a.purchase_price, b.purchase_price);
    EXPECT_EQ(a.true_value, b.true_value);
    EXPECT_EQ(a.quality_bonus, b.quality_bonus);
    EXPECT_EQ(a.bo_count, b.bo_count);
    EXPECT_EQ(a.nuo_count, b.nuo_count);
    EXPECT_EQ(a.dou_count, b.dou_count);
    EXPECT_EQ(a.color_band_count, b.color_band_count);
    EXPECT_EQ(a.small_crack_count, b.small_crack_count);
    EXPECT_EQ(a.big_crack_count, b.big_crack_count);
    EXPECT_EQ(a.market_badge_text, b.market_badge_text);
    EXPECT_EQ(a.market_badge_note, b.market_badge_note);
    EXPECT_EQ(a.jade_radii, b.jade_radii);
    EXPECT_EQ(a.crack_sizes, b.crack_sizes);
    EXPECT_EQ(a.jade_centers.size(), b.jade_centers.size());
    EXPECT_EQ(a.crack_starts.size(), b.crack_starts.size());
    ASSERT_EQ(a.layers.size(), b.layers.size());
    for (size_t i = 0; i < a.layers.size(); ++i) EXPECT_EQ(a.layers[i].to_dict(), b.layers[i].to_dict()) << "layer " << i;
    ASSERT_EQ(a.block_stats.size(), b.block_stats.size());
    for (size_t i = 0; i < a.block_stats.size(); ++i) expect_same_blocks(a.block_stats[i], b.block_stats[i], i);
    EXPECT_EQ(a.scratchable_mask, b.scratchable_mask);
    EXPECT_EQ(a.block_total_counts, b.block_total_counts);
    EXPECT_EQ(a.total_scratchable_pixels, b.total_scratchable_pixels);
    ASSERT_TRUE(a.value_tuning.has_value() && b.value_tuning.has_value());
    if (compare_tuning) {
        EXPECT_TRUE(a.value_tuning->to_json() == b.value_tuning->to_json()) << "tunings differ";
    }
}

inline void expect_same_market(const std::vector<StoneData>& a, const std::vector<StoneData>& b,
                               bool compare_tuning = true) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) expect_same_stone(a[i], b[i], compare_tuning);
}

// Runs the main loop until the task ends; answers the frames it took (0 when it finished at once).
template <class T>
int64_t drive_to_end(eng::Task<T>& task, int64_t max_frames = 200000) {
    eng::Scheduler& scheduler = eng::Scheduler::main();
    int64_t frames = 0;
    while (!task.done() && frames < max_frames) {
        scheduler.run_frame(1.0 / 60.0);
        ++frames;
    }
    return frames;
}

// Turns the main loop on for the scope, so frame waits and budget yields really suspend.
class RunningLoop {
public:
    RunningLoop() {
        eng::Scheduler::main().reset_for_tests();
        eng::Scheduler::main().set_loop_running(true);
    }
    ~RunningLoop() { eng::Scheduler::main().reset_for_tests(); }
    RunningLoop(const RunningLoop&) = delete;
    RunningLoop& operator=(const RunningLoop&) = delete;
};

// A microsecond clock that moves on by `step` at every read: a budget of B ms is spent after about
// B * 1000 / step budget tests, whatever the machine's speed.
class SteppingClock {
public:
    explicit SteppingClock(int64_t step_usec) : _step(step_usec) {
        eng::Clock::set_usec_source_for_tests([this] { return _now += _step; });
    }
    ~SteppingClock() { eng::Clock::set_usec_source_for_tests(nullptr); }
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;
    int64_t now() const { return _now; }

private:
    int64_t _step;
    int64_t _now = 1000000;
};

}  // namespace lm::testing_generator
