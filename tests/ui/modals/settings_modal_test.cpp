// The settings popup over the real services and save files: it reads the settings without writing or
// toasting, writes each change at once (kept across a restart), deletes the save only when it can and
// says so when it cannot, and shows the GM card only with tester access.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/platform/audio_server.h"
#include "engine/platform/null_audio_backend.h"
#include "engine/platform/os.h"
#include "engine/ui/scene_tree.h"
#include "platform/platform_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/logic_services.h"
#include "services/save_service.h"
#include "support/platform/fake_platform_environment.h"
#include "systems/runtime/field_config.h"
#include "support/test_support.h"
#include "ui/modals/settings_modal.h"
#include "ui/modals/tutorial_help_popup.h"
#include "ui/services/english_ui_walker.h"
#include "ui/services/localization_service.h"
#include "ui/services/presentation_services.h"

namespace {

using lm::SettingsModal;

// The fixture plays a whole process. SetUp() redirects the user folder and OS settings and then
// boots the services. A test calls open() to put a modal in the tree, drives it with click() and
// frame(), and reads the results from toasts, events, the save service and the recorded sounds.
// TearDown() undoes this in reverse, because the folder, the OS overrides, the registry and the
// scheduler are process-wide and would leak into the next test.
class SettingsModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previous_user_dir = eng::FileSystem::user_data_dir();
        eng::FileSystem::set_user_data_dir_for_tests(user.path());
        eng::OS::set_locale_for_tests(std::string());
        eng::OS::set_headless_for_tests(true);
        // Boots last, so the services come up with the temporary folder and the OS overrides
        // already in place.
        boot();
    }
    void TearDown() override {
        shut_down();
        eng::OS::set_headless_for_tests(std::nullopt);
        eng::OS::set_locale_for_tests(std::nullopt);
        eng::FileSystem::set_user_data_dir_for_tests(_previous_user_dir);
    }

    // A new process over the same user folder: the logic and presentation services and a tree.
    void boot() {
        // The registry and scheduler are shared singletons, so whatever an earlier test left in
        // them goes before anything new is built on them.
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
        eng::Scheduler::main().set_loop_running(true);
        tree = std::make_unique<eng::SceneTree>(eng::Scheduler::main());
        tree->set_viewport_size(eng::Vec2f(1280, 720));
        // The audio server is reached through its null backend, whose records of played sounds
        // click_sounds() counts.
        audio = std::make_unique<eng::AudioServer>(true);
        ASSERT_TRUE(lm::LogicServices::install());
        ASSERT_TRUE(lm::PresentationServices::install(*tree, nullptr, audio.get()));
        // Connected on each boot, because shut_down() clears the registry this bus was found in. A
        // toast goes into two lists: toasts keeps the bare text, while events keeps it with a
        // "toast " prefix, in sequence with the modal's own signals.
        eng::find_service<lm::EventBus>()->toast_requested.connect([this](const std::string& t) {
            toasts.push_back(t);
            events.push_back("toast " + t);
        });
    }
    void shut_down() {
        // The tree owns the modal, so the raw pointer is dropped before the tree goes.
        // before_exit() runs while the tree and the audio server, both handed to the presentation
        // services as raw pointers, still exist.
        modal = nullptr;
        lm::PresentationServices::before_exit();
        tree.reset();
        audio.reset();
        eng::ServiceRegistry::main().clear();
        eng::Scheduler::main().reset_for_tests();
    }
    // The user folder is left alone, so what a test finds after a restart came from the files.
    // References to the old modal dangle from here on, since its tree is destroyed; call open()
    // again.
    void restart() {
        shut_down();
        toasts.clear();
        events.clear();
        boot();
    }

    // Both signals are connected before the modal enters the tree, so an early emission would not
    // be missed. Ownership moves to the tree and the raw pointer stays valid until the modal is
    // closed and freed or the tree is reset. The frame lets the modal finish building before the
    // test looks at it.
    SettingsModal& open() {
        auto made = std::make_unique<SettingsModal>();
        made->save_deleted.connect([this] { events.push_back("save_deleted"); });
        made->closed.connect([this] { events.push_back("closed"); });
        modal = tree->root()->add(std::move(made));
        frame();
        return *modal;
    }
    void frame() {
        clock.advance_msec(16);
        tree->run_frame();
    }
    // A press and release at the centre of the control, as a player clicks.
    void click(const eng::Control* control) {
        // A failed ASSERT here leaves this helper and not the test that called it, so the failure
        // is recorded and the test carries on without the click.
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->is_visible_in_tree());
        const eng::Vec2f at = control->global_rect().center();
        // The button mask holds LEFT on the press and is left out on the release. Each event gets
        // a frame of its own, so the press is handled before the release arrives.
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, at, eng::MOUSE_MASK_LEFT));
        frame();
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at));
        frame();
    }
    // The first live control of that name, depth first.
    eng::Control* named(const char* name) const { return find_live(*tree->root(), name); }
    // A node queued for deletion is skipped with its whole subtree, so a closed modal that is not
    // yet freed does not hide a newer one. The first node with a matching name ends the search,
    // giving null if it is not a Control.
    static eng::Control* find_live(const eng::Node& root, const std::string& name) {
        for (eng::Node* child : root.children()) {
            if (child->is_queued_for_deletion()) continue;
            if (child->name() == name) return dynamic_cast<eng::Control*>(child);
            if (eng::Control* found = find_live(*child, name)) return found;
        }
        return nullptr;
    }
    lm::SaveService& saves() { return *eng::find_service<lm::SaveService>(); }
    std::string meta_text() const {
        return eng::FileSystem::read_file(user.file(lm::SaveService::META_PATH)).value_or("<none>");
    }
    // Counts on the current audio server, which boot() replaces, so the count starts again after
    // restart(). Compare it with a value taken just before the action.
    size_t click_sounds() const {
        size_t n = 0;
        for (const auto& record : audio->null_backend()->records_of(eng::AudioRecord::Action::PLAY)) {
            if (record.path.find("UIclick") != std::string::npos) ++n;
        }
        return n;
    }

    testing_support::TempDir user;
    eng::ManualClock clock{1000000};
    std::unique_ptr<eng::SceneTree> tree;
    std::unique_ptr<eng::AudioServer> audio;
    // Not owned: the tree holds the modal.
    SettingsModal* modal = nullptr;
    std::vector<std::string> toasts;
    std::vector<std::string> events;

