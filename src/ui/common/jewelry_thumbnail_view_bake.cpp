// The jade-body half of JewelryThumbnailView: a miss in the bake cache draws the piece's jade once into a
// render target (the stone-slice bake from the piece's stone dictionary, else the snapshot bake from its
// layer snapshots) and hands the target to the cache.
#include <algorithm>
#include <cmath>

#include "data/craft_blueprint_def.h"
#include "data/jewelry_data.h"
#include "data/stone_data.h"
#include "data/stone_layer_data.h"
#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/node2d.h"
#include "engine/ui/render_target.h"
#include "engine/ui/sprite2d.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/worker_pool.h"
#include "render/jade_spawner.h"
#include "render/jewelry_shaders.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/jade_gradient_generator.h"
#include "systems/runtime/jewelry_render_config.h"
#include "ui/common/jewelry_thumbnail_bake_cache.h"
#include "ui/common/jewelry_thumbnail_view.h"

namespace lm {

namespace {

// The function-local static is built on the first call and lives for the rest of the process. The
// mutable reference lets _white_silhouette fill the slot and _drop_white_silhouette empty it
// without either naming the static.
eng::Texture& white_silhouette_slot() {
    static eng::Texture texture;
    return texture;
}

// The largest radius (third element) among the value points that hold one; 0 when none does.
double largest_value_point_radius(const eng::Json& points) {
    double largest = 0.0;
    if (!points.is_array()) return largest;
    for (const eng::Json& point : points) {
        // Points that are not arrays or have fewer than three elements are passed over:
        // [[0,0,3],[1,1],[2,2,5]] gives 5. Negative radii lose against the starting 0, and a
        // result of 0 makes snapshot_sprite_scale use the snapshot's own scale.
        if (!point.is_array() || point.size() < 3) continue;
        double r = 0.0;
        if (eng::JsonReader::to_real(point[2], r)) largest = std::max(largest, r);
    }
    return largest;
}

// A missing key and a value that cannot be read as a number both give the fallback. The failed
// read returns fallback rather than value, so the result does not depend on what to_real left
// behind.
double real_or(const eng::Json& object, const char* key, double fallback) {
    auto it = object.find(key);
    double value = fallback;
    if (it == object.end() || !eng::JsonReader::to_real(*it, value)) return fallback;
    return value;
}

// Works as real_or does, for whole numbers; _bake_snapshot reads its layout, subtype, stamp and
// sprite numbers through it.
int64_t int_or(const eng::Json& object, const char* key, int64_t fallback) {
    auto it = object.find(key);
    int64_t value = fallback;
    if (it == object.end() || !eng::JsonReader::to_int(*it, value)) return fallback;
    return value;
}

// Threads that decode the pieces' product pictures side by side, the caller's among them.
constexpr int PICTURE_THREADS = 6;

// An index outside the list takes the nearest end: with 4 entries, 9 gives entry 3 and -2 gives
// entry 0. The empty list is handled first because its upper bound would be -1, below the lower
// bound, which std::clamp does not allow. The static string keeps the returned reference valid
// after the call.
const std::string& clamped_entry(const std::vector<std::string>& list, int64_t index) {
    static const std::string none;
    if (list.empty()) return none;
    return list[static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(list.size()) - 1))];
}

}  // namespace

// With a radius, the sprite's shorter side is made 2.6 radii long on the canvas: radius 0.1 at 256
// pixels per unit with a 128 pixel picture gives 0.1 * 2.6 * 256 / 128 = 0.52. Without one, nine
// tenths of the snapshot's scale is used, so 1.0 gives 0.9. A picture side below 1 counts as 1,
// which avoids a division by zero.
double JewelryThumbnailView::snapshot_sprite_scale(double largest_radius, double canvas_per_unit,
                                                   double picture_shorter_side, double snapshot_scale) {
    const double scale = largest_radius > 0.0
                             ? largest_radius * 2.6 * canvas_per_unit / std::max(1.0, picture_shorter_side)
                             : snapshot_scale * 0.9;
    // A value from a broken save stays drawable.
    return std::isfinite(scale) ? std::clamp(scale, 0.15, 64.0) : 0.15;
}

