// Renders a contact sheet of the thumbnails to one PNG: market previews (closed stones), owned-stone cards
// (stones with scratched windows and fully opened ones), jewelry thumbnails of all six kinds cut from two
// stones, and snapshot bakes of pieces that carry no stone dictionary, on the paper background of the
// game at card sizes. A tool for looking at the renderers, not part of the game.
// Usage: thumbnail_sheet --out F.png [--size WxH] (default 1320x1330). Exit 0 done, 1 failed, 2 bad arguments.
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "data/jewelry_data.h"
#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/platform/launch_options.h"
#include "engine/core/random_stream.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/pango_text_measure.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/stone_generator.h"
#include "ui/common/jewelry_thumbnail_view.h"
#include "ui/common/stone_thumbnail_view.h"
#include "ui/visual/paper_style.h"

namespace {

using eng::Vec2f;
using lm::PaperStyle;

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_ARGS = 2;
constexpr float MARGIN = 24;
constexpr float GAP = 14;
const Vec2f STONE_CARD(160, 120);
const Vec2f JEWEL_CARD(132, 132);
// One stone per card, from the left. A narrow sheet shows only the first few of these.
const int64_t SEEDS[] = {100, 7, 2024, 31337, 5150, 88};

// Each call builds a separate stone, so scratching or opening it for one row leaves the same seed
// in the other rows untouched.
std::shared_ptr<lm::StoneData> generated(int64_t seed) {
    return std::make_shared<lm::StoneData>(lm::StoneGenerator::generate_stone(seed, 0));
}

// A few windows scratched around points drawn from the seed, the way a player opens a stone.
void scratch_windows(lm::StoneData& stone) {
    // The random stream depends only on the stone's seed, so a stone gets the same windows in
    // every run and in every row. Adding, removing or reordering draws below changes all the
    // windows that follow.
    eng::RandomStream rng(static_cast<uint64_t>(stone.seed * 31 + 17));
    for (int w = 0; w < 3; ++w) {
        const double a = rng.next_real(0.0, 2.0 * std::numbers::pi);
        // The centre lies 0.12 to 0.24 from the middle of the stone. With a reach of at most 0.10,
        // stamp centres stay within about 0.16 to 0.84 across and 0.17 to 0.83 down, well inside
        // the stone.
        const double d = 0.12 + 0.12 * rng.next_u01();
        const Vec2f centre(float(0.5 + d * std::cos(a)), float(0.5 + d * std::sin(a) * 0.8));
        const double reach = 0.05 + 0.05 * rng.next_u01();
        for (int k = 0; k < 60; ++k) {
            const double t = rng.next_real(0.0, 2.0 * std::numbers::pi);
            // The square root spreads the stamps evenly over the disc; a plain uniform radius
            // would crowd them towards the centre.
            const double r = reach * std::sqrt(rng.next_u01());
            // The factor 1.33 makes up for the 4:3 shape, so a window looks round: on a 160x120
            // card a reach of 0.1 is 16 px across and 0.1 * 1.33 * 120, also about 16 px, down.
            stone.stamp_scratch_at(Vec2f(float(centre.x + r * std::cos(t)), float(centre.y + r * std::sin(t) * 1.33)),
                                   0.035);
        }
    }
}

void caption(eng::Control& screen, const std::string& text, Vec2f at) {
    auto* label = screen.make_child<eng::Label>("", text);
    label->set_font_size(16);
    label->set_font_color(PaperStyle::INK);
    label->set_position(at);
}

// Places a view of the given type on a light backing of the same position and size. The backing is
// added first so that the view lies over it. The caller still has to give the returned view its
// content.
template <class View>
View* card(eng::Control& screen, Vec2f at, Vec2f size) {
    auto* back = screen.make_child<eng::ColorRect>();
    back->set_color(eng::Color(1.0, 0.98, 0.93, 1.0));
    back->set_position(at);
    back->set_size(size);
    auto* view = screen.make_child<View>();
    view->set_position(at);
    view->set_size(size);
    return view;
}

// Narrows what the launch options accept to 320 to 4096 on each side. The outputs are already
// overwritten when the range test fails, so a false result must end the run, as it does in main.
bool parse_size(const std::string& s, int& w, int& h) {
    eng::Size2i size;
    if (!eng::LaunchOptions::parse_size(s, size)) return false;
    w = size.width;
    h = size.height;
    return w >= 320 && h >= 320 && w <= 4096 && h <= 4096;
}

}  // namespace

