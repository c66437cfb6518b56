/*
 * Checks the icons and pictures the interface draws for itself. The icon tests read the recorded
 * DrawList commands instead of pixels: drawing a kind pushes a transform that fits a 24 x 24 grid
 * into the control, and the shapes after it are stored in grid units. The picture tests render the
 * UiArt list into images and check names, sizes, coverage and repeatable encoding. The two meet at
 * the shop items, which have an icon kind by id as well as a picture path.
 */
#include "ui/visual/icon_svg.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/png_codec.h"
#include "engine/ui/draw_list.h"
#include "systems/runtime/item_config.h"
#include "tests/engine/ui/ui_fixture.h"
#include "ui/visual/ui_art.h"

namespace {

using eng::DrawList;
using eng::Vec2f;
using lm::IconSvg;
using Kind = lm::IconSvg::Kind;

using Icons = ui_test::UiFixture;

// The first transform pushed is the one that carries the grid's scale and offset. The pointer
// leads into the list's own commands, so the list has to outlive it; null means that nothing
// pushed a transform.
const DrawList::PushTransformCmd* first_transform(const DrawList& list) {
    for (const auto& c : list.commands()) {
        if (const auto* t = std::get_if<DrawList::PushTransformCmd>(&c)) return t;
    }
    return nullptr;
}

// Every point the drawing of a kind touches, in grid units.
std::vector<Vec2f> grid_points(int kind) {
    DrawList list;
    // At 24 x 24 the scale is 1 and the offset 0. The transform commands are not applied below, so
    // the points come out as the drawing wrote them.
    IconSvg::draw_kind(list, kind, Vec2f(24, 24));
    std::vector<Vec2f> out;
    for (const auto& c : list.commands()) {
        if (const auto* p = std::get_if<DrawList::PolygonCmd>(&c)) out.insert(out.end(), p->points.begin(), p->points.end());
        if (const auto* p = std::get_if<DrawList::PolylineCmd>(&c)) out.insert(out.end(), p->points.begin(), p->points.end());
        if (const auto* l = std::get_if<DrawList::LineCmd>(&c)) out.insert(out.end(), {l->from, l->to});
        if (const auto* r = std::get_if<DrawList::RectCmd>(&c)) out.insert(out.end(), {r->rect.position, r->rect.end()});
        // A circle is stood for by two opposite corners of its bounding square, which is enough
        // for a range check on x and y.
        if (const auto* d = std::get_if<DrawList::CircleCmd>(&c)) {
            out.insert(out.end(), {d->center - Vec2f(d->radius, d->radius), d->center + Vec2f(d->radius, d->radius)});
        }
        if (const auto* a = std::get_if<DrawList::ArcCmd>(&c)) {
            out.insert(out.end(), {a->center - Vec2f(a->radius, a->radius), a->center + Vec2f(a->radius, 0)});
        }
    }
    return out;
}

// The scale is the shorter side over 24, and half of what is left over goes on either side. For 24
// x 60 the scale is 1 and 36 px are left in height, so the origin is (0, 18).
TEST_F(Icons, GridIsScaledToTheShorterSideAndCentred) {
    const struct {
        Vec2f size;
        float scale;
        Vec2f offset;
    } cases[] = {{{48, 24}, 1, {12, 0}}, {{48, 48}, 2, {0, 0}}, {{24, 60}, 1, {0, 18}}, {{16, 16}, 16.0f / 24, {0, 0}}};
    for (const auto& c : cases) {
        DrawList list;
        IconSvg::draw_kind(list, Kind::HOME, c.size);
        const auto* t = first_transform(list);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->xform.x.x, c.scale) << c.size.x << "x" << c.size.y;
        EXPECT_FLOAT_EQ(t->xform.y.y, c.scale);
        EXPECT_EQ(t->xform.origin, c.offset);
    }
}

