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

    // The heads-up menu button and the screen's own button reach the one answerer.
    auto* menu = dynamic_cast<eng::Button*>(lm::ScreenContext::find_named(*screen, "RunHudMenuButton"));
    ASSERT_NE(menu, nullptr);
    menu->pressed.emit();
    ASSERT_NE(sample->overlay(), nullptr);
    EXPECT_EQ(sample->overlay()->parent(), screen);
    EXPECT_EQ(sample->overlay()->z_index(), lm::ScreenContext::LAYER_PAUSE);

    screen->refresh();
    screen->refresh();
    frame();
    EXPECT_EQ(live_named(*screen, "SampleBody"), 1);
    EXPECT_EQ(live_named(*screen, "SamplePause"), 1);
    ASSERT_NE(sample->overlay(), nullptr);  // a rebuild keeps what the screen opened over it
    dynamic_cast<eng::Button*>(lm::ScreenContext::find_named(*screen, "SamplePause"))->pressed.emit();
    EXPECT_EQ(sample->overlay(), nullptr);
}

TEST_F(MainScreenTest, ASecondAnswererOfARequestIsRefusedWhenItIsAdded) {
    mount();
    class Pauser : public lm::MainScreenPart {
    public:
        explicit Pauser(int& count) : _count(count) {}
        std::vector<lm::PartRequest> answers() const override { return {lm::PartRequest::TOGGLE_PAUSE_OVERLAY}; }
        void toggle_pause_overlay() override { ++_count; }

    private:
        int& _count;
    };
    int first = 0;
    int second = 0;
    lm::MainScreenPart* kept = screen->add_part(std::make_unique<Pauser>(first));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(screen->add_part(std::make_unique<Pauser>(second)), nullptr);
    EXPECT_EQ(screen->answerer(lm::PartRequest::TOGGLE_PAUSE_OVERLAY), kept);
    screen->toggle_pause_overlay();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // A request nobody answers does nothing.
    EXPECT_EQ(screen->answerer(lm::PartRequest::OPEN_LOUPE_CARD), nullptr);
    screen->open_loupe_card(0);
    EXPECT_FALSE(screen->is_finish_processing_confirm_open());
}

}  // namespace
