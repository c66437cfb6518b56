// Cost of the card pictures: the first thumbnail of a stone never seen (shell, jade field, drawing), a
// screen rebuild of ten stone cards already seen (old cards freed, new ones built, laid out and drawn),
// one jewelry bake of a piece never seen, and the first frames of a buy screen of eight new stones.
// First argument: evaluator threads (1, or 0 for the default).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "data/jewelry_data.h"
#include "data/stone_data.h"
#include "engine/core/scheduler.h"
#include "engine/core/task.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/texture_rect.h"
#include "render/jade_clip_mask.h"
#include "render/jade_spawner.h"
#include "render/stone_render_day_assets.h"
#include "render/stone_shell_shader.h"
#include "systems/runtime/stone_generator.h"
#include "ui/common/jewelry_thumbnail_view.h"
#include "ui/common/stone_thumbnail_view.h"

namespace {

using eng::Vec2f;

constexpr int POOL = 24;

std::shared_ptr<lm::StoneData> scratched_stone(int64_t seed) {
    auto s = std::make_shared<lm::StoneData>(lm::StoneGenerator::generate_stone(seed, 0));
    for (int i = 0; i < 40; ++i) {
        s->stamp_scratch_at(Vec2f(0.38f + 0.006f * i, 0.45f + 0.002f * (i % 7)), 0.04);
        s->stamp_scratch_at(Vec2f(0.6f, 0.35f + 0.006f * i), 0.03);
    }
    return s;
}

void release_all() {
    lm::StoneThumbnailView::clear_runtime_caches();
    lm::JewelryThumbnailView::clear_runtime_caches();
    eng::MaterialEvaluator::shared().clear();
}

// A card of 160 x 120, drawn alone in a small window.
struct CardScene {
    eng::SceneTree tree;
    eng::ScreenRenderer renderer{tree};
    explicit CardScene(Vec2f size) {
        tree.set_viewport_size(size);
        renderer.set_output(int(size.x), int(size.y), 1.0);
    }
};

// Argument 2: 1 when the stone's shell variant was not prepared with the day (its jade clips and shell
// terms are made with the card), 0 when day preparation warmed it as it does for the day's stones.
void BM_FirstThumbnailOfAStone(benchmark::State& state) {
    eng::MaterialEvaluator::shared().set_thread_count(int(state.range(0)));
    const bool new_shell = state.range(1) != 0;
    std::vector<std::shared_ptr<lm::StoneData>> stones;
    for (int i = 0; i < POOL; ++i) stones.push_back(scratched_stone(1000 + i));
    release_all();
    CardScene scene(Vec2f(160, 120));
    // The shared textures (shell variants, jade pictures) are loaded as on any day after the first, and
    // day preparation has warmed the day's shells.
    {
        auto* warm = scene.tree.root()->make_child<lm::StoneThumbnailView>();
        warm->set_size(Vec2f(160, 120));
        warm->set_stone(scratched_stone(1), true);
        scene.renderer.render(true);
        scene.tree.root()->remove_child(warm);
        std::vector<const lm::StoneData*> day;
        for (const auto& s : stones) {
            day.push_back(s.get());
            for (const std::string& path : lm::JadeSpawner::texture_paths_for_stone(s.get())) lm::JadeSpawner::texture_for_path(path);
        }
        lm::StoneRenderDayAssets assets;
        assets.trim_caches_to_working_set(day);
        eng::Task<> warming = assets.preload_scratch_edge_tile_async(-1, {});
        while (!warming.done()) eng::Scheduler::main().run_frame(0.016);
    }
    auto forget_shells = [&] {
        lm::JadeClipMask::clear_cache();
        lm::StoneShellShader::clear_cached_terms();
    };
    size_t next = 0;
    for (auto _ : state) {
        if (next == stones.size() || new_shell) {
            state.PauseTiming();
            if (next == stones.size()) {
                release_all();
                next = 0;
            }
            if (new_shell) forget_shells();
            state.ResumeTiming();
        }
        auto* view = scene.tree.root()->make_child<lm::StoneThumbnailView>();
        view->set_size(Vec2f(160, 120));
        view->set_stone(stones[next++], true);
        scene.tree.run_frame();  // each card its own frame: one view's new pictures are shaded a frame
        scene.renderer.render(true);
        state.PauseTiming();
        scene.tree.root()->remove_child(view);
        state.ResumeTiming();
    }
    eng::MaterialEvaluator::shared().set_thread_count(0);
}
BENCHMARK(BM_FirstThumbnailOfAStone)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);

