/*
 * Checks how a jewelry piece becomes a small picture, from pure sizing arithmetic through cached
 * bakes to the layers on screen. Plain tests cover geometry, cache keys and shaders; fixture tests
 * place views in a node tree, give them a piece and inspect the resulting textures, counters or
 * rendered pixels. The caches are static and outlive a view, so tests count bakes per piece and
 * clear the caches where a fresh bake is needed. Nodes released with queue_free, and evicted bake
 * targets, go only at the next frame(), so node counts are taken after it.
 */
#include "ui/common/jewelry_thumbnail_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/png_codec.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/node2d.h"
#include "engine/ui/render_target.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/texture_rect.h"
#include "render/jewelry_shaders.h"
#include "support/test_support.h"
#include "ui/common/jewelry_thumbnail_bake_cache.h"
#include "ui/common/thumbnail_fixture.h"

namespace {

using eng::Rect2f;
using eng::Vec2f;
using lm::JewelryData;
using lm::JewelryThumbnailBakeCache;
using lm::JewelryThumbnailView;
using thumbnail_testing::piece;
using thumbnail_testing::ThumbnailTest;

// Blueprint ids handed to piece(). The hairpin is the one expected to be shown turned; the tablet
// is expected upright.
constexpr int64_t BANGLE = 0, TABLET = 2, HAIRPIN = 5;

TEST(JewelryThumbnailGeometry, BorderWidthsTargetsFitsAndOutlineCalibration) {
    // A side of 0 still gets the 8 pixels that a side of 100 gets. The 512 row explains the 548
    // seen in later tests: 512 + 2 x 18.
    const struct {
        int longer;
        int border;
    } borders[] = {{100, 8}, {512, 18}, {1000, 24}, {0, 8}};
    for (const auto& c : borders) EXPECT_EQ(JewelryThumbnailView::padding_for_longer_side(c.longer), c.border) << c.longer;

    // The longer side is held at 256 and the other follows the aspect: 548 / 292 is about 1.877
    // and 256 / 1.877 rounds to 136. For an aspect of 1000 the short side would be 0.256, so the 2
    // is a lower limit that keeps the target drawable.
    EXPECT_EQ(JewelryThumbnailView::stone_slice_target_size(548.0 / 292.0), Vec2f(256, 136));
    EXPECT_EQ(JewelryThumbnailView::stone_slice_target_size(448.0 / 848.0), Vec2f(135, 256));
    EXPECT_EQ(JewelryThumbnailView::stone_slice_target_size(1000.0), Vec2f(256, 2));

    // A 132 x 100 view is inset by 2 x 0.085 x 100 + 6 = 23: a canvas of aspect 2 gets 109 x 54.5, centred.
    const Rect2f upright = JewelryThumbnailView::product_fit_rect(Vec2f(132, 100), 2.0, 0.0);
    // The inset leaves 109 x 77. At aspect 2 the width limits, because 109 / 2 = 54.5 is below 77,
    // and the rest is halved on each side: (132 - 109) / 2 = 11.5 and (100 - 54.5) / 2 = 22.75.
    EXPECT_FLOAT_EQ(upright.size.x, 109.0f);
    EXPECT_FLOAT_EQ(upright.size.y, 54.5f);
    EXPECT_FLOAT_EQ(upright.position.x, 11.5f);
    EXPECT_FLOAT_EQ(upright.position.y, 22.75f);

    // Snapshot sprites in widened bounds of 2 x 2 (128 canvas pixels per unit) over a 128-pixel picture.
    EXPECT_NEAR(JewelryThumbnailView::snapshot_sprite_scale(0.2, 128, 128, 1.0), 0.52, 1e-9);
    // A quarter of the size above would give 0.13, so 0.15 is the lower limit. With a size of 0
    // the last argument decides instead: 2.0 gives 1.8, while 0.1 again ends at the lower limit.
    EXPECT_DOUBLE_EQ(JewelryThumbnailView::snapshot_sprite_scale(0.05, 128, 128, 1.0), 0.15);
    EXPECT_DOUBLE_EQ(JewelryThumbnailView::snapshot_sprite_scale(0.0, 128, 128, 2.0), 1.8);
    EXPECT_DOUBLE_EQ(JewelryThumbnailView::snapshot_sprite_scale(0.0, 128, 128, 0.1), 0.15);

    // The width is in canvas pixels and grows as the canvas is shown smaller, so the line keeps
    // its thickness on screen: 39.14 x 100 / 548 is about 7.14. Shown 1000 long that would need
    // 3.9 and shown 10 long about 391, which the limits turn into 4 and 48.
    EXPECT_NEAR(JewelryThumbnailView::calibrated_outline_width(548, 100), 39.14, 0.01);
    EXPECT_DOUBLE_EQ(JewelryThumbnailView::calibrated_outline_width(548, 1000), 4.0);
    EXPECT_DOUBLE_EQ(JewelryThumbnailView::calibrated_outline_width(548, 10), 48.0);
}

TEST(JewelryThumbnailGeometry, TurnedFitPutsTheVisiblePixelsCentreOnTheViewsCentre) {
    // A canvas whose visible pixels sit in its right half: after the turn their centre is the view's centre.
    const Vec2f view(200, 200), canvas(400, 100);
    // The centre of these pixels is (290, 50) and the canvas centre (200, 50), so centring the
    // canvas instead of its visible part would miss by 90 canvas pixels before scaling.
    const Rect2f visible(200, 20, 180, 60);
    const double theta = JewelryThumbnailView::HAIRPIN_DISPLAY_ROTATION;
    const Rect2f r = JewelryThumbnailView::visible_fit_rect(view, canvas, visible, theta);
    const double k = r.size.x / canvas.x;
    EXPECT_NEAR(r.size.y / canvas.y, k, 1e-5);
    // The rectangle turns about its own middle, so the visible centre is first taken relative to
    // that middle, then turned by theta and moved back. This repeats by hand what the layer's
    // rotation and pivot do on screen.
    const Vec2f local = visible.center() * float(k) - r.size * 0.5f;
    const double c = std::cos(theta), s = std::sin(theta);
    const Vec2f on_screen = r.position + r.size * 0.5f + Vec2f(float(local.x * c - local.y * s), float(local.x * s + local.y * c));
    EXPECT_NEAR(on_screen.x, 100.0, 1e-3);
    EXPECT_NEAR(on_screen.y, 100.0, 1e-3);
    // The turned box of the visible pixels fits the available square, 200 - 2 x 17 - 6 = 160, on its limiting axis.
    const double box = (visible.size.x + visible.size.y) * std::sqrt(0.5) * k;
    // At 45 degrees a w x h box spans (w + h) x sqrt(0.5) on both axes, here 240 x 0.7071 = 169.7.
    // Fitting that into 160 gives a scale k of about 0.943.
    EXPECT_NEAR(box, 160.0, 1e-3);
}

// Rotations enter the key as whole hundred-thousandths: 0.100001 and 0.100004 both round to 10000,
// while 0.10001 becomes 10001. Differences too small to see therefore do not cost a second bake.
TEST(JewelryBakeKey, RotationsThatRoundAlikeShareAKey) {
    JewelryData a;
    a.shape_rotation = 0.100001;
    JewelryData b = a;
    b.shape_rotation = 0.100004;
    JewelryData c = a;
    c.shape_rotation = 0.10001;
    const std::string ka = JewelryThumbnailBakeCache::key_for(&a);
    EXPECT_EQ(ka, JewelryThumbnailBakeCache::key_for(&b));
    EXPECT_NE(ka.find("|rot=10000|"), std::string::npos) << ka;
    EXPECT_NE(JewelryThumbnailBakeCache::key_for(&c).find("|rot=10001|"), std::string::npos);
    EXPECT_EQ(JewelryThumbnailBakeCache::key_for(nullptr), "");

    // Every field that changes the picture changes the key; a value from a broken save cannot overflow it.
    JewelryData d = a;
    // Each variant starts again from a copy of a, so a changed key can only come from the one
    // field altered.
    d.layer_snapshots.push_back(eng::Json{{"layout_type", 2}});
    EXPECT_NE(JewelryThumbnailBakeCache::key_for(&d), ka);
    d = a;
    d.source_stone_dict["seed"] = 5;
    EXPECT_NE(JewelryThumbnailBakeCache::key_for(&d), ka);
    d = a;
    // 1e300 lies far outside a 64-bit integer, and converting such a double directly is undefined
    // in C++. The key must hold the largest int64 value instead.
    d.shape_scale = 1e300;
    EXPECT_NE(JewelryThumbnailBakeCache::key_for(&d).find("|scale=9223372036854775807|"), std::string::npos);
}

using JewelryThumbnailViewTest = ThumbnailTest;

// Outside the tree set_jewelry only stores the piece, so no layer exists yet. Entering the tree
// does the single rebuild; a count of 2 would mean the stored piece was built twice.
TEST_F(JewelryThumbnailViewTest, PieceSetBeforeEnteringTheTreeIsBuiltOnceOnEntry) {
    auto view = std::make_unique<JewelryThumbnailView>();
    view->set_size(Vec2f(120, 120));
    view->set_jewelry(piece(BANGLE));
    EXPECT_EQ(view->rebuild_count(), 0);
    EXPECT_EQ(view->jade_layer(), nullptr);
    JewelryThumbnailView* shown = tree.root()->add(std::move(view));
    EXPECT_EQ(shown->rebuild_count(), 1);
    ASSERT_NE(shown->jade_layer(), nullptr);
    EXPECT_FALSE(shown->jade_layer()->texture().is_null());
    // The jade layer shows the baked body itself and not a copy, so views sharing a bake share its
    // pixels too.
    EXPECT_EQ(shown->jade_layer()->texture(), shown->body_texture());
    // Bordered product, mask and light over a 512-long product: 18 pixels of border.
    EXPECT_EQ(std::max(shown->display_product_texture().width(), shown->display_product_texture().height()), 548);
    EXPECT_FALSE(shown->display_light_texture().is_null());
    EXPECT_EQ(shown->light_layer()->modulate(), eng::Color(1.16, 1.16, 1.16, 0.58));
}

TEST_F(JewelryThumbnailViewTest, TwoViewsOfOnePieceShareOneBake) {
    const auto item = piece(TABLET);
    auto* first = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(100, 130));
    first->set_jewelry(item);
    auto* second = add_view<JewelryThumbnailView>(Vec2f(120, 0), Vec2f(100, 130));
    second->set_jewelry(item);
    // The count belongs to this piece's bake, and the second view must leave it at 1. Equal body
    // textures below show that it found the first bake instead of making its own.
    EXPECT_EQ(JewelryThumbnailView::baked_texture_bake_count_for_tests(item.get()), 1);
    EXPECT_EQ(JewelryThumbnailView::baked_texture_cache_size_for_tests(), 1u);
    EXPECT_EQ(first->body_texture(), second->body_texture());
    ASSERT_NE(JewelryThumbnailBakeCache::root(), nullptr);
    EXPECT_EQ(JewelryThumbnailBakeCache::root()->name(), "JewelryThumbnailBakeCache");
    // The cache node hangs from the tree's root and not from a view, which is why the bake
    // survives when both views are freed below.
    EXPECT_EQ(JewelryThumbnailBakeCache::root()->parent(), tree.root());

