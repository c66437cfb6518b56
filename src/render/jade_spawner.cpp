/*
 * Turns a stone's data into positioned sprites under a content node: one base slab, then a sprite
 * for each seed water, colour band or crack layer whose picture loads. populate() empties the
 * node, checks shaders and probe files, picks each picture path from tier, subtype and index, and
 * builds a material that carries both the colouring inputs and the clip inputs. Pictures come from
 * one process-wide cache, which also remembers content bounds and paths that failed to load.
 * prefetch_textures() and warm_textures() can be called beforehand to get loading started or done
 * early, but populate() works without them. A callback registered at program start trims the cache
 * to the pictures of the stones being kept.
 */
#include "render/jade_spawner.h"
#include "systems/runtime/runtime_cache_release.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "data/stone_data.h"
#include "data/stone_layer_data.h"
#include "data/stone_value_tuning.h"
#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/unusable_file_log.h"
#include "engine/ui/node.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/texture_prefetch.h"
#include "render/jade_sprite.h"
#include "systems/runtime/jade_gradient_generator.h"

namespace lm {

namespace {

const char* BASE_DIR = "assets/stone/jade_bases/";
const char* SPRITE_DIR = "assets/stone/jade_sprites/";
// Threads that decode a stone's pictures side by side, the caller's among them.
constexpr int WARM_THREADS = 6;

// Numbers start at 00 and have two digits, so sprite_set("Lie", 6) yields Lie_00.png to
// Lie_05.png. The position in the list is therefore the number in the file name, which
// sprite_path_for_layer() relies on when it indexes by sprite_index.
std::vector<std::string> sprite_set(const char* stem, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(eng::Log::format("%s%s_%02d.png", SPRITE_DIR, stem, i));
    return out;
}

std::array<std::string, 2> base_pair(const char* kind) {
    return {std::string(BASE_DIR) + "jade_base_" + kind + "_00.png", std::string(BASE_DIR) + "jade_base_" + kind + "_01.png"};
}

// Process-wide state behind the static methods. Nothing here takes a lock, so callers have to keep
// to one thread at a time.
struct SpawnerState {
    std::map<std::string, eng::Texture> textures;
    // An entry is only added while its picture is in textures, and is erased together with it.
    // Keeping the two in step stops bounds from outliving the picture they were measured on.
    std::map<int64_t, eng::Rect2f> content;  // by texture id, for the cached pictures
    // Paths that failed in texture_for_path(). They are not tried again until the cache is cleared
    // with nothing to keep.
    std::set<std::string> missing;
    // The three loaded flags stick once true: the registry is asked again only while a flag is
    // false, or after reset_for_tests().
    bool remap_loaded = false;
    bool crack_loaded = false;
    bool base_loaded = false;
    bool warned = false;
};

SpawnerState& state() {
    static SpawnerState s;
    return s;
}

using Layout = StoneLayerData::LayoutType;
using Subtype = StoneLayerData::SeedSubtype;

// Returns a reference, so the fallback list has to be static. Seed water of any subtype other than
// BO and DOU uses the NUO set, and a layout outside the three cases gets the empty list, which
// callers must check before indexing.
const std::vector<std::string>& set_for_layer(const StoneLayerData& layer) {
    static const std::vector<std::string> none;
    switch (layer.layout_type) {
        case Layout::SEED_WATER:
            if (layer.subtype == Subtype::BO) return JadeSpawner::SPRITE_PATHS_BO;
            if (layer.subtype == Subtype::DOU) return JadeSpawner::SPRITE_PATHS_DOU;
            return JadeSpawner::SPRITE_PATHS_NUO;
        case Layout::COLOR_BAND:
            return JadeSpawner::SPRITE_PATHS_SE;
        case Layout::CRACK:
            return JadeSpawner::SPRITE_PATHS_LIE;
    }
    return none;
}

// The colour band test comes first so that whatever subtype a band happens to carry has no effect.
// Cracks never get here; their opacity is set in crack_material_for_layer().
double max_alpha_for_layer(const StoneLayerData& layer) {
    if (layer.layout_type == Layout::COLOR_BAND) return JadeSpawner::MAX_ALPHA_SE;
    if (layer.subtype == Subtype::BO) return JadeSpawner::MAX_ALPHA_BO;
    if (layer.subtype == Subtype::DOU) return JadeSpawner::MAX_ALPHA_DOU;
    return JadeSpawner::MAX_ALPHA_NUO;
}

// Light base boost b and material boost m by the stone's unclamped base tier.
double light_base_boost(int64_t tier) { return tier <= 0 ? 1.0 : (tier == 1 ? 0.42 : 0.0); }
// Rises with the tier while light_base_boost() falls to 0 at tier 2, so the two trade places as
// the tier goes up. Tiers below 0 act as 0 and tiers above 4 act as 4, which matches the clamping
// used for the slab.
double material_boost(int64_t tier) {
    if (tier <= 0) return 0.4;
    if (tier == 1) return 0.5;
    if (tier == 2) return 0.68;
    if (tier == 3) return 0.9;
    return 1.1;
}

// One column of the remap table: colour band, seed water BO, DOU and the other subtypes.
struct RemapColumn {
    double edge_threshold, density_power, saturation_mix, jade_light, tone_scale, light_base, material;
};
// Field order follows RemapColumn, since the braces fill it by position; a new field must be added
// at the same place in all four rows. The band row has material 0, so its material_visibility
// stays 0 at every tier.
RemapColumn remap_column(const StoneLayerData& layer) {
    if (layer.layout_type == Layout::COLOR_BAND) return {0.055, 0.96, 1.0, 0.0, 1.12, 1.28, 0.0};
    if (layer.subtype == Subtype::BO) return {0.045, 0.82, 0.68, 0.26, 1.18, 0.46, 1.16};
    if (layer.subtype == Subtype::DOU) return {0.09, 1.05, 0.42, 0.06, 0.92, 0.42, 0.82};
    return {0.055, 0.82, 0.58, 0.2, 1.1, 0.58, 1.0};
}

eng::Texture ramp_texture(eng::Image ramp) {
    if (ramp.empty()) return {};
    return eng::Texture::create(std::make_shared<eng::Image>(std::move(ramp)));
}

eng::MaterialRef new_material(const char* shader_id) { return std::make_shared<eng::Material>(shader_id); }

// Gives the shader what it needs to map a sprite's pixels to stone UV. The position, scale and
// rotation must be the very ones passed to add_sprite(), or the clip would be read at a different
// place from where the sprite is drawn. Without a silhouette nothing is set at all.
void set_silhouette_inputs(eng::Material& m, const eng::Texture& silhouette, const eng::Texture& picture,
                           eng::Vec2f position, double scale, double rotation, eng::Vec2f stone_size) {
    if (!silhouette) return;
    m.set_texture("shell_silhouette", silhouette);
    // The margin is in pixels of a 512 by 384 picture and is turned into UV per axis, so a margin
    // of 4 would become 4/512 = 0.0078 across and 4/384 = 0.0104 down.
    m.set_vec2("inner_clip_uv", eng::Vec2f(static_cast<float>(JadeSpawner::INNER_CLIP_MARGIN_PX / 512.0),
                                           static_cast<float>(JadeSpawner::INNER_CLIP_MARGIN_PX / 384.0)));
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones, before the divisions below.
    if (!picture || !(stone_size.x > 0.0f) || !(stone_size.y > 0.0f)) return;
    m.set_vec2("sprite_center_uv", position / stone_size);
    // Half the drawn size as a fraction of the stone: a 512 pixel wide picture at scale 0.5 on a
    // 400 pixel wide stone gives 512 * 0.25 / 400 = 0.32.
    m.set_vec2("sprite_half_size_uv", picture.size() * static_cast<float>(scale * 0.5) / stone_size);
    m.set_vec2("sprite_rot_cs", eng::Vec2f(static_cast<float>(std::cos(rotation)), static_cast<float>(std::sin(rotation))));
}

// The shaders have to be installed before the registry is asked, or the first call would find
// none. Only one base and one sprite file are probed, so true does not promise that every picture
// exists; texture_for_path() deals with single missing ones.
bool assets_ready() {
    SpawnerState& s = state();
    JadeShaders::ensure_installed();
    if (!s.remap_loaded) s.remap_loaded = eng::ShaderRegistry::has_shader(JadeSpawner::REMAP_SHADER_PATH);
    if (!s.crack_loaded) s.crack_loaded = eng::ShaderRegistry::has_shader(JadeSpawner::CRACK_SHADER_PATH);
    if (!s.base_loaded) s.base_loaded = eng::ShaderRegistry::has_shader(JadeSpawner::BASE_NEUTRAL_SHADER_PATH);
    return s.remap_loaded && s.crack_loaded && s.base_loaded &&
           eng::FileSystem::resource_exists(JadeSpawner::BASE_PROBE_PATH) &&
           eng::FileSystem::resource_exists(JadeSpawner::SPRITE_PROBE_PATH);
}

// The drawn part of a picture, worked out once per cached picture.
eng::Rect2f content_of(const eng::Texture& picture) {
    // Expects a loaded picture, because its image is dereferenced without a check.
    auto& known = state().content;
    auto found = known.find(picture.id());
    if (found != known.end()) return found->second;
    const eng::Rect2f bounds = JadeSprite::content_bounds(*picture.image());
    // Bounds are remembered only for pictures whose path is in the texture cache, since
    // clear_runtime_texture_cache() finds the entries to drop through that cache. For any other
    // picture they are measured on each call.
    if (state().textures.count(picture.resource_path())) known[picture.id()] = bounds;
    return bounds;
}

eng::Sprite2D* add_sprite(eng::Node& content, const std::string& name, const eng::Texture& picture,
                          eng::Vec2f position, float rotation, float scale, int z, eng::MaterialRef material) {
    auto* sprite = content.make_child<JadeSprite>(name);
    sprite->set_content_rect(content_of(picture));
    sprite->set_texture(picture);
    sprite->set_centered(true);
    sprite->set_position(position);
    sprite->set_rotation(rotation);
    sprite->set_uniform_scale(scale);
    sprite->set_z_index(z);
    sprite->set_material(std::move(material));
    return sprite;
}

}  // namespace

// Indexed by clamped base_tier, then by base_variant. BASE_TIER_TINT uses the same tier order, so
// reordering one means reordering the other. These tables are filled during static initialisation,
// so static initialisers in other source files must not count on them.
const std::array<std::array<std::string, 2>, 5> JadeSpawner::BASE_TIER_PATHS = {
    base_pair("ice"), base_pair("fog"), base_pair("cotton"), base_pair("uniform"), base_pair("crystal"),
};
const std::vector<std::string> JadeSpawner::SPRITE_PATHS_BO = sprite_set("BoLi", 8);
const std::vector<std::string> JadeSpawner::SPRITE_PATHS_NUO = sprite_set("Nuo", 8);
const std::vector<std::string> JadeSpawner::SPRITE_PATHS_DOU = sprite_set("Dou", 8);
const std::vector<std::string> JadeSpawner::SPRITE_PATHS_SE = sprite_set("Se", 8);
const std::vector<std::string> JadeSpawner::SPRITE_PATHS_LIE = sprite_set("Lie", 6);
const std::array<eng::Color, 5> JadeSpawner::BASE_TIER_TINT = {
    eng::Color(0.88, 0.9, 0.84), eng::Color(0.82, 0.79, 0.68), eng::Color(0.74, 0.74, 0.64),
    eng::Color(0.62, 0.65, 0.58), eng::Color(0.58, 0.55, 0.46),
};

// ---- Pieces ----------------------------------------------------------------------------------------

std::string JadeSpawner::base_path_for_stone(const StoneData& stone) {
    // Out-of-range data falls back to the nearest entry: tier 7 with variant -1 gives the first
    // crystal picture.
    const auto& pair = BASE_TIER_PATHS[static_cast<size_t>(eng::clampi(stone.base_tier, 0, 4))];
    return pair[static_cast<size_t>(eng::clampi(stone.base_variant, 0, 1))];
}

std::string JadeSpawner::sprite_path_for_layer(const StoneLayerData& layer) {
    const std::vector<std::string>& set = set_for_layer(layer);
    // Must come before the clamp, whose upper bound would be -1 for an empty set.
    if (set.empty()) return {};
    return set[static_cast<size_t>(eng::clampi(layer.sprite_index, 0, static_cast<int64_t>(set.size()) - 1))];
}

// Ramp and tint are requested with the same keys, so they belong together: seed and stamp_id for a
// band, seed and subtype for seed water. Seed water layers of one subtype in a stone thus share
// their inputs, while bands with different stamps do not.
eng::MaterialRef JadeSpawner::remap_material_for_layer(const StoneData& stone, const StoneLayerData& layer,
                                                       double max_alpha) {
    const std::string profile = stone.resolved_color_profile_id();
    const bool band = layer.layout_type == Layout::COLOR_BAND;
    const int64_t subtype = static_cast<int64_t>(layer.subtype);
    eng::Image ramp = band ? JadeGradientGenerator::generate_accent(stone.seed, layer.stamp_id, profile)
                           : JadeGradientGenerator::generate_seed_water(stone.seed, subtype, profile);
    const eng::Color tint = band ? JadeGradientGenerator::color_band_tint(stone.seed, layer.stamp_id)
                                 : JadeGradientGenerator::seed_water_tint(stone.seed, subtype, profile);
    const RemapColumn col = remap_column(layer);
    auto m = new_material(REMAP_SHADER_PATH);
    m->set_texture("gradient_lut", ramp_texture(std::move(ramp)));
    // The tint's own alpha is replaced by 1, leaving max_alpha as the opacity input set here.
    m->set_color("tint_modulate", eng::Color(tint.r, tint.g, tint.b, 1.0));
    m->set_float("max_alpha", max_alpha);
    m->set_float("edge_threshold", col.edge_threshold);
    m->set_float("density_power", col.density_power);
    m->set_float("saturation_mix", col.saturation_mix);
    m->set_float("jade_light", col.jade_light);
    m->set_float("tone_scale", col.tone_scale);
    // For BO seed water on a tier 1 stone this is 0.46 * 0.42 = 0.193, and the material value
    // below is 1.16 * 0.5 = 0.58. From tier 2 up the light base part is 0.
    m->set_float("light_base_visibility", col.light_base * light_base_boost(stone.base_tier));
    m->set_float("material_visibility", col.material * material_boost(stone.base_tier));
    return m;
}

// Every size other than SMALL gets the darker, wider and more opaque ink. An empty picture still
// yields a material, just without the texture inputs.
eng::MaterialRef JadeSpawner::crack_material_for_layer(const StoneLayerData& layer, const eng::Texture& picture) {
    const bool small = layer.crack_size == StoneLayerData::CrackSize::SMALL;
    auto m = new_material(CRACK_SHADER_PATH);
    m->set_color("ink_color", small ? eng::Color(0.22, 0.19, 0.15) : eng::Color(0.08, 0.06, 0.045));
    m->set_color("edge_color", small ? eng::Color(0.5, 0.45, 0.36) : eng::Color(0.29, 0.25, 0.19));
    m->set_float("ink_opacity", small ? 0.42 : 0.92);
    // Radii are in sprite texels and stay well under JadeShaders::MAX_INK_RADIUS_PX, which bounds
    // the kernel; larger values here would run into that bound.
    m->set_float("stroke_radius_px", small ? 0.85 : 1.7);
    m->set_float("soft_radius_px", small ? 1.45 : 2.75);
    if (picture) {
        m->set_texture("crack_texture", picture);
        // The size of one texel in UV, 1/256 for a 256 pixel side. The floor of 1 avoids a
        // division by zero.
        m->set_vec2("crack_texel", eng::Vec2f(1.0f / static_cast<float>(std::max(1, picture.width())),
                                              1.0f / static_cast<float>(std::max(1, picture.height()))));
    }
    return m;
}

eng::MaterialRef JadeSpawner::base_material_for_stone(const StoneData& stone) {
    const eng::Color neutral = BASE_TIER_TINT[static_cast<size_t>(eng::clampi(stone.base_tier, 0, 4))];
    // The neutral colour comes from the clamped tier, but base_tint() receives the tier as stored,
    // so it has to cope with values outside 0 to 4.
    const eng::Color tint =
        JadeGradientGenerator::base_tint(stone.seed, stone.base_tier, neutral, stone.resolved_color_profile_id());
    auto m = new_material(BASE_NEUTRAL_SHADER_PATH);
    m->set_color("tier_tint", eng::Color(tint.r, tint.g, tint.b, 1.0));
    m->set_float("max_alpha", MAX_ALPHA_BASE);
    m->set_float("low_density_floor", 0.48);
    return m;
}

// ---- Filling ---------------------------------------------------------------------------------------

void JadeSpawner::populate(const StoneData* stone, eng::Node* content, eng::Vec2f stone_size,
                           const eng::Texture& shell_silhouette, bool include_seed_water) {
    // A null stone returns before the clear, so the node keeps whatever it already shows. To empty
    // it, call clear().
    if (!stone || !content) return;
    // Done before the asset check, so a stone that cannot be drawn leaves an empty node rather
    // than the previous stone's sprites.
    clear(content);
    if (!assets_ready()) {
        SpawnerState& s = state();
        if (!s.warned) {
            s.warned = true;
            eng::Log::warning("[JadeSpawner] Assets not yet present, skipping spawn. Drop the 42 PNGs into "
                              "assets/stone/jade_{bases,sprites}/ to enable.");
        }
        return;
    }
    // Counted ahead of the drawing loop because stacking dims every layer of a kind, the first
    // included. A layer counts even if its picture later fails to load.
    int64_t seed_layers = 0;
    int64_t band_layers = 0;
    for (const StoneLayerData& layer : stone->layers) {
        seed_layers += layer.layout_type == Layout::SEED_WATER;
        band_layers += layer.layout_type == Layout::COLOR_BAND;
    }

    // The slab covers the stone with 15 % to spare.
    if (const eng::Texture slab = texture_for_path(base_path_for_stone(*stone))) {
        // The offset is a fraction of the stone size, so 0.05 on a 400 pixel wide stone moves the
        // slab 20 pixels from the centre. Past 0.075 on the axis that sets the scale, the 15 %
        // spare is used up and an edge of the stone is left uncovered.
        const eng::Vec2f position = stone_size * 0.5f + stone->base_offset_uv * stone_size;
        double scale = 1.0;
        if (slab.width() > 0 && slab.height() > 0) {
            // The larger ratio wins so that both sides are covered. A 400 by 300 stone with a 512
            // by 512 slab gives 460/512 = 0.898 and 345/512 = 0.674; at 0.898 the slab is drawn
            // 460 by 460.
            scale = std::max(stone_size.x * 1.15 / slab.width(), stone_size.y * 1.15 / slab.height());
        }
        eng::MaterialRef m = base_material_for_stone(*stone);
        set_silhouette_inputs(*m, shell_silhouette, slab, position, scale, 0.0, stone_size);
        add_sprite(*content, "JadeBase", slab, position, 0.0f, static_cast<float>(scale), Z_BASE, std::move(m));
    }

    const StoneValueTuning tuning = stone->value_tuning ? *stone->value_tuning : StoneValueTuning::default_tuning();
    const double short_side = std::max(1.0, static_cast<double>(std::min(stone_size.x, stone_size.y)));
    int64_t index = 0;
    for (const StoneLayerData& layer : stone->layers) {
        // Advanced before any skip, so the number in a sprite's name is the layer's index in
        // stone->layers, and names can have gaps.
        const int64_t layer_index = index++;
        const bool seed = layer.layout_type == Layout::SEED_WATER;
        const bool band = layer.layout_type == Layout::COLOR_BAND;
        const bool crack = layer.layout_type == Layout::CRACK;
        if ((!seed && !band && !crack) || (seed && !include_seed_water)) continue;
        const eng::Texture picture = texture_for_path(sprite_path_for_layer(layer));
        // One unusable picture drops only its own layer; the rest of the stone is still drawn.
        if (!picture) continue;
        const eng::Vec2f position(layer.position_uv.x * stone_size.x, layer.position_uv.y * stone_size.y);
        const double picture_short = std::max(1, std::min(picture.width(), picture.height()));
        const double layer_scale = std::isfinite(layer.scale) ? layer.scale : 1.0;
        // Dividing by the picture's short side makes the drawn size independent of the art's
        // resolution. With a stone short side of 300, a base scale of 0.5, a layer scale of 1 and
        // a 256 pixel picture, scale is 0.586 and the short side is drawn at 150 pixels.
        const double scale = short_side * tuning.base_scale_for_layer(layer) * layer_scale / picture_short;
        const double rotation = std::isfinite(layer.rotation) ? layer.rotation : 0.0;
        eng::MaterialRef m;
        int z = Z_CRACK;
        if (crack) {
            m = crack_material_for_layer(layer, picture);
        } else {
            double max_alpha = max_alpha_for_layer(layer);
            // Each kind is counted separately: two bands are dimmed, but one band with one seed
            // water layer is not.
            if ((seed ? seed_layers : band_layers) >= 2) max_alpha *= STACK_ALPHA_FACTOR;
            m = remap_material_for_layer(*stone, layer, max_alpha);
            z = seed ? Z_SEED_WATER : Z_COLOR_BAND;
        }
        set_silhouette_inputs(*m, shell_silhouette, picture, position, scale, rotation, stone_size);
        add_sprite(*content, eng::Log::format("JadeLayer%lld", static_cast<long long>(layer_index)), picture, position,
                   static_cast<float>(rotation), static_cast<float>(scale), z, std::move(m));
    }
}

// Removes every child, not just the sprites made here, so the content node should hold nothing
// else.
void JadeSpawner::clear(eng::Node* content) {
    if (!content) return;
    while (content->child_count() > 0) content->remove_child(content->child(-1));
}

// ---- Textures --------------------------------------------------------------------------------------

eng::Texture JadeSpawner::texture_for_path(const std::string& path) {
    if (path.empty()) return {};
    SpawnerState& s = state();
    auto found = s.textures.find(path);
    if (found != s.textures.end()) return found->second;
    // A known failure returns at once, which spares another load attempt and keeps the file from
    // being reported each time a stone is drawn.
    if (s.missing.count(path)) return {};
    std::string why;
    eng::Texture t = eng::Texture::load(path, &why);
    if (!t) {
        s.missing.insert(path);
        const bool base = std::any_of(BASE_TIER_PATHS.begin(), BASE_TIER_PATHS.end(),
                                      [&](const auto& pair) { return pair[0] == path || pair[1] == path; });
        eng::UnusableFileLog::report("JadeSpawner", base ? "jade base" : "jade sprite", path, why);
        return {};
    }
    s.textures.emplace(path, t);
    return t;
}

namespace {

// Returns each path still worth loading once, in first-seen order. Empty, cached and known-missing
// paths are left out.
std::vector<std::string> not_cached(const std::vector<std::string>& paths) {
    SpawnerState& s = state();
    std::vector<std::string> wanted;
    for (const std::string& path : paths) {
        if (path.empty() || s.textures.count(path) || s.missing.count(path)) continue;
        if (std::find(wanted.begin(), wanted.end(), path) == wanted.end()) wanted.push_back(path);
    }
    return wanted;
}

}  // namespace

// Nothing is stored in the cache here; texture_for_path() or warm_textures() still has to load the
// picture and add it.
void JadeSpawner::prefetch_textures(const std::vector<std::string>& paths) {
    const std::vector<std::string> wanted = not_cached(paths);
    if (!wanted.empty()) eng::TexturePrefetch::start(wanted);
}

void JadeSpawner::warm_textures(const std::vector<std::string>& paths) {
    SpawnerState& s = state();
    const std::vector<std::string> wanted = not_cached(paths);
    const std::vector<eng::Texture> loaded = eng::Texture::load_many(wanted, WARM_THREADS);
    for (size_t i = 0; i < wanted.size(); ++i) {
        // Results are matched to paths by index. A failed load is skipped without being put in
        // missing, so the later texture_for_path() call tries it once more and reports the reason.
        if (loaded[i]) s.textures.emplace(wanted[i], loaded[i]);
    }
}

// Lists what populate() would request for the same stone and flag, so changes to its path choice
// or skipping belong here too. Layers of an unknown layout give an empty path, which add() drops,
// and shared pictures are listed once.
std::vector<std::string> JadeSpawner::texture_paths_for_stone(const StoneData* stone, bool include_seed_water) {
    std::vector<std::string> out;
    if (!stone) return out;
    auto add = [&out](const std::string& p) {
        if (!p.empty() && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    };
    add(base_path_for_stone(*stone));
    for (const StoneLayerData& layer : stone->layers) {
        if (layer.layout_type == Layout::SEED_WATER && !include_seed_water) continue;
        add(sprite_path_for_layer(layer));
    }
    return out;
}

namespace {

// A new day keeps the pictures of its stones; everything else is released.
[[maybe_unused]] const bool release_registered =
    RuntimeCacheRelease::add("jade_textures", [](const RuntimeCacheRelease::Keep& keep) {
        // Seed water is included whatever way the stone is drawn, so a kept stone has its full set
        // of pictures. With no stones to keep the list is empty, which clears the whole cache and
        // the missing paths.
        std::vector<std::string> paths;
        for (const StoneData* stone : keep) {
            if (!stone) continue;
            for (std::string& path : JadeSpawner::texture_paths_for_stone(stone, true)) paths.push_back(std::move(path));
        }
        JadeSpawner::clear_runtime_texture_cache(paths);
    });

}  // namespace

// Empty strings in keep are ignored, so a list made only of them acts as a full clear.
void JadeSpawner::clear_runtime_texture_cache(const std::vector<std::string>& keep) {
    SpawnerState& s = state();
    std::set<std::string> kept;
    for (const std::string& p : keep) {
        if (!p.empty()) kept.insert(p);
    }
    for (auto it = s.textures.begin(); it != s.textures.end();) {
        if (kept.count(it->first)) {
            ++it;
            continue;
        }
        // The bounds go first because the id is read through the iterator, which the next line
        // invalidates.
        s.content.erase(it->second.id());
        it = s.textures.erase(it);
    }
    // Only a full clear forgets failures, giving files that have appeared since then another
    // chance. A partial clear keeps them, so known-missing files are not reported again.
    if (kept.empty()) s.missing.clear();
}

int64_t JadeSpawner::runtime_texture_cache_size_for_tests() { return static_cast<int64_t>(state().textures.size()); }

// Makes the next populate() ask the registry again and lets the warning appear once more. Cached
// pictures, bounds and missing paths stay; clear_runtime_texture_cache() with an empty list drops
// those.
void JadeSpawner::reset_for_tests() {
    SpawnerState& s = state();
    s.remap_loaded = s.crack_loaded = s.base_loaded = false;
    s.warned = false;
}

}  // namespace lm
