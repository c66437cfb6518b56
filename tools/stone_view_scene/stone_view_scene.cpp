// Renders a test scene of the stone view to PNG: a generated stone scratched half open, two moulds on it
// (the first selected, with its guide box and handles) and the value matrix laid over it, on the cutting
// mat, at any window size. A tool for looking at the view, not part of the game.
// Usage: stone_view_scene --out DIR [--size WxH]... [--seed N] (default sizes 1280x720 and 600x1067).
// Prints the written files as JSON; exit 0 done, 1 failed, 2 bad arguments.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/core/log.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/pango_text_measure.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"
#include "systems/runtime/stone_generator.h"
#include "ui/common/stone_view.h"
#include "ui/common/value_matrix_overlay.h"
#include "ui/visual/paper_style.h"

namespace {

using eng::Vec2f;
using lm::PaperStyle;
using lm::StoneData;
using lm::StoneView;

// The three exit codes are the contract with whoever runs the tool: bad arguments are found before
// any folder or picture is made, so 2 means nothing was written, while 1 may leave some pictures
// behind.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_ARGS = 2;
constexpr float SCREEN_MARGIN = 16.0f;
constexpr int SETTLE_FRAMES = 4;

// Both numbers must be read and lie in 64 to 4096: "600x1067" passes, "32x32" does not. The
// outputs may already be changed when it returns false, so use them only on success.
bool parse_size(const std::string& text, int& w, int& h) {
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 4096 && h <= 4096;
}

// The left part of the stone scratched open with brush stamps, as a player would.
std::shared_ptr<StoneData> half_open_stone(int64_t seed) {
    auto stone = std::make_shared<StoneData>(lm::StoneGenerator::generate_stone(seed));
    // Stamps go down row by row on a grid 0.03 apart in stone coordinates, where both axes run
    // from 0 to 1.
    for (float v = 0.12f; v < 0.9f; v += 0.03f) {
        // Varies the right end of each row between 0.44 and 0.56, so the opened part has a ragged
        // border. For the first row v = 0.12 gives 12 % 7 = 5, then 5 - 3 = 2, and 0.5 + 0.06 * 2
        // / 3 = 0.54.
        const float reach = 0.5f + 0.06f * static_cast<float>((static_cast<int>(v * 100) % 7) - 3) / 3.0f;
        for (float u = 0.1f; u < reach; u += 0.03f) stone->stamp_scratch_detailed(Vec2f(u, v), 0.045, 16);
    }
    return stone;
}

// Builds a fresh scene tree for one window size and writes it to path. It returns false when a
// mould could not be added or the PNG could not be written; facts is filled only on success, so
// the caller must not use it otherwise.
bool render_scene(int64_t seed, int width, int height, const std::string& path, eng::Json& facts) {
    eng::SceneTree tree;
    tree.set_viewport_size(Vec2f(static_cast<float>(width), static_cast<float>(height)));
    auto* screen = tree.root()->make_child<eng::ColorRect>("Screen");
    screen->set_color(PaperStyle::MAT_GREEN);
    screen->set_theme(PaperStyle::create_default_theme());
    screen->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    auto* margin = screen->make_child<eng::MarginContainer>();
    margin->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    margin->set_margins(SCREEN_MARGIN, SCREEN_MARGIN, SCREEN_MARGIN, SCREEN_MARGIN);

    auto* view = margin->make_child<StoneView>("TutorialTargetStoneView");
    auto* matrix = margin->make_child<lm::ValueMatrixOverlay>();
    tree.run_frame();

    auto stone = half_open_stone(seed);
    // The first mould is centred at u = 0.3, within the scratched part, and the second at u = 0.7,
    // beyond the furthest row end of 0.56, so the scene shows a mould on either side of the
    // border.
    lm::CraftShapeData* plate = stone->add_craft_shape(2, Vec2f(0.3f, 0.52f));
    lm::CraftShapeData* ring = stone->add_craft_shape(0, Vec2f(0.7f, 0.5f));
    if (!plate || !ring) return false;
    view->set_stone(stone);
    view->set_craft_mode(true);
    view->set_craft_shapes(StoneView::shapes_of(stone), plate->instance_id);
    view->offset_default_view_pan(Vec2f());  // centred, as the main screen does
    // The matrix gets the same view and the same stone object as the view itself, so both work
    // from one set of scratches and moulds.
    matrix->bind(view, stone);
    // The frames run only after the stone, moulds, pan and matrix are set, and before the renderer
    // is made, so the picture is taken from a tree that has already processed these changes.
    for (int i = 0; i < SETTLE_FRAMES; ++i) tree.run_frame();

    eng::ScreenRenderer renderer(tree);
    renderer.render(true);
    if (!renderer.write_png(path)) return false;
    eng::FileSystem::remove_file(path + ".bak");
    // Describes the picture for the JSON output: how far the stone is opened and whether each
    // mould counts as valid where it was placed.
    facts = {{"file", path},
             {"opened_ratio", stone->opened_ratio},
             {"moulds", {{{"id", plate->instance_id}, {"valid", plate->is_valid}},
                         {{"id", ring->instance_id}, {"valid", ring->is_valid}}}}};
    return true;
}

}  // namespace

