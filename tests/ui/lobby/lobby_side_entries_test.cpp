// The lobby's switched-off side features, with the save service's switches overridden on: the daily
// sign-in (state by local calendar date, claim, delayed arming, repair) and the host sidebar reward
// (armed return, judgement, once-only payment).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../main_screen_fixture.h"
#include "lobby_fixture.h"
#include "../services/english_ui_walker.h"
#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/ui/label.h"
#include "platform/host_object_node.h"
#include "platform/launch_info.h"
#include "platform/platform_service.h"
#include "services/economy_service.h"
#include "services/save_service.h"
#include "support/platform/fake_host_object.h"
#include "support/platform/fake_platform_environment.h"
#include "support/test_support.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/monetization_config.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/services/localization_service.h"
#include "ui/visual/paper_style.h"

namespace {

using eng::Json;
using lm::HostValue;
using lm::LobbyScreen;
using lm::PlatformService;
using lm::platform_testing::FakeHostObject;
using lm::platform_testing::FakePlatformEnvironment;

// 2026-03-10 00:05 in China Standard Time: just after local midnight, still the 9th in UTC.
constexpr int64_t MARCH_10_JUST_AFTER_MIDNIGHT = 1773072300;
// 2026-03-09 00:30 US Eastern, the night after the clocks went forward: 24 hours back is the 7th.
constexpr int64_t MARCH_9_AFTER_SPRING_FORWARD = 1773030600;
constexpr const char* CHINA = "CST-8";
constexpr const char* US_EASTERN = "EST5EDT,M3.2.0,M11.1.0";

class LobbySideEntriesTest : public lobby_testing::LobbyTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        if (const char* tz = std::getenv("TZ")) _previous_tz = tz;
        use_local_time(CHINA, MARCH_10_JUST_AFTER_MIDNIGHT);
        complete_tutorial();
        saves().set_feature_switches_for_tests(false, true, false);
    }
    void TearDown() override {
        eng::Clock::set_unix_source_for_tests(nullptr);
        if (_previous_tz) {
            setenv("TZ", _previous_tz->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        LobbyTest::TearDown();
    }

    static void use_local_time(const char* tz, int64_t unix_seconds) {
        setenv("TZ", tz, 1);
        tzset();
        eng::Clock::set_unix_source_for_tests([unix_seconds] { return unix_seconds; });
    }
    // The shipped resources with sign-in rewards of base 10, step 5 and max 40, and with the repair
    // placement enabled when asked.
    void use_daily_rewards(bool repair_placement) {
        namespace fs = std::filesystem;
        const fs::path from(eng::FileSystem::resource_root()), to(rules.path());
        for (const char* shared : {"assets", "data", "localization"}) fs::create_directory_symlink(from / shared, to / shared);
        fs::copy(from / "config", to / "config", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        Json fields = eng::JsonReader::parse(*eng::FileSystem::read_file((from / "config/field_config.json").string()));
        fields["daily_login_base_reward"] = 10;
        fields["daily_login_step_reward"] = 5;
        fields["daily_login_max_reward"] = 40;
        rules.write("config/field_config.json", fields.dump());
        if (repair_placement) {
            rules.write("config/monetization_config.json", R"({"rewarded_ads": {"daily_login_repair": {"enabled": true}}})");
        }
        use_rules_root();
    }

    // A desktop lobby opens on its main menu; with through_menu its start row leads to the level select.
    LobbyScreen& mount_lobby(eng::Vec2f viewport = {600, 1067}, bool through_menu = true) {
        return place_lobby(viewport, true, through_menu);
    }
    std::string text_of(const std::string& name) const {
        if (auto* label = dynamic_cast<eng::Label*>(shown(name))) return label->text();
        if (eng::Button* b = button(name)) return b->text();
        return "<none>";
    }
    // Runs frames until the modal's buttons took presses (a little over the arming delay).
    void wait_for_arming() { frames_for(192); }

    // A started platform service of the given build; on Douyin its SDK root shows and navigates.
    PlatformService& start_platform(bool douyin) {
        eng::ServiceRegistry::main().remove(PlatformService::SERVICE_NAME);
        env = douyin ? FakePlatformEnvironment(FakePlatformEnvironment::Build{false, true, false, false})
                     : FakePlatformEnvironment();
        env.tree = tree.get();
        if (douyin && !tt_node) {
            tt->event("on_show");
            tt->method("navigate_to_scene", [this](const lm::HostArgs&) {
                auto task = std::make_shared<FakeHostObject>();
                task->prop("is_done", HostValue(Json(false)));
                return HostValue(task);
            });
            tt_node = tree->root()->add(std::make_unique<lm::HostObjectNode>(PlatformService::DOUYIN_ROOT_NAME, tt));
        }
        auto* platform = eng::ServiceRegistry::main().add(PlatformService::SERVICE_NAME,
                                                          std::make_unique<PlatformService>(env));
        platform->start();
        frame();
        return *platform;
    }
    // The info of the return after the service's own navigation: a sidebar launch marked as initiated.
    static Json sidebar_return(bool initiated = true) {
        Json info = lm::LaunchInfo::from_host(HostValue(Json{{"scene", "021036"}, {"launch_from", "homepage"}}));
        if (initiated) info["initiated_by_navigation"] = true;
        return info;
    }

    FakePlatformEnvironment env;
    std::shared_ptr<FakeHostObject> tt = std::make_shared<FakeHostObject>();
    lm::HostObjectNode* tt_node = nullptr;

private:
    std::optional<std::string> _previous_tz;
};

// ---- Daily sign-in ---------------------------------------------------------------------------------

TEST_F(LobbySideEntriesTest, TheSignInStateFollowsTheLocalCalendar) {
    use_daily_rewards(false);
    struct Case {
        const char* name;
        const char* tz;
        int64_t now;
        const char* stored_date;
        int64_t stored_streak;
        bool endless_unlocked;
        bool claimable, broken;
        int64_t next, repair_next, reward, repair_reward, gold;
    };
    const Case cases[] = {
        {"never claimed", CHINA, MARCH_10_JUST_AFTER_MIDNIGHT, "", 0, false, true, false, 1, 1, 10, 10, 0},
        // Just after local midnight the 9th is yesterday, though it is still the 9th in UTC.
        {"yesterday", CHINA, MARCH_10_JUST_AFTER_MIDNIGHT, "2026-03-09", 3, false, true, false, 4, 4, 25, 25, 0},
        {"today", CHINA, MARCH_10_JUST_AFTER_MIDNIGHT, "2026-03-10", 3, false, false, false, 3, 4, 20, 25, 0},
        {"three days ago", CHINA, MARCH_10_JUST_AFTER_MIDNIGHT, "2026-03-07", 5, false, true, true, 1, 6, 10, 35, 0},
        {"a date after today", CHINA, MARCH_10_JUST_AFTER_MIDNIGHT, "2026-03-12", 2, false, true, true, 1, 3, 10, 20, 0},
        {"yesterday across the spring change", US_EASTERN, MARCH_9_AFTER_SPRING_FORWARD, "2026-03-08", 2, false, true,
         false, 3, 3, 20, 20, 0},
        // The cap holds the diamonds at 40 and the endless cash at the seventh day's 9000.
        {"a long streak, endless unlocked", CHINA, MARCH_10_JUST_AFTER_MIDNIGHT, "2026-03-09", 8, true, true, false, 9,
         9, 40, 40, 9000},
        {"the first day, endless unlocked", CHINA, MARCH_10_JUST_AFTER_MIDNIGHT, "", 0, true, true, false, 1, 1, 10,
         10, 3600},
    };
    ASSERT_TRUE(saves().record_field_clear_score("old_street", 3000));
    mount_lobby();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_local_time(c.tz, c.now);
        saves().set_feature_switches_for_tests(c.endless_unlocked, true, false);
        saves().set_daily_login_state_for_tests(c.stored_date, c.stored_streak);
        const LobbyScreen::DailyLoginState state = lobby->_daily_login_state();
        EXPECT_EQ(state.claimable, c.claimable);
        EXPECT_EQ(state.broken_streak, c.broken);
        EXPECT_EQ(state.repair_available, c.broken && c.claimable);
        EXPECT_EQ(state.streak_count, c.stored_streak);
        EXPECT_EQ(state.next_streak_count, c.next);
        EXPECT_EQ(state.day_index, c.next - 1);
        EXPECT_EQ(state.repair_next_streak_count, c.repair_next);
        EXPECT_EQ(state.reward, c.reward);
        EXPECT_EQ(state.base_reward + state.streak_bonus, c.reward);
        EXPECT_EQ(state.repair_reward, c.repair_reward);
        EXPECT_EQ(state.permanent_gold_reward, c.gold);
        EXPECT_EQ(lobby->_daily_login_has_pending(), c.claimable);
    }
    // Switched off the state is empty and nothing of the sign-in is built.
    lobby->_close_daily_modal();
    saves().set_feature_switches_for_tests(false, false, false);
    const LobbyScreen::DailyLoginState off = lobby->_daily_login_state();
    EXPECT_FALSE(off.claimable);
    EXPECT_EQ(off.next_streak_count + off.reward + off.repair_next_streak_count + off.repair_reward, 0);
    lobby->_open_daily_modal();
    lobby->_create_layout();
    frame();
    EXPECT_FALSE(lobby->daily_modal_open());
    EXPECT_EQ(shown("DailySignInEntry"), nullptr);
}

TEST_F(LobbySideEntriesTest, AClaimAfterYesterdaysStreakOfThreeRecordsFourAndWritesTheMetaSave) {
    use_daily_rewards(false);
    saves().set_daily_login_state_for_tests("2026-03-09", 3);
    const int64_t before = diamonds();
    mount_lobby();
    ASSERT_NE(shown("DailySignInEntry"), nullptr);
    EXPECT_EQ(text_of("DailySignStatusLabel"), "可领取");
    EXPECT_NE(shown("DailySignInEntry")->find_child("RedDot"), nullptr);
    // The lobby opened the modal by itself at the end of its first frame, unarmed.
    ASSERT_NE(shown("DailySignInModal"), nullptr);
    EXPECT_EQ(text_of(LobbyScreen::DAILY_CLAIM_BUTTON_NAME), "领取");
    EXPECT_EQ(text_of("DailySignInStreakLabel"), "连签 4 天");
    EXPECT_EQ(text_of("DailySignInPartsLabel"), "10+15");
    EXPECT_EQ(text_of("DailySignInSubtitle"), "连签递增 · 满 7 天封顶 40 钻");

    // Until 0.16 s have passed the button is disabled and even a press that reaches the claim pays nothing.
    frames_for(128);
    ASSERT_TRUE(button(LobbyScreen::DAILY_CLAIM_BUTTON_NAME)->is_disabled());
    lobby->_claim_daily_reward();
    EXPECT_EQ(saves().daily_login_streak_count(), 3);
    EXPECT_EQ(diamonds(), before);
    wait_for_arming();
    eng::Button* claim = button(LobbyScreen::DAILY_CLAIM_BUTTON_NAME);
    ASSERT_NE(claim, nullptr);
    EXPECT_FALSE(claim->is_disabled());
    claim->pressed.emit();
    frame();

    const Json meta = meta_on_disk();
    EXPECT_EQ(meta.value("daily_login_date", ""), "2026-03-10");
    EXPECT_EQ(meta.value("daily_login_streak_count", 0), 4);
    EXPECT_EQ(meta.value("daily_login_streak", 0), 4);
    EXPECT_EQ(meta.value("daily_login_day_index", 0), 1);
    EXPECT_EQ(diamonds(), before + 25);
    EXPECT_EQ(lobby->status_text(), "第 4 天签到 +25 钻");
    EXPECT_EQ(shown("DailySignInModal"), nullptr);
    EXPECT_EQ(text_of("DailySignStatusLabel"), "已领取");
    EXPECT_EQ(shown("DailySignInEntry")->find_child("RedDot"), nullptr);

    // Opened again the same day: nothing to claim, and a claim that reaches the lobby is refused.
    button("DailySignInEntry")->pressed.emit();
    wait_for_arming();
    EXPECT_EQ(text_of(LobbyScreen::DAILY_CLAIM_BUTTON_NAME), "已领取");
    EXPECT_TRUE(button(LobbyScreen::DAILY_CLAIM_BUTTON_NAME)->is_disabled());
    EXPECT_EQ(text_of("DailySignInSubtitle"), "已连签 4 天 · 明日继续领");
    lobby->_claim_daily_reward();
    EXPECT_EQ(lobby->status_text(), "今日签到已领取");
    EXPECT_EQ(diamonds(), before + 25);
    EXPECT_TRUE(lobby->daily_modal_open());
}

TEST_F(LobbySideEntriesTest, ABrokenStreakIsContinuedOnlyByACompletedAdvertisement) {
    use_daily_rewards(true);
    saves().set_daily_login_state_for_tests("2026-03-07", 5);
    const int64_t before = diamonds();
    mount_lobby();
    EXPECT_EQ(text_of("DailySignStatusLabel"), "补签");
    wait_for_arming();
    EXPECT_EQ(text_of("DailySignInSubtitle"), "断签了 · 普通签到从第 1 天重新开始");
    EXPECT_EQ(text_of(LobbyScreen::DAILY_CLAIM_BUTTON_NAME), "普通签到 +10");
    eng::Button* repair = button(LobbyScreen::DAILY_REPAIR_BUTTON_NAME);
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->text(), "看广告续签 +35");
    EXPECT_NE(repair->find_child("_ad_badge"), nullptr);

    // No advertisement could be shown: a status only, nothing stored, the modal still open and armed.
    repair->pressed.emit();
    frame();
    EXPECT_EQ(lobby->status_text(), "广告未完成，无法续签");
    EXPECT_EQ(saves().daily_login_date(), "2026-03-07");
    EXPECT_TRUE(lobby->daily_modal_open());
    EXPECT_TRUE(lobby->daily_modal_input_armed());

    // The desktop build's advertisement completes at once: the old streak goes on.
    start_platform(false);
    button(LobbyScreen::DAILY_REPAIR_BUTTON_NAME)->pressed.emit();
    frame();
    EXPECT_EQ(saves().daily_login_date(), "2026-03-10");
    EXPECT_EQ(saves().daily_login_streak_count(), 6);
    EXPECT_EQ(diamonds(), before + 35);
    EXPECT_EQ(lobby->status_text(), "续签到第 6 天 +35 钻");
    EXPECT_FALSE(lobby->daily_modal_open());
    // A second repair that finishes late pays nothing more.
    lobby->_open_daily_modal();
    wait_for_arming();
    lobby->_repair_daily_login_streak();
    EXPECT_EQ(lobby->status_text(), "当前不需要续签");
    EXPECT_EQ(diamonds(), before + 35);
}

