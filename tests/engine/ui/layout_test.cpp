/*
 * Checks the sizes and rectangles that containers and anchored controls work out for known inputs.
 * Box and grid layouts are table-driven: a row holds the container's settings, its children and
 * the expected rectangles, and one parameterised body builds the tree, sets the size, runs frame()
 * and compares. The remaining tests build their trees by hand. Containers place their children in
 * the layout step that frame() runs, so those rectangles are final only after it, while minimum
 * sizes, anchors and viewport changes are checked without it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using ui_test::rect_eq;
using ui_test::UiFixture;

namespace {

// The defaults describe a visible child that fills its cell but claims no spare room, so a row can
// give just a minimum size: {{10, 0}} is a 10 px wide child with SIZE_FILL on both axes. The box
// test applies all the fields; the grid test applies only the minimum and the flags.
struct ChildSpec {
    Vec2f min;
    int h_flags = SIZE_FILL;
    int v_flags = SIZE_FILL;
    float ratio = 1.0f;
    bool visible = true;
};

struct BoxCase {
    const char* name;
    bool vertical;
    Vec2f size;
    // Pixels between neighbouring visible children, with none before the first or after the last.
    // A hidden child adds no gap either: 10 px, a hidden child and 10 px at separation 4 put the
    // last one at 14.
    int separation;
    BoxContainer::Alignment alignment;
    std::vector<ChildSpec> children;
    std::vector<Rect2f> expected;  // for the visible children, in order
};

// E claims a share of the spare room and fills it; F fills its cell without claiming a share.
constexpr int E = SIZE_EXPAND_FILL;
constexpr int F = SIZE_FILL;
constexpr auto BEGIN = BoxContainer::Alignment::BEGIN;

// Expanders divide what fixed children and gaps leave. With 100 px and a gap of 5, two of them
// share 95: the first gets 47, and the second starts at 52 and takes the remaining 48. If an
// expander's minimum exceeds its share, it keeps the minimum and the division is redone: 60 is
// more than 100 / 3, so the other two split 40. A child that expands without filling is centred in
// its cell: the cell from 20 to 100 puts a 10 px child at 55.
const BoxCase BOX_CASES[] = {
    {"fixed children at the begin", false, {100, 20}, 0, BEGIN,
     {{{10, 0}}, {{20, 0}}}, {{0, 0, 10, 20}, {10, 0, 20, 20}}},
    {"fixed children centred", false, {100, 20}, 0, BoxContainer::Alignment::CENTER,
     {{{10, 0}}, {{20, 0}}}, {{35, 0, 10, 20}, {45, 0, 20, 20}}},
    {"fixed children at the end", false, {100, 20}, 0, BoxContainer::Alignment::END,
     {{{10, 0}}, {{20, 0}}}, {{70, 0, 10, 20}, {80, 0, 20, 20}}},
    {"two expanders share an odd width, the last reaches the edge", false, {100, 20}, 5, BEGIN,
     {{{0, 0}, E}, {{0, 0}, E}}, {{0, 0, 47, 20}, {52, 0, 48, 20}}},
    {"stretch ratios one to three", false, {100, 20}, 0, BEGIN,
     {{{0, 0}, E, F, 1.0f}, {{0, 0}, E, F, 3.0f}}, {{0, 0, 25, 20}, {25, 0, 75, 20}}},
    {"an expander below its minimum keeps it and the rest share the remainder", false, {100, 20}, 0, BEGIN,
     {{{60, 0}, E}, {{0, 0}, E}, {{0, 0}, E}}, {{0, 0, 60, 20}, {60, 0, 20, 20}, {80, 0, 20, 20}}},
    {"fractional shares hand out whole pixels left to right", false, {10, 20}, 0, BEGIN,
     {{{0, 0}, E}, {{0, 0}, E}, {{0, 0}, E}}, {{0, 0, 3, 20}, {3, 0, 3, 20}, {6, 0, 4, 20}}},
    {"alignment is ignored while something expands", false, {100, 20}, 0, BoxContainer::Alignment::END,
     {{{10, 0}}, {{0, 0}, E}}, {{0, 0, 10, 20}, {10, 0, 90, 20}}},
    {"a non-filling expander is centred in its cell", false, {100, 20}, 0, BEGIN,
     {{{20, 0}}, {{10, 8}, SIZE_EXPAND | SIZE_SHRINK_CENTER, SIZE_SHRINK_CENTER}},
     {{0, 0, 20, 20}, {55, 6, 10, 8}}},
    {"shrink end places at the far side of the cross axis", false, {100, 20}, 0, BEGIN,
     {{{10, 8}, F, SIZE_SHRINK_END}}, {{0, 12, 10, 8}}},
    {"hidden children take no room", false, {100, 20}, 4, BEGIN,
     {{{10, 0}}, {{10, 0}, F, F, 1.0f, false}, {{10, 0}}}, {{0, 0, 10, 20}, {14, 0, 10, 20}}},
    {"vertical box with one expander", true, {50, 100}, 0, BEGIN,
     {{{0, 10}}, {{0, 30}, F, E}}, {{0, 0, 50, 10}, {0, 10, 50, 90}}},
    {"vertical separation between fixed rows", true, {50, 100}, 6, BEGIN,
     {{{0, 10}}, {{0, 10}}, {{0, 10}}}, {{0, 0, 50, 10}, {0, 16, 50, 10}, {0, 32, 50, 10}}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BoxCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// UiFixture supplies the tree and its helpers, and WithParamInterface adds GetParam(), which
// TEST_P needs.
class BoxLayout : public UiFixture, public ::testing::WithParamInterface<BoxCase> {};

}  // namespace

TEST_P(BoxLayout, PlacesChildren) {
    const BoxCase& c = GetParam();
    // The conditional operator needs one common type for both branches, hence the casts to the
    // shared base.
    BoxContainer* box = c.vertical ? static_cast<BoxContainer*>(add_root<VBoxContainer>())
                                   : static_cast<BoxContainer*>(add_root<HBoxContainer>());
    box->set_separation(c.separation);
    box->set_alignment(c.alignment);
    // The expected list leaves out hidden children, so collecting only visible ones keeps both
    // lists on the same index.
    std::vector<Control*> shown;
    for (const ChildSpec& spec : c.children) {
        auto* child = box->make_child<Control>();
        child->set_custom_minimum_size(spec.min);
        child->set_h_size_flags(spec.h_flags);
        child->set_v_size_flags(spec.v_flags);
        child->set_stretch_ratio(spec.ratio);
        child->set_visible(spec.visible);
        if (spec.visible) shown.push_back(child);
    }
    // The children get their final rectangles in the layout step of the next frame(), from the
    // size set here.
    box->set_size(c.size);
    frame();
    // ASSERT rather than EXPECT: the loop below indexes c.expected by i, so a difference in length
    // must end the test first.
    ASSERT_EQ(shown.size(), c.expected.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(rect_eq(shown[i]->rect(), c.expected[i])) << "child " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxLayout, ::testing::ValuesIn(BOX_CASES),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, and names must be unique within the suite. "a
                             // non-filling expander" starts as a_non_filling_expander, so two case
                             // names must differ in more than spaces or punctuation.
                             std::string n = info.param.name;
                             for (char& ch : n) {
                                 // The cast matters where char is signed: std::isalnum is
                                 // undefined for negative values other than EOF.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

namespace {

struct GridCase {
    const char* name;
    int columns;
    Vec2f size;  // (0, 0): the grid's own minimum size
    int h_sep;
    int v_sep;
    std::vector<ChildSpec> children;
    // One rectangle per child, in the same order as children, because the test uses the child's
    // index for both.
    std::vector<Rect2f> expected;
};

// In the first case the columns are 15 and 20 wide and the rows 6 and 8 high, so the second column
// starts at 15 + 2 = 17 and the second row at 6 + 3 = 9. Left-over pixels go to the first columns,
// unlike in a box, where the last expander takes them: 101 px over two columns gives 51 and 50. A
// column whose minimum exceeds its share keeps it, so 60 leaves 20 each for the other two.
const GridCase GRID_CASES[] = {
    {"columns take their widest child and rows their tallest", 2, {0, 0}, 2, 3,
     {{{10, 5}}, {{20, 6}}, {{15, 7}}, {{5, 8}}},
     {{0, 0, 15, 6}, {17, 0, 20, 6}, {0, 9, 15, 8}, {17, 9, 20, 8}}},
    {"an expanding child widens its column", 2, {100, 20}, 2, 0,
     {{{15, 10}}, {{10, 10}, E}},
     {{0, 0, 15, 10}, {17, 0, 83, 10}}},
    {"spare pixels go to the first expanding columns", 2, {101, 10}, 0, 0,
     {{{0, 10}, E}, {{0, 10}, E}},
     {{0, 0, 51, 10}, {51, 0, 50, 10}}},
    {"a column whose minimum beats the share stops expanding", 3, {100, 10}, 0, 0,
     {{{60, 10}, E}, {{0, 10}, E}, {{0, 10}, E}},
     {{0, 0, 60, 10}, {60, 0, 20, 10}, {80, 0, 20, 10}}},
    {"a last row may be short", 3, {0, 0}, 1, 1,
     {{{4, 4}}, {{4, 4}}, {{4, 4}}, {{6, 6}}},
     {{0, 0, 6, 4}, {7, 0, 4, 4}, {12, 0, 4, 4}, {0, 5, 6, 6}}},
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridLayout : public UiFixture, public ::testing::WithParamInterface<GridCase> {};

}  // namespace

TEST_P(GridLayout, PlacesChildren) {
    const GridCase& c = GetParam();
    auto* grid = add_root<GridContainer>();
    grid->set_columns(c.columns);
    grid->set_h_separation(c.h_sep);
    grid->set_v_separation(c.v_sep);
    std::vector<Control*> kids;
    for (const ChildSpec& spec : c.children) {
        auto* child = grid->make_child<Control>();
        child->set_custom_minimum_size(spec.min);
        child->set_h_size_flags(spec.h_flags);
        child->set_v_size_flags(spec.v_flags);
        kids.push_back(child);
    }
    // A size of (0, 0) ends up as the grid's minimum, since a control is never smaller than that.
    grid->set_size(c.size);
    frame();
    for (size_t i = 0; i < kids.size(); ++i) EXPECT_TRUE(rect_eq(kids[i]->rect(), c.expected[i])) << "child " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, GridLayout, ::testing::ValuesIn(GRID_CASES),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

using Layout = UiFixture;

// No frame() is needed here, because minimum sizes are worked out on request. The box adds widths
// and the gap, 10 + 20 + 4 = 34, and takes the larger height, 8.
TEST_F(Layout, BoxAndGridMinimumSizes) {
    auto* box = add_root<HBoxContainer>();
    box->set_separation(4);
    box->make_child<Control>()->set_custom_minimum_size({10, 5});
    box->make_child<Control>()->set_custom_minimum_size({20, 8});
    EXPECT_EQ(box->combined_minimum_size(), Vec2f(34, 8));
    auto* grid = add_root<GridContainer>();
    grid->set_columns(2);
    grid->set_h_separation(2);
    grid->set_v_separation(3);
    // Three children in two columns leave the second row short. Columns of 15 and 20 plus a gap of
    // 2 make 37; rows of 6 and 7 plus a gap of 3 make 16.
    for (Vec2f m : {Vec2f(10, 5), Vec2f(20, 6), Vec2f(15, 7)}) grid->make_child<Control>()->set_custom_minimum_size(m);
    EXPECT_EQ(grid->combined_minimum_size(), Vec2f(37, 16));
    // A custom minimum above the content wins.
    grid->set_custom_minimum_size({50, 10});
    // The larger value is taken per axis: 50 replaces 37 in width, while the content's 16 stays
    // above the custom 10 in height.
    EXPECT_EQ(grid->combined_minimum_size(), Vec2f(50, 16));
}

TEST_F(Layout, MarginCenterAndPanelContainers) {
    auto* margin = add_root<MarginContainer>();
    // The order is left, top, right, bottom. The four values differ so that swapped sides would
    // show: the child lands at (5, 6) and gets 100 - 5 - 7 = 88 by 50 - 6 - 8 = 36.
    margin->set_margins(5, 6, 7, 8);
    auto* inner = margin->make_child<Control>();
    inner->set_custom_minimum_size({10, 10});
    EXPECT_EQ(margin->combined_minimum_size(), Vec2f(22, 24));
    margin->set_size({100, 50});

    auto* center = add_root<CenterContainer>();
    auto* centred = center->make_child<Control>();
    centred->set_custom_minimum_size({11, 7});
    center->set_size({100, 50});

    auto* panel = add_root<PanelContainer>();
    StyleBox box = StyleBox::flat(Color(1, 1, 1, 1));
    // The panel's content margin counts twice per axis, in the minimum (10 + 4 + 4 = 18) and again
    // in the room left for the child (100 - 8 = 92).
    box.set_content_margin_all(4);
    panel->add_theme_stylebox_override("panel", make_style_box(box));
    auto* content = panel->make_child<Control>();
    content->set_custom_minimum_size({10, 10});
    EXPECT_EQ(panel->combined_minimum_size(), Vec2f(18, 18));
    panel->set_size({100, 50});

    frame();
    EXPECT_TRUE(rect_eq(inner->rect(), Rect2f(5, 6, 88, 36)));
    // The spare room halves to 44.5 and 21.5, and both are rounded down so that the child starts
    // on a whole pixel.
    EXPECT_TRUE(rect_eq(centred->rect(), Rect2f(44, 21, 11, 7)));
    EXPECT_TRUE(rect_eq(content->rect(), Rect2f(4, 4, 92, 42)));
}

namespace {

// A preset with the rectangle it must give a 20 by 10 child, first in a 200 by 100 parent and then
// after that parent grows to 300 by 200.
struct AnchorCase {
    LayoutPreset preset;
    Rect2f in_200x100;
    Rect2f in_300x200;
};

}  // namespace

TEST_F(Layout, AnchorPresetsFollowTheParent) {
    const AnchorCase cases[] = {
        {LayoutPreset::TOP_LEFT, {5, 5, 20, 10}, {5, 5, 20, 10}},
        {LayoutPreset::BOTTOM_RIGHT, {175, 85, 20, 10}, {275, 185, 20, 10}},
        {LayoutPreset::CENTER, {90, 45, 20, 10}, {140, 95, 20, 10}},
        {LayoutPreset::CENTER_RIGHT, {175, 45, 20, 10}, {275, 95, 20, 10}},
        {LayoutPreset::TOP_WIDE, {5, 5, 190, 10}, {5, 5, 290, 10}},
        {LayoutPreset::HCENTER_WIDE, {90, 5, 20, 90}, {140, 5, 20, 190}},
        {LayoutPreset::FULL_RECT, {5, 5, 190, 90}, {5, 5, 290, 190}},
    };
    auto* parent = add_root<Control>();
    parent->set_size({200, 100});
    std::vector<Control*> kids;
    for (const AnchorCase& c : cases) {
        auto* child = parent->make_child<Control>();
        child->set_custom_minimum_size({20, 10});
        // The margin of 5 applies only on sides the preset is anchored to. BOTTOM_RIGHT gives x =
        // 200 - 20 - 5 = 175, while CENTER ignores it and gives (200 - 20) / 2 = 90. MINSIZE takes
        // the child's minimum as its size, so the minimum has to be set first.
        child->set_anchors_and_offsets_preset(c.preset, PresetResizeMode::MINSIZE, 5);
        kids.push_back(child);
    }
    for (size_t i = 0; i < kids.size(); ++i) EXPECT_TRUE(rect_eq(kids[i]->rect(), cases[i].in_200x100)) << i;
    // Anchored children follow a resize at once, without waiting for a layout step.
    parent->set_size({300, 200});
    for (size_t i = 0; i < kids.size(); ++i) EXPECT_TRUE(rect_eq(kids[i]->rect(), cases[i].in_300x200)) << i;
}

// A control directly under the root is anchored to the viewport, which starts at 800 by 600 here,
// and it takes a new size without a frame().
TEST_F(Layout, TopLevelFullRectFollowsTheViewport) {
    auto* screen = add_root<Control>();
    screen->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    EXPECT_EQ(screen->size(), Vec2f(800, 600));
    tree.set_viewport_size({1280, 720});
    EXPECT_EQ(screen->size(), Vec2f(1280, 720));
}

// The offsets span 100 to 110, only 10 px, so a minimum of 30 forces 20 px of growth. END keeps
// the left edge at 100, BEGIN keeps the right edge at 110 and moves the left to 80, and BOTH adds
// 10 on either side, giving 90.
TEST_F(Layout, GrowDirectionDecidesWhichSideMoves) {
    const GrowDirection dirs[] = {GrowDirection::END, GrowDirection::BEGIN, GrowDirection::BOTH};
    const float expected_x[] = {100, 80, 90};
    for (int i = 0; i < 3; ++i) {
        auto* c = add_root<Control>();
        c->set_h_grow_direction(dirs[i]);
        c->set_offset(SIDE_LEFT, 100);
        c->set_offset(SIDE_RIGHT, 110);
        c->set_custom_minimum_size({30, 0});
        EXPECT_EQ(c->position().x, expected_x[i]) << i;
        EXPECT_EQ(c->size().x, 30);
    }
}

// Follows a change through label, column and panel: the minimum size is right at once, while the
// arranging waits and runs a single time however many changes came before it.
TEST_F(Layout, MinimumSizeChangesReachAncestorsAtOnceAndLayoutOncePerFrame) {
    auto* panel = add_root<PanelContainer>();
    auto* column = panel->make_child<VBoxContainer>();
    auto* label = column->make_child<Label>("L", "abc");
    int sorts = 0;
    column->sort_children.connect([&] { ++sorts; });
    frame();
    EXPECT_EQ(label->size(), Vec2f(15, 10));
    // The first frame's own sorting is dropped from the count, so that only passes caused by the
    // changes below are seen.
    sorts = 0;
    label->set_text("abcdef");
    label->set_text("abcdefgh");
    auto* extra = column->make_child<Control>();
    extra->set_custom_minimum_size({0, 5});
    // Measured at once (every control keeps at least its minimum size), arranged at the layout step.
    EXPECT_EQ(panel->combined_minimum_size(), Vec2f(40, 19));
    // The new child still sits at the origin, since nothing has placed it in the column yet.
    EXPECT_EQ(extra->position(), Vec2f(0, 0));
    EXPECT_EQ(sorts, 0);
    frame();
    EXPECT_EQ(label->size(), Vec2f(40, 10));
    // The label is 10 high and the column's gap is 4, so this child starts at 14; with its own 5
    // px the total is the 19 measured earlier.
    EXPECT_TRUE(rect_eq(extra->rect(), Rect2f(0, 14, 40, 5)));
    EXPECT_EQ(panel->size(), Vec2f(40, 19));
    // Two text changes and an added child end in one pass.
    EXPECT_EQ(sorts, 1);
    frame();
    EXPECT_EQ(sorts, 1);  // nothing changed, nothing re-laid out
}

// Listeners may read the sizes of top-level controls inside the signal, so those must be resized
// before it is emitted.
TEST_F(Layout, ViewportResizedFollowsEachChangeOfSizeOrScaleAfterTopLevelControlsResized) {
    auto* screen = add_root<Control>("Screen");
    screen->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    std::vector<Vec2f> seen;
    // Records the screen's size at the moment of the signal, which is what makes the order
    // testable.
    tree.viewport_resized.connect([&] { seen.push_back(screen->size()); });
    struct Step {
        Vec2f size;
        float scale;
        // Running total of signals after this step, not the number caused by it; an equal total on
        // two rows means that the second was silent.
        size_t heard;
    };
    const Step steps[] = {
        {{1280, 720}, 1.0f, 1},   // resized
        {{1280, 720}, 1.0f, 1},   // nothing changed
        {{1280, 720}, 1.5f, 2},   // content scale only (a HiDPI move)
        {{600, 1067}, 1.5f, 3},   // portrait
    };
    for (const Step& s : steps) {
        tree.set_viewport(s.size, s.scale);
        EXPECT_EQ(seen.size(), s.heard);
        // If the signal came before the resize, the recorded size would be the previous step's.
        EXPECT_EQ(seen.back(), s.size);
        EXPECT_EQ(tree.content_scale(), s.scale);
    }
}
