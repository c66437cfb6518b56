/*
 * Exercises the processing workspace, which serves both scratching and crafting, together with its
 * value column, stone tools and mode switch. Tables check the static texts, colours and sizes
 * first; the fixture then starts a run, buys two stones and opens the first. Changing a stone does
 * not move the screen by itself, so tests rebuild the view or emit a stone operation signal, run
 * frames and look nodes up by name. Node pointers have to be fetched again after a rebuild unless
 * a test checks that the node survived. At the end a builder is registered that gives the English
 * UI walker this workspace to visit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "ui/main_screen_fixture.h"
#include "services/save_service.h"
#include "ui/services/english_ui_walker.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/main_screen_part.h"
#include "ui/processing/processing_mode_switch.h"
#include "ui/processing/processing_scratch_side.h"
#include "ui/processing/processing_stone_tools.h"
#include "ui/processing/processing_value_column.h"
#include "ui/processing/processing_workspace.h"
#include "ui/visual/paper_style.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/stone_generator.h"
#include <algorithm>

namespace {

using lm::PaperStyle;
using lm::ProcessingValueColumn;
using main_screen_testing::MainScreenTest;

// ---- Texts and colours ----------------------------------------------------------------------------

TEST(ProcessingValueTexts, BaseTierIsClampedIntoTheFiveTiers) {
    // Tiers run from 0 to 4 and anything outside takes the nearest end: -1 reads as 0 and 7 as 4.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {-1, "冰透 S"}, {0, "冰透 S"}, {1, "细雾 A"}, {2, "棉白 B"}, {3, "瓷底 C"}, {4, "晶粗 D"}, {7, "晶粗 D"}};
    for (const auto& [tier, text] : cases) EXPECT_EQ(ProcessingValueColumn::base_tier_text(tier), text) << tier;
}

TEST(ProcessingValueTexts, OpenedShareRoundsHalvesAwayFromZero) {
    // 0.125 is 12.5 percent and goes up to 13, while 12.4 goes down to 12. 0.996 already reads
    // 100%, so the label is no proof that a stone is fully open.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0%"}, {0.125, "13%"}, {0.124, "12%"}, {0.5, "50%"}, {0.996, "100%"}, {1.0, "100%"}};
    for (const auto& [ratio, text] : cases) EXPECT_EQ(ProcessingValueColumn::opened_share_text(ratio), text) << ratio;
}

TEST(ProcessingValueTexts, MarginsAreSignedAndColouredBySide) {
    // The two colour rules part only at zero: breaking even is plain ink for a craft margin but
    // gold for an appraisal.
    struct Case {
        int64_t margin;
        const char* text;
        eng::Color craft;
        eng::Color appraisal;  // a point appraisal margin - purchase
    };
    for (const Case& c : {Case{-1, "-1", PaperStyle::WARM_RED, PaperStyle::WARM_RED},
                          Case{0, "+0", PaperStyle::INK, PaperStyle::GOLD_DEEP},
                          Case{1, "+1", PaperStyle::JADE_DEEP, PaperStyle::JADE_DEEP}}) {
        EXPECT_EQ(ProcessingValueColumn::signed_money(c.margin), c.text);
        EXPECT_EQ(ProcessingValueColumn::margin_color(c.margin), c.craft) << c.margin;
        lm::AppraisalRange point;
        // Set so that the point less the purchase price of 500 gives back the margin of the row:
        // for -1 the point is 499.
        point.point = 500 + c.margin;
        EXPECT_EQ(ProcessingValueColumn::appraisal_margin_color(point, 500), c.appraisal) << c.margin;
        EXPECT_EQ(ProcessingValueColumn::appraisal_margin_text(point, 500), c.text);
    }
    // Each end is compared with the purchase price by itself: 480 - 500 is -20 and 530 - 500 is
    // +30. A range with the price inside it gets the same gold as breaking even.
    lm::AppraisalRange range;
    range.is_range = true;
    range.min = 480;
    range.max = 530;
    EXPECT_EQ(ProcessingValueColumn::appraisal_text(range), "480-530");
    EXPECT_EQ(ProcessingValueColumn::appraisal_margin_text(range, 500), "-20~+30");
    EXPECT_EQ(ProcessingValueColumn::appraisal_margin_color(range, 500), PaperStyle::GOLD_DEEP);
}

TEST(ProcessingValueTexts, FiguresMapOntoTheColumnPaletteAndTheCardLeavesTheToolsRoom) {
    EXPECT_EQ(ProcessingValueColumn::palette_color(PaperStyle::WARM_RED_DEEP), PaperStyle::WARM_RED);
    EXPECT_EQ(ProcessingValueColumn::palette_color(PaperStyle::JADE), PaperStyle::JADE_DEEP);
    EXPECT_EQ(ProcessingValueColumn::palette_color(PaperStyle::GOLD), PaperStyle::GOLD_DEEP);
    EXPECT_EQ(ProcessingValueColumn::palette_color(PaperStyle::INK_SOFT), PaperStyle::INK_SOFT);
    // A colour with no counterpart in the column falls back to plain ink.
    EXPECT_EQ(ProcessingValueColumn::palette_color(PaperStyle::BUTTON_BLUE), PaperStyle::INK);
    // A parent without a width yet gets the full 258. Otherwise the card grows with its parent,
    // from 196 at 300 over 228 at 400 to 258 at 600.
    for (const auto& [parent, width] : std::vector<std::pair<float, float>>{{0, 258}, {300, 196}, {400, 228}, {600, 258}}) {
        EXPECT_EQ(ProcessingValueColumn::overlay_width(parent), width) << parent;
    }
}

TEST(ProcessingStoneTools, PopoversSitUnderTheirButtonsButKeepTheMarginAtTheRight) {
    using Tools = lm::ProcessingStoneTools;
    // The offsets are negative because they count leftwards from the right edge. With a width of
    // 56 the brush popover spans -117 to -61, and the zoom one ends at -12, which is the margin
    // kept free.
    EXPECT_EQ(Tools::popover_left(Tools::BRUSH), -117.0f);
    EXPECT_EQ(Tools::popover_left(Tools::BRUSH) + Tools::POPOVER_WIDTH, -61.0f);
    EXPECT_EQ(Tools::popover_left(Tools::VIEW_ZOOM), -68.0f);
    EXPECT_EQ(Tools::popover_left(Tools::VIEW_ZOOM) + Tools::POPOVER_WIDTH, -12.0f);
    EXPECT_EQ(Tools::popover_top(), 64.0f);
}

TEST(ProcessingStoneViewHeight, FollowsTheViewportHeightWithinItsBounds) {
    struct Case {
        double viewport_height;
        bool desktop;
        double height;
    };
    // Desktop takes 0.62 of the height and portrait 0.42, held between bounds. 720 gives 446.4;
    // 540 would give 334.8 and is raised to 430; 1200 would give 744 and is cut to 620. In
    // portrait 600 would give 252 and is raised to 360. A height of 0 counts as 1299.
    for (const Case& c : {Case{720, true, 446.4}, Case{540, true, 430}, Case{1200, true, 620}, Case{1067, false, 448.14},
                          Case{600, false, 360}, Case{0, false, 1299 * 0.42}, Case{2000, false, 620}}) {
        EXPECT_NEAR(lm::ProcessingWorkspace::stone_view_min_height(c.viewport_height, c.desktop), c.height, 1e-6)
            << c.viewport_height << (c.desktop ? " desktop" : " portrait");
    }
}

// ---- The workspace in a run -------------------------------------------------------------------------

class ProcessingWorkspaceTest : public MainScreenTest {
protected:
    // A run in the scratch phase with two owned stones; the first selected and opened to `ratio`.
    void scratch_two_stones(double ratio) {
        saves().mark_tutorial_help_popup_seen();  // the rules help would open over the view
        start_run_into_view();
        ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
        ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
        game().continue_phase();
        frame();
        // Checked before open_to, which dereferences the selected stone. After this helper the
        // screen still shows the old figures until rebuild() or a signal updates them.
        ASSERT_EQ(game().phase, lm::Phase::SCRATCH);
        open_to(ratio);
    }
    void open_to(double ratio) {
        lm::StoneData& stone = *game().selected_stone;
        // A full opening goes through force_open; below that only the ratio is written, and
        // nothing else on the stone changes with it.
        if (ratio >= 1.0) {
            stone.force_open();
        } else {
            stone.opened_ratio = ratio;
        }
    }
    // The run view built again (at the end of the frame, as every change is).
    void rebuild() {
        // Nodes fetched before this call may be gone after it, so callers look them up again.
        screen->refresh();
        frame();
    }
    // Asks for the scratch phase's screen even when craft mode is on: both phases share one
    // workspace, and the craft checks rely on that.
    lm::ProcessingWorkspace& workspace() {
        return *dynamic_cast<lm::ProcessingWorkspace*>(screen->phase_screen(lm::Phase::SCRATCH));
    }
    template <typename T = eng::Control>
    T* named(const std::string& name) {
        return dynamic_cast<T*>(lm::ScreenContext::find_named(*screen, name));
    }
    std::vector<lm::StoneView*> live_stone_views() {
        std::vector<lm::StoneView*> views;
        // Views of an earlier build can linger until they are freed; they are left out, so the
        // count tells how many views the current build made.
        for (eng::Node* n : named_with_prefix(lm::ProcessingWorkspace::STONE_VIEW_NAME)) {
            if (!n->is_queued_for_deletion()) views.push_back(dynamic_cast<lm::StoneView*>(n));
        }
        return views;
    }
};

// Answers the craft-locked reason by counting.
// Presses the craft segment of a stone opened to ratio: locked, it shows the reason card and keeps the
// phase; open, it enters craft mode.
class CraftLockTest : public ProcessingWorkspaceTest, public ::testing::WithParamInterface<double> {};

TEST_P(CraftLockTest, CraftSegmentIsLockedButPressableUntilTheStoneIsFullyOpen) {
    const double ratio = GetParam();
    saves().mark_tutorial_help_popup_seen();  // the rules help would open over the view
    complete_tutorial();
    mount();
    scratch_two_stones(ratio);
    // The stone was opened behind the screen's back, so without this the switch would still be the
    // one built for the unopened stone.
    rebuild();
    auto* craft = named<eng::Button>(lm::ProcessingModeSwitch::CRAFT_SEGMENT_NAME);
    ASSERT_NE(craft, nullptr);
    // Enabled at both ratios: a locked segment has to take the press in order to show its reason.
    EXPECT_FALSE(craft->is_disabled());
    craft->pressed.emit();
    frame();
    EXPECT_EQ(game().phase, ratio < 1.0 ? lm::Phase::SCRATCH : lm::Phase::CRAFT);
    EXPECT_EQ(lm::ScreenContext::find_named(*screen, "CraftLockedReasonOverlay") != nullptr, ratio < 1.0);
    if (ratio >= 1.0) {
        // In craft mode the craft segment is the active, disabled one, and the scratch one is open.
        EXPECT_TRUE(named<eng::Button>(lm::ProcessingModeSwitch::CRAFT_SEGMENT_NAME)->is_disabled());
        EXPECT_EQ(named<eng::Label>("BlueprintValueInfoTitle")->text(), "套型估价");
        // In craft mode this label carries the stone's base tier and no longer the opened share.
        EXPECT_EQ(workspace().value_column().opened_label()->text(),
                  ProcessingValueColumn::base_tier_text(game().selected_stone->base_tier));
        EXPECT_EQ(workspace().value_column().current_label()->text(), "—");  // no mould yet
    }
}

// The values stand on either side of the threshold. 0.999 would be shown as 100% by the rounded
// label, yet it must still lock the craft segment.
INSTANTIATE_TEST_SUITE_P(OpenedRatios, CraftLockTest, ::testing::Values(0.999, 1.0));

TEST_F(ProcessingWorkspaceTest, StrokeEndingFullyOpenReplacesTheSwitchInPlaceAndKeepsTheView) {
    scratch_two_stones(0.5);
    rebuild();
    // These pointers are kept across the stroke on purpose: the view has to be the same node
    // afterwards and the switch row a new one.
    lm::StoneView* view = workspace().stone_view();
    eng::Control* old_row = workspace().mode_switch_row();
    ASSERT_TRUE(view && old_row);
    const int index = old_row->index();
    eng::Node* parent = old_row->parent();
    EXPECT_EQ(workspace().value_column().opened_label()->text(), "50%");
    // This number changes with a full rebuild, so an equal value later shows that the bar was
    // replaced in place.
    const uint64_t generation = workspace().rebuild_generation();

    open_to(1.0);
    // Emitted by hand in place of a real stroke; the workspace reads the new ratio from the stone
    // when it hears this.
    screen->stone_ops().scratch_ended.emit(game().selected_stone);
    // The stroke's frame, then the two that make and show the card of a bid it brings, with the new bar.
    frames_for(3 * 16);

    EXPECT_EQ(workspace().rebuild_generation(), generation);  // no full rebuild
    EXPECT_EQ(workspace().stone_view(), view);
    eng::Control* new_row = workspace().mode_switch_row();
    // The old row may be freed by now, so only its address is compared; its parent and index were
    // saved beforehand for the two checks below.
    ASSERT_NE(new_row, old_row);
    EXPECT_EQ(new_row->parent(), parent);
    EXPECT_EQ(new_row->index(), index);
    EXPECT_EQ(workspace().value_column().opened_label()->text(), "100%");
    EXPECT_FALSE(named<eng::Button>(lm::ProcessingModeSwitch::CRAFT_SEGMENT_NAME)->is_disabled());
    EXPECT_NE(named("ProcessingExitButton"), nullptr);
}

// Records what the workspace hands the scratch side.
struct RecordingScratchSide : lm::ProcessingScratchSide {
    // Kept in call order, so comparing the whole list checks the sequence and the absence of extra
    // calls as well.
    std::vector<std::string> calls;
    void on_stone_scratched(const std::shared_ptr<lm::StoneData>&) override { calls.push_back("scratched"); }
    void on_stone_scratch_ended(const std::shared_ptr<lm::StoneData>&) override { calls.push_back("ended"); }
    // Reduced to two words so that the list can be compared without exact doubles; the 0.9 set in
    // the test is recorded as high.
    void on_brush_slider_changed(double value) override { calls.push_back(value >= 0.5 ? "brush high" : "brush low"); }
    void open_bid_card(const std::shared_ptr<lm::StoneData>&) override { calls.push_back("open card"); }
    void close_bid_card() override { calls.push_back("close card"); }
    // Asking for the name is not recorded, so the lists compared in the test hold only events and
    // card calls.
    std::string collector_display_name(const lm::StoneData&) override { return "老周"; }
};

TEST_F(ProcessingWorkspaceTest, AScratchSideAnswersTheStrokeTheBrushSliderAndThePendingBid) {
    // The workspace gets only a raw pointer to this local object, which therefore has to stay
    // alive until the pointer is cleared at the end of the test.
    RecordingScratchSide side;
    saves().mark_tutorial_help_popup_seen();  // the rules help would open over the view
    complete_tutorial();
    mount();
    workspace().set_scratch_side(&side);
    scratch_two_stones(0.5);
    rebuild();
    // No bid pending: every build closes the card.
    ASSERT_FALSE(side.calls.empty());
    for (const std::string& call : side.calls) EXPECT_EQ(call, "close card");
    side.calls.clear();

    // The stroke's events go to the side alone: the figures stay for it to move.
    open_to(0.7);
    screen->stone_ops().scratched.emit(game().selected_stone);
    screen->stone_ops().scratch_ended.emit(game().selected_stone);
    // The stone is at 0.7 and the column still reads 50%. Without a side attached, the same signal
    // moves the figure, as the test of the finished stroke shows.
    EXPECT_EQ(workspace().value_column().opened_label()->text(), "50%");

    named<eng::Button>("TutorialTargetBrushTool")->pressed.emit();
    auto* slider = workspace().stone_tools().brush_slider();
    ASSERT_NE(slider, nullptr);
    slider->set_value(0.9);
    EXPECT_NEAR(screen->stone_ops().brush_slider_value(), 0.9, 1e-6);
    EXPECT_EQ(side.calls, (std::vector<std::string>{"scratched", "ended", "brush high"}));
    side.calls.clear();

    // A pending bid: the card opens, the note names the bidder, and the collector call gives way.
    game().last_bid_price = 900;
    // Only the part below the stone is brought up to date here, and that alone has to open the
    // card for the pending price.
    workspace().refresh_scratch_bottom();
    EXPECT_EQ(side.calls, std::vector<std::string>{"open card"});
    EXPECT_EQ(named("ProcessingCollectorButton"), nullptr);
    EXPECT_NE(named("ProcessingExitButton"), nullptr);
    bool named_bidder = false;
    // An empty prefix matches every node name. The note is found by its text, so the label may be
    // renamed freely but not reworded.
    for (eng::Node* n : named_with_prefix("")) {
        auto* l = dynamic_cast<eng::Label*>(n);
        if (l && !n->is_queued_for_deletion() && l->text() == "老周正在出价 · 看上面单子拿主意") named_bidder = true;
    }
    EXPECT_TRUE(named_bidder);
    // The local side is destroyed when the test body ends, before the fixture tears the screen
    // down, so the workspace must let go of it first.
    workspace().set_scratch_side(nullptr);
}

TEST_F(ProcessingWorkspaceTest, ToolButtonsToggleOnePopoverAndATapBesideItClosesItWithoutScratching) {
    scratch_two_stones(0.0);
    rebuild();
    lm::ProcessingStoneTools& tools = workspace().stone_tools();
    // Emits the signal directly, so neither the position of the button nor whatever covers it
    // plays a part.
    auto press = [&](const char* name) { named<eng::Button>(name)->pressed.emit(); };
    press("TutorialTargetBrushTool");
    EXPECT_EQ(tools.popover_mode(), lm::ProcessingStoneTools::BRUSH);
    // The same button closes what it opened, while the other tool's button, pressed further down,
    // swaps the popover without a closing press between.
    press("TutorialTargetBrushTool");
    EXPECT_EQ(tools.popover_mode(), lm::ProcessingStoneTools::NONE);
    EXPECT_EQ(tools.popover(), nullptr);
    press("TutorialTargetBrushTool");
    press("StoneViewZoomToolButton");
    EXPECT_EQ(tools.popover_mode(), lm::ProcessingStoneTools::VIEW_ZOOM);
    EXPECT_NE(tools.view_zoom_slider(), nullptr);
    EXPECT_EQ(tools.brush_slider(), nullptr);
    // A closed popover can stay in the tree until the frame ends, and this count does not skip
    // such nodes; without the frame the old one could be counted too.
    frame();
    EXPECT_EQ(named_with_prefix("StoneViewToolPopover").size(), 1u);

    // A tap on the stone while the popover is open only closes it.
    const eng::Vec2f centre = workspace().stone_view()->global_rect().center();
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, centre));
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, centre));
    frame();
    EXPECT_EQ(tools.popover_mode(), lm::ProcessingStoneTools::NONE);
    // Exact comparison is right here: the ratio was set to 0.0, and a tap that only closes the
    // popover must not write to it.
    EXPECT_EQ(game().selected_stone->opened_ratio, 0.0);
    // Closed, the same tap scratches.
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, centre));
    // This time a frame runs while the button is held, so the view handles the press before the
    // release arrives.
    frame();
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, centre));
    frame();
    EXPECT_GT(game().selected_stone->opened_ratio, 0.0);
}

TEST_F(ProcessingWorkspaceTest, CraftWithAStoneNotFullyOpenFallsBackToOneScratchForm) {
    scratch_two_stones(1.0);
    game().continue_phase();
    frame();
    ASSERT_EQ(game().phase, lm::Phase::CRAFT);
    // Written straight to the stone, which leaves the phase at CRAFT; it is the rebuild that
    // notices the mismatch and moves the phase back.
    game().selected_stone->opened_ratio = 0.9;
    rebuild();
    EXPECT_EQ(game().phase, lm::Phase::SCRATCH);
    // The fallback happens while the view is being built, so a count of one shows that the craft
    // form left no second view beside the scratch form.
    EXPECT_EQ(live_stone_views().size(), 1u);
    EXPECT_EQ(named<eng::Label>("BlueprintValueInfoTitle")->text(), "原石估价");
    EXPECT_NE(named("ProcessingCollectorButton"), nullptr);
}

TEST_F(ProcessingWorkspaceTest, ProcessedStoneIsShownForReviewWithTheExitOnly) {
    scratch_two_stones(1.0);
    // The stone is fully open as well, so the flag alone has to win over the normal scratch form.
    game().selected_stone->processed = true;
    rebuild();
    lm::StoneView* view = workspace().stone_view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->review_only);
    // Besides being marked for review, the view lets the mouse pass, so a stroke cannot reach a
    // finished stone.
    EXPECT_EQ(view->mouse_filter(), eng::MouseFilter::IGNORE);
    EXPECT_EQ(named("BlueprintSelectedOverlay"), nullptr);
    EXPECT_EQ(named("StoneViewToolOverlay"), nullptr);
    EXPECT_NE(named("ProcessingProcessedSeal"), nullptr);
    EXPECT_EQ(named("ProcessingCollectorButton"), nullptr);
    EXPECT_NE(named("ProcessingExitButton"), nullptr);
    auto* segments = named("ProcessingModeSwitchSegments");
    ASSERT_NE(segments, nullptr);
    // Both segments lose their own captions and presses: neither mode can be entered with a
    // finished stone.
    for (eng::Node* child : segments->children()) {
        auto* segment = dynamic_cast<eng::Button*>(child);
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->text(), "已制作");
        EXPECT_TRUE(segment->is_disabled());
    }
}

TEST_F(ProcessingWorkspaceTest, PortraitSelectorDragSwallowsTheTapThatEndsItAndKeepsItsScrollAcrossASelection) {
    tree->set_viewport_size(eng::Vec2f(600.0f, 1067.0f));
    scratch_two_stones(0.2);
    // Six stones: more than the strip shows.
    for (int i = 0; i < 4; ++i) game().state.owned_stones.push_back(std::make_shared<lm::StoneData>(lm::StoneGenerator::generate_stone(900 + i)));
    rebuild();
    auto* strip = named<eng::ScrollContainer>(lm::ProcessingWorkspace::SELECTOR_SCROLL_NAME);
    ASSERT_NE(strip, nullptr);
    // The drag below scrolls 60 px. With less room the strip would stop at its end, and the
    // expected value would say nothing about the steps.
    ASSERT_GT(strip->h_scroll_max(), 60);
    // The drag starts on a card's select button, as a thumb would.
    eng::Button* first_select = nullptr;
    for (eng::Node* n : named_with_prefix("OwnedStoneCardSelect")) {
        if (!n->is_queued_for_deletion() && !first_select) first_select = dynamic_cast<eng::Button*>(n);
    }
    ASSERT_NE(first_select, nullptr);
    int first_presses = 0;
    // Counts through a reference to a local, so the button must not be pressed after this test has
    // returned.
    first_select->pressed.connect([&] { ++first_presses; });
    const eng::Vec2f start = first_select->global_rect().center();
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, start));
    eng::Vec2f at = start;
    // 7 px move nothing; from the 8th on, each step scrolls by itself.
    for (float step : {7.0f, 20.0f, 20.0f, 20.0f}) {
        // The pointer moves left, which scrolls the strip towards its later cards. The motion
        // carries the step as its relative part and the mask of the held left button.
        const eng::Vec2f next = at - eng::Vec2f(step, 0.0f);
        tree->push_input(eng::InputEvent::mouse_motion(next, next - at, eng::MOUSE_MASK_LEFT));
        at = next;
        // True for the first step only, which stays under the 8 px needed to begin a drag.
        if (step < 8.0f) {
            EXPECT_EQ(strip->h_scroll(), 0);
        }
    }
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at));
    frame();
    const int scrolled = strip->h_scroll();
    // The steps of 20 px add up to 60; the first 7 px are used up by the threshold and not made
    // good later.
    EXPECT_EQ(scrolled, 60);
    EXPECT_EQ(first_presses, 0);  // the release that ended the drag

    // Collects the live buttons anew on each call, since a selection rebuilds the strip. The
    // checked at() throws if there are fewer cards than asked for.
    auto select_button = [&](int index) {
        std::vector<eng::Button*> buttons;
        for (eng::Node* n : named_with_prefix("OwnedStoneCardSelect")) {
            if (!n->is_queued_for_deletion()) buttons.push_back(dynamic_cast<eng::Button*>(n));
        }
        return buttons.at(static_cast<size_t>(index));
    };
    // Another card than the one dragged: the press is swallowed because it comes so soon after the
    // drag, whichever button it lands on.
    select_button(3)->pressed.emit();  // the release of the drag, 16 ms later
    EXPECT_EQ(screen->selection().selected_stone_index, 0);
    // Lets the time during which a press counts as the end of the drag run out, so that the same
    // press is taken now.
    frames_for(200);
    select_button(3)->pressed.emit();
    frames_for(64);
    EXPECT_EQ(screen->selection().selected_stone_index, 3);
    // The selection built a new strip, so the old pointer is not used again; the new strip has to
    // start from the saved scroll position.
    strip = named<eng::ScrollContainer>(lm::ProcessingWorkspace::SELECTOR_SCROLL_NAME);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->h_scroll(), scrolled);
}

// Runs once for each phase that the workspace serves, because an empty run has its own wording in
// either of them.
class NoStoneTest : public ProcessingWorkspaceTest, public ::testing::WithParamInterface<lm::Phase> {};

TEST_P(NoStoneTest, NoOwnedStoneShowsTheBannerAndTheWayToSelling) {
    const bool craft = GetParam() == lm::Phase::CRAFT;
    saves().mark_tutorial_help_popup_seen();  // the rules help would open over the view
    start_run_into_view();
    // Nothing was bought, so the run enters processing without a stone. Craft is then set by hand
    // below, as there is no stone to open and carry into it.
    game().continue_phase();
    if (craft) game().phase = lm::Phase::CRAFT;
    rebuild();
    auto* button = named<eng::Button>("ProcessingNoStoneContinue");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "进入卖货  →");
    std::vector<std::string> texts;
    // The banner is checked by the text of its live labels, so the names and order of those labels
    // are free to change.
    for (eng::Node* n : named_with_prefix("")) {
        if (auto* l = dynamic_cast<eng::Label*>(n); l && !n->is_queued_for_deletion()) texts.push_back(l->text());
    }
    auto shows = [&](const char* t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(shows(craft ? "没料可下刀" : "今天没收料"));
    EXPECT_TRUE(shows(craft ? "直接开摊卖货" : "直接开摊把存货卖了"));
    EXPECT_TRUE(live_stone_views().empty());
    // Both variants must lead to selling with one press; with no stone there is no confirmation to
    // answer on the way.
    button->pressed.emit();
    frame();
    EXPECT_EQ(game().phase, lm::Phase::SELL);
}

INSTANTIATE_TEST_SUITE_P(Phases, NoStoneTest, ::testing::Values(lm::Phase::SCRATCH, lm::Phase::CRAFT));

TEST_F(ProcessingWorkspaceTest, CollectorButtonFollowsTheCallsLeft) {
    scratch_two_stones(0.3);
    // Clears whatever items the run began with, so that the first check really starts without the
    // card.
    game().state.rogue_items.clear();
    // Rebuilds before each look, because the button takes its state when it is built. A missing
    // button and a disabled one both count as not enabled.
    auto button_enabled = [&] {
        rebuild();
        auto* button = named<eng::Button>("ProcessingCollectorButton");
        return button && !button->is_disabled();
    };
    EXPECT_FALSE(button_enabled());  // no card
    for (const lm::RogueItemDef& def : lm::ItemConfig::rogue_item_defs()) {
        if (def.item_id == "collector_card") game().state.add_or_upgrade_item(def);
    }
    // Level 1 shows that the definition was found and added exactly once; a second match would
    // have upgraded it.
    ASSERT_EQ(game().state.item_level("collector_card"), 1);
    EXPECT_TRUE(button_enabled());
    // The card stays owned; only its use for the day is recorded, and that is enough to disable
    // the button.
    game().state.mark_item_used("collector_card");
    EXPECT_FALSE(button_enabled());  // today's call spent
}

// ---- The English check walks the workspace in the scratch phase ---------------------------------------

void build_processing_workspace(eng::Node& root) {
    // The run needs at least two owned stones, since index 1 is marked as processed and selected
    // below.
    lm::MainScreen* run_view = main_screen_testing::scratch_run_view(root, 57, 2);
    ASSERT_NE(run_view, nullptr);
    auto* game = eng::find_service<lm::GameService>();
    lm::MainScreenOptions options;
    options.layout_follows_viewport = true;
    // The processed hint and seal, the tools' popover.
    game->state.owned_stones[1]->processed = true;
    run_view->refresh();
    // The popover is a visual extra for the walk, so a missing brush button is skipped and does
    // not fail the build.
    if (auto* brush = dynamic_cast<eng::Button*>(lm::ScreenContext::find_named(*run_view, "TutorialTargetBrushTool"))) {
        brush->pressed.emit();
    }
    // A second view of the same run, owned by the root, with the processed stone selected. The
    // walker thus meets the review form as well as the first view with its popover.
    lm::MainScreen* second = root.add(std::make_unique<lm::MainScreen>(options));
    second->_dismiss_intro();
    second->select_stone(1);
}

// Registers the builder while static objects are initialised, before main runs. The constant
// exists only for that effect and is never read, hence the attribute.
[[maybe_unused]] const int processing_registered =
    presentation_testing::EnglishUiWalker::add("processing workspace", build_processing_workspace);

}  // namespace
