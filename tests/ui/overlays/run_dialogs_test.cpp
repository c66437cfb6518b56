// The run dialogs on a live main screen: the pause toggle and its buttons, the forfeit's payout into the
// result screen, the finish-processing, rent-abandon and craft-locked cards, each opened once and closed
// by every phase change.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "data/jewelry_data.h"
#include "engine/platform/audio_server.h"
#include "engine/platform/null_audio_backend.h"
#include "engine/ui/button.h"
#include "ui/main_screen_fixture.h"
#include "ui/services/english_ui_walker.h"
#include "ui/services/presentation_services.h"
#include "ui/visual/popup_corner_close_hit.h"

namespace {

using lm::Phase;

// Adds sound and the presentation services to the shared main screen fixture, so a test can count
// clicks heard as well as look up dialogs by node name. Dialogs are opened by calling the screen's
// methods and mostly closed by pushed mouse input, which goes through the tree's own hit testing.
class RunDialogsTest : public main_screen_testing::MainScreenTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        // Needs the tree from the base SetUp, and receives the address of this fixture's audio
        // member. TearDown therefore runs before_exit first, while both the tree and the audio
        // server still exist.
        ASSERT_TRUE(lm::PresentationServices::install(*tree, nullptr, &audio));
        // A returning player who has read the rules: no help popup over the run view.
        saves().mark_tutorial_help_popup_seen();
    }
    void TearDown() override {
        lm::PresentationServices::before_exit();
        MainScreenTest::TearDown();
    }

    eng::Control* named(const std::string& name) const {
        return dynamic_cast<eng::Control*>(lm::ScreenContext::find_named(*screen, name));
    }
    // Gives null when no button with that text is found, which the tests use to check that a
    // choice is not offered.
    eng::Button* button(const std::string& text) const { return button_with_text(text); }
    void click_at(eng::Vec2f at) {
        frames_for(60);  // past the UI click's cooldown, as a player's clicks are
        // Press and release go out in separate frames, so each is handled before the next arrives.
        // The release carries no button mask, since by then nothing is held.
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, at, eng::MOUSE_MASK_LEFT));
        frame();
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at));
        frame();
    }
    void click(const eng::Control* control) {
        // A failed ASSERT leaves only this helper. The test goes on, and its next expectation
        // usually fails as well, so read the first failure.
        ASSERT_NE(control, nullptr);
        click_at(control->global_rect().center());
    }
    // Counts from the start of the test and never resets, so callers compare two readings instead
    // of expecting a fixed number.
    size_t clicks() const {
        size_t n = 0;
        for (const auto& r : audio.null_backend()->records_of(eng::AudioRecord::Action::PLAY)) {
            if (r.path.find("UIclick") != std::string::npos) ++n;
        }
        return n;
    }
    // One stone bought, opened and the day moved on to cutting.
    void into_craft_with_a_stone() {
        // Each continue_phase moves one phase on, from BUY to SCRATCH to CRAFT. The stone is
        // forced open in between, and it stays uncut, which is what makes finishing ask for
        // confirmation later.
        start_run_into_view();
        ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
        game().continue_phase();
        ASSERT_EQ(game().phase, Phase::SCRATCH);
        game().selected_stone->force_open();
        game().continue_phase();
        ASSERT_EQ(game().phase, Phase::CRAFT);
        frame();
    }

    eng::AudioServer audio{true};
};

TEST_F(RunDialogsTest, PauseToggleOpensAndClosesWithOneClickEachAndTheCornerDiscIsSilent) {
    start_run_into_view();
    const size_t start = clicks();
    screen->toggle_pause_overlay();
    frame();
    ASSERT_NE(named("PauseOverlay"), nullptr);
    EXPECT_EQ(named("PauseOverlay")->z_index(), lm::ScreenContext::LAYER_PAUSE);
    EXPECT_EQ(clicks(), start + 1);
    // Lets the click cooldown run out. Otherwise the closing toggle's sound could be swallowed and
    // the count would stay at start + 1.
    frames_for(60);
    screen->toggle_pause_overlay();
    frame();
    EXPECT_EQ(named("PauseOverlay"), nullptr);
    EXPECT_EQ(clicks(), start + 2);

    // Its own button clicks once; a tap on the dim closes nothing; the corner disc closes silently.
    screen->toggle_pause_overlay();
    frame();
    // A point near the lower left edge, away from the card, so that only the dim is hit.
    click_at(eng::Vec2f(6, 700));
    EXPECT_NE(named("PauseOverlay"), nullptr);
    const size_t before = clicks();
    click(button("继续这局 ↩"));
    EXPECT_EQ(named("PauseOverlay"), nullptr);
    EXPECT_EQ(clicks(), before + 1);
    screen->toggle_pause_overlay();
    frame();
    // Read after the toggle, so that a sound made by opening the dialog cannot be taken for one
    // made by the disc.
    const size_t before_disc = clicks();
    click(named(lm::PopupCornerCloseHit::NODE_NAME));
    EXPECT_EQ(named("PauseOverlay"), nullptr);
    EXPECT_EQ(clicks(), before_disc);
}

