// A scratch stroke driven frame by frame for the benchmarks: with the left button held, the pointer
// crosses a stone view row after row, one movement of 0.5 UV a frame at 60 frames a second, and each
// frame is timed from the input to the draw of the window.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/vec2f.h"
#include "engine/ui/input_event.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"

// Sorts the frame times and gives their 95th percentile and the worst frame as counters (none when there
// are none).
inline void report_frame_times(benchmark::State& state, std::vector<double>& frame_ms) {
    std::sort(frame_ms.begin(), frame_ms.end());
    if (frame_ms.empty()) return;
    state.counters["p95_ms"] = frame_ms[std::min(frame_ms.size() - 1, frame_ms.size() * 95 / 100)];
    state.counters["max_ms"] = frame_ms.back();
}

struct StrokeFrames {
    static constexpr int ROWS = 20;

    // at: where a stone UV point is on the screen.
    StrokeFrames(eng::ManualClock& clock_, eng::SceneTree& tree_, eng::ScreenRenderer& renderer_,
                 std::function<eng::Vec2f(float u, float v)> at_)
        : clock(clock_), tree(tree_), renderer(renderer_), at(std::move(at_)) {}

    eng::ManualClock& clock;
    eng::SceneTree& tree;
    eng::ScreenRenderer& renderer;
    std::function<eng::Vec2f(float u, float v)> at;
    int step = 0;
    eng::Vec2f pointer;
    std::vector<double> frame_ms;
    // Redraw the whole window every frame instead of the changed rectangles (for comparison).
    bool whole_window = false;
    double redrawn_pixels = 0.0;

    void press() {
        step = 0;
        pointer = at(0.25f, 0.3f);
        tree.push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, pointer));
    }
    void release() { tree.push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, pointer)); }
    // One timed frame (after_input runs between the movement and the frame step); true once the rows
    // are used up.
    bool frame(const std::function<void()>& after_input = {}) {
        const float v = 0.3f + 0.02f * static_cast<float>(step + 1);
        const eng::Vec2f next = at(step % 2 == 0 ? 0.75f : 0.25f, v);
        const auto started = std::chrono::steady_clock::now();
        clock.advance_usec(16667);
        tree.push_input(eng::InputEvent::mouse_motion(next, next - pointer, eng::MOUSE_MASK_LEFT));
        if (after_input) after_input();
        tree.run_frame();
        renderer.render(whole_window);
        benchmark::DoNotOptimize(renderer.surface());
        for (const eng::PixelRect& r : renderer.last_damage()) redrawn_pixels += static_cast<double>(r.area());
        frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        pointer = next;
        return ++step == ROWS;
    }
    // The 95th percentile, the worst frame and the share of a window_pixels window redrawn, as counters.
    void report(benchmark::State& state, double window_pixels = 0.0) {
        report_frame_times(state, frame_ms);
        if (frame_ms.empty()) return;
        if (window_pixels > 0.0) {
            state.counters["redrawn_share"] = redrawn_pixels / (static_cast<double>(frame_ms.size()) * window_pixels);
        }
    }
};
