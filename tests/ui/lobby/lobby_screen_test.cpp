/*
 * Mounts a lobby in a scene tree over real save and game services and checks its pages, its
 * requests and its handling of saved runs. A typical test finishes the tutorial, prepares fields
 * or a save, mounts the lobby, presses a button or calls a handler, runs a frame and then looks
 * nodes up by name. State is prepared before mounting because the page is built from it; a later
 * change shows after a rebuild or a new mount. Frames matter because many rebuilds and removals
 * finish only at the end of one. The lobby's signals end up in counters and lists on the fixture.
 */
#include "ui/lobby/lobby_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../main_screen_fixture.h"
#include "lobby_fixture.h"
#include "../services/english_ui_walker.h"
#include "engine/core/file_system.h"
#include "engine/core/image.h"
#include "engine/core/png_codec.h"
#include "engine/ui/label.h"
#include "services/build_profile_switches.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "support/test_support.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/field_config.h"
#include "ui/modals/settings_modal.h"
#include "ui/modals/tutorial_help_popup.h"
#include "ui/visual/icon_svg.h"

namespace {

using eng::Json;
using main_screen_testing::MainScreenTest;

// The logic services over a private user folder and a tree, with a lobby mounted on its own (no main
// screen) and its requests recorded.
class LobbyScreenTest : public lobby_testing::LobbyTest {
protected:
    // A desktop lobby opens on its main menu; with through_menu its start row leads on to the level select.
    lm::LobbyScreen& mount_lobby(eng::Vec2f viewport = {1280, 720}, bool follows_viewport = true,
                                 bool through_menu = true) {
        // A new screen has no listeners, so the signals are connected on every mount. The lists
        // and counters are not cleared here: after two mounts in one test they hold the requests
        // of both.
        return place_lobby(viewport, follows_viewport, through_menu, [this](lm::LobbyScreen& made) {
            made.start_run_requested.connect([this](const Json& field) { requests.push_back(field); });
            made.continue_run_requested.connect([this] { ++continues; });
            made.permanent_run_requested.connect([this] { ++permanent_requests; });
            made.pc_meta_screen_requested.connect([this](const std::string& id) { meta_requests.push_back(id); });
        });
    }

    // A field list of our own: the resource root moves to a folder holding only that configuration.
    void use_fields(const Json& fields, int64_t default_index = 0) {
        Json root = Json::object();
        root["default_selected_index"] = default_index;
        root["fields"] = fields;
        rules.write("config/field_config.json", root.dump());
        // Call this before mounting. From here on asset paths resolve in this folder too, so the
        // shipped pictures are missing unless the test writes its own, and the lobby draws its
        // substitutes.
        use_rules_root();
    }
    static Json field(const std::string& id, bool locked = false, const std::string& unlock_id = {}) {
        // Optional keys are left out, not set to false or empty: field("b", true, "a") has locked
        // and unlock_field_id, while field("b") has just id and name.
        Json f = Json::object();
        f["id"] = id;
        f["name"] = id;
        if (locked) f["locked"] = true;
        if (!unlock_id.empty()) f["unlock_field_id"] = unlock_id;
        return f;
    }

    void save_run_on_day_3() {
        // Call this before mounting, so that the lobby finds the run. The saved run is on the
        // field old_street, which matters to tests that bring their own field list.
        std::filesystem::copy_file(testing_support::fixture_path("user_dirs/run_saved_day3/lumatra_pc_demo_run.save"),
                                   lm::SaveService::run_save_file(),
                                   std::filesystem::copy_options::overwrite_existing);
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(saves().has_save());
        ASSERT_EQ(saves().saved_day(), 3);
    }

    // Looks at the lobby's direct children and returns every match, so a test can count
    // duplicates. A node queued for deletion is skipped, since it stays in the tree until it is
    // really removed.
    std::vector<eng::Node*> live_named(const std::string& name) const {
        std::vector<eng::Node*> out;
        for (eng::Node* child : lobby->children()) {
            if (child->name() == name && !child->is_queued_for_deletion()) out.push_back(child);
        }
        return out;
    }
    // With a saved run there is no start button; the empty text then fails a comparison instead of
    // reading through null.
    std::string start_text() const { return lobby->start_button() ? lobby->start_button()->text() : std::string(); }

