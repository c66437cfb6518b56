/*
 * Line breaking and ellipsis trimming are built here on string_width alone, so a measurer that
 * supplies widths gets both. break_lines takes one paragraph at a time, collects its possible
 * break points and fills lines greedily from them, cutting inside a word when no point fits.
 * Results are byte offsets into the source text. The measurer in use is a process-wide pointer
 * with a built-in fallback.
 */
#include "engine/ui/text_measure.h"

#include "engine/ui/fixed_advance_text_measure.h"
#include "engine/ui/utf8_text.h"

namespace eng {

namespace {

TextMeasure* g_current = nullptr;

// A place where a line may end: the line stops at line_end (trailing blanks dropped) and the next one
// starts at next_start.
struct BreakPoint {
    size_t line_end;
    size_t next_start;
};

// Points come in text order and end with {end, end}, so even an empty paragraph has one. Offsets
// count from the start of the whole text, not of the paragraph: "ab cd" gives {2, 3} and {5, 5}.
std::vector<BreakPoint> break_points(std::string_view text, size_t begin, size_t end) {
    std::vector<BreakPoint> out;
    size_t pos = begin;
    char32_t prev = 0;
    size_t prev_start = begin;
    while (pos < end) {
        const size_t start = pos;
        const char32_t c = Utf8Text::next(text, pos);
        if (Utf8Text::is_space(c)) {
            // A run of blanks: the line may end before it, the next starts after it.
            size_t run_end = pos;
            while (run_end < end) {
                size_t probe = run_end;
                if (!Utf8Text::is_space(Utf8Text::next(text, probe))) break;
                run_end = probe;
            }
            // Closing punctuation right after the blanks stays on this line.
            size_t after = run_end;
            const bool closing_next = run_end < end && Utf8Text::no_break_before(Utf8Text::next(text, after));
            // Blanks at the paragraph's start give no point and so stay in its first line.
            if (start > begin && !closing_next) out.push_back({start, run_end});
            pos = run_end;
            prev = U' ';
            prev_start = start;
            continue;
        }
        // Ideographs and inline objects (U+FFFC) may break on either side.
        const bool c_breaks = Utf8Text::is_wide(c) || c == 0xFFFC;
        const bool prev_breaks = Utf8Text::is_wide(prev) || prev == 0xFFFC;
        // After a blank, the run handled above has already decided whether a break is allowed.
        if (start > begin && prev != U' ' && (c_breaks || prev_breaks) &&
            !Utf8Text::no_break_before(c) && !Utf8Text::no_break_after(prev)) {
            out.push_back({start, start});
        }
        prev = c;
        prev_start = start;
    }
    (void)prev_start;
    out.push_back({end, end});
    return out;
}

}  // namespace

std::string TextMeasure::trim_with_ellipsis(const Font& font, int font_size, const std::string& text, float width) {
    static const char* const ELLIPSIS = "\xE2\x80\xA6";  // …
    if (string_width(font, font_size, text) <= width) return text;
    std::vector<size_t> ends;
    size_t pos = 0;
    while (pos < text.size()) {
        Utf8Text::next(text, pos);
        ends.push_back(pos);
    }
    // Longest first, cut only after whole characters. The full text is tried too, since dropping
    // its trailing spaces may make room: at one unit per character, "ab   " in width 4 becomes
    // "ab…".
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        std::string candidate = text.substr(0, *it);
        while (!candidate.empty() && candidate.back() == ' ') candidate.pop_back();
        candidate += ELLIPSIS;
        if (string_width(font, font_size, candidate) <= width) return candidate;
    }
    // Returned even when the ellipsis itself is wider than width.
    return ELLIPSIS;
}

std::vector<TextLine> TextMeasure::break_lines(const Font& font, int font_size, std::string_view text, float width,
                                               bool wrap) {
    std::vector<TextLine> lines;
    auto measure = [&](size_t a, size_t b) { return string_width(font, font_size, text.substr(a, b - a)); };
    size_t para = 0;
    while (true) {
        size_t nl = text.find('\n', para);
        const size_t para_end = nl == std::string_view::npos ? text.size() : nl;
        if (!wrap || width <= 0.0f) {
            lines.push_back({para, para_end, measure(para, para_end)});
        } else {
            const std::vector<BreakPoint> points = break_points(text, para, para_end);
            size_t start = para;
            bool have_best = false;
            BreakPoint best{0, 0};
            size_t i = 0;
            // best is the furthest point that still fits from start. At one unit per character and
            // width 4, "abcdefg hi" is first cut to 0..4; the rest of the word then fits as 4..7,
            // and 8..10 is the last line.
            while (i < points.size()) {
                const BreakPoint& bp = points[i];
                if (bp.line_end <= start && bp.next_start <= start) {
                    ++i;
                    continue;
                }
                if (measure(start, bp.line_end) <= width) {
                    best = bp;
                    have_best = true;
                    ++i;
                    continue;
                }
                if (have_best) {
                    lines.push_back({start, best.line_end, measure(start, best.line_end)});
                    start = best.next_start;
                    have_best = false;
                    continue;  // measure the same point again from the new start
                }
                // The piece up to the next break point alone is too wide: cut it by characters, keeping at
                // least one per line.
                size_t cut = start;
                size_t probe = start;
                Utf8Text::next(text, probe);
                // The first character is taken unmeasured, so start advances even when width is
                // narrower than one character.
                cut = probe;
                while (probe < bp.line_end) {
                    size_t after = probe;
                    Utf8Text::next(text, after);
                    if (measure(start, after) > width) break;
                    probe = after;
                    cut = probe;
                }
                lines.push_back({start, cut, measure(start, cut)});
                start = cut;
            }
            if (have_best) {
                lines.push_back({start, best.line_end, measure(start, best.line_end)});
            } else if (start < para_end || lines.empty() || lines.back().end < para) {
                lines.push_back({start, para_end, measure(start, para_end)});
            }
        }
        if (nl == std::string_view::npos) break;
        // A newline at the very end leads to one more, empty paragraph: "a\n" gives two lines.
        para = nl + 1;
    }
    return lines;
}

TextMeasure& TextMeasure::current() {
    static FixedAdvanceTextMeasure fallback;
    return g_current ? *g_current : fallback;
}

// Held as a bare pointer, so a measurer must stay alive until another one or nullptr replaces it.
void TextMeasure::set_current(TextMeasure* measure) { g_current = measure; }

}  // namespace eng
