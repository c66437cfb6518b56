/*
 * Assembles paper-styled controls from three steps: a StyleBox is filled in, set on a new control,
 * and the control is handed to the caller, who then owns it. The banner and the note card both go
 * through boxed_panel and add their labels to its result. Plain pointers to inner controls, such
 * as the column of centred_column, stay good only while the outer control lives.
 */
#include "ui/visual/trading_widgets.h"

#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Color;
using eng::StyleBox;
using eng::Vec2f;

StyleBox TradingWidgets::stamp_button_box(const Color& bg, const Color& accent, bool pressed) {
    StyleBox b = StyleBox::flat(bg);
    b.border_color = accent;
    b.set_border_width_all(3);
    b.set_corner_radius_all(10);
    // The label drops by the press depth while the box keeps its height.
    b.set_content_margins(14, pressed ? 8 + STAMP_PRESS_DROP : 8, 14, pressed ? 8 - STAMP_PRESS_DROP : 8);
    if (!pressed) {
        b.shadow_color = Color(0, 0, 0, 0.22);
        b.shadow_size = 4;
        b.shadow_offset = Vec2f(0, 3);
    }
    return b;
}

std::unique_ptr<eng::Button> TradingWidgets::make_stamp_button(const std::string& text, const Color& bg_color,
                                                               const Color& accent_color, std::function<void()> action,
                                                               float flex, int font_size, float tilt_deg) {
    auto button = PaperStyle::make_button(text, PaperStyle::Tone::PAPER, font_size);
    button->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    button->set_stretch_ratio(flex);
    button->set_custom_minimum_size(Vec2f(0, STAMP_HEIGHT));
    // The text colour is looked up by button state, so the accent is set for each enabled state;
    // one left out would not show the accent.
    for (const char* state : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color",
                              "font_hover_pressed_color"}) {
        button->add_theme_color_override(state, accent_color);
    }
    button->add_theme_color_override("font_disabled_color", STAMP_DISABLED_TEXT);
    // The disabled face uses the raised form, so the label sits as high as on the normal face.
    const StyleBox disabled = stamp_button_box(STAMP_DISABLED_FILL, STAMP_DISABLED_BORDER, false);
    PaperStyle::set_button_looks(*button, stamp_button_box(bg_color, accent_color, false),
                                 stamp_button_box(bg_color, accent_color, true), &disabled);

    // Tilted about its centre, whatever size the row gives it.
    button->set_rotation_degrees(tilt_deg);
    // The handler needs a plain pointer because the unique_ptr is moved out to the caller. It is
    // held by the button's own signal, so it does not outlast the button. The final size is known
    // only once the row has laid the button out, hence the pivot is set on resize: 200 by 58 puts
    // it at (100, 29).
    eng::Button* raw = button.get();
    button->resized.connect(*button, [raw] { raw->set_pivot_offset(raw->size() * 0.5f); });
    if (action) button->pressed.connect(*button, std::move(action));
    return button;
}

std::unique_ptr<eng::PanelContainer> TradingWidgets::boxed_panel(const std::string& name, const StyleBox& box,
                                                                 eng::MouseFilter filter) {
    auto panel = std::make_unique<eng::PanelContainer>(name);
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    panel->set_mouse_filter(filter);
    return panel;
}

std::unique_ptr<eng::PanelContainer> TradingWidgets::section_banner(const std::string& title, const std::string& sub) {
    StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_WARM);
    box.set_content_margins(18, 12, 18, 12);
    auto panel = boxed_panel("SectionBanner", box, eng::MouseFilter::IGNORE);
    auto* column = panel->make_child<eng::VBoxContainer>();
    column->set_separation(4);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(PaperLabel::make(title, BANNER_TITLE_SIZE, PaperStyle::INK))->set_name("SectionBannerTitle");
    column->add(PaperLabel::make(sub, BANNER_SUB_SIZE, PaperStyle::INK_SOFT))->set_name("SectionBannerSub");
    return panel;
}