TEST_F(LobbySideEntriesTest, TheRepairPlacementOffAndTheDesktopWordingRefuseWithTheirOwnTexts) {
    use_daily_rewards(false);
    saves().set_daily_login_state_for_tests("2026-03-07", 5);
    for (const bool desktop : {false, true}) {
        SCOPED_TRACE(desktop);
        mount_lobby(desktop ? eng::Vec2f(1280, 720) : eng::Vec2f(600, 1067));
        wait_for_arming();
        eng::Button* repair = button(LobbyScreen::DAILY_REPAIR_BUTTON_NAME);
        ASSERT_NE(repair, nullptr);
        EXPECT_EQ(repair->text(), desktop ? "补贴续签 +35" : "看广告续签 +35");
        EXPECT_EQ(repair->find_child("_ad_badge") != nullptr, !desktop);
        repair->pressed.emit();
        EXPECT_EQ(lobby->status_text(), desktop ? "续签补贴未开放" : "续签广告未开放");
        EXPECT_EQ(saves().daily_login_streak_count(), 5);
        // An ordinary claim starts over at day 1.
        button(LobbyScreen::DAILY_CLAIM_BUTTON_NAME)->pressed.emit();
        EXPECT_EQ(saves().daily_login_streak_count(), 1);
        saves().set_daily_login_state_for_tests("2026-03-07", 5);
    }
}

