/*
 * Finds the string literals with Chinese characters in C++ source text, and separately brings
 * printf formats into a simpler common form. A scan walks the source once, skipping comments and
 * preprocessor lines and collecting literal contents in a pending buffer. The buffer stays open
 * across blanks, newlines and comments and is closed by the next other token, so adjacent literals
 * come out as one text. A stack of open brackets tells whether a text sits in a log call, and
 * comments with the skip marker are matched by line once the walk is over; both clear the shown
 * flag but keep the text.
 */
#include "source_literal_scanner.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/core/utf8.h"

namespace lm_tools {

namespace {

// The cast is needed because isalnum is undefined for negative values, which the bytes of Chinese
// characters are where char is signed.
bool is_ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Writes one code point as one to four bytes: 0x4E2D, for example, becomes E4 B8 AD. Values above
// 0x10FFFF add nothing.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Compares only the end of the name, so a qualified call such as eng::Log::print matches as well.
bool is_log_call(const std::string& name) {
    for (const char* call : {"Log::print", "Log::warning", "Log::error", "Log::write"}) {
        const std::string c(call);
        if (name.size() >= c.size() && name.compare(name.size() - c.size(), c.size(), c) == 0) return true;
    }
    return false;
}

// Good for one pass: the position is never reset and run() moves the result out. It keeps only a
// view of the source, which must outlive it.
class Scanner {
public:
    explicit Scanner(std::string_view text) : _s(text) {}

    // Each turn handles one token or blank at the current position. Whatever branch is added must
    // move the position on, and must call _flush() unless it may stand between two adjacent
    // literals.
    std::vector<SourceLiteralScanner::Literal> run() {
        bool line_start = true;
        while (_pos < _s.size()) {
            const char c = _s[_pos];
            if (c == '\n') {
                ++_line;
                ++_pos;
                line_start = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++_pos;
                continue;
            }
            if (c == '/' && _peek(1) == '/') {
                _line_comment();
                continue;
            }
            if (c == '/' && _peek(1) == '*') {
                _block_comment();
                continue;
            }
            // Blanks and comments leave line_start set, so an indented directive is recognised
            // too. The whole directive is skipped, so include paths and literals in macro
            // definitions are not collected.
            if (line_start && c == '#') {
                _flush();
                _preprocessor_line();
                continue;
            }
            line_start = false;
            if (is_ident(c)) {
                // An identifier; an encoding or raw prefix glued to a quote keeps a run of literals open.
                size_t end = _pos;
                while (end < _s.size() && is_ident(_s[end])) ++end;
                const std::string_view word = _s.substr(_pos, end - _pos);
                const bool prefix = end < _s.size() && _s[end] == '"' &&
                                    (word == "u8" || word == "u" || word == "U" || word == "L" || word == "R" ||
                                     word == "u8R" || word == "uR" || word == "UR" || word == "LR");
                // Any other word ends the run: with a macro name between two literals, each
                // literal becomes a text of its own. Numbers take this path as well.
                if (!prefix) _flush();
                _pos = end;
                continue;
            }
            if (c == '"') {
                _string_literal();
                continue;
            }
            // Anything else ends a run of adjacent literals.
            _flush();
            if (c == '\'') {
                _char_literal();
                continue;
            }
            if (c == '(') {
                // Brackets without a name before them push an empty name, so that every closing
                // bracket pops its own entry.
                _calls.push_back(_name_before(_pos));
                ++_pos;
                continue;
            }
            if (c == ')') {
                if (!_calls.empty()) _calls.pop_back();
                ++_pos;
                continue;
            }
            ++_pos;
        }
        _flush();
        // This has to wait until the end because a marker usually follows the literal on its line.
        // A joined text counts by the line its first piece starts on, so the marker belongs there.
        for (auto& literal : _out) {
            if (_marked_lines.count(literal.line)) literal.shown = false;
        }
        return std::move(_out);
    }

private:
    char _peek(size_t ahead) const { return _pos + ahead < _s.size() ? _s[_pos + ahead] : '\0'; }

    void _note_comment(std::string_view comment, int64_t first_line) {
        if (comment.find(SourceLiteralScanner::SKIP_MARKER) != std::string_view::npos) _marked_lines.insert(first_line);
    }

    void _line_comment() {
        const size_t start = _pos;
        while (_pos < _s.size() && _s[_pos] != '\n') ++_pos;
        _note_comment(_s.substr(start, _pos - start), _line);
    }

    void _block_comment() {
        const size_t start = _pos;
        const int64_t first_line = _line;
        _pos += 2;
        while (_pos < _s.size() && !(_s[_pos] == '*' && _peek(1) == '/')) {
            if (_s[_pos] == '\n') ++_line;
            ++_pos;
        }
        // An unterminated comment would otherwise leave the position beyond the end of the text.
        _pos = std::min(_s.size(), _pos + 2);
        _note_comment(_s.substr(start, _pos - start), first_line);
    }

