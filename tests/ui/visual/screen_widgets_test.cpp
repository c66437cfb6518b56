/*
 * Builds the shared buttons, invoice rows, level pips and hairlines and checks their sizes,
 * colours and click order. ScreenWidgets is given two callbacks by the fixture: one tells it
 * whether the pc layout applies, the other records a "click" in a list. Actions write to the same
 * list, so its order shows what ran first. Looks are read straight from widgets that are in no
 * tree, while tests that click or measure a layout first hand the widget to the tree and run
 * frame().
 */
#include "ui/visual/screen_widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "tests/engine/ui/ui_fixture.h"
#include "ui/visual/paper_style.h"

namespace {

using eng::Color;
using eng::Vec2f;
using lm::PaperStyle;
using lm::ScreenWidgets;
using Tone = lm::PaperStyle::Tone;

class SharedWidgets : public ui_test::UiFixture {
protected:
    // The callback reads this flag whenever it is asked, so a test can change it and go on with
    // the same widgets object. Widgets built afterwards get the other layout's sizes.
    bool pc = true;
    std::vector<std::string> heard;
    ScreenWidgets widgets{[this] { return pc; }, [this] { heard.push_back("click"); }};

    // Moves ownership into the tree and returns a borrowed pointer. The theme is set on the shown
    // widget itself, and things added to it later hang below that.
    template <class T>
    T* show(std::unique_ptr<T> c) {
        T* shown = tree.root()->add(std::move(c));
        shown->set_theme(theme_ref);
        return shown;
    }
};

Color with_alpha(const Color& c, double a) { return Color(c.r, c.g, c.b, a); }

// Looks at direct children only and keeps their order, so in an invoice row index 0 is the caption
// and index 1 the amount, with the coin left out. The pointers are valid only as long as the row
// is.
std::vector<eng::Label*> labels_of(eng::Node& row) {
    std::vector<eng::Label*> out;
    for (eng::Node* n : row.children()) {
        if (auto* l = dynamic_cast<eng::Label*>(n)) out.push_back(l);
    }
    return out;
}

TEST_F(SharedWidgets, SizesFollowTheLayoutFamily) {
    const struct {
        bool pc;
        int cta_font;
        float cta_height;
        int label_font, amount_font;
        float coin;
    } cases[] = {{true, 24, 54, 20, 26, 20}, {false, 28, 62, 28, 36, 26}};
    // The cases switch the fixture's flag, not an argument. For the pc layout a call-to-action
    // button is 54 high with a font of 24, otherwise 62 with 28. Its minimum width stays 0 because
    // it expands to fill its row.
    for (const auto& c : cases) {
        pc = c.pc;
        auto cta = widgets.make_cta("继续", Tone::JADE, {});
        EXPECT_EQ(cta->get_theme_font_size(), c.cta_font) << c.pc;
        EXPECT_EQ(cta->custom_minimum_size(), Vec2f(0, c.cta_height));
        EXPECT_EQ(cta->h_size_flags(), eng::SIZE_EXPAND_FILL);
        auto line = widgets.invoice_line("卖货收入", 1280);
        ASSERT_EQ(line->child_count(), 3);
        const auto labels = labels_of(*line);
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0]->get_theme_font_size(), c.label_font);
        EXPECT_EQ(labels[0]->h_size_flags(), eng::SIZE_EXPAND_FILL);
        EXPECT_EQ(labels[1]->get_theme_font_size(), c.amount_font);
        // The coin sits between caption and amount, so it is child 1 of 3. Code that picks the
        // row's parts by index depends on this order.
        auto* coin = dynamic_cast<eng::TextureRect*>(line->child(1));
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->custom_minimum_size(), Vec2f(c.coin, c.coin));
    }
}

// The factory connects the click sound and the action before it returns the button, so a handler
// the caller connects afterwards runs last. An empty action must be skipped rather than called,
// and the sound still plays.
TEST_F(SharedWidgets, CtaClicksBeforeItsActionAndAnEmptyActionOnlyClicks) {
    auto* row = show(std::make_unique<eng::HBoxContainer>());
    row->set_size(Vec2f(400, 60));
    auto* acting = row->add(widgets.make_cta("去卖货", Tone::WARM_RED, [this] { heard.push_back("action"); }));
    acting->pressed.connect([this] { heard.push_back("later handler"); });
    auto* silent = row->add(widgets.make_cta("好", Tone::PAPER, {}));
    frame();
    click(acting->global_rect().center());
    EXPECT_EQ(heard, (std::vector<std::string>{"click", "action", "later handler"}));
    heard.clear();
    click(silent->global_rect().center());
    EXPECT_EQ(heard, (std::vector<std::string>{"click"}));
    heard.clear();
    acting->set_disabled(true);
    click(acting->global_rect().center());
    EXPECT_TRUE(heard.empty()) << "a disabled button plays nothing";
}

