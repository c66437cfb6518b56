// `render stone --seed N [--index I] [--scratch R] [--size WxH] --out F.png`: draws the stone the
// generator makes for seed N and market slot I with the stone renderers, the fraction R (0..1) of its area
// scratched open by a fixed pattern of brush strokes drawn from the seed, as the stone view shows it while
// the player scratches (painted windows over the live gate) or, once it is fully open, through its opened
// mask. Writes a PNG with a transparent background (512x384 by default) and prints a JSON summary.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/core/png_codec.h"
#include "engine/platform/launch_options.h"
#include "engine/ui/render_target.h"
#include "render/scratch_mask_painter.h"
#include "render/stone_picture.h"
#include "render/stone_texture_factory.h"
#include "systems/runtime/stone_generator.h"
#include "stone_scratch_pattern.h"
#include "tool_verbs.h"

namespace {

constexpr const char* USAGE = "render stone --seed N [--index I] [--scratch R] [--size WxH] --out F.png";

// Reports a rejected command line on stderr and returns the exit code, so a check in run_render
// can refuse its input with one return statement. stdout stays free for the JSON summary.
int bad_args(const std::string& why) {
    std::fprintf(stderr, "lumatra-tool render: %s\nusage: lumatra-tool %s\n", why.c_str(), USAGE);
    return tool::EXIT_BAD_ARGS;
}

// Both sides are checked before either output is written, so a refused text leaves w and h as the
// caller set them.
bool parse_size(const std::string& text, int64_t& w, int64_t& h) {
    eng::Size2i size;
    if (!eng::LaunchOptions::parse_size(text, size)) return false;
    if (size.width > eng::RenderTarget::MAX_SIDE || size.height > eng::RenderTarget::MAX_SIDE) return false;
    w = size.width;
    h = size.height;
    return true;
}

int run_render(const std::vector<std::string>& args) {
    if (args.empty() || args.front() != "stone") return bad_args("the only drawing is `stone`");
    tool::ToolArgs options(std::vector<std::string>(args.begin() + 1, args.end()));
    bool bad = false;
    long long seed = 0;
    long long index = 0;
    const bool has_seed = options.take_int("--seed", seed, bad);
    // A missing --index is no error and leaves slot 0, so the return value is dropped here, while
    // the one for --seed is kept because a seed is required.
    options.take_int("--index", index, bad);
    if (bad) return bad_args("--seed and --index take whole numbers");
    if (!has_seed) return bad_args("--seed is required");
    std::string text;
    double fraction = 0.0;
    if (options.take_value("--scratch", text)) {
        char* end = nullptr;
        fraction = std::strtod(text.c_str(), &end);
        // strtod stops at the first character it cannot use, so the test on *end refuses text such
        // as "0.5x". Empty text needs its own test because end then already points at the
        // terminator. "nan" would pass both range comparisons, which are false for NaN, so
        // isfinite has to catch it.
        if (text.empty() || *end != '\0' || !std::isfinite(fraction) || fraction < 0.0 || fraction > 1.0)
            return bad_args("--scratch takes a fraction from 0 to 1");
    }
    int64_t width = 512;
    int64_t height = 384;
    if (options.take_value("--size", text) && !parse_size(text, width, height))
        return bad_args("--size takes WxH, each side 1 to 4096");
    std::string out;
    if (!options.take_value("--out", out) || out.empty()) return bad_args("--out names the PNG to write");
    std::string unknown;
    // Asked only after the last known option has been taken, because an option still left at this
    // point counts as unknown.
    if (options.has_unknown_option(unknown)) return bad_args("unknown option " + unknown);
    if (!options.rest().empty()) return bad_args("unexpected argument " + options.rest().front());

    lm::StoneData stone = lm::StoneGenerator::generate_stone(seed, index);
    // The arguments were well formed but the generated stone has no picture, so this ends with
    // EXIT_FAILED and not with EXIT_BAD_ARGS.
    if (!lm::StoneTextureFactory::variant_for_stone(&stone)) {
        std::fprintf(stderr, "lumatra-tool render: no shell picture for variant %lld\n",
                     static_cast<long long>(lm::StoneTextureFactory::variant_index_for_stone(&stone)));
        return tool::EXIT_FAILED;
    }
    // The mask keeps this size whatever --size says. Width and height go only to
    // StonePicture::render, so the output size does not change the strokes.
    eng::RenderTarget mask("ScratchMask", 512, 384);
    mask.set_clear_mode(eng::RenderTarget::ClearMode::NEVER);
    auto* painter = mask.make_child<lm::ScratchMaskPainter>();
    // A fraction of 1 opens the stone directly without painting a stroke, and 0 leaves it as
    // generated. Only values in between run the pattern, which works on both the stone and the
    // painter.
    if (fraction >= 1.0) {
        stone.force_open();
    } else if (fraction > 0.0) {
        tool::StoneScratchPattern::scratch(stone, fraction, *painter);
    }
    lm::StonePicture::Masks masks;
    const char* binding = "closed";
    // The choice follows the ratio the stone has now, not the requested fraction. With --scratch
    // 0.3 the binding is "live" as long as the strokes leave opened_ratio between 0 and 1.
    if (stone.opened_ratio >= 1.0) {
        masks = lm::StonePicture::logic_binding(stone);
        binding = "logic";
    } else if (stone.opened_ratio > 0.0) {
        // The strokes must be drawn into the target before its texture is bound for the picture.
        mask.render_now();
        masks = lm::StonePicture::live_binding(mask.texture());
        binding = "live";
    }
    const eng::Image picture = lm::StonePicture::render(stone, masks, width, height);
    const std::string path = eng::FileSystem::normalize(out);
    // If normalizing yields an empty path, the text given by the user is used unchanged.
    if (!eng::PngCodec::write_file(path.empty() ? out : path, picture)) {
        std::fprintf(stderr, "lumatra-tool render: cannot write %s\n", out.c_str());
        return tool::EXIT_FAILED;
    }
    eng::Json summary = eng::Json::object();
    summary["out"] = out;
    summary["seed"] = static_cast<int64_t>(seed);
    summary["index"] = static_cast<int64_t>(index);
    summary["variant"] = lm::StoneTextureFactory::variant_index_for_stone(&stone);
    summary["base_tier"] = stone.base_tier;
    summary["color_profile"] = stone.resolved_color_profile_id();
    eng::Json layers = eng::Json::array();
    for (const lm::StoneLayerData& layer : stone.layers) {
        // layout_type decides first. The subtype is read only for a layer that is neither crack
        // nor color band, and one that is not BO or DOU is printed as "nuo".
        const char* kind = layer.layout_type == lm::StoneLayerData::LayoutType::CRACK        ? "crack"
                           : layer.layout_type == lm::StoneLayerData::LayoutType::COLOR_BAND ? "color_band"
                           : layer.subtype == lm::StoneLayerData::SeedSubtype::BO           ? "bo"
                           : layer.subtype == lm::StoneLayerData::SeedSubtype::DOU          ? "dou"
                                                                                             : "nuo";
        layers.push_back(kind);
    }
    summary["layers"] = layers;
    // This is the ratio the stone reached, which can differ from the R that was asked for.
    summary["opened_ratio"] = stone.opened_ratio;
    summary["binding"] = binding;
    summary["width"] = width;
    summary["height"] = height;
    std::printf("%s\n", summary.dump().c_str());
    return tool::EXIT_OK;
}

// The constructor of this object registers the verb during static initialization, so no call in
// this code is needed to make `render` known.
const tool::ToolVerbRegistration registration({
    "render",
    USAGE,
    "draw a generated stone with the stone renderers to a PNG",
    run_render,
});

}  // namespace
