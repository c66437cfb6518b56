// The loupe card on a live main screen: a market loupe use shows what the lamp saw at the run's level,
// one card at a time, kept across rebuilds and phase changes and gone with routing; a refused use shows
// nothing; the tutorial's two flags follow the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/ui/label.h"
#include "ui/main_screen_fixture.h"
#include "ui/overlays/loupe_card.h"
#include "ui/overlays/loupe_inspection_text.h"

namespace {

using lm::LoupeInspectionText;

// The base fixture builds the main screen. The helpers here read the live node tree by name and by
// label text, so the tests check what a player would see as well as the stored state.
class LoupeCardTest : public main_screen_testing::MainScreenTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        // Marked before a test mounts anything, so that the help popup counts as already shown
        // when the screen comes up.
        saves().mark_tutorial_help_popup_seen();
    }
    // Gives nullptr both when no node has the name and when the node found is not a Control, so a
    // caller that goes on to use the result has to know the card is up.
    eng::Control* named(const std::string& name) const {
        return dynamic_cast<eng::Control*>(lm::ScreenContext::find_named(*screen, name));
    }
    int live_cards() const {
        int n = 0;
        // Adds 1 for a direct child that has the overlay's name and is not waiting for deletion. A
        // replaced card may still hang in the tree until it is freed, and counting it would report
        // 2 where one card is live.
        for (eng::Node* c : screen->children()) n += c->name() == "LoupeInspectionOverlay" && !c->is_queued_for_deletion();
        return n;
    }
    // Every label text under the node, in tree order.
    static std::vector<std::string> texts(const eng::Node& root) {
        std::vector<std::string> out;
        // A std::function because the walk calls itself by name, which a plain auto lambda cannot
        // do.
        std::function<void(const eng::Node&)> walk = [&](const eng::Node& n) {
            if (const auto* l = dynamic_cast<const eng::Label*>(&n)) out.push_back(l->text());
            for (const eng::Node* c : n.children()) walk(*c);
        };
        walk(root);
        return out;
    }
    // Matches a whole label, not a part of one, so wording that gains or loses a character fails.
    static bool has(const std::vector<std::string>& list, const std::string& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    }
};

TEST_F(LoupeCardTest, MarketUseShowsTheLampsFindingsAtTheRunsLevel) {
    start_run_into_view();
    std::vector<std::string> toasts;
    bus().toast_requested.connect([&](const std::string& t) { toasts.push_back(t); });
    const auto stone = game().state.generated_stones[0];
    // Read before the use, so the expected texts below are built from the level the run had when
    // the lamp was lit.
    const int64_t level = game().state.item_level("loupe");
    screen->open_loupe_card(0);
    frame();
    ASSERT_EQ(live_cards(), 1);
    EXPECT_EQ(named("LoupeInspectionOverlay")->z_index(), lm::ScreenContext::LAYER_LOUPE_CARD);
    // The use also writes to the stone, and what it stores is the clamped level, the same figure
    // the title prints.
    EXPECT_EQ(stone->loupe_level_used, LoupeInspectionText::shown_level(level));
    const auto shown = texts(*named("LoupeInspectionCard"));
    EXPECT_TRUE(has(shown, "打灯查料"));
    EXPECT_TRUE(has(shown, std::to_string(LoupeInspectionText::shown_level(level)) + "级"));
    EXPECT_TRUE(has(shown, LoupeInspectionText::_loupe_summary_text(*stone, level)));
    for (const auto& line : LoupeInspectionText::_loupe_inspection_lines(*stone, level)) {
        EXPECT_TRUE(has(shown, line.text)) << line.text;
    }
    EXPECT_NE(named("TutorialTargetLoupeClose"), nullptr);
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), "打灯查料完成"), toasts.end());

    // A second stone replaces the card.
    screen->open_loupe_card(1);
    frame();
    EXPECT_EQ(live_cards(), 1);
    EXPECT_TRUE(has(texts(*named("LoupeInspectionCard")),
                    LoupeInspectionText::_loupe_summary_text(*game().state.generated_stones[1], level)));
}

TEST_F(LoupeCardTest, AnIndexOutsideTheMarketOnlyToasts) {
    start_run_into_view();
    std::vector<std::string> toasts;
    bus().toast_requested.connect([&](const std::string& t) { toasts.push_back(t); });
    // The size is the first index past the last stone, so this call and the -1 below cover both
    // edges of the valid range.
    screen->open_loupe_card(static_cast<int64_t>(game().state.generated_stones.size()));
    screen->open_loupe_card(-1);
    frame();
    EXPECT_EQ(live_cards(), 0);
    // Two refused uses give two toasts: the message repeats and is not merged.
    EXPECT_EQ(toasts, (std::vector<std::string>{"没有可打灯的原石", "没有可打灯的原石"}));
}

TEST_F(LoupeCardTest, CardStaysAcrossRebuildsAndPhaseChangesAndGoesWithRouting) {
    start_run_into_view();
    screen->open_loupe_card(0);
    frame();
    screen->refresh();
    frame();
    EXPECT_EQ(live_cards(), 1);
    // The index and the pointer name the same stone. The test stops here if the purchase fails, as
    // the phase check below would then mean nothing.
    ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
    game().continue_phase();
    frame();
    EXPECT_EQ(game().phase, lm::Phase::SCRATCH);
    EXPECT_EQ(live_cards(), 1);
    screen->return_to_lobby();
    // Routing takes some frames to finish, so the lobby and the missing card are checked only
    // after these have run.
    frames_for(50);
    EXPECT_EQ(screen->shown_screen(), "lobby");
    EXPECT_EQ(live_cards(), 0);
}

TEST_F(LoupeCardTest, TutorialMarksItsStoneInspectedAndTheCardClosed) {
    // Mounted without completing the tutorial first, which is what leaves it active for the checks
    // below.
    mount();
    ASSERT_TRUE(frames_until_screen("run"));
    ASSERT_TRUE(screen->tutorial_active());
    // The screen hands back whichever part answers the request. The cast reaches the real
    // LoupeCard behind it, whose two flags have no visible counterpart.
    auto* loupe = dynamic_cast<lm::LoupeCard*>(screen->answerer(lm::PartRequest::OPEN_LOUPE_CARD));
    ASSERT_NE(loupe, nullptr);
    EXPECT_FALSE(loupe->tutorial_loupe_used());
    screen->open_loupe_card(0);
    frame();
    ASSERT_EQ(live_cards(), 1);
    EXPECT_TRUE(loupe->tutorial_loupe_used());
    EXPECT_FALSE(loupe->tutorial_loupe_closed());
    const eng::Control* close = named("TutorialTargetLoupeClose");
    ASSERT_NE(close, nullptr);
    // The centre is copied out before the click, because the click removes the card that owns the
    // button.
    const eng::Vec2f at = close->global_rect().center();
    // Press and release go in as separate events with a frame after each, so the close runs
    // through real input handling and not through a direct signal.
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, at, eng::MOUSE_MASK_LEFT));
    frame();
    tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at));
    frame();
    EXPECT_EQ(live_cards(), 0);
    EXPECT_TRUE(loupe->tutorial_loupe_closed());
}

}  // namespace
