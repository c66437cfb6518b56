// The endless milestones and the endless-mode onboarding guide of the lobby, with the endless mode and
// its milestone rewards switched on for the test's save service: the board's reward row, the reward
// modal and its claim, the guide's geometry and spotlight, and the guide walked by real presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../main_screen_fixture.h"
#include "lobby_fixture.h"
#include "../services/english_ui_walker.h"
#include "engine/core/image.h"
#include "engine/core/service_registry.h"
#include "engine/ui/label.h"
#include "engine/ui/screen_renderer.h"
#include "services/economy_service.h"
#include "services/save_service.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/lobby/lobby_spotlight_mask.h"
#include "ui/overlays/tutorial_guide_widgets.h"
#include "ui/services/localization_service.h"

namespace {

using eng::Rect2f;
using eng::Vec2f;
using lm::LobbyScreen;
using presentation_testing::EnglishUiWalker;

// The shape decides the layout: the desktop size opens on a separate main menu, while the portrait
// size shows the mode switch on the lobby itself.
constexpr Vec2f PORTRAIT{600, 1067};
constexpr Vec2f DESKTOP{1280, 720};

// Matches a whole text, not a part of one, so expected strings must be complete labels.
bool has_text(eng::Node& root, const std::string& wanted) {
    const std::vector<std::string> texts = EnglishUiWalker::readable_texts(root);
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

// A test first prepares the save with unlock, then builds a lobby from it with mount, and then
// acts on controls found by name. Changes to the save after mount are not sure to show until the
// lobby is rebuilt or mounted again.
class LobbyEndlessExtrasTest : public lobby_testing::LobbyTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        complete_tutorial();
        // The first switch turns the endless mode on and the third its milestone rewards; the
        // second stays false throughout these tests.
        saves().set_feature_switches_for_tests(true, false, true);
    }

    // The endless mode unlocked at that highest day; the onboarding is pending on the first unlock.
    void unlock(int64_t highest_day, bool onboarding_done = true) {
        // A clear score on this field is what unlocks the endless mode. The assertions leave only
        // this helper when they fail; the calling test runs on.
        ASSERT_TRUE(saves().record_field_clear_score("old_street", 3000));
        ASSERT_TRUE(saves().permanent_mode_unlocked());
        saves().set_permanent_progress_for_tests(highest_day + 1, highest_day, 880);
        // Passing false leaves the flag as it is and does not set it back. After an earlier unlock
        // with true, the progress must be reset before the onboarding can be pending again.
        if (onboarding_done) saves().set_permanent_onboarding_completed_for_tests(true);
    }
    // A desktop lobby is taken on from its main menu to the level select unless stay_on_menu.
    LobbyScreen& mount(Vec2f viewport, bool endless = false, bool stay_on_menu = false) {
        // The counters belong to the fixture and are not cleared here, so they add up over several
        // mounts in one test.
        place_lobby(viewport, true, false, [this](LobbyScreen& made) {
            made.permanent_run_requested.connect([this] { ++permanent_requests; });
            made.start_run_requested.connect([this](const eng::Json&) { ++normal_requests; });
        });
        if (lobby->current_layout() == lm::LobbyRules::Layout::PC_MAIN_MENU && !stay_on_menu) {
            endless ? lobby->_on_pc_permanent_menu_pressed() : lobby->_on_pc_start_menu_pressed();
        } else if (endless) {
            // Reached in the portrait layout, which has no menu to leave, so the mode is selected
            // directly.
            lobby->_select_lobby_mode(LobbyScreen::MODE_PERMANENT);
        }
        // The guide waits until its target has a size, so the lobby gets two frames to settle
        // before a test looks at it.
        frame();
        frame();
        return *lobby;
    }
    // The search skips hidden controls, so nullptr means that the control is either absent or not
    // visible.
    eng::Control* shown(const std::string& name) const {
        return LobbyScreen::_find_lobby_control_by_name(lobby, name);
    }
    eng::Button* button(const std::string& name) const { return dynamic_cast<eng::Button*>(shown(name)); }
    // A left press and release through the tree's input.
    void press_at(Vec2f at) {
        // Press and release are separate events with a frame between them, and the release carries
        // no button mask. The two frames at the end let the lobby finish what the press started.
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, at, eng::MOUSE_MASK_LEFT));
        frame();
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at));
        frame();
        frame();
    }
    void click(const std::string& name) {
        eng::Control* target = shown(name);
        ASSERT_NE(target, nullptr) << name;
        // The press goes to a point on the screen, not to the control itself, so a guide mask
        // lying above the target can still take it.
        press_at(target->global_rect().center());
    }
    int live_guides() const {
        int count = 0;
        for (eng::Node* child : lobby->children()) {
            // A replaced guide can remain a child until it is freed, so those queued for deletion
            // are left out of the count.
            count += child->name() == LobbyScreen::PERMANENT_GUIDE_NAME && !child->is_queued_for_deletion();
        }
        return count;
    }
    // Gives an empty string when there is no guide or no title label, so comparing with an
    // expected title also checks that the guide is there.
    std::string guide_title() const {
        eng::Control* guide = lobby->permanent_guide_overlay();
        auto* title = guide ? dynamic_cast<eng::Label*>(guide->find_by_name(lm::TutorialGuideWidgets::CARD_TITLE_NAME))
                            : nullptr;
        return title ? title->text() : std::string();
    }
    Rect2f guide_hole() const {
        eng::Control* guide = lobby->permanent_guide_overlay();
        auto* mask = guide ? dynamic_cast<lm::LobbySpotlightMask*>(guide->find_child("TutorialSpotlightMask")) : nullptr;
        // An empty rectangle stands for a missing guide or mask; it contains no point, so the hole
        // checks fail in that case.
        return mask ? mask->hole_rect() : Rect2f();
    }

    int permanent_requests = 0;
    int normal_requests = 0;
};

