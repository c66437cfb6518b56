// How the window's pixels map to the logical pixels layout works in: one uniform scale fitted to the
// 1280x720 design size (720x1280 for a window taller than wide) over the output pixel size (so HiDPI
// stays sharp), and the logical viewport that scale leaves. Pointer positions from the window are converted here.
#pragma once

#include "engine/core/vec2f.h"

namespace eng {

class ContentScale {
public:
    static constexpr float DESIGN_WIDTH = 1280.0f;
    static constexpr float DESIGN_HEIGHT = 720.0f;

    // Scale 1 over a 1280x720 window.
    ContentScale() = default;
    // window_* in window coordinates (what pointer events use), pixel_* the drawable output size. A side
    // of 0 or less (a minimised window) gives the design size at scale 1.
    static ContentScale fit(int window_width, int window_height, int pixel_width, int pixel_height);

    float scale() const { return _scale; }
    // Logical size of the screen: output pixels / scale.
    Vec2f viewport() const { return _viewport; }
    Vec2f pixel_size() const { return _pixel_size; }
    Vec2f window_size() const { return _window_size; }

    // A point in window coordinates as a logical position; a distance the same way, without offset.
    Vec2f window_to_logical(const Vec2f& point) const { return point * _window_to_logical; }
    // The other way: a logical position as window coordinates (scripted pointer events).
    Vec2f logical_to_window(const Vec2f& point) const { return point / _window_to_logical; }
    // A point given as a fraction of the window (touch events) as a logical position.
    Vec2f normalized_to_logical(const Vec2f& fraction) const { return fraction * _viewport; }

    bool operator==(const ContentScale&) const = default;

private:
    float _scale = 1.0f;
    Vec2f _viewport{DESIGN_WIDTH, DESIGN_HEIGHT};
    Vec2f _pixel_size{DESIGN_WIDTH, DESIGN_HEIGHT};
    Vec2f _window_size{DESIGN_WIDTH, DESIGN_HEIGHT};
    Vec2f _window_to_logical{1.0f, 1.0f};
};

}  // namespace eng
