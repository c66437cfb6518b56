// `measure stones [--sheets DIR]`: how well the stone pictures read, measured on the stones the generator
// makes (slot 0 of seeds 1, 2, 3, ...), drawn with the stone renderers:
// - water families: the first 20 fully opened stones of each seed-water family (glass, waxy, bean; every
//   seed-water layer of the stone of that family) at 160x120, three features of the jade each (mean
//   luminance, local contrast, share of highlight pixels); a nearest-centroid classifier on the features
//   scaled by the training half's spread, trained on every other stone of each family and tested on the
//   rest, prints its confusion table;
// - lit windows: seeds 1 to 50 at 512x384 scratched to 0.4, the median luminance of the open window pixels
//   over the median of the rind pixels around them, per stone.
// --sheets also writes review sheets: seeds 1 to 12 at scratch 0, 0.4 and 1 ("stones.png") and the 60
// family stones at 160x120 ("families.png", two rows per family). Prints a JSON summary, and the table
// and the window light readably on the error stream.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/frame_time_log.h"
#include "engine/core/json_reader.h"
#include "engine/core/png_codec.h"
#include "engine/ui/render_target.h"
#include "render/scratch_mask_painter.h"
#include "render/stone_picture.h"
#include "systems/runtime/stone_generator.h"
#include "stone_scratch_pattern.h"
#include "tool_verbs.h"

namespace {

using lm::StoneData;
using lm::StoneLayerData;

constexpr const char* USAGE = "measure stones [--sheets DIR] | measure frames FILE";
constexpr int64_t GRID_W = 256;  // the logical scratch grid
constexpr int64_t GRID_H = 192;
constexpr int FAMILIES = 3;
constexpr int PER_FAMILY = 20;
constexpr int64_t MAX_SEED = 20000;
const char* const FAMILY_NAMES[FAMILIES] = {"glass", "waxy", "bean"};

int bad_args(const std::string& why) {
    std::fprintf(stderr, "lumatra-tool measure: %s\nusage: lumatra-tool %s\n", why.c_str(), USAGE);
    return tool::EXIT_BAD_ARGS;
}

double luma(const eng::Rgba8& p) { return (0.299 * p.r + 0.587 * p.g + 0.114 * p.b) / 255.0; }

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    return v[mid];
}

// City-block distance on the scratch grid from every cell to the nearest cell where `source` is true
// (two passes); cells never reached keep a large value.
std::vector<int> grid_distance(const std::vector<bool>& source) {
    const int big = 1 << 20;
    std::vector<int> d(source.size(), big);
    for (size_t i = 0; i < source.size(); ++i)
        if (source[i]) d[i] = 0;
    for (int64_t y = 0; y < GRID_H; ++y) {
        for (int64_t x = 0; x < GRID_W; ++x) {
            int& here = d[static_cast<size_t>(y * GRID_W + x)];
            if (x > 0) here = std::min(here, d[static_cast<size_t>(y * GRID_W + x - 1)] + 1);
            if (y > 0) here = std::min(here, d[static_cast<size_t>((y - 1) * GRID_W + x)] + 1);
        }
    }
    for (int64_t y = GRID_H - 1; y >= 0; --y) {
        for (int64_t x = GRID_W - 1; x >= 0; --x) {
            int& here = d[static_cast<size_t>(y * GRID_W + x)];
            if (x + 1 < GRID_W) here = std::min(here, d[static_cast<size_t>(y * GRID_W + x + 1)] + 1);
            if (y + 1 < GRID_H) here = std::min(here, d[static_cast<size_t>((y + 1) * GRID_W + x)] + 1);
        }
    }
    return d;
}

// Grid distance to the nearest cell outside the stone.
std::vector<int> depth_inside(const StoneData& stone) {
    std::vector<bool> outside(static_cast<size_t>(GRID_W * GRID_H));
    for (size_t i = 0; i < outside.size(); ++i) outside[i] = i >= stone.scratchable_mask.size() || stone.scratchable_mask[i] == 0;
    return grid_distance(outside);
}

// The grid cell under picture pixel (x, y) of a w x h picture.
size_t cell_of(int64_t x, int64_t y, int64_t w, int64_t h) {
    const int64_t gx = std::min(GRID_W - 1, x * GRID_W / w);
    const int64_t gy = std::min(GRID_H - 1, y * GRID_H / h);
    return static_cast<size_t>(gy * GRID_W + gx);
}

