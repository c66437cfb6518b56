// Text fields: typing, editing keys, limits and filters, commits, and typed values in spin boxes.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/ui/box_container.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/spin_box.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using ui_test::UiFixture;

namespace {

class TextEntry : public UiFixture {
protected:
    // Sends a full press and release through the tree, so the event reaches whichever control has
    // focus. The modifiers are set once and stay on the event for the release too.
    void key(Key k, bool shift = false, bool ctrl = false) {
        InputEvent e = InputEvent::key(k, true);
        e.shift = shift;
        e.ctrl = ctrl;
        tree.push_input(e);
        e.pressed = false;
        tree.push_input(e);
    }
    // Typed text is an event of its own, separate from key presses, so key() stands for editing
    // keys and shortcuts and this for characters.
    void type(const std::string& text) { tree.push_input(InputEvent::text_input(text)); }
};

// One player action on a focused field: a key (with modifiers) or typed text.
struct Act {
    Key key = Key::NONE;
    // Decides the kind of action: when it is set the text is typed and the key and modifiers are
    // ignored, when it is null the key is sent.
    const char* text = nullptr;
    bool shift = false;
    bool ctrl = false;
};

// Builders that keep the case rows short: T types text, K presses a plain key, S presses it with
// Shift and C with Ctrl.
Act T(const char* text) { return Act{Key::NONE, text}; }
Act K(Key k) { return Act{k}; }
Act S(Key k) { return Act{k, nullptr, true}; }
Act C(Key k) { return Act{k, nullptr, false, true}; }

// Picks the text commands out of a draw list in drawing order and skips the other kinds, for which
// get_if returns null. The list has to be brought up to date with update_draw_list() first.
std::vector<DrawList::StringCmd> strings_of(const DrawList& list) {
    std::vector<DrawList::StringCmd> out;
    for (const auto& c : list.commands()) {
        if (const auto* s = std::get_if<DrawList::StringCmd>(&c)) out.push_back(*s);
    }
    return out;
}

}  // namespace

