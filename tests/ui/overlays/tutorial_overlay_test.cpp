// The tutorial guide: the step machine over made-up states, the geometry of hole, hand and card, the
// spotlight's hit test, and on a live main screen the walk through the buy steps by real presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/tutorial_stones.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/main_screen_fixture.h"
#include "ui/overlays/tutorial_guide_layout.h"
#include "ui/overlays/tutorial_overlay.h"
#include "ui/overlays/tutorial_spotlight_mask.h"
#include "ui/overlays/tutorial_steps.h"

namespace {

using eng::Rect2f;
using eng::Vec2f;
using lm::Phase;
using lm::TutorialGuideLayout;
using lm::TutorialSteps;

// ---- Step machine ---------------------------------------------------------------------------------------

constexpr int64_t COLLECTOR = lm::TutorialStones::COLLECTOR_STONE_SEED;
// The two seeds tell the tutorial's stones apart: the step machine and the live test below both
// recognize a stone by its seed.
constexpr int64_t CRAFT = lm::TutorialStones::CRAFT_STONE_SEED;

// One row of the table: the facts given and the three strings the step must answer with. The field
// what is only printed on failure. In allowed, a colon separates the action from an index, as in
// buy_stone:0. Empty strings stand for no step at all.
struct StepCase {
    const char* what;
    TutorialSteps::Facts facts;
    const char* id;
    const char* allowed;
    const char* target;
};

// Facts for a phase with all other fields at their defaults, so a case sets only what it is about.
TutorialSteps::Facts facts(Phase phase) {
    TutorialSteps::Facts f;
    f.phase = phase;
    return f;
}

std::vector<StepCase> step_cases() {
    std::vector<StepCase> cases;
    // Takes the facts by value, so each row keeps a snapshot while f is changed further for the
    // next one. The rows of a phase therefore build on each other: moving or removing one changes
    // the facts of those after it, up to the next reset of f.
    auto add = [&cases](const char* what, TutorialSteps::Facts f, const char* id, const char* allowed,
                        const char* target) { cases.push_back({what, f, id, allowed, target}); };
    TutorialSteps::Facts f = facts(Phase::BUY);
    f.buy_target_index = 0;
    add("loupe first", f, "loupe", "loupe:0", "TutorialTargetLoupe");
    f.loupe_used = true;
    f.loupe_card_open = true;
    add("then its card's close", f, "loupe_close", "loupe_close", "TutorialTargetLoupeClose");
    f.loupe_card_open = false;
    add("card gone without a close", f, "buy_1", "buy_stone:0", "TutorialTargetBuyStone");
    // The card is open again but already marked as closed. The mark wins, so the guide does not go
    // back to loupe_close.
    f.loupe_card_open = true;
    f.loupe_closed = true;
    add("closed: first buy", f, "buy_1", "buy_stone:0", "TutorialTargetBuyStone");
    f.owned_stones = 1;
    // With one stone owned, an unused loupe no longer matters. The count of owned stones decides,
    // and the guide cannot fall back to the first step.
    f.loupe_used = false;
    add("second buy, loupe no longer asked", f, "buy_2", "buy_stone:0", "TutorialTargetBuyStone");
    f.owned_stones = 2;
    // No stone is left to point at, and with two owned none is needed.
    f.buy_target_index = -1;
    add("both bought", f, "buy_continue", "buy_continue", "TutorialTargetBuyContinue");

    f = facts(Phase::SCRATCH);
    f.selected_stone_seed = COLLECTOR;
    add("collector stone", f, "scratch_collector_stone", "scratch", "TutorialTargetStoneView");
    f.bid_pending = true;
    add("its bid", f, "collector", "collector_accept", "TutorialTargetCollectorAccept");
    f = facts(Phase::SCRATCH);
    f.selected_stone_seed = CRAFT;
    // Fully opened, which alone would mean scratch_done, but the slider at 0.5 is short of its
    // target. The brush steps are checked before the opened ratio.
    f.selected_opened_ratio = 1.0;
    f.brush_slider = 0.5;
    add("opened craft stone still asks for the brush", f, "brush_open", "brush_open", "TutorialTargetBrushTool");
    f.brush_popover_open = true;
    add("popover open", f, "brush_adjust", "brush", "TutorialTargetBrushSlider");
    // The popover is still open here; reaching the target value is enough to move on without
    // closing it.
    f.brush_slider = TutorialSteps::BRUSH_TARGET_SLIDER;
    add("large brush, opened", f, "scratch_done", "craft_toggle", "TutorialTargetCraftToggle");
    f.selected_opened_ratio = 0.4;
    add("large brush, not opened", f, "scratch_craft_stone", "scratch", "TutorialTargetStoneView");
    // A seed that is neither tutorial stone gets the general scratching step, with the brush facts
    // still met from the rows above.
    f.selected_stone_seed = 77;
    add("another stone", f, "scratch_craft_stone", "scratch", "TutorialTargetStoneView");

    f = facts(Phase::CRAFT);
    add("craft", f, "craft", "mold:2", "TutorialTargetMold");
    f.can_produce = true;
    add("ready to produce", f, "produce", "produce", "TutorialTargetProduce");
    // can_produce is still set from the row above, so this also shows that a processed stone
    // outranks it.
    f.selected_processed = true;
    add("cut: off to the stall", f, "craft_done", "processing_exit", "ProcessingExitButton");
    // The prompt then outranks the way out, because the exit button is no longer the thing to
    // press.
    f.complete_prompt_open = true;
    add("cut, the day's prompt up", f, "craft_done_prompt", "processing_complete_confirm",
        "TutorialTargetProcessingCompleteConfirm");
    f = facts(Phase::SELL);
    add("sold", f, "sell_continue", "sell_continue", "TutorialTargetSellContinue");
    f.customer_offer = true;
    add("an offer", f, "sell", "sell_accept", "TutorialTargetSellAccept");
    add("rent", facts(Phase::RENT), "rent", "rent_pay", "TutorialTargetRentPay");
    add("shop", facts(Phase::ITEM_SHOP), "unused_shop", "shop_continue", "TutorialTargetShopContinue");
    // The result has no step, and the test also expects its title to be empty.
    add("result", facts(Phase::RESULT), "", "", "");
    return cases;
}

TEST(TutorialStepMachine, EachStateGivesItsStep) {
    for (const StepCase& c : step_cases()) {
        const TutorialSteps::Step step = TutorialSteps::step(c.facts);
        EXPECT_EQ(step.id, c.id) << c.what;
        EXPECT_EQ(step.allowed, c.allowed) << c.what;
        EXPECT_EQ(step.target, c.target) << c.what;
        // Ties the title to the step both ways: a real step must have one, and the empty step must
        // not.
        EXPECT_EQ(step.title.empty(), step.empty()) << c.what;
    }
}

// ---- Geometry -------------------------------------------------------------------------------------------

constexpr Vec2f WIDE(1280, 720);

TEST(TutorialGuideGeometry, HoleGrowsByItsMarginsReachesItsMinimumAndStaysOnScreen) {
    struct Case {
        const char* target;
        Rect2f rect;
        Vec2f size;
        Rect2f hole;
    };
    // The margins differ by target and by side. In the first row the hole reaches 18 left, 14 up,
    // 6 right and 16 down, so 140 x 60 becomes 164 x 90. In the last row 12 on each side gives x =
    // -20, moved to 0 with the width of 124 kept, and a bottom of 752, cut at 720 to leave a
    // height of 42.
    const Case cases[] = {
        {"TutorialTargetBuyStone", Rect2f(400, 300, 140, 60), WIDE, Rect2f(382, 286, 164, 90)},
        // 150 x 72 reached: 26 more wide moved left by 0.18 of it, 2 more high by 0.54.
        {"TutorialTargetBuyStone", Rect2f(400, 300, 100, 40), WIDE, Rect2f(377.32f, 284.92f, 150, 72)},
        {"TutorialTargetLoupe", Rect2f(500, 200, 60, 30), WIDE, Rect2f(464, 187, 132, 56)},
        {"TutorialTargetMold", Rect2f(100, 100, 50, 50), WIDE, Rect2f(90, 90, 70, 62)},
        {"TutorialTargetRentPay", Rect2f(100, 100, 50, 50), WIDE, Rect2f(88, 88, 74, 74)},
        // At the left edge the hole moves inside, keeping its width; at the bottom it is cut.
        {"TutorialTargetRentPay", Rect2f(-8, 690, 100, 50), WIDE, Rect2f(0, 678, 124, 42)},
    };
    for (const Case& c : cases) {
        const Rect2f hole = TutorialGuideLayout::hole_rect(c.target, c.rect, c.size);
        // Compared with a tolerance because a widened hole has fractional edges, such as 382 -
        // 0.18 * 26 = 377.32.
        EXPECT_NEAR(hole.position.x, c.hole.position.x, 0.01f) << c.target;
        EXPECT_NEAR(hole.position.y, c.hole.position.y, 0.01f) << c.target;
        EXPECT_NEAR(hole.size.x, c.hole.size.x, 0.01f) << c.target;
        EXPECT_NEAR(hole.size.y, c.hole.size.y, 0.01f) << c.target;
    }
}

TEST(TutorialGuideGeometry, HandSitsAboveRightOfItsAnchorInsideTheScreen) {
    // The same anchor with the flag off and on: the hand's position is 64 right and 70 up from the
    // anchor's corner, then 58 right and 44 up.
    EXPECT_EQ(TutorialGuideLayout::hand_position(Rect2f(400, 300, 100, 40), false, WIDE), Vec2f(464, 230));
    EXPECT_EQ(TutorialGuideLayout::hand_position(Rect2f(400, 300, 100, 40), true, WIDE), Vec2f(458, 256));
    // Near the top and the right edge it is held at 122 and W - 94.
    EXPECT_EQ(TutorialGuideLayout::hand_position(Rect2f(1240, 20, 40, 40), false, WIDE), Vec2f(1186, 122));
    // The stone focus: 46 % of the visible stone within its bounds, centred on it.
    const Rect2f focus = TutorialGuideLayout::stone_focus_rect(Rect2f(100, 100, 600, 200), Rect2f(0, 0, 800, 600));
    // 46 % of 600 is 276, held to 260, and 46 % of 200 is 92, raised to 150. Centred on the
    // stone's middle at (400, 200) this starts at (270, 125).
    EXPECT_EQ(focus, Rect2f(270, 125, 260, 150));
    // With an empty stone rect, a view this small is returned whole.
    EXPECT_EQ(TutorialGuideLayout::stone_focus_rect(Rect2f(), Rect2f(0, 0, 80, 60)), Rect2f(0, 0, 80, 60));
}

TEST(TutorialGuideGeometry, CardKeepsClearOfTheTargetAndPrefersAboveOnTies) {
    const Vec2f card(320, 120);
    // Left empty, so the hand does not influence where the card goes in these cases.
    const Rect2f hand;
    // Room above and below alike: above wins.
    const Rect2f middle(540, 330, 200, 60);
    const Vec2f above = TutorialGuideLayout::card_position(middle, hand, card, WIDE, 78);
    // Centred on the target, 640 - 160 = 480, with a gap of 18 between the card and the target's
    // top edge.
    EXPECT_EQ(above, Vec2f(480, 330 - 18 - 120));
    // Near the top the card goes below.
    const Rect2f high(540, 100, 200, 60);
    // Above would start at 100 - 18 - 120 = -38, off the screen. Below starts at 160 + 18 = 178.
    EXPECT_EQ(TutorialGuideLayout::card_position(high, hand, card, WIDE, 78), Vec2f(480, 178));
    // A target filling the width at mid height: the card goes where it does not cover it.
    const Rect2f band(0, 250, 1280, 200);
    const Vec2f at = TutorialGuideLayout::card_position(band, hand, card, WIDE, 78);
    // Only the absence of overlap is required here, so the choice between above and below stays
    // free.
    EXPECT_FALSE(Rect2f(at, card).intersects(band));
    // A slip above the target that the player reads first: the card leaves the spot above and keeps off it.
    const Rect2f slip(400, 120, 480, 200);
    // The slip covers y 120 to 320 and so swallows the spot above, which spans y 192 to 312. The
    // sticker blocks part of the left side.
    const Rect2f sticker(150, 380, 220, 80);
    const Vec2f beside = TutorialGuideLayout::card_position(middle, hand, card, WIDE, 78, {slip, sticker});
    EXPECT_FALSE(Rect2f(beside, card).intersects(slip));
    EXPECT_FALSE(Rect2f(beside, card).intersects(sticker));
    EXPECT_FALSE(Rect2f(beside, card).intersects(middle));
    // A narrow screen takes a 280-wide card; a short one collapses the safe area to its top.
    EXPECT_EQ(TutorialGuideLayout::card_size(60, Vec2f(300, 600)), Vec2f(280, 96));
    // Widths of 300 and 308 both give 280, while 400 gives the full 320. A height of 60 is raised
    // to 96, and 130 is kept.
    EXPECT_EQ(TutorialGuideLayout::card_size(130, Vec2f(308, 600)), Vec2f(280, 130));
    EXPECT_EQ(TutorialGuideLayout::card_size(130, Vec2f(400, 600)), Vec2f(320, 130));
    // The screen is 150 high and the card 120, so it cannot fit under the safe top of 78. The top
    // takes precedence: the card starts at 86, 8 below it.
    EXPECT_EQ(TutorialGuideLayout::card_position(Rect2f(20, 20, 40, 40), hand, card, Vec2f(400, 150), 78).y, 86.0f);
}

TEST(TutorialGuideGeometry, MovesOfAtMostThreeQuartersOfAPixelCountAsTheSamePlace) {
    const Rect2f base(100, 100, 50, 50);
    // The limit is inclusive and applies to position and size alike. Quarters are exact in binary
    // floating point, so 100.75 tests the boundary itself and 100.76 lies just past it.
    EXPECT_TRUE(TutorialGuideLayout::same_place(base, Rect2f(100.75f, 99.25f, 50.75f, 49.25f)));
    EXPECT_FALSE(TutorialGuideLayout::same_place(base, Rect2f(100.76f, 100, 50, 50)));
    EXPECT_FALSE(TutorialGuideLayout::same_place(base, Rect2f(100, 100, 50, 49.24f)));
}

TEST(TutorialSpotlight, OnlyPointsOutsideTheHoleHitTheMask) {
    lm::TutorialSpotlightMask mask;
    mask.set_size(Vec2f(400, 300));
    mask.set_hole_rect(Rect2f(100, 100, 50, 40));
    // A hit means that the mask takes the press; a miss lets it through to what lies below. The
    // left and top edges belong to the hole, the right and bottom ones do not, so 149 is inside
    // and 150 is not.
    EXPECT_TRUE(mask.has_point(Vec2f(10, 10)));
    EXPECT_TRUE(mask.has_point(Vec2f(150, 120)));  // the hole's right edge is outside it
    EXPECT_FALSE(mask.has_point(Vec2f(100, 100)));
    EXPECT_FALSE(mask.has_point(Vec2f(149, 139)));
    EXPECT_FALSE(mask.has_point(Vec2f(450, 10)));  // beyond the mask
}

// ---- On the main screen ------------------------------------------------------------------------------------

class TutorialOverlayTest : public main_screen_testing::MainScreenTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        // Only the help popup is marked as seen. The tutorial itself stays unfinished, since these
        // tests need its guide.
        saves().mark_tutorial_help_popup_seen();
    }
    lm::TutorialOverlay& guide() {
        // The overlay is found by the request it answers. EXPECT is used because ASSERT needs a
        // function returning void.
        auto* part = dynamic_cast<lm::TutorialOverlay*>(
            screen->answerer(lm::PartRequest::REFRESH_TUTORIAL_GUIDE_DEFERRED));
        EXPECT_NE(part, nullptr);
        return *part;
    }
    // The fresh player's tutorial, past its intro, with the guide up.
    void start_tutorial() {
        // The guide appears some time after the intro is dismissed, hence the 200 ms before a test
        // may read its step.
        mount();
        ASSERT_TRUE(frames_until_screen("intro"));
        screen->_dismiss_intro();
        frames_for(200);
        ASSERT_TRUE(screen->tutorial_active());
    }
    void press_at(Vec2f at) {
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, at, eng::MOUSE_MASK_LEFT));
        frame();
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at));
        // The wait after the release lets the game react and the guide move to its next step, so
        // callers can check step_id straight away.
        frames_for(200);
    }
    // Presses the target the guide points at, in the middle of its hole.
    void press_target() {
        ASSERT_NE(guide().guide_target(), nullptr) << guide().step_id();
        // Aims at the target's own centre, which can differ from the hole's because of the uneven
        // margins. The press goes through the tree, so the mask has to let it pass.
        press_at(guide().guide_target()->global_rect().center());
    }
    int live_overlays() const {
        int n = 0;
        // Skips overlays already queued for deletion, so that a rebuild does not count as two
        // guides.
        for (eng::Node* c : screen->children()) n += c->name() == "TutorialOverlay" && !c->is_queued_for_deletion();
        return n;
    }
};

