/*
 * Builds the tool overlay on the stone and keeps one state, _mode, which says which slider popover
 * is open. A button click goes to toggle_popover, which closes the old popover, builds the new one
 * and calls sync; sync derives all positions and visibility from _mode. Slider moves go straight
 * to the controller or the view that the hooks return at that moment. The caller of build owns the
 * overlay, while this object holds weak references and must outlive the controls, whose handlers
 * capture it. When the overlay is thrown away, forget has to follow.
 */
#include "ui/processing/processing_stone_tools.h"

#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "engine/ui/input_event.h"
#include "engine/ui/texture.h"
#include "engine/ui/texture_rect.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/screen_widgets.h"

namespace lm {

namespace {

// Inside the 46 wide button this leaves 8 free on each side; the drawn lens at 28 leaves 9.
constexpr float ICON_PICTURE_SIZE = 30.0f;
constexpr int ICON_DRAWN_SIZE = 28;
constexpr float SLIDER_STEP = 0.01f;
constexpr int SLIDER_LABEL_FONT_SIZE = 16;
constexpr float SLIDER_LABEL_HEIGHT = 18.0f;
// Drawn when the brush picture cannot be read.
constexpr const char* BRUSH_FALLBACK_SYMBOL = "✎";

// Loads the picture on the first call and keeps the result for the whole run. A failed load is
// kept as well, as a null texture, so the warning is logged once and callers must test is_null().
const eng::Texture& brush_icon() {
    static std::optional<eng::Texture> texture;
    if (!texture) {
        texture = eng::Texture::load(ProcessingStoneTools::BRUSH_ICON_PATH);
        if (texture->is_null()) {
            eng::Log::warning(eng::Log::format("[Processing] Picture missing: %s", ProcessingStoneTools::BRUSH_ICON_PATH));
        }
    }
    return *texture;
}

// Anchored to the top-right corner of its parent, from left to right and top to bottom.
void place_from_top_right(eng::Control& control, float left, float right, float top, float bottom) {
    // With both side anchors at 1, left and right count from the parent's right edge and are
    // negative inside it. The button row gets -112 and -12, so it stays 100 wide whatever the
    // parent's width.
    control.set_anchor(eng::SIDE_LEFT, 1.0f);
    control.set_anchor(eng::SIDE_RIGHT, 1.0f);
    control.set_anchor(eng::SIDE_TOP, 0.0f);
    control.set_anchor(eng::SIDE_BOTTOM, 0.0f);
    control.set_offset(eng::SIDE_LEFT, left);
    control.set_offset(eng::SIDE_RIGHT, right);
    control.set_offset(eng::SIDE_TOP, top);
    control.set_offset(eng::SIDE_BOTTOM, bottom);
}

}  // namespace

float ProcessingStoneTools::popover_left(int mode) {
    const float index = mode == VIEW_ZOOM ? 1.0f : 0.0f;
    // The row starts 112 left of the edge, so the brush button's centre is at -112 + 23 = -89 and
    // the zoom button's at -89 + 54 = -35.
    const float centre = -MARGIN - button_row_width() + BUTTON_SIZE * 0.5f + index * (BUTTON_SIZE + BUTTON_GAP);
    // Half the popover is 28: the brush one starts at -117. The zoom one would start at -63 and
    // end at -7, inside the margin, so the limit of -68 wins and it sits 5 left of its button's
    // centre.
    return std::min(centre - POPOVER_WIDTH * 0.5f, -(MARGIN + POPOVER_WIDTH));
}

std::unique_ptr<eng::Button> ProcessingStoneTools::_tool_button(const char* tooltip, int mode) {
    const bool brush = mode == BRUSH;
    const bool picture = brush && !brush_icon().is_null();
    // The symbol becomes the button's text only when the brush picture is missing; in that case no
    // icon child is added below.
    auto button = _widgets.make_icon_button(brush && !picture ? BRUSH_FALLBACK_SYMBOL : "", PaperStyle::Tone::PAPER,
                                            static_cast<int>(BUTTON_SIZE), [this, mode] { toggle_popover(mode); });
    button->set_tooltip_text(tooltip);
    button->set_custom_minimum_size(eng::Vec2f(BUTTON_SIZE, BUTTON_SIZE));
    button->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    button->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    std::unique_ptr<eng::Control> icon;
    if (picture) {
        auto image = std::make_unique<eng::TextureRect>("StoneViewBrushIconImage");
        image->set_texture(brush_icon());
        image->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        image->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
        image->set_custom_minimum_size(eng::Vec2f(ICON_PICTURE_SIZE, ICON_PICTURE_SIZE));
        icon = std::move(image);
    } else if (!brush) {
        icon = IconSvg::make(IconSvg::Kind::LENS, ICON_DRAWN_SIZE);
    }
    if (icon) {
        const eng::Vec2f size = icon->custom_minimum_size();
        // The icon lies on top of the button, so it must let the pointer through for the click to
        // reach the button.
        icon->set_mouse_filter(eng::MouseFilter::IGNORE);
        icon->set_anchors_preset(eng::LayoutPreset::CENTER, false);
        // Offsets of half the size around the centre anchor: a 30 wide picture runs from -15 to
        // 15.
        icon->set_offset(eng::SIDE_LEFT, -size.x * 0.5f);
        icon->set_offset(eng::SIDE_RIGHT, size.x * 0.5f);
        icon->set_offset(eng::SIDE_TOP, -size.y * 0.5f);
        icon->set_offset(eng::SIDE_BOTTOM, size.y * 0.5f);
        button->add(std::move(icon));
    }
    return button;
}

std::unique_ptr<eng::Control> ProcessingStoneTools::build(std::unique_ptr<eng::Control> summary) {
    auto overlay = std::make_unique<eng::Control>("StoneViewToolOverlay");
    overlay->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    overlay->set_mouse_filter(eng::MouseFilter::IGNORE);
    overlay->set_z_index(OVERLAY_LAYER);
    // Set before sync() at the end, which does nothing without an overlay. Ownership passes to the
    // caller on return.
    _overlay = eng::WeakRef<eng::Control>(overlay.get());
    _mode = NONE;

    auto* dismiss = overlay->make_child<eng::Control>("StoneViewToolDismissLayer");
    dismiss->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    dismiss->set_mouse_filter(eng::MouseFilter::STOP);
    // The dismiss layer sits at 1, under the buttons at 3 and the popover at 4. The buttons
    // therefore stay usable while it is visible, and pressing the other one switches popovers
    // directly.
    dismiss->set_z_index(1);
    dismiss->set_visible(false);
    dismiss->gui_input.connect(*dismiss, [this](const eng::InputEvent& event) { _on_dismiss_input(event); });
    _dismiss_layer = eng::WeakRef<eng::Control>(dismiss);

    auto* row = overlay->make_child<eng::HBoxContainer>("StoneViewToolButtons");
    row->set_separation(static_cast<int>(BUTTON_GAP));
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    row->set_z_index(3);
    _button_row = eng::WeakRef<eng::HBoxContainer>(row);
    eng::Button* brush = row->add(_tool_button("笔刷大小", BRUSH));
    brush->set_name("TutorialTargetBrushTool");
    eng::Button* zoom = row->add(_tool_button("视角大小", VIEW_ZOOM));
    zoom->set_name("StoneViewZoomToolButton");

    if (summary) _summary = eng::WeakRef<eng::Control>(overlay->add(std::move(summary)));
    sync();
    return overlay;
}

std::unique_ptr<eng::PanelContainer> ProcessingStoneTools::_build_popover(int mode) {
    auto panel = std::make_unique<eng::PanelContainer>("StoneViewToolPopover");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_WARM, 3, 10);
    // Side margins of 7 leave 42 of the popover's 56 for the 36 wide slider. In height, 20 of
    // margins, 36 of labels, 4 of gaps and the slider's minimum of 114 make 174 of the 176.
    box.content_margin[eng::SIDE_LEFT] = 7;
    box.content_margin[eng::SIDE_RIGHT] = 7;
    box.content_margin[eng::SIDE_TOP] = 10;
    box.content_margin[eng::SIDE_BOTTOM] = 10;
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    panel->set_mouse_filter(eng::MouseFilter::STOP);
    panel->set_z_index(4);