    // A screen rebuild: new views over the same piece find the bake.
    first->queue_free();
    second->queue_free();
    // queue_free takes effect at the frame, so the old views are really gone before the new one
    // looks for the bake.
    frame();
    auto* again = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(100, 130));
    again->set_jewelry(item);
    EXPECT_EQ(JewelryThumbnailView::baked_texture_bake_count_for_tests(item.get()), 1);
}

TEST_F(JewelryThumbnailViewTest, PrebakeLeavesTheBodyAViewWouldBakeAndNoViewBehind) {
    const auto item = piece(TABLET);
    // What a view bakes by itself.
    auto* own = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(100, 130));
    own->set_jewelry(item);
    // Holds the picture beyond the view and the cache, both of which are dropped before the
    // comparison.
    const auto own_body = own->body_texture().image();
    ASSERT_NE(own_body, nullptr);
    own->queue_free();
    frame();
    // Without this the prebake would find the view's own bake, and the test would compare a
    // picture with itself.
    JewelryThumbnailView::clear_runtime_caches();

    // Nothing without a piece or for a host outside the tree.
    eng::Node detached("Detached");
    JewelryThumbnailView::prebake(item, detached);
    JewelryThumbnailView::prebake(nullptr, *tree.root());
    EXPECT_EQ(JewelryThumbnailView::baked_texture_cache_size_for_tests(), 0u);

    JewelryThumbnailView::prebake(item, *tree.root());
    // The repeated call must find the first bake; the count of 1 below covers both calls.
    JewelryThumbnailView::prebake(item, *tree.root());
    EXPECT_EQ(JewelryThumbnailView::baked_texture_bake_count_for_tests(item.get()), 1);
    // The cache node must be the root's only child, so whatever the prebake needed to draw the
    // body has been removed again.
    ASSERT_EQ(tree.root()->child_count(), 1);
    EXPECT_EQ(tree.root()->child(0), JewelryThumbnailBakeCache::root());

    auto* later = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(100, 130));
    later->set_jewelry(item);
    EXPECT_EQ(JewelryThumbnailView::baked_texture_bake_count_for_tests(item.get()), 1);
    const auto body = later->body_texture().image();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->width(), own_body->width());
    ASSERT_EQ(body->height(), own_body->height());
    // Compared byte for byte, because a later view uses the prebaked body as it is; a small drift
    // would make a piece look different depending on who baked it.
    EXPECT_TRUE(body->bytes() == own_body->bytes()) << "the hidden bake draws what a shown view draws";
}

