// Cost of the mould work on a fully opened stone, per shipped blueprint: the fit-only evaluation that runs
// during drags (aim: 20 µs), the full evaluation of releases and refreshes (aim: 200 µs, ten times under
// the 2000 µs slow-work line) and the automatic placement of a new mould (aim: 20 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "data/stone_data.h"
#include "engine/core/random_stream.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/game_config.h"

namespace {

using lm::CraftBlueprintLibrary;
using lm::StoneData;
using lm::StoneLayerData;

// Value points shaped like the generator's: a blob of six, a band of nine, a crack line of six (small) or
// nine (big) points.
StoneLayerData layer(StoneLayerData::LayoutType type, float x, float y, double scale, eng::RandomStream& rng,
                     bool big = false) {
    using T = StoneLayerData::LayoutType;
    StoneLayerData l;
    l.layout_type = type;
    l.position_uv = {x, y};
    l.scale = scale;
    l.rotation = rng.next_real(0.0, 6.28);
    l.crack_size = big ? StoneLayerData::CrackSize::BIG : StoneLayerData::CrackSize::SMALL;
    const double dx = std::cos(l.rotation), dy = std::sin(l.rotation);
    if (type == T::SEED_WATER) {
        l.value_points.push_back({x, y, float(rng.next_real(0.045, 0.11))});
        for (int i = 1; i < 6; ++i) {
            const double a = rng.next_real(0.0, 6.28), d = rng.next_real(0.035, 0.13);
            l.value_points.push_back({float(x + std::cos(a) * d), float(y + std::sin(a) * d), float(rng.next_real(0.045, 0.11))});
        }
        return l;
    }
    const int count = type == T::COLOR_BAND ? 9 : (big ? 9 : 6);
    const double length = type == T::COLOR_BAND ? 0.3 : (big ? 0.42 : 0.24);
    const double width = type == T::COLOR_BAND ? 0.05 : (big ? 0.022 : 0.012);
    for (int i = 0; i < count; ++i) {
        const double t = -0.5 + double(i) / (count - 1);
        const double bend = std::sin(1.7 * i) * width * 2.3;
        const float radius = type == T::COLOR_BAND ? float(rng.next_real(0.035, 0.075)) : float(width);
        l.value_points.push_back({float(x + dx * t * length - dy * bend), float(y + dy * t * length + dx * bend), radius});
    }
    return l;
}

// A generated-size stone (its variant's silhouette when shipped, else outline radius 0.92) fully opened,
// with three seed-water patches, two colour bands and three cracks, one of them big, over the middle.
StoneData make_stone() {
    StoneData stone;
    stone.seed = 20260526;
    stone.color_profile_id = "qing";
    stone.purchase_price = 1500;
    stone.outline_radii.assign(lm::GameConfig::OUTLINE_SEGMENTS, 0.92);
    eng::RandomStream rng(uint64_t{11});
    using T = StoneLayerData::LayoutType;
    stone.layers.push_back(layer(T::SEED_WATER, 0.42f, 0.48f, 0.6, rng));
    stone.layers.push_back(layer(T::SEED_WATER, 0.6f, 0.55f, 0.5, rng));
    stone.layers.back().subtype = StoneLayerData::SeedSubtype::BO;
    stone.layers.push_back(layer(T::SEED_WATER, 0.3f, 0.4f, 0.4, rng));
    stone.layers.back().subtype = StoneLayerData::SeedSubtype::DOU;
    stone.layers.push_back(layer(T::COLOR_BAND, 0.5f, 0.45f, 0.7, rng));
    stone.layers.push_back(layer(T::COLOR_BAND, 0.65f, 0.38f, 0.5, rng));
    stone.layers.push_back(layer(T::CRACK, 0.35f, 0.6f, 0.8, rng));
    stone.layers.push_back(layer(T::CRACK, 0.7f, 0.62f, 0.8, rng));
    stone.layers.push_back(layer(T::CRACK, 0.25f, 0.3f, 0.8, rng, true));
    stone.initialize_scratch_runtime();
    stone.force_open();
    return stone;
}

// The stone with one mould of the blueprint placed by the automatic placement; the one measured is a second
// at the nearest centre where the full evaluation finds it valid, so every step of it runs with a
// neighbour close by.
struct Scene {
    StoneData stone = make_stone();
    lm::CraftShapeData subject;

    explicit Scene(int64_t blueprint_id) {
        if (auto placement = stone.auto_craft_position(blueprint_id)) stone.add_craft_shape(blueprint_id, *placement);
        stone.refresh_craft_shape_evaluations();
        subject.instance_id = 99;
        subject.blueprint_id = blueprint_id;
        const auto blueprint = CraftBlueprintLibrary::get_blueprint(blueprint_id);
        for (double scale : {blueprint->default_scale, blueprint->min_scale}) {
            for (double rotation : {0.0, 1.5707963267948966, 0.7853981633974483}) {
                for (const eng::Vec2f& centre : StoneData::_auto_craft_position_candidates()) {
                    subject.position_uv = centre;
                    subject.scale = scale;
                    subject.rotation = rotation;
                    if (stone.evaluate_craft_shape(subject).valid) return;
                }
            }
        }
    }
};

void label(benchmark::State& state) {
    state.SetLabel(CraftBlueprintLibrary::get_blueprint(state.range(0))->display_name);
}

void BM_FitOnly(benchmark::State& state) {
    Scene scene(state.range(0));
    if (!scene.stone.evaluate_craft_shape_fit_only(scene.subject).valid) state.SkipWithError("no fitting second mould");
    for (auto _ : state) benchmark::DoNotOptimize(scene.stone.evaluate_craft_shape_fit_only(scene.subject));
    label(state);
}

void BM_FullEvaluation(benchmark::State& state) {
    Scene scene(state.range(0));
    if (!scene.stone.evaluate_craft_shape(scene.subject).valid) state.SkipWithError("no valid second mould");
    for (auto _ : state) benchmark::DoNotOptimize(scene.stone.evaluate_craft_shape(scene.subject));
    label(state);
}

void BM_AutoPlacement(benchmark::State& state) {
    Scene scene(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(scene.stone.auto_craft_position(state.range(0)));
    label(state);
}

// The worst search: the stone is filled until no placement is left, so all 924 trials run and fail.
void BM_AutoPlacementCrowded(benchmark::State& state) {
    StoneData stone = make_stone();
    while (auto placement = stone.auto_craft_position(state.range(0))) stone.add_craft_shape(state.range(0), *placement);
    for (auto _ : state) benchmark::DoNotOptimize(stone.auto_craft_position(state.range(0)));
    label(state);
    state.counters["moulds"] = double(stone.craft_shapes.size());
}

BENCHMARK(BM_FitOnly)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullEvaluation)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AutoPlacement)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoPlacementCrowded)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
