// The floating debug tools of the main screen, shown over the run intro and the run view when the
// command line asks for them: "石头调试" opens the stone debug screen, "新手引导" starts the tutorial
// again, "价值矩阵" switches the value matrix over the processing stone. They sit at the top right on
// the desktop layout and above the bottom edge otherwise.
#pragma once

#include <functional>
#include <string>

#include "engine/core/weak_ref.h"
#include "ui/main_screen_part.h"
#include "ui/screen_context.h"

namespace eng {
class Button;
class Control;
}  // namespace eng

namespace lm {

class DebugToolsPart : public MainScreenPart {
public:
    static constexpr float BUTTON_WIDTH = 96.0f;
    static constexpr float BUTTON_HEIGHT = 52.0f;
    static constexpr float TOP_DESKTOP = 16.0f;
    static constexpr float ABOVE_BOTTOM = 68.0f;
    // Left edge of each button, counted from the screen's right edge.
    static constexpr float SCREEN_LEFT = 112.0f;
    static constexpr float TUTORIAL_LEFT = 220.0f;
    static constexpr float MATRIX_LEFT = 328.0f;

    explicit DebugToolsPart(ScreenContext& context) : _context(context) {}

    void reset_on_route() override;
    void after_view_mounted(bool run_view) override;
    void on_resized() override;

    // Mounts the three buttons, or places them again for the layout when they exist.
    void mount_buttons();
    // The stone debug screen over the whole screen; nothing while one is open.
    void open_debug_screen();
    void restart_tutorial();
    void toggle_value_matrix();

    eng::Button* debug_button() const { return _debug_button.get(); }
    eng::Button* tutorial_debug_button() const { return _tutorial_debug_button.get(); }
    eng::Button* value_matrix_debug_button() const { return _value_matrix_debug_button.get(); }
    eng::Control* debug_screen() const { return _debug_screen.get(); }

private:
    eng::Button* _make_button(const std::string& name, const std::string& text, float left_from_right,
                              std::function<void()> action);
    void _place(eng::Button& button, float left_from_right) const;
    void _paint_value_matrix_button();

    ScreenContext& _context;
    eng::WeakRef<eng::Button> _debug_button;
    eng::WeakRef<eng::Button> _tutorial_debug_button;
    eng::WeakRef<eng::Button> _value_matrix_debug_button;
    eng::WeakRef<eng::Control> _debug_screen;
};

}  // namespace lm
