// UI scripts: what parses into which steps, what is refused with its line, and which targets a script
// can see on screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/box_container.h"
#include "engine/ui/ui_script.h"
#include "engine/ui/ui_target_finder.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using ui_test::rect_eq;
using ui_test::UiFixture;

namespace {

// The words the parser accepts after wait_phase, expect_screen and expect_state; others are
// refused, and the order of the phases shows in the error that lists them.
UiScriptProbes game_words() {
    UiScriptProbes p;
    p.phases = {"buy", "scratch", "sell"};
    p.screens = {"lobby", "run"};
    p.state_keys = {"day", "cash"};
    return p;
}

}  // namespace

TEST(UiScriptParse, TheFormatsExampleReadsIntoItsSteps) {
    const char* text =
        "# A new player's first day on the default field.\n"
        "\n"
        "   wait_until text:\"开摊出发\"\n"
        "shot lobby.png\n"
        "click text:\"买入\"#2\n"
        "wait_phase scratch 20000\n"
        "expect_state cash >= -5\n"
        "drag name:Card at:10.5,20 steps 3 button right\n"
        "scrub name:StoneView 10\n"
        "type name:Seed \"a \\\"quoted\\\" \\\\ text\"\n"
        "wheel at:5,5 -2\n"
        "key BackSpace\n"
        "resize 600x1067\n";
    UiScript::Error error;
    const std::optional<UiScript> script = UiScript::parse(text, game_words(), error);
    ASSERT_TRUE(script) << error.line << ": " << error.message;
    const auto& s = script->steps;
    ASSERT_EQ(s.size(), 11u);
    EXPECT_EQ(s[0].kind, UiScriptStep::Kind::WAIT_UNTIL);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[0].target.value, "开摊出发");
    // The script gives no limit here, so this is the default; wait_phase below sets its own.
    EXPECT_EQ(s[0].limit_ms, 10000);
    EXPECT_EQ(s[1].word, "lobby.png");
    EXPECT_EQ(s[2].target.kind, UiTarget::Kind::TEXT);
    EXPECT_EQ(s[2].target.index, 2);
    EXPECT_EQ(s[2].target.describe(), "text:\"买入\"#2");
    EXPECT_EQ(s[3].word, "scratch");
    EXPECT_EQ(s[3].limit_ms, 20000);
    EXPECT_EQ(s[4].compare, UiScriptStep::Compare::GE);
    EXPECT_EQ(s[4].number, -5);
    EXPECT_EQ(s[5].target.kind, UiTarget::Kind::NAME);
    EXPECT_EQ(s[5].to.point, Vec2f(10.5f, 20.0f));
    // One number field serves several steps: the compared value in expect_state, the steps of a
    // drag, the passes of a scrub and the turns of a wheel.
    EXPECT_EQ(s[5].number, 3);
    EXPECT_EQ(s[5].button, MouseButton::RIGHT);
    EXPECT_EQ(s[6].number, 10);
    // The script's two escapes, backslash quote and double backslash, come out as one character
    // each; the C++ literal above escapes them once more.
    EXPECT_EQ(s[7].word, "a \"quoted\" \\ text");
    EXPECT_EQ(s[8].number, -2);
    EXPECT_EQ(s[9].key, Key::BACKSPACE);
    EXPECT_EQ(s[10].width, 600);
    EXPECT_EQ(s[10].height, 1067);
}