TEST_F(JewelryThumbnailViewTest, PreshadedLayersAreDrawnWithoutShadingAgain) {
    const auto item = piece(TABLET);
    const Vec2f size(100, 130);
    JewelryThumbnailView::preshade(item, *tree.root(), size);
    EXPECT_EQ(JewelryThumbnailView::baked_texture_bake_count_for_tests(item.get()), 1);
    ASSERT_EQ(tree.root()->child_count(), 1);
    eng::MaterialEvaluator& shading = eng::MaterialEvaluator::shared();
    // The evaluator is shared and its count keeps running, so only the change from this point
    // tells whether drawing shaded anything.
    const size_t evaluations = shading.evaluations();
    EXPECT_GT(evaluations, 0u);

    auto* view = add_view<JewelryThumbnailView>(Vec2f(0, 0), size);
    view->set_jewelry(item);
    const eng::Image shot = render();
    // Drawing at the size given to preshade must reuse those results. One more evaluation here
    // would mean the view asked for a different size or different material values than preshade
    // did.
    EXPECT_EQ(shading.evaluations(), evaluations);
    EXPECT_GT(thumbnail_testing::painted_share(shot, 40, 50, 20, 20, eng::Rgba8{242, 235, 219, 255}), 0.9);

    // Another size is shaded when drawn.
    view->set_size(Vec2f(60, 78));
    render();
    EXPECT_GT(shading.evaluations(), evaluations);
}

