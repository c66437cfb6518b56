// Drawing cost of a 1280x720 window holding one stone view with a half-scratched stone bound at the
// default zoom: a full redraw (every item recorded again, shell and jade drawn from their cached shading)
// and a frame where nothing changed. Also binding a new stone and the frames until it is up, and
// a frame of a scratch stroke (a pointer movement of 32 stamps, the mask render, the shell's dirty rect,
// the effects and the redraw) on a clock driven at 60 frames per second; and the heap over a hundred
// stones opened in turn. Apart, one frame of the scratch effects alone (recorded and drawn).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/clock.h"
#include "engine/core/vec2f.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/input_event.h"
#include "engine/ui/pango_text_measure.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/surface_conversion.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/texture_surface_cache.h"
#include "render/jade_clip_mask.h"
#include "render/jade_spawner.h"
#include "render/scratch_mask_painter.h"
#include "render/stone_shell_shader.h"
#include "render/stone_texture_factory.h"
#include "ui/common/stone_operation_overlay.h"
#include "systems/runtime/stone_generator.h"
#include "ui/common/stone_view.h"
#include "ui/visual/paper_style.h"
#include "stroke_frames.h"

namespace {

using eng::Vec2f;

std::shared_ptr<lm::StoneData> half_open_stone(int64_t seed) {
    auto stone = std::make_shared<lm::StoneData>(lm::StoneGenerator::generate_stone(seed));
    for (float v = 0.12f; v < 0.9f; v += 0.03f)
        for (float u = 0.1f; u < 0.5f; u += 0.03f) stone->stamp_scratch_detailed(Vec2f(u, v), 0.045, 16);
    return stone;
}

struct StoneScreen {
    eng::SceneTree tree;
    lm::StoneView* view = nullptr;
    std::vector<eng::CanvasItem*> items;

