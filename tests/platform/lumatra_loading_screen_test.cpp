/*
 * Steps LumatraLoadingScreen frame by frame from its first status to the hand-over to the main
 * scene, or to a failure with a retry button. The opener callback given by mount() decides whether
 * the hand-over succeeds, and a weak reference tells when the screen has been freed. Slow or
 * failing downloads come from a fake Douyin host whose manifest names one pack. The last part
 * registers a builder that puts the screen and the texts it can show into one tree for the English
 * text check.
 */
#include "platform/lumatra_loading_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/resource_pack_mounts.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_surface_cache.h"
#include "platform/content_pack_loader.h"
#include "platform_fixture.h"
#include "ui/services/english_ui_walker.h"
#include "support/platform/fake_host_object.h"
#include "support/test_support.h"
#include "ui/lobby/lobby_screen.h"

namespace {

using eng::Json;
using lm::HostArgs;
using lm::HostValue;
using lm::LumatraLoadingScreen;
using lm::platform_testing::FakeHostObject;
using lm::platform_testing::FakePlatformEnvironment;

class LoadingTest : public lm::platform_testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The lobby's picture caches outlive a test. They are emptied on both sides, so a warm-up
        // here starts cold and its pictures do not reach the next test.
        lm::LobbyScreen::reset_asset_caches_for_tests();
    }
    void TearDown() override {
        lm::LobbyScreen::reset_asset_caches_for_tests();
        // Mounted packs are process-wide too and would otherwise stay visible to later tests.
        eng::ResourcePackMounts::clear_for_tests();
        PlatformTest::TearDown();
    }
    LumatraLoadingScreen* mount(bool opens) {
        auto screen = std::make_unique<LumatraLoadingScreen>(env, [this, opens](std::string* error) {
            ++opened;
            // Sampled inside the opener because the screen may be freed soon after the hand-over.
            // The value stays at -1 if the opener never runs.
            if (LumatraLoadingScreen* s = loading.get()) progress_at_open = s->target_progress();
            if (!opens && error) *error = "test";
            return opens;
        });
        // The tree owns the screen. The returned raw pointer is good only while loading is still
        // set, so tests that go past a successful hand-over ask loading instead.
        eng::WeakRef<LumatraLoadingScreen> ref(tree->root()->add(std::move(screen)));
        loading = ref;
        return ref.get();
    }
    // Frames until the predicate holds, recording each new status text.
    template <class Pred>
    void run_until(Pred done, int max_frames = 400) {
        // The predicate is checked before each frame, so a condition that already holds costs
        // none. The default cap of 400 frames is 6.4 s of clock time.
        for (int i = 0; i < max_frames && !done(); ++i) {
            frame();
            // Texts are sampled once a frame and repeats in a row are dropped. The screen may have
            // been freed by that very frame, hence the check of the weak reference.
            if (LumatraLoadingScreen* s = loading.get(); s && (statuses.empty() || statuses.back() != s->status_text())) {
                statuses.push_back(s->status_text());
            }
        }
    }
    // A Douyin web build whose manifest names one pack, downloaded by the given host operation.
    void douyin_host_with_one_pack(FakeHostObject::Method download) {
        // Has to run before mount(), which builds the screen from env. The new environment needs
        // its tree pointer set again.
        env = FakePlatformEnvironment(FakePlatformEnvironment::Build{false, true, false, false});
        env.tree = tree.get();
        auto tt = std::make_shared<FakeHostObject>();
        auto fs = std::make_shared<FakeHostObject>();
        auto user = std::make_shared<FakeHostObject>();
        user->prop("USER_DATA_PATH", HostValue(Json("/nowhere")));
        tt->prop("env", HostValue(user));
        tt->method("getFileSystemManager", [fs](const HostArgs&) { return HostValue(fs); });
        tt->method("downloadFile", std::move(download));
        env.web.set("tt", tt);
        dir.write("content-pack-manifest.json", R"({"files": [{"name": "a.tar"}]})");
    }
    // Checks for a subsequence: the wanted texts must turn up in this order, with others allowed
    // between them. For seen A, X, B and wanted A, B, at goes 1, 1, 2 and the result is true; for
    // seen B, A it ends at 1 and the result is false.
    static bool in_order(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
        size_t at = 0;
        for (const std::string& s : seen) {
            if (at < wanted.size() && s == wanted[at]) ++at;
        }
        return at == wanted.size();
    }

    eng::WeakRef<LumatraLoadingScreen> loading;
    std::vector<std::string> statuses;
    int opened = 0;
    double progress_at_open = -1.0;
};

