#include "ui/common/stone_thumbnail_view.h"

#include <gtest/gtest.h>

#include "engine/core/hash.h"
#include "engine/core/service_registry.h"
#include "engine/ui/render_target.h"
#include "engine/ui/texture_rect.h"
#include "render/stone_render_cache.h"
#include "services/event_bus.h"
#include "ui/common/thumbnail_fixture.h"

namespace {

using eng::Rect2f;
using eng::Vec2f;
using lm::StoneData;
using lm::StoneThumbnailView;
using thumbnail_testing::stone;

TEST(StoneThumbnailGeometry, ContentRectIsFourByThreeCentredInsideAFourPixelInset) {
    const struct {
        Vec2f control;
        Rect2f expected;
    } cases[] = {
        {{100, 100}, {4, 15.5f, 92, 69}},
        {{10, 5}, {4.3333f, 2, 1.3333f, 1}},
        {{0, 0}, {-0.5f, -0.375f, 1, 0.75f}},
        {{408, 200}, {76, 4, 256, 192}},
    };
    for (const auto& c : cases) {
        const Rect2f r = StoneThumbnailView::content_rect_for(c.control);
        EXPECT_NEAR(r.position.x, c.expected.position.x, 1e-3) << c.control.x << "x" << c.control.y;
        EXPECT_NEAR(r.position.y, c.expected.position.y, 1e-3) << c.control.x << "x" << c.control.y;
        EXPECT_NEAR(r.size.x, c.expected.size.x, 1e-3) << c.control.x << "x" << c.control.y;
        EXPECT_NEAR(r.size.y, c.expected.size.y, 1e-3) << c.control.x << "x" << c.control.y;
    }
}

class StoneThumbnailViewTest : public thumbnail_testing::ThumbnailTest {
protected:
    StoneThumbnailViewTest() : bus_override(eng::ServiceRegistry::main(), lm::EventBus::SERVICE_NAME, bus) {}
    StoneThumbnailView* card(const std::shared_ptr<StoneData>& s, bool reveal, Vec2f at = Vec2f()) {
        auto* view = add_view<StoneThumbnailView>(at, Vec2f(160, 120));
        view->set_stone(s, reveal);
        frame();  // a frame of its own: new pictures are shaded one view a frame
        return view;
    }
    // Opens a round window around uv as a brush would.
    static void open_window(StoneData& s, Vec2f uv) {
        for (int i = 0; i < 12; ++i) s.stamp_scratch_at(Vec2f(uv.x + 0.004f * i, uv.y), 0.05);
    }

