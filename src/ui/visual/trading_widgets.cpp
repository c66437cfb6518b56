#include "ui/visual/trading_widgets.h"

#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Color;
using eng::StyleBox;
using eng::Vec2f;

namespace {

std::unique_ptr<eng::Label> plain_label(const std::string& text, int size, const Color& color) {
    auto label = std::make_unique<eng::Label>("", text);
    label->set_font_size(size);
    label->set_font_color(color);
    label->set_mouse_filter(eng::MouseFilter::IGNORE);
    return label;
}

}  // namespace

StyleBox TradingWidgets::stamp_button_box(const Color& bg, const Color& accent, bool pressed) {
    StyleBox b = StyleBox::flat(bg);
    b.border_color = accent;
    b.set_border_width_all(3);
    b.set_corner_radius_all(10);
    // The label drops by the press depth while the box keeps its height.
    b.content_margin[eng::SIDE_LEFT] = 14;
    b.content_margin[eng::SIDE_RIGHT] = 14;
    b.content_margin[eng::SIDE_TOP] = pressed ? 8 + STAMP_PRESS_DROP : 8;
    b.content_margin[eng::SIDE_BOTTOM] = pressed ? 8 - STAMP_PRESS_DROP : 8;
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
    for (const char* state : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color",
                              "font_hover_pressed_color"}) {
        button->add_theme_color_override(state, accent_color);
    }
    button->add_theme_color_override("font_disabled_color", STAMP_DISABLED_TEXT);
    const eng::StyleBoxRef face = eng::make_style_box(stamp_button_box(bg_color, accent_color, false));
    for (const char* state : {"normal", "hover", "focus"}) button->add_theme_stylebox_override(state, face);
    const eng::StyleBoxRef pressed = eng::make_style_box(stamp_button_box(bg_color, accent_color, true));
    button->add_theme_stylebox_override("pressed", pressed);
    button->add_theme_stylebox_override("hover_pressed", pressed);
    button->add_theme_stylebox_override(
        "disabled", eng::make_style_box(stamp_button_box(STAMP_DISABLED_FILL, STAMP_DISABLED_BORDER, false)));

    // Tilted about its centre, whatever size the row gives it.
    button->set_rotation_degrees(tilt_deg);
    eng::Button* raw = button.get();
    button->resized.connect(*button, [raw] { raw->set_pivot_offset(raw->size() * 0.5f); });
    if (action) button->pressed.connect(*button, std::move(action));
    return button;
}

std::unique_ptr<eng::PanelContainer> TradingWidgets::section_banner(const std::string& title, const std::string& sub) {
    auto panel = std::make_unique<eng::PanelContainer>("SectionBanner");
    StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_WARM);
    box.content_margin[eng::SIDE_LEFT] = 18;
    box.content_margin[eng::SIDE_RIGHT] = 18;
    box.content_margin[eng::SIDE_TOP] = 12;
    box.content_margin[eng::SIDE_BOTTOM] = 12;
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    panel->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* column = panel->make_child<eng::VBoxContainer>();
    column->set_separation(4);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(plain_label(title, BANNER_TITLE_SIZE, PaperStyle::INK))->set_name("SectionBannerTitle");
    column->add(plain_label(sub, BANNER_SUB_SIZE, PaperStyle::INK_SOFT))->set_name("SectionBannerSub");
    return panel;
}

std::unique_ptr<eng::PanelContainer> TradingWidgets::note_card(const std::string& text) {
    auto panel = std::make_unique<eng::PanelContainer>("NoteCard");
    StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER);
    box.content_margin[eng::SIDE_LEFT] = 16;
    box.content_margin[eng::SIDE_RIGHT] = 16;
    box.content_margin[eng::SIDE_TOP] = 10;
    box.content_margin[eng::SIDE_BOTTOM] = 10;
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    panel->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto label = plain_label(text, NOTE_FONT_SIZE, PaperStyle::INK);
    label->set_name("NoteCardText");
    label->set_autowrap_mode(eng::Label::AutowrapMode::WORD_SMART);
    panel->add(std::move(label));
    return panel;
}

std::unique_ptr<eng::Panel> TradingWidgets::make_shelf_nail() {
    auto nail = std::make_unique<eng::Panel>("ShelfNail");
    StyleBox b = StyleBox::flat(PaperStyle::INK);
    b.border_color = NAIL_RIM;
    b.set_border_width_all(3);
    b.set_corner_radius_all(NAIL_SIZE);
    b.shadow_color = Color(0, 0, 0, 0.3);
    b.shadow_size = 2;
    b.shadow_offset = Vec2f(0, 1);
    nail->add_theme_stylebox_override("panel", eng::make_style_box(b));
    nail->set_custom_minimum_size(Vec2f(NAIL_SIZE, NAIL_SIZE));
    nail->set_size(Vec2f(NAIL_SIZE, NAIL_SIZE));
    nail->set_mouse_filter(eng::MouseFilter::IGNORE);
    return nail;
}

}  // namespace lm
