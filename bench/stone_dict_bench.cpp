// Size and cost of one fully opened stone's run dictionary as compact JSON text. The run snapshot writes
// one per market and owned stone, so a stone must serialise in a few milliseconds and stay well under
// 1 MB. The "json_bytes" counter gives the text size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/stone_data.h"
#include "engine/core/json_reader.h"
#include "engine/core/random_stream.h"
#include "systems/runtime/game_config.h"

namespace {

using lm::StoneData;
using lm::StoneLayerData;

// A generated-size stone with seed water, colour bands and cracks referenced from its blocks, opened by
// default-brush strokes until the automatic full open, with three placed moulds.
StoneData make_opened_stone() {
    StoneData stone;
    stone.seed = 20260526;
    stone.color_profile_id = "bi_green";
    stone.purchase_price = 1500;
    eng::RandomStream rng(uint64_t{11});
    for (int64_t i = 0; i < lm::GameConfig::OUTLINE_SEGMENTS; ++i) stone.outline_radii.push_back(rng.next_real(0.85, 0.97));
    for (int i = 0; i < 4; ++i) {
        StoneLayerData jade;
        jade.layout_type = i < 3 ? StoneLayerData::LayoutType::SEED_WATER : StoneLayerData::LayoutType::COLOR_BAND;
        jade.position_uv = {static_cast<float>(rng.next_real(0.2, 0.8)), static_cast<float>(rng.next_real(0.2, 0.8))};
        jade.rotation = rng.next_real(0.0, 6.28);
        jade.scale = rng.next_real(0.6, 1.4);
        for (int p = 0; p < 12; ++p)
            jade.value_points.push_back({static_cast<float>(rng.next_real(0.1, 0.9)),
                                         static_cast<float>(rng.next_real(0.1, 0.9)), 0.04f});
        stone.layers.push_back(jade);
    }
    for (int c = 0; c < 3; ++c) {
        StoneLayerData crack;
        crack.layout_type = StoneLayerData::LayoutType::CRACK;
        crack.crack_size = c == 0 ? StoneLayerData::CrackSize::BIG : StoneLayerData::CrackSize::SMALL;
        for (int p = 0; p < 40; ++p) crack.value_points.push_back({0.1f + 0.02f * p, 0.3f + 0.2f * c, 0.01f});
        stone.layers.push_back(crack);
    }
    stone.initialize_scratch_runtime();
    stone.block_stats.resize(lm::GameConfig::SCRATCH_BLOCK_COUNT);
    for (int64_t b = 0; b < lm::GameConfig::SCRATCH_BLOCK_COUNT; ++b) {
        auto& stats = stone.block_stats[b];
        if (stone.block_total_counts[b] == 0) continue;
        stats.nuo_count = rng.next_int(0, 3) == 0 ? 1 : 0;
        stats.bo_count = rng.next_int(0, 12) == 0 ? 1 : 0;
        stats.color_band_count = rng.next_int(0, 5) == 0 ? 1 : 0;
        if (rng.next_int(0, 20) == 0) stats.big_crack_refs.push_back(4000 + rng.next_int(0, 39));
        if (rng.next_int(0, 10) == 0) stats.small_crack_refs.push_back(5000 + rng.next_int(0, 39));
        stats.revealed_value = rng.next_real(0.1, 3.0);
    }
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
