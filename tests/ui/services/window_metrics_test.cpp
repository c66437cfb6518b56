// The window policy on a real X display (a private Xvfb), and the portrait layout's margins.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <functional>

#include "engine/platform/app.h"
#include "engine/platform/os.h"
#include "services_fixture.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/services/pc_window_service.h"
#include "xvfb_display.h"

namespace {

using lm::MiniGameLayoutService;
using lm::PcWindowService;

TEST(MiniGameLayout, MarginsComeFromTheHostWhenItGivesAny) {
    MiniGameLayoutService layout;
    EXPECT_EQ(layout.get_top_safe_margin(), 78);
    EXPECT_EQ(layout.get_notch_top_margin(), 42);
    layout.set_test_metrics(eng::Json::object(), eng::Json{{"bottom", 100}});
    EXPECT_EQ(layout.get_top_safe_margin(), 108);
    EXPECT_EQ(layout.get_notch_top_margin(), 42);
    layout.set_test_metrics(eng::Json{{"statusBarHeight", 30}}, eng::Json::object());
    EXPECT_EQ(layout.get_top_safe_margin(), 86);  // metrics without a menu button: the default bottom
    EXPECT_EQ(layout.get_notch_top_margin(), 30);
    layout.set_test_metrics(eng::Json::object(), eng::Json::object());
    EXPECT_EQ(layout.get_top_safe_margin(), 78);
}

class WindowPolicy : public presentation_testing::ServicesTest {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // The X11 client libraries and their D-Bus connection keep allocations past exit that the leak
        // checker cannot attribute (their stacks are lost); the plain build runs these.
        GTEST_SKIP() << "not under AddressSanitizer: the X11 client libraries' own allocations trip the leak check";
#endif
        if (presentation_testing::XvfbDisplay::find_program().empty()) {
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb); the window policy needs a real X display";
        }
        std::string error;
        ASSERT_TRUE(xvfb.start(&error)) << error;
    }

    std::unique_ptr<eng::App> open_app(eng::Size2i size) {
        eng::AppOptions options;
        options.window_size = size;
        options.audio = false;
        auto app = std::make_unique<eng::App>(options);
        EXPECT_TRUE(app->start());
        EXPECT_EQ(eng::OS::display_server_name(), "x11");
        return app;
    }

    // Runs frames until the condition holds (the X server answers resizes asynchronously).
    static bool settle(eng::App& app, const std::function<bool()>& done, int timeout_ms = 5000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            app.iterate();
            if (done()) return true;
            SDL_Delay(5);
        }
        return done();
    }

    presentation_testing::XvfbDisplay xvfb;
};

TEST_F(WindowPolicy, ASmallWindowGrowsToTheMinimumAndTheContentScaleFollowsResizes) {
    auto app = open_app(eng::Size2i{800, 600});
    ASSERT_NE(app->window(), nullptr);
    PcWindowService policy(app->window());
    EXPECT_TRUE(policy.is_supported());
    eng::Window& window = *app->window();
    ASSERT_TRUE(settle(*app, [&] { return window.size() == eng::Size2i{960, 600}; }))
        << window.size().width << "x" << window.size().height;
    EXPECT_EQ(window.min_size(), (eng::Size2i{960, 540}));
    EXPECT_TRUE(window.is_resizable());
    EXPECT_FALSE(window.is_borderless());
    // 960 x 600 fits 1280 x 720 at 0.75 by width, leaving a taller logical viewport.
    ASSERT_TRUE(settle(*app, [&] { return app->content_scale().scale() == 0.75f; }));
    EXPECT_EQ(app->content_scale().viewport(), eng::Vec2f(1280.0f, 800.0f));
    EXPECT_EQ(app->tree().viewport_size(), eng::Vec2f(1280.0f, 800.0f));

    window.set_size(eng::Size2i{1920, 1080});
    ASSERT_TRUE(settle(*app, [&] { return app->content_scale().scale() == 1.5f; }));
    EXPECT_EQ(app->tree().viewport_size(), eng::Vec2f(1280.0f, 720.0f));
    // Below the minimum the window stops at it.
    window.set_size(eng::Size2i{640, 480});
    ASSERT_TRUE(settle(*app, [&] { return window.size() == eng::Size2i{960, 540}; }));
    ASSERT_TRUE(settle(*app, [&] { return app->content_scale().scale() == 0.75f; }));
    EXPECT_EQ(app->tree().viewport_size(), eng::Vec2f(1280.0f, 720.0f));
}

TEST_F(WindowPolicy, ALargeWindowKeepsItsSizeAndTheBorderlessSettingAppliesAtOnce) {
    lm::SaveService& saves = install_save_service();
    ASSERT_TRUE(saves.set_borderless_window_enabled(true));
    auto app = open_app(eng::Size2i{1280, 720});
    PcWindowService policy(app->window());
    eng::Window& window = *app->window();
    EXPECT_TRUE(policy.is_borderless_enabled());
    EXPECT_TRUE(window.is_borderless());
    settle(*app, [] { return false; }, 300);  // let the X server answer whatever it was asked
    EXPECT_EQ(window.size(), (eng::Size2i{1280, 720}));

    policy.set_borderless_enabled(false);
    EXPECT_FALSE(window.is_borderless());
    EXPECT_FALSE(saves.is_borderless_window_enabled());
    policy.set_borderless_enabled(true, false);
    EXPECT_TRUE(window.is_borderless());
    EXPECT_FALSE(saves.is_borderless_window_enabled());  // not persisted
}

class HeadlessWindowPolicy : public presentation_testing::ServicesTest {};

TEST_F(HeadlessWindowPolicy, OnlyKeepsTheFlag) {
    // SDL's dummy video driver: a window exists but the display counts as headless.
    lm::SaveService& saves = install_save_service();
    eng::AppOptions options;
    options.window_size = eng::Size2i{800, 600};
    options.audio = false;
    eng::App app(options);
    ASSERT_TRUE(app.start());
    ASSERT_EQ(eng::OS::display_server_name(), "headless");
    PcWindowService policy(app.window());
    EXPECT_FALSE(policy.is_supported());
    policy.set_borderless_enabled(true);
    EXPECT_TRUE(saves.is_borderless_window_enabled());
    EXPECT_FALSE(app.window()->is_borderless());
    EXPECT_EQ(app.window()->size(), (eng::Size2i{800, 600}));
    EXPECT_FALSE(PcWindowService(nullptr).is_supported());
}

}  // namespace
