// The stone view's camera: the base stone rectangle that fits the 512:384 stone picture into a view, the
// zoom about an anchor and the pan that place the drawn stone on it, the zoom slider's mapping, and the
// pan clamp centred on a movable default pan. Pure geometry of a view size; StoneView owns one and asks it
// for every rectangle, so mapping never lags behind the camera.
#pragma once

#include <optional>

#include "engine/core/rect2f.h"
#include "engine/core/vec2f.h"

namespace lm {

// What a view hands out and takes back of its camera; a controller keeps one per stone. Both absent is
// the empty state, which changes nothing when applied.
struct ViewCameraState {
    std::optional<double> zoom;  // 0.86..2.7 once applied
    std::optional<eng::Vec2f> pan;  // pixels of the drawn stone's centre off the base rectangle's centre

    bool empty() const { return !zoom && !pan; }
};

class StoneViewCamera {
public:
    static constexpr double VIEWPORT_SAFE_PADDING_PX = 34.0;
    static constexpr double VIEW_ZOOM_DEFAULT = 1.06;
    static constexpr double VIEW_ZOOM_MIN = 0.86;
    static constexpr double VIEW_ZOOM_MAX = 2.7;
    static constexpr double VIEW_ZOOM_SLIDER_MAX = 2.24;  // the slider's top, below the wheel's limit
    static constexpr eng::Vec2f VIEW_DEFAULT_PAN_PX{0.0f, 96.0f};
    static constexpr double VIEW_PAN_EXTRA_MARGIN_PX = 150.0;
    static constexpr double VIEW_PAN_VIEWPORT_RANGE_FACTOR = 0.5;
    static constexpr double STONE_ASPECT_WIDTH = 512.0;
    static constexpr double STONE_ASPECT_HEIGHT = 384.0;

    // Rectangles, in view pixels. The base one is the stone at zoom 1 without pan, centred in the view;
    // the drawn one is the base one scaled by the zoom about its centre and moved by the pan.
    static eng::Rect2f base_stone_rect(eng::Vec2f view_size);
    eng::Rect2f stone_rect(eng::Vec2f view_size) const;

    // State.
    double zoom() const { return _zoom; }
    eng::Vec2f pan() const { return _pan; }
    eng::Vec2f default_pan() const { return _default_pan; }
    bool uses_default() const { return _using_default; }

    // Back to the default camera: default zoom, the current default pan.
    void reset();

    // Zooms to new_zoom (clamped) keeping the stone point under anchor where it is, unless the pan clamp
    // moves the stone. The camera stops being the default.
    void zoom_about(eng::Vec2f view_size, eng::Vec2f anchor, double new_zoom);
    // A pan drag step: adds a non-zero movement, stops being the default, clamps. False for no movement.
    bool pan_by(eng::Vec2f view_size, eng::Vec2f delta);
    // Holds the pan within the allowance around the default pan; nothing while the view is 1 px or less
    // in either direction.
    void clamp_pan(eng::Vec2f view_size);

    // Replaces the default pan. A camera still at its default (or panned exactly to the old default)
    // moves along; answers whether it moved.
    bool offset_default_pan(eng::Vec2f view_size, eng::Vec2f offset);

    ViewCameraState state() const { return ViewCameraState{_zoom, _pan}; }
    // Restores a state (a missing zoom reads as the default, a missing pan as zero) and clamps; answers
    // false for the empty state, which changes nothing.
    bool apply_state(eng::Vec2f view_size, const ViewCameraState& state);

    // The zoom slider: position 0..1 spans VIEW_ZOOM_MIN..VIEW_ZOOM_SLIDER_MAX; zooms above the slider's
    // top read as 1.
    static double zoom_from_slider(double value);
    static double slider_from_zoom(double zoom);
    double slider_value() const { return slider_from_zoom(_zoom); }
    // Zooms to a slider position about the view's centre (the base rectangle's centre without a size).
    void set_zoom_from_slider(eng::Vec2f view_size, double value);

private:
    double _zoom = VIEW_ZOOM_DEFAULT;
    eng::Vec2f _pan;
    eng::Vec2f _default_pan = VIEW_DEFAULT_PAN_PX;
    bool _using_default = true;
};

}  // namespace lm