TEST(UiScriptParse, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Each message is a piece to look for, so a case may quote just the part that matters. Of the
    // oversized waits, 9223372036854775807 is the largest signed 64-bit value and is refused for
    // its range, while 99999999999999999999 does not even fit 64 bits and must be refused without
    // wrapping round to a small number. Shot paths are judged part by part, so an empty,
    // single-dot or double-dot part is refused at the start, in the middle or at the end.
    const Case cases[] = {
        {"frobnicate name:X", "unknown step 'frobnicate'"},
        {"click nome:X", "click: bad target 'nome:X': a target is name:NODE"},
        {"log \"never closed", "unterminated string"},
        {"click text:\"ok\"#0", "#K counts from 1"},
        {"click text:\"ok\"#x", "#K needs a whole number"},
        {"wait -1", "wait: '-1' is not a whole number from 0 to 5184000"},
        {"wait_ms -5", "wait_ms: '-5' is not a whole number from 0 to 86400000"},
        // Waits the runner cannot add to its clock.
        {"wait 5184001", "wait: '5184001' is not a whole number from 0"},
        {"wait_ms 9223372036854775807", "wait_ms: '9223372036854775807' is not a whole number from 0 to 86400000"},
        {"wait_ms 86400001", "is not a whole number from 0 to 86400000"},
        {"wait_until name:X 9223372036854775807", "wait_until: '9223372036854775807' is not a limit in ms from 0"},
        {"wait_phase buy 86400001", "wait_phase: '86400001' is not a limit in ms from 0 to 86400000"},
        {"wait_ms 99999999999999999999", "is not a whole number from 0"},
        // Shots stay inside the shots folder.
        {"shot ../../x.png", "shot: '../../x.png' is not a file path inside the shots folder"},
        {"shot sub/../../x.png", "is not a file path inside the shots folder"},
        {"shot /tmp/x.png", "shot: '/tmp/x.png' is not a file path inside the shots folder"},
        {"shot \"..\"", "is not a file path inside the shots folder"},
        {"shot \"\"", "is not a file path inside the shots folder"},
        {"shot ./x.png", "is not a file path inside the shots folder"},
        {"shot a//x.png", "is not a file path inside the shots folder"},
        {"shot sub/", "is not a file path inside the shots folder"},
        {"wait 1.5", "wait: '1.5' is not a whole number"},
        {"wait_until name:X -1", "not a limit in ms"},
        {"click", "click: missing argument"},
        {"quit now", "quit: too many arguments"},
        {"click at:10", "at: needs X,Y"},
        {"click text:\"\"", "text: needs a text"},
        {"log \"a\\n\"", "only \\\" and \\\\ escape"},
        {"key F13", "unknown key 'F13'"},
        {"wait_phase lunch", "unknown phase 'lunch' (one of buy, scratch, sell)"},
        {"expect_screen shop", "unknown screen 'shop'"},
        {"expect_state wealth == 3", "unknown state key 'wealth'"},
        {"expect_state day =< 3", "unknown comparison '=<'"},
        {"expect_state day == many", "'many' is not a whole number"},
        {"resize 12x", "resize: '12x' is not WxH"},
        {"resize 0x100", "is not WxH"},
        {"drag at:1,1", "drag: needs FROM and TO"},
        {"drag at:1,1 at:2,2 steps 0", "a number of steps from 1"},
        {"drag at:1,1 at:2,2 button middle", "the button is left or right"},
        {"drag at:1,1 at:2,2 speed 3", "unknown option 'speed'"},
        {"scrub name:X 0", "a number of passes from 1"},
        {"type name:X unquoted", "expected a string in double quotes"},
        {"log \"a\"b", "unexpected text after the string"},
    };
    for (const Case& c : cases) {
        // The bad line comes after good ones, comments and a blank line.
        const std::string text = "wait 1\n# note\n\nclick name:Ok\n" + std::string(c.line) + "\nwait 2\n";
        UiScript::Error error;
        EXPECT_FALSE(UiScript::parse(text, game_words(), error)) << c.line;
        EXPECT_EQ(error.line, 5) << c.line;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.line << " -> " << error.message;
    }
}

// The limits themselves are allowed, 0 as well as the largest: one more, such as 86400001 ms, is
// refused. Dots inside a name are fine, so a..b.png passes where a part that is just two dots does
// not.
TEST(UiScriptParse, TheLongestWaitsAndShotsInSubfoldersAreGoodLines) {
    UiScript::Error error;
    const std::optional<UiScript> script = UiScript::parse(
        "wait 5184000\nwait_ms 86400000\nwait_until name:X 86400000\nwait_phase buy 0\nshot day/1/a..b.png\n",
        game_words(), error);
    ASSERT_TRUE(script) << error.line << ": " << error.message;
    EXPECT_EQ(script->steps[0].number, UiScriptStep::MAX_WAIT_FRAMES);
    EXPECT_EQ(script->steps[1].number, UiScriptStep::MAX_WAIT_MS);
    EXPECT_EQ(script->steps[2].limit_ms, UiScriptStep::MAX_WAIT_MS);
    EXPECT_EQ(script->steps[4].word, "day/1/a..b.png");
}

using UiTargets = UiFixture;

