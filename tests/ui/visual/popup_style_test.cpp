/*
 * Lays out popup cards, their dimming overlay and their scrolling bodies in a UI tree and compares
 * the results with worked-out numbers. A typical test sets the viewport size, hangs what
 * PopupStyle builds under an overlay and runs frame() before reading rectangles, because positions
 * are only settled there. Card geometry changes rule at a viewport width of 900. The close button
 * has two halves that must stay together: a disc drawn by the card's PopupChrome and a
 * PopupCornerCloseHit that sits beside the card in its parent. Raw pointers are borrowed from the
 * tree and end with the overlay that owns them.
 */
#include "ui/visual/popup_style.h"

#include <gtest/gtest.h>

#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "tests/engine/ui/ui_fixture.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/popup_corner_close_hit.h"

namespace {

using eng::Control;
using eng::Rect2f;
using eng::Vec2f;
using lm::PopupCard;
using lm::PopupChrome;
using lm::PopupCornerCloseHit;
using lm::PopupStyle;
using ui_test::rect_eq;

class PopupKit : public ui_test::UiFixture {
protected:
    // A modal's overlay on a screen of the given size.
    Control* screen(float w, float h) {
        // The viewport is set before the overlay joins the tree, so the first frame() already lays
        // out at that size. A call adds one more overlay under the same root and removes none, so
        // tests that loop over cases free the old overlay themselves.
        tree.set_viewport_size(Vec2f(w, h));
        Control* overlay = tree.root()->add(PopupStyle::make_overlay());
        overlay->set_theme(theme_ref);
        return overlay;
    }
};

void expect_rect_near(const Rect2f& actual, const Rect2f& expected) {
    EXPECT_NEAR(actual.position.x, expected.position.x, 0.01f);
    EXPECT_NEAR(actual.position.y, expected.position.y, 0.01f);
    EXPECT_NEAR(actual.size.x, expected.size.x, 0.01f);
    EXPECT_NEAR(actual.size.y, expected.size.y, 0.01f);
}

// From a width of 900 on, the anchors no longer place the edges; their spans are turned into a
// size. The width is span x 720 kept within 440 to 760, the height is span x 1080 kept within the
// viewport height less 32, and the card is centred. For the settings card, 0.96 x 1080 = 1036.8 is
// cut to 720 - 32 = 688. With anchors -0.1 to 1.1, 1.2 x 720 = 864 is cut to 760.
TEST_F(PopupKit, CardGeometryStretchesBelowNineHundredAndCentresAtAFixedSizeAbove) {
    const struct {
        float w, h;
        float top, bottom, left, right;
        Rect2f expected;
    } cases[] = {
        // Narrow: the anchors of the parent, no offsets.
        {899, 720, 0.28f, 0.64f, 0.07f, 0.93f, {0.07f * 899, 0.28f * 720, 0.86f * 899, 0.36f * 720}},
        // Wide: 0.86 x 720 by 0.36 x 1080, centred.
        {900, 720, 0.28f, 0.64f, 0.07f, 0.93f, {450 - 309.6f, 360 - 194.4f, 619.2f, 388.8f}},
        // The settings card: the height is limited to the viewport less 16 above and below.
        {1280, 720, 0.02f, 0.98f, 0.07f, 0.93f, {640 - 309.6f, 16, 619.2f, 688}},
        // No horizontal span: the narrowest card.
        {1280, 720, 0.28f, 0.64f, 0.5f, 0.5f, {640 - 220, 360 - 194.4f, 440, 388.8f}},
        // Anchors beyond the parent still make no card wider than 760.
        {1280, 720, 0.28f, 0.64f, -0.1f, 1.1f, {640 - 380, 360 - 194.4f, 760, 388.8f}},
    };
    // The cases share one tree, so each overlay is queued for deletion and one more frame() run
    // before the next case adds its own. The card pointer must not be used after that.
    for (const auto& c : cases) {
        Control* overlay = screen(c.w, c.h);
        PopupCard* card = overlay->add(PopupStyle::make_card(lm::PaperStyle::Tone::PAPER, c.left, c.right, c.top, c.bottom));
        frame();
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " anchors " << c.left << ".." << c.right);
        expect_rect_near(card->rect(), c.expected);
        overlay->queue_free();
        frame();
    }
}

