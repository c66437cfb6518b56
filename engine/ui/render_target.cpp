/*
 * Draws a node subtree into a Cairo surface and publishes the result as a texture. Three pictures
 * are kept in step: the live surface being drawn on, a copy of it as last published, and the
 * texture's image. Entering the tree connects to the render pass, which calls render_now() when an
 * update is pending. That renders pending inner targets, clears if told to, draws the subtree and
 * calls _publish(), which compares the live surface with the copy and converts only the differing
 * rectangle. Resizing or changing the background publishes too, without drawing the content.
 */
#include "engine/ui/render_target.h"

#include <cairo.h>

#include <cstring>

#include "engine/ui/cairo_canvas.h"
#include "engine/ui/frame_damage.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/texture_surface_cache.h"

namespace eng {

namespace {

int side(int v) { return v < 1 ? 1 : (v > RenderTarget::MAX_SIDE ? RenderTarget::MAX_SIDE : v); }

}  // namespace

RenderTarget::RenderTarget(std::string name, int width, int height) : RenderTarget(std::move(name), width, height, false) {}

RenderTarget::RenderTarget(std::string name, int width, int height, bool transparent)
    : Node(std::move(name)),
      _width(side(width)),
      _height(side(height)),
      _transparent(transparent),
      _texture(Texture::create(nullptr)) {
    // The texture gets a picture right away, so it can be used before the first render.
    _allocate();
}

std::unique_ptr<RenderTarget> RenderTarget::make_on_demand(std::string name, int width, int height, bool transparent,
                                                           ClearMode clear) {
    // Made with its background at once: a fresh target is allocated, cleared and published only once.
    std::unique_ptr<RenderTarget> target(new RenderTarget(std::move(name), width, height, transparent));
    target->set_clear_mode(clear);
    target->set_update_mode(UpdateMode::DISABLED);
    return target;
}

RenderTarget::~RenderTarget() {
    // The signal pointer is set only between entering and leaving the tree, so a target outside it
    // has nothing to disconnect.
    if (_pass_signal) _pass_signal->disconnect(_pass_connection);
}

void RenderTarget::set_size(int width, int height) {
    width = side(width);
    height = side(height);
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    _allocate();
}

void RenderTarget::set_transparent_background(bool transparent) {
    if (transparent == _transparent) return;
    _transparent = transparent;
    // This wipes whatever was drawn; the content returns only with the next render.
    _clear_surface();
    _publish();
}

void RenderTarget::_allocate() {
    _surface = SurfaceConversion::make_surface(_width, _height);
    // A new surface is transparent black already.
    if (_transparent) {
        _blank = true;
    } else {
        _clear_surface();
    }
    _publish();
}

void RenderTarget::_clear_surface() {
    if (!_surface) return;
    cairo_t* cr = cairo_create(_surface.get());
    // SOURCE replaces the pixels including their alpha. With Cairo's default operator, painting a
    // fully transparent colour would leave the old picture in place.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, _transparent ? 0.0 : 1.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    _blank = true;
}

void RenderTarget::_publish() {
    if (!_surface) return;
    // Cairo must finish pending drawing before the pixels are read directly.
    cairo_surface_flush(_surface.get());
    // Only what differs from the last published picture is converted, and the texture says where that is,
    // so materials reading the output shade that part again and nothing else.
    auto previous = _texture.image();
    // Comparing needs an earlier copy and an image of the same size; after a resize the whole
    // picture counts as changed.
    const bool comparable = _published && previous && previous->width() == _width && previous->height() == _height;
    PixelRect changed = PixelRect::of_size(_width, _height);
    if (comparable) {
        cairo_surface_flush(_published.get());
        changed = FrameDamage::changed_rect(
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(_published.get())),
            cairo_image_surface_get_stride(_published.get()),
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(_surface.get())),
            cairo_image_surface_get_stride(_surface.get()), _width, _height);
    }
    if (comparable && changed.empty()) {
        // An identical picture keeps the same image and passes an empty rectangle, so nothing is
        // converted or copied.
        _texture.set_image(previous, changed);
    } else {
        // The update goes into a new image that starts from the previous one, so holders of the
        // old image keep an unchanged picture.
        auto image = comparable ? std::make_shared<Image>(*previous)
                                : std::make_shared<Image>(_width, _height, PixelFormat::RGBA8);
        // New images and surfaces start transparent black: a clear transparent target has nothing to copy.
        const bool clear_copy = !comparable && _blank && _transparent;
        if (!clear_copy) SurfaceConversion::copy_to_image(_surface.get(), *image, changed);
        _texture.set_image(std::move(image), changed);
        // Hand a copy of the drawing to the surface cache, so drawing the output needs no conversion back;
        // the live surface keeps changing in later renders. A copy only this target and the cache hold
        // is brought up to date where the picture changed.
        const int stride = cairo_image_surface_get_stride(_surface.get());
        // With a further holder the copy is left alone and a new one is made below. The strides
        // must match because one byte offset serves both surfaces.
        if (comparable && _published.use_count() <= 2 && cairo_image_surface_get_stride(_published.get()) == stride) {
            // Byte offset of the rectangle's first pixel, at 4 bytes each: x 10, y 2 and a stride
            // of 400 give 2 * 400 + 10 * 4 = 840.
            const size_t at = static_cast<size_t>(changed.y) * stride + static_cast<size_t>(changed.x) * 4;
            for (int y = 0; y < changed.height; ++y) {
                const size_t row = at + static_cast<size_t>(y) * stride;
                std::memcpy(cairo_image_surface_get_data(_published.get()) + row,
                            cairo_image_surface_get_data(_surface.get()) + row, static_cast<size_t>(changed.width) * 4);
            }
            // Cairo has to be told about pixels written behind its back.
            cairo_surface_mark_dirty_rectangle(_published.get(), changed.x, changed.y, changed.width, changed.height);
            TextureSurfaceCache::shared().put(_texture, _published);
            if (SceneTree* t = tree()) t->_mark_redraw();
            return;
        }
        SurfaceRef copy = SurfaceConversion::make_surface(_width, _height);
        if (copy && !clear_copy) {
            cairo_surface_flush(copy.get());
            // Equal strides allow one block copy of all rows with their padding; otherwise Cairo
            // paints the picture across.
            if (cairo_image_surface_get_stride(copy.get()) == stride) {
                std::memcpy(cairo_image_surface_get_data(copy.get()), cairo_image_surface_get_data(_surface.get()),
                            static_cast<size_t>(stride) * static_cast<size_t>(_height));
                cairo_surface_mark_dirty(copy.get());
            } else {
                cairo_t* cr = cairo_create(copy.get());
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_set_source_surface(cr, _surface.get(), 0, 0);
                cairo_paint(cr);
                cairo_destroy(cr);
            }
        }
        // If no copy could be made, the cache gets nothing and the next publish treats the whole
        // picture as changed.
        _published = copy;
    }
    if (_published) TextureSurfaceCache::shared().put(_texture, _published);
    if (SceneTree* t = tree()) t->_mark_redraw();
}

