// The rules help popup: its sections and numbered lines, the title separator by locale, the card's frame
// on wide and narrow windows, closing once, and drag-to-scroll (a short or sideways drag is a tap, a
// long one scrolls within the content and its release presses nothing).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/platform/os.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scene_tree.h"
#include "services/logic_services.h"
#include "services/save_service.h"
#include "support/test_support.h"
#include "ui/modals/tutorial_help_popup.h"
#include "ui/services/localization_service.h"
#include "ui/visual/popup_corner_close_hit.h"
#include "ui/visual/popup_style.h"

namespace {

using lm::TutorialHelpPopup;

// The fixture installs the logic services without the presentation ones, so a test that needs
// translation brings its own localization service. A test opens the popup, steps frames by hand
// and sends pointer events through press(), move() and release(), then reads the text with
// sections(), the layout with find() and the number of closed signals in closes. The popup belongs
// to the tree, and the popup pointer follows the latest one opened.
class HelpPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
        eng::Scheduler::main().set_loop_running(true);
        _previous_user_dir = eng::FileSystem::user_data_dir();
        eng::FileSystem::set_user_data_dir_for_tests(user.path());
        eng::OS::set_locale_for_tests(std::string());
        tree = std::make_unique<eng::SceneTree>(eng::Scheduler::main());
        tree->set_viewport_size(eng::Vec2f(1280, 720));
        ASSERT_TRUE(lm::LogicServices::install());
    }
    void TearDown() override {
        // Cleared before the tree, which owns the popup. The tree in turn goes before the registry
        // and scheduler it was built on are emptied.
        popup = nullptr;
        tree.reset();
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
        eng::OS::set_locale_for_tests(std::nullopt);
        eng::FileSystem::set_user_data_dir_for_tests(_previous_user_dir);
    }

    // The mode and the closed handler are set before the popup enters the tree, because its
    // content is built by the end of the frame that follows.
    TutorialHelpPopup& open(bool permanent = false) {
        auto made = std::make_unique<TutorialHelpPopup>();
        made->set_permanent_mode(permanent);
        made->closed.connect([this] { ++closes; });
        popup = tree->root()->add(std::move(made));
        frame();
        return *popup;
    }
    void frame() {
        clock.advance_msec(16);
        tree->run_frame();
    }
    void press(eng::Vec2f at) {
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, at, eng::MOUSE_MASK_LEFT));
        frame();
    }
    void move(eng::Vec2f from, eng::Vec2f to) {
        // A motion event carries both the new position and the step from the last one. The popup
        // scrolls by these steps, so from must be where the previous event ended.
        tree->push_input(eng::InputEvent::mouse_motion(to, to - from, eng::MOUSE_MASK_LEFT));
        frame();
    }
    void release(eng::Vec2f at) {
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at));
        frame();
    }
    // The section panels in order, each with its numbered lines' texts.
    std::vector<std::vector<std::string>> sections() const {
        std::vector<std::vector<std::string>> out;
        std::function<void(eng::Node&)> walk = [&](eng::Node& n) {
            // The walk is depth first, so a section panel opens a new list and the lines found
            // after it go into that list. Rich text met before the first panel is ignored.
            if (n.name() == "TutorialHelpSection") out.emplace_back();
            if (auto* line = dynamic_cast<eng::RichTextLabel*>(&n); line && !out.empty()) {
                // Line names are numbered from 1 within each section: the second line of any
                // section must be "TutorialHelpLine2".
                EXPECT_EQ(line->name(), "TutorialHelpLine" + std::to_string(out.back().size() + 1));
                out.back().push_back(line->get_parsed_text());
            }
            for (eng::Node* c : n.children()) walk(*c);
        };
        walk(*popup);
        return out;
    }
    eng::Control* find(const std::string& name) const {
        std::function<eng::Control*(eng::Node&)> walk = [&](eng::Node& n) -> eng::Control* {
            for (eng::Node* c : n.children()) {
                // Nodes already queued for deletion do not count as a match, so after a close this
                // gives null for the popup even if it has not been freed yet.
                if (c->name() == name && !c->is_queued_for_deletion()) return dynamic_cast<eng::Control*>(c);
                if (eng::Control* found = walk(*c)) return found;
            }
            return nullptr;
        };
        return walk(*tree->root());
    }

    testing_support::TempDir user;
    eng::ManualClock clock{1000000};
    std::unique_ptr<eng::SceneTree> tree;
    TutorialHelpPopup* popup = nullptr;
    int closes = 0;