TEST_F(JewelryThumbnailViewTest, TwentyFiveBakesKeepTwentyFourAndTheEvictedViewKeepsDrawing) {
    std::vector<JewelryThumbnailView*> views;
    std::vector<std::shared_ptr<JewelryData>> items;
    const auto first_piece = piece(TABLET, 100);
    for (int i = 0; i < 25; ++i) {
        auto item = std::make_shared<JewelryData>(*first_piece);
        // The pieces are otherwise copies; the instance id alone gives each its own key. Without
        // it all 25 views would share one bake and nothing would be evicted.
        item->shape_instance_id = i + 1;
        items.push_back(item);
        auto* view = add_view<JewelryThumbnailView>(Vec2f(float(80 * (i % 10)), float(80 * (i / 10))), Vec2f(80, 80));
        view->set_jewelry(item);
        views.push_back(view);
    }
    EXPECT_EQ(JewelryThumbnailView::baked_texture_cache_size_for_tests(), 24u);
    // The oldest bake makes room for the 25th, and the second oldest is still there, so exactly
    // one was dropped.
    EXPECT_TRUE(JewelryThumbnailBakeCache::find(JewelryThumbnailBakeCache::key_for(items[0].get())).is_null());
    EXPECT_FALSE(JewelryThumbnailBakeCache::find(JewelryThumbnailBakeCache::key_for(items[1].get())).is_null());
    frame();  // the evicted target is freed
    EXPECT_EQ(JewelryThumbnailBakeCache::root()->child_count(), 24);

    // The first view still holds its body and draws it like a view whose bake is alive.
    ASSERT_NE(views[0]->body_texture().image(), nullptr);
    const eng::Image shot = render();
    const eng::Rgba8 paper{242, 235, 219, 255};
    // Views stand 80 pixels apart, so x 30 in the first view and x 110 in the second are the same
    // spot of the same piece. The first has lost its bake and the second has not.
    const double evicted = thumbnail_testing::painted_share(shot, 30, 30, 20, 20, paper);
    const double alive = thumbnail_testing::painted_share(shot, 110, 30, 20, 20, paper);
    EXPECT_GT(alive, 0.9);
    EXPECT_NEAR(evicted, alive, 0.05);
    const eng::Rgba8 a = shot.get_pixel(40, 40), b = shot.get_pixel(120, 40);
    EXPECT_LE(std::abs(int(a.g) - int(b.g)), 2) << "the same piece looks the same, evicted or not";
}

TEST_F(JewelryThumbnailViewTest, HairpinTurnsEveryLayerAndOthersStandUpright) {
    auto* pin = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(140, 140));
    pin->set_jewelry(piece(HAIRPIN));
    auto* tablet = add_view<JewelryThumbnailView>(Vec2f(150, 0), Vec2f(140, 140));
    tablet->set_jewelry(piece(TABLET));
    EXPECT_TRUE(JewelryThumbnailView::uses_diagonal_product_display(pin->jewelry().get()));
    EXPECT_FALSE(JewelryThumbnailView::uses_diagonal_product_display(tablet->jewelry().get()));
    EXPECT_FALSE(JewelryThumbnailView::uses_diagonal_product_display(nullptr));
    // Outline, jade and light must share one angle and turn about their own middles, or they would
    // slide apart on screen.
    for (eng::TextureRect* layer : {pin->outline_layer(), pin->jade_layer(), pin->light_layer()}) {
        EXPECT_FLOAT_EQ(layer->rotation(), float(JewelryThumbnailView::HAIRPIN_DISPLAY_ROTATION));
        EXPECT_EQ(layer->pivot_offset(), layer->size() * 0.5f);
    }
    EXPECT_FLOAT_EQ(tablet->jade_layer()->rotation(), 0.0f);
    // The turned pin is fitted by its visible pixels, so its canvas reaches past the view on the long axis.
    EXPECT_GT(pin->content_rect().size.x, 140.0f * 0.9f);
}

