// libFuzzer target for the UI script parser, which reads the files passed to --script. Any text must
// parse or be refused with a line and a reason, without a crash or a sanitizer report; a parsed script
// keeps its waits and shots within what the runner accepts and reads the same from its own step lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ui/ui_script.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "UI script parser invariant broken: %s\n", what);
    std::abort();
}

void check_steps(const eng::UiScript& script, int lines) {
    using Kind = eng::UiScriptStep::Kind;
    int last = 0;
    for (const eng::UiScriptStep& step : script.steps) {
        if (step.line <= last || step.line > lines) broken("a step out of line order");
        last = step.line;
        if ((step.kind == Kind::WAIT && step.number > eng::UiScriptStep::MAX_WAIT_FRAMES) ||
            (step.kind == Kind::WAIT_MS && step.number > eng::UiScriptStep::MAX_WAIT_MS) ||
            step.limit_ms < 0 || step.limit_ms > eng::UiScriptStep::MAX_WAIT_MS)
            broken("a wait beyond its bound");
        if (step.kind == Kind::SHOT) {
            const std::string& p = step.word;
            if (p.empty() || p.front() == '/' || p == ".." || p.rfind("../", 0) == 0 ||
                p.find("/../") != std::string::npos || (p.size() >= 3 && p.compare(p.size() - 3, 3, "/..") == 0))
                broken("a shot outside the shots folder");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : text) lines += c == '\n';
    eng::UiScriptProbes words;
    words.phases = {"buy", "scratch", "sell"};
    words.screens = {"lobby", "run"};
    words.state_keys = {"day", "cash"};
    for (const eng::UiScriptProbes& vocabulary : {words, eng::UiScriptProbes{}}) {
        eng::UiScript::Error error;
        const std::optional<eng::UiScript> script = eng::UiScript::parse(text, vocabulary, error);
        if (!script) {
            if (error.line < 1 || error.line > lines || error.message.empty()) broken("a refusal without its line");
            continue;
        }
        check_steps(*script, lines);
        // The step lines as kept read back into the same steps.
        std::string kept;
        for (const eng::UiScriptStep& step : script->steps) kept += step.source + "\n";
        eng::UiScript::Error again_error;
        const std::optional<eng::UiScript> again = eng::UiScript::parse(kept, vocabulary, again_error);
        if (!again || again->steps.size() != script->steps.size()) broken("the kept step lines do not parse again");
        for (size_t i = 0; i < again->steps.size(); ++i) {
            const eng::UiScriptStep& a = script->steps[i];
            const eng::UiScriptStep& b = again->steps[i];
            if (a.kind != b.kind || a.number != b.number || a.limit_ms != b.limit_ms || a.word != b.word)
                broken("the kept step lines read differently");
        }
    }
    return 0;
}
