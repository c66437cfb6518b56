/*
 * Checks PngCodec in both directions. Round trips encode images made in memory and compare the
 * decoded bytes, while decoding alone is tested on files assembled by the helpers here: make_png
 * joins the chunks, put_chunk frames them and zlib_stored wraps the scanlines. Because those files
 * do not come from the encoder, they can hold colour types, sizes and damage of the test's
 * choosing. Failures are expected as an empty image or empty bytes, with a reason in the error
 * string when decoding.
 */
#include "engine/core/png_codec.h"

#include "engine/core/file_system.h"
#include "engine/core/hash.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using eng::Image;
using eng::PixelFormat;
using eng::PngCodec;
using eng::Rgba8;
using Bytes = std::vector<uint8_t>;

// Hand-made PNG files, so the tests control every byte (zlib "stored" blocks, no compression).
void put_u32(Bytes& out, uint32_t v) {
    // PNG stores its numbers with the highest byte first; each cast keeps the low eight bits of
    // the shifted value.
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length counts the data alone, but the CRC covers type and data together, hence the joined
// buffer. The type must have at least four characters, since exactly four are read.
void put_chunk(Bytes& out, const char* type, const Bytes& data) {
    put_u32(out, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put_u32(out, eng::Hash::crc32(typed));
}

Bytes zlib_stored(const Bytes& raw) {
    Bytes out = {0x78, 0x01};
    size_t pos = 0;
    // A stored block holds at most 65535 bytes, because its length has 16 bits: 70000 bytes become
    // blocks of 65535 and 4465. The loop runs at least once, so empty input still yields one final
    // block of length 0.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        // The flag marks the final block. The length follows with its low byte first, then its
        // bitwise complement as a check, unlike the big-endian numbers of the PNG chunks.
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(~n));
        out.push_back(uint8_t(~n >> 8));
        out.insert(out.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes, which closes a zlib stream. For the single byte 1 both
    // sums are 2, giving 0x00020002.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_u32(out, (b << 16) | a);
    return out;
}

Bytes ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour_type) {
    Bytes d;
    put_u32(d, w);
    put_u32(d, h);
    // The three zeros are the compression method, the filter method and no interlacing, which
    // bring the header to its 13 bytes.
    d.insert(d.end(), {depth, colour_type, 0, 0, 0});
    return d;
}

// rows: already-filtered scanlines without the filter byte (filter 0 is added).
Bytes make_png(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour_type, const std::vector<Bytes>& rows,
               const Bytes& plte = {}, const Bytes& trns = {}) {
    // Nothing checks the rows against the declared size or colour type; the tests of damaged files
    // rely on that. The palette must come before tRNS, and both before IDAT, as the format
    // demands.
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    put_chunk(out, "IHDR", ihdr(w, h, depth, colour_type));
    if (!plte.empty()) put_chunk(out, "PLTE", plte);
    if (!trns.empty()) put_chunk(out, "tRNS", trns);
    Bytes raw;
    for (const Bytes& r : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), r.begin(), r.end());
    }
    put_chunk(out, "IDAT", zlib_stored(raw));
    put_chunk(out, "IEND", {});
    return out;
}

// The four channels follow different formulas, so swapped channels or axes show up: pixel (1, 2)
// is 7, 26, 3, 252. Colours wrap at 256. Apart from a few texels the result is not grey, which the
// refusal test below depends on.
Image gradient(int64_t w, int64_t h) {
    Image img(w, h, PixelFormat::RGBA8);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            img.set_pixel(x, y, Rgba8{uint8_t(x * 7), uint8_t(y * 13), uint8_t(x ^ y), uint8_t(255 - x - y)});
    return img;
}

TEST(PngCodec, RoundTripKeepsEveryByte) {
    const Image rgba = gradient(37, 21);
    const Bytes png = PngCodec::encode(rgba);
    ASSERT_FALSE(png.empty());
    std::string error;
    const Image back = PngCodec::decode(png, PixelFormat::RGBA8, &error);
    ASSERT_FALSE(back.empty()) << error;
    EXPECT_EQ(back.width(), 37);
    EXPECT_EQ(back.height(), 21);
    // Comparing the raw bytes covers the alpha channel as well, which differs from 255 almost
    // everywhere in the gradient.
    EXPECT_EQ(back.bytes(), rgba.bytes());

    const Image grey = rgba.converted(PixelFormat::L8);
    const Image grey_back = PngCodec::decode(PngCodec::encode(grey), PixelFormat::L8);
    EXPECT_EQ(grey_back.bytes(), grey.bytes());
    // A colour file read as L8 gives the same luminance as converting in memory.
    EXPECT_EQ(PngCodec::decode(png, PixelFormat::L8).bytes(), grey.bytes());
    EXPECT_TRUE(PngCodec::encode(Image()).empty());
}

