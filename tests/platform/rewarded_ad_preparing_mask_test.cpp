/*
 * Checks the notice shown while a rewarded ad is being prepared, by its rendered pixels and by how
 * it shields the screen beneath. SetUp builds a light screen with one button, scripts a host ad
 * that gives no answer, and starts the platform; both tests then request an ad that stays pending,
 * which keeps the mask up. The look test samples images rendered through shoot at three sizes,
 * while the input test clicks the button before and after the request.
 */
#include "platform/rewarded_ad_preparing_mask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/image.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/input_event.h"
#include "engine/ui/pango_text_measure.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/text_measure.h"
#include "platform/rewarded_ad_preparing_icon.h"
#include "platform_fixture.h"
#include "support/platform/scripted_ad.h"

namespace {

using eng::Json;
using lm::PlatformService;
using lm::RewardedAdPreparingMask;
using lm::platform_testing::FakeAdHost;
using lm::platform_testing::FakePlatformEnvironment;
using lm::platform_testing::ScriptedAd;

// A non-empty LUMATRA_TEST_TMP picks the base directory; unset or empty falls back to
// lumatra-tests under the system's temporary directory. The shots folder is created here because
// the caller writes a PNG straight to the returned path.
std::string shot_path(const std::string& name) {
    const char* base = std::getenv("LUMATRA_TEST_TMP");
    const std::filesystem::path dir =
        (base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path() / "lumatra-tests") /
        "shots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Integer mean of the three colour channels with alpha left out, so (200, 180, 160) gives 180.
int brightness(const eng::Rgba8& p) { return (p.r + p.g + p.b) / 3; }

class PreparingMaskTest : public lm::platform_testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        eng::TextMeasure::set_current(&eng::PangoTextMeasure::install());
        // A light screen under the mask with a button the mask must keep from the player.
        screen = tree->root()->make_child<eng::ColorRect>("Screen", eng::Color(0.95, 0.92, 0.86, 1.0));
        screen->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT, eng::PresetResizeMode::KEEP_SIZE);
        button = screen->make_child<eng::Button>("Under");
        button->set_text("开摊");
        button->set_position(eng::Vec2f(20, 20));
        button->set_size(eng::Vec2f(160, 60));
        button->pressed.connect([this] { ++presses; });

        env = FakePlatformEnvironment(FakePlatformEnvironment::Build{false, true, false, false});
        // Assigning a new environment replaces its tree pointer as well, so the pointer is set
        // again before start_platform runs.
        env.tree = tree.get();
        // With no answer from the ad the request cannot finish, which holds the mask on screen for
        // as long as a test needs it.
        host->default_script = {.ending = ScriptedAd::Ending::NEVER_ANSWERS};
        put_douyin_root(host);
        use_profile("");
        start_platform();
    }
    void TearDown() override {
        eng::TextMeasure::set_current(nullptr);
        PlatformTest::TearDown();
    }

    // Searches the tree on each call, and gives null when no node has that name or the node is of
    // another type.
    RewardedAdPreparingMask* mask() const {
        return dynamic_cast<RewardedAdPreparingMask*>(
            tree->root()->find_child(PlatformService::REWARDED_AD_PREPARING_MASK_NAME));
    }

    // Renders the screen at this viewport and output size and checks the mask's look there.
    eng::Image shoot(const std::string& name, eng::Vec2f viewport, int out_w, int out_h) {
        tree->set_viewport_size(viewport);
        frame();
        eng::ScreenRenderer renderer(*tree);
        // The scale comes from the width alone: 960 output pixels over a 1280 unit viewport give
        // 0.75, so the output height has to keep the viewport's proportions.
        renderer.set_output(out_w, out_h, static_cast<double>(out_w) / viewport.x);
        renderer.render(true);
        EXPECT_TRUE(renderer.write_png(shot_path(name)));
        return renderer.image();
    }

    std::shared_ptr<FakeAdHost> host = std::make_shared<FakeAdHost>();
    eng::ColorRect* screen = nullptr;
    eng::Button* button = nullptr;
    int presses = 0;
};