private:
    std::string _previous_user_dir;
};

TEST_F(HelpPopupTest, NormalHelpHasThreeSectionsOfThreeFourAndFourLinesBuiltAtTheEndOfTheFrame) {
    // Built by hand instead of through open(), which runs a frame and would hide the state before
    // the content exists.
    auto made = std::make_unique<TutorialHelpPopup>();
    TutorialHelpPopup* p = tree->root()->add(std::move(made));
    EXPECT_FALSE(p->is_built());
    popup = p;
    frame();
    EXPECT_TRUE(p->is_built());
    EXPECT_EQ(p->z_index(), TutorialHelpPopup::POPUP_Z);
    const auto found = sections();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].size(), 3u);
    EXPECT_EQ(found[1].size(), 4u);
    EXPECT_EQ(found[2].size(), 4u);
    // rfind with position 0 can match only at the start of the string, so a result of 0 means
    // "begins with".
    EXPECT_EQ(found[0][0].rfind("① 开料：", 0), 0u) << found[0][0];
    EXPECT_EQ(found[2][3].rfind("④ Demo 范围：", 0), 0u) << found[2][3];
    EXPECT_NE(found[0][0].find("鉴石灯"), std::string::npos);
}

TEST_F(HelpPopupTest, EndlessHelpOnlyWhileTheModeIsSwitchedOn) {
    // Asking for the endless help is not enough: with the feature switch off the popup falls back
    // to the three normal sections.
    open(true);
    EXPECT_EQ(sections().size(), 3u);  // switched off: the normal help
    EXPECT_EQ(sections()[0][0].rfind("① 开料", 0), 0u);
    // The first popup is closed and given a frame to go before the second opens; open() then
    // points popup at the new one, which sections() walks.
    popup->close();
    frame();
    // Switched on before the next open(), since the sections are chosen when a popup is built.
    eng::find_service<lm::SaveService>()->set_feature_switches_for_tests(true, false, false);
    open(true);
    const auto found = sections();
    ASSERT_EQ(found.size(), 2u);  // no board section without the leaderboard surface
    EXPECT_EQ(found[0].size(), 3u);
    EXPECT_EQ(found[1].size(), 3u);
    EXPECT_EQ(found[0][0].rfind("① 无限模式现金", 0), 0u);
}

