// Cost of one generated stone and of the default field's first-day market. The whole first-day market
// should stay within 300 ms of CPU on one core, and the frame-sliced twin should keep every frame near
// its 8 ms budget (the "longest_frame_ms" counter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_value_config.h"

namespace {

using lm::StoneData;
using lm::StoneGenerator;

void BM_GenerateStone(benchmark::State& state) {
    const auto tuning = lm::StoneValueConfig::current_tuning();
    int64_t seed = 1000;
    for (auto _ : state) {
        StoneData stone = StoneGenerator::generate_stone(seed++, 0, tuning.get());
        benchmark::DoNotOptimize(stone.true_value);
    }
}
BENCHMARK(BM_GenerateStone)->Unit(benchmark::kMillisecond);

void BM_FirstDayMarket(benchmark::State& state) {
    const auto tuning = lm::StoneValueConfig::current_tuning();
    const eng::Json field = lm::FieldConfig::fields().front();
    int64_t run_seed = 230521;
    int64_t stones = 0;
    for (auto _ : state) {
        std::vector<StoneData> market = StoneGenerator::generate_day_stones(1, run_seed++, tuning.get(), field, 0);
        stones += static_cast<int64_t>(market.size());
        benchmark::DoNotOptimize(market.data());
    }
    state.counters["stones"] = benchmark::Counter(static_cast<double>(stones), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstDayMarket)->Unit(benchmark::kMillisecond);

// The frame-sliced twin on a driven main loop with the default 8 ms budget.
void BM_FirstDayMarketFrames(benchmark::State& state) {
    const auto tuning = lm::StoneValueConfig::current_tuning();
    const eng::Json field = lm::FieldConfig::fields().front();
    eng::Scheduler& scheduler = eng::Scheduler::main();
    scheduler.set_loop_running(true);
    int64_t run_seed = 230521;
    int64_t longest = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const int64_t start = eng::Clock::ticks_usec();
        auto task = StoneGenerator::generate_day_stones_async(1, run_seed++, tuning.get(), field, 0, 8);
        longest = std::max(longest, eng::Clock::ticks_usec() - start);
        while (!task.done()) {
            const int64_t frame_start = eng::Clock::ticks_usec();
            scheduler.run_frame(1.0 / 60.0);
            longest = std::max(longest, eng::Clock::ticks_usec() - frame_start);
            ++frames;
        }
    }
    scheduler.set_loop_running(false);
    state.counters["longest_frame_ms"] = static_cast<double>(longest) / 1000.0;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstDayMarketFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
