// Drawing cost of a busy 1280x720 screen: a header of chips, a grid of twelve paper cards with shadows,
// buttons and a footer, 100 labels in all. Measures a full redraw (every control recorded again and
// replayed), the first draw after a rebuild (no box picture made yet), a redraw that replays the
// recordings, and a frame where nothing changed.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/pango_text_measure.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/style_box_painter.h"
#include "engine/ui/theme.h"

namespace {

using namespace eng;

const Color INK(27 / 255.0, 27 / 255.0, 27 / 255.0);
const Color PAPER(244 / 255.0, 231 / 255.0, 197 / 255.0);
const Color MAT(112 / 255.0, 148 / 255.0, 88 / 255.0);
const Color BLUE(111 / 255.0, 163 / 255.0, 196 / 255.0);

StyleBoxRef box(const Color& fill, float border, float radius, float shadow, const Vec2f& offset, float margin) {
    StyleBox b = StyleBox::flat(fill);
    b.border_color = INK;
    b.set_border_width_all(border);
    b.set_corner_radius_all(radius);
    b.shadow_color = Color(0, 0, 0, 0.25);
    b.shadow_size = shadow;
    b.shadow_offset = offset;
    b.set_content_margin_all(margin);
    return make_style_box(b);
}

Label* label(Node& parent, const std::string& text, int size) {
    auto* l = parent.make_child<Label>("", text);
    l->set_font_size(size);
    l->set_font_color(INK);
    return l;
}

struct BusyScreen {
    SceneTree tree;
    std::vector<CanvasItem*> items;
    int labels = 0;

    BusyScreen() {
        PangoTextMeasure::install();
        tree.set_viewport_size(Vec2f(1280, 720));
        auto theme = std::make_shared<Theme>();
        theme->set_default_font_size(18);
        theme->set_stylebox("Button", "normal", box(BLUE, 3, 999, 4, Vec2f(0, 3), 10));
        theme->set_color("Button", "font_color", INK);

        auto* background = tree.root()->make_child<Panel>("Background");
        background->add_theme_stylebox_override("panel", make_style_box(StyleBox::flat(MAT)));
        background->set_theme(theme);
        background->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
        auto* margin = background->make_child<MarginContainer>();
        margin->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
        margin->set_margins(16, 16, 16, 16);
        auto* column = margin->make_child<VBoxContainer>();
        column->set_separation(12);

        auto* header = column->make_child<HBoxContainer>();
        header->set_separation(10);
        const char* captions[] = {"天", "现金", "房租", "阶段", "钻石"};
        for (int i = 0; i < 5; ++i) {
            auto* chip = header->make_child<PanelContainer>();
            chip->add_theme_stylebox_override("panel", box(PAPER, 2, 8, 0, Vec2f(2, 2), 7));
            auto* v = chip->make_child<VBoxContainer>();
            v->set_separation(0);
            label(*v, captions[i], 13);
            label(*v, std::to_string(1280 + i * 37), 22);
            labels += 2;
        }

        auto* grid = column->make_child<GridContainer>();
        grid->set_columns(4);
        grid->set_h_separation(14);
        grid->set_v_separation(14);
        grid->set_v_size_flags(SIZE_EXPAND_FILL);
        for (int c = 0; c < 12; ++c) {
            auto* card = grid->make_child<PanelContainer>();
            card->set_h_size_flags(SIZE_EXPAND_FILL);
            card->add_theme_stylebox_override("panel", box(PAPER, 3, 7, 3, Vec2f(3, 4), 10));
            auto* v = card->make_child<VBoxContainer>();
            v->set_separation(2);
            label(*v, "原石 #" + std::to_string(c + 1) + " 翡翠", 18);
            label(*v, "Price 1,280 — 估价 ✓", 14);
            label(*v, "开窗 32% · 涨 +120", 14);
            label(*v, "Seed " + std::to_string(100 + c * 7) + " → tier 2", 14);
            label(*v, "裂 −35 … ⚠ low", 14);
            labels += 5;
            auto* row = v->make_child<HBoxContainer>();
            row->set_separation(8);
            auto* buy = row->make_child<Button>("", "买入");
            buy->set_font_size(16);
            auto* look = row->make_child<Button>("", "看看");
            look->set_font_size(16);
            label(*row, "×" + std::to_string(c % 3 + 1), 16);
            labels += 1;
        }

        auto* footer = column->make_child<HBoxContainer>();
        footer->set_separation(14);
        while (labels < 100) label(*footer, "提示 " + std::to_string(labels), 14), ++labels;

        std::vector<Node*> stack{tree.root()};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            if (auto* item = dynamic_cast<CanvasItem*>(n)) items.push_back(item);
            for (Node* child : n->children()) stack.push_back(child);
        }
        tree.run_frame();
    }
};

