/*
 * Puts three debug buttons on the main screen and runs their actions. Mounting is repeatable: a
 * button that is still alive is only placed again, while a missing one is created and wired to its
 * action. The part holds its controls through weak references, because the screen they are added
 * to takes ownership. Whether the value matrix shows is kept in the shared context, and the
 * button's look is derived from it.
 */
#include "debug/debug_tools_part.h"

#include <memory>

#include "debug/stone_debug_screen.h"
#include "engine/core/service_registry.h"
#include "engine/ui/button.h"
#include "services/sfx_service.h"
#include "ui/services/audio_sfx_service.h"

namespace lm {

namespace {

constexpr eng::Color TEXT = eng::Color(0.95, 0.95, 0.88);
constexpr eng::Color TEXT_HOVER = eng::Color(1.0, 1.0, 0.7);
constexpr eng::Color TEXT_ON = eng::Color(1.0, 0.9, 0.4);

void play_guide_click() {
    if (auto* sfx = eng::find_service<AudioSfxService>()) sfx->play_guide_click();
}

// Hover is left out, so TEXT_HOVER set in _make_button stays in force whether the button is
// painted on or off.
void paint_text(eng::Button& button, const eng::Color& color) {
    for (const char* state : {"font_color", "font_pressed_color", "font_focus_color"}) {
        button.add_theme_color_override(state, color);
    }
}

}  // namespace

void DebugToolsPart::reset_on_route() {
    // Clearing the references frees no control; it makes the next mount_buttons build new buttons
    // instead of placing the old ones.
    _debug_button.reset();
    _tutorial_debug_button.reset();
    _value_matrix_debug_button.reset();
    _debug_screen.reset();
}

void DebugToolsPart::after_view_mounted(bool run_view) {
    (void)run_view;
    mount_buttons();
}

void DebugToolsPart::on_resized() {
    // A resize before the first mount, or after a route reset, must not bring the buttons up by
    // itself.
    if (_debug_button || _tutorial_debug_button || _value_matrix_debug_button) mount_buttons();
}

// Both side anchors sit on the right edge, so offsets are negative: 112 gives -112 to -16, a 96
// wide button with a 16 margin. The next one, at 220, ends at -124 and leaves a gap of 12. Away
// from the desktop layout the vertical offsets run from -68 to -16. All four anchors are set each
// time, since a resize can switch the layout.
void DebugToolsPart::_place(eng::Button& button, float left_from_right) const {
    button.set_anchor(eng::SIDE_LEFT, 1.0f);
    button.set_anchor(eng::SIDE_RIGHT, 1.0f);
    button.set_offset(eng::SIDE_LEFT, -left_from_right);
    button.set_offset(eng::SIDE_RIGHT, -left_from_right + BUTTON_WIDTH);
    if (_context.is_pc_landscape_viewport()) {
        button.set_anchor(eng::SIDE_TOP, 0.0f);
        button.set_anchor(eng::SIDE_BOTTOM, 0.0f);
        button.set_offset(eng::SIDE_TOP, TOP_DESKTOP);
        button.set_offset(eng::SIDE_BOTTOM, TOP_DESKTOP + BUTTON_HEIGHT);
    } else {
        button.set_anchor(eng::SIDE_TOP, 1.0f);
        button.set_anchor(eng::SIDE_BOTTOM, 1.0f);
        button.set_offset(eng::SIDE_TOP, -ABOVE_BOTTOM);
        button.set_offset(eng::SIDE_BOTTOM, -ABOVE_BOTTOM + BUTTON_HEIGHT);
    }
}

eng::Button* DebugToolsPart::_make_button(const std::string& name, const std::string& text, float left_from_right,
                                          std::function<void()> action) {
    auto button = std::make_unique<eng::Button>(name, text);
    button->set_custom_minimum_size(eng::Vec2f(BUTTON_WIDTH, BUTTON_HEIGHT));
    button->set_z_index(ScreenContext::LAYER_DEBUG_BUTTONS);
    button->set_focus_mode(eng::FocusMode::NONE);
    button->set_font_size(16);
    paint_text(*button, TEXT);
    button->add_theme_color_override("font_hover_color", TEXT_HOVER);
    _place(*button, left_from_right);
    eng::Control& screen = _context.screen();
    button->pressed.connect(screen, std::move(action));
    return screen.add(std::move(button));
}

void DebugToolsPart::mount_buttons() {
    const auto mount = [this](eng::WeakRef<eng::Button>& slot, const char* name, const char* text, float left,
                              std::function<void()> action) {
        // For a live button the action is dropped, as connecting it again would run it twice per
        // press.
        if (eng::Button* b = slot.get()) {
            _place(*b, left);
        } else {
            slot = eng::WeakRef<eng::Button>(_make_button(name, text, left, std::move(action)));
        }
    };
    mount(_debug_button, "DebugStoneButton", "石头\n调试", SCREEN_LEFT, [this] { open_debug_screen(); });
    mount(_tutorial_debug_button, "DebugTutorialButton", "新手\n引导", TUTORIAL_LEFT, [this] { restart_tutorial(); });
    mount(_value_matrix_debug_button, "DebugValueMatrixButton", "价值\n矩阵", MATRIX_LEFT,
          [this] { toggle_value_matrix(); });
    // Needed after mounting, because a new button starts with the "off" text even if the matrix is
    // already visible.
    _paint_value_matrix_button();
}

void DebugToolsPart::_paint_value_matrix_button() {
    eng::Button* button = _value_matrix_debug_button.get();
    if (!button) return;
    const bool on = _context.value_matrix_visible();
    button->set_text(on ? "矩阵\nON" : "价值\n矩阵");
    paint_text(*button, on ? TEXT_ON : TEXT);
}

void DebugToolsPart::open_debug_screen() {
    // Checked before the click sound, so a press while the screen is open does nothing at all.
    if (_debug_screen) return;
    play_guide_click();
    auto screen = std::make_unique<StoneDebugScreen>();
    screen->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    screen->set_z_index(ScreenContext::LAYER_DEBUG_SCREEN);
    // It frees itself when it closes; the weak reference then reads as closed.
    screen->close_requested.connect(_context.screen(), [this] { _debug_screen.reset(); });
    _debug_screen = eng::WeakRef<eng::Control>(_context.screen().add(std::move(screen)));
}

void DebugToolsPart::restart_tutorial() {
    play_guide_click();
    _context.restart_tutorial();
}

void DebugToolsPart::toggle_value_matrix() {
    _context.set_value_matrix_visible(!_context.value_matrix_visible());
    // The label is read back from the context, so it follows the state held there.
    _paint_value_matrix_button();
}

}  // namespace lm
