// `play --seed N [--field ID] [--strategy NAME] [--stop-after-day D]` and `play --continue [--strategy NAME]`:
// plays one whole run through the run controller with a built-in player, from the first day to the result,
// and prints one JSON line per day (day, cash after the rent, rent, stones bought, pieces made, the phase
// reached) and a last line with the outcome and the final score. No sound plays; the same seed prints the
// same lines. Without the two save options nothing is read from or written to the user data folder.
//
// Saving: --stop-after-day D plays days 1 to D, lets day D + 1 begin (which writes the run save, as leaving
// the item shop does in the game) and ends with the outcome "saved"; when the save cannot be written the
// outcome is "not_saved", stderr says so and the job exits 1. --continue takes the run from the run
// save (its seed and field with it), plays on from the saved phase and prints the rest, so the two runs
// together print what one uninterrupted run prints.
//
// Players:
//   simple  buys every market stone it can afford while keeping the day's rent, scratches each stone to
//           the open (selling it to a collector whose bid beats its appraisal), places moulds at their
//           automatic positions and produces, sells each piece at the first offer at or above its price,
//           and pays the rent; a rent it cannot pay ends the run by forfeit.
//   idle    buys nothing and only pays the rent (or forfeits), so the run's rent schedule shows alone.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/jewelry_data.h"
#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "services/economy_service.h"
#include "services/game_service.h"
#include "services/logic_services.h"
#include "services/save_service.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/field_config.h"
#include "tool_verbs.h"

namespace {

using eng::Json;
using lm::GameService;
using lm::Phase;
using lm::StoneData;

struct PlayOptions {
    long long seed = 0;
    std::string field_id;  // empty: the default field
    std::string strategy = "simple";
    long long stop_after_day = 0;  // 0: play to the end
    bool continue_saved = false;
    bool uses_saves() const { return stop_after_day > 0 || continue_saved; }
};

// ---- Players -------------------------------------------------------------------------------------

// What a player decides at each step of the day; the driver moves the phases.
class Player {
public:
    virtual ~Player() = default;
    virtual void buy(GameService& game) = 0;
    virtual void scratch(GameService& game) = 0;
    virtual void craft(GameService& game) = 0;
    virtual void sell(GameService& game) = 0;
};

class SimplePlayer : public Player {
public:
    static constexpr float BRUSH_RADIUS = 0.05f;
    static constexpr float BRUSH_STEP = 0.07f;  // keeps the brush circles overlapping along the diagonal
    static constexpr size_t MAX_MOULDS_PER_STONE = 4;

    void buy(GameService& game) override {
        const auto* economy = eng::find_service<lm::EconomyService>();
        const int64_t rent = economy ? economy->rent_after_discount(&game.state) : 0;
        size_t index = 0;
        while (index < game.state.generated_stones.size()) {
            const StoneData* stone = game.state.generated_stones[index].get();
            const int64_t price = game.effective_stone_price(stone);
            // A bought stone leaves the market, so the next one moves into this index.
            if (stone && game.state.cash - price >= rent && game.buy_stone(static_cast<int64_t>(index), stone)) continue;
            ++index;
        }
    }

    void scratch(GameService& game) override {
        _answer_pending_bid(game);
        for (const auto& stone : _usable_stones(game)) {
            if (stone->sold || stone->opened_ratio >= 1.0) continue;
            game.select_stone(stone);
            _scratch_open(game, stone);
            _answer_pending_bid(game);
        }
        _answer_pending_bid(game);
    }

    void craft(GameService& game) override {
        for (const auto& stone : _usable_stones(game)) {
            if (stone->sold || stone->processed || stone->opened_ratio < 1.0) continue;
            game.select_stone(stone);
            _place_moulds(*stone);
            lm::CraftStatus status = game.selected_stone_craft_status(true);
            if (!status.can_produce) {
                _drop_invalid_moulds(*stone);
                status = game.selected_stone_craft_status(true);
            }
            if (status.can_produce) {
                game.produce_selected_stone_shapes();
            } else {
                stone->clear_craft_shapes();
            }
        }
    }

    void sell(GameService& game) override {
        lm::RunState& state = game.state;
        while (state.current_customer_offer > 0 && state.current_customer_jewelry_index >= 0 &&
               state.current_customer_jewelry_index < static_cast<int64_t>(state.display_jewelry.size())) {
            const auto& piece = state.display_jewelry[static_cast<size_t>(state.current_customer_jewelry_index)];
            if (piece && state.current_customer_offer >= piece->sell_price) {
                game.accept_customer_offer();
            } else {
                game.decline_customer_offer();
            }
        }
    }

private:
    // A copy of the owned list: selling a stone to a collector removes it from the run's list.
    static std::vector<std::shared_ptr<StoneData>> _usable_stones(const GameService& game) {
        std::vector<std::shared_ptr<StoneData>> out;
        for (const auto& stone : game.state.owned_stones) {
            if (stone && !stone->sold && !stone->processed) out.push_back(stone);
        }
        return out;
    }