// The name is how other code can find this button in the tree, so it has to arrive unchanged,
// while the tone is applied as for a plain call-to-action button.
TEST_F(SharedWidgets, TutorialCtaTakesTheTargetName) {
    auto button = widgets.make_tutorial_named_cta("继续", Tone::GOLD, {}, "TutorialTargetRentContinue");
    EXPECT_EQ(button->name(), "TutorialTargetRentContinue");
    EXPECT_EQ(button->get_theme_stylebox("normal")->bg_color, PaperStyle::GOLD);
}

// Buttons made by the ScreenWidgets object play the click and then act. Those from PaperStyle are
// only a look and never reach the click callback, so their expected list is empty. Swapping one
// kind for the other in a screen changes whether it makes a sound.
TEST_F(SharedWidgets, EveryScreenButtonClicksBeforeItsActionAndTheKitLooksStaySilent) {
    auto* row = show(std::make_unique<eng::HBoxContainer>());
    row->set_size(Vec2f(600, 60));
    const struct {
        const char* what;
        eng::Button* button;
        std::vector<std::string> heard;
    } cases[] = {
        {"cta", row->add(widgets.make_cta("好", Tone::JADE, [this] { heard.push_back("action"); })), {"click", "action"}},
        {"tutorial cta",
         row->add(widgets.make_tutorial_named_cta("好", Tone::GOLD, [this] { heard.push_back("action"); },
                                                  "TutorialTargetBuyContinue")),
         {"click", "action"}},
        {"small", row->add(widgets.small_button("看", [this] { heard.push_back("action"); })), {"click", "action"}},
        {"icon", row->add(widgets.make_icon_button("?", Tone::GOLD, 44, [this] { heard.push_back("action"); })),
         {"click", "action"}},
        {"paper look", row->add(PaperStyle::make_button("静")), {}},
        {"paper icon look", row->add(PaperStyle::make_icon_button("≡")), {}},
    };
    // All six buttons are laid out once before the first click, as their global rectangles mean
    // nothing until then. The list is cleared for each button so that one press cannot leak into
    // the next.
    frame();
    for (const auto& c : cases) {
        heard.clear();
        click(c.button->global_rect().center());
        EXPECT_EQ(heard, c.heard) << c.what;
    }
    // Index 3 is the icon button, whose size argument 44 becomes both sides of its minimum size.
    // Inserting a case before it would shift this index.
    EXPECT_EQ(cases[3].button->custom_minimum_size(), Vec2f(44, 44));
}

// The button starts out blue, so a state that set_button_tone forgot would keep its former look.
// WARM_RED alone takes cream text; the other values here, 77 among them, take ink. The disabled
// text keeps the tone's colour and only drops to an alpha of 0.72.
TEST_F(SharedWidgets, ToneDecidesTextColourInEveryState) {
    const struct {
        int tone;
        Color text;
    } cases[] = {{Tone::WARM_RED, PaperStyle::CREAM}, {Tone::JADE, PaperStyle::INK}, {Tone::PAPER, PaperStyle::INK},
                 {Tone::GOLD, PaperStyle::INK},       {77, PaperStyle::INK}};
    for (const auto& c : cases) {
        auto button = PaperStyle::make_button("x", Tone::BUTTON_BLUE);
        ScreenWidgets::set_button_tone(*button, c.tone);
        for (const char* state : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"}) {
            EXPECT_EQ(button->get_theme_color(state), c.text) << c.tone << " " << state;
        }
        EXPECT_EQ(button->get_theme_color("font_disabled_color"), with_alpha(c.text, 0.72));
        EXPECT_EQ(button->get_theme_stylebox("normal")->bg_color, PaperStyle::color_for_tone(c.tone));
        // A pressed button has a bottom border of 2 where the raised box has 5, which makes it
        // look pushed down.
        EXPECT_EQ(button->get_theme_stylebox("pressed")->border_width[eng::SIDE_BOTTOM], 2);
        EXPECT_EQ(ScreenWidgets::button_font_color_for_tone(c.tone), c.text);
    }
}

