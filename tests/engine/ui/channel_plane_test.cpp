/*
 * Checks that reading a picture one channel and one row at a time gives the values the general
 * sampler gives. A plane is built from an image and a channel index, columns() prepares a table
 * for a run of u values, and sample_row() combines that table with one v to fill a run of floats.
 * The table is built from the u values, horizontal scale, horizontal offset and wrap mode, so
 * sample_row() has to receive the same ones. The second test covers reads without a table, a
 * constant plane, a partial update and a plane that has no picture.
 */
#include "engine/ui/channel_plane.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/texture_sampler.h"

namespace {

using eng::ChannelPlane;
using eng::TextureWrap;
using eng::Vec2f;

// A 7x5 RGBA picture with a different value in every texel and channel.
eng::Texture busy_picture() {
    // The factors 37, 91 and 53 are odd, so their products modulo 256 do not repeat within 35
    // texels; 255 - i * 7 ends at 17 for i = 34 and never wraps.
    std::vector<uint8_t> px;
    for (int i = 0; i < 7 * 5; ++i) {
        px.insert(px.end(), {uint8_t(i * 37 % 256), uint8_t(i * 91 % 256), uint8_t(255 - i * 7), uint8_t(i * 53 % 256)});
    }
    return eng::Texture::from_bytes(7, 5, eng::PixelFormat::RGBA8, px);
}

// `width` is the full row's width even when the run starts at a cut: for x0 = 2 and width 7 the
// first entry is 2.5 / 7. A tail therefore holds bit for bit the u values of the whole row, which
// the exact comparisons below depend on.
std::vector<float> uv_columns(int x0, int count, int width) {
    std::vector<float> u(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) u[i] = (static_cast<float>(x0 + i) + 0.5f) / static_cast<float>(width);
    return u;
}

// Row reads agree with TextureSampler at every pixel, for reads at the plane's own scale (one weight per
// row) and at other scales (weights per column), in each wrap mode, and a span cut anywhere gives the
// same values as the whole row, with its own column table or the row's read from the cut on.
TEST(ChannelPlane, RowReadsMatchTheSamplerAndDoNotDependOnTheSpan) {
    const eng::Texture picture = busy_picture();
    const eng::TextureSampler sampler(picture);
    struct Case {
        int out_width;
        int out_height;
        Vec2f offset;
        Vec2f scale;
    };
    const Case cases[] = {
        {7, 5, Vec2f(0, 0), Vec2f(1, 1)},            // texel centres
        {7, 5, Vec2f(0.31f, -0.17f), Vec2f(1, 1)},   // one weight per row
        {7, 5, Vec2f(-1.4f, 2.2f), Vec2f(1, 1)},     // far outside
        {16, 9, Vec2f(0.02f, 0.0f), Vec2f(1, 1)},    // magnified
        {3, 2, Vec2f(0.0f, 0.05f), Vec2f(1, 1)},     // minified
        {7, 5, Vec2f(0.1f, 0.0f), Vec2f(3.4f, 3.4f)},  // a repeated tile
    };
    for (TextureWrap wrap : {TextureWrap::CLAMP, TextureWrap::REPEAT, TextureWrap::CLIP}) {
        for (int channel = 0; channel < 4; ++channel) {
            const ChannelPlane plane(*picture.image(), channel);
            for (const Case& c : cases) {
                const std::vector<float> u = uv_columns(0, c.out_width, c.out_width);
                for (int y = 0; y < c.out_height; ++y) {
                    const float v = (y + 0.5f) / static_cast<float>(c.out_height);
                    ChannelPlane::Columns columns;
                    ChannelPlane::columns(columns, plane.width(), u.data(), c.out_width, c.scale.x, c.offset.x, wrap);
                    std::vector<float> whole(static_cast<size_t>(c.out_width));
                    plane.sample_row(whole.data(), u.data(), 0, c.out_width, c.out_width, v, c.offset, c.scale, wrap,
                                     &columns);
                    for (int x = 0; x < c.out_width; ++x) {
                        // Scale comes before offset. For x = 6 of the repeated tile, u is 6.5 / 7
                        // and the sampled position 0.929 * 3.4 + 0.1 = 3.26, so the wrap mode
                        // decides the value.
                        const Vec2f at(u[x] * c.scale.x + c.offset.x, v * c.scale.y + c.offset.y);
                        const eng::Color s = sampler.sample(at, wrap);
                        const double expected = channel == 0 ? s.r : channel == 1 ? s.g : channel == 2 ? s.b : s.a;
                        // The bound is about 0.005 of one 8-bit step (1 / 255): room for float
                        // rounding, but not for a neighbouring texel read at full weight.
                        ASSERT_NEAR(whole[x], expected, 2e-5)
                            << "wrap " << int(wrap) << " channel " << channel << " width " << c.out_width << " x " << x
                            << " y " << y;
                    }
                    for (int cut = 1; cut < c.out_width; ++cut) {
                        std::vector<float> part(static_cast<size_t>(c.out_width));
                        const std::vector<float> tail = uv_columns(cut, c.out_width - cut, c.out_width);
                        ChannelPlane::Columns tail_columns;
                        ChannelPlane::columns(tail_columns, plane.width(), tail.data(), c.out_width - cut, c.scale.x, c.offset.x, wrap);
                        plane.sample_row(part.data(), u.data(), 0, cut, c.out_width, v, c.offset, c.scale, wrap, &columns);
                        plane.sample_row(part.data() + cut, tail.data(), cut, c.out_width - cut, c.out_width, v, c.offset,
                                         c.scale, wrap, &tail_columns);
                        // Exact equality, unlike the comparison with the sampler: renderers may
                        // cut a row anywhere only if the cut leaves no trace in the values.
                        ASSERT_EQ(part, whole) << "cut at " << cut;
                        // The whole row's table serves the tail from its entry `cut` on.
                        plane.sample_row(part.data() + cut, u.data() + cut, cut, c.out_width - cut, c.out_width, v,
                                         c.offset, c.scale, wrap, &columns, cut);
                        ASSERT_EQ(part, whole) << "cut at " << cut << " through the row's table";
                    }
                }
            }
        }
    }
}

TEST(ChannelPlane, GreyPicturesAreOpaqueAndUpdatesCopyOnlyTheRectangle) {
    eng::Image grey = eng::Image::from_bytes(2, 2, eng::PixelFormat::L8, {10, 20, 30, 40});
    const ChannelPlane alpha(grey, ChannelPlane::ALPHA);
    EXPECT_TRUE(alpha.is_constant());
    const float u[2] = {0.25f, 0.75f};
    float out[2];
    alpha.sample_row(out, u, 0, 2, 2, 0.25f, Vec2f(), Vec2f(1, 1), TextureWrap::CLAMP, nullptr);
    EXPECT_EQ(out[0], 1.0f);
    // The offset moves the two reads to u 0.75 and 1.25. Being constant does not excuse the plane
    // from the CLIP test.
    alpha.sample_row(out, u, 0, 2, 2, 0.25f, Vec2f(0.5f, 0), Vec2f(1, 1), TextureWrap::CLIP, nullptr);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.0f);  // u 1.25 lies outside

