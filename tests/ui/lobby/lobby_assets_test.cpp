/*
 * Checks how a locale chooses the title sign's picture and how the lobby's wall picture is cached.
 * The cache outlives a single call and remembers failures too, so the second test resets it around
 * its changes of the resource root.
 */
#include "ui/lobby/lobby_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/file_system.h"
#include "engine/core/image.h"
#include "engine/core/png_codec.h"
#include "support/test_support.h"

namespace {

using lm::LobbyAssets;

TEST(LobbyAssets, TitleSignLocaleKeys) {
    struct Case {
        const char* locale;
        const char* key;
    };
    // Letter case does not matter and a region after en is dropped. Taiwan and Hant locales share
    // zh_TW; the rest, including unknown languages and the empty string, fall back to zh_CN.
    const Case cases[] = {
        {"en", "en"},       {"en_US", "en"},    {"EN_gb", "en"},         {"zh_TW", "zh_TW"}, {"zh_tw", "zh_TW"},
        {"zh_Hant_HK", "zh_TW"}, {"zh_CN", "zh_CN"}, {"zh", "zh_CN"},    {"fr_FR", "zh_CN"}, {"ja", "zh_CN"},
        {"", "zh_CN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LobbyAssets::title_sign_locale_key(c.locale), c.key);
    }
    EXPECT_EQ(LobbyAssets::title_sign_path("zh_TW"), "assets/ui/lobby_scene/localized/main_logo_zh_TW_v2.png");
}

TEST(LobbyAssets, AMissingPictureIsNotLookedForAgain) {
    testing_support::TempDir root;
    // The resource root is global, so it is kept here and put back at the end.
    const std::string previous = eng::FileSystem::resource_root();
    eng::FileSystem::set_resource_root(root.path());
    LobbyAssets::reset_for_tests();
    EXPECT_FALSE(LobbyAssets::lobby_wall_background_texture());
    std::filesystem::create_directories(root.file("assets/ui/lobby_scene"));
    ASSERT_TRUE(eng::PngCodec::write_file(root.file(LobbyAssets::WALL_BACKGROUND_PATH),
                                          eng::Image(8, 8, eng::PixelFormat::RGBA8)));
    EXPECT_FALSE(LobbyAssets::lobby_wall_background_texture());  // tried once, remembered as missing
    LobbyAssets::reset_for_tests();
    const eng::Texture wall = LobbyAssets::lobby_wall_background_texture();
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall.width(), 8);
    EXPECT_TRUE(LobbyAssets::lobby_wall_background_texture() == wall);  // the same picture every time
    eng::FileSystem::set_resource_root(previous);
    // Drops the 8 x 8 picture, so later tests load from the restored root.
    LobbyAssets::reset_for_tests();
}

}  // namespace
