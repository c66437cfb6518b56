// Builds the picture of a stone's inside in a content node the caller owns: a base slab chosen by the
// stone's base tier and variant, then one sprite per seed-water, colour-band and crack layer, each with a
// material that colours it from the stone's colour profile and clips it inside the shell's rim. Static,
// with a class-wide texture cache by resource path (missing files remembered) that day preparation trims
// to the day's stones: at most the 48 jade pictures the game ships, 19.5 MB decoded. The stone view and
// thumbnails render the node into their jade field target; the jewelry body bake draws with the same
// tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2f.h"
#include "engine/ui/material.h"
#include "engine/ui/texture.h"
#include "render/jade_shaders.h"

namespace eng {
class Node;
}

namespace lm {

class StoneData;
class StoneLayerData;

class JadeSpawner {
public:
    // Shader resources.
    static constexpr const char* REMAP_SHADER_PATH = JadeShaders::REMAP_SHADER_ID;
    static constexpr const char* CRACK_SHADER_PATH = JadeShaders::CRACK_SHADER_ID;
    static constexpr const char* BASE_NEUTRAL_SHADER_PATH = JadeShaders::BASE_NEUTRAL_SHADER_ID;

    // Pictures: base slabs by tier (0..4) and variant (0..1), and the five sprite sets by sprite index.
    static const std::array<std::array<std::string, 2>, 5> BASE_TIER_PATHS;
    static const std::vector<std::string> SPRITE_PATHS_BO;
    static const std::vector<std::string> SPRITE_PATHS_NUO;
    static const std::vector<std::string> SPRITE_PATHS_DOU;
    static const std::vector<std::string> SPRITE_PATHS_SE;
    static const std::vector<std::string> SPRITE_PATHS_LIE;
    static constexpr const char* BASE_PROBE_PATH = "assets/stone/jade_bases/jade_base_ice_00.png";
    static constexpr const char* SPRITE_PROBE_PATH = "assets/stone/jade_sprites/Nuo_00.png";

    // Alpha ceilings, the clip margin and the neutral slab tints by base tier.
    static constexpr double MAX_ALPHA_BASE = 1.0;
    static constexpr double MAX_ALPHA_BO = 0.96;
    static constexpr double MAX_ALPHA_NUO = 0.94;
    static constexpr double MAX_ALPHA_DOU = 0.76;
    static constexpr double MAX_ALPHA_SE = 1.0;
    static constexpr double STACK_ALPHA_FACTOR = 0.92;  // two or more layers of one kind
    static constexpr double INNER_CLIP_MARGIN_PX = 9.0;
    static const std::array<eng::Color, 5> BASE_TIER_TINT;
    // Drawing order of the slab and the three layer kinds.
    static constexpr int Z_BASE = -10;
    static constexpr int Z_SEED_WATER = -5;
    static constexpr int Z_COLOR_BAND = -3;
    static constexpr int Z_CRACK = -1;

    // Filling. populate empties the node first, then spawns the slab and the layers in layer order; it
    // draws nothing (and warns once per process) while the shaders or the probe pictures are missing.
    static void populate(const StoneData* stone, eng::Node* content, eng::Vec2f stone_size,
                         const eng::Texture& shell_silhouette, bool include_seed_water = false);
    static void clear(eng::Node* content);

    // Textures.
    static eng::Texture texture_for_path(const std::string& path);
    static std::vector<std::string> texture_paths_for_stone(const StoneData* stone, bool include_seed_water = true);
    // Loads the paths not cached yet (nor known missing), decoding them side by side on a few threads; a
    // file that does not load is left to texture_for_path, which remembers and reports it.
    static void warm_textures(const std::vector<std::string>& paths);
    // Starts decoding on a worker the paths not cached yet (nor known missing), so a later load of them
    // finds their pictures ready.
    static void prefetch_textures(const std::vector<std::string>& paths);
    // Keeps the listed paths (empty ones ignored); an empty list releases everything and forgets missing files.
    static void clear_runtime_texture_cache(const std::vector<std::string>& keep = {});
    static int64_t runtime_texture_cache_size_for_tests();

    // The pieces populate is made of, for the jewelry body bake and tests.
    static std::string base_path_for_stone(const StoneData& stone);
    // The sprite picture a layer draws with; empty for a layer that draws none.
    static std::string sprite_path_for_layer(const StoneLayerData& layer);
    // The remap material of a seed-water or colour-band layer (new per call, no silhouette inputs).
    static eng::MaterialRef remap_material_for_layer(const StoneData& stone, const StoneLayerData& layer,
                                                     double max_alpha);
    static eng::MaterialRef crack_material_for_layer(const StoneLayerData& layer, const eng::Texture& picture);
    static eng::MaterialRef base_material_for_stone(const StoneData& stone);

    // Forgets which shaders were found and that the warning was printed.
    static void reset_for_tests();
};

}  // namespace lm
