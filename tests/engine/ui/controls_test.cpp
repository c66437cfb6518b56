#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/core/image.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/check_button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/option_button.h"
#include "engine/ui/popup_menu.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/slider.h"
#include "engine/ui/spin_box.h"
#include "engine/ui/texture_rect.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using ui_test::rect_eq;
using ui_test::UiFixture;

namespace {

using Lines = std::vector<std::string>;

// Keeps the text commands in recording order and drops the rest, so an index into the result
// counts strings, not commands. The commands are copied, which lets a test hold one recording's
// strings while the control records again.
std::vector<DrawList::StringCmd> strings_of(const DrawList& list) {
    std::vector<DrawList::StringCmd> out;
    for (const auto& c : list.commands()) {
        if (const auto* s = std::get_if<DrawList::StringCmd>(&c)) out.push_back(*s);
    }
    return out;
}

// The tests here use only the size; the pixels are never given values or read.
Texture make_texture(int w, int h) { return Texture::create(std::make_shared<Image>(w, h, PixelFormat::RGBA8)); }

}  // namespace

using Controls = UiFixture;

// ------------------------------------------------------------------------------------------------- Label

TEST_F(Controls, LabelWrapsByWordAndItsHeightFollowsItsWidth) {
    auto* column = add_root<VBoxContainer>();
    auto* label = column->make_child<Label>("L", "aaaa bbbb cccc");
    label->set_autowrap_mode(Label::AutowrapMode::WORD_SMART);
    // Nine characters take 45 px and fit in 50; the next word would bring the line to 70. The
    // height of 0 leaves the column's height to its content.
    column->set_size({50, 0});
    frame();
    EXPECT_EQ(label->lines(), (Lines{"aaaa bbbb", "cccc"}));
    EXPECT_EQ(label->size(), Vec2f(50, 23));  // two 10 px lines and 3 px between
    // Only the width changes, not the text, so the label has to break its lines again because of
    // the layout alone; all 14 characters take 70 px.
    column->set_size({100, 0});
    frame();
    EXPECT_EQ(label->lines(), (Lines{"aaaa bbbb cccc"}));
    EXPECT_EQ(label->combined_minimum_size().y, 10);
}