TEST_F(Icons, EveryKindDrawsInsideTheGridAndNothingElseDrawsAtAll) {
    for (int kind = 0; kind < IconSvg::KIND_COUNT; ++kind) {
        const std::vector<Vec2f> points = grid_points(kind);
        // Without this check a kind that draws nothing would pass, as the loop below would have no
        // points to test.
        ASSERT_FALSE(points.empty()) << kind;
        for (const Vec2f& p : points) {
            EXPECT_TRUE(p.x >= 0 && p.x <= 24 && p.y >= 0 && p.y <= 24) << "kind " << kind << " at " << p.x << "," << p.y;
        }
    }
    // Kinds run from 0 to KIND_COUNT - 1. The values just outside both ends and one far beyond
    // must leave the list empty, without even a transform.
    for (int kind : {-1, IconSvg::KIND_COUNT, 99}) {
        DrawList list;
        IconSvg::draw_kind(list, kind, Vec2f(24, 24));
        EXPECT_TRUE(list.empty()) << kind;
    }
    DrawList flat;
    // A side of 0 would scale the grid to nothing, so nothing is recorded.
    IconSvg::draw_kind(flat, Kind::GEAR, Vec2f(0, 24));
    EXPECT_TRUE(flat.empty());
}

TEST_F(Icons, StarPointsStraightUp) {
    auto* star = tree.root()->add(IconSvg::make(Kind::STAR, 22));
    EXPECT_EQ(star->size(), Vec2f(22, 22));
    EXPECT_EQ(star->custom_minimum_size(), Vec2f(22, 22));
    EXPECT_EQ(star->mouse_filter(), eng::MouseFilter::IGNORE);
    const DrawList& list = star->update_draw_list();
    const DrawList::PolygonCmd* shape = nullptr;
    for (const auto& c : list.commands()) {
        // The assignment inside the condition is intended: it stops at the first polygon, and if
        // there is none the last failed lookup leaves null for the assertion below.
        if ((shape = std::get_if<DrawList::PolygonCmd>(&c))) break;
    }
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->points.size(), 10u);
    // The points stay in grid units although the icon is 22 px wide: the centre is (12, 12), so
    // the first tip lies at (12, 12 - 9).
    EXPECT_NEAR(shape->points[0].x, 12, 1e-4);
    EXPECT_NEAR(shape->points[0].y, 3, 1e-4);  // radius 9 above the centre
    // y grows downwards, so no point may have a smaller y than the first.
    for (const Vec2f& p : shape->points) EXPECT_GE(p.y, shape->points[0].y - 1e-4);
    EXPECT_EQ(shape->color, IconSvg::GOLD);
}

TEST_F(Icons, AnIconMadeWithoutASizeTakesTheGrid) {
    // Built by the plain constructor and not by make(), so this shows the defaults: the grid's own
    // size, the gear and the stroke colour.
    auto* icon = tree.root()->make_child<IconSvg>();
    EXPECT_EQ(icon->size(), Vec2f(24, 24));
    EXPECT_EQ(icon->kind(), Kind::GEAR);
    EXPECT_EQ(icon->icon_color(), IconSvg::STROKE);
}

TEST_F(Icons, TintReachesFillsAndOutlinesAlike) {
    auto* holder = tree.root()->make_child<eng::Control>();
    auto* icon = holder->add(IconSvg::make(Kind::LOCK, 24));
    holder->set_modulate(eng::Color(0.5, 0.5, 0.5, 0.5));
    DrawList replayed;
    // The tint is set on the parent, so it reaches the icon through inherited_modulate().
    // Replaying with it multiplies the recorded colours; the icon's own list keeps the untinted
    // ones.
    icon->update_draw_list().replay(replayed, icon->inherited_modulate());
    int checked = 0;
    for (const auto& c : replayed.commands()) {
        if (const auto* p = std::get_if<DrawList::PolylineCmd>(&c)) {
            EXPECT_DOUBLE_EQ(p->color.a, 0.5);
            EXPECT_NEAR(p->color.r, IconSvg::STROKE.r * 0.5, 1e-9);
            ++checked;
        }
        if (const auto* r = std::get_if<DrawList::RectCmd>(&c)) {
            if (r->filled) {
                EXPECT_NEAR(r->color.r, IconSvg::GOLD.r * 0.5, 1e-9);
            }
            ++checked;
        }
    }
    // Guards against a pass in which the loop found no outline or rectangle to compare.
    EXPECT_GE(checked, 2);
}

