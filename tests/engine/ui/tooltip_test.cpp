// Tooltips: shown after the pointer rests, read when shown, placed inside the viewport, hidden on press,
// exit and hide.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/tooltip_controller.h"
#include "engine/ui/tooltip_panel.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using ui_test::UiFixture;

namespace {

class Tooltips : public UiFixture {
protected:
    Button* add_tipped(Rect2f rect, const std::string& tip) {
        auto* b = add_root<Button>("Tipped", "t");
        b->set_rect(rect);
        b->set_tooltip_text(tip);
        return b;
    }
    // Frames of 100 ms until the given time has passed.
    void rest(int ms) {
        // The time is rounded up to whole frames: rest(250) runs three, 300 ms in all.
        for (int t = 0; t < ms; t += 100) frame(100);
    }
    TooltipPanel* shown() { return tree.tooltips().shown(); }
};

}  // namespace

TEST_F(Tooltips, ShowAfterTheDelayWithTheTextOfThatMoment) {
    auto* button = add_tipped({100, 100, 80, 30}, "old");
    frame();
    move({120, 110});
    rest(300);
    EXPECT_EQ(shown(), nullptr);
    button->set_tooltip_text("笔刷大小");  // a translation arriving before it shows
    move({121, 110});                       // movement starts the wait again
    // By the end of this rest 700 ms have passed since the first move but 400 since the last, so
    // nothing shows; the next 200 bring it, which puts the delay above 400 and at most 600 ms.
    rest(400);
    EXPECT_EQ(shown(), nullptr);
    rest(200);
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->text(), "笔刷大小");
    EXPECT_EQ(shown()->z_index(), TooltipController::Z_INDEX);
    EXPECT_EQ(shown()->parent(), tree.root());
    EXPECT_EQ(tree.root()->child(-1), shown());
    // The panel must not catch the pointer itself, or it could end the hover that raised it.
    EXPECT_EQ(shown()->mouse_filter(), MouseFilter::IGNORE);
    // Below and right of the pointer.
    EXPECT_EQ(shown()->position(), Vec2f(121 + TooltipController::OFFSET_X, 110 + TooltipController::OFFSET_Y));
}

TEST_F(Tooltips, HiddenOnPressExitAndHide) {
    enum class Way { PRESS, WHEEL, EXIT, HIDE, FREE };
    // The rounds share one tree, so each has to take its button away and leave the pointer
    // elsewhere before the next.
    for (Way way : {Way::PRESS, Way::WHEEL, Way::EXIT, Way::HIDE, Way::FREE}) {
        auto* button = add_tipped({100, 100, 80, 30}, "tip");
        frame();
        move({120, 110});
        rest(600);
        ASSERT_NE(shown(), nullptr) << static_cast<int>(way);
        switch (way) {
            case Way::PRESS: press({120, 110}); break;
            case Way::WHEEL: tree.push_input(InputEvent::mouse_button(MouseButton::WHEEL_DOWN, true, {120, 110})); break;
            case Way::EXIT: move({400, 400}); break;
            case Way::HIDE: button->hide(); break;
            case Way::FREE: button->queue_free(); break;
        }
        // No frame has run since the switch, so the tip goes at once, even for queue_free, which
        // destroys the button later.
        EXPECT_EQ(shown(), nullptr) << static_cast<int>(way);
        // Resting without a new movement brings none back.
        rest(600);
        EXPECT_EQ(shown(), nullptr) << static_cast<int>(way);
        release({120, 110});
        move({400, 400});
        // After FREE the button is already destroyed and its raw pointer is not null, so the way
        // decides. Otherwise the owning pointer that remove_child returns is dropped here, which
        // destroys the button.
        if (button && way != Way::FREE) tree.root()->remove_child(button);
        frame();
    }
}

TEST_F(Tooltips, ThePanelStaysInsideTheViewportAndTakesTheControlsTheme) {
    auto* button = add_tipped({0, 0, 800, 600}, "a rather long tooltip text");
    // The change is made on a copy given to the button alone, so a red panel proves the theme came
    // from the tipped control.
    auto theme = std::make_shared<Theme>(*theme_ref);
    StyleBox panel = StyleBox::flat(Color(1, 0, 0, 1));
    panel.set_content_margin_all(10);
    theme->set_stylebox("TooltipPanel", "panel", make_style_box(panel));
    button->set_theme(theme);
    const Vec2f points[] = {{10, 10}, {795, 300}, {300, 595}, {799, 599}};
    for (const Vec2f& p : points) {
        move({p.x - 1, p.y});  // leave the old tip behind: a new rest
        move(p);
        rest(600);
        ASSERT_NE(shown(), nullptr) << p.x << "," << p.y;
        const Rect2f r = shown()->rect();
        EXPECT_GE(r.position.x, 0.0f);
        EXPECT_GE(r.position.y, 0.0f);
        EXPECT_LE(r.end().x, 800.0f) << p.x << "," << p.y;
        EXPECT_LE(r.end().y, 600.0f) << p.x << "," << p.y;
        EXPECT_EQ(shown()->get_theme_stylebox("panel")->bg_color, Color(1, 0, 0, 1));
        // 26 characters of 5 px in 10 px margins.
        EXPECT_EQ(r.size, Vec2f(150, 30));
        // Pushing the panel back inside is not enough: at 799,599 a 150 x 30 panel would start at
        // 650,570 and lie over the pointer.
        EXPECT_FALSE(r.has_point(p)) << "the panel does not cover the pointer";
        // The press hides the tip, so the next point has to raise its own.
        press(p);
        release(p);
    }
}
