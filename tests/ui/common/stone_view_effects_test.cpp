// The scratch feedback of the stone view: bursts spread over the stamp's samples, caps, cooldowns, the rise
// and fall texts, and what the overlay draws of them as they age.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/surface_conversion.h"
#include "support/test_support.h"
#include "tests/ui/common/ink_difference.h"
#include "tests/ui/common/stone_view_fixture.h"

namespace {

using namespace stone_view_testing;
using lm::ScratchStampResult;

constexpr double PI = 3.141592653589793;

Vec2f sample(size_t i) { return Vec2f(0.1f + 0.05f * static_cast<float>(i), 0.5f); }

ScratchStampResult opened(int64_t pixels, size_t samples) {
    ScratchStampResult r;
    r.changed = true;
    r.opened_pixels = pixels;
    for (size_t i = 0; i < samples; ++i) r.sample_uvs.push_back(sample(i));
    r.centroid_uv = Vec2f(0.5f, 0.5f);
    return r;
}

// The first block of the stone with (or without) jade content.
int64_t block_where(const StoneData& stone, bool positive) {
    for (size_t i = 0; i < stone.block_stats.size(); ++i) {
        const auto& b = stone.block_stats[i];
        const bool has = b.bo_count > 0 || b.nuo_count > 0 || b.dou_count > 0 || b.color_band_count > 0;
        if (has == positive) return static_cast<int64_t>(i);
    }
    return -1;
}

class StoneViewEffectsTest : public StoneViewTest {
protected:
    StoneViewEffectsTest() {
        stone = generated_stone();
        view->set_stone(stone);
        overlay_drawing();  // the pictures' warm-up draw
    }
    std::shared_ptr<StoneData> stone;
};

TEST_F(StoneViewEffectsTest, BurstsSpreadEvenlyOverTheSamplesAndOnlyTheNewestSurvive) {
    const struct {
        int64_t pixels;
        size_t samples;
        double reveal_delta;
        std::vector<size_t> dust_at;  // sample indices of the surviving dust bursts
        size_t chunks;
        double intensity;
    } cases[] = {
        {1, 16, 0.0, {0}, 2, 0.24},                 // the intensity floor: two chunks
        {1, 16, 0.02, {0}, 3, 1.0},                 // a stamp that set off the stone's own full open
        {100, 16, 0.0, {0, 8, 15}, 6, 0.262},       // three bursts from the first to the last sample
        {500, 16, 0.0, {12, 13, 15}, 6, 0.533935},  // ten bursts, of which three dust bursts and six chunks live
        {500, 2, 0.0, {0, 1}, 4, 0.533935},         // no more bursts than samples
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " px over " << c.samples << " samples");
        view->set_stone(stone);  // empties the lists and the cooldown clock
        view->add_scratch_feedback(opened(c.pixels, c.samples), Vec2f(0.9f, 0.9f), c.reveal_delta);
        const auto& dust = view->scratch_dust_bursts();
        ASSERT_EQ(dust.size(), c.dust_at.size());
        for (size_t i = 0; i < dust.size(); ++i) {
            EXPECT_EQ(dust[i].uv, sample(c.dust_at[i]));
            EXPECT_NEAR(dust[i].intensity, c.intensity, 1e-5);
            EXPECT_GE(dust[i].scale, 0.85);
            EXPECT_LE(dust[i].scale, 1.2);
        }
        EXPECT_EQ(view->scratch_chunk_bursts().size(), c.chunks);
        for (const auto& chunk : view->scratch_chunk_bursts()) {
            EXPECT_LE(std::abs(chunk.spin), 6.0);
            EXPECT_GT(chunk.velocity_px.length(), 0.0f);
        }
    }
    // The chunks of ten bursts that live on belong to the last three bursts.
    view->set_stone(stone);
    view->add_scratch_feedback(opened(500, 16), Vec2f(), 0.0);
    std::vector<Vec2f> chunk_uvs;
    for (const auto& chunk : view->scratch_chunk_bursts()) chunk_uvs.push_back(chunk.uv);
    EXPECT_EQ(chunk_uvs, (std::vector<Vec2f>{sample(12), sample(12), sample(13), sample(13), sample(15), sample(15)}));

