#include "render/scratch_mask_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "data/stone_data.h"
#include "engine/core/numbers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/render_target.h"
#include "systems/runtime/runtime_cache_release.h"

namespace {

using eng::Image;
using eng::RenderTarget;
using eng::Vec2f;
using lm::ScratchMaskPainter;
using Stamp = ScratchMaskPainter::Stamp;

// The stone view's visual scratch mask: 512x384, opaque, never cleared, with the painter inside.
struct MaskTarget {
    std::unique_ptr<RenderTarget> target = std::make_unique<RenderTarget>("Mask", 512, 384);
    ScratchMaskPainter* painter;
    MaskTarget() {
        ScratchMaskPainter::clear_repaint_cache();
        target->set_clear_mode(RenderTarget::ClearMode::NEVER);
        painter = target->make_child<ScratchMaskPainter>();
    }
    const Image& render() {
        target->render_now();
        return *target->texture().image();
    }
};

// The blots as Cairo fills them: each disc a polygon within a quarter pixel of its circle, laid over a
// never-cleared opaque target one after the other. The reference the row kernel is held to.
class PolygonBlots : public eng::Node2D {
public:
    std::vector<Stamp> stamps;

protected:
    void _draw(eng::Canvas& canvas) override {
        for (const auto& p : ScratchMaskPainter::discs_for_stamps(stamps)) {
            const ScratchMaskPainter::Disc& d = p.disc;
            const double r = std::max(0.5f, d.radius);
            const int sides = static_cast<int>(eng::clampi(
                static_cast<int64_t>(std::ceil(std::numbers::pi / std::acos(std::max(-1.0, 1.0 - 0.25 / r)))), 8, 48));
            std::vector<Vec2f> polygon;
            for (int i = 0; i < sides; ++i) {
                const double a = 2.0 * std::numbers::pi * i / sides;
                polygon.emplace_back(d.x + static_cast<float>(std::cos(a)) * d.radius,
                                     d.y + static_cast<float>(std::sin(a)) * d.radius);
            }
            canvas.draw_colored_polygon(polygon, eng::Color(1, 1, 1, p.alpha));
        }
    }
};

Image polygon_reference(const std::vector<Stamp>& stamps) {
    RenderTarget target("Reference", 512, 384);
    target.set_clear_mode(RenderTarget::ClearMode::NEVER);
    target.make_child<PolygonBlots>()->stamps = stamps;
    target.render_now();
    return *target.texture().image();
}

// The red channel, row by row: the grey level of an opaque grey picture.
std::vector<uint8_t> reds(const Image& img) {
    std::vector<uint8_t> out;
    for (int64_t y = 0; y < img.height(); ++y)
        for (int64_t x = 0; x < img.width(); ++x) out.push_back(img.get_pixel(x, y).r);
    return out;
}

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
    const int64_t start = t.target->texture().version();
    t.painter->queue_stamp(Vec2f(0.5f, 0.5f), 0.08);
    t.painter->queue_stamp(Vec2f(0.55f, 0.5f), 0.08);
    EXPECT_EQ(t.target->update_mode(), RenderTarget::UpdateMode::ONCE);
    EXPECT_GT(lit_pixels(t.render()), 1000);
    // The target's picture is the painter's, and says where it changed: the two blots and no more.
    EXPECT_EQ(reds(*t.target->texture().image()), t.painter->grey_levels());
    const auto changed = t.target->texture().changed_since(start);
    ASSERT_TRUE(changed.has_value());
    EXPECT_GE(changed->x, 256 - 42);
    EXPECT_LE(changed->right(), 282 + 42);
    EXPECT_GE(changed->y, 192 - 42);
    EXPECT_LE(changed->bottom(), 192 + 42);
    t.painter->reset();
    EXPECT_TRUE(t.painter->clear_pending());
    EXPECT_EQ(t.target->update_mode(), RenderTarget::UpdateMode::ONCE);
    const Image img = t.render();
    EXPECT_EQ(lit_pixels(img), 0);
    EXPECT_EQ(img.get_pixel(256, 192), (eng::Rgba8{0, 0, 0, 255}));
    EXPECT_FALSE(t.painter->clear_pending());
}

