/*
 * Turns one written script target into a UiTarget and back into text. The prefix picks the form;
 * the quoted form goes through read_quoted, which leaves the position just where an optional #K
 * may follow. A failure comes back as an empty optional with the reason in the caller's error
 * string, which success leaves untouched.
 */
#include "engine/ui/ui_target.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace eng {

namespace {

// The whole of s must be the number: the end pointer check refuses "12px", and isfinite refuses
// "inf" and "nan", which from_chars accepts.
bool parse_float(std::string_view s, float& out) {
    if (s.empty()) return false;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

// "#K" at the end of a target: K a whole number from 1.
bool parse_index(std::string_view s, int& out, std::string& error) {
    // No suffix is fine and leaves out as the caller set it, which is 1 for a fresh UiTarget.
    if (s.empty()) return true;
    if (s[0] != '#') {
        error = "unexpected text after the target";
        return false;
    }
    s.remove_prefix(1);
    int k = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), k);
    // A number too large for int sets ec and fails here too; "#2x" fails on the end pointer.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) {
        error = "#K needs a whole number";
        return false;
    }
    if (k < 1) {
        error = "#K counts from 1";
        return false;
    }
    out = k;
    return true;
}

}  // namespace

// pos moves only on success; after a failure it still holds the caller's value.
std::optional<std::string> read_quoted(std::string_view text, size_t& pos, std::string& error) {
    if (pos >= text.size() || text[pos] != '"') {
        error = "expected a string in double quotes";
        return std::nullopt;
    }
    std::string out;
    for (size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c == '\\') {
            // A backslash as the last character has nothing to escape, so the string counts as
            // unterminated.
            if (i + 1 >= text.size()) break;
            const char next = text[i + 1];
            if (next != '"' && next != '\\') {
                error = "only \\\" and \\\\ escape in a string";
                return std::nullopt;
            }
            out += next;
            // Steps over the escaped character, or an escaped quote would close the string.
            ++i;
            continue;
        }
        out += c;
    }
    error = "unterminated string";
    return std::nullopt;
}

std::optional<UiTarget> UiTarget::parse(std::string_view token, std::string& error) {
    UiTarget t;
    if (token.starts_with("name:")) {
        std::string_view rest = token.substr(5);
        // The first # ends the name: "name:Row#3" gives the value Row and index 3, so a name
        // holding a # cannot be written this way.
        const size_t hash = rest.find('#');
        t.kind = Kind::NAME;
        t.value = std::string(rest.substr(0, hash));
        if (t.value.empty()) {
            error = "name: needs a node name";
            return std::nullopt;
        }
        if (hash != std::string_view::npos && !parse_index(rest.substr(hash), t.index, error)) return std::nullopt;
        return t;
    }
    if (token.starts_with("text:")) {
        size_t pos = 5;
        std::optional<std::string> text = read_quoted(token, pos, error);
        if (!text) return std::nullopt;
        if (text->empty()) {
            error = "text: needs a text to look for";
            return std::nullopt;
        }
        t.kind = Kind::TEXT;
        t.value = std::move(*text);
        // Only #K may follow the closing quote, while a # inside the quotes is plain text:
        // text:"a#b"#2 looks for the second a#b.
        if (!parse_index(token.substr(pos), t.index, error)) return std::nullopt;
        return t;
    }
    if (token.starts_with("at:")) {
        const std::string_view rest = token.substr(3);
        const size_t comma = rest.find(',');
        // The split is at the first comma, so a second one lands in the Y part and fails there.
        if (comma == std::string_view::npos || !parse_float(rest.substr(0, comma), t.point.x) ||
            !parse_float(rest.substr(comma + 1), t.point.y)) {
            error = "at: needs X,Y";
            return std::nullopt;
        }
        t.kind = Kind::POINT;
        return t;
    }
    error = "a target is name:NODE, text:\"...\" or at:X,Y";
    return std::nullopt;
}

std::string UiTarget::describe() const {
    std::string out;
    switch (kind) {
        case Kind::NAME: out = "name:" + value; break;
        case Kind::TEXT: {
            out = "text:\"";
            for (char c : value) {
                if (c == '"' || c == '\\') out += '\\';
                out += c;
            }
            out += '"';
            break;
        }
        case Kind::POINT: {
            char buf[64];
            // %g keeps six significant digits, enough for a message but not an exact copy of the
            // point.
            std::snprintf(buf, sizeof buf, "at:%g,%g", static_cast<double>(point.x), static_cast<double>(point.y));
            return buf;
        }
    }
    // An index of 1 is left out because a target without #K parses to it.
    if (index != 1) {
        out += '#';
        out += std::to_string(index);
    }
    return out;
}

}  // namespace eng
