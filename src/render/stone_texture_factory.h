// Supplies everything the rough shell of a stone is drawn with: the 32 shell variant pictures, each
// stone's outer tint, the logic silhouette texture of each variant, the closed and open mask textures,
// the scratch edge tile and the shell material on the shell pixel function. Static, with class-wide
// caches that day preparation trims to the day's stones and that a run restart releases whole. Also
// holds a CPU shell painter (not used by the game) over the shell and speckle tiles.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/task.h"
#include "engine/ui/material.h"
#include "engine/ui/texture.h"
#include "services/day_asset_presentation.h"
#include "systems/runtime/stone_variant_seeds.h"

namespace lm {

class StoneData;

class StoneTextureFactory {
public:
    using WarmupProgress = DayAssetPresentation::WarmupProgress;

    // Variants.
    static constexpr int64_t VARIANT_COUNT = StoneVariantSeeds::VARIANT_COUNT;
    static constexpr const std::array<int64_t, 32>& VARIANT_SEEDS = StoneVariantSeeds::VARIANT_SEEDS;
    static constexpr const char* VARIANT_PATH_FORMAT = "assets/stone/variants/stone_%02d.png";
    static constexpr const char* SCRATCH_EDGE_TILE_PATH = "assets/stone/scratch_edge_tile.png";
    static constexpr const char* SHELL_TILE_PATH = "assets/stone/shell_tile.png";
    static constexpr const char* SPECKLE_TILE_PATH = "assets/stone/speckle_tile.png";
    // Rim of solid shell inside the contour, in pixels of the 512x384 stone picture.
    static constexpr double INNER_SHELL_RIM_WIDTH_PX = 9.0;
    static constexpr int64_t PICTURE_WIDTH = 512;
    static constexpr int64_t PICTURE_HEIGHT = 384;

    // Outer tints: eight shell colours, and the ones each jade base tier (0..4) may use.
    static const std::array<eng::Color, 8> OUTER_PALETTE;
    static const std::array<std::vector<int64_t>, 5> ALLOWED_OUTER_INDICES;

    // Variant pictures. The index is taken modulo 32 (non-negative). A picture that did not load is
    // remembered as missing until a release with an empty keep list.
    static int64_t variant_index_for_stone(const StoneData* stone);  // 0 without a stone
    static std::string variant_path(int64_t index);
    static eng::Texture variant_texture(int64_t index);
    static eng::Texture variant_for_stone(const StoneData* stone);
    static eng::Color outer_tint_for_stone(const StoneData& stone);

    // Mask textures.
    // 256x192, one channel, 255 inside the variant's scratchable area; cached by variant.
    static eng::Texture create_logic_silhouette_texture(const StoneData& stone);
    // The stone's opened mask as a 256x192 one-channel texture (a mask of another length is copied as far
    // as it reaches into a closed one): what the fully opened binding and thumbnails bind.
    static eng::Texture create_logic_mask_texture(const StoneData& stone);
    static eng::Texture default_scratch_mask();  // 4x4 opaque black: nothing opened
    static eng::Texture open_scratch_mask();     // 4x4 opaque white: opened everywhere
    static eng::Texture scratch_edge_tile();     // none when missing; the attempt is remembered

    // The shell material: a new one per call, closed until a caller binds a logic mask.
    static eng::MaterialRef create_stone_material(const StoneData& stone, const eng::Texture& mask_texture = {},
                                                  const eng::Texture& silhouette_texture = {});

    // Warm-ups. (done, total, label) after each item.
    static eng::Task<> preload_scratch_edge_tile_async(int64_t frame_budget_msec = 8, WarmupProgress progress = {});
    static eng::Task<> preload_all_variants_async(int64_t frame_budget_msec = 8, WarmupProgress progress = {});
    // Loads the variant pictures of these indices that are not cached yet, decoding them side by side on a
    // few threads (a day's market at once, in the frame that shows it). A picture that does not load is
    // left to variant_texture, which remembers and reports it.
    static void warm_variants(const std::vector<int64_t>& indices);

    // Keeps the variants of the keep list (each index modulo 32) and drops the rest; an empty list also
    // drops the edge tile and forgets missing pictures. The two 4x4 masks and the painter tiles are made
    // again on their next use either way.
    static void clear_runtime_caches(const std::vector<int64_t>& keep = {});

    // CPU shell painter: a grey shell picture painted from the stone's outline over the shell and speckle
    // tiles; {"shell": none} when a tile is missing.
    static std::map<std::string, eng::Texture> create_static_layers(const StoneData& stone, int64_t width = 512,
                                                                    int64_t height = 384);
    static eng::Texture create_texture(const StoneData& stone, int64_t width, int64_t height);

    // Test hooks: how many variant pictures and silhouettes are cached.
    static int64_t cached_variant_count_for_tests();
    static int64_t cached_silhouette_count_for_tests();
};

}  // namespace lm
