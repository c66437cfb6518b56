/*
 * Exercises the craft phase of the processing screen: first the static rules for the primary
 * button and the price line, which need no screen, then a mounted main screen driven by mouse
 * events, button signals and frames. The fixture finishes the tutorial and mounts the screen, and
 * craft_with_stones has to run before a test touches the selected stone. Taps go through the input
 * tree to the mould cards and add shapes to that stone; the primary button cuts them. The tests
 * then read the game state, the selection, the completion prompt and the thumbnail cache, usually
 * after a frame, because the screen applies its changes there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/craft_shape_data.h"
#include "engine/ui/button.h"
#include "engine/ui/input_event.h"
#include "engine/ui/label.h"
#include "services/game_service.h"
#include "ui/common/jewelry_thumbnail_bake_cache.h"
#include "ui/common/jewelry_thumbnail_view.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/main_screen_fixture.h"
#include "ui/processing/processing_complete_prompt.h"
#include "ui/processing/processing_craft.h"
#include "ui/processing/processing_value_column.h"
#include "ui/processing/processing_workspace.h"
#include "ui/visual/paper_style.h"
#include "engine/core/numbers.h"
#include "systems/runtime/item_config.h"

namespace {

using lm::PaperStyle;
using lm::ProcessingCraft;
using lm::ProcessingCompletePrompt;
using main_screen_testing::MainScreenTest;

// ---- Rules without a screen --------------------------------------------------------------------------

TEST(ProcessingCraftRules, PrimaryButtonFollowsTheCraftStatus) {
    // The button is disabled only in the middle row. With no mould it has another job, leaving for
    // the stall, so can_produce being false must not disable it there.
    struct Case {
        const char* situation;
        int64_t shapes;
        bool can_produce;
        const char* text;
        int tone;
        bool disabled;
    };
    for (const Case& c : {Case{"no mould", 0, false, "收摊卖货", PaperStyle::Tone::PAPER, false},
                          Case{"overlapping or pending", 2, false, "切 2 件", PaperStyle::Tone::PAPER, true},
                          Case{"every mould valid and priced", 2, true, "切 2 件", PaperStyle::Tone::JADE, false}}) {
        lm::CraftStatus status;
        status.shape_count = c.shapes;
        status.can_produce = c.can_produce;
        EXPECT_EQ(ProcessingCraft::craft_primary_text(status), c.text) << c.situation;
        EXPECT_EQ(ProcessingCraft::craft_primary_tone(status), c.tone) << c.situation;
        EXPECT_EQ(ProcessingCraft::craft_primary_disabled(status), c.disabled) << c.situation;
    }
}

// The rows follow the order of precedence: no shape, invalid, pending, priced. The second row is
// invalid and pending at once, so it fails if the pending check ever comes first.
TEST(ProcessingCraftRules, UnitPriceRowsInTheirOrder) {
    auto mould = [](int64_t blueprint, bool valid, bool pending, double region, double penalty) {
        auto shape = std::make_unique<lm::CraftShapeData>();
        shape->blueprint_id = blueprint;
        shape->is_valid = valid;
        shape->value_pending = pending;
        shape->region_value = region;
        shape->crack_penalty = penalty;
        return shape;
    };
    struct Case {
        const char* situation;
        std::unique_ptr<lm::CraftShapeData> shape;
        int64_t master_level;
        std::string text;
        eng::Color color;
    };
    // Filled one by one because the unique_ptr makes Case move-only, and a braced initializer list
    // would have to copy its elements.
    std::vector<Case> cases;
    cases.push_back({"no selection", nullptr, 0, "—", PaperStyle::INK_SOFT});
    cases.push_back({"invalid, even while pending", mould(2, false, true, 500, 1.0), 0, "✗ 无效", PaperStyle::WARM_RED});
    cases.push_back({"pending", mould(2, true, true, 500, 1.0), 0, "价值计算中…", PaperStyle::INK_SOFT});
    // Region 1000 × tablet workmanship 1.3 × crack penalty 0.8.
    cases.push_back({"priced", mould(2, true, false, 1000, 0.8), 0, "1040", PaperStyle::JADE_DEEP});
    // 0.1 × 1.3 × 1.0 is 0.13, which would round to 0; the lower bound turns it into 1.
    cases.push_back({"never below one", mould(2, true, false, 0.1, 1.0), 0, "1", PaperStyle::JADE_DEEP});
    // The multiplier is read from the config, so this row follows a change to it; the 1.3 for the
    // workmanship is written out here and has to be changed by hand.
    const double master = lm::ItemConfig::master_craft_multiplier(1);
    cases.push_back({"master craft", mould(2, true, false, 1000, 1.0), 1,
                     std::to_string(eng::round_half_away(1000 * 1.3 * master)), PaperStyle::JADE_DEEP});
    for (const Case& c : cases) {
        // The case keeps ownership and lends the pointer; in the first row it is null, which the
        // price line must accept.
        const ProcessingCraft::PriceLine line = ProcessingCraft::unit_price_line(c.shape.get(), c.master_level);
        EXPECT_EQ(line.text, c.text) << c.situation;
        EXPECT_EQ(line.color, c.color) << c.situation;
    }
}

// ---- On the screen ---------------------------------------------------------------------------------------

class ProcessingCraftTest : public MainScreenTest {
protected:
    // A run in the craft phase owning `stones` bought stones, the first fully open, without cracks, and
    // selected.
    void craft_with_stones(int stones) {
        // ASSERT macros return from the function they stand in, so this helper must stay void, and
        // a failure in it does not by itself stop the calling test.
        start_run_into_view();
        for (int i = 0; i < stones; ++i) ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
        game().continue_phase();
        frame();
        // The stone must be fully open before the next continue_phase, as a stone below that is
        // sent back to scratching. Repairing the cracks keeps them out of the mould results.
        game().selected_stone->force_open();
        game().selected_stone->repair_cracks();
        game().continue_phase();
        frame();
        ASSERT_EQ(game().phase, lm::Phase::CRAFT);
    }
    // Null means either that no node has the name or that the node is of another type, so a check
    // against nullptr passes in both cases.
    template <typename T = eng::Control>
    T* named(const std::string& name) {
        return dynamic_cast<T*>(lm::ScreenContext::find_named(*screen, name));
    }
    // Looked up on each call, because a rebuild may have replaced the button since the last one.
    eng::Button* primary() { return named<eng::Button>(ProcessingCraft::PRIMARY_BUTTON_NAME); }
    // A press and release at the centre of the n-th live mould card (catalogue order).
    void tap_mould_card(size_t n) {
        // Cards of an earlier build can stay in the tree until they are freed, and hidden ones may
        // be there too. Counting either would shift n onto the wrong card.
        std::vector<eng::Control*> cards;
        for (eng::Node* node : named_with_prefix("ProcessingMoldCard")) {
            auto* c = dynamic_cast<eng::Control*>(node);
            if (c && !node->is_queued_for_deletion() && c->is_visible_in_tree()) cards.push_back(c);
        }
        ASSERT_LT(n, cards.size());
        // The press and the release share one point, so no motion can turn the tap into a drag.
        // The frame after them lets the screen apply the result.
        const eng::Vec2f at = cards[n]->global_rect().center();
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, at));
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at));
        tree->run_frame();
    }
    // No selected stone counts as 0 moulds, so a 0 alone does not tell an empty stone from a
    // missing one.
    size_t moulds() { return game().selected_stone ? game().selected_stone->craft_shapes.size() : 0; }
    ProcessingCompletePrompt* prompt() { return screen->find_part<ProcessingCompletePrompt>(); }
    bool prompt_open() { return named(ProcessingCompletePrompt::OVERLAY_NAME) != nullptr; }

    void SetUp() override {
        // The base set-up comes first, since the steps after it work on what it prepares. The
        // tutorial and the help flag are settled before mount(), so the screen already starts with
        // both.
        MainScreenTest::SetUp();
        complete_tutorial();
        // The rules help would open over the first run and take the taps.
        saves().set_tutorial_help_popup_seen_for_tests(true);
        mount();
        craft_part = screen->find_part<ProcessingCraft>();
        ASSERT_NE(craft_part, nullptr);
        ASSERT_NE(prompt(), nullptr);
    }

    // Borrowed from the mounted screen, which holds the part; a test that mounts another screen
    // has to look it up again.
    ProcessingCraft* craft_part = nullptr;
};

TEST_F(ProcessingCraftTest, MouldCardTapsCloserThanTheDebounceAreSwallowed) {
    craft_with_stones(1);
    ASSERT_NE(named("ProcessingMoldSideGrid"), nullptr);
    // Outside the tutorial no card is recommended.
    EXPECT_EQ(named(ProcessingCraft::TUTORIAL_MOLD_NAME), nullptr);
    // The first tap after the screen started is taken.
    tap_mould_card(0);
    EXPECT_EQ(moulds(), 1u);
    EXPECT_EQ(primary()->text(), "切 1 件");
    struct Step {
        int64_t after_msec;
        size_t moulds;
    };
    // The wait runs from the last tap that was taken, not from the last one made. After the first
    // mould, taps at 250 and 299 ms are swallowed and the one at 599 ms is taken; then 299 ms is
    // too early again, and 1 ms more makes 300 and is taken.
    for (const Step& s : {Step{250, 1}, Step{49, 1}, Step{300, 2}, Step{299, 2}, Step{1, 3}}) {
        clock.advance_msec(s.after_msec);
        tap_mould_card(2);
        EXPECT_EQ(moulds(), s.moulds) << "tap " << s.after_msec << " ms after the previous";
    }
}

TEST_F(ProcessingCraftTest, PlacementKeepsThePrimaryButtonAndTheSummaryInStep) {
    craft_with_stones(1);
    EXPECT_EQ(primary()->text(), "收摊卖货");
    EXPECT_FALSE(primary()->is_disabled());
    // The column is held by reference through all the placements below, while its labels are asked
    // for again at each check.
    lm::ProcessingValueColumn& column =
        dynamic_cast<lm::ProcessingWorkspace*>(screen->phase_screen(lm::Phase::CRAFT))->value_column();
    EXPECT_EQ(column.summary_title_label()->text(), "—");

    tap_mould_card(0);
    // A raw pointer to a shape the stone owns. It is read again after the deletion below, so that
    // deletion has to remove the second shape and not this one.
    lm::CraftShapeData* first = screen->stone_ops().selected_shape();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(screen->selection().selected_shape_id, first->instance_id);
    // Valued at once: the button may cut, the summary names the mould and its price.
    EXPECT_FALSE(first->value_pending);
    EXPECT_FALSE(primary()->is_disabled());
    EXPECT_EQ(column.summary_title_label()->text(), "圆镯");
    // The expected price comes from the same rule with master level 0, so this checks that the
    // label agrees with the rule, not a fixed amount.
    EXPECT_EQ(column.summary_price_label()->text(),
              ProcessingCraft::unit_price_line(first, 0).text);

    // A second ring dropped straight onto the first: both may not be cut.
    const lm::CraftPlacement same{first->position_uv, first->scale, first->rotation};
    // 400 ms is past the 300 ms debounce. Committing directly with the first mould's placement
    // makes the overlap certain, which a tap would leave to the automatic placement.
    clock.advance_msec(400);
    craft_part->_commit_add_blueprint_shape(0, same);
    // The count includes moulds that may not be cut: the text says 2 while the button is disabled.
    // The price line is that of the new mould, which is now the selected one.
    EXPECT_EQ(primary()->text(), "切 2 件");
    EXPECT_TRUE(primary()->is_disabled());
    EXPECT_EQ(column.summary_price_label()->text(), "✗ 无效");

    // Deleting the overlapping one leaves the first selected and cuttable.
    ASSERT_TRUE(screen->stone_ops().delete_selected_shape());
    // The evaluation has to come before the signal, so that whatever the signal repaints reads the
    // first mould without its former overlap.
    game().selected_stone->refresh_craft_shape_evaluations();
    screen->stone_ops().craft_shape_changed.emit(first->instance_id, first->position_uv, first->scale, first->rotation, true);
    EXPECT_EQ(screen->selection().selected_shape_id, first->instance_id);
    EXPECT_EQ(primary()->text(), "切 1 件");
    EXPECT_FALSE(primary()->is_disabled());
}

TEST_F(ProcessingCraftTest, InScratchModeThePortraitMouldBarOnlyKeepsItsSpace) {
    tree->set_viewport_size(eng::Vec2f(600.0f, 1067.0f));
    frame();  // the lobby takes the portrait page
    craft_with_stones(1);
    game().return_to_scratch_processing();
    frame();
    ASSERT_EQ(game().phase, lm::Phase::SCRATCH);
    EXPECT_EQ(named(ProcessingCraft::MOLD_BAR_NAME), nullptr);
    auto* reserve = named(ProcessingCraft::MOLD_RESERVE_NAME);
    ASSERT_NE(reserve, nullptr);
    // Fully transparent but still laid out: the reserve holds at least the height of the bar,
    // which is itself absent in this mode.
    EXPECT_EQ(reserve->modulate().a, 0.0);
    EXPECT_GE(reserve->size().y, ProcessingCraft::MOLD_BAR_HEIGHT);
    EXPECT_EQ(reserve->mouse_filter(), eng::MouseFilter::IGNORE);
    // The cards are checked one by one, because the filter of the reserve says nothing about the
    // filters of its children.
    for (eng::Node* card : reserve->children()) {
        EXPECT_EQ(dynamic_cast<eng::Control*>(card)->mouse_filter(), eng::MouseFilter::IGNORE);
    }
    const eng::Vec2f at = dynamic_cast<eng::Control*>(reserve->children().front())->global_rect().center();
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, at));
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at));
    frame();
    EXPECT_EQ(moulds(), 0u);
}

TEST_F(ProcessingCraftTest, PlacingOnAStoneNotFullyOpenIsRefused) {
    craft_with_stones(1);
    // Lowered without a refresh, so the workspace gets no chance to fall back to scratching and
    // the refusal has to come from the placing call itself.
    game().selected_stone->opened_ratio = 0.9;
    craft_part->_add_blueprint_shape(0);
    EXPECT_EQ(moulds(), 0u);
    EXPECT_EQ(screen->toast_text(), "先刮完整才能下模");
}

TEST_F(ProcessingCraftTest, TheCompletePromptComesOncePerSituation) {
    craft_with_stones(1);
    tap_mould_card(0);
    primary()->pressed.emit();
    frame();
    EXPECT_TRUE(game().state.owned_stones[0]->processed);
    ASSERT_TRUE(prompt_open());
    // The signature kept with the prompt must equal one computed now; this match is what keeps the
    // later refreshes quiet until the day changes.
    EXPECT_EQ(prompt()->signature(), ProcessingCompletePrompt::processing_complete_signature(game()));

    // Closed and rebuilt: the same situation stays quiet.
    eng::Button* keep_looking = button_with_text("继续看看");
    ASSERT_NE(keep_looking, nullptr);
    keep_looking->pressed.emit();
    frame();
    EXPECT_FALSE(prompt_open());
    screen->refresh();
    frame();
    EXPECT_FALSE(prompt_open());

    // A new day is a new situation.
    game().state.day += 1;
    screen->refresh();
    frame();
    EXPECT_TRUE(prompt_open());

    // Going on from it opens the stall without the finish-processing confirmation.
    button_with_text("去开摊 →")->pressed.emit();
    frame();
    EXPECT_EQ(game().phase, lm::Phase::SELL);
    EXPECT_FALSE(prompt_open());
    EXPECT_EQ(game().state.display_jewelry.size(), 1u);
}

TEST_F(ProcessingCraftTest, TheCutPieceIsBakedOnTheQuietFramesAfterTheCutAndTheStallFindsIt) {
    // The caches are static and outlive a single test, so textures left by an earlier one could
    // spoil the bake count.
    lm::JewelryThumbnailView::clear_runtime_caches();
    craft_with_stones(1);
    tap_mould_card(0);
    primary()->pressed.emit();
    frame();
    ASSERT_EQ(game().state.display_jewelry.size(), 1u);
    const lm::JewelryData* piece = game().state.display_jewelry[0].get();
    const auto bakes = [&] { return lm::JewelryThumbnailView::baked_texture_bake_count_for_tests(piece); };
    // Not in the cut's own frames.
    EXPECT_EQ(craft_part->pieces_to_prepare(), 1u);
    frame();
    EXPECT_EQ(bakes(), 0);
    // The press is followed by two frames without a bake; within the next three the piece is baked
    // once and the queue runs empty.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(bakes(), 1);
    EXPECT_EQ(craft_part->pieces_to_prepare(), 0u);
    // The hidden view that baked it is gone; only the cache stays under the root.
    for (eng::Node* child : tree->root()->children()) EXPECT_EQ(dynamic_cast<lm::JewelryThumbnailView*>(child), nullptr);

    button_with_text("去开摊 →")->pressed.emit();
    frame();
    ASSERT_EQ(game().phase, lm::Phase::SELL);
    std::vector<lm::JewelryThumbnailView*> views;
    // Walks the whole screen with an explicit stack; the order of the visits does not matter, as
    // the views are only collected.
    std::vector<eng::Node*> open{screen};
    while (!open.empty()) {
        eng::Node* node = open.back();
        open.pop_back();
        if (auto* view = dynamic_cast<lm::JewelryThumbnailView*>(node)) views.push_back(view);
        for (eng::Node* child : node->children()) open.push_back(child);
    }
    // Without this the loop below would pass with no view at all.
    ASSERT_FALSE(views.empty());
    const eng::Texture baked = lm::JewelryThumbnailBakeCache::find(lm::JewelryThumbnailBakeCache::key_for(piece));
    for (lm::JewelryThumbnailView* view : views) EXPECT_EQ(view->body_texture(), baked);
    // Still one bake after the stall is shown, so its views took the cached texture and made none
    // of their own.
    EXPECT_EQ(bakes(), 1);
}

TEST_F(ProcessingCraftTest, CuttingOneOfTwoStonesGoesBackToScratchingTheOtherWithoutAPrompt) {
    craft_with_stones(2);
    tap_mould_card(0);
    primary()->pressed.emit();
    frame();
    EXPECT_EQ(game().phase, lm::Phase::SCRATCH);
    // The game moves on to the remaining stone, and the screen's selection has to follow: index 1,
    // with the mould selection reset to -1.
    EXPECT_EQ(game().selected_stone, game().state.owned_stones[1]);
    EXPECT_EQ(screen->selection().selected_stone_index, 1);
    EXPECT_EQ(screen->selection().selected_shape_id, -1);
    EXPECT_FALSE(prompt_open());
}

TEST_F(ProcessingCraftTest, NoPromptWhileTheFinishProcessingConfirmationIsUp) {
    craft_with_stones(1);
    // No mould: the primary button leaves processing, which asks first while stones are owned.
    primary()->pressed.emit();
    frame();
    ASSERT_TRUE(screen->is_finish_processing_confirm_open());
    // With its only stone processed the run is in the situation that normally brings the prompt,
    // so the open confirmation alone holds it back.
    game().state.owned_stones[0]->processed = true;
    screen->refresh();
    frame();
    EXPECT_FALSE(prompt_open());
}

// Pieces made today decide first: 3 made gives the first text although 5 are on display. With none
// made, the stock chooses between the other two.
TEST(ProcessingCompleteTexts, BodyFollowsTheDaysFigures) {
    EXPECT_EQ(ProcessingCompletePrompt::body_text(3, 5), "今天做了 3 件首饰。\n这就开摊，还是再看看？");
    EXPECT_EQ(ProcessingCompletePrompt::body_text(0, 2), "原石都处理完了。\n展柜里还有货可以卖。");
    EXPECT_EQ(ProcessingCompletePrompt::body_text(0, 0), "原石都处理完了。\n可以开摊收钱，再去交租。");
}

}  // namespace
