// The paper-and-ink style kit every screen builds its widgets with: the palette and tones, the display
// font with its fallback chain, the default theme, the four box styles and the widget factories.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/font.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "ui/visual/tilted_frame.h"

namespace lm {

// An opaque (or given alpha) colour from 8-bit channels.
constexpr eng::Color color8(int r, int g, int b, int a = 255) {
    return eng::Color(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
}

class PaperStyle {
public:
    PaperStyle() = delete;

    // Palette.
    static constexpr eng::Color INK = color8(27, 27, 27);
    static constexpr eng::Color INK_SOFT = color8(44, 44, 44);
    static constexpr eng::Color MAT_GREEN = color8(112, 148, 88);
    static constexpr eng::Color MAT_GREEN_DARK = color8(88, 122, 68);
    static constexpr eng::Color PAPER = color8(244, 231, 197);
    static constexpr eng::Color PAPER_WARM = color8(239, 217, 164);
    static constexpr eng::Color PAPER_COOL = color8(212, 224, 236);
    static constexpr eng::Color PAPER_BLUE = color8(185, 211, 232);
    static constexpr eng::Color PAPER_PINK = color8(240, 201, 192);
    static constexpr eng::Color TAPE = color8(245, 233, 184, 217);
    static constexpr eng::Color JADE = color8(92, 183, 116);
    static constexpr eng::Color JADE_DEEP = color8(47, 149, 80);
    static constexpr eng::Color JADE_SHADOW = color8(31, 106, 58);
    static constexpr eng::Color JADE_HIGHLIGHT = color8(200, 235, 189);
    static constexpr eng::Color GOLD = color8(227, 165, 44);
    static constexpr eng::Color GOLD_DEEP = color8(182, 122, 19);
    static constexpr eng::Color WARM_RED = color8(200, 68, 46);
    static constexpr eng::Color WARM_RED_DEEP = color8(154, 47, 30);
    static constexpr eng::Color BUTTON_BLUE = color8(111, 163, 196);
    static constexpr eng::Color DIAMOND_CYAN = color8(95, 193, 211);
    static constexpr eng::Color SHELL_LIGHT = color8(216, 212, 200);
    // Outside the palette: calendar header text and day sheet, and the fill of notebook rings.
    static constexpr eng::Color CREAM = color8(255, 248, 224);
    static constexpr eng::Color RING_BEIGE = color8(207, 198, 164);

    // Tones, passed to every factory as whole numbers; anything else draws as PAPER.
    struct Tone {
        enum : int { PAPER, PAPER_WARM, PAPER_COOL, PAPER_BLUE, PAPER_PINK, JADE, GOLD, WARM_RED, BUTTON_BLUE, INK };
    };
    static eng::Color color_for_tone(int tone);

    // Fonts, relative to the resource root.
    static constexpr const char* DISPLAY_FONT_PATH = "assets/fonts/MINIJYH_subset.ttf";
    static constexpr const char* FALLBACK_FONT_PATHS[4] = {
        "assets/fonts/mirewick_subset.ttf", "assets/fonts/mirewick_fallback_subset.ttf",
        "assets/fonts/mirewick_latin_fallback_subset.ttf", "assets/fonts/mirewick_symbol_fallback_subset.ttf"};
    // The display font with the present fallback files chained behind it (the system CJK and Latin
    // families follow them); nothing when the display font file is absent. Always the same font object.
    static std::optional<eng::Font> font_display();
    // A new theme: the display font (when there is one) at size 18.
    static eng::ThemeRef create_default_theme();
    // Forgets loaded and missing fonts (tests that change the resource root).
    static void reset_font_cache_for_tests();

    // Pictures.
    static constexpr const char* COIN_ICON_PATH = "assets/ui/currency/coin.png";
    static constexpr const char* DIAMOND_ICON_PATH = "assets/ui/currency/diamond.png";
    // Loaded once; null when the file is missing.
    static const eng::Texture& coin_icon_texture();
    static const eng::Texture& diamond_icon_texture();

    // Box styles; each call answers a new box the caller may change.
    static eng::StyleBox paper_box(int tone = Tone::PAPER, float border_width = 3, float corner_radius = 7);
    static eng::StyleBox chip_box(int tone = Tone::PAPER);
    static eng::StyleBox button_box(int tone = Tone::BUTTON_BLUE, bool pressed = false);
    static eng::StyleBox icon_btn_box(int tone = Tone::PAPER, bool pressed = false);

    // Button looks. Normal and focus show the raised box; hover the raised box with its fill lifted
    // HOVER_LIFT toward white; pressed (also under the pointer) the pressed box with its fill shaded
    // PRESS_SHADE toward INK; disabled the given box, or no own look when there is none.
    static constexpr double HOVER_LIFT = 0.16;
    static constexpr double PRESS_SHADE = 0.08;
    static void set_button_looks(eng::Button& button, const eng::StyleBox& raised, const eng::StyleBox& pressed,
                                 const eng::StyleBox* disabled);

    // Widget factories. The two buttons are looks only: they play no sound and run nothing. Screens
    // take their buttons from ScreenWidgets, which builds on these and plays the UI click.
    static std::unique_ptr<eng::Button> make_button(const std::string& text, int tone = Tone::BUTTON_BLUE,
                                                    int font_size = 22);
    static std::unique_ptr<eng::Button> make_icon_button(const std::string& symbol, int tone = Tone::PAPER,
                                                         int size = 42);
    // A chip of two labels in one column: child 0 of the chip is the column, whose child 1 is the value.
    static std::unique_ptr<eng::PanelContainer> make_hud_chip(const std::string& label, const std::string& value,
                                                              int tone = Tone::PAPER);
    static std::unique_ptr<TiltedFrame> make_stamp(const std::string& text, const eng::Color& accent = WARM_RED,
                                                   float rotation_deg = -10);
    static std::unique_ptr<eng::VBoxContainer> make_calendar_badge(int64_t day, const std::string& header = "DAY");
    static std::unique_ptr<eng::HBoxContainer> make_spiral_rings(int count = 12);
    static std::unique_ptr<eng::TextureRect> make_coin_icon(int size = 22);
    static std::unique_ptr<eng::TextureRect> make_diamond_icon(int size = 22);
    static std::unique_ptr<eng::HBoxContainer> make_risk_dots(int level, int maximum = 8);
    // A divider line 2 high across its row, drawn solid in the given colour (faint black for the light
    // rule, INK for the heavy one), taking no input.
    static std::unique_ptr<eng::Panel> make_hairline(const eng::Color& color);

    // The text colour of every button state, the disabled one at the given alpha.
    static void set_button_font_colors(eng::Button& button, const eng::Color& color, double disabled_alpha);

private:
    static std::unique_ptr<eng::TextureRect> _make_picture_icon(const eng::Texture& texture, int size);
};

}  // namespace lm