// Collects the distinct blueprints of the pieces, then works in three passes whose order matters:
// product and light pictures on the pool, masks on the pool, and bordered pictures on the calling
// thread.
void JewelryThumbnailView::decode_product_pictures(const std::vector<std::shared_ptr<JewelryData>>& pieces) {
    std::vector<CraftBlueprintLibrary::BlueprintPtr> blueprints;
    for (const auto& piece : pieces) {
        if (!piece) continue;
        CraftBlueprintLibrary::BlueprintPtr blueprint = CraftBlueprintLibrary::get_blueprint(piece->blueprint_id);
        // Pieces sharing a blueprint add it once, so no picture is queued twice. Null pieces and
        // ids without a blueprint drop out here, which lets the jobs below dereference without a
        // test.
        if (blueprint && std::find(blueprints.begin(), blueprints.end(), blueprint) == blueprints.end()) {
            blueprints.push_back(std::move(blueprint));
        }
    }
    if (blueprints.empty()) return;
    const int count = static_cast<int>(blueprints.size());
    // The resource root is found on first use: settle it before the threads read it.
    (void)eng::FileSystem::resource_root();
    // There are two jobs per blueprint, and no more threads than jobs: 2 blueprints use 4 threads,
    // while 10 blueprints have 20 jobs but stay at 6.
    eng::WorkerPool pool(std::min(2 * count, PICTURE_THREADS));
    pool.run(2 * count, [&](int i, int) {
        // Jobs 2n and 2n+1 belong to blueprint n, the even one for the product and the odd one for
        // the light picture; job 5 is the light picture of blueprint 2.
        const CraftBlueprintDef& blueprint = *blueprints[static_cast<size_t>(i / 2)];
        if (i % 2 == 0) {
            blueprint.product_texture();
        } else {
            blueprint.product_light_texture();
        }
    });
    // A mask may be its product, so the masks wait for the products.
    pool.run(count, [&](int i, int) { blueprints[static_cast<size_t>(i)]->product_mask_texture(); });
    // The bordered pictures the views show, made here rather than in the first view's rebuild.
    for (const auto& blueprint : blueprints) {
        // A blueprint lacking either its product or its mask gets no bordered pictures.
        const auto product = blueprint->product_texture();
        const auto mask = blueprint->product_mask_texture();
        if (product && mask) _bordered_pictures(*blueprint, product, mask);
    }
}

namespace {

// A hidden view of the piece under host for one call: entering the tree rebuilds it, which bakes and
// hands the body to the cache when the cache lacks it.
template <class Use>
void with_hidden_view(std::shared_ptr<const JewelryData> jewelry, eng::Node& host, eng::Vec2f size, Use use) {
    auto view = std::make_unique<JewelryThumbnailView>();
    // Visibility, size and piece are all set before the view is added, because the rebuild runs as
    // it enters the tree and must already find them.
    view->set_visible(false);
    // An empty size, as prebake passes, leaves the view at its own default size.
    if (size.x > 0.0f && size.y > 0.0f) view->set_size(size);
    view->set_jewelry(std::move(jewelry));
    // The host takes ownership and hands back a plain pointer, valid until remove_child below; use
    // must not keep it. If nothing was added there is nothing to use or remove.
    auto* added = host.add(std::move(view));
    if (!added) return;
    use(*added);
    host.remove_child(added);
}

}  // namespace

// Does nothing unless the host is in the tree, since only then does adding the hidden view make it
// enter the tree and bake.
void JewelryThumbnailView::prebake(std::shared_ptr<const JewelryData> jewelry, eng::Node& host) {
    if (!jewelry || !host.is_inside_tree()) return;
    // A body already in the cache saves building a view at all. The key is taken here, before the
    // piece is moved away on the next line.
    if (JewelryThumbnailBakeCache::find(JewelryThumbnailBakeCache::key_for(jewelry.get()))) return;
    with_hidden_view(std::move(jewelry), host, eng::Vec2f(), [](JewelryThumbnailView&) {});
}

// Unlike prebake this does not stop at a cached body, because the layers still have to be shaded
// at view_size. Writing the size test as a negated "greater than zero" also turns away NaN.
void JewelryThumbnailView::preshade(std::shared_ptr<const JewelryData> jewelry, eng::Node& host, eng::Vec2f view_size) {
    if (!jewelry || !host.is_inside_tree() || !(view_size.x > 0.0f && view_size.y > 0.0f)) return;
    with_hidden_view(std::move(jewelry), host, view_size, [](JewelryThumbnailView& view) { view._shade_layers(); });
}

