// A scratch stroke over the stone view, frame by frame: the screen renderer's kept picture equals a full
// redraw byte for byte while the mask, the shell, the effects and the brush cursor change, and once the
// effects are over a frame draws nothing.
#include <cstring>

#include "engine/ui/screen_renderer.h"
#include "engine/ui/frame_damage.h"
#include "engine/core/png_codec.h"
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
    auto step = [&](const std::string& what) {
        SCOPED_TRACE(what);
        frame();
        partial.render();
        full.render(true);
        if (!same_pixels(partial, full)) {
            const eng::Image x = partial.image(), y = full.image();
            const eng::PixelRect d = eng::FrameDamage::changed_rect(reinterpret_cast<const uint32_t*>(x.data()), 3200, reinterpret_cast<const uint32_t*>(y.data()), 3200, 800, 600);
            std::string rs;
            for (const eng::PixelRect& r : partial.last_damage()) rs += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height) + "; ";
            int n = 0, maxd = 0;
            for (size_t i = 0; i < static_cast<size_t>(800 * 600 * 4); ++i) {
                const int dd = std::abs(int(x.data()[i]) - int(y.data()[i]));
                if (dd) { ++n; maxd = std::max(maxd, dd); }
            }
            static int dumped = 0;
            if (dumped++ == 0) { eng::PngCodec::write_file("/tmp/i55_partial.png", x); eng::PngCodec::write_file("/tmp/i55_full.png", y); }
            ADD_FAILURE() << "bytes " << n << " max " << maxd << " differs " << d.x << "," << d.y << " " << d.width << "x" << d.height << " damage " << rs;
        }
    };
    move(at(Vec2f(0.3f, 0.4f)));
    step("hover");
    press(at(Vec2f(0.3f, 0.4f)));
    step("press");
    for (int i = 1; i <= 12; ++i) {
        drag_to(Vec2f(0.3f + 0.03f * static_cast<float>(i), 0.4f + 0.01f * static_cast<float>(i % 3)));
        step("drag " + std::to_string(i));
    }
    release(at(Vec2f(0.66f, 0.4f)));
    for (int i = 0; i < 90; ++i) step("effects fade " + std::to_string(i));
    move(Vec2f(799, 599));
    step("pointer leaves the stone");
    frame();
    EXPECT_FALSE(partial.render());
}

}  // namespace