    std::vector<Json> requests;
    int continues = 0;
    int permanent_requests = 0;
    std::vector<std::string> meta_requests;
};

// ---- Layouts -------------------------------------------------------------------------------------------

TEST_F(LobbyScreenTest, ViewportChoosesTheLevelSelectOrTheCarousel) {
    complete_tutorial();
    struct Case {
        eng::Vec2f viewport;
        bool follows;
        const char* present;
        const char* absent;
    };
    // The 999x720 row is wider than tall and still gets the carousel, so the shape alone does not
    // bring up the level select; the width counts too. The last row repeats 1280x720 with
    // following off, where the size no longer decides.
    const Case cases[] = {
        {{1280, 720}, true, "PCLevelSelectLayout", "LobbyFieldCarousel"},
        {{999, 720}, true, "LobbyFieldCarousel", "PCLevelSelectLayout"},
        {{720, 720}, true, "LobbyFieldCarousel", "PCLevelSelectLayout"},
        {{720, 1280}, true, "LobbyFieldCarousel", "PCLevelSelectLayout"},
        // A display-less run outside a script is portrait.
        {{1280, 720}, false, "LobbyFieldCarousel", "PCLevelSelectLayout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewport.x << "x" << c.viewport.y << " follows " << c.follows);
        mount_lobby(c.viewport, c.follows);
        EXPECT_NE(shown(c.present), nullptr);
        EXPECT_EQ(shown(c.absent), nullptr);
        EXPECT_NE(shown("FieldIntroCard"), nullptr);
        EXPECT_NE(shown("StartDock"), nullptr);
    }
}

TEST_F(LobbyScreenTest, AResizeAcrossTheLayoutsRebuildsThePageAtTheEndOfTheFrame) {
    complete_tutorial();
    // Stays on the main menu, so the test also shows that the menu gives way to the portrait page.
    mount_lobby({1280, 720}, true, false);
    ASSERT_NE(shown("PCMenuRow_start_stall"), nullptr);
    tree->set_viewport_size(eng::Vec2f(600, 1067));
    // The resize only schedules the rebuild, so frames have to pass before the new page can be
    // looked up.
    frame();
    frame();
    EXPECT_EQ(shown("PCMenuRow_start_stall"), nullptr);
    EXPECT_NE(shown("LobbyFieldCarousel"), nullptr);
    EXPECT_NE(lobby->start_button(), nullptr);
    // Back on the desktop: a page of the desktop family again; a resize within a family keeps the page.
    tree->set_viewport_size(eng::Vec2f(1280, 720));
    frame();
    frame();
    EXPECT_EQ(shown("LobbyFieldCarousel"), nullptr);
    // The page is the lobby's first child. Keeping its address lets the last check tell a page
    // that was kept from an equal one that was rebuilt.
    eng::Node* desktop_page = lobby->child(0);
    tree->set_viewport_size(eng::Vec2f(1400, 800));
    frame();
    frame();
    EXPECT_EQ(lobby->child(0), desktop_page);
}

TEST_F(LobbyScreenTest, ATallerDesktopWindowShowsTheLevelSelectBandInItsMiddle) {
    complete_tutorial();
    // The band keeps its height of 690 - 56 = 634 and moves down by half of the extra window
    // height: (1000 - 720) / 2 = 140, and 56 + 140 = 196.
    for (const auto& [viewport, top] : {std::pair{eng::Vec2f(1280, 720), 56.0f}, std::pair{eng::Vec2f(1280, 1000), 196.0f}}) {
        SCOPED_TRACE(viewport.y);
        mount_lobby(viewport);
        eng::Control* band = shown("PCLevelSelectLayout");
        ASSERT_NE(band, nullptr);
        EXPECT_FLOAT_EQ(band->position().y, top);
        EXPECT_FLOAT_EQ(band->size().y, 690.0f - 56.0f);
    }
}

TEST_F(LobbyScreenTest, BuiltInFieldCardShowsItsInvoice) {
    // No use_fields here: the shipped configuration and pictures are under test, and old_street is
    // the field shown first.
    complete_tutorial();
    mount_lobby();
    // The desktop card sits in a holder of the card size scaled by 0.96, under the public name.
    eng::Control* holder = shown("FieldIntroCard");
    ASSERT_NE(holder, nullptr);
    // The holder reserves the scaled width, 455 * 0.96 = 436.8, because scaling the card inside
    // does not change the space that card claims in the layout.
    EXPECT_FLOAT_EQ(holder->custom_minimum_size().x, 455.0f * 0.96f);
    EXPECT_EQ(holder->meta_or<std::string>("field_id", ""), "old_street");
    eng::Control* card = shown("FieldIntroCardVisual");
    ASSERT_NE(card, nullptr);
    EXPECT_FLOAT_EQ(card->scale().x, 0.96f);
    EXPECT_NEAR(card->meta_or<double>("invoice_tilt_deg", 0.0), -1.35, 1e-6);
    // The shipped board picture carries the card: no paper of its own, no tape.
    EXPECT_NE(shown("LobbyInvoiceBoardArt"), nullptr);
    EXPECT_EQ(shown("LobbyInvoiceTopTape"), nullptr);
    EXPECT_EQ(shown("FieldLockedInvoiceOverlay"), nullptr);

    const auto texts = presentation_testing::EnglishUiWalker::readable_texts(*card);
    // Each text only has to be present; order and additional texts do not matter. The dash is the
    // history entry of a field without a record.
    for (const char* wanted : {"老街口", "x2", "6", "经营天数", "6 天", "风险盘面", "入场门票", "无需门票", "起始资金",
                               "3666", "结算方式", "现金计分", "历史最佳：", "—"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end()) << wanted;
    }
    EXPECT_EQ(start_text(), "开摊出发");
    EXPECT_FALSE(lobby->start_button()->is_disabled());
}

TEST_F(LobbyScreenTest, ALongFieldNameSetsItsTitleSmallerToFitBesideTheStamp) {
    Json long_named = field("long");
    long_named["name"] = "The Long Riverside Night Market";
    use_fields(Json::array({field("short"), long_named}));
    complete_tutorial();
    mount_lobby();
    auto* title = dynamic_cast<eng::Label*>(shown("FieldNameLabel"));
    ASSERT_NE(title, nullptr);
    // 38 is the size of a title that fits; the short name sets the mark that the long one is
    // measured against.
    EXPECT_EQ(title->get_theme_font_size(), 38);
    lobby->_on_next_field();
    frame();
    // Looked up again after the frame, since changing the field replaces the card and the earlier
    // pointer may belong to the old one.
    title = dynamic_cast<eng::Label*>(shown("FieldNameLabel"));
    ASSERT_NE(title, nullptr);
    // Strictly below 38 shows that the title did shrink, and 26 is the floor, so the long name
    // must end up between 26 and 37.
    EXPECT_LT(title->get_theme_font_size(), 38);
    EXPECT_GE(title->get_theme_font_size(), 26);
}

TEST_F(LobbyScreenTest, BoardPictureCarriesTheCardContentInsideItsMarginsWithoutTape) {
    use_fields(Json::array({field("a")}));
    std::filesystem::create_directories(rules.file("assets/ui/lobby_scene"));
    // A blank image is enough: the card changes its build when the picture loads, whatever it
    // shows.
    ASSERT_TRUE(eng::PngCodec::write_file(rules.file(lm::LobbyScreen::LEVEL_BOARD_PATH),
                                          eng::Image(455, 520, eng::PixelFormat::RGBA8)));
    // A failed load is remembered for the whole process, so a board that was missing earlier would
    // stay missing without this reset.
    lm::LobbyScreen::reset_asset_caches_for_tests();
    complete_tutorial();
    mount_lobby();
    EXPECT_NE(shown("LobbyInvoiceBoardArt"), nullptr);
    auto* margin = dynamic_cast<eng::Control*>(shown("LobbyInvoiceContentMargin"));
    ASSERT_NE(margin, nullptr);
    EXPECT_NE(margin->find_child("FieldInvoiceContent"), nullptr);
    EXPECT_EQ(shown("LobbyInvoiceTopTape"), nullptr);
    EXPECT_EQ(shown("LobbyInvoicePaper"), nullptr);
    // The wall picture is missing: the drawn cutting mat stands in.
    EXPECT_EQ(shown("LobbyWallBackground"), nullptr);
    EXPECT_NE(shown("CuttingMatBackground"), nullptr);
}

TEST_F(LobbyScreenTest, PortraitShowsTheTitleSignPictureOrTheTitleNote) {
    use_fields(Json::array({field("a")}));
    complete_tutorial();
    // The first mount finds no sign picture and falls back to the drawn note.
    mount_lobby({720, 1280});
    EXPECT_NE(shown("LobbyTitleNote"), nullptr);
    EXPECT_EQ(shown("LobbyTitleSign"), nullptr);
    std::filesystem::create_directories(rules.file("assets/ui/lobby_scene/localized"));
    ASSERT_TRUE(eng::PngCodec::write_file(rules.file(lm::LobbyScreen::title_sign_path("zh_CN")),
                                          eng::Image(360, 120, eng::PixelFormat::RGBA8)));
    // The mount above has already looked for the sign in vain. Without the reset the second mount
    // could keep showing the note although the file is there now.
    lm::LobbyScreen::reset_asset_caches_for_tests();
    mount_lobby({720, 1280});
    EXPECT_NE(shown("LobbyTitleSign"), nullptr);
    EXPECT_EQ(shown("LobbyTitleNote"), nullptr);
    // The desktop level select has no title sign.
    mount_lobby();
    EXPECT_EQ(shown("LobbyTitleSign"), nullptr);
}

TEST_F(LobbyScreenTest, HistoryBestNamesTheDaysOnceTheFieldWasCompleted) {
    complete_tutorial();
    // The score only marks the field as completed. The label shows the length of the field's run,
    // 6 days, and not the 2400.
    ASSERT_TRUE(saves().record_field_best_score("old_street", 2400));
    mount_lobby();
    auto* value = dynamic_cast<eng::Label*>(shown("HistoryBestValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), "6天");
    auto* entry = dynamic_cast<eng::Button*>(shown("FieldBestEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->is_disabled());  // a display only
}

// ---- Start requests --------------------------------------------------------------------------------

TEST_F(LobbyScreenTest, StartSendsOneRequestWithBothEntryKeysAndTheLobbysRecordStaysPlain) {
    complete_tutorial();
    mount_lobby();
    ASSERT_NE(lobby->start_button(), nullptr);
    lobby->start_button()->pressed.emit();
    ASSERT_EQ(requests.size(), 1u);
    // Taken after the press on purpose: the two entry keys belong in the record that was sent, and
    // the lobby's own record must not have gained them. Adding both to this copy then gives
    // exactly the expected request.
    Json expected = lobby->fields()[static_cast<size_t>(lobby->selected_index())];
    EXPECT_FALSE(expected.contains("entry_paid_diamonds"));
    EXPECT_FALSE(expected.contains("entry_waived"));
    expected["entry_paid_diamonds"] = 0;
    expected["entry_waived"] = false;
    EXPECT_EQ(requests[0], expected);
}

TEST_F(LobbyScreenTest, LockedFieldOffersNoStartAndAStalePressIsRefused) {
    // With no open field the list would be empty, so the lobby keeps the first locked one to have
    // something to show.
    use_fields(Json::array({field("gate", true), field("back_alley", true, "gate")}));
    complete_tutorial();
    mount_lobby();
    ASSERT_EQ(lobby->fields().size(), 1u);  // all locked: the first alone
    EXPECT_EQ(lobby->fields()[0]["id"], "gate");
    EXPECT_NE(shown("FieldLockedInvoiceOverlay"), nullptr);
    auto* message = shown("FieldLockedInvoiceMessage");
    ASSERT_NE(message, nullptr);
    const auto texts = presentation_testing::EnglishUiWalker::readable_texts(*message);
    // gate has no unlock_field_id, so the message names no field.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "需 解锁"), texts.end());
    EXPECT_EQ(start_text(), "此摊位未解锁");
    EXPECT_TRUE(lobby->start_button()->is_disabled());
    auto* icon = dynamic_cast<lm::IconSvg*>(lobby->start_button()->find_child("_lead_icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->kind(), lm::IconSvg::Kind::LOCK);

    // Calls the handler directly, past the disabled button, as a press left over from before
    // would. The handler checks the lock itself, sends nothing and says why.
    lobby->_on_start_pressed();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(lobby->status_text(), "该摊位还没解锁");
}

TEST_F(LobbyScreenTest, AFieldLockedBehindAnotherJoinsOnceThatOneWasCleared) {
    // Three cases in one list: a is open, b opens once a is cleared, and c is locked with no field
    // that opens it. Clearing a therefore gives two visible fields, and c stays out.
    use_fields(Json::array({field("a"), field("b", true, "a"), field("c", true)}));
    complete_tutorial();
    mount_lobby();
    EXPECT_EQ(lobby->fields().size(), 1u);
    ASSERT_TRUE(saves().record_field_clear_score("a", 1500));
    // Mounted again so that the list is put together with the new clear score.
    mount_lobby();
    ASSERT_EQ(lobby->fields().size(), 2u);
    EXPECT_EQ(lobby->fields()[1]["id"], "b");
}

TEST_F(LobbyScreenTest, ArrowsWrapAroundTheVisibleFields) {
    use_fields(Json::array({field("a"), field("b"), field("c")}));
    complete_tutorial();
    mount_lobby({720, 1280});
    EXPECT_EQ(lobby->selected_index(), 0);
    // From 0 a step back lands on the last of three fields, index 2, and a step forward from there
    // returns to 0. The index changes at once; the card and the dots are read after the frame.
    lobby->_on_prev_field();
    EXPECT_EQ(lobby->selected_index(), 2);
    lobby->_on_next_field();
    EXPECT_EQ(lobby->selected_index(), 0);
    lobby->_on_next_field();
    EXPECT_EQ(lobby->selected_index(), 1);
    frame();
    // One dot per field, the shown one a pill.
    EXPECT_NE(shown("LobbyPageDotSelected"), nullptr);
    auto* dots = shown("LobbyPageDots");
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->child_count(), 3);
    EXPECT_EQ(shown("FieldIntroCard")->meta_or<std::string>("field_id", ""), "b");
}

TEST_F(LobbyScreenTest, FirstSelectionPrefersTheLastPlayedFieldThenTheClampedDefault) {
    struct Case {
        const char* name;
        const char* last_played;
        int64_t default_index;
        int64_t selected;
    };
    const Case cases[] = {
        {"last played is visible", "b", 0, 1},
        {"last played unknown, default 5 of two", "zzz", 5, 1},
        {"nothing played, default 0", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_fields(Json::array({field("a"), field("b")}), c.default_index);
        complete_tutorial();
        // Saves outlive a round of the loop, so each round records its own id; the empty one in
        // the last row replaces the zzz before it.
        saves().record_last_played_field_id(c.last_played);
        mount_lobby();
        EXPECT_EQ(lobby->selected_index(), c.selected);
    }
}

// ---- Field leaderboard ---------------------------------------------------------------------------------

// A build whose profile turns every public surface on.
class EverySurfaceOn : public lm::BuildProfileSwitches {
public:
    bool is_public_surface_enabled(const std::string&) const override { return true; }
};

TEST_F(LobbyScreenTest, LeaderboardEntryOnlyWithItsSurfaceAndOffTheHostSaysWhereToLook) {
    complete_tutorial();
    mount_lobby();
    EXPECT_EQ(shown("FieldRankButton"), nullptr);
    // Without its surface the entry is missing, and calling its handler anyway must leave no
    // message behind.
    lobby->_on_field_rank_pressed(lobby->fields()[0]);
    frame();
    EXPECT_EQ(lobby->status_text(), "");

    eng::ServiceRegistry::main().add(lm::BuildProfileSwitches::SERVICE_NAME, std::make_unique<EverySurfaceOn>());
    ASSERT_TRUE(saves().record_field_best_score("old_street", 2400));
    // The entry is decided when the page is built, so the new profile needs a new mount.
    mount_lobby();
    auto* button = dynamic_cast<eng::Button*>(shown("FieldRankButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->meta_or<std::string>("field_id", ""), "old_street");
    EXPECT_EQ(button->meta_or<std::string>("rank_board_id", ""), "RankA");
    button->pressed.emit();
    frame();
    // The message joins the field's board id with the local best score of 2400 recorded above.
    EXPECT_EQ(lobby->status_text(), "RankA 榜需在抖音打开 · 本机最佳 2400");
    EXPECT_EQ(live_named("FloatingStatus").size(), 1u);
}

// ---- A saved run: continue and abandon -------------------------------------------------------------------

TEST_F(LobbyScreenTest, SavedRunOffersContinueAndAbandonWithTheArrowsOff) {
    complete_tutorial();
    save_run_on_day_3();
    mount_lobby();
    // A saved run replaces the start button by the continue button, so start_button() is null here
    // and must be checked before use.
    EXPECT_EQ(lobby->start_button(), nullptr);
    ASSERT_NE(lobby->continue_button(), nullptr);
    EXPECT_EQ(lobby->continue_button()->text(), "继续 · 第 3 天");
    EXPECT_NE(shown("LobbyAbandonButton"), nullptr);
    // The run is tied to its field, so the arrows stay visible but dimmed and cannot move the
    // selection away from it.
    for (const char* name : {"PCLevelPrevArrow", "PCLevelNextArrow"}) {
        auto* arrow = dynamic_cast<eng::Button*>(shown(name));
        ASSERT_NE(arrow, nullptr) << name;
        EXPECT_TRUE(arrow->is_disabled());
        EXPECT_FLOAT_EQ(static_cast<float>(arrow->modulate().a), 0.35f);
    }
    lobby->continue_button()->pressed.emit();
    EXPECT_EQ(continues, 1);
    // Continuing uses its own signal; a start request here would ask for a new run.
    EXPECT_TRUE(requests.empty());
}

TEST_F(LobbyScreenTest, AbandonAsksFirstSurvivesARebuildAndConfirmDeletesTheSave) {
    complete_tutorial();
    save_run_on_day_3();
    mount_lobby();
    lobby->_on_abandon_pressed();
    EXPECT_TRUE(lobby->abandon_modal_open());
    EXPECT_NE(shown("LobbyAbandonModal"), nullptr);
    // Any rebuild while it is open puts it back on top of the new page.
    lobby->_create_layout();
    frame();
    EXPECT_EQ(live_named("LobbyAbandonModal").size(), 1u);

    // Closing is the way out without consequences: the question goes, the save and the continue
    // button stay.
    lobby->_close_abandon_modal();
    frame();
    EXPECT_EQ(shown("LobbyAbandonModal"), nullptr);
    EXPECT_TRUE(saves().has_save());
    ASSERT_NE(lobby->continue_button(), nullptr);

    lobby->_on_abandon_pressed();
    lobby->_confirm_abandon();
    frame();
    EXPECT_FALSE(lobby->abandon_modal_open());
    EXPECT_EQ(shown("LobbyAbandonModal"), nullptr);
    // Checked on disk as well as through the service, so a run forgotten only in memory would not
    // pass.
    EXPECT_FALSE(std::filesystem::exists(lm::SaveService::run_save_file()));
    EXPECT_FALSE(saves().has_save());
    EXPECT_EQ(lobby->continue_button(), nullptr);
    EXPECT_EQ(start_text(), "开摊出发");
    // With the run gone the selection is free again, so the arrows work. The empty status below
    // shows that no failure was reported.
    auto* arrow = dynamic_cast<eng::Button*>(shown("PCLevelNextArrow"));
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->is_disabled());
    EXPECT_EQ(lobby->status_text(), "");
}

TEST_F(LobbyScreenTest, ASavedRunOnALockedFieldShowsItVeiledUntilTheRunIsAbandoned) {
    // old_street is locked with nothing to open it and would normally be left out. The saved run
    // is on that field, so it joins the list at index 1 and is selected.
    use_fields(Json::array({field("a"), field("old_street", true)}));
    complete_tutorial();
    save_run_on_day_3();
    mount_lobby();
    ASSERT_EQ(lobby->fields().size(), 2u);
    EXPECT_EQ(lobby->selected_index(), 1);
    EXPECT_EQ(shown("FieldIntroCard")->meta_or<std::string>("field_id", ""), "old_street");
    EXPECT_NE(shown("FieldLockedInvoiceOverlay"), nullptr);
    ASSERT_NE(lobby->continue_button(), nullptr);
    EXPECT_NE(shown("LobbyAbandonButton"), nullptr);

    // Without the save the locked field leaves the list and the start is on the first field.
    lobby->_on_abandon_pressed();
    lobby->_confirm_abandon();
    frame();
    // The list shrinks from two fields to one while index 1 is selected, so the selection has to
    // move back to 0 or it would point past the end.
    ASSERT_EQ(lobby->fields().size(), 1u);
    EXPECT_EQ(lobby->selected_index(), 0);
    EXPECT_EQ(shown("FieldIntroCard")->meta_or<std::string>("field_id", ""), "a");
    EXPECT_EQ(shown("FieldLockedInvoiceOverlay"), nullptr);
    EXPECT_EQ(start_text(), "开摊出发");
}

TEST_F(LobbyScreenTest, AbandonThatCannotDeleteSaysSoAndKeepsContinue) {
    complete_tutorial();
    save_run_on_day_3();
    mount_lobby();
    // Without the run controller nothing deletes the save.
    ASSERT_TRUE(eng::ServiceRegistry::main().remove(lm::GameService::SERVICE_NAME));
    lobby->_on_abandon_pressed();
    lobby->_confirm_abandon();
    frame();
    // A failed deletion must leave the lobby as it was, with the run still on offer and the reason
    // in the status, so the player can try again.
    EXPECT_TRUE(saves().has_save());
    EXPECT_NE(lobby->continue_button(), nullptr);
    EXPECT_EQ(lobby->status_text(), "存档删除失败，请重试");
}

// ---- Settings and rules help ----------------------------------------------------------------------

// A build whose profile hides the settings entry (every other surface at its default).
class SettingsEntryOff : public lm::BuildProfileSwitches {
public:
    bool is_public_surface_enabled(const std::string& key) const override { return key != "settings_entry"; }
};

TEST_F(LobbyScreenTest, SettingsOpenOneAtATimeAndItsSaveDeletionReachesTheLobby) {
    complete_tutorial();
    mount_lobby();
    auto* button = dynamic_cast<eng::Button*>(shown("SettingsButton"));
    ASSERT_NE(button, nullptr);
    // Two presses before any frame passes: the second must notice the modal opened by the first.
    button->pressed.emit();
    button->pressed.emit();
    frame();
    ASSERT_EQ(live_named("SettingsModal").size(), 1u);
    auto* modal = dynamic_cast<lm::SettingsModal*>(live_named("SettingsModal")[0]);
    ASSERT_NE(modal, nullptr);
    int resets = 0;
    lobby->local_progress_reset_requested.connect([&resets] { ++resets; });
    // The services change first and the signal follows, because the lobby looks at the saved state
    // when it reacts. The request itself waits for the end of the frame, hence 0 before frame()
    // and 1 after.
    game().delete_local_save_and_reset_tutorial();
    modal->save_deleted.emit();
    EXPECT_EQ(resets, 0);
    frame();
    EXPECT_EQ(resets, 1);
}

TEST_F(LobbyScreenTest, WithoutTheSettingsSurfaceThereIsNoSettingsEntry) {
    eng::ServiceRegistry::main().add(lm::BuildProfileSwitches::SERVICE_NAME, std::make_unique<SettingsEntryOff>());
    complete_tutorial();
    mount_lobby();
    EXPECT_EQ(shown("SettingsButton"), nullptr);
    // The handler is called without its button to show that it asks the profile itself and does
    // not rely on the entry being absent.
    lobby->_on_settings_pressed();
    frame();
    EXPECT_TRUE(live_named("SettingsModal").empty());
}

TEST_F(LobbyScreenTest, HelpOpensOnceAndAgainAfterItClosed) {
    complete_tutorial();
    mount_lobby();
    auto* help = dynamic_cast<eng::Button*>(shown("TutorialHelpButton"));
    ASSERT_NE(help, nullptr);
    // The second press comes before a frame has run and must not stack another popup.
    help->pressed.emit();
    help->pressed.emit();
    frame();
    ASSERT_EQ(live_named("TutorialHelpPopup").size(), 1u);
    auto* popup = dynamic_cast<lm::TutorialHelpPopup*>(live_named("TutorialHelpPopup")[0]);
    ASSERT_NE(popup, nullptr);
    popup->close();
    frame();
    EXPECT_TRUE(live_named("TutorialHelpPopup").empty());
    // The popup that closed no longer counts as open, so the same button works again.
    help->pressed.emit();
    frame();
    EXPECT_EQ(live_named("TutorialHelpPopup").size(), 1u);
}

// ---- The settings' save deletion -----------------------------------------------------------------

TEST_F(LobbyScreenTest, DeletedSavesAskForTheTutorialOnceAtTheEndOfTheFrameWithoutARebuild) {
    complete_tutorial();
    save_run_on_day_3();
    mount_lobby();
    int resets = 0;
    lobby->local_progress_reset_requested.connect([&resets] { ++resets; });
    eng::Control* page = shown("PCLevelSelectLayout");
    ASSERT_NE(page, nullptr);
    // This deletes the run and also resets the tutorial. The reset tutorial is what makes the
    // lobby ask its host to take over instead of rebuilding its own page.
    game().delete_local_save_and_reset_tutorial();
    lobby->_on_save_deleted();
    EXPECT_EQ(resets, 0);
    // The same address means the page was left standing while the request is pending.
    EXPECT_EQ(shown("PCLevelSelectLayout"), page);
    frame();
    EXPECT_EQ(resets, 1);
    // More frames would expose a request that is repeated on every frame.
    frames_for(100);
    EXPECT_EQ(resets, 1);
}

TEST_F(LobbyScreenTest, DeletedSavesWithTheTutorialDoneRebuildOnTheFirstSelection) {
    complete_tutorial();
    save_run_on_day_3();
    mount_lobby();
    int resets = 0;
    lobby->local_progress_reset_requested.connect([&resets] { ++resets; });
    // Deletes the run alone and leaves the tutorial completed. That is the other branch: no
    // request to the host, but a rebuilt page with the start button back.
    saves().delete_save();
    lobby->_on_save_deleted();
    frame();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(lobby->continue_button(), nullptr);
    EXPECT_EQ(start_text(), "开摊出发");
}

// ---- Status bubble ------------------------------------------------------------------------------------

TEST_F(LobbyScreenTest, ANewStatusReplacesTheOldOneAndALateFinishLeavesItAlone) {
    complete_tutorial();
    mount_lobby();
    // An empty text is no message and makes no bubble.
    lobby->show_status("");
    EXPECT_TRUE(live_named("FloatingStatus").empty());
    lobby->show_status("first");
    // The steps follow a bubble's life of about 1500: the first would end at 700 + 800 = 1500,
    // while the second, shown at 700, lasts until about 2200. The check at 1500 catches the first
    // one's end clearing its successor, and the last 700 reaches the second one's own end.
    frames_for(700);
    lobby->show_status("second");
    frame();
    EXPECT_EQ(live_named("FloatingStatus").size(), 1u);
    EXPECT_EQ(lobby->status_text(), "second");
    // The first bubble's animation ends now; the second is still up.
    frames_for(800);
    EXPECT_EQ(live_named("FloatingStatus").size(), 1u);
    EXPECT_EQ(lobby->status_text(), "second");
    frames_for(700);
    EXPECT_TRUE(live_named("FloatingStatus").empty());
    EXPECT_EQ(lobby->status_text(), "");
}

TEST_F(LobbyScreenTest, AStatusFollowedByARebuildShowsNothing) {
    complete_tutorial();
    mount_lobby();
    lobby->show_status("gone with the page");
    // The rebuild comes before the frame that would show the bubble. Both the node and the status
    // text must go, or the text would claim a message nobody can see.
    lobby->_create_layout();
    frame();
    EXPECT_TRUE(live_named("FloatingStatus").empty());
    EXPECT_EQ(lobby->status_text(), "");
}

// ---- Button decorations --------------------------------------------------------------------------------

TEST_F(LobbyScreenTest, LeadIconKeepsTheSameKindAndReplacesAnother) {
    eng::Button button;
    // Works on a plain button without a mounted lobby, since the method is static.
    lm::LobbyScreen::_attach_button_lead_icon(&button, "_lead_icon", lm::IconSvg::Kind::HOME, 28);
    eng::Node* first = button.find_child("_lead_icon");
    ASSERT_NE(first, nullptr);
    lm::LobbyScreen::_attach_button_lead_icon(&button, "_lead_icon", lm::IconSvg::Kind::HOME, 28);
    // The same kind must keep the very same node, so repeated calls do not churn the button's
    // children. Another kind replaces the node under the same name.
    EXPECT_EQ(button.find_child("_lead_icon"), first);
    lm::LobbyScreen::_attach_button_lead_icon(&button, "_lead_icon", lm::IconSvg::Kind::LOCK, 28);
    auto* second = dynamic_cast<lm::IconSvg*>(button.find_child("_lead_icon"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->kind(), lm::IconSvg::Kind::LOCK);
    // A kind of -1 stands for no icon and removes the present one.
    lm::LobbyScreen::_attach_button_lead_icon(&button, "_lead_icon", -1, 28);
    EXPECT_EQ(button.find_child("_lead_icon"), nullptr);
    // There is nothing to compare here: a null button must simply be accepted.
    lm::LobbyScreen::_attach_button_lead_icon(nullptr, "_lead_icon", lm::IconSvg::Kind::HOME, 28);
}

TEST_F(LobbyScreenTest, AdvertisementTagNeverOnTheDesktopAndNeverTwice) {
    complete_tutorial();
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "portrait");
        mount_lobby(desktop ? eng::Vec2f(1280, 720) : eng::Vec2f(720, 1280));
        eng::Button* button = lobby->start_button();
        ASSERT_NE(button, nullptr);
        // Attached twice to show that a second call does not add a second tag. On the desktop even
        // an explicit true adds none.
        lobby->_attach_ad_badge(button, true);
        lobby->_attach_ad_badge(button, true);
        int tags = 0;
        for (eng::Node* child : button->children()) tags += child->name() == "_ad_badge" ? 1 : 0;
        EXPECT_EQ(tags, desktop ? 0 : 1);
        // Passing false takes the tag off, and is harmless on the desktop, where there was none.
        lobby->_attach_ad_badge(button, false);
        EXPECT_EQ(button->find_child("_ad_badge"), nullptr);
    }
}

// ---- The English check walks the lobby's pages --------------------------------------------------------

void build_lobby_pages(eng::Node& root) {
    auto* saves = eng::find_service<lm::SaveService>();
    ASSERT_NE(saves, nullptr);
    // Completed first, so that both lobbies below are built for a player past the tutorial.
    saves->set_tutorial_completed_for_tests(true);
    lm::LobbyScreenOptions desktop;
    desktop.layout_follows_viewport = true;
    root.add(std::make_unique<lm::LobbyScreen>(desktop))->show_status("该摊位还没解锁");
    // The order of these steps gives two different pages: the first lobby is built without a save
    // and carries a status message, while the second finds the copied run and opens the abandon
    // question.
    std::filesystem::copy_file(testing_support::fixture_path("user_dirs/run_saved_day3/lumatra_pc_demo_run.save"),
                               lm::SaveService::run_save_file(), std::filesystem::copy_options::overwrite_existing);
    lm::LobbyScreen* saved = root.add(std::make_unique<lm::LobbyScreen>(desktop));
    saved->_on_abandon_pressed();
}

// The constant's value is not used; initialising it registers the builder with the walker before
// main runs any test.
[[maybe_unused]] const int lobby_pages_registered = presentation_testing::EnglishUiWalker::add("lobby pages", build_lobby_pages);

}  // namespace

// ---- Desktop main menu -----------------------------------------------------------------------------------

namespace {

class MenuSurfaces : public lm::BuildProfileSwitches {
public:
    explicit MenuSurfaces(bool on) : _on(on) {}
    bool is_public_surface_enabled(const std::string& key) const override { return _on || key == "settings_entry"; }
    // Public and changeable, so a test can switch surfaces on or off after the registry has taken
    // ownership.
    bool _on;
};

// Lists each child in order, so a row too many or in the wrong place fails the comparison as well
// as a missing one.
std::vector<std::string> row_names(const eng::Node& column) {
    std::vector<std::string> out;
    for (eng::Node* child : column.children()) out.push_back(child->name());
    return out;
}

}  // namespace

TEST_F(LobbyScreenTest, TheMenuRowsFollowTheProfileSurfaces) {
    complete_tutorial();
    struct Case {
        bool surfaces_on;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {false, {"PCMenuRow_start_stall", "PCMenuRow_settings", "PCMenuRow_exit_game"}},
        {true,
         {"PCMenuRow_start_stall", "PCMenuRow_affinity", "PCMenuRow_endings", "PCMenuRow_gallery",
          "PCMenuRow_leaderboard", "PCMenuRow_settings", "PCMenuRow_exit_game"}},
    };
    // The registry owns the object; the plain pointer is kept only to flip the switch and is valid
    // while the service stays registered.
    auto* surfaces = static_cast<MenuSurfaces*>(eng::ServiceRegistry::main().add(
        lm::BuildProfileSwitches::SERVICE_NAME, std::make_unique<MenuSurfaces>(false)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surfaces_on);
        surfaces->_on = c.surfaces_on;
        // Mounted again in each round, because the rows are chosen when the menu is built.
        mount_lobby({1280, 720}, true, false);
        EXPECT_EQ(lobby->current_layout(), lm::LobbyRules::Layout::PC_MAIN_MENU);
        eng::Control* column = shown("PCMainMenuButtons");
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(row_names(*column), c.rows);
        EXPECT_NE(shown("PCMainMenuTitle"), nullptr);
        // Present under both profiles, but outside the column: the exact row lists above do not
        // contain it.
        EXPECT_NE(shown("PCMenuRow_wishlist_on_steam"), nullptr);
        auto* version = dynamic_cast<eng::Label*>(shown("PCMainMenuVersion"));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->text(), "v1.0.0 · PC DEMO");
        EXPECT_EQ(shown("PCAnnouncementBar") != nullptr, c.surfaces_on);
        // The endless row has a condition of its own: it is missing even when the profile turns
        // every surface on.
        EXPECT_EQ(shown("PCMenuRow_infinite_mode"), nullptr);
        EXPECT_EQ(shown("PCLevelSelectLayout"), nullptr);
        EXPECT_EQ(dynamic_cast<eng::Button*>(shown("PCMenuRow_start_stall"))->tooltip_text(), "开摊出发");
        // The wishlist row sits at the bottom left, the version at the bottom right.
        EXPECT_LT(shown("PCMenuRow_wishlist_on_steam")->position().x, 100.0f);
        EXPECT_GT(version->position().x + version->size().x, 1200.0f);
        EXPECT_GT(version->position().y, 650.0f);
        // However many rows, the column stays between the sign and the bottom line.
        const auto* last = dynamic_cast<eng::Control*>(column->children().back());
        // The last row must end at or above 720 - 28 - 46 = 646. Checking it with seven rows as
        // well as with three shows that the longer menu still fits.
        EXPECT_LE(last->global_rect().end().y, 720.0f - 28.0f - 46.0f);
        EXPECT_GE(column->global_rect().position.y, shown("PCMainMenuTitle")->global_rect().end().y);
        EXPECT_GE(shown("PCMainMenuTitle")->size().y, 120.0f);
    }
}

TEST_F(LobbyScreenTest, MenuStartLeadsToTheLevelSelectAndBackWithoutARunRequest) {
    complete_tutorial();
    save_run_on_day_3();
    mount_lobby({1280, 720}, true, false);
    auto* start = dynamic_cast<eng::Button*>(shown("PCMenuRow_start_stall"));
    ASSERT_NE(start, nullptr);
    // The tooltip depends on the save: with a run it offers to continue, without one it names the
    // start.
    EXPECT_EQ(start->tooltip_text(), "继续游戏");
    start->pressed.emit();
    frame();
    // The start row only changes the page. Even with a saved run, neither a start nor a continue
    // goes out until the level select's own button is pressed.
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(continues, 0);
    EXPECT_NE(shown("PCLevelSelectLayout"), nullptr);
    ASSERT_NE(lobby->continue_button(), nullptr);
    EXPECT_EQ(lobby->continue_button()->text(), "继续 · 第 3 天");
    auto* back = dynamic_cast<eng::Button*>(shown("PCBackToMainMenuButton"));
    ASSERT_NE(back, nullptr);
    back->pressed.emit();
    frame();
    EXPECT_NE(shown("PCMainMenuButtons"), nullptr);
    EXPECT_EQ(shown("PCLevelSelectLayout"), nullptr);
    // The portrait page has neither the menu nor the way back to it.
    mount_lobby({600, 1067}, true, false);
    EXPECT_EQ(shown("PCMainMenuButtons"), nullptr);
    EXPECT_EQ(shown("PCBackToMainMenuButton"), nullptr);
}

TEST_F(LobbyScreenTest, MetaRowsAskForTheirScreenOnlyWhileTheSurfaceIsOn) {
    complete_tutorial();
    auto* surfaces = static_cast<MenuSurfaces*>(eng::ServiceRegistry::main().add(
        lm::BuildProfileSwitches::SERVICE_NAME, std::make_unique<MenuSurfaces>(true)));
    mount_lobby({1280, 720}, true, false);
    for (const char* row : {"PCMenuRow_affinity", "PCMenuRow_endings", "PCMenuRow_gallery"}) {
        auto* button = dynamic_cast<eng::Button*>(shown(row));
        ASSERT_NE(button, nullptr) << row;
        button->pressed.emit();
    }
    // The ids sent differ from the row names: affinity asks for codex and gallery for cg, while
    // endings keeps its name. The host matches on these strings.
    EXPECT_EQ(meta_requests, (std::vector<std::string>{"codex", "endings", "cg"}));
    // Switched off meanwhile: the stale row does nothing, nor does the leaderboard row.
    surfaces->_on = false;
    dynamic_cast<eng::Button*>(shown("PCMenuRow_gallery"))->pressed.emit();
    dynamic_cast<eng::Button*>(shown("PCMenuRow_leaderboard"))->pressed.emit();
    frame();
    EXPECT_EQ(meta_requests.size(), 3u);
    EXPECT_EQ(lobby->status_text(), "");
}

TEST_F(LobbyScreenTest, TheLeaderboardRowOpensTheFieldLastChosenInTheLevelSelect) {
    use_fields(Json::array({field("first"), field("second")}));
    complete_tutorial();
    eng::ServiceRegistry::main().add(lm::BuildProfileSwitches::SERVICE_NAME, std::make_unique<EverySurfaceOn>());
    mount_lobby();
    // The choice made here must survive the way back to the menu, which builds a different page.
    lobby->_on_next_field();
    frame();
    dynamic_cast<eng::Button*>(shown("PCBackToMainMenuButton"))->pressed.emit();
    frame();
    dynamic_cast<eng::Button*>(shown("PCMenuRow_leaderboard"))->pressed.emit();
    frame();
    // The expected id is worked out from the same field record, and it is searched for within the
    // text because the message holds more than the id.
    EXPECT_NE(lobby->status_text().find(lm::FieldConfig::rank_board_id(field("second"))), std::string::npos)
        << lobby->status_text();
}

TEST_F(LobbyScreenTest, QuitAsksOnceAndOnlyTheConfirmationEndsTheGame) {
    complete_tutorial();
    // Built by hand, since mount_lobby has no parameter for quit_game. The viewport is therefore
    // set here too, before the lobby is made, so it opens on the desktop menu.
    tree->set_viewport_size({1280, 720});
    int quits = 0;
    lm::LobbyScreenOptions options;
    options.layout_follows_viewport = true;
    // Counts instead of ending the process.
    options.quit_game = [&quits] { ++quits; };
    lobby = tree->root()->add(std::make_unique<lm::LobbyScreen>(options));
    frame();
    auto* quit = dynamic_cast<eng::Button*>(shown("PCMenuRow_exit_game"));
    ASSERT_NE(quit, nullptr);
    // The frame is part of the helper because a closed overlay is gone only after it. A failed
    // ASSERT leaves just the lambda, not the test.
    const auto press = [&](const char* name) {
        auto* button = dynamic_cast<eng::Button*>(shown(name));
        ASSERT_NE(button, nullptr) << name;
        button->pressed.emit();
        frame();
    };
    // Two presses in one frame must open one question, not two.
    quit->pressed.emit();
    quit->pressed.emit();
    frame();
    EXPECT_EQ(live_named("PCQuitConfirmOverlay").size(), 1u);
    ASSERT_NE(shown("PCQuitConfirmCard"), nullptr);
    press("PCQuitCancelButton");
    EXPECT_TRUE(live_named("PCQuitConfirmOverlay").empty());
    EXPECT_FALSE(lobby->pc_quit_confirm_open());
    // Closed, it opens again; the corner close removes it too.
    quit->pressed.emit();
    frame();
    ASSERT_TRUE(lobby->pc_quit_confirm_open());
    lobby->_close_pc_quit_confirm();
    frame();
    EXPECT_TRUE(live_named("PCQuitConfirmOverlay").empty());
    // Cancelling and closing must both leave the game running; the count rises only after the
    // confirm button below.
    EXPECT_EQ(quits, 0);
    quit->pressed.emit();
    frame();
    press("PCQuitConfirmButton");
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(lobby->pc_quit_confirm_open());
}

TEST_F(LobbyScreenTest, WishlistWithoutAStorefrontSaysSoAndTriesAgainOnTheNextPress) {
    complete_tutorial();
    mount_lobby({1280, 720}, true, false);
    auto* wishlist = dynamic_cast<eng::Button*>(shown("PCMenuRow_wishlist_on_steam"));
    ASSERT_NE(wishlist, nullptr);
    const std::string message = "Steam 游戏内界面暂不可用，请稍等几秒后重试，并确认已从 Steam 客户端启动";
    // The second round shows that a refused press leaves the row usable and that its message
    // replaces the first one instead of stacking on it.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        wishlist->pressed.emit();
        frame();
        EXPECT_EQ(lobby->status_text(), message);
        EXPECT_EQ(live_named("FloatingStatus").size(), 1u);
        EXPECT_NE(shown("PCMainMenuButtons"), nullptr);
    }
}

// ---- Endless mode ----------------------------------------------------------------------------------------

TEST_F(LobbyScreenTest, WithTheEndlessModeOffThereIsNoSwitchNoBoardAndNoEndlessStart) {
    complete_tutorial();
    // The clear that would unlock the endless mode is recorded, so what keeps the mode shut in
    // this test is the feature switch and nothing else.
    ASSERT_TRUE(saves().record_field_clear_score("old_street", 3000));
    mount_lobby({600, 1067});
    EXPECT_EQ(shown("LobbyModeSwitch"), nullptr);
    EXPECT_EQ(lobby->lobby_mode(), "normal");
    // The handlers are called directly because their buttons are absent; each has to refuse by
    // itself, leaving the mode normal and sending no request.
    lobby->_select_lobby_mode(lm::LobbyScreen::MODE_PERMANENT);
    lobby->_on_permanent_start_pressed();
    frame();
    EXPECT_EQ(lobby->lobby_mode(), "normal");
    EXPECT_EQ(shown("PermanentModeBoard"), nullptr);
    EXPECT_EQ(permanent_requests, 0);
    mount_lobby({1280, 720}, true, false);
    lobby->_on_pc_permanent_menu_pressed();
    frame();
    EXPECT_EQ(lobby->status_text(), "无限模式未开放");
    EXPECT_NE(shown("PCMainMenuButtons"), nullptr);
}

TEST_F(LobbyScreenTest, TheEndlessSwitchShowsTheBoardAndItsStartAsksForTheEndlessRun) {
    complete_tutorial();
    // The switch is on, but no field has been cleared yet: the mode is visible and still locked.
    saves().set_feature_switches_for_tests(true, false, false);
    // Locked: the endless segment refuses and the board is never reached.
    mount_lobby({600, 1067});
    ASSERT_NE(shown("LobbyModeSwitch"), nullptr);
    auto* endless = dynamic_cast<eng::Button*>(shown("LobbyModeSegmentPermanent"));
    ASSERT_NE(endless, nullptr);
    // The dot invites the player to today's endless run, so a locked segment has none.
    EXPECT_EQ(endless->find_child("LobbyModeRedDot"), nullptr);
    endless->pressed.emit();
    frame();
    EXPECT_EQ(lobby->status_text(), "通关第1关后开启");
    EXPECT_EQ(lobby->lobby_mode(), "normal");

    // This clear is what unlocks the mode. Of the progress recorded next, 880 comes back on the
    // board as the cash and 3 as the current day.
    ASSERT_TRUE(saves().record_field_clear_score("old_street", 3000));
    saves().record_permanent_progress(4, 880, 3);
    mount_lobby({600, 1067});
    // Moves off the first selection, so the later check can tell a field that was kept from one
    // that was reset to the start.
    lobby->_on_next_field();
    const int64_t chosen = lobby->selected_index();
    endless = dynamic_cast<eng::Button*>(shown("LobbyModeSegmentPermanent"));
    ASSERT_NE(endless, nullptr);
    EXPECT_NE(endless->find_child("LobbyModeRedDot"), nullptr);
    endless->pressed.emit();
    frame();
    EXPECT_EQ(lobby->lobby_mode(), "permanent");
    ASSERT_NE(shown("PermanentBoardArea"), nullptr);
    eng::Control* board = shown("PermanentModeBoard");
    ASSERT_NE(board, nullptr);
    EXPECT_NEAR(board->meta_or<double>("invoice_tilt_deg", 0.0), 1.05, 1e-6);
    EXPECT_EQ(shown("LobbyFieldCarousel"), nullptr);
    const auto texts = presentation_testing::EnglishUiWalker::readable_texts(*board);
    for (const char* wanted : {"无限模式", "守摊", "模式", "无限经营", "无限模式现金", "880", "当前天数", "3 天",
                               "资金来源", "普通结算带入"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end()) << wanted;
    }
    // Looked up again because the page was rebuilt; the segment of the mode already shown cannot
    // be pressed.
    EXPECT_TRUE(dynamic_cast<eng::Button*>(shown("LobbyModeSegmentPermanent"))->is_disabled());
    EXPECT_EQ(start_text(), "继续经营");
    lobby->start_button()->pressed.emit();
    // The same start button now uses the endless signal, and the list of normal requests stays
    // empty.
    EXPECT_EQ(permanent_requests, 1);
    EXPECT_TRUE(requests.empty());
    // Back to normal keeps the field chosen before.
    dynamic_cast<eng::Button*>(shown("LobbyModeSegmentNormal"))->pressed.emit();
    frame();
    EXPECT_EQ(lobby->lobby_mode(), "normal");
    EXPECT_EQ(lobby->selected_index(), chosen);
    // Played today: no dot.
    saves().mark_permanent_played_today();
    // The dot is placed when the page is built, so marking today as played shows on the next
    // mount.
    mount_lobby({600, 1067});
    EXPECT_EQ(shown("LobbyModeSegmentPermanent")->find_child("LobbyModeRedDot"), nullptr);
}

TEST_F(LobbyScreenTest, AnEndlessLobbyWhoseUnlockWasWithdrawnShowsTheLockedBoard) {
    complete_tutorial();
    saves().set_feature_switches_for_tests(true, false, false);
    ASSERT_TRUE(saves().record_field_clear_score("old_street", 3000));
    mount_lobby({1280, 720}, true, false);
    // The menu's handler leads straight to the endless board, without a stop at the normal level
    // select.
    lobby->_on_pc_permanent_menu_pressed();
    frame();
    ASSERT_NE(shown("PermanentModeBoard"), nullptr);
    EXPECT_NE(shown("PermanentModeBoardVisual"), nullptr);
    // The endless board is not tied to a choice of field, so the desktop page has no arrows.
    EXPECT_EQ(shown("PCLevelPrevArrow"), nullptr);
    // The unlock goes away while the endless mode is selected. The rebuild stays in that mode and
    // shows the locked board with a disabled start, and the handler called below refuses for the
    // same reason.
    saves().set_permanent_mode_unlocked_for_tests(false);
    lobby->_create_layout();
    frame();
    EXPECT_NE(shown("PermanentLockedBody"), nullptr);
    EXPECT_EQ(start_text(), "通关第1关后开启");
    EXPECT_TRUE(lobby->start_button()->is_disabled());
    lobby->_on_permanent_start_pressed();
    EXPECT_EQ(permanent_requests, 0);
    EXPECT_EQ(lobby->status_text(), "通关第1关后开启");
}

// The endless board with the switch on, on the portrait page and the desktop level select, written to
// build/ui_shots/lobby_endless/ for looking at.
TEST_F(LobbyScreenTest, ShotsOfTheEndlessBoardAtBothSizes) {
    complete_tutorial();
    saves().set_feature_switches_for_tests(true, false, false);
    ASSERT_TRUE(saves().record_field_clear_score("old_street", 3000));
    saves().record_permanent_progress(4, 880, 3);
    saves().set_permanent_onboarding_completed_for_tests(true);
    mount_lobby({600, 1067});
    lobby->_select_lobby_mode(lm::LobbyScreen::MODE_PERMANENT);
    // No frame is needed before this check: choosing the mode builds the page at once. The ASSERT
    // keeps a picture of the wrong page from being written.
    ASSERT_NE(shown("PermanentBoardArea"), nullptr);
    write_shot("lobby_endless", "portrait-board.png");
    mount_lobby({1280, 720}, true, false);
    lobby->_on_pc_permanent_menu_pressed();
    ASSERT_NE(shown("PermanentModeBoardVisual"), nullptr);
    // The pictures are only written, not compared, so the checks before them are all that can fail
    // on the page's content.
    write_shot("lobby_endless", "desktop-board.png");
}
