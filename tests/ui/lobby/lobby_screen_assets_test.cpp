/*
 * Checks how the lobby loads its pictures, turns them into surfaces and prepares fonts ahead of
 * the first draw. Most tests start a warm-up task, step the tree until the task is done, then ask
 * the shared surface cache for a picture and read its conversion count to see who did the work.
 * That cache, the prefetcher, the main scheduler and the resource root are process-wide, so the
 * fixture and the tests put them back when they finish. The remaining tests cover a load that
 * failed once and the locale's choice of title sign.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/scheduler.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/surface_conversion.h"
#include "engine/ui/texture_prefetch.h"
#include "engine/ui/texture_surface_cache.h"
#include "engine/ui/fixed_advance_text_measure.h"
#include "lobby_fixture.h"
#include "support/test_support.h"
#include "ui/lobby/lobby_screen.h"

namespace {

using lm::LobbyScreen;

class LobbyAssets : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Scheduler::main().reset_for_tests();
        eng::Scheduler::main().set_loop_running(true);
        tree = std::make_unique<eng::SceneTree>(eng::Scheduler::main());
        LobbyScreen::reset_asset_caches_for_tests();
        // Kept because a test may point the resource root at a temporary folder; TearDown restores
        // it even after a failed ASSERT.
        _previous_root = eng::FileSystem::resource_root();
    }
    void TearDown() override {
        eng::FileSystem::set_resource_root(_previous_root);
        LobbyScreen::reset_asset_caches_for_tests();
        // The tree was built on the main scheduler, so it is destroyed before that scheduler is
        // reset.
        tree.reset();
        eng::Scheduler::main().reset_for_tests();
    }
    std::unique_ptr<eng::SceneTree> tree;
    std::string _previous_root;
};

// With a budget of 0 each step uses up its frame. Five steps with a wait after the first four make
// 4 frames, while the reports still count to 5/5.
TEST_F(LobbyAssets, AWarmUpWithNoBudgetWaitsAFrameAfterEveryStepButTheLast) {
    std::vector<std::string> reports;
    eng::Task<void> warmup = LobbyScreen::preload_lobby_assets_async(
        0, [&](int64_t done, int64_t total, const std::string& label) {
            reports.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + label);
        });
    int frames = 0;
    // The cap of 20 turns a warm-up that never finishes into a failed count instead of a hang.
    while (!warmup.done() && frames < 20) {
        tree->run_frame();
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(reports, (std::vector<std::string>{"1/5 预热主界面背景", "2/5 预热主标题牌", "3/5 预热关卡信息板",
                                                 "4/5 预热侧边栏奖励图", "5/5 预热侧边栏引导图"}));
}

bool same_pixels(const eng::SurfaceRef& a, const eng::SurfaceRef& b) {
    // Two null surfaces count as different, so a picture that failed on both sides cannot pass as
    // a match.
    if (!a || !b) return false;
    const eng::Image ia = eng::SurfaceConversion::to_image(a.get()), ib = eng::SurfaceConversion::to_image(b.get());
    return ia.width() == ib.width() && ia.height() == ib.height() && ia.bytes() == ib.bytes();
}

TEST_F(LobbyAssets, WarmedSurfacesAreWhatTheFirstDrawWouldMakeAndSpareItsConversion) {
    eng::TextureSurfaceCache& cache = eng::TextureSurfaceCache::shared();
    cache.clear();
    const std::vector<eng::Texture> pictures = LobbyScreen::first_drawn_pictures();
    // Guards the loop below: with an empty list, or one without the wall, it would prove little.
    ASSERT_NE(std::find(pictures.begin(), pictures.end(), LobbyScreen::lobby_wall_background_texture()), pictures.end());
    eng::Task<void> warmup = LobbyScreen::warm_first_drawn_surfaces_async();
    for (int i = 0; i < 400 && !warmup.done(); ++i) tree->run_frame();
    ASSERT_TRUE(warmup.done());
    for (const eng::Texture& picture : pictures) {
        const eng::SurfaceRef drawn = cache.surface(picture);
        EXPECT_TRUE(same_pixels(drawn, eng::SurfaceConversion::to_surface(*picture.image()))) << picture.resource_path();
    }
    // Read after the loop, so the count also covers the cache.surface calls: each of them must
    // have found a surface already made by the warm-up.
    EXPECT_EQ(cache.conversions(), 0u);
    cache.clear();
}

TEST_F(LobbyAssets, APrefetchedPictureHandsTheCacheTheSurfaceItsDecodeMade) {
    eng::TextureSurfaceCache& cache = eng::TextureSurfaceCache::shared();
    cache.clear();
    eng::TexturePrefetch::start({LobbyScreen::warm_up_picture_paths().front()});
    const eng::Texture wall = LobbyScreen::lobby_wall_background_texture();
    // The starting condition: the wall must carry a surface from its prefetch, or the later check
    // that it was taken would prove nothing.
    ASSERT_TRUE(wall.has_converted_surface());
    eng::Task<void> warmup = LobbyScreen::warm_first_drawn_surfaces_async();
    // The worker converts while the frames go by: give it time, as a real frame rate would.
    for (int i = 0; i < 5000 && !warmup.done(); ++i) {
        tree->run_frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(warmup.done());
    // Taken, not kept beside a second copy.
    EXPECT_FALSE(wall.has_converted_surface());
    EXPECT_TRUE(same_pixels(cache.surface(wall), eng::SurfaceConversion::to_surface(*wall.image())));
    EXPECT_EQ(cache.conversions(), 0u);
    cache.clear();
    // The prefetcher is shared, and neither SetUp nor TearDown clears it.
    eng::TexturePrefetch::clear();
}

TEST_F(LobbyAssets, APictureReplacedWhileItsSurfaceIsMadeIsNotServedStale) {
    eng::TextureSurfaceCache& cache = eng::TextureSurfaceCache::shared();
    cache.clear();
    eng::Texture wall = LobbyScreen::lobby_wall_background_texture();
    ASSERT_TRUE(wall);
    eng::Task<void> warmup = LobbyScreen::warm_first_drawn_surfaces_async();
    // The wall alone takes the worker longer than the first frame's wait.
    ASSERT_FALSE(warmup.done());
    // Same width and height as the old picture, so only the pixels can tell a stale surface from a
    // fresh one.
    auto replaced = std::make_shared<eng::Image>(wall.width(), wall.height(), eng::PixelFormat::RGBA8);
    wall.set_image(replaced);
    for (int i = 0; i < 400 && !warmup.done(); ++i) tree->run_frame();
    ASSERT_TRUE(warmup.done());
    EXPECT_TRUE(same_pixels(cache.surface(wall), eng::SurfaceConversion::to_surface(*replaced)));
    // One conversion is right here: the warmed surface belonged to the replaced image, so the
    // cache made a new one when asked.
    EXPECT_EQ(cache.conversions(), 1u);
    cache.clear();
}

// Records the font sizes layout asks for.
class SizeRecorder : public eng::FixedAdvanceTextMeasure {
public:
    eng::FontMetrics metrics(const eng::Font& font, int font_size) override {
        sizes.insert(font_size);
        return FixedAdvanceTextMeasure::metrics(font, font_size);
    }
    std::set<int> sizes;
};

class LobbyFontWarmUp : public lobby_testing::LobbyTest {};

TEST_F(LobbyFontWarmUp, TheWarmedSizesCoverTheDesktopMenuAndTheLevelSelect) {
    SizeRecorder recorder;
    // Remembers the current measure before the recorder takes its place. Being declared after the
    // recorder, it is destroyed first, so the global pointer never outlives the recorder, even
    // when an ASSERT leaves the test early.
    struct Restore {
        eng::TextMeasure* previous = &eng::TextMeasure::current();
        ~Restore() { eng::TextMeasure::set_current(previous); }
    } restore;
    eng::TextMeasure::set_current(&recorder);
    // Going through the menu lays out both pages, so the recorder sees the sizes of each.
    place_lobby({1280, 720}, true, true);
    ASSERT_NE(shown(LobbyScreen::START_BUTTON_NAME), nullptr);
    ASSERT_FALSE(recorder.sizes.empty());
    const std::vector<int> warmed = LobbyScreen::warm_up_font_sizes();
    // Checked one way only: warming a size that no page asks for is allowed.
    for (int size : recorder.sizes) {
        EXPECT_NE(std::find(warmed.begin(), warmed.end(), size), warmed.end()) << "size " << size;
    }
}

TEST_F(LobbyAssets, AMissingPictureIsTriedOnceForTheWholeProcess) {
    testing_support::TempDir root;
    eng::FileSystem::set_resource_root(root.path());
    EXPECT_FALSE(LobbyScreen::lobby_level_board_texture());
    // The file appears later: the getter does not look again.
    const std::string png = eng::FileSystem::read_file(testing_support::source_dir() + "/assets/ui/icons/settings.png")
                                .value_or("");
    ASSERT_FALSE(png.empty());
    root.write(LobbyScreen::LEVEL_BOARD_PATH, png);
    root.write(LobbyScreen::SIDEBAR_GUIDE_PATH, png);
    EXPECT_FALSE(LobbyScreen::lobby_level_board_texture());
    // The guide loads because nobody asked for it before its file existed; a failure is remembered
    // per picture.
    EXPECT_TRUE(LobbyScreen::sidebar_guide_texture());
    LobbyScreen::reset_asset_caches_for_tests();
    EXPECT_TRUE(LobbyScreen::lobby_level_board_texture());
}

TEST(LobbyTitleSign, TheLocaleChoosesOneOfThreeSigns) {
    const std::pair<const char*, const char*> rows[] = {
        {"zh_CN", "zh_CN"}, {"en", "en"}, {"en_US", "en"}, {"zh_TW", "zh_TW"}, {"zh_Hant_HK", "zh_TW"}, {"fr", "zh_CN"},
    };
    // A region falls back to its language, as en_US to en; a language without a sign, such as fr,
    // gets the zh_CN one.
    for (const auto& [locale, key] : rows) EXPECT_EQ(LobbyScreen::title_sign_locale_key(locale), key) << locale;
    EXPECT_EQ(LobbyScreen::title_sign_path("zh_TW"), "assets/ui/lobby_scene/localized/main_logo_zh_TW_v2.png");
}

}  // namespace