int family_of(const StoneData& stone) {
    int family = -1;
    for (const StoneLayerData& layer : stone.layers) {
        if (layer.layout_type != StoneLayerData::LayoutType::SEED_WATER) continue;
        const int f = layer.subtype == StoneLayerData::SeedSubtype::BO    ? 0
                      : layer.subtype == StoneLayerData::SeedSubtype::DOU ? 2
                                                                          : 1;
        if (family >= 0 && family != f) return -1;
        family = f;
    }
    return family;
}

using Features = std::array<double, 3>;

// Mean luminance, local contrast (mean distance of a pixel from its 3x3 neighbourhood's mean) and the
// share of highlight pixels (luminance 0.8 or more and at least 0.06 above their 7x7 neighbourhood's
// mean), over the jade well inside the rim.
Features jade_features(const eng::Image& picture, const std::vector<int>& depth) {
    const int64_t w = picture.width();
    const int64_t h = picture.height();
    // 14 px of the 512-wide stone: the 9 px rim and its soft inner edge.
    const int min_depth = 7;
    std::vector<double> lum(static_cast<size_t>(w * h));
    std::vector<bool> jade(lum.size());
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y * w + x);
            lum[i] = luma(picture.get_pixel(x, y));
            jade[i] = depth[cell_of(x, y, w, h)] >= min_depth;
        }
    }
    double sum = 0.0;
    int64_t n = 0;
    for (size_t i = 0; i < lum.size(); ++i) {
        if (!jade[i]) continue;
        sum += lum[i];
        ++n;
    }
    const double mean = n > 0 ? sum / static_cast<double>(n) : 0.0;
    // Box sums for the 7x7 neighbourhood a highlight stands out of.
    std::vector<double> box(static_cast<size_t>((w + 1) * (h + 1)), 0.0);
    auto at = [&](int64_t x, int64_t y) -> double& { return box[static_cast<size_t>(y * (w + 1) + x)]; };
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) at(x + 1, y + 1) = lum[static_cast<size_t>(y * w + x)] + at(x, y + 1) + at(x + 1, y) - at(x, y);
    auto box_mean = [&](int64_t x, int64_t y, int64_t r) {
        const int64_t x0 = std::max<int64_t>(0, x - r), y0 = std::max<int64_t>(0, y - r);
        const int64_t x1 = std::min(w, x + r + 1), y1 = std::min(h, y + r + 1);
        return (at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0)) / static_cast<double>((x1 - x0) * (y1 - y0));
    };
    double contrast = 0.0;
    int64_t nc = 0;
    int64_t bright = 0;
    for (int64_t y = 1; y + 1 < h; ++y) {
        for (int64_t x = 1; x + 1 < w; ++x) {
            const size_t i = static_cast<size_t>(y * w + x);
            if (!jade[i]) continue;
            bright += lum[i] >= std::max(0.8, box_mean(x, y, 3) + 0.06);
            bool whole = true;
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dx = -1; dx <= 1; ++dx) whole = whole && jade[static_cast<size_t>((y + dy) * w + x + dx)];
            if (!whole) continue;
            contrast += std::fabs(lum[i] - box_mean(x, y, 1));
            ++nc;
        }
    }
    return {mean, nc > 0 ? contrast / static_cast<double>(nc) : 0.0, n > 0 ? static_cast<double>(bright) / static_cast<double>(n) : 0.0};
}

// Median luminance of the open window pixels and of the closed rind within 12 grid cells (24 px) of them,
// both kept 4 cells clear of the window's soft edge and 7 cells inside the stone.
struct WindowLight {
    double window = 0.0;
    double rind = 0.0;
};

WindowLight window_light(const eng::Image& picture, const StoneData& stone, const eng::Image& painted) {
    const std::vector<int> depth = depth_inside(stone);
    std::vector<bool> opened(static_cast<size_t>(GRID_W * GRID_H)), closed(opened.size());
    for (size_t i = 0; i < opened.size(); ++i) {
        opened[i] = i < stone.opened_mask.size() && stone.opened_mask[i] != 0;
        closed[i] = !opened[i];
    }
    const std::vector<int> to_open = grid_distance(opened);
    const std::vector<int> to_closed = grid_distance(closed);
    std::vector<double> window, rind;
    const int64_t w = picture.width();
    const int64_t h = picture.height();
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            const size_t c = cell_of(x, y, w, h);
            if (depth[c] < 7) continue;
            const double l = luma(picture.get_pixel(x, y));
            if (to_closed[c] >= 4) {
                window.push_back(l);
            } else if (to_open[c] >= 4 && to_open[c] <= 12) {
                const int64_t px = x * painted.width() / w;
                const int64_t py = y * painted.height() / h;
                if (painted.get_pixel(px, py).r == 0) rind.push_back(l);
            }
        }
    }
    return {median(window), median(rind)};
}