private:
    std::string _previous_user_dir;
};

TEST_F(SettingsModalTest, OpeningOnAFreshSaveShowsTheDefaultsAndWritesNothing) {
    // Taken before the modal exists, so a write made while opening it would show up in the
    // comparison below.
    const std::string before = meta_text();
    SettingsModal& m = open();
    EXPECT_TRUE(m.music_toggle()->is_pressed());
    EXPECT_EQ(m.music_toggle()->text(), "开");
    EXPECT_TRUE(m.sound_toggle()->is_pressed());
    EXPECT_FALSE(m.window_toggle()->is_pressed());
    EXPECT_EQ(m.window_toggle()->text(), "关");
    EXPECT_EQ(m.language_select()->selected(), 0);
    EXPECT_EQ(m.language_select()->item_text(0), "跟随 Steam / 系统");
    EXPECT_FALSE(m.confirm_layer()->is_visible());
    EXPECT_FALSE(m.gm_layer()->is_visible());
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(meta_text(), before);
    EXPECT_EQ(click_sounds(), 0u);
}

TEST_F(SettingsModalTest, StoredLanguageSelectsItsEntry) {
    struct Case {
        const char* stored;
        int entry;
        const char* label;
    };
    // Each value is stored, then read back through a restart. "auto" comes last, over a stored
    // "zh_CN", so entry 0 has to come from the file and cannot just be the fresh default. Its
    // label is not checked here, hence the null.
    const Case cases[] = {{"zh_TW", 2, "繁體中文"}, {"en", 3, "English"}, {"zh_CN", 1, "简体中文"}, {"auto", 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(saves().set_language_preference(c.stored));
        restart();
        SettingsModal& m = open();
        EXPECT_EQ(m.language_select()->selected(), c.entry);
        if (c.label) {
            EXPECT_EQ(m.language_select()->item_text(c.entry), c.label);
        }
        EXPECT_TRUE(toasts.empty());
        // Closing and running a frame clears this modal away before the next case stores a new
        // value.
        m.close();
        frame();
    }
}

TEST_F(SettingsModalTest, EveryChangeIsWrittenAtOnceAndKeptAcrossARestart) {
    SettingsModal& m = open();
    click(m.music_toggle());
    EXPECT_EQ(m.music_toggle()->text(), "关");
    click(m.window_toggle());
    EXPECT_EQ(m.window_toggle()->text(), "开");
    // Read after the first two toggles, whose own clicks may have sounded, so that the check
    // covers the sound toggle alone.
    const size_t clicks_before = click_sounds();
    click(m.sound_toggle());
    EXPECT_EQ(click_sounds(), clicks_before);  // turning the sound off plays nothing
    // Emits the list's signal directly instead of opening the list and clicking an entry; entry 3
    // is English.
    m.language_select()->item_selected.emit(3);
    EXPECT_EQ(toasts, (std::vector<std::string>{"音乐已关闭", "已切换为无边框窗口", "音效已关闭", "界面语言已切换"}));
    EXPECT_EQ(eng::find_service<lm::LocalizationService>()->get_locale(), "en");
    // The open modal is relabelled in place: entry 1 read "简体中文" while the interface was Chinese.
    EXPECT_EQ(m.language_select()->item_text(1), "Simplified Chinese");

    restart();
    SettingsModal& again = open();
    EXPECT_FALSE(again.music_toggle()->is_pressed());
    EXPECT_FALSE(again.sound_toggle()->is_pressed());
    EXPECT_TRUE(again.window_toggle()->is_pressed());
    EXPECT_EQ(again.language_select()->selected(), 3);

    // Sound back on: enabled first, so its one click is heard.
    const size_t clicks = click_sounds();
    click(again.sound_toggle());
    EXPECT_EQ(click_sounds(), clicks + 1);
    EXPECT_EQ(toasts.back(), "音效已开启");
}

TEST_F(SettingsModalTest, ConfirmedDeletionResetsTheSaveAndEmitsSaveDeletedBeforeClosed) {
    lm::GameService& game = *eng::find_service<lm::GameService>();
    // Set so that its reset can be seen; on a save without it, the check after the deletion would
    // prove nothing.
    saves().set_tutorial_completed_for_tests(true);
    game.start_new_run(4242, lm::FieldConfig::field_by_id("old_street"));
    game.autosave_run();
    // The autosave has to reach the disk before the test can rely on a save being there to delete.
    saves().wait_for_writes();
    ASSERT_TRUE(saves().has_save());
    SettingsModal& m = open();
    click(named("DeleteSaveButton"));
    EXPECT_TRUE(m.confirm_layer()->is_visible());
    // The first button just raises the confirmation: nothing has been deleted or announced yet.
    EXPECT_TRUE(events.empty());
    click(named("ConfirmDeleteSaveButton"));
    // The shared list proves the order across two sources, the modal's signals and the event bus:
    // a listener to save_deleted runs while the modal is still open.
    EXPECT_EQ(events, (std::vector<std::string>{"save_deleted", "toast 存档已删除", "closed"}));
    EXPECT_FALSE(saves().has_save());
    EXPECT_FALSE(saves().is_tutorial_completed());
    frame();
    EXPECT_EQ(named("SettingsModal"), nullptr);
}

// The run save cannot be removed (its backup is a folder holding a file, which stops even a process
// allowed to write anywhere, as a read-only user folder stops the player's).
TEST_F(SettingsModalTest, DeletionThatFailsSaysSoAndKeepsTheModalAndTheSave) {
    lm::GameService& game = *eng::find_service<lm::GameService>();
    saves().set_tutorial_completed_for_tests(true);
    game.start_new_run(4242, lm::FieldConfig::field_by_id("old_street"));
    game.autosave_run();
    saves().wait_for_writes();
    const std::string backup = lm::SaveService::SAVE_PATH + ".bak";
    // The backup file, if there is one, must go first, since a folder cannot take the name of an
    // existing file.
    eng::FileSystem::remove_file(user.file(backup));
    user.write(backup + "/keep", "x");

    SettingsModal& m = open();
    click(named("DeleteSaveButton"));
    click(named("ConfirmDeleteSaveButton"));
    // One more frame gives a wrongly requested close the time to take effect before the checks.
    frame();
    // The exact list also rules out save_deleted and closed. The checks below show that nothing
    // was half reset: the run save and the tutorial flag are both still there.
    EXPECT_EQ(events, (std::vector<std::string>{"toast 存档删除失败"}));
    EXPECT_EQ(named("SettingsModal"), &m);
    EXPECT_TRUE(m.confirm_layer()->is_visible());
    EXPECT_TRUE(m.delete_failure_label()->is_visible_in_tree());
    EXPECT_TRUE(saves().has_save());
    EXPECT_TRUE(saves().is_tutorial_completed());
    // The player can step back; the settings stay open.
    click(named("CancelDeleteSaveButton"));
    EXPECT_FALSE(m.confirm_layer()->is_visible());
    EXPECT_EQ(named("SettingsModal"), &m);
}

TEST_F(SettingsModalTest, GmButtonOnlyWithTesterAccess) {
    {
        // This first modal is closed and freed before access is granted, so the later lookups by
        // name can only find the second one.
        SettingsModal& m = open();
        EXPECT_EQ(named("GmSettingsButton"), nullptr);  // no platform service: off
        m.close();
        frame();
    }
    lm::platform_testing::FakePlatformEnvironment env;
    lm::PlatformService platform(env);
    platform.set_gm_access_override_for_tests(true);
    // Declared after env and platform, so it is destroyed before them and the registry never
    // points to a dead service.
    eng::ServiceRegistry::Override scope(eng::ServiceRegistry::main(), lm::PlatformService::SERVICE_NAME, platform);
    // Opened after access is granted, because the button is part of what the modal builds.
    SettingsModal& m = open();
    ASSERT_NE(named("GmSettingsButton"), nullptr);
    click(named("GmSettingsButton"));
    EXPECT_TRUE(m.gm_layer()->is_visible());
    // The GM card offers nothing but its close buttons.
    std::vector<eng::Button*> buttons;
    // A std::function and not a plain auto lambda, because the walk has to call itself by name.
    std::function<void(eng::Node&)> walk = [&](eng::Node& n) {
        if (auto* b = dynamic_cast<eng::Button*>(&n)) buttons.push_back(b);
        for (eng::Node* c : n.children()) walk(*c);
    };
    walk(*m.gm_layer());
    // A button passes with no text or with "关闭"; a new action on the card would fail here and
    // print its label.
    for (eng::Button* b : buttons) EXPECT_TRUE(b->text().empty() || b->text() == "关闭") << b->text();
    click(named("SettingsGmCloseButton"));
    EXPECT_FALSE(m.gm_layer()->is_visible());
    EXPECT_EQ(named("SettingsModal"), &m);

    // Access gone since the modal was built: a toast and no card.
    platform.set_gm_access_override_for_tests(false);
    // The button built earlier is still there, so access has to be checked again at the click.
    click(named("GmSettingsButton"));
    EXPECT_FALSE(m.gm_layer()->is_visible());
    EXPECT_EQ(toasts.back(), "GM未开启");
}

TEST_F(SettingsModalTest, SettingsCardOfA1280By720WindowIsCentredAtItsFixedSize) {
    open();
    // With these numbers the card spans x from 330.4 to 949.6 and y from 16 to 704, which leaves
    // 16 above and below it in the 720 high window.
    const eng::Rect2f card = named("SettingsCard")->global_rect();
    EXPECT_NEAR(card.size.x, 619.2f, 0.5f);
    EXPECT_NEAR(card.size.y, 688.0f, 0.5f);
    EXPECT_NEAR(card.center().x, 640.0f, 0.5f);
    EXPECT_NEAR(card.center().y, 360.0f, 0.5f);
}

// ---- The English check walks the settings with both cover cards up, and the rules help ----------------

void build_settings_and_help(eng::Node& root) {
    // The raw pointer is kept for the deferred call below; the root owns both popups.
    auto* modal = root.add(std::make_unique<SettingsModal>());
    auto* help = root.add(std::make_unique<lm::TutorialHelpPopup>());
    (void)help;
    // Shown at the end of the frame the modal is built in.
    eng::Scheduler::main().call_deferred([ref = eng::WeakRef<SettingsModal>(modal)] {
        // The weak reference covers a modal freed before the call runs, and the null layer one
        // that has not been built. The layers are shown directly because the usual ways to them
        // need a failed deletion and tester access.
        SettingsModal* m = ref.get();
        if (!m || !m->confirm_layer()) return;
        m->confirm_layer()->show();
        m->gm_layer()->show();
        m->delete_failure_label()->show();
    });
}

// The initializer does the registering, before the tests run. Nothing reads the constant, so the
// attribute keeps the compiler from warning about it.
[[maybe_unused]] const int settings_registered =
    presentation_testing::EnglishUiWalker::add("settings and help", build_settings_and_help);

}  // namespace
