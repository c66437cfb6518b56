// Cost of a 52-read stone-shell-like material on a 512x384 picture: a full evaluation on the worker pool,
// the re-evaluation after a 110x110 part of the scratch mask changed, a 160x120 thumbnail of a new stone,
// ten thumbnails rebuilt over unchanged stones, a whole scratch frame, and a material with nothing changed. Each sits beside the same pixel function as a plain
// scalar loop on one thread (and today's per-texel form), and reports its time over the plain loop's as
// "vs_plain", so the ratio holds on any machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/shell_like_shader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/node2d.h"
#include "engine/ui/render_target.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/texture_surface_cache.h"

namespace {

using namespace eng;
using Clock = std::chrono::steady_clock;

struct Scene {
    Texture shell = shell_like::shell_picture();
    Texture mask = Texture::create(shell_like::paint_mask(shell_like::some_discs()));
    Texture logic = shell_like::logic_mask(shell_like::some_discs());
    std::shared_ptr<Material> live = shell_like::live_material(shell_like::ROWS, shell, mask);

    Scene() {
        ShaderRegistry::register_shader(shell_like::ROWS, shell_like::rows_program());
        ShaderRegistry::register_shader(shell_like::TEXELS, shell_like::texels_program());
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The plain loop's best of three over a region of a width x height picture, timed once per shape.
double plain_seconds(const Material& m, int width, int height, int x0, int y0, int x1, int y1) {
    Image out(width, height, PixelFormat::RGBA8);
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        shell_like::plain_loop(m, scene().shell, out, x0, y0, x1, y1);
        benchmark::DoNotOptimize(out.data());
        best = std::min(best, seconds_since(start));
    }
    return best;
}

double plain_full() {
    static const double s = plain_seconds(*scene().live, 512, 384, 0, 0, 512, 384);
    return s;
}

void report(benchmark::State& state, double total_seconds, double plain) {
    const double per = total_seconds / static_cast<double>(state.iterations());
    state.counters["ms"] = per * 1e3;
    state.counters["vs_plain"] = per / plain;
}

void BM_FullPlainLoop(benchmark::State& state) {
    Image out(512, 384, PixelFormat::RGBA8);
    for (auto _ : state) {
        shell_like::plain_loop(*scene().live, scene().shell, out, 0, 0, 512, 384);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FullPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullPerTexelForm(benchmark::State& state) {
    MaterialEvaluator ev;
    auto m = shell_like::live_material(shell_like::TEXELS, scene().shell, scene().mask);
    for (auto _ : state) benchmark::DoNotOptimize(ev.evaluate(*m, scene().shell));
}
BENCHMARK(BM_FullPerTexelForm)->Unit(benchmark::kMillisecond)->UseRealTime();

// A material for a stone not shaded before: its own tint, so no earlier picture can stand in.
std::shared_ptr<Material> new_stone_material(int n) {
    auto m = shell_like::live_material(shell_like::ROWS, scene().shell, scene().mask);
    m->set_color("outer_tint", Color(0.5 + (n % 1000) * 1e-4, 0.66, 0.7));
    return m;
}

// A new binding: a fresh material over pictures whose planes are already cached (Arg: threads).
void BM_FullRows(benchmark::State& state) {
    MaterialEvaluator ev;
    ev.set_thread_count(static_cast<int>(state.range(0)));
    double total = 0.0;
    int n = 0;
    for (auto _ : state) {
        auto m = new_stone_material(n++);
        const auto start = Clock::now();
        benchmark::DoNotOptimize(ev.shade(m, scene().shell).version());
        total += seconds_since(start);
    }
    if (ev.evaluations() != static_cast<size_t>(state.iterations())) state.SkipWithError("an evaluation was skipped");
    report(state, total, plain_full());
}
BENCHMARK(BM_FullRows)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with every plane made again from the pictures.
void BM_FullRowsColdPlanes(benchmark::State& state) {
    MaterialEvaluator ev;
    double total = 0.0;
    int n = 0;
    for (auto _ : state) {
        auto m = new_stone_material(n++);
        ev.planes().clear();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(ev.shade(m, scene().shell).version());
        total += seconds_since(start);
    }
    report(state, total, plain_full());
}
BENCHMARK(BM_FullRowsColdPlanes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A stroke paints a new disc inside a 110x110 square of the mask; the material is shaded again (Arg:
// threads).
void BM_DirtyRect110(benchmark::State& state) {
    MaterialEvaluator ev;
    ev.set_thread_count(static_cast<int>(state.range(0)));
    Texture mask = Texture::create(shell_like::paint_mask(shell_like::some_discs()));
    auto m = shell_like::live_material(shell_like::ROWS, scene().shell, mask);
    ev.shade(m, scene().shell);
    const size_t regions = ev.region_evaluations();
    double total = 0.0;
    int step = 0;
    for (auto _ : state) {
        const int x0 = 120 + (step * 37) % 260;
        const int y0 = 90 + (step * 53) % 190;
        ++step;
        auto next = shell_like::paint_mask({{x0 + 55.0f, y0 + 55.0f, 54.0f}}, mask.image());
        mask.set_image(next, PixelRect::from_edges(x0, y0, x0 + 110, y0 + 110));
        const auto start = Clock::now();
        benchmark::DoNotOptimize(ev.shade(m, scene().shell).version());
        total += seconds_since(start);
    }
    if (ev.region_evaluations() - regions != static_cast<size_t>(state.iterations())) {
        state.SkipWithError("a change inside the mask did not stay a region");
        return;
    }
    // The plain loop over the same grown square (mask radius: one texel, plus the bilinear margin).
    static const double plain = plain_seconds(*m, 512, 384, 200, 150, 314, 264);
    report(state, total, plain);
}
BENCHMARK(BM_DirtyRect110)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// A thumbnail card binds a stone it has not shown before: a new material and a new opened-mask texture,
// drawn at 160x120 (Arg: threads).
void BM_Thumbnail160(benchmark::State& state) {
    MaterialEvaluator ev;
    ev.set_thread_count(static_cast<int>(state.range(0)));
    const Image logic = *scene().logic.image();
    double total = 0.0;
    for (auto _ : state) {
        auto m = shell_like::thumbnail_material(shell_like::ROWS, scene().shell,
                                                Texture::create(std::make_shared<const Image>(logic)));
        const auto start = Clock::now();
        const Texture t = ev.shade(m, scene().shell, Vec2f(160, 120));
        total += seconds_since(start);
        if (t.width() != 160 || t.height() != 120) {
            state.SkipWithError("the thumbnail was not shaded at its drawn size");
            return;
        }
    }
    if (ev.evaluations() != static_cast<size_t>(state.iterations())) state.SkipWithError("an evaluation was skipped");
    auto m = shell_like::thumbnail_material(shell_like::ROWS, scene().shell, scene().logic);
    static const double plain = plain_seconds(*m, 160, 120, 0, 0, 160, 120);
    report(state, total, plain);
}
BENCHMARK(BM_Thumbnail160)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// A screen rebuilt: ten thumbnail views of unchanged stones make new materials over the same pictures.
void BM_TenThumbnailsRebuilt(benchmark::State& state) {
    MaterialEvaluator ev;
    std::vector<Texture> masks;
    for (int i = 0; i < 10; ++i) masks.push_back(shell_like::logic_mask({{150.0f + 20 * i, 180, 30}}));
    for (const Texture& mask : masks) {
        ev.shade(shell_like::thumbnail_material(shell_like::ROWS, scene().shell, mask), scene().shell, Vec2f(160, 120));
    }
    const size_t before = ev.evaluations();
    for (auto _ : state) {
        std::vector<std::shared_ptr<Material>> views;
        for (const Texture& mask : masks) {
            views.push_back(shell_like::thumbnail_material(shell_like::ROWS, scene().shell, mask));
            benchmark::DoNotOptimize(ev.shade(views.back(), scene().shell, Vec2f(160, 120)).version());
        }
    }
    state.counters["reshades"] = static_cast<double>(ev.evaluations() - before);
}
BENCHMARK(BM_TenThumbnailsRebuilt)->Unit(benchmark::kMicrosecond);

// Draws the discs queued since its last render into a never-cleared target, as a scratch mask painter does.
class DiscPainter : public Node2D {
public:
    void stamp(Vec2f at, float radius, float shade, RenderTarget& target) {
        _queue.push_back({at, radius, shade});
        queue_redraw();
        target.request_update();
    }

protected:
    void _draw(Canvas& canvas) override {
        for (const Disc& d : _queue) canvas.draw_circle(d.at, d.radius, Color(d.shade, d.shade, d.shade, 1));
        _queue.clear();
    }

private:
    struct Disc {
        Vec2f at;
        float radius;
        float shade;
    };
    std::vector<Disc> _queue;
};

// One frame of scratching, end to end: three stamps (a stroke about 85x75 pixels) painted into the 512x384 mask target and published
// with the rectangle that changed, the material shaded again there, and its surface brought up to date.
void BM_ScratchFrame(benchmark::State& state) {
    SceneTree tree;
    auto* target = tree.root()->make_child<RenderTarget>("Mask", 512, 384);
    target->set_clear_mode(RenderTarget::ClearMode::NEVER);
    auto* painter = target->make_child<DiscPainter>();
    auto m = shell_like::live_material(shell_like::ROWS, scene().shell, target->texture());
    MaterialEvaluator ev;
    TextureSurfaceCache::shared().surface(ev.shade(m, scene().shell));
    int step = 0;
    for (auto _ : state) {
        const float x = 150.0f + static_cast<float>((step * 29) % 200);
        const float y = 120.0f + static_cast<float>((step * 17) % 140);
        // Alternate white and grey strokes, so every frame changes the mask however long it runs.
        const float shade = step % 2 == 0 ? 1.0f : 0.3f;
        ++step;
        for (int k = 0; k < 3; ++k) painter->stamp(Vec2f(x + 12.0f * k, y + 7.0f * k), 30.0f, shade, *target);
        tree.run_frame();
        benchmark::DoNotOptimize(TextureSurfaceCache::shared().surface(ev.shade(m, scene().shell)));
    }
    state.counters["regions"] = benchmark::Counter(static_cast<double>(ev.region_evaluations()), benchmark::Counter::kAvgIterations);
    state.counters["px"] = benchmark::Counter(static_cast<double>(ev.shaded_pixels()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScratchFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Nothing changed: shading again costs a version check and shades no pixel.
void BM_UnchangedMaterial(benchmark::State& state) {
    MaterialEvaluator ev;
    auto m = shell_like::live_material(shell_like::ROWS, scene().shell, scene().mask);
    ev.shade(m, scene().shell);
    const size_t before = ev.evaluations();
    for (auto _ : state) benchmark::DoNotOptimize(ev.shade(m, scene().shell).version());
    state.counters["reshades"] = static_cast<double>(ev.evaluations() - before);
}
BENCHMARK(BM_UnchangedMaterial)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