// Reads the arguments, makes the output folder, then renders one picture per size and prints their
// facts as one JSON array.
int main(int argc, char** argv) {
    // Sends the log to stderr so that stdout carries nothing but the JSON.
    eng::Log::set_all_to_stderr(true);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string out_dir;
    int64_t seed = 100;
    std::vector<std::pair<int, int>> sizes;
    const char* usage = "usage: stone_view_scene --out DIR [--size WxH]... [--seed N]\n";
    // An option that needs a value but stands last fails its i + 1 test and falls through to the
    // usage branch, just like an unknown option.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            out_dir = args[++i];
        } else if (args[i] == "--size" && i + 1 < args.size()) {
            int w = 0, h = 0;
            if (!parse_size(args[++i], w, h)) {
                std::fprintf(stderr, "stone_view_scene: bad size %s (WxH)\n", args[i].c_str());
                return EXIT_BAD_ARGS;
            }
            sizes.emplace_back(w, h);
        } else if (args[i] == "--seed" && i + 1 < args.size()) {
            char* end = nullptr;
            seed = std::strtoll(args[++i].c_str(), &end, 10);
            // strtoll leaves end at the first character it did not read, so "12a" is refused
            // instead of being taken as 12.
            if (!end || *end != '\0') {
                std::fprintf(stderr, "stone_view_scene: bad seed %s\n", args[i].c_str());
                return EXIT_BAD_ARGS;
            }
        } else {
            std::fputs(usage, stderr);
            return EXIT_BAD_ARGS;
        }
    }
    if (out_dir.empty()) {
        std::fputs(usage, stderr);
        return EXIT_BAD_ARGS;
    }
    if (sizes.empty()) sizes = {{1280, 720}, {600, 1067}};
    if (!eng::FileSystem::make_dirs(out_dir)) {
        std::fprintf(stderr, "stone_view_scene: cannot create %s\n", out_dir.c_str());
        return EXIT_FAILED;
    }
    eng::PangoTextMeasure::install();
    eng::Json written = eng::Json::array();
    // The size is part of the file name, so giving the same size twice writes the same file twice.
    for (const auto& [w, h] : sizes) {
        const std::string path = eng::FileSystem::join(out_dir, "stone_view_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        eng::Json facts;
        // The first failure ends the run without printing JSON, though pictures of earlier sizes
        // stay on disk.
        if (!render_scene(seed, w, h, path, facts)) {
            std::fprintf(stderr, "stone_view_scene: could not render %s\n", path.c_str());
            return EXIT_FAILED;
        }
        written.push_back(facts);
    }
    std::printf("%s\n", written.dump(2).c_str());
    return EXIT_OK;
}
