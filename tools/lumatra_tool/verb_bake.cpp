// `bake silhouettes [--out DIR]`: cuts the 32 variant silhouettes from the generator's own outlines
// and writes them as 256x192 PNGs (opaque white inside, transparent outside) under DIR, by default
// the resource root's assets/stone/variant_masks. A grid pixel is inside exactly when its centre lies
// inside the variant's polar outline, so baked and outline-built scratch masks agree. Files whose
// bytes would not change are left alone. Prints a JSON summary.
#include <cstdio>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/image.h"
#include "engine/core/json_reader.h"
#include "engine/core/png_codec.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_variant_mask_library.h"
#include "tool_verbs.h"

namespace {

using lm::StoneVariantMaskLibrary;

eng::Image silhouette_image(int64_t variant_index) {
    const int64_t w = StoneVariantMaskLibrary::MASK_WIDTH;
    const int64_t h = StoneVariantMaskLibrary::MASK_HEIGHT;
    // A stone without a scratch mask answers inside tests from its outline.
    lm::StoneData outline;
    outline.outline_radii = lm::StoneGenerator::outline_radii_for_variant(variant_index);
    eng::Image image(w, h, eng::PixelFormat::RGBA8);
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            const eng::Vec2f uv(static_cast<float>((static_cast<double>(x) + 0.5) / static_cast<double>(w)),
                                static_cast<float>((static_cast<double>(y) + 0.5) / static_cast<double>(h)));
            const bool inside = outline.is_inside_mask(uv);
            image.set_pixel(x, y, inside ? eng::Rgba8{255, 255, 255, 255} : eng::Rgba8{0, 0, 0, 0});
        }
    }
    return image;
}

int bake_silhouettes(const std::string& out_dir) {
    if (!eng::FileSystem::make_dirs(out_dir)) {
        std::fprintf(stderr, "lumatra-tool bake: cannot create %s\n", out_dir.c_str());
        return tool::EXIT_FAILED;
    }
    eng::Json written = eng::Json::array();
    eng::Json unchanged = eng::Json::array();
    for (int64_t i = 0; i < StoneVariantMaskLibrary::VARIANT_COUNT; ++i) {
        const std::string relative = StoneVariantMaskLibrary::mask_path(i);
        const std::string name = relative.substr(relative.rfind('/') + 1);
        const std::string path = eng::FileSystem::join(out_dir, name);
        const std::vector<uint8_t> bytes = eng::PngCodec::encode(silhouette_image(i));
        if (bytes.empty()) {
            std::fprintf(stderr, "lumatra-tool bake: could not encode %s\n", name.c_str());
            return tool::EXIT_FAILED;
        }
        const auto old = eng::FileSystem::read_bytes(path);
        if (old && *old == bytes) {
            unchanged.push_back(name);
            continue;
        }
        if (!eng::FileSystem::atomic_write(path, std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "lumatra-tool bake: could not write %s\n", path.c_str());
            return tool::EXIT_FAILED;
        }
        // The old picture is generated data that the baker can always make again; keep no copy.
        eng::FileSystem::remove_file(path + ".bak");
        written.push_back(name);
    }
    eng::Json summary = eng::Json::object();
    summary["out"] = out_dir;
    summary["written"] = written;
    summary["unchanged"] = unchanged;
    std::printf("%s\n", summary.dump(2).c_str());
    return tool::EXIT_OK;
}

int run_bake(const std::vector<std::string>& args) {
    tool::ToolArgs options(args);
    bool out_given = false;
    for (const auto& a : args) {
        if (a == "--out" || a.rfind("--out=", 0) == 0) out_given = true;
    }
    std::string out_dir;
    if (!options.take_value("--out", out_dir) && out_given) {
        std::fprintf(stderr, "lumatra-tool bake: --out needs a folder\n");
        return tool::EXIT_BAD_ARGS;
    }
    std::string unknown;
    if (options.has_unknown_option(unknown)) {
        std::fprintf(stderr, "lumatra-tool bake: unknown option %s\n", unknown.c_str());
        return tool::EXIT_BAD_ARGS;
    }
    const std::vector<std::string>& rest = options.rest();
    if (rest.size() != 1 || rest.front() != "silhouettes") {
        std::fprintf(stderr, "lumatra-tool bake: say what to bake (silhouettes)\n");
        return tool::EXIT_BAD_ARGS;
    }
    if (out_dir.empty()) {
        out_dir = eng::FileSystem::resource_path(StoneVariantMaskLibrary::MASK_DIR);
    } else {
        const std::string absolute = eng::FileSystem::normalize(out_dir);
        if (!absolute.empty()) out_dir = absolute;
    }
    return bake_silhouettes(out_dir);
}

const tool::ToolVerbRegistration registration({
    "bake",
    "bake silhouettes [--out DIR]",
    "write the 32 variant silhouettes cut from the generated outlines",
    run_bake,
});

}  // namespace
