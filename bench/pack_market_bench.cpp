// The first day market of a process from the shipped pack, over frames at a 4 ms budget: the pack is
// read afresh every time, and "longest_frame_ms" is the longest frame the market takes (the frame that
// starts it included); "cold_longest_frame_ms" that of the process's first market (nothing decoded
// yet), and "frames_over_budget" how many frames a market spends over the budget. The read and index
// alone, as one frame, beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/stone_pack_loader.h"

namespace {

using lm::StonePackLoader;

void BM_PackMarketFrames(benchmark::State& state) {
    if (!StonePackLoader::has_pack()) {
        state.SkipWithError("no shipped pack");
        return;
    }
    const eng::Json field = lm::FieldConfig::fields().front();
    eng::Scheduler& scheduler = eng::Scheduler::main();
    scheduler.set_loop_running(true);
    int64_t run_seed = 230521;
    constexpr int64_t BUDGET_MSEC = 4;
    int64_t longest = 0;
    int64_t cold_longest = -1;
    int64_t frames = 0;
    int64_t over_budget = 0;
    size_t stones = 0;
    for (auto _ : state) {
        StonePackLoader::clear_cache();
        int64_t market_longest = 0;
        const auto count = [&](int64_t usec) {
            market_longest = std::max(market_longest, usec);
            if (usec > BUDGET_MSEC * 1000) ++over_budget;
        };
        const int64_t start = eng::Clock::ticks_usec();
        auto task = StonePackLoader::generate_day_stones_from_pack_async(
            1, run_seed++, field, 0, StonePackLoader::DEFAULT_PACK_PATH, nullptr, BUDGET_MSEC);
        count(eng::Clock::ticks_usec() - start);
        while (!task.done()) {
            const int64_t frame_start = eng::Clock::ticks_usec();
            scheduler.run_frame(1.0 / 60.0);
            count(eng::Clock::ticks_usec() - frame_start);
            ++frames;
        }
        if (cold_longest < 0) cold_longest = market_longest;
        longest = std::max(longest, market_longest);
        stones += task.result().size();
    }
    scheduler.set_loop_running(false);
    if (stones == 0) state.SkipWithError(StonePackLoader::last_error().c_str());
    state.counters["longest_frame_ms"] = static_cast<double>(longest) / 1000.0;
    state.counters["cold_longest_frame_ms"] = static_cast<double>(cold_longest) / 1000.0;
    state.counters["frames_over_budget"] =
        benchmark::Counter(static_cast<double>(over_budget), benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PackMarketFrames)->Unit(benchmark::kMillisecond);

void BM_PackReadAndIndex(benchmark::State& state) {
    for (auto _ : state) {
        StonePackLoader::clear_cache();
        benchmark::DoNotOptimize(StonePackLoader::_load_pack(StonePackLoader::DEFAULT_PACK_PATH).get());
    }
    if (!StonePackLoader::_load_pack(StonePackLoader::DEFAULT_PACK_PATH))
        state.SkipWithError(StonePackLoader::last_error().c_str());
}
BENCHMARK(BM_PackReadAndIndex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
