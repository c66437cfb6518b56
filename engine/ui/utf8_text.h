// UTF-8 stepping and the character classes that text measuring and line breaking need (wide East Asian
// characters, break-forbidding punctuation).
#pragma once

#include <cstddef>
#include <string_view>

namespace eng {

struct Utf8Text {
    // Decodes the code point at pos and moves pos past it; each ill-formed byte reads as U+FFFD and moves
    // by one, so every position stays on a byte of the caller's text.
    static char32_t next(std::string_view text, size_t& pos);
    // Number of code points.
    static size_t length(std::string_view text);
    // Full-width (two columns) characters: CJK ideographs, kana, hangul, full-width forms.
    static bool is_wide(char32_t c);
    static bool is_space(char32_t c) { return c == U' ' || c == U'\t'; }
    // Closing punctuation that must not start a line, and opening punctuation that must not end one.
    static bool no_break_before(char32_t c);
    static bool no_break_after(char32_t c);
};

}  // namespace eng