    void _preprocessor_line() {
        while (_pos < _s.size()) {
            if (_s[_pos] == '\\' && _peek(1) == '\n') {
                _pos += 2;
                ++_line;
                continue;
            }
            // Stops before the newline, so that run() counts the line and sets line_start again.
            if (_s[_pos] == '\n') return;
            ++_pos;
        }
    }

    // The identifier (with "::" qualifiers) just before position `at`, skipping blanks.
    std::string _name_before(size_t at) const {
        size_t end = at;
        while (end > 0 && (_s[end - 1] == ' ' || _s[end - 1] == '\t')) --end;
        // Colons are taken along, which gives the full "eng::Log::print" that is_log_call
        // compares. Other characters stop the walk, so a bracket after a template argument list
        // gets an empty name.
        size_t begin = end;
        while (begin > 0 && (is_ident(_s[begin - 1]) || _s[begin - 1] == ':')) --begin;
        return std::string(_s.substr(begin, end - begin));
    }

    // The encoding or raw prefix glued to the opening quote ("u8", "R", "LR", ...).
    std::string _prefix_before(size_t at) const {
        size_t begin = at;
        while (begin > 0 && is_ident(_s[begin - 1])) --begin;
        return std::string(_s.substr(begin, at - begin));
    }

    // Appends one literal to the pending text, opening a new run if none is open. Later pieces
    // keep the line and log state of the first.
    void _string_literal() {
        const std::string prefix = _prefix_before(_pos);
        const bool raw = !prefix.empty() && prefix.back() == 'R' &&
                         (prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR");
        if (!_pending_open) {
            _pending_open = true;
            _pending.clear();
            _pending_line = _line;
            _pending_in_log = false;
            // Looks at all open calls, not just the innermost, so a text inside a formatting call
            // that is itself an argument of a log call still counts as logged.
            for (const std::string& call : _calls) _pending_in_log = _pending_in_log || is_log_call(call);
        }
        ++_pos;  // the quote
        if (raw) {
            const size_t paren = _s.find('(', _pos);
            if (paren == std::string_view::npos) {
                _pos = _s.size();
                return;
            }
            // The raw string's own delimiter is part of its end: for R"x(text)x" the search is for
            // )x", so quotes and brackets inside the body do not end it. The body is copied
            // without decoding escapes, and its newlines are counted to keep later line numbers
            // right.
            const std::string closing = ")" + std::string(_s.substr(_pos, paren - _pos)) + "\"";
            const size_t end = _s.find(closing, paren + 1);
            const size_t stop = end == std::string_view::npos ? _s.size() : end;
            const std::string_view body = _s.substr(paren + 1, stop - paren - 1);
            for (char ch : body) _line += ch == '\n' ? 1 : 0;
            _pending.append(body);
            _pos = end == std::string_view::npos ? _s.size() : end + closing.size();
            return;
        }
        while (_pos < _s.size()) {
            const char ch = _s[_pos];
            if (ch == '"') {
                ++_pos;
                return;
            }
            if (ch == '\n') return;  // unterminated: the line ends it
            if (ch == '\\') {
                _escape();
                continue;
            }
            _pending.push_back(ch);
            ++_pos;
        }
    }

    // Decodes one escape so that the collected text equals what the program holds at run time, not
    // how it is spelled in the source.
    void _escape() {
        ++_pos;  // the backslash
        if (_pos >= _s.size()) return;
        const char e = _s[_pos++];
        switch (e) {
            case 'n': _pending.push_back('\n'); return;
            case 't': _pending.push_back('\t'); return;
            case 'r': _pending.push_back('\r'); return;
            case 'a': _pending.push_back('\a'); return;
            case 'b': _pending.push_back('\b'); return;
            case 'f': _pending.push_back('\f'); return;
            case 'v': _pending.push_back('\v'); return;
            case '\n': ++_line; return;  // line continuation
            // Takes as many hex digits as follow and keeps the low byte. Three such escapes in a
            // row, \xE4\xB8\xAD, therefore join into one Chinese character.
            case 'x': {
                uint32_t v = 0;
                while (_pos < _s.size() && std::isxdigit(static_cast<unsigned char>(_s[_pos]))) {
                    v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(_s[_pos]))
                                                           ? _s[_pos] - '0'
                                                           : (std::tolower(static_cast<unsigned char>(_s[_pos])) - 'a' + 10));
                    ++_pos;
                }
                _pending.push_back(static_cast<char>(v & 0xFF));
                return;
            }
            case 'u':
            case 'U': {
                // Reads at most 4 or 8 digits and stops early at the first character that is not a
                // hex digit.
                const size_t digits = e == 'u' ? 4 : 8;
                uint32_t v = 0;
                for (size_t i = 0; i < digits && _pos < _s.size() && std::isxdigit(static_cast<unsigned char>(_s[_pos])); ++i) {
                    const char h = _s[_pos++];
                    v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                                                                                                 : std::tolower(h) - 'a' + 10);
                }
                append_utf8(_pending, v);
                return;
            }
            default:
                if (e >= '0' && e <= '7') {
                    uint32_t v = static_cast<uint32_t>(e - '0');
                    // At most three octal digits in total: \101 goes 1, 8, 65 and gives "A".
                    for (int i = 0; i < 2 && _pos < _s.size() && _s[_pos] >= '0' && _s[_pos] <= '7'; ++i) {
                        v = v * 8 + static_cast<uint32_t>(_s[_pos++] - '0');
                    }
                    _pending.push_back(static_cast<char>(v & 0xFF));
                    return;
                }
                _pending.push_back(e);  // \" \' \\ \?
        }
    }