// Crosses the limit from wide to narrow with the same card. The fixed wide size must not stick,
// and the left anchor must still read 0.07, since the narrow layout is computed from the anchors
// again: 0.86 x 600 = 516 wide.
TEST_F(PopupKit, CardFollowsTheViewportAcrossTheWideLimit) {
    Control* overlay = screen(1280, 720);
    PopupCard* card = overlay->add(PopupStyle::make_card());
    frame();
    EXPECT_NEAR(card->size().x, 619.2f, 0.01f);
    tree.set_viewport_size(Vec2f(600, 1067));
    frame();
    expect_rect_near(card->rect(), Rect2f(0.07f * 600, 0.28f * 1067, 0.86f * 600, 0.36f * 1067));
    EXPECT_EQ(card->anchor(eng::SIDE_LEFT), 0.07f);
}

// Below 900 the mobile width is taken, from 900 on the pc width, then limits apply. In the third
// case 840 does not fit and becomes 804, which is the viewport's 900 less 96. A pc width of 0
// means none was given: a mobile width of 300 then yields 640, and one of 900 is cut to the
// maximum of 760. A pc width of 200 is raised to 440.
TEST_F(PopupKit, AdaptiveCentreWidthCases) {
    const struct {
        Vec2f viewport;
        float mobile, pc, max, expected;
    } cases[] = {
        {{899, 720}, 516, 640, 760, 516},
        {{1280, 720}, 516, 640, 760, 640},
        {{900, 720}, 764, 840, 920, 804},
        {{1280, 720}, 300, 0, 760, 640},
        {{1280, 720}, 300, 200, 760, 440},
        {{1280, 720}, 900, 0, 760, 760},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(PopupStyle::adaptive_center_width_for(c.viewport, c.mobile, c.pc, c.max), c.expected)
            << c.viewport.x << " " << c.mobile << " " << c.pc << " " << c.max;
    }
    // This variant takes no viewport argument. At 899 it must pick the mobile 516, which shows
    // that it reads the width set on the tree; a wide viewport would give 640.
    tree.set_viewport_size(Vec2f(899, 720));
    EXPECT_FLOAT_EQ(PopupStyle::adaptive_center_width(516, 640), 516);
}

// The column's place follows from the paper box's margins: 18 at the left, right and bottom, and
// 42 at the top to clear the binding. That is why the column is 36 narrower than the card.
TEST_F(PopupKit, CardContentStartsBelowTheBinding) {
    Control* overlay = screen(1280, 720);
    PopupCard* card = overlay->add(PopupStyle::make_card(lm::PaperStyle::Tone::PAPER));
    auto* column = card->add(PopupStyle::make_column());
    frame();
    EXPECT_EQ(column->position(), Vec2f(18, 42));
    EXPECT_EQ(column->size().x, card->size().x - 36);
    const eng::StyleBox box = PopupStyle::popup_paper_box();
    EXPECT_EQ(box.border_width[eng::SIDE_TOP], 4);
    EXPECT_EQ(box.corner_radius[eng::CORNER_TOP_LEFT], 16);
    EXPECT_EQ(box.corner_radius[eng::CORNER_TOP_RIGHT], 15);
    EXPECT_EQ(box.margin(eng::SIDE_BOTTOM), 18);
}

// The draw order matters here: the box must be the first command, or it would cover the fibres.
// The sheet is the card inset by 12 on every side, and each point of each fibre has to lie in it,
// with 0.01 of slack for rounding.
TEST_F(PopupKit, CardPaperShowsFaintFibreInsideItsBorder) {
    Control* overlay = screen(1280, 720);
    PopupCard* card = overlay->add(PopupStyle::make_card(lm::PaperStyle::Tone::PAPER));
    frame();
    const eng::DrawList& list = card->update_draw_list();
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(std::holds_alternative<eng::DrawList::StyleBoxCmd>(list.commands().front())) << "the box lies under the fibre";
    int fibres = 0;
    const Rect2f sheet(Vec2f(12, 12), card->size() - Vec2f(24, 24));
    for (const auto& cmd : list.commands()) {
        const auto* fibre = std::get_if<eng::DrawList::PolylineCmd>(&cmd);
        if (!fibre) continue;
        ++fibres;
        EXPECT_LE(fibre->color.a, 0.25);
        for (const Vec2f& p : fibre->points) EXPECT_TRUE(sheet.grow(0.01f).has_point(p)) << p.x << "," << p.y;
    }
    EXPECT_GT(fibres, 50);
    // The same sheet every time it is drawn at this size.
    std::vector<eng::DrawList::Command> first(list.commands().begin(), list.commands().end());
    // The list is a reference to the card's own draw list, which a redraw may rewrite, so the
    // commands were copied beforehand. What is compared is the number of commands, not their
    // coordinates.
    card->queue_redraw();
    EXPECT_EQ(card->update_draw_list().commands().size(), first.size());
}

