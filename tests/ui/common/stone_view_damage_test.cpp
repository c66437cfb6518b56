// A scratch stroke over the stone view, frame by frame: the screen renderer's kept picture equals a full
// redraw byte for byte while the mask, the shell, the effects and the brush cursor change, and once the
// effects are over a frame draws nothing.
#include <cstring>

#include "engine/ui/screen_renderer.h"
#include "tests/ui/common/stone_view_fixture.h"

namespace {

using namespace stone_view_testing;

bool same_pixels(const eng::ScreenRenderer& a, const eng::ScreenRenderer& b) {
    const eng::Image x = a.image();
    const eng::Image y = b.image();
    return x.width() == y.width() && x.height() == y.height() &&
           std::memcmp(x.data(), y.data(), static_cast<size_t>(x.width() * x.height() * 4)) == 0;
}

TEST_F(ScratchViewTest, AStrokeRedrawnInPartsEqualsAFullRedrawEveryFrame) {
    eng::ScreenRenderer partial(tree);
    eng::ScreenRenderer full(tree);
    partial.render();
    // The share of the window each frame redraws.
    auto step = [&](const std::string& what) {
        SCOPED_TRACE(what);
        frame();
        partial.render();
        full.render(true);
        EXPECT_TRUE(same_pixels(partial, full));
        int64_t redrawn = 0;
        for (const eng::PixelRect& r : partial.last_damage()) redrawn += r.area();
        return static_cast<double>(redrawn) / static_cast<double>(partial.width() * partial.height());
    };
    move(at(Vec2f(0.3f, 0.4f)));
    step("hover");
    press(at(Vec2f(0.3f, 0.4f)));
    step("press");
    for (int i = 1; i <= 12; ++i) {
        drag_to(Vec2f(0.3f + 0.03f * static_cast<float>(i), 0.4f + 0.01f * static_cast<float>(i % 3)));
        // A short move redraws around the brush and its effects, not the whole stone.
        EXPECT_LT(step("drag " + std::to_string(i)), 0.25);
    }
    release(at(Vec2f(0.66f, 0.4f)));
    for (int i = 0; i < 90; ++i) step("effects fade " + std::to_string(i));
    move(Vec2f(799, 599));
    step("pointer leaves the stone");
    frame();
    EXPECT_FALSE(partial.render());
}

}  // namespace
