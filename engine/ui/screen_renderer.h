// Draws a whole scene tree into an image in memory: the picture the window presents, headless runs,
// screenshots and pixel tests. It redraws only when something on screen changed since the last render,
// and then only the rectangles that changed (the rest of the picture is kept).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/image.h"
#include "engine/ui/damage_tracker.h"
#include "engine/ui/surface_conversion.h"

namespace eng {

class CairoCanvas;
class SceneTree;

class ScreenRenderer {
public:
    explicit ScreenRenderer(SceneTree& tree);

    // Output size in pixels and the scale from logical pixels to output pixels (the content scale).
    // Zero or negative sizes follow the tree's viewport at scale 1.
    void set_output(int width, int height, double scale);
    int width() const { return _width; }
    int height() const { return _height; }
    double scale() const { return _scale; }

    // Filled under everything each redraw.
    void set_background(const Color& color);

    // Draws what changed when the tree asked for a redraw; the whole picture when the output changed or
    // when forced. Answers whether it drew (a request that changed no pixel draws nothing).
    bool render(bool force = false);
    int64_t draw_count() const { return _draw_count; }
    // The rectangles the last render drew again (the whole output after a full redraw).
    const std::vector<PixelRect>& last_damage() const { return _damage.rects(); }
    PixelRect last_damage_bounds() const { return _damage.bounds(); }

    // The last picture (premultiplied, as Cairo keeps it) and as a straight-alpha image.
    cairo_surface_t* surface() const { return _surface.get(); }
    Image image() const;
    bool write_png(const std::string& path) const;

    // One-shot: lays the tree out, runs the render-target pass and draws the viewport into an image.
    static Image render_to_image(SceneTree& tree, const Color& background = Color(0, 0, 0, 1));

private:
    void _ensure_surface();
    SurfaceRef _surface_on_memory();
    // The tree into the canvas: every item, or the items meeting one changed rectangle.
    void _draw(CairoCanvas& canvas, const PixelRect* damaged);

    SceneTree& _tree;
    int _width = 0;
    int _height = 0;
    double _scale = 1.0;
    bool _follow_viewport = true;
    Color _background{0, 0, 0, 1};
    SurfaceRef _surface;
    // The memory of the largest picture so far: a window resized back and forth draws into it at every
    // size instead of faulting in new pages each time. Each surface made on it holds it too.
    std::shared_ptr<std::vector<unsigned char>> _memory;
    DamageTracker _damage;
    bool _stale = true;
    int64_t _draw_count = 0;
};

}  // namespace eng
