/*
 * Converts pixels row by row through two per-pixel formulas, premultiply and unpremultiply, that
 * work on 32-bit words with alpha in the top byte. Images become surfaces through to_surface,
 * which allocates and then hands the filling to update_surface; the way back runs from to_image
 * through copy_to_image. Both directions check format and size first, clip the rectangle, and
 * flush Cairo before touching its memory. Nothing is kept between calls, so the pixels live only
 * in the image and surface passed in or returned.
 */
#include "engine/ui/surface_conversion.h"

#include <cairo.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

namespace {

inline uint32_t mul_div255(uint32_t c, uint32_t a) {
    // Exact round(c * a / 255) for c, a in 0..255.
    const uint32_t t = c * a + 128;
    // Adding t / 256 back in turns the division by 256 into one by 255. For c = 200 and a = 128, t
    // is 25728, and (25728 + 100) >> 8 gives 100, the rounding of 100.39.
    return (t + (t >> 8)) >> 8;
}

// Tints above 1 brighten, up to full intensity.
inline uint8_t tint_byte(uint8_t v, double factor) {
    // Written as a negation so that a NaN factor also gives 0 instead of reaching the cast below.
    if (!(factor > 0.0)) return 0;
    const double t = static_cast<double>(v) * factor + 0.5;
    // The cap comes before the cast because converting an out-of-range double to a byte is
    // undefined: 200 at 1.5 gives 255, 100 at 1.5 gives 150.
    return t >= 255.0 ? 255 : static_cast<uint8_t>(t);
}

// premultiply() of each straight RGBA pixel of a row, four at a time where SSE2 is there: c * a + 128 and
// its rounding step stay under 2^16, so 16-bit lanes give the same bytes as the scalar formula.
void premultiply_row(const uint8_t* __restrict src, uint32_t* __restrict dst, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    // The arguments run from the highest lane down, so this mask selects lanes 3 and 7, the alpha
    // of each of the two pixels.
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    auto two = [&](__m128i px) {
        // Straight R G B A of two pixels in 16-bit lanes, put in B G R A order (ARGB words, little end).
        px = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(px, a), half);
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        // Alpha is taken from the input, since the multiply has scaled it by itself too: 128 would
        // come out as 64.
        return _mm_or_si128(_mm_andnot_si128(alpha_lanes, t), _mm_and_si128(alpha_lanes, px));
    };
    for (; x + 4 <= count; x += 4) {
        // The unaligned load and store are needed because a clipped row can start at any pixel.
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + static_cast<size_t>(x) * 4));
        const __m128i lo = two(_mm_unpacklo_epi8(px, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(px, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(lo, hi));
    }
#endif
    // Finishes the last zero to three pixels after the SSE2 loop, or does the whole row without
    // SSE2.
    for (; x < count; ++x) {
        const uint8_t* s = src + static_cast<size_t>(x) * 4;
        dst[x] = SurfaceConversion::premultiply(s[0], s[1], s[2], s[3]);
    }
}

bool is_argb_image(cairo_surface_t* s) {
    return s && cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
}

}  // namespace

SurfaceRef SurfaceConversion::adopt(cairo_surface_t* surface) {
    if (!surface) return nullptr;
    // Cairo reports a failed creation through a surface in an error state, not a null pointer, so
    // the status has to be checked. That surface's reference is released here because no
    // SurfaceRef will own it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return SurfaceRef(surface, cairo_surface_destroy);
}

SurfaceRef SurfaceConversion::make_surface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

uint32_t SurfaceConversion::premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return (static_cast<uint32_t>(a) << 24) | (mul_div255(r, a) << 16) | (mul_div255(g, a) << 8) | mul_div255(b, a);
}

