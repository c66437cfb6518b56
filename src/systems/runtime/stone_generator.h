// Makes every procedurally generated rough stone: single stones from a seed, their block contents and
// values, each day's market for a run seed, field and supplier level, and the daily shop offer. Static;
// the run controller, the pack loader and builders, the tutorial set-up and the debug screen call it.
// Every draw comes from a stream seeded from the run seed, day, slot or stone seed, so runs replay.
//
// Sections of the implementation:
//   stone_generator.cpp         single stones: outline, base roll, layers, names, supplier tuning
//   stone_generator_blocks.cpp  block contents, block values, quality bonus, price and true value
//   stone_generator_market.cpp  day market: base slots, early-market guarantee, featured channel, extras
//   stone_generator_shop.cpp    daily shop item roll
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/rogue_item_def.h"
#include "data/rogue_item_state.h"
#include "data/stone_data.h"
#include "data/stone_value_tuning.h"
#include "engine/core/json_reader.h"
#include "engine/core/random_stream.h"
#include "engine/core/task.h"
#include "systems/runtime/jade_color_profile.h"

namespace lm {

class StoneGenerator {
public:
    using ProgressCallback = std::function<void(double fraction, const std::string& message)>;

    // ---- Constants -------------------------------------------------------------------------------
    static constexpr double OUTLINE_SAFE_MARGIN_UV = 0.045;
    static constexpr double OUTLINE_AXIS_X = 0.46;
    static constexpr double OUTLINE_AXIS_Y = 0.34;
    static constexpr double OUTLINE_MAX_RADIUS = 0.985;
    static constexpr std::array<int64_t, 7> SMALL_CRACK_STAMPS = {0, 1, 2, 6, 7, 8, 9};
    // Listed big stamps; every stamp outside the small list (13 included) makes a big crack.
    static constexpr std::array<int64_t, 6> BIG_CRACK_STAMPS = {3, 4, 5, 10, 11, 12};
    static constexpr int64_t SPRITE_COUNT_BO = 8;
    static constexpr int64_t SPRITE_COUNT_NUO = 8;
    static constexpr int64_t SPRITE_COUNT_DOU = 8;
    static constexpr int64_t SPRITE_COUNT_SE = 8;
    static constexpr int64_t SPRITE_COUNT_LIE = 6;
    static const std::array<std::string, 8> NAME_ORIGINS;
    static const std::array<std::string, 8> NAME_SKINS;
    static const std::array<std::string, 8> NAME_SHAPES;
    static inline const std::string FEATURED_CHANNEL_BADGE_TEXT = "渠道优选";
    static inline const std::string FEATURED_CHANNEL_BADGE_NOTE = "比普通货更好 · 底材种色裂相已筛过";
    static inline const std::string PERMANENT_ITEM_DESCRIPTION = "无限模式升级道具，补齐长期租金压力。";

    // ---- Single stones ---------------------------------------------------------------------------
    // A complete stone: name, colour profile, variant and outline, base, layers, block contents,
    // values and a fresh scratch state. No tuning means the built-in default tuning (not the
    // configured one); an empty profile list means every configured profile. Inputs are not changed.
    static StoneData generate_stone(int64_t stone_seed, int64_t slot_index = 0, const StoneValueTuning* tuning = nullptr,
                                    const std::vector<JadeColorProfile>& color_profiles = {});
    // The same stone built over frames, testing the budget between stages (0 or less never yields).
    // The tuning is copied before the first wait, so the caller's pointer only has to live for the call.
    static eng::Task<StoneData> generate_stone_async(int64_t stone_seed, int64_t slot_index = 0,
                                                     const StoneValueTuning* tuning = nullptr,
                                                     int64_t frame_budget_msec = 8,
                                                     std::vector<JadeColorProfile> color_profiles = {});
    // The three-word market name of a stone seed on a market slot.
    static std::string generate_display_name(int64_t stone_seed, int64_t slot_index = 0);
    // The 192 outline radii every stone of this variant shares (index taken modulo 32).
    static std::vector<double> outline_radii_for_variant(int64_t variant_index);

    static StoneValueTuning _resolve_tuning(const StoneValueTuning* tuning);
    // A deep copy with the supplier contract's tier weights and presence chances applied.
    static StoneValueTuning _supplier_adjusted_tuning(const StoneValueTuning& tuning, int64_t supplier_level);
    // Refills jade_centers, jade_radii, crack_starts, crack_ends and crack_sizes from the layers.
    static void _build_compatibility_arrays(StoneData& stone);
    // BO or NUO by the two weights alone (the tier plays no part).
    static StoneLayerData::SeedSubtype _pick_seed_subtype(eng::RandomStream& rng, const StoneValueTuning& tuning);

