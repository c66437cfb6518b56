/*
 * Builds ready-styled widgets and boxes for the debug screen from the game's paper kit. Labels and
 * buttons start as PaperLabel or PaperStyle products and get the sizes and colours of this class,
 * while the slider is made directly from the engine. The factories keep no state: widgets are
 * handed over as unique_ptr, so the caller owns them, and boxes are returned by value.
 */
#include "debug/stone_debug_style.h"

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

// The kit's button box with slimmer margins, so a caption fits a 34 px row.
eng::StyleBox compact(eng::StyleBox box, bool pressed) {
    box.content_margin[eng::SIDE_LEFT] = 10;
    box.content_margin[eng::SIDE_RIGHT] = 10;
    // Top and bottom add up to 7 in both states, so pressing moves the caption down by one without
    // changing the button's height.
    box.content_margin[eng::SIDE_TOP] = pressed ? 4 : 3;
    box.content_margin[eng::SIDE_BOTTOM] = pressed ? 3 : 4;
    return box;
}

}  // namespace

std::unique_ptr<eng::Label> StoneDebugStyle::make_section_label(const std::string& text) {
    return PaperLabel::make(text, SECTION_FONT_SIZE, SECTION_COLOR, PaperLabel::Layout::WRAPPED);
}

std::unique_ptr<eng::Label> StoneDebugStyle::make_info_label(const std::string& text) {
    return PaperLabel::make(text, INFO_FONT_SIZE, INFO_COLOR, PaperLabel::Layout::WRAPPED);
}

std::unique_ptr<eng::HSlider> StoneDebugStyle::make_slider(const std::string& node_name) {
    auto slider = std::make_unique<eng::HSlider>(node_name);
    slider->set_min(0.0);
    slider->set_max(1.0);
    slider->set_step(0.01);
    slider->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    slider->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    // A width of 0 sets no lower limit and leaves the width to the expand flag; only the height is
    // held, at 28.
    slider->set_custom_minimum_size(eng::Vec2f(0, 28));
    slider->set_focus_mode(eng::FocusMode::NONE);
    // The wheel scrolls the screen; a notch on the way down must not regenerate the stone.
    slider->set_scrollable(false);
    return slider;
}

std::unique_ptr<eng::Button> StoneDebugStyle::make_button(const std::string& text, int tone, eng::Vec2f min_size) {
    auto button = PaperStyle::make_button(text, tone, BUTTON_FONT_SIZE);
    const eng::StyleBox raised = compact(PaperStyle::button_box(tone, false), false);
    PaperStyle::set_button_looks(*button, raised, compact(PaperStyle::button_box(tone, true), true), &raised);
    button->set_custom_minimum_size(min_size);
    button->set_text_overrun_behavior(eng::Button::OverrunBehavior::TRIM_ELLIPSIS);
    return button;
}

eng::StyleBox StoneDebugStyle::card_box() {
    eng::StyleBox box = eng::StyleBox::flat(CARD_FILL);
    box.set_border_width_all(1.0f);
    box.border_color = CARD_BORDER;
    box.set_corner_radius_all(CARD_CORNER_RADIUS);
    box.set_content_margin_all(6.0f);
    return box;
}

eng::StyleBox StoneDebugStyle::block_box() {
    // Starts from the card box to share its border and corners; the fill and the four margins of 6
    // are then replaced.
    eng::StyleBox box = card_box();
    box.bg_color = BLOCK_FILL;
    box.content_margin[eng::SIDE_LEFT] = 12;
    box.content_margin[eng::SIDE_RIGHT] = 12;
    box.content_margin[eng::SIDE_TOP] = 10;
    box.content_margin[eng::SIDE_BOTTOM] = 10;
    return box;
}

}  // namespace lm