TEST_F(TextEntry, TypingAndEditingKeys) {
    struct Case {
        const char* name;
        std::vector<Act> acts;
        std::string text;
        // A byte offset into the UTF-8 text, not a character count: after two characters of three
        // bytes each the caret is at 6.
        size_t caret;
        std::string selected;
        // Counted in characters; 0 means no limit.
        int max_length = 0;
        int numeric = 0;  // 1: signed decimals, 2: digits only
    };
    // Traces for the less obvious rows. In "abc", two Shift+Left leave the caret at 1 with "bc"
    // selected, and a plain Left then collapses to 1 instead of stepping on to 0. Typing "xyz"
    // over a selected "ab" with a maximum of 2 removes the selection first, so "xy" still fits.
    // The number filter drops the letter and the second point from "-1a2.3.4", leaving "-12.34",
    // and then refuses another minus at the start, so the caret stays at 0.
    const Case cases[] = {
        {"typing goes in at the caret", {T("helo"), K(Key::LEFT), T("l")}, "hello", 4, ""},
        {"backspace and delete erase on either side", {T("abcd"), K(Key::LEFT), K(Key::LEFT), K(Key::BACKSPACE), K(Key::DELETE)},
         "ad", 1, ""},
        {"shift selects and typing replaces the selection", {T("hello"), K(Key::HOME), S(Key::RIGHT), S(Key::RIGHT), T("J")},
         "Jllo", 1, ""},
        {"shift+end selects to the end", {T("abc"), K(Key::HOME), K(Key::RIGHT), S(Key::END)}, "abc", 3, "bc"},
        {"ctrl+a and backspace clear", {T("abc"), C(Key{'a'}), K(Key::BACKSPACE)}, "", 0, ""},
        {"an arrow collapses a selection to its side", {T("abc"), S(Key::LEFT), S(Key::LEFT), K(Key::LEFT)}, "abc", 1, ""},
        {"a character of several bytes moves and erases as one", {T("买入"), K(Key::LEFT), K(Key::BACKSPACE)}, "入", 0, ""},
        {"keys at the ends change nothing", {K(Key::BACKSPACE), T("a"), K(Key::DELETE), K(Key::RIGHT)}, "a", 1, ""},
        {"control characters are not typed", {T("a\tb\nc")}, "abc", 3, ""},
        {"the maximum length drops the rest", {T("abcdef")}, "abc", 3, "", 3},
        {"the maximum counts characters, not bytes", {T("翡翠玉")}, "翡翠", 6, "", 2},
        {"typing over a selection at the maximum still works", {T("ab"), C(Key{'a'}), T("xyz")}, "xy", 2, "", 2},
        {"the number filter keeps a number being written", {T("-1a2.3.4"), K(Key::HOME), T("-")}, "-12.34", 0, "", 0, 1},
        {"a minus sign only at the start", {T("5"), T("-")}, "5", 1, "", 0, 1},
        {"digits only without sign or point", {T("-3.5")}, "35", 2, "", 0, 2},
    };
    for (const Case& c : cases) {
        // Each case gets a new field that is removed at the end, so no text, selection or limit
        // carries over to the next.
        auto* field = add_root<LineEdit>("Field");
        field->set_rect({0, 0, 200, 20});
        field->set_max_length(c.max_length);
        // Both flags are on for signed decimals and off for digits only, so one comparison serves
        // for both.
        if (c.numeric) field->set_numeric(true, c.numeric == 1, c.numeric == 1);
        int changes = 0;
        field->text_changed.connect([&](const std::string&) { ++changes; });
        field->grab_focus();
        for (const Act& a : c.acts) {
            if (a.text) {
                type(a.text);
            } else {
                key(a.key, a.shift, a.ctrl);
            }
        }
        EXPECT_EQ(field->text(), c.text) << c.name;
        EXPECT_EQ(field->caret(), c.caret) << c.name;
        EXPECT_EQ(field->selected_text(), c.selected) << c.name;
        // This holds only while every case has at least one edit that is accepted; a row made up
        // solely of refused input would fail here.
        EXPECT_GT(changes, 0) << c.name;
        tree.root()->remove_child(field);
    }
}

// A commit comes from Enter, or from losing focus with an edit made since the last commit. So
// "abc" is reported once although the field is also left afterwards, and "abcd" is reported on
// leaving, without Enter.
TEST_F(TextEntry, EnterAndLeavingAfterAnEditCommit) {
    auto* field = add_root<LineEdit>("Field");
    field->set_rect({0, 0, 200, 20});
    auto* other = add_root<LineEdit>("Other");
    other->set_rect({0, 40, 200, 20});
    std::vector<std::string> commits;
    // Only the first field is connected, so an Enter that wrongly reached it would show up as a
    // third commit.
    field->text_submitted.connect([&](const std::string& t) { commits.push_back(t); });
    click({10, 10});
    type("abc");
    key(Key::ENTER);
    click({10, 50});  // left without a new edit: nothing more
    click({190, 10});  // the caret goes to the end
    type("d");
    click({10, 50});  // left after an edit
    key(Key::KP_ENTER);  // the other field's Enter is its own
    EXPECT_EQ(commits, (std::vector<std::string>{"abc", "abcd"}));
}

TEST_F(TextEntry, ClicksPlaceTheCaretAndThePlaceholderShowsWhileEmpty) {
    auto* field = add_root<LineEdit>("Field");
    field->set_rect({0, 0, 200, 20});
    field->set_placeholder_text("seed");
    field->add_theme_color_override("font_placeholder_color", Color(0, 1, 0, 1));
    field->update_draw_list();
    auto shown = strings_of(field->draw_list());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "seed");
    EXPECT_EQ(shown[0].color, Color(0, 1, 0, 1));
    field->set_text("abcdef");
    // Size-10 text advances 5 px a character after the box's 8 px margin; a click goes to the nearer edge.
    click({8 + 11, 10});
    // 11 px into the text is 2.2 characters, nearer to the edge after the second.
    EXPECT_EQ(field->caret(), 2u);
    click({8 + 14, 10});
    // 14 px is 2.8 characters, which rounds up to the third edge.
    EXPECT_EQ(field->caret(), 3u);
    click({190, 10});
    // A click beyond the 30 px of text is held to its end.
    EXPECT_EQ(field->caret(), 6u);
    field->update_draw_list();
    shown = strings_of(field->draw_list());
    // Still a single string: the placeholder is no longer drawn once there is text.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "abcdef");
}