// Each channel moves 42 percent of the way towards its grey-green target. A red channel of 0.50,
// for example, would end at 0.50 + (0.82 - 0.50) x 0.42 = 0.6344. The shadow is removed by size
// and offset, while border and margins stay those of the raised box, so disabling a button does
// not change its dimensions.
TEST_F(SharedWidgets, DisabledToneBoxLeansTowardGreyGreen) {
    const eng::StyleBox b = ScreenWidgets::disabled_button_box(Tone::GOLD);
    const Color gold = PaperStyle::GOLD;
    EXPECT_NEAR(b.bg_color.r, gold.r + (0.82 - gold.r) * 0.42, 1e-9);
    EXPECT_NEAR(b.bg_color.g, gold.g + (0.84 - gold.g) * 0.42, 1e-9);
    EXPECT_NEAR(b.bg_color.b, gold.b + (0.78 - gold.b) * 0.42, 1e-9);
    EXPECT_DOUBLE_EQ(b.bg_color.a, 1.0);
    EXPECT_EQ(b.border_color, with_alpha(PaperStyle::INK, 0.62));
    EXPECT_EQ(b.shadow_color, Color(0, 0, 0, 0.1));
    EXPECT_EQ(b.shadow_size, 0);
    EXPECT_EQ(b.shadow_offset, Vec2f());
    // Otherwise the raised box of the tone.
    EXPECT_EQ(b.border_width[eng::SIDE_BOTTOM], 5);
    EXPECT_EQ(b.margin(eng::SIDE_LEFT), 20);
}

// Up to a maximum of 12 there is one pip per level; from 13 on a text label is returned in place
// of the row. The gold count is the level kept within 0 and the maximum: 9 of 4 gives 4 gold pips,
// and -1 of 3 gives none. A level of -4 in the text form reads "Lv 0". A maximum of 0 gives a row
// without pips.
TEST_F(SharedWidgets, LevelPipsCases) {
    const struct {
        int64_t level, maximum;
        int pips, gold;
        const char* label;
    } cases[] = {
        {3, 12, 12, 3, nullptr}, {0, 13, 0, 0, "Lv 0"}, {-4, 13, 0, 0, "Lv 0"}, {20, 30, 0, 0, "Lv 20"},
        {2, 0, 0, 0, nullptr},   {9, 4, 4, 4, nullptr}, {-1, 3, 3, 0, nullptr},
    };
    for (const auto& c : cases) {
        auto pips = ScreenWidgets::level_pips(c.level, c.maximum);
        SCOPED_TRACE(testing::Message() << c.level << "/" << c.maximum);
        // In the text form the returned control is itself the label and not a row around one, so
        // the pip checks are skipped.
        if (c.label) {
            auto* label = dynamic_cast<eng::Label*>(pips.get());
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), c.label);
            EXPECT_EQ(label->get_theme_font_size(), 20);
            EXPECT_EQ(label->get_theme_color("font_color"), PaperStyle::GOLD_DEEP);
            continue;
        }
        ASSERT_EQ(pips->child_count(), c.pips);
        int gold = 0;
        for (eng::Node* n : pips->children()) {
            auto* pip = dynamic_cast<eng::Control*>(n);
            const eng::StyleBox& b = *pip->get_theme_stylebox("panel");
            EXPECT_EQ(pip->custom_minimum_size(), Vec2f(11, 11));
            EXPECT_EQ(b.corner_radius[0], 3);
            if (b.bg_color == PaperStyle::GOLD) {
                ++gold;
            } else {
                EXPECT_EQ(b.bg_color, lm::color8(230, 222, 193));
            }
        }
        EXPECT_EQ(gold, c.gold);
    }
}

// The font depends on the number of entries, not of buttons: two entries get 22, three get 20, and
// two buttons with a plain control beside them also get 20. The row replaces the 24 which make_cta
// had set.
TEST_F(SharedWidgets, ActionRowGivesButtonsEqualWidthsAndItsFontBySize) {
    const struct {
        int buttons;
        bool extra;
        int font;
    } cases[] = {{2, false, 22}, {3, false, 20}, {2, true, 20}};
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<eng::Control>> entries;
        for (int i = 0; i < c.buttons; ++i) entries.push_back(widgets.make_cta(i == 0 ? "请藏家来看看这一块料" : "收工", Tone::PAPER, {}));
        if (c.extra) entries.push_back(std::make_unique<eng::Control>());
        auto* row = show(ScreenWidgets::processing_action_row(std::move(entries)));
        // At 300 wide the long first caption cannot fit, so this is where equal widths could
        // break. The text has to be cut with an ellipsis instead of taking room from its
        // neighbours.
        row->set_size(Vec2f(300, 54));
        frame();
        float width = -1;
        for (eng::Node* n : row->children()) {
            auto* button = dynamic_cast<eng::Button*>(n);
            if (!button) continue;
            EXPECT_EQ(button->get_theme_font_size(), c.font) << c.buttons << " " << c.extra;
            EXPECT_EQ(button->custom_minimum_size().y, 54);
            EXPECT_EQ(button->text_overrun_behavior(), eng::Button::OverrunBehavior::TRIM_ELLIPSIS);
            // The first button found sets the reference, with -1 meaning none seen yet. One pixel
            // of slack allows for widths that do not divide evenly.
            if (width < 0) width = button->size().x;
            EXPECT_NEAR(button->size().x, width, 1.0f) << "equal widths, the long text cut";
        }
        EXPECT_EQ(row->h_size_flags(), eng::SIZE_EXPAND_FILL);
        row->queue_free();
        frame();
    }
}