// Every control records its drawing again and the whole screen is drawn.
void BM_FullRedraw(benchmark::State& state) {
    BusyScreen screen;
    ScreenRenderer renderer(screen.tree);
    renderer.render(true);
    for (auto _ : state) {
        for (CanvasItem* item : screen.items) item->queue_redraw();
        renderer.render(true);
        benchmark::DoNotOptimize(renderer.surface());
    }
    state.counters["labels"] = screen.labels;
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// A full redraw in which every panel, card and button paints its box picture anew, as the first draw of
// a screen rebuilt at a new size does.
void BM_FullRedrawNewBoxPictures(benchmark::State& state) {
    BusyScreen screen;
    ScreenRenderer renderer(screen.tree);
    renderer.render(true);
    for (auto _ : state) {
        StyleBoxPainter::clear_cache();
        for (CanvasItem* item : screen.items) item->queue_redraw();
        renderer.render(true);
        benchmark::DoNotOptimize(renderer.surface());
    }
    state.counters["pictures"] = static_cast<double>(StyleBoxPainter::cached_pictures());
}
BENCHMARK(BM_FullRedrawNewBoxPictures)->Unit(benchmark::kMillisecond);

// The whole screen drawn from the controls' existing recordings (a window resize or exposure).
void BM_ReplayRedraw(benchmark::State& state) {
    BusyScreen screen;
    ScreenRenderer renderer(screen.tree);
    renderer.render(true);
    for (auto _ : state) {
        renderer.render(true);
        benchmark::DoNotOptimize(renderer.surface());
    }
}
BENCHMARK(BM_ReplayRedraw)->Unit(benchmark::kMillisecond);

// One frame of the loop (process, layout, render-target pass) with nothing changed, then the draw step.
void BM_UnchangedFrame(benchmark::State& state) {
    BusyScreen screen;
    ScreenRenderer renderer(screen.tree);
    renderer.render(true);
    int64_t draws = 0;
    for (auto _ : state) {
        screen.tree.run_frame();
        draws += renderer.render() ? 1 : 0;
    }
    state.counters["draws"] = static_cast<double>(draws);
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

// One label's text changes: its recording is redone and the screen drawn.
void BM_OneLabelChanged(benchmark::State& state) {
    BusyScreen screen;
    ScreenRenderer renderer(screen.tree);
    renderer.render(true);
    Label* target = nullptr;
    for (CanvasItem* item : screen.items) {
        if (auto* l = dynamic_cast<Label*>(item)) target = l;
    }
    int64_t n = 0;
    for (auto _ : state) {
        target->set_text("提示 " + std::to_string(n++ % 50));
        screen.tree.run_frame();
        renderer.render();
    }
}
BENCHMARK(BM_OneLabelChanged)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // "--screenshot=path.png" writes the benchmarked screen for a look.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--screenshot=", 0) == 0) {
            BusyScreen screen;
            ScreenRenderer renderer(screen.tree);
            renderer.render(true);
            return renderer.write_png(arg.substr(13)) ? 0 : 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
