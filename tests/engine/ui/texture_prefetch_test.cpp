#include "engine/ui/texture_prefetch.h"

#include <gtest/gtest.h>

#include "engine/core/file_system.h"
#include "engine/core/png_codec.h"
#include "engine/core/resource_pack_mounts.h"
#include "support/test_support.h"

namespace {

using eng::FileSystem;
using eng::Texture;
using eng::TexturePrefetch;

class PrefetchedTextures : public ::testing::Test {
protected:
    void SetUp() override {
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
        EXPECT_FALSE(TexturePrefetch::take(path));
        return Texture::load(path, why);
    }
    static void expect_same_picture(const Texture& got, const Texture& want) {
        ASSERT_FALSE(got.is_null());
        ASSERT_FALSE(want.is_null());
        EXPECT_EQ(got.resource_path(), want.resource_path());
        EXPECT_EQ(got.image()->bytes(), want.image()->bytes());
        EXPECT_NE(got.id(), want.id());
    }

    testing_support::TempDir root, user, pack;
    std::string _previous_root, _previous_user;
};

TEST_F(PrefetchedTextures, ALoadTakesThePrefetchedPictureOnceAndMissingFilesAreNotPrefetched) {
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

TEST_F(PrefetchedTextures, ABrokenFileFailsAsAPlainLoadDoes) {
    std::string plain_why;
    EXPECT_TRUE(plain_load("pics/broken.png", &plain_why).is_null());
    TexturePrefetch::start({"pics/broken.png"});
    std::string why;
    EXPECT_TRUE(Texture::load("pics/broken.png", &why).is_null());
    EXPECT_EQ(why, plain_why);
    EXPECT_FALSE(why.empty());
}

TEST_F(PrefetchedTextures, APackMountedAfterThePrefetchServesItsOwnPicture) {
    TexturePrefetch::start({"pics/a.png"});
    FileSystem::make_dirs(pack.file("pics"));
    picture(pack.file("pics/a.png"), 7, 1, 200);
    ASSERT_TRUE(eng::ResourcePackMounts::mount(pack.path()));
    const Texture a = Texture::load("pics/a.png");
    ASSERT_FALSE(a.is_null());
    EXPECT_EQ(a.width(), 7);
    EXPECT_EQ(TexturePrefetch::pending(), 0u);
}

}  // namespace
