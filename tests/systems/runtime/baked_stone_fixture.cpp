/*
 * Builds a small resource tree on disk and points the engine at it for the length of one test. The
 * writers take the root as an argument and don't depend on the scope, so a test can lay out files
 * before or after the switch. Files that change after a library has loaded them need another reset
 * to be seen.
 */
#include "systems/runtime/baked_stone_fixture.h"

#include <filesystem>

#include "engine/core/file_system.h"
#include "engine/core/image.h"
#include "engine/core/png_codec.h"
#include "support/test_support.h"
#include "systems/runtime/stone_mask_library.h"
#include "systems/runtime/stone_variant_mask_library.h"

namespace lm::testing_fixture {

namespace {
// Both libraries hold static data read from the resource root, so they are dropped together;
// resetting one alone could mix data from two roots.
void reset_libraries() {
    StoneMaskLibrary::reset_for_tests();
    StoneVariantMaskLibrary::reset_for_tests();
}
}  // namespace

// The old root is read in the initialiser list, before the body overwrites it.
ResourceRootScope::ResourceRootScope(const std::string& dir) : _previous(eng::FileSystem::resource_root()) {
    eng::FileSystem::set_resource_root(dir);
    reset_libraries();
}

ResourceRootScope::~ResourceRootScope() {
    // The root goes back first and the reset follows, so that whatever loads next reads from the
    // restored root.
    eng::FileSystem::set_resource_root(_previous);
    reset_libraries();
}

void write_png(const std::string& root, const std::string& relative, int64_t width, int64_t height, const PixelFn& fn) {
    const std::string path = eng::FileSystem::join(root, relative);
    eng::FileSystem::make_dirs(eng::FileSystem::parent_dir(path));
    eng::Image image(width, height, eng::PixelFormat::RGBA8);
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            // The callback runs once per pixel, row by row from the top, so one that keeps state
            // can rely on that order.
            const Pixel p = fn(x, y);
            image.set_pixel(x, y, eng::Rgba8{p.r, p.g, p.b, p.a});
        }
    }
    eng::PngCodec::write_file(path, image);
}

void write_text(const std::string& root, const std::string& relative, const std::string& text) {
    const std::string path = eng::FileSystem::join(root, relative);
    eng::FileSystem::make_dirs(eng::FileSystem::parent_dir(path));
    eng::FileSystem::atomic_write(path, text);
}

void copy_fixture(const std::string& root, const std::string& fixture, const std::string& relative) {
    const std::string path = eng::FileSystem::join(root, relative);
    eng::FileSystem::make_dirs(eng::FileSystem::parent_dir(path));
    std::error_code ec;
    std::filesystem::copy_file(testing_support::fixture_path("stone/" + fixture), path,
                               std::filesystem::copy_options::overwrite_existing, ec);
}

void write_probe_set(const std::string& root, uint8_t mask_alpha) {
    for (const char* family : {"BoLi", "Nuo", "Dou", "Se"}) {
        // Yields names such as BoLi_00_128.png, with the size in the name matching the 128 by 128
        // image. Colour stays white, so alpha is what differs between probe sets.
        write_png(root, std::string(StoneMaskLibrary::MATRIX_DIR) + "/" + family + "_00_128.png", 128, 128,
                  [&](int64_t, int64_t) { return Pixel{255, 255, 255, mask_alpha}; });
    }
    copy_fixture(root, "Lie_00.json", std::string(StoneMaskLibrary::CRACK_DIR) + "/Lie_00.json");
}

}  // namespace lm::testing_fixture