// Lays out every row from top to bottom in one tree, lets it run a few frames and writes a single
// picture.
int main(int argc, char** argv) {
    eng::Log::set_all_to_stderr(true);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string out;
    int width = 1320, height = 1330;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == "--size" && i + 1 < args.size() && parse_size(args[i + 1], width, height)) {
            ++i;
        } else {
            // Any bad argument, including a refused size, clears the output path, so the one test
            // for an empty path below covers both wrong usage and a missing --out.
            out.clear();
            break;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: thumbnail_sheet --out F.png [--size WxH]\n");
        return EXIT_BAD_ARGS;
    }
    eng::PangoTextMeasure::install();
    eng::SceneTree tree;
    tree.set_viewport_size(Vec2f(float(width), float(height)));
    auto* screen = tree.root()->make_child<eng::Control>("Sheet");
    screen->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    screen->set_theme(PaperStyle::create_default_theme());
    auto* paper = screen->make_child<eng::ColorRect>();
    paper->set_color(PaperStyle::PAPER);
    paper->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);

    // Holds a reference to each stone shown in the stone rows until the sheet has been rendered.
    std::vector<std::shared_ptr<lm::StoneData>> keep;
    // The running top edge of the next row; both row functions capture it by reference and move it
    // on, so the order of the calls is the order on the sheet.
    float y = MARGIN;
    // The extra GAP is there because n cards need only n - 1 gaps. At width 1320 this is (1320 -
    // 48 + 14) / 174 = 7.39, so 7 cards would fit and the six seeds set the count.
    const int per_row = std::max(1, int((width - 2 * MARGIN + GAP) / (STONE_CARD.x + GAP)));
    const int stones = std::min<int>(per_row, int(std::size(SEEDS)));
    // Opening 1 scratches windows and 2 opens the stone fully. The first two rows use the same
    // seeds and the same scratches, so they differ only in the reveal flag.
    auto stone_row = [&](const std::string& title, bool reveal, int opening) {
        caption(*screen, title, Vec2f(MARGIN, y));
        y += 26;
        for (int i = 0; i < stones; ++i) {
            auto stone = generated(SEEDS[i]);
            if (opening == 1) scratch_windows(*stone);
            if (opening == 2) stone->force_open();
            keep.push_back(stone);
            auto* view = card<lm::StoneThumbnailView>(*screen, Vec2f(MARGIN + i * (STONE_CARD.x + GAP), y), STONE_CARD);
            view->set_stone(stone, reveal);
        }
        y += STONE_CARD.y + GAP;
    };
    stone_row("Market previews (closed)", false, 1);
    stone_row("Owned stones with scratched windows (revealed)", true, 1);
    stone_row("Owned stones fully opened (revealed)", true, 2);

    // The number of kinds comes from the blueprint library and is not cut to the sheet's width,
    // unlike the stone rows. With six kinds the row of 200 px tiles ends at 24 + 6 * 200 + 5 * 14
    // = 1294, just inside the right margin of a 1320 px sheet.
    const int kinds = int(lm::CraftBlueprintLibrary::blueprint_count());
    auto jewelry_row = [&](const std::string& title, int64_t seed, bool snapshot, Vec2f tile = JEWEL_CARD) {
        caption(*screen, title, Vec2f(MARGIN, y));
        y += 26;
        auto stone = generated(seed);
        stone->force_open();
        for (int k = 0; k < kinds; ++k) {
            auto piece = std::make_shared<lm::JewelryData>(
                lm::JewelryData::create_from_stone(*stone, k, Vec2f(0.5f, 0.5f), 0.8, 0.0, 1, 1.0));
            // The piece is cut from the stone first and loses only its stone dictionary
            // afterwards, so the rest of its data matches the piece of the same kind in the first
            // jewelry row.
            if (snapshot) piece->source_stone_dict = eng::Json::object();
            auto* view = card<lm::JewelryThumbnailView>(*screen, Vec2f(MARGIN + k * (tile.x + GAP), y), tile);
            view->set_jewelry(piece);
        }
        y += tile.y + GAP;
    };
    jewelry_row("Jewelry of the six kinds, cut from stone 100", 100, false);
    jewelry_row("Jewelry of the six kinds, cut from stone 2024", 2024, false);
    jewelry_row("Snapshot bakes: pieces without a stone dictionary (stone 100)", 100, true);
    // With this row the content ends at 24 + 3 * 160 + 3 * 172 + 240 = 1260, which fits the
    // default height of 1330.
    jewelry_row("Large tiles, stone 31337", 31337, false, Vec2f(200, 200));

    // The frames must run after the last row is added and before rendering, so that the tree has
    // processed every card.
    for (int i = 0; i < 3; ++i) tree.run_frame();
    eng::ScreenRenderer renderer(tree);
    renderer.render(true);
    if (!renderer.write_png(out)) {
        std::fprintf(stderr, "thumbnail_sheet: could not write %s\n", out.c_str());
        return EXIT_FAILED;
    }
    eng::FileSystem::remove_file(out + ".bak");
    std::printf("%s\n", out.c_str());
    return EXIT_OK;
}
