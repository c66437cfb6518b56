// The two tools over the top right of the processing stone panel: brush size and view zoom, each a
// square button that opens a slider popover below it. While a popover is open a layer over the stone
// catches the next tap and closes it, so that tap neither scratches nor moves a mould. The overlay also
// places the selection summary under the buttons. All of it is rebuilt with the panel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/weak_ref.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/slider.h"

namespace eng {
struct InputEvent;
}

namespace lm {

class ScreenWidgets;
class StoneOperationController;
class StoneView;

class ProcessingStoneTools {
public:
    enum Popover : int { NONE = 0, BRUSH = 1, VIEW_ZOOM = 2 };

    static constexpr float BUTTON_SIZE = 46.0f;
    static constexpr float BUTTON_GAP = 8.0f;
    static constexpr float MARGIN = 12.0f;
    static constexpr float POPOVER_WIDTH = 56.0f;
    static constexpr float POPOVER_HEIGHT = 176.0f;
    static constexpr float POPOVER_GAP = 6.0f;
    static constexpr float SUMMARY_GAP = 8.0f;
    static constexpr float SLIDER_MIN_WIDTH = 36.0f;
    static constexpr float SLIDER_MIN_HEIGHT = POPOVER_HEIGHT - 62.0f;
    static constexpr int OVERLAY_LAYER = 80;
    static constexpr const char* BRUSH_ICON_PATH = "assets/ui/icons/brush_pen.png";

    // Where things sit, from the overlay's top-right corner (x negative to the left of its right edge).
    static float button_row_width() { return 2.0f * BUTTON_SIZE + BUTTON_GAP; }
    static float top_offset() { return MARGIN; }
    // The left edge of the popover of a tool (BRUSH or VIEW_ZOOM): under its button's centre, but never
    // nearer than the margin to the right edge.
    static float popover_left(int mode);
    static float popover_top() { return MARGIN + BUTTON_SIZE + POPOVER_GAP; }

    struct Hooks {
        std::function<StoneOperationController*()> stone_ops;
        std::function<StoneView*()> stone_view;
        // Whether the selection summary is wanted now (craft mode with a selected mould).
        std::function<bool()> summary_active;
        // After the brush followed a move of its slider.
        std::function<void(double)> brush_slider_changed;
        // True while the slider is being moved to follow the brush: the move is ignored.
        std::function<bool()> brush_slider_syncing;
        // After a popover opened or closed.
        std::function<void()> popover_changed;
    };

    ProcessingStoneTools(const ScreenWidgets& widgets, Hooks hooks) : _widgets(widgets), _hooks(std::move(hooks)) {}

    // The overlay filling the stone's holder, with the summary placed in it (summary may be null).
    std::unique_ptr<eng::Control> build(std::unique_ptr<eng::Control> summary);
    void toggle_popover(int mode);
    void close_popover();
    // Places the buttons, the summary and the popover; nothing without an overlay.
    void sync();
    // The rebuild threw the overlay away.
    void forget();

    int popover_mode() const { return _mode; }
    eng::Control* overlay() const { return eng::alive(_overlay); }
    eng::PanelContainer* popover() const { return eng::alive(_popover); }
    eng::Slider* brush_slider() const { return eng::alive(_brush_slider); }
    eng::Slider* view_zoom_slider() const { return eng::alive(_view_zoom_slider); }

private:
    std::unique_ptr<eng::Button> _tool_button(const char* tooltip, int mode);
    std::unique_ptr<eng::PanelContainer> _build_popover(int mode);
    void _on_dismiss_input(const eng::InputEvent& event);

    const ScreenWidgets& _widgets;
    Hooks _hooks;
    int _mode = NONE;
    eng::WeakRef<eng::Control> _overlay;
    eng::WeakRef<eng::Control> _dismiss_layer;
    eng::WeakRef<eng::HBoxContainer> _button_row;
    eng::WeakRef<eng::Control> _summary;
    eng::WeakRef<eng::PanelContainer> _popover;
    eng::WeakRef<eng::Slider> _brush_slider;
    eng::WeakRef<eng::Slider> _view_zoom_slider;
};

}  // namespace lm
