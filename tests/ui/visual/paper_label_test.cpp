/*
 * Checks that PaperLabel::make() turns one Layout value into a matching set of alignment, wrapping
 * and width flags, and that the text, font size and colour pass through unchanged. The labels are
 * read straight after creation, without a tree or a frame.
 */
#include "ui/visual/paper_label.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"
#include "ui/visual/paper_style.h"

namespace {

using eng::HorizontalAlignment;
using eng::Label;
using eng::VerticalAlignment;
using lm::PaperLabel;
using lm::PaperStyle;
using Layout = lm::PaperLabel::Layout;

using PaperLabels = ui_test::UiFixture;

TEST_F(PaperLabels, EachLayoutSetsItsAlignmentAndWrapAndPassesThePointer) {
    // The two wrapped layouts start at the top and ask to expand, since a wrapped text takes its
    // height from the width it is given. The single-line ones are centred in height and just fill.
    const struct {
        Layout layout;
        HorizontalAlignment horizontal;
        VerticalAlignment vertical;
        Label::AutowrapMode wrap;
        int width;
    } cases[] = {
        {Layout::LINE, HorizontalAlignment::LEFT, VerticalAlignment::CENTER, Label::AutowrapMode::OFF, eng::SIZE_FILL},
        {Layout::CENTRED, HorizontalAlignment::CENTER, VerticalAlignment::CENTER, Label::AutowrapMode::OFF,
         eng::SIZE_FILL},
        {Layout::WRAPPED, HorizontalAlignment::LEFT, VerticalAlignment::TOP, Label::AutowrapMode::WORD_SMART,
         eng::SIZE_EXPAND_FILL},
        {Layout::WRAPPED_CENTRED, HorizontalAlignment::CENTER, VerticalAlignment::TOP, Label::AutowrapMode::WORD_SMART,
         eng::SIZE_EXPAND_FILL},
    };
    for (const auto& c : cases) {
        auto label = PaperLabel::make("今日市场", 20, PaperStyle::INK_SOFT, c.layout);
        // The scoped enum cannot be streamed into a failure message, so its number is printed.
        const int which = static_cast<int>(c.layout);
        EXPECT_EQ(label->text(), "今日市场") << which;
        EXPECT_EQ(label->get_theme_font_size(), 20) << which;
        EXPECT_EQ(label->get_theme_color("font_color"), PaperStyle::INK_SOFT) << which;
        EXPECT_EQ(label->horizontal_alignment(), c.horizontal) << which;
        EXPECT_EQ(label->vertical_alignment(), c.vertical) << which;
        EXPECT_EQ(label->autowrap_mode(), c.wrap) << which;
        EXPECT_EQ(label->h_size_flags(), c.width) << which;
        EXPECT_EQ(label->mouse_filter(), eng::MouseFilter::IGNORE) << which;
    }
}

TEST_F(PaperLabels, OnlyAWrappedLabelCanBeNarrowerThanItsText) {
    const std::string text = "货架上的每一件首饰都在等它的买家出现";
    auto line = PaperLabel::make(text, 20, PaperStyle::INK);
    auto wrapped = PaperLabel::make(text, 20, PaperStyle::INK, Layout::WRAPPED);
    // Neither label has a parent to inherit a theme from, so both get the fixture's one directly
    // and are measured with the same font.
    line->set_theme(theme_ref);
    wrapped->set_theme(theme_ref);
    // The line must be as wide as its 18 characters, roughly 360 px at size 20, while the wrapped
    // label may shrink to less than a quarter of that.
    EXPECT_LT(wrapped->combined_minimum_size().x * 4, line->combined_minimum_size().x);
}

}  // namespace