TEST_F(UiTargets, OnlyWhatCanBeSeenIsFoundInTreeOrder) {
    auto* first = add_root<Button>("Buy", "买入 A");
    first->set_rect({10, 10, 100, 40});
    auto* holder = add_root<Control>("Holder");
    // Has no rectangle of its own, so it keeps the full viewport; its child puts the second Buy
    // one level deeper, which tests the order across branches.
    holder->set_mouse_filter(MouseFilter::IGNORE);
    auto* second = holder->make_child<Button>("Buy", "买入 B");
    second->set_rect({10, 60, 100, 40});
    auto* hidden = holder->make_child<Label>("Note", "hidden note");
    hidden->set_rect({10, 110, 100, 20});
    hidden->hide();
    auto* off = add_root<Label>("Off", "off screen");
    off->set_rect({900, 10, 100, 20});
    auto* rich = add_root<RichTextLabel>("Rich");
    rich->set_text("[color=#ff0000]red[/color] words");
    rich->set_rect({10, 140, 200, 20});
    auto* scroll = add_root<ScrollContainer>("Scroll");
    scroll->set_rect({300, 0, 100, 100});
    scroll->set_horizontal_scroll_mode(ScrollContainer::ScrollMode::DISABLED);
    // Three rows of 90 with gaps of 4 make 278 of content. The second row begins at 94, so 6 of
    // its 90 show in the 100 high area.
    auto* column = scroll->make_child<VBoxContainer>();
    auto* top = column->make_child<Label>("Top", "top row");
    top->set_custom_minimum_size({80, 90});
    auto* below = column->make_child<Label>("Below", "below the fold");
    below->set_custom_minimum_size({80, 90});
    column->make_child<Label>("Last", "last row")->set_custom_minimum_size({80, 90});
    auto* leaving = add_root<Label>("Leaving", "leaving");
    leaving->set_rect({10, 170, 100, 20});
    frame();
    // Queued after the frame, so the label is still in the tree when the finder looks and must be
    // left out for its pending free.
    leaving->queue_free();

    auto find = [&](const char* token) {
        std::string why;
        std::optional<UiTarget> t = UiTarget::parse(token, why);
        EXPECT_TRUE(t) << token << ": " << why;
        // A token that does not parse is reported as a failure above, so a missing rectangle
        // otherwise means the finder saw no such target.
        return t ? UiTargetFinder::visible_rect(tree, *t) : std::nullopt;
    };
    struct Case {
        const char* token;
        std::optional<Rect2f> rect;
    };
    // #K counts matches in tree order from 1, so Buy#3 runs past the two buttons. Text matches on
    // a part of what is shown. A point gives a rectangle of no size, and the right edge is
    // exclusive: x 799 is inside the 800 wide viewport and 800 is outside.
    const Case cases[] = {
        {"name:Buy", Rect2f(10, 10, 100, 40)},
        {"name:Buy#2", Rect2f(10, 60, 100, 40)},
        {"name:Buy#3", std::nullopt},
        {"text:\"买入\"#2", Rect2f(10, 60, 100, 40)},
        {"text:\"B\"", Rect2f(10, 60, 100, 40)},
        {"name:Note", std::nullopt},            // hidden
        {"name:Off", std::nullopt},             // outside the viewport
        {"text:\"red words\"", Rect2f(10, 140, 200, 20)},  // rich text as shown, without its tags
        {"name:Top", Rect2f(300, 0, 80, 90)},
        {"name:Below", Rect2f(300, 94, 80, 6)},  // only the part inside the scroll area's clip
        {"name:Leaving", std::nullopt},          // waiting to be freed at the end of the frame
        {"at:799,599", Rect2f(799, 599, 0, 0)},
        {"at:800,10", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Rect2f> got = find(c.token);
        // Presence is compared first, so a wrongly found or missing target fails without reading
        // an empty optional.
        EXPECT_EQ(got.has_value(), c.rect.has_value()) << c.token;
        if (got && c.rect) {
            EXPECT_TRUE(rect_eq(*got, *c.rect)) << c.token;
        }
    }
    // 200 is cut to 278 - 100 = 178, which moves the second row to 94 - 178 = -84; its last 6 end
    // up at the top of the area.
    scroll->set_v_scroll(200);  // to the end: 278 of content in a 100 page
    EXPECT_FALSE(find("name:Top")) << "scrolled out of the clip";
    EXPECT_TRUE(rect_eq(*find("name:Below"), Rect2f(300, 0, 80, 6)));
}
