/*
 * Pushes mouse, wheel and touch events through a scene tree and checks which control hears them,
 * in what order and in whose coordinates. Many tests place logging controls, play a gesture and
 * compare the shared log; the button tests count signals or read the draw mode. A press is
 * hit-tested and then captures its pointer, so later motion and the release go to the same control
 * until the capture ends or is cancelled. Tests that loop rebuild their controls on each pass and
 * rely on the earlier ones being gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/box_container.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using ui_test::UiFixture;

namespace {

// The controls write to one log, so the order in which an event bubbles through several of them
// can be read off directly.
class Input : public UiFixture {
protected:
    // A control at rect under parent that logs each event it gets as "<name>:<kind>".
    Control* add_logged(Node* parent, const std::string& name, Rect2f rect, MouseFilter filter, bool accepts = false) {
        auto* c = parent->make_child<Control>(name);
        c->set_mouse_filter(filter);
        c->set_rect(rect);
        c->gui_input.connect(*c, [this, c, accepts](const InputEvent& e) {
            // The order of the tests matters: a wheel notch is also a button event and would
            // otherwise be logged as a press. Cancelling shows only for mouse buttons; a touch
            // that is cancelled logs "untouch" like an ordinary lift.
            std::string kind = e.type == InputEventType::MOUSE_MOTION ? "motion"
                               : e.type == InputEventType::SCREEN_TOUCH ? (e.pressed ? "touch" : "untouch")
                               : e.type == InputEventType::SCREEN_DRAG ? "drag"
                               : e.is_wheel() ? "wheel"
                               : e.pressed ? "press"
                                           : (e.canceled ? "cancel" : "release");
            log.push_back(c->name() + ":" + kind);
            last_local = e.position;
            // Accepting comes after logging, so the accepting control is still in the log and only
            // those further up miss the event.
            if (accepts) c->accept_event();
        });
        return c;
    }

    std::vector<std::string> log;
    // Position of the latest event, in the coordinates of the control that logged it last.
    Vec2f last_local;
};

using Names = std::vector<std::string>;

// Filters are given from the outermost control to the innermost, while expected lists the presses
// in bubbling order, from the innermost out.
struct FilterCase {
    const char* name;
    MouseFilter grand, parent, child;
    bool child_accepts;
    Names expected;
};

}  // namespace

TEST_F(Input, MouseFiltersDecideWhoSeesAPress) {
    const FilterCase cases[] = {
        {"stop ends at the hit control", MouseFilter::STOP, MouseFilter::PASS, MouseFilter::STOP, false, {"C:press"}},
        {"pass bubbles up to the first stop", MouseFilter::STOP, MouseFilter::PASS, MouseFilter::PASS, false,
         {"C:press", "P:press", "G:press"}},
        {"ignore is never hit", MouseFilter::STOP, MouseFilter::STOP, MouseFilter::IGNORE, false, {"P:press"}},
        {"an accepted event goes no further", MouseFilter::STOP, MouseFilter::PASS, MouseFilter::PASS, true,
         {"C:press"}},
        {"an ignoring ancestor is skipped while bubbling", MouseFilter::STOP, MouseFilter::IGNORE, MouseFilter::PASS,
         false, {"C:press", "G:press"}},
    };
    for (const FilterCase& fc : cases) {
        log.clear();
        auto* g = add_logged(tree.root(), "G", {0, 0, 300, 300}, fc.grand);
        auto* p = add_logged(g, "P", {10, 10, 200, 200}, fc.parent);
        // C starts at 10 + 10 = 20 on the screen, so the press at (30, 30) lies inside all three
        // controls.
        add_logged(p, "C", {10, 10, 50, 50}, fc.child, fc.child_accepts);
        press({30, 30});
        release({30, 30});
        Names presses;
        // The releases are logged too but are not what the cases are about, so the presses are
        // picked out.
        for (const std::string& s : log) {
            if (s.ends_with(":press")) presses.push_back(s);
        }
        EXPECT_EQ(presses, fc.expected) << fc.name;
        tree.root()->remove_child(g);
    }
}

TEST_F(Input, HigherZIndexIsHitFirstAndEqualZKeepsTreeOrder) {
    auto* a = add_logged(tree.root(), "A", {0, 0, 100, 100}, MouseFilter::STOP);
    add_logged(tree.root(), "B", {0, 0, 100, 100}, MouseFilter::STOP);
    click({50, 50});
    EXPECT_EQ(log, (Names{"B:press", "B:release"}));  // later sibling is on top
    log.clear();
    a->set_z_index(1);
    click({50, 50});
    EXPECT_EQ(log, (Names{"A:press", "A:release"}));
}

TEST_F(Input, RotatedControlIsHitThroughItsInverseTransform) {
    auto* bar = add_logged(tree.root(), "Bar", {100, 100, 100, 20}, MouseFilter::STOP);
    bar->set_pivot_offset({50, 10});
    bar->set_rotation_degrees(90);  // now stands upright around its centre (150, 110)
    // The press is (0, 40) from the centre. Turning it back by 90 degrees gives (40, 0), and
    // adding the pivot (50, 10) gives the local point (90, 10).
    press({150, 150});
    EXPECT_EQ(log, (Names{"Bar:press"}));
    EXPECT_NEAR(last_local.x, 90.0f, 1e-3);
    EXPECT_NEAR(last_local.y, 10.0f, 1e-3);
    // Ends the capture, so the next press is hit-tested afresh.
    release({150, 150});
    log.clear();
    // Inside the unrotated rectangle, outside the rotated one.
    press({190, 110});
    // The offset (40, 0) turns back to (0, -40), local (50, -30), which is above the bar.
    EXPECT_TRUE(log.empty());
}

TEST_F(Input, ClipContentsHidesChildrenOutsideFromThePointer) {
    auto* frame_ctl = add_logged(tree.root(), "Frame", {0, 0, 100, 100}, MouseFilter::PASS);
    add_logged(frame_ctl, "Overhang", {80, 80, 50, 50}, MouseFilter::STOP);
    // The overhang covers 80 to 130 while the frame ends at 100. The point is outside the parent
    // and still hits the child until clipping is switched on.
    click({120, 120});
    EXPECT_EQ(log, (Names{"Overhang:press", "Overhang:release"}));
    log.clear();
    frame_ctl->set_clip_contents(true);
    click({120, 120});
    EXPECT_TRUE(log.empty());
}

TEST_F(Input, PressCapturesMotionAndReleaseOutsideTheRect) {
    add_logged(tree.root(), "Handle", {0, 0, 20, 20}, MouseFilter::STOP);
    add_logged(tree.root(), "Other", {100, 100, 50, 50}, MouseFilter::STOP);
    press({10, 10});
    move({120, 120}, MOUSE_MASK_LEFT);
    // The handle sits at the origin, so its local coordinates equal the screen's even this far
    // outside its rectangle.
    EXPECT_EQ(last_local, Vec2f(120, 120));
    release({120, 120});
    // The release has ended the capture, so the same spot now goes to the control under the
    // pointer.
    move({120, 120});
    EXPECT_EQ(log, (Names{"Handle:press", "Handle:motion", "Handle:release", "Other:motion"}));
}

TEST_F(Input, AReleaseWithoutItsPressGoesNowhere) {
    auto* button = add_root<Button>("Buy", "buy");
    button->set_rect({100, 100, 80, 30});
    int presses = 0;
    button->pressed.connect([&] { ++presses; });
    // With no control pressed there is nothing to capture, and the later release over the button
    // must not count as a click on it.
    press({10, 10});  // over nothing
    move({120, 110}, MOUSE_MASK_LEFT);
    release({120, 110});
    EXPECT_EQ(presses, 0);
    click({120, 110});
    EXPECT_EQ(presses, 1);
    press({120, 110});
    release({300, 300});  // dragged off before letting go
    EXPECT_EQ(presses, 1);
}

TEST_F(Input, CaptureIsCancelledWithAReleaseWhenTheControlGoes) {
    enum class Way { HIDE, HIDE_ANCESTOR, QUEUE_FREE, REMOVE, FOCUS_LOST };
    for (Way way : {Way::HIDE, Way::HIDE_ANCESTOR, Way::QUEUE_FREE, Way::REMOVE, Way::FOCUS_LOST}) {
        log.clear();
        auto* holder = tree.root()->make_child<Control>("Holder");
        holder->set_mouse_filter(MouseFilter::IGNORE);
        auto* c = add_logged(holder, "C", {0, 0, 50, 50}, MouseFilter::STOP);
        press({10, 10});
        // Keeps a removed control alive until the checks are over, so its handler can still log
        // anything that wrongly reaches it.
        std::unique_ptr<Node> removed;
        switch (way) {
            case Way::HIDE: c->hide(); break;
            case Way::HIDE_ANCESTOR: holder->hide(); break;
            case Way::QUEUE_FREE: c->queue_free(); break;
            case Way::REMOVE: removed = holder->remove_child(c); break;
            case Way::FOCUS_LOST: tree.notify_focus_lost(); break;
        }
        // Checked before any frame runs: the cancel has to come during the call itself, even for a
        // control that is merely queued to be freed.
        EXPECT_EQ(log, (Names{"C:press", "C:cancel"})) << static_cast<int>(way);
        EXPECT_EQ(tree.input().mouse_capture(), nullptr);
        // The rest of the gesture reaches nobody.
        move({20, 20}, MOUSE_MASK_LEFT);
        release({20, 20});
        // After a focus loss the control is still there, so the motion finds it by hit-testing and
        // adds a third entry. The release has no press to belong to and adds nothing. In the other
        // ways the control is gone and both events are lost.
        EXPECT_EQ(log.size(), way == Way::FOCUS_LOST ? 3u : 2u) << static_cast<int>(way);
        removed.reset();
        tree.root()->remove_child(holder);
        frame();
    }
}

TEST_F(Input, TouchesCaptureByIndexAndAreCancelledOnFocusLoss) {
    add_logged(tree.root(), "Left", {0, 0, 100, 100}, MouseFilter::STOP);
    add_logged(tree.root(), "Right", {200, 0, 100, 100}, MouseFilter::STOP);
    tree.push_input(InputEvent::touch(0, true, {50, 50}));
    tree.push_input(InputEvent::touch(1, true, {250, 50}));
    // Finger 0 stays with the control it first touched, although (260, 60) lies over the right
    // one.
    tree.push_input(InputEvent::drag(0, {260, 60}, {210, 10}));  // finger 0 wanders over the right control
    tree.push_input(InputEvent::touch(0, false, {260, 60}));
    // Finger 0 is already up, so only finger 1 is still captured and gets an end to its touch.
    tree.notify_focus_lost();
    EXPECT_EQ(log, (Names{"Left:touch", "Right:touch", "Left:drag", "Left:untouch", "Right:untouch"}));
}

TEST_F(Input, AHandlerMayFreeItsOwnButton) {
    for (bool immediately : {false, true}) {
        auto* button = add_root<Button>("Accept", "ok");
        button->set_rect({0, 0, 80, 30});
        // Tells whether the button still exists without keeping it alive.
        WeakRef<Button> ref(button);
        int later_handler = 0;
        button->pressed.connect([&, button, immediately] {
            if (immediately) {
                // The returned owner is dropped, so the button dies while its own signal is being
                // emitted. The running handler goes with it, so nothing it captured may be used
                // after this statement.
                tree.root()->remove_child(button);  // destroyed right here
            } else {
                button->queue_free();
            }
        });
        button->pressed.connect([&] { ++later_handler; });
        click({10, 10});
        // Lets a queued free take effect before the weak reference is checked.
        frame();
        EXPECT_FALSE(ref) << immediately;
        // A queued free lets the emission finish; a destroyed emitter ends it.
        EXPECT_EQ(later_handler, immediately ? 0 : 1);
        click({10, 10});  // nothing there any more
        EXPECT_EQ(tree.input().mouse_capture(), nullptr);
    }
}

TEST_F(Input, HoverFollowsThePointerAndStaysOnTheCaptureDuringADrag) {
    auto* button = add_root<Button>("B", "b");
    button->set_rect({0, 0, 80, 30});
    int entered = 0;
    int exited = 0;
    button->mouse_entered.connect([&] { ++entered; });
    button->mouse_exited.connect([&] { ++exited; });
    move({10, 10});
    EXPECT_EQ(button->draw_mode(), Button::DrawMode::HOVER);
    press({10, 10});
    EXPECT_EQ(button->draw_mode(), Button::DrawMode::PRESSED);
    move({200, 200}, MOUSE_MASK_LEFT);
    EXPECT_EQ(button->draw_mode(), Button::DrawMode::NORMAL);  // held, but the pointer is off it
    release({200, 200});
    // The whole gesture gives one pair of signals: one entry at the first move and one exit,
    // counted after the release off the button.
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);
}

TEST_F(Input, WheelBubblesToTheScrollAreaUnlessAViewTakesIt) {
    auto* scroll = add_root<ScrollContainer>();
    scroll->set_size({100, 100});
    scroll->set_horizontal_scroll_mode(ScrollContainer::ScrollMode::DISABLED);
    auto* column = scroll->make_child<VBoxContainer>();
    column->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* view = column->make_child<Control>("View");
    // Taller than the 100 px scroll area, so there is room to scroll.
    view->set_custom_minimum_size({50, 400});
    // Needed for the notch to bubble; with STOP the scroll area would not see it.
    view->set_mouse_filter(MouseFilter::PASS);
    bool zoomed = false;
    view->gui_input.connect([&](const InputEvent& e) {
        // The view zooms with Ctrl held and leaves plain notches to the scroll area.
        if (e.is_wheel() && e.pressed && e.ctrl) {
            zoomed = true;
            view->accept_event();
        }
    });
    // Lays out the containers first, since the notch is hit-tested and the scroll step depends on
    // the page size.
    frame();
    // A notch is a press followed by a release. The view reacts to the press alone, so one notch
    // zooms once.
    auto notch = [&](bool ctrl) {
        InputEvent e = InputEvent::mouse_button(MouseButton::WHEEL_DOWN, true, {50, 50});
        e.ctrl = ctrl;
        tree.push_input(e);
        e.pressed = false;
        tree.push_input(e);
    };
    notch(false);
    EXPECT_EQ(scroll->v_scroll(), 13);  // an eighth of the 100 px page, rounded
    EXPECT_FALSE(zoomed);
    notch(true);
    EXPECT_TRUE(zoomed);
    // The accepted notch did not bubble, so the offset is still the 13 from the plain one.
    EXPECT_EQ(scroll->v_scroll(), 13);
}

TEST_F(Input, CustomHitTestLetsPressesThroughAHole) {
    add_logged(tree.root(), "Below", {0, 0, 200, 200}, MouseFilter::STOP);
    auto* dim = add_logged(tree.root(), "Dim", {0, 0, 200, 200}, MouseFilter::STOP);
    const Rect2f hole(50, 50, 40, 40);
    // The override replaces the rectangle test, so it has to check the outer edge itself as well
    // as the hole. Points are local; here they equal screen points because the control sits at the
    // origin.
    dim->set_has_point_override([hole](const Vec2f& p) { return !hole.has_point(p) && Rect2f(0, 0, 200, 200).has_point(p); });
    click({60, 60});
    click({10, 10});
    EXPECT_EQ(log, (Names{"Below:press", "Below:release", "Dim:press", "Dim:release"}));
    dim->set_default_cursor_shape(CursorShape::POINTING_HAND);
    move({10, 10});
    EXPECT_EQ(tree.input().cursor_shape(), CursorShape::POINTING_HAND);
    // Inside the hole the pointer is over the control below, so that one's default cursor applies.
    move({60, 60});
    EXPECT_EQ(tree.input().cursor_shape(), CursorShape::ARROW);
}

TEST_F(Input, ABoundHandlerSeesEachEventFirstAndAcceptingStopsTheButton) {
    // A press on the button, a drag off it and back, and the release on it; the bound handler accepts one
    // step. Accepting the press or the release keeps the button from firing and never leaves it held.
    enum Step { NONE, PRESS, MOTION, RELEASE };
    struct Case {
        const char* name;
        Step accept;
        bool fires;
        Button::DrawMode while_off;  // the look with the pointer dragged off the button
    };
    // With the motion accepted the button does not learn that the pointer left, so it keeps its
    // pressed look. It still fires, because the release comes back over it. With the press
    // accepted it is not held at all and shows its normal look throughout.
    const Case cases[] = {
        {"nothing accepted", NONE, true, Button::DrawMode::NORMAL},
        {"press accepted", PRESS, false, Button::DrawMode::NORMAL},
        {"motion accepted", MOTION, true, Button::DrawMode::PRESSED},
        {"release accepted", RELEASE, false, Button::DrawMode::NORMAL},
    };
    for (const Case& c : cases) {
        auto* button = add_root<Button>("B", "b");
        button->set_rect({100, 100, 80, 30});
        int fired = 0;
        button->pressed.connect([&] { ++fired; });
        // Starts as true so that the check below also fails if the handler never runs.
        bool held_when_handler_ran = true;
        button->gui_input.connect([&, button](const InputEvent& e) {
            // Anything that is neither a press nor a release counts as motion. NONE is not
            // produced here, so that case accepts nothing.
            const Step step = e.is_primary_press() ? PRESS : e.is_primary_release() ? RELEASE : MOTION;
            if (step == PRESS) held_when_handler_ran = button->is_press_held();
            if (step == c.accept) button->accept_event();
        });
        press({120, 110});
        move({300, 300}, MOUSE_MASK_LEFT);
        EXPECT_EQ(button->draw_mode(), c.while_off) << c.name;
        move({120, 110}, MOUSE_MASK_LEFT);
        release({120, 110});
        EXPECT_FALSE(held_when_handler_ran) << c.name;
        EXPECT_EQ(fired, c.fires ? 1 : 0) << c.name;
        EXPECT_FALSE(button->is_press_held()) << c.name;
        // The capture belongs to the tree, so it must end with the release even when the handler
        // accepted that release.
        EXPECT_EQ(tree.input().mouse_capture(), nullptr) << c.name;
        // The handlers refer to variables of this pass, so the button has to go before they do.
        tree.root()->remove_child(button);
    }
}

TEST_F(Input, ACancelledPressEndsTheCaptureAndTheButtonDoesNotFire) {
    // A strip handler bound to a button turns a press into a drag after 8 px, as drag-scrolled lists do.
    for (bool touch : {false, true}) {
        auto* button = add_root<Button>("Card", "card");
        button->set_rect({100, 100, 80, 30});
        int fired = 0;
        int ups = 0;
        int moves_seen = 0;
        button->pressed.connect([&] { ++fired; });
        button->button_up.connect([&] { ++ups; });
        Vec2f start;
        bool dragging = false;
        button->gui_input.connect([&, button](const InputEvent& e) {
            // Screen coordinates are used for both points, so the distance does not depend on
            // where the button is.
            if (e.is_primary_press()) start = e.global_position;
            const bool moved = e.type == InputEventType::MOUSE_MOTION || e.type == InputEventType::SCREEN_DRAG;
            if (!moved) return;
            ++moves_seen;
            // Measured from the press at x = 110: the drag to 114 is 4 px and keeps the press, the
            // one to 120 is 10 px and cancels it. The dragging flag keeps the move to 130 from
            // cancelling again.
            if (!dragging && std::fabs(e.global_position.x - start.x) >= 8.0f) {
                dragging = true;
                tree.input().cancel_press(e);
            }
            (void)button;
        });
        // The three helpers play the same gesture as a mouse or as finger 0, so both kinds of
        // capture meet the same checks.
        auto down = [&](Vec2f p) {
            tree.push_input(touch ? InputEvent::touch(0, true, p) : InputEvent::mouse_button(MouseButton::LEFT, true, p));
        };
        auto drag = [&](Vec2f p) {
            tree.push_input(touch ? InputEvent::drag(0, p, Vec2f(4, 0)) : InputEvent::mouse_motion(p, Vec2f(4, 0), MOUSE_MASK_LEFT));
        };
        auto up = [&](Vec2f p) {
            tree.push_input(touch ? InputEvent::touch(0, false, p) : InputEvent::mouse_button(MouseButton::LEFT, false, p));
        };
        down({110, 110});
        drag({114, 110});
        EXPECT_TRUE(button->is_press_held()) << touch;
        drag({120, 110});  // past the threshold: the press ends here, cancelled
        EXPECT_FALSE(button->is_press_held()) << touch;
        // Cancelling reports the button as up right away, without firing it.
        EXPECT_EQ(ups, 1) << touch;
        EXPECT_EQ(touch ? tree.input().touch_capture(0) : tree.input().mouse_capture(), nullptr) << touch;
        // The rest of the gesture goes by hit-testing (still over the button), and its release to nobody.
        drag({130, 110});
        // The moves to 114, 120 and 130; the last arrives after the capture has ended.
        EXPECT_EQ(moves_seen, 3) << touch;
        EXPECT_FALSE(button->is_press_held()) << touch;
        up({130, 110});
        EXPECT_EQ(fired, 0) << touch;
        // Still one: the real release must not report the button as up a second time.
        EXPECT_EQ(ups, 1) << touch;
        // The next tap is an ordinary one again.
        dragging = false;
        // The press sets start again, and with no move in between the tap fires as usual.
        down({110, 110});
        up({110, 110});
        EXPECT_EQ(fired, 1) << touch;
        tree.root()->remove_child(button);
    }
}