    static void _answer_pending_bid(GameService& game) {
        while (game.last_bid_price > 0 && game.selected_stone) {
            if (game.last_bid_price > game.selected_stone->raw_appraisal_point_value()) {
                game.accept_collector_bid();  // may bring the next scratch-entry offer at once
            } else {
                game.decline_collector_bid();
            }
        }
    }

    // Brushes the stone row by row, asking for collector bids at every reached checkpoint like the
    // workspace does, until it is open or sold.
    static void _scratch_open(GameService& game, const std::shared_ptr<StoneData>& stone) {
        for (float v = BRUSH_STEP * 0.5f; v < 1.0f && stone->opened_ratio < 1.0; v += BRUSH_STEP) {
            for (float u = BRUSH_STEP * 0.5f; u < 1.0f && stone->opened_ratio < 1.0; u += BRUSH_STEP) {
                stone->stamp_scratch_detailed({u, v}, BRUSH_RADIUS, 16);
                while (game.last_bid_price <= 0 && game.selected_stone == stone &&
                       stone->next_bid_checkpoint_index() >= 0) {
                    game.evaluate_collector_bid();
                }
                _answer_pending_bid(game);
                if (stone->sold) return;
            }
        }
        if (stone->opened_ratio < 1.0) stone->force_open();
    }

    static void _place_moulds(StoneData& stone) {
        bool placed = true;
        while (placed && stone.craft_shapes.size() < MAX_MOULDS_PER_STONE) {
            placed = false;
            for (const auto& blueprint : lm::CraftBlueprintLibrary::all_blueprints()) {
                if (stone.craft_shapes.size() >= MAX_MOULDS_PER_STONE) break;
                const auto placement = stone.auto_craft_position(blueprint->id);
                if (!placement) continue;
                stone.add_craft_shape(blueprint->id, *placement);
                placed = true;
            }
        }
    }