struct Scratched {
    StoneData stone;
    eng::Image picture;
    eng::Image painted;
};

Scratched draw(int64_t seed, double fraction, int64_t width, int64_t height) {
    Scratched s{lm::StoneGenerator::generate_stone(seed, 0), {}, {}};
    eng::RenderTarget mask("ScratchMask", 512, 384);
    mask.set_clear_mode(eng::RenderTarget::ClearMode::NEVER);
    auto* painter = mask.make_child<lm::ScratchMaskPainter>();
    lm::StonePicture::Masks masks;
    if (fraction >= 1.0) {
        s.stone.force_open();
        masks = lm::StonePicture::logic_binding(s.stone);
    } else if (fraction > 0.0) {
        tool::StoneScratchPattern::scratch(s.stone, fraction, *painter);
        mask.render_now();
        masks = lm::StonePicture::live_binding(mask.texture());
        s.painted = *mask.texture().image();
    }
    s.picture = lm::StonePicture::render(s.stone, masks, width, height);
    return s;
}

// Places pictures on a paper ground, over it with their alpha, in a grid of `columns`.
eng::Image sheet(const std::vector<eng::Image>& pictures, int64_t columns, int64_t cell_w, int64_t cell_h) {
    const int64_t gap = 8;
    const int64_t rows = (static_cast<int64_t>(pictures.size()) + columns - 1) / columns;
    eng::Image out(gap + columns * (cell_w + gap), gap + rows * (cell_h + gap), eng::PixelFormat::RGBA8);
    out.fill(eng::Rgba8{237, 230, 214, 255});
    for (size_t k = 0; k < pictures.size(); ++k) {
        const int64_t ox = gap + static_cast<int64_t>(k) % columns * (cell_w + gap);
        const int64_t oy = gap + static_cast<int64_t>(k) / columns * (cell_h + gap);
        const eng::Image& p = pictures[k];
        for (int64_t y = 0; y < std::min(cell_h, p.height()); ++y) {
            for (int64_t x = 0; x < std::min(cell_w, p.width()); ++x) {
                const eng::Rgba8 s = p.get_pixel(x, y);
                eng::Rgba8 d = out.get_pixel(ox + x, oy + y);
                auto over = [&](uint8_t a, uint8_t b) {
                    return static_cast<uint8_t>(std::lround((a * s.a + b * (255 - s.a)) / 255.0));
                };
                d = eng::Rgba8{over(s.r, d.r), over(s.g, d.g), over(s.b, d.b), 255};
                out.set_pixel(ox + x, oy + y, d);
            }
        }
    }
    return out;
}

eng::Json features_json(const Features& f) {
    eng::Json j = eng::Json::array();
    for (double v : f) j.push_back(std::round(v * 10000.0) / 10000.0);
    return j;
}

// The figures of a game's --frame-log: frame-time percentiles, the frames over 33 ms outside the loading
// screen and the run intro, the peak memory and the time from the launch to the lobby.
int measure_frames(const std::vector<std::string>& args) {
    if (args.size() != 2) return bad_args("measure frames takes one frame log");
    const std::optional<std::string> text = eng::FileSystem::read_file(args[1]);
    if (!text) {
        std::fprintf(stderr, "lumatra-tool measure: cannot read %s\n", args[1].c_str());
        return tool::EXIT_FAILED;
    }
    std::string error;
    const std::optional<eng::FrameTimeLog> log = eng::FrameTimeLog::parse(*text, error);
    if (!log) {
        std::fprintf(stderr, "lumatra-tool measure: %s: %s\n", args[1].c_str(), error.c_str());
        return tool::EXIT_FAILED;
    }
    constexpr double SLOW_FRAME_MS = 33.0;
    const eng::FrameTimeLog::Summary s = log->summarize(SLOW_FRAME_MS, {"loading", "intro"}, "lobby");
    eng::Json out = eng::Json::object();
    out["frames"] = static_cast<int64_t>(s.frames);
    out["p50_ms"] = s.p50_ms;
    out["p95_ms"] = s.p95_ms;
    out["max_ms"] = s.max_ms;
    out["max_ms_outside_loading_and_intro"] = s.max_counted_ms;
    out["frames_over_33ms_outside_loading_and_intro"] = static_cast<int64_t>(s.over_limit);
    out["peak_memory_mb"] = static_cast<double>(s.peak_rss_kb) / 1024.0;
    out["start_to_lobby_ms"] = s.first_shown_ms ? eng::Json(*s.first_shown_ms) : eng::Json();
    std::printf("%s\n", out.dump().c_str());
    return tool::EXIT_OK;
}

