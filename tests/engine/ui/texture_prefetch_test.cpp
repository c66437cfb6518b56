/*
 * Checks pictures that are loaded ahead of use: start() takes a list of paths, Texture::load()
 * picks up the waiting picture, and a first untinted draw through TextureSurfaceCache can use the
 * conversion that came with it. A prefetched load has to match a plain one in bytes, path and
 * error text. Prefetched pictures, mounted packs and file system roots are shared by the process,
 * so the fixture resets them before and after a test.
 */
#include "engine/ui/texture_prefetch.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/file_system.h"
#include "engine/core/png_codec.h"
#include "engine/core/resource_pack_mounts.h"
#include "engine/ui/texture_surface_cache.h"
#include "support/test_support.h"

namespace {

using eng::FileSystem;
using eng::Texture;
using eng::TexturePrefetch;

// Points the file system at temporary directories with two good pictures, which differ in size and
// shade, and one file that cannot be decoded. The former roots are remembered and put back at the
// end.
class PrefetchedTextures : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests use the same relative paths, so a picture or pack left by an earlier one could
        // answer for a file written here.
        TexturePrefetch::clear();
        eng::ResourcePackMounts::clear_for_tests();
        _previous_root = FileSystem::resource_root();
        _previous_user = FileSystem::user_data_dir();
        FileSystem::set_resource_root(root.path());
        FileSystem::set_user_data_dir_for_tests(user.path());
        FileSystem::make_dirs(root.file("pics"));
        picture(root.file("pics/a.png"), 3, 2, 40);
        picture(root.file("pics/b.png"), 5, 4, 90);
        root.write("pics/broken.png", "not a picture");
    }
    void TearDown() override {
        // Clearing comes first because it lets the worker finish; after that no read is under way
        // when the roots change and the temporary directories are removed.
        TexturePrefetch::clear();
        eng::ResourcePackMounts::clear_for_tests();
        FileSystem::set_resource_root(_previous_root);
        FileSystem::set_user_data_dir_for_tests(_previous_user);
    }
    static void picture(const std::string& path, int w, int h, uint8_t shade) {
        eng::Image image(w, h, eng::PixelFormat::RGBA8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.set_pixel(x, y, eng::Rgba8{shade, static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 30), 255});
        ASSERT_TRUE(eng::PngCodec::write_file(path, image));
    }
    // What a load gives with nothing prefetched.
    static Texture plain_load(const std::string& path, std::string* why = nullptr) {
        // Fails if a picture is still waiting for this path, since the load would then not be a
        // plain one to compare against.
        EXPECT_FALSE(TexturePrefetch::take(path));
        return Texture::load(path, why);
    }
    // The ASSERT macros need a function returning void, and a failure there leaves this helper but
    // not the calling test.
    static void expect_same_picture(const Texture& got, const Texture& want) {
        ASSERT_FALSE(got.is_null());
        ASSERT_FALSE(want.is_null());
        EXPECT_EQ(got.resource_path(), want.resource_path());
        EXPECT_EQ(got.image()->bytes(), want.image()->bytes());
        // Different ids show that two separate loads are compared, not one texture with itself.
        EXPECT_NE(got.id(), want.id());
    }

    testing_support::TempDir root, user, pack;
    std::string _previous_root, _previous_user;
};

TEST_F(PrefetchedTextures, ALoadTakesThePrefetchedPictureOnceAndMissingFilesAreNotPrefetched) {
    // Of the five entries the missing file, the empty path and the repeated a.png add nothing,
    // which leaves two pending.
    TexturePrefetch::start({"pics/a.png", "pics/missing.png", "pics/b.png", "pics/a.png", ""});
    EXPECT_EQ(TexturePrefetch::pending(), 2u);
    const Texture a = Texture::load("pics/a.png");
    const Texture b = Texture::load("pics/b.png");
    EXPECT_EQ(TexturePrefetch::pending(), 0u);
    expect_same_picture(a, plain_load("pics/a.png"));
    expect_same_picture(b, plain_load("pics/b.png"));
    std::string why;
    EXPECT_TRUE(Texture::load("pics/missing.png", &why).is_null());
    EXPECT_EQ(why, "file not found");
}

