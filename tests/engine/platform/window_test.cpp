// The SDL window under the dummy video driver: minimum size, output size and presenting frames.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/platform/window.h"
#include "engine/ui/control.h"

using namespace eng;

namespace {

struct Video {
    Video() { ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
    ~Video() {
        if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok = false;
};

}  // namespace

TEST(Window, MinimumSizeHoldsASmallerRequestPerSide) {
    Video video;
    ASSERT_TRUE(video.ok);
    auto window = Window::open("test", Size2i{1280, 720}, Size2i{960, 540}, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->min_size(), (Size2i{960, 540}));
    window->set_size(Size2i{800, 600});
    EXPECT_EQ(window->size(), (Size2i{960, 600}));
    EXPECT_EQ(window->pixel_size(), (Size2i{960, 600}));
    window->set_size(Size2i{0, -5});  // ignored
    EXPECT_EQ(window->size(), (Size2i{960, 600}));
    window->set_cursor_shape(CursorShape::POINTING_HAND);
}

TEST(Window, PresentUploadsTheWholeFirstFrameThenOnlyChanges) {
    Video video;
    ASSERT_TRUE(video.ok);
    auto window = Window::open("test", Size2i{64, 32}, Size2i{}, false);
    ASSERT_NE(window, nullptr);
    std::vector<uint32_t> frame(64 * 32, 0xff102030u);
    ASSERT_TRUE(window->present(frame.data(), 64 * 4, 64, 32));
    EXPECT_EQ(window->last_upload_for_tests(), (PixelRect{0, 0, 64, 32}));
    ASSERT_TRUE(window->present(frame.data(), 64 * 4, 64, 32));
    EXPECT_TRUE(window->last_upload_for_tests().empty());
    frame[10 * 64 + 20] = 0xffffffffu;
    ASSERT_TRUE(window->present(frame.data(), 64 * 4, 64, 32));
    EXPECT_EQ(window->last_upload_for_tests(), (PixelRect{20, 10, 1, 1}));
    // Told where the drawing went, only that part is compared.
    frame[20 * 64 + 40] = 0xff00ff00u;
    ASSERT_TRUE(window->present(frame.data(), 64 * 4, 64, 32, PixelRect{32, 16, 16, 8}));
    EXPECT_EQ(window->last_upload_for_tests(), (PixelRect{40, 20, 1, 1}));
    ASSERT_TRUE(window->present(frame.data(), 64 * 4, 64, 32, PixelRect{}));
    EXPECT_TRUE(window->last_upload_for_tests().empty());
    // Several parts: each is compared on its own, a change outside them stays unsent.
    frame[2 * 64 + 3] = 0xff0000ffu;
    frame[30 * 64 + 60] = 0xff0000ffu;
    frame[16 * 64 + 30] = 0xff0000ffu;
    ASSERT_TRUE(window->present(frame.data(), 64 * 4, 64, 32, std::vector<PixelRect>{{0, 0, 8, 8}, {56, 24, 8, 8}}));
    EXPECT_EQ(window->last_upload_for_tests(), (PixelRect{3, 2, 58, 29}));
    ASSERT_TRUE(window->present(frame.data(), 64 * 4, 64, 32));
    EXPECT_EQ(window->last_upload_for_tests(), (PixelRect{30, 16, 1, 1}));
    // After the renderer lost the texture, everything goes up again.
    window->discard_texture();
    ASSERT_TRUE(window->present(frame.data(), 64 * 4, 64, 32));
    EXPECT_EQ(window->last_upload_for_tests(), (PixelRect{0, 0, 64, 32}));
    EXPECT_FALSE(window->present(frame.data(), 16, 64, 32));  // stride too short
}