    ChannelPlane red(grey, ChannelPlane::RED);
    eng::Image changed = eng::Image::from_bytes(2, 2, eng::PixelFormat::L8, {255, 255, 255, 255});
    red.update(changed, eng::PixelRect::from_edges(1, 0, 2, 1));  // only the top right texel
    // At 0.25 and 0.75 a 2x2 picture is read at its texel centres, so each result is one texel,
    // unmixed. The left one still reads 10 although `changed` holds 255 there.
    red.sample_row(out, u, 0, 2, 2, 0.25f, Vec2f(), Vec2f(1, 1), TextureWrap::CLAMP, nullptr);
    EXPECT_FLOAT_EQ(out[0], 10 / 255.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    red.sample_row(out, u, 0, 2, 2, 0.75f, Vec2f(), Vec2f(1, 1), TextureWrap::CLAMP, nullptr);
    EXPECT_FLOAT_EQ(out[1], 40 / 255.0f);

    const ChannelPlane none;
    // out[0] still holds 30 / 255 from the read before, so the zero below shows that a plane
    // without a picture writes its output.
    none.sample_row(out, u, 0, 2, 2, 0.5f, Vec2f(), Vec2f(1, 1), TextureWrap::REPEAT, nullptr);
    EXPECT_EQ(out[0], 0.0f);
}

}  // namespace
