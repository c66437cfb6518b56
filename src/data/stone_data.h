// One rough stone for its whole life: generation inputs, prices and values, layers, per-block contents,
// the scratch state that brush stamps open, placed moulds and its own value tuning. Generated from a
// seed or decoded from a pack, scratched open by the stone view, valued by the run controller.
//
// Sections of the implementation:
//   stone_data.cpp            record, copy, colour profile, tuning access
//   stone_data_scratch.cpp    scratch state, brush stamps, block reveal, forced opening
//   stone_data_valuation.cpp  material value, raw and full appraisal, point queries
//   stone_data_potential.cpp  processing potential estimates
//   stone_data_checkpoints.cpp collector-bid checkpoints
//   stone_data_craft.cpp      placed moulds: add, move, remove, refresh, crack repair, automatic placement
//   stone_data_craft_evaluation.cpp  full mould evaluation, region value, layer snapshots
//   stone_data_craft_fit.cpp  mould geometry cache, crack and overlap tests
//   stone_data_dict.cpp       run and jewelry dictionary forms
#pragma once

#include <cstdint>
#include <memory>
#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/appraisal_range.h"
#include "data/blocking_crack_info.h"
#include "data/craft_blueprint_def.h"
#include "data/craft_placement.h"
#include "data/craft_shape_data.h"
#include "data/craft_shape_geometry.h"
#include "data/processing_potential_breakdown.h"
#include "data/scratch_stamp_result.h"
#include "data/stone_block_stats.h"
#include "data/stone_layer_data.h"
#include "data/stone_value_tuning.h"
#include "engine/core/vec2f.h"
#include "engine/core/vec3f.h"
#include "systems/runtime/game_config.h"

namespace lm {

class StoneData {
public:
    static constexpr const char* CRAFT_CRACK_CONFLICT_REASON = CraftShapeData::FIT_REASON_ON_CRACK;
    // Scratch grid sizes every per-pixel and per-block array must have.
    static constexpr int64_t SCRATCH_PIXEL_COUNT = GameConfig::SCRATCH_MASK_WIDTH * GameConfig::SCRATCH_MASK_HEIGHT;
    static constexpr int64_t SCRATCH_BLOCK_COUNT = GameConfig::SCRATCH_BLOCK_COUNT;

    StoneData() = default;
    // Copies are deep and come back unopened: use duplicate_runtime().
    StoneData(const StoneData&) = delete;
    StoneData& operator=(const StoneData&) = delete;
    StoneData(StoneData&&) = default;
    StoneData& operator=(StoneData&&) = default;

    // Tells one stone object from another for the caches of the pictures that show it (a freed stone's
    // address is reused). Never reused; every new, moved-to or assigned-to stone gets a fresh one.
    uint64_t identity() const { return _identity.value; }

    // Identity and generation inputs.
    int64_t seed = 0;
    std::string color_profile_id;  // empty: the profile follows from the seed
    std::string display_name = "原石";

    // Prices and values.
    int64_t purchase_price = 0;
    double true_value = 0.0;
    double quality_bonus = 0.0;

    // Material counts: layers of the whole stone, not blocks.
    int64_t bo_count = 0;
    int64_t nuo_count = 0;
    int64_t dou_count = 0;
    int64_t color_band_count = 0;
    int64_t small_crack_count = 0;
    int64_t big_crack_count = 0;

    // Polar outline: radii at equal angle steps from angle 0, in units of the ellipse with semi-axes
    // 0.46 (u) and 0.34 (v) around (0.5, 0.5).
    std::vector<double> outline_radii;

    // Compatibility arrays, built from the layers and carried along; no computation reads them.
    std::vector<eng::Vec2f> jade_centers;
    std::vector<double> jade_radii;
    std::vector<eng::Vec2f> crack_starts;
    std::vector<eng::Vec2f> crack_ends;
    std::vector<int64_t> crack_sizes;

    // Layers (never reordered: crack reference ids name a layer by its position) and one record per
    // scratch block in block order (empty for a stone that only carries layers).
    std::vector<StoneLayerData> layers;
    std::vector<StoneBlockStats> block_stats;