TEST_F(TutorialOverlayTest, BuyStepsFollowThePressesInsideTheHoleAndPressesOutsideDoNothing) {
    start_tutorial();
    ASSERT_EQ(guide().step_id(), "loupe");
    EXPECT_EQ(live_overlays(), 1);
    EXPECT_EQ(guide().overlay()->z_index(), lm::ScreenContext::LAYER_TUTORIAL);
    EXPECT_EQ(guide().guide_target()->name(), "TutorialTargetLoupe");
    // The ring sits on the hole, which holds the target.
    const Rect2f hole = guide().spotlight_mask()->hole_rect();
    // An exact comparison: the ring takes the hole's rectangle unchanged.
    EXPECT_EQ(Rect2f(guide().guide_ring()->position(), guide().guide_ring()->size()), hole);
    EXPECT_TRUE(hole.has_point(guide().guide_target()->global_rect().center()));

    // The buy button of the same card lies outside the hole: nothing is bought.
    const auto* buy = dynamic_cast<eng::Control*>(lm::ScreenContext::find_named(*screen, "TutorialTargetBuyStone"));
    ASSERT_NE(buy, nullptr);
    // Guards the next press. If the hole ever covered the buy button, buying a stone would be
    // right and the check would mean nothing.
    ASSERT_FALSE(hole.has_point(buy->global_rect().center()));
    press_at(buy->global_rect().center());
    EXPECT_TRUE(game().state.owned_stones.empty());

    press_target();
    EXPECT_EQ(guide().step_id(), "loupe_close");
    press_target();
    EXPECT_EQ(guide().step_id(), "buy_1");
    press_target();
    EXPECT_EQ(game().state.owned_stones.size(), 1u);
    EXPECT_EQ(guide().step_id(), "buy_2");
    press_target();
    EXPECT_EQ(game().state.owned_stones.size(), 2u);
    EXPECT_EQ(guide().step_id(), "buy_continue");
    EXPECT_EQ(live_overlays(), 1);
    // buy_continue is listed although its button has not been pressed yet: showing a step is
    // enough to mark it as seen.
    for (const char* seen : {"loupe", "loupe_close", "buy_1", "buy_2", "buy_continue"}) {
        EXPECT_TRUE(saves().tutorial_step_seen(seen)) << seen;
    }
    press_target();
    EXPECT_EQ(game().phase, Phase::SCRATCH);
}