// ---- The board's reward row ------------------------------------------------------------------------------

TEST_F(LobbyEndlessExtrasTest, TheBoardNamesTheNextMilestoneAndDotsItsRewardButtonWhileOneIsClaimable) {
    struct Case {
        int64_t highest;
        const char* next_reward;
        const char* best;
        bool dot;
    };
    // At day 12 the milestone of 5 days is reached and unclaimed, which gives the dot, and the
    // next one is 15 days. At day 0 nothing is reached yet, so there is no dot.
    const Case cases[] = {{0, "5 天 +20", "0天", false}, {12, "15 天 +50", "12天", true}, {40, "45 天 +120", "40天", true}};
    unlock(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highest);
        // Only the progress is rewritten for each case, and the lobby is mounted again afterwards
        // so that the board is built from it.
        saves().set_permanent_progress_for_tests(c.highest + 1, c.highest, 880);
        mount(PORTRAIT, true);
        eng::Control* board = shown("PermanentModeBoard");
        ASSERT_NE(board, nullptr);
        EXPECT_TRUE(has_text(*board, "下个奖励"));
        EXPECT_TRUE(has_text(*board, c.next_reward));
        eng::Button* reward = button("PermanentRewardButton");
        ASSERT_NE(reward, nullptr);
        EXPECT_TRUE(has_text(*reward, c.best));
        EXPECT_EQ(reward->find_child("PermanentRewardRedDot") != nullptr, c.dot);
    }
    // With the milestone rewards off the board has neither the row nor the button.
    saves().set_feature_switches_for_tests(true, false, false);
    mount(PORTRAIT, true);
    // The board itself must still be there; otherwise the missing row would prove nothing.
    ASSERT_NE(shown("PermanentModeBoard"), nullptr);
    EXPECT_FALSE(has_text(*shown("PermanentModeBoard"), "下个奖励"));
    EXPECT_EQ(shown("PermanentRewardButton"), nullptr);
}

// ---- The reward modal and claim all ------------------------------------------------------------------------