// Sixteen characters take 80 px and the room is 40, so the text has to be drawn from a negative
// offset for its end to show.
TEST_F(TextEntry, ALongTextScrollsToKeepTheCaretInside) {
    auto* field = add_root<LineEdit>("Field");
    field->set_rect({0, 0, 56, 20});  // 40 px of text room: 8 characters
    field->grab_focus();
    type("abcdefghijklmnop");
    field->update_draw_list();
    auto shown = strings_of(field->draw_list());
    ASSERT_EQ(shown.size(), 1u);
    // The end of the text (and the caret after it) is inside the box.
    EXPECT_LE(shown[0].baseline_origin.x + 80.0f, 48.0f);
    // Together with the check above, this puts the end of the text in the last 8 px before the
    // right margin at 48, so the field has scrolled far enough but not much too far.
    EXPECT_GE(shown[0].baseline_origin.x + 80.0f, 40.0f);
    key(Key::HOME);
    field->update_draw_list();
    // With the caret back at the start the scroll is undone and the text begins at the 8 px margin
    // again.
    EXPECT_EQ(strings_of(field->draw_list())[0].baseline_origin.x, 8.0f);
}

TEST_F(TextEntry, SpinBoxTakesTypedValuesClampedToItsRange) {
    struct Case {
        const char* name;
        double min, max, step;
        std::string typed;
        bool by_enter;  // else by clicking elsewhere
        double value;
        std::string shown;
    };
    // Typed text passes a filter, then is parsed, snapped and clamped. 3.3 at a step of 0.5
    // becomes 3.5, and 250 becomes the maximum of 100. With a minimum of 0 and whole steps,
    // "-1.5e3" loses its sign, point and letter and is read as 153. The step also sets the
    // decimals shown, so -10 appears as "-10.0".
    const Case cases[] = {
        {"inside the range", 10, 100, 1, "42", true, 42, "42"},
        {"above the range", 10, 100, 1, "250", true, 100, "100"},
        {"below the range", 10, 100, 1, "5", false, 10, "10"},
        {"snapped to the step", -10, 10, 0.5, "3.3", true, 3.5, "3.5"},
        {"below a negative minimum", -10, 10, 0.5, "-20", false, -10, "-10.0"},
        {"nothing typed keeps the value", 10, 100, 1, "", true, 50, "50"},
        {"not a number keeps the value", -10, 10, 0.5, "-", true, 0, "0.0"},
        {"the filter drops what no number has", 0, 99999999, 1, "-1.5e3", true, 153, "153"},
    };
    for (const Case& c : cases) {
        auto* spin = add_root<SpinBox>("Spin");
        spin->set_min(c.min);
        spin->set_max(c.max);
        spin->set_step(c.step);
        // The starting value lies inside each case's range, 0 where negatives are allowed and 50
        // elsewhere; the checks below repeat the same expression.
        spin->set_value(c.min < 0 ? 0 : 50);
        spin->set_rect({0, 0, 120, 24});
        frame();
        // Far outside all the ranges in the table, so a signal that never came cannot pass for a
        // reported value.
        double reported = -1e9;
        spin->value_changed.connect([&](double v) { reported = v; });
        click({30, 12});  // on the number: the whole number is selected, so typing replaces it
        ASSERT_TRUE(spin->line_edit()->has_focus()) << c.name;
        EXPECT_EQ(spin->line_edit()->selected_text(), spin->value_text()) << c.name;
        // Typing an empty string would leave the number in place. Backspace deletes the selected
        // number, so the commit really meets an empty field.
        if (c.typed.empty()) {
            key(Key::BACKSPACE);
        } else {
            type(c.typed);
        }
        EXPECT_EQ(spin->value(), c.min < 0 ? 0 : 50) << c.name << ": nothing is taken while typing";
        if (c.by_enter) {
            key(Key::ENTER);
        } else {
            // Well outside the 120 by 24 box, so the click takes the focus away and that commits
            // the text.
            click({500, 500});
        }
        EXPECT_DOUBLE_EQ(spin->value(), c.value) << c.name;
        // The field is rewritten from the value after a commit, so rejected or clamped text does
        // not stay on show.
        EXPECT_EQ(spin->line_edit()->text(), c.shown) << c.name;
        // Cases that end on the starting value are left out, as no change has to be reported for
        // them.
        if (spin->value() != (c.min < 0 ? 0 : 50)) {
            EXPECT_DOUBLE_EQ(reported, c.value) << c.name;
        }
        tree.root()->remove_child(spin);
    }
}

