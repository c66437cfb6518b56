/*
 * Checks the end-of-run result at two levels. The parameterised cases call the static win and
 * field-line functions on a hand-built RunState, with no screen involved. The fixture tests bring
 * a game to its end, let a frame pass so the view catches up, then find controls by node name and
 * press buttons by emitting their signal. A builder at the end hands a given-up run's result to
 * the English UI walker.
 */
#include "ui/trading/result_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "data/run_state.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "tests/ui/main_screen_fixture.h"
#include "trading_day_play.h"
#include "ui/services/english_ui_walker.h"

namespace {

using lm::Phase;
using lm::ResultScreen;
using main_screen_testing::MainScreenTest;

struct OutcomeCase {
    const char* what;
    bool finished;
    int64_t day;
    int64_t cash;
    double mult;
    bool win;
    const char* line;
};

class ResultOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(ResultOutcome, WinAndFieldLine) {
    const OutcomeCase& c = GetParam();
    lm::RunState state;
    state.field = eng::Json{{"name", "老街"}, {"mult", c.mult}, {"economy", {{"max_days", 6}}}};
    state.is_finished = c.finished;
    state.day = c.day;
    state.cash = c.cash;
    // The computed verdict also picks the wording below: a win names the day with 安全交租, a loss
    // shows 走完 with the day over max_days.
    const bool win = ResultScreen::is_win(state);
    EXPECT_EQ(win, c.win) << c.what;
    EXPECT_EQ(ResultScreen::field_line(state, state.field, win), c.line) << c.what;
}

// A win needs both the finished flag and no debt: day 6 with 900 cash is still a loss when the run
// was not finished, and so is a finished run at -1. The multiplier prints as a whole number, so
// 1.5 reads x1.
INSTANTIATE_TEST_SUITE_P(
    Runs, ResultOutcome,
    ::testing::Values(OutcomeCase{"settled", true, 6, 900, 2.0, true, "老街 x2 · 第 6 天 安全交租"},
                      OutcomeCase{"given up on the last day", false, 6, 900, 2.0, false, "老街 x2 · 走完 6/6 天"},
                      OutcomeCase{"given up on day 3", false, 3, 120, 1.0, false, "老街 x1 · 走完 3/6 天"},
                      OutcomeCase{"a fraction is cut off", true, 6, 10, 1.5, true, "老街 x1 · 第 6 天 安全交租"},
                      OutcomeCase{"in debt", true, 6, -1, 1.0, false, "老街 x1 · 走完 6/6 天"}));

// The day, the multiplier and the win are all supplied, so the missing name alone is what leaves
// the line empty.
TEST(ResultFieldLine, EmptyWithoutAFieldName) {
    lm::RunState state;
    state.day = 6;
    EXPECT_EQ(ResultScreen::field_line(state, eng::Json{{"mult", 3}}, true), "");
}

class ResultScreenTest : public MainScreenTest {
protected:
    // Gives null both when no control has the name and when it has another type than T.
    template <typename T = eng::Control>
    T* named(const std::string& name) const {
        return dynamic_cast<T*>(lm::ScreenContext::find_named(*screen, name));
    }
    std::string label_text(const std::string& name) const {
        auto* label = named<eng::Label>(name);
        // The fallback text turns a missing label into a readable mismatch instead of a null
        // dereference.
        return label ? label->text() : "<none>";
    }
};

TEST_F(ResultScreenTest, AGiveUpMidRunShowsTheLossAndBothWaysOn) {
    start_run_into_view();
    // The day is written straight into the state rather than played; the 3/6 checked below comes
    // from it.
    game().state.day = 3;
    game().forfeit_run();
    frame();
    ASSERT_EQ(game().phase, Phase::RESULT);
    EXPECT_NE(named("ResultHeroLost"), nullptr);
    EXPECT_EQ(label_text("ResultHeroTitle"), "暂时收手 .");
    EXPECT_NE(label_text("ResultFieldLine").find("走完 3/6 天"), std::string::npos);
    EXPECT_EQ(label_text("ResultFinalScore"), std::to_string(game().state.final_score));
    EXPECT_NE(named("ResultMultiplierLine"), nullptr);
    // The meta system is off: only the two ways on.
    EXPECT_EQ(named("ResultPCEndingsButton"), nullptr);
    auto* restart = named<eng::Button>("ResultPCRestartButton");
    ASSERT_NE(restart, nullptr);
    ASSERT_NE(named("ResultPCReturnLobbyButton"), nullptr);
    EXPECT_EQ(named<eng::Button>("ResultPCReturnLobbyButton")->text(), "回大厅  · 换个场地");
    // Emitting the signal runs the button's handlers without any pointer input. The day going from
    // 3 back to 1 shows that a new run began.
    restart->pressed.emit();
    frame();
    EXPECT_EQ(game().phase, Phase::BUY);
    EXPECT_EQ(game().state.day, 1);
}

TEST_F(ResultScreenTest, TheTutorialEndShowsOnlyTheWayToTheLobby) {
    // A first-time player's tutorial day, paid off.
    mount();
    ASSERT_TRUE(frames_until_screen("run"));
    ASSERT_TRUE(game().tutorial_run_active);
    game().finish_processing();
    game().continue_phase();
    ASSERT_EQ(game().phase, Phase::RENT);
    // Exactly the rent due, so the payment goes through whatever the day earned.
    game().state.cash = game().rent_due_after_discount();
    ASSERT_TRUE(game().pay_rent());
    frame();
    ASSERT_TRUE(game().tutorial_result_active);
    ASSERT_NE(named("ResultTutorialCard"), nullptr);
    EXPECT_EQ(named("ResultScoreCard"), nullptr);
    EXPECT_EQ(named("ResultPCRestartButton"), nullptr);
    auto* lobby = named<eng::Button>("ResultTutorialLobbyButton");
    ASSERT_NE(lobby, nullptr);
    lobby->pressed.emit();
    frame();
    EXPECT_TRUE(game().in_lobby);
}

}  // namespace

namespace {

// ---- The English check walks a given-up run's result ---------------------------------------------------

void build_result_phase(eng::Node& root) {
    auto* game = eng::find_service<lm::GameService>();
    auto* saves = eng::find_service<lm::SaveService>();
    ASSERT_TRUE(game && saves);
    // The order matters: a run must exist before it can be given up, and giving up before mounting
    // makes the view open on the result.
    trading_testing::start_returning_run(*game, *saves, 5);
    game->forfeit_run();
    trading_testing::mount_run_view(root);
}

// Initializing this constant makes the registration call; its value is not read here, hence
// maybe_unused.
[[maybe_unused]] const int result_phase_registered = presentation_testing::EnglishUiWalker::add("result phase", build_result_phase);

}  // namespace
