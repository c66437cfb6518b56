// The screens the English check walks. A screen's tests register a builder once at namespace scope:
//     const int lobby_registered = presentation_testing::EnglishUiWalker::add("lobby", build_lobby);
// The check builds each screen under a fresh scene tree with the translation service set to English,
// lets it settle for a few frames, and fails on every readable text that still shows Chinese.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {
class Node;
}

namespace presentation_testing {

class EnglishUiWalker {
public:
    // Builds the screen under root. The logic services of a fresh run are registered while it runs.
    using Builder = std::function<void(eng::Node& root)>;

    static int add(const std::string& name, Builder build);
    static const std::vector<std::pair<std::string, Builder>>& screens();

    // Every text the player can read under root: labels, buttons, rich-text labels (without markup),
    // option entries and tooltips of visible controls.
    static std::vector<std::string> readable_texts(eng::Node& root);
    // Han characters, CJK punctuation and full-width forms.
    static bool looks_chinese(std::string_view text);
};

}  // namespace presentation_testing
