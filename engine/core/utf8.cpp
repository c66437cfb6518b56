#include "engine/core/utf8.h"

#include <cstdint>

namespace eng {

namespace {

// Length of the well-formed sequence starting at i, or 0 when the bytes there are ill-formed; in
// that case `bad` receives the length of the maximal ill-formed subpart (at least 1).
size_t sequence_length(std::string_view s, size_t i, size_t& bad) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    bad = 1;
    if (b0 < 0x80) return 1;
    size_t need = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) {
            bad = k;
            return 0;
        }
        const uint8_t b = byte(i + k);
        const uint8_t min = k == 1 ? lo : 0x80;
        const uint8_t max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) {
            bad = k;
            return 0;
        }
    }
    return need + 1;
}

}  // namespace

bool Utf8::is_valid(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        size_t bad = 0;
        const size_t n = sequence_length(bytes, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Utf8::sanitize(std::string_view bytes) {
    if (is_valid(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    size_t i = 0;
    while (i < bytes.size()) {
        size_t bad = 0;
        const size_t n = sequence_length(bytes, i, bad);
        if (n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out.append("\xEF\xBF\xBD");
            i += bad;
        }
    }
    return out;
}

std::string_view Utf8::truncate(std::string_view text, size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    // Step back over at most three continuation bytes to the start of the character that would be
    // split; a longer run is not a character, so the cut stays where it is.
    size_t end = max_bytes;
    for (int k = 0; k < 3 && end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80; ++k) --end;
    if ((static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) end = max_bytes;
    return text.substr(0, end);
}

char32_t Utf8::next_code_point(std::string_view text, size_t& pos, IllFormedStep step) {
    if (pos >= text.size()) return 0;
    size_t bad = 0;
    const size_t n = sequence_length(text, pos, bad);
    if (n == 0) {
        pos += step == IllFormedStep::PER_BYTE ? 1 : bad;
        return 0xFFFD;
    }
    char32_t cp = n == 1 ? static_cast<uint8_t>(text[pos]) : static_cast<uint8_t>(text[pos]) & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[pos + k]) & 0x3F);
    pos += n;
    return cp;
}

size_t Utf8::code_point_count(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) next_code_point(text, pos);
    return count;
}

bool Utf8::contains_han(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = next_code_point(text, pos);
        if (cp >= 0x3400 && cp <= 0x9FFF) return true;
    }
    return false;
}

}  // namespace eng
