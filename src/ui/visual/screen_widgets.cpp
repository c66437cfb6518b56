/*
 * Builds the run view's buttons, rows, dividers and level marks, and gives each control to the
 * caller as a unique_ptr without keeping a pointer to it. The static builders need neither
 * callback; the others ask for the layout or wire the click. A new button gets its look from
 * PaperStyle and then its handlers from _connect_press. The layout is read once, while a control
 * is being built, so a later change shows only in controls built after it.
 */
#include "ui/visual/screen_widgets.h"

#include <algorithm>

#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

using eng::Color;
using eng::StyleBox;
using eng::Vec2f;

ScreenWidgets::ScreenWidgets(std::function<bool()> is_pc_landscape, std::function<void()> play_ui_click)
    : _is_pc_landscape(std::move(is_pc_landscape)), _play_ui_click(std::move(play_ui_click)) {}

// The click is copied into the handler rather than reached through this, so a button may outlive
// the ScreenWidgets that made it. The two connects must keep their order for the sound to come
// before the action.
void ScreenWidgets::_connect_press(eng::Button& button, std::function<void()> action) const {
    std::function<void()> click = _play_ui_click;
    button.pressed.connect(button, [click] {
        // Calling an empty std::function throws std::bad_function_call, so a missing click is
        // tested at each press, while a missing action is not connected at all.
        if (click) click();
    });
    if (action) button.pressed.connect(button, std::move(action));
}

std::unique_ptr<eng::Button> ScreenWidgets::make_cta(const std::string& text, int tone,
                                                     std::function<void()> action) const {
    const bool pc = is_pc_landscape();
    auto button = PaperStyle::make_button(text, tone, pc ? 24 : 28);
    button->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    button->set_custom_minimum_size(Vec2f(0, pc ? 54.0f : 62.0f));
    set_button_tone(*button, tone);
    _connect_press(*button, std::move(action));
    return button;
}

std::unique_ptr<eng::Button> ScreenWidgets::make_tutorial_named_cta(const std::string& text, int tone,
                                                                    std::function<void()> action,
                                                                    const std::string& target_name) const {
    auto button = make_cta(text, tone, std::move(action));
    button->set_name(target_name);
    return button;
}

std::unique_ptr<eng::Button> ScreenWidgets::small_button(const std::string& text, std::function<void()> action) const {
    auto button = PaperStyle::make_button(text, PaperStyle::Tone::PAPER, 16);
    button->set_toggle_mode(false);
    button->set_custom_minimum_size(Vec2f(82, 40));
    _connect_press(*button, std::move(action));
    return button;
}

std::unique_ptr<eng::Button> ScreenWidgets::make_icon_button(const std::string& symbol, int tone, int size,
                                                             std::function<void()> action) const {
    auto button = PaperStyle::make_icon_button(symbol, tone, size);
    _connect_press(*button, std::move(action));
    return button;
}

void ScreenWidgets::set_button_tone(eng::Button& button, int tone) {
    const StyleBox disabled = disabled_button_box(tone);
    PaperStyle::set_button_looks(button, PaperStyle::button_box(tone, false), PaperStyle::button_box(tone, true),
                                 &disabled);
    force_button_font_color(button, button_font_color_for_tone(tone));
}

// Starts from the raised box and leaves its shape and margins alone, so disabling a button does
// not shift its text. The fill moves 42 percent of the way from the tone to DISABLED_TOWARD: a red
// channel of 1.0 becomes 1.0 + (0.82 - 1.0) * 0.42, about 0.92.
StyleBox ScreenWidgets::disabled_button_box(int tone) {
    StyleBox b = PaperStyle::button_box(tone, false);
    b.bg_color = PaperStyle::color_for_tone(tone).lerp(DISABLED_TOWARD, DISABLED_WEIGHT);
    b.border_color = Color(PaperStyle::INK.r, PaperStyle::INK.g, PaperStyle::INK.b, 0.62);
    b.shadow_color = Color(0, 0, 0, 0.1);
    b.shadow_size = 0;
    b.shadow_offset = Vec2f();
    return b;
}

void ScreenWidgets::force_button_font_color(eng::Button& button, const Color& color) {
    PaperStyle::set_button_font_colors(button, color, DISABLED_TEXT_ALPHA);
}

Color ScreenWidgets::button_font_color_for_tone(int tone) {
    return tone == PaperStyle::Tone::WARM_RED ? PaperStyle::CREAM : PaperStyle::INK;
}

void ScreenWidgets::apply_coin_button_icon(eng::Button& button) {
    button.set_icon(PaperStyle::coin_icon_texture());
    button.set_expand_icon(true);
}

std::unique_ptr<eng::HBoxContainer> ScreenWidgets::button_row(std::vector<std::unique_ptr<eng::Control>> buttons,
                                                              int separation) {
    auto row = std::make_unique<eng::HBoxContainer>("ButtonRow");
    row->set_separation(separation);
    for (auto& b : buttons) {
        // Null entries are dropped, so a caller can leave out an optional button by passing a null
        // pointer; an empty list gives an empty row.
        if (b) row->add(std::move(b));
    }
    return row;
}

std::unique_ptr<eng::MarginContainer> ScreenWidgets::with_top_margin(std::unique_ptr<eng::Control> child, int margin_top,
                                                                     const std::string& wrapper_name) {
    auto wrapper = std::make_unique<eng::MarginContainer>(wrapper_name);
    wrapper->set_margins(0, margin_top, 0, 0);
    wrapper->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Without a child the wrapper is still answered, holding just the margin.
    if (child) wrapper->add(std::move(child));
    return wrapper;
}

