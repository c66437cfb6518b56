/*
 * Steps through UTF-8 by leaving the decoding to Utf8, and sorts code points into classes by fixed
 * ranges and lists. No state is kept between calls. length counts with next, so both treat
 * ill-formed bytes alike.
 */
#include "engine/ui/utf8_text.h"

#include "engine/core/utf8.h"

namespace eng {

char32_t Utf8Text::next(std::string_view text, size_t& pos) {
    return Utf8::next_code_point(text, pos, Utf8::IllFormedStep::PER_BYTE);
}

size_t Utf8Text::length(std::string_view text) {
    size_t n = 0;
    size_t pos = 0;
    // Ends because next moves pos on at each call; an "a" followed by a lone 0xFF byte counts as
    // 2.
    while (pos < text.size()) {
        next(text, pos);
        ++n;
    }
    return n;
}

// Both ends of a range belong to it; U+FF61 to U+FFDF fall between two ranges and count as narrow.
bool Utf8Text::is_wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool Utf8Text::no_break_before(char32_t c) {
    switch (c) {
        case U',': case U'.': case U';': case U':': case U'!': case U'?': case U')': case U']': case U'}':
        case U'%': case U'，': case U'。': case U'、': case U'；': case U'：': case U'！': case U'？':
        case U'）': case U'」': case U'』': case U'】': case U'〉': case U'》': case U'…': case U'·':
        case U'ー': case U'～':
            return true;
        default:
            return false;
    }
}

bool Utf8Text::no_break_after(char32_t c) {
    switch (c) {
        case U'(': case U'[': case U'{': case U'（': case U'「': case U'『': case U'【': case U'〈': case U'《':
            return true;
        default:
            return false;
    }
}

}  // namespace eng
