// Plays the current run's buy and processing phases as a returning player would to reach the stall with
// pieces on display: up to four stones bought, every one opened, every mould that fits cut.
#pragma once

#include <memory>
#include <vector>

#include "data/craft_shape_data.h"
#include "services/game_service.h"
#include "systems/runtime/craft_blueprint_library.h"

namespace sell_day_testing {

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

}  // namespace sell_day_testing