std::unique_ptr<eng::HBoxContainer> ScreenWidgets::processing_action_row(std::vector<std::unique_ptr<eng::Control>> entries,
                                                                         int separation) {
    auto row = std::make_unique<eng::HBoxContainer>("ProcessingActionRow");
    row->set_separation(separation);
    row->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // The count is taken before null entries are skipped, so two buttons and one null entry get
    // 20.
    const int font_size = entries.size() >= 3 ? 20 : 22;
    for (auto& entry : entries) {
        if (!entry) continue;
        if (auto* button = dynamic_cast<eng::Button*>(entry.get())) {
            button->set_h_size_flags(eng::SIZE_EXPAND_FILL);
            button->set_stretch_ratio(1.0f);
            // Replaces the height alone: a button asking for 82 by 40 becomes 82 by 54.
            button->set_custom_minimum_size(Vec2f(button->custom_minimum_size().x, 54));
            button->set_font_size(font_size);
            button->set_text_overrun_behavior(eng::Button::OverrunBehavior::TRIM_ELLIPSIS);
        }
        row->add(std::move(entry));
    }
    return row;
}

// Shared by both forms with a coin. The label takes the spare width and so pushes coin and amount
// to the right end, where the amounts of stacked rows line up.
std::unique_ptr<eng::HBoxContainer> ScreenWidgets::_invoice_row(const std::string& label_text, const Color& label_color,
                                                                const std::string& amount_text,
                                                                const Color& amount_color) const {
    const bool pc = is_pc_landscape();
    auto row = std::make_unique<eng::HBoxContainer>("InvoiceLine");
    row->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    eng::Label* label = row->add(PaperLabel::make(label_text, pc ? INVOICE_LABEL_PC : INVOICE_LABEL, label_color));
    label->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    label->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    auto coin = PaperStyle::make_coin_icon(pc ? INVOICE_COIN_PC : INVOICE_COIN);
    coin->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(std::move(coin));
    row->add(PaperLabel::make(amount_text, pc ? INVOICE_AMOUNT_PC : INVOICE_AMOUNT, amount_color));
    return row;
}

std::unique_ptr<eng::HBoxContainer> ScreenWidgets::invoice_line(const std::string& label_text, int64_t value) const {
    return _invoice_row(label_text, PaperStyle::INK, std::to_string(value), PaperStyle::INK);
}

// Expects the deduction as a positive amount: 50 shows one minus sign, whereas -50 would show two.
std::unique_ptr<eng::HBoxContainer> ScreenWidgets::invoice_line_minus(const std::string& label_text,
                                                                      int64_t value) const {
    // MINUS is a char pointer, so each + needs a std::string on one side; the label gets it from
    // the explicit wrap, the amount from to_string.
    return _invoice_row(std::string(MINUS) + " " + label_text, PaperStyle::INK_SOFT, MINUS + std::to_string(value),
                        PaperStyle::WARM_RED);
}

// Has no coin and does not ask for the layout, so its sizes stay 24 and 30 everywhere. It shares
// the node name InvoiceLine with the coin rows.
std::unique_ptr<eng::HBoxContainer> ScreenWidgets::invoice_line_value(const std::string& label_text,
                                                                      const std::string& value_text) {
    auto row = std::make_unique<eng::HBoxContainer>("InvoiceLine");
    row->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    eng::Label* label = row->add(PaperLabel::make(label_text, 24, PaperStyle::INK_SOFT));
    label->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    row->add(PaperLabel::make(value_text, 30, PaperStyle::GOLD_DEEP));
    return row;
}

std::unique_ptr<eng::Control> ScreenWidgets::dashed_hairline() { return PaperStyle::make_hairline(Color(0, 0, 0, 0.3)); }

std::unique_ptr<eng::Control> ScreenWidgets::solid_hairline() { return PaperStyle::make_hairline(PaperStyle::INK); }

// Answers one of two kinds of control, both named LevelPips, so a lookup by name works for either.
// A maximum of 12 still draws pips, 13 switches to text, and zero or less gives an empty row.
std::unique_ptr<eng::Control> ScreenWidgets::level_pips(int64_t level, int64_t maximum) {
    if (maximum > LEVEL_PIPS_MAX_DRAWN) {
        // The text would print a negative level as it stands, hence the clamp to 0; the pip loop
        // needs none.
        auto label = PaperLabel::make("Lv " + std::to_string(std::max<int64_t>(0, level)), 20, PaperStyle::GOLD_DEEP);
        label->set_name("LevelPips");
        return label;
    }
    auto row = std::make_unique<eng::HBoxContainer>("LevelPips");
    row->set_separation(4);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    for (int64_t i = 0; i < maximum; ++i) {
        auto pip = std::make_unique<eng::Panel>();
        // At level 3 of 5, indexes 0 to 2 are gold and 3 and 4 pale. A level above the maximum
        // turns them all gold, a negative one none.
        StyleBox b = StyleBox::flat(i < level ? PaperStyle::GOLD : color8(230, 222, 193));
        b.border_color = PaperStyle::INK;
        b.set_border_width_all(1);
        b.set_corner_radius_all(3);
        pip->add_theme_stylebox_override("panel", eng::make_style_box(b));
        pip->set_custom_minimum_size(Vec2f(11, 11));
        pip->set_mouse_filter(eng::MouseFilter::IGNORE);
        row->add(std::move(pip));
    }
    return row;
}

}  // namespace lm