TEST_F(TextEntry, SpinBoxArrowsAndWheelStepAndTheFieldFollows) {
    auto* spin = add_root<SpinBox>("Spin");
    spin->set_max(20);
    spin->set_rect({0, 0, 120, 24});
    frame();
    // Near the right edge and in the upper half, where the up arrow is; one click steps from 0 to
    // 1.
    click({116, 4});
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(spin->line_edit()->text(), "1");
    for (int i = 0; i < 3; ++i) {
        tree.push_input(InputEvent::mouse_button(MouseButton::WHEEL_UP, true, {30, 12}));  // over the text
        tree.push_input(InputEvent::mouse_button(MouseButton::WHEEL_UP, false, {30, 12}));
    }
    EXPECT_EQ(spin->value(), 4);
    EXPECT_EQ(spin->line_edit()->text(), "4");
    // The number takes the spin box's own colour from its theme.
    auto theme = std::make_shared<Theme>(*theme_ref);
    // The colour goes into a copy of the shared theme, so theme_ref itself stays as it was.
    theme->set_color("SpinBox", "font_color", Color(1, 0, 0, 1));
    spin->set_theme(theme);
    spin->line_edit()->update_draw_list();
    const auto shown = strings_of(spin->line_edit()->draw_list());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].color, Color(1, 0, 0, 1));
    // Turning editing off blocks both ways in: the click on the number gives no focus, and the
    // arrow that stepped before leaves the value at 4.
    spin->set_editable(false);
    click({30, 12});
    EXPECT_FALSE(spin->line_edit()->has_focus());
    click({116, 4});
    EXPECT_EQ(spin->value(), 4);
}

// The same wheel notch at the same point is sent twice, first without focus and then with it, and
// must move only the page the first time and only the value the second.
TEST_F(TextEntry, SpinBoxThatWantsFocusForTheWheelLetsAnUnfocusedNotchScrollThePage) {
    auto* page = add_root<ScrollContainer>("Page");
    page->set_rect({0, 0, 200, 100});
    auto* column = page->make_child<VBoxContainer>();
    // Taller than the 100 px page, so there is something to scroll.
    column->set_custom_minimum_size({180, 400});
    auto* spin = column->make_child<SpinBox>("Spin");
    spin->set_max(20);
    spin->set_wheel_needs_focus(true);
    frame();
    // The frame() at the end lets the page take up its new scroll position before it is read.
    auto notch = [&] {
        tree.push_input(InputEvent::mouse_button(MouseButton::WHEEL_DOWN, true, {30, 12}));
        tree.push_input(InputEvent::mouse_button(MouseButton::WHEEL_DOWN, false, {30, 12}));
        frame();
    };
    // Away from both ends of the range, so that a step in either direction would show.
    spin->set_value(5);
    notch();
    EXPECT_EQ(spin->value(), 5);
    EXPECT_GT(page->v_scroll(), 0);
    // The first notch moved the spin box away from the pointer; scrolling back puts it under (30,
    // 12) again for the click and the second notch.
    page->set_v_scroll(0);
    frame();
    click({30, 12});
    ASSERT_TRUE(spin->line_edit()->has_focus());
    notch();
    EXPECT_EQ(spin->value(), 4);
    EXPECT_EQ(page->v_scroll(), 0);
}
