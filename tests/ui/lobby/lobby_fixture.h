// Test fixture for the lobby: the main screen's services and tree with a lobby mounted on its own (no
// main screen), a rules folder the resource root can move to, and look-ups of what the lobby shows.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "../main_screen_fixture.h"
#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/ui/button.h"
#include "services/economy_service.h"
#include "services/save_service.h"
#include "support/test_support.h"
#include "systems/runtime/economy_config.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/monetization_config.h"
#include "ui/lobby/lobby_screen.h"

namespace lobby_testing {

class LobbyTest : public main_screen_testing::MainScreenTest {
protected:
    void TearDown() override {
        lobby = nullptr;
        if (!_previous_root.empty()) {
            eng::FileSystem::set_resource_root(_previous_root);
            reset_rules();
        }
        MainScreenTest::TearDown();
    }

    // Replaces the lobby by a new one at that viewport; wire connects to it before it enters the tree. A
    // desktop lobby opens on its main menu; with through_menu its start row leads on to the level select.
    lm::LobbyScreen& place_lobby(eng::Vec2f viewport, bool follows_viewport, bool through_menu,
                                 const std::function<void(lm::LobbyScreen&)>& wire = {}) {
        if (lobby) {
            lobby->queue_free();
            frame();
        }
        tree->set_viewport_size(viewport);
        lm::LobbyScreenOptions options;
        options.layout_follows_viewport = follows_viewport;
        auto made = std::make_unique<lm::LobbyScreen>(options);
        if (wire) wire(*made);
        lobby = tree->root()->add(std::move(made));
        frame();
        if (through_menu && lobby->current_layout() == lm::LobbyRules::Layout::PC_MAIN_MENU) {
            if (auto* start = dynamic_cast<eng::Button*>(shown("PCMenuRow_start_stall"))) start->pressed.emit();
            frame();
        }
        return *lobby;
    }

    // The resource root moves to the rules folder (written beforehand); TearDown moves it back.
    void use_rules_root() {
        if (_previous_root.empty()) _previous_root = eng::FileSystem::resource_root();
        eng::FileSystem::set_resource_root(rules.path());
        reset_rules();
    }
    static void reset_rules() {
        lm::FieldConfig::reset_cache();
        lm::EconomyConfig::reset_cache();
        lm::MonetizationConfig::reset_cache();
        lm::LobbyScreen::reset_asset_caches_for_tests();
    }

    // The visible node of that name under the lobby that is not on its way out.
    eng::Control* shown(const std::string& name) const {
        eng::Node* node = lobby->find_by_name(name, [](const eng::Node& n) { return n.is_queued_for_deletion(); });
        auto* control = dynamic_cast<eng::Control*>(node);
        return control && control->is_visible_in_tree() && !control->is_queued_for_deletion() ? control : nullptr;
    }
    eng::Button* button(const std::string& name) const { return dynamic_cast<eng::Button*>(shown(name)); }
    int64_t diamonds() { return eng::find_service<lm::EconomyService>()->diamond_balance; }
    // The meta save as written to disk (null when there is none).
    static eng::Json meta_on_disk() {
        const auto text = eng::FileSystem::read_file(lm::SaveService::meta_save_file());
        return text ? eng::JsonReader::parse(*text) : eng::Json();
    }

    lm::LobbyScreen* lobby = nullptr;
    testing_support::TempDir rules;

private:
    std::string _previous_root;
};

}  // namespace lobby_testing
