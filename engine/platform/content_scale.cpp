#include "engine/platform/content_scale.h"

namespace eng {

ContentScale ContentScale::fit(int window_width, int window_height, int pixel_width, int pixel_height) {
    ContentScale out;
    if (window_width <= 0 || window_height <= 0 || pixel_width <= 0 || pixel_height <= 0) return out;
    const float pw = static_cast<float>(pixel_width);
    const float ph = static_cast<float>(pixel_height);
    // A window taller than wide fits the design turned on its side, so portrait layouts keep readable
    // text instead of shrinking a 1280-wide page into a narrow window.
    const bool portrait = ph > pw;
    const float sx = pw / (portrait ? DESIGN_HEIGHT : DESIGN_WIDTH);
    const float sy = ph / (portrait ? DESIGN_WIDTH : DESIGN_HEIGHT);
    out._scale = sx < sy ? sx : sy;
    out._pixel_size = Vec2f(pw, ph);
    out._window_size = Vec2f(static_cast<float>(window_width), static_cast<float>(window_height));
    out._viewport = out._pixel_size / out._scale;
    // Window coordinates -> output pixels (HiDPI factor) -> logical pixels.
    out._window_to_logical = Vec2f(pw / out._window_size.x, ph / out._window_size.y) / out._scale;
    return out;
}

}  // namespace eng