void JewelryThumbnailView::_shade_layers() const {
    // Each layer is shaded at its current size, so the view must have been sized and rebuilt
    // first. Layers that do not exist, or have no material or texture, are skipped.
    for (const eng::TextureRect* layer : {_outline_layer, _jade_layer, _light_layer}) {
        if (!layer || !layer->material() || layer->texture().is_null()) continue;
        (void)eng::MaterialEvaluator::shared().shade(layer->material(), layer->texture(), layer->size());
    }
}

const eng::Texture& JewelryThumbnailView::_white_silhouette() {
    eng::Texture& slot = white_silhouette_slot();
    if (!slot) {
        // Four pixels of four bytes make the 16 bytes, all 255, which is opaque white; modulating
        // it therefore shows exactly the modulating colour. It is made on first use and again
        // after a drop.
        slot = eng::Texture::from_bytes(2, 2, eng::PixelFormat::RGBA8, std::vector<uint8_t>(16, 255));
    }
    return slot;
}

// References returned earlier by _white_silhouette point at this same slot, so they see the empty
// texture until the next call refills it.
void JewelryThumbnailView::_drop_white_silhouette() { white_silhouette_slot() = {}; }

void JewelryThumbnailView::_clear_render_target_content() {
    eng::RenderTarget* target = _render_target.get();
    if (!target) return;
    if (eng::Node2D* content = _render_content.get()) {
        for (eng::Node* child : content->children()) child->queue_free();
        // The stone-slice bake moves, turns and scales the content node, whereas the snapshot bake
        // places its sprites as if the node were untouched. Without this reset a reused target
        // would carry the last piece's transform into the next picture.
        content->set_position(eng::Vec2f());
        content->set_rotation(0.0f);
        content->set_scale(eng::Vec2f(1.0f, 1.0f));
    }
    target->set_update_mode(eng::RenderTarget::UpdateMode::DISABLED);
}

// Needs a non-null _jewelry, which both bakes dereference. The key is remembered so that
// _store_bake can later file the finished target under it.
eng::Texture JewelryThumbnailView::_start_bake(const CraftBlueprintDef& blueprint) {
    _active_bake_cache_key = JewelryThumbnailBakeCache::key_for(_jewelry.get());
    JewelryThumbnailBakeCache::count_bake(_active_bake_cache_key);
    eng::RenderTarget* target = _render_target.get();
    // A target is made on the first miss and again after _store_bake has given the last one away;
    // otherwise the existing one is reused. This view owns the target as a child and the target
    // owns the content node, so the members are only weak references.
    if (!target) {
        target = add(eng::RenderTarget::make_on_demand("JewelryBodyBake", THUMBNAIL_SIZE, THUMBNAIL_SIZE, true));
        _render_target = eng::WeakRef<eng::RenderTarget>(target);
        _render_content = eng::WeakRef<eng::Node2D>(target->add(std::make_unique<eng::Node2D>("Content")));
    }
    _clear_render_target_content();
    // The stone slice may decline, and each of its false returns comes before it transforms the
    // content node, so the snapshot bake still starts from an untransformed one.
    if (!_bake_stone_slice(blueprint)) _bake_snapshot(blueprint);
    // The one render of this bake, now: the picture is there for this frame's drawing and for every view
    // that finds it, even one whose bake is evicted before the next render pass.
    target->render_now();
    // The drawn sprites are not needed once the picture exists.
    if (eng::Node2D* content = _render_content.get()) {
        for (eng::Node* child : content->children()) content->remove_child(child);
    }
    return target->texture();
}