    // Without samples the burst stands on the centroid.
    view->set_stone(stone);
    ScratchStampResult bare = opened(30, 0);
    bare.centroid_uv = Vec2f(0.3f, 0.7f);
    view->add_scratch_feedback(bare, Vec2f(0.9f, 0.9f), 0.0);
    ASSERT_EQ(view->scratch_dust_bursts().size(), 1u);
    EXPECT_EQ(view->scratch_dust_bursts()[0].uv, Vec2f(0.3f, 0.7f));
}

TEST_F(StoneViewEffectsTest, RiseAndFallTextsFollowWhatTheStampUncovered) {
    const int64_t rich = block_where(*stone, true);
    const int64_t plain = block_where(*stone, false);
    ASSERT_GE(rich, 0);
    ASSERT_GE(plain, 0);
    const Vec2f rich_centre(static_cast<float>((rich % 64 + 0.5) / 64.0), static_cast<float>((rich / 64 + 0.5) / 48.0));
    struct Text {
        std::string text;
        Vec2f uv;
        int64_t stack;
    };
    const struct {
        const char* what;
        std::vector<Vec2f> positive;
        std::vector<int64_t> blocks;
        std::vector<Vec2f> cracks;
        std::vector<Text> texts;
    } cases[] = {
        {"jade and a crack", {Vec2f(0.4f, 0.4f)}, {}, {Vec2f(0.42f, 0.41f)}, {{"涨", {0.4f, 0.4f}, 0}, {"跌", {0.42f, 0.41f}, 1}}},
        {"a crack only", {}, {plain}, {Vec2f(0.6f, 0.3f)}, {{"跌", {0.6f, 0.3f}, 0}}},
        {"a revealed jade block", {}, {plain, rich}, {}, {{"涨", rich_centre, 0}}},
        {"a plain block", {}, {plain}, {}, {}},
        {"off the stone", {Vec2f(1.4f, -0.2f)}, {}, {}, {{"涨", {1.0f, 0.0f}, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->set_stone(stone);  // the text clocks start 50 ms back, so the first texts always come
        ScratchStampResult r = opened(10, 1);
        r.positive_uvs = c.positive;
        r.revealed_blocks = c.blocks;
        r.crack_uvs = c.cracks;
        view->add_scratch_rise_fall_feedback(r);
        const auto& texts = view->scratch_float_texts();
        ASSERT_EQ(texts.size(), c.texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, c.texts[i].text);
            EXPECT_NEAR(texts[i].uv.x, c.texts[i].uv.x, 1e-6f);
            EXPECT_NEAR(texts[i].uv.y, c.texts[i].uv.y, 1e-6f);
            EXPECT_EQ(texts[i].stack, c.texts[i].stack);
            EXPECT_EQ(texts[i].color, texts[i].text == "涨" ? Color(0.16, 1.0, 0.25, 1.0) : Color(1.0, 0.12, 0.1, 1.0));
            EXPECT_LE(std::abs(texts[i].jitter.x), 0.018f);
            EXPECT_LE(std::abs(texts[i].rotation), 15.0 * PI / 180.0 + 1e-9);
            EXPECT_GE(texts[i].scale, 0.8);
            EXPECT_LE(texts[i].scale, 1.2);
        }
    }
}

TEST_F(StoneViewEffectsTest, CooldownsHoldBackParticlesFor100AndEachTextKindFor50Milliseconds) {
    ScratchStampResult r = opened(10, 1);
    r.positive_uvs = {Vec2f(0.5f, 0.5f)};
    auto stamp = [&] {
        view->add_scratch_feedback(r, Vec2f(), 0.0);
        view->add_scratch_rise_fall_feedback(r);
    };
    stamp();
    ASSERT_EQ(view->scratch_dust_bursts().size(), 1u);
    ASSERT_EQ(view->scratch_float_texts().size(), 1u);
    clock.advance_msec(30);
    stamp();  // neither
    clock.advance_msec(30);
    stamp();  // 60 ms: a text, no particles
    EXPECT_EQ(view->scratch_dust_bursts().size(), 1u);
    EXPECT_EQ(view->scratch_float_texts().size(), 2u);
    clock.advance_msec(40);
    stamp();  // 100 ms: particles again
    EXPECT_EQ(view->scratch_dust_bursts().size(), 2u);
    EXPECT_EQ(view->scratch_float_texts().size(), 2u);
}

TEST_F(StoneViewEffectsTest, AThirteenthTextPushesOutTheOldest) {
    for (int64_t i = 0; i < 13; ++i) {
        view->add_scratch_float_text("涨", Vec2f(0.05f * static_cast<float>(i), 0.5f), Color(0, 1, 0, 1), 1000 + i, 0);
    }
    const auto& texts = view->scratch_float_texts();
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts.front().msec, 1001);
    EXPECT_EQ(texts.back().msec, 1012);
}

TEST_F(StoneViewEffectsTest, TheOverlayDrawsLiveEffectsWhereTheStoneIsAndDropsThemAsTheyAge) {
    ScratchStampResult r = opened(10, 1);
    r.sample_uvs = {Vec2f(0.5f, 0.5f)};
    r.positive_uvs = {Vec2f(0.5f, 0.5f)};
    view->add_scratch_feedback(r, Vec2f(), 0.0);
    view->add_scratch_rise_fall_feedback(r);
    ASSERT_EQ(view->scratch_chunk_bursts().size(), 2u);
    EXPECT_TRUE(view->has_active_vfx());

    // The shapes and their transforms as drawn exactly (sprites are compared with these below).
    view->set_effects_drawn_exactly(true);
    const DrawList& drawn = overlay_drawing();
    // One puff, six flecks and seven sparks, two chunks; six discs under the flecks, six spark trails.
    EXPECT_EQ(commands_of<DrawList::TextureCmd>(drawn).size(), 1u + 6u + 7u + 2u);
    EXPECT_EQ(commands_of<DrawList::CircleCmd>(drawn).size(), 6u);
    EXPECT_EQ(commands_of<DrawList::LineCmd>(drawn).size(), 6u);
    const auto texts = commands_of<DrawList::StringCmd>(drawn);
    ASSERT_EQ(texts.size(), 1u);
    const Rect2f rect = view->current_stone_rect_in_view();
    const auto& record = view->scratch_float_texts()[0];
    const int size = static_cast<int>(std::clamp<int64_t>(std::llround(rect.size.y * 0.058 * record.scale), 17, 32));
    EXPECT_EQ(texts[0].text, "涨");
    EXPECT_EQ(texts[0].font_size, size);
    EXPECT_FLOAT_EQ(texts[0].width, size * 2.35f);
    EXPECT_EQ(texts[0].alignment, eng::HorizontalAlignment::CENTER);
    EXPECT_NEAR(texts[0].baseline_origin.y, size * 0.43f, 1e-4f);
    // The text stands above its point, turned about it.
    const auto pushes = commands_of<DrawList::PushTransformCmd>(drawn);
    const Vec2f expected = view->uv_to_local(record.uv) + Vec2f(record.jitter.x * rect.size.x, record.jitter.y * rect.size.y) -
                           Vec2f(0, static_cast<float>(rect.size.y * 0.06));
    const auto text_push = pushes.back();  // texts are drawn last
    EXPECT_NEAR(text_push.xform.origin.x, expected.x, 1e-2f);
    EXPECT_NEAR(text_push.xform.origin.y, expected.y, 1e-2f);

    // Zooming moves the live effects with the stone.
    view->apply_view_camera_state(ViewCameraState{2.0, Vec2f()});
    const Vec2f zoomed = view->uv_to_local(record.uv) +
                         Vec2f(record.jitter.x * view->current_stone_rect_in_view().size.x,
                               record.jitter.y * view->current_stone_rect_in_view().size.y) -
                         Vec2f(0, static_cast<float>(view->current_stone_rect_in_view().size.y * 0.06));
    EXPECT_NEAR(commands_of<DrawList::PushTransformCmd>(overlay_drawing()).back().xform.origin.x, zoomed.x, 1e-2f);

    view->apply_view_camera_state(ViewCameraState{1.06, Vec2f()});  // the pointer off the stone again

    // Ageing happens as the overlay draws: dust goes after 507 ms, chunks after 547, texts after 667.
    clock.advance_msec(510);
    overlay_drawing();
    EXPECT_TRUE(view->scratch_dust_bursts().empty());
    EXPECT_EQ(view->scratch_chunk_bursts().size(), 2u);
    clock.advance_msec(40);
    overlay_drawing();
    EXPECT_TRUE(view->scratch_chunk_bursts().empty());
    EXPECT_EQ(view->scratch_float_texts().size(), 1u);
    clock.advance_msec(120);
    EXPECT_TRUE(overlay_drawing().empty());
    EXPECT_FALSE(view->has_active_vfx());
}

TEST_F(StoneViewEffectsTest, WithoutPicturesOnlyTheDebrisDiscsAndSparkTrailsAreDrawn) {
    testing_support::TempDir dir;
    const std::string previous = eng::FileSystem::resource_root();
    eng::FileSystem::set_resource_root(dir.path());
    StoneView::reset_vfx_textures_for_tests();
    view->add_scratch_feedback(opened(10, 1), Vec2f(), 0.0);
    view->set_effects_drawn_exactly(true);
    const DrawList& drawn = overlay_drawing();
    EXPECT_TRUE(commands_of<DrawList::TextureCmd>(drawn).empty());
    EXPECT_EQ(commands_of<DrawList::CircleCmd>(drawn).size(), 6u);
    EXPECT_EQ(commands_of<DrawList::LineCmd>(drawn).size(), 6u);
    // From sprites (once made), the six discs and six trails.
    view->set_effects_drawn_exactly(false);
    for (int i = 0; i < 4; ++i) overlay_drawing();
    EXPECT_EQ(commands_of<DrawList::TextureCmd>(overlay_drawing()).size(), 12u);
    eng::FileSystem::set_resource_root(previous);
    StoneView::reset_vfx_textures_for_tests();
}

// Paints the overlay's current drawing onto a surface the size of the tree.
eng::SurfaceRef paint(const DrawList& drawn, const eng::Transform2D& at) {
    eng::SurfaceRef surface = eng::SurfaceConversion::make_surface(800, 600);
    eng::CairoCanvas canvas(surface.get());
    canvas.push_transform(at);
    drawn.replay(canvas, Color(1, 1, 1, 1));
    canvas.pop_all();
    return surface;
}

TEST_F(StoneViewEffectsTest, SpritesDrawAFrameOfEffectsAsWholePixelBlitsWithinTheToleranceOfTheExactDrawing) {
    ScratchStampResult r = opened(300, 16);
    r.positive_uvs = {Vec2f(0.45f, 0.42f)};
    r.crack_uvs = {Vec2f(0.6f, 0.55f)};
    view->add_scratch_feedback(r, Vec2f(), 0.0);
    view->add_scratch_rise_fall_feedback(r);
    clock.advance_msec(40);  // the bursts under way
    const eng::Transform2D at = view->overlay_layer()->get_global_transform();

    // The first frame makes some sprites and draws the rest exactly; a few frames later all are made.
    const DrawList& first = overlay_drawing();
    EXPECT_EQ(view->effect_sprites().renders(), lm::EffectSpriteCache::RENDERS_PER_FRAME);
    EXPECT_FALSE(commands_of<DrawList::PushTransformCmd>(first).empty());
    for (int i = 0; i < 16; ++i) overlay_drawing();
    const DrawList& sprites = overlay_drawing();
    // Three bursts of a puff, six flecks with their discs and seven sparks with six trails; six chunks; two texts.
    const auto blits = commands_of<DrawList::TextureCmd>(sprites);
    EXPECT_EQ(blits.size(), 3u * (1u + 12u + 13u) + 6u + 2u);
    EXPECT_TRUE(commands_of<DrawList::PushTransformCmd>(sprites).empty());
    EXPECT_TRUE(commands_of<DrawList::StringCmd>(sprites).empty());
    for (const auto& blit : blits) {
        const Vec2f corner = at.xform(blit.rect.position);
        EXPECT_EQ(corner.x, std::round(corner.x));
        EXPECT_EQ(corner.y, std::round(corner.y));
        EXPECT_EQ(blit.rect.size.x, std::round(blit.rect.size.x));
    }
    eng::SurfaceRef from_sprites = paint(sprites, at);
    view->set_effects_drawn_exactly(true);
    const DrawList& exact_drawing = overlay_drawing();
    eng::SurfaceRef exact = paint(exact_drawing, at);
    eng::SurfaceRef moved = paint(exact_drawing, eng::Transform2D::translation(Vec2f(3, 0)) * at);
    // Every 40-pixel tile with ink is within 6/255 on average and 64/255 anywhere of the exact frame (whole
    // pixel placement included), tiles holding text within 24 and 96 (see the sprite cache's tests); a frame
    // drawn three pixels off is caught in some tile.
    std::vector<Rect2f> text_boxes;  // the texts come last
    for (size_t i = blits.size() - 2; i < blits.size(); ++i)
        text_boxes.emplace_back(at.xform(blits[i].rect.position), blits[i].rect.size);
    int tiles = 0;
    bool moved_caught = false;
    for (int y = 0; y < 600; y += 40)
        for (int x = 0; x < 800; x += 40) {
            const InkDifference d = ink_difference(exact.get(), from_sprites.get(), x, y, 40, 40);
            if (d.box_pixels == 0) continue;
            ++tiles;
            const Rect2f tile(static_cast<float>(x), static_cast<float>(y), 40.0f, 40.0f);
            const bool text = std::any_of(text_boxes.begin(), text_boxes.end(),
                                          [&](const Rect2f& box) { return box.intersects(tile); });
            SCOPED_TRACE(testing::Message() << "tile at " << x << ", " << y << (text ? " with text" : ""));
            EXPECT_LE(d.mean, text ? 24.0 : 6.0);
            EXPECT_LE(d.max, text ? 96 : 64);
            const InkDifference off = ink_difference(moved.get(), from_sprites.get(), x, y, 40, 40);
            moved_caught = moved_caught || off.mean > (text ? 24.0 : 6.0) || off.max > (text ? 96 : 64);
        }
    EXPECT_GE(tiles, 10);
    EXPECT_TRUE(moved_caught);
}

TEST_F(StoneViewEffectsTest, CraftModeEndsEveryLiveEffectAtOnce) {
    view->add_scratch_feedback(opened(10, 1), Vec2f(), 0.0);
    view->add_scratch_float_text("跌", Vec2f(0.5f, 0.5f), Color(1, 0, 0, 1), 1000, 0);
    ASSERT_TRUE(view->has_active_vfx());
    frame();
    EXPECT_TRUE(view->overlay_layer()->is_redraw_queued());  // redrawn every frame while they live
    view->set_craft_mode(true);
    EXPECT_FALSE(view->has_active_vfx());
}

}  // namespace