void SurfaceConversion::unpremultiply(uint32_t argb, uint8_t out[4]) {
    const uint32_t a = argb >> 24;
    out[3] = static_cast<uint8_t>(a);
    // Clear and opaque pixels, most of a drawing, need no division.
    if (a == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    if (a == 0xff) {
        out[0] = static_cast<uint8_t>(argb >> 16);
        out[1] = static_cast<uint8_t>(argb >> 8);
        out[2] = static_cast<uint8_t>(argb);
        return;
    }
    // Alpha is 1 to 254 here, so the division is defined. Adding half of it rounds to nearest: c =
    // 100 at alpha 128 gives (25500 + 64) / 128 = 199. A straight 200 premultiplies to that same
    // 100, so a round trip can lose a little colour.
    const uint32_t half = a / 2;
    auto channel = [a, half](uint32_t c) {
        const uint32_t v = (c * 255 + half) / a;
        // A colour greater than its alpha would overflow the byte: 130 at alpha 128 gives 259,
        // which would wrap to 3 without the cap.
        return static_cast<uint8_t>(v > 255 ? 255 : v);
    };
    out[0] = channel((argb >> 16) & 0xff);
    out[1] = channel((argb >> 8) & 0xff);
    out[2] = channel(argb & 0xff);
}

SurfaceRef SurfaceConversion::to_surface(const Image& image, const Color& tint) {
    if (image.empty()) return nullptr;
    SurfaceRef surface = make_surface(static_cast<int>(image.width()), static_cast<int>(image.height()));
    if (!surface) return nullptr;
    update_surface(surface.get(), image, tint,
                   PixelRect::of_size(static_cast<int>(image.width()), static_cast<int>(image.height())));
    return surface;
}

bool SurfaceConversion::update_surface(cairo_surface_t* surface, const Image& image, const Color& tint,
                                       const PixelRect& rect) {
    if (!is_argb_image(surface) || cairo_image_surface_get_width(surface) != image.width() ||
        cairo_image_surface_get_height(surface) != image.height()) {
        return false;
    }
    const int w = static_cast<int>(image.width());
    const PixelRect r = rect.intersected(PixelRect::of_size(w, static_cast<int>(image.height())));
    // A rectangle wholly outside the image is a success with nothing to convert, unlike a size
    // mismatch.
    if (r.empty()) return true;
    // Cairo must finish pending drawing before the pixels are accessed directly, and must be told
    // of the change afterwards, as done below the loop.
    cairo_surface_flush(surface);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* src = image.data();
    const bool plain = tint.r == 1.0 && tint.g == 1.0 && tint.b == 1.0 && tint.a == 1.0;
    for (int y = r.y; y < r.bottom(); ++y) {
        // Surface rows are spaced by Cairo's stride in bytes, while image rows are packed with no
        // gap, so the two offsets are computed separately.
        uint32_t* row = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * stride);
        if (image.format() == PixelFormat::L8) {
            const uint8_t* s = src + static_cast<size_t>(y) * w;
            for (int x = r.x; x < r.right(); ++x) {
                const uint8_t v = s[x];
                // Opaque grey is already its own premultiplied form, so the untinted case can
                // build the word directly.
                row[x] = plain ? (0xff000000u | (uint32_t(v) << 16) | (uint32_t(v) << 8) | v)
                               : premultiply(tint_byte(v, tint.r), tint_byte(v, tint.g), tint_byte(v, tint.b),
                                             tint_byte(255, tint.a));
            }
        } else if (plain) {
            premultiply_row(src + (static_cast<size_t>(y) * w + r.x) * 4, row + r.x, r.width);
        } else {
            const uint8_t* s = src + (static_cast<size_t>(y) * w + r.x) * 4;
            for (int x = r.x; x < r.right(); ++x, s += 4) {
                // The tint must come before premultiplying, so that colours are scaled by the
                // tinted alpha and never exceed it. An opaque 200 with tint alpha 0.5 gets alpha
                // 128 and is stored as 100.
                row[x] = premultiply(tint_byte(s[0], tint.r), tint_byte(s[1], tint.g), tint_byte(s[2], tint.b),
                                     tint_byte(s[3], tint.a));
            }
        }
    }
    cairo_surface_mark_dirty_rectangle(surface, r.x, r.y, r.width, r.height);
    return true;
}

bool SurfaceConversion::copy_to_image(cairo_surface_t* surface, Image& image) {
    return copy_to_image(surface, image, PixelRect::of_size(static_cast<int>(image.width()),
                                                              static_cast<int>(image.height())));
}

bool SurfaceConversion::copy_to_image(cairo_surface_t* surface, Image& image, const PixelRect& rect) {
    if (!is_argb_image(surface)) return false;
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    // The size must match because the loop below uses the surface's width to step through the
    // image's rows, four bytes a pixel.
    if (image.width() != w || image.height() != h || image.format() != PixelFormat::RGBA8) return false;
    const PixelRect r = rect.intersected(PixelRect::of_size(w, h));
    // Only the flush is needed here, with no dirty mark, as the surface is read and not changed.
    cairo_surface_flush(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    uint8_t* dst = image.data();
    for (int y = r.y; y < r.bottom(); ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
        uint8_t* d = dst + (static_cast<size_t>(y) * w + r.x) * 4;
        for (int x = r.x; x < r.right(); ++x, d += 4) unpremultiply(row[x], d);
    }
    return true;
}

Image SurfaceConversion::to_image(cairo_surface_t* surface) {
    if (!is_argb_image(surface)) return Image();
    Image image(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
                PixelFormat::RGBA8);
    if (!copy_to_image(surface, image)) return Image();
    return image;
}

}  // namespace eng
