/*
 * Bridges Cairo's pixel memory and the engine's pictures: callers draw through the context, then
 * read pixels back. Colours are premultiplied by alpha inside Cairo and straight in an eng::Image,
 * so each crossing converts them. Cairo may hold drawing back, so pixel memory is flushed before
 * it is touched and marked dirty after a direct write.
 */
#include "cairo_surface.h"

#include <cairo.h>

#include <cstring>

namespace art {

CairoSurface::CairoSurface(int64_t width, int64_t height, Kind kind) : _width(width), _height(height), _kind(kind) {
    _surface = cairo_image_surface_create(kind == Kind::A8 ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32,
                                          static_cast<int>(width), static_cast<int>(height));
    _cr = cairo_create(_surface);
}

CairoSurface::CairoSurface(const eng::Image& picture)
    : CairoSurface(picture.width(), picture.height(), Kind::ARGB32) {
    const eng::Image rgba = picture.converted(eng::PixelFormat::RGBA8);
    cairo_surface_flush(_surface);
    unsigned char* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    for (int64_t y = 0; y < _height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int64_t x = 0; x < _width; ++x) {
            const eng::Rgba8 p = rgba.get_pixel(x, y);
            // Premultiplies with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            auto pre = [&](uint8_t c) { return static_cast<uint32_t>((c * p.a + 127) / 255); };
            row[x] = (static_cast<uint32_t>(p.a) << 24) | (pre(p.r) << 16) | (pre(p.g) << 8) | pre(p.b);
        }
    }
    // Without this Cairo could go on using state it cached before the pixels were written.
    cairo_surface_mark_dirty(_surface);
}

CairoSurface::~CairoSurface() {
    cairo_destroy(_cr);
    cairo_surface_destroy(_surface);
}

double CairoSurface::coverage(int64_t x, int64_t y) const {
    // Guards the raw pointer arithmetic below, which has no bounds check.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0.0;
    cairo_surface_flush(_surface);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    // A8 holds one byte per pixel, but rows are stride bytes apart, which can exceed the width.
    if (_kind == Kind::A8) return data[y * stride + x] / 255.0;
    const uint32_t px = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    return static_cast<double>(px >> 24) / 255.0;
}

eng::Image CairoSurface::to_rgba() const {
    eng::Image out(_width, _height, eng::PixelFormat::RGBA8);
    cairo_surface_flush(_surface);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    for (int64_t y = 0; y < _height; ++y) {
        for (int64_t x = 0; x < _width; ++x) {
            if (_kind == Kind::A8) {
                // An A8 surface has no colour, so its coverage becomes the alpha of plain white.
                out.set_pixel(x, y, eng::Rgba8{255, 255, 255, data[y * stride + x]});
                continue;
            }
            const uint32_t px = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
            const uint32_t a = px >> 24;
            auto un = [&](uint32_t c) {
                // Alpha 0 would divide by zero and yields black instead. Rounding loses a little:
                // 200 at alpha 128 was stored as 100 and comes back as 199.
                return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
            };
            out.set_pixel(x, y, eng::Rgba8{un((px >> 16) & 255), un((px >> 8) & 255), un(px & 255),
                                           static_cast<uint8_t>(a)});
        }
    }
    return out;
}

}  // namespace art