    lm::EventBus bus;
    eng::ServiceRegistry::Override bus_override;
};

TEST_F(StoneThumbnailViewTest, RevealedCardFollowsTheScratchingOfItsOwnStoneOnly) {
    auto s = stone(100, false);
    StoneThumbnailView* view = card(s, true);
    EXPECT_TRUE(view->follows_stone_changes());
    // Nothing opened yet: the closed shell (the very picture a market preview shows), though the jade field
    // is ready under it.
    ASSERT_EQ(s->opened_pixel_count, 0);
    EXPECT_EQ(view->shown_mask_texture().image()->get_pixel(128, 96).r, 0);
    EXPECT_TRUE(view->field_rect()->is_visible());
    const eng::Texture closed_shell = view->shell_rect()->texture();
    EXPECT_EQ(card(s, false, Vec2f(200, 0))->shell_rect()->texture(), closed_shell);

    open_window(*s, Vec2f(0.5f, 0.5f));
    ASSERT_GT(s->opened_pixel_count, 0);
    bus.publish_stone_changed(s.get());
    const eng::Texture opened = view->shown_mask_texture();
    EXPECT_NE(opened, StoneThumbnailView::empty_mask());
    EXPECT_EQ(view->bound_mask_signature(), StoneThumbnailView::mask_signature(*s));
    EXPECT_NE(view->shell_rect()->texture(), closed_shell);
    // The window's centre is open in the bound mask.
    EXPECT_EQ(opened.image()->get_pixel(128, 96).r, 255);

    // The same state again reuses the texture; another stone object, equal in content, changes nothing.
    bus.publish_stone_changed(s.get());
    EXPECT_EQ(view->shown_mask_texture(), opened);
    auto twin = std::make_shared<StoneData>(s->duplicate_runtime());
    open_window(*twin, Vec2f(0.5f, 0.5f));
    open_window(*twin, Vec2f(0.3f, 0.4f));
    bus.publish_stone_changed(twin.get());
    EXPECT_EQ(view->shown_mask_texture(), opened);
    EXPECT_EQ(view->bound_mask_signature(), StoneThumbnailView::mask_signature(*s));

    // Leaving the tree ends the following.
    view->queue_free();
    frame();
    open_window(*s, Vec2f(0.3f, 0.4f));
    bus.publish_stone_changed(s.get());  // nothing is listening any more
}

TEST_F(StoneThumbnailViewTest, MarketPreviewOfAnOpenedStoneShowsTheClosedShellAndNoJade) {
    auto opened = stone(7, true);
    StoneThumbnailView* preview = card(opened, false);
    StoneThumbnailView* owned = card(opened, true, Vec2f(200, 0));
    EXPECT_EQ(preview->shown_mask_texture(), StoneThumbnailView::empty_mask());
    EXPECT_FALSE(preview->field_rect()->is_visible());
    EXPECT_EQ(preview->field_target(), nullptr);
    EXPECT_NE(owned->shown_mask_texture(), StoneThumbnailView::empty_mask());
    EXPECT_TRUE(owned->field_rect()->is_visible());
    EXPECT_NE(preview->shell_rect()->texture(), owned->shell_rect()->texture());

    // The closed card draws the rough shell, the open one the jade inside the rim.
    const eng::Image shot = render();
    const eng::Rgba8 closed_px = shot.get_pixel(80, 60), open_px = shot.get_pixel(280, 60);
    EXPECT_NE(closed_px, open_px);
    EXPECT_EQ(closed_px.a, 255);
}

TEST_F(StoneThumbnailViewTest, RebuildOfCardsAlreadySeenMakesNoPictureAnew) {
    std::vector<std::shared_ptr<StoneData>> stones;
    for (int64_t seed : {100, 7, 2024}) {
        stones.push_back(stone(seed, false));
        open_window(*stones.back(), Vec2f(0.45f, 0.5f));
    }
    const int64_t fields_before = StoneThumbnailView::field_renders_for_tests();
    const int64_t compositions_before = StoneThumbnailView::shell_compositions_for_tests();
    std::vector<eng::Texture> shells;
    for (size_t i = 0; i < stones.size(); ++i) shells.push_back(card(stones[i], true)->shell_rect()->texture());
    card(stones[0], false);  // a closed preview of the first stone too
    const int64_t fields = StoneThumbnailView::field_renders_for_tests();
    const int64_t compositions = StoneThumbnailView::shell_compositions_for_tests();
    EXPECT_EQ(fields - fields_before, 3);
    EXPECT_EQ(compositions - compositions_before, 4);

    // The screen is rebuilt: every card goes and comes back.
    for (eng::Node* child : tree.root()->children()) child->queue_free();
    frame();
    for (size_t i = 0; i < stones.size(); ++i) {
        StoneThumbnailView* again = card(stones[i], true);
        EXPECT_EQ(again->shell_rect()->texture(), shells[i]);
        EXPECT_EQ(again->field_target(), nullptr) << "the cached field needs no render target";
    }
    card(stones[0], false);
    EXPECT_EQ(StoneThumbnailView::field_renders_for_tests(), fields);
    EXPECT_EQ(StoneThumbnailView::shell_compositions_for_tests(), compositions);
}

TEST_F(StoneThumbnailViewTest, ScreenOfNewStonesShadesOneCardAFrameWithThePicturesOfACardAlone) {
    constexpr int CARDS = 8;
    std::vector<std::shared_ptr<StoneData>> stones;
    for (int i = 0; i < CARDS; ++i) stones.push_back(stone(300 + i, i % 2 == 0));
    // Each stone's pictures as a card shown alone makes them.
    std::vector<eng::Texture> alone;
    for (const auto& s : stones) {
        StoneThumbnailView* view = card(s, true);
        alone.push_back(view->shell_rect()->texture());
        ASSERT_NE(alone.back().image(), nullptr);
        view->queue_free();
        frame();
    }
    const std::vector<eng::Image> alone_pixels = [&] {
        std::vector<eng::Image> out;
        for (const eng::Texture& t : alone) out.push_back(*t.image());
        return out;
    }();
    StoneThumbnailView::clear_runtime_caches();
    alone.clear();

    // The screen builds all eight cards at once.
    std::vector<StoneThumbnailView*> views;
    for (int i = 0; i < CARDS; ++i) {
        views.push_back(add_view<StoneThumbnailView>(Vec2f(float(i % 4) * 170.0f, float(i / 4) * 130.0f), Vec2f(160, 120)));
        views.back()->set_stone(stones[size_t(i)], true);
    }
    auto shown = [&] {
        int n = 0;
        for (StoneThumbnailView* v : views) n += v->shell_rect()->texture().is_null() ? 0 : 1;
        return n;
    };
    EXPECT_EQ(shown(), StoneThumbnailView::MAX_BAKES_PER_FRAME);
    for (int f = 1; f <= CARDS; ++f) {
        const int64_t compositions = StoneThumbnailView::shell_compositions_for_tests();
        frame();
        EXPECT_LE(StoneThumbnailView::shell_compositions_for_tests() - compositions, StoneThumbnailView::MAX_BAKES_PER_FRAME)
            << "frame " << f;
    }
    ASSERT_EQ(shown(), CARDS);
    for (int i = 0; i < CARDS; ++i) {
        EXPECT_TRUE(views[size_t(i)]->field_rect()->is_visible()) << i;
        EXPECT_EQ(views[size_t(i)]->shell_rect()->texture().image()->bytes(), alone_pixels[size_t(i)].bytes()) << i;
    }
}

TEST_F(StoneThumbnailViewTest, CardKeepsItsPicturesThroughACacheReleaseAndANewStone) {
    auto s = stone(100, true);
    StoneThumbnailView* view = card(s, true);
    const eng::Texture shell = view->shell_rect()->texture();
    const eng::Texture field = view->field_rect()->texture();
    ASSERT_NE(shell.image(), nullptr);
    ASSERT_NE(field.image(), nullptr);
    StoneThumbnailView::clear_runtime_caches();
    EXPECT_EQ(StoneThumbnailView::shell_picture_cache_size_for_tests(), 0u);
    EXPECT_EQ(view->shell_rect()->texture(), shell);
    EXPECT_NE(view->shell_rect()->texture().image(), nullptr);

    // No stone: nothing shown, nothing followed but the bus connection.
    view->set_stone(nullptr);
    EXPECT_TRUE(view->shell_rect()->texture().is_null());
    EXPECT_FALSE(view->field_rect()->is_visible());
    EXPECT_EQ(view->render_cache(), nullptr);
    bus.publish_stone_changed(s.get());
    EXPECT_TRUE(view->shell_rect()->texture().is_null());
}

TEST_F(StoneThumbnailViewTest, WithoutTheFieldClipShaderTheJadeIsDrawnUnclipped) {
    lm::JadeShaders::ensure_installed();
    struct Restore {
        ~Restore() {
            eng::ShaderRegistry::register_shader(lm::JadeShaders::FIELD_CLIP_SHADER_ID,
                                                 lm::JadeShaders::field_clip_program());
        }
    } restore;
    eng::ShaderRegistry::unregister_shader(StoneThumbnailView::FIELD_CLIP_SHADER_PATH);
    auto s = stone(100, true);
    StoneThumbnailView* view = card(s, true);
    ASSERT_NE(view->field_rect()->texture().image(), nullptr);
    // The unclipped field is the render itself, at the card's picture size.
    ASSERT_NE(view->field_target(), nullptr);
    EXPECT_EQ(view->field_rect()->texture().image(), view->field_target()->texture().image());
    EXPECT_EQ(view->field_rect()->texture().width(), 160);  // the 152-pixel picture of a 160 x 120 card
}

// The pictures of a table of cards, hashed: a change made for speed leaves every byte as it was. Cases
// cover closed and opened stones, market previews and owned cards, a partly scratched window and three
// card sizes (the small shelf card, the buy card and one wider than the stone picture).
TEST_F(StoneThumbnailViewTest, PicturesStayByteForByteTheSame) {
    struct Case {
        int64_t seed;
        int opened;  // 0 closed, 1 fully opened, 2 two windows scratched
        bool reveal;
        Vec2f size;
        uint32_t shell;
        uint32_t field;  // 0: no field shown
        uint32_t frame;
    };
    const Case cases[] = {
        {100, 0, false, {160, 120}, 0x7dc3b27bu, 0x00000000u, 0xf5b2135bu},
        {101, 1, true, {160, 120}, 0xadd6a432u, 0x8b12d864u, 0x35db6061u},
        {102, 2, true, {160, 120}, 0x7723bf0au, 0xb32b4c0eu, 0xf86d1109u},
        {103, 2, false, {276, 220}, 0x71548116u, 0x00000000u, 0xee76b0dau},
        {104, 2, true, {276, 220}, 0xf7ac9ac2u, 0xe3466317u, 0x5168f7b9u},
        {105, 1, true, {96, 72}, 0x189a2028u, 0x03e9b591u, 0x255f2ed7u},
        {106, 2, true, {600, 460}, 0x07065bcdu, 0x0b286c94u, 0x47200f28u},
    };
    auto hash = [](const eng::Image* image) { return image ? eng::Hash::crc32(image->bytes()) : 0u; };
    struct RestoreThreads {
        ~RestoreThreads() { eng::MaterialEvaluator::shared().set_thread_count(0); }
    } restore;
    // One thread and the pool shade the same bytes.
    for (const int threads : {1, 0}) {
        for (const Case& c : cases) {
            eng::MaterialEvaluator::shared().set_thread_count(threads);
            thumbnail_testing::reset_renderer_caches();
            auto s = stone(c.seed, c.opened == 1);
            if (c.opened == 2) {
                open_window(*s, Vec2f(0.42f, 0.45f));
                open_window(*s, Vec2f(0.6f, 0.38f));
            }
            auto* view = add_view<StoneThumbnailView>(Vec2f(), c.size);
            tree.set_viewport_size(c.size);
            view->set_stone(s, c.reveal);
            frame();
            const uint32_t shell = hash(view->shell_rect()->texture().image().get());
            const uint32_t field = view->field_rect()->is_visible() ? hash(view->field_rect()->texture().image().get()) : 0u;
            const eng::Image shot = render();
            const uint32_t whole = hash(&shot);
            EXPECT_EQ(shell, c.shell) << c.seed << " threads " << threads;
            EXPECT_EQ(field, c.field) << c.seed << " threads " << threads;
            EXPECT_EQ(whole, c.frame) << c.seed << " threads " << threads;
            tree.root()->remove_child(view);
        }
    }
}

}  // namespace