TEST_F(JewelryThumbnailViewTest, StoneSliceBakeFramesTheMouldUprightAtTheTargetsCentre) {
    // The mould lies on the stone turned by 0.5 and off centre, so a bake that ignored either the
    // turn or the position would fail below.
    const auto item = piece(TABLET, 100, 0.5, Vec2f(0.45f, 0.52f));
    auto* view = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(120, 160));
    view->set_jewelry(item);
    ASSERT_NE(JewelryThumbnailBakeCache::root(), nullptr);
    // This view's bake is the only one, so its target is the cache node's first child.
    auto* target = dynamic_cast<eng::RenderTarget*>(JewelryThumbnailBakeCache::root()->child(0));
    ASSERT_NE(target, nullptr);
    const eng::Texture& product = view->display_product_texture();
    const Vec2f size = JewelryThumbnailView::stone_slice_target_size(double(product.width()) / product.height());
    EXPECT_EQ(Vec2f(float(target->width()), float(target->height())), size);
    auto* content = dynamic_cast<eng::Node2D*>(target->find_child("Content"));
    ASSERT_NE(content, nullptr);
    // The stone is turned back by the mould's own angle, which leaves the mould upright in the
    // target.
    EXPECT_FLOAT_EQ(content->rotation(), -0.5f);
    // The mould's centre, in stone pixels, lands on the target's centre.
    const eng::Transform2D xform = content->get_transform();
    const Vec2f centre = xform.xform(Vec2f(0.45f * 512.0f, 0.52f * 384.0f));
    EXPECT_NEAR(centre.x, size.x * 0.5f, 1e-3);
    EXPECT_NEAR(centre.y, size.y * 0.5f, 1e-3);
    // The bake is drawn once: the jade covers the piece's middle.
    const auto body = view->body_texture().image();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->get_pixel(body->width() / 2, body->height() / 2).a, 255);
    // One render is enough because the body does not change afterwards; a higher count would mean
    // the target is redrawn needlessly.
    EXPECT_EQ(target->render_count(), 1);
}

// The stone-slice bake spans the bordered product canvas, so the jade under the piece is the jade under
// the mould at nearly its own scale and never stretched: the shipped pictures frame what the bake frames.
TEST_F(JewelryThumbnailViewTest, ShippedProductPicturesFrameWhatTheBakeFrames) {
    for (const auto& bp : lm::CraftBlueprintLibrary::all_blueprints()) {
        SCOPED_TRACE(bp->display_name);
        auto* view = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(120, 120));
        auto item = std::make_shared<JewelryData>();
        item->blueprint_id = bp->id;
        view->set_jewelry(item);
        const eng::Texture& bordered = view->display_product_texture();
        ASSERT_FALSE(bordered.is_null());
        // Local units across the bake target: its pixels over the pixels per local unit it is drawn at.
        const Vec2f target = JewelryThumbnailView::stone_slice_target_size(double(bordered.width()) / bordered.height());
        const double w2uv = lm::CraftBlueprintLibrary::world_to_uv();
        const Rect2f grown = bp->transformed_local_bounds(Vec2f(0.5f, 0.5f), 1.0, 0.0, w2uv);
        const double unit = w2uv * 512.0;
        // The bounds are in stone fractions, so they are multiplied by 512 across and 384 down to
        // get pixels. Both are divided by the same unit, pixels per local unit, so sx and sy are
        // comparable lengths.
        const double sx = grown.size.x * 512.0 / unit, sy = grown.size.y * 384.0 / unit;
        // The tighter axis sets the scale, and 1.03 leaves a 3 % margin around the mould.
        const double per_unit = std::min(target.x / sx, target.y / sy) / 1.03;
        const double target_w = target.x / per_unit, target_h = target.y / per_unit;
        // Local units across the product's own pixels, measured on its mask against the collider's width.
        const eng::Texture& mask = view->display_mask_texture();
        // The bounds start outside the picture on the opposite sides, so the first sufficiently
        // opaque pixel sets both. Alpha from 128 counts as inside, which keeps faint edge pixels
        // from widening the measure.
        int min_x = mask.width(), max_x = -1;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (mask.image()->get_pixel(x, y).a >= 128) {
                    min_x = std::min(min_x, x);
                    max_x = std::max(max_x, x);
                }
        const double mask_per_unit = (max_x - min_x + 1) / double(bp->local_bounds.size.x);
        const double canvas_w = bordered.width() / mask_per_unit, canvas_h = bordered.height() / mask_per_unit;
        // The first check lets the canvas be 0.98 to 1.12 times as wide as the baked area. The
        // second is tighter, since unequal ratios across and down would show as stretched jade.
        EXPECT_NEAR(canvas_w / target_w, 1.05, 0.07);
        EXPECT_NEAR(canvas_w / target_w, canvas_h / target_h, 0.02);
        view->queue_free();
    }
}

