// A phase screen built on the context alone, and the rule that each request has one answerer.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/label.h"
#include "main_screen_fixture.h"
#include "sample_phase_screen.h"

namespace {

using main_screen_testing::MainScreenTest;
using main_screen_testing::SamplePhaseScreen;

int live_named(const eng::Node& root, const std::string& name) {
    int count = 0;
    for (eng::Node* child : root.children()) {
        if (!child->is_queued_for_deletion() && child->name() == name) ++count;
        count += live_named(*child, name);
    }
    return count;
}

TEST_F(MainScreenTest, AScreenOnTheContextAloneRendersOpensItsOverlayAndSurvivesTwoRebuildsInAFrame) {
    SamplePhaseScreen* sample = nullptr;
    before_mount = [&sample](lm::MainScreen& made) {
        sample = static_cast<SamplePhaseScreen*>(
            made.set_phase_screen({lm::Phase::BUY}, std::make_unique<SamplePhaseScreen>(made)));
    };
    start_run_into_view();
    ASSERT_NE(sample, nullptr);
    EXPECT_GE(sample->renders, 1);
    auto* cash = dynamic_cast<eng::Label*>(lm::ScreenContext::find_named(*screen, "SampleCash"));
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->text(), std::to_string(game().state.cash));

    // The heads-up menu button and the screen's own button reach the one answerer, the run dialogs.
    auto* menu = dynamic_cast<eng::Button*>(lm::ScreenContext::find_named(*screen, "RunHudMenuButton"));
    ASSERT_NE(menu, nullptr);
    menu->pressed.emit();
    const eng::Node* pause = lm::ScreenContext::find_named(*screen, "PauseOverlay");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->parent(), screen);
    EXPECT_EQ(dynamic_cast<const eng::Control*>(pause)->z_index(), lm::ScreenContext::LAYER_PAUSE);

    screen->refresh();
    screen->refresh();
    frame();
    EXPECT_EQ(live_named(*screen, "SampleBody"), 1);
    EXPECT_EQ(live_named(*screen, "SamplePause"), 1);
    EXPECT_EQ(live_named(*screen, "PauseOverlay"), 1);  // a rebuild keeps what was opened over it
    dynamic_cast<eng::Button*>(lm::ScreenContext::find_named(*screen, "SamplePause"))->pressed.emit();
    frame();
    EXPECT_EQ(live_named(*screen, "PauseOverlay"), 0);
}

TEST_F(MainScreenTest, ASecondAnswererOfARequestIsRefusedWhenItIsAdded) {
    mount();
    class Answering : public lm::MainScreenPart {
    public:
        explicit Answering(lm::PartRequest request) : _request(request) {}
        std::vector<lm::PartRequest> answers() const override { return {_request}; }

    private:
        lm::PartRequest _request;
    };
    // A request no wired part answers takes the first part that names it and refuses the next.
    for (size_t slot = 0; slot < lm::PART_REQUEST_COUNT; ++slot) {
        const auto request = static_cast<lm::PartRequest>(slot);
        if (screen->answerer(request)) continue;
        SCOPED_TRACE(slot);
        lm::MainScreenPart* kept = screen->add_part(std::make_unique<Answering>(request));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(screen->add_part(std::make_unique<Answering>(request)), nullptr);
        EXPECT_EQ(screen->answerer(request), kept);
        break;
    }
    // The wired run dialogs answer the pause already.
    ASSERT_NE(screen->answerer(lm::PartRequest::TOGGLE_PAUSE_OVERLAY), nullptr);
    const lm::MainScreenPart* pauser = screen->answerer(lm::PartRequest::TOGGLE_PAUSE_OVERLAY);
    EXPECT_EQ(screen->add_part(std::make_unique<Answering>(lm::PartRequest::TOGGLE_PAUSE_OVERLAY)), nullptr);
    EXPECT_EQ(screen->answerer(lm::PartRequest::TOGGLE_PAUSE_OVERLAY), pauser);
}

}  // namespace