    const bool brush = mode == BRUSH;
    auto* column = panel->make_child<eng::VBoxContainer>(brush ? "TutorialTargetBrushSlider" : "StoneViewZoomSliderColumn");
    column->set_separation(2);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto label = [column](const char* text) {
        eng::Label* l = column->add(PaperLabel::make(text, SLIDER_LABEL_FONT_SIZE, PaperStyle::INK_SOFT, PaperLabel::Layout::CENTRED));
        l->set_custom_minimum_size(eng::Vec2f(SLIDER_MIN_WIDTH, SLIDER_LABEL_HEIGHT));
    };
    label("大");
    auto* slider = column->make_child<eng::VSlider>(brush ? "StoneViewBrushSlider" : "StoneViewZoomSlider");
    slider->set_min(0.0);
    slider->set_max(1.0);
    slider->set_step(SLIDER_STEP);
    slider->set_custom_minimum_size(eng::Vec2f(SLIDER_MIN_WIDTH, SLIDER_MIN_HEIGHT));
    slider->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    slider->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    label("小");

    if (brush) {
        StoneOperationController* ops = _hooks.stone_ops ? _hooks.stone_ops() : nullptr;
        // The starting value is set without a signal and before the handler is connected, so
        // opening the popover does not change the brush. Without a controller the slider starts at
        // 0.
        slider->set_value_no_signal(ops ? ops->brush_slider_value() : 0.0);
        slider->value_changed.connect(*slider, [this](double value) {
            // Moves made to follow the brush stop here; otherwise they would be written back to
            // the brush as if the user had made them.
            if (_hooks.brush_slider_syncing && _hooks.brush_slider_syncing()) return;
            // Both hooks are asked again at each move instead of keeping the pointer from build
            // time, which could be stale by then.
            StoneOperationController* now = _hooks.stone_ops ? _hooks.stone_ops() : nullptr;
            if (!now || !(_hooks.stone_view && _hooks.stone_view())) return;
            now->set_brush_from_slider(value);
            if (_hooks.brush_slider_changed) _hooks.brush_slider_changed(value);
        });
        _brush_slider = eng::WeakRef<eng::Slider>(slider);
    } else {
        StoneView* view = _hooks.stone_view ? _hooks.stone_view() : nullptr;
        slider->set_value_no_signal(view ? view->view_zoom_slider_value() : 0.0);
        slider->value_changed.connect(*slider, [this](double value) {
            if (StoneView* now = _hooks.stone_view ? _hooks.stone_view() : nullptr) now->set_view_zoom_from_slider(value);
        });
        _view_zoom_slider = eng::WeakRef<eng::Slider>(slider);
    }
    return panel;
}