    explicit StoneScreen(int64_t seed = 100, Vec2f window = Vec2f(1280, 720)) {
        eng::PangoTextMeasure::install();
        tree.set_viewport_size(window);
        auto* screen = tree.root()->make_child<eng::ColorRect>("Screen");
        screen->set_color(lm::PaperStyle::MAT_GREEN);
        screen->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        view = screen->make_child<lm::StoneView>();
        view->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        tree.run_frame();
        view->set_stone(half_open_stone(seed));
        view->offset_default_view_pan(Vec2f());
        for (int i = 0; i < 3; ++i) tree.run_frame();
        std::vector<eng::Node*> stack{tree.root()};
        while (!stack.empty()) {
            eng::Node* n = stack.back();
            stack.pop_back();
            if (auto* item = dynamic_cast<eng::CanvasItem*>(n)) items.push_back(item);
            if (!n->starts_own_canvas())
                for (eng::Node* child : n->children()) stack.push_back(child);
        }
    }
};

// Frames, each drawn, until the view's newly bound stone is up (at least one).
void draw_until_bound(StoneScreen& screen, eng::ScreenRenderer& renderer) {
    do {
        screen.tree.run_frame();
        renderer.render();
    } while (!screen.view->binding_complete());
}

// Every item of the window records its drawing again and the whole window is drawn.
void BM_StoneViewFullRedraw(benchmark::State& state) {
    StoneScreen screen;
    eng::ScreenRenderer renderer(screen.tree);
    renderer.render(true);
    for (auto _ : state) {
        for (eng::CanvasItem* item : screen.items) item->queue_redraw();
        renderer.render(true);
        benchmark::DoNotOptimize(renderer.surface());
    }
    state.counters["zoom"] = screen.view->view_zoom();
}
BENCHMARK(BM_StoneViewFullRedraw)->Unit(benchmark::kMillisecond);

// One frame of the loop with nothing changed, then the draw step (which finds nothing to draw).
void BM_StoneViewUnchangedFrame(benchmark::State& state) {
    StoneScreen screen;
    eng::ScreenRenderer renderer(screen.tree);
    renderer.render(true);
    screen.tree.run_frame();
    renderer.render();
    int64_t draws = 0;
    for (auto _ : state) {
        screen.tree.run_frame();
        draws += renderer.render() ? 1 : 0;
    }
    state.counters["draws"] = static_cast<double>(draws);
}
BENCHMARK(BM_StoneViewUnchangedFrame)->Unit(benchmark::kMicrosecond);

// Binding a new stone (its pictures loaded) over the one shown, and the frames until its pictures are up: render cache, mask
// repaint, jade population and field, shading of both layers, each frame drawn. The time is the whole
// binding; the counters give the longest of its frames (the hitch a player sees), the bind frame itself
// and how many frames it took.
void BM_StoneViewBindAndFirstDraw(benchmark::State& state) {
    StoneScreen screen;
    eng::ScreenRenderer renderer(screen.tree);
    renderer.render(true);
    int64_t seed = 1000;
    std::vector<double> longest, first;
    int64_t frames = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto stone = half_open_stone(seed++);
        // Its pictures loaded, as the market's thumbnails leave them.
        lm::StoneTextureFactory::variant_for_stone(stone.get());
        for (const std::string& path : lm::JadeSpawner::texture_paths_for_stone(stone.get(), true))
            lm::JadeSpawner::texture_for_path(path);
        state.ResumeTiming();
        Clock::time_point start = Clock::now();
        screen.view->set_stone(stone);
        double worst = 0.0;
        for (int frame = 0; frame == 0 || !screen.view->binding_complete(); ++frame) {
            screen.tree.run_frame();
            renderer.render();
            benchmark::DoNotOptimize(renderer.surface());
            const Clock::time_point end = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(end - start).count();
            if (frame == 0) first.push_back(ms);
            worst = std::max(worst, ms);
            start = end;
            ++frames;
        }
        longest.push_back(worst);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["longest_frame_ms"] = median(longest);
    state.counters["worst_frame_ms"] = longest.empty() ? 0.0 : *std::max_element(longest.begin(), longest.end());
    state.counters["bind_frame_ms"] = median(first);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(std::max<size_t>(longest.size(), 1));
}
BENCHMARK(BM_StoneViewBindAndFirstDraw)->Unit(benchmark::kMillisecond)->Iterations(20);

// The heap while a hundred stones are opened in turn in the view (bound, scratched a little, drawn), as the
// stone debug screen does: counters give the heap in MB after 10, 50 and 100 stones and the largest.
void BM_StoneViewHundredStonesHeap(benchmark::State& state) {
    auto heap_mb = [] { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); };
    for (auto _ : state) {
        StoneScreen screen;
        eng::ScreenRenderer renderer(screen.tree);
        renderer.render(true);
        double largest = 0.0;
        for (int i = 1; i <= 100; ++i) {
            screen.view->set_stone(half_open_stone(2000 + i));
            draw_until_bound(screen, renderer);
            const double mb = heap_mb();
            largest = std::max(largest, mb);
            if (i == 10) state.counters["heap_mb_10"] = mb;
            if (i == 50) state.counters["heap_mb_50"] = mb;
            if (i == 100) state.counters["heap_mb_100"] = mb;
        }
        state.counters["heap_mb_max"] = largest;
        state.counters["surfaces_mb"] = static_cast<double>(eng::TextureSurfaceCache::shared().bytes()) / (1024.0 * 1024.0);
        state.counters["planes_mb"] = static_cast<double>(eng::MaterialEvaluator::shared().planes().bytes()) / (1024.0 * 1024.0);
        state.counters["evaluator_entries"] = static_cast<double>(eng::MaterialEvaluator::shared().size());
        state.counters["shaded_mb"] = static_cast<double>(eng::MaterialEvaluator::shared().result_bytes()) / (1024.0 * 1024.0);
        state.counters["terms_mb"] = static_cast<double>(lm::StoneShellShader::cached_terms_bytes() +
                                                         lm::StoneShellShader::packed_terms_bytes()) / (1024.0 * 1024.0);
        state.counters["clips_mb"] = static_cast<double>(lm::JadeClipMask::cached_bytes() + lm::JadeClipMask::packed_bytes()) /
                                     (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_StoneViewHundredStonesHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

// One frame of a stroke: the pointer moves 0.5 UV (32 stamps) with the button held, then the frame step
// (hold stamps, mask render) and the draw (shell dirty rect, overlay with the effects, composition). The
// counters give the 95th percentile, the worst frame and the share of the window redrawn. Arguments: the
// window's width and height, 1 to redraw the whole window every frame, and 1 to draw the effects exactly
// instead of from sprites (both for comparison).
void BM_ScratchStrokeFrame(benchmark::State& state) {
    eng::ManualClock clock;
    StoneScreen screen(100, Vec2f(static_cast<float>(state.range(0)), static_cast<float>(state.range(1))));
    screen.view->set_effects_drawn_exactly(state.range(3) != 0);
    eng::ScreenRenderer renderer(screen.tree);
    auto bind_fresh = [&](int64_t seed) {
        screen.view->set_stone(std::make_shared<lm::StoneData>(lm::StoneGenerator::generate_stone(seed)));
        draw_until_bound(screen, renderer);
    };
    // The loading screen warms the effect pictures and the floating texts' fonts before any stroke (with
    // this budget in one go).
    const eng::Task<> warm = lm::StoneView::preload_vfx_async(1000);
    int64_t seed = 100;
    bind_fresh(seed);
    StrokeFrames stroke(clock, screen.tree, renderer, [&](float u, float v) {
        return screen.view->get_global_transform().xform(screen.view->uv_to_local(Vec2f(u, v)));
    });
    stroke.whole_window = state.range(2) != 0;
    stroke.press();
    int64_t stamps = 0;
    for (auto _ : state) {
        const bool rows_used = stroke.frame(
            [&] { stamps += static_cast<int64_t>(screen.view->mask_painter()->pending_stamps().size()); });
        if (rows_used) {
            // A fresh closed stone, not timed.
            state.PauseTiming();
            stroke.release();
            bind_fresh(++seed);
            stroke.press();
            state.ResumeTiming();
        }
    }
    stroke.report(state, static_cast<double>(state.range(0) * state.range(1)));
    if (!stroke.frame_ms.empty()) {
        state.counters["stamps_per_frame"] = static_cast<double>(stamps) / static_cast<double>(stroke.frame_ms.size());
    }
}
BENCHMARK(BM_ScratchStrokeFrame)
    ->Args({1280, 720, 0, 0})
    ->Args({1920, 1080, 0, 0})
    ->Args({1280, 720, 1, 0})
    ->Args({1920, 1080, 1, 0})
    ->Args({1280, 720, 0, 1})
    ->Args({1920, 1080, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);

// One frame of the scratch effects alone at the count a stroke over jade keeps alive: a stamp each frame
// at 60 frames a second opening 200 pixels, so three dust bursts, six chunks and twelve rise texts live;
// the overlay records its drawing and it is drawn onto a window-sized surface. Arguments: the window, and
// 1 to draw the effects exactly instead of from sprites (for comparison).
void BM_ScratchEffectsFrame(benchmark::State& state) {
    eng::ManualClock clock;
    StoneScreen screen(100, Vec2f(static_cast<float>(state.range(0)), static_cast<float>(state.range(1))));
    lm::StoneView& view = *screen.view;
    view.set_effects_drawn_exactly(state.range(2) != 0);
    eng::SurfaceRef surface = eng::SurfaceConversion::make_surface(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    lm::ScratchStampResult stamp;
    stamp.changed = true;
    stamp.opened_pixels = 200;
    int64_t frame = 0;
    double alive = 0.0;
    double texts = 0.0;
    std::vector<double> frame_ms;
    for (auto _ : state) {
        clock.advance_usec(16667);
        // The stamp walks across the stone and back.
        const float u = 0.3f + 0.4f * static_cast<float>(frame % 24) / 24.0f;
        stamp.sample_uvs.clear();
        for (int i = 0; i < 16; ++i) stamp.sample_uvs.push_back(Vec2f(u + 0.002f * static_cast<float>(i), 0.5f));
        stamp.positive_uvs = {Vec2f(u, 0.5f)};
        const auto started = std::chrono::steady_clock::now();
        view.add_scratch_feedback(stamp, Vec2f(u, 0.5f), 0.0);
        view.add_scratch_rise_fall_feedback(stamp);
        view.overlay_layer()->queue_redraw();
        const eng::DrawList& list = view.overlay_layer()->update_draw_list();
        eng::CairoCanvas canvas(surface.get());
        canvas.push_transform(view.overlay_layer()->get_global_transform());
        list.replay(canvas, eng::Color(1, 1, 1, 1));
        canvas.pop_all();
        cairo_surface_flush(surface.get());
        frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        alive += static_cast<double>(view.scratch_dust_bursts().size() + view.scratch_chunk_bursts().size());
        texts += static_cast<double>(view.scratch_float_texts().size());
        ++frame;
    }
    report_frame_times(state, frame_ms);
    if (frame == 0) return;
    state.counters["p50_ms"] = frame_ms[frame_ms.size() / 2];
    state.counters["bursts_alive"] = alive / static_cast<double>(frame);
    state.counters["texts_alive"] = texts / static_cast<double>(frame);
    state.counters["sprites"] = static_cast<double>(view.effect_sprites().size());
    state.counters["sprite_mb"] = static_cast<double>(view.effect_sprites().bytes()) / (1024.0 * 1024.0);
    state.counters["sprite_renders_per_frame"] = static_cast<double>(view.effect_sprites().renders()) / static_cast<double>(frame);
}
BENCHMARK(BM_ScratchEffectsFrame)
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 0})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