TEST_F(HelpPopupTest, LineTitleSeparatorFollowsTheLocale) {
    EXPECT_EQ(TutorialHelpPopup::title_separator("en"), ": ");
    EXPECT_EQ(TutorialHelpPopup::title_separator("en_US"), ": ");
    // Both Chinese locales use the full-width colon, which needs no space after it; the English
    // ones use an ASCII colon and a space.
    EXPECT_EQ(TutorialHelpPopup::title_separator("zh_CN"), "：");
    EXPECT_EQ(TutorialHelpPopup::title_separator("zh_TW"), "：");
    EXPECT_EQ(TutorialHelpPopup::number_marker(1), "①");
    EXPECT_EQ(TutorialHelpPopup::number_marker(4), "④");
    // Circled digits are checked for 1 and 4, and 5 already falls back to a plain "5.".
    EXPECT_EQ(TutorialHelpPopup::number_marker(5), "5.");

    // In English the whole help reads in English, each title followed by ": ".
    eng::find_service<lm::SaveService>()->set_language_preference("en");
    // The language preference is stored before this service is made, as nothing here tells it of a
    // later change. The override puts it in the registry for the rest of the test and is undone
    // before the service is destroyed.
    lm::LocalizationService localization(nullptr);
    eng::ServiceRegistry::Override scope(eng::ServiceRegistry::main(), lm::LocalizationService::SERVICE_NAME,
                                         localization);
    open();
    for (const auto& section : sections()) {
        for (const std::string& line : section) {
            // Both directions matter: the ASCII separator has to be there and the full-width one
            // must be gone, which also catches a line left in Chinese.
            EXPECT_NE(line.find(": "), std::string::npos) << line;
            EXPECT_EQ(line.find("："), std::string::npos) << line;
        }
    }
    // The blanks around a segment are kept and just the text between them is translated, so joined
    // segments do not run together. A segment of blanks alone comes back unchanged.
    EXPECT_EQ(TutorialHelpPopup::translate_segment(" 租金 "), " " + lm::LocalizationService::translate("租金") + " ");
    EXPECT_EQ(TutorialHelpPopup::translate_segment("   "), "   ");
}

TEST_F(HelpPopupTest, CardIsCentredOnAWideWindowAndProportionalOnANarrowOne) {
    struct Case {
        eng::Vec2f viewport;
        bool centred;
    };
    // The centred layout needs both enough width and a window that is not upright: 999x720 is
    // wider than tall but too narrow, while 1100x1200 is wide enough but taller than wide.
    const Case cases[] = {{{1280, 720}, true}, {{999, 720}, false}, {{600, 1067}, false}, {{1100, 1200}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewport.x << "x" << c.viewport.y);
        // Set before open(), so the card is laid out for this size from its first frame.
        tree->set_viewport_size(c.viewport);
        open();
        const eng::Rect2f card = find("TutorialHelpCard")->global_rect();
        if (c.centred) {
            // The expected width comes from the shared style rule, so this checks that the card
            // follows it. The height is a plain share: for 720 the card starts at 43.2 and is
            // 633.6 high.
            EXPECT_NEAR(card.size.x, lm::PopupStyle::adaptive_center_width_for(c.viewport, 552, 820, 900), 0.5f);
            EXPECT_NEAR(card.center().x, c.viewport.x / 2, 0.5f);
            EXPECT_NEAR(card.position.y, c.viewport.y * 0.06f, 0.5f);
            EXPECT_NEAR(card.size.y, c.viewport.y * 0.88f, 0.5f);
        } else {
            // At 600x1067 this puts the card at x 24 with width 552, and at y 37.3 with height
            // 949.6.
            EXPECT_NEAR(card.position.x, c.viewport.x * 0.04f, 0.5f);
            EXPECT_NEAR(card.size.x, c.viewport.x * 0.92f, 0.5f);
            EXPECT_NEAR(card.position.y, c.viewport.y * 0.035f, 0.5f);
            EXPECT_NEAR(card.size.y, c.viewport.y * 0.89f, 0.5f);
        }
        popup->close();
        frame();
    }
}

TEST_F(HelpPopupTest, ConfirmOrCornerCloseEmitsClosedOnceAndRemovesThePopup) {
    // Both buttons must behave alike, so each gets a fresh popup and a count set back to zero.
    for (const std::string way : {"TutorialHelpClose", lm::PopupCornerCloseHit::NODE_NAME}) {
        SCOPED_TRACE(way);
        closes = 0;
        open();
        eng::Control* button = find(way);
        ASSERT_NE(button, nullptr);
        const eng::Vec2f at = button->global_rect().center();
        press(at);
        release(at);  // the frame also frees the closed popup
        EXPECT_EQ(closes, 1);
        frame();
        EXPECT_EQ(find("TutorialHelpPopup"), nullptr);
    }
    // A second close before the popup is freed does nothing.
    closes = 0;
    open();
    // Two closes with no frame between them: the popup still exists at the second call, so it has
    // to remember that it is closing.
    popup->close();
    popup->close();
    EXPECT_EQ(closes, 1);
    frame();
    EXPECT_EQ(find("TutorialHelpPopup"), nullptr);
}

