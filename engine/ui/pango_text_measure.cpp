/*
 * Answers text measurement by building Pango layouts and reading their geometry. Widths and line
 * breaks take layouts from the shared layout cache, while font metrics come from a sample layout
 * and are remembered in a map. All paths start from line_style(), which keeps measured lines
 * consistent with each other. Line positions are byte offsets into the UTF-8 text, not character
 * counts.
 */
#include "engine/ui/pango_text_measure.h"

#include <pango/pangocairo.h>

#include "engine/ui/font_library.h"
#include "engine/ui/text_layout_cache.h"

namespace eng {

namespace {

// Line box metrics come from a sample that mixes Latin and CJK, so every line of a font has one height
// whichever fallback its characters use.
constexpr const char* METRICS_SAMPLE = "Ag\xe4\xb8\xad";  // "Ag中"

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

PangoTextMeasure& PangoTextMeasure::install() {
    static PangoTextMeasure measure;
    // The static instance lives until the process ends, so the stored pointer stays valid during
    // normal running.
    TextMeasure::set_current(&measure);
    return measure;
}

TextStyle PangoTextMeasure::line_style(const Font& font, int font_size) {
    TextStyle style;
    style.families = FontLibrary::family_list(font);
    style.weight = font.weight();
    style.size_px = font_size > 0 ? font_size : 1;
    return style;
}

float PangoTextMeasure::string_width(const Font& font, int font_size, std::string_view text) {
    if (text.empty()) return 0.0f;
    return TextLayoutCache::shared().get(std::string(text), line_style(font, font_size))->text_width();
}

FontMetrics PangoTextMeasure::metrics(const Font& font, int font_size) {
    // The generation is part of the key, so metrics taken under an earlier font generation are not
    // found again.
    const auto key = std::make_tuple(font.id(), font_size, FontLibrary::generation());
    auto found = _metrics.find(key);
    if (found != _metrics.end()) return found->second;
    TextLayout sample(METRICS_SAMPLE, line_style(font, font_size));
    FontMetrics m;
    m.ascent = sample.baseline();
    // Descent is the rest of the line box: a height of 20 with the baseline at 15 gives ascent 15
    // and descent 5.
    m.descent = sample.size().y - sample.baseline();
    _metrics.emplace(key, m);
    return m;
}

std::vector<TextLine> PangoTextMeasure::break_lines(const Font& font, int font_size, std::string_view text,
                                                    float width, bool wrap) {
    std::vector<TextLine> lines;
    TextStyle style = line_style(font, font_size);
    // A width of zero or less leaves wrapping off, so only breaks in the text itself split lines.
    if (wrap && width > 0.0f) {
        style.width = width;
        style.wrap = TextWrap::WORD;
    }
    auto layout = TextLayoutCache::shared().get(std::string(text), style);
    PangoLayout* pl = layout->pango_layout();
    for (GSList* it = pango_layout_get_lines_readonly(pl); it; it = it->next) {
        const PangoLayoutLine* line = static_cast<const PangoLayoutLine*>(it->data);
        size_t begin = static_cast<size_t>(line->start_index);
        size_t end = begin + static_cast<size_t>(line->length);
        // Both offsets are clamped so that the reads and substr below stay inside the text.
        if (begin > text.size()) begin = text.size();
        if (end > text.size()) end = text.size();
        // A line that Pango broke for width ends in the blanks it broke at; they belong to no line.
        const bool soft_break = end < text.size() && text[end] != '\n' && text[end] != '\r';
        // For "ab  cd" broken before "c", the line arrives as bytes 0 to 4 and is trimmed to 0 to
        // 2.
        if (soft_break) {
            while (end > begin && is_blank(text[end - 1])) --end;
        }
        if (end > begin && text[end - 1] == '\r') --end;
        // The width is measured again from the trimmed slice, so it leaves out the removed blanks.
        lines.push_back(TextLine{begin, end, string_width(font, font_size, text.substr(begin, end - begin))});
    }
    // Callers get at least one line, even without any text.
    if (lines.empty()) lines.push_back(TextLine{0, 0, 0.0f});
    return lines;
}

}  // namespace eng
