// `bake silhouettes [--out DIR]`: cuts the 32 variant silhouettes from the generator's own outlines
// and writes them as 256x192 PNGs (opaque white inside, transparent outside) under DIR, by default
// the resource root's assets/stone/variant_masks. A grid pixel is inside exactly when its centre lies
// inside the variant's polar outline, so baked and outline-built scratch masks agree.
// `bake stone-art [--out DIR] [--check] [--contact-sheet DIR]`: the coverage masks, crack lines, jade
// sprites and bases, shell variants, edge tile and scratch effects (see stone_art_catalog.h) under DIR,
// by default the resource root. --check writes nothing and fails when a shipped file differs from its
// bake; --contact-sheet also writes review sheets of every family into its folder.
// `bake jewelry-art [--out DIR] [--check]`: the product, mask and light pictures of every blueprint of the
// catalogue, drawn from its collider, under the paths the blueprints name (see jewelry_product_art.h).
// Files whose bytes would not change are left alone. Prints a JSON summary.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/image.h"
#include "engine/core/json_reader.h"
#include "engine/core/png_codec.h"
#include "jewelry_art/jewelry_product_art.h"
#include "stone_art/contact_sheet.h"
#include "stone_art/stone_art_catalog.h"
#include "systems/runtime/craft_blueprint_library.h"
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

// Writes bytes at path unless it already holds them; answers false on a failed write.
bool write_if_changed(const std::string& path, const std::vector<uint8_t>& bytes, bool& changed) {
    changed = false;
    const auto old = eng::FileSystem::read_bytes(path);
    if (old && *old == bytes) return true;
    if (!eng::FileSystem::make_dirs(eng::FileSystem::parent_dir(path)) ||
        !eng::FileSystem::atomic_write(path, std::string(bytes.begin(), bytes.end()))) {
        return false;
    }
    // The old file is generated data that the baker can always make again; keep no copy.
    eng::FileSystem::remove_file(path + ".bak");
    changed = true;
    return true;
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
        bool changed = false;
        if (!write_if_changed(path, bytes, changed)) {
            std::fprintf(stderr, "lumatra-tool bake: could not write %s\n", path.c_str());
            return tool::EXIT_FAILED;
        }
        (changed ? written : unchanged).push_back(name);
    }
    eng::Json summary = eng::Json::object();
    summary["out"] = out_dir;
    summary["written"] = written;
    summary["unchanged"] = unchanged;
    std::printf("%s\n", summary.dump(2).c_str());
    return tool::EXIT_OK;
}

// Bakes every catalogue entry, spread over a few threads: each picture is independent of the others.
std::vector<std::vector<uint8_t>> bake_catalogue() {
    const auto& entries = art::StoneArtCatalog::entries();
    std::vector<std::vector<uint8_t>> baked(entries.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < entries.size(); i = next++) baked[i] = art::StoneArtCatalog::bake(entries[i]);
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    return baked;
}

// Writes (or with check, compares) baked files under out_dir and fills the summary's lists; answers the
// exit code.
int store_baked_files(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                      const std::string& out_dir, bool check, eng::Json& summary) {
    eng::Json written = eng::Json::array();
    eng::Json unchanged = eng::Json::array();
    eng::Json differ = eng::Json::array();
    eng::Json missing = eng::Json::array();
    for (const auto& [relative, bytes] : files) {
        if (bytes.empty()) {
            std::fprintf(stderr, "lumatra-tool bake: could not encode %s\n", relative.c_str());
            return tool::EXIT_FAILED;
        }
        const std::string path = eng::FileSystem::join(out_dir, relative);
        if (check) {
            const auto old = eng::FileSystem::read_bytes(path);
            if (!old) {
                std::fprintf(stderr, "lumatra-tool bake: %s is missing\n", relative.c_str());
                missing.push_back(relative);
            } else if (*old != bytes) {
                std::fprintf(stderr, "lumatra-tool bake: %s differs from its bake\n", relative.c_str());
                differ.push_back(relative);
            }
            continue;
        }
        bool changed = false;
        if (!write_if_changed(path, bytes, changed)) {
            std::fprintf(stderr, "lumatra-tool bake: could not write %s\n", path.c_str());
            return tool::EXIT_FAILED;
        }
        (changed ? written : unchanged).push_back(relative);
    }
    summary["out"] = out_dir;
    if (check) {
        summary["checked"] = files.size();
        summary["differ"] = differ;
        summary["missing"] = missing;
    } else {
        summary["written"] = written;
        summary["unchanged"] = unchanged;
    }
    return differ.empty() && missing.empty() ? tool::EXIT_OK : tool::EXIT_FAILED;
}

