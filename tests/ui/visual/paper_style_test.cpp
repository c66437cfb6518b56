/*
 * Checks the shared paper look: the palette, the style boxes made from it, the controls that wear
 * them and the display font. Box tests read plain StyleBox values; control tests build a piece
 * with its factory and look at the boxes, colours and children it ends up with, adding it to the
 * tree where its size matters. The font tests run apart, because font lookup depends on two
 * process-wide things, the resource root and a cache. They swap the root for a temporary folder
 * and clear the cache before and after.
 */
#include "ui/visual/paper_style.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/file_system.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "support/test_support.h"
#include "tests/engine/ui/ui_fixture.h"
#include "ui/visual/tilted_frame.h"

namespace {

using eng::Color;
using eng::StyleBox;
using eng::Vec2f;
using lm::PaperStyle;
using Tone = lm::PaperStyle::Tone;

using PaperStyleKit = ui_test::UiFixture;

// The look must exist on the control, as the result is dereferenced unchecked. The reference is
// good while the control lives and keeps that box.
const StyleBox& box_of(const eng::Control& c, const char* look) { return *c.get_theme_stylebox(look); }

TEST(PaperStyleTones, EveryToneNamesItsPaletteColourAndAnythingElseIsPaper) {
    const struct {
        // A plain int and not a Tone, so that numbers outside the enum can be passed too; 42 and
        // -1 both fall back to PAPER.
        int tone;
        Color colour;
    } cases[] = {
        {Tone::PAPER, PaperStyle::PAPER},         {Tone::PAPER_WARM, PaperStyle::PAPER_WARM},
        {Tone::PAPER_COOL, PaperStyle::PAPER_COOL}, {Tone::PAPER_BLUE, PaperStyle::PAPER_BLUE},
        {Tone::PAPER_PINK, PaperStyle::PAPER_PINK}, {Tone::JADE, PaperStyle::JADE},
        {Tone::GOLD, PaperStyle::GOLD},           {Tone::WARM_RED, PaperStyle::WARM_RED},
        {Tone::BUTTON_BLUE, PaperStyle::BUTTON_BLUE}, {Tone::INK, lm::color8(27, 27, 27)},
        {42, PaperStyle::PAPER},                  {-1, PaperStyle::PAPER},
    };
    for (const auto& c : cases) EXPECT_EQ(PaperStyle::color_for_tone(c.tone), c.colour) << "tone " << c.tone;
}

TEST(PaperStyleBoxes, PaperBoxCutsTheDiagonalCornersOnePixelTighter) {
    const struct {
        float radius;
        // The top right and bottom left corners get one pixel less than the radius asked for, 7 to
        // 6 and 16 to 15, which makes the sheet look slightly uneven, as if cut by hand.
        float tl, tr, bl, br;
    } cases[] = {{7, 7, 6, 6, 7}, {16, 16, 15, 15, 16}};
    for (const auto& c : cases) {
        const StyleBox b = PaperStyle::paper_box(Tone::PAPER, 3, c.radius);
        EXPECT_EQ(b.corner_radius[eng::CORNER_TOP_LEFT], c.tl);
        EXPECT_EQ(b.corner_radius[eng::CORNER_TOP_RIGHT], c.tr);
        EXPECT_EQ(b.corner_radius[eng::CORNER_BOTTOM_LEFT], c.bl);
        EXPECT_EQ(b.corner_radius[eng::CORNER_BOTTOM_RIGHT], c.br);
    }
    // Without arguments: plain paper with an ink border of 3 and a soft shadow. Controls that rely
    // on these defaults change when they do.
    const StyleBox b = PaperStyle::paper_box();
    EXPECT_EQ(b.bg_color, PaperStyle::PAPER);
    EXPECT_EQ(b.border_color, PaperStyle::INK);
    EXPECT_EQ(b.border_width[eng::SIDE_BOTTOM], 3);
    EXPECT_EQ(b.minimum_size(), Vec2f(24, 20));
    EXPECT_EQ(b.shadow_color, Color(0, 0, 0, 0.25));
    EXPECT_EQ(b.shadow_size, 3);
    EXPECT_EQ(b.shadow_offset, Vec2f(3, 4));
}

TEST(PaperStyleBoxes, PressedButtonThinsItsRimAndDropsItsShadowAtTheSameHeight) {
    const struct {
        bool pressed;
        float bottom_border, shadow, top_margin, bottom_margin;
    } cases[] = {{false, 5, 4, 11, 11}, {true, 2, 0, 10, 12}};
    for (const auto& c : cases) {
        const StyleBox b = PaperStyle::button_box(Tone::JADE, c.pressed);
        EXPECT_EQ(b.border_width[eng::SIDE_BOTTOM], c.bottom_border) << c.pressed;
        EXPECT_EQ(b.border_width[eng::SIDE_TOP], 3);
        EXPECT_EQ(b.shadow_size, c.shadow);
        EXPECT_EQ(b.margin(eng::SIDE_TOP), c.top_margin);
        EXPECT_EQ(b.margin(eng::SIDE_BOTTOM), c.bottom_margin);
        EXPECT_EQ(b.minimum_size(), Vec2f(40, 22));
        EXPECT_EQ(b.corner_radius[eng::CORNER_BOTTOM_LEFT], 999);
        EXPECT_EQ(b.bg_color, PaperStyle::JADE);
    }
    EXPECT_EQ(PaperStyle::button_box().bg_color, PaperStyle::BUTTON_BLUE);
    const StyleBox chip = PaperStyle::chip_box(Tone::GOLD);
    EXPECT_EQ(chip.minimum_size(), Vec2f(18, 12));
    // A chip has no shadow, which sets it apart from the buttons that can be pressed.
    EXPECT_EQ(chip.shadow_size, 0);
    const StyleBox icon = PaperStyle::icon_btn_box();
    EXPECT_EQ(icon.border_width[eng::SIDE_BOTTOM], 3);
    EXPECT_EQ(icon.border_width[eng::SIDE_LEFT], 2);
    EXPECT_EQ(icon.corner_radius[eng::CORNER_TOP_RIGHT], 12);
}

TEST(PaperStyleBoxes, EachCallAnswersItsOwnBox) {
    // The box is changed on purpose and a new one requested. If the factory handed out a shared
    // box, the jade would show up in everything made later.
    StyleBox first = PaperStyle::paper_box();
    first.bg_color = PaperStyle::JADE;
    EXPECT_EQ(PaperStyle::paper_box().bg_color, PaperStyle::PAPER);
}

TEST_F(PaperStyleKit, ButtonsShowRaisedLooksAndThePressedFormWhenHeld) {
    auto button = PaperStyle::make_button("开始", Tone::GOLD);
    // The disabled look stays raised too, with the rim of 5; pressed alone sinks to 2. What marks
    // a disabled button here is its text, ink at an alpha of 0.72.
    for (const char* look : {"normal", "hover", "focus", "disabled"}) {
        EXPECT_EQ(box_of(*button, look).border_width[eng::SIDE_BOTTOM], 5) << look;
    }
    EXPECT_EQ(box_of(*button, "pressed").border_width[eng::SIDE_BOTTOM], 2);
    EXPECT_EQ(box_of(*button, "normal").bg_color, PaperStyle::GOLD);
    EXPECT_EQ(button->get_theme_font_size(), 22);
    EXPECT_EQ(button->get_theme_color("font_color"), PaperStyle::INK);
    EXPECT_EQ(button->get_theme_color("font_disabled_color"), Color(PaperStyle::INK.r, PaperStyle::INK.g, PaperStyle::INK.b, 0.72));
}

TEST_F(PaperStyleKit, HoverLiftsAndPressingShadesEveryPaperButtonKeepingItsShape) {
    const Color white(1, 1, 1);
    const struct {
        const char* what;
        std::unique_ptr<eng::Button> button;
        Color fill;
    } cases[] = {
        {"button", PaperStyle::make_button("开始", Tone::GOLD), PaperStyle::GOLD},
        {"icon button", PaperStyle::make_icon_button("?", Tone::PAPER, 44), PaperStyle::PAPER},
    };
    // Taken by reference because the cases own their buttons through unique_ptr and cannot be
    // copied.
    for (const auto& c : cases) {
        const StyleBox& normal = box_of(*c.button, "normal");
        const StyleBox& hover = box_of(*c.button, "hover");
        const StyleBox& pressed = box_of(*c.button, "pressed");
        EXPECT_EQ(normal.bg_color, c.fill) << c.what;
        // Focus keeps the plain fill, so a focused button is not mistaken for a hovered one.
        EXPECT_EQ(box_of(*c.button, "focus").bg_color, c.fill) << c.what;
        // Hover mixes the fill towards white and pressing mixes it towards ink. As both start from
        // the button's own tone, the rule holds for gold and paper alike.
        EXPECT_EQ(hover.bg_color, c.fill.lerp(white, PaperStyle::HOVER_LIFT)) << c.what;
        EXPECT_EQ(hover.border_width[eng::SIDE_BOTTOM], normal.border_width[eng::SIDE_BOTTOM]) << c.what;
        EXPECT_EQ(hover.minimum_size(), normal.minimum_size()) << c.what;
        EXPECT_EQ(pressed.bg_color, c.fill.lerp(PaperStyle::INK, PaperStyle::PRESS_SHADE)) << c.what;
        // Equal minimum sizes in the three looks keep the layout still while the pointer comes and
        // goes.
        EXPECT_EQ(pressed.minimum_size(), normal.minimum_size()) << c.what;
        // Held under the pointer it still shows pressed, not the hover lift.
        EXPECT_EQ(box_of(*c.button, "hover_pressed").bg_color, pressed.bg_color) << c.what;
    }
}

TEST_F(PaperStyleKit, IconButtonSymbolIsSixtyTwoHundredthsOfItsSide) {
    const struct {
        int size;
        int symbol;
    } cases[] = {{44, 27}, {42, 26}, {24, 14}};
    for (const auto& c : cases) {
        auto button = PaperStyle::make_icon_button("?", Tone::GOLD, c.size);
        EXPECT_EQ(button->get_theme_font_size(), c.symbol) << c.size;
        EXPECT_EQ(button->custom_minimum_size(), Vec2f(float(c.size), float(c.size)));
    }
    auto plain = PaperStyle::make_icon_button("≡");
    EXPECT_EQ(plain->get_theme_font_size(), 26);
    // Pressing sinks it by a pixel, keeping its size; there is no own disabled look.
    EXPECT_EQ(box_of(*plain, "normal").border_width[eng::SIDE_BOTTOM], 3);
    EXPECT_EQ(box_of(*plain, "pressed").border_width[eng::SIDE_BOTTOM], 2);
    EXPECT_EQ(box_of(*plain, "pressed").minimum_size(), box_of(*plain, "normal").minimum_size());
    // With no override of its own, a disabled icon button takes whatever the theme offers for that
    // look.
    EXPECT_FALSE(plain->has_theme_stylebox_override("disabled"));
}

TEST_F(PaperStyleKit, StampIsSizedByItsCharactersAndTurnsAboutItsCentre) {
    const struct {
        const char* text;
        Vec2f size;
    } cases[] = {{"", {24, 36}}, {"出 价", {78, 36}}, {"结清", {60, 36}}};
    for (const auto& c : cases) {
        auto* holder = add_root<eng::Control>();
        lm::TiltedFrame* stamp = holder->add(PaperStyle::make_stamp(c.text));
        frame();
        EXPECT_EQ(stamp->combined_minimum_size(), c.size) << c.text;
        // The pivot is checked after a size is set, because it has to be half of the actual size
        // for the stamp to turn about its centre.
        stamp->set_size(c.size);
        EXPECT_EQ(stamp->pivot_offset(), c.size / 2.0f);
        EXPECT_FLOAT_EQ(stamp->rotation_degrees(), -10.0f);
        // Frees this case's stamp, so that the next one is not laid out beside it.
        holder->queue_free();
    }
    auto stamp = PaperStyle::make_stamp("认输", PaperStyle::JADE_DEEP, 8);
    EXPECT_FLOAT_EQ(stamp->rotation_degrees(), 8.0f);
    auto* frame_panel = dynamic_cast<eng::PanelContainer*>(stamp->content());
    ASSERT_NE(frame_panel, nullptr);
    const StyleBox& ink = box_of(*frame_panel, "panel");
    EXPECT_EQ(ink.border_color, PaperStyle::JADE_DEEP);
    // The paper shows through the stamp: its fill is fully transparent, and just the border and
    // the text carry the colour.
    EXPECT_EQ(ink.bg_color.a, 0);
    auto* label = dynamic_cast<eng::Label*>(frame_panel->child(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_theme_color("font_color"), PaperStyle::JADE_DEEP);
    EXPECT_DOUBLE_EQ(label->modulate().a, 0.9);
}

TEST_F(PaperStyleKit, RiskDotsFillTheLevelLimitedToTheMaximum) {
    const struct {
        int level, maximum, filled;
    } cases[] = {{-3, 8, 0}, {12, 8, 8}, {3, 5, 3}, {0, 0, 0}};
    for (const auto& c : cases) {
        auto row = PaperStyle::make_risk_dots(c.level, c.maximum);
        ASSERT_EQ(row->child_count(), c.maximum);
        int red = 0;
        for (int i = 0; i < row->child_count(); ++i) {
            auto* dot = dynamic_cast<eng::Control*>(row->child(i));
            const StyleBox& b = box_of(*dot, "panel");
            EXPECT_EQ(dot->custom_minimum_size(), Vec2f(10, 10));
            // Half of the 10 px side, so the square panel looks like a round dot.
            EXPECT_EQ(b.corner_radius[0], 5);
            EXPECT_EQ(b.border_width[0], 1);
            if (b.bg_color == PaperStyle::WARM_RED) {
                ++red;
                // Checks the order as well as the number: with 3 of 5, red may appear at positions
                // 0, 1 and 2 and nowhere after.
                EXPECT_LT(i, c.filled) << "filled dots come first";
            } else {
                EXPECT_EQ(b.bg_color, lm::color8(216, 212, 200));
            }
        }
        EXPECT_EQ(red, c.filled) << c.level << "/" << c.maximum;
        EXPECT_EQ(row->separation(), 3);
    }
}

TEST_F(PaperStyleKit, HudChipValueIsTheSecondLabelOfItsColumn) {
    auto made = PaperStyle::make_hud_chip("现金", "0", Tone::GOLD);
    // The chip holds a column, and the column holds the caption and then the value. Code that
    // updates the value by position depends on this order.
    auto* column = made->child(0);
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(column->child_count(), 2);
    auto* caption = dynamic_cast<eng::Label*>(column->child(0));
    auto* value = dynamic_cast<eng::Label*>(column->child(1));
    ASSERT_TRUE(caption && value);
    EXPECT_EQ(caption->text(), "现金");
    EXPECT_EQ(caption->get_theme_font_size(), 13);
    EXPECT_EQ(caption->get_theme_color("font_color"), PaperStyle::INK_SOFT);
    EXPECT_EQ(value->text(), "0");
    EXPECT_EQ(value->get_theme_font_size(), 22);
    // The move hands over ownership but does not relocate the controls, so the label pointers
    // taken above still hold.
    eng::PanelContainer* shown = tree.root()->add(std::move(made));
    shown->set_theme(theme_ref);
    frame();
    const float narrow = shown->combined_minimum_size().x;
    // Changing the text is enough to widen the chip; it does not have to be built again for a
    // larger amount.
    value->set_text("123456");
    EXPECT_GT(shown->combined_minimum_size().x, narrow);
    EXPECT_EQ(box_of(*shown, "panel").bg_color, PaperStyle::GOLD);
}

TEST_F(PaperStyleKit, CalendarBadgeHeadsTheDayWithItsHeader) {
    auto badge = PaperStyle::make_calendar_badge(3, "天");
    EXPECT_EQ(badge->custom_minimum_size(), Vec2f(56, 56));
    ASSERT_EQ(badge->child_count(), 2);
    auto* top = dynamic_cast<eng::Control*>(badge->child(0));
    auto* sheet = dynamic_cast<eng::Control*>(badge->child(1));
    EXPECT_EQ(box_of(*top, "panel").bg_color, PaperStyle::WARM_RED);
    // The day sheet has no upper border, because the red header sits right above it and a second
    // line would show between them.
    EXPECT_EQ(box_of(*sheet, "panel").border_width[eng::SIDE_TOP], 0);
    EXPECT_EQ(box_of(*sheet, "panel").corner_radius[eng::CORNER_BOTTOM_RIGHT], 7);
    auto* header = dynamic_cast<eng::Label*>(top->child(0));
    auto* day = dynamic_cast<eng::Label*>(sheet->child(0));
    ASSERT_TRUE(header && day);
    EXPECT_EQ(header->text(), "天");
    EXPECT_EQ(header->get_theme_color("font_color"), PaperStyle::CREAM);
    EXPECT_EQ(day->text(), "3");
    EXPECT_EQ(day->get_theme_font_size(), 30);
    // The number asked for is the number of children, one per ring.
    EXPECT_EQ(PaperStyle::make_spiral_rings(10)->child_count(), 10);
}

TEST_F(PaperStyleKit, CurrencyIconsFitTheShippedPictureIntoTheirSquare) {
    auto coin = PaperStyle::make_coin_icon(30);
    EXPECT_EQ(coin->custom_minimum_size(), Vec2f(30, 30));
    EXPECT_EQ(coin->mouse_filter(), eng::MouseFilter::IGNORE);
    EXPECT_EQ(coin->stretch_mode(), eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
    EXPECT_FALSE(coin->texture().is_null());
    // The icon uses the same texture that coin_icon_texture() answers, so the picture is shared
    // and not loaded for this control alone.
    EXPECT_EQ(coin->texture(), PaperStyle::coin_icon_texture());
    EXPECT_FALSE(PaperStyle::make_diamond_icon()->texture().is_null());
}

// ------------------------------------------------------------------------------------------------ Fonts

class PaperStyleFonts : public ::testing::Test {
protected:
    // The root is changed before the cache is cleared, so the next lookup starts from the empty
    // folder and not from fonts found by earlier tests.
    void SetUp() override {
        _previous_root = eng::FileSystem::resource_root();
        eng::FileSystem::set_resource_root(dir.path());
        lm::PaperStyle::reset_font_cache_for_tests();
    }
    // Runs before the temporary folder is deleted. Clearing the cache again keeps later tests from
    // using fonts that were loaded from it.
    void TearDown() override {
        eng::FileSystem::set_resource_root(_previous_root);
        lm::PaperStyle::reset_font_cache_for_tests();
    }
    // Any real font file stands in for the game's own.
    void ship(const char* relative) {
        std::filesystem::create_directories(std::filesystem::path(dir.path()) / "assets/fonts");
        // copy_file throws if the source is not installed or the target already exists, so a test
        // can ship a given font once. The target must lie in assets/fonts, the one folder created
        // above.
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   std::filesystem::path(dir.path()) / relative);
    }
    // A new fixture object is made per test, so each starts with an empty folder.
    testing_support::TempDir dir;

private:
    std::string _previous_root;
};

TEST_F(PaperStyleFonts, DisplayFontChainsThePresentFallbacksOnceInOrder) {
    ship(PaperStyle::DISPLAY_FONT_PATH);
    // Fallbacks 1 and 3 are present, 0 and 2 are not. The missing ones are skipped without a gap,
    // and the chain keeps the order of the list behind the display font.
    ship(PaperStyle::FALLBACK_FONT_PATHS[1]);
    ship(PaperStyle::FALLBACK_FONT_PATHS[3]);
    const std::optional<eng::Font> font = PaperStyle::font_display();
    ASSERT_TRUE(font.has_value());
    const std::vector<std::string> expected = {eng::FileSystem::resource_path(PaperStyle::DISPLAY_FONT_PATH),
                                               eng::FileSystem::resource_path(PaperStyle::FALLBACK_FONT_PATHS[1]),
                                               eng::FileSystem::resource_path(PaperStyle::FALLBACK_FONT_PATHS[3])};
    EXPECT_EQ(font->files(), expected);
    // A fallback that turns up later is not looked for again: the chain was attached once.
    ship(PaperStyle::FALLBACK_FONT_PATHS[0]);
    const std::optional<eng::Font> again = PaperStyle::font_display();
    ASSERT_TRUE(again.has_value());
    // The same id shows that the second call answered the cached font and did not load a new one,
    // which is why the late fallback is not in its files.
    EXPECT_EQ(again->id(), font->id());
    EXPECT_EQ(again->files(), expected);
}

TEST_F(PaperStyleFonts, DefaultThemesAreDistinctButShareTheDisplayFont) {
    ship(PaperStyle::DISPLAY_FONT_PATH);
    const eng::ThemeRef a = PaperStyle::create_default_theme();
    const eng::ThemeRef b = PaperStyle::create_default_theme();
    // Separate theme objects, so a change made to one does not reach the other; the font behind
    // them is loaded once and shared by id.
    EXPECT_NE(a.get(), b.get());
    ASSERT_TRUE(a->default_font().has_value() && b->default_font().has_value());
    EXPECT_EQ(a->default_font()->id(), b->default_font()->id());
    EXPECT_EQ(a->default_font_size(), 18);
}

TEST_F(PaperStyleFonts, MissingDisplayFontLeavesThemesOnThePlatformFontAndStaysMissing) {
    EXPECT_FALSE(PaperStyle::font_display().has_value());
    const eng::ThemeRef theme = PaperStyle::create_default_theme();
    // The missing font is no error: the theme is still made, with its size of 18, and simply names
    // no default font.
    EXPECT_FALSE(theme->default_font().has_value());
    EXPECT_EQ(theme->default_font_size(), 18);
    // The failed lookup is remembered as well. Shipping the file now changes nothing until the
    // cache is cleared, so fonts have to be in place before the first request.
    ship(PaperStyle::DISPLAY_FONT_PATH);
    EXPECT_FALSE(PaperStyle::font_display().has_value()) << "an absent path is not tried again";
}

}  // namespace