    // Scratch state (see stone_data_scratch.cpp for its invariants).
    std::vector<uint8_t> block_state;          // 0 closed, 1 partly opened, 2 revealed
    std::vector<int64_t> block_total_counts;   // scratchable pixels per block, 0..16
    std::vector<int64_t> block_opened_counts;  // opened pixels per block
    std::vector<uint8_t> opened_mask;          // 256 × 192, 255 opened
    std::vector<uint8_t> scratchable_mask;     // 256 × 192, 255 inside the stone
    std::vector<eng::Vec3f> scratch_points;    // (u, v, radius) of every stamp that opened something
    std::vector<int64_t> evaluated_bid_indices;
    double opened_ratio = 0.0;  // exactly 1.0 once fully opened
    double revealed_value = 0.0;  // mirrors total_revealed_value; caches watch this one
    double total_revealed_value = 0.0;
    int64_t fully_opened_block_count = 0;
    int64_t total_scratchable_pixels = 0;
    int64_t opened_pixel_count = 0;
    int64_t revealed_small_cracks = 0;
    int64_t revealed_big_cracks = 0;
    std::vector<int64_t> revealed_small_crack_refs;  // in order of discovery, each once
    std::vector<int64_t> revealed_big_crack_refs;

    // Flags.
    bool sold = false;
    bool processed = false;
    bool appraised = false;

    // Market and appraisal.
    int64_t display_order = 0;  // purchase number in the run; 0 on the market
    std::string market_badge_text;
    std::string market_badge_note;
    int64_t appraisal_min_value = 0;
    int64_t appraisal_max_value = 0;
    bool loupe_checked = false;
    int64_t loupe_level_used = -1;
    bool repair_bonus = false;

    // Own tuning; the first reader fills an empty one with the built-in defaults.
    std::optional<StoneValueTuning> value_tuning = StoneValueTuning::default_tuning();
    int64_t variant_index = 0;

    // Placed moulds in placement order. Held by pointer so every mould keeps its identity while the
    // list grows or the stone moves.
    std::vector<std::unique_ptr<CraftShapeData>> craft_shapes;
    int64_t next_craft_shape_id = 1;

    int64_t base_tier = 2;  // 0 best .. 4 worst
    int64_t base_variant = 0;
    eng::Vec2f base_offset_uv{0.0f, 0.0f};

    // Stone pack origin.
    std::string prebaked_pack_path;
    int64_t prebaked_stone_id = -1;
    bool prebaked_lite_preview = false;

    // Record.
    StoneData duplicate_runtime() const;
    std::string resolved_color_profile_id() const;
    StoneValueTuning& _value_tuning();
    const StoneValueTuning& _value_tuning() const;
    static std::vector<double> _local_array(eng::Vec2f uv) { return {uv.x, uv.y}; }
    static int64_t _sample_bucket_key(int64_t gx, int64_t gy) { return (gx + 32768) * 65536 + (gy + 32768); }

    // Dictionary forms. The run dictionary holds the whole stone for the run save; reading it never
    // fails and gives a stone ready to scratch, value and cut (with a copy of the configured tuning). The
    // jewelry dictionary holds the reduced stone under one mould (every layer without one); the stone
    // read back from it serves drawing only.
    eng::Json to_run_dict() const;
    // A copy holding every field to_run_dict reads (and nothing else of use), so another thread can
    // make the dictionary while this stone goes on changing.
    StoneData run_dict_copy() const;
    // The same but for the block stats, which stay empty (a snapshot that already holds a copy of them).
    StoneData run_dict_copy_without_block_stats() const;
    static StoneData from_run_dict(const eng::Json& data);
    eng::Json to_jewelry_dict(const CraftShapeData* for_shape = nullptr) const;
    static StoneData from_jewelry_dict(const eng::Json& data);
    // Whether a crack reference id names a point of a crack layer of this stone (a crack layer without
    // value points answers to point 0).
    bool _crack_ref_names_crack_point(int64_t ref_id) const;

    // Scratch state and brush stamps.
    void initialize_scratch_runtime();
    // True when the masks and per-block arrays have the scratch grid's sizes. A stamp or forced
    // opening on a stone restored with short arrays rebuilds the state rather than index past them.
    bool scratch_state_matches_grid() const;
    static int64_t block_count_x() { return GameConfig::SCRATCH_BLOCKS_X; }
    static int64_t block_count_y() { return GameConfig::SCRATCH_BLOCKS_Y; }
    static int64_t block_index_for_pixel(int64_t x, int64_t y);
    ScratchStampResult stamp_scratch_detailed(eng::Vec2f point, double radius, int64_t sample_limit = 8);
    bool stamp_scratch_at(eng::Vec2f point, double radius);
    void add_scratch_point(eng::Vec2f point, double radius);
    void force_open();
    // Moves the per-stamp generation counter, so tests can reach its wrap-around.
    void set_stamp_generation_for_tests(uint32_t generation) { _stamp_cache.generation = generation; }