// The first frames of a buy screen: eight cards of stones never seen are built at once, then frames run
// (layout, process, draw) until every card shows its picture. Counters: the longest frame, the first
// frame and how many frames the cards took to fill in.
void BM_BuyScreenFirstFrames(benchmark::State& state) {
    constexpr int CARDS = 8;
    std::vector<std::shared_ptr<lm::StoneData>> stones;
    for (int i = 0; i < POOL * 4; ++i) stones.push_back(std::make_shared<lm::StoneData>(lm::StoneGenerator::generate_stone(5000 + i, 0)));
    release_all();
    CardScene scene(Vec2f(1280, 720));
    // The shared textures of every stone are loaded as on any day after the first.
    for (const auto& stone : stones) {
        auto* warm = scene.tree.root()->make_child<lm::StoneThumbnailView>();
        warm->set_size(Vec2f(276, 220));
        warm->set_stone(stone, false);
        scene.tree.root()->remove_child(warm);
    }
    release_all();
    size_t next = 0;
    double longest = 0.0, first = 0.0, frames = 0.0;
    int64_t screens = 0;
    for (auto _ : state) {
        if (next + CARDS > stones.size()) {
            state.PauseTiming();
            release_all();
            next = 0;
            state.ResumeTiming();
        }
        std::vector<lm::StoneThumbnailView*> views;
        auto frame_started = std::chrono::steady_clock::now();
        for (int i = 0; i < CARDS; ++i) {
            auto* view = scene.tree.root()->make_child<lm::StoneThumbnailView>();
            view->set_position(Vec2f(float(i % 4) * 300.0f, float(i / 4) * 240.0f));
            view->set_size(Vec2f(276, 220));
            view->set_stone(stones[next++], false);
            views.push_back(view);
        }
        for (int f = 0;; ++f) {
            scene.tree.run_frame();
            scene.renderer.render();
            const auto now = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - frame_started).count();
            frame_started = now;
            longest = std::max(longest, ms);
            if (f == 0) first += ms;
            const bool filled = std::all_of(views.begin(), views.end(),
                                            [](lm::StoneThumbnailView* v) { return !v->shell_rect()->texture().is_null(); });
            if (filled || f == 4 * CARDS) {
                frames += f + 1;
                break;
            }
        }
        ++screens;
        state.PauseTiming();
        for (lm::StoneThumbnailView* v : views) scene.tree.root()->remove_child(v);
        state.ResumeTiming();
    }
    state.counters["max_frame_ms"] = longest;
    state.counters["first_frame_ms"] = first / double(screens);
    state.counters["frames_to_fill"] = frames / double(screens);
}
BENCHMARK(BM_BuyScreenFirstFrames)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_RebuildOfTenCardsAlreadySeen(benchmark::State& state) {
    eng::MaterialEvaluator::shared().set_thread_count(int(state.range(0)));
    release_all();
    std::vector<std::shared_ptr<lm::StoneData>> stones;
    for (int i = 0; i < 10; ++i) stones.push_back(scratched_stone(2000 + i));
    CardScene scene(Vec2f(900, 260));
    auto build = [&] {
        for (int i = 0; i < 10; ++i) {
            auto* view = scene.tree.root()->make_child<lm::StoneThumbnailView>();
            view->set_position(Vec2f(float(170 * (i % 5)), float(130 * (i / 5))));
            view->set_size(Vec2f(160, 120));
            view->set_stone(stones[size_t(i)], i % 2 == 0);  // owned cards and market previews
        }
    };
    build();
    for (int f = 0; f < 12; ++f) scene.tree.run_frame();  // the new cards fill in one a frame
    scene.renderer.render(true);
    for (auto _ : state) {
        for (eng::Node* card : scene.tree.root()->children()) card->queue_free();
        scene.tree.run_frame();  // the old cards go
        build();
        scene.renderer.render(true);
    }
    eng::MaterialEvaluator::shared().set_thread_count(0);
}
BENCHMARK(BM_RebuildOfTenCardsAlreadySeen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_OneJewelryBake(benchmark::State& state) {
    eng::MaterialEvaluator::shared().set_thread_count(int(state.range(0)));
    std::vector<std::shared_ptr<lm::JewelryData>> pieces;
    for (int i = 0; i < POOL; ++i) {
        lm::StoneData stone = lm::StoneGenerator::generate_stone(3000 + i, 0);
        stone.force_open();
        pieces.push_back(std::make_shared<lm::JewelryData>(
            lm::JewelryData::create_from_stone(stone, i % 6, Vec2f(0.5f, 0.5f), 0.8, 0.3, 1, 1.0)));
    }
    release_all();
    CardScene scene(Vec2f(140, 140));
    auto* view = scene.tree.root()->make_child<lm::JewelryThumbnailView>();
    view->set_size(Vec2f(140, 140));
    view->set_jewelry(pieces.back());  // bordered textures and regions made once, as for any shelf
    size_t next = 0;
    for (auto _ : state) {
        if (next == pieces.size() - 1) {
            state.PauseTiming();
            lm::JewelryThumbnailView::clear_runtime_caches();
            eng::MaterialEvaluator::shared().clear();
            view->set_jewelry(pieces.back());
            next = 0;
            state.ResumeTiming();
        }
        view->set_jewelry(pieces[next++]);
    }
    eng::MaterialEvaluator::shared().set_thread_count(0);
}
BENCHMARK(BM_OneJewelryBake)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
