/*
 * Turns script text into a list of checked steps, one per line. UiScript::parse trims each line,
 * skips blanks and comments, splits the rest into tokens and looks up the first one as the verb. A
 * StepReader then checks the arguments that verb needs and fills the step. Tokens are views into
 * the script text, and what a step keeps as text is copied out of them. The first failure stops
 * the parse with its line number and a message, so a script is returned whole or not at all.
 */
#include "engine/ui/ui_script.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace eng {

namespace {

using Kind = UiScriptStep::Kind;

constexpr int MAX_RESIZE_SIDE = 8192;
constexpr int64_t MAX_WHEEL_NOTCHES = 1000;
constexpr int64_t MAX_REPEAT = 10000;  // drag steps and scrub passes

// The keys view string literals, which live as long as the program. A new verb needs an entry here
// and a case in StepReader::read, which otherwise rejects it as unknown.
const std::map<std::string_view, Kind>& verbs() {
    static const std::map<std::string_view, Kind> table = {
        {"wait", Kind::WAIT},
        {"wait_ms", Kind::WAIT_MS},
        {"wait_until", Kind::WAIT_UNTIL},
        {"wait_phase", Kind::WAIT_PHASE},
        {"click", Kind::CLICK},
        {"press", Kind::PRESS},
        {"release", Kind::RELEASE},
        {"hover", Kind::HOVER},
        {"drag", Kind::DRAG},
        {"scrub", Kind::SCRUB},
        {"wheel", Kind::WHEEL},
        {"key", Kind::KEY},
        {"type", Kind::TYPE},
        {"quit", Kind::QUIT},
        {"expect", Kind::EXPECT},
        {"expect_not", Kind::EXPECT_NOT},
        {"expect_phase", Kind::EXPECT_PHASE},
        {"expect_screen", Kind::EXPECT_SCREEN},
        {"expect_state", Kind::EXPECT_STATE},
        {"shot", Kind::SHOT},
        {"resize", Kind::RESIZE},
        {"log", Kind::LOG},
    };
    return table;
}

// Returns a view into the same text and copies nothing. Dropping '\r' lets files with CRLF line
// ends parse like the others.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits a line at blanks outside double-quoted strings; tokens keep their quotes.
bool tokenize(std::string_view line, std::vector<std::string_view>& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        const size_t start = i;
        // Quotes are handled inside the token loop, so blanks within a string do not end the
        // token: type box "a b" gives three tokens, the last one with its blank and quotes.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] == '"') {
                if (!read_quoted(line, i, error)) return false;
            } else {
                ++i;
            }
        }
        out.push_back(line.substr(start, i - start));
    }
    return true;
}

// The whole text must be a number that fits 64 bits. "-3" passes; "12px" fails because parsing
// stops early, and "+3" and "" fail as well. out may already be written when this returns false,
// so callers hand in a local.
bool whole_number(std::string_view s, int64_t& out) {
    if (s.empty()) return false;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// An empty list means there is no vocabulary to check against, so any word passes.
bool in_list(const std::vector<std::string>& list, std::string_view word) {
    return list.empty() || std::find(list.begin(), list.end(), word) != list.end();
}

std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& w : list) {
        if (!out.empty()) out += ", ";
        out += w;
    }
    return out;
}

// Parses one step from its tokens (the verb first); false with a message.
class StepReader {
public:
    // Keeps references to all three arguments, so they must outlive the reader; parse uses it as a
    // temporary within one expression.
    StepReader(const std::vector<std::string_view>& tokens, const UiScriptProbes& vocabulary, std::string& error)
        : _t(tokens), _vocabulary(vocabulary), _error(error) {}