    void _char_literal() {
        // A digit separator (1'000) is no literal.
        size_t begin = _pos;
        while (begin > 0 && is_ident(_s[begin - 1])) --begin;
        // In 1'000 the word before the quote starts with a digit, so only the quote is skipped; in
        // u'x' it starts with a letter and the literal is read as usual.
        if (begin < _pos && std::isdigit(static_cast<unsigned char>(_s[begin]))) {
            ++_pos;
            return;
        }
        ++_pos;
        while (_pos < _s.size() && _s[_pos] != '\'' && _s[_pos] != '\n') {
            // Skipping two characters at a backslash keeps '\'' from ending early. This may step
            // past the end, which is why the position is tested again below.
            _pos += (_s[_pos] == '\\') ? 2 : 1;
        }
        if (_pos < _s.size() && _s[_pos] == '\'') ++_pos;
    }

    // Closes the run and keeps its text only if it has a Chinese character. Does nothing when no
    // run is open, so it can be called at any token.
    void _flush() {
        if (!_pending_open) return;
        _pending_open = false;
        if (eng::Utf8::contains_han(_pending)) _out.push_back({_pending, _pending_line, !_pending_in_log});
    }

    std::string_view _s;
    size_t _pos = 0;
    int64_t _line = 1;
    // Names of the calls whose brackets are open at the current position, innermost last.
    std::vector<std::string> _calls;
    std::set<int64_t> _marked_lines;
    std::vector<SourceLiteralScanner::Literal> _out;
    bool _pending_open = false;
    std::string _pending;
    int64_t _pending_line = 0;
    bool _pending_in_log = false;
};

}  // namespace

std::vector<SourceLiteralScanner::Literal> SourceLiteralScanner::scan(std::string_view source) {
    return Scanner(source).run();
}

// Drops length modifiers and turns unsigned conversions into "d", so "%zu" and "%llu" both become
// "%d" and "%.2lf" becomes "%.2f". Plain "%s", "%d" or "%5.1f" come out unchanged.
std::string SourceLiteralScanner::as_template(std::string_view format) {
    std::string out;
    out.reserve(format.size());
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            out.push_back(format[i++]);
            continue;
        }
        // Both signs are taken together, so the second cannot be read as the start of a
        // conversion.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += "%%";
            i += 2;
            continue;
        }
        // "%", position, flags, width, precision kept as written.
        size_t j = i + 1;
        while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '$' ||
                                     format[j] == '-' || format[j] == '+' || format[j] == ' ' || format[j] == '#' ||
                                     format[j] == '*' || format[j] == '.')) {
            ++j;
        }
        size_t k = j;
        while (k < format.size() && (format[k] == 'l' || format[k] == 'h' || format[k] == 'z' || format[k] == 'j' ||
                                     format[k] == 't' || format[k] == 'L')) {
            ++k;
        }
        // Applies only when there is a length modifier. The part from i to j is copied as written,
        // so "%1$zu" keeps its position and gives "%1$d".
        if (k > j && k < format.size() && std::string_view("diufFeEgG").find(format[k]) != std::string_view::npos) {
            out.append(format.substr(i, j - i));
            const char conv = format[k];
            out.push_back(conv == 'u' || conv == 'd' || conv == 'i' ? 'd' : 'f');
            i = k + 1;
            continue;
        }
        if (j < format.size() && format[j] == 'u') {
            out.append(format.substr(i, j - i));
            out.push_back('d');
            i = j + 1;
            continue;
        }
        // Nothing to rewrite: only the percent sign is copied here, and the following turns copy
        // the rest as ordinary characters.
        out.push_back('%');
        ++i;
    }
    return out;
}

}  // namespace lm_tools