TEST_F(HelpPopupTest, DragsScrollOnlyPastTheThresholdAndMostlyUpOrDown) {
    // A narrow window makes the text wrap into more lines, so the content is taller than its area
    // and there is something to scroll.
    tree->set_viewport_size(eng::Vec2f(600, 1067));
    open();
    eng::ScrollContainer* scroll = popup->scroll();
    frame();
    ASSERT_GT(scroll->v_scroll_max(), 40) << "the help must be taller than its area for this test";
    std::vector<bool> release_consumed;
    // Notes, for each release that reaches the scroll area, whether it has already been accepted.
    // An accepted release ends a drag; one that is not accepted is still a tap.
    scroll->gui_input.connect([&](const eng::InputEvent& e) {
        if (e.is_primary_release()) release_consumed.push_back(tree->input().is_event_accepted());
    });
    const eng::Vec2f start = scroll->global_rect().center();
    // Each travel is sent as two equal steps. For (0, -10) the first step reaches 5, still under
    // the threshold, and scrolls nothing; the second brings the total to 10, starts the drag and
    // scrolls by its own 5, so the result is 5 and not 10.
    struct Case {
        eng::Vec2f travel;
        int scrolled;
        bool consumed;
    };
    // Upward travel scrolls down the content; steps come from the pointer's motion.
    const Case cases[] = {
        {{0, -5}, 0, false},   // under the threshold: a tap
        {{0, -10}, 5, true},   // started by the second step, which scrolls by its own motion
        {{-30, -12}, 0, false},  // more sideways than up or down
        {{0, 10}, 0, true},    // already at the top: clamped at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.travel.x << "," << c.travel.y);
        // Every case starts from the top with an empty record, so no scroll or release carries
        // over from the one before.
        scroll->set_v_scroll(0);
        release_consumed.clear();
        press(start);
        const eng::Vec2f half = start + c.travel * 0.5f;
        move(start, half);
        move(half, start + c.travel);
        EXPECT_EQ(scroll->v_scroll(), c.scrolled);
        release(start + c.travel);
        // Exactly one release must have arrived; this also guards the index on the next line.
        ASSERT_EQ(release_consumed.size(), 1u);
        EXPECT_EQ(release_consumed[0], c.consumed);
    }
    // Never past the end of the content.
    scroll->set_v_scroll(scroll->v_scroll_max() - 3);
    press(start);
    move(start, start + eng::Vec2f(0, -50));
    EXPECT_EQ(scroll->v_scroll(), scroll->v_scroll_max());
    release(start + eng::Vec2f(0, -50));
    // None of the drags or the tap in this test may have closed the popup.
    EXPECT_EQ(closes, 0);
}

TEST_F(HelpPopupTest, DragReleasedOverTheConfirmButtonDoesNotClose) {
    tree->set_viewport_size(eng::Vec2f(600, 1067));
    open();
    frame();
    eng::ScrollContainer* scroll = popup->scroll();
    // Starts at the end because this drag goes down towards the button, which scrolls back up;
    // from the top it would be clamped at 0 and nothing would show that a drag took place.
    scroll->set_v_scroll(scroll->v_scroll_max());
    const eng::Vec2f start = scroll->global_rect().center();
    const eng::Vec2f over_button = find("TutorialHelpClose")->global_rect().center();
    press(start);
    move(start, over_button);
    release(over_button);
    EXPECT_EQ(closes, 0);
    // Shows that the gesture really scrolled, so the missing close is due to the drag and not to
    // input that never arrived.
    EXPECT_LT(scroll->v_scroll(), scroll->v_scroll_max());
}

}  // namespace