void RenderTarget::render_now() {
    if (_rendering || !_surface) return;  // a target inside its own content draws nothing of itself
    _rendering = true;
    // Turned off before drawing, so an update requested while the content is drawn stays pending
    // for a later pass.
    _update_mode = UpdateMode::DISABLED;
    // Inner targets go first, so that this picture shows their new output and not the previous
    // one.
    _render_pending_inside(*this);
    if (_clear_mode == ClearMode::ALWAYS) _clear_surface();
    {
        // The scope ends the canvas before the surface is flushed and compared.
        CairoCanvas canvas(_surface.get());
        SceneTree::draw_subtree(*this, canvas);
        canvas.pop_all();
    }
    cairo_surface_flush(_surface.get());
    // Must precede _publish(), which may skip copying pixels while the surface is marked blank.
    _blank = false;
    ++_render_count;
    _publish();
    _rendering = false;
}

// Walks down the tree but stops at a pending target, since its own render_now() handles what lies
// inside it. Targets that are not pending are still searched for pending ones below them.
void RenderTarget::_render_pending_inside(Node& node) {
    for (Node* child : node.children()) {
        auto* inner = dynamic_cast<RenderTarget*>(child);
        if (inner && inner->_update_mode == UpdateMode::ONCE) {
            inner->render_now();
        } else {
            _render_pending_inside(*child);
        }
    }
}

void RenderTarget::_on_render_pass() {
    if (_update_mode == UpdateMode::ONCE) render_now();
}

void RenderTarget::_enter_tree() {
    // The pointer is kept so that disconnecting does not depend on tree().
    _pass_signal = &tree()->render_pass;
    _pass_connection = _pass_signal->connect(*this, [this] { _on_render_pass(); });
}

void RenderTarget::_exit_tree() {
    if (_pass_signal) _pass_signal->disconnect(_pass_connection);
    // Reset so that the destructor does not disconnect a second time.
    _pass_signal = nullptr;
    _pass_connection = 0;
}

}  // namespace eng