// Draws the whole stone in its logical coordinates, then transforms the content node so that the
// mould's part of it fills the target. Returns false when there is no stone dictionary, no target
// or nothing drawn.
bool JewelryThumbnailView::_bake_stone_slice(const CraftBlueprintDef& blueprint) {
    const JewelryData& jewelry = *_jewelry;
    if (!jewelry.source_stone_dict.is_object() || jewelry.source_stone_dict.empty()) return false;
    eng::RenderTarget* target = _render_target.get();
    eng::Node2D* content = _render_content.get();
    if (!target || !content) return false;
    const StoneData stone = StoneData::from_jewelry_dict(jewelry.source_stone_dict);

    double aspect = 1.0;
    if (_display_product) {
        // The width to height ratio comes from the displayed product, else the blueprint's product
        // picture, else stays 1. A height of 0 counts as 1.
        aspect = double(_display_product.width()) / std::max(1, _display_product.height());
    } else if (const auto product = blueprint.product_texture()) {
        aspect = double(product->width()) / std::max<int64_t>(1, product->height());
    }
    const eng::Vec2f target_size = stone_slice_target_size(aspect);
    // The size must be set before the fit below reads the target's width and height.
    target->set_size(static_cast<int>(target_size.x), static_cast<int>(target_size.y));

    JadeSpawner::populate(&stone, content, eng::Vec2f(float(STONE_LOGICAL_W), float(STONE_LOGICAL_H)),
                          _white_silhouette(), true);
    if (content->child_count() == 0) return false;

    // The mould stands upright with its centre on the target's centre; its upright box, 3 % larger, just
    // fits the target on the limiting axis.
    const eng::Rect2f bounds = blueprint.transformed_local_bounds(jewelry.shape_position, jewelry.shape_scale, 0.0,
                                                                  CraftBlueprintLibrary::world_to_uv());
    // The bounds were asked for with rotation 0 and come as fractions of the stone, so multiplying
    // by the logical size gives the upright box in the units the stone was drawn in.
    const double sx = bounds.size.x * STONE_LOGICAL_W, sy = bounds.size.y * STONE_LOGICAL_H;
    const double vx = target->width(), vy = target->height();
    // The smaller ratio is the limiting axis. For a 200 by 100 box in a 400 by 400 target the
    // ratios are 2 and 4, so k is 2 / 1.03, about 1.94, and the enlarged box is exactly 400 wide.
    // The 0.01 floor guards against an empty box.
    const double k = std::min(vx / std::max(0.01, sx), vy / std::max(0.01, sy)) / (1.0 + OVERSHOOT_BUFFER);
    // Turning the stone by the opposite of the mould's angle brings the mould upright. An angle
    // that is not finite counts as none.
    const double r = std::isfinite(jewelry.shape_rotation) ? -jewelry.shape_rotation : 0.0;
    const double px = jewelry.shape_position.x * STONE_LOGICAL_W, py = jewelry.shape_position.y * STONE_LOGICAL_H;
    // This is where the mould's centre lies after the turn. Subtracting it, scaled, from the
    // target's centre puts the mould in the middle: with no turn, centre (100, 50), k = 2 and a
    // 400 by 400 target, the position is (0, 100), and the centre lands on (200, 200).
    const double rx = px * std::cos(r) - py * std::sin(r), ry = px * std::sin(r) + py * std::cos(r);
    content->set_rotation(static_cast<float>(r));
    content->set_uniform_scale(static_cast<float>(k));
    content->set_position(eng::Vec2f(static_cast<float>(vx * 0.5 - k * rx), static_cast<float>(vy * 0.5 - k * ry)));
    return true;
}

