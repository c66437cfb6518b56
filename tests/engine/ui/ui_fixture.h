// A headless scene tree for UI tests: its own scheduler, a hand-driven clock, an 800 x 600 viewport and
// the fixed-advance text measurer (size 10 text: 5 px per narrow character, 10 px line height).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "engine/ui/control.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/fixed_advance_text_measure.h"
#include "engine/ui/scene_tree.h"

namespace ui_test {

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : clock(1000000), tree(scheduler) {
        eng::TextMeasure::set_current(&measure);
        tree.set_viewport_size(eng::Vec2f(800, 600));
        // Small default text so sizes are easy to reason about.
        auto theme = std::make_shared<eng::Theme>();
        theme->set_default_font_size(10);
        theme_ref = theme;
    }
    ~UiFixture() override { eng::TextMeasure::set_current(nullptr); }

    // Adds a control under the root (full viewport unless told otherwise) with the test theme.
    template <class T, class... Args>
    T* add_root(Args&&... args) {
        T* c = tree.root()->make_child<T>(std::forward<Args>(args)...);
        c->set_theme(theme_ref);
        return c;
    }

    // One frame after advancing the clock by ms milliseconds.
    void frame(int64_t ms = 16) {
        clock.advance_msec(ms);
        tree.run_frame();
    }

    void press(eng::Vec2f at, eng::MouseButton b = eng::MouseButton::LEFT) {
        tree.push_input(eng::InputEvent::mouse_button(b, true, at));
    }
    void release(eng::Vec2f at, eng::MouseButton b = eng::MouseButton::LEFT) {
        tree.push_input(eng::InputEvent::mouse_button(b, false, at));
    }
    void move(eng::Vec2f at, int mask = 0) { tree.push_input(eng::InputEvent::mouse_motion(at, eng::Vec2f(), mask)); }
    void click(eng::Vec2f at) {
        press(at);
        release(at);
    }

    eng::ManualClock clock;
    eng::Scheduler scheduler;
    eng::FixedAdvanceTextMeasure measure;
    eng::SceneTree tree;
    eng::ThemeRef theme_ref;
};

inline ::testing::AssertionResult rect_eq(const eng::Rect2f& actual, const eng::Rect2f& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect (" << actual.position.x << ", " << actual.position.y << ", "
                                         << actual.size.x << ", " << actual.size.y << ") != expected ("
                                         << expected.position.x << ", " << expected.position.y << ", "
                                         << expected.size.x << ", " << expected.size.y << ")";
}

// The commands of one kind in a draw list, in drawing order.
template <class T>
std::vector<T> commands_of(const eng::DrawList& list) {
    std::vector<T> out;
    for (const eng::DrawList::Command& c : list.commands())
        if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
    return out;
}

}  // namespace ui_test