TEST_F(JewelryThumbnailViewTest, PieceWithoutAStoneDictionaryGetsTheSnapshotBake) {
    // Works on a copy, because the stone dictionary is emptied next. The snapshots must remain, as
    // they are the only source left for the body.
    auto item = std::make_shared<JewelryData>(*piece(BANGLE));
    item->source_stone_dict = eng::Json::object();
    ASSERT_FALSE(item->layer_snapshots.empty());
    auto* view = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(120, 120));
    view->set_jewelry(item);
    const auto body = view->body_texture().image();
    ASSERT_NE(body, nullptr);
    // This bake is square whatever the product's shape, unlike the stone-slice bake, whose size
    // follows the product's aspect.
    EXPECT_EQ(body->width(), 256);
    EXPECT_EQ(body->height(), 256);
    // The slab covers the canvas.
    EXPECT_EQ(body->get_pixel(4, 4).a, 255);
    EXPECT_EQ(body->get_pixel(128, 128).a, 255);
}

TEST_F(JewelryThumbnailViewTest, ReleaseFreesTheCacheNodeAtOnceAndTheNextBakeMakesANewOne) {
    auto* view = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(120, 120));
    view->set_jewelry(piece(BANGLE));
    const eng::WeakRef<JewelryThumbnailBakeCache> root(JewelryThumbnailBakeCache::root());
    // Must hold first, or the later check that the node is gone would pass without anything having
    // been freed.
    ASSERT_TRUE(root.is_alive());
    const eng::Texture shown = view->body_texture();
    JewelryThumbnailView::clear_runtime_caches();
    // No frame() runs in between: clearing deletes the node immediately instead of queueing it.
    EXPECT_FALSE(root.is_alive());
    EXPECT_EQ(JewelryThumbnailView::baked_texture_cache_size_for_tests(), 0u);
    EXPECT_EQ(JewelryThumbnailView::padded_texture_cache_size_for_tests(), 0u);
    EXPECT_EQ(JewelryThumbnailView::visible_region_cache_size_for_tests(), 0u);
    EXPECT_EQ(tree.root()->find_child("JewelryThumbnailBakeCache"), nullptr);
    EXPECT_NE(view->body_texture().image(), nullptr) << "the view keeps drawing what it showed";

    view->set_jewelry(piece(BANGLE, 101));
    ASSERT_NE(JewelryThumbnailBakeCache::root(), nullptr);
    EXPECT_EQ(tree.root()->find_child("JewelryThumbnailBakeCache"), JewelryThumbnailBakeCache::root());
    // Counted from the empty cache above: the bordered product, mask and light of the new piece.
    EXPECT_EQ(JewelryThumbnailView::padded_texture_cache_size_for_tests(), 3u);
}

TEST_F(JewelryThumbnailViewTest, HighlightRefreshesTheOutlineOnlyWhenItChanges) {
    auto* view = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(120, 120));
    view->set_jewelry(piece(BANGLE));
    const int64_t before = view->outline_refresh_count();
    const int64_t rebuilds = view->rebuild_count();
    view->set_highlighted(true);
    view->set_highlighted(true);
    // Two identical calls add one refresh. Highlighting touches only the outline, so the rebuild
    // count checked next stays put.
    EXPECT_EQ(view->outline_refresh_count(), before + 1);
    EXPECT_EQ(view->rebuild_count(), rebuilds);
    // The outline width follows the displayed size.
    const eng::MaterialRef& outline = view->outline_layer()->material();
    ASSERT_NE(outline, nullptr);
    const double longer = std::max(view->display_product_texture().width(), view->display_product_texture().height());
    EXPECT_DOUBLE_EQ(outline->get_float("outline_pixel_width"),
                     JewelryThumbnailView::calibrated_outline_width(
                         longer, std::max(view->content_rect().size.x, view->content_rect().size.y)));
}