void JewelryThumbnailView::_bake_snapshot(const CraftBlueprintDef& blueprint) {
    const JewelryData& jewelry = *_jewelry;
    eng::RenderTarget* target = _render_target.get();
    eng::Node2D* content = _render_content.get();
    if (!target || !content) return;
    JadeSpawner::clear(content);
    // The size is set again because a reused target, or a stone-slice attempt that gave up late,
    // may have left another one.
    target->set_size(THUMBNAIL_SIZE, THUMBNAIL_SIZE);
    const double canvas = THUMBNAIL_SIZE;
    const std::string& profile = jewelry.source_color_profile_id;

    // Base slab: the jade renderer's slab for the piece's tier and variant, else the configured one.
    const auto& tiers = JadeSpawner::BASE_TIER_PATHS;
    // Tier and variant come from the saved piece, so both are clamped to the tables: a tier past
    // the end takes the last one, a negative one the first.
    const auto& tier_paths = tiers[static_cast<size_t>(std::clamp<int64_t>(jewelry.source_base_tier, 0, int64_t(tiers.size()) - 1))];
    const std::string& slab_path =
        tier_paths[static_cast<size_t>(std::clamp<int64_t>(jewelry.source_base_variant, 0, int64_t(tier_paths.size()) - 1))];
    eng::Texture slab = JadeSpawner::texture_for_path(slab_path);
    if (!slab) {
        const std::string configured = JewelryRenderConfig::base_texture_path();
        if (!configured.empty() && eng::FileSystem::exists(eng::FileSystem::resource_path(configured))) {
            slab = JadeSpawner::texture_for_path(configured);
        }
    }
    const auto& tints = JadeSpawner::BASE_TIER_TINT;
    // The tint table is clamped by its own length, so it need not be as long as the path table.
    const eng::Color neutral = tints[static_cast<size_t>(std::clamp<int64_t>(jewelry.source_base_tier, 0, int64_t(tints.size()) - 1))];
    const eng::Color base_colour =
        JadeGradientGenerator::preview_base_color(jewelry.source_seed, jewelry.source_base_tier, neutral, profile);
    if (slab) {
        auto sprite = std::make_unique<eng::Sprite2D>("BaseSlab");
        sprite->set_texture(slab);
        sprite->set_position(eng::Vec2f(float(canvas * 0.5), float(canvas * 0.5)));
        // The larger ratio makes the slab cover the canvas, with the excess falling outside. A
        // slab half the canvas wide and a quarter high has ratios 2 and 4 and is scaled by 4.
        sprite->set_uniform_scale(static_cast<float>(
            std::max(canvas / std::max(1, slab.width()), canvas / std::max(1, slab.height()))));
        auto material = std::make_shared<eng::Material>();
        // When the remap shader is not loaded the material is left plain, and the slab is drawn
        // without the gradient or the base colour.
        if (_remap_base_loaded) {
            material->set_shader_id(JewelryShaders::REMAP_BASE_ID);
            const std::string gradient_path = JewelryRenderConfig::base_gradient_texture_path();
            if (!gradient_path.empty()) {
                if (eng::Texture gradient = JadeSpawner::texture_for_path(gradient_path)) {
                    material->set_texture("gradient_texture", gradient);
                }
            }
            material->set_float("strength", JewelryRenderConfig::base_strength());
            material->set_float("tint_mix", JewelryRenderConfig::base_tier_tint_mix());
            material->set_color("base_tint", base_colour);
        }
        sprite->set_material(material);
        // The slab must stay below the layer sprites, whose z indices run from 1 to 3.
        sprite->set_z_index(-10);
        content->add(std::move(sprite));
    } else {
        // A flat slab of the base colour over the whole canvas.
        auto flat = std::make_unique<eng::Sprite2D>("BaseColour");
        flat->set_texture(_white_silhouette());
        flat->set_centered(false);
        // The white texture is 2 pixels wide and is not centred, so half the canvas as scale
        // stretches it from the origin over the full canvas.
        flat->set_uniform_scale(static_cast<float>(canvas / 2.0));
        flat->set_modulate(eng::Color(base_colour.r, base_colour.g, base_colour.b, 1.0));
        flat->set_z_index(-10);
        content->add(std::move(flat));
    }

    // One sprite per layer snapshot, placed by its mould-local position in the widened bounds.
    eng::Rect2f g = blueprint.local_bounds;
    // Bounds that are flat on either axis are replaced by a unit box around the origin. Others are
    // doubled about their centre, to leave room for layers beyond the mould: position (-1, -1)
    // with size (2, 2) becomes (-2, -2) with (4, 4).
    if (g.size.x <= 0.001f || g.size.y <= 0.001f) {
        g = eng::Rect2f(-0.5f, -0.5f, 1.0f, 1.0f);
    } else {
        g = eng::Rect2f(g.position - g.size * 0.5f, g.size * 2.0f);
    }
    const double gw = std::max(0.001, double(g.size.x)), gh = std::max(0.001, double(g.size.y));
    // Positions stretch to the canvas on each axis separately, but a sprite has one scale, so its
    // pixels per unit are taken from the tighter axis.
    const double q = std::min(canvas / gw, canvas / gh);
    using Layout = StoneLayerData::LayoutType;
    using Subtype = StoneLayerData::SeedSubtype;
    int index = 0;
    for (const eng::Json& snapshot : jewelry.layer_snapshots) {
        if (!snapshot.is_object()) continue;
        // A snapshot without a layout or subtype counts as seed water of subtype NUO. Unlisted
        // layouts go through the last branch too, and unlisted subtypes keep the NUO sprites and
        // alpha 0.58.
        const int64_t layout = int_or(snapshot, "layout_type", int64_t(Layout::SEED_WATER));
        const int64_t subtype = int_or(snapshot, "subtype", int64_t(Subtype::NUO));
        const std::vector<std::string>* list = &JadeSpawner::SPRITE_PATHS_NUO;
        eng::Color colour;
        double alpha = 0.58;
        int z = 1;
        if (layout == int64_t(Layout::CRACK)) {
            list = &JadeSpawner::SPRITE_PATHS_LIE;
            colour = eng::Color(0.08, 0.1, 0.09);
            alpha = 0.72;
            // Cracks lie above colour bands (2), which lie above seed water (1), whatever the
            // order of the snapshots.
            z = 3;
        } else if (layout == int64_t(Layout::COLOR_BAND)) {
            list = &JadeSpawner::SPRITE_PATHS_SE;
            colour = JadeGradientGenerator::preview_color_band_color(jewelry.source_seed,
                                                                     int_or(snapshot, "stamp_id", 0), profile);
            alpha = 0.72;
            z = 2;
        } else {
            colour = JadeGradientGenerator::preview_seed_water_color(jewelry.source_seed, subtype, profile);
            if (subtype == int64_t(Subtype::BO)) {
                list = &JadeSpawner::SPRITE_PATHS_BO;
                alpha = 0.62;
            } else if (subtype == int64_t(Subtype::DOU)) {
                list = &JadeSpawner::SPRITE_PATHS_DOU;
                alpha = 0.52;
            }
        }
        const eng::Texture texture = JadeSpawner::texture_for_path(clamped_entry(*list, int_or(snapshot, "sprite_index", 0)));
        // A snapshot without a picture is skipped before index moves on, so the sprite names count
        // the sprites added, not the snapshots.
        if (!texture) continue;

        double x = 0.0, y = 0.0;
        auto at = snapshot.find("shape_local_position");
        if (at != snapshot.end() && at->is_array() && at->size() >= 2) {
            eng::JsonReader::to_real((*at)[0], x);
            eng::JsonReader::to_real((*at)[1], y);
        }
        const double cx = (x - g.position.x) / gw * canvas;
        // The vertical axis is turned over. With bounds from -1 to 1 on both axes, the point (0.5,
        // 0.5) lands at 0.75 of the canvas across and 0.25 down. A missing position counts as (0,
        // 0).
        const double cy = (double(g.position.y) + g.size.y - y) / gh * canvas;
        // Without value points an empty value is passed, which yields radius 0 and so the scale
        // stored in the snapshot.
        const double rho = largest_value_point_radius(snapshot.contains("value_points") ? snapshot["value_points"] : eng::Json());
        const double scale = snapshot_sprite_scale(rho, q, std::min(texture.width(), texture.height()),
                                                   real_or(snapshot, "scale", 1.0));

        auto sprite = std::make_unique<eng::Sprite2D>("Layer" + std::to_string(index++));
        sprite->set_texture(texture);
        sprite->set_position(eng::Vec2f(static_cast<float>(cx), static_cast<float>(cy)));
        sprite->set_rotation(static_cast<float>(real_or(snapshot, "rotation", 0.0)));
        sprite->set_uniform_scale(static_cast<float>(scale));
        sprite->set_modulate(eng::Color(colour.r, colour.g, colour.b, alpha));
        sprite->set_z_index(z);
        content->add(std::move(sprite));
    }
}

void JewelryThumbnailView::_store_bake() {
    eng::RenderTarget* target = _render_target.get();
    if (_active_bake_cache_key.empty() || !target) return;
    // If the cache does not take the target, the key and both references stay, so the target
    // remains with this view and the next _start_bake reuses it.
    if (!JewelryThumbnailBakeCache::store(_active_bake_cache_key, target, tree())) return;
    // The cache owns the target now; the next miss makes a fresh one.
    _render_target.reset();
    _render_content.reset();
    _active_bake_cache_key.clear();
}

}  // namespace lm