void ProcessingStoneTools::toggle_popover(int mode) {
    if (mode == _mode) {
        close_popover();
        return;
    }
    // Has to come before _build_popover: it resets the slider references that the build fills in.
    // On a switch between tools popover_changed therefore runs twice, first with popover_mode() at
    // NONE, then with the new mode.
    close_popover();
    _mode = mode;
    std::unique_ptr<eng::PanelContainer> popover = _build_popover(mode);
    if (eng::Control* overlay_now = overlay()) _popover = eng::WeakRef<eng::PanelContainer>(overlay_now->add(std::move(popover)));
    sync();
    if (_hooks.popover_changed) _hooks.popover_changed();
}

void ProcessingStoneTools::close_popover() {
    // Read before the reference is reset, so that closing when nothing is open does not call the
    // hook.
    const bool was_open = popover() != nullptr;
    if (eng::PanelContainer* open = popover()) {
        // Out of input and drawing now, destroyed at the end of the frame: never two popovers at once.
        open->set_visible(false);
        open->queue_free();
    }
    _popover.reset();
    _brush_slider.reset();
    _view_zoom_slider.reset();
    _mode = NONE;
    sync();
    if (was_open && _hooks.popover_changed) _hooks.popover_changed();
}

void ProcessingStoneTools::sync() {
    if (!overlay()) return;
    const float row_width = button_row_width();
    const float top = top_offset();
    if (eng::HBoxContainer* row = eng::alive(_button_row)) {
        place_from_top_right(*row, -(MARGIN + row_width), -MARGIN, top, top + BUTTON_SIZE);
    }
    if (eng::Control* summary = eng::alive(_summary)) {
        const bool wanted = _hooks.summary_active && _hooks.summary_active();
        // The summary runs from 66 to 160 below the top and a popover from 64 to 240, so they
        // would overlap; the summary gives way while a popover is open.
        summary->set_visible(wanted && _mode == NONE);
        float width = 136.0f;
        const float overlay_width = overlay()->size().x;
        // A width of 1 or less means the overlay has no layout yet, and 136 stands. Otherwise 12
        // stays free on each side, but the summary is never narrower than the button row: an
        // overlay of 140 gives 116, one of 110 gives 100. Nothing here follows a resize, so sync()
        // must be called again after one.
        if (overlay_width > 1.0f) width = std::min(width, std::max(row_width, overlay_width - 24.0f));
        const float summary_top = top + BUTTON_SIZE + SUMMARY_GAP;
        place_from_top_right(*summary, -(MARGIN + width), -MARGIN, summary_top, summary_top + 94.0f);
    }
    if (eng::Control* dismiss = eng::alive(_dismiss_layer)) dismiss->set_visible(_mode != NONE);
    if (eng::PanelContainer* open = popover()) {
        const float left = popover_left(_mode);
        place_from_top_right(*open, left, left + POPOVER_WIDTH, popover_top(), popover_top() + POPOVER_HEIGHT);
    }
}

void ProcessingStoneTools::_on_dismiss_input(const eng::InputEvent& event) {
    // Other events do not close the popover, though the layer's STOP filter still receives them.
    if (!event.is_primary_press()) return;
    close_popover();
    // Looked up again because close_popover runs the caller's hook, which may have dropped the
    // overlay.
    if (eng::Control* dismiss = eng::alive(_dismiss_layer)) dismiss->accept_event();
}

// Destroys nothing and calls no hook. Setting _mode to NONE matters for the next overlay: a stale
// mode would make the first click on that tool close instead of open.
void ProcessingStoneTools::forget() {
    _overlay.reset();
    _dismiss_layer.reset();
    _button_row.reset();
    _summary.reset();
    _popover.reset();
    _brush_slider.reset();
    _view_zoom_slider.reset();
    _mode = NONE;
}

}  // namespace lm