    // Scratch bookkeeping, also used by the mould and save code.
    bool _try_reveal_block(int64_t block_index, bool reveal_block_cracks = true);
    void _update_opened_ratio();
    bool _append_revealed_crack_ref_id(int64_t ref_id, StoneLayerData::CrackSize crack_size);
    void _sync_revealed_crack_counts();
    void _collect_crack_ref_uv(int64_t ref_id, std::vector<eng::Vec2f>& out) const;
    bool _stats_has_unrevealed_crack_refs(const StoneBlockStats& stats) const;
    bool _block_has_unrevealed_crack_refs(int64_t block_index) const;
    bool _block_has_positive_material(int64_t block_index) const;
    static int64_t _mask_index(int64_t x, int64_t y) { return y * GameConfig::SCRATCH_MASK_WIDTH + x; }
    bool _is_inside_outline(eng::Vec2f uv) const;
    double _outline_radius_at_angle(double angle) const;
    // The record of a block, or null for an index outside the block records.
    const StoneBlockStats* _block_record(int64_t block_index) const;

    // Valuation.
    double current_value() const { return material_current_value(); }
    double material_current_value() const;
    double risk_coefficient() const;
    double crack_penalty() const;
    double color_profile_multiplier() const;
    double raw_current_appraisal_value() const;
    int64_t raw_appraisal_point_value() const;
    AppraisalRange raw_appraisal_range() const;
    double raw_full_appraisal_value() const;
    double appraisal_reference_value(int64_t max_pieces = 2, bool include_unrevealed_raw = true) const;
    double processing_appraisal_value(int64_t max_pieces = 2) const;
    int64_t processing_appraisal_point_value(int64_t max_pieces = 2) const;
    AppraisalRange processing_appraisal_range(int64_t max_pieces = 2) const;
    double processing_raw_multiplier() const { return 1.0; }
    double processing_collector_multiplier() const { return 1.0; }
    void _refresh_true_value_without_cracks();
    // Forgets the raw appraisal memo (for code that changes blocks or the tuning in place).
    void _invalidate_appraisal_memo() const { _appraisal_memo.valid = false; }

    // Point queries in stone UV.
    bool is_inside_mask(eng::Vec2f uv) const;
    double boundary_margin(eng::Vec2f uv) const;
    bool is_scratched(eng::Vec2f uv) const;
    double jade_intensity_at(eng::Vec2f uv) const;
    double crack_intensity_at(eng::Vec2f uv) const;

    // Processing potential estimates.
    ProcessingPotentialBreakdown processing_potential_breakdown() const;
    double processing_potential_score() const;
    int64_t estimated_craft_appraisal_value(int64_t max_pieces = 2) const;

    // Collector-bid checkpoints (opened ratios, in stored order).
    int64_t next_bid_checkpoint_index() const;
    int64_t next_bid_checkpoint_index(const std::vector<double>& checkpoints) const;
    void mark_bid_checkpoint(int64_t index);

    // ---- Placed moulds ----
    // Budget of samples every quick mould test works on.
    static constexpr int64_t FAST_EVAL_SAMPLE_BUDGET = 96;
    static constexpr int64_t PROBE_INSTANCE_ID = -999;  // automatic placement's probe; no placed mould has it
    static constexpr std::array<double, 4> AUTO_CRAFT_POSITION_RADII = {0.13, 0.21, 0.29, 0.37};
    static constexpr std::array<double, 6> AUTO_CRAFT_GRID_X = {0.24, 0.34, 0.44, 0.56, 0.66, 0.76};
    static constexpr std::array<double, 5> AUTO_CRAFT_GRID_Y = {0.32, 0.42, 0.52, 0.62, 0.72};
    static constexpr int64_t CRAFT_PERF_THRESHOLD_USEC = 2000;  // slower mould work prints a "[CraftPerf]" line