TEST_F(TutorialOverlayTest, RoutingLeavesNoGuideAndTheNextRebuildShowsTheRightStep) {
    start_tutorial();
    ASSERT_EQ(guide().step_id(), "loupe");
    // Bought behind the guide's back, without using the loupe, so the rebuilt guide must take its
    // step from the game's state and not from where it stopped.
    ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
    screen->route();
    // Checked before any frame runs: route itself has to clear the guide.
    EXPECT_EQ(guide().overlay(), nullptr);
    EXPECT_EQ(guide().step_id(), "");
    frames_for(200);
    EXPECT_EQ(live_overlays(), 1);
    EXPECT_EQ(guide().step_id(), "buy_2");
}

TEST_F(TutorialOverlayTest, NoGuideOutsideTheTutorialAndStillLayoutsAreSkipped) {
    start_tutorial();
    // The counter rises only when a layout is really applied, so an equal value after half a
    // second shows that unchanged positions are skipped.
    const int64_t layouts = guide().applied_layouts();
    frames_for(500);
    EXPECT_EQ(guide().applied_layouts(), layouts);  // nothing moved
    // A dialog over the run puts the guide aside, so the dialog can be used.
    screen->toggle_pause_overlay();
    frame();
    EXPECT_EQ(live_overlays(), 0);
    screen->toggle_pause_overlay();
    frames_for(200);
    EXPECT_EQ(live_overlays(), 1);
    // A completed tutorial loses its guide at the next tick.
    saves().mark_tutorial_completed();
    frame();
    EXPECT_EQ(live_overlays(), 0);
}

