// A CPU image of 8-bit pixels, RGBA8 (straight alpha) or L8 (one grey byte), rows top to bottom.
// Used for decoded PNGs, masks, generated art and render-to-image results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

enum class PixelFormat { L8, RGBA8 };

struct Rgba8 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    bool operator==(const Rgba8&) const = default;
};

class Image {
public:
    static constexpr int64_t MAX_SIDE = 4096;

    Image() = default;
    // Zero-filled. A side below 1 or above MAX_SIDE gives an empty image.
    Image(int64_t width, int64_t height, PixelFormat format);
    // Takes the bytes when their count matches width × height × channels; otherwise an empty image.
    static Image from_bytes(int64_t width, int64_t height, PixelFormat format, std::vector<uint8_t> bytes);

    bool empty() const { return _bytes.empty(); }
    int64_t width() const { return _width; }
    int64_t height() const { return _height; }
    PixelFormat format() const { return _format; }
    int64_t channels() const { return channels_of(_format); }
    int64_t stride() const { return _width * channels(); }
    static int64_t channels_of(PixelFormat format) { return format == PixelFormat::RGBA8 ? 4 : 1; }

    // Raw pixels, stride() bytes per row.
    const std::vector<uint8_t>& bytes() const { return _bytes; }
    uint8_t* data() { return _bytes.data(); }
    const uint8_t* data() const { return _bytes.data(); }

    // Pixel access. L8 reads as (l, l, l, 255); writing a colour to L8 stores its luminance.
    // Reads outside the image answer (0, 0, 0, 0); writes outside are ignored.
    bool has_pixel(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }
    Rgba8 get_pixel(int64_t x, int64_t y) const;
    void set_pixel(int64_t x, int64_t y, Rgba8 colour);
    void fill(Rgba8 colour);

    // Copies the w × h region of src at (src_x, src_y) to (dst_x, dst_y), clipped to both images and
    // converting pixels when the formats differ. Overlapping copies within one image are not supported.
    void copy_region(const Image& src, int64_t src_x, int64_t src_y, int64_t w, int64_t h, int64_t dst_x,
                     int64_t dst_y);

    Image converted(PixelFormat format) const;

    // Rec. 601 luma with integer weights; a grey colour keeps its value exactly.
    static uint8_t luminance(Rgba8 colour) {
        return static_cast<uint8_t>((299u * colour.r + 587u * colour.g + 114u * colour.b + 500u) / 1000u);
    }

private:
    int64_t _width = 0;
    int64_t _height = 0;
    PixelFormat _format = PixelFormat::RGBA8;
    std::vector<uint8_t> _bytes;
};

}  // namespace eng
