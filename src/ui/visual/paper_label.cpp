/*
 * Makes a new label, gives it the caller's size and colour, then sets alignment, wrapping and row
 * width by its layout role, and hands ownership to the caller.
 */
#include "ui/visual/paper_label.h"

namespace lm {

std::unique_ptr<eng::Label> PaperLabel::make(const std::string& text, int font_size, const eng::Color& color,
                                             Layout layout, const std::string& name) {
    auto label = std::make_unique<eng::Label>(name, text);
    label->set_font_size(font_size);
    label->set_font_color(color);
    label->set_mouse_filter(eng::MouseFilter::IGNORE);
    switch (layout) {
        case Layout::LINE:
            label->set_vertical_alignment(eng::VerticalAlignment::CENTER);
            break;
        case Layout::CENTRED:
            label->set_horizontal_alignment(eng::HorizontalAlignment::CENTER);
            label->set_vertical_alignment(eng::VerticalAlignment::CENTER);
            break;
        // Adds just the horizontal centring, then falls through so that wrapping and full width
        // are set once for both wrapped roles. Neither of them touches the vertical alignment.
        case Layout::WRAPPED_CENTRED:
            label->set_horizontal_alignment(eng::HorizontalAlignment::CENTER);
            [[fallthrough]];
        case Layout::WRAPPED:
            label->set_autowrap_mode(eng::Label::AutowrapMode::WORD_SMART);
            label->set_h_size_flags(eng::SIZE_EXPAND_FILL);
            break;
    }
    return label;
}

}  // namespace lm