    static void _drop_invalid_moulds(StoneData& stone) {
        std::vector<int64_t> invalid;
        for (const auto& shape : stone.craft_shapes) {
            if (!shape->is_valid) invalid.push_back(shape->instance_id);
        }
        for (int64_t id : invalid) stone.remove_craft_shape(id);
    }
};

class IdlePlayer : public Player {
public:
    void buy(GameService&) override {}
    void scratch(GameService&) override {}
    void craft(GameService&) override {}
    void sell(GameService&) override {}
};

const std::map<std::string, std::function<std::unique_ptr<Player>()>>& players() {
    static const std::map<std::string, std::function<std::unique_ptr<Player>()>> table = {
        {"simple", [] { return std::make_unique<SimplePlayer>(); }},
        {"idle", [] { return std::make_unique<IdlePlayer>(); }},
    };
    return table;
}

// ---- Options -------------------------------------------------------------------------------------

// Fills the options; answers an error text for bad arguments.
std::optional<std::string> parse_options(const std::vector<std::string>& args, PlayOptions& out) {
    tool::ToolArgs options(args);
    bool bad = false;
    const bool has_seed = options.take_int("--seed", out.seed, bad);
    if (bad) return "--seed needs a whole number";
    const bool has_stop = options.take_int("--stop-after-day", out.stop_after_day, bad);
    if (bad) return "--stop-after-day needs a whole number";
    out.continue_saved = options.take_flag("--continue");
    for (const auto& [name, target] : {std::pair<const char*, std::string*>{"--field", &out.field_id},
                                       std::pair<const char*, std::string*>{"--strategy", &out.strategy}}) {
        const bool given = std::any_of(args.begin(), args.end(), [name](const std::string& a) {
            return a == name || a.rfind(std::string(name) + "=", 0) == 0;
        });
        if (!options.take_value(name, *target) && given) return std::string(name) + " needs a value";
    }
    std::string unknown;
    if (options.has_unknown_option(unknown)) return "unknown option " + unknown;
    if (!options.rest().empty()) return "unexpected argument " + options.rest().front();
    if (out.continue_saved) {
        // The run's seed and field are in the save.
        if (has_seed || !out.field_id.empty()) return "--continue takes the seed and field from the save";
        if (has_stop) return "--continue cannot be combined with --stop-after-day";
    } else {
        if (!has_seed) return "--seed is required";
        if (out.seed < 0) return "--seed cannot be negative";
        if (has_stop && out.stop_after_day < 1) return "--stop-after-day needs a day of 1 or more";
    }
    if (!players().count(out.strategy)) return "unknown strategy " + out.strategy + " (simple, idle)";
    return std::nullopt;
}

// ---- The run -------------------------------------------------------------------------------------

void print_line(const Json& line) { std::printf("%s\n", line.dump().c_str()); }

const char* phase_name(Phase phase) {
    switch (phase) {
        case Phase::SELL: return "SELL";
        case Phase::BUY: return "BUY";
        case Phase::SCRATCH: return "SCRATCH";
        case Phase::CRAFT: return "CRAFT";
        case Phase::ITEM_SHOP: return "ITEM_SHOP";
        case Phase::RENT: return "RENT";
        case Phase::RESULT: return "RESULT";
    }
    return "";
}

// The rest of the day from the phase the run is in (BUY for a new day, any phase for a continued one);
// answers false once the run is over.
bool play_day(GameService& game, Player& player) {
    const int64_t day = game.state.day;
    const size_t owned_before = game.state.owned_stones.size();
    if (game.phase == Phase::BUY) {
        player.buy(game);
        game.continue_phase();  // to SCRATCH, where an entry offer may wait
    }
    if (game.phase == Phase::SCRATCH) {
        player.scratch(game);
        game.continue_phase();  // to CRAFT, or straight to SELL without a stone
        if (game.phase == Phase::SCRATCH) game.finish_processing();
    }
    if (game.phase == Phase::CRAFT) {
        player.craft(game);
        game.continue_phase();
    }
    if (game.phase == Phase::SELL) {
        player.sell(game);
        game.continue_phase();  // to RENT
    }

    const auto* economy = eng::find_service<lm::EconomyService>();
    const int64_t rent = economy ? economy->rent_after_discount(&game.state) : 0;
    if (game.phase == Phase::RENT && !game.pay_rent()) game.forfeit_run();

    const int64_t bought = static_cast<int64_t>(game.state.owned_stones.size()) - static_cast<int64_t>(owned_before);
    print_line(Json{{"day", day},
                    {"cash", game.state.cash},
                    {"rent", rent},
                    {"stones", std::max<int64_t>(0, bought)},
                    {"jewelry", game.state.jewelry_produced_today},
                    {"phase", phase_name(game.phase)}});
    if (game.phase != Phase::ITEM_SHOP) return false;
    game.continue_phase();  // the next day
    return true;
}

// The continued run; a save without the day's market has its day prepared first, as the run intro does.
bool continue_saved_run(GameService& game) {
    if (!game.continue_saved_run()) return false;
    if (!game.day_assets_are_ready) {
        eng::Task<> load = game.prepare_day_assets_incremental(0);
        for (int frames = 0; !load.done() && frames < 100000; ++frames) eng::Scheduler::main().run_frame(1.0 / 60.0);
    }
    return game.day_assets_are_ready;
}

int run_play(const std::vector<std::string>& args) {
    PlayOptions opt;
    if (auto error = parse_options(args, opt)) {
        std::fprintf(stderr, "lumatra-tool play: %s\n", error->c_str());
        return tool::EXIT_BAD_ARGS;
    }
    Json field;
    if (opt.field_id.empty()) {
        const std::vector<Json> fields = lm::FieldConfig::fields();
        field = fields[static_cast<size_t>(lm::FieldConfig::default_selected_index())];
    } else {
        field = lm::FieldConfig::field_by_id(opt.field_id);
        if (field.empty()) {
            std::fprintf(stderr, "lumatra-tool play: no field with id %s\n", opt.field_id.c_str());
            return tool::EXIT_BAD_ARGS;
        }
    }
    if (!lm::LogicServices::install(opt.uses_saves())) {
        std::fprintf(stderr, "lumatra-tool play: the run services are registered already\n");
        return tool::EXIT_FAILED;
    }
    GameService* game = eng::find_service<GameService>();
    if (!game) return tool::EXIT_FAILED;
    std::unique_ptr<Player> player = players().at(opt.strategy)();

    if (opt.continue_saved) {
        if (!continue_saved_run(*game)) {
            std::fprintf(stderr, "lumatra-tool play: no saved run to continue in %s\n",
                         eng::FileSystem::user_data_dir().c_str());
            eng::ServiceRegistry::main().clear();
            return tool::EXIT_FAILED;
        }
    } else {
        game->start_new_run(opt.seed, field);
    }
    // One line per day at most: the field's day count bounds the run even if a day went wrong.
    const int64_t max_days = lm::FieldConfig::max_days(game->state.field);
    bool stopped = false;
    for (int64_t played = 0; played < max_days; ++played) {
        const int64_t day = game->state.day;
        if (!play_day(*game, *player)) break;
        if (opt.stop_after_day > 0 && day >= opt.stop_after_day) {
            stopped = true;
            break;
        }
    }
    const bool over = game->phase == Phase::RESULT;
    // What waits for the end of a frame that will not come, and the writes still under way; only then
    // is it known whether the run was saved.
    const bool written = lm::LogicServices::before_exit();
    const bool saved = stopped && written;
    const char* outcome = stopped ? (saved ? "saved" : "not_saved")
                                  : (!over ? "unfinished" : (game->state.is_finished ? "cleared" : "forfeited"));
    print_line(Json{{"outcome", outcome}, {"day", game->state.day}, {"final_score", game->state.final_score}});
    if (stopped && !saved) {
        std::fprintf(stderr, "lumatra-tool play: the run could not be saved to %s (the log above says why)\n",
                     lm::SaveService::run_save_file().c_str());
    }
    eng::ServiceRegistry::main().clear();
    return over || saved ? tool::EXIT_OK : tool::EXIT_FAILED;
}

const tool::ToolVerbRegistration registration({
    "play",
    "play --seed N [--field ID] [--strategy simple|idle] [--stop-after-day D] | play --continue",
    "play a whole run headless, one JSON line per day and the outcome",
    run_play,
});

}  // namespace
