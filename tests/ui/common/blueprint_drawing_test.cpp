/*
 * Draws blueprints into draw lists and checks the recorded commands, so no window or renderer is
 * needed. The drawer tests mostly go through draw(), where one blueprint unit is 100 px and y is
 * flipped, so positive y points up on the screen. The icon tests instead let the view derive the
 * scale from its own size. The silhouette tests write an overlay picture into a temporary resource
 * root, which has to be set before the drawer looks for the picture and is put back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/png_codec.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/scene_tree.h"
#include "support/test_support.h"
#include "tests/engine/ui/ui_fixture.h"
#include "ui/common/blueprint_icon_view.h"
#include "ui/common/blueprint_shape_drawer.h"

namespace {

using eng::Color;
using eng::DrawList;
using eng::Rect2f;
using eng::Vec2f;
using ui_test::commands_of;
using lm::BlueprintIconView;
using lm::BlueprintShapeDrawer;
using lm::CraftBlueprintDef;

// Has the polygon type but no paths, so the drawer falls back to the bounds.
std::shared_ptr<CraftBlueprintDef> bounds_blueprint(Rect2f bounds) {
    auto b = std::make_shared<CraftBlueprintDef>();
    b->collider_type = "polygon";
    b->local_bounds = bounds;
    return b;
}

// Points lie 0.001 apart on the x axis. At scale 100 point i is drawn at x = 0.1 * i, so the place
// of a dot tells which point it came from.
std::vector<Vec2f> points(int n) {
    std::vector<Vec2f> out;
    for (int i = 0; i < n; ++i) out.emplace_back(0.001f * static_cast<float>(i), 0.0f);
    return out;
}

// Each colour has its own alpha, so a recorded command can be traced back to the fill, the line or
// the dots.
const Color FILL(0.1, 0.2, 0.3, 0.4);
const Color LINE(0.5, 0.6, 0.7, 0.9);
const Color SAMPLE(0.2, 0.2, 0.2, 0.3);

// Draws in the plain polygon/circle/bounds modes at scale 100 with the given outline.
DrawList draw(const CraftBlueprintDef& b, const Color& outline = Color(0, 0, 0, 0), double extra = 0.0,
              int64_t limit = 80, const Color& fill = FILL) {
    // The origin is (0, 0) and the line width 4, which the expected positions and widths below
    // rely on. The default outline has alpha 0 and counts as no outline.
    DrawList list;
    BlueprintShapeDrawer::draw_local(list, &b, 100.0, Vec2f(0, 0), fill, LINE, SAMPLE, 4.0, limit, outline, extra);
    return list;
}

TEST(BlueprintIcon, AHundredBySixtyIconFitsHalfHighBoundsAtScaleSeventyTwo) {
    BlueprintIconView icon;
    icon.set_size(Vec2f(100, 60));
    auto blueprint = bounds_blueprint(Rect2f(-0.5f, -0.25f, 1.0f, 0.5f));
    blueprint->sampled_points = points(3);
    icon.set_blueprint(blueprint);
    const DrawList& list = icon.update_draw_list();

    const auto pushes = commands_of<DrawList::PushTransformCmd>(list);
    ASSERT_EQ(pushes.size(), 1u);
    // The shape is drawn around this pushed origin, so the rectangles below have negative
    // positions.
    EXPECT_EQ(pushes[0].xform.origin, Vec2f(50, 30));  // the centre of the 90 x 50 inner rectangle
    const auto rects = commands_of<DrawList::RectCmd>(list);
    ASSERT_EQ(rects.size(), 2u);  // fill, then line (no outline)
    // The width limits the fit: 90 / 1.0 = 90 against 50 / 0.5 = 100. The expected scale of 72 is
    // 0.8 of the smaller value, which makes the bounds 72 x 36.
    EXPECT_NEAR(rects[0].rect.size.x, 72.0f, 1e-4f);
    EXPECT_NEAR(rects[0].rect.size.y, 36.0f, 1e-4f);
    EXPECT_NEAR(rects[0].rect.position.x, -36.0f, 1e-4f);
    EXPECT_NEAR(rects[0].rect.position.y, -18.0f, 1e-4f);
    EXPECT_TRUE(rects[0].filled);
    EXPECT_EQ(rects[0].color, icon.fill_color);
    EXPECT_FALSE(rects[1].filled);
    // At scale 72 this is 0.032 of the scale.
    EXPECT_NEAR(rects[1].width, 2.304f, 1e-4f);
    EXPECT_EQ(rects[1].color, icon.line_color);
    const auto dots = commands_of<DrawList::CircleCmd>(list);
    ASSERT_EQ(dots.size(), 3u);
    // The dot radius is at its lower bound here.
    EXPECT_NEAR(dots[0].radius, 1.25f, 1e-6f);
    EXPECT_NEAR(dots[0].color.a, 0.22, 1e-9);
    EXPECT_EQ(commands_of<DrawList::PopTransformCmd>(list).size(), 1u);
}

TEST(BlueprintIcon, DrawsNothingWithoutABlueprintOrRoomAndIgnoresThePointer) {
    BlueprintIconView tiny;
    tiny.set_size(Vec2f(11, 11));  // an inner rectangle of 1 x 1
    tiny.set_blueprint(bounds_blueprint(Rect2f(-0.5f, -0.5f, 1, 1)));
    // The list must be completely empty, so not even a transform may be pushed when there is
    // nothing to draw.
    EXPECT_TRUE(tiny.update_draw_list().empty());

    BlueprintIconView empty;
    empty.set_size(Vec2f(100, 100));
    EXPECT_TRUE(empty.update_draw_list().empty());

    eng::SceneTree tree;
    BlueprintIconView* in_tree = tree.root()->make_child<BlueprintIconView>();
    EXPECT_EQ(in_tree->mouse_filter(), eng::MouseFilter::IGNORE);
}

TEST(BlueprintDrawer, SampleDotsAreThinnedEvenlyToTheLimit) {
    // Whole steps are used, so the dots can fall well below the limit: 100 points with limit 80
    // take every second one and leave 50. For 81 points the indexes 0, 2 and so on up to 80
    // remain, which is 41. A limit of 0 draws none.
    const struct {
        int points;
        int64_t limit;
        size_t dots;
    } cases[] = {{100, 80, 50}, {80, 80, 80}, {81, 80, 41}, {5, 0, 0}, {0, 80, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, limit " << c.limit);
        auto b = bounds_blueprint(Rect2f(-0.5f, -0.5f, 1, 1));
        b->sampled_points = points(c.points);
        const DrawList list = draw(*b, Color(0, 0, 0, 0), 0.0, c.limit);
        const auto dots = commands_of<DrawList::CircleCmd>(list);
        EXPECT_EQ(dots.size(), c.dots);
        // The step can be read from the second dot, so cases with fewer dots skip this. With step
        // 2 that dot is point 2, at x = 0.2.
        if (c.dots >= 2) {
            const float step = static_cast<float>(BlueprintShapeDrawer::sample_step(c.points, c.limit));
            EXPECT_NEAR(dots[1].center.x, 0.1f * step, 1e-4f);
        }
    }
    // Dot radius follows the scale between 1.25 and 2.8.
    auto b = bounds_blueprint(Rect2f(-0.5f, -0.5f, 1, 1));
    b->sampled_points = points(1);
    DrawList big;
    BlueprintShapeDrawer::draw_local(big, b.get(), 1000.0, Vec2f(), FILL, LINE, SAMPLE, 4.0, 80);
    // Scale 1000 is large enough to reach the upper bound.
    EXPECT_FLOAT_EQ(commands_of<DrawList::CircleCmd>(big)[0].radius, 2.8f);
}

TEST(BlueprintDrawer, ModeFollowsCircleThenPathsThenBounds) {
    // Circle: a disc, an outline ring and the line ring of 64 points.
    CraftBlueprintDef circle;
    circle.collider_type = "circle";
    circle.circle_offset = Vec2f(0.1f, 0.2f);
    circle.circle_radius = 0.5;
    circle.collider_paths = {{{0, 0}, {1, 0}, {1, 1}}};  // ignored: the circle comes first
    const DrawList c = draw(circle, Color(0, 0, 0, 0.76), 3.0);
    const auto discs = commands_of<DrawList::CircleCmd>(c);
    ASSERT_EQ(discs.size(), 1u);
    // The offset (0.1, 0.2) times 100 with y flipped.
    EXPECT_EQ(discs[0].center, Vec2f(10, -20));
    EXPECT_FLOAT_EQ(discs[0].radius, 50.0f);
    const auto rings = commands_of<DrawList::ArcCmd>(c);
    // The wider outline ring is recorded first, so the line ring lies on top and leaves the
    // outline visible at both sides.
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].point_count, 64);
    EXPECT_FLOAT_EQ(rings[0].width, 7.0f);  // line width + extra
    EXPECT_EQ(rings[0].color, Color(0, 0, 0, 0.76));
    EXPECT_FLOAT_EQ(rings[1].width, 4.0f);
    EXPECT_EQ(rings[1].color, LINE);
    EXPECT_TRUE(commands_of<DrawList::PolygonCmd>(c).empty());

    // Paths: each filled and closed; two points give a line there and back; one point nothing.
    CraftBlueprintDef paths;
    paths.collider_paths = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {0, 1}}, {{5, 5}}};
    const DrawList p = draw(paths);
    const auto polygons = commands_of<DrawList::PolygonCmd>(p);
    ASSERT_EQ(polygons.size(), 1u);
    // The polygon keeps its three points, while the polyline below has four because the first is
    // repeated to close it.
    EXPECT_EQ(polygons[0].points, (std::vector<Vec2f>{{0, 0}, {100, 0}, {100, -100}}));
    const auto lines = commands_of<DrawList::PolylineCmd>(p);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points.size(), 4u);
    EXPECT_EQ(lines[0].points.back(), lines[0].points.front());
    EXPECT_TRUE(lines[0].antialiased);
    EXPECT_EQ(lines[1].points, (std::vector<Vec2f>{{0, 0}, {0, -100}, {0, 0}}));
    // A transparent fill draws no polygon.
    EXPECT_TRUE(commands_of<DrawList::PolygonCmd>(draw(paths, Color(0, 0, 0, 0), 0, 80, Color(1, 1, 1, 0))).empty());

    // Neither: the bounds, top-left at the largest y; degenerate bounds become the unit square.
    CraftBlueprintDef flat;
    // A width of 0 makes these bounds degenerate, although the height of 2 is usable. The whole
    // rectangle is replaced, giving 100 x 100 px around the origin.
    flat.local_bounds = Rect2f(-1, -1, 0, 2);
    const auto rects = commands_of<DrawList::RectCmd>(draw(flat));
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect, Rect2f(-50, -50, 100, 100));
}

TEST(BlueprintDrawer, NothingForAMissingBlueprintOrAVanishingScale) {
    CraftBlueprintDef b;
    DrawList list;
    BlueprintShapeDrawer::draw_local(list, nullptr, 100, Vec2f(), FILL, LINE, SAMPLE, 4, 80);
    BlueprintShapeDrawer::draw_local(list, &b, 0.001, Vec2f(), FILL, LINE, SAMPLE, 4, 80);
    EXPECT_TRUE(list.empty());
    // The query accepts a null blueprint, and a blueprint without an overlay path has no
    // silhouette either.
    EXPECT_FALSE(BlueprintShapeDrawer::uses_texture_silhouette(nullptr));
    EXPECT_FALSE(BlueprintShapeDrawer::uses_texture_silhouette(&b));
}

// A blueprint whose overlay picture lies in a temporary resource root.
class BlueprintSilhouette : public ::testing::Test {
protected:
    // The overlay path is relative, so the root has to point at the temporary directory before a
    // test draws. The old root is saved first for TearDown.
    void SetUp() override {
        _previous_root = eng::FileSystem::resource_root();
        eng::FileSystem::set_resource_root(dir.path());
        std::filesystem::create_directories(std::filesystem::path(dir.path()) / "art");
        eng::Image image(40, 20, eng::PixelFormat::RGBA8);
        image.fill({0, 0, 0, 0});
        // Paints an opaque block over columns 10 to 29 and rows 4 to 11 of a clear picture. The
        // visible part is therefore 20 x 8 at (10, 4), which the test expects as the source
        // rectangle.
        for (int64_t y = 4; y < 12; ++y)
            for (int64_t x = 10; x < 30; ++x) image.set_pixel(x, y, {255, 255, 255, 255});
        // A fatal failure here keeps the test body from running, so a missing picture is not
        // mistaken for a drawing error.
        ASSERT_TRUE(eng::PngCodec::write_file(dir.file("art/mould.png"), image));
        blueprint.overlay_texture_path = "art/mould.png";
        // The blueprint is also a valid circle, so the test can show that the overlay is
        // preferred.
        blueprint.collider_type = "circle";
        blueprint.circle_radius = 0.5;
        blueprint.local_bounds = Rect2f(-1, -0.5f, 2, 1);
        blueprint.sampled_points = points(4);
    }
    void TearDown() override { eng::FileSystem::set_resource_root(_previous_root); }

    testing_support::TempDir dir;
    CraftBlueprintDef blueprint;

private:
    std::string _previous_root;
};

TEST_F(BlueprintSilhouette, TheOverlayWinsOverTheCircleWithHaloFillLineAndDots) {
    ASSERT_TRUE(BlueprintShapeDrawer::uses_texture_silhouette(&blueprint));
    const DrawList outlined = draw(blueprint, Color(0.2, 0, 0, 0.76), 3.0);
    EXPECT_TRUE(commands_of<DrawList::ArcCmd>(outlined).empty());
    const auto textures = commands_of<DrawList::TextureCmd>(outlined);
    ASSERT_EQ(textures.size(), 3u);  // halo, fill, line
    const Rect2f rect(-100, -50, 200, 100);
    // The halo grows by the extra 3 px on every side, to 206 x 106, and is recorded first so that
    // it lies behind the fill.
    EXPECT_EQ(textures[0].rect, rect.grow(3.0f));
    EXPECT_EQ(textures[0].modulate, Color(0.2, 0, 0, 0.76));
    EXPECT_EQ(textures[0].src_rect, Rect2f(10, 4, 20, 8));  // the visible pixels only
    EXPECT_TRUE(textures[0].has_region);
    EXPECT_EQ(textures[1].rect, rect);
    // The fill is drawn stronger than the colour passed in: 0.4 * 1.45 = 0.58.
    EXPECT_NEAR(textures[1].modulate.a, 0.4 * 1.45, 1e-9);
    EXPECT_EQ(textures[2].modulate, LINE);
    // Four points are below the limit of 80, so each of them gets a dot.
    EXPECT_EQ(commands_of<DrawList::CircleCmd>(outlined).size(), 4u);
    // The texture keeps its id between draws.
    EXPECT_EQ(textures[0].texture.id(), commands_of<DrawList::TextureCmd>(draw(blueprint))[0].texture.id());

    // Without an outline the halo grows by 0.72 x line width in the line colour at 22 % of its alpha.
    const auto plain = commands_of<DrawList::TextureCmd>(draw(blueprint));
    // With line width 4 the growth is 0.72 * 4 = 2.88, and the alpha below is 0.9 * 0.22 = 0.198.
    EXPECT_EQ(plain[0].rect, rect.grow(2.88f));
    EXPECT_NEAR(plain[0].modulate.a, 0.9 * 0.22, 1e-9);
    EXPECT_EQ(plain[0].modulate.r, LINE.r);

    // Too small to see: nothing at all, no dots either.
    DrawList tiny;
    // At scale 0.4 the bounds of 2 x 1 shrink to 0.8 x 0.4 px, less than one pixel each way.
    BlueprintShapeDrawer::draw_local(tiny, &blueprint, 0.4, Vec2f(), FILL, LINE, SAMPLE, 4, 80);
    EXPECT_TRUE(tiny.empty());
}

}  // namespace
