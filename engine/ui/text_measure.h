// How the layout measures text: line widths, font metrics and line breaking. The Pango measurer
// implements it for the game; tests and headless runs may use FixedAdvanceTextMeasure. One measurer is
// current for the process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/font.h"

namespace eng {

struct FontMetrics {
    float ascent = 0.0f;   // baseline to the top of the line box
    float descent = 0.0f;  // baseline to the bottom of the line box
    float height() const { return ascent + descent; }
};

// One laid-out line: a byte range of the source text (without the break itself) and its width.
struct TextLine {
    size_t begin = 0;
    size_t end = 0;
    float width = 0.0f;
};

class TextMeasure {
public:
    virtual ~TextMeasure() = default;

    // Advance width of text drawn on one line ("\n" is not interpreted).
    virtual float string_width(const Font& font, int font_size, std::string_view text) = 0;
    virtual FontMetrics metrics(const Font& font, int font_size) = 0;

    // Splits text into lines at "\n"; with wrap on and width > 0 it also breaks where a line would pass
    // width: at word boundaries, between ideographs, and inside a word only when the word alone does not
    // fit. Spaces at a wrap point belong to no line. Always answers at least one line.
    virtual std::vector<TextLine> break_lines(const Font& font, int font_size, std::string_view text, float width,
                                              bool wrap);

    // The longest start of text that fits width with "…" after it (text itself when it fits).
    std::string trim_with_ellipsis(const Font& font, int font_size, const std::string& text, float width);

    // The measurer layout uses; never null (a fixed-advance one until the game installs its own).
    static TextMeasure& current();
    // nullptr restores the built-in fixed-advance measurer. The caller keeps ownership.
    static void set_current(TextMeasure* measure);
};

}  // namespace eng