// Tape, binding and close disc are all drawn by one PopupChrome child, which the helpers find
// again instead of adding another. The test holds the pointer across add_corner_close and also
// counts children by node name, so a second chrome would show up either way.
TEST_F(PopupKit, OneChromePerCardAndTheCloseDiscReusesIt) {
    Control* overlay = screen(1280, 720);
    PopupCard* card = overlay->add(PopupStyle::make_card());
    PopupStyle::add_tape_strips(*card);
    PopupStyle::add_notebook_binding(*card);
    PopupChrome* chrome = PopupStyle::chrome_of(*card);
    ASSERT_NE(chrome, nullptr);
    EXPECT_FALSE(chrome->show_close());
    PopupStyle::add_corner_close(*card, {});
    EXPECT_EQ(PopupStyle::chrome_of(*card), chrome);
    EXPECT_TRUE(chrome->show_close());
    int chromes = 0;
    for (eng::Node* n : card->children()) chromes += n->name() == PopupChrome::NODE_NAME ? 1 : 0;
    EXPECT_EQ(chromes, 1);
    EXPECT_EQ(chrome->z_index(), 40);
    // Without an action the disc is decoration only.
    EXPECT_EQ(overlay->find_child(PopupCornerCloseHit::NODE_NAME), nullptr);
    // The minimum size is the paper's margins alone: 18 + 18 = 36 wide and 42 + 18 = 60 high. If
    // the chrome counted as a layout child, it could push the card's size up.
    frame();
    // The chrome is no layout child: the card's content is untouched by it.
    EXPECT_EQ(card->combined_minimum_size(), Vec2f(36, 60));
}

// The rings run from x = 76 to the card's width less 76, in even steps. A width of 1000 gives 76
// to 924, so ten rings have nine gaps of 848 / 9, about 94.2. At a width of 100 the right end, 24,
// would lie left of the start, so the rings collapse onto 76 instead of running backwards.
TEST_F(PopupKit, RingsSpreadAcrossTheCardAndCollapseOnANarrowOne) {
    for (const Vec2f& ring : PopupChrome::ring_centres(100)) EXPECT_EQ(ring, Vec2f(76, -2));
    const std::vector<Vec2f> wide = PopupChrome::ring_centres(1000);
    ASSERT_EQ(wide.size(), 10u);
    EXPECT_EQ(wide.front(), Vec2f(76, -2));
    EXPECT_NEAR(wide.back().x, 924, 0.001f);
    EXPECT_NEAR(wide[1].x - wide[0].x, 848.0f / 9.0f, 0.001f);
}

TEST_F(PopupKit, ChromeDrawsRingsTapeAndDiscAndNothingWithoutASize) {
    Control* overlay = screen(1280, 720);
    PopupCard* card = overlay->add(PopupStyle::make_card());
    PopupStyle::add_tape_strips(*card);
    PopupChrome* chrome = PopupStyle::chrome_of(*card);
    auto count_discs = [&] {
        int discs = 0;
        for (const auto& cmd : chrome->update_draw_list().commands()) discs += std::holds_alternative<eng::DrawList::CircleCmd>(cmd);
        return discs;
    };
    // The chrome needs a laid-out size before it draws, so the frame comes before the first count.
    // Ten rings at two circles each make 20.
    frame();
    EXPECT_EQ(count_discs(), 20);  // a shadow and a disc per ring
    PopupStyle::add_corner_close(*card, {});
    // The close disc adds a shadow and a disc, 20 + 2. No frame() is needed in between, as
    // count_discs brings the draw list up to date itself.
    EXPECT_EQ(count_discs(), 22);
    // This plain Control is given no size, unlike a card with its anchors, and its chrome must
    // then draw nothing at all.
    auto bare = std::make_unique<Control>();
    PopupStyle::add_tape_strips(*bare);
    Control* empty = overlay->add(std::move(bare));
    frame();
    EXPECT_TRUE(PopupStyle::chrome_of(*empty)->update_draw_list().empty());
}

