/*
 * Checks text measuring and line breaking done through Pango against real text: Latin, Chinese,
 * blanks, newlines and malformed bytes. Each test installs the shared measurer, asks it for widths
 * or line ranges, and finally sets the current measurer back to null, so no later test inherits
 * it. Line ranges are byte offsets into the source text, which line_texts turns back into strings.
 */
#include "engine/ui/pango_text_measure.h"

#include <gtest/gtest.h>

#include "engine/ui/text_layout.h"

namespace {

using eng::Font;
using eng::PangoTextMeasure;
using eng::TextLine;

// Treats end as exclusive and copies each slice, so the result does not depend on the text staying
// alive.
std::vector<std::string> line_texts(std::string_view text, const std::vector<TextLine>& lines) {
    std::vector<std::string> out;
    for (const TextLine& l : lines) out.emplace_back(text.substr(l.begin, l.end - l.begin));
    return out;
}

TEST(PangoTextMeasure, InstallsItselfAsTheCurrentMeasurer) {
    PangoTextMeasure& m = PangoTextMeasure::install();
    EXPECT_EQ(&eng::TextMeasure::current(), &m);
    eng::TextMeasure::set_current(nullptr);
    EXPECT_NE(&eng::TextMeasure::current(), &m);
}

TEST(PangoTextMeasure, WidthsGrowWithTextAndSizeAndMatchTheDrawnLayout) {
    PangoTextMeasure& m = PangoTextMeasure::install();
    const Font font;
    EXPECT_FLOAT_EQ(m.string_width(font, 18, ""), 0.0f);
    const float one = m.string_width(font, 18, "现金");
    EXPECT_GT(one, 30.0f);
    EXPECT_GT(m.string_width(font, 18, "现金 1280"), one);
    EXPECT_GT(m.string_width(font, 36, "现金"), one * 1.8f);
    const eng::TextLayout drawn("现金", PangoTextMeasure::line_style(font, 18));
    EXPECT_FLOAT_EQ(drawn.text_width(), one);

    const eng::FontMetrics metrics = m.metrics(font, 20);
    EXPECT_GT(metrics.ascent, 15.0f);
    EXPECT_GT(metrics.descent, 3.0f);
    // The drawn layout is 18 high and the metrics are for 20, so its height is scaled by 20/18,
    // with two pixels of slack.
    EXPECT_NEAR(metrics.height(), drawn.size().y * 20.0f / 18.0f, 2.0f);
    eng::TextMeasure::set_current(nullptr);
}

TEST(PangoTextMeasure, BreaksAtWordsAndIdeographsAndDropsBlanksAtWrapPoints) {
    PangoTextMeasure& m = PangoTextMeasure::install();
    const Font font;
    const std::string text = "rough stone 翡翠原石很贵\nnext";
    const auto unwrapped = m.break_lines(font, 18, text, 0, true);
    EXPECT_EQ(line_texts(text, unwrapped), (std::vector<std::string>{"rough stone 翡翠原石很贵", "next"}));

    const float width = m.string_width(font, 18, "rough stone");
    const auto wrapped = m.break_lines(font, 18, text, width + 2.0f, true);
    const auto texts = line_texts(text, wrapped);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "rough stone");  // the blank at the wrap belongs to no line
    EXPECT_EQ(texts.back(), "next");
    for (const TextLine& l : wrapped) EXPECT_LE(l.width, width + 2.0f);
    // Chinese runs break between characters, so every character lands on some line in order.
    std::string joined;
    // Skips the first line and the last, leaving the pieces of the Chinese run.
    for (size_t i = 1; i + 1 < texts.size(); ++i) joined += texts[i];
    EXPECT_EQ(joined, "翡翠原石很贵");

    // A single word wider than the box is cut inside the word rather than overflowing.
    const auto cut = m.break_lines(font, 18, "Supercalifragilistic", 40, true);
    EXPECT_GE(cut.size(), 3u);
    eng::TextMeasure::set_current(nullptr);
}

TEST(PangoTextMeasure, BrokenUtf8KeepsLineRangesInsideTheText) {
    PangoTextMeasure& m = PangoTextMeasure::install();
    // The literal is split after \xfe because a following c would be read as another hex digit.
    // The eight bytes put the newline at 5, so the lines are 0 to 5 and 6 to 8.
    const std::string text = std::string("ab\xff\xfe") + "c\n" + std::string(1, '\0') + "d";
    const auto lines = m.break_lines(Font(), 16, text, 0, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].begin, 0u);
    EXPECT_EQ(lines[0].end, 5u);
    EXPECT_EQ(lines[1].begin, 6u);
    EXPECT_EQ(lines[1].end, text.size());
    EXPECT_EQ(m.break_lines(Font(), 16, "", 100, true).size(), 1u);
    eng::TextMeasure::set_current(nullptr);
}

}  // namespace