// A catalogue of one blueprint over pictures the test draws.
class OwnCatalogue : public ThumbnailTest {
protected:
    // The resource root must point at the temporary directory before the base fixture starts, so
    // anything it loads comes from there.
    void SetUp() override {
        previous = eng::FileSystem::resource_root();
        eng::FileSystem::set_resource_root(dir.path());
        ThumbnailTest::SetUp();
    }
    // The reverse order of SetUp: the base fixture ends while its root is still valid, then the
    // old root returns. The caches are emptied last so that pictures from this directory do not
    // reach later tests.
    void TearDown() override {
        ThumbnailTest::TearDown();
        eng::FileSystem::set_resource_root(previous);
        thumbnail_testing::reset_renderer_caches();
    }
    // Only the middle half in each direction is opaque. For 512 x 256 that is x 128 to 383 and y
    // 64 to 191, with clear pixels around it.
    void write_picture(const std::string& relative, int w, int h) {
        eng::Image image(w, h, eng::PixelFormat::RGBA8);
        for (int y = h / 4; y < 3 * h / 4; ++y)
            for (int x = w / 4; x < 3 * w / 4; ++x) image.set_pixel(x, y, eng::Rgba8{200, 200, 200, 255});
        eng::FileSystem::make_dirs(eng::FileSystem::parent_dir(dir.file(relative)));
        ASSERT_TRUE(eng::PngCodec::write_file(dir.file(relative), image));
    }
    // The entry is pasted right after the name, so it must begin with a comma and leave the object
    // open; the closing brackets are added here. Resetting the library makes the next lookup read
    // this file.
    void write_catalogue(const std::string& entry) {
        dir.write("config/craft_blueprints.json", R"({"blueprints": [{"id": 0, "name": "a")" + entry + "}]}");
        lm::CraftBlueprintLibrary::reset_cache();
    }

    testing_support::TempDir dir;
    std::string previous;
};

TEST_F(OwnCatalogue, ProductOf512By256IsBorderedTo548By292AndServesAsItsOwnMask) {
    write_picture("art/p.png", 512, 256);
    write_catalogue(R"(, "product_texture": "art/p.png")");
    testing_support::LogCapture log;
    auto* view = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(132, 100));
    JewelryData item;
    view->set_jewelry(std::make_shared<JewelryData>(item));
    EXPECT_EQ(view->display_product_texture().size(), Vec2f(548, 292));
    EXPECT_EQ(view->display_mask_texture(), view->display_product_texture());
    EXPECT_TRUE(view->display_light_texture().is_null());
    // The body covers only the product's own pixels inside the bordered canvas: it starts 18
    // pixels in and spans 512 x 256 of 548 x 292, as fractions of the canvas.
    EXPECT_EQ(view->body_source_uv_position(), Vec2f(18.0f / 548, 18.0f / 292));
    EXPECT_EQ(view->body_source_uv_size(), Vec2f(512.0f / 548, 256.0f / 292));
    // The border is transparent and the picture sits inside it.
    const auto bordered = view->display_product_texture().image();
    EXPECT_EQ(bordered->get_pixel(10, 10).a, 0);
    // The offset of 18 leads from the picture's middle to the same pixel in the bordered canvas,
    // (274, 146).
    EXPECT_EQ(bordered->get_pixel(18 + 256, 18 + 128).a, 255);
    // Upright fit of the 548 x 292 canvas in a 132 x 100 view.
    EXPECT_NEAR(view->content_rect().size.x, 109.0f, 1e-3);
    EXPECT_NEAR(view->content_rect().size.y, 109.0f * 292 / 548, 1e-3);
    EXPECT_FALSE(log.contains("[JewelryThumbnailView]"));
    // No jade assets in this root: the snapshot bake draws the base colour.
    EXPECT_EQ(view->body_texture().width(), 256);
}

TEST_F(OwnCatalogue, BlueprintWithoutAProductPictureWarnsAndShowsNothing) {
    write_catalogue(R"(, "product_texture": "art/none.png")");
    testing_support::LogCapture log;
    auto* view = add_view<JewelryThumbnailView>(Vec2f(0, 0), Vec2f(100, 100));
    view->set_jewelry(std::make_shared<JewelryData>());
    // The warning names the blueprint, and the view stays empty without a failure: no layer
    // texture is set and no bake is spent on a piece that cannot be shown.
    EXPECT_TRUE(log.contains("[JewelryThumbnailView] Missing product texture for blueprint 0"));
    EXPECT_TRUE(view->jade_layer()->texture().is_null());
    EXPECT_TRUE(view->outline_layer()->texture().is_null());
    EXPECT_EQ(JewelryThumbnailView::baked_texture_cache_size_for_tests(), 0u);
}