// The hit is looked up under the overlay, not under the card, because add_corner_close adds it to
// the card's parent. It is a square of 52 centred on the top right corner, so it reaches 26 beyond
// the card's edges.
TEST_F(PopupKit, CornerHitFollowsTheCardsCornerAndRunsTheAction) {
    Control* overlay = screen(1280, 720);
    PopupCard* card = overlay->add(PopupStyle::make_card());
    int closed = 0;
    PopupStyle::add_corner_close(*card, [&] { ++closed; });
    auto* hit = dynamic_cast<PopupCornerCloseHit*>(overlay->find_child(PopupCornerCloseHit::NODE_NAME));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->z_index(), 90);
    EXPECT_EQ(hit->default_cursor_shape(), eng::CursorShape::POINTING_HAND);
    EXPECT_EQ(hit->focus_mode(), eng::FocusMode::NONE);
    frame();
    const Vec2f corner(card->position().x + card->size().x, card->position().y);
    EXPECT_TRUE(rect_eq(hit->rect(), Rect2f(corner - Vec2f(26, 26), Vec2f(52, 52))));
    // This point lies outside the card, 20 to the right of and 20 above its corner, yet inside the
    // hit's reach of 26. A hit clipped to the card would miss it.
    click(corner + Vec2f(20, -20));
    EXPECT_EQ(closed, 1);
    // A resize moves the corner and the hit with it.
    tree.set_viewport_size(Vec2f(960, 540));
    frame();
    const Vec2f moved(card->position().x + card->size().x, card->position().y);
    EXPECT_EQ(hit->position(), moved - Vec2f(26, 26));
}

// The drop is whatever is missing from 28 pixels above the card, and never negative. A card at
// 14.4 gets 13.6, one at 0 gets 28, and from 28 on there is none. The disc's centre rests 2 below
// the corner, so for the card at 14.4 it lands at 14.4 + 2 + 13.6 = 30 on the screen. The screen
// is 800 wide, under the 900 limit, so that the top anchor alone decides the card's top.
TEST_F(PopupKit, CloseDiscAndItsHitDropOntoTheScreenAboveACardNearTheTop) {
    struct Case {
        float top;   // the card's top edge on an 800 by 720 screen, where the anchors place it
        float drop;  // how far disc and hit come down from the corner
    };
    for (const Case& c : {Case{0.02f * 720, 28 - 0.02f * 720}, Case{0.0f, 28}, Case{28, 0}, Case{200, 0}}) {
        SCOPED_TRACE(c.top);
        Control* overlay = screen(800, 720);
        PopupCard* card = overlay->add(PopupStyle::make_card(lm::PaperStyle::Tone::PAPER, 0.07f, 0.93f, c.top / 720, 0.98f));
        PopupStyle::add_corner_close(*card, [] {});
        auto* hit = dynamic_cast<PopupCornerCloseHit*>(overlay->find_child(PopupCornerCloseHit::NODE_NAME));
        ASSERT_NE(hit, nullptr);
        frame();
        ASSERT_NEAR(card->global_position().y, c.top, 0.01f);
        // The disc is computed in the card's coordinates while the hit is placed in the parent's,
        // so the same drop is checked in both. Changing it for one alone would separate what is
        // drawn from what can be clicked.
        const Vec2f disc = PopupChrome::close_centre(card->size().x, card->global_position().y);
        EXPECT_NEAR(disc.y, 2 + c.drop, 0.01f);
        EXPECT_GE(card->global_position().y + disc.y - PopupChrome::CLOSE_RADIUS, 0.0f);
        EXPECT_NEAR(hit->position().y, c.top + c.drop - 26, 0.01f);
        overlay->queue_free();
        frame();
    }
}

