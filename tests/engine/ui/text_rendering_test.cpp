/*
 * Checks text from font choice to pixels: which families are searched and in what order, how text
 * is measured, wrapped, cut and aligned in a box, how finished layouts are shared through a cache,
 * and how mixed scripts look against a golden image. The style() helper supplies the default
 * family chain, so the layout tests depend on the fonts that fontconfig can see. The first test
 * pins those down to the test font directories. Without that, widths and pixels would vary with
 * the fonts installed on the machine.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/font_library.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/text_layout_cache.h"
#include "support/image_compare.h"
#include "support/test_support.h"
#include "ui_render_helpers.h"
#include "ui_test_fonts.h"

namespace {

using eng::Color;
using eng::Font;
using eng::FontLibrary;
using eng::TextLayout;
using eng::TextStyle;
using eng::Vec2f;
using testing_support::ImageCompare;
using ui_testing::INK;
using ui_testing::PAPER;

// The closing bar follows blank characters, so their width shows in the golden picture as the gap
// before it.
constexpr const char* SYMBOLS = "✓ ✗ ⚠ → — … − ≡ ↩ ① ② ③ ④ · 　|";

// A negative width means no box: the text is measured at its natural width, which tests then
// compare with boxed layouts.
TextStyle style(double size, double width = -1.0) {
    TextStyle s;
    s.families = FontLibrary::family_list(Font());
    s.size_px = size;
    s.width = width;
    return s;
}

TEST(FontLibrary, PrivateConfigurationHoldsOnlyTheTestFonts) {
    // Anything Pango touches first initialises fontconfig from FONTCONFIG_FILE.
    ASSERT_NE(FontLibrary::context(), nullptr);
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    // An empty pattern matches every font and a null configuration stands for fontconfig's current
    // one, so the list covers all the fonts it knows.
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    ASSERT_NE(fonts, nullptr);
    EXPECT_GT(fonts->nfont, 0);
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        // The returned string belongs to the pattern inside the font set. It is not freed on its
        // own and is copied before the set is destroyed.
        ASSERT_EQ(FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file), FcResultMatch);
        const std::string path(reinterpret_cast<const char*>(file));
        // rfind with position 0 looks at the start of the path only, which makes it a prefix test.
        EXPECT_TRUE(path.rfind(ui_testing::NOTO_DIR, 0) == 0 || path.rfind(ui_testing::DEJAVU_DIR, 0) == 0) << path;
    }
    FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
}

TEST(FontLibrary, ChainPutsFontFilesFirstThenCjkThenLatin) {
    EXPECT_EQ(FontLibrary::family_list(std::vector<std::string>{}), "Noto Sans CJK SC,DejaVu Sans");
    // The empty name is dropped, and so is the one with a comma, since the comma separates
    // families. Both built-in families are already named by the caller, so they keep their places
    // and are not appended again.
    EXPECT_EQ(FontLibrary::family_list({"DejaVu Sans", "", "Bad,Name", "Noto Sans CJK SC", "Extra"}),
              "DejaVu Sans,Noto Sans CJK SC,Extra");

    const std::string mono = std::string(ui_testing::DEJAVU_DIR) + "/DejaVuSansMono.ttf";
    // The missing file is skipped without spoiling the chain. The family read from the second file
    // comes first, then the named fallback, then the two built-in families.
    const Font font = Font::make({"/no/such/display_font.ttf", mono}, {"Fallback Family"});
    EXPECT_EQ(FontLibrary::family_list(font), "DejaVu Sans Mono,Fallback Family,Noto Sans CJK SC,DejaVu Sans");
    EXPECT_EQ(FontLibrary::register_font_file("/no/such/display_font.ttf"), "");
    EXPECT_EQ(FontLibrary::register_font_file(mono), "DejaVu Sans Mono");
}

TEST(FontLibrary, AFileThatIsNoFontIsRefusedWithAWarningOnce) {
    testing_support::TempDir dir;
    dir.write("broken.ttf", "not a font at all");
    testing_support::LogCapture log;
    EXPECT_EQ(FontLibrary::register_font_file(dir.file("broken.ttf")), "");
    // The second attempt must fail in the same way but stay silent, so a broken font asked for
    // again does not fill the log.
    EXPECT_EQ(FontLibrary::register_font_file(dir.file("broken.ttf")), "");
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 1);
}

TEST(TextLayout, ChineseLatinAndSymbolsAllHaveGlyphs) {
    const char* texts[] = {"暂无原石 涨 跌 现金：1280", "The quick brown fox 0123456789", SYMBOLS, "出 价 · 认输"};
    for (const char* text : texts) {
        const TextLayout layout(text, style(22));
        EXPECT_EQ(layout.unknown_glyph_count(), 0) << text;
        // A layout that came out empty would also have no unknown glyphs, so a minimum width is
        // required too.
        EXPECT_GT(layout.size().x, 10.0f) << text;
    }
    // A character no font has is counted, so the check above can fail.
    EXPECT_GT(TextLayout("\xf3\xb0\x80\x80", style(22)).unknown_glyph_count(), 0);  // U+F0000, private use
}

TEST(TextLayout, WrapsWordsAndIdeographsInsideTheBox) {
    TextStyle s = style(18, 120);
    s.wrap = eng::TextWrap::WORD;
    const TextLayout wrapped("Scratch the stone 然后看看里面的翡翠", s);
    EXPECT_GE(wrapped.line_count(), 3);
    // size() reports the box and text_width() the text inside it, so the first is exactly 120
    // while the second may be less.
    EXPECT_FLOAT_EQ(wrapped.size().x, 120.0f);
    EXPECT_LE(wrapped.text_width(), 120.0f);

    const TextLayout unwrapped("Scratch the stone 然后看看里面的翡翠", style(18));
    EXPECT_EQ(unwrapped.line_count(), 1);
    EXPECT_GT(unwrapped.size().x, 120.0f);

    TextStyle cut = style(18, 120);
    // With an ellipsis and no wrapping, the same text is shortened to one line that fits the box.
    cut.ellipsis = true;
    const TextLayout ellipsized("Scratch the stone 然后看看里面的翡翠", cut);
    EXPECT_EQ(ellipsized.line_count(), 1);
    EXPECT_LE(ellipsized.text_width(), 120.0f);
}


TEST(TextLayout, ABoxThatNeitherWrapsNorCutsKeepsOneLineAlignedInIt) {
    // One drawn line of a button or label that is a little wider than its box stays one line.
    const TextLayout natural("Buy 320 现金", style(18));
    const float w = natural.text_width();
    for (const auto align : {eng::TextAlign::LEFT, eng::TextAlign::CENTER, eng::TextAlign::RIGHT}) {
        // The box is 10 px narrower than the text, so neither the width nor the alignment may
        // cause a second line.
        TextStyle narrow = style(18, w - 10.0f);
        narrow.align = align;
        const TextLayout layout("Buy 320 现金", narrow);
        EXPECT_EQ(layout.line_count(), 1);
        EXPECT_FLOAT_EQ(layout.size().x, w - 10.0f);
        EXPECT_FLOAT_EQ(layout.size().y, natural.size().y);
    }
    // Centred text lands in the middle of a wide box: the ink starts half the spare room in.
    auto ink_start = [](const TextLayout& layout) {
        ui_testing::TestCanvas canvas(300, 40, Color(1, 1, 1, 1));
        layout.draw(canvas->context(), Vec2f(0, 0), INK);
        const eng::Image image = canvas.image();
        // Columns form the outer loop, so the first dark pixel found is the leftmost one. The
        // limit of 128 passes over faint edge pixels, and -1 is returned when nothing was drawn.
        for (int64_t x = 0; x < image.width(); ++x) {
            for (int64_t y = 0; y < image.height(); ++y) {
                if (image.get_pixel(x, y).r < 128) return static_cast<float>(x);
            }
        }
        return -1.0f;
    };
    TextStyle wide = style(18, 300);
    const float left = ink_start(TextLayout("Buy 320 现金", wide));
    wide.align = eng::TextAlign::CENTER;
    // Subtracting the left-aligned start cancels the small gap before the first glyph. A text 100
    // px wide would move by (300 - 100) / 2 = 100 px; the tolerance of 1 covers counting in whole
    // columns.
    EXPECT_NEAR(ink_start(TextLayout("Buy 320 现金", wide)) - left, (300.0f - w) / 2.0f, 1.0f);
}
TEST(TextLayoutCache, SameTextAndStyleShareOneLayoutAndTheLeastRecentlyUsedGoesFirst) {
    eng::TextLayoutCache cache(2);
    auto a = cache.get("现金", style(18));
    EXPECT_EQ(cache.get("现金", style(18)), a);
    // The size belongs to the key, so the same text at 19 px is a separate layout.
    auto b = cache.get("现金", style(19));
    EXPECT_NE(b, a);
    EXPECT_EQ(cache.made_count(), 2u);
    cache.get("现金", style(18));  // a is now the most recent
    cache.get("第三", style(18));  // so b goes
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.get("现金", style(18)), a);
    EXPECT_EQ(cache.made_count(), 3u);
    // Since `b` is still held, its memory cannot be reused, and a different pointer proves that a
    // new layout was made.
    EXPECT_NE(cache.get("现金", style(19)), b);
    EXPECT_EQ(cache.made_count(), 4u);
    EXPECT_EQ(b->text(), "现金");  // a holder keeps its layout after the cache drops it
}

// Chinese, Latin and symbols at several sizes, box alignment, wrapping and an ellipsis, drawn at
// baselines through the canvas.
TEST(TextRendering, GoldenMixedScripts) {
    ui_testing::TestCanvas canvas(520, 300, PAPER);
    eng::CairoCanvas& c = *canvas;
    const Font font;
    c.draw_string(font, Vec2f(12, 34), "暂无原石 · 涨 跌 现金 1280", eng::HorizontalAlignment::LEFT, -1, 26, INK);
    c.draw_string(font, Vec2f(12, 66), "The quick brown fox jumps, 0123456789", eng::HorizontalAlignment::LEFT, -1,
                  20, Color(0.6, 0.18, 0.12));
    c.draw_string(font, Vec2f(12, 100), SYMBOLS, eng::HorizontalAlignment::LEFT, -1, 22, INK);

    // Alignment inside a 240 px box (the guide shows the box).
    c.draw_rect(eng::Rect2f(140, 112, 240, 84), Color(0, 0, 0, 0.25), false, 1);
    // The three lines get the same start x of 140 and the same width of 240, so their alignment
    // alone decides where they sit inside the guide.
    c.draw_string(font, Vec2f(140, 136), "左 Left", eng::HorizontalAlignment::LEFT, 240, 18, INK);
    c.draw_string(font, Vec2f(140, 162), "居中 Centre ✓", eng::HorizontalAlignment::CENTER, 240, 18, INK);
    c.draw_string(font, Vec2f(140, 188), "Right 右 →", eng::HorizontalAlignment::RIGHT, 240, 18, INK);

    TextStyle wrap = style(16, 230);
    wrap.wrap = eng::TextWrap::WORD;
    wrap.line_spacing = 3;
    eng::TextLayoutCache::shared().get("刮开原石看看里面的翡翠 — scratch the rough skin to see the jade inside…", wrap)
        ->draw(c.context(), Vec2f(12, 206), INK);
    // This column starts at 270, clear of the wrapped text, whose 230 px box from 12 ends at 242.
    TextStyle cut = style(16, 230);
    cut.ellipsis = true;
    eng::TextLayoutCache::shared().get("A very long label that does not fit 很长的标签", cut)
        ->draw(c.context(), Vec2f(270, 206), INK);

    EXPECT_TRUE(ImageCompare::matches_golden(canvas.image(), "text_mixed_scripts"));
}

}  // namespace