    // Adding, moving and removing. Positions are clamped into 0..1 and scales into the blueprint's range;
    // a mould that does not fit stays on the stone, invalid with its reason. Null when no blueprint loads
    // (add) or no mould has the id (update).
    CraftShapeData* add_craft_shape(int64_t blueprint_id);  // at the automatic position
    CraftShapeData* add_craft_shape(int64_t blueprint_id, eng::Vec2f position);
    CraftShapeData* add_craft_shape(int64_t blueprint_id, const CraftPlacement& placement);
    CraftShapeData* update_craft_shape(int64_t instance_id, eng::Vec2f position, double scale, double rotation,
                                       bool refresh_all = true, bool fit_only = false);
    bool remove_craft_shape(int64_t instance_id, bool refresh_evaluations = true);
    void clear_craft_shapes();
    CraftShapeData* find_craft_shape(int64_t instance_id);
    const CraftShapeData* find_craft_shape(int64_t instance_id) const;
    void refresh_craft_shape_evaluations();
    bool all_craft_shapes_valid();
    // Removes every crack layer and crack reference and marks the stone repaired; true when anything
    // crack-related was there to remove.
    bool repair_cracks();

    // Trial moulds: a full evaluation of a mould that is never added, against the placed ones.
    bool shape_is_valid(eng::Vec2f position, double scale, int64_t blueprint_id = 0, double rotation = 0.0) const;
    double shape_region_value(eng::Vec2f position, double scale, int64_t blueprint_id = 0, double rotation = 0.0) const;
    double shape_crack_penalty(eng::Vec2f position, double scale, int64_t blueprint_id = 0, double rotation = 0.0) const;
    double shape_perfect_multiplier(eng::Vec2f position, double scale, int64_t blueprint_id = 0,
                                    double rotation = 0.0) const;

    // Evaluations. The fit-only form (shell, big cracks, sample overlap on strided samples) serves drags;
    // the full form (shell, polygon overlap, region value, crack points, scores) serves releases, refreshes
    // and production. They differ on purpose in reason order, overlap test and sample stride.
    CraftFitResult evaluate_craft_shape_fit_only(const CraftShapeData& shape) const;
    CraftShapeEvaluation evaluate_craft_shape(const CraftShapeData& shape, bool fast = false) const;
    // The layers under a mould in mould-local form (layer snapshot dictionaries), for jewelry items.
    std::vector<eng::Json> capture_layer_snapshots_for_shape(const CraftShapeData& shape) const;

    // Automatic placement: the first free spot from the stone's centre outward.
    std::optional<CraftPlacement> auto_craft_position(int64_t blueprint_id) const;
    bool has_available_auto_craft_position(int64_t blueprint_id) const;

    // Mould internals shared by the evaluations, the placement and the jewelry code.
    using BlueprintPtr = std::shared_ptr<const CraftBlueprintDef>;
    using GeometryPtr = std::shared_ptr<const CraftShapeGeometry>;
    void _refresh_other_shapes_overlap_after_move(const CraftShapeData& moved);
    bool _layer_overlaps_shape(const StoneLayerData& layer, const CraftBlueprintDef& blueprint,
                               const CraftShapeData& shape, const std::vector<eng::Vec2f>& samples,
                               double world_to_uv) const;
    static std::vector<eng::Vec2f> _stride_sample_points(const std::vector<eng::Vec2f>& points, int64_t budget);
    static bool _jewelry_perfect_tier_coverage_pass(const StoneValueTuning& tuning, int64_t tier_index,
                                                    double seed_coverage, double high_seed_coverage,
                                                    double color_coverage, double blank_coverage);
    static double _coverage_threshold(const std::vector<double>& table, int64_t index, double fallback);
    bool _reveal_cracks_at_uv(eng::Vec2f uv, const StoneValueTuning& tuning);
    static int64_t _nearest_layer_value_point_index(const StoneLayerData& layer, eng::Vec2f uv);
    static std::vector<eng::Vec2f> _auto_craft_position_candidates();
    eng::Vec2f _find_auto_craft_position(const CraftBlueprintDef& blueprint) const;
    bool _craft_shape_placement_available_with_cache(const CraftBlueprintDef& blueprint, const CraftShapeData& probe,
                                                     double world_to_uv, const std::vector<GeometryPtr>& others,
                                                     const std::vector<BlockingCrackInfo>& cracks) const;
    bool _craft_shape_placement_available(const CraftBlueprintDef& blueprint, const CraftShapeData& probe,
                                          double world_to_uv) const;