TEST_F(TutorialOverlayTest, OnTheCraftStoneTheBrushComesFirstThenTheGuideFocusesTheStone) {
    start_tutorial();
    // Index 0 both times, as the guide's own buy_1 and buy_2 steps ask. The second purchase is the
    // craft stone, selected below as index 1.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
    screen->advance_phase();
    frames_for(200);
    ASSERT_EQ(game().phase, Phase::SCRATCH);
    EXPECT_EQ(guide().step_id(), "scratch_collector_stone");
    screen->select_stone(1);
    frames_for(200);
    ASSERT_EQ(game().selected_stone->seed, CRAFT);
    ASSERT_EQ(guide().step_id(), "brush_open");
    EXPECT_EQ(guide().guide_target()->name(), "TutorialTargetBrushTool");
    press_target();
    ASSERT_EQ(guide().step_id(), "brush_adjust");
    EXPECT_EQ(guide().guide_target()->name(), "TutorialTargetBrushSlider");

    // Sets the brush directly instead of dragging the slider. The step moves on to scratching
    // because the stone is not opened yet.
    screen->stone_ops().set_brush_from_slider(TutorialSteps::BRUSH_TARGET_SLIDER);
    frames_for(200);
    ASSERT_EQ(guide().step_id(), "scratch_craft_stone");
    // The target is the whole view, while the stone is drawn in a part of it. Its rectangle is
    // given relative to the view and has to be shifted by the view's global position before it is
    // compared with the card.
    auto* view = dynamic_cast<lm::StoneView*>(guide().guide_target());
    ASSERT_NE(view, nullptr);
    // The hand points into the stone and the card keeps off it.
    const Rect2f stone(view->global_position() + view->current_stone_rect_in_view().position,
                       view->current_stone_rect_in_view().size);
    const Rect2f card(guide().guide_card()->position(), guide().guide_card()->size());
    EXPECT_FALSE(card.intersects(stone));
    // Grown by 60 because the hand's position is its corner, set off from the point it shows, and
    // may lie just outside the stone.
    EXPECT_TRUE(stone.grow(60).has_point(guide().guide_hand()->position()));
}

}  // namespace