    // Token counts include the verb, so counted(2) means one argument. The count is tested first
    // in each case because the helpers index the tokens without checking bounds.
    bool read(UiScriptStep& step) {
        switch (step.kind) {
            case Kind::WAIT:
                return counted(2) && number(1, step.number, 0, UiScriptStep::MAX_WAIT_FRAMES,
                                            "a whole number from 0 to " + std::to_string(UiScriptStep::MAX_WAIT_FRAMES));
            case Kind::WAIT_MS:
                return counted(2) && number(1, step.number, 0, UiScriptStep::MAX_WAIT_MS, ms_range("a whole number"));
            case Kind::WAIT_UNTIL:
                if (!between(2, 3) || !target(1, step.target)) return false;
                // The limit is optional; without it limit_ms keeps the value the step was created
                // with.
                return _t.size() < 3 || number(2, step.limit_ms, 0, UiScriptStep::MAX_WAIT_MS, ms_range("a limit in ms"));
            case Kind::WAIT_PHASE:
                if (!between(2, 3) || !word(1, step.word, _vocabulary.phases, "phase")) return false;
                return _t.size() < 3 || number(2, step.limit_ms, 0, UiScriptStep::MAX_WAIT_MS, ms_range("a limit in ms"));
            case Kind::CLICK:
            case Kind::PRESS:
            case Kind::RELEASE:
            case Kind::HOVER:
            case Kind::EXPECT:
            case Kind::EXPECT_NOT:
                return counted(2) && target(1, step.target);
            case Kind::DRAG: return drag(step);
            case Kind::SCRUB:
                // The default goes in first and is replaced only when a third token is given.
                step.number = UiScriptStep::DEFAULT_SCRUB_PASSES;
                if (!between(2, 3) || !target(1, step.target)) return false;
                return _t.size() < 3 || number(2, step.number, 1, MAX_REPEAT, "a number of passes from 1");
            case Kind::WHEEL:
                // Notches may be negative, from -1000 to 1000.
                return counted(3) && target(1, step.target) &&
                       number(2, step.number, -MAX_WHEEL_NOTCHES, MAX_WHEEL_NOTCHES, "a whole number of notches");
            case Kind::KEY: {
                if (!counted(2)) return false;
                const std::optional<Key> k = UiScript::key_from_name(_t[1]);
                if (!k) return fail("unknown key '" + std::string(_t[1]) + "'");
                step.key = *k;
                return true;
            }
            case Kind::TYPE: return counted(3) && target(1, step.target) && string(2, step.word);
            case Kind::QUIT: return counted(1);
            case Kind::EXPECT_PHASE: return counted(2) && word(1, step.word, _vocabulary.phases, "phase");
            case Kind::EXPECT_SCREEN: return counted(2) && word(1, step.word, _vocabulary.screens, "screen");
            case Kind::EXPECT_STATE: return expect_state(step);
            case Kind::SHOT: {
                if (!counted(2)) return false;
                // front() is valid here because tokenize emits no empty tokens. Quotes are needed
                // for a path with blanks in it.
                if (_t[1].front() == '"') {
                    if (!string(1, step.word)) return false;
                } else {
                    step.word = std::string(_t[1]);
                }
                // Quoted and bare paths both end at this check.
                return inside_shots(step.word);
            }
            case Kind::RESIZE: return resize(step);
            case Kind::LOG: return counted(2) && string(1, step.word);
        }
        // Reached for a kind that has no case above.
        return fail("unknown step");
    }

private:
    // Returns false every time, so a check can store its message and leave in one statement.
    bool fail(std::string message) {
        _error = std::move(message);
        return false;
    }
    bool counted(size_t n) {
        if (_t.size() == n) return true;
        return fail(std::string(_t[0]) + (_t.size() < n ? ": missing argument" : ": too many arguments"));
    }
    bool between(size_t lo, size_t hi) {
        if (_t.size() >= lo && _t.size() <= hi) return true;
        return fail(std::string(_t[0]) + (_t.size() < lo ? ": missing argument" : ": too many arguments"));
    }
    static std::string ms_range(const char* what) {
        return std::string(what) + " from 0 to " + std::to_string(UiScriptStep::MAX_WAIT_MS);
    }
    // A shot stays inside the shots folder: a relative path without "." or ".." parts or empty parts.
    bool inside_shots(const std::string& path) {
        // The empty test comes first because front() and back() need at least one character.
        bool ok = !path.empty() && path.front() != '/' && path.back() != '/' &&
                  path.find('\0') == std::string::npos;
        // Walks the parts between slashes; a missing slash is capped to the path's length, so the
        // last part is tested too. "menu/open" passes, while "a/../b" stops at its second part and
        // "a//b" at the empty one.
        for (size_t from = 0; ok && from <= path.size();) {
            const size_t slash = std::min(path.find('/', from), path.size());
            const std::string_view part(path.data() + from, slash - from);
            ok = !part.empty() && part != "." && part != "..";
            from = slash + 1;
        }
        if (ok) return true;
        return fail("shot: '" + path + "' is not a file path inside the shots folder");
    }
    // Parses into a local and assigns at the end, so a rejected number leaves out, and any default
    // in it, as it was. Both bounds are included.
    bool number(size_t at, int64_t& out, int64_t lo, int64_t hi, const std::string& what) {
        int64_t v = 0;
        if (!whole_number(_t[at], v) || v < lo || v > hi) {
            return fail(std::string(_t[0]) + ": '" + std::string(_t[at]) + "' is not " + what);
        }
        out = v;
        return true;
    }
    bool target(size_t at, UiTarget& out) {
        std::string why;
        std::optional<UiTarget> t = UiTarget::parse(_t[at], why);
        if (!t) return fail(std::string(_t[0]) + ": bad target '" + std::string(_t[at]) + "': " + why);
        out = std::move(*t);
        return true;
    }
    bool string(size_t at, std::string& out) {
        size_t pos = 0;
        std::string why;
        std::optional<std::string> s = read_quoted(_t[at], pos, why);
        if (!s) return fail(std::string(_t[0]) + ": " + why);
        // The string must fill the whole token. tokenize keeps "a"b together as one token, and
        // this is where the trailing b is refused.
        if (pos != _t[at].size()) return fail(std::string(_t[0]) + ": unexpected text after the string");
        out = std::move(*s);
        return true;
    }
    // Matching is exact, including case, and the message lists the allowed words so a typo can be
    // corrected from it.
    bool word(size_t at, std::string& out, const std::vector<std::string>& allowed, const char* what) {
        if (!in_list(allowed, _t[at])) {
            return fail(std::string(_t[0]) + ": unknown " + what + " '" + std::string(_t[at]) + "' (one of " +
                        joined(allowed) + ")");
        }
        out = std::string(_t[at]);
        return true;
    }
    bool drag(UiScriptStep& step) {
        step.number = UiScriptStep::DEFAULT_DRAG_STEPS;
        if (_t.size() < 3) return fail("drag: needs FROM and TO");
        if (!target(1, step.target) || !target(2, step.to)) return false;
        // Options come as name and value pairs after the two targets. In drag A B steps 20 button
        // right, i visits 3 and 5. They may come in either order, and a repeated option overwrites
        // the earlier one.
        for (size_t i = 3; i < _t.size(); i += 2) {
            // Without this test a trailing option name would read past the last token.
            if (i + 1 >= _t.size()) return fail("drag: '" + std::string(_t[i]) + "' needs a value");
            if (_t[i] == "steps") {
                if (!number(i + 1, step.number, 1, MAX_REPEAT, "a number of steps from 1")) return false;
            } else if (_t[i] == "button") {
                if (_t[i + 1] == "left") {
                    step.button = MouseButton::LEFT;
                } else if (_t[i + 1] == "right") {
                    step.button = MouseButton::RIGHT;
                } else {
                    return fail("drag: the button is left or right");
                }
            } else {
                return fail("drag: unknown option '" + std::string(_t[i]) + "'");
            }
        }
        return true;
    }
    bool expect_state(UiScriptStep& step) {
        if (!counted(4) || !word(1, step.word, _vocabulary.state_keys, "state key")) return false;
        static const std::map<std::string_view, UiScriptStep::Compare> ops = {
            {"==", UiScriptStep::Compare::EQ}, {"!=", UiScriptStep::Compare::NE}, {"<", UiScriptStep::Compare::LT},
            {"<=", UiScriptStep::Compare::LE}, {">", UiScriptStep::Compare::GT}, {">=", UiScriptStep::Compare::GE},
        };
        auto it = ops.find(_t[2]);
        if (it == ops.end()) return fail("expect_state: unknown comparison '" + std::string(_t[2]) + "'");
        step.compare = it->second;
        // The full 64-bit range is allowed, so a value fails here just for not being a whole
        // number or for overflowing.
        return number(3, step.number, INT64_MIN, INT64_MAX, "a whole number");
    }
    bool resize(UiScriptStep& step) {
        if (!counted(2)) return false;
        const std::string_view s = _t[1];
        const size_t x = s.find('x');
        int64_t w = 0;
        int64_t h = 0;
        // The 'x' test must come first, since substr throws for a start of npos. "800x600" splits
        // into 800 and 600, and "800x" fails on its empty right half.
        if (x == std::string_view::npos || !whole_number(s.substr(0, x), w) || !whole_number(s.substr(x + 1), h) ||
            w < 1 || h < 1 || w > MAX_RESIZE_SIDE || h > MAX_RESIZE_SIDE) {
            return fail("resize: '" + std::string(s) + "' is not WxH");
        }
        // Both sides are at most 8192 by now, so the casts to int lose nothing.
        step.width = static_cast<int>(w);
        step.height = static_cast<int>(h);
        return true;
    }

