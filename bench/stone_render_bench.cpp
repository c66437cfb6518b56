// Cost of the stone renderers on real stones and the shipped art, at the 512x384 stone picture size, on
// one worker thread and on the default eight: a scratch frame of 32 brush stamps (the painter's blots
// into the never-cleared mask target, its publish, the shell re-shaded in the dirty rectangle and its
// surface brought up to date) and the painting alone, a full shell evaluation of a newly bound stone (with the picture-only
// terms kept from an earlier binding, and cold), and a jade field composite (populate, shade every
// sprite, composite into the field target).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "data/stone_data.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/node2d.h"
#include "engine/ui/render_target.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/texture_surface_cache.h"
#include "render/jade_spawner.h"
#include "render/scratch_mask_painter.h"
#include "render/stone_render_cache.h"
#include "render/stone_shell_shader.h"
#include "render/stone_texture_factory.h"
#include "systems/runtime/stone_generator.h"

namespace {

using eng::MaterialEvaluator;
using eng::RenderTarget;
using eng::Texture;
using eng::Vec2f;

void threads(benchmark::State& state) {
    MaterialEvaluator::shared().set_thread_count(static_cast<int>(state.range(0)));
}

// 32 stamps of a brush of radius 0.05 along one stroke, spaced as the view spaces them (0.35 r).
std::vector<Vec2f> stroke(int frame) {
    const float radius = 0.05f;
    const float spacing = 0.35f * radius;
    const float angle = 0.45f + 0.3f * static_cast<float>(frame % 5);
    const Vec2f start(0.22f + 0.02f * static_cast<float>(frame % 7), 0.3f + 0.015f * static_cast<float>(frame % 3));
    std::vector<Vec2f> out;
    for (int k = 0; k < 32; ++k) {
        out.push_back(start + Vec2f(std::cos(angle), std::sin(angle) * 0.75f) * (spacing * static_cast<float>(k)));
    }
    return out;
}

void BM_ScratchFrame32Stamps(benchmark::State& state) {
    threads(state);
    eng::SceneTree tree;
    auto* mask = tree.root()->make_child<RenderTarget>("ScratchMask", 512, 384);
    mask->set_clear_mode(RenderTarget::ClearMode::NEVER);
    auto* painter = mask->make_child<lm::ScratchMaskPainter>();
    const lm::StoneData stone = lm::StoneGenerator::generate_stone(100);
    lm::StoneRenderCache cache;
    cache.setup(stone);
    cache.bind_scratch_mask(mask->texture());
    cache.bind_logic_mask(lm::StoneTextureFactory::open_scratch_mask());
    MaterialEvaluator& ev = MaterialEvaluator::shared();
    auto shade = [&] { return eng::TextureSurfaceCache::shared().surface(ev.shade(cache.material, cache.shell_variant)); };
    int frame = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        // Each frame starts from a fresh mask, so every stroke paints new pixels.
        state.PauseTiming();
        painter->reset();
        tree.run_frame();
        shade();
        const int64_t before = ev.shaded_pixels();
        state.ResumeTiming();
        for (Vec2f uv : stroke(frame++)) painter->queue_stamp(uv, 0.05);
        tree.run_frame();
        benchmark::DoNotOptimize(shade());
        state.PauseTiming();
        pixels += ev.shaded_pixels() - before;
        state.ResumeTiming();
    }
    state.counters["px"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScratchFrame32Stamps)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The painter's share of that frame alone: 32 blots drawn into the mask target and published.
void BM_MaskPaint32Stamps(benchmark::State& state) {
    eng::SceneTree tree;
    auto* mask = tree.root()->make_child<RenderTarget>("ScratchMask", 512, 384);
    mask->set_clear_mode(RenderTarget::ClearMode::NEVER);
    auto* painter = mask->make_child<lm::ScratchMaskPainter>();
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        painter->reset();
        tree.run_frame();
        state.ResumeTiming();
        for (Vec2f uv : stroke(frame++)) painter->queue_stamp(uv, 0.05);
        tree.run_frame();
    }
}
BENCHMARK(BM_MaskPaint32Stamps)->Unit(benchmark::kMillisecond)->UseRealTime();

// A stone bound fully open: its opened mask as paint and gate, a new texture every time.
void full_shell(benchmark::State& state, bool cold_terms) {
    threads(state);
    lm::StoneData stone = lm::StoneGenerator::generate_stone(100);
    stone.force_open();
    MaterialEvaluator ev;
    ev.set_thread_count(static_cast<int>(state.range(0)));
    size_t evaluations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold_terms) lm::StoneShellShader::clear_cached_terms();
        lm::StoneRenderCache cache;
        cache.setup(stone);
        const Texture logic = lm::StoneTextureFactory::create_logic_mask_texture(stone);
        cache.bind_scratch_mask(logic);
        cache.bind_logic_mask(logic);
        const size_t before = ev.evaluations();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ev.shade(cache.material, cache.shell_variant));
        state.PauseTiming();
        evaluations += ev.evaluations() - before;
        state.ResumeTiming();
    }
    state.counters["evaluations"] = benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kAvgIterations);
}
void BM_FullShell(benchmark::State& state) { full_shell(state, false); }
void BM_FullShellColdTerms(benchmark::State& state) { full_shell(state, true); }
BENCHMARK(BM_FullShell)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullShellColdTerms)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The jade field of a stone with seven layers (seed 100) or four (seed 7), built and composited anew;
// no earlier result is reused.
void BM_JadeFieldComposite(benchmark::State& state) {
    threads(state);
    const lm::StoneData stone = lm::StoneGenerator::generate_stone(state.range(1));
    const Texture shell = lm::StoneTextureFactory::variant_for_stone(&stone);
    RenderTarget field("JadeField", 512, 384);
    field.set_transparent_background(true);
    auto* content = field.make_child<eng::Node2D>("JadeContent");
    for (auto _ : state) {
        state.PauseTiming();
        MaterialEvaluator::shared().clear();
        state.ResumeTiming();
        lm::JadeSpawner::populate(&stone, content, Vec2f(512, 384), shell, true);
        field.render_now();
        benchmark::DoNotOptimize(field.texture().version());
    }
    state.counters["sprites"] = static_cast<double>(content->child_count());
}
BENCHMARK(BM_JadeFieldComposite)->Args({1, 100})->Args({8, 100})->Args({1, 7})->Args({8, 7})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