TEST_F(LobbySideEntriesTest, TheModalOpensByItselfOnlyForAFinishedTutorialAndNoPendingOnboarding) {
    // Tutorial not done: neither the lobby nor the entry opens it.
    saves().set_tutorial_completed_for_tests(false);
    mount_lobby();
    EXPECT_FALSE(lobby->daily_modal_open());
    button("DailySignInEntry")->pressed.emit();
    frame();
    EXPECT_FALSE(lobby->daily_modal_open());

    // The endless onboarding waits: no opening by itself, but the entry still opens it.
    complete_tutorial();
    saves().set_feature_switches_for_tests(true, true, false);
    ASSERT_TRUE(saves().record_field_clear_score("old_street", 3000));
    ASSERT_TRUE(saves().permanent_onboarding_pending());
    mount_lobby();
    EXPECT_FALSE(lobby->daily_modal_open());
    button("DailySignInEntry")->pressed.emit();
    frame();
    EXPECT_TRUE(lobby->daily_modal_open());

    // Leaving the screen closes it and cancels the arming that was on its way.
    lobby->_close_daily_modal();
    lobby->_open_daily_modal();
    frame();
    std::unique_ptr<eng::Node> away = tree->root()->remove_child(lobby);
    frames_for(320);
    EXPECT_FALSE(lobby->daily_modal_open());
    EXPECT_FALSE(lobby->daily_modal_input_armed());
    tree->root()->add(std::move(away));
    frame();
    EXPECT_FALSE(lobby->daily_modal_input_armed());
}