TEST_F(LobbyEndlessExtrasTest, ClaimAllPaysEveryClaimableMilestoneOnceAndWritesTheMetaSave) {
    struct Case {
        int64_t highest;
        // Milestone ids, counted from 1, not days.
        std::vector<int64_t> claimed_before;
        int64_t paid;
        const char* last_milestone;
        const char* unclaimed;
        const char* status;
    };
    // Day 17 reaches the first three milestones, worth 20 + 35 + 50 = 105. With the second already
    // claimed, 20 + 50 = 70 remain. Day 4 lies short of the first milestone at 5 days, so nothing
    // can be claimed.
    const Case cases[] = {
        {4, {}, 0, "尚未完成", "无局外奖励", ""},
        {17, {}, 105, "15 天里程碑", "+105", "已领取 15 天内里程碑 +105 钻"},
        {17, {2}, 70, "15 天里程碑", "+70", "已领取 15 天内里程碑 +70 钻"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highest);
        // Clears the claims of the case before. The reset takes the tutorial and the unlocked mode
        // with it, so both are set up again.
        ASSERT_TRUE(saves().reset_local_progress_preserving_settings());
        complete_tutorial();
        unlock(c.highest);
        for (int64_t m : c.claimed_before) ASSERT_GT(saves().claim_permanent_milestone(m), 0);
        mount(PORTRAIT, true);
        click("PermanentRewardButton");
        ASSERT_TRUE(lobby->permanent_reward_modal_open());
        eng::Control* modal = shown("PermanentRewardModal");
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->z_index(), LobbyScreen::LAYER_PERMANENT_REWARD);
        ASSERT_NE(shown("PermanentRewardTitle"), nullptr);
        eng::Control* summary = shown("PermanentRewardSummary");
        ASSERT_NE(summary, nullptr);
        EXPECT_TRUE(has_text(*summary, c.last_milestone));
        EXPECT_TRUE(has_text(*summary, c.unclaimed));
        eng::Button* claim = button("PermanentRewardClaimAllButton");
        ASSERT_NE(claim, nullptr);
        EXPECT_EQ(lobby->_permanent_unclaimed_reward_total(), c.paid);
        // Read after the claims made in the setup, which have already paid out, so that only the
        // modal's own payment is measured.
        const int64_t before = diamonds();
        if (c.paid == 0) {
            EXPECT_EQ(claim->text(), "暂无可领取");
            EXPECT_TRUE(claim->is_disabled());
            // A claim that pays nothing keeps the modal open and the balance.
            lobby->_claim_all_permanent_rewards();
            frame();
            EXPECT_EQ(lobby->status_text(), "暂无可领取奖励");
            EXPECT_TRUE(lobby->permanent_reward_modal_open());
            EXPECT_NE(shown("PermanentRewardModal"), nullptr);
            EXPECT_EQ(diamonds(), before);
            continue;
        }
        EXPECT_EQ(claim->text(), "一键领取");
        EXPECT_FALSE(claim->is_disabled());
        click("PermanentRewardClaimAllButton");
        EXPECT_EQ(diamonds(), before + c.paid);
        // The saved balance must have moved together with the live one, without a separate save
        // step in the test.
        EXPECT_EQ(saves().persisted_diamond_balance(), before + c.paid);
        EXPECT_EQ(lobby->status_text(), c.status);
        EXPECT_FALSE(lobby->permanent_reward_modal_open());
        EXPECT_EQ(shown("PermanentRewardModal"), nullptr);
        // The button is looked up by name again instead of reusing a pointer from before the
        // claim.
        EXPECT_EQ(button("PermanentRewardButton")->find_child("PermanentRewardRedDot"), nullptr);
        // The claims are stored under the milestone id as a string. All three must be there
        // whether they were claimed in the setup or through the modal, and the fourth, not yet
        // reached, must have no entry.
        const eng::Json claimed = meta_on_disk()["permanent_claimed_milestones"];
        for (const char* m : {"1", "2", "3"}) EXPECT_TRUE(claimed.value(m, false)) << m;
        EXPECT_FALSE(claimed.contains("4"));
        // Nothing is paid twice.
        lobby->_claim_all_permanent_rewards();
        frame();
        EXPECT_EQ(lobby->status_text(), "暂无可领取奖励");
        EXPECT_EQ(diamonds(), before + c.paid);
    }
}