TEST_F(Controls, LineBreakingCases) {
    struct Case {
        const char* text;
        float width;
        Lines expected;
    };
    // In the 20 px comma case, 你好 would fit exactly, but the comma would then start a line, so 好
    // moves down with it. In the 30 px case 世 would fit as well, yet it moves down to keep the
    // semicolon company: 10 + 5 + 10 = 25 px, and 界 would make 35.
    const Case cases[] = {
        {"aaaa bbbb cccc", 50, {"aaaa bbbb", "cccc"}},
        {"abcdefghij", 20, {"abcd", "efgh", "ij"}},  // a word alone too wide is cut
        {"ab\n\ncd", 100, {"ab", "", "cd"}},
        {"你好世界", 25, {"你好", "世界"}},
        {"你好，世界", 20, {"你", "好，", "世界"}},  // a comma never starts a line
        {"你好世 ；界", 30, {"你好", "世 ；", "界"}},  // not even after a blank
        {"ab  cd", 10, {"ab", "cd"}},            // blanks at a break belong to no line
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        const std::string text = c.text;
        // Lines come back as byte ranges into `text`, not as strings. The empty line between two
        // newlines is a range with equal ends, and blanks dropped at a break lie between one
        // range's end and the next one's start.
        for (const TextLine& l : measure.break_lines(Font(), 10, text, c.width, true)) {
            got.push_back(text.substr(l.begin, l.end - l.begin));
        }
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST_F(Controls, LabelEllipsisAndAlignmentInItsDrawing) {
    auto* label = add_root<Label>("L", "abcdefgh");
    label->set_text_overrun_behavior(Label::OverrunBehavior::TRIM_ELLIPSIS);
    label->set_horizontal_alignment(HorizontalAlignment::CENTER);
    label->set_vertical_alignment(VerticalAlignment::CENTER);
    label->set_size({30, 30});
    const auto strings = strings_of(label->update_draw_list());
    ASSERT_EQ(strings.size(), 1u);
    // Eight letters need 40 px. In 30 px there is room for five letters at 25 px plus the
    // ellipsis, which takes the last 5; the escaped bytes are its UTF-8 form.
    EXPECT_EQ(strings[0].text, "abcde\xE2\x80\xA6");
    // Horizontal centring is not worked into the origin: x stays 0, and the command carries the
    // alignment with the width to align in. Vertical centring is already in the origin: (30 - 10)
    // / 2 = 10, plus the baseline.
    EXPECT_EQ(strings[0].alignment, HorizontalAlignment::CENTER);
    EXPECT_EQ(strings[0].width, 30);
    EXPECT_EQ(strings[0].baseline_origin, Vec2f(0, 10 + 8));  // centred line box, baseline 8 below its top
    EXPECT_EQ(strings[0].font_size, 10);
}

// --------------------------------------------------------------------------------------------- Rich text

TEST_F(Controls, RichTextMarkupColoursRunsAndEscapesLiteralText) {
    auto* rich = add_root<RichTextLabel>();
    rich->set_text("[color=#ff0000]up[/color] 5 " + RichTextLabel::escape("[x]") + " [b]bold[/b]");
    // Everything after the closing colour tag is one run, because the escaped brackets and the
    // unknown [b] tags are plain text and change no colour.
    ASSERT_EQ(rich->items().size(), 2u);
    EXPECT_EQ(rich->items()[0].text, "up");
    EXPECT_EQ(*rich->items()[0].color, Color(1, 0, 0, 1));
    EXPECT_FALSE(rich->items()[1].color.has_value());
    EXPECT_EQ(rich->get_parsed_text(), "up 5 [x] [b]bold[/b]");  // unknown tags stay as text
    // Switching the markup off reads the stored source again as literal text, tags and escapes
    // included, without another set_text().
    rich->set_bbcode_enabled(false);
    EXPECT_EQ(rich->get_parsed_text(), rich->text());
}

TEST_F(Controls, RichTextFitsItsContentWithPicturesInTheFlow) {
    auto* column = add_root<VBoxContainer>();
    auto* rich = column->make_child<RichTextLabel>();
    rich->set_fit_content(true);
    rich->add_theme_constant_override("line_separation", 5);
    rich->push_color(Color(0, 0, 1, 1));
    rich->add_text("aaaa ");
    rich->pop();
    // The flow uses the requested 20x20, not the texture's own 8x8; that height sets the first
    // line's.
    rich->add_image(make_texture(8, 8), 20, 20);
    rich->add_text(" bbbb cccc");
    column->set_size({60, 0});
    frame();
    // "aaaa " + picture + " bbbb" is 70 px, so it wraps after the picture: 20 px then 10 px lines.
    EXPECT_EQ(rich->line_count(), 2);
    // The picture's line, the overridden separation, and the text line "bbbb cccc", whose 45 px
    // fit in the 60.
    EXPECT_EQ(rich->size().y, 20 + 5 + 10);
}

// ------------------------------------------------------------------------------------------------ Buttons

TEST_F(Controls, ToggleButtonReportsToggledThenPressed) {
    auto* button = add_root<Button>("T", "on");
    button->set_rect({0, 0, 60, 20});
    button->set_toggle_mode(true);
    std::vector<std::string> order;
    button->toggled.connect([&](bool on) { order.push_back(on ? "toggled on" : "toggled off"); });
    button->pressed.connect([&] { order.push_back("pressed"); });
    click({5, 5});
    // The order matters to listeners: by the time `pressed` arrives, `toggled` has already
    // reported the new state.
    EXPECT_EQ(order, (std::vector<std::string>{"toggled on", "pressed"}));
    // Changes the state without either signal, so the count stays at two; the click on the
    // disabled button must not add to it either.
    button->set_pressed_no_signal(false);
    EXPECT_EQ(order.size(), 2u);
    button->set_disabled(true);
    click({5, 5});
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(button->draw_mode(), Button::DrawMode::DISABLED);
}

TEST_F(Controls, ButtonSizeAndStateLooks) {
    auto* button = add_root<Button>("B", "abcd");
    StyleBox normal = StyleBox::flat(Color(1, 1, 1, 1));
    normal.set_content_margin_all(3);
    StyleBox pressed = normal;
    pressed.content_margin[SIDE_TOP] = 5;  // the pressed face moves the text down
    button->add_theme_stylebox_override("normal", make_style_box(normal));
    button->add_theme_stylebox_override("pressed", make_style_box(pressed));
    button->add_theme_color_override("font_pressed_color", Color(1, 0, 0, 1));
    // Width is 4 * 5 + 3 + 3 and height 10 + 3 + 3. The pressed face would need 5 + 10 + 3 = 18,
    // but the expected 16 comes from the normal box, so the size does not follow the state.
    EXPECT_EQ(button->combined_minimum_size(), Vec2f(26, 16));
    button->set_size({26, 16});
    const float rest = strings_of(button->update_draw_list())[0].baseline_origin.y;
    // Only pressed, not clicked: the button has to be held while its drawing is recorded for the
    // pressed look to appear.
    press({5, 5});
    const auto held = strings_of(button->update_draw_list());
    EXPECT_EQ(held[0].color, Color(1, 0, 0, 1));
    EXPECT_GT(held[0].baseline_origin.y, rest);
    release({5, 5});
}


TEST_F(Controls, ButtonWithEllipsisShrinksBelowItsTextAndCutsIt) {
    auto* row = add_root<HBoxContainer>();
    auto* button = row->make_child<Button>("B", "abcdefghij");
    StyleBox normal = StyleBox::flat(Color(1, 1, 1, 1));
    normal.set_content_margin_all(3);
    button->add_theme_stylebox_override("normal", make_style_box(normal));
    // Ten letters at 5 px and 3 px of margin on both sides; without trimming the text sets the
    // least width.
    EXPECT_EQ(button->combined_minimum_size().x, 56);
    button->set_text_overrun_behavior(Button::OverrunBehavior::TRIM_ELLIPSIS);
    EXPECT_EQ(button->combined_minimum_size().x, 6);  // the margins alone
    // With trimming on, the text no longer asks for width, so a useful size has to be given by
    // hand: 36 less the margins of 6 leaves 30 px for the text.
    button->set_custom_minimum_size({36, 0});
    row->set_size({36, 16});
    frame();
    const auto strings = strings_of(button->update_draw_list());
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(strings[0].text, "abcde\xE2\x80\xA6");  // 30 px of room: five letters and the ellipsis
}

TEST_F(Controls, ExpandingIconCountsAtTheTextHeightTowardTheWidth) {
    auto* button = add_root<Button>("B", "ab");
    // An empty box adds no margins, so the sums below consist of the text, the separation and the
    // icon.
    button->add_theme_stylebox_override("normal", make_style_box(StyleBox::empty()));
    button->add_theme_constant_override("h_separation", 2);
    button->set_icon(make_texture(40, 20));  // twice as wide as high
    // At its natural size the icon is higher than the 10 px line and decides the height.
    EXPECT_EQ(button->combined_minimum_size(), Vec2f(10 + 2 + 40, 20));
    button->set_expand_icon(true);
    // Scaled to the 10 px line: 20 wide; the button keeps the text's height.
    EXPECT_EQ(button->combined_minimum_size(), Vec2f(10 + 2 + 20, 10));
}
TEST_F(Controls, CheckButtonFlipsAndOptionButtonPicksFromItsPopup) {
    auto* check = add_root<CheckButton>("Music", "music");
    check->set_rect({0, 0, 100, 24});
    bool state = false;
    check->toggled.connect([&](bool on) { state = on; });
    click({5, 5});
    EXPECT_TRUE(state);

    auto* option = add_root<OptionButton>("Lang");
    option->add_item("zh");
    option->add_item("en", 7);
    option->set_rect({200, 100, 80, 20});
    int chosen = -1;
    option->item_selected.connect([&](int index) { chosen = index; });
    // The first item is selected without any call to select it.
    EXPECT_EQ(option->text(), "zh");
    click({210, 110});
    PopupMenu* menu = option->popup();
    ASSERT_NE(menu, nullptr);
    // The popup exists only while the list is open, so its rectangles are taken after the click
    // that opens it; the button ends at y = 120.
    const Rect2f second = menu->item_rect(1);
    EXPECT_GE(second.position.y, 120);  // opens below the button
    click(second.center());
    frame();
    // The signal carries the position in the list, while selected_id() gives the id passed to
    // add_item(): index 1, id 7.
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(option->selected_id(), 7);
    EXPECT_EQ(option->text(), "en");
    EXPECT_EQ(option->popup(), nullptr);
    // A press outside the list dismisses it without a choice.
    chosen = -1;
    click({210, 110});
    ASSERT_NE(option->popup(), nullptr);
    click({700, 500});
    // As after the choice above, the popup is expected to be gone once a frame has run.
    frame();
    EXPECT_EQ(option->popup(), nullptr);
    EXPECT_EQ(chosen, -1);
}

// ------------------------------------------------------------------------------------------ Ranges

TEST_F(Controls, SlidersMapPointerToValueAndReportChanges) {
    auto* h = add_root<HSlider>();
    h->set_rect({0, 0, 116, 16});  // grabber 16: 100 px of travel
    std::vector<double> seen;
    h->value_changed.connect([&](double v) { seen.push_back(v); });
    // The grabber's centre follows the pointer, so 8 px of half grabber come off first: x = 33
    // gives 25 and x = 83 gives 75. The release at the same place adds no third report.
    press({8 + 25, 8});
    move({8 + 75, 8}, MOUSE_MASK_LEFT);
    release({8 + 75, 8});
    EXPECT_EQ(seen, (std::vector<double>{25, 75}));
    h->set_value(40);  // programmatic changes report too
    h->set_value_no_signal(10);
    h->set_value(10);  // unchanged: nothing
    EXPECT_EQ(seen, (std::vector<double>{25, 75, 40}));

    auto* v = add_root<VSlider>();
    v->set_min(0);
    v->set_max(1);
    v->set_step(0.01);
    v->set_rect({200, 0, 36, 116});
    // The vertical slider counts upward while y grows downward. At y = 8 the 16 px grabber touches
    // the top, so its centre stays at 8 for the maximum.
    press({218, 8});  // the top is the maximum
    release({218, 8});
    EXPECT_DOUBLE_EQ(v->value(), 1.0);
    EXPECT_EQ(v->grabber_center().y, 8);
}

TEST_F(Controls, SpinBoxClampsAndSteps) {
    auto* spin = add_root<SpinBox>();
    spin->set_max(99999999);
    spin->set_value(1e12);
    EXPECT_EQ(spin->value(), 99999999);
    spin->set_value(11.6);
    EXPECT_EQ(spin->value_text(), "12");
    spin->set_size({120, 20});
    // The arrows sit at the right edge, one above the other in the 20 px height: y = 4 hits the
    // upper one and y = 16 the lower.
    const Vec2f arrows(spin->size().x - 4, 4);
    click(arrows);
    EXPECT_EQ(spin->value(), 13);
    click(arrows + Vec2f(0, 12));
    EXPECT_EQ(spin->value(), 12);
}

// ------------------------------------------------------------------------------------------ Textures

TEST_F(Controls, TextureRectStretchModes) {
    struct Case {
        TextureRect::StretchMode mode;
        Rect2f dest;
        bool has_source;
        Rect2f source;
    };
    // A 40x20 picture in a 100x100 control. Keeping the aspect takes the smaller factor, 100 / 40
    // = 2.5, giving 100x50. Covering takes the larger, 100 / 20 = 5, so only 100 / 5 = 20 of the
    // 40 columns are visible, centred from x = 10. That mode alone crops through the source
    // rectangle; the others draw the full picture.
    const Case cases[] = {
        {TextureRect::StretchMode::SCALE, {0, 0, 100, 100}, false, {}},
        {TextureRect::StretchMode::KEEP, {0, 0, 40, 20}, false, {}},
        {TextureRect::StretchMode::KEEP_CENTERED, {30, 40, 40, 20}, false, {}},
        {TextureRect::StretchMode::KEEP_ASPECT, {0, 0, 100, 50}, false, {}},
        {TextureRect::StretchMode::KEEP_ASPECT_CENTERED, {0, 25, 100, 50}, false, {}},
        {TextureRect::StretchMode::KEEP_ASPECT_COVERED, {0, 0, 100, 100}, true, {10, 0, 20, 20}},
    };
    auto* rect = add_root<TextureRect>();
    rect->set_texture(make_texture(40, 20));
    EXPECT_EQ(rect->combined_minimum_size(), Vec2f(40, 20));
    // By default the texture's size is also the control's minimum; ignoring it lets the control
    // become smaller than its picture.
    rect->set_expand_mode(TextureRect::ExpandMode::IGNORE_SIZE);
    EXPECT_EQ(rect->combined_minimum_size(), Vec2f(0, 0));
    rect->set_size({100, 100});
    for (const Case& c : cases) {
        rect->set_stretch_mode(c.mode);
        // The placement follows from the mode and the current size, so no frame is needed between
        // the cases.
        const TextureRect::Placement p = rect->placement();
        EXPECT_TRUE(rect_eq(p.dest, c.dest)) << static_cast<int>(c.mode);
        EXPECT_EQ(p.has_source, c.has_source);
        if (c.has_source) {
            EXPECT_TRUE(rect_eq(p.source, c.source));
        }
    }
}

TEST_F(Controls, APictureLayerFillsItsRectangleAndLetsThePointerThrough) {
    auto* below = add_root<Button>("Below", "b");
    below->set_rect({0, 0, 100, 100});
    int64_t presses = 0;
    below->pressed.connect([&] { ++presses; });
    // Added after the button and given the same rectangle, so it lies on top, and the click
    // further down reaches the button only if the layer ignores the pointer.
    auto* layer = tree.root()->add(TextureRect::make_layer("Layer"));
    EXPECT_EQ(layer->name(), "Layer");
    layer->set_texture(make_texture(40, 20));
    layer->set_rect({0, 0, 100, 100});
    EXPECT_EQ(layer->combined_minimum_size(), Vec2f(0, 0));
    // A 2:1 picture in a square: the layer stretches it instead of keeping its aspect.
    EXPECT_TRUE(rect_eq(layer->placement().dest, {0, 0, 100, 100}));
    EXPECT_EQ(layer->texture_filter(), TextureFilter::LINEAR);
    click({50, 50});
    EXPECT_EQ(presses, 1);
}

// ------------------------------------------------------------------------------------------ Themes

TEST_F(Controls, ThemesInheritDownTheTreeAndOverridesWin) {
    auto screen_theme = std::make_shared<Theme>();
    // A theme's default size answers for controls that find no font_size entry of their own; that
    // is how the plain label gets 18.
    screen_theme->set_default_font_size(18);
    screen_theme->set_color("Label", "font_color", Color(0, 0, 1, 1));
    auto* screen = add_root<Control>("Screen");
    screen->set_theme(screen_theme);
    auto* holder = screen->make_child<Node>("PlainNode");  // plain nodes pass the theme on
    auto* label = holder->make_child<Label>("L", "x");
    auto* panel = screen->make_child<Control>("Card");
    auto card_theme = std::make_shared<Theme>();
    card_theme->set_font_size("Label", "font_size", 24);
    panel->set_theme(card_theme);
    auto* card_label = panel->make_child<Label>("CL", "x");

    EXPECT_EQ(label->get_theme_font_size(), 18);
    EXPECT_EQ(label->get_theme_color("font_color"), Color(0, 0, 1, 1));
    // The search goes item by item up the tree: the card's theme answers for the size, but the
    // colour it does not define still comes from the screen's theme.
    EXPECT_EQ(card_label->get_theme_font_size(), 24);                    // the nearer theme
    EXPECT_EQ(card_label->get_theme_color("font_color"), Color(0, 0, 1, 1));  // falls through to the screen
    label->add_theme_font_size_override("font_size", 30);
    EXPECT_EQ(label->get_theme_font_size(), 30);
    // A 30 px font makes a 30 px line, so the label's cached measurements must not survive the
    // override.
    EXPECT_EQ(label->combined_minimum_size().y, 30);  // overrides re-measure
    // Nothing defines it anywhere: the engine default answers.
    EXPECT_EQ(card_label->get_theme_constant("line_spacing"), 3);
}

// ------------------------------------------------------------------------------------------ Drawing

TEST_F(Controls, RedrawsAreCoalescedAndReplayedWithInheritedModulate) {
    auto* parent = add_root<ColorRect>("P", Color(1, 1, 1, 1));
    parent->set_rect({10, 10, 100, 100});
    parent->set_modulate(Color(1, 1, 1, 0.5));
    // The parent's modulate reaches this child, while the child's self-modulate tints its own
    // drawing: (1, 0, 0, 1) times (1, 1, 1, 0.5) gives red at half alpha.
    auto* child = parent->make_child<Control>("C");
    child->set_rect({5, 5, 20, 20});
    child->set_self_modulate(Color(1, 0, 0, 1));
    int draws = 0;
    child->set_draw_callback([&](Canvas& c) {
        ++draws;
        c.draw_rect(Rect2f(0, 0, 20, 20), Color(1, 1, 1, 1));
    });
    DrawList screen;
    tree.draw(screen);
    EXPECT_EQ(draws, 1);
    // Three requests before one draw run the callback once, taking the count from 1 to 2.
    child->queue_redraw();
    child->queue_redraw();
    child->queue_redraw();
    EXPECT_TRUE(tree.needs_redraw());
    screen.clear();
    tree.draw(screen);
    EXPECT_EQ(draws, 2);
    EXPECT_FALSE(tree.needs_redraw());
    // The list is emptied before each pass, so the commands counted below belong to the replayed
    // pass alone.
    screen.clear();
    tree.draw(screen);  // nothing queued: the recording is replayed, the callback does not run
    EXPECT_EQ(draws, 2);

    std::vector<Color> colours;
    int transforms = 0;
    for (const auto& cmd : screen.commands()) {
        if (const auto* r = std::get_if<DrawList::RectCmd>(&cmd)) colours.push_back(r->color);
        if (std::holds_alternative<DrawList::PushTransformCmd>(cmd)) ++transforms;
    }
    // The parent's own fill at half alpha; the child's drawing red (its self-modulate) at half alpha.
    EXPECT_EQ(colours, (std::vector<Color>{Color(1, 1, 1, 0.5), Color(1, 0, 0, 0.5)}));
    // One transform for each of the two controls; more would mean that replaying nests them again.
    EXPECT_EQ(transforms, 2);
}

TEST_F(Controls, DrawingFollowsZOrderAndSkipsHiddenAndClipsContents) {
    auto* box = add_root<Control>("Box");
    box->set_clip_contents(true);
    box->set_size({50, 50});
    auto* low = box->make_child<ColorRect>("Low", Color(1, 0, 0, 1));
    auto* high = box->make_child<ColorRect>("High", Color(0, 1, 0, 1));
    auto* hidden = box->make_child<ColorRect>("Hidden", Color(0, 0, 1, 1));
    hidden->hide();
    // Raises the first child above its later sibling, so green is recorded before red; without it
    // the order of adding would put red first. The hidden child must leave no command at all.
    low->set_z_index(2);
    (void)high;
    DrawList screen;
    tree.draw(screen);
    std::vector<Color> colours;
    int clips = 0;
    for (const auto& cmd : screen.commands()) {
        if (const auto* r = std::get_if<DrawList::RectCmd>(&cmd)) colours.push_back(r->color);
        if (std::holds_alternative<DrawList::PushClipCmd>(cmd)) ++clips;
    }
    EXPECT_EQ(colours, (std::vector<Color>{Color(0, 1, 0, 1), Color(1, 0, 0, 1)}));
    // The box clips once around all its children, not once for each child.
    EXPECT_EQ(clips, 1);
}

// ------------------------------------------------------------------------------------------ Scrolling

TEST_F(Controls, ScrollOffsetsClampToTheRangeAndReadZeroBeforeLayout) {
    auto* scroll = add_root<ScrollContainer>();
    scroll->set_size({100, 100});
    auto* content = scroll->make_child<Control>();
    content->set_custom_minimum_size({300, 400});
    scroll->set_v_scroll(50);
    EXPECT_EQ(scroll->v_scroll(), 0);  // not laid out yet: no range
    frame();
    EXPECT_TRUE(scroll->is_v_bar_visible());
    EXPECT_TRUE(scroll->is_h_bar_visible());
    const int bar = scroll->get_theme_constant("scrollbar_width");
    // Both bars show, so the horizontal one takes its width from the visible height. The vertical
    // range is the content's 400 less what remains of the 100.
    EXPECT_EQ(scroll->v_scroll_max(), 400 - (100 - bar));
    scroll->set_v_scroll(10000);
    EXPECT_EQ(scroll->v_scroll(), scroll->v_scroll_max());
    // Scrolling moves the content up by the offset at once, with no frame in between.
    EXPECT_EQ(content->position().y, -static_cast<float>(scroll->v_scroll_max()));
    scroll->set_v_scroll(-5);
    EXPECT_EQ(scroll->v_scroll(), 0);
    // Shrinking the content re-clamps the offset at the next layout.
    scroll->set_h_scroll(150);
    // The new height fits, so the vertical bar goes and the full 100 px of width are visible. The
    // horizontal range becomes 150 - 100 = 50, which the offset of 150 exceeds.
    content->set_custom_minimum_size({150, 50});
    frame();
    EXPECT_EQ(scroll->h_scroll(), scroll->h_scroll_max());
    EXPECT_FALSE(scroll->is_v_bar_visible());
}

TEST_F(Controls, HorizontalStripScrollsSidewaysByWheelAndBarDrag) {
    auto* scroll = add_root<ScrollContainer>();
    scroll->set_vertical_scroll_mode(ScrollContainer::ScrollMode::DISABLED);
    auto* strip = scroll->make_child<Control>();
    strip->set_custom_minimum_size({400, 80});
    // PASS lets the wheel event over the strip go on to the scroll container, which does the
    // scrolling.
    strip->set_mouse_filter(MouseFilter::PASS);
    scroll->set_size({100, 80});
    frame();
    EXPECT_EQ(scroll->size().y, 80 + scroll->get_theme_constant("scrollbar_width"));  // room for the bar
    // With vertical scrolling disabled, the ordinary downward wheel step moves the strip sideways
    // instead.
    tree.push_input(InputEvent::mouse_button(MouseButton::WHEEL_DOWN, true, {50, 40}));
    EXPECT_GT(scroll->h_scroll(), 0);
    // Puts the grabber back at the left end, so that the press at x = 5 lands on it.
    scroll->set_h_scroll(0);
    // Drag the grabber by half the track's free travel: half the range.
    const float y = 80 + 4;
    press({5, y});
    // The range is 400 - 100 = 300 and the grabber 100 * 100 / 400 = 25 px wide, leaving 75 px of
    // travel. Moving 37.5 px therefore scrolls by 150.
    move({5 + (100 - 25) / 2.0f, y}, MOUSE_MASK_LEFT);
    release({5 + (100 - 25) / 2.0f, y});
    EXPECT_EQ(scroll->h_scroll(), 150);
}