// The sign-in card in portrait (an ordinary claim, endless cash on) and on the desktop level select (the
// repair), written to build/ui_shots/lobby_daily/ for looking at; and the sidebar reward's modal.
TEST_F(LobbySideEntriesTest, ShotsOfTheSignInCardAndTheSidebarModal) {
    use_daily_rewards(true);
    saves().set_feature_switches_for_tests(true, true, false);
    ASSERT_TRUE(saves().record_field_clear_score("old_street", 3000));
    saves().mark_permanent_onboarding_completed();
    saves().set_daily_login_state_for_tests("2026-03-09", 3);
    mount_lobby();
    wait_for_arming();
    ASSERT_NE(shown("DailySignInGoldLabel"), nullptr);
    write_shot("lobby_daily", "portrait-claim.png");
    saves().set_daily_login_state_for_tests("2026-03-07", 5);
    mount_lobby({1280, 720});
    wait_for_arming();
    ASSERT_NE(shown(LobbyScreen::DAILY_REPAIR_BUTTON_NAME), nullptr);
    write_shot("lobby_daily", "desktop-repair.png");
    // The smallest desktop window keeps the whole card on screen.
    tree->set_viewport_size({960, 540});
    frame();
    write_shot("lobby_daily", "desktop-repair-960.png");
    const eng::Rect2f card = shown("DailySignInCard")->global_rect();
    EXPECT_GE(card.position.y, 0.0f);
    EXPECT_LE(card.position.y + card.size.y, 540.0f);
    tree->set_viewport_size({1280, 720});
    lobby->_close_daily_modal();
    lobby->_build_sidebar_entry();
    write_shot("lobby_daily", "desktop-side-entries.png");
    mount_lobby();
    lobby->_close_daily_modal();
    lobby->_build_sidebar_entry();
    write_shot("lobby_daily", "portrait-side-entries.png");
    lobby->_open_sidebar_modal();
    lobby->_build_sidebar_entry();
    ASSERT_NE(shown("SidebarGuidePicture"), nullptr);
    write_shot("lobby_daily", "portrait-sidebar.png");
    // The same in English, where the texts run longest.
    saves().set_language_preference("en");
    eng::ServiceRegistry::main().add(lm::LocalizationService::SERVICE_NAME,
                                     std::make_unique<lm::LocalizationService>(tree.get()));
    mount_lobby();
    wait_for_arming();
    write_shot("lobby_daily", "portrait-claim-en.png");
    lobby->_close_daily_modal();
    lobby->_build_sidebar_entry();
    lobby->_open_sidebar_modal();
    lobby->_build_sidebar_entry();
    write_shot("lobby_daily", "portrait-sidebar-en.png");
    saves().set_daily_login_state_for_tests("2026-03-07", 5);
    mount_lobby({1280, 720});
    wait_for_arming();
    write_shot("lobby_daily", "desktop-repair-en.png");
}