TEST_F(PreparingMaskTest, AHostAdThatNeverLoadsLeavesTheCardCentredOverADimmedScreen) {
    eng::Task<Json> request = platform->show_rewarded_ad_by_name("REVIVE");
    ASSERT_FALSE(request.done());
    ASSERT_NE(mask(), nullptr);

    struct Shot {
        const char* name;
        eng::Vec2f viewport;
        int width, height;
    };
    for (const Shot& shot : {Shot{"rewarded_ad_preparing_mask_1280x720.png", {1280, 720}, 1280, 720},
                             Shot{"rewarded_ad_preparing_mask_600x1067.png", {600, 1067}, 600, 1067},
                             Shot{"rewarded_ad_preparing_mask_960x540.png", {1280, 720}, 960, 540}}) {
        const eng::Image image = shoot(shot.name, shot.viewport, shot.width, shot.height);
        const eng::Rect2f card = mask()->card_rect();
        // card_rect is in viewport units while get_pixel wants output pixels, so in the 960x540
        // shot x = 640 reads column 480.
        const float scale = static_cast<float>(shot.width) / shot.viewport.x;
        // Centred, inside the screen, and sized for one line of text beside the icon.
        EXPECT_NEAR(card.position.x + card.size.x * 0.5f, shot.viewport.x * 0.5f, 1.0f) << shot.name;
        EXPECT_NEAR(card.position.y + card.size.y * 0.5f, shot.viewport.y * 0.5f, 1.0f) << shot.name;
        EXPECT_GT(card.size.x, 150.0f) << shot.name;
        EXPECT_LT(card.size.x, 320.0f) << shot.name;

        // The light screen is dimmed to a dark green outside the card.
        const eng::Rgba8 corner = image.get_pixel(shot.width - 5, shot.height - 5);
        EXPECT_LT(brightness(corner), 110) << shot.name;
        EXPECT_GT(corner.g, corner.r) << shot.name;
        // The card is light paper, with dark ink text on its right part.
        auto px = [&](float x, float y) {
            return image.get_pixel(static_cast<int64_t>(x * scale), static_cast<int64_t>(y * scale));
        };
        EXPECT_GT(brightness(px(card.position.x + 8, card.position.y + card.size.y * 0.5f)), 200) << shot.name;
        int ink = 0;
        // Text starts after 22 units of padding, the icon and a 12 unit gap. The loops stop 22
        // units short of the right edge and 10 short of top and bottom, which keeps the card's
        // border out of the ink count.
        const float text_left = card.position.x + 22 + RewardedAdPreparingMask::ICON_SIZE + 12;
        for (float x = text_left; x < card.position.x + card.size.x - 22; x += 1.0f) {
            for (float y = card.position.y + 10; y < card.position.y + card.size.y - 10; y += 1.0f) {
                ink += brightness(px(x, y)) < 90 ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 60) << shot.name;
        // The icon's red screen sits left of the text.
        const eng::Rect2f icon = mask()->icon()->global_rect();
        const eng::Rgba8 red = px(icon.position.x + icon.size.x * 0.5f - 6, icon.position.y + icon.size.y * 0.5f);
        EXPECT_GT(red.r, 150) << shot.name;
        EXPECT_LT(red.g, 100) << shot.name;
    }
}

TEST_F(PreparingMaskTest, TheMaskKeepsEveryPressFromTheScreenBelow) {
    frame();
    // The point (60, 40) lies within the button, which spans 20 to 180 across and 20 to 80 down.
    // This click shows that the button does respond, so an unchanged count later can be put down
    // to the mask.
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, eng::Vec2f(60, 40)));
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, eng::Vec2f(60, 40)));
    EXPECT_EQ(presses, 1);

    eng::Task<Json> request = platform->show_rewarded_ad_by_name("REVIVE");
    frame();
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, eng::Vec2f(60, 40)));
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, eng::Vec2f(60, 40)));
    EXPECT_EQ(presses, 1);

    // A change of screen leaves the mask in place.
    screen->queue_free();
    // queue_free defers the deletion, so a frame has to pass before the lookup. Neither screen nor
    // its child button may be used after it.
    frame();
    EXPECT_NE(mask(), nullptr);
}

}  // namespace
