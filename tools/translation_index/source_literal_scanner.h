// Finds the string literals of C++ source text that hold Chinese, for the translation index: comments
// and preprocessor lines are skipped, adjacent literals are joined as the compiler joins them, escapes
// are decoded, and each literal says whether the player sees it. A literal is not shown when it sits
// inside a log call (Log::print, Log::warning, Log::error, Log::write) or on a line whose comment holds
// the marker "l10n:skip" (parse keys and other text the game reads but never shows).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lm_tools {

class SourceLiteralScanner {
public:
    static constexpr const char* SKIP_MARKER = "l10n:skip";

    struct Literal {
        std::string text;  // decoded
        int64_t line = 0;  // where it begins, from 1
        bool shown = true;
    };

    // Every literal holding a Han character (U+3400 to U+9FFF), in source order.
    static std::vector<Literal> scan(std::string_view source);

    // A printf format as the composed text's template: length modifiers go ("%lld", "%zu" and "%u"
    // read "%d", "%Lf" reads "%f"), everything else stays.
    static std::string as_template(std::string_view format);
};

}  // namespace lm_tools
