/*
 * Keeps one list of named screen builders for the whole test program and reads back what a built
 * screen shows. Builders are added during static initialisation, and the check later runs them,
 * collects the texts under each root and tests every one for Chinese characters.
 */
#include "english_ui_walker.h"

#include "engine/core/utf8.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/label.h"
#include "engine/ui/option_button.h"
#include "engine/ui/rich_text_label.h"

namespace presentation_testing {

namespace {

std::vector<std::pair<std::string, EnglishUiWalker::Builder>>& registry() {
    // Created on first use, so registrations from other source files work in whatever order their
    // constants are initialised.
    static std::vector<std::pair<std::string, EnglishUiWalker::Builder>> screens;
    return screens;
}

}  // namespace

int EnglishUiWalker::add(const std::string& name, Builder build) {
    registry().emplace_back(name, std::move(build));
    return static_cast<int>(registry().size());
}

const std::vector<std::pair<std::string, EnglishUiWalker::Builder>>& EnglishUiWalker::screens() { return registry(); }

std::vector<std::string> EnglishUiWalker::readable_texts(eng::Node& root) {
    std::vector<std::string> out;
    std::vector<eng::Node*> stack{&root};
    while (!stack.empty()) {
        eng::Node* node = stack.back();
        stack.pop_back();
        // Skipping a hidden item also skips everything below it, as its children are never pushed.
        if (auto* item = dynamic_cast<eng::CanvasItem*>(node); item && !item->is_visible_in_tree()) continue;
        if (auto* label = dynamic_cast<eng::Label*>(node)) out.push_back(label->text());
        if (auto* button = dynamic_cast<eng::Button*>(node)) out.push_back(button->text());
        if (auto* rich = dynamic_cast<eng::RichTextLabel*>(node)) out.push_back(rich->get_parsed_text());
        if (auto* option = dynamic_cast<eng::OptionButton*>(node)) {
            for (int i = 0; i < option->item_count(); ++i) out.push_back(option->item_text(i));
        }
        if (auto* control = dynamic_cast<eng::Control*>(node); control && !control->tooltip_text().empty()) {
            out.push_back(control->tooltip_text());
        }
        // The last child is visited first, so texts do not come out in screen order.
        for (eng::Node* child : node->children()) stack.push_back(child);
    }
    return out;
}

bool EnglishUiWalker::looks_chinese(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        // Moves pos past the character read, which is what ends the loop. "，" is U+FF0C and
        // counts, while "·" is U+00B7 and does not.
        const char32_t cp = eng::Utf8::next_code_point(text, pos);
        if (cp >= 0x3400 && cp <= 0x9FFF) return true;    // Han
        if (cp >= 0x3000 && cp <= 0x303F) return true;    // CJK punctuation (、。「」【】)
        if (cp >= 0xFF01 && cp <= 0xFF60) return true;    // full-width forms (，！？：；（）)
    }
    return false;
}

}  // namespace presentation_testing