// ---- Host sidebar reward -------------------------------------------------------------------------------

TEST_F(LobbySideEntriesTest, AnArmedReturnFromTheSidebarPaysOneHundredOnceOnDouyin) {
    start_platform(true);
    ASSERT_EQ(eng::find_service<PlatformService>()->platform_id(), "douyin");
    const int64_t before = diamonds();
    mount_lobby();
    lobby->_close_daily_modal();
    lobby->_build_sidebar_entry();
    EXPECT_EQ(text_of("SidebarRewardLabel"), "+100");
    button("DouyinSidebarEntry")->pressed.emit();
    frame();
    ASSERT_NE(shown("SidebarRewardModal"), nullptr);
    EXPECT_EQ(text_of("SidebarRewardAmountLabel"), "+100 钻石");
    button("SidebarNavigateButton")->pressed.emit();
    frame();
    EXPECT_FALSE(lobby->sidebar_modal_open());
    EXPECT_TRUE(lobby->sidebar_reward_return_armed());

    // The host brings the player back from its sidebar: the platform announces the return.
    tt->emit("on_show", {HostValue(Json{{"scene", "021036"}})});
    frame();
    EXPECT_EQ(diamonds(), before + 100);
    EXPECT_EQ(lobby->status_text(), "侧边栏回流 +100 钻");
    EXPECT_FALSE(lobby->sidebar_reward_return_armed());
    const Json meta = meta_on_disk();
    EXPECT_EQ(meta["one_time_rewards_claimed"].value(LobbyScreen::SIDEBAR_REWARD_ID, false), true);
    EXPECT_EQ(meta["one_time_reward_claim_sources"].value(LobbyScreen::SIDEBAR_REWARD_ID, ""), "armed_sidebar_return");

    // A second return, and another navigation and return: nothing more, and the entry says it was claimed.
    eng::find_service<PlatformService>()->simulate_sidebar_return_for_tests();
    lobby->_on_sidebar_navigate_pressed();
    tt->emit("on_show", {HostValue(Json{{"scene", "021036"}})});
    frame();
    EXPECT_EQ(diamonds(), before + 100);
    lobby->_build_sidebar_entry();
    EXPECT_EQ(text_of("SidebarRewardLabel"), "已领");
}

