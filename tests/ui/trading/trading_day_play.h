// Helpers of the trading screens' tests: a returning player's run on the default field, its buy and
// processing phases played to reach the stall with pieces on display (up to four stones bought, every
// one opened, every mould that fits cut), and the run view mounted for the English check.
#pragma once

#include <memory>
#include <vector>

#include "data/craft_shape_data.h"
#include "engine/ui/node.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/field_config.h"
#include "ui/main_screen.h"

namespace trading_testing {

// A new run on the default field for a player past the tutorial and its help card.
inline void start_returning_run(lm::GameService& game, lm::SaveService& saves, int64_t seed) {
    saves.set_tutorial_completed_for_tests(true);
    saves.set_tutorial_help_popup_seen_for_tests(true);
    const auto fields = lm::FieldConfig::fields();
    game.start_new_run(seed, fields[static_cast<size_t>(lm::FieldConfig::default_selected_index())]);
}

// The run view over the run in progress, past its intro.
inline void mount_run_view(eng::Node& root) {
    lm::MainScreenOptions options;
    options.layout_follows_viewport = true;
    root.add(std::make_unique<lm::MainScreen>(options))->_dismiss_intro();
}

inline void play_to_the_stall(lm::GameService& game) {
    for (int bought = 0; bought < 4 && !game.state.generated_stones.empty();) {
        if (!game.buy_stone(0, game.state.generated_stones.front().get())) break;
        ++bought;
    }
    game.continue_phase();
    for (const auto& stone : std::vector<std::shared_ptr<lm::StoneData>>(game.state.owned_stones)) {
        if (!stone || stone->sold) continue;
        game.select_stone(stone);
        stone->force_open();
    }
    game.continue_phase();
    for (const auto& stone : std::vector<std::shared_ptr<lm::StoneData>>(game.state.owned_stones)) {
        if (!stone || stone->sold || stone->processed) continue;
        game.select_stone(stone);
        // Every mould that still fits beside the ones placed; one that does not is taken off again.
        for (const auto& blueprint : lm::CraftBlueprintLibrary::all_blueprints()) {
            const auto placement = stone->auto_craft_position(blueprint->id);
            if (!placement) continue;
            lm::CraftShapeData* shape = stone->add_craft_shape(blueprint->id, *placement);
            if (!shape) continue;
            stone->refresh_craft_shape_evaluations();
            if (!shape->is_valid) stone->remove_craft_shape(shape->instance_id);
        }
        if (!stone->craft_shapes.empty()) game.produce_selected_stone_shapes();
    }
    if (game.phase != lm::Phase::SELL) game.finish_processing();
}

}  // namespace trading_testing
