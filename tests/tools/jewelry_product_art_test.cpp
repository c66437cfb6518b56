// The shipped product pictures of every blueprint have the shape the mould cuts: the mask is opaque over
// the collider and clear outside it, the piece and its light share that silhouette, and the picture is
// centred on the mould's local origin.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/file_system.h"
#include "engine/core/png_codec.h"
#include "jewelry_art/jewelry_product_art.h"
#include "support/test_support.h"
#include "systems/runtime/craft_blueprint_library.h"

namespace {

using art::JewelryProductArt;
using lm::CraftBlueprintLibrary;

eng::Image shipped_picture(const std::string& relative) {
    return eng::PngCodec::read_file(eng::FileSystem::join(testing_support::source_dir(), relative),
                                    eng::PixelFormat::RGBA8);
}

TEST(JewelryProductArt, ShippedPicturesHaveTheColliderShapeOfTheirBlueprint) {
    // The shipped catalogue, read fresh from the source tree.
    struct ShippedCatalogue {
        std::string previous = eng::FileSystem::resource_root();
        ShippedCatalogue() {
            eng::FileSystem::set_resource_root(testing_support::source_dir());
            CraftBlueprintLibrary::reset_cache();
        }
        ~ShippedCatalogue() {
            eng::FileSystem::set_resource_root(previous);
            CraftBlueprintLibrary::reset_cache();
        }
    } catalogue;
    ASSERT_EQ(CraftBlueprintLibrary::blueprint_count(), 6);
    for (const auto& bp : CraftBlueprintLibrary::all_blueprints()) {
        SCOPED_TRACE(bp->display_name);
        const JewelryProductArt::Frame frame = JewelryProductArt::frame_for(*bp, CraftBlueprintLibrary::world_to_uv());
        const eng::Image mask = shipped_picture(bp->product_mask_texture_path);
        const eng::Image product = shipped_picture(bp->product_texture_path);
        const eng::Image light = shipped_picture(bp->product_light_texture_path);
        ASSERT_EQ(mask.width(), frame.width);
        ASSERT_EQ(mask.height(), frame.height);
        ASSERT_EQ(product.width(), frame.width);
        ASSERT_EQ(light.height(), frame.height);
        EXPECT_EQ(std::max(frame.width, frame.height), JewelryProductArt::LONG_SIDE);

        // A pixel whose centre and four points 1.5 pixels away lie on one side of the outline is fully in
        // or fully out; the local origin sits at the picture's centre.
        auto local = [&](double px, double py) {
            return eng::Vec2f(float((px - frame.width * 0.5) / frame.pixels_per_unit),
                              float((frame.height * 0.5 - py) / frame.pixels_per_unit));
        };
        int inside_count = 0, outside_count = 0, wrong = 0;
        for (int64_t y = 0; y < frame.height; y += 3) {
            for (int64_t x = 0; x < frame.width; x += 3) {
                int in = 0;
                const double cx = double(x) + 0.5, cy = double(y) + 0.5;
                const double probes[5][2] = {{0, 0}, {1.5, 0}, {-1.5, 0}, {0, 1.5}, {0, -1.5}};
                for (const auto& d : probes) in += bp->contains_local_point(local(cx + d[0], cy + d[1]), true) ? 1 : 0;
                const uint8_t alpha = mask.get_pixel(x, y).a;
                if (in == 5) {
                    ++inside_count;
                    wrong += alpha != 255;
                } else if (in == 0) {
                    ++outside_count;
                    wrong += alpha != 0;
                }
                EXPECT_EQ(product.get_pixel(x, y).a, alpha);
                EXPECT_EQ(mask.get_pixel(x, y).r, 255);
                if (alpha == 0) {
                    EXPECT_EQ(light.get_pixel(x, y).a, 0);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(inside_count, 1000);
        EXPECT_GT(outside_count, 200);
    }
}

}  // namespace
