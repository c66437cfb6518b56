// Baked coverage masks of the jade sprites and polyline files of the crack sprites, with the mapping of
// each layer's sprite square onto the stone. Generation fills block contents with it and mould fitting
// tests coverage and crack hits. Static caches keyed by file path remember failures too. Without the
// baked files (has_baked_assets() false) callers use value-point distance tests instead.
//
// Crack reference id: layer index in the stone's layers x 1000 + value point index.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/rect2f.h"
#include "engine/core/task.h"
#include "engine/core/vec2f.h"
#include "systems/runtime/crack_polyline.h"

namespace lm {

class StoneData;
class StoneLayerData;
class StoneBlockStats;
class StoneValueTuning;

class StoneMaskLibrary {
public:
    using CoverageBytes = std::shared_ptr<const std::vector<uint8_t>>;       // never null; empty: failed
    using CrackPolylines = std::shared_ptr<const std::vector<CrackPolyline>>;  // never null; empty: none
    using ProgressCallback = std::function<void(double fraction, const std::string& text)>;

    // Precomputed sampling frame of one seed-water or colour-band layer for one sampling pass.
    class MaskSampleContext {
    public:
        CoverageBytes bytes;
        double position_x = 0.0;
        double position_y = 0.0;
        double cos_rotation = 1.0;
        double sin_rotation = 0.0;
        double inv_width_uv = 0.0;
        double inv_height_uv = 0.0;
    };

    static constexpr int64_t MATRIX_SIZE = 128;
    static constexpr int64_t CRACK_GRID_SIZE = 256;
    static constexpr double CRACK_VISUAL_HIT_RADIUS_PX = 0.0;
    static constexpr double CRACK_LOGIC_RADIUS_FACTOR = 0.75;
    static constexpr const char* MATRIX_DIR = "assets/stone/mask_coefficients";
    static constexpr const char* CRACK_DIR = "assets/stone/crack_polylines";
    static constexpr int64_t MASK_SPRITE_COUNT = 8;   // sprites per jade family
    static constexpr int64_t CRACK_SPRITE_COUNT = 6;  // crack sprites

    // Baked data and caches.
    static bool has_baked_assets();  // probed on the first call only
    // Loads all 32 masks and 6 polyline files, reporting (steps done / 38, text) after each and yielding a
    // frame whenever the budget is spent (a budget of 0 or less never yields). Nothing without baked data.
    static eng::Task<> preload_all_async(int64_t frame_budget_ms = 8, ProgressCallback progress = {});
    static void clear_runtime_caches();
    static std::string mask_path_for_layer(const StoneLayerData& layer);  // empty for cracks
    static std::string _crack_path(int64_t sprite_index);
    static CoverageBytes _load_coverage_bytes(const std::string& path);
    static CrackPolylines _load_crack_polylines(const std::string& path);

    // Sprite square of a layer.
    static eng::Vec2f sprite_half_size_uv(const StoneLayerData& layer, const StoneValueTuning& tuning);
    static eng::Vec2f sprite_uv_for_stone_uv(const StoneLayerData& layer, const eng::Vec2f& stone_uv,
                                             const StoneValueTuning& tuning);
    static eng::Vec2f _stone_uv_for_sprite_uv(const StoneLayerData& layer, const eng::Vec2f& sprite_uv,
                                              const StoneValueTuning& tuning);
    static eng::Rect2f layer_bounds_uv(const StoneLayerData& layer, const eng::Vec2f& margin,
                                       const StoneValueTuning& tuning);

    // Coverage of seed-water and colour-band layers.
    static double sample_layer_coverage(const StoneLayerData& layer, const eng::Vec2f& stone_uv,
                                        const StoneValueTuning& tuning);
    static std::optional<MaskSampleContext> mask_sample_context_for_layer(const StoneLayerData& layer,
                                                                         const StoneValueTuning& tuning);
    static double sample_mask_context_coverage(const MaskSampleContext& context, const eng::Vec2f& stone_uv);
    static double _coverage_from_color(double r, double g, double b, double a);

    // Crack tests and references.
    static bool crack_layer_hits_point(const StoneLayerData& layer, const eng::Vec2f& stone_uv,
                                       const StoneValueTuning& tuning,
                                       double query_radius_px = CRACK_VISUAL_HIT_RADIUS_PX);
    static bool crack_layer_hits_block(const StoneLayerData& layer, const eng::Vec2f& block_center,
                                       const eng::Vec2f& block_half_uv, const StoneValueTuning& tuning);
    static void classify_block_center(const StoneData& stone, const eng::Vec2f& block_center,
                                      const eng::Vec2f& block_half_uv, StoneBlockStats& block,
                                      const StoneValueTuning& tuning);
    static void append_crack_point_refs_for_block(const StoneLayerData& layer, int64_t layer_index,
                                                  const eng::Vec2f& block_center, const eng::Vec2f& block_half_uv,
                                                  StoneBlockStats& block);
    static void append_crack_refs_for_blocks(const StoneLayerData& layer, int64_t layer_index,
                                             const std::vector<uint8_t>& inside_blocks, int64_t blocks_x,
                                             int64_t blocks_y, std::vector<StoneBlockStats>& blocks,
                                             const StoneValueTuning& tuning);
    // The same over frames, yielding after a segment once the budget is spent. The layer, flags and
    // tuning are copied; `blocks` must outlive the task.
    static eng::Task<> append_crack_refs_for_blocks_async(StoneLayerData layer, int64_t layer_index,
                                                          std::vector<uint8_t> inside_blocks, int64_t blocks_x,
                                                          int64_t blocks_y, std::vector<StoneBlockStats>& blocks,
                                                          StoneValueTuning tuning, int64_t frame_budget_ms = 8);

    // Forgets the probe and both caches, so a test can point the resource root elsewhere.
    static void reset_for_tests();
};

}  // namespace lm