TEST_F(RunDialogsTest, ForfeitFromPausePaysHalfTheCashAndHalfTheShelfIntoTheResult) {
    start_run_into_view();
    // Both amounts are odd to pin the rounding. Half of 1001 rounds up to 501 and half of the
    // shelf's 801 to 401, giving 902. Cutting the fractions off would give 900, and halving the
    // total of 1802 once would give 901.
    game().state.cash = 1001;
    for (int64_t price : {300, 501}) {
        auto piece = std::make_shared<lm::JewelryData>();
        piece->sell_price = price;
        game().state.display_jewelry.push_back(piece);
    }
    screen->toggle_pause_overlay();
    frame();
    ASSERT_NE(named("PauseForfeitSection"), nullptr);
    click(button("确定收摊 → 结算"));
    frame();
    EXPECT_EQ(game().phase, Phase::RESULT);
    EXPECT_EQ(game().state.cash, 902);
    EXPECT_TRUE(game().state.display_jewelry.empty());
    EXPECT_EQ(screen->shown_screen(), "result");
    EXPECT_EQ(named("PauseOverlay"), nullptr);

    // On the settled run the pause dialog offers neither a restart nor a forfeit.
    screen->toggle_pause_overlay();
    frame();
    // Must hold before the null checks below, which would also pass if no dialog had opened at
    // all.
    ASSERT_NE(named("PauseOverlay"), nullptr);
    EXPECT_EQ(named("PauseForfeitSection"), nullptr);
    EXPECT_EQ(button("重新开一摊"), nullptr);
    EXPECT_NE(button("回主界面"), nullptr);
}

TEST_F(RunDialogsTest, PauseButtonsStartAFreshRunOrLeaveForTheLobby) {
    start_run_into_view();
    game().state.cash = 777;  // marks the run that is thrown away
    screen->toggle_pause_overlay();
    frame();
    click(button("重新开一摊"));
    EXPECT_EQ(named("PauseOverlay"), nullptr);
    EXPECT_EQ(screen->shown_screen(), "intro");
    EXPECT_NE(game().state.cash, 777);
    // The fresh run starts on the intro; wait until the run view is shown before pausing again.
    ASSERT_TRUE(frames_until_screen("run"));

    screen->toggle_pause_overlay();
    frame();
    click(button("回主界面"));
    EXPECT_EQ(named("PauseOverlay"), nullptr);
    EXPECT_EQ(screen->shown_screen(), "lobby");
    EXPECT_TRUE(saves().has_save());  // kept for continuing
}

TEST_F(RunDialogsTest, ForfeitDuringTheTutorialReturnsToTheLobby) {
    // Mounted without start_run_into_view, so the fixture's new player lands in the tutorial run,
    // as the assertion on tutorial_run_active confirms.
    mount();
    ASSERT_TRUE(frames_until_screen("run"));
    ASSERT_TRUE(game().tutorial_run_active);
    screen->toggle_pause_overlay();
    frame();
    click(button("确定收摊 → 结算"));
    frames_for(100);
    EXPECT_EQ(screen->shown_screen(), "lobby");
}

TEST_F(RunDialogsTest, FinishingWhileCuttingWithStonesLeftAsksFirstAndGoSellMovesOn) {
    into_craft_with_a_stone();
    lm::ScreenContext& context = *screen;  // what a processing screen calls
    context.finish_processing();
    frame();
    EXPECT_TRUE(screen->is_finish_processing_confirm_open());
    EXPECT_EQ(game().phase, Phase::CRAFT);
    ASSERT_NE(named("FinishProcessingConfirmActionMargin"), nullptr);
    ASSERT_NE(named("FinishProcessingConfirmActionRow"), nullptr);
    screen->finish_processing();  // a second ask shows the same card
    frame();
    int cards = 0;
    // Closed cards can remain children until they are freed, so those queued for deletion are left
    // out. The bool adds 0 or 1 per child.
    for (eng::Node* c : screen->children()) cards += c->name() == "FinishProcessingConfirmOverlay" && !c->is_queued_for_deletion();
    EXPECT_EQ(cards, 1);
    click(button("继续制作"));
    EXPECT_FALSE(screen->is_finish_processing_confirm_open());
    EXPECT_EQ(game().phase, Phase::CRAFT);

    // Asks again after the refusal, which shows that cancelling leaves the question ready to be
    // opened anew.
    screen->finish_processing();
    frame();
    click(button("去卖货"));
    EXPECT_EQ(game().phase, Phase::SELL);
    EXPECT_FALSE(screen->is_finish_processing_confirm_open());
    EXPECT_EQ(game().state.owned_stones.size(), 1u);  // the uncut stone is kept
}