// A prefetched picture comes converted for drawing: its first untinted draw needs no conversion and shows
// the same pixels; a picture replaced before its first draw, or a tinted draw, is converted as usual.
// (A conversion not finished at the first draw is not waited for; clear() lets the worker finish here.)
TEST_F(PrefetchedTextures, APrefetchedPictureIsDrawnFromItsOwnConversionUnlessReplaced) {
    // Compares raw bytes with a fresh conversion. The strides are checked first, because `bytes`
    // is worked out from one surface and is then read from both.
    const auto same_pixels = [](const eng::SurfaceRef& s, const eng::Image& image) {
        const eng::SurfaceRef want = eng::SurfaceConversion::to_surface(image);
        cairo_surface_flush(s.get());
        const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(s.get())) * image.height();
        return cairo_image_surface_get_stride(s.get()) == cairo_image_surface_get_stride(want.get()) &&
               std::equal(cairo_image_surface_get_data(s.get()), cairo_image_surface_get_data(s.get()) + bytes,
                          cairo_image_surface_get_data(want.get()));
    };
    TexturePrefetch::start({"pics/a.png", "pics/b.png"});
    eng::TextureSurfaceCache cache;
    // Both loads come before clear(), so the textures already own their pictures when the worker
    // is waited for.
    const Texture a = Texture::load("pics/a.png");
    Texture b = Texture::load("pics/b.png");
    TexturePrefetch::clear();  // the worker has converted both
    const eng::SurfaceRef drawn = cache.surface(a);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(cache.conversions(), 0u);
    EXPECT_TRUE(same_pixels(drawn, *a.image()));
    // The second draw returns the same surface, so the ready conversion has been kept by the cache
    // like one of its own.
    EXPECT_EQ(cache.surface(a), drawn);

    auto replaced = std::make_shared<eng::Image>(*b.image());
    replaced->set_pixel(0, 0, eng::Rgba8{1, 2, 3, 255});
    // The ready conversion shows the old picture, so it must not be used for the new one; the
    // count rises to 1.
    b.set_image(replaced);
    const eng::SurfaceRef fresh = cache.surface(b);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(cache.conversions(), 1u);
    EXPECT_TRUE(same_pixels(fresh, *replaced));

    // The first load used up the prefetched a.png, so it has to be started again.
    TexturePrefetch::start({"pics/a.png"});
    const Texture again = Texture::load("pics/a.png");
    TexturePrefetch::clear();
    EXPECT_TRUE(cache.surface(again, eng::Color(0.5, 0.5, 0.5, 1)));
    EXPECT_EQ(cache.conversions(), 2u);
    EXPECT_FALSE(again.take_converted_surface());  // a tinted draw drops it
}

TEST_F(PrefetchedTextures, ABrokenFileFailsAsAPlainLoadDoes) {
    std::string plain_why;
    EXPECT_TRUE(plain_load("pics/broken.png", &plain_why).is_null());
    TexturePrefetch::start({"pics/broken.png"});
    std::string why;
    EXPECT_TRUE(Texture::load("pics/broken.png", &why).is_null());
    EXPECT_EQ(why, plain_why);
    // Two empty messages would also be equal, so the text itself must be present.
    EXPECT_FALSE(why.empty());
}

TEST_F(PrefetchedTextures, APackMountedAfterThePrefetchServesItsOwnPicture) {
    TexturePrefetch::start({"pics/a.png"});
    FileSystem::make_dirs(pack.file("pics"));
    // The pack's picture is 7 px wide and the prefetched one 3, so the width tells which of them
    // was served.
    picture(pack.file("pics/a.png"), 7, 1, 200);
    ASSERT_TRUE(eng::ResourcePackMounts::mount(pack.path()));
    const Texture a = Texture::load("pics/a.png");
    ASSERT_FALSE(a.is_null());
    EXPECT_EQ(a.width(), 7);
    // The outdated picture must not stay behind, or a later load could still pick it up.
    EXPECT_EQ(TexturePrefetch::pending(), 0u);
}

}  // namespace
