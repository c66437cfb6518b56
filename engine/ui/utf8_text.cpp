#include "engine/ui/utf8_text.h"

namespace eng {

char32_t Utf8Text::next(std::string_view text, size_t& pos) {
    if (pos >= text.size()) return 0;
    const auto b0 = static_cast<unsigned char>(text[pos]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + static_cast<size_t>(extra) >= text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + static_cast<size_t>(i)]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += static_cast<size_t>(extra) + 1;
    return cp;
}

size_t Utf8Text::length(std::string_view text) {
    size_t n = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        next(text, pos);
        ++n;
    }
    return n;
}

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