// A CenterContainer centres its children, and the hit is one of them here, so it has to keep to
// the corner in spite of its parent. The card is 640 x 300, hence at (1280 - 640) / 2 = 320 and
// (720 - 300) / 2 = 210, with its corner at x = 960. The hit of 40 starts 20 before that corner on
// both axes.
TEST_F(PopupKit, CornerHitBesideACardInACentringContainerStaysOnTheCorner) {
    Control* overlay = screen(1280, 720);
    auto* centre = overlay->make_child<eng::CenterContainer>();
    centre->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    PopupCard* card = centre->add(PopupStyle::make_card());
    card->set_custom_minimum_size(Vec2f(PopupStyle::adaptive_center_width(516), 300));
    PopupStyle::add_corner_close(*card, [] {}, 40);
    auto* hit = dynamic_cast<PopupCornerCloseHit*>(centre->find_child(PopupCornerCloseHit::NODE_NAME));
    ASSERT_NE(hit, nullptr);
    frame();
    EXPECT_TRUE(rect_eq(card->rect(), Rect2f(320, 210, 640, 300)));
    EXPECT_TRUE(rect_eq(hit->rect(), Rect2f(960 - 20, 210 - 20, 40, 40)));
}

// Without a parent there is nowhere to put the hit, so only the disc is switched on. Call
// add_corner_close after the card has been added to its parent if it is to react to clicks.
TEST_F(PopupKit, CloseHitNeedsAnActionAndACardWithAParent) {
    auto loose = PopupStyle::make_card();
    PopupStyle::add_corner_close(*loose, [] {});
    EXPECT_TRUE(PopupStyle::chrome_of(*loose)->show_close());
    EXPECT_EQ(loose->find_child(PopupCornerCloseHit::NODE_NAME), nullptr);
    // A hit left without its card stays put and does nothing.
    Control* overlay = screen(1280, 720);
    PopupCornerCloseHit* hit = overlay->add(std::make_unique<PopupCornerCloseHit>());
    hit->set_position(Vec2f(5, 5));
    frame();
    EXPECT_EQ(hit->position(), Vec2f(5, 5));
}

// The ColorRect is the overlay's first child, so content added later lies over it. It fills the
// screen and is what the pointer meets at the centre, which keeps clicks from what lies behind.
// Setting the z index to 170 changes this overlay only; a new one still starts at 160.
TEST_F(PopupKit, OverlayDimsTheWholeScreenAndSwallowsThePointer) {
    Control* overlay = screen(800, 600);
    overlay->set_z_index(170);
    frame();
    EXPECT_TRUE(rect_eq(overlay->rect(), Rect2f(0, 0, 800, 600)));
    EXPECT_EQ(overlay->mouse_filter(), eng::MouseFilter::STOP);
    auto* dim = dynamic_cast<eng::ColorRect*>(overlay->child(0));
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->color(), PopupStyle::DIM_COLOR);
    EXPECT_TRUE(rect_eq(dim->rect(), Rect2f(0, 0, 800, 600)));
    EXPECT_EQ(tree.input().control_at(Vec2f(400, 300)), dim);
    EXPECT_EQ(PopupStyle::make_overlay()->z_index(), 160);
}

TEST_F(PopupKit, TitlesBodiesAndDividerCarryTheKitsLook) {
    auto danger = PopupStyle::make_title("放弃这局？", true);
    EXPECT_EQ(danger->get_theme_color("font_color"), lm::PaperStyle::WARM_RED_DEEP);
    EXPECT_EQ(danger->get_theme_font_size(), 42);
    EXPECT_EQ(PopupStyle::make_title("设置")->get_theme_color("font_color"), lm::PaperStyle::INK);
    auto subtitle = PopupStyle::make_subtitle("x");
    EXPECT_EQ(subtitle->autowrap_mode(), eng::Label::AutowrapMode::WORD_SMART);
    EXPECT_EQ(subtitle->get_theme_font_size(), 21);
    auto panel = PopupStyle::make_body_panel("正文");
    auto* body = dynamic_cast<eng::Label*>(panel->child(0));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->get_theme_font_size(), 24);
    EXPECT_EQ(body->get_theme_constant("line_spacing"), 4);
    EXPECT_EQ(panel->get_theme_stylebox("panel")->corner_radius[0], 14);
    auto divider = PopupStyle::make_dashed_divider();
    EXPECT_EQ(divider->combined_minimum_size().y, 2);
    EXPECT_EQ(divider->get_theme_stylebox("panel")->bg_color, eng::Color(0, 0, 0, 0.28));
}

