// Cost of brush stamps and of the automatic full open on a generated-size stone. A pointer move may
// cause 32 stamps in one frame, so one stamp of the default brush must stay far below 100 µs.
#include <benchmark/benchmark.h>

#include <vector>

#include "data/stone_data.h"
#include "engine/core/random_stream.h"
#include "systems/runtime/game_config.h"

namespace {

using lm::StoneData;

// A stone of outline radius 0.92 with seed water, colour and crack references spread over its blocks.
StoneData make_stone() {
    StoneData stone;
    stone.seed = 20260526;
    stone.color_profile_id = "qing";
    stone.purchase_price = 1500;
    stone.outline_radii.assign(lm::GameConfig::OUTLINE_SEGMENTS, 0.92);
    lm::StoneLayerData crack;
    crack.layout_type = lm::StoneLayerData::LayoutType::CRACK;
    for (int i = 0; i < 40; ++i) crack.value_points.push_back({0.1f + 0.02f * i, 0.5f, 0.01f});
    stone.layers.push_back(lm::StoneLayerData{});
    stone.layers.push_back(crack);
    stone.initialize_scratch_runtime();
    stone.block_stats.resize(lm::GameConfig::SCRATCH_BLOCK_COUNT);
    eng::RandomStream rng(uint64_t{7});
    for (int64_t b = 0; b < lm::GameConfig::SCRATCH_BLOCK_COUNT; ++b) {
        auto& stats = stone.block_stats[b];
        if (stone.block_total_counts[b] == 0) continue;
        stats.nuo_count = rng.next_int(0, 3) == 0 ? 1 : 0;
        stats.color_band_count = rng.next_int(0, 5) == 0 ? 1 : 0;
        if (rng.next_int(0, 20) == 0) stats.big_crack_refs.push_back(1000 + rng.next_int(0, 39));
        stats.revealed_value = 0.2 + stats.nuo_count + stats.color_band_count;
    }
    return stone;
}

// The scratch fields a stamp changes, so every iteration can start from the same state.
struct ScratchSnapshot {
    std::vector<uint8_t> opened_mask, block_state;
    std::vector<int64_t> block_opened_counts, small_refs, big_refs;
    int64_t opened_pixels = 0, revealed_blocks = 0;
    double ratio = 0.0, revealed = 0.0;

    explicit ScratchSnapshot(const StoneData& s)
        : opened_mask(s.opened_mask), block_state(s.block_state), block_opened_counts(s.block_opened_counts),
          small_refs(s.revealed_small_crack_refs), big_refs(s.revealed_big_crack_refs),
          opened_pixels(s.opened_pixel_count), revealed_blocks(s.fully_opened_block_count), ratio(s.opened_ratio),
          revealed(s.total_revealed_value) {}

    void restore(StoneData& s) const {
        s.opened_mask = opened_mask;
        s.block_state = block_state;
        s.block_opened_counts = block_opened_counts;
        s.revealed_small_crack_refs = small_refs;
        s.revealed_big_crack_refs = big_refs;
        s._sync_revealed_crack_counts();
        s.opened_pixel_count = opened_pixels;
        s.fully_opened_block_count = revealed_blocks;
        s.opened_ratio = ratio;
        s.total_revealed_value = s.revealed_value = revealed;
        s.scratch_points.clear();
    }
};

// Opens the left half of the stone with overlapping default stamps.
void open_left_half(StoneData& stone) {
    for (float v = 0.1f; v < 0.9f; v += 0.02f)
        for (float u = 0.05f; u < 0.5f; u += 0.0125f) stone.stamp_scratch_at({u, v}, lm::GameConfig::BRUSH_RADIUS_DEFAULT);
}

void run_single_stamp(benchmark::State& state, StoneData& stone, eng::Vec2f point) {
    const ScratchSnapshot start(stone);
    for (auto _ : state) {
        state.PauseTiming();
        start.restore(stone);
        state.ResumeTiming();
        benchmark::DoNotOptimize(stone.stamp_scratch_detailed(point, lm::GameConfig::BRUSH_RADIUS_DEFAULT, 16));
    }
}

void BM_StampFreshStone(benchmark::State& state) {
    StoneData stone = make_stone();
    run_single_stamp(state, stone, {0.5f, 0.5f});
}
BENCHMARK(BM_StampFreshStone);

// On the edge of the opened half: part of the brush lands on opened pixels, part on closed ones.
void BM_StampHalfOpenedStone(benchmark::State& state) {
    StoneData stone = make_stone();
    open_left_half(stone);
    run_single_stamp(state, stone, {0.5f, 0.45f});
}
BENCHMARK(BM_StampHalfOpenedStone);

// One frame of a fast drag: 32 stamps at the view's spacing (0.35 brush radii) across a fresh stone.
void BM_FrameOf32Stamps(benchmark::State& state) {
    StoneData stone = make_stone();
    const ScratchSnapshot start(stone);
    const float step = static_cast<float>(lm::GameConfig::BRUSH_RADIUS_DEFAULT * 0.35);
    for (auto _ : state) {
        state.PauseTiming();
        start.restore(stone);
        state.ResumeTiming();
        for (int i = 0; i < lm::GameConfig::SCRATCH_MAX_STAMPS_PER_FRAME; ++i)
            benchmark::DoNotOptimize(
                stone.stamp_scratch_detailed({0.3f + step * i, 0.5f}, lm::GameConfig::BRUSH_RADIUS_DEFAULT, 16));
    }
}
BENCHMARK(BM_FrameOf32Stamps)->Unit(benchmark::kMicrosecond);

// The automatic full open of a half-opened stone (every remaining pixel, block and crack).
void BM_AutomaticFullOpen(benchmark::State& state) {
    StoneData stone = make_stone();
    open_left_half(stone);
    const ScratchSnapshot start(stone);
    for (auto _ : state) {
        state.PauseTiming();
        start.restore(stone);
        state.ResumeTiming();
        stone.force_open();
        benchmark::DoNotOptimize(stone.opened_ratio);
    }
}
BENCHMARK(BM_AutomaticFullOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