TEST(PngCodec, GreyAlphaFilesDecodeToTheSameRgbaAndRefuseColour) {
    Image grey(19, 11, PixelFormat::RGBA8);
    for (int64_t y = 0; y < 11; ++y)
        for (int64_t x = 0; x < 19; ++x) {
            // Equal red, green and blue make the image eligible for grey plus alpha; the alpha
            // below varies on its own, so a mix-up of the two channels would show.
            const uint8_t l = uint8_t(x * 13 + y * 7);
            grey.set_pixel(x, y, Rgba8{l, l, l, uint8_t(x * 17 ^ y * 5)});
        }
    const Bytes png = PngCodec::encode_grey_alpha(grey);
    ASSERT_FALSE(png.empty());
    // Two channels instead of four should take less room; a larger file would defeat the purpose
    // of the separate encoder.
    EXPECT_LT(png.size(), PngCodec::encode(grey).size());
    EXPECT_EQ(PngCodec::decode(png, PixelFormat::RGBA8).bytes(), grey.bytes());
    // Transparent texels keep their grey too.
    grey.set_pixel(3, 4, Rgba8{200, 200, 200, 0});
    EXPECT_EQ(PngCodec::decode(PngCodec::encode_grey_alpha(grey), PixelFormat::RGBA8).get_pixel(3, 4),
              (Rgba8{200, 200, 200, 0}));

    // Three refusals: an image with colour, an image that is not RGBA8 although it is grey, and an
    // empty one.
    EXPECT_TRUE(PngCodec::encode_grey_alpha(gradient(4, 4)).empty());
    EXPECT_TRUE(PngCodec::encode_grey_alpha(grey.converted(PixelFormat::L8)).empty());
    EXPECT_TRUE(PngCodec::encode_grey_alpha(Image()).empty());
}

TEST(PngCodec, WritesAndReadsFiles) {
    testing_support::TempDir dir;
    // No step here creates the folder "sub", yet the write has to succeed.
    const std::string path = dir.file("sub/out.png");
    const Image img = gradient(5, 4);
    ASSERT_TRUE(PngCodec::write_file(path, img));
    EXPECT_EQ(PngCodec::read_file(path, PixelFormat::RGBA8).bytes(), img.bytes());
    std::string error;
    EXPECT_TRUE(PngCodec::read_file(dir.file("missing.png"), PixelFormat::RGBA8, &error).empty());
    EXPECT_EQ(error, "file not found");
}

TEST(PngCodec, EveryColourTypeConvertsToTheRequestedFormat) {
    struct Case {
        const char* name;
        Bytes png;
        Rgba8 first_rgba;  // pixel (0, 0) read as RGBA8
        uint8_t first_l8;  // pixel (0, 0) read as L8
    };
    // The expected numbers follow from the format. The top bit of 0x80 is the first 1-bit pixel,
    // so it is white. A grey tRNS entry is 16 bits wide: {0, 7} makes grey 7 transparent but keeps
    // its grey. Palette index 1 picks the second colour and the second alpha, 99. Pure red has
    // luminance 0.299 * 255, about 76, and pure green about 150, with alpha left out.
    const Case cases[] = {
        {"grey 8", make_png(2, 1, 8, 0, {{100, 200}}), {100, 100, 100, 255}, 100},
        {"grey 1-bit", make_png(8, 1, 1, 0, {{0x80}}), {255, 255, 255, 255}, 255},
        {"grey 16 (no colour space: taken as sRGB)", make_png(1, 1, 16, 0, {{0x80, 0x00}}), {128, 128, 128, 255},
         128},
        {"grey + alpha", make_png(1, 1, 8, 4, {{90, 30}}), {90, 90, 90, 30}, 90},
        {"grey with tRNS", make_png(2, 1, 8, 0, {{7, 8}}, {}, {0, 7}), {7, 7, 7, 0}, 7},
        {"rgb", make_png(1, 1, 8, 2, {{255, 0, 0}}), {255, 0, 0, 255}, 76},
        {"rgba", make_png(1, 1, 8, 6, {{0, 255, 0, 128}}), {0, 255, 0, 128}, 150},
        {"palette + tRNS", make_png(2, 1, 8, 3, {{1, 0}}, {10, 20, 30, 40, 50, 60}, {255, 99}), {40, 50, 60, 99},
         Image::luminance(Rgba8{40, 50, 60, 99})},
        {"rgba 16", make_png(1, 1, 16, 6, {{0xff, 0xff, 0, 0, 0x40, 0x00, 0xff, 0xff}}), {255, 0, 64, 255},
         Image::luminance(Rgba8{255, 0, 64, 255})},
    };
    for (const Case& c : cases) {
        std::string error;
        const Image rgba = PngCodec::decode(c.png, PixelFormat::RGBA8, &error);
        ASSERT_FALSE(rgba.empty()) << c.name << ": " << error;
        EXPECT_EQ(rgba.format(), PixelFormat::RGBA8);
        EXPECT_EQ(rgba.get_pixel(0, 0), c.first_rgba) << c.name;
        const Image grey = PngCodec::decode(c.png, PixelFormat::L8, &error);
        ASSERT_FALSE(grey.empty()) << c.name << ": " << error;
        EXPECT_EQ(grey.format(), PixelFormat::L8);
        EXPECT_EQ(grey.bytes()[0], c.first_l8) << c.name;
    }
}

