// The looks of the stone debug screen: its title, section and info labels, sliders, compact paper
// buttons and the blueprint card box. Only the debug screen and its rows build with it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/ui/style_box.h"

namespace eng {
class Button;
class HSlider;
class Label;
}  // namespace eng

namespace lm {

class StoneDebugStyle {
public:
    StoneDebugStyle() = delete;

    static constexpr eng::Color TITLE_COLOR{0.86, 0.9, 0.7, 1.0};
    static constexpr eng::Color SECTION_COLOR{0.78, 0.84, 0.62, 1.0};
    static constexpr eng::Color INFO_COLOR{0.96, 0.95, 0.88, 1.0};
    static constexpr eng::Color CARD_FILL{0.14, 0.18, 0.15, 0.46};
    static constexpr eng::Color BLOCK_FILL{0.1, 0.13, 0.11, 0.62};
    static constexpr eng::Color CARD_BORDER{0.78, 0.84, 0.62, 0.72};
    static constexpr float CARD_CORNER_RADIUS = 6.0f;
    static constexpr int TITLE_FONT_SIZE = 24;
    static constexpr int SECTION_FONT_SIZE = 17;
    static constexpr int INFO_FONT_SIZE = 16;
    static constexpr int BUTTON_FONT_SIZE = 16;

    // Word-wrapped, full width, passing the pointer by.
    static std::unique_ptr<eng::Label> make_section_label(const std::string& text);
    static std::unique_ptr<eng::Label> make_info_label(const std::string& text);
    // A 0..1 slider in steps of 0.01, full width.
    static std::unique_ptr<eng::HSlider> make_slider(const std::string& node_name);
    // A paper pill with room for a short caption at the given least size.
    static std::unique_ptr<eng::Button> make_button(const std::string& text, int tone, eng::Vec2f min_size);
    static eng::StyleBox card_box();
    // The darker ground of the info lines and of the controls.
    static eng::StyleBox block_box();
};

}  // namespace lm
