// The application under SDL's dummy drivers: a real window and renderer, SDL events pushed into the
// queue, routed to controls in logical pixels, frames drawn and presented by region, and closing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/scheduler.h"
#include "engine/platform/app.h"
#include "engine/platform/audio_server.h"
#include "engine/ui/canvas.h"
#include "engine/ui/control.h"
#include "engine/ui/scene_tree.h"

using namespace eng;

namespace {

// Only queues the event. SDL_PushEvent copies it, so the local may go out of scope, and no control
// hears of it before the next iterate().
void push_button(uint32_t type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// x and y are fractions of the window from 0 to 1, as in SDL's own touch events, not pixels. Down
// and up carry the same ids, so they belong to one finger.
void push_finger(uint32_t type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = 77;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}

void push_window_event(const App& app, uint8_t what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    // Needs a started app with a window: window() is null in headless mode.
    e.window.windowID = app.window()->id();
    SDL_PushEvent(&e);
}

// A control at (100, 100) sized 200x100 that fills itself and records what reaches it.
struct Target {
    Control* control = nullptr;
    std::vector<InputEvent> events;
    Color color{1, 0, 0, 1};

    // Both callbacks capture this, so a Target must not be copied or moved, and no frame may run
    // once it is gone.
    explicit Target(App& app) {
        control = app.tree().root()->make_child<Control>("Target");
        control->set_position(Vec2f(100, 100));
        control->set_size(Vec2f(200, 100));
        // Drawn in the control's own coordinates, from its top left corner. The color is read when
        // the callback runs, so a new color shows only after a redraw.
        control->set_draw_callback([this](Canvas& c) { c.draw_rect(Rect2f(Vec2f(), control->size()), color); });
        control->gui_input.connect([this](const InputEvent& e) { events.push_back(e); });
    }
};

// Fetches the frame image anew on each call, so it reflects the latest frame. x and y are output
// pixels, which differ from logical ones when the scale is not 1.
Rgba8 pixel(const App& app, int x, int y) { return app.frame_image().get_pixel(x, y); }

// The default color of Target, and what is expected in the frame beside it.
constexpr Rgba8 RED{255, 0, 0, 255};
constexpr Rgba8 BLACK{0, 0, 0, 255};

}  // namespace

TEST(App, PointerEventsReachControlsInLogicalPixelsAtTwoContentScales) {
    App app;
    ASSERT_TRUE(app.start());
    ASSERT_NE(app.window(), nullptr);
    Target target(app);
    app.iterate();

    struct Step { Size2i window; float scale; };
    // 1920 / 1280 and 1080 / 720 are both 1.5, so the logical viewport stays 1280x720 in both
    // steps and only the scale differs.
    for (const Step& step : {Step{{1280, 720}, 1.0f}, Step{{1920, 1080}, 1.5f}}) {
        app.window()->set_size(step.window);
        app.iterate();
        ASSERT_FLOAT_EQ(app.content_scale().scale(), step.scale);
        EXPECT_EQ(app.tree().viewport_size(), Vec2f(1280, 720));
        // Drops the events of the step before, which would otherwise spoil the count below.
        target.events.clear();

        // Logical (150, 120) is local (50, 20) in the target, wherever the window puts it.
        const int x = static_cast<int>(150 * step.scale);
        // Mouse positions grow with the window: at scale 1.5 logical (150, 120) is sent as (225,
        // 180). The touch fractions below are the same at both scales.
        const int y = static_cast<int>(120 * step.scale);
        push_button(SDL_MOUSEBUTTONDOWN, x, y);
        push_button(SDL_MOUSEBUTTONUP, x, y);
        push_finger(SDL_FINGERDOWN, 150.0f / 1280.0f, 120.0f / 720.0f);
        push_finger(SDL_FINGERUP, 150.0f / 1280.0f, 120.0f / 720.0f);
        // Outside the target: nothing arrives.
        push_button(SDL_MOUSEBUTTONDOWN, static_cast<int>(50 * step.scale), y);
        push_button(SDL_MOUSEBUTTONUP, static_cast<int>(50 * step.scale), y);
        app.iterate();

        // Mouse press, mouse release, finger down and finger up. The last mouse pair is at logical
        // x = 50, left of the target's edge at 100, and adds none.
        ASSERT_EQ(target.events.size(), 4u) << step.scale;
        EXPECT_TRUE(target.events[0].is_primary_press());
        EXPECT_TRUE(target.events[1].is_primary_release());
        EXPECT_EQ(target.events[2].type, InputEventType::SCREEN_TOUCH);
        // Controls see a small finger index, not SDL's finger id of 77.
        EXPECT_EQ(target.events[2].index, 0);
        for (const InputEvent& e : target.events) {
            EXPECT_NEAR(e.position.x, 50.0f, 0.01f) << step.scale;
            EXPECT_NEAR(e.position.y, 20.0f, 0.01f) << step.scale;
        }

        // The frame is drawn at output pixels: the target covers logical 100..300 x 100..200.
        const Image frame = app.frame_image();
        EXPECT_EQ(frame.width(), step.window.width);
        // The samples lie one logical pixel inside two opposite corners, then one outside the left
        // and right edges. At scale 1.5 the left edge is at pixel 150: 101 maps to 151 (red) and
        // 99 to 148 (black).
        EXPECT_EQ(pixel(app, static_cast<int>(101 * step.scale), static_cast<int>(101 * step.scale)), RED);
        EXPECT_EQ(pixel(app, static_cast<int>(299 * step.scale), static_cast<int>(199 * step.scale)), RED);
        EXPECT_EQ(pixel(app, static_cast<int>(99 * step.scale), static_cast<int>(150 * step.scale)), BLACK);
        EXPECT_EQ(pixel(app, static_cast<int>(301 * step.scale), static_cast<int>(150 * step.scale)), BLACK);
    }
}

TEST(App, OnlyTheChangedRegionIsUploadedAndIdleFramesDrawNothing) {
    App app;
    ASSERT_TRUE(app.start());
    Target target(app);
    app.iterate();
    // The first frame has no earlier one to build on, so the whole window is uploaded.
    EXPECT_EQ(app.window()->last_upload_for_tests(), (PixelRect{0, 0, 1280, 720}));

    const uint64_t drawn = app.drawn_frame_count();
    // The result tells whether a frame was drawn; with no redraw queued it is false and the count
    // stands still.
    EXPECT_FALSE(app.iterate());
    EXPECT_EQ(app.drawn_frame_count(), drawn);

    target.color = Color(0, 0, 1, 1);
    // Assigning the color marks nothing as changed; this call does.
    target.control->queue_redraw();
    EXPECT_TRUE(app.iterate());
    // At scale 1 the uploaded region is exactly the target's rectangle.
    EXPECT_EQ(app.window()->last_upload_for_tests(), (PixelRect{100, 100, 200, 100}));
    EXPECT_EQ(pixel(app, 150, 150), (Rgba8{0, 0, 255, 255}));
}

TEST(App, FrameRunsInputThenProcessThenDeferredCallsThenDrawing) {
    App app;
    ASSERT_TRUE(app.start());
    Target target(app);
    app.iterate();
    std::vector<std::string> order;
    // One press sets off every later stage: the handler defers a call and queues a redraw, and
    // both must happen within the same iterate().
    target.control->gui_input.connect([&](const InputEvent&) {
        order.push_back("input");
        Scheduler::main().call_deferred([&] { order.push_back("deferred"); });
        target.control->queue_redraw();
    });
    // The main scheduler is shared beyond this test, and the callback refers to the local order,
    // so it has to be disconnected before the test returns.
    const ConnectionId process =
        Scheduler::main().process_callbacks().connect([&](double) { order.push_back("process"); });
    target.control->set_draw_callback([&](Canvas&) { order.push_back("draw"); });
    // Forgets whatever was recorded during the setup, so that the list holds one frame.
    order.clear();
    push_button(SDL_MOUSEBUTTONDOWN, 150, 150);
    app.iterate();
    Scheduler::main().process_callbacks().disconnect(process);
    EXPECT_EQ(order, (std::vector<std::string>{"input", "process", "deferred", "draw"}));
}

TEST(App, FocusLossCancelsThePressWithAMadeUpRelease) {
    App app;
    ASSERT_TRUE(app.start());
    Target target(app);
    app.iterate();
    push_button(SDL_MOUSEBUTTONDOWN, 150, 150);
    // No button release is pushed. The second event the target gets is made by the app, and its
    // canceled flag lets a control tell it from a real click.
    push_window_event(app, SDL_WINDOWEVENT_FOCUS_LOST);
    app.iterate();
    ASSERT_EQ(target.events.size(), 2u);
    EXPECT_TRUE(target.events[1].is_primary_release());
    EXPECT_TRUE(target.events[1].canceled);
}

TEST(App, CloseRequestReachesTheSceneFirstAndQuitsOnce) {
    App app;
    ASSERT_TRUE(app.start());
    int heard = 0;
    app.quit_requested.connect([&] {
        ++heard;
        EXPECT_FALSE(app.is_quitting());  // the scene hears it before the app acts
    });
    // Closing the last window makes SDL send both a window close event and SDL_QUIT. Both are
    // queued for one frame here, and the signal must still fire once.
    push_window_event(app, SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    app.iterate();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(app.is_quitting());
    EXPECT_EQ(app.run(), 0);  // ends at once
}

TEST(App, ASceneThatConfirmsKeepsTheAppRunningUntilItQuits) {
    App app;
    ASSERT_TRUE(app.start());
    // Without auto accept a close request is only signalled. The app goes on until quit() is
    // called, whose argument becomes the result of run().
    app.set_auto_accept_quit(false);
    int heard = 0;
    app.quit_requested.connect([&] { ++heard; });
    push_window_event(app, SDL_WINDOWEVENT_CLOSE);
    app.iterate();
    // A second frame shows that the request is not repeated.
    app.iterate();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(app.is_quitting());
    app.quit(3);
    EXPECT_EQ(app.run(), 3);
}

TEST(App, HeadlessRunsFramesIntoMemoryWithoutAWindow) {
    AppOptions options;
    options.headless = true;
    App app(options);
    ASSERT_TRUE(app.start());
    EXPECT_EQ(app.window(), nullptr);
    EXPECT_TRUE(app.is_headless());
    // The audio server exists even without a window, but it only records.
    ASSERT_NE(app.audio(), nullptr);
    EXPECT_TRUE(app.audio()->is_null());
    Target target(app);
    push_button(SDL_MOUSEBUTTONDOWN, 110, 110);
    for (int i = 0; i < 3; ++i) app.iterate();
    // Counts calls of iterate(), three here.
    EXPECT_EQ(app.frame_count(), 3u);
    EXPECT_EQ(target.events.size(), 1u);
    const Image frame = app.frame_image();
    EXPECT_EQ(frame.width(), 1280);
    EXPECT_EQ(frame.height(), 720);
    EXPECT_EQ(frame.get_pixel(150, 150), RED);
}

TEST(App, WindowResizeAndContentScaleChangeTellTheTreeOnce) {
    App app;
    ASSERT_TRUE(app.start());
    app.iterate();
    int heard = 0;
    app.tree().viewport_resized.connect([&] { ++heard; });
    struct Step {
        Size2i window;
        // The running total after the step, not the signals of that step: the repeated 1920x1080
        // leaves it at 1.
        int heard;
    };
    // 1920x1080 keeps the 1280x720 viewport at scale 1.5; 600x1067 is portrait.
    for (const Step& s : {Step{{1920, 1080}, 1}, Step{{1920, 1080}, 1}, Step{{600, 1067}, 2}, Step{{1280, 720}, 3}}) {
        app.window()->set_size(s.window);
        app.iterate();
        // The second frame at the same size would raise the total if the change were announced
        // again.
        app.iterate();
        // The step to 1920x1080 leaves the viewport at 1280x720 and still counts, so a change of
        // scale alone is announced.
        EXPECT_EQ(heard, s.heard) << s.window.width;
        EXPECT_EQ(app.tree().viewport_size(), app.content_scale().viewport());
        EXPECT_EQ(app.tree().content_scale(), app.content_scale().scale());
    }
}
