// The builders the run view's screens share so that dialogs, overlays and phase screens look alike. The
// main screen makes one and hands it to its collaborators through the screen context; it needs only the
// layout question and the UI click.
//
// Which button a screen takes (every one of them plays the UI click first, then runs its action; the
// PaperStyle and LobbyHomeStyle buttons underneath are silent looks):
//   make_cta                 the standard full-width action of a dialog, card or phase screen
//   make_tutorial_named_cta  a make_cta the tutorial points at, named after its target
//   small_button             a compact paper button inside a card (82 x 40, font 16)
//   make_icon_button         a square symbol button (menu, help, tools); its symbol or picture is the caller's
// Re-tone a built button with set_button_tone; add the coin with apply_coin_button_icon.
//
// Labels come from PaperLabel, dividers from dashed_hairline (light) and solid_hairline (heavy).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/style_box.h"

namespace lm {

class ScreenWidgets {
public:
    // The grey-green the disabled look leans toward, and how far.
    static constexpr eng::Color DISABLED_TOWARD{0.82, 0.84, 0.78};
    static constexpr double DISABLED_WEIGHT = 0.42;
    static constexpr double DISABLED_TEXT_ALPHA = 0.72;
    static constexpr int LEVEL_PIPS_MAX_DRAWN = 12;
    static constexpr const char* MINUS = "\u2212";

    // is_pc_landscape answers whether the desktop landscape layout is in use (decided per build);
    // play_ui_click sounds the UI click. Either may be empty.
    ScreenWidgets(std::function<bool()> is_pc_landscape, std::function<void()> play_ui_click);

    bool is_pc_landscape() const { return _is_pc_landscape && _is_pc_landscape(); }

    // Buttons. An empty action gives a button that only clicks.
    std::unique_ptr<eng::Button> make_cta(const std::string& text, int tone, std::function<void()> action) const;
    // A call-to-action whose node name is the tutorial target name (they all begin "TutorialTarget").
    std::unique_ptr<eng::Button> make_tutorial_named_cta(const std::string& text, int tone,
                                                         std::function<void()> action,
                                                         const std::string& target_name) const;
    std::unique_ptr<eng::Button> small_button(const std::string& text, std::function<void()> action) const;
    // PaperStyle's square icon button of the given side, with the click and the action on press.
    std::unique_ptr<eng::Button> make_icon_button(const std::string& symbol, int tone, int size,
                                                  std::function<void()> action) const;

    // Tone styling: raised box for normal, hover and focus, pressed box, the disabled look, text colour.
    static void set_button_tone(eng::Button& button, int tone);
    static eng::StyleBox disabled_button_box(int tone);
    static void force_button_font_color(eng::Button& button, const eng::Color& color);
    // Cream on warm red, ink on every other tone.
    static eng::Color button_font_color_for_tone(int tone);
    static void apply_coin_button_icon(eng::Button& button);

    // Rows and wrappers; the caller places what they answer.
    static std::unique_ptr<eng::HBoxContainer> button_row(std::vector<std::unique_ptr<eng::Control>> buttons,
                                                          int separation = 8);
    static std::unique_ptr<eng::MarginContainer> with_top_margin(std::unique_ptr<eng::Control> child, int margin_top,
                                                                 const std::string& wrapper_name = "");
    // Equal-width buttons (54 high, font 20 with three or more entries, else 22, text cut with an ellipsis);
    // other entries are added unchanged.
    static std::unique_ptr<eng::HBoxContainer> processing_action_row(std::vector<std::unique_ptr<eng::Control>> entries,
                                                                      int separation = 8);

    // Invoice lines: label, coin and amount; the minus form writes U+2212 before label and amount. The
    // desktop sets them smaller; a screen's own rows in an invoice use the same sizes.
    static constexpr int INVOICE_LABEL = 28;
    static constexpr int INVOICE_COIN = 26;
    static constexpr int INVOICE_AMOUNT = 36;
    static constexpr int INVOICE_LABEL_PC = 20;
    static constexpr int INVOICE_COIN_PC = 20;
    static constexpr int INVOICE_AMOUNT_PC = 26;
    std::unique_ptr<eng::HBoxContainer> invoice_line(const std::string& label_text, int64_t value) const;
    std::unique_ptr<eng::HBoxContainer> invoice_line_minus(const std::string& label_text, int64_t value) const;
    static std::unique_ptr<eng::HBoxContainer> invoice_line_value(const std::string& label_text,
                                                                  const std::string& value_text);

    // Full-width dividers 2 high: faint black, and solid ink.
    static std::unique_ptr<eng::Control> dashed_hairline();
    static std::unique_ptr<eng::Control> solid_hairline();
    // Gold pips up to the maximum (pale above the level), or "Lv N" beyond twelve.
    static std::unique_ptr<eng::Control> level_pips(int64_t level, int64_t maximum);

private:
    // The press handlers: the click first, then the action.
    void _connect_press(eng::Button& button, std::function<void()> action) const;
    std::unique_ptr<eng::HBoxContainer> _invoice_row(const std::string& label_text, const eng::Color& label_color,
                                                     const std::string& amount_text, const eng::Color& amount_color) const;

    std::function<bool()> _is_pc_landscape;
    std::function<void()> _play_ui_click;
};

}  // namespace lm