// The row kernel against the polygon fill: pixels wholly inside a disc and pixels a pixel clear of every
// disc are identical; on the two-pixel band of the edge the grey levels differ by at most MAX_EDGE_DIFF
// (the polygon's corners and flats against the true circle), by MEAN_EDGE_DIFF on average, and by
// MEAN_BLOT_DIFF over the whole blot. A disc shifted by a pixel, or a fifth of a pixel wider, breaks them.
TEST(ScratchMaskKernel, MatchesThePolygonFillInsideOutsideAndNearlyOnTheEdge) {
    constexpr int MAX_EDGE_DIFF = 48;
    constexpr double MEAN_EDGE_DIFF = 10.0;
    constexpr double MEAN_BLOT_DIFF = 2.0;
    std::vector<Stamp> stroke;
    for (int k = 0; k < 32; ++k) stroke.push_back(Stamp{Vec2f(0.22f + 0.0175f * 0.9f * k, 0.3f + 0.0175f * 0.33f * k), 0.05, 1.0});
    const struct Case {
        std::string name;
        std::vector<Stamp> stamps;
    } cases[] = {
        {"middle", {{Vec2f(0.4f, 0.5f), 0.05, 1.0}}},
        {"widest brush", {{Vec2f(0.6f, 0.4f), 0.1, 1.0}}},
        {"tiny", {{Vec2f(256.0f / 512.0f, 192.0f / 384.0f), 0.001, 1.0}}},
        {"half-pixel centres", {{Vec2f(100.5f / 512.0f, 80.5f / 384.0f), 0.03, 1.0}, {Vec2f(300.5f / 512.0f, 200.0f / 384.0f), 0.011, 1.0}}},
        {"corners and edges", {{Vec2f(0.0f, 0.0f), 0.06, 1.0}, {Vec2f(1.0f, 0.5f), 0.04, 1.0}, {Vec2f(0.5f, 1.0f), 0.05, 1.0},
                               {Vec2f(0.999f, 0.999f), 0.02, 1.0}}},
        {"large", {{Vec2f(0.45f, 0.55f), 0.3, 1.0}}},
        {"huge: the whole picture", {{Vec2f(0.3f, 0.6f), 9.0, 1.0}}},
        {"half alpha over each other", {{Vec2f(0.4f, 0.5f), 0.05, 0.5}, {Vec2f(0.43f, 0.5f), 0.05, 0.5}}},
        {"a stroke", stroke},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskTarget t;
        for (const Stamp& s : c.stamps) t.painter->queue_stamp(s.uv, s.radius, s.alpha);
        const Image kernel = t.render();
        const Image reference = polygon_reference(c.stamps);
        const auto discs = ScratchMaskPainter::discs_for_stamps(c.stamps);
        int64_t inside = 0, outside = 0, edge = 0, edge_sum = 0;
        int worst = 0;
        for (int y = 0; y < 384; ++y) {
            for (int x = 0; x < 512; ++x) {
                bool in = false, out = true;
                for (const auto& p : discs) {
                    const float d = std::hypot(x + 0.5f - p.disc.x, y + 0.5f - p.disc.y);
                    in = in || (d <= p.disc.radius - 1.0f && p.alpha >= 1.0f);
                    out = out && d >= p.disc.radius + 1.0f;
                }
                const int a = kernel.get_pixel(x, y).r;
                const int b = reference.get_pixel(x, y).r;
                ASSERT_EQ(kernel.get_pixel(x, y).g, a);
                ASSERT_EQ(kernel.get_pixel(x, y).a, 255);
                if (in || out) {
                    ASSERT_EQ(a, b) << x << "," << y << (in ? " inside" : " outside");
                    (in ? inside : outside) += 1;
                } else {
                    ++edge;
                    edge_sum += std::abs(a - b);
                    worst = std::max(worst, std::abs(a - b));
                }
            }
        }
        EXPECT_EQ(edge == 0, c.name.starts_with("huge"));
        EXPECT_LE(worst, MAX_EDGE_DIFF);
        EXPECT_LE(static_cast<double>(edge_sum) / static_cast<double>(std::max<int64_t>(edge, 1)), MEAN_EDGE_DIFF);
        // Over the whole blot the edge's share is small.
        EXPECT_LE(static_cast<double>(edge_sum) / static_cast<double>(std::max<int64_t>(edge + inside, 1)), MEAN_BLOT_DIFF);
    }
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

TEST(ScratchMaskRepaint, ARepaintedMaskIsShownAgainFromItsKeptPictureAndTheCacheIsBounded) {
    auto mask_with_window = [](int cx) {
        std::vector<uint8_t> mask(256 * 192, 0);
        for (int y = 60; y < 130; ++y)
            for (int x = cx - 30; x < cx + 30; ++x) mask[static_cast<size_t>(y * 256 + x)] = 255;
        return mask;
    };
    MaskTarget fresh;
    fresh.painter->redraw_from_logic_mask(mask_with_window(100), 256, 192);
    ASSERT_GT(fresh.painter->pending_stamps().size(), 100u);
    fresh.painter->queue_stamp(Vec2f(0.8f, 0.2f), 0.05);  // a live stamp after the repaint is not kept with it
    const Image first = fresh.render();

    ScratchMaskPainter again;
    again.queue_stamp(Vec2f(0.1f, 0.9f), 0.05);  // dropped by the repaint, as with a fresh one
    again.redraw_from_logic_mask(mask_with_window(100), 256, 192);
    EXPECT_TRUE(again.pending_stamps().empty());
    EXPECT_TRUE(again.clear_pending());
    again.queue_stamp(Vec2f(0.8f, 0.2f), 0.05);
    again.paint_pending();
    EXPECT_EQ(again.grey_levels(), reds(first));

    // Another mask is painted from stamps; after REPAINT_CACHE_SIZE others the first is painted anew.
    for (size_t i = 0; i < ScratchMaskPainter::REPAINT_CACHE_SIZE; ++i) {
        again.redraw_from_logic_mask(mask_with_window(60 + static_cast<int>(i) * 12), 256, 192);
        EXPECT_FALSE(again.pending_stamps().empty()) << i;
        again.paint_pending();
    }
    again.redraw_from_logic_mask(mask_with_window(100), 256, 192);
    EXPECT_FALSE(again.pending_stamps().empty());
    again.queue_stamp(Vec2f(0.8f, 0.2f), 0.05);
    again.paint_pending();
    EXPECT_EQ(again.grey_levels(), reds(first));

    // A new day keeps the repaints of its stones' opened areas only.
    again.redraw_from_logic_mask(mask_with_window(72), 256, 192);
    again.paint_pending();
    lm::StoneData kept;
    kept.opened_mask = mask_with_window(100);
    lm::RuntimeCacheRelease::release({&kept});
    again.redraw_from_logic_mask(mask_with_window(100), 256, 192);
    EXPECT_TRUE(again.pending_stamps().empty());
    again.redraw_from_logic_mask(mask_with_window(72), 256, 192);
    EXPECT_FALSE(again.pending_stamps().empty());
}

TEST(ScratchMaskRepaint, CoresAloneDeepInsideTheOpenedAreaPaintWhatWholeBlotsPaint) {
    // A ragged opened area with holes and a thin arm, and a mask of another size.
    std::vector<uint8_t> mask(256 * 192, 0);
    for (int y = 20; y < 170; ++y)
        for (int x = 30; x < 200; ++x) {
            const bool hole = (x - 120) * (x - 120) + (y - 90) * (y - 90) < 150;
            const bool ragged = (x * 7 + y * 13) % 97 == 0;
            mask[static_cast<size_t>(y * 256 + x)] = hole || ragged ? 0 : 255;
        }
    for (int x = 200; x < 250; ++x) mask[static_cast<size_t>(100 * 256 + x)] = 255;
    const struct {
        std::vector<uint8_t> mask;
        int64_t width, height;
    } cases[] = {{mask, 256, 192}, {std::vector<uint8_t>(128 * 96, 255), 128, 96}, {std::vector<uint8_t>(64 * 300, 255), 64, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        MaskTarget t;
        t.painter->redraw_from_logic_mask(c.mask, c.width, c.height);
        const auto stamps = t.painter->pending_stamps();
        const auto cores = std::count_if(stamps.begin(), stamps.end(), [](const Stamp& s) { return s.core_only; });
        if (c.width == 256) {
            EXPECT_GT(cores, static_cast<long>(stamps.size() / 3));
        }
        const Image repainted = t.render();
        MaskTarget whole;
        for (const Stamp& s : stamps) whole.painter->queue_stamp(s.uv, s.radius, s.alpha);
        EXPECT_EQ(whole.render().bytes(), repainted.bytes());
    }
}