TEST(JewelryShaders, OutlineStaysBoundedWhateverTheProfileSays) {
    // The shader ids must be registered before materials using them are evaluated.
    lm::JewelryShaders::ensure_registered();
    eng::Image picture(64, 64, eng::PixelFormat::RGBA8);
    for (int y = 20; y < 44; ++y)
        for (int x = 20; x < 44; ++x) picture.set_pixel(x, y, eng::Rgba8{180, 180, 180, 255});
    const eng::Texture product = eng::Texture::create(std::make_shared<eng::Image>(picture));
    eng::Material wild(lm::JewelryShaders::OUTLINE_ID);
    wild.set_texture("product_texture", product);
    // Huge, negative and not-a-number values stand in for a broken profile. Evaluation must still
    // end with a picture in which the middle of the piece is opaque.
    wild.set_vec2("mask_texel", Vec2f(1e9f, -3.0f));
    wild.set_color("outline_color", eng::Color(9, -2, 0.5, 40));
    wild.set_float("outline_pixel_width", 1e12);
    wild.set_float("glow", -1e9);
    wild.set_float("outline_glow", 1e30);
    wild.set_float("shadow_x", 1e8);
    wild.set_float("shadow_alpha", std::nan(""));
    wild.set_float("inner_outline_thickness", 1e6);
    const auto out = eng::MaterialEvaluator::shared().evaluate(wild, product);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->get_pixel(32, 32).a, 255);

    // With the shipped profile a rim line surrounds the square and nothing is drawn far from it.
    eng::Material plain(lm::JewelryShaders::OUTLINE_ID);
    plain.set_texture("product_texture", product);
    // One texel of the 64-pixel picture, so the outline width given next counts in its pixels.
    plain.set_vec2("mask_texel", Vec2f(1.0f / 64, 1.0f / 64));
    plain.set_float("outline_pixel_width", 8.0);
    const auto shaded = eng::MaterialEvaluator::shared().evaluate(plain, product);
    ASSERT_NE(shaded, nullptr);
    EXPECT_GT(shaded->get_pixel(18, 32).a, 200);  // two texels out: the line
    EXPECT_EQ(shaded->get_pixel(2, 2).a, 0);
    EXPECT_EQ(shaded->get_pixel(32, 32).r, 180);  // the piece itself
}

TEST(JewelryShaders, BodyClipShowsTheBodyOnlyUnderTheMaskInsideTheProductsRectangle) {
    lm::JewelryShaders::ensure_registered();
    eng::Image body(32, 32, eng::PixelFormat::RGBA8);
    body.fill(eng::Rgba8{40, 160, 90, 255});
    eng::Image mask(48, 48, eng::PixelFormat::RGBA8);
    for (int y = 8; y < 40; ++y)
        for (int x = 8; x < 24; ++x) mask.set_pixel(x, y, eng::Rgba8{255, 255, 255, 255});
    const eng::Texture body_tex = eng::Texture::create(std::make_shared<eng::Image>(body));
    // Opaque mask pixels at x 2, left of the product's rectangle, which starts at x 8. They must
    // be set before the mask is copied into its texture below.
    for (int y = 0; y < 48; ++y) mask.set_pixel(2, y, eng::Rgba8{255, 255, 255, 255});  // stray, in the border
    eng::Material clip(lm::JewelryShaders::MASK_CLIP_ID);
    clip.set_texture("mask_texture", eng::Texture::create(std::make_shared<eng::Image>(mask)));
    // The 32 x 32 body fills x and y 8 to 39 of the 48 x 48 canvas at its own scale, so canvas
    // pixel (12, 20) shows body pixel (4, 12).
    clip.set_vec2("source_uv_position", Vec2f(8.0f / 48, 8.0f / 48));
    clip.set_vec2("source_uv_size", Vec2f(32.0f / 48, 32.0f / 48));
    // The output size is given because it is the canvas's and not that of the smaller body.
    const auto out = eng::MaterialEvaluator::shared().evaluate(clip, body_tex, 48, 48);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->get_pixel(12, 20).a, 255);
    EXPECT_EQ(out->get_pixel(12, 20).g, 160);
    // Each condition is tested alone: x 30 is inside the rectangle but the mask is clear there,
    // while x 2 has mask but lies outside the rectangle.
    EXPECT_EQ(out->get_pixel(30, 20).a, 0);  // outside the mask
    EXPECT_EQ(out->get_pixel(2, 20).a, 0);   // in the border
}

}  // namespace
