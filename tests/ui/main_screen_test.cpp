/*
 * Drives a real main screen in the fixture's scene tree and checks which view it shows, what it
 * rebuilds and in which frame. Tests act through the screen's own methods, through emitted button
 * signals or through the game service, and then run frames by hand, because rebuilds and deletions
 * land at the end of a frame. Checks placed before the next frame therefore pin what happens at
 * once, and checks after it pin the deferred part. The services, tree and user folder are shared
 * by everything inside one test, so a test that mounts several screens must free each one and undo
 * its run state itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/os.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/label.h"
#include "main_screen_fixture.h"
#include "platform/host_object_node.h"
#include "platform/platform_service.h"
#include "services/build_profile_switches.h"
#include "render/jade_spawner.h"
#include "support/platform/fake_ad_host.h"
#include "support/platform/fake_platform_environment.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/runtime_cache_release.h"
#include "systems/runtime/tutorial_stones.h"
#include "debug/debug_tools_part.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/modals/tutorial_help_popup.h"
#include "ui/overlays/sale_coin_flight.h"
#include "ui/processing/processing_collector_bids.h"
#include "ui/services/english_ui_walker.h"
#include "ui/stone_market_preview_texture.h"

namespace {

using main_screen_testing::MainScreenTest;
using main_screen_testing::RecordingPart;

// ---- Routing --------------------------------------------------------------------------------------

TEST_F(MainScreenTest, FreshPlayerGoesStraightIntoTheTutorialRunUnsaved) {
    // No tutorial flag and no save have been written to the private user folder, so the start
    // route inside this call picks the intro, not the lobby.
    mount();
    EXPECT_EQ(screen->shown_screen(), "intro");
    EXPECT_TRUE(game().tutorial_run_active);
    EXPECT_FALSE(game().in_lobby);
    // Its first day as the tutorial fixes it.
    ASSERT_EQ(game().state.generated_stones.size(), 2u);
    EXPECT_EQ(game().state.generated_stones[0]->seed, lm::TutorialStones::COLLECTOR_STONE_SEED);
    EXPECT_EQ(game().state.rent_due, lm::TutorialStones::GUARDRAIL_RENT_DUE);
    EXPECT_GE(game().state.cash, lm::TutorialStones::GUARDRAIL_MIN_CASH);
    // The run exists only in memory here. After a reset from the lobby the same tutorial run is
    // saved, which ResetOfLocalProgressInTheLobbyStartsTheTutorialSaved checks.
    EXPECT_FALSE(saves().has_save());
    ASSERT_TRUE(frames_until_screen("run"));
    EXPECT_EQ(game().phase, lm::Phase::BUY);
}

// Either condition alone is enough for the lobby, so each row sets one and leaves the other off.
TEST_F(MainScreenTest, CompletedTutorialOrSavedRunShowsTheLobby) {
    struct Case {
        const char* name;
        bool tutorial_completed;
        bool run_saved;
    };
    for (const Case& c : {Case{"tutorial completed", true, false}, Case{"a run saved", false, true}}) {
        SCOPED_TRACE(c.name);
        // The save service outlives the screen of each pass, so both conditions are set again.
        // Without this the second row would inherit the completed tutorial of the first and would
        // pass even if a saved run alone did not lead to the lobby.
        saves().set_tutorial_completed_for_tests(c.tutorial_completed);
        saves().delete_save();
        if (c.run_saved) {
            game().start_new_run(11);
            // Starting a run and going back to the lobby leaves a save behind, which the next line
            // confirms before the screen is mounted over it.
            game().enter_lobby();
            ASSERT_TRUE(saves().has_save());
        }
        mount();
        EXPECT_EQ(screen->shown_screen(), "lobby");
        EXPECT_FALSE(game().tutorial_run_active);
        ASSERT_NE(screen->lobby(), nullptr);
        open_level_select();
        // The two buttons exclude each other: with a saved run there is a continue button and no
        // start button, and without one it is the other way round.
        EXPECT_EQ(screen->lobby()->continue_button() != nullptr, c.run_saved);
        EXPECT_EQ(screen->lobby()->start_button() != nullptr, !c.run_saved);
        // Freeing is only queued here and the frame carries it out. The fixture's pointer does not
        // own the screen, so it is cleared by hand before the next pass mounts another.
        screen->queue_free();
        frame();
        screen = nullptr;
    }
}

TEST_F(MainScreenTest, RoutingTwiceInOneFrameLeavesOneViewAndOnlyNewNodesByName) {
    start_run_into_view();
    eng::Node* first_row = screen->find_by_name("RunHudRow");
    // No frame runs between the two calls, so the view that was showing and the one the first call
    // made are both still waiting for deletion when the checks below run.
    screen->_route();
    screen->_route();
    // Exactly one run view is shown; the two thrown away carry the prefix and are hidden.
    int shown_roots = 0;
    for (eng::Node* child : screen->children()) {
        auto* item = dynamic_cast<eng::CanvasItem*>(child);
        if (child->name() == "RunRoot" && item && item->is_visible()) ++shown_roots;
    }
    EXPECT_EQ(shown_roots, 1);
    // Look-ups by name find only the new nodes: the dying views are renamed and skipped.
    EXPECT_EQ(screen->find_by_name("RunRoot"), screen->run_root());
    for (const char* name : {"RunHudRow", "TutorialHelpButton"}) {
        eng::Node* found = lm::MainScreen::find_named(*screen, name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_FALSE(found->is_queued_for_deletion()) << name;
        EXPECT_TRUE(screen->run_root()->is_ancestor_of(found)) << name;
    }
    // Only the address is compared. The old row still exists until the next frame, so the new one
    // cannot have been given the same address by chance.
    EXPECT_NE(lm::MainScreen::find_named(*screen, "RunHudRow"), first_row);
    for (eng::Node* dying : named_with_prefix(lm::MainScreen::FREEING_PREFIX)) {
        auto* item = dynamic_cast<eng::CanvasItem*>(dying);
        // A plain node has no visibility of its own, so the hidden check applies just to canvas
        // items. The queued deletion is required of each one.
        EXPECT_TRUE(item == nullptr || !item->is_visible()) << dying->name();
        EXPECT_TRUE(dying->is_queued_for_deletion()) << dying->name();
    }
    frame();
    EXPECT_TRUE(named_with_prefix(lm::MainScreen::FREEING_PREFIX).empty());
    EXPECT_EQ(screen->shown_screen(), "run");
    // The phase's body is built once, at the end of the frame, into the view that stayed.
    for (const char* name : {"BuyIncomeSticker", "TutorialTargetBuyContinue"}) {
        eng::Node* found = lm::MainScreen::find_named(*screen, name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_TRUE(screen->run_root()->is_ancestor_of(found)) << name;
    }
    // The count includes hidden nodes, so it would be 2 if each of the two routes had left its own
    // deferred body build behind.
    EXPECT_EQ(named_with_prefix("BuyIncomeSticker").size(), 1u);
}

TEST_F(MainScreenTest, RoutingFromTheLobbyWaitsForTheEndOfTheFrameAndRunsOnce) {
    complete_tutorial();
    mount();
    lm::LobbyScreen* lobby = screen->lobby();
    ASSERT_NE(lobby, nullptr);
    // In the lobby a route does not swap the view on the spot as it does in a run view. Both calls
    // have to merge into one replacement at the end of the frame.
    screen->_route();
    screen->_route();
    EXPECT_EQ(screen->lobby(), lobby);  // the lobby's own handlers may still run this frame
    frame();
    ASSERT_NE(screen->lobby(), nullptr);
    EXPECT_NE(screen->lobby(), lobby);
    // The prefix search also sees hidden nodes and nodes queued for deletion, so a count of 1
    // means the old lobby is really gone and the two requests made a single new one.
    EXPECT_EQ(named_with_prefix("LobbyScreen").size(), 1u);
}

TEST_F(MainScreenTest, ResetOfLocalProgressInTheLobbyStartsTheTutorialSaved) {
    start_run_into_view();
    screen->_return_to_lobby();
    frame();
    ASSERT_EQ(screen->shown_screen(), "lobby");
    // The settings' reset publishes run_changed at once and the lobby's request follows in the frame.
    game().delete_local_save_and_reset_tutorial();
    // The order copies what the settings do: first the game data is reset, then the lobby asks.
    // Both happen before the frame, so the screen must end in the tutorial intro and not in a
    // lobby rebuilt from the first event.
    screen->lobby()->local_progress_reset_requested.emit();
    frame();
    EXPECT_EQ(screen->shown_screen(), "intro");
    EXPECT_TRUE(game().tutorial_run_active);
    EXPECT_TRUE(saves().has_save());
}

// Answers for a single surface key that a test can flip while the screen is running. Any other key
// is reported as disabled, whatever the flag says.
class FakeProfile : public lm::BuildProfileSwitches {
public:
    bool is_public_surface_enabled(const std::string& key) const override { return meta_on && key == "pc_meta_system"; }
    bool meta_on = false;
};

TEST_F(MainScreenTest, MetaOverlayOpensOnlyWithItsSurfaceAndReplacesTheOpenOne) {
    complete_tutorial();
    FakeProfile profile;
    // Locals are destroyed in reverse order, so the override ends before the profile it refers to.
    // It is in place before the mount so that the screen meets this profile from its start.
    eng::ServiceRegistry::Override scope(eng::ServiceRegistry::main(), lm::BuildProfileSwitches::SERVICE_NAME, profile);
    mount();
    std::vector<std::string> built;
    // The list records each call of the factory, so the test can tell an overlay that was never
    // built from one that was built and thrown away.
    screen->set_pc_meta_overlay_factory([&built](const std::string& id) {
        built.push_back(id);
        return std::make_unique<eng::Control>();
    });
    screen->_open_pc_meta_screen("codex");
    EXPECT_EQ(screen->pc_meta_overlay(), nullptr);
    EXPECT_TRUE(built.empty());

    // The flag changes under a screen that is already mounted, so the switch has to be asked at
    // each opening and not remembered from the mount.
    profile.meta_on = true;
    screen->_open_pc_meta_screen("codex");
    eng::Control* codex = screen->pc_meta_overlay();
    ASSERT_NE(codex, nullptr);
    EXPECT_EQ(codex->name(), "PCMetaOverlay_codex");
    EXPECT_EQ(codex->z_index(), lm::MainScreen::LAYER_PC_META);
    screen->_open_pc_meta_screen("cg");
    ASSERT_NE(screen->pc_meta_overlay(), nullptr);
    EXPECT_EQ(screen->pc_meta_overlay()->name(), "PCMetaOverlay_cg");
    // The first overlay may still be read here because its deletion is only queued and no frame
    // has run since it was replaced.
    EXPECT_TRUE(codex->is_queued_for_deletion());
    screen->_close_pc_meta_overlay();
    EXPECT_EQ(screen->pc_meta_overlay(), nullptr);
    EXPECT_EQ(built, (std::vector<std::string>{"codex", "cg"}));
}

TEST(StoneMarketPreviewTexture, DrawsItsNineBandsAndLinesAndNothingWhenTiny) {
    lm::StoneMarketPreviewTexture backdrop;
    EXPECT_EQ(backdrop.mouse_filter(), eng::MouseFilter::IGNORE);
    struct Case {
        eng::Vec2f size;
        size_t commands;
    };
    // A side of 1 in either direction draws nothing, while 2 by 2 already gives the full nine
    // commands, the same as 120 by 90. The count depends on passing that limit and does not grow
    // with the size.
    for (const Case& c : {Case{{1, 80}, 0}, Case{{80, 1}, 0}, Case{{2, 2}, 9}, Case{{120, 90}, 9}}) {
        backdrop.set_size(c.size);
        backdrop.queue_redraw();
        EXPECT_EQ(backdrop.update_draw_list().commands().size(), c.commands) << c.size.x << "x" << c.size.y;
    }
}

// ---- Run view -------------------------------------------------------------------------------------

TEST_F(MainScreenTest, HeadsUpRowShowsDayCashRentAndPhase) {
    start_run_into_view();
    EXPECT_EQ(screen->day_chip_value()->text(), "1/6");
    EXPECT_EQ(screen->cash_chip_value()->text(), std::to_string(game().state.cash));
    EXPECT_EQ(screen->rent_chip_value()->text(), "310");
    EXPECT_EQ(screen->phase_chip_value()->text(), "买石");
    for (const char* name : {"RunHudSafeArea", "RunHudRow", "RunHudPhaseChip", "TutorialHelpButton"}) {
        EXPECT_NE(screen->find_by_name(name), nullptr) << name;
    }
    // The row keeps the reserve free at its right end.
    EXPECT_FLOAT_EQ(screen->hud_row()->offset(eng::SIDE_RIGHT), -lm::MainScreen::HUD_CAPSULE_RESERVED_WIDTH);
    // The game state is not touched, so the chip has to take 1234 from the event itself. No frame
    // runs before the check, so it must also do so at once.
    bus().publish_cash_changed(1234);
    EXPECT_EQ(screen->cash_chip_value()->text(), "1234");
}

TEST_F(MainScreenTest, HudTextsByDayAndField) {
    const eng::Json field = lm::FieldConfig::fields().front();
    // Day 0 is shown as the first day, so the text never reads 0/6 before a day has begun. Day 4
    // goes through unchanged.
    EXPECT_EQ(lm::MainScreen::_day_progress_text(0, field), "1/6");
    EXPECT_EQ(lm::MainScreen::_day_progress_text(4, field), "4/6");
    EXPECT_EQ(lm::MainScreen::_day_progress_text(9, lm::PermanentModeConfig::permanent_field(9)), "9/无限");
    // A field with no keys gives 0, but a field whose mult is 0 gives 1, so the two cases must not
    // be merged.
    EXPECT_EQ(lm::MainScreen::_field_win_rate_percent(eng::Json::object()), 0);
    EXPECT_EQ(lm::MainScreen::_field_win_rate_percent(field), 2);
    EXPECT_EQ(lm::MainScreen::_field_win_rate_percent(eng::Json{{"mult", 0}}), 1);
    // Scratching and cutting share one label: the player sees them as a single processing step
    // although the game moves through two phases.
    EXPECT_EQ(lm::MainScreen::phase_name(lm::Phase::SCRATCH), "加工");
    EXPECT_EQ(lm::MainScreen::phase_name(lm::Phase::CRAFT), "加工");
}

TEST_F(MainScreenTest, LayoutFollowsTheViewportAndTheDisplay) {
    start_run_into_view();
    struct Case {
        eng::Vec2f viewport;
        bool follows;  // a script's layout, or else a display-less run
        bool landscape;
        float margin;
        float bottom_buy;
    };
    // Landscape needs a width of at least 1000 that is also greater than the height: 1000x999
    // passes, the square 1000x1000 fails and 999x600 fails although it is wide. The 1280x720 row
    // fails because it does not follow the viewport and the fixture runs without a display.
    const Case cases[] = {
        {{1000, 999}, true, true, 14, 42},  {{1000, 1000}, true, false, 14, 112},
        {{999, 600}, true, false, 14, 42},  {{1280, 720}, false, false, 14, 42},
        {{430, 900}, true, false, 10, 112}, {{431, 900}, true, false, 14, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.viewport.x) + "x" + std::to_string(c.viewport.y));
        lm::MainScreenOptions options;
        options.layout_follows_viewport = c.follows;
        // The old screen is gone before the viewport changes. A mounted screen reacts to a resize
        // by rebuilding, which would mix its work into the case being measured.
        screen->queue_free();
        frame();
        tree->set_viewport_size(c.viewport);
        mount(options);
        screen->_dismiss_intro();  // the run goes on in a new screen: straight to its view
        ASSERT_EQ(screen->shown_screen(), "run");
        EXPECT_EQ(screen->_is_pc_landscape_viewport(), c.landscape);
        // The bottom bar exists exactly when the layout is not landscape, and that includes the
        // wide 999x600 row.
        EXPECT_EQ(screen->find_by_name(lm::MainScreen::RUN_BOTTOM_BAR_NAME) != nullptr, !c.landscape);
        // The narrow margin ends at a width of 430: that row gets 10 and the 431 row already gets
        // 14.
        EXPECT_FLOAT_EQ(screen->run_root()->offset(eng::SIDE_LEFT), c.margin);
        // The buy height follows the shape of the viewport and not the landscape answer. So
        // 999x600 gets 42 although it is not landscape, while 1000x1000 gets 112. The rent height
        // on the next line does follow the landscape answer and would be 220 for both.
        EXPECT_FLOAT_EQ(screen->_bottom_min_height_for_phase(lm::Phase::BUY), c.bottom_buy);
        EXPECT_FLOAT_EQ(screen->_bottom_min_height_for_phase(lm::Phase::RENT), c.landscape ? 0.0f : 220.0f);
        EXPECT_FLOAT_EQ(screen->_bottom_min_height_for_phase(lm::Phase::SELL), 0.0f);
        EXPECT_FLOAT_EQ(screen->_run_top_margin(), c.landscape ? 16.0f : 80.0f);
    }
}

TEST_F(MainScreenTest, PortraitBottomBarKeepsTheColumnClearAndAResizeMovesIt) {
    start_run_into_view();
    ASSERT_EQ(screen->find_by_name(lm::MainScreen::RUN_BOTTOM_BAR_NAME), nullptr);
    // The width stays at 1280 and only the height grows, so it is the proportion that turns the
    // layout to portrait, not a narrow window.
    tree->set_viewport_size(eng::Vec2f(1280.0f, 2276.0f));
    frame();
    frame();
    auto* bar = dynamic_cast<eng::Control*>(screen->find_by_name(lm::MainScreen::RUN_BOTTOM_BAR_NAME));
    ASSERT_NE(bar, nullptr);
    // The bar hangs on the screen and not in the run column, so the column does not make room for
    // it by itself and needs the bottom offset checked below.
    EXPECT_EQ(bar->parent(), screen);
    EXPECT_EQ(bar->z_index(), lm::MainScreen::LAYER_BOTTOM_BAR);
    // Rebuilt for the portrait layout: the phase's buttons went into the bar.
    EXPECT_NE(bar->find_by_name("TutorialTargetBuyContinue"), nullptr);
    const float h = bar->combined_minimum_size().y;
    EXPECT_GE(h, 112.0f);
    EXPECT_FLOAT_EQ(bar->offset(eng::SIDE_TOP), -(h + 8.0f));
    EXPECT_FLOAT_EQ(bar->offset(eng::SIDE_BOTTOM), -8.0f);
    // With a bar of the minimum height 112, its top is at -120 and its bottom at -8, and the
    // column ends at -134. That is 8 below the bar plus 112 of bar plus a gap of 14 between them.
    // A taller bar pushes the column up by the same amount.
    EXPECT_FLOAT_EQ(screen->run_root()->offset(eng::SIDE_BOTTOM), -(8.0f + h + 14.0f));
    tree->set_viewport_size(eng::Vec2f(1280.0f, 720.0f));
    frame();
    frame();
    EXPECT_EQ(screen->find_by_name(lm::MainScreen::RUN_BOTTOM_BAR_NAME), nullptr);
    EXPECT_NE(screen->run_root()->find_by_name("TutorialTargetBuyContinue"), nullptr);
}

TEST_F(MainScreenTest, DebugToolsShowOnlyWhenAskedForAndNeverOnDouyin) {
    complete_tutorial();
    game().start_new_run(5);  // the intro mounts them too
    struct Case {
        const char* name;
        lm::platform_testing::FakePlatformEnvironment::Build build;
        bool douyin_root;
        bool headless;
        bool asked;
        bool shown;
    };
    // The douyin and web rows pass the same build flags, and the root object is what makes the
    // first one the Douyin host. There the tools stay away even though they are asked for. The row
    // without a display that did not ask shows that running headless does not bring the tools up
    // by itself.
    const Case cases[] = {
        {"no platform service", {}, false, false, true, true},
        {"no platform service, not asked", {}, false, false, false, false},
        {"desktop with a display", {false, false, false, true}, false, false, true, true},
        {"desktop without a display, not asked", {false, false, false, true}, false, true, false, false},
        {"douyin", {false, true, false, false}, true, true, true, false},
        {"web", {false, true, false, false}, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::OS::set_headless_for_tests(c.headless);
        lm::platform_testing::FakePlatformEnvironment env(c.build);
        env.tree = tree.get();
        if (c.douyin_root) {  // the host's root object makes a web build the Douyin host
            tree->root()->add(std::make_unique<lm::HostObjectNode>(lm::PlatformService::DOUYIN_ROOT_NAME,
                                                                   std::make_shared<lm::platform_testing::FakeAdHost>()));
        }
        auto platform = std::make_unique<lm::PlatformService>(env);
        // The row's name decides whether a platform service is registered, so renaming a row to or
        // from this prefix changes what it tests.
        const bool real = std::string(c.name).rfind("no platform service", 0) != 0;
        if (real) {
            platform->start();
            eng::ServiceRegistry::main().add_external(lm::PlatformService::SERVICE_NAME, *platform);
        }
        lm::MainScreenOptions options = landscape();
        options.debug_tools = c.asked;
        mount(options);
        EXPECT_EQ(screen->_is_debug_ui_enabled(), c.shown);
        // Where the tools are not shown the part is not made at all, which is stricter than being
        // hidden.
        ASSERT_EQ(screen->debug_tools() != nullptr, c.shown);
        EXPECT_EQ(screen->find_by_name("DebugStoneButton") != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(screen->debug_tools()->debug_button()->text(), "石头\n调试");
            EXPECT_EQ(screen->debug_tools()->tutorial_debug_button()->text(), "新手\n引导");
            EXPECT_EQ(screen->debug_tools()->value_matrix_debug_button()->z_index(), lm::MainScreen::LAYER_DEBUG_BUTTONS);
        }
        screen->queue_free();
        if (eng::Node* tt = tree->root()->find_child(lm::PlatformService::DOUYIN_ROOT_NAME)) tt->queue_free();
        frame();
        screen = nullptr;
        // The registry was given a reference while this pass keeps the ownership, so the entry is
        // taken out before the platform object is destroyed at the end of the pass. By then the
        // screen that could look it up has already been freed.
        if (real) eng::ServiceRegistry::main().remove(lm::PlatformService::SERVICE_NAME);
    }
}

TEST_F(MainScreenTest, ValueMatrixButtonShowsItsStateAndRebuilds) {
    complete_tutorial();
    // This mount has to come first: start_run_into_view mounts only when there is no screen yet,
    // and it would then use the default options, which do not ask for the tools.
    mount(with_debug_tools());
    start_run_into_view();
    lm::DebugToolsPart* tools = screen->debug_tools();
    ASSERT_NE(tools, nullptr);
    // The screen takes ownership of the part, and the pointer kept here only reads its counters
    // while the screen lives.
    auto* part = static_cast<RecordingPart*>(screen->add_part(std::make_unique<RecordingPart>()));
    tools->value_matrix_debug_button()->pressed.emit();
    EXPECT_TRUE(screen->_value_matrix_visible());
    EXPECT_EQ(tools->value_matrix_debug_button()->text(), "矩阵\nON");
    // The switch and the button text changed at once, but the view itself is rebuilt in the frame,
    // and only once.
    frame();
    EXPECT_EQ(part->rebuilds, 1);
    screen->_route();  // the switch lasts for the screen's life
    EXPECT_TRUE(screen->_value_matrix_visible());
    EXPECT_EQ(tools->value_matrix_debug_button()->text(), "矩阵\nON");
}

TEST_F(MainScreenTest, RebuildEmptiesTheToastLineButKeepsAToastOfTheSameFrame) {
    start_run_into_view();
    // An outcome published just before its rebuild stays readable.
    bus().publish_toast("买入 原石，花费 10");
    screen->_refresh();
    frame();
    EXPECT_EQ(screen->toast_text(), "买入 原石，花费 10");
    // One that came earlier is emptied by the next rebuild.
    frame();
    screen->_refresh();
    frame();
    EXPECT_EQ(screen->toast_text(), "");
    // A refusal comes without a rebuild and stays.
    game().continue_phase();  // BUY -> SCRATCH
    game().finish_processing();
    game().continue_phase();  // SELL -> RENT
    frame();
    game().continue_phase();
    EXPECT_EQ(screen->toast_text(), "先缴清今日租金");
    frame();
    EXPECT_EQ(screen->toast_text(), "先缴清今日租金");
    // Toasts without a run view are dropped.
    screen->_return_to_lobby();
    frame();
    bus().publish_toast("x");
    EXPECT_EQ(screen->toast_text(), "");
}

TEST_F(MainScreenTest, HelpPopupOpensByItselfOnceAfterTheTutorialAndOnlyWhenItCanShow) {
    int built = 0;
    // The hook runs before the screen enters the tree and so before its first route. Taking the
    // factory away any later could leave a moment in which the popup can still be built.
    before_mount = [](lm::MainScreen& made) { made.set_tutorial_help_popup_factory(nullptr); };
    start_run_into_view();
    frame();  // the run view shows on the frame after the intro closed
    // Nothing to show it with: it stays due.
    EXPECT_EQ(screen->tutorial_help_popup(), nullptr);
    // The popup is marked as seen when it opens, not when it falls due. Marking it here would lose
    // it for good, since nothing has been shown to the player.
    EXPECT_FALSE(saves().has_seen_tutorial_help_popup());

    eng::Json context;
    screen->set_tutorial_help_popup_factory([&built, &context](const eng::Json& field) {
        ++built;
        context = field;
        return std::make_unique<eng::Control>();
    });
    // Setting a factory does not open the popup by itself in this test. The rebuild asked for here
    // gives the screen its next chance to show what is due.
    screen->_refresh();
    frame();
    ASSERT_NE(screen->tutorial_help_popup(), nullptr);
    EXPECT_EQ(screen->tutorial_help_popup()->name(), "TutorialHelpPopup");
    EXPECT_EQ(screen->tutorial_help_popup()->z_index(), lm::MainScreen::LAYER_HELP_POPUP);
    EXPECT_TRUE(saves().has_seen_tutorial_help_popup());
    EXPECT_EQ(context.value("id", ""), "old_street");  // handed the run's field
    // Laid out in the frame it opens, drawn from the next.
    EXPECT_FALSE(screen->tutorial_help_popup()->is_visible());
    frame();
    EXPECT_TRUE(screen->tutorial_help_popup()->is_visible());
    // Closed at once: never again by itself, but the help button opens it.
    screen->tutorial_help_popup()->queue_free();
    frame();
    screen->_refresh();
    frame();
    EXPECT_EQ(screen->tutorial_help_popup(), nullptr);
    EXPECT_EQ(built, 1);
    // The button ignores the seen mark and builds the popup within the call, with no frame needed
    // before the check.
    dynamic_cast<eng::Button*>(screen->find_by_name("TutorialHelpButton"))->pressed.emit();
    EXPECT_NE(screen->tutorial_help_popup(), nullptr);
    EXPECT_EQ(built, 2);
}

// The help that opens by itself is made while the intro waits: hidden, handed over to the run view.
TEST_F(MainScreenTest, HelpDueByItselfIsBuiltBehindTheIntroAndIsTheOneTheRunViewShows) {
    // Weak references are kept because a popup made ahead can be destroyed by a route, and the
    // test has to notice that without reading a dead object.
    std::vector<eng::WeakRef<eng::Control>> made;
    before_mount = [&made](lm::MainScreen& m) {
        m.set_tutorial_help_popup_factory([&made](const eng::Json&) {
            auto popup = std::make_unique<lm::TutorialHelpPopup>();
            made.emplace_back(popup.get());
            return popup;
        });
    };
    complete_tutorial();
    mount();
    open_level_select();
    screen->lobby()->start_button()->pressed.emit();
    frame();
    ASSERT_EQ(screen->shown_screen(), "intro");
    // A route to anything but the run view leaves it behind: a restart mounts a new intro.
    while (made.empty() && screen->shown_screen() == "intro") frame();
    ASSERT_EQ(made.size(), 1u);
    screen->_restart_run();
    frame();
    EXPECT_EQ(eng::alive(made[0]), nullptr);
    ASSERT_EQ(screen->shown_screen(), "intro");

    while (screen->shown_screen() == "intro") {
        frame();
        if (made.size() < 2 || !eng::alive(made[1])) continue;
        EXPECT_FALSE(made[1].get()->is_visible_in_tree());
        // While the popup waits behind the intro the accessor still answers null, so callers are
        // not told of a help popup that the player cannot see.
        EXPECT_EQ(screen->tutorial_help_popup(), nullptr);
    }
    ASSERT_EQ(made.size(), 2u);
    auto* ahead = dynamic_cast<lm::TutorialHelpPopup*>(eng::alive(made[1]));
    ASSERT_NE(ahead, nullptr);
    EXPECT_TRUE(ahead->is_built());
    EXPECT_GT(ahead->card()->size().x, 0.0f);  // laid out for the screen it will show on
    EXPECT_FALSE(saves().has_seen_tutorial_help_popup());  // seen only once it opens
    // Opening may take a few frames after the intro, so up to four are run. The limit makes a
    // popup that does not open fail the checks below instead of looping without end.
    for (int i = 0; i < 4 && !(screen->tutorial_help_popup() && screen->tutorial_help_popup()->is_visible()); ++i) frame();
    EXPECT_EQ(screen->tutorial_help_popup(), ahead);
    EXPECT_TRUE(ahead->is_visible_in_tree());
    // Still two builds, the one lost to the restart and this one: the run view took over the
    // waiting popup and did not call the factory a third time.
    EXPECT_EQ(made.size(), 2u);
    EXPECT_TRUE(saves().has_seen_tutorial_help_popup());
    EXPECT_EQ(named_with_prefix("TutorialHelpPopup").size(), 1u);
}

// The run view after the intro is built under the intro's card, hidden: a field run's while the intro
// waits, the tutorial's when it closes. It shows on the frame after the intro closed and then takes the
// pointer like any view.
TEST_F(MainScreenTest, RunViewAfterTheIntroShowsOneFrameLaterAndThenTakesClicks) {
    for (const bool tutorial : {true, false}) {
        SCOPED_TRACE(tutorial ? "tutorial run" : "field run");
        if (screen) {
            screen->queue_free();
            frame();
            screen = nullptr;
            // The game service keeps the run of the first pass after its screen is freed, so the
            // field pass goes back to the lobby before it mounts.
            game().enter_lobby();
        }
        saves().set_tutorial_completed_for_tests(!tutorial);
        // Marked as seen so the help does not open by itself. Otherwise the last check of the
        // field pass could succeed without the click having reached the button.
        saves().mark_tutorial_help_popup_seen();
        mount();
        if (!tutorial) {
            open_level_select();
            screen->lobby()->start_button()->pressed.emit();
            frame();
        }
        ASSERT_EQ(screen->shown_screen(), "intro");
        bool built_behind = false;
        while (screen->shown_screen() == "intro") {
            frame();
            // Looked at after each frame, so a run view counts as built behind only if it exists
            // while the intro is still the shown screen. A view made in the very frame that closes
            // the intro, as in the tutorial pass, does not count.
            if (screen->shown_screen() == "intro" && screen->run_root()) {
                built_behind = true;
                EXPECT_FALSE(screen->run_root()->is_visible_in_tree());
            }
        }
        EXPECT_EQ(built_behind, !tutorial);
        ASSERT_EQ(screen->shown_screen(), "run");
        // The frame the intro closed: its card is still what is drawn, over everything.
        auto* card = dynamic_cast<eng::Control*>(screen->find_by_name("RunIntroCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->is_visible_in_tree());
        EXPECT_FALSE(screen->run_root()->is_visible_in_tree());
        EXPECT_TRUE(screen->run_intro_passed());
        frame();
        EXPECT_EQ(screen->find_by_name("RunIntroCard"), nullptr);
        EXPECT_EQ(screen->find_by_name("RunIntroScreen"), nullptr);
        EXPECT_TRUE(screen->run_root()->is_visible_in_tree());
        EXPECT_TRUE(screen->hud_row()->is_visible_in_tree());
        if (tutorial) continue;  // the guide holds the pointer there
        frame();
        auto* help = dynamic_cast<eng::Control*>(screen->find_by_name("TutorialHelpButton"));
        ASSERT_NE(help, nullptr);
        const eng::Vec2f at = help->global_rect().center();
        // The click goes through the tree and not through the button's signal, so an intro card or
        // another control left on top would catch it and the help would stay closed.
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, at, eng::MOUSE_MASK_LEFT));
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at));
        frame();
        EXPECT_NE(screen->tutorial_help_popup(), nullptr);
    }
}

// ---- Events and run actions -------------------------------------------------------------------------

TEST_F(MainScreenTest, PhaseChangeResetsThePlacementAndTellsEveryPart) {
    start_run_into_view();
    auto* part = static_cast<RecordingPart*>(screen->add_part(std::make_unique<RecordingPart>()));
    // The three values differ from what a reset would leave, so a field that is reset can be told
    // from one that is left alone.
    screen->selection().shape_scale = 0.8;
    screen->selection().selected_shape_id = 5;
    screen->selection().selected_stone_index = 2;
    screen->_advance_phase();  // BUY -> SCRATCH
    EXPECT_EQ(game().phase, lm::Phase::SCRATCH);
    EXPECT_EQ(screen->phase_chip_value()->text(), "加工");
    EXPECT_DOUBLE_EQ(screen->selection().shape_scale, 0.33);
    EXPECT_EQ(screen->selection().selected_shape_id, -1);
    EXPECT_EQ(screen->selection().selected_stone_index, 2);  // only a restart puts it back
    // Parts hear of the phase change inside the call, while the rebuild follows in the frame. A
    // part must therefore not expect the new view to exist when it is told.
    EXPECT_EQ(part->phase_changes, 1);
    frame();
    EXPECT_EQ(part->rebuilds, 1);
}

TEST_F(MainScreenTest, FinishingCraftWithStonesLeftAsksTheRunDialogsToConfirm) {
    start_run_into_view();
    ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
    game().continue_phase();
    game().selected_stone->force_open();
    game().continue_phase();
    ASSERT_EQ(game().phase, lm::Phase::CRAFT);
    // The bought stone is still owned, so this call only opens the question. The phase must stay
    // at CRAFT until the player answers.
    screen->_finish_processing();
    EXPECT_TRUE(screen->is_finish_processing_confirm_open());
    EXPECT_EQ(game().phase, lm::Phase::CRAFT);
    // With no stone left to cut, processing ends at once.
    game().state.owned_stones.clear();
    screen->_finish_processing();
    EXPECT_EQ(game().phase, lm::Phase::SELL);
    EXPECT_FALSE(screen->is_finish_processing_confirm_open());
}

TEST_F(MainScreenTest, SaleFromTheAcceptStampRebuildsTheSellViewOnceAtTheEndOfTheFrame) {
    start_run_into_view();
    game().continue_phase();
    game().finish_processing();
    ASSERT_EQ(game().phase, lm::Phase::SELL);
    // The rebuild caused by the phase changes is used up before the recording part is added, so
    // its counter starts from a settled view.
    frame();
    auto* part = static_cast<RecordingPart*>(screen->add_part(std::make_unique<RecordingPart>()));
    // Whether asked to wait or not, the sell view is built once, at the end of the frame: the stamp
    // that paid is still there for the coins to fly from.
    screen->set_defer_next_sell_refresh(true);
    // Three events follow, the first and the last of them after a request to defer. They must
    // neither rebuild at once nor add up, so the counter goes from 0 to exactly 1 in the frame.
    bus().publish_run_changed();
    bus().publish_run_changed();
    screen->set_defer_next_sell_refresh(true);
    bus().publish_run_changed();
    EXPECT_EQ(part->rebuilds, 0);
    frame();
    EXPECT_EQ(part->rebuilds, 1);
}

TEST_F(MainScreenTest, CollectorBidAcceptPaysAndDeclineInTheTutorialOpensTheStone) {
    // The tutorial run: a forced bid on the first stone, declined.
    mount();
    ASSERT_TRUE(frames_until_screen("run"));
    ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
    game().continue_phase();
    ASSERT_EQ(game().phase, lm::Phase::SCRATCH);
    ASSERT_TRUE(game().selected_stone);
    // The phase change may already have brought a bid. One is forced only when there is none, so
    // the steps below start with an open bid in either case.
    if (game().last_bid_price <= 0) {
        ASSERT_TRUE(game().force_tutorial_collector_bid(18888));
    }
    frame();
    // The part is found by the request it answers. RecordingPart answers the same request, so
    // adding one to this test could change which part comes back.
    auto* bids = dynamic_cast<lm::ProcessingCollectorBids*>(screen->answerer(lm::PartRequest::CLOSE_BID_OVERLAY));
    ASSERT_NE(bids, nullptr);
    EXPECT_NE(bids->bid_overlay(), nullptr);
    screen->_decline_collector_bid();
    EXPECT_EQ(game().last_bid_price, 0);
    EXPECT_DOUBLE_EQ(game().selected_stone->opened_ratio, 1.0);
    EXPECT_TRUE(saves().tutorial_step_seen("tutorial_quick_open_done"));
    EXPECT_EQ(screen->toast_text(), "系统帮你快速开完整，继续学下模制作");
    EXPECT_EQ(bids->bid_overlay(), nullptr);

    // A bid accepted from its card: paid, the card closed, coins fly from the card.
    ASSERT_TRUE(game().force_tutorial_collector_bid(5000));
    const int64_t cash = game().state.cash;
    // A control outside the tree stands for the card. At (100, 200) with a size of 40 by 20 its
    // centre is (120, 210), the point the coins are measured against below.
    eng::Control source;
    source.set_position(eng::Vec2f(100, 200));
    source.set_size(eng::Vec2f(40, 20));
    screen->_accept_collector_bid_from_overlay(&source);
    EXPECT_EQ(game().state.cash, cash + 5000);
    auto* flight = dynamic_cast<lm::SaleCoinFlight*>(screen->answerer(lm::PartRequest::ON_SALE_PAID));
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->active_count(), 8);  // 5000 flies the most coins
    auto* first = dynamic_cast<eng::Control*>(screen->find_by_name("SaleCoinParticle_00"));
    ASSERT_NE(first, nullptr);
    // Half of a 30 by 30 coin is added to its corner to get its centre. The coins are scattered
    // around the card, so the check allows 30 across and 20 down instead of an exact place.
    const eng::Vec2f centre = first->position() + eng::Vec2f(15.0f, 15.0f);
    EXPECT_LE(std::abs(centre.x - 120.0f), 30.0f);
    EXPECT_LE(std::abs(centre.y - 210.0f), 20.0f);
}

TEST_F(MainScreenTest, RestartShowsTheIntroAgainAndReleasesTheTextureCachesAfterRouting) {
    start_run_into_view();
    auto* part = static_cast<RecordingPart*>(screen->add_part(std::make_unique<RecordingPart>()));
    // A fatal assertion inside this lambda leaves the lambda and not the test, so the test goes on
    // after a failed fill and still reports it.
    const auto fill_jade_cache = [this] {
        for (const auto& stone : game().state.generated_stones) {
            if (stone) lm::JadeSpawner::texture_for_path(lm::JadeSpawner::base_path_for_stone(*stone));
        }
        ASSERT_GT(lm::JadeSpawner::runtime_texture_cache_size_for_tests(), 0);
    };
    fill_jade_cache();
    screen->selection().selected_stone_index = 3;
    screen->_restart_run();
    EXPECT_EQ(screen->shown_screen(), "intro");
    EXPECT_FALSE(screen->intro_shown_this_run());
    EXPECT_EQ(screen->selection().selected_stone_index, 0);
    EXPECT_EQ(part->routes, 1);
    EXPECT_EQ(game().state.run_seed, 4242);  // the screen's seed for every run it starts
    // Checked with no frame since the restart, so the caches are already empty when the call
    // returns. The new intro must not depend on textures that were loaded before it.
    EXPECT_EQ(lm::JadeSpawner::runtime_texture_cache_size_for_tests(), 0);
    ASSERT_TRUE(frames_until_screen("run"));

    // The restart emptied the cache, so it is filled again. Otherwise the check after the return
    // to the lobby would find it empty for the wrong reason.
    fill_jade_cache();
    screen->_return_to_lobby();
    frame();
    EXPECT_EQ(screen->shown_screen(), "lobby");
    EXPECT_TRUE(game().in_lobby);
    EXPECT_TRUE(saves().has_save());  // the run in progress stays saved
    EXPECT_EQ(lm::JadeSpawner::runtime_texture_cache_size_for_tests(), 0);
}

TEST_F(MainScreenTest, ChoosingAnUnopenedStoneWhileCuttingGoesBackToScratching) {
    start_run_into_view();
    ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
    ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
    game().continue_phase();
    game().selected_stone->force_open();
    game().continue_phase();
    ASSERT_EQ(game().phase, lm::Phase::CRAFT);
    // Two stones are owned and one of them is selected and opened, so this is the index of the
    // other, which is still closed. If the selected stone is at 0 it gives 1, otherwise 0.
    const int64_t other = game().selected_stone == game().state.owned_stones[0] ? 1 : 0;
    screen->selection().selected_shape_id = 4;
    screen->_select_stone(other);
    EXPECT_EQ(game().phase, lm::Phase::SCRATCH);
    EXPECT_EQ(game().selected_stone, game().state.owned_stones[static_cast<size_t>(other)]);
    EXPECT_EQ(screen->selection().selected_stone_index, other);
    // Going back to scratching is a phase change, so the chosen shape is dropped, while the stone
    // index keeps the new choice.
    EXPECT_EQ(screen->selection().selected_shape_id, -1);
}

TEST_F(MainScreenTest, ARunInProgressIsSavedOnTheWayOut) {
    start_run_into_view();
    ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
    frame();
    // A change no event announced yet (a stroke in progress writes no run_changed).
    game().state.cash = 777;
    // The screen hands over the current state first and the services then finish their writes. In
    // the opposite order the 777 could miss the disk.
    screen->save_run_before_exit();
    ASSERT_TRUE(lm::LogicServices::before_exit());  // the exit's last step: every write is on disk
    // A second service object has nothing in memory from this run, so what it loads can only come
    // from the files.
    lm::SaveService fresh;
    const auto snapshot = fresh.load_run_snapshot();
    ASSERT_FALSE(snapshot.empty());
    EXPECT_EQ(snapshot.state->cash, 777);
    EXPECT_EQ(snapshot.state->owned_stones.size(), 1u);
}

// ---- The English check walks the lobby, a run view and the run intro ------------------------------

void build_main_screens(eng::Node& root) {
    auto* game = eng::find_service<lm::GameService>();
    auto* saves = eng::find_service<lm::SaveService>();
    ASSERT_TRUE(game && saves);
    saves->set_tutorial_completed_for_tests(true);
    root.add(std::make_unique<lm::LobbyScreen>());
    game->start_new_run(31);
    lm::MainScreenOptions options;
    options.layout_follows_viewport = true;
    lm::MainScreen* run_view = root.add(std::make_unique<lm::MainScreen>(options));
    run_view->_dismiss_intro();
    // A bid is opened on the first screen so that the walker also meets the texts of that overlay.
    run_view->_on_collector_bid(1234);
    root.add(std::make_unique<lm::MainScreen>(options));  // the same run, still behind its intro
}

// Registration happens while the program's static objects are set up, before any test runs. The
// constant is there only to hold the result of that call.
[[maybe_unused]] const int main_screens_registered = presentation_testing::EnglishUiWalker::add("main screen", build_main_screens);

}  // namespace

namespace {

TEST_F(MainScreenTest, APlayerWhoCannotPayTheRentGivesTheRunUpAndReachesTheResult) {
    start_run_into_view();
    game().continue_phase();     // scratch
    game().finish_processing();  // sell
    game().continue_phase();     // rent
    ASSERT_EQ(game().phase, lm::Phase::RENT);
    // One coin short is the smallest amount that cannot be paid, so a comparison that is off by
    // one would show the pay button here.
    game().state.cash = game().rent_due_after_discount() - 1;
    // The cash was written straight into the state and no event told the screen, so the rent view
    // has to be rebuilt before its buttons are looked up.
    screen->_refresh();
    frame();
    auto* forfeit = dynamic_cast<eng::Button*>(lm::ScreenContext::find_named(*screen, "RentAbandonButton"));
    ASSERT_NE(forfeit, nullptr);
    EXPECT_EQ(lm::ScreenContext::find_named(*screen, "TutorialTargetRentPay"), nullptr);
    forfeit->pressed.emit();
    frame();
    EXPECT_EQ(game().phase, lm::Phase::RENT);  // asked first
    eng::Button* confirm = button_with_text("确认放弃");
    ASSERT_NE(confirm, nullptr);
    confirm->pressed.emit();
    frame();
    EXPECT_EQ(game().phase, lm::Phase::RESULT);
    EXPECT_EQ(screen->shown_screen(), "result");
    EXPECT_NE(lm::ScreenContext::find_named(*screen, "ResultScoreCard"), nullptr);
}

}  // namespace

namespace {

TEST_F(MainScreenTest, EveryPhaseChangeAndRunActionRebuildsTheViewExactlyOnce) {
    start_run_into_view();
    auto* part = static_cast<RecordingPart*>(screen->add_part(std::make_unique<RecordingPart>()));
    // The first frame uses up whatever rebuild is still pending before the counter is set to 0.
    // Two frames follow the action, so a second rebuild that arrives one frame late is counted as
    // well and fails the check.
    const auto rebuilds_of = [&](const char* what, const std::function<void()>& action) {
        SCOPED_TRACE(what);
        frame();
        part->rebuilds = 0;
        action();
        frame();
        frame();
        EXPECT_EQ(part->rebuilds, 1);
    };
    rebuilds_of("a purchase", [&] { ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get())); });
    rebuilds_of("two purchases in one frame", [&] {
        ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
        ASSERT_TRUE(game().buy_stone(0, game().state.generated_stones[0].get()));
    });
    rebuilds_of("buy to scratch", [&] { screen->_advance_phase(); });
    ASSERT_EQ(game().phase, lm::Phase::SCRATCH);
    // Three stones have been bought by now, one in the first action and two in the second, so
    // index 1 is valid.
    rebuilds_of("the stone choice", [&] { screen->_select_stone(1); });
    rebuilds_of("the value matrix", [&] { screen->set_value_matrix_visible(true); });
    // From SCRATCH this goes on to SELL although stones are owned. The confirmation that
    // FinishingCraftWithStonesLeftAsksTheRunDialogsToConfirm expects belongs to CRAFT.
    rebuilds_of("scratch to sell", [&] { screen->_finish_processing(); });
    ASSERT_EQ(game().phase, lm::Phase::SELL);
    rebuilds_of("sell to rent", [&] { screen->_advance_phase(); });
    ASSERT_EQ(game().phase, lm::Phase::RENT);
    // Exactly the amount due is enough to pay, the counterpart of the one coin short in the
    // forfeit test.
    game().state.cash = game().rent_due_after_discount();
    rebuilds_of("the rent paid", [&] { ASSERT_TRUE(game().pay_rent()); });
    ASSERT_EQ(game().phase, lm::Phase::ITEM_SHOP);
    rebuilds_of("shop to the next day", [&] { screen->_advance_phase(); });
    EXPECT_EQ(game().state.day, 2);
}

}  // namespace

namespace {

TEST_F(MainScreenTest, ANewDayKeepsOnlyThePicturesOfItsStonesAndEveryCacheRegistersItsRelease) {
    const std::vector<std::string> names = lm::RuntimeCacheRelease::registered_names();
    for (const char* name : {"jade_textures", "shell_variants", "stone_masks", "jewelry_thumbnails", "scratch_mask_repaints"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    start_run_into_view();
    for (const auto& stone : game().state.generated_stones) {
        if (stone) lm::JadeSpawner::texture_for_path(lm::JadeSpawner::base_path_for_stone(*stone));
    }
    screen->_advance_phase();        // scratch
    screen->_finish_processing();    // sell
    screen->_advance_phase();        // rent
    game().state.cash = game().rent_due_after_discount();
    ASSERT_TRUE(game().pay_rent());  // item shop
    // The old day's textures are asked for once more in the shop, the last phase before the new
    // day. The cache then surely holds pictures that the day change has to drop.
    for (const auto& stone : game().state.generated_stones) {
        if (stone) lm::JadeSpawner::texture_for_path(lm::JadeSpawner::base_path_for_stone(*stone));
    }
    // Collects the texture paths of the current stones in a set, so a picture shared by two stones
    // counts once, as one cache entry would. It reads the state when it is called, and must
    // therefore be called after the day has changed.
    const auto day_paths = [this] {
        std::set<std::string> paths;
        for (const auto& stone : game().state.generated_stones) {
            if (!stone) continue;
            for (const std::string& p : lm::JadeSpawner::texture_paths_for_stone(stone.get(), true)) paths.insert(p);
        }
        return paths;
    };
    screen->_advance_phase();  // the next day's buy phase
    ASSERT_EQ(game().state.day, 2);
    const std::set<std::string> kept = day_paths();
    EXPECT_GT(lm::JadeSpawner::runtime_texture_cache_size_for_tests(), 0);
    // The set is an upper limit and not the exact size, because a picture is cached only once
    // something has asked for it. Together with the check above, the cache must hold something but
    // no more than the new day's stones can use.
    EXPECT_LE(lm::JadeSpawner::runtime_texture_cache_size_for_tests(), static_cast<int64_t>(kept.size()));
    screen->_restart_run();
    EXPECT_EQ(lm::JadeSpawner::runtime_texture_cache_size_for_tests(), 0);
}

}  // namespace
