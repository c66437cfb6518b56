/*
 * Mounts the main screen in a given tree beside a strip of buttons that open its dialogs directly,
 * so they can be shown without playing up to them. The tree owns the nodes; this object keeps weak
 * references and checks them before use. Some buttons first push the run into a state that suits
 * their dialog. A callback on every scheduler step hides the strip while something covers the
 * screen.
 */
#include "tests/dialog_scene/dialog_script_scene.h"

#include "engine/core/scheduler.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/scene_tree.h"
#include "services/game_service.h"
#include "systems/runtime/item_config.h"
#include "ui/main_screen.h"
#include "ui/modals/settings_modal.h"

namespace dialog_scene {

namespace {

// The strip owns the button; the returned pointer is only for connecting its signal.
eng::Button* strip_button(eng::VBoxContainer& strip, const char* name, const char* text) {
    auto* button = strip.make_child<eng::Button>(name, text);
    button->set_custom_minimum_size(eng::Vec2f(150, 40));
    return button;
}

}  // namespace

DialogScriptScene::DialogScriptScene(eng::SceneTree& tree, int64_t seed) : _tree(tree) {
    lm::MainScreenOptions options;
    options.layout_follows_viewport = true;
    options.run_seed = seed;
    auto screen = std::make_unique<lm::MainScreen>(options);
    // Has to happen before the move below, which leaves `screen` empty.
    screen->register_script_probes(_probes);
    _screen = eng::WeakRef<lm::MainScreen>(tree.root()->add(std::move(screen)));

    auto strip = std::make_unique<eng::VBoxContainer>("DialogSceneStrip");
    strip->set_anchors_and_offsets_preset(eng::LayoutPreset::CENTER_LEFT);
    strip->set_offset(eng::SIDE_LEFT, 8);
    strip->set_separation(6);
    strip_button(*strip, "SceneSettings", "Settings")->pressed.connect([this] { _open_settings(); });
    strip_button(*strip, "SceneFinishProcessing", "Finish processing")->pressed.connect([this] {
        _open_finish_processing();
    });
    strip_button(*strip, "SceneRentAbandon", "Rent abandon")->pressed.connect([this] {
        if (lm::MainScreen* s = _screen.get()) s->open_rent_abandon_confirm();
    });
    strip_button(*strip, "SceneCraftLocked", "Craft locked")->pressed.connect([this] {
        if (lm::MainScreen* s = _screen.get()) s->open_craft_locked_reason();
    });
    strip_button(*strip, "SceneLoupe", "Loupe")->pressed.connect([this] { _open_loupe_card(); });
    _strip = eng::WeakRef<eng::Control>(tree.root()->add(std::move(strip)));
    // The callback captures `this`, so its connection is kept for the destructor to remove.
    _process = tree.scheduler().process_callbacks().connect([this](double) { _update_strip(); });
}

// Without this the scheduler would go on calling _update_strip() on a destroyed object. The tree
// must outlive this one.
DialogScriptScene::~DialogScriptScene() { _tree.scheduler().process_callbacks().disconnect(_process); }

void DialogScriptScene::save_before_exit() {
    if (lm::MainScreen* screen = _screen.get()) screen->save_run_before_exit();
}

void DialogScriptScene::_open_settings() {
    // One settings modal at a time: another press does nothing until the first is gone.
    if (eng::alive(_settings)) return;
    auto modal = std::make_unique<lm::SettingsModal>();
    _settings = eng::WeakRef<eng::Control>(_tree.root()->add(std::move(modal)));
}

// Moves on from whatever phase the run is in. The phase is read again after the first step, so one
// call can go from BUY through SCRATCH; in other phases nothing happens.
void DialogScriptScene::_walk_into_cutting() {
    lm::GameService* game = lm::MainScreen::_game_service();
    if (!game || game->in_lobby) return;
    if (game->phase == lm::Phase::BUY) {
        // Buys the first offered stone only when none is owned, so a player's own purchase is
        // kept.
        if (game->state.owned_stones.empty() && !game->state.generated_stones.empty()) {
            game->buy_stone(0, game->state.generated_stones[0].get());
        }
        game->continue_phase();
    }
    if (game->phase == lm::Phase::SCRATCH && game->selected_stone) {
        // The stone is opened whole before the phase moves on, standing in for the scratching.
        game->selected_stone->force_open();
        game->continue_phase();
    }
}

void DialogScriptScene::_open_finish_processing() {
    _walk_into_cutting();
    if (lm::MainScreen* screen = _screen.get()) screen->finish_processing();
}

void DialogScriptScene::_open_loupe_card() {
    // The lamp at its top level, so the card shows every line it can.
    lm::GameService* game = lm::MainScreen::_game_service();
    // Added only when missing, so repeated presses never stack a second one, and one already owned
    // keeps its level.
    if (game && !game->in_lobby && !game->state.find_item("loupe")) {
        for (const lm::RogueItemDef& def : lm::ItemConfig::rogue_item_defs()) {
            if (def.item_id == "loupe") {
                game->state.rogue_items.push_back(lm::RogueItemState::from_def_with_level(def, lm::ItemConfig::max_level()));
            }
        }
    }
    if (lm::MainScreen* screen = _screen.get()) screen->open_loupe_card(0);
}

void DialogScriptScene::_update_strip() {
    eng::Control* strip = _strip.get();
    lm::MainScreen* screen = _screen.get();
    if (!strip || !screen) return;
    // Hidden while a dialog or popup is up.
    bool covered = eng::alive(_settings) != nullptr;
    // A child counts as cover from the item detail layer upwards, if visible and not already
    // closing. Settings is checked separately above because it hangs from the root, not from the
    // main screen.
    for (eng::Node* child : screen->children()) {
        const auto* control = dynamic_cast<const eng::Control*>(child);
        if (control && !child->is_queued_for_deletion() && control->z_index() >= lm::ScreenContext::LAYER_ITEM_DETAIL &&
            control->is_visible()) {
            covered = true;
        }
    }
    strip->set_visible(!covered);
}

}  // namespace dialog_scene