TEST(IconKinds, ItemsWithoutAPictureMapToTheirKind) {
    // Two different items, collector_card and rent_coupon, share the COUPON kind. Their icons are
    // therefore the same, which is why the picture test below checks that their pictures differ.
    const struct {
        const char* id;
        int kind;
    } cases[] = {{"loupe", Kind::LAMP},           {"resin", Kind::RESIN},
                 {"master_craft", Kind::MASTER},  {"old_customer", Kind::CUSTOMER},
                 {"supplier_contract", Kind::SIGN}, {"collector_card", Kind::COUPON},
                 {"bargain", Kind::BARGAIN},      {"rent_coupon", Kind::COUPON},
                 {"endless_lamp", Kind::ITEM_SCROLL}, {"", Kind::ITEM_SCROLL}};
    for (const auto& c : cases) EXPECT_EQ(IconSvg::kind_for_item(c.id), c.kind) << c.id;
}

TEST(InterfaceArt, OnePictureForEveryShopItemAndTheTwoTicketsDiffer) {
    std::set<std::string> paths;
    std::vector<uint8_t> collector, coupon;
    for (const lm::UiArt::Picture& p : lm::UiArt::pictures()) {
        // insert() reports false in second for a path already in the set, so two pictures that
        // would be written to the same file are caught here.
        EXPECT_TRUE(paths.insert(p.path).second) << "twice: " << p.path;
        if (p.path == "assets/ui/tutorial_guide_hand_pointer.png") {
            EXPECT_EQ(p.width, 84);
            EXPECT_EQ(p.height, 84);
        }
        if (p.path == lm::UiArt::item_picture_path("collector_card")) collector = lm::UiArt::encode(p);
        if (p.path == lm::UiArt::item_picture_path("rent_coupon")) coupon = lm::UiArt::encode(p);
    }
    for (const eng::Json& item : lm::ItemConfig::DEFAULT_ITEMS) {
        EXPECT_EQ(paths.count(lm::UiArt::item_picture_path(item.value("id", std::string()))), 1u) << item.dump();
    }
    for (const char* path : {"assets/ui/currency/coin.png", "assets/ui/currency/diamond.png",
                             "assets/ui/currency/coin_stack.png", "assets/ui/icons/brush_pen.png",
                             "assets/ui/icons/settings.png"}) {
        EXPECT_EQ(paths.count(path), 1u) << path;
    }
    // An empty result would mean that no picture in the list had the collector card's path, and
    // the comparison after it would prove little.
    ASSERT_FALSE(collector.empty());
    EXPECT_NE(collector, coupon);
}

TEST(InterfaceArt, PicturesAreDrawnOnATransparentGroundAndTheSameEachTime) {
    for (const lm::UiArt::Picture& p : lm::UiArt::pictures()) {
        const eng::Image image = lm::UiArt::render(p);
        ASSERT_EQ(image.width(), p.width) << p.path;
        EXPECT_EQ(image.get_pixel(0, 0).a, 0) << p.path;
        // Counts nearly opaque pixels, with alpha above 200, so soft edges and shadows do not help
        // a picture pass. An 84 x 84 picture has 7056 pixels and needs more than 705 of them.
        int64_t inked = 0;
        for (int64_t y = 0; y < image.height(); ++y) {
            for (int64_t x = 0; x < image.width(); ++x) inked += image.get_pixel(x, y).a > 200 ? 1 : 0;
        }
        EXPECT_GT(inked, image.width() * image.height() / 10) << p.path << " is mostly empty";
        // Two encodings of the same picture must match byte for byte, so rendering may not depend
        // on state left by the first call.
        EXPECT_EQ(lm::UiArt::encode(p), lm::UiArt::encode(p)) << p.path;
    }
}

}  // namespace