int run_measure(const std::vector<std::string>& args) {
    if (!args.empty() && args.front() == "frames") return measure_frames(args);
    if (args.empty() || args.front() != "stones") return bad_args("the measures are `stones` and `frames`");
    tool::ToolArgs options(std::vector<std::string>(args.begin() + 1, args.end()));
    std::string sheets;
    if (options.take_value("--sheets", sheets) && sheets.empty()) return bad_args("--sheets names a folder");
    std::string unknown;
    if (options.has_unknown_option(unknown)) return bad_args("unknown option " + unknown);
    if (!options.rest().empty()) return bad_args("unexpected argument " + options.rest().front());

    // Water families.
    std::vector<int64_t> seeds[FAMILIES];
    std::vector<Features> features[FAMILIES];
    std::vector<eng::Image> family_pictures[FAMILIES];
    for (int64_t seed = 1; seed <= MAX_SEED; ++seed) {
        const StoneData probe = lm::StoneGenerator::generate_stone(seed, 0);
        const int f = family_of(probe);
        if (f < 0 || static_cast<int>(seeds[f].size()) >= PER_FAMILY) continue;
        const Scratched s = draw(seed, 1.0, 160, 120);
        seeds[f].push_back(seed);
        features[f].push_back(jade_features(s.picture, depth_inside(s.stone)));
        if (!sheets.empty()) family_pictures[f].push_back(s.picture);
        bool done = true;
        for (const auto& list : seeds) done = done && static_cast<int>(list.size()) >= PER_FAMILY;
        if (done) break;
    }
    for (const auto& list : seeds) {
        if (static_cast<int>(list.size()) < PER_FAMILY) {
            std::fprintf(stderr, "lumatra-tool measure: %zu, %zu and %zu stones of the water families below seed %lld, %d wanted\n",
                         seeds[0].size(), seeds[1].size(), seeds[2].size(), static_cast<long long>(MAX_SEED), PER_FAMILY);
            return tool::EXIT_FAILED;
        }
    }
    // Even places train, odd places test; features are scaled by the training spread.
    Features mean{}, spread{};
    int64_t trained = 0;
    for (const auto& list : features)
        for (size_t i = 0; i < list.size(); i += 2, ++trained)
            for (int k = 0; k < 3; ++k) mean[static_cast<size_t>(k)] += list[i][static_cast<size_t>(k)];
    for (double& v : mean) v /= static_cast<double>(trained);
    for (const auto& list : features)
        for (size_t i = 0; i < list.size(); i += 2)
            for (size_t k = 0; k < 3; ++k) spread[k] += std::pow(list[i][k] - mean[k], 2);
    for (double& v : spread) v = std::max(1e-9, std::sqrt(v / static_cast<double>(trained)));
    auto scaled = [&](const Features& f) {
        Features s;
        for (size_t k = 0; k < 3; ++k) s[k] = (f[k] - mean[k]) / spread[k];
        return s;
    };
    Features centroid[FAMILIES] = {};
    for (int f = 0; f < FAMILIES; ++f) {
        int64_t n = 0;
        for (size_t i = 0; i < features[f].size(); i += 2, ++n) {
            const Features s = scaled(features[f][i]);
            for (size_t k = 0; k < 3; ++k) centroid[f][k] += s[k];
        }
        for (double& v : centroid[f]) v /= static_cast<double>(n);
    }
    int confusion[FAMILIES][FAMILIES] = {};
    int right = 0, tested = 0;
    for (int f = 0; f < FAMILIES; ++f) {
        for (size_t i = 1; i < features[f].size(); i += 2) {
            const Features s = scaled(features[f][i]);
            int best = 0;
            double best_d = 1e300;
            for (int g = 0; g < FAMILIES; ++g) {
                double d = 0.0;
                for (size_t k = 0; k < 3; ++k) d += std::pow(s[k] - centroid[g][k], 2);
                if (d < best_d) {
                    best_d = d;
                    best = g;
                }
            }
            ++confusion[f][best];
            right += best == f;
            ++tested;
        }
    }

    // Lit windows.
    std::vector<double> ratios;
    eng::Json per_stone = eng::Json::array();
    int lit = 0;
    std::vector<eng::Image> stone_pictures;
    for (int64_t seed = 1; seed <= 50; ++seed) {
        const Scratched s = draw(seed, 0.4, 512, 384);
        const WindowLight light = window_light(s.picture, s.stone, s.painted);
        const double ratio = light.rind > 0.0 ? light.window / light.rind : 0.0;
        ratios.push_back(ratio);
        lit += ratio >= 1.3;
        per_stone.push_back(std::round(ratio * 1000.0) / 1000.0);
    }

    std::fprintf(stderr, "water family at 160x120 (rows: true, columns: judged)\n%-6s", "");
    for (const char* name : FAMILY_NAMES) std::fprintf(stderr, " %6s", name);
    std::fprintf(stderr, "\n");
    for (int f = 0; f < FAMILIES; ++f) {
        std::fprintf(stderr, "%-6s", FAMILY_NAMES[f]);
        for (int g = 0; g < FAMILIES; ++g) std::fprintf(stderr, " %6d", confusion[f][g]);
        std::fprintf(stderr, "\n");
    }
    std::fprintf(stderr, "right %d of %d (%.0f %%)\n", right, tested, 100.0 * right / std::max(1, tested));
    std::fprintf(stderr, "window over rind luminance at scratch 0.4, seeds 1-50: median %.3f, lowest %.3f, %d of 50 at 1.3 or more\n",
                median(ratios), *std::min_element(ratios.begin(), ratios.end()), lit);

    if (!sheets.empty()) {
        if (!eng::FileSystem::make_dirs(sheets)) {
            std::fprintf(stderr, "lumatra-tool measure: cannot create %s\n", sheets.c_str());
            return tool::EXIT_FAILED;
        }
        for (int64_t seed = 1; seed <= 12; ++seed)
            for (double fraction : {0.0, 0.4, 1.0}) stone_pictures.push_back(draw(seed, fraction, 256, 192).picture);
        std::vector<eng::Image> all;
        for (const auto& list : family_pictures) all.insert(all.end(), list.begin(), list.end());
        const bool ok = eng::PngCodec::write_file(eng::FileSystem::join(sheets, "stones.png"), sheet(stone_pictures, 6, 256, 192)) &&
                        eng::PngCodec::write_file(eng::FileSystem::join(sheets, "families.png"), sheet(all, 10, 160, 120));
        if (!ok) {
            std::fprintf(stderr, "lumatra-tool measure: cannot write the sheets in %s\n", sheets.c_str());
            return tool::EXIT_FAILED;
        }
    }

    eng::Json summary = eng::Json::object();
    eng::Json families = eng::Json::object();
    for (int f = 0; f < FAMILIES; ++f) {
        eng::Json fam = eng::Json::object();
        eng::Json seed_list = eng::Json::array();
        eng::Json feature_list = eng::Json::array();
        eng::Json row = eng::Json::array();
        for (int64_t s : seeds[f]) seed_list.push_back(s);
        for (const Features& x : features[f]) feature_list.push_back(features_json(x));
        for (int g = 0; g < FAMILIES; ++g) row.push_back(confusion[f][g]);
        fam["seeds"] = seed_list;
        fam["features"] = feature_list;
        fam["judged"] = row;
        families[FAMILY_NAMES[f]] = fam;
    }
    summary["families"] = families;
    summary["right"] = right;
    summary["tested"] = tested;
    summary["window_rind_ratio"] = per_stone;
    summary["window_rind_median"] = median(ratios);
    summary["lit_stones"] = lit;
    std::printf("%s\n", summary.dump().c_str());
    return tool::EXIT_OK;
}

const tool::ToolVerbRegistration registration({
    "measure",
    USAGE,
    "how well the stone pictures read (a water-family confusion table and the window light), or a game's frame log",
    run_measure,
});

}  // namespace
