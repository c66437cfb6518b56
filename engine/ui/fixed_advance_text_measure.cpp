/*
 * Computes text sizes from code points and the font size alone, ignoring the font itself.
 */
#include "engine/ui/fixed_advance_text_measure.h"

#include "engine/ui/utf8_text.h"

namespace eng {

float FixedAdvanceTextMeasure::string_width(const Font&, int font_size, std::string_view text) {
    const float narrow = _narrow_ratio * static_cast<float>(font_size);
    float w = 0.0f;
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = Utf8Text::next(text, pos);
        // Line breaks add no width and do not start a new line: "a\nb" at size 18 and ratio 0.5
        // measures 9 + 9 = 18.
        if (c == U'\n') continue;
        w += Utf8Text::is_wide(c) ? 2.0f * narrow : narrow;
    }
    return w;
}

FontMetrics FixedAdvanceTextMeasure::metrics(const Font&, int font_size) {
    const float s = static_cast<float>(font_size);
    return {0.8f * s, 0.2f * s};
}

}  // namespace eng