TEST_F(LobbySideEntriesTest, TheSidebarReturnIsJudgedInOrderAndDisarmsTheLobby) {
    enum class Claim { NONE, VERIFIED, WITHOUT_SOURCE, OTHER_SOURCE };
    struct Case {
        const char* name;
        bool switch_on, armed, douyin;
        Json info;
        Claim stored;
        bool paid;
    };
    const Case cases[] = {
        {"paid", true, true, true, sidebar_return(), Claim::NONE, true},
        {"switched off", false, true, true, sidebar_return(), Claim::NONE, false},
        {"not armed", true, false, true, sidebar_return(), Claim::NONE, false},
        {"empty info", true, true, true, Json::object(), Claim::NONE, false},
        {"off the Douyin host", true, true, false, sidebar_return(), Claim::NONE, false},
        {"verified claim already", true, true, true, sidebar_return(), Claim::VERIFIED, false},
        {"not initiated by the navigation", true, true, true, sidebar_return(false), Claim::NONE, false},
        {"not a sidebar launch", true, true, true, Json{{"scene", "1011"}, {"initiated_by_navigation", true}},
         Claim::NONE, false},
        {"claimed without a source", true, true, true, sidebar_return(), Claim::WITHOUT_SOURCE, true},
        {"claimed from another source", true, true, true, sidebar_return(), Claim::OTHER_SOURCE, true},
    };
    mount_lobby();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_platform(c.douyin);
        saves().set_feature_switches_for_tests(false, true, false);
        saves().set_one_time_reward_claimed_for_tests(LobbyScreen::SIDEBAR_REWARD_ID, c.stored != Claim::NONE);
        if (c.stored == Claim::VERIFIED) {
            saves().set_one_time_reward_claim_source_for_tests(LobbyScreen::SIDEBAR_REWARD_ID, " armed_sidebar_return ");
        }
        if (c.stored == Claim::OTHER_SOURCE) {
            saves().set_one_time_reward_claim_source_for_tests(LobbyScreen::SIDEBAR_REWARD_ID, "gm");
        }
        saves().set_feature_switches_for_tests(false, c.switch_on, false);
        if (c.armed) lobby->_arm_sidebar_reward_return();
        const int64_t before = diamonds();
        EXPECT_EQ(lobby->_try_claim_sidebar_reward(c.info), c.paid);
        EXPECT_FALSE(lobby->sidebar_reward_return_armed());
        EXPECT_EQ(diamonds(), before + (c.paid ? 100 : 0));
        if (c.paid) {
            EXPECT_EQ(saves().one_time_reward_claim_source(LobbyScreen::SIDEBAR_REWARD_ID), "armed_sidebar_return");
        }
        // Off the host the reward always shows as open.
        saves().set_feature_switches_for_tests(false, true, false);
        EXPECT_EQ(LobbyScreen::_sidebar_reward_claimed_for_display(), c.douyin && (c.paid || c.stored == Claim::VERIFIED));
    }
}

