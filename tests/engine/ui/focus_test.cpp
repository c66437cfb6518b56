// Keyboard focus: moved by presses and grab_focus, lost when its control goes, and where keys go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using ui_test::UiFixture;

namespace {

// Presses and keys go through the tree, and the fields write what they notice into one log, so the
// order across several fields can be compared as a single list.
class Focus : public UiFixture {
protected:
    // A field at rect that logs its focus changes and the keys it gets as "<name>:<what>".
    LineEdit* add_field(Node* parent, const std::string& name, Rect2f rect) {
        auto* f = parent->make_child<LineEdit>(name);
        f->set_theme(theme_ref);
        f->set_rect(rect);
        f->focus_entered.connect(*f, [this, f] { log.push_back(f->name() + ":in"); });
        f->focus_exited.connect(*f, [this, f] { log.push_back(f->name() + ":out"); });
        // Key releases are left out, so one call of key() adds one entry.
        f->gui_input.connect(*f, [this, f](const InputEvent& e) {
            if (e.type == InputEventType::KEY && e.pressed) log.push_back(f->name() + ":key");
        });
        return f;
    }
    void key(Key k) {
        tree.push_input(InputEvent::key(k, true));
        tree.push_input(InputEvent::key(k, false));
    }
    std::vector<std::string> log;
};

using Names = std::vector<std::string>;

// Counts the boxes in a recorded draw list; a focused button is expected to record one more than
// an unfocused one.
int style_boxes_drawn(const DrawList& list) {
    int n = 0;
    for (const auto& c : list.commands()) n += std::holds_alternative<DrawList::StyleBoxCmd>(c) ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(Focus, PressesMoveTheFocusAndKeysGoOnlyToItsOwner) {
    auto* a = add_field(tree.root(), "A", {0, 0, 100, 20});
    auto* b = add_field(tree.root(), "B", {0, 40, 100, 20});
    auto* plain = add_root<Button>("Plain", "p");
    plain->set_rect({200, 0, 60, 20});
    plain->set_focus_mode(FocusMode::NONE);
    key(Key::LEFT);  // nobody has the focus: nobody hears it
    click({10, 10});
    key(Key::LEFT);
    click({10, 50});
    key(Key::RIGHT);
    click({10, 50});  // pressing the owner again changes nothing
    click({210, 10}); // a control that never takes focus lets it go
    // Six entries for the whole sequence: the first key, the second press on B and the focusless
    // end of the list leave no trace of their own.
    EXPECT_EQ(log, (Names{"A:in", "A:key", "A:out", "B:in", "B:key", "B:out"}));
    EXPECT_EQ(tree.input().focus_owner(), nullptr);
    log.clear();
    a->grab_focus();
    b->grab_focus();
    b->release_focus();
    // Nobody holds the focus at this point, so a grab that was wrongly granted would show in
    // focus_owner below.
    plain->grab_focus();  // refused: focus mode NONE
    EXPECT_EQ(log, (Names{"A:in", "A:out", "B:in", "B:out"}));
    EXPECT_EQ(tree.input().focus_owner(), nullptr);
}

TEST_F(Focus, TheFocusIsLostWhenItsControlGoes) {
    enum class Way { HIDE, HIDE_ANCESTOR, QUEUE_FREE, REMOVE, MODE_NONE };
    for (Way way : {Way::HIDE, Way::HIDE_ANCESTOR, Way::QUEUE_FREE, Way::REMOVE, Way::MODE_NONE}) {
        log.clear();
        auto* holder = tree.root()->make_child<Control>("Holder");
        // Keeps the holder itself from being hit, so the click can only land on the field.
        holder->set_mouse_filter(MouseFilter::IGNORE);
        auto* f = add_field(holder, "F", {0, 0, 100, 20});
        int commits = 0;
        f->text_submitted.connect([&](const std::string&) { ++commits; });
        click({10, 10});
        // Leaves typed text that has not been submitted, so a commit on losing the focus would be
        // counted.
        tree.push_input(InputEvent::text_input("typed"));
        // Holds the removed field until the checks are done. Dropping the result of remove_child
        // would destroy the field at once, and its handlers could no longer log a stray key.
        std::unique_ptr<Node> removed;
        switch (way) {
            case Way::HIDE: f->hide(); break;
            case Way::HIDE_ANCESTOR: holder->hide(); break;
            case Way::QUEUE_FREE: f->queue_free(); break;
            case Way::REMOVE: removed = holder->remove_child(f); break;
            case Way::MODE_NONE: f->set_focus_mode(FocusMode::NONE); break;
        }
        EXPECT_EQ(log, (Names{"F:in", "F:out"})) << static_cast<int>(way);
        EXPECT_EQ(tree.input().focus_owner(), nullptr) << static_cast<int>(way);
        // A field taken away does not commit on its way out; one the player left would.
        EXPECT_EQ(commits, way == Way::MODE_NONE ? 1 : 0) << static_cast<int>(way);
        // A key after the loss must reach nobody: the log stays at "F:in" and "F:out".
        key(Key::LEFT);
        EXPECT_EQ(log.size(), 2u) << static_cast<int>(way);
        removed.reset();
        // Takes the holder and whatever is left in it out of the tree, so the next pass clicks on
        // its own field. It also ends the field's life before commits, which its handler refers
        // to.
        tree.root()->remove_child(holder);
        frame();
    }
}

TEST_F(Focus, AFocusedButtonDrawsItsFocusBoxAndFocusColour) {
    auto* button = add_root<Button>("B", "ok");
    button->set_rect({0, 0, 80, 30});
    // Clear fill and no centre: the test looks at the recorded command, not at pixels.
    StyleBox ring = StyleBox::flat(Color(0, 0, 0, 0));
    ring.draw_center = false;
    ring.set_border_width_all(2);
    button->add_theme_stylebox_override("focus", make_style_box(ring));
    button->add_theme_color_override("font_focus_color", Color(1, 0, 0, 1));
    // Returns the colour of the first text command, or a default Color when there is none.
    auto text_colour = [&] {
        for (const auto& c : button->draw_list().commands()) {
            if (const auto* s = std::get_if<DrawList::StringCmd>(&c)) return s->color;
        }
        return Color();
    };
    // The draw list is read directly, without a rendered frame, so it has to be brought up to date
    // before each count.
    button->update_draw_list();
    EXPECT_EQ(style_boxes_drawn(button->draw_list()), 1);
    click({10, 10});
    move({300, 300});  // off the button, so it shows its normal (focused) look
    button->update_draw_list();
    EXPECT_TRUE(button->has_focus());
    EXPECT_EQ(style_boxes_drawn(button->draw_list()), 2);
    EXPECT_EQ(text_colour(), Color(1, 0, 0, 1));
    // Taking the focus mode away also drops the focus, and the count falls back from two boxes to
    // one.
    button->set_focus_mode(FocusMode::NONE);
    button->update_draw_list();
    EXPECT_EQ(style_boxes_drawn(button->draw_list()), 1);
}