TEST_F(LoadingTest, LocalContentWarmsTheLobbyAndHandsTheWindowToTheMainScreen) {
    const std::string png = eng::FileSystem::read_file(testing_support::source_dir() + "/assets/ui/icons/settings.png")
                                .value_or("");
    ASSERT_FALSE(png.empty());
    // The resource root starts out empty, so a real picture from the source tree is put where the
    // lobby looks for its background. This gives the warm-up something to decode.
    dir.write(lm::LobbyScreen::WALL_BACKGROUND_PATH, png);
    LumatraLoadingScreen* screen = mount(true);
    EXPECT_EQ(screen->percent_text(), "0%");
    run_until([&] { return opened > 0; });
    ASSERT_EQ(opened, 1);
    // The warm-up runs inside one frame here, so its labels come and go between two frames.
    EXPECT_TRUE(in_order(statuses, {"摆好摊位", "擦亮原石", "马上开始", "开摊"}))
        << ::testing::PrintToString(statuses);
    // The screen may be gone by now: the bar was full when it handed the window over.
    EXPECT_DOUBLE_EQ(progress_at_open, 1.0);
    // The menu's first draw finds its pictures' surfaces made.
    eng::TextureSurfaceCache& cache = eng::TextureSurfaceCache::shared();
    // Taken before the lookups below. A picture that the warm-up had missed would be converted on
    // its lookup and raise the count, so an equal count proves that all surfaces were already
    // there.
    const size_t conversions = cache.conversions();
    const std::vector<eng::Texture> pictures = lm::LobbyScreen::first_drawn_pictures();
    EXPECT_FALSE(pictures.empty());
    for (const eng::Texture& picture : pictures) EXPECT_TRUE(cache.surface(picture)) << picture.resource_path();
    EXPECT_EQ(cache.conversions(), conversions);
    frame();
    EXPECT_FALSE(loading.get());  // replaced: freed with its loader
}

TEST_F(LoadingTest, AMainSceneOpenedHiddenIsShownTheNextFrameWhenTheScreenGoes) {
    LumatraLoadingScreen* screen = mount(true);
    int shown = 0;
    bool loading_at_show = false;
    // With a shower set, the hand-over takes three steps: the opener runs, the next frame shows
    // the main scene while the loading screen still exists, and after one more frame the screen is
    // gone. This order leaves no frame without either of them.
    screen->set_main_scene_shower([&] {
        ++shown;
        loading_at_show = loading.get() != nullptr;
    });
    run_until([&] { return opened > 0; });
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(shown, 0);  // built behind the loading screen this frame
    EXPECT_TRUE(loading.get());
    frame();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(loading_at_show);
    frame();
    EXPECT_FALSE(loading.get());
    EXPECT_EQ(shown, 1);
}

TEST_F(LoadingTest, AMainSceneThatDoesNotOpenShowsTheFailureAndRetryRunsItAllAgain) {
    LumatraLoadingScreen* screen = mount(false);
    // A failed opener leaves the screen in the tree, so the raw pointer may be used for the rest
    // of this test.
    run_until([&] { return screen->has_failed(); });
    ASSERT_TRUE(screen->has_failed());
    EXPECT_EQ(screen->status_text(), "资源打开失败");
    EXPECT_TRUE(screen->retry_visible());
    // The displayed bar trails the real progress, so after the failure it still needs some frames
    // to fill. The cap of 120 frames gives it 1.92 s.
    run_until([&] { return screen->percent_text() == "100%"; }, 120);
    EXPECT_EQ(screen->percent_text(), "100%");

    // retry() resets the bar, the button and the status inside the call; the checks below run
    // before any frame. The opener being called a second time shows that the whole run is
    // repeated.
    screen->retry();
    EXPECT_DOUBLE_EQ(screen->displayed_progress(), 0.0);
    EXPECT_FALSE(screen->retry_visible());
    EXPECT_EQ(screen->status_text(), "摆好摊位");
    run_until([&] { return opened == 2; });
    EXPECT_EQ(opened, 2);
}