TEST(PngCodec, DamagedFilesGiveAnEmptyImageWithAReason) {
    // Four rows of 16 bytes. The file is 136 bytes long: 8 of signature, 25 of IHDR, 91 of IDAT
    // and 12 of IEND. The offsets below count on this layout.
    const Bytes good = make_png(4, 4, 8, 6, std::vector<Bytes>(4, Bytes(16, 0x55)));
    ASSERT_FALSE(PngCodec::decode(good, PixelFormat::RGBA8).empty());

    auto truncated = [&](size_t n) { return Bytes(good.begin(), good.begin() + long(n)); };
    // Changes one bit in a copy, leaving the good file for the next case.
    auto flipped = [&](size_t at) {
        Bytes b = good;
        b[at] ^= 0x40;
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // IHDR ends at byte 33 and its CRC starts at 29, so cutting at 20 lands in its data and
    // flipping 29 spoils its checksum. The flip 20 bytes from the end hits byte 116, inside the
    // IDAT data, so that chunk's CRC no longer matches. The later cases have correct checksums but
    // contents that contradict the header or the format.
    std::vector<Case> cases = {
        {"empty", {}},
        {"signature only", truncated(8)},
        {"wrong magic", flipped(1)},
        {"cut inside IHDR", truncated(20)},
        {"cut after IHDR", truncated(33)},
        {"cut inside IDAT", truncated(good.size() - 30)},
        {"IHDR CRC wrong", flipped(29)},
        {"pixel data CRC wrong", flipped(good.size() - 20)},
        {"huge declared size", make_png(100000, 100000, 8, 6, {Bytes(16, 0)})},
        {"one past the side limit", make_png(4097, 1, 8, 0, {Bytes(4097, 0)})},
        {"zero width", make_png(0, 4, 8, 0, {})},
        {"bad bit depth", make_png(1, 1, 3, 0, {{0}})},
        {"bad colour type", make_png(1, 1, 8, 5, {{0}})},
        {"too few rows", make_png(4, 4, 8, 0, {Bytes(4, 1)})},
        {"palette index without palette", make_png(1, 1, 8, 3, {{0}})},
        {"garbage after signature", [] {
             Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
             // A fixed pattern, the same on every run. Read as a chunk length, its first four
             // bytes claim about 188 million bytes, far more than follow.
             for (int i = 0; i < 200; ++i) b.push_back(uint8_t(i * 37 + 11));
             return b;
         }()},
    };
    testing_support::LogCapture quiet;
    for (const Case& c : cases) {
        for (PixelFormat f : {PixelFormat::RGBA8, PixelFormat::L8}) {
            // Declared inside the loop, so a reason left by an earlier file cannot pass for one
            // from this call.
            std::string error;
            const Image img = PngCodec::decode(c.bytes, f, &error);
            EXPECT_TRUE(img.empty()) << c.name;
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
    // A file cut only after its last pixel data (no IEND) holds complete, checksummed pixels and decodes.
    EXPECT_EQ(PngCodec::decode(truncated(good.size() - 12), PixelFormat::RGBA8).bytes(),
              PngCodec::decode(good, PixelFormat::RGBA8).bytes());
    // The size is refused from the header alone, before any pixel memory is taken.
    std::string error;
    // As RGBA8 this image would need 40 GB. The result is dropped on purpose; the size in the
    // message is what matters.
    PngCodec::decode(make_png(100000, 100000, 8, 6, {Bytes(16, 0)}), PixelFormat::RGBA8, &error);
    EXPECT_NE(error.find("100000x100000"), std::string::npos) << error;
}

}  // namespace
