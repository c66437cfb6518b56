/*
 * Keeps one Cairo picture of a scene tree up to date. Each render first settles the surface's
 * size, then has the damage tracker work out which pixel rectangles changed, and paints either the
 * whole picture or one rectangle at a time. The stale flag links the setters to the renderer: a
 * new output size, background or surface raises it, and the next render then redraws everything.
 * The surface normally draws into a buffer that is shared with the renderer and reused from size
 * to size.
 */
#include "engine/ui/screen_renderer.h"

#include <cairo.h>

#include <cmath>

#include "engine/core/png_codec.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/scene_tree.h"

namespace eng {

ScreenRenderer::ScreenRenderer(SceneTree& tree) : _tree(tree) {}

void ScreenRenderer::set_output(int width, int height, double scale) {
    // Written as !(scale > 0.0) so that a NaN scale also falls back to following the viewport; a
    // plain scale <= 0.0 would let it through.
    _follow_viewport = width <= 0 || height <= 0 || !(scale > 0.0);
    if (_follow_viewport) {
        _scale = 1.0;
        return;
    }
    if (width == _width && height == _height && scale == _scale) return;
    _width = width;
    _height = height;
    _scale = scale;
    _stale = true;
}

void ScreenRenderer::set_background(const Color& color) {
    if (color == _background) return;
    _background = color;
    _stale = true;
}

void ScreenRenderer::_ensure_surface() {
    if (_follow_viewport) {
        const Vec2f v = _tree.viewport_size();
        // Rounded up so that a fractional viewport keeps its last partial pixel: 800.25 gives 801
        // columns.
        const int w = static_cast<int>(std::ceil(v.x));
        const int h = static_cast<int>(std::ceil(v.y));
        if (w != _width || h != _height) {
            _width = w;
            _height = h;
        }
    }
    if (_width < 1 || _height < 1) {
        _surface.reset();
        return;
    }
    if (_surface && cairo_image_surface_get_width(_surface.get()) == _width &&
        cairo_image_surface_get_height(_surface.get()) == _height) {
        return;
    }
    // The old surface goes first because it shares _memory through its user data. Once it is gone
    // the use count can drop to 1, which lets _surface_on_memory draw into the same buffer again.
    _surface.reset();
    _surface = _surface_on_memory();
    if (!_surface) _surface = SurfaceConversion::make_surface(_width, _height);
    _stale = true;
}

SurfaceRef ScreenRenderer::_surface_on_memory() {
    // Cairo tells user data apart by the key's address, so one static key serves every surface.
    static cairo_user_data_key_t memory_key;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, _width);
    if (stride <= 0) return nullptr;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(_height);
    // Memory a surface still holds (someone kept the last picture) is left to it.
    if (!_memory || _memory.use_count() > 1 || _memory->size() < bytes) {
        _memory.reset();
        _memory = std::make_shared<std::vector<unsigned char>>(bytes);
    }
    SurfaceRef surface = SurfaceConversion::adopt(
        cairo_image_surface_create_for_data(_memory->data(), CAIRO_FORMAT_ARGB32, _width, _height, stride));
    if (!surface) return nullptr;
    // Cairo gets its own heap-allocated share of the buffer and deletes it with the surface. A
    // picture someone kept therefore stays readable after _memory has moved on to another buffer.
    auto* hold = new std::shared_ptr<std::vector<unsigned char>>(_memory);
    if (cairo_surface_set_user_data(surface.get(), &memory_key, hold, [](void* p) {
            delete static_cast<std::shared_ptr<std::vector<unsigned char>>*>(p);
        }) != CAIRO_STATUS_SUCCESS) {
        // When attaching fails Cairo does not run the destroy callback, so the share is freed
        // here.
        delete hold;
        return nullptr;
    }
    return surface;
}

bool ScreenRenderer::render(bool force) {
    _ensure_surface();
    if (!_surface) return false;
    if (!force && !_stale && !_tree.needs_redraw()) return false;
    const bool full = force || _stale;
    if (full) _damage.reset();
    _tree.take_redraw_request();
    const std::vector<PixelRect>& rects = _damage.collect(*_tree.root(), _scale, _width, _height);
    _stale = false;
    if (rects.empty()) return false;
    CairoCanvas canvas(_surface.get());
    if (full) {
        canvas.clear(_background);
        _draw(canvas, nullptr);
    } else {
        // Whole-pixel rectangles, each holding every item it meets whose edges Cairo would rasterise
        // differently under a clip: inside them every pixel comes out as a full redraw makes it. One
        // rectangle at a time, since Cairo rasterises the edges of a fill cut by several differently.
        cairo_t* cr = canvas.context();
        for (const PixelRect& r : rects) {
            canvas.begin_damage(r);
            cairo_save(cr);
            // SOURCE replaces the old pixels, alpha included. With the default OVER, a background
            // of alpha 0.5 would leave half of the previous picture showing through.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgba(cr, _background.r, _background.g, _background.b, _background.a);
            cairo_paint(cr);
            cairo_restore(cr);
            _draw(canvas, &r);
            canvas.end_damage();
        }
        if (canvas.unmatched_draws() > 0) {
            // A picture the damage could not redraw exactly: the whole frame instead.
            canvas.clear(_background);
            _draw(canvas, nullptr);
            // Collected again from scratch so that last_damage() reports the whole output rather
            // than the rectangles tried first.
            _damage.reset();
            _damage.collect(*_tree.root(), _scale, _width, _height);
        }
    }
    // Finishes pending Cairo drawing before anyone reads the surface's bytes directly.
    cairo_surface_flush(_surface.get());
    ++_draw_count;
    return true;
}

void ScreenRenderer::_draw(CairoCanvas& canvas, const PixelRect* damaged) {
    if (_scale != 1.0) canvas.push_transform(Transform2D::scaling(Vec2f(static_cast<float>(_scale),
                                                                          static_cast<float>(_scale))));
    if (damaged) {
        _tree.draw_items(canvas, [this, damaged](const CanvasItem& item) { return _damage.touches(item, *damaged); });
    } else {
        _tree.draw_items(canvas, [](const CanvasItem&) { return true; });
    }
    // render() may call this several times on one canvas; a scale of 2 left pushed would become 4
    // on the next rectangle.
    canvas.pop_all();
}

Image ScreenRenderer::image() const { return _surface ? SurfaceConversion::to_image(_surface.get()) : Image(); }

bool ScreenRenderer::write_png(const std::string& path) const {
    const Image picture = image();
    return !picture.empty() && PngCodec::write_file(path, picture);
}

Image ScreenRenderer::render_to_image(SceneTree& tree, const Color& background) {
    tree.layout_now();
    tree.render_pass.emit();
    ScreenRenderer renderer(tree);
    renderer.set_background(background);
    renderer.render(true);
    return renderer.image();
}

}  // namespace eng