TEST_F(LobbyEndlessExtrasTest, TheModalRefusesWithTheRewardsOffOrTheModeLockedAndItsCornerCloses) {
    // Mounted before unlock, so the mode is still locked and opening the modal only sets the
    // status text.
    mount(PORTRAIT);
    lobby->_open_permanent_reward_modal();
    EXPECT_EQ(lobby->status_text(), "通关第1关后开启");
    EXPECT_FALSE(lobby->permanent_reward_modal_open());

    unlock(17);
    mount(PORTRAIT, true);
    lobby->_open_permanent_reward_modal();
    frame();
    ASSERT_NE(shown("PermanentRewardModal"), nullptr);
    // Rebuilt from the save at every rebuild while open.
    lobby->_create_layout();
    frame();
    ASSERT_NE(shown("PermanentRewardModal"), nullptr);
    lobby->_close_permanent_reward_modal();
    frame();
    EXPECT_EQ(shown("PermanentRewardModal"), nullptr);

    // The lobby stays mounted while the switch changes, so both calls must look at the switch when
    // they run and not at what it was when the lobby was built.
    saves().set_feature_switches_for_tests(true, false, false);
    const int64_t before = diamonds();
    // The plus turns each captureless lambda into a plain function pointer. The two then have one
    // type, which the braced list needs.
    for (const auto& press : {+[](LobbyScreen& l) { l._open_permanent_reward_modal(); },
                              +[](LobbyScreen& l) { l._claim_all_permanent_rewards(); }}) {
        press(*lobby);
        frame();
        EXPECT_EQ(lobby->status_text(), "PC版不提供局外奖励");
        EXPECT_FALSE(lobby->permanent_reward_modal_open());
    }
    EXPECT_EQ(diamonds(), before);
    // The milestones reached by day 17 are still unclaimed, but with the rewards off they count
    // for nothing.
    EXPECT_EQ(lobby->_permanent_unclaimed_reward_total(), 0);
}

// ---- Guide geometry and spotlight ---------------------------------------------------------------------------