TEST_F(LoadingTest, ADownloadAnswering404ShowsTheMessageWithItsCodeAndTheRetryButton) {
    douyin_host_with_one_pack([](const HostArgs& args) {
        // The host calls success from within downloadFile, but with status 404. The loader must
        // therefore judge the status code and not just which callback was called, and the main
        // scene is never opened.
        args.at(0).object()->call("success", {HostValue(Json{{"statusCode", 404}})});
        return HostValue();
    });
    LumatraLoadingScreen* screen = mount(true);
    run_until([&] { return screen->has_failed(); });
    EXPECT_EQ(screen->status_text(), "网络开小差了，轻点重试 [CP-DOWNLOAD-STATUS]");
    EXPECT_TRUE(screen->retry_visible());
    EXPECT_EQ(opened, 0);
}

TEST_F(LoadingTest, TheBarCreepsByItselfWhileTheHostIsSlow) {
    douyin_host_with_one_pack([](const HostArgs&) { return HostValue(); });  // never answers
    LumatraLoadingScreen* screen = mount(true);
    for (int i = 0; i < 240; ++i) frame();  // 3.8 s
    // With no report from the host the bar moves on time alone. It has passed 0.7 by now but is
    // held at 0.72 or below, so a stalled download does not look finished.
    EXPECT_GT(screen->displayed_progress(), 0.7);
    EXPECT_LE(screen->displayed_progress(), 0.72);
    EXPECT_FALSE(screen->has_failed());
}

}  // namespace

namespace {

// The English check: the loading screen after a failed hand-over (status, retry), beside every text it
// passes through on the way (the loader's and the warm-up's reports, its own steps).
void build_loading_screen(eng::Node& root) {
    // Static because the screen and the loader built from it stay in the caller's tree after this
    // function returns.
    static lm::platform_testing::FakePlatformEnvironment desktop;
    root.add(std::make_unique<LumatraLoadingScreen>(desktop, [](std::string*) { return false; }));
    auto* column = root.make_child<eng::VBoxContainer>("LoadingTexts");
    std::vector<std::string> texts = {LumatraLoadingScreen::FIRST_STATUS, LumatraLoadingScreen::WARMING_STATUS,
                                      LumatraLoadingScreen::ENTERING_STATUS, LumatraLoadingScreen::OPEN_FAILED_MESSAGE,
                                      LumatraLoadingScreen::SUBTITLE, lm::ContentPackLoader::FAILURE_MESSAGE};
    auto* loader = root.add(std::make_unique<lm::ContentPackLoader>(desktop));
    // Connected before start(), so reports made during that call also become labels.
    loader->progress_changed.connect([column](double, const std::string& text) { column->make_child<eng::Label>("", text); });
    loader->start();
    eng::Task<void> warmup = lm::LobbyScreen::preload_lobby_assets_async(
        1 << 30, [column](int64_t, int64_t, const std::string& label) { column->make_child<eng::Label>("", label); });
    for (const std::string& text : texts) column->make_child<eng::Label>("", text);
    // A loader report in the retry state of the other path: both pass the failure code through as it is.
    column->make_child<eng::Label>("", std::string(lm::ContentPackLoader::FAILURE_MESSAGE) + " [CP-DOWNLOAD-STATUS]");
}

// The variable exists only for its initializer, which registers the builder during static
// initialization, before any test runs.
[[maybe_unused]] const int loading_registered =
    presentation_testing::EnglishUiWalker::add("loading screen", build_loading_screen);

}  // namespace