// A card with a title, a body of the given height in a scroll area and a button row.
struct TallModal {
    PopupCard* card = nullptr;
    lm::PopupScrollBody* body = nullptr;
    Control* buttons = nullptr;
};

// The tree owns the parts and the struct only borrows them, so it is of no use once the overlay is
// freed. The title and the 54 high button row stay outside the scroll body, which leaves the body
// as the one part that can give up height.
TallModal tall_modal(Control& overlay, float body_height, float top = 0.28f, float bottom = 0.64f) {
    TallModal m;
    m.card = overlay.add(PopupStyle::make_card(lm::PaperStyle::Tone::PAPER, 0.07f, 0.93f, top, bottom));
    auto* column = m.card->add(PopupStyle::make_column());
    column->add(PopupStyle::make_title("规则"));
    auto content = std::make_unique<Control>();
    content->set_custom_minimum_size(Vec2f(200, body_height));
    m.body = column->add(PopupStyle::make_scroll_body(std::move(content)));
    m.buttons = column->make_child<Control>();
    m.buttons->set_custom_minimum_size(Vec2f(300, 54));
    return m;
}

// A body of 1500 is taller than any of these windows, so it has to scroll on both sides of the 900
// limit. The card must keep 16 free above and below, with half a pixel of slack. The checks wait
// two frames for the body's limit and the card's size to settle.
TEST_F(PopupKit, TallBodyScrollsSoTheCardStaysOnASmallWindow) {
    for (const Vec2f& window : {Vec2f(960, 540), Vec2f(600, 1067), Vec2f(1280, 720)}) {
        SCOPED_TRACE(testing::Message() << window.x << "x" << window.y);
        Control* overlay = screen(window.x, window.y);
        const TallModal m = tall_modal(*overlay, 1500);
        frame();
        frame();
        const Rect2f card = m.card->global_rect();
        EXPECT_GE(card.position.y, 16 - 0.5f);
        EXPECT_LE(card.end().y, window.y - 16 + 0.5f);
        EXPECT_GT(m.body->v_scroll_max(), 0);
        // The buttons stay inside the card.
        EXPECT_LE(m.buttons->global_rect().end().y, card.end().y);
        overlay->queue_free();
        frame();
    }
}

// A negative height_limit means that the body is not limited. Body, buttons and paper margins need
// 480 + 54 + 60 = 594 before the title and the gaps. That is more than the 388.8 the anchors ask
// for, so the card grows, but it fits in 720 - 32 = 688. At a height of 540 only 508 is left, so
// the body must scroll until the window grows back.
TEST_F(PopupKit, ShortBodyKeepsItsHeightAndACardGrowsAboutItsCentre) {
    Control* overlay = screen(1280, 720);
    const TallModal m = tall_modal(*overlay, 480);
    frame();
    frame();
    EXPECT_LT(m.body->height_limit(), 0) << "fits without scrolling";
    EXPECT_EQ(m.body->size().y, 480);
    EXPECT_GT(m.card->size().y, 388.8f);
    EXPECT_NEAR(m.card->rect().center().y, 360, 0.5f);
    EXPECT_NEAR(m.card->rect().center().x, 640, 0.5f);
    // The window shrinks: now the body gives up room, and takes it back when the window grows again.
    tree.set_viewport_size(Vec2f(960, 540));
    frame();
    frame();
    EXPECT_GE(m.body->height_limit(), 0);
    EXPECT_LE(m.card->global_rect().end().y, 540 - 16 + 0.5f);
    tree.set_viewport_size(Vec2f(1280, 720));
    frame();
    frame();
    EXPECT_LT(m.body->height_limit(), 0);
    EXPECT_EQ(m.body->size().y, 480);
}

}  // namespace
