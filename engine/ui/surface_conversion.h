// Moves pictures across the boundary between engine Images (straight alpha RGBA8, or L8) and Cairo
// ARGB32 surfaces (premultiplied alpha in native-endian 32-bit words). Everything Cairo draws passes here.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/color.h"
#include "engine/core/image.h"
#include "engine/ui/pixel_rect.h"

typedef struct _cairo_surface cairo_surface_t;

namespace eng {

// A Cairo surface reference that releases itself.
using SurfaceRef = std::shared_ptr<cairo_surface_t>;

class SurfaceConversion {
public:
    // Wraps a surface the caller made (takes over its reference); null stays null.
    static SurfaceRef adopt(cairo_surface_t* surface);
    // A new transparent ARGB32 surface, or null when the size is not positive or Cairo refuses it.
    static SurfaceRef make_surface(int width, int height);

    // The image premultiplied, each straight channel multiplied by the tint first (white leaves it as it
    // is, above 1 brightens up to full); L8 becomes opaque grey. Null for an empty image.
    static SurfaceRef to_surface(const Image& image, const Color& tint = Color(1, 1, 1, 1));
    // Converts only `rect` of the image into a surface of the same size made from it before; false when
    // the sizes differ.
    static bool update_surface(cairo_surface_t* surface, const Image& image, const Color& tint, const PixelRect& rect);
    // The surface's pixels as a straight-alpha RGBA8 image (empty for a null or non-ARGB32 surface).
    static Image to_image(cairo_surface_t* surface);
    // Writes the surface's pixels into an existing RGBA8 image of the same size; false otherwise.
    static bool copy_to_image(cairo_surface_t* surface, Image& image);
    // The same for the pixels inside `rect` only.
    static bool copy_to_image(cairo_surface_t* surface, Image& image, const PixelRect& rect);


    // One pixel each way, rounded to nearest. Colours under zero alpha come back black.
    static uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    static void unpremultiply(uint32_t argb, uint8_t out_rgba[4]);
};

}  // namespace eng