TEST_F(RunDialogsTest, FinishingWhileScratchingOpensNoConfirmation) {
    start_run_into_view();
    ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
    game().continue_phase();
    ASSERT_EQ(game().phase, Phase::SCRATCH);
    // A stone is owned here too, yet the run goes straight to SELL: the question belongs to the
    // CRAFT phase.
    screen->finish_processing();
    frame();
    EXPECT_FALSE(screen->is_finish_processing_confirm_open());
    EXPECT_EQ(game().phase, Phase::SELL);
}

TEST_F(RunDialogsTest, EveryPhaseChangeClosesAllFourDialogs) {
    into_craft_with_a_stone();
    screen->finish_processing();
    screen->open_rent_abandon_confirm();
    screen->open_rent_abandon_confirm();  // once
    screen->open_craft_locked_reason();
    screen->toggle_pause_overlay();
    frame();
    for (const char* name : {"FinishProcessingConfirmOverlay", "RentAbandonConfirmOverlay", "CraftLockedReasonOverlay",
                             "PauseOverlay"}) {
        EXPECT_NE(named(name), nullptr) << name;
    }
    int abandon_cards = 0;
    for (eng::Node* c : screen->children()) abandon_cards += c->name() == "RentAbandonConfirmOverlay" && !c->is_queued_for_deletion();
    EXPECT_EQ(abandon_cards, 1);
    // Called on the game, not on the screen, whose version would only ask again. This one changes
    // the phase from CRAFT at once, and the dialogs must follow from that change.
    game().finish_processing();
    frame();
    for (const char* name : {"FinishProcessingConfirmOverlay", "RentAbandonConfirmOverlay", "CraftLockedReasonOverlay",
                             "PauseOverlay"}) {
        EXPECT_EQ(named(name), nullptr) << name;
    }
}

TEST_F(RunDialogsTest, RentAbandonConfirmedSettlesTheRunAndCraftLockedOnlyCloses) {
    start_run_into_view();
    screen->open_craft_locked_reason();
    frame();
    click(button("继续刮石"));
    EXPECT_EQ(named("CraftLockedReasonOverlay"), nullptr);
    // Closing the card must leave the phase alone; the same holds for refusing to abandon below.
    EXPECT_EQ(game().phase, Phase::BUY);

    screen->open_rent_abandon_confirm();
    frame();
    click(button("继续想办法"));
    EXPECT_EQ(named("RentAbandonConfirmOverlay"), nullptr);
    EXPECT_EQ(game().phase, Phase::BUY);
    screen->open_rent_abandon_confirm();
    frame();
    click(button("确认放弃"));
    // Time for the settlement and the change to the result screen to finish.
    frames_for(50);
    EXPECT_EQ(game().phase, Phase::RESULT);
    EXPECT_EQ(screen->shown_screen(), "result");
}

TEST_F(RunDialogsTest, GivingUpOnTheRentAsksFirst) {
    start_run_into_view();
    game().finish_processing();
    game().continue_phase();
    ASSERT_EQ(game().phase, Phase::RENT);
    game().state.cash = 0;
    // Cash was written straight into the state, so the screen has to be refreshed before the
    // abandon button is looked up.
    screen->refresh();
    frame();
    click(named("RentAbandonButton"));
    EXPECT_NE(named("RentAbandonConfirmOverlay"), nullptr);
    EXPECT_EQ(game().phase, Phase::RENT);
}

// ---- The English check walks every run dialog and the loupe card, open over one run view -------------

void build_run_dialogs(eng::Node& root) {
    auto* game = eng::find_service<lm::GameService>();
    auto* saves = eng::find_service<lm::SaveService>();
    ASSERT_TRUE(game && saves);
    // Set before the run starts, so that it is an ordinary run and no tutorial guide or help popup
    // covers the dialogs.
    saves->set_tutorial_completed_for_tests(true);
    saves->mark_tutorial_help_popup_seen();
    game->start_new_run(31);
    // The game is brought to CRAFT with an uncut stone before the screen is built, because
    // finish_processing below opens its card only in that state.
    ASSERT_TRUE(game->buy_stone(0, game->state.generated_stones[0].get()));
    game->continue_phase();
    game->selected_stone->force_open();
    game->continue_phase();
    ASSERT_EQ(game->phase, Phase::CRAFT);
    lm::MainScreenOptions options;
    options.layout_follows_viewport = true;
    // The root owns the screen; the pointer is only borrowed for the calls below.
    lm::MainScreen* screen = root.add(std::make_unique<lm::MainScreen>(options));
    screen->_dismiss_intro();
    screen->open_loupe_card(0);
    screen->open_craft_locked_reason();
    screen->open_rent_abandon_confirm();
    screen->finish_processing();
    screen->toggle_pause_overlay();
}

// The constant exists for its initializer, which registers the builder during static
// initialization, before the tests run. Its value is never read, hence maybe_unused.
[[maybe_unused]] const int run_dialogs_registered =
    presentation_testing::EnglishUiWalker::add("run dialogs", build_run_dialogs);

}  // namespace