std::unique_ptr<eng::PanelContainer> TradingWidgets::note_card(const std::string& text) {
    StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER);
    box.set_content_margins(16, 10, 16, 10);
    auto panel = boxed_panel("NoteCard", box, eng::MouseFilter::IGNORE);
    auto label = PaperLabel::make(text, NOTE_FONT_SIZE, PaperStyle::INK, PaperLabel::Layout::WRAPPED);
    label->set_name("NoteCardText");
    panel->add(std::move(label));
    return panel;
}

std::unique_ptr<eng::Panel> TradingWidgets::make_shelf_nail() {
    auto nail = std::make_unique<eng::Panel>("ShelfNail");
    StyleBox b = StyleBox::flat(PaperStyle::INK);
    b.border_color = NAIL_RIM;
    b.set_border_width_all(3);
    // The radius, 18, is more than half of the 18-unit side, so the corners meet and the square
    // becomes a disc.
    b.set_corner_radius_all(NAIL_SIZE);
    b.shadow_color = Color(0, 0, 0, 0.3);
    b.shadow_size = 2;
    b.shadow_offset = Vec2f(0, 1);
    nail->add_theme_stylebox_override("panel", eng::make_style_box(b));
    // The minimum size serves containers and pin_at, which measures by it; the plain size serves a
    // parent that does not lay out its children.
    nail->set_custom_minimum_size(Vec2f(NAIL_SIZE, NAIL_SIZE));
    nail->set_size(Vec2f(NAIL_SIZE, NAIL_SIZE));
    nail->set_mouse_filter(eng::MouseFilter::IGNORE);
    return nail;
}

// Opposite anchors share one point, so the child does not stretch with its parent and the offsets
// alone set its size. With ax 1, ay 0, offset (-12, -6) and an 18 by 18 nail, left and right
// become -12 and 6, top and bottom -6 and 12: the nail overhangs the top right corner by 6 each
// way. The size is read once, so fill the child before calling.
void TradingWidgets::pin_at(eng::Control& child, float ax, float ay, Vec2f offset) {
    const Vec2f size = child.combined_minimum_size();
    child.set_anchor(eng::SIDE_LEFT, ax);
    child.set_anchor(eng::SIDE_RIGHT, ax);
    child.set_anchor(eng::SIDE_TOP, ay);
    child.set_anchor(eng::SIDE_BOTTOM, ay);
    child.set_offset(eng::SIDE_LEFT, offset.x);
    child.set_offset(eng::SIDE_RIGHT, offset.x + size.x);
    child.set_offset(eng::SIDE_TOP, offset.y);
    child.set_offset(eng::SIDE_BOTTOM, offset.y + size.y);
}

std::unique_ptr<eng::MarginContainer> TradingWidgets::padded(std::unique_ptr<eng::Control> content, int h, int top,
                                                             int bottom) {
    auto margin = std::make_unique<eng::MarginContainer>();
    margin->set_mouse_filter(eng::MouseFilter::IGNORE);
    margin->add_theme_constant_override("margin_left", h);
    margin->add_theme_constant_override("margin_right", h);
    margin->add_theme_constant_override("margin_top", top);
    margin->add_theme_constant_override("margin_bottom", bottom);
    // There is no null test here, so content must be a real control.
    margin->add(std::move(content));
    return margin;
}

std::unique_ptr<eng::CenterContainer> TradingWidgets::centred_column(const std::string& name,
                                                                     const std::string& column_name, float width,
                                                                     int separation, eng::VBoxContainer*& column) {
    auto layout = std::make_unique<eng::CenterContainer>(name);
    layout->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    layout->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    layout->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The layout owns the column; the caller gets a plain pointer for adding its children. The
    // width is a minimum, so wider content can still widen the column.
    column = layout->make_child<eng::VBoxContainer>(column_name);
    column->set_custom_minimum_size(Vec2f(width, 0.0f));
    column->set_separation(separation);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    return layout;
}

}  // namespace lm
