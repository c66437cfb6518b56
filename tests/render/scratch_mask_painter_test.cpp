#include "render/scratch_mask_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/ui/render_target.h"

namespace {

using eng::Image;
using eng::RenderTarget;
using eng::Vec2f;
using lm::ScratchMaskPainter;

// The stone view's visual scratch mask: 512x384, opaque, never cleared, with the painter inside.
struct MaskTarget {
    std::unique_ptr<RenderTarget> target = std::make_unique<RenderTarget>("Mask", 512, 384);
    ScratchMaskPainter* painter;
    MaskTarget() {
        target->set_clear_mode(RenderTarget::ClearMode::NEVER);
        painter = target->make_child<ScratchMaskPainter>();
    }
    const Image& render() {
        target->render_now();
        return *target->texture().image();
    }
};

int64_t lit_pixels(const Image& img, uint8_t above = 0) {
    int64_t n = 0;
    for (int64_t y = 0; y < img.height(); ++y)
        for (int64_t x = 0; x < img.width(); ++x) n += img.get_pixel(x, y).r > above;
    return n;
}

TEST(ScratchMaskBlot, CoreAndFourteenBristlesStayWithinTheReachOfTheStamp) {
    const Vec2f c(200.0f, 150.0f);
    const float r = 30.0f;
    const auto discs = ScratchMaskPainter::rough_stamp_discs(c, r);
    ASSERT_EQ(discs.size(), 15u);
    EXPECT_FLOAT_EQ(discs[0].radius, 0.72f * r);
    EXPECT_EQ(Vec2f(discs[0].x, discs[0].y), c);
    for (size_t i = 1; i < discs.size(); ++i) {
        const float distance = Vec2f(discs[i].x, discs[i].y).distance_to(c);
        EXPECT_GE(distance, 0.26f * r - 1e-3f);
        EXPECT_LE(distance, 0.62f * r + 1e-3f);
        EXPECT_GE(discs[i].radius, 0.22f * r - 1e-3f);
        EXPECT_LE(discs[i].radius, 0.40f * r + 1e-3f);
        EXPECT_LE(distance + discs[i].radius, 1.02f * r + 1e-3f);
    }
    // Another place gives another pattern.
    const auto elsewhere = ScratchMaskPainter::rough_stamp_discs(Vec2f(260.0f, 150.0f), r);
    EXPECT_NE(elsewhere[1].radius, discs[1].radius);
}

TEST(ScratchMaskPainting, SameStampPaintsTheSameBlotAndTargetsKeepWhatWasPainted) {
    MaskTarget a, b;
    a.render();
    b.render();
    a.painter->queue_stamp(Vec2f(0.4f, 0.5f), 0.05);
    b.painter->queue_stamp(Vec2f(0.4f, 0.5f), 0.05);
    const Image first = a.render();
    EXPECT_EQ(first.bytes(), b.render().bytes());
    EXPECT_EQ(first.get_pixel(205, 192).r, 255);  // inside the core disc
    EXPECT_EQ(first.get_pixel(205, 230).r, 0);    // beyond 1.02 r
    EXPECT_EQ(first.get_pixel(205, 192).a, 255);

    // A second stamp adds to the kept picture; nothing is drawn twice on its own.
    a.painter->queue_stamp(Vec2f(0.7f, 0.5f), 0.05);
    const Image second = a.render();
    EXPECT_EQ(second.get_pixel(205, 192).r, 255);
    EXPECT_EQ(second.get_pixel(358, 192).r, 255);
    EXPECT_TRUE(a.painter->pending_stamps().empty());
}

TEST(ScratchMaskPainting, TinyRadiusStillPaintsATwoPixelBlot) {
    MaskTarget t;
    t.render();
    t.painter->queue_stamp(Vec2f(0.5f, 0.5f), 0.001);
    const Image img = t.render();
    const int64_t lit = lit_pixels(img);
    EXPECT_GT(lit, 4);
    EXPECT_LE(lit, 25);  // a blot of r = 2 reaches about 2 px
}

TEST(ScratchMaskPainting, AlphaIsClampedAndZeroAlphaPaintsNothing) {
    MaskTarget t;
    t.render();
    t.painter->queue_stamp(Vec2f(0.5f, 0.5f), 0.05, 1.7);
    t.painter->queue_stamp(Vec2f(0.2f, 0.5f), 0.05, -0.2);
    ASSERT_EQ(t.painter->pending_stamps().size(), 2u);
    EXPECT_EQ(t.painter->pending_stamps()[0].alpha, 1.0);
    EXPECT_EQ(t.painter->pending_stamps()[1].alpha, 0.0);
    const Image img = t.render();
    EXPECT_EQ(img.get_pixel(256, 192).r, 255);
    EXPECT_EQ(img.get_pixel(102, 192).r, 0);
}

TEST(ScratchMaskPainting, ResetClearsToBlackAndStampsAskTheTargetForOneRender) {
    MaskTarget t;
    t.render();
    EXPECT_EQ(t.target->update_mode(), RenderTarget::UpdateMode::DISABLED);
    t.painter->queue_stamp(Vec2f(0.5f, 0.5f), 0.08);
    EXPECT_EQ(t.target->update_mode(), RenderTarget::UpdateMode::ONCE);
    EXPECT_GT(lit_pixels(t.render()), 1000);
    t.painter->reset();
    EXPECT_TRUE(t.painter->clear_pending());
    EXPECT_EQ(t.target->update_mode(), RenderTarget::UpdateMode::ONCE);
    const Image img = t.render();
    EXPECT_EQ(lit_pixels(img), 0);
    EXPECT_EQ(img.get_pixel(256, 192), (eng::Rgba8{0, 0, 0, 255}));
    EXPECT_FALSE(t.painter->clear_pending());
}

TEST(ScratchMaskRepaint, LogicMaskIsResampledOnEveryFourthPixel) {
    MaskTarget t;
    t.render();
    t.painter->queue_stamp(Vec2f(0.1f, 0.1f), 0.05);  // dropped by the repaint
    std::vector<uint8_t> mask(256 * 192, 0);
    mask[4 * 256 + 8] = 255;   // on the lattice
    mask[5 * 256 + 5] = 255;   // between lattice points: not repainted
    mask[100 * 256 + 200] = 1; // any non-zero byte counts
    t.painter->redraw_from_logic_mask(mask, 256, 192);
    const auto& stamps = t.painter->pending_stamps();
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(stamps[0].uv, Vec2f(8.5f / 256.0f, 4.5f / 192.0f));
    EXPECT_DOUBLE_EQ(stamps[0].radius, 0.0234375);
    EXPECT_EQ(stamps[0].alpha, 1.0);
    EXPECT_EQ(stamps[1].uv, Vec2f(200.5f / 256.0f, 100.5f / 192.0f));
    EXPECT_TRUE(t.painter->clear_pending());
    const Image img = t.render();
    EXPECT_EQ(img.get_pixel(51, 38).r, 0);  // the dropped stamp
    EXPECT_EQ(img.get_pixel(17, 9).r, 255);
}

TEST(ScratchMaskRepaint, EmptyOrShortMasksAreHandledSafely) {
    MaskTarget t;
    t.render();
    t.painter->queue_stamp(Vec2f(0.5f, 0.5f), 0.05);
    t.painter->redraw_from_logic_mask({}, 256, 192);
    t.painter->redraw_from_logic_mask(std::vector<uint8_t>(16, 255), 0, 192);
    t.painter->redraw_from_logic_mask(std::vector<uint8_t>(16, 255), 256, -1);
    ASSERT_EQ(t.painter->pending_stamps().size(), 1u);

    // A mask shorter than width x height reads as closed past its end: rows 0, 4 and 8 of 10 rows.
    t.painter->redraw_from_logic_mask(std::vector<uint8_t>(256 * 10, 255), 256, 192);
    EXPECT_EQ(t.painter->pending_stamps().size(), 3u * 64u);
    for (const auto& s : t.painter->pending_stamps()) EXPECT_LT(s.uv.y, 10.0f / 192.0f);
    t.painter->redraw_from_logic_mask(std::vector<uint8_t>(7, 255), 256, 192);
    EXPECT_EQ(t.painter->pending_stamps().size(), 2u);  // x = 0 and 4 of the first row
}

}  // namespace
