// UTF-8 hygiene for text that comes from outside files: readers clean it before anything displays or
// re-encodes it, writers cut it to a byte budget without splitting a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

class Utf8 {
public:
    // True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
    static bool is_valid(std::string_view bytes);
    // The text with every ill-formed sequence replaced by U+FFFD (one replacement per maximal
    // ill-formed subpart, as the Unicode standard recommends). Valid input comes back unchanged.
    static std::string sanitize(std::string_view bytes);
    // The longest prefix of at most max_bytes bytes that does not end inside a character.
    static std::string_view truncate(std::string_view text, size_t max_bytes);
    // How next_code_point steps over ill-formed bytes: the whole maximal subpart at once, as sanitize
    // replaces it, or one byte per U+FFFD, for callers whose positions must land on every byte of
    // the bad run (text layout indexing the caller's own bytes).
    enum class IllFormedStep { WHOLE_SUBPART, PER_BYTE };
    // The code point at pos, moving pos past it; ill-formed bytes read as U+FFFD. 0 at or past the end.
    static char32_t next_code_point(std::string_view text, size_t& pos,
                                    IllFormedStep step = IllFormedStep::WHOLE_SUBPART);
    // How many code points next_code_point reads from the text (an ill-formed subpart counts once).
    static size_t code_point_count(std::string_view text);
    // True when the text holds a Han character of U+3400 to U+9FFF (the texts that need translating).
    static bool contains_han(std::string_view text);
};

}  // namespace eng