// The minus line puts U+2212 and a space before the caption, and the same sign without a space
// before the amount. A plain line with a negative amount writes an ordinary hyphen, so the two
// texts differ even where they look alike. Code that compares or parses them must know which line
// it has.
TEST_F(SharedWidgets, InvoiceMinusWritesTheMinusSignAndThePlainLineAHyphen) {
    auto minus = widgets.invoice_line_minus("租金", 310);
    const auto labels = labels_of(*minus);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text(), "\u2212 租金");
    EXPECT_EQ(labels[0]->get_theme_color("font_color"), PaperStyle::INK_SOFT);
    EXPECT_EQ(labels[1]->text(), "\u2212" "310");
    EXPECT_EQ(labels[1]->get_theme_color("font_color"), PaperStyle::WARM_RED);
    // The row is a temporary that lives until the end of this statement, so its label can be read
    // here but must not be kept for later.
    EXPECT_EQ(labels_of(*widgets.invoice_line("找零", -5))[1]->text(), "-5");

    auto value = ScreenWidgets::invoice_line_value("评级", "A+");
    const auto value_labels = labels_of(*value);
    // A value line has no coin, so it holds two children where an amount line holds three.
    ASSERT_EQ(value->child_count(), 2);
    EXPECT_EQ(value_labels[0]->get_theme_font_size(), 24);
    EXPECT_EQ(value_labels[1]->get_theme_font_size(), 30);
    EXPECT_EQ(value_labels[1]->get_theme_color("font_color"), PaperStyle::GOLD_DEEP);
}

TEST_F(SharedWidgets, RowsWrappersHairlinesAndSmallButtons) {
    std::vector<std::unique_ptr<eng::Control>> buttons;
    buttons.push_back(PaperStyle::make_button("甲"));
    buttons.push_back(PaperStyle::make_button("乙"));
    auto row = ScreenWidgets::button_row(std::move(buttons));
    EXPECT_EQ(row->child_count(), 2);
    EXPECT_EQ(row->separation(), 8);
    // An empty list is accepted and still gives a row; the second argument replaces the default
    // gap of 8.
    EXPECT_EQ(ScreenWidgets::button_row({}, 14)->separation(), 14);

    // The wrapper takes ownership of the control and adds space above it only, leaving the left
    // margin at 0. It expands sideways, so the wrapped control is still offered the full width.
    auto wrapped = ScreenWidgets::with_top_margin(std::make_unique<eng::Control>(), 18, "FinishMargin");
    EXPECT_EQ(wrapped->name(), "FinishMargin");
    EXPECT_EQ(wrapped->margin(eng::SIDE_TOP), 18);
    EXPECT_EQ(wrapped->margin(eng::SIDE_LEFT), 0);
    EXPECT_EQ(wrapped->h_size_flags(), eng::SIZE_EXPAND_FILL);
    EXPECT_EQ(ScreenWidgets::with_top_margin(std::make_unique<eng::Control>(), 4)->name(), "");

    auto faint = ScreenWidgets::dashed_hairline();
    EXPECT_EQ(faint->custom_minimum_size(), Vec2f(0, 2));
    EXPECT_EQ(faint->get_theme_stylebox("panel")->bg_color, Color(0, 0, 0, 0.3));
    EXPECT_EQ(ScreenWidgets::solid_hairline()->get_theme_stylebox("panel")->bg_color, PaperStyle::INK);

    int acted = 0;
    auto* small = show(widgets.small_button("详情", [&] { ++acted; }));
    EXPECT_EQ(small->custom_minimum_size(), Vec2f(82, 40));
    EXPECT_EQ(small->get_theme_font_size(), 16);
    EXPECT_FALSE(small->is_toggle_mode());
    EXPECT_EQ(small->get_theme_stylebox("normal")->bg_color, PaperStyle::PAPER);
    frame();
    click(small->global_rect().center());
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"click"}));
}

// The width is measured before the icon is set, because the test compares the same button with
// itself. An expanding icon could otherwise count for nothing in the minimum size and end up on
// top of the text.
TEST_F(SharedWidgets, CoinIconOnAButtonExpandsAtItsLeft) {
    auto button = widgets.make_cta("320", Tone::GOLD, {});
    const float plain = button->combined_minimum_size().x;
    ScreenWidgets::apply_coin_button_icon(*button);
    EXPECT_EQ(button->icon(), PaperStyle::coin_icon_texture());
    EXPECT_TRUE(button->expand_icon());
    EXPECT_GT(button->combined_minimum_size().x, plain) << "the icon takes room beside the text";
}

}  // namespace