    // ---- Block contents and values ---------------------------------------------------------------
    // Rebuilds one record per scratch block from the stone's layers, variant and base tier, values
    // included. Blocks outside the stone hold an empty record worth 0.
    static void _build_block_stats(StoneData& stone, const StoneValueTuning& tuning);
    // The same records over frames. The stone must stay alive and untouched until the task ends.
    static eng::Task<> _build_block_stats_async(StoneData& stone, StoneValueTuning tuning,
                                                int64_t frame_budget_msec = 8);
    static void _classify_block_center(const StoneData& stone, const eng::Vec2f& block_center,
                                       const eng::Vec2f& block_half_uv, StoneBlockStats& block,
                                       const StoneValueTuning& tuning);
    static double _block_value(const StoneBlockStats& block, const StoneValueTuning& tuning, int64_t base_tier = 2);
    // Quality bonus, purchase price and true value; takes exactly one draw from the stream.
    static void _calculate_values(StoneData& stone, eng::RandomStream& rng, const StoneValueTuning& tuning);
    static double _purchase_quality_bonus(const StoneData& stone, const StoneValueTuning& tuning);
    static double _roll_purchase_coefficient(eng::RandomStream& rng, const StoneValueTuning& tuning,
                                             double quality_bonus);

    // ---- Day market ------------------------------------------------------------------------------
    // Base slots, then the high-price extras. The featured stone replaces one base slot.
    static std::vector<StoneData> generate_day_stones(int64_t day, int64_t run_seed,
                                                      const StoneValueTuning* tuning = nullptr,
                                                      const eng::Json& field = eng::Json::object(),
                                                      int64_t supplier_level = 0);
    // The same market over frames: one frame break after each whole stone, each early-market attempt,
    // each featured attempt that fails and each extra, budgeted yields inside each stone. The tuning
    // and field are copied before the first wait.
    static eng::Task<std::vector<StoneData>> generate_day_stones_async(int64_t day, int64_t run_seed,
                                                                       const StoneValueTuning* tuning = nullptr,
                                                                       eng::Json field = eng::Json::object(),
                                                                       int64_t supplier_level = 0,
                                                                       int64_t frame_budget_msec = 8,
                                                                       ProgressCallback progress = {});
    // Shared with the pack loader so pack markets price their extras exactly like generated ones.
    static int64_t high_price_extra_count(int64_t base_count, const StoneValueTuning* tuning);
    static double high_price_extra_multiplier(int64_t day, int64_t run_seed, int64_t supplier_level, int64_t slot_index,
                                              const StoneValueTuning* tuning);
    static void apply_high_price_extra_multiplier(StoneData* stone, int64_t day, int64_t run_seed,
                                                  int64_t supplier_level, int64_t slot_index,
                                                  const StoneValueTuning* tuning);
    // The day's seeded test for an additional featured slot (the assembly adds none).
    static bool _featured_channel_should_add_extra(int64_t day, int64_t run_seed, int64_t supplier_level,
                                                   const StoneValueTuning* tuning);
    // Playable, few enough material layers and no better than the day's maximum value ratio.
    static bool _early_market_candidate_is_bounded(const StoneData& stone, int64_t day, const StoneValueTuning& tuning,
                                                   const eng::Json& field);
    // Market stone seeds are kept within 0 .. 2^32 - 1 so a stone packed with a u32 seed keeps it.
    static int64_t _market_stone_seed(int64_t raw_seed);

    // ---- Daily shop ------------------------------------------------------------------------------
    // The day's offer: configured items below their level cap and allowed on the field, drawn without
    // repeats up to the field's daily count; a permanent field lists its three items first. Owned
    // items come as item states or as a JSON array of {"item_id", "level"} objects.
    static std::vector<RogueItemDef> generate_shop_items(int64_t day, int64_t run_seed,
                                                         const eng::Json& field = eng::Json::object(),
                                                         const std::vector<RogueItemState>& owned_items = {});
    static std::vector<RogueItemDef> generate_shop_items(int64_t day, int64_t run_seed, const eng::Json& field,
                                                         const eng::Json& owned_items);
    static std::vector<RogueItemDef> rogue_item_defs();
    static int64_t _owned_item_level(const std::string& item_id, const std::vector<RogueItemState>& owned_items);
    static int64_t _owned_item_level(const std::string& item_id, const eng::Json& owned_items);
    static std::vector<RogueItemDef> _generate_permanent_infinite_shop_items(
        int64_t day, const std::vector<RogueItemState>& owned_items);

    // Progress report helper: calls a present callback with the fraction clamped to 0..1.
    static void _emit_progress(const ProgressCallback& progress, double fraction, const std::string& message);
};

}  // namespace lm
