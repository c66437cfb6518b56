// An owned Cairo image surface for the art bakers and the contact sheets: shapes are drawn with Cairo
// and read back as coverage or as straight-alpha RGBA pictures.
#pragma once

#include <cstdint>

#include "engine/core/image.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace art {

class CairoSurface {
public:
    enum class Kind { A8, ARGB32 };

    // A cleared (fully transparent) surface with its own drawing context.
    CairoSurface(int64_t width, int64_t height, Kind kind);
    // An ARGB32 surface holding the picture (straight alpha turned premultiplied).
    explicit CairoSurface(const eng::Image& picture);
    ~CairoSurface();
    CairoSurface(const CairoSurface&) = delete;
    CairoSurface& operator=(const CairoSurface&) = delete;

    int64_t width() const { return _width; }
    int64_t height() const { return _height; }
    cairo_t* cr() const { return _cr; }
    cairo_surface_t* surface() const { return _surface; }

    // Alpha of a pixel, 0..1 (both kinds); 0 outside the surface.
    double coverage(int64_t x, int64_t y) const;
    // The surface as 8-bit RGBA with straight alpha.
    eng::Image to_rgba() const;

private:
    int64_t _width = 0;
    int64_t _height = 0;
    Kind _kind = Kind::A8;
    cairo_surface_t* _surface = nullptr;
    cairo_t* _cr = nullptr;
};

}  // namespace art