TEST_F(LobbySideEntriesTest, OffTheHostTheNavigationClosesTheModalAndPaysNothing) {
    start_platform(false);
    saves().set_one_time_reward_claimed_for_tests(LobbyScreen::SIDEBAR_REWARD_ID, true);
    saves().set_one_time_reward_claim_source_for_tests(LobbyScreen::SIDEBAR_REWARD_ID, "armed_sidebar_return");
    const int64_t before = diamonds();
    mount_lobby();
    lobby->_close_daily_modal();
    lobby->_open_sidebar_modal();
    EXPECT_EQ(text_of("SidebarRewardAmountLabel"), "+100 钻石");
    button("SidebarNavigateButton")->pressed.emit();
    frame();
    EXPECT_EQ(shown("SidebarRewardModal"), nullptr);
    EXPECT_TRUE(lobby->sidebar_reward_return_armed());
    EXPECT_EQ(diamonds(), before);
    // Without a platform service the navigation fails: the lobby says so and is disarmed.
    eng::ServiceRegistry::main().remove(PlatformService::SERVICE_NAME);
    lobby->_on_sidebar_navigate_pressed();
    EXPECT_EQ(lobby->status_text(), "侧边栏暂时打不开");
    EXPECT_FALSE(lobby->sidebar_reward_return_armed());
}

// ---- The English check walks the sign-in modal in its repair state and the sidebar modal -------------

void build_side_entries(eng::Node& root) {
    auto* saves = eng::find_service<lm::SaveService>();
    ASSERT_NE(saves, nullptr);
    saves->set_tutorial_completed_for_tests(true);
    saves->set_feature_switches_for_tests(false, true, false);
    saves->set_daily_login_state_for_tests("2000-01-01", 5);
    lm::LobbyScreenOptions options;
    options.layout_follows_viewport = true;
    // Past the desktop main menu, which shows neither.
    LobbyScreen* daily = root.add(std::make_unique<LobbyScreen>(options));
    daily->_on_pc_start_menu_pressed();
    daily->show_status("广告未完成，无法续签");
    LobbyScreen* sidebar = root.add(std::make_unique<LobbyScreen>(options));
    sidebar->_on_pc_start_menu_pressed();
    sidebar->_close_daily_modal();
    sidebar->_open_sidebar_modal();
    sidebar->_build_sidebar_entry();
}

[[maybe_unused]] const int side_entries_registered =
    presentation_testing::EnglishUiWalker::add("lobby side entries", build_side_entries);

}  // namespace