    // Mould geometry cache and the crack and overlap tests.
    GeometryPtr _get_shape_geom(const CraftShapeData& shape, double world_to_uv) const;
    void _invalidate_shape_geom(int64_t instance_id) const;
    void _invalidate_all_shape_geom() const;
    std::vector<GeometryPtr> _build_other_shape_geometry_cache(double world_to_uv) const;
    const std::vector<BlockingCrackInfo>& _ensure_blocking_crack_info() const;
    void _invalidate_blocking_crack_info() const;
    bool _shape_hits_blocking_crack_cached(const std::vector<eng::Vec2f>& samples,
                                           const std::vector<BlockingCrackInfo>& cracks) const;
    bool _shape_hits_blocking_crack(const std::vector<eng::Vec2f>& samples) const;
    bool _shape_overlaps_via_samples(const CraftBlueprintDef& blueprint, const CraftShapeData& shape,
                                     double clamped_scale, const std::vector<eng::Vec2f>& probe_samples,
                                     double world_to_uv, const std::vector<GeometryPtr>& others) const;
    bool _shape_overlaps_other_shape(const CraftBlueprintDef& blueprint, const CraftShapeData& shape,
                                     const std::vector<eng::Vec2f>& samples, double world_to_uv) const;
    static bool _samples_in_any_polygon(const std::vector<eng::Vec2f>& points,
                                        const std::vector<CraftBlueprintDef::Polygon>& polygons);
    static bool _material_layer_hits_sample(const StoneLayerData& layer, eng::Vec2f uv, const StoneValueTuning& tuning);
    static bool _crack_layer_hits_uv(const StoneLayerData& layer, eng::Vec2f uv, const StoneValueTuning& tuning);

private:
    class Identity {
    public:
        Identity() : value(next()) {}
        Identity(const Identity&) : value(next()) {}
        Identity& operator=(const Identity&) {
            value = next();
            return *this;
        }
        uint64_t value;

    private:
        static uint64_t next() {
            static std::atomic<uint64_t> counter{0};
            return counter.fetch_add(1, std::memory_order_relaxed) + 1;
        }
    };

    // Per-stamp block caches: an entry counts for the current stamp only when its generation equals
    // the current one, so nothing is cleared between stamps.
    struct StampBlockCache {
        uint32_t generation = 0;
        std::vector<uint32_t> touched_generation;
        std::vector<uint32_t> material_generation;
        std::vector<uint32_t> crack_generation;
        std::vector<uint8_t> material_flag;
        std::vector<uint8_t> crack_flag;
        std::vector<int64_t> touched_blocks;  // reused list of this stamp's blocks in touch order
    };
    struct AppraisalMemo {
        bool valid = false;
        int64_t opened_pixel_count = 0;
        double revealed_value = 0.0;
        bool repair_bonus = false;
        int64_t purchase_price = 0;
        double value = 0.0;
    };

    void _prepare_scratch_stamp_block_caches();
    void _ensure_scratch_runtime();
    void _initialize_scratch_from_outline();
    double _raw_appraisal_material_cell_value(const StoneBlockStats& stats, double color_multiplier) const;
    double _raw_appraisal_block_value(const StoneBlockStats* stats, double color_multiplier) const;
    double _raw_color_profile_delta_value(const StoneBlockStats* stats, double color_multiplier) const;
    double _raw_appraisal_visible_crack_penalty() const;
    double _raw_appraisal_visible_crack_penalty_for_full() const;
    double _raw_revealed_appraisal_value(double color_multiplier) const;
    int64_t _raw_appraisal_opened_block_count() const;
    int64_t _raw_appraisal_total_block_count() const;
    double _raw_revealed_color_profile_delta_value(double color_multiplier) const;
    double _craft_appraisal_coverage_fraction(double integrity) const;

    bool _shell_holds(const std::vector<eng::Vec2f>& points) const;
    CraftShapeEvaluation _shape_eval_result(CraftShapeEvaluation result) const;
    CraftShapeEvaluation _trial_evaluation(eng::Vec2f position, double scale, int64_t blueprint_id,
                                           double rotation) const;

    Identity _identity;
    // Run-time caches: never copied, never stored.
    StampBlockCache _stamp_cache;
    mutable AppraisalMemo _appraisal_memo;
    mutable std::unordered_map<int64_t, GeometryPtr> _craft_shape_geom_cache;  // by mould instance id
    mutable std::vector<BlockingCrackInfo> _blocking_crack_info_cache;
    mutable int64_t _blocking_crack_info_layer_count = -1;  // -1: no valid list
};

}  // namespace lm
