/*
 * Turns a source text with placeholders into literal pieces, recognises composed texts built from
 * it, and puts the captured values into a translation. parse cuts the source so that one literal
 * piece stands before, between and after the placeholders, and match walks the text along those
 * pieces. The captures come out in placeholder order, which is the order fill expects them in.
 * "%%" stays unfolded while placeholders are searched for and is folded only in literal text, so a
 * literal percent sign is not taken for the start of a conversion.
 */
#include "ui/services/runtime_text_template.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/utf8.h"

namespace lm {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Bytes of the placeholder starting at i, or 0 when none starts there. "%%" is handled by the callers.
size_t placeholder_length(std::string_view s, size_t i) {
    // i must lie inside s, since s[i] is read without a check.
    const size_t n = s.size();
    if (s[i] == '%') {
        size_t j = i + 1;
        size_t k = j;
        while (k < n && is_digit(s[k])) ++k;
        // Leading digits are a position only when "$" follows. For "%02d" there is none, so j
        // stays on the "0", which is then read as a flag and the "2" as the width, 4 bytes in all.
        // The flag loop below tests for '\0' itself because strchr would also match the terminator
        // of its list.
        if (k > j && k < n && s[k] == '$') j = k + 1;
        while (j < n && s[j] != '\0' && std::strchr("-+0 #", s[j]) != nullptr) ++j;
        if (j < n && s[j] == '*') {
            ++j;
        } else {
            while (j < n && is_digit(s[j])) ++j;
        }
        // A dot counts only with a digit after it: "%.2f" is 4 bytes, while "%.f" stops at the dot
        // and gives 0.
        if (j + 1 < n && s[j] == '.' && is_digit(s[j + 1])) {
            ++j;
            while (j < n && is_digit(s[j])) ++j;
        }
        if (j < n && (s[j] == 's' || s[j] == 'd' || s[j] == 'i' || s[j] == 'f')) return j + 1 - i;
        return 0;
    }
    if (s[i] == '{') {
        size_t j = i + 1;
        while (j < n && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
        // At least one name character is needed, so "{}" stays literal text.
        if (j > i + 1 && j < n && s[j] == '}') return j + 1 - i;
    }
    return 0;
}

// The literal text with "%%" folded to "%".
std::string fold_percents(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        // Pairs are folded from the left: "%%%" becomes "%%", one sign from the pair and the
        // single one after it.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return out;
}

// Bytes of the character at pos (at least 1).
size_t char_bytes(std::string_view text, size_t pos) {
    size_t next = pos;
    // next_code_point moves next forward; should it stay put, 1 is answered so that a capture
    // still takes something.
    eng::Utf8::next_code_point(text, next);
    return next > pos ? next - pos : 1;
}

}  // namespace

std::optional<RuntimeTextTemplate> RuntimeTextTemplate::parse(const std::string& source) {
    RuntimeTextTemplate t;
    t._source = source;
    std::string_view s(source);
    size_t piece_start = 0;
    size_t placeholder_bytes = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%') {
            // With the loop's own step this passes both signs, so the "d" of "%%d" is read as
            // plain text.
            ++i;
            continue;
        }
        const size_t len = placeholder_length(s, i);
        if (len == 0) continue;
        // The piece is empty when the source starts with a placeholder or two of them touch:
        // "{a}，{b}。" gives "", "，" and "。".
        t._pieces.push_back(fold_percents(s.substr(piece_start, i - piece_start)));
        t._placeholders.emplace_back(s.substr(i, len));
        placeholder_bytes += len;
        // The loop's ++i then lands on the first byte after the placeholder.
        i += len - 1;
        piece_start = i + 1;
    }
    if (t._placeholders.empty()) return std::nullopt;
    t._pieces.push_back(fold_percents(s.substr(piece_start)));
    // Counted on the unfolded source, so "%%" adds two characters to both lengths.
    t._source_length = static_cast<int64_t>(eng::Utf8::code_point_count(s));
    // Placeholders are ASCII, so their bytes are their characters.
    t._literal_length = t._source_length - static_cast<int64_t>(placeholder_bytes);
    return t;
}

std::optional<std::vector<std::string_view>> RuntimeTextTemplate::match(std::string_view text) const {
    // Relies on parse having stored at least two pieces; a default-made object has none and must
    // not be matched.
    const std::string& first = _pieces.front();
    if (text.substr(0, first.size()) != first) return std::nullopt;
    std::vector<std::string_view> captures;
    captures.reserve(_placeholders.size());
    size_t pos = first.size();
    // Every capture but the last ends at the earliest occurrence of the next piece that leaves it at
    // least one character; later occurrences only leave less room for the rest.
    for (size_t i = 1; i + 1 < _pieces.size(); ++i) {
        if (pos >= text.size()) return std::nullopt;
        const size_t earliest = pos + char_bytes(text, pos);
        // For "%d-%d" and "3-45" the search starts at 1, finds "-" there, captures "3" and goes on
        // at 2. An empty piece is found at once, so the capture before it is a single character.
        const size_t hit = text.find(_pieces[i], earliest);
        if (hit == std::string_view::npos) return std::nullopt;
        captures.push_back(text.substr(pos, hit - pos));
        pos = hit + _pieces[i].size();
    }
    // The last capture runs to the final piece, which must end the text.
    const std::string& last = _pieces.back();
    if (pos >= text.size() || text.size() < last.size()) return std::nullopt;
    const size_t last_start = text.size() - last.size();
    // Keeps one character for the last capture and stops the final piece from overlapping text
    // already used.
    if (last_start < pos + char_bytes(text, pos)) return std::nullopt;
    if (text.substr(last_start) != last) return std::nullopt;
    captures.push_back(text.substr(pos, last_start - pos));
    return captures;
}

std::string RuntimeTextTemplate::fill(const std::string& translated, const std::vector<std::string>& captures) const {
    struct Hit {
        size_t pos;
        size_t len;
        size_t capture;
    };
    std::vector<Hit> hits;
    // Placeholders without a capture are left standing in the result.
    const size_t count = std::min(_placeholders.size(), captures.size());
    for (size_t i = 0; i < count; ++i) {
        const std::string& ph = _placeholders[i];
        size_t from = 0;
        while (true) {
            const size_t at = translated.find(ph, from);
            if (at == std::string::npos) break;
            // Skips places an earlier placeholder has claimed: with two "%d" the second finds the
            // first one's place taken and moves on to the next.
            const bool taken = std::any_of(hits.begin(), hits.end(),
                                           [&](const Hit& h) { return at < h.pos + h.len && h.pos < at + ph.size(); });
            if (!taken) {
                hits.push_back(Hit{at, ph.size(), i});
                break;
            }
            from = at + 1;
        }
    }
    // Hits were gathered in placeholder order, but a translation may reorder them, and the copy
    // below only moves forward.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.pos < b.pos; });
    std::string out;
    size_t pos = 0;
    for (const Hit& h : hits) {
        out += fold_percents(std::string_view(translated).substr(pos, h.pos - pos));
        out += captures[h.capture];
        pos = h.pos + h.len;
    }
    out += fold_percents(std::string_view(translated).substr(pos));
    return out;
}

bool RuntimeTextTemplate::comes_before(const RuntimeTextTemplate& a, const RuntimeTextTemplate& b) {
    if (a._literal_length != b._literal_length) return a._literal_length > b._literal_length;
    if (a._placeholders.size() != b._placeholders.size()) return a._placeholders.size() < b._placeholders.size();
    return a._source_length > b._source_length;
}

}  // namespace lm
