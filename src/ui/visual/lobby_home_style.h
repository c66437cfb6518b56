// Style factories of the home screens (lobby, loading screen, run intro, run layout, settings and help):
// the cutting-mat background, paper note panels with tape and pins, pill and square buttons, badges, and
// their boxes. Built on the palette and tones of PaperStyle. Like PaperStyle's, these buttons are looks
// only: the home screens connect their own press and its sound.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/tilted_frame.h"

namespace lm {

class LobbyHomeStyle {
public:
    LobbyHomeStyle() = delete;

    static constexpr eng::Color GRID_MINOR{0, 0, 0, 0.08};
    static constexpr eng::Color GRID_MAJOR{0, 0, 0, 0.16};
    static constexpr eng::Color SHADOW{0, 0, 0, 0.14};
    static constexpr const char* BACKGROUND_PATH = "assets/ui/lobby_scene/gameplay_green_grid_background.png";
    // The drawn mat: a line every GRID_STEP pixels, every GRID_MAJOR_STEP a heavier one, over at least
    // GRID_MIN_EXTENT (the portrait design size) and the whole control.
    static constexpr float GRID_STEP = 16;
    static constexpr float GRID_MAJOR_STEP = 80;
    static constexpr eng::Vec2f GRID_MIN_EXTENT{608, 1312};

    // The background picture, loaded on first use; a missing one is remembered as missing.
    static const eng::Texture& background_texture();
    static void reset_background_for_tests();

    // A full-screen control taking no input: the picture covering the area, or the drawn green grid.
    static std::unique_ptr<eng::Control> make_cutting_mat_background();
    // The drawn grid into a rectangle of the given size at the origin.
    static void draw_cutting_mat(eng::Canvas& canvas, const eng::Vec2f& size);

    static std::unique_ptr<TiltedFrame> make_note_panel(std::unique_ptr<eng::Control> content,
                                                        int tone = PaperStyle::Tone::PAPER_WARM,
                                                        eng::Vec2f minimum_size = {}, bool with_tape = false,
                                                        bool with_pin = false, float tilt_deg = 0);
    static std::unique_ptr<eng::Button> make_home_button(const std::string& text, int tone = PaperStyle::Tone::GOLD,
                                                         int font_size = 22, eng::Vec2f minimum_size = {});
    static std::unique_ptr<eng::Button> make_icon_button(const std::string& symbol, int tone = PaperStyle::Tone::PAPER,
                                                         int size = 48);
    static std::unique_ptr<eng::PanelContainer> make_badge(const std::string& text, int tone = PaperStyle::Tone::JADE,
                                                           int font_size = 18);
    static std::unique_ptr<eng::Panel> make_tape(float width = 64, float rotation_deg = -3);
    static std::unique_ptr<eng::Panel> make_pin(float size = 24);

    static eng::StyleBox note_box(int tone = PaperStyle::Tone::PAPER_WARM);
    static eng::StyleBox button_box(int tone = PaperStyle::Tone::GOLD, bool pressed = false);
    static eng::StyleBox icon_button_box(int tone = PaperStyle::Tone::PAPER, bool pressed = false);
    static eng::StyleBox badge_box(int tone = PaperStyle::Tone::JADE);
};

}  // namespace lm
