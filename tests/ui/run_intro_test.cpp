/*
 * Drives the real main screen frame by frame and checks the intro card that stands between the
 * start of a run and the run itself. The fixture supplies the screen, the game service and the
 * saves; the helpers read the card by node name, and a test compares that text with the game's
 * state. Control goes from the lobby's start or continue button, a restart or a first mount,
 * through a route that shows the intro, to its dismissal into the run. The later tests cover the
 * ways round that path: leaving early, restarting, continuing a save and unusual field records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/ui/label.h"
#include "main_screen_fixture.h"
#include "systems/runtime/permanent_mode_config.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/run_intro_screen.h"

namespace {

using main_screen_testing::MainScreenTest;
using main_screen_testing::RecordingPart;

class RunIntroTest : public MainScreenTest {
protected:
    eng::Control* fill() const { return dynamic_cast<eng::Control*>(lm::MainScreen::find_named(*screen, "RunIntroBarFill")); }
    std::string label(const char* name) const {
        auto* l = dynamic_cast<eng::Label*>(lm::MainScreen::find_named(*screen, name));
        return l ? l->text() : std::string("<none>");
    }
    // The value of each opening-figure chip, left to right.
    std::vector<std::string> chip_values() const {
        std::vector<std::string> values;
        eng::Node* chips = lm::MainScreen::find_named(*screen, "RunIntroChips");
        if (!chips) return values;
        for (eng::Node* chip : chips->children()) {
            eng::Node* line = chip->child(0) ? chip->child(0)->child(1) : nullptr;
            auto* value = line ? dynamic_cast<eng::Label*>(line->child(1)) : nullptr;
            values.push_back(value ? value->text() : std::string("<none>"));
        }
        return values;
    }
    // The lobby's start pressed, then the frame in which routing mounts the intro.
    void press_start() {
        complete_tutorial();
        mount();
        ASSERT_EQ(screen->shown_screen(), "lobby");
        open_level_select();
        // Emitting the signal stands in for a click. The screen is checked only after the next
        // frame, because routing happens there and not inside the emit.
        screen->lobby()->start_button()->pressed.emit();
        frame();
        ASSERT_EQ(screen->shown_screen(), "intro");
    }
};

TEST_F(RunIntroTest, StaysAtLeast900msWithItsBarFollowingTheLoadThenOpensForOneFrame) {
    press_start();
    // The fallbacks -1 and true are the opposite of what is expected, so a record that lacks
    // either key fails here too.
    EXPECT_EQ(game().state.field.value("entry_paid_diamonds", -1), 0);
    EXPECT_FALSE(game().state.field.value("entry_waived", true));
    EXPECT_EQ(label("RunIntroFieldName"), "老街口");
    EXPECT_EQ(label("RunIntroDayLine"), "第 1 天  ·  共 6 天");
    EXPECT_EQ(label("RunIntroFlavor"), "老街口人来人往 · 熟客多 · 看你能不能压住价");
    const int64_t load_start = eng::Clock::ticks_msec();  // the load starts at the end of the mount frame
    bool saw_service_stage = false;
    int ready_frames = 0;
    double last_ratio = 0.0;
    while (screen->shown_screen() == "intro") {
        ASSERT_LT(eng::Clock::ticks_msec() - load_start, 3000) << "the intro never closed";
        frame();
        // The frame just run may have closed the intro, and then the card's nodes can no longer be
        // looked up, so this check comes before any of them is read.
        if (screen->shown_screen() != "intro") break;
        eng::Control* bar = fill();
        ASSERT_NE(bar, nullptr);
        // The filled part of the bar is its right anchor, from 0 to 1. A ratio of 0.426 must read
        // "43%", since the label is compared with the rounded value.
        const double ratio = bar->anchor(eng::SIDE_RIGHT);
        EXPECT_GE(ratio, last_ratio - 1e-6) << "the bar never goes back";
        last_ratio = ratio;
        EXPECT_EQ(label("RunIntroPercent"), eng::Log::format("%d%%", static_cast<int>(std::lround(ratio * 100.0))));
        const std::string status = label("RunIntroStatus");
        // Three states are told apart: the day still loading, the card ready to close, and a
        // finished load that is being held until the minimum time is over.
        if (game().day_assets_loading) {
            // While the day loads, the card shows the service's own stage and fraction.
            EXPECT_EQ(status, game().day_assets_status);
            EXPECT_NEAR(ratio, game().day_assets_progress, 1e-6);
            saw_service_stage = true;
        } else if (status == lm::RunIntroScreen::READY_STATUS) {
            ++ready_frames;
            EXPECT_GE(eng::Clock::ticks_msec() - load_start, lm::RunIntroScreen::MIN_LOADING_MSEC);
            EXPECT_DOUBLE_EQ(ratio, 1.0);
        } else {
            EXPECT_EQ(status, lm::RunIntroScreen::LOADING_STATUS);
        }
    }
    // The checks in the loading branch run only if a frame lands in it, so this makes sure that at
    // least one did.
    EXPECT_TRUE(saw_service_stage);
    EXPECT_EQ(ready_frames, 1);
    EXPECT_GE(eng::Clock::ticks_msec() - load_start, lm::RunIntroScreen::MIN_LOADING_MSEC);
    EXPECT_EQ(screen->shown_screen(), "run");
    EXPECT_TRUE(screen->intro_shown_this_run());
    EXPECT_TRUE(game().day_assets_are_ready);
}

TEST_F(RunIntroTest, AReadyDayFillsItsBarWithTheTimeHeldAndStillHolds) {
    complete_tutorial();
    game().start_new_run(9);  // prepared at once, as a restart is
    mount();
    ASSERT_EQ(screen->shown_screen(), "intro");
    frame();
    EXPECT_NE(label("RunIntroPercent"), "100%");
    EXPECT_EQ(label("RunIntroStatus"), lm::RunIntroScreen::LOADING_STATUS);
    // With the 900 ms of the first test's name, 400 ms fill about 0.44 of the bar and 800 ms about
    // 0.89. The wide bounds leave room for frame steps, and the last wait carries the total past
    // 900.
    frames_for(400);
    const double halfway = fill()->anchor(eng::SIDE_RIGHT);
    EXPECT_GT(halfway, 0.3);
    EXPECT_LT(halfway, 0.7);
    frames_for(400);
    EXPECT_EQ(screen->shown_screen(), "intro");
    EXPECT_NE(label("RunIntroPercent"), "100%");
    ASSERT_TRUE(frames_until_screen("run", 400));
}

TEST_F(RunIntroTest, TheTutorialCardShowsItsOneDayAndItsOwnRent) {
    mount();  // a first-time player goes straight into the tutorial's intro
    ASSERT_EQ(screen->shown_screen(), "intro");
    ASSERT_TRUE(game().tutorial_run_active);
    EXPECT_EQ(label("RunIntroDayLine"), "第 1 天  ·  共 1 天");
    // The chips are read as cash, then rent. The rent is compared with 200 both on the card and in
    // the service, so neither can drift alone.
    const std::vector<std::string> figures = chip_values();
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0], std::to_string(game().state.cash));
    EXPECT_EQ(figures[1], "200");
    EXPECT_EQ(game().rent_due_after_discount(), 200);
    EXPECT_NE(label("RunIntroPercent"), "100%");
}

TEST_F(RunIntroTest, AStaleLoadNeverReachesTheCardNorDismissesAfterARoute) {
    // Counted before the intro exists, so the test depends only on the one connection the intro
    // adds and later drops, not on how many others listen.
    const size_t listeners = game().day_assets_progress_changed.connection_count();
    press_start();
    frame();  // the load is running
    EXPECT_TRUE(screen->intro_loading_active());
    EXPECT_EQ(game().day_assets_progress_changed.connection_count(), listeners + 1);
    game().enter_lobby();
    screen->_route();
    ASSERT_EQ(screen->shown_screen(), "lobby");
    EXPECT_FALSE(screen->intro_loading_active());
    EXPECT_EQ(game().day_assets_progress_changed.connection_count(), listeners);
    lm::LobbyScreen* lobby = screen->lobby();
    // The screen takes ownership of the part and the test keeps a plain pointer to it. Added after
    // the route to the lobby, it counts only later routes, so a dismissal by the abandoned load
    // would show as 1.
    auto* part = static_cast<RecordingPart*>(screen->add_part(std::make_unique<RecordingPart>()));
    frames_for(2000);
    EXPECT_EQ(screen->lobby(), lobby);
    EXPECT_EQ(part->routes, 0);
}

TEST_F(RunIntroTest, ARouteIntoANewIntroLeavesOnlyTheNewLoadToDismiss) {
    press_start();
    frame();
    auto* part = static_cast<RecordingPart*>(screen->add_part(std::make_unique<RecordingPart>()));
    // The debug button's tutorial restart routes over the running intro into the tutorial's intro.
    screen->_restart_tutorial_from_debug();
    ASSERT_EQ(screen->shown_screen(), "intro");
    EXPECT_TRUE(game().tutorial_run_active);
    ASSERT_TRUE(frames_until_screen("run"));
    // The extra time lets a dismissal left over from the first load show itself; the count would
    // then be 3 instead of 2.
    frames_for(1500);
    EXPECT_EQ(part->routes, 2);  // the restart, then one dismissal
    EXPECT_EQ(screen->shown_screen(), "run");
}

TEST_F(RunIntroTest, ContinueSkipsTheIntroOnlyWhenTheDayWasSaved) {
    complete_tutorial();
    struct Case {
        const char* name;
        bool day_saved;
        const char* first_screen;
    };
    for (const Case& c : {Case{"day state saved", true, "run"}, Case{"run shell only", false, "intro"}}) {
        SCOPED_TRACE(c.name);
        if (c.day_saved) {
            game().start_new_run(21);
        } else {
            game().begin_new_run_loading(21, lm::LobbyScreen::start_request_field());
        }
        // Noted before the run is left, so that the continued run can be compared with it
        // whichever way it was stored.
        const int64_t cash = game().state.cash;
        game().enter_lobby();
        mount();
        open_level_select();
        ASSERT_NE(screen->lobby()->continue_button(), nullptr);
        screen->lobby()->continue_button()->pressed.emit();
        frame();
        EXPECT_EQ(screen->shown_screen(), c.first_screen);
        ASSERT_TRUE(frames_until_screen("run"));
        EXPECT_EQ(game().state.day, 1);
        EXPECT_EQ(game().state.cash, cash);
        // The screen is deleted in the frame after queue_free, and the pointer is cleared because
        // the next case mounts a new one. The save goes too, or the next case would begin with
        // this one's.
        screen->queue_free();
        frame();
        screen = nullptr;
        game().enter_lobby();
        saves().delete_save();
    }
}

TEST_F(RunIntroTest, ContinuingAnUnreadableSaveReturnsToTheLobbyWithANote) {
    complete_tutorial();
    mount();
    // The broken file is written after the lobby was mounted, and the handler is called directly,
    // so the test does not depend on the lobby offering a continue button.
    ASSERT_TRUE(eng::FileSystem::atomic_write(lm::SaveService::run_save_file(), "{ not a save"));
    screen->_on_lobby_continue_requested();
    frame();
    ASSERT_EQ(screen->shown_screen(), "lobby");
    EXPECT_EQ(screen->lobby()->status_text(), "存档无法读取");
    EXPECT_TRUE(game().in_lobby);
}

TEST_F(RunIntroTest, FieldCardByFieldRecord) {
    complete_tutorial();
    struct Case {
        const char* name;
        eng::Json field;
        const char* title;
        const char* day_line;
        const char* flavour;
    };
    const Case cases[] = {
        {"no id: its multiplier names it", eng::Json{{"name", "新摊"}, {"mult", 3}}, "新摊", "第 1 天  ·  共 12 天",
         "开摊闯一闯 · 看本事吃饭"},
        {"endless mode", lm::PermanentModeConfig::permanent_field(), "", "第 1 天  ·  无限经营", "开摊闯一闯 · 看本事吃饭"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().start_new_run(5, c.field);
        mount();
        ASSERT_EQ(screen->shown_screen(), "intro");
        // An empty title means that the case makes no claim about the name.
        if (*c.title) {
            EXPECT_EQ(label("RunIntroFieldName"), c.title);
        }
        EXPECT_EQ(label("RunIntroDayLine"), c.day_line);
        EXPECT_EQ(label("RunIntroFlavor"), c.flavour);
        screen->queue_free();
        frame();
        screen = nullptr;
    }
    EXPECT_EQ(lm::RunIntroScreen::field_flavor("1x"), "刚租了个小摊位 · 街上还没什么人 · 慢慢练手吧");
    // A multiplier name and a field id can lead to the same flavour text, here "2x" and
    // "old_street".
    EXPECT_EQ(lm::RunIntroScreen::field_flavor("2x"), lm::RunIntroScreen::field_flavor("old_street"));
}

}  // namespace
