// One placeholder template of the translation index ("继续 · 第 %d 天", "{stone_name}，{price}。"): its
// placeholders, the literal pieces between them, and matching a composed text against it. A
// placeholder captures one or more characters lazily, so each capture ends at the first place where
// the rest can still match; with literal pieces only, that is the earliest occurrence of each piece,
// found left to right in one pass (no backtracking, no regular expressions).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lm {

class RuntimeTextTemplate {
public:
    // A template for a source with at least one placeholder: a printf conversion ("%", an optional
    // "N$", flags "-+0 #", a width of digits or "*", a precision ".digits", one of s d i f) or a named
    // one ("{name}" of ASCII letters, digits and underscores). "%%" is no placeholder.
    static std::optional<RuntimeTextTemplate> parse(const std::string& source);

    const std::string& source() const { return _source; }
    const std::vector<std::string>& placeholders() const { return _placeholders; }
    // Characters of the source outside its placeholders.
    int64_t literal_length() const { return _literal_length; }
    int64_t source_length() const { return _source_length; }

    // The captures when the whole text matches, else nothing. Captures view into text.
    std::optional<std::vector<std::string_view>> match(std::string_view text) const;
    // translated (the template's translation, or the template itself) with each placeholder's first
    // occurrence replaced by its capture, as far as both go; placeholders the translation lacks are
    // skipped, and "%%" of the translation becomes "%". Captures are inserted as they are.
    std::string fill(const std::string& translated, const std::vector<std::string>& captures) const;

    // Template order: more literal characters first, then fewer placeholders, then the longer source.
    static bool comes_before(const RuntimeTextTemplate& a, const RuntimeTextTemplate& b);

private:
    std::string _source;
    std::vector<std::string> _placeholders;
    std::vector<std::string> _pieces;  // placeholders + 1 literal pieces, "%%" already folded to "%"
    int64_t _literal_length = 0;
    int64_t _source_length = 0;
};

}  // namespace lm
