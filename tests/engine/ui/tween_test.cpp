/*
 * Moves a hand-driven clock forward and checks what tweens, one-shot timers and a timed coroutine
 * wait have done by each moment. A tween is bound to an owner node, while its tweeners may act on
 * other nodes. They run in sequence unless the tween is set parallel, and they progress as frames
 * run, so the tests set up their steps first and then advance time. Taking the owner out of the
 * tree pauses the tween and freeing it ends the tween, while a freed target ends just its own
 * tweener.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/task.h"
#include "engine/ui/scene_tree_timer.h"
#include "engine/ui/tween.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using ui_test::UiFixture;

namespace {

class Tweens : public UiFixture {
protected:
    Tweens() {
        owner = add_root<Control>("Owner");
        target = owner->make_child<Control>("Target");
        frame(0);  // starts the frame clock
    }
    Control* owner;
    Control* target;
};

}  // namespace

TEST_F(Tweens, SequentialStepsCarryLeftoverTimeAndFinishOnce) {
    auto tw = tree.create_tween(*owner);
    tw->tween_property(*target, "position", Vec2f(100, 0), 1.0);
    tw->tween_property(*target, "modulate:a", 0.0, 0.5);
    int finished = 0;
    tw->finished.connect([&] { ++finished; });
    frame(250);
    EXPECT_FLOAT_EQ(target->position().x, 25.0f);
    EXPECT_DOUBLE_EQ(target->modulate().a, 1.0);
    frame(950);  // 1.2 s: the first step ended 0.2 s ago and the second runs on
    EXPECT_FLOAT_EQ(target->position().x, 100.0f);
    EXPECT_NEAR(target->modulate().a, 0.6, 1e-9);
    EXPECT_TRUE(tw->is_running());
    frame(300);
    EXPECT_DOUBLE_EQ(target->modulate().a, 0.0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tw->is_valid());
    frame(300);
    EXPECT_EQ(finished, 1);
}

TEST_F(Tweens, ParallelTweenersWithDelayThenACallback) {
    // A floating status: both edges rise 34 px over 1.35 s with sine easing while the opacity holds for
    // 0.65 s and then falls over 0.75 s; the finishing step runs when both have ended.
    target->set_offset(SIDE_TOP, 100);
    // Both edges must move alike to keep the height: 140 - 100 and 106 - 66 are both 40.
    target->set_offset(SIDE_BOTTOM, 140);
    auto tw = tree.create_tween(*owner);
    tw->set_parallel(true);
    tw->tween_property(*target, "offset_top", 66.0, 1.35).set_trans(Tween::Trans::SINE);
    tw->tween_property(*target, "offset_bottom", 106.0, 1.35).set_trans(Tween::Trans::SINE);
    tw->tween_property(*target, "modulate:a", 0.0, 0.75).set_delay(0.65);
    bool done = false;
    // chain() makes the callback wait for the whole parallel group instead of joining it.
    tw->chain().tween_callback(owner, [&] { done = true; });
    frame(650);
    EXPECT_DOUBLE_EQ(target->modulate().a, 1.0);
    const double eased = Tween::ease(0.65 / 1.35, Tween::Trans::SINE, Tween::Ease::IN_OUT);
    EXPECT_NEAR(target->offset(SIDE_TOP), 100.0 - 34.0 * eased, 1e-3);
    frame(350);
    // At 1.0 s the fade has run 0.35 s past its delay, so the opacity is about 0.533.
    EXPECT_NEAR(target->modulate().a, 1.0 - 0.35 / 0.75, 1e-6);
    frame(350);  // 1.35 s: the rise is over, the fade is not
    EXPECT_FLOAT_EQ(target->offset(SIDE_TOP), 66.0f);
    EXPECT_FALSE(done);
    // The fade ends at 0.65 + 0.75 = 1.4 s, and the callback runs in that same frame.
    frame(50);
    EXPECT_DOUBLE_EQ(target->modulate().a, 0.0);
    EXPECT_TRUE(done);
}

TEST_F(Tweens, EasingCurves) {
    struct Case {
        double t;
        Tween::Trans trans;
        Tween::Ease ease;
        double expected;
    };
    // QUAD IN is t * t, and OUT mirrors it: 1 - 0.5 * 0.5 = 0.75. IN_OUT squeezes both into
    // halves, so 0.25 gives 2 * 0.0625 = 0.125. BACK leaves the range on the way, about -0.046 and
    // 1.088 here, yet must still meet 0 and 1 at its ends.
    const Case cases[] = {
        {0.5, Tween::Trans::LINEAR, Tween::Ease::IN, 0.5},
        {0.5, Tween::Trans::SINE, Tween::Ease::IN, 1.0 - std::cos(M_PI / 4.0)},
        {0.5, Tween::Trans::SINE, Tween::Ease::IN_OUT, 0.5},
        {0.5, Tween::Trans::QUAD, Tween::Ease::OUT, 0.75},
        {0.25, Tween::Trans::QUAD, Tween::Ease::IN_OUT, 0.125},
        {0.75, Tween::Trans::QUAD, Tween::Ease::IN_OUT, 0.875},
        {0.2, Tween::Trans::BACK, Tween::Ease::IN, 0.04 * (2.70158 * 0.2 - 1.70158)},  // dips below 0
        {0.5, Tween::Trans::BACK, Tween::Ease::OUT, 1.0 + 0.25 * (-2.70158 * 0.5 + 1.70158)},  // overshoots 1
        {0.0, Tween::Trans::BACK, Tween::Ease::OUT, 0.0},
        {1.0, Tween::Trans::BACK, Tween::Ease::IN, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Tween::ease(c.t, c.trans, c.ease), c.expected, 1e-9) << c.t << " " << static_cast<int>(c.trans);
    }
}

TEST_F(Tweens, MethodTweenDrivesACurve) {
    const Vec2f a(0, 0), apex(50, -100), b(100, 0);
    auto tw = tree.create_tween(*owner);
    // The callback holds the three points by reference, so they must outlive the frames that call
    // it.
    tw->tween_method(
        target,
        [&](double t) {
            const float u = static_cast<float>(t);
            // A quadratic Bezier curve: at half time the weights are 0.25, 0.5 and 0.25, giving
            // 50,-50, half the height of the apex.
            target->set_position(a * ((1 - u) * (1 - u)) + apex * (2 * (1 - u) * u) + b * (u * u));
        },
        0.0, 1.0, 0.5);
    frame(250);
    EXPECT_FLOAT_EQ(target->position().x, 50.0f);
    EXPECT_FLOAT_EQ(target->position().y, -50.0f);
    frame(250);
    EXPECT_EQ(target->position(), b);
}

TEST_F(Tweens, KilledWithItsOwner) {
    auto tw = tree.create_tween(*owner);
    // Outside the owner, this control survives the freeing and its position can still be read.
    auto* other = add_root<Control>("Elsewhere");
    tw->tween_property(*other, "position", Vec2f(100, 0), 1.0);
    frame(100);
    owner->queue_free();
    frame(100);
    // Read after the frame that carries out the free, so a last movement in it does not count.
    const float at_free = other->position().x;
    frame(500);
    EXPECT_FALSE(tw->is_valid());
    EXPECT_EQ(other->position().x, at_free);
}

TEST_F(Tweens, WaitsWhileItsOwnerIsOutOfTheTree) {
    auto tw = tree.create_tween(*owner);
    tw->tween_property(*target, "position:x", 100.0, 1.0);
    frame(500);
    std::unique_ptr<Node> held = tree.root()->remove_child(owner);
    frame(5000);
    EXPECT_FLOAT_EQ(target->position().x, 50.0f);
    tree.root()->add_child(std::move(held));
    // Just these 250 ms are added to the 500 before the removal; the 5 s outside are not caught
    // up.
    frame(250);
    EXPECT_FLOAT_EQ(target->position().x, 75.0f);
}

TEST_F(Tweens, AFreedTargetEndsOnlyItsTweener) {
    auto* doomed = owner->make_child<Control>("Doomed");
    auto tw = tree.create_tween(*owner);
    tw->set_parallel(true);
    tw->tween_property(*doomed, "position:x", 100.0, 1.0);
    tw->tween_property(*target, "position:x", 100.0, 1.0);
    frame(200);
    doomed->queue_free();
    frame(900);
    EXPECT_FLOAT_EQ(target->position().x, 100.0f);
    EXPECT_FALSE(tw->is_valid());
}

TEST_F(Tweens, RelativeAndExplicitStart) {
    target->set_position({10, 10});
    auto tw = tree.create_tween(*owner);
    tw->tween_property(*target, "position", Vec2f(5, 0), 0.1).as_relative();
    // Without parallel this waits for the move, then starts from 0.6 whatever the scale was: half
    // of 0.1 s gives 0.8.
    tw->tween_property(*target, "scale", Vec2f(1, 1), 0.1).from(Vec2f(0.6f, 0.6f));
    frame(100);
    EXPECT_EQ(target->position(), Vec2f(15, 10));
    frame(50);
    EXPECT_FLOAT_EQ(target->scale().x, 0.8f);
}

TEST_F(Tweens, OneShotTimersFireOnceAndCanBeCancelled) {
    auto t = tree.create_timer(0.16);
    auto cancelled = tree.create_timer(0.16);
    int fired = 0;
    int fired_cancelled = 0;
    t->timeout.connect([&] { ++fired; });
    cancelled->timeout.connect([&] { ++fired_cancelled; });
    cancelled->cancel();
    frame(100);
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(t->time_left(), 0.06, 1e-9);
    frame(100);
    // The timer ran out in the frame before; this one shows it does not repeat.
    frame(100);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(fired_cancelled, 0);
}

TEST_F(Tweens, CoroutineWaitsForSeconds) {
    scheduler.set_loop_running(true);
    bool resumed = false;
    // The closure is a named local because a suspended lambda coroutine still reads its captures
    // from it.
    auto waiter = [&]() -> Task<void> {
        co_await tree.wait_seconds(0.08);
        resumed = true;
    };
    Task<void> task = waiter();
    frame(50);
    EXPECT_FALSE(resumed);
    frame(50);
    frame(16);  // the waiting coroutine resumes in the frame after the timer ran out
    EXPECT_TRUE(resumed);
    scheduler.set_loop_running(false);
}
