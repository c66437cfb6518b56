// The tutorial day: its two scripted premium stones (a full-green collector stone and a full-green craft
// stone, built from fixed seeds so every tutorial plays the same) and the first-day guardrails that fix
// its market, cash, rent and customers. The main screen sets the tutorial day up with them after the
// run controller has started the tutorial run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/run_state.h"
#include "data/stone_data.h"
#include "data/stone_value_tuning.h"
#include "engine/core/vec2f.h"
#include "engine/core/vec3f.h"

namespace lm {

class TutorialStones {
public:
    static constexpr int64_t TUTORIAL_RUN_SEED = 2026052601;
    static constexpr int64_t COLLECTOR_STONE_SEED = 2026060001;  // market slot 0
    static constexpr int64_t CRAFT_STONE_SEED = 2026060007;      // market slot 1
    static constexpr const char* COLOR_PROFILE_ID = "imperial_green";
    static constexpr int64_t GUARDRAIL_MIN_CASH = 900;
    static constexpr int64_t GUARDRAIL_RENT_DUE = 200;

    // The collector stone, then the craft stone; the same stones on every call.
    static std::vector<StoneData> stones();
    static StoneData premium_stone(int64_t stone_seed, int64_t generator_index, const std::string& display_name,
                                   int64_t purchase_price, double true_value_floor);
    // The current tuning with every stone forced to five glass seed waters, five colour bands, the best
    // base and no cracks.
    static StoneValueTuning premium_tuning();

    // Rewrites the tutorial day in place, without any signal: the two stones as the market, cash at least
    // 900, rent 200, at least one customer visit, no shop.
    static void apply_first_day_guardrails(RunState& state);

    // Layout and value steps of one premium stone.
    static void _replace_full_green_layers(StoneData& stone);
    static void _add_seed_layer(StoneData& stone, eng::Vec2f position, double rotation, double scale, int64_t index);
    static void _add_color_layer(StoneData& stone, eng::Vec2f position, double rotation, double scale,
                                 int64_t index);
    static std::vector<eng::Vec3f> _blob_value_points(eng::Vec2f position, double scale);
    static std::vector<eng::Vec3f> _band_value_points(eng::Vec2f position, double rotation, double scale);
    static eng::Vec2f _clamp_uv(eng::Vec2f uv);
    static void _rebuild_values(StoneData& stone, const StoneValueTuning& tuning, int64_t purchase_price,
                                double true_value_floor);
};

}  // namespace lm