TEST(LobbyGuideGeometry, HoleHandAndCardFollowTheTargetAndStayInsideTheirClamps) {
    struct Case {
        const char* what;
        Vec2f lobby;
        Rect2f target;
        Vec2f card_min;
        Rect2f hole;
        Vec2f hand;
        Vec2f card;
    };
    // The hole is the target grown by 14 left and right and 12 above and below, then cut to the
    // lobby: 105 - 14 = 91 and 195 + 28 = 223. The hand sits 36 left of the hole's right edge and
    // 70 above its top: 314 - 36 = 278 and 953 - 70 = 883. The card's top is its height plus 10
    // above the hand: 883 - 130 = 753.
    const Case cases[] = {
        {"mode segment", PORTRAIT, {105, 965, 195, 56}, {320, 120}, {91, 953, 223, 80}, {278, 883}, {16, 753}},
        {"short card placed 96 high", PORTRAIT, {105, 965, 195, 56}, {320, 60}, {91, 953, 223, 80}, {278, 883}, {16, 777}},
        // Cut to the lobby; the hand is held below 122 and the card, with no room above, goes below it.
        {"top left corner", PORTRAIT, {0, 0, 100, 40}, {320, 120}, {0, 0, 114, 52}, {78, 122}, {14, 242}},
        {"bottom right corner", PORTRAIT, {560, 1040, 60, 40}, {320, 120}, {546, 1028, 54, 39}, {506, 958}, {244, 828}},
        // Placed as 280 wide in a lobby narrower than 308.
        {"narrow lobby", {300, 600}, {100, 300, 100, 40}, {320, 100}, {86, 288, 128, 64}, {178, 218}, {14, 108}},
        {"desktop start", DESKTOP, {420, 610, 440, 62}, {320, 120}, {406, 598, 468, 86}, {838, 528}, {576, 398}},
        {"whole screen", PORTRAIT, {-50, -50, 700, 1200}, {320, 120}, {0, 0, 600, 1067}, {506, 122}, {244, 242}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect2f hole = LobbyScreen::_permanent_guide_hole_rect(c.target, c.lobby);
        EXPECT_EQ(hole, c.hole);
        // The 84 limits the hand on the right: in the 600 wide lobby it stops at 600 - 84 - 10 =
        // 506. The hand is placed from the hole and the card from the hand, so a wrong hole also
        // shifts what follows.
        const Vec2f hand = LobbyScreen::_permanent_guide_hand_position(hole, 84, c.lobby);
        EXPECT_EQ(hand, c.hand);
        EXPECT_EQ(LobbyScreen::_permanent_guide_card_position(hand, c.card_min, c.lobby, 78), c.card);
    }
}

// Tries the guide's parts on a bare tree without a lobby.
class LobbyGuidePiecesTest : public main_screen_testing::MainScreenTest {
protected:
    lm::LobbySpotlightMask& mount_mask(const Rect2f& hole) {
        // The viewport has the mask's size, so pixel coordinates and mask coordinates are the
        // same.
        tree->set_viewport_size(Vec2f(200, 100));
        auto* mask = tree->root()->add(std::make_unique<lm::LobbySpotlightMask>());
        mask->set_size(Vec2f(200, 100));
        mask->set_hole_rect(hole);
        return *mask;
    }
    eng::Rgba8 pixel_over_white(int x, int y) {
        // A frame runs first so that a hole changed just before is settled when the picture is
        // made.
        frame();
        return eng::ScreenRenderer::render_to_image(*tree, eng::Color(1, 1, 1, 1)).get_pixel(x, y);
    }
};

TEST_F(LobbyGuidePiecesTest, PressesPassOnlyInsideTheStoredHoleAndOnlyTheRestIsDimmed) {
    lm::LobbySpotlightMask& mask = mount_mask(Rect2f(150, 30, 100, 40));
    // True means that the mask takes the press, false that it falls through to what lies below.
    // The hole includes its left and top edges but not its bottom one: y runs from 30 up to, but
    // not including, 70.
    EXPECT_TRUE(mask.has_point(Vec2f(10, 10)));
    EXPECT_TRUE(mask.has_point(Vec2f(149, 50)));
    EXPECT_FALSE(mask.has_point(Vec2f(150, 30)));
    EXPECT_FALSE(mask.has_point(Vec2f(199, 69)));  // the hole reaches past the mask's edge
    EXPECT_TRUE(mask.has_point(Vec2f(170, 70)));
    // Black at 0.42 over white outside the hole; the hole itself is clear.
    const eng::Rgba8 dim = pixel_over_white(10, 90);
    // 255 x (1 - 0.42) is 147.9, with some room for rounding.
    EXPECT_NEAR(dim.r, 148, 2);
    EXPECT_EQ(dim.r, dim.b);
    EXPECT_EQ(pixel_over_white(175, 50), (eng::Rgba8{255, 255, 255, 255}));
    // A hole over the whole mask dims nothing; the glow rings are cut to its edge.
    mask.set_hole_rect(Rect2f(-10, -10, 220, 120));
    EXPECT_EQ(pixel_over_white(100, 50), (eng::Rgba8{255, 255, 255, 255}));
    const eng::Rgba8 edge = pixel_over_white(0, 50);
    // The glow leaves red nearly full and lowers blue, which tells it apart from the grey dimming,
    // where both are equal.
    EXPECT_GT(edge.r, 240);
    EXPECT_LT(edge.b, edge.r);
}

// ---- The guide on the lobby ---------------------------------------------------------------------------------

TEST_F(LobbyEndlessExtrasTest, PortraitGuideLeadsFromTheSwitchToTheStartAndEndsWithTheEndlessRun) {
    // The onboarding is left pending, which is what makes the guide appear.
    unlock(3, false);
    ASSERT_TRUE(saves().permanent_onboarding_pending());
    mount(PORTRAIT);
    ASSERT_EQ(live_guides(), 1);
    EXPECT_EQ(lobby->permanent_guide_overlay()->z_index(), LobbyScreen::LAYER_PERMANENT_GUIDE);
    EXPECT_EQ(guide_title(), "切到无限模式");
    eng::Control* segment = shown("LobbyModeSegmentPermanent");
    ASSERT_NE(segment, nullptr);
    const Rect2f hole = guide_hole();
    // The expected hole comes from the segment's real rectangle, so the check holds wherever the
    // layout puts it.
    EXPECT_EQ(hole, LobbyScreen::_permanent_guide_hole_rect(segment->global_rect(), PORTRAIT));
    auto* ring = dynamic_cast<eng::Control*>(lobby->permanent_guide_overlay()->find_child("TutorialGuideRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->global_rect(), hole);

    // Outside the hole the mask takes the press: the start button does nothing.
    ASSERT_FALSE(hole.has_point(lobby->start_button()->global_rect().center()));
    click(LobbyScreen::START_BUTTON_NAME);
    EXPECT_EQ(normal_requests, 0);
    // Rebuilds keep exactly one guide.
    lobby->_create_layout();
    lobby->_create_layout();
    // Both rebuilds happened without a frame between them, so a guide left over from the first
    // would be counted here.
    frame();
    EXPECT_EQ(live_guides(), 1);

    // This press falls through the hole to the switch itself. The changed mode then moves the
    // guide on to the start button.
    click("LobbyModeSegmentPermanent");
    EXPECT_EQ(lobby->lobby_mode(), "permanent");
    EXPECT_EQ(live_guides(), 1);
    EXPECT_EQ(guide_title(), "开启无限");
    EXPECT_TRUE(guide_hole().has_point(lobby->start_button()->global_rect().center()));
    click(LobbyScreen::START_BUTTON_NAME);
    EXPECT_EQ(permanent_requests, 1);
    // Starting the endless run is what completes the onboarding, and the rebuild below shows that
    // the guide does not come back.
    EXPECT_FALSE(saves().permanent_onboarding_pending());
    EXPECT_TRUE(saves().is_permanent_onboarding_completed());
    EXPECT_EQ(live_guides(), 0);
    lobby->_create_layout();
    frame();
    EXPECT_EQ(lobby->permanent_guide_overlay(), nullptr);
}

TEST_F(LobbyEndlessExtrasTest, ATargetWithoutSizeIsTriedAgainEveryFrameUntilItHasOne) {
    unlock(3, false);
    mount(PORTRAIT);
    ASSERT_EQ(live_guides(), 1);
    // A rebuild whose first target of the name has not been laid out yet.
    lobby->_create_layout();
    // Added at index 0, it comes before the real segment in the search, so the guide finds this
    // control without a size first.
    auto* unsized = lobby->add(std::make_unique<eng::Control>("LobbyModeSegmentPermanent"), 0);
    unsized->set_anchors_and_offsets_preset(eng::LayoutPreset::TOP_LEFT);
    for (int i = 0; i < 3; ++i) {
        frame();
        // The guide must wait for the first match and not move on to the real segment of the same
        // name, which has a size.
        EXPECT_EQ(live_guides(), 0) << i;
    }
    unsized->set_position(Vec2f(200, 500));
    unsized->set_size(Vec2f(120, 40));
    frame();
    frame();
    ASSERT_EQ(live_guides(), 1);
    // The usual margins of 14 and 12: 200 - 14 = 186, 500 - 12 = 488, 120 + 28 = 148 and 40 + 24 =
    // 64.
    EXPECT_EQ(guide_hole(), Rect2f(186, 488, 148, 64));
}

TEST_F(LobbyEndlessExtrasTest, OnTheDesktopOnlyTheEndlessLevelSelectHasATarget) {
    unlock(3, false);
    // Kept on the main menu, where neither the mode switch nor the endless start is on offer.
    mount(DESKTOP, false, true);
    ASSERT_EQ(lobby->current_layout(), lm::LobbyRules::Layout::PC_MAIN_MENU);
    EXPECT_EQ(live_guides(), 0);
    // The normal level select has a start button too, but it starts the wrong mode and so gets no
    // guide.
    mount(DESKTOP);
    ASSERT_NE(shown("PCLevelSelectLayout"), nullptr);
    EXPECT_EQ(live_guides(), 0);
    mount(DESKTOP, true);
    ASSERT_EQ(live_guides(), 1);
    EXPECT_EQ(guide_title(), "开启无限");
    EXPECT_TRUE(guide_hole().has_point(lobby->start_button()->global_rect().center()));
    // Without the endless mode there is nothing to guide to.
    saves().set_feature_switches_for_tests(false, false, false);
    // The onboarding is still pending at this point; the missing guide is due to the switch alone.
    mount(PORTRAIT);
    EXPECT_EQ(live_guides(), 0);
    EXPECT_EQ(shown("LobbyModeSegmentPermanent"), nullptr);
}

TEST_F(LobbyGuidePiecesTest, TheSearchFindsTheFirstVisibleControlOfThatExactNameRootFirst) {
    auto* root = tree->root()->add(std::make_unique<eng::Control>("Target"));
    // Hidden from the start, so the search must pass over it although its name matches and it
    // comes first.
    root->add(std::make_unique<eng::Control>("Segment"))->hide();
    auto* freeing = root->add(std::make_unique<eng::Control>("__freeing_Segment"));
    auto* wanted = root->add(std::make_unique<eng::Control>("Segment"));
    auto* inside = freeing->add(std::make_unique<eng::Control>("Segment"));
    EXPECT_EQ(LobbyScreen::_find_lobby_control_by_name(root, "Target"), root);
    // The search goes down into each child before moving to the next sibling, so the Segment
    // inside the second child wins over the later third child.
    EXPECT_EQ(LobbyScreen::_find_lobby_control_by_name(root, "Segment"), inside);
    // What a rebuild throws away is hidden, and nothing under it matches.
    freeing->hide();
    EXPECT_EQ(LobbyScreen::_find_lobby_control_by_name(root, "Segment"), wanted);
    // A part of a name does not match, just as Segment did not match the longer __freeing_Segment.
    EXPECT_EQ(LobbyScreen::_find_lobby_control_by_name(root, "Segmen"), nullptr);
    EXPECT_EQ(LobbyScreen::_find_lobby_control_by_name(nullptr, "Segment"), nullptr);
}

// ---- Shots --------------------------------------------------------------------------------------------------

// The guide and the reward modal, written to build/ui_shots/lobby_endless_extras/ for looking at.
TEST_F(LobbyEndlessExtrasTest, ShotsOfTheGuideAndTheRewardModal) {
    unlock(17, false);
    // With the second milestone claimed, the modal shots show claimed and claimable rewards side
    // by side.
    ASSERT_GT(saves().claim_permanent_milestone(2), 0);
    mount(PORTRAIT);
    ASSERT_EQ(live_guides(), 1);
    write_shot("lobby_endless_extras", "portrait-guide-switch.png");
    click("LobbyModeSegmentPermanent");
    ASSERT_EQ(guide_title(), "开启无限");
    write_shot("lobby_endless_extras", "portrait-guide-start.png");
    mount(DESKTOP, true);
    ASSERT_EQ(live_guides(), 1);
    write_shot("lobby_endless_extras", "desktop-guide-start.png");

    // With the onboarding done no guide covers the lobby, so the press on the reward button below
    // gets through.
    saves().set_permanent_onboarding_completed_for_tests(true);
    for (const Vec2f viewport : {PORTRAIT, DESKTOP}) {
        mount(viewport, true);
        const std::string size = viewport.x > viewport.y ? "desktop" : "portrait";
        write_shot("lobby_endless_extras", size + "-board.png");
        click("PermanentRewardButton");
        ASSERT_NE(shown("PermanentRewardModal"), nullptr);
        write_shot("lobby_endless_extras", size + "-reward-modal.png");
    }
    // Day 4 is before the first milestone at 5 days, so the modal has nothing to claim.
    saves().set_permanent_progress_for_tests(5, 4, 880);
    mount(PORTRAIT, true);
    lobby->_open_permanent_reward_modal();
    write_shot("lobby_endless_extras", "portrait-reward-modal-empty.png");
}

// The guide on the switch and the filled modal in English and in Traditional Chinese, for looking at.
TEST_F(LobbyEndlessExtrasTest, ShotsOfTheGuideAndTheModalInOtherLanguages) {
    lm::LocalizationService words(tree.get());
    // Puts this localization service in place for as long as scope lives, so lobbies mounted below
    // take their words from it.
    eng::ServiceRegistry::Override scope(eng::ServiceRegistry::main(), lm::LocalizationService::SERVICE_NAME, words);
    for (const char* locale : {"en", "zh_TW"}) {
        SCOPED_TRACE(locale);
        words.set_preference(locale);
        // The previous locale ended with the onboarding completed; the reset makes it pending
        // again so that the guide shows.
        ASSERT_TRUE(saves().reset_local_progress_preserving_settings());
        complete_tutorial();
        unlock(17, false);
        mount(PORTRAIT);
        ASSERT_EQ(live_guides(), 1);
        write_shot("lobby_endless_extras", std::string(locale) + "-portrait-guide-switch.png");
        saves().set_permanent_onboarding_completed_for_tests(true);
        mount(PORTRAIT, true);
        write_shot("lobby_endless_extras", std::string(locale) + "-portrait-board.png");
        lobby->_open_permanent_reward_modal();
        write_shot("lobby_endless_extras", std::string(locale) + "-portrait-reward-modal.png");
    }
    // The words and the override end with this test's body, before the fixture is torn down. The
    // lobby is freed first so that it does not outlive them, and the pointer is cleared so that
    // nothing uses it afterwards.
    lobby->queue_free();
    lobby = nullptr;
    frame();
}

// ---- The English check walks the guide and the modal --------------------------------------------------------

void build_endless_extras(eng::Node& root) {
    // The walker calls this as a plain function without the fixture, so the save service comes
    // from the registry and the whole setup is repeated here.
    auto* saves = eng::find_service<lm::SaveService>();
    ASSERT_NE(saves, nullptr);
    saves->set_tutorial_completed_for_tests(true);
    saves->set_feature_switches_for_tests(true, false, true);
    ASSERT_TRUE(saves->record_field_clear_score("old_street", 3000));
    ASSERT_TRUE(saves->permanent_mode_unlocked());
    saves->set_permanent_progress_for_tests(18, 17, 880);
    // The endless level select with the guide on its start button, and one with the reward modal open.
    for (const bool modal : {false, true}) {
        LobbyScreen* lobby = root.add(std::make_unique<LobbyScreen>());
        lobby->_on_pc_permanent_menu_pressed();
        if (!modal) continue;
        lobby->_open_permanent_reward_modal();
        // A successful claim closes the modal, so it is opened again to have its texts after
        // claiming walked as well.
        lobby->_claim_all_permanent_rewards();
        lobby->_open_permanent_reward_modal();
    }
}

// The constant exists only for its initialiser, which registers the builder during static
// initialisation, before any test runs.
[[maybe_unused]] const int endless_extras_registered = EnglishUiWalker::add("lobby endless extras", build_endless_extras);

}  // namespace
