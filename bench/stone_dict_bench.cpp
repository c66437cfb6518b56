// Size and cost of one fully opened stone's run dictionary as compact JSON text. The run snapshot writes
// one per market and owned stone, so a stone must serialise in a few milliseconds and stay well under
// 1 MB. The "json_bytes" counter gives the text size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/stone_data.h"
#include "engine/core/json_reader.h"
#include "systems/runtime/game_config.h"
#include "systems/runtime/stone_generator.h"

namespace {

using lm::StoneData;

// A generated stone opened by default-brush strokes until the automatic full open, with three placed
// moulds.
StoneData make_opened_stone() {
    StoneData stone = lm::StoneGenerator::generate_stone(20260526);
    const float step = static_cast<float>(lm::GameConfig::BRUSH_RADIUS_DEFAULT * 0.35);
    for (float v = 0.12f; v < 0.9f && stone.opened_ratio < 1.0; v += 0.03f)
        for (float u = 0.03f; u < 0.97f && stone.opened_ratio < 1.0; u += step)
            stone.stamp_scratch_at({u, v}, lm::GameConfig::BRUSH_RADIUS_DEFAULT);
    stone.force_open();
    for (int i = 0; i < 3; ++i) {
        auto shape = std::make_unique<lm::CraftShapeData>();
        shape->instance_id = i + 1;
        shape->blueprint_id = i;
        shape->position_uv = {0.3f + 0.2f * i, 0.5f};
        shape->scale = 0.83;
        shape->is_valid = true;
        shape->region_value = 400.0 + 10.0 * i;
        stone.craft_shapes.push_back(std::move(shape));
    }
    stone.next_craft_shape_id = 4;
    return stone;
}

void BM_RunDictBuild(benchmark::State& state) {
    const StoneData stone = make_opened_stone();
    for (auto _ : state) benchmark::DoNotOptimize(stone.to_run_dict());
}
BENCHMARK(BM_RunDictBuild)->Unit(benchmark::kMillisecond);

// What the run save pays per stone: the dictionary and its compact text.
void BM_RunDictToCompactText(benchmark::State& state) {
    const StoneData stone = make_opened_stone();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = eng::JsonReader::dump_compact(stone.to_run_dict());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
    state.counters["scratch_points"] = static_cast<double>(stone.scratch_points.size());
    state.counters["layers"] = static_cast<double>(stone.layers.size());
}
BENCHMARK(BM_RunDictToCompactText)->Unit(benchmark::kMillisecond);

// The way back when a run is continued: parse and restore.
void BM_RunDictFromCompactText(benchmark::State& state) {
    const std::string text = eng::JsonReader::dump_compact(make_opened_stone().to_run_dict());
    for (auto _ : state) {
        StoneData restored = StoneData::from_run_dict(eng::JsonReader::parse(text));
        benchmark::DoNotOptimize(restored.opened_ratio);
    }
}
BENCHMARK(BM_RunDictFromCompactText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