    const std::vector<std::string_view>& _t;
    const UiScriptProbes& _vocabulary;
    std::string& _error;
};

}  // namespace

// The named keys are tried first and are case-sensitive, so "escape" is not found. Longer names
// outside the table give nullopt.
std::optional<Key> UiScript::key_from_name(std::string_view name) {
    static const std::map<std::string_view, Key> named = {
        {"Escape", Key::ESCAPE}, {"Return", Key::ENTER}, {"Space", Key::SPACE}, {"Tab", Key::TAB},
        {"BackSpace", Key::BACKSPACE}, {"Delete", Key::DELETE}, {"Left", Key::LEFT}, {"Right", Key::RIGHT},
        {"Up", Key::UP}, {"Down", Key::DOWN}, {"Home", Key::HOME}, {"End", Key::END},
    };
    if (auto it = named.find(name); it != named.end()) return it->second;
    // A single character counts as a key when key_for_char knows it.
    if (name.size() == 1 && key_for_char(name[0]) != Key::NONE) return key_for_char(name[0]);
    return std::nullopt;
}

// The error is written on failure and left alone on success. Empty text, or text with just
// comments, gives a script with no steps.
std::optional<UiScript> UiScript::parse(std::string_view text, const UiScriptProbes& vocabulary, Error& error) {
    UiScript script;
    int line_number = 0;
    size_t pos = 0;
    // The <= lets the last line through without a newline. For "a\nb", size 3, pos goes 0, 2, 4
    // and the loop ends; a start equal to the size still gives a valid empty view.
    while (pos <= text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so reported numbers match the lines
        // of the text.
        ++line_number;
        // A '#' starts a comment just at the front of a line; later on it is part of a token. The
        // line has a non-blank character from here on, so tokenize yields at least one token and
        // tokens[0] exists.
        if (line.empty() || line.front() == '#') continue;
        std::vector<std::string_view> tokens;
        std::string why;
        if (!tokenize(line, tokens, why)) {
            error = {line_number, why};
            return std::nullopt;
        }
        auto verb = verbs().find(tokens[0]);
        if (verb == verbs().end()) {
            error = {line_number, "unknown step '" + std::string(tokens[0]) + "'"};
            return std::nullopt;
        }
        UiScriptStep step;
        // Must be set before read(), which picks the arguments to expect by kind.
        step.kind = verb->second;
        step.line = line_number;
        // A copy of the trimmed line, so the step does not depend on the script text afterwards.
        step.source = std::string(line);
        if (!StepReader(tokens, vocabulary, why).read(step)) {
            error = {line_number, why};
            return std::nullopt;
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

}  // namespace eng