int bake_stone_art(const std::string& out_dir, bool check, const std::string& sheet_dir) {
    const auto& entries = art::StoneArtCatalog::entries();
    std::vector<std::vector<uint8_t>> baked = bake_catalogue();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (size_t i = 0; i < entries.size(); ++i) files.emplace_back(entries[i].path, std::move(baked[i]));
    eng::Json summary = eng::Json::object();
    const int code = store_baked_files(files, out_dir, check, summary);
    if (summary.empty()) return code;
    if (!sheet_dir.empty()) {
        std::vector<std::string> sheets;
        if (!art::ContactSheet::write_all(sheet_dir, sheets)) {
            std::fprintf(stderr, "lumatra-tool bake: could not write the contact sheets to %s\n", sheet_dir.c_str());
            return tool::EXIT_FAILED;
        }
        summary["contact_sheets"] = sheets;
    }
    std::printf("%s\n", summary.dump(2).c_str());
    return code;
}

int bake_jewelry_art(const std::string& out_dir, bool check) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (auto& file : art::JewelryProductArt::bake_catalogue()) files.emplace_back(file.path, std::move(file.bytes));
    if (files.empty()) {
        std::fprintf(stderr, "lumatra-tool bake: no blueprint of %s names product pictures\n",
                     lm::CraftBlueprintLibrary::CONFIG_PATH);
        return tool::EXIT_FAILED;
    }
    eng::Json summary = eng::Json::object();
    const int code = store_baked_files(files, out_dir, check, summary);
    if (!summary.empty()) std::printf("%s\n", summary.dump(2).c_str());
    return code;
}

std::string absolute_or_given(const std::string& dir) {
    const std::string absolute = eng::FileSystem::normalize(dir);
    return absolute.empty() ? dir : absolute;
}

int run_bake(const std::vector<std::string>& args) {
    tool::ToolArgs options(args);
    auto given = [&](const std::string& name) {
        for (const auto& a : args) {
            if (a == name || a.rfind(name + "=", 0) == 0) return true;
        }
        return false;
    };
    std::string out_dir;
    if (!options.take_value("--out", out_dir) && given("--out")) {
        std::fprintf(stderr, "lumatra-tool bake: --out needs a folder\n");
        return tool::EXIT_BAD_ARGS;
    }
    std::string sheet_dir;
    if (!options.take_value("--contact-sheet", sheet_dir) && given("--contact-sheet")) {
        std::fprintf(stderr, "lumatra-tool bake: --contact-sheet needs a folder\n");
        return tool::EXIT_BAD_ARGS;
    }
    const bool check = options.take_flag("--check");
    std::string unknown;
    if (options.has_unknown_option(unknown)) {
        std::fprintf(stderr, "lumatra-tool bake: unknown option %s\n", unknown.c_str());
        return tool::EXIT_BAD_ARGS;
    }
    const std::vector<std::string>& rest = options.rest();
    const std::string what = rest.size() == 1 ? rest.front() : "";
    if (what != "silhouettes" && what != "stone-art" && what != "jewelry-art") {
        std::fprintf(stderr, "lumatra-tool bake: say what to bake (silhouettes, stone-art or jewelry-art)\n");
        return tool::EXIT_BAD_ARGS;
    }
    if (what == "silhouettes") {
        if (check || !sheet_dir.empty()) {
            std::fprintf(stderr, "lumatra-tool bake: --check and --contact-sheet go with stone-art\n");
            return tool::EXIT_BAD_ARGS;
        }
        out_dir = out_dir.empty() ? eng::FileSystem::resource_path(StoneVariantMaskLibrary::MASK_DIR)
                                  : absolute_or_given(out_dir);
        return bake_silhouettes(out_dir);
    }
    out_dir = out_dir.empty() ? eng::FileSystem::resource_root() : absolute_or_given(out_dir);
    if (what == "jewelry-art") {
        if (!sheet_dir.empty()) {
            std::fprintf(stderr, "lumatra-tool bake: --contact-sheet goes with stone-art\n");
            return tool::EXIT_BAD_ARGS;
        }
        return bake_jewelry_art(out_dir, check);
    }
    return bake_stone_art(out_dir, check, sheet_dir.empty() ? "" : absolute_or_given(sheet_dir));
}

const tool::ToolVerbRegistration registration({
    "bake",
    "bake silhouettes|stone-art|jewelry-art [--out DIR] [--check] [--contact-sheet DIR]",
    "write the variant silhouettes, the stone art (masks, sprites, shells, effects) or the jewelry product art",
    run_bake,
});

}  // namespace
